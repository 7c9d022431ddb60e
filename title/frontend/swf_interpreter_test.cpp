/*
 * Runs small hand-built action lists through the interpreter and checks what they leave behind:
 * the texts on a timeline's value stack, the timeline's playhead fields, and the calls that reach
 * the routines around the interpreter. The fixture supplies one timeline of ten frames standing on
 * frame 4 and swaps the seek, the label lookup and the command dispatcher for recorders; single
 * tests fake further routines they need. A test describes its steps, has them linked into action
 * records, runs them on that timeline and reads the stack back top first. The stack lives in the
 * timeline and outlasts a run, so tests that compare several runs clear it between them.
 */
#include "title/frontend/swf_interpreter.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/swf_actions.h"
#include "title/frontend/swf_command_prefix.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// One action to build. The length is the record's encoded size, which only matters to branches:
// they count their offset in these sizes, not in records.
struct InterpStep {
  int32_t code;
  std::string push;         // for Push
  int16_t branch = 0;       // for Jump and If
  uint16_t length = 1;
};

class SwfInterpreterTest : public swf_testing::SwfTest {
 protected:
  // Current and next frame start equal at 4, so a test that must see one copied to the other has
  // to set them apart first.
  void SetUp() override {
    SwfTest::SetUp();
    timeline = New<SwfSpriteInstance>();
    memory::Ref<SwfSpriteInstance>(timeline).frameCount = 10;
    memory::Ref<SwfSpriteInstance>(timeline).currentFrame = 4;
    memory::Ref<SwfSpriteInstance>(timeline).nextFrame = 4;
    // Records the seek and moves nothing, so a frame change seen after a run was written by the
    // interpreter itself.
    Fake<Thiscall, void(uint32_t, uint16_t)>(kSwfSeekFrameAt, [this](uint32_t self, uint16_t f) {
      seeks.push_back({self, f});
    });
    // "menu" is the one label that exists, on frame 6 counted from zero; 0xFFFF is the answer for
    // a label that is not found. Tests of labels rely on both values.
    Fake<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, [this](uint32_t, uint32_t label) {
      return Text(label) == "menu" ? uint16_t(6) : uint16_t(0xFFFF);
    });
    // Keeps the text as the dispatcher receives it, which is after the Trace action has taken the
    // prefix off.
    Fake<Thiscall, void(uint32_t, uint32_t)>(kRunFrontEndCommandAt, [this](uint32_t self, uint32_t text) {
      commands.push_back({self, Text(text)});
    });
  }

  // Links the steps both ways, because a backward branch walks the prev links while normal running
  // follows next. An empty list gives 0.
  uint32_t Actions(const std::vector<InterpStep>& steps) {
    uint32_t first = 0, prev = 0;
    for (const InterpStep& s : steps) {
      const uint32_t a = New<SwfAction>();
      SwfAction& r = memory::Ref<SwfAction>(a);
      r.code = s.code;
      r.encodedLength = s.length;
      r.branchOffset = s.branch;
      // Only Push carries a text in its record; other actions take their operands from the stack
      // or from record fields that a test fills in itself.
      if (s.code == kSwfActionPush) r.pushValue = AllocString(s.push);
      r.prev = prev;
      if (prev != 0) memory::Ref<SwfAction>(prev).next = a;
      else first = a;
      prev = a;
    }
    return first;
  }
  static InterpStep Push(const std::string& v) { return {kSwfActionPush, v, 0, 1}; }
  // Builds fresh records for each call, but the value stack is the timeline's own, so values left
  // by an earlier run are still there for the next one.
  void Run(const std::vector<InterpStep>& steps) { Call<Cdecl, void(uint32_t, uint32_t)>(kRunActionsAt, timeline, Actions(steps)); }
  // Lists the texts from the top down, so pushing "a" and then "b" reads as {"b", "a"}. A node
  // without a text reads as "", which makes a null text and an empty one look the same here.
  std::vector<std::string> Stack(uint32_t t) {
    std::vector<std::string> out;
    for (uint32_t n = memory::Ref<SwfSpriteInstance>(t).stack; n != 0; n = memory::Ref<SwfStringNode>(n).next) {
      const uint32_t text = memory::Ref<SwfStringNode>(n).text;
      out.push_back(text ? Text(text) : "");
    }
    return out;
  }

  uint32_t timeline = 0;
  std::vector<std::pair<uint32_t, uint16_t>> seeks;
  std::vector<std::pair<uint32_t, std::string>> commands;
};

// The pushes run from left to right, so the last one is the top of the stack when the action under
// test runs.
struct InterpCase {
  std::vector<std::string> pushes;
  int32_t code;
  std::string result;
};

