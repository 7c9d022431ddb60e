// BeamDeviceRig, the animated frame of the beam device: it stands in the level playing its idle
// animation and registers itself, so that the device can play its firing animations on it.

#include "host/runtime/bind.h"
#include "title/characters/beam_device.h"
#include "title/characters/character_calls.h"
#include "title/world/animated_object.h"
#include "title/core/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

// Slots the rig does not replace run the animated object's, read from its table.
template <uint32_t Slot>
void RigForwardToAnimatedObjectSlot(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(world::kAnimatedObjectVtable + 4 * Slot));
}
template <uint32_t Slot>
HostFunction RigSlot() {
  if constexpr (Slot == core::kSlotDelete) return &guest::Thunk<&BeamDeviceRigDeletingDestructor, guest::Thiscall>;
  else return &RigForwardToAnimatedObjectSlot<Slot>;
}
template <uint32_t... Slots>
dispatch::OwnedVtable RigMakeTable(std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("BeamDeviceRig", {RigSlot<Slots>()...});
}
const dispatch::OwnedVtable kBeamDeviceRigTable = RigMakeTable(std::make_integer_sequence<uint32_t, 44>());

}  // namespace

uint32_t BeamDeviceRigVtable() { return kBeamDeviceRigTable.address(); }

uint32_t BeamDeviceRigConstruct(X86Context& c, uint32_t self, uint32_t, int32_t heading, float x, float y, float z,
                                uint32_t) {
  world::kAnimatedObjectConstruct(c, self, kBeamDeviceRigPack, kBeamDeviceRigModel, kBeamDeviceRigItem,
                              kBeamDeviceRigIdleAnimation, x, y, z);
  memory::Store32(self, BeamDeviceRigVtable());
  CharChangeMask(c, self, 0x200, 0, 0, 0);
  RegisteredBeamDeviceRig = self;
  core::kSetIndexedShort4(c, self, uint32_t(heading));
  world::kPlayAnimation(c, self, kBeamDeviceRigIdleAnimation, 0x1000);
  return self;
}
GUEST_ROUTINE(kBeamDeviceRigConstructAt, BeamDeviceRigConstruct, guest::Thiscall);

uint32_t BeamDeviceRigDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  world::kAnimatedObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kBeamDeviceRigDeletingDestructorAt, BeamDeviceRigDeletingDestructor, guest::Thiscall);

}  // namespace characters
