/*
 * Prepares bitmap fonts held in packs and measures text set in them. FontRelocate has to run on a
 * font first: it turns the item's offsets into addresses, which every later glyph or kerning
 * lookup relies on. Measuring then takes each character code to a glyph index, adds that glyph's
 * advance and corrects it by the kerning against the glyph before. The style setters write text
 * state shared as globals, while the measuring functions take their font as an argument and read
 * only the kerning flag from that state.
 */
#include "title/main/fonts.h"

#include <string>

#include "host/runtime/memory.h"
#include "title/core/packs.h"
#include "title/main/entries.h"
#include "title/platform/entries.h"
#include "title/core/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;

Font& FontAt(uint32_t font) { return memory::Ref<Font>(font); }
// Works only on a relocated font, because the glyphs field is used as an address. The index is not
// checked against glyphCount.
FontGlyph GlyphOf(uint32_t font, uint32_t g) { return memory::Load<FontGlyph>(FontAt(font).glyphs + 16 * g); }
KerningPair PairOf(uint32_t font, uint32_t k) { return memory::Load<KerningPair>(FontAt(font).kerning + 6 * k); }

// What is wrong with a font item of `size` bytes whose offsets are still the file's, or empty.
std::string FontDamage(uint32_t font, uint32_t size) {
  if (size < sizeof(Font))
    return "it holds " + std::to_string(size) + " bytes, fewer than its " + std::to_string(sizeof(Font)) + "-byte header";
  const Font& f = FontAt(font);
  // Testing the offset first keeps size - offset from wrapping below zero. With size 1000 and
  // offset 990, a length of 16 fails because only 10 bytes remain.
  auto inside = [size](uint32_t offset, uint64_t length) { return offset <= size && length <= size - offset; };
  if (f.glyphCount <= 0) return "its glyph count is " + std::to_string(f.glyphCount);
  if (!inside(f.glyphs, 16ull * uint32_t(f.glyphCount)))
    return "its table of " + std::to_string(f.glyphCount) + " glyphs at +" + std::to_string(f.glyphs) +
           " runs past its " + std::to_string(size) + " bytes";
  // The header holds no pair count, so only the table's start can be tested here; the glyph loop
  // below tests each first pair.
  if (!inside(f.kerning, 0))
    return "its kerning table at +" + std::to_string(f.kerning) + " lies past its " + std::to_string(size) + " bytes";
  if (!inside(f.texture, 64))
    return "its texture record at +" + std::to_string(f.texture) + " lies past its " + std::to_string(size) + " bytes";
  // Negative entries pass, since they mean that the code has no glyph.
  for (int code = 0; code < 256; ++code)
    if (f.map[code] >= f.glyphCount)
      return "code " + std::to_string(code) + " maps to glyph " + std::to_string(f.map[code]) + " of its " +
             std::to_string(f.glyphCount);
  for (int32_t g = 0; g < f.glyphCount; ++g) {
    // Adds the font's address by hand because glyphs is still an offset here, which GlyphOf would
    // take for an address.
    const int16_t k = memory::Load<FontGlyph>(font + f.glyphs + 16 * uint32_t(g)).firstPair;
    // Pair k ends 6 * (k + 1) bytes into the table, so pair 4 needs 30 bytes.
    if (k >= 0 && !inside(f.kerning, 6ull * (uint32_t(k) + 1)))
      return "glyph " + std::to_string(g) + "'s kerning pair " + std::to_string(k) + " lies past its " +
             std::to_string(size) + " bytes";
  }
  return {};
}

}  // namespace

uint32_t FontRelocate(X86Context& c, uint32_t font) {
  // A damaged font is used as it is; the host names it once.
  if (const std::optional<core::HeldPackItem> held = core::PackItemHolding(font); held && held->data == font) {
    // Must come before the additions below, as the check reads the fields as offsets.
    const std::string what = FontDamage(font, held->size);
    if (!what.empty()) core::NameDamagedItem("fonts", "font", font, "is damaged", what);
  }
  Font& f = FontAt(font);
  // Each addition is made in place, so a second call on the same font would add its address twice.
  f.texture += font;
  f.glyphs += font;
  f.kerning += font;
  return core::kPrepareTexture(c, f.texture);
}
GUEST_ROUTINE(0x3D44A, FontRelocate, guest::Cdecl);

void FontRelease(X86Context& c, uint32_t font) { core::kReleaseTexture(c, FontAt(font).texture); }
GUEST_ROUTINE(0x3D461, FontRelease, guest::Cdecl);

void SetCurrentFont(uint32_t font) { CurrentFont = font; }
GUEST_ROUTINE(kSetCurrentFontAt, SetCurrentFont, guest::Cdecl);

