// Call steps: a locator following a routine's calls of the title's code to the routine it reads, by
// their place, by the routine a test of an answer runs, by what a target calls or hands on, through
// a thread's start, a constructor's table, a jump to another routine, a jump table's case, the calls
// every way makes in the order they run, a step over one call and the float an answer is compared with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "host/locators/locator_testing.h"
#include "host/runtime/contracts.h"
#include "host/runtime/memory.h"

namespace call_steps_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

// Routines reached through the calls of another: kFollowing calls a library routine, then two
// routines of the title with a library call between them, and ends in a jump to a third (a
// tail call). The first of them calls a fourth.
constexpr uint32_t kFollowing = kCode + 0x5000, kLibrary = kCode + 0x5800, kFirstCallee = kCode + 0x5900,
                   kSecondCallee = kCode + 0x5A00, kTailCallee = kCode + 0x0C00, kInnerCallee = kCode + 0x5B00,
                   kHandler = kCode + 0x5C00, kHandlerCallee = kCode + 0x5D00;
constexpr uint32_t kFirstText = kReadOnly + 0x700, kSecondText = kReadOnly + 0x710, kTailText = kReadOnly + 0x720,
                   kInnerText = kReadOnly + 0x730, kLibraryText = kReadOnly + 0x740, kArgumentText = kReadOnly + 0x750,
                   kHandlerFloat = kReadOnly + 0x760, kHandlers = kReadOnly + 0x780;
GUEST_STAND_IN_TEXTS(kGdFollowed, kBlock, 0x1500, 16, "second", "tail", "inner", "argument", "counted", "library",
                     "pastlast", "wrongtotal");
GUEST_LOCATE(kGdFollowed, 0, guest::PushedAddress(kFollowing, 1).ThroughCall(2));
GUEST_LOCATE(kGdFollowed, 1, guest::PushedAddress(kFollowing, 1).ThroughCall(3));
GUEST_LOCATE(kGdFollowed, 2, guest::PushedAddress(kFollowing, 1).ThroughCall(1).ThroughCall(1));
GUEST_LOCATE(kGdFollowed, 3, guest::CallArgument(kFollowing, guest::kAnyTitleRoutine, 2, 0).InTheOrderTheyRun());
GUEST_LOCATE(kGdFollowed, 4, guest::PushedAddress(kFollowing, 1).ThroughCall(1, 3));
GUEST_LOCATE(kGdFollowed, 5, guest::CallArgument(kFollowing, kLibrary, 1, 0).InTheOrderTheyRun());
GUEST_LOCATE(kGdFollowed, 6, guest::PushedAddress(kFollowing, 1).ThroughCall(4));
GUEST_LOCATE(kGdFollowed, 7, guest::PushedAddress(kFollowing, 1).ThroughCall(1, 2));
GUEST_STAND_IN_VALUE(float, kGdHandlerScale, kBlock, 0x1590, 1.0f);
GUEST_LOCATE(kGdHandlerScale, 0, guest::InTable(kHandlers, 1, 8, 4, guest::FloatRead(0, 1)).ThroughCall(1));

// A chooser: it tests the answers of two calls of kAnswer for 0 (the first with a jump on not
// zero past the routine it runs on zero, the second with a jump on zero to a jump to it), and
// runs kThreeCompares between; kOnZeroFirst compares twice, kThreeCompares three times.
constexpr uint32_t kChooser = kCode + 0x7000, kAnswer = kCode + 0x7100, kOnZeroFirst = kCode + 0x7200,
                   kOnZeroSecond = kCode + 0x7300, kThreeCompares = kCode + 0x7400, kCompare = kCode + 0x7500;
constexpr uint32_t kOnZeroFirstText = kReadOnly + 0x800, kOnZeroSecondText = kReadOnly + 0x810,
                   kThreeText = kReadOnly + 0x820;
GUEST_STAND_IN_TEXTS(kGdChosen, kBlock, 0x1800, 16, "zerofirst", "zerosecond", "three", "two", "untested", "none",
                     "several", "butone");
GUEST_LOCATE(kGdChosen, 0, guest::PushedAddress(kChooser, 1).ThroughCallWhenZero(1, 5));
GUEST_LOCATE(kGdChosen, 1, guest::PushedAddress(kChooser, 1).ThroughCallWhenZero(3));
GUEST_LOCATE(kGdChosen, 2, guest::PushedAddress(kChooser, 1).ThroughCallThatCalls(kCompare, 3, 5));
GUEST_LOCATE(kGdChosen, 3, guest::PushedAddress(kChooser, 1).ThroughCallThatCalls(kCompare, 2));
GUEST_LOCATE(kGdChosen, 4, guest::PushedAddress(kChooser, 1).ThroughCallWhenZero(2));
GUEST_LOCATE(kGdChosen, 5, guest::PushedAddress(kChooser, 1).ThroughCallThatCalls(kCompare, 4));
GUEST_LOCATE(kGdChosen, 6, guest::PushedAddress(kChooser, 1).ThroughCallThatCalls(kCompare, 0));
GUEST_LOCATE(kGdChosen, 7, guest::PushedAddress(kChooser, 1).ThroughCallThatCalls(kCompare, 0, 5, kAnswer));

// Two more: the way taken on 0 keeps a countdown above 0 before the call it makes whichever way
// that goes (kBranched), or goes on to one call or another (kSplit).
constexpr uint32_t kBranched = kCode + 0xBE00, kSplit = kCode + 0xBF00;
GUEST_STAND_IN_TEXTS(kGdBranched, kBlock, 0x2480, 16, "branched", "split");
GUEST_LOCATE(kGdBranched, 0, guest::PushedAddress(kBranched, 1).ThroughCallWhenZero(1, 3));
GUEST_LOCATE(kGdBranched, 1, guest::PushedAddress(kSplit, 1).ThroughCallWhenZero(1));
// And the call tested told by its callee: kAnsweredSecond's one call of kAnswer is its second; the
// chooser calls kAnswer twice; kOverwritten tests a word it loads into eax after the call.
constexpr uint32_t kAnsweredSecond = kCode + 0xCD00, kOverwritten = kCode + 0xCE00;
GUEST_STAND_IN_TEXTS(kGdAnswered, kBlock, 0x9360, 16, "answered", "twice", "overwritten");
GUEST_LOCATE(kGdAnswered, 0, guest::PushedAddress(kAnsweredSecond, 1).ThroughCallOfWhenZero(kAnswer));
GUEST_LOCATE(kGdAnswered, 1, guest::PushedAddress(kChooser, 1).ThroughCallOfWhenZero(kAnswer));
GUEST_LOCATE(kGdAnswered, 2, guest::PushedAddress(kOverwritten, 1).ThroughCallOfWhenZero(kAnswer));

