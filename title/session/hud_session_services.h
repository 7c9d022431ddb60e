#pragma once
// Small game-session services the HUD, the view code and the hero powers call: the number in
// the current level's name, each player's view fade, the timed HUD message, a name search in the
// per-group entry table, a count of a player's flag slots, a rectangle in the default colour and
// the option action of the pad prompt.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// Each player's view level (0 hidden .. 128 fully shown) and fade state (1 in, 2 out, 0 still).
GUEST_DATA(kPlayerViewLevels, 0x2C4B40, 2);
GUEST_DATA(kPlayerViewFades, 0x2C4B44, 2);
inline constexpr uint8_t kViewFadingIn = 1;
inline constexpr uint8_t kViewFadingOut = 2;

// The timed HUD message: its text, countdown and force byte, and the lock that only a forced
// message passes.
GUEST_DATA(kHudMessageText, 0x2C4670, 0xC8);
GUEST_GLOBAL(int16_t, HudMessageCountdown, 0x2C4B4C);
GUEST_GLOBAL(uint8_t, HudMessageForce, 0x2C4B4E);

// Entry k of group g: two values and a name (the player HUD's power icons fill group p).
struct GroupEntry {
  uint32_t valueA;
  uint32_t valueB;
  char name[16];
};
static_assert(sizeof(GroupEntry) == 24 && offsetof(GroupEntry, name) == 8);
inline constexpr uint32_t kGroupEntries = 0x2C4798;
inline constexpr uint32_t kGroupStride = 120;

// Eight flag slots per player.
inline constexpr uint32_t kPlayerFlagSlots = 0x2C4480;
inline constexpr uint32_t kPlayerFlagSlotStride = 32;

inline constexpr uint32_t kPadPromptActionAt = 0x4AAEC;

int32_t ParseGlobalNumberOption(X86Context& c);
uint32_t IsPlayerViewShown(uint32_t player);
void StepPlayerViewFade(int32_t player);
void ShowHudMessage(X86Context& c, uint32_t text, int16_t countdown, int32_t port, uint8_t force);
uint32_t FindGroupEntryByName(X86Context& c, uint32_t outA, uint32_t outB, int32_t group, int32_t count, uint32_t name);
int32_t CountPlayerFlagSlots(int32_t player, int32_t excluded);
uint32_t PadPromptAction(X86Context& c, uint32_t element);
void DrawRectDefaultColour(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer);

}  // namespace session
