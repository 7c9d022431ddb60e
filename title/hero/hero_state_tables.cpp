// The image's class tables of the hero's state objects and of the AI controller's states, with
// the slots whose routines are known, and the common owner binding every state reaches through
// slot 3. The hero's state machine calls every state object through the same five slots (Enter,
// Exit, Update, owner binding, AllowsChangeTo), whichever state it is; where a state's own
// routine for one of them is not known, the slot stands in. Enter, Exit and Update do nothing,
// so a state keeps its record and its hero as they are; AllowsChangeTo allows every change: the
// states whose own routines hand the hero back (the reactions, the jump's landing, the grab's
// end) do it through a request their current state must allow, and a refusal would hold the
// hero in that state for good. The default state takes its Enter, Exit and AllowsChangeTo from
// the carry-ending operations: the two that end an unfinished carry and keep the state's own
// words (+8, the set-down tick, and the flag byte +16), Enter's and Exit's as their names say,
// and the one that refuses the hit reaction (2) and state 18. The AI controller's attack and
// knockback states take their AllowsChangeTo from their base class, whose routine is not known;
// they answer the same as the stand-ins. Each table's stand-ins log on their own. The AI
// controller, a player slot's session object, is reached by the characters' attacks and by the
// hero through its own operations: the hero's contact is the object it reached (slot 3), a
// target lost (slot 6) is the check of its target's state, the warning (slot 8, given 0) is a
// jump, the two pushes of a direction with a strength (slots 9 and 12) are its two timed moves in
// the order they lie in the code (the jump and move first), the object a hit on the hero offers
// (slot 13) is a target offered, and the test before a push or a warning (slot 14) is whether it
// is idle, so that a push never overwrites a command it is carrying out.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/core/hero_copy.h"
#include "title/hero/default_state.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/hero_defeated_state.h"
#include "title/hero/hero_dive_state.h"
#include "title/hero/hero_grab_state.h"
#include "title/hero/hero_hold_state.h"
#include "title/hero/hero_hover_state.h"
#include "title/hero/hero_jump_state.h"
#include "title/hero/hero_knock_states.h"
#include "title/hero/hero_landing_state.h"
#include "title/hero/hero_lift_search.h"
#include "title/hero/hero_power_use_state.h"
#include "title/hero/hero_reaction_states.h"
#include "title/hero/melee_attack_state.h"

namespace hero {
namespace {

using guest::Slot;
using guest::Thiscall;

// The state interface as the hero's state machine calls it.
constexpr auto StateEnter(uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self)>(kStateEnterSlot, "Enter", entry);
}
constexpr auto StateExit(uint32_t entry) { return Slot<Thiscall, void(uint32_t self)>(kStateExitSlot, "Exit", entry); }
constexpr auto StateUpdate(uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self, uint32_t pad)>(kStateUpdateSlot, "Update", entry);
}
constexpr auto StateAllowsChangeTo(uint32_t entry) {
  return Slot<Thiscall, uint8_t(uint32_t self, int32_t state)>(kStateAllowsSlot, "AllowsChangeTo", entry);
}

constexpr uint32_t StateTable(int32_t n) { return core::kHeroStates[n].vtable; }

// The same slots where the state's own routine is not known: they stand in.
constexpr auto EnterStandIn(const char* name) { return Slot<Thiscall, void(uint32_t self)>(kStateEnterSlot, name); }
constexpr auto ExitStandIn(const char* name) { return Slot<Thiscall, void(uint32_t self)>(kStateExitSlot, name); }
constexpr auto UpdateStandIn(const char* name) {
  return Slot<Thiscall, void(uint32_t self, uint32_t pad)>(kStateUpdateSlot, name);
}
constexpr auto AllowsStandIn(const char* name) {
  return Slot<Thiscall, uint8_t(uint32_t self, int32_t state)>(kStateAllowsSlot, name);
}

constexpr uint32_t kHitReactionTable = StateTable(2), kKnockdownTable = StateTable(3), kGetUpTable = StateTable(5),
                   kJumpTable = StateTable(6), kHoverTable = StateTable(8), kHoverPoseTable = StateTable(9),
                   kDiveTable = StateTable(10), kDefeatedTable = StateTable(12), kGrabTable = StateTable(14),
                   kState16Table = StateTable(16), kState18Table = StateTable(18);

GUEST_IMAGE_VTABLE(StateTable(0), "DefaultState", StateEnter(kEnterEndingCarryAt), StateExit(kExitEndingCarryAt),
                   StateUpdate(kDefaultStateUpdateAt), StateAllowsChangeTo(kAllowsChangeExcept2And18At));
GUEST_IMAGE_VTABLE(StateTable(1), "MeleeAttackState", StateEnter(kMeleeEnterAt), StateExit(kMeleeExitAt),
                   StateUpdate(kMeleeUpdateAt), StateAllowsChangeTo(kMeleeAllowsChangeToAt));
