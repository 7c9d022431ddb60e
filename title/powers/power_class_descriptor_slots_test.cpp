// The descriptor tables of the power classes: slot 4 names the class's own CreateInstance, slots
// 2 and 7 the class's own CanActivate and TestFlag4 where it gives them, else the base's; slots 1,
// 3 and 5 the base's LoadStats, EnergyCostPerSecond and ScorePartnerPower, and slots 6 and 8 answer as the base's
// do (no target, the condition not met), logging once and changing nothing in the descriptor.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"
#include "title/math/vector.h"

namespace powers {
namespace {

using guest::Thiscall;

constexpr uint32_t kClassDescriptorBytes = 872;

struct ClassTable {
  const char* name;
  uint32_t table;
  uint32_t createInstance;
  uint32_t canActivate = 0x69D94;  // the base's unless the class gives its own
  uint32_t testFlag4 = 0x69C83;
  uint32_t target = 0;  // the class's own aim target, else the base's answer
};

const ClassTable kClassTables[] = {
    {"Power01", 0x1BEEF0, 0xACDDC}, {"Power16", 0x1BFD94, 0xB8C33}, {"Power17", 0x1BF07C, 0xADD56},
    {"Power24", 0x1BFFA4, 0xB9901}, {"Power27", 0x1BFEEC, 0xB9678}, {"Power32", 0x1BF47C, 0xB2778},
    {"Power39", 0x1C0024, 0xB9DF1}, {"Power40", 0x1BFC78, 0xB8851}, {"Power41", 0x1BFE34, 0xB940D},
    {"Power42", 0x1C0304, 0xBBCF4}, {"Power43", 0x1C029C, 0xBB9A1}, {"Power44", 0x1C01F0, 0xBAFA0},
    {"Power45", 0x1BF6E0, 0xB4F2E}, {"Power46", 0x1BFB0C, 0xB7E2E}, {"Power47", 0x1C03EC, 0xBD068},
    {"Power49", 0x1BF880, 0xB5BB1}, {"Power50", 0x1C0194, 0xBAE5C}, {"Power51", 0x1BFBF0, 0xB802B},
    {"Power52", 0x1BF960, 0xB676B}, {"Power53", 0x1C00A0, 0xBA294}, {"Power55", 0x1C0548, 0xBDE64},
    {"Power56", 0x1C05EC, 0xBE648}, {"Power57", 0x1C0778, 0xBFA5B}, {"Power58", 0x1C0690, 0xBEE61},
    {"Power59", 0x1C0854, 0xC02C8}, {"Power60", 0x1C0918, 0xC070B}, {"Power61", 0x1C0ADC, 0xC2176},
    {"Power62", 0x1C09C4, 0xC174D}, {"Power63", 0x1C0A4C, 0xC1CCB},
    {"Power05", 0x1BE268, 0xA278E}, {"Power10", 0x1BE840, 0xA7B7B}, {"Power11", 0x1BE360, 0xA28E1},
    {"Power12", 0x1BE964, 0xA8590}, {"Power13", 0x1BEA3C, 0xA8CB9}, {"Power14", 0x1BE500, 0xA3507},
    {"Power15", 0x1BE740, 0xA5BA9}, {"Power18", 0x1BEDE8, 0xAC5EE}, {"Power21", 0x1BED34, 0xAA85A},
    {"Power33", 0x1BEBE4, 0xAA25E},
    {"Power07", 0x1BE440, 0xA2EC8, 0x69D94, 0xA2A56}, {"Power54", 0x1BE58C, 0xA56B7, 0xA408F},
    {"Power04", 0x1BE034, 0x9EEEE, 0x69D94, 0x69C83, 0x9EF33},
    {"Power06", 0x1BE144, 0xA07C4, 0x69D94, 0x69C83, 0xA00FE},
    {"Power08", 0x1BDF3C, 0x9E11F, 0x69D94, 0x69C83, 0x9E164},
    {"Power09", 0x1BF304, 0xB200C, 0x69D94, 0xB0DD9}, {"Power25", 0x1BF17C, 0xAF667, 0x69D94, 0xAEA5D},
    {"Power26", 0x1BF238, 0xB0CEB, 0xAF795, 0xAF748}, {"Power28", 0x1BF560, 0xB3A6A, 0xB2A4D},
    {"Power29", 0x1BEFF8, 0xACF67, 0xACF96},          {"Power48", 0x1BFA5C, 0xB6C58, 0x69D94, 0xB6AC3},
};

// The base's operations by slot.
const std::map<uint32_t, uint32_t> kBaseEntries = {{1, 0x69D44}, {3, 0x69E89}, {5, 0x6A095}};

class PowerClassDescriptorSlotsTest : public testing_guest::StandInTest {};

TEST_F(PowerClassDescriptorSlotsTest, SlotFourIsTheClassesStartAndTheOthersTheBases) {
  const std::vector<contracts::ImageSlot> slots = contracts::ImageSlots();
  for (const ClassTable& k : kClassTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries;  // slot, entry (0: bound without one)
    // Slots that are not marked as declared are left out, so the map holds what the table
    // definitions state for this address. Should a slot be listed twice, the later entry wins.
    for (const contracts::ImageSlot& s : slots)
      if (s.vtable == k.table && s.declared) entries[s.slot] = s.entry;
    // Comparing whole maps also checks which slots exist: a missing or an extra slot fails just as
    // a wrong address does. For Power26 the expected map is 1: 0x69D44, 2: 0xAF795, 3: 0x69E89, 4:
    // 0xB0CEB, 5: 0x6A095, 6: 0, 7: 0xAF748, 8: 0.
    std::map<uint32_t, uint32_t> expected = kBaseEntries;
    expected[2] = k.canActivate;
    expected[4] = k.createInstance;
    expected[7] = k.testFlag4;
    expected[6] = k.target;
    expected[8] = 0;
    EXPECT_EQ(entries, expected);
  }
}

TEST_F(PowerClassDescriptorSlotsTest, TheTargetIsNoneAndTheConditionIsNotMet) {
  const uint32_t descriptor = Alloc(kClassDescriptorBytes), hero = Alloc(64);
  // Fills all but the first word, which will hold the table address, with a pattern that can be
  // worked out again from the offset. The sum is cut to a byte: offset 4 gets 0x27, and offset 221
  // wraps to 0x00.
  for (uint32_t i = 4; i < kClassDescriptorBytes; ++i) memory::Store8(descriptor + i, uint8_t(0x23 + i));
  for (const ClassTable& k : kClassTables) {
    SCOPED_TRACE(k.name);
    dispatch::PlantVirtuals(k.table);
    memory::Store32(descriptor, k.table);
    guest::ForgetStandInsReached();
    const size_t targets = StandInLines("PowerDescriptorTargetStandIn"),
                 conditions = StandInLines("PowerDescriptorConditionStandIn");
    const uint32_t esp = c.esp;
    // Runs once with a hero and once with null; the answers must be the same, which shows that
    // they do not depend on the hero.
    for (uint32_t who : {hero, 0u}) {
      if (k.target == 0)
        EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(k.table + 24), descriptor, who)), 0u);
      EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(memory::Load32(k.table + 32), descriptor, who)), 0u);
      EXPECT_EQ(c.esp, esp);
    }
    // Two calls were made but one line is expected, or none where the class aims for itself.
    EXPECT_EQ(StandInLines("PowerDescriptorTargetStandIn"), targets + (k.target == 0 ? 1 : 0));
    EXPECT_EQ(StandInLines("PowerDescriptorConditionStandIn"), conditions + 1);
  }
  // The descriptor still holds the table stored by the last pass of the loop, that of the last
  // row, Power48.
  EXPECT_EQ(memory::Load32(descriptor), kClassTables[std::size(kClassTables) - 1].table);
  for (uint32_t i = 4; i < kClassDescriptorBytes; ++i) ASSERT_EQ(memory::Load8(descriptor + i), uint8_t(0x23 + i)) << i;
}

