// Power 17: the punching dash of hero 3. A missing start animation counts as one of length 0
// and ends the power on its next update; a missing end animation still ends it.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power17.h"
#include "title/powers/power18.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP17KeyName = 0x1BB500, kP17NameB = 0x1BEE0C, kP17NameC = 0x1BF0A0;
constexpr uint32_t kP17StartAlt = 0x1BF0E4, kP17Start = 0x1BF0CC, kP17Dash = 0x1BF100, kP17EndAnimation = 0x1BCD70;
constexpr uint32_t kP17StartSound = 0x1E4214, kP17LoopSound = 0x1E4218;
constexpr uint32_t kP17NodeTemplate = 0x44D4A0, kP17TrailTemplate = 0x44D550, kP17HandCore = 0x44D4F8,
                   kP17HandSpray = 0x44D5A8, kP17BurstTemplate = 0x44D600, kP17SparkTemplate = 0x2C1EA0;
constexpr uint32_t kP17PlayerCount = 0x2C2F8C;
constexpr guest::ImageConstant<float, 0x1B3D70> kP17One;
// Also used in CheckHits as the weight between the two hand points, so a change here moves the hit
// probe as well as the animation blend.
constexpr guest::ImageConstant<float, 0x1B4990> kP17StartBlend;
constexpr guest::ImageConstant<float, 0x1B4A20> kP17DashBlend;
constexpr guest::ImageConstant<float, 0x1BF068> kP17SpeedScale;
constexpr guest::ImageConstant<float, 0x1B4948> kP17StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B4788> kP17HandSpeed;
// Has two uses: the distance of the middle trail point from node 2 in Update, and the loop limit
// in P17Trail.
constexpr guest::ImageConstant<float, 0x1B4FD4> kP17TrailOffset;
constexpr guest::ImageConstant<float, 0x1B4994> kP17TrailExtend2;
constexpr guest::ImageConstant<float, 0x1B8528> kP17TrailExtend3;
constexpr guest::ImageConstant<float, 0x1B49C0> kP17TrailSpacing;
constexpr guest::ImageConstant<float, 0x1BF06C> kP17QueryRadius;
constexpr guest::ImageConstant<float, 0x1B47FC> kP17QueryValue;
constexpr guest::ImageConstant<float, 0x1B3D48> kP17ProbeGrowth;
constexpr guest::ImageConstant<float, 0x1BF070> kP17ProbeBase;
constexpr guest::ImageConstant<float, 0x1B479C> kP17StepSeconds;
constexpr guest::ImageConstant<float, 0x1B49F4> kP17DamageScale;
constexpr guest::ImageConstant<float, 0x1B4A6C> kP17ImpactAhead;
constexpr guest::ImageConstant<float, 0x1B4A58> kP17ImpactRise;
constexpr guest::ImageConstant<float, 0x1B4A24> kP17RumbleStrength;
constexpr guest::ImageConstant<float, 0x1BEE28> kP17BurstDensity;
constexpr guest::ImageConstant<float, 0x1B4944> kP17BurstScale;
constexpr guest::ImageConstant<float, 0x1B4B34> kP17BurstSpeed;
// The same image words under the roles the burst gives them.
constexpr guest::ImageConstant<float, 0x1B49F4> kP17BurstFloor;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP17BurstLift;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP17ImpactSize;
constexpr uint32_t kP17AnimationPlayer = 164;
constexpr uint32_t kP17PlayerIndex = 872;
// Counted from construction, not from the start of the dash, so a longer start animation leaves a
// shorter dash.
constexpr int32_t kP17DashTicks = 120;
constexpr int32_t kP17HitsAfter = 30;
// Tested against the global tick, so hit checks fall on multiples of ten whatever tick the power
// started on.
constexpr int32_t kP17HitEvery = 10;

