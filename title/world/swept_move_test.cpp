/*
 * Drives the guest routine at 0xE69D3 through Move and checks where the object ends up, which
 * result bits come back and which calls were logged on the way. The fixture swaps the floor query,
 * the two touch tests and two object methods for fakes that answer from its own fields. A test
 * sets floorAt, touching, ignores or candidates first, moves, and then reads calls, floorAsked and
 * the recorded box and mask.
 */
#include "title/world/swept_move.h"

#include <functional>
#include <set>

#include "title/world/test_spatial.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::SpatialTest;

class SweptMoveTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    PlantF32(0x1B479C, 0.5f);   // one update's time step
    PlantF32(0x1B4A24, 0.25f);  // the back-off step
    PlantF32(0x1B4944, 2.0f);   // its limit
    PlantU32(0x2AFD54, 0x5150);
    // Answers from floorAt at the moment of the call and by x alone, so a test may swap in a flat
    // or sloping floor after SetUp.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x759E4, [this](uint32_t level, float x, float y, float z, float r) {
          EXPECT_EQ(level, 0x5150u);
          floorAsked.push_back({x, y, z, r});
          return double(floorAt(x));
        });
    // Pairs are ordered: {o, other} is the answer when o is asked about other, so either direction
    // of a refusal can be set up by itself.
    memory::Store32(objectTable + 4 * 24, Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this](uint32_t o, uint32_t other) {
                      return uint8_t(ignores.count({o, other}) != 0);
                    }));
    memory::Store32(objectTable + 4 * 25, Stub<Thiscall, void(uint32_t, int32_t, uint32_t)>(
                                              [this](uint32_t o, int32_t kind, uint32_t other) {
                                                Log("contact " + Hex(o) + " " + std::to_string(kind) + " " + Hex(other));
                                              }));
    for (uint32_t at : {0x59A95u, 0x5C0E7u})
      Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(at, [this, at](uint32_t a, uint32_t b, uint32_t out) {
        // The eight output bytes must be zero at each call. The fake dirties them afterwards, so
        // clearing them just once before the candidate loop would fail on the second candidate.
        EXPECT_EQ(memory::Load32(out), 0u);
        EXPECT_EQ(memory::Load32(out + 4), 0u);
        memory::Store32(out, 0xEEEE);
        Log(std::string(at == 0x59A95u ? "bounds " : "shapes ") + Hex(a) + " " + Hex(b));
        return uint8_t(touching.count(b) != 0);
      });
    mover = Placed(10, 20, 30);
    Obj(mover).radius = 2;
    Obj(mover).height = 4;
  }
  // The planted time step is 0.5, so a vx of 4 moves the object by 2.
  uint32_t Move(float vx, float vy, float vz, uint32_t ignore = 0, uint32_t low = 0, uint32_t high = 0) {
    return Call<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t)>(0xE69D3, mover, vx, vy,
                                                                                          vz, ignore, low, high);
  }
  std::function<float(float)> floorAt = [](float) { return -100.0f; };
  std::vector<std::vector<float>> floorAsked;
  std::set<std::pair<uint32_t, uint32_t>> ignores;
  std::set<uint32_t> touching;
  uint32_t mover = 0;
};

TEST_F(SweptMoveTest, ZeroVelocitySetsItsOwnPositionAndStillTests) {
  const uint32_t other = Placed(11, 20, 30);
  touching = {other};
  candidates = {other};
  memory::Store64(core::kQueryExcludeMask, 0x1111ull);
  EXPECT_EQ(Move(0, 0, 0, 0, 0x30, 0x40), kSweepHitObject);
  EXPECT_EQ(calls, (std::vector<std::string>{"setPosition " + Hex(mover), "bounds " + Hex(mover) + " " + Hex(other),
                                             "contact " + Hex(mover) + " 2 " + Hex(other)}));
  EXPECT_EQ(Game(mover).position.x, 10.0f);
  EXPECT_EQ(floorAsked, (std::vector<std::vector<float>>{{10, 20, 30, 2}}));
  // The caller's 0x40 and 0x30 form the high and low words, and the routine adds 0x4200 to the low
  // one: 0x30 | 0x4200 = 0x4230.
  EXPECT_EQ(queryMask, (uint64_t(0x40) << 32) | 0x4230u);
  // Radius 2 widens x and y to 8..12 and 18..22; height 4 is applied both down and up from z 30,
  // giving 26..34.
  EXPECT_EQ(box, (std::vector<float>{8, 18, 26, 12, 22, 34}));
  EXPECT_EQ(queryCapacity, 256);
  EXPECT_EQ(memory::Load64(core::kQueryExcludeMask), 0x1111ull);
}

