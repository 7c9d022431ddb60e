// The computer partner's three states in the hero's table: the default state that decides
// between following, engaging and a route and moves the hero; the attack state that plans a
// combo and feeds it to the hero's melee state one input at a time; and the knock-back state
// that may press the air-recovery button once per knock-back.

#include <cmath>
#include <cstring>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/player_slots.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// GUEST_ROUTINE ties each of these addresses to a function below. The tests call through the
// addresses, so a changed number breaks them even when the C++ names still match.
constexpr uint32_t kAiDefaultEnterAt = 0x92967, kAiDefaultExitAt = 0x92A7A, kAiDefaultUpdateAt = 0x92E95;
constexpr uint32_t kAiDefaultAllowsAt = 0x92C08, kAiDefaultMoveHeroAt = 0x92BCD, kAiDefaultHandleStuckAt = 0x92C24;
constexpr uint32_t kAiAttackEnterAt = 0x92799, kAiAttackExitAt = 0x92659, kAiAttackUpdateAt = 0x9283F;
constexpr uint32_t kAiPickRandomComboAt = 0x9269A, kAiNextComboInputAt = 0x92713;
constexpr uint32_t kAiKnockbackEnterAt = 0x928D8, kAiKnockbackExitAt = 0x928F1, kAiKnockbackUpdateAt = 0x928FF;

// In this group self is the controller, not the AI state; the throw at the end takes the hero
// instead.
constexpr Entry<kAiSetModeAt, Thiscall, void(uint32_t self, int32_t m)> kAiStSetMode;
constexpr Entry<kAiHasCommandAt, Thiscall, bool(uint32_t self)> kAiStHasCommand;
constexpr Entry<kAiConsumeCommandAt, Thiscall, int32_t(uint32_t self)> kAiStConsumeCommand;
constexpr Entry<kAiIsStuckForAt, Thiscall, bool(uint32_t self, int32_t n)> kAiStIsStuckFor;
constexpr Entry<kAiGetReachedTargetAt, Thiscall, uint32_t(uint32_t self)> kAiStGetReachedTarget;
constexpr Entry<0x9206F, Thiscall, bool(uint32_t self)> kAiStTryEngage;
constexpr Entry<0x90E7C, Thiscall, bool(uint32_t self)> kAiStCheckActionRange;
constexpr Entry<0x91E13, Thiscall, void(uint32_t self)> kAiStExecuteAction;
// The second argument is declared as a plain word, so a caller with a float has to copy its bits
// in; a numeric conversion would turn 0.5 into 0.
constexpr Entry<0x82C75, Thiscall, void(uint32_t hero, uint32_t ignored, float speed)> kAiStThrowCarriedObject;

