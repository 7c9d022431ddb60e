#pragma once
// Particle emitter templates: the 88-byte DrawableDef that static initialisation builds for
// each kind of particle, and the sixteen parameter slots through which the vertex program
// reads a template's start values and rates while any of its particles is alive.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace effects {

// Offsets 24..87 are the parameter block, copied whole into a slot; its word 6 (the owner)
// names the template a slot belongs to.
struct DrawableDef {
  uint32_t binIndex;       // texture * 16 + kind * 4 + lifetime class
  int32_t slot;            // 0..15 while held, -1 otherwise
  int32_t liveCount;       // vertices written and not yet expired
  int32_t kind;            // 0..3
  int32_t lifetimeClass;   // 0..3
  uint32_t expiry;         // routine called with each expiring vertex, 0 for none
  uint32_t parameter0;
  uint32_t parameter1;
  float gravity;
  float sizeRate;
  uint32_t parameter4;
  uint32_t parameter5;
  uint32_t owner;          // the template's own address
  float startSize;
  float startColour[4];    // red, green, blue, alpha
  float colourRate[4];

  static uint32_t Construct(uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0,
                            int32_t r1, int32_t g1, int32_t b1, int32_t a1, float size0, float size1,
                            float gravity, int32_t lifetimeClass, int32_t kind, int32_t texture,
                            uint32_t expiry);  // DrawableDef::DrawableDef
  static uint32_t Init(uint32_t self, int32_t a1, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1,
                       int32_t g1, int32_t b1, float size0, float size1, float gravity, int32_t lifetimeClass,
                       int32_t kind, int32_t texture, uint32_t expiry);
  static void InitDefault(uint32_t self);
  static void Reinit(X86Context& c, uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1,
                     int32_t g1, int32_t b1, int32_t a1, float size0, float size1, float gravity,
                     int32_t lifetimeClass, int32_t kind, int32_t texture, uint32_t expiry);
  static uint32_t AcquireParameterSlot(uint32_t self);
};
static_assert(sizeof(DrawableDef) == 88);
static_assert(offsetof(DrawableDef, gravity) == 32 && offsetof(DrawableDef, owner) == 48);
static_assert(offsetof(DrawableDef, startColour) == 56 && offsetof(DrawableDef, colourRate) == 72);

inline constexpr uint32_t kParameterBlockOffset = offsetof(DrawableDef, parameter0);
inline constexpr uint32_t kParameterBlockSize = 64;
inline constexpr uint32_t kParameterOwnerOffset = offsetof(DrawableDef, owner) - kParameterBlockOffset;
inline constexpr int32_t kParameterSlotCount = 16;
inline constexpr int32_t kSlotFree = -1;
inline constexpr int32_t kSlotHeld = 1;
inline constexpr int32_t kParticleTextureCount = 10;
inline constexpr int32_t kParticleKindCount = 4;
inline constexpr int32_t kLifetimeClassCount = 4;

GUEST_DATA(kParameterSlots, 0x3453D0, kParameterSlotCount * kParameterBlockSize);
GUEST_DATA(kParameterSlotInUse, 0x3457D0, kParameterSlotCount * 4);
// Lifetimes in particle-clock ticks, by lifetime class.
GUEST_IMAGE_DATA(kLifetimeTable, 0x1DEFE0, kLifetimeClassCount * 4);
// The template that takes slot 0 when the particle system is set up.
GUEST_DATA(kBuiltInTemplate, 0x1DF160, sizeof(DrawableDef));

inline uint32_t ParameterSlotAt(int32_t slot) { return kParameterSlots + uint32_t(slot) * kParameterBlockSize; }
inline uint32_t SlotInUseAt(int32_t slot) { return kParameterSlotInUse + 4 * uint32_t(slot); }
inline int32_t SlotInUse(int32_t slot) { return int32_t(memory::Load32(SlotInUseAt(slot))); }
inline uint32_t SlotOwner(int32_t slot) { return memory::Load32(ParameterSlotAt(slot) + kParameterOwnerOffset); }
inline int32_t Lifetime(int32_t lifetimeClass) {
  return int32_t(memory::Load32(kLifetimeTable + 4 * uint32_t(lifetimeClass)));
}

}  // namespace effects
