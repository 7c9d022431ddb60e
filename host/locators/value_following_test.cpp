// The value followers: reads of one shape told apart by what the code does with the value (added,
// multiplied, compared, stored, handed to a call, or-ed into a word), through a register, the x87
// stack and the frame's words it is kept in across a loop or a call, by what it is taken with and by
// the field it is stored into, and only where every way on from the read makes the use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "host/locators/locator_testing.h"

namespace value_following_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

// A neighbour that has no locator here, so is not found in the image.
GUEST_STAND_IN_TEXT(kGdMissing, kBlock, 0x1110, "missing");

// Floats a routine reads in the same way but uses otherwise: an offset added, a factor multiplied by
// a result, one negated and added, a limit compared, a word stored, one handed to a call on the x87
// stack, a factor saved on the stack across a call and multiplied after it by a float of a fixed
// address, a word pushed as it is, and a word moved into a register and stored into a record's field.
constexpr uint32_t kTold = kCode + 0xB000, kToldCallee = kCode + 0xB400;
constexpr uint32_t kAdd = kReadOnly + 0xB00, kFactor = kReadOnly + 0xB04, kTurned = kReadOnly + 0xB08,
                   kLimit = kReadOnly + 0xB0C, kKept = kReadOnly + 0xB10, kHandedOn = kReadOnly + 0xB14,
                   kSaved = kReadOnly + 0xB18, kPushed = kReadOnly + 0xB1C, kMovedWord = kReadOnly + 0xB20;
