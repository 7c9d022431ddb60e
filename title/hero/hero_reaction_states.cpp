// The reaction to a blow, the get-up and the hover pose: one animation each, then the hero
// goes back to where it came from, to standing, or to hovering.

#include "title/hero/hero_reaction_states.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x140460, Cdecl, int32_t(int32_t player)> kReactReturnsOne;
// Belongs to the hover state: the pose calls it with the hover state's object, not its own.
constexpr Entry<0x892B6, Thiscall, void(uint32_t state, uint32_t pad, float f1, float f2)> kReactHoverButtons;

constexpr guest::ImageConstant<float, 0x1B59AC> kReactTopFade;
constexpr guest::ImageConstant<float, 0x1B3D70> kReactTopWeight;
constexpr guest::ImageConstant<float, 0x1B47F8> kReactPoseStick;

// Offset in the state object, shared by the three states here; each Enter that starts an animation
// sets it and Update compares it with the state tick.
constexpr uint32_t kReactEndTick = 12;
constexpr uint32_t kReactShakeByte = 0x316AC7;
constexpr int32_t kReactVoiceLine = 17;
constexpr int32_t kReactHoverEntry = 73;
constexpr int32_t kReactFromHoldEntry = 6;
constexpr int32_t kReactEntry = 8;
constexpr int32_t kReactHoldState = 15;
constexpr int32_t kPoseEntry = 72;
constexpr int32_t kPoseSettleEntry = 66;
constexpr uint32_t kPlayFlags = 0x802;
constexpr uint32_t kPushFlags = 0x806;
constexpr uint8_t kPoseDoneBit = 0x80;

int32_t EndTick(uint32_t self) { return int32_t(memory::Load32(self + kReactEndTick)); }
void SetEndTick(uint32_t self, int32_t t) { memory::Store32(self + kReactEndTick, uint32_t(t)); }

// Needs a nonzero animation, which both callers check first. Started at tick 100 with a length of
// 30, it stores 130 as the end.
void PlayOnce(X86Context& c, uint32_t self, uint32_t hero, uint32_t animation) {
  SetEndTick(self, StateTick() + int32_t(animation::kAnimationLength(c, animation)));
  animation::kAnimationPlayerPlay(c, hero + kHeroAnimationPlayer, animation, kStateBlend(), kStateBlend(), kPlayFlags);
}

// Tracks 0 and 1 take the hover animation again and it is pushed over them.
void SettleIntoHover(X86Context& c, uint32_t hero) {
  // Makes no state request itself: one caller waits for the done bit afterwards, the other asks
  // for hover at once.
  const uint32_t settle = HeroAnimationEntry(hero, kPoseSettleEntry);
  memory::Store32(HeroTrack(hero, 0), settle);
  memory::Store32(HeroTrack(hero, 1), settle);
  animation::kAnimationPlayerDetachFirst(c, hero + kHeroAnimationPlayer, -1);
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, settle, kStateBlend(), kPlayFlags);
}

}  // namespace

void HitReactionState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  HeroCharacter& h = Hero(hero);
  script::kPlayHeroVoiceLine(c, h.player, kReactVoiceLine);
  kHeroCharacterDropCarriedObject(c, hero);
  kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
  kRequestSubState(c, hero, 0);
  if (kReactReturnsOne(c, h.player) != 0) memory::Store8(kReactShakeByte, 1);
  // The count is a signed byte. With 6 tracks the top one is track 5; with 4 or fewer nothing is
  // touched.
  const int32_t count = int8_t(memory::Load8(hero + kHeroTrackCount));
  if (count > 4) {
    const uint32_t top = HeroTrack(hero, count - 1);
    memory::StoreF32(top + 20, kReactTopFade());
    // The minimum can only lower the weight, so a track already below the limit keeps its value.
    memory::StoreF32(top + 16, std::min(memory::LoadF32(top + 16), kReactTopWeight()));
  }
  // Hover mode is tested first, so a hovering hero that came from state 15 gets entry 73, not 6.
  const int32_t entry = h.hoverMode != 0                       ? kReactHoverEntry
                        : h.previousState == kReactHoldState ? kReactFromHoldEntry
                                                             : kReactEntry;
  const uint32_t animation = HeroAnimationEntry(hero, entry);
  if (animation != 0) {
    PlayOnce(c, self, hero, animation);
  } else {
    // With no animation to wait for, the hero is sent back to its previous state straight from
    // Enter, and the end tick keeps its old value.
    components::kRequestState(c, hero, Hero(hero).previousState);
  }
}
GUEST_ROUTINE(kHitReactionEnterAt, HitReactionState::Enter, guest::Thiscall);

