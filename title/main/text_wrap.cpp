// Word-wrapped text blocks: words are measured with the current font and gathered into lines
// no wider than the block, each line queued through a single-line routine, and the lines
// stacked downwards and kept only inside a vertical band. The left-aligned forms cut words
// wider than a line and stop after the text style's character budget.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/main/entries.h"
#include "title/main/fonts.h"
#include "title/platform/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;

using WrapLineEntry = void(int32_t x, int32_t y, uint32_t text, int32_t count);
// The six entries share one signature, with the length given in characters rather than bytes, so
// WrapBlock can drive one-byte and two-byte text through the same call.
constexpr Entry<platform::kQueueTextAt, Cdecl, WrapLineEntry> kWrapQueueText;
constexpr Entry<kDrawWTextCenteredAt, Cdecl, WrapLineEntry> kWrapWTextCentered;
constexpr Entry<kDrawWTextRightAt, Cdecl, WrapLineEntry> kWrapWTextRight;
constexpr Entry<0x3E449, Cdecl, WrapLineEntry> kWrapNarrowText;
constexpr Entry<0x3D9A4, Cdecl, WrapLineEntry> kWrapTextCentered;
constexpr Entry<kDrawTextRightAt, Cdecl, WrapLineEntry> kWrapTextRight;

// The language whose text has no spaces: every character is a word.
constexpr int32_t kUnspacedLanguage = 17;
// Added to the line width after a newline, so that the next word fails the fit test and starts a
// new line. This relies on block widths staying well below a million.
constexpr int32_t kForcedBreak = 1000000;

// kBudgeted cuts long words, tests even the first word of a line for fit and counts characters
// against TextCharacterBudget. kAligned does none of these: a word too wide for the block stays
// whole on a line of its own.
enum class WrapKind { kBudgeted, kAligned };

// What differs between the six public routines; each passes its own to WrapBlock, which holds the
// shared algorithm.
struct WrapForm {
  uint32_t unit;  // bytes per character
  WrapKind kind;
  void (*queue)(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count);
};

uint32_t WrapChar(const WrapForm& form, uint32_t p) { return form.unit == 2 ? memory::Load16(p) : memory::Load8(p); }

int32_t WrapMeasure(const WrapForm& form, uint32_t text, int32_t count) {
  return form.unit == 2 ? MeasureWText(CurrentFont, text, count) : MeasureText(CurrentFont, text, count);
}

// Returns the height of the whole text, one lineHeight for each line, including lines outside the
// band and lines past the budget. Three lines of height 20 give 60 even if one is queued. Empty
// text gives 0.
int32_t WrapBlock(X86Context& c, const WrapForm& form, int32_t x, int32_t y, uint32_t text, int32_t maxWidth,
                  int32_t clipTop, int32_t clipBottom, int32_t lineHeight) {
  const int32_t startY = y;
  if (WrapChar(form, text) == 0) return 0;
  const bool budgeted = form.kind == WrapKind::kBudgeted;
  const bool unspaced = platform::kGetTitleLanguage(c) == kUnspacedLanguage;
  uint32_t lineStart = text, wordStart = text;
  int32_t lineWidth = 0, drawn = 0;
  bool exhausted = false;

  // Handles the characters from lineStart up to, not including, end. It moves neither y nor
  // lineStart, so the caller must do that after the call.
  const auto queueLine = [&](uint32_t end) {
    const int32_t chars = int32_t((end - lineStart) / form.unit);
    // Both limits are exclusive and only the line's y is compared, so a line starting exactly at
    // clipTop is dropped.
    const bool visible = clipTop < y && y < clipBottom;
    if (budgeted) {
      if (!exhausted) {
        const int32_t left = TextCharacterBudget - drawn;
        const int32_t n = left < chars ? left : chars;
        if (visible) form.queue(c, x, y, lineStart, n);
        // Lines outside the band use up the budget too. With a budget of 4 and lines abc, def, g,
        // the first takes 3, the second is trimmed to d, and the third is not queued though it
        // still adds height.
        drawn += n;
        if (drawn >= TextCharacterBudget) exhausted = true;
      }
    } else if (visible) {
      form.queue(c, x, y, lineStart, chars);
    }
  };

  for (;;) {
    int32_t length = 0;
    if (unspaced) {
      length = WrapChar(form, wordStart) != 0 ? 1 : 0;
    } else {
      for (;;) {
        // The prefix is measured before the next character is read. With 10-unit letters and a
        // width of 35, three letters measure 30 and pass, four measure 40 and are cut back to
        // three.
        if (budgeted && WrapMeasure(form, wordStart, length) >= maxWidth) {
          if (length == 0) return 0;  // only with a block no wider than nothing, at the first word
          // The longest prefix narrower than the block, but always at least one character so
          // that a character wider than the block cannot stall the wrapping.
          length = length > 1 ? length - 1 : 1;
          break;
        }
        const uint32_t ch = WrapChar(form, wordStart + form.unit * uint32_t(length));
        // The newline is left for the code after the fit test, so a word may have length 0, as
        // happens between two newlines in a row.
        if (ch == 0 || ch == '\n') break;
        ++length;
        // The space belongs to the word before it, and the loop ends before the width including
        // that space is tested here.
        if (ch == ' ') break;
      }
    }
    const int32_t w = WrapMeasure(form, wordStart, length);
    // A line must stay strictly narrower than the block. In a budgeted form a first word that
    // reaches the width leaves an empty line above itself; an aligned form skips the test while
    // the line is empty.
    if ((budgeted || lineWidth != 0) && w + lineWidth >= maxWidth) {
      queueLine(wordStart);
      y += lineHeight;
      lineWidth = 0;
      lineStart = wordStart;
    }
    lineWidth += w;
    uint32_t next = wordStart + form.unit * uint32_t(length);
    // The newline is stepped over here and so counts as the last character of the line it ends.
    // When it also ends the text, the check below finishes without adding another line.
    if (WrapChar(form, next) == '\n') {
      lineWidth += kForcedBreak;
      next += form.unit;
    }
    if (WrapChar(form, next) == 0) {
      if (next != lineStart) {
        queueLine(next);
        y += lineHeight;
      }
      return y - startY;
    }
    wordStart = next;
  }
}

