// Power 62 of hero 10: the swing between nodes 0 and 18 of the hero's model. The swing
// animation is chosen by the effective level and a trail runs between the two nodes for its
// length. Wind-up: ten updates doubling the render part's value every second update. Swing:
// every update scatters particles over the area the node line swept since the previous update;
// on even ticks the objects near the hero that the line crosses are damaged (a critical chance
// only on multiples of 60). Wind-down: from twelve ticks before the end the value falls back,
// and at the end the power stops.

#include "title/powers/power62.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/powers/power60.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP62KeyName = 0x1BB310, kP62NameB = 0x1C09E8, kP62NameC = 0x1C09F8;
// Six name words, one per level 0 to 5, lie directly before the start sound: 0x1E4C24 + 4 x 6 =
// 0x1E4C3C. An index of 6 would therefore read the sound's word as an animation name.
constexpr uint32_t kP62AnimationNames = 0x1E4C24, kP62StartSound = 0x1E4C3C;
constexpr uint32_t kP62ParticleDef = 0x44E620, kP62ParticleSecondDef = 0x44E5C8;
constexpr guest::ImageConstant<float, 0x1B58D0> kP62Blend;
constexpr guest::ImageConstant<float, 0x1B49C0> kP62TrailWidth;
constexpr guest::ImageConstant<float, 0x1B4A04> kP62TrailValue;
constexpr guest::ImageConstant<float, 0x1B49C8> kP62SweepRadius;
constexpr guest::ImageConstant<float, 0x1B47FC> kP62SweepValue;
constexpr guest::ImageConstant<float, 0x1B479C> kP62DamageFactor;
constexpr guest::ImageConstant<float, 0x1B4944> kP62HitFactor;
constexpr guest::ImageConstant<float, 0x1B3D70> kP62One;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP62Scatter;

constexpr int32_t kP62LineStart = 0, kP62LineEnd = 18;
// Taken off the animation's length, so the trail is given a shorter life than the swing.
constexpr int32_t kP62TrailShorter = 10;
constexpr uint32_t kP62TrailWord = 1000, kP62TrailRed = 30, kP62TrailGreen = 40, kP62TrailBlue = 230,
                   kP62TrailAlpha = 10;
// The wind-up leaves its phase when the ramp exceeds this top, so the ramp itself reaches 11.
constexpr int32_t kP62RampTop = 10, kP62WindDownTicks = 12, kP62ChanceEvery = 60, kP62ParticleRounds = 15;
constexpr uint32_t kP62ExcludeLow = 0x820200, kP62ExcludeHigh = 0x20, kP62SweepCategory = 18;
constexpr uint32_t kP62Kind = 0x8000001, kP62ChanceKind = 0x8000101, kP62CriticalBit = 0x800;
constexpr int32_t kP62Mode = 4;
constexpr uint32_t kP62ComponentType = 0x1DD940;
constexpr uint32_t kP62ListFindSlot = 2, kP62ComponentKindSlot = 22, kP62ComponentRemoveSlot = 20;
// The same number as kP62LineEnd and kP62SweepCategory, but a separate value: one is a node, one a
// query category, this one a component's kind.
constexpr int32_t kP62ComponentKind = 18;
constexpr uint32_t kP62PositionSlot = 1, kP62HeadingSlot = 3, kP62RadiusSlot = 5, kP62RenderPartSlot = 38,
                   kP62ListSlot = 41, kP62PartValueSlot = 8;

Power62Instance& P62(uint32_t self) { return memory::Ref<Power62Instance>(self); }
uint32_t P62Name(uint32_t self) { return P62(self).base.descriptor + offsetof(PowerDescriptor, keyName); }
// Fetches the render part from the owner on each call instead of keeping it in the instance, then
// hands it the value through a virtual call.
void P62SetPartValue(X86Context& c, uint32_t self, int32_t value) {
  const uint32_t part = PowerCallSlot(c, P62(self).base.owner, kP62RenderPartSlot);
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(part, kP62PartValueSlot), part, value);
}
// The node routine writes its result to guest memory, so a temporary slot is taken from the guest
// stack. The point is returned by value and thus copied out before the frame is given back.
Vec3f P62Node(X86Context& c, uint32_t hero, int32_t node) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  core::kGetNodePoint(c, out, hero, node);
  return memory::Ref<Vec3f>(out);
}
// The sums are formed in double and go through fpu::Round before they are narrowed to float. Keep
// that order, since another one can change the last bits of a result.
Vec3f P62Add(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
          float(fpu::Round(c, double(a.z) + b.z))};
}

