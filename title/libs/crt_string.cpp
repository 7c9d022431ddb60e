/*
 * Carries out the C library's text routines on strings in guest memory: measuring, copying,
 * comparing, searching, and converting between text and numbers. Strings are passed as 32-bit
 * guest addresses and read either byte by byte or through a host pointer whose length Strlen has
 * found first. Copies go through Memmove and Memset, and text that runs off the end of guest
 * memory is reported through OutOfGuestMemory. No routine keeps state between calls. The macro
 * after a routine pairs it with a guest address and a calling convention.
 */
#include "title/libs/crt_string.h"
#include "title/libs/entries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/libs/crt_memory.h"

namespace crt {
namespace {

// Only the ASCII capitals change; bytes from 0x80 up pass through, whatever the locale.
uint8_t Lower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? uint8_t(ch + 32) : ch; }


}  // namespace

uint32_t Strlen(X86Context& c, uint32_t text) {
  const uint64_t room = memory::kGuestSize - text;
  // The search is limited to the bytes left in guest memory, so a missing terminator is noticed
  // instead of being looked for beyond it.
  const void* end = std::memchr(memory::Host(text), 0, size_t(room));
  if (!end) OutOfGuestMemory(c, text, room);
  return uint32_t(static_cast<const uint8_t*>(end) - memory::Host(text));
}
GUEST_ROUTINE(0x162890, Strlen, guest::Cdecl);

uint32_t Wcslen(X86Context& c, uint32_t text) {
  uint32_t n = 0;
  for (uint32_t at = text;; at += 2, ++n) {
    // The sum is made in 64 bits so that an address near the top of the 32-bit range cannot wrap
    // and pass the test. The result counts 16-bit units, not bytes.
    if (uint64_t(at) + 2 > memory::kGuestSize) OutOfGuestMemory(c, text, uint64_t(n) * 2);
    if (memory::Load16(at) == 0) return n;
  }
}
GUEST_OVERRIDE(libs::kWcslenAt, Wcslen, guest::Cdecl);

std::string ReadText(X86Context& c, uint32_t text, size_t limit) {
  // The limit shortens only the copy; the whole string is still measured, so it must be
  // terminated.
  uint32_t n = Strlen(c, text);
  return std::string(reinterpret_cast<const char*>(memory::Host(text)), std::min<size_t>(n, limit));
}

uint32_t Strcpy(X86Context& c, uint32_t destination, uint32_t source) {
  // The extra byte is the terminator.
  Memmove(c, destination, source, Strlen(c, source) + 1);
  return destination;
}
GUEST_ROUTINE(0x161EB0, Strcpy, guest::Cdecl);

uint32_t Strncpy(X86Context& c, uint32_t destination, uint32_t source, uint32_t count) {
  uint32_t n = 0;
  while (n < count && memory::Load8(source + n)) ++n;
  Memmove(c, destination, source, n);
  // With count 5, "ab" becomes two letters and three zeros. With count 3, "abcd" gives "abc" and
  // no terminator, since nothing remains to fill.
  Memset(c, destination + n, 0, count - n);  // the rest of the count is zero-filled
  return destination;
}
GUEST_OVERRIDE(libs::kStrncpyAt, Strncpy, guest::Cdecl);

uint32_t Strcat(X86Context& c, uint32_t destination, uint32_t source) {
  // The copy starts on the destination's old terminator and brings a new one from the source.
  Strcpy(c, destination + Strlen(c, destination), source);
  return destination;
}
GUEST_OVERRIDE(libs::kStrcatAt, Strcat, guest::Cdecl);

uint32_t Strncat(X86Context& c, uint32_t destination, uint32_t source, uint32_t count) {
  uint32_t end = destination + Strlen(c, destination);
  uint32_t n = 0;
  while (n < count && memory::Load8(source + n)) ++n;
  Memmove(c, end, source, n);
  // The terminator comes on top of count, so the destination needs room for its own length plus
  // count plus 1 bytes.
  memory::Store8(end + n, 0);
  return destination;
}
GUEST_OVERRIDE(libs::kStrncatAt, Strncat, guest::Cdecl);

