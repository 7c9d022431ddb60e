// The power-use state: the held power button picks the power, the running power moves and
// animates the hero and may veto a change of state, and letting go returns to where it came from.

#include "title/hero/hero_power_use_state.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kStartEquippedPowerAt, Thiscall, uint32_t(uint32_t hero, int32_t e)> kPowerStartEquipped;

constexpr guest::ImageConstant<float, 0x1B3D70> kPowerTrackWeight;
constexpr guest::ImageConstant<uint32_t, 0x1B59AC> kPowerTrackFade;

constexpr uint32_t kPowerModifierButtons = 0x2C43B8;
constexpr uint32_t kPowerRefusedTick = 0x44B610;
constexpr uint32_t kPowerRefusalComponent = 0x1DE5C0;
constexpr int32_t kPowerRefusalHero = 1;
// Slots of the running power's method table: one ends it, the other answers whether a change of
// state is allowed.
constexpr uint32_t kPowerEndSlot = 1, kPowerVetoSlot = 2;
constexpr uint32_t kPowerComponentDeleteSlot = 20;
constexpr uint32_t kPowerCooldown = 540;
constexpr uint32_t kPowerLastAnimationTick = 928;
constexpr uint32_t kPowerTargets = 432;
constexpr uint32_t kPowerSpeedFactor = 24, kPowerMoveMode = 28;
constexpr int32_t kPowerEntries = 5;

PowerUseRecord& Use(uint32_t self) { return memory::Ref<PowerUseRecord>(self); }

// The slot returns the address of the vector, so the value is read from there and copied before
// the stack frame is released.
Vec3f PowerVelocity(X86Context& c, uint32_t hero) {
  const uint32_t motion = HeroMotion(c, hero);
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(motion, 5), motion, out));
}

}  // namespace

uint32_t PowerUseState::Construct(uint32_t self) {
  PowerUseRecord& u = Use(self);
  u.vtable = kPowerUseStateVtable;
  // No entry chosen yet. IsInputReleased relies on the negative value.
  u.entry = -1;
  u.locked = 0;
  u.power = 0;
  u.word32 = 0;
  return self;
}
GUEST_ROUTINE(kPowerUseConstructAt, PowerUseState::Construct, guest::Thiscall);

// For a hovering hero the vertical speed is saved and then set to zero, so the hover stays level
// while a power is used. The horizontal speed is kept.
void PowerUseState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  if (Hero(hero).hoverMode != 0) {
    SetHeroVerticalStep(c, hero, 0.0f);
    const Vec3f v = PowerVelocity(c, hero);
    Use(self).savedVertical = v.z;
    SetHeroVelocity(c, hero, v.x, v.y, 0.0f);
  }
  // Cleared for every hero, so the first Update looks for a held button instead of using a power
  // from an earlier visit.
  Use(self).power = 0;
  Use(self).entry = -1;
}
GUEST_ROUTINE(kPowerUseEnterAt, PowerUseState::Enter, guest::Thiscall);

// The links held at the hero's targets are released before the power is ended. Returns 0 when
// there is no power, otherwise what its end method returns.
uint32_t PowerUseState::Exit(X86Context& c, uint32_t self) {
  math::kReleaseLinks(c, StateOwner(self) + kPowerTargets);
  const uint32_t power = Use(self).power;
  if (power == 0) return 0;
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(power, kPowerEndSlot), power);
}
GUEST_ROUTINE(kPowerUseExitAt, PowerUseState::Exit, guest::Thiscall);

// State 2, which HeroCharacterApplyPendingHit requests as its small reaction, is refused without
// asking the power. Otherwise the running power decides, and without one any change but a refused
// jump is allowed.
uint8_t PowerUseState::AllowsChangeTo(X86Context& c, uint32_t self, int32_t state) {
  if (state == 2) return 0;
  if (state == kStateJump && Hero(StateOwner(self)).refuseJump != 0) return 0;
  const uint32_t power = Use(self).power;
  if (power == 0) return 1;
  return guest::CallAt<Thiscall, uint8_t(uint32_t, int32_t)>(c, StateVirtual(power, kPowerVetoSlot), power, state);
}
GUEST_ROUTINE(kPowerUseAllowsAt, PowerUseState::AllowsChangeTo, guest::Thiscall);

// Letting go of either the modifier or the chosen power's button counts as release. Before an
// entry is chosen the answer is 0, which sends Update on to the selection.
uint8_t PowerUseState::IsInputReleased(X86Context& c, uint32_t self) {
  const int32_t entry = Use(self).entry;
  if (entry < 0) return 0;
  const int32_t player = Hero(StateOwner(self)).player;
  const uint32_t pad = components::kGetPlayerPad(c, player);
  if (kIsPadButtonDown(c, pad, memory::Load32(kPowerModifierButtons + 4 * uint32_t(player))) == 0) return 1;
  return kIsPadButtonDown(c, pad, uint32_t(kGetPowerButton(c, player, entry))) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kPowerUseIsInputReleasedAt, PowerUseState::IsInputReleased, guest::Thiscall);

void PowerUseState::SetActivePower(uint32_t self, uint32_t instance) { Use(self).power = instance; }
GUEST_ROUTINE(kPowerUseSetActivePowerAt, PowerUseState::SetActivePower, guest::Thiscall);

uint8_t PowerUseState::CanStartPower(uint32_t self, uint32_t) {
  // The cooldown is a signed 16-bit value, so zero and negative values both allow a start.
  return int16_t(memory::Load16(StateOwner(self) + kPowerCooldown)) <= 0 ? 1 : 0;
}
GUEST_ROUTINE(kPowerUseCanStartPowerAt, PowerUseState::CanStartPower, guest::Thiscall);