TEST_F(SwfInterpreterTest, BinaryActionsPushTheirTexts) {
  // The operand pushed first is the left one: "2", "3" under 0x0B gives 2 - 3 = -1. An empty text
  // counts as 0 in a sum, but as a divisor it becomes kSwfEmptyDivisor: 8 / 0.0001 = 80000. Whole
  // results print without decimals, so 0.5 + 0.5 is "1". The logic actions treat -1 as not true,
  // and the word "true" equals 1.
  const InterpCase cases[] = {
      {{"2", "3"}, 0x0B, "-1"},    {{"7", "2"}, 0x0D, "3.5"},   {{"1", ""}, 0x0A, "1"},
      {{"0.5", "0.5"}, 0x0A, "1"}, {{"1", "0.5"}, 0x0A, "1.5"}, {{"6", "7"}, 0x0C, "42"},
      {{"abc", "abd"}, 0x29, "1"}, {{"abd", "abc"}, 0x29, "0"}, {{"A", "a"}, 0x13, "0"},
      {{"b", "b"}, 0x13, "1"},     {{"true", "1"}, 0x0E, "1"},  {{"false", "1"}, 0x0E, "0"},
      {{"-1", "1"}, 0x10, "0"},    {{"true", "2"}, 0x10, "1"},  {{"-1", "0"}, 0x11, "0"},
      {{"0", "true"}, 0x11, "1"},  {{"3", "4"}, 0x0F, "1"},     {{"4", "3"}, 0x0F, "0"},
      {{"ab", "cd"}, 0x21, "abcd"}, {{"8", ""}, 0x0D, "80000"},
  };
  for (const InterpCase& k : cases) {
    // Without this the result of the previous case would still lie under the new one and the
    // comparison of the whole stack would fail.
    memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
    std::vector<InterpStep> steps;
    for (const std::string& p : k.pushes) steps.push_back(Push(p));
    steps.push_back({k.code, ""});
    Run(steps);
    // Comparing the whole stack with a single text also proves that both operands were popped.
    EXPECT_EQ(Stack(timeline), std::vector<std::string>{k.result}) << k.pushes[0] << " " << k.pushes[1] << " " << k.code;
  }
}

TEST_F(SwfInterpreterTest, UnaryActionsPushTheirTexts) {
  // Not (0x12) gives "1" only for zero or the false word, so "-1" gives "0" although And counts -1
  // as not true. 0x32 answers only for a text of exactly one character and reads it as a signed
  // byte: 0xE9 is 233, and 233 - 256 = -23. 0x18 cuts the fraction off, so 12.75 becomes 12.
  const InterpCase cases[] = {
      {{"-1"}, 0x12, "0"},  {{"0"}, 0x12, "1"},   {{"true"}, 0x12, "0"}, {{"false"}, 0x12, "1"},
      {{"hello"}, 0x14, "5"}, {{"A"}, 0x32, "65"}, {{"AB"}, 0x32, "0"},  {{""}, 0x32, "0"},
      {{"\xE9"}, 0x32, "-23"}, {{"66"}, 0x33, "B"}, {{"12.75"}, 0x18, "12"},
  };
  for (const InterpCase& k : cases) {
    memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
    Run({Push(k.pushes[0]), {k.code, ""}});
    EXPECT_EQ(Stack(timeline), std::vector<std::string>{k.result}) << k.pushes[0] << " " << k.code;
  }
}

TEST_F(SwfInterpreterTest, StringAddOverTheBufferPushesNothing) {
  // The joined text would be 128 characters long. Both operands are popped although no result
  // replaces them, so the stack ends one entry shorter than after a join that fits.
  Run({Push("kept"), Push(std::string(64, 'x')), Push(std::string(64, 'y')), {0x21, ""}});
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{"kept"});
}

TEST_F(SwfInterpreterTest, StringExtractCountsFromOneAndStaysInsideTheText) {
  // The stack order is text, index, count. Index 0 is taken as 1, a count of -1 means the rest of
  // the text, an index past the end gives an empty text, and a count that is too large stops at
  // the end: from index 4, "hello" has only "lo" left.
  const struct {
    std::string index, count, result;
  } cases[] = {{"2", "3", "ell"}, {"0", "3", "hel"}, {"2", "-1", "ello"}, {"9", "3", ""}, {"4", "200", "lo"}};
  for (const auto& k : cases) {
    memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
    Run({Push("hello"), Push(k.index), Push(k.count), {0x15, ""}});
    EXPECT_EQ(Stack(timeline), std::vector<std::string>{k.result}) << k.index << "," << k.count;
  }
}

TEST_F(SwfInterpreterTest, IfBranchesOverWholeRecords) {
  // The offset counts from the record after the If, so the If's own length of 5 plays no part.
  // Offset 4 is exactly the Stop and the Push, 1 + 3. Offset 2 ends inside the Push, which is
  // still skipped whole, because a branch can only land on the start of a record.
  for (int16_t offset : {4, 2}) {
    memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
    // If over a Stop (length 1) and a Push (length 3); the third record pushes "third".
    Run({Push("1"), {kSwfActionIf, "", offset, 5}, {0x07, "", 0, 1}, {kSwfActionPush, "skipped", 0, 3},
         Push("third")});
    EXPECT_EQ(Stack(timeline), std::vector<std::string>{"third"}) << offset;
  }
  memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
  // The word for true does not satisfy If: no branch is taken and both pushes run, unlike in the
  // logic actions, where the same word counts as true.
  Run({Push("true"), {kSwfActionIf, "", 4, 5}, {kSwfActionPush, "a", 0, 1}, {kSwfActionPush, "b", 0, 3}});
  EXPECT_EQ(Stack(timeline), (std::vector<std::string>{"b", "a"}));
}

