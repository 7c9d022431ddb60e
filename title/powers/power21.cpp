// The timed boost of heroes 5, 7 and 8. A missing animation counts as one of length 0: its
// marker is due at once, so the component comes on the first update, which also ends the power.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power21.h"
#include "title/powers/power_steps.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The last three arguments are filled by Update from three stats: the scaled one goes to a, the
// next to b, and the duration comes last.
constexpr Entry<kAttachOrRefreshHeroComponentAt, Cdecl, void(uint32_t hero, float a, float b, float seconds)>
    kP21AttachOrRefreshHeroComponent;

constexpr uint32_t kP21KeyName = 0x1BB440, kP21NameB = 0x1BED58, kP21NameC = 0x1BED64;
// Unlike the name addresses above, which are passed on as they are, these are addresses of words
// that hold string pointers, so each is read with Load32 before a lookup.
constexpr uint32_t kP21Animation = 0x1E40CC, kP21AnimationAlt = 0x1E40D0, kP21Sound = 0x1E40D4;
constexpr guest::ImageConstant<float, 0x1B49C0> kP21Blend;
constexpr guest::ImageConstant<float, 0x1B479C> kP21StepSeconds;
constexpr guest::ImageConstant<float, 0x1B4994> kP21ValueScale;
constexpr uint32_t kP21AnimationPlayer = 164;
// Counted from the hero, not from the player: the byte lies 6 bytes past the start of the player
// at 164.
constexpr uint32_t kP21AnimationFlags = 170;

Power21Instance& P21(uint32_t self) { return memory::Ref<Power21Instance>(self); }

}  // namespace

uint32_t Power21::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex) {
  kPowerDescriptorConstruct(c, self, id, heroIndex, kP21KeyName, kP21NameB, kP21NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower21Vtable;
  // Only the first five flags are written here; the sixth keeps what the base constructor left.
  d.flags[0] = 0;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 1;
  d.flags[4] = 1;
  return self;
}
GUEST_ROUTINE(kPower21ConstructAt, Power21::Construct, guest::Thiscall);

uint32_t Power21::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  // A failed allocation gives 0 to the caller and no constructor runs.
  const uint32_t at = core::kOperatorNew(c, sizeof(Power21Instance));
  if (at == 0) return 0;
  return Power21Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower21CreateInstanceAt, Power21::CreateInstance, guest::Thiscall);

// The two unnamed parameters are the heading and the position; this power uses neither, but they
// must stay in the signature to match the call.
uint32_t Power21Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P21(self).animation = 0;
  P21(self).base.vtable = kPower21InstanceVtable;
  // The hero's variant byte picks the animation name: 0 takes the first, any other value the
  // alternative.
  const uint32_t name = memory::Load8(hero + kHeroVariant) == 0 ? kP21Animation : kP21AnimationAlt;
  const uint32_t anim = PowerPackItem(c, hero, memory::Load32(name));
  P21(self).animation = anim;
  P21(self).marker = 0;
  if (anim == 0) return self;  // no animation: nothing to play or mark
  animation::kAnimationPlayerPushBlended(c, hero + kP21AnimationPlayer, anim, kP21Blend(), 2054);
  const int32_t frames = int32_t(memory::Load32(anim + 4));
  // The halving is done on integers, so an odd count rounds down: 7 frames at 0.25 seconds each
  // give 3 * 0.25 = 0.75, not 0.875.
  const float time = float(fpu::Round(c, double(frames / 2) * double(kP21StepSeconds())));
  P21(self).marker = animation::kAnimationClipAddMarker(c, anim, time, 3);
  return self;
}
GUEST_ROUTINE(kPower21InstanceConstructAt, Power21Instance::Construct, guest::Thiscall);

void Power21Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P21(self).base.owner;
  const bool missing = P21(self).animation == 0;
  bool due = missing;
  // The marker test answers 0 when the marker is due. A zero handle skips the test, which is what
  // keeps the boost from firing twice.
  if (!missing && P21(self).marker != 0)
    due = animation::kAnimationPlayerTestMarker(c, hero + kP21AnimationPlayer, P21(self).animation, P21(self).marker, 1) == 0;
  if (due) {
    P21(self).marker = 0;
    const uint32_t stats = P21(self).base.descriptor + offsetof(PowerDescriptor, stats);
    const float a = kStatTableGetNamed14(c, stats, mainloop::kEffectivePowerLevel(c, P21(self).base.level));
    const float b = kStatTableGetNamed12(c, stats, mainloop::kEffectivePowerLevel(c, P21(self).base.level));
    const float v = kStatTableGetNamed02(c, stats, mainloop::kEffectivePowerLevel(c, P21(self).base.level));
    // With a stat of 1.5 and a scale of 2.0, a is 3.0. The stat read first goes in last, as the
    // seconds.
    kP21AttachOrRefreshHeroComponent(c, hero, float(fpu::Round(c, double(v) * double(kP21ValueScale()))), b, a);
    script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP21Sound)), hero, 1.0f);
  }
  // This comes after the marker check, so a marker due on the final update still fires. Ending can
  // free the instance, so nothing may touch self afterwards.
  if (missing || (memory::Load8(hero + kP21AnimationFlags) & 0x80) != 0) PowerCallSlot(c, self, kInstanceEndSlot);
}
GUEST_ROUTINE(kPower21InstanceUpdateAt, Power21Instance::Update, guest::Thiscall);

uint32_t Power21Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P21(self).base.vtable = kPower21InstanceVtable;
  kPowerInstanceDestruct(c, self);
  // Bit 0 of flags asks for the memory to be released too; the returned self is then only an
  // address.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower21InstanceDeletingDestructorAt, Power21Instance::DeletingDestructor, guest::Thiscall);

}  // namespace powers
