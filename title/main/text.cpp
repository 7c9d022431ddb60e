#include "title/main/text.h"

#include <cstring>

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"

namespace mainloop {
namespace {

uint16_t TextUnit(uint32_t s, uint32_t i) { return memory::Load16(s + 2 * i); }
void PutTextUnit(uint32_t s, uint32_t i, uint16_t u) { memory::Store16(s + 2 * i, u); }

// Room for what sprintf writes for one directive; only the first 255 characters are used.
constexpr uint32_t kFormatPieceBytes = 512;
constexpr uint32_t kFormatPieceLimit = 255;
// The local copy of a narrow format.
constexpr uint32_t kWideFormatUnits = 256;

// The SSE conversion: truncation, 0x80000000 when out of range.
int32_t TextTruncateSingle(float v) {
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT32_MIN;
  return int32_t(v);
}

float ArgumentFloat(uint32_t word) {
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

// Writes the narrow text of a piece widened at dst + 2 * at; returns the units written.
uint32_t PutWidened(uint32_t dst, uint32_t at, uint32_t piece) {
  uint32_t n = 0;
  for (uint8_t ch; n < kFormatPieceLimit && (ch = memory::Load8(piece + n)) != 0; ++n) PutTextUnit(dst, at + n, ch);
  return n;
}

// The formatter over argument words at `args` (eight of them are passed; the directives
// take them in order).
void FormatWide(X86Context& c, uint32_t dst, uint32_t format, uint32_t args) {
  uint32_t out = 0, argument = 0;
  auto next = [&] { return memory::Load32(args + 4 * argument++); };
  for (uint32_t i = 0;;) {
    const uint16_t u = TextUnit(format, i);
    if (u == 0) break;
    if (u != '%') {
      PutTextUnit(dst, out++, u);
      ++i;
      continue;
    }
    const uint16_t directive = TextUnit(format, i + 1);
    if (directive == 0) break;  // a format cut after its '%'
    i += 2;
    switch (directive) {
      case '%':
        PutTextUnit(dst, out++, '%');
        break;
      case 'd': {
        guest::StackFrame frame(c);
        const uint32_t piece = frame.Alloc(kFormatPieceBytes);
        const int32_t value = TextTruncateSingle(ArgumentFloat(next()));
        guest::CallAt<guest::Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, piece,
                                                                         kFormatIntegerText, value);
        out += PutWidened(dst, out, piece);
        break;
      }
      case 'c':
        PutTextUnit(dst, out++, uint16_t(fpu::Truncate(ArgumentFloat(next()))));
        break;
      case 's': {
        // Language files supply these texts: the copy handed to sprintf is cut at 255.
        guest::StackFrame frame(c);
        const uint32_t text = frame.Alloc(kFormatPieceLimit + 1);
        const uint32_t piece = frame.Alloc(kFormatPieceBytes);
        const uint32_t source = next();
        for (uint32_t n = 0; n < kFormatPieceLimit; ++n) {
          const uint8_t ch = memory::Load8(source + n);
          if (ch == 0) break;
          memory::Store8(text + n, ch);
        }
        guest::CallAt<guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, piece,
                                                                          kFormatStringText, text);
        out += PutWidened(dst, out, piece);
        break;
      }
      case 'u': {
        const uint32_t text = next();
        for (uint32_t n = 0; TextUnit(text, n) != 0; ++n) PutTextUnit(dst, out++, TextUnit(text, n));
        break;
      }
      case 'f': {
        guest::StackFrame frame(c);
        const uint32_t piece = frame.Alloc(kFormatPieceBytes);
        const double value = ArgumentFloat(next());
        guest::CallAt<guest::Cdecl, int32_t(uint32_t, uint32_t, double)>(c, libs::kSprintfAddress, piece,
                                                                        kFormatFloatText, value);
        out += PutWidened(dst, out, piece);
        break;
      }
      default:
        break;  // no output, no argument
    }
  }
  PutTextUnit(dst, out, 0);
}

}  // namespace

void WStrCopy(uint32_t dst, uint32_t src) {
  for (uint32_t i = 0;; ++i) {
    const uint16_t u = TextUnit(src, i);
    PutTextUnit(dst, i, u);
    if (u == 0) return;
  }
}
GUEST_ROUTINE(0x3A1C2, WStrCopy, guest::Cdecl);

