// Power 55 of hero 9: the aimed fan. While the start animation plays the hero turns to the
// target a sphere cast finds and keeps the slope towards it; a marker of that animation arms
// the volley. The hero then holds a loop with a blended second channel until the button is
// let go; the release animation follows and, when armed, every fan segment launches one
// kind-44 effect object along its direction raised by the slope. Powers 56, 58 and 59 share
// these steps.

#include "title/powers/power55.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "title/components/object_routines.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)> kFanLength;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kFanAtan2Angle16;
constexpr Entry<0x9CFAF, Thiscall, void(uint32_t self)> kFanEmitSegmentParticles;
constexpr Entry<0x9CE4B, Thiscall, uint32_t(uint32_t self, uint32_t out, int32_t index)> kFanTipPoint;

constexpr guest::ImageConstant<float, 0x1B3D70> kFanOne;

// These are byte offsets into the hero, whereas the names ending in Slot below are indexes into a
// table of virtual routines. The two can't be exchanged.
constexpr uint32_t kFanHeroAnimationPlayer = 164, kFanHeroTrackCount = 168, kFanHeroPack = 608;
constexpr uint32_t kFanPositionSlot = 1, kFanSetHeadingSlot = 2, kFanHeadingSlot = 3, kFanRiderSlot = 35,
                   kFanRiderAnswerSlot = 4, kFanComponentListSlot = 41, kFanFindComponentSlot = 2;
constexpr uint32_t kFanMotionSlot = 34, kFanMotionApplySlot = 4, kFanMotionVelocitySlot = 5;
constexpr uint32_t kFanKindObject = 88, kFanKindRecord = 8, kFanKindFlags = 13;
constexpr uint32_t kFanMaskLow = 0x820200, kFanMaskHigh = 0x20, kFanFirstCategory = 16, kFanSecondCategory = 2;
constexpr uint32_t kFanNodeObject = 12;
constexpr uint32_t kFanEffectSize = 208;
constexpr int32_t kFanNode = 1;
constexpr int16_t kFanSpread = 5461;
constexpr int32_t kFanBeamSegments = 5;
constexpr uint32_t kFanBeamParticle = 0x44C3F8;
constexpr uint32_t kFanSegmentBlue = 255, kFanSegmentGreen = 100, kFanSegmentRed = 120;

uint32_t FanHero(uint32_t self) { return FanPower(self).base.owner; }
// Gives the guest address of the embedded fan, since the guest routines take addresses and not
// host references.
uint32_t FanAddress(uint32_t self) { return self + uint32_t(offsetof(FanPowerInstance, fan)); }
uint32_t FanStats(uint32_t self) { return FanPower(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, stats)); }

// The fan's beam routine: a particle at each of the first five segment tips, and on odd game
// ticks a segment effect from the segment to its tip.
void FanBeams(X86Context& c, uint32_t fan) {
  const AttachedEffect& f = memory::Ref<AttachedEffect>(fan);
  // Caps the beams at five even when the fan has more segments; a count of 0 draws nothing.
  const int32_t count = f.count < kFanBeamSegments ? f.count : kFanBeamSegments;
  for (int32_t i = 0; i < count; ++i) {
    guest::StackFrame frame(c);
    auto tip = frame.New<Vec3f>();
    auto up = frame.New<Vec3f>();
    auto zero = frame.New<Vec3f>();
    kFanTipPoint(c, fan, tip.address, i);
    *up = {0.0f, kFanOne(), 0.0f};
    const uint32_t group =
        fan + uint32_t(offsetof(AttachedEffect, groups)) + uint32_t(sizeof(ParticleGroupRef)) * uint32_t(i);
    // The group is placed at the tip first, which is why the particle is emitted with zero vectors
    // between begin and end.
    components::kSetTransformFromDirection(c, group, tip.address, up.address);
    components::kParticleGroupRefBegin(c, group);
    script::kEmit(c, kFanBeamParticle, zero.address, zero.address, 0.0f);
    components::kEndParticleGroup(c, memory::Load32(group + uint32_t(offsetof(ParticleGroupRef, group))));
    // Odd ticks only, so a segment effect is added on every second tick while the tip particles
    // appear on each call.
    if ((state::GameTick & 1) != 0) {
      auto base = frame.New<Vec3f>();
      // The last argument is 0 because only the segment's point is wanted; FanPowerLaunch passes
      // an address there to get the direction too.
      hero::kAttachedEffectTransformA(c, fan, i, base.address, 0);
      components::kAddSegment(c, components::kGetSegmentEffectManager(c), base.address, tip.address, uint32_t(kFanPowerBeamLifetime()),
                     uint32_t(kFanPowerBeamWidth()), kFanPowerBeamParamA(), kFanPowerBeamParamB(),
                     kFanSegmentBlue, kFanSegmentGreen, kFanSegmentRed, 0);
    }
  }
}

}  // namespace

