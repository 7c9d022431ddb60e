/*
 * The tests call object commands by address through Command and check the return value, the fields
 * of the object's part and a log of outgoing calls. SetUp replaces the item lookup with a fake and
 * gives the mode, pose and part11 objects tables of logging stubs, so a test sees which slot was
 * reached and with which arguments. Most tests also pass object 0 and expect no outgoing call or a
 * fixed default. Clearing calls between steps keeps earlier log lines out of the next check.
 */
#include "title/core/test_missing_items.h"
#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;

class RenderPartCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The commands append these suffixes to the names they are given, so they must be in place
    // before a command looks anything up: "crate" and "lid" are searched as crate.pak and lid.mdl.
    PlantString(0x1E5260, ".pak");
    PlantString(0x1E5278, ".mdl");
    PlantString(0x1E5270, ".sec");
    PlantString(0x1E5268, ".anm");
    // 0.5 is the factor the marker test expects on stored times, and 0.25 is the height margin in
    // the motion state test.
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1B3E48, 0.25f);
    // The call is logged before the search, so lookups that miss can be counted too. A miss
    // returns 0, which the commands treat as not found.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      const std::string key = memory::ReadGuestCString(pack, 300) + "/" + memory::ReadGuestCString(item, 300);
      Log("find " + key + " " + std::to_string(load));
      auto it = items.find(key);
      return it == items.end() ? 0u : it->second;
    });
    // The mode object and the pose object answer through tables of this test.
    std::vector<uint32_t> mode(16, 0);
    // The cast keeps the low byte, so the stub answers 0xA5, the value the query test expects
    // back.
    mode[5] = Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t m, uint32_t o, uint32_t v) {
      Log("mode.5 " + Hex(m) + " " + Hex(o) + " " + Hex(v));
      return uint8_t(0x1A5);
    });
    for (uint32_t k : {6u, 7u})
      mode[k] = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this, k](uint32_t m, uint32_t o, uint32_t v) {
        Log("mode." + std::to_string(k) + " " + Hex(m) + " " + Hex(o) + " " + Hex(v));
      });
    // This slot checks its object directly and logs nothing, so it adds no line to the "mode."
    // matches.
    mode[8] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, modeObject);
      return 0x3Du;
    });
    // The value is declared as 16 bits signed, so the log shows what is left after narrowing:
    // 0x1FFFE arrives as -2.
    for (uint32_t k : {12u, 13u})
      mode[k] = Stub<Thiscall, void(uint32_t, uint32_t, int16_t)>([this, k](uint32_t m, uint32_t item, int16_t v) {
        Log("mode." + std::to_string(k) + " " + Hex(m) + " " + Hex(item) + " " + std::to_string(v));
      });
    // The first word of an object is the address of its table, which is where a virtual call
    // starts.
    memory::Store32(modeObject, MakeTable(mode));
    std::vector<uint32_t> pose(12, 0);
    pose[3] = Stub<Thiscall, void(uint32_t, uint8_t, float)>([this](uint32_t p, uint8_t ch, float w) {
      Log("pose.3 " + Hex(p) + " " + std::to_string(ch) + " " + Num(w));
    });
    // The weight is read through this at call time, so a test can change poseWeight after SetUp.
    pose[4] = Stub<Thiscall, double(uint32_t, uint8_t)>([this](uint32_t p, uint8_t ch) {
      EXPECT_EQ(p, poseObject);
      Log("pose.4 " + std::to_string(ch));
      return poseWeight;
    });
    memory::Store32(poseObject, MakeTable(pose));
    std::vector<uint32_t> eleven(4, 0);
    // Any other object gets 0, so a command that passes the wrong one fails the comparison with
    // 0x5E11.
    eleven[2] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) { return p == part11 ? 0x5E11u : 0u; });
    memory::Store32(part11, MakeTable(eleven));
    object = MakeObject().address;
  }
  // Writes the slots as consecutive 32-bit words, slot i at t + 4 * i. Slots a test leaves at 0
  // have no stub behind them.
  uint32_t MakeTable(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(uint32_t(4 * slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) memory::Store32(t + 4 * uint32_t(i), slots[i]);
    return t;
  }
  // Keys are full names in the form "pack/item", suffixes included. A test adds its entries before
  // it issues the command.
  std::map<std::string, uint32_t> items;
  double poseWeight = 0;
  uint32_t object = 0;
};

TEST_F(RenderPartCommandsTest, SectionGroupsAreSetAndRead) {
  EXPECT_EQ(Command(0xD154E, object, 0x2C), 0u);
  EXPECT_EQ(PartOf(object).group, 0x2Cu);
  PartOf(object).group = 0x91;
  EXPECT_EQ(Command(0xD1A3E, object), 0x91u);
  EXPECT_EQ(Command(0xD1A3E, 0), 0u);
  calls.clear();
  Command(0xD154E, 0, 0x2C);
  EXPECT_EQ(Count("part.group"), 0);
}

