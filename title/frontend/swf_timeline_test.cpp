/*
 * Drives the timeline routines through their guest addresses and checks both the record's fields
 * and the calls that leave the code. SwfTimelineTest builds a ten-frame timeline whose actions
 * carry their frame number, and records actions, display list clears and placements in separate
 * vectors. SwfTimelineWorkTest instead sends the release and creation routines to fakes that write
 * one shared log, so the order across routines is compared too. In the first fixture an entry in
 * clears mostly stands for one seek, and an empty ran shows that no actions were executed. Tests
 * that reach further routines install their own fakes first.
 */
#include "title/frontend/swf_timeline.h"

#include <cstdio>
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

// Fixture for playback state. Its fakes stand in for running actions, clearing the display list
// and placing characters; frame advance, seeking and go-to handling are the real routines, reached
// by address.
class SwfTimelineTest : public swf_testing::SwfTest {
 protected:
  // Frames are 0 to 9, so 9 is the clamp target and 10 the first number out of range.
  static constexpr uint16_t kTimelineFrames = 10;

  void SetUp() override {
    SwfTest::SetUp();
    timeline = New<SwfSpriteInstance>();
    SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
    t.frameCount = kTimelineFrames;
    t.frames = Alloc(kTimelineFrames * sizeof(SwfFrame));
    t.visible = 1;
    // With the looping bit set, Tick does not stop at the last frame, so a stop seen in a test
    // comes from the go-to flag.
    t.looping = 1;
    // Every frame holds one action command whose list is tagged with its frame number.
    for (uint32_t f = 0; f < kTimelineFrames; ++f) {
      const uint32_t command = New<SwfFrameCommand>();
      memory::Ref<SwfFrameCommand>(command).kind = kSwfActions;
      // The value is a tag, never followed as an address: the fake below subtracts 0x7000 again,
      // so frame 9 is recorded as 9.
      memory::Ref<SwfFrameCommand>(command).actions = 0x7000 + f;
      memory::Ref<SwfFrame>(t.frames + f * sizeof(SwfFrame)).firstCommand = command;
    }
    // Expecting self to be the timeline also catches actions being run on some other record.
    Fake<Cdecl, void(uint32_t, uint32_t)>(kRunActionsAt, [this](uint32_t self, uint32_t first) {
      EXPECT_EQ(self, timeline);
      ran.push_back(first - 0x7000);
    });
    // SeekFrame clears the list once however many frames it replays, so seeking frame 9 leaves one
    // entry here, not ten.
    Fake<Thiscall, void(uint32_t)>(kSwfDisplayListClearAt, [this](uint32_t self) { clears.push_back(self); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t)>(
        kSwfDisplayListPlaceAt,
        [this](uint32_t self, uint32_t ch, uint16_t depth, uint32_t m, uint32_t t, int32_t ratio, uint16_t clip) {
          // Matrix and transform are stored as addresses, which lets a test see that they point
          // into the command.
          placed.push_back({ch, depth, m, t, ratio, clip});
        });
  }
  uint32_t FirstCommand(uint16_t f) {
    return memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(timeline).frames + f * sizeof(SwfFrame)).firstCommand;
  }

  uint32_t timeline = 0;
  std::vector<uint32_t> ran, clears;
  // Order of a tuple: character, depth, matrix address, transform address, ratio, clip depth.
  std::vector<std::tuple<uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t>> placed;
};

// Follows a stopping go-to through both halves: the call itself, which shows the content, and the
// advance that makes the frame current, runs its actions and stops.
TEST_F(SwfTimelineTest, GotoFrameClampsToTheLastFrameAndStopsThere) {
  Call<Thiscall, void(uint32_t, uint16_t, uint8_t)>(kSwfGotoFrameAt, timeline, 1000, 1);
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  EXPECT_EQ(t.nextFrame, 9);
  // The go-to leaves the current frame alone; it is the advance that takes over nextFrame.
  EXPECT_EQ(t.currentFrame, 0);
  // Still playing despite the stop request, because the advance has to happen once before it can
  // stop.
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(t.gotoFlag, 1);
  EXPECT_EQ(t.gotoState, 3);
  EXPECT_EQ(clears, std::vector<uint32_t>{timeline});
  EXPECT_TRUE(ran.empty());  // a seek runs no actions
  // The next advance shows frame 9 with its actions and stops.
  t.startTime = 100;
  t.framePeriod = 50;
  // 151 - 100 = 51, just over the period of 50.
  SwfCurrentTime = 151;
  Call<Thiscall, void(uint32_t)>(kSwfTimelineTickAt, timeline);
  EXPECT_EQ(t.currentFrame, 9);
  EXPECT_EQ(ran, std::vector<uint32_t>{9});
  EXPECT_EQ(t.playing, 0);
  // Stopping pulls nextFrame back to the shown frame.
  EXPECT_EQ(t.nextFrame, 9);
  EXPECT_EQ(t.startTime, 151u);
}

