#pragma once
// Bitmap fonts and the text state: a font item of a pack with its glyph, kerning and texture
// records, the glyph lookup, and the measuring of UTF-16 and 8-bit strings with kerning.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace mainloop {

struct Font {
  int16_t glyphCount;
  uint8_t unused[6];
  uint32_t glyphs;   // offset in the item, an address once relocated
  uint32_t kerning;  // likewise
  uint32_t texture;  // likewise
  int16_t map[256];  // glyph index by code; top bit set: no glyph
};
static_assert(sizeof(Font) == 532 && offsetof(Font, texture) == 16 && offsetof(Font, map) == 20);

struct FontGlyph {
  uint16_t code;
  int16_t left, right, top, bottom;
  int16_t offsetY;
  int16_t advance;
  int16_t firstPair;
};
static_assert(sizeof(FontGlyph) == 16);

struct KerningPair {
  uint16_t previous;
  uint16_t glyph;
  int16_t amount;
};
static_assert(sizeof(KerningPair) == 6);

inline constexpr uint16_t kNewlineGlyph = 0x7FF;
inline constexpr int32_t kWholeText = 1000000;

// The text state.
GUEST_GLOBAL(uint32_t, CurrentFont, 0x2C102C);
GUEST_GLOBAL(uint32_t, TextColour, 0x2C1030);
GUEST_GLOBAL(int32_t, IconAlpha, 0x1DE2D8);
GUEST_GLOBAL(int32_t, TextCharacterBudget, 0x2C1024);
GUEST_UNLOCATED_GLOBAL(int32_t, TextClipFlag, 10, 0x60020, 0);
GUEST_UNLOCATED_GLOBAL(float, TextTexelScaleX, 10, 0x60024, 0.0f);
GUEST_UNLOCATED_GLOBAL(float, TextTexelScaleY, 10, 0x60028, 0.0f);
GUEST_UNLOCATED_GLOBAL(uint8_t, FullKerningFlag, 10, 0x6002C, 0);

uint16_t FontGlyphIndex(uint32_t font, uint32_t code);
// The kerning of glyph g after glyph p, or false when the pair has none.
bool FontKerning(uint32_t font, int32_t p, uint32_t g, int16_t& amount);
int32_t MeasureWText(uint32_t font, uint32_t text, int32_t count);
int32_t MeasureText(uint32_t font, uint32_t text, int32_t count);

}  // namespace mainloop