// Byte offsets of state objects that live inside the hero. Each has its own method table, so hero
// plus offset is passed as the object of the call.
constexpr uint32_t kHeroMeleeState = 1216, kHeroKnockbackState = 1336;
constexpr uint32_t kBufferedAttack = 1276;
constexpr uint32_t kAiStJumpKind = 1444;
constexpr uint32_t kForbidJump = 983;
// These count table entries of four bytes, so slot 7 is found at byte 28 of the table.
constexpr uint32_t kSetPositionSlot = 0, kPositionSlot = 1, kHeightSlot = 7, kMotionSlot = 34, kAiObjSlot = 35;
constexpr uint32_t kHolderSlot = 36, kRenderPartSlot = 38, kTurnSlot = 47, kRouteSlot = 11, kRouteCancel = 1;
constexpr uint32_t kHolderHoldsSlot = 6, kAiMotionVerticalSlot = 8;
constexpr uint32_t kPartFlagsSlot = 7, kPartSetSlot = 8, kPartHeightSlot = 15;
constexpr uint32_t kControllerGetTargetSlot = 7;
constexpr uint32_t kDestinationPointSlot = 6;
// Read from guest memory at the moment of use, so a value planted later takes effect at once. This
// one serves twice: for choosing a random combo and for the knock-back roll.
constexpr guest::ImageConstant<float, 0x1B49DC> kRandomComboChance;
constexpr guest::ImageConstant<float, 0x1B4F08> kLongComboChance;
// Used both as the threshold of the combo draws and as the share of the hero's height under which
// a hover turns into a dive, so changing it affects both.
constexpr guest::ImageConstant<float, 0x1B4990> kHalfChance;
constexpr guest::ImageConstant<float, 0x1B4954> kDrawScale;
constexpr guest::ImageConstant<float, 0x1DE2A4> kGravity;
constexpr guest::ImageConstant<float, 0x1BD248> kNormalStepFactor;
constexpr guest::ImageConstant<float, 0x1BD468> kHoverStepFactor;
constexpr guest::ImageConstant<float, 0x1B83E0> kAiHoverSettle;
constexpr guest::ImageConstant<float, 0x1B3E48> kFollowMargin;
constexpr guest::ImageConstant<float, 0x1B4994> kAheadDistance;
constexpr guest::ImageConstant<float, 0x1B4960> kClimbHeight;
constexpr uint32_t kLevelWord = 0x2AFD54;
constexpr uint32_t kNoClimbByte = 0x2C3011;
constexpr int32_t kFloorPatchKind = 8;
// The probes take no radius of their own: a point.
constexpr float kAheadProbeRadius = 0.0f;
constexpr uint16_t kEventAction = 0x10, kEventEnd = 0x20;
// The comparison is a strict greater-than: a knock-back entered at tick 100 is first rolled at
// tick 112.
constexpr int32_t kKnockbackRollDelay = 11;
constexpr uint16_t kStuckCooldown = 90;
constexpr int32_t kHeroWithSwitch = 2;

// The AI states' fields past the shared ones.
struct AiDefaultStateView {
  AiStateWords base;
  int32_t subMode;  // +28: 0 free, 1 follow, 2 engage, 3 route
};
struct AiAttackStateView {
  AiStateWords base;
  float cleared;     // +28
  uint32_t word32;   // +32
  // Pattern bits are used lowest first, 0 giving kind 1 and 1 giving kind 2. For example 0x49 is
  // four inputs with pattern 1001, played 2, 1, 1, 2. Bits 7 to 15 are not part of the plan, and
  // every write below preserves them.
  uint16_t combo;    // +36: bits 0..3 pattern, 4..6 inputs left
};
struct AiKnockbackStateView {
  AiStateWords base;
  uint8_t rolled;  // +28
};
// The views are laid directly over guest memory, so these offsets must hold; a change in the size
// of the shared words stops the build here.
static_assert(offsetof(AiAttackStateView, combo) == 36 && offsetof(AiKnockbackStateView, rolled) == 28);
constexpr uint32_t kEnterTick = 8;

// Finds the function in the object's own table at the time of the call, which lets a test swap
// behaviour by planting another table.
uint32_t StatesCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}
void StatesCallVoid(X86Context& c, uint32_t object, uint32_t slot) {
  guest::CallAt<Thiscall, void(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}
// The slot returns an address. The vector is copied out, so the caller's value stays put when the
// object moves afterwards.
Vec3f StatesPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(StatesCall(c, object, kPositionSlot)); }
void StatesTurnTowards(X86Context& c, uint32_t hero, const Vec3f& p) {
  guest::CallAt<Thiscall, void(uint32_t, int32_t, float, float, float)>(c, core::VirtualSlot(hero, kTurnSlot), hero, 0,
                                                                        p.x, p.y, p.z);
}
// Zero means there is no target, and the callers test for it before they use the result.
uint32_t ControllerTarget(X86Context& c, uint32_t controller) {
  return StatesCall(c, controller, kControllerGetTargetSlot);
}
void SetVerticalStep(X86Context& c, uint32_t hero, float v) {
  const uint32_t motion = StatesCall(c, hero, kMotionSlot);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, core::VirtualSlot(motion, kAiMotionVerticalSlot), motion, v);
}
// Advances the shared generator by one step, relying on unsigned wrap-around at 32 bits. Callers
// take the upper 16 bits, because the low bits of such a generator repeat after short periods.
// From state 0 the result is 1013904223, whose upper half is 15470.
uint32_t StepRandomState() {
  const uint32_t x = math::RandomState.Get() * 1664525u + 1013904223u;
  math::RandomState = x;
  return x;
}
void CancelRoute(X86Context& c, uint32_t hero) {
  const uint32_t route = StatesCall(c, StatesCall(c, hero, kAiObjSlot), kRouteSlot);
  StatesCallVoid(c, route, kRouteCancel);
}
// What every entry and exit does with a load the hero is about to throw or let go.
void LetGoOfLoad(X86Context& c, uint32_t hero) {
  const HeroCharacter& h = Hero(hero);
  // The default update throws an object in mode 2 and a grabbed character in mode 5. A mode that
  // is merely requested counts as well, so a throw that has not started yet is also called off.
  // Modes 1 and 4 pass through with the load kept.
  if (h.carryMode == 2 || h.carryMode == 5 || h.requestedCarryMode == 5 || h.requestedCarryMode == 2) {
    kHeroCharacterDropCarriedObject(c, hero);
    kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
    kRequestSubState(c, hero, 0);
  }
}

}  // namespace

