// BeamDeviceRig, the animated frame of the beam device: it stands in the level playing its idle
// animation and registers itself, so that the device can play its firing animations on it.

#include "host/runtime/bind.h"
#include "title/characters/beam_device.h"
#include "title/characters/character_calls.h"
#include "title/world/animated_object.h"

namespace characters {
namespace {

constexpr guest::Entry<0xFEADD, guest::Thiscall,
                       uint32_t(uint32_t self, uint32_t pack, uint32_t modelItem, uint32_t secondItem,
                                uint32_t animation, float x, float y, float z)>
    kRigAnimatedObjectConstruct;
constexpr guest::Entry<0xFED07, guest::Thiscall, void(uint32_t self)> kRigAnimatedObjectDestroy;
constexpr guest::Entry<0xF8637, guest::Thiscall, void(uint32_t self, uint32_t animation, uint32_t flags)>
    kRigPlayAnimation;
constexpr guest::Entry<0x5A186, guest::Thiscall, void(uint32_t self, uint32_t value)> kRigSetIndexedShort4;
constexpr guest::Entry<0x558D4, guest::Cdecl, void(uint32_t address)> kRigOperatorDelete;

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
  kRigAnimatedObjectConstruct(c, self, kBeamDeviceRigPack, kBeamDeviceRigModel, kBeamDeviceRigItem,
                              kBeamDeviceRigIdleAnimation, x, y, z);
  memory::Store32(self, BeamDeviceRigVtable());
  CharChangeMask(c, self, 0x200, 0, 0, 0);
  RegisteredBeamDeviceRig = self;
  kRigSetIndexedShort4(c, self, uint32_t(heading));
  kRigPlayAnimation(c, self, kBeamDeviceRigIdleAnimation, 0x1000);
  return self;
}
GUEST_ROUTINE(kBeamDeviceRigConstructAt, BeamDeviceRigConstruct, guest::Thiscall);

uint32_t BeamDeviceRigDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  kRigAnimatedObjectDestroy(c, self);
  if (flags & 1) kRigOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kBeamDeviceRigDeletingDestructorAt, BeamDeviceRigDeletingDestructor, guest::Thiscall);

}  // namespace characters
