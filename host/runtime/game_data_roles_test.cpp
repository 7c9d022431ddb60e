// Locators that tell a value from its neighbours by what the code does with it rather than by the
// order a compiler lays the code out in, routines placed apart behind a jump at their entry, and
// records taken only in their own shape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace game_data_roles_test {

using guest::ElementSource;
using ::testing::HasSubstr;

constexpr uint32_t kCode = 0x06000000, kReadOnly = 0x06100000, kWritable = 0x06200000;
constexpr uint32_t kCodeSize = 0x40000, kDataSize = 0x10000;
guest::ImageLayout Image() {
  guest::ImageLayout l;
  l.sections = {{kCode, kCode + kCodeSize, false, true},
                {kReadOnly, kReadOnly + kDataSize, false, false},
                {kWritable, kWritable + kDataSize, true, false}};
  l.codeBegin = kCode;
  l.codeEnd = kCode + kCodeSize;
  return l;
}
constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 2;
using Table = std::array<uint32_t, 4>;

// The routines' callees (a register write, a name stripper, a copy, a finder) and a word of flags.
constexpr uint32_t kWrite = kCode + 0x8000, kStrip = kCode + 0x8100, kCopy = kCode + 0x8200, kFinder = kCode + 0x8300;
constexpr uint32_t kDirty = kWritable + 0x10;

// A render-state setter in the two orders a compiler may lay its branches out in: kMethodsFirst
// hands the entry of one table, read by a state it keeps at or below 91, to the register write and
// ors the other's, read by a state up to 135, into the dirty word (or [dirty], ecx); kMasksFirst
// holds the masks' branch first (or edx, [masks + eax * 4], then the word stored back) and the
// methods' after it. kTooHigh hands on an entry read by a state up to 135, kIndexChanged one whose
// index it bounds and then changes.
constexpr uint32_t kMethodsFirst = kCode + 0x100, kMasksFirst = kCode + 0x200, kTooHigh = kCode + 0x300,
                   kIndexChanged = kCode + 0x400;
constexpr uint32_t kMethodsA = kReadOnly + 0x100, kMasksA = kReadOnly + 0x200, kMethodsB = kReadOnly + 0x300,
                   kMasksB = kReadOnly + 0x400, kTooHighTable = kReadOnly + 0x500, kChangedTable = kReadOnly + 0x600;
GUEST_STAND_IN_VALUE(Table, kRlMethodsA, kBlock, 0x100, (Table{1, 1, 1, 1}));
GUEST_LOCATE(kRlMethodsA, 0, guest::TableAddress(kMethodsFirst, 1).For(guest::kHanded).IndexedBelow(92).Of(1));
GUEST_STAND_IN_VALUE(Table, kRlMasksA, kBlock, 0x110, (Table{2, 2, 2, 2}));
GUEST_LOCATE(kRlMasksA, 0, guest::TableAddress(kMethodsFirst, 1).For(guest::kOred).IndexedBelow(166).Of(1));
GUEST_STAND_IN_VALUE(Table, kRlMethodsB, kBlock, 0x120, (Table{3, 3, 3, 3}));
GUEST_LOCATE(kRlMethodsB, 0, guest::TableAddress(kMasksFirst, 1).For(guest::kHanded).IndexedBelow(92).Of(1));
GUEST_STAND_IN_VALUE(Table, kRlMasksB, kBlock, 0x130, (Table{4, 4, 4, 4}));
GUEST_LOCATE(kRlMasksB, 0, guest::TableAddress(kMasksFirst, 1).For(guest::kOred).IndexedBelow(166).Of(1));
GUEST_STAND_IN_VALUE(Table, kRlBelow92OfMasks, kBlock, 0x140, (Table{5, 5, 5, 5}));
GUEST_LOCATE(kRlBelow92OfMasks, 0, guest::TableAddress(kMasksFirst, 1).For(guest::kOred).IndexedBelow(92));
GUEST_STAND_IN_VALUE(Table, kRlTooHigh, kBlock, 0x150, (Table{6, 6, 6, 6}));
GUEST_LOCATE(kRlTooHigh, 0, guest::TableAddress(kTooHigh, 1).For(guest::kHanded).IndexedBelow(92));
GUEST_STAND_IN_VALUE(Table, kRlTooHighButRanged, kBlock, 0x160, (Table{7, 7, 7, 7}));
GUEST_LOCATE(kRlTooHighButRanged, 0, guest::TableAddress(kTooHigh, 1).For(guest::kHanded).IndexedBelow(136));
GUEST_STAND_IN_VALUE(Table, kRlIndexChanged, kBlock, 0x170, (Table{8, 8, 8, 8}));
GUEST_LOCATE(kRlIndexChanged, 0, guest::TableAddress(kIndexChanged, 1).IndexedBelow(1000));
GUEST_STAND_IN_VALUE(Table, kRlHandedNotOred, kBlock, 0x180, (Table{9, 9, 9, 9}));
GUEST_LOCATE(kRlHandedNotOred, 0, guest::TableAddress(kTooHigh, 1).For(guest::kOred));
// kAboveOnly hands on an entry read on the way a compare lets only states above 91 take (ja taken);
// kCallBetween bounds eax, makes a call, then reads by eax, which the call gave; kStoredPlain stores an
// entry into the dirty word as it is, or-ing nothing.
constexpr uint32_t kAboveOnly = kCode + 0x480, kCallBetween = kCode + 0x500, kStoredPlain = kCode + 0x580;
constexpr uint32_t kAboveTable = kReadOnly + 0x680, kAfterCallTable = kReadOnly + 0x6A0, kPlainTable = kReadOnly + 0x6C0;
GUEST_STAND_IN_VALUE(Table, kRlAboveOnly, kBlock, 0x190, (Table{12, 12, 12, 12}));
GUEST_LOCATE(kRlAboveOnly, 0, guest::TableAddress(kAboveOnly, 1).For(guest::kHanded).IndexedBelow(1000));
GUEST_STAND_IN_VALUE(Table, kRlAfterCall, kBlock, 0x1A0, (Table{13, 13, 13, 13}));
GUEST_LOCATE(kRlAfterCall, 0, guest::TableAddress(kCallBetween, 1).For(guest::kHanded).IndexedBelow(4));
GUEST_STAND_IN_VALUE(Table, kRlStoredPlain, kBlock, 0x1B0, (Table{14, 14, 14, 14}));
GUEST_LOCATE(kRlStoredPlain, 0, guest::TableAddress(kStoredPlain, 1).For(guest::kOred));

// Four calls of a fastcall name stripper: a prefix moved into edx before each of the first two
// (another instruction between, which leaves edx as it is, and for the second a jump to the call),
// the third's changed after its move, the fourth's moved before a branch past a move of another.
constexpr uint32_t kStripping = kCode + 0x600;
constexpr uint32_t kPrefix1 = kReadOnly + 0x700, kPrefix2 = kReadOnly + 0x710, kPrefix3 = kReadOnly + 0x720,
                   kPrefix4 = kReadOnly + 0x730;
GUEST_STAND_IN_TEXTS(kRlPrefixes, kBlock, 0x200, 16, "p1", "p2", "p3", "p4", "ecx", "counted");
GUEST_LOCATE(kRlPrefixes, 0, guest::CallArgument(kStripping, kStrip, 1, guest::kEdxArgument).Of(4));
GUEST_LOCATE(kRlPrefixes, 1, guest::CallArgument(kStripping, kStrip, 2, guest::kEdxArgument).Of(4));
GUEST_LOCATE(kRlPrefixes, 2, guest::CallArgument(kStripping, kStrip, 3, guest::kEdxArgument));
GUEST_LOCATE(kRlPrefixes, 3, guest::CallArgument(kStripping, kStrip, 1, guest::kEdxArgument).FromLast());
GUEST_LOCATE(kRlPrefixes, 4, guest::CallArgument(kStripping, kStrip, 1, guest::kEcxArgument));
GUEST_LOCATE(kRlPrefixes, 5, guest::CallArgument(kStripping, kStrip, 1, guest::kEdxArgument).Of(5));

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
// A routine that divides: a number it moves into eax by its argument (the one that counts), an
// argument by it, a number that differs on the two ways into the division, a word of the image's
// data, and a number of 16 bits by a 16-bit divisor; none of the last four is a number it divides.
constexpr uint32_t kDividing = kCode + 0x4000, kDividedWord = kReadOnly + 0x3000;
GUEST_STAND_IN_VALUE(uint32_t, kRlDividend, kBlock, 0xA00, 31u);
GUEST_LOCATE(kRlDividend, 0, guest::DividedNumber(kDividing, 1).Of(1).Within(1.0, 100000.0));
GUEST_STAND_IN_VALUE(uint32_t, kRlSecondDividend, kBlock, 0xA04, 32u);
GUEST_LOCATE(kRlSecondDividend, 0, guest::DividedNumber(kDividing, 2));
GUEST_STAND_IN_VALUE(uint32_t, kRlSmallDividend, kBlock, 0xA08, 33u);
GUEST_LOCATE(kRlSmallDividend, 0, guest::DividedNumber(kDividing, 1).Within(1.0, 100.0));
// A routine whose two calls every way makes run in the other order than their code's (the second
// laid out first and jumped to), with a call of one branch's own between them; each callee hands
// the copy a name of its own.
constexpr uint32_t kSequence = kCode + 0x4100, kSequenceRoutines = kCode + 0x4200, kSequenceNames = kReadOnly + 0x3100;
GUEST_STAND_IN_TEXTS(kRlSequence, kBlock, 0xA40, 16, "firststep", "secondstep", "codeorder", "toomany");
GUEST_LOCATE(kRlSequence, 0, guest::PushedAddress(kSequence, 1).ThroughCallOnEveryPath(1, 2));
GUEST_LOCATE(kRlSequence, 1, guest::PushedAddress(kSequence, 1).ThroughCallOnEveryPath(2));
GUEST_LOCATE(kRlSequence, 2, guest::PushedAddress(kSequence, 1).ThroughCall(1));
GUEST_LOCATE(kRlSequence, 3, guest::PushedAddress(kSequence, 1).ThroughCallOnEveryPath(1, 3));

// A float constant whose address the code moves into a register, chosen against a record's field by
// a conditional move (mov ecx, constant; test eax, eax; cmovne ecx, eax; fld dword [ecx]), or loaded
// from the register after a plain jump; one whose register is written before the load is not read.
constexpr uint32_t kChosen = kCode + 0x2400, kJumpedTo = kCode + 0x2480, kOverwrittenFirst = kCode + 0x2500;
constexpr uint32_t kChosenFloat = kReadOnly + 0x2200, kJumpedFloat = kReadOnly + 0x2210, kLostFloat = kReadOnly + 0x2220;
GUEST_STAND_IN_VALUE(float, kRlChosen, kBlock, 0x940, 0.5f);
GUEST_LOCATE(kRlChosen, 0, guest::FloatRead(kChosen, 1).OrLoadedThroughARegister().Of(1));
GUEST_STAND_IN_VALUE(float, kRlChosenPlainly, kBlock, 0x944, 0.5f);
GUEST_LOCATE(kRlChosenPlainly, 0, guest::FloatRead(kChosen, 1));
GUEST_STAND_IN_VALUE(float, kRlJumped, kBlock, 0x948, 0.5f);
GUEST_LOCATE(kRlJumped, 0, guest::FloatRead(kJumpedTo, 1).OrLoadedThroughARegister().Of(1));
GUEST_STAND_IN_VALUE(float, kRlLost, kBlock, 0x94C, 0.5f);
GUEST_LOCATE(kRlLost, 0, guest::FloatRead(kOverwrittenFirst, 1).OrLoadedThroughARegister());

