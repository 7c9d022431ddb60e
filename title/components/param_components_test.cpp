#include "title/components/param_components.h"

#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/test_components.h"
#include "title/main/frame.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kParamAcceptsAt = dispatch::TitleEntry(14, 0xBC1);

class ParamComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The image's tables of the two classes: their locators name the classes' type records.
    const uint32_t tables[][3] = {{kParamComponentVtable, kParamComponentType, kParamDeletingDestructorAt},
                                  {kDualParamComponentVtable, kDualParamComponentType, kDualParamDeletingDestructorAt}};
    for (const auto& t : tables) {
      const uint32_t locator = Alloc(20);
      memory::Store32(locator + 12, t[1]);
      PlantU32(t[0] - 4, locator);
      PlantU32(t[0] + 4 * kAcceptsSiblingSlot, kParamAcceptsAt);
      PlantU32(t[0] + 4 * kDeletingDestructorSlot, t[2]);
    }
    PlantF32(kParamNegTicksPerSecond.kAddress, -60.0f);
    PlantF32(kParamMinDuration.kAddress, 0.001f);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kParamAcceptsAt, [](uint32_t, uint32_t) { return 1u; });
    mainloop::GameTick = 1000;
  }
  bool Attach(float level, float factor, uint32_t a, uint32_t b, float duration) {
    return Call<Cdecl, bool(uint32_t, float, float, uint32_t, uint32_t, float)>(0x2FF16, owner, level, factor, a, b,
                                                                                duration);
  }
  ParamComponent& Only() {
    EXPECT_EQ(Attached(owner).size(), 1u);
    return memory::Ref<ParamComponent>(Attached(owner).at(0));
  }
};

TEST_F(ParamComponentTest, ConstructionSetsTheEndTickFromTheDuration) {
  ASSERT_TRUE(Attach(3.0f, 0.5f, 7, 9, 2.5f));
  EXPECT_EQ(allocated, std::vector<uint32_t>{32});
  ParamComponent& p = Only();
  EXPECT_EQ(p.base.vtable, kParamComponentVtable);
  // endTick = GameTick - trunc(2.5 x -60)
  EXPECT_EQ(p.endTick, 1150);
  EXPECT_EQ(p.level, 3.0f);
  EXPECT_EQ(p.floatParam, 0.5f);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.wordA, 7);
  EXPECT_EQ(p.wordB, 9);

  // Below the lowest duration the level has no end.
  const uint32_t other = Alloc(32);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, float)>(0x2FE5E, other, owner, 1.0f,
                                                                                       1.0f, 0, 0, 0.0f);
  EXPECT_EQ(memory::Ref<ParamComponent>(other).endTick, 0);
}

TEST_F(ParamComponentTest, SecondRequestMergesWeightedByTime) {
  struct Case {
    float firstLevel;
    int32_t remaining;  // ticks the first request still has
    float level, seconds;
    float expectLevel;
  };
  const float tps = kTicksPerSecond();
  const Case cases[] = {
      {4.0f, 120, 4.0f, 3.0f, 4.0f},               // same level: unchanged, longer
      {2.0f, int32_t(tps) * 2, 4.0f, 2.0f, 3.0f},  // twice the level for as long as remains: 1.5 times
      {2.0f, -int32_t(tps), 8.0f, 1.0f, 2.0f},     // rem + add = 0: nothing to weigh, the level stays
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.remaining);
    owner = MakeOwner();
    ASSERT_TRUE(Attach(k.firstLevel, 0.25f, 1, 2, 1.0f));
    ParamComponent& p = Only();
    p.endTick = mainloop::GameTick + k.remaining;
    const size_t before = allocated.size();
    EXPECT_FALSE(Attach(k.level, 9.0f, 5, 6, k.seconds));
    EXPECT_EQ(allocated.size(), before);
    EXPECT_EQ(p.level, k.expectLevel);
    EXPECT_EQ(p.endTick, mainloop::GameTick + k.remaining + int32_t(k.seconds * tps));
    EXPECT_EQ(p.floatParam, 0.25f);
    EXPECT_EQ(p.wordA, 1);
    EXPECT_EQ(p.wordB, 2);
  }
}