// AiAttackState::PickRandomCombo
void AiAttackStatePickRandomCombo(X86Context& c, uint32_t self) {
  AiAttackStateView& s = memory::Ref<AiAttackStateView>(self);
  // Yields 1 to 3 inputs, which fits the three count bits.
  const uint32_t inputs = ((StepRandomState() >> 16) % 3) + 1;
  // Replaces just the count. The loop can set pattern bits but not clear them, so the caller must
  // have zeroed the pattern first, as the attack state's enter does.
  s.combo = uint16_t((s.combo & ~0x70u) | (inputs << 4));
  for (uint32_t e = 0; e < inputs; ++e) {
    // One draw per input. Draws of 0.9, 0.7 and 0.2 against 0.5 set bits 0 and 1, which plays as
    // 2, 2, 1.
    if (camera::kRandomFloat(c) > kHalfChance()) s.combo = uint16_t(s.combo | (1u << e));
  }
}
GUEST_ROUTINE(kAiPickRandomComboAt, AiAttackStatePickRandomCombo, guest::Thiscall);

// AiAttackState::NextComboInput
int32_t AiAttackStateNextComboInput(X86Context& c, uint32_t self) {
  AiAttackStateView& s = memory::Ref<AiAttackStateView>(self);
  const uint32_t inputs = (s.combo >> 4) & 7;
  // An empty plan returns 0 and leaves the word alone; 0 in the hero's buffer likewise means that
  // no input waits. Without this exit the count would be decremented below zero and spill into the
  // higher bits.
  if (inputs == 0) return 0;
  int32_t kind = int32_t(s.combo & 1) + 1;
  const uint32_t hero = s.base.owner;
  const uint32_t holder = StatesCall(c, hero, kHolderSlot);
  // While the holder holds something, carry modes 1 and 4 override the kind from the pattern;
  // other modes keep it. The input is used up either way.
  if (guest::CallAt<Thiscall, bool(uint32_t)>(c, core::VirtualSlot(holder, kHolderHoldsSlot), holder)) {
    if (Hero(hero).carryMode == 1) kind = 7;
    if (Hero(hero).carryMode == 4) kind = 6;
  }
  // Drops the used pattern bit and lowers the count in one write: 0x49 becomes 0x34, that is three
  // inputs left with pattern 100.
  s.combo = uint16_t((s.combo & ~0x7Fu) | ((s.combo & 0xF) >> 1) | ((inputs - 1) << 4));
  return kind;
}
GUEST_ROUTINE(kAiNextComboInputAt, AiAttackStateNextComboInput, guest::Thiscall);

