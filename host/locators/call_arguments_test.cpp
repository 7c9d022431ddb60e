// A call's arguments: each path into a call a callee is reached with, the entries of a table a loop's
// one call walks, the calls told apart by what they are handed or by what runs beside them, floats
// stored as arguments from the x87 stack, a fastcall's register argument, and the calls every way
// through a routine makes or that run in one order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/locators/locator_testing.h"

namespace call_arguments_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

// A call two branches share: after an if and its else that each go on to the same call with the
// same argument (one call), and after two branches that each set the argument and then run the
// call (a compiler's merged tails: a call for each branch, each told by the branch it leaves from,
// the second's the one that stores to a global).
constexpr uint32_t kJoined = kCode + 0x6000, kMerged = kCode + 0x6100;
constexpr uint32_t kJoinedText = kReadOnly + 0x600, kMergedFirst = kReadOnly + 0x610, kMergedSecond = kReadOnly + 0x620;
GUEST_STAND_IN_TEXT(kGdJoined, kBlock, 0x1600, "joined");
GUEST_LOCATE(kGdJoined, 0, guest::CallArgument(kJoined, kFinder, 1, 0).Of(1));
GUEST_STAND_IN_TEXTS(kGdMerged, kBlock, 0x1610, 16, "mergedfirst", "mergedsecond");
constexpr uint32_t kMergedGlobal = kWritable + 0x30;
GUEST_LOCATE(kGdMerged, 0, guest::CallArgument(kMerged, kFinder, 1, 0).Of(2).ApartFromStoreTo(kMergedGlobal));
GUEST_LOCATE(kGdMerged, 1, guest::CallArgument(kMerged, kFinder, 1, 0).Of(2).BesideStoreTo(kMergedGlobal));
// Two branches that each make a call of their own and then one they share (the merged tail): four
// calls, each handing its own text, which nothing but their order tells apart (and they run in no one
// order).
constexpr uint32_t kOrdered = kCode + 0x6200;
constexpr uint32_t kOrderedTexts = kReadOnly + 0x640;
GUEST_STAND_IN_TEXTS(kGdOrdered, kBlock, 0x1640, 16, "firstown", "firstshared", "secondown", "secondshared");
GUEST_LOCATE(kGdOrdered, 0, guest::CallArgument(kOrdered, kFinder, 1, 0).Of(4));
GUEST_LOCATE(kGdOrdered, 1, guest::CallArgument(kOrdered, kFinder, 2, 0).Of(4));
GUEST_LOCATE(kGdOrdered, 2, guest::CallArgument(kOrdered, kFinder, 3, 0).Of(4).InTheOrderTheyRun());
GUEST_LOCATE(kGdOrdered, 3, guest::CallArgument(kOrdered, kFinder, 4, 0).Of(4).FromLast());

// Routines that make one call of the finder in a loop over a table of texts (push dword
// [table + ecx * 4]): the table's second text is in the writable data in the second routine's;
// a third makes its one call with a text it pushes.
constexpr uint32_t kWalking = kCode + 0x8000, kWalkingBad = kCode + 0x8100, kWalkingPlain = kCode + 0x8200;
constexpr uint32_t kWalkedTable = kReadOnly + 0x900, kWalkedBadTable = kReadOnly + 0x910,
                   kWalkedTexts = kReadOnly + 0x920, kWalkedPlainText = kReadOnly + 0x960;
GUEST_STAND_IN_TEXTS(kGdWalked, kBlock, 0x1900, 16, "first", "last", "pastend", "badentry", "notable", "second");
GUEST_LOCATE(kGdWalked, 0, guest::CallArgument(kWalking, kFinder, 1, guest::kTheDataArgument).Of(3).OrWalkedTable());
GUEST_LOCATE(kGdWalked, 1, guest::CallArgument(kWalking, kFinder, 1, 1).Of(3).FromLast().OrWalkedTable());
GUEST_LOCATE(kGdWalked, 2, guest::CallArgument(kWalking, kFinder, 4, 1).Of(3).OrWalkedTable());
GUEST_LOCATE(kGdWalked, 3, guest::CallArgument(kWalkingBad, kFinder, 1, 1).Of(3).OrWalkedTable());
GUEST_LOCATE(kGdWalked, 4, guest::CallArgument(kWalkingPlain, kFinder, 2, 0).Of(3).OrWalkedTable());
GUEST_LOCATE(kGdWalked, 5, guest::CallArgument(kWalking, kFinder, 2, 1).OrWalkedTable());

// A call whose float arguments the code loads onto the x87 stack first and then stores, after
// swapping them, into a frame it realigned (and esp, -8).
constexpr uint32_t kStacked = kCode + 0x7000, kStackedCallee = kCode + 0x7800;
constexpr uint32_t kStackedA = kReadOnly + 0x800, kStackedB = kReadOnly + 0x804, kStackedC = kReadOnly + 0x808,
                   kStackedD = kReadOnly + 0x80C;
