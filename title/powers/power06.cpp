// Power 6: the dashing strike with its shock wave. During the wind-up the hero turns towards
// the target it found; from the wind-up's end it dashes and can be steered; its fist is tested
// against the objects around it until the first touch, which bursts a shock wave once; 30
// ticks after the dash stops the hero recovers and the power ends.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/powers/power06.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Both callers pass object 0, which makes this the test for a target: Update and Steer aim at
// something only when it returns true.
constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kP6HandleDiffers;

constexpr uint32_t kP6KeyName = 0x1BE0C4, kP6NameB = 0x1BE168, kP6NameC = 0x1BE17C;
constexpr uint32_t kP6WindUpAlt = 0x1BE0D0, kP6WindUp = 0x1BE0EC, kP6Dash = 0x1BE104, kP6DashEnd = 0x1BE11C,
                   kP6Recovery = 0x1BE12C;
constexpr uint32_t kP6WindUpSound = 0x1E3CD8, kP6ImpactSound = 0x1E3CDC, kP6BurstSound = 0x1BE1B0;
constexpr uint32_t kP6TrailTemplate = 0x44C8C8, kP6RingTemplate = 0x44C978;
constexpr uint32_t kP6DefaultDirection = 0x2AFA3C;
constexpr uint32_t kP6PlayerCount = 0x2C2F8C;
// This one value has three uses: the dash's starting speed, the length of the trail vector in
// EmitEffects, and the base angle of the push in HitTarget. Changing it changes all three.
constexpr guest::ImageConstant<float, 0x1B4FE8> kP6Speed;
constexpr guest::ImageConstant<float, 0x1BE1C0> kP6SpeedDecay;
constexpr guest::ImageConstant<float, 0x1B4DF0> kP6LeastSpeed;
constexpr guest::ImageConstant<float, 0x1B4994> kP6ReachScale;
// The constructor and FindAimTarget pass these three to kFindTargetInRange in the same order, so
// the two searches differ in their exclude masks and not in their ranges.
constexpr guest::ImageConstant<float, 0x1B478C> kP6AimA;
constexpr guest::ImageConstant<float, 0x1BE18C> kP6AimB;
constexpr guest::ImageConstant<float, 0x1B7B10> kP6AimC;
constexpr guest::ImageConstant<float, 0x1B4948> kP6StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B83D4> kP6TouchHeight;
constexpr guest::ImageConstant<float, 0x1BD464> kP6TouchReach;
constexpr guest::ImageConstant<float, 0x1B47FC> kP6Wedge;
// Besides marking the shock wave's first step, this value is compared with lastStep in EmitEffects
// to recognise an owner that has not moved.
constexpr guest::ImageConstant<float, 0x1B3D48> kP6WaveStart;
constexpr guest::ImageConstant<float, 0x1BE1AC> kP6WaveGrowth;
constexpr guest::ImageConstant<float, 0x1B4788> kP6RumblePerLevel;
constexpr guest::ImageConstant<float, 0x1B4944> kP6RumblePerHit;
constexpr guest::ImageConstant<float, 0x1B49F4> kP6RumbleBase;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP6RingWidth;
// Used as the blend of the wind-up, dash and dash-end animations, and also as the speed at or
// below which late dust stops in EmitEffects.
constexpr guest::ImageConstant<float, 0x1B4A24> kP6Blend;
constexpr guest::ImageConstant<float, 0x1B49C0> kP6RecoveryBlend;
constexpr guest::ImageConstant<float, 0x1BE13C> kP6PushSpread;
constexpr guest::ImageConstant<float, 0x1B4A68> kP6PushSpeed;
constexpr guest::ImageConstant<float, 0x1B5918> kP6DustChance;
constexpr guest::ImageConstant<float, 0x1B47B0> kP6TrailStart;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP6TrailStep;
constexpr guest::ImageConstant<float, 0x1B59A0> kP6TrailOffset;
constexpr guest::ImageConstant<float, 0x1BE138> kP6DustSpeed;
constexpr guest::ImageConstant<float, 0x1B7F50> kP6DustReach;
constexpr guest::ImageConstant<float, 0x1B3D70> kP6One;
// The same image words under the roles the dust and the trail give them.
constexpr guest::ImageConstant<float, 0x1B4944> kP6MidSpeed;
constexpr guest::ImageConstant<float, 0x1B5918> kP6HeightScale;

