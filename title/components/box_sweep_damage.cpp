/*
 * Hurts objects in a cube around the component's owner and remembers them in a list, so that later
 * sweeps pass over those still listed. AttachBoxSweepDamageComponent goes through Construct, which
 * starts with a box of size zero and an empty list. DamageInBox then uses the current halfSize for
 * an engine query and filters what it returns by the list, the owner and the height.
 */
#include "title/components/box_sweep_damage.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/core/game_object.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x33278, Cdecl, void(uint32_t owner, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f)>
    kSweepAttachSegmentDamage;

constexpr uint32_t kSweepExcludeLow = 0x40800200;
constexpr uint32_t kSweepExcludeHigh = 0x32;
constexpr uint32_t kSweepLastHit = kBoxSweepHitCapacity - 1;

// Declared ahead because the class table below holds a delete thunk that needs this function,
// while the function itself reads the table.
uint32_t BoxSweepVtableOf();
const ComponentClass kBoxSweepClass(
    "BoxSweepDamageComponent", kBoxSweepDamageTypeOffset,
    {{kBoxSweepUpdateSlot, &guest::Thunk<&BoxSweepDamageComponent::Update, Thiscall>},
     {kDeletingDestructorSlot, &guest::Thunk<&PlainComponentDeleteOf<&BoxSweepVtableOf>, Thiscall>}});

uint32_t BoxSweepVtableOf() { return kBoxSweepClass.vtable(); }

// Returns a copy of the position, so later engine calls cannot change the value a caller is
// working with.
math::Vec3f SweepPositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition), object));
}

uint32_t SweepOwner(X86Context& c, uint32_t self) { return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner)); }

}  // namespace

uint32_t BoxSweepDamageComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float maxHalfSize) {
  ConstructComponentBase(c, self, owner, kBoxSweepClass.vtable());
  BoxSweepDamageComponent& b = memory::Ref<BoxSweepDamageComponent>(self);
  b.halfSize = 0.0f;
  b.maxHalfSize = maxHalfSize;
  for (uint32_t& w : b.slots) w = 0;
  for (uint32_t& h : b.hits) h = 0;
  b.hitCount = 0;
  return self;
}
GUEST_ROUTINE(kBoxSweepConstructAt, BoxSweepDamageComponent::Construct, Thiscall);

void BoxSweepDamageComponent::DamageInBox(X86Context& c, uint32_t self) {
  // Centre and half size are read once, so every object of a sweep is measured against the same
  // box.
  const math::Vec3f p = SweepPositionOf(c, SweepOwner(c, self));
  const double s = memory::Ref<BoxSweepDamageComponent>(self).halfSize;
  guest::StackFrame frame(c);
  // The mask and the result list live in guest stack memory because the engine calls take guest
  // addresses.
  const uint32_t mask = frame.Alloc(8);
  const uint32_t found = frame.Alloc(4 * kBoxSweepHitCapacity);
  memory::Store32(mask, kSweepExcludeLow);
  memory::Store32(mask + 4, kSweepExcludeHigh);
  // Must be matched by the pop below; a return between the two would leave the mask in force for
  // later queries.
  core::kPushQueryExcludeMask(c, mask);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - s)), float(fpu::Round(c, p.y - s)), float(fpu::Round(c, p.z - s)),
                          float(fpu::Round(c, p.x + s)), float(fpu::Round(c, p.y + s)), float(fpu::Round(c, p.z + s)), found,
                          int32_t(kBoxSweepHitCapacity));
  core::kPopQueryExcludeMask(c);
  for (uint32_t i = 0; i < kBoxSweepHitCapacity; ++i) {
    const uint32_t o = memory::Load32(found + 4 * i);
    // The list ends at its first zero or after 32 entries.
    if (!o) break;
    bool known = false;
    for (uint32_t h : memory::Ref<BoxSweepDamageComponent>(self).hits) known = known || h == o;
    if (known) continue;
    const uint32_t owner = SweepOwner(c, self);
    if (o == owner) continue;
    const double z = SweepPositionOf(c, o).z;
    const double tolerance = kBoxSweepHeightTolerance();
    // Both limits are included. With the centre at 100 and a tolerance of 40, heights from 60 to
    // 140 pass. An object skipped here is not remembered, so a later sweep can still hit it.
    if (z > fpu::Round(c, p.z + tolerance) || z < fpu::Round(c, p.z - tolerance)) continue;
    kSweepAttachSegmentDamage(c, o, 0.0f, 120, 0.0f, 255, 100, 120);
    const float amount = kBoxSweepDamage();
    mainloop::kApplyDamage(c, o, SweepOwner(c, self), amount, amount, 0, 0, 0, 0, 0);
    BoxSweepDamageComponent& b = memory::Ref<BoxSweepDamageComponent>(self);
    // Index and count both stop at 31, which keeps the store inside the array; from then on a new
    // object takes the last slot.
    b.hits[b.hitCount < kSweepLastHit ? b.hitCount : kSweepLastHit] = o;
    b.hitCount = b.hitCount + 1 >= kSweepLastHit ? kSweepLastHit : b.hitCount + 1;
  }
}
GUEST_ROUTINE(kBoxSweepDamageInBoxAt, BoxSweepDamageComponent::DamageInBox, Thiscall);

bool AttachBoxSweepDamageComponent(X86Context& c, uint32_t owner, float maxHalfSize) {
  // The limit reaches the component only through this callback, so it counts only when a component
  // is constructed.
  return AttachGetOrAdd(c, owner, kBoxSweepClass.typeId(), sizeof(BoxSweepDamageComponent), [&](uint32_t at) {
    return BoxSweepDamageComponent::Construct(c, at, owner, maxHalfSize);
  });
}
GUEST_ROUTINE(kAttachBoxSweepDamageComponentAt, AttachBoxSweepDamageComponent, Cdecl);

}  // namespace components
