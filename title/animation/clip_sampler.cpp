// Decoding the clips' bit-packed bone streams into per-bone linear segments, and the pool of
// samplers that hold the decoding state of the playing tracks.

#include <cstring>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/animation/animation.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/animation/entries.h"

namespace animation {

using math::Quaternion;
using math::kOne;

namespace {

using guest::Reg;

// The stream arrives in ecx, the position in esi and the bit count in edi, and this convention has
// to stay equal to the one ReadBitsUnsigned is registered with below.
constexpr guest::Entry<0x1431D, guest::Regs<Reg::Ecx, Reg::Esi, Reg::Edi>,
                       uint32_t(uint32_t stream, uint32_t position, uint32_t bits)>
    kSamplerReadUnsigned;
constexpr guest::Entry<0x14346, guest::Regs<Reg::Ecx, Reg::Esi, Reg::Edi>,
                       int32_t(uint32_t stream, uint32_t position, uint32_t bits)>
    kSamplerReadSigned;
constexpr guest::Entry<0x14216, guest::Regs<Reg::Eax>, void(uint32_t sampler)> kSamplerTouch;
// The bone channels' element constructor, handed to the array constructor.
constexpr guest::EntryAddress<0x1483A, guest::Thiscall, uint32_t(uint32_t self)> kBoneChannelConstruct;

// The 32 bits from the word holding the position on, shifted so the position's bit is the top.
uint32_t BitWindow(uint32_t stream, uint32_t position) {
  // The position counts bits, so p >> 4 picks the 16-bit word and doubling it gives the byte
  // offset: position 20 loads words 1 and 2 and shifts left by 4. After the largest shift, 15,
  // there are still 17 valid bits, enough for the widest field read here, 16 bits. Two words are
  // loaded whatever the field's width, so a stream needs a readable word after its last one.
  const uint32_t p = memory::Load32(position);
  const uint32_t at = stream + 2 * (p >> 4);
  const uint32_t word = (uint32_t(memory::Load16(at)) << 16) | memory::Load16(at + 2);
  return word << (p & 15);
}

float Scaled(const X86Context& c, int32_t v, float scale) { return float(fpu::Round(c, double(v) * double(scale))); }

// value + change × frames, one x87 step each.
float Advance(const X86Context& c, float value, float change, int32_t frames) {
  // The old slope times the elapsed frames is added to the segment's start value: 0 with slope 1
  // over 3 frames gives 3. Folding the two roundings into one could change the low bits of the
  // result.
  return float(fpu::Round(c, double(value) + fpu::Round(c, double(change) * double(frames))));
}

}  // namespace

// The position is a guest address, and the word there moves on by the width just read. The width
// has to be at least 1, because a width of 0 would shift a 32-bit value by 32. With words 0x0001
// and 0xFFFE, 3 bits at position 14 are 011, which gives 3.
uint32_t ReadBitsUnsigned(uint32_t stream, uint32_t position, uint32_t bits) {
  const uint32_t v = BitWindow(stream, position) >> (32 - bits);
  memory::Store32(position, memory::Load32(position) + bits);
  return v;
}
GUEST_ROUTINE(0x1431D, ReadBitsUnsigned, guest::Regs<Reg::Ecx, Reg::Esi, Reg::Edi>);

int32_t ReadBitsSigned(uint32_t stream, uint32_t position, uint32_t bits) {
  // The cast comes before the shift so that the field's top bit is copied downwards: fifteen set
  // bits give -1 here but 0x7FFF in the unsigned reader.
  const int32_t v = int32_t(BitWindow(stream, position)) >> (32 - bits);
  memory::Store32(position, memory::Load32(position) + bits);
  return v;
}
GUEST_ROUTINE(0x14346, ReadBitsSigned, guest::Regs<Reg::Ecx, Reg::Esi, Reg::Edi>);

// Takes the arctangent of where the rotation sends the x axis in the xy plane: y is 2(xy + zw) and
// x is ww + xx - yy - zz. For (0, 0, 0.707, 0.707) that is y = 1 and x = 0, a quarter turn, or
// 16384 of the 65536 units in a circle.
uint32_t QuaternionYawAngle16(X86Context& c, uint32_t q) {
  const Quaternion& r = memory::Ref<Quaternion>(q);
  const double xy = fpu::Round(c, double(r.x) * r.y), zw = fpu::Round(c, double(r.z) * r.w);
  const float y = float(fpu::Round(c, fpu::Round(c, xy + zw) * 2.0));
  const double ww = fpu::Round(c, double(r.w) * r.w), xx = fpu::Round(c, double(r.x) * r.x);
  const double yy = fpu::Round(c, double(r.y) * r.y), zz = fpu::Round(c, double(r.z) * r.z);
  const float x = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, ww + xx) - yy) - zz));
  return uint32_t(math::kAtan2Angle16(c, y, x));
}
GUEST_ROUTINE(0x141AF, QuaternionYawAngle16, guest::Regs<Reg::Eax>);

