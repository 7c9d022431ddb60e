// PowerBeam: the strand record, its buffer and resampling, the per-step dispatch, and the two
// simulated shapes, a rope hanging from an anchor and a rope held at both ends, both moved by
// one damped mass-spring step with gravity, floor contact and a stretch limit.

#include "title/powers/power_beam.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/math/handles_and_floats.h"
#include "title/powers/power_base.h"
#include "title/powers/power_steps.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/audio/entries.h"
#include "title/effects/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Every length and unit direction built on this inverse root carries its approximation, so a
// stretch limit or a spring length is close to the exact value, not equal to it.
constexpr guest::InlineEntry<0x14616, Cdecl, double(float x), &math::InvSqrtApprox> kBeamInvSqrt;

constexpr guest::ImageConstant<float, 0x1B3D70> kBeamOne;
// Doubles as the numerator of every reciprocal here (1 / dt, 1 / length) and as the lower bound of
// mass, length and stiffness.
constexpr guest::ImageConstant<float, 0x1BA728> kBeamMostMass;
constexpr guest::ImageConstant<float, 0x1BA72C> kBeamMostLength;
constexpr guest::ImageConstant<float, 0x1B7B3C> kBeamShortestSquared;
// Besides the floor query, this value is a plain term in kind 2's starting amplitude and in the
// wave formulas of kinds 1 and 2, so changing it reshapes those as well.
constexpr guest::ImageConstant<float, 0x1B49E0> kBeamFloorProbe;
// Read from the same address as kBeamHalf, so the floor friction and the halving and rounding
// steps share one value. kBeamMostRise and kBeamDirectSpread are paired the same way, and so are
// kBeamSpriteDepth and kBeamShake.
constexpr guest::ImageConstant<float, 0x1B4990> kBeamFriction;
constexpr guest::ImageConstant<float, 0x1B4994> kBeamMostRise;
constexpr guest::ImageConstant<float, 0x1B7E14> kBeamEndPassFactor;
constexpr guest::Global<uint32_t, 0x2AFD54> kBeamLevelFloor;
constexpr guest::ImageConstant<float, 0x1B4B2C> kBeamLashSpread;
constexpr guest::ImageConstant<float, 0x1B4B34> kBeamLashBase;
constexpr guest::ImageConstant<float, 0x1B47FC> kBeamFlip;
constexpr guest::ImageConstant<float, 0x1B4990> kBeamHalf;
constexpr guest::ImageConstant<float, 0x1B4994> kBeamDirectSpread;
constexpr guest::ImageConstant<float, 0x1B4A18> kBeamTinyDirection;
constexpr guest::ImageConstant<float, 0x1B4790> kBeamSortTolerance;
constexpr guest::ImageConstant<float, 0x1B4988> kBeamRingPhase;
constexpr guest::ImageConstant<float, 0x1BA744> kBeamRingRate;
constexpr guest::ImageConstant<float, 0x1B47B0> kBeamRingLeast;
constexpr guest::ImageConstant<float, 0x1BA3A8> kBeamTurn;
constexpr guest::ImageConstant<float, 0x1BA730> kBeamPulseRate;
constexpr guest::ImageConstant<float, 0x1B4A0C> kBeamPulseSize;
constexpr guest::ImageConstant<float, 0x1B47F8> kBeamTurnTolerance;
constexpr guest::ImageConstant<float, 0x1BA74C> kBeamCoilRise;
constexpr guest::ImageConstant<float, 0x1BA724> kBeamDefaultAlpha;
constexpr guest::ImageConstant<float, 0x1B4FD8> kBeamSpriteStep;
constexpr guest::ImageConstant<float, 0x1B4788> kBeamSpriteSpacing;
constexpr guest::ImageConstant<float, 0x1B49F4> kBeamSpriteDepth;
constexpr guest::ImageConstant<float, 0x1BA748> kBeamSpriteSize;
constexpr guest::ImageConstant<float, 0x1B5920> kBeamAlphaScale;
constexpr uint32_t kBeamSprite = 0x2C2FD8;
constexpr uint32_t kBeamLineValue = 0x3F800000;  // 1.0
constexpr guest::ImageConstant<float, 0x1BA73C> kBeamWaveBase;
constexpr guest::ImageConstant<float, 0x1BA738> kBeamWaveLeast;
constexpr guest::ImageConstant<float, 0x1BA740> kBeamWaveDirect;
constexpr guest::ImageConstant<float, 0x1B5910> kBeamReachScale;
constexpr guest::ImageConstant<float, 0x1BA734> kBeamWaveCount;
constexpr guest::ImageConstant<float, 0x1B4A24> kBeamAmplitudeShape;
constexpr guest::ImageConstant<float, 0x1B49C0> kBeamAmplitudeBase;
constexpr guest::ImageConstant<float, 0x1B6048> kBeamBendRate;
constexpr guest::ImageConstant<float, 0x1B49FC> kBeamLiftScale;
constexpr guest::ImageConstant<float, 0x1B83D0> kBeamSideScale;
constexpr guest::ImageConstant<float, 0x1B4A54> kBeamAnchorSpeed;
constexpr guest::ImageConstant<float, 0x1B4FB4> kBeamLoopDrag;
constexpr guest::ImageConstant<float, 0x1B4944> kBeamTwo;
constexpr guest::ImageConstant<float, 0x1B49F4> kBeamShake;
// Angles are reduced with % by this value, 65534: 65540 becomes 6. The remainder keeps the sign of
// its input, so a negative angle stays negative.
constexpr int32_t kBeamAngleWrap = 0xFFFE;
constexpr int32_t kBeamCoilInputs = 160;
// Twice the input cap, which is the most UpdateKind6 can write: the first chain holds at most m
// points, the second adds two and then at most m - 2 more, 2m together, or 320 for 160 inputs.
constexpr int32_t kBeamCoilOutline = 320;
std::atomic<bool> beamKind4Logged{false};

// One step of the title generator, taken inline: the new state.
uint32_t BeamRandomStep() {
  // Unsigned arithmetic wraps modulo 2^32 by design. Callers test a single higher bit (16 or 22)
  // because the low bits of such a generator repeat quickly; bit 0 merely alternates. The state is
  // shared, so each extra step shifts all later draws.
  PowerRandomState = PowerRandomState * 1664525u + 1013904223u;
  return PowerRandomState;
}
// Three rows of 12 bytes come before it; UpdateKind4Loop reads the rows at 0 and 24 as directions.
constexpr uint32_t kBeamTranslation = 36;  // the frame's translation row

std::atomic<bool> beamLimitLogged{false};
std::atomic<bool> beamKind5Logged{false};

PowerBeam& Beam(uint32_t self) { return memory::Ref<PowerBeam>(self); }
// The stride of 24 is the size of a StrandPoint, and the index is not checked. Callers keep i
// within 0..count - 1. BuildPoints replaces the block, so an address taken before it is stale
// afterwards.
uint32_t BeamPoint(uint32_t self, int32_t i) { return Beam(self).points + 24u * uint32_t(i); }
StrandPoint& Point(uint32_t self, int32_t i) { return memory::Ref<StrandPoint>(BeamPoint(self, i)); }

// Upper bound first, lower bound last: a NaN ends at the lower bound.
float BeamClamp(float v, float lo, float hi) {
  if (v > hi) v = hi;
  if (!(v >= lo)) v = lo;
  return v;
}

}  // namespace

// The image's own limit holds while it is at most kStrandMostPoints; a larger one is cut to that.
// BuildPoints asks for it when a request is too long.
int32_t StrandPointLimit() {
  const int32_t limit = kStrandPointLimit();
  if (limit <= kStrandMostPoints) return limit;
  // exchange returns the earlier value, so the message is printed by the first caller and by none
  // after it.
  if (!beamLimitLogged.exchange(true))
    log::Print(log::kError, "powers: strand point limit %d above %d; strands keep at most %d points", limit,
               kStrandMostPoints, kStrandMostPoints);
  return kStrandMostPoints;
}

