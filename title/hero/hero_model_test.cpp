/*
 * Calls the model-creating routine at its guest address and checks every argument it hands to the
 * instance's create call. Fakes stand in for the rotation, the name formatting, the pack lookup
 * and the allocator, and the create fake stores what it receives in one record. Image constants
 * are planted with values derived from their addresses, so an argument taken from the wrong
 * address shows up as a wrong number. Setting the variant, the missing item name or the block
 * before a call steers the routine into its other paths.
 */
#include "title/hero/hero_model.h"

#include <string>
#include <vector>

#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/core/test_missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The create fake fills this with a braced list, so the order of the members must match the order
// of that list, with the zero vector ahead of the frame counts.
struct ModelCreateArgs {
  uint32_t self, first, second, matrix;
  std::vector<float> a, b, cv, d, zero;
  int32_t n1, n2;
  float rate, f;
  uint32_t w;
  float k;
};

class HeroModelTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Every constant the routine reads gets a distinct value.
    const uint32_t floats[] = {0x1B49E0, 0x1B4B2C, 0x1B4960, 0x1B7B0C, 0x1B4DF0, 0x1BCF38, 0x1BCF34, 0x1B4F3C,
                               0x1BCEE0, 0x1BCEE4, 0x1B857C, 0x1B8254, 0x1BCEEC, 0x1BCEE8, 0x1BCEF4, 0x1BCEF0,
                               0x1B4A68, 0x1B49FC, 0x1BCEFC, 0x1BCF00, 0x1BCEDC};
    for (uint32_t at : floats) PlantF32(at, Value(at));
    // The two possible w words are planted as integers, because the routine loads them without
    // converting to float.
    PlantU32(0x1B4A60, 0xA060);
    PlantU32(0x1BCEF8, 0xCEF8);
    PlantString(0x1BCF04, "shared");
    asset = AllocString("hero_a");
    position = Alloc(16);
    PlantF32(position, 1.5f), PlantF32(position + 4, 2.5f), PlantF32(position + 8, 3.5f);
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(0x375C3, [this](uint32_t out, float x, float y, float z, int32_t angle) {
      rotation = {x, y, z, float(angle)};
      matrixAt = out;
      return out;
    });
    Fake<Cdecl, int32_t(int32_t)>(0x7C5D8, [this](int32_t h) {
      // Fails if the variant is asked for any hero but 6.
      EXPECT_EQ(h, 6);
      return variant;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [](uint32_t buffer, uint32_t format, int32_t n) {
      // The text carries both the format used and the frame count, so "two8" in the item list
      // would mean the second format with 8 frames.
      const std::string text = (format == 0x1BCF1C ? "one" : format == 0x1BCF10 ? "two" : "bad") + std::to_string(n);
      memory::WriteGuestCString(buffer, text, 32);
      return int32_t(text.size());
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x53968, [this](uint32_t pack, uint32_t item, int32_t load) {
      EXPECT_EQ(pack, asset);
      EXPECT_EQ(load, 1);
      const std::string name = memory::ReadGuestCString(item, 32);
      items.push_back(name);
      // An item whose name equals missing is reported as absent; the others are told apart by
      // their first letter, 0x5100 for "one" and 0x5200 for "two".
      return name == missing ? 0u : (name[0] == 'o' ? 0x5100u : 0x5200u);
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      // This comparison minds the case of letters, so a test that wants a match must plant the
      // very same spelling.
      return memory::ReadGuestCString(a, 32) == memory::ReadGuestCString(b, 32) ? 0 : 1;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      EXPECT_EQ(size, 1008u);
      ++allocations;
      return block;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t,
                            int32_t, float, float, uint32_t, float, uint32_t)>(
        0x1F081, [this](uint32_t self, uint32_t first, uint32_t second, uint32_t matrix, uint32_t a, uint32_t b,
                        uint32_t cv, uint32_t d, int32_t n1, int32_t n2, float rate, float f, uint32_t w, float k,
                        uint32_t zero) {
          // The vectors are copied out here because their addresses point into the routine's stack
          // frame, which is gone once it returns.
          created = {self, first, second, matrix, V(a), V(b), V(cv), V(d), V(zero), n1, n2, rate, f, w, k};
          return self;
        });
  }
  // The low 12 bits divided by 8 are exact in a float: 0x1BCEE0 gives 0xEE0, which is 3808, and so
  // 476.
  static float Value(uint32_t at) { return float(at & 0xFFF) / 8.0f; }
  static std::vector<float> V(uint32_t at) {
    return {memory::LoadF32(at), memory::LoadF32(at + 4), memory::LoadF32(at + 8)};
  }
  // The default heading fits in 16 signed bits, so it comes through the routine's narrowing as the
  // same number.
  uint32_t Create(int32_t hero, int32_t heading = 0x1234) {
    return Call<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, int32_t)>(kCreateHeroModelInstanceAt, asset, hero, position,
                                                                       heading);
  }
  uint32_t asset = 0, position = 0, block = 0x7000, matrixAt = 0;
  int32_t variant = 0, allocations = 0;
  std::string missing;
  std::vector<float> rotation;
  std::vector<std::string> items;
  ModelCreateArgs created{};
};

