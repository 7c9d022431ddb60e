// Experience: an award is split between the earner and the partner, a hero that gathers what
// its level needs goes up one level (stats, points, maximum health and energy, the notices).
// The meter: it decays by one every period while not full, and while full it drops one tier
// at a time.

#include "title/hero/hero_experience.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/math/constants.h"
#include "title/session/keyed_lookups.h"
#include "title/session/option_settings.h"
#include "title/session/session_startup.h"
#include "title/state/hero_table.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x7C31B, Cdecl, void(int32_t player)> kExperienceClearPlayerIntStats;

// Indexed by the new level with four bytes per entry; the key found picks the row in the points,
// health and energy tables.
constexpr uint32_t kLevelKeys = 0x1E02C0;  // a key text per level
constexpr uint32_t kPointsTableKey = 0x1BB678;
constexpr uint32_t kPointsColumnKey = 0x1BB6CC;
constexpr uint32_t kHealthTableKey = 0x1BB700;
constexpr uint32_t kEnergyTableKey = 0x1BB724;
constexpr uint32_t kFirstLevelUpFlags = 0x44A804;
// One bit in a byte shared by both players, so the first level-up of either one uses up the
// notice.
constexpr uint8_t kFirstLevelUpShown = 4;
constexpr int32_t kFirstLevelUpNoticeFrames = 120;
constexpr uint32_t kFirstLevelUpTitle = 0x1BCF44;
constexpr uint32_t kFirstLevelUpText = 0x1BCF54;
constexpr uint32_t kNoNoticeKey = 0xFFFFFFFF;
constexpr uint32_t kLevelUpNoticeKey = 0x1BC25C;
constexpr int32_t kLevelUpNoticeFade = 50;
constexpr guest::ImageConstant<float, 0x1B4FD4> kLevelUpNoticeParam;
constexpr uint64_t kExperienceDefeatedBit = kDefeatedMaskBit;

// The hero's meter words.
struct HeroMeterWords {
  int16_t decayTimer;  // +964, hero updates until the next point is lost
  uint8_t full;        // +966
};
// The struct is laid over guest memory at this offset, so the order and widths of its fields must
// stay: the timer takes 964 and 965, the flag 966.
constexpr uint32_t kHeroMeterWords = 964;
HeroMeterWords& MeterWords(uint32_t self) { return memory::Ref<HeroMeterWords>(self + kHeroMeterWords); }

// The record follows the slot's hero index, not the player number.
state::HeroRecord& RecordOf(const PlayerSlot& slot) {
  return memory::Ref<state::HeroRecord>(state::HeroTableRecords + uint32_t(slot.heroIndex) * sizeof(state::HeroRecord));
}

// Raises one level per call, and expects the award to be in record.threshold already, because the
// next span is worked out from it.
void LevelUp(X86Context& c, int32_t player, PlayerSlot& slot, state::HeroRecord& record) {
  // The level is copied from the counter, so the counter decides and any differing value in
  // slot.level is overwritten.
  const int8_t level = ++slot.levelCounter;
  slot.level = level;
  record.level = uint8_t(level);
  slot.levelUpFlag = 1;
  record.experience = 0.0f;
  // threshold is a running total that is not reset here, so surplus carries over. If a span of 100
  // is passed at a total of 120 and the next level needs 250, the new span is 130. A total already
  // past the next level gives 0, and the next award then levels up again.
  const double need = fpu::Round(c, double(mainloop::kHeroNextLevelExperience(c, level)) - record.threshold);
  record.span = need < 0.0 ? 0.0f : float(need);
  kExperienceClearPlayerIntStats(c, player);
  const uint32_t levelKey = memory::Load32(kLevelKeys + 4 * uint32_t(level));
  // Added to the points already held, so unspent ones are kept.
  record.points += mainloop::kTextDatabaseGetIntByKeys(c, kPointsTableKey, levelKey, kPointsColumnKey);
  const uint32_t heroKey = memory::Load32(session::kHeroNameTable + 4 * uint32_t(slot.heroIndex));
  const uint32_t slotAddress = PlayerSlotAddress(player);
  // The table value for this level and hero is only the base; the helper gets the slot as well and
  // returns the maximum that is stored.
  slot.maxHealth = mainloop::kHeroAttributeValueA(
      c, slotAddress, float(session::kTextDatabaseGetFloatByKeys(c, kHealthTableKey, levelKey, heroKey)));
  slot.maxEnergy = mainloop::kHeroAttributeValueB(
      c, slotAddress, float(session::kTextDatabaseGetFloatByKeys(c, kEnergyTableKey, levelKey, heroKey)));
  mainloop::kHeroMenuEntry(c, slotAddress);
  uint8_t flag = 0;
  if ((memory::Load8(kFirstLevelUpFlags) & kFirstLevelUpShown) == 0) {
    components::kAddSecondary(c, components::kGetSegmentEffectManager(c), kFirstLevelUpNoticeFrames, kFirstLevelUpTitle,
                            kFirstLevelUpText, 0, kNoNoticeKey);
    // The bit is merged in, which leaves the other bits of the byte alone. The local flag tells
    // the refill component below that this was the first time.
    memory::Store8(kFirstLevelUpFlags, memory::Load8(kFirstLevelUpFlags) | kFirstLevelUpShown);
    flag = 1;
  }
  const uint32_t hero = slot.hero;
  // A missing or defeated hero gets no refill, but the level, the maximums and the notice still
  // stand.
  if (hero != 0 && (core::kGetStateMask(c, hero) & kExperienceDefeatedBit) == 0) {
    components::kAttachRefillComponent(c, hero, flag);
  }
  const uint32_t notice = script::kCreateHudElementB(c, kLevelUpNoticeKey, player == 1 ? 2 : 1);
  components::kSetFadeFrames(c, notice, kLevelUpNoticeFade);
  script::kSetParamFloat(c, notice, kLevelUpNoticeParam());
}

}  // namespace