uint32_t StrandPoint::Construct(uint32_t self) {
  memory::Ref<StrandPoint>(self) = {};
  return self;
}
GUEST_ROUTINE(kStrandPointConstructAt, StrandPoint::Construct, guest::Thiscall);

// Scales position and velocity alike, so that SamplePoint can blend motion along with place. The
// source is copied first, which lets out be the same address as p. Products are formed in double,
// rounded through the context and then narrowed; regrouping them can change the last bits.
uint32_t ScaleStrandPoint(X86Context& c, uint32_t out, float s, uint32_t p) {
  const StrandPoint v = memory::Ref<StrandPoint>(p);
  auto m = [&](float x) { return float(fpu::Round(c, double(x) * s)); };
  memory::Ref<StrandPoint>(out) = {{m(v.position.x), m(v.position.y), m(v.position.z)},
                                   {m(v.velocity.x), m(v.velocity.y), m(v.velocity.z)}};
  return out;
}
GUEST_ROUTINE(kScaleStrandPointAt, ScaleStrandPoint, guest::Cdecl);

// Both operands are copied before the write, so out may overlap either one.
uint32_t StrandPoint::Add(X86Context& c, uint32_t self, uint32_t out, uint32_t other) {
  const StrandPoint a = memory::Ref<StrandPoint>(self), b = memory::Ref<StrandPoint>(other);
  auto s = [&](float x, float y) { return float(fpu::Round(c, double(x) + y)); };
  memory::Ref<StrandPoint>(out) = {
      {s(a.position.x, b.position.x), s(a.position.y, b.position.y), s(a.position.z, b.position.z)},
      {s(a.velocity.x, b.velocity.x), s(a.velocity.y, b.velocity.y), s(a.velocity.z, b.velocity.z)}};
  return out;
}
GUEST_ROUTINE(kStrandPointAddAt, StrandPoint::Add, guest::Thiscall);

// Expects a positive n: the byte size is computed unsigned, so a negative count would ask for a
// huge block. BuildPoints passes at least 2.
uint32_t AllocStrandPoints(X86Context& c, int32_t n) {
  const uint32_t block = core::kAllocWithTagB(c, uint32_t(n) * uint32_t(sizeof(StrandPoint)));
  // Returning before the loop keeps the constructor from writing through address 0; BuildPoints
  // takes the 0 as a signal to keep the old strand.
  if (block == 0) return 0;
  for (int32_t i = 0; i < n; ++i) StrandPoint::Construct(block + 24u * uint32_t(i));
  return block;
}
GUEST_ROUTINE(kAllocStrandPointsAt, AllocStrandPoints, guest::Cdecl);

// Takes the address of the pointer, not the block, so that the owner's pointer can be zeroed in
// the same call and no stale address stays behind.
void FreeUncountedAndClear(X86Context& c, uint32_t slot) {
  core::kMemFreeUncounted(c, memory::Load32(slot));
  memory::Store32(slot, 0);
}
GUEST_ROUTINE(kFreeUncountedAndClearAt, FreeUncountedAndClear, guest::Cdecl);

uint32_t PowerBeam::Construct(X86Context& c, uint32_t self, int32_t count, float mass, float length, float stiffness,
                              float damping) {
  // Must come first. BuildPoints reads count to decide whether there is an old shape to resample,
  // and it frees whatever points holds, so both have to be 0 on a new strand. The fill also
  // selects kind 0, the hanging rope.
  memory::FillGuest(self, 0, sizeof(PowerBeam));
  Beam(self).mass = kBeamOne();
  Beam(self).amplitude1 = kBeamOne();
  Beam(self).amplitude2 = kBeamOne();
  SetMass(c, self, mass);
  SetLength(c, self, length);
  SetStiffness(c, self, stiffness);
  SetDamping(c, self, damping);
  // With count still 0 there is nothing to resample, so the new points stay at the origin with no
  // velocity until the first Update. If the allocation fails, count stays 0.
  BuildPoints(c, self, count);
  return self;
}
GUEST_ROUTINE(kPowerBeamConstructAt, PowerBeam::Construct, guest::Thiscall);

// The lower bound keeps the mass above zero, which BeamStep relies on when it inverts the mass
// share of one point.
void PowerBeam::SetMass(X86Context&, uint32_t self, float v) {
  Beam(self).mass = BeamClamp(v, kBeamOne(), kBeamMostMass());
}
GUEST_ROUTINE(kPowerBeamSetMassAt, PowerBeam::SetMass, guest::Thiscall);

// The rest length of the whole rope for kind 0. Kind 5 does not use it; that shape derives its
// length from the distance between its ends.
void PowerBeam::SetLength(X86Context&, uint32_t self, float v) {
  Beam(self).length = BeamClamp(v, kBeamOne(), kBeamMostLength());
}
GUEST_ROUTINE(kPowerBeamSetLengthAt, PowerBeam::SetLength, guest::Thiscall);

// Shares its upper bound with the mass.
void PowerBeam::SetStiffness(X86Context&, uint32_t self, float v) {
  Beam(self).stiffness = BeamClamp(v, kBeamOne(), kBeamMostMass());
}
GUEST_ROUTINE(kPowerBeamSetStiffnessAt, PowerBeam::SetStiffness, guest::Thiscall);

// The fraction of the closing speed along a spring that SpringForce takes off the force; 0 leaves
// the spring undamped.
void PowerBeam::SetDamping(X86Context&, uint32_t self, float v) {
  Beam(self).damping = BeamClamp(v, 0.0f, kBeamOne());
}
GUEST_ROUTINE(kPowerBeamSetDampingAt, PowerBeam::SetDamping, guest::Thiscall);

// Replaces the point buffer by one of n points and keeps the present shape by sampling the old
// strand at even spacing. Both the points and the count can differ afterwards, or stay as they
// were when no block is available, so callers must read count again.
void PowerBeam::BuildPoints(X86Context& c, uint32_t self, int32_t n) {
  int32_t count = n;
  // Only a request above kStrandMostPoints is replaced, and then by the limit. A request of
  // exactly kStrandMostPoints passes through even if the image's limit is lower.
  if (n >= kStrandMostPoints + 1) count = StrandPointLimit();
  // Zero, one and negative requests end at two points, which also keeps the span below at 1 or
  // more.
  if (count < 3) count = 2;
  const uint32_t fresh = AllocStrandPoints(c, count);
  // Without a new block the strand keeps its old points and count.
  if (fresh == 0) return;
  if (Beam(self).count > 0) {
    // Dividing by count - 1 puts the last sample exactly on the old end: five points sample at 0,
    // 0.25, 0.5, 0.75 and 1.
    const double span = fpu::Round(c, double(count) - double(kBeamOne()));
    for (int32_t i = 0; i < count; ++i)
      SamplePoint(c, self, fresh + 24u * uint32_t(i), float(fpu::Round(c, double(i) / span)));
  }
  // The old block may go only now, because SamplePoint reads it through points and count. For the
  // same reason both fields are changed after the sampling loop.
  FreeUncountedAndClear(c, self + offsetof(PowerBeam, points));
  Beam(self).points = fresh;
  Beam(self).count = count;
}
GUEST_ROUTINE(kPowerBeamBuildPointsAt, PowerBeam::BuildPoints, guest::Thiscall);

// Linear blend of the two points around t, where 0 is the first point and 1 the last. With five
// points and t = 0.3, f is 1.2, so the result is 0.8 of point 1 plus 0.2 of point 2, velocity
// included. Needs at least one point.
uint32_t PowerBeam::SamplePoint(X86Context& c, uint32_t self, uint32_t out, float t) {
  const float one = kBeamOne();
  if (t > one) t = one;
  // Written as a negated test so that a NaN also ends at 0 and the index below stays valid.
  if (!(t > 0.0f)) t = 0.0f;
  const int32_t count = Beam(self).count;
  const double f = fpu::Round(c, double(count - 1) * t);
  const int32_t i = int32_t(f);
  // At t = 1 the index is already the last point; pairing it with itself avoids reading one point
  // past the buffer.
  const int32_t j = i == count - 1 ? i : i + 1;
  const double frac = fpu::Round(c, f - double(i));
  // The helpers take guest addresses, so the two partial results need room on the guest stack.
  guest::StackFrame frame(c);
  const uint32_t a = frame.Alloc(24), b = frame.Alloc(24);
  ScaleStrandPoint(c, a, float(fpu::Round(c, double(one) - frac)), BeamPoint(self, i));
  ScaleStrandPoint(c, b, float(frac), BeamPoint(self, j));
  StrandPoint::Add(c, a, out, b);
  return out;
}
GUEST_ROUTINE(kPowerBeamSamplePointAt, PowerBeam::SamplePoint, guest::Thiscall);

