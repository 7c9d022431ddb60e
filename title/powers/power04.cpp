// Power 4: the widening cone. The same wind-up and held end as the fan blast, with a cone
// whose reach and angle come from the stat table; the objects in it are collected every 6
// ticks, hit on multiples of 60 ticks and given a timed status from 30 ticks after the start.

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/power04.h"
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
using guest::Thiscall;
using math::Vec3f;

// Guest addresses of names in the title's image. They are handed on as numbers and not read
// through here.
constexpr uint32_t kP4KeyName = 0x1BDF94, kP4NameB = 0x1BE058, kP4NameC = 0x1BE06C;
constexpr uint32_t kP4WindUpAlt = 0x1BDF9C, kP4WindUp = 0x1BDFCC;
constexpr uint32_t kP4SecondAlt = 0x1BDFB4, kP4Second = 0x1BDFE0;
constexpr uint32_t kP4Overlay = 0x1BDFF4;
constexpr uint32_t kP4EndAlt = 0x1BE078, kP4End = 0x1BE08C;
constexpr uint32_t kP4StartSound = 0x1BDE88, kP4HeldSound = 0x1BDE74;
constexpr uint32_t kP4SparkA = 0x44C768, kP4SparkB = 0x44C7C0, kP4SparkC = 0x44C710;
constexpr guest::ImageConstant<float, 0x1B4A24> kP4Blend;
constexpr guest::ImageConstant<float, 0x1B4994> kP4ReachScale;
constexpr guest::ImageConstant<float, 0x1B5910> kP4QueryScale;
constexpr guest::ImageConstant<float, 0x1B4948> kP4StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B3D70> kP4One;
// Used in two places: as the spread above which RandomPointInCone switches to fast particles, and
// as one of the two edge factors in HitTarget. kP4JitterScale is likewise shared by
// RandomPointInCone and EmitEffects, so a change meant for one use reaches the other.
constexpr guest::ImageConstant<float, 0x1B49D0> kP4FastSpread;
constexpr guest::ImageConstant<float, 0x1B4A74> kP4SlowSpeed;
constexpr guest::ImageConstant<float, 0x1BE024> kP4JitterScale;
constexpr guest::ImageConstant<float, 0x1BE028> kP4FastSpeed;
constexpr guest::ImageConstant<float, 0x1BE02C> kP4SparkChance;
constexpr guest::ImageConstant<float, 0x1B47B0> kP4EdgeChance;
constexpr guest::ImageConstant<float, 0x1B4990> kP4Half;
constexpr guest::ImageConstant<float, 0x1B4944> kP4Spread;
constexpr guest::ImageConstant<float, 0x1B5918> kP4BodySpread;
constexpr guest::ImageConstant<float, 0x1B4A6C> kP4ExtraSparks;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP4ImpactOffset;
constexpr guest::ImageConstant<float, 0x1B4A1C> kP4OutlineEdge;

constexpr uint32_t kP4PlayerHeroBit = 0x100000;
constexpr uint32_t kP4RectangleBit = 0x2000;
// Tested after the 64-bit state mask is shifted right by 32, so this is bit 36 of the whole mask.
constexpr uint32_t kP4FullStatusHighBit = 0x10;
constexpr int32_t kP4QueryEvery = 6;
// The hit test sits inside the query branch, so a hit needs a tick divisible by both 6 and 20.
// Changing either number moves the hits to their new least common multiple.
constexpr int32_t kP4HitEvery = 20;
constexpr int32_t kP4StatusAfter = 30;
constexpr int32_t kP4LeastStatus = 60;
constexpr int32_t kP4SustainedAfter = 60;
constexpr int32_t kP4ImpactEffect = 10;
constexpr uint32_t kP4HitSlot = 6;
constexpr uint32_t kP4HeadingSlot = 3;
constexpr uint32_t kP4RadiusSlot = 5;
constexpr uint32_t kP4RenderPartSlot = 38;
constexpr uint32_t kP4ModelSlot = 1;
constexpr uint32_t kP4AnimationPlayer = 164;
constexpr uint32_t kP4ChannelByte = 168;
constexpr uint32_t kP4HeightByte = 17;
constexpr uint32_t kP4HalfSizes = 24;

