// Power 26: the swinging beam of hero 3. The instance counts its own updates in each phase:
// the wind-up (the hero keeps turning to the nearest target), the reach of eight updates (the
// beam seizes the target and installs the contact callback on it) and the swing, which spins
// the hero with a wobbling, rising turn speed, pulls the target round on its circle, knocks
// aside what the circle meets and lets the player walk the hero with the stick.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/conversions.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_queries.h"
#include "title/powers/power26.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP26Atan2Angle16;

constexpr uint32_t kP26KeyName = 0x1BB50C, kP26NameB = 0x1BF25C, kP26NameC = 0x1BF26C;
constexpr uint32_t kP26WindUp = 0x1E42AC, kP26WindUpAlt = 0x1E42B4;
constexpr uint32_t kP26Seize = 0x1E42B0, kP26SeizeAlt = 0x1E42B8;
constexpr uint32_t kP26StartSound = 0x1E42BC, kP26SwingSound = 0x1E42C0;
constexpr uint32_t kP26BeamColour = 0x1E376C;
// These constants are shared by steps that have little to do with each other, and a name describes
// one use only. kP26WindUpScale sets the wind-up length, the seize moment and the push in
// OnContact; kP26Lift scales the lift at the seize and the pull during the swing; kP26ReachScale
// is also the base of the walking speed. Changing one value moves all its uses.
constexpr guest::ImageConstant<float, 0x1B49C0> kP26Blend;
constexpr guest::ImageConstant<float, 0x1B49DC> kP26WindUpScale;
constexpr guest::ImageConstant<float, 0x1B4990> kP26Half;
constexpr guest::ImageConstant<float, 0x1BF1C4> kP26ShowB;
constexpr guest::ImageConstant<float, 0x1B9CA8> kP26ShowA;
constexpr guest::ImageConstant<float, 0x1B4994> kP26ReachScale;
constexpr guest::ImageConstant<float, 0x1BF1CC> kP26Kind3B;
constexpr guest::ImageConstant<float, 0x1BF1EC> kP26BeamBArgB;
constexpr guest::ImageConstant<float, 0x1BF1F0> kP26BeamBArgC;
constexpr guest::ImageConstant<float, 0x1BF1F8> kP26BeamBKind5;
constexpr guest::ImageConstant<float, 0x1BF1C8> kP26Kind1A;
constexpr guest::ImageConstant<float, 0x1B4978> kP26Kind1B;
constexpr guest::ImageConstant<float, 0x1B4A20> kP26SeizeKind5;
constexpr guest::ImageConstant<float, 0x1B4948> kP26Lift;
constexpr guest::ImageConstant<float, 0x1BD204> kP26TurnStart;
constexpr guest::ImageConstant<float, 0x1BBD94> kP26TurnMost;
constexpr guest::ImageConstant<float, 0x1B4A24> kP26DeadZone;
constexpr guest::ImageConstant<float, 0x1B4788> kP26WalkPerLevel;
constexpr guest::ImageConstant<float, 0x1B4A30> kP26FarHold;
constexpr guest::ImageConstant<float, 0x1B49D0> kP26FarFactor;
constexpr guest::ImageConstant<float, 0x1B4B3C> kP26NearHold;
constexpr guest::ImageConstant<float, 0x1B671C> kP26NearFactor;
constexpr guest::ImageConstant<float, 0x1B4FF8> kP26RayRange;
constexpr guest::ImageConstant<float, 0x1B5930> kP26ReleaseLift;
constexpr guest::ImageConstant<float, 0x1B4A54> kP26ReleaseFast;
constexpr guest::ImageConstant<float, 0x1B479C> kP26Step;
constexpr guest::ImageConstant<float, 0x1B47FC> kP26DrawValue;
constexpr guest::ImageConstant<float, 0x1B3D70> kP26One;
constexpr guest::ImageConstant<float, 0x1B4954> kP26RandomScale;

