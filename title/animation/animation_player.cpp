// The animation player: a small stack of tracks, each playing one clip with its own time and
// blend weights, and the time markers kept in the clips.

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/animation/animation.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/noise.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/animation/entries.h"

namespace animation {

using math::TruncateSingle;
using math::kMinusOne;
using math::kNoiseRandomScale;
using math::kOne;
using math::kTwo;

namespace {

using guest::Reg;
using RezeroConv = guest::Conv<guest::kKeepsEax | guest::kKeepsEcx | guest::kKeepsEdx, Reg::Esi>;

// The tracks' element constructor, handed to the array constructor.
constexpr guest::EntryAddress<0x1482C, guest::Thiscall, uint32_t(uint32_t self)> kTrackConstruct;
// The routines named here are also defined in this file, so the convention given for each entry
// has to match the one in its GUEST_ROUTINE registration. This one takes the track in esi and
// preserves eax, ecx and edx for its callers.
constexpr guest::Entry<0x1552D, RezeroConv, void(uint32_t track)> kRezeroRootTranslation;
constexpr guest::Entry<0x14642, guest::Cdecl, uint32_t(uint32_t player, uint32_t clip)> kFindTrack;
constexpr guest::Entry<0x147A7, guest::Cdecl, uint32_t(int32_t kind, uint32_t used)> kFindFreeMarkerBit;
constexpr guest::Entry<0x147F2, guest::Cdecl, uint8_t(uint32_t word)> kIsSingleBit;

// The references reach straight into the player and track records, and neither helper tests for a
// zero address.
AnimationPlayer& PlayerAt(uint32_t p) { return memory::Ref<AnimationPlayer>(p); }
AnimationTrack& TrackAt(uint32_t t) { return memory::Ref<AnimationTrack>(t); }

// The track and its sampler point at each other, so both ends are cleared together. A second call
// finds sampler 0 and does nothing.
void DetachTrack(uint32_t track) {
  AnimationTrack& t = TrackAt(track);
  if (t.sampler != 0) {
    memory::Ref<ClipSampler>(t.sampler).owner = 0;
    t.sampler = 0;
  }
}

// The far side, a word at offset 0x610 of the object in pose, has to be cleared first, because its
// address is lost once pose is zeroed.
void BreakPoseLink(uint32_t player) {
  AnimationPlayer& p = PlayerAt(player);
  if (p.pose != 0) {
    memory::Store32(p.pose + 0x610, 0);
    p.pose = 0;
  }
}

// 1 / (seconds × frame rate), or 1.0 for a blend shorter than one tick.
double BlendRate(const X86Context& c, float seconds) {
  // This test also keeps a blend of zero seconds away from the division. At 30 frames a second,
  // 0.5 seconds gives 1/15 of full weight a frame.
  if (seconds < kAnimTickPeriod()) return kOne();
  return fpu::Round(c, double(kOne()) / fpu::Round(c, double(seconds) * kAnimFrameRate()));
}

// The index a Play or PushBlended writes: the next free record, else the top one again.
int32_t PlayIndex(AnimationPlayer& p) { return p.count < p.capacity ? p.count : p.count - 1; }

// Shared tail of the play and push routines. k is either the current count, which appends, or the
// index of a record in use, which is overwritten. Callers have already checked the clip and the
// capacity.
uint32_t WriteTrack(uint32_t player, int32_t k, uint32_t clip, uint32_t flags, float wIn, float rateIn, float wOut,
                    float rateOut, float time) {
  AnimationPlayer& p = PlayerAt(player);
  if (k == p.count) ++p.count;
  // Flags are only added here, so those of a replaced track stay in the summary until
  // AnimationPlayerUpdate stores a newly gathered one.
  p.flagSummary |= uint16_t(flags);
  const uint32_t track = AnimationPlayer::Track(player, k);
  // The old sampler belongs to the clip being replaced, so it is let go before the record changes
  // hands. Otherwise it would still name this track as its owner.
  DetachTrack(track);
  AnimationTrack& t = TrackAt(track);
  t.clip = clip;
  t.flags = uint16_t(flags);
  t.eventCursor = 0;
  t.wIn = wIn, t.rateIn = rateIn, t.wOut = wOut, t.rateOut = rateOut, t.time = time;
  return track;
}

// Reads through the clip address, so the clip must not be zero.
int32_t ClipFrames(uint32_t clip) { return memory::Ref<AnimationClip>(clip).frameCount; }

}  // namespace

// The time, weights and event cursor keep whatever the memory held until WriteTrack fills them.
// The zero sampler matters at once, since DetachTrack would follow any other value as a pointer.
uint32_t AnimationTrackConstruct(uint32_t self) {
  AnimationTrack& t = TrackAt(self);
  t.clip = 0;
  t.sampler = 0;
  t.flags = 0;
  return self;
}
GUEST_ROUTINE(0x1482C, AnimationTrackConstruct, guest::Thiscall);

// Leaves count alone, so it has to be set elsewhere, as AnimationPlayerClear does, before a play
// or push reads it.
uint32_t AnimationPlayerConstruct(X86Context& c, uint32_t self) {
  PlayerAt(self).pose = 0;
  crt::kVectorConstructorIterator(c, self + AnimationPlayer::kTracks, 32, 1, kTrackConstruct);
  PlayerAt(self).capacity = 1;
  return self;
}
GUEST_ROUTINE(0x14886, AnimationPlayerConstruct, guest::Thiscall);

// The 40 bytes moved are an 8-byte header and one 32-byte track, so the source should be a
// one-track player.
uint32_t AnimationPlayerCopyConstruct(X86Context& c, uint32_t self, uint32_t from) {
  crt::kVectorConstructorIterator(c, self + AnimationPlayer::kTracks, 32, 1, kTrackConstruct);
  // The raw move also brings over the source's pose and sampler pointers. Neither may be shared,
  // so both are replaced below.
  memory::MoveInGuest(self, from, 40);
  PlayerAt(self).pose = 0;
  AnimationTrack& t = TrackAt(AnimationPlayer::Track(self, 0));
  // A root-motion sampler carries state that extraction has changed, the rebased root position and
  // the last heading. The copy therefore gets a sampler of its own with the same contents, while
  // other tracks start without one.
  if (t.flags & (kTrackRootTranslation | kTrackRootYaw)) {
    const uint32_t source = t.sampler;
    const uint32_t s = kClipSamplerAllocate(c);
    // The owner is written before the two moves and must survive them, so it has to lie outside
    // both the first 12 bytes and the bones.
    memory::Ref<ClipSampler>(s).owner = AnimationPlayer::Track(self, 0);
    memory::MoveInGuest(s, source, 12);
    memory::MoveInGuest(s + offsetof(ClipSampler, bones), source + offsetof(ClipSampler, bones),
                      kMaxBones * sizeof(BoneChannel));
    t.sampler = s;
  } else {
    t.sampler = 0;
  }
  return self;
}
GUEST_ROUTINE(0x152FC, AnimationPlayerCopyConstruct, guest::Thiscall);

// Runs to the capacity, not the count, because records above the count can still hold samplers.
// The count stays as it is; AnimationPlayerClear instead zeroes the count and leaves the pose
// link.
void AnimationPlayerReset(uint32_t player) {
  BreakPoseLink(player);
  for (int32_t i = 0; i < PlayerAt(player).capacity; ++i) DetachTrack(AnimationPlayer::Track(player, i));
}
GUEST_ROUTINE(0x146F7, AnimationPlayerReset, guest::Thiscall);

void AnimationPlayerClear(uint32_t player) {
  for (int32_t i = 0; i < PlayerAt(player).capacity; ++i) DetachTrack(AnimationPlayer::Track(player, i));
  PlayerAt(player).count = 0;
}
GUEST_ROUTINE(0x1438A, AnimationPlayerClear, guest::Cdecl);

// Touches neither the count nor the pose link, and accepts a zero player.
void AnimationPlayerDetachAll(uint32_t player) {
  if (player == 0) return;
  for (int32_t i = 0; i < PlayerAt(player).capacity; ++i) DetachTrack(AnimationPlayer::Track(player, i));
}
GUEST_ROUTINE(0x14778, AnimationPlayerDetachAll, guest::Cdecl);

// A negative n means every track in use, while 0 only breaks the pose link. The count does not
// change, and n must not exceed the capacity.
void AnimationPlayerDetachFirst(uint32_t player, int32_t n) {
  BreakPoseLink(player);
  if (n < 0) n = PlayerAt(player).count;
  for (int32_t i = 0; i < n; ++i) DetachTrack(AnimationPlayer::Track(player, i));
}
GUEST_ROUTINE(0x1472D, AnimationPlayerDetachFirst, guest::Cdecl);

// Sets up two ramps, of which the smaller gives the track's weight: wIn climbs from 0, and wOut
// falls throughout the clip. A full stack loses its top track to the new one.
uint32_t AnimationPlayerPlay(X86Context& c, uint32_t player, uint32_t clip, float blendIn, float blendOut, uint32_t flags) {
  if (clip == 0) return 0;
  const int32_t k = PlayIndex(PlayerAt(player));
  const float rateIn = float(BlendRate(c, blendIn));
  const float rateOut = float(-BlendRate(c, blendOut));
  // Starts wOut so that it reaches 0 on the last frame. For 30 frames and a 0.2 second blend,
  // rateOut is -1/6 and wOut starts at 5, passes 1 at frame 24 and is 0 at frame 30.
  const float wOut = float(fpu::Round(c, fpu::Round(c, double(ClipFrames(clip)) * rateOut) * double(kMinusOne())));
  return WriteTrack(player, k, clip, flags, 0.0f, rateIn, wOut, rateOut, 0.0f);
}
GUEST_ROUTINE(0x14484, AnimationPlayerPlay, guest::Cdecl);

uint32_t AnimationPlayerPushBlended(X86Context& c, uint32_t player, uint32_t clip, float blend, uint32_t flags) {
  if (clip == 0) return 0;
  const int32_t k = PlayIndex(PlayerAt(player));
  // The bottom track has nothing beneath it to blend with, so it gets the rate of 1.0. The same
  // happens when the only track of a one-track player is replaced.
  if (k == 0) blend = 0.0f;
  return WriteTrack(player, k, clip, flags, 0.0f, float(BlendRate(c, blend)), kOne(), 0.0f, 0.0f);
}
GUEST_ROUTINE(0x1455F, AnimationPlayerPushBlended, guest::Cdecl);

// Unlike AnimationPlayerPlay, this refuses a full stack with 0 and leaves its top track alone.
uint32_t AnimationPlayerPush(uint32_t player, uint32_t clip, uint32_t flags, float wIn, float rateIn, float wOut,
                             float rateOut, float time) {
  if (clip == 0) return 0;
  AnimationPlayer& p = PlayerAt(player);
  if (p.count >= p.capacity) return 0;
  return WriteTrack(player, p.count, clip, flags, wIn, rateIn, wOut, rateOut, time);
}
GUEST_ROUTINE(0x143F9, AnimationPlayerPush, guest::Cdecl);

// Starts the clip at a time relative to the end of the track now on top, at full weight and with
// no ramps. With the top at frame 10 of 30 the new time is -18, so the clip reaches its frame 0
// two frames before the other ends.
uint32_t AnimationPlayerPlayFromCurrent(X86Context& c, uint32_t player, uint32_t clip, uint32_t flags) {
  if (clip == 0) return 0;
  AnimationPlayer& p = PlayerAt(player);
  float prevTime = 0.0f, prevLength = 0.0f;
  if (p.count > 0) {
    const AnimationTrack& top = TrackAt(AnimationPlayer::Track(player, p.count - 1));
    prevTime = top.time;
    prevLength = float(ClipFrames(top.clip));
  }
  if (p.count >= p.capacity) return 0;
  const float time = float(fpu::Round(c, fpu::Round(c, double(prevTime) - prevLength) + double(kTwo())));
  return WriteTrack(player, p.count, clip, flags, kOne(), 0.0f, kOne(), 0.0f, time);
}
GUEST_ROUTINE(0x14EDD, AnimationPlayerPlayFromCurrent, guest::Cdecl);

// Searches upward from the bottom, so the lowest track wins when several play the clip. Records
// past the count may still name old clips and are not searched.
uint32_t AnimationPlayerFindTrack(uint32_t player, uint32_t clip) {
  if (player == 0 || clip == 0) return 0;
  const AnimationPlayer& p = PlayerAt(player);
  for (int32_t i = 0; i < p.count; ++i)
    if (TrackAt(AnimationPlayer::Track(player, i)).clip == clip) return AnimationPlayer::Track(player, i);
  return 0;
}
GUEST_ROUTINE(0x14642, AnimationPlayerFindTrack, guest::Cdecl);

void AnimationPlayerFadeOutTrack(X86Context& c, uint32_t player, uint32_t clip, float seconds) {
  const uint32_t track = kFindTrack(c, player, clip);
  if (track == 0) return;
  AnimationTrack& t = TrackAt(track);
  // The present weight becomes the start of the downward ramp, so it must be taken before wOut is
  // raised to 1. With wIn 1.5 and wOut 0.8 the fade starts at 0.8. rateOut keeps its value.
  t.wIn = std::min(std::min(t.wIn, t.wOut), kOne());
  t.rateIn = float(-BlendRate(c, seconds));
  t.wOut = kOne();
}
GUEST_ROUTINE(0x14FFF, AnimationPlayerFadeOutTrack, guest::Cdecl);

// Shifts the root's key so that components 0 and 1 come out as zero at the track's present time.
// After a jump in time, later extraction then measures motion from here. The third component is
// left alone.
void AnimationTrackRezeroRootTranslation(X86Context& c, uint32_t track) {
  AnimationTrack& t = TrackAt(track);
  if (!(t.flags & kTrackRootTranslation)) return;
  kClipSamplerSample(c, track);
  // Sampling can leave the track without a sampler, so the test has to follow the call.
  if (t.sampler == 0) return;
  BoneChannel& root = memory::Ref<ClipSampler>(t.sampler).bones[0];
  const double d = fpu::Round(c, double(t.time) - double(root.t0));
  for (int i = 0; i < 2; ++i) {
    // With position 5, delta 2 and 4 frames since t0, moved is 13 and the new base is -8, which
    // gives 2 × 4 - 8 = 0 at this time.
    const double moved = fpu::Round(c, fpu::Round(c, double(root.positionDelta[i]) * d) + root.position[i]);
    root.position[i] = float(fpu::Round(c, double(root.position[i]) - moved));
  }
}
GUEST_ROUTINE(0x1552D, AnimationTrackRezeroRootTranslation, RezeroConv);

// Derives each time from the game tick alone, so tracks with clips of equal length land on the
// same frame whenever they were started.
void AnimationPlayerSyncToGameTick(X86Context& c, uint32_t player) {
  for (int32_t i = 0; i < PlayerAt(player).count; ++i) {
    const uint32_t track = AnimationPlayer::Track(player, i);
    const float elapsed =
        float(fpu::Round(c, fpu::Round(c, double(int32_t(state::GameTick)) * kAnimTickPeriod()) * double(kAnimFrameRate())));
    TrackAt(track).time = float(math::kFmodf(c, elapsed, float(ClipFrames(TrackAt(track).clip))));
    kRezeroRootTranslation(c, track);
  }
}
GUEST_ROUTINE(0x15F89, AnimationPlayerSyncToGameTick, guest::Cdecl);

void AnimationPlayerRandomizeTopTime(X86Context& c, uint32_t player) {
  const AnimationPlayer& p = PlayerAt(player);
  if (p.count <= 0) return;
  const uint32_t track = AnimationPlayer::Track(player, p.count - 1);
  // The same step, on the same state word, as NextRandom16 in animation_update.cpp, so each call
  // here also shifts the random choices made for events and sounds.
  const uint32_t state = AnimationRandomState * 1664525u + 1013904223u;
  AnimationRandomState = state;
  // The upper 16 bits, scaled by 1/65536 as in the tests, give a time from 0 up to but not
  // including the clip's length: 32768 with 20 frames gives 10.
  const double r = double(state >> 16);
  TrackAt(track).time = float(
      fpu::Round(c, fpu::Round(c, r * double(ClipFrames(TrackAt(track).clip))) * double(kNoiseRandomScale())));
  kRezeroRootTranslation(c, track);
}
GUEST_ROUTINE(0x15FE5, AnimationPlayerRandomizeTopTime, guest::Cdecl);

// Jumps the top track to its clip's end. The pose link is broken even when no track is in use.
void AnimationPlayerApplyLast(X86Context& c, uint32_t player) {
  BreakPoseLink(player);
  const AnimationPlayer& p = PlayerAt(player);
  if (p.count <= 0) return;
  const uint32_t track = AnimationPlayer::Track(player, p.count - 1);
  TrackAt(track).time = float(ClipFrames(TrackAt(track).clip));
  kRezeroRootTranslation(c, track);
}
GUEST_ROUTINE(0x1603A, AnimationPlayerApplyLast, guest::Cdecl);

float AnimationLength(X86Context& c, uint32_t clip) {
  const float frames = float(ClipFrames(clip));
  // The length is returned in two registers, so eax must be set here besides the float result in
  // xmm0.
  c.eax = uint32_t(TruncateSingle(frames));
  return frames;
}
GUEST_ROUTINE(0x1476A, AnimationLength, guest::Conv<guest::kResultXmm0>);

// Markers.

uint32_t FindFreeMarkerBit(int32_t kind, uint32_t used) {
  uint32_t first, last;
  // Kinds 0, 1 and 2 have separate ranges of eight, three and three bits. Kind 3 may take any of
  // the sixteen and so competes with them.
  switch (kind) {
    case 0: first = 0x0001, last = 0x0080; break;
    case 1: first = 0x0800, last = 0x2000; break;
    case 2: first = 0x0100, last = 0x0400; break;
    case 3: first = 0x0001, last = 0x8000; break;
    default: return 0;
  }
  // Takes the lowest free bit: kind 0 with 0x0003 in use gives 0x0004. The bit is kept in 32 bits
  // so that the shift past 0x8000 gives 0x10000 and ends the loop.
  for (uint32_t bit = first; bit <= last; bit <<= 1)
    if (!(used & 0xFFFF & bit)) return bit;
  return 0;
}
GUEST_ROUTINE(0x147A7, FindFreeMarkerBit, guest::Cdecl);

// The argument is the address of the word, not its value. Subtracting 1 flips the lowest set bit
// and those below it, so 0x0100 & 0x00FF is 0, while 3 & 2 leaves 2.
uint8_t IsSingleBit(uint32_t word) {
  const uint32_t v = memory::Load32(word);
  return v != 0 && (v & (v - 1)) == 0;
}
GUEST_ROUTINE(0x147F2, IsSingleBit, guest::Cdecl);

// A marker's handle holds its slot in the upper half and its bit in the lower. The search stops at
// the first empty slot, or at the first with the same time and a free bit for the kind.
uint32_t AnimationClipAddMarker(X86Context& c, uint32_t clip, float time, int32_t kind) {
  for (uint32_t i = 0; i < 4; ++i) {
    ClipMarker& m = memory::Ref<ClipMarker>(MarkerSlot(clip, i));
    if (m.bits == 0) {
      const uint32_t bit = kFindFreeMarkerBit(c, kind, 0);
      m.time = time;
      m.bits = uint16_t(m.bits | bit);
      return (i << 16) | bit;
    }
    // Compared exactly, so only markers given the identical float time share a slot.
    if (m.time == time) {
      const uint32_t bit = kFindFreeMarkerBit(c, kind, m.bits);
      if (bit != 0) {
        m.bits = uint16_t(m.bits | bit);
        return (i << 16) | bit;
      }
    }
  }
  // Reached only when all four slots are taken and none can hold the marker. Success does not
  // clear an earlier error.
  MarkerError = 1;
  return 0;
}
GUEST_ROUTINE(0x153A3, AnimationClipAddMarker, guest::Cdecl);

namespace {

// The handle's bit, or 0 for a malformed handle (which also sets the error word).
uint32_t MarkerHandleBit(X86Context& c, uint32_t handle) {
  // IsSingleBit reads its word through a guest address, so the bits need a place on the guest
  // stack.
  guest::StackFrame frame(c);
  const uint32_t bit = frame.Alloc(4);
  memory::Store32(bit, handle & 0xFFFF);
  // Slots run from 0 to 3, which makes 0x40000 the first handle out of range.
  if (handle >= 0x40000 || kIsSingleBit(c, bit) == 0) {
    MarkerError = 4;
    return 0;
  }
  return handle & 0xFFFF;
}

}  // namespace

// Clearing a bit that is already clear still returns 0. Once a slot's last bit goes,
// AnimationClipAddMarker may give the slot to another time.
uint32_t AnimationClipClearMarker(X86Context& c, uint32_t clip, uint32_t handle) {
  const uint32_t bit = MarkerHandleBit(c, handle);
  if (bit == 0) return 4;
  ClipMarker& m = memory::Ref<ClipMarker>(MarkerSlot(clip, handle >> 16));
  if (m.bits & bit) m.bits = uint16_t(m.bits ^ bit);
  return 0;
}
GUEST_ROUTINE(0x1541D, AnimationClipClearMarker, guest::Cdecl);

// Returns 0 for a marker that was reached, 2 when the clip plays but the marker is unreached or
// gone, 3 when no track plays the clip and 4 for a malformed handle. Markers live in the clip, so
// players of one clip share them.
uint32_t AnimationPlayerTestMarker(X86Context& c, uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
  const uint32_t bit = MarkerHandleBit(c, handle);
  if (bit == 0) return 4;
  ClipMarker& m = memory::Ref<ClipMarker>(MarkerSlot(clip, handle >> 16));
  bool found = false;
  for (int32_t i = PlayerAt(player).count - 1; i >= 0; --i) {
    if (TrackAt(AnimationPlayer::Track(player, i)).clip != clip) continue;
    found = true;
    if ((m.reached & 1) && (m.bits & bit)) {
      // Only the low byte of consume counts. Consuming removes the marker from the clip itself, so
      // it has to be added again before it can answer 0 once more.
      if (consume & 0xFF) m.bits = uint16_t(m.bits ^ bit);
      return 0;
    }
  }
  const uint32_t result = found ? 2 : 3;
  MarkerError = int32_t(result);
  return result;
}
GUEST_ROUTINE(0x15473, AnimationPlayerTestMarker, guest::Cdecl);

}  // namespace animation
