// The image's component classes without walks or a sibling test of their own: the draw, third
// and contact walks change nothing of the component, the step walk answers 0, the sibling test
// accepts; each table's stand-ins log their first run on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"
#include "title/components/data_holder_components.h"
#include "title/components/model_dissolve_components.h"
#include "title/components/particle_fountain.h"
#include "title/components/state_bit_components.h"

namespace components {
namespace {

using guest::Thiscall;

class ComponentWalkSlotsTest : public testing_guest::StandInTest {
 protected:
  static uint32_t SlotOf(uint32_t table, uint32_t n) { return memory::Load32(table + 4 * n); }
  std::vector<uint8_t> Bytes(uint32_t at, uint32_t size) const {
    std::vector<uint8_t> b(size);
    for (uint32_t i = 0; i < size; ++i) b[i] = memory::Load8(at + i);
    return b;
  }
};

TEST_F(ComponentWalkSlotsTest, TheWalksDoNothingAndTheSiblingTestAccepts) {
  for (uint32_t table : {kNameSetVtable, kStateBitComponentVtable}) {
    SCOPED_TRACE(table);
    dispatch::PlantVirtuals(table);
    const uint32_t component = Alloc(64), other = Alloc(64);
    memory::Store32(component, table);
    for (uint32_t i = 4; i < 64; ++i) memory::Store8(component + i, uint8_t(0x50 + i));
    const std::vector<uint8_t> before = Bytes(component, 64);
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(SlotOf(table, 0), component);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(SlotOf(table, 1), component, 0x00C0DE00)), 0u);
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotOf(table, 2), component, 0x00C0DE04);
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotOf(table, 3), component, 0x00C0DE08);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(SlotOf(table, 5), component, other)), 1u);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(Bytes(component, 64), before);
  }
  // One line for each table's stand-in, not one for all of them.
  for (const char* name : {"ComponentDrawWalkStandIn", "ComponentStepWalkStandIn", "ComponentThirdWalkStandIn",
                           "ComponentContactWalkStandIn", "ComponentAcceptsStandIn"}) {
    size_t lines = 0;
    for (const std::string& l : LogLines())
      if (l.find(std::string("title: ") + name + "<") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 2u) << name;
  }
}

// The particle fountain has its own step and destructors; the other slots the component list
// calls on it (draw walk, third walk, contact walk, sibling test) stand in.
TEST_F(ComponentWalkSlotsTest, TheParticleFountainsContactWalkAndOtherListSlotsStandIn) {
  const uint32_t table = kParticleFountainComponentVtable;
  dispatch::PlantVirtuals(table);
  for (uint32_t n : {0u, 2u, 3u, 5u}) ASSERT_NE(SlotOf(table, n), 0u) << n;
  const uint32_t component = Alloc(64), other = Alloc(64);
  memory::Store32(component, table);
  for (uint32_t i = 4; i < 64; ++i) memory::Store8(component + i, uint8_t(0x33 + 7 * i));
  const std::vector<uint8_t> before = Bytes(component, 64);
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(SlotOf(table, 0), component);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotOf(table, 2), component, 0x00C0DE14);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotOf(table, 3), component, 0x00C0DE18);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(SlotOf(table, 5), component, other)), 1u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(Bytes(component, 64), before);
}

// The disintegration component (the one the type-H attach adds) takes at slot 0 a pointer to a
// point, which its caller removes: handed a spot, or nothing by the component list's draw walk,
// it leaves the stack, the component and the spot as they were, and logs once.
TEST_F(ComponentWalkSlotsTest, TheDisintegrationComponentsSlotZeroTakesASpotItsCallerRemoves) {
  ASSERT_EQ(kDisintegrateComponentVtable, 0x1B6884u);
  dispatch::PlantVirtuals(kDisintegrateComponentVtable);
  const uint32_t component = Alloc(28), spot = Alloc(12);
  memory::Store32(component, kDisintegrateComponentVtable);
  for (uint32_t i = 4; i < 28; ++i) memory::Store8(component + i, uint8_t(0x91 + 3 * i));
  for (uint32_t i = 0; i < 12; ++i) memory::Store8(spot + i, uint8_t(0x17 + 5 * i));
  const std::vector<uint8_t> before = Bytes(component, 28), spotBefore = Bytes(spot, 12);
  const uint32_t esp = c.esp;
  Call<guest::ThisCdecl, void(uint32_t, uint32_t)>(SlotOf(kDisintegrateComponentVtable, 0), component, spot);
  EXPECT_EQ(c.esp, esp);
  Call<Thiscall, void(uint32_t)>(SlotOf(kDisintegrateComponentVtable, 0), component);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(Bytes(component, 28), before);
  EXPECT_EQ(Bytes(spot, 12), spotBefore);
  EXPECT_EQ(StandInLines("DisintegrateSpotStandIn"), 1u);
}

}  // namespace
}  // namespace components
