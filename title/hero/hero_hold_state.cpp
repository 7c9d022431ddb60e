// The hold: a standing animation and an animation channel while b0 is held, a fall with
// collision, then the fade of the extra tracks and the way back to hovering or standing.

#include "title/hero/hero_hold_state.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4A20> kHoldStandBlend;
constexpr guest::ImageConstant<float, 0x1B3D70> kHoldWeightCap;
constexpr guest::ImageConstant<float, 0x1BD22C> kHoldFadeRate;

constexpr uint32_t kHoldChannelItem = 0x1BD218;
// Ten routine addresses in guest memory, for hero indices 1 to 10.
constexpr uint32_t kHoldJumpTable = 0x87D8C;
constexpr uint32_t kHoldOtherHeroes = 0x3087E;
constexpr uint32_t kHoldButtons = 0x2C43D8;
constexpr uint32_t kHoldChannelType = 0x1DDF4C;
// Byte offset in the state record: 0 while the hold lasts, 1 once the fade has begun.
constexpr uint32_t kHoldEnding = 16;
// Byte offset of the held-buttons word in the pad.
constexpr uint32_t kHoldHeld = 12;
constexpr int32_t kHoldChannelTrack = 5;
// Tracks 0 to 3 belong to the body; tracks from 4 up are the extra ones that the hold fades and
// that Exit cuts off.
constexpr int32_t kHoldBaseTracks = 4;

uint32_t HoldSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}

// The motion object writes the vector into the guest stack frame and returns its address. It is
// returned by value because the frame ends with this function.
Vec3f HoldVelocity(X86Context& c, uint32_t hero) {
  const uint32_t motion = HeroMotion(c, hero);
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(motion, 5), motion, out));
}

int32_t TrackCount(uint32_t hero) { return int8_t(memory::Load8(hero + kHeroTrackCount)); }

}  // namespace

// A missing channel item is not pushed; the channel is still attached.
void HoldState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  HeroCharacter& h = Hero(hero);
  // Leaves before anything is changed, so the tracks, the velocity and the state record stay as
  // they were.
  if (h.holdMovement != 0) {
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  h.stickMagnitude = 0.0f;
  h.previousVelocity[1] = 0.0f;
  h.previousVelocity[0] = 0.0f;
  const int32_t index = PlayerSlotOf(h.player).heroIndex;
  const uint32_t player = hero + kHeroAnimationPlayer;
  const uint32_t stand = HeroAnimationEntry(hero, h.hoverMode != 0 ? 106 : 5);
  // The mode word is 0x1803 while hovering, and for hero 4 also when standing; the others stand
  // with 0x1806.
  animation::kAnimationPlayerPushBlended(c, player, stand, kHoldStandBlend(), h.hoverMode != 0 || index == 4 ? 0x1803 : 0x1806);
  memory::StoreF32(hero + 532, 0.0f);
  memory::StoreF32(hero + 536, 0.0f);
  int32_t channel;
  uint32_t flag = 0;
  // Only a standing hero other than 1 gets the channel item and the fixed channel 5. The rest take
  // a channel counted from the tracks in use: with 6 tracks it is 7.
  if (Hero(hero).hoverMode == 0 && index != 1) {
    const uint32_t pack = memory::Load32(memory::Load32(hero + kHeroAnimationTableField));
    const uint32_t item = core::FindExpectedAnimation(c, "hero", pack, kHoldChannelItem);
    if (item != 0) animation::kAnimationPlayerPushBlended(c, player, item, kStateBlend(), 0x3801);
    memory::StoreF32(hero + 352, 0.0f);
    memory::StoreF32(hero + 344, 0.0f);
    channel = kHoldChannelTrack;
    flag = index == 3 ? 1 : 0;
  } else {
    channel = TrackCount(hero) + 1;
  }
  components::kAttachAnimChannelComponent(c, hero, channel, kStateBlend(), flag);
  // Must be cleared on each entry. A 1 left from the last hold would make the first Update start
  // in the fade, without looking at the button.
  memory::Store8(self + kHoldEnding, 0);
  memory::Store32(hero + 884, 0);
  AttachHeroComponents(c, self);
  const Vec3f v = HoldVelocity(c, hero);
  // Horizontal speed is dropped and vertical speed kept, so the hero falls straight down from
  // where the hold began.
  SetHeroVelocity(c, hero, 0.0f, 0.0f, v.z);
}
GUEST_ROUTINE(kHoldEnterAt, HoldState::Enter, guest::Thiscall);

