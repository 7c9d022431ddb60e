// Hero state 1's object: the start of a combo, the state's enter, exit and change test, and
// the small methods the combo's update shares (targets, facing, step variants, trail effects,
// the sweep of a carried object and the start sound).

#include "title/hero/melee_attack_state.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/player_slots.h"
#include "title/hero/player_stats.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/hero/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kMeleeAtan2Angle16;

constexpr guest::ImageConstant<float, 0x1B3D70> kMeleeOne;
constexpr guest::ImageConstant<float, 0x1B4A24> kMeleeBlend;
constexpr guest::ImageConstant<float, 0x1B4944> kMeleeTwo;
constexpr guest::ImageConstant<float, 0x1B4FC8> kMeleeHeavySpeed;
constexpr guest::ImageConstant<float, 0x1B49FC> kMeleeCarrySpeed;
constexpr guest::ImageConstant<float, 0x1B5910> kMeleeMarkerStart;
constexpr guest::ImageConstant<float, 0x1B7B10> kMeleeHeavyRadius;
constexpr guest::ImageConstant<float, 0x1B4990> kMeleeHalf;
constexpr guest::ImageConstant<float, 0x1B49E0> kMeleeSweepReach;
constexpr guest::ImageConstant<float, 0x1B4948> kMeleeArcA;
constexpr guest::ImageConstant<float, 0x1BD1CC> kMeleeArcB;
constexpr guest::ImageConstant<float, 0x1B83D4> kMeleeBigRadius;
constexpr guest::ImageConstant<float, 0x1B7F50> kMeleeBigWeight;

constexpr uint32_t kMeleeMarkerFloat = 0x44A99C;
constexpr uint32_t kMeleeSeedWord = 0x2AFA2C;
constexpr uint32_t kMeleeRandomState = 0x2AFA28;
constexpr uint32_t kMeleePowerModeType = 0x1E3770;
constexpr uint32_t kMeleeSoundPack = 0x1B47DC;
constexpr uint32_t kMeleeSoundName = 0x1BD1D0;
constexpr uint32_t kMeleeHeroByte16 = 16;
constexpr uint32_t kMeleeHeroByte104 = 104;
constexpr uint32_t kMeleePlayer = 164;
constexpr uint32_t kMeleeTrackCount = 168;
constexpr uint32_t kMeleeTargetList = 432;
constexpr uint32_t kMeleeAnimationTable = 608;
constexpr uint32_t kMeleeNoJumpByte = 983;
// The slot constants index the method tables of different objects, so equal numbers are unrelated:
// slot 2 sets the heading on a hero, gives the handle on a holder and finds a component on a
// component list.
constexpr uint32_t kMeleePositionSlot = 1;
constexpr uint32_t kMeleeSetHeadingSlot = 2;
constexpr uint32_t kMeleeRadiusSlot = 5;
constexpr uint32_t kMeleeHeightSlot = 7;
constexpr uint32_t kMeleeShapeSlot = 34;
constexpr uint32_t kMeleeShapeVerticalSlot = 8;
constexpr uint32_t kMeleeHolderSlot = 36;
constexpr uint32_t kMeleeHolderHandleSlot = 2;
constexpr uint32_t kMeleeHolderHoldsSlot = 6;
constexpr uint32_t kMeleeRenderPartSlot = 38;
constexpr uint32_t kMeleeComponentListSlot = 41;
constexpr uint32_t kMeleeFindComponentSlot = 2;
constexpr uint32_t kMeleeSpeedFactorSlot = 13;
constexpr uint32_t kMeleeDefeatedBit = 0x800000;
constexpr uint32_t kMeleeOutOfIndexBit = 0x200;
constexpr uint32_t kMeleePlayFlags = 0x802;
constexpr int32_t kMeleeThrowState = 7;

