// The computer partner's controller: its two static records, built together on first use;
// binding to a player's hero; the update of each step (pad, states, perception, the pending
// action, the route and the mode); the commands other code gives it; and the movement it
// makes through the pad: following the leader, approaching a target, moving to a route point
// and regrouping beside the leader when left behind.

#include "title/hero/hero_ai_controller.h"

#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "title/core/game_object.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"

namespace hero {

uint32_t HeroAiControllerConstruct(X86Context& c, uint32_t self);
void HeroAiControllerDestruct(X86Context& c, uint32_t self);
void HeroAiControllerUpdateFollowPoint(X86Context& c, uint32_t self, uint8_t smooth);
void HeroAiControllerSetMode(X86Context& c, uint32_t self, int32_t m);

namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kAiBlackboardConstructAt, Thiscall, uint32_t(uint32_t self)> kAiBlackboardConstruct;
constexpr Entry<kAiBlackboardDestructAt, Thiscall, void(uint32_t self)> kAiBlackboardDestruct;
constexpr Entry<kAiBlackboardUpdateAt, Thiscall, void(uint32_t self, uint32_t hero, uint32_t leader, Vec3f point)>
    kAiBlackboardUpdate;
constexpr Entry<kAiSetFollowModeAt, Thiscall, void(uint32_t self, int32_t mode)> kAiSetFollowMode;
constexpr Entry<kAiAttachStatesAt, Thiscall, void(uint32_t self)> kAiAttachStates;
constexpr Entry<kAiInstallStatesAt, Thiscall, void(uint32_t self)> kAiInstallStates;
constexpr Entry<kAiResetPadAt, Thiscall, void(uint32_t self)> kAiResetPad;
constexpr Entry<kAiRunPendingActionAt, Thiscall, void(uint32_t self)> kAiRunPendingAction;
constexpr Entry<kAiCountStuckFramesAt, Thiscall, void(uint32_t self)> kAiCountStuckFrames;
constexpr Entry<kAiSetPadStickAt, Cdecl, void(uint32_t pad, float x, float y)> kAiSetPadStick;

// Index k pairs with the vtables array in the constructor, so both orders must change together.
constexpr uint32_t kAiStateOffsets[3] = {kAiDefaultState, kAiAttackState, kAiKnockbackState};
// Used twice: Init hands it to the hero's component, and ApproachTarget multiplies the target's
// height by it. A change affects both.
constexpr guest::ImageConstant<float, 0x1BD384> kAiParamValue;
constexpr int32_t kAiStartBudget = 20;
constexpr uint32_t kAiHeroTargetList = 432;
// One matching bit is enough for OfferTarget to refuse an object. The low word contains the
// defeated bit 0x800000 and the hidden bit 0x200, and the high word contains the lost-target bit
// 0x80, so an object in one of those states can't be offered.
constexpr uint32_t kAiExcludeLow = 0x800300, kAiExcludeHigh = 0xAC;
constexpr guest::ImageConstant<float, 0x1B49C8> kAiTargetRange;
constexpr uint32_t kAiTargetMaskB = 16;
constexpr uint32_t kAiDefeatedBit = 0x800000;
// Tested after the mask is shifted right by 32, so it is bit 39 of the whole mask.
constexpr uint32_t kAiLostTargetHighBit = 0x80;
constexpr uint32_t kAiHiddenBit = 0x200;
// Hero slots and words.
constexpr uint32_t kAiSetPositionSlot = 0, kAiPositionSlot = 1, kAiRadiusSlot = 5, kAiHeightSlot = 7;
constexpr uint32_t kAiObjectSlot = 35, kAiTurnSlot = 47;
constexpr uint32_t kAiRouteSlot = 11;
constexpr uint32_t kRouteCancelSlot = 1, kRouteActiveSlot = 2, kRouteUpdateSlot = 3, kRouteNextPointSlot = 4;
constexpr uint32_t kDestinationResetSlot = 0, kDestinationValueSlot = 4, kDestinationNameSlot = 9;
constexpr uint32_t kAiJumpKindByte = 1444;   // the jump state's byte +40: 0 a jump
constexpr uint32_t kAiDiveCountdown = 1532;  // the dive state's chain countdown
// Compared with a strict greater-than, so a count of 60 still goes on and 61 gives up the route.
constexpr int32_t kAiStuckLimit = 60;
constexpr guest::ImageConstant<float, 0x1B3E48> kAiSideMargin;
// Both the distance of the follow point behind the leader and the extra reach added to the two
// radii in ApproachTarget.
constexpr guest::ImageConstant<float, 0x1B4994> kAiBehind;
// Shared by the smoothing of the follow point and the arrival test of MoveToPoint, so a change
// moves both.
constexpr guest::ImageConstant<float, 0x1B5930> kAiNear;  // squared
constexpr guest::ImageConstant<float, 0x1B49C0> kAiFollowFraction;
constexpr guest::ImageConstant<float, 0x1B4960> kAiJumpHeight;
constexpr guest::ImageConstant<float, 0x1BD460> kAiFollowNear;  // squared
constexpr guest::ImageConstant<float, 0x1BD458> kAiDiveDepth;
constexpr guest::ImageConstant<float, 0x1BD45C> kAiApproachDive;
constexpr guest::ImageConstant<float, 0x1BD454> kAiShowGap;
constexpr guest::ImageConstant<float, 0x1BD450> kAiHideGap;
constexpr guest::ImageConstant<float, 0x1BD37C> kAiRegroupGap;
constexpr guest::ImageConstant<float, 0x1B4948> kAiStepsPerSecond;
// Byte offset inside the blackboard of the gap between hero and leader; Regroup reads it, so the
// blackboard must be updated earlier in the step.
constexpr uint32_t kAiBlackboardGap = 76;
constexpr int32_t kAiSpotSpread = 200, kAiSpotClearance = 24;
constexpr uint32_t kAiRegroupComponentValue = 60;
constexpr uint32_t kAiCommandNameLimit = 103;

uint32_t AiVirtual(uint32_t object, uint32_t slot) { return core::VirtualSlot(object, slot); }
uint32_t AiCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, AiVirtual(object, slot), object);
}
// Returns a copy of the vector behind the returned pointer, so a position taken here doesn't
// change when the object moves later.
Vec3f AiPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(AiCall(c, object, kAiPositionSlot)); }
double AiFloatSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, float(uint32_t)>(c, AiVirtual(object, slot), object);
}
void AiTurnTowards(X86Context& c, uint32_t hero, const Vec3f& p) {
  guest::CallAt<Thiscall, void(uint32_t, int32_t, float, float, float)>(c, AiVirtual(hero, kAiTurnSlot), hero, 0, p.x,
                                                                        p.y, p.z);
}
// Takes two virtual calls: the hero's slot 35 yields an object, and that object's slot 11 yields
// the route.
uint32_t AiRouteObject(X86Context& c, uint32_t hero) { return AiCall(c, AiCall(c, hero, kAiObjectSlot), kAiRouteSlot); }
// The destination is a member embedded in the controller, so its address is computed from self and
// its methods are reached through its own vtable.
void AiDestinationValue(X86Context& c, uint32_t self, uint32_t v) {
  const uint32_t d = self + kAiDestination;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, AiVirtual(d, kDestinationValueSlot), d, v);
}

