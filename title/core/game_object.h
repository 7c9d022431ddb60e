#pragma once
// The base game object record (88 bytes) that everything living in a level derives from.

#include <cstddef>
#include <cstdint>

#include "host/runtime/memory.h"
#include "title/math/vector.h"

namespace core {

struct GameObject {
  uint32_t vtable;            // +0
  uint16_t rectAngle;         // +4   heading of the collision rectangle (Angle16)
  uint16_t pad6;              // +6
  float word8;                // +8   collision radius
  float objectHeight;         // +12  vertical extent above the position
  uint8_t drawRadius;         // +16  visibility radius, whole units
  uint8_t drawHeight;         // +17  visibility height, whole units
  uint16_t pad18;             // +18
  float scaleDefault;         // +20
  float rectHalfSize[2];      // +24  half sizes of the collision rectangle
  uint32_t referrers;         // +32  LinkList: handles that target this object
  uint32_t listMembership;    // +36  LinkList: the state list it is in
  uint32_t gridMembership;    // +40  LinkList: its position-grid cell
  uint32_t name;              // +44  text
  uint32_t properties;        // +48  zero-terminated array of property texts
  uint32_t randomState;       // +52  per-object generator
  math::Vec3f position;       // +56
  uint16_t short68;           // +68
  uint8_t flags70;            // +70
  uint8_t byte71;             // +71
  uint8_t byte72;             // +72
  uint8_t unused73[7];        // +73
  uint32_t stateMaskLow;      // +80  GameObjectStateMask
  uint32_t stateMaskHigh;     // +84

  uint64_t StateMask() const { return (uint64_t(stateMaskHigh) << 32) | stateMaskLow; }

  // Routines of the class, each defined beside the family that it belongs to.
  static uint64_t GetStateMask(uint32_t self);  // link_pairs.cpp
};
static_assert(sizeof(GameObject) == 88);
static_assert(offsetof(GameObject, referrers) == 32 && offsetof(GameObject, position) == 56);
static_assert(offsetof(GameObject, short68) == 68 && offsetof(GameObject, stateMaskLow) == 80);

}  // namespace core