MeleeAttackState& Melee(uint32_t self) { return memory::Ref<MeleeAttackState>(self); }
// An object's first word points to its method table, whose entries are 4 bytes wide; slot 36 is
// therefore read at byte 144.
uint32_t MeleeVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t MeleeCallSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, MeleeVirtual(object, slot), object);
}
// The carry holder's holding test answers a byte: the rest of the result register is not its
// answer.
bool MeleeHolderHolds(X86Context& c, uint32_t holder) {
  return guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, MeleeVirtual(holder, kMeleeHolderHoldsSlot), holder) != 0;
}
double MeleeCallFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, MeleeVirtual(object, slot), object);
}
// The slot answers with the address of a vector. Returning it by value takes a copy, so a later
// call that moves the object does not change a position already read.
Vec3f MeleeObjectPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(MeleeCallSlot(c, object, kMeleePositionSlot));
}
// A handle's first word is a link node, and the node keeps its object at byte 12. An empty handle
// gives 0, so callers test the handle before they read through the result.
uint32_t MeleeHandleTarget(uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  return node != 0 ? memory::Load32(node + 12) : 0;
}
// Table entries are 8 bytes wide with the animation in the second word, so index 54 is read at
// byte 436. A zero means that the hero has no animation there. StartEffects passes the first word
// of the same entry to the trail.
uint32_t MeleeAnimation(uint32_t hero, int32_t i) {
  return memory::Load32(memory::Load32(hero + kMeleeAnimationTable) + 8 * uint32_t(i) + 4);
}
int32_t MeleeHeroIndex(uint32_t hero) { return PlayerSlotOf(Hero(hero).player).heroIndex; }
uint32_t MeleeComponentList(X86Context& c, uint32_t hero) { return MeleeCallSlot(c, hero, kMeleeComponentListSlot); }
// Turns animation frames into game ticks and drops the fraction: 10 frames at speed 1.5 give 6
// ticks. The speed must not be zero.
int32_t MeleeTicks(double frames, float speed) { return fpu::Truncate(fpu::Round(frames / double(speed))); }
// Both operands are narrowed to 16 bits first, and n must not be zero. Steps are numbered from 1,
// so callers add 1 to the result: with n = 4, Mod(s, n) + 1 takes step 4 back to step 1, and Mod(s
// + 1, n) + 1 takes step 1 to step 3.
int16_t MeleeMod(int32_t a, int32_t n) { return int16_t(int16_t(a) % int16_t(n)); }

// Hero 2's render part dims while it attacks.
void MeleeDimHeroTwo(X86Context& c, uint32_t hero) {
  const uint32_t part = MeleeCallSlot(c, hero, kMeleeRenderPartSlot);
  const uint32_t flags = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, MeleeVirtual(part, 7), part);
  // The byte at 16 is halved, for example from 255 to 127, only if bit 0 of the part's flags is
  // set. The flags are read before slot 8 is called on the same part, and the byte at 104 is
  // cleared in either case.
  if ((flags & 1) != 0) memory::Store8(hero + kMeleeHeroByte16, uint8_t(memory::Load8(hero + kMeleeHeroByte16) >> 1));
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, MeleeVirtual(part, 8), part, 0);
  memory::Store8(hero + kMeleeHeroByte104, 0);
}

}  // namespace

// The player's attack speed with the hero-4 rules, and the speed through the component list.
void MeleeRefreshSpeed(X86Context& c, uint32_t self) {
  MeleeAttackState& m = Melee(self);
  const uint32_t hero = m.owner;
  const float base = PlayerSlotOf(Hero(hero).player).attackSpeed;
  m.baseSpeed = base;
  const int32_t carry = Hero(hero).carryMode;
  const bool carrying = carry == 4 || carry == 1;
  // The hero index comes from the player's slot. Heroes other than index 4 keep the plain attack
  // speed, whatever they carry.
  if (MeleeHeroIndex(hero) == 4) {
    const uint32_t list = MeleeComponentList(c, hero);
    if (guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, MeleeVirtual(list, kMeleeFindComponentSlot), list,
                                                               kMeleePowerModeType) != 0) {
      Melee(self).baseSpeed = float(fpu::Round(c, double(base) * kMeleeTwo()));
      // Carrying multiplies the unscaled base again, so this factor replaces the one from the line
      // above and does not stack on it.
      if (carrying) Melee(self).baseSpeed = float(fpu::Round(c, double(base) * kMeleeHeavySpeed()));
    } else if (carrying) {
      Melee(self).baseSpeed = float(fpu::Round(c, double(base) * kMeleeCarrySpeed()));
    }
  }
}

// Kept apart from the base speed: Begin stores the product in speed and leaves baseSpeed without
// this factor.
double MeleeSpeedFactor(X86Context& c, uint32_t hero) {
  return MeleeCallFloat(c, MeleeComponentList(c, hero), kMeleeSpeedFactorSlot);
}

