/*
 * Checks the free-memory figure, the button masks and the choice of a player's group sound by
 * calling each routine at its guest address. The first fixture fakes the two heap queries; the
 * second builds on it with planted name texts, a controllable random draw and a made-up hero
 * object. Sound requests are recorded as "pack/item" strings, so a test can compare the names that
 * were built as well as the number of plays.
 */
#include "title/session/memory_gauge.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/test_missing_items.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Gives the addresses under which the fake object's two table functions are registered; index 0 is
// the component list getter and index 1 the component lookup.
constexpr uint32_t GaugeTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE10 + k); }

class MemoryGaugeTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    // Alternates between the two totals, so the routine's first query gets 64000 and its second
    // 63000. The count lets a test prove that both queries were made.
    Fake<Cdecl, uint32_t()>(0x13FCC1, [this] { return totals[totalCalls++ % 2]; });
    Fake<Cdecl, uint32_t()>(0x552F1, [this] { return heapFree; });
  }
  int32_t Gauge(uint32_t flag) { return Call<Cdecl, int32_t(uint32_t)>(0x467A4, flag); }

  uint32_t totals[2] = {64000, 63000};  // the second call is taken off the first
  int totalCalls = 0;
  uint32_t heapFree = 2999000;
};

TEST_F(MemoryGaugeTest, FreeKilobytesLessTheReserveOfWhatIsOpen) {
  struct Case {
    uint32_t flag;
    uint8_t pause, heroView;
    int32_t kb;
  };
  // With the default numbers the base figure is 3000000 / 1024 = 2929. The rows cover each
  // reserve, pause taking precedence over the hero view, and flags whose low byte alone decides.
  for (const Case& k : {Case{1, 1, 1, 2929}, Case{0, 0, 1, 817}, Case{0, 1, 1, 2929 - 5130}, Case{0, 0, 0, 2929 - 5612},
                        Case{0x100, 0, 1, 817}, Case{0x101, 0, 0, 2929}}) {
    memory::Store8(0x2C2F3E, k.pause);
    memory::Store8(0x2C2EFC, k.heroView);
    // Restarting the count makes each case begin with the first total and lets the check below
    // count its own two queries.
    totalCalls = 0;
    EXPECT_EQ(Gauge(k.flag), k.kb) << k.flag << " " << int(k.pause) << int(k.heroView);
    EXPECT_EQ(totalCalls, 2);
  }
  // The division rounds toward zero.
  heapFree = uint32_t(-5000);
  // 1000 - 5000 = -4000 bytes, which is -3.9 KB; truncation gives -3 where an arithmetic shift
  // would give -4.
  EXPECT_EQ(Gauge(1), -3);
}

TEST_F(MemoryGaugeTest, ButtonNamesGiveTheirMasks) {
  PlantString(0x1B8AF0, "Start");
  PlantString(0x1B8AE8, "Back");
  struct Case {
    const char* name;
    int32_t mask;
  };
  // Besides the plain masks, the rows cover mixed case, a trailing extra letter, a missing or
  // unknown second letter, and "Starts", which fails because the named buttons must match in full.
  const Case cases[] = {
      {"Rl", 0x0001}, {"Rr", 0x0002}, {"Ru", 0x0004}, {"Rd", 0x0008}, {"R1", 0x0010}, {"R2", 0x0020},
      {"Ll", 0x0040}, {"Lr", 0x0080}, {"Lu", 0x0100}, {"Ld", 0x0200}, {"L1", 0x0400}, {"L2", 0x0800},
      {"start", 0x1000}, {"BACK", 0x2000}, {"R3", 0x4000}, {"L3", 0x8000},
      {"l1", 0x0400}, {"L1x", 0x0400}, {"rU", 0x0004}, {"rD", 0x0008}, {"L", -1}, {"Lx", -1}, {"R4", -1},
      {"X1", -1}, {"", -1}, {"Starts", -1},
  };
  for (const Case& k : cases) EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x463FC, AllocString(k.name))), k.mask) << k.name;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x463FC, 0)), -1);
}

