// The node outline's update and draw.

#include "title/components/node_outline_component.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/math/matrix.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Update only tests this against zero; the value itself enters no calculation.
constexpr guest::Global<uint32_t, 0x453A60> kOutlineAltCloudCharacter;
constexpr guest::Global<uint32_t, 0x2C2FC8> kOutlineGlowTexture;
// An address, not a value: OutlineNodePoint reads the three floats there on every call and passes
// them on as the point to place.
constexpr uint32_t kOutlineZeroVector = 0x2AFA3C;

constexpr guest::ImageConstant<float, 0x1B4990> kOutlineHeightFraction;
constexpr guest::ImageConstant<float, 0x1B4A68> kOutlineCloudSpread;
constexpr guest::ImageConstant<float, 0x1B4788> kOutlineCloudReach;
constexpr guest::ImageConstant<float, 0x1B5218> kOutlineAltCloudSpread;
constexpr guest::ImageConstant<float, 0x1B58F0> kOutlineAltCloudReach;
constexpr guest::ImageConstant<float, 0x1B47FC> kOutlineCloudSpeed;
// Must stay above zero, because OutlineLine leaves its loop only once t has grown to the end
// value.
constexpr guest::ImageConstant<float, 0x1B4A24> kOutlineLineStep;
constexpr guest::ImageConstant<float, 0x1B3D70> kOutlineLineEnd;
constexpr guest::ImageConstant<float, 0x1B49F4> kOutlineGlowDepth;
constexpr guest::ImageConstant<float, 0x1B58EC> kOutlineGlowSize;

constexpr int kOutlineCloudParticles = 25;

uint32_t OutlineOwner(uint32_t self) { return memory::Ref<NodeOutlineComponent>(self).ownerObject; }

// Asks the owner for its height on every call. Height 8 with fraction 0.5 gives a lift of 4.
double OutlineLift(X86Context& c, uint32_t owner) {
  return fpu::Round(c, FxSlotFloat(c, owner, kFxSlotHeight) * kOutlineHeightFraction());
}

// The owner's attached world position, raised by part of its height.
Vec3f OutlineBase(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  kGetAttachedWorldMatrix(c, owner, m);
  const math::Matrix43& w = memory::Ref<math::Matrix43>(m);
  return {w.m[3][0], w.m[3][1], float(fpu::Round(c, w.m[3][2] + OutlineLift(c, owner)))};
}

// A node's section point, placed with the owner's own pose, moved to the base point and
// lowered again by the lift.
Vec3f OutlineNodePoint(X86Context& c, uint32_t owner, int32_t n, const Vec3f& base) {
  guest::StackFrame frame(c);
  // The order of these owner calls (render, scale, heading, then the model) is checked by a test,
  // so the reads can't be rearranged freely.
  const uint32_t render = FxSlot(c, owner, kFxSlotRender);
  const float scale = float(FxSlotFloat(c, owner, kFxSlotScale));
  auto q = frame.New<Vec3f>();
  const int32_t heading = FxSlotAngle(c, owner, kFxSlotHeading);
  const uint32_t model = FxSlot(c, render, 1);
  const Vec3f origin = memory::Ref<Vec3f>(kOutlineZeroVector);
  core::kModelSectionPointPlaced(c, model, owner + kNodeOutlineOwnerPose, origin.x, origin.y, origin.z, heading, n, q.address,
                       0, 0, scale);
  const Vec3f p = *q;
  // base.z already holds the lift, so a placed z of 7 with base 304 and lift 4 gives 311, then
  // 307. The two steps are rounded separately; merging them could change the last bit.
  const float z = float(fpu::Round(c, double(p.z) + base.z));
  return {float(fpu::Round(c, double(p.x) + base.x)), float(fpu::Round(c, double(p.y) + base.y)),
          float(fpu::Round(c, z - OutlineLift(c, owner)))};
}

// Particles from a towards b, the first always at a.
void OutlineLine(X86Context& c, const Vec3f& a, const Vec3f& b) {
  // d runs from b to a and is subtracted: a.x 10 and b.x 2 give d.x 8, so t = 0.25 lands on 8.
  const Vec3f d = FxDifference(c, a, b);
  float t = 0.0f;
  do {
    EmitParticleStill(c, kNodeOutlineLineTemplate, FxSubScaled(c, a, d, t));
    // The end is tested after the step. Step 0.25 and end 1 give t = 0, 0.25, 0.5 and 0.75, so b
    // itself gets no particle.
    t = float(fpu::Round(c, double(t) + kOutlineLineStep()));
  } while (t < kOutlineLineEnd());
}

}  // namespace

void NodeOutlineComponent::Draw(X86Context& c, uint32_t self) {
  const Vec3f p = OutlineBase(c, OutlineOwner(self));
  audio::kQueueSprite(c, p.x, p.y, p.z, kOutlineGlowDepth(), kOutlineGlowSize(), 250, 190, 50, 72, kOutlineGlowTexture, 0,
                 2);
}
GUEST_ROUTINE(0x25038, NodeOutlineComponent::Draw, Thiscall);

// The base point is taken once and shared by the cloud and all node points of this update. The
// last argument is ignored and the result is true in every case.
bool NodeOutlineComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = OutlineOwner(self);
  const Vec3f p = OutlineBase(c, owner);
  double spread = kOutlineCloudSpread(), reach = kOutlineCloudReach();
  if (kOutlineAltCloudCharacter != 0) spread = kOutlineAltCloudSpread(), reach = kOutlineAltCloudReach();
  for (int i = 0; i < kOutlineCloudParticles; ++i) {
    const Vec3f v = FxScaled(c, FxRandomUnitVector(c), spread);
    // The owner's scale enters the velocity once but the offset twice. With spread 2, reach 3 and
    // scale 2, a unit component of 0.25 becomes 1 here and 1 * 3 * 2 = 6 as offset.
    const Vec3f v2 = FxScaled(c, v, FxSlotFloat(c, owner, kFxSlotScale));
    const Vec3f o = FxScaled(c, v2, reach);
    const Vec3f at = FxSum(c, p, FxScaled(c, o, FxSlotFloat(c, owner, kFxSlotScale)));
    // Velocity and offset share one direction, so a negative speed factor sends the particles back
    // towards the base point.
    EmitParticle(c, kNodeOutlineCloudTemplate, at, FxScaled(c, v2, kOutlineCloudSpeed()));
  }
  const NodeOutlineComponent& n = memory::Ref<NodeOutlineComponent>(self);
  for (const auto& pair : n.pairs) {
    const Vec3f a = OutlineNodePoint(c, owner, pair[0], p);
    const Vec3f b = OutlineNodePoint(c, owner, pair[1], p);
    OutlineLine(c, a, b);
  }
  // The first node is joined to the second and to the third; those two are not joined to each
  // other.
  for (const auto& triple : n.triples) {
    const Vec3f a = OutlineNodePoint(c, owner, triple[0], p);
    const Vec3f toC = OutlineNodePoint(c, owner, triple[1], p);
    const Vec3f toB = OutlineNodePoint(c, owner, triple[2], p);
    OutlineLine(c, a, toC);
    OutlineLine(c, a, toB);
  }
  return true;
}
GUEST_ROUTINE(0x250C9, NodeOutlineComponent::Update, Thiscall);

}  // namespace components
