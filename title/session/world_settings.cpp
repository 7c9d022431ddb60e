// The world-settings lines: defaults, then the keyword chain line by line.

#include "title/session/world_settings.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/guest_text.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/session/session_state.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/session/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B53F0> kWorldDefault2C2F30;
constexpr guest::ImageConstant<uint32_t, 0x1B5740> kWorldDefault1DE2A4;
constexpr guest::ImageConstant<uint32_t, 0x1B573C> kWorldDefault1DEFC8;
constexpr guest::ImageConstant<float, 0x1B54F4> kWorldDistanceScale;

// The keyword and the format of each row of the chain, in chain order (texts of the image).
struct WorldRow {
  uint32_t keyword, format;
};
// Row n of the chain is entry n - 1, and n picks the case in ApplyRow, so an entry cannot move
// without its case. The order also settles which row takes a line that holds two keywords. The row
// with format 0 scans nothing.
constexpr WorldRow kWorldRows[26] = {
    {0x1B572C, 0x1B571C}, {0x1B5710, 0x1B5704}, {0x1B56F8, 0x1B56D4}, {0x1B56CC, 0x1B56C0}, {0x1B56B8, 0x1B56AC},
    {0x1B56A0, 0x1B5690}, {0x1B5680, 0x1B5670}, {0x1B5658, 0x1B5640}, {0x1B5634, 0x1B5624}, {0x1B5614, 0},
    {0x1B560C, 0x1B55FC}, {0x1B55E8, 0x1B55D4}, {0x1B55C8, 0x1B55AC}, {0x1B55A0, 0x1B5588}, {0x1B5578, 0x1B5564},
    {0x1B5554, 0x1B5540}, {0x1B5530, 0x1B551C}, {0x1B550C, 0x1B54F8}, {0x1B54E4, 0x1B54D0}, {0x1B54C4, 0x1B54B4},
    {0x1B54A8, 0x1B5498}, {0x1B5490, 0x1B5484}, {0x1B5474, 0x1B5460}, {0x1B5454, 0x1B5444}, {0x1B5438, 0x1B5420},
    {0x1B540C, 0x1B53F4},
};

// The view's preset tables have three entries (indices 0..2).
constexpr int32_t kWorldPresets = 3;

void SetFlagBit(uint32_t byte, uint8_t bit) { memory::Store8(byte, memory::Load8(byte) | bit); }

// A colour line: a, b and c packed as they are (no masking), the fourth value straight into
// its global.
void ColourRow(uint32_t text, uint32_t format, uint32_t values, uint32_t fourth, uint32_t colour) {
  // The fourth value goes straight to its global, which keeps its old value if the line stops
  // short; the three colour parts then fall back to 0.
  core::ScanGuest(text, format, {values, values + 4, values + 8, fourth});
  const uint32_t a = memory::Load32(values), b = memory::Load32(values + 4), d = memory::Load32(values + 8);
  // The first value takes the low byte: 16, 32, 48 gives 0x302010. A value over 255 runs into the
  // bits of the next part.
  memory::Store32(colour, d << 16 | b << 8 | a);
}

void Scale(X86Context& c, uint32_t global) {
  memory::StoreF32(global, float(fpu::Round(c, double(memory::LoadF32(global)) * kWorldDistanceScale())));
}

