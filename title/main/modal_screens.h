#pragma once
// Modal screens: full-screen videos that take over the frame loop until they end or a
// player skips them, and the saved set of the screens that have been requested.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace mainloop {

inline constexpr guest::Global<uint8_t, 0x2AE2EC> ModalPending;
inline constexpr guest::Global<uint8_t, 0x2AE2ED> ModalFirstFrame;
inline constexpr guest::Global<uint8_t, 0x2AE2EE> ModalSkippable;
inline constexpr guest::Global<uint8_t, 0x2AE2EF> ModalSkipped;
inline constexpr guest::Global<int32_t, 0x2AE2F0> ModalFramesShown;
inline constexpr uint32_t kModalPadRecord = 0x2AE2CC;  // 8 bytes; the first 16-bit word holds the buttons
inline constexpr guest::Global<float, 0x2AE2D8> ModalSoundLevel;
inline constexpr guest::Global<uint32_t, 0x2AE2DC> ModalAcceptedButtons;
inline constexpr uint32_t kModalLevelName = 0x2AE2F4;   // char[16]
inline constexpr uint32_t kModalScreenName = 0x2AE304;  // char[16]
inline constexpr uint32_t kModalQueuedName = 0x2AE314;  // char[16]
inline constexpr uint32_t kModalNameBytes = 16;
inline constexpr uint32_t kModalScreenSeenSet = 0x2AE2E4;  // two words, bit n in word n / 32
inline constexpr uint32_t kModalScreenNameTable = 0x1DD578;
inline constexpr int32_t kModalScreenCount = 48;
inline constexpr guest::Global<int32_t, 0x2C2F90> ModalPortsToPoll;
inline constexpr uint32_t kPlayerPortTable = 0x334EA8;

// Image strings the screens are compared with, and the skip prompt's picture.
inline constexpr uint32_t kTitleLevelName = 0x1B53C8;
inline constexpr uint32_t kSecondMenuLevelName = 0x1B4EF8;
inline constexpr uint32_t kUnskippableLevelName = 0x1B53C0;
inline constexpr uint32_t kUnskippableScreenName = 0x1B523C;
inline constexpr uint32_t kLevelAfterSessionEnd = 0x1B53D4;
inline constexpr uint32_t kSkipPromptPack = 0x1B53D8;
inline constexpr uint32_t kSkipPromptItem = 0x1B53E8;
inline constexpr guest::ImageConstant<float, 0x1B53D0> kModalDefaultSoundLevel;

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