GUEST_STAND_IN_VALUE(float, kGdStacked0, kBlock, 0x1700, 1.0f);
GUEST_LOCATE(kGdStacked0, 0, guest::CallArgumentWord(kStacked, kStackedCallee, 1, 0).Of(1));
GUEST_STAND_IN_VALUE(float, kGdStacked1, kBlock, 0x1704, 1.0f);
GUEST_LOCATE(kGdStacked1, 0, guest::CallArgumentWord(kStacked, kStackedCallee, 1, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kGdStacked2, kBlock, 0x1708, 1.0f);
GUEST_LOCATE(kGdStacked2, 0, guest::CallArgumentWord(kStacked, kStackedCallee, 1, 2).Of(1));

// Numbers a routine hands to virtual operations of an object: through slots 19 and 20 of its table.
constexpr uint32_t kSlotted = kCode + 0xE000;
GUEST_STAND_IN_VALUE(uint32_t, kGdSlotKey, kBlock, 0x2AE0, 1u);
GUEST_LOCATE(kGdSlotKey, 0, guest::CallArgumentNumber(kSlotted, 0, 1, 0).ThroughSlot(19).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdOtherSlotKey, kBlock, 0x2AE4, 2u);
GUEST_LOCATE(kGdOtherSlotKey, 0, guest::CallArgumentNumber(kSlotted, 0, 1, 1).ThroughSlot(20).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdNoSlotKey, kBlock, 0x2AE8, 3u);
GUEST_LOCATE(kGdNoSlotKey, 0, guest::CallArgumentNumber(kSlotted, 0, 1, 0).ThroughSlot(21));

// Two branches that call the finder, the else branch laid out first: the one that stores to a
// global, and the one that hands on a flag word of its own.
constexpr uint32_t kArms = kCode + 0xBA00;
constexpr uint32_t kArmStored = kReadOnly + 0xD00, kArmFlagged = kReadOnly + 0xD10, kArmFlag = 0x60000000,
                   kArmGlobal = kWritable + 0x20;
GUEST_STAND_IN_TEXTS(kGdArms, kBlock, 0x1E80, 16, "stored", "notstored", "flagged", "notflagged", "nostore");
GUEST_LOCATE(kGdArms, 0, guest::CallArgument(kArms, kFinder, 1, 0).Of(2).BesideStoreTo(kArmGlobal));
GUEST_LOCATE(kGdArms, 1, guest::CallArgument(kArms, kFinder, 1, 0).Of(2).ApartFromStoreTo(kArmGlobal));
GUEST_LOCATE(kGdArms, 2, guest::CallArgument(kArms, kFinder, 1, 0).Of(2).BesideNumber(kArmFlag));
GUEST_LOCATE(kGdArms, 3, guest::CallArgument(kArms, kFinder, 1, 0).Of(2).ApartFromNumber(kArmFlag));
GUEST_LOCATE(kGdArms, 4, guest::CallArgument(kArms, kFinder, 1, 0).Of(2).BesideStoreTo(kArmGlobal + 4));

// Calls of the finder told apart by their arguments: call 1 hands 110 and a text of the writable
// data, call 2 hands 2800 and a text of the read-only data, call 3 750 and another, call 4 5 and
// the entry of a table the code reads through ecx. A loop that calls the finder twice, with a word
// it computes and with the entry of a table it walks.
constexpr uint32_t kChosen = kCode + 0xC000, kChosenLoop = kCode + 0xC100;
constexpr uint32_t kChosenA = kReadOnly + 0xE00, kChosenB = kReadOnly + 0xE10, kChosenTable = kReadOnly + 0xE20,
                   kChosenTexts = kReadOnly + 0xE40;
GUEST_STAND_IN_TEXTS(kGdByArguments, kBlock, 0x2500, 16, "dataone", "datatwo", "handed", "bothways", "inwritable",
                     "notthere", "walked", "counted");
GUEST_LOCATE(kGdByArguments, 0, guest::CallArgument(kChosen, kFinder, 1, 1).DataArgumentOnly().InTheOrderTheyRun());
GUEST_LOCATE(kGdByArguments, 1, guest::CallArgument(kChosen, kFinder, 2, 1).DataArgumentOnly().InTheOrderTheyRun());
GUEST_LOCATE(kGdByArguments, 2, guest::CallArgument(kChosen, kFinder, 1, 1).Handed(750).Of(1));
GUEST_LOCATE(kGdByArguments, 3, guest::CallArgument(kChosen, guest::kAnyTitleRoutine, 1, 1).Handed(2800).DataArgumentOnly());
GUEST_LOCATE(kGdByArguments, 4, guest::CallArgument(kChosen, kFinder, 1, 1).Handed(110));
GUEST_LOCATE(kGdByArguments, 5, guest::CallArgument(kChosen, kFinder, 1, 1).Handed(999));
GUEST_LOCATE(kGdByArguments, 6, guest::CallArgument(kChosenLoop, kFinder, 2, 0).DataArgumentOnly().OrWalkedTable());
GUEST_LOCATE(kGdByArguments, 7, guest::CallArgument(kChosen, kFinder, 1, 1).DataArgumentOnly().Of(2));

class CallArgumentsTest : public locator_testing::LocatorTest {
};

TEST_F(CallArgumentsTest, ACallThatBranchesShareCountsOnceForEachArgumentItIsReachedWith) {
  Code joined;
  joined.Raw({0x85, 0xC0, 0x74, 0x07});                  // test eax, eax; je else
  joined.Raw({0xB8}).Word(1).Raw({0xEB, 0x05});         // mov eax, 1; jmp join
  joined.Raw({0xB8}).Word(2);                           // else: mov eax, 2
  joined.Push(kJoinedText).CallTo(kJoined, kFinder).Raw({0x83, 0xC4, 0x04}).Ret();  // join: push text; call
  PlantBytes(kJoined, joined.bytes);
  Code merged;
  merged.Raw({0x85, 0xC0, 0x74, 0x0F});                 // test eax, eax; je second
  merged.Raw({0xB8}).Word(kMergedFirst);               // mov eax, first
  merged.PushEax().CallTo(kMerged, kFinder).Raw({0x83, 0xC4, 0x04}).Ret();  // tail: push eax; call
  merged.Raw({0xC6, 0x05}).Word(kMergedGlobal).Raw({0x01});  // second: mov byte [global], 1
  merged.Raw({0xB8}).Word(kMergedSecond).Raw({0xEB, 0xE8});  // mov eax, second; jmp tail
  PlantBytes(kMerged, merged.bytes);
  Code ordered;
  ordered.Raw({0x85, 0xC0, 0x74, 0x16});                                         // test eax, eax; je second
  ordered.Push(kOrderedTexts).CallTo(kOrdered, kFinder).Raw({0x83, 0xC4, 0x04});  // first: its own call
  ordered.Raw({0x74, 0x00});                                                     // (a branch to the next)
  ordered.Raw({0xB8}).Word(kOrderedTexts + 16).Raw({0xEB, 0x12});               // mov eax, shared; jmp tail
  ordered.Push(kOrderedTexts + 32).CallTo(kOrdered, kFinder).Raw({0x83, 0xC4, 0x04});  // second: its own call
  ordered.Raw({0xB8}).Word(kOrderedTexts + 48);                                  // mov eax, shared
  ordered.PushEax().CallTo(kOrdered, kFinder).Raw({0x83, 0xC4, 0x04}).Ret();     // tail: push eax; call
  PlantBytes(kOrdered, ordered.bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  const char* const orderedTexts[] = {"gamefirstown", "gamefirstshared", "gamesecondown", "gamesecondshared"};
  for (uint32_t i = 0; i < 4; ++i) PlantString(kOrderedTexts + 16 * i, orderedTexts[i]);
  PlantString(kJoinedText, "gamejoined");
  PlantString(kMergedFirst, "gamefirst");
  PlantString(kMergedSecond, "gamesecond");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdJoined), "gamejoined") << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdMerged), "gamefirst") << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdMerged + 16), "gamesecond");
  // The shared call counts once for each branch: four calls, four names.
  const char* const orderedStandIns[] = {"firstown", "firstshared", "secondown", "secondshared"};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Text(kGdOrdered + 16 * i), orderedStandIns[i]) << i;
  for (const char* name : {"kGdOrdered[0]", "kGdOrdered[1]", "kGdOrdered[3]"})
    EXPECT_THAT(NoteOf(name), HasSubstr("routine 04006200 calls 04003800 4 times, handing 4 distinct arguments; which "
                                        "one is meant is told only by their order in the code, which a compiler chooses"))
        << name;
  EXPECT_THAT(NoteOf("kGdOrdered[2]"), HasSubstr("the 4 calls of 04003800 in routine 04006200 run in no one order"));
}

