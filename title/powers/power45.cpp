// Power 45: the descriptor of hero 6's charged bolt and the ember's data-word methods.

#include "title/powers/power45.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/conversions.h"
#include "title/powers/power28.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x75087, Thiscall,
                void(uint32_t record, float x, float y, float z, float size, float f, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t n, uint8_t byte)>
    kP45InitQuadRecord;
constexpr Entry<kPower45InstanceBoltStepAt, Thiscall, void(uint32_t self)> kP45BoltStep;
constexpr Entry<kPower45InstanceDrawBoltAt, Thiscall, void(uint32_t self, float t)> kP45DrawBolt;
constexpr Entry<kPower45InstanceHitTestAt, Thiscall, uint32_t(uint32_t self, uint32_t head)> kP45HitTest;
constexpr Entry<kPower45InstanceSpawnEmberAt, Thiscall, void(uint32_t self, uint32_t point)> kP45SpawnEmber;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP45SprayCap;
constexpr guest::ImageConstant<float, 0x1B4DF0> kP45SprayPerLevel;
constexpr guest::ImageConstant<float, 0x1B49DC> kP45HighSprayScale;
constexpr uint32_t kP45ImpactSound = 0x1E44A0, kP45HighImpactSound = 0x1E44A4, kP45SoundPack = 0x1B47DC;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP45EmberGrowth;
constexpr guest::ImageConstant<float, 0x1B49E0> kP45EmberGlow;
constexpr guest::ImageConstant<float, 0x1B4944> kP45SparkSpeed;
constexpr guest::ImageConstant<float, 0x1B49F4> kP45SparkLift;
constexpr uint32_t kP45EmberSpark = 0x44D748, kP45EmberFlake = 0x44D7A0;
constexpr Entry<0x1C964, Thiscall,
                void(uint32_t self, float x, float y, float z, float radius, float value, int32_t red, int32_t green,
                     int32_t blue, int32_t unused, uint32_t type)>
    kP45GridNodeSet;
constexpr guest::ImageConstant<float, 0x1B7F50> kP45EmberGlowHeight;
constexpr guest::ImageConstant<float, 0x1B6718> kP45EmberGlowValue;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP45EmberBaseSize;
// Includes bit 0x200, the one Strike spares, so embers do not strike one another.
constexpr uint32_t kP45EmberStateBits = 0x40200;
constexpr uint32_t kP45WindUpA = 0x1BF744, kP45WindUpB = 0x1BF758;
constexpr uint32_t kP45WindUpHighA = 0x1BF720, kP45WindUpHighB = 0x1BF734;
constexpr uint32_t kP45StartSound = 0x1E4444, kP45ChargeSound = 0x1E4440;
constexpr uint32_t kP45ChargeTemplate = 0x44D7F8;
constexpr uint32_t kP45ZeroVector = 0x2AFA3C;
constexpr guest::ImageConstant<float, 0x1B4A20> kP45Blend;
constexpr guest::ImageConstant<float, 0x1B4948> kP45GlowSize;
constexpr guest::ImageConstant<float, 0x1B49F8> kP45Range;
constexpr guest::ImageConstant<float, 0x1B4F14> kP45PreAge;
constexpr guest::ImageConstant<float, 0x1B5918> kP45AimHeight;
// From this effective level on, the power uses its second animation pair, the longer charge,
// particles at both node points and a bolt with two circling ends.
constexpr int32_t kP45HighLevel = 4;
constexpr int32_t kP45ShortCharge = 16, kP45LongCharge = 30;
constexpr int32_t kP45BoltTicks = 45;
constexpr int32_t kP45ChargeSoundLead = 10;
constexpr uint32_t kP45InstanceSlot5 = 5;
// Byte offsets inside the glow record. Each size has beside it the inverse of its square, so the
// four values must be rewritten together.
constexpr uint32_t kP45GlowSizeA = 28, kP45GlowInvA = 32, kP45GlowSizeB = 36, kP45GlowInvB = 40, kP45GlowAt = 48;
constexpr int32_t kP45StrikeEvery = 12;
constexpr int32_t kP45StrikeQuery = 64;
constexpr uint32_t kP45EmberKind = 0x806020;
constexpr uint32_t kP45SparedLowBit = 0x200;
constexpr uint32_t kP45StruckHighBit = 0x10;
constexpr uint32_t kP45KeyName = 0x1BB3F4, kP45NameB = 0x1BF704, kP45NameC = 0x1BF714;

}  // namespace

// The shared constructor runs first, so the vtable and flags written after it are the ones that
// remain. Flag 0 is the one set here.
uint32_t Power45::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 45, 6, kP45KeyName, kP45NameB, kP45NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower45Vtable;
  d.flags[0] = 1;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower45ConstructAt, Power45::Construct, guest::Thiscall);

