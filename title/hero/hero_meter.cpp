// The player's health loss, the tier meter and the hero's short countdowns, with the voice
// lines and effort sounds that go with them.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The three levels are fractions of maxHealth, not health points; HeroCharacterApplyHealthLoss
// multiplies them by the player's maximum before comparing.
constexpr guest::ImageConstant<float, 0x1BD070> kMeterLowBandBottom;
constexpr guest::ImageConstant<float, 0x1B4A0C> kMeterLowBandTop;
constexpr guest::ImageConstant<float, 0x1B49C0> kMeterEffortLevel;

constexpr uint32_t kMeterOptionRecord = 0x2ADF14;
constexpr uint32_t kMeterResetWord = 0x1E0014;
constexpr uint32_t kMeterEffortFormats[2] = {0x1BD000, 0x1BD010};
constexpr uint32_t kMeterActionName = 0x1BD020;
constexpr uint32_t kMeterHealthLossWord = 960;
constexpr uint32_t kMeterWord964 = 964;
constexpr uint32_t kMeterFullFlag = 966;
constexpr uint32_t kMeterPartnerCountdown = 968;
constexpr uint32_t kMeterLowHealthCooldown = 970;
constexpr uint32_t kMeterCountdown972 = 972;
constexpr uint32_t kMeterHitCountdown = 976;
constexpr uint32_t kMeterAnimationTable = 608;
// HeroCharacterTickTimers takes one off per call, so the low-health line stays silent for 3600 of
// its calls after it was spoken.
constexpr int16_t kMeterCooldownSteps = 3600;
constexpr int8_t kMeterFull = 100;
constexpr uint8_t kMeterTierMark = 18;
// Thresholds must rise, because the first match wins, and each shares its index with
// kMeterTierValues: crossing 39 at index 1 gives the value 37.
constexpr int8_t kMeterTierThresholds[5] = {19, 39, 59, 79, 100};
constexpr uint8_t kMeterTierValues[5] = {18, 37, 56, 75, 95};
constexpr int32_t kMeterVoiceLowHealth = 4;
constexpr int32_t kMeterVoiceFull = 8;
constexpr int32_t kMeterVoicePartner = 3;

// The word is read as signed, so a count stops at 0 and a negative one such as 0xFFFF is left as
// it is.
void MeterCountDown(uint32_t at) {
  const int16_t v = int16_t(memory::Load16(at));
  if (v > 0) memory::Store16(at, uint16_t(v - 1));
}

}  // namespace

void HeroCharacterApplyHealthLoss(X86Context& c, uint32_t self, float loss) {
  // With the flag set nothing is written: health, lastLoss, the hit countdown and the word at 960
  // all keep their old values.
  if (mainloop::kHasFlag2(c, kMeterOptionRecord) != 0) return;
  const int32_t player = Hero(self).player;
  PlayerSlot& s = PlayerSlotOf(player);
  // Must be copied before the subtraction below overwrites health.
  s.healthBeforeLoss = s.health;
  s.lastLoss = loss;
  s.health = float(fpu::Round(c, double(s.health) - loss));  // no lower limit here
  memory::Store16(self + kMeterHitCountdown, 30);
  const double health = s.health;
  const double max = s.maxHealth;
  // Both ends of the band are exclusive. A health inside it still reaches the effort test when the
  // cooldown is running, and so does a health at or under the band's bottom, including a negative
  // one.
  if (memory::Load16(self + kMeterLowHealthCooldown) == 0 && fpu::Round(c, max * double(kMeterLowBandBottom())) < health &&
      health < fpu::Round(c, max * double(kMeterLowBandTop()))) {
    script::kPlayHeroVoiceLine(c, player, kMeterVoiceLowHealth);
    memory::Store16(self + kMeterLowHealthCooldown, uint16_t(kMeterCooldownSteps));
  } else if (fpu::Round(c, max * double(kMeterEffortLevel())) > health) {
    HeroCharacterPlayActionSound(c, self, 2);
  }
  memory::Store16(self + kMeterHealthLossWord, 0);
}
GUEST_ROUTINE(kApplyHealthLossAt, HeroCharacterApplyHealthLoss, guest::Thiscall);

