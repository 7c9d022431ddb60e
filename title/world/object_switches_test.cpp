/*
 * Runs the object switches against a fixture object whose members write each call to a shared log,
 * calls. Order and arguments are checked by comparing the whole log, so an extra, missing or
 * swapped call fails. The state mask and the part's colours are instead read back from the
 * fixture's records after each Call.
 */
#include "title/world/object_switches.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::WorldTest;

class ObjectSwitchesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Must come before the switches run, since they read and write the state mask through callees
    // that this stands in for.
    FakeStateMask();
    object = MakeObject().address;
  }
  uint32_t object = 0;
};

TEST_F(ObjectSwitchesTest, DisablingTwiceEqualsOnceAndEnablingClearsTheBits) {
  // 0x10000 is in neither switch constant, so it must survive all three calls, as must the high
  // word.
  Game(object).stateMaskLow = 0x10010;
  Game(object).stateMaskHigh = 0x42;
  Call<Cdecl, void(uint32_t)>(0xCE528, object);
  EXPECT_EQ(Game(object).stateMaskLow, 0x238290u);
  EXPECT_EQ(Game(object).stateMaskHigh, 0x42u);
  Call<Cdecl, void(uint32_t)>(0xCE528, object);
  EXPECT_EQ(Game(object).stateMaskLow, 0x238290u);
  Call<Cdecl, void(uint32_t)>(0xCE50B, object);
  // 0x80 stays for the mask writer to sort out; 0x10 is entered.
  EXPECT_EQ(Game(object).stateMaskLow, 0x10090u);
  EXPECT_EQ(Game(object).stateMaskHigh, 0x42u);
  // One entry for each switch call: the second disable still goes through the writer although the
  // mask does not change.
  EXPECT_EQ(Count("mask"), 3);
}

TEST_F(ObjectSwitchesTest, ResetSequenceRunsTheMembersInOrder) {
  Call<Cdecl, void(uint32_t)>(0xCE418, object);
  const std::string o = Hex(object);
  // The log fixes the full order, with member E's parts between motion and link. Link and
  // attachment show two values because they receive the object as well as themselves.
  EXPECT_EQ(calls, (std::vector<std::string>{"object.reset " + o, "motion.reset " + o, "memberE.reset " + o,
                                             "pose.reset", "mode.reset " + o, "part11.reset", "params.reset",
                                             "sub9.reset", "sub9part.reset", "sub10.reset", "sub10part.reset",
                                             "link.reset " + o + " " + o, "attachment.reset " + o + " " + o,
                                             "part.reset " + o, "script.reset " + o, "hitPoints.reset " + o,
                                             "components.reset " + o}));
}

TEST_F(ObjectSwitchesTest, BroadcastReachesFiveMembers) {
  const uint32_t record = Alloc(20);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCE49E, object, record);
  const std::string o = Hex(object), r = Hex(record);
  // The script line holds the object twice, once for the member's owner and once as the argument
  // before the record.
  EXPECT_EQ(calls, (std::vector<std::string>{"components.record " + o + " " + r, "motion.strike " + o + " " + r,
                                             "attachment.strike " + o + " " + r, "memberE.record " + o + " " + r,
                                             "script.record " + o + " " + o + " " + r}));
}

// Each byte moves on its own and stops at 0 and 255.
TEST_F(ObjectSwitchesTest, ColourStepsClampPerByte) {
  const uint32_t part = Obj(object).part;
  // d[0] steps the lowest byte. In the last case 0x7F moves to 0x80, 0x7E, 255 and -1, the last
  // clamped to 0, which reads 0x00FF7E80 from the top byte down.
  struct Case {
    uint32_t colour;
    int32_t d[4];
    uint32_t want;
  } cases[] = {{0x00000000, {-1, -1, -1, -1}, 0x00000000},
               {0x000000FA, {10, 0, 0, 0}, 0x000000FF},
               {0xFF01FE80, {-0x81, 2, -0xFF, 0x7F}, 0xFF00FF00},
               {0x7F7F7F7F, {1, -1, 0x80, -0x80}, 0x00FF7E80}};
  for (const Case& k : cases) {
    for (uint32_t entry : {0xCF5D6u, 0xCF65Cu}) {
      // Both colours get a filler first, so the final check can tell whether an entry also wrote
      // the colour it does not own.
      Part(part).colourA = Part(part).colourB = 0x5A5A5A5A;
      (entry == 0xCF5D6 ? Part(part).colourA : Part(part).colourB) = k.colour;
      Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t)>(entry, part, k.d[0], k.d[1], k.d[2], k.d[3]);
      EXPECT_EQ(entry == 0xCF5D6 ? Part(part).colourA : Part(part).colourB, k.want) << std::hex << k.colour;
      EXPECT_EQ(entry == 0xCF5D6 ? Part(part).colourB : Part(part).colourA, 0x5A5A5A5Au);
    }
  }
}

}  // namespace
}  // namespace world
