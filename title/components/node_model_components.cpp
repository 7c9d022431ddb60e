// The node model components' per-frame draw.

#include "title/components/node_model_components.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/components/owner_effect_calls.h"
#include "title/math/matrix.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using math::Vec3f;

namespace {

constexpr guest::ImageConstant<float, 0x1B4990> kNodeModelHeightBlend;
constexpr uint32_t kNodeModelZeroVector = 0x2AFA3C;
constexpr int32_t kNodeModelNode = 9;
constexpr int32_t kNodeModelHeading = -0x4000;
constexpr uint32_t kNodeModelColour = 0x64646464;

// Byte offsets from the start of a component, which let one routine serve both record layouts.
struct NodeModelLayout {
  uint32_t point, model, record;
};

void DrawNodeModel(X86Context& c, uint32_t self, const NodeModelLayout& at) {
  auto owner = [&c, self] { return FxOwner(c, self); };
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  // The owner's world transform: through the parent's attachment point while it hangs on one.
  const uint32_t handle = FxSlot(c, FxSlot(c, owner(), kFxSlotAttachment), 5);
  // The handle is the address of a word that holds 0 while there is no parent. Either branch fills
  // m, which everything below builds on.
  if (memory::Load32(handle) != 0)
    CallObjectSlot<void(uint32_t, uint32_t)>(c, FxSlot(c, core::kObjectHandleGet(c, handle), kFxSlotMount), 11, m);
  else
    kGetAttachedWorldMatrix(c, owner(), m);

  // Node 9 in the model's own frame.
  auto z = frame.New<Vec3f>();
  const uint32_t pose = FxSlot(c, FxSlot(c, FxSlot(c, owner(), kFxSlotModel), 7), 10);
  const uint32_t record = FxSlot(c, FxSlot(c, owner(), kFxSlotRender), 1);
  const Vec3f origin = memory::Ref<Vec3f>(kNodeModelZeroVector);
  core::kModelNodePointPlaced(c, record, origin.x, origin.y, origin.z, kNodeModelHeading, pose, kNodeModelNode, z.address, 0,
                    1.0f);
  Vec3f p = *z;
  // Half way up to the owner's height, and never below it.
  const double height = FxSlotFloat(c, owner(), kFxSlotHeight);
  // The distance is taken without its sign, so a node above the owner's height is raised as well:
  // node z 11.5 with height 7 and a blend of 0.5 gives 11.5 + 2.25 = 13.75. Each intermediate is
  // rounded by itself, so folding the steps together can change the last bits.
  p.z = float(fpu::Round(c, p.z + fpu::Round(c, kNodeModelHeightBlend() * std::fabs(fpu::Round(c, height - p.z)))));
  const double floor = FxSlotFloat(c, owner(), kFxSlotHeight);
  if (floor > p.z) p.z = float(floor);
  const uint32_t pointAt = self + at.point;
  // The point is transformed in place, so the component ends up holding the transformed offset and
  // not the node's own point. That offset is then added to row 3 of the matrix, while the other
  // rows stay as they were.
  memory::Ref<Vec3f>(pointAt) = p;
  math::kTransformVector(c, pointAt, m, pointAt);
  math::Matrix43& world = memory::Ref<math::Matrix43>(m);
  const Vec3f moved = memory::Ref<Vec3f>(pointAt);
  world.m[3][0] = float(fpu::Round(c, double(world.m[3][0]) + moved.x));
  world.m[3][1] = float(fpu::Round(c, double(world.m[3][1]) + moved.y));
  world.m[3][2] = float(fpu::Round(c, double(world.m[3][2]) + moved.z));

  const uint32_t e = self + at.model;
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, e, 10, kNodeModelColour);
  // The colour is read back from the model object, and that answer is what gets split, low byte
  // first, into 16-bit values. The top byte is dropped: 0x11223344 becomes 0x44, 0x33, 0x22 and a
  // final 0.
  const uint32_t colour = FxSlot(c, e, 9);
  const uint32_t offsets = frame.Alloc(8);
  memory::Store16(offsets, uint16_t(colour & 0xFF));
  memory::Store16(offsets + 2, uint16_t((colour >> 8) & 0xFF));
  memory::Store16(offsets + 4, uint16_t((colour >> 16) & 0xFF));
  memory::Store16(offsets + 6, 0);
  core::kSetDrawColourOffsets(c, offsets);

  // These calls are kept in separate statements because C++ does not fix the order in which
  // arguments are evaluated. The 64-bit section mask is passed on as its low word, then its high
  // word.
  const uint64_t sections = CallObjectSlot<uint64_t(uint32_t)>(c, e, 5);
  const Vec3f position = memory::Ref<Vec3f>(FxSlot(c, owner(), kFxSlotPosition));
  const uint32_t second = FxSlot(c, e, 3);
  const uint32_t drawn = FxSlot(c, e, 1);
  // The record is passed by address, self + at.record, not by value.
  core::kDrawModel(c, drawn, second, position.x, position.y, position.z, 0, m, self + at.record, uint32_t(sections),
               uint32_t(sections >> 32));
  core::kLoadDrawSettings(c);
}

}  // namespace

void NodeModelComponent::Draw(X86Context& c, uint32_t self) {
  DrawNodeModel(c, self,
                {offsetof(NodeModelComponent, point), offsetof(NodeModelComponent, model),
                 offsetof(NodeModelComponent, modelRecord)});
}
GUEST_ROUTINE(0x23304, NodeModelComponent::Draw, guest::Thiscall);

void NodeModelComponentB::Draw(X86Context& c, uint32_t self) {
  DrawNodeModel(c, self,
                {offsetof(NodeModelComponentB, point), offsetof(NodeModelComponentB, model),
                 offsetof(NodeModelComponentB, modelRecord)});
}
GUEST_ROUTINE(0x23735, NodeModelComponentB::Draw, guest::Thiscall);

}  // namespace components