// Damages what stands in a box around the ember. The gate is the global tick and not the ember's
// age, so embers alive together strike on the same ticks. At one update per tick, an ember with a
// lifetime of 180 gets 181 updates and therefore 15 or 16 strikes.
void Power45Ember::Strike(X86Context& c, uint32_t self) {
  if (state::GameTick % kP45StrikeEvery != 0) return;
  const Power45Ember& e = memory::Ref<Power45Ember>(self);
  const math::Vec3f p = e.centre;
  const double s = e.size;
  // The box runs from centre minus size to centre plus size on each axis, so its corners lie
  // further out than size.
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - s)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + s)); };
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kP45StrikeQuery);
  core::kQueryObjectsInBox(c, lo(p.x), lo(p.y), lo(p.z), hi(p.x), hi(p.y), hi(p.z), found, kP45StrikeQuery);
  for (int32_t i = 0; i < kP45StrikeQuery; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    // The list ends at the first zero entry; a full list has none and ends at the count of 64
    // instead.
    if (o == 0) break;
    if (o == self) continue;
    const uint64_t mask = core::kGetStateMask(c, o);
    // The state mask is 64 bits wide. An object is struck only if bit 0x200 of the low half is
    // clear and bit 0x10 of the high half is set.
    if ((uint32_t(mask) & kP45SparedLowBit) != 0 || (uint32_t(mask >> 32) & kP45StruckHighBit) == 0) continue;
    const uint32_t attacker = core::kObjectHandleGet(c, self + offsetof(Power45Ember, attacker));
    const float damage = memory::Ref<Power45Ember>(self).damage;
    mainloop::kApplyDamage(c, o, attacker, damage, damage, kP45EmberKind, 0, 0, 0, 0);
    // The attacker is looked up through its handle again instead of reusing the earlier address,
    // so the sound gets the handle's answer as it stands after the damage.
    components::kAttachLoopSoundComponent(c, o, 60, core::kObjectHandleGet(c, self + offsetof(Power45Ember, attacker)));
  }
}
GUEST_ROUTINE(kPower45EmberStrikeAt, Power45Ember::Strike, guest::Thiscall);

namespace {

Power45Instance& P45(uint32_t self) { return memory::Ref<Power45Instance>(self); }
// Takes the address of the variable that holds the sound name, not the name itself. The pack is
// found by following two pointers from hero + 608.
uint32_t P45Item(X86Context& c, uint32_t hero, uint32_t word) {
  return core::FindExpectedSample(c, "powers", memory::Load32(memory::Load32(hero + 608)), memory::Load32(word));
}
// Returns a copy, so a caller can change the vector without moving the object.
math::Vec3f P45Position(X86Context& c, uint32_t object) { return memory::Ref<math::Vec3f>(PowerCallSlot(c, object, 1)); }
// Writes the placed position of a model node to out. Out is cleared first, so it holds zeros and
// not stale data wherever the placement writes nothing.
void P45NodePoint(X86Context& c, uint32_t owner, int32_t node, uint32_t out) {
  memory::Ref<math::Vec3f>(out) = {};
  const uint32_t part = PowerCallSlot(c, owner, 38);
  const math::Vec3f at = P45Position(c, owner);
  core::kModelNodePointPlaced(c, PowerCallSlot(c, part, 1), at.x, at.y, at.z, int32_t(PowerCallSlot(c, owner, 3)),
                             owner + 164, node, out, 0, 1.0f);
}

}  // namespace

namespace {

constexpr Entry<0x59A95, Cdecl, uint8_t(uint32_t a, uint32_t b, uint32_t out)> kP45BoundsOverlap;
constexpr guest::ImageConstant<float, 0x1B3E48> kP45ProbeReach;
constexpr uint32_t kP45FloorWord = 0x2AFD54;
constexpr uint32_t kP45QueryExclusion = 0x3189B0;
constexpr uint32_t kP45ProbeSize = 120;
constexpr int32_t kP45HitQuery = 30;
constexpr uint32_t kP45LowKind = 0x4000020, kP45MidKind = 0x8000020, kP45PlainKind = 32, kP45CriticalBit = 0x800;
constexpr uint32_t kP45ShapedBit = 0x2000;
constexpr uint32_t kP45BelowFloor = 1, kP45HitObject = 2;
constexpr uint32_t kP45OwnerSlot = 37, kP45IgnoresSlot = 9, kP45ProbeRadiusSlot = 5;

}  // namespace

