#include "title/components/revive_respawn_components.h"

#include "title/components/attach.h"
#include "title/components/slot_calls.h"
#include "title/components/state_bit_components.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kReviveDead = 0x800000;
// The model node object's members: slot 6's object answers its state record through slot 9,
// slot 7's its flags record through slot 10, slot 12's the place to revive at through slot 11.
constexpr uint32_t kReviveStateHolderSlot = 6;
constexpr uint32_t kReviveStateRecordSlot = 9;
constexpr uint32_t kReviveStateByte = 16;
constexpr uint8_t kReviveReadyState = 18;
constexpr uint32_t kReviveFlagsHolderSlot = 7;
constexpr uint32_t kReviveFlagsRecordSlot = 10;
constexpr uint32_t kReviveFlagsByte = 6;
constexpr uint8_t kReviveReadyFlag = 0x80;
constexpr uint32_t kRevivePlaceHolderSlot = 12;
constexpr uint32_t kRevivePlaceSlot = 11;
constexpr uint32_t kRespawnAttachSlot = 36;  // an object whose slot 3 (owner, object) attaches
constexpr uint32_t kRespawnAttachCallSlot = 3;

// Slot `second` of the object that slot `first` of the owner's model node object returns.
uint32_t ModelNodeMember(X86Context& c, uint32_t owner, uint32_t first, uint32_t second) {
  const uint32_t nodes = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotAnimation);
  const uint32_t holder = CallObjectSlot<uint32_t(uint32_t)>(c, nodes, first);
  return CallObjectSlot<uint32_t(uint32_t)>(c, holder, second);
}

}  // namespace

// A dead owner comes back once its model is in state 18 with flag 0x80; the component stays
// and acts again whenever it finds the same.
bool ReviveComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  if (!(uint32_t(core::kGetStateMask(c, owner)) & kReviveDead)) return true;
  const uint32_t state = ModelNodeMember(c, owner, kReviveStateHolderSlot, kReviveStateRecordSlot);
  if (memory::Load8(state + kReviveStateByte) != kReviveReadyState) return true;
  const uint32_t flags = ModelNodeMember(c, owner, kReviveFlagsHolderSlot, kReviveFlagsRecordSlot);
  if (!(memory::Load8(flags + kReviveFlagsByte) & kReviveReadyFlag)) return true;
  kRunObjectSequence(c, owner);
  mainloop::kApplyDefinition(c, owner);
  const uint32_t place = ModelNodeMember(c, owner, kRevivePlaceHolderSlot, kRevivePlaceSlot);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, owner, core::kSlotMoveTo, place);
  return true;
}
GUEST_ROUTINE(0x292F2, ReviveComponentUpdate, Thiscall);

// One update: a dead attached object is reset, placed at the owner's node and attached again;
// the component ends either way.
bool RespawnAttachedComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t attached = core::kObjectHandleGet(c, self + offsetof(HandleByteComponent, other));
  if (uint32_t(core::kGetStateMask(c, attached)) & kReviveDead) {
    kRunObjectSequence(c, attached);
    mainloop::kApplyDefinition(c, attached);
    const uint64_t mask = core::kGetStateMask(c, attached);
    core::kSetStateMask(c, attached, uint32_t(mask) & ~kReviveDead, uint32_t(mask >> 32));
    const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
    guest::StackFrame frame(c);
    auto p = frame.New<math::Vec3f>();
    *p = {0.0f, 0.0f, 0.0f};
    kGetNodeWorldPosition(c, owner, memory::Ref<HandleByteComponent>(self).value, p.address);
    CallObjectSlot<void(uint32_t, uint32_t)>(c, attached, core::kSlotMoveTo, p.address);
    const uint32_t attach = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kRespawnAttachSlot);
    CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, attach, kRespawnAttachCallSlot, owner, attached);
  }
  DeleteComponent(c, self);
  return false;
}
GUEST_ROUTINE(0x2939B, RespawnAttachedComponentUpdate, Thiscall);

}  // namespace components
