/*
 * Runs the record's constructor with the array constructor replaced by a recorder, then checks the
 * one call it makes and that the record's bytes stay as they were.
 */
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Stdcall;
using guest::Thiscall;

class PlayerSlotRecordTest : public testing_guest::GuestTest {};

TEST_F(PlayerSlotRecordTest, BuildsTheFiveEquippedPowerEntriesAndNothingElse) {
  std::vector<std::tuple<uint32_t, uint32_t, int32_t, uint32_t>> built;
  Fake<Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
      0x1480A, [&](uint32_t first, uint32_t size, int32_t count, uint32_t construct) {
        built.emplace_back(first, size, count, construct);
      });
  // The 8 bytes past the 184-byte record catch a write beyond its end.
  const uint32_t slot = AllocFilled(184 + 8);
  memory::FillGuest(slot, 0xCC, 184 + 8);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPlayerSlotConstructAt, slot)), slot);
  ASSERT_EQ(built.size(), 1u);
  // 140 is 0x8C, where the power entries begin; five of 8 bytes end at 180.
  EXPECT_EQ(built[0], std::make_tuple(slot + 140, 8u, 5, 0x67C0Cu));
  for (uint32_t at = slot; at < slot + 184 + 8; ++at) ASSERT_EQ(memory::Load8(at), 0xCC) << at - slot;
}

}  // namespace
}  // namespace hero