// One line by the row that claimed it. Values that do not parse read as 0 (the line's locals
// start cleared).
void ApplyRow(X86Context& c, int row, uint32_t text, uint32_t format) {
  guest::StackFrame frame(c);
  // Room for eight words, the most that a row reads (row 3).
  const uint32_t v = frame.Alloc(32);
  // The target decides what a failed read does: the cleared scratch words give 0, while a global
  // keeps what it held.
  const auto scan1 = [&](uint32_t into) { return core::ScanGuest(text, format, {into}); };
  const auto value = [&](int i) { return memory::Load32(v + 4 * uint32_t(i)); };
  const uint32_t view = ViewObject;
  switch (row) {
    case 1:
      if (scan1(v) == 1) camera::kViewStateSetCeilingHeight(c, view, memory::LoadF32(v));
      break;
    case 2:
      if (scan1(v) == 1) {
        // Byte 3 is the top byte of the little-endian flag word, so 0x04 here is 0x04000000 there.
        // Values other than 1 and 2 set nothing.
        if (value(0) == 1) SetFlagBit(kWorldFlagBytes + 3, 0x04);
        if (value(0) == 2) SetFlagBit(kWorldFlagBytes + 3, 0x20);
      }
      break;
    case 3:
      if (core::ScanGuest(text, format, {v, v + 4, v + 8, v + 12, v + 16, v + 20, v + 24, v + 28}) == 8)
        kSetImpactParticleColours(c, value(0), value(1), value(2), value(3), value(4), value(5), value(6), value(7));
      break;
    case 4:
      scan1(v);
      if (value(0) != 0) SetFlagBit(kWorldFlagBytes + 3, 0x10);
      break;
    case 5:
      scan1(v);
      if (value(0) != 0) SetFlagBit(kWorldFlagBytes + 1, 0x04);
      break;
    case 6:
      scan1(v);
      // The scanned word is taken as a signed integer and then converted, so -12 is stored as
      // -12.0.
      memory::StoreF32(kWorldFloat2C2F30, float(int32_t(value(0))));
      break;
    case 7:
      scan1(v);
      memory::StoreF32(kWorldFloat2C2F2C, float(int32_t(value(0))));
      break;
    case 8:
      scan1(v);
      // Only the low byte is kept: 513 (0x201) is stored as 1.
      memory::Store8(kWorldByte2C3011, uint8_t(value(0)));
      break;
    case 9:
    case 11: {
      // The preset index n - 1 must name one of the view's three presets; other lines are
      // ignored rather than written past the view's tables.
      core::ScanGuest(text, format, {v, v + 4});
      // An unread number is 0 and gives index -1, so a line that does not parse is dropped by the
      // same test.
      const int32_t index = int32_t(value(0)) - 1;
      if (index < 0 || index >= kWorldPresets) break;
      if (row == 9)
        camera::kViewStateSetPresetPitch(c, view, index, int32_t(value(1)));
      else
        camera::kViewStateSetPresetDistance(c, view, index, float(int32_t(value(1))));
      break;
    }
    case 10:
      camera::kViewStateLockZoomPreset(c, view);
      break;
    case 12: {
      // Read in place and then limited: 2.5 becomes 1 and -1 becomes 0. The defaults do not touch
      // this global, so when nothing is read the limits apply to the level already there.
      scan1(kWorldLightLevel);
      const float level = memory::LoadF32(kWorldLightLevel);
      if (level > math::kOne()) memory::StoreF32(kWorldLightLevel, math::kOne());
      else if (level < 0.0f) memory::StoreF32(kWorldLightLevel, 0.0f);
      break;
    }
    case 13:
      ColourRow(text, format, v, kWorldWord1DFFD0, kWorldColourA);
      break;
    case 14:
      ColourRow(text, format, v, kWorldWord1DFFCC, kWorldColourB);
      break;
    case 15:
      scan1(kWorldWord1DFFC0);
      break;
    case 16:
      scan1(kWorldWord1DFFC4);
      break;
    case 17:
      scan1(kWorldWord1DFFC8);
      break;
    case 18:
      scan1(kWorldFloat1DFFD8);
      // Works on whatever the global holds, so a line whose value does not parse scales the
      // earlier result once more.
      Scale(c, kWorldFloat1DFFD8);
      break;
    case 19:
      scan1(kWorldFloat1DFFD4);
      Scale(c, kWorldFloat1DFFD4);
      break;
    case 20:
      scan1(kWorldWord446640);
      break;
    case 21:
      scan1(kWorldWord2C2FB0);
      break;
    case 22:
      scan1(kWorldWord1DE2A4);
      break;
    case 23:
      scan1(v);
      core::kSetFloorLighting(c, value(0) == 1 ? 1 : 0);
      break;
    case 24:
      scan1(v);
      // This row can only switch the byte on; neither a 0 here nor the defaults clear it.
      if (value(0) != 0) memory::Store8(kWorldTurningDisplay, 1);
      break;
    case 25:
      core::ScanGuest(text, format, {v, v + 4, v + 8});
      core::kSetModelDrawParams(c, value(0), value(1), value(2));
      break;
    case 26:
      scan1(kWorldWord1DEFC8);
      break;
  }
}

}  // namespace

// Takes the address of a zero-terminated array of string addresses, or 0 for no list. Only the
// globals stored before the loop are reset, along with the floor lighting; the colours, the light
// level and the rest keep their earlier values unless a line sets them.
void ApplyWorldSettings(X86Context& c, uint32_t lines) {
  memory::Store32(kWorldFlagBytes, 0);
  memory::StoreF32(kWorldFloat2C2F30, kWorldDefault2C2F30());
  memory::StoreF32(kWorldFloat2C2F2C, 0.0f);
  memory::Store32(kWorldWord1DE2A4, kWorldDefault1DE2A4());
  core::kSetFloorLighting(c, 1);
  memory::Store32(kWorldWord1DEFC8, kWorldDefault1DEFC8());
  if (lines == 0) return;
  for (uint32_t i = 0;; ++i) {
    const uint32_t text = memory::Load32(lines + 4 * i);
    if (text == 0) break;
    for (int row = 1; row <= 26; ++row) {
      // The keyword may stand anywhere in the line; chain order, not its place in the text,
      // decides between two.
      if (crt::kStrstr(c, text, kWorldRows[row - 1].keyword) == 0) continue;
      ApplyRow(c, row, text, kWorldRows[row - 1].format);
      break;
    }
  }
}
GUEST_ROUTINE(0x224B9, ApplyWorldSettings, Cdecl);

}  // namespace session