Power17Instance& P17(uint32_t self) { return memory::Ref<Power17Instance>(self); }
// The world position of node n of the hero's model.
Vec3f P17Node(X86Context& c, uint32_t hero, int32_t node) {
  // The routines called here work on guest addresses, so the point travels through a block in a
  // guest stack frame and is copied out before the frame goes out of scope.
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  // Cleared first, so that the block never holds leftover stack contents.
  memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 0.0f};
  const uint32_t part = PowerCallSlot(c, hero, 38);
  const uint32_t model = PowerCallSlot(c, part, 1);
  // Copied by value, so the slot call for the heading that follows can't change the position
  // already read.
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, 1));
  const int32_t heading = int32_t(PowerCallSlot(c, hero, 3));
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, hero + kP17AnimationPlayer, node, out, 0, 1.0f);
  return memory::Ref<Vec3f>(out);
}
void P17EmitAt(X86Context& c, uint32_t templ, const Vec3f& p, const Vec3f& v) {
  guest::StackFrame frame(c);
  const uint32_t pa = frame.Alloc(12), va = frame.Alloc(12);
  memory::Ref<Vec3f>(pa) = p;
  memory::Ref<Vec3f>(va) = v;
  script::kEmit(c, templ, pa, va, 0.0f);
}
Vec3f P17Unit(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  const uint32_t a = frame.Alloc(12);
  memory::Ref<Vec3f>(a) = v;
  // Normalizes in place: the result is read back from a, and the contents of the second block are
  // ignored.
  math::kVec3fNormalize(c, a, frame.Alloc(12));
  return memory::Ref<Vec3f>(a);
}
// The spray of one hand: L pairs of particles in the group placed at the hand.
void P17HandSpray(X86Context& c, uint32_t self, uint32_t group, const Vec3f& at, int32_t level, bool coreFirst) {
  const uint32_t hero = P17(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), v = frame.Alloc(12), q = frame.Alloc(12);
  const Vec3f zero = {0.0f, 0.0f, 0.0f};
  components::kBeginParticleGroup(c, group);
  // Each pass emits one core and one spray particle, so level 3 gives three pairs; a level of 0 or
  // less opens and closes the group without emitting.
  for (int32_t i = 0; i < level; ++i) {
    for (uint32_t k = 0; k < 48; k += 4) memory::Store32(m + k, 0);
    math::kMatrix43SetRotationZ(c, m, at.x, at.y, at.z, int32_t(PowerCallSlot(c, hero, 3)));
    components::kSetParticleGroupTransform(c, group, m);
    // coreFirst settles whether the core goes out before or after the two random draws. Update
    // passes false for node 0 and true for node 1, so the two hands differ in this order alone.
    if (coreFirst) P17EmitAt(c, kP17HandCore, zero, zero);
    kRandomInUnitSphere(c, self, v);
    // v becomes the spray's velocity and is scaled; q is its start position and stays as drawn.
    memory::Ref<Vec3f>(v) = PowerScaled(c, memory::Ref<Vec3f>(v), double(kP17HandSpeed()));
    kRandomInUnitSphere(c, self, q);
    if (!coreFirst) P17EmitAt(c, kP17HandCore, zero, zero);
    script::kEmit(c, kP17HandSpray, q, v, 0.0f);
  }
  components::kEndParticleGroup(c, group);
}
// A trail of points from the last point towards the new one.
void P17Trail(X86Context& c, const Vec3f& from, const Vec3f& to, const Vec3f& v, const Vec3f* also) {
  // Only the direction comes from the new point. The number of points and their spacing are
  // constants, so the trail's length doesn't follow the distance covered.
  const Vec3f a = P17Unit(c, PowerDifference(c, to, from));
  const double one = kP17One(), spacing = kP17TrailSpacing(), bound = kP17TrailOffset();
  double j = one;
  // The body runs before the test, so at least one point is emitted. With a limit of 4, for
  // example, j takes the values 1, 2 and 3.
  do {
    P17EmitAt(c, kP17NodeTemplate, PowerAddScaled(c, from, a, fpu::Round(c, j * spacing)), v);
    // Repeated at the same place for each trail point; a null pointer leaves it out, as for the
    // second arm.
    if (also) P17EmitAt(c, kP17TrailTemplate, *also, v);
    j = fpu::Round(c, j + one);
  } while (bound > j);
}

}  // namespace

