// Object transforms and the small geometry routines over objects.

#include "title/world/object_transforms.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/math/matrix.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using math::Vec3f;

// Upper bound for the search over activation points, and its answer when there are none.
constexpr guest::ImageConstant<float, 0x1C1BCC> kViewDistanceStart;
constexpr guest::ImageConstant<float, 0x1C1BC8> kTurnLimitScale;
constexpr guest::ImageConstant<float, 0x1B4F10> kTurnGain;
constexpr guest::ImageConstant<double, 0x1C1BC0> kTurnDamping;

// Slots 1, 3 and 4 are asked of the member behind kSlotHitPoints, which holds the turn state.
constexpr uint32_t kTurnMaximumSlot = 1;
constexpr uint32_t kTurnRateSlot = 3;
constexpr uint32_t kSetTurnRateSlot = 4;
constexpr uint32_t kTransformsPoseSlot = 7;
constexpr uint32_t kTransformsPoseMatrixSlot = 10;
constexpr uint32_t kParentMatrixSlot = 11;

// The attachment is asked afresh for each of its answers.
bool HangsOnParent(X86Context& c, uint32_t object) {
  // Either answer is enough; the second question is put only when the first is 0.
  if (WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, object, kSlotAttachment), kAttachmentAttached)) return true;
  return WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, object, kSlotAttachment), kAttachmentHangs) != 0;
}

// The model and the pose matrix the node routines start from.
void NodeInModel(X86Context& c, uint32_t object, int32_t node, uint32_t outPoint, uint32_t outDirection) {
  const uint32_t model = WorldMember(c, WorldMember(c, object, kSlotRenderPart), kPartModel);
  const uint32_t pose = WorldMember(c, WorldMember(c, WorldMember(c, object, kSlotMemberE), kTransformsPoseSlot), kTransformsPoseMatrixSlot);
  core::kModelNodePoint(c, model, pose, node, outPoint, outDirection);
}

}  // namespace

void GetAttachedWorldMatrix(X86Context& c, uint32_t object, uint32_t out) {
  // A hanging object takes its matrix from the parent's link member; its own position, heading and
  // scale are not read.
  if (HangsOnParent(c, object)) {
    const uint32_t handle = WorldMember(c, WorldMember(c, object, kSlotAttachment), kAttachmentParentHandle);
    const uint32_t parent = core::kObjectHandleGet(c, handle);
    WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, parent, kSlotLink), kParentMatrixSlot, out);
    return;
  }
  const Vec3f p = WorldPosition(c, object);
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
  const float scale = float(WorldSlot<double(uint32_t)>(c, object, kSlotScale));
  // Headings are 16-bit with 0x10000 for a full turn, so this adds a quarter: 0x1234 becomes
  // 0x5234. The sum is made in 32 bits, so 0xF000 gives 0x13000 and is not wrapped here.
  math::kSetRotationZScale(c, out, p.x, p.y, p.z, int32_t(heading) + 0x4000, scale);
}
GUEST_ROUTINE(0xCFB57, GetAttachedWorldMatrix, Cdecl);

void GetNodeWorldPosition(X86Context& c, uint32_t object, int32_t node, uint32_t out) {
  // Written first so that a node outside the range still leaves a usable answer, the object's
  // position.
  memory::Ref<Vec3f>(out) = WorldPosition(c, object);
  if (node < 0 || node >= kModelNodeCount) return;
  NodeInModel(c, object, node, out, 0);
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  GetAttachedWorldMatrix(c, object, m);
  // Transforms in place: out holds the model-space point before the call and the world point after
  // it. With scale 2, no rotation and position (4, 5, 6), (5, 6, 7) becomes (14, 17, 20).
  math::kTransformPoint(c, out, m, out);
}
GUEST_ROUTINE(0xCFBF0, GetNodeWorldPosition, Cdecl);

void GetNodeWorldPoints(X86Context& c, uint32_t object, int32_t node, uint32_t outPoint, uint32_t outDirection) {
  memory::Ref<Vec3f>(outPoint) = WorldPosition(c, object);
  memory::Ref<Vec3f>(outDirection) = {0, 0, 0};
  if (node < 0 || node >= kModelNodeCount) return;
  NodeInModel(c, object, node, outPoint, outDirection);
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  GetAttachedWorldMatrix(c, object, m);
  // The point needs the translation, so it must be transformed before the matrix's last row is
  // cleared for the direction. The direction keeps the scale and is not normalised here.
  math::kTransformPoint(c, outPoint, m, outPoint);
  memory::FillGuest(m + 36, 0, 12);  // rotation and scale only for the direction
  math::kTransformPoint(c, outDirection, m, outDirection);
}
GUEST_ROUTINE(0xCFC81, GetNodeWorldPoints, Cdecl);