GUEST_STAND_IN_VALUE(float, kGdAdded, kBlock, 0x1C00, 1.0f);
GUEST_LOCATE(kGdAdded, 0, guest::FloatRead(kTold, 1).For(guest::kAdded));
GUEST_STAND_IN_VALUE(float, kGdFactor, kBlock, 0x1C04, 1.0f);
GUEST_LOCATE(kGdFactor, 0, guest::FloatRead(kTold, 1).For(guest::kMultiplied).By(guest::kByResult));
GUEST_STAND_IN_VALUE(float, kGdSubtracted, kBlock, 0x1C08, 1.0f);
GUEST_LOCATE(kGdSubtracted, 0, guest::FloatRead(kTold, 1).For(guest::kSubtracted));
GUEST_STAND_IN_VALUE(float, kGdCompared, kBlock, 0x1C0C, 1.0f);
GUEST_LOCATE(kGdCompared, 0, guest::FloatRead(kTold, 1).For(guest::kCompared));
GUEST_STAND_IN_VALUE(float, kGdSavedFactor, kBlock, 0x1C10, 1.0f);
GUEST_LOCATE(kGdSavedFactor, 0, guest::FloatRead(kTold, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdMovedAndKept, kBlock, 0x1C30, 1u);
GUEST_LOCATE(kGdMovedAndKept, 0, guest::WordRead(kTold, 1).For(guest::kStored).IntoField(0x28).Of(1));
GUEST_STAND_IN_VALUE(float, kGdKeptWord, kBlock, 0x1C14, 1.0f);
GUEST_LOCATE(kGdKeptWord, 0, guest::WordRead(kTold, 1).For(guest::kStored).OtherThan(guest::AddressOf(kGdMovedAndKept)).Of(1));
GUEST_STAND_IN_VALUE(float, kGdArgument, kBlock, 0x1C24, 1.0f);
GUEST_LOCATE(kGdArgument, 0, guest::CallArgumentWord(kTold, kToldCallee, 1, 0).InTheOrderTheyRun());
GUEST_STAND_IN_VALUE(float, kGdPushedWord, kBlock, 0x1C1C, 1.0f);
GUEST_LOCATE(kGdPushedWord, 0, guest::WordRead(kTold, 1).For(guest::kHanded).OtherThan(guest::AddressOf(kGdArgument)).Of(1));
GUEST_STAND_IN_VALUE(float, kGdHandedWord, kBlock, 0x1C18, 1.0f);
GUEST_LOCATE(kGdHandedWord, 0, guest::WordRead(kTold, 1).For(guest::kHanded).OtherThan(guest::AddressOf(kGdPushedWord)).Of(1));
// Of the two words stored, the first in code order: refused.
GUEST_STAND_IN_VALUE(float, kGdStoredOnly, kBlock, 0x1C20, 1.0f);
GUEST_LOCATE(kGdStoredOnly, 0, guest::WordRead(kTold, 1).For(guest::kStored).Of(2));
GUEST_STAND_IN_VALUE(float, kGdBesideArgument, kBlock, 0x1C28, 1.0f);
GUEST_LOCATE(kGdBesideArgument, 0,
             guest::WordRead(kTold, 1).For(guest::kHanded).Of(1).OtherThan(guest::AddressOf(kGdArgument)));
GUEST_STAND_IN_VALUE(float, kGdBesideMissing, kBlock, 0x1C2C, 1.0f);
GUEST_LOCATE(kGdBesideMissing, 0, guest::WordRead(kTold, 1).OtherThan(guest::AddressOf(kGdMissing)));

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

// A product whose factor is read on every way while each side of a test reads its own value.
constexpr uint32_t kFactorJoined = kCode + 0xF180, kFactorDiscarding = kCode + 0xF200;
constexpr uint32_t kSideWide = kReadOnly + 0x100C, kSideStandard = kReadOnly + 0x1010,
                   kSideFactor = kReadOnly + 0x1014;
GUEST_STAND_IN_VALUE(float, kGdJoinedFactor, kBlock, 0x93AC, 1.0f);
GUEST_LOCATE(kGdJoinedFactor, 0, guest::FloatRead(kFactorJoined, 1).For(guest::kMultiplied).OnEveryPath().Of(1));
GUEST_STAND_IN_VALUE(float, kGdDiscardingFactor, kBlock, 0x93B0, 1.0f);
GUEST_LOCATE(kGdDiscardingFactor, 0,
             guest::FloatRead(kFactorDiscarding, 1).For(guest::kMultiplied).OnEveryPath().Of(1));
GUEST_STAND_IN_VALUE(float, kGdFactorAnyWay, kBlock, 0x93B4, 1.0f);
GUEST_LOCATE(kGdFactorAnyWay, 0, guest::FloatRead(kFactorJoined, 1).For(guest::kMultiplied).Of(1));

// Floats a routine takes into a step of another kind (a square root, a rounding, a sine) and then
// squares the step's result: the float itself is taken by that step, not multiplied; a float the
// same routine squares as it is, read after them, is.
constexpr uint32_t kTakenOtherwise = kCode + 0xF800;
constexpr uint32_t kRooted = kReadOnly + 0xF800, kRounded = kReadOnly + 0xF804, kSined = kReadOnly + 0xF808,
                   kMultipliedAsItIs = kReadOnly + 0xF80C;
GUEST_STAND_IN_VALUE(float, kGdTakenOtherwise, kBlock, 0x9600, 1.0f);
GUEST_LOCATE(kGdTakenOtherwise, 0, guest::FloatRead(kTakenOtherwise, 1).For(guest::kMultiplied).Of(1));

class ValueFollowingTest : public locator_testing::LocatorTest {
};

// The floats and words of one routine, read in the same way, told apart by what the code does with
// each: every one is found whatever its place among the others.
TEST_F(ValueFollowingTest, ReadsOfOneShapeAreToldApartByWhatTheCodeDoesWithThem) {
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
  code.Raw({0x89, 0x4E, 0x28}).Ret();                                // mov [esi + 0x28], ecx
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
  EXPECT_EQ(kGdFactor(), 2.5f);  // read after the offset, multiplied by the sum
  EXPECT_EQ(kGdSubtracted(), 3.75f);  // negated, then added
  EXPECT_EQ(kGdCompared(), 4.5f);
  EXPECT_EQ(kGdSavedFactor(), 7.75f);  // kept on the stack over a call, then multiplied by the variable
  EXPECT_EQ(kGdKeptWord(), 5.25f);     // stored, and not into the record's field
  EXPECT_EQ(kGdHandedWord(), 6.5f);    // a float argument is a read of its word
  EXPECT_EQ(kGdPushedWord(), 8.125f);
  EXPECT_EQ(kGdMovedAndKept(), 0x1234567u);  // moved into a register and stored into the field
  EXPECT_EQ(kGdStoredOnly(), 1.0f);
  EXPECT_TRUE(LogContains("kGdStoredOnly stays a stand-in (1): routine 0400B000 reads 2 distinct places of the image's "
                          "read-only data by word read (the values stored); which one is meant is told only by their "
                          "order in the code, which a compiler chooses"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdArgument(), 6.5f);
  EXPECT_EQ(kGdBesideArgument(), 8.125f);  // the handed word that is not the call argument's
  EXPECT_EQ(kGdBesideMissing(), 1.0f);
  EXPECT_TRUE(LogContains("kGdBesideMissing stays a stand-in (1): kGdMissing, which this locator tells its value from, "
                          "was not found in the image"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kTold, 2).For(guest::kMultiplied | guest::kCompared).Of(2)),
            "float read 2 of routine 0400B000 (of 2), counting only the values multiplied or compared");
  EXPECT_EQ(guest::LocatorText(guest::WordRead(kTold, 1).OtherThan(guest::AddressOf(kGdArgument))),
            "word read 1 of routine 0400B000, not where kGdArgument was found");
}

// Factors a compiler reads once before a loop and keeps in words of its frame, and neighbours read
// where they are used: each is followed to the loads of its word along the routine's paths (through
// a call whose callee removes its arguments, which the code makes room for again), and told by its
// step, its partner there and its sign; a load of a word written over is none of the value's.
TEST_F(ValueFollowingTest, FactorsKeptInTheFrameForALoopAreToldByWhatTheLoopDoesWithThem) {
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
                          "float read (the values multiplied) (taken with a whole number) beside its use of the "
                          "number 0x5A 0 times; this locator wants number 1"))
      << log;
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kLooped, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).TurnedRound()),
            "float read 1 of routine 0400D000, counting only the values multiplied and taken with a whole number, "
            "turned round first");
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kLooped, 2).By(guest::kByFixedWord | guest::kByResult).NotTurned()),
            "float read 2 of routine 0400D000, counting only the values taken with a float at a fixed address or a "
            "result worked out, not turned round");
}

