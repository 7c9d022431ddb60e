/*
 * Checks attaching, constructing and deleting the channel component by calling the guest routines
 * at their addresses and reading the results back from guest memory. The fixture hands out storage
 * filled with 0xA8 and plants a clip of 36 frames. An attach runs through allocation and the
 * constructor to the owner's list, and a delete runs through the reset, so the tests can follow
 * the byte at owner + 981 from 1 back to 0.
 */
#include <vector>

#include "title/components/anim_channel_component.h"
#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kChannelAttachAt = 0x34FE3;
constexpr uint32_t kChannelConstructAt = 0x31A5C;

class AnimChannelAttachTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    EXPECT_EQ(image_class_testing::PlantImageComponentClass(*this, kAnimChannelComponentVtable,
                                                            kAnimChannelComponentType),
              kAnimChannelComponentType);
    // Fresh storage holds leftovers: the flag bits the constructor does not name keep them.
    Fake<Cdecl, uint32_t(uint32_t)>(kOwnerListTestOperatorNewAt, [this](uint32_t size) {
      ++allocations;
      lastSize = size;
      const uint32_t at = AllocFilled(size);
      memory::FillGuest(at, 0xA8, size);
      return at;
    });
    clip = Alloc(16);
    memory::Store32(clip + 4, 36);
  }
  // keep goes in as a full 32-bit word although the routine takes a byte, so the cases can show
  // which bits count.
  bool Attach(uint32_t o, int32_t channel, float factor, uint32_t keep) {
    return Call<Cdecl, bool(uint32_t, int32_t, float, uint32_t)>(kChannelAttachAt, o, channel, factor, keep);
  }
  AnimChannelRecord& Record(uint32_t o, uint32_t i) {
    return memory::Ref<AnimChannelRecord>(o + kHeroChannelRecords + sizeof(AnimChannelRecord) * i);
  }
  uint32_t clip = 0;
};

// Only the low byte of keep counts: 0x80 is nonzero and sets bit 2 (0xA8 | 0x1 | 0x4 = 0xAD),
// while 0x100 narrows to 0 and gives 0xA9.
TEST_F(AnimChannelAttachTest, AttachBuildsTheComponentOncePerOwner) {
  struct Case {
    uint32_t keep;
    uint8_t flags;
  };
  // Bits 0 and 2 are set from the arguments, bit 1 cleared, bits 3 to 7 left (0xA8 & 0xF8).
  for (Case k : std::vector<Case>{{0, 0xA9}, {1, 0xAD}, {0x80, 0xAD}, {0x100, 0xA9}}) {
    SCOPED_TRACE(k.keep);
    // An owner that already has the component gets no second one, so each case needs its own.
    const uint32_t o = NewOwner();
    // Cleared by hand so that the 1 read below must come from the constructor.
    memory::Store8(o + 981, 0);
    EXPECT_TRUE(Attach(o, 3, 0.625f, k.keep));
    ASSERT_EQ(Attached(o).size(), 1u);
    const uint32_t at = Attached(o).front();
    EXPECT_EQ(lastSize, 24u);
    EXPECT_EQ(TypeOf(at), kAnimChannelComponentType);
    const AnimChannelComponent& a = memory::Ref<AnimChannelComponent>(at);
    EXPECT_EQ(a.base.vtable, kAnimChannelComponentVtable);
    EXPECT_EQ(memory::Load32(memory::Load32(at + 8) + 12), o);  // the owner's handle
    EXPECT_EQ(a.channel, 3);
    EXPECT_EQ(a.turnFactor, 0.625f);
    EXPECT_EQ(a.flags, k.flags);
    EXPECT_EQ(memory::Load8(o + 981), 1u);
  }
  // Already there: nothing built, the first one unchanged.
  const int before = allocations;
  EXPECT_TRUE(Attach(owner, 2, 1.5f, 0));
  EXPECT_FALSE(Attach(owner, 5, 4.0f, 1));
  EXPECT_EQ(allocations, before + 1);
  ASSERT_EQ(Attached(owner).size(), 1u);
  EXPECT_EQ(memory::Ref<AnimChannelComponent>(Attached(owner).front()).channel, 2);
  EXPECT_EQ(memory::Ref<AnimChannelComponent>(Attached(owner).front()).turnFactor, 1.5f);
}

TEST_F(AnimChannelAttachTest, TheConstructorTakesItsArgumentsAndReturnsItself) {
  const uint32_t at = AllocFilled(24);
  // 0xF6 has bit 0 clear and bits 1 and 2 set. The constructor keeps 0xF0 and adds running and the
  // turn flag, so 0xF5 also proves that reset done is cleared.
  memory::Store8(at + 20, 0xF6);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float, uint32_t)>(kChannelConstructAt, at, owner,
                                                                                    -1, 2.25f, 1)),
            at);
  const AnimChannelComponent& a = memory::Ref<AnimChannelComponent>(at);
  EXPECT_EQ(a.channel, -1);
  EXPECT_EQ(a.turnFactor, 2.25f);
  EXPECT_EQ(a.flags, 0xF5);
  EXPECT_EQ(a.base.vtable, kAnimChannelComponentVtable);
  EXPECT_EQ(memory::Load8(owner + 981), 1u);
}

// A refused component is deleted, and deleting one stops the owner's channel first.
TEST_F(AnimChannelAttachTest, DeletingStopsTheChannelBeforeTheStorageGoes) {
  memory::Store8(owner + kHeroChannelCount, 3);
  for (uint32_t i = 0; i < 3; ++i) Record(owner, i) = {clip, 0x51, 0.5f, 0.75f, 0x52, 7.0f, 10.0f, 0x53, 0};
  refuseAdds = true;
  EXPECT_FALSE(Attach(owner, 1, 0.5f, 0));
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(memory::Load8(owner + 981), 0u);
  // Only the record of channel 1 is silenced and put at the clip's 36 frames; both neighbours keep
  // their weight.
  EXPECT_EQ(Record(owner, 1).weight, 0.0f);
  EXPECT_EQ(Record(owner, 1).playhead, 36.0f);
  EXPECT_EQ(Record(owner, 0).weight, 0.5f);
  EXPECT_EQ(Record(owner, 2).weight, 0.5f);

  // Flags without bit 0 keep the storage.
  refuseAdds = false;
  EXPECT_TRUE(Attach(owner, 2, 0.5f, 0));
  const uint32_t at = Attached(owner).front();
  // With flags 0 the storage outlives the call, so the byte at + 20 can still be read below. The
  // single entry in freed is from the refused attach.
  EXPECT_EQ(Slot20(at, 0), at);
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(memory::Load8(owner + 981), 0u);
  EXPECT_EQ(Record(owner, 2).playhead, 36.0f);
  EXPECT_EQ(memory::Load8(at + 20) & 0x3u, 0x2u);  // reset done, not running
}

}  // namespace
}  // namespace components
