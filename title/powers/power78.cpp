// Power 78: the held cone blast. The start animation plays; five ticks before it ends the cone
// begins to open from node 8 of the hero's model and is filled with particles every step; on
// its end the pose, the sounds and the arm layer start. Every 6 ticks the objects in the cone
// are collected: struck on multiples of 60 ticks, and from 30 ticks after the opening given a
// timed component. Free for 60 steps, then charged until a release ends it.

#include "title/powers/power78.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Shared with another power and run on this instance, so the fields it reaches through self must
// sit at the offsets it expects. It takes the origin, fills the axis and both edges, and returns
// how far the cone is open.
constexpr Entry<kPower04InstanceUpdateConeAt, Thiscall,
                float(uint32_t self, uint32_t origin, uint32_t axis, uint32_t edgeA, uint32_t edgeB)>
    kP78ShapeConeFromHeading;
constexpr Entry<kRollParticleCountAt, Cdecl, int32_t(int32_t base, int32_t spread, int32_t unit, int32_t doublings)>
    kP78RandomLevelCount;
// The three steps below are called through their guest addresses, not as C++ functions, so
// whatever is installed at those addresses runs.
constexpr Entry<kPower78ConePointAt, Thiscall, void(uint32_t self, uint32_t out, float t)> kP78ConePoint;
constexpr Entry<kPower78EmitAtAt, Thiscall, void(uint32_t self, uint32_t position, uint32_t velocity)> kP78EmitAt;
constexpr Entry<kPower78FillConeAt, Thiscall, void(uint32_t self)> kP78FillCone;

// Names lie 32 bytes apart. Each Alt constant starts a pair whose second name is at + 32; the
// layer and the two sounds have a single name.
constexpr uint32_t kP78StartAlt = kPower78Names, kP78PoseAlt = kPower78Names + 64, kP78Layer = kPower78Names + 128,
                   kP78CloseAlt = kPower78Names + 160, kP78StartSound = kPower78Names + 224,
                   kP78HeldSound = kPower78Names + 256;
// The first two bits are tested in the low word of the state mask, the last after a shift by 32,
// which makes it bit 36 of the whole.
constexpr uint32_t kP78PlayerHeroBit = 0x100000, kP78RectangleBit = 0x2000, kP78FullStatusHighBit = 0x10;
// The strike test sits inside the query, so a strike needs a tick divisible by both 6 and 20: 2040
// strikes, 2020 does not. Changing either number changes how often damage falls.
constexpr int32_t kP78QueryEvery = 6, kP78HitEvery = 20, kP78StatusAfter = 30, kP78LeastStatus = 60,
                  kP78SustainedAfter = 60, kP78HitEffect = 10, kP78MoveMode = 7, kP78ConeNode = 8;
// These are indices into an object's virtual table, called through PowerCallSlot.
constexpr uint32_t kP78HeadingSlot = 3, kP78RadiusSlot = 5, kP78RenderPartSlot = 38, kP78ModelSlot = 1;
constexpr uint32_t kP78AnimationPlayer = 164, kP78TrackCount = 168, kP78HeightByte = 17, kP78HalfSizes = 24;

Power78Instance& P78(uint32_t self) { return memory::Ref<Power78Instance>(self); }

// The base's table with the class's destructor and Update, and its strike after Draw.
const dispatch::OwnedVtable kPower78InstanceTable(
    "Power78Instance", {&guest::Thunk<&Power78Instance::DeletingDestructor, Thiscall>, &PowerBaseSlot72To79<1>,
                        &PowerBaseSlot72To79<2>, &guest::Thunk<&Power78Instance::Update, Thiscall>,
                        &PowerBaseSlot72To79<4>, &guest::Thunk<&Power78Instance::StrikeObject, Thiscall>});

}  // namespace

// Returns 0 both for an owner that is not a player hero, before anything is allocated, and when
// the allocation fails. Here self is the descriptor, which Construct takes as its last argument.
uint32_t Power78::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  if ((core::kGetStateMask(c, owner) & kP78PlayerHeroBit) == 0) return 0;
  const uint32_t at = core::kOperatorNew(c, sizeof(Power78Instance));
  if (at == 0) return 0;
  return Power78Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower78Descriptor, kDescriptorStartSlot, Power78::CreateInstance, Thiscall);

