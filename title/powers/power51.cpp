// Power 51 of hero 6: the animation-long buff. The hero gets its timed component (unless it
// carries one already) and the power ends the update after the animation's last frame.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power51.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The duration is a count of steps, not seconds, so the caller converts it first.
constexpr Entry<0x9B3BA, Cdecl, void(uint32_t object, int32_t level, int32_t duration, float value)>
    kP51AttachTimedHeroComponent;

constexpr uint32_t kP51KeyName = 0x1BB3CC, kP51NameB = 0x1BFC14, kP51NameC = 0x1BFC24;
// These four addresses, unlike the name addresses above, hold pointers to the names. They go
// through Load32 before use; passed directly, they would give the address of the pointer.
constexpr uint32_t kP51AnimationAlt = 0x1E4618, kP51Animation = 0x1E4614;
constexpr uint32_t kP51SoundA = 0x1E4620, kP51SoundB = 0x1E461C;
constexpr guest::ImageConstant<float, 0x1B4A20> kP51Blend;
constexpr guest::ImageConstant<float, 0x1B4948> kP51StepsPerSecond;
constexpr int32_t kP51HeldMovement = 3;

Power51Instance& P51(uint32_t self) { return memory::Ref<Power51Instance>(self); }

}  // namespace

// Runs the base constructor first, then stores this class's table and flags, so that these values
// are the ones left in place.
uint32_t Power51::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 51, 6, kP51KeyName, kP51NameB, kP51NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower51Vtable;
  d.flags[0] = 1;
  d.flags[1] = 0;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
// Binds the routine to its guest address and calling convention; the test calls it by that
// address.
GUEST_ROUTINE(kPower51ConstructAt, Power51::Construct, guest::Thiscall);

// Here self is the descriptor. A failed allocation returns 0 before anything is constructed, and
// the constructor takes the arguments in reverse order.
uint32_t Power51::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power51Instance));
  if (at == 0) return 0;
  return Power51Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower51CreateInstanceAt, Power51::CreateInstance, guest::Thiscall);

// Heading and position are accepted only to keep the signature; the body reads neither.
uint32_t Power51Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P51(self).base.vtable = kPower51InstanceVtable;
  P51(self).updates = 0;
  P51(self).frames = kPlayOwnerAnimationByName(c, hero, memory::Load32(kP51AnimationAlt), memory::Load32(kP51Animation),
                                              0, kP51Blend(), 0x802, 0);
  P51(self).base.kind = kP51HeldMovement;

  const uint32_t stats = descriptor + offsetof(PowerDescriptor, stats);
  float value = kStatTableGetNamed01(c, stats, mainloop::kEffectivePowerLevel(c, level));
  // A negative stat becomes 0, so -1.25 is passed on as 0.0.
  if (value < 0.0f) value = 0.0f;
  const double seconds = kStatTableGetNamed14(c, stats, mainloop::kEffectivePowerLevel(c, level));
  // Truncation drops a partial step: at 30 steps a second, 1.7 seconds gives 51, and so does 1.71.
  const int32_t duration = fpu::Truncate(fpu::Round(c, seconds * double(kP51StepsPerSecond())));
  kP51AttachTimedHeroComponent(c, hero, mainloop::kEffectivePowerLevel(c, level), duration, value);

  const uint32_t pack = PowerOwnerPack(hero);
  const uint32_t first = core::FindExpectedSample(c, "powers", pack, memory::Load32(kP51SoundA));
  const uint32_t second = core::FindExpectedSample(c, "powers", pack, memory::Load32(kP51SoundB));
  script::kPlaySound(c, first, hero, 1.0f);
  script::kPlaySound(c, second, hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower51InstanceConstructAt, Power51Instance::Construct, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed too. The returned self is then only an
// address and must not be read.
uint32_t Power51Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P51(self).base.vtable = kPower51InstanceVtable;
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower51InstanceDeletingDestructorAt, Power51Instance::DeletingDestructor, guest::Thiscall);

// Counts first and compares strictly: with 3 frames, updates 1 to 3 keep the power running and the
// fourth ends it. With -1 frames the first update already ends it.
void Power51Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  P51(self).updates += 1;
  if (P51(self).updates > P51(self).frames) {
    // Cleared before the virtual call, so the end routine finds the movement released, and self is
    // not touched after it.
    P51(self).base.kind = 0;
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower51InstanceUpdateAt, Power51Instance::Update, guest::Thiscall);

}  // namespace powers