void EmitImpactBurst(X86Context& c, float x, float y, float z, float vx, float vy, float vz, float size) {
  // Rounding after each operation is part of the result, so regrouping the products can change the
  // last bits and, through the loop below, the number of particles.
  double count = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(size) * size) * size) * double(kP17BurstDensity()));
  if (double(kP17BurstFloor()) > count) count = kP17BurstFloor();
  // Written as a negation so that a NaN count also leaves here; a plain count <= 0 test would let
  // it through.
  if (!(count > 0.0)) return;
  const double one = kP17One(), scale = kP17BurstScale();
  // Draws three coordinates and starts again while their squared length exceeds one, which drops
  // the corners of the cube and leaves points inside the ball. The number of random draws
  // therefore varies from call to call.
  auto ballPoint = [&]() {
    double p[3];
    do {
      for (double& v : p) v = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * scale) - one);
    } while (fpu::Round(c, fpu::Round(c, fpu::Round(c, p[0] * p[0]) + fpu::Round(c, p[1] * p[1])) +
                        fpu::Round(c, p[2] * p[2])) > one);
    return Vec3f{float(p[0]), float(p[1]), float(p[2])};
  };
  const Vec3f origin = {x, y, z};
  const double m = kP17BurstSpeed();
  // A fractional count is in effect rounded up: 2.5 runs the passes i = 0, 1 and 2. Each pass
  // emits seven particles: one burst particle and two sets of three sparks.
  for (double i = 0.0; i < count; i = fpu::Round(c, i + one)) {
    Vec3f p = PowerAddScaled(c, origin, ballPoint(), size);
    const Vec3f w = PowerScaled(c, ballPoint(), scale);
    P17EmitAt(c, kP17BurstTemplate, p, w);
    // Moves the sparks a little away from the burst particle; this offset doesn't grow with size,
    // unlike the first one.
    p = PowerAddScaled(c, p, ballPoint(), double(kP17BurstFloor()));
    // Subtracting the given direction throws the sparks against it. The z component gets one more
    // factor than x and y.
    const Vec3f w2 = {float(fpu::Round(c, fpu::Round(c, double(w.x) - vx) * m)),
                      float(fpu::Round(c, fpu::Round(c, double(w.y) - vy) * m)),
                      float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(w.z) - vz) * double(kP17BurstLift())) * m))};
    for (int k = 0; k < 3; ++k) P17EmitAt(c, kP17SparkTemplate, p, w2);
    // The second set of sparks starts at the same point with the exact opposite velocity.
    const Vec3f back = {-w2.x, -w2.y, -w2.z};
    for (int k = 0; k < 3; ++k) P17EmitAt(c, kP17SparkTemplate, p, back);
  }
}
// A free function, hence Cdecl; the methods below are bound as Thiscall with self as the object.
GUEST_ROUTINE(kPower17EmitImpactBurstAt, EmitImpactBurst, guest::Cdecl);

uint32_t Power17::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 17, 3, kP17KeyName, kP17NameB, kP17NameC);
  PowerDescriptor& d = Descriptor(self);
  // Set after the base constructor, so that this class's table is the one that remains.
  d.vtable = kPower17Vtable;
  const uint8_t flags[6] = {0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) d.flags[i] = flags[i];
  return self;
}
GUEST_ROUTINE(kPower17ConstructAt, Power17::Construct, guest::Thiscall);

uint32_t Power17::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power17Instance));
  if (at == 0) return 0;
  // The instance constructor takes its arguments in another order than this method, and self is
  // passed on as the descriptor. A mix-up would compile, because most of them are plain 32-bit
  // integers.
  return Power17Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower17CreateInstanceAt, Power17::CreateInstance, guest::Thiscall);