// The heading and position are accepted but unused: the cone is placed from the hero's model at
// each step.
uint32_t Power78Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  // Set after the base's constructor has run, so that this class's table is the one left in place.
  P78(self).base.vtable = kPower78InstanceTable.address();
  // Clears from offset 48 up to, but not including, coneAngle, which Update writes before its
  // first use.
  memory::FillGuest(self + 48, 0, offsetof(Power78Instance, coneAngle) - 48);
  P78(self).word148 = 0;
  // Marks that no sound is held. Zero would not do, since Destruct treats 0 as a sound to stop.
  P78(self).heldSound = -1;
  P78(self).holdCount = 0;
  // n is the length added to the current tick. With n = 25 at tick 2000 the start animation ends
  // at 2025, and the cone opens from 2020 to 2044.
  const int32_t n = kPlayOwnerAnimationByName(c, owner, kP78StartAlt, kP78StartAlt + 32, 1, kPower78Blend(), 0x806, 0);
  Power78Instance& p = P78(self);
  p.startAnimEndTick = state::GameTick + n;
  p.openStartTick = p.startAnimEndTick - 5;
  p.openEndTick = p.startAnimEndTick + 19;
  p.base.kind = kP78MoveMode;
  return self;
}
GUEST_ROUTINE(kPower78InstanceConstructAt, Power78Instance::Construct, Thiscall);

void Power78Instance::Destruct(X86Context& c, uint32_t self) {
  // Puts this class's table back first, so a virtual call made during destruction finds this
  // class's methods.
  P78(self).base.vtable = kPower78InstanceTable.address();
  // The owner is read from the instance, so this has to come before the base is destroyed.
  PowerResetAnimChannel(c, PowerInstanceOwner(self));
  if (P78(self).heldSound >= 0) {
    script::kStopSound(c, P78(self).heldSound);
    // Cleared once stopped, so the handle cannot be used to stop a sound twice.
    P78(self).heldSound = -1;
  }
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower78InstanceDestructAt, Power78Instance::Destruct, Thiscall);

uint32_t Power78Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of the flags asks for the memory to be freed as well. The address is returned either
  // way, but after a free it must not be followed.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower78InstanceDeletingDestructorAt, Power78Instance::DeletingDestructor, Thiscall);