TEST_F(SweptMoveTest, EndingBelowTheFloorBacksOffAlongTheStep) {
  // Step (2, 0, -8): lands at (12, 20, 22) under a floor of 23.5; back-off t = 0.25 gives
  // (11.5, 20, 24), exactly on the floor there: free at once.
  floorAt = [](float x) { return 35.5f - x; };
  EXPECT_EQ(Move(4, 0, -16), kSweepHitFloor);
  EXPECT_EQ(Game(mover).position.x, 11.5f);
  EXPECT_EQ(Game(mover).position.z, 24.0f);
  // Kind 1 reports the floor and carries 0 in place of an object; touched objects arrive as kind
  // 2.
  EXPECT_EQ(Matching("contact"), (std::vector<std::string>{"contact " + Hex(mover) + " 1 0"}));
  // Resting exactly on the floor is no correction.
  Place(mover, 10, 20, 30);
  floorAt = [](float) { return 30.0f; };
  calls.clear();
  EXPECT_EQ(Move(0, 0, 0), 0u);
  EXPECT_TRUE(Matching("contact").empty());
}

TEST_F(SweptMoveTest, BackOffStopsAtItsLimitAndKeepsTheLastCandidate) {
  floorAt = [](float) { return 1000.0f; };
  EXPECT_EQ(Move(0, 0, -4), kSweepHitFloor);
  // Lands at z 28; candidates at t = 0.25 .. 1.75 step 0.25; the last is 28 + 2 x 1.75.
  EXPECT_EQ(Game(mover).position.z, 31.5f);
  // One query for the landing place and one for each candidate; t = 2.0, the limit itself, is not
  // tried.
  EXPECT_EQ(floorAsked.size(), 1u + 7u);
}

TEST_F(SweptMoveTest, BandEdgesIgnoresAndTheShapeTest) {
  // Mover at z 30 with radius 2; a candidate of height 3 is in the band from z 25 to z 32.
  const uint32_t low = Placed(10, 20, 25), high = Placed(10, 20, 32), under = Placed(10, 20, 24.9f),
                 above = Placed(10, 20, 32.1f), shaped = Placed(10, 20, 30), skipped = Placed(10, 20, 30),
                 refuses = Placed(10, 20, 30), ignored = Placed(10, 20, 30);
  // The edges count as inside: low reaches up to 25 + 3 = 28 = 30 - 2, and high starts at 32 = 30
  // + 2. The other two miss by 0.1.
  for (uint32_t o : {low, high, under, above}) Obj(o).height = 3;
  // This bit on the candidate sends the pair to the shape test instead of the bounds test.
  Game(shaped).stateMaskLow |= 0x2000;
  ignores = {{refuses, mover}, {mover, skipped}};
  // Everything here would touch, the mover included, so a missing contact can come only from the
  // filters.
  touching = {low, high, under, above, shaped, skipped, refuses, ignored, mover};
  candidates = {mover, ignored, low, high, under, above, shaped, skipped, refuses};
  EXPECT_EQ(Move(0, 0, 0, ignored), kSweepHitObject);
  EXPECT_EQ(Matching("contact"), (std::vector<std::string>{"contact " + Hex(mover) + " 2 " + Hex(low),
                                                           "contact " + Hex(mover) + " 2 " + Hex(high),
                                                           "contact " + Hex(mover) + " 2 " + Hex(shaped)}));
  EXPECT_TRUE(Called("shapes " + Hex(mover) + " " + Hex(shaped)));
  EXPECT_FALSE(Called("bounds " + Hex(mover) + " " + Hex(shaped)));
  touching.clear();
  calls.clear();
  EXPECT_EQ(Move(0, 0, 0, ignored), 0u);
  EXPECT_TRUE(Matching("contact").empty());
}

}  // namespace
}  // namespace world