// Acts only for the hero with index 1 and only if its component list has the refusal component.
// Without that component the tick is not written either.
void PowerUseState::SignalPowerRefused(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  if (PlayerSlotOf(Hero(hero).player).heroIndex != kPowerRefusalHero) return;
  const uint32_t list = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(hero, 41), hero);
  const uint32_t component = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(list, 2), list,
                                                                                   kPowerRefusalComponent);
  if (component == 0) return;
  memory::Store32(kPowerRefusedTick, uint32_t(StateTick()));
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(component, kPowerComponentDeleteSlot), component,
                                                    1);
}
GUEST_ROUTINE(kPowerUseSignalRefusedAt, PowerUseState::SignalPowerRefused, guest::Thiscall);

// Picks the lowest entry whose button is down and returns 1 once its start has been requested. The
// modifier is not checked here.
uint8_t PowerUseState::TrySelectPowerButton(X86Context& c, uint32_t self, uint32_t pad) {
  // The lock is tested before the pad, so the refusal is signalled even if no power button is
  // down.
  if (Use(self).locked != 0) {
    SignalPowerRefused(c, self);
    return 0;
  }
  const uint32_t hero = StateOwner(self);
  const int32_t player = Hero(hero).player;
  for (int32_t e = 0; e < kPowerEntries; ++e) {
    if (kIsPadButtonDown(c, pad, uint32_t(kGetPowerButton(c, player, e))) == 0) continue;
    // A running cooldown ends the search: it belongs to the hero, so a later entry would fail as
    // well.
    if (CanStartPower(self, pad) == 0) return 0;
    kPowerStartEquipped(c, hero, e);
    // The entry is recorded whatever the start call returned; Update tells from the power field
    // whether a power is running.
    Use(self).entry = e;
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(kPowerUseTrySelectAt, PowerUseState::TrySelectPowerButton, guest::Thiscall);

// Settles which power runs, then moves the hero, then animates it. The last two also run in a step
// that has just requested a return to the previous state.
void PowerUseState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  if (Use(self).power == 0) {
    if (IsInputReleased(c, self) != 0) {
      // A change that is already pending is left alone, so letting go does not override it.
      if (Hero(hero).pendingState == kNoState) components::kRequestState(c, hero, Hero(hero).previousState);
    } else {
      TrySelectPowerButton(c, self, pad);
      // Read again because the selection may have started a power. If none is running, the state
      // goes back and the vertical speed saved by Enter is restored.
      if (Use(self).power == 0) {
        components::kRequestState(c, hero, Hero(hero).previousState);
        const Vec3f v = PowerVelocity(c, hero);
        SetHeroVelocity(c, hero, v.x, v.y, Use(self).savedVertical);
      }
    }
  }
  // Fetched only now, so a power started in this step already sets the move mode and animation
  // speed below.
  const uint32_t power = Use(self).power;
  if (Hero(hero).holdMovement != 0 && Hero(hero).hoverMode == 0) {
    const uint32_t motion = HeroMotion(c, hero);
    const double step = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(motion, 9), motion);
    const Vec3f v = PowerVelocity(c, hero);
    // Held in place, the hero still moves vertically: the motion's step is added to the current
    // speed, so -2 with a step of -0.5 gives -2.5.
    const float vertical = float(fpu::Round(c, v.z + step));
    SetHeroVelocity(c, hero, v.x, v.y, vertical);
    SetHeroVelocity(c, hero, 0.0f, 0.0f, vertical);
    guest::StackFrame frame(c);
    const uint32_t drop = frame.Alloc(12);
    // Only the vertical part goes into the collision move, so the hero cannot drift sideways.
    memory::Ref<Vec3f>(drop) = {0.0f, 0.0f, vertical};
    core::kMoveWithCollision(c, hero, drop, 0, 0, 0, 0);
  } else {
    // Mode 0 is used when no power is running.
    kMoveStep(c, hero, power != 0 ? int32_t(memory::Load32(power + kPowerMoveMode)) : 0, pad, 0);
  }
  // Skipped if the hero's animation was already updated in this tick, so it does not advance
  // twice.
  if (int32_t(memory::Load32(hero + kPowerLastAnimationTick)) != StateTick()) {
    components::kUpdateAnimation(c, hero, power != 0 ? memory::LoadF32(power + kPowerSpeedFactor) : 1.0f);
  }
}
GUEST_ROUTINE(kPowerUseUpdateAt, PowerUseState::Update, guest::Thiscall);

// Resets the tracks from index 4 up and leaves the first four as they are. With a count of 6 that
// means tracks 4 and 5; with 4 or fewer nothing is touched.
void PowerUseState::ResetUpperTracks(uint32_t self) {
  const uint32_t hero = StateOwner(self);
  // The count is a signed byte, so a negative one also leaves the loop without a pass.
  const int32_t count = int8_t(memory::Load8(hero + kHeroTrackCount));
  for (int32_t k = 4; k < count; ++k) {
    const uint32_t t = HeroTrack(hero, k);
    memory::Store16(t + 28, 0);
    memory::StoreF32(t + 16, kPowerTrackWeight());
    memory::Store32(t + 20, kPowerTrackFade());
  }
}
GUEST_ROUTINE(kPowerUseResetUpperTracksAt, PowerUseState::ResetUpperTracks, guest::Thiscall);

}  // namespace hero