// Guards the jumps asked for by commands. The movement methods use a stricter test of their own,
// which also wants the default state and bit 0 of heroFlags.
bool AiCanJump(uint32_t hero) {
  const HeroCharacter& h = Hero(hero);
  return h.currentState != kStateJump && h.currentState != kStateDive && h.hoverMode == 0;
}
// The kind byte is cleared before the request, so the jump state can't start with a kind left by
// an earlier use.
void AiJump(X86Context& c, uint32_t hero) {
  memory::Store8(hero + kAiJumpKindByte, 0);
  components::kRequestState(c, hero, kStateJump);
}
// As with the jump, the countdown is cleared first so that nothing is carried over from an earlier
// dive.
void AiDive(X86Context& c, uint32_t hero) {
  memory::Store32(hero + kAiDiveCountdown, 0);
  components::kRequestState(c, hero, kStateDive);
}

// The stick towards (dx, dy), normalised; the move goes on.
bool AiSteer(X86Context& c, uint32_t self, double dx, double dy) {
  // The length of (dx, dy) doesn't matter: (3, 4) and (30, 40) both give a stick of about (0.6,
  // 0.8). Callers first turn back distances under their own threshold, so a near-zero vector
  // normally stops there. The result is true on every path, so that callers can return it as
  // "still moving".
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(8), copy = frame.Alloc(8);
  memory::StoreF32(v, float(dx));
  memory::StoreF32(v + 4, float(dy));
  // Normalises v in place, which is why the stick is read back from v; the second argument is
  // scratch room.
  math::kVec2fNormalize(c, v, copy);
  kAiSetPadStick(c, AiController(self).pad, memory::LoadF32(v), memory::LoadF32(v + 4));
  return true;
}

// Leaves out the height and takes no root, so results must be compared with squared limits: (3, 4)
// gives 25. Each product and the sum are rounded separately; merging them could change a result
// close to a limit.
double AiHorizontalSquared(const X86Context& c, double dx, double dy) {
  return fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
}

// Just records the move; nothing happens until ConsumeCommand turns the command into a mode. A
// command that was still waiting is overwritten, as there is a single slot.
void AiCommandMove(X86Context& c, uint32_t self, int32_t command, uint32_t direction, float seconds) {
  HeroAiController& a = AiController(self);
  a.command = command;
  a.moveDirection[0] = memory::LoadF32(direction);
  a.moveDirection[1] = memory::LoadF32(direction + 4);
  guest::StackFrame frame(c);
  math::kVec2fNormalize(c, self + offsetof(HeroAiController, moveDirection), frame.Alloc(8));
  // Truncates, so a part of a step is dropped: a product of 7.9 gives 7 steps.
  a.moveSteps = fpu::Truncate(fpu::Round(c, double(seconds) * kAiStepsPerSecond()));
}

// Declared here because Update calls it, while its body stands at the end, after the movement
// methods it uses.
void AiModeStep(X86Context& c, uint32_t self);

}  // namespace

