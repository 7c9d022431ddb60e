// Power 60 of hero 10: the charged strike. While the animation plays, particles gather towards
// the hero (40 pairs, then 5 more each update); from the burst marker on a burst rises around
// the hero on every update; at the strike marker the target in reach takes the first amount,
// every other object met by a sphere cast ahead the second, and a ring of 500 particles spreads
// from the hero; the release marker frees the hero and the power ends with the animation.

#include "title/powers/power60.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/math/vector.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP60KeyName = 0x1C093C, kP60NameB = 0x1C0944, kP60NameC = 0x1C0950;
// Unlike the three names above, these are words that hold an address; the code loads them before
// use.
constexpr uint32_t kP60AnimationName = 0x1E4BFC, kP60StartSound = 0x1E4C00, kP60StrikeSound = 0x1E4C04,
                   kP60HitSound = 0x1E4C08;
// kP60GatherSecondDef serves twice: for the second particle of each gathering pair and for the
// falling particle of the burst.
constexpr uint32_t kP60RingDef = 0x44E570, kP60GatherDef = 0x44E410, kP60GatherSecondDef = 0x44E468,
                   kP60BurstDef = 0x44E4C0, kP60BurstSparkDef = 0x44E518;
constexpr guest::ImageConstant<float, 0x1B58D0> kP60Blend;
constexpr guest::ImageConstant<float, 0x1C08F8> kP60StrikeTime;
constexpr guest::ImageConstant<float, 0x1C08F4> kP60BurstTime;
constexpr guest::ImageConstant<float, 0x1C08FC> kP60ReleaseTime;
constexpr guest::ImageConstant<float, 0x1B83D4> kP60SearchB;
constexpr guest::ImageConstant<float, 0x1B49E8> kP60SearchRange;
constexpr guest::ImageConstant<float, 0x1B3D70> kP60One;
// Used for two things: it scales the cast radius in the strike and lifts the start of the first
// gathering particle. Changing it alters both.
constexpr guest::ImageConstant<float, 0x1B4994> kP60SizeFactor;
constexpr guest::ImageConstant<float, 0x1B47FC> kP60CastValue;
constexpr guest::ImageConstant<float, 0x1B4990> kP60RingHeight;
constexpr guest::ImageConstant<float, 0x1B4948> kP60RingSpeed;
constexpr guest::ImageConstant<float, 0x1B4E60> kP60GatherReach;
constexpr guest::ImageConstant<float, 0x1B4960> kP60GatherLess;
constexpr guest::ImageConstant<float, 0x1B3E48> kP60BurstRadius;
constexpr guest::ImageConstant<float, 0x1B4A58> kP60BurstRise;
constexpr guest::ImageConstant<float, 0x1B49E0> kP60SparkReach;
constexpr guest::ImageConstant<float, 0x1B4788> kP60SparkLess;
constexpr guest::ImageConstant<float, 0x1B4944> kP60DirectionSpread;

constexpr uint32_t kP60ExcludeLow = 0x200, kP60ExcludeHigh = 0x20;
// The critical kinds are the plain ones with 0x800 added, here and in the sweep pair below.
constexpr uint32_t kP60TargetKind = 0x20000001, kP60TargetCriticalKind = 0x20000801;
constexpr uint32_t kP60SweepKind = 0x8020080, kP60SweepCriticalKind = 0x8020880;
constexpr uint32_t kP60CastCategory = 18;
constexpr int32_t kP60RingParticles = 500, kP60BurstRounds = 100, kP60FirstGathering = 40, kP60GatheringGrowth = 5;
constexpr int32_t kP60StrikeMode = 3;
constexpr uint32_t kP60AnimationPlayer = 164;
// Indexes into the virtual tables. The last one is called on the render part and the others on the
// hero.
constexpr uint32_t kP60HeadingSlot = 3, kP60HeightSlot = 7, kP60RenderPartSlot = 38, kP60ReferenceHeightSlot = 15;

