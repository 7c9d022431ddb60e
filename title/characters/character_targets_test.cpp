/*
 * Checks how a character picks, measures and faces its target by calling guest routines at fixed
 * addresses. Evidence comes from return values, from the target read back through Target(), and
 * from the calls log that faked callees append to. Where a routine may leave the target alone, a
 * throwaway object is set first, so an unchanged target differs from either hero. The expected
 * numbers rest on a character at x 100, y 200; heading 0 looks along +x and 0x4000 along +y.
 */
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// In Distance and Facing, p selects the hero: 0 and 1 are slots, and 3 means the nearer one.
class CharacterTargetsTest : public CharacterRigTest {
 protected:
  double Distance(int32_t p) { return Call<Cdecl, double(uint32_t, int32_t)>(0x10F035, self, p); }
  int32_t Facing(int32_t p) { return Call<Cdecl, int32_t(uint32_t, int32_t)>(0x10F14F, self, p); }
  int32_t FacingPoint(float x, float y) {
    const uint32_t p = Alloc(12);
    memory::StoreF32(p, x);
    memory::StoreF32(p + 4, y);
    return Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x10E966, self, p);
  }
};

// The bearing to the point less the heading is taken as a 16-bit turn, made absolute and scaled to
// degrees. Heading 0xC000 with a point at bearing 0 differs by 0x4000, which gives 90, the same as
// heading 0x4000: left and right cannot be told apart.
TEST_F(CharacterTargetsTest, FacingAngleToPointIsTheAbsoluteSixteenBitDifferenceScaled) {
  struct Case {
    uint16_t heading;
    float x, y;
    int32_t expected;
  } cases[] = {
      {0, 110.0f, 200.0f, 0},         // straight ahead
      {0, 90.0f, 200.0f, 180},        // behind: 0x8000 -> 32768 units
      {0x4000, 100.0f, 210.0f, 0},    // heading a quarter turn
      {0x4000, 110.0f, 200.0f, 90},   // a quarter to the right
      {0xC000, 110.0f, 200.0f, 90},   // a quarter to the left
      {0x2000, 110.0f, 200.0f, 45},
  };
  for (const Case& k : cases) {
    heading = k.heading;
    EXPECT_EQ(FacingPoint(k.x, k.y), k.expected) << k.heading << " " << k.x << " " << k.y;
  }
}

// Hero 0 is (30, 40) away, so 50, and hero 1 is (0, -30) away, so 30. Once hero 1 is gone, slot 1
// reports 99999 while 3 falls back to hero 0. The angle's answer for no hero is -1, which cannot
// collide with a real angle of 0 to 180.
TEST_F(CharacterTargetsTest, DistanceToPlayerHeroTakesTheSlotOrTheNearerAndTheConstantWithoutAHero) {
  PlaceHero(0, 130.0f, 240.0f);  // 50 away
  PlaceHero(1, 100.0f, 170.0f);  // 30 away
  EXPECT_DOUBLE_EQ(Distance(0), 50.0);
  EXPECT_DOUBLE_EQ(Distance(1), 30.0);
  EXPECT_DOUBLE_EQ(Distance(3), 30.0);
  EXPECT_DOUBLE_EQ(Distance(2), 30.0);
  RemoveHero(1);
  EXPECT_DOUBLE_EQ(Distance(1), 99999.0);
  EXPECT_DOUBLE_EQ(Distance(3), 50.0);
  RemoveHero(0);
  EXPECT_DOUBLE_EQ(Distance(3), 99999.0);
  EXPECT_EQ(Facing(3), -1);
  EXPECT_EQ(Facing(0), -1);
  EXPECT_EQ(Facing(1), -1);
}

