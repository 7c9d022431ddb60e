/*
 * Drives the slot table and parameter components through their guest addresses and class-table
 * slots, then checks the fields they leave in guest memory. The fixture plants the timing
 * constants, the three class tables and a start tick of 1000, and the expected run-out ticks are
 * worked out from those numbers. The attach routines report true for a new component and false for
 * a repeat. The last two tests skip them and call table slots on raw storage filled with marker
 * values, so a stray write shows.
 */
#include "title/components/param_components.h"

#include <algorithm>
#include <cstring>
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
    // Its size differs from the 30 above, so a result shows which constant was used: a first
    // attach of 1.5 ends 60 ticks on with this one and would end 45 on with the other.
    PlantF32(kNegTicksPerSecond.kAddress, -40.0f);
    image_class_testing::PlantImageComponentClass(*this, kParamComponentVtable, kParamComponentType);
    image_class_testing::PlantImageComponentClass(*this, kDualParamComponentVtable, kDualParamComponentType);
    image_class_testing::PlantImageComponentClass(*this, kSlotTableComponentVtable);
    state::GameTick = 1000;
  }
  // The accessor in slot `slot` of the component's table.
  static uint32_t SlotOf(uint32_t component, uint32_t slot) { return memory::Load32(memory::Load32(component) + 4 * slot); }
  // Fixes floatParam at 0.5, wordA at 3 and wordB at 4, leaving level and duration to vary. The
  // result is false when the request merged into a component already there.
  bool Attach(float level, float duration) {
    return Call<Cdecl, bool(uint32_t, float, float, uint16_t, uint16_t, float)>(0x2FF16, owner, level, 0.5f,
                                                                                uint16_t(3), uint16_t(4), duration);
  }
  // Follows the current owner, so after a test assigns a new one this gives that owner's
  // component.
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
  // Four values appear 4 times and twelve appear 3 times: 4 x 4 + 12 x 3 = 52, the whole table, so
  // no entry can lie outside 1 to 16.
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
  // Subtracting the negative product moves the tick forward: 1.5 x -40 = -60, so endTick is 1060.
  EXPECT_EQ(p.endTick, 1000 - fpu::Truncate(1.5 * kNegTicksPerSecond()));
  EXPECT_EQ(p.level, 2.0f);
  EXPECT_EQ(p.floatParam, 0.5f);
  EXPECT_EQ(p.wordA, 3);
  EXPECT_EQ(p.wordB, 4);
  EXPECT_EQ(p.count, 0);
  // Slot 28, the last before DualParamComponent's own, is ResetFloatParam: it returns 1.0 and also
  // stores it over the attached 0.5.
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(SlotOf(Attached(owner)[0], kParamAccessorSlot + 7), Attached(owner)[0])), 1.0f);
  EXPECT_EQ(p.floatParam, 1.0f);

  owner = MakeOwner();
  // Half the minimum is 0.125, so no run-out starts and endTick stays 0. The new owner above is
  // needed because the old one would merge this request.
  ASSERT_TRUE(Attach(2.0f, kParamMinDuration() / 2));
  EXPECT_EQ(Only().endTick, 0);
}

// A second request merges its level weighted by ticks and lengthens the run.
TEST_F(ParamComponentTest, SecondAttachMergesByTime) {
  // The expected level is (old x remaining + new x added) / (remaining + added). In the second
  // case that is (2 x 30 + 4 x 30) / 60 = 3.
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
    // A zero duration adds the component without a run-out, and the next line then places endTick
    // the wanted number of ticks ahead.
    ASSERT_TRUE(Attach(k.oldLevel, 0.0f));
    Only().endTick = 1000 + k.remaining;
    allocated.clear();
    EXPECT_FALSE(Attach(k.newLevel, k.duration));
    EXPECT_TRUE(allocated.empty());
    EXPECT_EQ(Only().level, k.level) << k.remaining;
    // The added ticks extend the stored end and do not restart from the current tick: 120 left
    // plus 30 gives 1150, not 1030.
    EXPECT_EQ(Only().endTick, 1000 + k.remaining + fpu::Truncate(k.duration * tps));
    EXPECT_EQ(Only().wordA, 3);
  }
}

