/*
 * Calls the attach routine by its guest address and checks the component it leaves on the owner.
 * Fakes replace the cue's allocator, constructor and deleting destructor and record their
 * arguments, so a test attaches first and then reads the component, the draw object's bytes and
 * the records. A hero is an owner with state bit 0x100000 and a draw object of its own; the
 * fixture's plain owner takes the cue path.
 */
#include <vector>

#include "title/components/render_flags_component.h"
#include "title/components/sparkle_edge_trail.h"
#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kCueAttachAt = 0x3158C;
constexpr uint32_t kCueAllocAt = 0x5588D;
constexpr uint32_t kCuePowerCueAt = 0x9C546;
constexpr uint8_t kFlagBits = 0x1F;  // the bits of the flag byte that mean something

// Holds one cue constructor call. The fake fills it by position, so the fields must keep the order
// of the constructor's arguments.
struct CueArgs {
  uint32_t storage, target, colour;
  int32_t low, high;
  float rate;
  uint8_t bounce, stop;
};

class RenderFlagsAttachTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kRenderFlagsComponentVtable);
    Fake<Cdecl, uint32_t(uint32_t)>(kCueAllocAt, [this](uint32_t size) {
      cueSizes.push_back(size);
      return failCue ? 0u : AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, uint8_t, uint8_t)>(
        kCuePowerCueAt, [this](uint32_t s, uint32_t t, uint32_t colour, int32_t low, int32_t high, float rate,
                               uint8_t bounce, uint8_t stop) {
          cues.push_back({s, t, colour, low, high, rate, bounce, stop});
          // The component stores this result as its cue, so returning the storage address lets a
          // test compare the two.
          return s;
        });
    // The cue's deleting destructor.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(cueDelete, [this](uint32_t cue, uint32_t flags) {
      cueDeletes.push_back({cue, flags});
      return cue;
    });
  }
  // The three render flag bytes start at 0x7E, a value ApplyRenderFlags does not write, so an
  // untouched byte differs from a cleared one. The draw object must be in place before Attach,
  // since the component's constructor already writes through it.
  uint32_t Hero(uint8_t variant) {
    const uint32_t h = NewOwner();
    memory::Ref<core::GameObject>(h).stateMaskLow |= 0x100000;
    memory::Store8(h + kRenderFlagsOwnerVariant, variant);
    const uint32_t draw = Alloc(64);
    memory::FillGuest(draw + kDrawObjectFlagA, 0x7E, 3);
    memory::Store32(h + kOwnerDrawObject, draw);
    return h;
  }
  uint32_t DrawOf(uint32_t h) { return memory::Load32(h + kOwnerDrawObject); }
  bool Attach(uint32_t o, int32_t level) { return Call<Cdecl, bool(uint32_t, int32_t)>(kCueAttachAt, o, level); }
  RenderFlagsComponent& Component(uint32_t o) { return memory::Ref<RenderFlagsComponent>(Attached(o).front()); }

  static constexpr uint32_t cueDelete = dispatch::TitleEntry(14, 0xCE2);
  bool failCue = false;
  std::vector<uint32_t> cueSizes;
  std::vector<CueArgs> cues;
  std::vector<std::pair<uint32_t, uint32_t>> cueDeletes;
};

// On a hero the level's two low bits pick the render mode and the hero's flags follow at once.
TEST_F(RenderFlagsAttachTest, OnAHeroTheLevelSetsTheRenderFlags) {
  struct Case {
    int32_t level;
    uint8_t variant;
    uint8_t flags, a, c;
  };
  // Level 6 is binary 110, so its low bits give mode 2: 2 << 2 = 0x08, plus active 0x01 and
  // attached 0x02, makes 0x0B. Level 4 is above zero yet yields mode 0. Variant 9 adds the channel
  // bit, 0x07 | 0x10 = 0x17, and C becomes 1 although the mode is 1.
  for (Case k : std::vector<Case>{{1, 0, 0x07, 1, 0},
                                  {2, 0, 0x0B, 1, 1},
                                  {3, 0, 0x0F, 1, 0},
                                  {6, 0, 0x0B, 1, 1},
                                  {4, 0, 0x03, 0, 0},
                                  {1, 9, 0x17, 1, 1}}) {
    SCOPED_TRACE(k.level);
    const uint32_t h = Hero(k.variant);
    EXPECT_TRUE(Attach(h, k.level));
    ASSERT_EQ(Attached(h).size(), 1u);
    EXPECT_EQ(lastSize, 20u);
    EXPECT_EQ(TypeOf(Attached(h).front()), ImageClassType(kRenderFlagsComponentVtable));
    EXPECT_EQ(Component(h).base.vtable, kRenderFlagsComponentVtable);
    EXPECT_EQ(Component(h).flags & kFlagBits, k.flags);  // the block's upper bits are left as they were
    EXPECT_EQ(Component(h).cue, 0u);
    EXPECT_EQ(memory::Load8(DrawOf(h) + kDrawObjectFlagA), k.a);
    EXPECT_EQ(memory::Load8(DrawOf(h) + kDrawObjectFlagB), 0);
    EXPECT_EQ(memory::Load8(DrawOf(h) + kDrawObjectFlagC), k.c);
  }
  EXPECT_TRUE(cueSizes.empty());
  // Levels of 0 and below leave a hero alone.
  for (int32_t level : {0, -3}) {
    const uint32_t h = Hero(0);
    EXPECT_FALSE(Attach(h, level));
    EXPECT_TRUE(Attached(h).empty());
    EXPECT_EQ(memory::Load8(DrawOf(h) + kDrawObjectFlagA), 0x7E);
  }
}

