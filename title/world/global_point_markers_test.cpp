/*
 * Runs the three marker constructors and their shared deleting destructor through their guest
 * addresses, with the base constructor, the scale and the virtual tables supplied by the fixture.
 * Setup fills the whole parameter area with a known byte, so a test can tell written words from
 * untouched ones. Tests then build markers and read the triples back from that area, either as
 * signed words or as floats.
 */
#include "title/world/global_point_markers.h"

#include "title/core/object_system.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class GlobalPointMarkersTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // A scale of one lets the first test see truncation alone; the second test plants its own
    // value.
    PlantF32(0x1B4990, 1.0f);
    // The fake must store the position, because the constructor under test reads it back through
    // the object's table. It also seeds both mask halves, so lost bits would show.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          EXPECT_EQ(name, 0u);
          EXPECT_EQ(props, 0u);
          core::GameObject& g = Game(self);
          g.position = {x, y, z};
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          TrackObject(self);
          return self;
        });
    // 0x24 bytes are exactly three triples of twelve bytes.
    memory::FillGuest(core::kLevelParameters, 0xAB, 0x24);
    // Each marker table borrows the first eight entries of the fixture's object table, so the
    // position slot answers once the constructor has switched tables.
    for (uint32_t table : {kGlobalPointMarkerAVtable, kGlobalPointMarkerBVtable, kGlobalPointMarkerCVtable})
      for (uint32_t i = 0; i < 8; ++i) PlantU32(table + 4 * i, memory::Load32(objectTable + 4 * i));
  }
  uint32_t Build(uint32_t at, float x, float y, float z) {
    const uint32_t self = Alloc(88);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float)>(at, self, x, y, z)), self);
    return self;
  }
  int32_t Word(uint32_t offset) { return int32_t(memory::Load32(core::kLevelParameters + offset)); }
};

TEST_F(GlobalPointMarkersTest, EachKindWritesItsTriple) {
  struct Case {
    uint32_t at, vtable, offset;
    bool whole;
  } cases[] = {{0xE2848, kGlobalPointMarkerAVtable, kGlobalPointAOffset, true},
               {0xE28DB, kGlobalPointMarkerBVtable, kGlobalPointBOffset, true},
               {0xE296E, kGlobalPointMarkerCVtable, kGlobalPointCOffset, false}};
  for (const Case& k : cases) {
    // Chosen to tell truncation from other roundings: floor would turn -0.5 into -1, and nearest
    // would turn 1.9 into 2.
    const uint32_t self = Build(k.at, -0.5f, 0.5f, 1.9f);
    EXPECT_EQ(memory::Load32(self), k.vtable);
    // 0x10000 from the fake base constructor joined with 0x200200.
    EXPECT_EQ(Game(self).stateMaskLow, 0x210200u);
    EXPECT_EQ(Game(self).stateMaskHigh, 2u);
    if (k.whole) {
      EXPECT_EQ(Word(k.offset), 0);
      EXPECT_EQ(Word(k.offset + 4), 0);
      EXPECT_EQ(Word(k.offset + 8), 1);
    } else {
      EXPECT_EQ(memory::LoadF32(core::kLevelParameters + k.offset), -0.5f);
      EXPECT_EQ(memory::LoadF32(core::kLevelParameters + k.offset + 8), 1.9f);
    }
  }
}

TEST_F(GlobalPointMarkersTest, TheLastMarkerOfAKindWinsAndTheFactoryScales) {
  PlantF32(0x1B4990, 0.5f);
  // This marker alone would leave 5, -3 and 1; the next one replaces all three.
  Build(0xE2848, 10.0f, -7.0f, 3.0f);
  Build(0xE2848, 21.0f, -9.0f, 5e10f);
  EXPECT_EQ(Word(0), 10);
  EXPECT_EQ(Word(4), -4);  // -4.5 truncated toward zero
  EXPECT_EQ(Word(8), INT32_MIN);  // outside the 32-bit range
  // Still the fill pattern, so the writes of kind A stop before B's triple.
  EXPECT_EQ(memory::Load32(core::kLevelParameters + kGlobalPointBOffset), 0xABABABABu);
}

TEST_F(GlobalPointMarkersTest, DeletingDestructorFreesOnBitZero) {
  const uint32_t self = Alloc(88);
  std::vector<uint32_t> log;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) { log.push_back(o); });
  // The free is logged as the address plus one, which keeps it distinct from the base destructor's
  // entry in the same log.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back(o + 1); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE3918, self, 2)), self);
  EXPECT_EQ(log, std::vector<uint32_t>{self});
  // The log isn't cleared between the calls, so the expected list still begins with the entry from
  // the first.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE3918, self, 3);
  EXPECT_EQ(log, (std::vector<uint32_t>{self, self, self + 1}));
}

}  // namespace
}  // namespace world