// The same steps as a loop over a table: the locator counts the table's entries as the calls the
// loop makes, and checks every entry the routine's count gives.
TEST_F(CallArgumentsTest, ALoopsOneCallLendsTheEntriesOfTheTableItWalks) {
  auto walking = [](uint32_t at, uint32_t table) {
    Code code;
    code.Raw({0x31, 0xC9});                          // xor ecx, ecx
    code.Raw({0xFF, 0x34, 0x8D}).Word(table);       // loop: push dword [table + ecx * 4]
    code.PushEsi().CallTo(at, kFinder).Raw({0x83, 0xC4, 0x08});  // push esi; call; add esp, 8
    code.Raw({0x41, 0x83, 0xF9, 0x03, 0x75, 0xEA});  // inc ecx; cmp ecx, 3; jne loop
    return code.Ret().bytes;
  };
  PlantBytes(kWalking, walking(kWalking, kWalkedTable));
  PlantBytes(kWalkingBad, walking(kWalkingBad, kWalkedBadTable));
  PlantBytes(kWalkingPlain, Code().Push(kWalkedPlainText).CallTo(kWalkingPlain, kFinder).Ret().bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  const char* const texts[] = {"gamewalk1", "gamewalk2", "gamewalk3"};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantString(kWalkedTexts + 16 * i, texts[i]);
    PlantU32(kWalkedTable + 4 * i, kWalkedTexts + 16 * i);
    PlantU32(kWalkedBadTable + 4 * i, i == 1 ? kVariable : kWalkedTexts + 16 * i);
  }
  PlantString(kWalkedPlainText, "gameplain");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdWalked), "gamewalk1") << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdWalked + 16), "gamewalk3");  // the first from the last of the three
  EXPECT_EQ(Text(kGdWalked + 80), "gamewalk2");  // without a count, the entry alone
  const char* lines[] = {
      "kGdWalked[2] stays a stand-in (\"pastend\"): the table at 04100900 that routine 04008000 walks has no entry 4",
      "kGdWalked[3] stays a stand-in (\"badentry\"): entry 2 of the table at 04100910 that routine 04008100 walks, "
      "04200000, is no address in the image's read-only data",
      "kGdWalked[4] stays a stand-in (\"notable\"): routine 04008200 calls 04003800 once, with argument 0 read from "
      "no table of the image's read-only data",
  };
  for (const char* line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::CallArgument(kWalking, kFinder, 2, 1).Of(3).OrWalkedTable()),
            "argument 1 of call 2 of 04003800 in routine 04008000 (of 3), or that entry of the table its one such call "
            "reads in a loop");
}

