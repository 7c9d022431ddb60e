/*
 * Builds markers through the guest entry and checks the shared start data they leave behind. The
 * base constructor, floor lookup, angle routines and position setter are faked, with the floor
 * height made to depend on x so that each point is recognisable by its height. Tests that build
 * markers first plant the choice state, because it is global and carries over from one marker to
 * the next. Property lists are texts of the form key=value, using the short keys planted in the
 * fixture.
 */
#include "title/world/start_point_marker.h"

#include <cmath>

#include "title/core/lighting.h"
#include "title/core/object_system.h"
#include "title/state/session.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class StartPointMarkerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantString(0x1C4004, "op");
    PlantString(0x1BA3C0, "name");
    PlantString(0x1C3FFC, "pr");
    PlantString(0x1C3FF8, "tn");
    PlantF32(0x1C3FF4, 2.0f);
    PlantF32(0x1B8B14, 91.0f);  // two factors: 182 Angle16 units a degree
    PlantF32(0x1B3E48, 4.0f);
    PlantString(state::kThirdLevelName, "opt-b");
    PlantString(0x2C2F44, "entry-c");
    core::FloorObjectWord = 0x5150;
    // The constructor swaps the object's vtable for the marker's, so that table needs working
    // entries; 46 slots are copied from the test's object table.
    for (uint32_t i = 0; i < 46; ++i) PlantU32(kStartPointMarkerVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          core::GameObject& g = Game(self);
          g.name = name;
          g.properties = props;
          g.position = {x, y, z};
          // A bit already set in the low half shows that the constructor adds to the mask instead
          // of replacing it.
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          TrackObject(self);
          return self;
        });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x759E4, [this](uint32_t level, float x, float y, float z, float r) {
          // A height of x + 100 makes the two points differ: x = 6 gives 106, x = 14 gives 114.
          floorCalls.push_back({float(level), x, y, z, r});
          return double(x + 100.0f);
        });
    // The angle routines, exact.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(double(a & 0xFFFF) * M_PI / 32768.0); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(double(a & 0xFFFF) * M_PI / 32768.0); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t self, uint32_t p) {
      // Records the new x and also applies the move, so later position reads see it.
      moves.push_back({self, memory::Ref<math::Vec3f>(p).x});
      Game(self).position = memory::Ref<math::Vec3f>(p);
    });
  }
  // Lays out a guest array of text pointers with one spare word after the last entry as the list's
  // end.
  uint32_t Props(std::initializer_list<std::string> texts) {
    const uint32_t list = Alloc(4 * uint32_t(texts.size() + 1));
    uint32_t i = 0;
    for (const std::string& t : texts) memory::Store32(list + 4 * i++, AllocString(t));
    return list;
  }
  uint32_t Build(uint32_t props, int32_t heading = 0x1000, float x = 10, float y = 20, float z = 7) {
    const uint32_t self = Alloc(88);
    // Filled with junk so that a field the constructor fails to set does not pass as zero.
    memory::FillGuest(self, 0xCD, 88);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(0xE25CF, self, x, y, z,
                                                                                           heading, props)),
              self);
    return self;
  }
  math::Vec3f Point(int k) { return memory::Ref<math::Vec3f>(k == 0 ? kStartPointOne : kStartPointTwo); }
  std::vector<std::vector<float>> floorCalls;
  std::vector<std::pair<uint32_t, float>> moves;
};

TEST_F(StartPointMarkerTest, AFirstMarkerPlacesThePointsAQuarterTurnToEachSide) {
  PlantU8(0x2C3010, 0);
  // Nonzero beforehand, so the expected final 0 proves a write.
  StartViewHeading = 0x1111;
  const uint32_t self = Build(0, 0x4000);
  EXPECT_EQ(memory::Load32(self), kStartPointMarkerVtable);
  EXPECT_EQ(memory::Load16(self + 4), 0x4000);
  // 0x10000 from the faked base constructor joined with 0x200200.
  EXPECT_EQ(Game(self).stateMaskLow, 0x210200u);
  EXPECT_EQ(StartChoiceState, 1);
  // Heading 0x4000 faces +y: the first point lies at heading 0x8000 (-x), the second at 0.
  ASSERT_EQ(floorCalls.size(), 2u);
  // 10 + 4 x cos(180 degrees) = 6; the side distance 4 is also the radius handed to the lookup.
  EXPECT_NEAR(floorCalls[0][1], 6.0f, 1e-5);
  EXPECT_NEAR(floorCalls[0][2], 20.0f, 1e-5);
  EXPECT_EQ(floorCalls[0][3], 7.0f);
  EXPECT_EQ(floorCalls[0][4], 4.0f);
  EXPECT_EQ(floorCalls[0][0], float(0x5150));
  EXPECT_NEAR(floorCalls[1][1], 14.0f, 1e-5);
  EXPECT_NEAR(Point(0).x, 6.0f, 1e-5);
  EXPECT_NEAR(Point(0).z, 106.0f, 1e-4);
  EXPECT_NEAR(Point(1).x, 14.0f, 1e-5);
  EXPECT_NEAR(Point(1).y, 20.0f, 1e-5);
  EXPECT_NEAR(Point(1).z, 114.0f, 1e-4);
  EXPECT_EQ(StartHeadingOne, 0x4000);
  EXPECT_EQ(StartHeadingTwo, 0x4000);
  EXPECT_EQ(uint16_t(StartViewHeading), 0x0000);  // 0x4000 - (0 + 0x4000)
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].first, self);
  EXPECT_NEAR(StartHeight, 106.0f, 1e-4);
}