TEST_F(SwfInterpreterTest, BranchWalksPastEitherEndStopTheList) {
  // The offset of 40 is larger than all that follows, so the run ends there and "after" is never
  // pushed.
  Run({Push("before"), {kSwfActionJump, "", 40, 5}, Push("after")});
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{"before"});
  memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
  // Going back past the first record ends the run too. If it restarted at the first record
  // instead, "before" would be pushed again and the same jump would repeat without end.
  Run({Push("before"), {kSwfActionJump, "", -40, 5}, Push("after")});
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{"before"});
}

TEST_F(SwfInterpreterTest, GotoFrame2ClampsAndStopsOnAMissingLabel) {
  // Numbers count frames from 1 and are held inside the timeline: "3" is frame 2, "0" and "-5"
  // become frame 0, and "10" and "999" become 9, the last of ten. A label's frame is already
  // counted from zero, so "menu" stays 6.
  const struct {
    std::string value;
    uint16_t frame;
  } cases[] = {{"-5", 0}, {"0", 0}, {"3", 2}, {"999", 9}, {"10", 9}, {"menu", 6}};
  for (const auto& k : cases) {
    seeks.clear();
    SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
    t.currentFrame = t.nextFrame = 4;
    t.playing = 0;
    // 7 is a value the action does not write, so finding 1 afterwards shows that the flag was set
    // and not merely left alone.
    t.gotoFlag = 7;
    t.gotoState = 0;
    Run({Push(k.value), {kSwfActionGotoFrame2, ""}});
    // Exactly one seek is expected, even for "0" and "-5", which both end on frame 0.
    EXPECT_EQ(seeks, (std::vector<std::pair<uint32_t, uint16_t>>{{timeline, k.frame}})) << k.value;
    EXPECT_EQ(t.currentFrame, k.frame);
    EXPECT_EQ(t.nextFrame, k.frame);
    EXPECT_EQ(t.playing, 1);
    EXPECT_EQ(t.gotoFlag, 1);  // play flag 0: stop there
    EXPECT_EQ(t.gotoState, 3);
  }
  seeks.clear();
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  // Current and next frame differ here so that the fallback shows: with an unknown label the
  // action makes the next frame the current one, stops playing and seeks nowhere.
  t.currentFrame = 5;
  t.nextFrame = 6;
  t.playing = 1;
  Run({Push("nowhere"), {kSwfActionGotoFrame2, ""}});
  EXPECT_TRUE(seeks.empty());
  EXPECT_EQ(t.nextFrame, 5);
  EXPECT_EQ(t.playing, 0);
}

// The frame controls: NextFrame and PrevFrame (16-bit, so frame 0 goes to 65535) and GotoFrame go
// to their frame and stop there; Play plays on, stepping a stopped timeline; Stop holds it.
TEST_F(SwfInterpreterTest, FrameControlsGoToTheirFrameAndStop) {
  std::vector<std::tuple<uint32_t, uint16_t, uint8_t>> gotos;
  // The fake does not move the playhead, so NextFrame and PrevFrame in the same run both count
  // from frame 4 and ask for 5 and 3.
  Fake<Thiscall, void(uint32_t, uint16_t, uint8_t)>(kSwfGotoFrameAt, [&](uint32_t self, uint16_t f, uint8_t stop) {
    gotos.push_back({self, f, stop});
  });
  int advances = 0;
  Fake<Thiscall, void(uint32_t)>(kSwfAdvanceFrameAt, [&](uint32_t self) {
    EXPECT_EQ(self, timeline);
    ++advances;
  });
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  const uint32_t jump = Actions({{kSwfActionGotoFrame, ""}});
  // GotoFrame reads its target from the record, not from the stack, so the field has to be filled
  // in before the list runs.
  memory::Ref<SwfAction>(jump).frame = 7;
  Run({{0x04, ""}, {0x05, ""}});
  Call<Cdecl, void(uint32_t, uint32_t)>(kRunActionsAt, timeline, jump);
  // PrevFrame from frame 0 subtracts in 16 bits, so the request is for 0xFFFF; it is passed on as
  // it is, without being held at 0.
  t.currentFrame = 0;
  Run({{0x05, ""}});
  EXPECT_EQ(gotos, (std::vector<std::tuple<uint32_t, uint16_t, uint8_t>>{
                       {timeline, 5, 1}, {timeline, 3, 1}, {timeline, 7, 1}, {timeline, 0xFFFF, 1}}));
  // Play: a stopped timeline steps once; one already playing does not
  t.currentFrame = t.nextFrame = 2, t.playing = 0, t.gotoFlag = 1, t.gotoState = 2;
  Run({{0x06, ""}});
  EXPECT_EQ(t.playing, 1);
  EXPECT_EQ(t.gotoFlag, 0);
  EXPECT_EQ(t.gotoState, 3);
  EXPECT_EQ(advances, 1);
  // Moves the next frame away from the current one, 2, so that the Stop below can be seen to bring
  // it back.
  t.nextFrame = 3;
  Run({{0x06, ""}});
  EXPECT_EQ(advances, 1);
  // Stop: the next frame is the current one; go-to bits and flag stay
  t.gotoFlag = 1;
  Run({{0x07, ""}});
  EXPECT_EQ(t.playing, 0);
  EXPECT_EQ(t.nextFrame, 2);
  EXPECT_EQ(t.gotoFlag, 1);
  EXPECT_EQ(t.gotoState, 3);
}