// Accepts 0 or 1 and traps on other values. The first call builds both records, whichever one is
// asked for.
uint32_t HeroAiControllerGetInstance(X86Context& c, int32_t i) {
  if (i < 0 || i > 1) runtime::Trap(&c, c.eip, "the computer partner has no controller %d", i);
  if ((AiControllerGuard.Get() & 1) == 0) {
    // The bit is set before the constructors run, so a call made from inside them would not build
    // the records again.
    AiControllerGuard = uint8_t(AiControllerGuard.Get() | 1);
    HeroAiControllerConstruct(c, kAiControllerRecords);
    HeroAiControllerConstruct(c, kAiControllerRecords + sizeof(HeroAiController));
    // Stands inside the guard so that the exit destruction is registered once.
    crt::kAtexit(c, kAiExitDestructAt);
  }
  return kAiControllerRecords + uint32_t(i) * sizeof(HeroAiController);
}
GUEST_ROUTINE(kAiGetInstanceAt, HeroAiControllerGetInstance, guest::Cdecl);

// HeroAiController::HeroAiController
uint32_t HeroAiControllerConstruct(X86Context& c, uint32_t self) {
  // Builds the parts in a fixed order: states, destination, blackboard, then the three object
  // handles. The destructor takes them down the other way round.
  HeroAiController& a = AiController(self);
  a.vtable = kAiControllerVtable;
  const uint32_t vtables[3] = {kAiDefaultStateVtable, kAiAttackStateVtable, kAiKnockbackStateVtable};
  for (uint32_t k = 0; k < 3; ++k) {
    AiStateWords& s = memory::Ref<AiStateWords>(self + kAiStateOffsets[k]);
    s.vtable = vtables[k];
    s.blackboard = s.leader = s.controller = 0;
  }
  members::kMemberFConstruct(c, self + kAiDestination);
  kAiBlackboardConstruct(c, self + kAiBlackboard);
  a.followMode = 0;
  a.followPoint = Vec3f{0.0f, 0.0f, 0.0f};
  a.previousPosition = Vec3f{0.0f, 0.0f, 0.0f};
  a.hero = a.leader = a.pad = 0;
  math::kObjectHandleInit(c, self + offsetof(HeroAiController, reached));
  math::kObjectHandleInit(c, self + offsetof(HeroAiController, target));
  a.moveDirection[0] = a.moveDirection[1] = 0.0f;
  // Until Init runs, this is the number Update passes to virtual slot 0 when it finds no hero.
  a.player = 1;
  a.mode = 0;
  memory::Store8(self + offsetof(HeroAiController, pendingAction), 0);
  a.chosenPower = 0;
  math::kObjectHandleInit(c, self + offsetof(HeroAiController, focus));
  kAiSetFollowMode(c, self, 0);
  a.powerRate = math::kOne();
  return self;
}
GUEST_ROUTINE(kAiConstructAt, HeroAiControllerConstruct, guest::Thiscall);

// HeroAiController::~HeroAiController
void HeroAiControllerDestruct(X86Context& c, uint32_t self) {
  // Puts back this class's own vtable before the teardown, so a virtual call made during it
  // resolves here.
  AiController(self).vtable = kAiControllerVtable;
  math::kReleaseLinks(c, self + offsetof(HeroAiController, focus));
  math::kReleaseLinks(c, self + offsetof(HeroAiController, target));
  math::kReleaseLinks(c, self + offsetof(HeroAiController, reached));
  kAiBlackboardDestruct(c, self + kAiBlackboard);
  members::kMemberFDestroy(c, self + kAiDestination);
  // Goes from the last state to the first and leaves each with the base vtable, as nested
  // destructors would.
  for (uint32_t k = 3; k-- > 0;) memory::Store32(self + kAiStateOffsets[k], kAiStateBaseVtable);
}
GUEST_ROUTINE(kAiDestructAt, HeroAiControllerDestruct, guest::Thiscall);

// The exit-time destruction of both records, the later one first.
void HeroAiControllerExitDestruct(X86Context& c) {
  HeroAiControllerDestruct(c, kAiControllerRecords + sizeof(HeroAiController));
  HeroAiControllerDestruct(c, kAiControllerRecords);
}
GUEST_ROUTINE(kAiExitDestructAt, HeroAiControllerExitDestruct, guest::Cdecl);

// Bit 0 of flags decides whether the memory is freed as well. The two records from GetInstance are
// static storage, so they are destroyed through the exit routine and not with that bit. The
// returned address must not be read after a free.
uint32_t HeroAiControllerDelete(X86Context& c, uint32_t self, uint32_t flags) {
  HeroAiControllerDestruct(c, self);
  if ((flags & 1) != 0) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kAiDeleteAt, HeroAiControllerDelete, guest::Thiscall);

