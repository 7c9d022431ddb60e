// The player services' stand-ins: the player record's equipped-power pairs stay as their storage
// holds them when the record is built, and the others answer "nothing done".
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/hero/entries.h"
#include "title/hero/player_slots.h"
#include "title/state/hero_table.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroStandInsTest : public testing_guest::StandInTest {};

// The record's constructor hands the pairs to the C runtime's array constructor, which runs the
// stand-in on each of the five: nothing of the record is written, the constructor answers the
// record, and the log names the stand-in once.
TEST_F(HeroStandInsTest, BuildingAPlayerRecordLeavesItsPowerPairsAsTheStorageHoldsThem) {
  const uint32_t slot = AllocFilled(184 + 8);
  memory::FillGuest(slot, 0xCC, 184 + 8);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPlayerSlotConstructAt, slot)), slot);
  for (uint32_t at = slot; at < slot + 184 + 8; ++at) ASSERT_EQ(memory::Load8(at), 0xCC) << at - slot;
  EXPECT_EQ(c.eax, slot);
  EXPECT_EQ(StandInLines("EquippedPowerConstruct"), 1u);
}

TEST_F(HeroStandInsTest, TheSwitchesPowersAndUnlockChecksDoNothing) {
  Call<Cdecl, void(int32_t, int32_t)>(kGameSwitchSetAt, 7, 1);
  Call<Cdecl, void(uint32_t, int32_t)>(kPlayerSlotEquipPowerAt, state::kPlayerSlotBase, 2);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kHeroUnlockChecksPassedAt, 3)), 0);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kHeroUnlockChecksPassedAt, 4)), 0);
  EXPECT_EQ(StandInLines("GameSwitchSet"), 1u);
  EXPECT_EQ(StandInLines("PlayerSlotEquipPower"), 1u);
  EXPECT_EQ(StandInLines("HeroUnlockChecksPassed"), 1u);
}

}  // namespace
}  // namespace hero