// A switch over a state the code keeps at or below 3 (cmp, ja, then a jump through a table of its
// cases): the case that hands on an entry of a table read by the state is reached through the jump
// table only, and the copy after the cases, where every case and the default go, runs on every way
// through the routine.
constexpr uint32_t kSwitched = kCode + 0xF00, kSwitchedCopy = kCode + 0x1000;
constexpr uint32_t kSwitchTable = kReadOnly + 0xC00, kCaseTable = kReadOnly + 0xC40, kCopyTable = kReadOnly + 0xC80;
constexpr uint32_t kCaseName = kReadOnly + 0xD00, kOtherCaseName = kReadOnly + 0xD10, kJoinName = kReadOnly + 0xD20;
GUEST_STAND_IN_VALUE(Table, kRlSwitchedBelow4, kBlock, 0x700, (Table{10, 10, 10, 10}));
GUEST_LOCATE(kRlSwitchedBelow4, 0, guest::TableAddress(kSwitched, 1).For(guest::kHanded).IndexedBelow(4).Of(1));
GUEST_STAND_IN_VALUE(Table, kRlSwitchedBelow3, kBlock, 0x710, (Table{11, 11, 11, 11}));
GUEST_LOCATE(kRlSwitchedBelow3, 0, guest::TableAddress(kSwitched, 1).For(guest::kHanded).IndexedBelow(3));
GUEST_STAND_IN_TEXT(kRlSwitchedJoin, kBlock, 0x720, "join");
GUEST_LOCATE(kRlSwitchedJoin, 0, guest::CallArgument(kSwitchedCopy, kCopy, 1, 0).OnEveryPath());

// Addresses moved into registers and stored from them into the flags' neighbours, as GCC stores a
// table of addresses; a word of the caller's stored the same way; and an address stored through a
// register into the word reserved for a call's argument, which the call is handed.
constexpr uint32_t kStoring = kCode + 0x1100;
constexpr uint32_t kStoredA = kReadOnly + 0xE00, kStoredB = kReadOnly + 0xE10, kHandedC = kReadOnly + 0xE20;
GUEST_STAND_IN_TEXTS(kRlStored, kBlock, 0x800, 16, "storeda", "storedb", "handedc");
GUEST_LOCATE(kRlStored, 0, guest::StoredAddress(kStoring, 1).Of(2));
GUEST_LOCATE(kRlStored, 1, guest::StoredAddress(kStoring, 2).Of(2));
GUEST_LOCATE(kRlStored, 2, guest::PushedAddress(kStoring, 1).Of(1));

// A routine placed apart: its entry a jump to its code in free code past its span; a routine whose
// whole code is a tail call of another; and one whose entry jumps to code that holds no reference.
constexpr uint32_t kPlacedApart = kCode + 0x900, kPlacedBody = kCode + 0x30000, kTailCalling = kCode + 0xA00,
                   kTailCallee = kCode + 0x31000, kJumpingToNothing = kCode + 0xB00, kNothing = kCode + 0x32000;
constexpr uint32_t kApartText = kReadOnly + 0x900, kTailText = kReadOnly + 0x910;
GUEST_STAND_IN_TEXTS(kRlApart, kBlock, 0x400, 16, "apart", "tail", "nothing");
GUEST_LOCATE(kRlApart, 0, guest::PushedAddress(kPlacedApart, 1).Of(1));
GUEST_LOCATE(kRlApart, 1, guest::PushedAddress(kTailCalling, 1).ThroughCall(1, 1));
GUEST_LOCATE(kRlApart, 2, guest::PushedAddress(kJumpingToNothing, 1));

// Records of a shape of their own (a tag, then a count below 16): one that holds it, two that do not
// (the count, the tag); a fourth the table gives. (A needed one's line, with what goes without it,
// is the compiled code's test's: a needed value here would stand in, and be named, in every test of
// this program.)
struct Tagged {
  uint32_t tag, count;
};
std::string TaggedShape(const std::vector<uint8_t>& bytes) {
  Tagged t;
  std::memcpy(&t, bytes.data(), sizeof t);
  if (t.tag != 0x7A66ED00) return "its tag is " + std::to_string(t.tag);
  return t.count < 16 ? "" : "its count " + std::to_string(t.count) + " is 16 or more";
}
constexpr uint32_t kShaped = kCode + 0xC00;
constexpr uint32_t kGoodRecord = kReadOnly + 0xA00, kBadRecord = kReadOnly + 0xA10, kWorseRecord = kReadOnly + 0xA20;
GUEST_STAND_IN_VALUE(Tagged, kRlGood, kBlock, 0x500, (Tagged{0x7A66ED00, 1}));
GUEST_LOCATE(kRlGood, 0, guest::PushedAddress(kShaped, 1));
GUEST_RECORD_CHECK(kRlGood, TaggedShape, "a tagged record");
GUEST_STAND_IN_VALUE(Tagged, kRlBadCount, kBlock, 0x510, (Tagged{0x7A66ED00, 2}));
GUEST_LOCATE(kRlBadCount, 0, guest::PushedAddress(kShaped, 2));
GUEST_RECORD_CHECK(kRlBadCount, TaggedShape, "a tagged record");
GUEST_STAND_IN_VALUE(Tagged, kRlBadTag, kBlock, 0x520, (Tagged{0x7A66ED00, 3}));
GUEST_LOCATE(kRlBadTag, 0, guest::PushedAddress(kShaped, 3));
GUEST_RECORD_CHECK(kRlBadTag, TaggedShape, "a tagged record");
GUEST_STAND_IN_VALUE(Tagged, kRlTabled, kBlock, 0x530, (Tagged{0x7A66ED00, 4}));
GUEST_RECORD_CHECK(kRlTabled, TaggedShape, "a tagged record");

// --- Values chosen by a flag. Two floats a routine chooses between by argument word 1 with a
// conditional move of their addresses, multiplied by a third it reads either way; two it
// multiplies on the two ways of a test of a byte of a record handed by value (at +12 of the
// arguments), the factor loaded first; two loaded both, one kept by an x87 conditional move on the
// variable the routine tests; the same with a second variable tested; and two texts a select
// computed from their addresses (sbb, and, add) hands to a call beside a text handed either way.
constexpr uint32_t kChoosing = kCode + 0x2600, kOnAByte = kCode + 0x2680, kKeeping = kCode + 0x2700,
                   kTwoTested = kCode + 0x2780, kSelecting = kCode + 0x2800;
constexpr uint32_t kMoved0 = kReadOnly + 0x2404, kMoved1 = kReadOnly + 0x2418, kFactor = kReadOnly + 0x242C,
                   kByte0 = kReadOnly + 0x2434, kByte1 = kReadOnly + 0x2448, kLoaded0 = kReadOnly + 0x245C,
                   kLoaded1 = kReadOnly + 0x2464, kText0 = kReadOnly + 0x2478, kText1 = kReadOnly + 0x2494,
                   kShared = kReadOnly + 0x24B0;
