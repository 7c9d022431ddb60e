// Power 41 of hero 1: a two-stage strike on the first target found. The target is chosen once,
// at the start; the hero keeps turning to it while a cue marks it. A first marker of the
// animation attaches a lasting damage component and makes the cue ramp up; a second deals the
// blow, tries the hero's power proc, plays the hit sound and pushes the target away. The power
// ends with the animation.

#include "title/powers/power41.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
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

constexpr Entry<0x9B8D1, Thiscall, uint32_t(uint32_t self, uint32_t other)> kP41CueAssign;

constexpr uint32_t kP41KeyName = 0x1BB5F0, kP41NameB = 0x1BFE58, kP41NameC = 0x1BFE6C;
// These two addresses hold pointers to the animation names and are read with Load32 before the
// lookup, unlike the sound names below, whose addresses are passed directly.
constexpr uint32_t kP41AnimationAlt = 0x1E4700, kP41Animation = 0x1E46FC;
constexpr uint32_t kP41StartSound = 0x1BFE78, kP41HitSound = 0x1BFEAC;
// Used twice: as the blend of the animation and as the last argument of the rumble request. A
// change affects both.
constexpr guest::ImageConstant<float, 0x1B49C0> kP41Blend;
constexpr guest::ImageConstant<float, 0x1B7B10> kP41SearchDistance;
constexpr guest::ImageConstant<float, 0x1B4A74> kP41SearchRange;
constexpr guest::ImageConstant<float, 0x1BFE8C> kP41AttachTime;
constexpr guest::ImageConstant<float, 0x1B49B8> kP41FadeRate;
constexpr guest::ImageConstant<float, 0x1B5920> kP41FullAlpha;
constexpr guest::ImageConstant<float, 0x1B3D70> kP41One;
constexpr guest::ImageConstant<float, 0x1B4944> kP41GlowEnd;
constexpr guest::ImageConstant<float, 0x1B8490> kP41GlowGrowth;
constexpr guest::ImageConstant<float, 0x1B8438> kP41GlowBase;
constexpr guest::ImageConstant<float, 0x1B478C> kP41Push;
constexpr uint32_t kP41Colour = 0xDE7E0D0E;
constexpr uint32_t kP41AnimationFlags = 0x806;
// The two kinds differ only in bit 0x800.
constexpr uint32_t kP41Kind = 0x8080060, kP41CriticalKind = 0x8080860;
// The first is tested against the upper 32 bits of the state mask, the second against the lower
// 32.
constexpr uint32_t kP41ShieldedHigh = 0x40, kP41UnpushedLow = 0x800000;
// The top must be a multiple of the step, because the ramp stops on equality: 255 / 5 = 51 steps.
// A step of 10 would jump from 250 to 260 and never stop.
constexpr int32_t kP41RampStep = 5, kP41RampTop = 255, kP41ControllerFlag = 8;

constexpr uint32_t kP41AnimationPlayer = 164, kP41TargetList = 432, kP41PlayerIndex = 872, kP41Companion = 2044;
constexpr uint32_t kP41ByteA = 979, kP41ByteB = 980, kP41ByteC = 985;
// These slots belong to game objects and mostly return a part of one; the slots in the next group
// belong to the parts. That is why the number 6 can appear twice there, for different objects.
constexpr uint32_t kP41MotionSlot = 34, kP41AiSlot = 35, kP41RenderPartSlot = 38, kP41ValueObjectSlot = 41,
                   kP41TurnSlot = 47;
constexpr uint32_t kP41ValueSlot = 12, kP41ColourGetSlot = 9, kP41ColourSetSlot = 10, kP41AiFlagsSlot = 6,
                   kP41FlagAddSlot = 6, kP41FlagRemoveSlot = 7, kP41VelocitySetSlot = 4, kP41VelocityGetSlot = 5;