void WStrCopyBounded(uint32_t dst, uint32_t src, int32_t n) {
  int32_t i = 0;
  for (; i < n; ++i) {
    const uint16_t u = TextUnit(src, uint32_t(i));
    if (u == 0) break;
    PutTextUnit(dst, uint32_t(i), u);
  }
  PutTextUnit(dst, uint32_t(i), 0);
}
GUEST_ROUTINE(0x3A221, WStrCopyBounded, guest::Cdecl);

void WStrAppend(uint32_t dst, uint32_t src) { WStrCopy(dst + 2 * WStrLength(dst), src); }
GUEST_ROUTINE(0x3A24C, WStrAppend, guest::Cdecl);

void WStrAppendNarrow(uint32_t dst, uint32_t src) { NarrowToWide(dst + 2 * WStrLength(dst), src); }
GUEST_ROUTINE(0x3A275, WStrAppendNarrow, guest::Cdecl);

uint32_t WStrLength(uint32_t s) {
  uint32_t n = 0;
  while (TextUnit(s, n) != 0) ++n;
  return n;
}
GUEST_ROUTINE(0x3A29E, WStrLength, guest::Cdecl);

uint32_t WStrFindChar(uint32_t s, uint32_t unit) {
  for (uint32_t i = 0;; ++i) {
    const uint16_t u = TextUnit(s, i);
    if (u == 0) return 0;
    if (u == uint16_t(unit)) return s + 2 * i;
  }
}
GUEST_ROUTINE(0x3A2B0, WStrFindChar, guest::Cdecl);

namespace {

template <class Next>
int32_t TextCompareUnits(uint32_t a, uint32_t b, Next unitOfB) {
  if (a == 0) return b == 0 ? 0 : -1;
  if (b == 0) return 1;
  for (uint32_t i = 0;; ++i) {
    const uint16_t x = TextUnit(a, i), y = unitOfB(b, i);
    if (x != y) return x > y ? 1 : -1;
    if (x == 0) return 0;
  }
}

}  // namespace

int32_t WStrCompare(uint32_t a, uint32_t b) { return TextCompareUnits(a, b, TextUnit); }
GUEST_ROUTINE(0x3A2CA, WStrCompare, guest::Cdecl);

// b's bytes widen by sign extension here: 0x80..0xFF rank as 0xFF80..0xFFFF.
int32_t WStrCompareNarrow(uint32_t a, uint32_t b) {
  return TextCompareUnits(a, b, [](uint32_t s, uint32_t i) { return uint16_t(int16_t(int8_t(memory::Load8(s + i)))); });
}
GUEST_ROUTINE(0x3A326, WStrCompareNarrow, guest::Cdecl);

void NarrowToWide(uint32_t dst, uint32_t src) {
  for (uint32_t i = 0;; ++i) {
    const uint8_t ch = memory::Load8(src + i);
    PutTextUnit(dst, i, ch);
    if (ch == 0) return;
  }
}
GUEST_ROUTINE(0x3A1E2, NarrowToWide, guest::Cdecl);

// The entry of the widening loop: the same work from the routine's own arguments.
void NarrowToWideLoop(X86Context& c) {
  NarrowToWide(memory::Load32(c.esp + 4), memory::Load32(c.esp + 8));
  c.esp += 4;
}
GUEST_ROUTINE(0x3A1F4, NarrowToWideLoop, guest::Raw);

void WStrToNarrow(uint32_t dst, uint32_t src) {
  for (uint32_t i = 0;; ++i) {
    const uint16_t u = TextUnit(src, i);
    memory::Store8(dst + i, uint8_t(u));
    if (u == 0) return;
  }
}
GUEST_ROUTINE(0x3A201, WStrToNarrow, guest::Cdecl);

// dst, format, then up to eight argument words. Numbers arrive as 32-bit floats, also
// those printed with 'd' and 'c'.
void FormatTextV(X86Context& c, uint32_t dst, uint32_t format) { FormatWide(c, dst, format, c.esp + 12); }
GUEST_ROUTINE(0x3A37E, FormatTextV, guest::Cdecl);

// Language files supply the formats: the widened copy is cut at 255 units.
void FormatWideText(X86Context& c, uint32_t dst, uint32_t format) {
  const uint32_t args = c.esp + 12;
  guest::StackFrame frame(c);
  const uint32_t wide = frame.Alloc(2 * kWideFormatUnits);
  for (uint32_t i = 0; i < kWideFormatUnits - 1; ++i) {
    const uint8_t ch = memory::Load8(format + i);
    if (ch == 0) break;
    PutTextUnit(wide, i, ch);
  }
  FormatWide(c, dst, wide, args);
}
GUEST_ROUTINE(0x3A7DC, FormatWideText, guest::Cdecl);

}  // namespace mainloop
