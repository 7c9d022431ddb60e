// Power 75: the held spray. The pose loops while particles stream forward from node 8 of the
// hero's model each step and a pulse every tenth tick damages and pushes away what is in reach;
// the first 60 spraying steps are free and cannot be cut short.

#include "title/powers/power75.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/object_routines.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B3D70> kP75Unit;

// Each name fills a 32-byte slot of one table, the Alt form ahead of the plain one, so these
// offsets have to follow the table's order and stride.
constexpr uint32_t kP75StartAlt = kPower75AnimationNames, kP75Start = kPower75AnimationNames + 32;
constexpr uint32_t kP75PoseAlt = kPower75AnimationNames + 64, kP75Pose = kPower75AnimationNames + 96;
constexpr uint32_t kP75Layer = kPower75AnimationNames + 128;
// Indices into an object's own table. DamagePulse uses the position slot on the objects it hits as
// well as on the owner.
constexpr uint32_t kP75OwnerPositionSlot = 1, kP75OwnerHeadingSlot = 3;
constexpr uint32_t kP75AnimationPlayer = 164, kP75TrackCount = 168, kP75KeyName = 260;
constexpr int32_t kP75MoveMode = 4;
constexpr int32_t kP75FreeSteps = 60;
// Sixty is a multiple of ten, so among the regular pulses every sixth one goes without the proc.
constexpr int32_t kP75PulseEvery = 10, kP75NoProcEvery = 60;
constexpr int32_t kP75SprayNode = 8, kP75Particles = 40;

Power75Instance& P75(uint32_t self) { return memory::Ref<Power75Instance>(self); }

const dispatch::OwnedVtable kPower75InstanceTable =
    PowerInstanceTable72To79("Power75Instance", &guest::Thunk<&Power75Instance::DeletingDestructor, Thiscall>,
                             &guest::Thunk<&Power75Instance::Update, Thiscall>);

// The play call writes its result into the instance's animation field and returns a length in
// ticks. Only a timed play turns that length into endTick; an untimed one leaves the old endTick
// standing, which suits the pose because phase 1 never reads it.
void P75Play(X86Context& c, uint32_t self, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
             bool timed) {
  const int32_t len = kPlayOwnerAnimationByName(c, PowerInstanceOwner(self), alt, name, mode, blend, flags,
                                               self + offsetof(Power75Instance, animation));
  if (timed) P75(self).endTick = state::GameTick + len;
}

// The owner's animation channel component is reset when it has one.

// min(stat 0 at the effective level x the reach factor, the cap).
double P75Reach(X86Context& c, uint32_t self) {
  const int32_t level = mainloop::kEffectivePowerLevel(c, P75(self).base.level);
  const double reach =
      fpu::Round(c, double(kStatTableGetNamed00(c, PowerInstanceStats(self), level)) * kPower75ReachFactor());
  // With a factor of 2 and a cap of 60, a stat of 12 gives 24, while 40 gives 80 and is held to
  // 60. Spray derives its particle speed from this value and DamagePulse takes it as its radius,
  // so a change here moves both.
  return reach > double(kPower75ReachCap()) ? double(kPower75ReachCap()) : reach;
}

// 2 x a draw - U.
double P75Spread(X86Context& c, uint32_t self) {
  // With a unit of 1, a draw of 0.75 gives 0.5 and a draw of 0.25 gives -0.5. Each call uses up
  // one draw, so the order of calls decides which value goes where.
  return fpu::Round(c, fpu::Round(c, 2.0 * kRandomFloat(c, self)) - double(kP75Unit()));
}

}  // namespace

uint32_t Power75::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power75Instance));
  // A failed allocation gives the caller 0, and no constructor runs and no animation starts.
  if (at == 0) return 0;
  return Power75Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower75Descriptor, kDescriptorStartSlot, Power75::CreateInstance, Thiscall);

// The two unnamed parameters, heading and position, are accepted and ignored: the spray and the
// pulse ask the owner for both when they run.
uint32_t Power75Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power75Instance& p = P75(self);
  // Set after the base constructor, so that this class's table is the one left in place for later
  // virtual calls.
  p.base.vtable = kPower75InstanceTable.address();
  p.phase = 0;
  p.animation = 0;
  p.sprayCount = 0;
  // Timed, because phase 0 waits on the endTick set here. The zeroing of animation has to come
  // first, since this call fills that field.
  P75Play(c, self, kP75StartAlt, kP75Start, 1, kPower75Blend(), 0x802, true);
  P75(self).base.kind = kP75MoveMode;
  return self;
}
GUEST_ROUTINE(kPower75InstanceConstructAt, Power75Instance::Construct, Thiscall);

