// Power 5: the reaching line. The hero's hand (node 9 of its model) sends a line straight
// ahead that grows to a fixed reach, seizes the first object it meets, knocks it back once and
// damages it every 15 ticks while it holds; after 60 updates the held power drains energy.

#include "title/powers/power05.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;
using U = uint32_t;

constexpr Entry<kDescriptorConstructAt, Thiscall,
                uint32_t(uint32_t self, uint32_t id, int32_t heroIndex, uint32_t keyName, uint32_t nameB, uint32_t nameC)>
    kP5DescriptorConstruct;
constexpr Entry<kInstanceConstructAt, Thiscall,
                uint32_t(uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor, uint8_t start)>
    kP5InstanceConstruct;
constexpr Entry<kInstanceDestructAt, Thiscall, void(uint32_t self)> kP5InstanceDestruct;
constexpr Entry<kRandomFloatAt, guest::Conv<guest::kResultXmm0>, float()> kP5GlobalRandomFloat;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP5OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP5OperatorDelete;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP5GetStateMask;
constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kP5FindPackItem;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kP5ReleaseLinks;
constexpr Entry<0x56A71, Cdecl,
                void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                     uint32_t outPoint, uint32_t outDir, float scale)>
    kP5ModelNodeMatrixRotated;
constexpr Entry<0x179A0, Thiscall, uint32_t(uint32_t object, uint32_t out)> kP5DirectionFromAngle16;
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kP5Normalize;
constexpr Entry<0x1455F, Cdecl, uint32_t(uint32_t player, uint32_t clip, float blend, uint32_t flags)> kP5PushBlended;
constexpr Entry<0x6C560, Cdecl, void(int32_t handle)> kP5StopSound;
constexpr Entry<0x29B22, Thiscall, void(uint32_t self)> kP5AnimChannelReset;
constexpr Entry<0x13C94, Thiscall, uint32_t(uint32_t handle, uint32_t target)> kP5HandleInitFrom;
constexpr Entry<0xD0246, Cdecl, void(uint32_t handle, uint32_t target)> kP5HandleSet;
constexpr Entry<0x2BEB9, Thiscall, uint32_t(uint32_t self)> kP5ParticleGroupRef;
constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)> kP5Reinit;
constexpr Entry<0x75087, Thiscall,
                void(uint32_t self, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                     uint32_t cc, uint32_t unused, uint32_t kind)>
    kP5InitQuadRecord;
constexpr Entry<0x50E28, Cdecl, uint32_t(uint32_t node)> kP5UnlinkListNode;
constexpr Entry<0x50E21, Thiscall, uint32_t(uint32_t node)> kP5ListNodeUnlink;

constexpr uint32_t kP5KeyName = 0x1BE28C, kP5NameB = 0x1BE294, kP5NameC = 0x1BE2A8;
constexpr uint32_t kP5AnimationNames = 0x1E3D20;  // two rows of (construction, start)
constexpr uint32_t kP5GatherA = 0x44CAD8, kP5GatherB = 0x44CB88, kP5Marker = 0x44CCE8;
constexpr guest::ImageConstant<float, 0x1BE1CC> kP5Reach;
constexpr guest::ImageConstant<float, 0x1B49C0> kP5AnimationBlend;
constexpr guest::ImageConstant<float, 0x1B4948> kP5QuadSize;
constexpr guest::ImageConstant<float, 0x1B4944> kP5Spread;
constexpr guest::ImageConstant<float, 0x1B3D70> kP5One;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP5GatherASize0;
constexpr guest::ImageConstant<float, 0x1B4994> kP5GatherASize1;
constexpr guest::ImageConstant<float, 0x1B4FF4> kP5GatherBSize0;
constexpr guest::ImageConstant<float, 0x1B49F4> kP5GatherBSize1;
constexpr guest::ImageConstant<float, 0x1B4A68> kP5MarkerSize;