// Damages the objects near the hero that the line from a along d crosses.
void P62Sweep(X86Context& c, uint32_t self, const Vec3f& a, const Vec3f& d) {
  const uint32_t hero = P62(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4), segment = frame.Alloc(16), circle = frame.Alloc(12),
                 t = frame.Alloc(4);
  // The power's bits are added to the exclusions already in force, not put in their place: 0x1000
  // becomes 0x821200. The push has to be matched by the pop after the cast, or later queries would
  // inherit the wider mask.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | kP62ExcludeLow);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | kP62ExcludeHigh);
  core::kPushQueryExcludeMask(c, mask);
  // The list must start out empty, because the loop below follows links until it reads 0; with no
  // objects found it simply does not run.
  memory::Store32(list, 0);
  const Vec3f p = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP62PositionSlot));
  // This only gathers candidates around the hero. Whether the line really touches one is decided
  // by the circle test in the loop.
  components::kCastRayAtObjects(c, p.x, p.y, p.z, PowerCallSlot(c, hero, kP62HeadingSlot), kP62SweepRadius(),
                       kP62SweepValue(), 0, kP62SweepCategory, list, 0, 0.0f, 0, 0, 0);
  core::kPopQueryExcludeMask(c);

  const double base = fpu::Round(c, double(kScaledValue(c, self)) * kP62DamageFactor());
  const double spread = kStatTableGetNamed06(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  // The stat widens the upper bound alone. With a scaled value of 8, a factor of 0.5 and a spread
  // of 0.5, base is 4 and top is 4 x 1.5 = 6; a hit factor of 2 then gives damage from 8 to 12.
  const double top = fpu::Round(c, base * fpu::Round(c, kP62One() + spread));
  // Taken once for the whole sweep. Sweeps run on even ticks, and multiples of 60 are even, so no
  // chance tick is lost to that rule.
  const bool chanceTick = state::GameTick % kP62ChanceEvery == 0;
  // The segment is a start point and an extent, not two end points, and it has no z: the crossing
  // is judged from above, whatever the heights.
  memory::StoreF32(segment, a.x);
  memory::StoreF32(segment + 4, a.y);
  memory::StoreF32(segment + 8, d.x);
  memory::StoreF32(segment + 12, d.y);
  for (uint32_t link = memory::Load32(list); link != 0; link = memory::Load32(link)) {
    // A link holds the next link at +0 and its object at +12.
    const uint32_t object = memory::Load32(link + 12);
    const Vec3f q = memory::Ref<Vec3f>(PowerCallSlot(c, object, kP62PositionSlot));
    memory::StoreF32(circle, q.x);
    memory::StoreF32(circle + 4, q.y);
    memory::StoreF32(circle + 8, float(PowerCallSlotFloat(c, object, kP62RadiusSlot)));
    if (!math::kSegmentCircleTest(c, segment, circle, t)) continue;
    // Rolled once per object that is hit. Objects the line misses are skipped above and use up no
    // roll.
    uint32_t kind = mainloop::kRollHeroPowerChance(c, hero, P62Name(self)) ? kP62ChanceKind : kP62Kind;
    if (chanceTick) {
      // The draw happens on chance ticks only, so it shifts the random sequence for the particles
      // that follow. The comparison is strict: at a chance of 0.3 a draw of 0.2 sets the bit and
      // 0.5 does not.
      const float r = kRandomFloat(c, self);
      if (r < kStatTableGetNamed11(c, PowerInstanceStats(self), PowerInstanceLevel(c, self))) kind |= kP62CriticalBit;
    }
    const double f = kP62HitFactor();
    mainloop::kApplyDamage(c, object, hero, float(fpu::Round(c, base * f)), float(fpu::Round(c, top * f)), kind, 0, 0, 0, 0);
    mainloop::kTryHeroPowerProc(c, object, hero, P62Name(self));
  }
  // The links are released after the loop because the walk still reads them.
  math::kReleaseLinks(c, list);
}

// One particle of the swept area: S = A + D x o + M x s + J, moving along M x r.
void P62Scatter(X86Context& c, uint32_t self, uint32_t def, const Vec3f& a, const Vec3f& d, const Vec3f& m,
                double o) {
  guest::StackFrame frame(c);
  const uint32_t j = frame.Alloc(12), at = frame.Alloc(12), velocity = frame.Alloc(12);
  Power62RandomDirection(c, j);
  const Vec3f jitter = PowerScaled(c, memory::Ref<Vec3f>(j), kP62Scatter());
  // The draws come in a fixed order, s before r; swapping them would give each particle other
  // numbers from the same sequence. With a = (5, 5, 7), d = (1, 6, 8), m = (2, 1, 0), o = s = 0.5
  // and a jitter of (1, 0, -1), the particle starts at (7.5, 8.5, 10). An r of 0.25 gives the
  // velocity (0.5, 0.25, 0).
  const double s = kRandomFloat(c, self);
  const Vec3f onLine = PowerAddScaled(c, a, d, o);
  memory::Ref<Vec3f>(at) = P62Add(c, PowerAddScaled(c, onLine, m, s), jitter);
  const double r = kRandomFloat(c, self);
  memory::Ref<Vec3f>(velocity) = PowerScaled(c, m, r);
  script::kEmit(c, def, at, velocity, 0.0f);
}

}  // namespace

