// Power 54 of hero index 2: at the animation's marker the hero throws a projectile; where it
// strikes, a swarm made at the view flies in, follows the target the power picks and hurts it
// while a member is close, while rings of particles pulse at the impact point. One use of the
// power runs at a time.

#include <cmath>
#include <cstring>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/powers/power_classes.h"
#include "title/powers/power_cues.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

// 1 while an instance of power 54 exists.
GUEST_GLOBAL(uint8_t, Power54Running, 0x44CE48);

namespace {

// Power 53's test declares the eleventh argument of this same entry as a float. The word type
// works here because the one call passes 0, whose bits equal 0.0f; a nonzero value would need the
// float type.
constexpr guest::Entry<0xE5AB8, guest::Cdecl,
                       void(float x, float y, float z, uint32_t heading, float reachA, float reachB, uint32_t low,
                            uint32_t high, uint32_t list, uint32_t, uint32_t, uint32_t)>
    kP54CastRayAtObjects;
constexpr guest::Entry<0xA4286, guest::Thiscall,
                       uint32_t(uint32_t self, float x, float y, float z, uint32_t target, uint32_t goal,
                                int32_t maximum, int32_t attack)>
    kP54SwarmConstruct;

// These name addresses of floats in the guest image, read by calling the constant at the point of
// use. Some serve more than one purpose, so a changed value can reach further than its name
// suggests.
constexpr guest::ImageConstant<float, 0x1B4A20> kP54Blend;
constexpr guest::ImageConstant<float, 0x1B47B0> kP54AltMarker;
constexpr guest::ImageConstant<float, 0x1BE6BC> kP54Marker;
constexpr guest::ImageConstant<float, 0x1B49F4> kP54FirstPulse;
constexpr guest::ImageConstant<float, 0x1B4994> kP54RangeScale;
constexpr guest::ImageConstant<float, 0x1B4A54> kP54ProjectileSpeed;
constexpr guest::ImageConstant<float, 0x1B4948> kP54StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B49FC> kP54SearchScale;
constexpr guest::ImageConstant<float, 0x1B47FC> kP54SearchWidth;
constexpr guest::ImageConstant<float, 0x1B4990> kP54Half;
constexpr guest::ImageConstant<float, 0x1B3D70> kP54One;
constexpr guest::ImageConstant<float, 0x1B83D0> kP54PulseEnd;
constexpr guest::ImageConstant<float, 0x1B479C> kP54SecondsPerStep;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP54DamageScale;
constexpr guest::ImageConstant<float, 0x1B3D48> kP54PulseRadius;
constexpr guest::ImageConstant<float, 0x1B4788> kP54PulseVolume;
constexpr uint32_t kP54Name = 0x1BB564, kP54NameB = 0x1BE5B0, kP54NameC = 0x1BE5C0;
constexpr uint32_t kP54AnimationAlt = 0x1BE4BC, kP54Animation = 0x1BE6C0;
constexpr uint32_t kP54ItemA = 0x1BE574, kP54ItemB = 0x1BE564, kP54EffectName = 0x1BE704;
constexpr uint32_t kP54ThrowSound = 0x1BE6F0, kP54PulseSound = 0x1BE5CC;
constexpr uint32_t kP54ViewPosition = 0x44668C;
constexpr uint32_t kP54PulseParticle = 0x44CE50, kP54PulseFlash = 0x44CEA8, kP54ZeroVector = 0x2AFA3C;
constexpr uint32_t kP54FlagsAt = 860;
constexpr uint32_t kP54ProjectileSize = 208, kP54ProjectileKind = 50;
// Pulses are counted from 0 and tested with <=, so a last pulse of 6 allows seven. The swarm limit
// is tested with >, so the 601st swarm update is the one that ends the power.
constexpr int32_t kP54MaxAttack = 210, kP54SwarmLimit = 600, kP54LastPulse = 6, kP54DamageTicks = 15;
// A bit of the low state mask word. It is tested on the hero in Update and on the swarm's target
// in Power54SwarmNeedsTarget.
constexpr uint32_t kP54Gone = 0x800000;

// Object slots.
constexpr uint32_t kP54SetHeadingSlot = 2, kP54HeadingSlot = 3, kP54RadiusSlot = 5, kP54HeightSlot = 7,
                   kP54RenderPartSlot = 38, kP54ModelSlot = 1, kP54MotionSlot = 34, kP54MotionGetSlot = 5,
                   kP54MotionSetSlot = 4, kP54InstanceNotifySlot = 5;
// The projectile's life word and its hit record.
constexpr uint32_t kP54ProjectileLife = 180, kP54ProjectileRecord = 88;

Power54Instance& P54(uint32_t self) { return memory::Ref<Power54Instance>(self); }
uint32_t P54Handle(uint32_t self, size_t offset) { return self + uint32_t(offset); }
double P54FloatSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
// A position raised by half the object's height.
Vec3f P54RaisedPosition(X86Context& c, uint32_t object) {
  Vec3f p = PowerObjectPosition(c, object);
  // Each operation is rounded before the next one uses it. Merging the two roundings could change
  // the last bit of the result.
  p.z = float(fpu::Round(c, p.z + fpu::Round(c, kP54Half() * P54FloatSlot(c, object, kP54HeightSlot))));
  return p;
}
// Goes through the instance's own vtable. Every caller in this file leaves the instance alone
// afterwards, and new code should do the same.
void P54End(X86Context& c, uint32_t self) {
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, PowerObjectSlot(self, kHeroPowerEndSlot), self);
}
bool P54Holds(X86Context& c, uint32_t handle) { return components::kObjectHandleDiffers(c, handle, 0) != 0; }
uint32_t P54Stats(uint32_t self) { return P54(self).base.descriptor + kHeroPowerStatTable; }
// Worked out anew at each use, so a change of the effective level during a run affects later
// damage and chances, but not range, which Construct stores once.
int32_t P54Level(X86Context& c, uint32_t self) { return mainloop::kEffectivePowerLevel(c, P54(self).base.level); }
uint32_t P54TuningPack(X86Context& c) { return components::kGetHeroAssetName(c, 2); }
// The emitter takes guest addresses, so the position is first copied into a guest stack frame that
// lives until the call returns.
void P54EmitAt(X86Context& c, uint32_t def, const Vec3f& at) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = at;
  script::kEmit(c, def, p.address, kP54ZeroVector, 0.0f);
}

}  // namespace