// Two loads are needed: the hero holds a pointer to a word that in turn holds the pack.
uint32_t FanPowerPack(uint32_t hero) { return memory::Load32(memory::Load32(hero + kFanHeroPack)); }
// nameWord is the address of a word containing the name, not the name itself, so it is loaded
// here. Callers must not load it beforehand.
uint32_t FanPowerItem(X86Context& c, uint32_t hero, uint32_t nameWord) {
  return core::FindExpectedAnimation(c, "powers", FanPowerPack(hero), memory::Load32(nameWord));
}

// Reads fan.count, so the fan must be attached before any name is chosen. Every count other than
// 1, including 0, takes the second name.
uint32_t FanPowerName(uint32_t self, FanPowerNamePair names) {
  return memory::Load32(FanPower(self).fan.count == 1 ? names.one : names.more);
}

// Runs the shared base constructor first and then installs the power's own vtable over it. The fan
// itself is not set up here; FanPowerAttachFan has to follow before anything uses it.
void FanPowerConstructBase(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t descriptor,
                           uint32_t vtable) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  FanPower(self).base.vtable = vtable;
  FanPower(self).phase = 0;
  FanPower(self).phaseTick = 0;
  FanPower(self).marker = 0;
  FanPower(self).armed = 0;
}

void FanPowerAttachFan(X86Context& c, uint32_t self, uint32_t modelA, uint32_t modelB, int32_t count) {
  const uint32_t hero = FanHero(self);
  kConstructAttached(c, FanAddress(self), hero, memory::Load32(memory::Load32(hero + kFanHeroPack)),
                              memory::Load32(modelA), memory::Load32(modelB), kFanNode, count, kFanSpread);
}

// Without an animation there is nothing to mark: the marker stays 0.
void FanPowerPlayStart(X86Context& c, uint32_t self, uint32_t name, uint32_t markerTime) {
  // Cleared before the call so that a play that writes no animation leaves 0, which the marker
  // choice below tests.
  FanPower(self).animation = 0;
  const int32_t length =
      kPlayOwnerAnimationByName(c, FanHero(self), name, name, 1, kFanPowerBlend(), 0x802,
                             self + uint32_t(offsetof(FanPowerInstance, animation)));
  // Phase ends are kept as absolute ticks: a start at tick 1000 with length 30 gives 1030.
  FanPower(self).phaseTick = state::GameTick + length;
  const uint32_t animation = FanPower(self).animation;
  FanPower(self).marker = animation ? animation::kAnimationClipAddMarker(c, animation, memory::LoadF32(markerTime), 3) : 0;
}

// Aiming stops one tick early: with phaseTick 1030 it lasts through tick 1028, and the update at
// 1029 starts the hold.
bool FanPowerStillAiming(uint32_t self) { return int32_t(state::GameTick) < FanPower(self).phaseTick - 1; }

