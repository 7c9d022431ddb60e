#include "title/frontend/swf_sprite.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;

class SwfSpriteTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    Fake<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, [this](uint32_t self, uint16_t frame, uint8_t run) {
      runFrames.push_back({self, frame, run});
      return uint8_t(1);
    });
    Fake<Thiscall, void(uint32_t)>(kSwfInstanceClearAt, [this](uint32_t self) { cleared.push_back(self); });
    Fake<Thiscall, void(uint32_t)>(kSwfInstanceDestructAt, [this](uint32_t self) { destructed.push_back(self); });
  }
  uint32_t Sprite(uint16_t id, uint16_t frames) {
    const uint32_t s = Alloc(sizeof(SwfSprite));
    return Call<Thiscall, uint32_t(uint32_t, uint16_t, uint16_t)>(kSwfSpriteConstructAt, s, id, frames);
  }
  SwfSpriteInstance& Timeline(uint32_t sprite) {
    return memory::Ref<SwfSpriteInstance>(memory::Ref<SwfSprite>(sprite).instance);
  }
  void Tick(uint32_t sprite) {
    Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(sprite, kSwfSlotTick), sprite);
  }
  std::vector<std::vector<uint32_t>> runFrames;
  std::vector<uint32_t> cleared, destructed;
};

TEST_F(SwfSpriteTest, CloneCopiesTheTimelineNameAndClipRectangle) {
  const uint32_t source = Sprite(0x2A, 3);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetNameAt, memory::Ref<SwfSprite>(source).instance, AllocString("menu"));
  Call<Thiscall, void(uint32_t, float, float, float, float)>(kSwfCharacterSetClipRectAt, source, 1.0f, 2.0f, 3.0f, 4.0f);
  Timeline(source).framePeriod = 83;

  const uint32_t unnamed = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kSwfSpriteCloneAt, Alloc(sizeof(SwfSprite)),
                                                                                  source, 0);
  const SwfSprite& u = memory::Ref<SwfSprite>(unnamed);
  EXPECT_EQ(u.base.kind, kSwfSprite);
  EXPECT_EQ(u.base.id, 0x2A);
  EXPECT_EQ(u.base.vtable, SwfSpriteOps::Vtable());
  ASSERT_NE(u.instance, memory::Ref<SwfSprite>(source).instance);
  EXPECT_EQ(Timeline(unnamed).frameCount, 3);
  EXPECT_EQ(Timeline(unnamed).framePeriod, 83u);
  EXPECT_EQ(Timeline(unnamed).owner, unnamed);
  EXPECT_EQ(Timeline(unnamed).ownerSprite, unnamed);
  EXPECT_EQ(Text(Timeline(unnamed).name), "menu");  // the source's name, copied
  EXPECT_NE(Timeline(unnamed).name, Timeline(source).name);
  // The source's clip rectangle: x0 1, x1 3, y0 2, y1 4.
  EXPECT_EQ(u.base.hasClipRect, 1);
  EXPECT_EQ(u.base.clipRect[0], 1.0f);
  EXPECT_EQ(u.base.clipRect[1], 3.0f);
  EXPECT_EQ(u.base.clipRect[2], 2.0f);
  EXPECT_EQ(u.base.clipRect[3], 4.0f);

  const uint32_t named = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kSwfSpriteCloneAt, Alloc(sizeof(SwfSprite)),
                                                                                source, AllocString("slot2"));
  EXPECT_EQ(Text(Timeline(named).name), "slot2");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SwfCharacterSlotAddress(named, kSwfSlotName), named)), Timeline(named).name);
}