constexpr uint32_t kP6PlayerHeroBit = 0x100000;
constexpr int32_t kP6LockOnTicks = 7;
constexpr int32_t kP6LongestDash = 180;
constexpr int32_t kP6RecoveryTicks = 30;
constexpr int32_t kP6EarlyTicks = 40;
constexpr uint32_t kP6PositionSlot = 1;
constexpr uint32_t kP6SetHeadingSlot = 2;
constexpr uint32_t kP6HeadingSlot = 3;
constexpr uint32_t kP6RadiusSlot = 5;
constexpr uint32_t kP6HeightSlot = 7;
constexpr uint32_t kP6RenderPartSlot = 38;
constexpr uint32_t kP6ModelSlot = 1;
constexpr uint32_t kP6ComponentListSlot = 41;
constexpr uint32_t kP6MovementFactorSlot = 13;
constexpr uint32_t kP6TurnTowardsSlot = 47;
constexpr uint32_t kP6AnimationPlayer = 164;
constexpr uint32_t kP6HeightByte = 17;
constexpr uint32_t kP6TargetList = 432;

Power06Instance& P6(uint32_t self) { return memory::Ref<Power06Instance>(self); }
// Builds the 64-bit mask in the caller's frame and pushes it for the queries that follow. Each
// push must be matched by kPopQueryExcludeMask once the search is done, or the exclusion would
// carry over into later queries.
uint32_t P6PushMask(X86Context& c, guest::StackFrame& frame, uint32_t low, uint32_t high) {
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, low);
  memory::Store32(mask + 4, high);
  core::kPushQueryExcludeMask(c, mask);
  return mask;
}
// The objects around the owner within a radius, into the instance's list.
void P6Gather(X86Context& c, uint32_t self, double radius) {
  const Vec3f at = PowerObjectPosition(c, P6(self).owner);
  components::kCastRayAtObjects(c, at.x, at.y, at.z, 0, float(radius), kP6Wedge(), 0, 18,
                      self + offsetof(Power06Instance, found), 0, 0.0f, 0, 0, 0);
}
// A unit vector (cos a, sin a, z) normalised.
Vec3f P6Heading(X86Context& c, int32_t a, float z) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = {float(math::kCosAngle16(c, a)), float(math::kSinAngle16(c, a)), z};
  math::kVec3fNormalize(c, v, frame.Alloc(12));
  return memory::Ref<Vec3f>(v);
}

}  // namespace

uint32_t Power06::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 6, 0, kP6KeyName, kP6NameB, kP6NameC);
  PowerDescriptor& d = Descriptor(self);
  // Set after the shared constructor has run, so that this power's table is the one left in place.
  d.vtable = kPower06Vtable;
  d.flags[0] = 1;
  d.flags[1] = 1;
  d.flags[2] = 0;
  d.flags[3] = 1;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower06ConstructAt, Power06::Construct, guest::Thiscall);

// Returns 0, with nothing allocated, when the owner lacks the kP6PlayerHeroBit state, and also 0
// when the allocation fails. Otherwise the caller receives the address of the new instance.
uint32_t Power06::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  if ((core::kGetStateMask(c, owner) & kP6PlayerHeroBit) == 0) return 0;
  const uint32_t at = core::kOperatorNew(c, sizeof(Power06Instance));
  if (at == 0) return 0;
  // The last two arguments change places here: b arrives as the constructor's first extra
  // argument, which becomes the starting heading, while a lands in the parameter the constructor
  // leaves unnamed.
  return Power06Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower06CreateInstanceAt, Power06::CreateInstance, guest::Thiscall);

// Looks for a target without creating an instance. Its exclude mask has 0x2C in the high word
// where the constructor's search has 0x20, so the bits 0x0C are ruled out here but not there. The
// links at the owner's target list are released before returning, and the result may be 0.
uint32_t Power06::FindAimTarget(X86Context& c, uint32_t, uint32_t owner) {
  guest::StackFrame frame(c);
  P6PushMask(c, frame, 0x820200, 0x2C);
  const uint32_t t = kFindTargetInRange(c, owner, kP6AimA(), kP6AimB(), kP6AimC(),
                                             memory::Load8(owner + kHeroVariant), 1, 0xFFFFFFFF, 0xFFFFFFFF, 0);
  math::kReleaseLinks(c, owner + kP6TargetList);
  core::kPopQueryExcludeMask(c);
  return t;
}
GUEST_ROUTINE(kPower06FindAimTargetAt, Power06::FindAimTarget, guest::Thiscall);

