#include "host/runtime/game_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/trap.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

namespace game_data_test {

using guest::ElementSource;
using guest::GameDataEntry;
using ::testing::HasSubstr;
using ::testing::Not;

// A synthetic image: code, read-only data and writable data.
constexpr uint32_t kCode = 0x04000000, kReadOnly = 0x04100000, kWritable = 0x04200000;
constexpr uint32_t kSectionSize = 0x10000;
guest::ImageLayout Image() {
  guest::ImageLayout l;
  l.sections = {{kCode, kCode + kSectionSize, false, true},
                {kReadOnly, kReadOnly + kSectionSize, false, false},
                {kWritable, kWritable + kSectionSize, true, false}};
  l.codeBegin = kCode;
  l.codeEnd = kCode + kSectionSize;
  return l;
}

// The routine whose code refers to one value of each kind, and where the values are.
constexpr uint32_t kReferring = kCode;
constexpr uint32_t kPackText = kReadOnly + 0x00, kItemText = kReadOnly + 0x10, kMovedText = kReadOnly + 0x20,
                   kStoredText = kReadOnly + 0x30, kFirstFloat = kReadOnly + 0x40, kSecondFloat = kReadOnly + 0x44,
                   kDoubleValue = kReadOnly + 0x48, kSseFloat = kReadOnly + 0x50, kTable = kReadOnly + 0x60,
                   kWord = kReadOnly + 0x70, kVariable = kWritable + 0x00;
// A routine reached through slot 1 of a virtual table of the image.
constexpr uint32_t kVirtualTable = kReadOnly + 0x100, kVirtualRoutine = kCode + 0x800,
                   kVirtualText = kReadOnly + 0x110;
// The routine whose references lead to values that fail their checks.
constexpr uint32_t kFailing = kCode + 0x1000;
constexpr uint32_t kMovedOnly = kReadOnly + 0x200, kUnprintable = kReadOnly + 0x210, kWritableText = kWritable + 0x100,
                   kLongText = kReadOnly + 0x220, kHugeFloat = kReadOnly + 0x260, kNotANumber = kReadOnly + 0x264;
// Code the decoder does not know, and an address outside the code.
constexpr uint32_t kUnreadable = kCode + 0x2000, kOutsideCode = 0x05000000;

struct GameDataTable {
  uint16_t cells[4];
};

constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 1;
GUEST_STAND_IN_TEXT(kGdPack, kBlock, 0x1000, "standinpack____");
GUEST_LOCATE(kGdPack, 0, guest::PushedAddress(kReferring, 2).Of(2));
GUEST_STAND_IN_TEXTS(kGdItems, kBlock, 0x1010, 16, "item0", "item1");
GUEST_LOCATE(kGdItems, 0, guest::PushedAddress(kReferring, 1));
GUEST_STAND_IN_TEXT(kGdMoved, kBlock, 0x1030, "standinmoved___");
GUEST_LOCATE(kGdMoved, 0, guest::MovedAddress(kReferring, 1));
GUEST_STAND_IN_TEXT(kGdStored, kBlock, 0x1040, "standinstored__");
GUEST_LOCATE(kGdStored, 0, guest::StoredAddress(kReferring, 1));
GUEST_STAND_IN_VALUE(float, kGdScale, kBlock, 0x1050, 1.0f);
GUEST_LOCATE(kGdScale, 0, guest::FloatRead(kReferring, 2).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdFirstFromLast, kBlock, 0x1710, 1.0f);
GUEST_LOCATE(kGdFirstFromLast, 0, guest::FloatRead(kReferring, 2).FromLast().Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(double, kGdDouble, kBlock, 0x1058, 1.0);
GUEST_LOCATE(kGdDouble, 0, guest::DoubleRead(kReferring, 1));
GUEST_STAND_IN_VALUE(float, kGdSse, kBlock, 0x1060, 1.0f);
GUEST_LOCATE(kGdSse, 0, guest::SseFloatRead(kReferring, 1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(int32_t, kGdWord, kBlock, 0x1064, 5);
GUEST_LOCATE(kGdWord, 0, guest::WordRead(kReferring, 1).Within(-100.0, 100.0));
GUEST_STAND_IN_VALUE(GameDataTable, kGdTable, kBlock, 0x1068, (GameDataTable{{1, 2, 3, 4}}));
GUEST_LOCATE(kGdTable, 0, guest::TableAddress(kReferring, 1));
GUEST_STAND_IN_TEXT(kGdVirtual, kBlock, 0x1070, "standinvirtual");
GUEST_LOCATE(kGdVirtual, 0, guest::InVirtual(kVirtualTable, 1, guest::PushedAddress(0, 1)));

GUEST_STAND_IN_TEXT(kGdWrongKind, kBlock, 0x1100, "wrongkind");
GUEST_LOCATE(kGdWrongKind, 0, guest::StoredAddress(kFailing, 1));
GUEST_STAND_IN_TEXT(kGdMissing, kBlock, 0x1110, "missing");
GUEST_LOCATE(kGdMissing, 0, guest::PushedAddress(kFailing, 4));
GUEST_STAND_IN_TEXT(kGdUnprintable, kBlock, 0x1120, "unprintable");
GUEST_LOCATE(kGdUnprintable, 0, guest::PushedAddress(kFailing, 1));
GUEST_STAND_IN_TEXT(kGdTooLong, kBlock, 0x1140, "toolong________");
GUEST_LOCATE(kGdTooLong, 0, guest::PushedAddress(kFailing, 2));
GUEST_STAND_IN_VALUE(float, kGdOutOfRange, kBlock, 0x1150, 50.0f);
GUEST_LOCATE(kGdOutOfRange, 0, guest::FloatRead(kFailing, 1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kGdNotFinite, kBlock, 0x1154, 60.0f);
GUEST_LOCATE(kGdNotFinite, 0, guest::FloatRead(kFailing, 2));
GUEST_STAND_IN_TEXT(kGdUnreadable, kBlock, 0x1160, "unreadable");
GUEST_LOCATE(kGdUnreadable, 0, guest::PushedAddress(kUnreadable, 1));
GUEST_STAND_IN_TEXT(kGdCounted, kBlock, 0x11A0, "counted");
GUEST_LOCATE(kGdCounted, 0, guest::PushedAddress(kFailing, 1).Of(3));
GUEST_STAND_IN_TEXT(kGdNotCode, kBlock, 0x1170, "notcode");
GUEST_LOCATE(kGdNotCode, 0, guest::PushedAddress(kOutsideCode, 1));

// A routine that calls a finder twice with a pack and an item, the pack held in esi.
constexpr uint32_t kCalling = kCode + 0x3000, kFinder = kCode + 0x3800, kOther = kCode + 0x3900;
constexpr uint32_t kCallPack = kReadOnly + 0x400, kCallItem1 = kReadOnly + 0x410, kCallItem2 = kReadOnly + 0x420,
                   kCallCount = kWritable + 0x400, kCallFloatWord = kReadOnly + 0x430;
GUEST_STAND_IN_TEXTS(kGdCallNames, kBlock, 0x1200, 16, "pack", "item1", "pack", "item2");
GUEST_LOCATE(kGdCallNames, 0, guest::CallArgument(kCalling, kFinder, 1, 0).Of(2));
GUEST_LOCATE(kGdCallNames, 1, guest::CallArgument(kCalling, kFinder, 1, 1));
GUEST_LOCATE(kGdCallNames, 2, guest::CallArgument(kCalling, kFinder, 2, 0));
GUEST_LOCATE(kGdCallNames, 3, guest::CallArgument(kCalling, kFinder, 2, 1));
GUEST_STAND_IN_TEXTS(kGdCallMisses, kBlock, 0x1240, 16, "third", "fourth", "unknown", "other");
GUEST_LOCATE(kGdCallMisses, 0, guest::CallArgument(kCalling, kFinder, 3, 0));
GUEST_LOCATE(kGdCallMisses, 1, guest::CallArgument(kCalling, kFinder, 1, 3));
GUEST_LOCATE(kGdCallMisses, 2, guest::CallArgument(kCalling, kOther, 1, 0));
GUEST_LOCATE(kGdCallMisses, 3, guest::CallArgument(kCalling, kOther, 1, guest::kTheDataArgument));
GUEST_STAND_IN_VALUE(uint32_t, kGdCallWord, kBlock, 0x12B0, 7u);
GUEST_LOCATE(kGdCallWord, 0, guest::CallArgumentWord(kCalling, kOther, 1, 2).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kGdCallFloat, kBlock, 0x12B4, 1.0f);
GUEST_LOCATE(kGdCallFloat, 0, guest::CallArgumentWord(kCalling, kOther, 1, 3));
GUEST_STAND_IN_TEXT(kGdCallAmbiguous, kBlock, 0x1280, "ambiguous");
GUEST_LOCATE(kGdCallAmbiguous, 0, guest::CallArgument(kCalling, kFinder, 1, guest::kTheDataArgument));
GUEST_STAND_IN_TEXT(kGdCountedCall, kBlock, 0x12A0, "countedcall");
GUEST_LOCATE(kGdCountedCall, 0, guest::CallArgument(kCalling, kFinder, 1, 1).Of(1));

// A call two branches share: after an if and its else that each go on to the same call with the
// same argument (one call), and after two branches that each set the argument and then run the
// call (a compiler's merged tails: a call for each branch, in the order of the branches).
constexpr uint32_t kJoined = kCode + 0x6000, kMerged = kCode + 0x6100;
constexpr uint32_t kJoinedText = kReadOnly + 0x600, kMergedFirst = kReadOnly + 0x610, kMergedSecond = kReadOnly + 0x620;
GUEST_STAND_IN_TEXT(kGdJoined, kBlock, 0x1600, "joined");
GUEST_LOCATE(kGdJoined, 0, guest::CallArgument(kJoined, kFinder, 1, 0).Of(1));
GUEST_STAND_IN_TEXTS(kGdMerged, kBlock, 0x1610, 16, "mergedfirst", "mergedsecond");
GUEST_LOCATE(kGdMerged, 0, guest::CallArgument(kMerged, kFinder, 1, 0).Of(2));
GUEST_LOCATE(kGdMerged, 1, guest::CallArgument(kMerged, kFinder, 2, 0).Of(2));
// Two branches that each make a call of their own and then one they share (the merged tail):
// the calls count in each branch's order, the first branch's shared call before the second's own.
constexpr uint32_t kOrdered = kCode + 0x6200;
constexpr uint32_t kOrderedTexts = kReadOnly + 0x640;
GUEST_STAND_IN_TEXTS(kGdOrdered, kBlock, 0x1640, 16, "firstown", "firstshared", "secondown", "secondshared");
GUEST_LOCATE(kGdOrdered, 0, guest::CallArgument(kOrdered, kFinder, 1, 0).Of(4));
GUEST_LOCATE(kGdOrdered, 1, guest::CallArgument(kOrdered, kFinder, 2, 0).Of(4));
GUEST_LOCATE(kGdOrdered, 2, guest::CallArgument(kOrdered, kFinder, 3, 0).Of(4));
GUEST_LOCATE(kGdOrdered, 3, guest::CallArgument(kOrdered, kFinder, 4, 0).Of(4));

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

// Values at the edges of their checks: both ends of a range, and the first and last
// printable characters.
constexpr uint32_t kEdges = kCode + 0x4000;
constexpr uint32_t kTopValue = kReadOnly + 0x500, kBottomValue = kReadOnly + 0x504, kEdgeText = kReadOnly + 0x510;
GUEST_STAND_IN_VALUE(float, kGdAtTop, kBlock, 0x1400, 1.0f);
GUEST_LOCATE(kGdAtTop, 0, guest::FloatRead(kEdges, 1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdAtBottom, kBlock, 0x1404, 1.0f);
GUEST_LOCATE(kGdAtBottom, 0, guest::FloatRead(kEdges, 2).Within(-4.0, 10.0));
GUEST_STAND_IN_TEXT(kGdEdgeText, kBlock, 0x1410, "edgetext");
GUEST_LOCATE(kGdEdgeText, 0, guest::PushedAddress(kEdges, 1));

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
GUEST_LOCATE(kGdFollowed, 3, guest::CallArgument(kFollowing, guest::kAnyTitleRoutine, 2, 0));
GUEST_LOCATE(kGdFollowed, 4, guest::PushedAddress(kFollowing, 1).ThroughCall(1, 3));
GUEST_LOCATE(kGdFollowed, 5, guest::CallArgument(kFollowing, kLibrary, 1, 0));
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

// Rules of the title's code: a name that fits a 9-byte record, prefixes compared over 3 and 5
// characters, names a dispatcher routes by a first letter from H to N. The last of those is read
// from kRuled's code.
constexpr uint32_t kRuled = kCode + 0x9000, kRuledText = kReadOnly + 0xA00;
GUEST_STAND_IN_TEXT(kGdLevelName, kBlock, 0x1A00, "level");
GUEST_VALUE_RULE(kGdLevelName, guest::LengthWithin(0, 8, "a level name fits its 9-byte record"));
GUEST_STAND_IN_TEXTS(kGdPrefixes, kBlock, 0x1A20, 16, "ABC", "DEFGH");
GUEST_ELEMENT_RULE(kGdPrefixes, 0, guest::LengthWithin(3, 3, "the first prefix is 3 characters"));
GUEST_ELEMENT_RULE(kGdPrefixes, 1, guest::LengthWithin(5, 5, "the second prefix is 5 characters"));
GUEST_STAND_IN_TEXTS(kGdRouted, kBlock, 0x1A40, 16, "Hx", "Nx", "Ix", "Ox");
GUEST_VALUE_RULE(kGdRouted, guest::FirstCharacterWithin('H', 'N', "a name of this routine begins with H to N"));
GUEST_LOCATE(kGdRouted, 2, guest::PushedAddress(kRuled, 1));

// Values whose locators find nothing in a routine with no reference at all, each on a page of
// its own (the test reads the first, and the third's page through a value beside it).
constexpr uint32_t kBare = kCode + 0xA000;
GUEST_STAND_IN_TEXT(kGdReadOnTheWay, kBlock, 0x3000, "readontheway");
GUEST_LOCATE(kGdReadOnTheWay, 0, guest::PushedAddress(kBare, 1));
GUEST_STAND_IN_TEXT(kGdNotRead, kBlock, 0x5000, "notread");
GUEST_LOCATE(kGdNotRead, 0, guest::PushedAddress(kBare, 2));
GUEST_STAND_IN_TEXT(kGdBesideARead, kBlock, 0x7000, "besidearead");
GUEST_LOCATE(kGdBesideARead, 0, guest::MovedAddress(kBare, 1));
GUEST_STAND_IN_VALUE(uint32_t, kGdReadNeighbour, kBlock, 0x7800, 77u);

// Floats a routine reads in the same way but uses otherwise: an offset added, a factor multiplied,
// one negated and added, a limit compared, a word stored, one handed to a call on the x87 stack, a
// factor saved on the stack across a call and multiplied after it, and a word pushed as it is.
constexpr uint32_t kTold = kCode + 0xB000, kToldCallee = kCode + 0xB400;
constexpr uint32_t kAdd = kReadOnly + 0xB00, kFactor = kReadOnly + 0xB04, kTurned = kReadOnly + 0xB08,
                   kLimit = kReadOnly + 0xB0C, kKept = kReadOnly + 0xB10, kHandedOn = kReadOnly + 0xB14,
                   kSaved = kReadOnly + 0xB18, kPushed = kReadOnly + 0xB1C, kMovedWord = kReadOnly + 0xB20;
GUEST_STAND_IN_VALUE(float, kGdAdded, kBlock, 0x1C00, 1.0f);
GUEST_LOCATE(kGdAdded, 0, guest::FloatRead(kTold, 1).For(guest::kAdded));
GUEST_STAND_IN_VALUE(float, kGdFactor, kBlock, 0x1C04, 1.0f);
GUEST_LOCATE(kGdFactor, 0, guest::FloatRead(kTold, 1).For(guest::kMultiplied));
GUEST_STAND_IN_VALUE(float, kGdSubtracted, kBlock, 0x1C08, 1.0f);
GUEST_LOCATE(kGdSubtracted, 0, guest::FloatRead(kTold, 1).For(guest::kSubtracted));
GUEST_STAND_IN_VALUE(float, kGdCompared, kBlock, 0x1C0C, 1.0f);
GUEST_LOCATE(kGdCompared, 0, guest::FloatRead(kTold, 1).For(guest::kCompared));
GUEST_STAND_IN_VALUE(float, kGdSavedFactor, kBlock, 0x1C10, 1.0f);
GUEST_LOCATE(kGdSavedFactor, 0, guest::FloatRead(kTold, 2).For(guest::kMultiplied).Of(2));
GUEST_STAND_IN_VALUE(float, kGdKeptWord, kBlock, 0x1C14, 1.0f);
GUEST_LOCATE(kGdKeptWord, 0, guest::WordRead(kTold, 1).Of(4));
GUEST_STAND_IN_VALUE(float, kGdHandedWord, kBlock, 0x1C18, 1.0f);
GUEST_LOCATE(kGdHandedWord, 0, guest::WordRead(kTold, 2).Of(4));
GUEST_STAND_IN_VALUE(float, kGdPushedWord, kBlock, 0x1C1C, 1.0f);
GUEST_LOCATE(kGdPushedWord, 0, guest::WordRead(kTold, 3).Of(4));
GUEST_STAND_IN_VALUE(float, kGdStoredOnly, kBlock, 0x1C20, 1.0f);
GUEST_LOCATE(kGdStoredOnly, 0, guest::WordRead(kTold, 1).For(guest::kStored).Of(2));
GUEST_STAND_IN_VALUE(uint32_t, kGdMovedAndKept, kBlock, 0x1C30, 1u);
GUEST_LOCATE(kGdMovedAndKept, 0, guest::WordRead(kTold, 2).For(guest::kStored).Of(2));
GUEST_STAND_IN_VALUE(float, kGdArgument, kBlock, 0x1C24, 1.0f);
GUEST_LOCATE(kGdArgument, 0, guest::CallArgumentWord(kTold, kToldCallee, 1, 0));
GUEST_STAND_IN_VALUE(float, kGdBesideArgument, kBlock, 0x1C28, 1.0f);
GUEST_LOCATE(kGdBesideArgument, 0,
             guest::WordRead(kTold, 1).For(guest::kHanded).Of(1).OtherThan(guest::AddressOf(kGdArgument)));
GUEST_STAND_IN_VALUE(float, kGdBesideMissing, kBlock, 0x1C2C, 1.0f);
GUEST_LOCATE(kGdBesideMissing, 0, guest::WordRead(kTold, 1).OtherThan(guest::AddressOf(kGdMissing)));

// Thresholds compared alike, in the code's order the lower first, the upper, the lower again and an
// idle value of 0; each is told from the others by its range wherever the compiler put it.
constexpr uint32_t kRanged = kCode + 0xBC00;
constexpr uint32_t kLower = kReadOnly + 0xE00, kUpper = kReadOnly + 0xE04, kIdle = kReadOnly + 0xE08,
                   kRangedDouble = kReadOnly + 0xE10;
GUEST_STAND_IN_VALUE(float, kGdUpper, kBlock, 0x2400, 1.0f);
GUEST_LOCATE(kGdUpper, 0, guest::FloatRead(kRanged, 1).For(guest::kCompared).Among(1.0e-6, 10.0));
GUEST_STAND_IN_VALUE(float, kGdLower, kBlock, 0x2404, 1.0f);
GUEST_LOCATE(kGdLower, 0, guest::FloatRead(kRanged, 1).For(guest::kCompared).Among(-10.0, -1.0e-6).Of(2));
GUEST_STAND_IN_VALUE(float, kGdSecondUpper, kBlock, 0x2408, 1.0f);
GUEST_LOCATE(kGdSecondUpper, 0, guest::FloatRead(kRanged, 2).Among(1.0e-6, 10.0));
GUEST_STAND_IN_VALUE(double, kGdRangedDouble, kBlock, 0x2410, 1.0);
GUEST_LOCATE(kGdRangedDouble, 0, guest::DoubleRead(kRanged, 1).Among(100.0, 200.0));
GUEST_STAND_IN_VALUE(float, kGdRangedWord, kBlock, 0x2418, 1.0f);
GUEST_LOCATE(kGdRangedWord, 0, guest::WordRead(kRanged, 1).Among(-10.0, 10.0));

// A loop's factors that the routine reads once before it and keeps in its frame, told apart by
// what the loop does with each: a scale multiplied by the converted count and turned round, a step
// multiplied by it as it is, a scale multiplied by a variable, a place added; after the loop a
// limit compared (the step's word written over first), and two scales multiplied by a result, one
// in the steps that hand on a number, one apart from them.
constexpr uint32_t kLooped = kCode + 0xD000, kLoopCallee = kCode + 0xD400, kLoopPlain = kCode + 0xD480;
constexpr uint32_t kLoopTurned = kReadOnly + 0xE00, kLoopStep = kReadOnly + 0xE04, kLoopScale = kReadOnly + 0xE08,
                   kLoopPlace = kReadOnly + 0xE0C, kLoopLimit = kReadOnly + 0xE10, kLoopBeside = kReadOnly + 0xE14,
                   kLoopApart = kReadOnly + 0xE18, kLoopNumber = 0x5A;
GUEST_STAND_IN_VALUE(float, kGdLoopTurned, kBlock, 0x2A00, 1.0f);
GUEST_LOCATE(kGdLoopTurned, 0,
             guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).TurnedRound().Of(1));
GUEST_STAND_IN_VALUE(float, kGdLoopStep, kBlock, 0x2A04, 1.0f);
GUEST_LOCATE(kGdLoopStep, 0, guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).NotTurned().Of(1));
GUEST_STAND_IN_VALUE(float, kGdLoopScale, kBlock, 0x2A08, 1.0f);
GUEST_LOCATE(kGdLoopScale, 0, guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Of(1));
GUEST_STAND_IN_VALUE(float, kGdLoopPlace, kBlock, 0x2A0C, 1.0f);
GUEST_LOCATE(kGdLoopPlace, 0, guest::FloatRead(kLooped, 1).For(guest::kAdded).Of(1));
GUEST_STAND_IN_VALUE(float, kGdLoopLimit, kBlock, 0x2A10, 1.0f);
GUEST_LOCATE(kGdLoopLimit, 0, guest::FloatRead(kLooped, 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kGdLoopBeside, kBlock, 0x2A14, 1.0f);
GUEST_LOCATE(kGdLoopBeside, 0,
             guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByResult).BesideNumber(kLoopNumber).Of(1));
GUEST_STAND_IN_VALUE(float, kGdLoopApart, kBlock, 0x2A18, 1.0f);
GUEST_LOCATE(kGdLoopApart, 0,
             guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByResult).ApartFromNumber(kLoopNumber).Of(1));
// The same scale asked for as multiplied by a whole number, which nothing of the routine's is.
GUEST_STAND_IN_VALUE(float, kGdLoopNone, kBlock, 0x2A1C, 1.0f);
GUEST_LOCATE(kGdLoopNone, 0,
             guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).BesideNumber(kLoopNumber));

// A scale a routine keeps on the x87 stack across a loop (past a square root of another value) and
// reads again after it, beside a value of the image the program knows the address of, read in the
// same way; and two neighbours whose locators are declared in the order the one tells itself from
// the other, the wrong way round.
constexpr uint32_t kHeld = kCode + 0xD800;
constexpr uint32_t kHeldScale = kReadOnly + 0xE40, kHeldKnown = kReadOnly + 0xE44, kHeldWhole = kWritable + 0x700,
                   kHeldFixed = kReadOnly + 0xE48, kHeldOther = kReadOnly + 0xE4C;
GUEST_IMAGE_VALUE(float, kGdHeldKnown, kHeldKnown);
GUEST_STAND_IN_VALUE(float, kGdHeldScale, kBlock, 0x2A40, 1.0f);
GUEST_LOCATE(kGdHeldScale, 0,
             guest::FloatRead(kHeld, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OtherThanKnown().OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kGdHeldCounted, kBlock, 0x2A44, 1.0f);
GUEST_LOCATE(kGdHeldCounted, 0, guest::FloatRead(kHeld, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kGdHeldEach, kBlock, 0x2A48, 1.0f);
GUEST_LOCATE(kGdHeldEach, 0,
             guest::FloatRead(kHeld, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OtherThanKnown().Of(1));
GUEST_STAND_IN_VALUE(float, kGdHeldOther, kBlock, 0x2A4C, 1.0f);
GUEST_STAND_IN_VALUE(float, kGdHeldFixed, kBlock, 0x2A50, 1.0f);
GUEST_LOCATE(kGdHeldOther, 0,
             guest::FloatRead(kHeld, 1).For(guest::kAdded).OtherThan(guest::AddressOf(kGdHeldFixed)).Of(1));
GUEST_LOCATE(kGdHeldFixed, 0, guest::FloatRead(kHeld, 1).For(guest::kAdded).By(guest::kByFixedWord).Of(1));

// A scale a routine with a frame pointer saves in a word of its frame ([ebp - 4]) and multiplies
// a converted count by in a loop, beside a neighbour saved in another word that the code writes
// a number over before it loads that word back.
constexpr uint32_t kFramed = kCode + 0xE400;
constexpr uint32_t kFramedScale = kReadOnly + 0x1100, kFramedLost = kReadOnly + 0x1104, kFramedWhole = kWritable + 0xA00;
GUEST_STAND_IN_VALUE(float, kGdFramedScale, kBlock, 0x2C00, 1.0f);
GUEST_LOCATE(kGdFramedScale, 0, guest::FloatRead(kFramed, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).Of(1));
GUEST_STAND_IN_VALUE(float, kGdFramedLost, kBlock, 0x2C04, 1.0f);
GUEST_LOCATE(kGdFramedLost, 0, guest::FloatRead(kFramed, 1).For(guest::kMultiplied).Of(2));

// Tables of three a loop reads through an index: scaled ([table + ecx * 4]), or through a register
// the loop steps from a number of its own ([esi + table + 12], esi from -12 up), after a loop of its
// own that steps the same register from another number; and a register set to two numbers on two
// ways into the loop, whose start cannot be told.
constexpr uint32_t kWalkedScaled = kCode + 0xDC00, kWalkedStepped = kCode + 0xDD00, kWalkedUnclear = kCode + 0xDE00;
constexpr uint32_t kWalkedWords = kReadOnly + 0xE80, kWalkedFloats = kReadOnly + 0xE90, kWalkedFactors = kWritable + 0x780;
using WalkedTable = std::array<uint32_t, 3>;
GUEST_STAND_IN_VALUE(WalkedTable, kGdWalkedWords, kBlock, 0x2A80, (WalkedTable{1, 2, 3}));
GUEST_LOCATE(kGdWalkedWords, 0, guest::WordRead(kWalkedScaled, 1).Records(4).OfDistinct(3).OrWalkedTable());
GUEST_STAND_IN_VALUE(WalkedTable, kGdWalkedFloats, kBlock, 0x2A90, (WalkedTable{4, 5, 6}));
GUEST_LOCATE(kGdWalkedFloats, 0,
             guest::FloatRead(kWalkedStepped, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Records(4).OfDistinct(3)
                 .OrWalkedTable());
GUEST_STAND_IN_VALUE(WalkedTable, kGdWalkedUnclear, kBlock, 0x2AA0, (WalkedTable{7, 8, 9}));
GUEST_LOCATE(kGdWalkedUnclear, 0, guest::FloatRead(kWalkedUnclear, 1).Records(4).OfDistinct(3).OrWalkedTable());

// Two factors a routine multiplies alike: one by the float it is handed as its argument, the
// other by the product read back from a variable; and a locator that leaves both out.
constexpr uint32_t kHandedScale = kCode + 0xE700;
constexpr uint32_t kArgumentFactor = kReadOnly + 0x1180, kProductFactor = kReadOnly + 0x1184;
GUEST_STAND_IN_VALUE(float, kGdArgumentFactor, kBlock, 0x2C30, 1.0f);
GUEST_LOCATE(kGdArgumentFactor, 0, guest::FloatRead(kHandedScale, 1).For(guest::kMultiplied).By(guest::kByArgument).Of(1));
GUEST_STAND_IN_VALUE(float, kGdProductFactor, kBlock, 0x2C34, 1.0f);
GUEST_LOCATE(kGdProductFactor, 0,
             guest::FloatRead(kHandedScale, 1).For(guest::kMultiplied).OtherThan(guest::AddressOf(kGdArgumentFactor)).Of(1));
GUEST_STAND_IN_VALUE(float, kGdNeitherFactor, kBlock, 0x2C38, 1.0f);
GUEST_LOCATE(kGdNeitherFactor, 0,
             guest::FloatRead(kHandedScale, 1).For(guest::kMultiplied).OtherThan(guest::AddressOf(kGdArgumentFactor))
                 .OtherThan(guest::AddressOf(kGdProductFactor)).Of(1));

// The same table read with the loop's first step peeled off (its first record read directly),
// and a loop whose code reads another word directly besides its table.
constexpr uint32_t kPeeled = kCode + 0xE500, kPeeledStray = kCode + 0xE600;
constexpr uint32_t kPeeledWords = kReadOnly + 0x1140, kStrayWord = kReadOnly + 0x1160;
GUEST_STAND_IN_VALUE(WalkedTable, kGdPeeledWords, kBlock, 0x2C10, (WalkedTable{1, 2, 3}));
GUEST_LOCATE(kGdPeeledWords, 0, guest::WordRead(kPeeled, 1).Records(4).OfDistinct(3).OrWalkedTable());
GUEST_STAND_IN_VALUE(WalkedTable, kGdPeeledStray, kBlock, 0x2C20, (WalkedTable{4, 5, 6}));
GUEST_LOCATE(kGdPeeledStray, 0, guest::WordRead(kPeeledStray, 1).Records(4).OfDistinct(3).OrWalkedTable());

// Floats a routine stores into fields of records: through a register, and into a record of a
// table the program declares (and of one it does not), the record's place in a register.
constexpr uint32_t kFielded = kCode + 0xDF00;
constexpr uint32_t kFieldNear = kReadOnly + 0xEA0, kFieldFar = kReadOnly + 0xEA4, kFieldTabled = kReadOnly + 0xEA8,
                   kFieldLoose = kReadOnly + 0xEAC, kFieldTable = kWritable + 0x800, kLooseTable = kWritable + 0x900;
GUEST_DATA(kGdFieldTable, kFieldTable, 0x100);
GUEST_STAND_IN_VALUE(float, kGdFieldNear, kBlock, 0x2AC0, 1.0f);
GUEST_LOCATE(kGdFieldNear, 0, guest::WordRead(kFielded, 1).For(guest::kStored).IntoField(0x44).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kGdFieldFar, kBlock, 0x2AC4, 1.0f);
GUEST_LOCATE(kGdFieldFar, 0, guest::WordRead(kFielded, 1).For(guest::kStored).IntoField(0x48).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kGdFieldTabled, kBlock, 0x2AC8, 1.0f);
GUEST_LOCATE(kGdFieldTabled, 0, guest::WordRead(kFielded, 1).For(guest::kStored).IntoField(0x4C).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kGdFieldLoose, kBlock, 0x2ACC, 1.0f);
GUEST_LOCATE(kGdFieldLoose, 0, guest::WordRead(kFielded, 1).For(guest::kStored).IntoField(0x50));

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

// The records of one table that a routine stores in an order of its own: four of 32 bytes, and
// four with one stored twice and one left out.
struct RecordTable {
  uint8_t bytes[128];
};
constexpr uint32_t kRecords = kCode + 0xB800, kRecordsBad = kCode + 0xB900, kRecordTable = kReadOnly + 0xC00;
GUEST_STAND_IN_VALUE(RecordTable, kGdRecords, kBlock, 0x1C80, RecordTable{});
GUEST_LOCATE(kGdRecords, 0, guest::StoredAddress(kRecords, 1).Of(4).Records(32));
GUEST_STAND_IN_VALUE(RecordTable, kGdSecondRecord, kBlock, 0x1D00, RecordTable{});
GUEST_LOCATE(kGdSecondRecord, 0, guest::StoredAddress(kRecords, 2).Of(4).Records(32));
GUEST_STAND_IN_VALUE(RecordTable, kGdBadRecords, kBlock, 0x1D80, RecordTable{});
GUEST_LOCATE(kGdBadRecords, 0, guest::StoredAddress(kRecordsBad, 1).Of(4).Records(32));
GUEST_STAND_IN_VALUE(RecordTable, kGdMiscountedRecords, kBlock, 0x1E00, RecordTable{});
GUEST_LOCATE(kGdMiscountedRecords, 0, guest::StoredAddress(kRecords, 1).Of(5).Records(32));

// Calls of the finder told apart by their arguments: call 1 hands 110 and a text of the writable
// data, call 2 hands 2800 and a text of the read-only data, call 3 750 and another, call 4 5 and
// the entry of a table the code reads through ecx. A loop that calls the finder twice, with a word
// it computes and with the entry of a table it walks.
constexpr uint32_t kChosen = kCode + 0xC000, kChosenLoop = kCode + 0xC100;
constexpr uint32_t kChosenA = kReadOnly + 0xE00, kChosenB = kReadOnly + 0xE10, kChosenTable = kReadOnly + 0xE20,
                   kChosenTexts = kReadOnly + 0xE40;
GUEST_STAND_IN_TEXTS(kGdByArguments, kBlock, 0x2500, 16, "dataone", "datatwo", "handed", "bothways", "inwritable",
                     "notthere", "walked", "counted");
GUEST_LOCATE(kGdByArguments, 0, guest::CallArgument(kChosen, kFinder, 1, 1).DataArgumentOnly());
GUEST_LOCATE(kGdByArguments, 1, guest::CallArgument(kChosen, kFinder, 2, 1).DataArgumentOnly());
GUEST_LOCATE(kGdByArguments, 2, guest::CallArgument(kChosen, kFinder, 1, 1).Handed(750).Of(1));
GUEST_LOCATE(kGdByArguments, 3, guest::CallArgument(kChosen, guest::kAnyTitleRoutine, 1, 1).Handed(2800).DataArgumentOnly());
GUEST_LOCATE(kGdByArguments, 4, guest::CallArgument(kChosen, kFinder, 1, 1).Handed(110));
GUEST_LOCATE(kGdByArguments, 5, guest::CallArgument(kChosen, kFinder, 1, 1).Handed(999));
GUEST_LOCATE(kGdByArguments, 6, guest::CallArgument(kChosenLoop, kFinder, 2, 0).DataArgumentOnly().OrWalkedTable());
GUEST_LOCATE(kGdByArguments, 7, guest::CallArgument(kChosen, kFinder, 1, 1).DataArgumentOnly().Of(2));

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

// A routine that reads a field of a table's record through two registers and a word of it through
// a base register, and one that hands 312 to a call between two that hand other numbers.
constexpr uint32_t kIndexing = kCode + 0xC600, kHanding = kCode + 0xC700, kHandsOther = kCode + 0xC780,
                   kHandsSize = kCode + 0xC800, kHandsToo = kCode + 0xC880;
constexpr uint32_t kIndexedTable = kReadOnly + 0xF40, kHandsSizeText = kReadOnly + 0xF80;
GUEST_STAND_IN_VALUE(uint32_t, kGdIndexedField, kBlock, 0x2800, 1u);
GUEST_LOCATE(kGdIndexedField, 0, guest::IndexedAddress(kIndexing, 1).Of(3));
GUEST_STAND_IN_VALUE(uint32_t, kGdIndexedBase, kBlock, 0x2804, 1u);
GUEST_LOCATE(kGdIndexedBase, 0, guest::IndexedAddress(kIndexing, 2).Of(3));
GUEST_STAND_IN_VALUE(uint32_t, kGdIndexedPlain, kBlock, 0x2808, 1u);
GUEST_LOCATE(kGdIndexedPlain, 0, guest::IndexedAddress(kIndexing, 3).Of(3));
GUEST_STAND_IN_TEXTS(kGdHanding, kBlock, 0x2810, 16, "sized", "twohand", "nonehand");
GUEST_LOCATE(kGdHanding, 0, guest::PushedAddress(kHanding, 1).ThroughCallThatHands(312));
GUEST_LOCATE(kGdHanding, 1, guest::PushedAddress(kHanding, 1).ThroughCallThatHands(5));
GUEST_LOCATE(kGdHanding, 2, guest::PushedAddress(kHanding, 1).ThroughCallThatHands(77));

// A routine that jumps to its one callee on a condition (a routine before it, so not its own code),
// and one whose callee's only call of the finder is a jump to it.
constexpr uint32_t kJumpingOn = kCode + 0xC900, kJumpedTo = kCode + 0xBE00, kTailing = kCode + 0xCB00,
                   kTailingCallee = kCode + 0xCC00;
constexpr uint32_t kJumpedText = kReadOnly + 0xFC0, kTailingText = kReadOnly + 0xFD0;
GUEST_STAND_IN_TEXTS(kGdTails, kBlock, 0x2900, 16, "jumpedon", "tailed");
GUEST_LOCATE(kGdTails, 0, guest::PushedAddress(kJumpingOn, 1).ThroughCall(1, 1));
GUEST_LOCATE(kGdTails, 1, guest::PushedAddress(kTailing, 1).ThroughCallThatCalls(kFinder, 1));

GUEST_FIXED_TEXT(kGdFixed, kBlock, 0x1180, "fixed", "the test's own text");
GUEST_STAND_IN_TEXT(kGdShort, kBlock, 0x1300, "ab");
GUEST_STAND_IN_VALUE(uint32_t, kGdAfterShort, kBlock, 0x1310, 1u);
GUEST_STAND_IN_TEXT(kGdWithoutLocator, kBlock, 0x1190, "unmarked");

// Values that cannot serve as they stand: two only the table gives (one with what goes without
// it), a word and a list the start needs whose locators read kNeedy (which pushes one text and
// reads no word), and a text the title finds in the player's files, which the start needs too.
constexpr uint32_t kNeedy = kCode + 0xB000, kNeedyText = kReadOnly + 0xB00;
GUEST_STAND_IN_TEXT(kGdTableOnly, kBlock, 0x1B00, "tableonly");
GUEST_TABLE_ONLY(kGdTableOnly, 0, "no routine that reads it has an entry here", "the test's screen shows the stand-in");
GUEST_STAND_IN_TEXT(kGdTableOnlyBare, kBlock, 0x1B10, "bareonly");
GUEST_TABLE_ONLY(kGdTableOnlyBare, 0, "no routine reads it here");
GUEST_STAND_IN_VALUE(uint32_t, kGdNeededWord, kBlock, 0x1B20, 9u);
GUEST_LOCATE(kGdNeededWord, 0, guest::WordRead(kNeedy, 1));
GUEST_NEEDED(kGdNeededWord, 0, "the test's picture is black");
GUEST_STAND_IN_TEXTS(kGdNeededList, kBlock, 0x1B40, 16, "needa", "needb", "needc");
GUEST_LOCATE(kGdNeededList, 0, guest::PushedAddress(kNeedy, 1));
GUEST_LOCATE(kGdNeededList, 1, guest::PushedAddress(kNeedy, 2));
GUEST_LOCATE(kGdNeededList, 2, guest::PushedAddress(kNeedy, 3));
GUEST_NEEDED(kGdNeededList, guest::kEveryElement, "the test's items are not told apart");
// A list whose first three texts are needed, the second for a reason of its own.
GUEST_STAND_IN_TEXTS(kGdNeededParts, kBlock, 0x1320, 16, "parta", "partb", "partc", "partd");
GUEST_NEEDED_ELEMENTS(kGdNeededParts, 0, 3, "the test's parts are lost");
GUEST_NEEDED(kGdNeededParts, 1, "the test's second part is lost");
GUEST_STAND_IN_TEXT(kGdInFiles, kBlock, 0x1F00, "XYZ");
GUEST_VALUE_RULE(kGdInFiles, guest::LengthWithin(3, 3, "the test compares 3 characters"));
GUEST_FOUND_IN_FILES(kGdInFiles, 0, "the test's movies");
GUEST_NEEDED(kGdInFiles, 0, "the test's commands are dropped");
// Two values no locator reaches, each with the routine that reads it and why: one the start needs.
GUEST_STAND_IN_TEXT(kGdUnreached, kBlock, 0x3400, "unreach");
GUEST_UNREACHED(kGdUnreached, 0, "the test's reader (04009000)", "its entry is known to no one");
GUEST_NEEDED(kGdUnreached, 0, "the test's menu is blank");
GUEST_STAND_IN_TEXTS(kGdUnreachedList, kBlock, 0x3410, 8, "una", "unb");
GUEST_UNREACHED(kGdUnreachedList, guest::kEveryElement, "the test's lister", "it computes the address");

// Routines as compilers write them: small C files compiled for the console's processor, their
// bytes as the compilers wrote them with the relocations resolved to the addresses here. The
// callees stand at kFinder (FindPackItem, FindEntry), kOther (Register, SetRadius, Stop) and
// kCode + 0x3910.. (the others); the names and floats lie from kReadOnly + 0xE00 on, the
// variables from kWritable + 0xE00 on.
//
// kept.c, by clang-14 --target=i686-pc-windows-msvc -Os -ffreestanding (kKeptRoutine) and by
// x86_64-w64-mingw32-gcc -m32 -march=i686 -O2 -ffreestanding (kKeptGcc):
//   extern const char L_pack[], L_a[], L_b[];
//   void *FindPackItem(const char *pack, const char *item, int flag);
//   extern void *v_item;
//   void at_Kept(void) {
//     v_item = FindPackItem(L_pack, L_a, 1);
//     FindPackItem(L_pack, L_b, 1);
//   }
// clang keeps the pack in esi across the first call and the store of its answer (mov [v_item],
// eax); GCC stores each call's arguments into words it reserved at the start, the pack as an
// immediate and the items through registers.
constexpr uint32_t kKeptRoutine = kCode + 0xC000, kKeptGcc = kCode + 0xC100;
constexpr uint32_t kKeptPack = kReadOnly + 0xE00, kKeptA = kReadOnly + 0xE10, kKeptB = kReadOnly + 0xE20;
const std::vector<uint8_t> kKeptClangOs = {
    0x57, 0x56, 0x31, 0xFF, 0x47, 0xBE, 0x00, 0x0E, 0x10, 0x04, 0x57, 0x68, 0x10, 0x0E, 0x10, 0x04,
    0x56, 0xE8, 0xEA, 0x77, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0xA3, 0x00, 0x0E, 0x20, 0x04, 0x57, 0x68,
    0x20, 0x0E, 0x10, 0x04, 0x56, 0xE8, 0xD6, 0x77, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0x5E, 0x5F, 0xC3};
const std::vector<uint8_t> kKeptGccO2 = {
    0x83, 0xEC, 0x1C, 0xBA, 0x10, 0x0E, 0x10, 0x04, 0x89, 0x54, 0x24, 0x04, 0xB8, 0x01, 0x00, 0x00,
    0x00, 0x89, 0x44, 0x24, 0x08, 0xC7, 0x04, 0x24, 0x00, 0x0E, 0x10, 0x04, 0xE8, 0xDF, 0x76, 0xFF,
    0xFF, 0xB9, 0x01, 0x00, 0x00, 0x00, 0x89, 0x4C, 0x24, 0x08, 0xC7, 0x04, 0x24, 0x00, 0x0E, 0x10,
    0x04, 0xA3, 0x00, 0x0E, 0x20, 0x04, 0xB8, 0x20, 0x0E, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xE8,
    0xBC, 0x76, 0xFF, 0xFF, 0x83, 0xC4, 0x1C, 0xC3};
GUEST_STAND_IN_TEXTS(kGdKept, kBlock, 0x9000, 16, "pack1", "a", "pack2", "b");
GUEST_LOCATE(kGdKept, 0, guest::CallArgument(kKeptRoutine, kFinder, 1, 0).Of(2));
GUEST_LOCATE(kGdKept, 1, guest::CallArgument(kKeptRoutine, kFinder, 1, 1).Of(2));
GUEST_LOCATE(kGdKept, 2, guest::CallArgument(kKeptRoutine, kFinder, 2, 0).Of(2));
GUEST_LOCATE(kGdKept, 3, guest::CallArgument(kKeptRoutine, kFinder, 2, 1).Of(2));
GUEST_STAND_IN_TEXTS(kGdKeptGcc, kBlock, 0x9040, 16, "pack1", "a", "pack2", "b", "pushed", "stored");
GUEST_LOCATE(kGdKeptGcc, 0, guest::CallArgument(kKeptGcc, kFinder, 1, 0).Of(2));
GUEST_LOCATE(kGdKeptGcc, 1, guest::CallArgument(kKeptGcc, kFinder, 1, 1).Of(2));
GUEST_LOCATE(kGdKeptGcc, 2, guest::CallArgument(kKeptGcc, kFinder, 2, 0).Of(2));
GUEST_LOCATE(kGdKeptGcc, 3, guest::CallArgument(kKeptGcc, kFinder, 2, 1).Of(2));
// The addresses stored as the calls' arguments are pushed there, straight or through a register:
// in the order of the stores, the first call's item and pack, then the second's pack and item. The
// routine stores no address of its own.
GUEST_LOCATE(kGdKeptGcc, 4, guest::PushedAddress(kKeptGcc, 4).Of(4));
GUEST_LOCATE(kGdKeptGcc, 5, guest::StoredAddress(kKeptGcc, 1));

// table.c, by x86_64-w64-mingw32-gcc -m32 -march=i686 -O1 -ffreestanding (kTableFill):
//   struct Table { const void *entries[3]; };
//   extern struct Table v_table;
//   extern const char L_a[], L_b[], L_c[], L_name[];
//   void Register(const char *name, struct Table *table, int flags);
//   void at_Table(void) {
//     v_table.entries[0] = L_a; v_table.entries[1] = L_b; v_table.entries[2] = L_c;
//     Register(L_name, &v_table, 3);
//   }
// Three addresses stored into a record, and the call's name stored as its argument.
constexpr uint32_t kTableFill = kCode + 0xC200;
constexpr uint32_t kFillA = kReadOnly + 0xE30, kFillB = kReadOnly + 0xE40, kFillC = kReadOnly + 0xE50,
                   kFillName = kReadOnly + 0xE60;
const std::vector<uint8_t> kTableFillGccO1 = {
    0x83, 0xEC, 0x1C, 0xC7, 0x05, 0x10, 0x0E, 0x20, 0x04, 0x30, 0x0E, 0x10, 0x04, 0xC7, 0x05, 0x14,
    0x0E, 0x20, 0x04, 0x40, 0x0E, 0x10, 0x04, 0xC7, 0x05, 0x18, 0x0E, 0x20, 0x04, 0x50, 0x0E, 0x10,
    0x04, 0xC7, 0x44, 0x24, 0x08, 0x03, 0x00, 0x00, 0x00, 0xC7, 0x44, 0x24, 0x04, 0x10, 0x0E, 0x20,
    0x04, 0xC7, 0x04, 0x24, 0x60, 0x0E, 0x10, 0x04, 0xE8, 0xC3, 0x76, 0xFF, 0xFF, 0x83, 0xC4, 0x1C,
    0xC3};
GUEST_STAND_IN_TEXTS(kGdTableFill, kBlock, 0x9100, 16, "a", "b", "c", "name");
GUEST_LOCATE(kGdTableFill, 0, guest::StoredAddress(kTableFill, 1).Of(3));
GUEST_LOCATE(kGdTableFill, 1, guest::StoredAddress(kTableFill, 2).Of(3));
GUEST_LOCATE(kGdTableFill, 2, guest::StoredAddress(kTableFill, 3).Of(3));
GUEST_LOCATE(kGdTableFill, 3, guest::PushedAddress(kTableFill, 1).Of(1));

// radius.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kRadius, push
// 3FC00000h) and by x86_64-w64-mingw32-gcc -m32 -march=i686 -O2 -ffreestanding (kRadiusGcc,
// mov dword [esp], 3FC00000h):
//   void __thiscall SetRadius(void *self, float radius);
//   void at_Radius(void *self) { SetRadius(self, 1.5f); }
constexpr uint32_t kRadius = kCode + 0xC700, kRadiusGcc = kCode + 0xC780;
const std::vector<uint8_t> kRadiusClangO2 = {0x8B, 0x4C, 0x24, 0x04, 0x68, 0x00, 0x00, 0xC0,
                                             0x3F, 0xE8, 0xF2, 0x71, 0xFF, 0xFF, 0xC3};
const std::vector<uint8_t> kRadiusGccO2 = {0x83, 0xEC, 0x1C, 0xC7, 0x04, 0x24, 0x00, 0x00, 0xC0, 0x3F, 0x8B,
                                           0x4C, 0x24, 0x20, 0xE8, 0x6D, 0x71, 0xFF, 0xFF, 0x83, 0xEC, 0x04,
                                           0x83, 0xC4, 0x1C, 0xC3};
GUEST_STAND_IN_VALUE(float, kGdRadius, kBlock, 0x9140, 2.0f);
GUEST_LOCATE(kGdRadius, 0, guest::CallArgumentWord(kRadius, kOther, 1, 0).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdRadiusGcc, kBlock, 0x9144, 2.0f);
GUEST_LOCATE(kGdRadiusGcc, 0, guest::CallArgumentWord(kRadiusGcc, kOther, 1, 0).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdRadiusOutside, kBlock, 0x9148, 3.0f);
GUEST_LOCATE(kGdRadiusOutside, 0, guest::CallArgumentWord(kRadius, kOther, 1, 0).Within(2.0, 10.0));
GUEST_STAND_IN_VALUE(double, kGdRadiusDouble, kBlock, 0x9150, 3.0);
GUEST_LOCATE(kGdRadiusDouble, 0, guest::CallArgumentWord(kRadius, kOther, 1, 0));

// switch.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kSwitch, its table at
// kSwitchTable) and by x86_64-w64-mingw32-gcc -m32 -march=i686 -O2 -ffreestanding (kSwitchGcc,
// its table at kSwitchGccTable); each checks the kind against 5 and jumps through a table:
//   extern const char L_bank[], L_hit[], L_fall[], L_land[], L_break[];
//   extern int v_state;
//   void *FindPackItem(const char *pack, const char *item, int flag);
//   void Stop(int how);
//   void at_Switch(int kind) {
//     switch (kind) {
//       case 0: FindPackItem(L_bank, L_hit, 1); break;
//       case 1: v_state = 7; Stop(2); break;
//       case 2: FindPackItem(L_bank, L_fall, 0); v_state = 1; break;
//       case 3: Stop(v_state); FindPackItem(L_bank, L_land, 1); break;
//       case 4: v_state = 0; break;
//       case 5: FindPackItem(L_bank, L_break, 2); Stop(5); break;
//     }
//   }
// In the order of their code, clang's calls of FindPackItem are those of cases 0 (which jumps to
// the call it shares with case 3), 2, 3 and 5; GCC's those of cases 3, 5, 0 and 2.
constexpr uint32_t kSwitch = kCode + 0xC300, kSwitchGcc = kCode + 0xC400;
constexpr uint32_t kSwitchTable = kReadOnly + 0xE80, kSwitchGccTable = kReadOnly + 0xEA0;
constexpr uint32_t kSwitchBank = kReadOnly + 0xF00, kSwitchHit = kReadOnly + 0xF10, kSwitchFall = kReadOnly + 0xF20,
                   kSwitchLand = kReadOnly + 0xF30, kSwitchBreak = kReadOnly + 0xF40;
const std::vector<uint8_t> kSwitchClangO2 = {
    0x8B, 0x44, 0x24, 0x04, 0x83, 0xF8, 0x05, 0x77, 0x3C, 0xFF, 0x24, 0x85, 0x80, 0x0E, 0x10, 0x04,
    0x6A, 0x01, 0x68, 0x10, 0x0F, 0x10, 0x04, 0xEB, 0x42, 0xC7, 0x05, 0x20, 0x0E, 0x20, 0x04, 0x07,
    0x00, 0x00, 0x00, 0x6A, 0x02, 0xEB, 0x63, 0x6A, 0x00, 0x68, 0x20, 0x0F, 0x10, 0x04, 0x68, 0x00,
    0x0F, 0x10, 0x04, 0xE8, 0xC8, 0x74, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0xC7, 0x05, 0x20, 0x0E, 0x20,
    0x04, 0x01, 0x00, 0x00, 0x00, 0xC3, 0xFF, 0x35, 0x20, 0x0E, 0x20, 0x04, 0xE8, 0xAF, 0x75, 0xFF,
    0xFF, 0x83, 0xC4, 0x04, 0x6A, 0x01, 0x68, 0x30, 0x0F, 0x10, 0x04, 0x68, 0x00, 0x0F, 0x10, 0x04,
    0xE8, 0x9B, 0x74, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0xC3, 0xC7, 0x05, 0x20, 0x0E, 0x20, 0x04, 0x00,
    0x00, 0x00, 0x00, 0xC3, 0x6A, 0x02, 0x68, 0x40, 0x0F, 0x10, 0x04, 0x68, 0x00, 0x0F, 0x10, 0x04,
    0xE8, 0x7B, 0x74, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0x6A, 0x05, 0xE8, 0x71, 0x75, 0xFF, 0xFF, 0x83,
    0xC4, 0x04, 0xC3};
const std::vector<uint8_t> kSwitchTableBytes = {0x10, 0xC3, 0x00, 0x04, 0x19, 0xC3, 0x00, 0x04,
                                                0x27, 0xC3, 0x00, 0x04, 0x46, 0xC3, 0x00, 0x04,
                                                0x69, 0xC3, 0x00, 0x04, 0x74, 0xC3, 0x00, 0x04};
const std::vector<uint8_t> kSwitchGccO2 = {
    0x83, 0xEC, 0x1C, 0x8B, 0x44, 0x24, 0x20, 0x83, 0xF8, 0x05, 0x77, 0x37, 0xFF, 0x24, 0x85, 0xA0,
    0x0E, 0x10, 0x04, 0x8D, 0x74, 0x26, 0x00, 0x90, 0xA1, 0x20, 0x0E, 0x20, 0x04, 0x89, 0x04, 0x24,
    0xE8, 0xDB, 0x74, 0xFF, 0xFF, 0xB8, 0x01, 0x00, 0x00, 0x00, 0x89, 0x44, 0x24, 0x08, 0xB8, 0x30,
    0x0F, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0xE8, 0xBD,
    0x73, 0xFF, 0xFF, 0x83, 0xC4, 0x1C, 0xC3, 0x8D, 0xB4, 0x26, 0x00, 0x00, 0x00, 0x00, 0x66, 0x90,
    0x31, 0xC0, 0xA3, 0x20, 0x0E, 0x20, 0x04, 0x83, 0xC4, 0x1C, 0xC3, 0x8D, 0x74, 0x26, 0x00, 0x90,
    0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0xB8, 0x02, 0x00, 0x00, 0x00, 0xBA, 0x40, 0x0F, 0x10,
    0x04, 0x89, 0x44, 0x24, 0x08, 0x89, 0x54, 0x24, 0x04, 0xE8, 0x82, 0x73, 0xFF, 0xFF, 0xB9, 0x05,
    0x00, 0x00, 0x00, 0x89, 0x4C, 0x24, 0x20, 0x83, 0xC4, 0x1C, 0xE9, 0x71, 0x74, 0xFF, 0xFF, 0x90,
    0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0xB8, 0x01, 0x00, 0x00, 0x00, 0x89, 0x44, 0x24, 0x08,
    0xB8, 0x10, 0x0F, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xE8, 0x52, 0x73, 0xFF, 0xFF, 0x83, 0xC4,
    0x1C, 0xC3, 0x8D, 0xB6, 0x00, 0x00, 0x00, 0x00, 0xB9, 0x07, 0x00, 0x00, 0x00, 0xB8, 0x02, 0x00,
    0x00, 0x00, 0x89, 0x0D, 0x20, 0x0E, 0x20, 0x04, 0x89, 0x44, 0x24, 0x20, 0x83, 0xC4, 0x1C, 0xE9,
    0x2C, 0x74, 0xFF, 0xFF, 0x8D, 0x74, 0x26, 0x00, 0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0x31,
    0xC0, 0x89, 0x44, 0x24, 0x08, 0xB8, 0x20, 0x0F, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xE8, 0x0D,
    0x73, 0xFF, 0xFF, 0xBA, 0x01, 0x00, 0x00, 0x00, 0x89, 0x15, 0x20, 0x0E, 0x20, 0x04, 0x83, 0xC4,
    0x1C, 0xC3};
const std::vector<uint8_t> kSwitchGccTableBytes = {0x90, 0xC4, 0x00, 0x04, 0xB8, 0xC4, 0x00, 0x04,
                                              0xD8, 0xC4, 0x00, 0x04, 0x18, 0xC4, 0x00, 0x04,
                                              0x50, 0xC4, 0x00, 0x04, 0x60, 0xC4, 0x00, 0x04};
GUEST_STAND_IN_TEXTS(kGdSwitch, kBlock, 0x9200, 16, "bank", "first", "second", "third", "fourth");
GUEST_LOCATE(kGdSwitch, 0, guest::CallArgument(kSwitch, kFinder, 1, 0).Of(4));
GUEST_LOCATE(kGdSwitch, 1, guest::CallArgument(kSwitch, kFinder, 1, 1).Of(4));
GUEST_LOCATE(kGdSwitch, 2, guest::CallArgument(kSwitch, kFinder, 2, 1).Of(4));
GUEST_LOCATE(kGdSwitch, 3, guest::CallArgument(kSwitch, kFinder, 3, 1).Of(4));
GUEST_LOCATE(kGdSwitch, 4, guest::CallArgument(kSwitch, kFinder, 4, 1).Of(4));
GUEST_STAND_IN_TEXTS(kGdSwitchGcc, kBlock, 0x9260, 16, "bank", "first", "second", "third", "fourth");
GUEST_LOCATE(kGdSwitchGcc, 0, guest::CallArgument(kSwitchGcc, kFinder, 1, 0).Of(4));
GUEST_LOCATE(kGdSwitchGcc, 1, guest::CallArgument(kSwitchGcc, kFinder, 1, 1).Of(4));
GUEST_LOCATE(kGdSwitchGcc, 2, guest::CallArgument(kSwitchGcc, kFinder, 2, 1).Of(4));
GUEST_LOCATE(kGdSwitchGcc, 3, guest::CallArgument(kSwitchGcc, kFinder, 3, 1).Of(4));
GUEST_LOCATE(kGdSwitchGcc, 4, guest::CallArgument(kSwitchGcc, kFinder, 4, 1).Of(4));

// bright.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kBrightness): the
// limit is chosen with the product's own compare for not a number (fucomi st, st; fcmovu), before
// the compare of the two:
//   extern const float L_kBrightnessMultiplier, L_kBrightnessLimit, k_gammaBase;
//   extern int w_1DE284;
//   void x_AdvanceFrameDelay(void); float x_GammaFactor(void); void x_UseGamma(float, double);
//   void at_1427C6(unsigned unused) {
//     (void)unused;
//     x_AdvanceFrameDelay();
//     double product = (double)w_1DE284 * L_kBrightnessMultiplier;
//     double limit = L_kBrightnessLimit;
//     double b = (limit <= product || product != product) ? limit : product;
//     float gamma = x_GammaFactor();
//     float e = (float)(((double)k_gammaBase - 2.0 * b) * gamma);
//     x_UseGamma(e, 1.0);
//   }
constexpr uint32_t kBrightness = kCode + 0xC600;
constexpr uint32_t kBrightnessFactorAt = kReadOnly + 0xF50, kBrightnessLimitAt = kReadOnly + 0xF54,
                   kBrightnessBaseAt = kReadOnly + 0xF58;
const std::vector<uint8_t> kBrightnessClangO2 = {
    0x83, 0xEC, 0x1C, 0xE8, 0x08, 0x73, 0xFF, 0xFF, 0xA1, 0x30, 0x0E, 0x20, 0x04, 0x89, 0x44, 0x24,
    0x10, 0xDB, 0x44, 0x24, 0x10, 0xD8, 0x0D, 0x50, 0x0F, 0x10, 0x04, 0xD9, 0x05, 0x54, 0x0F, 0x10,
    0x04, 0xD9, 0xC9, 0xDB, 0xE8, 0xD9, 0xC0, 0xDA, 0xDA, 0xD9, 0xC9, 0xDF, 0xEA, 0xDB, 0xC1, 0xDD,
    0xD9, 0xDD, 0x5C, 0x24, 0x14, 0xE8, 0xE6, 0x72, 0xFF, 0xFF, 0xDD, 0x44, 0x24, 0x14, 0xDC, 0xC0,
    0xD8, 0x2D, 0x58, 0x0F, 0x10, 0x04, 0xDE, 0xC9, 0xD9, 0x5C, 0x24, 0x0C, 0xD9, 0x44, 0x24, 0x0C,
    0xD9, 0x1C, 0x24, 0xC7, 0x44, 0x24, 0x08, 0x00, 0x00, 0xF0, 0x3F, 0xC7, 0x44, 0x24, 0x04, 0x00,
    0x00, 0x00, 0x00, 0xE8, 0xC8, 0x72, 0xFF, 0xFF, 0x83, 0xC4, 0x1C, 0xC3};
GUEST_STAND_IN_VALUE(float, kGdBrightnessLimit, kBlock, 0x9300, 0.5f);
GUEST_LOCATE(kGdBrightnessLimit, 0, guest::FloatRead(kBrightness, 1).For(guest::kCompared).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kGdBrightnessFactor, kBlock, 0x9304, 0.01f);
GUEST_LOCATE(kGdBrightnessFactor, 0, guest::FloatRead(kBrightness, 1).For(guest::kMultiplied).Within(1.0e-6, 100.0));

// clamp.c and later.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kClamp,
// kLater): a word of the image moved into esi, then chosen by a conditional move (cmovl eax, esi),
// or kept in esi across a call and pushed after it:
//   extern const int L_limit;               extern const int L_count;
//   void Set(int value);                    void Reset(void);
//   void Keep(int value);                   void Set(int value);
//   void at_Clamp(int a, int b) {           void at_Later(void) {
//     int limit = L_limit;                    int count = L_count;
//     Set(a < b ? limit : a);                 Reset();
//     Keep(limit);                            Set(count);
//   }                                       }
constexpr uint32_t kClamp = kCode + 0xCB00, kLater = kCode + 0xCB80;
constexpr uint32_t kClampLimit = kReadOnly + 0xFB0, kLaterCount = kReadOnly + 0xFB4;
const std::vector<uint8_t> kClampClangO2 = {0x56, 0x8B, 0x44, 0x24, 0x08, 0x8B, 0x35, 0xB0, 0x0F, 0x10, 0x04, 0x3B, 0x44,
                                            0x24, 0x0C, 0x0F, 0x4C, 0xC6, 0x50, 0xE8, 0xE8, 0x6D, 0xFF, 0xFF, 0x83, 0xC4,
                                            0x04, 0x56, 0xE8, 0xEF, 0x6D, 0xFF, 0xFF, 0x83, 0xC4, 0x04, 0x5E, 0xC3};
const std::vector<uint8_t> kLaterClangO2 = {0x56, 0x8B, 0x35, 0xB4, 0x0F, 0x10, 0x04, 0xE8, 0x84, 0x6D, 0xFF, 0xFF,
                                            0x56, 0xE8, 0x6E, 0x6D, 0xFF, 0xFF, 0x83, 0xC4, 0x04, 0x5E, 0xC3};
GUEST_STAND_IN_VALUE(int32_t, kGdClampLimit, kBlock, 0x9308, 5);
GUEST_LOCATE(kGdClampLimit, 0, guest::WordRead(kClamp, 1).For(guest::kCompared).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(int32_t, kGdLaterCount, kBlock, 0x930C, 6);
GUEST_LOCATE(kGdLaterCount, 0, guest::WordRead(kLater, 1).For(guest::kHanded).Within(0.0, 1000.0));

// merge.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kMerge): one branch
// runs a script's entry through its virtual table (a routine that removes its own argument), the
// other does not, and the two meet before the find:
//   struct Script { void (__thiscall **vtable)(struct Script *, const char *); };
//   extern const char L_entry[], L_table[];
//   extern char v_flag;
//   struct Script *Shared(void);
//   void *FindEntry(void *pack, const char *name, int flag);
//   void *Load(void);
//   void at_Merge(void) {
//     void *loaded = Load();
//     if (!v_flag) { struct Script *s = Shared(); s->vtable[4](s, L_entry); }
//     if (loaded) FindEntry(loaded, L_table, 1);
//   }
constexpr uint32_t kMerge = kCode + 0xC800, kMergeTable = kReadOnly + 0xF70;
const std::vector<uint8_t> kMergeClangO2 = {
    0x56, 0xE8, 0x1A, 0x71, 0xFF, 0xFF, 0x89, 0xC6, 0x80, 0x3D, 0x40, 0x0E, 0x20, 0x04, 0x00, 0x74,
    0x16, 0x85, 0xF6, 0x74, 0x10, 0x6A, 0x01, 0x68, 0x70, 0x0F, 0x10, 0x04, 0x56, 0xE8, 0xDE, 0x6F,
    0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0x5E, 0xC3, 0xE8, 0xE4, 0x70, 0xFF, 0xFF, 0x8B, 0x10, 0x89, 0xC1,
    0x68, 0x60, 0x0F, 0x10, 0x04, 0xFF, 0x52, 0x10, 0x85, 0xF6, 0x75, 0xD9, 0xEB, 0xE7};
GUEST_STAND_IN_TEXT(kGdMergeTable, kBlock, 0x9320, "table");
GUEST_LOCATE(kGdMergeTable, 0, guest::CallArgument(kMerge, kFinder, 1, 1).Of(1));

// choose.c, by x86_64-w64-mingw32-gcc -m32 -march=i686 -Os -ffreestanding (kChoose; Compare at
// kCode + 0x3940, RunFirst and RunOther at kChooseFirst and kChooseOther, which it tail-calls):
//   int Compare(const char *a, const char *b, int n);
//   void RunFirst(const char *rest, int count);
//   void RunOther(const char *rest, int count);
//   extern const char L_command[];
//   void at_Choose(const char *text, int count) {
//     volatile int kept = count;
//     if (Compare(text, L_command, 3) == 0) RunFirst(text + 4, kept);
//     else RunOther(text, kept);
//   }
// The count is read back between the compare's answer and its test (mov ecx, [ebp-0xC]), and
// stored between the test and the jump.
constexpr uint32_t kChoose = kCode + 0xC900, kChooseFirst = kCode + 0x3A00, kChooseOther = kCode + 0x3A80;
constexpr uint32_t kChooseFirstText = kReadOnly + 0xF90, kChooseOtherText = kReadOnly + 0xFA0;
const std::vector<uint8_t> kChooseGccOs = {
    0x55, 0x89, 0xE5, 0x53, 0x83, 0xEC, 0x24, 0x8B, 0x45, 0x0C, 0x8B, 0x5D, 0x08, 0x89, 0x45, 0xF4,
    0xC7, 0x44, 0x24, 0x08, 0x03, 0x00, 0x00, 0x00, 0xC7, 0x44, 0x24, 0x04, 0x80, 0x0F, 0x10, 0x04,
    0x89, 0x1C, 0x24, 0xE8, 0x18, 0x70, 0xFF, 0xFF, 0x85, 0xC0, 0x8B, 0x45, 0xF4, 0x89, 0x45, 0x0C,
    0x75, 0x10, 0x83, 0xC3, 0x04, 0x89, 0x5D, 0x08, 0x83, 0xC4, 0x24, 0x5B, 0x5D, 0xE9, 0xBE, 0x70,
    0xFF, 0xFF, 0x89, 0x5D, 0x08, 0x83, 0xC4, 0x24, 0x5B, 0x5D, 0xE9, 0x31, 0x71, 0xFF, 0xFF};
GUEST_STAND_IN_TEXT(kGdChosenOnZero, kBlock, 0x9340, "chosen");
GUEST_LOCATE(kGdChosenOnZero, 0, guest::PushedAddress(kChoose, 1).ThroughCallWhenZero(1, 3));

// Floats read in the two branches of a test (a block a compiler copied into both, or each side its
// own value), and a product whose factor is read on every way while each side reads its own value.
constexpr uint32_t kCopiedOne = kCode + 0xF000, kCopiedTwo = kCode + 0xF080, kCopiedAfter = kCode + 0xF100,
                   kFactorJoined = kCode + 0xF180, kFactorDiscarding = kCode + 0xF200, kSelected = kCode + 0xF280;
constexpr uint32_t kCopiedA = kReadOnly + 0x1000, kCopiedB = kReadOnly + 0x1004, kCopiedC = kReadOnly + 0x1008,
                   kSideWide = kReadOnly + 0x100C, kSideStandard = kReadOnly + 0x1010, kSideFactor = kReadOnly + 0x1014,
                   kCopiedSlots = kReadOnly + 0x1040, kSelectedTypes = kReadOnly + 0x1080;
GUEST_STAND_IN_VALUE(float, kGdCopiedOnce, kBlock, 0x93A0, 1.0f);
GUEST_LOCATE(kGdCopiedOnce, 0, guest::FloatRead(kCopiedOne, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kGdCopiedTwo, kBlock, 0x93A4, 1.0f);
GUEST_LOCATE(kGdCopiedTwo, 0, guest::FloatRead(kCopiedTwo, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kGdCopiedAfter, kBlock, 0x93A8, 1.0f);
GUEST_LOCATE(kGdCopiedAfter, 0, guest::FloatRead(kCopiedAfter, 2).Of(2));
GUEST_STAND_IN_VALUE(float, kGdJoinedFactor, kBlock, 0x93AC, 1.0f);
GUEST_LOCATE(kGdJoinedFactor, 0, guest::FloatRead(kFactorJoined, 1).For(guest::kMultiplied).OnEveryPath().Of(1));
GUEST_STAND_IN_VALUE(float, kGdDiscardingFactor, kBlock, 0x93B0, 1.0f);
GUEST_LOCATE(kGdDiscardingFactor, 0,
             guest::FloatRead(kFactorDiscarding, 1).For(guest::kMultiplied).OnEveryPath().Of(1));
GUEST_STAND_IN_VALUE(float, kGdFactorAnyWay, kBlock, 0x93B4, 1.0f);
GUEST_LOCATE(kGdFactorAnyWay, 0, guest::FloatRead(kFactorJoined, 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdSelectedType, kBlock, 0x93B8, 1u);
GUEST_LOCATE(kGdSelectedType, 0, guest::TableAddress(kSelected, 1).IndexedByAVariable().Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdAnyTable, kBlock, 0x93BC, 1u);
GUEST_LOCATE(kGdAnyTable, 0, guest::TableAddress(kSelected, 1).Of(1));
// A routine that writes whole numbers of the game's into its instructions: compared with, stored
// into a record's field, handed to a call; beside them numbers of other roles and places.
constexpr uint32_t kNumbers = kCode + 0xC000, kNumberGlobal = kWritable + 0x600;
GUEST_STAND_IN_VALUE(uint32_t, kGdBound, kBlock, 0x2B00, 11u);
GUEST_LOCATE(kGdBound, 0, guest::ComparedNumber(kNumbers, 2).Of(3));
GUEST_STAND_IN_VALUE(int32_t, kGdLimit, kBlock, 0x2B04, 12);
GUEST_LOCATE(kGdLimit, 0, guest::ComparedNumber(kNumbers, 1).FromLast());
GUEST_STAND_IN_VALUE(int32_t, kGdAfterBound, kBlock, 0x2B08, 13);
GUEST_LOCATE(kGdAfterBound, 0, guest::ComparedNumber(kNumbers, 2).OtherThan(guest::AddressOf(kGdBound)));
GUEST_STAND_IN_VALUE(uint32_t, kGdField, kBlock, 0x2B0C, 14u);
GUEST_LOCATE(kGdField, 0, guest::StoredNumber(kNumbers, 0x10, 1).Of(2));
GUEST_STAND_IN_VALUE(uint32_t, kGdSecondField, kBlock, 0x2B10, 15u);
GUEST_LOCATE(kGdSecondField, 0, guest::StoredNumber(kNumbers, 0x10, 2));
GUEST_STAND_IN_VALUE(int32_t, kGdRegister, kBlock, 0x2B14, 16);
GUEST_LOCATE(kGdRegister, 0, guest::CallArgumentNumber(kNumbers, kFinder, 1, 0).Of(2));
GUEST_STAND_IN_VALUE(uint32_t, kGdCount, kBlock, 0x2B18, 17u);
GUEST_LOCATE(kGdCount, 0, guest::CallArgumentNumber(kNumbers, kFinder, 1, 1).Within(1.0, 4096.0));
// Numbers a locator of the kind does not take, each for a reason of its own.
GUEST_STAND_IN_VALUE(uint32_t, kGdReadArgument, kBlock, 0x2B1C, 18u);
GUEST_LOCATE(kGdReadArgument, 0, guest::CallArgumentNumber(kNumbers, kFinder, 2, 0));
GUEST_STAND_IN_VALUE(float, kGdFloatNumber, kBlock, 0x2B20, 19.0f);
GUEST_LOCATE(kGdFloatNumber, 0, guest::ComparedNumber(kNumbers, 1));
GUEST_STAND_IN_VALUE(uint32_t, kGdBigNumber, kBlock, 0x2424, 20u);
GUEST_LOCATE(kGdBigNumber, 0, guest::ComparedNumber(kNumbers, 2).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(uint32_t, kGdThirdField, kBlock, 0x2428, 21u);
GUEST_LOCATE(kGdThirdField, 0, guest::StoredNumber(kNumbers, 0x10, 3));
GUEST_STAND_IN_VALUE(uint16_t, kGdNarrow, kBlock, 0x242C, 22);
GUEST_LOCATE(kGdNarrow, 0, guest::StoredNumber(kNumbers, 0x14, 1));

// A small assembler for the routines' code.
struct Code {
  std::vector<uint8_t> bytes;
  Code& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Code& Raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Code& Push(uint32_t v) { return Raw({0x68}).Word(v); }
  Code& MoveEcx(uint32_t v) { return Raw({0xB9}).Word(v); }
  Code& StoreEsp4(uint32_t v) { return Raw({0xC7, 0x44, 0x24, 0x04}).Word(v); }
  Code& LoadFloat(uint32_t a) { return Raw({0xD9, 0x05}).Word(a); }
  Code& MultiplyFloat(uint32_t a) { return Raw({0xD8, 0x0D}).Word(a); }
  Code& LoadDouble(uint32_t a) { return Raw({0xDD, 0x05}).Word(a); }
  Code& LoadSse(uint32_t a) { return Raw({0xF3, 0x0F, 0x10, 0x05}).Word(a); }
  Code& LoadEax(uint32_t a) { return Raw({0xA1}).Word(a); }
  Code& LoadTable(uint32_t a) { return Raw({0x8B, 0x04, 0x8D}).Word(a); }  // mov eax, [a + ecx * 4]
  Code& Call() { return Raw({0xE8}).Word(0); }
  // call target, from the code's place at `at`
  Code& CallTo(uint32_t at, uint32_t target) { return Raw({0xE8}).Word(target - (at + uint32_t(bytes.size()) + 4)); }
  Code& MoveEsi(uint32_t v) { return Raw({0xBE}).Word(v); }
  Code& PushEsi() { return Raw({0x56}); }
  Code& PushEax() { return Raw({0x50}); }
  Code& Ret() { return Raw({0xC3}); }
  // jmp target, from the code's place at `at`
  Code& JumpTo(uint32_t at, uint32_t target) { return Raw({0xE9}).Word(target - (at + uint32_t(bytes.size()) + 4)); }
};

class GameDataTest : public testing_guest::GuestTest {
 protected:
  void PlantReferringRoutine() {
    Code code;
    // Neither the code address nor the variables (the writable data) count among the references.
    code.Raw({0x6A, 0x01}).Push(kItemText).Push(kVariable).Push(kPackText).Push(kCode + 0x100).Call();
    code.MoveEcx(kMovedText).StoreEsp4(kStoredText);
    code.LoadFloat(kVariable).LoadFloat(kFirstFloat).MultiplyFloat(kSecondFloat).LoadDouble(kDoubleValue);
    code.LoadSse(kSseFloat).LoadEax(kVariable).LoadEax(kWord).LoadTable(kTable).Ret();
    PlantBytes(kReferring, code.bytes);
    PlantString(kPackText, "gamepack");
    PlantString(kItemText, "menu_enter2.swf");  // fifteen characters: exactly fills its sixteen bytes
    PlantString(kMovedText, "gamemoved");
    PlantString(kStoredText, "gamestored");
    PlantF32(kFirstFloat, 9.5f);
    PlantF32(kSecondFloat, 2.5f);
    PlantF64(kDoubleValue, 0.125);
    PlantF32(kSseFloat, 7.0f);
    PlantU32(kWord, uint32_t(-42));
    PlantU32(kVariable, 0x40A00000);  // 5.0f, and a word of 5: a value in range everywhere
    PlantBytes(kTable, {0x11, 0x00, 0x22, 0x00, 0x33, 0x00, 0x44, 0x00});
    PlantU32(kVirtualTable, kCode + 0x900);
    PlantU32(kVirtualTable + 4, kVirtualRoutine);
    PlantBytes(kVirtualRoutine, Code().Push(kVirtualText).Ret().bytes);
    PlantString(kVirtualText, "gamevirtual");
  }
  void PlantFailingRoutine() {
    Code code;
    code.MoveEcx(kMovedOnly).Push(kUnprintable).Push(kWritableText).Push(kLongText);
    code.LoadFloat(kHugeFloat).LoadFloat(kNotANumber).Ret();
    PlantBytes(kFailing, code.bytes);
    PlantString(kMovedOnly, "movedonly");
    PlantBytes(kUnprintable, {'a', 0x01, 0x02, 0});
    PlantString(kWritableText, "inwritabledata");
    PlantString(kLongText, std::string(40, 'L'));
    PlantF32(kHugeFloat, 1.0e6f);
    PlantF32(kNotANumber, std::numeric_limits<float>::quiet_NaN());
    PlantBytes(kUnreadable, {0x68, 0x00, 0x00, 0x10, 0x04, 0xFF, 0xFF});
  }
  static std::string Text(uint32_t address) { return memory::ReadGuestCString(address, 64); }
  static ElementSource Source(uint32_t address) {
    guest::ElementAt at;
    EXPECT_TRUE(guest::FindElement(address, &at));
    return at.source;
  }
  static GameDataEntry Entry(const std::string& key, GameDataEntry::Form form) {
    GameDataEntry e;
    e.key = key;
    e.form = form;
    e.file = "config/test.toml";
    return e;
  }
  static GameDataEntry AtAddress(const std::string& key, uint32_t address) {
    GameDataEntry e = Entry(key, GameDataEntry::Form::kAddress);
    e.address = address;
    return e;
  }
  static GameDataEntry WithText(const std::string& key, const std::string& text) {
    GameDataEntry e = Entry(key, GameDataEntry::Form::kText);
    e.text = text;
    return e;
  }
  static GameDataEntry WithNumber(const std::string& key, double number) {
    GameDataEntry e = Entry(key, GameDataEntry::Form::kNumber);
    e.number = number;
    return e;
  }
  // A number the table wrote as a whole number.
  static GameDataEntry WithWhole(const std::string& key, int64_t number) {
    GameDataEntry e = WithNumber(key, double(number));
    e.whole = true;
    e.integer = number;
    return e;
  }
};

TEST_F(GameDataTest, EachKindOfReferenceFindsItsValueInTheRoutinesCode) {
  PlantReferringRoutine();
  const guest::GameDataCount n = guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kGdPack), "gamepack");
  EXPECT_EQ(Text(kGdItems), "menu_enter2.swf");
  EXPECT_EQ(Text(kGdItems + 16), "item1");  // no locator: it keeps its stand-in
  EXPECT_EQ(Text(kGdMoved), "gamemoved");
  EXPECT_EQ(Text(kGdStored), "gamestored");
  EXPECT_EQ(kGdScale(), 2.5f);  // the second float read: the multiplication's
  EXPECT_EQ(kGdFirstFromLast(), 9.5f);  // the second from the last of the two: the first
  EXPECT_EQ(kGdDouble(), 0.125);
  EXPECT_EQ(kGdSse(), 7.0f);
  EXPECT_EQ(kGdWord(), -42);
  const GameDataTable table = kGdTable();
  EXPECT_THAT(table.cells, ::testing::ElementsAre(0x11, 0x22, 0x33, 0x44));
  EXPECT_EQ(Text(kGdVirtual), "gamevirtual");
  // The whole storage of a located text is rewritten: nothing of a longer stand-in remains.
  EXPECT_EQ(memory::Load8(kGdPack + 9), 0);
  EXPECT_EQ(Source(kGdPack), ElementSource::kLocated);
  EXPECT_EQ(Source(kGdItems + 16), ElementSource::kStandIn);
  EXPECT_EQ(Source(kGdFixed), ElementSource::kFixed);
  EXPECT_EQ(Source(kGdWithoutLocator), ElementSource::kStandIn);
  EXPECT_EQ(n.located, 11u);
  EXPECT_EQ(n.fromTable, 0u);
  EXPECT_TRUE(LogContains("11 found by their locators in the routines' code"));
  EXPECT_TRUE(LogContains("0 from the game-data table"));

  // Memory reset: every stand-in is back.
  memory::Reset(guest::kUnlocatedDataBase, guest::kUnlocatedDataEnd - guest::kUnlocatedDataBase);
  guest::WriteUnlocatedData();
  EXPECT_EQ(Text(kGdPack), "standinpack____");
  EXPECT_EQ(Source(kGdPack), ElementSource::kStandIn);
}

// The player's log holds one line per kind of outcome; the lines for each value go to the
// notes file beside it.
TEST_F(GameDataTest, TheLogCountsEachKindOfOutcomeAndTheNotesBesideItNameEachValue) {
  PlantReferringRoutine();
  PlantFailingRoutine();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hvn_game_data_notes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(log::OpenFile((folder / "halvern.log").string()));
  EXPECT_EQ(guest::GameDataNotesPath(), (folder / "halvern-game-data.log").string());
  const guest::GameDataCount n =
      guest::ResolveGameData(Image(), {WithText("kGdWithoutLocator", "unmark2"), WithText("kGdNoSuchName", "x")});
  guest::NoteStandInNotFound(kGdItems + 16, "pack \"gamepack\"");
  log::CloseFile();
  guest::ForgetResolvedGameData();
  auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string lines = text.str();  // the log is a text file: lines end in \r\n on Windows
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    return lines;
  };
  const std::string logText = read(folder / "halvern.log"), notes = read(folder / "halvern-game-data.log");
  std::filesystem::remove_all(folder);

  EXPECT_EQ(n.located, 11u);
  EXPECT_EQ(n.fromTable, 1u);
  EXPECT_EQ(n.tableRefused, 1u);
  EXPECT_GT(n.locatorsFailed, 10u);
  const std::string counts[] = {
      "game data: " + std::to_string(n.atImageAddresses + 11) + " of the game's values read from the image (" +
          std::to_string(n.atImageAddresses) + " at their addresses, 11 found by their locators in the routines' code)",
      "game data: 1 from the game-data table (1 of its entries refused)",
      "game data: " + std::to_string(n.standIn) + " standing in",
      "game data: " + std::to_string(n.locatorsFailed) + " locators found nothing (each says why in " +
          (folder / "halvern-game-data.log").string() + ")",
      "game data: " + std::to_string(n.fixed) + " fixed by this program",
  };
  for (const std::string& line : counts) EXPECT_THAT(logText, HasSubstr(line + "\n"));
  // Each value's line is in the notes, not in the log; the table's refusal and a name the game
  // looked for and did not find are in the log too.
  for (const char* line : {"game data: kGdPack read from the image at 04100000: \"gamepack\"",
                           "game data: kGdWithoutLocator from the table (config/test.toml [game_data] kGdWithoutLocator): \"unmark2\"",
                           "game data: kGdMissing stays a stand-in (\"missing\"): routine 04001000 refers to",
                           "game data: the stand-in kGdItems[1] \"item1\" is not found in pack \"gamepack\""}) {
    EXPECT_THAT(notes, HasSubstr(line));
    if (std::string(line).find("not found in pack") == std::string::npos) {
      EXPECT_THAT(logText, Not(HasSubstr(line)));
    }
  }
  EXPECT_THAT(logText, HasSubstr("kGdNoSuchName: no value of the game's data has that name; ignored"));
  EXPECT_THAT(logText, HasSubstr("the stand-in kGdItems[1] \"item1\" is not found in pack \"gamepack\""));
  // The game's own text, found and longer than its storage, is a value that cannot work.
  EXPECT_THAT(logText, HasSubstr("game data: kGdTooLong, found by its locator in routine 04001000, does not fit its "
                                 "storage: \"" + std::string(40, 'L') +
                                 "\" needs 41 bytes and its storage holds 16 (at 04100220); the stand-in "
                                 "\"toolong________\" stays\n"));
  size_t gameDataLines = 0;
  for (size_t at = logText.find("game data: "); at != std::string::npos; at = logText.find("game data: ", at + 1))
    ++gameDataLines;
  // The counts, the refusal, the name not found, the text too long, and the two values only the
  // table gives, the three the start needs that stand in and the two of the list with needed parts.
  EXPECT_EQ(gameDataLines, 5u + 3u + 5u + 2u);
}

TEST_F(GameDataTest, ValuesAtTheEdgesOfTheirChecksAreTaken) {
  PlantBytes(kEdges, Code().LoadFloat(kTopValue).LoadFloat(kBottomValue).Push(kEdgeText).Ret().bytes);
  PlantF32(kTopValue, 10.0f);
  PlantF32(kBottomValue, -4.0f);
  PlantString(kEdgeText, " a~");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdAtTop(), 10.0f);
  EXPECT_EQ(kGdAtBottom(), -4.0f);
  EXPECT_EQ(Text(kGdEdgeText), " a~");
}

TEST_F(GameDataTest, AReferenceThatIsNotThereOrAValueThatFailsKeepsTheStandInAndSaysWhy) {
  PlantFailingRoutine();
  guest::ResolveGameData(Image(), {});
  struct Case {
    uint32_t storage;
    const char* standIn;
    std::string line;
  };
  const Case cases[] = {
      {kGdWrongKind, "wrongkind", "kGdWrongKind stays a stand-in (\"wrongkind\"): routine 04001000 refers to the "
                                  "image's read-only data by address stored 0 times; this locator wants number 1"},
      {kGdMissing, "missing", "kGdMissing stays a stand-in (\"missing\"): routine 04001000 refers to the image's "
                              "read-only data by pushed address 2 times; this locator wants number 4"},
      {kGdUnprintable, "unprintable", "kGdUnprintable stays a stand-in (\"unprintable\"): \"a\\x01\\x02\" is not "
                                      "printable text (at 04100210)"},
      {kGdTooLong, "toolong________", "kGdTooLong stays a stand-in (\"toolong________\"): \"" + std::string(40, 'L') +
                                           "\" needs 41 bytes and its storage holds 16 (at 04100220)"},
      {kGdUnreadable, "unreadable", "kGdUnreadable stays a stand-in (\"unreadable\"): the code of routine 04002000 "
                                    "cannot be read at 04002005"},
      {kGdNotCode, "notcode", "kGdNotCode stays a stand-in (\"notcode\"): routine 05000000 is not in the title's code"},
      {kGdCounted, "counted", "kGdCounted stays a stand-in (\"counted\"): routine 04001000 refers to the image's "
                              "read-only data by pushed address 2 times, not 3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.standIn);
    EXPECT_EQ(Text(k.storage), k.standIn);
    EXPECT_EQ(Source(k.storage), ElementSource::kStandIn);
    EXPECT_TRUE(LogContains("game data: " + k.line)) << ::testing::PrintToString(LogLines());
  }
  EXPECT_EQ(kGdOutOfRange(), 50.0f);
  EXPECT_TRUE(LogContains("kGdOutOfRange stays a stand-in (50): 1000000 is outside 0..100 (at 04100260)"));
  EXPECT_EQ(kGdNotFinite(), 60.0f);
  EXPECT_TRUE(LogContains("kGdNotFinite stays a stand-in (60): nan is not a finite number (at 04100264)"));
  // The routine's moved address is there all along: the locator asked for another kind.
  EXPECT_EQ(Text(kMovedOnly), "movedonly");
}

TEST_F(GameDataTest, ACallsArgumentsAreFollowedFromThePushesBeforeIt) {
  Code code;
  // FindItem(pack, item1, 1); Other(eax = ?, pack); FindItem(pack, item2, 1) with the pack in esi.
  code.MoveEsi(kCallPack).Raw({0x6A, 0x01}).Push(kCallItem1).PushEsi().CallTo(kCalling, kFinder);
  code.Raw({0x83, 0xC4, 0x0C});  // add esp, 12
  code.Raw({0xA1}).Word(kCallFloatWord).PushEax();  // mov eax, [float]; push eax
  code.Raw({0xFF, 0x35}).Word(kCallCount);        // push dword [count]
  code.PushEsi().PushEax().CallTo(kCalling, kOther);
  code.Raw({0x6A, 0x01}).Push(kCallItem2).PushEsi().CallTo(kCalling, kFinder).Ret();
  PlantBytes(kCalling, code.bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantBytes(kOther, Code().Ret().bytes);
  PlantString(kCallPack, "gamepack");
  PlantString(kCallItem1, "menu_a.swf");
  PlantString(kCallItem2, "menu_b.swf");
  PlantU32(kCallCount, 42);
  PlantF32(kCallFloatWord, 0.625f);
  guest::ResolveGameData(Image(), {});
  // Other(eax, esi, [count], [float]): the words its third and fourth arguments are read from
  // (a variable's first value may lie in the writable data).
  EXPECT_EQ(kGdCallWord(), 42u);
  EXPECT_EQ(kGdCallFloat(), 0.625f);
  EXPECT_EQ(Text(kGdCallNames), "gamepack");
  EXPECT_EQ(Text(kGdCallNames + 16), "menu_a.swf");
  EXPECT_EQ(Text(kGdCallNames + 32), "gamepack");  // esi keeps its value across the calls
  EXPECT_EQ(Text(kGdCallNames + 48), "menu_b.swf");
  EXPECT_EQ(Text(kGdCallMisses + 16 * 3), "gamepack");  // Other's one argument of the image's data: esi
  EXPECT_EQ(Text(kGdCallAmbiguous), "ambiguous");
  const char* lines[] = {
      "kGdCallMisses[0] stays a stand-in (\"third\"): routine 04003000 calls 04003800 2 times; this locator wants "
      "call 3",
      "kGdCallMisses[1] stays a stand-in (\"fourth\"): call 1 of 04003800 in routine 04003000 pushes 3 arguments, "
      "not 4",
      "kGdCallMisses[2] stays a stand-in (\"unknown\"): argument 0 of call 1 of 04003900 in routine 04003000 is no "
      "address in the image's read-only data",
      "kGdCallAmbiguous stays a stand-in (\"ambiguous\"): call 1 of 04003800 in routine 04003000 has 2 arguments "
      "in the image's read-only data, not 1",
      "kGdCountedCall stays a stand-in (\"countedcall\"): routine 04003000 calls 04003800 2 times, not 1",
  };
  for (const char* line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
}

TEST_F(GameDataTest, ALocatorFollowsTheCallsOfTheTitlesCodeToTheRoutineItReads) {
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

TEST_F(GameDataTest, ALocatorPicksACallByTheRoutineItRunsOnZeroOrByWhatItsTargetCalls) {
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

TEST_F(GameDataTest, ACallThatBranchesShareCountsOnceForEachArgumentItIsReachedWith) {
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
  merged.Raw({0xB8}).Word(kMergedSecond).Raw({0xEB, 0xEF});  // second: mov eax, second; jmp tail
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
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Text(kGdOrdered + 16 * i), orderedTexts[i]) << i;
}

// The same steps as a loop over a table: the locator counts the table's entries as the calls the
// loop makes, and checks every entry the routine's count gives.
TEST_F(GameDataTest, ALoopsOneCallLendsTheEntriesOfTheTableItWalks) {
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

TEST_F(GameDataTest, ACallIsToldFromItsNeighboursByWhatItIsHanded) {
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

TEST_F(GameDataTest, AThreadsStartRoutineIsReachedThroughTheCallItIsHandedTo) {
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

TEST_F(GameDataTest, AVirtualSlotIsReadInTheTableTheConstructorStoresLast) {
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

TEST_F(GameDataTest, ATableReadThroughRegistersIsAReferenceToIt) {
  Code indexing;
  indexing.Raw({0x8B, 0x84, 0x81}).Word(kIndexedTable + 4);  // mov eax, [ecx + eax * 4 + table + 4]
  indexing.Raw({0x8B, 0x91}).Word(kIndexedTable + 8);        // mov edx, [ecx + table + 8]
  indexing.Raw({0x8B, 0x44, 0x24, 0x04});                     // mov eax, [esp + 4]: the stack's, not counted
  indexing.Raw({0x8B, 0x84, 0x24}).Word(kIndexedTable);       // mov eax, [esp + table]: the stack's, not counted
  indexing.Raw({0x8B, 0x80}).Word(kVariable);                 // mov eax, [eax + variable]: writable data
  indexing.LoadTable(kIndexedTable + 12).Ret();              // mov eax, [table + 12 + ecx * 4]
  PlantBytes(kIndexing, indexing.bytes);
  for (uint32_t i = 0; i < 4; ++i) PlantU32(kIndexedTable + 4 * i, 0x100 + 0x11 * i);
  Code handing;
  handing.CallTo(kHanding, kHandsOther).CallTo(kHanding, kHandsSize).CallTo(kHanding, kHandsToo).Ret();
  PlantBytes(kHanding, handing.bytes);
  PlantBytes(kHandsOther, Code().Push(kVariable).Raw({0x6A, 0x05}).CallTo(kHandsOther, kFinder).Ret().bytes);
  PlantBytes(kHandsSize, Code().Push(kHandsSizeText).Push(312).Push(kVariable).CallTo(kHandsSize, kFinder).Ret().bytes);
  PlantBytes(kHandsToo, Code().Raw({0x6A, 0x05}).CallTo(kHandsToo, kFinder).Push(kVariable).Ret().bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  PlantString(kHandsSizeText, "gamesized");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdIndexedField(), 0x111u);
  EXPECT_EQ(kGdIndexedBase(), 0x122u);
  EXPECT_EQ(kGdIndexedPlain(), 0x133u);
  EXPECT_EQ(Text(kGdHanding), "gamesized");
  EXPECT_EQ(Source(kGdHanding + 16), ElementSource::kStandIn);
  EXPECT_EQ(Source(kGdHanding + 32), ElementSource::kStandIn);
  for (const char* line : {"kGdHanding[1] stays a stand-in (\"twohand\"): routine 0400C700 calls 2 routines that hand "
                           "the number 5 to a call, not 1",
                           "kGdHanding[2] stays a stand-in (\"nonehand\"): routine 0400C700 calls 0 routines that hand "
                           "the number 77 to a call, not 1"})
    EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::PushedAddress(kHanding, 1).ThroughCallThatHands(312)),
            "pushed address 1 of the routine that hands the number 312 to a call among the calls of routine 0400C700");
}

// A jump to another routine is its call: one taken on a condition (as a compiler ends a routine that
// calls another only sometimes), and one that ends the routine.
TEST_F(GameDataTest, AJumpToAnotherRoutineCountsAsItsCall) {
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

TEST_F(GameDataTest, FloatsLoadedOntoTheX87StackAreFollowedToTheArgumentsTheyAreStoredAs) {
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

// The floats and words of one routine, read in the same way, told apart by what the code does with
// each: every one is found whatever its place among the others.
TEST_F(GameDataTest, ReadsOfOneShapeAreToldApartByWhatTheCodeDoesWithThem) {
  Code code;
  code.LoadFloat(kVariable);                       // fld [variable]: writable, counted nowhere
  code.Raw({0xD8, 0x05}).Word(kAdd);               // fadd [add]
  code.LoadFloat(kFactor).Raw({0xD8, 0xC9});       // fld [factor]; fmul st, st(1)
  code.Raw({0xDD, 0xD8});                          // fstp st(0)
  code.LoadFloat(kTurned).Raw({0xD9, 0xE0, 0xDE, 0xC1});  // fld [turned]; fchs; faddp st(1), st
  code.LoadFloat(kLimit).Raw({0xDF, 0xE9});        // fld [limit]; fucomip st, st(1)
  code.Raw({0xDD, 0xD8});                          // fstp st(0): the stack empty
  code.LoadFloat(kKept).Raw({0xD9, 0x1D}).Word(kVariable + 4);  // fld [kept]; fstp [variable + 4]
  code.LoadFloat(kHandedOn).Raw({0x83, 0xEC, 0x04, 0xD9, 0x1C, 0x24});  // fld [handed]; sub esp, 4; fstp [esp]
  code.CallTo(kTold, kToldCallee).Raw({0x83, 0xC4, 0x04});                // call; add esp, 4
  code.Raw({0x83, 0xEC, 0x0C}).LoadFloat(kSaved).Raw({0xD9, 0x5C, 0x24, 0x08});  // sub esp, 12; fld [saved]; fstp [esp + 8]
  code.CallTo(kTold, kOther);
  code.Raw({0xD9, 0x44, 0x24, 0x08}).LoadFloat(kVariable).Raw({0xD8, 0xC9});  // fld [esp + 8]; fld [variable]; fmul st, st(1)
  code.Raw({0xDD, 0xD8, 0xDD, 0xD8, 0x83, 0xC4, 0x0C});                     // the stack empty; add esp, 12
  code.Raw({0xFF, 0x35}).Word(kPushed).CallTo(kTold, kToldCallee).Raw({0x83, 0xC4, 0x04});  // push [pushed]
  code.Raw({0x8B, 0x0D}).Word(kMovedWord).Raw({0x83, 0xCA, 0x00});  // mov ecx, [moved]; or edx, 0 (/1)
  code.Raw({0x89, 0x0D}).Word(kVariable + 8).Ret();                  // mov [variable + 8], ecx
  PlantBytes(kTold, code.bytes);
  PlantBytes(kToldCallee, Code().Ret().bytes);
  PlantBytes(kOther, Code().Ret().bytes);
  const std::pair<uint32_t, float> floats[] = {{kAdd, 1.25f},   {kFactor, 2.5f}, {kTurned, 3.75f}, {kLimit, 4.5f},
                                               {kKept, 5.25f},  {kHandedOn, 6.5f}, {kSaved, 7.75f}, {kPushed, 8.125f}};
  for (const auto& [at, v] : floats) PlantF32(at, v);
  PlantF32(kVariable, 9.0f);
  PlantU32(kMovedWord, 0x1234567u);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdAdded(), 1.25f) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdFactor(), 2.5f);  // read after the offset, the first multiplied
  EXPECT_EQ(kGdSubtracted(), 3.75f);  // negated, then added
  EXPECT_EQ(kGdCompared(), 4.5f);
  EXPECT_EQ(kGdSavedFactor(), 7.75f);  // kept on the stack over a call, then multiplied
  EXPECT_EQ(kGdKeptWord(), 5.25f);
  EXPECT_EQ(kGdHandedWord(), 6.5f);  // a float argument is a read of its word
  EXPECT_EQ(kGdPushedWord(), 8.125f);
  EXPECT_EQ(kGdStoredOnly(), 5.25f);
  EXPECT_EQ(kGdMovedAndKept(), 0x1234567u);  // moved into a register and stored
  EXPECT_EQ(kGdArgument(), 6.5f);
  EXPECT_EQ(kGdBesideArgument(), 8.125f);  // the handed word that is not the call argument's
  EXPECT_EQ(kGdBesideMissing(), 1.0f);
  EXPECT_TRUE(LogContains("kGdBesideMissing stays a stand-in (1): kGdMissing, which this locator tells its value from, "
                          "was not found in the image"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kTold, 2).For(guest::kMultiplied | guest::kCompared).Of(2)),
            "x87 float read 2 of routine 0400B000 (of 2), counting only the values multiplied or compared");
  EXPECT_EQ(guest::LocatorText(guest::WordRead(kTold, 1).OtherThan(guest::AddressOf(kGdArgument))),
            "word read 1 of routine 0400B000, not where kGdArgument was found");
}

TEST_F(GameDataTest, ReadsOfOneUseAreToldApartByTheRangesTheirMeaningKeeps) {
  Code code;
  code.LoadFloat(kVariable).Raw({0xD8, 0x1D}).Word(kLower);  // fld [variable]; fcomp [lower]
  code.LoadFloat(kUpper).Raw({0xDF, 0xE9});                  // fld [upper]; fucomip st, st(1)
  code.Raw({0xD8, 0x15}).Word(kLower);                       // fcom [lower]
  code.Raw({0xD8, 0x1D}).Word(kIdle);                        // fcomp [idle]
  code.Raw({0xDD, 0x05}).Word(kRangedDouble);                // fld qword [double]
  code.Raw({0xDD, 0xD8});                                    // fstp st(0): the stack empty
  code.Raw({0x8B, 0x0D}).Word(kUpper);                       // mov ecx, [upper]
  code.Raw({0x89, 0x0D}).Word(kVariable + 4).Ret();          // mov [variable + 4], ecx
  PlantBytes(kRanged, code.bytes);
  PlantF32(kLower, -0.375f);
  PlantF32(kUpper, 0.625f);
  PlantF32(kIdle, 0.0f);
  PlantF32(kVariable, 0.25f);
  const double ranged = 150.5;
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &ranged, 8);
  PlantBytes(kRangedDouble, bytes);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdUpper(), 0.625f) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdLower(), -0.375f);       // read twice: both reads counted, the first taken
  EXPECT_EQ(kGdSecondUpper(), 1.0f);    // the upper is the one float read in its range
  EXPECT_EQ(kGdRangedDouble(), 150.5);  // a double read by its range too
  EXPECT_EQ(kGdRangedWord(), 1.0f);     // a word read has no range to be told by
  EXPECT_TRUE(LogContains("kGdSecondUpper stays a stand-in (1): routine 0400BC00 refers to the image's read-only data "
                          "by x87 float read 1 times; this locator wants number 2"))
      << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(LogContains("kGdRangedWord stays a stand-in (1): routine 0400BC00 refers to the image's read-only data "
                          "by word read 0 times; this locator wants number 1"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kRanged, 1).For(guest::kCompared).Among(-10.0, -0.5)),
            "x87 float read 1 of routine 0400BC00, counting only the values compared, counting only the values in "
            "-10..-0.5");
}

// Factors a compiler reads once before a loop and keeps in words of its frame, and neighbours read
// where they are used: each is followed to the loads of its word along the routine's paths (through
// a call whose callee removes its arguments, which the code makes room for again), and told by its
// step, its partner there and its sign; a load of a word written over is none of the value's.
TEST_F(GameDataTest, FactorsKeptInTheFrameForALoopAreToldByWhatTheLoopDoesWithThem) {
  Code code;
  code.Raw({0x83, 0xEC, 0x20});                                              // sub esp, 0x20
  code.LoadFloat(kLoopTurned).Raw({0xD9, 0xE0, 0xD9, 0x5C, 0x24, 0x10});     // fld [turned]; fchs; fstp [esp+0x10]
  code.LoadFloat(kLoopStep).Raw({0xD9, 0x5C, 0x24, 0x14});                   // fld [step]; fstp [esp+0x14]
  code.LoadFloat(kLoopScale).Raw({0xD9, 0x5C, 0x24, 0x18});                  // fld [scale]; fstp [esp+0x18]
  code.LoadFloat(kLoopPlace).Raw({0xD9, 0x5C, 0x24, 0x1C});                  // fld [place]; fstp [esp+0x1c]
  code.Raw({0x31, 0xC9});                                                    // xor ecx, ecx
  const size_t jump = code.bytes.size();
  code.Raw({0xEB, 0x00});                                                    // jmp to the body
  code.Raw({0x90, 0x90});
  const size_t body = code.bytes.size();
  code.bytes[jump + 1] = uint8_t(body - (jump + 2));
  code.Raw({0x89, 0x4C, 0x24, 0x04});                                        // mov [esp+4], ecx
  code.Raw({0xD9, 0x44, 0x24, 0x10, 0xDA, 0x4C, 0x24, 0x04});                // fld [esp+0x10]; fimul dword [esp+4]
  code.Raw({0xD9, 0x44, 0x24, 0x14, 0xDA, 0x4C, 0x24, 0x04});                // fld [esp+0x14]; fimul dword [esp+4]
  code.Raw({0xDE, 0xC1});                                                    // faddp
  code.Raw({0xD9, 0x44, 0x24, 0x18}).MultiplyFloat(kVariable).Raw({0xDE, 0xC1});  // fld [esp+0x18]; fmul [variable]; faddp
  code.Raw({0xD9, 0x44, 0x24, 0x1C, 0xDE, 0xC1});                            // fld [esp+0x1c]; faddp
  code.Raw({0xD9, 0x5C, 0x24, 0x08});                                        // fstp [esp+8]
  code.CallTo(kLooped, kLoopCallee).Raw({0x83, 0xEC, 0x08});                 // call (removes 8); sub esp, 8
  code.Raw({0x41, 0x83, 0xF9, 0x04});                                        // inc ecx; cmp ecx, 4
  code.Raw({0x7C, uint8_t(body - (code.bytes.size() + 2))});                 // jl body
  code.Raw({0xD9, 0xEE, 0xD9, 0x5C, 0x24, 0x14});                            // fldz; fstp [esp+0x14]: written over
  code.Raw({0xD9, 0x44, 0x24, 0x14, 0xD8, 0x1D}).Word(kLoopLimit);           // fld [esp+0x14]; fcomp [limit]
  code.Raw({0xDF, 0xE0});                                                    // fnstsw ax
  code.Raw({0xD9, 0xE8}).Raw({0xD8, 0x35}).Word(kVariable).MultiplyFloat(kLoopBeside);  // fld1; fdiv [variable]; fmul [beside]
  code.Raw({0xD9, 0x1C, 0x24, 0x6A, uint8_t(kLoopNumber)}).CallTo(kLooped, kLoopPlain);  // fstp [esp]; push 0x5A; call
  code.Raw({0x83, 0xC4, 0x04, 0x85, 0xC9, 0x74, 0x00});                      // add esp, 4; test ecx, ecx; jz next
  code.Raw({0xD9, 0xE8}).Raw({0xD8, 0x35}).Word(kVariable).MultiplyFloat(kLoopApart);  // fld1; fdiv [variable]; fmul [apart]
  code.Raw({0xD9, 0x1C, 0x24}).CallTo(kLooped, kLoopPlain);                  // fstp [esp]; call
  code.Raw({0x83, 0xC4, 0x20}).Ret();                                        // add esp, 0x20
  PlantBytes(kLooped, code.bytes);
  PlantBytes(kLoopCallee, Code().Raw({0xC2, 0x08, 0x00}).bytes);  // ret 8
  PlantBytes(kLoopPlain, Code().Ret().bytes);
  const std::pair<uint32_t, float> floats[] = {{kLoopTurned, 1.5f}, {kLoopStep, 2.25f}, {kLoopScale, 3.125f},
                                               {kLoopPlace, 4.75f}, {kLoopLimit, 5.5f}, {kLoopBeside, 6.375f},
                                               {kLoopApart, 7.625f}};
  for (const auto& [at, v] : floats) PlantF32(at, v);
  PlantF32(kVariable, 9.0f);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdLoopTurned(), 1.5f) << log;
  EXPECT_EQ(kGdLoopStep(), 2.25f) << log;
  EXPECT_EQ(kGdLoopScale(), 3.125f) << log;
  EXPECT_EQ(kGdLoopPlace(), 4.75f) << log;
  EXPECT_EQ(kGdLoopLimit(), 5.5f) << log;
  EXPECT_EQ(kGdLoopBeside(), 6.375f) << log;
  EXPECT_EQ(kGdLoopApart(), 7.625f) << log;
  EXPECT_EQ(kGdLoopNone(), 1.0f);
  EXPECT_TRUE(LogContains("kGdLoopNone stays a stand-in (1): routine 0400D000 refers to the image's read-only data by "
                          "x87 float read (the values multiplied) (taken with a whole number) beside its use of the "
                          "number 0x5A 0 times; this locator wants number 1"))
      << log;
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).TurnedRound()),
            "x87 float read 1 of routine 0400D000, counting only the values multiplied and taken with a whole number, "
            "turned round first");
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kLooped, 2).By(guest::kByFixedWord | guest::kByResult).NotTurned()),
            "x87 float read 2 of routine 0400D000, counting only the values taken with a float at a fixed address or a "
            "result worked out, not turned round");
}

// A scale kept on the x87 stack across a loop is followed through it to the loop's use; a value of
// the image the program knows the address of is not the scale's neighbour's to lend; a constant read
// twice counts once at its address; and a locator that tells its value from a neighbour's runs
// after the neighbour's, wherever that is declared.
TEST_F(GameDataTest, AScaleHeldOnTheX87StackAcrossALoopIsFollowedToItsUse) {
  Code code;
  code.LoadFloat(kHeldScale);                                 // fld [scale]: held in st(0)
  code.Raw({0xD9, 0xEE, 0xD9, 0xFA, 0xDD, 0xD8});            // fldz; fsqrt; fstp st(0): another value's root
  code.Raw({0x31, 0xC9});                                     // xor ecx, ecx
  const size_t body = code.bytes.size();
  code.Raw({0xD9, 0xC0, 0xDA, 0x0D}).Word(kHeldWhole);        // fld st(0); fimul dword [whole]
  code.Raw({0xD9, 0x1D}).Word(kVariable);                     // fstp [variable]
  code.Raw({0x41, 0x83, 0xF9, 0x03});                         // inc ecx; cmp ecx, 3
  code.Raw({0x7C, uint8_t(body - (code.bytes.size() + 2))});  // jl body
  code.Raw({0xDD, 0xD8});                                     // fstp st(0)
  code.LoadFloat(kHeldScale).Raw({0xDA, 0x0D}).Word(kHeldWhole).Raw({0xD9, 0x1D}).Word(kVariable);  // again
  code.LoadFloat(kHeldKnown).Raw({0xDA, 0x0D}).Word(kHeldWhole).Raw({0xD9, 0x1D}).Word(kVariable);  // the known one
  code.LoadFloat(kVariable).Raw({0xD8, 0x05}).Word(kHeldFixed);  // fld [variable]; fadd [fixed]
  code.Raw({0xD8, 0x05}).Word(kHeldOther).Raw({0xD9, 0x1D}).Word(kVariable).Ret();  // fadd [other]: to a result
  PlantBytes(kHeld, code.bytes);
  PlantF32(kHeldScale, 2.75f);
  PlantF32(kHeldKnown, 3.5f);
  PlantF32(kHeldFixed, 4.25f);
  PlantF32(kHeldOther, 5.125f);
  PlantU32(kHeldWhole, 6);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdHeldScale(), 2.75f) << log;
  EXPECT_EQ(kGdHeldOther(), 5.125f) << log;
  EXPECT_EQ(kGdHeldFixed(), 4.25f) << log;
  EXPECT_EQ(kGdHeldCounted(), 1.0f);
  EXPECT_TRUE(LogContains("kGdHeldCounted stays a stand-in (1): routine 0400D800 refers to the image's read-only data by "
                          "x87 float read (the values multiplied) (taken with a whole number) at distinct addresses 2 "
                          "times, not 1"))
      << log;
  // Two reads of one address count once where only so the count is the one asked for.
  EXPECT_EQ(kGdHeldEach(), 2.75f) << log;
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kHeld, 1).OtherThanKnown().OfDistinct(2)),
            "x87 float read 1 of routine 0400D800 (of 2), not the values declared at their image addresses, counting "
            "distinct addresses");
}

