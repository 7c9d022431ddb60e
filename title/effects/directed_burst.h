#pragma once
// The three-phase directed burst: a body thrown along a direction, a drifting body and two
// last particles, emitted only near the view point.

#include <cstdint>

#include "host/runtime/bind.h"

namespace effects {

inline constexpr uint32_t kSequenceNearTemplate = 0x2C2B58;
inline constexpr uint32_t kSequenceFarTemplate = 0x2C2B00;
inline constexpr uint32_t kSequenceStrongTemplate = 0x2C2AA8;
inline constexpr uint32_t kSequenceMarkedTemplate = 0x2C2A50;
inline constexpr uint32_t kSequencePlainTemplate = 0x2C29F8;
inline constexpr uint32_t kSequenceLastTemplate = 0x2C29A0;
// The view position (x, y) and the word holding the view-state object.
inline constexpr uint32_t kSequenceViewX = 0x44668C;
inline constexpr uint32_t kSequenceViewY = 0x446690;
inline constexpr uint32_t kSequenceViewStateWord = 0x2C2FA4;

void SpawnEffectSequence(X86Context& c, uint32_t position, uint32_t direction, float spread, float size,
                         uint32_t backOff, uint32_t marked, uint32_t strong);

}  // namespace effects