// A routine that starts a thread (the thread routine and the stack size 65000 handed to the
// starter) and hands a callback's address to another call; the thread routine pushes a text.
constexpr uint32_t kStarting = kCode + 0xC200, kStarter = kCode + 0xC280, kThreadStart = kCode + 0xC300,
                   kCallback = kCode + 0xC380;
constexpr uint32_t kThreadText = kReadOnly + 0xE80, kCallbackText = kReadOnly + 0xE90;
GUEST_STAND_IN_TEXTS(kGdThread, kBlock, 0x2600, 16, "thread", "twohanded", "callback");
GUEST_LOCATE(kGdThread, 0, guest::PushedAddress(kStarting, 1).ThroughHandedEntry(65000));
GUEST_LOCATE(kGdThread, 1, guest::PushedAddress(kStarting, 1).ThroughHandedEntry());
GUEST_LOCATE(kGdThread, 2, guest::PushedAddress(kStarting, 1).ThroughHandedEntry(7));

// A constructor that stores its base's table and then its own into its object (a copy of ecx),
// a member's table 8 bytes in and another table through a register that is not the object; and
// one that stores none.
constexpr uint32_t kConstructor = kCode + 0xC400, kBareConstructor = kCode + 0xC480, kBaseSlot = kCode + 0xC500,
                   kOwnSlot = kCode + 0xC580;
constexpr uint32_t kBaseTable = kReadOnly + 0xEC0, kOwnTable = kReadOnly + 0xED0, kMemberTable = kReadOnly + 0xEE0,
                   kBaseSlotText = kReadOnly + 0xF00, kOwnSlotText = kReadOnly + 0xF10;
GUEST_STAND_IN_TEXTS(kGdConstructed, kBlock, 0x2700, 16, "ownslot", "bare", "pastslots");
GUEST_LOCATE(kGdConstructed, 0, guest::InConstructedTable(kConstructor, 2, guest::PushedAddress(0, 1)));
GUEST_LOCATE(kGdConstructed, 1, guest::InConstructedTable(kBareConstructor, 2, guest::PushedAddress(0, 1)));
GUEST_LOCATE(kGdConstructed, 2, guest::InConstructedTable(kConstructor, 3, guest::PushedAddress(0, 1)));

// A routine that jumps to its one callee on a condition (a routine before it, so not its own code),
// and one whose callee's only call of the finder is a jump to it.
constexpr uint32_t kJumpingOn = kCode + 0xC900, kJumpedTo = kCode + 0xBE00, kTailing = kCode + 0xCB00,
                   kTailingCallee = kCode + 0xCC00;
constexpr uint32_t kJumpedText = kReadOnly + 0xFC0, kTailingText = kReadOnly + 0xFD0;
GUEST_STAND_IN_TEXTS(kGdTails, kBlock, 0x2900, 16, "jumpedon", "tailed");
GUEST_LOCATE(kGdTails, 0, guest::PushedAddress(kJumpingOn, 1).ThroughCall(1, 1));
GUEST_LOCATE(kGdTails, 1, guest::PushedAddress(kTailing, 1).ThroughCallThatCalls(kFinder, 1));

// A routine with a frame of more than a page and a stack cookie, as a compiler writes them: it calls
// the stack probe (the frame's size in eax), keeps the cookie xor-ed with the frame pointer, calls two
// routines of the title (the first's argument stored through ebp where the probe lowered the stack
// to) and checks the cookie before its epilogue; the probe and the check are told by their bodies.
// And a routine whose first call is of a look-alike of the check that answers its compare in al.
constexpr uint32_t kGuarded = kCode + 0xA000, kProbe = kCode + 0xA100, kCheck = kCode + 0xA140,
                   kGuardedFirst = kCode + 0xA180, kGuardedSecond = kCode + 0xA1C0, kAnswersCompare = kCode + 0xA200,
                   kCallsLookAlike = kCode + 0xA240;
constexpr uint32_t kGuardedText = kReadOnly + 0xA00, kGuardedFirstText = kReadOnly + 0xA10,
                   kGuardedSecondText = kReadOnly + 0xA20, kCookie = kWritable + 0xC00;
GUEST_STAND_IN_TEXTS(kGdGuarded, kBlock, 0x3000, 16, "second", "firstoftwo", "everypath", "stored", "lookalike",
                     "probedcount");
GUEST_LOCATE(kGdGuarded, 0, guest::PushedAddress(kGuarded, 1).ThroughCall(2));
GUEST_LOCATE(kGdGuarded, 1, guest::PushedAddress(kGuarded, 1).ThroughCall(1, 2));
GUEST_LOCATE(kGdGuarded, 2, guest::PushedAddress(kGuarded, 1).ThroughCallOnEveryPath(2));
GUEST_LOCATE(kGdGuarded, 3, guest::CallArgument(kGuarded, kGuardedFirst, 1, 0));
GUEST_LOCATE(kGdGuarded, 4, guest::PushedAddress(kCallsLookAlike, 1).ThroughCall(2));
GUEST_LOCATE(kGdGuarded, 5, guest::PushedAddress(kGuarded, 1).ThroughCall(1, 4));

// The answer of a call tested for 0 after four steps that leave eax alone, and after five: the
// routine run on zero is found past the first, not past the second.
constexpr uint32_t kFourBetween = kCode + 0xF900, kFiveBetween = kCode + 0xFA00, kRunOnZero = kCode + 0xFB00,
                   kRunOtherwise = kCode + 0xFB80;
constexpr uint32_t kOnZeroText = kReadOnly + 0xF900;
GUEST_STAND_IN_TEXTS(kGdStepsBetween, kBlock, 0x9610, 16, "four", "five");
GUEST_LOCATE(kGdStepsBetween, 0, guest::PushedAddress(kFourBetween, 1).ThroughCallWhenZero(1));
GUEST_LOCATE(kGdStepsBetween, 1, guest::PushedAddress(kFiveBetween, 1).ThroughCallWhenZero(1));

class CallStepsTest : public locator_testing::LocatorTest {
};

