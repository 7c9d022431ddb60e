// Power 64: the held stream of hero 11.

#include "title/powers/power64.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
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

constexpr uint32_t kP64AnimationPlayer = 164;
constexpr uint32_t kP64TrackCount = 168;
constexpr uint32_t kP64PositionSlot = 1;
constexpr uint32_t kP64HeadingSlot = 3;
constexpr int32_t kP64StreamNode = 8;
// For the first 60 hold steps the stream costs no energy and cannot be let go; from step 61 on
// both are checked.
constexpr int32_t kP64FreeSteps = 60;
// Counted on the game clock and not from the start of the power, so the first gap after the forced
// hit can be shorter than ten ticks.
constexpr int32_t kP64DamageEvery = 10;
constexpr int32_t kP64Particles = 40;

Power64Instance& P64(uint32_t self) { return memory::Ref<Power64Instance>(self); }
// A sound of the owner's pack; a name the pack lacks plays nothing.
int32_t P64PlayNamed(X86Context& c, uint32_t owner, uint32_t name) {
  const uint32_t item = PowerPackSample(c, owner, name);
  // The -1 is also what the sound field holds when there is nothing to stop, so the result can be
  // stored there directly.
  return item != 0 ? script::kPlaySound(c, item, owner, 1.0f) : -1;
}
// The stream's reach: the stat times its factor, capped.
double P64Range(X86Context& c, uint32_t self) {
  // The stat table lies inside the descriptor, and the instance's level goes through the effective
  // level first. Both the particles' speed and the damage ray use this function, so they change
  // together.
  const uint32_t stats = P64(self).base.descriptor + offsetof(PowerDescriptor, stats);
  const double r = fpu::Round(c, double(kStatTableGetNamed00(c, stats, mainloop::kEffectivePowerLevel(c, P64(self).base.level))) *
                                     double(kPower64RangeFactor()));
  return r < double(kPower64RangeCap()) ? r : double(kPower64RangeCap());
}
// A draw in [-1, 1).
double P64Signed(X86Context& c, uint32_t self) {
  // Doubling and subtracting one spreads the draw over both signs: 0 gives -1 and 0.75 gives 0.5.
  return fpu::Round(c, fpu::Round(c, double(kRandomFloat(c, self)) * 2.0) - 1.0);
}
// The hold and the close play the same pair of names and differ in mode, blend and flags. Each
// call hands over the animation field again, and only the close uses the returned length.
int32_t P64PlayStream(X86Context& c, uint32_t self, int32_t mode, float blend, uint32_t flags) {
  return kPlayOwnerAnimationByName(c, PowerInstanceOwner(self), kPower64StreamAlt, kPower64Stream, mode, blend, flags,
                                self + offsetof(Power64Instance, animation));
}

// Slots 0 and 3 are this power's own deleting destructor and update; the other three are shared
// with the base.
const dispatch::OwnedVtable kPower64InstanceTable(
    "Power64Instance", {&guest::Thunk<&Power64Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power64Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// Does nothing until one tick before the wind-up ends, then starts the stream's animation, sounds
// and first damage and enters the hold. A wind-up of 30 ticks begun at 2000 ends at 2030 and
// changes over at 2029. The test is for equality, so an update has to fall on that tick.
void P64UpdateWindUp(X86Context& c, uint32_t self) {
  if (P64(self).endTick != state::GameTick + 1) return;
  const uint32_t owner = PowerInstanceOwner(self);
  P64PlayStream(c, self, 1, kPower64Blend(), 0x803);
  // Only variant 0 gets the overlay and the channel. A pack without the overlay skips the push,
  // but the channel component is attached all the same.
  if (memory::Load8(owner + kHeroVariant) == 0) {
    const uint32_t overlay = PowerPackItem(c, owner, kPower64Overlay);
    if (overlay != 0) animation::kAnimationPlayerPushBlended(c, owner + kP64AnimationPlayer, overlay, kPower64Blend(), 0x3801);
    // The track count is read after the push and as a signed byte. The index passed is two less
    // than it, so a count of 5 gives 3.
    components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP64TrackCount))) - 2,
                                   kPower64Channel(), 0);
  }
  P64PlayNamed(c, owner, kPower64StartSound);
  // Only the loop's handle is kept, because it has to be stopped later; the start sound is left to
  // play out.
  P64(self).sound = P64PlayNamed(c, owner, kPower64LoopSound);
  script::kHoldSound(c, P64(self).sound);
  // Forced, so the first hit lands at once and does not wait for the next tenth tick.
  Power64Instance::DamageStep(c, self, 1);
  P64(self).phase = 1;
}

