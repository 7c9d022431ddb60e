#pragma once
// The title's one shared pseudo-random sequence: a linear congruential generator over a
// single guest word, and the random vectors that effects draw from it.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"
#include "title/math/vector.h"

namespace math {

// state = state * 1664525 + 1013904223 (mod 2^32); a draw is the upper 16 bits.
inline constexpr guest::Global<uint32_t, 0x2AFA28> RandomState;
inline constexpr uint32_t kRandomMultiplier = 1664525;
inline constexpr uint32_t kRandomIncrement = 1013904223;

// Stretches a 16-bit draw over the width of -1..1.
inline constexpr guest::ImageConstant<float, 0x1B5894> kDrawScale;
// Scales a 16-bit draw to 0..1: the noise table's draws and the game objects' auxiliary draw.
GUEST_IMAGE_VALUE(float, kAuxRandomScale, 0x1B4954);

uint32_t RandomNext();
uint32_t RandomInUnitSphere(uint32_t result);
uint32_t RandomVector3(X86Context& c, uint32_t result);

}  // namespace math
