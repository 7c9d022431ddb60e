// The reading of a routine's code: a routine placed apart behind a jump at its entry is read where the
// jump goes, and a call of a routine the program does not bind removes what its returns remove.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/locators/code_reading.h"
#include "host/locators/locator_testing.h"
#include "host/runtime/contracts.h"

namespace code_reading_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

// A routine placed apart: its entry a jump to its code in free code past its span; a routine whose
// whole code is a tail call of another; and one whose entry jumps to code that holds no reference.
constexpr uint32_t kPlacedApart = kCode + 0x900, kPlacedBody = kCode + 0x30000, kTailCalling = kCode + 0xA00,
                   kTailCallee = kCode + 0x31000, kJumpingToNothing = kCode + 0xB00, kNothing = kCode + 0x32000;
constexpr uint32_t kApartText = kReadOnly + 0x900, kTailText = kReadOnly + 0x910;
GUEST_STAND_IN_TEXTS(kRlApart, kBlock, 0x400, 16, "apart", "tail", "nothing");
GUEST_LOCATE(kRlApart, 0, guest::PushedAddress(kPlacedApart, 1).Of(1));
GUEST_LOCATE(kRlApart, 1, guest::PushedAddress(kTailCalling, 1).ThroughCall(1, 1));
GUEST_LOCATE(kRlApart, 2, guest::PushedAddress(kJumpingToNothing, 1));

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
// The same across a call of a routine the program binds, whose code the image does not hold: its
// binding says whether the call removes its argument (as stdcall does) or leaves it to the caller.
constexpr uint32_t kAcrossBoundRemover = kCode + 0x20C00, kAcrossBoundLeaver = kCode + 0x20C40;
constexpr uint32_t kBoundRemover = kCode + 0x20C80, kBoundLeaver = kCode + 0x20C90;
GUEST_STAND_IN_VALUE(float, kRlAcrossBoundRemover, kBlock, 0x20C0, 0.5f);
GUEST_LOCATE(kRlAcrossBoundRemover, 0, guest::FloatRead(kAcrossBoundRemover, 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kRlAcrossBoundLeaver, kBlock, 0x20C4, 0.5f);
GUEST_LOCATE(kRlAcrossBoundLeaver, 0, guest::FloatRead(kAcrossBoundLeaver, 1).For(guest::kCompared).Of(1));

// A routine whose last float lies past the span a walk reads: its path there is cut, and the locator
// of that float fails with the reason rather than taking an earlier one as the last.
constexpr uint32_t kLong = kCode + 0x21000, kLongFloats = kReadOnly + 0x8200;
GUEST_STAND_IN_VALUE(float, kRlLongLast, kBlock, 0x20D0, 0.5f);
GUEST_LOCATE(kRlLongLast, 0, guest::FloatRead(kLong, 1).FromLast());

// A routine that hands a text to the first of its calls into long routines: each call goes into a
// chain of kChainSteps one-byte steps ending in a return, at an entry of its own, so that the
// routine's search reads, besides the routine, each callee's code from its entry to the chain's
// return (for what the call removes). One routine's search reads exactly the bound's count of
// instructions, the other's one more.
constexpr uint32_t kChain = kCode + 0x34000, kAtTheBound = kCode + 0x36000, kPastTheBound = kCode + 0x36400;
constexpr uint32_t kChainSteps = 8000, kChainCalls = 51;
constexpr uint32_t kBoundText = kReadOnly + 0x9400;
GUEST_STAND_IN_TEXTS(kRlSearchBound, kBlock, 0xE200, 16, "atbound", "pastbound");
GUEST_LOCATE(kRlSearchBound, 0, guest::PushedAddress(kAtTheBound, 1).Of(1));
GUEST_LOCATE(kRlSearchBound, 1, guest::PushedAddress(kPastTheBound, 1).Of(1));

// Two routines that hand a text to a call and run on through a stretch of one-byte steps to their
// return: one of exactly as many instructions as a walk reads, the other of one more. The first is
// read; the second is refused with its reason, and nothing of the part its walk read is taken.
constexpr uint32_t kWalkAtTheBound = kCode + 0x38000, kWalkPastTheBound = kCode + 0x3C000;
constexpr uint32_t kWalkBoundText = kReadOnly + 0x9600;
GUEST_STAND_IN_TEXTS(kRlWalkBound, kBlock, 0xE300, 16, "atwalkbound", "pastwalkbound");
GUEST_LOCATE(kRlWalkBound, 0, guest::PushedAddress(kWalkAtTheBound, 1).Of(1));
GUEST_LOCATE(kRlWalkBound, 1, guest::PushedAddress(kWalkPastTheBound, 1).Of(1));

class CodeReadingTest : public locator_testing::LocatorTest {
 protected:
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
};

// A routine whose entry is a jump to code past its span is read there; one whose code is only a
// tail call keeps its reading through the call; a jump to code that refers to nothing says both
// readings.
TEST_F(CodeReadingTest, ARoutinePlacedApartIsReadWhereItsEntrysJumpGoes) {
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

TEST_F(CodeReadingTest, AFloatSavedAcrossACallIsFollowedWhereTheCalleesReturnsRemoveItsArguments) {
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
  caller(kAcrossBoundRemover, kBoundRemover, kSavedFloats + 12, false);
  caller(kAcrossBoundLeaver, kBoundLeaver, kSavedFloats + 16, true);
  Plant(Asm(kRemover).Raw({0xC2, 0x04, 0x00}));                                    // ret 4
  Plant(Asm(kLeaver).Raw({0xC3}));                                                 // ret
  Plant(Asm(kMixed).Raw({0x85, 0xC0, 0x74, 0x03, 0xC2, 0x08, 0x00, 0xC2, 0x04, 0x00}));  // ret 8, or ret 4
  static const bool bound = [] {
    contracts::Contract removes, leaves;
    removes.stackBytes = leaves.stackBytes = 4;
    removes.calleePops = true;
    contracts::RecordBinding(kBoundRemover, removes, "TestBoundRemover", "title/test/bound_remover.cpp", 1);
    contracts::RecordBinding(kBoundLeaver, leaves, "TestBoundLeaver", "title/test/bound_leaver.cpp", 1);
    return true;
  }();
  ASSERT_TRUE(bound);
  const float values[] = {2.25f, -3.75f, 6.125f, 1.625f, -7.5f};
  for (uint32_t k = 0; k < 5; ++k) {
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
  EXPECT_EQ(kRlAcrossBoundRemover(), 1.625f);
  EXPECT_EQ(Source(guest::AddressOf(kRlAcrossBoundRemover)), ElementSource::kLocated);
  EXPECT_EQ(kRlAcrossBoundLeaver(), -7.5f);
  EXPECT_EQ(Source(guest::AddressOf(kRlAcrossBoundLeaver)), ElementSource::kLocated);
}

TEST_F(CodeReadingTest, ARoutineRunningPastTheSpanTheWalkReadsFailsWithItsReason) {
  // +0 fld [first]; +6 jmp +0xFFF0; +FFF0 fld [second]; +FFF6 ten nops; +10000 fld [last]; faddp; ret
  Asm head(kLong);
  head.Raw({0xD9, 0x05}).Word(kLongFloats).Jump(kLong + 0xFFF0);
  Plant(head);
  Asm tail(kLong + 0xFFF0);
  tail.Raw({0xD9, 0x05}).Word(kLongFloats + 4).Raw({0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90});
  tail.Raw({0xD9, 0x05}).Word(kLongFloats + 8).Raw({0xDE, 0xC1, 0xC3});
  Plant(tail);
  ASSERT_EQ(tail.Here(), kLong + 0x10009);
  for (uint32_t k = 0; k < 3; ++k) PlantU32(kLongFloats + 4 * k, 0x40100000u + 0x1000u * k);  // 2.25, 2.28, 2.31
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kRlLongLast(), 0.5f);
  EXPECT_EQ(Source(guest::AddressOf(kRlLongLast)), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlLongLast"), HasSubstr("routine 06021000 runs past the 65536 bytes the walk reads (on at "
                                               "06031000), so what it does there is not known"));
}

// A locator's search is bounded as a whole, not only each walk: the instructions of the routines it
// reads and of those whose code it reads for what their calls remove, each once. At the bound it
// finds its value; one instruction past it, it finds nothing and says why.
TEST_F(CodeReadingTest, ALocatorsSearchReadsAtMostTheBoundsInstructions) {
  std::vector<uint8_t> chain(kChainSteps, 0x90);  // nop ...
  chain.push_back(0xC3);                          // ret
  PlantBytes(kChain, chain);
  // The routine: push text; call entry 0; add esp, 4; call entries 1 to 50; ret: 54 instructions.
  // The chain from the step at `offset` on: kChainSteps - offset steps and the return.
  auto steps = [](uint32_t offset) { return kChainSteps + 1 - offset; };
  const size_t most = guest::locators::Reading::kMostInstructionsSearched;
  size_t read = 3 + kChainCalls;
  for (uint32_t k = 0; k + 1 < kChainCalls; ++k) read += steps(k);
  ASSERT_LT(read, most);
  ASSERT_LE(most - read, kChainSteps + 1 - kChainCalls);
  const uint32_t lastAtTheBound = kChainSteps + 1 - uint32_t(most - read);
  for (const auto& [at, last] : {std::pair{kAtTheBound, lastAtTheBound}, {kPastTheBound, lastAtTheBound - 1}}) {
    Asm a(at);
    a.Push(kBoundText).Call(kChain).Raw({0x83, 0xC4, 0x04});
    for (uint32_t k = 1; k + 1 < kChainCalls; ++k) a.Call(kChain + k);
    a.Call(kChain + last).Raw({0xC3});
    Plant(a);
  }
  PlantString(kBoundText, "boundtext");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlSearchBound), "boundtext");
  EXPECT_EQ(Source(kRlSearchBound), ElementSource::kLocated);
  EXPECT_EQ(Text(kRlSearchBound + 16), "pastbound");
  EXPECT_EQ(Source(kRlSearchBound + 16), ElementSource::kStandIn);
  EXPECT_THAT(NoteOf("kRlSearchBound[1]"),
              HasSubstr("the search for its pushed address walked more than " + std::to_string(most) +
                        " instructions of the title's code"));
}

