/*
 * Drives ApplyRenderFlags, Draw and Update by guest address on one prepared component, setting its
 * flag byte directly instead of attaching it. The fixture gives the owner fake objects for the
 * questions the component asks, and a shared log shows which of their methods ran and in what
 * order. The switches present, ends and watchOn are read when a fake is called, so a case sets
 * them before Update.
 */
#include "title/components/render_flags_component.h"

#include <string>
#include <vector>

#include "title/components/sparkle_edge_trail.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kRenderFlagsTestApplyAt = 0x29490;
constexpr uint32_t kRenderFlagsTestDrawAt = 0x294D8;
constexpr uint32_t kRenderFlagsTestUpdateAt = 0x29543;

class RenderFlagsTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    draw = MakeObject(1, 64);
    memory::Store32(owner + kOwnerDrawObject, draw);
    render = MakeObject(2, 64);
    presence = MakeObject(3, 16);
    ending = MakeObject(4, 16);
    list = MakeObject(5, 16);
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(1, 1), [this](uint32_t self) {
      EXPECT_EQ(self, draw);
      log.push_back("draw object");
      return 0x2468u;
    });
    Answers(0, 38, owner, render);
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(2, 9), [this](uint32_t part) {
      EXPECT_EQ(part, render);
      log.push_back("get colour");
      // The colour bits are all set, so one that Draw failed to replace would show in the tint,
      // next to the alpha 0x80 it must keep.
      return 0x80FFFFFFu;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(SlotOf(2, 10), [this](uint32_t part, uint32_t colour) {
      EXPECT_EQ(part, render);
      tints.push_back(colour);
      log.push_back("tint");
    });
    Answers(0, 36, owner, presence);
    Fake<Thiscall, bool(uint32_t)>(SlotOf(3, 6), [this](uint32_t p) {
      EXPECT_EQ(p, presence);
      log.push_back("presence");
      return present;
    });
    Answers(0, 37, owner, ending);
    Fake<Thiscall, bool(uint32_t)>(SlotOf(4, 8), [this](uint32_t e) {
      EXPECT_EQ(e, ending);
      log.push_back("ending");
      return ends;
    });
    Answers(0, 41, owner, list);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotOf(5, 2), [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, 0x1DD750u);
      log.push_back("find");
      // Update compares the result with zero and does not follow it, so 0x5000 need not point at
      // anything.
      return watchOn ? 0x5000u : 0u;
    });
    flags = MakeComponent(sizeof(RenderFlagsComponent));
  }
  void SetFlags(uint8_t f) { memory::Ref<RenderFlagsComponent>(flags).flags = f; }
  uint8_t Flags() const { return memory::Ref<RenderFlagsComponent>(flags).flags; }
  void PrefillDrawFlags() {
    for (uint32_t b = 47; b <= 51; ++b) memory::Store8(draw + b, 0x77);
  }
  std::vector<uint8_t> DrawFlags() const {
    return {memory::Load8(draw + 48), memory::Load8(draw + 49), memory::Load8(draw + 50)};
  }
  // The value 0x12 is arbitrary: Update leaves that parameter unnamed and cannot read it.
  uint8_t Update() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kRenderFlagsTestUpdateAt, flags, 0x12u); }

  uint32_t draw = 0, render = 0, presence = 0, ending = 0, list = 0, flags = 0;
  bool present = true, ends = false, watchOn = false;
  std::vector<uint32_t> tints;
};

TEST_F(RenderFlagsTest, TheRenderModeOrAChannelWatchSetTheDrawObjectsFlags) {
  struct Case {
    uint8_t flags;
    std::vector<uint8_t> drawFlags;
  };
  // 0x1F holds mode 3, which alone leaves C at 0 as in the 0x0D case; the channel bit makes it 1.
  // 0xE3 is mode 0 with the upper three bits set, which must not count.
  const Case cases[] = {
      {0x01, {0, 0, 0}}, {0x05, {1, 0, 0}}, {0x09, {1, 0, 1}}, {0x0D, {1, 0, 0}},
      {0x11, {1, 0, 1}}, {0x1F, {1, 0, 1}}, {0xE3, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.flags));
    SetFlags(k.flags);
    PrefillDrawFlags();
    Call<Thiscall, void(uint32_t)>(kRenderFlagsTestApplyAt, flags);
    EXPECT_EQ(DrawFlags(), k.drawFlags);
    EXPECT_EQ(memory::Load8(draw + 47), 0x77);
    EXPECT_EQ(memory::Load8(draw + 51), 0x77);
    EXPECT_EQ(Flags(), k.flags);
  }
}

