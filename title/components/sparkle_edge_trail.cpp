/*
 * Carries out the per-frame work of components that scatter sparkles around an owner's nodes,
 * watch its channel modes, or lay trail points beside it. Each routine first turns the component's
 * handle into the owner's address. The three updates return true to go on and false once they have
 * deleted their own component, after which it must not be touched. Both sparkle updates share one
 * emitter and alternate between two particle definitions, while the channel sparkle and the
 * channel watch share one test of the owner's mode.
 */
#include "title/components/sparkle_edge_trail.h"

#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/data_holder_components.h"
#include "title/components/hero_state_components.h"
#include "title/components/ring_and_trail_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kSparkleOddDef = 0x2AF1A0;
constexpr uint32_t kSparkleEvenDef = 0x2AF1F8;
constexpr uint32_t kSparkleStill = 0x2AFA3C;
constexpr guest::ImageConstant<float, 0x1B4954> kSparkleRandomScale;
constexpr guest::ImageConstant<float, 0x1B59A4> kChannelSparkleRange;
constexpr guest::ImageConstant<float, 0x1B4944> kChannelSparkleMinimum;
constexpr int32_t kChannelSparklePasses = 4;
constexpr int32_t kChannelSparkleFirstNode = 2;
constexpr int32_t kChannelSparkleSecondNode = 3;

// The owner's channel modes: its byte +978, or mode 8 in one of its three mode words, or
// mode 6 with its word +1420 at 2.
constexpr uint32_t kChannelByte = 978;
// The three words are not in address order: B lies after C.
constexpr uint32_t kChannelModeWord = 1872;
constexpr uint32_t kChannelModeWordB = 1880;
constexpr uint32_t kChannelModeWordC = 1876;
constexpr uint32_t kChannelSubModeWord = 1420;

constexpr uint32_t kEdgeTrailMotionSlot = 34;
constexpr uint32_t kEdgeTrailVelocitySlot = 5;

uint32_t SparkleOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

// Mode 8 counts in any of the three words, but mode 6 counts only in the first, and only with the
// sub-mode at 2. A 6 in word B or C does not qualify.
bool SparkleOwnerInChannelMode(uint32_t owner) {
  const int32_t mode = int32_t(memory::Load32(owner + kChannelModeWord));
  return memory::Load8(owner + kChannelByte) != 0 || mode == 8 ||
         int32_t(memory::Load32(owner + kChannelModeWordB)) == 8 ||
         int32_t(memory::Load32(owner + kChannelModeWordC)) == 8 ||
         (mode == 6 && int32_t(memory::Load32(owner + kChannelSubModeWord)) == 2);
}

// Passes count from 0, so the even definition comes first and a single pass uses it alone.
uint32_t SparkleDef(int32_t i) { return (i & 1) ? kSparkleOddDef : kSparkleEvenDef; }

// One particle at the node's point moved by a random unit vector times r.
void SparkleEmitAroundNode(X86Context& c, uint32_t owner, int32_t node, double r, uint32_t def) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto u = frame.New<Vec3f>();
  // Fills p with the node's point, which is then overwritten with the moved one. As u has unit
  // length, the particle sits at distance r from the node, give or take rounding.
  core::kGetNodePoint(c, p.address, owner, node);
  kRandomUnitVector(c, u.address);
  *p = {float(fpu::Round(c, double(p->x) + float(fpu::Round(c, double(u->x) * r)))),
        float(fpu::Round(c, double(p->y) + float(fpu::Round(c, double(u->y) * r)))),
        float(fpu::Round(c, double(p->z) + float(fpu::Round(c, double(u->z) * r))))};
  script::kEmit(c, def, p.address, kSparkleStill, 0.0f);
}

// Keeps the low 16 bits, so a draw is a whole number from 0 to 65535.
double SparkleDraw(X86Context& c) { return double(math::kRandomNext(c) & 0xFFFF); }

}  // namespace

bool NodeSparkleComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  RangeComponent& k = memory::Ref<RangeComponent>(self);
  if (k.endless == 0) {
    // Counted down before the test, so a duration of 2 gives two updates that emit and a third
    // that deletes; a duration of 0 deletes on the first. A nonzero endless skips the count
    // altogether.
    k.duration -= 1;
    if (k.duration < 0) {
      DeleteComponent(c, self);
      return false;
    }
  }
  const uint32_t owner = SparkleOwner(c, self);
  // The component is looked up afresh on each pass, so the count, range and node are current ones.
  // A count of 0 or less emits nothing, yet the component stays.
  for (int32_t i = 0; i < int32_t(memory::Ref<RangeComponent>(self).valueA); ++i) {
    const RangeComponent& s = memory::Ref<RangeComponent>(self);
    // A draw of 0 gives exactly start, and larger draws move away from it in proportion to span.
    const double r =
        fpu::Round(c, fpu::Round(c, fpu::Round(c, SparkleDraw(c) * s.span) * kSparkleRandomScale()) + s.start);
    SparkleEmitAroundNode(c, owner, int32_t(memory::Ref<RangeComponent>(self).index), r, SparkleDef(i));
  }
  return true;
}
GUEST_ROUTINE(0x278B5, NodeSparkleComponentUpdate, Thiscall);