Power60Instance& P60(uint32_t self) { return memory::Ref<Power60Instance>(self); }
uint32_t P60Name(uint32_t self) { return P60(self).base.descriptor + offsetof(PowerDescriptor, keyName); }
// Each caller finishes right after this call and doesn't touch the instance again; keep it that
// way, as the power is over.
void P60End(X86Context& c, uint32_t self) { PowerCallSlot(c, self, kInstanceEndSlot); }
uint32_t P60PackItem(X86Context& c, uint32_t hero, uint32_t nameWord) {
  return core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), memory::Load32(nameWord));
}
// The marker test gives 0 once the marker is reached, so the result is turned round here. Callers
// check first that the handle isn't 0.
bool P60MarkerReached(X86Context& c, uint32_t self, uint32_t handle) {
  const uint32_t hero = P60(self).base.owner;
  return animation::kAnimationPlayerTestMarker(c, hero + kP60AnimationPlayer, P60(self).animation, handle, 1) == 0;
}
// A random float of the instance spread to first x r - second.
double P60Spread(X86Context& c, uint32_t self, double first, double second) {
  // The result can be negative, which reverses the direction it scales: with first 6, second 4 and
  // a draw of 0.5 it is -1. Each step is rounded on its own, so merging the two can change the
  // last bits.
  const double r = kRandomFloat(c, self);
  return fpu::Round(c, fpu::Round(c, first * r) - second);
}
// Leaves the unit vector in out and returns a scaled copy, so out doesn't hold the returned value.
Vec3f P60Direction(X86Context& c, uint32_t out, double scale) {
  Power60RandomDirection(c, out);
  return PowerScaled(c, memory::Ref<Vec3f>(out), scale);
}
// The emitter takes guest addresses, so both vectors are first copied into the caller's scratch
// slots. Each call overwrites them, which lets one pair of slots serve a whole loop.
void P60EmitAt(X86Context& c, uint32_t def, uint32_t at, uint32_t velocity, const Vec3f& p, const Vec3f& v) {
  memory::Ref<Vec3f>(at) = p;
  memory::Ref<Vec3f>(velocity) = v;
  script::kEmit(c, def, at, velocity, 0.0f);
}
// Makes one draw per hit. The comparison is strict: with a chance of 0.25, a draw of 0.125 is
// critical and 0.25 is plain.
uint32_t P60DamageKind(X86Context& c, uint32_t self, uint32_t plain, uint32_t critical) {
  const float r = kRandomFloat(c, self);
  return r < kStatTableGetNamed11(c, PowerInstanceStats(self), PowerInstanceLevel(c, self)) ? critical : plain;
}