// Prepares the whole dash: clears the state, fixes the shock wave's limit, searches for a target
// and starts the wind-up. Nothing moves yet; Update does the rest by comparing the game tick with
// windUpEndTick and endTick.
uint32_t Power06Instance::Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P6(self).base.vtable = kPower06InstanceVtable;
  math::kObjectHandleInit(c, self + offsetof(Power06Instance, target));
  Power06Instance& p = P6(self);
  p.direction = {};
  p.impact = {};
  p.found = 0;
  p.before = {};
  // Both headings start equal, so steering measures turns from the heading the power was started
  // with. Only the low 16 bits of the argument are kept.
  p.dashHeading = p.seenHeading = uint16_t(a);
  p.touched = 0;
  p.owner = owner;
  p.speed = kP6Speed();
  p.covered = 0.0f;
  p.waveRadius = 0.0f;
  p.createdTick = state::GameTick;
  p.burstTick = 0;
  p.endTick = 0;
  // The shock wave's limit is read at the level the power was started with.
  const double limit = kStatTableGetNamed02(c, PowerInstanceStats(self), level);
  P6(self).waveLimit = float(fpu::Round(c, limit * double(kP6ReachScale())));
  // Replaces the zeros stored above with the 12 bytes of the default vector; MoveOwner later
  // overwrites them with the real position before each move.
  memory::MoveInGuest(self + offsetof(Power06Instance, before), kP6DefaultDirection, 12);
  P6(self).lastStep = 0.0f;
  {
    guest::StackFrame frame(c);
    P6PushMask(c, frame, 0x820200, 0x20);
    const uint32_t t = kFindTargetInRange(c, owner, kP6AimA(), kP6AimB(), kP6AimC(),
                                               memory::Load8(owner + kHeroVariant), 1, 0xFFFFFFFF, 0xFFFFFFFF, 0);
    core::kPopQueryExcludeMask(c);
    if (t != 0) {
      // The found object is wrapped in a temporary handle, assigned to the target field and then
      // released, so the temporary leaves no link of its own behind. With no result the target
      // stays as it was initialised.
      const uint32_t handle = frame.Alloc(4);
      math::kInitFrom(c, handle, t);
      core::kObjectHandleAssignFrom(c, self + offsetof(Power06Instance, target), handle);
      math::kReleaseLinks(c, handle);
    }
  }
  // Without its wind-up the dash starts on the first update.
  P6(self).windUpEndTick = state::GameTick;
  const uint32_t windUp = PowerPackItem(c, owner, memory::Load8(owner + kHeroVariant) != 0 ? kP6WindUpAlt : kP6WindUp);
  if (windUp != 0) {
    animation::kAnimationPlayerPushBlended(c, owner + kP6AnimationPlayer, windUp, kP6Blend(), 0x806);
    // The animation's length sets the wind-up's duration, with the fraction dropped: a length of
    // 24.7 begun at tick 1000 ends the wind-up at tick 1024.
    P6(self).windUpEndTick = state::GameTick + fpu::Truncate(double(animation::kAnimationLength(c, windUp)));
    PowerPlayPackSound(c, owner, memory::Load32(kP6WindUpSound));
    P6(self).base.kind = 4;
  }
  return self;
}
GUEST_ROUTINE(kPower06InstanceConstructAt, Power06Instance::Construct, guest::Thiscall);

