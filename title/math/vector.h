#pragma once
// The title's small float records: vectors, quaternions and boxes. Every record is a
// plain array of 32-bit floats with no gaps.

#include <cstddef>
#include <cstdint>

#include "host/runtime/context.h"

namespace guest {
class LeafFrame;
}  // namespace guest

namespace math {

// Three single-precision floats at +0, +4 and +8.
struct Vec3f {
  float x, y, z;

  // Routines of the class, each defined beside the family that it belongs to.
  static void SetRandomInUnitSphere(uint32_t self);  // math/random.cpp
  // math/vector_routines.cpp
  static uint32_t Cross(uint32_t result, uint32_t a, uint32_t b);
  static double LengthSquared(const X86Context& c, uint32_t self);
  // Inline, so that its binding's direct form runs it without a call of its own (other files
  // call it through its entry, so none needs its definition). Its common cases call nothing (the
  // estimate in line) and a direct call builds no frame for them; the rest runs in a frame built
  // when the estimate is called out.
  [[gnu::always_inline]] static inline uint32_t Normalize(guest::LeafFrame c, uint32_t self, uint32_t result);
  static uint32_t Add(uint32_t self, uint32_t result, uint32_t b);
  static uint32_t Construct(uint32_t self);  // Vec3f::Vec3f, powers/element_initialisers.cpp
};
static_assert(sizeof(Vec3f) == 12 && offsetof(Vec3f, z) == 8);

struct Vec2f {
  float x, y;

  static uint32_t Normalize(X86Context& c, uint32_t self, uint32_t result);  // math/vectors.cpp
  // main/game_state.cpp
  static uint32_t Construct(uint32_t self);  // Vec2f::Vec2f
  static double Length(uint32_t v);
  static void NormalizeExact(uint32_t v);
};
static_assert(sizeof(Vec2f) == 8 && offsetof(Vec2f, y) == 4);

// Vector part first, scalar last.
struct Quaternion {
  float x, y, z, w;

  // math/vectors.cpp
  static void Normalize(const X86Context& c, uint32_t q);
  static uint32_t SetAxisAngle(X86Context& c, uint32_t out, int32_t angle, float x, float y, float z);
  static uint32_t Multiply(uint32_t out, uint32_t a, uint32_t b);
};
static_assert(sizeof(Quaternion) == 16 && offsetof(Quaternion, w) == 12);

// Minimum x, y, z, then maximum x, y, z.
struct Bounds3f {
  float minX, minY, minZ, maxX, maxY, maxZ;

  // math/vectors.cpp
  static uint32_t SetEmpty(uint32_t box);
  static uint32_t Merge(uint32_t box, uint32_t other);
};
static_assert(sizeof(Bounds3f) == 24 && offsetof(Bounds3f, maxX) == 12);

}  // namespace math
