// The image's class tables of the hero's state objects and of the AI controller's states, with
// the slots their descriptions give, and the common owner binding every state reaches through
// slot 3. Slots whose routine the image alone names (the unlisted AllowsChangeTo of several
// states, the operations of states 16 and 18) are not declared, except the default state's:
// every hero enters it when built, so its Enter, Exit and AllowsChangeTo stand in, doing nothing
// and allowing every change, as the default the AI's own stand-in state also keeps. The AI
// controller, a player slot's session object, is also reached by the characters' attacks: a
// notice with no arguments (slot 6), a word (slot 8, given 0), two pushes of a direction with a
// strength (slots 9 and 12) and a test answering a byte (slot 14). Their routines are among the
// controller's operations whose slots only the image's table fixes; they stand in with nothing
// done: no command is given, no push made, and the test answers 0, so no attack's warning or
// crossing is counted for a computer-driven hero.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/core/hero_copy.h"
#include "title/hero/default_state.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"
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

GUEST_IMAGE_VTABLE(StateTable(0), "DefaultState", StateUpdate(kDefaultStateUpdateAt),
                   Slot<Thiscall, void(uint32_t self)>(kStateEnterSlot, "DefaultState slot 0 (enter)"),
                   Slot<Thiscall, void(uint32_t self)>(kStateExitSlot, "DefaultState slot 1 (exit)"),
                   Slot<Thiscall, uint8_t(uint32_t self, int32_t state)>(kStateAllowsSlot,
                                                                        "DefaultState slot 4 (allows change to)"));
GUEST_IMAGE_VTABLE(StateTable(1), "MeleeAttackState", StateEnter(kMeleeEnterAt), StateExit(kMeleeExitAt),
                   StateUpdate(kMeleeUpdateAt), StateAllowsChangeTo(kMeleeAllowsChangeToAt));
