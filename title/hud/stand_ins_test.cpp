// The sorted entry of a text-entry list name: nothing is entered, and it says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/main/hero_table.h"

namespace hud {
namespace {

class HudStandInsTest : public testing_guest::StandInTest {};

TEST_F(HudStandInsTest, TheSortedEntryEntersNothing) {
  const uint32_t count = 0x2C4B88, entries = 0x2C4B90;  // the text-entry list
  memory::Store32(count, 2);
  memory::Store32(entries, 0x00010005);
  const uint32_t name = AllocString("ENTRY_NAME");
  for (int twice = 0; twice < 2; ++twice)
    Call<guest::Cdecl, void(uint32_t)>(mainloop::kTextEntryListInsertSortedAt, name);
  EXPECT_EQ(memory::Load32(count), 2u);
  EXPECT_EQ(memory::Load32(entries), 0x00010005u);
  EXPECT_EQ(StandInLines("TextEntryListInsertSorted"), 1u);
}

}  // namespace
}  // namespace hud