// Emits and tries to do damage on each update, before looking at energy or input, so the step that
// decides to close still produces its stream.
void P64UpdateHold(X86Context& c, uint32_t self) {
  Power64Instance::EmitStream(c, self);
  Power64Instance::DamageStep(c, self, 0);
  const int32_t steps = ++P64(self).holdSteps;
  // Stamped once, on step 60, with the current tick. The first drain comes on step 61, so the free
  // steps are already behind the stamp by then.
  if (steps == kP64FreeSteps) P64(self).base.lastChargeTick = state::GameTick;
  if (steps <= kP64FreeSteps) return;
  const uint32_t owner = PowerInstanceOwner(self);
  // The hold goes on only if the drain succeeds and the input is still held. The drain is tried
  // first, so on failure the input is not asked and the stream closes.
  if (kDrainEnergy(c, self, 0) != 0 && hero::kIsInputReleased(c, owner + kHeroPowerUseState) == 0) return;
  PowerResetAnimChannel(c, owner);
  P64PlayNamed(c, owner, kPower64CloseSound);
  const int32_t length = P64PlayStream(c, self, 0, kPower64CloseBlend(), 0x802);
  // The end tick is used a second time, now for the end of the closing animation.
  P64(self).endTick = state::GameTick + length;
  P64(self).phase = 2;
}

// Stops the loop on its first update, then keeps emitting particles, without damage, until the
// closing animation is over.
void P64UpdateClose(X86Context& c, uint32_t self) {
  if (P64(self).sound != -1) {
    script::kStopSound(c, P64(self).sound);
    // Marks the sound as stopped, so neither a later closing update nor the destructor stops the
    // same handle twice.
    P64(self).sound = -1;
  }
  // The stream is not emitted on the ending tick, and nothing here touches the instance after the
  // end call.
  if (state::GameTick == P64(self).endTick)
    kPowerInstanceEnd(c, self);
  else
    Power64Instance::EmitStream(c, self);
}

}  // namespace

uint32_t Power64Instance::Vtable() { return kPower64InstanceTable.address(); }

// Returns 0 when the storage is refused. The descriptor is handed on as the constructor's last
// argument.
uint32_t Power64CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power64Instance));
  if (at == 0) return 0;
  return Power64Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower64Vtable, kDescriptorStartSlot, Power64CreateInstance::Call, Thiscall);

// Starts in phase 0 with the wind-up animation; the heading and position are not used. The sound
// begins as -1, so a power destroyed during the wind-up has nothing to stop.
uint32_t Power64Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P64(self).base.vtable = Vtable();
  components::kParticleGroupRefConstruct(c, self + offsetof(Power64Instance, particleGroup));
  Power64Instance& p = P64(self);
  p.phase = 0;
  p.endTick = 0;
  p.sound = -1;
  p.animation = 0;
  p.holdSteps = 0;
  const int32_t length = kPlayOwnerAnimationByName(c, owner, kPower64WindUpAlt, kPower64WindUp, 1, kPower64Blend(), 0x802,
                                                self + offsetof(Power64Instance, animation));
  // Set after the play call because the length comes from it. The wind-up compares this value with
  // the clock.
  P64(self).endTick = state::GameTick + length;
  P64(self).base.kind = 4;
  return self;
}
GUEST_ROUTINE(kPower64InstanceConstructAt, Power64Instance::Construct, Thiscall);

// Works from whichever phase the power is in: the channel is reset even if the hold already did
// so, and the loop is stopped if the closing phase has not got to it.
void Power64Instance::Destruct(X86Context& c, uint32_t self) {
  P64(self).base.vtable = Vtable();
  PowerResetAnimChannel(c, PowerInstanceOwner(self));
  if (P64(self).sound != -1) script::kStopSound(c, P64(self).sound);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower64InstanceDestructAt, Power64Instance::Destruct, Thiscall);

// Bit 0 of the flags frees the storage after the destructor has run; the address is returned
// either way.
uint32_t Power64Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower64InstanceDeletingDestructorAt, Power64Instance::DeletingDestructor, Thiscall);

