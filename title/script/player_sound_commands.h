#pragma once
// Script commands over the two player slots, sounds, music and rumble.

#include <cstdint>

#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

// Texts of the image; the values stand in for the image's data.
GUEST_STAND_IN_TEXT(kRestoreSoundPack, 12, 0x88200, "sfx");
GUEST_STAND_IN_TEXT(kRestoreSoundItem, 12, 0x88210, "restore");
GUEST_STAND_IN_TEXT(kKeepSoundMarker, 12, 0x88220, "_loop");
inline constexpr int32_t kHeroDownState = 0x800000;
inline constexpr uint8_t kEntryStateMask = 0x1F;
inline constexpr uint8_t kEntryStateWaiting = 2;
inline constexpr int32_t kVoiceLineEvent = 11;

}  // namespace script
