// Power 16 of hero 1: the timed launch. One animation plays on the hero; until its marker,
// particles stream from the hero's hand; at the marker an effect object of kind 53 is launched
// from ahead of the hand along the hero's facing, carrying the power's amount and level. The
// power ends when the animation is over, launched or not.

#include "title/powers/power16.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/effects/effect_objects.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP16KeyName = 0x1BFDB8, kP16NameB = 0x1BFDC4, kP16NameC = 0x1BFDD4;
constexpr uint32_t kP16AnimationAlt = 0x1E4698, kP16Animation = 0x1E4694;
constexpr uint32_t kP16HandParticles = 0x44E0E0, kP16HandVelocity = 0x2AFA3C;
constexpr uint32_t kP16ObjectName = 0x1BFDFC;
constexpr uint32_t kP16KindSourceType = 0x1E4190, kP16KindTargetType = 0x1E46DC;
constexpr guest::ImageConstant<float, 0x1B58D0> kP16Blend;
constexpr guest::ImageConstant<float, 0x1BFD5C> kP16LaunchTime;
constexpr guest::ImageConstant<float, 0x1B3D70> kP16GroupUp;
constexpr guest::ImageConstant<float, 0x1B4B2C> kP16EmitReach;
constexpr guest::ImageConstant<float, 0x1B4994> kP16LaunchReach;
constexpr guest::ImageConstant<float, 0x1B4948> kP16AmountScale;
constexpr guest::ImageConstant<float, 0x1BFD60> kP16Speed;

constexpr uint32_t kP16AnimationPlayer = 164;
constexpr uint32_t kP16AnimationFlags = 0x802;
constexpr int32_t kP16HandNode = 9, kP16Kind = 53;
constexpr uint32_t kP16EffectSize = 208;
// Byte offsets into the object that the dynamic cast in P16Launch returns. The first holds a
// pointer to a record whose first float is the speed.
constexpr uint32_t kP16KindRecord = 8, kP16KindAmount = 20, kP16KindLevel = 24;
// The motion slot belongs to the effect object's vtable, the two velocity slots to that of the
// motion object it returns.
constexpr uint32_t kP16MotionSlot = 34, kP16VelocitySetSlot = 4, kP16VelocityGetSlot = 5;
// Stands for the launch marker when the animation is missing: the marker is then due at once.
constexpr uint32_t kP16DueMarker = 1;

Power16Instance& P16(uint32_t self) { return memory::Ref<Power16Instance>(self); }

// The node routine writes through a guest address, so the vector lives in a guest stack frame. It
// is returned by value because the frame ends with the function.
Vec3f P16HandPoint(X86Context& c, uint32_t hero) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  core::kGetNodePoint(c, p.address, hero, kP16HandNode);
  return *p;
}
Vec3f P16Facing(X86Context& c, uint32_t hero) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  camera::kDirectionFromAngle16(c, hero, d.address);
  return *d;
}

// Moves the group to the hand, pointing up, then emits between begin and end. The emit position is
// only the facing times a reach; the hand point enters through the group's transform.
void P16Particles(X86Context& c, uint32_t self, uint32_t hero) {
  const uint32_t group = self + offsetof(Power16Instance, group);
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto up = frame.New<Vec3f>();
  auto w = frame.New<Vec3f>();
  *p = P16HandPoint(c, hero);
  *up = {0.0f, kP16GroupUp(), 0.0f};
  components::kSetTransformFromDirection(c, group, p.address, up.address);
  components::kParticleGroupRefBegin(c, group);
  *w = PowerScaled(c, P16Facing(c, hero), kP16EmitReach());
  script::kEmit(c, kP16HandParticles, w.address, kP16HandVelocity, 0.0f);
  components::kEndParticleGroup(c, P16(self).group.group);
}

// The start point is the hand point plus the facing times the reach: from a hand at (2, 2, 3), a
// facing of (0, 1, 0) and a reach of 2 give (2, 4, 3).
void P16Launch(X86Context& c, uint32_t self, uint32_t hero) {
  const Vec3f facing = P16Facing(c, hero);
  const Vec3f s = PowerAddScaled(c, P16HandPoint(c, hero), facing, kP16LaunchReach());
  const uint32_t block = core::kOperatorNew(c, kP16EffectSize);
  // Without the memory there is no object to set up: the launch is given up.
  if (block == 0) return;
  const Vec3f d = P16Facing(c, hero);
  const uint32_t e = components::kEffectObjectConstructAt(c, block, hero, s.x, s.y, s.z, d.x, d.y, d.z, kP16Kind, kP16ObjectName);
  const uint32_t k = crt::kDynamicCast(c, memory::Ref<effects::EffectObject>(e).kind, 0, kP16KindSourceType,
                                     kP16KindTargetType, 0);
  const int32_t level = mainloop::kEffectivePowerLevel(c, P16(self).base.level);
  const uint32_t stats = P16(self).base.descriptor + offsetof(PowerDescriptor, stats);
  // The amount is stored as a whole number. With a scale of 30, a stat of 0.5 gives 15.
  const double amount = fpu::Round(c, double(kStatTableGetNamed14(c, stats, level)) * double(kP16AmountScale()));
  memory::Store32(k + kP16KindAmount, uint32_t(fpu::Truncate(amount)));
  const uint32_t record = memory::Load32(k + kP16KindRecord);
  // The speed must be in the record before the velocity is scaled below, because the factor is
  // read back from there.
  memory::StoreF32(record, kP16Speed());
  memory::Store32(k + kP16KindLevel, uint32_t(mainloop::kEffectivePowerLevel(c, P16(self).base.level)));

  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  auto v2 = frame.New<Vec3f>();
  const uint32_t motion = PowerCallSlot(c, e, kP16MotionSlot);
  // The getter returns the address of the vector, and the code reads through that address instead
  // of assuming that v was filled.
  const uint32_t got = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(motion, kP16VelocityGetSlot), motion, v.address);
  *v2 = PowerScaled(c, memory::Ref<Vec3f>(got), memory::LoadF32(memory::Load32(k + kP16KindRecord)));
  const uint32_t again = PowerCallSlot(c, e, kP16MotionSlot);
  // Hands back the old velocity times the speed: (0, 1, 0) at a speed of 4 becomes (0, 4, 0).
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(again, kP16VelocitySetSlot), again, e,
                                                              v2.address);
}

}  // namespace