// GoToLabel, the long SetTarget, GetURL and Call.
TEST_F(SwfInterpreterTest, LongActionsLabelTargetUrlAndCall) {
  std::vector<std::pair<uint32_t, std::string>> labels;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfGotoLabelAt, [&](uint32_t self, uint32_t label, uint32_t) {
    labels.push_back({self, Text(label)});
  });
  const uint32_t child = New<SwfSpriteInstance>();
  // The name with a leading blank would be found as well. The return to the running timeline for "
  // kid" must therefore come from the rule for blank targets and not from a failed lookup.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, [&](uint32_t, uint32_t name, int32_t) {
    return Text(name) == "kid" || Text(name) == " kid" ? child : 0u;
  });
  // A null argument leaves that field of the new record untouched, which lets the tests tell a
  // missing text from an empty one.
  const auto longAction = [&](int32_t code, const char* label, const char* target, const char* url) {
    const uint32_t a = Actions({{code, ""}});
    if (label) memory::Ref<SwfAction>(a).label = AllocString(label);
    if (target) memory::Ref<SwfAction>(a).target = AllocString(target);
    if (url) memory::Ref<SwfAction>(a).url = AllocString(url);
    return a;
  };
  // Joins lists of one record each into a single list, in both directions. It needs at least one
  // record, since it returns the first.
  const auto link = [&](std::vector<uint32_t> records) {
    for (size_t i = 0; i + 1 < records.size(); ++i) {
      memory::Ref<SwfAction>(records[i]).next = records[i + 1];
      memory::Ref<SwfAction>(records[i + 1]).prev = records[i];
    }
    return records.front();
  };
  // SetTarget to the child, GoToLabel there; a blank target returns to the running timeline
  Call<Cdecl, void(uint32_t, uint32_t)>(
      kRunActionsAt, timeline,
      link({longAction(kSwfActionSetTarget, nullptr, "kid", nullptr), longAction(kSwfActionGoToLabel, "menu", nullptr, nullptr),
            longAction(kSwfActionSetTarget, nullptr, " kid", nullptr), longAction(kSwfActionGoToLabel, "top", nullptr, nullptr),
            longAction(kSwfActionSetTarget, nullptr, "nobody", nullptr), longAction(kSwfActionGoToLabel, "end", nullptr, nullptr)}));
  // The label after "nobody" also goes to the running timeline: a target that cannot be resolved
  // does not send later actions to the child.
  EXPECT_EQ(labels, (std::vector<std::pair<uint32_t, std::string>>{{child, "menu"}, {timeline, "top"}, {timeline, "end"}}));
  // GetURL: an empty url unloads the target's level, any other loads under the fixed level name
  const uint32_t list = Alloc(4);
  FrontEndLevelList = list;
  std::vector<std::string> unloaded, loaded;
  Fake<Cdecl, void(uint32_t, uint32_t)>(kUnloadLevelByNameAt, [&](uint32_t l, uint32_t name) {
    EXPECT_EQ(l, list);
    unloaded.push_back(Text(name));
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kLoadSwfMovieAt, [&](uint32_t l, uint32_t file, uint32_t image,
                                                                                      uint32_t level) {
    EXPECT_EQ(l, list);
    EXPECT_EQ(image, 0u);
    // The address is compared, not the text: GetURL passes the fixed level name itself, whatever
    // target the record holds.
    EXPECT_EQ(level, kSwfGetUrlLevelName);
    loaded.push_back(Text(file));
    return 0u;
  });
  Call<Cdecl, void(uint32_t, uint32_t)>(
      kRunActionsAt, timeline,
      link({longAction(kSwfActionGetUrl, nullptr, "_level1", ""), longAction(kSwfActionGetUrl, nullptr, nullptr, nullptr),
            longAction(kSwfActionGetUrl, nullptr, "_level1", "next.swf")}));
  // The second record has neither url nor target and causes neither an unload nor a load.
  EXPECT_EQ(unloaded, std::vector<std::string>{"_level1"});
  EXPECT_EQ(loaded, std::vector<std::string>{"next.swf"});
  // Call runs the actions commands of the labelled frame of C or of the path's timeline
  SwfSpriteInstance& k = memory::Ref<SwfSpriteInstance>(child);
  k.frameCount = 8;
  k.frames = Alloc(8 * sizeof(SwfFrame));
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  t.frames = Alloc(10 * sizeof(SwfFrame));
  // Puts the actions on frame 6, the frame of the label "menu", behind a command of another kind,
  // so Call has to walk the frame's command list past it. The pushed tag tells which timeline's
  // frame ran.
  const auto frameActions = [&](uint32_t frames, uint32_t tag) {
    const uint32_t place = New<SwfFrameCommand>(), act = New<SwfFrameCommand>();
    memory::Ref<SwfFrameCommand>(place).kind = kSwfPlaceObject2;
    memory::Ref<SwfFrameCommand>(place).next = act;
    memory::Ref<SwfFrameCommand>(act).kind = kSwfActions;
    memory::Ref<SwfFrameCommand>(act).actions = Actions({Push(std::to_string(tag))});
    memory::Ref<SwfFrame>(frames + 6 * sizeof(SwfFrame)).firstCommand = place;
  };
  frameActions(t.frames, 11);
  frameActions(k.frames, 22);
  t.stack = 0;
  // The first two name a label of the timeline itself and each push 11. The last two find no label
  // and push nothing, yet their own texts are popped, so only the two tags remain.
  Run({Push(":menu"), {0x9E, ""}, Push("menu"), {0x9E, ""}, Push("kid:menu"), {0x9E, ""}, Push("nowhere"), {0x9E, ""}});
  EXPECT_EQ(Stack(timeline), (std::vector<std::string>{"11", "11"}));  // "kid:menu" has no '/': a label of C
  t.stack = 0;
  // The frame's actions run with the child as their timeline, so the tag 22 lands on the child's
  // stack and the caller's stays empty.
  Run({Push("kid/:menu"), {0x9E, ""}, Push("kid/menu"), {0x9E, ""}, Push("/kid:menu"), {0x9E, ""}});
  EXPECT_EQ(Stack(child), std::vector<std::string>{"22"});
  EXPECT_TRUE(Stack(timeline).empty());
  // Frames count from zero, so with six frames the last is 5 and the label's frame 6 lies just
  // outside; the child's stack must not grow.
  k.frameCount = 6;  // the labelled frame must lie inside the timeline
  Run({Push("kid/:menu"), {0x9E, ""}});
  EXPECT_EQ(Stack(child), std::vector<std::string>{"22"});
  EXPECT_EQ(t.currentFrame, 4);
  EXPECT_TRUE(seeks.empty());  // the playhead does not move
}

