/*
 * Throws points from one origin and steps them under gravity, emitting a particle per point per
 * step. The two spawn routines settle size, count and step count, then pass a BallisticThrow to
 * ThrowBallisticPoints, which keeps its points in stack memory for the length of the call. Start
 * velocities and jitter come from a rejection sampler over 16-bit draws, so the number and order
 * of draws shape the result.
 */
#include "title/effects/ballistic_sprays.h"

#include "title/effects/effect_spawner_steps.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using math::Vec3f;
using steps::R;

constexpr guest::ImageConstant<float, 0x1B83DC> kSpraySpeed;
constexpr guest::ImageConstant<float, 0x1B83D8> kSprayJitter;
constexpr guest::ImageConstant<float, 0x1B58D0> kSprayGravity;
constexpr guest::ImageConstant<float, 0x1B4FD4> kSprayMaximumSize;
constexpr guest::ImageConstant<float, 0x1B4990> kSprayHalf;
constexpr guest::ImageConstant<float, 0x1B4B28> kSprayPointsPerSize;
constexpr guest::ImageConstant<float, 0x1B58B4> kSprayScaledStep;
constexpr guest::ImageConstant<float, 0x1B5894> kSamplerScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kSamplerOne;
constexpr guest::ImageConstant<float, 0x1B4944> kObjectSamplerScale;
constexpr int32_t kScaledSteps = 30;

// One component from one 16-bit draw, each step a single-precision operation.
float SamplerComponent(X86Context& c) {
  // With a scale of 1/32768, a draw of 0 gives -1, 32768 gives 0 and 49152 gives 1.5 - 1 = 0.5.
  const float d = float(steps::Draw16(c));
  return d * kSamplerScale() - kSamplerOne();
}

// Writes candidates straight into guest memory at `into`, so a rejected one is overwritten by the
// next and costs three more draws.
Vec3f SamplerPointInSphere(X86Context& c, uint32_t into) {
  Ptr<Vec3f> v = into;
  for (;;) {
    v->x = SamplerComponent(c);
    v->y = SamplerComponent(c);
    v->z = SamplerComponent(c);
    const float lengthSquared = v->x * v->x + v->y * v->y + v->z * v->z;
    // The negated test keeps a point exactly on the sphere and also ends the loop on a NaN length.
    if (!(lengthSquared > kSamplerOne())) return *v;
  }
}

}  // namespace

void SpawnerRandomInUnitSphereInPlace(X86Context& c, uint32_t self) { SamplerPointInSphere(c, self); }
GUEST_ROUTINE(0x3EB36, SpawnerRandomInUnitSphereInPlace, guest::Thiscall);

uint32_t SpawnerRandomInUnitSphere(X86Context& c, uint32_t result) {
  guest::StackFrame frame(c);
  auto local = frame.New<Vec3f>();
  memory::Ref<Vec3f>(result) = SamplerPointInSphere(c, local.address);
  return result;
}
GUEST_ROUTINE(0x3EBBC, SpawnerRandomInUnitSphere, guest::Cdecl);

// With a scale of 2, the floats 1, 1, 0.75 give (1, 1, 0.5), rejected for a squared length of
// 2.25; 0.75, 0.5, 0.25 then give (0.5, 0, -0.5), which is kept.
Vec3f DrawObjectSeedPointInSphere(X86Context& c) {
  for (;;) {
    Vec3f v;
    v.x = float(R(c, R(c, components::kObjectRandomFloat(c) * double(kObjectSamplerScale())) - kSamplerOne()));
    v.y = float(R(c, R(c, components::kObjectRandomFloat(c) * double(kObjectSamplerScale())) - kSamplerOne()));
    v.z = float(R(c, R(c, components::kObjectRandomFloat(c) * double(kObjectSamplerScale())) - kSamplerOne()));
    const double lengthSquared =
        R(c, R(c, R(c, double(v.x) * v.x) + R(c, double(v.y) * v.y)) + R(c, double(v.z) * v.z));
    if (!(lengthSquared > kSamplerOne())) return v;
  }
}