constexpr uint32_t kP26ShieldType = 0x1DE0DC;
constexpr uint32_t kP26ShieldByte = 14;
constexpr uint32_t kP26ReplacedType = 0x1DE0B8;
// Names with HighBit apply to the upper half of the 64-bit state mask and names with LowBit to the
// lower half. So 0x40 here is bit 38 of the whole mask, and kP26HeldHighBit (0x20) is bit 37.
constexpr uint64_t kP26RefusedHighBit = 0x40;
constexpr uint32_t kP26HeldHighBit = 0x20;
constexpr uint32_t kP26LetGoLowBit = 0x800000;
constexpr uint32_t kP26SkipLowBit = 0x100000;
constexpr uint32_t kP26FullKnockLowBit = 0x40000000;
constexpr uint32_t kP26KnockHighBit = 0x10;
constexpr uint32_t kP26AiFlag = 32;
constexpr uint32_t kP26HeldMotionFlag = 4;
constexpr uint32_t kP26FastMotionFlag = 1;
constexpr uint32_t kP26TouchKind = 0x40000001;
constexpr uint32_t kP26CriticalBit = 0x800;
constexpr int32_t kP26ReachUpdates = 8;
constexpr int32_t kP26SeizedPoints = 20;
constexpr int32_t kP26FreeSwingUpdates = 60;
constexpr int32_t kP26TurnRise = 2;
// About three quarters of a 16-bit turn. Added to a swing angle of 0 it puts the sine near -1, so
// the wobble begins at the bottom of its curve.
constexpr int32_t kP26WobbleOffset = 0xBFFE;
constexpr int32_t kP26AngleModulus = 0xFFFE;
constexpr int32_t kP26StickOffset = 16834;
constexpr int32_t kP26BeamBPoints = 25;
constexpr uint32_t kP26Kind4Mode = 4;
constexpr uint32_t kP26SetHeadingSlot = 2;
constexpr uint32_t kP26HeadingSlot = 3;
constexpr uint32_t kP26RadiusSlot = 5;
constexpr uint32_t kP26HeightSlot = 7;
constexpr uint32_t kP26HeightScaleSlot = 15;
constexpr uint32_t kP26MotionSlot = 34;
constexpr uint32_t kP26AiSlot = 35;
constexpr uint32_t kP26RenderPartSlot = 38;
constexpr uint32_t kP26ContactSlot = 39;
constexpr uint32_t kP26ComponentDeleteSlot = 20;
constexpr uint32_t kP26SetContactSlot = 4;
constexpr uint32_t kP26AiFlagsSlot = 6;
constexpr uint32_t kP26AiClearSlot = 7;
constexpr uint32_t kP26MotionSetVelocitySlot = 4;
constexpr uint32_t kP26MotionVelocitySlot = 5;
constexpr uint32_t kP26MotionSetFlagsSlot = 10;
constexpr uint32_t kP26MotionFlagsSlot = 11;
constexpr uint32_t kP26AnimationPlayer = 164;
constexpr uint32_t kP26HeroPlayer = 872;
constexpr uint32_t kP26TargetList = 432;

constexpr uint32_t kP26A = offsetof(Power26Instance, beamA);
constexpr uint32_t kP26B = offsetof(Power26Instance, beamB);
constexpr uint32_t kP26C = offsetof(Power26Instance, beamC);
constexpr uint32_t kP26Target = offsetof(Power26Instance, target);

Power26Instance& P26(uint32_t self) { return memory::Ref<Power26Instance>(self); }
// The object a handle names, 0 when it is empty (its read gives the null game object).
uint32_t P26Named(X86Context& c, uint32_t handle) {
  const uint32_t t = core::kObjectHandleGet(c, handle);
  return t == core::kNullGameObject ? 0 : t;
}
uint32_t P26Target(X86Context& c, uint32_t self) { return P26Named(c, self + kP26Target); }
uint32_t P26Slot(X86Context& c, uint32_t object, uint32_t slot) { return PowerCallSlot(c, object, slot); }
bool P26Shielded(X86Context& c, uint32_t object) {
  const uint32_t k = PowerListComponent(c, object, kP26ShieldType);
  return k != 0 && memory::Load8(k + kP26ShieldByte) != 0;
}
int32_t P26Heading(X86Context& c, uint32_t object) { return int16_t(PowerCallSlot(c, object, kP26HeadingSlot)); }
// Takes the object's position and raises it by half its height times its scale. The value is
// rounded after each operation, so merging or reordering the expressions can change the last bits
// of the result.
Vec3f P26Centre(X86Context& c, uint32_t object) {
  Vec3f p = PowerObjectPosition(c, object);
  const double h = fpu::Round(c, PowerCallSlotFloat(c, object, kP26HeightSlot) * double(kP26Half()));
  p.z = float(fpu::Round(c, double(p.z) + fpu::Round(c, h * PowerCallSlotFloat(c, object, kP26HeightScaleSlot))));
  return p;
}
void P26StartKind4(X86Context& c, uint32_t self, float rate) {
  guest::StackFrame frame(c);
  const uint32_t pair = frame.Alloc(8);
  memory::StoreF32(pair, kP26One());
  memory::StoreF32(pair + 4, 0.0f);
  components::kStartKind4(c, self + kP26C, rate, kP26Kind4Mode, pair);
}
// Cuts the product down to a whole update number. With a length of 9 and a fraction of 0.5 the
// product 4.5 gives 4, and a test of count >= 4 first holds on the fourth update.
int32_t P26Threshold(X86Context& c, int32_t length, float fraction) {
  return core::TruncOrIndefinite(fpu::Round(c, double(length) * double(fraction)));
}
void P26AdvanceAndDraw(X86Context& c, uint32_t beam, uint32_t matrix) {
  // Advancing depends on the session mode but drawing does not: in a mode other than 0 the beam
  // stays on screen with its motion stopped.
  if (state::SessionMode == 0) components::kPowerBeamUpdate(c, beam, matrix, kP26Step());
  hero::kPowerBeamDraw(c, beam, memory::Load32(kP26BeamColour), 1, kP26DrawValue());
}
// An object's motion state and its slots.
uint32_t P26Motion(X86Context& c, uint32_t object) { return P26Slot(c, object, kP26MotionSlot); }
void P26SetVelocity(X86Context& c, uint32_t object, uint32_t velocity) {
  const uint32_t m = P26Motion(c, object);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(m, kP26MotionSetVelocitySlot), m, object,
                                                              velocity);
}
// Reads the current flags and writes them back changed, so bits that belong to others survive. The
// clear is applied after the set, so a bit given in both ends up off. Flags 1 with set 4 become 5;
// a later clear of 4 brings back 1.
void P26ChangeMotionFlags(X86Context& c, uint32_t object, uint32_t set, uint32_t clear) {
  const uint32_t m = P26Motion(c, object);
  const uint32_t flags = P26Slot(c, m, kP26MotionFlagsSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(m, kP26MotionSetFlagsSlot), m,
                                                    (flags | set) & ~clear);
}
// Slot 6 is used at two levels. Here it is called on what the object's slot 35 returns; callers
// then use slot 6 of the result to set a bit for the target, or slot 7 to clear it.
uint32_t P26AiFlags(X86Context& c, uint32_t object) {
  return P26Slot(c, P26Slot(c, object, kP26AiSlot), kP26AiFlagsSlot);
}
// A callback of 0 takes the installed one off again, as Destruct does on release.
void P26SetContact(X86Context& c, uint32_t object, uint32_t callback) {
  const uint32_t k = P26Slot(c, object, kP26ContactSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(k, kP26SetContactSlot), k, callback);
}
// Turns an amount per second into the share of one update. If the step were 1/60, 30 per second
// would become 0.5 on each contact call.
float P26PerUpdate(X86Context& c, float perSecond) {
  return float(fpu::Round(c, double(perSecond) * double(kP26Step())));
}

}  // namespace