TEST_F(CallStepsTest, ALocatorFollowsTheCallsOfTheTitlesCodeToTheRoutineItReads) {
  // The library routine is a known entry of the C runtime: its calls are not counted.
  static const bool bound = [] {
    contracts::RecordBinding(kLibrary, contracts::Contract{}, "TestLibraryRoutine", "title/libs/test_library.cpp", 1);
    return true;
  }();
  ASSERT_TRUE(bound);
  Code following;
  following.Push(kLibraryText).CallTo(kFollowing, kLibrary).Raw({0x83, 0xC4, 0x04});
  following.CallTo(kFollowing, kFirstCallee);
  following.CallTo(kFollowing, kLibrary);
  following.Push(kArgumentText).CallTo(kFollowing, kSecondCallee).Raw({0x83, 0xC4, 0x04});
  following.JumpTo(kFollowing, kTailCallee);
  PlantBytes(kFollowing, following.bytes);
  PlantBytes(kLibrary, Code().Ret().bytes);
  PlantBytes(kFirstCallee, Code().Push(kFirstText).CallTo(kFirstCallee, kInnerCallee).Ret().bytes);
  PlantBytes(kSecondCallee, Code().Push(kSecondText).Ret().bytes);
  PlantBytes(kTailCallee, Code().Push(kTailText).Ret().bytes);
  PlantBytes(kInnerCallee, Code().Push(kInnerText).Ret().bytes);
  PlantString(kFirstText, "gamefirst");
  PlantString(kSecondText, "gamesecond");
  PlantString(kTailText, "gametail");
  PlantString(kInnerText, "gameinner");
  PlantString(kLibraryText, "gamelibrary");
  PlantString(kArgumentText, "gameargument");
  // A table of records {name, handler}: the handler of record 1 calls the routine that reads the float.
  PlantU32(kHandlers, kFirstText);
  PlantU32(kHandlers + 4, kTailCallee);
  PlantU32(kHandlers + 8, kSecondText);
  PlantU32(kHandlers + 12, kHandler);
  PlantBytes(kHandler, Code().CallTo(kHandler, kLibrary).CallTo(kHandler, kHandlerCallee).Ret().bytes);
  PlantBytes(kHandlerCallee, Code().LoadFloat(kHandlerFloat).Ret().bytes);
  PlantF32(kHandlerFloat, 0.375f);

  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdFollowed), "gamesecond");          // call 2 of the title's: the library's between do not count
  EXPECT_EQ(Text(kGdFollowed + 16), "gametail");       // the tail call is the third
  EXPECT_EQ(Text(kGdFollowed + 32), "gameinner");      // two steps: the first callee's first call
  EXPECT_EQ(Text(kGdFollowed + 48), "gameargument");   // the argument of the second call of the title's routines
  EXPECT_EQ(Text(kGdFollowed + 64), "gamefirst");      // the routine makes the three calls the locator expects
  EXPECT_EQ(Text(kGdFollowed + 80), "gamelibrary");    // a library routine's call by its entry, as before
  EXPECT_EQ(kGdHandlerScale(), 0.375f);
  const char* lines[] = {
      "kGdFollowed[6] stays a stand-in (\"pastlast\"): routine 04005000 calls the title's routines 3 times; this "
      "locator follows call 4",
      "kGdFollowed[7] stays a stand-in (\"wrongtotal\"): routine 04005000 calls the title's routines 3 times, not 2",
  };
  for (const char* line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdFollowed + 96), "pastlast");
  EXPECT_EQ(Text(kGdFollowed + 112), "wrongtotal");
}

TEST_F(CallStepsTest, ALocatorPicksACallByTheRoutineItRunsOnZeroOrByWhatItsTargetCalls) {
  Code chooser;
  chooser.CallTo(kChooser, kAnswer).Raw({0x59, 0x8D, 0x16});  // call 1; pop ecx; lea edx, [esi]
  chooser.Raw({0x85, 0xC0, 0x75, 0x05});                      // test eax, eax; jne past the call
  chooser.CallTo(kChooser, kOnZeroFirst);                     // call 2: run when call 1 answers 0
  chooser.CallTo(kChooser, kAnswer);                          // call 3
  chooser.Raw({0x84, 0xC0, 0x74, 0x06});                      // test al, al (a byte answer); je to the jump
  chooser.CallTo(kChooser, kThreeCompares).Ret();             // call 4
  chooser.Raw({0xEB, 0x00});                                  // jmp to the call
  chooser.CallTo(kChooser, kOnZeroSecond).Ret();              // call 5: run when call 3 answers 0
  PlantBytes(kChooser, chooser.bytes);
  PlantBytes(kAnswer, Code().Ret().bytes);
  PlantBytes(kCompare, Code().Ret().bytes);
  PlantBytes(kOnZeroFirst,
             Code().Push(kOnZeroFirstText).CallTo(kOnZeroFirst, kCompare).CallTo(kOnZeroFirst, kCompare).Ret().bytes);
  PlantBytes(kOnZeroSecond, Code().Push(kOnZeroSecondText).Ret().bytes);
  Code three;
  three.Push(kThreeText);
  for (int i = 0; i < 3; ++i) three.CallTo(kThreeCompares, kCompare);
  PlantBytes(kThreeCompares, three.Ret().bytes);
  PlantString(kOnZeroFirstText, "gamezerofirst");
  PlantString(kOnZeroSecondText, "gamezerosecond");
  PlantString(kThreeText, "gamethree");
  Code branched;
  branched.CallTo(kBranched, kAnswer).Raw({0x59, 0x84, 0xC0, 0x75, 0x15});  // call 1; pop ecx; test al, al; jne
  branched.Raw({0x83, 0x3D}).Word(kVariable).Raw({0x00, 0x7E, 0x06});      // cmp [variable], 0; jle past the dec
  branched.Raw({0xFF, 0x0D}).Word(kVariable);                              // dec [variable]
  branched.CallTo(kBranched, kOnZeroFirst).Ret();                          // call 2, whichever way
  branched.CallTo(kBranched, kOnZeroSecond).Ret();                         // call 3: on not zero
  PlantBytes(kBranched, branched.bytes);
  Code split;
  split.CallTo(kSplit, kAnswer).Raw({0x85, 0xC0, 0x75, 0x15});             // call 1; test eax, eax; jne
  split.Raw({0x83, 0x3D}).Word(kVariable).Raw({0x00, 0x7E, 0x06});         // cmp [variable], 0; jle to call 3
  split.CallTo(kSplit, kOnZeroFirst).Ret().CallTo(kSplit, kOnZeroSecond).Ret().Ret();
  PlantBytes(kSplit, split.bytes);
  Code answered;
  answered.CallTo(kAnsweredSecond, kOnZeroSecond).CallTo(kAnsweredSecond, kAnswer);  // calls 1 and 2
  answered.Raw({0x85, 0xC0, 0x75, 0x05}).CallTo(kAnsweredSecond, kOnZeroFirst).Ret();  // test; jne past call 3
  PlantBytes(kAnsweredSecond, answered.bytes);
  Code overwritten;
  overwritten.CallTo(kOverwritten, kAnswer).Raw({0xA1}).Word(kVariable);               // mov eax, [variable]
  overwritten.Raw({0x85, 0xC0, 0x75, 0x05}).CallTo(kOverwritten, kOnZeroFirst).Ret();  // test; jne past the call
  PlantBytes(kOverwritten, overwritten.bytes);

  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdChosen), "gamezerofirst");        // jne: the call the jump passes over
  EXPECT_EQ(Text(kGdChosen + 16), "gamezerosecond");  // je: the call behind the jump it goes to
  EXPECT_EQ(Text(kGdChosen + 32), "gamethree");       // the one target that compares three times
  EXPECT_EQ(Text(kGdChosen + 48), "gamezerofirst");   // the one that compares twice
  EXPECT_EQ(Text(kGdChosen + 112), "gamezerosecond"); // the one comparing nothing but the routine left out
  const char* lines[] = {
      "kGdChosen[4] stays a stand-in (\"untested\"): the answer of the call at 0400700C is not tested for 0 right "
      "after it",
      "kGdChosen[5] stays a stand-in (\"none\"): routine 04007000 calls 0 routines that call 04007500 4 times, "
      "not 1",
      "kGdChosen[6] stays a stand-in (\"several\"): routine 04007000 calls 2 routines that call 04007500 0 "
      "times, not 1",
  };
  for (const char* line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdBranched), "gamezerofirst");  // through the countdown's branch to the call both ways make
  EXPECT_EQ(Text(kGdBranched + 16), "split");
  EXPECT_TRUE(LogContains("kGdBranched[1] stays a stand-in (\"split\"): the ways the routine takes when the call at 0400BF00 "
                          "answers 0 reach no one call of the title's code first"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdAnswered), "gamezerofirst");  // the call run when kAnswer's call answers 0
  EXPECT_EQ(Text(kGdAnswered + 16), "twice");
  EXPECT_EQ(Text(kGdAnswered + 32), "overwritten");
  EXPECT_TRUE(LogContains("kGdAnswered[2] stays a stand-in (\"overwritten\"): the answer of the call at 0400CE00 is "
                          "not tested for 0 right after it"))
      << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(LogContains("kGdAnswered[1] stays a stand-in (\"twice\"): routine 04007000 calls 04007100 2 times, not "
                          "once"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdChosen + 64), "untested");
  EXPECT_EQ(Text(kGdChosen + 80), "none");
  EXPECT_EQ(Text(kGdChosen + 96), "several");
}

