#pragma once
// The HUD timer (element kind E): a clock of minutes and seconds counted up from zero or down
// from a limit by the game tick, so it stops while the game does not step. When the elapsed
// time reaches the limit it fires once: its limit routine, its script entry, then it closes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/hud/hud_element.h"

namespace hud {

struct HudElementE {
  HudElement base;
  int32_t startTick;      // +0x648 the tick the elapsed time was last advanced from
  float elapsed;          // +0x64C seconds
  int32_t limit;          // +0x650 seconds
  uint32_t colour;        // +0x654
  uint32_t limitRoutine;  // +0x658 a routine of the title, 0 for none
  uint8_t countingDown;   // +0x65C
  uint8_t paused;         // +0x65D
  uint8_t reached;        // +0x65E
  uint8_t pad65F;

  static uint32_t Construct(X86Context& c, uint32_t self);  // HudElementE::HudElementE
  static uint32_t GetTypeName(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t GetDrawColour(X86Context& c, uint32_t self);
  static void Start(uint32_t self, int32_t limit, uint8_t countDown);
  static void SetPaused(uint32_t self, uint8_t paused);
  static void Pause(uint32_t self);
  static void Resume(uint32_t self);
};
static_assert(sizeof(HudElementE) == 1632 && offsetof(HudElementE, elapsed) == 0x64C &&
              offsetof(HudElementE, colour) == 0x654 && offsetof(HudElementE, limitRoutine) == 0x658 &&
              offsetof(HudElementE, countingDown) == 0x65C && offsetof(HudElementE, reached) == 0x65E);

inline constexpr uint32_t kTimerVtable = 0x1B990C;

}  // namespace hud
