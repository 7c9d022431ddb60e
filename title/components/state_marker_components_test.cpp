/*
 * Calls the attach entries of the small state components on a faked owner and checks what lands in
 * the owner's component list. The fixture plants the tables, strings and start value that the
 * entries read; a test then calls an entry by address and reads the outcome back from the list,
 * the type record or the component's fields. Refusal is reached by two routes: an entry that
 * declines because of what the owner already carries, and a list made to reject the add through
 * refuseAdds.
 */
#include "title/components/state_marker_components.h"

#include <cctype>
#include <string>
#include <vector>

#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;

class MarkerComponentsTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    // K is planted together with its type record, so a test can compare TypeOf with 0x1DE134; the
    // other two classes are planted by table alone.
    image_class_testing::PlantImageComponentClass(*this, kTypedComponentKVtable, kTypedComponentKType);
    image_class_testing::PlantImageComponentClass(*this, kDefinitionModeVtable);
    image_class_testing::PlantImageComponentClass(*this, kIntValueVtable);
    // The definition mode's property name and words, and K's start value, of the image.
    PlantString(kDefinitionModeKey, "pose");
    const char* words[4] = {"Rest", "Walk", "Sway", "Spin"};
    // The index of a word is the mode the tests expect for it: "Rest" gives 0 and "Sway" gives 2,
    // so reordering the words changes the expected modes.
    for (uint32_t i = 0; i < 4; ++i) PlantString(kDefinitionModeWordAt[i], words[i]);
    PlantF32(kKStartValue.kAddress, 0.75f);
  }
  // Fits entries that take the owner alone. J and the int value take further arguments and need a
  // Call with their full signature.
  bool Attach(uint32_t at, uint32_t o) { return Call<Cdecl, bool(uint32_t)>(at, o); }
  // Makes an owner whose property list holds one string of the form key=word. Only the first of
  // the list's two words is written; the second stays as Alloc left it.
  uint32_t OwnerWithProperty(const std::string& entry) {
    const uint32_t o = NewOwner();
    const uint32_t list = Alloc(8);
    memory::Store32(list, AllocString(entry));
    memory::Ref<core::GameObject>(o).properties = list;
    return o;
  }
};

// The exclusion runs one way: B components already on the owner do not keep A out, but once A is
// there a further B is refused.
TEST_F(MarkerComponentsTest, OwnerFlagBStacksButNotBesideA) {
  EXPECT_TRUE(Attach(kAttachOwnerFlagComponentBAt, owner));
  EXPECT_TRUE(Attach(kAttachOwnerFlagComponentBAt, owner));
  EXPECT_EQ(Attached(owner).size(), 2u);
  EXPECT_TRUE(Attach(kAttachOwnerFlagComponentAAt, owner));
  EXPECT_FALSE(Attach(kAttachOwnerFlagComponentAAt, owner));
  // Taken after the refused second A, so the comparison below covers the last B alone and shows
  // that it is turned down before allocating.
  const int allocated = allocations;
  EXPECT_FALSE(Attach(kAttachOwnerFlagComponentBAt, owner));
  EXPECT_EQ(allocations, allocated);
}

TEST_F(MarkerComponentsTest, DefinitionModeComesFromTheOwnersPropertyAndYieldsToK) {
  struct Case {
    std::string entry;
    int32_t mode;
  };
  const auto word = [](uint32_t i) { return memory::ReadGuestCString(kDefinitionModeWordAt[i], 15); };
  std::string upper = word(2);
  for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
  const std::string key = memory::ReadGuestCString(kDefinitionModeKey, 15);
  // "pose=Rest" gives 0 and "pose=SWAY" gives 2, so case is ignored. A word outside the table
  // gives 4, one past the last index, and so does an owner with no property.
  for (Case k : std::vector<Case>{{key + "=" + word(0), 0}, {key + "=" + upper, 2}, {key + "=other", 4}, {"", 4}}) {
    SCOPED_TRACE(k.entry);
    const uint32_t o = k.entry.empty() ? NewOwner() : OwnerWithProperty(k.entry);
    ASSERT_TRUE(Attach(kAttachDefinitionModeComponentAt, o));
    EXPECT_EQ(memory::Ref<DefinitionModeComponent>(Attached(o).front()).definitionMode, k.mode);
    EXPECT_TRUE(Attach(kAttachDefinitionModeComponentAt, o));  // a second one is accepted
  }
  // The fixture's owner took no part in the cases above, so the front of its list is K.
  EXPECT_TRUE(Attach(kAttachTypedComponentKAt, owner));
  const TypedComponentK& k = memory::Ref<TypedComponentK>(Attached(owner).front());
  EXPECT_EQ(k.activeFlag, 1u);
  EXPECT_EQ(k.startValue, 0.75f);
  EXPECT_EQ(TypeOf(Attached(owner).front()), 0x1DE134u);
  EXPECT_EQ(lastSize, 140u);
  EXPECT_FALSE(Attach(kAttachDefinitionModeComponentAt, owner));
}