Power41Instance& P41(uint32_t self) { return memory::Ref<Power41Instance>(self); }
// The constructor sets this value from the power's stats and Destruct puts it back to 1, so the
// two calls must stay paired.
void P41SetValue(X86Context& c, uint32_t hero, float v) {
  const uint32_t o = PowerCallSlot(c, hero, kP41ValueObjectSlot);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(o, kP41ValueSlot), o, v);
}
void P41PlayAtHero(X86Context& c, uint32_t hero, uint32_t name) {
  const uint32_t item = core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), name);
  const Vec3f at = PowerObjectPosition(c, hero);
  audio::kPlaySoundAtAt6C759(c, item, at.x, at.y, at.z, 1.0f);
}
// The target, or 0 once the handle no longer names one.
uint32_t P41Target(X86Context& c, uint32_t self) {
  const uint32_t handle = self + offsetof(Power41Instance, target);
  // The handle is compared with 0 first, so it is resolved only while it names something. Callers
  // ask again at each use, since the target may vanish between updates.
  return components::kObjectHandleDiffers(c, handle, 0) != 0 ? core::kObjectHandleGet(c, handle) : 0;
}
// The mask is 64 bits wide: bit 0x40 of the upper half is bit 38 of the whole, so the shift has to
// come before the narrowing cast.
bool P41Shielded(X86Context& c, uint32_t t) { return (uint32_t(core::kGetStateMask(c, t) >> 32) & kP41ShieldedHigh) != 0; }
// The target's model-controller flag 8, added or removed.
void P41ControllerFlag(X86Context& c, uint32_t t, uint32_t slot) {
  // Two lookups lead to the flags: slot 35 of the target gives an object, and slot 6 of that gives
  // the flag set. The slot passed in decides between adding and removing.
  const uint32_t ai = PowerCallSlot(c, t, kP41AiSlot);
  const uint32_t flags = PowerCallSlot(c, ai, kP41AiFlagsSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(flags, slot), flags, t,
                                                               kP41ControllerFlag);
}
// Whether a marker of the animation has been reached.
bool P41Reached(X86Context& c, uint32_t self, uint32_t marker) {
  // The player returns 0 once the marker is reached, hence the comparison with 0. Callers clear
  // their stored marker on success so that a stage runs once.
  return animation::kAnimationPlayerTestMarker(c, P41(self).base.owner + kP41AnimationPlayer, P41(self).animation, marker, 1) == 0;
}
double P41Elapsed(const X86Context& c, uint32_t self) {
  // Ticks since the start times the rate, so the result reaches 1 after 1 / rate ticks and keeps
  // growing; callers do their own limiting.
  return fpu::Round(c, double(state::GameTick - P41(self).base.startTick) * double(kP41FadeRate()));
}

// Adds a push of fixed strength, pointing from the hero to the target, to the velocity the target
// already has, so its existing motion is kept.
void P41Push(X86Context& c, uint32_t hero, uint32_t t) {
  // The routines called here take 32-bit guest addresses, so the vectors must live on the guest
  // stack rather than in host locals.
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  auto normal = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  const Vec3f to = PowerObjectPosition(c, t);
  *d = PowerDifference(c, to, PowerObjectPosition(c, hero));
  // The push is scaled from d, not from normal, so it relies on this call normalising d in place.
  math::kVec3fNormalize(c, d.address, normal.address);
  const Vec3f push = PowerScaled(c, *d, kP41Push());
  const uint32_t motion = PowerCallSlot(c, t, kP41MotionSlot);
  const uint32_t got = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(motion, kP41VelocityGetSlot), motion, v.address);
  // Copied out before v is written, because the getter may have returned the address of v itself.
  // A velocity of (1, 0, 0) and a push of (0, 2, 0) give (1, 2, 0).
  const Vec3f now = memory::Ref<Vec3f>(got);
  *v = {float(fpu::Round(c, double(now.x) + push.x)), float(fpu::Round(c, double(now.y) + push.y)),
        float(fpu::Round(c, double(now.z) + push.z))};
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, kP41VelocitySetSlot), motion, t,
                                                              v.address);
}

// The shield state is read afresh before each step that depends on it, since the damage and the
// proc may change it. A shielded target still takes the damage call and the hit sound still plays,
// but it gets no proc and no push.
void P41Hit(X86Context& c, uint32_t self, uint32_t hero, uint32_t t) {
  if (!P41Shielded(c, t)) P41ControllerFlag(c, t, kP41FlagRemoveSlot);
  const float s = kScaledValue(c, self);
  // The upper damage bound is s x (1 + bonus): with s = 8 and a bonus of 0.5, damage ranges from 8
  // to 12.
  const double m = fpu::Round(c, double(s) * fpu::Round(c, 1.0 + kStatTableGetNamed06(c, PowerInstanceStats(self),
                                                                                      PowerInstanceLevel(c, self))));
  const float r = kRandomFloat(c, self);
  const uint32_t kind =
      kStatTableGetNamed11(c, PowerInstanceStats(self), PowerInstanceLevel(c, self)) > r ? kP41CriticalKind : kP41Kind;
  mainloop::kApplyDamage(c, t, hero, s, float(m), kind, 0, 0, 0, 0);
  if (!P41Shielded(c, t)) mainloop::kTryHeroPowerProc(c, t, hero, P41(self).base.descriptor + offsetof(PowerDescriptor, keyName));
  P41PlayAtHero(c, hero, kP41HitSound);
  if ((uint32_t(core::kGetStateMask(c, t)) & kP41UnpushedLow) == 0 && !P41Shielded(c, t)) P41Push(c, hero, t);
}

}  // namespace

