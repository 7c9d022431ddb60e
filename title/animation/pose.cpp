// Evaluating an animation player's blended pose into bone matrices, the cache of evaluated
// poses, and the readers that drawing and gameplay use.

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/animation/animation.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/animation/entries.h"

namespace animation {

using math::Matrix43;
using math::Quaternion;
using math::kContactEps;
using math::kOne;

namespace {

using guest::Reg;

// Works on a quaternion in guest memory and changes it in place, so a rotation held in a host
// array has to be copied to scratch space and back.
constexpr guest::Entry<0x148A6, guest::Cdecl, int16_t(uint32_t q)> kPoseStripYaw;
constexpr guest::Entry<0x1424E, guest::Regs<Reg::Eax>, void(uint32_t entry)> kPoseTouch;
constexpr guest::Entry<0x15585, guest::Cdecl, void(uint32_t player, uint32_t mode)> kComputePose;
constexpr guest::Entry<0x14906, guest::Cdecl, void(uint32_t entry, int32_t bone, uint32_t out)> kDecodeBoneMatrix;
constexpr guest::Entry<0x1468F, guest::Regs<Reg::Ecx>, double(uint32_t q)> kQuaternionLengthSquared;
constexpr guest::Entry<0x146B9, guest::Thiscall, uint32_t(uint32_t q, uint32_t out)> kQuaternionNormalizeApprox;

// Host-side blend state of one bone, with w at rotation[3], the same order as in the channels.
struct BoneState {
  float rotation[4];
  float position[3];
};

AnimationTrack& TrackRef(uint32_t t) { return memory::Ref<AnimationTrack>(t); }

// A channel's rotation at the track's time; bone 0 of a root-yaw track without its heading.
void ChannelRotation(X86Context& c, const AnimationTrack& t, int32_t b, uint32_t scratch, float out[4]) {
  const BoneChannel& ch = memory::Ref<ClipSampler>(t.sampler).bones[b];
  // The time keeps its fraction here, though the sampler decodes by whole frames: with t1 = 5 and
  // time 5.5, half a frame of slope is added. The track must have been sampled for this time
  // first.
  const double d = fpu::Round(c, double(t.time) - ch.t1);
  for (int i = 0; i < 4; ++i) out[i] = float(fpu::Round(c, double(ch.rotation[i]) + fpu::Round(c, double(ch.rotationDelta[i]) * d)));
  if (b == 0 && (t.flags & kTrackRootYaw)) {
    for (int i = 0; i < 4; ++i) memory::StoreF32(scratch + 4 * uint32_t(i), out[i]);
    kPoseStripYaw(c, scratch);
    for (int i = 0; i < 4; ++i) out[i] = memory::LoadF32(scratch + 4 * uint32_t(i));
  }
}

float ChannelPosition(const X86Context& c, const AnimationTrack& t, int32_t b, int i) {
  const BoneChannel& ch = memory::Ref<ClipSampler>(t.sampler).bones[b];
  const double d = fpu::Round(c, double(t.time) - ch.t0);
  return float(fpu::Round(c, double(ch.position[i]) + fpu::Round(c, double(ch.positionDelta[i]) * d)));
}

// A set bit excludes the bone. The shift needs b in 0 to 63, which the bone count check in the
// pose computation ensures.
bool Drives(const AnimationClip& clip, int32_t b) {
  const uint64_t mask = (uint64_t(clip.excludeHigh) << 32) | clip.excludeLow;
  return !(mask & (uint64_t(1) << b));
}

int16_t Fixed16(double v) { return int16_t(fpu::Truncate(v)); }

}  // namespace

double QuaternionLengthSquared(X86Context& c, uint32_t q) {
  const Quaternion& r = memory::Ref<Quaternion>(q);
  double s = fpu::Round(c, double(r.x) * r.x);
  s = fpu::Round(c, s + fpu::Round(c, double(r.y) * r.y));
  s = fpu::Round(c, s + fpu::Round(c, double(r.z) * r.z));
  return fpu::Round(c, s + fpu::Round(c, double(r.w) * r.w));
}
GUEST_ROUTINE(0x1468F, QuaternionLengthSquared, guest::Regs<Reg::Ecx>);

// Scales q in place by the approximate inverse of its length and then copies it to out, so the
// input changes even when out is another address.
uint32_t QuaternionNormalizeApprox(X86Context& c, uint32_t q, uint32_t out) {
  const float inv = float(math::kInvSqrtApprox(c, float(kQuaternionLengthSquared(c, q))));
  Quaternion& r = memory::Ref<Quaternion>(q);
  r.x = float(fpu::Round(c, double(r.x) * inv));
  r.y = float(fpu::Round(c, double(r.y) * inv));
  r.z = float(fpu::Round(c, double(r.z) * inv));
  r.w = float(fpu::Round(c, double(r.w) * inv));
  memory::Ref<Quaternion>(out) = r;
  return out;
}
GUEST_ROUTINE(0x146B9, QuaternionNormalizeApprox, guest::Thiscall);

// Moves a linked entry to the most recently used end, so entries near the head are the first
// considered for reuse. A zero next marks the tail and ends the call early.
void PoseCacheEntryTouch(uint32_t entry) {
  const uint32_t next = memory::Load32(entry + kPoseNext);
  if (next == 0) return;
  const uint32_t previous = memory::Load32(entry + kPosePrevious);
  if (previous != 0)
    memory::Store32(previous + kPoseNext, next);
  else
    PoseCacheHead = next;
  memory::Store32(next + kPosePrevious, previous);
  memory::Store32(entry + kPosePrevious, PoseCacheTail);
  memory::Store32(uint32_t(PoseCacheTail) + kPoseNext, entry);
  memory::Store32(entry + kPoseNext, 0);
  PoseCacheTail = entry;
}
GUEST_ROUTINE(0x1424E, PoseCacheEntryTouch, guest::Regs<Reg::Eax>);

// Picks a cache entry, finds the lowest track that still matters, blends the tracks above it and
// packs the bones into the entry. A nonzero low byte in mode means that the scratch entry may not
// be used. On failure the player's pose is 0 or left as it was.
void AnimationPlayerComputePose(X86Context& c, uint32_t player, uint32_t mode) {
  AnimationPlayer& p = memory::Ref<AnimationPlayer>(player);
  uint32_t entry = 0;
  if (PoseCacheHead != PoseCacheTail) {
    // An entry can be taken once its stamp is more than three frames old: at frame 100 a stamp of
    // 96 qualifies and 97 does not. The search starts at the oldest and leaves out the tail.
    const int32_t limit = state::FrameCounter - 3;
    for (uint32_t e = PoseCacheHead; e != 0 && e != PoseCacheTail; e = memory::Load32(e + kPoseNext))
      if (int32_t(memory::Load32(e + kPoseStamp)) < limit) {
        entry = e;
        break;
      }
  }
  if (entry == 0) {
    if ((mode & 0xFF) != 0) return;
    // The scratch pose is shared by the players that find no free entry, so its content lasts only
    // until the next of them computes.
    entry = kScratchPose;
  }
  p.pose = entry;

  uint64_t mask = ~uint64_t(0);
  int32_t base = -1;
  for (int32_t i = p.count - 1; i >= 0; --i) {
    const AnimationTrack& t = TrackRef(AnimationPlayer::Track(player, i));
    if (std::min(t.wIn, t.wOut) >= kOne() && t.time >= 0.0f) {
      const AnimationClip& clip = memory::Ref<AnimationClip>(t.clip);
      // The mask holds the bones that no full-weight track has driven yet. If the top track
      // excludes bones 0 to 3, 0xF remains, and a full-weight track below it without exclusions
      // makes it 0 and becomes the base. Tracks under the base would be overwritten completely.
      mask &= (uint64_t(clip.excludeHigh) << 32) | clip.excludeLow;
      if (mask == 0) {
        base = i;
        break;
      }
    }
  }
  if (base < 0) {
    p.pose = 0;
    return;
  }
  // Pack data: a skeleton larger than the matrix stack is refused rather than evaluated.
  const uint32_t baseTrack = AnimationPlayer::Track(player, base);
  const int32_t n = memory::Ref<AnimationClip>(TrackRef(baseTrack).clip).boneCount;
  uint32_t levelClip = TrackRef(AnimationPlayer::Track(player, p.count - 1)).clip;
  bool sound = n >= 0 && n <= kMaxBones;
  for (int32_t b = 0; sound && b < n; ++b) {
    // A level picks a matrix on the stack and its child goes one slot higher, so it must be 0 to
    // 63. Reading it as signed turns bytes from 0x80 up into negative values, which are refused.
    const int8_t level = int8_t(memory::Load8(memory::Ref<AnimationClip>(levelClip).boneLevels + uint32_t(b)));
    sound = level >= 0 && level < kMaxBones;
  }
  if (!sound) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      log::Print(log::kError, "animation: clip with %d bones or a bone level beyond the skeleton refused", n);
    }
    p.pose = 0;
    return;
  }

  const uint32_t owner = memory::Load32(entry + kPoseOwner);
  // Zeroes the first word of the former owner, which has to be its pose field, so that player
  // computes again and does not read another's bones.
  if (owner != 0 && owner != player) memory::Store32(owner, 0);
  memory::Store32(entry + kPoseOwner, player);
  kPoseTouch(c, entry);

  guest::StackFrame frame(c);
  const uint32_t scratch = frame.Alloc(sizeof(Quaternion));
  BoneState acc[kMaxBones];
  // Sampling attaches the sampler and decodes up to the track's time; the channel readers below
  // depend on both.
  kClipSamplerSample(c, baseTrack);
  {
    const AnimationTrack& t = TrackRef(baseTrack);
    for (int32_t b = 0; b < n; ++b) {
      ChannelRotation(c, t, b, scratch, acc[b].rotation);
      for (int i = 0; i < 3; ++i) acc[b].position[i] = ChannelPosition(c, t, b, i);
      if (b == 0 && (t.flags & kTrackRootTranslation)) acc[b].position[0] = acc[b].position[1] = 0.0f;
    }
  }

  for (int32_t j = base + 1; j < p.count; ++j) {
    const uint32_t track = AnimationPlayer::Track(player, j);
    // Written as a negation so that a NaN time is skipped along with negative ones.
    if (!(TrackRef(track).time >= 0.0f)) continue;
    float w = std::clamp(std::min(TrackRef(track).wIn, TrackRef(track).wOut), 0.0f, kOne());
    if (TrackRef(track).flags & kTrackEased) w = float(math::kHermiteInterpolate(c, w, 0.0f, kOne(), 0.0f, 0.0f));
    if (!(w >= kContactEps())) continue;  // the same image value is the smallest weight that counts
    kClipSamplerSample(c, track);
    const AnimationTrack& t = TrackRef(track);
    const AnimationClip& clip = memory::Ref<AnimationClip>(t.clip);
    // The layers go on from the bottom up: a weight of 0.25 keeps 0.75 of what has been gathered
    // so far.
    const double keep = fpu::Round(c, double(kOne()) - w);
    for (int32_t b = 0; b < n; ++b) {
      if (!Drives(clip, b)) continue;
      float s[4];
      ChannelRotation(c, t, b, scratch, s);
      float* a = acc[b].rotation;
      double sum = 0, diff = 0;
      for (int i = 0; i < 4; ++i) {
        const double u = fpu::Round(c, double(a[i]) + s[i]), v = fpu::Round(c, double(a[i]) - s[i]);
        sum = fpu::Round(c, sum + fpu::Round(c, u * u));
        diff = fpu::Round(c, diff + fpu::Round(c, v * v));
      }
      // q and -q are the same rotation, so the nearer of the two is blended. For a = (0, 0, 0, 1)
      // and s = (0, 0, 0, -1) the sum is 0 and the difference 4, and s is negated; without this
      // the blend could cancel out.
      if (sum < diff)
        for (float& x : s) x = -x;
      for (int i = 0; i < 4; ++i) a[i] = float(fpu::Round(c, fpu::Round(c, double(a[i]) * keep) + fpu::Round(c, double(s[i]) * w)));
      float* pos = acc[b].position;
      if (b == 0 && (t.flags & kTrackRootTranslation)) {
        // A root-translation track counts as 0 in x and y, so the gathered values shrink by its
        // weight and nothing is added.
        pos[0] = float(fpu::Round(c, double(pos[0]) * keep));
        pos[1] = float(fpu::Round(c, double(pos[1]) * keep));
      } else {
        for (int i = 0; i < 3; ++i)
          pos[i] = float(fpu::Round(c, fpu::Round(c, double(pos[i]) * keep) + fpu::Round(c, double(ChannelPosition(c, t, b, i)) * w)));
      }
    }
  }

  memory::Store16(entry + kPoseBoneCount, uint16_t(n));
  // One matrix more than the bone limit, because slot 0 holds the identity above the root and a
  // bone at level 63 writes slot 64.
  const uint32_t stack = frame.Alloc(uint32_t(kMaxBones + 1) * sizeof(Matrix43));
  const uint32_t local = frame.Alloc(sizeof(Matrix43));
  const uint32_t q = frame.Alloc(sizeof(Quaternion));
  math::kMatrix43SetIdentity(c, stack);
  const AnimationClip& skeleton = memory::Ref<AnimationClip>(levelClip);
  for (int32_t b = 0; b < n; ++b) {
    const uint32_t level = memory::Load8(skeleton.boneLevels + uint32_t(b));
    for (int i = 0; i < 4; ++i) memory::StoreF32(q + 4 * uint32_t(i), acc[b].rotation[i]);
    // Blending linearly shortens the quaternion, so it is brought back to about unit length before
    // it becomes a matrix.
    kQuaternionNormalizeApprox(c, q, q);
    math::kQuaternionToMatrix43(c, local, q);
    for (int i = 0; i < 3; ++i) memory::Ref<Matrix43>(local).m[3][i] = acc[b].position[i];
    // Slot level holds the parent and the result goes to the next slot, so a parent must come
    // before its children in the bone order. With levels 0, 1, 1 the third bone finds the first
    // bone's matrix still in slot 1.
    const uint32_t parent = stack + level * uint32_t(sizeof(Matrix43));
    const uint32_t slot = parent + uint32_t(sizeof(Matrix43));
    math::kMatrix43Multiply(c, slot, local, parent);
    // The offset below is applied to a copy, so children inherit the bone's matrix without it.
    memory::Ref<Matrix43>(local) = memory::Ref<Matrix43>(slot);
    const uint32_t offset = skeleton.boneOffsets + 8 * uint32_t(b);
    const double scale = kClipPositionScale();
    math::kMatrix43TranslateLocal(c, local, float(fpu::Round(c, double(int16_t(memory::Load16(offset))) * scale)),
                        float(fpu::Round(c, double(int16_t(memory::Load16(offset + 2))) * scale)),
                        float(fpu::Round(c, double(int16_t(memory::Load16(offset + 4))) * scale)));
    const Matrix43& out = memory::Ref<Matrix43>(local);
    const uint32_t record = entry + kPoseBones + 24 * uint32_t(b);
    for (uint32_t k = 0; k < 3; ++k) {
      // Each group of four halves holds one output component: three rotation terms, then the
      // translation. DecodeBoneMatrix reads the same layout.
      for (uint32_t r = 0; r < 3; ++r)
        memory::Store16(record + 2 * (4 * k + r),
                        uint16_t(Fixed16(fpu::Round(c, double(out.m[r][k]) * kPoseRotationScale()))));
      // INT32_MIN is what an x86 conversion gives for a value that does not fit, and it is stored
      // as 0.
      const int32_t tr = fpu::Truncate(fpu::Round(c, double(out.m[3][k]) * kPoseTranslationScale()));
      memory::Store16(record + 2 * (4 * k + 3), uint16_t(tr == INT32_MIN ? 0 : tr));
    }
  }
}
GUEST_ROUTINE(0x15585, AnimationPlayerComputePose, guest::Cdecl);

