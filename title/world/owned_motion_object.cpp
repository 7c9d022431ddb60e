// The owned motion object's constructor. It marks the object as the effect objects are
// marked and passes on exactly the owner's side bits.

#include "title/world/owned_motion_object.h"

#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4994> kOwnedMotionRadius;
constexpr uint32_t kOwnedMotionSideBits = 0x1E;

}  // namespace

uint32_t OwnedMotionObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t owner) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  memory::Store32(self, kOwnedMotionObjectVtable);
  math::kObjectHandleInit(c, self + offsetof(OwnedMotionObject, owner));
  components::kMemberBConstruct(c, self + offsetof(OwnedMotionObject, motion));
  uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x44000200, uint32_t(mask >> 32));
  if (owner != 0) {
    const uint64_t ownerMask = core::kGetStateMask(c, owner);
    mask = core::kGetStateMask(c, self);
    core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | (uint32_t(ownerMask >> 32) & kOwnedMotionSideBits));
  }
  // Through the table in force: this class's, before a derived constructor stores its own.
  WorldSlot<void(uint32_t, float)>(c, self, kSlotSetRadius, kOwnedMotionRadius());
  math::kObjectHandleSet(c, self + offsetof(OwnedMotionObject, owner), owner);
  return self;
}
GUEST_ROUTINE(0xE6DAE, OwnedMotionObject::Construct, Thiscall);

}  // namespace world
