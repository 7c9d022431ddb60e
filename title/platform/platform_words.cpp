// Words of the platform layer that the title's start-up, session loop, modal screens and
// drawing set and read: the two platform fonts, the second-stage (environment) texture with
// its fallback, the 2D drawing word, the level-change note, and the end-of-session step.

#include "title/platform/platform_words.h"

#include "title/core/missing_items.h"
#include "title/platform/entries.h"
#include "title/core/entries.h"

namespace platform {
namespace {

using guest::Cdecl;

}  // namespace

void SetPlatformFontB(uint32_t item) { PlatformFontB = item; }
GUEST_ROUTINE(0x140046, SetPlatformFontB, Cdecl);

void SetPlatformFontA(uint32_t item) { PlatformFontA = item; }
GUEST_ROUTINE(0x140056, SetPlatformFontA, Cdecl);

uint32_t GetPlatformFontB() { return PlatformFontB; }
GUEST_ROUTINE(kGetPlatformFontBAt, GetPlatformFontB, Cdecl);

uint32_t GetPlatformFontA() { return PlatformFontA; }
GUEST_ROUTINE(kGetPlatformFontAAt, GetPlatformFontA, Cdecl);

uint32_t GetPlatformWord467110() { return SecondStageTexture; }
GUEST_ROUTINE(0x140060, GetPlatformWord467110, Cdecl);

// No item given: the title's own fallback texture of the start-up pack.
void SetFallbackTexture(X86Context& c, uint32_t item) {
  SecondStageTexture =
      item ? item : core::FindExpectedPackItem(c, "start-up", "picture", kFallbackTexturePack, kFallbackTextureItem);
}
GUEST_ROUTINE(0x140066, SetFallbackTexture, Cdecl);

// Kept for the platform; nothing in the title reads it back.
void NoteLevelChange(uint32_t requested) { LevelChangeNoted = requested; }
GUEST_ROUTINE(0x13FD62, NoteLevelChange, Cdecl);

// The platform has nothing to do when a game session ends.
void EndSessionStep() {}
GUEST_ROUTINE(0x14055C, EndSessionStep, Cdecl);

}  // namespace platform
