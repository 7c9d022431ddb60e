/*
 * Calls the guest's cheat routines by address on one record in guest memory, then checks the flag
 * bits, counters and game words they leave behind. The functions those routines call out to are
 * replaced by fakes that check their arguments, log them or answer with planted values. The
 * fixture's counters and logs keep adding up within a test, so a test that makes several calls
 * clears them in between. A second fixture builds on the first and logs the text of added entries,
 * where the first merely counts them.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Guest address of the record passed as the object of the cheat routines. The tests read its flag
// bits at +0, the number of button words entered at +1 and the name rotation's index at +36.
constexpr uint32_t kRecord = 0x2ADF14;

class CheatTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the fakes and the pad allocation below need the guest
    // memory to be ready.
    GuestTest::SetUp();
    // The confirmation sound: found by the image's names, played with no emitter.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(item, 0x1B4C9Cu);
      EXPECT_EQ(load, 1u);
      return 0x7000u;
    });
    // Takes the handle 0x7000 that the lookup fake returned, so the check fails if the lookup's
    // result is dropped on the way to the player.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float v) {
      EXPECT_EQ(sound, 0x7000u);
      EXPECT_EQ(emitter, 0u);
      EXPECT_EQ(v, 1.0f);
      ++sounds;
      return 1u;
    });
    // Logs each level written as a (hero, level) pair in call order, so a test can check both the
    // order and the values.
    Fake<Cdecl, void(int32_t, int32_t)>(0x70C94, [this](int32_t hero, int32_t v) { powers.push_back({hero, v}); });
    // Every add is accepted here, so a loop of adds ends by its own count or limit and not by a
    // refusal.
    Fake<Cdecl, uint8_t(uint32_t)>(0x50852, [this](uint32_t) {
      ++adds;
      return uint8_t(1);
    });
    // Four pad blocks of 56 bytes, one per port. The lookup fake returns the block's address: port
    // 2 is at pads + 112.
    pads = Alloc(4 * 56);
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) { return pads + 56 * uint32_t(port); });
  }
  // Runs the input routine once with port 0 in the given state. The words at +12 and +16 are the
  // buttons held and the buttons newly pressed; a press is seen afresh on each call because both
  // are planted again.
  void Press(uint32_t held, uint32_t pressed) {
    PlantU32(pads + 4, 1);
    PlantU32(pads + 12, held);
    PlantU32(pads + 16, pressed);
    Call<Thiscall, void(uint32_t)>(0x1C83C, kRecord);
  }
  uint8_t Count() { return memory::Load8(kRecord + 1); }
  int sounds = 0, adds = 0;
  uint32_t pads = 0;
  std::vector<std::pair<int32_t, int32_t>> powers;
};

TEST_F(CheatTest, PowerLevelsAreClamped) {
  struct Case {
    int32_t level, written;
  } cases[] = {{9, 5}, {-3, 0}, {3, 3}};
  // The log is cleared for each case, and the size is asserted before powers[14] is read, since a
  // shorter log would be indexed out of range. A level of 9 is written as 5, -3 as 0, and 3 goes
  // through unchanged.
  for (const Case& k : cases) {
    powers.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(0x1C626, kRecord, k.level);
    ASSERT_EQ(powers.size(), 15u);
    EXPECT_EQ(powers[14], std::make_pair(14, k.written)) << k.level;
  }
  // The routine also sets bit 0x80 of the record, whichever level was asked for.
  EXPECT_EQ(memory::Load8(kRecord) & 0x80, 0x80);
}

TEST_F(CheatTest, FixedEntriesNeverPassTwoHundredFiftyFive) {
  const uint32_t prefix = AllocString("Gem");
  // Plants a list of two entries, each a pair of 16-bit words: index 3 with count 9, and index 4
  // with count 250. The return value is the number of entries.
  Fake<Cdecl, uint32_t(uint32_t)>(0x507BB, [](uint32_t out) {
    memory::Store16(out, 3);
    memory::Store16(out + 2, 9);
    memory::Store16(out + 4, 4);
    memory::Store16(out + 6, 250);
    return 2u;
  });
  // Index 4 is the one entry whose text starts with "Gem". The comparison fake looks just at the
  // first byte of its first argument, so 'G' matches and the 'X' of "Xyz" does not.
  Fake<Cdecl, uint32_t(uint32_t)>(0x507DB, [this, prefix](uint32_t index) { return index == 4 ? prefix : AllocString("Xyz"); });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kStrncmpAt, [](uint32_t a, uint32_t, uint32_t) {
    return memory::Load8(a) == 'G' ? 0 : 1;
  });
  // Twenty are asked for, but the matching entry already holds 250, so five adds bring it to 255
  // and the rest are dropped. Taking the count 9 of the other entry by mistake would let all
  // twenty through.
  Call<Thiscall, void(uint32_t, int32_t)>(0x1C653, kRecord, 20);
  EXPECT_EQ(adds, 5);
}

TEST_F(CheatTest, OverrideBytesAnswerForTheFlags) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C432, kRecord)), 0u);
  // This byte lies three bytes before the record. Setting it makes the getter of bit 0x02 answer 1
  // although the record's own bit is clear, while the getter of bit 0x04 still answers 0.
  PlantU8(0x2ADF11, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C432, kRecord)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C418, kRecord)), 0u);
  // This setter and the getter at 0x1C42B work on the same flag: 1 turns it on and 0 turns it off
  // again.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C22C, kRecord, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C42B, kRecord)), 1u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C22C, kRecord, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C42B, kRecord)), 0u);
}

TEST_F(CheatTest, UnmatchedWordsResetAtEight) {
  PlantU32(0x1DD488, 0x3FF);  // permitted buttons: not the modifier
  Press(0x400, 0x400);          // the modifier goes down: the entry starts empty
  // Four equal words fill a code's length without matching one, so the count stays at 4 and the
  // entry goes on.
  for (int i = 0; i < 4; ++i) Press(0x400, 0x8);
  EXPECT_EQ(Count(), 4);
  for (int i = 0; i < 3; ++i) Press(0x400, 0x8);
  EXPECT_EQ(Count(), 7);
  // The eighth word without a match empties the entry: the count goes from 7 to 0 and no sound is
  // played.
  Press(0x400, 0x8);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(sounds, 0);
  Press(0x0, 0x8);  // without the modifier nothing is entered
  EXPECT_EQ(Count(), 0);
}

TEST_F(CheatTest, AMatchingCodeAppliesAndClears) {
  PlantU32(0x1DD488, 0x3FF);
  // Fills the table of eight codes, four words or 16 bytes each, with a word the test never
  // presses, so that no other row can match the entry by chance.
  for (uint32_t k = 0; k < 8 * 4; ++k) PlantU32(0x1B4B48 + 4 * k, 0x200);
  const uint32_t code[4] = {0x1, 0x2, 0x4, 0x8};
  for (uint32_t k = 0; k < 4; ++k) PlantU32(0x1B4B48 + 16 * 3 + 4 * k, code[k]);  // code 3 sets 0x40
  // The fourth word completes code 3: its flag is set, the sound is played once and the count
  // returns to 0 at once, without waiting for the eighth word.
  for (uint32_t w : code) Press(0x400, w);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(memory::Load8(kRecord) & 0x40, 0x40);
  EXPECT_EQ(sounds, 1);
  // Index 11 has no action of its own, so the sound count rises to 2 and the flags stay at 0x40.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C6CB, kRecord, 11);
  EXPECT_EQ(sounds, 2);
  EXPECT_EQ(memory::Load8(kRecord), 0x40);
}

// Each code index does its own action, then plays the confirmation sound; above 10 only the
// sound. The flag setters' calls are logged; their own work is tested below.
TEST_F(CheatTest, EachCodeAppliesItsOwnAction) {
  // One log for the three faked actions, so that both their order and an unexpected extra call
  // show up in the comparison.
  std::vector<std::string> calls;
  Fake<Cdecl, void()>(0x72079, [&] { calls.push_back("unlock range"); });
  Fake<Cdecl, void(int32_t, int32_t)>(0x7CBFB, [&](int32_t hero, int32_t v) {
    calls.push_back("variant " + std::to_string(hero) + "," + std::to_string(v));
  });
  // The variants in their order of unlocking.
  std::vector<std::string> variants;
  for (const auto& [hero, v] : std::vector<std::pair<int, int>>{{1, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 2}, {5, 2}, {0, 1}, {6, 2},
                                                               {3, 1}, {4, 2}, {2, 1}, {3, 2}, {0, 2}, {2, 2}, {0, 3}})
    variants.push_back("variant " + std::to_string(hero) + "," + std::to_string(v));
  Fake<Cdecl, void()>(0x22051, [&] { calls.push_back("screens seen"); });
  Fake<Cdecl, int32_t(uint32_t)>(0x507BB, [](uint32_t) { return 0; });  // an empty list
  // What one index must leave behind: the whole flag byte, the number of adds, the logged calls,
  // and how many heroes are given a level.
  struct Case {
    uint32_t index;
    uint8_t flags;
    int adds;
    std::vector<std::string> calls;
    size_t powers;
  };
  const std::vector<Case> cases = {
      {0, 0x10, 0, {}, 0},   {1, 0x08, 0, {"unlock range"}, 0}, {2, 0x20, 0, variants, 0},
      {3, 0x40, 0, {}, 0},   {4, 0x00, 20, {}, 0},              {5, 0x00, 36, {}, 0},
      {6, 0x80, 0, {}, 15},  {7, 0x00, 0, {"screens seen"}, 0}, {8, 0x01, 0, {}, 0},
      {9, 0x02, 0, {}, 0},   {10, 0x04, 0, {}, 0},              {11, 0x00, 0, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    // The flags are cleared before each case because they are compared as a whole byte; a bit left
    // by the case before would fail the next one.
    PlantU8(kRecord, 0);
    calls.clear();
    powers.clear();
    adds = sounds = 0;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x1C6CB, kRecord, k.index);
    EXPECT_EQ(memory::Load8(kRecord), k.flags);
    EXPECT_EQ(adds, k.adds);
    EXPECT_EQ(calls, k.calls);
    std::vector<std::pair<int32_t, int32_t>> levels;  // level 5 for heroes 0 to 14
    for (int32_t hero = 0; hero < int32_t(k.powers); ++hero) levels.push_back({hero, 5});
    EXPECT_EQ(powers, levels);
    EXPECT_EQ(sounds, 1);
  }
}

// The flag setters' own work: refills, unlocks and markers.
TEST_F(CheatTest, HealthRefillsSkipAHeroWithTheStateBitAndEnergyRefillsBoth) {
  // The two player slots are 184 bytes apart. In each, +0x6C holds the hero, +0x0C and +0x10
  // health and its full value, +0x44 and +0x48 energy and its full value.
  const uint32_t slots[2] = {0x44A820, 0x44A8D8};
  const uint32_t heroes[2] = {Alloc(16), Alloc(16)};
  std::vector<uint32_t> masked;
  // The first hero's mask has the bits below 0x800000 set but not that bit itself, and the second
  // hero's has it. A routine testing one of the lower bits would therefore treat the first hero
  // wrongly.
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [&](uint32_t hero) {
    masked.push_back(hero);
    return hero == heroes[1] ? 0x0000000700800001ull : 0x00000007007FFFFFull;
  });
  // Values differ by slot, so a refill from the wrong slot is noticed: health 1 of 50 and 2 of 51,
  // energy 3 of 70 and 4 of 71.
  for (int i = 0; i < 2; ++i) {
    PlantU32(slots[i] + 0x6C, heroes[i]);
    PlantF32(slots[i] + 0x0C, 1.0f + i);
    PlantF32(slots[i] + 0x10, 50.0f + i);
    PlantF32(slots[i] + 0x44, 3.0f + i);
    PlantF32(slots[i] + 0x48, 70.0f + i);
  }
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C23E, kRecord, 1);
  EXPECT_EQ(memory::Load8(kRecord) & 0x02, 0x02);
  EXPECT_EQ(masked, (std::vector<uint32_t>{heroes[0], heroes[1]}));
  EXPECT_EQ(memory::LoadF32(slots[0] + 0x0C), 50.0f);
  EXPECT_EQ(memory::LoadF32(slots[1] + 0x0C), 2.0f);  // bit 0x800000 set: left
  EXPECT_EQ(memory::LoadF32(slots[0] + 0x44), 3.0f);  // energy is the other setter's
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C2A5, kRecord, 1);
  EXPECT_EQ(memory::Load8(kRecord) & 0x06, 0x06);
  EXPECT_EQ(memory::LoadF32(slots[0] + 0x44), 70.0f);
  EXPECT_EQ(memory::LoadF32(slots[1] + 0x44), 71.0f);
  // Off clears only its own bit and refills nothing.
  PlantF32(slots[0] + 0x0C, 9.0f);
  // Nine is neither the full health nor the full energy of this slot, so a refill while turning
  // off would change it. The mask log is emptied next to show that turning off doesn't ask for the
  // masks either.
  PlantF32(slots[0] + 0x44, 9.0f);
  masked.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C23E, kRecord, 0);
  EXPECT_EQ(memory::Load8(kRecord) & 0x06, 0x04);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C2A5, kRecord, 0);
  EXPECT_EQ(memory::Load8(kRecord) & 0x06, 0x00);
  EXPECT_TRUE(masked.empty());
  EXPECT_EQ(memory::LoadF32(slots[0] + 0x0C), 9.0f);
  EXPECT_EQ(memory::LoadF32(slots[0] + 0x44), 9.0f);
}

TEST_F(CheatTest, TheUnlockCheatsSetTheirMarkersInStepWithTheirCalls) {
  constexpr uint32_t kMarkers = 0x437358;
  // Writes the 23 marker bytes as a string with marker 0 at the left, so a whole state can be
  // compared or logged at once.
  auto marked = [&] {
    std::string m;
    for (uint32_t i = 0; i < 23; ++i) m += memory::Load8(kMarkers + i) ? '1' : '0';
    return m;
  };
  int ranges = 0;
  Fake<Cdecl, void()>(0x72079, [&] {
    EXPECT_EQ(marked(), std::string(23, '0'));  // the heroes first, then the markers
    ++ranges;
  });
  Call<Thiscall, void(uint32_t)>(0x1C2D7, kRecord);
  EXPECT_EQ(ranges, 1);
  EXPECT_EQ(memory::Load8(kRecord), 0x08);
  EXPECT_EQ(marked(), "00001000000110001011011");  // 4, 11, 12, 16, 18, 19, 21, 22

  // The markers are cleared but the record is not, which is why the flags below read 0x28: 0x08
  // from the first unlock plus 0x20 from this one.
  memory::FillGuest(kMarkers, 0, 23);
  std::vector<std::string> variants;
  // Logs each call together with the markers as they stand at that moment, which pins down the
  // order of calls and marker writes.
  Fake<Cdecl, void(int32_t, int32_t)>(0x7CBFB, [&](int32_t hero, int32_t variant) {
    variants.push_back(std::to_string(hero) + "," + std::to_string(variant) + " " + marked());
  });
  Call<Thiscall, void(uint32_t)>(0x1C31C, kRecord);
  EXPECT_EQ(memory::Load8(kRecord), 0x28);
  const char* order[15] = {"1,1", "4,1", "5,1", "6,1", "1,2", "5,2", "0,1", "6,2",
                           "3,1", "4,2", "2,1", "3,2", "0,2", "2,2", "0,3"};
  // after[i] is the marker set between call i and call i + 1. The first call sees just marker 0,
  // the second sees 0 and 1, and the fifth sees 0, 1, 2, 3 and 5. The fifteenth call sets no
  // marker after it, hence 14 numbers.
  const int after[14] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 13, 14, 15, 17, 20};
  ASSERT_EQ(variants.size(), 15u);
  std::string expected(23, '0');
  expected[0] = '1';  // marker 0 before the first call
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(variants[size_t(i)], std::string(order[i]) + " " + expected) << i;
    if (i < 14) expected[size_t(after[i])] = '1';
  }
  // These fifteen markers and the eight of the first unlock don't overlap; together they are all
  // 23.
  EXPECT_EQ(marked(), expected);
}

TEST_F(CheatTest, EachGetterAnswersForItsOwnBit) {
  struct Getter {
    uint32_t at;
    uint8_t bit;
  } getters[] = {{0x1C42B, 0x01}, {0x1C432, 0x02}, {0x1C418, 0x04}, {0x1C445, 0x08},
                 {0x1C450, 0x10}, {0x1C466, 0x20}, {0x1C45B, 0x40}};
  // Sets one bit at a time and asks all seven getters, so a getter that reads a neighbour's bit
  // fails as well as one that misses its own.
  for (const Getter& set : getters) {
    PlantU8(kRecord, set.bit);
    for (const Getter& g : getters)
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(g.at, kRecord)), g.bit == set.bit ? 1u : 0u)
          << std::hex << unsigned(set.bit) << " asked of " << g.at;
  }
  // The reverse case: with all bits but 0x08 set, its getter must still answer 0.
  PlantU8(kRecord, 0xFF & ~0x08);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C445, kRecord)), 0u);
}

// The entry texts: the format joins a name and a number; the six names are planted distinct.
class CheatEntriesTest : public CheatTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first: it fakes the add at 0x50852 too, and the fake below must
    // be the one that stays.
    CheatTest::SetUp();
    PlantString(0x1B4C80, "%s-%d");
    const char* names[6] = {"Ruby", "Jade", "Opal", "Onyx", "Pearl", "Topaz"};
    for (uint32_t i = 0; i < 6; ++i) PlantU32(0x1DD470 + 4 * i, AllocString(names[i]));
    // The text is logged before the answer is worked out, so a refused text is in the log as well.
    // The count compared with refuseAt is the log's size, so "clear" and "voice" lines count too,
    // and once the limit is reached later adds are refused as well.
    Fake<Cdecl, uint8_t(uint32_t)>(0x50852, [this](uint32_t text) {
      added.push_back(memory::ReadGuestCString(text, 20));
      return uint8_t(refuseAt < 0 || int(added.size()) < refuseAt ? 1 : 0);
    });
    Fake<Cdecl, void()>(0x5079F, [this] { added.push_back("clear"); });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t player, int32_t line) {
      added.push_back("voice " + std::to_string(player) + " " + std::to_string(line));
    });
  }
  std::vector<std::string> added;
  int refuseAt = -1;  // the add that answers false, counted from 1
};

TEST_F(CheatEntriesTest, AllNamesAreAddedTimesOverWithTheClampedNumber) {
  // The arguments are how many times each name is added and the number in its text. The number is
  // kept between 1 and 7: 9 becomes 7 here and 0 becomes 1 below.
  Call<Thiscall, void(uint32_t, int32_t, int32_t)>(0x1C59A, kRecord, 2, 9);
  EXPECT_EQ(added, (std::vector<std::string>{"Ruby-7", "Ruby-7", "Jade-7", "Jade-7", "Opal-7", "Opal-7", "Onyx-7",
                                             "Onyx-7", "Pearl-7", "Pearl-7", "Topaz-7", "Topaz-7"}));
  added.clear();
  Call<Thiscall, void(uint32_t, int32_t, int32_t)>(0x1C59A, kRecord, 1, 0);
  EXPECT_EQ(added, (std::vector<std::string>{"Ruby-1", "Jade-1", "Opal-1", "Onyx-1", "Pearl-1", "Topaz-1"}));
  added.clear();
  refuseAt = 3;
  Call<Thiscall, void(uint32_t, int32_t, int32_t)>(0x1C59A, kRecord, 2, 4);
  EXPECT_EQ(added, (std::vector<std::string>{"Ruby-4", "Ruby-4", "Jade-4", "voice 0 12"}));
}

TEST_F(CheatEntriesTest, NumberedEntriesRotateWithTheButtonOrDrawTwoRandomNumbers) {
  uint32_t heroWords[15];
  // Each hero's word gets its own value, so a write by the wrong path shows up. The records are
  // 120 bytes apart.
  for (uint32_t h = 0; h < 15; ++h) PlantU32(0x1DF63C + 120 * h + 4, 0x50 + h);
  // Bit 0x10 of port 0's byte +12: the list is emptied and the rotation gives the names, number 7.
  PlantU8(pads + 12, 0x10);
  // The index moves on before it is used and wraps after 5: from 4 it gives 5, 0 and 1, that is
  // Topaz, Ruby and Jade, and 1 is stored back.
  memory::Store32(kRecord + 36, 4);
  PlantU32(0x2AFA28, 0x1234);  // the random state
  Call<Thiscall, void(uint32_t, int32_t)>(0x1C471, kRecord, 3);
  EXPECT_EQ(added, (std::vector<std::string>{"clear", "Topaz-7", "Ruby-7", "Jade-7"}));
  EXPECT_EQ(memory::Load32(kRecord + 36), 1u);
  EXPECT_EQ(memory::Load32(0x2AFA28), 0x1234u);
  for (uint32_t h = 0; h < 15; ++h) EXPECT_EQ(memory::Load32(0x1DF63C + 120 * h + 4), 0x50 + h);  // not this path's

  // Otherwise two draws an entry: the name from the second, the number from the first.
  PlantU8(pads + 12, 0);
  added.clear();
  uint32_t s = 0x1234;
  std::vector<std::string> expected;
  for (int i = 0; i < 2; ++i) {
    // The same generator steps as the guest's, wrapping at 32 bits. From 0x1234 the first step's
    // upper half is 2756, which gives number 3, and the second's is 62790, which gives name 0, so
    // the first text is "Ruby-3". Numbers from this path are 1 to 6.
    const uint32_t s1 = s * 1664525u + 1013904223u, s2 = s1 * 1664525u + 1013904223u;
    const char* names[6] = {"Ruby", "Jade", "Opal", "Onyx", "Pearl", "Topaz"};
    expected.push_back(std::string(names[(s2 >> 16) % 6]) + "-" + std::to_string((s1 >> 16) % 6 + 1));
    s = s2;
  }
  Call<Thiscall, void(uint32_t, int32_t)>(0x1C471, kRecord, 2);
  EXPECT_EQ(added, expected);
  // The final state shows that exactly two draws were made for each entry.
  EXPECT_EQ(memory::Load32(0x2AFA28), s);
  for (uint32_t h = 0; h < 15; ++h) heroWords[h] = memory::Load32(0x1DF63C + 120 * h + 4);
  for (uint32_t h = 0; h < 15; ++h) EXPECT_EQ(heroWords[h], 2u) << h;
  // A refused add stops the loop; the count is still written.
  added.clear();
  refuseAt = 1;
  Call<Thiscall, void(uint32_t, int32_t)>(0x1C471, kRecord, 5);
  // The log holds the refused text and the voice line, and nothing of the other four entries.
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1], "voice 0 12");
  for (uint32_t h = 0; h < 15; ++h) EXPECT_EQ(memory::Load32(0x1DF63C + 120 * h + 4), 5u) << h;
}

}  // namespace
}  // namespace mainloop