Power04Instance& P4(uint32_t self) { return memory::Ref<Power04Instance>(self); }
// Keeps the heading in 0 to 65535. Update and UpdateCone read the same slot as a signed 16-bit
// value, which is the same angle: 0xC000 here is -16384 there.
uint32_t P4Heading(X86Context& c, uint32_t object) { return PowerCallSlot(c, object, kP4HeadingSlot) & 0xFFFF; }

// The owner's animation channel component, reset when it has one.

// The distance from the owner to an object, within the reach plus the object's radius.
bool P4WithinReach(X86Context& c, const Vec3f& from, uint32_t object, double reach) {
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  memory::Ref<Vec3f>(d) = PowerDifference(c, PowerObjectPosition(c, object), from);
  const double distance = core::kVec3fLength(c, d);
  // The limit is inclusive: with a reach of 100 and an object radius of 8, a distance of 108 still
  // counts. fpu::Round marks where an intermediate is rounded, here and below, so regrouping the
  // arithmetic can change the last bits.
  return distance <= fpu::Round(c, reach + PowerCallSlotFloat(c, object, kP4RadiusSlot));
}

// Collects the objects of a cone from the owner's position under an exclusion mask.
void P4Query(X86Context& c, uint32_t owner, uint32_t maskHigh, float reach, float angle, uint32_t list) {
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800200);
  // The low word is fixed and the caller gives the high one: 0x2C when looking for an aim target,
  // 0x20 in Update, so aiming excludes two bits more.
  memory::Store32(mask + 4, maskHigh);
  // Push and pop are a pair around the cast. An early return between them would leave this mask in
  // force for later queries.
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f at = PowerObjectPosition(c, owner);
  // The caller owns the list that comes back and must hand it to kReleaseLinks on each way out.
  world::kCastRayAtObjectsDefault(c, at.x, at.y, at.z, P4Heading(c, owner), reach, angle, 0x400, 18, list, 0, 0.0f, 1);
  core::kPopQueryExcludeMask(c);
}

int32_t P4StatTicks(X86Context& c, double stat) {
  return fpu::Truncate(fpu::Round(c, stat * double(kP4StepsPerSecond())));
}

}  // namespace

// A spread of 0 would divide by zero: the draw then adds nothing.
int32_t RollParticleCount(int32_t base, int32_t spread, int32_t unit, int32_t doublings) {
  // Steps the random state shared by the powers, and does so even when spread is 0. The upper 16
  // bits are used, so k lies in 0 to 65535 and the remainder is not negative.
  PowerRandomState = PowerRandomState * 1664525u + 1013904223u;
  const int32_t k = int32_t(PowerRandomState >> 16);
  const int32_t drawn = spread != 0 ? k % spread : 0;
  // The unit doubles with each level and the shift count wraps at 32. For (25, 40, 4, 3) this is
  // 25 + 32 plus a draw of 0 to 39, so 57 to 96.
  return base + int32_t(uint32_t(unit) << (uint32_t(doublings) & 31)) + drawn;
}
GUEST_ROUTINE(kRollParticleCountAt, RollParticleCount, guest::Cdecl);

uint32_t Power04::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 4, 0, kP4KeyName, kP4NameB, kP4NameC);
  PowerDescriptor& d = Descriptor(self);
  // Set after the base constructor has run, so that this class's vtable is the one that stays.
  // Flags 0 to 4 are written here; flag 5 keeps what the base constructor left.
  d.vtable = kPower04Vtable;
  d.flags[0] = 1;
  d.flags[1] = 1;
  d.flags[2] = 0;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower04ConstructAt, Power04::Construct, guest::Thiscall);

