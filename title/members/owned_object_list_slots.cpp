// The component list's virtual table in the image: the slots its owners and the attach code
// call, with their contracts. The reset an owner runs on its members (slot 0, without
// arguments), adding, the search by type and the walks are the list's own routines, which lie
// in the code in the table's order: the draw walk (slot 6) calls each component's slot 0 and the
// step walk (slot 7, the step record) calls each component's slot 1 and answers whether any of
// them did something. After them lie three walks that hand a word on to each component's slot
// 2, 4 and 3, but which slots hand a record to which of them nothing tells: the hit record the
// objects' hit handlers pass on (slot 8, where an effect object also forwards a word to what it
// owns), the walk with every hit (slot 9) and the contact walk (slot 10, the contact record and
// the record the member resets broadcast) stand in, and so do the call a challenge object makes
// when it is switched off (slot 11, no arguments) and the factor's setter and getter, which live
// at places of the image nothing names. The hit record hands back the record it was given, which
// a hit handler goes on to read as the hit to apply; the hit walk, the contact walk and the
// switch-off hand nothing on; the factor is the list's own word. A disc whose table names one of
// the three walks at a slot runs that walk, bound at its own entry.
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
                   kListForEachSlot0At = 0x10545C, kListAnySlot1At = 0x105494;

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
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t record)>(kListForwardSlot,
                                                                          "ComponentList slot 8 (hit record)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t hit)>(kListHitSlot, "ComponentList slot 9 (hit walk)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t contact)>(kListContactSlot,
                                                                       "ComponentList slot 10 (contact walk)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kListSwitchOffSlot, "ComponentList slot 11 (switched off)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float factor)>(kListSetFactorSlot,
                                                                   "ComponentList slot 12 (set factor)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kListFactorSlot, "ComponentList slot 13 (factor)"));

uint32_t ComponentListForwardStandIn(uint32_t, uint32_t record) { return record; }
void ComponentListHitStandIn(uint32_t, uint32_t) {}
void ComponentListContactStandIn(uint32_t, uint32_t) {}
void ComponentListSwitchOffStandIn(uint32_t) {}
void ComponentListSetFactorStandIn(uint32_t self, float factor) { memory::Ref<OwnedObjectList>(self).factor = factor; }
double ComponentListFactorStandIn(uint32_t self) { return memory::Ref<OwnedObjectList>(self).factor; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kListTable, kListForwardSlot, ComponentListForwardStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListHitSlot, ComponentListHitStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListContactSlot, ComponentListContactStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListSwitchOffSlot, ComponentListSwitchOffStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListSetFactorSlot, ComponentListSetFactorStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListFactorSlot, ComponentListFactorStandIn, guest::Thiscall);

}  // namespace members