int32_t Strcmp(const X86Context& c, uint32_t a, uint32_t b) {
  for (uint32_t i = 0;; ++i) {
    uint8_t x = memory::Load8(a + i), y = memory::Load8(b + i);
    // Bytes compare as unsigned, so 0x80 sorts after 'z'. The answer is exactly -1 or 1, not the
    // difference.
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}
GUEST_ROUTINE(0x1630B0, Strcmp, guest::Cdecl);

int32_t Strncmp(const X86Context& c, uint32_t a, uint32_t b, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t x = memory::Load8(a + i), y = memory::Load8(b + i);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  // Reached when the first count bytes agree, and at once when count is 0.
  return 0;
}
GUEST_OVERRIDE(libs::kStrncmpAt, Strncmp, guest::Cdecl);

int32_t Stricmp(const X86Context& c, uint32_t a, uint32_t b) {
  for (uint32_t i = 0;; ++i) {
    uint8_t x = Lower(memory::Load8(a + i)), y = Lower(memory::Load8(b + i));
    // Here the result is the difference of the lowered bytes: "a" against "C" gives 97 - 99 = -2.
    if (x != y || !x) return int32_t(x) - int32_t(y);
  }
}
GUEST_ROUTINE(0x164A87, Stricmp, guest::Cdecl);

int32_t Strnicmp(const X86Context& c, uint32_t a, uint32_t b, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t x = Lower(memory::Load8(a + i)), y = Lower(memory::Load8(b + i));
    if (x != y || !x) return int32_t(x) - int32_t(y);
  }
  return 0;
}
GUEST_OVERRIDE(libs::kStrnicmpAt, Strnicmp, guest::Cdecl);

uint32_t Strchr(const X86Context& c, uint32_t text, int32_t character) {
  const uint8_t wanted = uint8_t(character);
  for (uint32_t at = text;; ++at) {
    uint8_t ch = memory::Load8(at);
    // The match is tested before the end, so looking for character 0 finds the terminator's
    // address.
    if (ch == wanted) return at;
    if (!ch) return 0;
  }
}
GUEST_ROUTINE(0x163150, Strchr, guest::Cdecl);

uint32_t Strrchr(const X86Context& c, uint32_t text, int32_t character) {
  const uint8_t wanted = uint8_t(character);
  uint32_t found = 0;
  for (uint32_t at = text;; ++at) {
    uint8_t ch = memory::Load8(at);
    // Later matches replace earlier ones, and the terminator itself counts when 0 is wanted.
    if (ch == wanted) found = at;
    if (!ch) return found;
  }
}
GUEST_OVERRIDE(libs::kStrrchrAt, Strrchr, guest::Cdecl);

uint32_t Strstr(X86Context& c, uint32_t text, uint32_t pattern) {
  std::string_view needle(reinterpret_cast<const char*>(memory::Host(pattern)), Strlen(c, pattern));
  // An empty pattern matches at the start, before the text is even measured.
  if (needle.empty()) return text;
  std::string_view haystack(reinterpret_cast<const char*>(memory::Host(text)), Strlen(c, text));
  size_t found = haystack.find(needle);
  return found == std::string_view::npos ? 0 : text + uint32_t(found);
}
GUEST_OVERRIDE(libs::kStrstrAt, Strstr, guest::Cdecl);

// Defined in the header, so that callers that can see it run it in line (guest::InlineEntry).
GUEST_OVERRIDE(libs::kTolowerAt, Tolower, guest::Cdecl);

// Anything outside 'a' to 'z' is returned as it is, negative values included.
int32_t Toupper(int32_t character) { return character >= 'a' && character <= 'z' ? character - 32 : character; }
GUEST_OVERRIDE(libs::kToupperAt, Toupper, guest::Cdecl);

// The digit bit of the runtime's character classes for '0' to '9', else 0 (also for values
// outside the characters, which the runtime's table does not cover).
int32_t Isdigit(int32_t character) { return character >= '0' && character <= '9' ? kDigitClass : 0; }
GUEST_OVERRIDE(libs::kIsdigitAt, Isdigit, guest::Cdecl);