uint32_t Power04::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  // Callers must expect 0, both for an owner that is not a player hero and when the allocation
  // fails.
  if ((core::kGetStateMask(c, owner) & kP4PlayerHeroBit) == 0) return 0;
  const uint32_t at = core::kOperatorNew(c, sizeof(Power04Instance));
  if (at == 0) return 0;
  return Power04Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower04CreateInstanceAt, Power04::CreateInstance, guest::Thiscall);

// Finds the owner's equipped copy of this power to learn its level, then returns the first object
// in list order that lies within the full reach. That need not be the nearest one; 0 means no
// target.
uint32_t Power04::FindAimTarget(X86Context& c, uint32_t self, uint32_t owner) {
  const hero::PlayerSlot& slot = hero::PlayerSlotOf(hero::Hero(owner).player);
  const hero::EquippedPower* equipped = nullptr;
  for (const hero::EquippedPower& p : slot.powers)
    if (uint32_t(p.id) == Descriptor(self).id) {
      equipped = &p;
      break;
    }
  if (equipped == nullptr) return 0;
  // The stat index is one below the effective level, and an index of 0 or less ends the search:
  // effective level 3 reads index 2, effective level 1 finds no target.
  const int32_t l = mainloop::kEffectivePowerLevel(c, equipped->level) - 1;
  if (l <= 0) return 0;
  const uint32_t stats = self + offsetof(PowerDescriptor, stats);
  const float angle = kStatTableGetNamed03(c, stats, l);
  const float reach = float(fpu::Round(c, double(kStatTableGetNamed00(c, stats, l)) * double(kP4ReachScale())));
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4);
  P4Query(c, owner, 0x2C, reach, angle, list);
  const Vec3f from = PowerObjectPosition(c, owner);
  // A node holds the next node at offset 0 and its object at offset 12.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    if (P4WithinReach(c, from, o, reach)) {
      // The object was read before this, since the nodes must not be used once the list is
      // released.
      math::kReleaseLinks(c, list);
      return o;
    }
  }
  math::kReleaseLinks(c, list);
  return 0;
}
GUEST_ROUTINE(kPower04FindAimTargetAt, Power04::FindAimTarget, guest::Thiscall);

uint32_t Power04Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P4(self).base.vtable = kPower04InstanceVtable;
  // Starts at 48 because the base constructor has already filled the part before it, and ends at
  // 120; the fields set below are written on their own.
  memory::FillGuest(self + 48, 0, 120 - 48);
  P4(self).word148 = 0;
  // Negative means no sound is held. It cannot be 0, as Destruct takes 0 for a sound to stop.
  P4(self).heldSound = -1;
  const int32_t len = kPlayOwnerAnimationByName(c, owner, kP4WindUpAlt, kP4WindUp, 1, kP4Blend(), 0x806, 0);
  const int32_t t = state::GameTick;
  Power04Instance& p = P4(self);
  p.activeUpdates = 0;
  // The cone starts 5 ticks before the wind-up ends and takes 24 ticks to open. Created at tick
  // 1000 with a 40-tick animation, it starts at 1035, the wind-up ends at 1040 and the spread is
  // full at 1059.
  p.windUpEndTick = t + len;
  p.startTick = t + len - 5;
  p.fullSpreadTick = t + len + 19;
  p.base.kind = 7;
  return self;
}
GUEST_ROUTINE(kPower04InstanceConstructAt, Power04Instance::Construct, guest::Thiscall);

void Power04Instance::Destruct(X86Context& c, uint32_t self) {
  // Puts this class's vtable back, so that virtual calls made during the teardown resolve here.
  // The base destructor runs last because the steps before it still need the owner.
  P4(self).base.vtable = kPower04InstanceVtable;
  PowerResetAnimChannel(c, PowerInstanceOwner(self));
  if (P4(self).heldSound >= 0) {
    script::kStopSound(c, P4(self).heldSound);
    P4(self).heldSound = -1;
  }
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower04InstanceDestructAt, Power04Instance::Destruct, guest::Thiscall);