// CreateInstance with no memory to be had: 0, after one request for the instance's size (where
// the class gives it; 0 here where it does not), and nothing built. The hero passes every
// class's own test first: state bit 0x100000, byte +978 clear, no component to replace.
struct CreateCase {
  const char* name;
  uint32_t table;
  uint32_t size;
};
// The sizes of Power12 (124), Power13 (72), Power15 (68) and Power54 (132) are the ones
// power_classes.h asserts for their records, so a change to one of those records has to be made
// here as well.
const CreateCase kCreateCases[] = {
    {"Power01", 0x1BEEF0, 96},  {"Power04", 0x1BE034, 160}, {"Power05", 0x1BE268, 272}, {"Power06", 0x1BE144, 144},
    {"Power07", 0x1BE440, 96},  {"Power08", 0x1BDF3C, 136}, {"Power09", 0x1BF304, 468}, {"Power10", 0x1BE840, 240},
    {"Power11", 0x1BE360, 64},  {"Power12", 0x1BE964, 124}, {"Power13", 0x1BEA3C, 72},  {"Power14", 0x1BE500, 56},
    {"Power15", 0x1BE740, 68},  {"Power16", 0x1BFD94, 116}, {"Power17", 0x1BF07C, 108}, {"Power18", 0x1BEDE8, 600},
    {"Power21", 0x1BED34, 56},  {"Power24", 0x1BFFA4, 60},  {"Power25", 0x1BF17C, 468}, {"Power26", 0x1BF238, 488},
    {"Power27", 0x1BFEEC, 60},  {"Power28", 0x1BF560, 60},  {"Power29", 0x1BEFF8, 68},  {"Power32", 0x1BF47C, 68},
    {"Power33", 0x1BEBE4, 124}, {"Power36", 0x1BECA0, 48},  {"Power39", 0x1C0024, 56},  {"Power40", 0x1BFC78, 120},
    {"Power41", 0x1BFE34, 112}, {"Power42", 0x1C0304, 60},  {"Power43", 0x1C029C, 96},  {"Power44", 0x1C01F0, 76},
    {"Power45", 0x1BF6E0, 188}, {"Power46", 0x1BFB0C, 88},  {"Power47", 0x1C03EC, 536}, {"Power48", 0x1BFA5C, 128},
    {"Power49", 0x1BF880, 72},  {"Power50", 0x1C0194, 152}, {"Power51", 0x1BFBF0, 56},  {"Power52", 0x1BF960, 324},
    {"Power53", 0x1C00A0, 96},  {"Power54", 0x1BE58C, 132}, {"Power55", 0x1C0548, 388}, {"Power56", 0x1C05EC, 388},
    {"Power57", 0x1C0778, 420}, {"Power58", 0x1C0690, 392}, {"Power59", 0x1C0854, 392}, {"Power60", 0x1C0918, 76},
    {"Power61", 0x1C0ADC, 124}, {"Power62", 0x1C09C4, 92},  {"Power63", 0x1C0A4C, 124}, {"Power64", 0x1C0E0C, 0},
    {"Power65", 0x1C0CF8, 0},   {"Power66", 0x1C0C3C, 0},   {"Power67", 0x1C0B90, 0},   {"Power68", 0x1C10C4, 0},
    {"Power69", 0x1C1188, 0},   {"Power70", 0x1C0EF4, 0},   {"Power71", 0x1C0FF8, 0},   {"Power72", 0x1C14A4, 0},
    {"Power73", 0x1C1240, 0},   {"Power74", 0x1C1374, 0},   {"Power75", 0x1C1430, 0},   {"Power76", 0x1C17CC, 0},
    {"Power77", 0x1C1740, 0},   {"Power78", 0x1C15F0, 0},   {"Power79", 0x1C1874, 0},
};

