#include "title/powers/hero_transform_component.h"

#include "title/powers/test_power_objects.h"

namespace powers {
namespace {

using guest::Thiscall;
using power_testing::PowerObjectsFixture;

class HeroTransformTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B58D8, 0.5f);
    PlantF32(0x1B4790, 0.25f);
    self = Alloc(sizeof(HeroTransformComponent));
    record = Alloc(12);
  }
  HeroTransformComponent& T() { return memory::Ref<HeroTransformComponent>(self); }
  uint32_t self = 0, record = 0;
};

TEST_F(HeroTransformTest, FactorBelowOneIsWeakened) {
  struct Case {
    float f, stored;
  };
  for (const Case& k : {Case{0.5f, 0.25f}, Case{-2.0f, -1.0f}, Case{1.0f, 1.0f}, Case{3.0f, 3.0f}}) {
    Call<Thiscall, void(uint32_t, float)>(0x95636, self, k.f);
    EXPECT_EQ(T().factor, k.stored) << k.f;
  }
}

TEST_F(HeroTransformTest, ModifierEntriesAddAndScaleTheRunningValue) {
  T().addValue = 3.5f;
  T().factor = 2.0f;
  memory::StoreF32(record + 8, 10.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9565C, self, record)), record);
  EXPECT_EQ(memory::LoadF32(record + 8), 13.5f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x987EE, self, record)), record);
  EXPECT_EQ(memory::LoadF32(record + 8), 20.25f);  // 13.5 x (2 x 0.25 + 1)
}

}  // namespace
}  // namespace powers