// Tests the bolt's end once and damages everything it touches in that call. The result is a set of
// bits: 1 for below the floor, 2 for an object touched, 3 for both. BoltStep treats any nonzero
// result as the impact.
uint32_t Power45Instance::HitTest(X86Context& c, uint32_t self, uint32_t head) {
  const math::Vec3f h = memory::Ref<math::Vec3f>(head);
  const int32_t b = P45(self).boltAngle;
  const double reach = kP45SparkLift();
  // The probe is set ahead of the head in x and y along the angle stored at release; z stays that
  // of the head, even when the bolt was aimed up or down.
  const float px = float(fpu::Round(c, double(h.x) + fpu::Round(c, math::kCosAngle16(c, b) * reach)));
  const float py = float(fpu::Round(c, double(h.y) + fpu::Round(c, math::kSinAngle16(c, b) * reach)));
  const uint32_t owner = P45(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t probe = frame.Alloc(kP45ProbeSize);
  world::kOwnedMotionObjectConstruct(c, probe, px, py, h.z, owner);
  const float damage = kScaledValue(c, self);
  const int32_t e = mainloop::kEffectivePowerLevel(c, P45(self).base.level);
  // Levels 1 and 2 take one kind, 3 to 5 another, the rest the plain one. The split is not the one
  // at level 4 that picks the bolt's form, so level 3 flies as the single bolt with the middle
  // kind.
  uint32_t kind = (e == 1 || e == 2) ? kP45LowKind : (e >= 3 && e <= 5) ? kP45MidKind : kP45PlainKind;
  const uint32_t stats = P45(self).base.descriptor + offsetof(PowerDescriptor, stats);
  // One roll serves the whole call: every object struck in it carries the 0x800 bit, or none does.
  if (kRandomFloat(c, self) < kStatTableGetNamed11(c, stats, e)) kind |= kP45CriticalBit;
  uint32_t flags = 0;
  const math::Vec3f at = P45Position(c, probe);
  const float radius = float(PowerCallSlotFloat(c, probe, kP45ProbeRadiusSlot));
  if (core::kFloorHeightAtSimple(c, memory::Load32(kP45FloorWord), at.x, at.y, at.z, radius) > double(at.z))
    flags = kP45BelowFloor;
  // The exclusion words are global state that the box query depends on. They are saved, replaced
  // for this one query and put back at once; a return added in between would leave these values in
  // force for later queries.
  const uint32_t savedLow = memory::Load32(kP45QueryExclusion), savedHigh = memory::Load32(kP45QueryExclusion + 4);
  memory::Store32(kP45QueryExclusion, 0x904200);
  memory::Store32(kP45QueryExclusion + 4, 0x28);
  const double r = kP45ProbeReach();
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - r)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + r)); };
  const uint32_t found = frame.Alloc(4 * kP45HitQuery);
  core::kQueryObjectsInBox(c, lo(at.x), lo(at.y), lo(at.z), hi(at.x), hi(at.y), hi(at.z), found, kP45HitQuery);
  memory::Store32(kP45QueryExclusion, savedLow);
  memory::Store32(kP45QueryExclusion + 4, savedHigh);
  const uint32_t out = frame.Alloc(8);
  for (int32_t i = 0; i < kP45HitQuery; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    if (o == 0) break;
    const uint32_t holder = PowerCallSlot(c, o, kP45OwnerSlot);
    // An object with a holder is passed over when the holder's slot 9 answers nonzero. Without a
    // holder there is nobody to ask and the object stays a candidate.
    if (holder != 0 &&
        guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, PowerVirtual(holder, kP45IgnoresSlot), holder) != 0)
      continue;
    // Cleared on each round so that the result of one overlap test does not carry over to the next
    // object.
    memory::Store32(out, 0);
    memory::Store32(out + 4, 0);
    // Bit 0x2000 of the object's state picks the shape test; objects without it get the bounds
    // test.
    const bool touches = (uint32_t(core::kGetStateMask(c, o)) & kP45ShapedBit) != 0
                             ? core::kObjectShapesOverlap(c, probe, o, out) != 0
                             : kP45BoundsOverlap(c, probe, o, out) != 0;
    if (!touches) continue;
    flags |= kP45HitObject;
    mainloop::kApplyDamage(c, o, owner, damage, damage, kind, 0, 0, 0, 0);
    components::kAttachLoopSoundComponent(c, o, 180, owner);
    mainloop::kTryHeroPowerProc(c, o, owner, P45(self).base.descriptor + offsetof(PowerDescriptor, keyName));
  }
  // The probe lives in frame memory, which has no destructor of its own, so it must be destroyed
  // by hand before the frame goes out of scope.
  effects::kProjectileBaseDestruct(c, probe);
  return flags;
}
GUEST_ROUTINE(kPower45InstanceHitTestAt, Power45Instance::HitTest, guest::Thiscall);

namespace {

constexpr guest::ImageConstant<float, 0x1B4B2C> kP45LowSwing;
constexpr guest::ImageConstant<float, 0x1B4A54> kP45HighRange;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP45BoltDrift;
constexpr uint32_t kP45BoltTemplate = 0x44D850;
constexpr uint32_t kP45LowSwingRate = 3000, kP45HighSwingRate = 4000;
constexpr int32_t kP45BoltPasses = 20;

// Rounds each component to float after every addition. The grouping of nested sums can therefore
// change the last bits of a result.
math::Vec3f P45Sum(const X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
          float(fpu::Round(c, double(a.z) + b.z))};
}

}  // namespace