TEST_F(SwfInterpreterTest, TraceHandsCommandsToTheDispatcher) {
  // The dispatcher gets the text after the three prefix characters and the separator behind them:
  // "FEC_SaveGame,12" arrives as "SaveGame,12". The bare prefix has nothing after it and is not
  // handed on, nor is a text that begins differently.
  Run({Push("FEC_SaveGame,12"), {0x26, ""}, Push("FEC"), {0x26, ""}, Push("XYZ_Other"), {0x26, ""}});
  EXPECT_EQ(commands, (std::vector<std::pair<uint32_t, std::string>>{{timeline, "SaveGame,12"}}));
}

// A trace that does not begin with the prefix while the prefix stands in, before any movie read
// has pushed a text for a Trace, is named once: nothing in the movies could give the prefix. Once
// a movie has traced texts (here one, which decides nothing), their own line has said it.
TEST_F(SwfInterpreterTest, ATraceWhileThePrefixStandsInAndNoMovieTracedATextIsNamedOnce) {
  const std::string none = "error: front end: a movie traces \"XYZ:Other\", and no movie read so far pushes a text "
                           "for a Trace action: the command prefix stays \"FEC\"; without it, the menus' commands "
                           "are dropped: a menu's entries start nothing";
  // Counts over the whole log of the test, so the counts add up across its steps: a later
  // expectation of 1 means that no new line was written since.
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (const std::string& line : LogLines()) n += line.find(text) != std::string::npos;
    return n;
  };
  Run({Push("FEC_SaveGame,12"), {0x26, ""}});
  EXPECT_EQ(count("no movie read so far"), 0u) << "a command of the stand-in's is handed on";
  // Two texts without the prefix give one line, which names the first of them.
  Run({Push("XYZ:Other"), {0x26, ""}, Push("XYZ:Again"), {0x26, ""}});
  EXPECT_EQ(count(none), 1u) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(count("no movie read so far"), 1u);
  EXPECT_EQ(commands.size(), 1u);

  // Next start: a movie's one traced text, then a trace of another.
  guest::WriteUnlocatedData();
  for (uint32_t action = Actions({Push("ABC:x"), {0x26, ""}}); action != 0; action = memory::Ref<SwfAction>(action).next)
    NoteDecodedAction(action);
  NoteDecodedAction(0);
  TakeMovieTraces(AllocString("menu_f.swf"), true);
  // One traced text is too little to settle on a prefix, so the report says so and the prefix
  // stays as it was.
  EXPECT_EQ(count("do not agree on a command prefix: of the 1 that could be commands, 1 begin with \"ABC\""), 1u);
  Run({Push("XYZ:Other"), {0x26, ""}});
  // Still the one line from before the restart: this trace added none, because a movie has traced
  // a text by now.
  EXPECT_EQ(count("no movie read so far"), 1u);
}

