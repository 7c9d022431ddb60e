// ComponentCarrier: construction, teardown, the forward to its component list and the step.

#include "title/world/component_carrier.h"

#include "host/runtime/dispatch.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/effects/entries.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kCarrierForwardSlot = 6;
constexpr uint32_t kCarrierStepSlot = 7;
constexpr guest::ImageConstant<float, 0x1B3D70> kCarrierOne;

// The list is embedded in the carrier, so its address is derived from the carrier's and is never
// stored.
uint32_t CarrierList(uint32_t self) { return self + offsetof(ComponentCarrier, components); }

}  // namespace

uint32_t ComponentCarrier::Construct(X86Context& c, uint32_t self, uint32_t position) {
  const math::Vec3f p = LevelVec(position);
  // The base constructor runs first; the carrier's own table is stored after it, and then the
  // embedded list is built.
  core::kGameObjectConstruct(c, self, kComponentCarrierName, p.x, p.y, p.z, 0);
  memory::Store32(self, kComponentCarrierVtable);
  effects::kOwnedObjectListConstruct(c, CarrierList(self));
  const uint64_t mask = core::kGetStateMask(c, self);
  // The mask is 64 bits wide and passed as two halves. The new bits, 9 and 26 in the low half and
  // 37 overall from the high one, are added to those already set.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x4000200, uint32_t(mask >> 32) | 0x20);
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xFE654, ComponentCarrier::Construct, Thiscall);

void ComponentCarrier::Destroy(X86Context& c, uint32_t self) {
  // Teardown mirrors construction: the list is destroyed before the base object that contains it.
  memory::Store32(self, kComponentCarrierVtable);
  effects::kOwnedObjectListDestroy(c, CarrierList(self));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFE6A6, ComponentCarrier::Destroy, Thiscall);

// Continues in the list's slot 6 with this = the list: its arguments and its pops are the
// slot's own.
void ComponentCarrier::ForwardToComponents(X86Context& c) {
  // Must come before the jump, because the slot is looked up through the adjusted ecx.
  c.ecx += offsetof(ComponentCarrier, components);
  dispatch::JumpIndirect(c, core::VirtualSlot(c.ecx, kCarrierForwardSlot));
}
GUEST_ROUTINE(0xFE6BF, ComponentCarrier::ForwardToComponents, guest::Raw);

void ComponentCarrier::Update(X86Context& c, uint32_t self) {
  // When the activation test fails, the components get no step in this update.
  if (!core::kUpdateActivationByDistance(c, self, 600)) return;
  guest::StackFrame frame(c);
  auto step = frame.New<MotionStep>();
  step->object = self;
  step->scale = kCarrierOne();
  // The step lives in this call's stack frame, so its address is good only until the update
  // returns.
  WorldSlot<void(uint32_t, uint32_t)>(c, CarrierList(self), kCarrierStepSlot, step.address);
}
GUEST_ROUTINE(0x102F76, ComponentCarrier::Update, Thiscall);

}  // namespace world