// Runs on each aiming update: arms the volley once the marker is reached, searches for a target,
// stores the slope towards it and turns the hero by one step. The slope of the last aiming update
// is the one the launch later uses.
void FanPowerAim(X86Context& c, uint32_t self) {
  const uint32_t hero = FanHero(self);
  FanPowerInstance& p = FanPower(self);
  if (p.marker != 0 &&
      animation::kAnimationPlayerTestMarker(c, hero + kFanHeroAnimationPlayer, p.animation, p.marker, 1) == 0) {
    // Clearing the marker makes this a single event, since a marker of 0 skips the test. If the
    // start animation is left before this point, armed stays 0 and the release launches nothing.
    p.armed = 1;
    p.marker = 0;
  }
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), hits = frame.Alloc(4);
  memory::Store32(mask, kFanMaskLow);
  memory::Store32(mask + 4, kFanMaskHigh);
  // The exclude mask stays in force until the pop after the loop. The break leaves only the loop,
  // so push and pop remain paired; a return added between them would break that.
  core::kPushQueryExcludeMask(c, mask);
  for (uint32_t category : {kFanFirstCategory, kFanSecondCategory}) {
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kFanPositionSlot));
    const uint32_t heading = PowerCallSlot(c, hero, kFanHeadingSlot);
    world::kCastRayAtObjectsDefault(c, at.x, at.y, at.z, heading, kFanPowerCastRadius(), kFanPowerCastWedge(), 0, category,
                                hits, 0, 0.0f, 1);
    // The second category is searched only when the first found nothing.
    if (memory::Load32(hits) != 0) break;
  }
  core::kPopQueryExcludeMask(c);
  // Reset on each update, so without a target, or with one too close, the shots fly level.
  memory::StoreF32(self + kFanPowerAimSlope, 0.0f);
  if (const uint32_t node = memory::Load32(hits)) {
    const uint32_t target = memory::Load32(node + kFanNodeObject);
    const Vec3f from = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kFanPositionSlot));
    const Vec3f to = memory::Ref<Vec3f>(PowerCallSlot(c, target, kFanPositionSlot));
    auto d = frame.New<Vec3f>();
    *d = PowerDifference(c, to, from);
    // Below the minimum distance the slope stays 0, but the hero still turns, because the turning
    // code lies outside this block.
    if (mainloop::kVec2fNorm(c, d.address) >= double(kFanPowerMinimumDistance())) {
      auto s = frame.New<Vec3f>();
      auto e = frame.New<Vec3f>();
      hero::kAttachedEffectTransformA(c, FanAddress(self), 0, s.address, 0);
      const Vec3f segment = *s;
      *e = {float(fpu::Round(c, double(to.x) - segment.x)), float(fpu::Round(c, double(to.y) - segment.y)),
            float(fpu::Round(c, fpu::Round(c, double(to.z) + kFanPowerTargetHeight()) - segment.z))};
      const double length = kFanLength(c, e.address);
      // Height over full length, not over ground distance: an offset of (3, 0, 4) has length 5 and
      // gives 0.8. The offset runs from segment 0 to a point raised above the target's position.
      memory::StoreF32(self + kFanPowerAimSlope, float(fpu::Round(c, double(e->z) / length)));
    }
    const int32_t current = int32_t(PowerCallSlot(c, hero, kFanHeadingSlot));
    const Vec3f dd = *d;
    // y comes first, as in the usual atan2.
    const int32_t angle = kFanAtan2Angle16(c, dd.y, dd.x);
    const uint32_t rider = PowerCallSlot(c, hero, kFanRiderSlot);
    const bool quick = (PowerCallSlot(c, rider, kFanRiderAnswerSlot) & 1) != 0;
    // When the rider's answer has bit 0 set, the channel blend constant serves as the turn rate,
    // so changing that constant affects turning as well as blending.
    const int32_t turned = math::kTurnTowardsAngle16(c, current, angle,
                                                  quick ? kFanPowerChannelBlend() : kFanPowerTurnRate(),
                                                  kFanPowerNoLimit(), kFanPowerNoLimit());
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(hero, kFanSetHeadingSlot), hero, turned);
  }
  // Releases the hit list whether or not it held a target, and only after the node has been read.
  math::kReleaseLinks(c, hits);
}

void FanPowerStartHold(X86Context& c, uint32_t self, uint32_t holdName, uint32_t channelWord) {
  const uint32_t hero = FanHero(self);
  // The last argument is 0, so the instance's animation field keeps the start animation until the
  // release overwrites it.
  const int32_t length = kPlayOwnerAnimationByName(c, hero, holdName, holdName, 1, kFanPowerBlend(), 0x803, 0);
  FanPower(self).phaseTick = state::GameTick + length;
  animation::kAnimationPlayerPushBlended(c, hero + kFanHeroAnimationPlayer, FanPowerItem(c, hero, channelWord), kFanPowerChannelBlend(),
                  0x3801);
  // The track count is read as a signed byte after the push, and the index is the count minus 2:
  // with 3 tracks it is 1.
  components::kAttachAnimChannelComponent(c, hero, int32_t(int8_t(memory::Load8(hero + kFanHeroTrackCount))) - 2,
                                 kFanPowerChannelBlend(), 0);
}