// Can be run again to bind the controller anew. With no hero in the slot it still stores the
// player, leader and pad and resets the destination, but skips the setup that needs a hero.
void HeroAiControllerInit(X86Context& c, uint32_t self, int32_t i) {
  HeroAiController& a = AiController(self);
  a.player = i;
  a.hero = PlayerSlotOf(i).hero;
  // The leader is the hero in the other slot: player 0 gives slot 1, player 1 gives slot 0.
  a.leader = PlayerSlotOf((i + 1) % 2).hero;
  a.pad = components::kGetPlayerPad(c, i);
  a.reachedTick = 0;
  if (a.hero != 0) {
    components::kAttachOwnerHandleComponent(c, a.hero, kAiParamValue());
    kAiAttachStates(c, self);
    // Leaves the installing to Update, which waits until the hero is in the hover or default
    // state.
    a.statesInstalled = 0;
    // Needs the hero and leader stored above. Without smoothing the point jumps straight to its
    // place, since an old followPoint means nothing for a new hero.
    HeroAiControllerUpdateFollowPoint(c, self, 0);
    a.powerBudget = kAiStartBudget;
    a.actionCountdown = 0;
    a.mode = 0;
    math::kReleaseLinks(c, a.hero + kAiHeroTargetList);
  }
  const uint32_t d = self + kAiDestination;
  guest::CallAt<Thiscall, void(uint32_t)>(c, AiVirtual(d, kDestinationResetSlot), d);
  AiDestinationValue(c, self, 0);
  a.moveCooldown = 0;
}
GUEST_ROUTINE(kAiInitAt, HeroAiControllerInit, guest::Thiscall);

// Runs one step in an order that matters: the pad is reset first, perception is refreshed before
// it is used, and the mode writes the stick near the end.
void HeroAiControllerUpdate(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  if (a.hero == 0) {
    // Asks virtual slot 0 to bind the same player again, in case the hero has appeared since; the
    // hero is then read once more.
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, AiVirtual(self, 0), self, a.player);
    // Still no hero to drive: nothing of this step can work on it.
    if (a.hero == 0) return;
  }
  // Must come before the pending action and the mode step, or it would wipe out the input they
  // write.
  kAiResetPad(c, self);
  const uint32_t hero = a.hero;
  if (a.statesInstalled == 0 && (Hero(hero).currentState == kStateHover || Hero(hero).currentState == kStateDefault)) {
    kAiInstallStates(c, self);
  }
  // Counts consecutive steps of carrying; one step without carrying sets it back to 0.
  a.carrySteps = kIsCarrying(c, hero) ? a.carrySteps + 1 : 0;
  const double reach = kGetReach(c, hero);
  {
    guest::StackFrame frame(c);
    const uint32_t mask = frame.Alloc(8);
    memory::Store32(mask, kAiExcludeLow);
    memory::Store32(mask + 4, kAiExcludeHigh);
    // The exclude mask stays in force until it is popped, so the push and pop must enclose the
    // query on every path.
    core::kPushQueryExcludeMask(c, mask);
    kCollectTargetsInRange(c, hero, 0, float(reach), Hero(hero).hoverMode, kAiTargetRange(), 0, kAiTargetMaskB, 0);
    core::kPopQueryExcludeMask(c);
  }
  const uint32_t focus = self + offsetof(HeroAiController, focus);
  // A focus object that has been defeated is let go here. The handle is tested first, so an empty
  // one is not resolved.
  if (memory::Load32(focus) != 0 && (core::kGetStateMask(c, core::kObjectHandleGet(c, focus)) & kAiDefeatedBit) != 0) {
    math::kObjectHandleSet(c, focus, 0);
  }
  // Comes before the blackboard update, which takes the resulting followPoint as an argument.
  HeroAiControllerUpdateFollowPoint(c, self, 1);
  kAiBlackboardUpdate(c, self + kAiBlackboard, hero, a.leader, a.followPoint);
  // Counts down first, then acts: a countdown of 2 runs the action in two steps, with 1 and then 0
  // left. A mode step that sets the countdown comes later in this routine, so its action starts in
  // the next step.
  if (a.actionCountdown > 0) {
    --a.actionCountdown;
    kAiRunPendingAction(c, self);
  }
  kAiCountStuckFrames(c, self);
  {
    guest::StackFrame frame(c);
    const uint32_t request = frame.Alloc(28);
    memory::Store32(request, hero);
    memory::StoreF32(request + 4, math::kOne());
    // The route is updated before the mode step because mode 4 asks it whether it is active and
    // where the next point lies.
    const uint32_t route = AiRouteObject(c, hero);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t)>(c, AiVirtual(route, kRouteUpdateSlot), route,
                                                                         request, self + kAiDestination, 1);
  }
  AiModeStep(c, self);
  // Stored last, so that during the next step it still tells where the hero stood at the end of
  // this one.
  a.previousPosition = AiPosition(c, hero);
}
GUEST_ROUTINE(kAiUpdateAt, HeroAiControllerUpdate, guest::Thiscall);

int32_t HeroAiControllerGetFollowMode(uint32_t self) { return AiController(self).followMode; }
GUEST_ROUTINE(kAiGetFollowModeAt, HeroAiControllerGetFollowMode, guest::Thiscall);

// Command 2 adds an air jump to the jump of command 1.
void HeroAiControllerCommandJump(uint32_t self, uint8_t air) { AiController(self).command = air != 0 ? 2 : 1; }
GUEST_ROUTINE(kAiCommandJumpAt, HeroAiControllerCommandJump, guest::Thiscall);

