// Power 48 of hero 6: the charged ring. For 46 updates particles and sprites gather at the
// hero's hands while a glow between them grows; then a burst, and a ring centred on the hero
// widens step by step to the per-level radius, giving the objects inside it a status
// component and an empty hit, up to the per-level number of objects, until the ring phase's
// length has passed.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power48.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x75087, Thiscall,
                void(uint32_t self, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                     uint32_t cc, uint32_t unused, uint32_t kind)>
    kP48InitQuadRecord;
constexpr Entry<0x40A70, Cdecl,
                void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kP48SpawnEffectBurst;
constexpr Entry<0x97725, Cdecl, uint8_t(uint32_t object, int32_t a, int32_t b, float cc)> kP48AttachStatusComponent;

// These three are passed to the descriptor constructor as they stand, unlike the animation and
// sound constants below, whose stored word is loaded first and that word is what gets passed on.
constexpr uint32_t kP48KeyName = 0x1BB3E0, kP48NameB = 0x1BFA80, kP48NameC = 0x1BFA90;
constexpr uint32_t kP48AnimationAlt = 0x1E4578, kP48Animation = 0x1E4574;
constexpr uint32_t kP48SoundA = 0x1E4580, kP48SoundB = 0x1E4584, kP48RingSound = 0x1E4588;
constexpr uint32_t kP48ZeroVector = 0x2AFA3C, kP48SpriteItem = 0x2AFAC8;
constexpr uint32_t kP48HandParticle = 0x44DC28, kP48RingDot = 0x44DC80, kP48RingSpark = 0x44DCD8;
constexpr uint32_t kP48BurstA = 0x44DB78, kP48BurstB = 0x44DBD0, kP48BurstC = 0x44DB20;
constexpr guest::ImageConstant<float, 0x1B4994> kP48ReachScale;
constexpr guest::ImageConstant<float, 0x1B4A20> kP48Blend;
// Used in two roles: it turns the status time from the stat table into updates, and it scales the
// glow's size. A change here moves both.
constexpr guest::ImageConstant<float, 0x1B4948> kP48StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B3D70> kP48One;
constexpr guest::ImageConstant<float, 0x1B49F4> kP48ParticleSpeed;
// Both the ring's growth per update and an argument of every gathering sprite, so the two can't be
// tuned apart through this constant.
constexpr guest::ImageConstant<float, 0x1B4FD4> kP48Step;
constexpr guest::ImageConstant<float, 0x1B8490> kP48SpriteSize;
constexpr guest::ImageConstant<float, 0x1B4B34> kP48BurstSize;
constexpr guest::ImageConstant<float, 0x1B4A68> kP48RingRise;
constexpr guest::ImageConstant<float, 0x1B4A24> kP48LeastStrength;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP48MemberValue;
constexpr guest::ImageConstant<float, 0x1B3D48> kP48RingHeight;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP48SparkOut;

constexpr uint32_t kP48AnimationPlayer = 164;
// Slot numbers count within the table of the object they are called on: the position slot and the
// model slot are both 1, but the first is asked of the hero or a target and the second of the
// render part.
constexpr uint32_t kP48PositionSlot = 1, kP48HeadingSlot = 3, kP48FlagsSlot = 19, kP48RenderPartSlot = 38,
                   kP48ModelSlot = 1, kP48ListSlot = 41, kP48MemberSlot = 12, kP48InstanceSlot5 = 5;
constexpr uint32_t kP48GuardType = 0x1DD924, kP48StatusType = 0x1E3A0C;
// The first two are tested against the upper half of the 64-bit state mask, so 0x40 is bit 38 and
// 0x10 is bit 36 of the whole mask.
constexpr uint32_t kP48HeroHighBlocked = 0x40, kP48TargetHigh = 0x10, kP48FlagsSkip = 2;
constexpr uint32_t kP48QueryMaskLow = 0x800200, kP48QueryMaskHigh = 46;
// Steps of 648 up to 0xFFFD (65533) give 102 points: the last is 101 * 648 = 65448, just short of
// the full 16-bit turn of 65536, so the starting point isn't drawn twice.
constexpr int32_t kP48QueryCapacity = 32, kP48Sparks = 5, kP48AngleStep = 648, kP48LastAngle = 0xFFFD;
constexpr uint32_t kP48HitKind = 0x8000020;

