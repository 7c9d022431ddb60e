#pragma once
// The swirl kind (kind 52): it drives its owner along the horizontal part of a motion and
// surrounds it with twenty particle streams that turn about it while their radii wander; its
// looping sound ends in a closing sound when it is destroyed.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace effects {

struct SwirlRecord {
  float radius;    // distance from the axis; random-walks on every update
  float height;    // offset along z
  uint16_t angle;  // advanced by 3000 per update
  uint16_t pad;
};
static_assert(sizeof(SwirlRecord) == 12);

struct SwirlKindView {
  uint32_t vtable, owner, record, flags;
  float stepFraction;
  uint32_t fields20[2];
  uint8_t groupCreated;  // +28: the ParticleGroupRef
  uint8_t pad29[3];
  uint32_t groupHandle;  // +32
  float groupTransform[12];
  SwirlRecord rings[20];  // +84
  int32_t loopSound;      // +324
  uint8_t soundDone;      // +328: set when something else took the sound over
  uint8_t pad329[3];
};
static_assert(sizeof(SwirlKindView) == 332 && offsetof(SwirlKindView, groupHandle) == 32 &&
              offsetof(SwirlKindView, rings) == 84 && offsetof(SwirlKindView, loopSound) == 324 &&
              offsetof(SwirlKindView, soundDone) == 328);

inline constexpr uint32_t kSwirlKindVtable = 0x1C4FB0;
inline constexpr uint32_t kKindBaseVtable = 0x1C4EE8;
inline constexpr uint32_t kSwirlGroup = 28;
inline constexpr uint16_t kSwirlTurn = 3000;

void SwirlKindUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t motion);
void SwirlKindDestroy(X86Context& c, uint32_t self);

}  // namespace effects
