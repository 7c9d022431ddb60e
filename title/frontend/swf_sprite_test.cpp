#include "title/frontend/swf_sprite.h"

#include <cstdio>
#include <string>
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
    const uint32_t s = AllocFilled(sizeof(SwfSprite));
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

// The forwarding operations, through the sprite's table and by their entries: each reaches its
// instance with the instance routine the class names, and does nothing for a sprite without an
// instance.
TEST_F(SwfSpriteTest, ForwardingOperationsReachTheInstanceOrNothing) {
  std::vector<std::string> log;
  const auto hex = [](uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return std::string(b);
  };
  uint32_t holder = 0;
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfDisplayListHitTestAt, [&](uint32_t list, int32_t event) {
    log.push_back("hit " + hex(list) + " " + std::to_string(event));
    return holder;
  });
  Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kRunActionsAt, [&](uint32_t t, uint32_t first) {
    log.push_back("run " + hex(t) + " " + hex(first));
  });
  Fake<Thiscall, void(uint32_t)>(kSwfRewindAt, [&](uint32_t t) { log.push_back("rewind " + hex(t)); });
  Fake<Thiscall, void(uint32_t)>(kSwfDisplayListClearAt, [&](uint32_t t) { log.push_back("clear " + hex(t)); });
  Fake<Thiscall, void(uint32_t)>(kSwfInstanceDestroyAt, [&](uint32_t t) { log.push_back("destroy " + hex(t)); });
  const uint32_t sprite = Sprite(5, 2), bare = Sprite(6, 2);
  memory::Ref<SwfSprite>(bare).instance = 0;
  const std::string t = hex(memory::Ref<SwfSprite>(sprite).instance);
  const uint32_t withActions = Alloc(sizeof(SwfAction)), withoutActions = Alloc(sizeof(SwfAction));
  memory::Ref<SwfAction>(withActions).next = 0xAC70;
  memory::Ref<SwfAction>(withoutActions).next = 0;
  for (uint32_t self : {sprite, bare})
    for (bool byEntry : {false, true}) {
      const bool has = self == sprite;
      const auto at = [&](uint32_t slot, uint32_t entry) { return byEntry ? entry : SwfCharacterSlotAddress(self, slot); };
      // An event: the hit test's holder runs its actions when it has any.
      for (uint32_t h : {withActions, withoutActions, 0u}) {
        log.clear();
        holder = h;
        EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(at(kSwfSlotHandleEvent, FrontEndEntry(0x244)), self, 0x31)),
                  0u);
        std::vector<std::string> expected;
        if (has) expected.push_back("hit " + t + " 49");
        if (has && h == withActions) expected.push_back("run " + t + " AC70");
        EXPECT_EQ(log, expected) << has << " " << hex(h);
      }
      const struct {
        uint32_t slot, entry;
        const char* name;
      } plain[] = {{kSwfSlotRewind, FrontEndEntry(0x247), "rewind"},
                   {kSwfSlotClearDisplay, FrontEndEntry(0x248), "clear"},
                   {kSwfSlotReleaseDisplay, FrontEndEntry(0x249), "destroy"}};
      for (const auto& k : plain) {
        log.clear();
        Call<Thiscall, void(uint32_t)>(at(k.slot, k.entry), self);
        EXPECT_EQ(log, has ? std::vector<std::string>{std::string(k.name) + " " + t} : std::vector<std::string>{})
            << k.name << " " << byEntry;
      }
      EXPECT_EQ(c.esp, kStackTop);
    }
}

// The alpha: taken from the instance's properties when they carry one, with no alpha add.
TEST_F(SwfSpriteTest, ApplyAlphaTakesTheInstancesAlpha) {
  const uint32_t sprite = Sprite(5, 2), bare = Sprite(6, 2);
  memory::Ref<SwfSprite>(bare).instance = 0;
  const uint32_t transform = Alloc(sizeof(SwfColorTransform));
  bool byEntry = false;
  const auto reset = [&] {
    memory::Ref<SwfColorTransform>(transform) = {1.5f, 1.25f, 1.125f, 0.75f, 10.0f, 20.0f, 30.0f, 40.0f, 0, {}};
  };
  const auto apply = [&](uint32_t self) {
    reset();
    Call<Thiscall, void(uint32_t, uint32_t)>(byEntry ? FrontEndEntry(0x246) : SwfCharacterSlotAddress(self, kSwfSlotApplyAlpha),
                                             self, transform);
    return memory::Ref<SwfColorTransform>(transform);
  };
  SwfSpriteInstance& t = Timeline(sprite);
  // No properties, properties without an alpha, no instance: nothing changes.
  t.properties = 0;
  EXPECT_EQ(apply(sprite).mulAlpha, 0.75f);
  const uint32_t properties = Alloc(sizeof(SwfDisplayProperties));
  memory::Ref<SwfDisplayProperties>(properties) = {};
  t.properties = properties;
  EXPECT_EQ(apply(sprite).addAlpha, 40.0f);
  EXPECT_EQ(apply(bare).mulAlpha, 0.75f);
  const uint32_t alpha = Alloc(4);
  memory::StoreF32(alpha, 0.375f);
  memory::Ref<SwfDisplayProperties>(properties).alpha = alpha;
  for (bool entry : {false, true}) {
    byEntry = entry;
    const SwfColorTransform after = apply(sprite);
    EXPECT_EQ(after.mulAlpha, 0.375f);
    EXPECT_EQ(after.addAlpha, 0.0f);
    EXPECT_EQ(after.mulRed, 1.5f);
    EXPECT_EQ(after.mulBlue, 1.125f);
    EXPECT_EQ(after.addBlue, 30.0f);
  }
}

}  // namespace
}  // namespace frontend
