// The node trail's per-frame draw.

#include "title/components/node_trail_component.h"

#include "host/runtime/fpu.h"
#include "title/components/owner_effect_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using math::Vec3f;

namespace {

// A factor of 1 would leave the first point where it is and 2 doubles its distance from the
// second. Only the attached path uses it.
constexpr guest::ImageConstant<float, 0x1B5750> kNodeTrailStretch;

void AddNodeTrailPair(X86Context& c, uint32_t self, const Vec3f& a, const Vec3f& b) {
  const NodeTrailComponent& t = memory::Ref<NodeTrailComponent>(self);
  kAddTrailPoint(c, t.trail, a.x, a.y, a.z, b.x, b.y, b.z, t.width);
}

}  // namespace

void NodeTrailComponent::Draw(X86Context& c, uint32_t self) {
  const NodeTrailComponent& t = memory::Ref<NodeTrailComponent>(self);
  const int32_t nodes[2] = {t.firstNode, t.secondNode};
  guest::StackFrame frame(c);
  auto a = frame.New<Vec3f>();
  auto b = frame.New<Vec3f>();
  // Looks the owner up anew at each use; FxNodeWorldPoint gets the lambda itself, not a fixed
  // object.
  auto owner = [&c, self] { return FxOwner(c, self); };
  if (!FxSlotFlag(c, FxSlot(c, owner(), kFxSlotAttachment), 9)) {
    FxNodeWorldPoint(c, owner, nodes[0], a.address);
    FxNodeWorldPoint(c, owner, nodes[1], b.address);
    AddNodeTrailPair(c, self, *a, *b);
    return;
  }
  // In the model's own frame, then through the parent's attachment point.
  for (int i = 0; i < 2; ++i) {
    const uint32_t model = FxSlot(c, FxSlot(c, owner(), kFxSlotRender), 1);
    core::kModelNodePointPlaced(c, model, 0.0f, 0.0f, 0.0f, 0, 0, nodes[i], i == 0 ? a.address : b.address, 0, 1.0f);
  }
  // Four rows of three floats, filled by the parent's mount below.
  const uint32_t m = frame.Alloc(48);
  const uint32_t handle = FxSlot(c, FxSlot(c, owner(), kFxSlotAttachment), 5);
  const uint32_t parent = core::kObjectHandleGet(c, handle);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, FxSlot(c, parent, kFxSlotMount), 11, m);
  auto a1 = frame.New<Vec3f>();
  auto b1 = frame.New<Vec3f>();
  math::kTransformPoint(c, a1.address, m, a.address);
  math::kTransformPoint(c, b1.address, m, b.address);
  const double k = kNodeTrailStretch();
  // The second point is the fixed end: the result is q + (a1 - q) * k. With a1.x 100, q.x 101.5
  // and k 2 that is 101.5 - 3 = 98.5. Equal points stay equal for any finite factor.
  const Vec3f q = *b1;
  AddNodeTrailPair(c, self, FxAddScaled(c, q, FxDifference(c, *a1, q), k), q);
}
GUEST_ROUTINE(0x23E61, NodeTrailComponent::Draw, guest::Thiscall);

}  // namespace components