// Checks both sides of the period: an elapsed 40 against a period of 40 leaves the frame alone,
// and 41 moves it by one.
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
  // The real advance moves nextFrame on as well, and playback continues since neither stop
  // condition holds.
  EXPECT_EQ(t.nextFrame, 4);
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(ran, std::vector<uint32_t>{3});
}

// Covers the two early returns of RunFrame, each of which has to answer 0 and run nothing.
TEST_F(SwfTimelineTest, NothingRunsWhileAScreenRequestWaits) {
  FrontEndScreenRequestPending = 1;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, 3, 1)), 0);
  EXPECT_TRUE(ran.empty());
  // Cleared again so that the second 0 can come only from the range check: frame 10 of a 10-frame
  // timeline.
  FrontEndScreenRequestPending = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, kTimelineFrames, 1)), 0);
  EXPECT_TRUE(ran.empty());
}

// Three placements share one frame: one with a character, matrix and clip depth, one with just a
// colour transform, and a named shape. What reaches the display list shows which fields were
// honoured.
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
  // Given without a flag of its own, and still expected in the result.
  a.ratio = 33;
  a.clipDepth = 10;
  a.next = second;
  SwfFrameCommand& b = memory::Ref<SwfFrameCommand>(second);
  b = {};
  b.kind = kSwfPlaceObject2;
  b.depth = 6;
  b.flags = kSwfPlaceHasColorTransform;
  // Its flag is not set, so the placement has to receive 0 in place of 12.
  b.clipDepth = 12;
  const uint32_t named = New<SwfFrameCommand>();
  memory::Ref<SwfFrameCommand>(named).kind = kSwfPlaceObject2;
  memory::Ref<SwfFrameCommand>(named).character = character;
  memory::Ref<SwfFrameCommand>(named).flags = kSwfPlaceHasCharacter | kSwfPlaceHasName;
  memory::Ref<SwfFrameCommand>(second).next = named;
  // Replaces the action command of frame 2 with the chain first, second, named.
  memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(timeline).frames + 2 * sizeof(SwfFrame)).firstCommand = first;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, 2, 1)), 1);
  using Placed = std::tuple<uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t>;
  // The named placement of a shape is dropped.
  EXPECT_EQ(placed, (std::vector<Placed>{{character, 5, first + 16, 0, 33, 10}, {0, 6, 0, second + 40, 0, 0}}));
}

// Labels: GotoLabel shows the labelled frame with its actions and stops there; GotoLabelAndPlay
// seeks it and plays on; an unknown label does nothing.
TEST_F(SwfTimelineTest, GotoLabelShowsTheFrameAndGotoLabelAndPlayPlaysOn) {
  // The lookup fake answers with this variable, so the test switches from an unknown label to a
  // known one by assigning it. 0xFFFF is the answer that both go-to methods take as not found.
  uint16_t found = 0xFFFF;
  std::vector<uint32_t> asked;
  Fake<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, [&](uint32_t self, uint32_t label) {
    EXPECT_EQ(self, timeline);
    asked.push_back(label);
    return found;
  });
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  // Nonzero values in all the fields show that a failed lookup leaves them alone.
  t.currentFrame = t.nextFrame = 1, t.playing = 1, t.gotoState = 1, t.gotoFlag = 1;
  // The labels are opaque values that the fake merely records, and the last argument is one that
  // GotoLabel ignores.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfGotoLabelAt, timeline, 0x6100, 0xCCCC);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfGotoLabelAndPlayAt, timeline, 0x6101);
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x6100, 0x6101}));
  EXPECT_EQ(t.currentFrame, 1);
  EXPECT_EQ(t.nextFrame, 1);
  EXPECT_EQ(t.playing, 1);
  EXPECT_TRUE(clears.empty());
  found = 4;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfGotoLabelAt, timeline, 0x6100, 0xCCCC);
  EXPECT_EQ(clears, std::vector<uint32_t>{timeline});
  EXPECT_EQ(ran, std::vector<uint32_t>{4});  // the seek runs none; the frame itself runs its own
  // Unlike GotoLabelAndPlay below, this call makes the frame current itself, without waiting for
  // an advance.
  EXPECT_EQ(t.currentFrame, 4);
  EXPECT_EQ(t.nextFrame, 4);
  EXPECT_EQ(t.playing, 0);
  EXPECT_EQ(t.gotoState, 0);
  found = 7;
  ran.clear(), clears.clear();
  // Set opposite to what is expected afterwards, so that the 3 in gotoState and the 0 in gotoFlag
  // must come from the call.
  t.gotoState = 0, t.gotoFlag = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfGotoLabelAndPlayAt, timeline, 0x6101);
  EXPECT_EQ(clears, std::vector<uint32_t>{timeline});
  EXPECT_TRUE(ran.empty());
  // Still the frame of the previous jump; frame 7 waits in nextFrame.
  EXPECT_EQ(t.currentFrame, 4);
  EXPECT_EQ(t.nextFrame, 7);
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(t.gotoState, 3);
  EXPECT_EQ(t.gotoFlag, 0);
}