TEST_F(CallArgumentsTest, ACallIsToldFromItsNeighboursByWhatItIsHanded) {
  Code chosen;
  chosen.Push(kVariable).Raw({0x6A, 0x6E}).CallTo(kChosen, kFinder).Raw({0x83, 0xC4, 0x08});  // push 110
  chosen.Push(kChosenA).Push(2800).CallTo(kChosen, kFinder).Raw({0x83, 0xC4, 0x08});
  chosen.Push(kChosenB).Push(750).CallTo(kChosen, kFinder).Raw({0x83, 0xC4, 0x08});
  chosen.Raw({0xFF, 0x34, 0x8D}).Word(kChosenTable).Raw({0x6A, 0x05});  // push dword [table + ecx * 4]; push 5
  chosen.CallTo(kChosen, kFinder).Raw({0x83, 0xC4, 0x08}).Ret();
  PlantBytes(kChosen, chosen.bytes);
  Code loop;
  loop.Raw({0x31, 0xC9});                                                  // xor ecx, ecx
  loop.PushEsi().CallTo(kChosenLoop, kFinder).Raw({0x83, 0xC4, 0x04});     // loop: push esi; call; add esp, 4
  loop.Raw({0xFF, 0x34, 0x8D}).Word(kChosenTable).CallTo(kChosenLoop, kFinder).Raw({0x83, 0xC4, 0x04});
  loop.Raw({0x41, 0x83, 0xF9, 0x03, 0x75, 0xE2}).Ret();                     // inc ecx; cmp ecx, 3; jne loop
  PlantBytes(kChosenLoop, loop.bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantString(kChosenA, "gamechosena");
  PlantString(kChosenB, "gamechosenb");
  for (uint32_t i = 0; i < 3; ++i) {
    PlantString(kChosenTexts + 16 * i, "gameentry" + std::to_string(i));
    PlantU32(kChosenTable + 4 * i, kChosenTexts + 16 * i);
  }
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdByArguments), "gamechosena");       // the first call that hands a text of the image
  EXPECT_EQ(Text(kGdByArguments + 16), "gamechosenb");  // the second such
  EXPECT_EQ(Text(kGdByArguments + 32), "gamechosenb");  // the one handed 750
  EXPECT_EQ(Text(kGdByArguments + 48), "gamechosena");  // handed 2800, whatever the callee
  EXPECT_EQ(Text(kGdByArguments + 96), "gameentry1");   // entry 2 of the table the loop's second call reads
  for (uint32_t e : {4u, 5u, 7u}) EXPECT_EQ(Source(kGdByArguments + 16 * e), ElementSource::kStandIn) << e;
  const char* lines[] = {
      "kGdByArguments[4] stays a stand-in (\"inwritable\"): argument 1 of call 1 of 04003800 in routine 0400C000 is no "
      "address in the image's read-only data",
      "kGdByArguments[5] stays a stand-in (\"notthere\"): routine 0400C000 calls 04003800 0 times handed the number 999; "
      "this locator wants call 1",
      "kGdByArguments[7] stays a stand-in (\"counted\"): routine 0400C000 calls 04003800 3 times with that argument in "
      "the image's read-only data, not 2",
  };
  for (const char* line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::CallArgument(kChosen, guest::kAnyTitleRoutine, 1, 1).Handed(2800).DataArgumentOnly()),
            "argument 1 of call 1 of a routine of the title in routine 0400C000, counting only the calls handed the "
            "number 2800 and with that argument in the image's read-only data");
}