// Power54

uint32_t Power54Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 54, 2, kP54Name, kP54NameB, kP54NameC);
  // Stored after the base construct, so this vtable is the one left in place whatever the base
  // wrote there.
  memory::Store32(self, kPower54Vtable);
  const uint8_t flags[5] = {0, 1, 0, 1, 0};  // +860 .. +864
  for (uint32_t k = 0; k < 5; ++k) memory::Store8(self + kP54FlagsAt + k, flags[k]);
  return self;
}
GUEST_ROUTINE(0xA4048, Power54Construct, guest::Thiscall);

// Only one use at a time, whatever the energy.
uint8_t Power54CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level) {
  // Tested before the common check, so a running instance refuses the use without consulting hero
  // or level.
  if (Power54Running) return 0;
  return kCanActivate(c, self, hero, level);
}
GUEST_ROUTINE(0xA408F, Power54CanActivate, guest::Thiscall);

uint8_t Power54IsRunning(uint32_t, uint32_t) { return Power54Running; }
GUEST_ROUTINE(0xA4E10, Power54IsRunning, guest::Thiscall);

// The guest passes level and owner before the two words a and b, while Construct takes them after.
// On a failed allocation the result is 0 and Power54Running stays untouched, since Construct is
// what sets it.
uint32_t Power54CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(Power54Instance)));
  if (!at) return 0;
  return Power54Instance::Construct(c, at, a, b, level, owner, self);
}
GUEST_ROUTINE(0xA56B7, Power54CreateInstance, guest::Thiscall);

// Power54Instance

