#pragma once
// ButtonSequenceObject: a challenge a player's hero starts by pressing the action button
// within its reach. It shows a random sequence of button glyphs with a shrinking time bar and
// checks the presses one by one; the outcome goes to the shared script, which answers with a
// cool-down or switches the challenge off. A controlled object follows the running state and
// a linked object, found by name, carries a component while the challenge is enabled.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kButtonSequenceVtable = 0x1C35EC;

// Bits of the flags word.
inline constexpr uint32_t kSequenceRunning = 0x1;
inline constexpr uint32_t kSequencePlayer = 0x2;
inline constexpr uint32_t kSequenceCountShift = 2;     // bits 2..5: glyph count
inline constexpr uint32_t kSequenceProgressShift = 6;  // bits 6..9: next glyph to press
inline constexpr uint32_t kSequenceEnabled = 0x400;
inline constexpr uint32_t kSequenceMaxGlyphs = 8;

struct ButtonSequenceObject {
  core::GameObject base;  // +0
  uint32_t flags;         // +88
  int32_t glyph[8];       // +92 glyph codes 123..126
  uint32_t prompt[2];     // +124 HUD prompt shown per player, 0 for none
  int32_t promptKey[2];   // +132 key word of the element last made per player
  int32_t coolDown;       // +140 update steps left before the object acts again
  float barRate;          // +144 taken off the bar per update step
  float bar;              // +148 remaining bar length in pixels
  float fade;             // +152 0..1
  uint8_t linkPending;    // +156
  uint8_t pad157[3];
  uint32_t promptText;  // +160 text key of the prompt, 0 for none
  uint32_t scriptText;  // +164 handed to the shared script
  uint32_t linkedName;  // +168
  uint32_t barImage;    // +172 its first 16-bit value is the full bar length
  uint32_t frameImage;  // +176
  uint32_t glyphImage;  // +180
  uint32_t controlled;  // +184 ObjectHandle
  uint32_t linked;      // +188 ObjectHandle
  uint8_t failures;     // +192
  uint8_t pad193[7];

  uint32_t GlyphCount() const { return (flags >> kSequenceCountShift) & 0xF; }
  uint32_t Progress() const { return (flags >> kSequenceProgressShift) & 0xF; }
  int32_t Player() const { return int32_t((flags >> 1) & 1); }

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);     // ButtonSequenceObject::ButtonSequenceObject
  static void Destroy(X86Context& c, uint32_t self);  // ButtonSequenceObject::~ButtonSequenceObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void SetEnabled(X86Context& c, uint32_t self, int32_t delay);
  static void ReportResult(X86Context& c, uint32_t self, int32_t result);
  static void ShowPrompt(X86Context& c, uint32_t self, int32_t player);
  static void HidePrompt(X86Context& c, uint32_t self, int32_t player);
  static void Finish(X86Context& c, uint32_t self, uint8_t returnHero);
  static void NewSequence(X86Context& c, uint32_t self);
  static uint32_t GetGlobalRecord(X86Context& c, uint32_t self);
};
static_assert(sizeof(ButtonSequenceObject) == 200 && offsetof(ButtonSequenceObject, glyph) == 92 &&
              offsetof(ButtonSequenceObject, prompt) == 124 && offsetof(ButtonSequenceObject, coolDown) == 140 &&
              offsetof(ButtonSequenceObject, linkPending) == 156 && offsetof(ButtonSequenceObject, promptText) == 160 &&
              offsetof(ButtonSequenceObject, barImage) == 172 && offsetof(ButtonSequenceObject, controlled) == 184 &&
              offsetof(ButtonSequenceObject, failures) == 192);

}  // namespace world
