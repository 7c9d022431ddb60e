/*
 * Runs the hero voice routine through its guest address against planted memory and faked guest
 * entries, and checks which text it looks up, which cue it plays and what it leaves in the hero's
 * voice words. The fixture gives player 1 a living hero with index 5 and a recognisable format
 * text per code. The record fake stores its key, the find fake reads those keys back into a log,
 * and the music fake logs the cue, so a test sees both ends of the path. Tests steer the outcome
 * through the found flag, the entry text and direct writes to the cooldown, random state and tick.
 */
#include "title/hero/hero_voice.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kVoiceTestFind = 0x0F4100;

struct VoicePlay {
  uint32_t channel;
  std::string cue;
  uint32_t flags;
};

class HeroVoiceTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    PlayerSlot& slot = PlayerSlotOf(1);
    slot.heroIndex = 5;
    slot.health = 10.0f;
    slot.hero = hero;
    // The key table holds one 4-byte pointer per hero index, so index 5 lies at byte 20.
    PlantU32(0x1E0284 + 20, AllocString("vk5"));
    PlantString(0x1BAA54, ".wav");
    PlantString(0x1BCFA0, "fixed20");
    // Each format carries its own code, so a logged name such as "c5_4" shows both the table row
    // and the variant that were used.
    for (const auto& [code, address] : kFormats) PlantString(address, "c" + std::to_string(code) + "_%d");
    const uint32_t db = Alloc(16);
    // The find method sits at index 7 of the table, the slot the routine calls; the zero entries
    // before it are not expected to be called.
    PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, kVoiceTestFind}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      return record;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kVoiceTestFind, [this, db](uint32_t self, uint32_t a, uint32_t b, uint32_t k, uint32_t out) {
          EXPECT_EQ(self, db);
          EXPECT_EQ(memory::Load32(a), 0x1BCF64u);
          // Logged before the found flag is tested, so a lookup that misses is counted too.
          lookups.push_back(memory::ReadGuestCString(memory::Load32(b), 64) + "/" +
                            memory::ReadGuestCString(memory::Load32(k), 64));
          if (!found) return uint8_t(0);
          memory::Store32(out, AllocString(entryText));
          return uint8_t(1);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x6D6EE, [this](uint32_t ch, uint32_t name, uint32_t flags) {
      // The cue name is copied out during the call, because the routine keeps it in a temporary
      // stack buffer.
      plays.push_back({ch, memory::ReadGuestCString(name, 64), flags});
    });
  }
  void Play(int32_t player, int32_t code) {
    Call<Cdecl, void(int32_t, int32_t)>(kPlayHeroVoiceLineAt, player, code);
  }
  int16_t Cooldown() { return int16_t(memory::Load16(hero + 972)); }
  int16_t LastCode() { return int16_t(memory::Load16(hero + 974)); }
  // Code 20 is left out because its text is fixed and is planted separately in SetUp.
  static constexpr std::pair<int32_t, uint32_t> kFormats[] = {
      {1, 0x1BCFB8},  {2, 0x1BCFC4},  {3, 0x1BCFD0},  {4, 0x1BCFDC},  {5, 0x1BCFEC},
      {8, 0x1BCFA8},  {12, 0x1BCF74}, {13, 0x1BCF80}, {14, 0x1BCF8C}, {19, 0x1BCF98}};
  uint32_t hero = 0;
  bool found = true;
  std::string entryText = "cue";
  std::vector<std::string> lookups;
  std::vector<VoicePlay> plays;
};

TEST_F(HeroVoiceTest, EveryCodeNamesItsLine) {
  struct Case {
    int32_t code;
    uint32_t seed;
    int32_t tick;
    std::string name;
    bool draws;
  };
  // Draws: r = (seed * 1664525 + 1013904223) >> 16.
  const uint32_t seed = 0x12345678u;
  // Uses the same 32-bit wraparound as the routine. For this seed r is 30019, so the expected
  // names are c1_2, c2_2, c4_2 and c5_4.
  const uint32_t r = (seed * 1664525u + 1013904223u) >> 16;
  const std::vector<Case> cases = {
      {1, seed, 0, "c1_" + std::to_string(r % 3 + 1), true},
      {2, seed, 0, "c2_" + std::to_string(r % 6 + 1), true},
      {3, seed, 7, "c3_2", false},
      {4, seed, 0, "c4_" + std::to_string(r % 3 + 1), true},
      {5, seed, 0, "c5_" + std::to_string((r & 3) + 1), true},
      {8, seed, 8, "c8_1", false},
      {12, seed, 9, "c12_2", false},
      {13, seed, 10, "c13_1", false},
      {14, seed, 11, "c14_2", false},
      {19, seed, 12, "c19_1", false},
      {20, seed, 13, "fixed20", false},
      {0x10013, seed, 14, "c19_1", false},  // the low 16 bits are the code
  };
  for (const Case& k : cases) {
    lookups.clear(), plays.clear();
    // Clearing the cooldown makes sure that the value checked below was written by this play and
    // not by the case before it.
    memory::Store16(hero + 972, 0);
    memory::Store32(0x2AFA28, k.seed);
    memory::Store32(0x2AFD58, uint32_t(k.tick));
    Play(1, k.code);
    EXPECT_EQ(lookups, (std::vector<std::string>{k.name + "/vk5"})) << k.code;
    ASSERT_EQ(plays.size(), 1u) << k.code;
    EXPECT_EQ(plays[0].channel, 1u);
    EXPECT_EQ(plays[0].cue, "cue.wav");
    EXPECT_EQ(plays[0].flags, 36u);
    EXPECT_EQ(memory::Load32(0x2AFA28), k.draws ? seed * 1664525u + 1013904223u : seed) << k.code;
    EXPECT_EQ(LastCode(), int16_t(k.code));
    EXPECT_EQ(Cooldown(), int16_t(k.code) == 12 ? 600 : 240);
  }
}

