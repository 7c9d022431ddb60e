#pragma once
// OneShotSoundObject: plays one sound item of a pack at its own position on its first free
// frame and deletes itself.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kOneShotSoundVtable = 0x1C44C4;
// The names are copied into buffers of this size (31 characters and the terminator).
inline constexpr uint32_t kOneShotSoundNameBytes = 32;

struct OneShotSoundObject {
  core::GameObject base;  // +0
  uint32_t sound;         // +88 the item to play, 0 = none

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t pack, uint32_t item, float x, float y,
                            float z);  // OneShotSoundObject::OneShotSoundObject
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(OneShotSoundObject) == 92 && offsetof(OneShotSoundObject, sound) == 88);

}  // namespace world
