/*
 * Checks, through the registered entry points, which hero indices and states attach a flag
 * component, what the component then holds and how it is destroyed. The fixture plants the four
 * image classes and fakes the type code test, and each hero is built by writing the fields the
 * guards read. These heroes start out under player 1, whose single slot holds the hero index, so
 * building another hero also changes the index seen by the earlier ones.
 */
#include "title/components/hero_state_components.h"

#include <string>
#include <vector>

#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;

constexpr uint32_t kHeroFlagTestFiveSevenEightAt = 0x22E3F;

class HeroStateComponentsTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kHeroStateFlagAVtable);
    image_class_testing::PlantImageComponentClass(*this, kHeroStateFlagBVtable);
    image_class_testing::PlantImageComponentClass(*this, kHeroStateFlagCVtable);
    // D is planted with its type record at a fixed address because its attach looks the component
    // up by that constant, while C reads the type through its table.
    image_class_testing::PlantImageComponentClass(*this, kHeroStateFlagDVtable, kHeroStateFlagDType);
    // D's guard asks this routine about the hero index; the fake says yes to 5, 7 and 8 only.
    Fake<Cdecl, uint32_t(int32_t)>(kHeroFlagTestFiveSevenEightAt,
                                   [](int32_t code) { return uint32_t(code == 5 || code == 7 || code == 8); });
  }
  // A hero of the given index for player 1, in the given states.
  uint32_t Hero(int32_t heroIndex, int32_t current, int32_t pending) {
    const uint32_t h = NewOwner();
    memory::Store32(h + kHeroPlayerIndexOffset, 1);
    memory::Store32(h + kHeroCurrentStateOffset, uint32_t(current));
    memory::Store32(h + kHeroPendingStateOffset, uint32_t(pending));
    // This is the second slot, 184 bytes past the first, which the guards reach through the player
    // index 1 stored above.
    PlantU32(kHeroPlayerSlots + kHeroPlayerSlotSize, uint32_t(heroIndex));
    return h;
  }
  bool Attach(uint32_t at, uint32_t o) { return Call<Cdecl, bool(uint32_t)>(at, o); }
};

// A sets the low four bits to 0001, B only the active bit; each of its own class.
TEST_F(HeroStateComponentsTest, FlagAAttachesEveryTimeInStateFifteenOnly) {
  struct Case {
    uint32_t attach, table;
    uint8_t mask;
  };
  // A is checked over its low four bits and B over bit 0 alone, since B leaves bits 1 to 7 as the
  // memory had them.
  for (const Case& k : {Case{kAttachHeroStateFlagComponentAAt, kHeroStateFlagAVtable, 0xF},
                        Case{kAttachHeroStateFlagComponentBAt, kHeroStateFlagBVtable, 0x1}}) {
    SCOPED_TRACE(k.table);
    const uint32_t h = Hero(2, 15, -1);
    EXPECT_TRUE(Attach(k.attach, h));
    // The second call adds another component instead of re-arming the first, hence the two on the
    // list.
    EXPECT_TRUE(Attach(k.attach, h));
    ASSERT_EQ(Attached(h).size(), 2u);
    for (const uint32_t flag : Attached(h)) {
      EXPECT_EQ(memory::Ref<HeroStateFlagComponent>(flag).flags & k.mask, 1);
      EXPECT_EQ(memory::Load32(flag), k.table);
      EXPECT_EQ(TypeOf(flag), ImageClassType(k.table));
    }
  }
  // State 15 is only pending here; A and B look at the current state, so neither attaches.
  const uint32_t other = Hero(2, 14, 15);
  EXPECT_FALSE(Attach(kAttachHeroStateFlagComponentAAt, other));
  EXPECT_FALSE(Attach(kAttachHeroStateFlagComponentBAt, other));
  EXPECT_TRUE(Attached(other).empty());
}