TEST_F(CallStepsTest, AThreadsStartRoutineIsReachedThroughTheCallItIsHandedTo) {
  Code starting;
  starting.Raw({0x6A, 0x00}).Push(kThreadStart).Push(65000).Raw({0x6A, 0x00});
  starting.CallTo(kStarting, kStarter).Raw({0x83, 0xC4, 0x10});
  starting.Push(kCallback).Raw({0x6A, 0x07}).CallTo(kStarting, kFinder).Raw({0x83, 0xC4, 0x08}).Ret();
  PlantBytes(kStarting, starting.bytes);
  PlantBytes(kStarter, Code().Ret().bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantBytes(kThreadStart, Code().Push(kThreadText).Ret().bytes);
  PlantBytes(kCallback, Code().Push(kCallbackText).Ret().bytes);
  PlantString(kThreadText, "gamethread");
  PlantString(kCallbackText, "gamecallback");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdThread), "gamethread");
  EXPECT_EQ(Text(kGdThread + 32), "gamecallback");  // the routine handed to the call handed 7
  EXPECT_EQ(Source(kGdThread + 16), ElementSource::kStandIn);
  EXPECT_TRUE(LogContains("kGdThread[1] stays a stand-in (\"twohanded\"): routine 0400C200 hands 2 addresses of the "
                          "title's code to its calls, not 1"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::PushedAddress(kStarting, 1).ThroughHandedEntry(65000)),
            "pushed address 1 of the routine whose entry routine 0400C200 hands to a call handed 65000");
}

TEST_F(CallStepsTest, AVirtualSlotIsReadInTheTableTheConstructorStoresLast) {
  Code constructor;
  constructor.Raw({0x8B, 0xF1});                                 // mov esi, ecx
  constructor.Raw({0xC7, 0x06}).Word(kBaseTable);                // mov dword [esi], base table
  constructor.CallTo(kConstructor, kFinder);                     // the call leaves ecx the callee's
  constructor.Raw({0xC7, 0x06}).Word(kMemberTable);              // mov dword [esi], a table stored over after
  constructor.Raw({0xC7, 0x46, 0x08}).Word(kMemberTable);        // mov dword [esi + 8], member's table
  constructor.Raw({0xC7, 0x01}).Word(kMemberTable);              // mov dword [ecx], ...: ecx no longer the object
  constructor.Raw({0x8D, 0x46, 0x08, 0xC7, 0x00}).Word(kMemberTable);  // lea eax, [esi + 8]; mov dword [eax], ...
  // lea edx, [esi + 4]; mov dword [edx - 4], own table: the object's first word, through a register
  // pointing past it, as GCC stores it.
  constructor.Raw({0x8D, 0x56, 0x04, 0xC7, 0x42, 0xFC}).Word(kOwnTable);
  constructor.Raw({0xC7, 0x42, 0x04}).Word(kMemberTable);        // mov dword [edx + 4], ...: the member's word
  constructor.Raw({0x8B, 0xC6}).Ret();                           // mov eax, esi
  PlantBytes(kConstructor, constructor.bytes);
  PlantBytes(kBareConstructor, Code().Raw({0xC7, 0x41, 0x04}).Word(kOwnTable).Raw({0x8B, 0xC1}).Ret().bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  for (uint32_t slot = 0; slot < 3; ++slot) {
    PlantU32(kBaseTable + 4 * slot, kBaseSlot);
    PlantU32(kOwnTable + 4 * slot, slot == 2 ? kOwnSlot : kBaseSlot);
    PlantU32(kMemberTable + 4 * slot, kBaseSlot);
  }
  PlantU32(kOwnTable + 12, kVariable);  // slot 3: no routine of the code
  PlantBytes(kBaseSlot, Code().Push(kBaseSlotText).Ret().bytes);
  PlantBytes(kOwnSlot, Code().Push(kOwnSlotText).Ret().bytes);
  PlantString(kBaseSlotText, "gamebaseslot");
  PlantString(kOwnSlotText, "gameownslot");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdConstructed), "gameownslot");
  EXPECT_EQ(Source(kGdConstructed + 16), ElementSource::kStandIn);
  EXPECT_EQ(Source(kGdConstructed + 32), ElementSource::kStandIn);
  const char* lines[] = {
      "kGdConstructed[1] stays a stand-in (\"bare\"): the constructor 0400C480 stores no address of the image's "
      "read-only data into its object's first word",
      "kGdConstructed[2] stays a stand-in (\"pastslots\"): routine 04200000 is not in the title's code",
  };
  for (const char* line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::InConstructedTable(kConstructor, 2, guest::PushedAddress(0, 1))),
            "pushed address 1 of the routine in slot 2 of the table constructor 0400C400 stores");
}

