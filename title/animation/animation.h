#pragma once
// The records the animation player, the clip sampler and the pose cache share: players with
// their stacks of tracks, the clips they play (items of the resource packs), and the pool of
// samplers that decode the clips' bit-packed streams.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/object_system.h"

namespace animation {

// Track flags.
inline constexpr uint16_t kTrackLoop = 0x0001;
inline constexpr uint16_t kTrackReplace = 0x0002;
inline constexpr uint16_t kTrackHold = 0x0004;
inline constexpr uint16_t kTrackFixedRate = 0x0040;
inline constexpr uint16_t kTrackHoldsAtEnd = 0x0080;
inline constexpr uint16_t kTrackEased = 0x0100;
inline constexpr uint16_t kTrackPersistent = 0x0200;
inline constexpr uint16_t kTrackTopHoldsAtEnd = 0x0400;
inline constexpr uint16_t kTrackRootTranslation = 0x0800;
inline constexpr uint16_t kTrackKept = 0x1000;
inline constexpr uint16_t kTrackFrozen = 0x2000;
inline constexpr uint16_t kTrackRootYaw = 0x4000;

struct AnimationTrack {
  uint32_t clip;
  uint32_t sampler;
  float wIn, rateIn, wOut, rateOut;
  float time;
  uint16_t flags;
  int16_t eventCursor;
};
static_assert(sizeof(AnimationTrack) == 32 && offsetof(AnimationTrack, flags) == 28);

// 8 bytes of header, then `capacity` tracks.
struct AnimationPlayer {
  uint32_t pose;  // PoseCacheEntry, or 0
  int8_t count;
  int8_t capacity;
  uint16_t flagSummary;
  static constexpr uint32_t kTracks = 8;
  static uint32_t Track(uint32_t player, int32_t i) { return player + kTracks + 32u * uint32_t(i); }
};
static_assert(sizeof(AnimationPlayer) == 8);

// The fields of a clip item the animation code reads.
struct AnimationClip {
  int32_t boneCount;
  int32_t frameCount;
  uint32_t stream;
  uint32_t boneOffsets;  // 8 bytes a bone
  uint32_t boneLevels;   // one signed byte a bone
  uint8_t markers[32];   // four ClipMarker slots
  uint32_t sounds;
  uint32_t events;
  uint8_t soundGroup;
  uint8_t version;
  uint8_t reserved62[2];
  int32_t soundEndFrame;
  uint8_t reserved68[4];
  uint32_t excludeLow, excludeHigh;
};
static_assert(offsetof(AnimationClip, markers) == 20 && offsetof(AnimationClip, sounds) == 52 &&
              offsetof(AnimationClip, soundGroup) == 60 && offsetof(AnimationClip, soundEndFrame) == 64 && offsetof(AnimationClip, excludeLow) == 72);

inline constexpr int32_t kMaxBones = 64;

// One bone's current segments: value at the segment's start frame plus change per frame.
struct BoneChannel {
  int16_t t0, t1;
  float position[3];
  float positionDelta[3];
  float rotation[4];  // x, y, z, w
  float rotationDelta[4];

  static uint32_t Construct(uint32_t self);  // animation/clip_sampler.cpp
};
static_assert(sizeof(BoneChannel) == 60 && offsetof(BoneChannel, rotation) == 28);

struct ClipSampler {
  uint32_t stream;
  int32_t bitPosition;
  int32_t frame;  // kNothingDecoded before the first decode
  uint32_t previous, next;
  uint32_t owner;
  int16_t rootHeading;
  uint16_t reserved;
  BoneChannel bones[kMaxBones];
  static constexpr int32_t kNothingDecoded = 1000000;