void Power75Instance::Destruct(X86Context& c, uint32_t self) {
  // The teardown runs in reverse of construction: this class's table is put back, the owner's
  // channel is reset while the base part still holds the owner, and the base is destroyed last.
  P75(self).base.vtable = kPower75InstanceTable.address();
  PowerResetAnimChannel(c, PowerInstanceOwner(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower75InstanceDestructAt, Power75Instance::Destruct, Thiscall);

uint32_t Power75Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of flags asks for the memory to be freed too. The returned address is then just a value
  // and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower75InstanceDeletingDestructorAt, Power75Instance::DeletingDestructor, Thiscall);

// Runs the three phases from the global tick and ignores its four extra arguments. Phases 0 and 2
// compare ticks for equality, so this has to run on each tick: a step missed on the awaited tick
// would leave the phase waiting.
void Power75Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = PowerInstanceOwner(self);
  switch (P75(self).phase) {
    case 0:
      // The pose starts one tick before the start animation's end. Created on tick 2000 with a
      // length of 30, endTick is 2030 and the change comes on 2029.
      if (state::GameTick != P75(self).endTick - 1) return;
      P75Play(c, self, kP75PoseAlt, kP75Pose, 1, kPower75Blend(), 0x803, false);
      // Only the form with variant 0 gets the layer and the channel component.
      if (memory::Load8(owner + kHeroVariant) == 0) {
        const uint32_t layer = PowerPackItem(c, owner, kP75Layer);
        // A pack without the layer leaves the pose unlayered rather than push nothing.
        if (layer != 0) animation::kAnimationPlayerPushBlended(c, owner + kP75AnimationPlayer, layer, kPower75Blend(), 0x3801);
        // The count is read as a signed byte and the channel is two below it, so 5 gives channel
        // 3.
        components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP75TrackCount))) - 2,
                                       kPower75ChannelRate(), 0);
      }
      // Forced, because the tick of the change is seldom a multiple of ten and the first hit would
      // otherwise wait for one.
      DamagePulse(c, self, 1);
      P75(self).phase = 1;
      return;
    case 1: {
      Spray(c, self);
      DamagePulse(c, self, 0);
      const int32_t steps = ++P75(self).sprayCount;
      // Stamped once, on the last free step, so the charge time starts here and not at the
      // beginning of the spray. The first drain call follows on step 61.
      if (steps == kP75FreeSteps) P75(self).base.lastChargeTick = state::GameTick;
      if (steps <= kP75FreeSteps) return;
      // The drain comes first, so it is called even on the step that sees the release. If it
      // returns 0 the input is not asked about at all, and the spray closes.
      if (kDrainEnergy(c, self, 0) != 0 && hero::kIsInputReleased(c, owner + kHeroPowerUseState) == 0) return;
      PowerResetAnimChannel(c, owner);
      // Timed again, since phase 2 ends on this endTick. The count is not reset, as no path leads
      // back to phase 1.
      P75Play(c, self, kP75PoseAlt, kP75Pose, 0, kPower75CloseBlend(), 0x802, true);
      P75(self).phase = 2;
      return;
    }
    case 2:
      // The last tick ends the power in place of spraying. Nothing here touches the instance after
      // the end call.
      if (state::GameTick == P75(self).endTick)
        guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
      else
        Spray(c, self);
      return;
    default:
      return;
  }
}
GUEST_ROUTINE(kPower75InstanceUpdateAt, Power75Instance::Update, Thiscall);