// Places the bolt for the fraction t of its flight and emits its particles. It also stores
// boltPoint and head, which BoltStep and HitTest read afterwards, so it has to run before them in
// an update.
void Power45Instance::DrawBolt(X86Context& c, uint32_t self, float t) {
  const int32_t e = mainloop::kEffectivePowerLevel(c, P45(self).base.level);
  const bool high = e >= kP45HighLevel;
  // Keeping 16 bits wraps the angle to one turn. At 3000 per tick, tick 22 gives 66000, which
  // wraps to 464, so the low form circles in about 22 ticks; at 4000 it takes a little over 16.
  const int32_t a = uint16_t(uint32_t(state::GameTick) * (high ? kP45HighSwingRate : kP45LowSwingRate));
  const double k = high ? double(kP45SparkLift()) : double(kP45LowSwing());
  const math::Vec3f w = {float(fpu::Round(c, math::kCosAngle16(c, a) * k)),
                         float(fpu::Round(c, math::kSinAngle16(c, a) * k)), float(fpu::Round(c, 0.0 * k))};
  const double reach = fpu::Round(c, double(t) * (high ? double(kP45HighRange()) : double(kP45Range())));
  Power45Instance& p = P45(self);
  const math::Vec3f o = PowerScaled(c, p.direction, reach);
  if (!high) {
    p.boltPoint = P45Sum(c, P45Sum(c, p.hand, o), w);
    p.head = p.boltPoint;
  } else {
    p.boltPoint = P45Sum(c, P45Sum(c, p.hand, w), o);
    // Here the offset is subtracted where boltPoint has it added, so the two ends circle on
    // opposite sides, one starting from hand and the other from second.
    p.head = P45Sum(c, PowerDifference(c, p.second, w), o);
  }
  guest::StackFrame frame(c);
  const uint32_t u = frame.Alloc(6 * 12), at = frame.Alloc(12), v = frame.Alloc(12);
  // Numbers the random vectors from 1 and returns a copy; vector i lies 12 * (i - 1) bytes into
  // the block.
  auto U = [&](int i) { return memory::Ref<math::Vec3f>(u + 12 * uint32_t(i - 1)); };
  auto emit = [&](uint32_t def, const math::Vec3f& position, uint32_t velocity) {
    memory::Ref<math::Vec3f>(at) = position;
    script::kEmit(c, def, at, velocity, 0.0f);
  };
  if (!high) {
    // The scatter radius is a constant plus the effective level, so the single bolt gets one unit
    // wider with each level.
    const double r = fpu::Round(c, double(mainloop::kEffectivePowerLevel(c, P45(self).base.level)) + double(kP45SparkSpeed()));
    const double drift = kP45BoltDrift();
    for (int32_t pass = 0; pass < kP45BoltPasses; ++pass) {
      for (int i = 1; i <= 3; ++i) kRandomInUnitSphere(c, self, u + 12 * uint32_t(i - 1));
      const math::Vec3f bolt = P45(self).boltPoint, d = P45(self).direction;
      emit(kP45ChargeTemplate, PowerAddScaled(c, bolt, U(2), r), kP45ZeroVector);
      // The velocity is a random vector less the bolt's direction, scaled by drift, so it depends
      // on where the bolt is heading.
      memory::Ref<math::Vec3f>(v) = PowerScaled(c, PowerDifference(c, U(1), d), drift);
      emit(kP45BoltTemplate, PowerAddScaled(c, bolt, U(3), r), v);
    }
    return;
  }
  const double spread = kP45SprayCap(), kick = kP45SparkLift();
  for (int32_t pass = 0; pass < kP45BoltPasses; ++pass) {
    // All six vectors are drawn before any is used, and they are used in another order: 1, 5, 2,
    // 3, 6, 4. Drawing each one at its use would hand the same random numbers to different
    // particles.
    for (int i = 1; i <= 6; ++i) kRandomInUnitSphere(c, self, u + 12 * uint32_t(i - 1));
    const math::Vec3f bolt = P45(self).boltPoint, head = P45(self).head;
    emit(kP45ChargeTemplate, PowerAddScaled(c, bolt, U(1), spread), kP45ZeroVector);
    memory::Ref<math::Vec3f>(v) = P45Sum(c, PowerScaled(c, U(5), kick), w);
    emit(kP45BoltTemplate, PowerAddScaled(c, bolt, U(2), spread), v);
    emit(kP45ChargeTemplate, PowerAddScaled(c, head, U(3), spread), kP45ZeroVector);
    // The swing offset is added to the velocity at the first end and subtracted at this one,
    // matching the sides on which the two ends lie.
    memory::Ref<math::Vec3f>(v) = PowerDifference(c, PowerScaled(c, U(6), kick), w);
    emit(kP45BoltTemplate, PowerAddScaled(c, head, U(4), spread), v);
  }
}
GUEST_ROUTINE(kPower45InstanceDrawBoltAt, Power45Instance::DrawBolt, guest::Thiscall);

namespace {

constexpr Entry<kPower45EmberConstructAt, Thiscall,
                uint32_t(uint32_t self, uint32_t position, int32_t level, float damage, uint32_t owner)>
    kP45EmberConstruct;
constexpr Entry<0x3C4EE, Cdecl,
                void(float x, float y, float z, uint32_t angle, float size, uint32_t a, uint32_t b, uint32_t cc)>
    kP45PointOnCircle;
constexpr guest::ImageConstant<float, 0x1B478C> kP45EmberNear;
constexpr guest::ImageConstant<float, 0x1B4994> kP45FloorProbe;
constexpr guest::ImageConstant<float, 0x1B83D4> kP45FloorReach;
constexpr uint32_t kP45GameObjectType = 0x1DCEC4, kP45EmberType = 0x1E4488;
constexpr uint32_t kP45HoverByte = 978;
constexpr int32_t kP45EmbersAllowed = 1;

}  // namespace