uint32_t Power54Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P54(self).base.vtable = kPower54InstanceVtable;
  const size_t handles[] = {offsetof(Power54Instance, swarm), offsetof(Power54Instance, target),
                            offsetof(Power54Instance, projectile)};
  for (size_t h : handles) math::kObjectHandleInit(c, P54Handle(self, h));
  // Both ends are included: nine words, from +88 to +120.
  for (uint32_t at = 88; at <= 120; at += 4) memory::Store32(self + at, 0);
  P54(self).state = 0;
  // Writes the clip into the animation field, which the marker call below reads, so the two can't
  // be swapped.
  kPlayOwnerAnimationByName(c, owner, kP54AnimationAlt, kP54Animation, 0, kP54Blend(), 0x802,
                         self + uint32_t(offsetof(Power54Instance, animation)));
  // The hero's variant byte picks between two marker times, and with them the moment of the throw.
  const float t = memory::Load8(owner + kPowerHeroVariant) ? kP54AltMarker() : kP54Marker();
  P54(self).marker = animation::kAnimationClipAddMarker(c, P54(self).animation, t, 3);
  for (size_t h : handles) math::kObjectHandleInit(c, P54Handle(self, h));
  P54(self).pulses = 0;
  P54(self).pulseSize = kP54FirstPulse();
  // Fixed here for the whole run. It later sets both the reach of the target search and the size
  // at which a pulse ends.
  P54(self).range =
      float(fpu::Round(c, double(kStatTableGetNamed00(c, P54Stats(self), P54Level(c, self))) * kP54RangeScale()));
  P54(self).struck = 0;
  // Pairs with the clear in Destroy. Between the two, Power54CanActivate turns down every new use.
  Power54Running = 1;
  return self;
}
GUEST_ROUTINE(0xA4CE0, Power54Instance::Construct, guest::Thiscall);