TEST_F(SwfInterpreterTest, RandomNumberStepsTheSharedGeneratorOnce) {
  std::vector<int> draws;
  Fake<Cdecl, uint32_t()>(0xE7AED, [&] {
    draws.push_back(1);
    // The action takes the high half and reduces it by the popped bound: 0x2B is 43, and 43 modulo
    // 5 is 3. The low half, 0x1234 or 4660, would give 0, so a mix-up of the halves shows.
    return 0x002B1234u;  // high half 43
  });
  Run({Push("5"), {0x30, ""}});
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{"3"});
  EXPECT_EQ(draws.size(), 1u);
  memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
  // A bound of 0 cannot be divided by; the action answers "0" instead.
  Run({Push("0"), {0x30, ""}});
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{"0"});
}

TEST_F(SwfInterpreterTest, PropertiesReadAndWrite) {
  // An empty path means the current timeline. Property 4 is the current frame counted from 1, so
  // frame 4 reads "5"; property 5 is the frame count. The second answer lies on top and is listed
  // first.
  Run({Push(""), Push("4"), {0x22, ""}, Push(""), Push("5"), {0x22, ""}});
  EXPECT_EQ(Stack(timeline), (std::vector<std::string>{"10", "5"}));
  memory::Ref<SwfSpriteInstance>(timeline).stack = 0;
  // The write takes path, index and value in that order, the value on top.
  Run({Push(""), Push("6"), Push("50"), {0x23, ""}, Push(""), Push("6"), {0x22, ""}});
  // 50 times the property scale factor (0.01), printed with the scan format.
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{"0.500000"});
  // The timeline started without a property record; the first write has to create it. Its alpha
  // field holds the address of a float, hence the load through it.
  const uint32_t props = memory::Ref<SwfSpriteInstance>(timeline).properties;
  ASSERT_NE(props, 0u);
  EXPECT_FLOAT_EQ(memory::LoadF32(memory::Ref<SwfDisplayProperties>(props).alpha), 0.5f);
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kSetSpritePropertyAt, timeline, 13, AllocString("first"));
  // A name that is already set is kept: the second write has no effect and "first" is read back.
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kSetSpritePropertyAt, timeline, 13, AllocString("second"));
  EXPECT_EQ(Text(Call<Cdecl, uint32_t(uint32_t, int32_t)>(kGetSpritePropertyAt, timeline, 13)), "first");
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kSetSpritePropertyAt, timeline, 7, AllocString("0"));
  // The field is set again behind the property's back, so the second write of the same "0" must
  // really reach it and not be skipped as unchanged.
  memory::Ref<SwfSpriteInstance>(timeline).visible = 1;
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kSetSpritePropertyAt, timeline, 7, AllocString("0"));
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(timeline).visible, 0);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, int32_t)>(kGetSpritePropertyAt, timeline, 9)), 0u);
}

TEST_F(SwfInterpreterTest, EachPropertyReadsItsOwnValueOrItsStandIn) {
  // A property record holds addresses of floats, and a null address means the value was never set;
  // that is what lets a reader fall back to another source.
  const auto cell = [this](float v) {
    const uint32_t a = Alloc(4);
    memory::StoreF32(a, v);
    return a;
  };
  // Keeps a null answer, for an index without a readable value, apart from an empty text.
  const auto get = [this](int32_t n) {
    const uint32_t text = Call<Cdecl, uint32_t(uint32_t, int32_t)>(kGetSpritePropertyAt, timeline, n);
    return text != 0 ? Text(text) : std::string("null");
  };
  SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(timeline);
  t.name = AllocString("own");
  t.visible = 1;
  t.framesLoaded = 3;
  // Without a record: a root stands at the origin, scales and rotation read their texts.
  for (const auto& [n, expected] : std::vector<std::pair<int32_t, std::string>>{
           {0, "0"}, {1, "0"}, {2, "100"}, {3, "100"}, {4, "5"}, {5, "10"}, {6, "100"}, {7, "1"},
           {8, "null"}, {9, "null"}, {10, "0"}, {12, "3"}, {13, "own"}, {14, "null"}, {-1, "null"}}) {
    EXPECT_EQ(get(n), expected) << n;
  }
  // Placed by a sprite: x and y come from its matrix until the record has its own.
  const uint32_t owner = New<SwfSprite>();
  memory::Ref<SwfSprite>(owner).matrix.tx = 30.25f;
  memory::Ref<SwfSprite>(owner).matrix.ty = -4.0f;
  t.owner = owner;
  t.visible = 0;
  // An empty record must behave like none: x and y still come from the owner's matrix, because the
  // record's own cells are null.
  t.properties = New<SwfDisplayProperties>();
  SwfDisplayProperties& p = memory::Ref<SwfDisplayProperties>(t.properties);
  EXPECT_EQ(get(0), "30.25");
  EXPECT_EQ(get(1), "-4");
  EXPECT_EQ(get(7), "0");
  // Scales and alpha read back as the stored factor and not as a percentage: 0.75 reads
  // "0.750000", while an unset scale reads "100".
  p.x = cell(12.5f), p.y = cell(7.0f), p.xScale = cell(0.75f), p.yScale = cell(2.0f), p.alpha = cell(0.5f);
  p.rotation = cell(45.5f), p.name = AllocString("set");
  // Whole values print as counts; the rest with the fractional (x, y) or the scan format.
  for (const auto& [n, expected] : std::vector<std::pair<int32_t, std::string>>{
           {0, "12.5"}, {1, "7"}, {2, "0.750000"}, {3, "2"}, {6, "0.500000"}, {10, "45.500000"}, {13, "set"}}) {
    EXPECT_EQ(get(n), expected) << n;
  }
}

