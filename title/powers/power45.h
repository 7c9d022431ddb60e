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
};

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
inline constexpr uint32_t kPower45ConstructAt = 0xB447A;
inline constexpr uint32_t kPower45EmberDataWordAt[5] = {0xB4CFE, 0xB4D08, 0xB4D12, 0xB4D1C, 0xB4D26};
inline constexpr uint32_t kPower45EmberDataWords = 0x1E5714;
inline constexpr uint32_t kPower45EmberStrikeAt = 0xB42D4;

}  // namespace powers
