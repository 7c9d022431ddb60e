#pragma once
// Kind operations that emit part of their particles into a particle group their kind object
// keeps, placed at the effect (or ahead of it) so that the group's transform carries them,
// then the rest in world space. Between the group's begin and end every emission goes into
// the group, so nothing else is called there.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace effects {

// Where each operation keeps its group record (a ParticleGroupRef: created byte, handle at
// +4, transform at +8) and its other field.
inline constexpr uint32_t kLevelPuffLevel = 24, kLevelPuffGroup = 28;
inline constexpr uint32_t kBeamTipGroup = 24, kBeamTipLength = 80;
inline constexpr uint32_t kGroupedSprayGroup = 20;
inline constexpr uint32_t kGroupHandle = 4;

void EffectGroupedLevelPuff(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectGroupedBeamTip(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectGroupedSpray(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);

// The group placed at a point, facing along a direction, and made the emission target.
void BeginKindGroup(X86Context& c, uint32_t group, const math::Vec3f& at, const math::Vec3f& facing);
void EndKindGroup(X86Context& c, uint32_t group);

}  // namespace effects
