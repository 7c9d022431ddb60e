// Tables the code reads through an index: the table a loop walks (its first step peeled off, its
// index stepped from a number of its own), the records of one table in whatever order the code
// stores them, and a table read by a variable's word told from one a loop steps through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/locators/locator_testing.h"

namespace table_reads_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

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

// The same stepped loop in a register that held a record's address of the frame before the loop's
// start (with a frame pointer, a compiler has one register fewer and gives it other work first): the
// table; and the loop entered on a way that keeps that address, whose start cannot be told.
constexpr uint32_t kWalkedAfterWork = kCode + 0xF600, kWalkedWorkKept = kCode + 0xF700;
constexpr uint32_t kWorkFloats = kReadOnly + 0x11C0, kWorkFactors = kWritable + 0x7C0;
GUEST_STAND_IN_VALUE(WalkedTable, kGdWalkedAfterWork, kBlock, 0x2F00, (WalkedTable{4, 5, 6}));
GUEST_LOCATE(kGdWalkedAfterWork, 0,
             guest::FloatRead(kWalkedAfterWork, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Records(4)
                 .OfDistinct(3).OrWalkedTable());
GUEST_STAND_IN_VALUE(WalkedTable, kGdWalkedWorkKept, kBlock, 0x2F10, (WalkedTable{7, 8, 9}));
GUEST_LOCATE(kGdWalkedWorkKept, 0,
             guest::FloatRead(kWalkedWorkKept, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Records(4)
                 .OfDistinct(3).OrWalkedTable());

// The same table read with the loop's first step peeled off (its first record read directly),
// and a loop whose code reads another word directly besides its table.
constexpr uint32_t kPeeled = kCode + 0xE500, kPeeledStray = kCode + 0xE600;
constexpr uint32_t kPeeledWords = kReadOnly + 0x1140, kStrayWord = kReadOnly + 0x1160;
GUEST_STAND_IN_VALUE(WalkedTable, kGdPeeledWords, kBlock, 0x2C10, (WalkedTable{1, 2, 3}));
GUEST_LOCATE(kGdPeeledWords, 0, guest::WordRead(kPeeled, 1).Records(4).OfDistinct(3).OrWalkedTable());
GUEST_STAND_IN_VALUE(WalkedTable, kGdPeeledStray, kBlock, 0x2C20, (WalkedTable{4, 5, 6}));
GUEST_LOCATE(kGdPeeledStray, 0, guest::WordRead(kPeeledStray, 1).Records(4).OfDistinct(3).OrWalkedTable());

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

// A table read by a selector the routine reads from a variable, beside one its loop steps through.
constexpr uint32_t kSelected = kCode + 0xF280;
constexpr uint32_t kCopiedSlots = kReadOnly + 0x1040, kSelectedTypes = kReadOnly + 0x1080;
GUEST_STAND_IN_VALUE(uint32_t, kGdSelectedType, kBlock, 0x93B8, 1u);
GUEST_LOCATE(kGdSelectedType, 0, guest::TableAddress(kSelected, 1).IndexedByAVariable().Of(1));
GUEST_STAND_IN_VALUE(uint32_t, kGdAnyTable, kBlock, 0x93BC, 1u);
GUEST_LOCATE(kGdAnyTable, 0, guest::TableAddress(kSelected, 1).Of(1));

class TableReadsTest : public locator_testing::LocatorTest {
};

// A compiler that peels a loop's first step reads that record directly and the rest through the
// index: the table is still the loop's; a word read directly that is no record of it finds nothing.
TEST_F(TableReadsTest, ALoopsTableIsFoundWithItsFirstStepPeeledOff) {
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

TEST_F(TableReadsTest, ARegisterGivenOtherWorkBeforeItsLoopStepsThroughTheTableFromItsStart) {
  auto loop = [](bool keptOnAWay) {
    Code c;
    c.Raw({0x56, 0x8D, 0x74, 0x24, 0xE0, 0x89, 0x06});  // push esi; lea esi, [esp - 0x20]; mov [esi], eax
    if (keptOnAWay) c.Raw({0x85, 0xC0, 0x74, 0x05});   // test eax, eax; jz past the start
    c.Raw({0xBE}).Word(0xFFFFFFF4);                      // mov esi, -12
    c.Raw({0xD9, 0x86}).Word(kWorkFactors + 12);         // fld [esi + factors + 12]
    c.Raw({0xD8, 0x8E}).Word(kWorkFloats + 12);          // fmul [esi + floats + 12]
    c.Raw({0xD9, 0x1D}).Word(kVariable);                 // fstp [variable]
    c.Raw({0x83, 0xC6, 0x04, 0x75, 0xE9});               // add esi, 4; jnz to the fld
    return c.Raw({0x5E}).Ret().bytes;                    // pop esi
  };
  PlantBytes(kWalkedAfterWork, loop(false));
  PlantBytes(kWalkedWorkKept, loop(true));
  PlantBytes(kWorkFloats, {0x4C, 0, 0, 0, 0x5D, 0, 0, 0, 0x6E, 0, 0, 0});
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdWalkedAfterWork(), (WalkedTable{0x4C, 0x5D, 0x6E})) << log;
  EXPECT_EQ(Source(guest::AddressOf(kGdWalkedAfterWork)), ElementSource::kLocated);
  EXPECT_EQ(kGdWalkedWorkKept(), (WalkedTable{7, 8, 9}));
  EXPECT_THAT(NoteOf("kGdWalkedWorkKept"), HasSubstr("reads 0 tables of it through an index register"));
}

// The records of a table that a loop reads through an index instead of one by one: the table,
// whether the index is scaled or a register the loop steps from a number it sets, and nothing
// when the register's start cannot be told.
TEST_F(TableReadsTest, ATableALoopReadsThroughAnIndexGivesItsRecords) {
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
                          "image's read-only data by float read at distinct addresses 0 times, and reads 0 tables "
                          "of it through an index register; this locator wants record 1 of one"))
      << log;
}

// A table's records stored in an order of the code's own: the table is where the lowest begins,
// each record there once; else nothing is taken and the notes say why.
TEST_F(TableReadsTest, TheRecordsOfATableAreFoundInWhateverOrderTheirAddressesAreStored) {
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

// A table read by a selector the code reads from a variable, beside a table a loop copies by the
// count it steps: the selector's table is the one read by a variable's word.
TEST_F(TableReadsTest, ATableReadByAVariablesWordIsToldFromOneALoopStepsThrough) {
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

}  // namespace table_reads_test
