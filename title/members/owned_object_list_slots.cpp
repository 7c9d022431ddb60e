// The component list's virtual table in the image: the slots its owners and the attach code
// call, with their contracts. The reset an owner runs on its members (slot 0, without
// arguments), adding, the search by type and the walks are the list's own routines, which lie
// in the code in the table's order: the draw walk (slot 6) calls each component's slot 0, the
// step walk (slot 7, the step record) calls each component's slot 1 and answers whether any of
// them did something, and after them lie the three walks that hand a word on to each
// component's slot 2, 4 and 3, one contract for the three slots after the step walk: the
// contact walk (slot 10, the contact record and the record the member resets broadcast) is the
// last of them and hands its record to each component's slot 3. The hit record the objects' hit
// handlers pass on (slot 8, where an effect object also forwards a word to what it owns) and the
// walk with every hit (slot 9), of which nothing tells what receives their records, the call a
// challenge object makes when it is switched off (slot 11, no arguments), and the factor's setter
// and getter, live at places of the image nothing names, and stand in: the hit record, the hit
// walk and the switch-off hand nothing on, the factor is the list's own word.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/owned_object_list.h"

namespace members {
namespace {

constexpr uint32_t kListTable = kOwnedObjectListVtable;
constexpr uint32_t kListResetSlot = 0, kListAddSlot = 1, kListFindSlot = 2, kListDrawSlot = 6, kListStepSlot = 7,
                   kListForwardSlot = 8, kListHitSlot = 9, kListContactSlot = 10, kListSwitchOffSlot = 11,
                   kListSetFactorSlot = 12, kListFactorSlot = 13;
constexpr uint32_t kListResetAt = 0x10529B, kListAddAt = 0x1052A9, kListFindByTypeAt = 0x10538A,
                   kListForEachSlot0At = 0x10545C, kListAnySlot1At = 0x105494, kListForEachSlot3At = 0x10555A;

GUEST_IMAGE_VTABLE(
    kOwnedObjectListVtable, "ComponentList",
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kListResetSlot, "OwnedObjectList::Reset", kListResetAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self, uint32_t component)>(kListAddSlot, "ComponentList::Add",
                                                                            kListAddAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t type)>(kListFindSlot, "ComponentList::FindByType",
                                                                        kListFindByTypeAt),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kListDrawSlot, "OwnedObjectList::ForEachSlot0",
                                                      kListForEachSlot0At),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self, uint32_t context)>(kListStepSlot, "OwnedObjectList::AnySlot1",
                                                                           kListAnySlot1At),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t word)>(kListForwardSlot,
                                                                    "ComponentList slot 8 (hit record)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t hit)>(kListHitSlot, "ComponentList slot 9 (hit walk)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t contact)>(
        kListContactSlot, "OwnedObjectList::ForEachSlot3", kListForEachSlot3At),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kListSwitchOffSlot, "ComponentList slot 11 (switched off)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float factor)>(kListSetFactorSlot,
                                                                   "ComponentList slot 12 (set factor)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kListFactorSlot, "ComponentList slot 13 (factor)"));

void ComponentListForwardStandIn(uint32_t, uint32_t) {}
void ComponentListHitStandIn(uint32_t, uint32_t) {}
void ComponentListSwitchOffStandIn(uint32_t) {}
void ComponentListSetFactorStandIn(uint32_t self, float factor) { memory::Ref<OwnedObjectList>(self).factor = factor; }
double ComponentListFactorStandIn(uint32_t self) { return memory::Ref<OwnedObjectList>(self).factor; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kListTable, kListForwardSlot, ComponentListForwardStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListHitSlot, ComponentListHitStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListSwitchOffSlot, ComponentListSwitchOffStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListSetFactorSlot, ComponentListSetFactorStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListFactorSlot, ComponentListFactorStandIn, guest::Thiscall);

}  // namespace members
