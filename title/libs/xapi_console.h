#pragma once
// What the system library tells the title about the console: its language and the video
// modes its display connection offers.

#include <cstdint>

namespace xapi {

// The console's language setting: English. The title reads it and goes by its own text
// language setting instead.
inline constexpr uint32_t kConsoleLanguage = 1;

// Video flags: 0x01 wide screen, 0x02 720p, 0x04 1080i, 0x08 480p. The host offers wide
// screen and progressive modes up to 720p, the size the program's window starts at.
inline constexpr uint32_t kVideoWidescreen = 0x01;
inline constexpr uint32_t kVideo720p = 0x02;
inline constexpr uint32_t kVideo1080i = 0x04;
inline constexpr uint32_t kVideo480p = 0x08;
inline constexpr uint32_t kVideoFlags = kVideoWidescreen | kVideo720p | kVideo480p;

uint32_t GetLanguage();
uint32_t GetVideoFlags();

}  // namespace xapi