constexpr uint32_t kSelector = kWritable + 0x2A4, kSecondSelector = kWritable + 0x2C8;
GUEST_STAND_IN_VALUE(float, kRlMoved1, kBlock, 0xB00, 0.5f);
GUEST_LOCATE(kRlMoved1, 0, guest::FloatRead(kChoosing, 1).WhenArgument(1, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_VALUE(float, kRlMoved0, kBlock, 0xB04, 0.5f);
GUEST_LOCATE(kRlMoved0, 0, guest::FloatRead(kChoosing, 1).WhenArgument(1, 0).NotWhen(1).Of(1));
GUEST_STAND_IN_VALUE(float, kRlMovedOnly, kBlock, 0xB08, 0.5f);  // not told from the factor
GUEST_LOCATE(kRlMovedOnly, 0, guest::FloatRead(kChoosing, 1).WhenArgument(1, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kRlByte1, kBlock, 0xB0C, 0.5f);
GUEST_LOCATE(kRlByte1, 0, guest::FloatRead(kOnAByte, 1).WhenArgumentField(12, 1, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_VALUE(float, kRlByte0, kBlock, 0xB10, 0.5f);
GUEST_LOCATE(kRlByte0, 0, guest::FloatRead(kOnAByte, 1).WhenArgumentField(12, 1, 0).NotWhen(1).Of(1));
GUEST_STAND_IN_VALUE(float, kRlLoaded1, kBlock, 0xB14, 0.5f);
GUEST_LOCATE(kRlLoaded1, 0, guest::FloatRead(kKeeping, 1).WhenTheVariableIs(1).NotWhen(0).Of(1));
GUEST_STAND_IN_VALUE(float, kRlLoaded0, kBlock, 0xB18, 0.5f);
GUEST_LOCATE(kRlLoaded0, 0, guest::FloatRead(kKeeping, 1).WhenTheVariableIs(0).NotWhen(1).Of(1));
GUEST_STAND_IN_VALUE(float, kRlTwoTested, kBlock, 0xB1C, 0.5f);
GUEST_LOCATE(kRlTwoTested, 0, guest::FloatRead(kTwoTested, 1).WhenTheVariableIs(1).NotWhen(0));
GUEST_STAND_IN_TEXTS(kRlSelected, kBlock, 0xB40, 16, "selected1", "selected0");
GUEST_LOCATE(kRlSelected, 0, guest::PushedAddress(kSelecting, 1).WhenArgument(1, 1).NotWhen(0).Of(1));
GUEST_LOCATE(kRlSelected, 1, guest::PushedAddress(kSelecting, 1).WhenArgument(1, 0).NotWhen(1).Of(1));
// --- end of the values chosen by a flag.

// A small assembler: code at a guest address, with short branches bound to labels later.
struct Asm {
  explicit Asm(uint32_t at) : at(at) {}
  uint32_t at;
  std::vector<uint8_t> b;
  uint32_t Here() const { return at + uint32_t(b.size()); }
  Asm& Raw(std::initializer_list<uint8_t> x) {
    b.insert(b.end(), x);
    return *this;
  }
  Asm& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Asm& Push(uint32_t v) { return Raw({0x68}).Word(v); }
  Asm& Call(uint32_t target) {
    const uint32_t next = Here() + 5;
    return Raw({0xE8}).Word(target - next);
  }
  Asm& Jump(uint32_t target) {
    const uint32_t next = Here() + 5;
    return Raw({0xE9}).Word(target - next);
  }
  Asm& LoadState() { return Raw({0x8B, 0x44, 0x24, 0x04}); }  // mov eax, [esp + 4]
  // A short branch of opcode op whose target Bind gives later.
  size_t Branch(uint8_t op) {
    Raw({op, 0});
    return b.size() - 1;
  }
  void Bind(size_t branch) { b[branch] = uint8_t(b.size() - (branch + 1)); }
};

class GameDataRolesTest : public testing_guest::GuestTest {
 protected:
  void Plant(const Asm& a) { PlantBytes(a.at, a.b); }
  void PlantTable(uint32_t at, uint32_t first) {
    for (uint32_t i = 0; i < 4; ++i) PlantU32(at + 4 * i, first + 0x101 * i);
  }
  static Table TableAt(uint32_t at) {
    Table t;
    memory::CopyFromGuest(t.data(), at, sizeof t);
    return t;
  }
  static ElementSource Source(uint32_t address) {
    guest::ElementAt at;
    EXPECT_TRUE(guest::FindElement(address, &at));
    return at.source;
  }
  static std::string Text(uint32_t address) { return memory::ReadGuestCString(address, 32); }
  std::string NoteOf(const std::string& name) const {
    for (const std::string& line : LogLines())
      if (line.find("game data: " + name + " ") != std::string::npos) return line;
    return "";
  }

  void PlantSetters() {
    Asm a(kMethodsFirst);
    a.LoadState().Raw({0x83, 0xF8, 91});
    const size_t toMasks = a.Branch(0x77);                   // ja
    a.Raw({0xFF, 0x74, 0x24, 0x08});                         // push dword [esp + 8]
    a.Raw({0xFF, 0x34, 0x85}).Word(kMethodsA).Call(kWrite);  // push dword [methods + eax * 4]
    a.Raw({0x83, 0xC4, 0x08, 0xC3});
    a.Bind(toMasks);
    a.Raw({0x3D}).Word(135);
    const size_t out = a.Branch(0x77);
    a.Raw({0x8B, 0x0C, 0x85}).Word(kMasksA);  // mov ecx, [masks + eax * 4]
    a.Raw({0x09, 0x0D}).Word(kDirty);         // or [dirty], ecx
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);

    Asm b(kMasksFirst);
    b.LoadState().Raw({0x83, 0xF8, 91});
    const size_t toMethods = b.Branch(0x76);  // jbe
    b.Raw({0x3D}).Word(135);
    const size_t done = b.Branch(0x77);
    b.Raw({0x8B, 0x15}).Word(kDirty);         // mov edx, [dirty]
    b.Raw({0x0B, 0x14, 0x85}).Word(kMasksB);  // or edx, [masks + eax * 4]
    b.Raw({0x89, 0x15}).Word(kDirty);         // mov [dirty], edx
    b.Bind(done);
    b.Raw({0xC3});
    b.Bind(toMethods);
    b.Raw({0x8B, 0x0C, 0x85}).Word(kMethodsB);  // mov ecx, [methods + eax * 4]
    b.Raw({0xFF, 0x74, 0x24, 0x08, 0x51}).Call(kWrite).Raw({0x83, 0xC4, 0x08, 0xC3});
    Plant(b);

    Asm c(kTooHigh);
    c.LoadState().Raw({0x3D}).Word(135);
    const size_t past = c.Branch(0x77);
    c.Raw({0xFF, 0x34, 0x85}).Word(kTooHighTable).Call(kWrite).Raw({0x83, 0xC4, 0x04});
    c.Bind(past);
    c.Raw({0xC3});
    Plant(c);

    Asm e(kAboveOnly);
    e.LoadState().Raw({0x83, 0xF8, 91});
    const size_t above = e.Branch(0x77);  // ja
    e.Raw({0xC3});
    e.Bind(above);
    e.Raw({0xFF, 0x34, 0x85}).Word(kAboveTable).Call(kWrite).Raw({0x83, 0xC4, 0x04, 0xC3});
    Plant(e);

    Asm f(kCallBetween);
    f.LoadState().Raw({0x83, 0xF8, 0x03});
    const size_t beyond = f.Branch(0x77);
    f.Call(kFinder).Raw({0xFF, 0x34, 0x85}).Word(kAfterCallTable).Call(kWrite).Raw({0x83, 0xC4, 0x04});
    f.Bind(beyond);
    f.Raw({0xC3});
    Plant(f);

    Asm g(kStoredPlain);
    g.LoadState().Raw({0x8B, 0x0C, 0x85}).Word(kPlainTable);  // mov ecx, [table + eax * 4]
    g.Raw({0x89, 0x0D}).Word(kDirty).Raw({0xC3});             // mov [dirty], ecx
    Plant(g);
    for (uint32_t t : {kAboveTable, kAfterCallTable, kPlainTable}) PlantTable(t, 0x61);

    Asm d(kIndexChanged);
    d.LoadState().Raw({0x83, 0xF8, 91});
    const size_t over = d.Branch(0x77);
    d.Raw({0x40});  // inc eax
    d.Raw({0xFF, 0x34, 0x85}).Word(kChangedTable).Call(kWrite).Raw({0x83, 0xC4, 0x04});
    d.Bind(over);
    d.Raw({0xC3});
    Plant(d);

    PlantTable(kMethodsA, 0x40304);
    PlantTable(kMasksA, 0x11);
    PlantTable(kMethodsB, 0x40348);
    PlantTable(kMasksB, 0x22);
    PlantTable(kTooHighTable, 0x33);
    PlantTable(kChangedTable, 0x44);
  }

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

  void PlantApart() {
    Plant(Asm(kPlacedApart).Jump(kPlacedBody));
    Plant(Asm(kPlacedBody).Push(kApartText).Call(kFinder).Raw({0x83, 0xC4, 0x04, 0xC3}));
    Plant(Asm(kTailCalling).Jump(kTailCallee));
    Plant(Asm(kTailCallee).Push(kTailText).Call(kFinder).Raw({0x83, 0xC4, 0x04, 0xC3}));
    Plant(Asm(kJumpingToNothing).Jump(kNothing));
    Plant(Asm(kNothing).Raw({0xC3}));
    PlantString(kApartText, "apartname");
    PlantString(kTailText, "tailname");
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

  // mov eax, [esp + 4]; cmp eax, 3; ja the default; jmp [cases + eax * 4], then the cases and the
  // default: body(a, k) writes case k (0 to 2), and with k 3 the default. The table holds four
  // entries, the first case's twice.
  void PlantSwitch(uint32_t at, uint32_t cases, const std::function<void(Asm&, size_t)>& body) {
    Asm a(at);
    a.LoadState().Raw({0x83, 0xF8, 0x03});
    const size_t toDefault = a.Branch(0x77);
    a.Raw({0xFF, 0x24, 0x85}).Word(cases);
    std::array<uint32_t, 3> caseAt{};
    for (size_t k = 0; k < 3; ++k) {
      caseAt[k] = a.Here();
      body(a, k);
    }
    a.Bind(toDefault);
    body(a, 3);
    Plant(a);
    const uint32_t entries[] = {caseAt[0], caseAt[1], caseAt[0], caseAt[2]};
    for (uint32_t k = 0; k < 4; ++k) PlantU32(cases + 4 * k, entries[k]);
  }
  void PlantSwitched() {
    PlantTable(kCaseTable, 0x51);
    // case 0: push dword [table + eax * 4]; call the write; ret. The others and the default: ret.
    PlantSwitch(kSwitched, kSwitchTable, [](Asm& a, size_t k) {
      if (k == 0) a.Raw({0xFF, 0x34, 0x85}).Word(kCaseTable).Call(kWrite);
      a.Raw({0xC3});
    });
    // Each case pushes a name of its own and calls the copy, then jumps to the join, as the default
    // does; the join hands the copy a name of its own.
    const uint32_t join = kSwitchedCopy + 0x80;
    PlantSwitch(kSwitchedCopy, kCopyTable, [&](Asm& a, size_t k) {
      const uint32_t names[] = {kCaseName, kOtherCaseName, kOtherCaseName};
      if (k < 3) a.Push(names[k]).Call(kCopy).Raw({0x83, 0xC4, 0x04});
      a.Jump(join);
    });
    Plant(Asm(join).Push(kJoinName).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3}));
    PlantString(kCaseName, "casename");
    PlantString(kOtherCaseName, "othercase");
    PlantString(kJoinName, "joinname");
  }

  void PlantStoring() {
    Asm a(kStoring);
    a.Raw({0xB8}).Word(kStoredA).Raw({0xA3}).Word(kDirty + 4);               // mov eax, a; mov [flags + 4], eax
    a.Raw({0xB9}).Word(kStoredB).Raw({0x89, 0x0D}).Word(kDirty + 8);         // mov ecx, b; mov [flags + 8], ecx
    a.Raw({0x8B, 0x54, 0x24, 0x04, 0x89, 0x15}).Word(kDirty + 12);           // mov edx, [esp + 4]; mov [flags + 12], edx
    a.Raw({0xB8}).Word(kHandedC).Raw({0x83, 0xEC, 0x04, 0x89, 0x04, 0x24});  // mov eax, c; sub esp, 4; mov [esp], eax
    a.Call(kFinder).Raw({0x83, 0xC4, 0x04, 0xC3});
    Plant(a);
    PlantString(kStoredA, "firststored");
    PlantString(kStoredB, "secondstored");
    PlantString(kHandedC, "handedon");
  }

  void PlantShaped() {
    Plant(Asm(kShaped).Push(kGoodRecord).Push(kBadRecord).Push(kWorseRecord).Call(kFinder).Raw({0xC3}));
    PlantU32(kGoodRecord, 0x7A66ED00);
    PlantU32(kGoodRecord + 4, 15);
    PlantU32(kBadRecord, 0x7A66ED00);
    PlantU32(kBadRecord + 4, 16);
    PlantU32(kWorseRecord, 0x11);
    PlantU32(kWorseRecord + 4, 3);
  }
};

// The register methods and the dirty masks, whichever branch comes first: each table is the one whose
// entry the code hands to a call or ors into a word, read by an index the code keeps below its count.
TEST_F(GameDataRolesTest, TablesReadByOneIndexAreToldApartByWhatTheirEntriesAreFor) {
  PlantSetters();
  guest::ResolveGameData(Image(), {});
  struct Case {
    const char* name;
    uint32_t storage;
    bool found;
    uint32_t first;  // the first word when found
  };
  const Case cases[] = {
      {"kRlMethodsA", guest::AddressOf(kRlMethodsA), true, 0x40304},
      {"kRlMasksA", guest::AddressOf(kRlMasksA), true, 0x11},
      {"kRlMethodsB", guest::AddressOf(kRlMethodsB), true, 0x40348},
      {"kRlMasksB", guest::AddressOf(kRlMasksB), true, 0x22},
      {"kRlBelow92OfMasks", guest::AddressOf(kRlBelow92OfMasks), false, 0},
      {"kRlTooHigh", guest::AddressOf(kRlTooHigh), false, 0},  // read by a state up to 135, not below 92
      {"kRlTooHighButRanged", guest::AddressOf(kRlTooHighButRanged), true, 0x33},
      {"kRlIndexChanged", guest::AddressOf(kRlIndexChanged), false, 0},  // the index bounded, then changed
      {"kRlHandedNotOred", guest::AddressOf(kRlHandedNotOred), false, 0},
      {"kRlAboveOnly", guest::AddressOf(kRlAboveOnly), false, 0},
      {"kRlAfterCall", guest::AddressOf(kRlAfterCall), false, 0},
      {"kRlStoredPlain", guest::AddressOf(kRlStoredPlain), false, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Source(k.storage), k.found ? ElementSource::kLocated : ElementSource::kStandIn) << k.name;
    if (k.found) {
      EXPECT_EQ(TableAt(k.storage), (Table{k.first, k.first + 0x101, k.first + 0x202, k.first + 0x303})) << k.name;
    }
  }
  EXPECT_THAT(NoteOf("kRlTooHigh"), HasSubstr("by indexed table read (the values handed to a call) 0 times"));
  EXPECT_EQ(TableAt(guest::AddressOf(kRlTooHigh)), (Table{6, 6, 6, 6}));
  EXPECT_THAT(guest::LocatorText(guest::TableAddress(kMethodsFirst, 1).For(guest::kOred).IndexedBelow(166)),
              HasSubstr("counting only the values or-ed into a word, read by an index the code keeps below 166"));
}

// A fastcall's argument in edx: the address moved there, whatever else runs between that leaves edx
// as it is (a jump to the call included); an edx changed after the move, or one that the ways into
// the call leave holding different addresses, gives nothing.
TEST_F(GameDataRolesTest, AnArgumentInARegisterIsTheAddressMovedThereBeforeTheCall) {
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
}

// The copy a routine makes whatever it chose before it: the last call on every way through it,
// though the code lays one branch's call after it.
TEST_F(GameDataRolesTest, TheCallEveryWayThroughTheRoutineMakesIsToldFromTheBranchesCalls) {
  PlantStarting();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlStart), "level3");
  EXPECT_EQ(Text(kRlStart + 16), "default");  // the last call in code order: the else branch's
  EXPECT_EQ(Text(kRlStart + 32), "level3");   // the one call on every way, though three are made
  EXPECT_EQ(Source(kRlStart + 48), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlStart[3]"), HasSubstr("calls 06008200 1 times"));
}

// Calls through a pointer counted in the order they run: the first name is the one handed before
// the other on the routine's way, wherever its block lies; in code order the second's comes first,
// and calls on the two ways of a branch run in no one order.
TEST_F(GameDataRolesTest, CallsThroughAPointerAreCountedInTheOrderTheyRun) {
  PlantRunning();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlRun), "firstname");
  EXPECT_EQ(Text(kRlRun + 16), "secondname");
  EXPECT_EQ(Text(kRlRun + 32), "secondname");
  EXPECT_EQ(Source(kRlRun + 48), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRlRun + 48), "branches");
  EXPECT_THAT(NoteOf("kRlRun[3]"),
              HasSubstr("the 2 calls of a routine called through a pointer in routine 06000E00 run in no one order"));
  EXPECT_THAT(guest::LocatorText(guest::CallArgument(kRunning, guest::kCallThroughPointer, 2, 0).InTheOrderTheyRun()),
              HasSubstr("argument 0 of call 2 of a routine called through a pointer in routine 06000D00, the calls "
                        "counted in the order they run"));
}

