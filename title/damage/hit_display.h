#pragma once
// The hit display: the target panels that show what a hero last hit (portrait, name, health
// fill) on that player's side, and the large health bar of the character the character code
// picks, with a trailing fill of the health just lost.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace damage {

struct HitDisplayState {
  int16_t timers[2];     // +0x00 update steps left per panel
  char names[2][32];     // +0x04 8-bit target names
  float shownEnd;        // +0x44 large bar: displayed fill end (screen x)
  float trailingEnd;     // +0x48 large bar: trailing fill end
  int32_t targetEnd;     // +0x4C large bar: where the fill goes
  int32_t lastChange;    // +0x50 size of the last change of the target end, in pixels
  float shrinkSpeed;     // +0x54 displayed end shrinking, trailing end growing
  float growSpeed;       // +0x58 displayed end growing
  float trailShrink;     // +0x5C trailing end shrinking
  int32_t barAlpha;      // +0x60
  int32_t alphas[2];     // +0x64
  int32_t fadeCounter;   // +0x6C 0..30
  int32_t slides[2];     // +0x70 slide offsets in pixels
  uint8_t filledOnce;    // +0x78 the bar has grown to full since it appeared
  uint8_t pad79[3];

  static uint32_t Construct(uint32_t self);  // HitDisplayState::HitDisplayState
  static void ShowTarget(X86Context& c, uint32_t self, uint32_t target, int32_t player);
  static void Update(X86Context& c, uint32_t self);
  static void Reset(uint32_t self);
  static void ExpireFirst(uint32_t self);
  static void ExpireSecond(uint32_t self);
  static int32_t GetFirstSlide(uint32_t self);
  static int32_t GetSecondSlide(uint32_t self);
  static void DrawTargetPanels(X86Context& c, uint32_t self);
  static void DrawLargeBar(X86Context& c, uint32_t self);
};
static_assert(sizeof(HitDisplayState) == 124 && offsetof(HitDisplayState, shownEnd) == 0x44 &&
              offsetof(HitDisplayState, barAlpha) == 0x60 && offsetof(HitDisplayState, slides) == 0x70 &&
              offsetof(HitDisplayState, filledOnce) == 0x78);

// The one record, made on first use.
GUEST_GLOBAL(uint32_t, HitDisplayRecord, 0x2C4B50);
// The panels' targets and portraits.
GUEST_DATA(kHitPanelHandles, 0x2C4B6C, 8);    // two ObjectHandles
GUEST_DATA(kHitPanelPortraits, 0x2C4B00, 8);  // two texture data words
// The large bar's y, for the HUD parts drawn around it.
GUEST_GLOBAL(int32_t, LargeBarY, 0x2C4B38);

inline constexpr int16_t kHitPanelSteps = 300;
inline constexpr int32_t kHitPanelAlpha = 128;

uint32_t GetHitDisplayState(X86Context& c);
void ResetHitDisplay(X86Context& c);
void DrawStatusPanels(X86Context& c);

}  // namespace damage