TEST_F(StartPointMarkerTest, TheTurnIsTakenModulo360WithItsSign) {
  // Taking the remainder is visible because 360 x 182 is 65520, not 65536: 450 x 182 wraps to
  // 16364, while 90 x 182 is 16380. The expected views are 0xF004 and 0x4554.
  struct Case {
    const char* turn;
    uint16_t view;
  } cases[] = {{"tn=450", uint16_t(0x4000 - (90 * 182 + 0x1000))}, {"tn=-30", uint16_t(0x4000 - (-30 * 182 + 0x1000))}};
  for (const Case& k : cases) {
    PlantU8(0x2C3010, 0);
    Build(Props({k.turn}));
    EXPECT_EQ(uint16_t(StartViewHeading), k.view) << k.turn;
  }
}

TEST_F(StartPointMarkerTest, ChoiceCarriesFromMarkerToMarker) {
  PlantU8(0x2C3010, 0);
  // With heading 0 the points are offset along y alone, so Point(0).x equals the x of the marker
  // that last took over.
  Build(0, 0, 1);
  EXPECT_EQ(StartChoiceState, 1);
  Build(Props({"pr=1"}), 0, 50);  // takes over from state 1
  EXPECT_EQ(StartChoiceState, 1);
  EXPECT_NEAR(Point(0).x, 50.0f, 1e-4);
  Build(0, 0, 60);  // no priority: keeps the last
  EXPECT_NEAR(Point(0).x, 50.0f, 1e-4);
  Build(Props({"pr=1"}), 0, 70);
  EXPECT_NEAR(Point(0).x, 70.0f, 1e-4);
  Build(Props({"op=opt-b"}), 0, 80);
  EXPECT_EQ(StartChoiceState, 2);
  Build(Props({"pr=1"}), 0, 90);  // state 2 is not taken over by priority
  EXPECT_NEAR(Point(0).x, 80.0f, 1e-4);
  Build(Props({"op=other"}), 0, 95);  // an option that does not match
  EXPECT_NEAR(Point(0).x, 80.0f, 1e-4);
  Build(Props({"name=entry-c"}), 0, 110);
  EXPECT_EQ(StartChoiceState, 3);
  EXPECT_NEAR(Point(0).x, 110.0f, 1e-4);
  const size_t floors = floorCalls.size();
  // Matching texts no longer matter: state 3 returns before the properties are read, so no floor
  // lookup is added.
  Build(Props({"name=entry-c", "op=opt-b"}), 0, 120);  // final: a plain object
  EXPECT_NEAR(Point(0).x, 110.0f, 1e-4);
  EXPECT_EQ(floorCalls.size(), floors);
}

TEST_F(StartPointMarkerTest, LevelFlagBitTwoKeepsTheGivenHeight) {
  PlantU8(0x2C3010, 0);
  core::LevelSpotFlags = 4;
  Build(0, 0, 10, 20, 33);
  EXPECT_TRUE(floorCalls.empty());
  EXPECT_EQ(Point(0).z, 33.0f);
  EXPECT_EQ(Point(1).z, 33.0f);
  EXPECT_EQ(StartHeight, 33.0f);
}

TEST_F(StartPointMarkerTest, HeightOperationsAndDestructor) {
  const uint32_t self = Alloc(88);
  AdoptObject(self);
  Place(self, 1, 2, 3.5f);
  const uint32_t out = Alloc(4);
  EXPECT_EQ(StartPointMarker::WriteHeight(c, self, out), 4u);
  EXPECT_EQ(memory::LoadF32(out), 3.5f);
  memory::StoreF32(out, 8.25f);
  EXPECT_EQ(StartPointMarker::ReadStartHeight(self, out), 4u);
  EXPECT_EQ(StartHeight, 8.25f);
  std::vector<uint32_t> log;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) { log.push_back(o); });
  // Frees are logged as address + 1 to tell them from destructions in the same list; flags 1 adds
  // the free, after the destructor.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back(o + 1); });
  EXPECT_EQ(StartPointMarker::DeletingDestructor(c, self, 0), self);
  EXPECT_EQ(log, std::vector<uint32_t>{self});
  StartPointMarker::DeletingDestructor(c, self, 1);
  EXPECT_EQ(log, (std::vector<uint32_t>{self, self, self + 1}));
}

}  // namespace
}  // namespace world