// Sets the vtable and empties the target handle; the levels and the colour are set by separate
// calls.
uint32_t PowerCueConstructDefault(X86Context& c, uint32_t self) {
  memory::Ref<PowerCue>(self).vtable = kPowerCueVtable;
  math::kInitFrom(c, self + offsetof(PowerCue, target), 0);
  return self;
}
GUEST_ROUTINE(kPowerCueConstructDefaultAt, PowerCueConstructDefault, guest::Thiscall);

uint32_t Power41::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 41, 1, kP41KeyName, kP41NameB, kP41NameC);
  PowerDescriptor& d = Descriptor(self);
  // Must follow the base construction, which sets up the same descriptor. Flags beyond the first
  // four keep what the base gave them.
  d.vtable = kPower41Vtable;
  d.flags[0] = d.flags[1] = d.flags[2] = d.flags[3] = 0;
  return self;
}
GUEST_ROUTINE(kPower41ConstructAt, Power41::Construct, guest::Thiscall);

uint32_t Power41::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power41Instance));
  // A failed allocation gives 0 and no instance. Below, heading and position go to the constructor
  // in the opposite order to the one they arrive in here.
  if (at == 0) return 0;
  return Power41Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower41CreateInstanceAt, Power41::CreateInstance, guest::Thiscall);

uint32_t Power41Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  // The base part comes first; then this class's vtable, the handle and the cue, which must be
  // initialised before a target can be stored in them.
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P41(self).base.vtable = kPower41InstanceVtable;
  math::kObjectHandleInit(c, self + offsetof(Power41Instance, target));
  PowerCueConstructDefault(c, self + offsetof(Power41Instance, cue));
  P41(self).base.kind = 3;

  const uint8_t variant = memory::Load8(hero + kHeroVariant);
  const uint32_t clip =
      core::FindExpectedAnimation(c, "powers", PowerOwnerPack(hero), memory::Load32(variant != 0 ? kP41AnimationAlt : kP41Animation));
  int32_t length = 0;  // a missing animation is not pushed and has no length
  if (clip != 0) {
    animation::kAnimationPlayerPushBlended(c, hero + kP41AnimationPlayer, clip, kP41Blend(), kP41AnimationFlags);
    length = fpu::Truncate(double(animation::kAnimationLength(c, clip)));
  }
  // The tick at which the power ends. With GameTick 100 and a length of 30.7, truncated to 30, it
  // is 130; without a clip it is the current tick, so the first update already ends the power.
  P41(self).base.word36 = uint32_t(state::GameTick + length);

  hero::kCollectTargetsInRange(c, hero, 0, kP41SearchDistance(), variant, kP41SearchRange(), 0, 16, 0);
  // The head of the hero's target list; the object is at +12 of the first node. An empty list
  // leaves t at 0, and the power then plays on without a target.
  const uint32_t first = memory::Load32(hero + kP41TargetList);
  const uint32_t t = first != 0 ? memory::Load32(first + 12) : 0;
  if (t != 0) {
    const uint32_t handle = self + offsetof(Power41Instance, target);
    const uint32_t cue = self + offsetof(Power41Instance, cue);
    math::kObjectHandleSet(c, handle, t);
    kP41CueAssign(c, cue, memory::Load32(hero + kP41Companion));
    kSetLevels(c, cue, 0, 0);
    kSetColour(c, cue, kP41Colour);
    // The cue holds its own handle to the same target, separate from the one the power uses for
    // its hits.
    math::kObjectHandleSet(c, cue + offsetof(PowerCue, target), core::kObjectHandleGet(c, handle));
    world::kAimAtHandleTarget(c, hero);
  }

  P41(self).animation = clip;
  // A missing animation has no markers: neither stage is ever reached.
  P41(self).attachMarker = clip != 0 ? animation::kAnimationClipAddMarker(c, clip, kP41AttachTime(), 3) : 0;
  P41(self).hitMarker = clip != 0 ? animation::kAnimationClipAddMarker(c, clip, 1.0f, 3) : 0;
  P41PlayAtHero(c, hero, kP41StartSound);
  P41SetValue(c, hero, kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self)));
  return self;
}
GUEST_ROUTINE(kPower41InstanceConstructAt, Power41Instance::Construct, guest::Thiscall);