// A factor is told by the argument it multiplies, whichever of the two the code reads first; a
// neighbour by leaving it out; and a locator that leaves out both finds nothing.
TEST_F(GameDataTest, AFactorIsToldByTheArgumentItMultiplies) {
  Code code;
  code.LoadFloat(kVariable).MultiplyFloat(kProductFactor).Raw({0xD9, 0x1D}).Word(kVariable);  // the product's first
  code.Raw({0xD9, 0x44, 0x24, 0x04}).MultiplyFloat(kArgumentFactor);  // fld [esp + 4]; fmul [argument factor]
  code.Raw({0xD9, 0x1D}).Word(kVariable).Ret();                        // fstp [variable]
  PlantBytes(kHandedScale, code.bytes);
  PlantF32(kArgumentFactor, 0.375f);
  PlantF32(kProductFactor, 6.5f);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdArgumentFactor(), 0.375f) << log;
  EXPECT_EQ(kGdProductFactor(), 6.5f) << log;
  EXPECT_EQ(kGdNeitherFactor(), 1.0f);
  EXPECT_TRUE(LogContains("kGdNeitherFactor stays a stand-in (1): routine 0400E700 refers to the image's read-only data "
                          "by x87 float read (the values multiplied) 0 times, not 1"))
      << log;
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kHandedScale, 1).By(guest::kByArgument).OtherThan(guest::AddressOf(
                kGdArgumentFactor)).OtherThan(guest::AddressOf(kGdProductFactor))),
            "x87 float read 1 of routine 0400E700, counting only the values taken with an argument the routine is "
            "handed, not where kGdArgumentFactor was found nor where kGdProductFactor was found");
}