void AiAttackStateEnter(X86Context& c, uint32_t self) {
  AiAttackStateView& s = memory::Ref<AiAttackStateView>(self);
  // The planning below merely sets bits, so leftovers of an interrupted combo have to go first.
  s.combo = uint16_t(s.combo & ~0x7Fu);
  s.cleared = 0.0f;
  // The number of draws depends on the branch, and the order matters to anything that replays
  // them. The fixed plans are 0x4C for 1, 1, 2, 2, then 0x32 for 1, 2, 1, and 0x49 for 2, 1, 1, 2.
  if (camera::kRandomFloat(c) < kRandomComboChance()) {
    AiAttackStatePickRandomCombo(c, self);
  } else if (camera::kRandomFloat(c) < kLongComboChance()) {
    s.combo = uint16_t(s.combo | (camera::kRandomFloat(c) > kHalfChance() ? 0x4C : 0x32));
  } else {
    s.combo = uint16_t(s.combo | 0x49);
  }
  // Charges the whole plan up front, so 0x49 costs 4. It has to precede the next call, which
  // lowers the count by one.
  AiController(s.base.controller).powerBudget -= (s.combo >> 4) & 7;
  // The first input goes straight into the melee state's begin call; later ones travel through the
  // hero's buffer byte in the update.
  const int32_t kind = AiAttackStateNextComboInput(c, self);
  const uint32_t melee = s.base.owner + kHeroMeleeState;
  kMeleeAttackStateBegin(c, melee, kind, 0);
  StatesCallVoid(c, melee, kStateEnterSlot);
}
GUEST_ROUTINE(kAiAttackEnterAt, AiAttackStateEnter, guest::Thiscall);

void AiAttackStateUpdate(X86Context& c, uint32_t self, uint32_t pad) {
  AiAttackStateView& s = memory::Ref<AiAttackStateView>(self);
  const uint32_t hero = s.base.owner;
  const uint32_t target = ControllerTarget(c, s.base.controller);
  bool gone = target == 0;
  if (!gone) {
    // The mask has 64 bits. Either of two bits in the high word, or the defeated bit in the low
    // word, counts as gone, just like having no target.
    const uint64_t mask = core::kGetStateMask(c, target);
    gone = (uint32_t(mask >> 32) & 0xC) != 0 || (uint32_t(mask) & kDefeatedMaskBit) != 0;
  }
  if (gone) {
    // Discards an input that is waiting, but leaves the rest of the plan and lets the melee state
    // below run on.
    memory::Store8(hero + kBufferedAttack, 0);
  } else if (((s.combo >> 4) & 7) != 0 && memory::Load8(hero + kBufferedAttack) == 0 &&
             !kAiStHasCommand(c, s.base.controller)) {
    memory::Store8(hero + kBufferedAttack, uint8_t(AiAttackStateNextComboInput(c, self)));
  }
  // Facing depends just on a target being present, so the hero keeps turning to one that counts as
  // gone.
  if (target != 0) StatesTurnTowards(c, hero, StatesPosition(c, target));
  // Runs after the feeding, so the melee state can see a new input in the same update.
  const uint32_t melee = hero + kHeroMeleeState;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(melee, kStateUpdateSlot), melee, pad);
}
GUEST_ROUTINE(kAiAttackUpdateAt, AiAttackStateUpdate, guest::Thiscall);

void AiAttackStateExit(X86Context& c, uint32_t self) {
  const AiAttackStateView& s = memory::Ref<AiAttackStateView>(self);
  StatesCallVoid(c, s.base.owner + kHeroMeleeState, kStateExitSlot);
  const uint32_t target = ControllerTarget(c, s.base.controller);
  // Looks at a different bit of the high word than the update does: 2 here, 4 and 8 there.
  if (target != 0 && (uint32_t(core::kGetStateMask(c, target) >> 32) & 2) != 0) {
    kHeroAiControllerSetTarget(c, s.base.controller, 0);
  }
}
GUEST_ROUTINE(kAiAttackExitAt, AiAttackStateExit, guest::Thiscall);

void AiKnockbackStateEnter(X86Context& c, uint32_t self) {
  AiKnockbackStateView& s = memory::Ref<AiKnockbackStateView>(self);
  // The state object is used again for the next knock-back, so the marker and the entry tick must
  // be renewed before the hero's own state is entered.
  s.rolled = 0;
  memory::Store32(self + kEnterTick, uint32_t(state::GameTick.Get()));
  StatesCallVoid(c, s.base.owner + kHeroKnockbackState, kStateEnterSlot);
}
GUEST_ROUTINE(kAiKnockbackEnterAt, AiKnockbackStateEnter, guest::Thiscall);