bool ChannelSparkleComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = SparkleOwner(c, self);
  // Either a cleared flag bit 0 or an owner that has left its channel modes ends the component,
  // before anything is emitted in that update.
  if (!(memory::Ref<HeroStateFlagComponent>(self).flags & 1) || !SparkleOwnerInChannelMode(owner)) {
    DeleteComponent(c, self);
    return false;
  }
  for (int32_t i = 0; i < kChannelSparklePasses; ++i) {
    // One distance is drawn per pass and used at both nodes, while each emit call draws its own
    // direction. Four passes make eight particles an update, two of each definition at each node.
    const double r = fpu::Round(c, fpu::Round(c, SparkleDraw(c) * kChannelSparkleRange()) + kChannelSparkleMinimum());
    SparkleEmitAroundNode(c, owner, kChannelSparkleFirstNode, r, SparkleDef(i));
    SparkleEmitAroundNode(c, owner, kChannelSparkleSecondNode, r, SparkleDef(i));
  }
  return true;
}
GUEST_ROUTINE(0x28CEC, ChannelSparkleComponentUpdate, Thiscall);

bool ChannelWatchComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = SparkleOwner(c, self);
  // The same condition as the channel sparkle's, turned round: the component does nothing but live
  // as long as it holds.
  if ((memory::Ref<HeroStateFlagComponent>(self).flags & 1) && SparkleOwnerInChannelMode(owner)) return true;
  DeleteComponent(c, self);
  return false;
}
GUEST_ROUTINE(0x28F05, ChannelWatchComponentUpdate, Thiscall);

void ChannelWatchComponentDraw(X86Context& c) {
  // Bound as a raw routine, so the component is taken straight from ecx instead of from a typed
  // parameter.
  const uint32_t owner = SparkleOwner(c, c.ecx);
  const uint32_t draw = memory::Load32(owner + kOwnerDrawObject);
  // The draw object has to be in ecx before the jump, since the target takes its this pointer
  // there.
  c.ecx = draw;
  // A jump and not a call: the stack is left as the caller set it, so the draw method finds the
  // caller's arguments and returns directly to it.
  dispatch::JumpIndirect(c, core::VirtualSlot(draw, kDrawObjectDrawSlot));
}
GUEST_ROUTINE(0x28EF0, ChannelWatchComponentDraw, guest::Raw);

// EdgeTrailComponent::AddEdgePoints: one point pair level with the owner, on both sides of it
// across its direction of motion. An owner standing still gives no direction, and no pair.
void FollowTrailComponent::AppendPoint(X86Context& c, uint32_t self) {
  const uint32_t owner = SparkleOwner(c, self);
  float w = memory::Ref<FollowTrailComponent>(self).sideWidth;
  // A negative width means the owner's own draw radius, a byte and so 0 to 255. A width of exactly
  // 0 is kept as given.
  if (w < 0.0f) w = float(memory::Load8(owner + offsetof(core::GameObject, drawRadius)));
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  auto unit = frame.New<Vec3f>();
  // Two steps: the owner's slot gives its motion object, and that object's slot writes the
  // velocity into v.
  const uint32_t motion = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kEdgeTrailMotionSlot);
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, motion, kEdgeTrailVelocitySlot, v.address);
  if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f) return;
  math::kVec3fNormalize(c, v.address, unit.address);
  const Vec3f s{float(fpu::Round(c, double(v->y) * w)), float(fpu::Round(c, -double(v->x) * w)), 0.0f};
  const Vec3f p = memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  const FollowTrailComponent& t = memory::Ref<FollowTrailComponent>(self);
  // The point on the minus side goes first, then the one on the plus side, then the weight.
  // Swapping the pairs would swap the trail's two edges.
  kAddTrailPoint(c, t.trail, float(fpu::Round(c, double(p.x) - s.x)), float(fpu::Round(c, double(p.y) - s.y)),
                     float(fpu::Round(c, double(p.z) - s.z)), float(fpu::Round(c, double(p.x) + s.x)),
                     float(fpu::Round(c, double(p.y) + s.y)), float(fpu::Round(c, double(p.z) + s.z)),
                     t.pointWeight);
}
GUEST_ROUTINE(kFollowTrailAppendPointAt, FollowTrailComponent::AppendPoint, Thiscall);

}  // namespace components