uint32_t Power04Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed too; after that the returned address is just a number
  // and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower04InstanceDeletingDestructorAt, Power04Instance::DeletingDestructor, guest::Thiscall);

// Runs in a fixed order: the switch to the held animation, the cone's geometry, the particles, the
// objects hit, and last the charge and the end. The geometry comes first because all later steps
// read it; the end comes last because it can destroy the instance.
void Power04Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = PowerInstanceOwner(self);
  const int32_t level = PowerInstanceLevel(c, self);
  P4(self).angle = kStatTableGetNamed03(c, PowerInstanceStats(self), level);
  const bool variant = memory::Load8(owner + kHeroVariant) != 0;
  // An exact match, so the switch happens once and needs an update on that very tick.
  if (state::GameTick == P4(self).windUpEndTick) {
    kPlayOwnerAnimationByName(c, owner, kP4SecondAlt, kP4Second, 1, kP4Blend(), 0x803, 0);
    PowerPlayPackSound(c, owner, kP4StartSound);
    // Without a sample heldSound stays -1 and Destruct has nothing to stop.
    if (const uint32_t held = PowerPackSample(c, owner, kP4HeldSound)) {
      P4(self).heldSound = script::kPlaySound(c, held, owner, 1.0f);
      script::kHoldSound(c, P4(self).heldSound);
    }
    if (!variant) {
      if (const uint32_t overlay = PowerPackItem(c, owner, kP4Overlay))
        animation::kAnimationPlayerPushBlended(c, owner + kP4AnimationPlayer, overlay, kP4Blend(), 0x3801);
      // The channel byte is read as signed before 2 is taken off: 5 gives 3, and 0xFF counts as -1
      // and gives -3.
      components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP4ChannelByte))) - 2, kP4Blend(),
                                    0);
    }
  }
  // Updates before the start do not reach the counter at the end, so activeUpdates counts from the
  // start of the cone and not from creation.
  if (state::GameTick < P4(self).startTick) return;

  const uint32_t part = PowerCallSlot(c, owner, kP4RenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP4ModelSlot);
  const Vec3f at = PowerObjectPosition(c, owner);
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP4HeadingSlot));
  // Places the cone's tip at node 8 of the owner's model. EmitEffects and RandomPointInCone
  // measure from it, so it is renewed before they run.
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP4AnimationPlayer, 8,
                            self + offsetof(Power04Instance, origin), 0, 1.0f);
  // Besides returning the spread, this fills facing, both edges, normal and reach, which the
  // particles and the query below depend on.
  P4(self).spread = UpdateCone(c, self, self + offsetof(Power04Instance, origin),
                               self + offsetof(Power04Instance, facing), self + offsetof(Power04Instance, edgeA),
                               self + offsetof(Power04Instance, edgeB));
  EmitEffects(c, self);

  const int32_t tick = state::GameTick;
  if (tick % kP4QueryEvery == 0) {
    guest::StackFrame frame(c);
    const uint32_t list = frame.Alloc(4);
    // Uses the reach as it is on this tick, so while the cone opens, distant objects are not
    // collected yet.
    const float reach = float(fpu::Round(c, double(P4(self).reach) * double(kP4QueryScale())));
    P4Query(c, owner, 0x20, reach, P4(self).angle, list);
    const Vec3f from = PowerObjectPosition(c, owner);
    for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
      const uint32_t o = memory::Load32(node + 12);
      if (!P4WithinReach(c, from, o, reach)) continue;
      // These are global ticks, not ticks since the start. With a start at 1035 the first query
      // falls on 1038 and the first hit on 1080, so the wait for the first hit depends on when the
      // power was used.
      if (tick % kP4HitEvery == 0)
        guest::CallAt<Thiscall, void(uint32_t, int32_t, uint32_t)>(c, PowerVirtual(self, kP4HitSlot), self, 2, o);
      // Strictly later than 30 ticks: for a start at 1035 the first query that gives the status is
      // at 1068. It is attached again on each later query that still finds the object.
      if (tick > P4(self).startTick + kP4StatusAfter) {
        const int32_t s13 = P4StatTicks(c, kStatTableGetNamed13(c, PowerInstanceStats(self), level));
        const int32_t s14 = P4StatTicks(c, kStatTableGetNamed14(c, PowerInstanceStats(self), level));
        // Objects with the bit get the whole duration and the value from stat 13; the others get
        // half the duration and 0. Neither goes below 60 ticks: 150 becomes 150 or 75, and 90
        // becomes 90 or 60.
        if ((core::kGetStateMask(c, o) >> 32) & kP4FullStatusHighBit)
          components::kAttachTypedComponentL(c, o, 0.0f, std::max(s14, kP4LeastStatus), uint32_t(s13));
        else
          components::kAttachTypedComponentL(c, o, 0.0f, std::max(s14 / 2, kP4LeastStatus), 0);
      }
    }
    math::kReleaseLinks(c, list);
  }

  const int32_t n = ++P4(self).activeUpdates;
  // Update 60 sets the charge clock, so that kUpdateSustained, first asked on update 61, counts
  // from here.
  if (n == kP4SustainedAfter) P4(self).base.lastChargeTick = state::GameTick;
  if (n > kP4SustainedAfter && kUpdateSustained(c, self, kP4SustainedAfter) != 0) {
    // The instance is gone: only the owner is touched from here.
    PowerResetAnimChannel(c, owner);
    // The owner and the variant flag were read into locals at the top, so this needs nothing from
    // the instance.
    kPlayOwnerAnimationByName(c, owner, kP4EndAlt, kP4End, 0, variant ? kP4Blend() : 0.0f, 0x800, 0);
  }
}
GUEST_ROUTINE(kPower04InstanceUpdateAt, Power04Instance::Update, guest::Thiscall);