void AiKnockbackStateExit(X86Context& c, uint32_t self) {
  StatesCallVoid(c, memory::Ref<AiStateWords>(self).owner + kHeroKnockbackState, kStateExitSlot);
}
GUEST_ROUTINE(kAiKnockbackExitAt, AiKnockbackStateExit, guest::Thiscall);

void AiKnockbackStateUpdate(X86Context& c, uint32_t self, uint32_t pad) {
  AiKnockbackStateView& s = memory::Ref<AiKnockbackStateView>(self);
  if (state::GameTick.Get() - int32_t(memory::Load32(self + kEnterTick)) > kKnockbackRollDelay && s.rolled == 0) {
    // Scales the upper 16 bits to a fraction. With a scale of 1/65536, 15470 gives about 0.236,
    // which passes a chance of 0.3.
    const float roll = float(StepRandomState() >> 16) * kDrawScale();
    if (kRandomComboChance() > roll) kAiStSetMode(c, s.base.controller, 6);
    // Set outside the success test, so a failed roll also uses up the one attempt of this
    // knock-back.
    s.rolled = 1;
  }
  const uint32_t knockback = s.base.owner + kHeroKnockbackState;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(knockback, kStateUpdateSlot), knockback, pad);
}
GUEST_ROUTINE(kAiKnockbackUpdateAt, AiKnockbackStateUpdate, guest::Thiscall);

bool AiDefaultStateAllowsChangeTo(uint32_t self, int32_t s) {
  // Jumping is the one change this state can refuse, and it does so while the hero's forbid byte
  // is nonzero.
  if (s != kStateJump) return true;
  return memory::Load8(memory::Ref<AiStateWords>(self).owner + kForbidJump) == 0;
}
GUEST_ROUTINE(kAiDefaultAllowsAt, AiDefaultStateAllowsChangeTo, guest::Thiscall);

void AiDefaultStateEnter(X86Context& c, uint32_t self) {
  AiDefaultStateView& s = memory::Ref<AiDefaultStateView>(self);
  const uint32_t hero = s.base.owner;
  HeroCharacter& h = Hero(hero);
  if (h.currentState == kStateHover) {
    h.hoverMode = 1;
    // Heroes with flag bit 0 get no vertical step and hold their height; the others sink by scaled
    // gravity. With gravity -10 and factor 0.5 the step is -5.
    SetVerticalStep(c, hero, (h.heroFlags & 1) != 0 ? 0.0f : float(fpu::Round(c, double(kGravity()) * kHoverStepFactor())));
  } else if (PlayerSlotOf(h.player).heroIndex == kHeroWithSwitch) {
    memory::Store8(hero + 104, 0);
    const uint32_t part = StatesCall(c, hero, kRenderPartSlot);
    if ((StatesCall(c, part, kPartFlagsSlot) & 1) != 0) memory::Store8(hero + 16, uint8_t(memory::Load8(hero + 16) >> 1));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(part, kPartSetSlot), part, 0);
  }
  memory::Store32(self + kEnterTick, uint32_t(state::GameTick.Get()));
  const int32_t mode = AiController(s.base.controller).mode;
  // Other modes, such as 4 for a route, leave subMode as it was, so a route in progress survives a
  // new entry into this state.
  if (mode == 0 || mode == 1 || mode == 2) s.subMode = mode;
  LetGoOfLoad(c, hero);
}
GUEST_ROUTINE(kAiDefaultEnterAt, AiDefaultStateEnter, guest::Thiscall);

