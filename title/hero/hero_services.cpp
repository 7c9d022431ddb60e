// Small services of the hero that the rest of the title asks.

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/session/player_roster.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"

namespace hero {
namespace {

// The state-mask bit that marks the hero as busy for the view.
constexpr uint32_t kServicesBusyMaskBit = 0x10000000;
// The health accessors are reached through the hero's second base.
constexpr uint32_t kServicesSecondBase = 88;

// Health is kept in the player's slot, not in the hero. `self` here is the address of the second
// base, 88 bytes past the hero's start, so the offset must come off before the player index is
// read; passing a plain hero address would read the wrong memory.
PlayerSlot& SlotOfSecondBase(uint32_t self) {
  return PlayerSlotOf(Hero(self - kServicesSecondBase).player);
}

constexpr guest::ImageConstant<float, 0x1B49DC> kSpeedScalePaused;
constexpr guest::ImageConstant<float, 0x1BCF60> kSpeedScaleNormal;
constexpr guest::ImageConstant<float, 0x1BCF5C> kSpeedScaleCap;
constexpr uint32_t kGlobalSpeedFactor = 0x2C2FB0;
// Holds the address of the hero to consult when no player index is given.
constexpr uint32_t kSpeedScaleDefaultHero = 0x44A7D4;
constexpr uint32_t kSpeedScaleModeByte = 0x316AC2;
constexpr int32_t kSpeedScaleStoppedState = 3;

constexpr uint32_t kDescriptorLevelName = 260;
constexpr uint32_t kDescriptorMayStartSlot = 2;
constexpr uint32_t kDescriptorStartSlot = 4;
constexpr uint32_t kServicesPositionSlot = 1;
constexpr uint32_t kServicesHeadingSlot = 3;

constexpr guest::ImageConstant<float, 0x1B4FD4> kTrailRate;
constexpr guest::ImageConstant<float, 0x1B3D70> kTrailDirectionX;
constexpr guest::ImageConstant<float, 0x1B479C> kTrailStep;
constexpr int32_t kTrailNode = 17;
constexpr uint32_t kTrailKind = 4;
constexpr uint32_t kCueMaskSlot = 5;
// Tested against the upper half of the 64-bit mask, so it is bit 35 of the whole value.
constexpr uint32_t kCueHighBit = 8;

// The object's first word is the address of its function table, with four bytes per entry: slot 4
// is read from table + 16.
uint32_t ServicesVirtual(uint32_t object, uint32_t slot) {
  return memory::Load32(memory::Load32(object) + 4 * slot);
}

}  // namespace

uint32_t FirstLivingHeroHasFlag() {
  // The list's first entry is read only when the count is positive; with nobody living the answer
  // is 0.
  if (session::LivingPlayerCount.Get() <= 0) return 0;
  const int32_t first = int32_t(memory::Load32(session::kLivingPlayerList));
  const uint32_t hero = PlayerSlotOf(first).hero;
  return (Hero(hero).base.stateMaskLow & kServicesBusyMaskBit) != 0 ? 1 : 0;
}
GUEST_ROUTINE(kFirstLivingHeroHasFlagAt, FirstLivingHeroHasFlag, guest::Cdecl);

int32_t HeroCharacter::GetSubState(uint32_t self) { return Hero(self).carryMode; }
GUEST_ROUTINE(kGetSubStateAt, HeroCharacter::GetSubState, guest::Thiscall);

// Only records the wish; carryMode changes in ApplyRequestedSubState. A second request before that
// replaces the first, and kNoState withdraws it.
void HeroCharacter::RequestSubState(uint32_t self, int32_t mode) { Hero(self).requestedCarryMode = mode; }
GUEST_ROUTINE(kRequestSubStateAt, HeroCharacter::RequestSubState, guest::Thiscall);

void HeroCharacter::ApplyRequestedSubState(uint32_t self) {
  HeroCharacter& h = Hero(self);
  // Without a request the previous mode must survive too, so nothing is written.
  if (h.requestedCarryMode == kNoState) return;
  // The old mode has to be saved before it is overwritten. From mode 4 with 0 requested, this
  // leaves previous 4, current 0 and no request.
  h.previousCarryMode = h.carryMode;
  h.carryMode = h.requestedCarryMode;
  h.requestedCarryMode = kNoState;
}
GUEST_ROUTINE(kApplyRequestedSubStateAt, HeroCharacter::ApplyRequestedSubState, guest::Thiscall);

// Leaves the current health as it is; the new maximum takes effect at the next SetHealth.
void HeroCharacter::SetMaxHealth(uint32_t self, float v) { SlotOfSecondBase(self).maxHealth = v; }
GUEST_ROUTINE(kSetMaxHealthAt, HeroCharacter::SetMaxHealth, guest::Thiscall);

double HeroCharacter::GetMaxHealth(uint32_t self) { return SlotOfSecondBase(self).maxHealth; }
GUEST_ROUTINE(kGetMaxHealthAt, HeroCharacter::GetMaxHealth, guest::Thiscall);

// Caps at the slot's maximum, so set the maximum first: 95 against 80 stores 80, while 79.5 is
// stored unchanged. There is no lower bound here.
void HeroCharacter::SetHealth(uint32_t self, float v) {
  PlayerSlot& slot = SlotOfSecondBase(self);
  slot.health = v > slot.maxHealth ? slot.maxHealth : v;
}
GUEST_ROUTINE(kSetHealthAt, HeroCharacter::SetHealth, guest::Thiscall);

double HeroCharacter::GetHealth(uint32_t self) { return SlotOfSecondBase(self).health; }
GUEST_ROUTINE(kGetHealthAt, HeroCharacter::GetHealth, guest::Thiscall);

// One shared bit in any of the three words is enough, so a mask with several bits asks whether at
// least one of those buttons is down.
uint32_t IsPadButtonDown(uint32_t pad, uint32_t mask) {
  for (uint32_t at : {16u, 12u, 20u}) {
    if ((memory::Load32(pad + at) & mask) != 0) return 1;
  }
  return 0;
}
GUEST_ROUTINE(kIsPadButtonDownAt, IsPadButtonDown, guest::Cdecl);

// Returns the descriptor's address once the power has been told to start, or 0 if there is no
// descriptor, no positive level or the descriptor refuses. `e` indexes the slot's powers directly
// and must be a valid index.
uint32_t HeroCharacter::StartEquippedPower(X86Context& c, uint32_t self, int32_t e) {
  const int32_t player = Hero(self).player;
  const uint32_t d = mainloop::kPowerDescriptorById(c, PlayerSlotOf(player).powers[e].id);
  if (d == 0) return 0;
  // The name is passed by address, 260 bytes into the descriptor. The byte is signed, so 0x80 and
  // above count as negative and are refused below.
  const int8_t level = int8_t(mainloop::kHeroGetSubRecordByteAtName(c, PlayerSlotAddress(player), d + kDescriptorLevelName));
  if (level <= 0) return 0;
  const int32_t effective = mainloop::kEffectivePowerLevel(c, level);
  // The descriptor is asked with the hero first, then the level.
  const uint32_t allowed = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(
      c, ServicesVirtual(d, kDescriptorMayStartSlot), d, self, effective);
  // Just the low byte carries the answer: 0xFFFFFF00 is a refusal although the word is not zero.
  if ((allowed & 0xFF) == 0) return 0;
  // The arguments are gathered last to first: heading, position, then the level.
  const int32_t heading = int32_t(int16_t(
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, ServicesVirtual(self, kServicesHeadingSlot), self)));
  const uint32_t position =
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, ServicesVirtual(self, kServicesPositionSlot), self);
  // Asked a second time, after heading and position, instead of reusing `effective`; the test pins
  // this call sequence.
  const int32_t startLevel = mainloop::kEffectivePowerLevel(c, level);
  guest::CallAt<guest::Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
      c, ServicesVirtual(d, kDescriptorStartSlot), d, startLevel, self, position, heading);
  return d;
}
GUEST_ROUTINE(kStartEquippedPowerAt, HeroCharacter::StartEquippedPower, guest::Thiscall);

