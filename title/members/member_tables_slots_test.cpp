// The members' tables name the routines their classes' descriptions place in their slots: the
// target member's reset, step, offer, has-a-target test, point and pool setters; the parts' frame
// step and deleting destructor (the typed parts' own ones in the same slots), hit entry and
// accessors; the deleting destructors at slot 20 and the compact object's update and draw; the
// holder's animated part.
// The typed parts' two accessors that stand in answer from the parts' layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry (0: a stand-in, bound without one)
};

const std::map<uint32_t, uint32_t> PartsEntries(uint32_t step, uint32_t destructor) {
  return {{1, step},     {2, 0x104EE2},  {6, 0x105062}, {7, 0},           {8, 0x105069},
          {9, 0x10507F}, {10, 0x105086}, {11, 0},       {12, 0x10508D}, {13, destructor}};
}

const Table kTables[] = {
    {"MemberF",
     0x1C7A8C,
     {{0, 0x10451D}, {1, 0x108FCD}, {2, 0x104572}, {3, 0x10464A}, {6, 0x10468A}, {9, 0x10471D}}},
    {"CharacterParts", 0x1C7B10, PartsEntries(0x1077E9, 0x109547)},
    {"TypedCharacterParts", 0x1C8114, PartsEntries(0x10AF54, 0x10CC04)},
    {"GroupObject", 0x1C7B8C, {{20, 0x10957F}}},
    {"CompactWorldObject", 0x1C7E64, {{20, 0x109802}, {22, 0x10981E}, {23, 0x109633}}},
    {"PresenceComponent", 0x1C80BC, {{20, 0x10AEFA}}},
    {"AnimatedPartHolder", 0x1C79B8, {{7, 0x1050BD}}},
};

class MemberTablesSlotsTest : public testing_guest::StandInTest {};

TEST_F(MemberTablesSlotsTest, EachTableNamesItsClassesRoutines) {
  for (const Table& k : kTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

TEST_F(MemberTablesSlotsTest, TheTypedPartsAnswerThePartsMembersAsThePartsDo) {
  constexpr uint32_t kTyped = 0x1C8114, kBytes = 728;
  dispatch::PlantVirtuals(kTyped);
  const uint32_t parts = Alloc(kBytes);
  memory::Store32(parts, kTyped);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(parts + i, uint8_t(i * 5 + 3));
  struct Case {
    uint32_t slot, offset;
    const char* name;
  } const cases[] = {{7, 4, "CharacterPartsAnimatedPartStandIn"}, {11, 344, "CharacterPartsRouteStandIn"}};
  for (const Case& k : cases) {
    const uint32_t at = memory::Load32(kTyped + 4 * k.slot);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at, parts)), parts + k.offset) << k.slot;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at, parts)), parts + k.offset) << k.slot;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.slot;
  }
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(parts + i), uint8_t(i * 5 + 3)) << i;
}

}  // namespace
}  // namespace members