// The case of a switch that reads a table by the state is reached only through the jump table, and
// the bound the code puts on the state before the jump bounds the case's index too; the copy that
// every case and the default go on to is on every way through the routine.
TEST_F(GameDataRolesTest, AJumpTablesCasesAreWaysLikeBranches) {
  PlantSwitched();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Source(guest::AddressOf(kRlSwitchedBelow4)), ElementSource::kLocated);
  EXPECT_EQ(TableAt(guest::AddressOf(kRlSwitchedBelow4)), (Table{0x51, 0x152, 0x253, 0x354}));
  EXPECT_EQ(Source(guest::AddressOf(kRlSwitchedBelow3)), ElementSource::kStandIn);
  EXPECT_EQ(TableAt(guest::AddressOf(kRlSwitchedBelow3)), (Table{11, 11, 11, 11}));
  EXPECT_EQ(Text(kRlSwitchedJoin), "joinname");
  EXPECT_EQ(Source(kRlSwitchedJoin), ElementSource::kLocated);
}

// The routine a switch's case calls, told by the index that selects the case: the table's entry for
// it, a case listed twice included, and nothing past the table's cases.
TEST_F(GameDataRolesTest, ACaseOfAJumpTableIsTheOneItsIndexSelects) {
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

// A float loaded through a register that holds its address, chosen by a conditional move or reached
// by a jump, is read with OrLoadedThroughARegister only; a register written before the load is not.
TEST_F(GameDataRolesTest, AFloatLoadedThroughARegisterThatHoldsItsAddressIsRead) {
  // mov ecx, chosen; test eax, eax; cmovne ecx, eax; fld dword [ecx]; ret
  Plant(Asm(kChosen).Raw({0xB9}).Word(kChosenFloat).Raw({0x85, 0xC0, 0x0F, 0x45, 0xC8, 0xD9, 0x01, 0xC3}));
  // mov edx, jumped; jmp +2 (over two bytes that are never run); fld dword [edx]; ret
  Plant(Asm(kJumpedTo).Raw({0xBA}).Word(kJumpedFloat).Raw({0xEB, 0x02, 0xCC, 0xCC, 0xD9, 0x02, 0xC3}));
  // mov ecx, lost; mov ecx, [esp + 4]; fld dword [ecx]; ret
  Plant(Asm(kOverwrittenFirst).Raw({0xB9}).Word(kLostFloat).Raw({0x8B, 0x4C, 0x24, 0x04, 0xD9, 0x01, 0xC3}));
  for (const auto& [at, value] : {std::pair{kChosenFloat, 2.75f}, {kJumpedFloat, -3.125f}, {kLostFloat, 6.5f}}) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PlantU32(at, bits);
  }
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kRlChosen(), 2.75f);
  EXPECT_EQ(Source(guest::AddressOf(kRlChosen)), ElementSource::kLocated);
  EXPECT_EQ(kRlJumped(), -3.125f);
  EXPECT_EQ(Source(guest::AddressOf(kRlJumped)), ElementSource::kLocated);
  EXPECT_EQ(kRlChosenPlainly(), 0.5f);
  EXPECT_EQ(Source(guest::AddressOf(kRlChosenPlainly)), ElementSource::kStandIn);
  EXPECT_EQ(kRlLost(), 0.5f);
  EXPECT_EQ(Source(guest::AddressOf(kRlLost)), ElementSource::kStandIn);
}

// An address moved into a register and stored from it is stored, as a store of the address itself
// is; a word the register got from elsewhere is not; stored into the word a call takes as its
// argument, it is handed to the call (pushed), not stored.
TEST_F(GameDataRolesTest, AnAddressStoredThroughARegisterIsStored) {
  PlantStoring();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlStored), "firststored");
  EXPECT_EQ(Text(kRlStored + 16), "secondstored");
  EXPECT_EQ(Text(kRlStored + 32), "handedon");
  for (uint32_t e = 0; e < 3; ++e) EXPECT_EQ(Source(kRlStored + 16 * e), ElementSource::kLocated) << e;
}

// A routine whose entry is a jump to code past its span is read there; one whose code is only a
// tail call keeps its reading through the call; a jump to code that refers to nothing says both
// readings.
TEST_F(GameDataRolesTest, ARoutinePlacedApartIsReadWhereItsEntrysJumpGoes) {
  PlantApart();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlApart), "apartname");
  EXPECT_EQ(Text(kRlApart + 16), "tailname");
  EXPECT_EQ(Source(kRlApart + 32), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlApart[2]"),
              HasSubstr("routine 06000B00 refers to the image's read-only data by pushed address "
                        "0 times; this locator wants number 1 (read where the jump at a routine's "
                        "entry goes; read as the jump, routine 06000B00"));
}

// A record taken from the image only in its own shape: one that holds it is found; one that does not
// keeps its stand-in and is named in the log, and a table entry naming it is refused.
TEST_F(GameDataRolesTest, ARecordIsTakenOnlyInItsOwnShape) {
  PlantShaped();
  guest::GameDataEntry tabled;
  tabled.key = "kRlTabled";
  tabled.form = guest::GameDataEntry::Form::kAddress;
  tabled.address = kBadRecord;
  tabled.file = "config/test.toml";
  guest::ResolveGameData(Image(), {tabled});
  EXPECT_EQ(Source(guest::AddressOf(kRlGood)), ElementSource::kLocated);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlGood) + 4), 15u);
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRlBadCount)), uint32_t(guest::AddressOf(kRlBadTag)),
                           uint32_t(guest::AddressOf(kRlTabled))})
    EXPECT_EQ(Source(storage), ElementSource::kStandIn);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlBadCount) + 4), 2u);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlBadTag) + 4), 3u);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlTabled) + 4), 4u);
  EXPECT_TRUE(
      LogContains("error: game data: kRlBadCount, found by its locator in routine 06000C00, is refused: the "
                  "record at 06100A10 is not a tagged record: its count 16 is 16 or more; the stand-in stays"));
  EXPECT_TRUE(
      LogContains("error: game data: kRlBadTag, found by its locator in routine 06000C00, is refused: the "
                  "record at 06100A20 is not a tagged record: its tag is 17; the stand-in stays"));
  EXPECT_TRUE(
      LogContains("error: game data: config/test.toml [game_data] kRlTabled: the record at 06100A10 is not a "
                  "tagged record: its count 16 is 16 or more; the stand-in a record of 8 bytes stays"));
  for (const std::string& line : LogLines())
    EXPECT_EQ(line.find("kRlBadCount read from the image"), std::string::npos) << line;
}

// ---- A jump table's case (InCase) and a step over one call (ThroughCallThatCallsOneThatCalls) ----
// An interpreter's loop: each pass dispatches its code through one of two jump tables, as a compiler
// splits a sparse switch (codes 0x10..0x12 by the code's byte less 0x10; codes 0x96..0x97 by a copy of
// it plus 0x6A, wrapped within the byte), and each case jumps back to the dispatch. Case 0x10 compares
// the text with word A twice, case 0x11 with word B and then with A; cases 0x12 and 0x96 each push a
// format of their own and jump to one shared print.
constexpr uint32_t kInterpreter = kCode + 0x20000, kCompare = kCode + 0x20800, kPrint = kCode + 0x20880;
constexpr uint32_t kInterpreterTables = kReadOnly + 0x8000;  // 3 entries, then 2
constexpr uint32_t kWordA = kReadOnly + 0x8100, kWordB = kReadOnly + 0x8110, kFormatA = kReadOnly + 0x8120,
                   kFormatB = kReadOnly + 0x8130;
constexpr guest::Locator CaseCompare(uint32_t code) {
  return guest::CallArgument(kInterpreter, kCompare, 1, guest::kTheDataArgument).DataArgumentOnly().InCase(code);
}
GUEST_STAND_IN_TEXT(kRlCaseWordA, kBlock, 0x2000, "standa");
GUEST_LOCATE(kRlCaseWordA, 0, CaseCompare(0x10).OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseWordB, kBlock, 0x2010, "standb");
GUEST_LOCATE(kRlCaseWordB, 0, CaseCompare(0x11).OtherThan(guest::AddressOf(kRlCaseWordA)).OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseFormatA, kBlock, 0x2020, "standfa");
GUEST_LOCATE(kRlCaseFormatA, 0, guest::CallArgument(kInterpreter, kPrint, 1, 0).InCase(0x12).Of(1));
GUEST_STAND_IN_TEXT(kRlCaseFormatB, kBlock, 0x2030, "standfb");
GUEST_LOCATE(kRlCaseFormatB, 0, guest::CallArgument(kInterpreter, kPrint, 1, 0).InCase(0x96).Of(1));
// What finds nothing: the whole routine's compares hand two words, case 0x11's two without the
// neighbour left out, and no table has a case for 0x13.
GUEST_STAND_IN_TEXT(kRlCaseWholeRoutine, kBlock, 0x2040, "standw");
GUEST_LOCATE(kRlCaseWholeRoutine, 0,
             guest::CallArgument(kInterpreter, kCompare, 1, guest::kTheDataArgument).DataArgumentOnly().OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseBothWords, kBlock, 0x2050, "standbw");
GUEST_LOCATE(kRlCaseBothWords, 0, CaseCompare(0x11).OfDistinct(1));
GUEST_STAND_IN_TEXT(kRlCaseNone, kBlock, 0x2060, "standn");
GUEST_LOCATE(kRlCaseNone, 0, guest::CallArgument(kInterpreter, kPrint, 1, 0).InCase(0x13));
// Cases 0x10 and 0x11 each compare with a tolerance of their own: in case 0x10 only its own counts,
// and over the whole routine the two.
constexpr uint32_t kToleranceA = kReadOnly + 0x8180, kToleranceB = kReadOnly + 0x8184;
GUEST_STAND_IN_VALUE(float, kRlCaseTolerance, kBlock, 0x2100, 0.5f);
GUEST_LOCATE(kRlCaseTolerance, 0, guest::FloatRead(kInterpreter, 1).For(guest::kCompared).InCase(0x10).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kRlWholeTolerance, kBlock, 0x2104, 0.5f);
GUEST_LOCATE(kRlWholeTolerance, 0, guest::FloatRead(kInterpreter, 1).For(guest::kCompared).OfDistinct(1));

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

