// The damage-over-time component's update, draw, accept and merge methods.

#include "title/components/damage_over_time.h"

#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::ThisCdecl;
using guest::Thiscall;

// Sparks over the model's sections: model, pose, position, heading, scale, matrix and the two
// section-mask words (the argument block the two queries before it leave on the stack).

constexpr guest::ImageConstant<float, 0x1B5744> kOverTimeStep;      // added per update
constexpr guest::ImageConstant<float, 0x1B3D48> kOverTimeSmallest;  // smallest rest worth a last delivery

constexpr uint32_t kOverTimeDeadBit = 0x800000;
constexpr uint32_t kOverTimeFlags = 0x10;
constexpr int32_t kOverTimeRhythm = 60;
constexpr int32_t kOverTimeModelAngle = -0x4000;
constexpr uint32_t kOverTimeNodeSetSlot = 7;      // of the model object
constexpr uint32_t kOverTimeNodeMatrixSlot = 10;  // of the node-matrix set
constexpr uint32_t kOverTimePartMaskSlot = 5;     // of the render part
constexpr uint32_t kOverTimePartRecordSlot = 1;
constexpr uint32_t kOverTimeTintSlot = 10;
constexpr uint32_t kOverTimeDrawTint = 60;
constexpr uint32_t kOverTimeAcceptSlot = 19;
constexpr int32_t kOverTimeStaleTicks = 3;

DamageOverTimeComponent& OverTime(uint32_t self) { return memory::Ref<DamageOverTimeComponent>(self); }

uint32_t OverTimeOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

bool OverTimeOwnerDead(X86Context& c, uint32_t owner) {
  return uint32_t(core::kGetStateMask(c, owner)) & kOverTimeDeadBit;
}

void OverTimeDeliver(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t attacker = core::kObjectHandleGet(c, self + offsetof(DamageOverTimeComponent, attacker));
  const float amount = OverTime(self).accumulator;
  mainloop::kApplyDamage(c, owner, attacker, amount, amount, kOverTimeFlags, 0, 0, 0, 0);
  OverTime(self).accumulator = 0.0f;
}

void OverTimeDelete(X86Context& c, uint32_t self) {
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, self, kDeletingDestructorSlot, 1u);
}

// The owner's node matrices feed a drawing record of its render part, over which the effect
// is emitted. The two queries leave their arguments for the caller to remove.
void OverTimeModelEffect(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  auto m = frame.New<math::Matrix43>();
  kGetAttachedWorldMatrix(c, owner, m.address);
  const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotAnimation);
  const uint32_t nodes = CallObjectSlot<uint32_t(uint32_t)>(c, model, kOverTimeNodeSetSlot);
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
  const math::Vec3f p = memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  const uint64_t mask = CallObjectSlot<uint64_t(uint32_t)>(c, part, kOverTimePartMaskSlot);
  const uint32_t lo = uint32_t(mask), hi = uint32_t(mask >> 32);
  const uint32_t r1 = guest::CallAt<ThisCdecl, uint32_t(uint32_t, float, float, float, int32_t, float, uint32_t,
                                                        uint32_t, uint32_t)>(
      c, core::VirtualSlot(nodes, kOverTimeNodeMatrixSlot), nodes, p.x, p.y, p.z, kOverTimeModelAngle, 1.0f,
      m.address, lo, hi);
  const uint32_t r2 = guest::CallAt<ThisCdecl, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, float,
                                                        uint32_t, uint32_t, uint32_t)>(
      c, core::VirtualSlot(part, kOverTimePartRecordSlot), part, r1, p.x, p.y, p.z, kOverTimeModelAngle, 1.0f,
      m.address, lo, hi);
  kSpawnModelSectionSparks(c, r2, r1, p.x, p.y, p.z, kOverTimeModelAngle, 1.0f, m.address, lo, hi);
}

}  // namespace

// Returns 1 also on the update that deletes the component.
bool DamageOverTimeComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = OverTimeOwner(c, self);
  OverTimeModelEffect(c, owner);
  OverTime(self).lastTick = state::GameTick;
  if (OverTimeOwnerDead(c, owner)) {
    OverTime(self).accumulator = 0.0f;
    OverTime(self).count = 0;
  } else {
    DamageOverTimeComponent& d = OverTime(self);
    d.accumulator = float(fpu::Round(c, double(d.accumulator) + kOverTimeStep()));
    const int32_t since = int32_t(uint32_t(int32_t(state::GameTick)) - uint32_t(d.referenceTick));
    if (since % kOverTimeRhythm == 0) OverTimeDeliver(c, self, owner);
  }
  const int32_t count = OverTime(self).count - 1;
  OverTime(self).count = count;
  if (count <= 0) {  // it was 1, or it is now below 0
    if (!OverTimeOwnerDead(c, owner) && OverTime(self).accumulator > kOverTimeSmallest()) OverTimeDeliver(c, self, owner);
    OverTimeDelete(c, self);
  }
  return true;
}
GUEST_ROUTINE(0x22F8D, DamageOverTimeComponent::Update, Thiscall);

// Ends the component when its updates have stopped for three ticks and its count runs out.
void DamageOverTimeComponent::Draw(X86Context& c, uint32_t self) {
  const uint32_t owner = OverTimeOwner(c, self);
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, part, kOverTimeTintSlot, kOverTimeDrawTint);
  const int32_t since = int32_t(uint32_t(OverTime(self).lastTick) - uint32_t(int32_t(state::GameTick)));
  const int32_t gap = since < 0 ? int32_t(0u - uint32_t(since)) : since;  // abs, INT_MIN staying negative
  if (gap < kOverTimeStaleTicks) return;
  const int32_t count = OverTime(self).count - 1;
  OverTime(self).count = count;
  if (count <= 0) OverTimeDelete(c, self);
}
GUEST_ROUTINE(0x22F44, DamageOverTimeComponent::Draw, Thiscall);

uint32_t DamageOverTimeComponent::Accept(X86Context& c, uint32_t self, uint32_t object) {
  return CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, object, kOverTimeAcceptSlot, self);
}
GUEST_ROUTINE(0x23156, DamageOverTimeComponent::Accept, Thiscall);

// A second component of this kind hands over its accumulator and adds its count.
bool DamageOverTimeComponent::Merge(uint32_t self, uint32_t other) {
  DamageOverTimeComponent& d = OverTime(self);
  const DamageOverTimeComponent& o = OverTime(other);
  d.accumulator = o.accumulator;
  d.count = int32_t(uint32_t(d.count) + uint32_t(o.count));
  return false;
}
GUEST_ROUTINE(0x23165, DamageOverTimeComponent::Merge, Thiscall);

}  // namespace components