void AiDefaultStateExit(X86Context& c, uint32_t self) {
  const uint32_t hero = memory::Ref<AiStateWords>(self).owner;
  HeroCharacter& h = Hero(hero);
  const int32_t next = h.pendingState;
  // pendingState must already name the next state when exit runs. The listed states keep the hover
  // going; leaving for another one restores the normal vertical step and ends it.
  if (h.currentState == kStateHover && next != 1 && next != 2 && next != 9 && next != 15 && next != kStatePowerUse) {
    SetVerticalStep(c, hero, float(fpu::Round(c, double(kGravity()) * kNormalStepFactor())));
    if (h.model != 0) {
      for (uint32_t o = 920; o <= 928; o += 4) memory::StoreF32(h.model + o, 0.0f);
    }
    h.hoverMode = 0;
  }
  if (h.carryMode == 0) {
    // Clears five floats in each of three blocks 32 bytes apart, starting at bytes 212, 244 and
    // 276 of the hero. A hero with a nonzero carry mode keeps these values.
    for (uint32_t k = 1; k <= 3; ++k) {
      for (uint32_t o = 180; o <= 196; o += 4) memory::StoreF32(hero + o + 32 * k, 0.0f);
    }
    h.stickMagnitude = 0.0f;
    memory::StoreF32(hero + 892, 0.0f);
  }
  // Comes last, so the carryMode test above sees the mode the hero had when the state was left.
  LetGoOfLoad(c, hero);
}
GUEST_ROUTINE(kAiDefaultExitAt, AiDefaultStateExit, guest::Thiscall);

void AiDefaultStateMoveHero(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = memory::Ref<AiStateWords>(self).owner;
  kMoveStep(c, hero, kIsCarrying(c, hero) ? 6 : 0, pad, 0);
}
GUEST_ROUTINE(kAiDefaultMoveHeroAt, AiDefaultStateMoveHero, guest::Thiscall);

void AiDefaultStateHandleStuck(X86Context& c, uint32_t self, int32_t fallback, uint32_t destination) {
  const AiStateWords& s = memory::Ref<AiStateWords>(self);
  const uint32_t hero = s.owner, controller = s.controller;
  HeroAiController& a = AiController(controller);
  // Tried before any stuck count: an engaging hero that has reached something without high state
  // bit 4 requests state 13 or 14 by the picked target. Another pick falls through to the stuck
  // tests.
  if (a.mode == 2) {
    const uint32_t reached = kAiStGetReachedTarget(c, controller);
    if (reached != 0 && (uint32_t(core::kGetStateMask(c, reached) >> 32) & 4) == 0) {
      const int32_t n = kPickNearerTarget(c, hero);
      if (n == 1 || n == 2) {
        components::kRequestState(c, hero, n == 1 ? 13 : 14);
        kAiStSetMode(c, controller, 0);
        return;
      }
    }
  }
  // A jump or dive needs a reach no older than one tick. At tick 10 a reach at tick 9 qualifies,
  // while one at tick 8 goes on to the 60 test below.
  if (kAiStIsStuckFor(c, controller, 30) && state::GameTick.Get() - a.reachedTick <= 1) {
    HeroCharacter& h = Hero(hero);
    const Vec3f p = StatesPosition(c, hero);
    if (h.hoverMode == 0 && memory::Load8(kNoClimbByte) == 0) {
      // A patch at the hero's own position ends the handling here, so neither a jump nor a route
      // starts. A hovering hero or a set no-climb byte skips the probe.
      if (core::kQueryFloorPatches(c, memory::Load32(kLevelWord), p.x, p.y, p.z, kAheadProbeRadius, kFloorPatchKind) != 0.0) return;
    }
    const uint32_t reached = kAiStGetReachedTarget(c, controller);
    double t;
    if (reached != 0) {
      // With a reached object, its own height decides how high the obstacle is; otherwise the
      // floor ahead does.
      t = guest::CallAt<Thiscall, float(uint32_t)>(c, core::VirtualSlot(reached, kHeightSlot), reached);
    } else {
      // The direction routine writes three floats to a guest address, so they need room on the
      // guest stack. The frame must outlive the read below.
      guest::StackFrame frame(c);
      const uint32_t dir = frame.Alloc(12);
      camera::kDirectionFromAngle16(c, hero, dir);
      const Vec3f d = memory::Ref<Vec3f>(dir);
      const double k = kAheadDistance();
      // Samples the floor kAheadDistance along the hero's heading. Products and sums are rounded
      // one by one, so merging them can change the last bits of the result.
      const double floor = core::kFloorHeightAtSimple(
          c, memory::Load32(kLevelWord), float(fpu::Round(c, p.x + fpu::Round(c, d.x * k))),
          float(fpu::Round(c, p.y + fpu::Round(c, d.y * k))), float(fpu::Round(c, p.z + fpu::Round(c, d.z * k))),
          kAheadProbeRadius);
      const uint32_t part = StatesCall(c, hero, kRenderPartSlot);
      t = fpu::Round(c, floor - guest::CallAt<Thiscall, float(uint32_t)>(c, core::VirtualSlot(part, kPartHeightSlot),
                                                                         part));
    }
    // The limit itself counts as high.
    const bool high = t >= kClimbHeight();
    if (h.hoverMode != 0) {
      // A hovering hero dives only if the player's floor flag is set. Otherwise it returns with
      // the cooldown untouched and can try again next time.
      if (kGetPlayerFloorFlag(c, h.player) == 0) return;
      components::kRequestState(c, hero, kStateDive);
    } else {
      memory::Store8(hero + kAiStJumpKind, 0);
      components::kRequestState(c, hero, kStateJump);
      // A high obstacle adds mode 5 on top of the jump request; a low one takes the jump alone.
      if (high) kAiStSetMode(c, controller, 5);
    }
    a.moveCooldown = kStuckCooldown;
    return;
  }
  if (kAiStIsStuckFor(c, controller, 60)) {
    // Being stuck while already on a route means the route has failed, so it is cancelled and the
    // caller's fallback mode takes over. Otherwise a route starts.
    if (a.mode == 4) {
      CancelRoute(c, hero);
      kAiStSetMode(c, controller, fallback);
    } else {
      kAiStSetMode(c, controller, 4);
      // The destination object sits inside the controller and is handed the address of the point,
      // not a copy of its coordinates.
      const uint32_t d = controller + kAiDestination;
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(d, kDestinationPointSlot), d, destination);
    }
  }
}
GUEST_ROUTINE(kAiDefaultHandleStuckAt, AiDefaultStateHandleStuck, guest::Thiscall);

