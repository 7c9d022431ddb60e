// The virtual tables in the image of the walkers and of their members: the slots the walkers'
// steps, hits and saved state call through, bound at the routines the classes give them, and
// stand-ins for those the image holds at places nothing names, answering from the record as
// the callers rely on. The return-home flag member's flag byte (+4), which the walker tests bit 0
// of, is the member's own getter. The target point's point (+4) and the controllers'
// animation-state members (+4) are reached through the accessor every class with its member at +4
// shares. The animation-state record, like the characters' action controller, sets its flags
// through slot 6 and clears them through slot 7 (each with the owner and the flags: the notice it
// sends itself after animation 7 and with animation 8), and answers whether an animation may be
// chosen (slot 10: none of the held flags 0x8, 0x10 and 0x20 set) with its own test.
//
// - The plain controller answers its goal member (+360).
// - The walkers' move, position, heading (and its setter) and radius answer from the game
//   object's fields; the notice of a blocked step (slot 25) is taken without effect; the
//   damageable walker answers its controller (+88).
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/anim_state_records.h"
#include "title/world/damageable_walker.h"
#include "title/world/entries.h"
#include "title/world/hit_point_members.h"
#include "title/world/walker_controllers.h"
#include "title/world/walker_object.h"
#include "title/world/world_table_slots.h"

namespace world {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kWtHomeTable = kResetFlagMemberVtable, kWtPointTable = kTargetPointVtable,
                   kWtAnimTable = kAnimStateRecordVtable, kWtPlainControllerTable = kWalkerControllerVtable,
                   kWtScriptedControllerTable = kScriptedWalkerControllerVtable, kWtWalkerTable = kWalkerObjectVtable,
                   kWtDamageableWalkerTable = kDamageableWalkerVtable;

constexpr uint32_t kWtHomeFlagSlot = 11;
constexpr uint32_t kWtPointIsSetSlot = 2, kWtPointSetSlot = 3, kWtPointAddressSlot = 4;
constexpr uint32_t kWtAnimStepSlot = 1, kWtAnimPlaySlot = 5, kWtAnimNoticeSlot = 6, kWtAnimEndSlot = 7, kWtAnimKeySlot = 9,
                   kWtAnimChoiceSlot = 10;
constexpr uint32_t kWtControllerStepSlot = 1, kWtControllerHitSlot = 2, kWtControllerAnimSlot = 6,
                   kWtControllerGoalSlot = 8, kWtControllerParamsSlot = 12;
constexpr uint32_t kWtSetHeadingSlot = 2, kWtWalkerContactSlot = 25, kWtWalkerControllerSlot = 35, kWtWalkerHitSlot = 29,
                   kWtWalkerRenderSlot = 38, kWtWalkerHitPointsSlot = 40;

GUEST_IMAGE_VTABLE(kWtHomeTable, "ResetFlagMember",
                   Slot<Thiscall, uint8_t(uint32_t self)>(kWtHomeFlagSlot, "ResetFlagMember::GetFlag", 0xD67D2));

GUEST_IMAGE_VTABLE(
    kWtPointTable, "TargetPoint", Slot<Thiscall, uint8_t(uint32_t self)>(kWtPointIsSetSlot, "TargetPoint::IsSet", 0xD6802),
    Slot<Thiscall, void(uint32_t self, uint32_t step, uint32_t object, uint32_t settled)>(
        kWtPointSetSlot, "TargetPoint::SetFromObject", 0xD681B),
    Slot<Thiscall, TableMember>(kWtPointAddressSlot, "GetMember4Address", kGetMember4AddressAt));

GUEST_IMAGE_VTABLE(
    kWtAnimTable, "AnimStateRecord",
    Slot<Thiscall, void(uint32_t self, uint32_t step)>(kWtAnimStepSlot, "AnimStateRecord::FollowFloor", 0xD7572),
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t owner, int32_t number)>(kWtAnimPlaySlot,
                                                                          "AnimStateRecord::PlayAnimation", 0xD6843),
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t owner, uint32_t flags)>(kWtAnimNoticeSlot,
                                                                          "AnimStateRecord::SetFlags", 0xD6919),
    Slot<Thiscall, void(uint32_t self, uint32_t owner, uint32_t flags)>(kWtAnimEndSlot, "AnimStateRecord::ClearFlags",
                                                                       0xD69E4),
    Slot<Thiscall, TableMember>(kWtAnimKeySlot, "AnimStateRecord::ScriptKey", 0xD76CD),
    Slot<Thiscall, uint32_t(uint32_t self)>(kWtAnimChoiceSlot, "AnimStateRecord::IsSettled", 0xD6A40));

GUEST_IMAGE_VTABLE(
    kWtPlainControllerTable, "WalkerController",
    Slot<Thiscall, void(uint32_t self, uint32_t step)>(kWtControllerStepSlot, "WalkerController::Step", 0xD77C9),
    Slot<Thiscall, TableMember>(kWtControllerAnimSlot, "GetMember4Address", kGetMember4AddressAt),
    Slot<Thiscall, TableMember>(kWtControllerGoalSlot, "WalkerController slot 8 (goal member)"),
    Slot<Thiscall, TableMember>(kWtControllerParamsSlot, "WalkerController::ParamsOf", 0xD6AE5));

