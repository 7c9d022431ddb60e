// Knocked down and knocked back: the animation by the side the blow came from, the flight
// along the launch vector with its recovery in the air, the landing, and the get-up handed on.

#include "title/hero/hero_knock_states.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/hero/view_planes.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Takes y before x. The result is a 16-bit angle, where 0x10000 is a full turn and 0x8000 is half
// of one.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kKnockAtan2Angle16;

// Kept as a raw 32-bit word and stored into the track the same way, so its bits arrive unchanged.
constexpr guest::ImageConstant<uint32_t, 0x1B59AC> kKnockTopFadeWord;
// Like the other image constants, this is read from guest memory at the call, so its value is not
// fixed in this source.
constexpr guest::ImageConstant<float, 0x1B7F50> kKnockLift;
// Multiplies the launch speed, and the product is compared with a squared distance, so the reach
// of a flight grows with the square root of the speed.
constexpr guest::ImageConstant<float, 0x1BD2A8> kKnockLimitScale;
constexpr guest::ImageConstant<float, 0x1BD2AC> kKnockLaunchDecay;
// Compared with the squared speed: a value of 0.25 ends the flight below a speed of 0.5.
constexpr guest::ImageConstant<float, 0x1B49F8> kKnockFlightSpeed;
constexpr guest::ImageConstant<float, 0x1B4944> kDustSpread;
constexpr guest::ImageConstant<float, 0x1B4990> kDustForward;

constexpr uint32_t kKnockEndTick = 12;
constexpr uint32_t kKnockRestFlags = 0x2AFCDD;
constexpr uint8_t kKnockNoRestTest = 4;
constexpr uint32_t kKnockDrivenPlayers = 0x2C2F8C;
constexpr uint32_t kKnockPauseByte = 0x316AC2;
// Start of a table with one button mask per player, a word each: player 1's mask is at +4.
constexpr uint32_t kKnockRecoverButtons = 0x2C43D8;
constexpr uint32_t kKnockPressed = 16;
constexpr uint32_t kKnockPushFlags = 0x806;
constexpr uint32_t kKnockFlightFlags = 0x803;
constexpr int32_t kKnockActionSound = 2;
constexpr int32_t kKnockStandEntry = 1;
constexpr int32_t kKnockFlightEntry = 17;
constexpr int32_t kKnockFullLanding = 18;
constexpr int32_t kKnockAirLanding = 19;
constexpr int32_t kKnockRecoveryEntry = 20;
constexpr int32_t kKnockGetUpState = 5;
constexpr uint32_t kKnockSetPositionSlot = 0;
constexpr uint32_t kKnockPositionSlot = 1;
constexpr uint32_t kKnockSetHeadingSlot = 2;
constexpr uint32_t kKnockMotionReadSlot = 5;
constexpr uint32_t kKnockCompanionStepSlot = 1;

struct KnockDirection {
  int32_t down, getUp;
};

// The knock-down animation and the get-up after it, by the side the blow came from.
KnockDirection DirectionOf(uint32_t hero) {
  // The 16-bit subtraction wraps, so only the angle between blow and heading counts. The tests run
  // in order: 0x6000 to 0xA000 gives entry 9, 0xA001 to 0xE000 gives 12, 0xE001 through zero to
  // 0x2000 gives 10, and what is left, 0x2001 to 0x5FFF, gives 11. The signed comparisons rely on
  // the first test having taken 0x8000 and its neighbours already.
  const uint16_t rel = uint16_t(memory::Load16(hero + 514) - memory::Load16(hero + 4));
  if (uint16_t(rel - 0x6000) <= 0x4000) return {9, 13};
  if (int16_t(rel) <= -0x2000) return {12, 16};
  if (int16_t(rel) <= 0x2000) return {10, 14};
  return {11, 15};
}

// The virtual call yields an address; the value is copied out, so a position taken before a move
// keeps its old numbers afterwards.
Vec3f KnockPosition(X86Context& c, uint32_t hero) {
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(hero, kKnockPositionSlot), hero));
}