TEST_F(CallArgumentsTest, FloatsLoadedOntoTheX87StackAreFollowedToTheArgumentsTheyAreStoredAs) {
  Code code;
  code.Raw({0x55, 0x89, 0xE5});        // push ebp; mov ebp, esp
  code.Raw({0x83, 0xE4, 0xF8});        // and esp, -8
  code.Raw({0x83, 0xEC, 0x10});        // sub esp, 16
  code.LoadFloat(kStackedA);           // fld [a]
  code.LoadFloat(kStackedD);           // fld [d]
  code.Raw({0xD9, 0xC0});              // fld st(0)
  code.Raw({0xDD, 0xD9});              // fstp st(1)
  code.Raw({0xDD, 0xD8});              // fstp st(0): a alone again
  code.LoadFloat(kStackedB).LoadFloat(kStackedC);  // st0 c, st1 b, st2 a
  code.Raw({0xD9, 0xCA});              // fxch st(2): st0 a, st2 c
  code.Raw({0xD9, 0x5C, 0x24, 0x08});  // fstp [esp + 8]: a
  code.Raw({0xD9, 0x5C, 0x24, 0x04});  // fstp [esp + 4]: b
  code.Raw({0xD9, 0x1C, 0x24});        // fstp [esp]: c
  code.CallTo(kStacked, kStackedCallee);
  code.Raw({0x89, 0xEC, 0x5D}).Ret();  // mov esp, ebp; pop ebp
  PlantBytes(kStacked, code.bytes);
  PlantBytes(kStackedCallee, Code().Ret().bytes);
  PlantF32(kStackedA, 0.375f);
  PlantF32(kStackedB, 1.625f);
  PlantF32(kStackedC, 2.875f);
  PlantF32(kStackedD, 4.125f);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdStacked0(), 2.875f) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdStacked1(), 1.625f);
  EXPECT_EQ(kGdStacked2(), 0.375f);
}

// A number handed to a virtual operation: the call through the operation's slot of the object's
// table counts, the direct call beside it and another slot's call do not.
TEST_F(CallArgumentsTest, ANumberHandedToAVirtualOperationIsFoundByTheOperationsSlot) {
  Code code;
  code.Raw({0x8B, 0x01});                                       // mov eax, [ecx]: the object's table
  code.Raw({0x6A, 0x2B}).Push(0x7654).CallTo(kSlotted, kFinder);  // a direct call with numbers of its own
  code.Push(0x1234).Raw({0xFF, 0x50, 0x4C});                   // push 0x1234; call [eax + 0x4c]: slot 19
  code.Push(0x5A5A).Push(0x99).Raw({0xFF, 0x90}).Word(0x50);   // call [eax + 0x50]: slot 20, a 32-bit offset
  PlantBytes(kSlotted, code.Ret().bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdSlotKey(), 0x1234u) << log;
  EXPECT_EQ(kGdOtherSlotKey(), 0x5A5Au) << log;
  EXPECT_EQ(kGdNoSlotKey(), 3u);
  EXPECT_TRUE(LogContains("kGdNoSlotKey stays a stand-in (3): routine 0400E000 calls the routine in slot 21 of an "
                          "object's table 0 times; this locator wants call 1"))
      << log;
  EXPECT_EQ(guest::LocatorText(guest::CallArgumentNumber(kSlotted, 0, 1, 0).ThroughSlot(19)),
            "the number that is argument 0 of call 1 of the routine in slot 19 of an object's table in routine 0400E000");
}

TEST_F(CallArgumentsTest, ABranchsCallsAreCountedBesideTheStoreOrTheNumberItHoldsWhereverItIsLaidOut) {
  Code code;
  code.Raw({0x80, 0x3D}).Word(kVariable).Raw({0x00});          // cmp byte [variable], 0
  code.Raw({0x75, 0x11});                                      // jne the branch that stores
  code.Push(kArmFlag).Push(kArmFlagged).CallTo(kArms, kFinder);  // the flagged branch: 15 bytes
  code.Raw({0xEB, 0x11});                                      // jmp to the end
  code.Raw({0xC6, 0x05}).Word(kArmGlobal).Raw({0x01});          // mov byte [global], 1
  code.Push(kArmStored).CallTo(kArms, kFinder);                // 10 bytes
  code.Raw({0x90}).Ret();                                      // the end
  PlantBytes(kArms, code.bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantString(kArmStored, "gamestored");
  PlantString(kArmFlagged, "gameflagged");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdArms), "gamestored") << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Text(kGdArms + 16), "gameflagged");
  EXPECT_EQ(Text(kGdArms + 32), "gameflagged");
  EXPECT_EQ(Text(kGdArms + 48), "gamestored");
  EXPECT_EQ(Text(kGdArms + 64), "nostore");
  EXPECT_TRUE(LogContains("kGdArms[4] stays a stand-in (\"nostore\"): routine 0400BA00 calls 04003800 0 times beside "
                          "its store to 04200024; this locator wants call 1"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::CallArgument(kArms, kFinder, 1, 0).Of(2).ApartFromNumber(kArmFlag)),
            "argument 0 of call 1 of 04003800 in routine 0400BA00 apart from its use of the number 0x60000000 (of 2)");
}

}  // namespace call_arguments_test

namespace call_arguments_roles_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

// Four calls of a fastcall name stripper: a prefix moved into edx before each of the first two
// (another instruction between, which leaves edx as it is, and for the second a jump to the call),
// the third's changed after its move, the fourth's moved before a branch past a move of another.
constexpr uint32_t kStripping = kCode + 0x600;
constexpr uint32_t kPrefix1 = kReadOnly + 0x700, kPrefix2 = kReadOnly + 0x710, kPrefix3 = kReadOnly + 0x720,
                   kPrefix4 = kReadOnly + 0x730;
