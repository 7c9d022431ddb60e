#pragma once
// Power 14: a throwing animation whose marker launches a fan of projectiles from node 0 of the
// hero's model; the count and the fan's spread grow with the level.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power14Instance {
  PowerInstance base;   // +0
  uint32_t animation;   // +48
  uint32_t marker;      // +52, 0 once it has fired

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
};
static_assert(sizeof(Power14Instance) == 56 && offsetof(Power14Instance, marker) == 52);

// The descriptor class of power 14.
struct Power14 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
};

inline constexpr uint32_t kPower14Vtable = 0x1BE500;
inline constexpr uint32_t kPower14InstanceVtable = 0x1BE4E4;
inline constexpr uint32_t kPower14Descriptor = 0x41A328;

inline constexpr uint32_t kPower14ConstructAt = 0xA34BF;
inline constexpr uint32_t kPower14CreateInstanceAt = 0xA3507;
inline constexpr uint32_t kPower14InstanceConstructAt = 0xA341D;
inline constexpr uint32_t kPower14InstanceDestructAt = 0xA34A1;
inline constexpr uint32_t kPower14InstanceDeletingDestructorAt = 0xA3536;
inline constexpr uint32_t kPower14InstanceUpdateAt = 0xA3552;

// The fan's angle of projectile i at level class d (1..5).
int32_t Power14FanAngle(int32_t d, int32_t i);

}  // namespace powers
