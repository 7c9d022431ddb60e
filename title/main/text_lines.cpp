// Single text lines: measured with the current font, aligned on x and queued as one text
// command each; the 8-bit forms queue a widened copy.

#include "host/runtime/memory.h"
#include "title/main/entries.h"
#include "title/main/fonts.h"
#include "title/platform/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;

constexpr uint32_t kWidenedUnits = 1024;

// Widens into a 1024-unit local buffer; a longer string is cut to 1023 characters rather
// than written past the buffer.
uint32_t Widen(X86Context& c, guest::StackFrame& frame, uint32_t text) {
  const uint32_t wide = frame.Alloc(2 * kWidenedUnits);
  uint32_t n = 0;
  while (n < kWidenedUnits && memory::Load8(text + n)) ++n;
  if (n < kWidenedUnits) {
    platform::kNarrowToWide(c, wide, text);
  } else {
    for (uint32_t i = 0; i + 1 < kWidenedUnits; ++i) memory::Store16(wide + 2 * i, int8_t(memory::Load8(text + i)));
    memory::Store16(wide + 2 * (kWidenedUnits - 1), 0);
  }
  return wide;
}

}  // namespace

void DrawWTextCentered(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count) {
  platform::kQueueTextAt11_1563(c, x - (MeasureWText(CurrentFont, text, count) >> 1), y, text, count);
}
GUEST_ROUTINE(kDrawWTextCenteredAt, DrawWTextCentered, guest::Cdecl);

void DrawWTextRight(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count) {
  platform::kQueueTextAt11_1563(c, x - MeasureWText(CurrentFont, text, count), y, text, count);
}
GUEST_ROUTINE(kDrawWTextRightAt, DrawWTextRight, guest::Cdecl);

void DrawNarrowText(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count) {
  guest::StackFrame frame(c);
  platform::kQueueTextAt11_1563(c, x, y, Widen(c, frame, text), count);
}
GUEST_ROUTINE(0x3E449, DrawNarrowText, guest::Cdecl);

void DrawTextCentered(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count) {
  const int32_t w = MeasureText(CurrentFont, text, count);
  guest::StackFrame frame(c);
  platform::kQueueTextAt11_1563(c, x - (w >> 1), y, Widen(c, frame, text), count);
}
GUEST_ROUTINE(0x3D9A4, DrawTextCentered, guest::Cdecl);

void DrawTextRight(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count) {
  const int32_t w = MeasureText(CurrentFont, text, count);
  guest::StackFrame frame(c);
  platform::kQueueTextAt11_1563(c, x - w, y, Widen(c, frame, text), count);
}
GUEST_ROUTINE(kDrawTextRightAt, DrawTextRight, guest::Cdecl);

void SetTextArena(uint32_t buffer, uint32_t capacity) {
  platform::TextArenaBase = buffer;
  platform::TextArenaCapacity = capacity;
  platform::TextArenaUsed = 0;
}
GUEST_ROUTINE(kSetTextArenaAt, SetTextArena, guest::Cdecl);

}  // namespace mainloop