// The base SetUp has to run first: it plants the 1.0 that the play fake later expects as the
// volume.
class GroupSoundTest : public MemoryGaugeTest {
 protected:
  void SetUp() override {
    MemoryGaugeTest::SetUp();
    PlantString(0x1B8AE0, "p1");
    PlantString(0x1B8ADC, "p2");
    PlantString(0x1B8AD8, "alt");
    PlantString(0x1B8AC4, "%s_%d");
    PlantString(0x1B8AB0, "%s_%s_%d");
    PlantString(0x1B8974, "common");
    PlantString(0x1B8A8C, "grp_%s");
    // The closing zero ends the group list; the lookup depends on it to stop for variants past the
    // second name.
    const uint32_t names[] = {AllocString("caves"), AllocString("forest"), 0};
    for (uint32_t k = 0; k < 3; ++k) PlantU32(0x1DE56C + 4 * k, names[k]);
    // Both halves carry the same draw, so the low two bits are the same in either one.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] { return draw | (draw << 16); });
    // Records each requested pack and item. Returning 0 when held is false stands for a pack
    // without the sound.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(load, 1u);
      found.push_back(memory::ReadGuestCString(pack, 64) + "/" + memory::ReadGuestCString(item, 200));
      return held ? 0x5A00u : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t sound, float x, float y,
                                                                              float z, float volume) {
      EXPECT_EQ(sound, held ? 0x5A00u : 0u);
      EXPECT_EQ(x, 1.5f);
      EXPECT_EQ(y, -2.5f);
      EXPECT_EQ(z, 3.5f);
      EXPECT_EQ(volume, 1.0f);
      ++played;
      return 0;
    });
    // Hero 1's character: its component list (slot 41) answers the variant check (slot 2).
    const uint32_t hero = Alloc(16), list = Alloc(16);
    // 42 entries make slot 41 the last one in the hero's table. Only the slots that are called get
    // an address.
    const uint32_t heroTable = Alloc(4 * 42), listTable = Alloc(16);
    memory::Store32(heroTable + 4 * 41, GaugeTestEntry(0));
    memory::Store32(listTable + 4 * 2, GaugeTestEntry(1));
    // An object's first word points to its function table, which is how the slot calls find the
    // fakes.
    memory::Store32(hero, heroTable);
    memory::Store32(list, listTable);
    Fake<Thiscall, uint32_t(uint32_t)>(GaugeTestEntry(0), [list, hero](uint32_t self) {
      EXPECT_EQ(self, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(GaugeTestEntry(1), [this](uint32_t, uint32_t type) {
      EXPECT_EQ(type, 0x1DE5C0u);
      return hasVariant;
    });
    // Player slots lie 184 bytes apart with the hero pointer at +0x6C. Both players share one
    // hero, and a test turns on the variant check by storing 1 in a slot's first word.
    for (uint32_t p = 0; p < 2; ++p) memory::Store32(0x44A820 + 184 * p + 0x6C, hero);
  }
  void Play(int32_t player, uint32_t fixed) {
    Call<Cdecl, void(int32_t, float, float, float, uint32_t)>(0x462D4, player, 1.5f, -2.5f, 3.5f, fixed);
  }

  uint32_t draw = 0x1236;  // & 3 = 2
  uint32_t hasVariant = 0;
  bool held = true;  // the group's pack holds the sound
  int played = 0;
  std::vector<std::string> found;
};

TEST_F(GroupSoundTest, AFixedSoundComesFromTheCommonGroup) {
  Play(0, 1);
  EXPECT_EQ(found, std::vector<std::string>{"grp_common/p1_2"});
  EXPECT_EQ(played, 1);
}

// A sound the group's pack does not hold plays as none and is named once, with the pack; the
// one it holds is not named.
TEST_F(GroupSoundTest, ASoundTheGroupsPackDoesNotHoldIsNamedOnce) {
  Play(0, 1);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), std::vector<std::string>{});
  // 0x7 & 3 = 3, so the missing item is p1_3. Asking twice shows that the play call still happens
  // each time while the log names the item once.
  held = false;
  draw = 0x7;
  Play(0, 1);
  Play(0, 1);
  EXPECT_EQ(found, (std::vector<std::string>{"grp_common/p1_2", "grp_common/p1_3", "grp_common/p1_3"}));
  EXPECT_EQ(played, 3);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: game: the pack grp_common holds no sample p1_3\n"});
}

TEST_F(GroupSoundTest, OtherwiseFromThePlayersOwnGroup) {
  // This is player 1's entry byte. Variant 1 selects the second name, "forest", which appears in
  // both the pack and the item.
  memory::Store8(0x2C2F09, 1);
  draw = 0x7;
  Play(1, 0);
  EXPECT_EQ(found, std::vector<std::string>{"grp_forest/p2_forest_3"});
}

TEST_F(GroupSoundTest, HeroOneWithItsComponentTakesTheThirdNamePart) {
  // The third name part needs both hero index 1 and the component. The last call keeps the index
  // but drops the component, and the player's own "p2" returns.
  memory::Store32(0x44A820 + 184, 1);
  memory::Store8(0x2C2F09, 0);
  hasVariant = 1;
  Play(1, 0);
  memory::Store32(0x44A820, 1);
  Play(0, 1);
  hasVariant = 0;
  Play(1, 1);
  EXPECT_EQ(found, (std::vector<std::string>{"grp_caves/alt_caves_2", "grp_common/alt_2", "grp_common/p2_2"}));
}

TEST_F(GroupSoundTest, APlayerWhoseVariantNamesNoGroupPlaysNothing) {
  // 8 is the "no group" value, 2 lands on the list's closing zero and 5 lies beyond it; each must
  // end before a sample is looked up.
  for (uint8_t variant : {uint8_t(8), uint8_t(2), uint8_t(5)}) {
    memory::Store8(0x2C2F08, variant);
    Play(0, 0);
  }
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(played, 0);
}

}  // namespace
}  // namespace session