uint32_t Power26::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 26, 3, kP26KeyName, kP26NameB, kP26NameC);
  PowerDescriptor& d = Descriptor(self);
  // Set after the base constructor has run, so that this power's own slots are the ones that stay
  // in place.
  d.vtable = kPower26Vtable;
  d.flags[0] = 0;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 0;
  d.flags[5] = 1;
  return self;
}
GUEST_ROUTINE(kPower26ConstructAt, Power26::Construct, guest::Thiscall);

// Refuses a hero whose state has the refused bit, or who carries the shield component with its
// byte set. With no hero there is nothing to test and the shared check alone decides.
uint8_t Power26::TestFlag4(X86Context& c, uint32_t self, uint32_t hero) {
  if (hero != 0) {
    if ((core::kGetStateMask(c, hero) >> 32) & kP26RefusedHighBit) return 0;
    if (P26Shielded(c, hero)) return 0;
  }
  return kTestFlag4(c, self, hero);
}
GUEST_ROUTINE(kPower26TestFlag4At, Power26::TestFlag4, guest::Thiscall);

uint8_t Power26::CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level) {
  return kCanActivate(c, self, hero, level);
}
GUEST_ROUTINE(kPower26CanActivateAt, Power26::CanActivate, guest::Thiscall);

uint32_t Power26::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  // A component of the replaced type is removed from the hero before the instance is allocated, so
  // it is gone even when the allocation fails and 0 is returned.
  if (const uint32_t k = PowerListComponent(c, hero, kP26ReplacedType)) {
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(k, kP26ComponentDeleteSlot), k, 1);
  }
  const uint32_t at = core::kOperatorNew(c, sizeof(Power26Instance));
  if (at == 0) return 0;
  // Heading and position are handed on, but Construct leaves both parameters unnamed and unused;
  // the hero is asked for them when they are needed.
  return Power26Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower26CreateInstanceAt, Power26::CreateInstance, guest::Thiscall);

uint32_t Power26Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power26Instance& p = P26(self);
  p.base.vtable = kPower26InstanceVtable;
  p.aim = {};
  p.turnSpeed = 0;
  p.holdDistance = 0.0f;
  p.heldSound = -1;
  // The hero must hold a beam at this point, since five values are read through this pointer
  // without a test. Beams A and C are built from those values, and the pointer has to be read
  // before the hero's field is set to zero below.
  const uint32_t own = memory::Load32(hero + kHeroPowerBeam);
  auto copyOwn = [&](uint32_t beam) {
    kPowerBeamConstruct(c, beam, memory::Load32(own), memory::LoadF32(own + 4), memory::LoadF32(own + 8),
                      memory::LoadF32(own + 12), memory::LoadF32(own + 16));
  };
  copyOwn(self + kP26A);
  kPowerBeamConstruct(c, self + kP26B, kP26BeamBPoints, kP26BeamBArgB(), 0.0f, kP26BeamBArgC(), 0.0f);
  copyOwn(self + kP26C);
  math::kObjectHandleInit(c, self + kP26Target);
  // The instance takes over the hero's own beam: it keeps the pointer, draws the beam itself and
  // leaves zero in the hero. Destruct puts the pointer back, and without that the hero would stay
  // without a beam.
  P26(self).heroBeam = own;
  memory::Store32(hero + kHeroPowerBeam, 0);
  P26(self).base.kind = 3;
  // The length of beam A grows with the stat at the effective level: the stat is added to kP26One
  // and the sum scales the base reach. If kP26One is 1, a stat of 0.25 gives a beam one quarter
  // longer.
  const double stat = kStatTableGetNamed00(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, level));
  const double rate = fpu::Round(c, fpu::Round(c, double(kP26One()) + stat) * double(kP26ReachScale()));
  kSetLength(c, self + kP26A, float(rate));
  kStartKind3(c, self + kP26A, kP26ReachScale(), kP26Kind3B(), 0);
  const uint32_t name = memory::Load32(memory::Load8(hero + kHeroVariant) != 0 ? kP26WindUpAlt : kP26WindUp);
  const uint32_t animation = PowerPackItem(c, hero, name);
  animation::kAnimationPlayerPlay(c, hero + kP26AnimationPlayer, animation, kP26Blend(), kP26Blend(), 0x802);
  P26(self).count = 0;
  // The wind-up lasts a fixed share of its animation, counted in updates. Draw takes its
  // thresholds for showing beams A and B from this same length.
  P26(self).length = core::TruncOrIndefinite(
      fpu::Round(c, double(animation::kAnimationLength(c, animation)) * double(kP26WindUpScale())));
  P26(self).phase = 0;
  kStartKind5(c, self + kP26B, kP26BeamBKind5());
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP26StartSound)), hero, 1.0f);
  // OnContact receives only an object and a contact, not the instance, so both damage values and
  // the hero's handle are kept in globals. They describe the instance built last; a second one
  // built meanwhile would replace them.
  Power26HeldDamage = kScaledValue(c, self);
  Power26TouchDamage = kScaledValueB(c, self);
  math::kObjectHandleSet(c, kPower26HeroHandle, hero);
  return self;
}
GUEST_ROUTINE(kPower26InstanceConstructAt, Power26Instance::Construct, guest::Thiscall);