// A compiler that peels a loop's first step reads that record directly and the rest through the
// index: the table is still the loop's; a word read directly that is no record of it finds nothing.
TEST_F(GameDataTest, ALoopsTableIsFoundWithItsFirstStepPeeledOff) {
  auto peeled = [](uint32_t direct) {
    return Code()
        .Raw({0xA1}).Word(direct).Raw({0xA3}).Word(kVariable)                 // mov eax, [direct]; mov [variable], eax
        .Raw({0xB9}).Word(1)                                                  // mov ecx, 1
        .Raw({0x8B, 0x04, 0x8D}).Word(kPeeledWords).Raw({0xA3}).Word(kVariable)  // mov eax, [words + ecx * 4]; mov [variable], eax
        .Raw({0x41, 0x83, 0xF9, 0x03, 0x7C, 0xEE})                             // inc ecx; cmp ecx, 3; jl to the read
        .Ret()
        .bytes;
  };
  PlantBytes(kPeeled, peeled(kPeeledWords));
  PlantBytes(kPeeledStray, peeled(kStrayWord));
  PlantBytes(kPeeledWords, {0x17, 0, 0, 0, 0x29, 0, 0, 0, 0x3B, 0, 0, 0});
  PlantU32(kStrayWord, 0x4D);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdPeeledWords(), (WalkedTable{0x17, 0x29, 0x3B})) << log;
  EXPECT_EQ(kGdPeeledStray(), (WalkedTable{4, 5, 6}));
  EXPECT_TRUE(LogContains(
      "kGdPeeledStray stays a stand-in (a record of 12 bytes): routine 0400E600 reads the table 04101140 through an "
      "index register, and reads 04101160 as well, which is no record of it"))
      << log;
}