void Power78Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // owner and variant are copied into locals because the last lines of this method need them after
  // the instance may have been destroyed.
  const uint32_t owner = PowerInstanceOwner(self);
  const int32_t level = PowerInstanceLevel(c, self);
  // Read again at every step, so a change of level widens or narrows the cone while the power is
  // held.
  P78(self).coneAngle = kStatTableGetNamed03(c, PowerInstanceStats(self), level);
  const bool variant = memory::Load8(owner + kHeroVariant) != 0;
  // An equality, so this block runs on one tick only; a power that is not updated on that tick
  // gets neither the pose nor the sounds.
  if (state::GameTick == P78(self).startAnimEndTick) {
    kPlayOwnerAnimationByName(c, owner, kP78PoseAlt, kP78PoseAlt + 32, 1, kPower78Blend(), 0x803, 0);
    PowerPlayPackSound(c, owner, kP78StartSound);
    // If the pack has no such sample, heldSound stays at -1 and Destruct has nothing to stop.
    if (const uint32_t held = PowerPackSample(c, owner, kP78HeldSound)) {
      P78(self).heldSound = script::kPlaySound(c, held, owner, 1.0f);
      script::kHoldSound(c, P78(self).heldSound);
    }
    // The variant form gets no arm layer. For the other form the component is attached even when
    // the layer's animation is not found.
    if (!variant) {
      if (const uint32_t layer = PowerPackItem(c, owner, kP78Layer))
        animation::kAnimationPlayerPushBlended(c, owner + kP78AnimationPlayer, layer, kPower78Blend(), 0x3801);
      // The count is read after the push and as a signed byte; a count of 3 gives index 1.
      components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP78TrackCount))) - 2,
                                     kPower78Blend(), 0);
    }
  }
  // Steps before the opening leave here, so they are not counted in holdCount and do not use up
  // the free time.
  if (state::GameTick < P78(self).openStartTick) return;

  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, owner, kP78RenderPartSlot), kP78ModelSlot);
  const Vec3f at = PowerObjectPosition(c, owner);
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP78HeadingSlot));
  // Writes coneOrigin, which the shaping below takes as its input; the shaping in turn gives
  // FillCone the axis, edges and openness it reads. These three calls must keep their order.
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP78AnimationPlayer, kP78ConeNode,
                             self + offsetof(Power78Instance, coneOrigin), 0, 1.0f);
  P78(self).coneOpen = kP78ShapeConeFromHeading(
      c, self, self + offsetof(Power78Instance, coneOrigin), self + offsetof(Power78Instance, coneAxis),
      self + offsetof(Power78Instance, coneEdgeA), self + offsetof(Power78Instance, coneEdgeB));
  kP78FillCone(c, self);

  const int32_t tick = state::GameTick;
  // Tests the game's tick, not the age of the power: a cone that opens at 2020 makes its first
  // query at 2022.
  if (tick % kP78QueryEvery == 0) {
    guest::StackFrame frame(c);
    const uint32_t list = frame.Alloc(4), mask = frame.Alloc(8), apart = frame.Alloc(12);
    // The list must start out empty, since it is walked and released below whether or not the
    // query finds anything.
    memory::Store32(list, 0);
    memory::Store32(mask, 0x800200);
    memory::Store32(mask + 4, 0x20);
    const float reach = float(fpu::Round(c, double(P78(self).coneRadius) * double(kPower78QueryFactor())));
    // The mask has to be popped right after the query, or later queries would go on excluding the
    // same objects.
    core::kPushQueryExcludeMask(c, mask);
    const Vec3f from = PowerObjectPosition(c, owner);
    world::kCastRayAtObjectsDefault(c, from.x, from.y, from.z, PowerCallSlot(c, owner, kP78HeadingSlot) & 0xFFFF, reach,
                                P78(self).coneAngle, 0x400, 0x12, list, 0, 0.0f, 1);
    core::kPopQueryExcludeMask(c);
    // The first word of a node links to the next, and the object is at offset 12; a zero link ends
    // the walk.
    for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
      const uint32_t o = memory::Load32(node + 12);
      memory::Ref<Vec3f>(apart) = PowerDifference(c, PowerObjectPosition(c, o), from);
      const double limit = fpu::Round(c, double(reach) + PowerCallSlotFloat(c, o, kP78RadiusSlot));
      // The object's own radius is added to the reach: with a reach of 100 and a radius of 5, an
      // object 104 away counts and one 106 away does not. Written as a negated <=, the test also
      // drops a NaN distance.
      if (!(core::kVec3fLength(c, apart) <= limit)) continue;
      // Goes through the instance's own table, so a replaced slot 5 is honoured. StrikeObject
      // ignores the 2.
      if (tick % kP78HitEvery == 0)
        guest::CallAt<Thiscall, void(uint32_t, int32_t, uint32_t)>(c, PowerVirtual(self, kPower78StrikeObjectSlot),
                                                                   self, 2, o);
      // Strictly later than 30 ticks: for a cone opened at 2020 the first query that qualifies is
      // at 2052.
      if (tick > P78(self).openStartTick + kP78StatusAfter) {
        const double timing = kPower78TimingFactor();
        const int32_t a =
            fpu::Truncate(fpu::Round(c, double(kStatTableGetNamed13(c, PowerInstanceStats(self), level)) * timing));
        const int32_t b =
            fpu::Truncate(fpu::Round(c, double(kStatTableGetNamed14(c, PowerInstanceStats(self), level)) * timing));
        // Objects with the bit get the whole of b and the value a; the others get half of b and 0.
        // Both are raised to at least 60, so b = 200 gives 200 or 100, and b = 90 gives 90 or 60.
        if ((core::kGetStateMask(c, o) >> 32) & kP78FullStatusHighBit)
          components::kAttachTypedComponentL(c, o, 0.0f, std::max(b, kP78LeastStatus), uint32_t(a));
        else
          components::kAttachTypedComponentL(c, o, 0.0f, std::max(b / 2, kP78LeastStatus), 0);
      }
    }
    // Done once, after the walk, and inside the block because the list's head lives in this stack
    // frame.
    math::kReleaseLinks(c, list);
  }

  // Counts the steps since the opening, the first one being 1. On step 60 the charge clock is set
  // to now, so the free time is not charged for, and kUpdateSustained is first called on step 61.
  const int32_t n = ++P78(self).holdCount;
  if (n == kP78SustainedAfter) P78(self).base.lastChargeTick = state::GameTick;
  if (n > kP78SustainedAfter && kUpdateSustained(c, self, kP78SustainedAfter) != 0) {
    // The instance is gone: only the owner is touched from here.
    PowerResetAnimChannel(c, owner);
    kPlayOwnerAnimationByName(c, owner, kP78CloseAlt, kP78CloseAlt + 32, 0, variant ? kPower78Blend() : 0.0f, 0x800, 0);
  }
}
GUEST_ROUTINE(kPower78InstanceUpdateAt, Power78Instance::Update, Thiscall);