// Leaves an ember where the bolt struck, provided three checks pass: the owner's byte at 978 is
// zero, few enough embers are near, and the point is close to the floor.
void Power45Instance::SpawnEmber(X86Context& c, uint32_t self, uint32_t point) {
  const uint32_t owner = P45(self).base.owner;
  if (memory::Load8(owner + kP45HoverByte) != 0) return;
  const math::Vec3f p = memory::Ref<math::Vec3f>(point);
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kP45HitQuery);
  const uint32_t savedLow = memory::Load32(kP45QueryExclusion), savedHigh = memory::Load32(kP45QueryExclusion + 4);
  // The same global words as in HitTest, with other values for this query; they are restored
  // before the results are examined.
  memory::Store32(kP45QueryExclusion, 0x800000);
  memory::Store32(kP45QueryExclusion + 4, 0x20);
  const double r = kP45EmberNear();
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - r)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + r)); };
  core::kQueryObjectsInBox(c, lo(p.x), lo(p.y), lo(p.z), hi(p.x), hi(p.y), hi(p.z), found, kP45HitQuery);
  memory::Store32(kP45QueryExclusion, savedLow);
  memory::Store32(kP45QueryExclusion + 4, savedHigh);
  int32_t embers = 0;
  for (int32_t i = 0; i < kP45HitQuery; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    if (o == 0) break;
    // The query returns objects of several types, so the cast is what counts the embers among
    // them.
    if (crt::kDynamicCast(c, o, 0, kP45GameObjectType, kP45EmberType, 0) != 0) ++embers;
  }
  // The comparison is strict: with one ember near, another may still be placed; with two, the call
  // ends here.
  if (embers > kP45EmbersAllowed) return;
  double floor = core::kFloorHeightAtSimple(c, memory::Load32(kP45FloorWord), p.x, p.y, p.z, kP45FloorProbe());
  const float standing = P45Position(c, owner).z;
  // Takes the lower of the floor height and the owner's own height. With the floor at 10 and the
  // owner at 4, the ember is placed at 4 and the distance check below measures from 4.
  if (double(standing) < floor) floor = standing;
  if (std::fabs(fpu::Round(c, double(p.z) - floor)) > double(kP45FloorReach())) return;
  const double spread = kP45SprayCap();
  const uint32_t spot = frame.Alloc(12);
  math::Vec3f s{};
  s.x = float(fpu::Round(c, double(p.x) + fpu::Round(c, double(kRandomFloat(c, self)) * spread)));
  s.y = float(fpu::Round(c, double(p.y) + fpu::Round(c, double(kRandomFloat(c, self)) * spread)));
  s.z = float(floor);
  memory::Ref<math::Vec3f>(spot) = s;
  const uint32_t at = core::kOperatorNew(c, sizeof(Power45Ember));
  // A failed allocation skips just the ember; the random step and the circle call below still run.
  if (at != 0) {
    const float damage = kScaledValueB(c, self);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P45(self).base.level);
    kP45EmberConstruct(c, at, spot, level, damage, owner);
  }
  // One step of a linear congruential generator that relies on 32-bit wraparound. The angle comes
  // from the upper 16 bits because the low bits of such a generator repeat quickly. From a state
  // of 0 the next is 1013904223, which gives the angle 15470.
  P45(self).base.random = P45(self).base.random * 1664525u + 1013904223u;
  kP45PointOnCircle(c, s.x, s.y, s.z, P45(self).base.random >> 16, kP45FloorReach(), 0, 0, 0);
}
GUEST_ROUTINE(kPower45InstanceSpawnEmberAt, Power45Instance::SpawnEmber, guest::Thiscall);

uint32_t Power45::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power45Instance));
  if (at == 0) return 0;
  return Power45Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower45CreateInstanceAt, Power45::CreateInstance, guest::Thiscall);

