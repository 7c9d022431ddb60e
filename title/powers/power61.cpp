// Power 61 of hero 10: the charged bolt along the facing. Until the launch marker, particles
// converge on the hero's hand (10, then 6 more each update); at the marker a kind-52 bolt leaves
// the hand along the facing, at a height taken from the hero's render part. The power then waits
// for the animation's end.

#include "title/powers/power61.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power60.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP61KeyName = 0x1B59BC, kP61NameB = 0x1C0B00, kP61NameC = 0x1C0B0C;
// These two addresses hold pointers to names and are loaded before use, whereas the bolt's name
// and the three descriptor names are passed as addresses directly.
constexpr uint32_t kP61AnimationName = 0x1E4CD0, kP61StartSound = 0x1E4CD4;
constexpr uint32_t kP61BoltName = 0x1C0B34;
constexpr uint32_t kP61Particle = 0x44E6D0;
constexpr guest::ImageConstant<float, 0x1B58D0> kP61Blend;
constexpr guest::ImageConstant<float, 0x1C0AB0> kP61MarkerTime;
// Power 60's tests plant the words behind kP61Reach, kP61ReachLess and kP61KindScale too, so
// changing them in the image would reach both powers.
constexpr guest::ImageConstant<float, 0x1B83D4> kP61Reach;
constexpr guest::ImageConstant<float, 0x1B3E48> kP61ReachLess;
constexpr guest::ImageConstant<float, 0x1B3D70> kP61One;
constexpr guest::ImageConstant<float, 0x1B4FE4> kP61LaunchRise;
constexpr guest::ImageConstant<float, 0x1B4948> kP61KindScale;

constexpr uint32_t kP61BoltSize = 208;
constexpr int32_t kP61BoltKind = 52;
constexpr int32_t kP61FirstParticles = 10, kP61ParticleGrowth = 6;
constexpr uint32_t kP61AnimationPlayer = 164;
// Slots are indexes into a virtual table, not byte offsets, and belong to different objects: the
// hero, its render part, the bolt and the bolt's motion.
constexpr uint32_t kP61RenderPartSlot = 38, kP61ReferenceHeightSlot = 15, kP61MotionSlot = 34,
                   kP61MotionGetSlot = 5, kP61MotionSetSlot = 4;
// Byte offsets. The bolt holds a pointer to its kind object at +88, and that object a pointer at
// +8 to the record with speed and amount.
constexpr uint32_t kP61KindObject = 88, kP61KindRecord = 8, kP61KindWordA = 20, kP61KindWordB = 24;

Power61Instance& P61(uint32_t self) { return memory::Ref<Power61Instance>(self); }
void P61End(X86Context& c, uint32_t self) { PowerCallSlot(c, self, kInstanceEndSlot); }