void Power54Instance::Destroy(X86Context& c, uint32_t self) {
  P54(self).base.vtable = kPower54InstanceVtable;
  Power54Running = 0;
  const uint32_t swarm = P54Handle(self, offsetof(Power54Instance, swarm));
  // The swarm is retired along with the power. A projectile still in flight just loses its link
  // here and is not retired.
  if (P54Holds(c, swarm)) {
    core::kGameObjectRetire(c, core::kObjectHandleGet(c, swarm));
    math::kObjectHandleSet(c, swarm, 0);
  }
  // The handles lie inside the instance, so their links must be released before DeletingDestructor
  // can free that memory.
  math::kReleaseLinks(c, P54Handle(self, offsetof(Power54Instance, projectile)));
  math::kReleaseLinks(c, P54Handle(self, offsetof(Power54Instance, target)));
  math::kReleaseLinks(c, swarm);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(0xA4E18, Power54Instance::Destroy, guest::Thiscall);

uint32_t Power54Instance::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags decides whether the storage goes too. The returned address is then just a value
  // and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xA56E9, Power54Instance::DeletingDestructor, guest::Thiscall);

void Power54Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  constexpr guest::Global<uint8_t, 0x2C301C> heroSwapEnabled;
  const uint32_t hero = P54(self).base.owner;
  // With the swap flag clear, neither the hero's mask nor its state is looked at, and the power
  // runs on.
  if (heroSwapEnabled &&
      ((uint32_t(core::kGetStateMask(c, hero)) & kP54Gone) || int32_t(memory::Load32(hero + kPowerHeroState)) == 12)) {
    P54End(c, self);
    return;
  }
  // Counts updates within the current state, as UpdateLaunch and UpdateFlight reset it when they
  // move on. Being raised before the switch, it reads 1 on the first update of a new state.
  P54(self).updates += 1;
  // States go from 0 to 1 to 2 and never back. A step that changes the state returns first, so the
  // next state starts on the following update.
  switch (P54(self).state) {
    case 0: UpdateLaunch(c, self); break;
    case 1: UpdateFlight(c, self); break;
    case 2: UpdateSwarm(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(0xA5705, Power54Instance::Update, guest::Thiscall);

void Power54Instance::UpdateLaunch(X86Context& c, uint32_t self) {
  const uint32_t hero = P54(self).base.owner;
  // A nonzero result means the marker is not reached yet. The final 1 consumes it on success, so
  // the throw happens once.
  if (animation::kAnimationPlayerTestMarker(c, hero + kPowerHeroAnimPlayer, P54(self).animation, P54(self).marker, 1) != 0) return;
  P54(self).marker = 0;
  guest::StackFrame frame(c);
  auto hand = frame.New<Vec3f>();
  auto facing = frame.New<Vec3f>();
  const uint32_t part = PowerCallSlot(c, hero, kP54RenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP54ModelSlot);
  const Vec3f at = PowerObjectPosition(c, hero);
  const int32_t heading = int32_t(PowerCallSlot(c, hero, kP54HeadingSlot));
  // Yields the world position of model node 0 for the hero's current pose, place and heading; the
  // projectile starts there.
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, hero + kPowerHeroAnimPlayer, 0, hand.address, 0,
                             1.0f);
  // The facing is level: heading 0 gives (1, 0, 0), and z stays 0 whatever the pose.
  const int32_t h = int32_t(PowerCallSlot(c, hero, kP54HeadingSlot));
  *facing = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
  const uint32_t pack = PowerOwnerPack(hero);
  const uint32_t itemA = core::FindExpectedModel(c, "powers", pack, kP54ItemA);
  const uint32_t itemB = core::FindExpectedPicture(c, "powers", pack, kP54ItemB);
  const uint32_t block = core::kOperatorNew(c, kP54ProjectileSize);
  // Without storage there is nothing to throw: the power ends.
  if (!block) {
    P54End(c, self);
    return;
  }
  const uint32_t e = effects::kEffectObjectConstruct(c, block, hero, hand.address, 0, facing.address, itemA, itemB,
                                               kP54ProjectileKind, kP54EffectName);
  // From here UpdateFlight finds the projectile through this handle and notices if it disappears.
  math::kObjectHandleSet(c, P54Handle(self, offsetof(Power54Instance, projectile)), e);
  guest::CallAt<guest::Thiscall, void(uint32_t, int32_t)>(c, PowerObjectSlot(e, kP54SetHeadingSlot), e, h);
  const uint32_t motion = PowerCallSlot(c, e, kP54MotionSlot);
  // The slot returns the address of a vector, copied here before the scaled version is passed back
  // to the motion.
  const Vec3f v = memory::Ref<Vec3f>(PowerCallSlot(c, motion, kP54MotionGetSlot));
  auto scaled = frame.New<Vec3f>();
  const double speed = kP54ProjectileSpeed();
  *scaled = {float(fpu::Round(c, v.x * speed)), float(fpu::Round(c, v.y * speed)), float(fpu::Round(c, v.z * speed))};
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(motion, kP54MotionSetSlot), motion,
                                                           scaled.address);
  memory::StoreF32(memory::Load32(e + kP54ProjectileRecord), kP54ProjectileSpeed());
  const float damage = kScaledValue(c, self);
  uint32_t damageWord;
  // The effect stores a raw 32-bit word, so the float's bits are copied, not its value: 8.0f
  // travels as 0x41000000, not as 8.
  std::memcpy(&damageWord, &damage, 4);
  world::kEffectSetLinkedWord(c, e, damageWord);
  const uint64_t mask = core::kGetStateMask(c, e);
  // In the high word, bits 1 to 4 are cleared and bit 3 is set again; the other bits survive. A
  // high word of 0x17 becomes 0x09.
  core::kSetStateMask(c, e, uint32_t(mask), (uint32_t(mask >> 32) & ~0x1Eu) | 8u);
  P54(self).limit = 0;
  P54(self).updates = 0;
  P54(self).base.kind = 0;
  P54(self).state = 1;
  // Called once kind, counters and state already describe the flight, so the slot sees the new
  // values.
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, PowerObjectSlot(self, kP54InstanceNotifySlot), self);
  const Vec3f p = *hand;
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "powers", P54TuningPack(c), kP54ThrowSound), p.x, p.y, p.z, 1.0f);
}
GUEST_ROUTINE(0xA4E6C, Power54Instance::UpdateLaunch, guest::Thiscall);