// Starts the charge: clears the points, plays the wind-up animation and sound and sets up the
// glow. Heading and position are ignored; aiming waits until release in ChargeStep.
uint32_t Power45Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power45Instance& p = P45(self);
  p.base.vtable = kPower45InstanceVtable;
  p.direction = p.hand = p.second = p.boltPoint = p.head = {};
  for (uint32_t i = kP45GlowAt; i < kP45GlowAt + 12; i += 4) memory::Store32(self + 128 + i, 0);
  p.glow[8] = 0;
  p.glow[9] = 0;
  p.phase = 0;
  p.count = 0;
  p.base.kind = 4;
  const int32_t e = mainloop::kEffectivePowerLevel(c, level);
  const bool high = e >= kP45HighLevel;
  const int32_t frames = kPlayOwnerAnimationByName(c, hero, high ? kP45WindUpHighA : kP45WindUpA,
                                                  high ? kP45WindUpHighB : kP45WindUpB, 0, kP45Blend(), 0x802, 0);
  // The animation's length is kept here during the charge, but chargeTicks decides the release.
  // ChargeStep replaces this value with the bolt's 45 ticks before BoltStep reads it.
  P45(self).length = frames;
  P45(self).chargeTicks = high ? kP45LongCharge : kP45ShortCharge;
  script::kPlaySound(c, P45Item(c, hero, kP45StartSound), hero, 1.0f);
  const math::Vec3f z = memory::Ref<math::Vec3f>(kP45ZeroVector);
  kP45InitQuadRecord(c, self + offsetof(Power45Instance, glow), z.x, z.y, z.z, kP45GlowSize(), 1.0f, 190, 63, 12, 36, 0);
  return self;
}
GUEST_ROUTINE(kPower45InstanceConstructAt, Power45Instance::Construct, guest::Thiscall);

// The glow is part of this instance's memory, so it must leave its lists before that memory can be
// freed; otherwise they would still point into it.
void Power45Instance::Destruct(X86Context& c, uint32_t self) {
  P45(self).base.vtable = kPower45InstanceVtable;
  core::kUnlinkListNode(c, self + offsetof(Power45Instance, glow));
  core::kListNodeUnlink(c, self + offsetof(Power45Instance, glow));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower45InstanceDestructAt, Power45Instance::Destruct, guest::Thiscall);

uint32_t Power45Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower45InstanceDeletingDestructorAt, Power45Instance::DeletingDestructor, guest::Thiscall);

// Counts before it steps, so a phase sees 1 on its first update. A release inside ChargeStep does
// not also run BoltStep; the bolt begins at the next update.
void Power45Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  P45(self).count += 1;
  if (P45(self).phase == 0) {
    ChargeStep(c, self);
  } else if (P45(self).phase == 1) {
    kP45BoltStep(c, self);
  }
}
GUEST_ROUTINE(kPower45InstanceUpdateAt, Power45Instance::Update, guest::Thiscall);

void Power45Instance::ChargeStep(X86Context& c, uint32_t self) {
  const uint32_t owner = P45(self).base.owner;
  // The search is made on every update, but the result matters only in the one that releases the
  // bolt, so the aim follows the target found at that moment.
  const uint32_t t = kFindTargetInRange(c, owner, 0.0f, kP45Range(), 0.0f, 0, 1, 0, 16, 0);
  P45NodePoint(c, owner, 1, self + offsetof(Power45Instance, hand));
  P45NodePoint(c, owner, 0, self + offsetof(Power45Instance, second));
  const uint32_t glow = self + offsetof(Power45Instance, glow);
  memory::Ref<math::Vec3f>(glow + kP45GlowAt) = P45(self).second;
  // The grid is told after the new position has been written, so that it files the glow under its
  // current place.
  core::kCellGridMove(c, glow);
  const int32_t e = mainloop::kEffectivePowerLevel(c, P45(self).base.level);
  guest::StackFrame frame(c);
  const uint32_t still = frame.Alloc(12);
  memory::Ref<math::Vec3f>(still) = {};
  const uint32_t hand = self + offsetof(Power45Instance, hand), second = self + offsetof(Power45Instance, second);
  if (e < kP45HighLevel) {
    for (int i = 0; i < 5; ++i) script::kEmit(c, kP45ChargeTemplate, hand, still, kP45PreAge());
  } else {
    for (int i = 0; i < 10; ++i) {
      script::kEmit(c, kP45ChargeTemplate, hand, still, kP45PreAge());
      script::kEmit(c, kP45ChargeTemplate, second, still, kP45PreAge());
    }
  }
  // The glow grows over the charge.
  const double r = fpu::Round(
      c, fpu::Round(c, double(P45(self).count) / double(P45(self).chargeTicks) + 1.0) * double(kP45GlowSize()));
  const float inverse = float(fpu::Round(c, 1.0 / fpu::Round(c, r * r)));
  memory::StoreF32(glow + kP45GlowSizeA, float(r));
  memory::StoreF32(glow + kP45GlowSizeB, float(r));
  memory::StoreF32(glow + kP45GlowInvA, inverse);
  memory::StoreF32(glow + kP45GlowInvB, inverse);
  // An equality test on a count that rises by one, so the sound plays once: at count 6 of a
  // 16-tick charge, at count 20 of a 30-tick one.
  if (P45(self).chargeTicks == P45(self).count + kP45ChargeSoundLead)
    script::kPlaySound(c, P45Item(c, owner, kP45ChargeSound), 0, 1.0f);
  // The test is strict, so release comes on the 17th or 31st update. All that follows runs once
  // per instance.
  if (P45(self).count <= P45(self).chargeTicks) return;
  // Counting restarts because BoltStep uses count over length as the fraction of the flight.
  P45(self).count = 0;
  P45(self).length = kP45BoltTicks;
  // The owner's angle is fixed at this moment; HitTest keeps using it even if the owner turns
  // during the flight.
  P45(self).boltAngle = int16_t(memory::Load16(owner + 4));
  P45(self).phase = 1;
  guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kP45InstanceSlot5), self);
  const uint32_t d = frame.Alloc(12), out = frame.Alloc(12);
  if (t != 0) {
    math::Vec3f aim = P45Position(c, t);
    // Raises the aim point above the target's position by a share of the value its slot 7 returns.
    aim.z = float(fpu::Round(c, double(aim.z) + fpu::Round(c, PowerCallSlotFloat(c, t, 7) * double(kP45AimHeight()))));
    memory::Ref<math::Vec3f>(d) = PowerDifference(c, aim, e < kP45HighLevel ? P45(self).hand : P45(self).second);
  } else {
    // Without a target the bolt goes the way the owner faces.
    camera::kDirectionFromAngle16(c, owner, d);
  }
  math::kVec3fNormalize(c, d, out);
  P45(self).direction = memory::Ref<math::Vec3f>(d);
}
GUEST_ROUTINE(kPower45InstanceChargeStepAt, Power45Instance::ChargeStep, guest::Thiscall);