uint32_t Power62::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 62, 10, kP62KeyName, kP62NameB, kP62NameC);
  PowerDescriptor& d = Descriptor(self);
  // Written after the base constructor has run, so this table is the one that stays.
  d.vtable = kPower62Vtable;
  d.flags[0] = 0, d.flags[1] = 0, d.flags[2] = 1, d.flags[3] = 1, d.flags[4] = 0, d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower62ConstructAt, Power62::Construct, guest::Thiscall);

uint32_t Power62::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power62Instance));
  // A refused allocation yields 0 and no instance, and nothing has been started that would need
  // undoing.
  if (at == 0) return 0;
  // The constructor takes heading and position ahead of level and hero, the reverse of the order
  // here. It ignores both, as the swing follows the hero's own nodes.
  return Power62Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower62CreateInstanceAt, Power62::CreateInstance, guest::Thiscall);

uint32_t Power62Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power62Instance& p = P62(self);
  p.ramp = 1;
  p.base.vtable = kPower62InstanceVtable;
  p.phase = 0;
  p.endTick = 0;
  p.unused56 = 0;
  p.previousStart = {};
  p.previousLine = {};
  // Cleared before the play call, which is given this field's address to fill in.
  p.animation = 0;

  const uint32_t name = memory::Load32(kP62AnimationNames + 4 * uint32_t(PowerInstanceLevel(c, self)));
  const int32_t frames =
      kPlayOwnerAnimationByName(c, hero, name, name, 1, kP62Blend(), 0x802, self + offsetof(Power62Instance, animation));
  // The length counts from the creation tick: 40 frames at tick 2000 give 2040. The swing and the
  // wind-down measure themselves against this number, the wind-up does not.
  P62(self).endTick = state::GameTick + frames;
  // Must follow the play call, because the trail's length is read from the animation stored there.
  AttachSwingTrail(c, self);
  const Vec3f start = P62Node(c, hero, kP62LineStart);
  // The first swing update needs a previous line. The wind-up does not refresh it, so that update
  // measures the movement since construction, not since the tick before.
  P62(self).previousStart = start;
  P62(self).previousLine = PowerDifference(c, P62Node(c, hero, kP62LineEnd), start);
  P62(self).base.kind = kP62Mode;
  const uint32_t pack = PowerOwnerPack(hero);
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP62StartSound)), hero, 1.0f);
  // The animation's name serves as a sample name too, so each level brings its own sound on top of
  // the common start sound.
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, name), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower62InstanceConstructAt, Power62Instance::Construct, guest::Thiscall);

void Power62Instance::Destruct(X86Context& c, uint32_t self) {
  P62(self).base.vtable = kPower62InstanceVtable;
  // The power can be destroyed in any phase, so the value is cleared here as well as at the
  // regular end.
  P62SetPartValue(c, self, 0);
  const uint32_t hero = P62(self).base.owner;
  const uint32_t list = PowerCallSlot(c, hero, kP62ListSlot);
  const uint32_t component = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(list, kP62ListFindSlot), list, kP62ComponentType);
  // Found by type, but removed only if its kind is 18, so a component of the same type and another
  // kind stays. The kind is asked for only when a component was found.
  if (component != 0 && int32_t(PowerCallSlot(c, component, kP62ComponentKindSlot)) == kP62ComponentKind)
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(component, kP62ComponentRemoveSlot),
                                                          component, 1);
  // Last, since the steps above still read the owner from the base part.
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower62InstanceDestructAt, Power62Instance::Destruct, guest::Thiscall);

uint32_t Power62Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower62InstanceDeletingDestructorAt, Power62Instance::DeletingDestructor, guest::Thiscall);

void Power62Instance::AttachSwingTrail(X86Context& c, uint32_t self) {
  // The float length is cut to whole ticks before the subtraction: an animation of 40 gives a
  // trail life of 30.
  const int32_t length = fpu::Truncate(double(animation::kAnimationLength(c, P62(self).animation)));
  components::kAttachTrailComponentMode3(c, P62(self).base.owner, uint32_t(length - kP62TrailShorter), kP62LineStart, kP62LineEnd,
                       kP62TrailWord, kP62TrailWidth(), kP62TrailRed, kP62TrailGreen, kP62TrailBlue, kP62TrailAlpha,
                       kP62TrailValue(), kP62TrailValue());
}
GUEST_ROUTINE(kPower62InstanceAttachSwingTrailAt, Power62Instance::AttachSwingTrail, guest::Thiscall);