// Lets go of the search list and the target handle before the shared destructor runs, while the
// fields that hold those links still belong to a complete instance.
void Power06Instance::Destruct(X86Context& c, uint32_t self) {
  P6(self).base.vtable = kPower06InstanceVtable;
  math::kReleaseLinks(c, self + offsetof(Power06Instance, found));
  math::kReleaseLinks(c, self + offsetof(Power06Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower06InstanceDestructAt, Power06Instance::Destruct, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed too. The address is returned in both cases,
// so after a call with that bit set it must not be dereferenced.
uint32_t Power06Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower06InstanceDeletingDestructorAt, Power06Instance::DeletingDestructor, guest::Thiscall);

// Runs the phases by tick. With a wind-up end of 1000, ticks up to 992 only turn the hero; 993 to
// 999 also test the fist and emit effects; 1000 starts the dash; from 1001 on the hero is steered
// and moved.
void Power06Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = P6(self).owner;
  const uint32_t handle = self + offsetof(Power06Instance, target);
  int32_t tick = state::GameTick;
  if (tick < P6(self).windUpEndTick && kP6HandleDiffers(c, handle, 0)) {
    const Vec3f at = PowerObjectPosition(c, core::kObjectHandleGet(c, handle));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        c, PowerVirtual(owner, kP6TurnTowardsSlot), owner, 0, at.x, at.y, at.z);
  }
  // The test is for equality, so the start belongs to this one tick. It comes before the touch
  // test and the effects because EmitEffects reads the direction that StartDash sets.
  if (tick == P6(self).windUpEndTick) StartDash(c, self);
  if (tick < P6(self).windUpEndTick - kP6LockOnTicks) return;
  // Touch testing stops after the first touch and also once the dash is ending. A touch made in
  // the last wind-up ticks is kept in touched, and its wave begins when the dash moves.
  if (P6(self).touched == 0 && P6(self).endTick == 0) DetectImpact(c, self);
  if (tick <= P6(self).windUpEndTick) {
    EmitEffects(c, self);
    return;
  }
  Steer(c, self, 0);
  EmitEffects(c, self);
  // A touch does not stop the dash: the wave grows alongside the movement, one step per update,
  // until its radius reaches the limit.
  if (P6(self).touched == 1 && P6(self).waveRadius < P6(self).waveLimit) ShockWaveStep(c, self);
  // Once the end has been set, the speed is multiplied by the decay on each update, so the hero
  // goes on sliding until the speed is no longer above kP6LeastSpeed.
  if (P6(self).endTick != 0) P6(self).speed = float(fpu::Round(c, double(P6(self).speed) * double(kP6SpeedDecay())));
  if (double(P6(self).speed) > double(kP6LeastSpeed())) {
    // A blocked move ends the dash. The endTick test matters during the slide: without it a
    // further collision would call EndDash again and push the recovery later.
    if (MoveOwner(c, self) == 0 && P6(self).endTick == 0) EndDash(c, self);
  }
  tick = state::GameTick;
  if (P6(self).endTick == 0) {
    // The dash's reach is looked up at the instance's present level on each update, unlike the
    // wave's limit, which was fixed in the constructor.
    const double reach =
        fpu::Round(c, double(kStatTableGetNamed00(c, PowerInstanceStats(self), PowerInstanceLevel(c, self))) *
                          double(kP6ReachScale()));
    // The time limit counts from creation, so the wind-up uses part of it: created at tick 1000
    // with a 40-tick wind-up, the dash has at most 140 ticks before tick 1180 ends it.
    if (tick >= P6(self).createdTick + kP6LongestDash || double(P6(self).covered) > reach) EndDash(c, self);
  }
  if (P6(self).endTick != 0 && tick >= P6(self).endTick) {
    kPlayOwnerAnimationByName(c, owner, 0, kP6Recovery, 1, kP6RecoveryBlend(), 0x806, 0);
    // Ending through the virtual slot is the last thing done with the instance here; code added
    // after this call could not rely on self still being alive.
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower06InstanceUpdateAt, Power06Instance::Update, guest::Thiscall);

// Sets the direction in one of two ways. With lockOn and a target it takes the owner's current
// heading and only the slope from the target; in all other cases it applies the turn made since
// the last call, scaled by a stat.
void Power06Instance::Steer(X86Context& c, uint32_t self, uint8_t lockOn) {
  const uint32_t owner = P6(self).owner;
  const uint32_t handle = self + offsetof(Power06Instance, target);
  if (lockOn != 0 && kP6HandleDiffers(c, handle, 0)) {
    P6(self).dashHeading = uint16_t(PowerCallSlot(c, owner, kP6HeadingSlot));
    guest::StackFrame frame(c);
    const uint32_t d = frame.Alloc(12);
    // Only z of this unit vector is used. The horizontal course comes from the heading the wind-up
    // turned the hero to, so the dash follows where the hero faces even if the target has moved
    // aside.
    memory::Ref<Vec3f>(d) =
        PowerDifference(c, PowerObjectPosition(c, core::kObjectHandleGet(c, handle)), PowerObjectPosition(c, owner));
    math::kVec3fNormalize(c, d, frame.Alloc(12));
    P6(self).direction = P6Heading(c, P6(self).dashHeading, memory::Ref<Vec3f>(d).z);
    return;
  }
  const uint16_t h = uint16_t(PowerCallSlot(c, owner, kP6HeadingSlot));
  // Taking the difference as a signed 16-bit number gives the short way round across the wrap:
  // from 0xFFF0 to 0x0010 is +32 and not -65504. At a rate of 0.5 the dash then turns by 16.
  const int16_t delta = int16_t(uint16_t(h - P6(self).seenHeading));
  const double rate = kStatTableGetNamed04(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  const int32_t turn = fpu::Truncate(fpu::Round(c, double(delta) * rate));
  P6(self).dashHeading = uint16_t(P6(self).dashHeading + turn);
  // The turn is stored as seen and written back to the owner, so the next call measures only what
  // changes after this point. A scaled turn of less than one unit truncates to 0, and the owner is
  // set back to the dash heading.
  P6(self).seenHeading = P6(self).dashHeading;
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(owner, kP6SetHeadingSlot), owner,
                                                   P6(self).dashHeading);
  // Steering keeps the dash level: z is 0, which also replaces any slope set by the lock-on.
  P6(self).direction = P6Heading(c, P6(self).dashHeading, 0.0f);
}
GUEST_ROUTINE(kPower06InstanceSteerAt, Power06Instance::Steer, guest::Thiscall);

// Fixes the direction first, then plays the dash animation if the owner's pack has one. The dash
// itself does not depend on the animation, since movement follows from the tick in Update.
void Power06Instance::StartDash(X86Context& c, uint32_t self) {
  Steer(c, self, 1);
  const uint32_t owner = P6(self).owner;
  if (const uint32_t dash = PowerPackItem(c, owner, kP6Dash))
    animation::kAnimationPlayerPushBlended(c, owner + kP6AnimationPlayer, dash, kP6Blend(), 0x803);
}
GUEST_ROUTINE(kPower06InstanceStartDashAt, Power06Instance::StartDash, guest::Thiscall);

void Power06Instance::EndDash(X86Context& c, uint32_t self) {
  const uint32_t owner = P6(self).owner;
  const uint32_t end = PowerPackItem(c, owner, kP6DashEnd);
  if (end == 0) return;
  animation::kAnimationPlayerPushBlended(c, owner + kP6AnimationPlayer, end, kP6Blend(), 0x806);
  // A non-zero endTick serves as the ending flag as well as the time: it stops touch tests, starts
  // the speed decay and bars another end. Set at tick 1200, it lets the recovery play at 1230.
  P6(self).endTick = state::GameTick + kP6RecoveryTicks;
}
GUEST_ROUTINE(kPower06InstanceEndDashAt, Power06Instance::EndDash, guest::Thiscall);

// Moves the owner one step along the direction and returns 1 when the low two bits of the
// collision result are clear, 0 when the move was blocked.
uint8_t Power06Instance::MoveOwner(X86Context& c, uint32_t self) {
  const uint32_t owner = P6(self).owner;
  P6(self).before = PowerObjectPosition(c, owner);
  const uint32_t list = PowerCallSlot(c, owner, kP6ComponentListSlot);
  const double factor = PowerCallSlotFloat(c, list, kP6MovementFactorSlot);
  const double k = fpu::Round(c, double(P6(self).speed) * double(kP6StepsPerSecond()));
  guest::StackFrame frame(c);
  const uint32_t step = frame.Alloc(12), mask = frame.Alloc(4);
  // The step is the direction times the scaled speed times the owner's movement factor, so
  // whatever changes that factor changes the dash as well.
  memory::Ref<Vec3f>(step) = PowerScaled(c, PowerScaled(c, P6(self).direction, k), factor);
  // With two or more players the step is first constrained to the view planes, so this must come
  // before the move that uses it.
  if (memory::Load32(kP6PlayerCount) >= 2) hero::kConstrainToViewPlanes(c, owner, step, mask);
  const uint32_t r = core::kMoveWithCollision(c, owner, step, 0, 0, 0, 0);
  const uint32_t now = PowerCallSlot(c, owner, kP6PositionSlot);
  // The distance is measured between the positions before and after, not taken from the requested
  // step. A step of 10 stopped after 4 adds 4 to covered, and EmitEffects draws its trail for 4.
  P6(self).lastStep = float(math::kVec3Distance(c, self + offsetof(Power06Instance, before), now));
  P6(self).covered = float(fpu::Round(c, double(P6(self).covered) + double(P6(self).lastStep)));
  return (r & 3) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kPower06InstanceMoveOwnerAt, Power06Instance::MoveOwner, guest::Thiscall);

// Places the fist from the model, gathers objects within the wave's limit and stops at the first
// whose cylinder contains the fist. Update ignores the return value and reads touched instead.
uint8_t Power06Instance::DetectImpact(X86Context& c, uint32_t self) {
  const uint32_t owner = P6(self).owner;
  guest::StackFrame frame(c);
  const uint32_t fist = frame.Alloc(12);
  const uint32_t part = PowerCallSlot(c, owner, kP6RenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP6ModelSlot);
  const Vec3f at = PowerObjectPosition(c, owner);
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP6HeadingSlot));
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP6AnimationPlayer, 1, fist, 0, 1.0f);
  // The mask in force is kept and these bits are added to it, whereas the other searches here push
  // fixed masks.
  P6PushMask(c, frame, memory::Load32(core::kQueryExcludeMask) | 0x820200,
             memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  P6Gather(c, self, P6(self).waveLimit);
  core::kPopQueryExcludeMask(c);
  const Vec3f f = memory::Ref<Vec3f>(fist);
  for (uint32_t node = P6(self).found; node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    // Objects in either of these states are passed over; DamageTarget refuses the same two.
    if ((core::kGetStateMask(c, o) & (0x800000 | 0x40000000)) != 0) continue;
    const Vec3f q = PowerObjectPosition(c, o);
    const double height = PowerCallSlotFloat(c, o, kP6HeightSlot);
    const double radius = PowerCallSlotFloat(c, o, kP6RadiusSlot);
    const double low = fpu::Round(c, double(q.z) - double(kP6TouchHeight()));
    const double high = fpu::Round(c, fpu::Round(c, double(q.z) + height) + double(kP6TouchHeight()));
    const double dx = fpu::Round(c, double(q.x) - f.x), dy = fpu::Round(c, double(q.y) - f.y);
    const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
    // The reach is added to the squared radius, so it is in squared units: a radius of 3 with a
    // term of 16 gives 25, which means a reach of 5 and not 7.
    const double r2 = fpu::Round(c, fpu::Round(c, radius * radius) + double(kP6TouchReach()));
    if (low <= double(f.z) && double(f.z) <= high && d2 <= r2) {
      P6(self).touched = 1;
      PowerPlayPackSound(c, owner, memory::Load32(kP6ImpactSound));
      // The wave starts from the fist's position at the touch, not from the object's centre. It
      // stays fixed there while the hero dashes on.
      P6(self).impact = f;
      math::kReleaseLinks(c, self + offsetof(Power06Instance, found));
      return 1;
    }
  }
  math::kReleaseLinks(c, self + offsetof(Power06Instance, found));
  return 0;
}
GUEST_ROUTINE(kPower06InstanceDetectImpactAt, Power06Instance::DetectImpact, guest::Thiscall);
// The search's loop has an entry of its own that only the routine itself reaches.
GUEST_ROUTINE(kPower06InstanceDetectImpactLoopAt, Power06Instance::DetectImpact, guest::Thiscall);

