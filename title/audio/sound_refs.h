#pragma once
// Sounds named by pack and item, and the reference objects embed for a continuous sound
// they own: started once, held, stopped once.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace audio {

struct SoundRef {
  char packName[32];
  char soundName[32];
  int32_t handle;  // -1 while not playing

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t packName, uint32_t soundName);
  static void Play(X86Context& c, uint32_t self, uint32_t emitter);
  static void Stop(X86Context& c, uint32_t self);
  static void StopForwarded(X86Context& c, uint32_t self);
};
static_assert(sizeof(SoundRef) == 68 && offsetof(SoundRef, handle) == 64);

int32_t PlaySoundByName(X86Context& c, uint32_t packName, uint32_t soundName, uint32_t emitter, float volume);
int32_t PlaySoundByNameAt(X86Context& c, uint32_t packName, uint32_t soundName, float x, float y, float z,
                          float volume);

}  // namespace audio