// ConsumeCommand turns command 5 into mode 7, and just if the hero can jump at that moment.
void HeroAiControllerCommandJumpAndMove(X86Context& c, uint32_t self, uint32_t direction, float seconds) {
  AiCommandMove(c, self, 5, direction, seconds);
}
GUEST_ROUTINE(kAiCommandJumpAndMoveAt, HeroAiControllerCommandJumpAndMove, guest::Thiscall);

// Becomes mode 3, the same timed move without a jump.
void HeroAiControllerCommandMoveInDirection(X86Context& c, uint32_t self, uint32_t direction, float seconds) {
  AiCommandMove(c, self, 4, direction, seconds);
}
GUEST_ROUTINE(kAiCommandMoveInDirectionAt, HeroAiControllerCommandMoveInDirection, guest::Thiscall);

// A null object skips the filter and is passed on to SetTarget. An object with an excluded bit is
// ignored, and the present target stays.
void HeroAiControllerOfferTarget(X86Context& c, uint32_t self, uint32_t object) {
  if (object != 0) {
    const uint64_t mask = core::kGetStateMask(c, object);
    if ((uint32_t(mask) & kAiExcludeLow) != 0 || (uint32_t(mask >> 32) & kAiExcludeHigh) != 0) return;
  }
  kHeroAiControllerSetTarget(c, self, object);
}
GUEST_ROUTINE(kAiOfferTargetAt, HeroAiControllerOfferTarget, guest::Thiscall);

bool HeroAiControllerHasCommand(uint32_t self) { return AiController(self).command != 0; }
GUEST_ROUTINE(kAiHasCommandAt, HeroAiControllerHasCommand, guest::Thiscall);

// The name is cut to the record's 103 characters and a terminator.
void HeroAiControllerCommandGoToNamed(uint32_t self, uint32_t name) {
  // The name is copied into the record, so the caller's text need not last until ConsumeCommand
  // hands it to the destination.
  AiController(self).command = 3;
  memory::WriteGuestCString(self + offsetof(HeroAiController, commandName),
                            memory::ReadGuestCString(name, kAiCommandNameLimit), kAiCommandNameLimit + 1);
}
GUEST_ROUTINE(kAiCommandGoToNamedAt, HeroAiControllerCommandGoToNamed, guest::Thiscall);

// Null is ignored, so the focus can't be cleared through this call; Update clears it when the
// object is defeated.
void HeroAiControllerSetFocusObject(X86Context& c, uint32_t self, uint32_t object) {
  if (object != 0) math::kObjectHandleSet(c, self + offsetof(HeroAiController, focus), object);
}
GUEST_ROUTINE(kAiSetFocusObjectAt, HeroAiControllerSetFocusObject, guest::Thiscall);

bool HeroAiControllerIsIdle(uint32_t self) { return AiController(self).command == 0; }
GUEST_ROUTINE(kAiIsIdleAt, HeroAiControllerIsIdle, guest::Thiscall);

// Ends whatever mode is running, not just the approach of mode 2. The target handle itself is left
// set.
void HeroAiControllerCheckTargetLost(X86Context& c, uint32_t self) {
  const uint32_t target = self + offsetof(HeroAiController, target);
  if (memory::Load32(target) == 0) return;
  if ((uint32_t(core::kGetStateMask(c, core::kObjectHandleGet(c, target)) >> 32) & kAiLostTargetHighBit) != 0) {
    AiController(self).mode = 0;
  }
}
GUEST_ROUTINE(kAiCheckTargetLostAt, HeroAiControllerCheckTargetLost, guest::Thiscall);

void HeroAiControllerSetPowerRate(uint32_t self, float rate) { AiController(self).powerRate = rate; }
GUEST_ROUTINE(kAiSetPowerRateAt, HeroAiControllerSetPowerRate, guest::Thiscall);

// Values 5 and 6 are not stored as modes: they schedule a button action and leave a.mode alone.
// FollowLeader relies on this, as it calls SetMode(5) in the middle of mode 1 and goes on
// following.
void HeroAiControllerSetMode(X86Context& c, uint32_t self, int32_t m) {
  HeroAiController& a = AiController(self);
  switch (m) {
    case 1:
    case 4:
      // Starts the stuck count afresh, so that a count from an earlier move can't cancel a new
      // route at once.
      a.stuckCount = 0;
      HeroAiControllerUpdateFollowPoint(c, self, 0);
      a.mode = m;
      break;
    case 5:
      a.pendingAction = WithAiActionKind(a.pendingAction, kAiActAirJump);
      // Gives the air jump two steps of RunPendingAction, against one for the press in case 6.
      a.actionCountdown = 2;
      break;
    case 6:
      a.pendingAction = WithAiActionKind(a.pendingAction, kAiActPressHold);
      a.actionCountdown = 1;
      break;
    default: a.mode = m; break;
  }
}
GUEST_ROUTINE(kAiSetModeAt, HeroAiControllerSetMode, guest::Thiscall);