void Power54Instance::UpdateFlight(X86Context& c, uint32_t self) {
  const uint32_t handle = P54Handle(self, offsetof(Power54Instance, projectile));
  if (!P54Holds(c, handle)) {
    P54End(c, self);
    return;
  }
  const uint32_t e = core::kObjectHandleGet(c, handle);
  // Read as signed, so 0xFFFF counts as -1 and spent. This test comes before the strike test: a
  // projectile whose life is over ends the power even if its record reports a strike.
  if (int16_t(memory::Load16(e + kP54ProjectileLife)) <= 0) {
    P54End(c, self);
    return;
  }
  // Refreshed on every update of the flight, so it holds the impact point by the time the
  // projectile is retired below.
  P54(self).strike = PowerObjectPosition(c, e);
  const uint32_t record = memory::Load32(e + kP54ProjectileRecord);
  // Byte 20 of the record ends the flight. Byte 21 is kept as struck, which later lets the pulses
  // follow the target instead of staying at the impact point.
  if (!memory::Load8(record + 20)) return;
  if (memory::Load8(record + 21)) P54(self).struck = 1;
  const double steps = fpu::Round(c, double(kStatTableGetNamed14(c, P54Stats(self), P54Level(c, self))) * kP54StepsPerSecond());
  // Truncated toward zero and then capped: 99.9 steps become 99, and 250.7 become 250 and then
  // 210.
  int32_t attack = int32_t(int64_t(std::trunc(steps)));
  if (attack > kP54MaxAttack) attack = kP54MaxAttack;
  // Position and record have been read by now; nothing below touches the projectile again.
  core::kGameObjectRetire(c, e);
  math::kObjectHandleSet(c, handle, 0);
  P54(self).view = memory::Ref<Vec3f>(kP54ViewPosition);
  const uint32_t block = core::kOperatorNew(c, kSwarmSize);
  uint32_t swarm = 0;
  // Without storage the handle is set to 0, and the next UpdateSwarm ends the power.
  if (block) {
    const Vec3f v = P54(self).view;
    const uint32_t target = FindTarget(c, self);
    // The goal is the address of strike inside this instance, not a copy. The maximum grows with
    // the level: level 3 passes 30.
    swarm = kP54SwarmConstruct(c, block, v.x, v.y, v.z, target, self + uint32_t(offsetof(Power54Instance, strike)),
                               P54Level(c, self) * 10, attack);
  }
  math::kObjectHandleSet(c, P54Handle(self, offsetof(Power54Instance, swarm)), swarm);
  P54(self).updates = 0;
  P54(self).state = 2;
  P54(self).limit = kP54SwarmLimit;
}
GUEST_ROUTINE(0xA50BD, Power54Instance::UpdateFlight, guest::Thiscall);

// Searches from the impact point along the hero's heading and takes the first acceptable object in
// list order. A find is also stored in the instance's target handle; with no find the result is 0
// and that handle keeps its earlier object.
uint32_t Power54Instance::FindTarget(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t head = frame.Alloc(4);
  const Vec3f s = P54(self).strike;
  const uint32_t heading = PowerCallSlot(c, P54(self).base.owner, kP54HeadingSlot);
  const float reach = float(fpu::Round(c, double(P54(self).range) * kP54SearchScale()));
  kP54CastRayAtObjects(c, s.x, s.y, s.z, heading, reach, kP54SearchWidth(), 0, 16, head, 0, 0, 0);
  uint32_t found = 0;
  // Each node holds the next node at +0 and its object at +12; a node with a zero object is
  // skipped.
  for (uint32_t n = memory::Load32(head); n; n = memory::Load32(n)) {
    const uint32_t o = memory::Load32(n + 12);
    if (!o) continue;
    const uint64_t mask = core::kGetStateMask(c, o);
    // Any one of these three state bits rules an object out, the first of them in the high mask
    // word.
    if ((uint32_t(mask >> 32) & 0x80) || (uint32_t(mask) & 0x40000000) || (uint32_t(mask) & 0x200)) continue;
    math::kObjectHandleSet(c, P54Handle(self, offsetof(Power54Instance, target)), o);
    found = o;
    break;
  }
  // The loop leaves by break rather than return so that the hit list is released on a find as
  // well.
  math::kReleaseLinks(c, head);
  return found;
}
GUEST_ROUTINE(0xA41C5, Power54Instance::FindTarget, guest::Thiscall);