// Lets the target go and undoes what the seize in UpdateReach changed on it: the contact callback,
// the AI bit, the held state bit and the held motion flag. A mark added there needs its
// counterpart here. The test is the target handle, which is already set at the end of the wind-up,
// not the phase.
void Power26Instance::Destruct(X86Context& c, uint32_t self) {
  P26(self).base.vtable = kPower26InstanceVtable;
  if (const uint32_t t = P26Target(c, self)) {
    guest::StackFrame frame(c);
    const uint32_t v = frame.Alloc(12);
    const uint32_t m = P26Motion(c, t);
    // The velocity slot gives an address, so the vector is copied before the lift is added;
    // otherwise the addition would write straight into the target's motion state.
    memory::Ref<Vec3f>(v) = memory::Ref<Vec3f>(P26Slot(c, m, kP26MotionVelocitySlot));
    memory::Ref<Vec3f>(v).z = float(fpu::Round(c, double(memory::Ref<Vec3f>(v).z) + double(kP26ReleaseLift())));
    // The length is taken after the lift has been added to z, so the lift counts towards the speed
    // that sets the fast flag.
    if (core::kVec3fLength(c, v) > double(kP26ReleaseFast())) P26ChangeMotionFlags(c, t, kP26FastMotionFlag, 0);
    P26SetVelocity(c, t, v);
    P26SetContact(c, t, 0);
    const uint32_t ai = P26AiFlags(c, t);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(ai, kP26AiClearSlot), ai, t,
                                                                kP26AiFlag);
    const uint64_t mask = core::kGetStateMask(c, t);
    core::kSetStateMask(c, t, uint32_t(mask), uint32_t(mask >> 32) & ~kP26HeldHighBit);
    P26ChangeMotionFlags(c, t, 0, kP26HeldMotionFlag);
  }
  // OnContact reaches the instance through this global, so it must be cleared before the
  // instance's memory goes away.
  Power26Holder = 0;
  memory::Store32(PowerInstanceOwner(self) + kHeroPowerBeam, P26(self).heroBeam);
  // heldSound is still -1 when no target was ever seized, and that value is then passed on as it
  // is.
  script::kStopSound(c, P26(self).heldSound);
  // Members are released in the reverse of the order in which Construct built them, with the base
  // last. The handle can go only now, because the release of the target above reads it.
  math::kReleaseLinks(c, self + kP26Target);
  hero::kReleaseBuffer(c, self + kP26C);
  hero::kReleaseBuffer(c, self + kP26B);
  hero::kReleaseBuffer(c, self + kP26A);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower26InstanceDestructAt, Power26Instance::Destruct, guest::Thiscall);

// Bit 0 of the flags decides whether the memory is freed as well. When it is, the returned value
// is only an address and must not be used to reach the instance.
uint32_t Power26Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower26InstanceDeletingDestructorAt, Power26Instance::DeletingDestructor, guest::Thiscall);

void Power26Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // Counted before the phase runs, so a phase sees 1 on its first update after the count was set
  // to 0.
  P26(self).count += 1;
  switch (P26(self).phase) {
    case 0: UpdateWindUp(c, self); break;
    case 1: UpdateReach(c, self); break;
    case 2:
      // A 1 means that UpdateSwing has already ended the power. Returning here keeps the energy
      // charge and a second PowerEnd from running after it.
      if (UpdateSwing(c, self)) return;
      // On the sixtieth update the charge clock is set to the present tick just before the first
      // drain, so the free time is not part of that charge. A drain that fails ends the power.
      if (P26(self).count >= kP26FreeSwingUpdates) {
        // The first sixty swinging updates are free of charge.
        if (P26(self).count == kP26FreeSwingUpdates) P26(self).base.lastChargeTick = state::GameTick;
        if (!kDrainEnergy(c, self, 0)) PowerEnd(c, self);
      }
      break;
    default: break;
  }
}
GUEST_ROUTINE(kPower26InstanceUpdateAt, Power26Instance::Update, guest::Thiscall);

