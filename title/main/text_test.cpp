/*
 * Calls the UTF-16 text routines by address on strings placed in guest memory and compares what
 * they leave there with host strings. The formatter reaches sprintf through a guest address, so
 * SetUp plants the three format strings and a host version of sprintf before a test runs. The
 * Format helper passes a full set of eight argument words, and the checks of esp show that the
 * stack is balanced again after the temporary frames of the formatter.
 */
#include "title/main/text.h"

#include <cstdio>
#include <string>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

constexpr uint32_t kCopyAt = 0x3A1C2;
constexpr uint32_t kCopyBoundedAt = 0x3A221;
constexpr uint32_t kAppendAt = 0x3A24C;
constexpr uint32_t kAppendNarrowAt = 0x3A275;
constexpr uint32_t kLengthAt = 0x3A29E;
constexpr uint32_t kFindCharAt = 0x3A2B0;
constexpr uint32_t kCompareAt = 0x3A2CA;
constexpr uint32_t kCompareNarrowAt = 0x3A326;
constexpr uint32_t kNarrowToWideAt = 0x3A1E2;
constexpr uint32_t kToNarrowAt = 0x3A201;
constexpr uint32_t kFormatAt = 0x3A37E;
constexpr uint32_t kFormatNarrowAt = 0x3A7DC;
constexpr uint32_t kSprintfAt = 0x1620E6;

using FormatSig = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t);

// The formatter reads numbers as the bits of a 32-bit float, so 7 must be passed as the word of
// 7.0f and not as the integer 7.
uint32_t FloatWord(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

class TextTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantString(kFormatIntegerText, "%d");
    PlantString(kFormatStringText, "%s");
    PlantString(kFormatFloatText, "%.2f");
    // sprintf for the three formats the formatter hands it.
    InstallRaw(kSprintfAt, [](X86Context& c) {
      // At entry esp points at the return address, so the arguments start at esp + 4.
      const uint32_t out = memory::Load32(c.esp + 4), format = memory::Load32(c.esp + 8);
      std::string f;
      for (uint32_t i = 0; memory::Load8(format + i); ++i) f += char(memory::Load8(format + i));
      std::string text;
      if (f == "%d") {
        text = std::to_string(int32_t(memory::Load32(c.esp + 12)));
      } else if (f == "%s") {
        for (uint32_t s = memory::Load32(c.esp + 12); memory::Load8(s); ++s) text += char(memory::Load8(s));
      } else {
        char b[64];
        // A float passed to sprintf is widened to a double, so the value fills the two words from
        // esp + 12.
        std::snprintf(b, sizeof b, f.c_str(), memory::LoadF64(c.esp + 12));
        text = b;
      }
      // The count includes the ending zero, which the formatter needs to find the end of the
      // piece.
      memory::WriteGuestCString(out, text.c_str(), text.size() + 1);
      c.eax = uint32_t(text.size());
      // Only the return address is popped; under cdecl the caller removes the arguments.
      c.esp += 4;
    });
  }
  // The ending zero isn't stored, so this relies on Alloc returning zeroed memory for the last two
  // bytes.
  uint32_t Wide(const std::u16string& s) {
    uint32_t a = Alloc(uint32_t(2 * s.size() + 2));
    for (size_t i = 0; i < s.size(); ++i) memory::Store16(a + 2 * uint32_t(i), s[i]);
    return a;
  }
  std::u16string Read(uint32_t a) {
    std::u16string s;
    for (uint16_t u; (u = memory::Load16(a)) != 0; a += 2) s += char16_t(u);
    return s;
  }
  // Takes at most eight words, as more would overrun w. Words not given are passed as zero. The
  // 2048 bytes of dst hold 1023 units and the ending zero.
  std::u16string Format(const std::u16string& format, std::initializer_list<uint32_t> words) {
    uint32_t w[8] = {};
    std::copy(words.begin(), words.end(), w);
    const uint32_t dst = Alloc(2048);
    Call<guest::Cdecl, FormatSig>(kFormatAt, dst, Wide(format), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    return Read(dst);
  }
};

TEST_F(TextTest, CopiesJoinsAndLengths) {
  uint32_t dst = Alloc(64);
  // The 0xFF fill makes units that the copy didn't touch recognizable.
  memory::FillGuest(dst, 0xFF, 64);
  Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t)>(kCopyBoundedAt, dst, Wide(u"abcdef"), 3);
  EXPECT_EQ(Read(dst), u"abc");
  EXPECT_EQ(memory::Load16(dst + 8), 0xFFFF);  // four units written
  // A limit of 0 still writes the ending zero, so dst becomes empty instead of keeping "abc".
  Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t)>(kCopyBoundedAt, dst, Wide(u"ab"), 0);
  EXPECT_EQ(Read(dst), u"");
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kCopyAt, dst, Wide(u"xy"));
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kAppendAt, dst, Wide(u"z"));
  // The append widens bytes without sign, so 0xE9 becomes 0x00E9, unlike in the narrow comparison.
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kAppendNarrowAt, dst, AllocString("\xE9!"));
  EXPECT_EQ(Read(dst), u"xyz\u00E9!");
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kLengthAt, dst)), 5u);
  uint32_t narrow = Alloc(16);
  // Narrowing keeps the low byte of each unit: 0x0142 becomes 0x42.
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kToNarrowAt, narrow, Wide(u"A\u0142"));
  EXPECT_EQ(memory::Load8(narrow + 1), 0x42);
  EXPECT_EQ(memory::Load8(narrow + 2), 0);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kNarrowToWideAt, dst, AllocString("ok"));
  EXPECT_EQ(Read(dst), u"ok");
  uint32_t s = Wide(u"hello");
  // The first match counts: 'l' is at index 2, which is byte offset 4.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kFindCharAt, s, 'l')), s + 4);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kFindCharAt, s, 'q')), 0u);
}

