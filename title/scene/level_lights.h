#pragma once
// Level meshes that carry no geometry: particle emitters placed in the level, which emit
// through their level template each time they are drawn, and level lights, which take one of
// sixteen light slots, animate their radius, file the slot's grid node for the lighting of
// nearby meshes and may add a flickering glow sprite.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

// A level light's description in the level data.
struct LevelLightDef {
  uint8_t unused[16];
  uint16_t first;       // +16 radius
  uint16_t last;        // +18 radius
  uint16_t mode;        // +20 0 fixed, 1 flicker, 2 pulse, 3 blink, 4 glow only
  uint16_t interval;    // +22 game ticks
  uint16_t colour[3];   // +24 the node's colour words
  uint16_t word30;      // +30
  uint16_t glowSize;    // +32
  uint8_t glowShift;    // +34 low 5 bits
  uint8_t glowRed, glowGreen, glowBlue, glowAlpha;  // +35
  uint8_t glowOn;       // +39
  uint8_t glowBias;     // +40
  uint8_t pad41;
};
static_assert(sizeof(LevelLightDef) == 42 && offsetof(LevelLightDef, mode) == 20 &&
              offsetof(LevelLightDef, colour) == 24 && offsetof(LevelLightDef, glowShift) == 34 &&
              offsetof(LevelLightDef, glowOn) == 39 && offsetof(LevelLightDef, glowBias) == 40);

enum LevelLightMode : uint16_t { kLightFixed, kLightFlicker, kLightPulse, kLightBlink, kLightGlowOnly };
inline constexpr int32_t kLightMaxRadius = 299;
inline constexpr uint32_t kLightPulseFalling = 0x80000000;  // +4 of a light record

// The glow sprites' texture, 0 for none.
GUEST_GLOBAL(uint32_t, LightGlowTexture, 0x443FD8);

void DrawLevelEmitter(X86Context& c, uint32_t mesh);
void SetLightGlowTexture(uint32_t texture);
int32_t AssignLightSlot(uint32_t mesh);
void DrawLevelLight(X86Context& c, uint32_t mesh);

}  // namespace scene