TEST_F(RenderPartCommandsTest, ItemsAreSetOnlyWhenFound) {
  items["crate.pak/lid.mdl"] = 0x6100;
  items["crate.pak/lid.sec"] = 0x6200;
  // An extension already present is replaced, not extended: "crate.x" becomes crate.pak. The next
  // call passes bare names and must reach the same pack.
  Command(0xD1A5B, object, AllocString("crate.x"), AllocString("lid.y"));
  Command(0xD1B01, object, AllocString("crate"), AllocString("lid"));
  EXPECT_EQ(PartOf(object).model, 0x6100u);
  EXPECT_EQ(PartOf(object).secondItem, 0x6200u);
  EXPECT_TRUE(Called("find crate.pak/lid.mdl 1"));
  // A value different from the earlier 0x6100 shows that a miss leaves the field alone instead of
  // storing 0 or the old item again.
  PartOf(object).model = 0x77;
  Command(0xD1A5B, object, AllocString("crate"), AllocString("other"));
  Command(0xD1B01, object, AllocString("crate"), AllocString("other"));
  EXPECT_EQ(PartOf(object).model, 0x77u);
  EXPECT_EQ(PartOf(object).secondItem, 0x6200u);
  // The items the pack does not hold are named, each with its kind.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            (std::vector<std::string>{"error: objects: the pack crate.pak holds no model other.mdl\n",
                                      "error: objects: the pack crate.pak holds no picture other.sec\n"}));
}

TEST_F(RenderPartCommandsTest, ShadowZeroSwitchesItOffAndAnythingElseOn) {
  struct Case {
    uint8_t before;
    uint32_t argument;
    uint8_t after;
  };
  // Bit 0 set means no shadow, and the other bits must survive. 0x100 has a zero low byte yet
  // turns 0x73 into 0x72, so the whole 32-bit argument is tested.
  for (const Case& k : {Case{0xF0, 0, 0xF1}, Case{0xF1, 1, 0xF0}, Case{0x73, 0x100, 0x72}, Case{0x72, 0xFFFFFFFF, 0x72}}) {
    PartOf(object).shadowFlags = k.before;
    Command(0xD1BA7, object, k.argument);
    EXPECT_EQ(PartOf(object).shadowFlags, k.after) << k.argument;
  }
}

TEST_F(RenderPartCommandsTest, AnimationsGoToTheModeObject) {
  items["hero.pak/run.anm"] = 0x6300;
  Command(0xD1C0D, object, AllocString("hero"), AllocString("run"), 0x1FFFE);
  // This command looks the item up twice for one animation, while the one at 0xD1CDA does so once.
  EXPECT_EQ(Count("find hero.pak/run.anm 1"), 2);
  EXPECT_EQ(Matching("mode."), std::vector<std::string>{"mode.12 " + Hex(modeObject) + " 6300 -2"});
  calls.clear();
  Command(0xD1CDA, object, AllocString("hero"), AllocString("run"), 9);
  EXPECT_EQ(Count("find"), 1);
  EXPECT_EQ(Matching("mode."), std::vector<std::string>{"mode.13 " + Hex(modeObject) + " 6300 9"});
  calls.clear();
  Command(0xD1C0D, object, AllocString("hero"), AllocString("walk"), 9);
  Command(0xD1CDA, object, AllocString("hero"), AllocString("walk"), 9);
  // The item exists here, so it is the zero object alone that must stop the call.
  Command(0xD1C0D, 0, AllocString("hero"), AllocString("run"), 9);
  EXPECT_EQ(Count("mode."), 0);
  // The walk the pack does not hold is named once.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: objects: the pack hero.pak holds no animation walk.anm\n"});
}

TEST_F(RenderPartCommandsTest, PoseWeightWithinPercentOnly) {
  struct Case {
    uint32_t weight;
    bool applied;
    float value;
  };
  for (const Case& k : {Case{100, true, 1.0f}, Case{0, true, 0.0f}, Case{25, true, 0.25f}, Case{101, false, 0},
                        Case{0xFFFFFFFF, false, 0}}) {
    calls.clear();
    // The channel is the low byte of its argument: 0x302 selects channel 2. The weight is a
    // percentage, so 25 reaches the pose object as 0.25.
    Command(0xD1D85, object, 0x302, k.weight);
    if (k.applied)
      EXPECT_EQ(Matching("pose.3"), (std::vector<std::string>{"pose.3 " + Hex(poseObject) + " 2 " + Num(k.value)}));
    else
      EXPECT_EQ(Count("pose"), 0) << k.weight;
  }
  calls.clear();
  Command(0xD1D85, 0, 2, 50);
  EXPECT_EQ(Count("pose"), 0);
}

