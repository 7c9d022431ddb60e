/*
 * Checks the trail companion's construction, update and deletion by calling the guest routines on
 * a raw 208-byte block. Planted constants replace the image values, so rows, steps and particle
 * counts can be worked out by hand. Drawing, emitting and freeing end in fakes, and the tests
 * compare their logs with the heights and handles left in the block.
 */
#include "title/world/trail_companion.h"

#include "title/world/test_companion_owner.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::CompanionTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// The expected numbers rest on an owner at (10, 20, 30), 10 high with a half width of 2. Its side
// direction is (0, -1, 0), so the first end of a row is at y 18.
class TrailCompanionTest : public CompanionTest {
 protected:
  void SetUp() override {
    CompanionTest::SetUp();
    PlantF32(0x1BE2E0, 1.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49F4, 2.5f);
    PlantF32(0x1B9CA8, 0.5f);
    PlantF32(0x1B479C, 0.25f);   // step = 0.5 x 10 x 0.25 = 1.25
    PlantF32(0x1B59B0, 0.0f);    // no particles unless a test asks
    PlantF32(0x1B4944, 2.0f);
    self = Alloc(208);
    FakeEmit();
  }
  TrailCompanion& T() { return memory::Ref<TrailCompanion>(self); }
  void Build() { Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFF300, self, owner); }
  void Update() { Call<Thiscall, void(uint32_t)>(0xF9A0D, self); }

  uint32_t self = 0;
};

TEST_F(TrailCompanionTest, RowsDivideTheOwnersHeight) {
  // The filler makes untouched words visible: with five rows, handles[5] must still hold it.
  memory::FillGuest(self, 0x6B, 208);
  memory::StoreF32(owner + 24, 2.0f);
  Build();
  EXPECT_EQ(T().vtable, 0x1C73D0u);
  EXPECT_EQ(T().owner, owner);
  EXPECT_EQ(T().extent, memory::Load32(owner + 24));
  // n = 10 x 1 x 0.5 = 5; e = (10 + 2.5) / 5.
  ASSERT_EQ(T().count, 5);
  EXPECT_EQ((std::vector<float>(T().heights, T().heights + 5)), (std::vector<float>{40.0f, 37.5f, 35.0f, 32.5f, 30.0f}));
  EXPECT_EQ(T().handles[4], 0u);
  EXPECT_EQ(T().handles[5], 0x6B6B6B6Bu);
  struct Case {
    float height;
    int32_t rows;
  };
  // 49.9 gives 24.95 and is cut to 24, 50 gives 25 and meets the cap, and 1.9 gives 0.95 and so no
  // rows. The negative count is kept.
  for (const Case& k : std::vector<Case>{{48.0f, 24}, {49.9f, 24}, {50.0f, 24}, {200.0f, 24}, {1.9f, 0}, {-4.0f, -2}}) {
    O().base.objectHeight = k.height;
    memory::FillGuest(self + 8, 0x6B, 96);
    Build();
    EXPECT_EQ(T().count, k.rows) << k.height;
    EXPECT_EQ(memory::Load32(self + 8), k.rows > 0 ? memory::Load32(self + 8) : 0x6B6B6B6Bu);
  }
}

TEST_F(TrailCompanionTest, RowsSinkAndWrapBelowTheBase) {
  Build();
  Update();
  EXPECT_EQ(Matching("create")[0], "create 10,18,40 10,22,40 250 4 0 0 FF7864FF");
  EXPECT_EQ(Count("create"), 5);
  // Drawn at 40, the top row is then stored 1.25 lower, at 38.75.
  EXPECT_EQ((std::vector<float>(T().heights, T().heights + 5)), (std::vector<float>{38.75f, 36.25f, 33.75f, 31.25f, 28.75f}));
  // The fake numbers its pairs from 1, so the fifth row holds 5 and the next run moves pair 1.
  EXPECT_EQ(T().handles[4], 5u);
  calls.clear();
  Update();
  EXPECT_EQ(Matching("move")[0], "move 1 10,18,38.75 10,22,38.75 200 250");
  EXPECT_EQ(Count("create"), 0);
  // 28.75 - 1.25 = 27.5 is the base minus 2.5 exactly: kept; the next run wraps it to the top.
  EXPECT_EQ(T().heights[4], 27.5f);
  // 27.5 - 1.25 = 26.25 is below the floor of 27.5, so the row returns to 30 + 10 = 40.
  Update();
  EXPECT_EQ(T().heights[4], 40.0f);
  // Mode 2: nothing moves.
  O().mode = 2;
  calls.clear();
  Update();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(T().heights[4], 40.0f);
}

TEST_F(TrailCompanionTest, FaceParticles) {
  PlantF32(0x1B59B0, 0.15f);  // k = 10 x 0.15 x 2 = 3
  O().base.objectHeight = 1.0f;  // no rows: n = 0, but the particles keep their own count
  PlantF32(0x1B59B0, 1.5f);
  Build();
  ASSERT_EQ(T().count, 0);
  std::vector<float> draws = {0.5f, 0.25f, 1.0f};
  int i = 0;
  // One draw is used per particle; the check on i at the end proves it.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&]() { return draws[size_t(i++) % 3]; });
  Fake<Cdecl, double(float, float)>(0x22E59, [&](float lo, float hi) {
    Log("range " + HzNum(lo) + " " + HzNum(hi));
    return 1.5;
  });
  Update();
  // k = 1 x 1.5 x 2 = 3; p = position + (0, 0, r x 1) + side x 1.5.
  EXPECT_EQ(Matching("emit"), (std::vector<std::string>{"emit 452BE8 10,18.5,30.5 0,0,0 0", "emit 452BE8 10,18.5,30.25 0,0,0 0",
                                                        "emit 452BE8 10,18.5,31 0,0,0 0"}));
  EXPECT_EQ(Matching("range")[0], "range -2 2");
  EXPECT_EQ(i, 3);
}

TEST_F(TrailCompanionTest, DeletingDestructor) {
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  // A planted value shows that the table is replaced even when nothing is freed.
  T().vtable = 0x1234;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFF396, self, 0)), self);
  EXPECT_EQ(T().vtable, 0x1C5E10u);
  EXPECT_TRUE(freed.empty());
  // The high bits are noise: only bit 0 asks for the free.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFF396, self, 0xFFFFFF01u);
  EXPECT_EQ(freed, (std::vector<uint32_t>{self}));
}

}  // namespace
}  // namespace world