  // animation/clip_sampler.cpp
  static void Sample(X86Context& c, uint32_t track);
  static uint32_t Allocate(X86Context& c);
  static void Touch(uint32_t sampler);
  static uint32_t Construct(X86Context& c, uint32_t self);
};
static_assert(sizeof(ClipSampler) == 3868 && offsetof(ClipSampler, bones) == 0x1C);

inline constexpr uint32_t kSamplerCount = 165;
GUEST_GLOBAL(uint32_t, SamplerHead, 0x211E10);  // least recently used
GUEST_GLOBAL(uint32_t, SamplerTail, 0x211E14);  // most recently used
GUEST_GLOBAL(int32_t, MarkerError, 0x211E18);
GUEST_DATA(kSamplerPool, 0x211E20, kSamplerCount * sizeof(ClipSampler));

// Stream scales.
GUEST_IMAGE_VALUE(float, kClipPositionScale, 0x1B4958);
GUEST_IMAGE_VALUE(float, kClipRotationScale, 0x1B495C);
GUEST_IMAGE_VALUE(float, kClipRotationDeltaScale, 0x1B4968);
GUEST_IMAGE_VALUE(float, kClipPositionDeltaScale, 0x1B496C);

// The pose cache and the default pose (their records are the pose evaluation's).
inline constexpr uint32_t kPoseEntrySize = 1568;
inline constexpr uint32_t kPoseEntryCount = 100;
GUEST_GLOBAL(uint32_t, PoseCacheHead, 0x1EB988);
GUEST_GLOBAL(uint32_t, PoseCacheTail, 0x1EB98C);
GUEST_DATA(kPoseCache, 0x1EB990, kPoseEntryCount * kPoseEntrySize);
GUEST_DATA(kDefaultPose, 0x1EB368, kPoseEntrySize);

// Level table: the base raised to -64 .. 63.
GUEST_DATA(kLevelTable, 0x1EA8E8, 128 * 4);
GUEST_IMAGE_VALUE(float, kLevelBase, 0x1B497C);

uint32_t ReadBitsUnsigned(uint32_t stream, uint32_t position, uint32_t bits);
int32_t ReadBitsSigned(uint32_t stream, uint32_t position, uint32_t bits);

}  // namespace animation

namespace animation {

// Read by the player's timing: the tick period in seconds (a blend time below it counts as
// instant) and the animation frame rate in frames per second.
// The image words 0x1B479C and 0x1B4948, declared with the game objects' constants.
inline constexpr auto kAnimTickPeriod = core::kMoveDisplacementScale;
inline constexpr auto kAnimFrameRate = core::kPushScale;
inline constexpr guest::Global<uint32_t, 0x2AFA28> AnimationRandomState;

// One of the four marker slots of a clip (at +20, 8 bytes each).
struct ClipMarker {
  float time;
  uint16_t bits;
  uint8_t reached;
  uint8_t reserved;
};
static_assert(sizeof(ClipMarker) == 8);
inline uint32_t MarkerSlot(uint32_t clip, uint32_t i) { return clip + 20 + 8 * i; }

}  // namespace animation

namespace animation {

// The clips' timed event records, ended by a record at kEventEndFrame.
struct AnimationEvent {
  int32_t frame;
  int16_t id;  // sound table index; kNoEvent; other negatives go to the global handler
  uint16_t unused6;
  uint8_t type;
  uint8_t unused9;
  int8_t pitch, pitchSpread, volume, volumeSpread, maxDelay;
  uint8_t category;
  uint8_t unused16[12];
};
static_assert(sizeof(AnimationEvent) == 28 && offsetof(AnimationEvent, category) == 15);
inline constexpr int32_t kEventEndFrame = 0x7FFFFFFF;
inline constexpr int16_t kNoEvent = -1;

GUEST_IMAGE_VALUE(uint32_t, kAnimationEventHandler, 0x1EAAE8);
GUEST_DATA(kEventThrottle, 0x1EAAF0, 2 * 256);  // per sound group: frame stamp, players
GUEST_IMAGE_VALUE(float, kLevelExponentScale, 0x1B4978);
GUEST_IMAGE_DATA(kAnimationSoundSuffix, 0x1B4970, 8);

}  // namespace animation

namespace animation {

// Pose cache entries: 64 bone records of twelve 16-bit values after a 16-byte header.
inline constexpr uint32_t kPoseBoneCount = 0x008;
inline constexpr uint32_t kPoseBones = 0x010;
inline constexpr uint32_t kPoseOwner = 0x610;
inline constexpr uint32_t kPosePrevious = 0x614;
inline constexpr uint32_t kPoseNext = 0x618;
inline constexpr uint32_t kPoseStamp = 0x61C;
GUEST_DATA(kScratchPose, 0x1EAD48, kPoseEntrySize);
inline constexpr uint32_t kNullPlayer = 0x2ADB2C;
GUEST_IMAGE_VALUE(float, kPoseTranslationScale, 0x1B4960);
GUEST_IMAGE_VALUE(float, kPoseRotationScale, 0x1B4964);

}  // namespace animation