// The first step does the damage, sound, rumble and ring in one go; later steps only enlarge the
// radius. The growing radius therefore times the wave but does not decide who is hit.
uint8_t Power06Instance::ShockWaveStep(X86Context& c, uint32_t self) {
  if (P6(self).waveRadius == kP6WaveStart()) {
    const uint32_t owner = P6(self).owner;
    const int32_t level = PowerInstanceLevel(c, self);
    P6(self).burstTick = state::GameTick;
    math::kReleaseLinks(c, self + offsetof(Power06Instance, found));
    {
      guest::StackFrame frame(c);
      P6PushMask(c, frame, 0x820200, 0x2C);
      // The search is centred on the owner while the wave is centred on the impact point. Doubling
      // the radius brings in objects on the far side of the impact, and the distance test below
      // narrows them down.
      P6Gather(c, self, fpu::Round(c, 2.0 * double(P6(self).waveLimit)));
      core::kPopQueryExcludeMask(c);
    }
    int32_t n = 0;
    for (uint32_t node = P6(self).found; node != 0; node = memory::Load32(node), ++n) {
      const uint32_t o = memory::Load32(node + 12);
      const uint32_t at = PowerCallSlot(c, o, kP6PositionSlot);
      const double d = math::kVec3Distance(c, self + offsetof(Power06Instance, impact), at);
      // Distance is taken to the object's edge: at limit 10, an object 12 away with radius 3
      // counts as 9 and is hit. Note that n counts every gathered object, including those this
      // test leaves out, and feeds the rumble.
      if (fpu::Round(c, d - PowerCallSlotFloat(c, o, kP6RadiusSlot)) <= double(P6(self).waveLimit))
        HitTarget(c, self, 2, o);
    }
    if (n > 0) math::kReleaseLinks(c, self + offsetof(Power06Instance, found));
    PowerPlayPackSound(c, owner, kP6BurstSound);
    const double strength = fpu::Round(
        c, fpu::Round(c, fpu::Round(c, double(level) * double(kP6RumblePerLevel())) +
                             fpu::Round(c, double(n) * double(kP6RumblePerHit()))) +
               double(kP6RumbleBase()));
    session::kRumbleAllPlayers(c, float(strength), 0);
    const double ring =
        fpu::Round(c, double(kStatTableGetNamed02(c, PowerInstanceStats(self), level)) * double(kP6ReachScale()));
    components::kAttachTypedComponentE(c, owner, self + offsetof(Power06Instance, impact), float(ring), kP6RingWidth(), 500, 0,
                             kP6RingTemplate, 0);
  }
  // This takes the radius off its starting value, which is what keeps the burst above from running
  // again on the next step.
  P6(self).waveRadius = float(fpu::Round(c, double(P6(self).waveRadius) + double(kP6WaveGrowth())));
  return P6(self).waveRadius <= P6(self).waveLimit ? 1 : 0;
}
GUEST_ROUTINE(kPower06InstanceShockWaveStepAt, Power06Instance::ShockWaveStep, guest::Thiscall);