// Repeats the target search on each update and, on the last one, picks the target, works out the
// aim and hands over to the reach.
void Power26Instance::UpdateWindUp(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  kFindTargetInRange(c, hero, 0.0f, memory::LoadF32(self + kP26A + kPowerBeamRate), 0.0f,
                          memory::Load8(hero + kHeroVariant), 1, 0, 16, 1);
  // With a length of 30, updates 1 to 29 only search and the thirtieth goes on. A length of zero
  // or less goes on at the first update.
  if (P26(self).count < P26(self).length) return;
  P26StartKind4(c, self, kP26ReachScale());
  P26(self).count = 0;
  P26(self).length = kP26ReachUpdates;
  // An empty list, or a first node with no value, leaves the target handle empty; the reach is
  // still played, towards a point straight ahead.
  if (const uint32_t node = memory::Load32(hero + kP26TargetList)) {
    if (const uint32_t first = memory::Load32(node + 12)) {
      math::kObjectHandleSet(c, self + kP26Target, first);
      // A shielded object is dropped again, so the beam neither aims at it nor holds it.
      if (P26Shielded(c, first)) math::kObjectHandleSet(c, self + kP26Target, 0);
    }
  }
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  // Starts as a zero offset and is passed to the model call. The aim without a target is measured
  // from this vector.
  memory::Ref<Vec3f>(v) = {};
  const uint32_t model = P26Slot(c, P26Slot(c, hero, kP26RenderPartSlot), 1);
  const Vec3f h = PowerObjectPosition(c, hero);
  core::kModelNodePointPlaced(c, model, h.x, h.y, h.z, P26Heading(c, hero), hero + kP26AnimationPlayer, 1, v, 0, 1.0f);
  Vec3f aim;
  if (P26Target(c, self) != 0) {
    aim = P26Centre(c, P26Target(c, self));
  } else {
    const int32_t heading = P26Heading(c, hero);
    const Vec3f d = {float(math::kCosAngle16(c, heading)), float(math::kSinAngle16(c, heading)), 0.0f};
    // Without a target the aim lies straight ahead along the hero's heading, at the beam's rate as
    // distance. The direction has no z part, so the aim keeps the height of the starting point.
    aim = PowerAddScaled(c, memory::Ref<Vec3f>(v), d, memory::LoadF32(self + kP26A + kPowerBeamRate));
  }
  P26(self).aim = aim;
  memory::Ref<Vec3f>(self + kP26A + kPowerBeamEnd) = aim;
  kStartKind1(c, self + kP26A, kP26Kind1A(), kP26Kind1B());
  P26(self).phase = 1;
}
GUEST_ROUTINE(kPower26InstanceUpdateWindUpAt, Power26Instance::UpdateWindUp, guest::Thiscall);

// Plays the eight reach updates, then seizes the target if there is one. The swing phase is
// entered in either case; without a target UpdateSwing ends the power on its first update.
void Power26Instance::UpdateReach(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  // Adding a half before cutting rounds to the nearest update: with a scale of 0.7, 8 x 0.7 + 0.5
  // = 6.1 gives 6. The test below is for equality, so the seize animation is pushed once and not
  // on each later update.
  const int32_t seizeAt = core::TruncOrIndefinite(fpu::Round(
      c, fpu::Round(c, double(P26(self).length) * double(kP26WindUpScale())) + double(kP26Half())));
  if (seizeAt == P26(self).count && P26Target(c, self) != 0) {
    const uint32_t name = memory::Load32(memory::Load8(hero + kHeroVariant) != 0 ? kP26SeizeAlt : kP26Seize);
    animation::kAnimationPlayerPushBlended(c, hero + kP26AnimationPlayer, PowerPackItem(c, hero, name), kP26Blend(), 3);
  }
  if (P26(self).count < P26(self).length) return;
  if (const uint32_t t = P26Target(c, self)) {
    components::kBuildPoints(c, self + kP26A, kP26SeizedPoints);
    kStartKind5(c, self + kP26A, kP26SeizeKind5());
    // Set before the callback is installed, because OnContact looks up the holder for its critical
    // chance and to end the swing.
    Power26Holder = self;
    P26SetContact(c, t, kPower26InstanceOnContactAt);
    const uint32_t ai = P26AiFlags(c, t);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(ai, kP26AiFlagsSlot), ai, t,
                                                                kP26AiFlag);
    const uint64_t mask = core::kGetStateMask(c, t);
    core::kSetStateMask(c, t, uint32_t(mask), uint32_t(mask >> 32) | kP26HeldHighBit);
    P26ChangeMotionFlags(c, t, kP26HeldMotionFlag, 0);
    guest::StackFrame frame(c);
    const uint32_t lift = frame.Alloc(12), offset = frame.Alloc(12);
    // The target is moved by a share of the height difference: up when the hero stands higher,
    // down when lower. With the hero at z 10 and the target at z 4, the move is 6 times kP26Lift,
    // and collision may shorten it.
    const Vec3f hp = PowerObjectPosition(c, hero), tp = PowerObjectPosition(c, t);
    memory::Ref<Vec3f>(lift) = {0.0f, 0.0f,
                                float(fpu::Round(c, fpu::Round(c, double(hp.z) - tp.z) * double(kP26Lift())))};
    core::kMoveWithCollision(c, t, lift, 0, 0, 0, 0);
    // Both positions are read again, because the move may have shifted the target. The norm below
    // uses x and y only, so a height difference does not lengthen the circle.
    memory::Ref<Vec3f>(offset) = PowerDifference(c, PowerObjectPosition(c, t), PowerObjectPosition(c, hero));
    P26(self).holdDistance = float(mainloop::kVec2fNorm(c, offset));
    P26(self).turnSpeed = core::TruncOrIndefinite(
        fpu::Round(c, double(kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self))) *
                          double(kP26TurnStart())));
    // The swing angle counts from the heading at the moment of the seize, so the hero starts to
    // spin from where he faces and does not jump.
    P26(self).swingAngle = 0;
    P26(self).seizeHeading = P26Heading(c, hero);
    const int32_t sound = script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP26SwingSound)), hero, 1.0f);
    P26(self).heldSound = sound;
    script::kHoldSound(c, sound);
  } else {
    kStartKind0(c, self + kP26A);
  }
  // Read directly and not through P26Named: an empty handle then gives the null game object, and
  // the radius slot still has an object to be called on.
  const uint32_t held = core::kObjectHandleGet(c, self + kP26Target);
  P26StartKind4(c, self, float(fpu::Round(c, PowerCallSlotFloat(c, held, kP26RadiusSlot) * double(kP26Half()))));
  P26(self).count = 0;
  P26(self).phase = 2;
}
GUEST_ROUTINE(kPower26InstanceUpdateReachAt, Power26Instance::UpdateReach, guest::Thiscall);