// The tier test and the sum are formed in signed bytes, as the title forms them: a sum past
// 127 turns negative before the limits, so 90 + 50 ends at 0 and marks no tier.
void HeroCharacterAddMeter(X86Context& c, uint32_t self, int16_t amount) {
  PlayerSlot& s = PlayerSlotOf(Hero(self).player);
  const int8_t old = s.meter;
  const int8_t sum = int8_t(uint8_t(old) + uint8_t(amount));
  if (amount > 0) {
    for (int t = 0; t < 5; ++t) {
      // A tier counts as crossed when the old value lies under its threshold and the sum reaches
      // it. From 15, adding 10 gives 25 and crosses 19, so the value is 18. Adding 30 gives 45 and
      // crosses both 19 and 39, but the break leaves the lower tier's 18.
      if (old < kMeterTierThresholds[t] && kMeterTierThresholds[t] <= sum) {
        s.tierMarker = kMeterTierMark;
        s.tierValue = kMeterTierValues[t];
        break;
      }
    }
  }
  s.meter = sum > kMeterFull ? kMeterFull : sum < 0 ? int8_t(0) : sum;
  memory::Store16(self + kMeterWord964, memory::Load16(kMeterResetWord));
  // This tests the level, not the crossing: a call with amount 0 at a meter of 100 sets the flag
  // and asks for the voice line again. The marker set by the loop is cleared here, while tierValue
  // keeps the 95 of the last tier.
  if (s.meter == kMeterFull) {
    s.tierMarker = 0;
    memory::Store8(self + kMeterFullFlag, 1);
    script::kPlayHeroVoiceLine(c, Hero(self).player, kMeterVoiceFull);
  }
}
GUEST_ROUTINE(kAddMeterAt, HeroCharacterAddMeter, guest::Thiscall);

void HeroCharacterTickTimers(X86Context& c, uint32_t self) {
  const int16_t partner = int16_t(memory::Load16(self + kMeterPartnerCountdown));
  if (partner > 0) {
    memory::Store16(self + kMeterPartnerCountdown, uint16_t(partner - 1));
    // The count is compared as it was before the decrement, so the line is spoken on the step that
    // brings it to 0 and not again while it rests there.
    if (partner == 1) script::kPlayHeroVoiceLine(c, Hero(self).player, kMeterVoicePartner);
  }
  MeterCountDown(self + kMeterCountdown972);
  MeterCountDown(self + kMeterLowHealthCooldown);
  MeterCountDown(self + kMeterHitCountdown);
}
GUEST_ROUTINE(kTickTimersAt, HeroCharacterTickTimers, guest::Thiscall);

void HeroCharacterPlayActionSound(X86Context& c, uint32_t self, int32_t kind) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(32);
  if (kind == 1 || kind == 2) {
    // The low 16 bits are taken as unsigned, which keeps the remainder in 0 to 2 and the variant
    // in 1 to 3. A result of 0x30007 gives 7, and 7 % 3 + 1 is 2.
    const int32_t v = int32_t(uint16_t(core::kNextRandom(c, self)) % 3) + 1;
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, name, kMeterEffortFormats[kind - 1], v);
  } else if (kind == 3) {
    crt::kStrcpy(c, name, kMeterActionName);
  }
  if (memory::Load8(name) == 0) return;
  // Two loads are needed: the hero holds the address of a table, and the table's first word is the
  // pack.
  const uint32_t pack = memory::Load32(memory::Load32(self + kMeterAnimationTable));
  if (const uint32_t item = core::FindExpectedSample(c, "hero", pack, name)) script::kPlaySound(c, item, self, 1.0f);
}
GUEST_ROUTINE(kPlayActionSoundAt, HeroCharacterPlayActionSound, guest::Thiscall);

}  // namespace hero
