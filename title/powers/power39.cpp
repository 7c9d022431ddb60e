// Power 39: the whole effect is the timed power component the constructor gives the hero;
// the instance ends on the first update more than six ticks after its start.

#include "host/runtime/memory.h"
#include "title/powers/power39.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kAttachTimedPowerComponentAt, Cdecl,
                void(uint32_t hero, uint32_t a, uint32_t b, float duration, float strength, float strengthB,
                     float value)>
    kP39AttachTimedPowerComponent;

constexpr uint32_t kP39KeyName = 0x1BB5D4, kP39NameB = 0x1BEE0C, kP39NameC = 0x1C0048;
// Two words of the image the component keeps.
constexpr uint32_t kP39ComponentA = 0x1C0054, kP39ComponentB = 0x1BD8E8;
constexpr int32_t kP39LifeTicks = 6;

// Views the guest address as the instance struct. It makes no copy, so writes through the
// reference land in guest memory.
Power39Instance& P39(uint32_t self) { return memory::Ref<Power39Instance>(self); }

}  // namespace

// The base constructor runs first and the table and flags are written over its result; in the
// other order it could overwrite them.
uint32_t Power39::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 39, 1, kP39KeyName, kP39NameB, kP39NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower39Vtable;
  for (int i = 0; i < 4; ++i) d.flags[i] = 0;
  d.flags[4] = 1;
  d.flags[5] = 1;
  return self;
}
GUEST_ROUTINE(kPower39ConstructAt, Power39::Construct, guest::Thiscall);

uint32_t Power39::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power39Instance));
  // Without memory the use returns 0 before the instance constructor runs, so the hero gets no
  // component either.
  if (at == 0) return 0;
  return Power39Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower39CreateInstanceAt, Power39::CreateInstance, guest::Thiscall);

uint32_t Power39Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  // Must come first: the code below reads the level, owner and descriptor from the base part.
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power39Instance& p = P39(self);
  p.word52 = 0;
  p.base.kind = 0;
  // Zero-based and kept in one byte: level 2 is stored as 1.
  p.levelIndex = uint8_t(level - 1);
  p.base.vtable = kPower39InstanceVtable;

  const uint32_t stats = p.base.descriptor + offsetof(PowerDescriptor, stats);
  const int32_t l1 = mainloop::kEffectivePowerLevel(c, P39(self).base.level);
  const int32_t l2 = mainloop::kEffectivePowerLevel(c, P39(self).base.level);
  const float g = kStatTableGetNamed01(c, stats, l2);
  const float b = kScaledValueB(c, self);
  const float a = kScaledValue(c, self);
  const float d = kStatTableGetNamed14(c, stats, l1);
  // The values are fetched in the order g, b, a, d but passed as duration d, strength a, second
  // strength b and value g. Keep the letters matched when changing either list.
  kP39AttachTimedPowerComponent(c, P39(self).base.owner, kP39ComponentA, kP39ComponentB, d, a, b, g);
  return self;
}
GUEST_ROUTINE(kPower39InstanceConstructAt, Power39Instance::Construct, guest::Thiscall);

void Power39Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // The comparison is strict: a power started at tick 500 still runs at 506 and ends at 507.
  // Ending leads to the deletion of the instance, so self must not be used after the slot call.
  if (state::GameTick > P39(self).base.startTick + kP39LifeTicks) PowerCallSlot(c, self, kInstanceEndSlot);
}
GUEST_ROUTINE(kPower39InstanceUpdateAt, Power39Instance::Update, guest::Thiscall);

uint32_t Power39Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  // Puts this class's table back before the base destructor runs, so a virtual call made from
  // there would find this class's slots.
  P39(self).base.vtable = kPower39InstanceVtable;
  kPowerInstanceDestruct(c, self);
  // Bit 0 asks for the block to be freed as well; without it the memory stays with the caller.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower39InstanceDeletingDestructorAt, Power39Instance::DeletingDestructor, guest::Thiscall);

}  // namespace powers
