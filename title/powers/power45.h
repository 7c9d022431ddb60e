#pragma once
// Power 45: hero 6's charged bolt and the embers it leaves where it strikes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power45 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

struct Power45Instance {
  PowerInstance base;      // +0
  int32_t phase;           // +48, 0 charge, 1 bolt
  int32_t count;           // +52, ticks in the phase
  int32_t length;          // +56
  int32_t chargeTicks;     // +60, 16 below effective level 4, else 30
  int32_t boltAngle;       // +64
  math::Vec3f direction;   // +68
  math::Vec3f hand;        // +80, model node 1
  math::Vec3f second;      // +92, model node 0
  math::Vec3f boltPoint;   // +104
  math::Vec3f head;        // +116
  uint8_t glow[60];        // +128, its grid record: radius +156/+164, 1 / radius squared +160/+168, position +176

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void ChargeStep(X86Context& c, uint32_t self);
  // One bolt tick: the bolt drawn at its share of the run, the glow at its head, and on a hit
  // the sprays, the impact sound and an ember; the power ends on the next update.
  static void BoltStep(X86Context& c, uint32_t self);
  // Tests the bolt's head through a probe ahead of it: bit 0 when the probe is below the
  // floor, bit 1 when it touched an object, which is then damaged and made to hum.
  static uint32_t HitTest(X86Context& c, uint32_t self, uint32_t head);
  // Places the bolt at its share t of the run, swinging sideways, and throws its particles.
  static void DrawBolt(X86Context& c, uint32_t self, float t);
  // An ember on the floor near the point, unless two already lie there, the point is too far
  // from the floor or the hero hovers; a ring of sparks around the spot in any case after that.
  static void SpawnEmber(X86Context& c, uint32_t self, uint32_t point);
};
static_assert(sizeof(Power45Instance) == 188 && offsetof(Power45Instance, chargeTicks) == 60 &&
              offsetof(Power45Instance, direction) == 68 && offsetof(Power45Instance, hand) == 80 &&
              offsetof(Power45Instance, head) == 116 && offsetof(Power45Instance, glow) == 128);

// A burning ember on the floor: it glows, throws sparks and damages what stands in it.
struct Power45Ember {
  uint8_t object[88];     // +0, the GameObject
  math::Vec3f centre;     // +88
  float baseSize;         // +100
  float size;             // +104
  float damage;           // +108
  int32_t lifetime;       // +112
  int32_t age;            // +116
  int32_t level;          // +120
  uint8_t glow[60];       // +124, its grid record
  uint32_t attacker;      // +184, ObjectHandle
  uint32_t pad188;

  // A new ember at the point: a random size and lifetime, its glow, its attacker.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t position, int32_t level, float damage,
                            uint32_t owner);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  // One tick of a burning ember: it grows over its lifetime, throws sparks, strikes and is
  // retired when its time is up.
  static void Update(X86Context& c, uint32_t self);
  // Damages what stands in the ember's box, once every twelve ticks.
  static void Strike(X86Context& c, uint32_t self);
  // Five small virtual methods, each answering one word of the title's data.
  static uint32_t DataWord0(uint32_t self);
  static uint32_t DataWord1(uint32_t self);
  static uint32_t DataWord2(uint32_t self);
  static uint32_t DataWord3(uint32_t self);
  static uint32_t DataWord4(uint32_t self);
};
static_assert(sizeof(Power45Ember) == 192 && offsetof(Power45Ember, centre) == 88 &&
              offsetof(Power45Ember, size) == 104 && offsetof(Power45Ember, damage) == 108 &&
              offsetof(Power45Ember, glow) == 124 && offsetof(Power45Ember, attacker) == 184);

inline constexpr uint32_t kPower45Vtable = 0x1BF6E0;
inline constexpr uint32_t kPower45Descriptor = 0x420CC0;
inline constexpr uint32_t kPower45InstanceVtable = 0x1BF76C;
inline constexpr uint32_t kPower45ConstructAt = 0xB447A;
inline constexpr uint32_t kPower45CreateInstanceAt = 0xB4F2E;
inline constexpr uint32_t kPower45InstanceConstructAt = 0xB44C0;
inline constexpr uint32_t kPower45InstanceDestructAt = 0xB461D;
inline constexpr uint32_t kPower45InstanceDeletingDestructorAt = 0xB4F60;
inline constexpr uint32_t kPower45InstanceUpdateAt = 0xB5A40;
inline constexpr uint32_t kPower45InstanceChargeStepAt = 0xB4F7C;
inline constexpr uint32_t kPower45InstanceBoltStepAt = 0xB58AD;
inline constexpr uint32_t kPower45InstanceDrawBoltAt = 0xB4644;
inline constexpr uint32_t kPower45InstanceHitTestAt = 0xB554E;
inline constexpr uint32_t kPower45InstanceSpawnEmberAt = 0xB5296;
inline constexpr uint32_t kPower45EmberDataWordAt[5] = {0xB4CFE, 0xB4D08, 0xB4D12, 0xB4D1C, 0xB4D26};
inline constexpr uint32_t kPower45EmberDataWords = 0x1E5714;
inline constexpr uint32_t kPower45EmberStrikeAt = 0xB42D4;
inline constexpr uint32_t kPower45EmberVtable = 0x1BF78C;
inline constexpr uint32_t kPower45EmberUpdateAt = 0xB4D56;
inline constexpr uint32_t kPower45EmberConstructAt = 0xB4BD5;
inline constexpr uint32_t kPower45EmberDestructAt = 0xB4D30;
inline constexpr uint32_t kPower45EmberDeletingDestructorAt = 0xB5532;

}  // namespace powers