// A jump to another routine is its call: one taken on a condition (as a compiler ends a routine that
// calls another only sometimes), and one that ends the routine.
TEST_F(CallStepsTest, AJumpToAnotherRoutineCountsAsItsCall) {
  Code jumping;
  jumping.Raw({0x85, 0xC0, 0x0F, 0x84}).Word(kJumpedTo - (kJumpingOn + 8)).Ret();  // test eax, eax; je callee
  PlantBytes(kJumpingOn, jumping.bytes);
  PlantBytes(kJumpedTo, Code().Push(kJumpedText).Ret().bytes);
  PlantBytes(kTailing, Code().CallTo(kTailing, kFinder).CallTo(kTailing, kTailingCallee).Ret().bytes);
  PlantBytes(kTailingCallee, Code().Push(kTailingText).JumpTo(kTailingCallee, kFinder).bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantString(kJumpedText, "gamejumped");
  PlantString(kTailingText, "gametailing");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdTails), "gamejumped") << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdTails + 16), "gametailing") << ::testing::PrintToString(LogLines());
}

TEST_F(CallStepsTest, TheCompilersStackProbeAndCookieCheckAreNoCallsOfTheTitles) {
  Code g;
  g.Raw({0x55, 0x89, 0xE5});                                       // push ebp; mov ebp, esp
  g.Raw({0xB8}).Word(0x1010).CallTo(kGuarded, kProbe);             // mov eax, 0x1010; call the probe
  g.Raw({0xA1}).Word(kCookie).Raw({0x31, 0xE8, 0x89, 0x45, 0xFC});  // mov eax, [cookie]; xor eax, ebp; mov [ebp-4], eax
  g.Raw({0xC7, 0x85, 0xF0, 0xEF, 0xFF, 0xFF}).Word(kGuardedText);  // mov [ebp - 0x1010], text: the stack's lowest word
  g.CallTo(kGuarded, kGuardedFirst).CallTo(kGuarded, kGuardedSecond);
  g.Raw({0x8B, 0x4D, 0xFC, 0x31, 0xE9}).CallTo(kGuarded, kCheck);  // mov ecx, [ebp-4]; xor ecx, ebp; call the check
  g.Raw({0x89, 0xEC, 0x5D}).Ret();                                 // mov esp, ebp; pop ebp; ret
  PlantBytes(kGuarded, g.bytes);
  PlantBytes(kProbe, {0x51, 0x8D, 0x4C, 0x24, 0x08, 0x29, 0xC1, 0x89, 0xE0, 0x2D, 0x00, 0x10, 0x00, 0x00, 0x39, 0xC8,
                      0x72, 0x04, 0x85, 0x00, 0xEB, 0xF3, 0x85, 0x01, 0x89, 0xC8, 0x59, 0x94, 0x8B, 0x00, 0x50, 0xC3});
  PlantBytes(kCheck, Code().Raw({0x3B, 0x0D}).Word(kCookie).Raw({0x75, 0x01, 0xC3, 0xCC}).bytes);
  PlantBytes(kGuardedFirst, Code().Push(kGuardedFirstText).Raw({0x83, 0xC4, 0x04}).Ret().bytes);
  PlantBytes(kGuardedSecond, Code().Push(kGuardedSecondText).Raw({0x83, 0xC4, 0x04}).Ret().bytes);
  // cmp ecx, [cookie]; sete al; ret: a routine of the title's, whatever it compares.
  PlantBytes(kAnswersCompare, Code().Raw({0x3B, 0x0D}).Word(kCookie).Raw({0x0F, 0x94, 0xC0}).Ret().bytes);
  PlantBytes(kCallsLookAlike,
             Code().CallTo(kCallsLookAlike, kAnswersCompare).CallTo(kCallsLookAlike, kGuardedSecond).Ret().bytes);
  PlantString(kGuardedText, "storedtext");
  PlantString(kGuardedFirstText, "firsttext");
  PlantString(kGuardedSecondText, "secondtext");
  PlantU32(kCookie, 0xBB40E64E);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdGuarded), "secondtext") << log;
  EXPECT_EQ(Text(kGdGuarded + 16), "firsttext") << log;
  EXPECT_EQ(Text(kGdGuarded + 32), "secondtext") << log;
  EXPECT_EQ(Text(kGdGuarded + 48), "storedtext") << log;
  EXPECT_EQ(Text(kGdGuarded + 64), "secondtext") << log;
  EXPECT_EQ(Source(kGdGuarded + 80), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kGdGuarded[5]"), HasSubstr("routine 0400A000 calls the title's routines 2 times, not 4")) << log;
}

// At most four steps that write no part of eax lie between a call and the test of its answer.
TEST_F(CallStepsTest, TheAnswerIsTestedAtMostFourStepsAfterTheCall) {
  for (const auto& [at, steps] : {std::pair{kFourBetween, 4}, {kFiveBetween, 5}}) {
    Code code;
    code.CallTo(at, kAnswer);
    const uint8_t moves[] = {0xB9, 0xBA, 0xBB, 0xBE, 0xBF};  // mov ecx / edx / ebx / esi / edi, n
    for (int k = 0; k < steps; ++k) code.Raw({moves[k]}).Word(0x10 + k);
    code.Raw({0x85, 0xC0, 0x74, 0x06});  // test eax, eax; je +6
    code.CallTo(at, kRunOtherwise).Ret().CallTo(at, kRunOnZero).Ret();
    PlantBytes(at, code.bytes);
  }
  PlantBytes(kAnswer, Code().Raw({0x31, 0xC0}).Ret().bytes);  // xor eax, eax; ret
  PlantBytes(kRunOnZero, Code().Push(kOnZeroText).CallTo(kRunOnZero, kFinder).Raw({0x83, 0xC4, 0x04}).Ret().bytes);
  PlantBytes(kRunOtherwise, Code().Ret().bytes);
  PlantString(kOnZeroText, "onzero");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdStepsBetween), "onzero");
  EXPECT_EQ(Source(kGdStepsBetween), ElementSource::kLocated);
  EXPECT_EQ(Text(kGdStepsBetween + 16), "five");
  EXPECT_EQ(Source(kGdStepsBetween + 16), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kGdStepsBetween[1]"), HasSubstr("is not tested for 0 right after it"));
}

}  // namespace call_steps_test

namespace call_steps_roles_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