// These five return the address of a data word, not its contents; the words lie 4 bytes apart.
uint32_t Power45Ember::DataWord0(uint32_t) { return kPower45EmberDataWords; }
uint32_t Power45Ember::DataWord1(uint32_t) { return kPower45EmberDataWords + 4; }
uint32_t Power45Ember::DataWord2(uint32_t) { return kPower45EmberDataWords + 8; }
uint32_t Power45Ember::DataWord3(uint32_t) { return kPower45EmberDataWords + 12; }
uint32_t Power45Ember::DataWord4(uint32_t) { return kPower45EmberDataWords + 16; }
GUEST_ROUTINE(kPower45EmberDataWordAt[0], Power45Ember::DataWord0, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[1], Power45Ember::DataWord1, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[2], Power45Ember::DataWord2, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[3], Power45Ember::DataWord3, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[4], Power45Ember::DataWord4, guest::Thiscall);

// Flies the bolt until its time is up or it strikes. Draws happen at counts 1 to 44, so the
// fraction goes from 1/45 to 44/45 and does not reach 1; count 45 ends the power.
void Power45Instance::BoltStep(X86Context& c, uint32_t self) {
  if (P45(self).count >= P45(self).length) {
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
    return;
  }
  kP45DrawBolt(c, self, float(fpu::Round(c, double(P45(self).count) / double(P45(self).length))));
  const uint32_t glow = self + offsetof(Power45Instance, glow), head = self + offsetof(Power45Instance, head);
  memory::Ref<math::Vec3f>(glow + kP45GlowAt) = P45(self).head;
  core::kCellGridMove(c, glow);
  if (kP45HitTest(c, self, head) == 0) return;
  // Makes this the last step of the flight: Update raises count past length, and the next call
  // ends the power instead of drawing or striking again.
  P45(self).count = P45(self).length;
  const int32_t e = mainloop::kEffectivePowerLevel(c, P45(self).base.level);
  double s = fpu::Round(c, double(e) * double(kP45SprayPerLevel()));
  // The cap applies before the high-level scaling below, so the scaled size is not capped again.
  if (double(kP45SprayCap()) < s) s = kP45SprayCap();
  const math::Vec3f h = P45(self).head;
  uint32_t name;
  if (e < kP45HighLevel) {
    effects::kSpawnEffectSpray(c, h.x, h.y, h.z, float(s), kP45ZeroVector, 0, 20);
    name = memory::Load32(kP45ImpactSound);
  } else {
    s = fpu::Round(c, s * double(kP45HighSprayScale()));
    const math::Vec3f b = P45(self).boltPoint;
    effects::kSpawnEffectSpray(c, b.x, b.y, b.z, float(s), kP45ZeroVector, 0, 15);
    effects::kSpawnEffectSpray(c, h.x, h.y, h.z, float(s), kP45ZeroVector, 0, 15);
    name = memory::Load32(kP45HighImpactSound);
  }
  // Both forms play one sound, at the head, even though the high one sprays at two points.
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "powers", kP45SoundPack, name), h.x, h.y, h.z, 1.0f);
  kP45SpawnEmber(c, self, head);
}
GUEST_ROUTINE(kPower45InstanceBoltStepAt, Power45Instance::BoltStep, guest::Thiscall);

// Releases the attacker handle and unlinks the glow while the object is still whole, then destroys
// the base. Both are parts of the ember's own memory, so neither may stay linked after it.
void Power45Ember::Destruct(X86Context& c, uint32_t self) {
  memory::Store32(self, kPower45EmberVtable);
  math::kReleaseLinks(c, self + offsetof(Power45Ember, attacker));
  core::kListNodeUnlink(c, self + offsetof(Power45Ember, glow));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kPower45EmberDestructAt, Power45Ember::Destruct, guest::Thiscall);

uint32_t Power45Ember::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower45EmberDeletingDestructorAt, Power45Ember::DeletingDestructor, guest::Thiscall);

