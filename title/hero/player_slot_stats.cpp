// The values a freshly placed hero's player slot starts with: level, health and energy from the
// text database's stat tables, and the words the power code reads. Every field is derived from
// the tables again, so a second call gives the same record.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/hero/player_stats.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x715C7, Cdecl, double(uint32_t slot, float base)> kSlotStatsNextLevel;
constexpr Entry<0x71797, Cdecl, double(uint32_t slot, float base)> kSlotStatsLevelAfterNext;
// The second argument receives the number of filled power entries and the third the byte looked up
// for that number, so the count has to be taken first.
constexpr Entry<0x7125C, Cdecl, double(int32_t hero, int32_t count, int32_t b)> kSlotStatsRecomputeStat;

constexpr guest::ImageConstant<float, 0x1B3D70> kSlotStatsOne;
constexpr uint32_t kSlotStatsHealthKey = 0x1BB700;
constexpr uint32_t kSlotStatsEnergyKey = 0x1BB724;
constexpr uint32_t kSlotStatsLevelKeys = 0x1E02C0;
constexpr uint32_t kSlotStatsHeroKeys = 0x1E020C;
constexpr uint32_t kSlotStatsHeroRecords = 0x1DF638;
constexpr uint32_t kSlotStatsHeroRecordSize = 120;
constexpr uint32_t kSlotStatsAttackSpeedOfHero = 1296;
constexpr int32_t kSlotStatsAssetKindValues = 3;

}  // namespace

// The second half: the power word, the hero's tuning values and the full health and energy.
void InitPlayerSlotStatsRest(X86Context& c, uint32_t slotAddress) {
  // Needs a slot whose hero address is set, because the attack speed is also written into that
  // object. InitPlayerSlotStats returns early without one, but this routine has an entry of its
  // own and makes no such check.
  const int32_t hero = memory::Ref<PlayerSlot>(slotAddress).heroIndex;
  const int32_t n = mainloop::kCountPlayerSlotPowers(c, slotAddress);
  const uint8_t b = script::kHeroGetSubRecordByte(c, hero, n);
  const float speed = float(kSlotStatsRecomputeStat(c, hero, n, b));
  memory::Ref<PlayerSlot>(slotAddress).attackSpeed = speed;
  memory::StoreF32(memory::Ref<PlayerSlot>(slotAddress).hero + kSlotStatsAttackSpeedOfHero, speed);

  // This call gets the slot's address and may change the record, so it runs after the factors were
  // set to one and before the fractions are read below.
  mainloop::kSelectHeroAssetName(c, 0, hero, kSlotStatsAssetKindValues, slotAddress);
  memory::Ref<PlayerSlot>(slotAddress).statWordA = mainloop::kHeroAttributeRank(c, slotAddress, 1);
  memory::Ref<PlayerSlot>(slotAddress).statValueA = float(mainloop::kHeroAttributeValueC(c, slotAddress, 1));
  memory::Ref<PlayerSlot>(slotAddress).statWordB = mainloop::kHeroAttributeRank(c, slotAddress, 0);
  memory::Ref<PlayerSlot>(slotAddress).statValueB = float(mainloop::kHeroAttributeValueC(c, slotAddress, 0));

  PlayerSlot& s = memory::Ref<PlayerSlot>(slotAddress);
  // The fraction scales the maximum itself, not just the current value: a maximum of 150 with a
  // fraction of 0.5 leaves both at 75. Running this half again by itself would scale the 75 once
  // more; InitPlayerSlotStats avoids that by fetching the maximum afresh and setting the fractions
  // to one.
  const float health = float(fpu::Round(c, double(s.maxHealth) * s.healthFraction));
  const float energy = float(fpu::Round(c, double(s.maxEnergy) * s.energyFraction));
  s.maxHealth = s.health = health;
  s.maxEnergy = s.energy = energy;
  s.lastLoss = 0.0f;
  s.cleared4C = 0.0f;
  s.meter = 0;
  s.tierMarker = 0;
  s.tierValue = 0;
}
GUEST_ROUTINE(kInitPlayerSlotStatsRestAt, InitPlayerSlotStatsRest, guest::Cdecl);

void InitPlayerSlotStats(X86Context& c, uint32_t slotAddress) {
  PlayerSlot& s = memory::Ref<PlayerSlot>(slotAddress);
  if (s.hero == 0) return;
  const float one = kSlotStatsOne();
  s.experienceFactor = s.healthFraction = s.energyFraction = s.rankFactorA = s.rankFactorB = one;
  s.cleared60 = s.cleared38 = s.cleared3C = 0.0f;
  const int32_t hero = s.heroIndex;
  // The starting level is the signed byte at offset 3 of the hero's 120-byte record, so hero 5
  // reads at 603 from the table's start. The index is not checked, so it must already name a real
  // hero.
  const int8_t level = int8_t(memory::Load8(kSlotStatsHeroRecords + kSlotStatsHeroRecordSize * uint32_t(hero) + 3));
  s.level = s.levelCounter = level;
  // Both key tables hold 4-byte words: level 4 reads at offset 16 and hero 5 at offset 20.
  const uint32_t levelKey = memory::Load32(kSlotStatsLevelKeys + 4 * uint32_t(int32_t(level)));
  const uint32_t heroKey = memory::Load32(kSlotStatsHeroKeys + 4 * uint32_t(hero));

  const float health = float(session::kTextDatabaseGetFloatByKeys(c, kSlotStatsHealthKey, levelKey, heroKey));
  memory::Ref<PlayerSlot>(slotAddress).maxHealth = float(kSlotStatsNextLevel(c, slotAddress, health));
  // The table's value is stored first and then replaced by the adjusted one, so the slot holds the
  // unadjusted energy while the next call runs.
  memory::Ref<PlayerSlot>(slotAddress).maxEnergy = float(session::kTextDatabaseGetFloatByKeys(c, kSlotStatsEnergyKey, levelKey, heroKey));
  memory::Ref<PlayerSlot>(slotAddress).maxEnergy =
      float(kSlotStatsLevelAfterNext(c, slotAddress, memory::Ref<PlayerSlot>(slotAddress).maxEnergy));
  InitPlayerSlotStatsRest(c, slotAddress);
}
GUEST_ROUTINE(kInitPlayerSlotStatsAt, InitPlayerSlotStats, guest::Cdecl);

}  // namespace hero