// Takes the waiting command, starts it and returns its number, or 0 if there was none.
int32_t HeroAiControllerConsumeCommand(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const int32_t command = a.command;
  // Cleared before the command is tried, so a jump the hero can't make now is dropped and not
  // tried again later.
  a.command = 0;
  const uint32_t hero = a.hero;
  switch (command) {
    case 1:
      if (AiCanJump(hero)) AiJump(c, hero);
      break;
    case 2:
      if (AiCanJump(hero)) {
        AiJump(c, hero);
        // Schedules the air jump to follow the jump just requested; the mode doesn't change.
        HeroAiControllerSetMode(c, self, 5);
      }
      break;
    case 3: {
      const uint32_t d = self + kAiDestination;
      // The destination gets the name first; the lines after it do the same as SetMode(4).
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, AiVirtual(d, kDestinationNameSlot), d,
                                                       self + offsetof(HeroAiController, commandName));
      a.stuckCount = 0;
      HeroAiControllerUpdateFollowPoint(c, self, 0);
      a.mode = 4;
      break;
    }
    // The direction and moveSteps were already filled when the command was given.
    case 4: a.mode = 3; break;
    case 5:
      // If the hero can't jump, the move is dropped along with the jump.
      if (AiCanJump(hero)) {
        a.mode = 7;
        AiJump(c, hero);
      }
      break;
    default: break;
  }
  return command;
}
GUEST_ROUTINE(kAiConsumeCommandAt, HeroAiControllerConsumeCommand, guest::Thiscall);

// Puts the point behind the leader and out to the side on which the hero already is, so that the
// hero needn't cross over. With smooth 0 the point is set at once; otherwise a large change is
// made gradually.
void HeroAiControllerUpdateFollowPoint(X86Context& c, uint32_t self, uint8_t smooth) {
  HeroAiController& a = AiController(self);
  const Vec3f p = AiPosition(c, a.hero);
  const Vec3f l = AiPosition(c, a.leader);
  guest::StackFrame frame(c);
  const uint32_t sideAt = frame.Alloc(12), forwardAt = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, a.leader, sideAt);
  Vec3f s = memory::Ref<Vec3f>(sideAt);
  double dot = fpu::Round(c, fpu::Round(c, double(l.x) - p.x) * s.x);
  dot = fpu::Round(c, dot + fpu::Round(c, fpu::Round(c, double(l.y) - p.y) * s.y));
  dot = fpu::Round(c, dot + fpu::Round(c, fpu::Round(c, double(l.z) - p.z) * s.z));
  // A positive product means the hero is on the side opposite to s. With the leader at 0, the hero
  // at x = -5 and s = (1, 0, 0), the product is 5 and s becomes (-1, 0, 0). A product of 0 keeps
  // s.
  if (dot > 0.0) s = Vec3f{-s.x, -s.y, -s.z};
  // The leader's radius is included, so that the point stays clear of wide leaders.
  const double d = fpu::Round(c, AiFloatSlot(c, a.leader, kAiRadiusSlot) + kAiSideMargin());
  camera::kDirectionFromAngle16(c, a.leader, forwardAt);
  const Vec3f f = memory::Ref<Vec3f>(forwardAt);
  const double behind = kAiBehind();
  const float lc[3] = {l.x, l.y, l.z}, fc[3] = {f.x, f.y, f.z}, sc[3] = {s.x, s.y, s.z};
  double t[3];
  // Computes leader - forward * behind + side * d per axis. With the leader at (10, 0, 0), forward
  // (0, 1, 0), side (1, 0, 0), behind 2 and d 3, the point is (13, -2, 0).
  for (int k = 0; k < 3; ++k) {
    const double back = fpu::Round(c, double(lc[k]) - fpu::Round(c, fc[k] * behind));
    t[k] = fpu::Round(c, back + fpu::Round(c, sc[k] * d));
  }
  if (smooth != 0) {
    const Vec3f cur = a.followPoint;
    const double cc[3] = {cur.x, cur.y, cur.z};
    const double dx = fpu::Round(c, float(t[0]) - cc[0]), dy = fpu::Round(c, float(t[1]) - cc[1]);
    // Just the horizontal distance decides whether to smooth, but the height is then smoothed too.
    // Close to the goal the point is set exactly, which ends the otherwise endless approach by
    // fractions.
    if (AiHorizontalSquared(c, dx, dy) > kAiNear()) {
      const double fraction = kAiFollowFraction();
      for (int k = 0; k < 3; ++k) {
        // Covers a fixed part of the remaining way: from 0 towards 10, a fraction of 0.25 would
        // give 2.5 now and 4.375 next.
        t[k] = fpu::Round(c, cc[k] + fpu::Round(c, fpu::Round(c, float(t[k]) - cc[k]) * fraction));
      }
    }
  }
  a.followPoint = Vec3f{float(t[0]), float(t[1]), float(t[2])};
}
GUEST_ROUTINE(kAiUpdateFollowPointAt, HeroAiControllerUpdateFollowPoint, guest::Thiscall);