TEST_F(CharacterTargetsTest, FacingAngleToPlayerHeroMeasuresTheNearerAndHeroOneOnATie) {
  PlaceHero(0, 130.0f, 200.0f);  // ahead, 30 away
  PlaceHero(1, 70.0f, 200.0f);   // behind, 30 away
  EXPECT_EQ(Facing(0), 0);
  EXPECT_EQ(Facing(1), 180);
  EXPECT_EQ(Facing(3), 180);     // the tie goes to hero 1
  PlaceHero(0, 129.0f, 200.0f);
  EXPECT_EQ(Facing(3), 0);
  RemoveHero(0);
  EXPECT_EQ(Facing(3), 180);
}

// Bit 0x800000 of stateMaskLow marks a hero as out. An out hero loses to the other even when
// nearer, and hero 1 is taken when both are out. A lone hero 0 that is out leads to the empty
// target, not to an unchanged one.
TEST_F(CharacterTargetsTest, PickNearestPlayerTargetsTheNearerHeroThatIsNotOut) {
  struct Case {
    const char* what;
    float x0, x1;          // heroes' x (y as the character's)
    bool out0, out1, has0, has1;
    int expected;          // 0, 1, -1 empty, 2 unchanged
  } cases[] = {
      {"nearer 0", 110.0f, 150.0f, false, false, true, true, 0},
      {"nearer 1", 150.0f, 110.0f, false, false, true, true, 1},
      {"tie", 110.0f, 90.0f, false, false, true, true, 1},
      {"0 out", 110.0f, 150.0f, true, false, true, true, 1},
      {"1 out", 150.0f, 110.0f, false, true, true, true, 0},
      {"both out", 110.0f, 150.0f, true, true, true, true, 1},  // step 1 sets hero 1, nothing after
      {"0 out, no 1", 110.0f, 150.0f, true, false, true, false, -1},
      {"no 0", 110.0f, 150.0f, false, false, false, true, 1},
      {"none", 110.0f, 150.0f, false, false, false, false, 2},
  };
  const uint32_t before = MakeObject({});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Both slots are refilled first, since an earlier row may have removed a hero and rows must
    // not depend on their order.
    for (uint32_t i = 0; i < 2; ++i) memory::Store32(0x44A88C + 184 * i, heroes[i]);
    PlaceHero(0, k.x0, 200.0f);
    PlaceHero(1, k.x1, 200.0f);
    Game(heroes[0]).stateMaskLow = k.out0 ? 0x800010 : 0x10;
    Game(heroes[1]).stateMaskLow = k.out1 ? 0x800010 : 0x10;
    if (!k.has0) RemoveHero(0);
    if (!k.has1) RemoveHero(1);
    SetTarget(before);
    Call<Cdecl, void(uint32_t)>(0x10F6D6, self);
    const uint32_t expected = k.expected == 2 ? before : k.expected < 0 ? 0x44F340u : heroes[k.expected];
    EXPECT_EQ(Target(), expected);
  }
}

// The three record writes come for each p in the table, even one that picks nobody. For 0, 1 and 3
// the target changes and flags 0x14 follow; 2 and 4 stop after the writes; negative values clear
// through slot 4 and pass 0x11. With 3, hero 1 wins at 20 away against 50.
TEST_F(CharacterTargetsTest, SetTargetPlayerOrdersTheRecordAndSetsTargetAndFlags) {
  struct Case {
    int32_t p;
    int target;  // 0, 1, -1 cleared through slot 4, 2 unchanged
    uint32_t flags;
  } cases[] = {{0, 0, 0x14}, {1, 1, 0x14}, {3, 1, 0x14}, {2, 2, 0}, {4, 2, 0}, {-1, -1, 0x11}, {-7, -1, 0x11}};
  PlaceHero(0, 150.0f, 200.0f);
  PlaceHero(1, 120.0f, 200.0f);
  const uint32_t before = MakeObject({});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.p);
    SetTarget(before);
    calls.clear();
    Call<Cdecl, void(uint32_t, int32_t)>(0x10F938, self, k.p);
    std::vector<std::string> expected = {"record 12 1", "record 14 2", "record 16 2"};
    if (k.target == -1) expected.push_back("record 4 0");
    if (k.flags != 0) expected.push_back("target 7 " + Hex(k.flags));
    EXPECT_EQ(calls, expected);
    // A cleared target also reads back as before, because the clear shows up as a logged record
    // call and not in Target().
    EXPECT_EQ(Target(), k.target >= 0 && k.target < 2 ? heroes[k.target] : before);
  }
}