int32_t Atoi(const X86Context& c, uint32_t text) {
  uint32_t at = text;
  auto space = [](uint8_t ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
  while (space(memory::Load8(at))) ++at;
  bool negative = false;
  if (uint8_t sign = memory::Load8(at); sign == '-' || sign == '+') {
    negative = sign == '-';
    ++at;
  }
  uint32_t value = 0;  // accumulates modulo 2^32, as the library's does
  for (uint8_t ch; (ch = memory::Load8(at)) >= '0' && ch <= '9'; ++at) value = value * 10 + (ch - '0');
  // Negating as unsigned keeps the lowest value right: "-2147483648" accumulates 0x80000000, which
  // is its own negation. Text without digits gives 0.
  return int32_t(negative ? 0u - value : value);
}
GUEST_OVERRIDE(libs::kAtoiAt, Atoi, guest::Cdecl);

ParsedNumber ParseDecimal(const char* text, size_t available) {
  size_t i = 0;
  // Reads past the end yield a terminator, so each scan below stops there and the text need not be
  // terminated.
  auto at = [&](size_t k) -> char { return k < available ? text[k] : '\0'; };
  while (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r')) ++i;
  size_t start = i;
  if (at(i) == '+' || at(i) == '-') ++i;
  size_t digits = 0;
  while (at(i) >= '0' && at(i) <= '9') ++i, ++digits;
  if (at(i) == '.') {
    ++i;
    while (at(i) >= '0' && at(i) <= '9') ++i, ++digits;
  }
  // At least one digit is needed on either side of the point: ".5" and "5." are numbers, "+." is
  // not.
  if (!digits) return {};
  if (at(i) == 'e' || at(i) == 'E') {
    size_t e = i + 1;
    if (at(e) == '+' || at(e) == '-') ++e;
    // The exponent counts only when a digit follows, so "2e+" is the number 2 with one character
    // used.
    if (at(e) >= '0' && at(e) <= '9') {
      while (at(e) >= '0' && at(e) <= '9') ++e;
      i = e;
    }
  }
  // strtod sees only the characters accepted above, so forms it would otherwise take, such as
  // hexadecimal, are left out: "0x10" parses as 0.
  std::string number(text + start, i - start);
  return {std::strtod(number.c_str(), nullptr), i};
}

double Atof(X86Context& c, uint32_t text) {
  // White space first, then at most a number's worth of text.
  uint32_t at = text;
  // Blanks are skipped before the limit applies, so a long run of them cannot use up the room for
  // the number.
  for (uint8_t ch; (ch = memory::Load8(at)) == ' ' || (ch >= '\t' && ch <= '\r');) ++at;
  std::string s = ReadText(c, at, kNumberTextLimit);
  return ParseDecimal(s.data(), s.size()).value;
}
GUEST_OVERRIDE(libs::kAtofAt, Atof, guest::Cdecl);

uint32_t Itoa(X86Context& c, int32_t value, uint32_t buffer, int32_t radix) {
  // The longest result is 32 digits, in radix 2.
  char digits[40];
  size_t n = 0;
  // Only radix 10 gets a sign; -1 in radix 16 is written as "ffffffff".
  bool negative = radix == 10 && value < 0;
  uint32_t v = negative ? 0u - uint32_t(value) : uint32_t(value);
  if (radix < 2 || radix > 36) radix = 10;
  // The body runs at least once so that 0 gives "0". Digits come out lowest first and are reversed
  // below.
  do {
    uint32_t d = v % uint32_t(radix);
    digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
    v /= uint32_t(radix);
  } while (v);
  std::string text = negative ? "-" : "";
  while (n) text += digits[--n];
  if (!memory::CopyToGuest(buffer, text.c_str(), text.size() + 1)) OutOfGuestMemory(c, buffer, text.size() + 1);
  return buffer;
}
GUEST_OVERRIDE(libs::kItoaAt, Itoa, guest::Cdecl);

}  // namespace crt