// An event runs the actions its hit test gives; a pending go-to is followed (with the frame's
// actions while stopped); the answer is whether something changed or the timeline plays.
TEST_F(SwfTimelineTest, HandleEventRunsTheHitActionsAndFollowsAGoto) {
  // Null means the hit test found nothing; the test later points it at a record to simulate a hit.
  uint32_t holder = 0;
  std::vector<int32_t> events;
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfDisplayListHitTestAt, [&](uint32_t self, int32_t e) {
    EXPECT_EQ(self, timeline);
    events.push_back(e);
    return holder;
  });
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  const auto handle = [&](int32_t e) { return Call<Thiscall, uint8_t(uint32_t, int32_t)>(kSwfTimelineHandleEventAt, timeline, e); };
  // nothing hit, stopped, nothing pending
  EXPECT_EQ(handle(0x40), 0);
  EXPECT_EQ(events, std::vector<int32_t>{0x40});
  // a hit whose holder has actions
  holder = New<SwfAction>();
  // The list that runs starts at the holder's next link, not at the holder, so this tag is
  // recorded as 8.
  memory::Ref<SwfAction>(holder).next = 0x7000 + 8;
  // Running actions does not count as a change by itself: the timeline is stopped and nothing is
  // pending, so the answer stays 0.
  EXPECT_EQ(handle(0x41), 0);
  EXPECT_EQ(ran, std::vector<uint32_t>{8});
  // a holder without actions runs nothing; playing answers true
  memory::Ref<SwfAction>(holder).next = 0;
  ran.clear();
  t.playing = 1;
  EXPECT_EQ(handle(0x42), 1);
  EXPECT_TRUE(ran.empty());
  // event 0 asks no hit test but follows the go-to: stopped, the destination runs its actions
  events.clear();
  // gotoState 2 has the one bit HandleEvent follows. Frame 6 is rebuilt by a seek and then run
  // again with its actions, hence one clear and one recorded action.
  t.playing = 0, t.gotoState = 2, t.nextFrame = 6;
  EXPECT_EQ(handle(0), 1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ran, std::vector<uint32_t>{6});
  EXPECT_EQ(clears, std::vector<uint32_t>{timeline});
  // a play request alone (bit 1) or a destination past the frames is not followed
  ran.clear(), clears.clear();
  t.gotoState = 1;
  EXPECT_EQ(handle(0), 0);
  // nextFrame is 10 here, which fails the check against a frameCount of 10.
  t.gotoState = 2, t.nextFrame = kTimelineFrames;
  EXPECT_EQ(handle(0), 0);
  EXPECT_TRUE(clears.empty());
  // playing, a go-to is sought but its frame waits for the tick
  t.playing = 1, t.gotoState = 3, t.nextFrame = 5;
  EXPECT_EQ(handle(0), 1);
  EXPECT_EQ(clears.size(), 1u);
  // The seek replays frames 0 to 5 without actions, and a playing timeline is not given the extra
  // run.
  EXPECT_TRUE(ran.empty());
}