GUEST_STAND_IN_TEXTS(kRlPrefixes, kBlock, 0x200, 16, "p1", "p2", "p3", "p4", "ecx", "counted", "bycode");
GUEST_LOCATE(kRlPrefixes, 0, guest::CallArgument(kStripping, kStrip, 1, guest::kEdxArgument).InTheOrderTheyRun().Of(4));
GUEST_LOCATE(kRlPrefixes, 1, guest::CallArgument(kStripping, kStrip, 2, guest::kEdxArgument).InTheOrderTheyRun().Of(4));
GUEST_LOCATE(kRlPrefixes, 2, guest::CallArgument(kStripping, kStrip, 3, guest::kEdxArgument).InTheOrderTheyRun());
GUEST_LOCATE(kRlPrefixes, 3, guest::CallArgument(kStripping, kStrip, 1, guest::kEdxArgument).InTheOrderTheyRun().FromLast());
GUEST_LOCATE(kRlPrefixes, 4, guest::CallArgument(kStripping, kStrip, 1, guest::kEcxArgument).InTheOrderTheyRun());
GUEST_LOCATE(kRlPrefixes, 5, guest::CallArgument(kStripping, kStrip, 1, guest::kEdxArgument).Of(5));
GUEST_LOCATE(kRlPrefixes, 6, guest::CallArgument(kStripping, kStrip, 2, guest::kEdxArgument).Of(4));

// A start: a movie for the kind in one branch or the other, the else branch laid out after the copy
// both make next, of the level to start from.
constexpr uint32_t kStarting = kCode + 0x700;
constexpr uint32_t kMarkedMovie = kReadOnly + 0x800, kDefaultMovie = kReadOnly + 0x810, kStartLevel = kReadOnly + 0x820,
                   kMovieBuffer = kWritable + 0x100, kLevelBuffer = kWritable + 0x140;
GUEST_STAND_IN_TEXTS(kRlStart, kBlock, 0x300, 16, "start", "last", "everyfirst", "joinedcount");
GUEST_LOCATE(kRlStart, 0, guest::CallArgument(kStarting, kCopy, 1, 1).FromLast().OnEveryPath());
GUEST_LOCATE(kRlStart, 1, guest::CallArgument(kStarting, kCopy, 1, 1).FromLast());
GUEST_LOCATE(kRlStart, 2, guest::CallArgument(kStarting, kCopy, 1, 1).OnEveryPath().Of(3));
GUEST_LOCATE(kRlStart, 3, guest::CallArgument(kStarting, kCopy, 2, 1).OnEveryPath());

// Names handed to a call through a pointer (call [esi + 16], a virtual slot's routine) one after
// the other, the first's block laid out after the second's and jumped to from the entry, a direct
// call with a name of its own between; and two such calls on the two ways of a branch.
constexpr uint32_t kRunning = kCode + 0xD00, kBranching = kCode + 0xE00;
constexpr uint32_t kFirstName = kReadOnly + 0xB00, kSecondName = kReadOnly + 0xB10, kBetweenName = kReadOnly + 0xB20,
                   kLeftName = kReadOnly + 0xB30, kRightName = kReadOnly + 0xB40;
