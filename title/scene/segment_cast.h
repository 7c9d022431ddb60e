#pragma once
// The segment cast against the level floor and the game objects: the fraction of a move at
// which it first meets the floor or an object (a circle of its radius, or an oriented
// rectangle), the object met and its contact normal.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

inline constexpr uint32_t kCastSegmentAgainstWorldAt = 0x7B025;
inline constexpr uint32_t kCastCandidateCapacity = 256;

// Low state-mask bits the cast reads of a candidate.
inline constexpr uint32_t kCastSkipBits = 0x200 | 0x20000;
inline constexpr uint32_t kCastRectangleBit = 0x2000;
inline constexpr uint32_t kCastFixedRadiusBit = 0x40000;

double CastSegmentAgainstWorld(X86Context& c, uint32_t level, float startX, float startY, float startZ, float moveX,
                               float moveY, float moveZ, float maxFraction, uint32_t ignore, uint32_t hitOut,
                               uint32_t sampleMask, int32_t include, uint32_t testFloor, uint32_t normalOut,
                               uint32_t mode3d);

}  // namespace scene
