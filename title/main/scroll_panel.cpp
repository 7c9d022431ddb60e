// The front end's panel of text lines that scrolls up through a box: a title, a subtitle, and
// headings and body lines (which may hold line feeds) taken from one table of the text
// database; once the text has left the box a full-screen panel tells the front end it ended.
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace mainloop {

struct ScrollTextPanel {
  // Guest address of the first line record, 0 when there is none. The list and its texts belong to
  // the panel: Build makes them, FreeLines releases them.
  uint32_t lines;
  // Screen y of the title. It falls as the text moves up; the other lines are placed below it by
  // adding heights.
  float position;
  // Height of the whole text as the last Draw added it up. Scroll needs it to tell when the end
  // has left the box, so until the first Draw it holds a starting value.
  float blockHeight;
  float gap;
  float rowStep;
  float titleHeight;
  float fullTitleHeight;
  int32_t centre;
  int32_t boxWidth;
  // Slack added to the visibility tests in Draw, so a line is still drawn a little way outside the
  // box.
  int32_t spacing;
  int32_t textWidth;
  // Counts Scroll calls after a full-screen text has ended; Layout does not reset it, Scroll does
  // so at the moment of ending.
  int32_t framesAfterEnd;
  uint32_t laidOut;
  uint8_t full;
  uint8_t active;
  uint8_t ended;
  uint8_t pad;
  int32_t left, right, top, bottom;
  // None of the methods here writes the two colours, so they keep their values through a rebuild.
  uint32_t bodyColour;
  uint32_t headingColour;
  uint32_t font;

  static void Build(X86Context& c, uint32_t self, uint32_t full);
  static void Layout(X86Context& c, uint32_t self, uint32_t full);
  static void Scroll(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void FreeLines(X86Context& c, uint32_t self);
};
// Panel() lays this struct straight over guest memory, so a field that moved would read and write
// the wrong words.
static_assert(sizeof(ScrollTextPanel) == 84 && offsetof(ScrollTextPanel, full) == 52 &&
              offsetof(ScrollTextPanel, left) == 56 && offsetof(ScrollTextPanel, bodyColour) == 72 &&
              offsetof(ScrollTextPanel, font) == 80);

// One text of the list. Build fills either heading or body and leaves the other 0; Draw and
// FreeLines choose by which one is set.
struct ScrollTextLine {
  uint32_t heading;
  uint32_t body;
  // For lines after the title, 0 means not measured yet: Draw must then draw the line once to
  // learn its height.
  float height;
  uint32_t next;
};
static_assert(sizeof(ScrollTextLine) == 16);

namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x68CB4, Cdecl, double(float value)> kPanelScreenHeightScaled;
constexpr Entry<0x3A2B0, Cdecl, uint32_t(uint32_t s, uint32_t unit)> kPanelWStrFindChar;
constexpr Entry<0x3D59B, Cdecl, void(uint32_t colour, int32_t flags, float scale)> kPanelSetFont;

GUEST_IMAGE_VALUE(float, kPanelStartHeight, 0x1B5210);
GUEST_GLOBAL(uint8_t, PanelEndedByte, 0x46A3AC);
constexpr uint32_t kPanelThirdFont = 0x2C300C;
constexpr uint32_t kPanelCaptionFont = 0x2C3004;
constexpr uint32_t kPanelTipFont = 0x2C3008;
constexpr uint32_t kPanelFrontEndRoot = 0x46A390;
constexpr uint32_t kPanelEndName = 0x1CBD60;

ScrollTextPanel& Panel(uint32_t self) { return memory::Ref<ScrollTextPanel>(self); }
ScrollTextLine& Line(uint32_t at) { return memory::Ref<ScrollTextLine>(at); }

// Moves the value half a unit away from zero before the cut, so 10.6 becomes 11.1 and then 11,
// where cutting alone would give 10.
int32_t Nearest(float v) {
  const float r = v >= math::kSmallThreshold() ? v + math::kHalf() : v - math::kHalf();
  return math::TruncateSingle(r);
}

}  // namespace

// Sets the box and the start state. It reads titleHeight, so Build must have stored the sizes
// first.
void ScrollTextPanel::Layout(X86Context& c, uint32_t self, uint32_t full) {
  const bool wide = state::FrontEndWideScreen != 0;
  const int32_t centre = script::kScreenXFromUnitArg(c, wide ? 398 : 320);
  Panel(self).centre = centre;
  Panel(self).textWidth = wide ? 740 : 500;
  int32_t left, right, top, bottom;
  // Only the low byte of the argument counts as the flag; the upper bits may hold anything.
  if (uint8_t(full)) {
    left = 0;
    right = core::kGetDisplayWidth(c);
    top = 0;
    bottom = core::kGetDisplayHeight(c);
  } else {
    left = centre - script::kScreenXFromUnitArg(c, 130);
    right = centre + script::kScreenXFromUnitArg(c, 130);
    top = script::kScaleToViewportY(c) + camera::kScreenYFromUnitArg(c, 172);
    bottom = script::kScaleToViewportYFromBottom(c) - camera::kScreenYFromUnitArg(c, 30);
  }
  ScrollTextPanel& p = Panel(self);
  p.left = left, p.right = right, p.top = top, p.bottom = bottom;
  p.font = memory::Load32(kPanelThirdFont);
  // Starts one title height below the box, so the text enters from its lower edge. Scroll returns
  // to the same place when it wraps.
  p.position = float(bottom) + p.titleHeight;
  p.blockHeight = kPanelStartHeight();
  p.full = uint8_t(full);
  p.laidOut = 1;
  p.boxWidth = right - left;
  p.ended = 0;
  p.active = 1;
}
GUEST_ROUTINE(0x21795, ScrollTextPanel::Layout, guest::Thiscall);

namespace {

constexpr uint32_t kPanelTableKey = 0x1B5228;

// The first word of the object is the address of its method table, with four bytes a slot, so slot
// 19 is read at +76.
uint32_t PanelVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// A copy of a UTF-16 text that the line record owns (0 when there is no memory for it).
uint32_t PanelTextCopy(X86Context& c, uint32_t text) {
  // Two bytes a character plus two for the closing zero: 5 characters need 12 bytes.
  const uint32_t copy = core::kAllocWithTagB(c, 2 * platform::kWStrLength(c, text) + 2);
  if (copy != 0) kWStrCopy(c, copy, text);
  return copy;
}

float PanelSize(X86Context& c, bool wide, uint32_t wideValue, uint32_t narrowValue) {
  return float(kPanelScreenHeightScaled(c, memory::LoadF32(wide ? wideValue : narrowValue)));
}

}  // namespace

void ScrollTextPanel::Build(X86Context& c, uint32_t self, uint32_t full) {
  // Releases the old list first, because the new one overwrites its only address.
  if (Panel(self).lines != 0) FreeLines(c, self);
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(8);
  // Room for 1024 UTF-16 units, shared by all lines and gone when Build returns, which is why each
  // record gets its own copy of its text.
  const uint32_t buffer = frame.Alloc(2 * 1024);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const int32_t count = int32_t(guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PanelVirtual(db, 19), db, script::kKeyedLookupSingletonLookup(c, record, kPanelTableKey)));
  const uint32_t key0 = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      c, PanelVirtual(db, 23), db, script::kKeyedLookupSingletonLookup(c, record, kPanelTableKey), 0);
  const uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  const uint32_t title = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      c, PanelVirtual(lookup, 2), lookup, key0, kPanelTableKey);
  const bool wide = state::FrontEndWideScreen != 0;
  Panel(self).gap = PanelSize(c, wide, 0x1B5224, 0x1B5218);
  Panel(self).rowStep = PanelSize(c, wide, 0x1B5220, 0x1B4FEC);
  Panel(self).titleHeight = PanelSize(c, wide, 0x1B4E0C, 0x1B4A68);
  Panel(self).fullTitleHeight = PanelSize(c, wide, 0x1B521C, 0x1B5214);
  uint32_t last = core::kAllocWithTagA(c, 16);
  if (last == 0) return;
  // Chooses the height by the argument and not by the panel's full flag, which Layout sets only at
  // the end of Build.
  Line(last) = {PanelTextCopy(c, title), 0,
                uint8_t(full) ? Panel(self).fullTitleHeight : Panel(self).titleHeight, 0};
  Panel(self).lines = last;
  // Starts at 1 because entry 0 of the table has already become the title.
  for (int32_t i = 1; i < count; ++i) {
    const uint32_t key = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
        c, PanelVirtual(db, 23), db, script::kKeyedLookupSingletonLookup(c, record, kPanelTableKey), uint32_t(i));
    const uint32_t text = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, PanelVirtual(lookup, 3), lookup, key, buffer, 1024, kPanelTableKey);
    const uint32_t line = core::kAllocWithTagA(c, 16);
    // A failed allocation ends the list early; the lines linked so far are kept and laid out.
    if (line == 0) break;
    const uint32_t copy = PanelTextCopy(c, text);
    // The third character of the key decides the kind: 't' makes a heading, anything else a body
    // line. Height 0 leaves the measuring to Draw.
    if (memory::Load8(key + 2) == 't')
      Line(line) = {copy, 0, 0.0f, 0};
    else
      Line(line) = {0, copy, 0.0f, 0};
    Line(last).next = line;
    last = line;
  }
  Panel(self).spacing = camera::kScreenYFromUnitArg(c, 22);
  Layout(c, self, full);
}
GUEST_ROUTINE(0x21DBC, ScrollTextPanel::Build, guest::Thiscall);