// Runs one step per update according to the phase: 0 winds up, 1 holds, 2 closes. Another value
// does nothing, and the position and heading passed in are ignored.
void Power64Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  switch (P64(self).phase) {
    case 0: P64UpdateWindUp(c, self); break;
    case 1: P64UpdateHold(c, self); break;
    case 2: P64UpdateClose(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kPower64InstanceUpdateAt, Power64Instance::Update, Thiscall);

// Sends out one update's worth of stream from node 8 of the owner. Each velocity is the facing
// times a common speed plus a random sideways and vertical part times the spread.
void Power64Instance::EmitStream(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12), side = frame.Alloc(12), forward = frame.Alloc(12), v = frame.Alloc(12),
                 velocity = frame.Alloc(12), result = frame.Alloc(12);
  components::kGetNodeWorldPosition(c, owner, kP64StreamNode, at);
  components::kSideDirectionFromAngle16(c, owner, side);
  camera::kDirectionFromAngle16(c, owner, forward);
  const double range = P64Range(c, self);
  // The speed is the range less an offset but never below the floor, so a longer reach gives
  // faster particles. It is worked out once, as it is the same for all forty.
  const double less = fpu::Round(c, range - double(kPower64SpeedOffset()));
  const double speed = less > double(kPower64SpeedFloor()) ? less : double(kPower64SpeedFloor());
  for (int32_t i = 0; i < kP64Particles; ++i) {
    // Two draws per particle, sideways first and then vertical, which makes eighty per call. The
    // side direction's own z is not used; the vertical part comes from the second draw alone.
    const double u = P64Signed(c, self);
    const double w = P64Signed(c, self);
    const Vec3f s = memory::Ref<Vec3f>(side);
    memory::Ref<Vec3f>(v) = {float(fpu::Round(c, double(s.x) * u)), float(fpu::Round(c, double(s.y) * u)), float(w)};
    math::kVec3fNormalize(c, v, result);
    const Vec3f along = PowerScaled(c, memory::Ref<Vec3f>(forward), speed);
    memory::Ref<Vec3f>(velocity) = PowerAddScaled(c, along, memory::Ref<Vec3f>(v), double(kPower64Spread()));
    // Odd particles are emitted from the second template as well, at the same place and velocity:
    // 40 of the main one and 20 of the second, 60 in all.
    if (i & 1) script::kEmit(c, kPower64StreamSecondTemplate, at, velocity, 0.0f);
    script::kEmit(c, kPower64StreamTemplate, at, velocity, 0.0f);
  }
}
GUEST_ROUTINE(kPower64InstanceEmitStreamAt, Power64Instance::EmitStream, Thiscall);

// Casts a ray of the stream's range along the owner's heading and damages the objects it collects.
// Unforced calls act only on ticks divisible by ten: a hold forced at 2003 hits again at 2010,
// then 2020.
void Power64Instance::DamageStep(X86Context& c, uint32_t self, uint8_t force) {
  if (force == 0 && state::GameTick % kP64DamageEvery != 0) return;
  const uint32_t owner = PowerInstanceOwner(self);
  // The amount is worked out once, before the cast, so each object hit takes the same damage.
  const double value =
      fpu::Round(c, fpu::Round(c, double(kScaledValue(c, self)) * double(kPower64DamageFactorA())) *
                        double(kPower64DamageFactorB()));
  const double range = P64Range(c, self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8), push = frame.Alloc(12), result = frame.Alloc(12);
  // The extra bits are added to the mask in force and cover the ray alone. It is popped before the
  // damage loop, so damage is dealt under the caller's mask.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x800300);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x2C);
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f from = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP64PositionSlot));
  // The heading is the low 16 bits of the result, sign-extended: 0xC000 becomes -16384.
  const uint32_t heading = uint32_t(int32_t(int16_t(PowerCallSlot(c, owner, kP64HeadingSlot))));
  components::kCastRayAtObjects(c, from.x, from.y, from.z, heading, float(range), kPower64Sector(), 0, 0x12, list, 0, 0.0f, 0,
                       0, 0);
  core::kPopQueryExcludeMask(c);
  const uint32_t stats = P64(self).base.descriptor + offsetof(PowerDescriptor, stats);
  // Each node holds the next one at offset 0 and the object at offset 12. An empty list skips the
  // loop but still reaches the release below.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P64(self).base.level);
    const double roll = kRandomFloat(c, self);
    // Reset for each object, since the push buffer is shared: one whose roll fails must not
    // receive the vector left by the object before it.
    uint32_t flags = 0x00400000, pushAt = 0;
    // Each object has its own roll against the stat, so a single cast can push some and not
    // others.
    if (roll < double(kStatTableGetNamed09(c, stats, level))) {
      const Vec3f to = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP64PositionSlot));
      const Vec3f mine = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP64PositionSlot));
      // The owner's position is subtracted from the object's, so the vector points away from the
      // owner.
      memory::Ref<Vec3f>(push) = PowerDifference(c, to, mine);
      math::kVec3fNormalize(c, push, result);
      const double strength =
          fpu::Round(c, double(kStatTableGetNamed10(c, stats, level)) * double(kPower64PushFactor()));
      memory::Ref<Vec3f>(push) = PowerScaled(c, memory::Ref<Vec3f>(push), strength);
      // Adds the bit 0x08000000 to the usual flags; it is set only together with a push vector.
      flags = 0x08400000;
      pushAt = push;
    }
    mainloop::kApplyDamage(c, o, owner, float(value), float(value), flags, 0, 0, 0, pushAt);
  }
  // Released only after the walk, because the loop reads its nodes from this list.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower64InstanceDamageStepAt, Power64Instance::DamageStep, Thiscall);

}  // namespace powers
