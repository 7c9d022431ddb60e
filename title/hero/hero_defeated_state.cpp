// The defeated state: the defeat bit held for as long as the hero stays here, the fall
// animation by the last blow's side (or the blow-away), and the end of the fall on the ground.

#include "title/hero/hero_defeated_state.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"
#include "title/damage/entries.h"
#include "title/hud/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Each of these constants is tied to an address and read at the moment it is called, which is why
// the tests can plant their own values there before running a routine.
constexpr guest::ImageConstant<float, 0x1B4960> kDefeatBlowSpeed;
// Used twice: as the vertical velocity of the blow-away, and as the ceiling for the float at +16
// of each track faded in Enter.
constexpr guest::ImageConstant<float, 0x1B3D70> kDefeatBlowRise;
constexpr guest::ImageConstant<float, 0x1B4F10> kDefeatFall;
constexpr guest::ImageConstant<uint32_t, 0x1B59AC> kDefeatFadeWord;
constexpr guest::ImageConstant<float, 0x1B58D0> kDefeatBlend;

constexpr uint32_t kDefeatHudList = 0x2C4B78;
constexpr uint32_t kDefeatLevelFlags = 0x2AFCDD;
constexpr uint8_t kDefeatBlownAway = 4;
constexpr uint32_t kDefeatBlownItem = 0x1BD230;
constexpr uint32_t kDefeatEnd = 12, kDefeatCue = 16, kDefeatDone = 20;
constexpr uint32_t kDefeatUnshielded = 985;
constexpr uint32_t kDefeatModelFloats = 928;
constexpr int16_t kDefeatCountCap = 15;

// Calls a virtual slot that takes nothing but the object. The result is an address: slot 1 yields
// a position to read, slots 38 and 41 yield objects whose own slots are called next.
uint32_t DefeatSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}

// The fall animation by the side of the last blow.
int32_t FallEntry(uint32_t hero) {
  // Cut to 16 bits, the difference wraps, so it stays within -32768..32767 whatever the two angles
  // are.
  const int16_t d = int16_t(memory::Load16(hero + 514) - memory::Load16(hero + 4));
  // The unsigned shift joins both ends of the signed range: 24576 and up, through the wrap, to
  // -24576 gives 9. The remaining edges are not symmetric: -8192 gives 12, but 8192 still gives 10
  // and 8193 is the first to give 11.
  if (uint16_t(d - 0x6000) < 0x4001) return 9;
  if (d < -8191) return 12;
  if (d > 8192) return 11;
  return 10;
}

}  // namespace