GUEST_IMAGE_VTABLE(StateTable(2), "HitReactionState", StateEnter(kHitReactionEnterAt),
                   StateUpdate(kHitReactionUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(3), "KnockdownState", StateEnter(kKnockdownEnterAt), StateUpdate(kKnockdownUpdateAt),
                   StateAllowsChangeTo(kKnockdownAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(4), "KnockbackState", StateEnter(kKnockbackEnterAt), StateExit(kKnockbackExitAt),
                   StateUpdate(kKnockbackUpdateAt), StateAllowsChangeTo(kKnockbackAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(5), "GetUpState", StateEnter(kGetUpEnterAt), StateUpdate(kGetUpUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(6), "JumpState", StateEnter(kJumpEnterAt), StateExit(kJumpExitAt),
                   StateUpdate(kJumpUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(7), "HeroStateWithHandle", StateEnter(0x89FA7), StateExit(0x8A030), StateUpdate(0x8A0FA),
                   StateAllowsChangeTo(0x8A0E3));
GUEST_IMAGE_VTABLE(StateTable(8), "HoverState", StateEnter(kHoverEnterAt), StateExit(kHoverExitAt),
                   StateUpdate(kHoverUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(9), "HoverPoseState", StateEnter(kHoverPoseEnterAt), StateExit(kHoverPoseExitAt),
                   StateUpdate(kHoverPoseUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(10), "DiveState", StateEnter(kDiveEnterAt), StateExit(kDiveExitAt),
                   StateUpdate(kDiveUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(11), "LandingState", StateEnter(kLandingEnterAt), StateExit(kLandingExitAt),
                   StateUpdate(kLandingUpdateAt), StateAllowsChangeTo(kLandingAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(12), "DefeatedState", StateEnter(kDefeatedEnterAt), StateExit(kDefeatedExitAt),
                   StateUpdate(kDefeatedUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(13), "LiftState", StateEnter(kLiftEnterAt), StateExit(kLiftExitAt),
                   StateUpdate(kLiftUpdateAt), StateAllowsChangeTo(kLiftAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(14), "GrabState", StateUpdate(kGrabUpdateAt));
GUEST_IMAGE_VTABLE(StateTable(15), "HoldState", StateEnter(kHoldEnterAt), StateExit(kHoldExitAt),
                   StateUpdate(kHoldUpdateAt), StateAllowsChangeTo(kHoldAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(16), "HeroState16");
GUEST_IMAGE_VTABLE(StateTable(17), "PowerUseState", StateEnter(kPowerUseEnterAt), StateExit(kPowerUseExitAt),
                   StateUpdate(kPowerUseUpdateAt), StateAllowsChangeTo(kPowerUseAllowsAt));
GUEST_IMAGE_VTABLE(StateTable(18), "HeroState18");

// The AI controller's three states, which stand in for hero states while the computer drives,
// and their base class, whose owner binding (slot 3) they share.
GUEST_IMAGE_VTABLE(kAiStateBaseVtable, "AiStateBase");
GUEST_IMAGE_VTABLE(kAiDefaultStateVtable, "AiDefaultState", StateEnter(0x92967), StateExit(0x92A7A),
                   StateUpdate(0x92E95), StateAllowsChangeTo(0x92C08));
GUEST_IMAGE_VTABLE(kAiAttackStateVtable, "AiAttackState", StateEnter(0x92799), StateExit(0x92659),
                   StateUpdate(0x9283F));
GUEST_IMAGE_VTABLE(kAiKnockbackStateVtable, "AiKnockbackState", StateEnter(0x928D8), StateExit(0x928F1),
                   StateUpdate(0x928FF));

// The controller itself, with the slots its callers fix.
GUEST_IMAGE_VTABLE(kAiControllerVtable, "HeroAiController",
                   Slot<Thiscall, void(uint32_t self, int32_t player)>(0, "HeroAiController::Init", kAiInitAt),
                   Slot<Thiscall, void(uint32_t self)>(1, "HeroAiController::Update", kAiUpdateAt),
                   Slot<Thiscall, void(uint32_t self)>(2, "HeroAiController::Release", kAiReleaseAt),
                   Slot<Thiscall, int32_t(uint32_t self)>(4, "HeroAiController::GetFollowMode", kAiGetFollowModeAt),
                   Slot<Thiscall, void(uint32_t self, int32_t mode)>(5, "HeroAiController::SetFollowMode",
                                                                     kAiSetFollowModeAt),
                   Slot<Thiscall, uint32_t(uint32_t self)>(7, "HeroAiController::GetTarget", kAiGetTargetAt),
                   Slot<Thiscall, void(uint32_t self)>(6, "HeroAiController slot 6 (notice)"),
                   Slot<Thiscall, void(uint32_t self, uint32_t word)>(8, "HeroAiController slot 8 (a word)"),
                   Slot<Thiscall, void(uint32_t self, uint32_t direction, float strength)>(
                       9, "HeroAiController slot 9 (second push)"),
                   Slot<Thiscall, void(uint32_t self, uint32_t direction, float strength)>(
                       12, "HeroAiController slot 12 (push)"),
                   Slot<Thiscall, uint8_t(uint32_t self)>(14, "HeroAiController slot 14 (test)"));

void DefaultStateEnterStandIn(uint32_t) {}
void DefaultStateExitStandIn(uint32_t) {}
uint8_t DefaultStateAllowsStandIn(uint32_t, int32_t) { return 1; }
void AiControllerNoticeStandIn(uint32_t) {}
void AiControllerWordStandIn(uint32_t, uint32_t) {}
void AiControllerSecondPushStandIn(uint32_t, uint32_t, float) {}
void AiControllerPushStandIn(uint32_t, uint32_t, float) {}
uint8_t AiControllerTestStandIn(uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(StateTable(0), kStateEnterSlot, DefaultStateEnterStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(StateTable(0), kStateExitSlot, DefaultStateExitStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(StateTable(0), kStateAllowsSlot, DefaultStateAllowsStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAiControllerVtable, 6, AiControllerNoticeStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAiControllerVtable, 8, AiControllerWordStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAiControllerVtable, 9, AiControllerSecondPushStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAiControllerVtable, 12, AiControllerPushStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAiControllerVtable, 14, AiControllerTestStandIn, Thiscall);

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