TEST_F(ParamComponentTest, AccessorsReadAndWriteTheirFields) {
  ASSERT_TRUE(Attach(1.0f, 0.5f, 3, 4, 1.0f));
  const uint32_t comp = Attached(owner).at(0);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(kParamGetWordAAt, comp)), 3);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(kParamGetWordBAt, comp)), 4);
  Call<Thiscall, void(uint32_t, uint32_t)>(kParamSetWordAAt, comp, 11u);
  Call<Thiscall, void(uint32_t)>(kParamCopyWordAToBAt, comp);
  EXPECT_EQ(memory::Ref<ParamComponent>(comp).wordB, 11);
  Call<Thiscall, void(uint32_t, uint32_t)>(kParamSetWordBAt, comp, 12u);
  EXPECT_EQ(memory::Ref<ParamComponent>(comp).wordB, 12);
  Call<Thiscall, void(uint32_t, float)>(0x2FEF6, comp, 2.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kParamGetFloatParamAt, comp)), 2.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kParamResetFloatParamAt, comp)), 1.0f);
  EXPECT_EQ(memory::Ref<ParamComponent>(comp).floatParam, 1.0f);
  // Slot 20 of the image's table frees it.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kParamDeletingDestructorAt, comp, 1u);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{comp});
}

TEST_F(ParamComponentTest, DualParamIsGetOrAddWithBothSets) {
  auto attach = [&](float level) {
    return Call<Cdecl, bool(uint32_t, float, float, uint32_t, uint32_t, float, float, uint32_t, uint32_t, float)>(
        0x300B2, owner, level, 0.5f, 1, 2, 3.0f, 4.0f, 5, 6, 0.0f);
  };
  ASSERT_TRUE(attach(7.0f));
  EXPECT_EQ(allocated, std::vector<uint32_t>{56});
  const uint32_t comp = Attached(owner).at(0);
  const DualParamComponent& d = memory::Ref<DualParamComponent>(comp);
  EXPECT_EQ(d.param.base.vtable, kDualParamComponentVtable);
  EXPECT_EQ(d.param.level, 7.0f);
  EXPECT_EQ(d.param.endTick, 0);
  EXPECT_EQ(d.param.wordA, 1);
  EXPECT_EQ(d.param.wordB, 2);
  EXPECT_EQ(d.floatC, 3.0f);
  EXPECT_EQ(d.floatD, 4.0f);
  EXPECT_EQ(d.wordC, 0);
  EXPECT_EQ(d.wordD, 5);
  EXPECT_EQ(d.wordE, 6);
  EXPECT_EQ(d.scaleA, 1.0f);
  EXPECT_EQ(d.scaleB, 1.0f);
  // Found by the class's own type id: the second request builds nothing.
  EXPECT_FALSE(attach(9.0f));
  EXPECT_EQ(allocated.size(), 1u);
  EXPECT_EQ(d.param.level, 7.0f);

  Call<Thiscall, void(uint32_t, uint32_t)>(kDualParamSetWordDAt, comp, 8u);
  Call<Thiscall, void(uint32_t)>(kDualParamCopyWordDToEAt, comp);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(kDualParamGetWordEAt, comp)), 8);
  Call<Thiscall, void(uint32_t, uint32_t)>(kDualParamSetWordCAt, comp, 4u);
  EXPECT_EQ(d.wordC, 4);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kDualParamGetFloatCAt, comp)), 3.0f);
  Call<Thiscall, void(uint32_t, float)>(kDualParamSetFloatDAt, comp, 6.0f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kDualParamGetFloatDAt, comp)), 6.0f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kDualParamResetFloatDAt, comp)), 1.0f);
  EXPECT_EQ(d.floatD, 1.0f);
  DeleteComponent(c, comp);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{comp});
}

}  // namespace
}  // namespace components