// Runs one update of the swing. The order matters: the hero is turned first, then the target is
// pulled towards the new heading, and the ray follows that same heading. Returns 1 when it has
// ended the power.
uint8_t Power26Instance::UpdateSwing(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  const uint32_t t = P26Target(c, self);
  if (t == 0 || (uint32_t(core::kGetStateMask(c, t)) & kP26LetGoLowBit) != 0) {
    PowerEnd(c, self);
    return 1;
  }
  guest::StackFrame frame(c);
  // Walking with the stick.
  const uint32_t pad = components::kGetPlayerPad(c, int32_t(memory::Load32(hero + kP26HeroPlayer)));
  const double sx = memory::LoadF32(pad + 24), sy = memory::LoadF32(pad + 28);
  const double magnitude = std::sqrt(fpu::Round(c, fpu::Round(c, sx * sx) + fpu::Round(c, sy * sy)));
  if (magnitude >= double(kP26DeadZone())) {
    // The speed depends on the level and not on how far the stick is pushed; past the dead zone
    // the stick only gives the direction. Inside the dead zone no velocity is set here.
    const double speed = fpu::Round(
        c, double(kP26ReachScale()) + fpu::Round(c, double(kP26WalkPerLevel()) * double(PowerInstanceLevel(c, self))));
    // The stick's x goes in as the first argument, so the angle is measured from the stick's y
    // axis. Taking off the view word makes the walk relative to the view, and the cast wraps the
    // difference into 16 bits.
    const int32_t a = int16_t(uint16_t(kP26Atan2Angle16(c, float(sx), float(sy)) - int32_t(core::kGetViewWord100(c)) -
                                       kP26StickOffset));
    const uint32_t walk = frame.Alloc(12);
    memory::Ref<Vec3f>(walk) = {float(fpu::Round(c, speed * math::kCosAngle16(c, a))),
                                float(fpu::Round(c, speed * math::kSinAngle16(c, a))), 0.0f};
    P26SetVelocity(c, hero, walk);
  }
  // The holding distance stays inside its band.
  Power26Instance& p = P26(self);
  // A distance outside the band is scaled once per update, not set to the limit. With a limit of
  // 300 and a factor of 0.9, a distance of 400 would pass through 360 and 324 and rest at 291.6.
  if (p.holdDistance > kP26FarHold()) {
    p.holdDistance = float(fpu::Round(c, double(p.holdDistance) * double(kP26FarFactor())));
  } else if (p.holdDistance < kP26NearHold()) {
    p.holdDistance = float(fpu::Round(c, double(p.holdDistance) * double(kP26NearFactor())));
  }
  // The spin, its speed wobbling once round the swing.
  const double s = math::kSinAngle16(c, P26(self).swingAngle + kP26WobbleOffset);
  const int32_t step = core::TruncOrIndefinite(fpu::Round(
      c, double(P26(self).turnSpeed) * fpu::Round(c, double(kP26One()) + fpu::Round(c, double(kP26Half()) * s))));
  // Keeps the angle within one turn: 65000 plus a step of 600 is 65600, which becomes 66. The
  // heading below wraps through its 16-bit cast instead, so 40000 + 30000 = 70000 becomes 4464.
  P26(self).swingAngle = (P26(self).swingAngle + step) % kP26AngleModulus;
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(hero, kP26SetHeadingSlot), hero,
                                                   int16_t(P26(self).swingAngle + P26(self).seizeHeading));
  // The rise comes after this update's step, so it counts from the next one. The cap is worked out
  // from the stat on each update.
  P26(self).turnSpeed += kP26TurnRise;
  const int32_t most = core::TruncOrIndefinite(fpu::Round(
      c,
      double(kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self))) * double(kP26TurnMost())));
  if (P26(self).turnSpeed > most) P26(self).turnSpeed = most;
  // The target is pulled round to its place on the circle.
  const int32_t h = P26Heading(c, hero);
  const Vec3f hp = PowerObjectPosition(c, hero);
  const Vec3f offset = PowerDifference(c, PowerObjectPosition(c, t), hp);
  const Vec3f onCircle = PowerScaled(c, {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f},
                                     P26(self).holdDistance);
  // The way the target still has to go. With heading 0, a holding distance of 100 and the target
  // at (90, 20, 0) from the hero, it is (10, -20, 0). The circle has z 0, so the target is also
  // drawn to the hero's height. The velocity is proportional to this way: the further behind, the
  // faster the pull.
  const Vec3f d = PowerDifference(c, onCircle, offset);
  const uint32_t v = frame.Alloc(12), pull = frame.Alloc(12), soft = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = PowerScaled(c, d, kP26Lift());
  memory::Ref<Vec3f>(pull) = PowerScaled(c, memory::Ref<Vec3f>(v), kP26FarFactor());
  P26SetVelocity(c, t, pull);
  // What the circle meets is knocked aside.
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4), cursor = frame.Alloc(sizeof(core::LinkCursor));
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask));
  // Adding the held bit keeps the seized target out of the ray's results, since UpdateReach marked
  // it with that bit. The push and the pop must stay paired round the ray, or later queries would
  // keep this mask.
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | kP26HeldHighBit);
  memory::Store32(list, 0);
  core::kPushQueryExcludeMask(c, mask);
  world::kCastRayAtObjectsDefault(c, hp.x, hp.y, hp.z, uint32_t(h), P26(self).holdDistance, kP26RayRange(), 0, 0, list, 0,
                              kP26ReachScale(), 1);
  core::kPopQueryExcludeMask(c);
  // Half of the unreduced pull, for knockable objects without the full-knock bit; those with it
  // get v whole. Objects that are not knockable keep their velocity.
  memory::Ref<Vec3f>(soft) = PowerScaled(c, memory::Ref<Vec3f>(v), kP26Half());
  core::kLinkCursorFirst(c, cursor, list, 0, 0);
  for (uint32_t node; (node = memory::Ref<core::LinkCursor>(cursor).node.prev) != 0; core::kLinkCursorNext(c, cursor)) {
    const uint32_t o = memory::Ref<core::LinkNode>(node).value;
    const uint64_t m = core::kGetStateMask(c, o);
    if ((uint32_t(m) & kP26SkipLowBit) != 0 || o == t) continue;
    const bool knockable = (uint32_t(m >> 32) & kP26KnockHighBit) != 0;
    if (knockable && (uint32_t(m) & kP26FullKnockLowBit) != 0) {
      P26SetVelocity(c, o, v);
    } else if (knockable) {
      P26SetVelocity(c, o, soft);
    }
  }
  // The cursor walks the nodes of this list, so it is closed before the links are released.
  core::kLinkCursorEnd(c, cursor);
  math::kReleaseLinks(c, list);
  // Letting go ends the swing only from update 61 on; on update 60 and before, a release has no
  // effect here.
  if (hero::kIsInputReleased(c, hero + kHeroPowerUseState) && P26(self).count > kP26FreeSwingUpdates) {
    PowerEnd(c, self);
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(kPower26InstanceUpdateSwingAt, Power26Instance::UpdateSwing, guest::Thiscall);

// Runs for the held object when it meets something. Bit 0 of the contact's byte 4 marks a contact
// that ends the swing, and the handle at offset 8 names the object that was hit, if any. Either
// one hurts the held object; a contact with neither does nothing.
uint8_t Power26Instance::OnContact(X86Context& c, uint32_t object, uint32_t contact) {
  const bool flagged = (memory::Load8(contact + 4) & 1) != 0;
  const uint32_t other = P26Named(c, contact + 8);
  if (flagged || other != 0) {
    const float d = P26PerUpdate(c, Power26HeldDamage);
    mainloop::kApplyDamage(c, object, core::kObjectHandleGet(c, kPower26HeroHandle), d, d, 1, 0, 0, 0, 0);
  }
  if (other != 0) {
    // Objects with this bit are neither pushed nor hurt, and the early return also passes over the
    // end of the swing below. The held object has taken its damage by then.
    if ((uint32_t(core::kGetStateMask(c, other)) & kP26SkipLowBit) != 0) return 0;
    guest::StackFrame frame(c);
    const uint32_t w = frame.Alloc(12);
    Vec3f u = memory::Ref<Vec3f>(P26Slot(c, P26Motion(c, object), kP26MotionVelocitySlot));
    // Only the horizontal part of the held object's velocity is passed on. With a scale of 0.5, a
    // velocity of (100, 40, 5) adds (50, 20, 0), so the other object keeps its own vertical speed.
    u = {float(fpu::Round(c, double(u.x) * double(kP26WindUpScale()))),
         float(fpu::Round(c, double(u.y) * double(kP26WindUpScale()))), 0.0f};
    const Vec3f current = memory::Ref<Vec3f>(P26Slot(c, P26Motion(c, other), kP26MotionVelocitySlot));
    memory::Ref<Vec3f>(w) = PowerAddScaled(c, current, u, 1.0);
    P26SetVelocity(c, other, w);
    uint32_t kind = kP26TouchKind;
    if (const uint32_t holder = Power26Holder) {
      // A linear congruential step that relies on unsigned 32-bit wrap-around. The upper sixteen
      // bits are used because the low bits of such a generator repeat in short cycles. The state
      // is shared, so each roll also moves the sequence on for other users.
      PowerRandomState = PowerRandomState * 1664525u + 1013904223u;
      const double r = fpu::Round(c, double(PowerRandomState >> 16) * double(kP26RandomScale()));
      const Power26Instance& h = P26(holder);
      const double chance = kStatTableGetNamed11(c, h.base.descriptor + offsetof(PowerDescriptor, stats),
                                                 mainloop::kEffectivePowerLevel(c, h.base.level));
      if (r < chance) kind |= kP26CriticalBit;
    }
    const float e = P26PerUpdate(c, Power26TouchDamage);
    mainloop::kApplyDamage(c, other, core::kObjectHandleGet(c, kPower26HeroHandle), e, e, kind, 0, 0, 0, 0);
  }
  // Left to the end because the holder is still read above for the critical chance.
  if (flagged && Power26Holder != 0) PowerEnd(c, Power26Holder);
  return 0;
}
GUEST_ROUTINE(kPower26InstanceOnContactAt, Power26Instance::OnContact, guest::Cdecl);

// Draws the beams the phase calls for. Beam A must be handled before beam C, because C is placed
// at the last of A's points.
void Power26Instance::Draw(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t m17 = frame.Alloc(48), m1 = frame.Alloc(48), m0 = frame.Alloc(48), f = frame.Alloc(48);
  core::kGetWorldMatrix(c, m17, hero, 17);
  core::kGetWorldMatrix(c, m1, hero, 1);
  core::kGetWorldMatrix(c, m0, hero, 0);
  const Vec3f p1 = memory::Ref<Vec3f>(m1 + 36), p0 = memory::Ref<Vec3f>(m0 + 36);
  const int32_t phase = P26(self).phase, count = P26(self).count, length = P26(self).length;
  bool showA = phase == 1 || phase == 2, showB = phase == 1, showC = phase == 1 || phase == 2;
  const int32_t bAt = P26Threshold(c, length, kP26ShowB());
  if (phase == 0) {
    // Late in the wind-up beams A and B appear once the count reaches their share of the length.
    // Beam C waits for the reach.
    showA = count >= P26Threshold(c, length, kP26ShowA());
    showB = count >= bAt;
  }
  // The hero's own beam is hidden while a target is being swung. Early in the wind-up it sits at
  // matrix 17 and moves to matrix 0 at the same update at which beam B appears.
  if (!(phase == 2 && P26Target(c, self) != 0))
    P26AdvanceAndDraw(c, P26(self).heroBeam, phase == 0 && count < bAt ? m17 : m0);
  const uint32_t a = self + kP26A;
  if (showA) {
    if (phase == 1 || phase == 2) {
      if (const uint32_t t = P26Target(c, self)) {
        const Vec3f centre = P26Centre(c, t);
        const uint32_t d = frame.Alloc(12), out = frame.Alloc(12);
        memory::Ref<Vec3f>(d) = PowerDifference(c, p0, centre);
        // The vector d is read afterwards as the unit direction, so it is normalized in place; out
        // only receives the call's second result.
        math::kVec3fNormalize(c, d, out);
        // The beam stops short of the target's centre, on the side facing the hero's point. With
        // that point at 0, the centre at 100 along x and a rate of 20, the end lies at 80.
        memory::Ref<Vec3f>(a + kPowerBeamEnd) =
            PowerAddScaled(c, centre, memory::Ref<Vec3f>(d), memory::LoadF32(self + kP26C + kPowerBeamKind4Rate));
      }
    }
    P26AdvanceAndDraw(c, a, phase == 2 ? m0 : m1);
  }
  if (showB) {
    memory::Ref<Vec3f>(self + kP26B + kPowerBeamEnd) = p0;
    P26AdvanceAndDraw(c, self + kP26B, m1);
  }
  if (showC) {
    // Address of the last point: with 20 points it is the one at index 19. Beam A must have at
    // least one point here.
    const uint32_t last = memory::Load32(a + kPowerBeamPoints) +
                          (memory::Load32(a + kPowerBeamPointCount) - 1) * kPowerBeamPointSize;
    const Vec3f q = memory::Ref<Vec3f>(last);
    for (uint32_t i = 0; i < 48; i += 4) memory::Store32(f + i, 0);
    const uint32_t n = frame.Alloc(12), x = frame.Alloc(12), y = frame.Alloc(12), out = frame.Alloc(12);
    memory::Ref<Vec3f>(n) = PowerDifference(c, p1, q);
    math::kVec3fNormalize(c, n, out);
    // Builds a frame that faces from the beam's end back to the hero's point. Because x is
    // normalized, the length of the vertical vector does not matter, only its sign.
    memory::Ref<Vec3f>(x) = PowerCross(c, memory::Ref<Vec3f>(n), {0.0f, 0.0f, kP26DrawValue()});
    math::kVec3fNormalize(c, x, out);
    memory::Ref<Vec3f>(y) = PowerCross(c, memory::Ref<Vec3f>(x), memory::Ref<Vec3f>(n));
    math::kVec3fNormalize(c, y, out);
    const Vec3f nb = memory::Ref<Vec3f>(y), na = memory::Ref<Vec3f>(x);
    memory::Ref<Vec3f>(f) = memory::Ref<Vec3f>(n);
    // Both side axes are negated together, which keeps the frame right-handed. For n = (1, 0, 0)
    // and a positive vertical, x is (0, -1, 0) and y is (0, 0, 1), so the rows are (1, 0, 0), (0,
    // 0, -1) and (0, 1, 0). Negating only one would mirror the beam.
    memory::Ref<Vec3f>(f + 12) = {-nb.x, -nb.y, -nb.z};
    memory::Ref<Vec3f>(f + 24) = {-na.x, -na.y, -na.z};
    memory::Ref<Vec3f>(f + 36) = q;
    P26AdvanceAndDraw(c, self + kP26C, f);
  }
}
GUEST_ROUTINE(kPower26InstanceDrawAt, Power26Instance::Draw, guest::Thiscall);

}  // namespace powers
