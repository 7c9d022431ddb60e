/*
 * Tests of the annular sector routines, each called by its entry address on objects placed in
 * guest memory. The fixture plants the constants the routines read and replaces the damage routine
 * with a logger, so a test sees which objects were hit and with what values. Tests fill the
 * candidate list that the object query returns, then check the verdict together with the box, mask
 * and capacity the query was given. Most scenes are arranged around one shared object, and
 * positions are chosen so that a single condition decides each outcome.
 */
#include "title/world/sector_tests.h"

#include "title/math/random.h"
#include "title/world/test_spatial.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::SpatialTest;

class SectorTestsTest : public SpatialTest {
 protected:
  // The base setup has to run first, since planting, faking and placing all build on the world it
  // prepares.
  void SetUp() override {
    SpatialTest::SetUp();
    // With this factor 45 degrees becomes 8192, or 0x2000, and a full turn is 65536, which is why
    // headings wrap at 16 bits.
    PlantF32(0x1C1BD0, 65536.0f / 360.0f);  // degrees to angle units
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49FC, 2.0f);   // range scale of the query box
    PlantF32(0x1B5904, 7.0f);   // the fixed damage
    PlantF32(0x1BD138, 40.0f);  // half size of the ally box
    // Stands in for the damage routine. The last four arguments are combined with OR, so a logged
    // 0 proves that all four were zero.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t w, uint32_t x, uint32_t y,
                        uint32_t z) {
          Log("damage " + Hex(t) + " " + Hex(a) + " " + Num(lo) + " " + Num(hi) + " " + Hex(kind) + " " +
              Hex(w | x | y | z));
        });
    // Heading 0 points along +x, so objects at a larger x are in front and those at a smaller x
    // are behind. The radius of 3 adds to the reach: a range of 9 ends 12 from the centre.
    self = Placed(100, 200, 30, 2);
    Obj(self).radius = 3;
    Obj(self).heading = 0;
  }
  // Puts the apex at the origin with height 5, while the tested object stands at height 77. The
  // cases still pass, which shows that this test is horizontal only and that the height band is
  // left to its callers.
  bool InSector(uint32_t o, float minRange, float maxRange, int32_t heading, int32_t half) {
    const uint32_t apex = Alloc(12);
    memory::Ref<math::Vec3f>(apex) = {0, 0, 5};
    return Call<Cdecl, bool(uint32_t, uint32_t, float, float, int32_t, int32_t)>(0xCE777, o, apex, minRange, maxRange,
                                                                               heading, half);
  }
  uint32_t self = 0;
};

// A target 10 away straight along x, radius 2: its edges are at 8 and 12.
TEST_F(SectorTestsTest, SectorEdgesAndTheStrictHalfAngle) {
  const uint32_t o = Placed(10, 0, 77);
  Obj(o).radius = 2;
  // The range limits are asymmetric: the far edge may equal the minimum (12 against 12 passes),
  // but the near edge must be below the maximum (8 against 8 fails). A half angle of 0x18000 keeps
  // only 0x8000, which is -32768 as signed 16 bits, so even a difference of 0 is not below it.
  struct Case {
    float minRange, maxRange;
    int32_t heading, half;
    bool inside;
  } cases[] = {
      {0, 100, 0x2000, 0x2000, false},   // |diff| equal to the half angle
      {0, 100, 0x1FFF, 0x2000, true},
      {0, 100, -0x1FFF, 0x2000, true},
      {0, 100, 0x10000, 0x2000, true},   // only the low 16 bits of the difference count
      {0, 100, 0, 0x18000, false},       // the half angle as signed 16 bits: negative
      {12, 100, 0, 0x2000, true},        // far edge exactly at the minimum range
      {12.5f, 100, 0, 0x2000, false},
      {0, 8, 0, 0x2000, false},          // near edge exactly at the maximum range
      {0, 8.5f, 0, 0x2000, true},
  };
  for (const Case& k : cases)
    EXPECT_EQ(InSector(o, k.minRange, k.maxRange, k.heading, k.half), k.inside)
        << k.minRange << " " << k.maxRange << " " << k.heading << " " << k.half;
}

