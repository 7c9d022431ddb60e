#pragma once
// The base game object record (88 bytes) that everything living in a level derives from.

#include <cstddef>
#include <cstdint>

#include "host/runtime/context.h"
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
  static uint32_t FindProperty(uint32_t self, uint32_t key, int32_t occurrence);    // object_names.cpp
  static int32_t GetPropertyInt(uint32_t self, uint32_t key, int32_t occurrence);   // object_names.cpp
  static double ForwardDistanceTo(X86Context& c, uint32_t a, uint32_t b);          // object_queries.cpp
  static double SideDistanceTo(X86Context& c, uint32_t a, uint32_t b);             // object_queries.cpp
};
static_assert(sizeof(GameObject) == 88);
static_assert(offsetof(GameObject, referrers) == 32 && offsetof(GameObject, position) == 56);
static_assert(offsetof(GameObject, short68) == 68 && offsetof(GameObject, stateMaskLow) == 80);

// Virtual slots of the class that the core services call.
inline constexpr uint32_t kSlotPosition = 1;   // () -> pointer to x, y, z
inline constexpr uint32_t kSlotHeading = 3;    // () -> Angle16 in ax
inline constexpr uint32_t kSlotRadius = 5;     // () -> float
inline constexpr uint32_t kSlotDelete = 20;    // (flags): destroy, and free with flag bit 0
inline constexpr uint32_t kSlotWriteState = 27;  // (destination) -> bytes written

inline uint32_t VirtualSlot(uint32_t object, uint32_t slot) {
  return memory::Load32(memory::Load32(object) + 4 * slot);
}

// The null game object that empty handles return; never destroyed.
inline constexpr uint32_t kNullGameObject = 0x44F340;

}  // namespace core