constexpr uint32_t kP5NoGrabBit = 0x100000;
constexpr uint32_t kP5OwnerPositionSlot = 1;
constexpr uint32_t kP5OwnerHeadingSlot = 3;
constexpr uint32_t kP5OwnerRenderPartSlot = 38;
constexpr uint32_t kP5RenderPartModelSlot = 1;
constexpr uint32_t kP5ComponentListSlot = 41;
constexpr uint32_t kP5FindComponentSlot = 2;
constexpr uint32_t kP5AnimChannelType = 0x1DDF4C;
constexpr uint32_t kP5ResourceRecord = 608;
constexpr uint32_t kP5AnimationPlayer = 164;
constexpr int32_t kP5HandNode = 9;

Power05Instance& P5(uint32_t self) { return memory::Ref<Power05Instance>(self); }

uint32_t P5Item(X86Context& c, uint32_t owner, uint32_t name) {
  return kP5FindPackItem(c, memory::Load32(memory::Load32(owner + kP5ResourceRecord)), name, 1);
}

// The owner's animation of a row of the name table: its variant byte picks the row.
uint32_t P5RowAnimation(X86Context& c, uint32_t owner, uint32_t word) {
  const uint32_t row = memory::Load8(owner + kHeroVariant);
  return P5Item(c, owner, memory::Load32(kP5AnimationNames + 8 * row + 4 * word));
}

// Node 9 of the owner's model, placed at its position and heading.
void P5HandPoint(X86Context& c, uint32_t self) {
  const uint32_t owner = Instance(self).owner;
  const uint32_t part = PowerCallSlot(c, owner, kP5OwnerRenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP5RenderPartModelSlot);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP5OwnerPositionSlot));
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP5OwnerHeadingSlot));
  kP5ModelNodeMatrixRotated(c, model, at.x, at.y, at.z, heading, owner + kP5AnimationPlayer, kP5HandNode,
                            self + offsetof(Power05Instance, hand), 0, 1.0f);
}

// The owner's channel component, reset when it has one.
void P5ResetChannel(X86Context& c, uint32_t owner) {
  const uint32_t list = PowerCallSlot(c, owner, kP5ComponentListSlot);
  const uint32_t channel = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(list, kP5FindComponentSlot), list, kP5AnimChannelType);
  if (channel != 0) kP5AnimChannelReset(c, channel);
}

// The gathering templates at a brightness (100 at construction).
void P5ReinitGather(X86Context& c, uint32_t alpha) {
  kP5Reinit(c, kP5GatherA, 200, 50, 50, alpha, 200, 50, 50, U(-64), kP5GatherASize0(), kP5GatherASize1(), 0.0f, 1, 1,
            8, 0);
  kP5Reinit(c, kP5GatherB, 200, 50, 50, alpha, 200, 50, 50, U(-64), kP5GatherBSize0(), kP5GatherBSize1(), 0.0f, 0, 1,
            8, 0);
}

}  // namespace

uint32_t Power05::Construct(X86Context& c, uint32_t self) {
  kP5DescriptorConstruct(c, self, 5, 0, kP5KeyName, kP5NameB, kP5NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower05Vtable;
  d.flags[0] = 1;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower05ConstructAt, Power05::Construct, guest::Thiscall);

uint32_t Power05::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = kP5OperatorNew(c, sizeof(Power05Instance));
  if (at == 0) return 0;
  return Power05Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower05CreateInstanceAt, Power05::CreateInstance, guest::Thiscall);