TEST_F(HeroModelTest, BuildsTheInstanceFromBothItems) {
  EXPECT_EQ(Create(0), block);
  EXPECT_EQ(rotation, (std::vector<float>{1.5f, 2.5f, 3.5f, float(0x1234)}));
  EXPECT_EQ(items, (std::vector<std::string>{"one16", "two16"}));
  EXPECT_EQ(created.self, block);
  EXPECT_EQ(created.first, 0x5100u);
  EXPECT_EQ(created.second, 0x5200u);
  EXPECT_EQ(created.matrix, matrixAt);
  EXPECT_EQ(created.a, (std::vector<float>{Value(0x1B49E0), Value(0x1B4B2C), Value(0x1B4960)}));
  EXPECT_EQ(created.b, (std::vector<float>{Value(0x1B7B0C), Value(0x1B4DF0), Value(0x1BCF38)}));
  EXPECT_EQ(created.cv, created.b);
  EXPECT_EQ(created.d, (std::vector<float>{0.0f, Value(0x1BCF34), Value(0x1B4F3C)}));
  EXPECT_EQ(created.zero, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(created.n1, 16);
  EXPECT_EQ(created.n2, 16);
  // 16 frames leave 15 intervals. The division is done in double and narrowed once, as in the
  // routine, so the two floats can be compared exactly.
  EXPECT_EQ(created.rate, float(double(Value(0x1BCEE0)) / 15.0));
  EXPECT_EQ(created.f, Value(0x1BCEE4));
  EXPECT_EQ(created.w, 0xA060u);
  EXPECT_EQ(created.k, Value(0x1BCEDC));
}

TEST_F(HeroModelTest, TimingByHero) {
  struct Case {
    int32_t hero;
    const char* asset;
    int32_t variant;
    int32_t frames;
    uint32_t numerator, f, w;
  };
  // Hero 6 appears with variants 0 to 3 to show the change from 8 to 16 frames between 1 and 2.
  // Heroes 3 and 14 have no case of their own: 3 is settled by the asset's name, and 14 matches
  // nothing and takes the last set with its different w.
  const Case cases[] = {
      {0, "x", 0, 16, 0x1BCEE0, 0x1BCEE4, 0xA060}, {1, "x", 0, 16, 0x1BCEE0, 0x1B857C, 0xA060},
      {2, "x", 0, 16, 0x1BCEE0, 0x1B857C, 0xA060}, {6, "x", 0, 8, 0x1B8254, 0x1B857C, 0xA060},
      {6, "x", 1, 8, 0x1B8254, 0x1B857C, 0xA060},  {6, "x", 2, 16, 0x1B8254, 0x1B857C, 0xA060},
      {6, "x", 3, 16, 0x1B8254, 0x1B857C, 0xA060}, {12, "x", 0, 16, 0x1BCEEC, 0x1BCEE8, 0xA060},
      {13, "x", 0, 8, 0x1BCEF4, 0x1BCEF0, 0xA060}, {3, "SHARED", 0, 16, 0x1B4A68, 0x1B49FC, 0xA060},
      {14, "x", 0, 16, 0x1BCEFC, 0x1BCF00, 0xCEF8},
  };
  for (const Case& k : cases) {
    variant = k.variant;
    memory::WriteGuestCString(asset, k.asset, 8);
    // The planted name stays "SHARED" for the row after this one, whose asset "x" still does not
    // match it.
    if (std::string(k.asset) == "SHARED") PlantString(0x1BCF04, "SHARED");
    // Cleared so that a row cannot pass on values left by the row before.
    created = {};
    EXPECT_EQ(Create(k.hero), block) << k.hero;
    EXPECT_EQ(created.n1, k.frames) << k.hero << " " << k.variant;
    EXPECT_EQ(created.rate, float(double(Value(k.numerator)) / double(k.frames - 1))) << k.hero;
    EXPECT_EQ(created.f, Value(k.f)) << k.hero;
    EXPECT_EQ(created.w, k.w) << k.hero;
  }
}

// A missing item gives no instance and is named once; both items are looked up all the same.
TEST_F(HeroModelTest, MissingItemOrMemoryGivesNoInstance) {
  // The first item is found and the second is not, which must stop the routine before it
  // allocates.
  missing = "two16";
  EXPECT_EQ(Create(0), 0u);
  EXPECT_EQ(allocations, 0);
  missing = "one16";
  EXPECT_EQ(Create(0), 0u);
  // The repeat adds two more lookups to the list but no second error line for the same item.
  EXPECT_EQ(Create(0), 0u);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(items, (std::vector<std::string>{"one16", "two16", "one16", "two16", "one16", "two16"}));
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            (std::vector<std::string>{"error: hero: the pack hero_a holds no cloth model two16\n",
                                      "error: hero: the pack hero_a holds no cloth model one16\n"}));
  missing.clear();
  // Both items are found now, so the allocator is reached and returns 0. The count of 1 shows it
  // was asked, and the untouched 0xDEAD shows the create call was not made on a null block.
  block = 0;
  created.self = 0xDEAD;
  EXPECT_EQ(Create(0), 0u);
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(created.self, 0xDEADu);
}

}  // namespace
}  // namespace hero
