// Power 11: the hero's own weakening effect, put on (or refreshed) at the animation's marker.

#include "title/powers/power11.h"

#include "host/runtime/memory.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/weaken_effect.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Argument order matters here: duration in seconds comes before strength, and both are plain
// floats, so a swap would still compile.
constexpr Entry<kAttachTimedEffectAt, Cdecl, uint8_t(uint32_t target, float seconds, float strength)>
    kP11AttachTimedEffect;

constexpr uint32_t kP11KeyName = 0x1BE2FC, kP11NameB = 0x1BE384, kP11NameC = 0x1BE394;
constexpr uint32_t kP11AnimationAlt = 0x1BE308, kP11Animation = 0x1BE324;
constexpr uint32_t kP11Sound = 0x1E3D84;
constexpr guest::ImageConstant<float, 0x1BE33C> kP11MarkerTime;
constexpr guest::ImageConstant<float, 0x1B58D0> kP11Blend;
constexpr guest::ImageConstant<float, 0x1B49DC> kP11StrengthCap;
constexpr uint32_t kP11AnimationPlayer = 164;
constexpr uint32_t kP11ListSlot = 41, kP11FindSlot = 2;

// Turns a guest address into a typed reference. The routines below call it anew for each access
// instead of holding one reference across guest calls.
Power11Instance& P11(uint32_t self) { return memory::Ref<Power11Instance>(self); }

}  // namespace

// Runs the shared descriptor constructor with power id 11 first, then installs this power's own
// vtable and flags, so these writes are the ones that remain.
uint32_t Power11::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 11, 0, kP11KeyName, kP11NameB, kP11NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower11Vtable;
  d.flags[0] = 0;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 0;
  d.flags[4] = 1;
  return self;
}
GUEST_ROUTINE(kPower11ConstructAt, Power11::Construct, guest::Thiscall);

// Allocates and constructs one use of the power. A failed allocation returns 0 before any
// constructor work, so no sound or animation starts. The last two arguments are passed on in
// swapped order, but the constructor ignores both.
uint32_t Power11::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power11Instance));
  if (at == 0) return 0;
  return Power11Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower11CreateInstanceAt, Power11::CreateInstance, guest::Thiscall);

uint32_t Power11Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power11Instance& p = P11(self);
  // The fields are cleared before the animation starts, because that call receives the address of
  // the animation field and a later clear would wipe what it stored there.
  p.phase = 0;
  p.marker = 0;
  p.animation = 0;
  p.endTick = 0;
  p.base.vtable = kPower11InstanceVtable;
  const int32_t length = kPlayOwnerAnimationByName(c, owner, kP11AnimationAlt, kP11Animation, 1, kP11Blend(), 0x802,
                                                  self + offsetof(Power11Instance, animation));
  // The end is kept as an absolute tick: starting at tick 1000 with a returned length of 45 gives
  // 1045.
  P11(self).endTick = int32_t(state::GameTick) + length;
  // The marker goes on the clip found in the animation field, so this must follow the play call.
  // Phase 0 then waits on it.
  P11(self).marker = animation::kAnimationClipAddMarker(c, P11(self).animation, kP11MarkerTime(), 3);
  const uint32_t sound = core::FindExpectedSample(c, "powers", PowerOwnerPack(owner), memory::Load32(kP11Sound));
  // A sample that is not found only skips the sound; the power carries on.
  if (sound != 0) script::kPlaySound(c, sound, owner, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower11InstanceConstructAt, Power11Instance::Construct, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed after the base destructor has run. Without
// it, the storage stays with the caller.
uint32_t Power11Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P11(self).base.vtable = kPower11InstanceVtable;
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower11InstanceDeletingDestructorAt, Power11Instance::DeletingDestructor, guest::Thiscall);

// Phase 0 waits for the marker and applies the effect, phase 1 waits for the animation's end tick,
// and any other phase ends the instance at once through its virtual end slot.
void Power11Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P11(self).phase) {
    case 0:
      AwaitMarker(c, self);
      break;
    case 1:
      AwaitAnimationEnd(c, self);
      break;
    default:
      guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower11InstanceUpdateAt, Power11Instance::Update, guest::Thiscall);

void Power11Instance::AwaitMarker(X86Context& c, uint32_t self) {
  if (P11(self).marker == 0) return;
  const uint32_t owner = Instance(self).owner;
  // A nonzero result means keep waiting, so the effect is applied on the first update where the
  // test returns 0.
  if (animation::kAnimationPlayerTestMarker(c, owner + kP11AnimationPlayer, P11(self).animation, P11(self).marker, 1) != 0) return;
  // Clearing the marker makes the check at the top turn away any further call, so one instance
  // attaches the effect once.
  P11(self).marker = 0;
  const float duration = kStatTableGetNamed14(c, Instance(self).descriptor + offsetof(PowerDescriptor, stats),
                                              mainloop::kEffectivePowerLevel(c, Instance(self).level));
  float strength = kScaledValue(c, self);
  // Limits strength to the cap. The negated comparison also sends a NaN to the cap, which a plain
  // greater-than test would let through.
  if (!(strength < kP11StrengthCap())) strength = kP11StrengthCap();
  kP11AttachTimedEffect(c, owner, duration, strength);
  P11(self).phase = 1;
}
GUEST_ROUTINE(kPower11InstanceAwaitMarkerAt, Power11Instance::AwaitMarker, guest::Thiscall);

void Power11Instance::AwaitAnimationEnd(X86Context& c, uint32_t self) {
  // The comparison is signed and inclusive: with an end tick of 1045, tick 1044 still waits and
  // tick 1045 ends the instance.
  if (int32_t(state::GameTick) >= P11(self).endTick)
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower11InstanceAwaitAnimationEndAt, Power11Instance::AwaitAnimationEnd, guest::Thiscall);

// Asks the object's list, through its virtual find slot, for an entry of the weaken effect type.
// The 32-bit result is reduced to 1 or 0 because plain narrowing to a byte would turn a value such
// as 0x100 into 0.
uint8_t Power11HasTimedEffect(X86Context& c, uint32_t, uint32_t object) {
  const uint32_t list = PowerCallSlot(c, object, kP11ListSlot);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(list, kP11FindSlot), list,
                                                               kWeakenEffectType) != 0
             ? 1
             : 0;
}
GUEST_ROUTINE(kPower11HasTimedEffectAt, Power11HasTimedEffect, guest::Thiscall);

}  // namespace powers