// A value kept in a word of a frame the routine's frame pointer addresses is followed to its loads
// there (the machine knows ebp as the entry's stack pointer less 4), along the loop's path; a word
// written over by a number before it is loaded again no longer holds the value saved in it.
TEST_F(GameDataTest, AValueSavedInTheFrameIsFollowedThroughTheFramePointer) {
  Code code;
  code.Raw({0x55, 0x89, 0xE5, 0x83, 0xEC, 0x10});                // push ebp; mov ebp, esp; sub esp, 16
  code.LoadFloat(kFramedScale).Raw({0xD9, 0x5D, 0xFC});          // fld [scale]; fstp [ebp - 4]
  code.LoadFloat(kFramedLost).Raw({0xD9, 0x5D, 0xF8});           // fld [lost]; fstp [ebp - 8]
  code.Raw({0xC7, 0x45, 0xF8}).Word(7);                          // mov dword [ebp - 8], 7
  code.Raw({0x31, 0xC9});                                        // xor ecx, ecx
  const size_t body = code.bytes.size();
  code.Raw({0xDB, 0x05}).Word(kFramedWhole).Raw({0xD8, 0x4D, 0xFC});  // fild [whole]; fmul [ebp - 4]
  code.Raw({0xD9, 0x1D}).Word(kVariable);                              // fstp [variable]
  code.Raw({0xD9, 0x45, 0xF8, 0xDA, 0x0D}).Word(kFramedWhole);         // fld [ebp - 8]; fimul [whole]
  code.Raw({0xD9, 0x1D}).Word(kVariable);                              // fstp [variable]
  code.Raw({0x41, 0x83, 0xF9, 0x03});                                  // inc ecx; cmp ecx, 3
  code.Raw({0x7C, uint8_t(body - (code.bytes.size() + 2))});           // jl body
  code.Raw({0x89, 0xEC, 0x5D}).Ret();                                  // mov esp, ebp; pop ebp
  PlantBytes(kFramed, code.bytes);
  PlantF32(kFramedScale, 2.625f);
  PlantF32(kFramedLost, 3.375f);
  PlantU32(kFramedWhole, 5);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdFramedScale(), 2.625f) << log;
  EXPECT_EQ(kGdFramedLost(), 1.0f);
  EXPECT_TRUE(LogContains("kGdFramedLost stays a stand-in (1): routine 0400E400 refers to the image's read-only data by "
                          "x87 float read (the values multiplied) 1 times, not 2"))
      << log;
}

