// Read with a selector held at a value: a value chosen by a flag (an argument, a field of a record
// handed by value, the one variable a routine tests) is the one read with the flag at its value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "host/locators/locator_testing.h"

namespace selector_reading_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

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

class SelectorReadingTest : public locator_testing::LocatorTest {
};

// --- Values chosen by a flag: each side is the one read with the flag at its value and not at the
// other, however the choice is written; the factor read either way is neither; a routine that tests
// two variables has no one selector.
TEST_F(SelectorReadingTest, AValueChosenByAFlagIsTheOneReadWithTheFlagAtItsValueAndNotAtTheOther) {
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

}  // namespace selector_reading_test