// The strike: the target in reach, the sweep ahead and the ring around the hero.
void P60Strike(X86Context& c, uint32_t self) {
  const uint32_t hero = P60(self).base.owner;
  // From here on the marker field holds the release marker in place of the strike marker, and
  // UpdateReleased waits for it.
  P60(self).marker = animation::kAnimationClipAddMarker(c, P60(self).animation, kP60ReleaseTime(), 3);
  script::kPlaySound(c, P60PackItem(c, hero, kP60StrikeSound), hero, 1.0f);
  P60(self).base.kind = kP60StrikeMode;

  // Scratch space on the guest stack, valid until this routine returns. It holds the list head and
  // the vectors that guest routines read and write.
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4), node = frame.Alloc(12), at = frame.Alloc(12),
                 velocity = frame.Alloc(12);
  // The mask is 64 bits wide in two words. The bits already in force are kept and two are added.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | kP60ExcludeLow);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | kP60ExcludeHigh);
  // Covers the target search and the cast alike. The pop further down must always be reached, so
  // don't add a return in between.
  core::kPushQueryExcludeMask(c, mask);

  uint32_t target = kFindTargetInRange(c, hero, 0.0f, kP60SearchB(), kP60SearchRange(), 0, 1, 0, 16, 0);
  // A second search with 2 in place of 16, made only when the first finds nothing.
  if (target == 0) target = kFindTargetInRange(c, hero, 0.0f, kP60SearchB(), kP60SearchRange(), 0, 1, 0, 2, 0);
  if (target != 0) {
    const double a = kScaledValue(c, self);
    const double spread = kStatTableGetNamed06(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
    // The second amount is the first raised by the stat: with kP60One at 1, an amount of 100 and a
    // stat of 0.25 give 125.
    const double b = fpu::Round(c, a * fpu::Round(c, kP60One() + spread));
    // The point is taken from the hero, so the hit sound comes from there and not from the target.
    core::kGetNodePoint(c, node, hero, 0);
    const Vec3f n = memory::Ref<Vec3f>(node);
    audio::kPlaySoundAtAt6C759(c, P60PackItem(c, hero, kP60HitSound), n.x, n.y, n.z, 1.0f);
    const uint32_t kind = P60DamageKind(c, self, kP60TargetKind, kP60TargetCriticalKind);
    mainloop::kApplyDamage(c, target, hero, float(a), float(b), kind, 0, 0, 0, 0);
    mainloop::kTryHeroPowerProc(c, target, hero, P60Name(self));
  }

  const Vec3f p = PowerObjectPosition(c, hero);
  const double size = kStatTableGetNamed02(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  // The reach of the sweep grows with the stat, as the sphere's radius is the stat times a fixed
  // factor.
  const float radius = float(fpu::Round(c, size * kP60SizeFactor()));
  // The head must be empty before the cast, which hangs its hits on it; with no hit the loop below
  // doesn't run.
  memory::Store32(list, 0);
  components::kCastRayAtObjects(c, p.x, p.y, p.z, PowerCallSlot(c, hero, kP60HeadingSlot), radius, kP60CastValue(), 0,
                       kP60CastCategory, list, 0, 0.0f, 0, 0, 0);
  // Worked out once for the whole sweep, so every object takes the same amounts. Only the critical
  // draw is made per object.
  const double a2 = kScaledValueB(c, self);
  const double spread2 = kStatTableGetNamed06(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  const double b2 = fpu::Round(c, a2 * fpu::Round(c, kP60One() + spread2));
  // Each link holds the next link's address at offset 0 and the object hit at offset 12. A zero
  // address ends the chain.
  for (uint32_t link = memory::Load32(list); link != 0; link = memory::Load32(link)) {
    const uint32_t object = memory::Load32(link + 12);
    if (object == target) continue;  // the target took its own amount
    const uint32_t kind = P60DamageKind(c, self, kP60SweepKind, kP60SweepCriticalKind);
    mainloop::kApplyDamage(c, object, hero, float(a2), float(b2), kind, 0, 0, 0, 0);
    mainloop::kTryHeroPowerProc(c, object, hero, P60Name(self));
  }
  core::kPopQueryExcludeMask(c);

  // The position is read afresh, after the damage has been dealt, and then raised by a share of
  // the hero's height.
  Vec3f centre = PowerObjectPosition(c, hero);
  const double height = PowerCallSlotFloat(c, hero, kP60HeightSlot);
  centre.z = float(fpu::Round(c, centre.z + fpu::Round(c, kP60RingHeight() * height)));
  const double speed = kP60RingSpeed();
  for (int32_t k = 0; k < kP60RingParticles; ++k) {
    PowerInstance& base = P60(self).base;
    // Steps the instance's generator in place; the unsigned arithmetic wraps at 32 bits. A state
    // of 0 becomes 1013904223.
    base.random = base.random * 1664525u + 1013904223u;
    // Uses the upper 16 bits, which gives angles from 0 to 65533. The state 1013904223 gives
    // 15470.
    const int32_t angle = int32_t((base.random >> 16) % 0xFFFEu);
    const double cx = math::kCosAngle16(c, angle), sy = math::kSinAngle16(c, angle);
    // Every particle has the same speed and no vertical part, so together they form a flat,
    // widening circle.
    P60EmitAt(c, kP60RingDef, at, velocity, centre,
              {float(fpu::Round(c, cx * speed)), float(fpu::Round(c, sy * speed)), 0.0f});
  }
  // Gives back the links that the cast allocated; the list must not be walked after this.
  math::kReleaseLinks(c, list);
  // UpdateCharging still finishes its particles after this, and the new phase takes over on the
  // next update.
  P60(self).phase = 1;
}

}  // namespace

// Draws x, y and z in turn from the camera's generator, not the instance's, and normalizes the
// vector in place. With a spread of 2 and kP60One at 1, a draw of 0.25 becomes -0.5 before that.
uint32_t Power60RandomDirection(X86Context& c, uint32_t out) {
  Vec3f& v = memory::Ref<Vec3f>(out);
  v.x = camera::kRandomFloat(c) * kP60DirectionSpread() - kP60One();
  v.y = camera::kRandomFloat(c) * kP60DirectionSpread() - kP60One();
  v.z = camera::kRandomFloat(c) * kP60DirectionSpread() - kP60One();
  guest::StackFrame frame(c);
  math::kVec3fNormalize(c, out, frame.Alloc(12));
  return out;
}
GUEST_ROUTINE(kPower60RandomDirectionAt, Power60RandomDirection, guest::Cdecl);

// The same routine bound at a second guest address, so a change to the first also changes this
// one.
uint32_t Power62RandomDirection(X86Context& c, uint32_t out) { return Power60RandomDirection(c, out); }
GUEST_ROUTINE(kPower62RandomDirectionAt, Power62RandomDirection, guest::Cdecl);

uint32_t Power60::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 60, 10, kP60KeyName, kP60NameB, kP60NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower60Vtable;
  d.flags[0] = 0, d.flags[1] = 0, d.flags[2] = 1, d.flags[3] = 1, d.flags[4] = 0, d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower60ConstructAt, Power60::Construct, guest::Thiscall);

