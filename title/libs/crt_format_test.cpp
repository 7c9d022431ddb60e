// Formatted output and input through the guest entries, against the C standard's results.
#include "title/libs/crt_format.h"

#include <cstring>
#include <variant>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/libs/test_routines.h"

namespace crt {
namespace {

// These three entries are called at test addresses the fixture fills in, whereas sprintf and
// vsprintf are called at the addresses named in libs.
constexpr uint32_t kSnprintfAt = testing_libs::TestRoutine(0x100);
constexpr uint32_t kVsnprintfAt = testing_libs::TestRoutine(0x101);
constexpr uint32_t kSscanfAt = testing_libs::TestRoutine(0x102);

// One variable argument as the title pushes it.
struct Text {
  const char* text;  // planted in guest memory; nullptr passes a null pointer
};
// The text must not be null: Words measures it before copying, and only Text has a null case.
struct Wide {
  const char16_t* text;
};
using Value = std::variant<int32_t, uint32_t, double, int64_t, Text, Wide>;

// Builds guest argument lists from host values and calls the routines through the guest
// dispatcher, so that stack layout and popping are tested along with the text.
class FormatTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRaw(kSnprintfAt, Snprintf);
    InstallRaw(kVsnprintfAt, Vsnprintf);
    InstallRaw(kSscanfAt, Sscanf);
  }

  // Flattens the values into 32-bit stack words in argument order. A 64-bit value takes two words,
  // low half first, so that it lies little-endian once pushed: the double 1.5 becomes 0,
  // 0x3FF80000 and the integer -5 becomes 0xFFFFFFFB, 0xFFFFFFFF. Texts are planted in guest
  // memory and give their address.
  std::vector<uint32_t> Words(const std::vector<Value>& values) {
    std::vector<uint32_t> words;
    for (const Value& v : values) {
      if (auto* i = std::get_if<int32_t>(&v)) words.push_back(uint32_t(*i));
      if (auto* u = std::get_if<uint32_t>(&v)) words.push_back(*u);
      if (auto* d = std::get_if<double>(&v)) {
        uint64_t bits;
        std::memcpy(&bits, d, 8);
        words.push_back(uint32_t(bits));
        words.push_back(uint32_t(bits >> 32));
      }
      if (auto* q = std::get_if<int64_t>(&v)) {
        words.push_back(uint32_t(uint64_t(*q)));
        words.push_back(uint32_t(uint64_t(*q) >> 32));
      }
      if (auto* t = std::get_if<Text>(&v)) words.push_back(t->text ? AllocString(t->text) : 0);
      if (auto* w = std::get_if<Wide>(&v)) {
        size_t n = std::char_traits<char16_t>::length(w->text);
        uint32_t at = Alloc(uint32_t(2 * (n + 1)), 2);
        // The bound includes n so that the terminator is copied too: "hi" takes three units, 6
        // bytes.
        for (size_t k = 0; k <= n; ++k) memory::Store16(at + uint32_t(2 * k), w->text[k]);
        words.push_back(at);
      }
    }
    return words;
  }

  // Pushes the words last-first and calls the routine at address, caller popping them.
  uint32_t CallVariadic(uint32_t address, const std::vector<uint32_t>& words) {
    const uint32_t esp = c.esp;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
      c.esp -= 4;
      memory::Store32(c.esp, *it);
    }
    dispatch::CallIndirect(c, address);
    EXPECT_EQ(c.esp, esp - 4 * uint32_t(words.size()));  // only the return address popped
    // Drops the arguments as a cdecl caller does, so that repeated calls in one test start from
    // the same stack level.
    c.esp = esp;
    return c.eax;
  }

  // Formats into a fresh guest buffer and returns the text up to its terminator. Nothing bounds
  // the call itself, so kBuffer (262144 bytes) must stay above the longest text a test produces
  // plus its terminator.
  std::string Sprintf(const std::string& format, const std::vector<Value>& values, int32_t* result = nullptr) {
    constexpr uint32_t kBuffer = 1 << 18;
    uint32_t buffer = Alloc(kBuffer);
    // The fixed parameters come first, so that the variable arguments start at the third word.
    std::vector<uint32_t> words = {buffer, AllocString(format)};
    for (uint32_t w : Words(values)) words.push_back(w);
    int32_t r = int32_t(CallVariadic(libs::kSprintfAddress, words));
    if (result) *result = r;
    return memory::ReadGuestCString(buffer, kBuffer);
  }
};

