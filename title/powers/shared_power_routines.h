#pragma once
// The routines the power classes share: animations of the owner by name, the nearest target,
// target modifiers, fan edges and the objects in a fan, and the empty answer.

#include <cstdint>

#include "host/runtime/bind.h"

namespace powers {

inline constexpr uint32_t kPowerReturnZeroAt = 0x9B64C;
inline constexpr uint32_t kPlayOwnerAnimationByNameAt = 0x9B782;
inline constexpr uint32_t kFindTargetInRangeAt = 0x9B82B;
inline constexpr uint32_t kApplyTargetModifierAt = 0x9BA71;
inline constexpr uint32_t kRemoveTargetModifierAt = 0x9BB07;
inline constexpr uint32_t kMakeFanEdgesAt = 0x9B64F;
inline constexpr uint32_t kCollectTargetsInFanAt = 0x9B6D0;

uint32_t PowerReturnZero();
// The animation's length in frames, or -1 when none was chosen or found; out (when given)
// receives the animation or 0.
int32_t PlayOwnerAnimationByName(X86Context& c, uint32_t owner, uint32_t altName, uint32_t name, int32_t mode,
                                 float blend, uint32_t flags, uint32_t out);
uint32_t FindTargetInRange(X86Context& c, uint32_t owner, float a, float b, float cRange, uint32_t d, uint8_t turn,
                           uint32_t e, uint32_t f, uint32_t g);
void ApplyTargetModifier(X86Context& c, uint32_t target, float a, float cTime, float b);
void RemoveTargetModifier(X86Context& c, uint32_t target, float a, float b);
void MakeFanEdges(X86Context& c, float angle, uint32_t direction, uint32_t edgeA, uint32_t edgeB);
// The three words after the facing are not read.
void CollectTargetsInFan(X86Context& c, uint32_t owner, uint32_t facing, uint32_t, uint32_t, uint32_t, float radius,
                         float angle, uint32_t h, uint32_t i, uint32_t out);

}  // namespace powers
