#pragma once
// A ring of glowing charges that circle a game object for a time. Every value passing through
// the object's components is absorbed by them, each charge taking an equal share of a total
// capacity and bursting once it is used up. The charges spread to objects found around the
// owner, and at the highest level the last used charge sets off a burst that damages the
// objects around the owner and leaves an expanding ground ring.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_components.h"
#include "title/powers/power_cues.h"

namespace powers {

struct OrbitCharge {
  math::Vec3f offset;  // from the owner's position
  uint32_t texture;    // +12 sprite
  float turnRate;      // +16 per second
  float climbRate;     // +20 per second
  float size;          // +24
  float glow;          // +28 0..1
  float glowStep;      // +32
};
static_assert(sizeof(OrbitCharge) == 36);

inline constexpr int32_t kOrbitChargeMost = 14;

struct OrbitChargeComponent {
  LeveledPowerComponent base;
  float capacity;         // +32 of all charges
  float burstDamage;      // +36
  float strength;         // +40 of the owner's modifier
  int32_t endTick;        // +44
  int32_t sound;          // +48 SoundHandle, -1 none
  OrbitCharge charges[kOrbitChargeMost];  // +52
  uint16_t present;       // +556 bit i: charge i exists
  uint8_t pad558[2];
  ParticleGroupRef group; // +560
  uint8_t flags;          // +616 bit 0 alive, bits 1..3 hit counter, bit 4 end when empty
  uint8_t count;          // +617 low four bits
  uint8_t pad618[2];
  float alpha;            // +620
  float pulse;            // +624
  float pulseStep;        // +628
  float pending;          // +632 absorbed, not yet charged to a charge
  float radius;           // +636 the owner's, when the charges were placed
  PowerCue cue;           // +640
  uint32_t found;         // +688 link list of the spread query
  float chargeCapacity;   // +692

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t target, uint32_t descriptor, uint8_t level,
                            int32_t duration, float capacity, float damage, float strength, int32_t end,
                            uint32_t name);  // OrbitChargeComponent::OrbitChargeComponent
  static void BuildCharges(X86Context& c, uint32_t self);
  static int32_t CountCharges(uint32_t self);
  static void ConsumeCharge(X86Context& c, uint32_t self, int32_t k);
  static void AbsorbValue(X86Context& c, uint32_t self, uint32_t record);
  static void UpdateCharges(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(OrbitChargeComponent) == 696 && offsetof(OrbitChargeComponent, charges) == 52 &&
              offsetof(OrbitChargeComponent, present) == 556 && offsetof(OrbitChargeComponent, group) == 560 &&
              offsetof(OrbitChargeComponent, flags) == 616 && offsetof(OrbitChargeComponent, alpha) == 620 &&
              offsetof(OrbitChargeComponent, radius) == 636 && offsetof(OrbitChargeComponent, cue) == 640 &&
              offsetof(OrbitChargeComponent, found) == 688 && offsetof(OrbitChargeComponent, chargeCapacity) == 692);

inline constexpr uint32_t kOrbitChargeVtable = 0x1BD884;
inline constexpr uint32_t kOrbitChargeTypeId = 0x1E3A30;
inline constexpr uint32_t kOrbitChargeBlockerTypeId = 0x1E3A70;
GUEST_DATA(kOrbitChargeSprites, 0x44B614, 16);  // four sprite pack items, loaded once
inline constexpr uint32_t kAttachOrbitChargesAt = 0x9819F;

// 1 when a new component was added; a second attach refreshes the one the target carries.
uint8_t AttachOrbitCharges(X86Context& c, uint32_t target, uint32_t descriptor, uint8_t level, int32_t duration,
                           float capacity, float damage, float strength, int32_t end, uint32_t name);
uint8_t HasSingleBit(uint32_t mask);

}  // namespace powers