// Runs one phase step per call. The steps change the phase themselves, so a new phase takes effect
// with the next update. A phase outside 0 to 2 ends the power.
void Power62Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P62(self).phase) {
    case 0:
      UpdateWindUp(c, self);
      return;
    case 1:
      UpdateSwing(c, self);
      return;
    case 2:
      UpdateWindDown(c, self);
      return;
    default:
      PowerCallSlot(c, self, kInstanceEndSlot);
  }
}
GUEST_ROUTINE(kPower62InstanceUpdateAt, Power62Instance::Update, guest::Thiscall);

void Power62Instance::UpdateWindUp(X86Context& c, uint32_t self) {
  // The ramp starts at 1 and is raised before use, so the first update hands over 1 << (2 >> 1) =
  // 2 and the tenth, at 11, hands over 32. That tenth update sets the phase and still passes its
  // value on.
  P62(self).ramp += 1;
  if (P62(self).ramp > kP62RampTop) P62(self).phase = 1;
  P62SetPartValue(c, self, Power62RampValue(P62(self).ramp));
}
GUEST_ROUTINE(kPower62InstanceUpdateWindUpAt, Power62Instance::UpdateWindUp, guest::Thiscall);

void Power62Instance::UpdateSwing(X86Context& c, uint32_t self) {
  // The phase is switched first, yet the rest of this update runs as a full swing. With an end at
  // 2040, tick 2028 stays in the swing and 2029 is its last update.
  if (state::GameTick > P62(self).endTick - kP62WindDownTicks) P62(self).phase = 2;
  const uint32_t hero = P62(self).base.owner;
  const Vec3f a = P62Node(c, hero, kP62LineStart);
  const Vec3f b = P62Node(c, hero, kP62LineEnd);
  const Vec3f d = PowerDifference(c, b, a);
  // Before the particles, so on chance ticks the critical draws precede theirs.
  if ((state::GameTick & 1) == 0) P62Sweep(c, self, a, d);

  // How the two ends of the line moved since the previous update, negated.
  const Vec3f v1 = PowerDifference(c, P62(self).previousStart, a);
  // Only the start and the extent are stored, so the old end point is rebuilt as their sum.
  const Vec3f v2 = PowerDifference(c, P62Add(c, P62(self).previousStart, P62(self).previousLine), b);
  for (int32_t k = 0; k < kP62ParticleRounds; ++k) {
    const double o = kRandomFloat(c, self);
    const double rest = fpu::Round(c, double(kP62One()) - o);
    // Blends the movement of both ends, with weights that add up to 1, and turns the sign back so
    // that m points the way the line travelled. With v1 = (-2, 0, 0), v2 = (-2, -2, 0) and o =
    // 0.5, m is (2, 1, 0).
    const Vec3f m = {
        float(-fpu::Round(c, fpu::Round(c, rest * v2.x) + fpu::Round(c, o * v1.x))),
        float(-fpu::Round(c, fpu::Round(c, rest * v2.y) + fpu::Round(c, o * v1.y))),
        float(-fpu::Round(c, fpu::Round(c, rest * v2.z) + fpu::Round(c, o * v1.z))),
    };
    // Both sets share o and m but draw their own s, r and jitter, so 15 rounds give 30 particles
    // in two different scatters.
    P62Scatter(c, self, kP62ParticleDef, a, d, m, o);
    P62Scatter(c, self, kP62ParticleSecondDef, a, d, m, o);
  }
  // Stored last: v1 and v2 above need the old line.
  P62(self).previousStart = a;
  P62(self).previousLine = d;
}
GUEST_ROUTINE(kPower62InstanceUpdateSwingAt, Power62Instance::UpdateSwing, guest::Thiscall);

void Power62Instance::UpdateWindDown(X86Context& c, uint32_t self) {
  if (state::GameTick >= P62(self).endTick) {
    P62SetPartValue(c, self, 0);
    // The value is cleared before the end call, and the return keeps the instance from being
    // touched after it.
    PowerCallSlot(c, self, kInstanceEndSlot);
    return;
  }
  // Stops at 0, where the value is 1 << 0 = 1. The value therefore rests at 1 until the end time
  // and becomes 0 only there.
  if (P62(self).ramp > 0) {
    P62(self).ramp -= 1;
    P62SetPartValue(c, self, Power62RampValue(P62(self).ramp));
  }
}
GUEST_ROUTINE(kPower62InstanceUpdateWindDownAt, Power62Instance::UpdateWindDown, guest::Thiscall);

}  // namespace powers
