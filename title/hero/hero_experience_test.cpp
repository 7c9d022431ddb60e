/*
 * Calls the experience and meter routines at their guest addresses and checks what they leave in
 * the player slots, the hero records and the hero's own bytes. The fixture plants the tables and
 * constants they read and replaces the routines they call with fakes. Most fakes append a line to
 * one shared log, so a test can compare both the arguments and the order of the calls. Tests that
 * call a routine several times carry state from one call to the next, so their steps can't be
 * reordered.
 */
#include "title/hero/hero_experience.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/state/hero_table.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Gives player 0 hero index 4 and player 1 hero index 6. Because the index differs from the player
// number, code that confuses the two reaches the wrong record or key.
class HeroExperienceTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (int32_t i = 0; i < 2; ++i) {
      heroes[i] = Alloc(2048);
      Hero(heroes[i]).player = i;
      PlayerSlotOf(i).heroIndex = 4 + 2 * i;
      PlayerSlotOf(i).hero = heroes[i];
    }
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4FD4, 0.75f);
    // One four-byte key per level, 0 to 20. Level 20 reads 0x9014, the key expected in the log.
    for (uint32_t l = 0; l <= 20; ++l) PlantU32(0x1E02C0 + 4 * l, 0x9000 + l);
    // Four-byte keys by hero index: offset 16 belongs to hero 4 and offset 24 to hero 6.
    PlantU32(0x1E020C + 16, 0x8004);
    PlantU32(0x1E020C + 24, 0x8006);
    notice = Alloc(16);
    Fake<Cdecl, float(int32_t)>(0x70C6B, [this](int32_t l) {
      L("step " + N(l));
      return levelStep;
    });
    Fake<Cdecl, void(int32_t)>(0x7C31B, [this](int32_t p) { L("clear stats " + N(p)); });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t a, uint32_t b, uint32_t k) {
      L("int " + H(a) + " " + H(b) + " " + H(k));
      return 7;
    });
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t a, uint32_t b, uint32_t k) {
      L("float " + H(a) + " " + H(b) + " " + H(k));
      // Two different answers show where each goes: 30 must reach the next-level call and 40 the
      // one after it.
      return a == 0x1BB700 ? 30.0 : 40.0;
    });
    Fake<Cdecl, float(uint32_t, float)>(0x715C7, [this](uint32_t s, float v) {
      L("next level " + H(s) + " " + N(int32_t(v)));
      return 300.0f;
    });
    Fake<Cdecl, float(uint32_t, float)>(0x71797, [this](uint32_t s, float v) {
      L("level after next " + H(s) + " " + N(int32_t(v)));
      return 400.0f;
    });
    Fake<Cdecl, void(uint32_t)>(0x71DD3, [this](uint32_t s) { L("menu " + H(s)); });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5E6000u; });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xEEDBD, [this](uint32_t m, int32_t d, uint32_t a, uint32_t b, int32_t k, uint32_t e) {
          L("notice " + H(m) + " " + N(d) + " " + H(a) + " " + H(b) + " " + N(k) + " " + H(e));
        });
    // The mask is asked of the hero that then gets the component.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      EXPECT_TRUE(o == heroes[0] || o == heroes[1]);
      // Remembered so the component fake can check that it gets the same object.
      maskOf = o;
      return mask;
    });
    Fake<Cdecl, bool(uint32_t, uint8_t)>(0x341A0, [this](uint32_t o, uint8_t f) {
      EXPECT_EQ(o, maskOf);
      L("level-up component " + H(o) + " " + N(f));
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, [this](uint32_t k, int32_t s) {
      L("hud " + H(k) + " " + N(s));
      return notice;
    });
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t f) {
      L("fade " + H(e) + " " + N(f));
      return 0;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t e, float v) {
      L("param " + H(e) + " " + std::to_string(v));
    });
  }
  static std::string N(int32_t v) { return std::to_string(v); }
  static std::string H(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
  }
  void L(const std::string& s) { calls.push_back(s); }
  // Records are 120 bytes apart and go by hero index, not by player number.
  state::HeroRecord& Record(int32_t hero) {
    return memory::Ref<state::HeroRecord>(state::HeroTableRecords + 120 * uint32_t(hero));
  }
  void Add(int32_t player, float amount) {
    Call<Thiscall, void(uint32_t, float)>(kAddExperienceAt, heroes[player], amount);
  }
  uint32_t heroes[2] = {}, maskOf = 0;
  uint32_t notice = 0;
  float levelStep = 5000.0f;
  // With this mask a level-up attaches the component; with 0x800000 the later test expects none.
  uint64_t mask = 0x100000;
  std::vector<std::string> calls;
};