void HitReactionState::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t hero = StateOwner(self);
  components::kUpdateAnimation(c, hero, 1.0f);
  // Asks one tick before the stored end: for an end of 130 the first request comes at 129, whereas
  // the get-up waits for 130.
  if (StateTick() >= EndTick(self) - 1) {
    const int32_t previous = Hero(hero).previousState;
    // Previous states 3, 4 and 5 are not resumed and become the default state; another one, such
    // as 15, is returned to as it was.
    components::kRequestState(c, hero, previous == 3 || previous == 4 || previous == 5 ? kStateDefault : previous);
  }
}
GUEST_ROUTINE(kHitReactionUpdateAt, HitReactionState::Update, guest::Thiscall);

// A hero table without the get-up animation gets the hero straight back on its feet.
void GetUpState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  // The entry comes from a field of the state object, so it must be set before this state is
  // entered.
  const uint32_t animation = HeroAnimationEntry(hero, int32_t(memory::Load32(self + kGetUpEntryField)));
  if (animation == 0) {
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  PlayOnce(c, self, hero, animation);
  // Reached only when an animation was started; the early return above leaves velocity and
  // vertical step alone.
  SetHeroVelocity(c, hero, 0.0f, 0.0f, 0.0f);
  SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
}
GUEST_ROUTINE(kGetUpEnterAt, GetUpState::Enter, guest::Thiscall);

void GetUpState::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t hero = StateOwner(self);
  components::kUpdateAnimation(c, hero, 1.0f);
  if (StateTick() >= EndTick(self)) components::kRequestState(c, hero, kStateDefault);
}
GUEST_ROUTINE(kGetUpUpdateAt, GetUpState::Update, guest::Thiscall);

void HoverPoseState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const uint32_t animation = HeroAnimationEntry(hero, kPoseEntry);
  // The frame count as it is stored, not through the animation's length routine.
  SetEndTick(self, StateTick() + int32_t(memory::Load32(animation + 4)));
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, animation, kStateBlend(), kPushFlags);
}
GUEST_ROUTINE(kHoverPoseEnterAt, HoverPoseState::Enter, guest::Thiscall);

// Each tick takes one path: settle near the end, leave on the done bit, or move and watch the
// stick. The first two return early, so the hero does not move and no buttons are read on those
// ticks.
void HoverPoseState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  // Equality makes this fire on a single tick: entered at 100 with 40 frames, the end is 140 and
  // the settle comes at 138. A >= here would push the animation again on later ticks.
  if (EndTick(self) == StateTick() + 2) {
    SettleIntoHover(c, hero);
    return;
  }
  const uint8_t flags = memory::Load8(hero + kHeroAnimationFlags);
  if (flags & kPoseDoneBit) {
    // Enter does not clear this bit, so it is taken off here, before the request, and the other
    // flags are kept.
    memory::Store8(hero + kHeroAnimationFlags, uint8_t(flags & ~kPoseDoneBit));
    components::kRequestState(c, hero, kStateHover);
    return;
  }
  kMoveStep(c, hero, 0, pad, 0);
  kReactHoverButtons(c, StateObjectOf(hero, kStateHover), pad, 0.0f, 0.0f);
  const double x = memory::LoadF32(pad + 24), y = memory::LoadF32(pad + 28);
  // Every intermediate result is rounded through the context, so folding the steps together could
  // change the outcome close to the threshold. A stick at 0.6, 0.8 has length 1.
  const double length = fpu::Round(c, std::sqrt(fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y))));
  if (length > kReactPoseStick()) {
    // Pushing the stick past the threshold cuts the pose short: the hover animation is put back
    // first, then hover is requested without waiting for the done bit.
    SettleIntoHover(c, hero);
    components::kRequestState(c, hero, kStateHover);
  }
}
GUEST_ROUTINE(kHoverPoseUpdateAt, HoverPoseState::Update, guest::Thiscall);

void HoverPoseState::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  // Relies on pendingState still naming the next state during Exit. Only a dive ends hovering
  // here; for other changes hoverMode and the vertical step stay as they are.
  if (Hero(hero).pendingState != kStateDive) return;
  SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
  Hero(hero).hoverMode = 0;
  kStateStopViewEnvelope(c, hero);
}
GUEST_ROUTINE(kHoverPoseExitAt, HoverPoseState::Exit, guest::Thiscall);

}  // namespace hero