uint32_t Power16::Construct(X86Context& c, uint32_t self) {
  // The shared constructor runs first, so the vtable and flags written after it are the ones that
  // stay.
  kPowerDescriptorConstruct(c, self, 16, 1, kP16KeyName, kP16NameB, kP16NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower16Vtable;
  d.flags[0] = 0;
  d.flags[1] = 0;
  d.flags[2] = 1;
  d.flags[3] = 1;
  d.flags[4] = 0;
  return self;
}
// Ties the function to its guest address and calling convention, which is how callers that know
// only the address reach it.
GUEST_ROUTINE(kPower16ConstructAt, Power16::Construct, guest::Thiscall);

uint32_t Power16::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power16Instance));
  // A failed allocation is reported as 0 and no instance is constructed, so callers must be ready
  // for that result.
  if (at == 0) return 0;
  // The constructor takes these arguments in the reverse of the order in which they arrive here.
  return Power16Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower16CreateInstanceAt, Power16::CreateInstance, guest::Thiscall);

// Heading and position are accepted but not used; the launch reads the hero's facing when it
// happens.
uint32_t Power16Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P16(self).base.vtable = kPower16InstanceVtable;
  P16(self).endTick = 0;
  P16(self).marker = 0;
  // Cleared before the play call, which receives this field's address. A value of 0 afterwards is
  // taken to mean that there is no clip.
  P16(self).animation = 0;
  components::kParticleGroupRefConstruct(c, self + offsetof(Power16Instance, group));
  const int32_t length =
      kPlayOwnerAnimationByName(c, hero, memory::Load32(kP16AnimationAlt), memory::Load32(kP16Animation), 1, kP16Blend(),
                               kP16AnimationFlags, self + offsetof(Power16Instance, animation));
  const uint32_t clip = P16(self).animation;
  if (clip != 0) {
    // Started at tick 2000 with a length of 45, the power ends on the first update at tick 2045 or
    // later.
    P16(self).endTick = state::GameTick + length;
    P16(self).marker = animation::kAnimationClipAddMarker(c, clip, kP16LaunchTime(), 3);
  } else {
    // A missing animation has no length and its marker is due at once: the next update
    // launches and ends the power.
    P16(self).endTick = state::GameTick;
    // It must not be 0, which Update reads as already launched. Because the clip is 0, Update
    // launches without asking the player about this handle.
    P16(self).marker = kP16DueMarker;
  }
  return self;
}
GUEST_ROUTINE(kPower16InstanceConstructAt, Power16Instance::Construct, guest::Thiscall);

// The hand particles' group goes back with the instance, so that uses of the power do not use up
// the sixteen groups.
uint32_t Power16Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P16(self).base.vtable = kPower16InstanceVtable;
  // Released only if the group was created, and before the instance's memory can be freed, since
  // the reference lies inside the instance.
  if (P16(self).group.created != 0) kParticleGroupRefRelease(c, self + offsetof(Power16Instance, group));
  kPowerInstanceDestruct(c, self);
  // Bit 0 tells whether the memory is to be freed too. The address is returned in either case.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower16InstanceDeletingDestructorAt, Power16Instance::DeletingDestructor, guest::Thiscall);

void Power16Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P16(self).base.owner;
  // Particles come before the marker test, so the update that launches still emits once from the
  // hand.
  if (P16(self).marker != 0) P16Particles(c, self, hero);
  if (P16(self).marker != 0) {
    const uint32_t clip = P16(self).animation;
    // The player answers 0 when the marker has been reached. The test for a missing clip comes
    // first and keeps clip 0 from being passed to the player.
    if (clip == 0 || animation::kAnimationPlayerTestMarker(c, hero + kP16AnimationPlayer, clip, P16(self).marker, 1) == 0) {
      P16Launch(c, self, hero);
      // Cleared even when P16Launch gave up for lack of memory, so there is one attempt per
      // instance and the hand particles stop with it.
      P16(self).marker = 0;
    }
  }
  // Comparing with >= still ends the power if ticks were skipped. The launch and the end can fall
  // in the same update. The end call stays last because the instance may not outlive it.
  if (state::GameTick >= P16(self).endTick)
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower16InstanceUpdateAt, Power16Instance::Update, guest::Thiscall);

namespace {
// Slot 41 of the object's vtable returns its component list; slot 2 of the list's own vtable
// searches it by type.
constexpr uint32_t kP16ListSlot = 41, kP16FindSlot = 2;
}  // namespace

uint32_t Power16::CarriesEffectComponent(X86Context& c, uint32_t object) {
  const uint32_t list = PowerCallSlot(c, object, kP16ListSlot);
  const uint32_t found = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(list, kP16FindSlot), list, kPower16EffectComponentType);
  // The search result is reduced to exactly 1 or 0, so callers do not receive the component
  // itself.
  return found != 0 ? 1 : 0;
}
GUEST_ROUTINE(kPower16CarriesEffectComponentAt, Power16::CarriesEffectComponent, guest::Cdecl);

}  // namespace powers