// Samples into a full temporary point, so out needs room for three floats only.
uint32_t PowerBeam::PositionAt(X86Context& c, uint32_t self, uint32_t out, float t) {
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(24);
  SamplePoint(c, self, p, t);
  memory::Ref<Vec3f>(out) = memory::Ref<StrandPoint>(p).position;
  return out;
}
GUEST_ROUTINE(kPowerBeamPositionAtAt, PowerBeam::PositionAt, guest::Thiscall);

// Clears the pointer but leaves count alone, so neither Update nor Draw may follow: they would
// index from address 0.
void PowerBeam::ReleaseBuffer(X86Context& c, uint32_t self) {
  FreeUncountedAndClear(c, self + offsetof(PowerBeam, points));
}
GUEST_ROUTINE(kPowerBeamReleaseBufferAt, PowerBeam::ReleaseBuffer, guest::Thiscall);

// The kind field picks the shape, and a Start method sets it. frame is the matrix the strand hangs
// from, while the far end is read from the record itself. The simulated and animated shapes divide
// by dt, so it must not be 0. An unknown kind leaves the points unchanged.
void PowerBeam::Update(X86Context& c, uint32_t self, uint32_t frame, float dt) {
  const uint32_t end = self + offsetof(PowerBeam, end);
  switch (Beam(self).kind) {
    case 0: UpdateKind0(c, self, frame, end, dt); break;
    case 1: UpdateKind1(c, self, frame, end, dt); break;
    case 2: UpdateKind2(c, self, frame, end, dt); break;
    case 3: UpdateKind3(c, self, frame, end, dt); break;
    case 4: UpdateKind4(c, self, frame, end, dt); break;
    case 5: UpdateKind5(c, self, frame, end, dt); break;
    case 6: UpdateKind6(c, self, frame, end, dt); break;
    default: break;
  }
}
GUEST_ROUTINE(kPowerBeamUpdateAt, PowerBeam::Update, guest::Thiscall);

// Only the kind changes. Points keep their places and velocities, so the rope falls on from the
// shape it had.
void PowerBeam::StartKind0(uint32_t self) { Beam(self).kind = 0; }
GUEST_ROUTINE(kPowerBeamStartKind0At, PowerBeam::StartKind0, guest::Thiscall);

void PowerBeam::StartKind5(X86Context&, uint32_t self, float slack) {
  // The end passes need a third point: a shorter strand keeps the shape it has.
  if (Beam(self).count < 3) {
    if (!beamKind5Logged.exchange(true))
      log::Print(log::kError, "powers: a strand of %d points cannot be held at both ends; it keeps its shape",
                 Beam(self).count);
    return;
  }
  Beam(self).kind = 5;
  // A negative or NaN slack becomes 0.
  Beam(self).slack = slack > 0.0f ? slack : 0.0f;
  // Makes the next Update place the points on a straight line before any pass runs, so the springs
  // do not start from an unrelated shape.
  Beam(self).layOut = 1;
}
GUEST_ROUTINE(kPowerBeamStartKind5At, PowerBeam::StartKind5, guest::Thiscall);

// The force on b from a spring to a: along the line towards a when stretched, away from it when
// compressed. Example: a at (3,0,0), b at the origin moving at (1,0,0), rest 1, stiffness 10,
// damping 0.5 gives (3 - 1) * 10 - 1 * 0.5 = 19.5 along +x, up to the approximate root.
uint32_t SpringForce(X86Context& c, uint32_t out, StrandPoint a, StrandPoint b, float stiffness, float damping,
                     float rest) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const double dx = R(double(a.position.x) - b.position.x), dy = R(double(a.position.y) - b.position.y),
               dz = R(double(a.position.z) - b.position.z);
  const double q = std::fabs(R(R(R(dx * dx) + R(dy * dy)) + R(dz * dz)));
  // Nearly coincident points have no usable direction, and the inverse root of a value near zero
  // would blow up, so they exert no force.
  if (q < double(kBeamShortestSquared())) {
    memory::Ref<Vec3f>(out) = {};
    return out;
  }
  const double w = kBeamInvSqrt(c, float(q));
  const double ux = R(dx * w), uy = R(dy * w), uz = R(dz * w);
  // The length comes from the same approximate root as the unit direction, so the two agree with
  // each other.
  const double len = R(double(kBeamOne()) / w);
  const double vx = R(double(b.velocity.x) - a.velocity.x), vy = R(double(b.velocity.y) - a.velocity.y),
               vz = R(double(b.velocity.z) - a.velocity.z);
  const double along = R(R(R(vx * ux) + R(vy * uy)) + R(vz * uz));
  const double s = R(R(R(len - rest) * stiffness) - R(along * damping));
  memory::Ref<Vec3f>(out) = {float(R(ux * s)), float(R(uy * s)), float(R(uz * s))};
  return out;
}
GUEST_ROUTINE(kSpringForceAt, SpringForce, guest::Cdecl);

// Moves the points after first up to, but not including, last; the caller has already placed
// first. Points are updated in place, so each sees its predecessor's new state and its successor's
// old one, and the direction of the walk matters. last must be reachable from first + step in
// whole steps, or the loop does not stop.
void PowerBeam::StepChainPoints(X86Context& c, uint32_t self, int32_t first, int32_t last, int32_t step, float dt,
                                float rest, float inverseMassStep, uint8_t floor) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const double restSquared = R(double(rest) * rest);
  const int32_t count = Beam(self).count;
  guest::StackFrame frame(c);
  const uint32_t force = frame.Alloc(12);
  for (int32_t prev = first, i = first + step, next = i + step; i != last; prev += step, i += step, next += step) {
    const float oldZ = Point(self, i).position.z;
    double fx = 0.0, fy = 0.0, fz = 0.0;
    for (const int32_t k : {prev, next}) {
      // A free end has one neighbour: in a walk from 0 to a count of 4, point 3 looks for point 4,
      // which is skipped.
      if (k < 0 || k >= count) continue;
      SpringForce(c, force, Point(self, k), Point(self, i), Beam(self).stiffness, Beam(self).damping, rest);
      const Vec3f f = memory::Ref<Vec3f>(force);
      fx = R(fx + f.x), fy = R(fy + f.y), fz = R(fz + f.z);
    }
    // Gravity is added as a force, before the scaling by inverseMassStep, so its effect on the
    // velocity is g * dt * n / mass and depends on the rope's mass.
    fz = R(fz - double(float(GravityValue)));
    StrandPoint& p = Point(self, i);
    // The velocity is updated first and the position then uses the new one. This order is much
    // steadier for springs than moving by the old velocity.
    p.velocity = {float(R(p.velocity.x + R(fx * inverseMassStep))), float(R(p.velocity.y + R(fy * inverseMassStep))),
                  float(R(p.velocity.z + R(fz * inverseMassStep)))};
    p.position = {float(R(p.position.x + R(double(p.velocity.x) * dt))),
                  float(R(p.position.y + R(double(p.velocity.y) * dt))),
                  float(R(p.position.z + R(double(p.velocity.z) * dt)))};
    if (floor != 0) {
      const Vec3f at = Point(self, i).position;
      const double h = core::kFloorHeightAtSimple(c, kBeamLevelFloor, at.x, at.y, at.z, kBeamFloorProbe());
      StrandPoint& q = Point(self, i);
      // A point below the floor is set onto it and loses the kBeamFriction share of its sideways
      // speed. Its vertical velocity is kept.
      if (h > double(q.position.z)) {
        q.position.z = float(h);
        q.velocity.x = float(R(q.velocity.x - R(double(q.velocity.x) * double(kBeamFriction()))));
        q.velocity.y = float(R(q.velocity.y - R(double(q.velocity.y) * double(kBeamFriction()))));
      }
    }
    StrandPoint& q = Point(self, i);
    // A climb of more than kBeamMostRise in one step is cancelled altogether, not cut to the
    // limit. The test follows the floor contact, so a lift onto a much higher floor is undone too.
    if (q.position.z > oldZ && R(double(q.position.z) - oldZ) > double(kBeamMostRise())) q.position.z = oldZ;
    const Vec3f base = Point(self, prev).position;
    const double dx = R(double(q.position.x) - base.x), dy = R(double(q.position.y) - base.y),
                 dz = R(double(q.position.z) - base.z);
    const double dd = R(R(R(dx * dx) + R(dy * dy)) + R(dz * dz));
    // Stretch limit: a point further than rest from its predecessor is pulled back along the line
    // between them. At rest 2 and distance 3, k is 2/3 and the point ends about 2 away. It comes
    // last, so it overrides the floor height and the rise limit; the velocity is untouched.
    if (dd > restSquared) {
      const double k = R(double(rest) * kBeamInvSqrt(c, float(dd)));
      Point(self, i).position = {float(R(base.x + R(dx * k))), float(R(base.y + R(dy * k))),
                                 float(R(base.z + R(dz * k)))};
    }
  }
}
GUEST_ROUTINE(kPowerBeamStepChainPointsAt, PowerBeam::StepChainPoints, guest::Thiscall);