// A scale kept on the x87 stack across a loop is followed through it to the loop's use; a value of
// the image the program knows the address of is not the scale's neighbour's to lend; a constant read
// twice counts once at its address; and a locator that tells its value from a neighbour's runs
// after the neighbour's, wherever that is declared.
TEST_F(ValueFollowingTest, AScaleHeldOnTheX87StackAcrossALoopIsFollowedToItsUse) {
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
                          "float read (the values multiplied) (taken with a whole number) at distinct addresses 2 "
                          "times, not 1"))
      << log;
  // Two reads of one address count once where only so the count is the one asked for.
  EXPECT_EQ(kGdHeldEach(), 2.75f) << log;
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kHeld, 1).OtherThanKnown().OfDistinct(2)),
            "float read 1 of routine 0400D800 (of 2), not the values declared at their image addresses, counting "
            "distinct addresses");
}

// A factor is told by the argument it multiplies, whichever of the two the code reads first; a
// neighbour by leaving it out; and a locator that leaves out both finds nothing.
TEST_F(ValueFollowingTest, AFactorIsToldByTheArgumentItMultiplies) {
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
                          "by float read (the values multiplied) 0 times, not 1"))
      << log;
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kHandedScale, 1).By(guest::kByArgument).OtherThan(guest::AddressOf(
                kGdArgumentFactor)).OtherThan(guest::AddressOf(kGdProductFactor))),
            "float read 1 of routine 0400E700, counting only the values taken with an argument the routine is "
            "handed, not where kGdArgumentFactor was found nor where kGdProductFactor was found");
}

// A value kept in a word of a frame the routine's frame pointer addresses is followed to its loads
// there (the machine knows ebp as the entry's stack pointer less 4), along the loop's path; a word
// written over by a number before it is loaded again no longer holds the value saved in it.
TEST_F(ValueFollowingTest, AValueSavedInTheFrameIsFollowedThroughTheFramePointer) {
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
                          "float read (the values multiplied) 1 times, not 2"))
      << log;
}

// Neighbours stored into fields of one record are told by the field, whether the record is reached
// through a register or is one of a table the program declares; a table it does not declare
// leaves the field unknown.
TEST_F(ValueFollowingTest, ValuesStoredIntoARecordAreToldByTheirField) {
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

// The factor of a product whichever of two values the routine multiplies: read on every way through
// it, where each of the two is read on one side of the test (laid out after the product, or the one
// loaded first and dropped on the other side); the two sides' values are multiplied too.
TEST_F(ValueFollowingTest, AReadOnEveryWayIsToldFromTheReadsOfEachSideOfATest) {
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
                          "data by float read (the values multiplied) "))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kFactorJoined, 1).For(guest::kMultiplied).OnEveryPath().Of(1)),
            "float read 1 of routine 0400F180 (of 1), counting only the reads every way through the routine "
            "makes, counting only the values multiplied");
}

// A float taken into a square root, a rounding or a sine is taken there: the steps after it take
// the result, so the product of the root is no use of the float.
TEST_F(ValueFollowingTest, AFloatTakenIntoARootARoundingOrASineIsNotFollowedPastIt) {
  Code code;
  for (const auto& [value, step] : {std::pair{kRooted, uint8_t(0xFA)}, {kRounded, uint8_t(0xFC)}, {kSined, uint8_t(0xFE)}})
    code.LoadFloat(value).Raw({0xD9, step, 0xD8, 0xC8, 0xDD, 0xD8});  // fld; fsqrt/frndint/fsin; fmul st0, st0; fstp st0
  code.LoadFloat(kMultipliedAsItIs).Raw({0xD8, 0xC8, 0xDD, 0xD8}).Ret();
  PlantBytes(kTakenOtherwise, code.bytes);
  PlantF32(kRooted, 2.5f);
  PlantF32(kRounded, 3.5f);
  PlantF32(kSined, 4.5f);
  PlantF32(kMultipliedAsItIs, 6.25f);
  guest::ResolveGameData(Image(), {});
  // Of the four reads only the last float is multiplied (by itself) as it is.
  EXPECT_EQ(kGdTakenOtherwise(), 6.25f);
  EXPECT_EQ(Source(guest::AddressOf(kGdTakenOtherwise)), ElementSource::kLocated);
}

}  // namespace value_following_test

namespace value_following_roles_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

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

class ValueFollowingRolesTest : public locator_testing::LocatorTest {
 protected:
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
};

// The register methods and the dirty masks, whichever branch comes first: each table is the one whose
// entry the code hands to a call or ors into a word, read by an index the code keeps below its count.
TEST_F(ValueFollowingRolesTest, TablesReadByOneIndexAreToldApartByWhatTheirEntriesAreFor) {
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

}  // namespace value_following_roles_test