uint32_t Power05Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kP5InstanceConstruct(c, self, level, owner, descriptor, 1);
  P5(self).base.vtable = kPower05InstanceVtable;
  P5(self).lineStartTick = state::GameTick;
  kP5HandleInitFrom(c, self + offsetof(Power05Instance, target), 0);
  kP5ParticleGroupRef(c, self + offsetof(Power05Instance, particles));
  Power05Instance& p = P5(self);
  p.heldSound = -1;
  p.hand = p.endBase = p.marker = p.facing = p.line = {};
  p.quadNode[0] = p.quadNode[1] = 0;
  p.quadBytes[0] = p.quadBytes[1] = 0;
  P5ReinitGather(c, 100);
  kP5Reinit(c, kP5Marker, 255, 0, 0, 26, 200, 20, 10, 26, kP5MarkerSize(), kP5MarkerSize(), 0.0f, 0, 0, 6, 0);
  P5(self).base.word36 = state::GameTick;
  P5(self).base.kind = 8;

  const uint32_t animation = P5RowAnimation(c, owner, 0);
  if (animation != 0) kP5PushBlended(c, owner + kP5AnimationPlayer, animation, kP5AnimationBlend(), 0x806);

  P5HandPoint(c, self);
  {
    Power05Instance& q = P5(self);
    q.handHeight = q.endHeight = q.freeHeight = q.heldHeight = q.hand.z;
    q.extension = 0.0f;
  }
  guest::StackFrame frame(c);
  const uint32_t facing = frame.Alloc(12);
  kP5DirectionFromAngle16(c, owner, facing);
  const double reach = fpu::Round(c, double(kP5Reach()) * double(P5(self).extension));
  P5(self).endBase = PowerAddScaled(c, P5(self).hand, memory::Ref<Vec3f>(facing), reach);
  P5(self).endBase.z = P5(self).endHeight;

  const Vec3f hand = P5(self).hand;
  kP5InitQuadRecord(c, self + offsetof(Power05Instance, quadNode), hand.x, hand.y, hand.z, kP5QuadSize(), 1.0f, 0, 0,
                    0, 0, 0);
  Power05Instance& r = P5(self);
  r.extensionStep = -9;
  r.heldUpdates = r.freeUpdates = 0;
  r.updates = 0;
  r.maxExtension = 0.0f;
  r.started = 0;
  r.knockedBack = 0;
  return self;
}
GUEST_ROUTINE(kPower05InstanceConstructAt, Power05Instance::Construct, guest::Thiscall);

void Power05Instance::Destruct(X86Context& c, uint32_t self) {
  P5(self).base.vtable = kPower05InstanceVtable;
  P5ResetChannel(c, Instance(self).owner);
  if (P5(self).heldSound >= 0) {
    kP5StopSound(c, P5(self).heldSound);
    P5(self).heldSound = -1;
  }
  const uint32_t node = self + offsetof(Power05Instance, quadNode);
  kP5UnlinkListNode(c, node);
  kP5ListNodeUnlink(c, node);
  kP5Reinit(c, kP5Marker, 255, 0, 0, 0, 200, 20, 10, 0, kP5MarkerSize(), kP5MarkerSize(), 0.0f, 0, 0, 6, 0);
  kP5ReleaseLinks(c, self + offsetof(Power05Instance, target));
  kP5InstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower05InstanceDestructAt, Power05Instance::Destruct, guest::Thiscall);

uint32_t Power05Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) kP5OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower05InstanceDeletingDestructorAt, Power05Instance::DeletingDestructor, guest::Thiscall);

void Power05Instance::SetTarget(X86Context& c, uint32_t self, uint32_t object) {
  const bool grab = object != 0 && (kP5GetStateMask(c, object) & kP5NoGrabBit) == 0;
  kP5HandleSet(c, self + offsetof(Power05Instance, target), grab ? object : 0);
}
GUEST_ROUTINE(kPower05InstanceSetTargetAt, Power05Instance::SetTarget, guest::Thiscall);

uint32_t PickRandomDirection(X86Context& c, uint32_t out) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  float d[3];
  for (float& x : d) x = kP5GlobalRandomFloat(c) * kP5Spread() - kP5One();
  memory::Ref<Vec3f>(v) = {d[0], d[1], d[2]};
  kP5Normalize(c, v, out);
  return out;
}
GUEST_ROUTINE(kPickRandomDirectionAt, PickRandomDirection, guest::Cdecl);

}  // namespace powers