TEST_F(RenderPartCommandsTest, PoseWeightReadsAsTruncatedPercent) {
  poseWeight = 0.377;
  EXPECT_EQ(Command(0xD1E46, object, 0x105), 37u);
  EXPECT_EQ(Matching("pose."), std::vector<std::string>{"pose.4 5"});  // the channel byte
  // -1.9 percent becomes -1, so the conversion cuts toward zero; rounding down would give -2.
  poseWeight = -0.019;
  EXPECT_EQ(Command(0xD1E46, object, 1), uint32_t(-1));
  EXPECT_EQ(Command(0xD1E46, 0, 1), 0u);
}

TEST_F(RenderPartCommandsTest, WordHolderReadsTheNullObjectForZero) {
  const uint32_t holder = Alloc(4);
  // The filler proves that the constructor overwrites the word. It returns the holder's own
  // address.
  memory::Store32(holder, 0xDEAD);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD1530, holder, 0x4321u)), holder);
  EXPECT_EQ(memory::Load32(holder), 0x4321u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD1542, holder)), 0x4321u);
  memory::Store32(holder, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD1542, holder)), kNullGameObject);
}

TEST_F(RenderPartCommandsTest, MarkersAreWrittenInTheItemForIndicesBelowFour) {
  const uint32_t data = Alloc(64);
  // A different value in each byte makes any stray write visible.
  for (uint32_t i = 0; i < 64; ++i) memory::Store8(data + i, uint8_t(0xA0 + i));
  items["hero.pak/run.anm"] = data;
  for (uint32_t k = 0; k < 4; ++k) {
    // Markers are 8 bytes apart from offset 20: a float time, a 16-bit id and two bytes that must
    // stay as they were. The id loses its upper half, so 0x10028 is stored as 40, and a time of 6
    // is stored as 3.0.
    Command(0xD1E7E, AllocString("hero"), AllocString("run"), k, 0x10000 + 40 + k, 6 + k);
    EXPECT_FLOAT_EQ(memory::LoadF32(data + 20 + 8 * k), (6 + k) * 0.5f);
    EXPECT_EQ(memory::Load16(data + 24 + 8 * k), 40 + k);
    EXPECT_EQ(memory::Load16(data + 26 + 8 * k), uint16_t(0xA0 + 26 + 8 * k) | uint16_t((0xA0 + 27 + 8 * k) << 8));
  }
  const std::vector<uint8_t> before(memory::Host(data), memory::Host(data) + 64);
  // A fifth marker would start at offset 52, still inside the 64-byte buffer, so the comparison
  // would catch it.
  Command(0xD1E7E, AllocString("hero"), AllocString("run"), 4, 1, 1);
  Command(0xD1E7E, AllocString("hero"), AllocString("walk"), 0, 1, 1);
  EXPECT_EQ(std::vector<uint8_t>(memory::Host(data), memory::Host(data) + 64), before);
}

TEST_F(RenderPartCommandsTest, ModeQueriesAndCommandsPassTheObjectAndValue) {
  EXPECT_EQ(Command(0xD1F35, object, 0x44), 0xA5u);
  Command(0xD2088, object, 0x45);
  Command(0xD20B6, object, 0x46);
  EXPECT_EQ(Matching("mode."), (std::vector<std::string>{"mode.5 " + Hex(modeObject) + " " + Hex(object) + " 44",
                                                         "mode.6 " + Hex(modeObject) + " " + Hex(object) + " 45",
                                                         "mode.7 " + Hex(modeObject) + " " + Hex(object) + " 46"}));
  calls.clear();
  EXPECT_EQ(Command(0xD1F35, 0, 1), 0u);
  Command(0xD2088, 0, 1);
  Command(0xD20B6, 0, 1);
  EXPECT_EQ(Count("mode."), 0);
  EXPECT_EQ(Command(0xD263D, object), 0x5E11u);
  EXPECT_EQ(Command(0xD263D, 0), 0u);
}

TEST_F(RenderPartCommandsTest, MotionStateTestsTheFloorOnlyWithTheAirborneBit) {
  EXPECT_EQ(Command(0xD20E4, 0), 1u);
  Place(object, 1, 2, 10.5f);
  PartOf(object).floorHeight = 10.0f;
  // The object is 0.5 above the floor, but without bit 0x100000 the height is ignored and the
  // answer comes from mode slot 8.
  Game(object).stateMaskLow = 0x10000;
  EXPECT_EQ(Command(0xD20E4, object), 0x3Du);
  Game(object).stateMaskLow = 0x110000;
  // 10.5 is above 10.0 + 0.25, so the result is 2. The values are exact in binary, which makes the
  // equality case below reliable.
  EXPECT_EQ(Command(0xD20E4, object), 2u);
  Place(object, 1, 2, 10.25f);  // exactly at the margin: not above it
  EXPECT_EQ(Command(0xD20E4, object), 1u);
}

}  // namespace
}  // namespace world