void AiDefaultStateUpdate(X86Context& c, uint32_t self, uint32_t pad) {
  AiDefaultStateView& s = memory::Ref<AiDefaultStateView>(self);
  const uint32_t hero = s.base.owner, controller = s.base.controller;
  HeroAiController& a = AiController(controller);
  HeroCharacter& h = Hero(hero);
  const int32_t tick = state::GameTick.Get();
  if (h.hoverMode != 0) {
    // The ground height is refreshed on even ticks, and odd ticks work with the stored value.
    if ((tick & 1) == 0) kUpdateGroundHeight(c, hero);
    const Vec3f p = StatesPosition(c, hero);
    const double lift = fpu::Round(c, double(p.z) - h.groundHeight);
    if ((h.heroFlags & 1) != 0) {
      guest::StackFrame frame(c);
      const uint32_t at = frame.Alloc(12);
      // Takes a kAiHoverSettle share of the remaining lift off, so the steps shrink as the hero
      // nears the ground height.
      memory::Ref<Vec3f>(at) = Vec3f{p.x, p.y, float(fpu::Round(c, p.z - fpu::Round(c, lift * kAiHoverSettle())))};
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(hero, kSetPositionSlot), hero, at);
    } else if ((tick & 1) != 0) {
      const double g = core::kObjectGroundHeight(c, memory::Load32(kLevelWord), hero);
      const double height = guest::CallAt<Thiscall, float(uint32_t)>(c, core::VirtualSlot(hero, kHeightSlot), hero);
      // With a height of 2 and a share of 0.5 the limit is 1: a hero at 1.5 over ground at 0.6 is
      // 0.9 up and dives. Returning skips the move of this update.
      if (fpu::Round(c, p.z - g) < fpu::Round(c, height * kHalfChance())) {
        components::kRequestState(c, hero, kStateDive);
        return;
      }
    }
  }
  // Read once, so the throw below suits the mode this update began with, even if the animation or
  // move call changes the field.
  const int32_t carry = h.carryMode;
  if (carry == 2 || carry == 5) {
    const uint32_t target = ControllerTarget(c, controller);
    if (target != 0) StatesTurnTowards(c, hero, StatesPosition(c, target));
    const uint16_t events = components::kUpdateAnimation(c, hero, 1.0f);
    kMoveStep(c, hero, 5, pad, 0);
    if ((events & kEventAction) != 0) {
      if (carry == 2) {
        const double x = memory::LoadF32(pad + 24), y = memory::LoadF32(pad + 28);
        // The length of the pad's two-part vector, for example 0.3 and 0.4 giving 0.5, is passed
        // on as raw bits.
        const float length = float(std::sqrt(fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y))));
        uint32_t bits = 0;
        std::memcpy(&bits, &length, 4);
        kAiStThrowCarriedObject(c, hero, bits, 0.0f);
      } else {
        kHeroCharacterThrowGrabbedCharacter(c, hero);
      }
    }
    // Both events can arrive in one update; the throw then comes first. Returning here leaves a
    // waiting command unconsumed for a later update.
    if ((events & kEventEnd) != 0) kRequestSubState(c, hero, 0);
    return;
  }
  const int32_t command = kAiStConsumeCommand(c, controller);
  if (command == 3) s.subMode = 3;
  // Command 3 switches to the route sub-mode and is decided on at once. Another nonzero command
  // skips the decisions and goes straight to the move.
  if (command == 0 || command == 3) {
    const double gapToFollow = memory::LoadF32(controller + kAiBlackboard + 80);
    switch (s.subMode) {
      case 0: {
        // Following starts beyond nearDistance plus the margin and ends at nearDistance minus the
        // margin. With 4 and 1 that is above 5 and at most 3, so a hero between the two does not
        // flip back and forth.
        const double limit = fpu::Round(c, double(a.nearDistance) + kFollowMargin());
        if (limit < gapToFollow ||
            components::kIsOutsideViewPlanes(c, StatesCall(c, hero, kPositionSlot), 0.0f) != 0) {
          s.subMode = 1;
          kAiStSetMode(c, controller, 1);
        } else if (kAiStTryEngage(c, controller)) {
          s.subMode = 2;
          kAiStSetMode(c, controller, 2);
        }
        break;
      }
      case 1: {
        // Unlike the same switch from the free sub-mode, this one returns without a move.
        if (fpu::Round(c, double(a.nearDistance) + kFollowMargin()) > gapToFollow && kAiStTryEngage(c, controller)) {
          s.subMode = 2;
          kAiStSetMode(c, controller, 2);
          return;
        }
        if (a.mode == 0) kAiStSetMode(c, controller, 1);
        AiDefaultStateHandleStuck(c, self, 1, controller + offsetof(HeroAiController, followPoint));
        if (fpu::Round(c, double(a.nearDistance) - kFollowMargin()) >= gapToFollow &&
            components::kIsOutsideViewPlanes(c, StatesCall(c, hero, kPositionSlot), 0.0f) == 0) {
          // Handling a stuck hero may have left a route running, which would go on steering after
          // the follow has ended.
          if (a.mode == 4) CancelRoute(c, hero);
          kAiStSetMode(c, controller, 0);
          s.subMode = 0;
        }
        break;
      }
      case 2: {
        const uint32_t target = ControllerTarget(c, controller);
        if (target != 0) {
          if (kAiStCheckActionRange(c, controller)) {
            kAiStExecuteAction(c, controller);
            s.subMode = 0;
            return;
          }
          // Mode 0 here means the controller has given up on the engagement.
          if (a.mode == 0) {
            s.subMode = 0;
            return;
          }
          // Passes the address the target's position slot returned; if a route fails, mode 2
          // resumes the engagement.
          AiDefaultStateHandleStuck(c, self, 2, StatesCall(c, target, kPositionSlot));
        } else {
          // Even without a target the action gets one last check before the sub-mode returns to
          // free, and the move below still runs.
          if (kAiStCheckActionRange(c, controller)) kAiStExecuteAction(c, controller);
          s.subMode = 0;
          kAiStSetMode(c, controller, 0);
        }
        break;
      }
      case 3:
        if (a.mode == 0) s.subMode = 0;
        break;
      default: break;
    }
  }
  AiDefaultStateMoveHero(c, self, pad);
}
GUEST_ROUTINE(kAiDefaultUpdateAt, AiDefaultStateUpdate, guest::Thiscall);

}  // namespace hero