// Both engage routines write goal 8 first when p picks a hero. With p 2 that is skipped, record 12
// gets 21 instead of 1 and the target stays.
TEST_F(CharacterTargetsTest, EngageSetsTheGoalOnlyForAPlayerThenOrdersAndFlags) {
  PlaceHero(0, 150.0f, 200.0f);
  PlaceHero(1, 120.0f, 200.0f);
  const uint32_t before = MakeObject({});
  struct Case {
    uint32_t at;
    int32_t p;
    // Passed to 0x10F7B8 alone. A flag of 1 gives 6 in record 16, while 0x100, whose low byte is
    // zero, gives 2.
    uint32_t flag;
    std::vector<std::string> expected;
    int target;
  } cases[] = {
      {0x10F7B8, 0, 0x100, {"goal 8 321.000000", "record 12 1", "record 14 2", "record 16 2", "target 7 22"}, 0},
      {0x10F7B8, 3, 1, {"goal 8 321.000000", "record 12 1", "record 14 2", "record 16 6", "target 7 22"}, 1},
      {0x10F7B8, 2, 1, {"record 12 21", "record 14 2", "record 16 6", "target 7 22"}, 2},
      {0x10F882, 1, 0, {"goal 8 321.000000", "record 12 1", "record 14 2", "record 16 1", "target 7 24"}, 1},
      {0x10F882, 2, 0, {"record 12 21", "record 14 2", "record 16 1", "target 7 24"}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.at) + " " + std::to_string(k.p));
    SetTarget(before);
    calls.clear();
    if (k.at == 0x10F7B8) {
      Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(k.at, self, k.p, k.flag);
    } else {
      Call<Cdecl, void(uint32_t, int32_t)>(k.at, self, k.p);
    }
    EXPECT_EQ(calls, k.expected);
    EXPECT_EQ(Target(), k.target < 2 ? heroes[k.target] : before);
  }
  // Going to a point writes goal 10, then goal 8 with the given value, and goes on with 21 in
  // record 12 as the rows without a hero do.
  calls.clear();
  const uint32_t point = Alloc(12);
  Call<Cdecl, void(uint32_t, uint32_t, float)>(0x10F9E5, self, point, 7.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"goal 10 " + Hex(point), "goal 8 7.500000", "record 12 21", "record 14 2",
                                             "record 16 2", "target 7 22"}));
}

// A draw of 1 makes hero 0 the first candidate and 0 makes it hero 1; the other is tried when the
// first is refused. 0x10EEA6 refuses a hero that is out but ignores active slots, as its row with
// both active shows. 0x10EF39 refuses active ones, and with both active it leaves the target
// unchanged.
TEST_F(CharacterTargetsTest, RandomHeroPicksTheDrawnCandidateFirstAndSkipsOutOrActiveSlots) {
  uint32_t chance = 0;
  Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [&](int32_t n) {
    Log("chance " + std::to_string(n));
    return chance;
  });
  uint32_t active[2] = {0, 0};
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [&](int32_t i) { return active[i]; });
  const uint32_t before = MakeObject({});
  struct Case {
    uint32_t at;
    uint32_t chance;
    bool out0, active0, active1;
    int expected;
  } cases[] = {
      {0x10EEA6, 1, false, false, false, 0}, {0x10EEA6, 0, false, false, false, 1},
      {0x10EEA6, 1, true, false, false, 1},  {0x10EEA6, 1, false, true, true, 0},
      {0x10EF39, 1, false, true, false, 1},  {0x10EF39, 0, false, false, true, 0},
      {0x10EF39, 1, false, true, true, 2},   {0x10EF39, 1, false, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(&k - cases));
    chance = k.chance;
    active[0] = k.active0;
    active[1] = k.active1;
    Game(heroes[0]).stateMaskLow = k.out0 ? 0x800000 : 0;
    SetTarget(before);
    calls.clear();
    Call<Cdecl, void(uint32_t)>(k.at, self);
    EXPECT_EQ(calls.front(), "chance 50");
    EXPECT_EQ(Target(), k.expected < 2 ? heroes[k.expected] : before);
  }
}

