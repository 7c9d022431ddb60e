// The component list's virtual table in the image: the slots its owners and the attach code
// call, with their contracts. Adding and the search by type are the list's own routines; the
// walks the owners call every step, every frame and with every hit, the notice the hero's
// teardown sends the list once (slot 11, no arguments, no result used), and the factor's setter
// and getter, live at places of the image nothing names, and stand in: the walks hand nothing
// on, the notice keeps the list as it is, the factor is the list's own word.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/owned_object_list.h"

namespace members {
namespace {

constexpr uint32_t kListTable = kOwnedObjectListVtable;
constexpr uint32_t kListAddSlot = 1, kListFindSlot = 2, kListDrawSlot = 6, kListStepSlot = 7, kListHitSlot = 9,
                   kListTeardownSlot = 11, kListSetFactorSlot = 12, kListFactorSlot = 13;
constexpr uint32_t kListAddAt = 0x1052A9, kListFindByTypeAt = 0x10538A;

GUEST_IMAGE_VTABLE(
    kOwnedObjectListVtable, "ComponentList",
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self, uint32_t component)>(kListAddSlot, "ComponentList::Add",
                                                                            kListAddAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t type)>(kListFindSlot, "ComponentList::FindByType",
                                                                        kListFindByTypeAt),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kListDrawSlot, "ComponentList slot 6 (draw walk)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t context)>(kListStepSlot, "ComponentList slot 7 (step walk)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t hit)>(kListHitSlot, "ComponentList slot 9 (hit walk)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kListTeardownSlot, "ComponentList slot 11 (owner's teardown)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float factor)>(kListSetFactorSlot,
                                                                   "ComponentList slot 12 (set factor)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kListFactorSlot, "ComponentList slot 13 (factor)"));

void ComponentListDrawStandIn(uint32_t) {}
void ComponentListStepStandIn(uint32_t, uint32_t) {}
void ComponentListHitStandIn(uint32_t, uint32_t) {}
void ComponentListTeardownStandIn(uint32_t) {}
void ComponentListSetFactorStandIn(uint32_t self, float factor) { memory::Ref<OwnedObjectList>(self).factor = factor; }
double ComponentListFactorStandIn(uint32_t self) { return memory::Ref<OwnedObjectList>(self).factor; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kListTable, kListDrawSlot, ComponentListDrawStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListStepSlot, ComponentListStepStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListHitSlot, ComponentListHitStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListTeardownSlot, ComponentListTeardownStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListSetFactorSlot, ComponentListSetFactorStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kListTable, kListFactorSlot, ComponentListFactorStandIn, guest::Thiscall);

}  // namespace members