// The records of a table that a loop reads through an index instead of one by one: the table,
// whether the index is scaled or a register the loop steps from a number it sets, and nothing
// when the register's start cannot be told.
TEST_F(GameDataTest, ATableALoopReadsThroughAnIndexGivesItsRecords) {
  PlantBytes(kWalkedScaled, Code()
                                .Raw({0x31, 0xC9, 0x8B, 0x04, 0x8D}).Word(kWalkedWords)  // xor ecx, ecx; mov eax, [words + ecx * 4]
                                .Raw({0xA3}).Word(kVariable)                             // mov [variable], eax
                                .Raw({0x41, 0x83, 0xF9, 0x03, 0x7C, 0xEE})               // inc ecx; cmp ecx, 3; jl to the mov
                                .Ret()
                                .bytes);
  auto stepped = [](uint32_t secondStart) {
    Code c;
    c.Raw({0x56});                                                // push esi
    if (!secondStart)
      c.Raw({0x31, 0xF6, 0x89, 0x34, 0x24, 0x46, 0x83, 0xFE, 0x05, 0x75, 0xF7});  // xor esi, esi; a loop of 5 over esi
    c.Raw({0xBE}).Word(0xFFFFFFF4);                               // mov esi, -12
    if (secondStart) c.Raw({0x85, 0xC0, 0x74, 0x05, 0xBE}).Word(secondStart);  // test eax, eax; jz; mov esi, n
    c.Raw({0xD9, 0x86}).Word(kWalkedFactors + 12);                // fld [esi + factors + 12]
    c.Raw({0xD8, 0x8E}).Word(kWalkedFloats + 12);                 // fmul [esi + floats + 12]
    c.Raw({0xD9, 0x1D}).Word(kVariable);                          // fstp [variable]
    c.Raw({0x83, 0xC6, 0x04, 0x75, 0xE9});        // add esi, 4; jnz to the fld
    return c.Raw({0x5E}).Ret().bytes;                             // pop esi
  };
  PlantBytes(kWalkedStepped, stepped(0));
  PlantBytes(kWalkedUnclear, stepped(0xFFFFFFF0));
  PlantBytes(kWalkedWords, {0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0});
  PlantBytes(kWalkedFloats, {0x44, 0, 0, 0, 0x55, 0, 0, 0, 0x66, 0, 0, 0});
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdWalkedWords(), (WalkedTable{0x11, 0x22, 0x33})) << log;
  EXPECT_EQ(kGdWalkedFloats(), (WalkedTable{0x44, 0x55, 0x66})) << log;
  EXPECT_EQ(kGdWalkedUnclear(), (WalkedTable{7, 8, 9}));
  EXPECT_TRUE(LogContains("kGdWalkedUnclear stays a stand-in (a record of 12 bytes): routine 0400DE00 refers to the "
                          "image's read-only data by x87 float read at distinct addresses 0 times, and reads 0 tables "
                          "of it through an index register; this locator wants record 1 of one"))
      << log;
}