Power48Instance& P48(uint32_t self) { return memory::Ref<Power48Instance>(self); }
uint32_t P48Glow(uint32_t self) { return self + offsetof(Power48Instance, glow); }
// The word is the address of a pointer to the sample's name, not of the name itself; it is loaded
// here, so callers pass the constant unchanged.
void P48PlayNamed(X86Context& c, uint32_t hero, uint32_t word) {
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), memory::Load32(word)), hero, 1.0f);
}
// Asks the hero for its render part and that part for its model, then places the node using the
// hero's position, heading and animation player. The result is written to the guest stack and must
// be copied out before the frame ends, hence the return by value.
Vec3f P48Node(X86Context& c, uint32_t hero, int32_t node) {
  const uint32_t part = PowerCallSlot(c, hero, kP48RenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP48ModelSlot);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP48PositionSlot));
  const int32_t heading = int32_t(PowerCallSlot(c, hero, kP48HeadingSlot));
  guest::StackFrame frame(c);
  auto out = frame.New<Vec3f>();
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, hero + kP48AnimationPlayer, node, out.address, 0,
                             1.0f);
  return *out;
}
Vec3f P48InSphere(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto out = frame.New<Vec3f>();
  kRandomInUnitSphere(c, self, out.address);
  return *out;
}
Vec3f P48Sum(const X86Context& c, const Vec3f& a, const Vec3f& b) { return PowerAddScaled(c, a, b, 1.0); }
// The position is copied to the guest stack because the emitter takes addresses. The velocity must
// already be a guest address, which is why ExpandRing can pass kP48ZeroVector directly.
void P48EmitAt(X86Context& c, uint32_t def, const Vec3f& at, uint32_t velocity) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = at;
  script::kEmit(c, def, p.address, velocity, 0.0f);
}
void P48Sprite(X86Context& c, const Vec3f& at) {
  audio::kQueueSprite(c, at.x, at.y, at.z, kP48Step(), kP48SpriteSize(), 120, 120, 50, 8, memory::Load32(kP48SpriteItem),
                  0, 2);
}
// The instance's generator: a value 0..99.
int32_t P48Percent(uint32_t self) {
  // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The value is taken from
  // the upper 16 bits; each call advances the instance's stored state, so adding or removing a
  // call shifts all later draws.
  uint32_t& s = P48(self).base.random;
  s = s * 1664525u + 1013904223u;
  return int32_t((s >> 16) % 100);
}

}  // namespace

uint32_t Power48::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 48, 6, kP48KeyName, kP48NameB, kP48NameC);
  PowerDescriptor& d = Descriptor(self);
  // Written after the shared constructor has run, so that this power's table is the one left in
  // place.
  d.vtable = kPower48Vtable;
  d.flags[0] = 1;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 1;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower48ConstructAt, Power48::Construct, guest::Thiscall);

uint8_t Power48::TestFlag4(X86Context& c, uint32_t self, uint32_t hero) {
  // With no hero both hero checks are skipped and the shared test alone decides. With one, the
  // blocking state bit or a guard component refuses before the shared test is reached.
  if (hero != 0) {
    if ((uint32_t(core::kGetStateMask(c, hero) >> 32) & kP48HeroHighBlocked) != 0) return 0;
    if (PowerListComponent(c, hero, kP48GuardType) != 0) return 0;
  }
  return kTestFlag4(c, self, int32_t(hero));
}
GUEST_ROUTINE(kPower48TestFlag4At, Power48::TestFlag4, guest::Thiscall);

uint32_t Power48::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power48Instance));
  // A failed allocation gives 0 to the caller, and no constructor runs.
  if (at == 0) return 0;
  return Power48Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower48CreateInstanceAt, Power48::CreateInstance, guest::Thiscall);

