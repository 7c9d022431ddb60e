#pragma once
// The tracker kind, which remembers where and which way its effect started, sparks around
// the start for its first nineteen updates and trails three particles behind the moving
// effect; and the pull kind, which once gives its owner a motion towards a kept point and
// ends with an optional burst, its sounds and the end of its looping sound.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace effects {

struct TrackerKind {
  uint32_t vtable, owner, record, flags;
  float stepFraction;
  int32_t updates;     // +20: TrackerUpdate calls so far
  math::Vec3f origin;  // +24: the start position
  math::Vec3f drift;   // +36: the start direction, normalised, times a speed
};
static_assert(offsetof(TrackerKind, origin) == 24 && offsetof(TrackerKind, drift) == 36);

struct PullKind {
  uint32_t vtable, owner, record, flags;  // the record's speed (+0) is the pull strength
  float stepFraction;
  math::Vec3f target;  // +20: Q
  float spread;        // +32
  uint8_t sparkle;     // +36
  uint8_t pulled;      // +37
  uint8_t pad38[2];
  int32_t loopSound;   // +40
};
static_assert(offsetof(PullKind, spread) == 32 && offsetof(PullKind, pulled) == 37 &&
              offsetof(PullKind, loopSound) == 40);

inline constexpr int32_t kTrackerSparkUpdates = 20;  // sparks on calls 1..19
inline constexpr uint32_t kTrackerGrey = 0x005A5A5A;
inline constexpr uint32_t kPullOwnerValue = 180;     // the owner's signed 16-bit value the pull tests
inline constexpr uint32_t kTrackerSparkTemplates[3] = {0x451690, 0x4516E8, 0x451740};

void TrackerStart(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void TrackerUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void TrackerSpark(X86Context& c, uint32_t self, uint32_t point, float unread);
void PullUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void PullFinish(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);

}  // namespace effects
