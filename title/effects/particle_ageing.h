#pragma once
// Particle ageing, the particle clock and the reset: once per game step the clock advances,
// expired vertices are retired and their pages and parameter slots given back, empty groups
// are dropped and the trails age; a reset empties all of it at once.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/session/overlay_state.h"

namespace effects {

// Updates are skipped while the session's overlay byte is set.
using session::OverlayByte;
inline constexpr int32_t kParticleClockWrap = 0x8000;
inline constexpr int32_t kEmptyGroupUpdates = 31;

void UpdateParticleSystem(X86Context& c);
int32_t AgeParticleBins(X86Context& c, uint32_t table);
void OnParticleClockWrap();
void RebaseParticleBins(uint32_t table);
void ResetParticleSystem(X86Context& c);
void ClearParticleGroupIds();

}  // namespace effects