TEST_F(HeroExperienceTest, LevelNineteenReachesTwentyInOrder) {
  PlayerSlot& slot = PlayerSlotOf(1);
  slot.level = slot.levelCounter = 19;
  state::HeroRecord& r = Record(6);
  // An award of 25 makes 90 into 115, past the span of 100. The threshold becomes 4025, the new
  // span is 5000 - 4025 = 975, and the points grow by the faked 7 to 18.
  r.level = 19, r.points = 11, r.experience = 90.0f, r.span = 100.0f, r.threshold = 4000.0f;
  Add(1, 25.0f);
  EXPECT_EQ(slot.level, 20);
  EXPECT_EQ(slot.levelCounter, 20);
  EXPECT_EQ(r.level, 20);
  EXPECT_EQ(slot.levelUpFlag, 1);
  EXPECT_EQ(r.experience, 0.0f);  // the surplus is dropped
  EXPECT_EQ(r.threshold, 4025.0f);
  EXPECT_EQ(r.span, 975.0f);
  EXPECT_EQ(r.points, 18);
  EXPECT_EQ(slot.maxHealth, 300.0f);
  EXPECT_EQ(slot.maxEnergy, 400.0f);
  EXPECT_EQ(memory::Load8(0x44A804), 4);
  const std::string s = H(PlayerSlotAddress(1)), h = H(heroes[1]);
  // The exact order matters here. The step is asked for level 20, the one being reached, and the
  // hud call gets 2 for player 1, so it counts players from one.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "step 20", "clear stats 1", "int 1BB678 9014 1BB6CC", "float 1BB700 9014 8006",
                       "next level " + s + " 30", "float 1BB724 9014 8006", "level after next " + s + " 40",
                       "menu " + s, "notice 5E6000 120 1BCF44 1BCF54 0 FFFFFFFF", "level-up component " + h + " 1",
                       "hud 1BC25C 2", "fade " + H(notice) + " 50", "param " + H(notice) + " 0.750000"}));
  // At the top level nothing more is gathered.
  calls.clear();
  Add(1, 500.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(r.threshold, 4025.0f);
  EXPECT_EQ(r.experience, 0.0f);
}

TEST_F(HeroExperienceTest, LaterLevelUpsAndDefeatedHeroes) {
  // Bit 0x4 is already set, and no notice may follow. Bit 0x1 must survive the level-up, so the
  // byte stays 5.
  memory::Store8(0x44A804, 0x4 | 0x1);
  PlayerSlot& slot = PlayerSlotOf(0);
  slot.level = slot.levelCounter = 3;
  state::HeroRecord& r = Record(4);
  r.experience = 10.0f, r.span = 50.0f, r.threshold = 6000.0f;
  Add(0, 20.0f);  // below the need
  EXPECT_EQ(r.experience, 30.0f);
  EXPECT_EQ(r.threshold, 6020.0f);
  EXPECT_TRUE(calls.empty());
  // 30 + 30 = 60 passes the span of 50. The total of 6050 is above the step of 5000, so the span
  // stops at 0 instead of going to -1050.
  Add(0, 30.0f);  // the step answers less than the total: nothing more is needed
  EXPECT_EQ(slot.level, 4);
  EXPECT_EQ(r.span, 0.0f);
  EXPECT_EQ(memory::Load8(0x44A804), 5);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "level-up component " + H(heroes[0]) + " 0"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "hud 1BC25C 1"), calls.end());
  for (const auto& line : calls) EXPECT_EQ(line.rfind("notice", 0), std::string::npos) << line;
  calls.clear();
  mask = 0x800000;
  Add(0, 0.0f);  // levels again on nothing
  EXPECT_EQ(slot.level, 5);
  EXPECT_EQ(slot.levelCounter, 5);
  for (const auto& line : calls) EXPECT_EQ(line.rfind("level-up component", 0), std::string::npos) << line;
}