// Initialises the three handles before anything is stored in them, then empties them. The step
// count of 4 holds until Begin counts the real animations. The owner is not written here, yet
// Begin and the other methods read it first, so it must be set before they run.
uint32_t MeleeAttackState::Construct(X86Context& c, uint32_t self) {
  MeleeAttackState& m = Melee(self);
  m.vtable = kMeleeAttackStateVtable;
  math::kObjectHandleInit(c, self + offsetof(MeleeAttackState, target));
  math::kObjectHandleInit(c, self + offsetof(MeleeAttackState, previousTarget));
  math::kObjectHandleInit(c, self + offsetof(MeleeAttackState, victim));
  Melee(self).finisher = Melee(self).thrust = Melee(self).positiveArc = 0;
  Melee(self).frameCount = 0;
  Melee(self).speed = Melee(self).baseSpeed = kMeleeOne();
  Melee(self).firstNode = 0;
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, target), 0);
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, previousTarget), 0);
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, victim), 0);
  Melee(self).repeats = 0;
  Melee(self).stepCount = 4;
  return self;
}
GUEST_ROUTINE(kMeleeConstructAt, MeleeAttackState::Construct, guest::Thiscall);

// Prepares a whole attack: it resets the combo, picks an animation from the kind and the hover
// mode, takes the first collected target, works out speed and timing, and starts animation,
// effects and sound. The order matters, since the timing divides by the refreshed speed, and
// StartEffects and PlayStartSound read the stored kind.
void MeleeAttackState::Begin(X86Context& c, uint32_t self, int32_t kind, uint8_t request) {
  const uint32_t hero = Melee(self).owner;
  {
    MeleeAttackState& m = Melee(self);
    // Stays at -1 if the chosen animation is missing, because the hit time is set only in the
    // branch that has one.
    m.nextHitTick = -1;
    m.waiting = 0;
    m.comboCount = 1;
    m.stepIndex = 1;
    m.finisher = 0;
    m.frameIndex = 0;
  }
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, victim), 0);
  memory::Store32(kMeleeMarkerRecord, 0);
  Melee(self).frameCount = 0;
  Melee(self).repeats = 0;
  if (MeleeHeroIndex(hero) == 2) MeleeDimHeroTwo(c, hero);

  const bool hover = Hero(hero).hoverMode != 0;
  // The first of four neighbouring animation indexes for this kind. Kinds other than 1, 6 and 7
  // share the last pair, 58 on the ground and 99 while hovering.
  int32_t b;
  if (kind == 1) {
    b = hover ? 95 : 54;
  } else if (kind == 7) {
    // Set for kind 7 and not cleared for the others; they rely on Construct and Exit having reset
    // it.
    Melee(self).thrust = 1;
    b = hover ? 79 : 25;
  } else if (kind == 6) {
    b = hover ? 91 : 44;
  } else {
    b = hover ? 99 : 58;
  }
  Melee(self).firstNode = 0;
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, target), 0);
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, previousTarget), 0);
  // The target handles are emptied before the collection, so an empty list leaves the attack
  // without a target and firstNode at 0. Otherwise the head of the list becomes the target.
  kHeroCharacterCollectMeleeTargets(c, hero, 0.0f);
  if (const uint32_t node = memory::Load32(hero + kMeleeTargetList)) {
    Melee(self).firstNode = node;
    math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, target), memory::Load32(node + 12));
  }
  int8_t variants = 0;
  // Counts the filled entries among the four from b on. It must run before b is changed below, or
  // the window would shift by one on odd ticks. AdvanceStepIndex later wraps its steps at this
  // count, which can be 0.
  for (int32_t i = b; i < b + 4; ++i) variants += MeleeAnimation(hero, i) != 0 ? 1 : 0;
  Melee(self).stepCount = variants;
  const int32_t tick = state::GameTick.Get();
  // On the ground, kinds 1 and 2 alternate between two opening animations by the parity of the
  // tick: 54 or 55, and 58 or 59. Both bases are even, so the OR adds the parity bit.
  if (!hover && (kind == 1 || kind == 2)) b = (tick & 1) | (kind == 1 ? 54 : 58);

  MeleeRefreshSpeed(c, self);
  Melee(self).speed = float(fpu::Round(c, double(Melee(self).baseSpeed) * MeleeSpeedFactor(c, hero)));
  Melee(self).kind = uint8_t(kind);
  Melee(self).animationIndex = int8_t(b);
  Melee(self).startTick = tick;
  const uint32_t animation = MeleeAnimation(hero, b);
  if (animation == 0) {
    // Without an animation the attack ends at the next tick, and a duration of -1 marks that there
    // is nothing to time.
    Melee(self).duration = -1;
    Melee(self).endTick = tick + 1;
  } else {
    const uint32_t stats = PlayerStatsAddress(Hero(hero).player);
    // Fills the frames array from the player's stats for this animation index; the number of
    // values is kept in 8 bits.
    Melee(self).frameCount = int8_t(kGetValueList(c, stats, self + offsetof(MeleeAttackState, frames), b));
    // The hit time is a tick count without the start added, while endTick is absolute. At speed
    // 1.5, a first frame of 12 gives 8, and a length of 30 gives a duration of 20, so an attack
    // begun at tick 100 ends at tick 120.
    Melee(self).nextHitTick = MeleeTicks(Melee(self).frames[0], Melee(self).speed);
    const int32_t d = MeleeTicks(animation::kAnimationLength(c, animation), Melee(self).speed);
    Melee(self).endTick = tick + d;
    Melee(self).duration = d;
    animation::kAnimationPlayerPlay(c, hero + kMeleePlayer, animation, kMeleeBlend(), kMeleeBlend(), kMeleePlayFlags);
    StartEffects(c, self, animation, b);
  }
  // Runs even if no animation was found, unlike the effects above.
  PlayStartSound(c, self);
  Melee(self).history[0] = Melee(self).history[1] = Melee(self).history[2] = 0;
  Melee(self).buffered = 0;
  // The state change is asked for last, once all fields of the attack are filled in. With a zero
  // request the attack is set up without it.
  if (request != 0) components::kRequestState(c, hero, kStateMelee);
}
GUEST_ROUTINE(kMeleeBeginAt, MeleeAttackState::Begin, guest::Thiscall);

