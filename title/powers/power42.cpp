// Power 42 of hero 4: the target lock. The first update picks the nearest suitable object
// among the hero's targets in range; the second hands it to the hero's target component (or,
// with no usable target, attaches the component empty and gives one energy cost back), puts
// the hero back into its state 0 and ends.

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power42.h"
#include "title/powers/power_steps.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// A target of 0 attaches the component empty. The time is a start tick, which Strike may move into
// the past.
constexpr Entry<0x99A5E, Cdecl, uint8_t(uint32_t hero, uint32_t target, int32_t level, int32_t time, float value)>
    kP42AttachHeroTargetComponent;

constexpr uint32_t kP42KeyName = 0x1BB498, kP42NameB = 0x1C0328, kP42NameC = 0x1C0340;
constexpr guest::ImageConstant<float, 0x1C02F8> kP42Distance;
constexpr guest::ImageConstant<float, 0x1C02FC> kP42Range;
// Upper limit of the search as a squared distance: an object at or beyond it is not picked.
constexpr guest::ImageConstant<float, 0x1C036C> kP42StartingBest;
constexpr guest::ImageConstant<float, 0x1B5AD4> kP42TimeFactor;
// The one character of the first type that the factory built; never locked on.
constexpr uint32_t kP42SpareCharacter = 0x453A3C;

// Virtual slots called on objects: the first returns the address of a Vec3f, the second a float,
// the third a word of flag bits.
constexpr uint32_t kP42PositionSlot = 1, kP42RadiusSlot = 5, kP42FlagsSlot = 19;
// The hero's word at +432 is the list head, 0 when empty. The first word of a node is the next
// node and its object is at +12.
constexpr uint32_t kP42TargetList = 432, kP42NodeObject = 12;
// The first three are bits of the high half of the state mask, the last one a bit of the word from
// the flags slot.
constexpr uint32_t kP42HighRequired = 0x10, kP42HighExcludedA = 0x200, kP42HighExcludedB = 0x80, kP42FlagsExcluded = 4;
// A bit of the low half of the state mask, tested in Strike and not during the search.
constexpr uint32_t kP42LowUnusable = 0x800000;

Power42Instance& P42(uint32_t self) { return memory::Ref<Power42Instance>(self); }
// Gives the guest address of the handle, which the handle routines take, not the object in it.
uint32_t P42Handle(uint32_t self) { return self + offsetof(Power42Instance, target); }

// Squared distance without a root, which is enough for comparing. Each difference, product and sum
// is rounded separately; joining steps could change the last bits and with them the choice between
// two nearly equal objects.
double P42DistanceSquared(X86Context& c, const Vec3f& a, const Vec3f& b) {
  const double dx = fpu::Round(c, double(a.x) - b.x), dy = fpu::Round(c, double(a.y) - b.y),
               dz = fpu::Round(c, double(a.z) - b.z);
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) + fpu::Round(c, dz * dz));
}

}  // namespace

// The base constructor runs first, then this class puts in its own table and sets flags 0 and 5
// out of the six.
uint32_t Power42::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 42, 4, kP42KeyName, kP42NameB, kP42NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower42Vtable;
  d.flags[0] = 1;
  d.flags[1] = d.flags[2] = d.flags[3] = d.flags[4] = 0;
  d.flags[5] = 1;
  return self;
}
GUEST_ROUTINE(kPower42ConstructAt, Power42::Construct, guest::Thiscall);

// Returns 0 when the allocation fails. The instance constructor takes heading before position, the
// reverse of the order here, and uses neither.
uint32_t Power42::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power42Instance));
  if (at == 0) return 0;
  return Power42Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower42CreateInstanceAt, Power42::CreateInstance, guest::Thiscall);

// Phase 0 and guard 0 let the first Update search at once. The handle has to be initialized here,
// before FindTarget or Finish sets it.
uint32_t Power42Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P42(self).phase = 0;
  P42(self).guard = 0;
  P42(self).base.vtable = kPower42InstanceVtable;
  math::kObjectHandleInit(c, P42Handle(self));
  return self;
}
GUEST_ROUTINE(kPower42InstanceConstructAt, Power42Instance::Construct, guest::Thiscall);

// The handle is released while the instance is still whole; the base destructor comes last.
void Power42Instance::Destruct(X86Context& c, uint32_t self) {
  P42(self).base.vtable = kPower42InstanceVtable;
  math::kReleaseLinks(c, P42Handle(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower42InstanceDestructAt, Power42Instance::Destruct, guest::Thiscall);

// Bit 0 of the flags decides whether the memory is freed. The address is returned in both cases
// and must not be used after freeing.
uint32_t Power42Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower42InstanceDeletingDestructorAt, Power42Instance::DeletingDestructor, guest::Thiscall);

// One step per call, picked by phase. FindTarget moves it from 0 to 1. Strike leaves it at 1 and
// calls Finish itself, so the last branch is for any other value.
void Power42Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  if (P42(self).phase == 0)
    FindTarget(c, self);
  else if (P42(self).phase == 1)
    Strike(c, self);
  else
    Finish(c, self);
}
GUEST_ROUTINE(kPower42InstanceUpdateAt, Power42Instance::Update, guest::Thiscall);