uint32_t ObjectRandomInUnitSphere(X86Context& c, uint32_t result) {
  memory::Ref<Vec3f>(result) = DrawObjectSeedPointInSphere(c);
  return result;
}
GUEST_ROUTINE(0x3EC51, ObjectRandomInUnitSphere, guest::Cdecl);

// The count must already be at most kBallisticPointLimit, because the buffer has a fixed 120 slots
// and the loops do not check again. A count of zero or less emits nothing; with no steps the start
// velocities are still drawn.
void ThrowBallisticPoints(X86Context& c, const BallisticThrow& t) {
  guest::StackFrame frame(c);
  const uint32_t points = frame.Alloc(sizeof(BallisticPoint) * kBallisticPointLimit);
  auto point = [points](int32_t i) { return Ptr<BallisticPoint>(points + uint32_t(i) * sizeof(BallisticPoint)); };
  const double speed = R(c, double(t.size) * kSpraySpeed());
  for (int32_t i = 0; i < t.count; ++i) {
    Ptr<BallisticPoint> p = point(i);
    p->position = t.origin;
    SpawnerRandomInUnitSphereInPlace(c, p.address + offsetof(BallisticPoint, velocity));
    const Vec3f thrown = steps::Scale(c, p->velocity, speed);
    p->velocity = t.base ? steps::Add(c, thrown, *t.base) : thrown;
  }
  auto jitter = frame.New<Vec3f>();
  for (int32_t step = 0; step < t.steps; ++step) {
    const float parameter = t.byStepCount ? float(R(c, double(step) / double(t.steps)))
                                          : float(R(c, double(step) * t.stepFactor));
    const double jitterScale = R(c, double(t.size) * kSprayJitter());
    for (int32_t i = 0; i < t.count; ++i) {
      Ptr<BallisticPoint> p = point(i);
      // The move comes before gravity, so the first particle sits at origin plus start velocity.
      // From z = 30 with no vertical speed and gravity 1, the particles appear at 30, 29 and 27.
      p->position = steps::Add(c, p->position, p->velocity);
      p->velocity.z = float(R(c, double(p->velocity.z) - kSprayGravity()));
      *jitter = {0.0f, 0.0f, 0.0f};
      SpawnerRandomInUnitSphereInPlace(c, jitter.address);
      *jitter = steps::Scale(c, *jitter, jitterScale);
      // The position is the first member, so the point's address serves as the particle's
      // position. The particle gets the jitter as its velocity, not the point's own.
      script::kEmit(c, t.def, p.address, jitter.address, parameter);
    }
  }
}

void SpawnEffectPoints(X86Context& c, float x, float y, float z, float size, int32_t count, int32_t steps,
                       uint32_t def, float vx, float vy, float vz) {
  // Taken before any stack frame is opened, while esp + 4 still addresses the first argument; the
  // clamped value is written back to its slot there.
  const uint32_t arguments = c.esp + 4;
  if (count > kBallisticPointLimit) count = kBallisticPointLimit;
  memory::Store32(arguments + 16, uint32_t(count));
  const Vec3f base{vx, vy, vz};
  ThrowBallisticPoints(c, {{x, y, z}, size, count, steps, def, &base, true, 0.0f});
}
GUEST_ROUTINE(0x406BD, SpawnEffectPoints, guest::Cdecl);

void SpawnScaledEffect(X86Context& c, float x, float y, float z, float size, uint32_t def, float vx, float vy,
                       float vz) {
  const uint32_t arguments = c.esp + 4;
  if (kSprayMaximumSize() < size) size = kSprayMaximumSize();
  memory::StoreF32(arguments + 12, size);
  // A size of 5 with factors 0.5 and 1 gives 2.5, which rounds to 3 points; a negative size gives
  // a count that throws none.
  int32_t count = steps::RoundHalfAway(c, R(c, R(c, double(size) * kSprayHalf()) * kSprayPointsPerSize()));
  if (count > kBallisticPointLimit) count = kBallisticPointLimit;
  const Vec3f base{vx, vy, vz};
  ThrowBallisticPoints(c, {{x, y, z}, size, count, kScaledSteps, def, &base, false, kSprayScaledStep()});
}
GUEST_ROUTINE(0x4087C, SpawnScaledEffect, guest::Cdecl);

}  // namespace effects