// A dispatcher that switches over a state kept at or below 3 (its table {case 0, case 1, case 0,
// case 2}, the first case's entry twice) and calls a routine of each case's own, which hands the
// copy a name of its own: the case an index selects is the table's entry for it, not the nth case
// in code order or among the distinct cases; an index past the table's cases finds nothing.
constexpr uint32_t kDispatcher = kCode + 0x2000, kCaseRoutines = kCode + 0x2200;
constexpr uint32_t kDispatchTable = kReadOnly + 0x2000, kCaseRoutineNames = kReadOnly + 0x2100;
GUEST_STAND_IN_TEXTS(kRlCases, kBlock, 0x900, 16, "third", "dup", "second", "past");
GUEST_LOCATE(kRlCases, 0, guest::PushedAddress(kDispatcher, 1).ThroughCase(3));
GUEST_LOCATE(kRlCases, 1, guest::PushedAddress(kDispatcher, 1).ThroughCase(2));
GUEST_LOCATE(kRlCases, 2, guest::PushedAddress(kDispatcher, 1).ThroughCase(1));
GUEST_LOCATE(kRlCases, 3, guest::PushedAddress(kDispatcher, 1).ThroughCase(4));

// A routine whose two calls every way makes run in the other order than their code's (the second
// laid out first and jumped to), with a call of one branch's own between them; each callee hands
// the copy a name of its own.
constexpr uint32_t kSequence = kCode + 0x4100, kSequenceRoutines = kCode + 0x4200, kSequenceNames = kReadOnly + 0x3100;
GUEST_STAND_IN_TEXTS(kRlSequence, kBlock, 0xA40, 16, "firststep", "secondstep", "codeorder", "toomany");
GUEST_LOCATE(kRlSequence, 0, guest::PushedAddress(kSequence, 1).ThroughCallOnEveryPath(1, 2));
GUEST_LOCATE(kRlSequence, 1, guest::PushedAddress(kSequence, 1).ThroughCallOnEveryPath(2));
GUEST_LOCATE(kRlSequence, 2, guest::PushedAddress(kSequence, 1).ThroughCall(1));
GUEST_LOCATE(kRlSequence, 3, guest::PushedAddress(kSequence, 1).ThroughCallOnEveryPath(1, 3));

// kTop calls kMidA and kMidB; kMidA pushes name A and calls kLeafA, which calls the marker once;
// kMidB pushes name B, calls the marker once itself and then kLeafB, which calls it twice.
constexpr uint32_t kTop = kCode + 0x20900, kMidA = kCode + 0x20940, kMidB = kCode + 0x20980, kLeafA = kCode + 0x209C0,
                   kLeafB = kCode + 0x20A00, kMarker = kCode + 0x20A40;
constexpr uint32_t kNameA = kReadOnly + 0x8140, kNameB = kReadOnly + 0x8150;
GUEST_STAND_IN_TEXT(kRlOverOnce, kBlock, 0x2070, "standoa");
GUEST_LOCATE(kRlOverOnce, 0, guest::PushedAddress(kTop, 1).ThroughCallThatCallsOneThatCalls(kMarker, 1));
GUEST_STAND_IN_TEXT(kRlOverTwice, kBlock, 0x2080, "standob");
GUEST_LOCATE(kRlOverTwice, 0, guest::PushedAddress(kTop, 1).ThroughCallThatCallsOneThatCalls(kMarker, 2, 2));
GUEST_STAND_IN_TEXT(kRlOverThrice, kBlock, 0x2090, "standoc");
GUEST_LOCATE(kRlOverThrice, 0, guest::PushedAddress(kTop, 1).ThroughCallThatCallsOneThatCalls(kMarker, 3));
GUEST_STAND_IN_TEXT(kRlDirectOnce, kBlock, 0x20A0, "standod");
GUEST_LOCATE(kRlDirectOnce, 0, guest::PushedAddress(kTop, 1).ThroughCallThatCalls(kMarker, 1));

// The calls told by what becomes of their answer.
// kAnswerCaller calls A, whose float answer it compares with the idle float (loaded beside it and
// exchanged under it), B, whose answer it compares with another float of the image, and C, whose
// answer it stores; kFramedCaller keeps a copy of the idle float in its frame across its call of B and
// compares B's answer with the copy loaded back, after a call of A whose answer it drops; kFramedMemory
// compares A's answer with the copy where it lies in the frame, after a call of B whose answer it drops.
constexpr uint32_t kAnswerCaller = kCode + 0x31000, kFramedCaller = kCode + 0x31100, kAnswerA = kCode + 0x31200,
                   kAnswerB = kCode + 0x31300, kAnswerC = kCode + 0x31400, kFramedMemory = kCode + 0x31500;
constexpr uint32_t kIdleAt = kReadOnly + 0xF000, kOtherAt = kReadOnly + 0xF004, kAFloat = kReadOnly + 0xF008,
                   kBFloat = kReadOnly + 0xF00C, kCFloat = kReadOnly + 0xF010, kAnswerStore = kWritable + 0xF10;
GUEST_STAND_IN_VALUE(float, kRlIdle, kBlock, 0xE100, 1.0f);
GUEST_LOCATE(kRlIdle, 0, guest::FloatRead(kAnswerCaller, 1).Among(-1.0, 1.0).Of(1));
GUEST_STAND_IN_VALUE(float, kRlAnswered, kBlock, 0xE104, 1.0f);
GUEST_LOCATE(kRlAnswered, 0,
             guest::FloatRead(kAnswerCaller, 1).Of(1).ThroughCallWhoseAnswerIsCompared(guest::AddressOf(kRlIdle), 3));
GUEST_STAND_IN_VALUE(float, kRlAnsweredFramed, kBlock, 0xE108, 1.0f);
GUEST_LOCATE(kRlAnsweredFramed, 0,
             guest::FloatRead(kFramedCaller, 1).Of(1).ThroughCallWhoseAnswerIsCompared(guest::AddressOf(kRlIdle)));
GUEST_STAND_IN_VALUE(float, kRlAnsweredInTheFrame, kBlock, 0xE114, 1.0f);
GUEST_LOCATE(kRlAnsweredInTheFrame, 0,
             guest::FloatRead(kFramedMemory, 1).Of(1).ThroughCallWhoseAnswerIsCompared(guest::AddressOf(kRlIdle)));
GUEST_STAND_IN_VALUE(float, kRlAnsweredAny, kBlock, 0xE10C, 1.0f);
GUEST_LOCATE(kRlAnsweredAny, 0, guest::FloatRead(kAnswerCaller, 1).Of(1).ThroughCallWhoseAnswerIsCompared());
GUEST_STAND_IN_VALUE(float, kRlAnsweredFramedAny, kBlock, 0xE110, 1.0f);
GUEST_LOCATE(kRlAnsweredFramedAny, 0, guest::FloatRead(kFramedCaller, 1).Of(1).ThroughCallWhoseAnswerIsCompared());