// Whatever the hero carries goes.
void DropEverything(X86Context& c, uint32_t hero, bool grabbedFirst) {
  // The two states let go in opposite orders: knockback releases the grabbed character first,
  // knockdown drops the carried object first. The flag keeps each sequence as it is.
  if (grabbedFirst) kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
  kHeroCharacterDropCarriedObject(c, hero);
  if (!grabbedFirst) kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
  kRequestSubState(c, hero, 0);
}

// A new animation fades the top of a full track stack out.
void FadeTopTrack(X86Context& c, uint32_t hero, uint32_t animation) {
  // Must run before the new animation is pushed, while the last track is still the old top.
  // Nothing changes if the animation is already playing or at most four tracks are in use; with
  // six tracks, index 5 gets the fade word and its value at +16 is capped at 1.
  if (kIsAnimationPlaying(c, hero, animation) != 0) return;
  const int32_t count = int8_t(memory::Load8(hero + kHeroTrackCount));
  if (count <= 4) return;
  const uint32_t top = HeroTrack(hero, count - 1);
  memory::Store32(top + 20, kKnockTopFadeWord());
  if (memory::LoadF32(top + 16) > 1.0f) memory::StoreF32(top + 16, 1.0f);
}

uint32_t MotionRead(X86Context& c, uint32_t hero, uint32_t out) {
  const uint32_t motion = HeroMotion(c, hero);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(motion, kKnockMotionReadSlot), motion, out);
}

// v is the address of three floats, not a value.
void MotionSet(X86Context& c, uint32_t hero, uint32_t v) {
  const uint32_t motion = HeroMotion(c, hero);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, StateVirtual(motion, 4), motion, hero, v);
}

KnockbackRecord& Knock(uint32_t self) { return memory::Ref<KnockbackRecord>(self); }

}  // namespace

// The chosen animation is looked up before anything is changed, so a hero without it goes to the
// default state with what it carries, its tracks and its get-up entry untouched.
void KnockdownState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const KnockDirection d = DirectionOf(hero);
  const uint32_t animation = HeroAnimationEntry(hero, d.down);
  if (animation == 0) {
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  kHeroCharacterPlayActionSound(c, hero, kKnockActionSound);
  DropEverything(c, hero, false);
  Hero(hero).hoverMode = 0;
  if (memory::Load32(HeroTrack(hero, 0)) != HeroAnimationEntry(hero, kKnockStandEntry)) kSetBaseTracks(c, hero);
  // Left on the hero for state 5, so it has to be written before any path requests that state.
  memory::Store32(hero + kHeroGetUpEntry, uint32_t(d.getUp));
  FadeTopTrack(c, hero, animation);
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, animation, kStateBlend(), kKnockPushFlags);
  kEmitHitDust(c, hero);
  // From here on the knock-down is timed by this tick alone; a 20-tick animation begun at tick 100
  // ends at 120.
  memory::Store32(self + kKnockEndTick, uint32_t(StateTick() + int32_t(animation::kAnimationLength(c, animation))));
}
GUEST_ROUTINE(kKnockdownEnterAt, KnockdownState::Enter, guest::Thiscall);

void KnockdownState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  kMoveStep(c, hero, 5, pad, 0);
  if (StateTick() < int32_t(memory::Load32(self + kKnockEndTick))) return;
  // With this bit set the hero gets up as soon as the time is over, even while still sliding.
  if (memory::Load8(kKnockRestFlags) & kKnockNoRestTest) {
    components::kRequestState(c, hero, kKnockGetUpState);
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  MotionRead(c, hero, v);
  // The sign of the length is dropped before the comparison. A hero moving at exactly 1.0 stays
  // down, and the test is repeated on each update until it slows.
  if (std::fabs(core::kVec3fLength(c, v)) < 1.0) components::kRequestState(c, hero, kKnockGetUpState);
}
GUEST_ROUTINE(kKnockdownUpdateAt, KnockdownState::Update, guest::Thiscall);