GUEST_STAND_IN_TEXTS(kRlRun, kBlock, 0x600, 16, "first", "second", "codeorder", "branches");
GUEST_LOCATE(kRlRun, 0, guest::CallArgument(kRunning, guest::kCallThroughPointer, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kRlRun, 1, guest::CallArgument(kRunning, guest::kCallThroughPointer, 2, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kRlRun, 2, guest::CallArgument(kRunning, guest::kCallThroughPointer, 1, 0));
GUEST_LOCATE(kRlRun, 3, guest::CallArgument(kBranching, guest::kCallThroughPointer, 1, 0).InTheOrderTheyRun());

// Calls that run again and again: a loop's two calls of the stripper, each with a prefix of its own
// moved into edx, and a chain of compares, each made when the one before found no match, the second's
// match calling the finder with a name of its own: a call has its place in the order they run where
// every way to it makes the same others first, so the chain's third has none.
constexpr uint32_t kLooping = kCode + 0xF00, kChain = kCode + 0x1000;
constexpr uint32_t kLoopFirst = kReadOnly + 0xC00, kLoopSecond = kReadOnly + 0xC10, kChainNames = kReadOnly + 0xC20;
GUEST_STAND_IN_TEXTS(kRlAgain, kBlock, 0xC000, 16, "loopa", "loopb", "chaina", "chainb", "chainc");
GUEST_LOCATE(kRlAgain, 0, guest::CallArgument(kLooping, kStrip, 1, guest::kEdxArgument).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kRlAgain, 1, guest::CallArgument(kLooping, kStrip, 2, guest::kEdxArgument).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kRlAgain, 2, guest::CallArgument(kChain, kFinder, 1, 0).InTheOrderTheyRun().Of(4));
GUEST_LOCATE(kRlAgain, 3, guest::CallArgument(kChain, kFinder, 2, 0).InTheOrderTheyRun().Of(4));
GUEST_LOCATE(kRlAgain, 4, guest::CallArgument(kChain, kFinder, 3, 0).InTheOrderTheyRun().Of(4));

class CallArgumentsRolesTest : public locator_testing::LocatorTest {
 protected:
  void PlantStripping() {
    Asm a(kStripping);
    a.Raw({0x8B, 0x4C, 0x24, 0x04, 0xBA}).Word(kPrefix1).Call(kStrip);
    // add esi, 4; jmp to the call
    a.Raw({0x8B, 0x4C, 0x24, 0x04, 0xBA}).Word(kPrefix2).Raw({0x83, 0xC6, 0x04, 0xEB, 0x00}).Call(kStrip);
    a.Raw({0xBA}).Word(kPrefix3).Raw({0x42}).Call(kStrip);  // inc edx
    // test eax, eax; jz past a move of another address into edx
    a.Raw({0xBA}).Word(kPrefix4).Raw({0x85, 0xC0});
    const size_t past = a.Branch(0x74);
    a.Raw({0xBA}).Word(kPrefix1);
    a.Bind(past);
    a.Call(kStrip).Raw({0xC3});
    Plant(a);
    PlantString(kPrefix1, "x1:");
    PlantString(kPrefix2, "!q");
    PlantString(kPrefix3, "!r");
    PlantString(kPrefix4, "!s");
  }

  void PlantStarting() {
    Asm a(kStarting);
    a.Raw({0x80, 0x7C, 0x24, 0x04, 0x00});  // cmp byte [esp + 4], 0
    const size_t toElse = a.Branch(0x74);
    a.Push(kMarkedMovie).Push(kMovieBuffer).Call(kCopy).Raw({0x83, 0xC4, 0x08});
    const uint32_t join = a.Here();
    a.Push(kStartLevel).Push(kLevelBuffer).Call(kCopy).Raw({0x83, 0xC4, 0x08, 0xC3});
    a.Bind(toElse);
    a.Push(kDefaultMovie).Push(kMovieBuffer).Call(kCopy).Raw({0x83, 0xC4, 0x08}).Jump(join);
    Plant(a);
    PlantString(kMarkedMovie, "marked");
    PlantString(kDefaultMovie, "default");
    PlantString(kStartLevel, "level3");
  }

  void PlantRunning() {
    // +0 jmp first   second: push; call [esi + 16]; ret   first: push; call [esi + 16]; push; call; jmp second
    Asm a(kRunning);
    const size_t toFirst = a.Branch(0xEB);
    const uint32_t second = a.Here();
    a.Push(kSecondName).Raw({0xFF, 0x56, 0x10, 0xC3});
    a.Bind(toFirst);
    a.Push(kFirstName).Raw({0xFF, 0x56, 0x10}).Push(kBetweenName).Call(kFinder).Jump(second);
    Plant(a);
    // test eax, eax; jz right; push left; call [esi + 16]; ret   right: push right; call [esi + 16]; ret
    Asm b(kBranching);
    b.Raw({0x85, 0xC0});
    const size_t toRight = b.Branch(0x74);
    b.Push(kLeftName).Raw({0xFF, 0x56, 0x10, 0xC3});
    b.Bind(toRight);
    b.Push(kRightName).Raw({0xFF, 0x56, 0x10, 0xC3});
    Plant(b);
    PlantString(kFirstName, "firstname");
    PlantString(kSecondName, "secondname");
    PlantString(kBetweenName, "between");
    PlantString(kLeftName, "left");
    PlantString(kRightName, "right");
  }
};

// A fastcall's argument in edx: the address moved there, whatever else runs between that leaves edx
// as it is (a jump to the call included); an edx changed after the move, or one that the ways into
// the call leave holding different addresses, gives nothing.
TEST_F(CallArgumentsRolesTest, AnArgumentInARegisterIsTheAddressMovedThereBeforeTheCall) {
  PlantStripping();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlPrefixes), "x1:");
  EXPECT_EQ(Text(kRlPrefixes + 16), "!q");
  for (uint32_t e : {2u, 3u, 4u, 5u}) EXPECT_EQ(Source(kRlPrefixes + 16 * e), ElementSource::kStandIn) << e;
  EXPECT_THAT(NoteOf("kRlPrefixes[2]"),
              HasSubstr("call 3 of 06008100 in routine 06000600 finds in edx no address the code moved there on every "
                        "way to it"));
  EXPECT_THAT(NoteOf("kRlPrefixes[3]"),
              HasSubstr("call 1 from the last of 06008100 in routine 06000600 finds in edx no address the code moved "
                        "there on every way to it"));
  EXPECT_THAT(NoteOf("kRlPrefixes[4]"), HasSubstr("call 1 of 06008100 in routine 06000600 finds in ecx no address"));
  EXPECT_THAT(NoteOf("kRlPrefixes[5]"), HasSubstr("calls 06008100 4 times, not 5"));
  EXPECT_EQ(Text(kRlPrefixes + 16 * 4), "ecx");
  // Taken by its call's place in code order, a prefix is refused, as the calls hold several.
  EXPECT_EQ(Text(kRlPrefixes + 16 * 6), "bycode");
  EXPECT_THAT(NoteOf("kRlPrefixes[6]"),
              HasSubstr("routine 06000600 calls 06008100 4 times, edx holding 4 distinct addresses; which one is meant "
                        "is told only by their order in the code, which a compiler chooses"));
}

