// Power 63 of hero 10: the charged bolt at a target. The target is chosen once, at the start;
// until the launch marker ten particles converge on the hero's hand each update and the hero is
// pointed at the target; at the marker a kind-51 bolt leaves the hand towards the target's
// middle, or along the facing when there is none. The power ends two ticks before the
// animation's end, launched or not.

#include "title/powers/power63.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/math/vector.h"
#include "title/powers/power60.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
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

constexpr uint32_t kP63KeyName = 0x1BB31C, kP63NameB = 0x1C0A70, kP63NameC = 0x1C0A7C;
constexpr uint32_t kP63AnimationName = 0x1E4C88, kP63StartSound = 0x1E4C8C;
constexpr uint32_t kP63BoltName = 0x1C0AA4;
constexpr uint32_t kP63Particle = 0x44E678;
constexpr guest::ImageConstant<float, 0x1B58D0> kP63Blend;
constexpr guest::ImageConstant<float, 0x1C0A20> kP63MarkerTime;
constexpr guest::ImageConstant<float, 0x1B80A4> kP63SearchB;
constexpr guest::ImageConstant<float, 0x1B4A58> kP63SearchRange;
constexpr guest::ImageConstant<float, 0x1B3D70> kP63One;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP63ParticleReach;
constexpr guest::ImageConstant<float, 0x1B4990> kP63AimHeight;

// Both words are added to the query exclude mask already in force, for the two target searches in
// the constructor only. A current mask of 0x1000 and 0x4 becomes 0x21200 and 0x24 while they run.
constexpr uint32_t kP63ExcludeLow = 0x20200, kP63ExcludeHigh = 0x20;
constexpr uint32_t kP63BoltSize = 208;
constexpr int32_t kP63BoltKind = 51, kP63Particles = 10, kP63EndEarly = 2;
constexpr uint32_t kP63AnimationPlayer = 164;
constexpr uint32_t kP63PositionSlot = 1, kP63HeightSlot = 7, kP63FaceSlot = 47, kP63MotionSlot = 34,
                   kP63MotionGetSlot = 5, kP63MotionSetSlot = 4;
constexpr uint32_t kP63KindObject = 88, kP63KindRecord = 8, kP63KindFlags = 13;
// The set bit 8 lies inside the cleared group 0x1E, so after a launch exactly one of those four
// bits is on in the bolt's high mask word, whatever was there before.
constexpr uint32_t kP63SideClear = 0x1E, kP63Side = 8;

Power63Instance& P63(uint32_t self) { return memory::Ref<Power63Instance>(self); }
uint32_t P63Handle(uint32_t self) { return self + uint32_t(offsetof(Power63Instance, target)); }
// The comparison is with object 0, so a handle that was set from two failed searches answers false
// here. Launching and pointing both ask this before they fetch the object.
bool P63HasTarget(X86Context& c, uint32_t self) { return core::kObjectHandleIs(c, P63Handle(self), 0) == 0; }

// Puts the particle group on the hand and emits ten particles between its begin and end calls.
// Offsets are relative to the group's transform, which is why the hand's position is never added
// to them.
void P63Converge(X86Context& c, uint32_t self) {
  const uint32_t hero = P63(self).base.owner;
  const uint32_t group = self + offsetof(Power63Instance, group);
  guest::StackFrame frame(c);
  const uint32_t n = frame.Alloc(12), up = frame.Alloc(12), r = frame.Alloc(12), o = frame.Alloc(12),
                 back = frame.Alloc(12);
  core::kGetNodePoint(c, n, hero, 0);
  memory::Ref<Vec3f>(up) = {0.0f, kP63One(), 0.0f};
  components::kSetTransformFromDirection(c, group, n, up);
  components::kParticleGroupRefBegin(c, group);
  for (int32_t k = 0; k < kP63Particles; ++k) {
    Power60RandomDirection(c, r);
    const double rf = kRandomFloat(c, self);
    // The distance is the reach times one plus a draw in [0, 1), so particles start between one
    // and two reaches out. With a reach of 2 and a draw of 0.5 it is 2 x 1.5 = 3.
    const double s = fpu::Round(c, kP63ParticleReach() * fpu::Round(c, kP63One() + rf));
    memory::Ref<Vec3f>(o) = PowerScaled(c, memory::Ref<Vec3f>(r), s);
    const Vec3f at = memory::Ref<Vec3f>(o);
    // The velocity is the offset negated: it points back at the hand, and a particle that starts
    // farther out also starts faster.
    memory::Ref<Vec3f>(back) = {-at.x, -at.y, -at.z};
    script::kEmit(c, kP63Particle, o, back, 0.0f);
  }
  components::kEndParticleGroup(c, P63(self).group.group);
}

