#pragma once
// FloatingBody: a world object that floats on four float points. Each point pushes the body
// up along its up axis in proportion to how far it has tipped down, with damping; gravity
// pulls it down, tilt limits keep it from capsizing, hits push it away from the hitter and
// knock float points off, and when it is destroyed it bursts into effects and pieces.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/world/world_object.h"

namespace world {

inline constexpr uint32_t kFloatingBodyVtable = 0x1C3314;
inline constexpr uint32_t kFloatPoints = 4;

struct FloatingBody {
  WorldObject base;             // +0
  float orientation[3][3];      // +248 rows; the third row is the body's up axis
  float cleared[12];            // +284 a 4x3 matrix, cleared
  float weight;                 // +332
  float parameter336;           // +336
  float halfHeight;             // +340 from the float model's bounds
  float buoyancy[4];            // +344 each float point's buoyancy of the previous update
  math::Quaternion rotation;    // +360
  math::Vec3f angularVelocity;  // +376
  float parameters388[3];       // +388
  float response[3];            // +400 torque factor per axis
  math::Vec3f floatPoint[4];    // +412 in the body's frame
  math::Vec3f force;            // +460 cleared after every update
  math::Vec3f torque;           // +472 cleared after every update
  uint32_t floatModel;          // +484
  uint32_t secondFloatModel;    // +488
  uint8_t present[4];           // +492
  uint8_t floatsLeft;           // +496
  uint8_t active;               // +497
  uint8_t unused498[6];         // +498 not written

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, int32_t heading,
                            uint32_t properties);  // FloatingBody::FloatingBody
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void TakeHit(X86Context& c, uint32_t self, uint32_t record);
  static void AddForceAtPoint(X86Context& c, uint32_t self, uint32_t point, uint32_t force);
  static void Rotate(X86Context& c, uint32_t self, float x, float y, float z);
  static void ApplyBuoyancy(X86Context& c, uint32_t self);
  static void Integrate(X86Context& c, uint32_t self);
  static void LimitTilt(X86Context& c, uint32_t self);
  static void PushFrom(X86Context& c, uint32_t self, uint32_t other, float strength);
  static void ReleaseFloat(X86Context& c, uint32_t self, int32_t index, uint8_t flag);
  static void DrawFloats(X86Context& c, uint32_t self);
};
static_assert(sizeof(FloatingBody) == 504 && offsetof(FloatingBody, orientation) == 248 &&
              offsetof(FloatingBody, cleared) == 284 && offsetof(FloatingBody, weight) == 332 &&
              offsetof(FloatingBody, halfHeight) == 340 && offsetof(FloatingBody, buoyancy) == 344 &&
              offsetof(FloatingBody, rotation) == 360 && offsetof(FloatingBody, angularVelocity) == 376 &&
              offsetof(FloatingBody, parameters388) == 388 && offsetof(FloatingBody, response) == 400 &&
              offsetof(FloatingBody, floatPoint) == 412 && offsetof(FloatingBody, force) == 460 &&
              offsetof(FloatingBody, torque) == 472 && offsetof(FloatingBody, floatModel) == 484 &&
              offsetof(FloatingBody, present) == 492 && offsetof(FloatingBody, floatsLeft) == 496 &&
              offsetof(FloatingBody, active) == 497);

inline FloatingBody& FloatingBodyAt(uint32_t self) { return memory::Ref<FloatingBody>(self); }

// The base operations the floating body with models builds on.
inline constexpr guest::Entry<0xDC2A8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, int32_t heading,
                                       uint32_t properties)>
    kFloatingBodyConstruct;
inline constexpr guest::Entry<0xDDB80, guest::Thiscall, void(uint32_t self)> kFloatingBodyUpdate;
inline constexpr guest::Entry<0xDD58E, guest::Thiscall, void(uint32_t self)> kFloatingBodyDraw;

}  // namespace world