TEST_F(CharacterTargetsTest, TargetReadersUseTheRecordAndTheFacingChannel) {
  // Hero 1 stands at the origin, about 223.6 from the character, so the distance of 40 below comes
  // from the record's point. That point's z of 77 adds nothing.
  PlaceHero(1, 0.0f, 0.0f);
  SetTarget(heroes[1]);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x10E9EC, self)), heroes[1]);
  memory::Ref<math::Vec3f>(recordPoint) = {100.0f, 160.0f, 77.0f};
  EXPECT_DOUBLE_EQ((Call<Cdecl, double(uint32_t)>(0x10E91B, self)), 40.0);
  heading = 0x4000;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x10F10B, self)), 180);
  // Turning reads the facing channel's point, not the target's.
  memory::Ref<math::Vec3f>(facingPoint) = {100.0f, 260.0f, 0.0f};
  // The first value arrives as the turn's third argument, the second as both of the last two. The
  // requested heading 4000 is the bearing to y 260; the record's point at y 160 would give C000.
  PlantF32(0x1B4A24, 0.25f);
  PlantF32(0x1B47FC, -1.0f);
  Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(0x39034, [this](int32_t cur, int32_t to, float r, float a, float b) {
    Log("turn " + Hex(uint32_t(cur)) + " " + Hex(uint32_t(to)) + " " + std::to_string(r) + " " + std::to_string(a) + " " +
        std::to_string(b));
    return 0x1234;
  });
  heading = 0xF000;
  calls.clear();
  Call<Cdecl, void(uint32_t)>(0x10EC93, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"turn F000 4000 0.250000 -1.000000 -1.000000", "heading 1234"}));
}

// States 3 to 5 count only while bit 0x8 of the high mask is set: state 4 with the other 31 bits
// set still gives false.
TEST_F(CharacterTargetsTest, TargetStateTestsReadTheHighMaskBitAndTheHeroState) {
  const uint32_t hero = heroes[0];
  SetTarget(hero);
  struct Case {
    uint32_t high;
    uint32_t state;
    bool has8, in3to5;
  } cases[] = {{0x8, 3, true, true}, {0x8, 5, true, true}, {0x8, 2, true, false}, {0x8, 6, true, false},
               {0x7, 4, false, false}, {0xFFFFFFF7u, 4, false, false}};
  for (const Case& k : cases) {
    Game(hero).stateMaskHigh = k.high;
    memory::Store32(hero + 1872, k.state);
    EXPECT_EQ((Call<Cdecl, bool(uint32_t)>(0x10ECD7, self)), k.has8) << k.high << " " << k.state;
    EXPECT_EQ((Call<Cdecl, bool(uint32_t)>(0x10EE78, self)), k.in3to5) << k.high << " " << k.state;
  }
  for (int32_t p : {-1, 0, 1, 2, 3}) EXPECT_EQ((Call<Cdecl, bool(int32_t)>(0x10EBAF, p)), p == 0 || p == 1);
  calls.clear();
  const uint32_t other = MakeObject({});
  Call<Cdecl, void(uint32_t, uint32_t)>(0x10F00F, self, other);
  Call<Cdecl, void(uint32_t)>(0x10EFEB, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"record 4 " + Hex(other), "record 4 0"}));
}

}  // namespace
}  // namespace characters
