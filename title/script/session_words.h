#pragma once
// Words of the game state and the game-session services that the view, screen, session,
// player and HUD commands read and write. Those the title's data locates are declared by
// their owners; the others stand in the owners' unlocated blocks.

#include <cstdint>

#include "host/runtime/globals.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/core/progress.h"
#include "title/state/session.h"

namespace script {

// Located: the view object's pointer, the pause byte, the player count (slots in play), the
// active-player count, the overlay state word, the player slots and the screen fade level.
inline constexpr auto SessionViewObject = core::CurrentViewObject;
inline constexpr auto SessionPauseByte = state::PauseByte;
inline constexpr auto SessionPlayerSlotCount = state::PlayerCount;
inline constexpr auto SessionActivePlayers = state::SessionPlayerCount;
inline constexpr auto SessionOverlayStateWord = state::SessionMode;
inline constexpr uint32_t kSessionPlayerSlots = state::kPlayerSlots;
inline constexpr uint32_t kSessionPlayerSlotSize = core::kPlayerSlotStride;
GUEST_GLOBAL(int32_t, ScreenFadeLevel, 0x2C4AA4);

// Fields of a player slot.
inline constexpr uint32_t kSlotHealth = 0x0C;
inline constexpr uint32_t kSlotMaxHealth = 0x10;
inline constexpr uint32_t kSlotEnergy = 0x44;
inline constexpr uint32_t kSlotMaxEnergy = 0x48;
inline constexpr uint32_t kSlotHero = 0x6C;
inline constexpr uint32_t kSlotLastFlag = kSessionPlayerSlotSize - 1;
inline constexpr uint32_t PlayerSlotAt(uint32_t i) { return kSessionPlayerSlots + kSessionPlayerSlotSize * i; }

// Unlocated: the main loop's words.
GUEST_UNLOCATED_GLOBAL(int32_t, CurrentPlayerIndex, 10, 0x88000, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, OptionOverrideByte, 10, 0x88004, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, LevelNumber, 10, 0x88008, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, LevelFlagsWord, 10, 0x8800C, 0);
GUEST_UNLOCATED_DATA(kLevelStartBytes, 10, 0x88010, 4);  // three bytes
inline constexpr uint32_t kSessionTextSize = 256;
GUEST_UNLOCATED_DATA(kSessionText, 10, 0x88100, kSessionTextSize);
inline constexpr uint32_t kPendingOptionSize = 256;
GUEST_UNLOCATED_DATA(kPendingOptionText, 10, 0x88200, kPendingOptionSize);

// The game-session services' mode countdown (240 after a level teardown).
GUEST_GLOBAL(int16_t, ModeCountdown, 0x1DE560);
// Unlocated: the game-session services' presentation words.
GUEST_UNLOCATED_GLOBAL(int32_t, PresentationWordA, 16, 0x88000, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, PresentationWordB, 16, 0x88004, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, PresentationFlagE, 16, 0x88008, 0);

// Each player's entry state: the flags byte +0x7C of its slot record (the low five bits are the
// state), one record (184 bytes) apart.
inline constexpr uint32_t kPlayerEntryStates = state::kPlayerSlots + 0x7C;
inline constexpr uint32_t kPlayerEntryStateStride = 184;
// Unlocated: per-player fields whose offsets in the slot record are not known here (two players).
GUEST_UNLOCATED_DATA(kPlayerConfirmCountdowns, 25, 0x88004, 4);  // 16-bit frame counts

}  // namespace script