TEST_F(MarkerComponentsTest, MarkerEAnswersTrueEvenWhenRefusedAndJKeepsItsFirstFlags) {
  refuseAdds = true;
  // A true answer from E does not prove that the marker was attached: here the list stays empty
  // and nothing is freed.
  EXPECT_TRUE(Attach(kAttachMarkerComponentEAt, owner));
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_TRUE(freed.empty());
  refuseAdds = false;
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint8_t, uint8_t, uint8_t)>(kAttachTypedComponentJAt, owner, 1, 2, 3)));
  // The second call is refused and must leave the first component's flags as they were, hence the
  // 1 and 3 expected below.
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint8_t, uint8_t, uint8_t)>(kAttachTypedComponentJAt, owner, 4, 5, 6)));
  const TypedComponentJ& j = memory::Ref<TypedComponentJ>(Attached(owner).front());
  EXPECT_EQ(TypeOf(Attached(owner).front()), 0x1DE0DCu);  // the image's type record of the class
  EXPECT_EQ(j.excludeFlag, 1u);
  EXPECT_EQ(j.flagC, 3u);
}

// The plain markers, one per owner each under its own type: a second of one class is refused
// without allocating, a marker of another class is not, and a refused add frees the newcomer.
TEST_F(MarkerComponentsTest, PlainMarkersAreOnePerOwnerEachUnderItsOwnType) {
  const uint32_t markers[] = {kAttachOwnerFlagComponentCAt, kAttachMarkerComponentDAt};
  std::vector<uint32_t> types;
  for (uint32_t at : markers) {
    ASSERT_TRUE(Attach(at, owner)) << std::hex << at;
    EXPECT_EQ(lastSize, sizeof(RegisteredObject));
    // The newest component is at the front. The second pass relies on this, since the first marker
    // is still on the same owner.
    const uint32_t made = Attached(owner).front();
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kOwnerListTestHandleGetAt, made + offsetof(RegisteredObject, owner))), owner);
    types.push_back(TypeOf(made));
    const int allocated = allocations;
    EXPECT_FALSE(Attach(at, owner)) << std::hex << at;
    EXPECT_EQ(allocations, allocated);
  }
  EXPECT_EQ(Attached(owner).size(), 2u);
  EXPECT_NE(types[0], types[1]);
  for (uint32_t at : markers) {
    // A fresh owner carries no marker yet, so the refusal can come only from the list and not from
    // the check for a duplicate.
    const uint32_t other = NewOwner();
    freed.clear();
    refuseAdds = true;
    EXPECT_FALSE(Attach(at, other)) << std::hex << at;
    refuseAdds = false;
    EXPECT_TRUE(Attached(other).empty());
    EXPECT_EQ(freed.size(), 1u);
  }
}

TEST_F(MarkerComponentsTest, IntValuesAlwaysAddWithTheirValue) {
  // Both values go to one owner, so no duplicate check may stand in the way; the second value also
  // has its top bit set and must come back whole.
  for (uint32_t value : {0x13572468u, 0xFFFFFFFEu}) {
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachIntValueComponentAt, owner, value)));
    const uint32_t made = Attached(owner).front();
    EXPECT_EQ(lastSize, sizeof(IntValueComponent));
    EXPECT_EQ(memory::Load32(made), kIntValueVtable);
    EXPECT_EQ(memory::Ref<IntValueComponent>(made).intValue, value);
  }
  EXPECT_EQ(Attached(owner).size(), 2u);
  refuseAdds = true;
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachIntValueComponentAt, owner, 5u)));
  EXPECT_EQ(freed.size(), 1u);
}

// Slot 20 of each class whose table the image holds: the common steps of a component's
// deleting destructor.
TEST_F(MarkerComponentsTest, DeletingDestructorsPutBackTheirTableRunTheBaseAndFreeOnFlag) {
  image_class_testing::ExpectDeletingDestructors(*this,
                                                 {{kTypedComponentKVtable, sizeof(TypedComponentK)},
                                                  {kDefinitionModeVtable, sizeof(DefinitionModeComponent)},
                                                  {kIntValueVtable, sizeof(IntValueComponent)}},
                                                 freed);
}

}  // namespace
}  // namespace components