namespace {

void BeamStep(X86Context& c, uint32_t self, uint32_t anchor, int32_t first, int32_t last, int32_t step, float dt,
              float length, bool floor) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const Vec3f a = memory::Ref<Vec3f>(anchor);
  StrandPoint& p = Point(self, first);
  // The anchored point gets the velocity that carries it to the anchor within dt, so its
  // neighbour's damping feels the pull. This has to be computed before the position is
  // overwritten.
  const double k = R(double(kBeamOne()) / dt);
  p.velocity = {float(R(R(double(a.x) - p.position.x) * k)), float(R(R(double(a.y) - p.position.y) * k)),
                float(R(R(double(a.z) - p.position.z) * k))};
  p.position = a;
  // Counts the points from first up to last, leaving last out: 5 for a walk from 0 to 5, and 4 for
  // one from 4 to 0.
  const int32_t n = std::abs((last - first) / step);
  // Each point carries an equal share of the mass. For mass 10, n = 5 and dt = 0.1 the share is 2
  // and the factor from force to velocity is 0.05.
  const double inverseMassStep = R(R(double(kBeamOne()) / R(double(Beam(self).mass) / n)) * dt);
  // n points have n - 1 gaps, so length 8 over 5 points rests at 2. For n = 1 the divisor is 0,
  // but the walk then has no point to move and the value goes unused.
  const double rest = R(double(length) / double(n - 1));
  PowerBeam::StepChainPoints(c, self, first, last, step, dt, float(rest), float(inverseMassStep), floor ? 1 : 0);
}

}  // namespace

// The hanging variant, with floor contact. The second address is not used; the walk is steered by
// the indices alone.
void PowerBeam::StepChain(X86Context& c, uint32_t self, uint32_t anchor, uint32_t, int32_t first, int32_t last,
                          int32_t step, float dt, float length) {
  BeamStep(c, self, anchor, first, last, step, dt, length, true);
}
GUEST_ROUTINE(kPowerBeamStepChainAt, PowerBeam::StepChain, guest::Thiscall);

// The same step without the floor query, used for the rope held at both ends.
void PowerBeam::StepChainNoFloor(X86Context& c, uint32_t self, uint32_t anchor, uint32_t, int32_t first,
                                 int32_t last, int32_t step, float dt, float length) {
  BeamStep(c, self, anchor, first, last, step, dt, length, false);
}
GUEST_ROUTINE(kPowerBeamStepChainNoFloorAt, PowerBeam::StepChainNoFloor, guest::Thiscall);

void PowerBeam::UpdateKind0(X86Context& c, uint32_t self, uint32_t frame, uint32_t, float dt) {
  guest::StackFrame local(c);
  const uint32_t anchor = local.Alloc(12);
  memory::Ref<Vec3f>(anchor) = memory::Ref<Vec3f>(frame + kBeamTranslation);
  // last is the count itself, one past the final point, so the far end is simulated too and hangs
  // free.
  StepChain(c, self, anchor, 0, 0, Beam(self).count, 1, dt, Beam(self).length);
}
GUEST_ROUTINE(kPowerBeamUpdateKind0At, PowerBeam::UpdateKind0, guest::Thiscall);

void PowerBeam::UpdateKind5(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // The first Update after StartKind5 only lays the points evenly from the frame's origin to the
  // end, at rest, and clears the mark. The passes run from the following Update on.
  if (Beam(self).layOut == 0) {
    UpdateKind5Passes(c, self, frame, end, dt);
    return;
  }
  const Vec3f o = memory::Ref<Vec3f>(frame + kBeamTranslation), e = memory::Ref<Vec3f>(end);
  const int32_t count = Beam(self).count;
  const double span = R(double(count) - double(kBeamOne()));
  for (int32_t i = 0; i < count; ++i) {
    const double t = R(double(i) / span);
    Point(self, i) = {{float(R(o.x + R(R(double(e.x) - o.x) * t))), float(R(o.y + R(R(double(e.y) - o.y) * t))),
                       float(R(o.z + R(R(double(e.z) - o.z) * t)))},
                      {}};
  }
  Beam(self).layOut = 0;
}
GUEST_ROUTINE(kPowerBeamUpdateKind5At, PowerBeam::UpdateKind5, guest::Thiscall);

// Sweeps from both sides, so that the pull of each end reaches the whole rope. Each sweep puts its
// first point on its anchor and leaves out its last, which keeps both ends fixed. Inner points go
// through both full sweeps with the full dt, so adding or dropping a sweep changes how far the
// rope sags.
void PowerBeam::UpdateKind5Passes(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt) {
  guest::StackFrame local(c);
  const uint32_t o = local.Alloc(12), d = local.Alloc(12);
  memory::Ref<Vec3f>(o) = memory::Ref<Vec3f>(frame + kBeamTranslation);
  const Vec3f a = memory::Ref<Vec3f>(o), e = memory::Ref<Vec3f>(end);
  memory::Ref<Vec3f>(d) = {float(fpu::Round(c, double(a.x) - e.x)), float(fpu::Round(c, double(a.y) - e.y)),
                           float(fpu::Round(c, double(a.z) - e.z))};
  // The rope's length follows the distance between its ends: slack 1.5 makes it one and a half
  // times that distance.
  const float length = float(fpu::Round(c, core::kVec3fLength(c, d) * double(Beam(self).slack)));
  const float shorter = float(fpu::Round(c, double(length) * double(kBeamEndPassFactor())));
  const int32_t count = Beam(self).count, q = count / 3;
  StepChainNoFloor(c, self, end, o, count - 1, 0, -1, dt, length);
  StepChainNoFloor(c, self, o, end, 0, count - 1, 1, dt, length);
  // Two more sweeps over about a third of the strand at each end, with a scaled length. With 10
  // points q is 3, so this one moves points 8 and 7 and the next one moves 1 and 2. The ends
  // already stand on their anchors, so their velocity becomes 0 here.
  StepChainNoFloor(c, self, end, o, count - 1, count - q - 1, -1, dt, shorter);
  StepChainNoFloor(c, self, o, end, 0, q, 1, dt, shorter);
}
GUEST_ROUTINE(kPowerBeamUpdateKind5PassesAt, PowerBeam::UpdateKind5Passes, guest::Thiscall);