// Sets the two ticks that steer Update: dashTick, when the start animation is over, and word36,
// when the power ends. The position argument is ignored.
uint32_t Power17Instance::Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t, int32_t level,
                                    uint32_t hero, uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power17Instance& p = P17(self);
  p.base.vtable = kPower17InstanceVtable;
  p.facing = {0.0f, 0.0f, 0.0f};
  p.groups[0] = p.groups[1] = 0;
  p.trail2 = p.trail3 = {0.0f, 0.0f, 0.0f};
  p.loopSound = -1;
  p.heading = p.startHeading = uint16_t(heading);
  // The particle groups are not created until the dash begins; this flag tells Update that it
  // still has to do so.
  p.groupsPending = 1;
  p.base.kind = 7;
  // With construction at tick 2000 and a start animation of 40 ticks, dashTick is 2040 and the end
  // tick 2120, so Update moves the hero on ticks 2041 to 2119.
  p.base.word36 = uint32_t(state::GameTick + kP17DashTicks);
  const uint32_t start = PowerPackItem(c, hero, memory::Load8(hero + kHeroVariant) != 0 ? kP17StartAlt : kP17Start);
  if (start == 0) {
    // No start animation: length 0, and the power ends on its next update.
    P17(self).dashTick = P17(self).base.startTick;
    P17(self).base.word36 = uint32_t(P17(self).base.startTick);
    return self;
  }
  animation::kAnimationPlayerPushBlended(c, hero + kP17AnimationPlayer, start, kP17StartBlend(), 0x806);
  // The fraction of the length is dropped, because Update compares dashTick with whole ticks for
  // equality.
  P17(self).dashTick = P17(self).base.startTick + fpu::Truncate(animation::kAnimationLength(c, start));
  kPowerAimAlongOwnerFacing(c, self);
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP17StartSound)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower17InstanceConstructAt, Power17Instance::Construct, guest::Thiscall);

void Power17Instance::Destruct(X86Context& c, uint32_t self) {
  // Puts this class's table back first, so that virtual calls made during teardown resolve at this
  // level before the base destructor takes over.
  P17(self).base.vtable = kPower17InstanceVtable;
  if (P17(self).loopSound != 0) script::kStopSound(c, P17(self).loopSound);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower17InstanceDestructAt, Power17Instance::Destruct, guest::Thiscall);

uint32_t Power17Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well. The address returned is then just a number and
  // must not be dereferenced.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower17InstanceDeletingDestructorAt, Power17Instance::DeletingDestructor, guest::Thiscall);