// Neighbours stored into fields of one record are told by the field, whether the record is reached
// through a register or is one of a table the program declares; a table it does not declare
// leaves the field unknown.
TEST_F(GameDataTest, ValuesStoredIntoARecordAreToldByTheirField) {
  Code code;
  code.LoadFloat(kFieldFar).Raw({0xD9, 0x5E, 0x48});                        // fld [far]; fstp [esi+0x48]
  code.LoadEax(kFieldNear).Raw({0x89, 0x46, 0x44});                         // mov eax, [near]; mov [esi+0x44], eax
  code.LoadFloat(kFieldTabled).Raw({0xD9, 0x9C, 0x9B}).Word(kFieldTable + 0x4C);  // fstp [ebx+ebx*4 + table + 0x4c]
  code.LoadFloat(kFieldLoose).Raw({0xD9, 0x9C, 0x9B}).Word(kLooseTable + 0x50);   // fstp [ebx+ebx*4 + loose + 0x50]
  PlantBytes(kFielded, code.Ret().bytes);
  PlantF32(kFieldNear, 1.5f);
  PlantF32(kFieldFar, 2.5f);
  PlantF32(kFieldTabled, 3.5f);
  PlantF32(kFieldLoose, 4.5f);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdFieldNear(), 1.5f) << log;
  EXPECT_EQ(kGdFieldFar(), 2.5f) << log;
  EXPECT_EQ(kGdFieldTabled(), 3.5f) << log;
  EXPECT_EQ(kGdFieldLoose(), 1.0f);
  EXPECT_TRUE(LogContains("kGdFieldLoose stays a stand-in (1): routine 0400DF00 refers to the image's read-only data by "
                          "word read (the values stored) (put in field +80 of a record) 0 times; this locator "
                          "wants number 1"))
      << log;
}

