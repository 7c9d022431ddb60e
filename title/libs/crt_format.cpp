/*
 * Formats text printf-style into guest memory or a host string, and parses guest text scanf-style.
 * The stack-frame routines at the end find the format and the arguments and hand them to
 * FormatIntoGuest or ScanGuest. From there Format walks the format string and sends each
 * conversion through a Format* helper and Emit into an Output, while Scan takes characters from a
 * Scanner and stores results through guest pointers. Both directions share one GuestArguments
 * cursor per call, so each conversion must consume exactly the words its size calls for, or later
 * ones read the wrong arguments.
 */
#include "title/libs/crt_format.h"
#include "title/libs/entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/libs/crt_memory.h"
#include "title/libs/crt_string.h"

namespace crt {
namespace {

// A number's digits are built here; precisions beyond kMaxPrecision are cut (no format of
// the title comes near it). Padding and texts go out character by character.
constexpr size_t kConversionBuffer = 1024;
// Keeps a converted number inside kConversionBuffer: the longest %f result is a sign, 309 integer
// digits, a point and 400 decimals, 711 characters in all.
constexpr int kMaxPrecision = 400;
// One more digit still fits an int: 0x7FFFFFF * 10 + 9 is 1342177279, below 2147483647, so the
// parser can multiply first and clamp afterwards.
constexpr int kMaxWidth = 0x7FFFFFF;  // only keeps the parsing of widths from overflowing

// The variable arguments, one stack word after another.
class GuestArguments {
 public:
  explicit GuestArguments(uint32_t at) : at_(at) {}
  uint32_t Word() {
    uint32_t v = memory::Load32(at_);
    at_ += 4;
    return v;
  }
  // A 64-bit argument takes two stack words with no alignment gap before it, so the cursor moves
  // by eight from wherever it stands.
  uint64_t Quad() {
    uint64_t v = memory::Load64(at_);
    at_ += 8;
    return v;
  }
  // Floating arguments arrive as doubles even for %f, since C promotes float in variable
  // arguments.
  double Double() {
    double v = memory::LoadF64(at_);
    at_ += 8;
    return v;
  }

 private:
  uint32_t at_;
};

// Length modifiers as both parsers record them. Long and Default are both one 32-bit word for
// integers; Long matters for text, where it selects wide characters, and for scanned floats, where
// it selects a double.
enum class Size { Default, Char, Short, Long, LongLong, Wide };

// Output that counts every character and keeps those that fit.
class Output {
 public:
  // The put callback receives the running index with each character, so a guest writer can compute
  // the address from it and needs no cursor of its own.
  explicit Output(std::function<void(uint64_t index, char ch)> put, uint64_t limit)
      : put_(std::move(put)), limit_(limit) {}
  void Put(char ch) {
    // Counting goes on past the limit, because callers compare the full length with the capacity
    // to detect truncation and %n reports it too.
    if (count_ < limit_) put_(count_, ch);
    ++count_;
  }
  void Put(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(text[i]);
  }
  void Repeat(char ch, int n) {
    for (int i = 0; i < n; ++i) Put(ch);
  }
  uint64_t count() const { return count_; }

