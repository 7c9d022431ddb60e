#pragma once
// The sound components' updates: a timed sound that waits its delay, plays once at the owner
// or at a stored point, keeps the sound for its duration (or lets it run) and removes itself;
// and a held sound kept going while the component lives, which can take over the sound of a
// newer instance.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// Over PositionalSoundComponent: hold byte +12 (soundFlagA), positional byte +13, end-with-
// owner byte +14 (soundFlagB), names +16 and +20, delay +24 (soundTicksA), duration +28
// (soundTicksB), handle +32, point +36.
bool TimedSoundComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
// Over NamedSoundComponent: its byte +12 (atOwner), handle +16, names +20 and +52, point +84.
bool HeldSoundComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
bool HeldSoundComponentTakeOver(X86Context& c, uint32_t self, uint32_t other);

}  // namespace components