void Power54Instance::UpdateSwarm(X86Context& c, uint32_t self) {
  const uint32_t swarmHandle = P54Handle(self, offsetof(Power54Instance, swarm));
  const uint32_t targetHandle = P54Handle(self, offsetof(Power54Instance, target));
  // A swarm that could not be made, or is gone, ends the power.
  if (!P54Holds(c, swarmHandle)) {
    P54End(c, self);
    return;
  }
  if (P54(self).pulses <= kP54LastPulse) {
    // Both conditions are needed: after a miss, or without a target, the rings stay where the
    // projectile ended.
    if (P54(self).struck && P54Holds(c, targetHandle))
      P54(self).strike = P54RaisedPosition(c, core::kObjectHandleGet(c, targetHandle));
    ImpactPulse(c, self, self + uint32_t(offsetof(Power54Instance, strike)), P54(self).pulseSize);
    P54(self).pulseSize = float(fpu::Round(c, double(P54(self).pulseSize) + kP54One()));
    // The ring is drawn before it grows. With a first size of 1, a step of 1 and a limit of 3.5,
    // rings of 1, 2 and 3 appear; then 4 exceeds the limit, and the next pulse starts at 1.
    if (P54(self).pulseSize > float(fpu::Round(c, double(P54(self).range) * kP54PulseEnd()))) {
      P54(self).pulses += 1;
      P54(self).pulseSize = kP54FirstPulse();
    }
  }
  const uint32_t swarm = core::kObjectHandleGet(c, swarmHandle);
  constexpr guest::Entry<0xA3AB8, guest::Thiscall, uint8_t(uint32_t self)> needsTarget;
  constexpr guest::Entry<0xA3AE9, guest::Thiscall, void(uint32_t self, uint32_t object)> setTarget;
  constexpr guest::Entry<0xA45CA, guest::Thiscall, uint8_t(uint32_t self)> anyMemberNear;
  constexpr guest::Entry<0xA3A99, guest::Thiscall, uint8_t(uint32_t self)> isDone;
  // A search without a find passes 0 and empties the swarm's own handle. The swarm then asks again
  // on the next update, and until it has a target anyMemberNear answers 0, so an older object in
  // the instance's handle takes no damage.
  if (needsTarget(c, swarm)) setTarget(c, swarm, FindTarget(c, self));
  // The beat follows the global game tick, not the start of the swarm: a member that comes close
  // at tick 31 does its first damage at tick 45 if it is still close then.
  if (anyMemberNear(c, swarm) && P54Holds(c, targetHandle) && uint32_t(state::GameTick) % kP54DamageTicks == 0) {
    const uint32_t target = core::kObjectHandleGet(c, targetHandle);
    const uint32_t hero = P54(self).base.owner;
    const uint32_t name = P54(self).base.descriptor + kHeroPowerKeyName;
    const double d = fpu::Round(c, double(kScaledValue(c, self)) * kP54SecondsPerStep());
    // The upper bound is the lower one raised by a stat fraction: d of 2 with a fraction of 0.5
    // gives 3. Both are scaled once more when the damage is applied.
    const double e = fpu::Round(
        c, d * fpu::Round(c, kP54One() + kStatTableGetNamed06(c, P54Stats(self), P54Level(c, self))));
    // A successful roll adds bit 0x100 to the kind; the rest of the word is the same.
    uint32_t kind = mainloop::kRollHeroPowerChance(c, hero, name) ? 0x08000120u : 0x08000020u;
    mainloop::kTryHeroPowerProc(c, target, hero, name);
    const float roll = kRandomFloat(c, self);
    if (roll < kStatTableGetNamed11(c, P54Stats(self), P54Level(c, self))) kind |= 0x800;
    const double scale = kP54DamageScale();
    mainloop::kApplyDamage(c, target, hero, float(fpu::Round(c, d * scale)), float(fpu::Round(c, e * scale)), kind, 0, 0, 0,
                    0);
  }
  // Tested last, so the final update still pulses and can still do damage.
  if (isDone(c, swarm) || P54(self).updates > P54(self).limit) P54End(c, self);
}
GUEST_ROUTINE(0xA51E1, Power54Instance::UpdateSwarm, guest::Thiscall);