bool KnockdownState::AllowsChangeTo(uint32_t, int32_t state) { return state == kKnockGetUpState; }
GUEST_ROUTINE(kKnockdownAllowsAt, KnockdownState::AllowsChangeTo, guest::Thiscall);

// Unlike Update, this looks only at the tick: once the time is up it requests the get-up whatever
// the speed, and before that it does nothing.
void KnockdownState::CheckEnd(X86Context& c, uint32_t self) {
  if (StateTick() >= int32_t(memory::Load32(self + kKnockEndTick))) {
    components::kRequestState(c, StateOwner(self), kKnockGetUpState);
  }
}
GUEST_ROUTINE(kKnockdownCheckEndAt, KnockdownState::CheckEnd, guest::Thiscall);

// Has to run before Enter, which takes the motion, the distance limit and the heading from the
// launch vector. Only two floats are read from the caller; the vertical part is zero.
void KnockbackState::SetLaunchVelocity(uint32_t self, uint32_t velocity) {
  Knock(self).launch[0] = memory::LoadF32(velocity);
  Knock(self).launch[1] = memory::LoadF32(velocity + 4);
  Knock(self).launch[2] = 0.0f;
}
GUEST_ROUTINE(kKnockbackSetLaunchAt, KnockbackState::SetLaunchVelocity, guest::Thiscall);

void KnockbackState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const uint32_t flight = HeroAnimationEntry(hero, kKnockFlightEntry);
  if (flight == 0) {
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  kHeroCharacterPlayActionSound(c, hero, kKnockActionSound);
  DropEverything(c, hero, true);
  FadeTopTrack(c, hero, flight);
  const Vec3f at = KnockPosition(c, hero);
  // Only the horizontal start is kept, so the lift below does not count towards the distance
  // flown.
  Knock(self).startX = at.x;
  Knock(self).startY = at.y;
  // No vertical change during the flight. The end of the flight, the recovery, Land and Exit each
  // put the normal step back.
  SetHeroVerticalStep(c, hero, 0.0f);
  Hero(hero).hoverMode = 0;
  // A hero whose base track is the standing animation is raised by the lift and keeps its base
  // tracks; any other gets the base tracks set and is not raised.
  if (memory::Load32(HeroTrack(hero, 0)) == HeroAnimationEntry(hero, kKnockStandEntry)) {
    const Vec3f now = KnockPosition(c, hero);
    guest::StackFrame frame(c);
    const uint32_t lifted = frame.Alloc(12);
    memory::Ref<Vec3f>(lifted) = {now.x, now.y, float(fpu::Round(c, double(now.z) + kKnockLift()))};
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(hero, kKnockSetPositionSlot), hero, lifted);
  } else {
    kSetBaseTracks(c, hero);
  }
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, flight, kStateBlend(), kKnockFlightFlags);
  // Assume a full flight until Update finds that it ended early and swaps in the other landing.
  Knock(self).landing = kKnockFullLanding;
  Knock(self).phase = 0;
  const uint32_t launch = self + offsetof(KnockbackRecord, launch);
  MotionSet(c, hero, launch);
  // With a scale of 2, a launch of (3, 4) has length 5 and the limit is 10, which Update compares
  // with the squared distance.
  Knock(self).limit = float(fpu::Round(c, double(kKnockLimitScale()) * mainloop::kVec2fNorm(c, launch)));
  // Half a turn is added to the launch direction, so the hero flies backwards, facing where it
  // came from.
  const int32_t away = kKnockAtan2Angle16(c, Knock(self).launch[1], Knock(self).launch[0]) + 0x8000;
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, StateVirtual(hero, kKnockSetHeadingSlot), hero, away);
  kEmitHitDust(c, hero);
}
GUEST_ROUTINE(kKnockbackEnterAt, KnockbackState::Enter, guest::Thiscall);

void KnockbackState::Exit(X86Context& c, uint32_t self) {
  SetHeroVerticalStep(c, StateOwner(self), NormalVerticalStep(c));
}
GUEST_ROUTINE(kKnockbackExitAt, KnockbackState::Exit, guest::Thiscall);

