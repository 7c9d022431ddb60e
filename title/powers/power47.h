#pragma once
// Power 47 of hero 4: a held vortex. After a start animation the hero holds a pose while every
// suitable object in a box around it is taken over (its state mask saved and changed) and
// pulled round an orbit that turns with a shared angle; every 20 ticks the held objects are
// crushed and the box searched again. Holding the input charges the vortex and lengthens the
// hold; the release gives every object its mask back. Spirals of particles, hand trails and five
// fading templates draw it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"

namespace powers {

inline constexpr int32_t kPower47MostHeld = 32;

struct Power47SavedMask {
  uint32_t low, high;
};

struct Power47Instance {
  PowerInstance base;                        // +0
  float orbitRadius;                         // +48
  float ringStart;                           // +52, radius of a spiral's first point
  float sizeLimit;                           // +56, larger objects are not taken
  float boxHalfWidth;                        // +60
  float orbitSpeed;                          // +64
  float ringRise;                            // +68, per segment
  float ringGrowth;                          // +72, radius per segment
  float sparkleZ;                            // +76
  float pullSpeed;                           // +80
  int32_t firstRingEnd;                      // +84, also the second ring's first segment
  int32_t secondRingEnd;                     // +88
  int32_t word92;                            // +92, written once
  int32_t word96;                            // +96, written once
  float ringScale;                           // +100, of the hold phase
  int32_t phase;                             // +104: 0 start, 1 hold, 2 release
  int32_t updates;                           // +108, since the phase began
  int32_t frames;                            // +112, of the phase's animation
  int32_t heldSound;                         // +116, -1 none
  float charge;                              // +120, 1.0 .. the charge limit
  int32_t spinA;                             // +124, of the first ring
  int32_t spinB;                             // +128, of the second ring
  uint32_t unused132;                        // +132
  Power47SavedMask saved[kPower47MostHeld];  // +136, entry i for handle slot i
  uint32_t held[kPower47MostHeld];           // +392, handles; the non-empty ones first
  uint32_t trails[3];                        // +520, trail pairs of the hands
  uint8_t searched;                          // +532
  uint8_t pad533[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateStart(X86Context& c, uint32_t self);
  static void UpdateHold(X86Context& c, uint32_t self);
  static void UpdateRelease(X86Context& c, uint32_t self);
  static bool CanTake(X86Context& c, uint32_t self, uint32_t object);
  static void TakeObjectsInBox(X86Context& c, uint32_t self);
  static void ReleaseObjects(X86Context& c, uint32_t self);
  static void CompactHandles(X86Context& c, uint32_t self);
  static void OrbitObjects(X86Context& c, uint32_t self);
  static void CrushTick(X86Context& c, uint32_t self);
  // The drawing side (power47_effects.cpp).
  static void DrawRings(X86Context& c, uint32_t self, float scale);
  static void DrawRingSegments(X86Context& c, uint32_t self, int32_t turn, int32_t spin, int32_t first, int32_t end,
                               float scale);
  static void DrawTrails(X86Context& c, uint32_t self, int32_t brightness);
  // Steps of the constructor and of the release phase.
  static void SetUpTemplates(X86Context& c, uint32_t self, int32_t lifetime);
  static void FadeTemplates(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power47Instance) == 536 && offsetof(Power47Instance, orbitRadius) == 48 &&
              offsetof(Power47Instance, pullSpeed) == 80 && offsetof(Power47Instance, ringScale) == 100 &&
              offsetof(Power47Instance, heldSound) == 116 && offsetof(Power47Instance, spinB) == 128 &&
              offsetof(Power47Instance, saved) == 136 && offsetof(Power47Instance, held) == 392 &&
              offsetof(Power47Instance, trails) == 520 && offsetof(Power47Instance, searched) == 532);

struct Power47 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower47Vtable = 0x1C03EC;
inline constexpr uint32_t kPower47InstanceVtable = 0x1C0438;

// The class's globals, shared by every use.
GUEST_GLOBAL(int32_t, Power47OrbitAngle, 0x44E240);
GUEST_GLOBAL(uint32_t, Power47OrbitAngleGuard, 0x44E244);  // bit 0: the angle was drawn
GUEST_GLOBAL(int32_t, Power47HoldExtension, 0x44E248);
GUEST_GLOBAL(float, Power47ReleaseRingSize, 0x44E24C);
GUEST_GLOBAL(uint32_t, Power47ReleaseRingGuard, 0x44E250);  // bit 0: the size was captured

// The five particle templates the power owns.
inline constexpr uint32_t kPower47TemplateT1 = 0x44E258;
inline constexpr uint32_t kPower47TemplateT2 = 0x44E2B0;
inline constexpr uint32_t kPower47TemplateT3 = 0x44E308;
inline constexpr uint32_t kPower47TemplateT4 = 0x44E360;
inline constexpr uint32_t kPower47TemplateT5 = 0x44E3B8;

inline constexpr uint32_t kPower47ConstructAt = 0xBBD3F;
inline constexpr uint32_t kPower47CreateInstanceAt = 0xBD068;
inline constexpr uint32_t kPower47InstanceConstructAt = 0xBC7E0;
inline constexpr uint32_t kPower47InstanceDestructAt = 0xBCB78;
inline constexpr uint32_t kPower47InstanceDeletingDestructorAt = 0xBD09A;
inline constexpr uint32_t kPower47InstanceUpdateAt = 0xBD68C;
inline constexpr uint32_t kPower47InstanceUpdateStartAt = 0xBBD86;
inline constexpr uint32_t kPower47InstanceUpdateHoldAt = 0xBD208;
inline constexpr uint32_t kPower47InstanceUpdateReleaseAt = 0xBD3B3;
inline constexpr uint32_t kPower47InstanceCanTakeAt = 0xBC3A0;
inline constexpr uint32_t kPower47InstanceTakeObjectsAt = 0xBC459;
inline constexpr uint32_t kPower47InstanceReleaseObjectsAt = 0xBC69B;
inline constexpr uint32_t kPower47InstanceCompactHandlesAt = 0xBC77A;
inline constexpr uint32_t kPower47InstanceOrbitObjectsAt = 0xBCE17;
inline constexpr uint32_t kPower47InstanceCrushTickAt = 0xBD0B6;
inline constexpr uint32_t kPower47InstanceDrawRingsAt = 0xBC31C;
inline constexpr uint32_t kPower47InstanceDrawRingSegmentsAt = 0xBBE84;
inline constexpr uint32_t kPower47InstanceDrawTrailsAt = 0xBCBB8;

}  // namespace powers