TEST_F(ParamComponentTest, DualParamIsAddedOnceWithItsAccessors) {
  using Dual = bool(uint32_t, float, float, uint16_t, uint16_t, float, float, uint16_t, uint16_t, float);
  // The arguments count from 1 to 8 in Construct's order, so a field given its neighbour's
  // argument would show the wrong number: floatC gets 5, wordD 7 and wordE 8.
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
  // This is CopyWordDToE, so the wordE read next gives wordD's 7 and no longer the 8 it was built
  // with.
  Call<Thiscall, void(uint32_t)>(SlotOf(d, kDualAccessorSlot + 5), d);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(SlotOf(d, kDualAccessorSlot + 1), d)), 7);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(SlotOf(d, kDualAccessorSlot + 9), d)), 1.0f);
  // The inherited accessors sit in the same slots of both tables.
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(SlotOf(d, kParamAccessorSlot + 1), d)), 4);
  EXPECT_EQ(v.floatD, 1.0f);
  // Called by address on the derived object; this works because param sits at offset 0 of
  // DualParamComponent.
  Call<Thiscall, void(uint32_t, float)>(0x2FEF6, d, 9.0f);
  EXPECT_EQ(v.param.floatParam, 9.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

// Every accessor, reached through the slot of each table that holds it, reads or writes the one
// field its class names; the others keep their distinct planted values.
TEST_F(ParamComponentTest, EachAccessorReachesItsOwnField) {
  enum Kind { kGetWord, kGetFloat, kSetWord, kSetFloat, kCopyWord };
  // field and from are byte offsets into the object; from matters only for kCopyWord.
  struct Case {
    const char* name;
    uint32_t slot;
    Kind kind;
    uint32_t field, from;
  };
  // The two reset accessors are left out of these tables: they store and return a fixed 1.0, which
  // the attach tests above check.
  const Case paramCases[] = {
      {"GetWordA", kParamAccessorSlot + 0, kGetWord, offsetof(ParamComponent, wordA), 0},
      {"GetWordB", kParamAccessorSlot + 1, kGetWord, offsetof(ParamComponent, wordB), 0},
      {"SetWordA", kParamAccessorSlot + 2, kSetWord, offsetof(ParamComponent, wordA), 0},
      {"SetWordB", kParamAccessorSlot + 3, kSetWord, offsetof(ParamComponent, wordB), 0},
      {"CopyWordAToB", kParamAccessorSlot + 4, kCopyWord, offsetof(ParamComponent, wordB),
       offsetof(ParamComponent, wordA)},
      {"SetFloatParam", kParamAccessorSlot + 5, kSetFloat, offsetof(ParamComponent, floatParam), 0},
      {"GetFloatParam", kParamAccessorSlot + 6, kGetFloat, offsetof(ParamComponent, floatParam), 0},
  };
  const Case dualCases[] = {
      {"GetWordD", kDualAccessorSlot + 0, kGetWord, offsetof(DualParamComponent, wordD), 0},
      {"GetWordE", kDualAccessorSlot + 1, kGetWord, offsetof(DualParamComponent, wordE), 0},
      {"SetWordE", kDualAccessorSlot + 2, kSetWord, offsetof(DualParamComponent, wordE), 0},
      {"SetWordD", kDualAccessorSlot + 3, kSetWord, offsetof(DualParamComponent, wordD), 0},
      {"SetWordC", kDualAccessorSlot + 4, kSetWord, offsetof(DualParamComponent, wordC), 0},
      {"CopyWordDToE", kDualAccessorSlot + 5, kCopyWord, offsetof(DualParamComponent, wordE),
       offsetof(DualParamComponent, wordD)},
      {"GetFloatC", kDualAccessorSlot + 6, kGetFloat, offsetof(DualParamComponent, floatC), 0},
      {"SetFloatD", kDualAccessorSlot + 7, kSetFloat, offsetof(DualParamComponent, floatD), 0},
      {"GetFloatD", kDualAccessorSlot + 8, kGetFloat, offsetof(DualParamComponent, floatD), 0},
  };
  // One 56-byte object serves both tables. For the 32-byte ParamComponent the rest acts as a guard
  // area that its accessors must leave alone.
  const uint32_t object = Alloc(sizeof(DualParamComponent));
  // Distinct values in every field, so an accessor one field off reads or writes the wrong one.
  const auto plant = [&](uint32_t table) {
    for (uint32_t i = 0; i < sizeof(DualParamComponent); ++i) memory::Store8(object + i, uint8_t(0x90 + i));
    DualParamComponent& d = memory::Ref<DualParamComponent>(object);
    d.param.base.vtable = table;
    d.param.endTick = 0x7123;
    d.param.level = 11.5f;
    d.param.floatParam = 2.25f;
    d.param.count = 0x1CC1;
    d.param.wordA = 0x1AA1;
    d.param.wordB = 0x1BB1;
    d.floatC = 3.75f;
    d.floatD = 4.5f;
    d.wordC = 0x2CC2;
    d.wordD = 0x2DD2;
    d.wordE = 0x2EE2;
    d.scaleA = 5.25f;
    d.scaleB = 6.125f;
  };
  // Snapshots the planted object, makes the call and compares all 56 bytes. Setters and copies
  // patch just their own field in the snapshot, so a write anywhere else fails; getters patch
  // nothing, so they must not write at all.
  const auto run = [&](uint32_t table, const Case& k) {
    plant(table);
    std::vector<uint8_t> expected(sizeof(DualParamComponent));
    memory::CopyFromGuest(expected.data(), object, expected.size());
    const uint32_t slot = memory::Load32(table + 4 * k.slot);
    switch (k.kind) {
      case kGetWord:
        EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(slot, object)), memory::Load16(object + k.field)) << k.name;
        break;
      case kGetFloat:
        EXPECT_EQ((Call<Thiscall, float(uint32_t)>(slot, object)), memory::Load<float>(object + k.field)) << k.name;
        break;
      case kSetWord: {
        Call<Thiscall, void(uint32_t, uint16_t)>(slot, object, uint16_t(0x3E5D));
        const uint16_t v = 0x3E5D;
        std::memcpy(&expected[k.field], &v, 2);
        break;
      }
      case kSetFloat: {
        Call<Thiscall, void(uint32_t, float)>(slot, object, 9.375f);
        const float v = 9.375f;
        std::memcpy(&expected[k.field], &v, 4);
        break;
      }
      case kCopyWord:
        Call<Thiscall, void(uint32_t)>(slot, object);
        // The source comes from the snapshot taken before the call: wordB should become wordA's
        // 0x1AA1, while a copy in the wrong direction would leave 0x1BB1 in both.
        std::memcpy(&expected[k.field], &expected[k.from], 2);
        break;
    }
    std::vector<uint8_t> after(sizeof(DualParamComponent));
    memory::CopyFromGuest(after.data(), object, after.size());
    EXPECT_EQ(after, expected) << k.name << " through table " << std::hex << table;
    EXPECT_EQ(c.esp, kStackTop) << k.name;
  };
  // The 7 inherited cases run through both tables and the 9 derived ones through their own, 23
  // runs in all.
  for (uint32_t table : {kParamComponentVtable, kDualParamComponentVtable})
    for (const Case& k : paramCases) run(table, k);
  for (const Case& k : dualCases) run(kDualParamComponentVtable, k);
}