class GameDataCasesTest : public GameDataRolesTest {
 protected:
  void PlantInterpreter() {
    Asm a(kInterpreter);
    const uint32_t top = a.Here();
    a.LoadState().Raw({0x3C, 0x95});                   // mov eax, [esp + 4]; cmp al, 0x95
    const size_t toLong = a.Branch(0x77);              // ja long
    a.Raw({0x2C, 0x10, 0x3C, 0x02});                   // sub al, 0x10; cmp al, 2
    const size_t toDone = a.Branch(0x77);              // ja done
    a.Raw({0x0F, 0xB6, 0xC0, 0xFF, 0x24, 0x85}).Word(kInterpreterTables);  // movzx eax, al; jmp [t + eax * 4]
    a.Bind(toLong);
    a.Raw({0x89, 0xC1, 0x80, 0xC1, 0x6A, 0x80, 0xF9, 0x01});  // mov ecx, eax; add cl, 0x6A; cmp cl, 1
    const size_t toDoneToo = a.Branch(0x77);                   // ja done
    a.Raw({0x0F, 0xB6, 0xC1, 0xFF, 0x24, 0x85}).Word(kInterpreterTables + 12);  // movzx eax, cl; jmp [t' + eax * 4]
    auto compare = [&](uint32_t word) { a.Push(word).Raw({0x56}).Call(kCompare).Raw({0x83, 0xC4, 0x08}); };
    const uint32_t case10 = a.Here();
    compare(kWordA);
    compare(kWordA);
    a.Raw({0xD8, 0x1D}).Word(kToleranceA);  // fcomp dword [tolerance A]
    a.Jump(top);
    const uint32_t case11 = a.Here();
    compare(kWordB);
    compare(kWordA);
    a.Raw({0xD8, 0x1D}).Word(kToleranceB);  // fcomp dword [tolerance B]
    a.Jump(top);
    const uint32_t case12 = a.Here();
    a.Push(kFormatA);
    const uint32_t shared = case12 + 5 + 5 + 5 + 5 + 5;  // past both pushes and both jumps and case 0x97's jump
    a.Jump(shared);
    const uint32_t case96 = a.Here();
    a.Push(kFormatB).Jump(shared);
    const uint32_t case97 = a.Here();
    a.Jump(top);
    ASSERT_EQ(a.Here(), shared);
    a.Call(kPrint).Raw({0x83, 0xC4, 0x04}).Jump(top);
    a.Bind(toDone);
    a.Bind(toDoneToo);
    a.Raw({0xC3});
    Plant(a);
    const uint32_t entries[] = {case10, case11, case12, case96, case97};
    for (uint32_t k = 0; k < 5; ++k) PlantU32(kInterpreterTables + 4 * k, entries[k]);
    for (uint32_t callee : {kCompare, kPrint}) Plant(Asm(callee).Raw({0xC3}));
    PlantString(kWordA, "worda");
    PlantString(kWordB, "wordb");
    PlantString(kFormatA, "fa%d");
    PlantString(kFormatB, "fb%d");
    PlantU32(kToleranceA, 0x3A83126F);  // 0.001
    PlantU32(kToleranceB, 0x3B03126F);  // 0.002
  }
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

// Each case's own compares and the path of the shared print it leaves from, in either of the two
// tables a byte code goes through; the routine as a whole, or case 0x11 without its neighbour left
// out, hands two words, and a code no table holds finds nothing.
TEST_F(GameDataCasesTest, AJumpTablesCaseCountsTheReferencesItReachesBeforeTheNextDispatch) {
  PlantInterpreter();
  guest::ResolveGameData(Image(), {});
  const std::pair<uint32_t, const char*> found[] = {{guest::AddressOf(kRlCaseWordA), "worda"},
                                                    {guest::AddressOf(kRlCaseWordB), "wordb"},
                                                    {guest::AddressOf(kRlCaseFormatA), "fa%d"},
                                                    {guest::AddressOf(kRlCaseFormatB), "fb%d"}};
  for (const auto& [at, text] : found) {
    EXPECT_EQ(Text(at), text);
    EXPECT_EQ(Source(at), ElementSource::kLocated) << text;
  }
  const std::pair<uint32_t, const char*> kept[] = {{guest::AddressOf(kRlCaseWholeRoutine), "standw"},
                                                   {guest::AddressOf(kRlCaseBothWords), "standbw"},
                                                   {guest::AddressOf(kRlCaseNone), "standn"}};
  for (const auto& [at, text] : kept) {
    EXPECT_EQ(Text(at), text);
    EXPECT_EQ(Source(at), ElementSource::kStandIn) << text;
  }
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlCaseTolerance)), 0.001f);
  EXPECT_EQ(Source(guest::AddressOf(kRlCaseTolerance)), ElementSource::kLocated);
  EXPECT_EQ(memory::LoadF32(guest::AddressOf(kRlWholeTolerance)), 0.5f);
  EXPECT_EQ(Source(guest::AddressOf(kRlWholeTolerance)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlCaseBothWords"), HasSubstr("calls 06020800 2 times"));
  EXPECT_THAT(NoteOf("kRlCaseNone"), HasSubstr("0 of the routine's 2 jump tables hold a case for 19"));
  EXPECT_THAT(guest::LocatorText(CaseCompare(0x11)),
              HasSubstr("counting only those the case for 17 of its jump tables reaches before the next dispatch"));
}

// The step over one call takes the one target one of whose own calls goes to a routine that calls
// the marker so many times: kMidA for once (kMidB calls it once itself, which a plain step takes),
// kMidB for twice, none for three times.
TEST_F(GameDataCasesTest, AStepOverOneCallTakesTheTargetWhoseCalleeCallsTheMarkerSoManyTimes) {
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

// A float saved in a word of the frame and loaded back after a call of a routine the program does
// not bind: followed there when each of the callee's returns removes its one argument (ret 4), and
// when the caller removes it itself; lost when the callee's returns disagree, the machine then
// taking it to leave the argument to its caller.
constexpr uint32_t kAcrossRemover = kCode + 0x20B00, kAcrossCleaned = kCode + 0x20B40, kAcrossMixed = kCode + 0x20B80;
constexpr uint32_t kRemover = kCode + 0x20BC0, kLeaver = kCode + 0x20BD0, kMixed = kCode + 0x20BE0;
constexpr uint32_t kSavedFloats = kReadOnly + 0x8160;
GUEST_STAND_IN_VALUE(float, kRlAcrossRemover, kBlock, 0x20B0, 0.5f);
GUEST_LOCATE(kRlAcrossRemover, 0, guest::FloatRead(kAcrossRemover, 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kRlAcrossCleaned, kBlock, 0x20B4, 0.5f);
GUEST_LOCATE(kRlAcrossCleaned, 0, guest::FloatRead(kAcrossCleaned, 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kRlAcrossMixed, kBlock, 0x20B8, 0.5f);
GUEST_LOCATE(kRlAcrossMixed, 0, guest::FloatRead(kAcrossMixed, 1).For(guest::kCompared).Of(1));

TEST_F(GameDataCasesTest, AFloatSavedAcrossACallIsFollowedWhereTheCalleesReturnsRemoveItsArguments) {
  // sub esp, 8; fld dword [float]; fstp dword [esp + 4]; push 0x11; call callee; (add esp, 4;)
  // fld dword [esp + 4]; fldz; fcompp; add esp, 8; ret
  auto caller = [&](uint32_t at, uint32_t callee, uint32_t value, bool cleans) {
    Asm a(at);
    a.Raw({0x83, 0xEC, 0x08, 0xD9, 0x05}).Word(value).Raw({0xD9, 0x5C, 0x24, 0x04, 0x6A, 0x11}).Call(callee);
    if (cleans) a.Raw({0x83, 0xC4, 0x04});
    a.Raw({0xD9, 0x44, 0x24, 0x04, 0xD9, 0xEE, 0xDE, 0xD9, 0x83, 0xC4, 0x08, 0xC3});
    Plant(a);
  };
  caller(kAcrossRemover, kRemover, kSavedFloats, false);
  caller(kAcrossCleaned, kLeaver, kSavedFloats + 4, true);
  caller(kAcrossMixed, kMixed, kSavedFloats + 8, false);
  Plant(Asm(kRemover).Raw({0xC2, 0x04, 0x00}));                                    // ret 4
  Plant(Asm(kLeaver).Raw({0xC3}));                                                 // ret
  Plant(Asm(kMixed).Raw({0x85, 0xC0, 0x74, 0x03, 0xC2, 0x08, 0x00, 0xC2, 0x04, 0x00}));  // ret 8, or ret 4
  const float values[] = {2.25f, -3.75f, 6.125f};
  for (uint32_t k = 0; k < 3; ++k) {
    uint32_t bits;
    std::memcpy(&bits, &values[k], 4);
    PlantU32(kSavedFloats + 4 * k, bits);
  }
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kRlAcrossRemover(), 2.25f);
  EXPECT_EQ(Source(guest::AddressOf(kRlAcrossRemover)), ElementSource::kLocated);
  EXPECT_EQ(kRlAcrossCleaned(), -3.75f);
  EXPECT_EQ(Source(guest::AddressOf(kRlAcrossCleaned)), ElementSource::kLocated);
  EXPECT_EQ(kRlAcrossMixed(), 0.5f);
  EXPECT_EQ(Source(guest::AddressOf(kRlAcrossMixed)), ElementSource::kStandIn);
}

// Numbers of a record's layout in the instructions that reach its fields.
// Routines that test a record's flag bits 0x40: as a byte in memory (beside a test of another mask, of
// the frame and a second test of the same byte), a 16-bit and a 32-bit word with the mask shifted, the
// byte moved into a register first (and or-ed rather than tested), the second byte of a register a
// word was moved into; and tests no locator takes (a mask with other bits, a register loaded on another
// run of code or overwritten after its load), and a routine that tests two fields.
constexpr uint32_t kFlagByte = kCode + 0x30000, kFlagWord = kCode + 0x30100, kFlagDword = kCode + 0x30200,
                   kFlagLoaded = kCode + 0x30300, kFlagHigh = kCode + 0x30400, kFlagNone = kCode + 0x30500,
                   kFlagTwo = kCode + 0x30600, kFlagGlobal = kWritable + 0xF00;
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagByte, kBlock, 0xE000, 1u);
GUEST_LOCATE(kRlFlagByte, 0, guest::TestedField(kFlagByte, 0x40, 1).Of(1).Within(0.0, 255.0));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagWord, kBlock, 0xE004, 1u);
GUEST_LOCATE(kRlFlagWord, 0, guest::TestedField(kFlagWord, 0x40, 1).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagDword, kBlock, 0xE008, 1u);
GUEST_LOCATE(kRlFlagDword, 0, guest::TestedField(kFlagDword, 0x40, 1).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagLoaded, kBlock, 0xE00C, 1u);
GUEST_LOCATE(kRlFlagLoaded, 0, guest::TestedField(kFlagLoaded, 0x40, 1).Of(2));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagAnded, kBlock, 0xE010, 1u);
GUEST_LOCATE(kRlFlagAnded, 0, guest::TestedField(kFlagLoaded, 0x40, 2).Of(2));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagHigh, kBlock, 0xE014, 1u);
GUEST_LOCATE(kRlFlagHigh, 0, guest::TestedField(kFlagHigh, 0x40, 1).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagNone, kBlock, 0xE018, 1u);
GUEST_LOCATE(kRlFlagNone, 0, guest::TestedField(kFlagNone, 0x40, 1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagOfTwo, kBlock, 0xE01C, 1u);
GUEST_LOCATE(kRlFlagOfTwo, 0, guest::TestedField(kFlagTwo, 0x40, 1).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagSecond, kBlock, 0xE020, 1u);
GUEST_LOCATE(kRlFlagSecond, 0, guest::TestedField(kFlagTwo, 0x40, 2));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagOutOfRange, kBlock, 0xE024, 1u);
GUEST_LOCATE(kRlFlagOutOfRange, 0, guest::TestedField(kFlagByte, 0x40, 1).Within(0.0, 16.0));