// A number handed to a virtual operation: the call through the operation's slot of the object's
// table counts, the direct call beside it and another slot's call do not.
TEST_F(GameDataTest, ANumberHandedToAVirtualOperationIsFoundByTheOperationsSlot) {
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

TEST_F(GameDataTest, ABranchsCallsAreCountedBesideTheStoreOrTheNumberItHoldsWhereverItIsLaidOut) {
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

// Whole numbers an instruction holds, told by their role: the compares' bounds (an imm8 one
// sign-extended), the stores into a record's field at its offset (not into the frame, a global
// or another field), a call's arguments pushed as numbers; and the numbers a locator does not take.
TEST_F(GameDataTest, ANumberTheCodeWritesIntoAnInstructionIsFoundByItsRole) {
  Code code;
  code.Raw({0x83, 0xF9, 0x03});                    // cmp ecx, 3
  code.Raw({0x3D}).Word(0x12345);                  // cmp eax, 0x12345
  code.Raw({0x80, 0x7E, 0x04, 0x09});              // cmp byte [esi+4], 9: a byte's compare
  code.Raw({0xC7, 0x46, 0x10}).Word(0x2A);         // mov dword [esi+0x10], 0x2A
  code.Raw({0xC7, 0x44, 0x24, 0x10}).Word(0x33);   // mov dword [esp+0x10], 0x33: the frame
  code.Raw({0xC7, 0x45, 0x10}).Word(0x34);         // mov dword [ebp+0x10], 0x34: the frame
  code.Raw({0xC7, 0x05}).Word(kNumberGlobal).Word(0x35);  // mov dword [global], 0x35
  code.Raw({0xC7, 0x46, 0x14}).Word(0x123456);     // mov dword [esi+0x14], 0x123456: another field
  code.Raw({0xC7, 0x47, 0x10}).Word(0x51);         // mov dword [edi+0x10], 0x51
  code.Raw({0x83, 0x7E, 0x08, 0xF9});              // cmp dword [esi+8], -7
  code.Push(0x400).Raw({0x6A, 0xA1}).CallTo(kNumbers, kFinder);  // push 0x400; push -95; call
  code.LoadEax(kVariable).PushEax().CallTo(kNumbers, kFinder);    // an argument read from memory
  code.Ret();
  PlantBytes(kNumbers, code.bytes);
  PlantBytes(kFinder, Code().Ret().bytes);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdBound(), 0x12345u) << log;
  EXPECT_EQ(kGdLimit(), -7) << log;
  EXPECT_EQ(kGdAfterBound(), -7) << log;
  EXPECT_EQ(kGdField(), 0x2Au) << log;
  EXPECT_EQ(kGdSecondField(), 0x51u) << log;
  EXPECT_EQ(kGdRegister(), -95) << log;
  EXPECT_EQ(kGdCount(), 0x400u) << log;
  for (uint32_t at : {guest::AddressOf(kGdBound), guest::AddressOf(kGdLimit), guest::AddressOf(kGdAfterBound),
                      guest::AddressOf(kGdField), guest::AddressOf(kGdSecondField), guest::AddressOf(kGdRegister),
                      guest::AddressOf(kGdCount)})
    EXPECT_EQ(Source(at), ElementSource::kLocated) << std::hex << at;
  // The notes name the instruction that holds each.
  EXPECT_TRUE(LogContains("kGdBound read from the instruction at 0400C003: 74565")) << log;
  EXPECT_TRUE(LogContains("kGdField read from the instruction at 0400C00C: 42")) << log;
  EXPECT_TRUE(LogContains("kGdCount read from a call's arguments in routine 0400C000: 1024")) << log;

  EXPECT_EQ(kGdReadArgument(), 18u);
  EXPECT_TRUE(LogContains("kGdReadArgument stays a stand-in (18): argument 0 of call 2 of 04003800 in routine 0400C000 "
                          "is not a number the code writes into its instructions")) << log;
  EXPECT_EQ(kGdFloatNumber(), 19.0f);
  EXPECT_TRUE(LogContains("kGdFloatNumber stays a stand-in (19): the instruction's number 3 is a whole number, and "
                          "kGdFloatNumber holds no integer")) << log;
  EXPECT_EQ(kGdBigNumber(), 20u);
  EXPECT_TRUE(LogContains("kGdBigNumber stays a stand-in (20): 74565 is outside 0..100")) << log;
  EXPECT_EQ(kGdThirdField(), 21u);
  EXPECT_TRUE(LogContains("kGdThirdField stays a stand-in (21): routine 0400C000 holds 2 numbers of the kind (number "
                          "stored into a record's field at +16); this locator wants number 3")) << log;
  EXPECT_EQ(kGdNarrow(), 22u);
  EXPECT_TRUE(LogContains("kGdNarrow stays a stand-in (22): 1193046 is not a whole number that 2 bytes hold")) << log;
  EXPECT_EQ(guest::LocatorText(guest::StoredNumber(kNumbers, 0x10, 2).Of(2)),
            "number stored into a record's field +16 2 of routine 0400C000 (of 2)");
  EXPECT_EQ(guest::LocatorText(guest::CallArgumentNumber(kNumbers, kFinder, 1, 0)),
            "the number that is argument 0 of call 1 of 04003800 in routine 0400C000");
}

// A table's records stored in an order of the code's own: the table is where the lowest begins,
// each record there once; else nothing is taken and the notes say why.
TEST_F(GameDataTest, TheRecordsOfATableAreFoundInWhateverOrderTheirAddressesAreStored) {
  Code good, bad;
  for (const uint32_t k : {2u, 0u, 3u, 1u}) good.Raw({0xC7, 0x46, uint8_t(4 * k)}).Word(kRecordTable + 32 * k);
  for (const uint32_t k : {0u, 1u, 1u, 3u}) bad.Raw({0xC7, 0x46, uint8_t(4 * k)}).Word(kRecordTable + 32 * k);
  PlantBytes(kRecords, good.Ret().bytes);
  PlantBytes(kRecordsBad, bad.Ret().bytes);
  std::vector<uint8_t> table(160);
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(0x40 + i);
  PlantBytes(kRecordTable, table);
  guest::ResolveGameData(Image(), {});
  const RecordTable first = kGdRecords(), second = kGdSecondRecord(), bad1 = kGdBadRecords(),
                    miscounted = kGdMiscountedRecords();
  EXPECT_EQ(first.bytes[0], 0x40) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(first.bytes[127], 0x40 + 127);
  EXPECT_EQ(second.bytes[0], 0x40 + 32);
  EXPECT_EQ(bad1.bytes[0], 0);
  EXPECT_EQ(miscounted.bytes[0], 0);
  EXPECT_TRUE(LogContains("kGdBadRecords stays a stand-in (a record of 128 bytes): the 4 addresses routine 0400B900 "
                          "refers to by address stored are not the 4 records of one table 32 bytes apart: after "
                          "04100C20 comes 04100C20"))
      << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(LogContains("kGdMiscountedRecords stays a stand-in (a record of 128 bytes): routine 0400B800 refers to "
                          "the image's read-only data by address stored 4 times, not 5"));
  EXPECT_EQ(guest::LocatorText(guest::StoredAddress(kRecords, 1).Of(4).Records(32)),
            "record 1 of the table of 4 records 32 bytes apart that are, in any order, the references of routine "
            "0400B800 by address stored");
}

TEST_F(GameDataTest, ATableEntryWinsOverTheLocatorAndIsCheckedTheSameWay) {
  PlantReferringRoutine();
  PlantString(kReadOnly + 0x300, "tablepack");
  PlantString(kWritable + 0x300, "inwritable");
  PlantF64(kWritable + 0x318, 0.75);
  GameDataEntry bad = Entry("kGdStored", GameDataEntry::Form::kBad);
  bad.problem = "is an array, not an address, a text or a number";
  GameDataEntry outOfRange = WithNumber("kGdSse", 20.0);  // an entry of a file names its line
  outOfRange.line = 9;
  const std::vector<GameDataEntry> table = {
      AtAddress("kGdPack", kReadOnly + 0x300),
      WithNumber("kGdScale", 3.5),
      WithText("kGdItems[1]", "tableitem"),
      WithNumber("kGdWord", 12),
      AtAddress("kGdDouble", kWritable + 0x318),  // an entry's number may lie in the writable data
      AtAddress("kGdMoved", kWritable + 0x300),  // not read-only data: the stand-in stays, the locator is not asked
      outOfRange,                                // outside its locator's range
      WithText("kGdNoSuchName", "x"),
      WithText("kGdFixed", "x"),
      WithText("kGdItems", "x"),
      WithText("kGdItems[2]", "x"),
      WithText("kGdDouble", "x"),
      WithNumber("kGdTable", 5),
      WithText("kGdVirtual", std::string(300, 'v')),  // its reason is longer than any line buffer of old
      WithWhole("kGdAtTop", 7),                         // a whole number for a float: that number
      WithWhole("kGdAfterShort", 4000000000),           // all 32 bits of an unsigned word
      WithWhole("kGdEdgeText", 0x4100300),              // a whole number where a text goes: say how an address is written
      WithWhole("kGdAtBottom", -5),                     // outside its locator's range, as a whole number too
      WithText("kGdShort", "longer12345"),        // past its stand-in, into the free bytes after it
      WithText("kGdCountedCall", ""),             // an empty name for a stand-in that has one
      WithText("kGdCallNames[1]", std::string(16, 'i')),  // a list's text before the last has its stride only
      bad,
      WithText("kGdWithoutLocator", "unmark2"),
  };
  const guest::GameDataCount n = guest::ResolveGameData(Image(), table);
  EXPECT_EQ(Text(kGdPack), "tablepack");
  EXPECT_EQ(kGdScale(), 3.5f);
  EXPECT_EQ(Text(kGdItems + 16), "tableitem");
  EXPECT_EQ(kGdWord(), 12);
  EXPECT_EQ(Text(kGdWithoutLocator), "unmark2");
  EXPECT_EQ(Source(kGdPack), ElementSource::kTable);
  EXPECT_EQ(Source(kGdWithoutLocator), ElementSource::kTable);
  EXPECT_EQ(kGdDouble(), 0.75);
  EXPECT_EQ(Text(kGdShort), "longer12345");
  EXPECT_EQ(kGdAtTop(), 7.0f);
  EXPECT_EQ(kGdAfterShort(), 4000000000u);
  EXPECT_EQ(n.fromTable, 9u);

  EXPECT_EQ(Text(kGdMoved), "standinmoved___");
  EXPECT_EQ(kGdSse(), 1.0f);
  EXPECT_EQ(Text(kGdStored), "standinstored__");
  EXPECT_EQ(Text(kGdVirtual), "standinvirtual");
  EXPECT_EQ(Text(kGdFixed), "fixed");
  // Entries that name no text of a list leave its locators to do their work.
  EXPECT_EQ(Text(kGdItems), "menu_enter2.swf");
  const std::string lines[] = {
      "config/test.toml [game_data] kGdMoved: 04200300 is not in the image's read-only data; the stand-in "
      "\"standinmoved___\" stays",
      "config/test.toml line 9: kGdSse: 20 is outside 0..10; the stand-in 1 stays",
      "config/test.toml [game_data] kGdNoSuchName: no value of the game's data has that name; ignored",
      "config/test.toml [game_data] kGdFixed: this program fixes this value; ignored",
      "config/test.toml [game_data] kGdItems: kGdItems holds 2 texts; name one as kGdItems[0] to kGdItems[1]; ignored",
      "config/test.toml [game_data] kGdItems[2]: kGdItems holds 2 texts",
      "config/test.toml [game_data] kGdDouble: a number or record takes no text; the value of an earlier entry stays",
      "config/test.toml [game_data] kGdTable: a record takes its image address, not a value; the stand-in a record "
      "of 8 bytes stays",
      "config/test.toml [game_data] kGdVirtual: \"" + std::string(300, 'v') +
          "\" needs 301 bytes and its storage holds 144; the stand-in \"standinvirtual\" stays",
      "config/test.toml [game_data] kGdEdgeText: a text takes no number; an image address is written "
      "{ address = 0x4100300 }; the stand-in \"edgetext\" stays",
      "config/test.toml [game_data] kGdAtBottom: -5 is outside -4..10; the stand-in 1 stays",
      "config/test.toml [game_data] kGdCountedCall: the text there is empty; the stand-in \"countedcall\" stays",
      "config/test.toml [game_data] kGdCallNames[1]: \"iiiiiiiiiiiiiiii\" needs 17 bytes and its storage holds 16",
      "config/test.toml [game_data] kGdStored: is an array, not an address, a text or a number; the stand-in "
      "\"standinstored__\" stays",
  };
  for (const std::string& line : lines)
    EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  // Each entry taken over what its locator finds in the image says so once; the others do not.
  const std::string instead[] = {
      "game data: config/test.toml [game_data] kGdPack: the table's value \"tablepack\" is used for kGdPack "
      "instead of the disc's \"gamepack\", which its locator finds in routine 04000000",
      "game data: config/test.toml [game_data] kGdScale: the table's value 3.5 is used for kGdScale instead of "
      "the disc's 2.5, which its locator finds in routine 04000000",
      "game data: config/test.toml [game_data] kGdWord: the table's value 12 is used for kGdWord instead of the "
      "disc's -42, which its locator finds in routine 04000000",
      "game data: config/test.toml [game_data] kGdDouble: the table's value 0.75 is used for kGdDouble instead "
      "of the disc's 0.125, which its locator finds in routine 04000000",
  };
  for (const std::string& line : instead)
    EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  size_t said = 0;
  for (const std::string& line : LogLines()) said += line.find("instead of the disc's") != std::string::npos;
  EXPECT_EQ(said, std::size(instead));
}

// A value the table or the image gives that breaks a rule of the title's code is named, with the
// rule and where it came from, and taken all the same; stand-ins and values that keep their
// rules are not named.
TEST_F(GameDataTest, AValueThatBreaksARuleOfTheTitlesCodeIsNamedWithTheRuleAndItsSource) {
  PlantBytes(kRuled, Code().Push(kRuledText).Ret().bytes);
  PlantString(kRuledText, "Avent");
  GameDataEntry level = WithText("kGdLevelName", "toolonglevel");
  level.line = 3;
  const guest::GameDataCount n = guest::ResolveGameData(
      Image(), {level, WithText("kGdPrefixes[0]", "ABCD"), WithText("kGdPrefixes[1]", "VWXYZ"),
                WithText("kGdRouted[0]", "Hello"), WithText("kGdRouted[1]", "Nope")});
  const std::string lines[] = {
      "game data: kGdLevelName \"toolonglevel\", from the table (config/test.toml line 3: kGdLevelName), breaks a rule "
      "of the title's code: a level name fits its 9-byte record, and it has 12 characters",
      "game data: kGdPrefixes[0] \"ABCD\", from the table (config/test.toml [game_data] kGdPrefixes[0]), breaks a rule "
      "of the title's code: the first prefix is 3 characters, and it has 4 characters",
      "game data: kGdRouted[2] \"Avent\", found by its locator in routine 04009000, breaks a rule of the title's code: "
      "a name of this routine begins with H to N, and it begins with \"A\"",
  };
  for (const std::string& line : lines) EXPECT_TRUE(LogContains(line)) << line << "\n" << ::testing::PrintToString(LogLines());
  size_t named = 0;
  for (const std::string& line : LogLines()) named += line.find("breaks a rule") != std::string::npos;
  EXPECT_EQ(named, 3u);  // not the prefix of 5, the H and the N, nor the stand-in "Ox"
  EXPECT_EQ(n.rulesBroken, 3u);
  EXPECT_EQ(Text(kGdLevelName), "toolonglevel");  // taken all the same
  EXPECT_EQ(Text(kGdRouted + 32), "Avent");
  for (const auto& [rule, text, broken] : std::vector<std::tuple<guest::ValueRule, std::string, std::string>>{
           {guest::LengthWithin(0, 8, ""), "", ""},
           {guest::LengthWithin(0, 8, ""), "12345678", ""},
           {guest::LengthWithin(0, 8, ""), "123456789", "it has 9 characters"},
           {guest::LengthWithin(3, 3, ""), "ab", "it has 2 characters"},
           {guest::LengthWithin(1, 3, ""), "", "it has 0 characters"},
           {guest::FirstCharacterWithin(-128, 'G', ""), "\xE9t", ""},  // a byte above 0x7F counts as negative
           {guest::FirstCharacterWithin(-128, 'G', ""), "Go", ""},
           {guest::FirstCharacterWithin(-128, 'G', ""), "Ho", "it begins with \"H\""},
           {guest::FirstCharacterWithin('V', 127, ""), "Vibe", ""},
           {guest::FirstCharacterWithin('V', 127, ""), "\xE9t", "it begins with \"\\xE9\""},
           {guest::FirstCharacterWithin('V', 127, ""), "", "it is empty"}})
    EXPECT_EQ(guest::RuleBroken(rule, text), broken) << text;
}

// A start that stops names the values that stand in for want of their locators, of those the run
// has read (a page of storage at a time), once.
TEST_F(GameDataTest, AStopNamesTheStandInsTheRunHasRead) {
  PlantBytes(kBare, Code().Ret().bytes);
  guest::ResolveGameData(Image(), {});
  guest::NameStandInsOnTheWay();
  EXPECT_FALSE(LogContains("stand-ins of the program's")) << "nothing read yet";
  EXPECT_FALSE(LogContains("stand-in of the program's"));
  EXPECT_EQ(Text(kGdReadOnTheWay), "readontheway");  // the watch lets the read through
  EXPECT_EQ(kGdReadNeighbour(), 77u);
  EXPECT_GUEST_TRAP(runtime::Trap(&c, 0x4000010, "a test's stop"), "a test's stop");
  const std::vector<std::string> lines = LogLines();
  size_t header = 0;
  while (header < lines.size() && lines[header].find("stand-ins of the program's") == std::string::npos) ++header;
  ASSERT_LT(header, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[header], HasSubstr("error: game data: the game has read 2 stand-ins of the program's (or data "
                                       "beside them) whose locators found nothing:"));
  EXPECT_GT(header, 0u);
  EXPECT_THAT(lines[header - 1], Not(HasSubstr("game data")));  // the trap's own lines come first
  ASSERT_EQ(lines.size(), header + 3) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[header + 1], HasSubstr("error: game data:   kGdReadOnTheWay \"readontheway\", not found in routine "
                                           "0400A000: routine 0400A000 refers to the image's read-only data by pushed "
                                           "address 0 times; this locator wants number 1"));
  EXPECT_THAT(lines[header + 2], HasSubstr("error: game data:   kGdBesideARead \"besidearead\", not found in routine "
                                           "0400A000: routine 0400A000 refers to the image's read-only data by address "
                                           "moved into a register 0 times; this locator wants number 1"));
  guest::NameStandInsOnTheWay();  // once a start
  EXPECT_EQ(LogLines().size(), lines.size());
  // Forgotten, the watches are gone: the unread value's storage reads as ever.
  guest::WriteUnlocatedData();
  EXPECT_EQ(Text(kGdNotRead), "notread");
  EXPECT_FALSE(memory::PageTouched(kGdNotRead));
}

TEST_F(GameDataTest, AFailedLookupOfAStandInNameIsReportedOnce) {
  PlantReferringRoutine();
  guest::ResolveGameData(Image(), {});
  const auto reports = [&] {
    size_t count = 0;
    for (const std::string& line : LogLines()) count += line.find("is not found in") != std::string::npos;
    return count;
  };
  guest::NoteStandInNotFound(kGdItems + 16, "pack \"gamepack\"");
  EXPECT_TRUE(LogContains("game data: the stand-in kGdItems[1] \"item1\" is not found in pack \"gamepack\""));
  guest::NoteStandInNotFound(kGdItems + 16 + 3, "pack \"gamepack\"");  // the same text
  guest::NoteStandInNotFound(kGdPack, "the pack table");                // located: the game's own name
  guest::NoteStandInNotFound(kGdFixed, "a table");                      // fixed by the program
  guest::NoteStandInNotFound(kGdScale.kAddress, "a table");             // not a text
  guest::NoteStandInNotFound(0x04100000, "a table");                    // not our storage
  EXPECT_EQ(reports(), 1u);
  guest::NoteStandInNotFound(kGdWithoutLocator, "the text database");
  EXPECT_EQ(reports(), 2u);
  // After a memory reset every stand-in may be reported again.
  guest::WriteUnlocatedData();
  guest::NoteStandInNotFound(kGdItems + 16, "pack \"gamepack\"");
  EXPECT_EQ(reports(), 3u);
}

// At start the log names each value only the table gives that it does not, and each value the
// start needs that stands in, with why and what goes without it (a list's in one line); a value
// the title finds in the player's files is left to its finder.
TEST_F(GameDataTest, AValueTheStartCannotDoWithoutIsNamedAtStartWithWhatGoesWithoutIt) {
  PlantBytes(kNeedy, Code().Push(kNeedyText).Ret().bytes);
  PlantString(kNeedyText, "gameneed");
  const auto linesWith = [&](const std::string& text) {
    size_t n = 0;
    for (const std::string& line : LogLines()) n += line.find(text) != std::string::npos;
    return n;
  };
  const std::string tableOnly = "error: game data: kGdTableOnly stands in (\"tableonly\"): only the game-data table can "
                                "give it, and it has no entry for it; without it, the test's screen shows the stand-in";
  const std::string bare = "error: game data: kGdTableOnlyBare stands in (\"bareonly\"): only the game-data table can "
                           "give it, and it gives none that is taken";
  const std::string word = "error: game data: kGdNeededWord stands in (9): its locator found nothing: routine 0400B000 "
                           "refers to the image's read-only data by word read 0 times; this locator wants number 1; "
                           "without it, the test's picture is black";
  const std::string list = "error: game data: kGdNeededList[1] and 1 more of its 3 texts stand in (\"needb\", ...): its "
                           "locator found nothing: routine 0400B000 refers to the image's read-only data by pushed "
                           "address 1 times; this locator wants number 2; without it, the test's items are not told apart";
  // Of a list's needed texts, each is named with the narrowest declaration that covers it.
  const std::string parts = "error: game data: kGdNeededParts[0] and 1 more of its 4 texts stand in (\"parta\", ...): no "
                            "locator reads it and the game-data table has no entry for it; without it, the test's parts "
                            "are lost";
  const std::string part = "error: game data: kGdNeededParts[1] stands in (\"partb\"): no locator reads it and the "
                           "game-data table has no entry for it; without it, the test's second part is lost";
  const std::string unreached = "error: game data: kGdUnreached stands in (\"unreach\"): no locator reaches it in the "
                                "test's reader (04009000) (its entry is known to no one) and the game-data table has no "
                                "entry for it; without it, the test's menu is blank";
  // The bare value's entry is refused (an empty text for a stand-in that has one).
  guest::ResolveGameData(Image(), {WithText("kGdTableOnlyBare", "")});
  EXPECT_EQ(linesWith("kGdUnreachedList"), 0u) << "not needed";
  for (const std::string& line : {tableOnly, bare, word, list, parts, part, unreached})
    EXPECT_EQ(linesWith(line), 1u) << line << "\n" << ::testing::PrintToString(LogLines());
  EXPECT_EQ(linesWith("kGdNeededParts["), 2u) << "the fourth text is not needed";
  guest::ElementAt at;
  ASSERT_TRUE(guest::FindElement(kGdNeededParts, &at));
  const std::vector<std::pair<uint32_t, const char*>> withouts = {
      {0, "the test's parts are lost"}, {1, "the test's second part is lost"}, {2, "the test's parts are lost"}, {3, nullptr}};
  for (const auto& [element, without] : withouts)
    EXPECT_STREQ(guest::NeededWithout(*at.declaration, element), without) << element;
  EXPECT_EQ(linesWith(bare + ";"), 0u) << "a value without what it affects ends with the entry";
  EXPECT_EQ(linesWith("kGdNeededList[0] and"), 0u) << "found";
  EXPECT_EQ(linesWith("kGdInFiles stands in"), 0u) << "its finder names it";
  EXPECT_EQ(Text(kGdNeededList), "gameneed");

  // Given by the table, by the image, or by the player's files, none is named.
  PlantBytes(kNeedy, Code().Push(kNeedyText).Push(kNeedyText + 0x10).Push(kNeedyText + 0x20).LoadEax(kNeedyText + 0x30)
                         .Ret().bytes);
  PlantString(kNeedyText + 0x10, "gameneed2");
  PlantString(kNeedyText + 0x20, "gameneed3");
  PlantU32(kNeedyText + 0x30, 33);
  const size_t before = LogLines().size();
  guest::ResolveGameData(Image(), {WithText("kGdTableOnly", "fromtable"), WithText("kGdTableOnlyBare", "bare2"),
                                   WithText("kGdNeededParts[0]", "tparta"), WithText("kGdNeededParts[1]", "tpartb"),
                                   WithText("kGdNeededParts[2]", "tpartc"), WithText("kGdUnreached", "fromtable")});
  const std::vector<std::string> lines = LogLines();
  for (size_t i = before; i < lines.size(); ++i) {
    EXPECT_THAT(lines[i], Not(HasSubstr("only the game-data table can give it")));
    EXPECT_THAT(lines[i], Not(HasSubstr("; without it, ")));
  }
  EXPECT_EQ(kGdNeededWord(), 33u);
  EXPECT_EQ(Text(kGdNeededList + 32), "gameneed3");
}

