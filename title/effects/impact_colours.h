#pragma once
// The two templates of the ground particles that impacts throw up, lit and shaded (the same
// particle at half the colour), their colours, and the choice between them by the light map.

#include <cstdint>

#include "host/runtime/bind.h"

namespace effects {

inline constexpr uint32_t kImpactParticleLit = 0x2C11E8;
inline constexpr uint32_t kImpactParticleShaded = 0x2C1240;
inline constexpr uint32_t kCurrentLevelGeometryWord = 0x2AFD54;

void SetImpactParticleColours(X86Context& c, int32_t red, int32_t green, int32_t blue, int32_t unused,
                              int32_t endRed, int32_t endGreen, int32_t endBlue, int32_t unusedEnd);
void ResetImpactParticleColours(X86Context& c);
uint32_t ChooseImpactParticleTemplate(X86Context& c, uint32_t position);

}  // namespace effects