void FanPowerResetChannel(X86Context& c, uint32_t hero) {
  const uint32_t list = PowerCallSlot(c, hero, kFanComponentListSlot);
  const uint32_t channel = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(list, kFanFindComponentSlot), list, kFanPowerAnimChannelType);
  // A missing component is skipped, so it does no harm that both the release and the destructor
  // call this.
  if (channel != 0) components::kAnimChannelComponentReset(c, channel);
}

void FanPowerPlayRelease(X86Context& c, uint32_t self, uint32_t releaseName) {
  const int32_t length =
      kPlayOwnerAnimationByName(c, FanHero(self), releaseName, releaseName, 1, kFanPowerBlend(), 0x802,
                             self + uint32_t(offsetof(FanPowerInstance, animation)));
  // Only half the animation has to pass, in whole ticks: a length of 31 gives 15.
  FanPower(self).phaseTick = state::GameTick + length / 2;
}

// Two independent results: the phase moves to 3 once the time is up, and the return value reports
// the volley once. Even if both fall on the same update, the volley is still reported.
bool FanPowerReleaseDue(uint32_t self) {
  FanPowerInstance& p = FanPower(self);
  if (int32_t(state::GameTick) >= p.phaseTick) p.phase = 3;
  if (p.armed == 0) return false;
  // Taking the flag back limits the volley to one, and it also stops the drawing of the fan.
  p.armed = 0;
  return true;
}

float FanPowerStat(X86Context& c, uint32_t self, FanPowerStatName stat) {
  // The stored level is converted on every lookup, so the stat follows the current effective level
  // and not the one at creation.
  const int32_t level = mainloop::kEffectivePowerLevel(c, FanPower(self).base.level);
  switch (stat) {
    case FanPowerStatName::kNamed02:
      return kStatTableGetNamed02(c, FanStats(self), level);
    case FanPowerStatName::kNamed05:
      return kStatTableGetNamed05(c, FanStats(self), level);
    case FanPowerStatName::kNamed11:
      return kStatTableGetNamed11(c, FanStats(self), level);
    case FanPowerStatName::kNamed14:
      return kStatTableGetNamed14(c, FanStats(self), level);
    case FanPowerStatName::kNamed1BD528:
      // Leaves the switch for the lookup below, which also serves any value without a case.
      break;
  }
  return kLookupNamedValue1bd528(c, FanStats(self), level);
}

// Launches one segment's effect and returns the kind object attached to it, not the effect, or 0
// when no memory was available.
uint32_t FanPowerLaunch(X86Context& c, uint32_t self, int32_t index, const FanPowerVolley& volley) {
  const uint32_t hero = FanHero(self);
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  auto direction = frame.New<Vec3f>();
  auto along = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  hero::kAttachedEffectTransformA(c, FanAddress(self), index, at.address, direction.address);
  // Replaces only the height component and doesn't normalise again: (1, 0, 0) with slope 0.5
  // becomes (1, 0, 0.5).
  direction->z = memory::LoadF32(self + kFanPowerAimSlope);
  const uint32_t block = core::kOperatorNew(c, kFanEffectSize);
  if (block == 0) return 0;
  const FanPowerInstance& p = FanPower(self);
  const uint32_t effect = effects::kEffectObjectConstruct(c, block, hero, at.address, -1, direction.address, p.fan.model,
                                           p.fan.animation, volley.kind, volley.name);
  // volley.speed is the address of a float, not the speed.
  const double speed = memory::LoadF32(volley.speed);
  const uint32_t motion = PowerCallSlot(c, effect, kFanMotionSlot);
  // The result is read through the returned address, so along serves only as room for the callee
  // to write in.
  const uint32_t v = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(motion, kFanMotionVelocitySlot), motion, along.address);
  *velocity = PowerScaled(c, memory::Ref<Vec3f>(v), speed);
  const uint32_t again = PowerCallSlot(c, effect, kFanMotionSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(again, kFanMotionApplySlot), again,
                                                              effect, velocity.address);
  const uint32_t kind = memory::Load32(effect + kFanKindObject);
  // The speed is stored in the kind's record as well as applied to the motion, so the two must be
  // changed together.
  memory::StoreF32(memory::Load32(kind + kFanKindRecord), float(speed));
  // Passes the float's bit pattern and not a converted integer: 8.0 travels as 0x41000000.
  world::kEffectSetLinkedWord(c, effect, std::bit_cast<uint32_t>(kScaledValue(c, self)));
  const uint64_t mask = core::kGetStateMask(c, effect);
  // Reads the 64-bit mask and writes it back with bit 3 of the high word added, which keeps the
  // other state bits.
  core::kSetStateMask(c, effect, uint32_t(mask), uint32_t(mask >> 32) | 8);
  const float roll = kRandomFloat(c, self);
  // A strict comparison: a roll equal to the stat doesn't set the flag.
  if (roll < FanPowerStat(c, self, FanPowerStatName::kNamed11))
    memory::Store8(kind + kFanKindFlags, memory::Load8(kind + kFanKindFlags) | 1);
  return kind;
}