// Returns true while it steers and false once the hero is near the follow point, in which case the
// stick is not written.
bool HeroAiControllerFollowLeader(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const Vec3f p = AiPosition(c, hero);
  const double dx = fpu::Round(c, double(a.followPoint.x) - p.x);
  const double dy = fpu::Round(c, double(a.followPoint.y) - p.y);
  const double dz = fpu::Round(c, double(a.followPoint.z) - p.z);
  // While the cooldown runs, jumps and dives are held back, but the steering below goes on.
  if (a.moveCooldown != 0) {
    --a.moveCooldown;
  } else {
    const HeroCharacter& h = Hero(hero);
    // Comes down when the leader no longer hovers, whatever the height difference, provided the
    // floor flag is set for this player.
    if (h.hoverMode != 0 && Hero(a.leader).hoverMode == 0 && kGetPlayerFloorFlag(c, h.player) != 0) {
      AiDive(c, hero);
    } else if (dz > kAiJumpHeight() && h.hoverMode == 0 && (h.heroFlags & 1) != 0 && h.currentState == kStateDefault) {
      // Reached when the point is higher than the jump height and the hero is in the default
      // state; SetMode(5) then adds the air jump over the next steps.
      AiJump(c, hero);
      HeroAiControllerSetMode(c, self, 5);
    }
  }
  if (AiHorizontalSquared(c, dx, dy) < kAiFollowNear()) return false;
  return AiSteer(c, self, dx, dy);
}
GUEST_ROUTINE(kAiFollowLeaderAt, HeroAiControllerFollowLeader, guest::Thiscall);

// Works like FollowLeader, but takes any point, ignores moveCooldown, dives by height difference
// and turns the hero to the point on arrival.
bool HeroAiControllerMoveToPoint(X86Context& c, uint32_t self, Vec3f point) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const Vec3f p = AiPosition(c, hero);
  const double dx = fpu::Round(c, double(point.x) - p.x);
  const double dy = fpu::Round(c, double(point.y) - p.y);
  const double dz = fpu::Round(c, double(point.z) - p.z);
  const HeroCharacter& h = Hero(hero);
  if (h.hoverMode != 0 && dz < kAiDiveDepth() && kGetPlayerFloorFlag(c, h.player) != 0) {
    AiDive(c, hero);
  } else if (dz > kAiJumpHeight() && h.hoverMode == 0 && (h.heroFlags & 1) != 0 && h.currentState == kStateDefault) {
    AiJump(c, hero);
    HeroAiControllerSetMode(c, self, 5);
  }
  // The height is not part of the test, so a hero directly below the point counts as arrived.
  if (AiHorizontalSquared(c, dx, dy) < kAiNear()) {
    AiTurnTowards(c, hero, point);
    return false;
  }
  return AiSteer(c, self, dx, dy);
}
GUEST_ROUTINE(kAiMoveToPointAt, HeroAiControllerMoveToPoint, guest::Thiscall);

// Returns false once the hero is within reach, which makes mode 2 end.
bool HeroAiControllerApproachTarget(X86Context& c, uint32_t self, uint32_t target) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const Vec3f t = AiPosition(c, target);
  const Vec3f p = AiPosition(c, hero);
  const double dx = fpu::Round(c, double(t.x) - p.x);
  const double dy = fpu::Round(c, double(t.y) - p.y);
  const double dz = fpu::Round(c, double(t.z) - p.z);
  const double targetHeight = AiFloatSlot(c, target, kAiHeightSlot);
  // The height the hero can deal with from the ground: a share of the target's height plus the
  // hero's own. With a factor of 0.5, heights 4 and 3 give 5, so a target 6 higher calls for a
  // jump.
  const double reach =
      fpu::Round(c, fpu::Round(c, targetHeight * kAiParamValue()) + AiFloatSlot(c, hero, kAiHeightSlot));
  if (a.moveCooldown != 0) {
    --a.moveCooldown;
  } else {
    const HeroCharacter& h = Hero(hero);
    if (kAiApproachDive() > dz && h.hoverMode != 0 && kGetPlayerFloorFlag(c, h.player) != 0) {
      AiDive(c, hero);
    } else if (dz > reach && h.hoverMode == 0 && (h.heroFlags & 1) != 0 && h.currentState == kStateDefault) {
      AiJump(c, hero);
      HeroAiControllerSetMode(c, self, 5);
    }
  }
  // Contact distance: both radii plus kAiBehind, compared as squares. Radii 1 and 2 with an extra
  // 2 give 5, so 25 is held against dx * dx + dy * dy; an offset of (3, 3) gives 18 and counts as
  // reached.
  double r = fpu::Round(c, AiFloatSlot(c, hero, kAiRadiusSlot) + AiFloatSlot(c, target, kAiRadiusSlot));
  r = fpu::Round(c, r + kAiBehind());
  if (fpu::Round(c, r * r) > AiHorizontalSquared(c, dx, dy)) {
    // Keeps when and what was reached, so both must be written together.
    a.reachedTick = state::GameTick.Get();
    math::kObjectHandleSet(c, self + offsetof(HeroAiController, reached), target);
    AiTurnTowards(c, hero, t);
    return false;
  }
  return AiSteer(c, self, dx, dy);
}
GUEST_ROUTINE(kAiApproachTargetAt, HeroAiControllerApproachTarget, guest::Thiscall);