TEST_F(SwfSpriteTest, TickAdvancesWhenThePeriodHasPassedAndAlwaysTicksChildren) {
  const uint32_t sprite = Sprite(5, 1);
  const uint32_t timeline = memory::Ref<SwfSprite>(sprite).instance;
  // A child whose tick is counted.
  const uint32_t child = Sprite(6, 2);
  int childTicks = 0;
  const uint32_t childTable = Alloc(4 * kSwfSlotCount);
  for (uint32_t s = 0; s < kSwfSlotCount; ++s) PlantU32(childTable + 4 * s, SwfCharacterSlotAddress(child, s));
  PlantU32(childTable + 4 * kSwfSlotTick, swf_testing::SwfTestEntry(0));
  Fake<Thiscall, void(uint32_t)>(swf_testing::SwfTestEntry(0), [&](uint32_t self) {
    EXPECT_EQ(self, child);
    ++childTicks;
  });
  memory::Store32(child, childTable);

  SwfSpriteInstance& t = Timeline(sprite);
  t.framePeriod = 100;
  struct Case {
    uint32_t start, now;
    bool advances;
  } cases[] = {{1000, 1100, false}, {1000, 1101, true}, {1000, 900, false}};
  for (const Case& k : cases) {
    // Frame 0 clears the display list before it runs: the child is placed again for each case.
    Call<Thiscall, void(uint32_t, uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t)>(
        kSwfDisplayListPlaceAt, timeline, child, 4, 0x100, 0x200, 0, 0);
    runFrames.clear();
    trimmed.clear();
    childTicks = 0;
    Timeline(sprite).playing = 1;
    Timeline(sprite).startTime = k.start;
    Timeline(sprite).currentFrame = 0;
    Timeline(sprite).nextFrame = 0;
    SwfCurrentTime = k.now;
    Tick(sprite);
    EXPECT_EQ(childTicks, k.advances ? 0 : 1);
    if (!k.advances) {
      EXPECT_TRUE(runFrames.empty()) << k.now;
      EXPECT_EQ(Timeline(sprite).startTime, k.start);
      EXPECT_EQ(Timeline(sprite).playing, 1);
      continue;
    }
    // One frame: it runs frame 0 with its actions, clears the display first and stops.
    EXPECT_EQ(runFrames, (std::vector<std::vector<uint32_t>>{{timeline, 0, 1}}));
    EXPECT_EQ(trimmed.size(), 1u);
    EXPECT_EQ(Timeline(sprite).startTime, k.now);
    EXPECT_EQ(Timeline(sprite).playing, 0);
    EXPECT_EQ(Timeline(sprite).nextFrame, Timeline(sprite).currentFrame);
  }
}

TEST_F(SwfSpriteTest, DrawPushesDrawsAndPopsOnlyWhenThePushIsTaken) {
  const uint32_t sprite = Sprite(7, 2);
  const uint32_t timeline = memory::Ref<SwfSprite>(sprite).instance;
  const uint32_t kSpriteDrawEntry = Alloc(16), kSpriteDrawMatrix = Alloc(24), kSpriteDrawTransform = Alloc(64);
  for (const uint8_t taken : {uint8_t(1), uint8_t(0)}) {
    std::vector<std::vector<uint32_t>> pushes, draws, pops;
    Fake<guest::Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSwfDrawContextPushAt, [&](uint32_t list, uint32_t entry, uint32_t matrix, uint32_t transform) {
          pushes.push_back({list, entry, matrix, transform});
          return taken;
        });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfTickAndDrawAt, [&](uint32_t self, uint32_t m, uint32_t t) {
      draws.push_back({self, m, t});
    });
    Fake<guest::Cdecl, void(uint32_t, uint32_t, uint32_t)>(kSwfDrawContextPopAt, [&](uint32_t a, uint32_t m, uint32_t t) {
      pops.push_back({a, m, t});
    });
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(sprite, kSwfSlotDraw), sprite,
                                                                 kSpriteDrawEntry, kSpriteDrawMatrix, kSpriteDrawTransform);
    EXPECT_EQ(pushes, (std::vector<std::vector<uint32_t>>{
                          {timeline, kSpriteDrawEntry, kSpriteDrawMatrix, kSpriteDrawTransform}}));
    if (taken) {
      EXPECT_EQ(draws, (std::vector<std::vector<uint32_t>>{{timeline, kSpriteDrawMatrix, kSpriteDrawTransform}}));
      EXPECT_EQ(pops, (std::vector<std::vector<uint32_t>>{{0, 0, 0}}));
    } else {
      // Nested too deep: nothing is drawn and nothing is popped.
      EXPECT_TRUE(draws.empty());
      EXPECT_TRUE(pops.empty());
    }
  }
}

TEST_F(SwfSpriteTest, DeletingTheSpriteDestroysItsTimeline) {
  const uint32_t sprite = Sprite(9, 2);
  const uint32_t timeline = memory::Ref<SwfSprite>(sprite).instance;
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(sprite, kSwfSlotDelete), sprite, 1);
  EXPECT_EQ(cleared, (std::vector<uint32_t>{timeline}));
  EXPECT_EQ(destructed, (std::vector<uint32_t>{timeline}));
  EXPECT_EQ(freed, (std::vector<uint32_t>{timeline, sprite}));
  EXPECT_EQ(memory::Ref<SwfSprite>(sprite).instance, 0u);
  EXPECT_EQ(memory::Ref<SwfSprite>(sprite).base.vtable, SwfCharacterBaseVtable());
}

}  // namespace
}  // namespace frontend
