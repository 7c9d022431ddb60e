#pragma once
// The edit-text character: the front end's text field. It keeps its texts as 8-bit texts or,
// once a key was resolved through the text database, as UTF-16 texts; scrolls by whole lines;
// and is bound by a variable name to the values its timeline sets.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace frontend {

// Constants of the title's data; the values stand in for the image's. Font heights are in
// twips: the 300 step draws at scale 1 with a line of 15 stage units; the baselines sit 12
// twentieths of the height below the box top. Heights in pixels count as known above 0, and a
// field scrolls when its text overflows by more than 2.
GUEST_STAND_IN_VALUE(float, kSwfTextUnknownHeight, 30, 0x42000, -1.0f);
GUEST_STAND_IN_VALUE(float, kSwfFontScale, 30, 0x42004, 1.0f / 300.0f);
GUEST_STAND_IN_VALUE(float, kSwfLineFactor, 30, 0x42008, 0.05f);
GUEST_STAND_IN_VALUE(float, kSwfBaseline300, 30, 0x4200C, -12.0f);
GUEST_STAND_IN_VALUE(float, kSwfBaseline320, 30, 0x42010, -12.8f);
GUEST_STAND_IN_VALUE(float, kSwfBaseline420, 30, 0x42014, -16.8f);
GUEST_STAND_IN_VALUE(float, kSwfKnownHeight, 30, 0x42018, 0.0f);
GUEST_STAND_IN_VALUE(float, kSwfScrollMargin, 30, 0x4201C, 2.0f);
// Text keys: two key prefixes, the word-list prefix and the table prefix, the two text tables
// the key prefixes name, the start of a table-prefix table name, the default word table and
// the start of a long word's table, the front end's text category and the word separator.
GUEST_STAND_IN_TEXT(kSwfFirstKeyPrefix, 30, 0x42040, "$$");
GUEST_STAND_IN_TEXT(kSwfSecondKeyPrefix, 30, 0x42044, "$#");
GUEST_STAND_IN_TEXT(kSwfWordListPrefix, 30, 0x42048, "$%");
GUEST_STAND_IN_TEXT(kSwfTablePrefix, 30, 0x4204C, "$T:");
GUEST_STAND_IN_TEXT(kSwfFirstTextTable, 30, 0x42050, "FrontEnd");
GUEST_STAND_IN_TEXT(kSwfSecondTextTable, 30, 0x42060, "Menus");
GUEST_STAND_IN_TEXT(kSwfTableNameStart, 30, 0x42070, "FE_");
GUEST_STAND_IN_TEXT(kSwfDefaultWordTable, 30, 0x42080, "Words");
GUEST_STAND_IN_TEXT(kSwfWordTableStart, 30, 0x42090, "Words_");
GUEST_STAND_IN_TEXT(kSwfTextCategory, 30, 0x420A0, "FrontEnd");
GUEST_STAND_IN_TEXT(kSwfWordSeparator, 30, 0x420B0, " ");
// Drawing: the half that centres a line on the box, the factor on the baseline offset, the
// shift of a field on the wide display (sideways by the movie's own wide-screen move, not
// up), and the line advance in pixels of the largest height step.
GUEST_STAND_IN_VALUE(float, kSwfEditTextHalf, 30, 0x420C0, 0.5f);
GUEST_STAND_IN_VALUE(float, kSwfEditTextBaselineFactor, 30, 0x420C4, 1.0f);
GUEST_STAND_IN_VALUE(float, kSwfEditTextWideShiftX, 30, 0x420C8, 80.0f);
GUEST_STAND_IN_VALUE(float, kSwfEditTextWideShiftY, 30, 0x420CC, 0.0f);
GUEST_STAND_IN_VALUE(int32_t, kSwfEditTextLargeLineAdvance, 30, 0x420D0, 29);

// The fonts the fields draw with, one per height step (300, 320, 420): the start-up fonts.
inline constexpr uint32_t kSwfEditTextFontWords = 0x2C3004;
// The text layer's queue layer the fields draw in.
inline constexpr int32_t kSwfEditTextLayer = 5;

// The flags that draw a field line by line and let it scroll.
inline constexpr uint32_t kSwfEditTextMultiline = 0x60;
// Capacity, in UTF-16 units, of the buffer a word-list text is built in.
inline constexpr uint32_t kSwfWordListUnits = 1024;
// Longest key and table name looked up; longer ones are cut.
inline constexpr uint32_t kSwfLookupNameBytes = 256;

struct SwfEditTextOps {
  static uint32_t Construct(X86Context& c, uint32_t self, uint16_t id);
  static uint32_t CopyConstruct(X86Context& c, uint32_t self, uint32_t source);
  static void SetBounds(X86Context& c, uint32_t self, float xmin, float xmax, float ymin, float ymax);
  static void SetLayout(uint32_t self, uint8_t align, uint32_t left, uint32_t right, uint32_t indent,
                        uint32_t leading);
  static void SetFontHeight(X86Context& c, uint32_t self, uint16_t height);
  static void SetVariableName(X86Context& c, uint32_t self, uint32_t name);
  static void SetInitialText(X86Context& c, uint32_t self, uint32_t text);
  static void SetText(X86Context& c, uint32_t self, uint32_t text, uint8_t keep);
  static void SetWideText(X86Context& c, uint32_t self, uint32_t text, uint8_t keep);
  static void ResetText(X86Context& c, uint32_t self);
  static bool IsScrollable(X86Context& c, uint32_t self);
  static bool ScrollUp(uint32_t self);
  static bool ScrollDown(X86Context& c, uint32_t self);
  static uint32_t VariableName(uint32_t self);
  static void Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t Vtable();
};

}  // namespace frontend
