#pragma once
// The button hint (HUD element kind B): one line of text led by a pad button's glyph or a small
// icon, placed by its style at an edge of the screen; hints of one style stack by their stack
// index. A hint with a button and a close mode reacts to its player's press.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/hud/hud_element.h"

namespace hud {

struct HudElementB {
  HudElement base;
  uint32_t icon;                      // +0x648 0 until looked up
  char iconName[kTextKeySize];        // +0x64C
  uint8_t iconNameEnd;                // +0x74C
  uint8_t pad74D[3];
  int32_t buttonMask;                 // +0x750 negative: no button
  int32_t closeMode;                  // +0x754 0 none, 1 close, 2 run the second entry and close
  char secondEntry[kScriptEntrySize];  // +0x758
  uint8_t secondEntryEnd;             // +0x858
  uint8_t pad859[3];
  int32_t rememberedX;                // +0x85C a right-side hint's text x, -1 for none

  static uint32_t Construct(X86Context& c, uint32_t self);  // HudElementB::HudElementB
  static uint32_t GetTypeName(uint32_t self);
  static uint32_t GetTextureName(uint32_t self);
  static void OnActivated(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void SetTextureName(X86Context& c, uint32_t self, uint32_t name);
  static void LoadTexture(X86Context& c, uint32_t self);
  static void SetButtonMask(X86Context& c, uint32_t self, int32_t mask);
  static void SetAction(X86Context& c, uint32_t self, int32_t mode, uint32_t entry);
  static bool IsForHero(X86Context& c, uint32_t self, uint32_t hero);
};
static_assert(sizeof(HudElementB) == 2144 && offsetof(HudElementB, iconName) == 0x64C &&
              offsetof(HudElementB, buttonMask) == 0x750 && offsetof(HudElementB, secondEntry) == 0x758 &&
              offsetof(HudElementB, rememberedX) == 0x85C);

inline constexpr uint32_t kButtonHintVtable = 0x1B983C;

uint32_t FindFirstRightHint(X86Context& c, uint32_t unused);

}  // namespace hud
