#pragma once
// Components that hold a looping sound while attached: a plain loop with a handle to a second
// object, and a loop that draws energy segments over its owner's model and damages it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"

namespace components {

struct LoopSoundComponent {
  RegisteredObject base;
  uint32_t stateWords[8];  // left unset
  int32_t counter;
  uint32_t value;
  uint32_t startTick;
  uint32_t lastTick;
  uint32_t target;  // ObjectHandle
  int32_t sound;    // SoundHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t value, uint32_t target);
};
static_assert(sizeof(LoopSoundComponent) == 68 && offsetof(LoopSoundComponent, counter) == 44 &&
              offsetof(LoopSoundComponent, target) == 60);

struct SegmentDamageComponent {
  RegisteredObject base;
  uint32_t stateWords[8];  // the 4th, 6th and 8th cleared
  int32_t counter;         // update steps left
  float damage;
  uint32_t startTick;
  int32_t blue, green, red;
  uint32_t source;  // ObjectHandle
  int32_t sound;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float damage, int32_t duration,
                            uint32_t source, int32_t blue, int32_t green, int32_t red);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t stepRecord);
};
static_assert(sizeof(SegmentDamageComponent) == 76 && offsetof(SegmentDamageComponent, source) == 68 &&
              offsetof(SegmentDamageComponent, sound) == 72);

// The classes' type records in the image (their tables are ours).
inline constexpr uint32_t kLoopSoundComponentTypeId = 0x1DD7C4;
inline constexpr uint32_t kSegmentDamageComponentType = 0x1DD86C;

bool AttachLoopSoundComponent(X86Context& c, uint32_t owner, uint32_t value, uint32_t target);
bool AttachSegmentDamageComponent(X86Context& c, uint32_t owner, float damage, int32_t duration, uint32_t source,
                                  int32_t blue, int32_t green, int32_t red);

}  // namespace components