// The bolt from the hand: its amount, speed, velocity and two integer values of its kind.
void P61Launch(X86Context& c, uint32_t self) {
  const uint32_t hero = P61(self).base.owner;
  // Zero means that no marker is awaited; UpdateCharging returns at once on it.
  P61(self).marker = 0;
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), d = frame.Alloc(12), out = frame.Alloc(12), v2 = frame.Alloc(12);
  core::kGetNodePoint(c, p, hero, 0);
  const uint32_t part = PowerCallSlot(c, hero, kP61RenderPartSlot);
  const double height = PowerCallSlotFloat(c, part, kP61ReferenceHeightSlot);
  // Replaces the height alone, while x and y stay those of node 0. A reference height of 4 and a
  // rise of 1 would put z at 5, whatever the node's own z.
  memory::Ref<Vec3f>(p).z = float(fpu::Round(c, height + kP61LaunchRise()));
  camera::kDirectionFromAngle16(c, hero, d);
  const uint32_t block = core::kOperatorNew(c, kP61BoltSize);
  // A bolt whose storage was refused is not launched; the power goes on without it.
  if (block != 0) {
    const Vec3f at = memory::Ref<Vec3f>(p), dir = memory::Ref<Vec3f>(d);
    const uint32_t e = components::kEffectObjectConstructAt(c, block, hero, at.x, at.y, at.z, dir.x, dir.y, dir.z, kP61BoltKind,
                                          kP61BoltName);
    const uint32_t kind = memory::Load32(e + kP61KindObject);
    const uint32_t record = memory::Load32(kind + kP61KindRecord);
    // The amount goes to +8 and the speed to +0 of the record. The speed must be stored before the
    // velocity is scaled, because that step reads it back from here.
    memory::StoreF32(record + 8, kScaledValue(c, self));
    memory::StoreF32(record, kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self)));
    const uint32_t motion = PowerCallSlot(c, e, kP61MotionSlot);
    const uint32_t v = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, PowerVirtual(motion, kP61MotionGetSlot), motion, out);
    // Multiplies the vector that the motion reports by the speed: (0, 1, 0) at speed 5 becomes (0,
    // 5, 0).
    memory::Ref<Vec3f>(v2) = PowerScaled(c, memory::Ref<Vec3f>(v), memory::LoadF32(record));
    const uint32_t motion2 = PowerCallSlot(c, e, kP61MotionSlot);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion2, kP61MotionSetSlot),
                                                                motion2, e, v2);
    const double a = kStatTableGetNamed14(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
    // Scaled, then cut to a whole number: with a scale of 3, a value of 2.5 gives 7.5 and stores
    // 7. The first lookup fills word B and the second word A.
    memory::Store32(kind + kP61KindWordB, uint32_t(fpu::Truncate(fpu::Round(c, a * kP61KindScale()))));
    const double b = kLookupNamedValue1bd528(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
    memory::Store32(kind + kP61KindWordA, uint32_t(fpu::Truncate(fpu::Round(c, b * kP61KindScale()))));
  }
  // Stands outside the storage test, so the phase moves on even when no bolt was made.
  P61(self).phase = 1;
}

}  // namespace

// Before the end tick this returns the negative distance to it, for example -1 at tick 2029 for an
// end of 2030; from 2030 on it calls the end slot and returns that result. It reads endTick at its
// place in Power61Instance, so self must share that layout.
int32_t EndPowerWhenDue(X86Context& c, uint32_t self) {
  const int32_t ahead = state::GameTick - P61(self).endTick;
  if (state::GameTick >= P61(self).endTick) return int32_t(PowerCallSlot(c, self, kInstanceEndSlot));
  return ahead;
}
GUEST_ROUTINE(kEndPowerWhenDueAt, EndPowerWhenDue, guest::Thiscall);

uint32_t Power61::Construct(X86Context& c, uint32_t self) {
  // The shared constructor runs before the vtable and flags are written, so this power's own
  // values are the ones that remain.
  kPowerDescriptorConstruct(c, self, 61, 10, kP61KeyName, kP61NameB, kP61NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower61Vtable;
  d.flags[0] = 0, d.flags[1] = 0, d.flags[2] = 1, d.flags[3] = 1, d.flags[4] = 0, d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower61ConstructAt, Power61::Construct, guest::Thiscall);

uint32_t Power61::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power61Instance));
  if (at == 0) return 0;
  // Position and heading swap places between the two signatures. Construct ignores both: the bolt
  // takes its start and direction from the hero at the moment of launch.
  return Power61Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower61CreateInstanceAt, Power61::CreateInstance, guest::Thiscall);

uint32_t Power61Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power61Instance& p = P61(self);
  p.phase = 0;
  p.endTick = 0;
  p.marker = 0;
  p.base.vtable = kPower61InstanceVtable;
  // Must be constructed before the instance can be destroyed, since DeletingDestructor releases
  // this reference without testing it.
  components::kParticleGroupRefConstruct(c, self + offsetof(Power61Instance, group));
  p.animation = 0;
  p.particles = kP61FirstParticles;
  const uint32_t name = memory::Load32(kP61AnimationName);
  // The call receives the address of the animation field and returns the length. The field is
  // cleared beforehand because 0 there stands for no animation.
  const int32_t frames =
      kPlayOwnerAnimationByName(c, hero, name, name, 1, kP61Blend(), 0x802, self + offsetof(Power61Instance, animation));
  // Thirty frames started at tick 2000 give 2030, which is the first tick that counts as due.
  P61(self).endTick = state::GameTick + frames;
  // Without an animation there is nothing to mark; the end time then closes the charge.
  if (P61(self).animation != 0) P61(self).marker = animation::kAnimationClipAddMarker(c, P61(self).animation, kP61MarkerTime(), 3);
  const uint32_t pack = PowerOwnerPack(hero);
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP61StartSound)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower61InstanceConstructAt, Power61Instance::Construct, guest::Thiscall);