// Measures the heading first, then multiplies a turn of -h about z onto q and writes the product
// back over q. The caller therefore loses the original rotation and gets the removed heading as
// the result.
int16_t QuaternionStripYaw(X86Context& c, uint32_t q) {
  const int16_t h = int16_t(kQuaternionYawAngle16(c, q));
  guest::StackFrame frame(c);
  const uint32_t r = frame.Alloc(sizeof(Quaternion));
  math::kSetAxisAngle(c, r, -int32_t(h), 0.0f, 0.0f, kOne());
  math::kQuaternionMultiply(c, q, r, q);
  return h;
}
GUEST_ROUTINE(0x148A6, QuaternionStripYaw, guest::Cdecl);

uint32_t BoneChannel::Construct(uint32_t self) {
  // One clear covers position, positionDelta, rotation and rotationDelta, 3 + 3 + 4 + 4 floats, so
  // these four arrays must stay adjacent and in front of anything that has to survive. The start
  // frames t0 and t1 are left as they were.
  std::memset(&memory::Ref<BoneChannel>(self).position, 0, 14 * sizeof(float));
  return self;
}
GUEST_ROUTINE(0x1483A, BoneChannel::Construct, guest::Thiscall);

// Leaves frame, bitPosition and rootHeading unwritten. Allocate sets the frame before a sampler is
// used, and the restart in Sample sets the other two.
uint32_t ClipSampler::Construct(X86Context& c, uint32_t self) {
  ClipSampler& s = memory::Ref<ClipSampler>(self);
  s.stream = 0;
  s.previous = 0;
  s.next = 0;
  s.owner = 0;
  crt::kVectorConstructorIterator(c, self + offsetof(ClipSampler, bones), sizeof(BoneChannel), kMaxBones,
                                   kBoneChannelConstruct);
  return self;
}
GUEST_ROUTINE(0x15507, ClipSampler::Construct, guest::Thiscall);

// Moves a sampler to the most recently used end of the list. It must already be linked, and a zero
// next means it is the tail, so there is nothing to do.
void ClipSampler::Touch(uint32_t sampler) {
  ClipSampler& s = memory::Ref<ClipSampler>(sampler);
  if (s.next == 0) return;
  if (s.previous != 0)
    memory::Ref<ClipSampler>(s.previous).next = s.next;
  else
    SamplerHead = s.next;
  // This has to run before s.previous is overwritten. When the head is moved, it gives the new
  // head a previous of 0.
  memory::Ref<ClipSampler>(s.next).previous = s.previous;
  s.previous = SamplerTail;
  memory::Ref<ClipSampler>(SamplerTail).next = sampler;
  s.next = 0;
  SamplerTail = sampler;
}
GUEST_ROUTINE(0x14216, ClipSampler::Touch, guest::Regs<Reg::Eax>);