// These wrappers give each entry the plain function pointer shape that WrapForm::queue holds.
void WrapWQueue(X86Context& c, int32_t x, int32_t y, uint32_t t, int32_t n) { kWrapQueueText(c, x, y, t, n); }
void WrapWCentred(X86Context& c, int32_t x, int32_t y, uint32_t t, int32_t n) { kWrapWTextCentered(c, x, y, t, n); }
void WrapWRight(X86Context& c, int32_t x, int32_t y, uint32_t t, int32_t n) { kWrapWTextRight(c, x, y, t, n); }
void WrapNarrow(X86Context& c, int32_t x, int32_t y, uint32_t t, int32_t n) { kWrapNarrowText(c, x, y, t, n); }
void WrapCentred(X86Context& c, int32_t x, int32_t y, uint32_t t, int32_t n) { kWrapTextCentered(c, x, y, t, n); }
void WrapRight(X86Context& c, int32_t x, int32_t y, uint32_t t, int32_t n) { kWrapTextRight(c, x, y, t, n); }

}  // namespace

int32_t DrawWText(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                  int32_t clipBottom, int32_t lineHeight) {
  return WrapBlock(c, {2, WrapKind::kBudgeted, WrapWQueue}, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
}
// Ties the function to its guest address, which is how the tests call it.
GUEST_ROUTINE(0x3DA57, DrawWText, guest::Cdecl);

int32_t DrawWTextAligned(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                         int32_t clipBottom, int32_t lineHeight) {
  return WrapBlock(c, {2, WrapKind::kAligned, WrapWCentred}, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
}
GUEST_ROUTINE(0x3D750, DrawWTextAligned, guest::Cdecl);

int32_t DrawWTextAlignedRight(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                              int32_t clipBottom, int32_t lineHeight) {
  return WrapBlock(c, {2, WrapKind::kAligned, WrapWRight}, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
}
GUEST_ROUTINE(kDrawWTextAlignedRightAt, DrawWTextAlignedRight, guest::Cdecl);

int32_t DrawTextWrapped(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                        int32_t clipBottom, int32_t lineHeight) {
  return WrapBlock(c, {1, WrapKind::kBudgeted, WrapNarrow}, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
}
GUEST_ROUTINE(kDrawTextWrappedAt, DrawTextWrapped, guest::Cdecl);

int32_t DrawTextAligned(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                        int32_t clipBottom, int32_t lineHeight) {
  return WrapBlock(c, {1, WrapKind::kAligned, WrapCentred}, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
}
GUEST_ROUTINE(kDrawTextAlignedAt, DrawTextAligned, guest::Cdecl);

int32_t DrawTextAlignedRight(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                             int32_t clipBottom, int32_t lineHeight) {
  return WrapBlock(c, {1, WrapKind::kAligned, WrapRight}, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
}
GUEST_ROUTINE(kDrawTextAlignedRightAt, DrawTextAlignedRight, guest::Cdecl);

}  // namespace mainloop