// Has the hero collect objects in range, then walks the list and keeps the closest one that passes
// the filters in the handle.
void Power42Instance::FindTarget(X86Context& c, uint32_t self) {
  // Returning here leaves phase at 0, so the next Update tries again.
  if (P42(self).guard != 0) return;
  const uint32_t hero = P42(self).base.owner;
  const float distance = kP42Distance();
  const uint8_t variant = memory::Load8(hero + kHeroVariant);
  const float range = kP42Range();
  const float radius = float(PowerCallSlotFloat(c, hero, kP42RadiusSlot));
  // The radius goes in as its bit pattern, because the parameter is a plain word.
  hero::kCollectTargetsInRange(c, hero, std::bit_cast<uint32_t>(radius), distance, variant, range, 0xFFFFFFFFu,
                            0xFFFFFFFFu, 0);
  const uint32_t head = memory::Load32(hero + kP42TargetList);
  if (head == 0) {
    math::kObjectHandleSet(c, P42Handle(self), 0);
  } else {
    // If no object passes, the handle stays empty as constructed. Squared distances 25, 9, 9 with
    // a larger starting value pick the first object, then the second; the third is not below 9, so
    // the earlier one wins a tie.
    double best = kP42StartingBest();
    for (uint32_t node = head; node != 0; node = memory::Load32(node)) {
      const uint32_t o = memory::Load32(node + kP42NodeObject);
      const uint32_t high = uint32_t(core::kGetStateMask(c, o) >> 32);
      // A high word of 0x10 passes. 0 and 0x210 are dropped here, and 0x90 by the later test.
      if ((high & kP42HighRequired) == 0 || (high & kP42HighExcludedA) != 0) continue;
      if ((PowerCallSlot(c, o, kP42FlagsSlot) & kP42FlagsExcluded) != 0) continue;
      // The constant is the address of a pointer, so the character is loaded from it for the
      // comparison.
      if (o == memory::Load32(kP42SpareCharacter)) continue;
      if ((high & kP42HighExcludedB) != 0) continue;
      const double d2 = P42DistanceSquared(c, memory::Ref<Vec3f>(PowerCallSlot(c, o, kP42PositionSlot)),
                                           memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP42PositionSlot)));
      if (best > d2) {
        math::kObjectHandleSet(c, P42Handle(self), o);
        best = d2;
      }
    }
  }
  // Moves on even when nothing was found; Strike deals with the empty handle.
  P42(self).phase = 1;
}
GUEST_ROUTINE(kPower42FindTargetAt, Power42Instance::FindTarget, guest::Thiscall);

// Reads the handle again, since an Update lies between search and use, and both branches end in
// Finish.
void Power42Instance::Strike(X86Context& c, uint32_t self) {
  const uint32_t hero = P42(self).base.owner;
  const uint32_t stats = P42(self).base.descriptor + offsetof(PowerDescriptor, stats);
  uint32_t target = 0;
  if (components::kObjectHandleDiffers(c, P42Handle(self), 0) != 0) target = core::kObjectHandleGet(c, P42Handle(self));
  if (target != 0 && (uint32_t(core::kGetStateMask(c, target)) & kP42LowUnusable) == 0) {
    const int32_t level = mainloop::kEffectivePowerLevel(c, P42(self).base.level);
    const float v = kStatTableGetNamed16(c, stats, level);
    // The stat times the factor is cut towards zero and taken off the start tick: a product of
    // 30.7 with a start at 2000 gives 1970.
    const int32_t n = fpu::Truncate(fpu::Round(c, double(kStatTableGetNamed14(c, stats, level)) * kP42TimeFactor()));
    kP42AttachHeroTargetComponent(c, hero, target, level, P42(self).base.startTick - n, v);
  } else {
    // Without a usable target the level is still passed on, but time and value are 0.
    kP42AttachHeroTargetComponent(c, hero, 0, mainloop::kEffectivePowerLevel(c, P42(self).base.level), 0, 0.0f);
    kRefundEnergy(c, self);
  }
  Finish(c, self);
}
GUEST_ROUTINE(kPower42StrikeAt, Power42Instance::Strike, guest::Thiscall);

// The order matters: the handle and the owner are used first, and the virtual end call comes last,
// because nothing may rely on the instance once it has ended.
void Power42Instance::Finish(X86Context& c, uint32_t self) {
  math::kObjectHandleSet(c, P42Handle(self), 0);
  components::kRequestState(c, P42(self).base.owner, 0);
  guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower42FinishAt, Power42Instance::Finish, guest::Thiscall);

}  // namespace powers