// Negative when the two overlap: centres 5 apart with radii 2 and 4 give -1. The radii are summed
// and rounded before the subtraction, and changing that order can change the last bits.
double ObjectSurfaceDistance(X86Context& c, uint32_t a, uint32_t b) {
  const double d = math::kVec3Distance(c, WorldMember(c, a, kSlotPosition), WorldMember(c, b, kSlotPosition));
  const double ra = WorldSlot<double(uint32_t)>(c, a, kSlotRadius);
  const double rb = WorldSlot<double(uint32_t)>(c, b, kSlotRadius);
  return fpu::Round(c, d - fpu::Round(c, ra + rb));
}
GUEST_ROUTINE(0xCE542, ObjectSurfaceDistance, Cdecl);

double DistanceSquaredToViewPoint(X86Context& c, uint32_t object) {
  const uint32_t position = WorldMember(c, object, kSlotPosition);
  // When this flag is set, the single view point decides alone and the activation points are
  // ignored.
  if (core::ActivateByViewPoint != 0) return math::kVec3DistanceSquared(c, position, core::kViewPoint);
  double best = kViewDistanceStart();
  for (int32_t i = 0; i < core::ActivationPointCount; ++i) {
    // Points lie 12 bytes apart, three floats each. The result stays squared, so compare it with
    // squared ranges.
    const double d = math::kVec3DistanceSquared(c, position, core::kActivationPoints + 12 * uint32_t(i));
    if (d < best) best = d;
  }
  return best;
}
GUEST_ROUTINE(0xCFAD3, DistanceSquaredToViewPoint, Cdecl);

uint32_t ObjectTurnTowards(X86Context& c, uint32_t object, uint32_t point) {
  const uint32_t turn = WorldMember(c, object, kSlotHitPoints);
  const double limit = fpu::Round(c, WorldSlot<double(uint32_t)>(c, turn, kTurnMaximumSlot) * kTurnLimitScale());
  // The limit is a whole number of angle units: a maximum of 300 with scale 2 allows 600 either
  // way.
  const int32_t maxTurn = fpu::Truncate(limit);
  const Vec3f p = WorldPosition(c, object);
  const Vec3f& target = memory::Ref<Vec3f>(point);
  const float dy = float(fpu::Round(c, double(target.y) - p.y));
  const float dx = float(fpu::Round(c, double(target.x) - p.x));
  const int32_t a = int32_t(math::kAtan2Angle16(c, dy, dx));
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
  // Narrowing to 16 bits picks the shorter way round: angle 0x0100 from heading 0xFF00 gives 512,
  // not -65024.
  const int16_t d = int16_t(a - heading);
  const uint16_t rate = WorldSlot<uint16_t(uint32_t)>(c, WorldMember(c, object, kSlotHitPoints), kTurnRateSlot);
  // The rate arrives unsigned, so a negative one such as 0xFFF0 enters as 65520. Only the low 16
  // bits of s carry the signed value, which is why it is narrowed before damping and before each
  // comparison.
  int32_t s = int32_t(rate) - WorldTruncate32(fpu::Round(c, double(d) * kTurnGain()));
  // With gain 0.5 and damping 0.25, d = 256 from rest gives s = -128, and taking away half of that
  // leaves -64.
  s -= WorldTruncate32(fpu::Round(c, double(int16_t(s)) * std::sqrt(kTurnDamping())));
  const int16_t limitHigh = int16_t(maxTurn), limitLow = int16_t(-maxTurn);
  if (int16_t(s) > limitHigh)
    s = maxTurn;
  else if (int16_t(s) < limitLow)
    s = -maxTurn;
  // The unclamped value keeps its upper bits, so both the member and the caller should read the
  // low 16 bits as signed.
  WorldSlot<void(uint32_t, int32_t)>(c, WorldMember(c, object, kSlotHitPoints), kSetTurnRateSlot, s);
  return uint32_t(s);
}
GUEST_ROUTINE(0xCF9FC, ObjectTurnTowards, Cdecl);

// Exact float comparison without tolerance: 0 equals -0, and a NaN makes the answer 0 even for a
// vector compared with itself.
uint32_t Vec3Equal(uint32_t self, uint32_t other) {
  const Vec3f& a = memory::Ref<Vec3f>(self);
  const Vec3f& b = memory::Ref<Vec3f>(other);
  return (a.x == b.x && a.y == b.y && a.z == b.z) ? 1 : 0;
}
GUEST_ROUTINE(0xCDB91, Vec3Equal, guest::Thiscall);

}  // namespace world