TEST_F(TextTest, Comparisons) {
  // A null address ranks below a string and equals another null. Units compare as unsigned, so
  // 0xFFFF ranks above 'a'.
  struct Case {
    uint32_t a, b;
    int32_t result;
  } cases[] = {
      {0, 0, 0}, {0, Wide(u"a"), -1}, {Wide(u"a"), 0, 1}, {Wide(u"abc"), Wide(u"ab"), 1},
      {Wide(u"ab"), Wide(u"abc"), -1}, {Wide(u"ab"), Wide(u"ab"), 0}, {Wide(u"Ab"), Wide(u"ab"), -1},
      {Wide(u"\uFFFF"), Wide(u"a"), 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, k.a, k.b)), k.result) << k.a << " " << k.b;
  // The byte 0xE9 widens to 0xFFE9.
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kCompareNarrowAt, Wide(u"\uFFE8"), AllocString("\xE9"))), -1);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kCompareNarrowAt, Wide(u"\uFFE9"), AllocString("\xE9"))), 0);
  // The unit 0x00E9 and the byte 0xE9 are not equal here, because the byte ranks as 0xFFE9.
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kCompareNarrowAt, Wide(u"\u00E9"), AllocString("\xE9"))), -1);
}

TEST_F(TextTest, FormatDirectives) {
  // 65.7 is truncated to 65, the code of 'A'; the doubled percent sign takes no argument.
  EXPECT_EQ(Format(u"%c%%", {FloatWord(65.7f)}), u"A%");
  EXPECT_EQ(Format(u"plain text", {}), u"plain text");
  // An unknown directive writes nothing and leaves its argument to the next one.
  EXPECT_EQ(Format(u"%q%d", {FloatWord(-12.9f)}), u"-12");
  EXPECT_EQ(Format(u"%d", {FloatWord(3e10f)}), u"-2147483648");
  // Truncation toward zero; a value outside the 32-bit range is 0x80000000.
  struct Case {
    float v;
    std::u16string text;
  } cases[] = {{2147483648.0f, u"-2147483648"}, {2147483520.0f, u"2147483520"}, {-2147483648.0f, u"-2147483648"},
               {-2147483520.0f, u"-2147483520"}, {-0.9f, u"0"}, {99.99f, u"99"}};
  // 2147483520 is the largest single below 2^31 and converts exactly, while the next one,
  // 2147483648, is out of range. For -2147483648 the in-range result and the out-of-range value
  // are the same.
  for (const Case& k : cases) EXPECT_EQ(Format(u"%d", {FloatWord(k.v)}), k.text) << k.v;
  // Each directive takes the next word: the address of an 8-bit string, the address of a UTF-16
  // string, then float bits.
  EXPECT_EQ(Format(u"[%s|%u|%f]", {AllocString("narrow"), Wide(u"wide"), FloatWord(1.5f)}), u"[narrow|wide|1.50]");
  EXPECT_EQ(Format(u"ab%", {}), u"ab");
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(TextTest, LongTextsAreCutAt255) {
  const std::string text(300, 'x');
  // The cut applies to the inserted text alone, so the full stop after it is still written.
  const std::u16string formatted = Format(u"%s.", {AllocString(text)});
  EXPECT_EQ(formatted, std::u16string(255, u'x') + u".");

  std::string format(300, 'y');
  format[0] = '%', format[1] = 'd';
  const uint32_t dst = Alloc(2048);
  Call<guest::Cdecl, FormatSig>(kFormatNarrowAt, dst, AllocString(format), FloatWord(7.0f), 0, 0, 0, 0, 0, 0, 0);
  // The format is cut to 255 units: two for the directive, which prints "7", and 253 of the 'y'
  // characters.
  EXPECT_EQ(Read(dst), u"7" + std::u16string(253, u'y'));
  EXPECT_EQ(c.esp, kStackTop);
}

// The loop's own entry widens from its arguments as the routine does, the zero included.
TEST_F(TextTest, TheWideningLoopEntryWidensFromItsArguments) {
  // The 0x5A fill shows where writing stops: three characters and the zero take 8 bytes, and the
  // unit at offset 8 keeps 0x5A5A.
  const uint32_t dst = AllocFilled(16, 0x5A);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(0x3A1F4, dst, AllocString("Hi\xE9"));
  EXPECT_EQ(memory::Load16(dst), 'H');
  EXPECT_EQ(memory::Load16(dst + 2), 'i');
  EXPECT_EQ(memory::Load16(dst + 4), 0xE9);
  EXPECT_EQ(memory::Load16(dst + 6), 0);
  EXPECT_EQ(memory::Load16(dst + 8), 0x5A5A);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace mainloop