// A value the title finds in the player's files is checked as a text of the image and held to its
// rules, which refuse it here; one the table gives keeps the table's. What is taken counts as read
// from the disc.
TEST_F(GameDataTest, AValueFoundInThePlayersFilesIsCheckedAndTheTableStillWins) {
  const struct {
    std::string text;
    std::string why;  // "" when it is taken
    const char* held;
  } cases[] = {
      {"AB", "\"AB\" breaks a rule of the title's code: the test compares 3 characters, and it has 2 characters", "XYZ"},
      {"A\x01" "C", "\"A\\x01C\" is not printable text", "XYZ"},
      {std::string(300, 'Q'), "\"" + std::string(300, 'Q') + "\" needs 301 bytes and its storage holds 256", "XYZ"},
      {"QRS", "", "QRS"},
      {"TUV", "", "TUV"},  // a later finding replaces an earlier one
      {"TU", "\"TU\" breaks a rule of the title's code: the test compares 3 characters, and it has 2 characters", "TUV"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text.substr(0, 8));
    EXPECT_EQ(guest::TakeFoundText(kGdInFiles, k.text, "the test's movies"), k.why);
    EXPECT_EQ(Text(kGdInFiles), k.held);
    EXPECT_EQ(Source(kGdInFiles), std::string(k.held) == "XYZ" ? ElementSource::kStandIn : ElementSource::kLocated);
  }
  // Withdrawn, the text stands in again; once more, nothing changes.
  EXPECT_EQ(guest::WithdrawFoundText(kGdInFiles, "the test's movies disagree"), "");
  EXPECT_EQ(Text(kGdInFiles), "XYZ");
  EXPECT_EQ(Source(kGdInFiles), ElementSource::kStandIn);
  EXPECT_EQ(guest::WithdrawFoundText(kGdInFiles, "the test's movies disagree"), "kGdInFiles stands in already");
  EXPECT_EQ(Text(kGdInFiles), "XYZ");
  EXPECT_EQ(guest::TakeFoundText(kGdInFiles, "QRS", "the test's movies"), "");
  EXPECT_EQ(Text(kGdInFiles), "QRS");
  EXPECT_EQ(guest::WithdrawFoundText(kGdWithoutLocator, "the test's movies disagree"),
            "kGdWithoutLocator is not declared as found in the player's files");
  EXPECT_EQ(guest::TakeFoundText(kGdWithoutLocator, "some", "the test's movies"),
            "kGdWithoutLocator is not declared as found in the player's files");
  EXPECT_EQ(Text(kGdWithoutLocator), "unmarked");
  char notText[64];
  std::snprintf(notText, sizeof notText, "%08X holds no text of the game's data", uint32_t(kGdScale.kAddress));
  EXPECT_EQ(guest::TakeFoundText(kGdScale.kAddress, "some", "the test's movies"), notText);
  EXPECT_EQ(kGdScale(), 1.0f);

  // The names list says where the title finds it.
  EXPECT_THAT(guest::GameDataNames(), testing::HasSubstr("\n# \"kGdInFiles\" = \"XYZ\"  # text of 4 bytes, found in the player's files (an entry "
                                                        "here takes its place)  <- "
                                                        "found in the player's files: the test's movies\n"));

  guest::ResolveGameData(Image(), {WithText("kGdInFiles", "TBL")});
  EXPECT_EQ(guest::TakeFoundText(kGdInFiles, "MOV", "the test's movies"), "the game-data table gives it");
  EXPECT_EQ(guest::TakeFoundText(kGdInFiles, "MOV", "the test's movies"), "the game-data table gives it");
  EXPECT_EQ(Text(kGdInFiles), "TBL");
  EXPECT_EQ(Source(kGdInFiles), ElementSource::kTable);
  EXPECT_EQ(guest::WithdrawFoundText(kGdInFiles, "the test's movies disagree"), "the game-data table gives it");
  EXPECT_EQ(Text(kGdInFiles), "TBL");
  EXPECT_EQ(Source(kGdInFiles), ElementSource::kTable);
  // The player hears once that the table's entry is used instead of what the files give.
  const std::string instead = "game data: the table's value \"TBL\" is used for kGdInFiles instead of \"MOV\", which the "
                              "test's movies give";
  size_t said = 0;
  for (const std::string& line : LogLines()) said += line.find(instead) != std::string::npos;
  EXPECT_EQ(said, 1u) << ::testing::PrintToString(LogLines());
}

// The routines compilers wrote, each name and float planted distinct.
class CompiledRoutinesTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    PlantBytes(kKeptRoutine, kKeptClangOs);
    PlantBytes(kKeptGcc, kKeptGccO2);
    PlantString(kKeptPack, "keptpack");
    PlantString(kKeptA, "kepta.swf");
    PlantString(kKeptB, "keptb.swf");
    PlantBytes(kTableFill, kTableFillGccO1);
    PlantString(kFillA, "filla");
    PlantString(kFillB, "fillb");
    PlantString(kFillC, "fillc");
    PlantString(kFillName, "fillname");
    PlantBytes(kRadius, kRadiusClangO2);
    PlantBytes(kRadiusGcc, kRadiusGccO2);
    PlantBytes(kSwitch, kSwitchClangO2);
    PlantBytes(kSwitchTable, kSwitchTableBytes);
    PlantBytes(kSwitchGcc, kSwitchGccO2);
    PlantBytes(kSwitchGccTable, kSwitchGccTableBytes);
    PlantString(kSwitchBank, "switchbank");
    PlantString(kSwitchHit, "hit");
    PlantString(kSwitchFall, "fall");
    PlantString(kSwitchLand, "land");
    PlantString(kSwitchBreak, "break");
    PlantBytes(kBrightness, kBrightnessClangO2);
    PlantF32(kBrightnessFactorAt, 0.0125f);
    PlantF32(kBrightnessLimitAt, 0.75f);
    PlantF32(kBrightnessBaseAt, 1.25f);
    PlantBytes(kClamp, kClampClangO2);
    PlantBytes(kLater, kLaterClangO2);
    PlantU32(kClampLimit, 40);
    PlantU32(kLaterCount, 70);
    PlantBytes(kMerge, kMergeClangO2);
    PlantString(kMergeTable, "mergetable");
    PlantBytes(kChoose, kChooseGccOs);
    PlantBytes(kChooseFirst, Code().Push(kChooseFirstText).Ret().bytes);
    PlantBytes(kChooseOther, Code().Push(kChooseOtherText).Ret().bytes);
    PlantString(kChooseFirstText, "firstrun");
    PlantString(kChooseOtherText, "otherrun");
  }
  std::vector<std::string> Texts(uint32_t storage, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Text(storage + 16 * uint32_t(i)));
    return out;
  }
};

// A float a compiler reads in both branches of a test, the block after it copied into each, is one
// read where the routine is known to make one; two floats, one in each branch, are two and fail
// with the count; the reads left in the order the code first makes them.
TEST_F(GameDataTest, ReadsOfOneAddressInTwoBranchesAreOneWhereTheCodeMakesOne) {
  // cmp byte [variable], 0; je +8; fld [first]; jmp +6; fld [second]; fstp st(0); ret
  auto branches = [](uint32_t first, uint32_t second) {
    Code code;
    code.Raw({0x80, 0x3D}).Word(kVariable).Raw({0x00, 0x74, 0x08}).LoadFloat(first).Raw({0xEB, 0x06});
    code.LoadFloat(second).Raw({0xDD, 0xD8}).Ret();
    return code.bytes;
  };
  PlantBytes(kCopiedOne, branches(kCopiedA, kCopiedA));
  PlantBytes(kCopiedTwo, branches(kCopiedB, kCopiedC));
  // fld [a]; fstp st(0); then the branches of b and a: a, b, a in code order
  std::vector<uint8_t> after = Code().LoadFloat(kCopiedA).Raw({0xDD, 0xD8}).bytes;
  const std::vector<uint8_t> tail = branches(kCopiedB, kCopiedA);
  after.insert(after.end(), tail.begin(), tail.end());
  PlantBytes(kCopiedAfter, after);
  PlantF32(kCopiedA, 3.25f);
  PlantF32(kCopiedB, 5.75f);
  PlantF32(kCopiedC, 7.125f);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdCopiedOnce(), 3.25f) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdCopiedTwo(), 1.0f);
  EXPECT_TRUE(LogContains("kGdCopiedTwo stays a stand-in (1): routine 0400F080 refers to the image's read-only data "
                          "by x87 float read 2 times, not 1"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdCopiedAfter(), 5.75f);  // a, then b: the second
}

// The factor of a product whichever of two values the routine multiplies: read on every way through
// it, where each of the two is read on one side of the test (laid out after the product, or the one
// loaded first and dropped on the other side); the two sides' values are multiplied too.
TEST_F(GameDataTest, AReadOnEveryWayIsToldFromTheReadsOfEachSideOfATest) {
  Code joined;  // test esi, esi; je side; fld [wide]; L: fmul [factor]; fstp [variable]; ret; side: fld [standard]; jmp L
  joined.Raw({0x85, 0xF6, 0x74, 0x13}).LoadFloat(kSideWide).MultiplyFloat(kSideFactor);
  joined.Raw({0xD9, 0x1D}).Word(kVariable).Ret().LoadFloat(kSideStandard).Raw({0xEB, 0xEB});
  PlantBytes(kFactorJoined, joined.bytes);
  Code discarding;  // fld [standard]; test esi, esi; je L; fstp st(0); fld [wide]; L: fmul [factor]; fstp [variable]; ret
  discarding.LoadFloat(kSideStandard).Raw({0x85, 0xF6, 0x74, 0x08, 0xDD, 0xD8}).LoadFloat(kSideWide);
  discarding.MultiplyFloat(kSideFactor).Raw({0xD9, 0x1D}).Word(kVariable).Ret();
  PlantBytes(kFactorDiscarding, discarding.bytes);
  PlantF32(kSideWide, 1.75f);
  PlantF32(kSideStandard, 1.375f);
  PlantF32(kSideFactor, 1.0625f);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdJoinedFactor(), 1.0625f) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdDiscardingFactor(), 1.0625f);
  EXPECT_EQ(kGdFactorAnyWay(), 1.0f);
  EXPECT_TRUE(LogContains("kGdFactorAnyWay stays a stand-in (1): routine 0400F180 refers to the image's read-only "
                          "data by x87 float read (the values multiplied) "))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kFactorJoined, 1).For(guest::kMultiplied).OnEveryPath().Of(1)),
            "x87 float read 1 of routine 0400F180 (of 1), counting only the reads every way through the routine "
            "makes, counting only the values multiplied");
}

// A table read by a selector the code reads from a variable, beside a table a loop copies by the
// count it steps: the selector's table is the one read by a variable's word.
TEST_F(GameDataTest, ATableReadByAVariablesWordIsToldFromOneALoopStepsThrough) {
  Code code;
  code.Raw({0x31, 0xC9});                                    // xor ecx, ecx
  code.Raw({0x8B, 0x14, 0x8D}).Word(kCopiedSlots);           // L: mov edx, [slots + ecx * 4]
  code.Raw({0x89, 0x14, 0x8D}).Word(kVariable + 0x40);       // mov [variable + 0x40 + ecx * 4], edx
  code.Raw({0x41, 0x83, 0xF9, 0x0A, 0x75, 0xEC});            // inc ecx; cmp ecx, 10; jne L
  code.LoadEax(kVariable + 0x10);                            // mov eax, [selector]
  code.Raw({0x8B, 0x04, 0xC5}).Word(kSelectedTypes);         // mov eax, [types + eax * 8]
  code.Raw({0xA3}).Word(kVariable + 0x14).Ret();             // mov [variable + 0x14], eax
  PlantBytes(kSelected, code.bytes);
  PlantU32(kCopiedSlots, 0x5A5A0001u);
  PlantU32(kSelectedTypes, 0x00000033u);
  PlantU32(kVariable + 0x10, 2);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdSelectedType(), 0x33u) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdAnyTable(), 1u);
  EXPECT_TRUE(LogContains("kGdAnyTable stays a stand-in (1): routine 0400F280 refers to the image's read-only data "
                          "by indexed table read 2 times, not 1"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::TableAddress(kSelected, 1).IndexedByAVariable().Of(1)),
            "indexed table read 1 of routine 0400F280 (of 1), read by an index the code read from a variable");
}

// A register the callee keeps (esi across a call, and a store of the call's answer between), and
// arguments stored into words reserved for them: each call's pack and item as the code hands them.
TEST_F(CompiledRoutinesTest, ACallsArgumentsAreFoundWhereverTheCompilerKeepsThem) {
  guest::ResolveGameData(Image(), {});
  EXPECT_THAT(Texts(kGdKept, 4), ::testing::ElementsAre("keptpack", "kepta.swf", "keptpack", "keptb.swf"));
  EXPECT_THAT(Texts(kGdKeptGcc, 5),
              ::testing::ElementsAre("keptpack", "kepta.swf", "keptpack", "keptb.swf", "keptb.swf"));
  // The words stored for a call are its arguments, not addresses the routine stores: those are
  // the record's three, and the call's name is its one pushed address.
  EXPECT_EQ(Text(kGdKeptGcc + 16 * 5), "stored");
  EXPECT_TRUE(LogContains("kGdKeptGcc[5] stays a stand-in (\"stored\"): routine 0400C100 refers to the image's "
                          "read-only data by address stored 0 times; this locator wants number 1"));
  EXPECT_THAT(Texts(kGdTableFill, 4), ::testing::ElementsAre("filla", "fillb", "fillc", "fillname"));
  // A call that one path reaches after a routine that removed its own argument, the other not.
  EXPECT_EQ(Text(kGdMergeTable), "mergetable");
  // The routine a compare's answer of 0 runs, moves scheduled between the call, its test and the
  // jump on it.
  EXPECT_EQ(Text(kGdChosenOnZero), "firstrun");
}

// A float handed to a call as an immediate, pushed or stored, is the code's own value, checked as
// any other; a value that takes more than the word keeps its stand-in.
TEST_F(CompiledRoutinesTest, AFloatHandedAsAnImmediateGivesItsValue) {
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdRadius(), 1.5f);
  EXPECT_EQ(kGdRadiusGcc(), 1.5f);
  EXPECT_EQ(Source(guest::AddressOf(kGdRadius)), ElementSource::kLocated);
  EXPECT_TRUE(LogContains("kGdRadius read from the code of routine 0400C700, which hands it on as a number of its "
                          "own: 1.5"));
  EXPECT_EQ(kGdRadiusOutside(), 3.0f);
  EXPECT_TRUE(LogContains("kGdRadiusOutside stays a stand-in (3): 1.5 is outside 2..10 (handed on as a number of the "
                          "code's own)"));
  EXPECT_EQ(kGdRadiusDouble(), 3.0);
  EXPECT_TRUE(LogContains("kGdRadiusDouble stays a stand-in (3): the code hands on the number 0x3FC00000, one word "
                          "for a value of 8 bytes"));
}

// The cases of a switch the code jumps to through a table are read as the routine's code, in the
// order of their code, whichever order the table holds them in.
TEST_F(CompiledRoutinesTest, TheCasesOfAJumpTableAreReadInTheOrderOfTheirCode) {
  guest::ResolveGameData(Image(), {});
  EXPECT_THAT(Texts(kGdSwitch, 5), ::testing::ElementsAre("switchbank", "hit", "fall", "land", "break"));
  EXPECT_THAT(Texts(kGdSwitchGcc, 5), ::testing::ElementsAre("switchbank", "land", "break", "hit", "fall"));
}

// A value chosen by a conditional move, on the x87 stack or from a register, is taken by a
// compare: the limit is the first float the routine compares, the factor the first it multiplies
// by, and the word moved into esi is compared.
TEST_F(CompiledRoutinesTest, AConditionalMoveOfAValueIsItsUse) {
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdBrightnessLimit(), 0.75f);
  EXPECT_EQ(kGdBrightnessFactor(), 0.0125f);
  EXPECT_EQ(kGdClampLimit(), 40);
}

// A word kept in a register that calls keep (esi) is handed on by the push after the call.
TEST_F(CompiledRoutinesTest, AWordKeptInARegisterAcrossACallIsHandedOnAfterIt) {
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdLaterCount(), 70);
}

// A value no locator reaches is listed as an entry to fill in, with the routine that reads it and
// why; each element of a list the reason covers says so, and a value without one says nothing.
TEST(GameDataNames, AValueNoLocatorReachesSaysWhichRoutineReadsItAndWhy) {
  const std::string names = guest::GameDataNames();
  for (const char* line :
       {"\n\"kGdUnreached\" = \"unreach\"  # text of 8 bytes  <- no locator reaches it in the test's reader "
        "(04009000): its entry is known to no one\n",
        "\n\"kGdUnreachedList[0]\" = \"una\"  # text of 8 bytes  <- no locator reaches it in the test's lister: it "
        "computes the address\n",
        "\n\"kGdUnreachedList[1]\" = \"unb\"  # text of 8 bytes  <- no locator reaches it in the test's lister: it "
        "computes the address\n",
        "\n\"kGdWithoutLocator\" = \"unmarked\"  # text of 9 bytes\n"})
    EXPECT_THAT(names, HasSubstr(line));
  guest::ElementAt at;
  ASSERT_TRUE(guest::FindElement(kGdUnreachedList + 8, &at));
  ASSERT_NE(guest::UnreachedOf(*at.declaration, 1), nullptr);
  EXPECT_STREQ(guest::UnreachedOf(*at.declaration, 1)->reader, "the test's lister");
  ASSERT_TRUE(guest::FindElement(kGdWithoutLocator, &at));
  EXPECT_EQ(guest::UnreachedOf(*at.declaration, 0), nullptr);
}

TEST(GameDataNames, ALocatorInAVirtualSlotNamesTheSlotAndTheTable) {
  for (const auto& [locator, text] : std::vector<std::pair<guest::Locator, const char*>>{
           {guest::CallArgument(0x4003000, 0x4003800, 2, 1).Of(3),
            "argument 1 of call 2 of 04003800 in routine 04003000 (of 3)"},
           {guest::InVirtual(0x4005000, 7, guest::CallArgument(0, 0x4003800, 2, 1)),
            "argument 1 of call 2 of 04003800 in the routine in slot 7 of table 04005000"},
           {guest::InVirtual(0x4005000, 7, guest::CallArgumentWord(0, 0x4003800, 1, 3)),
            "the word of argument 3 of call 1 of 04003800 in the routine in slot 7 of table 04005000"},
           {guest::InVirtual(0x4005000, 5, guest::PushedAddress(0, 4)),
            "pushed address 4 of the routine in slot 5 of table 04005000"},
           {guest::PushedAddress(0x4006000, 2).ThroughCall(3).ThroughCall(1, 4),
            "pushed address 2 of the target of call 1 (of 4) of the target of call 3 of routine 04006000"},
           {guest::InTable(0x4007000, 2, 12, 8, guest::CallArgument(0, guest::kAnyTitleRoutine, 2, 0)).ThroughCall(1),
            "argument 0 of call 2 of a routine of the title in the target of call 1 of the routine in entry 2 of "
            "table 04007000 (12 bytes each, at +8)"}}) {
    EXPECT_EQ(guest::LocatorText(locator), text);
  }
}

TEST(GameDataNames, ElementsAndFoldersAreNamedAsTheTableWritesThem) {
  guest::DataDeclaration list = guest::TextsDeclaration("kList", guest::UnlocatedData(kBlock, 0x2000), 8, {"a", "b"});
  EXPECT_EQ(guest::ElementName(list, 1), "kList[1]");
  guest::DataDeclaration one = guest::TextsDeclaration("kOne", guest::UnlocatedData(kBlock, 0x2010), 8, {"a"});
  EXPECT_EQ(guest::ElementName(one, 0), "kOne");
  for (const auto& [file, folder] : std::vector<std::pair<const char*, const char*>>{
           {"/src/halvern/title/frontend/front_end.h", "frontend"},
           {"title/core/packs.h", "core"},
           {"C:\\src\\title\\main\\hero_table.h", "main"},
           {"/src/host/runtime/game_data_test.cpp", ""},
           {"/src/subtitle/core/x.h", ""}}) {
    one.file = file;
    EXPECT_EQ(guest::DeclaringFolder(one), folder) << file;
  }
}

}  // namespace game_data_test