GUEST_IMAGE_VTABLE(StateTable(2), "HitReactionState", StateEnter(kHitReactionEnterAt),
                   StateUpdate(kHitReactionUpdateAt), ExitStandIn("HitReactionState slot 1 (exit)"),
                   AllowsStandIn("HitReactionState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(3), "KnockdownState", StateEnter(kKnockdownEnterAt), StateUpdate(kKnockdownUpdateAt),
                   StateAllowsChangeTo(kKnockdownAllowsAt), ExitStandIn("KnockdownState slot 1 (exit)"));
GUEST_IMAGE_VTABLE(StateTable(4), "KnockbackState", StateEnter(kKnockbackEnterAt), StateExit(kKnockbackExitAt),
                   StateUpdate(kKnockbackUpdateAt), StateAllowsChangeTo(kKnockbackAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(5), "GetUpState", StateEnter(kGetUpEnterAt), StateUpdate(kGetUpUpdateAt),
                   ExitStandIn("GetUpState slot 1 (exit)"), AllowsStandIn("GetUpState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(6), "JumpState", StateEnter(kJumpEnterAt), StateExit(kJumpExitAt),
                   StateUpdate(kJumpUpdateAt), AllowsStandIn("JumpState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(7), "HeroStateWithHandle", StateEnter(0x89FA7), StateExit(0x8A030), StateUpdate(0x8A0FA),
                   StateAllowsChangeTo(0x8A0E3));
GUEST_IMAGE_VTABLE(StateTable(8), "HoverState", StateEnter(kHoverEnterAt), StateExit(kHoverExitAt),
                   StateUpdate(kHoverUpdateAt), AllowsStandIn("HoverState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(9), "HoverPoseState", StateEnter(kHoverPoseEnterAt), StateExit(kHoverPoseExitAt),
                   StateUpdate(kHoverPoseUpdateAt), AllowsStandIn("HoverPoseState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(10), "DiveState", StateEnter(kDiveEnterAt), StateExit(kDiveExitAt),
                   StateUpdate(kDiveUpdateAt), AllowsStandIn("DiveState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(11), "LandingState", StateEnter(kLandingEnterAt), StateExit(kLandingExitAt),
                   StateUpdate(kLandingUpdateAt), StateAllowsChangeTo(kLandingAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(12), "DefeatedState", StateEnter(kDefeatedEnterAt), StateExit(kDefeatedExitAt),
                   StateUpdate(kDefeatedUpdateAt), AllowsStandIn("DefeatedState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(13), "LiftState", StateEnter(kLiftEnterAt), StateExit(kLiftExitAt),
                   StateUpdate(kLiftUpdateAt), StateAllowsChangeTo(kLiftAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(14), "GrabState", StateUpdate(kGrabUpdateAt), EnterStandIn("GrabState slot 0 (enter)"),
                   ExitStandIn("GrabState slot 1 (exit)"), AllowsStandIn("GrabState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(15), "HoldState", StateEnter(kHoldEnterAt), StateExit(kHoldExitAt),
                   StateUpdate(kHoldUpdateAt), StateAllowsChangeTo(kHoldAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(16), "HeroState16", EnterStandIn("HeroState16 slot 0 (enter)"),
                   ExitStandIn("HeroState16 slot 1 (exit)"), UpdateStandIn("HeroState16 slot 2 (update)"),
                   AllowsStandIn("HeroState16 slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(17), "PowerUseState", StateEnter(kPowerUseEnterAt), StateExit(kPowerUseExitAt),
                   StateUpdate(kPowerUseUpdateAt), StateAllowsChangeTo(kPowerUseAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(18), "HeroState18", EnterStandIn("HeroState18 slot 0 (enter)"),
                   ExitStandIn("HeroState18 slot 1 (exit)"), UpdateStandIn("HeroState18 slot 2 (update)"),
                   AllowsStandIn("HeroState18 slot 4 (allows change to)"));

// The AI controller's three states, which stand in for hero states while the computer drives,
// and their base class, whose owner binding (slot 3) they share.
GUEST_IMAGE_VTABLE(kAiStateBaseVtable, "AiStateBase");
GUEST_IMAGE_VTABLE(kAiDefaultStateVtable, "AiDefaultState", StateEnter(0x92967), StateExit(0x92A7A),
                   StateUpdate(0x92E95), StateAllowsChangeTo(0x92C08));
GUEST_IMAGE_VTABLE(kAiAttackStateVtable, "AiAttackState", StateEnter(0x92799), StateExit(0x92659),
                   StateUpdate(0x9283F), AllowsStandIn("AiAttackState slot 4 (the base's allows change to)"));
GUEST_IMAGE_VTABLE(kAiKnockbackStateVtable, "AiKnockbackState", StateEnter(0x928D8), StateExit(0x928F1),
                   StateUpdate(0x928FF), AllowsStandIn("AiKnockbackState slot 4 (the base's allows change to)"));

// The controller itself, with the slots its callers fix.
GUEST_IMAGE_VTABLE(kAiControllerVtable, "HeroAiController",
                   Slot<Thiscall, void(uint32_t self, int32_t player)>(0, "HeroAiController::Init", kAiInitAt),
                   Slot<Thiscall, void(uint32_t self)>(1, "HeroAiController::Update", kAiUpdateAt),
                   Slot<Thiscall, void(uint32_t self)>(2, "HeroAiController::Release", kAiReleaseAt),
                   Slot<Thiscall, void(uint32_t self, int32_t flag, uint32_t object)>(
                       3, "HeroAiController::SetReachedObject", kAiSetReachedObjectAt),
                   Slot<Thiscall, int32_t(uint32_t self)>(4, "HeroAiController::GetFollowMode", kAiGetFollowModeAt),
                   Slot<Thiscall, void(uint32_t self, int32_t mode)>(5, "HeroAiController::SetFollowMode",
                                                                     kAiSetFollowModeAt),
                   Slot<Thiscall, void(uint32_t self)>(6, "HeroAiController::CheckTargetLost", kAiCheckTargetLostAt),
                   Slot<Thiscall, uint32_t(uint32_t self)>(7, "HeroAiController::GetTarget", kAiGetTargetAt),
                   Slot<Thiscall, void(uint32_t self, uint8_t air)>(8, "HeroAiController::CommandJump",
                                                                   kAiCommandJumpAt),
                   Slot<Thiscall, void(uint32_t self, uint32_t direction, float seconds)>(
                       9, "HeroAiController::CommandJumpAndMove", kAiCommandJumpAndMoveAt),
                   Slot<Thiscall, void(uint32_t self, uint32_t direction, float seconds)>(
                       12, "HeroAiController::CommandMoveInDirection", kAiCommandMoveInDirectionAt),
                   Slot<Thiscall, void(uint32_t self, uint32_t object)>(13, "HeroAiController::OfferTarget",
                                                                       kAiOfferTargetAt),
                   Slot<Thiscall, bool(uint32_t self)>(14, "HeroAiController::IsIdle", kAiIsIdleAt));

template <uint32_t Table>
void StateEnterStandIn(uint32_t) {}
template <uint32_t Table>
void StateExitStandIn(uint32_t) {}
template <uint32_t Table>
void StateUpdateStandIn(uint32_t, uint32_t) {}
template <uint32_t Table>
uint8_t StateAllowsStandIn(uint32_t, int32_t) {
  return 1;
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kHitReactionTable, kStateExitSlot, StateExitStandIn<kHitReactionTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHitReactionTable, kStateAllowsSlot, StateAllowsStandIn<kHitReactionTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kKnockdownTable, kStateExitSlot, StateExitStandIn<kKnockdownTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kGetUpTable, kStateExitSlot, StateExitStandIn<kGetUpTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kGetUpTable, kStateAllowsSlot, StateAllowsStandIn<kGetUpTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kJumpTable, kStateAllowsSlot, StateAllowsStandIn<kJumpTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHoverTable, kStateAllowsSlot, StateAllowsStandIn<kHoverTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHoverPoseTable, kStateAllowsSlot, StateAllowsStandIn<kHoverPoseTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kDiveTable, kStateAllowsSlot, StateAllowsStandIn<kDiveTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kDefeatedTable, kStateAllowsSlot, StateAllowsStandIn<kDefeatedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kGrabTable, kStateEnterSlot, StateEnterStandIn<kGrabTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kGrabTable, kStateExitSlot, StateExitStandIn<kGrabTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kGrabTable, kStateAllowsSlot, StateAllowsStandIn<kGrabTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState16Table, kStateEnterSlot, StateEnterStandIn<kState16Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState16Table, kStateExitSlot, StateExitStandIn<kState16Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState16Table, kStateUpdateSlot, StateUpdateStandIn<kState16Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState16Table, kStateAllowsSlot, StateAllowsStandIn<kState16Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState18Table, kStateEnterSlot, StateEnterStandIn<kState18Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState18Table, kStateExitSlot, StateExitStandIn<kState18Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState18Table, kStateUpdateSlot, StateUpdateStandIn<kState18Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kState18Table, kStateAllowsSlot, StateAllowsStandIn<kState18Table>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAiAttackStateVtable, kStateAllowsSlot, StateAllowsStandIn<kAiAttackStateVtable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAiKnockbackStateVtable, kStateAllowsSlot, StateAllowsStandIn<kAiKnockbackStateVtable>,
                       Thiscall);

// The common slot 3 of every state class: the state keeps its hero.
void HeroStateBindOwner(uint32_t self, uint32_t hero) { memory::Store32(self + 4, hero); }
GUEST_VIRTUAL(StateTable(0), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(1), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(2), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(3), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(4), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(5), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(6), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(7), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(8), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(9), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(10), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(11), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(12), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(13), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(14), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(15), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(16), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(17), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(StateTable(18), kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(kAiDefaultStateVtable, kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(kAiAttackStateVtable, kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(kAiKnockbackStateVtable, kStateBindSlot, HeroStateBindOwner, Thiscall);
GUEST_VIRTUAL(kAiStateBaseVtable, kStateBindSlot, HeroStateBindOwner, Thiscall);

}  // namespace hero