void MeleeAttackState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = Melee(self).owner;
  // A hovering hero first gets a fresh ground height, and its shape is then passed a vertical
  // value of 0.
  if (Hero(hero).hoverMode != 0) {
    kUpdateGroundHeight(c, hero);
    const uint32_t shape = MeleeCallSlot(c, hero, kMeleeShapeSlot);
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, MeleeVirtual(shape, kMeleeShapeVerticalSlot), shape, 0.0f);
  }
  Melee(self).waiting = 0;
  memory::Store32(kMeleeMarkerRecord, 0);
  memory::StoreF32(kMeleeMarkerFloat, kMeleeMarkerStart());
  // Reseeds the random state from the elapsed time. The hero voice lines draw their variants from
  // this same word, so entering the state changes their sequence too.
  memory::Store32(kMeleeRandomState, platform::kGetElapsedTime(c));
}
GUEST_ROUTINE(kMeleeEnterAt, MeleeAttackState::Enter, guest::Thiscall);

// Lets go of what the attack held: the mark on the victim, the links of the target list and the
// per-attack flags. Which steps run depends on the hero's pending state, so that must already name
// the state to come.
void MeleeAttackState::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = Melee(self).owner;
  // On a change to the throw state the victim keeps its mark, as the hold goes on. Otherwise bit
  // 0x200 is taken out of its state mask, unless the victim is defeated, in which case the mask is
  // left alone.
  if (Melee(self).victim != 0 && Hero(hero).pendingState != kMeleeThrowState) {
    const uint32_t victim = MeleeHandleTarget(self + offsetof(MeleeAttackState, victim));
    const core::GameObject& v = memory::Ref<core::GameObject>(victim);
    if ((v.stateMaskLow & kMeleeDefeatedBit) == 0) {
      core::kSetStateMask(c, victim, v.stateMaskLow & ~kMeleeOutOfIndexBit, v.stateMaskHigh);
    }
  }
  math::kReleaseLinks(c, hero + kMeleeTargetList);
  // Applies only if the hero is defeated while the attack still runs: with an endTick of 120 the
  // count drops at tick 119 but not at tick 120.
  if (Hero(hero).pendingState == kStateDefeated && state::GameTick.Get() < Melee(self).endTick) {
    memory::Store8(hero + kMeleeTrackCount, uint8_t(memory::Load8(hero + kMeleeTrackCount) - 1));
  }
  // Begin sets thrust for kind 7 and does not clear it for other kinds, so without this reset the
  // next attack would sweep as a thrust.
  Melee(self).thrust = Melee(self).positiveArc = 0;
  memory::Store32(kMeleeMarkerRecord, 0);
  Melee(self).repeats = 0;
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, previousTarget), 0);
}
GUEST_ROUTINE(kMeleeExitAt, MeleeAttackState::Exit, guest::Thiscall);