void Power75Instance::Spray(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  // The vectors live on the guest stack because the guest routines take them by address; they last
  // only as long as this frame.
  guest::StackFrame frame(c);
  auto origin = frame.New<Vec3f>();
  auto side = frame.New<Vec3f>();
  auto forward = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  auto n = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  components::kGetNodeWorldPosition(c, owner, kP75SprayNode, origin.address);
  components::kSideDirectionFromAngle16(c, owner, side.address);
  camera::kDirectionFromAngle16(c, owner, forward.address);
  const double reach = P75Reach(c, self);
  const double less = fpu::Round(c, reach - double(kPower75ReachOffset()));
  // With an offset of 5 and a minimum of 10, a reach of 24 gives speed 19, while a reach of 14
  // gives 9 and is raised to 10.
  const double speed = less < double(kPower75MinimumSpeed()) ? double(kPower75MinimumSpeed()) : less;
  const Vec3f s = *side, f = *forward;
  for (int32_t i = 0; i < kP75Particles; ++i) {
    // Two draws per particle, k ahead of h, so one call uses 80 draws.
    const double k = P75Spread(c, self);
    const double h = P75Spread(c, self);
    *v = {float(fpu::Round(c, k * s.x)), float(fpu::Round(c, k * s.y)), float(h)};
    // k moves the particle along the side direction and h up or down. Normalising keeps just the
    // direction of that offset, so its size comes from the spray speed and not from the draws.
    math::kVec3fNormalize(c, v.address, n.address);
    const Vec3f push = PowerScaled(c, f, speed);
    const Vec3f out = PowerScaled(c, *n, kPower75SpraySpeed());
    *velocity = {float(fpu::Round(c, double(out.x) + push.x)), float(fpu::Round(c, double(out.y) + push.y)),
                 float(fpu::Round(c, double(out.z) + push.z))};
    // Odd particles emit both templates with the same origin and velocity, so 40 rounds make 60
    // emits: 40 of B and 20 of A.
    if (i & 1) script::kEmit(c, kPower75SprayDefA, origin.address, velocity.address, 0.0f);
    script::kEmit(c, kPower75SprayDefB, origin.address, velocity.address, 0.0f);
  }
}
GUEST_ROUTINE(kPower75InstanceSprayAt, Power75Instance::Spray, Thiscall);

void Power75Instance::DamagePulse(X86Context& c, uint32_t self, uint8_t forced) {
  // Counted on the global tick, not from the start of the spray, so the first regular pulse can
  // come one to ten ticks after the forced one.
  if (!forced && state::GameTick % kP75PulseEvery != 0) return;
  const uint32_t owner = PowerInstanceOwner(self);
  const float damage =
      float(fpu::Round(c, fpu::Round(c, double(kScaledValue(c, self)) * kPower75DamageFactorA()) *
                              kPower75DamageFactorB()));
  const float radius = float(P75Reach(c, self));
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800300);
  memory::Store32(mask + 4, 0x2C);
  // The mask stays in force until the pop below, so no return may be put between the two.
  core::kPushQueryExcludeMask(c, mask);
  const uint32_t hits = frame.Alloc(4);
  // The query links its hits onto this head, and zero is the empty list.
  memory::Store32(hits, 0);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP75OwnerPositionSlot));
  const uint32_t heading = PowerCallSlot(c, owner, kP75OwnerHeadingSlot);
  components::kCastRayAtObjects(c, at.x, at.y, at.z, heading, radius, kPower75SectorAngle(), 0, 0x12, hits, 0, 0.0f, 0, 0, 0);
  core::kPopQueryExcludeMask(c);
  auto away = frame.New<Vec3f>();
  auto push = frame.New<Vec3f>();
  // A node holds the next link at +0 and the object at +12. The link is read after the damage
  // call, so the nodes have to outlive it; they are released together after the loop.
  for (uint32_t node = memory::Load32(hits); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    const Vec3f o = memory::Ref<Vec3f>(PowerCallSlot(c, object, kP75OwnerPositionSlot));
    // Read again for each object, so a move of the owner during an earlier hit is taken into
    // account.
    const Vec3f from = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP75OwnerPositionSlot));
    *away = PowerDifference(c, o, from);
    math::kVec3fNormalize(c, away.address, push.address);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P75(self).base.level);
    *push = PowerScaled(c, *push, fpu::Round(c, double(level) * kPower75PushFactor()));
    // The test is on the tick alone, so a forced pulse on a multiple of 60 skips the proc too.
    if (state::GameTick % kP75NoProcEvery != 0)
      mainloop::kTryHeroPowerProc(c, object, owner, P75(self).base.descriptor + kP75KeyName);
    // The same damage is passed twice, as the lower and the upper bound, so the amount does not
    // vary.
    mainloop::kApplyDamage(c, object, owner, damage, damage, 0x08400000, 0, 0, 0, push.address);
  }
  math::kReleaseLinks(c, hits);
}
GUEST_ROUTINE(kPower75InstanceDamagePulseAt, Power75Instance::DamagePulse, Thiscall);

}  // namespace powers