// Works out the cone for the current tick. The reach grows with progress while the angle keeps its
// full value, so the cone gets longer rather than wider as it opens. It relies on Update having
// set the angle already.
float Power04Instance::UpdateCone(X86Context& c, uint32_t self, uint32_t, uint32_t facing, uint32_t edgeA,
                                  uint32_t edgeB) {
  const int32_t tick = state::GameTick;
  const Power04Instance& p = P4(self);
  // Runs from 0 at startTick to 1 at fullSpreadTick, so 12 ticks in it is 0.5. Construct sets the
  // two 24 ticks apart, which keeps the divisor from being 0, and Update does not come here before
  // startTick.
  const double progress = tick < p.fullSpreadTick
                              ? fpu::Round(c, double(tick - p.startTick) / double(p.fullSpreadTick - p.startTick))
                              : double(kP4One());
  const double stat = kStatTableGetNamed00(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  P4(self).reach = float(fpu::Round(c, fpu::Round(c, progress * stat) * double(kP4ReachScale())));
  const int32_t h = int16_t(PowerCallSlot(c, PowerInstanceOwner(self), kP4HeadingSlot));
  const float cx = float(math::kCosAngle16(c, h));
  const float sy = float(math::kSinAngle16(c, h));
  memory::Ref<Vec3f>(facing) = {cx, sy, 0.0f};
  {
    guest::StackFrame frame(c);
    math::kVec3fNormalize(c, facing, frame.Alloc(12));
  }
  // Needs the finished facing, since both edges are derived from it and the angle.
  kMakeFanEdges(c, P4(self).angle, facing, edgeA, edgeB);
  P4(self).normal = {0.0f, 0.0f, kP4One()};
  return float(progress);
}
GUEST_ROUTINE(kPower04InstanceUpdateConeAt, Power04Instance::UpdateCone, guest::Thiscall);

void Power04Instance::HitTarget(X86Context& c, uint32_t self, int32_t, uint32_t target) {
  if ((core::kGetStateMask(c, target) & kP4PlayerHeroBit) != 0) return;
  const int32_t level = PowerInstanceLevel(c, self);
  const double s = kScaledValue(c, self);
  const double spread = kStatTableGetNamed06(c, PowerInstanceStats(self), level);
  // Damage lies between s * (1 - spread) and s: with s = 200 and a spread of 0.25, between 150 and
  // 200.
  const float low = float(fpu::Round(c, s * fpu::Round(c, double(kP4One()) - spread)));
  mainloop::kApplyDamage(c, target, PowerInstanceOwner(self), low, float(s), 0x220, 0, 0, 0, 0);
  PowerInstance& b = P4(self).base;
  b.random = b.random * 1664525u + 1013904223u;
  // Levels come from saves: a divisor that is not positive gives no effects.
  const int32_t divisor = level + 2;
  // Level 3 gives a divisor of 5 and so 0 to 4 effects; a hit may well show none.
  const int32_t n = divisor > 0 ? int32_t(b.random >> 16) % divisor : 0;
  const uint64_t mask = core::kGetStateMask(c, target);
  for (int32_t i = 0; i < n; ++i) {
    guest::StackFrame frame(c);
    const uint32_t point = frame.Alloc(12);
    Vec3f q = PowerObjectPosition(c, target);
    // Lifts the point by a random part of half the target's height: a height byte of 80 and a draw
    // of 0.5 give 80 * 0.5 * 0.5 = 20.
    const double lift =
        fpu::Round(c, fpu::Round(c, double(memory::Load8(target + kP4HeightByte)) * PowerInstanceRandom(c, self)) *
                          double(kP4Half()));
    q.z = float(fpu::Round(c, double(q.z) + lift));
    if ((mask & kP4RectangleBit) == 0) {
      // x and y take separate draws, x first; changing the order changes which draw goes to which
      // axis.
      for (float* axis : {&q.x, &q.y}) {
        const double radius = PowerCallSlotFloat(c, target, kP4RadiusSlot);
        const double r =
            fpu::Round(c, fpu::Round(c, PowerInstanceRandom(c, self) * double(kP4Half())) - double(kP4ImpactOffset()));
        *axis = float(fpu::Round(c, double(*axis) + fpu::Round(c, radius * r)));
      }
    } else {
      // The fields read below are the half sizes at 8 and 12 and the two axes at 16 and 24. The
      // frame belongs to one pass of the loop, so this space is given back before the next effect.
      const uint32_t rect = frame.Alloc(36);
      memory::Ref<Vec3f>(point) = q;
      core::kOrientedRectConstruct(c, rect, point, float(PowerCallSlotFloat(c, target, kP4RadiusSlot)), target + kP4HalfSizes,
                      P4Heading(c, target));
      // Maps a draw from 0 to 1 onto -1 to 1, a place along a side: 0.75 becomes 0.5. The next
      // draw picks which of the two opposite sides it is.
      const double u = fpu::Round(c, 2.0 * fpu::Round(c, PowerInstanceRandom(c, self) - double(kP4Half())));
      const double e =
          PowerInstanceRandom(c, self) < double(kP4Half()) ? double(kP4OutlineEdge()) : double(kP4FastSpread());
      // a scales the second axis and bFactor the first. The swap on h1 < h2 makes u run along the
      // longer axis while e fixes the shorter one, so points land on the long sides.
      double a = e, bFactor = u;
      const float h1 = memory::LoadF32(rect + 8), h2 = memory::LoadF32(rect + 12);
      if (h1 < h2) std::swap(a, bFactor);
      b.random = b.random * 1664525u + 1013904223u;
      // True for about a quarter of the states, and then the point moves to one of the short sides
      // instead.
      if (b.random > 0xC000FFFFu) std::swap(a, bFactor);
      const Vec3f axis0 = {memory::LoadF32(rect + 16), memory::LoadF32(rect + 20), 0.0f};
      const Vec3f axis1 = {memory::LoadF32(rect + 24), memory::LoadF32(rect + 28), 0.0f};
      // With h1 = 30, h2 = 10 and u = 0.5, and no swap, the point lies 15 along the first axis and
      // 10 * e along the second.
      const double along0 = fpu::Round(c, double(h1) * bFactor), along1 = fpu::Round(c, double(h2) * a);
      q.x = float(fpu::Round(c, fpu::Round(c, double(q.x) + fpu::Round(c, axis0.x * along0)) +
                                    fpu::Round(c, axis1.x * along1)));
      q.y = float(fpu::Round(c, fpu::Round(c, double(q.y) + fpu::Round(c, axis0.y * along0)) +
                                    fpu::Round(c, axis1.y * along1)));
    }
    components::kSpawnCompositeEffect(c, kP4ImpactEffect, q.x, q.y, q.z, 0.0f, 0.0f, 0.0f);
  }
}
GUEST_ROUTINE(kPower04InstanceHitTargetAt, Power04Instance::HitTarget, guest::Thiscall);

// Draws a starting point inside the cone and a velocity along the facing. Both outputs are
// overwritten, and the instance's random state moves on, so the order of the draws shapes the
// result.
void Power04Instance::RandomPointInCone(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity) {
  Vec3f v = P4(self).facing;
  if (double(P4(self).spread) > double(kP4FastSpread())) {
    // Once the cone is wide enough the speed grows with its reach and a random vector scatters the
    // direction. Before that the particles go straight along the facing. In both cases the speed
    // is at least 1.
    const double t =
        fpu::Round(c, fpu::Round(c, PowerInstanceRandom(c, self) * double(P4(self).reach)) * double(kP4FastSpeed()));
    v = PowerScaled(c, v, t >= 1.0 ? t : double(kP4One()));
    guest::StackFrame frame(c);
    const uint32_t ball = frame.Alloc(12);
    kRandomInUnitSphere(c, self, ball);
    v = PowerAddScaled(c, v, memory::Ref<Vec3f>(ball), 1.0);
  } else {
    const double t = fpu::Round(c, PowerInstanceRandom(c, self) * double(kP4SlowSpeed()));
    v = PowerScaled(c, v, t >= 1.0 ? t : double(kP4One()));
  }
  memory::Ref<Vec3f>(velocity) = v;
  const double a = PowerInstanceRandom(c, self);
  const double cc = PowerInstanceRandom(c, self);
  // The two weights add up to cc: a picks the direction between the edges and cc the distance from
  // the tip. With a = 0.25, cc = 0.8 and a reach of 100, the point is 20 along edgeA plus 60 along
  // edgeB.
  const double ua = fpu::Round(c, cc * a);
  const double ub = fpu::Round(c, cc * fpu::Round(c, double(kP4One()) - a));
  const Power04Instance& p = P4(self);
  auto along = [&](float ea, float eb) {
    return fpu::Round(c, fpu::Round(c, fpu::Round(c, ua * ea) + fpu::Round(c, ub * eb)) * double(p.reach));
  };
  const Vec3f q = {float(fpu::Round(c, double(p.origin.x) + along(p.edgeA.x, p.edgeB.x))),
                   float(fpu::Round(c, double(p.origin.y) + along(p.edgeA.y, p.edgeB.y))),
                   float(fpu::Round(c, double(p.origin.z) + along(p.edgeA.z, p.edgeB.z)))};
  const double r = PowerInstanceRandom(c, self);
  // The offset along the normal grows with cc, so the stream is thin at the tip and thicker
  // further out. A draw of exactly one half gives no offset.
  const double j = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(kP4Half()) - r) * double(kP4Spread())) *
                                     fpu::Round(c, cc * double(kP4JitterScale())));
  memory::Ref<Vec3f>(point) = PowerAddScaled(c, q, P4(self).normal, j);
}
GUEST_ROUTINE(kPower04InstanceRandomPointInConeAt, Power04Instance::RandomPointInCone, guest::Thiscall);