void ScrollTextPanel::Scroll(X86Context& c, uint32_t self) {
  ScrollTextPanel& p = Panel(self);
  if (!p.active) return;
  if (!p.ended) {
    p.position = p.position - math::kHalf();
    // The text has gone once its lower end is above the top of the box. In a box it then starts
    // again from below without end; on the full screen it stops after one pass.
    if (p.position + p.blockHeight < float(p.top)) {
      p.position = float(p.bottom) + p.titleHeight;
      if (p.full) {
        p.ended = 1;
        p.framesAfterEnd = 0;
      }
    }
    return;
  }
  if (!p.full) return;
  p.framesAfterEnd = p.framesAfterEnd + 1;
  // The count starts at 0 when the text ends, so the 601st call after that is the first to go on.
  if (p.framesAfterEnd <= 600) return;
  // Clearing the flag makes later calls return early, so the front end is told only once. The
  // ended flag stays set, which keeps Draw silent.
  p.full = 0;
  PanelEndedByte = 1;
  const uint32_t a = memory::Load32(memory::Load32(memory::Load32(kPanelFrontEndRoot)));
  kGotoLabelAndPlay(c, memory::Load32(a + 12), kPanelEndName);
}
GUEST_ROUTINE(0x2187A, ScrollTextPanel::Scroll, guest::Thiscall);

