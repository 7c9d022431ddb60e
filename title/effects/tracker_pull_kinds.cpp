/*
 * Runs two effect kinds: a tracker that leaves sparks along a drifting line, and a pull that
 * pushes its owner once towards a target. TrackerStart stores the origin and drift that
 * TrackerUpdate hands on to TrackerSpark, so it has to run first. PullUpdate gives the push
 * through an object obtained from the owner, and PullFinish plays the closing sounds and ends the
 * loop. Each routine is also registered under a guest address, and the order of its random draws
 * is part of its behaviour.
 */
#include "title/effects/tracker_pull_kinds.h"

#include <cmath>

#include "title/effects/kind_fx_calls.h"
#include "title/math/entries.h"
#include "title/main/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

constexpr uint32_t kTrackerStartPoints = 0x451798;
constexpr uint32_t kPullSparkle = 0x451848;
constexpr uint32_t kPullSecondSoundWord = 0x1E58F0, kPullThirdSoundWord = 0x1E58F4;
constexpr uint32_t kTrackerColourSlot = 10, kPullMotionSlot = 34, kPullMotionApplySlot = 4;

using kindfx::Rnd;

}  // namespace

void TrackerStart(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t) {
  const Vec3f v = kindfx::Scale(c, kindfx::NormalisedAt(c, direction), K<0x1B49F4>());
  kindfx::Points(c, kindfx::Load(position), K<0x1B4FD4>(), 15, 15, kTrackerStartPoints, v);
  TrackerKind& k = memory::Ref<TrackerKind>(self);
  k.origin = kindfx::Load(position);
  k.drift = kindfx::Load(direction);
  guest::StackFrame frame(c);
  auto copy = frame.New<Vec3f>();
  // Works on the stored drift in place, so the raw direction has to be in the field already. The
  // second copy it writes goes to the frame and is not read. The scale that follows then sets the
  // drift's length to the constant.
  math::kVec3fNormalize(c, self + offsetof(TrackerKind, drift), copy.address);
  k.drift = kindfx::Scale(c, k.drift, K<0x1B4A68>());
}
GUEST_ROUTINE(0xEC9AC, TrackerStart, Thiscall);

void TrackerUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  TrackerKind& k = memory::Ref<TrackerKind>(self);
  k.updates = k.updates + 1;
  // The counter is tested first, so no draw is spent once it reaches the limit. Remainders 0 to 64
  // pass: a draw of 264 makes a spark, 265 does not.
  if (k.updates < kTrackerSparkUpdates && kindfx::R16(c) % 100 <= 64)
    TrackerSpark(c, self, self + offsetof(TrackerKind, origin), K<0x1B4A68>());
  const Vec3f n = kindfx::NormalisedAt(c, direction);
  const Vec3f v = kindfx::Scale(c, n, Rnd(c, double(kindfx::R16(c)) * K<0x1C4F98>()));
  Vec3f q = kindfx::Load(position);
  for (uint32_t def : kTrackerSparkTemplates) {
    // `q` carries over between templates, so each particle is offset from the one before it and
    // not from the position. All of them share the velocity `v`.
    q = kindfx::Add(c, q, kindfx::Sphere(c, K<0x1B4DF0>()));
    kindfx::Emit(c, def, q, v);
  }
  const uint32_t render = kindfx::CallSlot(c, k.owner, core::kSlotRender);
  guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, core::VirtualSlot(render, kTrackerColourSlot), render,
                                                         kTrackerGrey);
}
GUEST_ROUTINE(0xECA85, TrackerUpdate, Thiscall);

// A spark around the point, thrown along the drift's random variation and carried further
// along the drift the later the update.
void TrackerSpark(X86Context& c, uint32_t self, uint32_t point, float) {
  const TrackerKind& k = memory::Ref<TrackerKind>(self);
  const Vec3f a = kindfx::Add(c, k.drift, kindfx::Sphere(c, K<0x1B4B2C>()));
  guest::StackFrame frame(c);
  auto w = frame.New<Vec3f>();
  *w = kindfx::Sub(c, a, k.drift);
  // Only x and y of the random offset count: an offset of (3, 4, 12) gives a radius of 5.
  const double rho = std::fabs(mainloop::kVec2fNorm(c, w.address));
  const double u = Rnd(c, double(k.updates) * K<0x1B4A20>());
  const Vec3f b = kindfx::Add(c, kindfx::Load(point), kindfx::Sphere(c, rho));
  const double s = Rnd(c, double(kindfx::R16(c)) * K<0x1C4F9C>());
  const Vec3f q = kindfx::Add(c, b, kindfx::Scale(c, k.drift, Rnd(c, u * s)));
  // The remainder is an index from 0 to 2, so the template list must keep at least three entries.
  kindfx::Emit(c, kTrackerSparkTemplates[kindfx::R16(c) % 3], q, a);
}
GUEST_ROUTINE(0xEC82A, TrackerSpark, Thiscall);

// The chance value is drawn on every call; the pull is given at most once.
void PullUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  PullKind& k = memory::Ref<PullKind>(self);
  const Vec3f p = kindfx::Load(position);
  // The fraction is dropped before subtracting: a product of 30.9 gives a bar of 210. An owner
  // value of 209 then passes and 210 does not. That value is read as signed, so 0xFFFF counts as
  // -1.
  const int32_t bar = 240 - fpu::Truncate(Rnd(c, double(kindfx::R16(c)) * K<0x1C4FA0>()));
  if (k.pulled == 0 && int32_t(int16_t(memory::Load16(k.owner + kPullOwnerValue))) < bar) {
    const double e = Rnd(c, double(kindfx::R16(c)) * K<0x1B4954>());
    const Vec3f towards = kindfx::Sub(c, kindfx::Add(c, kindfx::Dir(c, Rnd(c, e * k.spread)), k.target), p);
    // The push has this length however far the target is, because the direction is normalised
    // before scaling.
    const float strength = memory::LoadF32(k.record);
    guest::StackFrame frame(c);
    auto v = frame.New<Vec3f>();
    *v = kindfx::Scale(c, kindfx::Normalised(c, towards), strength);
    const uint32_t member = kindfx::CallSlot(c, k.owner, kPullMotionSlot);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, core::VirtualSlot(member, kPullMotionApplySlot), member,
                                                                 k.owner, v.address);
    k.pulled = 1;
  }
  // Independent of the push: five particles leave the position on every update while the flag is
  // set, each with its own random velocity.
  if (k.sparkle)
    for (int32_t i = 0; i < 5; ++i) kindfx::Emit(c, kPullSparkle, p, kindfx::Sphere(c, K<0x1B49F4>()));
}
GUEST_ROUTINE(0xECE1C, PullUpdate, Thiscall);

void PullFinish(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  PullKind& k = memory::Ref<PullKind>(self);
  const Vec3f p = kindfx::Load(position);
  if (k.sparkle) {
    kindfx::Burst(c, p, K<0x1B49FC>());
    kindfx::PlaySoundAt(c, kindfx::FindSound(c, kindfx::kSoundPackA, kPullThirdSoundWord), p);
  }
  kindfx::PlaySoundAt(c, kindfx::FindSound(c, kindfx::kSoundPackA, kPullSecondSoundWord), p);
  kindfx::StopSound(c, k.loopSound);
  // Drops the handle of the loop just stopped, so the field no longer names it.
  k.loopSound = -1;
}
GUEST_ROUTINE(0xECFC6, PullFinish, Thiscall);

}  // namespace effects