TEST_F(PowerClassDescriptorSlotsTest, AFailedAllocationCreatesNothing) {
  const uint32_t componentQuery = dispatch::TitleEntry(26, 0xF10), listOf = dispatch::TitleEntry(26, 0xF11);
  const uint32_t list = Alloc(16);
  // The query sits in slot 2 of the component list's table, at +8; the slots before it are empty.
  memory::Store32(list, MakeVtable({0, 0, componentQuery}));
  std::vector<uint32_t> queried;  // the component types asked of the hero's list
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(componentQuery, [&queried, list](uint32_t self, uint32_t type) {
    EXPECT_EQ(self, list);
    queried.push_back(type);
    return 0u;
  });
  // Declared before the fake below and captured by reference, because the hero is allocated later.
  // A copy taken at this point would keep the 0 and fail the comparison with self.
  uint32_t hero = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(listOf, [&hero, list](uint32_t self) {
    EXPECT_EQ(self, hero);
    return list;
  });
  std::vector<uint32_t> heroSlots(44, 0);
  // Slot 41 is at +164 of the hero's table. The other 43 slots stay 0, so it is the one virtual of
  // the hero that this test provides for.
  heroSlots[41] = listOf;
  const uint32_t heroTable = Alloc(4 * 44);
  for (uint32_t k = 0; k < heroSlots.size(); ++k) memory::Store32(heroTable + 4 * k, heroSlots[k]);
  // The zero fill is what makes byte +978 read as clear.
  hero = AllocFilled(2048, 0);
  memory::Store32(hero, heroTable);
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [hero](uint32_t o) {
    EXPECT_EQ(o, hero);
    return uint64_t(0x100000);
  });
  std::vector<uint32_t> asked;
  // Stands for the allocator: it notes the size asked for and returns 0, the failure that the
  // start routine has to pass on.
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    asked.push_back(size);
    return 0u;
  });
  const uint32_t descriptor = AllocFilled(kClassDescriptorBytes), position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {31.0f, -17.0f, 4.5f};
  for (const CreateCase& k : kCreateCases) {
    SCOPED_TRACE(k.name);
    testing_guest::PlantDeclaredEntries(k.table);
    dispatch::PlantVirtuals(k.table);
    memory::Store32(descriptor, k.table);
    asked.clear();
    queried.clear();
    const uint32_t esp = c.esp;
    // Slot 4 is at +16. The arguments follow StartSlot: descriptor, level 2, hero, the address of
    // the position, heading 0x2345.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(memory::Load32(k.table + 16),
                                                                                       descriptor, 2, hero, position,
                                                                                       0x2345)),
              0u);
    EXPECT_EQ(c.esp, esp);
    // Has to be an ASSERT, because the next line reads the first element, which does not exist if
    // nothing was asked for.
    ASSERT_EQ(asked.size(), 1u);
    if (k.size != 0) EXPECT_EQ(asked[0], k.size);
    // Holds trivially for a class that asks for no component; one that does ask must name a type
    // other than 0.
    for (uint32_t type : queried) EXPECT_NE(type, 0u);
  }
}

}  // namespace
}  // namespace powers
