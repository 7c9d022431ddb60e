#pragma once
// Words of the platform layer that the rest of the title sets and reads through small
// routines: the two platform fonts, the second-stage texture, and the level-change note.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace platform {

// The texture holder drawn in a model's second texture stage (+8 the texture, +16 its
// palette), 0 when none.
GUEST_GLOBAL(uint32_t, SecondStageTexture, 0x467110);
GUEST_GLOBAL(uint32_t, PlatformFontB, 0x467114);
GUEST_GLOBAL(uint32_t, PlatformFontA, 0x467118);
// The fallback texture's pack and item names, texts of the image.
inline constexpr uint32_t kFallbackTexturePack = 0x1B7DFC;
inline constexpr uint32_t kFallbackTextureItem = 0x1B7DE4;
// 1 when the last modal screen ended with a level requested, else 0.
GUEST_UNLOCATED_GLOBAL(uint32_t, LevelChangeNoted, 11, 0xF8000, 0);

void SetPlatformFontB(uint32_t item);
void SetPlatformFontA(uint32_t item);
uint32_t GetPlatformFontB();
uint32_t GetPlatformFontA();
uint32_t GetPlatformWord467110();
void SetFallbackTexture(X86Context& c, uint32_t item);
void NoteLevelChange(uint32_t requested);
void EndSessionStep();

}  // namespace platform