// Works in phases chosen by the global tick: trail points at the arms before dashTick, a one-time
// start on dashTick, movement with effects between dashTick and the end tick, then the closing
// steps. The four trailing arguments are ignored.
void Power17Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const int32_t level = PowerInstanceLevel(c, self);
  const int32_t start = P17(self).base.startTick;
  const uint32_t hero = P17(self).base.owner;
  // Done before MoveStep reads facing, so that the dash can be steered while it runs.
  kPowerAimAlongOwnerFacing(c, self);
  const Vec3f zero = {0.0f, 0.0f, 0.0f};
  if (state::GameTick < P17(self).dashTick) {
    const Vec3f n2 = P17Node(c, hero, 2);
    P17EmitAt(c, kP17NodeTemplate, n2, zero);
    const Vec3f n3 = P17Node(c, hero, 3);
    P17EmitAt(c, kP17NodeTemplate, n3, zero);
    // Remembered so that the first trail of the dash starts where the arms were on the last update
    // before it.
    P17(self).trail2 = n2;
    P17(self).trail3 = n3;
  }
  // Depends on the start tick and not on dashTick, so a long start animation can already hit. The
  // test is strict: from start tick 2000, tick 2030 is still too early and the first check comes
  // at 2040.
  if (state::GameTick > start + kP17HitsAfter) CheckHits(c, self);
  if (state::GameTick == P17(self).dashTick) {
    const uint32_t dash = PowerPackItem(c, hero, kP17Dash);
    // Leaves the whole update, so on this tick there is no loop sound, no particle group and no
    // end test either.
    if (dash == 0) return;
    animation::kAnimationPlayerPushBlended(c, hero + kP17AnimationPlayer, dash, kP17DashBlend(), 0x803);
    P17(self).loopSound = script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP17LoopSound)), hero, 1.0f);
    script::kHoldSound(c, P17(self).loopSound);
    if (P17(self).groupsPending) {
      P17(self).groups[0] = components::kCreateParticleGroup(c);
      P17(self).groups[1] = components::kCreateParticleGroup(c);
      P17(self).groupsPending = 0;
    }
  }
  const int32_t end = int32_t(P17(self).base.word36);
  // Both comparisons are strict: the tick that starts the dash doesn't move the hero, and neither
  // does the end tick.
  if (P17(self).dashTick < state::GameTick && state::GameTick < end) {
    if (!MoveStep(c, self)) {
      // Hitting an obstacle brings the end forward to this tick. The end test below reads word36
      // again instead of using the local end, so the power closes in this same update.
      P17(self).base.word36 = uint32_t(int32_t(state::GameTick));
    } else {
      // Node positions are read after the move, so the effects sit at the hero's new place.
      const Vec3f a = P17Node(c, hero, 0), b = P17Node(c, hero, 1);
      P17HandSpray(c, self, P17(self).groups[0], a, level, false);
      P17HandSpray(c, self, P17(self).groups[1], b, level, true);
      Vec3f p2 = P17Node(c, hero, 2), p3 = P17Node(c, hero, 3);
      const Vec3f n = P17Unit(c, PowerDifference(c, p3, p2));
      // q lies on the line from p2 to p3, and r and e point from q back to the two ends. With p2
      // at 0, p3 at 10 and an offset of 4 along one axis, q is at 4, r is -1 and e is +1, so both
      // ends are pushed outwards.
      const Vec3f q = PowerAddScaled(c, p2, n, double(kP17TrailOffset()));
      const Vec3f r = P17Unit(c, PowerDifference(c, p2, q));
      const Vec3f e = P17Unit(c, PowerDifference(c, p3, q));
      // Shrinks the extension as the dash goes on: with start 2000 and end 2120, tick 2060 gives 1
      // - 60/120 = 0.5.
      const float u = kP17One() - float(state::GameTick - start) / float(end - start);
      p2 = PowerAddScaled(c, p2, r, double(u * kP17TrailExtend2()));
      p3 = PowerAddScaled(c, p3, e, double(u * kP17TrailExtend3()));
      const Vec3f v = P17(self).facing;
      P17Trail(c, P17(self).trail2, p2, v, &q);
      P17EmitAt(c, kP17NodeTemplate, p2, v);
      P17EmitAt(c, kP17NodeTemplate, q, v);
      P17Trail(c, P17(self).trail3, p3, v, nullptr);
      P17EmitAt(c, kP17NodeTemplate, p3, v);
      // The extended points are stored, not the bare node positions, so the next trail continues
      // from where this one was drawn to.
      P17(self).trail2 = p2;
      P17(self).trail3 = p3;
    }
  }
  if (state::GameTick >= int32_t(P17(self).base.word36)) {
    effects::kDestroyParticleGroup(c, P17(self).groups[0]);
    effects::kDestroyParticleGroup(c, P17(self).groups[1]);
    const uint32_t anim = PowerPackItem(c, hero, kP17EndAnimation);
    // Without an end animation just this push is skipped; the sound still stops and the power
    // still ends.
    if (anim != 0) animation::kAnimationPlayerPushBlended(c, hero + kP17AnimationPlayer, anim, 1.0f, 0x802);
    script::kStopSound(c, P17(self).loopSound);
    // Comes last, because ending may retire the instance; nothing reads self after it.
    PowerCallSlot(c, self, kInstanceEndSlot);
  }
}
GUEST_ROUTINE(kPower17InstanceUpdateAt, Power17Instance::Update, guest::Thiscall);

