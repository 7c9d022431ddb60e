#pragma once
// Spawn points: level entities that create objects of one type at their position in waves,
// keep the objects they made (to count the live ones), tell their listeners about each new
// one, and escalate later spawns. Scripts reach them through the object slot table, whose
// index is kept in each spawn point's slot-number byte.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/core/game_object.h"

namespace components {

struct SpawnPointObject {
  core::GameObject base;    // +0
  uint32_t settingsWord;    // +88  bit 0 active, 1 wait for clear, 2 wave running, 3-5 group size, 6-17 interval
  uint16_t spawnCount;      // +92
  int16_t spawnLimit;       // +94  0: no maximum; 1..9 also stop the escalation
  uint32_t countdownWord;   // +96  bits 0-2 live objects, 3-14 steps to the next spawn
  float clearance;          // +100
  uint32_t spawnedObjects;  // +104 LinkList
  uint32_t listeners;       // +108 LinkList of SpawnListener
  uint32_t slotName;        // +112 text
  uint32_t spawnTypeName;   // +116 text

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t position, uint32_t properties);  // SpawnPointObject::SpawnPointObject
  static void Destroy(X86Context& c, uint32_t self);                                                // ~SpawnPointObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);                // slot 20
  static int32_t PruneSpawned(X86Context& c, uint32_t self);
  static bool Spawn(X86Context& c, uint32_t self);
  static uint32_t WriteState(X86Context& c, uint32_t self, uint32_t stream);
  static uint32_t ReadState(X86Context& c, uint32_t self, uint32_t stream);
};
static_assert(sizeof(SpawnPointObject) == 120);
static_assert(offsetof(SpawnPointObject, settingsWord) == 88 && offsetof(SpawnPointObject, spawnCount) == 92 &&
              offsetof(SpawnPointObject, countdownWord) == 96 && offsetof(SpawnPointObject, spawnedObjects) == 104 &&
              offsetof(SpawnPointObject, spawnTypeName) == 116);

// The member through which another object follows a spawn point (its owner's slot 43).
struct SpawnListener {
  uint32_t vtable;          // slot 1 (): a spawn happened; slot 2 () -> name of the spawn point to follow
  uint32_t spawnedObjects;  // LinkList
  uint32_t membership;      // LinkList: its node in a spawn point's listeners
  uint8_t attached;
  uint8_t pad13[3];
  int32_t slotIndex;
};
static_assert(sizeof(SpawnListener) == 20 && offsetof(SpawnListener, slotIndex) == 16);

inline constexpr uint32_t kSpawnListenerNotifySlot = 1;
inline constexpr uint32_t kSpawnListenerNameSlot = 2;
inline constexpr uint32_t kSlotSpawnListener = 43;  // GameObject slot: () -> SpawnListener or 0
// Where the save service reaches the state record.
inline constexpr uint32_t kSpawnPointReadStateSlot = 26;
inline constexpr uint32_t kSpawnPointWriteStateSlot = 27;
inline constexpr uint32_t kSpawnPointStateSize = 24;

// settingsWord
inline constexpr uint32_t kSpawnActive = 1u << 0;
inline constexpr uint32_t kSpawnWaitForClear = 1u << 1;
inline constexpr uint32_t kSpawnWaveRunning = 1u << 2;
inline constexpr uint32_t kSpawnGroupShift = 3, kSpawnGroupMask = 7u << 3;
inline constexpr uint32_t kSpawnIntervalShift = 6, kSpawnIntervalMask = 0xFFFu << 6;
// countdownWord
inline constexpr uint32_t kSpawnLiveMask = 7;
inline constexpr uint32_t kSpawnCountdownShift = 3, kSpawnCountdownMask = 0xFFFu << 3;
// the slot-number byte of a game object: bits 2-7, the others belong to other code
inline constexpr uint32_t kSlotNumberShift = 2;
inline constexpr uint8_t kSlotNumberKeep = 3;

inline uint32_t SlotNumberOf(uint32_t object) { return memory::Ref<core::GameObject>(object).flags70 >> kSlotNumberShift; }
inline void SetSlotNumber(uint32_t object, uint32_t slot) {
  uint8_t& b = memory::Ref<core::GameObject>(object).flags70;
  b = uint8_t((slot << kSlotNumberShift) | (b & kSlotNumberKeep));
}

inline constexpr uint32_t kSpawnPointConstructAt = 0xF6D52;
inline constexpr uint32_t kCreateSpawnPointAt = 0xF756F;

uint32_t CreateSpawnPoint(X86Context& c, uint32_t position, uint32_t properties);