TEST_F(SwfInterpreterTest, TargetPathsResolveFromTheTimelineItsParentsTheRootOrALevel) {
  const uint32_t movie = New<SwfMovie>(), root = New<SwfSpriteInstance>(), menu = New<SwfSpriteInstance>();
  const uint32_t other = New<SwfMovie>(), otherRoot = New<SwfSpriteInstance>();
  // The root for a leading "/" comes from the timeline's movie, while "../" follows the parent
  // links; both paths lead to the same root here.
  memory::Ref<SwfMovie>(movie).rootTimeline = root;
  memory::Ref<SwfMovie>(other).rootTimeline = otherRoot;
  memory::Ref<SwfSpriteInstance>(timeline).movie = movie;
  memory::Ref<SwfSpriteInstance>(timeline).parent = menu;
  memory::Ref<SwfSpriteInstance>(menu).parent = root;
  // Each timeline has one child per name: "<parent's letter>.<name>"; the log keeps each question.
  std::map<uint32_t, std::string> names = {{timeline, "T"}, {menu, "M"}, {root, "R"}, {otherRoot, "O"}};
  std::map<std::string, uint32_t> children;
  std::vector<std::string> asked;
  // Creates a child for whatever name is asked, so no lookup can fail and the log shows exactly
  // how the path was split. A result of null therefore comes from the resolver and not from this
  // fake.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, [&](uint32_t self, uint32_t name, int32_t id) {
    EXPECT_EQ(id, 0);
    const std::string key = names[self] + "." + Text(name);
    asked.push_back(key);
    uint32_t& child = children[key];
    if (child == 0) {
      child = New<SwfSpriteInstance>();
      names[child] = key;
    }
    return child;
  });
  const uint32_t list = Alloc(4);
  FrontEndLevelList = list;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfLevelListFindByNameAt, [&](uint32_t l, uint32_t name) {
    EXPECT_EQ(l, list);
    asked.push_back("level " + Text(name));
    return Text(name) == "_level1" ? other : 0u;
  });
  // The asked list pins the order and number of lookups as well as the result. An empty component
  // is skipped, "." is looked up as an ordinary child name, and a component of 16 characters is
  // refused before any lookup.
  struct Case {
    std::string path, result;
    std::vector<std::string> asked;
  } cases[] = {
      {"", "null", {}},
      {"/", "R", {}},
      {"../", "M", {}},
      {"../../", "R", {}},
      {"../../../", "null", {}},  // the root has no parent
      {"../a/b", "M.a.b", {"M.a", "M.a.b"}},
      {"/x/y/", "R.x.y", {"R.x", "R.x.y"}},
      {"_level1", "O", {"level _level1"}},
      {"_level1/", "O", {"level _level1"}},
      {"_level1/z", "O.z", {"level _level1", "O.z"}},
      {"_level2/z", "null", {"level _level2"}},
      {"_Level1/z", "T._Level1", {"T._Level1"}},  // the prefix's case counts; the rest is not used
      {"_" + std::string(15, 'q'), "null", {}},  // no room for its first component
      {"./k", "T...k", {"T..", "T...k"}},
      {"k//m", "T.k.m", {"T.k", "T.k.m"}},
  };
  for (const Case& k : cases) {
    asked.clear();
    // The empty path is passed as address 0, which resolves to nothing rather than to the
    // timeline.
    const uint32_t text = k.path.empty() ? 0u : AllocString(k.path);
    const uint32_t found = Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kResolveTargetPathAt, timeline, text);
    EXPECT_EQ(found != 0 ? names[found] : "null", k.result) << k.path;
    EXPECT_EQ(asked, k.asked) << k.path;
    // The resolver cuts the text in place at its separators. The text belongs to the caller and
    // may be used again, so it must read as before afterwards, on the failing paths too.
    if (text != 0) EXPECT_EQ(Text(text), k.path);  // every cut is mended
  }
  // A timeline of no movie has no root.
  memory::Ref<SwfSpriteInstance>(timeline).movie = 0;
  // The parent links still lead to the root, but a leading "/" does not use them and gives 0.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kResolveTargetPathAt, timeline, AllocString("/x"))), 0u);
}