// A walk reads at most its bound's count of instructions: a routine of that many is read whole; one
// of one more is refused, the locator finding nothing and saying so, never taking what the walk read
// before it stopped as the whole routine.
TEST_F(CodeReadingTest, AWalkReadsAtMostTheBoundsInstructionsAndRefusesALongerRoutine) {
  const size_t most = guest::LocatorWalkLimits(Image(), nullptr, nullptr).maxInstructions;
  ASSERT_LT(most + 8, size_t(kWalkPastTheBound - kWalkAtTheBound));
  for (const auto& [at, instructions] : {std::pair{kWalkAtTheBound, most}, {kWalkPastTheBound, most + 1}}) {
    // push text; call the finder; add esp, 4; nop ...; ret
    Asm a(at);
    a.Push(kWalkBoundText).Call(kFinder).Raw({0x83, 0xC4, 0x04});
    for (size_t k = 0; k + 4 < instructions; ++k) a.Raw({0x90});
    a.Raw({0xC3});
    Plant(a);
  }
  PlantString(kWalkBoundText, "walkboundtext");
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlWalkBound), "walkboundtext");
  EXPECT_EQ(Source(kRlWalkBound), ElementSource::kLocated);
  EXPECT_EQ(Text(kRlWalkBound + 16), "pastwalkbound");
  EXPECT_EQ(Source(kRlWalkBound + 16), ElementSource::kStandIn);
  char reason[96];
  std::snprintf(reason, sizeof reason, "the code of routine %08X runs past %zu instructions", kWalkPastTheBound, most);
  EXPECT_THAT(NoteOf("kRlWalkBound[1]"), HasSubstr(reason));
}

}  // namespace code_reading_test
