#pragma once
// Outside a game session the title keeps its music going itself: a countdown of frames starts
// the cue tracks when it runs out, and every sixteenth frame the front end's theme is started
// again when the main music channel has fallen silent.

#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

GUEST_GLOBAL(int32_t, MusicCountdown, 0x1DF4E0);
GUEST_GLOBAL(int32_t, MusicCountdownParam, 0x1DF4E4);

// Name fragments of the image; the values stand in for the image's data.
GUEST_STAND_IN_TEXT(kMusicCueFragment, 12, 0x88300, "_cue");
// Found in the image: the first of the two addresses UpdateMusicCountdown pushes (for strstr).
GUEST_LOCATE(kMusicCueFragment, 0, guest::PushedAddress(0x6E952, 1).Of(2));
GUEST_STAND_IN_TEXT(kMusicThemeFragment, 12, 0x88310, "theme");
// Found in the image: the second address UpdateMusicCountdown pushes.
GUEST_LOCATE(kMusicThemeFragment, 0, guest::PushedAddress(0x6E952, 2).Of(2));

inline constexpr uint32_t kMusicBankEntrySize = 80;
inline constexpr uint32_t kMusicChannel2HeldBit = 0x20;
inline constexpr int32_t kMusicCueFlags = 35;
inline constexpr int32_t kMusicThemeFlags = 3;

void SetFrameCountdown(int32_t frames);
void SetFrameCountdownParam(int32_t value);
void UpdateMusicCountdown(X86Context& c);

}  // namespace script
