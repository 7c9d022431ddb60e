// The target slot's virtual table in the image: the slots the characters' per-step code calls.
// The step is the slot's own update; the target member's accessor (the member at +4) is the one
// every class with its member at +4 shares, and the mode flags' accessor (slot 6, the word +84
// whose steer, walk and stand bits its mode setter at slot 7 keeps) is the slot's own. As the
// target tracker the script commands reach, the slot takes a script reference with a word (slot
// 3), answers the record it keeps (4), sets its mode flags (7), answers its 16-bit status word
// (8, the word +88 whose bit 8 the reach test keeps) and resets (10): the slot's own Assign,
// GetActiveScript, SetModeFlags, GetWord88 and Reset, the routines of the slot with those
// contracts.

#include "host/runtime/bind.h"
#include "title/members/member_f.h"
#include "title/members/target_script_slot.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kTUpdateSlot = 1, kTAssignSlot = 3, kTActiveSlot = 4, kTTargetSlot = 5, kTModeSlot = 6,
                   kTSetModeSlot = 7, kTStatusSlot = 8, kTResetSlot = 10;
constexpr uint32_t kTUpdateAt = 0x10752F, kTAssignAt = 0x1076C3, kTActiveAt = 0x107717, kTModeAt = 0x104EB0, kTSetModeAt = 0x104E35,
                   kTStatusAt = 0x104EB5, kTResetAt = 0x104DCE;

GUEST_IMAGE_VTABLE(
    kTargetScriptSlotVtable, "TargetScriptSlot",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record, uint32_t notify)>(kTUpdateSlot,
                                                                                "TargetScriptSlot::Update", kTUpdateAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t source)>(kTAssignSlot, "TargetScriptSlot::Assign", kTAssignAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTActiveSlot, "TargetScriptSlot::GetActiveScript", kTActiveAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTTargetSlot, "GetMember4Address", kGetMember4AddressAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTModeSlot, "TargetScriptSlot::GetModeFlags", kTModeAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t request)>(kTSetModeSlot, "TargetScriptSlot::SetModeFlags",
                                                                kTSetModeAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTStatusSlot, "TargetScriptSlot::GetWord88", kTStatusAt),
    guest::Slot<Thiscall, void(uint32_t self)>(kTResetSlot, "TargetScriptSlot::Reset", kTResetAt));

}  // namespace
}  // namespace members