// Two chances tested against two random draws: kChances compares draw 1's answer with the first
// chance (fcomp dword [first]) and draw 2's with the second, which it loaded first and kept in its
// frame, and compares a third float with a variable.
constexpr uint32_t kChances = kCode + 0x31800, kDraw = kCode + 0x31A00;
constexpr uint32_t kFirstChance = kReadOnly + 0xF020, kSecondChance = kReadOnly + 0xF024, kNotDrawn = kReadOnly + 0xF028,
                   kChancesVariable = kWritable + 0xF20;
GUEST_STAND_IN_VALUE(float, kRlFirstChance, kBlock, 0xE118, 1.0f);
GUEST_LOCATE(kRlFirstChance, 0, guest::FloatRead(kChances, 1).ComparedWithTheAnswerOf(kDraw, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kRlSecondChance, kBlock, 0xE11C, 1.0f);
GUEST_LOCATE(kRlSecondChance, 0, guest::FloatRead(kChances, 1).ComparedWithTheAnswerOf(kDraw, 2).Of(1));
GUEST_STAND_IN_VALUE(float, kRlThirdDraw, kBlock, 0xE120, 1.0f);
GUEST_LOCATE(kRlThirdDraw, 0, guest::FloatRead(kChances, 1).ComparedWithTheAnswerOf(kDraw, 3));

class CallStepsRolesTest : public locator_testing::LocatorTest {
 protected:
  void PlantCallers() {
    Plant(Asm(kTop).Call(kMidA).Call(kMidB).Raw({0xC3}));
    Plant(Asm(kMidA).Push(kNameA).Call(kLeafA).Raw({0x83, 0xC4, 0x04, 0xC3}));
    Plant(Asm(kMidB).Push(kNameB).Call(kMarker).Raw({0x83, 0xC4, 0x04}).Call(kLeafB).Raw({0xC3}));
    Plant(Asm(kLeafA).Call(kMarker).Raw({0xC3}));
    Plant(Asm(kLeafB).Call(kMarker).Call(kMarker).Raw({0xC3}));
    Plant(Asm(kMarker).Raw({0xC3}));
    PlantString(kNameA, "namea");
    PlantString(kNameB, "nameb");
  }
};

// The routine a switch's case calls, told by the index that selects the case: the table's entry for
// it, a case listed twice included, and nothing past the table's cases.
TEST_F(CallStepsRolesTest, ACaseOfAJumpTableIsTheOneItsIndexSelects) {
  PlantSwitch(kDispatcher, kDispatchTable, [](Asm& a, size_t k) {
    if (k < 3) a.Call(kCaseRoutines + 0x40 * uint32_t(k));
    a.Raw({0xC3});
  });
  const char* names[] = {"firstcase", "secondcase", "thirdcase"};
  for (uint32_t k = 0; k < 3; ++k) {
    Plant(Asm(kCaseRoutines + 0x40 * k).Push(kCaseRoutineNames + 0x10 * k).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3}));
    PlantString(kCaseRoutineNames + 0x10 * k, names[k]);
  }
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlCases), "thirdcase");
  EXPECT_EQ(Text(kRlCases + 16), "firstcase");
  EXPECT_EQ(Text(kRlCases + 32), "secondcase");
  for (uint32_t e = 0; e < 3; ++e) EXPECT_EQ(Source(kRlCases + 16 * e), ElementSource::kLocated) << e;
  EXPECT_EQ(Source(kRlCases + 48), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRlCases + 48), "past");
  EXPECT_THAT(NoteOf("kRlCases[3]"), HasSubstr("holds no case of the routine for 4"));
  EXPECT_THAT(guest::LocatorText(guest::PushedAddress(kDispatcher, 1).ThroughCase(3)),
              HasSubstr("the target of the first call in the case for 3 of the jump table of routine 06002000"));
}

// The step over one call takes the one target one of whose own calls goes to a routine that calls
// the marker so many times: kMidA for once (kMidB calls it once itself, which a plain step takes),
// kMidB for twice, none for three times.
TEST_F(CallStepsRolesTest, AStepOverOneCallTakesTheTargetWhoseCalleeCallsTheMarkerSoManyTimes) {
  PlantCallers();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(guest::AddressOf(kRlOverOnce)), "namea");
  EXPECT_EQ(Text(guest::AddressOf(kRlOverTwice)), "nameb");
  EXPECT_EQ(Text(guest::AddressOf(kRlDirectOnce)), "nameb");
  EXPECT_EQ(Text(guest::AddressOf(kRlOverThrice)), "standoc");
  EXPECT_EQ(Source(guest::AddressOf(kRlOverThrice)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlOverThrice"),
              HasSubstr("routine 06020900 calls 0 routines that call one that calls 06020A40 3 times, not 1"));
  EXPECT_THAT(guest::LocatorText(guest::PushedAddress(kTop, 1).ThroughCallThatCallsOneThatCalls(kMarker, 2, 2)),
              HasSubstr("the routine that calls one that calls 06020A40 2 times among the calls (of 2) of routine 06020900"));
}