void SetTextStyle(X86Context& c, uint32_t font, int32_t layer, uint32_t colour, int32_t iconAlpha) {
  CurrentFont = font;
  TextColour = colour;
  IconAlpha = iconAlpha;
  // Every style change refills the budget.
  TextCharacterBudget = 100000;
  platform::kSetTextCommandStyle(c, font, layer, 0, colour);
}
GUEST_ROUTINE(0x3D555, SetTextStyle, guest::Cdecl);

void SetTextColour(X86Context& c, uint32_t colour, int32_t iconAlpha, uint32_t keep) {
  platform::kSelectFontCommand(c, colour);
  // A nonzero keep sends the colour to the platform command alone and leaves the stored colour and
  // icon alpha as they were.
  if (keep == 0) {
    IconAlpha = iconAlpha;
    IconAlphaCopy = iconAlpha;
    TextColour = colour;
  }
}
GUEST_ROUTINE(kSetTextColourAt, SetTextColour, guest::Cdecl);

int32_t GetFontLineHeight() {
  // 33 is a glyph index here, not a character code, as it bypasses the map.
  const FontGlyph g = GlyphOf(CurrentFont, 33);
  return g.bottom - g.top;
}
GUEST_ROUTINE(0x3D986, GetFontLineHeight, guest::Cdecl);

uint16_t FontGlyphIndex(uint32_t font, uint32_t code) {
  code &= 0xFFFF;
  if (code == 10) return kNewlineGlyph;
  const Font& f = FontAt(font);
  if (code < 256) {
    const int16_t entry = f.map[code];
    // A code below 256 without a glyph borrows the entry of code 45, the hyphen in ASCII.
    return uint16_t(entry < 0 ? f.map[45] : entry);
  }
  // Codes from 256 up lie outside the map, so the glyph table is searched in order and the first
  // match wins. No match gives glyph 0.
  for (int32_t i = 0; i < f.glyphCount; ++i)
    if (GlyphOf(font, uint32_t(i)).code == code) return uint16_t(i);
  return 0;
}
GUEST_ROUTINE(kFontGlyphIndexAt, FontGlyphIndex, guest::Cdecl);

// The pairs of one glyph must lie side by side, starting at its firstPair: the scan ends at the
// first pair that belongs to another glyph. A negative firstPair means no kerning, and amount is
// written only when the result is true.
bool FontKerning(uint32_t font, int32_t p, uint32_t g, int16_t& amount) {
  const int16_t k = GlyphOf(font, g).firstPair;
  if (k < 0) return false;
  for (uint32_t i = uint32_t(k);; ++i) {
    const KerningPair pair = PairOf(font, i);
    if (pair.glyph != g) return false;
    if (int32_t(pair.previous) == p) {
      amount = pair.amount;
      return true;
    }
  }
}

// Sums in sixteenths so that half-unit kerning accumulates before the final rounding down.
int32_t MeasureWText(uint32_t font, uint32_t text, int32_t count) {
  if (count == 0 || memory::Load16(text) == 0) return 0;
  int32_t width = 0, previous = -1;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t code = memory::Load16(text + 2 * uint32_t(i));
    if (code == 0) break;
    const uint16_t g = FontGlyphIndex(font, code);
    // A newline has no record in the glyph table, so it adds no width, and previous still names
    // the glyph before it.
    if (g == kNewlineGlyph) continue;
    if (g != 0) {
      int16_t a;
      // A kerning unit counts 16 sixteenths with the flag set and 8, half a unit, without it.
      if (FontKerning(font, previous, g, a)) width += (FullKerningFlag ? 16 : 8) * a;
    }
    width += 16 * GlyphOf(font, g).advance;
    previous = g;
  }
  // Two advances of 10 with a half-weight kerning of -3 give 320 - 24 = 296, and 296 >> 4 is 18.
  return width >> 4;
}
GUEST_ROUTINE(0x3D605, MeasureWText, guest::Cdecl);
GUEST_ROUTINE(0x3D6E9, MeasureWText, guest::Cdecl);

// Unlike MeasureWText, this reads the map directly, so code 10 is measured like any other and an
// unmapped code takes the advance of glyph 0 instead of borrowing the hyphen.
int32_t MeasureText(uint32_t font, uint32_t text, int32_t count) {
  if (count == 0 || memory::Load8(text) == 0) return 0;
  int32_t width = 0, previous = -1;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t code = memory::Load8(text + uint32_t(i));
    if (code == 0) break;
    const int16_t entry = FontAt(font).map[code];
    if (entry <= 0) {
      width += 16 * GlyphOf(font, 0).advance;
    } else {
      int16_t a;
      if (FontKerning(font, previous, uint32_t(entry), a)) width += (FullKerningFlag ? 16 : 8) * a;
      width += 16 * GlyphOf(font, uint32_t(entry)).advance;
    }
    // A negative entry can match no pair, since pair.previous is unsigned, so the next glyph gets
    // no kerning.
    previous = entry;
  }
  return width >> 4;
}
GUEST_ROUTINE(0x3D550, MeasureText, guest::Cdecl);

}  // namespace mainloop
