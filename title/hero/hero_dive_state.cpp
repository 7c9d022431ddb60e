// The dive: a fall with an extra pull each step through the locomotion step, the jump chained
// from it while the countdown runs, and hero 4's spinning hop that strikes every ten ticks.

#include "title/hero/hero_dive_state.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4A0C> kDiveTrailWidth;
// Passed twice in a row to the trail call, as its last two arguments.
constexpr guest::ImageConstant<float, 0x1B49F4> kDiveTrailValue;
constexpr guest::ImageConstant<float, 0x1B479C> kDiveSpinFall;
constexpr guest::ImageConstant<float, 0x1BD250> kDiveHop;
constexpr guest::ImageConstant<float, 0x1BD24C> kDiveBlend;
constexpr guest::ImageConstant<float, 0x1BD254> kDiveWingBlend;
constexpr guest::ImageConstant<float, 0x1BD268> kDiveModelTilt;
constexpr guest::ImageConstant<float, 0x1BD264> kDiveModelTurn;
constexpr guest::ImageConstant<float, 0x1BD260> kDiveSpinPull;
// Lower bound for the vertical velocity at the end of the spin; zero is the upper one. The plain
// fall has no such clamp.
constexpr guest::ImageConstant<float, 0x1BD244> kDiveFastestFall;
constexpr guest::ImageConstant<float, 0x1B4B34> kDiveSpinReach;
constexpr guest::ImageConstant<float, 0x1B4948> kDiveSpinScale;
constexpr guest::ImageConstant<float, 0x1BD25C> kDivePull;
constexpr guest::ImageConstant<float, 0x1BD258> kDiveWingHeight;

// Byte offsets in the dive state's own object, unlike most of the offsets below, which count from
// the hero, its model or the pad.
constexpr uint32_t kDiveStartTick = 8, kDiveSpinEnd = 12, kDiveByte28 = 28;
// One 32-bit button mask per player, indexed by player number.
constexpr uint32_t kDiveJumpButtons = 0x2C43E8;
constexpr uint32_t kDivePressed = 16;
constexpr uint32_t kDivePlayerStats = 0x449C68;
// Distance between two players' records, so player 1's begins 1452 bytes after the base.
constexpr uint32_t kDivePlayerStatsBytes = 1452;
constexpr uint32_t kDiveSpinHitWord = 0x04000000;
constexpr uint32_t kDiveJumpKind = 1420;   // word +16 of the state-6 object
constexpr uint32_t kDiveJumpFromDive = 1444;  // byte +40 of the state-6 object
constexpr uint32_t kDiveModelFloats = 928;
constexpr uint32_t kDiveTargetList = 432;
constexpr uint32_t kDiveRenderFlag = 104;
constexpr uint32_t kDiveRenderPartSlot = 38;
constexpr uint32_t kDivePositionSlot = 1;
constexpr int32_t kDiveSpinHero = 4, kDiveWingHero = 2;
constexpr int32_t kDiveSpinPhase = 2;
constexpr int32_t kDiveSpinEntry = 22;
constexpr int32_t kDiveStrikeEvery = 10;

// The part of a trail call that differs from one trail to the next; width, the argument 50 and the
// closing pair are the same for all three.
struct DiveTrail {
  uint32_t a, b, c, length, red, green, blue;
};
constexpr DiveTrail kDiveTrails[] = {
    {20, 4, 6, 2500, 64, 15, 15}, {20, 5, 7, 2500, 64, 15, 15}, {20, 3, 2, 200, 102, 102, 0}};

uint32_t DiveRenderPart(X86Context& c, uint32_t hero) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(hero, kDiveRenderPartSlot), hero);
}

// Looked up through the player slot on each call; the hero object itself is not asked for its
// index.
int32_t DiveHeroIndex(uint32_t hero) { return PlayerSlotOf(Hero(hero).player).heroIndex; }

double Gravity() { return kStateGravity.Get(); }

// Reads the motion member's velocity, lowers its vertical part and writes it back.
Vec3f MotionVelocity(X86Context& c, uint32_t hero) {
  // Only a read: slot 5 of the motion member gets a 12-byte buffer and returns the address to read
  // from. The caller applies the pull and sets the new velocity. Returning the vector by value
  // keeps the result independent of this frame's buffer.
  const uint32_t motion = HeroMotion(c, hero);
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  const uint32_t got = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(motion, 5), motion, out);
  return memory::Ref<Vec3f>(got);
}

void SetModelFloats(uint32_t hero, float a, float b, float cc) {
  const uint32_t model = Hero(hero).model;
  // A hero without a model is passed over, so Exit and Update can call this without a check.
  if (model == 0) return;
  memory::StoreF32(model + kDiveModelFloats, a);
  memory::StoreF32(model + kDiveModelFloats + 4, b);
  memory::StoreF32(model + kDiveModelFloats + 8, cc);
}

}  // namespace