// A child timeline ticks (stopping only for a one-frame timeline or a go-to's stop) and draws
// with its display properties: their alpha scales the transform's alpha multiplier and their
// matrix goes after the parent's.
TEST_F(SwfTimelineTest, TickAndDrawAdvancesAndDrawsWithItsProperties) {
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  const uint32_t parentMatrix = New<SwfMatrix>(), parentTransform = New<SwfColorTransform>();
  // The fourth value, 0.8, is the alpha multiplier that the properties scale; the others should
  // reach the draw unchanged.
  memory::Ref<SwfColorTransform>(parentTransform) = {0.5f, 0.75f, 1.25f, 0.8f, 1.0f, 2.0f, 3.0f, 4.0f, 1, {}};
  std::vector<std::string> draws;
  // Each draw becomes one string: which matrix and which transform arrived, then the red
  // multiplier, alpha multiplier and alpha addend. For an own matrix its value at offset 16 is
  // included.
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfDisplayListDrawAt, [&](uint32_t self, uint32_t m, uint32_t x) {
    EXPECT_EQ(self, timeline);
    const SwfColorTransform& k = memory::Ref<SwfColorTransform>(x);
    draws.push_back(std::string(m == parentMatrix ? "parent" : "own:" + std::to_string(memory::LoadF32(m + 16))) +
                    (x == parentTransform ? " parent" : " copy") + " " + std::to_string(k.mulRed) + " " +
                    std::to_string(k.mulAlpha) + " " + std::to_string(k.addAlpha));
  });
  std::vector<std::string> matrices;
  // The matrix fakes leave a trail in the float at offset 16: identity writes 0, building writes 7
  // and multiplying writes 9. A draw that shows 9 therefore received the product and not one of
  // the inputs.
  Fake<Thiscall, void(uint32_t)>(kSwfMatrixSetIdentityAt, [&](uint32_t m) {
    memory::Ref<SwfMatrix>(m) = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    matrices.push_back("identity");
  });
  uint32_t properties = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(kSwfPropertiesBuildMatrixAt, [&](uint32_t p, uint32_t m) {
    EXPECT_EQ(p, properties);
    // The matrix must already be the identity when the properties are built into it.
    EXPECT_EQ(memory::LoadF32(m), 1.0f);
    memory::StoreF32(m + 16, 7.0f);
    matrices.push_back("build");
    return m;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMatrixMultiplyAt, [&](uint32_t self, uint32_t result, uint32_t other) {
    // The parent's matrix is the receiver and the properties' matrix the other operand; swapping
    // them would change the result of a real product.
    EXPECT_EQ(self, parentMatrix);
    EXPECT_EQ(memory::LoadF32(other + 16), 7.0f);
    memory::StoreF32(result + 16, 9.0f);
    matrices.push_back("multiply");
  });
  const auto draw = [&] {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfTickAndDrawAt, timeline, parentMatrix, parentTransform);
  };
  // no properties: the parent's matrix and transform
  draw();
  EXPECT_EQ(draws, std::vector<std::string>{"parent parent 0.500000 0.800000 4.000000"});
  EXPECT_TRUE(matrices.empty());
  // properties without alpha: own matrix, the parent's transform
  properties = New<SwfDisplayProperties>();
  t.properties = properties;
  draws.clear();
  draw();
  EXPECT_EQ(draws, std::vector<std::string>{"own:9.000000 parent 0.500000 0.800000 4.000000"});
  EXPECT_EQ(matrices, (std::vector<std::string>{"identity", "build", "multiply"}));
  // with an alpha: a copy whose alpha multiplier is scaled
  const uint32_t alpha = Alloc(4);
  memory::StoreF32(alpha, 0.5f);
  // alpha is a pointer to a float, and null means that no alpha was set.
  memory::Ref<SwfDisplayProperties>(properties).alpha = alpha;
  draws.clear();
  draw();
  // 0.8 * 0.5 = 0.4 in the alpha multiplier; red and the alpha addend are copied as they were.
  EXPECT_EQ(draws, std::vector<std::string>{"own:9.000000 copy 0.500000 0.400000 4.000000"});
  // The shared parent transform must keep its value for whatever is drawn with it next.
  EXPECT_EQ(memory::Ref<SwfColorTransform>(parentTransform).mulAlpha, 0.8f);
  // hidden: no draw
  t.visible = 0;
  draws.clear();
  draw();
  EXPECT_TRUE(draws.empty());
  // the tick: a child with the looping bit clear plays on past its last frame
  t.visible = 1, t.looping = 0, t.playing = 1;
  // Time 111 is 11 past the start, over the period of 10, so the draw below advances from frame 8
  // to 9.
  t.currentFrame = 8, t.nextFrame = 9, t.startTime = 100, t.framePeriod = 10;
  SwfCurrentTime = 111;
  draw();
  EXPECT_EQ(t.currentFrame, 9);
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(t.startTime, 111u);
  EXPECT_EQ(ran, std::vector<uint32_t>{9});
  // a go-to's stop flag stops it
  t.gotoFlag = 1, t.nextFrame = 3;
  SwfCurrentTime = 122;
  draw();
  EXPECT_EQ(t.currentFrame, 3);
  EXPECT_EQ(t.playing, 0);
  EXPECT_EQ(t.nextFrame, 3);
}

// Reset: back to frame 0, stopped, shown, without properties and with an empty stack, and the
// same for every named child.
TEST_F(SwfTimelineTest, ResetRewindsTheTimelineAndItsNamedChildren) {
  // The child has one frame with no commands and starts playing and hidden, so each of its checked
  // fields has to be changed by the recursion.
  const uint32_t child = New<SwfSpriteInstance>();
  SwfSpriteInstance& k = memory::Ref<SwfSpriteInstance>(child);
  k.frameCount = 1, k.frames = Alloc(sizeof(SwfFrame)), k.currentFrame = 0, k.nextFrame = 1, k.playing = 1, k.visible = 0;
  const uint32_t node = New<SwfNamedChild>();
  memory::Ref<SwfNamedChild>(node).child = child;
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  // A single node is enough, since the child's own list is empty and the recursion ends there.
  t.namedChildren = node;
  t.currentFrame = 5, t.nextFrame = 6, t.playing = 1, t.gotoState = 3, t.gotoFlag = 1, t.visible = 0;
  t.properties = New<SwfDisplayProperties>();
  const uint32_t properties = t.properties;
  std::vector<std::string> calls;
  Fake<Thiscall, void(uint32_t)>(kSwfClearDisplayTreeAt, [&](uint32_t self) {
    calls.push_back(self == timeline ? "tree" : "child tree");
  });
  Fake<Thiscall, void(uint32_t)>(kSwfPropertiesFreeAt, [&](uint32_t p) {
    EXPECT_EQ(p, properties);
    calls.push_back("properties");
  });
  // Distinguishes the properties block from other frees, so the log shows that its contents are
  // released before the block.
  Fake<Cdecl, void(uint32_t)>(kFreeAt, [&](uint32_t p) { calls.push_back(p == properties ? "free properties" : "free"); });
  Fake<Thiscall, void(uint32_t)>(kSwfStackClearAt, [&](uint32_t s) {
    // 124 is the offset of the stack in the record. Any other address is logged as a question mark
    // and fails the comparison.
    calls.push_back(s == timeline + 124 ? "stack" : s == child + 124 ? "child stack" : "?");
  });
  Call<Thiscall, void(uint32_t)>(kSwfTimelineResetAt, timeline);
  // The parent is finished before the child begins, and the child has no properties, so its part
  // has two steps.
  EXPECT_EQ(calls, (std::vector<std::string>{"tree", "properties", "free properties", "stack", "child tree",
                                             "child stack"}));
  EXPECT_EQ(t.properties, 0u);
  EXPECT_EQ(t.visible, 1);
  EXPECT_EQ(t.currentFrame, 0);
  EXPECT_EQ(t.nextFrame, 0);
  EXPECT_EQ(t.playing, 0);
  EXPECT_EQ(t.gotoState, 0);
  EXPECT_EQ(t.gotoFlag, 0);
  EXPECT_EQ(clears, (std::vector<uint32_t>{timeline, child}));  // each sought to frame 0
  EXPECT_EQ(ran, std::vector<uint32_t>{});                       // without actions
  EXPECT_EQ(k.visible, 1);
  EXPECT_EQ(k.nextFrame, 0);
  EXPECT_EQ(k.playing, 0);
}