// A failed allocation gives 0 and no constructor call. The level and hero move behind heading and
// position in the call to Construct.
uint32_t Power60::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power60Instance));
  if (at == 0) return 0;
  return Power60Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower60CreateInstanceAt, Power60::CreateInstance, guest::Thiscall);

// Sets every field before the animation is started, because that call writes the animation's
// handle straight into the instance. The position and heading arguments are not used.
uint32_t Power60Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power60Instance& p = P60(self);
  p.base.vtable = kPower60InstanceVtable;
  p.phase = 0;
  p.endTick = 0;
  p.marker = 0;
  p.burstMarker = 0;
  p.gathering = kP60FirstGathering;
  p.bursting = 0;
  // Must be 0 beforehand, since a 0 left after the call is how a missing animation is recognised.
  p.animation = 0;
  const uint32_t name = memory::Load32(kP60AnimationName);
  const int32_t frames =
      kPlayOwnerAnimationByName(c, hero, name, name, 1, kP60Blend(), 0x802, self + offsetof(Power60Instance, animation));
  // The end is an absolute tick: started at 2000 with 40 frames, the power may end from 2040 on.
  P60(self).endTick = state::GameTick + frames;
  // Without an animation there is nothing to mark; the end time then closes the charge.
  if (P60(self).animation != 0) {
    P60(self).marker = animation::kAnimationClipAddMarker(c, P60(self).animation, kP60StrikeTime(), 3);
    P60(self).burstMarker = animation::kAnimationClipAddMarker(c, P60(self).animation, kP60BurstTime(), 3);
  }
  P60(self).base.kind = 0;
  script::kPlaySound(c, P60PackItem(c, hero, kP60StartSound), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower60InstanceConstructAt, Power60Instance::Construct, guest::Thiscall);

// Puts this class's table back before the base part is destroyed. Bit 0 of flags asks for the
// memory to be freed as well, after which the returned address can't be used.
uint32_t Power60Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P60(self).base.vtable = kPower60InstanceVtable;
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower60InstanceDeletingDestructorAt, Power60Instance::DeletingDestructor, guest::Thiscall);

// Runs one phase per update. A phase value other than 0, 1 or 2 ends the power.
void Power60Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P60(self).phase) {
    case 0:
      UpdateCharging(c, self);
      // Without a strike marker (no animation) the strike never comes: the charge then ends with
      // the animation's time. With its markers the charge waits for the strike, however long.
      if (P60(self).phase == 0 && P60(self).marker == 0 && state::GameTick >= P60(self).endTick) P60End(c, self);
      return;
    case 1:
      UpdateReleased(c, self);
      return;
    case 2:
      UpdateRecovery(c, self);
      return;
    default:
      P60End(c, self);
  }
}
GUEST_ROUTINE(kPower60InstanceUpdateAt, Power60Instance::Update, guest::Thiscall);

// Tests the strike before the burst marker, then emits the gathering pairs. This goes on to the
// end even on the update in which the strike happens.
void Power60Instance::UpdateCharging(X86Context& c, uint32_t self) {
  if (P60(self).marker != 0 && P60MarkerReached(c, self, P60(self).marker)) P60Strike(c, self);
  if (P60(self).burstMarker != 0 && P60MarkerReached(c, self, P60(self).burstMarker)) {
    P60(self).bursting = 1;
    // Clearing the handle stops further tests, while the bursting flag stays set for the rest of
    // the charge.
    P60(self).burstMarker = 0;
  }

  const uint32_t hero = P60(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), at = frame.Alloc(12), velocity = frame.Alloc(12);
  const Vec3f p = PowerObjectPosition(c, hero);
  // The first update emits 40 pairs, the second 45, and the tenth 85.
  for (int32_t k = 0; k < P60(self).gathering; ++k) {
    Power60RandomDirection(c, d);
    const Vec3f o = PowerScaled(c, memory::Ref<Vec3f>(d), P60Spread(c, self, kP60GatherReach(), kP60GatherLess()));
    // The particle starts at the hero's position less the offset and has the offset as its
    // velocity, so it flies in towards the hero. With the hero at x = 10 and an offset of 2, it
    // starts at 8 and moves by +2.
    Vec3f s = PowerDifference(c, p, o);
    s.z = float(fpu::Round(c, double(s.z) + kP60SizeFactor()));
    P60EmitAt(c, kP60GatherDef, at, velocity, s, o);
    // The second particle gets its own direction and distance, and its start isn't lifted as the
    // first one's is.
    Power60RandomDirection(c, d);
    const Vec3f o2 = PowerScaled(c, memory::Ref<Vec3f>(d), P60Spread(c, self, kP60GatherReach(), kP60GatherLess()));
    P60EmitAt(c, kP60GatherSecondDef, at, velocity, PowerDifference(c, p, o2), o2);
  }
  if (P60(self).bursting) EmitBurst(c, self);
  P60(self).gathering += kP60GatheringGrowth;
}
GUEST_ROUTINE(kPower60InstanceUpdateChargingAt, Power60Instance::UpdateCharging, guest::Thiscall);