GUEST_IMAGE_VTABLE(
    kWtScriptedControllerTable, "ScriptedWalkerController",
    Slot<Thiscall, void(uint32_t self, uint32_t step)>(kWtControllerStepSlot, "ScriptedWalkerController::Step",
                                                       0xD6C70),
    Slot<Thiscall, TableHit>(kWtControllerHitSlot, "ScriptedWalkerController::TakeHit", 0xD6F30),
    Slot<Thiscall, TableMember>(kWtControllerAnimSlot, "GetMember4Address", kGetMember4AddressAt),
    Slot<Thiscall, TableMember>(kWtControllerGoalSlot, "ScriptedWalkerController::CurrentGoal", 0xD6F71),
    Slot<Thiscall, TableMember>(kWtControllerParamsSlot, "ScriptedWalkerController::ParamsOf", 0xD6C1F));

GUEST_IMAGE_VTABLE(kWtWalkerTable, "WalkerObject",
                   Slot<Thiscall, TableMoveTo>(core::kSlotMoveTo, "WalkerObject slot 0 (move to)"),
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "WalkerObject slot 1 (position)"),
                   Slot<Thiscall, TableSetHeading>(kWtSetHeadingSlot, "WalkerObject slot 2 (set heading)"),
                   Slot<Thiscall, TableHeading>(core::kSlotHeading, "WalkerObject slot 3 (heading)"),
                   Slot<Thiscall, TableFloat>(core::kSlotRadius, "WalkerObject slot 5 (radius)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "WalkerObject::DeletingDestructor", 0xD7CA3),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "WalkerObject::Update", 0xD7CBF),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "WalkerObject::Draw", 0xD6B82),
                   Slot<Thiscall, TableContact>(kWtWalkerContactSlot, "WalkerObject slot 25 (blocked step)"),
                   Slot<Thiscall, TableMember>(kWtWalkerControllerSlot, "WalkerObject::ControllerOf", 0xD6B51));

GUEST_IMAGE_VTABLE(
    kWtDamageableWalkerTable, "DamageableWalker",
    Slot<Thiscall, TableSetHeading>(kWtSetHeadingSlot, "DamageableWalker slot 2 (set heading)"),
    Slot<Thiscall, TableHeading>(core::kSlotHeading, "DamageableWalker slot 3 (heading)"),
    Slot<Thiscall, TableDelete>(core::kSlotDelete, "DamageableWalker::DeletingDestructor", 0xD8161),
    Slot<Thiscall, TableStep>(core::kSlotUpdate, "DamageableWalker::Update", 0xD817D),
    Slot<Thiscall, TableStep>(core::kSlotDraw, "DamageableWalker::Draw", 0xD6FD6),
    Slot<Thiscall, TableLoadState>(core::kSlotLoadExtra, "DamageableWalker::ReadState", 0xD7147),
    Slot<Thiscall, TableWriteState>(core::kSlotWriteState, "DamageableWalker::WriteState", 0xD70C3),
    Slot<Thiscall, TableHit>(kWtWalkerHitSlot, "DamageableWalker::TakeHit", 0xD7001),
    Slot<Thiscall, TableMember>(kWtWalkerControllerSlot, "DamageableWalker slot 35 (controller)"),
    Slot<Thiscall, TableMember>(kWtWalkerRenderSlot, "DamageableWalker::RenderPart", 0xD6FC1),
    Slot<Thiscall, TableMember>(kWtWalkerHitPointsSlot, "DamageableWalker::HitPoints", 0xD6FC8));

uint32_t WalkerControllerGoalStandIn(uint32_t self) { return self + uint32_t(offsetof(WalkerController, goal)); }
uint32_t DamageableWalkerControllerStandIn(uint32_t self) {
  return self + uint32_t(offsetof(DamageableWalker, controller));
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kWtPlainControllerTable, kWtControllerGoalSlot, WalkerControllerGoalStandIn, Thiscall);

GUEST_STAND_IN_VIRTUAL(kWtWalkerTable, core::kSlotMoveTo, core::SlotMoveTo<kWtWalkerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kWtWalkerTable, core::kSlotPosition, core::SlotPosition<kWtWalkerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kWtWalkerTable, kWtSetHeadingSlot, TableSetHeadingWord<kWtWalkerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kWtWalkerTable, core::kSlotHeading, core::SlotHeading<kWtWalkerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kWtWalkerTable, core::kSlotRadius, core::SlotRadius<kWtWalkerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kWtWalkerTable, kWtWalkerContactSlot, TableIgnoreNotice<kWtWalkerTable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kWtDamageableWalkerTable, core::kSlotHeading, core::SlotHeading<kWtDamageableWalkerTable>,
                       Thiscall);
GUEST_STAND_IN_VIRTUAL(kWtDamageableWalkerTable, kWtSetHeadingSlot, TableSetHeadingWord<kWtDamageableWalkerTable>,
                       Thiscall);
GUEST_STAND_IN_VIRTUAL(kWtDamageableWalkerTable, kWtWalkerControllerSlot, DamageableWalkerControllerStandIn, Thiscall);

}  // namespace world