// Removals: a RemoveObject takes the character at its depth and notifies it; a RemoveObject2 the
// entry at the depth, notifying what it removed; either changes the frame only with actions.
TEST_F(SwfTimelineTest, RemovalsNotifyTheRemovedCharacter) {
  std::vector<uint32_t> notified;
  const uint32_t vtable = Alloc(4 * 26);
  // Notify is reached through the table word at index 25; the other words are not needed by the
  // removals.
  memory::Store32(vtable + 4 * 25, swf_testing::SwfTestEntry(30));
  Fake<Thiscall, void(uint32_t)>(swf_testing::SwfTestEntry(30), [&](uint32_t ch) { notified.push_back(ch); });
  const uint32_t a = New<SwfCharacter>(), b = New<SwfCharacter>();
  // A character's first word is its table address.
  memory::Store32(a, vtable), memory::Store32(b, vtable);
  std::vector<std::pair<uint32_t, uint16_t>> removed;
  // What the fake returns for a removal by depth alone, standing for the character found there.
  uint32_t removes = b;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint16_t)>(kSwfDisplayListRemoveAt, [&](uint32_t self, uint32_t ch, uint16_t d) {
    EXPECT_EQ(self, timeline);
    removed.push_back({ch, d});
    return ch == 0 ? removes : ch;
  });
  const uint32_t first = New<SwfFrameCommand>(), second = New<SwfFrameCommand>(), third = New<SwfFrameCommand>();
  memory::Ref<SwfFrameCommand>(first) = {};
  memory::Ref<SwfFrameCommand>(first).kind = kSwfRemoveObject;
  memory::Ref<SwfFrameCommand>(first).character = a;
  memory::Ref<SwfFrameCommand>(first).depth = 3;
  memory::Ref<SwfFrameCommand>(first).next = second;
  memory::Ref<SwfFrameCommand>(second) = {};
  memory::Ref<SwfFrameCommand>(second).kind = kSwfRemoveObject2;
  memory::Ref<SwfFrameCommand>(second).depth = 4;
  memory::Ref<SwfFrameCommand>(second).next = third;
  memory::Ref<SwfFrameCommand>(third) = {};
  memory::Ref<SwfFrameCommand>(third).kind = kSwfRemoveObject;  // without a character: nothing
  memory::Ref<SwfFrameCommand>(third).depth = 5;
  memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(timeline).frames + 2 * sizeof(SwfFrame)).firstCommand = first;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, 2, 1)), 1);
  // The third command is missing from this list: a RemoveObject with character 0 does not even ask
  // the display list.
  EXPECT_EQ(removed, (std::vector<std::pair<uint32_t, uint16_t>>{{a, 3}, {0, 4}}));
  // a comes from the command itself, while b was named in no command and is known only from the
  // result of the removal.
  EXPECT_EQ(notified, (std::vector<uint32_t>{a, b}));
  // without actions the frame reports no change; an empty depth notifies nobody
  removed.clear(), notified.clear();
  // An empty depth: the removal by depth now returns null.
  removes = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint16_t, uint8_t)>(kSwfRunFrameAt, timeline, 2, 0)), 0);
  // The removals themselves still happen without actions, so a is notified again; only the
  // returned 0 differs from before.
  EXPECT_EQ(notified, std::vector<uint32_t>{a});
}

// A request for frame 70 becomes 9, and in contrast to GotoFrame the frame is current straight
// away.
TEST_F(SwfTimelineTest, JumpToFrameClampsAndMakesTheFrameCurrent) {
  Call<Thiscall, void(uint32_t, uint16_t, int32_t)>(kSwfJumpToFrameAt, timeline, 70, 1);
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  EXPECT_EQ(t.currentFrame, 9);
  EXPECT_EQ(t.nextFrame, 9);
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(t.gotoFlag, 1);
  // A timeline with no frames: the go-to returns before it seeks or sets playing.
  const uint32_t empty = New<SwfSpriteInstance>();
  Call<Thiscall, void(uint32_t, uint16_t, uint8_t)>(kSwfGotoFrameAt, empty, 3, 0);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(empty).playing, 0);
  EXPECT_EQ(clears, std::vector<uint32_t>{timeline});  // only the first timeline sought
}