// The duration must not be 0, since UpdateKind1 divides the elapsed time by it. The three random
// steps (amplitude, sign, shape) have a fixed order; swapping them changes the lash that a given
// generator state produces.
void PowerBeam::StartKind1(X86Context& c, uint32_t self, float a, float duration) {
  Beam(self).kind = 1;
  Beam(self).argument1 = a;
  Beam(self).duration1 = duration;
  Beam(self).elapsed1 = 0.0f;
  const float r = camera::kRandomFloat(c);
  // Single precision: the subtraction first, then the addition.
  float amplitude = r * kBeamLashSpread();
  amplitude = amplitude - kBeamLashBase();
  amplitude = amplitude + kBeamLashBase();
  Beam(self).amplitude1 = amplitude;
  // Bit 16 is set in half of the generator's states, so about half of the lashes get the factor
  // kBeamFlip.
  if (BeamRandomStep() & 0x10000) Beam(self).amplitude1 = Beam(self).amplitude1 * kBeamFlip();
  // Shifted down by kBeamHalf, so draws below that give a negative shape.
  Beam(self).shape1 = camera::kRandomFloat(c) - kBeamHalf();
}
GUEST_ROUTINE(kPowerBeamStartKind1At, PowerBeam::StartKind1, guest::Thiscall);

// Like kind 1, this needs a duration other than 0 and draws amplitude, sign and shape in that
// order. It leaves shape1 alone, which UpdateKind2 also reads.
void PowerBeam::StartKind2(X86Context& c, uint32_t self, float duration) {
  Beam(self).kind = 2;
  Beam(self).zero2 = 0.0f;
  Beam(self).duration2 = duration;
  const float r = camera::kRandomFloat(c);
  float amplitude = r * kBeamDirectSpread();
  amplitude = amplitude - kBeamFloorProbe();
  amplitude = amplitude + kBeamDirectSpread();
  Beam(self).amplitude2 = amplitude;
  if (BeamRandomStep() & 0x10000) Beam(self).amplitude2 = Beam(self).amplitude2 * kBeamFlip();
  Beam(self).elapsed2 = 0.0f;
  Beam(self).shape2 = camera::kRandomFloat(c) - kBeamHalf();
}
GUEST_ROUTINE(kPowerBeamStartKind2At, PowerBeam::StartKind2, guest::Thiscall);

void PowerBeam::StartKind3(uint32_t self, float radius, float speed, int32_t angle) {
  Beam(self).kind = 3;
  Beam(self).ringRadius = radius;
  Beam(self).ringSpeed = speed;
  // One wrap is added to a negative angle: -100 becomes 65434. An angle below -65534 is still
  // negative after it.
  Beam(self).ringAngle = angle < 0 ? angle + kBeamAngleWrap : angle;
}
GUEST_ROUTINE(kPowerBeamStartKind3At, PowerBeam::StartKind3, guest::Thiscall);

void PowerBeam::StartKind4(X86Context& c, uint32_t self, float radius, int32_t loops, uint32_t direction) {
  const int32_t g = loops >= 2 ? loops : 1;
  // Every loop needs a point of its own, or the loop before the last never reaches its end.
  if (Beam(self).count < g) {
    if (!beamKind4Logged.exchange(true))
      log::Print(log::kError, "powers: a strand of %d points cannot make %d loops; it keeps its shape",
                 Beam(self).count, g);
    return;
  }
  Beam(self).kind = 4;
  // UpdateKind4Loop divides by the radius, so it is held at 1 or more; a NaN also ends at 1.
  Beam(self).loopRadius = radius > kBeamOne() ? radius : kBeamOne();
  Beam(self).loops = g;
  const float dx = memory::LoadF32(direction), dy = memory::LoadF32(direction + 4);
  const double q = std::fabs(fpu::Round(c, fpu::Round(c, double(dx) * dx) + fpu::Round(c, double(dy) * dy)));
  // A direction too short to normalize is replaced by the unit vector (0, 1).
  if (q > double(kBeamTinyDirection())) {
    guest::StackFrame frame(c);
    const uint32_t copy = frame.Alloc(8), unit = frame.Alloc(8);
    memory::StoreF32(copy, dx);
    memory::StoreF32(copy + 4, dy);
    math::kVec2fNormalize(c, copy, unit);
    Beam(self).loopDirection[0] = memory::LoadF32(unit);
    Beam(self).loopDirection[1] = memory::LoadF32(unit + 4);
  } else {
    Beam(self).loopDirection[0] = 0.0f;
    Beam(self).loopDirection[1] = kBeamOne();
  }
  // Kind 4 carries velocities from step to step, so motion left over from the previous shape would
  // otherwise show up as a jolt in the loops.
  for (int32_t i = 0; i < Beam(self).count; ++i) Point(self, i).velocity = {};
}
GUEST_ROUTINE(kPowerBeamStartKind4At, PowerBeam::StartKind4, guest::Thiscall);

// Stores the address of the points, not a copy. UpdateKind6 reads them again on every Update, so
// the array must stay valid while this kind is active.
void PowerBeam::StartKind6(uint32_t self, int32_t repetitions, uint32_t points, int32_t pointCount) {
  Beam(self).kind = 6;
  Beam(self).repetitions = repetitions;
  Beam(self).outline = points;
  Beam(self).outlineCount = pointCount;
}
GUEST_ROUTINE(kPowerBeamStartKind6At, PowerBeam::StartKind6, guest::Thiscall);

// Orders by x, then by y when the two x values differ by less than the tolerance. UpdateKind6
// needs this left-to-right order for its outline.
uint8_t LessXYWithTolerance(uint32_t a, uint32_t b) {
  const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
  if (std::fabs(p.x - q.x) < kBeamSortTolerance()) return p.y < q.y ? 1 : 0;
  return p.x < q.x ? 1 : 0;
}
GUEST_ROUTINE(kLessXYWithToleranceAt, LessXYWithTolerance, guest::Cdecl);

// Draws a closed, pulsing ring whose centre circles the frame's origin at ringRadius. Points are
// placed directly and not simulated; their velocities are derived from the move.
void PowerBeam::UpdateKind3(X86Context& c, uint32_t self, uint32_t frame, uint32_t, float dt) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const Vec3f o = memory::Ref<Vec3f>(frame + kBeamTranslation);
  const double one = kBeamOne();
  const int32_t angle = Beam(self).ringAngle;
  const double s = std::sin(R(double(kBeamRingPhase()) * R(double(kBeamRingRate()) * angle)));
  // The sine makes the turning speed vary with the angle, and the lower bound keeps the factor
  // from falling below kBeamRingLeast.
  const double f = s > double(kBeamRingLeast()) ? s : double(kBeamRingLeast());
  const double raw = R(R(R(R(f * Beam(self).ringSpeed) * dt) + angle) + double(kBeamHalf()));
  // Converting an out-of-range double or a NaN to int is undefined in C++, so those cases are
  // given INT32_MIN explicitly.
  const int32_t g = (raw >= -2147483648.0 && raw < 2147483648.0 ? int32_t(raw) : INT32_MIN) % kBeamAngleWrap;
  Beam(self).ringAngle = g;
  const double radius = Beam(self).ringRadius;
  const double cx = R(o.x + R(radius * math::kCosAngle16(c, g))), cy = R(o.y + R(radius * math::kSinAngle16(c, g)));
  const int32_t count = Beam(self).count;
  const int32_t step = int32_t(R(R(double(kBeamTurn()) / count) + double(kBeamHalf())));
  // 0x7FFF is half of the wrap, so point 0 lies on the side of the ring opposite to its centre's
  // direction. That brings it back close to the frame's origin, and the ring seems to hang from
  // there.
  int32_t a2 = g + 0x7FFF;
  const double inv = R(one / dt);
  for (int32_t k = 1; k <= count; ++k) {
    // The wrap makes the last point use m = 0. For four points t runs 0.5, 0.75, 1, 0.25.
    const int32_t m = k % count;
    const double t = R(R(one + m) / count);
    const double c2 = math::kCosAngle16(c, a2), s2 = math::kSinAngle16(c, a2);
    const double pulse = std::sin(R(double(kBeamPulseRate()) * R(f + t)));
    // The radius swells and shrinks along the ring. Each point takes its own random draw, so the
    // outline flickers from step to step.
    const double rr = R(R(R(R(double(camera::kRandomFloat(c)) + one) * double(kBeamPulseSize())) * pulse) + radius);
    StrandPoint& p = Point(self, k - 1);
    const Vec3f fresh = {float(R(cx + R(rr * c2))), float(R(cy + R(rr * s2))), o.z};
    p.velocity = {float(R(R(double(fresh.x) - p.position.x) * inv)), float(R(R(double(fresh.y) - p.position.y) * inv)),
                  float(R(R(double(fresh.z) - p.position.z) * inv))};
    p.position = fresh;
    a2 = (a2 + step) % kBeamAngleWrap;
  }
}
GUEST_ROUTINE(kPowerBeamUpdateKind3At, PowerBeam::UpdateKind3, guest::Thiscall);

