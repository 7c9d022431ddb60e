/*
 * Checks how each attach routine treats a component of its type already on the owner: replace it,
 * replace it if the key matches, or refuse. The routines are called by address through the guest
 * calling convention, and the results are read from the owner's component list, newest first, and
 * from the fixture's records of allocated and freed blocks. A last test calls the deleting
 * destructor through a component's own table.
 */
#include "title/components/marker_components.h"

#include <vector>

#include "title/components/entries.h"
#include "title/components/test_components.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;

class MarkerComponentTest : public ComponentFixture {
 protected:
  // The words other than the key are the same in each call, so components differ by key alone.
  bool AttachC(uint32_t key) {
    return Call<Cdecl, bool(uint32_t, uint32_t, float, uint32_t, uint32_t)>(0x339CB, owner, 7u, 2.5f, 9u, key);
  }
  std::vector<uint32_t> Keys() const {
    std::vector<uint32_t> keys;
    for (uint32_t comp : Attached(owner)) keys.push_back(memory::Ref<TypedComponentC>(comp).key);
    return keys;
  }
};

// A new TypedComponentC replaces only the newest one, and only when its key matches.
TEST_F(MarkerComponentTest, TypedComponentCReplacesByKeyOfTheNewest) {
  // For keys 1, 2, 1 the newest is 2 when the last 1 arrives, so nothing is replaced and all three
  // remain. For 1, 2, 2 the newest matches and is replaced, leaving 2, 1.
  struct Case {
    std::vector<uint32_t> keys, left;  // left: newest first
  } cases[] = {{{1, 2, 1}, {1, 2, 1}}, {{1, 1}, {1}}, {{1, 2, 2}, {2, 1}}};
  for (const Case& k : cases) {
    owner = MakeOwner();
    for (uint32_t key : k.keys) EXPECT_TRUE(AttachC(key));
    EXPECT_EQ(Keys(), k.left);
  }
  // The owner is still that of the last case, and index 0 is its newest component.
  const TypedComponentC& t = memory::Ref<TypedComponentC>(Attached(owner)[0]);
  EXPECT_EQ(t.first, 7u);
  EXPECT_EQ(t.value, 2.5f);
  EXPECT_EQ(t.second, 9u);
  EXPECT_EQ(t.extra, 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MarkerComponentTest, PairValueReplacesAndMarkerIsUnique) {
  using Attach2 = bool(uint32_t, uint32_t, uint32_t);
  EXPECT_TRUE((Call<Cdecl, Attach2>(kAttachPairValueComponentAt, owner, 1u, 2u)));
  const uint32_t first = Attached(owner)[0];
  EXPECT_TRUE((Call<Cdecl, Attach2>(kAttachPairValueComponentAt, owner, 3u, 4u)));
  ASSERT_EQ(Attached(owner).size(), 1u);
  const PairValueComponent& p = memory::Ref<PairValueComponent>(Attached(owner)[0]);
  EXPECT_EQ(p.first, 3u);
  EXPECT_EQ(p.second, 4u);
  // The replaced component's storage must be freed, and nothing else.
  EXPECT_EQ(freed, std::vector<uint32_t>{first});

  EXPECT_TRUE((Call<Cdecl, bool(uint32_t)>(0x337A7, owner)));
  // Emptied so that the check after the second attach covers that call alone.
  allocated.clear();
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t)>(0x337A7, owner)));
  EXPECT_TRUE(allocated.empty());
  // The pair and the marker side by side: neither type's rule touches the other.
  EXPECT_EQ(Attached(owner).size(), 2u);
}

// Slot 20 with flags 0 keeps the storage; with flags 1 it frees it. Either way the component
// leaves its owner's list.
TEST_F(MarkerComponentTest, DeletingDestructorFlags) {
  for (uint32_t flags : {0u, 1u}) {
    freed.clear();
    owner = MakeOwner();
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(kAttachPairValueComponentAt, owner, 1u, 2u)));
    const uint32_t comp = Attached(owner)[0];
    // The function address is read from the component's table at byte 80, four bytes for each of
    // the 20 slots before it.
    const uint32_t slot20 = memory::Load32(memory::Load32(comp) + 4 * kDeletingDestructorSlot);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot20, comp, flags)), comp);
    EXPECT_TRUE(Attached(owner).empty());
    // The flag value doubles as the expected count: 0 frees nothing, 1 frees one block.
    EXPECT_EQ(freed.size(), size_t(flags));
  }
}

}  // namespace
}  // namespace components
