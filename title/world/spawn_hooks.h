#pragma once
// The connection of the world-object layer to the level loader, made once at title start,
// and the title's empty routine.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kTypeNameFactoryAt = 0xE3934;
inline constexpr uint32_t kIsQuarterTurnTypeAt = 0xE29E6;

void InstallSpawnHooks(X86Context& c);
// Returns at once; every register and the stack stay as they were (callers push arguments
// and remove them themselves).
void DoNothing();
using DoNothingConvention = guest::Conv<guest::kKeepsEax | guest::kKeepsEcx | guest::kKeepsEdx>;

}  // namespace world
