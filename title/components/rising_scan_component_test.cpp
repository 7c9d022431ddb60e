/*
 * Drives the rising scan's factory and constructor through their guest entry addresses and checks
 * the record they leave in guest memory. The fixture first plants the locator and one slot of the
 * component's class table. The tests then read the record back field by field, or count the blocks
 * in the fixture's allocation list to see whether anything was built.
 */
#include "title/components/rising_scan_component.h"

#include <vector>

#include "title/components/test_components.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kAttachRisingScanAt = 0x3423C;
constexpr uint32_t kRisingScanConstructAt = 0x2FC0A;
constexpr uint32_t kRisingScanAcceptsAt = dispatch::TitleEntry(14, 0xBF8);

class RisingScanComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The image's table: its type locator and the sibling check the list asks.
    const uint32_t locator = Alloc(20);
    memory::Store32(locator + 12, kRisingScanComponentType);
    // The word just below the table points to the locator, whose +12 holds the class's type
    // record.
    PlantU32(kRisingScanComponentVtable - 4, locator);
    PlantU32(kRisingScanComponentVtable + 4 * kAcceptsSiblingSlot, kRisingScanAcceptsAt);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kRisingScanAcceptsAt, [](uint32_t, uint32_t) { return 1u; });
  }
  bool Attach(uint32_t o) { return Call<Cdecl, bool(uint32_t)>(kAttachRisingScanAt, o); }
};

TEST_F(RisingScanComponentTest, TheFactoryBuildsAScanOfSixtyUpdatesOnTheOwner) {
  ASSERT_TRUE(Attach(owner));
  EXPECT_EQ(c.esp, kStackTop);
  // One block of 24 bytes, the record size that the header's static_assert fixes.
  EXPECT_EQ(allocated, std::vector<uint32_t>{24});
  const std::vector<uint32_t> attached = Attached(owner);
  ASSERT_EQ(attached.size(), 1u);
  const RisingScanComponent& r = memory::Ref<RisingScanComponent>(attached[0]);
  EXPECT_EQ(r.base.vtable, kRisingScanComponentVtable);
  EXPECT_EQ(r.duration, 60);
  EXPECT_EQ(r.elapsed, 0);
  EXPECT_EQ(r.height, 0.0f);
  EXPECT_EQ(component_testing::FirstListValue(attached[0] + offsetof(RegisteredObject, owner)), owner);
}

TEST_F(RisingScanComponentTest, ASecondScanOnTheSameOwnerIsNotBuilt) {
  ASSERT_TRUE(Attach(owner));
  EXPECT_FALSE(Attach(owner));
  EXPECT_EQ(allocated.size(), 1u);
  // The refusal is per owner: the second attempt allocated nothing, and a fresh owner takes the
  // total from 1 to 2.
  const uint32_t other = MakeOwner();
  EXPECT_TRUE(Attach(other));
  EXPECT_EQ(allocated.size(), 2u);
}

TEST_F(RisingScanComponentTest, TheConstructorOverwritesWhatTheStorageHeld) {
  const uint32_t at = Alloc(24);
  // With this fill, a field the constructor skipped would read back as 0xA5A5A5A5 instead of 60 or
  // 0.
  memory::FillGuest(at, 0xA5, 24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kRisingScanConstructAt, at, owner)), at);
  EXPECT_EQ(c.esp, kStackTop);
  const RisingScanComponent& r = memory::Ref<RisingScanComponent>(at);
  EXPECT_EQ(r.base.vtable, kRisingScanComponentVtable);
  EXPECT_EQ(r.duration, 60);
  EXPECT_EQ(r.elapsed, 0);
  EXPECT_EQ(r.height, 0.0f);
}

TEST_F(RisingScanComponentTest, NoStorageNoScan) {
  failAllocations = true;
  EXPECT_FALSE(Attach(owner));
}

}  // namespace
}  // namespace components