// Here marker is the release marker that P60Strike set. The burst is emitted on every update of
// this phase, including the one that leaves it.
void Power60Instance::UpdateReleased(X86Context& c, uint32_t self) {
  if (P60(self).marker != 0 && P60MarkerReached(c, self, P60(self).marker)) {
    P60(self).marker = 0;
    // Takes back the mode that the strike set, so the hero is free while the animation runs out.
    P60(self).base.kind = 0;
    P60(self).phase = 2;
  }
  EmitBurst(c, self);
}
GUEST_ROUTINE(kPower60InstanceUpdateReleasedAt, Power60Instance::UpdateReleased, guest::Thiscall);

// Emits nothing more and just waits for the end tick that was set at construction.
void Power60Instance::UpdateRecovery(X86Context& c, uint32_t self) {
  if (state::GameTick >= P60(self).endTick) P60End(c, self);
}
GUEST_ROUTINE(kPower60InstanceUpdateRecoveryAt, Power60Instance::UpdateRecovery, guest::Thiscall);

// Emits 250 particles per call: a rising and a falling one in each of 100 rounds, and a spark in
// every second round.
void Power60Instance::EmitBurst(X86Context& c, uint32_t self) {
  const uint32_t hero = P60(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t node = frame.Alloc(12), d = frame.Alloc(12), at = frame.Alloc(12), velocity = frame.Alloc(12);
  core::kGetNodePoint(c, node, hero, 0);
  const Vec3f n = memory::Ref<Vec3f>(node);
  const Vec3f q = PowerObjectPosition(c, hero);
  const uint32_t part = PowerCallSlot(c, hero, kP60RenderPartSlot);
  // The lower end of the height range, asked of the hero's render part and not of the hero.
  const double h = PowerCallSlotFloat(c, part, kP60ReferenceHeightSlot);
  for (int32_t k = 0; k < kP60BurstRounds; ++k) {
    // Only x and y of this vector are used. As the direction is a full 3D one, the starts fill a
    // disc instead of lying on its rim.
    const Vec3f v = P60Direction(c, d, kP60BurstRadius());
    // Picks a height between h and the node point: with h at 10, the node at 30 and a draw of
    // 0.25, the start is at 15.
    const double rise = fpu::Round(c, fpu::Round(c, double(n.z) - h) * kRandomFloat(c, self));
    const Vec3f s = {float(fpu::Round(c, double(q.x) + v.x)), float(fpu::Round(c, double(q.y) + v.y)),
                     float(fpu::Round(c, h + rise))};
    const float up = float(fpu::Round(c, kP60BurstRise() * kRandomFloat(c, self)));
    P60EmitAt(c, kP60BurstDef, at, velocity, s, {0.0f, 0.0f, up});
    // Leaves from the same start at the same speed, but downwards.
    P60EmitAt(c, kP60GatherSecondDef, at, velocity, s, {0.0f, 0.0f, -up});
    // True for odd rounds, which makes 50 sparks.
    if (k & 1) {
      const double reach = P60Spread(c, self, kP60SparkReach(), kP60SparkLess());
      const Vec3f spark = P60Direction(c, d, reach);
      // The spark starts away from the node by its own velocity vector, so it keeps flying
      // outwards along the line from the node.
      P60EmitAt(c, kP60BurstSparkDef, at, velocity, PowerAddScaled(c, n, spark, 1.0), spark);
    }
  }
}
GUEST_ROUTINE(kPower60InstanceEmitBurstAt, Power60Instance::EmitBurst, guest::Thiscall);

}  // namespace powers