 private:
  std::function<void(uint64_t, char)> put_;
  uint64_t limit_;
  uint64_t count_ = 0;
};

struct Spec {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  // -1 means no precision was given, which differs from 0: "%d" prints zero as "0", "%.0d" prints
  // it as nothing.
  int precision = -1;
  Size size = Size::Default;
};

// Pads a converted field to the width: spaces before (or after, for '-'), or zeros after
// the sign and prefix for '0'.
void Emit(Output& out, const Spec& spec, const char* prefix, const char* body, size_t bodyLength,
          bool zeroPad) {
  size_t prefixLength = std::strlen(prefix);
  // Never negative, so a field longer than its width is written whole. At most one of the three
  // Repeat calls below applies, as each tests a different combination of left and zeroPad.
  int pad = std::max<int>(0, spec.width - int(prefixLength + bodyLength));
  if (!spec.left && !zeroPad) out.Repeat(' ', pad);
  out.Put(prefix, prefixLength);
  if (!spec.left && zeroPad) out.Repeat('0', pad);
  out.Put(body, bodyLength);
  if (spec.left) out.Repeat(' ', pad);
}

// Takes sign and magnitude apart, so the most negative 64-bit value needs no special case. Digits
// are produced lowest first, then copied in reverse behind the zeros that the precision demands.
void FormatInteger(Output& out, const Spec& spec, char conversion, uint64_t magnitude, bool negative) {
  char digits[72];
  size_t n = 0;
  const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  const char* table = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  // Zero yields no digits here; the default minimum of 1 supplies its "0" below. 72 places are
  // ample, as 64 bits need 22 octal digits at most.
  for (uint64_t v = magnitude; v; v /= base) digits[n++] = table[v % base];
  int minimum = spec.precision < 0 ? 1 : std::min(spec.precision, kMaxPrecision);
  char body[kConversionBuffer];
  size_t length = 0;
  for (int i = int(n); i < minimum; ++i) body[length++] = '0';
  while (n) body[length++] = digits[--n];
  // '#' for octal guarantees a leading zero and adds one only if the precision has not done so: 8
  // gives "010", while "%#.4o" gives "0010" unchanged. It also restores the zero that "%#.0o"
  // would otherwise lose.
  if (conversion == 'o' && spec.alternate && (length == 0 || body[0] != '0')) {
    std::memmove(body + 1, body, length++);
    body[0] = '0';
  }
  const char* prefix = "";
  if (conversion == 'd' || conversion == 'i') {
    prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  } else if (spec.alternate && magnitude && (conversion == 'x' || conversion == 'X')) {
    prefix = conversion == 'x' ? "0x" : "0X";
  }
  // An explicit precision turns the '0' flag off for integers: "%08.3d" of 5 is five spaces and
  // "005".
  Emit(out, spec, prefix, body, length, spec.zero && spec.precision < 0);
}

// Leaves rounding and digits to the host snprintf but keeps the width and the '0' and '-' flags
// away from it, because Emit does the padding. The format rebuilt for "%+08.2f" is "%+.2f".
void FormatFloat(Output& out, Spec spec, char conversion, double value) {
  char flags[8];
  size_t f = 0;
  if (spec.plus) flags[f++] = '+';
  if (spec.space) flags[f++] = ' ';
  if (spec.alternate) flags[f++] = '#';
  flags[f] = '\0';
  char format[32];
  if (spec.precision >= 0)
    std::snprintf(format, sizeof format, "%%%s.%d%c", flags, std::min(spec.precision, kMaxPrecision), conversion);
  else
    std::snprintf(format, sizeof format, "%%%s%c", flags, conversion);
  char body[kConversionBuffer];
  int length = std::snprintf(body, sizeof body, format, value);
  // snprintf returns a negative value on failure and the untruncated length on overflow; the clamp
  // turns both into a length that body really holds.
  length = std::clamp(length, 0, int(sizeof body) - 1);
  // Zero padding goes between the sign and the digits, and never into "inf" or "nan".
  const char* digits = body;
  char sign[2] = {0, 0};
  // The sign is split off as a prefix so that Emit can put zeros behind it: -1.5 with "%07.2f"
  // becomes "-" and "1.50", and comes out as "-001.50".
  if (*digits == '-' || *digits == '+' || *digits == ' ') {
    sign[0] = *digits++;
    --length;
  }
  // NaN fails the first comparison; infinity fails the second, because infinity minus infinity is
  // NaN.
  bool finite = value == value && value - value == 0;
  Emit(out, spec, sign, digits, size_t(length), spec.zero && finite);
}

// Writes guest text, or "(null)" for a zero address, also subject to precision: "%.3s" then gives
// "(nu". Text can be longer than body, so it does not go through Emit.
void FormatText(Output& out, const Spec& spec, uint32_t text, bool wide) {
  static const char kNull[] = "(null)";
  char body[kConversionBuffer];
  // Read only as far as the precision allows; the field is written out piece by piece.
  uint64_t limit = spec.precision < 0 ? UINT64_MAX : uint64_t(spec.precision);
  // Returns 0 at the end of the text. A wide unit of 0x100 or more becomes '?', since the output
  // has one byte per character.
  auto charAt = [&](uint64_t i) -> int {
    if (!text) return i < sizeof kNull - 1 ? kNull[i] : 0;
    if (wide) {
      uint16_t unit = memory::Load16(text + uint32_t(2 * i));
      return unit == 0 ? 0 : unit < 0x100 ? int(unit) : '?';
    }
    return memory::Load8(text + uint32_t(i));
  };
  // The length has to be known before anything is written, as right-aligned text needs its padding
  // first. The limit is tested before charAt, so a text without a terminator is not read past its
  // precision.
  uint64_t length = 0;
  while (length < limit && length < 0xFFFFFFFFull && charAt(length)) ++length;
  int pad = spec.width > int64_t(length) ? spec.width - int(length) : 0;
  if (!spec.left) out.Repeat(' ', pad);
  for (uint64_t i = 0; i < length;) {
    size_t chunk = 0;
    while (chunk < sizeof body && i < length) body[chunk++] = char(charAt(i++));
    out.Put(body, chunk);
  }
  if (spec.left) out.Repeat(' ', pad);
}

// Each pass copies one plain character or handles one whole conversion. The order of parsing is
// fixed: flags, width, precision, size, conversion letter, with '*' values taken from the
// arguments before the value they apply to.
uint64_t Format(Output& out, uint32_t format, GuestArguments& args) {
  for (uint32_t at = format;;) {
    char ch = char(memory::Load8(at++));
    if (!ch) return out.count();
    if (ch != '%') {
      out.Put(ch);
      continue;
    }
    Spec spec;
    for (;; ++at) {
      char flag = char(memory::Load8(at));
      if (flag == '-') spec.left = true;
      else if (flag == '+') spec.plus = true;
      else if (flag == ' ') spec.space = true;
      else if (flag == '#') spec.alternate = true;
      else if (flag == '0') spec.zero = true;
      else break;
    }
    if (memory::Load8(at) == '*') {
      ++at;
      int32_t w = int32_t(args.Word());
      // A negative '*' width means left alignment with the absolute value, so -6 acts as "%-6d".
      // INT32_MIN has no positive counterpart and is replaced before the negation could overflow.
      if (w < 0) spec.left = true, w = w == INT32_MIN ? INT32_MAX : -w;
      spec.width = std::min(w, kMaxWidth);
    } else {
      for (uint8_t d; (d = memory::Load8(at)) >= '0' && d <= '9'; ++at)
        spec.width = std::min(spec.width * 10 + (d - '0'), kMaxWidth);
    }
    if (memory::Load8(at) == '.') {
      ++at;
      spec.precision = 0;
      if (memory::Load8(at) == '*') {
        ++at;
        int32_t p = int32_t(args.Word());
        // A negative '*' precision counts as none given.
        spec.precision = p < 0 ? -1 : std::min(p, kMaxWidth);
      } else {
        for (uint8_t d; (d = memory::Load8(at)) >= '0' && d <= '9'; ++at)
          spec.precision = std::min(spec.precision * 10 + (d - '0'), kMaxWidth);
      }
    }
    for (bool more = true; more;) {
      uint8_t m = memory::Load8(at);
      if (m == 'h') {
        // Modifiers accumulate: the first 'h' gives Short, a second gives Char, and 'l' moves to
        // LongLong in the same way.
        spec.size = spec.size == Size::Short ? Size::Char : Size::Short;
        ++at;
      } else if (m == 'l') {
        spec.size = spec.size == Size::Long ? Size::LongLong : Size::Long;
        ++at;
      } else if (m == 'L' || m == 'j' || m == 'q') {
        spec.size = Size::LongLong;
        ++at;
      } else if (m == 'z' || m == 't') {
        ++at;
      } else if (m == 'w') {
        spec.size = Size::Wide;
        ++at;
      } else if (m == 'I') {
        uint8_t a = memory::Load8(at + 1), b = memory::Load8(at + 2);
        if (a == '6' && b == '4') spec.size = Size::LongLong, at += 3;
        else if (a == '3' && b == '2') at += 3;
        else ++at;
      } else {
        more = false;
      }
    }
    // '-' overrides '0' whichever order they came in, and also when the '-' came from a negative
    // '*' width, so this waits until the width is parsed.
    if (spec.left) spec.zero = false;
    char conversion = char(memory::Load8(at++));
    switch (conversion) {
      case 'd':
      case 'i': {
        // A word is sign-extended through int32_t first. The narrowing that follows keeps only the
        // low part: "%hd" of 0xFFFF prints -1, "%hu" of the same word prints 65535.
        int64_t v = spec.size == Size::LongLong ? int64_t(args.Quad()) : int64_t(int32_t(args.Word()));
        if (spec.size == Size::Short) v = int16_t(v);
        if (spec.size == Size::Char) v = int8_t(v);
        // Subtracting in unsigned arithmetic gives the right magnitude even for the most negative
        // value, which has no positive signed form.
        FormatInteger(out, spec, conversion, v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v = spec.size == Size::LongLong ? args.Quad() : args.Word();
        if (spec.size == Size::Short) v = uint16_t(v);
        if (spec.size == Size::Char) v = uint8_t(v);
        FormatInteger(out, spec, conversion, v, false);
        break;
      }
      // Pointers print as eight upper-case digits without a prefix: 0x44F580 becomes "0044F580".
      // Only width and left alignment carry over from the parsed spec.
      case 'p': {
        Spec hex;
        hex.precision = 8;
        hex.width = spec.width;
        hex.left = spec.left;
        FormatInteger(out, hex, 'X', args.Word(), false);
        break;
      }
      case 'c':
      case 'C': {
        uint32_t v = args.Word();
        char one = char((spec.size == Size::Long || spec.size == Size::Wide || conversion == 'C') && v > 0xFF ? '?' : v);
        // The length of 1 is passed explicitly, so a zero character is still written and counted.
        Emit(out, spec, "", &one, 1, false);
        break;
      }
      case 's':
      case 'S': {
        bool wide = conversion == 'S' || spec.size == Size::Long || spec.size == Size::Wide;
        FormatText(out, spec, args.Word(), wide);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        FormatFloat(out, spec, conversion, args.Double());
        break;
      // Stores the count so far, including characters that the limit kept out of the buffer.
      case 'n': {
        uint32_t target = args.Word();
        if (spec.size == Size::Short)
          memory::Store16(target, uint16_t(out.count()));
        else
          memory::Store32(target, uint32_t(out.count()));
        break;
      }
      case '\0':
        // The cursor already stands past the terminator, so going round the loop again would read
        // beyond the format.
        return out.count();  // a format that ends inside a conversion
      default:
        out.Put(conversion);  // "%%" and characters that name no conversion
        break;
    }
  }
}

// The terminator goes to the index after the last character and is not part of the returned
// length.
uint64_t FormatUnbounded(uint32_t destination, uint32_t format, uint32_t arguments) {
  GuestArguments args(arguments);
  Output out([destination](uint64_t i, char ch) { memory::Store8(destination + uint32_t(i), uint8_t(ch)); },
             UINT64_MAX);
  Format(out, format, args);
  memory::Store8(destination + uint32_t(out.count()), 0);
  return out.count();
}

// Input ----------------------------------------------------------------------------------

bool IsSpace(int ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// 99 exceeds every base in use, so one comparison with the base rejects non-digits and digits that
// are too large alike.
int DigitValue(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  return 99;
}

// Reads the input text where it lies in guest memory.
class Scanner {
 public:
  Scanner(uint32_t text, uint32_t length) : text_(text), length_(length) {}
  // Bytes come back as 0 to 255 and the end as -1, so a high byte cannot be mistaken for the end.
  int Peek() const { return pos_ < length_ ? At(pos_) : -1; }
  int Next() { return pos_ < length_ ? At(pos_++) : -1; }
  void SkipSpace() {
    while (IsSpace(Peek())) ++pos_;
  }
  bool AtEnd() const { return pos_ >= length_; }
  uint32_t position() const { return pos_; }
  // There is no bounds check: n must not exceed what Rest returned, or the subtraction of pos_
  // from length_ there would wrap.
  void Advance(size_t n) { pos_ += uint32_t(n); }
  // Up to n characters from the cursor, as a host string of bounded length.
  std::string Rest(size_t n) const {
    size_t count = std::min<size_t>({n, length_ - pos_, kNumberTextLimit});
    return std::string(reinterpret_cast<const char*>(memory::Host(text_ + pos_)), count);
  }

  // An integer of the base (0: by its prefix) within width characters.
  bool Integer(int base, size_t width, uint64_t& value, bool& negative) {
    const uint32_t start = pos_;
    // Sign and prefix count towards the width: "%3x" on "0x1F" reads "0x1", gives 1 and leaves the
    // "F". The sum is taken in 64 bits so that the very large limit for "no width" does not wrap.
    const uint32_t end = uint32_t(std::min<uint64_t>(length_, uint64_t(pos_) + width));
    negative = false;
    if (pos_ < end && (At(pos_) == '-' || At(pos_) == '+')) negative = At(pos_++) == '-';
    auto hexPrefix = [&] {
      return pos_ + 1 < end && At(pos_) == '0' && (At(pos_ + 1) == 'x' || At(pos_ + 1) == 'X');
    };
    bool prefixed = false;
    if (base == 0) {
      if (hexPrefix()) base = 16, pos_ += 2, prefixed = true;
      else if (pos_ < end && At(pos_) == '0') base = 8;
      else base = 10;
    } else if (base == 16 && hexPrefix()) {
      pos_ += 2, prefixed = true;
    }
    value = 0;
    size_t digits = 0;
    while (pos_ < end && DigitValue(At(pos_)) < base) {
      // Oversized numbers wrap modulo 2 to the 64th; there is no saturation and no error.
      value = value * uint64_t(base) + uint64_t(DigitValue(At(pos_++)));
      ++digits;
    }
    if (digits) return true;
    if (prefixed) {  // "0x" with no hexadecimal digit after it reads as the zero alone
      --pos_;
      return true;
    }
    // A sign without digits is given back, so a failed conversion leaves the position where it
    // was.
    pos_ = start;
    return false;
  }

 private:
  int At(uint32_t i) const { return memory::Load8(text_ + i); }
  uint32_t text_, length_;
  uint32_t pos_ = 0;
};

// Returns the number of stored values, or -1 if the text ends before the first completed
// conversion. A mismatch stops the scan and leaves values already stored in place. Suppressed
// conversions set converted but not stored: "%*d %d" on "5" returns 0, not -1.
int32_t Scan(X86Context& c, uint32_t text, uint32_t format, GuestArguments& args) {
  Scanner in(text, Strlen(c, text));
  int32_t stored = 0;
  bool converted = false;
  for (uint32_t at = format;;) {
    char ch = char(memory::Load8(at++));
    if (!ch) return stored;
    if (IsSpace(uint8_t(ch))) {
      in.SkipSpace();
      continue;
    }
    if (ch != '%' || memory::Load8(at) == '%') {
      if (ch == '%') {
        ++at;
        in.SkipSpace();
      }
      if (in.AtEnd()) return converted ? stored : -1;
      // The cast matters where char is signed: the byte 0xE9 would otherwise compare as -23
      // against 233 and never match.
      if (in.Peek() != uint8_t(ch)) return stored;
      in.Next();
      continue;
    }
    bool suppress = false;
    if (memory::Load8(at) == '*') suppress = true, ++at;
    size_t width = 0;
    for (uint8_t d; (d = memory::Load8(at)) >= '0' && d <= '9'; ++at) width = std::min<size_t>(width * 10 + (d - '0'), 1 << 20);
    Size size = Size::Default;
    for (bool more = true; more;) {
      uint8_t m = memory::Load8(at);
      if (m == 'h') size = size == Size::Short ? Size::Char : Size::Short, ++at;
      else if (m == 'l') size = size == Size::Long ? Size::LongLong : Size::Long, ++at;
      else if (m == 'L' || m == 'q' || m == 'j') size = Size::LongLong, ++at;
      else if (m == 'I' && memory::Load8(at + 1) == '6' && memory::Load8(at + 2) == '4') size = Size::LongLong, at += 3;
      else if (m == 'z' || m == 't' || m == 'w') ++at;
      else more = false;
    }
    char conversion = char(memory::Load8(at++));
    if (!conversion) return stored;
    // Handled ahead of the end-of-input test, so a trailing %n still stores its position. It
    // raises neither stored nor converted.
    if (conversion == 'n') {
      if (!suppress) memory::Store32(args.Word(), uint32_t(in.position()));
      continue;
    }
    // %c and %[ take white space as ordinary input; the other conversions skip it first.
    if (conversion != 'c' && conversion != '[') in.SkipSpace();
    if (in.AtEnd()) return converted ? stored : -1;
    // Half of SIZE_MAX stands for "no width" and leaves room for adding the position.
    const size_t limit = width ? width : SIZE_MAX / 2;
    switch (conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
      case 'p': {
        int base = conversion == 'i' ? 0 : conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X' || conversion == 'p') ? 16 : 10;
        uint64_t value;
        bool negative;
        if (!in.Integer(base, limit, value, negative)) return stored;
        // Negation in two's complement lets one unsigned path serve signed and unsigned targets:
        // "-1" stores 0xFFFF into a 16-bit target.
        if (negative) value = 0 - value;
        if (!suppress) {
          uint32_t target = args.Word();
          if (size == Size::LongLong) memory::Store64(target, value);
          else if (size == Size::Short) memory::Store16(target, uint16_t(value));
          else if (size == Size::Char) memory::Store8(target, uint8_t(value));
          else memory::Store32(target, uint32_t(value));
          ++stored;
        }
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
      case 'a': {
        std::string rest = in.Rest(limit);
        ParsedNumber number = ParseDecimal(rest.data(), rest.size());
        // A length of zero means no number was found. Otherwise the cursor advances by just the
        // characters the parser used, so "1.5abc" leaves "abc" for the next directive.
        if (!number.length) return stored;
        in.Advance(number.length);
        if (!suppress) {
          uint32_t target = args.Word();
          // Unlike in printf, the size decides here: plain %f writes a four-byte float, %lf an
          // eight-byte double. The wrong one would overrun the target or fill half of it.
          if (size == Size::Long || size == Size::LongLong) memory::StoreF64(target, number.value);
          else memory::StoreF32(target, float(number.value));
          ++stored;
        }
        break;
      }
      case 's': {
        // Zero marks a suppressed conversion, which consumes input but takes no argument.
        uint32_t target = suppress ? 0 : args.Word();
        size_t n = 0;
        // At least one character is read, since the space has been skipped and the end ruled out
        // above. A width does not include the terminator: "%3s" can write four bytes.
        while (n < limit && !in.AtEnd() && !IsSpace(in.Peek())) {
          char v = char(in.Next());
          if (target) memory::Store8(target + uint32_t(n), uint8_t(v));
          ++n;
        }
        if (target) memory::Store8(target + uint32_t(n), 0), ++stored;
        break;
      }
      case 'c': {
        uint32_t target = suppress ? 0 : args.Word();
        size_t want = width ? width : 1, n = 0;
        while (n < want && !in.AtEnd()) {
          char v = char(in.Next());
          if (target) memory::Store8(target + uint32_t(n), uint8_t(v));
          ++n;
        }
        // Too little input fails the conversion, though the characters read so far are already in
        // the target. %c writes no terminator.
        if (n < want) return stored;
        if (target) ++stored;
        break;
      }
      case '[': {
        bool set[256] = {};
        bool invert = false;
        if (memory::Load8(at) == '^') invert = true, ++at;
        bool first = true;
        for (;;) {
          uint8_t m = memory::Load8(at);
          if (!m) break;
          ++at;
          // A ']' directly after '[' or '[^' is a member of the set instead of its end, so "[]a]"
          // matches ']' and 'a'.
          if (m == ']' && !first) break;
          first = false;
          uint8_t next = memory::Load8(at), after = memory::Load8(at + 1);
          // Both ends of a range belong to it, and a '-' just before the closing ']' stands for
          // itself. k is an int so that a range ending at 255 can finish.
          if (next == '-' && after && after != ']') {
            for (int k = m; k <= after; ++k) set[k] = true;
            at += 2;
          } else {
            set[m] = true;
          }
        }
        uint32_t target = suppress ? 0 : args.Word();
        size_t n = 0;
        // The end test must come first: Peek returns -1 there, which is no valid index into set.
        while (n < limit && !in.AtEnd() && set[in.Peek()] != invert) {
          char v = char(in.Next());
          if (target) memory::Store8(target + uint32_t(n), uint8_t(v));
          ++n;
        }
        // An empty match is a failure, unlike for an optional field, and leaves the target without
        // even a terminator.
        if (!n) return stored;
        if (target) memory::Store8(target + uint32_t(n), 0), ++stored;
        break;
      }
      default:
        return stored;
    }
    converted = true;
  }
}

}  // namespace

// Without a capacity the output is unbounded and always terminated. With one, no byte at or beyond
// destination + capacity is written.
int32_t FormatIntoGuest(X86Context& c, uint32_t destination, std::optional<uint32_t> capacity,
                        uint32_t format, uint32_t arguments) {
  if (!capacity) return int32_t(FormatUnbounded(destination, format, arguments));
  GuestArguments args(arguments);
  Output out([destination](uint64_t i, char ch) { memory::Store8(destination + uint32_t(i), uint8_t(ch)); },
             *capacity);
  uint64_t length = Format(out, format, args);
  if (length < *capacity) {
    memory::Store8(destination + uint32_t(length), 0);
    return int32_t(length);
  }
  // For a capacity of 4, "abc" is terminated and returns 3, "abcd" fills the buffer without a
  // terminator and returns 4, and "abcde" stores "abcd" and returns -1. Capacity 0 writes nothing.
  return length == *capacity ? int32_t(length) : -1;
}

// Output beyond the limit is dropped silently, as the full count is not returned.
std::string FormatToString(X86Context& c, uint32_t format, uint32_t arguments, size_t limit) {
  std::string text;
  GuestArguments args(arguments);
  Output out([&text](uint64_t, char ch) { text += ch; }, limit);
  Format(out, format, args);
  return text;
}

int32_t ScanGuest(X86Context& c, uint32_t text, uint32_t format, uint32_t arguments) {
  GuestArguments args(arguments);
  return Scan(c, text, format, args);
}

// On entry esp points at the return address, so arguments start at esp + 4 and the variable ones
// at esp + 12. Adding 4 to esp pops the return address alone; the caller removes its arguments.
void Sprintf(X86Context& c) {
  uint32_t buffer = memory::Load32(c.esp + 4), format = memory::Load32(c.esp + 8);
  c.eax = uint32_t(FormatIntoGuest(c, buffer, std::nullopt, format, c.esp + 12));
  c.esp += 4;
}
GUEST_ROUTINE(0x1620E6, Sprintf, guest::Raw);

void Snprintf(X86Context& c) {
  uint32_t buffer = memory::Load32(c.esp + 4), count = memory::Load32(c.esp + 8);
  uint32_t format = memory::Load32(c.esp + 12);
  c.eax = uint32_t(FormatIntoGuest(c, buffer, count, format, c.esp + 16));
  c.esp += 4;
}
GUEST_OVERRIDE(libs::kSnprintfAt, Snprintf, guest::Raw);

void Vsprintf(X86Context& c) {
  uint32_t buffer = memory::Load32(c.esp + 4), format = memory::Load32(c.esp + 8);
  // The v-variants receive a pointer to the arguments, so the stack word is loaded, where Sprintf
  // passes the address of the stack slot itself.
  c.eax = uint32_t(FormatIntoGuest(c, buffer, std::nullopt, format, memory::Load32(c.esp + 12)));
  c.esp += 4;
}
GUEST_OVERRIDE(libs::kVsprintfAt, Vsprintf, guest::Raw);

void Vsnprintf(X86Context& c) {
  uint32_t buffer = memory::Load32(c.esp + 4), count = memory::Load32(c.esp + 8);
  uint32_t format = memory::Load32(c.esp + 12);
  c.eax = uint32_t(FormatIntoGuest(c, buffer, count, format, memory::Load32(c.esp + 16)));
  c.esp += 4;
}
GUEST_OVERRIDE(libs::kVsnprintfAt, Vsnprintf, guest::Raw);

void Sscanf(X86Context& c) {
  uint32_t text = memory::Load32(c.esp + 4), format = memory::Load32(c.esp + 8);
  c.eax = uint32_t(ScanGuest(c, text, format, c.esp + 12));
  c.esp += 4;
}
GUEST_OVERRIDE(libs::kSscanfAt, Sscanf, guest::Raw);

}  // namespace crt