float Power17Instance::SpeedFactor(X86Context& c, uint32_t self) {
  double s = kStatTableGetNamed01(c, P17(self).base.descriptor + offsetof(PowerDescriptor, stats),
                                  PowerInstanceLevel(c, self));
  // The stat can raise the speed but not lower it: 0.6 counts as 1, while 1.5 stays 1.5 before
  // scaling.
  if (1.0 > s) s = kP17One();
  return float(fpu::Round(c, s * double(kP17SpeedScale())));
}
GUEST_ROUTINE(kPower17InstanceSpeedFactorAt, Power17Instance::SpeedFactor, guest::Thiscall);

// Returns 1 while the way is free and 0 once the collision result has bit 0 set, which Update
// takes as the end of the dash.
uint8_t Power17Instance::MoveStep(X86Context& c, uint32_t self) {
  const float f = SpeedFactor(c, self);
  const float k = kP17StepsPerSecond();
  const Vec3f v = P17(self).facing;
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), mask = frame.Alloc(4);
  memory::Ref<Vec3f>(d) = {v.x * f * k, v.y * f * k, v.z * f * k};
  memory::Store32(mask, 0);
  const uint32_t hero = P17(self).base.owner;
  // With two or more players the step goes through the view limits before the move; mask is needed
  // for the call but not read afterwards.
  if (int32_t(memory::Load32(kP17PlayerCount)) >= 2) hero::kConstrainToViewPlanes(c, hero, d, mask);
  const uint32_t r = core::kMoveWithCollision(c, hero, d, 0, 0, 0, 0);
  return (r & 1) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kPower17InstanceMoveStepAt, Power17Instance::MoveStep, guest::Thiscall);