TEST_F(GameDataRolesTest, AFlagByteIsFoundByTheFieldTheCodeTestsForItsMask) {
  Plant(Asm(kFlagByte).Raw({0xF6, 0x46, 0x2D, 0x80,          // test byte [esi+0x2D], 0x80: another mask
                            0xF6, 0x44, 0x24, 0x11, 0x40,    // test byte [esp+0x11], 0x40: the frame
                            0xF6, 0x41, 0x23, 0x40,          // test byte [ecx+0x23], 0x40
                            0xF6, 0x41, 0x23, 0x40, 0xC3})); // the same again
  Plant(Asm(kFlagWord).Raw({0x66, 0xF7, 0x42, 0x36, 0x00, 0x40, 0xC3}));         // test word [edx+0x36], 0x4000
  Plant(Asm(kFlagDword).Raw({0xF7, 0x43, 0x3C, 0x00, 0x00, 0x40, 0x00, 0xC3}));  // test dword [ebx+0x3C], 0x400000
  Plant(Asm(kFlagLoaded).Raw({0x0F, 0xB6, 0x47, 0x19,   // movzx eax, byte [edi+0x19]
                              0xA8, 0x40,               // test al, 0x40
                              0x0F, 0xB6, 0x56, 0x2A,   // movzx edx, byte [esi+0x2A]
                              0x83, 0xE2, 0x40, 0xC3}));  // and edx, 0x40
  Plant(Asm(kFlagHigh).Raw({0x8B, 0x46, 0x50,           // mov eax, [esi+0x50]
                            0xF6, 0xC4, 0x40, 0xC3}));  // test ah, 0x40
  Plant(Asm(kFlagNone).Raw({0xF6, 0x46, 0x1E, 0xC0,     // test byte [esi+0x1E], 0xC0: other bits too
                            0x0F, 0xB6, 0x4E, 0x1C,     // movzx ecx, byte [esi+0x1C]
                            0xEB, 0x00,                 // jmp: the test lies on another run
                            0xF6, 0xC1, 0x40,           // test cl, 0x40
                            0x0F, 0xB6, 0x4E, 0x1D,     // movzx ecx, byte [esi+0x1D]
                            0x8B, 0x0D})
            .Word(kFlagGlobal)                          // mov ecx, [global]
            .Raw({0xF6, 0xC1, 0x40,                     // test cl, 0x40
                  0x0F, 0xB6, 0x46, 0x1F,               // movzx eax, byte [esi+0x1F]
                  0xF6, 0xC4, 0x40, 0xC3}));            // test ah, 0x40: a byte the load did not make
  Plant(Asm(kFlagTwo).Raw({0xF6, 0x46, 0x31, 0x40, 0xF6, 0x46, 0x2B, 0x40, 0xC3}));  // [esi+0x31], then [esi+0x2B]
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  const std::pair<uint32_t, uint32_t> found[] = {
      {guest::AddressOf(kRlFlagByte), 0x23},   {guest::AddressOf(kRlFlagWord), 0x37},
      {guest::AddressOf(kRlFlagDword), 0x3E},  {guest::AddressOf(kRlFlagLoaded), 0x19},
      {guest::AddressOf(kRlFlagAnded), 0x2A},  {guest::AddressOf(kRlFlagHigh), 0x51},
      {guest::AddressOf(kRlFlagSecond), 0x2B}};
  for (const auto& [storage, offset] : found) {
    EXPECT_EQ(memory::Load32(storage), offset) << std::hex << storage << log;
    EXPECT_EQ(Source(storage), ElementSource::kLocated) << std::hex << storage;
  }
  EXPECT_THAT(NoteOf("kRlFlagByte"), HasSubstr("read from the instruction at 06030009: 35"));
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRlFlagNone)), uint32_t(guest::AddressOf(kRlFlagOfTwo)),
                           uint32_t(guest::AddressOf(kRlFlagOutOfRange))}) {
    EXPECT_EQ(memory::Load32(storage), 1u) << std::hex << storage;
    EXPECT_EQ(Source(storage), ElementSource::kStandIn) << std::hex << storage;
  }
  EXPECT_THAT(NoteOf("kRlFlagNone"), HasSubstr("routine 06030500 tests 0 fields of a record for 40; this locator wants "
                                               "number 1"));
  EXPECT_THAT(NoteOf("kRlFlagOfTwo"), HasSubstr("routine 06030600 tests 2 fields of a record for 40, not 1"));
  EXPECT_THAT(NoteOf("kRlFlagOutOfRange"), HasSubstr("35 is outside 0..16"));
  EXPECT_EQ(guest::LocatorText(guest::TestedField(kFlagWord, 0x40, 1).Of(1)),
            "offset of a record's byte tested for 40 1 of routine 06030100 (of 1)");
}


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

TEST_F(GameDataRolesTest, ACallIsToldByTheFloatItsAnswerIsComparedWith) {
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
              HasSubstr("x87 float read 1 of the routine whose answer is compared with the float where kRlIdle was "
                        "found among the calls (of 3) of routine 06031000"));
}

// --- Values chosen by a flag: each side is the one read with the flag at its value and not at the
// other, however the choice is written; the factor read either way is neither; a routine that tests
// two variables has no one selector.
TEST_F(GameDataRolesTest, AValueChosenByAFlagIsTheOneReadWithTheFlagAtItsValueAndNotAtTheOther) {
  Plant(Asm(kChoosing)
            .Raw({0xB8}).Word(kMoved0)                    // mov eax, moved0
            .Raw({0xB9}).Word(kMoved1)                    // mov ecx, moved1
            .Raw({0x83, 0x7C, 0x24, 0x08, 0x00})          // cmp dword [esp+8], 0
            .Raw({0x0F, 0x45, 0xC1, 0xD9, 0x00})          // cmovne eax, ecx; fld dword [eax]
            .Raw({0xD8, 0x0D}).Word(kFactor).Raw({0xC3}));  // fmul dword [factor]; ret
  Asm onAByte(kOnAByte);
  onAByte.Raw({0xD9, 0x05}).Word(kFactor).Raw({0x80, 0x7C, 0x24, 0x10, 0x00});  // fld [factor]; cmp byte [esp+16], 0
  const size_t toZero = onAByte.Branch(0x74);                                  // je
  onAByte.Raw({0xD8, 0x0D}).Word(kByte1).Raw({0xC3});                          // fmul dword [byte1]; ret
  onAByte.Bind(toZero);
  onAByte.Raw({0xD8, 0x0D}).Word(kByte0).Raw({0xC3});  // fmul dword [byte0]; ret
  Plant(onAByte);
  auto keeping = [](uint32_t at, bool second) {
    Asm a(at);
    if (second) a.Raw({0xA1}).Word(kSecondSelector).Raw({0x85, 0xC0});  // mov eax, [second]; test eax, eax
    a.Raw({0xD9, 0x05}).Word(kLoaded0).Raw({0xD9, 0x05}).Word(kLoaded1);  // fld [loaded0]; fld [loaded1]
    a.Raw({0x80, 0x3D}).Word(kSelector).Raw({0x00});                      // cmp byte [selector], 0
    a.Raw({0xDA, 0xC9, 0xDD, 0xD9, 0xC3});                                // fcmove st0, st1; fstp st1; ret
    return a;
  };
  Plant(keeping(kKeeping, false));
  Plant(keeping(kTwoTested, true));
  Plant(Asm(kSelecting)
            .Raw({0x83, 0x7C, 0x24, 0x08, 0x01, 0x19, 0xC0})  // cmp dword [esp+8], 1; sbb eax, eax
            .Raw({0x25}).Word(kText0 - kText1)                // and eax, text0 - text1
            .Raw({0x05}).Word(kText1)                         // add eax, text1
            .Raw({0x50}).Push(kShared).Call(kCopy).Raw({0x83, 0xC4, 0x08, 0xC3}));
  const std::pair<uint32_t, float> floats[] = {{kMoved0, 1.375f},  {kMoved1, -2.625f}, {kFactor, 3.5f},
                                               {kByte0, 0.8125f},  {kByte1, -6.25f},   {kLoaded0, 12.5f},
                                               {kLoaded1, -0.4375f}};
  for (const auto& [at, value] : floats) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PlantU32(at, bits);
  }
  PlantString(kText0, "sidezero");
  PlantString(kText1, "sideone");
  PlantString(kShared, "bothsides");
  guest::ResolveGameData(Image(), {});
  const std::pair<float (*)(), float> found[] = {{[] { return kRlMoved1(); }, -2.625f}, {[] { return kRlMoved0(); }, 1.375f},
                                                 {[] { return kRlByte1(); }, -6.25f},   {[] { return kRlByte0(); }, 0.8125f},
                                                 {[] { return kRlLoaded1(); }, -0.4375f}, {[] { return kRlLoaded0(); }, 12.5f}};
  for (const auto& [value, expected] : found) EXPECT_EQ(value(), expected);
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRlMoved1)), uint32_t(guest::AddressOf(kRlMoved0)),
                           uint32_t(guest::AddressOf(kRlByte1)), uint32_t(guest::AddressOf(kRlByte0)),
                           uint32_t(guest::AddressOf(kRlLoaded1)), uint32_t(guest::AddressOf(kRlLoaded0))})
    EXPECT_EQ(Source(storage), ElementSource::kLocated) << std::hex << storage;
  EXPECT_EQ(Text(guest::AddressOf(kRlSelected)), "sideone");
  EXPECT_EQ(Text(guest::AddressOf(kRlSelected) + 16), "sidezero");
  // Read with the flag set, the factor counts too: two floats, not one.
  EXPECT_EQ(kRlMovedOnly(), 0.5f);
  EXPECT_THAT(NoteOf("kRlMovedOnly"), HasSubstr("2 times, not 1"));
  EXPECT_EQ(kRlTwoTested(), 0.5f);
  EXPECT_THAT(NoteOf("kRlTwoTested"), HasSubstr("routine 06002780 tests 2 variables of the image's writable data, not 1"));
  EXPECT_THAT(guest::LocatorText(guest::FloatRead(kOnAByte, 1).WhenArgumentField(12, 1, 1).NotWhen(0)),
              HasSubstr("read with the 1-byte field at +12 of the arguments at 1 and not at 0"));
}

// The number a routine divides: the one eax holds as a number on every way into a division of 32
// bits, not an argument, a word of the data, a number each way sets otherwise, nor one of 16 bits.
TEST_F(GameDataRolesTest, ANumberTheCodeDividesIsTheDividendItMovesIntoEax) {
  Asm a(kDividing);
  a.Raw({0x8B, 0x4C, 0x24, 0x04});                  // mov ecx, [esp + 4]
  a.Raw({0xB8}).Word(34440).Raw({0x31, 0xD2});      // mov eax, 34440; xor edx, edx
  a.Raw({0xF7, 0xF1, 0x89, 0xC3});                  // div ecx; mov ebx, eax
  a.Raw({0x8B, 0x44, 0x24, 0x08, 0x99, 0xF7, 0xF9});  // mov eax, [esp + 8]; cdq; idiv ecx
  a.Raw({0xA1}).Word(kDividedWord).Raw({0x31, 0xD2, 0xF7, 0xF1});  // mov eax, [word]; xor edx, edx; div ecx
  a.Raw({0x85, 0xC9});                              // test ecx, ecx
  const size_t other = a.Branch(0x74);              // jz
  a.Raw({0xB8}).Word(500);
  const size_t join = a.Branch(0xEB);
  a.Bind(other);
  a.Raw({0xB8}).Word(600);
  a.Bind(join);
  a.Raw({0x99, 0xF7, 0xF9});                        // cdq; idiv ecx
  a.Raw({0xB8}).Word(250).Raw({0x66, 0x31, 0xD2, 0x66, 0xF7, 0xF1});  // mov eax, 250; xor dx, dx; div cx
  a.Raw({0x89, 0xD8, 0xC3});                        // mov eax, ebx; ret
  Plant(a);
  PlantU32(kDividedWord, 777);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlDividend)), 34440u);
  EXPECT_EQ(Source(guest::AddressOf(kRlDividend)), ElementSource::kLocated);
  for (uint32_t at : {guest::AddressOf(kRlSecondDividend), guest::AddressOf(kRlSmallDividend)})
    EXPECT_EQ(Source(at), ElementSource::kStandIn) << std::hex << at;
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlSecondDividend)), 32u);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlSmallDividend)), 33u);
  EXPECT_THAT(NoteOf("kRlSecondDividend"), HasSubstr("holds 1 numbers of the kind (number divided)"));
  EXPECT_THAT(guest::LocatorText(guest::DividedNumber(kDividing, 1)), HasSubstr("number divided 1 of routine 06004000"));
}

