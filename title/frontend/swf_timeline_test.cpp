#include "title/frontend/swf_timeline.h"

#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_sprite.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class SwfTimelineTest : public swf_testing::SwfTest {
 protected:
  static constexpr uint16_t kTimelineFrames = 10;

  void SetUp() override {
    SwfTest::SetUp();
    timeline = New<SwfSpriteInstance>();
    SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
    t.frameCount = kTimelineFrames;
    t.frames = Alloc(kTimelineFrames * sizeof(SwfFrame));
    t.visible = 1;
    t.looping = 1;
    // Every frame holds one action command whose list is tagged with its frame number.
    for (uint32_t f = 0; f < kTimelineFrames; ++f) {
      const uint32_t command = New<SwfFrameCommand>();
      memory::Ref<SwfFrameCommand>(command).kind = kSwfActions;
      memory::Ref<SwfFrameCommand>(command).actions = 0x7000 + f;
      memory::Ref<SwfFrame>(t.frames + f * sizeof(SwfFrame)).firstCommand = command;
    }
    Fake<Cdecl, void(uint32_t, uint32_t)>(kRunActionsAt, [this](uint32_t self, uint32_t first) {
      EXPECT_EQ(self, timeline);
      ran.push_back(first - 0x7000);
    });
    Fake<Thiscall, void(uint32_t)>(kSwfDisplayListClearAt, [this](uint32_t self) { clears.push_back(self); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t)>(
        kSwfDisplayListPlaceAt,
        [this](uint32_t self, uint32_t ch, uint16_t depth, uint32_t m, uint32_t t, int32_t ratio, uint16_t clip) {
          placed.push_back({ch, depth, m, t, ratio, clip});
        });
  }
  uint32_t FirstCommand(uint16_t f) {
    return memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(timeline).frames + f * sizeof(SwfFrame)).firstCommand;
  }

  uint32_t timeline = 0;
  std::vector<uint32_t> ran, clears;
  std::vector<std::tuple<uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t>> placed;
};

TEST_F(SwfTimelineTest, GotoFrameClampsToTheLastFrameAndStopsThere) {
  Call<Thiscall, void(uint32_t, uint16_t, uint8_t)>(kSwfGotoFrameAt, timeline, 1000, 1);
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  EXPECT_EQ(t.nextFrame, 9);
  EXPECT_EQ(t.currentFrame, 0);
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(t.gotoFlag, 1);
  EXPECT_EQ(t.gotoState, 3);
  EXPECT_EQ(clears, std::vector<uint32_t>{timeline});
  EXPECT_TRUE(ran.empty());  // a seek runs no actions
  // The next advance shows frame 9 with its actions and stops.
  t.startTime = 100;
  t.framePeriod = 50;
  SwfCurrentTime = 151;
  Call<Thiscall, void(uint32_t)>(kSwfTimelineTickAt, timeline);
  EXPECT_EQ(t.currentFrame, 9);
  EXPECT_EQ(ran, std::vector<uint32_t>{9});
  EXPECT_EQ(t.playing, 0);
  EXPECT_EQ(t.nextFrame, 9);
  EXPECT_EQ(t.startTime, 151u);
}

TEST_F(SwfTimelineTest, TickNeedsMoreThanAPeriod) {
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  t.playing = 1;
  t.currentFrame = 2;
  t.nextFrame = 3;
  t.startTime = 1000;
  t.framePeriod = 40;
  SwfCurrentTime = 1040;
  Call<Thiscall, void(uint32_t)>(kSwfTimelineTickAt, timeline);
  EXPECT_EQ(t.currentFrame, 2);
  EXPECT_TRUE(ran.empty());
  SwfCurrentTime = 1041;
  Call<Thiscall, void(uint32_t)>(kSwfTimelineTickAt, timeline);
  EXPECT_EQ(t.currentFrame, 3);
  EXPECT_EQ(t.nextFrame, 4);
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(ran, std::vector<uint32_t>{3});
}

TEST_F(SwfTimelineTest, NothingRunsWhileAScreenRequestWaits) {
  FrontEndScreenRequestPending = 1;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, 3, 1)), 0);
  EXPECT_TRUE(ran.empty());
  FrontEndScreenRequestPending = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, kTimelineFrames, 1)), 0);
  EXPECT_TRUE(ran.empty());
}

TEST_F(SwfTimelineTest, PlaceTakesOnlyTheFlaggedParts) {
  const uint32_t character = New<SwfCharacter>();
  memory::Ref<SwfCharacter>(character).kind = kSwfShape;
  const uint32_t first = New<SwfFrameCommand>();
  const uint32_t second = New<SwfFrameCommand>();
  SwfFrameCommand& a = memory::Ref<SwfFrameCommand>(first);
  a = {};
  a.kind = kSwfPlaceObject2;
  a.character = character;
  a.depth = 5;
  a.flags = kSwfPlaceHasCharacter | kSwfPlaceHasMatrix | kSwfPlaceHasClipDepth;
  a.ratio = 33;
  a.clipDepth = 10;
  a.next = second;
  SwfFrameCommand& b = memory::Ref<SwfFrameCommand>(second);
  b = {};
  b.kind = kSwfPlaceObject2;
  b.depth = 6;
  b.flags = kSwfPlaceHasColorTransform;
  b.clipDepth = 12;
  const uint32_t named = New<SwfFrameCommand>();
  memory::Ref<SwfFrameCommand>(named).kind = kSwfPlaceObject2;
  memory::Ref<SwfFrameCommand>(named).character = character;
  memory::Ref<SwfFrameCommand>(named).flags = kSwfPlaceHasCharacter | kSwfPlaceHasName;
  memory::Ref<SwfFrameCommand>(second).next = named;
  memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(timeline).frames + 2 * sizeof(SwfFrame)).firstCommand = first;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, 2, 1)), 1);
  using Placed = std::tuple<uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t>;
  // The named placement of a shape is dropped.
  EXPECT_EQ(placed, (std::vector<Placed>{{character, 5, first + 16, 0, 33, 10}, {0, 6, 0, second + 40, 0, 0}}));
}

TEST_F(SwfTimelineTest, JumpToFrameClampsAndMakesTheFrameCurrent) {
  Call<Thiscall, void(uint32_t, uint16_t, int32_t)>(kSwfJumpToFrameAt, timeline, 70, 1);
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  EXPECT_EQ(t.currentFrame, 9);
  EXPECT_EQ(t.nextFrame, 9);
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(t.gotoFlag, 1);
  const uint32_t empty = New<SwfSpriteInstance>();
  Call<Thiscall, void(uint32_t, uint16_t, uint8_t)>(kSwfGotoFrameAt, empty, 3, 0);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(empty).playing, 0);
  EXPECT_EQ(clears, std::vector<uint32_t>{timeline});  // only the first timeline sought
}

}  // namespace
}  // namespace frontend
