#pragma once
// Power 16 of hero 1, the timed launch: particles at the hero's hand until a marker of the
// animation, where an effect object of kind 53 is launched along the hero's facing; and the test
// the effects use before they give a target the component this power's effect object carries.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {

struct Power16Instance {
  PowerInstance base;       // +0
  int32_t endTick;          // +48
  uint32_t marker;          // +52, the launch marker; 0 once launched
  uint32_t animation;       // +56
  ParticleGroupRef group;   // +60, the hand particles

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
};
static_assert(sizeof(Power16Instance) == 116 && offsetof(Power16Instance, marker) == 52 &&
              offsetof(Power16Instance, animation) == 56 && offsetof(Power16Instance, group) == 60);

struct Power16 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
  // 1 when the object's component list holds the effect component, else 0.
  static uint32_t CarriesEffectComponent(X86Context& c, uint32_t object);
};

inline constexpr uint32_t kPower16Vtable = 0x1BFD94;
inline constexpr uint32_t kPower16InstanceVtable = 0x1BFDE4;

inline constexpr uint32_t kPower16ConstructAt = 0xB8880;
inline constexpr uint32_t kPower16CreateInstanceAt = 0xB8C33;
inline constexpr uint32_t kPower16InstanceConstructAt = 0xB88E6;
inline constexpr uint32_t kPower16InstanceDeletingDestructorAt = 0xB896B;
inline constexpr uint32_t kPower16InstanceUpdateAt = 0xB898D;
inline constexpr uint32_t kPower16CarriesEffectComponentAt = 0xB88C7;
inline constexpr uint32_t kPower16EffectComponentType = 0x1DD888;

}  // namespace powers