// The calls every way through a routine makes, counted in the order they run rather than in code
// order, a branch's own call left out; a count other than the routine's finds nothing.
TEST_F(GameDataRolesTest, TheCallsEveryWayMakesAreCountedInTheOrderTheyRun) {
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

// ---- Facts of the way: reads counted where every way to them found a word in a relation to a number ----

// Routines that test a word (the first argument, moved into eax) and read floats or hand texts on
// behind the tests, each read at an address of its own.
constexpr uint32_t kJneOver = kCode + 0x5000, kJeTo = kCode + 0x5040, kAboveOver = kCode + 0x5080,
                   kBelowOver = kCode + 0x50C0, kSignedOver = kCode + 0x5100, kChain = kCode + 0x5140,
                   kCased = kCode + 0x5200, kTwoFacts = kCode + 0x5300, kThreaded = kCode + 0x5380,
                   kOverwritten = kCode + 0x5400, kLookedUp = kCode + 0x5440, kCasedShared = kCode + 0x5500;
constexpr uint32_t kBehind = kReadOnly + 0x5000;
// A float of each routine behind its fact, one reached both with and without it, and one on the
// other way: (routine, 0x100 apart) + 0, 4, 8.
constexpr uint32_t FloatOf(uint32_t routineIndex, uint32_t which) { return kBehind + 0x100 * routineIndex + 4 * which; }
constexpr uint32_t kLanguageWord = kWritable + 0x400;
constexpr uint32_t kCaseTexts = kReadOnly + 0x5800, kCaseJumps = kReadOnly + 0x5900, kLookupTable = kReadOnly + 0x5A00,
                   kModes = kReadOnly + 0x5B00, kLookupTexts = kReadOnly + 0x6000;
GUEST_STAND_IN_VALUE(float, kRfJneOver, kBlock, 0x3000, 0.25f);
GUEST_LOCATE(kRfJneOver, 0, guest::FloatRead(kJneOver, 1).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfJeTo, kBlock, 0x3004, 0.25f);
GUEST_LOCATE(kRfJeTo, 0, guest::FloatRead(kJeTo, 1).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfJeToOther, kBlock, 0x3008, 0.25f);
GUEST_LOCATE(kRfJeToOther, 0, guest::FloatRead(kJeTo, 1).WhereAWordIs(guest::kNotEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfBothWays, kBlock, 0x300C, 0.25f);
GUEST_LOCATE(kRfBothWays, 0, guest::FloatRead(kJneOver, 1).WhereAWordIs(guest::kNotEqual, 1280));
GUEST_STAND_IN_VALUE(float, kRfAbove, kBlock, 0x3010, 0.25f);
GUEST_LOCATE(kRfAbove, 0, guest::FloatRead(kAboveOver, 1).WhereAWordIs(guest::kAbove, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfBelowAsAbove, kBlock, 0x3014, 0.25f);
GUEST_LOCATE(kRfBelowAsAbove, 0, guest::FloatRead(kBelowOver, 1).WhereAWordIs(guest::kAbove, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfSigned, kBlock, 0x3018, 0.25f);
GUEST_LOCATE(kRfSigned, 0, guest::FloatRead(kSignedOver, 1).WhereAWordIs(guest::kGreater, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfNotAbove641, kBlock, 0x301C, 0.25f);
GUEST_LOCATE(kRfNotAbove641, 0, guest::FloatRead(kAboveOver, 1).WhereAWordIs(guest::kAbove, 641));
GUEST_STAND_IN_VALUE(float, kRfUnlessAbove, kBlock, 0x3020, 0.25f);
GUEST_LOCATE(kRfUnlessAbove, 0, guest::FloatRead(kAboveOver, 1).UnlessAWordIs(guest::kAbove, 640).Of(1));
GUEST_STAND_IN_TEXTS(kRfChain, kBlock, 0x3040, 16, "chain9", "chain10", "chain11");
GUEST_LOCATE(kRfChain, 0, guest::CallArgument(kChain, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kRfChain, 1, guest::CallArgument(kChain, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 10).Of(1));
GUEST_LOCATE(kRfChain, 2, guest::CallArgument(kChain, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 11));
GUEST_STAND_IN_TEXTS(kRfCases, kBlock, 0x3080, 16, "case7", "case9", "case10", "case12");
GUEST_LOCATE(kRfCases, 0, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 7).Of(1));
GUEST_LOCATE(kRfCases, 1, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kRfCases, 2, guest::CallArgument(kCased, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 10).Of(1));
GUEST_LOCATE(kRfCases, 3, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 12));
GUEST_STAND_IN_TEXT(kRfTwoValuesCase, kBlock, 0x31C0, "either");
GUEST_LOCATE(kRfTwoValuesCase, 0, guest::PushedAddress(kCased, 1).WhereAWordIs(guest::kEqual, 11));
GUEST_STAND_IN_TEXTS(kRfShared, kBlock, 0x3140, 16, "shared9", "shared12");
GUEST_LOCATE(kRfShared, 0, guest::CallArgument(kCasedShared, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kRfShared, 1, guest::CallArgument(kCasedShared, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 12).Of(1));
GUEST_STAND_IN_VALUE(float, kRfNarrowAnd1280, kBlock, 0x30C0, 0.25f);
GUEST_LOCATE(kRfNarrowAnd1280, 0,
             guest::FloatRead(kTwoFacts, 1).WhereAWordIs(guest::kEqual, 0).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRf1280Only, kBlock, 0x30C4, 0.25f);
GUEST_LOCATE(kRf1280Only, 0, guest::FloatRead(kTwoFacts, 1).WhereAWordIs(guest::kEqual, 1280).Of(1));
GUEST_STAND_IN_VALUE(float, kRfThreeFacts, kBlock, 0x30C8, 0.25f);
GUEST_LOCATE(kRfThreeFacts, 0,
             guest::FloatRead(kTwoFacts, 1).WhereAWordIs(guest::kEqual, 0).WhereAWordIs(guest::kEqual, 1280).WhereAWordIs(
                 guest::kEqual, 1280));
GUEST_STAND_IN_VALUE(float, kRfThreaded, kBlock, 0x30CC, 0.25f);
GUEST_LOCATE(kRfThreaded, 0, guest::FloatRead(kThreaded, 1).WhereAWordIs(guest::kGreater, 640).Of(1));
GUEST_STAND_IN_VALUE(float, kRfOverwritten, kBlock, 0x30D0, 0.25f);
GUEST_LOCATE(kRfOverwritten, 0, guest::FloatRead(kOverwritten, 1).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_STAND_IN_TEXTS(kRfLookedUp, kBlock, 0x3100, 16, "looked9", "looked16", "looked5");
GUEST_LOCATE(kRfLookedUp, 0, guest::CallArgument(kLookedUp, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 9));
GUEST_LOCATE(kRfLookedUp, 1, guest::CallArgument(kLookedUp, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 16));
GUEST_LOCATE(kRfLookedUp, 2, guest::CallArgument(kLookedUp, kCopy, 1, 0).WhereAWordIs(guest::kEqual, 5));

// The image words compared with a number: a table of modes whose record a register points to (its
// index times 20 plus the table's address), its width moved into edx and compared with 640 and 1280 and
// its flag at +12 compared with 0; and a word moved into edx that the code writes over before the compare.
constexpr uint32_t kPointed = kCode + 0x5600, kMovedOver = kCode + 0x5680;
constexpr uint32_t kModeTable = kReadOnly + 0x5C00, kMovedOverWord = kReadOnly + 0x5C80;
GUEST_STAND_IN_VALUE(Table, kRfWidths, kBlock, 0x3180, (Table{9, 9, 9, 9}));
GUEST_LOCATE(kRfWidths, 0, guest::TestedWord(kPointed, 1280, 1).Of(1));
GUEST_STAND_IN_VALUE(Table, kRfFlags, kBlock, 0x3190, (Table{9, 9, 9, 9}));
GUEST_LOCATE(kRfFlags, 0, guest::TestedWord(kPointed, 0, 1).Of(1));
GUEST_STAND_IN_VALUE(Table, kRfMovedOver, kBlock, 0x31A0, (Table{9, 9, 9, 9}));
GUEST_LOCATE(kRfMovedOver, 0, guest::TestedWord(kMovedOver, 1280, 1));

class WayFactsTest : public GameDataRolesTest {
 protected:
  static Asm& Fld(Asm& a, uint32_t at) { return a.Raw({0xD9, 0x05}).Word(at); }  // fld dword [at]
  // A float planted at each address, distinct and off the round numbers.
  void PlantFloats(uint32_t routineIndex) {
    for (uint32_t k = 0; k < 3; ++k) PlantFloat(FloatOf(routineIndex, k), 1.375f + 0.5f * float(routineIndex) + 0.125f * float(k));
  }
  void PlantFloat(uint32_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PlantU32(at, bits);
  }
  static float FloatAt(uint32_t at) {
    float v;
    memory::CopyFromGuest(&v, at, 4);
    return v;
  }
  static float Expected(uint32_t routineIndex, uint32_t which) {
    return 1.375f + 0.5f * float(routineIndex) + 0.125f * float(which);
  }

  void PlantRelations() {
    // mov eax, [esp + 4]; cmp eax, 1280; jne over; fld behind; over: fld around; ret
    Asm a(kJneOver);
    a.LoadState().Raw({0x3D}).Word(1280);
    size_t over = a.Branch(0x75);
    Fld(a, FloatOf(0, 0));
    a.Bind(over);
    Fld(a, FloatOf(0, 1)).Raw({0xC3});
    Plant(a);
    // mov eax, [esp + 4]; cmp eax, 1280; je to; fld other; ret; to: fld behind; ret
    Asm b(kJeTo);
    b.LoadState().Raw({0x3D}).Word(1280);
    size_t to = b.Branch(0x74);
    Fld(b, FloatOf(1, 2)).Raw({0xC3});
    b.Bind(to);
    Fld(b, FloatOf(1, 0)).Raw({0xC3});
    Plant(b);
    // cmp eax, 640; jbe over (unsigned), cmp eax, 641; jb over, cmp eax, 640; jle over (signed)
    const std::pair<uint32_t, std::pair<uint32_t, uint8_t>> shapes[] = {
        {kAboveOver, {640, 0x76}}, {kBelowOver, {641, 0x72}}, {kSignedOver, {640, 0x7E}}};
    uint32_t index = 2;
    for (const auto& [at, shape] : shapes) {
      Asm c(at);
      c.LoadState().Raw({0x3D}).Word(shape.first);
      size_t past = c.Branch(shape.second);
      Fld(c, FloatOf(index, 0));
      c.Bind(past);
      Fld(c, FloatOf(index, 1)).Raw({0xC3});
      Plant(c);
      PlantFloats(index++);
    }
    PlantFloats(0);
    PlantFloats(1);
  }

  // A chain of compares of the code with 9 and 10 (je to each case), the case of 10 laid out first.
  void PlantChain() {
    Asm a(kChain);
    a.LoadState().Raw({0x83, 0xF8, 9});
    size_t nine = a.Branch(0x74);
    a.Raw({0x83, 0xF8, 10});
    size_t ten = a.Branch(0x74);
    a.Raw({0xC3});
    a.Bind(ten);
    a.Push(kCaseTexts + 0x10).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3});
    a.Bind(nine);
    a.Push(kCaseTexts).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3});
    Plant(a);
    PlantString(kCaseTexts, "ninth");
    PlantString(kCaseTexts + 0x10, "tenth");
  }

  // A switch over 7, 9, 10 and 12: sub eax, 7; cmp eax, 5; ja out; jmp [table + eax * 4], the table's
  // entries for 8 and 11 one case of their own, its cases laid out in the order 12, 9, 7, 10, 8 or 11.
  void PlantCased() {
    Asm a(kCased);
    a.LoadState().Raw({0x83, 0xE8, 7, 0x83, 0xF8, 5});
    size_t out = a.Branch(0x77);
    a.Raw({0xFF, 0x24, 0x85}).Word(kCaseJumps);
    const uint32_t values[] = {12, 9, 7, 10};
    uint32_t at[13] = {};
    for (uint32_t k = 0; k < 4; ++k) {
      at[values[k]] = a.Here();
      a.Push(kCaseTexts + 0x20 + 0x10 * (values[k] - 7)).Call(kCopy).Raw({0x83, 0xC4, 0x04, 0xC3});
      PlantString(kCaseTexts + 0x20 + 0x10 * (values[k] - 7), ("value" + std::to_string(values[k])).c_str());
    }
    const uint32_t either = a.Here();
    a.Push(kCaseTexts + 0x1C0).Call(kCopy).Raw({0x83, 0xC4, 0x04});
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);
    PlantString(kCaseTexts + 0x1C0, "eighteleven");
    for (uint32_t v = 7; v <= 12; ++v) PlantU32(kCaseJumps + 4 * (v - 7), at[v] ? at[v] : either);
  }

  // The same switch with one copy its cases jump to, each case pushing its text first.
  void PlantCasedShared() {
    Asm a(kCasedShared);
    a.LoadState().Raw({0x83, 0xE8, 7, 0x83, 0xF8, 5});
    size_t out = a.Branch(0x77);
    a.Raw({0xFF, 0x24, 0x85}).Word(kCaseJumps + 0x40);
    const uint32_t values[] = {9, 12, 10, 7};
    uint32_t at[13] = {};
    std::vector<size_t> toCopy;
    for (uint32_t v : values) {
      at[v] = a.Here();
      a.Push(kCaseTexts + 0x80 + 0x10 * (v - 7));
      toCopy.push_back(a.Branch(0xEB));  // jmp short copy
      PlantString(kCaseTexts + 0x80 + 0x10 * (v - 7), ("shared" + std::to_string(v) + "text").c_str());
    }
    for (size_t b : toCopy) a.Bind(b);
    a.Call(kCopy).Raw({0x83, 0xC4, 0x04});
    a.Bind(out);
    const uint32_t way = a.Here();
    a.Raw({0xC3});
    Plant(a);
    for (uint32_t v = 7; v <= 12; ++v) PlantU32(kCaseJumps + 0x40 + 4 * (v - 7), at[v] ? at[v] : way);
  }

  // A word tested for 0 (the wide flag, the second argument) and the first for 1280: a read behind
  // the flag's other than 0 and 1280, one behind 0 and 1280, one behind neither.
  void PlantTwoFacts() {
    Asm a(kTwoFacts);
    a.LoadState().Raw({0x83, 0x7C, 0x24, 0x08, 0x00});  // cmp dword [esp + 8], 0
    size_t narrow = a.Branch(0x74);
    a.Raw({0x3D}).Word(1280);
    size_t notWide1280 = a.Branch(0x75);
    Fld(a, FloatOf(5, 0)).Raw({0xC3});
    a.Bind(narrow);
    a.Raw({0x3D}).Word(1280);
    size_t six40 = a.Branch(0x75);
    Fld(a, FloatOf(5, 1)).Raw({0xC3});
    a.Bind(six40);
    a.Bind(notWide1280);
    Fld(a, FloatOf(5, 2)).Raw({0xC3});
    Plant(a);
    PlantFloats(5);
  }

  // The width read into edx from a table of modes and compared with 1280 (je to the scale's read), or
  // the table's word compared as it is with 640 (jle past it): either way the width is above 640.
  void PlantThreaded() {
    Asm a(kThreaded);
    a.LoadState().Raw({0x8B, 0x14, 0x85}).Word(kModes);  // mov edx, [modes + eax * 4]
    a.Raw({0x81, 0xFA}).Word(1280);                      // cmp edx, 1280
    size_t wide = a.Branch(0x74);
    a.Raw({0x81, 0x3C, 0x85}).Word(kModes).Word(640);    // cmp dword [modes + eax * 4], 640
    size_t narrow = a.Branch(0x7E);
    a.Bind(wide);
    Fld(a, FloatOf(6, 0));
    a.Bind(narrow);
    Fld(a, FloatOf(6, 1)).Raw({0xC3});
    Plant(a);
    PlantFloats(6);
  }

  // cmp eax, 9; jne out; fld first; then both words that held 9 written (the argument's stack word and
  // eax); fld second: only the first read is behind the fact.
  void PlantOverwritten() {
    Asm a(kOverwritten);
    a.LoadState().Raw({0x83, 0xF8, 9});
    size_t out = a.Branch(0x75);
    Fld(a, FloatOf(7, 0));
    a.Raw({0xC7, 0x44, 0x24, 0x04}).Word(0x3D5).Raw({0x8B, 0x44, 0x24, 0x08});  // mov dword [esp + 4], n; mov eax, [esp + 8]
    Fld(a, FloatOf(7, 1));
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);
    PlantFloats(7);
  }

  void PlantPointed() {
    Asm a(kPointed);
    a.LoadState().Raw({0x8D, 0x0C, 0x80, 0x81, 0xC1}).Word(kModeTable);  // lea ecx, [eax + eax * 4]; add ecx, table
    a.Raw({0xC1, 0xE0, 0x02});                                           // shl eax, 2 (the index's other use)
    a.Raw({0x83, 0x79, 0x0C, 0x00});                                     // cmp dword [ecx + 12], 0
    size_t narrow = a.Branch(0x74);
    a.Raw({0x8B, 0x11, 0x81, 0xFA}).Word(640);  // mov edx, [ecx]; cmp edx, 640
    size_t six40 = a.Branch(0x74);
    a.Raw({0x81, 0xFA}).Word(1280);  // cmp edx, 1280
    size_t other = a.Branch(0x75);
    a.Bind(narrow);
    a.Bind(six40);
    a.Bind(other);
    a.Raw({0xC3});
    Plant(a);
    for (uint32_t k = 0; k < 8; ++k) PlantU32(kModeTable + 4 * k, 0x500 + 0x11 * k);
    Asm b(kMovedOver);
    b.Raw({0x8B, 0x15}).Word(kMovedOverWord).Raw({0x8B, 0x54, 0x24, 0x08, 0x81, 0xFA}).Word(1280);  // mov edx, [word]; mov edx, [esp + 8]; cmp edx, 1280
    size_t out = b.Branch(0x75);
    b.Bind(out);
    b.Raw({0xC3});
    Plant(b);
    PlantU32(kMovedOverWord, 0x777);
  }

  // The switch as a lookup table: mov eax, [language]; lea ecx, [eax - 7]; cmp ecx, 9; ja out; push
  // dword [table - 28 + eax * 4]; call copy: the entries for 7..16, each text distinct.
  void PlantLookedUp() {
    Asm a(kLookedUp);
    a.Raw({0xA1}).Word(kLanguageWord).Raw({0x8D, 0x48, 0xF9, 0x83, 0xF9, 0x09});
    size_t out = a.Branch(0x77);
    a.Raw({0xFF, 0x34, 0x85}).Word(kLookupTable - 28).Call(kCopy).Raw({0x83, 0xC4, 0x04});
    a.Bind(out);
    a.Raw({0xC3});
    Plant(a);
    for (uint32_t v = 7; v <= 16; ++v) {
      PlantU32(kLookupTable + 4 * (v - 7), kLookupTexts + 0x10 * v);
      PlantString(kLookupTexts + 0x10 * v, ("entry" + std::to_string(v)).c_str());
    }
  }
};