void Power41Instance::Destruct(X86Context& c, uint32_t self) {
  P41(self).base.vtable = kPower41InstanceVtable;
  const uint32_t hero = P41(self).base.owner;
  // Cleared here as well as at the hit, because the power can be ended between the two markers,
  // while bytes B and C are still set.
  memory::Store8(hero + kP41ByteA, 0);
  memory::Store8(hero + kP41ByteB, 0);
  memory::Store8(hero + kP41ByteC, 0);
  P41SetValue(c, hero, 1.0f);
  // The cue and the handle go first, the base last, in the reverse order of construction.
  kPowerCueDestroy(c, self + offsetof(Power41Instance, cue));
  math::kReleaseLinks(c, self + offsetof(Power41Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower41InstanceDestructAt, Power41Instance::Destruct, guest::Thiscall);

uint32_t Power41Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Only bit 0 frees the memory; without it the storage remains the caller's.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower41InstanceDeletingDestructorAt, Power41Instance::DeletingDestructor, guest::Thiscall);

void Power41Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P41(self).base.owner;
  double v = P41Elapsed(c, self);
  // Holds the fade at its end value; without the limit the alpha would go on growing and no longer
  // fit in its eight bits.
  if (v > double(kP41One())) v = kP41One();
  const uint32_t part = PowerCallSlot(c, hero, kP41RenderPartSlot);
  const uint32_t colour = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, PowerVirtual(part, kP41ColourGetSlot), part);
  const uint32_t alpha = uint32_t(fpu::Truncate(fpu::Round(c, v * double(kP41FullAlpha()))));
  // Replaces the top byte and keeps the other three: colour 0x80112233 with alpha 0x40 becomes
  // 0x40112233.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, kP41ColourSetSlot), part,
                                                    (colour & 0xFFFFFF) | (alpha << 24));

  if (const uint32_t t = P41Target(c, self); t != 0) {
    const Vec3f at = PowerObjectPosition(c, t);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, float, float, float)>(c, PowerVirtual(hero, kP41TurnSlot), hero,
                                                                           0, at.x, at.y, at.z);
  }

  // Zero means there is no marker or it has been used. Clearing it makes this stage run once and
  // also starts the cue's ramp below, in the same update.
  if (P41(self).attachMarker != 0 && P41Reached(c, self, P41(self).attachMarker)) {
    P41(self).attachMarker = 0;
    if (const uint32_t t = P41Target(c, self); t != 0) {
      components::kAttachSegmentDamageComponent(c, t, 0.0f, 180, hero, 255, 100, 120);
      if (!P41Shielded(c, t)) P41ControllerFlag(c, t, kP41FlagAddSlot);
      const int32_t player = int32_t(memory::Load32(hero + kP41PlayerIndex));
      // Rumble is requested only for a player slot that is not AI driven.
      if (!platform::kIsPlayerSlotAiDriven(c, player)) platform::kRequestRumble(c, camera::kGetPlayerPort(c, player), kP41Blend());
    }
    // Set even when the target is gone, and cleared again at the second marker or by Destruct.
    memory::Store8(hero + kP41ByteB, 1);
    memory::Store8(hero + kP41ByteC, 1);
  }

  PowerCue& cue = P41(self).cue;
  // Both levels rise by 5 per update until the high one is 255, which takes 51 updates from 0.
  if (P41(self).attachMarker == 0 && cue.high != kP41RampTop)
    kSetLevels(c, self + offsetof(Power41Instance, cue), cue.low + kP41RampStep, cue.high + kP41RampStep);

  // Stands after the attach stage, so if both markers come due in one update, the controller flag
  // is added before the hit removes it.
  if (P41(self).hitMarker != 0 && P41Reached(c, self, P41(self).hitMarker)) {
    P41(self).hitMarker = 0;
    memory::Store8(hero + kP41ByteB, 0);
    memory::Store8(hero + kP41ByteC, 0);
    if (const uint32_t t = P41Target(c, self); t != 0) P41Hit(c, self, hero, t);
  }

  // Kept last because the end call may destroy the instance; nothing reads self after it.
  if (state::GameTick >= int32_t(P41(self).base.word36))
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower41InstanceUpdateAt, Power41Instance::Update, guest::Thiscall);

// The size rises while x goes from 0 to 1, falls as k - x after that, and rests at the base size
// once x passes k. If k were 2, x = 0.5 and x = 1.5 would both give v = 0.5.
void Power41Instance::QueueOwnerGlow(X86Context& c, uint32_t self) {
  const double x = P41Elapsed(c, self);
  const double k = kP41GlowEnd();
  double v;
  if (x > k)
    v = 0.0;
  else if (x <= double(kP41One()))
    v = x;
  else
    v = fpu::Round(c, k - x);
  const float size = float(fpu::Round(c, fpu::Round(c, v * double(kP41GlowGrowth())) + kP41GlowBase()));
  kQueueSectionSprites(c, P41(self).base.owner, 0, kP41Colour, size, 0, 0);
}
GUEST_ROUTINE(kPower41QueueOwnerGlowAt, Power41Instance::QueueOwnerGlow, guest::Thiscall);

}  // namespace powers