// Builds the convex outline of the given points in x and y, then winds the strand around it
// repetitions times, climbing as it goes. It runs in full on every Update and resizes the strand
// each time; frame, end and dt play no part.
void PowerBeam::UpdateKind6(X86Context& c, uint32_t self, uint32_t, uint32_t, float) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t input = Beam(self).outline;
  if (input == 0) return;
  // The local arrays hold 160 points; a set of fewer than two has no outline.
  const int32_t m = std::min(Beam(self).outlineCount, kBeamCoilInputs);
  if (m < 2) return;
  std::vector<Vec3f> p(kBeamCoilInputs, Vec3f{});
  for (int32_t i = 0; i < m; ++i) p[size_t(i)] = memory::Ref<Vec3f>(input + 12u * uint32_t(i));
  guest::StackFrame frame(c);
  const uint32_t a = frame.Alloc(12), b = frame.Alloc(12);
  std::stable_sort(p.begin(), p.begin() + m, [&](const Vec3f& x, const Vec3f& y) {
    memory::Ref<Vec3f>(a) = x;
    memory::Ref<Vec3f>(b) = y;
    return LessXYWithTolerance(a, b) != 0;
  });
  std::vector<Vec3f> h(kBeamCoilOutline, Vec3f{});
  // Negative for a counterclockwise turn from s over t to e: (0,0), (1,0), (2,1) gives -1. push
  // drops the middle point of such a turn, so the outline runs clockwise.
  auto turn = [&](const Vec3f& s, const Vec3f& t, const Vec3f& e) {
    return R(R(R(double(e.x) - t.x) * R(double(t.y) - s.y)) - R(R(double(t.x) - s.x) * R(double(e.y) - t.y)));
  };
  int32_t n = 2;
  h[0] = p[0], h[1] = p[1];
  auto push = [&](const Vec3f& q) {
    while (n > 1 && turn(h[size_t(n - 2)], h[size_t(n - 1)], q) < double(kBeamTurnTolerance())) --n;
    h[size_t(n++)] = q;
  };
  // First chain, left to right along the upper side. For the unit square, sorted (0,0), (0,1),
  // (1,0), (1,1), the point (1,0) is pushed and then dropped when (1,1) arrives, leaving three
  // points, given a tolerance between -1 and 1.
  for (int32_t i = 2; i < m; ++i) push(p[size_t(i)]);
  // The second chain starts again at the rightmost point and returns along the lower side to p[0],
  // which closes the outline. The unit square ends as (0,0), (0,1), (1,1), (1,1), (1,0), (0,0), so
  // n is 6.
  h[size_t(n)] = p[size_t(m - 1)];
  h[size_t(n + 1)] = p[size_t(m - 2)];
  n += 2;
  for (int32_t i = m - 3; i >= 0; --i) push(p[size_t(i)]);
  const int32_t repetitions = Beam(self).repetitions;
  // The request may be cut to the point limit or fail altogether, so n * repetitions is not a
  // valid bound for the writes below.
  BuildPoints(c, self, n * repetitions);
  // The fill stops at the points the strand holds.
  const int32_t count = Beam(self).count;
  double rise = 0.0;
  for (int32_t r = 0; r < repetitions; ++r) {
    for (int32_t k = 0; k < n; ++k) {
      const int32_t i = r * n + k;
      if (i < count) {
        Point(self, i).position = h[size_t(k)];
        Point(self, i).position.z = float(R(double(h[size_t(k)].z) + rise));
      }
      // The height grows with every point and not once per turn, so the winding is a continuous
      // spiral. With n = 6, the second turn starts 6 * kBeamCoilRise above the first.
      rise = R(rise + double(kBeamCoilRise()));
    }
  }
}
GUEST_ROUTINE(kPowerBeamUpdateKind6At, PowerBeam::UpdateKind6, guest::Thiscall);

// Queues one line per pair of neighbouring points and, if asked, sprites spaced along them. The
// colour holds red in its lowest byte, then green and blue; the top byte goes to the lines as
// their fourth component.
void PowerBeam::Draw(X86Context& c, uint32_t self, uint32_t colour, uint8_t withSprites, float spriteAlpha) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // Any negative alpha selects the default.
  if (spriteAlpha < 0.0f) spriteAlpha = kBeamDefaultAlpha();
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), gap = frame.Alloc(12);
  // Kept across segments, so the sprite spacing also holds around corners and on segments shorter
  // than the spacing. It starts at the world origin, and a sprite that close to the origin is left
  // out at first.
  Vec3f last = {};
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (int32_t k = 0; k + 1 < Beam(self).count; ++k) {
    const Vec3f p0 = Point(self, k).position, p1 = Point(self, k + 1).position;
    effects::kQueueLine(c, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, colour, colour >> 8, colour >> 16, colour >> 24, colour,
                   colour >> 8, colour >> 16, colour >> 24, kBeamLineValue);
    if (withSprites == 0) continue;
    memory::Ref<Vec3f>(d) = {float(R(double(p1.x) - p0.x)), float(R(double(p1.y) - p0.y)),
                             float(R(double(p1.z) - p0.z))};
    const double length = core::kVec3fLength(c, d);
    // Skips coincident points and NaN lengths, for which the inverse below would be unusable.
    if (!(length > 0.0)) continue;
    const double inverse = R(double(kBeamOne()) / length);
    const Vec3f dv = memory::Ref<Vec3f>(d);
    double s = 0.0;
    do {
      const double k2 = R(inverse * s);
      const Vec3f pos = {float(R(p0.x + R(dv.x * k2))), float(R(p0.y + R(dv.y * k2))), float(R(p0.z + R(dv.z * k2)))};
      memory::Ref<Vec3f>(gap) = {float(R(double(pos.x) - last.x)), float(R(double(pos.y) - last.y)),
                                 float(R(double(pos.z) - last.z))};
      // The walk goes in steps of kBeamSpriteStep, but a sprite is queued only once the position
      // is more than kBeamSpriteSpacing from the last one queued.
      if (core::kVec3fLength(c, gap) > double(kBeamSpriteSpacing())) {
        const double alpha = R(double(spriteAlpha) * double(kBeamAlphaScale()));
        audio::kQueueSprite(c, pos.x, pos.y, pos.z, kBeamSpriteDepth(), kBeamSpriteSize(), int32_t(r), int32_t(g),
                         int32_t(b), alpha >= -2147483648.0 && alpha < 2147483648.0 ? int32_t(alpha) : INT32_MIN,
                         memory::Load32(kBeamSprite), 0, 2);
        last = pos;
      }
      s = R(s + double(kBeamSpriteStep()));
    } while (s < length);
  }
}
GUEST_ROUTINE(kPowerBeamDrawAt, PowerBeam::Draw, guest::Thiscall);

namespace {

// Point 0 follows the origin; the result is 1 / dt.
double BeamLashRoot(X86Context& c, uint32_t self, const Vec3f& o, float dt) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const double inv = R(double(kBeamOne()) / dt);
  StrandPoint& p = Point(self, 0);
  p.velocity = {float(R(R(double(o.x) - p.position.x) * inv)), float(R(R(double(o.y) - p.position.y) * inv)),
                float(R(R(double(o.z) - p.position.z) * inv))};
  p.position = o;
  return inv;
}