// Point and velocity must be filled on entry. They are used for the first spark emitted and then
// drawn anew, so a second one starts elsewhere; if neither chance comes up, they return unchanged.
void Power04Instance::EmitSparks(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity) {
  if (PowerInstanceRandom(c, self) < double(kP4SparkChance())) {
    PowerRandomState = PowerRandomState * 1664525u + 1013904223u;
    // Remainders 50 to 99 choose kP4SparkA and 0 to 49 kP4SparkB, an almost even split, drawn from
    // the shared state and not the instance's.
    script::kEmit(c, (PowerRandomState >> 16) % 100 > 49 ? kP4SparkA : kP4SparkB, point, velocity, 0.0f);
    RandomPointInCone(c, self, point, velocity);
  }
  if (PowerInstanceRandom(c, self) < double(kP4EdgeChance())) {
    script::kEmit(c, kP4SparkC, point, velocity, 0.0f);
    RandomPointInCone(c, self, point, velocity);
  }
}
GUEST_ROUTINE(kPower04InstanceEmitSparksAt, Power04Instance::EmitSparks, guest::Thiscall);

void Power04Instance::EmitEffects(X86Context& c, uint32_t self) {
  // Rolled even when the cone is still too narrow to use it, so the shared random state moves on
  // with each call.
  const int32_t n = RollParticleCount(25, 40, 4, PowerInstanceLevel(c, self));
  const double w = fpu::Round(c, double(P4(self).spread) * double(kP4JitterScale()));
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), velocity = frame.Alloc(12);
  // Gives the velocity a value before the edge sparks, which set the point alone.
  RandomPointInCone(c, self, point, velocity);
  // While the cone is still opening, this sometimes marks its front with sparks at the ends of
  // both edges and of the middle line. At full spread the first test fails and the chance is not
  // drawn.
  if (double(P4(self).spread) < double(kP4One()) && PowerInstanceRandom(c, self) < double(kP4EdgeChance())) {
    for (uint32_t field : {uint32_t(offsetof(Power04Instance, edgeA)), uint32_t(offsetof(Power04Instance, facing)),
                           uint32_t(offsetof(Power04Instance, edgeB))}) {
      const Vec3f edge = PowerAddScaled(c, P4(self).origin, memory::Ref<Vec3f>(self + field), P4(self).reach);
      const double r = PowerInstanceRandom(c, self);
      const double j = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(kP4Half()) - r) * double(kP4Spread())) * w);
      memory::Ref<Vec3f>(point) = PowerAddScaled(c, edge, P4(self).normal, j);
      EmitSparks(c, self, point, velocity);
    }
  }
  if (double(P4(self).spread) > double(kP4BodySpread())) {
    const double extra =
        fpu::Round(c, fpu::Round(c, PowerInstanceRandom(c, self) * double(kP4ExtraSparks())) * double(P4(self).spread));
    // The extra count scales with the spread and loses its fraction: a product of 7.9 adds 7 to n.
    const int32_t count = n + fpu::Truncate(extra);
    for (int32_t i = 0; i < count; ++i) {
      // A new point for each pass, because EmitSparks may hand the old one back unused.
      RandomPointInCone(c, self, point, velocity);
      EmitSparks(c, self, point, velocity);
    }
  }
}
GUEST_ROUTINE(kPower04InstanceEmitEffectsAt, Power04Instance::EmitEffects, guest::Thiscall);

}  // namespace powers