void Power78Instance::StrikeObject(X86Context& c, uint32_t self, int32_t, uint32_t object) {
  // R rounds every intermediate result on its own; merging or reordering the steps could change
  // the last bits of the outcome.
  auto R = [&c](double v) { return fpu::Round(c, v); };
  if ((core::kGetStateMask(c, object) & kP78PlayerHeroBit) != 0) return;
  const int32_t level = PowerInstanceLevel(c, self);
  const double s = kScaledValue(c, self);
  const double spread = kStatTableGetNamed06(c, PowerInstanceStats(self), level);
  // The two amounts are s reduced by the spread and s itself: s = 50 with a spread of 0.2 passes
  // 40 and 50.
  mainloop::kApplyDamage(c, object, PowerInstanceOwner(self), float(R(s * R(1.0 - spread))), float(s), 0x220, 0, 0, 0, 0);
  PowerInstance& b = P78(self).base;
  // Unsigned, so the product wraps at 32 bits as the generator needs. Only the upper 16 bits are
  // used below: level 3 gives a divisor of 5 and so 0 to 4 effects.
  b.random = b.random * 1664525u + 1013904223u;
  // Levels come from saves: a divisor that is not positive gives no effects.
  const int32_t divisor = level + 2;
  const int32_t n = divisor > 0 ? int32_t(b.random >> 16) % divisor : 0;
  const bool boxed = (core::kGetStateMask(c, object) & kP78RectangleBit) != 0;
  for (int32_t i = 0; i < n; ++i) {
    // Opened anew in each pass, so the rectangle's memory does not pile up over the effects.
    guest::StackFrame frame(c);
    Vec3f q = PowerObjectPosition(c, object);
    // Both shapes are lifted by a random share of the object's height byte, which is read as
    // unsigned.
    const double lift = R(R(double(memory::Load8(object + kP78HeightByte)) * PowerInstanceRandom(c, self)) *
                          double(kPower78HitHeight()));
    q.z = float(R(double(q.z) + lift));
    const double radius = PowerCallSlotFloat(c, object, kP78RadiusSlot);
    if (!boxed) {
      // x and y draw separate random numbers, x first, so the points fill a square around the
      // object and not a circle.
      for (float* axis : {&q.x, &q.y}) {
        const double r = R(R(PowerInstanceRandom(c, self) * double(kPower78Half())) - double(kPower78HitCentre()));
        *axis = float(R(double(*axis) + R(radius * r)));
      }
    } else {
      // A point inside the object's rectangle: a share of each half size along its axes.
      const uint32_t rect = frame.Alloc(36), centre = frame.Alloc(12);
      memory::Ref<Vec3f>(centre) = q;
      core::kOrientedRectConstruct(c, rect, centre, float(radius), object + kP78HalfSizes,
                       PowerCallSlot(c, object, kP78HeadingSlot) & 0xFFFF);
      // Both draws are made before either is used, u first; swapping them would change which axis
      // gets which random number.
      const double u = R(2.0 * R(PowerInstanceRandom(c, self) - double(kPower78Half())));
      const double v = R(2.0 * R(PowerInstanceRandom(c, self) - double(kPower78Half())));
      // The rectangle holds its half sizes at 8 and 12 and its two axes at 16 and 24, each as x
      // then y. A half size of 10 with u = 0.5 moves the point 5 along the first axis.
      const double along0 = R(double(memory::LoadF32(rect + 8)) * u), along1 = R(double(memory::LoadF32(rect + 12)) * v);
      q.x = float(R(R(double(q.x) + R(double(memory::LoadF32(rect + 16)) * along0)) +
                    R(double(memory::LoadF32(rect + 24)) * along1)));
      q.y = float(R(R(double(q.y) + R(double(memory::LoadF32(rect + 20)) * along0)) +
                    R(double(memory::LoadF32(rect + 28)) * along1)));
    }
    components::kSpawnCompositeEffect(c, kP78HitEffect, q.x, q.y, q.z, 0.0f, 0.0f, 0.0f);
  }
}
GUEST_ROUTINE(kPower78StrikeObjectAt, Power78Instance::StrikeObject, Thiscall);