// A landing in the middle of the step's move (Land, through the move) is not undone by the
// flight's own end test: that test and the recovery button only apply while still flying.
void KnockbackState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  KnockbackRecord& k = Knock(self);
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  switch (k.phase) {
    case 0: {
      // The launch vector is applied before it decays, so the first step flies at full launch
      // speed and the loss shows from the next step on.
      MotionSet(c, hero, self + offsetof(KnockbackRecord, launch));
      MotionRead(c, hero, v);
      const double decay = kKnockLaunchDecay();
      k.launch[0] = float(fpu::Round(c, k.launch[0] * decay));
      k.launch[1] = float(fpu::Round(c, k.launch[1] * decay));
      k.launch[2] = 0.0f;
      const Vec3f at = KnockPosition(c, hero);
      // Measured before this step's move, so passing the limit is noticed one step later. Each
      // product and sum is rounded by itself; merging them could change the result of the
      // comparison.
      const double dx = fpu::Round(c, double(at.x) - k.startX), dy = fpu::Round(c, double(at.y) - k.startY);
      const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
      uint32_t r = 0;
      // The view limits the flight only with more than one driven player and the pause byte at
      // zero. A non-zero answer ends the flight below, after the move.
      if (int32_t(memory::Load32(kKnockDrivenPlayers)) > 1 && memory::Load8(kKnockPauseByte) == 0) {
        const uint32_t mask = frame.Alloc(4);
        memory::Store32(mask, 0);
        r = kConstrainToViewPlanes(c, hero, v, mask);
      }
      kMoveStep(c, hero, 5, pad, v);
      // Land can run inside the move and change the phase through the same record. Going on would
      // overwrite its landing with phase 2.
      if (k.phase != 0) break;
      const uint32_t fresh = frame.Alloc(12);
      // The motion is read again because the move may have changed it; v still holds what was
      // asked for.
      MotionRead(c, hero, fresh);
      const double fx = memory::LoadF32(fresh), fy = memory::LoadF32(fresh + 4);
      const double speed = fpu::Round(c, fpu::Round(c, fx * fx) + fpu::Round(c, fy * fy));
      // Flying on needs all three conditions. Written as a negation, the test also ends the flight
      // when the distance or the speed is not a number.
      if (!(r == 0 && d2 <= k.limit && speed >= kKnockFlightSpeed())) {
        SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
        k.landing = kKnockAirLanding;
        k.phase = 2;
        break;
      }
      const int32_t player = Hero(hero).player;
      const uint32_t recovery = HeroAnimationEntry(hero, kKnockRecoveryEntry);
      // Reached only while the flight goes on, so a press in the step that ends it is ignored.
      // Without a recovery animation the button does nothing.
      if ((memory::Load32(pad + kKnockPressed) & memory::Load32(kKnockRecoverButtons + 4 * uint32_t(player))) != 0 &&
          recovery != 0) {
        SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
        k.startTick = StateTick();
        k.endTick = StateTick() + int32_t(animation::kAnimationLength(c, recovery));
        animation::kAnimationPlayerPlay(c, hero + kHeroAnimationPlayer, recovery, kStateBlend(), kStateBlend(), kKnockPushFlags);
        k.phase = 1;
      }
      break;
    }
    case 1:
      kMoveStep(c, hero, 5, pad, 0);
      if (components::kIsTypeCodeFiveSevenOrEight(c, PlayerSlotOf(Hero(hero).player).heroIndex) == 1) {
        const uint32_t companion = Hero(hero).companion;
        guest::CallAt<Thiscall, void(uint32_t)>(c, StateVirtual(companion, kKnockCompanionStepSlot), companion);
      }
      if (StateTick() >= k.endTick) {
        k.phase = 5;
        components::kRequestState(c, hero, kStateDefault);
      }
      break;
    // No timer ends this phase. The hero keeps its own motion, with the launch vector no longer
    // applied, until Land takes over.
    case 2:
      MotionRead(c, hero, v);
      kMoveStep(c, hero, 5, pad, v);
      break;
    case 3:
    case 4:
      kMoveStep(c, hero, 5, pad, 0);
      if (StateTick() >= k.endTick) {
        // A full landing leads to get-up entry 14, one after an early end to 13. Phase 5 is set
        // before the request, so any further update does nothing.
        memory::Store32(hero + kHeroGetUpEntry, k.phase == 3 ? 14u : 13u);
        k.phase = 5;
        components::kRequestState(c, hero, kKnockGetUpState);
      }
      break;
    default: break;
  }
}
GUEST_ROUTINE(kKnockbackUpdateAt, KnockbackState::Update, guest::Thiscall);