// State 2 is refused during a finisher, and a jump is refused while the hero's byte at 983 is set.
// Every other state is allowed.
bool MeleeAttackState::AllowsChangeTo(uint32_t self, int32_t s) {
  if (s == 2) return Melee(self).finisher == 0;
  if (s == kStateJump) return memory::Load8(Melee(self).owner + kMeleeNoJumpByte) == 0;
  return true;
}
GUEST_ROUTINE(kMeleeAllowsChangeToAt, MeleeAttackState::AllowsChangeTo, guest::Thiscall);

uint32_t MeleeAttackState::RefreshTargets(X86Context& c, uint32_t self) {
  const uint32_t hero = Melee(self).owner;
  kHeroCharacterCollectMeleeTargets(c, hero, 0.0f);
  // Read again after the collection, because firstNode is a plain node address and must match the
  // list's present head. An empty list gives 0. The chosen target is not changed, and the result
  // is 0 in every case.
  Melee(self).firstNode = memory::Load32(hero + kMeleeTargetList);
  return 0;
}
GUEST_ROUTINE(kMeleeRefreshTargetsAt, MeleeAttackState::RefreshTargets, guest::Thiscall);

// Turns the hero towards the target in the horizontal plane. Without a target, or with a defeated
// one, the heading stays as it is.
void MeleeAttackState::FaceTarget(X86Context& c, uint32_t self) {
  if (Melee(self).target == 0) return;
  const uint32_t t = MeleeHandleTarget(self + offsetof(MeleeAttackState, target));
  if ((memory::Ref<core::GameObject>(t).stateMaskLow & kMeleeDefeatedBit) != 0) return;
  const uint32_t hero = Melee(self).owner;
  const Vec3f p = MeleeObjectPosition(c, t);
  const Vec3f h = MeleeObjectPosition(c, hero);
  // The y difference goes first, as the arctangent expects, and the height difference is left out.
  // A target straight along +x gives the arguments 0 and a positive number.
  const int32_t heading = kMeleeAtan2Angle16(c, float(fpu::Round(c, double(p.y) - h.y)), float(fpu::Round(c, double(p.x) - h.x)));
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, MeleeVirtual(hero, kMeleeSetHeadingSlot), hero, heading);
}
GUEST_ROUTINE(kMeleeFaceTargetAt, MeleeAttackState::FaceTarget, guest::Thiscall);

void MeleeAttackState::AdvanceStepIndex(X86Context& c, uint32_t self) {
  // The instance seed generator steps and its value goes unused: later power instances
  // draw their seeds after this step.
  memory::Store32(kMeleeSeedWord, memory::Load32(kMeleeSeedWord) * 1664525u + 1013904223u);
  const int32_t tick = state::GameTick.Get();
  // A pseudo-random number from 0 to 65535 made from the tick alone, so it repeats for the same
  // tick and steps no generator. Tick 0 gives 62303 and tick 1 gives 22892. The tests against
  // 0x7FFE and 0x7FFF below split the range almost in half.
  const uint32_t v = (uint32_t(tick) * 1664525u + 1013904223u) & 0xFFFF;
  const uint32_t hero = Melee(self).owner;
  const int32_t n = Melee(self).stepCount;
  if (n == 0) {
    // A kind without any animation: the attack ends at the next tick instead of dividing by 0.
    Melee(self).endTick = tick + 1;
    Melee(self).duration = -1;
    return;
  }
  int32_t s = Melee(self).stepIndex;
  const int32_t combo = Melee(self).comboCount;
  const int32_t carry = Hero(hero).carryMode;
  if (carry == 4) {
    // Moves two steps ahead with wraparound. With four steps, 1 and 3 alternate, and so do 2 and
    // 4.
    s = MeleeMod(s + 1, n) + 1;
  } else if (carry == 1) {
    // The carried object is measured only on the ground; a hovering hero is treated as having a
    // light one. A heavy object pins the attack to step 1, and a light one moves two steps ahead
    // as above.
    bool heavy = false;
    if (Hero(hero).hoverMode == 0) {
      const uint32_t holder = MeleeCallSlot(c, hero, kMeleeHolderSlot);
      const uint32_t object = core::kObjectHandleGet(c, MeleeCallSlot(c, holder, kMeleeHolderHandleSlot));
      heavy = MeleeCallFloat(c, object, kMeleeRadiusSlot) > double(kMeleeHeavyRadius());
    }
    s = heavy ? 1 : MeleeMod(s + 1, n) + 1;
  } else if (Melee(self).history[0] == Melee(self).kind) {
    if (n - 1 > combo || v <= 0x7FFE) {
      s = MeleeMod(s, n) + 1;
    } else {
      s = MeleeMod(s + n / 2, n) + 1;
    }
  } else if (Melee(self).history[0] == 3) {
    s = 2;
  } else if (!(n - 1 > combo) && v >= 0x7FFF) {
    s = MeleeMod(s + 1, n) + 1;
  }
  Melee(self).stepIndex = int8_t(s);
}
GUEST_ROUTINE(kMeleeAdvanceStepIndexAt, MeleeAttackState::AdvanceStepIndex, guest::Thiscall);

