#pragma once
// The connection of the world-object layer to the level loader, made once at title start,
// and the title's empty routine.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr guest::EntryAddress<0xE3934, guest::Cdecl,
                                     uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kTypeNameFactoryAt;
inline constexpr guest::EntryAddress<0xE29E6, guest::Cdecl, uint32_t(uint32_t text)> kIsQuarterTurnTypeAt;

void InstallSpawnHooks(X86Context& c);
// Returns at once; every register and the stack stay as they were (callers push arguments
// and remove them themselves).
void DoNothing();
using DoNothingConvention = guest::Conv<guest::kKeepsEax | guest::kKeepsEcx | guest::kKeepsEdx>;

}  // namespace world
