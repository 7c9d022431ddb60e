#pragma once
// Modal screens: full-screen videos that take over the frame loop until they end or a
// player skips them, and the saved set of the screens that have been requested.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/state/session.h"

namespace mainloop {

GUEST_GLOBAL(uint8_t, ModalPending, 0x2AE2EC);
GUEST_GLOBAL(uint8_t, ModalFirstFrame, 0x2AE2ED);
GUEST_GLOBAL(uint8_t, ModalSkippable, 0x2AE2EE);
GUEST_GLOBAL(uint8_t, ModalSkipped, 0x2AE2EF);
GUEST_GLOBAL(int32_t, ModalFramesShown, 0x2AE2F0);
GUEST_DATA(kModalPadRecord, 0x2AE2CC, 8);  // 8 bytes; the first 16-bit word holds the buttons
GUEST_GLOBAL(float, ModalSoundLevel, 0x2AE2D8);
GUEST_GLOBAL(uint32_t, ModalAcceptedButtons, 0x2AE2DC);
GUEST_DATA(kModalLevelName, 0x2AE2F4, 16);   // char[16]
GUEST_DATA(kModalScreenName, 0x2AE304, 16);  // char[16]
GUEST_DATA(kModalQueuedName, 0x2AE314, 16);  // char[16]
inline constexpr uint32_t kModalNameBytes = 16;
GUEST_DATA(kModalScreenSeenSet, 0x2AE2E4, 8);  // two words, bit n in word n / 32
GUEST_IMAGE_DATA(kModalScreenNameTable, 0x1DD578, 48 * 4);
inline constexpr int32_t kModalScreenCount = 48;
using state::ModalPortsToPoll;  // declared with the session's words
inline constexpr uint32_t kPlayerPortTable = 0x334EA8;

// Image strings the screens are compared with, and the skip prompt's picture.
inline constexpr uint32_t kTitleLevelName = 0x1B53C8;
inline constexpr uint32_t kSecondMenuLevelName = 0x1B4EF8;
inline constexpr uint32_t kUnskippableLevelName = 0x1B53C0;
inline constexpr uint32_t kUnskippableScreenName = 0x1B523C;
inline constexpr uint32_t kLevelAfterSessionEnd = 0x1B53D4;
inline constexpr uint32_t kSkipPromptPack = 0x1B53D8;
inline constexpr uint32_t kSkipPromptItem = 0x1B53E8;
GUEST_IMAGE_VALUE(float, kModalDefaultSoundLevel, 0x1B53D0);

void RequestModalScreen(X86Context& c, uint32_t name, uint8_t skippable, uint32_t level, uint32_t buttons);
uint32_t IsModalScreenPending();
void RunModalScreen(X86Context& c);
void CloseModalScreen(X86Context& c);
void SetModalScreenVolume(float level);
void SetNextModalScreen(uint32_t name);
uint32_t WasModalScreenSkipped();
void MarkModalScreenSeen(int32_t index);
void MarkAllModalScreensSeen();
bool IsModalScreenSeen(int32_t index);
void ResetModalScreensSeen();
int32_t FirstUnseenModalScreen();
uint32_t SaveModalScreensSeen(uint32_t destination);
uint32_t LoadModalScreensSeen(uint32_t source);

}  // namespace mainloop