// Picks a random point in the cone, with t as the share of the radius: 0 is the tip and 1 the far
// side.
void Power78Instance::ConePoint(X86Context& c, uint32_t self, uint32_t out, float t) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const double a = PowerInstanceRandom(c, self);
  const Power78Instance& p = P78(self);
  const double reach = R(double(p.coneRadius) * double(t));
  // Blends the two edges by a: 0.25 takes a quarter of edge A and three quarters of edge B. The
  // blend is not normalised, so points with t = 1 lie on the straight line between the edges'
  // ends, not on an arc.
  auto across = [&](float ea, float eb) { return R(R(R(a * ea) + R(R(1.0 - a) * eb)) * reach); };
  const Vec3f q = {float(R(double(p.coneOrigin.x) + across(p.coneEdgeA.x, p.coneEdgeB.x))),
                   float(R(double(p.coneOrigin.y) + across(p.coneEdgeA.y, p.coneEdgeB.y))),
                   float(R(double(p.coneOrigin.z) + across(p.coneEdgeA.z, p.coneEdgeB.z)))};
  // Scaled by t, so the cone has no thickness at its tip and grows thicker outwards. This is a
  // second draw, made after the one for a.
  const double up =
      R(R(R(PowerInstanceRandom(c, self) - double(kPower78Half())) * double(kPower78UpSpread())) * double(t));
  memory::Ref<Vec3f>(out) = PowerAddScaled(c, q, P78(self).coneUp, up);
}
GUEST_ROUTINE(kPower78ConePointAt, Power78Instance::ConePoint, Thiscall);

// The two rolls are independent, so one call can emit no particle, one or two.
void Power78Instance::EmitAt(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity) {
  if (PowerInstanceRandom(c, self) < double(kPower78ChanceAB())) {
    // Reduced to 0 to 99, so values below 50 pick the first definition: 0x1234 is 4660, which
    // gives 60 and the second. This number comes from the shared generator, not from the
    // instance's.
    const uint32_t q = (math::kRandomNext(c) & 0xFFFF) % 100;
    script::kEmit(c, q < 50 ? kPower78DefA : kPower78DefB, position, velocity, 0.0f);
  }
  if (PowerInstanceRandom(c, self) < double(kPower78ChanceC())) script::kEmit(c, kPower78DefC, position, velocity, 0.0f);
}
GUEST_ROUTINE(kPower78EmitAtAt, Power78Instance::EmitAt, Thiscall);

void Power78Instance::FillCone(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // Called at every step, even when the cone is still too narrow for the count to be used.
  const int32_t n = kP78RandomLevelCount(c, 25, 40, 4, PowerInstanceLevel(c, self));
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), velocity = frame.Alloc(12);
  // One velocity along the cone's axis serves all the particles of this step, wherever they start.
  memory::Ref<Vec3f>(velocity) = PowerScaled(c, P78(self).coneAxis, kPower78EmitSpeed());
  const double one = 1.0;
  // Once the cone is fully open the first test fails and no random number is drawn, so the
  // sequence of later draws depends on the openness.
  if (double(P78(self).coneOpen) < one && PowerInstanceRandom(c, self) < double(kPower78EdgeChance())) {
    for (const uint32_t field : {uint32_t(offsetof(Power78Instance, coneEdgeA)),
                                 uint32_t(offsetof(Power78Instance, coneAxis)),
                                 uint32_t(offsetof(Power78Instance, coneEdgeB))}) {
      // Points at the full radius along both edges and the middle, each shifted by its own random
      // amount along coneUp, outline the cone while it opens.
      const Vec3f edge =
          PowerAddScaled(c, P78(self).coneOrigin, memory::Ref<Vec3f>(self + field), P78(self).coneRadius);
      const double j = R(R(PowerInstanceRandom(c, self) - double(kPower78Half())) * double(kPower78EdgeJitter()));
      memory::Ref<Vec3f>(point) = PowerAddScaled(c, edge, P78(self).coneUp, j);
      kP78EmitAt(c, self, point, velocity);
    }
  }
  if (double(P78(self).coneOpen) > double(kPower78FillThreshold())) {
    const double extra = R(R(double(kPower78FillSpread()) * double(P78(self).coneOpen)) * PowerInstanceRandom(c, self));
    // Only the random part is truncated: 7.9 with n = 30 gives 37 points. It grows with the
    // openness, so a wider cone tends to get more particles.
    const int32_t count = fpu::Truncate(extra) + n;
    for (int32_t i = 0; i < count; ++i) {
      // The share t is drawn here, before the two draws inside ConePoint and those in EmitAt;
      // keeping this order keeps the random sequence the same.
      kP78ConePoint(c, self, point, float(PowerInstanceRandom(c, self)));
      kP78EmitAt(c, self, point, velocity);
    }
  }
}
GUEST_ROUTINE(kPower78FillConeAt, Power78Instance::FillCone, Thiscall);

}  // namespace powers
