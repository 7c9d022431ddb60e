#pragma once
// The world-settings entity of a level: its property lines set the world's drawing, view and
// world-state globals. The globals go back to their defaults first, then each line is matched
// against a fixed chain of keywords and the first keyword found handles it.

#include <cstdint>

#include "host/runtime/bind.h"

namespace session {

// The globals the lines set (the width is that of the stores).
inline constexpr uint32_t kWorldFlagBytes = 0x2AFCDC;    // four flag bytes, one 32-bit store
inline constexpr uint32_t kWorldFloat2C2F30 = 0x2C2F30;
inline constexpr uint32_t kWorldFloat2C2F2C = 0x2C2F2C;
inline constexpr uint32_t kWorldWord1DE2A4 = 0x1DE2A4;
inline constexpr uint32_t kWorldWord1DEFC8 = 0x1DEFC8;
inline constexpr uint32_t kWorldByte2C3011 = 0x2C3011;
inline constexpr uint32_t kWorldLightLevel = 0x2C2FAC;   // float, kept within 0..1
inline constexpr uint32_t kWorldColourA = 0x4475EC;
inline constexpr uint32_t kWorldColourB = 0x4475E8;
inline constexpr uint32_t kWorldWord1DFFD0 = 0x1DFFD0;
inline constexpr uint32_t kWorldWord1DFFCC = 0x1DFFCC;
inline constexpr uint32_t kWorldWord1DFFC0 = 0x1DFFC0;
inline constexpr uint32_t kWorldWord1DFFC4 = 0x1DFFC4;
inline constexpr uint32_t kWorldWord1DFFC8 = 0x1DFFC8;
inline constexpr uint32_t kWorldFloat1DFFD8 = 0x1DFFD8;
inline constexpr uint32_t kWorldFloat1DFFD4 = 0x1DFFD4;
inline constexpr uint32_t kWorldWord446640 = 0x446640;
inline constexpr uint32_t kWorldWord2C2FB0 = 0x2C2FB0;
inline constexpr uint32_t kWorldTurningDisplay = 0x2C2F65;  // byte

void ApplyWorldSettings(X86Context& c, uint32_t lines);

}  // namespace session