TEST_F(HeroStateComponentsTest, FlagsCAndDFollowTheHeroAndTheBurstStates) {
  struct Case {
    uint32_t attach;
    int32_t hero, current, pending;
    bool attaches;
  };
  // A pending 8 and a current 6 each pass on their own. Hero 5 in state 8 fails C on the index,
  // and hero 6 with 8 in both states fails D because 6 is not among the codes the fake accepts.
  for (Case k : std::vector<Case>{{kAttachHeroStateFlagComponentCAt, 6, 3, 8, true},
                                  {kAttachHeroStateFlagComponentCAt, 6, 6, -1, true},
                                  {kAttachHeroStateFlagComponentCAt, 6, 3, -1, false},
                                  {kAttachHeroStateFlagComponentCAt, 5, 8, -1, false},
                                  {kAttachHeroStateFlagComponentDAt, 7, 8, -1, true},
                                  {kAttachHeroStateFlagComponentDAt, 8, 1, 8, true},
                                  {kAttachHeroStateFlagComponentDAt, 6, 8, 8, false}}) {
    SCOPED_TRACE(k.hero);
    const uint32_t h = Hero(k.hero, k.current, k.pending);
    EXPECT_EQ(Attach(k.attach, h), k.attaches);
    ASSERT_EQ(Attached(h).size(), k.attaches ? 1u : 0u);
    if (k.attaches) {
      const uint32_t table = k.attach == kAttachHeroStateFlagComponentCAt ? kHeroStateFlagCVtable : kHeroStateFlagDVtable;
      EXPECT_EQ(memory::Load32(Attached(h).front()), table);
      EXPECT_EQ(TypeOf(Attached(h).front()), ImageClassType(table));
    }
  }
  // The D class is the one the render flags component looks for by its record.
  EXPECT_EQ(ImageClassType(kHeroStateFlagDVtable), 0x1DD750u);
  // A second call re-arms the first.
  const uint32_t h = Hero(6, 3, 8);
  ASSERT_TRUE(Attach(kAttachHeroStateFlagComponentCAt, h));
  const uint32_t first = Attached(h).front();
  // With bit 0 cleared by hand, the next call must find this component, set the bit again and
  // return false without allocating.
  memory::Ref<HeroStateFlagComponent>(first).flags &= 0xFE;
  const int allocated = allocations;
  EXPECT_FALSE(Attach(kAttachHeroStateFlagComponentCAt, h));
  EXPECT_EQ(allocations, allocated);
  EXPECT_EQ(memory::Ref<HeroStateFlagComponent>(first).flags & 1, 1);
  // Its deleting destructor takes it off the list and frees it.
  EXPECT_EQ(Slot20(first, 1), first);
  EXPECT_TRUE(Attached(h).empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{first});
}

TEST_F(HeroStateComponentsTest, APlayerIndexOutsideTheSlotsFailsTheGuard) {
  // The states and slot 1 would satisfy C; the player index 7 written next makes it fail, since
  // the lookup then yields -1.
  const uint32_t h = Hero(6, 8, 8);
  memory::Store32(h + kHeroPlayerIndexOffset, 7);
  EXPECT_FALSE(Attach(kAttachHeroStateFlagComponentCAt, h));
  EXPECT_FALSE(Attach(kAttachHeroStateFlagComponentDAt, h));
}

// Slot 20 of each of the four classes: the common steps of a component's deleting destructor.
TEST_F(HeroStateComponentsTest, DeletingDestructorsPutBackTheirTableRunTheBaseAndFreeOnFlag) {
  image_class_testing::ExpectDeletingDestructors(*this,
                                                 {{kHeroStateFlagAVtable, sizeof(HeroStateFlagComponent)},
                                                  {kHeroStateFlagBVtable, sizeof(HeroStateFlagComponent)},
                                                  {kHeroStateFlagCVtable, sizeof(HeroStateFlagComponent)},
                                                  {kHeroStateFlagDVtable, sizeof(HeroStateFlagComponent)}},
                                                 freed);
}

}  // namespace
}  // namespace components