// The first five candidates each break one condition, so the answer stays false until the valid
// one is added.
TEST_F(SectorTestsTest, NearbyObjectsSkipSideSixteenUnattachedAndOutOfBand) {
  const uint32_t sixteen = Placed(110, 200, 30, 0x10);
  const uint32_t loose = Placed(110, 200, 30, 2, 0);
  const uint32_t high = Placed(110, 200, 36, 2);   // band 30 + 1 +- 5 * 0.5: below 33.5
  const uint32_t low = Placed(110, 200, 24, 2);    // its top (24 + 2) must pass 28.5
  const uint32_t behind = Placed(90, 200, 30, 2);
  // Its centre at 27 is below the band's lower limit of 28.5, but its top at 29 reaches into it,
  // so it counts.
  const uint32_t good = Placed(110, 200, 27, 2);
  candidates = {sixteen, loose, high, low, behind};
  // The query must run under whatever mask is already set; this routine does not install one of
  // its own.
  memory::Store32(core::kQueryExcludeMask, 0x1234);
  auto ask = [&] {
    return Call<Cdecl, bool(uint32_t, float, float, float, float)>(0xD009D, self, 9.0f, 45.0f, 1.0f, 5.0f);
  };
  EXPECT_FALSE(ask());
  // The box is the range times 2 on each side of the object: 9 * 2 = 18, so x runs from 82 to 118
  // and z from 12 to 48.
  EXPECT_EQ(box, (std::vector<float>{82, 182, 12, 118, 218, 48}));
  EXPECT_EQ(queryMask, 0x1234u);
  EXPECT_EQ(queryCapacity, 64);
  candidates.push_back(good);
  EXPECT_TRUE(ask());
}

TEST_F(SectorTestsTest, TargetInReachNeedsATargetInBandAndSector) {
  auto ask = [&] {
    return Call<Cdecl, bool(uint32_t, float, float, float, float)>(0xCFF9A, self, 9.0f, 45.0f, 1.0f, 5.0f);
  };
  // No target has been set yet, and that alone must give false.
  EXPECT_FALSE(ask());
  const uint32_t t = Placed(111, 200, 29);
  SetTarget(t);
  EXPECT_TRUE(ask());   // 11 away, radius 1: near edge 10 < 3 + 9
  Place(t, 113, 200, 29);
  EXPECT_FALSE(ask());  // near edge at 12 = 3 + 9
  // At 5 away the target is well within range and straight ahead, so only its height of 34 against
  // the upper limit of 33.5 rejects it.
  Place(t, 105, 200, 34);
  EXPECT_FALSE(ask());  // above the band
}

// The attacker has side bits 2. The attached object of that side takes the planted 7 instead of
// the amount passed in, the objects with side bits 8 and 0x10 take the 4.5, and the one with side
// bits 4 is spared.
TEST_F(SectorTestsTest, SectorDamageFixedForAttachedObjectsAndAmountForOtherSides) {
  const uint32_t attached = Placed(105, 200, 30, 2);
  const uint32_t eight = Placed(106, 201, 30, 8, 0);
  const uint32_t four = Placed(106, 199, 30, 4, 0);
  const uint32_t sixteen = Placed(107, 200, 30, 0x10, 1);
  const uint32_t behind = Placed(95, 200, 30, 8, 0);
  candidates = {attached, eight, four, sixteen, behind, self};
  Mem(Obj(self).attachment).attachmentFlags = 0;  // the attacker is in its own sector
  // A value with both words in use, so the check after the call would notice if only half of the
  // mask were restored.
  memory::Store64(core::kQueryExcludeMask, 0x5500000066ull);
  Call<Cdecl, void(uint32_t, float, uint32_t, float, float, float, float)>(0xCFD57, self, 4.5f, 0x8000000u, 9.0f,
                                                                          45.0f, 1.0f, 5.0f);
  EXPECT_EQ(queryMask, 0x820300u);
  EXPECT_EQ(memory::Load64(core::kQueryExcludeMask), 0x5500000066ull);
  // Hits come in candidate order. The lower and upper damage are the same number, so the amount
  // has no spread, and neither the object behind nor the attacker appears.
  EXPECT_EQ(Matching("damage"),
            (std::vector<std::string>{"damage " + Hex(attached) + " " + Hex(self) + " 7 7 8000000 0",
                                      "damage " + Hex(eight) + " " + Hex(self) + " 4.5 4.5 8000000 0",
                                      "damage " + Hex(sixteen) + " " + Hex(self) + " 4.5 4.5 8000000 0"}));
}