// Each relation, the read behind it whichever way the branch goes (jne over the read, je to it),
// unsigned and signed, a bound written one higher (jb 641 is above 640), the read some way to which
// did not find it; a read reached both with and
// without the fact, and a stricter fact than the compare found, count for nothing.
TEST_F(WayFactsTest, AReadCountsWhereEveryWayToItFoundTheWordSo) {
  PlantRelations();
  guest::ResolveGameData(Image(), {});
  const std::pair<uint32_t, std::pair<uint32_t, uint32_t>> found[] = {
      {guest::AddressOf(kRfJneOver), {0, 0}}, {guest::AddressOf(kRfJeTo), {1, 0}},
      {guest::AddressOf(kRfJeToOther), {1, 2}}, {guest::AddressOf(kRfAbove), {2, 0}},
      {guest::AddressOf(kRfBelowAsAbove), {3, 0}}, {guest::AddressOf(kRfSigned), {4, 0}}};
  for (const auto& [storage, read] : found) {
    EXPECT_EQ(Source(storage), ElementSource::kLocated) << std::hex << storage;
    EXPECT_EQ(FloatAt(storage), Expected(read.first, read.second)) << std::hex << storage;
  }
  EXPECT_EQ(Source(guest::AddressOf(kRfUnlessAbove)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfUnlessAbove)), Expected(2, 1));
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRfBothWays)), uint32_t(guest::AddressOf(kRfNotAbove641))}) {
    EXPECT_EQ(Source(storage), ElementSource::kStandIn) << std::hex << storage;
    EXPECT_EQ(FloatAt(storage), 0.25f);
  }
  EXPECT_THAT(NoteOf("kRfBothWays"), HasSubstr("where every way to it found a word other than 1280 0 times"));
  EXPECT_THAT(guest::LocatorText(guest::FloatRead(kJneOver, 1).WhereAWordIs(guest::kEqual, 1280).Of(1)),
              HasSubstr("counting only those where every way to it found a word equal to 1280"));
}

// A chain of compares and a jump table's cases (its index adjusted, cases laid out in their own order,
// the cases' pushes going on to one shared call or to their own): the call whose way found the code
// equal to the value; none for a value no way finds, nor for a case two values select.
TEST_F(WayFactsTest, ACompareChainsAndAJumpTablesCasesFindTheValue) {
  PlantChain();
  PlantCased();
  PlantCasedShared();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRfChain), "ninth");
  EXPECT_EQ(Text(kRfChain + 16), "tenth");
  EXPECT_EQ(Text(kRfChain + 32), "chain11");
  EXPECT_EQ(Source(kRfChain + 32), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRfCases), "value7");
  EXPECT_EQ(Text(kRfCases + 16), "value9");
  EXPECT_EQ(Text(kRfCases + 32), "value10");
  EXPECT_EQ(Text(kRfCases + 48), "value12");
  for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Source(kRfCases + 16 * e), ElementSource::kLocated) << e;
  EXPECT_EQ(Source(guest::AddressOf(kRfTwoValuesCase)), ElementSource::kStandIn);
  EXPECT_EQ(Text(guest::AddressOf(kRfTwoValuesCase)), "either");
  EXPECT_EQ(Text(kRfShared), "shared9text");
  EXPECT_EQ(Text(kRfShared + 16), "shared12text");
}

// Two facts of two words (the flag found 0 and the width 1280); a fact found two ways that each imply it (1280 on one way, above 640 on the
// other, of a word moved into a register on one and compared in memory on the other); a fact of a
// word forgotten once the code writes over it; a locator asking more facts than it keeps.
TEST_F(WayFactsTest, FactsMeetWhereWaysMeetAndAreForgottenWhenTheWordIsWritten) {
  PlantTwoFacts();
  PlantThreaded();
  PlantOverwritten();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Source(guest::AddressOf(kRfNarrowAnd1280)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfNarrowAnd1280)), Expected(5, 1));
  EXPECT_EQ(Source(guest::AddressOf(kRf1280Only)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRf1280Only"), HasSubstr("2 times, not 1"));
  EXPECT_EQ(Source(guest::AddressOf(kRfThreeFacts)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRfThreeFacts"), HasSubstr("more than 2 facts of the way"));
  EXPECT_EQ(Source(guest::AddressOf(kRfThreaded)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfThreaded)), Expected(6, 0));
  EXPECT_EQ(Source(guest::AddressOf(kRfOverwritten)), ElementSource::kLocated);
  EXPECT_EQ(FloatAt(guest::AddressOf(kRfOverwritten)), Expected(7, 0));
}

// The word a compare tests against a number is the image's word the register was moved from, through a
// register pointing into a table (the record's field at its offset): the width compared with 1280 is
// the table's first word, the flag compared with 0 the word at +12; a register written over before the
// compare holds no word of the image.
TEST_F(WayFactsTest, TheWordAComparesTestsIsTheImagesWordItWasMovedFrom) {
  PlantPointed();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(TableAt(guest::AddressOf(kRfWidths)), (Table{0x500, 0x511, 0x522, 0x533}));
  EXPECT_EQ(TableAt(guest::AddressOf(kRfFlags)), (Table{0x533, 0x544, 0x555, 0x566}));
  EXPECT_EQ(Source(guest::AddressOf(kRfMovedOver)), ElementSource::kStandIn);
  EXPECT_EQ(TableAt(guest::AddressOf(kRfMovedOver)), (Table{9, 9, 9, 9}));
  EXPECT_THAT(NoteOf("kRfMovedOver"), HasSubstr("holds 0 words of the image compared with 1280"));
  EXPECT_THAT(guest::LocatorText(guest::TestedWord(kPointed, 1280, 1).Of(1)),
              HasSubstr("word 1 of the image's words routine 06005600 compares with 1280"));
}

// A switch a compiler turned into a lookup table read by the word itself: the entry its value selects,
// and nothing for a value the code's bound lets through no entry for.
TEST_F(WayFactsTest, ALookupTableReadByTheWordGivesTheEntryItsValueSelects) {
  PlantLookedUp();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRfLookedUp), "entry9");
  EXPECT_EQ(Text(kRfLookedUp + 16), "entry16");
  EXPECT_EQ(Source(kRfLookedUp + 32), ElementSource::kStandIn);
  EXPECT_EQ(Text(kRfLookedUp + 32), "looked5");
}

}  // namespace game_data_roles_test