// Takes the least recently used sampler whose track has no root-motion flag and returns it without
// an owner; Sample then links it and the track both ways.
uint32_t ClipSampler::Allocate(X86Context& c) {
  uint32_t s = SamplerHead;
  // Samplers of root-motion tracks carry the accumulated root movement and are passed over.
  // When every one of them serves such a track, the least recently used one is taken anyway.
  for (uint32_t passed = 0;; ++passed) {
    const uint32_t owner = memory::Ref<ClipSampler>(s).owner;
    if (owner == 0 || !(memory::Ref<AnimationTrack>(owner).flags & (kTrackRootTranslation | kTrackRootYaw))) break;
    // By now each of the kSamplerCount samplers has been touched once, so the list has gone full
    // circle and its head is the oldest one again.
    if (passed == kSamplerCount) {
      static bool logged = false;
      if (!logged) {
        logged = true;
        log::Print(log::kError, "animation: all %u clip samplers serve root-motion tracks; one is taken",
                   kSamplerCount);
      }
      break;
    }
    // Touching the head moves it to the tail, which exposes the next oldest as the new head. A
    // sampler passed over here thereby counts as recently used.
    kSamplerTouch(c, s);
    s = SamplerHead;
  }
  ClipSampler& r = memory::Ref<ClipSampler>(s);
  if (r.next != 0) {  // not alone in the list: unlink from the head, append at the tail
    SamplerHead = r.next;
    memory::Ref<ClipSampler>(r.next).previous = 0;
    r.previous = SamplerTail;
    memory::Ref<ClipSampler>(SamplerTail).next = s;
    r.next = 0;
    SamplerTail = s;
  }
  // The former owner has to forget the sampler, or two tracks would decode into the same state.
  // Its next Sample call allocates another and decodes the clip from the start.
  if (r.owner != 0) memory::Ref<AnimationTrack>(r.owner).sampler = 0;
  r.owner = 0;
  // Sample restarts a clip when the wanted frame lies before this one, so the marker forces the
  // start keys to be read.
  r.frame = kNothingDecoded;
  // Sample leaves the root's x and y alone for a root-translation track, so without this clear the
  // previous user's values would carry over.
  r.bones[0].position[0] = 0.0f;
  r.bones[0].position[1] = 0.0f;
  return s;
}
GUEST_ROUTINE(0x142A1, ClipSampler::Allocate, guest::Conv<guest::kKeepsEcx | guest::kKeepsEdx>);

void ClipSampler::Sample(X86Context& c, uint32_t track) {
  AnimationTrack& t = memory::Ref<AnimationTrack>(track);
  if (t.sampler == 0) {
    const uint32_t s = kClipSamplerAllocate(c);
    memory::Ref<ClipSampler>(s).owner = track;
    t.sampler = s;
  }
  const uint32_t sampler = t.sampler;
  kSamplerTouch(c, sampler);
  ClipSampler& s = memory::Ref<ClipSampler>(sampler);
  const AnimationClip& clip = memory::Ref<AnimationClip>(t.clip);
  // Pack data: a clip that claims more bones than a sampler holds is not decoded.
  if (clip.boneCount > kMaxBones) return;
  // Records are applied by whole frames: time 4.9 gives 4, and a record at frame 5 has to wait.
  const int32_t target = fpu::Truncate(t.time);

  guest::StackFrame frame(c);
  const uint32_t position = frame.Alloc(4);
  const uint32_t stream = clip.stream;
  auto bitsU = [&](uint32_t n) { return kSamplerReadUnsigned(c, stream, position, n); };
  auto bitsS = [&](uint32_t n) { return kSamplerReadSigned(c, stream, position, n); };

  // Records can be applied forwards only, so an earlier frame means decoding again from bit 0.
  if (target < s.frame) {
    s.frame = 0;
    memory::Store32(position, 0);
    const bool rootTranslation = (t.flags & kTrackRootTranslation) != 0;
    for (int32_t b = 0; b < clip.boneCount; ++b) {
      BoneChannel& ch = s.bones[b];
      ch.t0 = 0;
      ch.t1 = 0;
      const uint32_t n = bitsU(4) + 1;
      for (int i = 0; i < 3; ++i) {
        // The value is read even when it is not stored, because the following fields start right
        // after it.
        const float v = Scaled(c, bitsS(n), kClipPositionScale());
        if (!(b == 0 && rootTranslation && i < 2)) ch.position[i] = v;
      }
      for (float& d : ch.positionDelta) d = 0.0f;
      const uint32_t m = bitsU(4) + 1;
      // The stream stores w ahead of x, y and z, while the array keeps it last.
      ch.rotation[3] = Scaled(c, bitsS(m), kClipRotationScale());
      for (int i = 0; i < 3; ++i) ch.rotation[i] = Scaled(c, bitsS(m), kClipRotationScale());
      for (float& d : ch.rotationDelta) d = 0.0f;
    }
    s.rootHeading = int16_t(kQuaternionYawAngle16(c, sampler + offsetof(ClipSampler, bones) +
                                                         offsetof(BoneChannel, rotation)));
    s.stream = stream;
    s.bitPosition = int32_t(memory::Load32(position));
  }

  memory::Store32(position, uint32_t(s.bitPosition));
  for (;;) {
    // This delta is a look ahead. If the record lies beyond the target, the loop ends without
    // saving the position, and the next call reads the same eight bits again.
    const int32_t next = s.frame + int32_t(bitsU(8));
    if (next > target) break;
    s.frame = next;
    const uint32_t kind = bitsU(1);
    // Six bits give 0 to 63, which stays within the sampler's 64 channels.
    BoneChannel& ch = s.bones[bitsU(6)];
    if (kind == 1) {
      // The value is carried to this frame with the old slope before the new one is read, which
      // keeps the curve continuous.
      for (int i = 0; i < 3; ++i) ch.position[i] = Advance(c, ch.position[i], ch.positionDelta[i], next - ch.t0);
      const uint32_t n = bitsU(4) + 1;
      for (float& d : ch.positionDelta) d = Scaled(c, bitsS(n), kClipPositionDeltaScale());
      ch.t0 = int16_t(next);
    } else {
      for (int i = 0; i < 4; ++i) ch.rotation[i] = Advance(c, ch.rotation[i], ch.rotationDelta[i], next - ch.t1);
      const uint32_t n = bitsU(4) + 1;
      ch.rotationDelta[3] = Scaled(c, bitsS(n), kClipRotationDeltaScale());
      for (int i = 0; i < 3; ++i) ch.rotationDelta[i] = Scaled(c, bitsS(n), kClipRotationDeltaScale());
      ch.t1 = int16_t(next);
    }
    s.bitPosition = int32_t(memory::Load32(position));
  }
}
GUEST_ROUTINE(0x149A5, ClipSampler::Sample, guest::Cdecl);