// Teardown and the making of text fields with every routine they reach a fake that logs its
// arguments, offsets from the timeline as "+n" and other words in hex.
class SwfTimelineWorkTest : public swf_testing::SwfTest {
 protected:
  // Upper case without a prefix or padding, the form in which the expected logs are written.
  static std::string H(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }
  // An address within the timeline record is shown as its offset, so 124 bytes in reads "+7C" and
  // the expected logs do not depend on where the record was allocated.
  std::string W(uint32_t v) const { return v >= timeline && v < timeline + sizeof(SwfSpriteInstance) ? "+" + H(v - timeline) : H(v); }
  void Log(const std::string& s) { log.push_back(s); }

  void SetUp() override {
    SwfTest::SetUp();
    timeline = Alloc(sizeof(SwfSpriteInstance));
    // Fills the record with distinct nonzero words, so a field that ends as 0 was really cleared.
    // Each test therefore has to set the pointers that its routine would follow.
    for (uint32_t i = 0; i < sizeof(SwfSpriteInstance); i += 4) memory::Store32(timeline + i, 0x5E000000u + i);
    // Routines that take nothing but self share one kind of fake, which logs the name and the
    // address it was given.
    const std::pair<uint32_t, const char*> ones[] = {
        {kSwfStackClearAt, "stack"},         {kSwfDisplayListClearAt, "display"}, {kSwfDisplayListResetPoolAt, "pool"},
        {kSwfClearTextFieldsAt, "fields"},   {kSwfFrameCommandClearAt, "command"}, {kSwfVariablesClearAt, "variables"},
        {kSwfPropertiesFreeAt, "properties"}, {kSwfMovieDeleteAt, "movie"},       {kSwfClearNamedChildrenAt, "children"},
        {0x55C8A, "pool-destroy"}};
    for (const auto& [at, name] : ones)
      Fake<Thiscall, void(uint32_t)>(at, [this, name = std::string(name)](uint32_t self) { Log(name + " " + W(self)); });
    // Logs null as well, so a free of a null text appears as "free 0". Nothing is really released,
    // which lets tests read blocks afterwards.
    Fake<Cdecl, void(uint32_t)>(kFreeAt, [this](uint32_t block) { Log("free " + W(block)); });
  }
  // Sets the count and the table together, replacing the filler values in both.
  uint32_t Frames(uint16_t count) {
    SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
    t.frameCount = count;
    t.frames = Alloc(count * sizeof(SwfFrame));
    return t.frames;
  }
  // The successor is passed in, so a chain is built from its last command to its first.
  uint32_t Command(uint32_t next, int32_t kind = kSwfActions, uint32_t character = 0, int32_t flags = 0,
                   uint32_t name = 0) {
    const uint32_t k = Alloc(sizeof(SwfFrameCommand));
    SwfFrameCommand& command = memory::Ref<SwfFrameCommand>(k);
    command = {};
    command.kind = kind;
    command.character = character;
    command.flags = flags;
    command.name = name;
    command.next = next;
    return k;
  }
  uint32_t timeline = 0;
  std::vector<std::string> log;
};

// Clear, in the order of its steps: the stack, the display list and its pool, the text fields,
// each frame (label, then every command cleared and freed), the table, the variables, the
// properties, the name, the owned movie, the named children last; what it frees it empties.
TEST_F(SwfTimelineWorkTest, ClearEmptiesEveryMemberInOrder) {
  const uint32_t frames = Frames(2);
  const uint32_t c3 = Command(0), c2 = Command(0), c1 = Command(c2);
  // A frame entry is its label followed by its first command, 8 bytes in all, so the second entry
  // lies at frames + 8.
  memory::Ref<SwfFrame>(frames) = {0x7A10, c1};
  memory::Ref<SwfFrame>(frames + 8) = {0, c3};
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  t.framesLoaded = 2;
  t.properties = 0x7B20;
  t.name = 0x7C30;
  t.ownedMovie = 0x7D40;
  Call<Thiscall, void(uint32_t)>(kSwfInstanceClearAt, timeline);
  // "+7C" is the stack and "+78" the variables. For the second frame "free 0" is its missing
  // label. Each command is cleared before it is freed, and the table is freed after both frames.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "stack +7C", "display +0", "pool +0", "fields +0", "free 7A10", "command " + H(c1), "free " + H(c1),
                     "command " + H(c2), "free " + H(c2), "free 0", "command " + H(c3), "free " + H(c3),
                     "free " + H(frames), "variables +78", "properties 7B20", "free 7B20", "free 7C30", "movie 7D40",
                     "free 7D40", "children +0"}));
  EXPECT_EQ(t.framesLoaded, 0);
  EXPECT_EQ(t.frames, 0u);
  EXPECT_EQ(t.properties, 0u);
  EXPECT_EQ(t.name, 0u);
  EXPECT_EQ(t.ownedMovie, 0u);
  // The table is gone by now as far as the code is concerned, but the fake kept its memory, so the
  // emptied entries can be checked.
  EXPECT_EQ(memory::Ref<SwfFrame>(frames).label, 0u);
  EXPECT_EQ(memory::Ref<SwfFrame>(frames).firstCommand, 0u);
  EXPECT_EQ(memory::Ref<SwfFrame>(frames + 8).firstCommand, 0u);

  // Without a frame table, properties or an owned movie those steps are left out.
  log.clear();
  // A new name is needed to see its free again. frameCount is still 2 here, so leaving out the
  // frames depends on the null table pointer.
  t.name = 0x7C31;
  Call<Thiscall, void(uint32_t)>(kSwfInstanceClearAt, timeline);
  EXPECT_EQ(log, (std::vector<std::string>{"stack +7C", "display +0", "pool +0", "fields +0", "variables +78",
                                           "free 7C31", "children +0"}));
}