void HoldState::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  // Setting the count to 4 cuts the extra tracks, even when the state is left before they have
  // faded.
  memory::Store8(hero + kHeroTrackCount, kHoldBaseTracks);
  const uint32_t list = HoldSlot(c, hero, 41);
  const uint32_t channel =
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(list, 2), list, kHoldChannelType);
  // The component is looked up by type and may be absent, in which case there is nothing to reset.
  if (channel != 0) components::kAnimChannelComponentReset(c, channel);
}
GUEST_ROUTINE(kHoldExitAt, HoldState::Exit, guest::Thiscall);

void HoldState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  {
    // The fall comes before any look at the button, so it runs in the hold and in the fade alike.
    // The vertical step is added to the speed first: 3 with a step of -0.75 moves the hero by
    // 2.25.
    const Vec3f v = HoldVelocity(c, hero);
    const uint32_t motion = HeroMotion(c, hero);
    const double step = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(motion, 9), motion);
    guest::StackFrame frame(c);
    const uint32_t fall = frame.Alloc(12);
    memory::Ref<Vec3f>(fall) = {v.x, v.y, float(fpu::Round(c, v.z + step))};
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, StateVirtual(motion, 4), motion, hero, fall);
    const uint32_t result = core::kMoveWithCollision(c, hero, fall, 0, 0, 0, 0);
    // Either of the two low result bits stops the fall: 0x102 does, 4 does not. The velocity is
    // read again after the move, and only its z is cleared.
    if (result & 3) {
      const Vec3f again = HoldVelocity(c, hero);
      SetHeroVelocity(c, hero, again.x, again.y, 0.0f);
    }
  }
  const int32_t count = TrackCount(hero);
  if (memory::Load8(self + kHoldEnding) == 0) {
    const uint32_t held = memory::Load32(pad + kHoldHeld);
    // The button is looked at on odd ticks only, so a release can be noticed one tick late. The
    // mask is a word per player.
    if ((StateTick() & 1) == 0 || (held & memory::Load32(kHoldButtons + 4 * uint32_t(Hero(hero).player))) != 0) {
      return;
    }
    for (int32_t k = kHoldBaseTracks; k < count; ++k) {
      const uint32_t t = HeroTrack(hero, k);
      // Both weights start the fade from one value, the smallest of the two and the cap. Weights
      // of 2.0 and 0.75 under a cap of 1 both become 0.75, so a track that was still blending in
      // does not go on rising.
      const float v = std::min({memory::LoadF32(t + 16), memory::LoadF32(t + 8), kHoldWeightCap()});
      memory::Store16(t + 28, 4);
      memory::StoreF32(t + 16, v);
      memory::StoreF32(t + 8, v);
      memory::StoreF32(t + 20, kHoldFadeRate());
      memory::StoreF32(t + 12, kHoldFadeRate());
    }
    memory::Store8(self + kHoldEnding, 1);
    return;
  }
  if (count > kHoldBaseTracks) {
    double sum = 0.0;
    for (int32_t k = kHoldBaseTracks; k < count; ++k) {
      const uint32_t t = HeroTrack(hero, k);
      memory::StoreF32(t + 12, kHoldFadeRate());
      memory::StoreF32(t + 20, kHoldFadeRate());
      // Each extra track counts with the smaller of its two weights, and the state stays until the
      // sum falls below the blend constant. At 0.125, two tracks at 0.75 keep it waiting, while
      // 0.0625 and 0 let it go.
      sum = fpu::Round(c, sum + std::min(memory::LoadF32(t + 16), memory::LoadF32(t + 8)));
    }
    if (sum >= kStateBlend()) return;
  }
  components::kRequestState(c, hero, Hero(hero).hoverMode != 0 ? kStateHover : kStateDefault);
}
GUEST_ROUTINE(kHoldUpdateAt, HoldState::Update, guest::Thiscall);

// Only the hold itself is refused, so it cannot be entered again while it runs.
bool HoldState::AllowsChangeTo(uint32_t, int32_t state) { return state != 15; }
GUEST_ROUTINE(kHoldAllowsAt, HoldState::AllowsChangeTo, guest::Thiscall);

// The hero-specific component of the hold: the image's jump table picks the routine by hero.
void HoldState::AttachHeroComponents(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  // The subtraction is unsigned, so index 0 wraps to a huge number and fails the range check like
  // 11 does; both take the routine for other heroes.
  const uint32_t i = uint32_t(PlayerSlotOf(Hero(hero).player).heroIndex - 1);
  const uint32_t target = i <= 9 ? memory::Load32(kHoldJumpTable + 4 * i) : kHoldOtherHeroes;
  guest::CallAt<Cdecl, void(uint32_t)>(c, target, hero);
}
GUEST_ROUTINE(kHoldAttachComponentsAt, HoldState::AttachHeroComponents, guest::Thiscall);

}  // namespace hero
