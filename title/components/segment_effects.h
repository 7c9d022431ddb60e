#pragma once
// The segment-effect manager: one game object that runs, once per frame, the short-lived
// effects that have no object of their own: delayed effect calls, coloured segments drawn
// as trail pairs, timed HUD messages and one countdown shown as minutes and seconds.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/platform/save_device.h"

namespace components {

inline constexpr uint32_t kSlotEntryCapacity = 100;
inline constexpr uint32_t kSegmentCapacity = 60;
inline constexpr uint32_t kSecondaryCapacity = 10;

// A delayed call: callback(&position, param) once delay runs out.
struct SlotEntry {
  uint32_t callback;
  int32_t delay;
  float param;
  math::Vec3f position;  // an offset from object's position while object is set
  uint32_t object;       // GameObject*, a plain pointer
};
static_assert(sizeof(SlotEntry) == 28 && offsetof(SlotEntry, position) == 12 && offsetof(SlotEntry, object) == 24);

// A band between two points, drawn by a trail pair, optionally following an object.
struct SegmentEntry {
  uint32_t trailPair;
  math::Vec3f pointA;
  math::Vec3f pointB;
  int32_t lifetime;
  uint32_t target;  // ObjectHandle

  // SegmentEntry::SegmentEntry
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t lifetime, int32_t width,
                            float paramA, float paramB, int32_t blue, int32_t green, int32_t red, int32_t bands,
                            uint32_t target);
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(SegmentEntry) == 36 && offsetof(SegmentEntry, lifetime) == 28 &&
              offsetof(SegmentEntry, target) == 32);

// A HUD message shown once its delay runs out.
struct SecondaryEntry {
  int32_t delay;
  uint32_t extraWord;  // kept, never read
  char keyB[256];
  char keyA[256];
  int32_t messageKind;
};
static_assert(sizeof(SecondaryEntry) == 524 && offsetof(SecondaryEntry, keyA) == 264 &&
              offsetof(SecondaryEntry, messageKind) == 520);

struct SegmentEffectManager {
  core::GameObject base;
  int32_t slotEntryCount;
  int32_t segmentCount;
  int32_t secondaryCount;
  uint32_t slotEntries[kSlotEntryCapacity];   // SlotEntry*, 0 = free
  uint32_t segments[kSegmentCapacity];        // SegmentEntry*
  uint32_t secondaries[kSecondaryCapacity];   // SecondaryEntry*
  uint32_t countdownElement;                  // HUD element, 0 = no countdown
  int16_t countdownFrames;
  int16_t countdownMinutes;  // negative: expired
  int16_t countdownSeconds;
  uint16_t pad790;

  static uint32_t Construct(X86Context& c, uint32_t self);  // SegmentEffectManager::SegmentEffectManager
  static void Destroy(X86Context& c, uint32_t self);        // ~SegmentEffectManager
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void AddSegment(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t lifetime, int32_t width,
                         float paramA, float paramB, int32_t blue, int32_t green, int32_t red, uint32_t target);
  static void AddSecondary(X86Context& c, uint32_t self, int32_t delay, uint32_t keyA, uint32_t keyB,
                           int32_t messageKind, uint32_t extraWord);
  static void StartCountdown(X86Context& c, uint32_t self, int16_t minutes, int16_t seconds);
  static uint8_t IsCountdownExpired(uint32_t self);
  static void StopCountdown(X86Context& c, uint32_t self);
};
static_assert(sizeof(SegmentEffectManager) == 792);
static_assert(offsetof(SegmentEffectManager, slotEntryCount) == 88 && offsetof(SegmentEffectManager, secondaryCount) == 96 &&
              offsetof(SegmentEffectManager, slotEntries) == 100 && offsetof(SegmentEffectManager, segments) == 500 &&
              offsetof(SegmentEffectManager, secondaries) == 740 &&
              offsetof(SegmentEffectManager, countdownElement) == 780 &&
              offsetof(SegmentEffectManager, countdownMinutes) == 786);

// The one manager, 0 until first use.
GUEST_UNLOCATED_GLOBAL(uint32_t, SegmentEffectManagerPointer, 14, 0xA0000, 0u);

uint32_t GetSegmentEffectManager(X86Context& c);
void AddSegmentEffect(X86Context& c, uint32_t a, uint32_t b, int32_t lifetime);
uint32_t NoticeDialogItemCallback(uint32_t element);

// The game-session services' notice counter and the two status words its callbacks clear.
inline constexpr auto NoticeTimer = platform::SaveNoticeCountdown;  // the save indicator's countdown
GUEST_UNLOCATED_GLOBAL(uint32_t, NoticeStatusWordA, 16, 0xA0004, 0u);
GUEST_UNLOCATED_GLOBAL(uint32_t, NoticeStatusWordB, 16, 0xA0008, 0u);

}  // namespace components