// The bolt from the hand towards the target's middle, or along the facing.
void P63Launch(X86Context& c, uint32_t self) {
  const uint32_t hero = P63(self).base.owner;
  // Cleared before the allocation, so a refused bolt is not tried again on the next update, and
  // the converging particles stop in either case.
  P63(self).marker = 0;
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), d = frame.Alloc(12), g = frame.Alloc(12), out = frame.Alloc(12),
                 v2 = frame.Alloc(12);
  core::kGetNodePoint(c, p, hero, 0);
  // The facing goes into d as the default direction; the branch below overwrites it only when
  // there is a target.
  camera::kDirectionFromAngle16(c, hero, d);
  if (P63HasTarget(c, self)) {
    const uint32_t t = core::kObjectHandleGet(c, P63Handle(self));
    // A copy of the position is taken, so raising the aim below does not move the target itself.
    Vec3f aim = memory::Ref<Vec3f>(PowerCallSlot(c, t, kP63PositionSlot));
    const double height = PowerCallSlotFloat(c, t, kP63HeightSlot);
    // Only z is raised, by a share of the target's height. With z 17, height 6 and a share of 0.5
    // the bolt is aimed at 17 + 3 = 20.
    aim.z = float(fpu::Round(c, aim.z + fpu::Round(c, kP63AimHeight() * height)));
    memory::Ref<Vec3f>(g) = PowerDifference(c, aim, memory::Ref<Vec3f>(p));
    math::kVec3fNormalize(c, g, d);
  }
  const uint32_t block = core::kOperatorNew(c, kP63BoltSize);
  if (block == 0) return;  // a bolt whose storage was refused is not launched
  const Vec3f at = memory::Ref<Vec3f>(p), dir = memory::Ref<Vec3f>(d);
  const uint32_t e =
      components::kEffectObjectConstructAt(c, block, hero, at.x, at.y, at.z, dir.x, dir.y, dir.z, kP63BoltKind, kP63BoltName);
  const uint32_t kind = memory::Load32(e + kP63KindObject);
  const uint32_t record = memory::Load32(kind + kP63KindRecord);
  // The record is filled through the bolt just built: the scaled value goes to offset 8 and the
  // named stat to offset 0. The latter has to be stored before the motion is scaled, because it is
  // read back as the factor.
  memory::StoreF32(record + 8, kScaledValue(c, self));
  memory::StoreF32(record, kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self)));
  const uint32_t motion = PowerCallSlot(c, e, kP63MotionSlot);
  // The getter is handed a buffer but the vector is read through the address it returns. It is
  // multiplied by the stat stored above and written back through the setter, so the bolt keeps its
  // heading and gains its speed.
  const uint32_t v = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(motion, kP63MotionGetSlot), motion, out);
  memory::Ref<Vec3f>(v2) = PowerScaled(c, memory::Ref<Vec3f>(v), memory::LoadF32(record));
  const uint32_t motion2 = PowerCallSlot(c, e, kP63MotionSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion2, kP63MotionSetSlot), motion2,
                                                              e, v2);
  // This draw comes after the ten distance draws of the same update. The comparison is strict:
  // with a chance of 0.3 a draw of 0.2 sets the bit and a draw of exactly 0.3 does not.
  const float r = kRandomFloat(c, self);
  if (r < kStatTableGetNamed11(c, PowerInstanceStats(self), PowerInstanceLevel(c, self)))
    memory::Store8(kind + kP63KindFlags, memory::Load8(kind + kP63KindFlags) | 1);
  // The state mask is 64 bits wide; the low word is passed back unchanged and only the side bits
  // of the high word are replaced. A high word of 0xFF becomes 0xE1, then 0xE9.
  const uint64_t mask = core::kGetStateMask(c, e);
  core::kSetStateMask(c, e, uint32_t(mask), (uint32_t(mask >> 32) & ~kP63SideClear) | kP63Side);
}

}  // namespace

// The shared constructor runs first and the vtable is stored after it, so that this power's own
// table is the one left in the descriptor.
uint32_t Power63::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 63, 10, kP63KeyName, kP63NameB, kP63NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower63Vtable;
  d.flags[0] = 0, d.flags[1] = 0, d.flags[2] = 1, d.flags[3] = 1, d.flags[4] = 0, d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower63ConstructAt, Power63::Construct, guest::Thiscall);

// Returns 0 when the storage is refused, so a caller can get no instance. The descriptor itself is
// passed on as the constructor's last argument, and the other arguments change order on the way.
uint32_t Power63::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power63Instance));
  if (at == 0) return 0;
  return Power63Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower63CreateInstanceAt, Power63::CreateInstance, guest::Thiscall);