// With a share of 0.75, an amount of 100 and both factors 1, the earner gets 75 and the partner
// 25. If one of them has no hero, that part is dropped and not handed to the other.
void AwardExperience(X86Context& c, int32_t i, int32_t amount) {
  const double share = session::GameplayScaleOption.Get();
  PlayerSlot& earner = PlayerSlotOf(i);
  if (earner.hero != 0) {
    const double a = fpu::Round(c, double(amount) * earner.experienceFactor);
    HeroCharacterAddExperience(c, earner.hero, float(fpu::Round(c, a * share)));
  }
  // Flipping the lowest bit pairs players 0 and 1.
  PlayerSlot& partner = PlayerSlotOf(i ^ 1);
  if (partner.hero != 0) {
    const double rest = fpu::Round(c, double(math::kOne()) - share);
    const double a = fpu::Round(c, double(amount) * rest);
    // The partner's factor comes last, the earner's first; as each product is rounded, the order
    // can affect the last digits.
    HeroCharacterAddExperience(c, partner.hero, float(fpu::Round(c, a * partner.experienceFactor)));
  }
}
GUEST_ROUTINE(kAwardExperienceAt, AwardExperience, guest::Cdecl);

void HeroCharacterAddExperience(X86Context& c, uint32_t self, float amount) {
  const int32_t player = Hero(self).player;
  PlayerSlot& slot = PlayerSlotOf(player);
  // At the top level nothing is added, not even to the running total, which also keeps LevelUp
  // from passing that level.
  if (slot.level > kHeroTopLevel - 1) return;
  state::HeroRecord& record = RecordOf(slot);
  record.experience = float(fpu::Round(c, double(record.experience) + amount));
  record.threshold = float(fpu::Round(c, double(record.threshold) + amount));
  // A single test, not a loop: a very large award raises one level now, and the rest waits for the
  // next call.
  if (record.experience >= record.span) LevelUp(c, player, slot, record);
}
GUEST_ROUTINE(kAddExperienceAt, HeroCharacterAddExperience, guest::Thiscall);

// Steps down through the exact tops of the tiers: 100, 79, 59, 39, 19, 0, so a full meter of 100
// is empty after five calls. Values between the tops are left alone.
void HeroCharacterDropMeterTier(uint32_t self) {
  HeroMeterWords& words = MeterWords(self);
  PlayerSlot& slot = PlayerSlotOf(Hero(self).player);
  if (words.full == 0 || slot.meter <= 0) return;
  switch (slot.meter) {
    case 19:
      // Leaving the lowest tier ends the full state, which lets the drain and decay routines act
      // on the meter again.
      slot.meter = 0;
      slot.tierMarker = 0;
      words.full = 0;
      break;
    case 39: slot.meter = 19; break;
    case 59: slot.meter = 39; break;
    case 79: slot.meter = 59; break;
    case 100: slot.meter = 79; break;
    default: break;
  }
}
GUEST_ROUTINE(kDropMeterTierAt, HeroCharacterDropMeterTier, guest::Thiscall);

void HeroCharacterDrainMeter(uint32_t self) {
  if (MeterWords(self).full != 0) return;
  PlayerSlot& slot = PlayerSlotOf(Hero(self).player);
  // Computed in 32 bits and clamped before narrowing: a meter of 1 gives -1 and is stored as 0.
  const int32_t meter = slot.meter - 2;
  slot.meter = int8_t(meter > 0 ? meter : 0);
}
GUEST_ROUTINE(kDrainMeterAt, HeroCharacterDrainMeter, guest::Thiscall);

void HeroCharacterDecayMeter(uint32_t self) {
  HeroMeterWords& words = MeterWords(self);
  PlayerSlot& slot = PlayerSlotOf(Hero(self).player);
  // The timer stands still while the meter is full or empty and goes on from where it stopped.
  if (words.full != 0 || slot.meter <= 0) return;
  // With a period of 3 the timer goes 2, 1, 0 and the third call takes the point. A timer already
  // at zero or below loses a point on the next call.
  if (--words.decayTimer > 0) return;
  words.decayTimer = int16_t(session::HeroTuningValue.Get());
  const int32_t meter = slot.meter - 1;
  if (meter <= 0) {
    slot.tierMarker = 0;
    slot.meter = 0;
  } else {
    slot.meter = int8_t(meter);
  }
}
GUEST_ROUTINE(kDecayMeterAt, HeroCharacterDecayMeter, guest::Thiscall);

}  // namespace hero
