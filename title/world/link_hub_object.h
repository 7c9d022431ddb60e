#pragma once
// LinkHubObject, a group object that streams particles in from four points of its model and,
// for each of the two link targets activated so far, spirals between itself and the target;
// and the link targets' shared handles and flags, set by the factory and by level code.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace world {

inline constexpr uint32_t kLinkHubVtable = 0x1C5FBC;
inline constexpr uint32_t kLinkHubSize = 208;

// The two link targets' handles and their two flag bytes (read as one 16-bit word, flag 0 low).
GUEST_DATA(LinkTargetHandles, 0x452BE0, 8);
GUEST_DATA(LinkTargetFlags, 0x4529C0, 2);

struct LinkHubObject {
  uint8_t group[152];           // +0 GroupObject: GameObject, render part +88, component list +136
  math::Vec3f points[4];        // +152 model points 0..3
  uint8_t startSoundsPending;   // +200
  uint8_t pad201[7];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // LinkHubObject::LinkHubObject
  static uint32_t GetOwnedObjects(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(LinkHubObject) == kLinkHubSize && offsetof(LinkHubObject, points) == 152 &&
              offsetof(LinkHubObject, startSoundsPending) == 200);

void RegisterLinkTarget(X86Context& c, uint32_t object);
void ActivateLinkTarget(X86Context& c, int32_t index);
uint32_t SaveLinkFlags(uint32_t destination);
uint32_t LoadLinkFlags(uint32_t source);

// ActiveGroupObject: a group object with its own table that starts in the active list.
inline constexpr uint32_t kActiveGroupObjectVtable = 0x1C6244;
struct ActiveGroupObject {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // ActiveGroupObject::ActiveGroupObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace world