// Does at most one thing in a call: shows the hero, hides it, or moves it beside the leader.
// Because showing and hiding return early, a hero beyond the hide gap is hidden in one step and
// can be moved in a later one.
void HeroAiControllerRegroup(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const double gap = memory::LoadF32(self + kAiBlackboard + kAiBlackboardGap);
  uint64_t mask = core::kGetStateMask(c, hero);
  // Separate limits for showing and hiding let the bit keep its value in between, instead of
  // flickering around a single distance.
  if (gap < kAiShowGap() && (mask & kAiHiddenBit) != 0) {
    // The setter takes the whole mask, so the high word is passed back unchanged.
    core::kSetStateMask(c, hero, uint32_t(mask) & ~kAiHiddenBit, uint32_t(mask >> 32));
    return;
  }
  if (gap > kAiHideGap() && (mask & kAiHiddenBit) == 0) {
    core::kSetStateMask(c, hero, uint32_t(mask) | kAiHiddenBit, uint32_t(mask >> 32));
    return;
  }
  const int32_t state = Hero(hero).currentState;
  // The negated comparison also returns when the gap is not a number. Other states, such as a jump
  // or dive, must finish before the hero is moved.
  if (!(gap > kAiRegroupGap()) || (state != kStateDefault && state != kStateHover)) return;
  guest::StackFrame frame(c);
  const uint32_t spot = frame.Alloc(12), found = frame.Alloc(4);
  const Vec3f l = AiPosition(c, a.leader);
  core::kFindFreeSpotNear(c, spot, l.x, l.y, l.z, kAiSpotSpread, kAiSpotClearance, found, 0);
  // With no free spot nothing has been changed yet, so the next call can simply try again.
  if (memory::Load8(found) == 0) return;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, AiVirtual(hero, kAiSetPositionSlot), hero, spot);
  if (Hero(hero).model != 0) mainloop::kEnableRootMatrix(c, Hero(hero).model);
  // Read again because the calls since the first read may have changed the mask; writing back the
  // old copy would undo that.
  mask = core::kGetStateMask(c, hero);
  core::kSetStateMask(c, hero, uint32_t(mask) & ~kAiHiddenBit, uint32_t(mask >> 32));
  components::kAttachTypedComponentH(c, hero, kAiRegroupComponentValue, 1);
  const uint32_t route = AiRouteObject(c, hero);
  // From here on, what the hero was doing is dropped: its route, mode, target and pending action
  // all belong to the place it has left.
  guest::CallAt<Thiscall, void(uint32_t)>(c, AiVirtual(route, kRouteCancelSlot), route);
  a.mode = 0;
  math::kObjectHandleSet(c, self + offsetof(HeroAiController, target), 0);
  a.pendingAction = uint16_t(a.pendingAction & ~1u);
  // Without this, Update would go on running the pending action for the steps still left.
  a.actionCountdown = 0;
}
GUEST_ROUTINE(kAiRegroupAt, HeroAiControllerRegroup, guest::Thiscall);

namespace {

// Writes the step's movement for the current mode. A mode without a case, such as 0, writes
// nothing and leaves the pad as the reset left it.
void AiModeStep(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  switch (a.mode) {
    case 1:
      // May set the mode to 0 after moving the hero; FollowLeader still runs once more in this
      // step.
      HeroAiControllerRegroup(c, self);
      HeroAiControllerFollowLeader(c, self);
      break;
    case 2: {
      const uint32_t target = self + offsetof(HeroAiController, target);
      // An empty handle ends the mode before it is resolved. The same line ends it when the target
      // is reached.
      if (memory::Load32(target) == 0 || !HeroAiControllerApproachTarget(c, self, core::kObjectHandleGet(c, target))) a.mode = 0;
      break;
    }
    case 3:
    case 7:
      // Counts down before the test, so moveSteps of 3 writes the stick in two steps and the third
      // sets the mode to 0. Mode 7 shares this, as its jump was already requested by
      // ConsumeCommand.
      if (--a.moveSteps > 0) {
        kAiSetPadStick(c, a.pad, a.moveDirection[0], a.moveDirection[1]);
      } else {
        a.mode = 0;
      }
      break;
    case 4: {
      // Comes before the route is asked for its state, because it may cancel that route.
      HeroAiControllerRegroup(c, self);
      const uint32_t route = AiRouteObject(c, a.hero);
      if (!guest::CallAt<Thiscall, bool(uint32_t)>(c, AiVirtual(route, kRouteActiveSlot), route)) {
        a.mode = 0;
        break;
      }
      guest::StackFrame frame(c);
      const uint32_t out = frame.Alloc(12);
      // The point is read through the returned pointer and not directly from out.
      const uint32_t next =
          guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, AiVirtual(route, kRouteNextPointSlot), route, out);
      // Arrival clears the destination as well, so that the route update of the next step isn't
      // given the old goal.
      if (!HeroAiControllerMoveToPoint(c, self, memory::Ref<Vec3f>(next))) {
        AiDestinationValue(c, self, 0);
        a.mode = 0;
      }
      // Gives up on a hero that makes no headway. Unlike arrival, this must cancel the route,
      // which still has points left.
      if (a.stuckCount > kAiStuckLimit) {
        guest::CallAt<Thiscall, void(uint32_t)>(c, AiVirtual(route, kRouteCancelSlot), route);
        AiDestinationValue(c, self, 0);
        a.mode = 0;
      }
      break;
    }
    default: break;
  }
}

}  // namespace
}  // namespace hero