// Slot 20 of each class resets the table word to its own class, runs the base's destructor and
// frees the storage only when flags ask for it.
TEST_F(ParamComponentTest, DeletingDestructorsRunTheBaseAndFreeOnFlag) {
  struct Seen {
    uint32_t self, table;
  };
  std::vector<Seen> destroyed;
  // The fake reads the table word while the base destructor is being called, which is what proves
  // that the word was reset before the base ran.
  Fake<Thiscall, void(uint32_t)>(0x2C0F3, [&](uint32_t self) { destroyed.push_back({self, memory::Load32(self)}); });
  const uint32_t tables[] = {kSlotTableComponentVtable, kParamComponentVtable, kDualParamComponentVtable};
  for (uint32_t table : tables)
    for (uint32_t flags : {0u, 1u}) {
      destroyed.clear();
      freed.clear();
      // 224 bytes is the largest of the three classes, so this storage fits each of them.
      const uint32_t object = Alloc(sizeof(SlotTableComponent));
      for (uint32_t i = 0; i < sizeof(SlotTableComponent); i += 4) memory::Store32(object + i, 0x6D000000u + i);
      // A table word not the class's own, as a derived class's destructor would leave it.
      memory::Store32(object, 0x6DDD0000u);
      const uint32_t slot = memory::Load32(table + 4 * kDeletingDestructorSlot);
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot, object, flags)), object);
      ASSERT_EQ(destroyed.size(), 1u) << std::hex << table;
      EXPECT_EQ(destroyed[0].self, object);
      EXPECT_EQ(destroyed[0].table, table);
      EXPECT_EQ(freed, flags ? std::vector<uint32_t>{object} : std::vector<uint32_t>{}) << std::hex << table;
      // Offset 12 is the first word after the base, ownerObject or endTick depending on the class;
      // its marker is 0x6D000000 + 12.
      EXPECT_EQ(memory::Load32(object + 12), 0x6D00000Cu) << "the class has no destructor work of its own";
    }
}

}  // namespace
}  // namespace components