uint32_t AnimationPlayerGetPose(X86Context& c, uint32_t player) {
  if (player == 0 || player == kNullPlayer) return kDefaultPose;
  AnimationPlayer& p = memory::Ref<AnimationPlayer>(player);
  // Mode 1 keeps the scratch entry out of the result, since the returned address may be read after
  // other players have computed. When no cache entry is free, the default pose is returned.
  if (p.pose == 0) kComputePose(c, player, 1);
  if (p.pose == 0) return kDefaultPose;
  // The stamp keeps the entry from being reused in this frame and the next three.
  memory::Store32(p.pose + kPoseStamp, uint32_t(int32_t(state::FrameCounter)));
  kPoseTouch(c, p.pose);
  return p.pose;
}
GUEST_ROUTINE(0x1696B, AnimationPlayerGetPose, guest::Cdecl);

void DecodeBoneMatrix(X86Context& c, uint32_t entry, int32_t bone, uint32_t out) {
  const uint32_t record = entry + kPoseBones + 24 * uint32_t(bone);
  Matrix43& m = memory::Ref<Matrix43>(out);
  for (uint32_t k = 0; k < 3; ++k) {
    for (uint32_t r = 0; r < 3; ++r)
      m.m[r][k] = float(fpu::Round(c, double(int16_t(memory::Load16(record + 2 * (4 * k + r)))) * kClipRotationScale()));
    m.m[3][k] = float(fpu::Round(c, double(int16_t(memory::Load16(record + 2 * (4 * k + 3)))) * kClipPositionScale()));
  }
}
GUEST_ROUTINE(0x14906, DecodeBoneMatrix, guest::Cdecl);

// Mode 0 allows the scratch entry here, because the matrix is copied out before the call returns.
void GetBoneMatrix(X86Context& c, uint32_t player, int32_t bone, uint32_t out) {
  if (player == 0 || player == kNullPlayer) {
    math::kMatrix43SetIdentity(c, out);
    return;
  }
  AnimationPlayer& p = memory::Ref<AnimationPlayer>(player);
  if (p.pose == 0) kComputePose(c, player, 0);
  const uint32_t e = p.pose != 0 ? p.pose : uint32_t(kDefaultPose);
  const int32_t count = int16_t(memory::Load16(e + kPoseBoneCount));
  // The lower bound is applied last, so a count of 0 still gives bone 0. With 64 bones, index 70
  // becomes 63 and -1 becomes 0.
  bone = std::max(std::min(bone, count - 1), 0);
  kDecodeBoneMatrix(c, e, bone, out);
}
GUEST_ROUTINE(0x16910, GetBoneMatrix, guest::Cdecl);

}  // namespace animation
