#pragma once
// Trails and trail pairs: short-lived polylines kept in rings of points that die a fixed
// number of updates after they were added, and animated jagged bolts between two end points,
// each built every frame into one of its two trails by jittered midpoint displacement.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace effects {

// Position words are truncated coordinates; the tick is the trail clock + 1 when added. A
// point added with AddTrailPoint takes two entries, the second holding a second position and
// the point value.
struct TrailEntry {
  int16_t x, y, z;
  int16_t tick;
};
static_assert(sizeof(TrailEntry) == 8);

inline constexpr uint32_t kTrailRingSize = 128;
inline constexpr uint32_t kTrailRingMask = kTrailRingSize - 1;

enum TrailFlags : uint8_t {
  kTrailFrozen = 0x01,      // never aged, rebased or freed by the update
  kTrailAgedInTwos = 0x02,  // points were written in twos
  kTrailClockHeld = 0x10,   // the trail clock does not advance
};

struct Trail {
  TrailEntry ring[kTrailRingSize];
  float inverseDuration;
  int16_t id;        // the trail's handle while it exists, 0 when free
  int16_t clock;     // updates since creation (or since a pair's rebuild)
  uint8_t tail;      // oldest live entry
  uint8_t head;      // next entry to write; tail == head when empty
  uint8_t drawA;     // the drawing's texture row
  uint8_t flags;
  int16_t duration;  // a point lives while clock - tick < duration
  uint8_t colour[4]; // red, green, blue, alpha
  uint8_t pad1042;
  uint8_t drawB;     // the drawing's width, a quarter of the value given
};
static_assert(sizeof(Trail) == 1044);
static_assert(offsetof(Trail, inverseDuration) == 1024 && offsetof(Trail, flags) == 1035);
static_assert(offsetof(Trail, colour) == 1038 && offsetof(Trail, drawB) == 1043);

struct TrailNode {
  math::Vec3f offset;
  math::Vec3f drift;
  int32_t timer;  // 0..7
};
static_assert(sizeof(TrailNode) == 28);

inline constexpr uint32_t kTrailNodeCount = 64;
inline constexpr uint32_t kTrailPairDepthLimit = 5;

struct TrailPair {
  TrailNode nodes[kTrailNodeCount];  // in the order of one fixed walk of the subdivision tree
  math::Vec3f a;
  math::Vec3f b;
  float amplitude;
  float jitter;
  uint32_t first;   // Trail record, 0 when none
  uint32_t second;
  int32_t expiry;   // the game tick after which the pair is released
  uint8_t inUse;
  uint8_t depth;
  uint8_t byte1838;
  uint8_t pad1839;
  uint32_t id;

  static uint32_t Construct(X86Context& c, uint32_t self);  // TrailPair::TrailPair
};
static_assert(sizeof(TrailPair) == 1844);
static_assert(offsetof(TrailPair, a) == 1792 && offsetof(TrailPair, first) == 1824);
static_assert(offsetof(TrailPair, inUse) == 1836 && offsetof(TrailPair, id) == 1840);

inline constexpr uint32_t kTrailCount = 64;
inline constexpr uint32_t kTrailPairCount = 40;
GUEST_DATA(kTrails, 0x334EC8, kTrailCount * sizeof(Trail));
GUEST_DATA(kTrailPairs, 0x3E7030, kTrailPairCount * sizeof(TrailPair));
GUEST_GLOBAL(int32_t, TrailNodeCounter, 0x334EC0);
GUEST_GLOBAL(uint32_t, TrailSerial, 0x1DEFFC);

inline uint32_t TrailAt(uint32_t slot) { return kTrails + slot * uint32_t(sizeof(Trail)); }
inline Trail& TrailRecord(uint32_t slot) { return memory::Ref<Trail>(TrailAt(slot)); }
inline uint32_t TrailPairAt(uint32_t slot) { return kTrailPairs + slot * uint32_t(sizeof(TrailPair)); }
inline TrailPair& TrailPairRecord(uint32_t slot) { return memory::Ref<TrailPair>(TrailPairAt(slot)); }

int32_t CreateTrail(X86Context& c, uint32_t drawA, int32_t drawB, float seconds, uint32_t flags, uint32_t red,
                    uint32_t green, uint32_t blue, uint32_t alpha);
void AddTrailPoint(X86Context& c, int32_t handle, float x, float y, float z, float x2, float y2, float z2,
                   float value);
void AddTrailEntry(int32_t handle, float x, float y, float z);
uint8_t TrailHasRoom(int32_t handle);
void ReleaseTrail(int32_t handle);
void SetTrailColour(int32_t handle, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
void UpdateTrails();
void ResetTrails();
uint32_t CreateTrailPair(X86Context& c, float ax, float ay, float az, float bx, float by, float bz, int32_t drawB,
                         int32_t depth, float amplitude, float jitter, uint32_t colour);
void MoveTrailPair(uint32_t handle, float ax, float ay, float az, float bx, float by, float bz, uint32_t alpha,
                   int32_t drawB);
uint8_t IsTrailPairActive(uint32_t handle);
void BuildTrailPairNodes(X86Context& c, uint32_t pair, float amplitude, int32_t depth);
void AnimateTrailPairNodes(X86Context& c, uint32_t pair, float amplitude, int32_t depth);
void BuildTrailPairBolt(X86Context& c, uint32_t pair, float ax, float ay, float az, float bx, float by, float bz,
                        float amplitude, int32_t depth);

}  // namespace effects