TEST_F(SwfTimelineWorkTest, ClearFrameFreesItsLabelAndEveryCommand) {
  const uint32_t frames = Frames(1);
  const uint32_t second = Command(0), first = Command(second);
  memory::Ref<SwfFrame>(frames) = {0x7A20, first};
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfClearFrameAt, timeline, frames);
  // The stack pointer is back where it started, which shows that the routine removed its own
  // arguments as thiscall requires.
  EXPECT_EQ(c.esp, kStackTop);
  // The second command is still reached after the first was freed, since its link was saved
  // beforehand.
  EXPECT_EQ(log, (std::vector<std::string>{"free 7A20", "command " + H(first), "free " + H(first),
                                           "command " + H(second), "free " + H(second)}));
  EXPECT_EQ(memory::Ref<SwfFrame>(frames).label, 0u);
  EXPECT_EQ(memory::Ref<SwfFrame>(frames).firstCommand, 0u);
}

// The destructor: Clear, then the members once more, and the display list's pool reset and
// destroyed.
TEST_F(SwfTimelineWorkTest, TheDestructorClearsThenTearsDownTheMembers) {
  // Nulling these three replaces the filler values, so Clear passes over the steps that would
  // follow them.
  memory::Ref<SwfSpriteInstance>(timeline).frames = 0;
  memory::Ref<SwfSpriteInstance>(timeline).properties = 0;
  memory::Ref<SwfSpriteInstance>(timeline).ownedMovie = 0;
  memory::Ref<SwfSpriteInstance>(timeline).name = 0x7C40;
  Call<Thiscall, void(uint32_t)>(kSwfInstanceDestructAt, timeline);
  // The log up to "children +0" is Clear; the rest is the member teardown. The pool is destroyed
  // last, at offset 4, where the display list keeps it.
  EXPECT_EQ(log, (std::vector<std::string>{"stack +7C", "display +0", "pool +0", "fields +0", "variables +78",
                                           "free 7C40", "children +0", "stack +7C", "variables +78", "display +0",
                                           "pool +0", "pool-destroy +4"}));
}