// Some rows turn on a rule: %hd keeps the low 16 bits (70000 - 65536 = 4464), %.0d of zero prints
// nothing, a precision pads with zeros inside the width (%5.3d of 7 is two spaces and 007), and
// each * takes its own int argument ahead of the value.
TEST_F(FormatTest, ConversionsGiveTheStandardText) {
  struct Case {
    const char* format;
    std::vector<Value> values;
    const char* expected;
  } cases[] = {
      {"%d", {int32_t(42)}, "42"},
      {"%d|%i", {int32_t(-7), int32_t(0)}, "-7|0"},
      {"%5d|%-5d|%05d", {int32_t(42), int32_t(42), int32_t(-42)}, "   42|42   |-0042"},
      {"%+d|% d|%+d", {int32_t(5), int32_t(5), int32_t(-5)}, "+5| 5|-5"},
      {"%5.3d|%.0d|%.3d", {int32_t(7), int32_t(0), int32_t(-7)}, "  007||-007"},
      {"%u", {int32_t(-1)}, "4294967295"},
      {"%x %X %#x %08x %#X", {255u, 255u, 255u, 255u, 0u}, "ff FF 0xff 000000ff 0"},
      {"%o %#o", {8u, 8u}, "10 010"},
      {"%hd %hu", {int32_t(70000), int32_t(-1)}, "4464 65535"},
      {"%lld %I64d %I64u", {int64_t(1) << 40, int64_t(-5), int64_t(-1)}, "1099511627776 -5 18446744073709551615"},
      {"%c%c%3c", {int32_t('o'), int32_t('k'), int32_t('!')}, "ok  !"},
      {"%s|%5s|%-5s|%.2s", {Text{"abc"}, Text{"abc"}, Text{"abc"}, Text{"abc"}}, "abc|  abc|abc  |ab"},
      {"%s", {Text{nullptr}}, "(null)"},
      {"%ls|%S", {Wide{u"hi"}, Wide{u"yo"}}, "hi|yo"},
      {"%f", {1.5}, "1.500000"},
      {"%.2f", {3.14159}, "3.14"},
      {"%5.1f", {2.26}, "  2.3"},
      {"%-7.1f|", {-2.26}, "-2.3   |"},
      {"%07.2f", {-1.5}, "-001.50"},
      {"%.0f %.0f", {2.6, 0.4}, "3 0"},
      {"%e", {12345.678}, "1.234568e+04"},
      {"%.3E", {0.000123456}, "1.235E-04"},
      {"%g %g %g", {0.0001, 123456789.0, 100.0}, "0.0001 1.23457e+08 100"},
      {"%#.3g", {1.0}, "1.00"},
      {"%*d|%-*d|%.*f", {int32_t(4), int32_t(7), int32_t(3), int32_t(7), int32_t(1), 2.26}, "   7|7  |2.3"},
      {"%p", {0x1234u}, "00001234"},
      {"100%% %d%%", {int32_t(50)}, "100% 50%"},
      {"score: %d / %d (%.1f%%)", {int32_t(3), int32_t(4), 75.0}, "score: 3 / 4 (75.0%)"},
  };
  for (const Case& k : cases) {
    int32_t result = 0;
    EXPECT_EQ(Sprintf(k.format, k.values, &result), k.expected) << k.format;
    // The result counts the characters without the terminator.
    EXPECT_EQ(result, int32_t(std::strlen(k.expected))) << k.format;
  }
}

// Covers fields far longer than a small conversion buffer would hold, whether the length comes
// from the text, the precision, the value or the width.
TEST_F(FormatTest, LongFieldsGoWholeIntoGuestMemory) {
  std::string big(100000, 'x');
  EXPECT_EQ(Sprintf("[%s]", {Text{big.c_str()}}), "[" + big + "]");
  std::string precise = Sprintf("%.300f", {1.0});
  EXPECT_EQ(precise, "1." + std::string(300, '0'));
  std::string huge = Sprintf("%f", {1e308});
  // 1e308 has 309 digits before the point; the point and six decimals add 7.
  EXPECT_EQ(huge.size(), 309u + 7u);
  EXPECT_EQ(huge.substr(0, 5), "10000");
  EXPECT_EQ(Sprintf("%70000d|", {int32_t(1)}).size(), 70001u);
}

// %n takes a pointer argument, prints nothing and stores the count reached at its place: 2 after
// "ab", not the final 4.
TEST_F(FormatTest, CountStoresTheCharactersSoFar) {
  uint32_t count = Alloc(4);
  EXPECT_EQ(Sprintf("ab%ncd", {count}), "abcd");
  EXPECT_EQ(memory::Load32(count), 2u);
}