void FanPowerUpdateFan(X86Context& c, uint32_t self) {
  // The two flags are tested separately, so one call can produce particles and beams, or neither.
  const uint32_t flags = memory::Load32(self + kFanPowerFlags);
  if (flags & kFanPowerFlagParticles) kFanEmitSegmentParticles(c, FanAddress(self));
  if (flags & kFanPowerFlagBeams) FanBeams(c, FanAddress(self));
}

// One phase is handled per update. A handler that changes the phase takes effect on the next call,
// because the switch has already chosen; the phase 3 set during release therefore ends the power
// one update later.
void FanPowerUpdate(X86Context& c, uint32_t self, const FanPowerPhases& phases) {
  switch (FanPower(self).phase) {
    case 0:
      phases.aiming(c, self);
      break;
    case 1:
      phases.holding(c, self);
      break;
    case 2:
      phases.releasing(c, self);
      break;
    case 3:
      FanPower(self).base.kind = 0;
      guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
      break;
    default:
      // Any phase outside 0 to 3 deletes the instance with flag 1, so self must not be used after
      // this call.
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint8_t)>(c, PowerVirtual(self, kInstanceDeleteSlot), self, 1);
      break;
  }
}

// The channel reset and the link release need the owner and the fan, so the base destructor has to
// come last.
void FanPowerDestructBody(X86Context& c, uint32_t self, uint32_t vtable) {
  FanPower(self).base.vtable = vtable;
  FanPowerResetChannel(c, FanHero(self));
  math::kReleaseLinks(c, FanAddress(self) + uint32_t(offsetof(AttachedEffect, owner)));
  kPowerInstanceDestruct(c, self);
}

uint32_t FanPowerCreate(X86Context& c, uint32_t size) { return core::kOperatorNew(c, size); }

void FanPowerFree(X86Context& c, uint32_t self, uint8_t flags) {
  // Bit 0 of the flags decides whether memory is given back; without it the object is only
  // destroyed.
  if (flags & 1) core::kOperatorDelete(c, self);
}

int32_t FanPowerPlaySound(X86Context& c, uint32_t self, uint32_t nameWord) {
  const uint32_t hero = FanHero(self);
  return script::kPlaySound(c, core::FindExpectedSample(c, "powers", FanPowerPack(hero), memory::Load32(nameWord)), hero, 1.0f);
}

bool FanPowerInputReleased(X86Context& c, uint32_t self) {
  return hero::kIsInputReleased(c, FanHero(self) + kHeroPowerUseState) != 0;
}

float FanPowerScaledValueB(X86Context& c, uint32_t self) { return kScaledValueB(c, self); }

// Power 55.

namespace {

constexpr FanPowerVolley kP55Volley{44, kPower55VolleyName, 0x1C045C};

}  // namespace

uint32_t Power55::Construct(X86Context& c, uint32_t self) {
  // The base constructor comes first because the vtable and flags are then set to this power's own
  // values.
  kPowerDescriptorConstruct(c, self, 55, 9, kPower55KeyName, kPower55NameB, kPower55NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower55Vtable;
  d.flags[0] = 0;
  d.flags[1] = d.flags[2] = 1;
  d.flags[3] = d.flags[4] = d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower55ConstructAt, Power55::Construct, guest::Thiscall);

uint32_t Power55::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = FanPowerCreate(c, sizeof(Power55Instance));
  // A failed allocation ends here with 0, before any constructor touches the address.
  if (at == 0) return 0;
  return Power55Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower55CreateInstanceAt, Power55::CreateInstance, guest::Thiscall);

