// The node emitter's and the node cycle's updates.

#include "title/components/node_emitter_components.h"

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/attach.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr guest::ImageConstant<float, 0x1B49FC> kEmitterLead;
constexpr guest::ImageConstant<float, 0x1B5900> kCycleGlideStep;

constexpr int32_t kCycleParticleSteps = 2;
constexpr int32_t kCycleSectionSteps = 4;
constexpr int32_t kCycleGlideSteps = 18;

// The next node of the range after `steps` updates; the range ends `margin` nodes early.
bool AdvanceCycle(NodeCycleComponent& n, int32_t steps, int32_t margin) {
  // The sums go through uint32_t, so a count at the top of its range wraps round instead of
  // overflowing a signed integer. With steps 2 and nodes 3 to 5 (5 not included), starting at node
  // 3 with substep 0, the first call returns false, the second moves to node 4, and the fourth
  // reaches 5 and goes back to 3.
  n.substep = int32_t(uint32_t(n.substep) + 1);
  if (n.substep < steps) return false;
  n.substep = 0;
  n.current = int32_t(uint32_t(n.current) + 1);
  if (n.current >= int32_t(uint32_t(n.end) - uint32_t(margin))) n.current = n.first;
  return true;
}

}  // namespace

bool NodeEmitterComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  auto owner = [&c, self] { return FxOwner(c, self); };
  guest::StackFrame frame(c);
  auto direction = frame.New<Vec3f>();
  auto point = frame.New<Vec3f>();
  const uint32_t set = FxSlot(c, FxSlot(c, owner(), kFxSlotModel), 7);
  const float scale = float(FxSlotFloat(c, owner(), kFxSlotScale));
  const uint32_t pose = FxSlot(c, set, 10);
  const int32_t heading = FxSlotAngle(c, owner(), kFxSlotHeading);
  const Vec3f p = memory::Ref<Vec3f>(FxSlot(c, owner(), kFxSlotPosition));
  const uint32_t model = FxSlot(c, FxSlot(c, owner(), kFxSlotRender), 1);
  NodeEmitterComponent& e = memory::Ref<NodeEmitterComponent>(self);
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, pose, e.node, point.address, direction.address, scale);
  // A little ahead along the node's direction.
  const Vec3f v = FxAddScaled(c, *point, *direction, kEmitterLead());
  e.counter = int32_t(uint32_t(e.counter) + 1);
  // A non-negative draw leaves the counter at 0 to period - 1, so the next particle comes 1 to
  // period updates later. With period 4, a draw of 7 leaves 3 and the very next update emits; a
  // draw of 8 leaves 0 and the fourth update emits. The draw is divided by period, hence the rule
  // that it is never 0.
  if (e.counter >= e.period) {
    EmitParticleStill(c, e.particle, v);
    e.counter = runtime::RemainderSigned(c, int32_t(FxRandom16(c)), e.period);
  }
  // Checked after the emission, so a particle due on the last update still comes out. The count is
  // signed: 0 and -1 both keep the emitter going. Once the component is deleted, nothing more is
  // read from it.
  if (CallObjectSlot<int32_t(uint32_t)>(c, FxSlot(c, owner(), kFxSlotRender), 7) > 0 ||
      memory::Load32(FxSlot(c, FxSlot(c, owner(), kFxSlotAttachment), 5)) != 0) {
    DeleteComponent(c, self);
    return false;
  }
  return true;
}
GUEST_ROUTINE(0x25943, NodeEmitterComponent::Update, Thiscall);

bool NodeCycleComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  auto owner = [&c, self] { return FxOwner(c, self); };
  NodeCycleComponent& n = memory::Ref<NodeCycleComponent>(self);
  switch (n.mode) {
    case 0: {
      // The cycle moves on before the node is used, so the starting node gets no particle until
      // the range has wrapped.
      if (!AdvanceCycle(n, kCycleParticleSteps, 0)) break;
      guest::StackFrame frame(c);
      auto v = frame.New<Vec3f>();
      const uint32_t set = FxSlot(c, FxSlot(c, owner(), kFxSlotModel), 7);
      const uint32_t render = FxSlot(c, owner(), kFxSlotRender);
      const Vec3f p = memory::Ref<Vec3f>(FxSlot(c, owner(), kFxSlotPosition));
      const float scale = float(FxSlotFloat(c, owner(), kFxSlotScale));
      const int32_t heading = FxSlotAngle(c, owner(), kFxSlotHeading);
      const uint32_t pose = FxSlot(c, set, 10);
      const uint32_t model = FxSlot(c, render, 1);
      core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, n.current, v.address, 0, 0, scale);
      EmitParticleStill(c, kNodeCycleParticleTemplate, *v);
      break;
    }
    case 1:
      // The shift takes the node modulo 32: node 33 gives bit 1, the same as node 1.
      if (AdvanceCycle(n, kCycleSectionSteps, 0))
        CallObjectSlot<void(uint32_t, uint32_t)>(c, FxSlot(c, owner(), kFxSlotRender), 8,
                                                 1u << (uint32_t(n.current) & 31));
      break;
    case 2: {
      // The result is ignored because a particle comes out on every update, not just on a step.
      // The margin of 1 keeps current + 1 inside the range: with first 2 and end 5, current takes
      // 2 and 3, and the last glide runs from 3 to 4.
      AdvanceCycle(n, kCycleGlideSteps, 1);
      const double f = fpu::Round(c, double(n.substep) * kCycleGlideStep());
      guest::StackFrame frame(c);
      auto a = frame.New<Vec3f>();
      auto b = frame.New<Vec3f>();
      kGetNodeWorldPosition(c, owner(), n.current, a.address);
      kGetNodeWorldPosition(c, owner(), n.current + 1, b.address);
      EmitParticleStill(c, kNodeCycleGlideTemplate, FxAddScaled(c, *a, FxDifference(c, *b, *a), f));
      break;
    }
    default:
      break;
  }
  return true;
}
GUEST_ROUTINE(0x26020, NodeCycleComponent::Update, Thiscall);

}  // namespace components