TEST_F(FormatTest, BoundedFormsFollowTheConsoleLibrary) {
  uint32_t buffer = Alloc(32), format = AllocString("hello %s");
  // The fill with '#' makes each byte the call leaves alone visible, so a stray terminator or an
  // overrun shows.
  auto snprintfInto = [&](uint32_t count) {
    memory::FillGuest(buffer, '#', 32);
    return int32_t(CallVariadic(kSnprintfAt, {buffer, count, format, AllocString("world")}));
  };
  EXPECT_EQ(snprintfInto(20), 11);
  EXPECT_EQ(memory::ReadGuestCString(buffer, 32), "hello world");
  EXPECT_EQ(snprintfInto(11), 11);  // fits exactly: no terminator
  EXPECT_EQ(memory::Load8(buffer + 11), '#');
  EXPECT_EQ(snprintfInto(5), -1);
  // Five characters were written and the sixth byte is still '#', so neither a terminator nor more
  // text followed.
  EXPECT_EQ(memory::ReadGuestCString(buffer, 6), "hello#");
  // The va_list form reads its arguments from the pointer it is given.
  uint32_t args = Alloc(8);
  // Lays out the argument list by hand, one word per argument; the call then passes only its
  // address.
  memory::Store32(args, 12);
  memory::Store32(args + 4, AllocString("pts"));
  EXPECT_EQ(int32_t(CallVariadic(kVsnprintfAt, {buffer, 32, AllocString("%d %s"), args})), 6);
  EXPECT_EQ(memory::ReadGuestCString(buffer, 32), "12 pts");
  // The unbounded va_list form likewise: the arguments in order, not swapped.
  memory::FillGuest(buffer, '#', 32);
  memory::Store32(args, AllocString("laps"));
  memory::Store32(args + 4, 345);
  EXPECT_EQ(int32_t(CallVariadic(libs::kVsprintfAt, {buffer, AllocString("%s=%d"), args})), 8);
  EXPECT_EQ(memory::ReadGuestCString(buffer, 32), "laps=345");
}

TEST_F(FormatTest, ScanningFieldsAndCounts) {
  // The targets are guest addresses pushed as the variable arguments, one for each conversion that
  // stores.
  auto scan = [&](const char* text, const char* format, const std::vector<uint32_t>& targets) {
    std::vector<uint32_t> words = {AllocString(text), AllocString(format)};
    words.insert(words.end(), targets.begin(), targets.end());
    return int32_t(CallVariadic(kSscanfAt, words));
  };
  // The targets are reused with changing types, so each holds 8 bytes, enough for a double.
  uint32_t i1 = Alloc(8), i2 = Alloc(8), f1 = Alloc(8), s1 = Alloc(64);
  EXPECT_EQ(scan("12 3.5 word", "%d %f %s", {i1, f1, s1}), 3);
  EXPECT_EQ(int32_t(memory::Load32(i1)), 12);
  EXPECT_EQ(memory::LoadF32(f1), 3.5f);
  EXPECT_EQ(memory::ReadGuestCString(s1, 64), "word");
  // %lf stores a 64-bit double where %f above stores a 32-bit float. Leading blanks are skipped,
  // and the comma must match the text.
  EXPECT_EQ(scan("  -0.25e1,7", "%lf,%d", {f1, i2}), 2);
  EXPECT_EQ(memory::LoadF64(f1), -2.5);
  EXPECT_EQ(memory::Load32(i2), 7u);
  // %i takes its base from the prefix: 0x1A is hexadecimal 26, 012 is octal 10 and -8 is decimal.
  EXPECT_EQ(scan("ff 0x1A 012 -8", "%x %i %i %i", {i1, i2, f1, s1}), 4);
  EXPECT_EQ(memory::Load32(i1), 255u);
  EXPECT_EQ(memory::Load32(i2), 26u);
  EXPECT_EQ(memory::Load32(f1), 10u);
  EXPECT_EQ(int32_t(memory::Load32(s1)), -8);
  // The width ends the first field after three digits, and the second goes on from the fourth.
  EXPECT_EQ(scan("12345", "%3d%d", {i1, i2}), 2);
  EXPECT_EQ(memory::Load32(i1), 123u);
  EXPECT_EQ(memory::Load32(i2), 45u);
  // %n stores the 3 characters read so far but does not count as a field, so the result is 1.
  EXPECT_EQ(scan("abc123", "%[a-z]%n", {s1, i1}), 1);
  EXPECT_EQ(memory::ReadGuestCString(s1, 64), "abc");
  EXPECT_EQ(memory::Load32(i1), 3u);
  // A suppressed conversion reads its field but takes no pointer and is not counted, so i1
  // receives the 2.
  EXPECT_EQ(scan("1 2", "%*d %d", {i1}), 1);
  EXPECT_EQ(memory::Load32(i1), 2u);
  EXPECT_EQ(scan(" x", "%c", {s1}), 1);
  EXPECT_EQ(memory::Load8(s1), ' ');  // %c skips nothing
  memory::Store32(i1, 99);
  EXPECT_EQ(scan("x", "%d", {i1}), 0);  // a matching failure stores nothing
  EXPECT_EQ(memory::Load32(i1), 99u);
  EXPECT_EQ(scan("", "%d", {i1}), -1);  // the text ended before the first conversion
  EXPECT_EQ(scan("   ", "%d", {i1}), -1);
  // Once a field is stored, running out of text gives the count so far, not -1.
  EXPECT_EQ(scan("7", "%d %d", {i1, i2}), 1);
  EXPECT_EQ(scan("level3_2", "level%d_%d", {i1, i2}), 2);
  EXPECT_EQ(memory::Load32(i1), 3u);
  EXPECT_EQ(memory::Load32(i2), 2u);
}

}  // namespace
}  // namespace crt
