#pragma once
// Two small value records the components embed: a turned rectangle in the horizontal plane,
// and a reference to a particle group with the transform the group uses while it is current.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/matrix.h"

namespace components {

struct OrientedRect {
  float centre[2];
  uint32_t halfExtents[2];  // copied as words
  float axisA[2];           // (-sin a, cos a)
  float axisB[2];           // (cos a, sin a)
  float extra;

  // OrientedRect::OrientedRect
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t centre, float extra, uint32_t halfExtents,
                            uint32_t angle);
};
static_assert(sizeof(OrientedRect) == 36 && offsetof(OrientedRect, axisA) == 16 && offsetof(OrientedRect, extra) == 32);

struct ParticleGroupRef {
  uint8_t created;  // this record created its group
  uint8_t pad1[3];
  uint32_t group;   // particle-group handle
  math::Matrix43 transform;

  static uint32_t Construct(X86Context& c, uint32_t self);  // ParticleGroupRef::ParticleGroupRef
  // object_routines.cpp
  static void Begin(X86Context& c, uint32_t self);
  static void SetTransformFromDirection(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
  static void SetTransformRotationZ(X86Context& c, uint32_t self, uint32_t position, int32_t angle);
};
static_assert(sizeof(ParticleGroupRef) == 56 && offsetof(ParticleGroupRef, transform) == 8);

inline constexpr guest::EntryAddress<0x2BEB9, guest::Thiscall, uint32_t(uint32_t self)> kParticleGroupRefConstructAt;
inline constexpr uint32_t kParticleGroupBeginAt = 0x22DB7;
inline constexpr uint32_t kParticleGroupSetTransformAt = 0x22DEB;

}  // namespace components
