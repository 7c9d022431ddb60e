#pragma once
// Drawing one ripple surface: it makes sure the surface holds a ripple record, writes a
// 31 x 31 vertex grid from the record's heights into the record's vertex buffer and draws it
// with the shared index buffer, blended; while the level asks for it, a random splash falls on
// the surface now and then.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

// The splash particles, built by the static initialisation.
inline constexpr uint32_t kRippleSplashTemplate1 = 0x448F98;  // at the water line
inline constexpr uint32_t kRippleSplashTemplate2 = 0x448F40;  // above it
inline constexpr uint32_t kRippleVertexBytes20 = 20;
inline constexpr int32_t kRippleDrawnSide = 31;
inline constexpr int32_t kSplashOdds = 300;

void DrawRippleSurface(X86Context& c, uint32_t mesh, uint32_t level);

}  // namespace scene