// The whole number of waves, never below 1 because callers divide by it: 3.7 gives 3, 1.9 gives 1,
// and an out-of-range product becomes INT32_MIN and then 1 as well.
int32_t BeamWaves(X86Context& c, double a) {
  const double w = fpu::Round(c, double(kBeamWaveCount()) * a);
  const int32_t n = w >= -2147483648.0 && w < 2147483648.0 ? int32_t(w) : INT32_MIN;
  return n < 2 ? 1 : n;
}

// Places a point directly and records the velocity that the move implies. When the lash ends and
// kind 0 takes over, the simulated rope continues with that motion.
void BeamMoveTo(X86Context& c, uint32_t self, int32_t i, const Vec3f& fresh, double inv) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  StrandPoint& p = Point(self, i);
  p.velocity = {float(R(R(double(fresh.x) - p.position.x) * inv)), float(R(R(double(fresh.y) - p.position.y) * inv)),
                float(R(R(double(fresh.z) - p.position.z) * inv))};
  p.position = fresh;
}

}  // namespace

// The arcing lash: the strand reaches out horizontally towards the end while a wave travels along
// it and a bow bends it sideways. Each Update computes all points afresh from the elapsed share r
// of the duration.
void PowerBeam::UpdateKind1(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const Vec3f o = memory::Ref<Vec3f>(frame + kBeamTranslation), e = memory::Ref<Vec3f>(end);
  const double one = kBeamOne();
  const double inv = BeamLashRoot(c, self, o, dt);
  const double r = R(double(Beam(self).elapsed1) / Beam(self).duration1);
  const double shape = Beam(self).shape1;
  // The fourth power holds the wave term back until late in the lash: at r = 0.5 it is still only
  // 0.0625.
  const double a = R(R(R(R(double(kBeamFloorProbe()) * shape) + double(kBeamWaveBase())) * R(R(R(r * r) * r) * r)) +
                     double(kBeamWaveLeast()));
  guest::StackFrame local(c);
  const uint32_t v = local.Alloc(12), h = local.Alloc(12), side = local.Alloc(12), unit = local.Alloc(12);
  memory::Ref<Vec3f>(v) = {float(R(double(e.x) - o.x)), float(R(double(e.y) - o.y)), float(R(double(e.z) - o.z))};
  const double len = core::kVec3fLength(c, v);
  double reach = R(R(len * r) * double(kBeamReachScale()));
  const double most = R(len + double(kBeamDirectSpread()));
  // The reach may overshoot the end by kBeamDirectSpread at most.
  if (reach > most) reach = most;
  const int32_t waves = BeamWaves(c, a);
  const double amp = R(R(R(double(kBeamAmplitudeShape()) * shape) + double(kBeamAmplitudeBase())) * R(len / waves));
  // The heading is flattened to the ground plane, and the side vector is its right angle there.
  // The end's height therefore counts only through len; the points stay around the origin's own
  // height.
  memory::Ref<Vec3f>(h) = {float(R(double(e.x) - o.x)), float(R(double(e.y) - o.y)), 0.0f};
  math::kVec3fNormalize(c, h, h);
  const Vec3f hv = memory::Ref<Vec3f>(h);
  memory::Ref<Vec3f>(side) = {hv.y, -hv.x, 0.0f};
  math::kVec3fNormalize(c, side, unit);
  const Vec3f s = memory::Ref<Vec3f>(unit);
  const double amplitude = Beam(self).amplitude1;
  const int32_t count = Beam(self).count;
  for (int32_t i = 1; i < count; ++i) {
    // Point 1 already stands at 2 / count, and the last point at exactly 1, the full reach.
    const double t = R(R(double(i) + one) / count);
    const double bend = std::sin(R(R(double(kBeamBendRate()) * t) * t));
    const double p = R(t * reach);
    // Moves the wave's weight from root to tip over the lash. At t = 0.8 it is 0.2 when r is 0 and
    // 0.8 when r is 1.
    const double blend = R(R(one - t) + R(r * R(t - R(one - t))));
    const double up = R(R(R(amp * blend)) * std::sin(R(a * t)));
    const double lift =
        R(R(R(shape * std::sin(R(double(kBeamPulseRate()) * R(r + t)))) * double(kBeamLiftScale())) + one);
    const Vec3f fresh = {float(R(R(o.x + R(hv.x * p)) + R(R(s.x * amplitude) * bend))),
                         float(R(R(o.y + R(hv.y * p)) + R(R(s.y * amplitude) * bend))),
                         float(R(R(R(o.z + R(hv.z * p)) + R(one * up)) + R(R(s.z * amplitude) * bend)) + lift)};
    BeamMoveTo(c, self, i, fresh, inv);
  }
  // Time advances after the points are placed. With duration 0.5 and dt 0.25 the lash is drawn at
  // r = 0 and r = 0.5, and then kind 0 takes over.
  Beam(self).elapsed1 = float(R(double(Beam(self).elapsed1) + dt));
  if (Beam(self).elapsed1 >= Beam(self).duration1) Beam(self).kind = 0;
}
GUEST_ROUTINE(kPowerBeamUpdateKind1At, PowerBeam::UpdateKind1, guest::Thiscall);

// The direct lash: unlike kind 1 it follows the full direction to the end, height included, with a
// wave to the side and a shallow bow at right angles to both.
void PowerBeam::UpdateKind2(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const Vec3f o = memory::Ref<Vec3f>(frame + kBeamTranslation), e = memory::Ref<Vec3f>(end);
  const double one = kBeamOne();
  const double inv = BeamLashRoot(c, self, o, dt);
  const double f = R(double(Beam(self).elapsed2) / Beam(self).duration2);
  const double shape = Beam(self).shape2;
  const double a =
      R(R(R(R(double(kBeamFloorProbe()) * shape) + double(kBeamWaveDirect())) * f) + double(kBeamWaveBase()));
  guest::StackFrame local(c);
  const uint32_t v = local.Alloc(12), u = local.Alloc(12), side = local.Alloc(12), unit = local.Alloc(12);
  memory::Ref<Vec3f>(v) = {float(R(double(e.x) - o.x)), float(R(double(e.y) - o.y)), float(R(double(e.z) - o.z))};
  const double len = core::kVec3fLength(c, v);
  // Grows evenly with time, and at the full duration it would pass the end by kBeamDirectSpread.
  const double reach = R(f * R(double(kBeamDirectSpread()) + len));
  const int32_t waves = BeamWaves(c, a);
  // The amplitude's factor is the one kind 1's start draws (+56), as the record keeps it.
  const double amp = R(R(reach / waves) * R(R(R(double(kBeamHalf()) + Beam(self).shape1) + one) *
                                             double(kBeamAmplitudeShape())));
  math::kVec3fNormalize(c, v, u);
  const Vec3f uv = memory::Ref<Vec3f>(u);
  const double k1 = one;
  // The cross product of the heading with the vertical axis. For the heading (1,0,0) the side is
  // (0,-1,0), and n below comes out as (0,0,1), upwards.
  memory::Ref<Vec3f>(side) = {float(R(R(uv.y * k1) - R(uv.z * 0.0))), float(R(R(uv.z * 0.0) - R(uv.x * k1))),
                              float(R(R(uv.x * 0.0) - R(uv.y * 0.0)))};
  math::kVec3fNormalize(c, side, unit);
  const Vec3f sv = memory::Ref<Vec3f>(unit);
  const Vec3f n = {float(R(R(double(sv.y) * uv.z) - R(double(sv.z) * uv.y))),
                   float(R(R(double(sv.z) * uv.x) - R(double(sv.x) * uv.z))),
                   float(R(R(double(sv.x) * uv.y) - R(double(sv.y) * uv.x)))};
  const int32_t count = Beam(self).count;
  for (int32_t i = 1; i < count; ++i) {
    const double t = R(R(double(i) + one) / count);
    const double l = R(R(R(R(shape * double(kBeamFloorProbe())) + double(kBeamDirectSpread())) * t) *
                       double(kBeamRingPhase()));
    const double b = R(std::sin(l) * double(kBeamHalf()));
    const double w = R(R(double(kBeamSideScale()) * amp) * std::sin(R(a * t)));
    const double p = R(t * reach);
    const Vec3f fresh = {float(R(R(R(sv.x * w) + R(R(uv.x * p) + o.x)) + R(n.x * b))),
                         float(R(R(R(sv.y * w) + R(R(uv.y * p) + o.y)) + R(n.y * b))),
                         float(R(R(R(sv.z * w) + R(R(uv.z * p) + o.z)) + R(n.z * b)))};
    BeamMoveTo(c, self, i, fresh, inv);
  }
  Beam(self).elapsed2 = float(R(double(Beam(self).elapsed2) + dt));
  if (Beam(self).elapsed2 >= Beam(self).duration2) Beam(self).kind = 0;
}
GUEST_ROUTINE(kPowerBeamUpdateKind2At, PowerBeam::UpdateKind2, guest::Thiscall);