// Filters the target by state, may push it aside, then damages it whether or not it was pushed.
void Power06Instance::HitTarget(X86Context& c, uint32_t self, int32_t, uint32_t target) {
  if (target == 0) return;
  const uint64_t mask = core::kGetStateMask(c, target);
  if (((mask >> 32) & 0x2C) != 0 || (mask & 0x40800200) != 0) return;
  const int32_t level = PowerInstanceLevel(c, self);
  // A base angle plus a random spread, used below to rotate the dash direction about z. It is
  // drawn before the chance roll, so both draws are made even when no push follows.
  const int32_t a = fpu::Truncate(
      fpu::Round(c, double(kP6Speed()) + fpu::Round(c, PowerInstanceRandom(c, self) * double(kP6PushSpread()))));
  const double r = PowerInstanceRandom(c, self);
  if (r < double(kStatTableGetNamed09(c, PowerInstanceStats(self), level))) {
    guest::StackFrame frame(c);
    const uint32_t m = frame.Alloc(48), push = frame.Alloc(12);
    math::kMatrix33SetRotationZ(c, m, a);
    math::kTransformVector(c, push, m, self + offsetof(Power06Instance, direction));
    math::kVec3fNormalize(c, push, frame.Alloc(12));
    const Vec3f fast = PowerScaled(c, memory::Ref<Vec3f>(push), double(kP6PushSpeed()));
    memory::Ref<Vec3f>(push) = PowerScaled(c, fast, double(kP6StepsPerSecond()));
    core::kMoveWithCollision(c, target, push, 0, 0, 0, 0);
  }
  DamageTarget(c, self, target, 1.0f);
}
GUEST_ROUTINE(kPower06InstanceHitTargetAt, Power06Instance::HitTarget, guest::Thiscall);