TEST_F(SwfInterpreterTest, TargetPathJoinsNamedParentsRootFirst) {
  const uint32_t parent = New<SwfSpriteInstance>();
  memory::Ref<SwfSpriteInstance>(parent).name = AllocString("menu");
  memory::Ref<SwfSpriteInstance>(timeline).name = AllocString("item");
  memory::Ref<SwfSpriteInstance>(timeline).parent = parent;
  EXPECT_EQ(Text(Call<Cdecl, uint32_t(uint32_t, int32_t)>(kGetSpritePropertyAt, timeline, 11)), "/menu/item");
  // With a 40-character parent name the path would be 46 characters long. A path that does not fit
  // gives an empty text, never a shortened one that could name another timeline.
  memory::Ref<SwfSpriteInstance>(parent).name = AllocString(std::string(40, 'n'));
  EXPECT_EQ(Text(Call<Cdecl, uint32_t(uint32_t, int32_t)>(kGetSpritePropertyAt, timeline, 11)), "");
}

TEST_F(SwfInterpreterTest, SetTargetMovesTheStackToTheChild) {
  const uint32_t child = New<SwfSpriteInstance>();
  std::vector<std::string> asked;
  // Both lookups must start at the running timeline, even the second, which runs while the child
  // is the target.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, [&](uint32_t self, uint32_t name, int32_t id) {
    asked.push_back(Text(name));
    EXPECT_EQ(self, timeline);
    EXPECT_EQ(id, 0);
    return Text(name) == "kid" ? child : 0u;
  });
  // SetTarget2 pops its path from the running timeline's stack, whatever the current target.
  Run({Push("nobody"), Push("kid"), {0x20, ""}, Push("2"), Push("5"), {0x0A, ""}, {0x20, ""}, Push("back")});
  EXPECT_EQ(asked, (std::vector<std::string>{"kid", "nobody"}));
  EXPECT_EQ(Stack(child), std::vector<std::string>{"7"});
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{"back"});
}

TEST_F(SwfInterpreterTest, VariablesGoThroughTheNamedTimeline) {
  std::vector<std::string> set;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(
      kSwfSetVariableAt, [&](uint32_t self, uint32_t name, uint32_t value, uint8_t update) {
        EXPECT_EQ(self, timeline);
        EXPECT_EQ(update, 1);
        set.push_back(Text(name) + "=" + Text(value));
      });
  // The name is pushed before the value. The part before the colon names the timeline; being empty
  // here, it means the current one, and only "score" is passed on.
  Run({Push(":score"), Push("42"), {0x1D, ""}});
  EXPECT_EQ(set, std::vector<std::string>{"score=42"});
  // The reserved name gives an empty text instead of a variable's value, and still leaves one
  // entry for the action that follows.
  Run({Push("undefined"), {0x1C, ""}});
  EXPECT_EQ(Stack(timeline), std::vector<std::string>{""});
}

TEST_F(SwfInterpreterTest, GetUrl2UnloadsLevelsByName) {
  std::vector<std::string> unloaded;
  std::vector<std::string> loaded;
  const uint32_t list = Alloc(4);
  FrontEndLevelList = list;
  Fake<Cdecl, void(uint32_t, uint32_t)>(kUnloadLevelByNameAt, [&](uint32_t l, uint32_t name) {
    EXPECT_EQ(l, list);
    unloaded.push_back(Text(name));
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kLoadSwfMovieAt, [&](uint32_t l, uint32_t file, uint32_t image, uint32_t level) {
        EXPECT_EQ(l, list);
        EXPECT_EQ(image, 0u);
        loaded.push_back(Text(file) + "@" + Text(level));
        return 0u;
      });
  // The url lies under the target. An empty url unloads the named level. A load needs both a level
  // name as target and a movie's extension, whose case does not count: "menu.SWF" is loaded with
  // its spelling kept, while "other" and "a.txt" cause no call.
  Run({Push(""), Push("_level2"), {kSwfActionGetUrl2, ""}, Push("menu.SWF"), Push("_level3"),
       {kSwfActionGetUrl2, ""}, Push("menu.swf"), Push("other"), {kSwfActionGetUrl2, ""}, Push("a.txt"),
       Push("_level4"), {kSwfActionGetUrl2, ""}});
  EXPECT_EQ(unloaded, std::vector<std::string>{"_level2"});
  EXPECT_EQ(loaded, std::vector<std::string>{"menu.SWF@_level3"});
}

}  // namespace
}  // namespace frontend