void PowerBeam::UpdateKind4(X86Context& c, uint32_t self, uint32_t frame, uint32_t, float dt) {
  // The loops use separate runs of points, but the shake in one can reach into its neighbours, so
  // their order affects the result.
  for (int32_t g = 0; g < Beam(self).loops; ++g) UpdateKind4Loop(c, self, frame, g, dt);
}
GUEST_ROUTINE(kPowerBeamUpdateKind4At, PowerBeam::UpdateKind4, guest::Thiscall);

// Shapes one run of points into a hanging loop that starts at the frame's origin. Places are
// computed anew from a circle on each step; the stored velocity only shifts a point away from it
// and so acts as a lagging sway.
void PowerBeam::UpdateKind4Loop(X86Context& c, uint32_t self, uint32_t frame, int32_t g, float dt) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const double one = kBeamOne();
  const Vec3f o = memory::Ref<Vec3f>(frame + kBeamTranslation), x = memory::Ref<Vec3f>(frame),
              z = memory::Ref<Vec3f>(frame + 24);
  const double radius = Beam(self).loopRadius;
  const int32_t loops = Beam(self).loops, count = Beam(self).count;
  const int32_t q = count / loops;
  const Vec3f centre = {float(R(o.x - R(x.x * radius))), float(R(o.y - R(x.y * radius))),
                        float(R(o.z - R(x.z * radius)))};
  const double inv = R(one / dt);
  const int32_t start = g * q;
  // The last loop takes the remainder: 10 points in 3 loops give runs of 3, 3 and 4, starting at
  // 0, 3 and 6.
  const int32_t size = g == loops - 1 ? q + count % loops : q;
  const int32_t end = start + size;
  guest::StackFrame local(c);
  const uint32_t anchor = local.Alloc(12);
  {
    const Vec3f p = Point(self, start).position;
    memory::Ref<Vec3f>(anchor) = {float(R(R(double(o.x) - p.x) * inv)), float(R(R(double(o.y) - p.y) * inv)),
                                  float(R(R(double(o.z) - p.z) * inv))};
    const double l = core::kVec3fLength(c, anchor);
    // The speed of the anchor is capped with its direction kept, so a sudden jump of the frame
    // does not fling the loop away.
    if (l > double(kBeamAnchorSpeed())) {
      const double k = R(double(kBeamAnchorSpeed()) / l);
      const Vec3f a = memory::Ref<Vec3f>(anchor);
      memory::Ref<Vec3f>(anchor) = {float(R(a.x * k)), float(R(a.y * k)), float(R(a.z * k))};
    }
    Point(self, start).position = o;
  }
  const Vec3f av = memory::Ref<Vec3f>(anchor);
  // Later loops hang lower: for three loops the weights are 4/3, 5/3 and 2.
  const double w = R(one + R(R(double(g) + one) / loops));
  const int32_t step = int32_t(R(R(double(kBeamTurn()) / size) + double(kBeamHalf())));
  // 0xBFFE is about three quarters of a turn, where the circle passes through the frame's origin.
  // The start point already stands there, so the walk begins one step further on.
  int32_t a = step + 0xBFFE;
  for (int32_t j = start + 1; j != end; ++j) {
    const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
    const double rc = R(radius * cs), rs = R(radius * sn);
    Vec3f circle = {float(R(R(centre.x - R(z.x * rc)) - R(x.x * rs))), float(R(R(centre.y - R(z.y * rc)) - R(x.y * rs))),
                    float(R(R(centre.z - R(z.z * rc)) - R(x.z * rs)))};
    // Stretches the loop downwards in proportion to the drop below the origin. With kBeamHalf as
    // 0.5, a point 4 below it and a weight of 4/3, dz is about 2.67 more.
    const double dz = R(R(double(kBeamHalf()) * R(double(o.z) - circle.z)) * w);
    circle.z = float(R(circle.z - dz));
    StrandPoint& p = Point(self, j);
    const double drag = kBeamLoopDrag();
    p.velocity = {float(R(p.velocity.x * drag)), float(R(p.velocity.y * drag)), float(R(p.velocity.z * drag))};
    // Lower points lag further behind the anchor's movement; a point level with the origin does
    // not lag.
    const double pull = R(R(dz / radius) * double(kBeamPulseSize()));
    p.velocity = {float(R(p.velocity.x - R(av.x * pull))), float(R(p.velocity.y - R(av.y * pull))),
                  float(R(p.velocity.z - R(av.z * pull)))};
    // Runs before the position is computed, so that the impulse shows in this step.
    UpdateKind4Shake(c, self, j);
    StrandPoint& s = Point(self, j);
    s.velocity.z = float(R(s.velocity.z - R(double(float(GravityValue)) * dt)));
    // Starts from the circle and not from the old position, so the offsets do not add up over
    // time.
    s.position = {float(R(circle.x + R(double(s.velocity.x) * dt))), float(R(circle.y + R(double(s.velocity.y) * dt))),
                  float(R(circle.z + R(double(s.velocity.z) * dt)))};
    a = (a + step) % kBeamAngleWrap;
  }
}
GUEST_ROUTINE(kPowerBeamUpdateKind4LoopAt, PowerBeam::UpdateKind4Loop, guest::Thiscall);

// Gives point j a random push that fades out over four neighbours on either side. Neighbours not
// yet placed feel it in this step, the earlier ones in the next.
void PowerBeam::UpdateKind4Shake(X86Context& c, uint32_t self, int32_t j) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // Bit 22 is set in half of the states, so about half of the calls do nothing beyond stepping the
  // generator.
  if (BeamRandomStep() & 0x400000) return;
  const double one = kBeamOne();
  double v[3];
  // Draws a point in a cube and repeats until it lies in the unit sphere, so that no direction is
  // favoured. Draws of 0.9 three times give 0.8 each and a sum of 1.92, which is rejected. The
  // number of draws varies.
  do {
    for (double& k : v) k = R(R(double(kBeamTwo()) * double(camera::kRandomFloat(c))) - one);
  } while (R(R(R(v[0] * v[0]) + R(v[1] * v[1])) + R(v[2] * v[2])) > one);
  double impulse[3];
  for (int k = 0; k < 3; ++k) impulse[k] = R(v[k] * double(kBeamShake()));
  auto add = [&](int32_t i) {
    StrandPoint& p = Point(self, i);
    p.velocity = {float(R(p.velocity.x + impulse[0])), float(R(p.velocity.y + impulse[1])),
                  float(R(p.velocity.z + impulse[2]))};
  };
  add(j);
  const int32_t count = Beam(self).count;
  // The halving comes first, and at k = 0 both calls hit j. So j receives its full push plus two
  // halves, twice the impulse, while the neighbours get 1/4, 1/8, 1/16 and 1/32.
  for (int32_t k = 0; k <= 4; ++k) {
    for (double& i : impulse) i = R(i * double(kBeamHalf()));
    // Bounded by the whole strand and not by the loop, so the push crosses from one loop into the
    // next.
    if (j - k >= 0) add(j - k);
    if (j + k < count) add(j + k);
  }
}
GUEST_ROUTINE(kPowerBeamUpdateKind4ShakeAt, PowerBeam::UpdateKind4Shake, guest::Thiscall);

}  // namespace powers