// Works out a time x from the animation's length and hands it to each effect. Kinds up to 2 and
// kinds 6 and 7 use half the length, kinds 3 to 5 use the length less 15, and higher kinds use 0.
// A length of 40 gives 20 or 25.
void MeleeAttackState::StartEffects(X86Context& c, uint32_t self, uint32_t animation, int32_t index) {
  const uint32_t hero = Melee(self).owner;
  const int32_t kind = Melee(self).kind;
  int32_t x = 0;
  if (kind <= 2 || kind == 6 || kind == 7) {
    x = math::TruncateSingle(animation::kAnimationLength(c, animation)) >> 1;
  } else if (kind >= 3 && kind <= 5) {
    x = math::TruncateSingle(animation::kAnimationLength(c, animation)) - 15;
  }
  const int32_t heroIndex = MeleeHeroIndex(hero);
  // Returns before any effect is attached, so the trail of a carried object is skipped as well.
  if (heroIndex == 3 && session::kParseGlobalNumberOption(c) == 11 && kIsPower28ProjectileActive(c) != 0) return;
  components::kAttachTrailForHero(c, hero, x, memory::Load32(memory::Load32(hero + kMeleeAnimationTable) + 8 * uint32_t(index)));
  if (kind == 6) {
    const uint32_t holder = MeleeCallSlot(c, hero, kMeleeHolderSlot);
    // The holder must report that it holds something before its handle is resolved. The object
    // then gets a trail with the same time as the hero's.
    if (MeleeHolderHolds(c, holder)) {
      const uint32_t object = core::kObjectHandleGet(c, MeleeCallSlot(c, holder, kMeleeHolderHandleSlot));
      components::kAttachCarriedTrailComponent(c, object, x, 0.0f, 1);
    }
  }
  if (MeleeHeroIndex(hero) == 6) components::kMeleeHeroSixEffect(c, hero, x, 0.0f);
}
GUEST_ROUTINE(kMeleeStartEffectsAt, MeleeAttackState::StartEffects, guest::Thiscall);