void Power17Instance::CheckHits(X86Context& c, uint32_t self) {
  if (state::GameTick % kP17HitEvery != 0) return;
  const uint32_t hero = P17(self).base.owner;
  const int32_t level = PowerInstanceLevel(c, self);
  const Vec3f p1 = P17Node(c, hero, 1), p0 = P17Node(c, hero, 0);
  const int32_t k = level - 1;
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4), saved = frame.Alloc(12), probe = frame.Alloc(12), impact = frame.Alloc(12);
  // Must start empty: both ray casts are given the same list head, so the loop below goes through
  // the finds of both hands together.
  memory::Store32(list, 0);
  components::kCastRayAtObjects(c, p1.x, p1.y, p1.z, 0, kP17QueryRadius(), kP17QueryValue(), 0, 18, list, 0, 0.0f, 0, 0, 0);
  components::kCastRayAtObjects(c, p0.x, p0.y, p0.z, 0, kP17QueryRadius(), kP17QueryValue(), 0, 18, list, 0, 0.0f, 0, 0, 0);
  const uint32_t descriptor = P17(self).base.descriptor;
  // A list node holds the next node at +0 and the object at +12.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    // Skipping is harmless at this point because the hero has not been altered yet. A continue
    // placed after the probe is set would leave him displaced and with the wrong radius.
    if ((core::kGetStateMask(c, o) & 0x100000) != 0) continue;
    const float radius = float(PowerCallSlotFloat(c, hero, 5));
    // Copied before the hero is moved; the restoring calls at the end of the pass depend on this
    // copy and on radius.
    memory::Ref<Vec3f>(saved) = memory::Ref<Vec3f>(PowerCallSlot(c, hero, 1));
    const double half = kP17StartBlend();
    // The hero himself serves as the probe: he is put between his two hands in x and y, at his own
    // height, and given a probe radius for the contact test.
    memory::Ref<Vec3f>(probe) = {float(fpu::Round(c, double(p0.x) + fpu::Round(c, fpu::Round(c, double(p1.x) - p0.x) * half))),
                                 float(fpu::Round(c, double(p0.y) + fpu::Round(c, fpu::Round(c, double(p1.y) - p0.y) * half))),
                                 memory::Ref<Vec3f>(saved).z};
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(hero, 0), hero, probe);
    // Level 1 gives k = 0 and so just the base radius; each further level adds one growth step.
    const float probeRadius =
        float(fpu::Round(c, fpu::Round(c, double(float(k)) * double(kP17ProbeGrowth())) + double(kP17ProbeBase())));
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(hero, 4), hero, probeRadius);
    if (core::kTestObjectContactFull(c, hero, o) != 0) {
      const float amount =
          float(fpu::Round(c, double(kP17DamageScale()) *
                                  fpu::Round(c, double(kP17StepSeconds()) * kScaledValue(c, self))));
      uint32_t kind = 0x8000401;
      // A successful roll adds bit 0x100 and the critical test below adds 0x800, so both together
      // give 0x8000D01.
      if (mainloop::kRollHeroPowerChance(c, hero, descriptor + offsetof(PowerDescriptor, keyName)) != 0) kind = 0x8000501;
      const double critical = kStatTableGetNamed11(c, descriptor + offsetof(PowerDescriptor, stats), level);
      // The stat is compared with a fresh random draw for each object hit, so one check can mix
      // critical and normal hits.
      if (critical > double(kRandomFloat(c, self))) kind |= 0x800;
      mainloop::kTryHeroPowerProc(c, o, hero, descriptor + offsetof(PowerDescriptor, keyName));
      mainloop::kApplyDamage(c, o, hero, amount, amount, kind, 0, 0, 0, 0);
      const int32_t h = int32_t(PowerCallSlot(c, hero, 3));
      // The hero still stands at the probe point here, so the impact is placed ahead of his hands
      // and not of his real position. Restoring him earlier would shift the effect.
      const Vec3f p = memory::Ref<Vec3f>(PowerCallSlot(c, hero, 1));
      const double ahead = kP17ImpactAhead();
      memory::Ref<Vec3f>(impact) = {float(fpu::Round(c, double(p.x) + fpu::Round(c, ahead * math::kCosAngle16(c, h)))),
                                    float(fpu::Round(c, double(p.y) + fpu::Round(c, ahead * math::kSinAngle16(c, h)))),
                                    float(fpu::Round(c, double(p.z) + double(kP17ImpactRise())))};
      PowerCallSlot(c, o, 13);
      const uint32_t s = PowerCallSlot(c, o, 11);
      components::kSpawnImpactEffect(c, impact, kP17ImpactSize(), 1, 0, int32_t(s), 0, 0);
      const Vec3f op = memory::Ref<Vec3f>(PowerCallSlot(c, o, 1));
      const Vec3f v = P17(self).facing;
      // With size 1 the cube is 1 too, so the particle count is the density itself, or the floor
      // if that is higher.
      EmitImpactBurst(c, op.x, op.y, op.z, v.x, v.y, v.z, 1.0f);
      const int32_t player = int32_t(memory::Load32(hero + kP17PlayerIndex));
      if (!platform::kIsPlayerSlotAiDriven(c, player)) platform::kRequestRumble(c, camera::kGetPlayerPort(c, player), kP17RumbleStrength());
    }
    // Runs for a miss as well as a hit, so each object is tested with the hero starting from his
    // real position and radius.
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(hero, 0), hero, saved);
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(hero, 4), hero, radius);
  }
  // The links are released after the loop has read its last next pointer; a return added between
  // the ray casts and this call would skip the release.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower17InstanceCheckHitsAt, Power17Instance::CheckHits, guest::Thiscall);

}  // namespace powers
