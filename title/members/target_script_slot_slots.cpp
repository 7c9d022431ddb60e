// The target slot's virtual table in the image: the slots the characters' per-step code calls.
// The step is the slot's own update; the accessors of the target member and of the mode flags
// live at places of the image nothing names and stand in from the layout: the target member
// at +4, and the mode word +84 (the steer, walk and stand bits its mode setter keeps). As the
// target tracker the script commands reach, the slot takes a script reference with a word (slot
// 3), answers the record it keeps (4), sets its mode flags (7), answers its 16-bit status word
// (8, the word +88 whose bit 8 the reach test keeps) and resets (10): the slot's own Assign,
// GetActiveScript, SetModeFlags, GetWord88 and Reset, the routines of the slot with those
// contracts.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/target_script_slot.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kTTable = kTargetScriptSlotVtable;
constexpr uint32_t kTUpdateSlot = 1, kTAssignSlot = 3, kTActiveSlot = 4, kTTargetSlot = 5, kTModeSlot = 6,
                   kTSetModeSlot = 7, kTStatusSlot = 8, kTResetSlot = 10;
constexpr uint32_t kTUpdateAt = 0x10752F, kTAssignAt = 0x1076C3, kTActiveAt = 0x107717, kTSetModeAt = 0x104E35,
                   kTStatusAt = 0x104EB5, kTResetAt = 0x104DCE;

GUEST_IMAGE_VTABLE(
    kTargetScriptSlotVtable, "TargetScriptSlot",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record, uint32_t notify)>(kTUpdateSlot,
                                                                                "TargetScriptSlot::Update", kTUpdateAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t source)>(kTAssignSlot, "TargetScriptSlot::Assign", kTAssignAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTActiveSlot, "TargetScriptSlot::GetActiveScript", kTActiveAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTTargetSlot, "TargetScriptSlot slot 5 (target member)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTModeSlot, "TargetScriptSlot slot 6 (mode flags)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t request)>(kTSetModeSlot, "TargetScriptSlot::SetModeFlags",
                                                                kTSetModeAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kTStatusSlot, "TargetScriptSlot::GetWord88", kTStatusAt),
    guest::Slot<Thiscall, void(uint32_t self)>(kTResetSlot, "TargetScriptSlot::Reset", kTResetAt));

uint32_t TargetScriptSlotTargetStandIn(uint32_t self) { return self + uint32_t(offsetof(TargetScriptSlot, target)); }
uint32_t TargetScriptSlotModeStandIn(uint32_t self) { return memory::Ref<TargetScriptSlot>(self).mode; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kTTable, kTTargetSlot, TargetScriptSlotTargetStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTTable, kTModeSlot, TargetScriptSlotModeStandIn, guest::Thiscall);

}  // namespace members