void HeroTwoRenderSwitchOff(X86Context& c, uint32_t hero) {
  // Update folds the wings only while this byte is set, so clearing it keeps later updates from
  // coming back here.
  memory::Store8(hero + kDiveRenderFlag, 0);
  const uint32_t part = DiveRenderPart(c, hero);
  // The radius is halved only if bit 0 of slot 7's answer is set, 96 becoming 48. It is asked
  // before slot 8 receives its 0.
  if (guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(part, 7), part) & 1) {
    Hero(hero).base.drawRadius = uint8_t(Hero(hero).base.drawRadius >> 1);
  }
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(part, 8), part, 0);
}

// Clears the chain count, then shares the rest with the second entry. An object built through
// ConstructTable alone keeps whatever chain count it had.
uint32_t DiveState::Construct(uint32_t self) {
  memory::Store32(self + kDiveChainField, 0);
  return ConstructTable(self);
}
GUEST_ROUTINE(kDiveConstructAt, DiveState::Construct, guest::Thiscall);

uint32_t DiveState::ConstructTable(uint32_t self) {
  memory::Store32(self, kDiveStateVtable);
  memory::Store8(self + kDiveByte28, 0);
  return self;
}
GUEST_ROUTINE(kDiveConstructTableAt, DiveState::ConstructTable, guest::Thiscall);

// Chooses between hero 4's spin and an ordinary dive. The chain count at +16 must be in place
// beforehand, since it is read here and decides the branch.
void DiveState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  Hero(hero).hoverMode = 0;
  memory::Store32(self + kDiveStartTick, uint32_t(StateTick()));
  const int32_t carry = kGetSubState(c, hero);
  // Sub-state 1 takes entry 30 and 4 takes entry 52; any other value, such as 0 or 2, takes 23.
  const int32_t entry = carry == 1 ? 30 : carry == 4 ? 52 : 23;
  const int32_t index = DiveHeroIndex(hero);
  const uint32_t player = hero + kHeroAnimationPlayer;
  // Hero 4 spins only with a chain count of exactly zero; any other count gives it the ordinary
  // dive animation.
  if (index == kDiveSpinHero && int32_t(memory::Load32(self + kDiveChainField)) == 0) {
    const uint32_t spin = HeroAnimationEntry(hero, kDiveSpinEntry);
    animation::kAnimationPlayerPushBlended(c, player, spin, kStateBlend(), 0x846);
    for (const DiveTrail& t : kDiveTrails) {
      components::kAttachTrailComponentMode3(c, hero, t.a, t.b, t.c, t.length, kDiveTrailWidth(), t.red, t.green, t.blue, 50,
                       kDiveTrailValue(), kDiveTrailValue());
    }
    // A fall rate of its own, gravity times a factor: -2 * 0.5 gives -1.
    SetHeroVerticalStep(c, hero, float(fpu::Round(c, Gravity() * kDiveSpinFall())));
    guest::StackFrame frame(c);
    const uint32_t hop = frame.Alloc(12);
    // A purely vertical offset, applied at once as a move with collision and not as a velocity.
    memory::Ref<Vec3f>(hop) = {0.0f, 0.0f, kDiveHop()};
    core::kMoveWithCollision(c, hero, hop, 0, 0, 0, 0);
    // Start tick plus animation length: 100 and 14 give 114. Update begins the spin's descent one
    // tick before that.
    memory::Store32(self + kDiveSpinEnd, memory::Load32(self + kDiveStartTick) +
                                             uint32_t(int32_t(animation::kAnimationLength(c, spin))));
  } else {
    const uint32_t animation = HeroAnimationEntry(hero, entry);
    if (index == kDiveSpinHero) {
      animation::kAnimationPlayerPushBlended(c, player, animation, kDiveBlend(), 0x46);
    } else if (index == kDiveWingHero) {
      const int32_t previous = Hero(hero).previousState;
      // Coming from hover or power use, hero 2 keeps its wings out; Update then folds them near
      // the floor.
      if (previous != kStateHover && previous != kStatePowerUse) HeroTwoRenderSwitchOff(c, hero);
      animation::kAnimationPlayerPushBlended(c, player, animation, kDiveWingBlend(), 0x806);
    } else {
      animation::kAnimationPlayerPushBlended(c, player, animation, kDiveBlend(), 0x846);
    }
  }
  memory::Store8(self + kDiveByte28, 0);
  // Hero 4 is left out in both branches. In the spin this call would overwrite the step set above.
  if (index != kDiveSpinHero) SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
}
GUEST_ROUTINE(kDiveEnterAt, DiveState::Enter, guest::Thiscall);

// Undoes what the dive left on the hero: the model floats written by each update, the targets
// collected for the spin, and a vertical step that may still be the spin's.
void DiveState::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  SetModelFloats(hero, 0.0f, 0.0f, 0.0f);
  memory::Store8(self + kDiveByte28, 0);
  math::kReleaseLinks(c, hero + kDiveTargetList);
  SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
}
GUEST_ROUTINE(kDiveExitAt, DiveState::Exit, guest::Thiscall);