void HeroCharacter::UpdateTrail(X86Context& c, uint32_t self) {
  const uint32_t beam = Hero(self).powerBeam;
  if (beam == 0) return;
  // The matrix and the direction live in this guest stack frame, so it must stay open until both
  // beam calls have returned.
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(48);
  core::kGetWorldMatrix(c, matrix, self, kTrailNode);
  const uint32_t direction = frame.Alloc(8);
  memory::StoreF32(direction, kTrailDirectionX());
  memory::StoreF32(direction + 4, 0.0f);
  components::kStartKind4(c, beam, kTrailRate(), kTrailKind, direction);
  components::kPowerBeamUpdate(c, beam, matrix, kTrailStep());
}
GUEST_ROUTINE(kUpdateTrailAt, HeroCharacter::UpdateTrail, guest::Thiscall);

// The mask is asked of the second base and the position of the hero itself; each call goes through
// that object's own function table.
void HeroCharacter::EmitPositionCue(X86Context& c, uint32_t self) {
  const uint32_t second = self + kServicesSecondBase;
  const uint64_t mask =
      guest::CallAt<guest::Thiscall, uint64_t(uint32_t)>(c, ServicesVirtual(second, kCueMaskSlot), second);
  const uint32_t flag = (uint32_t(mask >> 32) & kCueHighBit) != 0 ? 1 : 0;
  const uint32_t at =
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, ServicesVirtual(self, kServicesPositionSlot), self);
  const float x = memory::LoadF32(at), y = memory::LoadF32(at + 4), z = memory::LoadF32(at + 8);
  session::kPlayPlayerGroupSound(c, Hero(self).player, x, y, z, flag);
}
GUEST_ROUTINE(kEmitPositionCueAt, HeroCharacter::EmitPositionCue, guest::Thiscall);

// The title also writes the result over its argument; no caller reads it back.
double GetPlayerSpeedScale(const X86Context& c, int32_t i) {
  double s = memory::Load8(kSpeedScaleModeByte) != 0 ? kSpeedScalePaused() : kSpeedScaleNormal();
  uint32_t hero = 0;
  // Index -1 means no player: the slot's factor is skipped and the default hero's state is used.
  if (i != -1) {
    // Each product is rounded before the next multiplication, so merging the factors could change
    // the last bits.
    s = fpu::Round(c, s * PlayerSlotOf(i).speedScale);
    hero = PlayerSlotOf(i).hero;
  } else {
    hero = memory::Load32(kSpeedScaleDefaultHero);
  }
  s = fpu::Round(c, s * memory::LoadF32(kGlobalSpeedFactor));
  // `hero` must be a valid hero address by now, since its state is read without a condition. State
  // 3 stops time for the caller whatever the factors were.
  if (Hero(hero).currentState == kSpeedScaleStoppedState) s = 0.0;
  // With factors 2.0, 4.0 and 1.25 the product is 10, which a cap of 3.0 brings down to 3.0.
  if (s > kSpeedScaleCap()) s = kSpeedScaleCap();
  return s;
}
GUEST_ROUTINE(kGetPlayerSpeedScaleAt, GetPlayerSpeedScale, guest::Cdecl);

}  // namespace hero
