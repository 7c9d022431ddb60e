#pragma once
// Power 43 of hero 4: a straight rush. A wind-up with limb trails, then in one update the hero
// rushes ahead along its facing in steps of its own size and strikes everything it passed; a
// recovery animation with a particle trail along the rush ends the power.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power43Instance {
  PowerInstance base;     // +0, +36 the tick at construction
  float rushLength;       // +48
  math::Vec3f previous;   // +52, the hero's position at the previous update
  math::Vec3f current;    // +64, the hero's position at this update
  math::Vec3f rushStart;  // +76
  int32_t phase;          // +88: 0 wind-up, 1 rush, 2 recovery
  int32_t phaseWord;      // +92: wind-up end tick; rush done (0/1); recovery end tick

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void WindUp(X86Context& c, uint32_t self);
  static void Rush(X86Context& c, uint32_t self);
  static void Recover(X86Context& c, uint32_t self);
  static void AttachLimbTrails(X86Context& c, uint32_t self, uint32_t unused);
  static void TintOwner(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power43Instance) == 96 && offsetof(Power43Instance, rushLength) == 48 &&
              offsetof(Power43Instance, previous) == 52 && offsetof(Power43Instance, current) == 64 &&
              offsetof(Power43Instance, rushStart) == 76 && offsetof(Power43Instance, phase) == 88 &&
              offsetof(Power43Instance, phaseWord) == 92);

struct Power43 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower43Vtable = 0x1C029C;
inline constexpr uint32_t kPower43InstanceVtable = 0x1C02D8;

inline constexpr uint32_t kPower43ConstructAt = 0xBB106;
inline constexpr uint32_t kPower43CreateInstanceAt = 0xBB9A1;
inline constexpr uint32_t kPower43InstanceConstructAt = 0xBB2BA;
inline constexpr uint32_t kPower43InstanceDeletingDestructorAt = 0xBB364;
inline constexpr uint32_t kPower43InstanceUpdateAt = 0xBB950;
inline constexpr uint32_t kPower43InstanceWindUpAt = 0xBB237;
inline constexpr uint32_t kPower43InstanceRushAt = 0xBB386;
inline constexpr uint32_t kPower43InstanceRecoverAt = 0xBB2AA;
inline constexpr uint32_t kPower43InstanceLimbTrailsAt = 0xBB163;
inline constexpr uint32_t kPower43InstanceTintOwnerAt = 0xBB14B;

}  // namespace powers
