#include "title/powers/power79.h"

#include <array>
#include <vector>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeight;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

constexpr uint32_t kP79TestAttachment = 148;

class Power79BlastTest : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    SetStat(0x9338C, 0.5f);
    Fake<Thiscall, float(uint32_t, int32_t)>(0x932EC, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 4);
      return 4.0f;
    });
    Fake<Thiscall, float(uint32_t)>(0x6A034, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      return 8.0f;
    });
    memory::StoreF32(hero + kObjHeight, 6.0f);
    memory::Store32(objectTable + 4 * 37, PowerTestEntry(65));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(65), [](uint32_t o) { return memory::Load32(o + kP79TestAttachment); });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(66), [](uint32_t a) { return 0xABCD00u | memory::Load8(a + 4); });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 1);
      memory::Ref<Vec3f>(out) = {10.0f, 20.0f, 36.0f};
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back({memory::Load32(m), memory::Load32(m + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          EXPECT_EQ(capacity, 40);
          EXPECT_EQ(masks.size(), pops + 1);
          boxes.push_back({x0, y0, z0, x1, y1, z1});
          for (size_t k = 0; k < found.size(); ++k) memory::Store32(out + 4 * uint32_t(k), found[k]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return uint32_t(found.size());
        });
    // An instance of power 7's layout: the charge at +92.
    instance = Alloc(96);
    HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(instance);
    b.owner = hero;
    b.level = 4;
    b.descriptor = descriptor;
    memory::StoreF32(instance + 92, 0.5f);
  }
  // An object at height z whose own height is h, attached or not.
  uint32_t Object(float z, float h, bool attached = false) {
    const uint32_t o = MakeObject(12.0f, 21.0f, z);
    memory::StoreF32(o + kObjHeight, h);
    const uint32_t a = Alloc(8);
    memory::Store32(a, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(66)}));
    memory::Store8(a + 4, attached ? 1 : 0);
    memory::Store32(o + kP79TestAttachment, a);
    return o;
  }
  uint8_t Blast(uint32_t exclude) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kPower79BlastAt, instance, exclude);
  }

  uint32_t instance = 0, pops = 0;
  std::vector<uint32_t> found;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  std::vector<std::array<float, 6>> boxes;
};

TEST_F(Power79BlastTest, StrikesAroundTheOwnerNearItsNodeHeightButTheExcludedObject) {
  const uint32_t first = Object(33.0f, 6.0f), attached = Object(36.0f, 2.0f, true), level = Object(33.0f, 6.0f),
                 edge = Object(40.0f, 4.0f), high = Object(40.0f, 6.0f), low = Object(26.0f, 2.0f);
  found = {first, attached, level, edge, high, low};
  EXPECT_EQ(Blast(first), 1);
  // Middles 36 and 42 lie within the owner's height 6 of node 1 (36); 43 and 27 do not.
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_EQ(damage[0].target, level);
  EXPECT_EQ(damage[1].target, edge);
  for (const auto& d : damage) {
    EXPECT_EQ(d.attacker, hero);
    EXPECT_EQ(d.minimum, 12.0f);  // 8 x (1 + 0.5)
    EXPECT_EQ(d.maximum, 18.0f);  // 12 x (1 + 0.5)
    EXPECT_EQ(d.kind, 0x10000060u);
    EXPECT_EQ(d.knock, 0u);
  }
  EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{level, hero, descriptor + 260}, {edge, hero, descriptor + 260}}));
  EXPECT_EQ(boxes, (std::vector<std::array<float, 6>>{{4.0f, 14.0f, 24.0f, 16.0f, 26.0f, 36.0f}}));
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x900200, 0x28}}));
  EXPECT_EQ(pops, 1u);
  // Nothing in reach: no hit.
  damage.clear();
  found = {first, high};
  EXPECT_EQ(Blast(first), 0);
  EXPECT_TRUE(damage.empty());
}

}  // namespace
}  // namespace powers