TEST_F(HeroExperienceTest, AwardsAreSplitBetweenThePlayers) {
  PlantF32(0x1E0018, 0.75f);
  PlayerSlotOf(0).experienceFactor = 2.0f;
  PlayerSlotOf(1).experienceFactor = 0.5f;
  // Spans this large keep the awards from causing a level-up, which would reset the experience
  // being summed.
  Record(4).span = Record(6).span = 1.0e6f;
  Call<Cdecl, void(int32_t, int32_t)>(kAwardExperienceAt, 1, 40);
  // The named player gets the planted share of 0.75: 40 * 0.5 * 0.75 = 15. The other gets the
  // remaining 0.25 with its own factor: 40 * 0.25 * 2 = 20.
  EXPECT_EQ(Record(6).experience, 40.0f * 0.5f * 0.75f);
  EXPECT_EQ(Record(4).experience, 40.0f * 0.25f * 2.0f);
  // Without a hero, player 0 gains nothing and its share isn't passed on: player 1 gets 15 again,
  // not 40 * 0.5 = 20.
  PlayerSlotOf(0).hero = 0;
  Call<Cdecl, void(int32_t, int32_t)>(kAwardExperienceAt, 1, 40);
  EXPECT_EQ(Record(6).experience, 30.0f);
  EXPECT_EQ(Record(4).experience, 20.0f);
}

TEST_F(HeroExperienceTest, MeterTiers) {
  PlayerSlot& slot = PlayerSlotOf(1);
  const uint32_t h = heroes[1];
  struct Case {
    int8_t before, after;
  };
  // A tier is spent only from its top value: 100 falls to 79, 79 to 59, 59 to 39 and 39 to 19.
  // Values between the tops, such as 50 or 99, stay.
  for (const Case k : {Case{39, 19}, Case{59, 39}, Case{79, 59}, Case{100, 79}, Case{50, 50}, Case{20, 20},
                       Case{99, 99}}) {
    slot.meter = k.before, slot.tierMarker = 3;
    // The byte at 966 marks the meter as full; tiers drop only while it is set.
    memory::Store8(h + 966, 1);
    Call<Thiscall, void(uint32_t)>(kDropMeterTierAt, h);
    EXPECT_EQ(slot.meter, k.after) << int(k.before);
    EXPECT_EQ(slot.tierMarker, 3);
    EXPECT_EQ(memory::Load8(h + 966), 1);
  }
  // Spending the last tier empties the meter, which also clears the marker and the full byte.
  slot.meter = 19;
  Call<Thiscall, void(uint32_t)>(kDropMeterTierAt, h);
  EXPECT_EQ(slot.meter, 0);
  EXPECT_EQ(slot.tierMarker, 0);
  EXPECT_EQ(memory::Load8(h + 966), 0);
  slot.meter = 39;  // not full: kept
  Call<Thiscall, void(uint32_t)>(kDropMeterTierAt, h);
  EXPECT_EQ(slot.meter, 39);
}

TEST_F(HeroExperienceTest, MeterDrainAndDecay) {
  PlayerSlot& slot = PlayerSlotOf(0);
  const uint32_t h = heroes[0];
  // A drain takes 2 and stops at 0, so 1 doesn't become -1.
  for (const auto& [before, after] : {std::pair{7, 5}, std::pair{2, 0}, std::pair{1, 0}}) {
    slot.meter = int8_t(before);
    Call<Thiscall, void(uint32_t)>(kDrainMeterAt, h);
    EXPECT_EQ(slot.meter, after) << before;
  }
  // While the full byte is set, neither drain nor decay touches the meter.
  memory::Store8(h + 966, 1);
  slot.meter = 7;
  Call<Thiscall, void(uint32_t)>(kDrainMeterAt, h);
  Call<Thiscall, void(uint32_t)>(kDecayMeterAt, h);
  EXPECT_EQ(slot.meter, 7);
  memory::Store8(h + 966, 0);
  // The timer's reload value. From 2, the first decay only counts down to 1; the second takes one
  // point and reloads 45.
  PlantU16(0x1E0014, 45);
  memory::Store16(h + 964, 2);
  slot.tierMarker = 9;
  Call<Thiscall, void(uint32_t)>(kDecayMeterAt, h);
  EXPECT_EQ(memory::Load16(h + 964), 1);
  EXPECT_EQ(slot.meter, 7);
  Call<Thiscall, void(uint32_t)>(kDecayMeterAt, h);
  EXPECT_EQ(memory::Load16(h + 964), 45);
  EXPECT_EQ(slot.meter, 6);
  EXPECT_EQ(slot.tierMarker, 9);
  // Losing the last point clears the tier marker too, while the step from 7 to 6 left it at 9.
  slot.meter = 1;
  memory::Store16(h + 964, 1);
  Call<Thiscall, void(uint32_t)>(kDecayMeterAt, h);
  EXPECT_EQ(slot.meter, 0);
  EXPECT_EQ(slot.tierMarker, 0);
  memory::Store16(h + 964, 1);
  Call<Thiscall, void(uint32_t)>(kDecayMeterAt, h);  // empty: the timer rests
  EXPECT_EQ(memory::Load16(h + 964), 1);
}

}  // namespace
}  // namespace hero
