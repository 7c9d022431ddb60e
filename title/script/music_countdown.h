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
GUEST_UNREACHED(kMusicCueFragment, 0, "UpdateMusicCountdown (0006E952)",
                "the routine hands its two fragments alike to strstr, whose entry is not known, each in a loop over "
                "the music bank behind a test of its own word against 0 (the countdown, the main channel's status); "
                "which is which is told only by where each lies, which is its compiler's");
GUEST_STAND_IN_TEXT(kMusicThemeFragment, 12, 0x88310, "theme");
GUEST_UNREACHED(kMusicThemeFragment, 0, "UpdateMusicCountdown (0006E952)",
                "the routine hands its two fragments alike to strstr, whose entry is not known, each in a loop over "
                "the music bank behind a test of its own word against 0 (the countdown, the main channel's status); "
                "which is which is told only by where each lies, which is its compiler's");

inline constexpr uint32_t kMusicBankEntrySize = 80;
inline constexpr uint32_t kMusicChannel2HeldBit = 0x20;
inline constexpr int32_t kMusicCueFlags = 35;
inline constexpr int32_t kMusicThemeFlags = 3;

void SetFrameCountdown(int32_t frames);
void SetFrameCountdownParam(int32_t value);
void UpdateMusicCountdown(X86Context& c);

}  // namespace script
