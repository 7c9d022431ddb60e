// Power 44 of hero 4: the delayed buff. The hero is held for three ticks; the update after the
// wait gives it the buff component with a duration and three strengths of the power's stat
// table, and the power ends. The buff outlives the power.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power44.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The float named word is passed as 0.0 by the one caller, Apply; a, b and cc carry the three
// strengths.
constexpr Entry<0x974D2, Cdecl,
                uint8_t(uint32_t hero, uint32_t descriptor, uint8_t level, int32_t duration, float a, float b,
                        float word, uint32_t name, float cc)>
    kP44AttachPowerBuffComponent;

constexpr uint32_t kP44KeyName = 0x1BB4A4, kP44NameB = 0x1C0214, kP44NameC = 0x1C0228;
constexpr uint32_t kP44WaitName = 0x1BEC40, kP44ApplyName = 0x1C0250, kP44DoneName = 0x1C025C;
constexpr uint32_t kP44BuffName = 0x1C0264;
// Lower bound for the second strength alone; Apply passes the other two on as the table gives
// them.
constexpr guest::ImageConstant<float, 0x1B4FC8> kP44LeastStrength;
constexpr uint8_t kP44Waiting = 1, kP44Applying = 2, kP44Done = 3;
// Wait compares its count with the elapsed ticks. The other two are stored in the trigger along
// with their codes, and neither Apply nor the done state tests them.
constexpr uint32_t kP44WaitTicks = 3, kP44ApplyCount = 2, kP44DoneCount = 999999;
constexpr int32_t kP44HeldMovement = 7;

Power44Instance& P44(uint32_t self) { return memory::Ref<Power44Instance>(self); }
uint32_t P44Trigger(uint32_t self) { return self + offsetof(Power44Instance, trigger); }

}  // namespace

// The shared constructor runs first, so the vtable and the five flags written here are the values
// that stay. Flag 4 is the one set to 1.
uint32_t Power44::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 44, 4, kP44KeyName, kP44NameB, kP44NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower44Vtable;
  d.flags[0] = d.flags[1] = d.flags[2] = d.flags[3] = 0;
  d.flags[4] = 1;
  return self;
}
GUEST_ROUTINE(kPower44ConstructAt, Power44::Construct, guest::Thiscall);

// Returns 0 when the allocation fails, so a caller must test the result. Construct takes these
// arguments in another order: heading and position come first, the descriptor last.
uint32_t Power44::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power44Instance));
  if (at == 0) return 0;
  return Power44Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower44CreateInstanceAt, Power44::CreateInstance, guest::Thiscall);

// Heading and position are accepted but ignored. The movement kind set here holds the hero until
// Wait puts it back to 0.
uint32_t Power44Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P44(self).base.vtable = kPower44InstanceVtable;
  PowerTrigger::Construct(P44Trigger(self));
  P44(self).base.kind = kP44HeldMovement;
  PowerTrigger::Set(P44Trigger(self), kP44Waiting, kP44WaitName, kP44WaitTicks);
  return self;
}
GUEST_ROUTINE(kPower44InstanceConstructAt, Power44Instance::Construct, guest::Thiscall);

// Tears down in the reverse order of Construct: the trigger goes first, then the shared base that
// was built before it.
void Power44Instance::Destruct(X86Context& c, uint32_t self) {
  P44(self).base.vtable = kPower44InstanceVtable;
  PowerTrigger::Destroy(P44Trigger(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower44InstanceDestructAt, Power44Instance::Destruct, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed too. The returned address is then only a
// value and must not be read through.
uint32_t Power44Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower44InstanceDeletingDestructorAt, Power44Instance::DeletingDestructor, guest::Thiscall);

// The code is read once per call, so when Wait moves the trigger on, Apply runs at the following
// update and not in the same one.
void Power44Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P44(self).trigger.code) {
    case kP44Waiting:
      Wait(c, self);
      break;
    case kP44Applying:
      Apply(c, self);
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kPower44InstanceUpdateAt, Power44Instance::Update, guest::Thiscall);

void Power44Instance::Wait(X86Context&, uint32_t self) {
  const PowerTrigger& t = P44(self).trigger;
  // The subtraction is unsigned and the result is compared as signed, so the delay survives a wrap
  // of the tick counter. The test is strict: set at tick 2000, ticks 2001 to 2003 give 1 to 3 and
  // keep waiting, and 2004 gives 4 and fires.
  if (int32_t(uint32_t(state::GameTick) - t.setTick) > int32_t(t.b)) {
    PowerTrigger::Set(P44Trigger(self), kP44Applying, kP44ApplyName, kP44ApplyCount);
    P44(self).base.kind = 0;
  }
}
GUEST_ROUTINE(kPower44InstanceWaitAt, Power44Instance::Wait, guest::Thiscall);

void Power44Instance::Apply(X86Context& c, uint32_t self) {
  const uint32_t stats = P44(self).base.descriptor + offsetof(PowerDescriptor, stats);
  // The effective level is worked out anew for each lookup and once more for the buff call, not
  // kept from the first.
  const auto level = [&] { return mainloop::kEffectivePowerLevel(c, P44(self).base.level); };
  // The fraction is dropped, so a table value of 12.9 gives a duration of 12.
  const int32_t duration = fpu::Truncate(kStatTableGetNamed14(c, stats, level()));
  const float a = kStatTableGetNamed01(c, stats, level());
  float b = kStatTableGetNamed04(c, stats, level());
  if (kP44LeastStrength() > b) b = kP44LeastStrength();
  const float cc = kStatTableGetNamed08(c, stats, level());
  kP44AttachPowerBuffComponent(c, P44(self).base.owner, P44(self).base.descriptor, uint8_t(level()), duration, a, b,
                               0.0f, kP44BuffName, cc);
  // The trigger is marked done before the end call, so an update that still reaches this instance
  // does not give the buff twice. Nothing reads the instance after the end call.
  PowerTrigger::Set(P44Trigger(self), kP44Done, kP44DoneName, kP44DoneCount);
  guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower44InstanceApplyAt, Power44Instance::Apply, guest::Thiscall);

}  // namespace powers