// Elsewhere the component holds a glowing cue, even at level 0.
TEST_F(RenderFlagsAttachTest, ElsewhereTheOwnerGlowsThroughACue) {
  EXPECT_TRUE(Attach(owner, 0));
  ASSERT_EQ(cues.size(), 1u);
  // A reference into the vector, which the next cue may reallocate, so read q before attaching to
  // another owner.
  const CueArgs& q = cues[0];
  EXPECT_EQ(cueSizes, std::vector<uint32_t>{48});
  EXPECT_EQ(q.target, owner);
  EXPECT_EQ(q.colour, 0x0832FA32u);
  EXPECT_EQ(q.low, 8);
  EXPECT_EQ(q.high, 32);
  EXPECT_EQ(q.rate, kRenderFlagsCueRate());
  EXPECT_EQ(q.bounce, 1);
  EXPECT_EQ(q.stop, 1);
  EXPECT_EQ(Component(owner).cue, q.storage);
  EXPECT_EQ(Component(owner).flags & kFlagBits, 0x01);
  const uint32_t other = NewOwner();
  EXPECT_TRUE(Attach(other, 7));
  // 7 & 3 = 3 gives mode bits 0x0C; with active 0x01 and no attached bit that is 0x0D.
  EXPECT_EQ(Component(other).flags & kFlagBits, 0x0D);
  // No storage for the cue: the component comes without one.
  failCue = true;
  const uint32_t third = NewOwner();
  EXPECT_TRUE(Attach(third, 1));
  EXPECT_EQ(Component(third).cue, 0u);
  EXPECT_EQ(cues.size(), 2u);
}

// A second attach only re-arms the first; deleting takes the cue with it.
TEST_F(RenderFlagsAttachTest, ASecondAttachReArmsAndDeletingFreesTheCue) {
  ASSERT_TRUE(Attach(owner, 2));
  const uint32_t first = Attached(owner).front();
  memory::Ref<RenderFlagsComponent>(first).flags &= 0xFE;
  const int allocated = allocations;
  EXPECT_FALSE(Attach(owner, 3));
  EXPECT_EQ(allocations, allocated);
  // 0x08 | 0x01: mode 2 from the first attach survives, as the re-arm ignores the new level 3.
  EXPECT_EQ(memory::Ref<RenderFlagsComponent>(first).flags & kFlagBits, 0x09);
  const uint32_t cue = memory::Ref<RenderFlagsComponent>(first).cue;
  // The faked constructor writes no vtable, so the cue gets a one-entry table here; without it the
  // destructor's call through slot 0 would go to whatever the block holds.
  memory::Store32(cue, Alloc(4));
  memory::Store32(memory::Load32(cue), cueDelete);
  EXPECT_EQ(Slot20(first, 1), first);
  EXPECT_EQ(cueDeletes, (std::vector<std::pair<uint32_t, uint32_t>>{{cue, 1}}));
  EXPECT_TRUE(Attached(owner).empty());
  // The cue is absent because its faked destructor records the call and frees nothing.
  EXPECT_EQ(freed, std::vector<uint32_t>{first});
  // A refused add deletes the new one, and a component without a cue deletes none.
  refuseAdds = true;
  const uint32_t h = Hero(0);
  EXPECT_FALSE(Attach(h, 1));
  EXPECT_EQ(freed.size(), 2u);
  EXPECT_EQ(cueDeletes.size(), 1u);
}

}  // namespace
}  // namespace components
