/*
 * Runs the kind holder component against faked creation and deletion of kind objects, so a test
 * sees which kind number a mode asks for and which object is deleted. The fixture plants the
 * component tables, records both calls in vectors and attaches through the guest entry, as the
 * title's own callers would. The tests then read the component back from the owner's list, destroy
 * it through its table, and try owners that must refuse it.
 */
#include "title/components/kind_holder_component.h"

#include <vector>

#include "title/components/override_components.h"
#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"
#include "title/components/tint_component.h"

namespace components {
namespace {

using namespace testing_owner_list;

class KindHolderComponentTest : public OwnerListTest {
 protected:
  // A table entry of the fake kind class. Its only slot is slot 0, so deleting a kind object
  // through its table lands in the recording fake.
  static constexpr uint32_t kKindDeleteAt = dispatch::TitleEntry(14, 0xCE8);
  static constexpr uint32_t kRegistry = 0x10000;  // the registry is only passed along

  void SetUp() override {
    OwnerListTest::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kKindHolderComponentVtable, kKindHolderComponentType);
    image_class_testing::PlantImageComponentClass(*this, kTypedComponentMVtable, kTypedComponentMType);
    Fake<guest::Cdecl, uint32_t()>(kGetKindRegistryAt, []() { return kRegistry; });
    kindTable = MakeVtable({kKindDeleteAt});
    // The expected owner is read from the fixture's member at call time, so a test that attaches
    // to another object must first assign it to owner.
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kCreateKindObjectAt,
                                                                 [this](uint32_t registry, uint32_t o, int32_t kind) {
                                                                   EXPECT_EQ(registry, kRegistry);
                                                                   EXPECT_EQ(o, owner);
                                                                   kinds.push_back(kind);
                                                                   const uint32_t object = Alloc(20);
                                                                   memory::Store32(object, kindTable);
                                                                   return object;
                                                                 });
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kKindDeleteAt, [this](uint32_t object, uint32_t flags) {
      EXPECT_EQ(flags, 1u);
      deletedKinds.push_back(object);
      return object;
    });
    // Three different coordinates, so a swapped or missed component of the copied point shows up.
    point = Alloc(12);
    memory::StoreF32(point, 1.5f);
    memory::StoreF32(point + 4, -2.0f);
    memory::StoreF32(point + 8, 8.0f);
  }
  bool Attach(uint32_t o, int32_t mode) {
    // 7 goes in as valueA and 9 as valueB. The structure stores valueB before valueA, so distinct
    // numbers catch a swap.
    return Call<guest::Cdecl, bool(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        kAttachKindHolderComponentAt, o, mode, 0.25f, point, 7u, 9u);
  }
  uint32_t kindTable = 0, point = 0;
  std::vector<int32_t> kinds;
  std::vector<uint32_t> deletedKinds;
};

TEST_F(KindHolderComponentTest, EachModeMakesItsKindAndStep) {
  struct Case {
    int32_t mode, kind, step;
  };
  // Modes 5 and -1 lie outside the four that make a kind. The attach still succeeds there, with
  // kindStep 0 and no kind object; a kind of -1 in this table marks those rows.
  for (Case k : std::vector<Case>{{0, 1, 15}, {1, 21, 9}, {2, 25, 9}, {3, 26, 0}, {5, -1, 0}, {-1, -1, 0}}) {
    SCOPED_TRACE(k.mode);
    kinds.clear();
    // A fresh owner for each mode, because a second holder on the same owner is refused.
    owner = NewOwner();
    ASSERT_TRUE(Attach(owner, k.mode));
    EXPECT_EQ(lastSize, 52u);
    const KindHolderComponent& h = memory::Ref<KindHolderComponent>(Attached(owner).front());
    EXPECT_EQ(h.kindStep, k.step);
    EXPECT_EQ(h.mode, k.mode);
    EXPECT_EQ(h.param, 0.25f);
    EXPECT_EQ(h.valueA, 7u);
    EXPECT_EQ(h.valueB, 9u);
    EXPECT_EQ(h.state, 0u);
    EXPECT_EQ(h.point.y, -2.0f);
    if (k.kind < 0) {
      EXPECT_TRUE(kinds.empty());
      EXPECT_EQ(h.kindObject, 0u);
    } else {
      EXPECT_EQ(kinds, std::vector<int32_t>{k.kind});
      EXPECT_NE(h.kindObject, 0u);
    }
  }
}

TEST_F(KindHolderComponentTest, DestroyingItDeletesItsKindObjectOnly) {
  ASSERT_TRUE(Attach(owner, 1));
  const uint32_t h = Attached(owner).front();
  const uint32_t object = memory::Ref<KindHolderComponent>(h).kindObject;
  EXPECT_EQ(Slot20(h, 1), h);
  EXPECT_EQ(deletedKinds, std::vector<uint32_t>{object});
  // The kind object is missing from this list because its deletion is faked and frees nothing;
  // only the component's own block is released.
  EXPECT_EQ(freed, std::vector<uint32_t>{h});
  EXPECT_TRUE(Attached(owner).empty());
  // Without a kind object nothing else is deleted.
  ASSERT_TRUE(Attach(owner, 5));
  Slot20(Attached(owner).front(), 1);
  EXPECT_EQ(deletedKinds.size(), 1u);
}

TEST_F(KindHolderComponentTest, ASecondHolderOrABuildUpComponentKeepsItOut) {
  ASSERT_TRUE(Attach(owner, 0));
  // The count shows that the refusal comes before any memory is taken, not after a block was made
  // and dropped.
  const int before = allocations;
  EXPECT_FALSE(Attach(owner, 2));
  EXPECT_EQ(allocations, before);
  // An owner holding a component of the build-up class L or M gets none.
  for (uint32_t table : {TypedComponentLVtable(), TypedComponentMVtable()}) {
    const uint32_t other = NewOwner();
    const uint32_t buildUp = Alloc(16);
    memory::Store32(buildUp, table);
    core::LinkPair(c, other + kListOffset, buildUp + 4, buildUp);
    const int allocated = allocations;
    EXPECT_FALSE(Attach(other, 0));
    EXPECT_EQ(allocations, allocated);
    // The one kind recorded is from the first attach of this test; the refused ones never reached
    // the creation call.
    EXPECT_TRUE(kinds.size() == 1);
  }
}

}  // namespace
}  // namespace components
