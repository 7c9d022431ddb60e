#pragma once
// Power 49 of hero 6: an animation with one marker, at which a cast along the hero's facing
// gives every qualifying object met a timed effect component.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power49Instance {
  PowerInstance base;     // +0
  uint32_t met;           // +48, links of the objects the cast met
  int32_t phase;          // +52, 0 wait for the marker, 1 wait for the end
  int32_t endTick;        // +56
  uint32_t marker;        // +60, 0 once fired
  uint8_t toggled;        // +64
  uint8_t pad65[3];
  uint32_t animation;     // +68

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void MarkerPhase(X86Context& c, uint32_t self);
  static void CastAhead(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power49Instance) == 72 && offsetof(Power49Instance, endTick) == 56 &&
              offsetof(Power49Instance, toggled) == 64 && offsetof(Power49Instance, animation) == 68);

struct Power49 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower49Vtable = 0x1BF880;
inline constexpr uint32_t kPower49InstanceVtable = 0x1BF8C0;
inline constexpr uint32_t kPower49Descriptor = 0x421A60;

inline constexpr uint32_t kPower49ConstructAt = 0xB5A5D;
inline constexpr uint32_t kPower49CreateInstanceAt = 0xB5BB1;
inline constexpr uint32_t kPower49InstanceConstructAt = 0xB5AAB;
inline constexpr uint32_t kPower49InstanceDestructAt = 0xB5B96;
inline constexpr uint32_t kPower49InstanceDeletingDestructorAt = 0xB5BE0;
inline constexpr uint32_t kPower49InstanceUpdateAt = 0xB5DD7;
inline constexpr uint32_t kPower49InstanceMarkerPhaseAt = 0xB5D83;
inline constexpr uint32_t kPower49InstanceCastAheadAt = 0xB5BFC;

}  // namespace powers