// The spawn point's own type name: the text the type-name factory compares to make spawn
// points (the next text of its table starts 8 bytes on).
GUEST_IMAGE_DATA(kSpawnPointTypeName, 0x1C4680, 8);
// The property keys stand in for the image's own.
GUEST_STAND_IN_TEXT(kSpawnActiveKey, 14, 0xC0020, "Active");
// Found in the image: the key the spawn point's constructor hands FindPropertyIntIn.
GUEST_LOCATE(kSpawnActiveKey, 0, guest::CallArgument(0xF6D52, 0x59840, 1, 1).InTheOrderTheyRun().Of(4));
GUEST_STAND_IN_TEXT(kSpawnWaitForClearKey, 14, 0xC0030, "WaitForClear");
// Found in the image: the key the spawn point's constructor hands FindPropertyIntIn.
GUEST_LOCATE(kSpawnWaitForClearKey, 0, guest::CallArgument(0xF6D52, 0x59840, 2, 1).InTheOrderTheyRun().Of(4));
GUEST_STAND_IN_TEXT(kSpawnGroupSizeKey, 14, 0xC0040, "GroupSize");
// Found in the image: the key the spawn point's constructor hands FindPropertyIntIn.
GUEST_LOCATE(kSpawnGroupSizeKey, 0, guest::CallArgument(0xF6D52, 0x59840, 3, 1).InTheOrderTheyRun().Of(4));
GUEST_STAND_IN_TEXT(kSpawnLimitKey, 14, 0xC0050, "SpawnLimit");
// Found in the image: the key the spawn point's constructor hands FindPropertyIntIn.
GUEST_LOCATE(kSpawnLimitKey, 0, guest::CallArgument(0xF6D52, 0x59840, 4, 1).InTheOrderTheyRun().Of(4));
GUEST_STAND_IN_TEXT(kSpawnIntervalKey, 14, 0xC0060, "Interval");
// Found in the image: the key the spawn point's constructor hands FindPropertyFloatIn.
GUEST_LOCATE(kSpawnIntervalKey, 0, guest::CallArgument(0xF6D52, 0x59908, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kSpawnRadiusKey, 14, 0xC0070, "Radius");
// Found in the image: the key the spawn point's constructor hands FindPropertyFloatIn.
GUEST_LOCATE(kSpawnRadiusKey, 0, guest::CallArgument(0xF6D52, 0x59908, 2, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kSpawnNameKey, 14, 0xC0080, "Name");
// Found in the image: the key the spawn point's constructor hands FindPropertyIn.
GUEST_LOCATE(kSpawnNameKey, 0, guest::CallArgument(0xF6D52, 0x599D4, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kSpawnTypeKey, 14, 0xC0090, "SpawnType");
// Found in the image: the key the spawn point's constructor hands FindPropertyIn.
GUEST_LOCATE(kSpawnTypeKey, 0, guest::CallArgument(0xF6D52, 0x599D4, 2, 1).InTheOrderTheyRun().Of(2));
// Steps of the fixed update per second: the image word the object constants declare.
inline constexpr guest::ImageConstant<float, 0x1B4948> kSpawnTicksPerSecond;
// The title's tick-to-time constant and the probe radius: the image words the object constants
// declare (the same constants as the pack models' TickToTime and ProbeRadius).
inline constexpr guest::ImageConstant<float, 0x1B479C> kSpawnTickToTime;
inline constexpr guest::ImageConstant<float, 0x1B4994> kSpawnProbeRadius;
// The spawn clearance margin: a constant of the title's data, a stand-in until its address is
// known.
GUEST_STAND_IN_VALUE(float, kSpawnClearanceMargin, 14, 0xC00AC, 1.0f);
// Found in the image: the margin the spawn point's constructor adds to the sample's size, the one
// float it adds (the ticks per second and the probe radius it multiplies are declared at their
// addresses).
GUEST_LOCATE(kSpawnClearanceMargin, 0,
             guest::FloatRead(0xF6D52, 1).For(guest::kAdded).OtherThanKnown().OfDistinct(1).Within(0.0, 100.0));
// Script scales of the interval (stand-ins: the scripts are taken to speak milliseconds).
GUEST_STAND_IN_VALUE(float, kIntervalGetScale, 14, 0xC00B0, 1000.0f);
// Found in the image: the scale the interval command multiplies by.
GUEST_LOCATE(kIntervalGetScale, 0, guest::FloatRead(0xF72F3, 1).Of(1).Within(1e-6, 1e6));
GUEST_STAND_IN_VALUE(float, kIntervalSetScale, 14, 0xC00B4, 0.001f);
// Found in the image: the scale the set-interval command multiplies by.
GUEST_LOCATE(kIntervalSetScale, 0, guest::FloatRead(0xF77CB, 1).Of(1).Within(1e-6, 1e6));

}  // namespace components
