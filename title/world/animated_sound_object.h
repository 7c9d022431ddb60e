#pragma once
// AnimatedSoundObject: a world object that plays one animation of a fixed pack on its
// animated part holder and loops a sound of the same pack at its position from its first
// update until it is destroyed.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "title/world/world_object.h"

namespace world {

inline constexpr uint32_t kAnimatedSoundVtable = 0x1C63FC;
inline constexpr uint32_t kAnimatedSoundSize = 704;

// The world-object contact entry (this; float, touching object), which derived contact
// entries continue in; its guest address is not known here.
inline constexpr uint32_t kWorldObjectTouchAt = dispatch::TitleEntry(19, 0xF00);

struct AnimatedSoundObject {
  WorldObject base;     // +0
  int32_t sound;        // +248 SoundHandle, -1 = none
  uint8_t holder[444];  // +252 AnimatedPartHolder
  uint32_t soundItem;   // +696 0 until found
  uint32_t pad700;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // AnimatedSoundObject::AnimatedSoundObject
  static void Destroy(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Touch(X86Context& c, uint32_t self, float value, uint32_t object);
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(AnimatedSoundObject) == kAnimatedSoundSize && offsetof(AnimatedSoundObject, holder) == 252 &&
              offsetof(AnimatedSoundObject, soundItem) == 696);

}  // namespace world
