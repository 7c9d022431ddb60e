// Numbers the code writes into its instructions: compared with, stored into a record's field, handed
// to a call, the dividend a division takes, and the offset of a record's byte the code tests for a mask.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "host/locators/locator_testing.h"
#include "host/runtime/memory.h"

namespace instruction_numbers_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

// A routine that writes whole numbers of the game's into its instructions: compared with, stored
// into a record's field, handed to a call; beside them numbers of other roles and places. Numbers of
// one role are told apart by the ranges their meanings keep (a bound of a count, a negative limit, a
// small count) or by the neighbours found beside them.
constexpr uint32_t kNumbers = kCode + 0xC000, kBigNumber = kCode + 0xC100, kNumberGlobal = kWritable + 0x600;
GUEST_STAND_IN_VALUE(uint32_t, kGdBound, kBlock, 0x2B00, 11u);
GUEST_LOCATE(kGdBound, 0, guest::ComparedNumber(kNumbers, 1).Among(0x10000, 0x100000).Of(1));
GUEST_STAND_IN_VALUE(int32_t, kGdLimit, kBlock, 0x2B04, 12);
GUEST_LOCATE(kGdLimit, 0, guest::ComparedNumber(kNumbers, 1).Among(-100.0, -1.0).Of(1));
GUEST_STAND_IN_VALUE(int32_t, kGdAfterBound, kBlock, 0x2B08, 13);
GUEST_LOCATE(kGdAfterBound, 0,
             guest::ComparedNumber(kNumbers, 1).OtherThan(guest::AddressOf(kGdBound)).OtherThan(guest::AddressOf(kGdLimit)).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdField, kBlock, 0x2B0C, 14u);