void InitAnimationSystem(X86Context& c) {
  std::memset(memory::GuestBase + kSamplerPool, 0, kSamplerCount * sizeof(ClipSampler));
  for (uint32_t i = 0; i < kSamplerCount; ++i) {
    ClipSampler& s = memory::Ref<ClipSampler>(kSamplerPool + i * sizeof(ClipSampler));
    // The list runs from the highest index down to 0, so the first sampler handed out is the last
    // in the pool.
    s.next = i == 0 ? 0 : kSamplerPool + (i - 1) * sizeof(ClipSampler);
    s.previous = i + 1 == kSamplerCount ? 0 : kSamplerPool + (i + 1) * sizeof(ClipSampler);
  }
  SamplerHead = kSamplerPool + (kSamplerCount - 1) * sizeof(ClipSampler);
  SamplerTail = kSamplerPool;

  std::memset(memory::GuestBase + kPoseCache, 0, kPoseEntryCount * kPoseEntrySize);
  for (uint32_t i = 0; i < kPoseEntryCount; ++i) {
    const uint32_t e = kPoseCache + i * kPoseEntrySize;
    memory::Store32(e + 0x618, i == 0 ? 0 : e - kPoseEntrySize);
    memory::Store32(e + 0x614, i + 1 == kPoseEntryCount ? 0 : e + kPoseEntrySize);
  }
  PoseCacheHead = kPoseCache + (kPoseEntryCount - 1) * kPoseEntrySize;
  PoseCacheTail = kPoseCache;

  memory::Store16(kDefaultPose + 8, kMaxBones);
  memory::Store32(kDefaultPose + 4, 0x6DC18000u);
  for (uint32_t b = 0; b < uint32_t(kMaxBones); ++b) {
    const uint32_t bone = kDefaultPose + 0x10 + 24 * b;
    // Writes the diagonal, halves 0, 5 and 10 of the bone's twelve. The other nine are not written
    // and have to be zero already for this to be an identity.
    for (uint32_t k = 0; k < 3; ++k) memory::Store16(bone + 2 * (4 * k + k), 0x1000);
  }

  // Entry k + 64 holds the base to the power k, so entry 64 is 1.
  for (int32_t k = -64; k < 64; ++k)
    memory::StoreF32(kLevelTable + 4 * uint32_t(k + 64), float(math::kPowf(c, kLevelBase(), float(k))));
}
GUEST_ROUTINE(0x151D7, InitAnimationSystem, guest::Cdecl);

}  // namespace animation
