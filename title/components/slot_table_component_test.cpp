/*
 * Calls the attach routine, the constructor and the deleting destructor by their image addresses
 * and checks the component they build. SetUp plants the class's table first, because attaching
 * finds the type record through the word below that table. One test follows a component from
 * attach through a refused second attach to its deletion; the other passes a null owner to the
 * attach routine and to the constructor.
 */
#include "title/components/slot_table_component.h"

#include <map>

#include "title/components/entries.h"
#include "title/components/test_components.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;

class SlotTableComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The image's table: its locator names the class's type record, slot 20 its deleting destructor.
    const uint32_t locator = Alloc(20);
    typeRecord = Alloc(16);
    memory::Store32(locator + 12, typeRecord);
    // TypeIdOfImageTable follows this word to the type record at locator + 12; with a zero here it
    // would answer type 0.
    PlantU32(kSlotTableComponentVtable - 4, locator);
    PlantU32(kSlotTableComponentVtable + 4 * kDeletingDestructorSlot, kSlotTableDeletingDestructorAt);
    PlantU32(kSlotTableComponentVtable + 4 * kAcceptsSiblingSlot, dispatch::TitleEntry(14, 0xBC0));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(dispatch::TitleEntry(14, 0xBC0),
                                                 [](uint32_t, uint32_t) { return 1u; });
  }
  bool Attach(uint32_t o) { return Call<Cdecl, bool(uint32_t)>(0x33C84, o); }
  uint32_t typeRecord = 0;
};

TEST_F(SlotTableComponentTest, AttachesOnceWithTheFixedSequence) {
  ASSERT_TRUE(Attach(owner));
  ASSERT_EQ(Attached(owner).size(), 1u);
  const uint32_t comp = Attached(owner)[0];
  // The 16 bytes before the slots plus 52 slots of 4 bytes: 16 + 208 = 224.
  EXPECT_EQ(allocated, std::vector<uint32_t>{224});
  const SlotTableComponent& s = memory::Ref<SlotTableComponent>(comp);
  EXPECT_EQ(s.base.vtable, kSlotTableComponentVtable);
  EXPECT_EQ(s.ownerObject, owner);
  const int32_t rows[4][13] = {{14, 3, 12, 15, 14, 5, 11, 15, 4, 12, 11, 6, 4},
                               {6, 5, 3, 6, 5, 13, 1, 2, 16, 1, 2, 9, 16},
                               {10, 10, 1, 7, 7, 13, 8, 8, 2, 9, 16, 14, 1},
                               {15, 13, 11, 2, 12, 8, 6, 10, 5, 7, 4, 9, 3}};
  std::map<int32_t, int> counts;
  for (int i = 0; i < 52; ++i) {
    // Index 30 is row 2, column 4, which holds 7.
    EXPECT_EQ(s.slots[i], rows[i / 13][i % 13]) << i;
    ++counts[s.slots[i]];
  }
  // Four numbers appear four times and twelve appear three times: 16 + 36 = 52.
  for (int v = 1; v <= 16; ++v) EXPECT_EQ(counts[v], (v == 1 || v == 2 || v == 5 || v == 6) ? 4 : 3) << v;

  // A second attach finds the first by its type and builds nothing.
  EXPECT_FALSE(Attach(owner));
  EXPECT_EQ(Attached(owner), std::vector<uint32_t>{comp});
  EXPECT_EQ(allocated.size(), 1u);

  // Slot 20 with flags 1 takes it out of the list and frees it.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSlotTableDeletingDestructorAt, comp, 1u);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{comp});
}

TEST_F(SlotTableComponentTest, NullOwnerIsRefusedBeforeAllocating) {
  EXPECT_FALSE(Attach(0));
  EXPECT_TRUE(allocated.empty());
  // The constructor itself leaves a component without an owner unfilled and alive.
  const uint32_t at = Alloc(224);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2EFEE, at, 0u)), at);
  // A filled table would begin with 14, so the 0 shows that the constructor returned before its
  // loop.
  EXPECT_EQ(memory::Ref<SlotTableComponent>(at).slots[0], 0);
  EXPECT_TRUE(freed.empty());
}

}  // namespace
}  // namespace components