// Ahead of playback: a field for each edit text the timeline has none of, and a named clone
// for each named placement of a sprite it has no child of, given the level's movie, this
// timeline as parent and the frame as depth; a clone without a timeline is deleted, a failed
// allocation skips the command.
TEST_F(SwfTimelineWorkTest, CreateTextFieldsMakesTheMissingFieldsAndNamedChildren) {
  // Of the character table only the first and the last slot are filled: deletion and the variable
  // name.
  const uint32_t charTable = MakeVtable({swf_testing::SwfTestEntry(20), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, swf_testing::SwfTestEntry(21)});
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(swf_testing::SwfTestEntry(20), [this](uint32_t ch, uint32_t flags) {
    Log("delete " + H(ch) + " " + H(flags));
    return ch;
  });
  // Builds the variable name from the id, so character 7 is looked up as 9007 and the log shows
  // which one was asked for.
  Fake<Thiscall, uint32_t(uint32_t)>(swf_testing::SwfTestEntry(21), [](uint32_t ch) { return 0x9000u + memory::Ref<SwfCharacter>(ch).id; });
  const auto character = [&](int32_t kind, uint16_t id) {
    // Every character gets the size of a sprite, because the clone fake copies a whole SwfSprite
    // from its source.
    const uint32_t ch = Alloc(sizeof(SwfSprite));
    memory::Ref<SwfCharacter>(ch) = {};
    memory::Ref<SwfCharacter>(ch).vtable = charTable;
    memory::Ref<SwfCharacter>(ch).kind = kind;
    memory::Ref<SwfCharacter>(ch).id = id;
    return ch;
  };
  // One edit text has no field yet and one already has; the lookup fake knows id 8 alone.
  const uint32_t edit = character(kSwfEditText, 7), known = character(kSwfEditText, 8);
  // One sprite for each outcome: cloned, already a child, named in a removal, cloned without a
  // timeline, and refused memory.
  const uint32_t sprite = character(kSwfSprite, 9), shown = character(kSwfSprite, 10), removed = character(kSwfSprite, 11);
  const uint32_t empty = character(kSwfSprite, 12), unlucky = character(kSwfSprite, 13);
  const uint32_t frames = Frames(2);
  // The chain runs edit, known and then a placement with character 0, which is skipped without any
  // lookup.
  memory::Ref<SwfFrame>(frames + 0) = {
      0, Command(Command(Command(0, kSwfPlaceObject2), kSwfPlaceObject2, known), kSwfPlaceObject2, edit)};
  // Created last to first, so the commands of frame 1 run in the order d, e, f, g, h.
  const uint32_t h = Command(0, kSwfPlaceObject, unlucky, kSwfPlaceHasName, 0x8D05);
  const uint32_t g = Command(h, kSwfPlaceObject2, empty, kSwfPlaceHasName, 0x8D04);
  const uint32_t f = Command(g, kSwfRemoveObject2, removed, kSwfPlaceHasName, 0x8D03);
  const uint32_t e = Command(f, kSwfPlaceObject2, shown, kSwfPlaceHasName, 0x8D02);
  const uint32_t d = Command(e, kSwfPlaceObject, sprite, kSwfPlaceHasName, 0x8D01);
  memory::Ref<SwfFrame>(frames + 8) = {0, d};

  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindTextFieldAt, [&](uint32_t t, uint32_t name, int32_t id) {
    Log("find-field " + W(t) + " " + H(name) + " " + std::to_string(id));
    return id == 8 ? 0x6600u : 0u;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfAddTextFieldAt, [&](uint32_t t, uint32_t ch) {
    Log("add-field " + W(t) + " " + H(ch));
    return 0x6601u;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, [&](uint32_t t, uint32_t name, int32_t id) {
    Log("find-child " + W(t) + " " + H(name) + " " + std::to_string(id));
    // Only the child named 8D02 exists, so the sprite placed under that name is not cloned again.
    return name == 0x8D02 ? 0x6700u : 0u;
  });
  const uint32_t clonedTimeline = Alloc(sizeof(SwfSpriteInstance));
  // Zeroed so that the recursive call into the clone finds no frames and logs nothing.
  memory::Ref<SwfSpriteInstance>(clonedTimeline) = {};
  std::vector<uint32_t> blocks;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kSwfSpriteCloneAt, [&](uint32_t block, uint32_t source,
                                                                               uint32_t name) {
    Log("clone " + H(source) + " " + H(name));
    blocks.push_back(block);
    memory::Ref<SwfSprite>(block) = memory::Ref<SwfSprite>(source);
    // The source sprite gets a timeline; the other clone is left without one and has to be
    // deleted.
    memory::Ref<SwfSprite>(block).instance = source == sprite ? clonedTimeline : 0;
    return block;
  });
  const uint32_t root = Alloc(sizeof(SwfSpriteInstance));
  // The movie is taken from this root, and the clone must end up with the same value.
  memory::Ref<SwfSpriteInstance>(root).movie = 0x6800;
  FrontEndLevelList = 0x6900;
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfLevelListRootOfAt, [&](uint32_t list, int32_t n) {
    Log("root " + H(list) + " " + std::to_string(n));
    return root;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, int32_t, uint16_t)>(
      kSwfAddNamedChildAt, [&](uint32_t t, uint32_t child, int32_t id, uint16_t depth) {
        Log("add-child " + W(t) + " " + H(child) + " " + H(uint32_t(id)) + " " + std::to_string(depth));
      });
  // Requests come from sprite, empty and unlucky in that order, since the existing child and the
  // removal ask for no memory. The failure therefore hits unlucky.
  failA = 3;  // the third allocation from here fails
  Call<Thiscall, void(uint32_t)>(kSwfCreateTextFieldsAt, timeline);
  // Has to hold before the expected log is built, because that reads the second block.
  ASSERT_EQ(blocks.size(), 2u);
  // The child is registered under the sprite's address with depth 1, the number of its frame. 8D03
  // does not appear because a removal is not a placement, and 8D05 ends after its lookup when the
  // allocation fails.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "find-field +0 9007 7", "add-field +0 " + H(edit), "find-field +0 9008 8",
                     "find-child +0 8D01 0", "clone " + H(sprite) + " 8D01", "root 6900 0",
                     "add-child +0 " + H(clonedTimeline) + " " + H(sprite) + " 1", "find-child +0 8D02 0",
                     "find-child +0 8D04 0", "clone " + H(empty) + " 8D04",
                     "delete " + H(blocks.at(1)) + " 1",
                     "find-child +0 8D05 0"}));
  // The refused request is listed too, so there are three sizes but two clones.
  EXPECT_EQ(allocatedA, (std::vector<uint32_t>{sizeof(SwfSprite), sizeof(SwfSprite), sizeof(SwfSprite)}));
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(clonedTimeline).movie, 0x6800u);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(clonedTimeline).parent, timeline);
}

}  // namespace
}  // namespace frontend
