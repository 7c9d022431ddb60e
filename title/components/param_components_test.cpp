#include "title/components/param_components.h"

#include <algorithm>
#include <map>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/state/frame.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;

class ParamComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The image's shortest duration, its seconds-to-ticks factor and that factor's negative.
    PlantF32(kParamMinDuration.kAddress, 0.25f);
    PlantF32(kTicksPerSecond.kAddress, 30.0f);
    PlantF32(kNegTicksPerSecond.kAddress, -40.0f);
    image_class_testing::PlantImageComponentClass(*this, kParamComponentVtable, kParamComponentType);
    image_class_testing::PlantImageComponentClass(*this, kDualParamComponentVtable, kDualParamComponentType);
    image_class_testing::PlantImageComponentClass(*this, kSlotTableComponentVtable);
    state::GameTick = 1000;
  }
  // The accessor in slot `slot` of the component's table.
  static uint32_t SlotOf(uint32_t component, uint32_t slot) { return memory::Load32(memory::Load32(component) + 4 * slot); }
  bool Attach(float level, float duration) {
    return Call<Cdecl, bool(uint32_t, float, float, uint16_t, uint16_t, float)>(0x2FF16, owner, level, 0.5f,
                                                                                uint16_t(3), uint16_t(4), duration);
  }
  ParamComponent& Only() { return memory::Ref<ParamComponent>(Attached(owner).at(0)); }
};

TEST_F(ParamComponentTest, SlotTableHoldsTheFixedSequenceOnce) {
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t)>(0x33C84, owner)));
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t)>(0x33C84, owner)));
  ASSERT_EQ(Attached(owner).size(), 1u);
  const SlotTableComponent& s = memory::Ref<SlotTableComponent>(Attached(owner)[0]);
  EXPECT_EQ(s.ownerObject, owner);
  const std::vector<int32_t> slots(s.slots, s.slots + 52);
  EXPECT_EQ(std::vector<int32_t>(slots.begin(), slots.begin() + 13),
            (std::vector<int32_t>{14, 3, 12, 15, 14, 5, 11, 15, 4, 12, 11, 6, 4}));
  EXPECT_EQ(std::vector<int32_t>(slots.begin() + 39, slots.end()),
            (std::vector<int32_t>{15, 13, 11, 2, 12, 8, 6, 10, 5, 7, 4, 9, 3}));
  for (int32_t v = 1; v <= 16; ++v)
    EXPECT_EQ(std::count(slots.begin(), slots.end(), v), (v == 1 || v == 2 || v == 5 || v == 6) ? 4 : 3) << v;
  // A null owner is refused before anything is allocated.
  allocated.clear();
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t)>(0x33C84, 0u)));
  EXPECT_TRUE(allocated.empty());
}

TEST_F(ParamComponentTest, FirstAttachSetsTheRunOutTick) {
  ASSERT_TRUE(Attach(2.0f, 1.5f));
  ParamComponent& p = Only();
  EXPECT_EQ(p.endTick, 1000 - fpu::Truncate(1.5 * kNegTicksPerSecond()));
  EXPECT_EQ(p.level, 2.0f);
  EXPECT_EQ(p.floatParam, 0.5f);
  EXPECT_EQ(p.wordA, 3);
  EXPECT_EQ(p.wordB, 4);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(SlotOf(Attached(owner)[0], kParamAccessorSlot + 7), Attached(owner)[0])), 1.0f);
  EXPECT_EQ(p.floatParam, 1.0f);

  owner = MakeOwner();
  ASSERT_TRUE(Attach(2.0f, kParamMinDuration() / 2));
  EXPECT_EQ(Only().endTick, 0);
}

// A second request merges its level weighted by ticks and lengthens the run.
TEST_F(ParamComponentTest, SecondAttachMergesByTime) {
  const double tps = kTicksPerSecond();
  struct Case {
    int32_t remaining;
    float oldLevel, newLevel, duration, level;
  } cases[] = {
      {120, 2.0f, 2.0f, 1.0f, 2.0f},
      {int32_t(tps), 2.0f, 4.0f, 1.0f, 3.0f},  // twice the level for as many ticks as remain
      {0, 2.0f, 9.0f, 0.0f, 2.0f},             // no time to weigh by: the old level stays
  };
  for (const Case& k : cases) {
    owner = MakeOwner();
    ASSERT_TRUE(Attach(k.oldLevel, 0.0f));
    Only().endTick = 1000 + k.remaining;
    allocated.clear();
    EXPECT_FALSE(Attach(k.newLevel, k.duration));
    EXPECT_TRUE(allocated.empty());
    EXPECT_EQ(Only().level, k.level) << k.remaining;
    EXPECT_EQ(Only().endTick, 1000 + k.remaining + fpu::Truncate(k.duration * tps));
    EXPECT_EQ(Only().wordA, 3);
  }
}

TEST_F(ParamComponentTest, DualParamIsAddedOnceWithItsAccessors) {
  using Dual = bool(uint32_t, float, float, uint16_t, uint16_t, float, float, uint16_t, uint16_t, float);
  EXPECT_TRUE((Call<Cdecl, Dual>(0x300B2, owner, 1.0f, 2.0f, uint16_t(3), uint16_t(4), 5.0f, 6.0f,
                                 uint16_t(7), uint16_t(8), 0.0f)));
  EXPECT_FALSE((Call<Cdecl, Dual>(0x300B2, owner, 1.0f, 2.0f, uint16_t(3), uint16_t(4), 5.0f,
                                  6.0f, uint16_t(7), uint16_t(8), 0.0f)));
  const uint32_t d = Attached(owner).at(0);
  EXPECT_EQ(component_testing::TypeRecordOf(d), 0x1DDC3Cu);  // the image's type record of the class
  const DualParamComponent& v = memory::Ref<DualParamComponent>(d);
  EXPECT_EQ(v.floatC, 5.0f);
  EXPECT_EQ(v.wordC, 0);
  EXPECT_EQ(v.scaleA, 1.0f);
  Call<Thiscall, void(uint32_t)>(SlotOf(d, kDualAccessorSlot + 5), d);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(SlotOf(d, kDualAccessorSlot + 1), d)), 7);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(SlotOf(d, kDualAccessorSlot + 9), d)), 1.0f);
  // The inherited accessors sit in the same slots of both tables.
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(SlotOf(d, kParamAccessorSlot + 1), d)), 4);
  EXPECT_EQ(v.floatD, 1.0f);
  Call<Thiscall, void(uint32_t, float)>(0x2FEF6, d, 9.0f);
  EXPECT_EQ(v.param.floatParam, 9.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace components