uint32_t Power61Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  // Destruction runs from this power's part to the base and frees the storage last, since the
  // release and the base step still work on self.
  P61(self).base.vtable = kPower61InstanceVtable;
  // The converging particles' group goes back to the sixteen with the power.
  kParticleGroupRefRelease(c, self + offsetof(Power61Instance, group));
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower61InstanceDeletingDestructorAt, Power61Instance::DeletingDestructor, guest::Thiscall);

void Power61Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P61(self).phase) {
    case 0:
      // This may launch the bolt and set phase 1, so the phase is read again before the end check;
      // otherwise a launch on the last tick would end the power at once.
      UpdateCharging(c, self);
      // A charge whose marker never comes (no animation) ends with the animation's time.
      if (P61(self).phase == 0 && state::GameTick >= P61(self).endTick) P61End(c, self);
      return;
    case 1:
      // Phase 1 fills one update: after a launch on update N, N+1 moves to phase 2 and N+2 is the
      // first to compare the end time.
      P61(self).phase = 2;
      return;
    case 2:
      EndPowerWhenDue(c, self);
      return;
    default:
      P61End(c, self);
  }
}
GUEST_ROUTINE(kPower61InstanceUpdateAt, Power61Instance::Update, guest::Thiscall);

void Power61Instance::UpdateCharging(X86Context& c, uint32_t self) {
  // Without an animation there is no marker, so no particles appear and no bolt leaves; the end
  // check in Update then closes the power.
  if (P61(self).marker == 0) return;
  const uint32_t hero = P61(self).base.owner;
  // A result of 0 means that the marker has been reached. The launch does not leave this routine,
  // so the same update still emits its particles.
  if (animation::kAnimationPlayerTestMarker(c, hero + kP61AnimationPlayer, P61(self).animation, P61(self).marker, 1) == 0)
    P61Launch(c, self);

  guest::StackFrame frame(c);
  const uint32_t n = frame.Alloc(12), up = frame.Alloc(12), r = frame.Alloc(12), o = frame.Alloc(12),
                 back = frame.Alloc(12);
  const uint32_t group = self + offsetof(Power61Instance, group);
  core::kGetNodePoint(c, n, hero, 0);
  memory::Ref<Vec3f>(up) = {0.0f, kP61One(), 0.0f};
  // The group is placed at the hand, so the offsets emitted between begin and end are relative to
  // it and not world positions.
  components::kSetTransformFromDirection(c, group, n, up);
  components::kParticleGroupRefBegin(c, group);
  for (int32_t k = 0; k < P61(self).particles; ++k) {
    Power60RandomDirection(c, r);
    const double rf = kRandomFloat(c, self);
    // With a reach of 7 and 2 taken off, a draw of 0.5 gives 3.5 - 2 = 1.5. A small draw gives a
    // negative distance, which puts the particle on the opposite side of the hand.
    const double s = fpu::Round(c, fpu::Round(c, kP61Reach() * rf) - kP61ReachLess());
    memory::Ref<Vec3f>(o) = PowerScaled(c, memory::Ref<Vec3f>(r), s);
    const Vec3f at = memory::Ref<Vec3f>(o);
    // The velocity is the offset reversed, so near and far particles need the same time to the
    // hand at constant speed: (1.5, 0, 0) gets (-1.5, 0, 0).
    memory::Ref<Vec3f>(back) = {-at.x, -at.y, -at.z};
    script::kEmit(c, kP61Particle, o, back, 0.0f);
  }
  components::kEndParticleGroup(c, P61(self).group.group);
  // Raised after the loop, so the first update emits 10 particles and not 16.
  P61(self).particles += kP61ParticleGrowth;
}
GUEST_ROUTINE(kPower61InstanceUpdateChargingAt, Power61Instance::UpdateCharging, guest::Thiscall);

}  // namespace powers
