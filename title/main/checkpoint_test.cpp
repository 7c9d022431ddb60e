#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/main/checkpoint.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSaveStateAt = 0x1CB5D;
constexpr uint32_t kLoadStateAt = 0x1CF00;

class CheckpointTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    object = Alloc(264);
    track = Alloc(16);
    PlantF32(track + 4, 2.5f);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kSprintfAddress,
                                                        [](uint32_t, uint32_t, uint32_t) { return 0; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t item, uint32_t load) {
      items.push_back(item);
      EXPECT_EQ(load, 1u);
      return 0x5000u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        0x143F9, [this](uint32_t player, uint32_t clip, uint32_t flags, float wIn, float rateIn, float wOut,
                        float rateOut, float time) {
          pushes.push_back({player, clip, flags, wIn, rateIn, wOut, rateOut, time});
          memory::Store32(player + 8, track);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t)>(0x51991, [this](uint32_t node) { inserted.push_back(node); });
  }
  struct PushRecord {
    uint32_t player, clip, flags;
    float wIn, rateIn, wOut, rateOut, time;
  };
  uint32_t object = 0, track = 0;
  std::vector<uint32_t> items, inserted;
  std::vector<PushRecord> pushes;
};

TEST_F(CheckpointTest, SavedByteRoundTripsAndBothReturnOne) {
  const uint32_t byte = Alloc(4);
  PlantU8(object + 136, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSaveStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(byte), 1u);

  PlantU8(byte, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kLoadStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(object + 136), 0u);
  EXPECT_TRUE(inserted.empty());
  EXPECT_TRUE(pushes.empty());
}

TEST_F(CheckpointTest, LoadingAReachedCheckpointTurnsTheGlowFullyOn) {
  const uint32_t byte = Alloc(4);
  PlantU8(byte, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kLoadStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(object + 136), 1u);
  EXPECT_EQ(inserted, std::vector<uint32_t>{object + 160});
  EXPECT_EQ(items, std::vector<uint32_t>{0x1B4DA8});
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].player, object + 220);
  EXPECT_EQ(pushes[0].clip, 0x5000u);
  EXPECT_EQ(pushes[0].flags, 4u);
  EXPECT_EQ(pushes[0].wIn, 1.0f);
  EXPECT_EQ(pushes[0].rateIn, 0.0f);
  EXPECT_EQ(pushes[0].wOut, 1.0f);
  EXPECT_EQ(pushes[0].rateOut, 0.0f);
  EXPECT_EQ(pushes[0].time, 0.0f);
  EXPECT_EQ(memory::LoadF32(object + 252), 2.5f);
  EXPECT_EQ(memory::Load16(object + 226), 128u);
  EXPECT_EQ(memory::LoadF32(object + 140), 1.0f);
  EXPECT_EQ(memory::LoadF32(object + 144), 1.0f);
  EXPECT_EQ(memory::LoadF32(object + 152), 1.0f);
}

}  // namespace
}  // namespace mainloop
