// The hit handlers of the blast and the two amount scales.

#include "title/components/damage_event_components.h"

#include <array>

#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x40A70, Cdecl,
                void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kBlastSpawnEffectBurst;

constexpr guest::ImageConstant<float, 0x1B4FD4> kBlastLargestBurst;
constexpr guest::ImageConstant<float, 0x1B58B4> kBlastBurstPerRadius;

// Objects dead or hidden (0x800200) and of the high categories 0x4 and 0x20 never answer the query.
constexpr std::array<uint32_t, 2> kBlastQueryExclusion = {0x800200, 0x24};
constexpr int32_t kBlastCapacity = 64;
// Contains kDamageUnblockable (0x20) but not 0x10, so DamageScaleByFlagComponent leaves these hits
// unscaled.
constexpr uint32_t kBlastFlags = 0x420;
constexpr uint32_t kBlastFindTypeSlot = 2;  // of a ComponentList
constexpr uint8_t kScaleFlagBit = 0x10;

math::Vec3f BlastOwnerPosition(X86Context& c, uint32_t owner) {
  return memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
}

uint32_t BlastOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

}  // namespace

// Fires on the first hit that would bring the owner's value to zero or below, then deletes
// itself.
void DeathBlastComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  const uint32_t owner = BlastOwner(c, self);
  const uint32_t vitals = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kSlotVitals);
  const double value = CallObjectSlot<double(uint32_t)>(c, vitals, kVitalsCurrentSlot);
  // The hit is judged before it lands: with 50 left, an amount of 49.5 leaves 0.5 and returns,
  // while 50 leaves 0 and fires.
  if (fpu::Round(c, value - memory::Ref<DamageEvent>(event).amount) > 0.0) return;
  // Copied by value, so radius, masks and damage stay fixed while the calls below run other
  // objects' code.
  const DeathBlastComponent blast = memory::Ref<DeathBlastComponent>(self);
  if (blast.burst) {
    const double scaled = fpu::Round(c, double(blast.radius) * kBlastBurstPerRadius());
    const double largest = kBlastLargestBurst();
    // The burst grows with the radius up to a cap: at 0.5 per unit and a cap of 1.5, radius 2
    // gives 1.0 and radius 4 gives 1.5.
    const float size = float(scaled < largest ? scaled : largest);
    const math::Vec3f p = BlastOwnerPosition(c, owner);
    kBlastSpawnEffectBurst(c, p.x, p.y, p.z, size, 0, 0, 0, 0.0f);
  }
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, kBlastQueryExclusion[0]);
  memory::Store32(mask + 4, kBlastQueryExclusion[1]);
  const uint32_t list = frame.Alloc(4 * kBlastCapacity);
  // The exclusion mask covers just the query; it is popped before the loop so that the damage
  // calls do not run under it.
  core::kPushQueryExcludeMask(c, mask);
  // Each corner asks the owner for its position afresh.
  const math::Vec3f high = BlastOwnerPosition(c, owner);
  const math::Vec3f low = BlastOwnerPosition(c, owner);
  const double r = blast.radius;
  // The box reaches the radius to each side of the owner on every axis, and no distance test
  // follows, so objects near its corners count as well.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, low.x - r)), float(fpu::Round(c, low.y - r)),
                          float(fpu::Round(c, low.z - r)), float(fpu::Round(c, high.x + r)),
                          float(fpu::Round(c, high.y + r)), float(fpu::Round(c, high.z + r)), list, kBlastCapacity);
  core::kPopQueryExcludeMask(c);
  // The list is read up to its first zero word; the count the query returns is not used.
  for (uint32_t at = list;; at += 4) {
    const uint32_t object = memory::Load32(at);
    if (object == 0) break;
    const uint64_t m = core::kGetStateMask(c, object);
    // One shared bit in either half of the mask is enough to spare the object: 0x30 meets a
    // spareLow of 0x10.
    if ((uint32_t(m) & blast.spareLow) | (uint32_t(m >> 32) & blast.spareHigh)) continue;
    const uint32_t components = CallObjectSlot<uint32_t(uint32_t)>(c, object, kSlotComponentList);
    if (CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, components, kBlastFindTypeSlot, kDeathBlastComponentType))
      continue;  // blasts do not chain through objects that blast themselves
    // The owner is resolved from the handle again for each object; it is left out as a target and
    // named as the attacker.
    const uint32_t me = BlastOwner(c, self);
    if (object == me) continue;
    // Minimum and maximum are equal, so distance from the owner does not weaken the hit.
    mainloop::kApplyDamage(c, object, me, blast.damage, blast.damage, kBlastFlags, 0, 0, 0, 0);
  }
  // Deletion comes last because the loop still reads the owner handle through self.
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, self, kDeletingDestructorSlot, 1u);
}
GUEST_ROUTINE(0x2655C, DeathBlastComponent::OnDamageEvent, Thiscall);

uint32_t DamageScaleByFlagComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  DamageEvent& e = memory::Ref<DamageEvent>(event);
  // The test looks at the low byte: 0x110 is scaled, 0x1000 is not.
  if (uint8_t(e.flags) & kScaleFlagBit)
    e.amount = float(fpu::Round(c, double(e.amount) * memory::Ref<DamageScaleByFlagComponent>(self).factor));
  return event;
}
GUEST_ROUTINE(0x269EE, DamageScaleByFlagComponent::OnDamageEvent, Thiscall);

// The new amount stays on the x87 stack and the event comes back in eax.
double DamageScaleComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  DamageEvent& e = memory::Ref<DamageEvent>(event);
  // Applies whatever the event's flags say. The answer is this rounded double, while the event
  // keeps it narrowed to float.
  const double amount = fpu::Round(c, double(e.amount) * memory::Ref<DamageScaleComponent>(self).factor);
  e.amount = float(amount);
  c.eax = event;
  return amount;
}
GUEST_ROUTINE(0x27592, DamageScaleComponent::OnDamageEvent, Thiscall);

}  // namespace components