// Sets up the fields, starts the animation, places the launch marker and picks the target. The
// heading and position are accepted but not used; the hero's own state serves instead.
uint32_t Power63Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power63Instance& p = P63(self);
  p.base.vtable = kPower63InstanceVtable;
  p.phase = 0;
  p.endTick = 0;
  p.marker = 0;
  // The handle must be initialised before a target is set into it further down, and before the
  // destructor releases its links.
  math::kObjectHandleInit(c, P63Handle(self));
  components::kParticleGroupRefConstruct(c, self + offsetof(Power63Instance, group));
  // Cleared before the play call, which receives this field's address; a zero left here afterwards
  // means there is no animation to mark.
  P63(self).animation = 0;

  const uint32_t name = memory::Load32(kP63AnimationName);
  const int32_t frames =
      kPlayOwnerAnimationByName(c, hero, name, name, 1, kP63Blend(), 0x802, self + offsetof(Power63Instance, animation));
  // The length is counted from the current tick: 30 frames started at tick 2000 give an end tick
  // of 2030.
  P63(self).endTick = state::GameTick + frames;
  // Without an animation there is nothing to mark; the power then ends without a launch.
  if (P63(self).animation != 0) P63(self).marker = animation::kAnimationClipAddMarker(c, P63(self).animation, kP63MarkerTime(), 3);

  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  // The extra bits are combined with the current mask, so objects already excluded stay excluded.
  // The push must be matched by the pop below, or later queries would run with these bits too.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | kP63ExcludeLow);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | kP63ExcludeHigh);
  core::kPushQueryExcludeMask(c, mask);
  const uint32_t variant = memory::Load8(hero + kHeroVariant);
  // The search with 16 has priority; the one with 2 runs only if it finds nothing. All other
  // arguments are the same.
  uint32_t target = kFindTargetInRange(c, hero, 0.0f, kP63SearchB(), kP63SearchRange(), variant, 1, 0, 16, 0);
  if (target == 0)
    target = kFindTargetInRange(c, hero, 0.0f, kP63SearchB(), kP63SearchRange(), variant, 1, 0, 2, 0);
  // Set even when both searches failed: the handle then holds 0 and the bolt later follows the
  // facing.
  math::kObjectHandleSet(c, P63Handle(self), target);
  core::kPopQueryExcludeMask(c);

  const uint32_t pack = PowerOwnerPack(hero);
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP63StartSound)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower63InstanceConstructAt, Power63Instance::Construct, guest::Thiscall);

// Gives up the power's own parts in turn, the target handle and then the particle group, and
// leaves the shared base for last because they live inside the same object.
void Power63Instance::Destruct(X86Context& c, uint32_t self) {
  P63(self).base.vtable = kPower63InstanceVtable;
  math::kReleaseLinks(c, P63Handle(self));
  // The converging particles' group goes back to the sixteen with the power.
  kParticleGroupRefRelease(c, self + offsetof(Power63Instance, group));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower63InstanceDestructAt, Power63Instance::Destruct, guest::Thiscall);

// Bit 0 of the flags decides whether the storage is freed as well. The address is returned in both
// cases, so after a freeing call it is no longer usable as an instance.
uint32_t Power63Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower63InstanceDeletingDestructorAt, Power63Instance::DeletingDestructor, guest::Thiscall);

// Phase 0 charges; another phase asks the power to end through its own vtable. The four extra
// arguments are ignored.
void Power63Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  if (P63(self).phase == 0) {
    UpdateCharging(c, self);
    return;
  }
  PowerCallSlot(c, self, kInstanceEndSlot);
}
GUEST_ROUTINE(kPower63InstanceUpdateAt, Power63Instance::Update, guest::Thiscall);

// The order of the tests matters: the end comes first, so a marker reached on the ending update
// launches nothing. Particles come next, then the launch, and pointing only on updates without a
// launch.
void Power63Instance::UpdateCharging(X86Context& c, uint32_t self) {
  // With an end tick of 2030, tick 2027 still charges and tick 2028 moves to phase 1.
  if (state::GameTick >= P63(self).endTick - kP63EndEarly) {
    P63(self).phase = 1;  // the next update ends the power
    return;
  }
  // A zero marker means either that the bolt was already launched or that there was no animation
  // to mark. Both wait here for the end tick.
  if (P63(self).marker == 0) return;
  P63Converge(c, self);
  const uint32_t hero = P63(self).base.owner;
  // A result of zero means the marker has been reached. Since the particles were emitted above,
  // the launching update shows them one last time.
  if (animation::kAnimationPlayerTestMarker(c, hero + kP63AnimationPlayer, P63(self).animation, P63(self).marker, 1) == 0) {
    P63Launch(c, self);
    return;
  }
  if (!P63HasTarget(c, self)) return;
  const uint32_t t = core::kObjectHandleGet(c, P63Handle(self));
  // The position is read anew on each update, so the hero follows a target that moves. It is the
  // plain position, without the height share the bolt's aim adds.
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, t, kP63PositionSlot));
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, float, float, float)>(c, PowerVirtual(hero, kP63FaceSlot), hero, 0,
                                                                         at.x, at.y, at.z);
}
GUEST_ROUTINE(kPower63InstanceUpdateChargingAt, Power63Instance::UpdateCharging, guest::Thiscall);

}  // namespace powers