// Distances are measured from b and sides are compared with a. Here a is 10 away, so only the
// object at 5 that shares bit 8 counts: 15 is too far, an equal 10 is not closer, and the one at 1
// shares no side.
TEST_F(SectorTestsTest, CountsOnlyCloserObjectsSharingASideAndNeverItself) {
  const uint32_t a = Placed(10, 0, 0, 8);
  const uint32_t b = Placed(0, 0, 0, 4);
  const uint32_t closer = Placed(5, 0, 0, 8 | 4);
  const uint32_t farther = Placed(15, 0, 0, 8);
  const uint32_t otherSide = Placed(1, 0, 0, 4);
  const uint32_t equal = Placed(0, 10, 0, 8);
  candidates = {a, closer, farther, otherSide, equal};
  memory::Store64(core::kQueryExcludeMask, 0x77ull);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0xCE582, a, b)), 1);
  // The routine installs its own 64-bit mask for the query, then puts the old one back.
  EXPECT_EQ(queryMask, (uint64_t(0x16) << 32) | 0x40800000u);
  EXPECT_EQ(box, (std::vector<float>{-40, -40, -40, 40, 40, 40}));
  EXPECT_EQ(queryCapacity, 128);
  EXPECT_EQ(memory::Load64(core::kQueryExcludeMask), 0x77ull);
  // With no side bits on a, nothing can share a side with it, so the count drops to 0.
  Game(a).stateMaskHigh = 0;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0xCE582, a, b)), 0);
}

TEST_F(SectorTestsTest, ReactionPercentZeroNeverAndHundredAlways) {
  memory::Store32(modeObject, MakeVtable({0, 0, 0, 0, 0,
                                          Stub<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(
                                              [this](uint32_t, uint32_t o, int32_t v) {
                                                Log("mode5 " + Hex(o) + " " + std::to_string(v));
                                                return uint8_t(1);
                                              })}));
  for (uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x80000000u}) {
    for (uint8_t percent : {uint8_t(0), uint8_t(100)}) {
      paramPercent = percent;
      math::RandomState = seed;
      calls.clear();
      Call<Cdecl, void(uint32_t)>(0xCE815, self);
      // The generator advances exactly once whatever the percentage, so even 0 percent uses up a
      // draw and shifts later random results.
      EXPECT_EQ(uint32_t(math::RandomState), seed * 1664525u + 1013904223u);
      EXPECT_EQ(calls, percent ? std::vector<std::string>{"mode5 " + Hex(self) + " 20"} : std::vector<std::string>{});
    }
  }
  // 30 percent against a draw of 29 reacts, against 30 not.
  paramPercent = 30;
  for (auto [draw, reacts] : {std::pair{29u, true}, {30u, false}, {129u, true}}) {
    // Works back from the wanted draw: one generator step from this state gives draw << 16, whose
    // high half is the draw. 129 reacts just as 29 does, because the draw is reduced modulo 100
    // before the comparison with 30.
    math::RandomState = ((draw << 16) - 1013904223u) * 0xFEE058C5u;  // the inverse of the multiplier
    calls.clear();
    Call<Cdecl, void(uint32_t)>(0xCE815, self);
    EXPECT_EQ(math::RandomState >> 16, draw);
    EXPECT_EQ(calls.size(), reacts ? 1u : 0u) << draw;
  }
}

}  // namespace
}  // namespace world