void DefeatedState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  kHeroCharacterPlayActionSound(c, hero, 3);
  {
    // The mask is 64 bits wide. Only the low word gains a bit; the high word goes back exactly as
    // it was read.
    const uint64_t mask = core::kGetStateMask(c, hero);
    core::kSetStateMask(c, hero, uint32_t(mask) | kDefeatedMaskBit, uint32_t(mask >> 32));
  }
  memory::Store8(hero + kDefeatUnshielded, 1);
  kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
  kHeroCharacterDropCarriedObject(c, hero);
  hud::kRemoveMatching(c, memory::Load32(kDefeatHudList), hero);
  {
    const uint32_t list = DefeatSlot(c, hero, 41);
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, StateVirtual(list, 12), list, 1.0f);
  }
  uint32_t animation;
  if (memory::Load8(kDefeatLevelFlags) & kDefeatBlownAway) {
    components::kAttachStateBitComponent(c, hero);
    const uint32_t pack = memory::Load32(memory::Load32(hero + kHeroAnimationTableField));
    animation = core::FindExpectedAnimation(c, "hero", pack, kDefeatBlownItem);
    if (animation != 0) {
      const int32_t a = int16_t(memory::Load16(hero + 514));
      // The blow's own angle sets the direction, not the hero's facing: a speed of 3 with cosine
      // 0.6 and sine 0.8 gives 1.8 and 2.4.
      const double k = kDefeatBlowSpeed();
      SetHeroVelocity(c, hero, float(fpu::Round(c, k * math::kCosAngle16(c, a))), float(fpu::Round(c, k * math::kSinAngle16(c, a))),
                      kDefeatBlowRise());
    }
  } else {
    animation = HeroAnimationEntry(hero, FallEntry(hero));
    if (animation != 0) {
      SetHeroVerticalStep(c, hero, float(fpu::Round(c, double(kStateGravity.Get()) * kDefeatFall())));
      kEmitHitDust(c, hero);
    }
  }
  // Either branch can come out with no animation. The mask bit is already set by then and is
  // cleared in Exit; the counter cap, the push and the timers below are skipped.
  if (animation == 0) {
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  const int32_t count = int8_t(memory::Load8(hero + kHeroTrackCount));
  // Tracks 0 to 3 are left alone. Nothing is faded when the chosen animation is already playing.
  if (kIsAnimationPlaying(c, hero, animation) == 0 && count > 4) {
    for (int32_t k = 4; k < count; ++k) {
      const uint32_t t = HeroTrack(hero, k);
      memory::Store16(t + 28, 0);
      memory::StoreF32(t + 8, 0.0f);
      memory::StoreF32(t + 16, std::min(memory::LoadF32(t + 16), kDefeatBlowRise()));
      memory::Store32(t + 20, kDefeatFadeWord());
      memory::Store32(t + 12, kDefeatFadeWord());
    }
  }
  const uint32_t display = damage::kGetHitDisplayState(c);
  // Two signed 16-bit counters lie side by side, player 0's first. A count of 20 comes down to 15;
  // lower counts are kept.
  const uint32_t counter = display + (Hero(hero).player == 0 ? 0 : 2);
  if (int16_t(memory::Load16(counter)) > kDefeatCountCap) memory::Store16(counter, uint16_t(kDefeatCountCap));
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, animation, kDefeatBlend(), 0x806);
  const int32_t length = int32_t(animation::kAnimationLength(c, animation));
  // Entered at tick 100 with a length of 30, the end is tick 130 and the cue tick 107, since the
  // quarter is an integer division.
  memory::Store32(self + kDefeatEnd, uint32_t(StateTick() + length));
  memory::Store32(self + kDefeatCue, uint32_t(StateTick() + length / 4));
  memory::Store8(self + kDefeatDone, 0);
}
GUEST_ROUTINE(kDefeatedEnterAt, DefeatedState::Enter, guest::Thiscall);

void DefeatedState::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const uint64_t mask = core::kGetStateMask(c, hero);
  core::kSetStateMask(c, hero, uint32_t(mask) & ~kDefeatedMaskBit, uint32_t(mask >> 32));
}
GUEST_ROUTINE(kDefeatedExitAt, DefeatedState::Exit, guest::Thiscall);

void DefeatedState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  // Once the flag is set, the move step stops as well.
  if (memory::Load8(self + kDefeatDone) != 0) return;
  const uint32_t hero = StateOwner(self);
  kMoveStep(c, hero, 5, pad, 0);
  // An exact match, so the cue belongs to a single tick and is not made up for later.
  if (StateTick() == int32_t(memory::Load32(self + kDefeatCue))) kEmitPositionCue(c, hero);
  if (StateTick() < int32_t(memory::Load32(self + kDefeatEnd))) return;
  if (memory::Load8(kDefeatLevelFlags) & kDefeatBlownAway) {
    memory::Store8(self + kDefeatDone, 1);
    return;
  }
  const double z = memory::Ref<Vec3f>(DefeatSlot(c, hero, 1)).z;
  const uint32_t part = DefeatSlot(c, hero, 38);
  // Still above the height the part reports, the hero gets no flag, and the test repeats on each
  // following update until it passes.
  if (z <= guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(part, 15), part)) {
    if (const uint32_t model = Hero(hero).model) {
      memory::StoreF32(model + kDefeatModelFloats, 0.0f);
      memory::StoreF32(model + kDefeatModelFloats + 4, 0.0f);
      memory::StoreF32(model + kDefeatModelFloats + 8, 0.0f);
    }
    memory::Store8(self + kDefeatDone, 1);
  }
}
GUEST_ROUTINE(kDefeatedUpdateAt, DefeatedState::Update, guest::Thiscall);

}  // namespace hero