// Grows the ember, sheds particles, strikes and then ages. The order matters because Strike takes
// its box from the size just computed.
void Power45Ember::Update(X86Context& c, uint32_t self) {
  Power45Ember& e = memory::Ref<Power45Ember>(self);
  const double b = e.baseSize;
  const double grown = fpu::Round(c, fpu::Round(c, b * double(kP45EmberGrowth())) - b);
  const double share = fpu::Round(c, double(e.age) / double(e.lifetime));
  // Grows in a straight line from baseSize at age 0 to baseSize times the growth factor at age
  // equal to lifetime. At age 90 of 180, half of the growth has been added.
  e.size = float(fpu::Round(c, b + fpu::Round(c, grown * share)));
  const uint32_t glow = self + offsetof(Power45Ember, glow);
  const float r = float(fpu::Round(c, double(e.size) * double(kP45EmberGlow())));
  const float inverse = float(fpu::Round(c, 1.0 / fpu::Round(c, double(r) * r)));
  memory::Ref<float>(glow + kP45GlowSizeA) = r;
  memory::Ref<float>(glow + kP45GlowSizeB) = r;
  memory::Ref<float>(glow + kP45GlowInvA) = inverse;
  memory::Ref<float>(glow + kP45GlowInvB) = inverse;
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), v = frame.Alloc(12), u = frame.Alloc(12);
  // The count follows the truncated size in whole fives: a size of 14.9 gives 2 rounds, so 2
  // sparks and 20 flakes, and a size below 5 gives none.
  for (int32_t n = core::TruncOrIndefinite(double(e.size)) / 5; n > 0; --n) {
    core::kRandomPointInUnitSphere(c, self, u);
    memory::Ref<math::Vec3f>(p) = PowerAddScaled(c, e.centre, memory::Ref<math::Vec3f>(u), double(e.size));
    core::kRandomPointInUnitSphere(c, self, u);
    math::Vec3f w = PowerScaled(c, memory::Ref<math::Vec3f>(u), double(kP45SparkSpeed()));
    const double lift = fpu::Round(c, core::kNextRandomFloat(c, self) * double(kP45SparkLift()));
    // The absolute value keeps the vertical speed from being negative. A random -3 with a lift of
    // 1 gives -2, stored as 2.
    w.z = float(std::fabs(fpu::Round(c, double(w.z) + lift)));
    memory::Ref<math::Vec3f>(v) = w;
    script::kEmit(c, kP45EmberSpark, p, v, 0.0f);
    for (int i = 0; i < 10; ++i) script::kEmit(c, kP45EmberFlake, p, v, 0.0f);
  }
  Strike(c, self);
  e.age += 1;
  // The age is tested after it is raised, so the update at age equal to lifetime still runs in
  // full before the ember is retired.
  if (e.age > e.lifetime) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(kPower45EmberUpdateAt, Power45Ember::Update, guest::Thiscall);

// Builds the ember at the given point. Its damage is fixed here, so later changes to the owner do
// not alter it, while the owner is kept through a handle that Strike resolves at each use.
uint32_t Power45Ember::Construct(X86Context& c, uint32_t self, uint32_t position, int32_t level, float damage,
                                 uint32_t owner) {
  const math::Vec3f at = memory::Ref<math::Vec3f>(position);
  core::kGameObjectConstruct(c, self, 0, at.x, at.y, at.z, 0);
  memory::Store32(self, kPower45EmberVtable);
  Power45Ember& e = memory::Ref<Power45Ember>(self);
  e.centre = at;
  kP45GridNodeSet(c, self + offsetof(Power45Ember, glow), at.x, at.y,
                  float(fpu::Round(c, double(at.z) + double(kP45EmberGlowHeight()))), kP45GlowSize(),
                  kP45EmberGlowValue(), 190, 63, 12, 0, 0);
  // The handle has to be initialised before the owner can be set in it at the end.
  math::kObjectHandleInit(c, self + offsetof(Power45Ember, attacker));
  const double spread = fpu::Round(c, core::kNextRandomFloat(c, self) * double(kP45SparkLift()));
  e.baseSize = float(fpu::Round(c, double(kP45EmberBaseSize()) + spread));
  e.size = e.baseSize;
  e.damage = damage;
  // Picks one of five lifetimes 60 ticks apart, from 180 to 420: a roll of 7 leaves 2 and gives
  // 300.
  e.lifetime = (core::kNextRandom(c, self) % 5) * 60 + 180;
  e.age = 0;
  e.level = level;
  const uint64_t mask = core::kGetStateMask(c, self);
  // The bits are added to the low half and the high half is passed back as it was, so state set by
  // the base constructor is kept.
  core::kSetStateMask(c, self, uint32_t(mask) | kP45EmberStateBits, uint32_t(mask >> 32));
  core::kEnterListState10(c, self);
  core::kMarkUnculled(c, self);
  math::kObjectHandleSet(c, self + offsetof(Power45Ember, attacker), owner);
  return self;
}
GUEST_ROUTINE(kPower45EmberConstructAt, Power45Ember::Construct, guest::Thiscall);

}  // namespace powers
