#pragma once
// Small steps that the effect routines, positioned objects and kind operations share: a
// random vector drawn into a guest local, and one emission of a particle template.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/math/vector.h"

namespace components {

inline constexpr uint32_t kRandomInUnitSphereAt = 0xE7B8F;
inline constexpr uint32_t kRandomVector3At = 0xE7C24;
inline constexpr uint32_t kSharedZeroVectorAt = 0x2AFA3C;

// One of the effects code's random vectors (RandomInUnitSphere, RandomVector3,
// RandomInUnitCube, SeedRandomInUnitSphere), each filling the vector it is given.
template <uint32_t At>
math::Vec3f DrawRandomVector(X86Context& c) {
  constexpr guest::Entry<At, guest::Cdecl, uint32_t(uint32_t out)> draw;
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  draw(c, v.address);
  return *v;
}

// DrawableDef::Emit of a template at a point with a velocity.
inline void EmitParticle(X86Context& c, uint32_t def, const math::Vec3f& at, const math::Vec3f& velocity,
                         float param = 0.0f) {
  constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
      emit;
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  auto v = frame.New<math::Vec3f>();
  *p = at;
  *v = velocity;
  emit(c, def, p.address, v.address, param);
}

// The same with the title's shared zero vector as the velocity.
inline void EmitParticleStill(X86Context& c, uint32_t def, const math::Vec3f& at) {
  constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
      emit;
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  *p = at;
  emit(c, def, p.address, kSharedZeroVectorAt, 0.0f);
}

}  // namespace components
