// The C runtime's memory and string routines through their guest entries.
#include "title/libs/crt_string.h"

#include "host/kernel/allocators.h"
#include "host/testing/guest_test.h"
#include "title/libs/crt_memory.h"
#include "title/libs/entries.h"

namespace crt {
namespace {

using guest::Cdecl;

// Each case starts from freshly reset allocators, so blocks left by an earlier case cannot affect
// what the heap case sees. The reset runs after the base SetUp.
class StringTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    memory::ResetAllocatorsForTests();
  }
  // Reads at most 256 characters, so a text that lost its terminator still ends the read.
  std::string At(uint32_t address) { return memory::ReadGuestCString(address, 256); }
};

// Both copies overlap their source. A plain forward byte loop would turn the first into
// "0101010789", because it rereads bytes it has just written; a backward loop would spoil the
// second in the same way.
TEST_F(StringTest, CopiesAreSafeForOverlapInBothDirections) {
  uint32_t buffer = AllocString("0123456789");
  EXPECT_EQ(libs::kMemcpy(c, buffer + 2, buffer, 5), buffer + 2);
  EXPECT_EQ(At(buffer), "0101234789");
  libs::kMemcpy(c, buffer, buffer + 3, 5);
  EXPECT_EQ(At(buffer), "1234734789");
  EXPECT_EQ(libs::kMemset(c, buffer + 1, 0x141, 3), buffer + 1);  // the value's low byte
  EXPECT_EQ(At(buffer), "1AAA734789");
  // The stack pointer is back at its start, so no entry called above left arguments or a return
  // address behind.
  EXPECT_EQ(c.esp, kStackTop);
}

// "apple" and "apricot" first differ at index 2, 'p' against 'r'. Two characters therefore compare
// equal and three do not: the case-sensitive routines answer -1, the folding ones 'p' - 'r' = -2.
TEST_F(StringTest, ComparisonsGiveSignsAndCaseFoldedDifferences) {
  uint32_t a = AllocString("apple"), b = AllocString("apricot"), upper = AllocString("APPLE");
  uint32_t high = AllocString("\xE9");
  EXPECT_EQ(kStrcmp(c, a, b), -1);
  EXPECT_EQ(kStrcmp(c, b, a), 1);
  EXPECT_EQ(kStrcmp(c, a, a), 0);
  EXPECT_EQ(kStrcmp(c, high, a), 1);  // bytes compare unsigned
  EXPECT_EQ(libs::kMemcmp(c, a, b, 2), 0);
  EXPECT_EQ(libs::kMemcmp(c, a, b, 3), -1);
  EXPECT_EQ(kStricmp(c, a, upper), 0);
  EXPECT_EQ(kStricmp(c, a, b), 'p' - 'r');
  EXPECT_EQ(Strncmp(c, a, b, 2), 0);
  EXPECT_EQ(Strnicmp(c, upper, b, 3), 'p' - 'r');
  EXPECT_EQ(Strnicmp(c, upper, b, 2), 0);
}

TEST_F(StringTest, CopyingAndAppending) {
  uint32_t buffer = Alloc(32), hello = AllocString("hello");
  // The '#' fill holds no zero byte, so a terminator that a routine fails to write shows up as
  // trailing '#' characters.
  memory::FillGuest(buffer, '#', 32);
  EXPECT_EQ(kStrcpy(c, buffer, hello), buffer);
  EXPECT_EQ(At(buffer), "hello");
  EXPECT_EQ(libs::kStrlen(c, buffer), 5u);
  Strcat(c, buffer, AllocString(", world"));
  EXPECT_EQ(At(buffer), "hello, world");
  // Only two of the three marks are appended, and a zero must still follow them; the byte there
  // was '#' until now.
  Strncat(c, buffer, AllocString("!!!"), 2);
  EXPECT_EQ(At(buffer), "hello, world!!");
  memory::FillGuest(buffer, '#', 32);
  EXPECT_EQ(Strncpy(c, buffer, hello, 8), buffer);  // the rest of the eight bytes zero-filled
  EXPECT_EQ(At(buffer), "hello");
  for (uint32_t i = 5; i < 8; ++i) EXPECT_EQ(memory::Load8(buffer + i), 0u);
  EXPECT_EQ(memory::Load8(buffer + 8), '#');
  memory::FillGuest(buffer, '#', 32);
  Strncpy(c, buffer, hello, 3);  // no terminator when the text is longer
  // The read is capped at four characters because nothing in the buffer ends the text; the fourth,
  // '#', shows that byte 3 was left alone.
  EXPECT_EQ(memory::ReadGuestCString(buffer, 4), "hel#");
}

TEST_F(StringTest, Searching) {
  uint32_t text = AllocString("a,b,c");
  EXPECT_EQ(libs::kStrchr(c, text, ','), text + 1);
  // The terminator counts as part of the text, so looking for 0 finds its address.
  EXPECT_EQ(libs::kStrchr(c, text, 0), text + 5);
  EXPECT_EQ(libs::kStrchr(c, text, 'z'), 0u);
  EXPECT_EQ(libs::kStrchr(c, text, 0x100 + ','), text + 1);  // the character is the low byte
  EXPECT_EQ(Strrchr(c, text, ','), text + 3);
  EXPECT_EQ(Strstr(c, text, AllocString("b,c")), text + 2);
  EXPECT_EQ(Strstr(c, text, AllocString("")), text);
  // The text ends right after its 'c', so a match may not run on past the terminator.
  EXPECT_EQ(Strstr(c, text, AllocString("c,")), 0u);
  // The explicit length of 6 keeps the embedded zeros in the host string. The bytes form the units
  // 'h', 'i' and 0, hence a length of 2.
  EXPECT_EQ(Wcslen(c, AllocString(std::string("h\0i\0\0\0", 6))), 2u);
}