// Damage is scale times (base plus a random share of the spread): base 40, spread 20 and a draw of
// 0.25 give 45 at scale 1. The same amount is passed twice to kApplyDamage.
void Power06Instance::DamageTarget(X86Context& c, uint32_t self, uint32_t target, float scale) {
  if ((core::kGetStateMask(c, target) & (0x800000 | 0x40000000)) != 0) return;
  const uint32_t owner = P6(self).owner;
  const int32_t level = PowerInstanceLevel(c, self);
  const double base = kScaledValue(c, self);
  const double spread = kStatTableGetNamed06(c, PowerInstanceStats(self), level);
  const double extra = fpu::Round(c, spread * PowerInstanceRandom(c, self));
  const float amount = float(fpu::Round(c, double(scale) * fpu::Round(c, base + extra)));
  // The hero's chance roll changes bit 0x100 of the kind and the stat roll below adds 0x800; when
  // both succeed the kind is 0x20010D01.
  uint32_t kind = 0x20010401;
  if (mainloop::kRollHeroPowerChance(c, owner, kP6KeyName) != 0) kind = 0x20010501;
  mainloop::kTryHeroPowerProc(c, target, owner, kP6KeyName);
  if (PowerInstanceRandom(c, self) < double(kStatTableGetNamed11(c, PowerInstanceStats(self), level))) kind |= 0x800;
  mainloop::kApplyDamage(c, target, owner, amount, amount, kind, 0, 0, 0, 0);
}
GUEST_ROUTINE(kPower06InstanceDamageTargetAt, Power06Instance::DamageTarget, guest::Thiscall);