void ScrollTextPanel::Draw(X86Context& c, uint32_t self) {
  {
    const ScrollTextPanel& p = Panel(self);
    if (p.ended || !p.active) return;
  }
  auto box = [&] {
    const ScrollTextPanel& p = Panel(self);
    // Full-screen text needs no box of its own; otherwise the panel's rectangle is queued for each
    // line drawn.
    if (!p.full) platform::kQueueTextPosition(c, p.left, p.top, p.right, p.bottom);
  };
  const float sp = float(Panel(self).spacing);
  const float top = float(Panel(self).top), bottom = float(Panel(self).bottom);
  const uint32_t first = Panel(self).lines;
  // Title.
  if (sp + Line(first).height + Panel(self).position > top) {
    const ScrollTextPanel& p = Panel(self);
    const uint32_t text = Line(first).heading;
    const int32_t n = int32_t(platform::kWStrLength(c, text));
    script::kSetTextStyle(c, memory::Load32(p.full ? kPanelCaptionFont : kPanelTipFont), 5, p.headingColour, -1);
    box();
    kPanelSetFont(c, Panel(self).headingColour, -1, 0.0f);
    kDrawWTextCentered(c, Panel(self).centre, Nearest(Panel(self).position), text, n);
    platform::kQueueStateCommand(c);
  }
  {
    ScrollTextPanel& p = Panel(self);
    // The total is built anew in every Draw, starting with the title's height whether or not the
    // title was drawn.
    p.blockHeight = p.full ? p.fullTitleHeight : p.titleHeight;
  }
  float y = Panel(self).position + Panel(self).blockHeight;
  // Subtitle.
  const uint32_t second = Line(first).next;
  if (top < sp + Line(second).height + Panel(self).position) {
    const uint32_t text = Line(second).heading;
    const int32_t n = int32_t(platform::kWStrLength(c, text));
    script::kSetTextStyle(c, memory::Load32(kPanelTipFont), 5, Panel(self).headingColour, -1);
    box();
    kPanelSetFont(c, Panel(self).headingColour, -1, 0.0f);
    kDrawWTextCentered(c, Panel(self).centre, Nearest(y), text, n);
    platform::kQueueStateCommand(c);
  }
  Panel(self).blockHeight = Panel(self).blockHeight + Panel(self).titleHeight;
  y = y + Panel(self).titleHeight;
  const uint32_t headingsStart = Line(second).next;
  for (uint32_t w = headingsStart; w != 0; w = Line(w).next) {
    const float h = Line(w).height;
    // A measured line outside the box is skipped, but its stored height still counts, so the lines
    // below keep their places. With bottom 400, slack 20 and height 30, a line at y 460 is skipped
    // (410 > 400) and one at 440 is drawn (390).
    if (h > 0.0f && ((y - h) - sp > bottom || (sp + h) + y < top)) {
      Panel(self).blockHeight = Panel(self).blockHeight + h;
      y = y + h;
    } else {
      // The rows below add their heights to this field, so without the reset it would grow with
      // every Draw.
      Line(w).height = 0.0f;
      uint32_t colour, text;
      if (Line(w).heading != 0) {
        colour = Panel(self).headingColour;
        const uint32_t font = w == headingsStart ? memory::Load32(kPanelTipFont) : Panel(self).font;
        script::kSetTextStyle(c, font, 5, colour, -1);
        text = Line(w).heading;
      } else {
        colour = Panel(self).bodyColour;
        script::kSetTextStyle(c, Panel(self).font, 5, colour, -1);
        text = Line(w).body;
      }
      box();
      uint32_t row = text;
      for (;;) {
        const uint32_t feed = kPanelWStrFindChar(c, row, 10);
        // Ends the row at its line feed for the time of the draw call. The feed is put back
        // afterwards, or the next Draw would find only the first row.
        if (feed != 0) memory::Store16(feed, 0);
        kPanelSetFont(c, colour, -1, 0.0f);
        const ScrollTextPanel& p = Panel(self);
        const int32_t r = kDrawWTextAligned(c, p.centre, Nearest(y), row, p.boxWidth, -100, p.textWidth,
                                                 math::TruncateSingle(p.rowStep));
        // The draw call returns the height it used, so the total, the running y and the line's own
        // height move on by the same amount.
        Panel(self).blockHeight = Panel(self).blockHeight + float(r);
        y = y + float(r);
        Line(w).height = Line(w).height + float(r);
        if (feed == 0) break;
        memory::Store16(feed, 10);
        row = feed + 2;
      }
      platform::kQueueStateCommand(c);
    }
    float added = 0.0f;
    bool gap = false;
    // The space after a line depends on its kind: a full gap after a body, half a gap after the
    // first heading, a full gap between two headings, and none between a later heading and its
    // body. It is not part of the line's height, so it is added for skipped lines too.
    if (Line(w).heading == 0) {
      if (Line(w).body != 0) added = Panel(self).gap, gap = true;
    } else if (w == headingsStart) {
      added = Panel(self).gap * math::kHalf(), gap = true;
    } else if (Line(w).next != 0 && Line(Line(w).next).heading != 0) {
      added = Panel(self).gap, gap = true;
    }
    if (gap) {
      Panel(self).blockHeight = Panel(self).blockHeight + added;
      y = y + added;
    }
  }
}
GUEST_ROUTINE(0x218E6, ScrollTextPanel::Draw, guest::Thiscall);

void ScrollTextPanel::FreeLines(X86Context& c, uint32_t self) {
  uint32_t w = Panel(self).lines;
  while (w != 0) {
    // Copies the record before anything is freed, because its next address is still needed after
    // the record itself has gone.
    const ScrollTextLine line = Line(w);
    if (line.heading != 0)
      core::kMemFreeUncounted(c, line.heading);
    else if (line.body != 0)
      core::kMemFreeUncounted(c, line.body);
    core::kMemFreeUncounted(c, w);
    w = line.next;
  }
  // Marks the list as empty, so a later Build or FreeLines does not release the same records
  // twice.
  Panel(self).lines = 0;
}
GUEST_ROUTINE(0x21D77, ScrollTextPanel::FreeLines, guest::Thiscall);

}  // namespace mainloop