TEST_F(StringTest, NumbersFromAndToText) {
  EXPECT_EQ(Atoi(c, AllocString("  -12abc")), -12);
  EXPECT_EQ(Atoi(c, AllocString("+7")), 7);
  EXPECT_EQ(Atoi(c, AllocString("x1")), 0);
  EXPECT_EQ(Atof(c, AllocString("  3.5e2x")), 350.0);
  EXPECT_EQ(Atof(c, AllocString("-.25")), -0.25);
  // An exponent mark without digits is not part of the number, so only "1" is read.
  EXPECT_EQ(Atof(c, AllocString("1e")), 1.0);
  EXPECT_EQ(Atof(c, AllocString("inf")), 0.0);  // decimal forms only
  // Reading stops at the 'x', leaving the value of "0".
  EXPECT_EQ(Atof(c, AllocString("0x10")), 0.0);
  // Every digit, in each part of a number, through the guest entries; the characters either
  // side of the digits ('/' and ':') end the number.
  struct Digits {
    const char* text;
    // What Atoi gives: it stops at a point or an 'e', so "19e9" is 19 here and 19e9 in the next
    // field.
    int32_t integer;
    double real;
  } digits[] = {
      {"9", 9, 9.0},
      {"0", 0, 0.0},
      {"1234567890", 1234567890, 1234567890.0},
      {"98765", 98765, 98765.0},
      {"9/1", 9, 9.0},
      {"9:1", 9, 9.0},
      {"0.09", 0, 0.09},
      {"9.90", 9, 9.9},
      {".9", 0, 0.9},
      {"19e9", 19, 19e9},
      {"1e09", 1, 1e9},
      {"3e0", 3, 3.0},
      {"-90", -90, -90.0},
      {"/9", 0, 0.0},
      {":9", 0, 0.0},
  };
  for (const Digits& k : digits) {
    const uint32_t text = AllocString(k.text);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t)>(libs::kAtoiAt, text)), k.integer) << k.text;
    // The comparison is exact: 0.09 and 9.9 must come out as the same doubles as the literals
    // above.
    EXPECT_EQ((Call<guest::Cdecl, double(uint32_t)>(libs::kAtofAt, text)), k.real) << k.text;
  }
  // Room for the longest result, 32 binary digits and the terminator.
  uint32_t buffer = Alloc(40);
  // Radix 10 writes a minus sign, while -1 in radix 16 comes out as its unsigned bit pattern.
  struct Case {
    int32_t value, radix;
    const char* text;
  } cases[] = {{-255, 10, "-255"}, {255, 16, "ff"}, {-1, 16, "ffffffff"}, {5, 2, "101"}, {0, 10, "0"}};
  for (const Case& k : cases) {
    EXPECT_EQ(Itoa(c, k.value, buffer, k.radix), buffer);
    EXPECT_EQ(At(buffer), k.text);
  }
  EXPECT_EQ(Tolower('Q'), 'q');
  EXPECT_EQ(Tolower('1'), '1');
  EXPECT_EQ(Toupper('q'), 'Q');
}

// 0x130 has the low byte of '0', so it fails if the argument is cut down to a byte; -1 and 0xB2
// probe values outside ASCII.
TEST_F(StringTest, IsdigitTellsDecimalDigitsOnly) {
  struct Case {
    int32_t character;
    bool digit;
  } cases[] = {{'0', true}, {'9', true}, {'5', true}, {'/', false}, {':', false}, {'a', false},
               {' ', false}, {0, false},   {-1, false},  {0xB2, false}, {0x130, false}};
  for (const Case& k : cases) {
    int32_t got = Call<guest::Cdecl, int32_t(int32_t)>(libs::kIsdigitAt, k.character);
    // Only zero or nonzero matters, since the routine answers a class bit and not 1.
    EXPECT_EQ(got != 0, k.digit) << k.character;
  }
}

// 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a bounds check on the wrapped end alone would let
// these ranges through.
TEST_F(StringTest, RangesPastTheEndOfGuestMemoryFault) {
  EXPECT_GUEST_TRAP(libs::kMemcpy(c, 0xFFFFFFF0, 0x2000000, 0x20), "past the end of guest memory");
  EXPECT_GUEST_TRAP(libs::kMemset(c, 0xFFFFFFF0, 0, 0x20), "past the end of guest memory");
}

TEST_F(StringTest, TheHeapHandsOutZeroedBlocks) {
  uint32_t a = Malloc(100);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a % 16, 0u);
  memory::FillGuest(a, 0x77, 100);
  // Growing from 100 to 300 bytes must keep the old contents (byte 99) and zero the new part (byte
  // 200).
  uint32_t b = Realloc(c, a, 300);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(memory::Load8(b + 99), 0x77u);
  EXPECT_EQ(memory::Load8(b + 200), 0u);
  uint32_t z = Calloc(10, 10);
  EXPECT_EQ(memory::Load8(z + 50), 0u);
  // The product is 2^32, which wraps to 0 in 32 bits; the call must fail and not hand out a tiny
  // block.
  EXPECT_EQ(Calloc(0x10000, 0x10000), 0u);
  EXPECT_NE(Malloc(0), 0u);
  Free(0);
  Free(b);
  Free(b + 4);  // not a block: nothing happens
  Free(z);
}

}  // namespace
}  // namespace crt