// Order matters: velocity and strikes come first, then the move step, then the wing test on the
// position after that step, and last the chained jump and its countdown.
void DiveState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  SetModelFloats(hero, 0.0f, kDiveModelTilt(), kDiveModelTurn());
  const int32_t index = DiveHeroIndex(hero);
  const int32_t player = Hero(hero).player;
  guest::StackFrame frame(c);
  if (index == kDiveSpinHero && int32_t(memory::Load32(hero + kDiveJumpKind)) == kDiveSpinPhase) {
    // A held hero 4 gets no strike and no descent in the spin, but the move step and the countdown
    // below still run.
    if (Hero(hero).holdMovement == 0) {
      // Counted on the running tick, not from the start of the dive: one begun at tick 103 can
      // first strike at 110.
      if (StateTick() % kDiveStrikeEvery == 0) {
        kHeroCharacterCollectMeleeTargets(c, hero, 0.0f);
        // Only the first node's target is struck, however many were collected; an empty list or a
        // null target strikes nothing.
        const uint32_t node = memory::Load32(hero + kDiveTargetList);
        const uint32_t target = node != 0 ? memory::Load32(node + 12) : 0;
        if (target != 0) {
          const int32_t v = kGetLevelIntStat(c, kDivePlayerStats + kDivePlayerStatsBytes * uint32_t(player), 0, 1);
          // Both ends of the damage range get the same value before the strike, so a stat of 37
          // leaves 37 to 37.
          PlayerSlotOf(player).damageMin = v;
          PlayerSlotOf(player).damageMax = v;
          kHeroCharacterStrikeTarget(c, hero, target, 0.0f, kDiveSpinHitWord, 0);
        }
      }
      if (StateTick() >= int32_t(memory::Load32(self + kDiveSpinEnd)) - 1) {
        Vec3f v = MotionVelocity(c, hero);
        // With gravity -2 and a pull of 3, the subtraction adds 6: a velocity of 3 becomes 9 and
        // is cut to 0, while -12 becomes -6 and is raised to a bound of -5.
        double z = fpu::Round(c, v.z - fpu::Round(c, Gravity() * kDiveSpinPull()));
        if (z < kDiveFastestFall()) z = kDiveFastestFall();
        if (z > 0.0) z = 0.0;
        SetHeroVelocity(c, hero, v.x, v.y, float(z));
        const uint32_t d = frame.Alloc(12);
        camera::kDirectionFromAngle16(c, hero, d);
        Vec3f& dv = memory::Ref<Vec3f>(d);
        const double reach = kDiveSpinReach(), scale = kDiveSpinScale();
        // Two multiplications, each rounded by itself. Folding reach and scale into one factor
        // could change the last bits of the result.
        dv = {float(fpu::Round(c, fpu::Round(c, dv.x * reach) * scale)),
              float(fpu::Round(c, fpu::Round(c, dv.y * reach) * scale)),
              float(fpu::Round(c, fpu::Round(c, dv.z * reach) * scale))};
        core::kMoveWithCollision(c, hero, d, 0, 0, 0, 0);
      }
    }
  } else {
    // The ordinary pull, also used by hero 4 outside the spin phase; being held makes no
    // difference here. With gravity -2 and a pull of 2, -3 becomes 1.
    const Vec3f v = MotionVelocity(c, hero);
    SetHeroVelocity(c, hero, v.x, v.y, float(fpu::Round(c, v.z - fpu::Round(c, Gravity() * kDivePull()))));
  }

  const int32_t carry = kGetSubState(c, hero);
  kMoveStep(c, hero, carry == 1 || carry == 4 ? 6 : 0, pad, 0);

  if (index == kDiveWingHero && memory::Load8(hero + kDiveRenderFlag) != 0) {
    const double z = memory::Ref<Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(
                                            c, StateVirtual(hero, kDivePositionSlot), hero))
                         .z;
    const uint32_t part = DiveRenderPart(c, hero);
    const double floor = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(part, 15), part);
    // Measured from the floor height the part reports: 2 above it with a limit of 1.5 keeps the
    // wings out, 1 above folds them.
    if (fpu::Round(c, z - floor) < kDiveWingHeight()) HeroTwoRenderSwitchOff(c, hero);
  }

  const int32_t chain = int32_t(memory::Load32(self + kDiveChainField));
  if (Hero(hero).hoverMode == 0 && chain > 0 &&
      (memory::Load32(pad + kDivePressed) & memory::Load32(kDiveJumpButtons + 4 * uint32_t(player))) != 0) {
    // Asked again after the move step, so a sub-state changed during the step counts.
    const int32_t mode = kGetSubState(c, hero);
    // Sub-states other than 1 and 4 may always jump. In those two, bit 0 of the hero's flags is
    // required, and hero 4 is refused even with it.
    if ((index != kDiveSpinHero && (Hero(hero).heroFlags & 1) != 0) || (mode != 1 && mode != 4)) {
      components::kRequestState(c, hero, kStateJump);
      memory::Store8(hero + kDiveJumpFromDive, 1);
    }
  }
  // Counts down on every update, jump or not. A count of 15 leaves fifteen updates in which a
  // press counts, the last with the count at 1; zero or less is stored as 0.
  memory::Store32(self + kDiveChainField, uint32_t(chain >= 2 ? chain - 1 : 0));
}
GUEST_ROUTINE(kDiveUpdateAt, DiveState::Update, guest::Thiscall);

}  // namespace hero
