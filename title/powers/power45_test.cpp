#include "title/powers/power45.h"

#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

class Power45Test : public PowersTest {};

TEST_F(Power45Test, DescriptorOfHeroSix) {
  PlantString(0x1BB3F4, "embers");
  Call<Thiscall, uint32_t(uint32_t)>(kPower45ConstructAt, kPower45Descriptor);
  const PowerDescriptor& d = Descriptor(kPower45Descriptor);
  EXPECT_EQ(d.vtable, 0x1BF6E0u);
  EXPECT_EQ(d.id, 45u);
  EXPECT_EQ(d.heroIndex, 6);
  EXPECT_STREQ(d.keyName, "embers");
  const uint8_t flags[6] = {1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
}

TEST_F(Power45Test, TheEmberDataWords) {
  const uint32_t entries[] = {0xB4CFE, 0xB4D08, 0xB4D12, 0xB4D1C, 0xB4D26};
  const uint32_t words[] = {0x1E5714, 0x1E5718, 0x1E571C, 0x1E5720, 0x1E5724};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(entries[i], 0x12345u)), words[i]) << i;
  }
}

TEST_F(Power45Test, TheEmberStrikesEveryTwelveTicksWhatItMayHurt) {
  const uint32_t ember = Alloc(sizeof(Power45Ember));
  Power45Ember& e = memory::Ref<Power45Ember>(ember);
  e.centre = {10, 20, 30};
  e.size = 4.0f;
  e.damage = 7.5f;
  memory::Store32(ember + 184, hero);
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  const uint32_t hurt = Alloc(16), spared = Alloc(16), unmarked = Alloc(16);
  masks[hurt] = uint64_t(0x10) << 32;
  masks[spared] = uint64_t(0x10) << 32 | 0x200;
  masks[unmarked] = 0x80000000u;
  masks[ember] = uint64_t(0x10) << 32;
  std::vector<float> box;
  std::vector<std::string> calls;
  Fake<guest::Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 64);
        box = {x0, y0, z0, x1, y1, z1};
        const uint32_t list[] = {spared, ember, hurt, unmarked, 0};
        for (uint32_t i = 0; i < 5; ++i) memory::Store32(out + 4 * i, list[i]);
        return 4u;
      });
  Fake<guest::Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t o, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ(a, hero);
        EXPECT_EQ(lo, 7.5f);
        EXPECT_EQ(hi, 7.5f);
        EXPECT_EQ(kind, 0x806020u);
        calls.push_back("damage " + std::to_string(o));
      });
  Fake<guest::Cdecl, bool(uint32_t, int32_t, uint32_t)>(0x32FFB, [&](uint32_t o, int32_t d, uint32_t a) {
    EXPECT_EQ(d, 60);
    EXPECT_EQ(a, hero);
    calls.push_back("sound " + std::to_string(o));
    return true;
  });
  for (int32_t tick : {1000, 1001, 1007, 1008}) {
    memory::Store32(0x2AFD58, uint32_t(tick));
    Call<Thiscall, void(uint32_t)>(kPower45EmberStrikeAt, ember);
  }
  // only tick 1008 is a multiple of 12
  EXPECT_EQ(calls, (std::vector<std::string>{"damage " + std::to_string(hurt), "sound " + std::to_string(hurt)}));
  EXPECT_EQ(box, (std::vector<float>{6, 16, 26, 14, 24, 34}));
}

}  // namespace
}  // namespace powers
