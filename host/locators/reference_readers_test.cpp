// The reference readers: a table read through registers, a float loaded through a register that holds
// its address, and an address stored through a register, read as references of their kinds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "host/locators/locator_testing.h"

namespace reference_readers_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

// A routine that reads a field of a table's record through two registers, a word of it through a
// base register and one through an index alone (three consecutive words, found as the records of one
// table whatever the order of the reads), and one that hands 312 to a call between two that hand other
// numbers.
constexpr uint32_t kIndexing = kCode + 0xC600, kHanding = kCode + 0xC700, kHandsOther = kCode + 0xC780,
                   kHandsSize = kCode + 0xC800, kHandsToo = kCode + 0xC880;
constexpr uint32_t kIndexedTable = kReadOnly + 0xF40, kHandsSizeText = kReadOnly + 0xF80;
GUEST_STAND_IN_VALUE(uint32_t, kGdIndexedField, kBlock, 0x2800, 1u);
GUEST_LOCATE(kGdIndexedField, 0, guest::IndexedAddress(kIndexing, 1).Of(3).Records(4));
GUEST_STAND_IN_VALUE(uint32_t, kGdIndexedBase, kBlock, 0x2804, 1u);
GUEST_LOCATE(kGdIndexedBase, 0, guest::IndexedAddress(kIndexing, 2).Of(3).Records(4));
GUEST_STAND_IN_VALUE(uint32_t, kGdIndexedPlain, kBlock, 0x2808, 1u);
GUEST_LOCATE(kGdIndexedPlain, 0, guest::IndexedAddress(kIndexing, 3).Of(3).Records(4));
GUEST_STAND_IN_TEXTS(kGdHanding, kBlock, 0x2810, 16, "sized", "twohand", "nonehand");
GUEST_LOCATE(kGdHanding, 0, guest::PushedAddress(kHanding, 1).ThroughCallThatHands(312));
GUEST_LOCATE(kGdHanding, 1, guest::PushedAddress(kHanding, 1).ThroughCallThatHands(5));
GUEST_LOCATE(kGdHanding, 2, guest::PushedAddress(kHanding, 1).ThroughCallThatHands(77));

class ReferenceReadersTest : public locator_testing::LocatorTest {
};

TEST_F(ReferenceReadersTest, ATableReadThroughRegistersIsAReferenceToIt) {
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

}  // namespace reference_readers_test

namespace reference_readers_roles_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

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

// Addresses moved into registers and stored from them into the flags' neighbours, as GCC stores a
// table of addresses; a word of the caller's stored the same way; and an address stored through a
// register into the word reserved for a call's argument, which the call is handed.
constexpr uint32_t kStoring = kCode + 0x1100;
constexpr uint32_t kStoredA = kReadOnly + 0xE00, kStoredB = kReadOnly + 0xE10, kHandedC = kReadOnly + 0xE20;
GUEST_STAND_IN_TEXTS(kRlStored, kBlock, 0x800, 16, "storeda", "storedb", "handedc");
// (The two stored are consecutive names, the records of one table.)
GUEST_LOCATE(kRlStored, 0, guest::StoredAddress(kStoring, 1).Of(2).Records(16));
GUEST_LOCATE(kRlStored, 1, guest::StoredAddress(kStoring, 2).Of(2).Records(16));
GUEST_LOCATE(kRlStored, 2, guest::PushedAddress(kStoring, 1).Of(1));

class ReferenceReadersRolesTest : public locator_testing::LocatorTest {
 protected:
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
};

// A float loaded through a register that holds its address, chosen by a conditional move or reached
// by a jump, is read with OrLoadedThroughARegister only; a register written before the load is not.
TEST_F(ReferenceReadersRolesTest, AFloatLoadedThroughARegisterThatHoldsItsAddressIsRead) {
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
TEST_F(ReferenceReadersRolesTest, AnAddressStoredThroughARegisterIsStored) {
  PlantStoring();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(Text(kRlStored), "firststored");
  EXPECT_EQ(Text(kRlStored + 16), "secondstored");
  EXPECT_EQ(Text(kRlStored + 32), "handedon");
  for (uint32_t e = 0; e < 3; ++e) EXPECT_EQ(Source(kRlStored + 16 * e), ElementSource::kLocated) << e;
}

}  // namespace reference_readers_roles_test