// The two unnamed arguments are the heading and position from CreateInstance; this power ignores
// both.
uint32_t Power55Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  FanPowerConstructBase(c, self, level, hero, descriptor, kPower55InstanceVtable);
  // The fraction is dropped, so a stat of 2.9 gives two segments. The stat needs the level and
  // descriptor stored by the base construction above.
  const int32_t count = fpu::Truncate(FanPowerStat(c, self, FanPowerStatName::kNamed05));
  FanPowerAttachFan(c, self, kPower55ModelA, kPower55ModelB, count);
  FanPowerPlayStart(c, self, FanPowerName(self, kPower55Start), kPower55MarkerTime.kAddress);
  FanPower(self).fan.scale = kPower55RowScale();
  // The kind is 1 through aiming and holding, 3 from the release on, and 0 when the power ends.
  FanPower(self).base.kind = 1;
  FanPowerPlaySound(c, self, kPower55StartSound);
  return self;
}
GUEST_ROUTINE(kPower55InstanceConstructAt, Power55Instance::Construct, guest::Thiscall);

void Power55Instance::Destruct(X86Context& c, uint32_t self) {
  FanPowerDestructBody(c, self, kPower55InstanceVtable);
}
GUEST_ROUTINE(kPower55InstanceDestructAt, Power55Instance::Destruct, guest::Thiscall);

uint32_t Power55Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  FanPowerFree(c, self, flags);
  // The address is returned even when the memory was freed, so a caller must not read through it.
  return self;
}
GUEST_ROUTINE(kPower55InstanceDeletingDestructorAt, Power55Instance::DeletingDestructor, guest::Thiscall);

void Power55Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  FanPowerUpdate(c, self, {&UpdateAiming, &UpdateHolding, &UpdateReleasing});
}
GUEST_ROUTINE(kPower55InstanceUpdateAt, Power55Instance::Update, guest::Thiscall);

void Power55Instance::Draw(X86Context& c, uint32_t self) {
  // Visible only between the marker and the volley, the span in which armed is set.
  if (FanPower(self).armed != 0) hero::kAttachedEffectTransformB(c, FanAddress(self));
}
GUEST_ROUTINE(kPower55InstanceDrawAt, Power55Instance::Draw, guest::Thiscall);

void Power55Instance::UpdateAiming(X86Context& c, uint32_t self) {
  if (FanPowerStillAiming(self)) {
    FanPowerAim(c, self);
    return;
  }
  // The hold name is passed loaded but the channel as the address of its word, since FanPowerItem
  // does the loading; that is why the count test is written out here.
  FanPowerStartHold(c, self, FanPowerName(self, kPower55Hold), FanPower(self).fan.count == 1 ? kPower55Channel.one
                                                                                             : kPower55Channel.more);
  FanPower(self).phase = 1;
}
GUEST_ROUTINE(kPower55UpdateAimingAt, Power55Instance::UpdateAiming, guest::Thiscall);

void Power55Instance::UpdateHolding(X86Context& c, uint32_t self) {
  // Only the button ends the hold; the phaseTick set by FanPowerStartHold isn't consulted in this
  // phase.
  if (!FanPowerInputReleased(c, self)) return;
  // The blended channel is reset before the release animation starts.
  FanPowerResetChannel(c, FanHero(self));
  FanPowerPlayRelease(c, self, FanPowerName(self, kPower55Release));
  FanPowerPlaySound(c, self, kPower55ReleaseSound);
  FanPower(self).base.kind = 3;
  FanPower(self).phase = 2;
}
GUEST_ROUTINE(kPower55UpdateHoldingAt, Power55Instance::UpdateHolding, guest::Thiscall);

void Power55Instance::UpdateReleasing(X86Context& c, uint32_t self) {
  if (!FanPowerReleaseDue(self)) return;
  // All segments launch within the same update and share one slope. A launch that returns 0
  // doesn't stop the rest, and a count of 0 launches nothing.
  for (int32_t i = 0; i < FanPower(self).fan.count; ++i) FanPowerLaunch(c, self, i, kP55Volley);
}
GUEST_ROUTINE(kPower55UpdateReleasingAt, Power55Instance::UpdateReleasing, guest::Thiscall);

}  // namespace powers
