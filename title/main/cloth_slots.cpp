// The cloth model's virtual table in the image and the loading screen's flag's, which derives
// from it. The update calls slots 0 and 2 as hooks without arguments, which a derived class fills:
// the plain model's hooks lie at places of the image nothing names and stand in doing nothing,
// one routine in both, so that the update moves the sheet and nothing more. Slot 1 is the
// deleting destructor and slot 3 the update, the cloth's own routines. The flag keeps the cloth's
// update; its own deleting destructor lies at a place of the image nothing names and stands in
// with the cloth's: the destructor, then the block goes back when flag bit 0 asks. The models
// the cloth's Create builds (the heroes' and characters' capes) run the cloth's update at slot 3
// too; their deleting destructor stands in as the flag's does, and their two hooks, which the
// update and the hero's model code call, do nothing.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/main/cloth.h"
#include "title/main/loading.h"

namespace mainloop {
namespace {

using guest::Thiscall;

constexpr uint32_t kClothFirstHookSlot = 0, kClothDeleteSlot = 1, kClothSecondHookSlot = 2, kClothUpdateSlot = 3;
constexpr uint32_t kClothDeleteAt = 0x1D5DA, kClothUpdateAt = 0x1EFA5;
constexpr guest::Entry<kClothDeleteAt, Thiscall, uint32_t(uint32_t self, uint32_t flags)> kClothDelete;

using UpdateSlot = void(uint32_t self, float a, float b, float c, uint32_t unused);

GUEST_IMAGE_VTABLE(
    kClothModelVtable, "ClothModel",
    guest::Slot<Thiscall, void(uint32_t self)>(kClothFirstHookSlot, "ClothModel slot 0 (hook)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kClothDeleteSlot, "ClothModel::DeletingDestructor",
                                                                  kClothDeleteAt),
    guest::Slot<Thiscall, void(uint32_t self)>(kClothSecondHookSlot, "ClothModel slot 2 (hook)"),
    guest::Slot<Thiscall, UpdateSlot>(kClothUpdateSlot, "ClothModel::Update", kClothUpdateAt));

GUEST_IMAGE_VTABLE(
    kLoadingScreenModelVtable, "LoadingScreenModel",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kClothDeleteSlot,
                                                                  "LoadingScreenModel slot 1 (deleting destructor)"),
    guest::Slot<Thiscall, UpdateSlot>(kClothUpdateSlot, "ClothModel::Update", kClothUpdateAt));

GUEST_IMAGE_VTABLE(
    kClothModelCreatedVtable, "ModelInstance",
    guest::Slot<Thiscall, void(uint32_t self)>(kClothFirstHookSlot, "ModelInstance slot 0 (hook)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kClothDeleteSlot,
                                                                  "ModelInstance slot 1 (deleting destructor)"),
    guest::Slot<Thiscall, void(uint32_t self)>(kClothSecondHookSlot, "ModelInstance slot 2 (hook)"),
    guest::Slot<Thiscall, UpdateSlot>(kClothUpdateSlot, "ClothModel::Update", kClothUpdateAt));

void ClothModelHookStandIn(uint32_t) {}
void ModelInstanceHookStandIn(uint32_t) {}
uint32_t ModelInstanceDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  return kClothDelete(c, self, flags);
}
uint32_t LoadingScreenModelDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  return kClothDelete(c, self, flags);
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kClothModelVtable, kClothFirstHookSlot, ClothModelHookStandIn, guest::Thiscall);
GUEST_VIRTUAL(kClothModelVtable, kClothSecondHookSlot, guest::detail::StandIn<&ClothModelHookStandIn>::Run,
              guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLoadingScreenModelVtable, kClothDeleteSlot, LoadingScreenModelDeleteStandIn,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kClothModelCreatedVtable, kClothFirstHookSlot, ModelInstanceHookStandIn, guest::Thiscall);
GUEST_VIRTUAL(kClothModelCreatedVtable, kClothSecondHookSlot, guest::detail::StandIn<&ModelInstanceHookStandIn>::Run,
              guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kClothModelCreatedVtable, kClothDeleteSlot, ModelInstanceDeleteStandIn, guest::Thiscall);

}  // namespace mainloop