// The two unnamed parameters are the heading and position from CreateInstance. They aren't used:
// the hero is asked for its current position whenever one is needed.
uint32_t Power48Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P48(self).base.vtable = kPower48InstanceVtable;
  const uint32_t glow = P48Glow(self);
  memory::Store32(glow, 0);
  memory::Store32(glow + 4, 0);
  memory::Store8(glow + 8, 0);
  memory::Store8(glow + 9, 0);
  memory::Ref<Vec3f>(glow + kPower48GlowPosition) = {};

  const uint32_t stats = descriptor + offsetof(PowerDescriptor, stats);
  // Kept outside the instance, in Power48MaximumRadius, which ExpandRing reads on later updates as
  // the limit for the widening.
  Power48MaximumRadius =
      float(fpu::Round(c, double(kStatTableGetNamed02(c, stats, mainloop::kEffectivePowerLevel(c, level))) * kP48ReachScale()));
  P48(self).phase = 0;
  P48(self).count = 0;
  P48(self).base.kind = 3;
  // The returned length is kept as the divisor for the glow's growth in ChargePhase.
  P48(self).frames = kPlayOwnerAnimationByName(c, hero, memory::Load32(kP48AnimationAlt), memory::Load32(kP48Animation),
                                              0, kP48Blend(), 0x802, 0);
  const Vec3f zero = memory::Ref<Vec3f>(kP48ZeroVector);
  // The glow starts at the zero vector's position only as a placeholder; the first ChargePhase
  // moves it to the hands.
  kP48InitQuadRecord(c, glow, zero.x, zero.y, zero.z, kP48StepsPerSecond(), 1.0f, 120, 120, 50, 36, 0);
  P48(self).radius = 0.0f;
  P48PlayNamed(c, hero, kP48SoundA);
  P48PlayNamed(c, hero, kP48SoundB);
  P48(self).caught = 0;
  return self;
}
GUEST_ROUTINE(kPower48InstanceConstructAt, Power48Instance::Construct, guest::Thiscall);