// The copy a routine makes whatever it chose before it: the last call on every way through it,
// though the code lays one branch's call after it.
TEST_F(CallArgumentsRolesTest, TheCallEveryWayThroughTheRoutineMakesIsToldFromTheBranchesCalls) {
  PlantStarting();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlStart), "level3");
  EXPECT_EQ(Text(kRlStart + 16), "last");     // the last call in code order, the else branch's: refused
  EXPECT_THAT(NoteOf("kRlStart[1]"), HasSubstr("calls 06008200 3 times, handing 3 distinct arguments; which one is "
                                               "meant is told only by their order in the code"));
  EXPECT_EQ(Text(kRlStart + 32), "level3");   // the one call on every way, though three are made
  EXPECT_EQ(Source(kRlStart + 48), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlStart[3]"), HasSubstr("calls 06008200 1 times"));
}

// Calls through a pointer counted in the order they run: the first name is the one handed before
// the other on the routine's way, wherever its block lies; in code order the second's comes first,
// a choice refused; and calls on the two ways of a branch run in no one order.
TEST_F(CallArgumentsRolesTest, CallsThroughAPointerAreCountedInTheOrderTheyRun) {
  PlantRunning();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlRun), "firstname");
  EXPECT_EQ(Text(kRlRun + 16), "secondname");
  EXPECT_EQ(Text(kRlRun + 32), "codeorder");  // in code order the second's comes first: refused
  EXPECT_THAT(NoteOf("kRlRun[2]"), HasSubstr("handing 2 distinct arguments; which one is meant is told only by their "
                                             "order in the code"));
  EXPECT_EQ(Source(kRlRun + 48), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRlRun + 48), "branches");
  EXPECT_THAT(NoteOf("kRlRun[3]"),
              HasSubstr("the 2 calls of a routine called through a pointer in routine 06000E00 run in no one order"));
  EXPECT_THAT(guest::LocatorText(guest::CallArgument(kRunning, guest::kCallThroughPointer, 2, 0).InTheOrderTheyRun()),
              HasSubstr("argument 0 of call 2 of a routine called through a pointer in routine 06000D00, the calls "
                        "counted in the order they run"));
}

TEST_F(CallArgumentsRolesTest, CallsThatRunAgainHaveTheirPlaceWhereEveryWayToThemMakesTheSameOthersFirst) {
  // xor esi, esi; loop: mov edx, first; call strip; mov edx, second; call strip; inc esi; cmp esi, 3;
  // jne loop; ret
  Asm loop(kLooping);
  loop.Raw({0x31, 0xF6});
  const uint32_t top = loop.Here();
  loop.Raw({0xBA}).Word(kLoopFirst).Call(kStrip).Raw({0xBA}).Word(kLoopSecond).Call(kStrip);
  loop.Raw({0x46, 0x83, 0xFE, 0x03, 0x75}).Raw({uint8_t(top - (loop.Here() + 1))}).Raw({0xC3});
  Plant(loop);
  // push name 0; call finder; test eax, eax; jne next; ret; next: push name 1; call finder;
  // test eax, eax; jne last; push name 3; call finder (the match's own); ret; last: push name 2;
  // call finder; ret
  Asm chain(kChain);
  chain.Push(kChainNames).Call(kFinder).Raw({0x85, 0xC0});
  const size_t toNext = chain.Branch(0x75);
  chain.Raw({0xC3});
  chain.Bind(toNext);
  chain.Push(kChainNames + 0x10).Call(kFinder).Raw({0x85, 0xC0});
  const size_t toLast = chain.Branch(0x75);
  chain.Push(kChainNames + 0x30).Call(kFinder).Raw({0xC3});
  chain.Bind(toLast);
  chain.Push(kChainNames + 0x20).Call(kFinder).Raw({0xC3});
  Plant(chain);
  PlantString(kLoopFirst, "x2:");
  PlantString(kLoopSecond, "!t");
  const char* names[] = {"firsttried", "secondtried", "thirdtried", "secondsown"};
  for (uint32_t k = 0; k < 4; ++k) PlantString(kChainNames + 0x10 * k, names[k]);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlAgain), "x2:");
  EXPECT_EQ(Text(kRlAgain + 16), "!t");
  EXPECT_EQ(Text(kRlAgain + 32), "firsttried");
  EXPECT_EQ(Text(kRlAgain + 48), "secondtried");
  EXPECT_EQ(Text(kRlAgain + 64), "chainc");
  EXPECT_THAT(NoteOf("kRlAgain[4]"), HasSubstr("the 4 calls of 06008300 in routine 06001000 run in no one order"));
}

}  // namespace call_arguments_roles_test