// Tests the path of a carried object for the present moment of the attack and drops the object on
// a hit. It is a straight push for a thrust and a turning arc otherwise, both starting at the hero
// and limited by the same reach.
void MeleeAttackState::SweepCarriedObject(X86Context& c, uint32_t self) {
  const uint32_t hero = Melee(self).owner;
  if (Hero(hero).carryMode != 1) return;
  const MeleeAttackState& m = Melee(self);
  // Ticks since the attack began, since endTick less duration is the start. With a duration of 20
  // and an endTick of 120, tick 110 gives 10, which becomes a fraction of 0.5 below.
  const double e = double(state::GameTick.Get() + m.duration - m.endTick);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, hero, d);
  const Vec3f p = MeleeObjectPosition(c, hero);
  const double height = MeleeCallFloat(c, hero, kMeleeHeightSlot);
  const uint32_t s = frame.Alloc(12);
  // The sweep starts above the hero's position by the hero's height times kMeleeHalf.
  memory::Ref<Vec3f>(s) = Vec3f{p.x, p.y, float(fpu::Round(c, double(p.z) + fpu::Round(c, height * double(kMeleeHalf()))))};
  const double fraction = fpu::Round(c, e / double(Melee(self).duration));
  const double reach = fpu::Round(c, double(kMeleeSweepReach()) + kGetReach(c, hero));
  Vec3f sweep;
  if (Melee(self).thrust != 0) {
    // The length of the push rises and then falls again. If kMeleeTwo is 2, a fraction of 0.25
    // gives 0.5, and 0.75 gives 1.5, which is folded back to 0.5.
    double f = fpu::Round(c, fraction * double(kMeleeTwo()));
    if (f > 1.0) f = fpu::Round(c, double(kMeleeTwo()) - f);
    const double r = fpu::Round(c, f * reach);
    const Vec3f dir = memory::Ref<Vec3f>(d);
    sweep = {float(fpu::Round(c, dir.x * r)), float(fpu::Round(c, dir.y * r)), float(fpu::Round(c, dir.z * r))};
  } else {
    // Shifts the fraction so that the arc is centred on the hero's direction. If kMeleeHalf is
    // 0.5, the angle is 0 halfway through the attack and has opposite signs at the start and the
    // end.
    double a = fpu::Round(c, fraction - double(kMeleeHalf()));
    a = fpu::Round(c, a * double(kMeleeTwo()));
    a = fpu::Round(c, a * double(kMeleeArcA()));
    a = fpu::Round(c, a * double(kMeleeArcB()));
    int32_t angle = fpu::Truncate(a);
    // Without positiveArc the same swing runs the other way round.
    if (Melee(self).positiveArc == 0) angle = -angle;
    const uint32_t matrix = frame.Alloc(48);
    math::kMatrix33SetIdentity(c, matrix);
    math::kRotateAboutAxis(c, matrix, 2, angle);
    const uint32_t out = frame.Alloc(12);
    math::kTransformVector(c, out, matrix, d);
    const Vec3f dir = memory::Ref<Vec3f>(out);
    sweep = {float(fpu::Round(c, dir.x * reach)), float(fpu::Round(c, dir.y * reach)), float(fpu::Round(c, dir.z * reach))};
  }
  // A nonzero answer means that the sweep met something. The object is dropped and the buffered
  // input is cleared, so no follow-up stays queued from before the drop.
  if (core::kSweepTestObjects(c, s, sweep.x, sweep.y, sweep.z, 1.0f, 7, 0, 0) != 0) {
    kHeroCharacterDropCarriedObject(c, hero);
    Melee(self).buffered = 0;
  }
}
GUEST_ROUTINE(kMeleeSweepCarriedObjectAt, MeleeAttackState::SweepCarriedObject, guest::Thiscall);

// Plays an extra sound at the start of an attack with a big held object. Nothing is played if the
// hero holds nothing or the handle is empty.
void MeleeAttackState::PlayStartSound(X86Context& c, uint32_t self) {
  const uint32_t hero = Melee(self).owner;
  const uint32_t holder = MeleeCallSlot(c, hero, kMeleeHolderSlot);
  if (!MeleeHolderHolds(c, holder)) return;
  const uint32_t handle = MeleeCallSlot(c, holder, kMeleeHolderHandleSlot);
  if (memory::Load32(handle) == 0) return;
  const uint32_t object = core::kObjectHandleGet(c, handle);
  const int32_t kind = Melee(self).kind;
  // Kind 7 is judged by the object's radius and kind 6 by its height, each against its own limit;
  // other kinds make no sound here. The kind is tested first, so the object is measured only where
  // it matters.
  const bool big = (kind == 7 && MeleeCallFloat(c, object, kMeleeRadiusSlot) > double(kMeleeBigRadius())) ||
                   (kind == 6 && MeleeCallFloat(c, object, kMeleeHeightSlot) > double(kMeleeBigWeight()));
  if (!big) return;
  // A sample that cannot be found gives 0, and the attack goes on silently.
  if (const uint32_t item = core::FindExpectedSample(c, "hero", kMeleeSoundPack, kMeleeSoundName)) script::kPlaySound(c, item, hero, 1.0f);
}
GUEST_ROUTINE(kMeleePlayStartSoundAt, MeleeAttackState::PlayStartSound, guest::Thiscall);

}  // namespace hero