void Power48Instance::Destruct(X86Context& c, uint32_t self) {
  P48(self).base.vtable = kPower48InstanceVtable;
  // The glow is a list node stored inside the instance, so it has to leave its list before the
  // instance's memory can be released.
  core::kListNodeUnlink(c, P48Glow(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower48InstanceDestructAt, Power48Instance::Destruct, guest::Thiscall);

uint32_t Power48Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well. The address returned afterwards is only a value
  // and must not be read through when that bit was set.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower48InstanceDeletingDestructorAt, Power48Instance::DeletingDestructor, guest::Thiscall);

void Power48Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // Counted before the phase runs, so each phase sees 1 on its first update. Only one phase runs
  // per update: when ChargePhase switches to the ring, RingPhase first runs on the next update.
  P48(self).count += 1;
  if (P48(self).phase == 0)
    ChargePhase(c, self);
  else if (P48(self).phase == 1)
    RingPhase(c, self);
}
GUEST_ROUTINE(kPower48InstanceUpdateAt, Power48Instance::Update, guest::Thiscall);

void Power48Instance::ChargePhase(X86Context& c, uint32_t self) {
  const uint32_t hero = P48(self).base.owner;
  Vec3f a = P48Node(c, hero, 1);
  Vec3f b = P48Node(c, hero, 0);
  for (int32_t k = 0; k < kP48Sparks; ++k) {
    // Each offset is added to the previous point, not to the hand, so the points wander: with
    // offsets of at most one unit, the fifth can lie up to 5 units from the node. The last a is
    // also where the burst appears.
    a = P48Sum(c, a, P48InSphere(c, self));
    b = P48Sum(c, b, P48InSphere(c, self));
    const Vec3f v = PowerScaled(c, P48InSphere(c, self), kP48ParticleSpeed());
    guest::StackFrame frame(c);
    auto vel = frame.New<Vec3f>();
    *vel = v;
    P48EmitAt(c, kP48HandParticle, a, vel.address);
    P48EmitAt(c, kP48HandParticle, b, vel.address);
    P48Sprite(c, a);
    P48Sprite(c, b);
  }
  const uint32_t glow = P48Glow(self);
  memory::Ref<Vec3f>(glow + kPower48GlowPosition) = P48Sum(c, PowerDifference(c, b, a), a);
  // The move call receives only the glow, so the new position has to be stored in it first.
  core::kCellGridMove(c, glow);

  // The size grows linearly with count / frames; at count 20 of 80 frames the ratio is 0.25. The
  // falloff is the inverse square of the size, so doubling the size would quarter it.
  const double ratio = fpu::Round(c, double(float(P48(self).count)) / double(float(P48(self).frames)));
  const float s = float(fpu::Round(c, fpu::Round(c, ratio + kP48One()) * kP48StepsPerSecond()));
  const float falloff = float(fpu::Round(c, double(kP48One()) / fpu::Round(c, double(s) * s)));
  memory::StoreF32(glow + kPower48GlowSize, s);
  memory::StoreF32(glow + kPower48GlowSizeB, s);
  memory::StoreF32(glow + kPower48GlowFalloff, falloff);
  memory::StoreF32(glow + kPower48GlowFalloffB, falloff);

  // The comparison is strict, so the phase lasts one update more than Power48ChargeLength.
  if (P48(self).count > Power48ChargeLength) {
    kP48SpawnEffectBurst(c, a.x, a.y, a.z, kP48BurstSize(), kP48BurstA, kP48BurstB, kP48BurstC, 0.0f);
    core::kUnlinkListNode(c, glow);
    // The count restarts so that the ring phase can time itself from 1. Count, kind and phase are
    // all set before the instance's slot 5 is called, so that call already sees the ring state.
    P48(self).count = 0;
    P48(self).base.kind = 0;
    P48(self).phase = 1;
    PowerCallSlot(c, self, kP48InstanceSlot5);
  }
}
GUEST_ROUTINE(kPower48ChargePhaseAt, Power48Instance::ChargePhase, guest::Thiscall);

void Power48Instance::RingPhase(X86Context& c, uint32_t self) {
  ExpandRing(c, self);
  // True on the first ring update only, so the sound starts once.
  if (P48(self).count == 1) P48PlayNamed(c, P48(self).base.owner, kP48RingSound);
  // ExpandRing already stops drawing and catching at count == Power48RingLength; the end call
  // follows one update later. It comes last, so nothing here touches the instance after it.
  if (P48(self).count > Power48RingLength)
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower48RingPhaseAt, Power48Instance::RingPhase, guest::Thiscall);

void Power48Instance::ExpandRing(X86Context& c, uint32_t self) {
  const uint32_t hero = P48(self).base.owner;
  const uint32_t stats = P48(self).base.descriptor + offsetof(PowerDescriptor, stats);
  const auto level = [&] { return mainloop::kEffectivePowerLevel(c, P48(self).base.level); };
  const int32_t most = fpu::Truncate(kStatTableGetNamed05(c, stats, level()));
  const float r = float(fpu::Round(c, double(P48(self).radius) + kP48Step()));
  P48(self).radius = r;
  if (P48(self).count >= Power48RingLength) return;
  // Once the limit is passed the radius is pinned to it and the update ends without a query or
  // particles. The next update adds the step again and lands here again, so the ring stays
  // invisible and catches nothing for the rest of its length.
  if (r > Power48MaximumRadius) {
    P48(self).radius = Power48MaximumRadius;
    return;
  }

  // Read anew each update, so the ring follows a moving hero. The raised z serves the box, the
  // distance test and the drawing alike.
  Vec3f centre = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP48PositionSlot));
  centre.z = float(fpu::Round(c, double(centre.z) + kP48RingRise()));
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), found = frame.Alloc(4 * kP48QueryCapacity), d = frame.Alloc(12);
  memory::Store32(mask, kP48QueryMaskLow);
  memory::Store32(mask + 4, kP48QueryMaskHigh);
  // The exclude mask applies only between push and pop. Both early returns lie before the push; a
  // new return between the two calls would leave the mask in force for later queries.
  core::kPushQueryExcludeMask(c, mask);
  const auto lo = [&](float v) { return float(fpu::Round(c, double(v) - r)); };
  const auto hi = [&](float v) { return float(fpu::Round(c, double(v) + r)); };
  core::kQueryObjectsInBox(c, lo(centre.x), lo(centre.y), lo(centre.z), hi(centre.x), hi(centre.y), hi(centre.z), found,
                        kP48QueryCapacity);
  core::kPopQueryExcludeMask(c);

  // The caught count lives in the instance, so the limit covers the whole ring and not one update.
  // With a limit of 3, two objects caught now leave room for one later; after that the loop isn't
  // entered but the ring is still drawn. Skipped objects don't use up the limit.
  for (uint32_t at = found; P48(self).caught < most; at += 4) {
    const uint32_t o = memory::Load32(at);
    if (o == 0) break;
    if ((uint32_t(core::kGetStateMask(c, o) >> 32) & kP48TargetHigh) == 0) continue;
    memory::Ref<Vec3f>(d) = PowerDifference(c, memory::Ref<Vec3f>(PowerCallSlot(c, o, kP48PositionSlot)), centre);
    // The box reaches further than the ring at its corners: with r = 10, an offset of 9 in both x
    // and y is inside the box but about 12.7 away. An object exactly at r is left out too.
    if (!(double(r) > mainloop::kVec2fNorm(c, d))) continue;
    // Besides sparing objects that already have the status, this keeps an object caught on an
    // earlier update from being caught again while it still carries the component.
    if (PowerListComponent(c, o, kP48StatusType) != 0) continue;
    if ((PowerCallSlot(c, o, kP48FlagsSlot) & kP48FlagsSkip) != 0) continue;
    const int32_t t =
        fpu::Truncate(fpu::Round(c, double(kStatTableGetNamed14(c, stats, level())) * kP48StepsPerSecond()));
    float m = kStatTableGetNamed13(c, stats, level());
    // Raises a weak per-level strength to the minimum; stronger values pass unchanged.
    if (kP48LeastStrength() > m) m = kP48LeastStrength();
    // The hit, the list call and the count all depend on the component being attached. If that
    // fails, the object costs nothing and can be tried again on the next update.
    if (kP48AttachStatusComponent(c, o, 10, t, m) == 0) continue;
    mainloop::kApplyDamage(c, o, hero, 0.0f, 0.0f, kP48HitKind, 0, 0, 0, 0);
    const uint32_t list = PowerCallSlot(c, o, kP48ListSlot);
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(list, kP48MemberSlot), list, kP48MemberValue());
    P48(self).caught += 1;
  }

  for (int32_t angle = 0; angle <= kP48LastAngle; angle += kP48AngleStep) {
    const double sn = math::kSinAngle16(c, angle), cs = math::kCosAngle16(c, angle);
    // The height offset is proportional to the radius, so the drawn circle shifts vertically as it
    // widens, while the catching test stays at the centre's height.
    Vec3f p{float(fpu::Round(c, double(centre.x) + fpu::Round(c, cs * r))),
            float(fpu::Round(c, double(centre.y) + fpu::Round(c, sn * r))),
            float(fpu::Round(c, double(centre.z) + fpu::Round(c, double(r) * kP48RingHeight())))};
    // Both values are drawn before either test, so each point uses two draws whatever is emitted.
    // The odds are 10 and 50 in 100, giving roughly 10 dots and 51 sparks over the 102 points.
    const int32_t first = P48Percent(self), second = P48Percent(self);
    if (first < 10) P48EmitAt(c, kP48RingDot, p, kP48ZeroVector);
    if (second < 50) {
      // Moves the point outwards along the same angle, so sparks lie beyond the dots. The dot must
      // be emitted first because p is changed in place.
      p.x = float(fpu::Round(c, double(p.x) + fpu::Round(c, cs * kP48SparkOut())));
      p.y = float(fpu::Round(c, double(p.y) + fpu::Round(c, sn * kP48SparkOut())));
      P48EmitAt(c, kP48RingSpark, p, kP48ZeroVector);
    }
  }
}
GUEST_ROUTINE(kPower48ExpandRingAt, Power48Instance::ExpandRing, guest::Thiscall);

}  // namespace powers