// Draws a trail along the direction for the distance of the last move, then sometimes a cloud of
// dust around the owner. The point and velocity buffers are shared by both, so the trail must be
// finished before the dust refills them.
void Power06Instance::EmitEffects(X86Context& c, uint32_t self) {
  const uint32_t owner = P6(self).owner;
  guest::StackFrame frame(c);
  const uint32_t n = frame.Alloc(12), w = frame.Alloc(12), point = frame.Alloc(12), velocity = frame.Alloc(12);
  const Vec3f d = P6(self).direction;
  memory::Ref<Vec3f>(n) = PowerScaled(c, d, double(kP6Wedge()));
  math::kVec3fNormalize(c, n, frame.Alloc(12));
  memory::Ref<Vec3f>(w) = PowerScaled(c, memory::Ref<Vec3f>(n), double(kP6Speed()));
  const Vec3f s = PowerScaled(c, memory::Ref<Vec3f>(w), double(kP6TrailStep()));
  const double length = core::kVec3fLength(c, w);
  memory::Ref<Vec3f>(velocity) = PowerScaled(c, d, double(kP6RingWidth()));
  Vec3f p = PowerAddScaled(c, PowerObjectPosition(c, owner), s, double(kP6TrailOffset()));
  p.z = float(fpu::Round(c, double(p.z) + fpu::Round(c, double(memory::Load8(owner + kP6HeightByte)) *
                                                          double(kP6HeightScale()))));
  double limit = P6(self).lastStep;
  // In the first 40 ticks an owner that has not moved gets a limit of one stride.
  if (P6(self).lastStep == kP6WaveStart() && state::GameTick - P6(self).createdTick < kP6EarlyTicks)
    limit = fpu::Round(c, length * double(kP6TrailStep()));
  double covered = fpu::Round(c, length * double(kP6TrailStart()));
  const double stride = fpu::Round(c, length * double(kP6TrailStep()));
  // At least one point is drawn, even at limit 0. If covered began at 0 with a stride of 2 and a
  // limit of 5, it would run 2, 4, 6 and draw three points.
  do {
    p = PowerAddScaled(c, p, s, 1.0);
    memory::Ref<Vec3f>(point) = p;
    script::kEmit(c, kP6TrailTemplate, point, velocity, 0.0f);
    covered = fpu::Round(c, covered + stride);
    // A trail that does not advance is drawn once.
    if (!(stride > 0.0)) break;
  } while (!(limit <= covered));

  if (memory::Load8(owner + kHeroVariant) != 0 || !(PowerInstanceRandom(c, self) < double(kP6DustChance()))) return;
  PowerInstance& b = P6(self).base;
  // Steps the instance's random state by multiply and add, wrapping at 32 bits, and uses the upper
  // half: 65 there gives 65 % 30 = 5 and a count of 13. The range is 8 to 37.
  b.random = b.random * 1664525u + 1013904223u;
  int32_t count = 8 + int32_t((b.random >> 16) % 30);
  const double speed = P6(self).speed;
  if (state::GameTick - P6(self).createdTick >= kP6EarlyTicks && speed <= double(kP6Blend())) return;
  // Slow movement thins the dust. Integer division still leaves at least one particle, since the
  // smallest count is 8: 8 / 8 = 1 and 8 / 5 = 1.
  if (speed < double(kP6One()))
    count /= 8;
  else if (speed < double(kP6MidSpeed()))
    count /= 5;
  memory::Ref<Vec3f>(velocity) = PowerScaled(c, d, double(kP6DustSpeed()));
  const uint32_t ball = frame.Alloc(12);
  for (int32_t i = 0; i < count; ++i) {
    kRandomInUnitSphere(c, self, ball);
    // The random point in the sphere is scaled by a second random draw, which gathers the dust
    // closer to the owner than the sphere alone would.
    const double r = fpu::Round(c, PowerInstanceRandom(c, self) * double(kP6DustReach()));
    memory::Ref<Vec3f>(point) = PowerAddScaled(c, PowerObjectPosition(c, owner), memory::Ref<Vec3f>(ball), r);
    script::kEmit(c, components::kChooseImpactParticleTemplate(c, point), point, velocity, 0.0f);
  }
}
GUEST_ROUTINE(kPower06InstanceEmitEffectsAt, Power06Instance::EmitEffects, guest::Thiscall);

}  // namespace powers
