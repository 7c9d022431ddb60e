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

  // game_object.cpp: construction, the indexed setters, accessors, the generator, node transforms.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties);
  static uint32_t ConstructDefault(uint32_t self, uint32_t unused);
  static void Destroy(X86Context& c, uint32_t self);
  static void Reset(X86Context& c, uint32_t self);
  static void SetPosition(X86Context& c, uint32_t self, uint32_t position);
  static void SetIndexedShort4(X86Context& c, uint32_t self, uint32_t value);
  static void SetIndexedWord8(X86Context& c, uint32_t self, uint32_t value);
  static void SetIndexedShort68(X86Context& c, uint32_t self, uint32_t value);
  static uint16_t GetShort68(uint32_t self);
  static uint32_t GetFlags70Low(uint32_t self);
  static void SetFlags70Low(uint32_t self, uint32_t value);
  static uint32_t GetByte71(uint32_t self);
  static uint32_t GetByte72(uint32_t self);
  static void SetByte71(uint32_t self, uint32_t value);
  static void SetByte72(uint32_t self, uint32_t value);
  static uint32_t IsOpposedTo(uint32_t self, uint32_t other);
  static int32_t NextRandom(uint32_t self);
  static double NextRandomFloat(X86Context& c, uint32_t self);
  static void RandomPointInUnitSphereInPlace(X86Context& c, uint32_t self, uint32_t out);
  static uint32_t RandomPointInUnitSphere(X86Context& c, uint32_t self, uint32_t result);
  static uint32_t GetWorldMatrix(X86Context& c, uint32_t result, uint32_t object, int32_t node);
  static uint32_t GetNodePoint(X86Context& c, uint32_t result, uint32_t object, int32_t node);
  static void SetSizeFactor(uint32_t self, float value);  // game_object_size_factor.cpp

  // object_lists.cpp: the state mask and the update lists.
  static void SetStateMask(X86Context& c, uint32_t self, uint32_t low, uint32_t high);
  static void EnterListState10(X86Context& c, uint32_t object);
  static void EnterListState20(X86Context& c, uint32_t object);
  static void EnterListState40(X86Context& c, uint32_t object);
  static void EnterListState80(X86Context& c, uint32_t object);
  static void LeaveListState(X86Context& c, uint32_t object);
  static void Retire(X86Context& c, uint32_t object);
  static void MarkUnculled(X86Context& c, uint32_t object);
  static bool UpdateActivationByDistance(X86Context& c, uint32_t object, int32_t radius);
};
static_assert(sizeof(GameObject) == 88);
static_assert(offsetof(GameObject, referrers) == 32 && offsetof(GameObject, position) == 56);
static_assert(offsetof(GameObject, short68) == 68 && offsetof(GameObject, stateMaskLow) == 80);

// Virtual slots of the class that the core services call.
inline constexpr uint32_t kSlotPosition = 1;   // () -> pointer to x, y, z
inline constexpr uint32_t kSlotHeading = 3;    // () -> Angle16 in ax
inline constexpr uint32_t kSlotRadius = 5;     // () -> float
inline constexpr uint32_t kSlotMoveTo = 0;    // (pointer to x, y, z), callee pops 4
inline constexpr uint32_t kSlotSetRadius = 4;  // (float), callee pops 4
inline constexpr uint32_t kSlotHeight = 7;     // () -> float
inline constexpr uint32_t kSlotScale = 15;     // () -> float
inline constexpr uint32_t kSlotDelete = 20;    // (flags): destroy, and free with flag bit 0
inline constexpr uint32_t kSlotUpdate = 22;    // (): the per-step update
inline constexpr uint32_t kSlotDraw = 23;      // ()
inline constexpr uint32_t kSlotNoCollide = 24; // (other) -> non-zero when the pair must not collide
inline constexpr uint32_t kSlotContact = 25;   // (code, other)
inline constexpr uint32_t kSlotLoadExtra = 26; // (pointer to the saved extra state)
inline constexpr uint32_t kSlotAnimation = 35; // () -> animation member
inline constexpr uint32_t kSlotAttachment = 37;  // () -> attachment member
inline constexpr uint32_t kSlotRender = 38;    // () -> render member
// The render member's class (MemberA): its table in the image.
inline constexpr uint32_t kRenderPartVtable = 0x1B9FF4;
inline constexpr uint32_t kSlotWriteState = 27;  // (destination) -> bytes written

inline uint32_t VirtualSlot(uint32_t object, uint32_t slot) {
  return memory::Load32(memory::Load32(object) + 4 * slot);
}

// The null game object that empty handles return; never destroyed.
inline constexpr uint32_t kNullGameObject = 0x44F340;

// State mask bits, low word.
inline constexpr uint32_t kMaskListStates = 0xF0;
inline constexpr uint32_t kMaskLocked = 0x100;
inline constexpr uint32_t kMaskNotIndexed = 0x200;
inline constexpr uint32_t kMaskRectangle = 0x2000;
inline constexpr uint32_t kMaskSecondGrid = 0x8000;
inline constexpr uint32_t kMaskIndexable = 0x10000;
inline constexpr uint32_t kMaskUnculled = 0x200000;
inline constexpr uint32_t kMaskDisposable = 0x1000000;

}  // namespace core