void Power54Instance::ImpactPulse(X86Context& c, uint32_t, uint32_t point, float size) {
  const Vec3f p = memory::Ref<Vec3f>(point);
  const double r = fpu::Round(c, double(size) * kP54PulseRadius());
  // Steps through the full 16-bit turn from 0 to 65000, which makes 66 particles. Sine goes to x
  // and cosine to y, so the ring starts on the +y side; it lies flat at the height of the point.
  for (int32_t a = 0; a <= 0xFFFD; a += 1000) {
    const double s = math::kSinAngle16(c, a), co = math::kCosAngle16(c, a);
    P54EmitAt(c, kP54PulseParticle,
              {float(fpu::Round(c, p.x + fpu::Round(c, s * r))), float(fpu::Round(c, p.y + fpu::Round(c, co * r))),
               float(fpu::Round(c, p.z + fpu::Round(c, 0.0 * r)))});
  }
  // The exact float comparison works because Construct and the reset in UpdateSwarm store this
  // very constant. Flash and sound thus come with the first ring of each pulse, not with the grown
  // ones.
  if (size != kP54FirstPulse()) return;
  for (int k = 0; k < 3; ++k) P54EmitAt(c, kP54PulseFlash, p);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "powers", P54TuningPack(c), kP54PulseSound), p.x, p.y, p.z, kP54PulseVolume());
}
GUEST_ROUTINE(0xA40A2, Power54Instance::ImpactPulse, guest::Thiscall);

// Power54Swarm's small queries.

// The target handle is empty or its object is on its way out.
uint8_t Power54SwarmNeedsTarget(X86Context& c, uint32_t self) {
  const uint32_t handle = self + kSwarmTarget;
  if (!P54Holds(c, handle)) return 1;
  return (uint32_t(core::kGetStateMask(c, core::kObjectHandleGet(c, handle))) & kP54Gone) ? 1 : 0;
}
GUEST_ROUTINE(0xA3AB8, Power54SwarmNeedsTarget, guest::Thiscall);

void Power54SwarmSetTarget(X86Context& c, uint32_t self, uint32_t object) { math::kObjectHandleSet(c, self + kSwarmTarget, object); }
GUEST_ROUTINE(0xA3AE9, Power54SwarmSetTarget, guest::Thiscall);

// Looks at the last member alone: it must be in state 2 with its timer below 0, so a timer of
// exactly 0 is not done. An empty swarm never reports done, which leaves its end to the update
// limit.
uint8_t Power54SwarmIsDone(uint32_t self) {
  const int32_t count = int32_t(memory::Load32(self + kSwarmCount));
  if (count <= 0) return 0;
  const Power54SwarmMember& last =
      memory::Ref<Power54SwarmMember>(memory::Load32(self + kSwarmMembers + 4 * uint32_t(count - 1)));
  return last.state == 2 && last.timer < 0 ? 1 : 0;
}
GUEST_ROUTINE(0xA3A99, Power54SwarmIsDone, guest::Thiscall);

uint8_t Power54SwarmAnyMemberNearTarget(X86Context& c, uint32_t self) {
  const uint32_t handle = self + kSwarmTarget;
  if (!P54Holds(c, handle)) return 0;
  const uint32_t target = core::kObjectHandleGet(c, handle);
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = P54RaisedPosition(c, target);
  const double radius = P54FloatSlot(c, target, kP54RadiusSlot);
  const double least = kP54StepsPerSecond();
  // The larger of the two wins, so a small target still has a minimum distance: with a constant of
  // 5, a radius of 3 gives 5 and a radius of 8 gives 8.
  const double r = least > radius ? least : radius;
  const int32_t count = int32_t(memory::Load32(self + kSwarmCount));
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t member = memory::Load32(self + kSwarmMembers + 4 * uint32_t(k));
    // The member's address is passed as that of a vector, so its position has to stay its first
    // field. The comparison is strict: a member exactly at r is not near.
    if (math::kVec3Distance(c, member, p.address) < r) return 1;
  }
  return 0;
}
GUEST_ROUTINE(0xA45CA, Power54SwarmAnyMemberNearTarget, guest::Thiscall);

// Normalises in place, then scales every component by the length.
void SetVectorLength(X86Context& c, uint32_t vector, float length) {
  guest::StackFrame frame(c);
  auto copy = frame.New<Vec3f>();
  // The second argument needs a guest address, but what is read afterwards is the vector itself.
  // For (3, 0, 4) and length 10 it becomes (0.6, 0, 0.8) and then (6, 0, 8).
  math::kVec3fNormalize(c, vector, copy.address);
  Vec3f& v = memory::Ref<Vec3f>(vector);
  v = {float(fpu::Round(c, double(v.x) * length)), float(fpu::Round(c, double(v.y) * length)),
       float(fpu::Round(c, double(v.z) * length))};
}
GUEST_ROUTINE(0xA3A56, SetVectorLength, guest::Cdecl);

}  // namespace powers