TEST_F(HeroVoiceTest, CodesWithoutLinesChangeNothing) {
  for (int32_t code : {0, 6, 7, 9, 10, 11, 15, 16, 17, 18, 21, -1}) {
    memory::Store32(0x2AFA28, 0x777u);
    // A nonzero last code is planted so that an unwanted write of the tested code would show.
    memory::Store16(hero + 974, 3);
    Play(1, code);
    EXPECT_TRUE(lookups.empty()) << code;
    EXPECT_EQ(memory::Load32(0x2AFA28), 0x777u);
    EXPECT_EQ(LastCode(), 3);
    EXPECT_EQ(Cooldown(), 0);
  }
  EXPECT_TRUE(plays.empty());
}

TEST_F(HeroVoiceTest, OnlyARepeatOfTheLastCodeWaits) {
  Play(1, 12);
  // One step below the 600 that the first play set: the repeat of 12 is still held, while 13
  // passes and sets its own cooldown.
  memory::Store16(hero + 972, 599);
  Play(1, 12);
  EXPECT_EQ(plays.size(), 1u);
  Play(1, 13);
  EXPECT_EQ(plays.size(), 2u);
  EXPECT_EQ(LastCode(), 13);
  memory::Store16(hero + 972, 0);
  Play(1, 13);
  EXPECT_EQ(plays.size(), 3u);
  // Without a hero there is no cooldown.
  PlayerSlotOf(1).hero = 0;
  // Both calls play although the code repeats, which raises the count from 3 to 5.
  Play(1, 13);
  Play(1, 13);
  EXPECT_EQ(plays.size(), 5u);
}

TEST_F(HeroVoiceTest, WhoHearsNothing) {
  PlayerSlotOf(1).health = 0.0f;
  Play(1, 13);
  EXPECT_TRUE(lookups.empty());
  EXPECT_EQ(LastCode(), 0);
  PlayerSlotOf(1).health = 1.0f;
  // The session gate alone blocks the line even though health is positive again.
  PlantU8(0x2C4519, 1);
  Play(1, 13);
  EXPECT_TRUE(lookups.empty());
  PlantU8(0x316AC2, 1);  // the mode byte lets lines through
  Play(1, 13);
  EXPECT_EQ(plays.size(), 1u);
  // A missing cue still steps the generator and starts no cooldown.
  found = false;
  memory::Store32(0x2AFA28, 5);
  Play(1, 4);
  // One lookup came from the play of 13 and one from the missed code 4; the last code below
  // therefore stays 13.
  EXPECT_EQ(lookups.size(), 2u);
  EXPECT_EQ(plays.size(), 1u);
  EXPECT_EQ(memory::Load32(0x2AFA28), 5u * 1664525u + 1013904223u);
  EXPECT_EQ(LastCode(), 13);
}

TEST_F(HeroVoiceTest, LongNamesAreCutToTheirBuffers) {
  entryText = std::string(30, 'x');
  Play(1, 13);
  ASSERT_EQ(plays.size(), 1u);
  // Thirty characters plus ".wav" make 34, of which 23 fit, so the whole suffix is lost.
  EXPECT_EQ(plays[0].cue, std::string(23, 'x'));
  EXPECT_TRUE(LogContains("cut"));
  // This is the format of code 13. It keeps its first 15 letters, and the number at its end is cut
  // away.
  PlantString(0x1BCF80, "abcdefghijklmnopqrstuvwxyz%d");
  memory::Store16(hero + 972, 0);
  entryText = "ok";
  Play(1, 13);
  EXPECT_EQ(lookups.back(), "abcdefghijklmno/vk5");
  EXPECT_EQ(plays.back().cue, "ok.wav");
}

}  // namespace
}  // namespace hero