// The default state must be allowed as well, since the recovery in the air ends in it rather than
// in a get-up.
bool KnockbackState::AllowsChangeTo(uint32_t, int32_t state) {
  return state == kStateDefault || state == kKnockGetUpState;
}
GUEST_ROUTINE(kKnockbackAllowsAt, KnockbackState::AllowsChangeTo, guest::Thiscall);

void KnockbackState::Land(X86Context& c, uint32_t self) {
  KnockbackRecord& k = Knock(self);
  // Contact during the recovery, or a second one after landing, is ignored; otherwise each touch
  // would start the landing animation and its end tick again.
  if (k.phase != 0 && k.phase != 2) return;
  const uint32_t hero = StateOwner(self);
  const uint32_t animation = HeroAnimationEntry(hero, k.landing);
  guest::StackFrame frame(c);
  const uint32_t zero = frame.Alloc(12);
  MotionSet(c, hero, zero);
  SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
  k.startTick = StateTick();
  k.endTick = StateTick() + int32_t(animation::kAnimationLength(c, animation));
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, animation, kStateBlend(), kKnockPushFlags);
  k.phase = k.landing == kKnockFullLanding ? 3 : 4;
}
GUEST_ROUTINE(kKnockbackLandAt, KnockbackState::Land, guest::Thiscall);

void EmitHitDust(X86Context& c, uint32_t hero) {
  const double spread = kDustSpread(), forward = kDustForward();
  const float z = KnockPosition(c, hero).z;
  const double size = fpu::Round(c, double(Hero(hero).base.word8) - spread);
  const int32_t h = int16_t(Hero(hero).base.rectAngle);
  const double cosH = math::kCosAngle16(c, h), sinH = math::kSinAngle16(c, h);
  const double fx = fpu::Round(c, forward * cosH), fy = fpu::Round(c, forward * sinH);
  // The heading turned by a quarter, scaled to the body size less the spread. Adding and
  // subtracting it gives the two sides.
  const double dx = fpu::Round(c, size * -sinH), dy = fpu::Round(c, size * cosH);
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12);
  for (const double side : {1.0, -1.0}) {
    const double ox = fpu::Round(c, fx + side * dx), oy = fpu::Round(c, fy + side * dy);
    for (int k = 0; k < 2; ++k) {
      const Vec3f at = KnockPosition(c, hero);
      // x draws its random number before y, on every pass. Swapping the draws would give the same
      // sequence of numbers different points.
      const double rx = camera::kRandomFloat(c);
      const float x = float(fpu::Round(c, fpu::Round(c, at.x + ox) + fpu::Round(c, rx * spread)));
      const double ry = camera::kRandomFloat(c);
      const float y = float(fpu::Round(c, fpu::Round(c, at.y + oy) + fpu::Round(c, ry * spread)));
      memory::Ref<Vec3f>(point) = {x, y, z};
      script::kEmit(c, components::kChooseImpactParticleTemplate(c, point), point, 0, 0.0f);
    }
  }
}
// Both Enter routines reach this through its entry, so a routine placed at this address takes its
// place there.
GUEST_ROUTINE(kEmitHitDustAt, EmitHitDust, guest::Cdecl);

}  // namespace hero