TEST_F(RenderFlagsTest, AttachedModeDrawsThroughTheDrawObjectAndNeverTints) {
  struct Case {
    uint8_t flags;
    std::vector<std::string> log;
    uint32_t tint;
  };
  // 0x13 and 0x1B are attached with the channel bit, where Draw returns without drawing. 0x0C
  // lacks the active bit and still tints, because Draw does not test it. 0x11 shows that the
  // channel bit alone causes no tint outside attached mode.
  const Case cases[] = {
      {0x03, {"draw object"}, 0},
      {0x0F, {"draw object"}, 0},
      {0x13, {}, 0},
      {0x1B, {}, 0},
      {0x09, {"get colour", "tint"}, 0x800C3E0C},
      {0x0C, {"get colour", "tint"}, 0x800C3E0C},
      {0x01, {}, 0},
      {0x11, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.flags));
    SetFlags(k.flags);
    log.clear();
    tints.clear();
    // Draw pops its own return address on one path and leaves that to the draw object on the
    // other; a mismatch would move esp.
    const uint32_t esp = c.esp;
    const uint32_t eax = Call<Thiscall, uint32_t(uint32_t)>(kRenderFlagsTestDrawAt, flags);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(log, k.log);
    if (k.log == std::vector<std::string>{"draw object"}) EXPECT_EQ(eax, 0x2468u);
    if (k.tint) EXPECT_EQ(tints, std::vector<uint32_t>{k.tint});
  }
}

TEST_F(RenderFlagsTest, AttachedModeFollowsTheChannelWatchAndEndsWithTheAttachment) {
  struct Case {
    const char* name;
    uint8_t flags;
    bool present, watch;
    uint8_t result, flagsAfter;
    std::vector<uint8_t> drawFlags;  // empty: left as they were
  };
  // When the watch goes, 0x1B becomes 0x0B and mode 2 writes the same 1, 0, 1 as the channel did,
  // so it is the 0x77 prefill that proves a write took place. An empty list expects the prefill to
  // survive: Update applies nothing when bit and watch agree or when presence fails.
  const Case cases[] = {
      {"a watch arrives", 0x0B, true, true, 1, 0x1B, {1, 0, 1}},
      {"the watch goes", 0x1B, true, false, 1, 0x0B, {1, 0, 1}},
      {"the watch goes, mode 3", 0x1F, true, false, 1, 0x0F, {1, 0, 0}},
      {"the watch stays", 0x1B, true, true, 1, 0x1B, {}},
      {"no watch stays so", 0x07, true, false, 1, 0x07, {}},
      {"detached ends", 0x1B, false, true, 0, 0x1B, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetFlags(k.flags);
    present = k.present;
    watchOn = k.watch;
    PrefillDrawFlags();
    deletes.clear();
    EXPECT_EQ(Update(), k.result);
    EXPECT_EQ(Flags(), k.flagsAfter);
    EXPECT_EQ(DrawFlags(), (k.drawFlags.empty() ? std::vector<uint8_t>{0x77, 0x77, 0x77} : k.drawFlags));
    EXPECT_EQ(deletes.size(), k.result ? 0u : 1u);
    if (!k.result) EXPECT_TRUE(DeletedLast());
  }
}

TEST_F(RenderFlagsTest, OutsideAttachedModeTheOwnersEndFlagEndsIt) {
  // Active, mode 1, not attached: the log must show the end question and neither the presence
  // question nor the list lookup.
  SetFlags(0x05);
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(log, std::vector<std::string>{"ending"});
  ends = true;
  log.clear();
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"ending", "delete"}));
  // An inactive component goes before anything is asked.
  SetFlags(0x1E);
  log.clear();
  deletes.clear();
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(log, std::vector<std::string>{"delete"});
}

}  // namespace
}  // namespace components