GUEST_LOCATE(kGdField, 0, guest::StoredNumber(kNumbers, 0x10, 1).Among(0.0, 0x40).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdSecondField, kBlock, 0x2B10, 15u);
GUEST_LOCATE(kGdSecondField, 0, guest::StoredNumber(kNumbers, 0x10, 1).Among(0x41, 0x100).Of(1));
GUEST_STAND_IN_VALUE(int32_t, kGdRegister, kBlock, 0x2B14, 16);
GUEST_LOCATE(kGdRegister, 0, guest::CallArgumentNumber(kNumbers, kFinder, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_VALUE(uint32_t, kGdCount, kBlock, 0x2B18, 17u);
GUEST_LOCATE(kGdCount, 0, guest::CallArgumentNumber(kNumbers, kFinder, 1, 1).InTheOrderTheyRun().Within(1.0, 4096.0));
// Numbers a locator of the kind does not take, each for a reason of its own.
GUEST_STAND_IN_VALUE(uint32_t, kGdReadArgument, kBlock, 0x2B1C, 18u);
GUEST_LOCATE(kGdReadArgument, 0, guest::CallArgumentNumber(kNumbers, kFinder, 2, 0).InTheOrderTheyRun());
GUEST_STAND_IN_VALUE(float, kGdFloatNumber, kBlock, 0x2B20, 19.0f);
GUEST_LOCATE(kGdFloatNumber, 0, guest::ComparedNumber(kNumbers, 1).Among(0.0, 10.0).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdBigNumber, kBlock, 0x2424, 20u);
GUEST_LOCATE(kGdBigNumber, 0, guest::ComparedNumber(kBigNumber, 1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(uint32_t, kGdNumberByOrder, kBlock, 0x2430, 23u);
GUEST_LOCATE(kGdNumberByOrder, 0, guest::ComparedNumber(kNumbers, 2).Of(3));
GUEST_STAND_IN_VALUE(uint32_t, kGdThirdField, kBlock, 0x2428, 21u);
GUEST_LOCATE(kGdThirdField, 0, guest::StoredNumber(kNumbers, 0x10, 3));
GUEST_STAND_IN_VALUE(uint16_t, kGdNarrow, kBlock, 0x242C, 22);
GUEST_LOCATE(kGdNarrow, 0, guest::StoredNumber(kNumbers, 0x14, 1));

class InstructionNumbersTest : public locator_testing::LocatorTest {
};

// Whole numbers an instruction holds, told by their role: the compares' bounds (an imm8 one
// sign-extended), the stores into a record's field at its offset (not into the frame, a global
// or another field), a call's arguments pushed as numbers; and the numbers a locator does not take.
TEST_F(InstructionNumbersTest, ANumberTheCodeWritesIntoAnInstructionIsFoundByItsRole) {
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
  PlantBytes(kBigNumber, Code().Raw({0x3D}).Word(0x12345).Ret().bytes);  // cmp eax, 0x12345
  PlantBytes(kFinder, Code().Ret().bytes);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdBound(), 0x12345u) << log;
  EXPECT_EQ(kGdLimit(), -7) << log;
  EXPECT_EQ(kGdAfterBound(), 3) << log;  // the compare that is neither the bound's nor the limit's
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
  EXPECT_EQ(kGdNumberByOrder(), 23u);
  EXPECT_TRUE(LogContains("kGdNumberByOrder stays a stand-in (23): routine 0400C000 holds 3 distinct numbers of the kind "
                          "(number compared with); which one is meant is told only by their order in the code, which a "
                          "compiler chooses")) << log;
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

}  // namespace instruction_numbers_test

namespace instruction_numbers_roles_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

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

// Numbers of a record's layout in the instructions that reach its fields.
// Routines that test a record's flag bits 0x40: as a byte in memory (beside a test of another mask, of
// the frame and a second test of the same byte), a 16-bit and a 32-bit word with the mask shifted, the
// byte moved into a register first (and, in a routine of its own, and-ed rather than tested), the
// second byte of a register a word was moved into; and tests no locator takes (a mask with other bits,
// a register loaded on another run of code or overwritten after its load), and a routine that tests
// two fields, of which the second in code order is refused.
constexpr uint32_t kFlagByte = kCode + 0x30000, kFlagWord = kCode + 0x30100, kFlagDword = kCode + 0x30200,
                   kFlagLoaded = kCode + 0x30300, kFlagHigh = kCode + 0x30400, kFlagNone = kCode + 0x30500,
                   kFlagTwo = kCode + 0x30600, kFlagAnded = kCode + 0x30380, kFlagGlobal = kWritable + 0xF00;
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagByte, kBlock, 0xE000, 1u);
GUEST_LOCATE(kRlFlagByte, 0, guest::TestedField(kFlagByte, 0x40, 1).Of(1).Within(0.0, 255.0));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagWord, kBlock, 0xE004, 1u);
GUEST_LOCATE(kRlFlagWord, 0, guest::TestedField(kFlagWord, 0x40, 1).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagDword, kBlock, 0xE008, 1u);
GUEST_LOCATE(kRlFlagDword, 0, guest::TestedField(kFlagDword, 0x40, 1).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagLoaded, kBlock, 0xE00C, 1u);
GUEST_LOCATE(kRlFlagLoaded, 0, guest::TestedField(kFlagLoaded, 0x40, 1).Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kRlFlagAnded, kBlock, 0xE010, 1u);
GUEST_LOCATE(kRlFlagAnded, 0, guest::TestedField(kFlagAnded, 0x40, 1).Of(1));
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

class InstructionNumbersRolesTest : public locator_testing::LocatorTest {
};

TEST_F(InstructionNumbersRolesTest, AFlagByteIsFoundByTheFieldTheCodeTestsForItsMask) {
  Plant(Asm(kFlagByte).Raw({0xF6, 0x46, 0x2D, 0x80,          // test byte [esi+0x2D], 0x80: another mask
                            0xF6, 0x44, 0x24, 0x11, 0x40,    // test byte [esp+0x11], 0x40: the frame
                            0xF6, 0x41, 0x23, 0x40,          // test byte [ecx+0x23], 0x40
                            0xF6, 0x41, 0x23, 0x40, 0xC3})); // the same again
  Plant(Asm(kFlagWord).Raw({0x66, 0xF7, 0x42, 0x36, 0x00, 0x40, 0xC3}));         // test word [edx+0x36], 0x4000
  Plant(Asm(kFlagDword).Raw({0xF7, 0x43, 0x3C, 0x00, 0x00, 0x40, 0x00, 0xC3}));  // test dword [ebx+0x3C], 0x400000
  Plant(Asm(kFlagLoaded).Raw({0x0F, 0xB6, 0x47, 0x19,   // movzx eax, byte [edi+0x19]
                              0xA8, 0x40, 0xC3}));      // test al, 0x40
  Plant(Asm(kFlagAnded).Raw({0x0F, 0xB6, 0x56, 0x2A,    // movzx edx, byte [esi+0x2A]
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
      {guest::AddressOf(kRlFlagAnded), 0x2A},  {guest::AddressOf(kRlFlagHigh), 0x51}};
  for (const auto& [storage, offset] : found) {
    EXPECT_EQ(memory::Load32(storage), offset) << std::hex << storage << log;
    EXPECT_EQ(Source(storage), ElementSource::kLocated) << std::hex << storage;
  }
  EXPECT_THAT(NoteOf("kRlFlagByte"), HasSubstr("read from the instruction at 06030009: 35"));
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRlFlagNone)), uint32_t(guest::AddressOf(kRlFlagOfTwo)),
                           uint32_t(guest::AddressOf(kRlFlagOutOfRange)), uint32_t(guest::AddressOf(kRlFlagSecond))}) {
    EXPECT_EQ(memory::Load32(storage), 1u) << std::hex << storage;
    EXPECT_EQ(Source(storage), ElementSource::kStandIn) << std::hex << storage;
  }
  EXPECT_THAT(NoteOf("kRlFlagNone"), HasSubstr("routine 06030500 tests 0 fields of a record for 40; this locator wants "
                                               "number 1"));
  EXPECT_THAT(NoteOf("kRlFlagOfTwo"), HasSubstr("routine 06030600 tests 2 fields of a record for 40, not 1"));
  EXPECT_THAT(NoteOf("kRlFlagSecond"), HasSubstr("routine 06030600 tests 2 fields of a record for 40; which one is "
                                                 "meant is told only by their order in the code, which a compiler "
                                                 "chooses"));
  EXPECT_THAT(NoteOf("kRlFlagOutOfRange"), HasSubstr("35 is outside 0..16"));
  EXPECT_EQ(guest::LocatorText(guest::TestedField(kFlagWord, 0x40, 1).Of(1)),
            "offset of a record's byte tested for 40 1 of routine 06030100 (of 1)");
}

// The number a routine divides: the one eax holds as a number on every way into a division of 32
// bits, not an argument, a word of the data, a number each way sets otherwise, nor one of 16 bits.
TEST_F(InstructionNumbersRolesTest, ANumberTheCodeDividesIsTheDividendItMovesIntoEax) {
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

}  // namespace instruction_numbers_roles_test
