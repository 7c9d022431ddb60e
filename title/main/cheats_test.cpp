#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kRecord = 0x2ADF14;

class CheatTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t, uint32_t) { return 0x7000u; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t, uint32_t, float v) {
      EXPECT_EQ(v, 1.0f);
      ++sounds;
      return 1u;
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x70C94, [this](int32_t hero, int32_t v) { powers.push_back({hero, v}); });
    Fake<Cdecl, uint8_t(uint32_t)>(0x50852, [this](uint32_t) {
      ++adds;
      return uint8_t(1);
    });
    pads = Alloc(4 * 56);
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) { return pads + 56 * uint32_t(port); });
  }
  void Press(uint32_t held, uint32_t pressed) {
    PlantU32(pads + 4, 1);
    PlantU32(pads + 12, held);
    PlantU32(pads + 16, pressed);
    Call<Thiscall, void(uint32_t)>(0x1C83C, kRecord);
  }
  uint8_t Count() { return memory::Load8(kRecord + 1); }
  int sounds = 0, adds = 0;
  uint32_t pads = 0;
  std::vector<std::pair<int32_t, int32_t>> powers;
};

TEST_F(CheatTest, PowerLevelsAreClamped) {
  struct Case {
    int32_t level, written;
  } cases[] = {{9, 5}, {-3, 0}, {3, 3}};
  for (const Case& k : cases) {
    powers.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(0x1C626, kRecord, k.level);
    ASSERT_EQ(powers.size(), 15u);
    EXPECT_EQ(powers[14], std::make_pair(14, k.written)) << k.level;
  }
  EXPECT_EQ(memory::Load8(kRecord) & 0x80, 0x80);
}

TEST_F(CheatTest, FixedEntriesNeverPassTwoHundredFiftyFive) {
  const uint32_t prefix = AllocString("Gem");
  Fake<Cdecl, uint32_t(uint32_t)>(0x507BB, [](uint32_t out) {
    memory::Store16(out, 3);
    memory::Store16(out + 2, 9);
    memory::Store16(out + 4, 4);
    memory::Store16(out + 6, 250);
    return 2u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x507DB, [this, prefix](uint32_t index) { return index == 4 ? prefix : AllocString("Xyz"); });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kStrncmpAt, [](uint32_t a, uint32_t, uint32_t) {
    return memory::Load8(a) == 'G' ? 0 : 1;
  });
  Call<Thiscall, void(uint32_t, int32_t)>(0x1C653, kRecord, 20);
  EXPECT_EQ(adds, 5);
}

TEST_F(CheatTest, OverrideBytesAnswerForTheFlags) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C432, kRecord)), 0u);
  PlantU8(0x2ADF11, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C432, kRecord)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C418, kRecord)), 0u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C22C, kRecord, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C42B, kRecord)), 1u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C22C, kRecord, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1C42B, kRecord)), 0u);
}

TEST_F(CheatTest, UnmatchedWordsResetAtEight) {
  PlantU32(0x1DD488, 0x3FF);  // permitted buttons: not the modifier
  Press(0x400, 0x400);          // the modifier goes down: the entry starts empty
  for (int i = 0; i < 4; ++i) Press(0x400, 0x8);
  EXPECT_EQ(Count(), 4);
  for (int i = 0; i < 3; ++i) Press(0x400, 0x8);
  EXPECT_EQ(Count(), 7);
  Press(0x400, 0x8);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(sounds, 0);
  Press(0x0, 0x8);  // without the modifier nothing is entered
  EXPECT_EQ(Count(), 0);
}

TEST_F(CheatTest, AMatchingCodeAppliesAndClears) {
  PlantU32(0x1DD488, 0x3FF);
  for (uint32_t k = 0; k < 8 * 4; ++k) PlantU32(0x1B4B48 + 4 * k, 0x200);
  const uint32_t code[4] = {0x1, 0x2, 0x4, 0x8};
  for (uint32_t k = 0; k < 4; ++k) PlantU32(0x1B4B48 + 16 * 3 + 4 * k, code[k]);  // code 3 sets 0x40
  for (uint32_t w : code) Press(0x400, w);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(memory::Load8(kRecord) & 0x40, 0x40);
  EXPECT_EQ(sounds, 1);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1C6CB, kRecord, 11);
  EXPECT_EQ(sounds, 2);
  EXPECT_EQ(memory::Load8(kRecord), 0x40);
}

}  // namespace
}  // namespace mainloop
