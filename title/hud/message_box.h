#pragma once
// The message box (HUD element kind A): a framed box with a text and, optionally, the glyph of the
// pad button the player is to press. Its style places it beside a player's view, at the centre
// or near the bottom; style 5 draws a three-piece panel instead. A box with a button waits 30
// drawn frames, then closes and runs its script entry when the button is pressed.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/hud/hud_element.h"

namespace hud {

struct HudElementA {
  HudElement base;
  HudFrameSet frames;              // +0x648 the box's frame
  uint32_t texture;                // +0x6A4 found by the texture name; 0 until looked up
  char textureName[kTextKeySize];  // +0x6A8
  uint8_t textureNameEnd;          // +0x7A8
  uint8_t pad7A9[3];
  uint32_t leftCap;                // +0x7AC the panel of style 5
  uint32_t middle;                 // +0x7B0
  uint32_t rightCap;               // +0x7B4
  int32_t buttonMask;              // +0x7B8 0 or less: no button
  int32_t framesDrawn;             // +0x7BC while the box had display time
  uint32_t unused7C0;

  static uint32_t Construct(X86Context& c, uint32_t self);  // HudElementA::HudElementA
  static uint32_t GetTypeName(uint32_t self);
  static uint32_t GetTextureName(uint32_t self);
  static void DrawPanelAt(X86Context& c, uint32_t self, int32_t x, int32_t y, uint32_t font);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static bool SetStyle(X86Context& c, uint32_t self, int32_t style);
  static void SetTextureName(X86Context& c, uint32_t self, uint32_t name);
  static void SetLinkWord(uint32_t self, int32_t mask);
  static void LoadTextures(X86Context& c, uint32_t self);
  static bool IsForHero(X86Context& c, uint32_t self, uint32_t hero);
};
static_assert(sizeof(HudElementA) == 1988 && offsetof(HudElementA, texture) == 0x6A4 &&
              offsetof(HudElementA, textureName) == 0x6A8 && offsetof(HudElementA, leftCap) == 0x7AC &&
              offsetof(HudElementA, buttonMask) == 0x7B8 && offsetof(HudElementA, framesDrawn) == 0x7BC);

inline constexpr uint32_t kMessageBoxVtable = 0x1B98AC;

}  // namespace hud