TEST_F(CallStepsRolesTest, ACallIsToldByTheFloatItsAnswerIsComparedWith) {
  Asm caller(kAnswerCaller);
  caller.Call(kAnswerA).Raw({0xD9, 0x05}).Word(kIdleAt);  // fld dword [idle]
  caller.Raw({0xD9, 0xC9, 0xDF, 0xE9, 0xDD, 0xD8});       // fxch st(1); fucomip st, st(1); fstp st(0)
  caller.Call(kAnswerB).Raw({0xD8, 0x1D}).Word(kOtherAt).Raw({0xDF, 0xE0});  // fcomp dword [other]; fnstsw ax
  caller.Call(kAnswerC).Raw({0xD9, 0x1D}).Word(kAnswerStore).Raw({0xC3});    // fstp dword [store]
  Plant(caller);
  Asm framed(kFramedCaller);
  framed.Raw({0x83, 0xEC, 0x08, 0xD9, 0x05}).Word(kIdleAt);  // sub esp, 8; fld dword [idle]
  framed.Raw({0xD9, 0x5C, 0x24, 0x04});                      // fstp dword [esp+4]
  framed.Call(kAnswerA).Raw({0xDD, 0xD8});                   // fstp st(0)
  framed.Call(kAnswerB).Raw({0xD9, 0x44, 0x24, 0x04});       // fld dword [esp+4]
  framed.Raw({0xDA, 0xE9, 0x83, 0xC4, 0x08, 0xC3});          // fucompp; add esp, 8
  Plant(framed);
  Asm inFrame(kFramedMemory);
  inFrame.Raw({0x83, 0xEC, 0x08, 0xD9, 0x05}).Word(kIdleAt).Raw({0xD9, 0x5C, 0x24, 0x04});  // the copy, as above
  inFrame.Call(kAnswerB).Raw({0xDD, 0xD8});                                                 // fstp st(0)
  inFrame.Call(kAnswerA).Raw({0xD8, 0x5C, 0x24, 0x04, 0xDF, 0xE0});                         // fcomp dword [esp+4]
  inFrame.Raw({0x83, 0xC4, 0x08, 0xC3});
  Plant(inFrame);
  for (const auto& [routine, at] : {std::pair{kAnswerA, kAFloat}, {kAnswerB, kBFloat}, {kAnswerC, kCFloat}})
    Plant(Asm(routine).Raw({0xD9, 0x05}).Word(at).Raw({0xC3}));  // fld dword [float]
  for (const auto& [at, value] : {std::pair{kIdleAt, 0.375f}, {kOtherAt, 7.5f}, {kAFloat, 3.25f}, {kBFloat, 4.75f},
                                  {kCFloat, 5.5f}})
    PlantU32(at, std::bit_cast<uint32_t>(value));
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlIdle)), 0.375f) << log;
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlAnswered)), 3.25f) << log;
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlAnsweredFramed)), 4.75f) << log;
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlAnsweredFramedAny)), 4.75f) << log;
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlAnsweredInTheFrame)), 3.25f) << log;
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRlAnswered)), uint32_t(guest::AddressOf(kRlAnsweredFramed)),
                           uint32_t(guest::AddressOf(kRlAnsweredFramedAny)), uint32_t(guest::AddressOf(kRlAnsweredInTheFrame))})
    EXPECT_EQ(Source(storage), ElementSource::kLocated) << std::hex << storage;
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlAnsweredAny)), 1.0f);
  EXPECT_EQ(Source(guest::AddressOf(kRlAnsweredAny)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlAnsweredAny"), HasSubstr("routine 06031000 compares the answers of 2 routines it calls with a "
                                                  "float of the image, not 1"));
  EXPECT_THAT(guest::LocatorText(guest::FloatRead(kAnswerCaller, 1).ThroughCallWhoseAnswerIsCompared(
                  guest::AddressOf(kRlIdle), 3)),
              HasSubstr("float read 1 of the routine whose answer is compared with the float where kRlIdle was "
                        "found among the calls (of 3) of routine 06031000"));
}

// The calls every way through a routine makes, counted in the order they run rather than in code
// order, a branch's own call left out; a count other than the routine's finds nothing.
TEST_F(CallStepsRolesTest, TheCallsEveryWayMakesAreCountedInTheOrderTheyRun) {
  Asm a(kSequence);
  const uint32_t root = kSequenceRoutines, space = kSequenceRoutines + 0x40, branchOnly = kSequenceRoutines + 0x80;
  const size_t toStart = a.Branch(0xEB);  // jmp start
  const uint32_t second = a.Here();
  a.Call(space).Raw({0xC3});
  a.Bind(toStart);
  a.LoadState().Raw({0x85, 0xC0});
  const size_t skip = a.Branch(0x74);  // jz
  a.Call(branchOnly);
  a.Bind(skip);
  a.Call(root).Jump(second);
  Plant(a);
  const char* names[] = {"formatroot", "freespace", "branchonly"};
  for (uint32_t k = 0; k < 3; ++k) {
    Plant(Asm(kSequenceRoutines + 0x40 * k).Push(kSequenceNames + 0x10 * k).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3}));
    PlantString(kSequenceNames + 0x10 * k, names[k]);
  }
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlSequence), "formatroot");
  EXPECT_EQ(Text(kRlSequence + 16), "freespace");
  EXPECT_EQ(Text(kRlSequence + 32), "freespace");  // the first in code order
  for (uint32_t e = 0; e < 3; ++e) EXPECT_EQ(Source(kRlSequence + 16 * e), ElementSource::kLocated) << e;
  EXPECT_EQ(Source(kRlSequence + 48), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRlSequence + 48), "toomany");
  EXPECT_THAT(NoteOf("kRlSequence[3]"), HasSubstr("every way through routine 06004100 makes 2 calls"));
  EXPECT_THAT(guest::LocatorText(guest::PushedAddress(kSequence, 1).ThroughCallOnEveryPath(1, 2)),
              HasSubstr("the target of call 1 (of 2) of the calls every way through routine 06004100 makes, in the "
                        "order they run"));
}

// A float compared with the answer of a call, the calls counted in the order they run: each chance is
// the one its own draw is compared with, whichever of them the code reads first; a third draw the
// routine does not make finds nothing, and a float compared with a variable is no draw's.
TEST_F(CallStepsRolesTest, AFloatIsToldByTheDrawItIsComparedWith) {
  // sub esp, 8; fld [second]; fstp [esp + 4]; call draw; fcomp [first]; fnstsw ax; call draw;
  // fcomp [esp + 4]; fnstsw ax; fld [not drawn]; fcomp [variable]; add esp, 8; ret
  Asm a(kChances);
  a.Raw({0x83, 0xEC, 0x08, 0xD9, 0x05}).Word(kSecondChance).Raw({0xD9, 0x5C, 0x24, 0x04});
  a.Call(kDraw).Raw({0xD8, 0x1D}).Word(kFirstChance).Raw({0xDF, 0xE0});
  a.Call(kDraw).Raw({0xD8, 0x5C, 0x24, 0x04, 0xDF, 0xE0});
  a.Raw({0xD9, 0x05}).Word(kNotDrawn).Raw({0xD8, 0x1D}).Word(kChancesVariable).Raw({0x83, 0xC4, 0x08, 0xC3});
  Plant(a);
  Plant(Asm(kDraw).Raw({0xD9, 0xE8, 0xC3}));  // fld1; ret
  PlantF32(kFirstChance, 0.375f);
  PlantF32(kSecondChance, 0.625f);
  PlantF32(kNotDrawn, 0.875f);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kRlFirstChance(), 0.375f);
  EXPECT_EQ(kRlSecondChance(), 0.625f);
  for (uint32_t at : {guest::AddressOf(kRlFirstChance), guest::AddressOf(kRlSecondChance)})
    EXPECT_EQ(Source(at), ElementSource::kLocated);
  EXPECT_EQ(kRlThirdDraw(), 1.0f);
  EXPECT_THAT(NoteOf("kRlThirdDraw"), HasSubstr("routine 06031800 makes no call 3 of 06031A00 in the order its calls run"));
  EXPECT_THAT(guest::LocatorText(guest::FloatRead(kChances, 1).ComparedWithTheAnswerOf(kDraw, 2)),
              HasSubstr("compared with the answer of call 2 of 06031A00 in the order the calls run"));
}

}  // namespace call_steps_roles_test
