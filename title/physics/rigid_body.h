#pragma once
// Tumbling loose objects: a rigid body in momentum form with its inverted mass and inertia
// and the derived world inverse inertia and angular velocity.

#include <cstddef>
#include <cstdint>

#include "host/runtime/globals.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"

namespace physics {

struct RigidBody {
  float inverseMass;
  float inverseInertia[3];  // about the body's own axes
  math::Vec3f position;     // centre of mass
  math::Quaternion orientation;
  math::Vec3f momentum;
  math::Vec3f angularMomentum;
  math::Matrix33 rotation;
  math::Matrix33 worldInverseInertia;
  math::Vec3f angularVelocity;
};
static_assert(sizeof(RigidBody) == 152 && offsetof(RigidBody, orientation) == 0x1C &&
              offsetof(RigidBody, rotation) == 0x44 && offsetof(RigidBody, worldInverseInertia) == 0x68 &&
              offsetof(RigidBody, angularVelocity) == 0x8C);

GUEST_IMAGE_VALUE(float, kBoxInertiaFactor, 0x1B4994);

}  // namespace physics
