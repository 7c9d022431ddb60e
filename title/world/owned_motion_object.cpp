// The owned motion object's constructor. It marks the object as the effect objects are
// marked and passes on exactly the owner's side bits.

#include "title/world/owned_motion_object.h"

#include "title/world/world_calls.h"

namespace world {
namespace {

using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5D65A, Thiscall, uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties)>
    kOwnedMotionGameObjectConstruct;
constexpr Entry<0x13C80, Thiscall, uint32_t(uint32_t self)> kOwnedMotionHandleInit;
constexpr Entry<0x105890, Thiscall, uint32_t(uint32_t self)> kOwnedMotionMemberBConstruct;
constexpr guest::ImageConstant<float, 0x1B4994> kOwnedMotionRadius;
constexpr uint32_t kOwnedMotionSideBits = 0x1E;

}  // namespace

uint32_t OwnedMotionObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t owner) {
  kOwnedMotionGameObjectConstruct(c, self, 0, x, y, z, 0);
  memory::Store32(self, kOwnedMotionObjectVtable);
  kOwnedMotionHandleInit(c, self + offsetof(OwnedMotionObject, owner));
  kOwnedMotionMemberBConstruct(c, self + offsetof(OwnedMotionObject, motion));
  uint64_t mask = kWorldGetStateMask(c, self);
  kWorldSetStateMask(c, self, uint32_t(mask) | 0x44000200, uint32_t(mask >> 32));
  if (owner != 0) {
    const uint64_t ownerMask = kWorldGetStateMask(c, owner);
    mask = kWorldGetStateMask(c, self);
    kWorldSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | (uint32_t(ownerMask >> 32) & kOwnedMotionSideBits));
  }
  // Through the table in force: this class's, before a derived constructor stores its own.
  WorldSlot<void(uint32_t, float)>(c, self, kSlotSetRadius, kOwnedMotionRadius());
  kWorldHandleSet(c, self + offsetof(OwnedMotionObject, owner), owner);
  return self;
}
GUEST_ROUTINE(0xE6DAE, OwnedMotionObject::Construct, Thiscall);

}  // namespace world
