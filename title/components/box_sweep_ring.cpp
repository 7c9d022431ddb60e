// The box sweep's per-step operation: the box grows, a ring of 24 trail pairs is drawn around
// the owner at its half size with one particle per segment, and what the box now reaches is
// hurt.

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/box_sweep_damage.h"
#include "title/components/effect_support.h"
#include "title/components/model_sample_components.h"
#include "title/core/game_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int32_t kRingAngleStep = 2730;
constexpr uint32_t kRingAngleRange = 65534;
constexpr int32_t kRingWidth = 400;
constexpr int32_t kRingBands = 4;
constexpr int32_t kRingAlpha = 255;
constexpr uint32_t kRingColour = 0xFF7864FF;

// A point of the ring at radius r and the angle whose cosine and sine are given, moved to the
// owner's position (read afresh) and lifted to the ring's height.
math::Vec3f RingPoint(X86Context& c, uint32_t self, double r, double cosine, double sine) {
  math::Vec3f p{float(fpu::Round(c, r * cosine)), float(fpu::Round(c, r * sine)), 0.0f};
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  const math::Vec3f at = memory::Ref<math::Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(
      c, core::VirtualSlot(owner, core::kSlotPosition), owner));
  p.x = float(fpu::Round(c, double(p.x) + at.x));
  p.y = float(fpu::Round(c, double(p.y) + at.y));
  p.z = float(fpu::Round(c, double(p.z) + at.z));
  return p;
}

float Lifted(const X86Context& c, float z) { return float(fpu::Round(c, double(z) + kSweepRingHeight())); }

}  // namespace

bool BoxSweepDamageComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  BoxSweepDamageComponent& grown = memory::Ref<BoxSweepDamageComponent>(self);
  grown.halfSize = float(fpu::Round(c, double(grown.halfSize) + kSweepRingStep()));
  const double r = grown.halfSize;
  for (uint32_t k = 0; k < kBoxSweepRingSegments; ++k) {
    const int32_t a = int32_t(k) * kRingAngleStep;
    const int32_t b = int32_t(k + 1) * kRingAngleStep;
    uint32_t q = math::kRandomNext(c) & 0xFFFF;
    if (q >= kRingAngleRange) q -= kRingAngleRange;
    const double sinB = math::kSinAngle16(c, b), cosB = math::kCosAngle16(c, b);
    const double sinA = math::kSinAngle16(c, a), cosA = math::kCosAngle16(c, a);
    const double sinQ = math::kSinAngle16(c, int32_t(q)), cosQ = math::kCosAngle16(c, int32_t(q));
    math::Vec3f p1 = RingPoint(c, self, r, cosB, sinB);
    math::Vec3f p0 = RingPoint(c, self, r, cosA, sinA);
    math::Vec3f pq = RingPoint(c, self, r, cosQ, sinQ);
    p1.z = Lifted(c, p1.z);
    p0.z = Lifted(c, p0.z);
    pq.z = Lifted(c, pq.z);
    const uint32_t pair = memory::Ref<BoxSweepDamageComponent>(self).slots[k];
    if (kIsTrailPairActive(c, pair)) {
      kMoveTrailPair(c, pair, p1.x, p1.y, p1.z, p0.x, p0.y, p0.z, kRingAlpha, kRingWidth);
    } else {
      const uint32_t fresh = kCreateTrailPair(c, p1.x, p1.y, p1.z, p0.x, p0.y, p0.z, kRingWidth, kRingBands,
                                                  kRingTrailParamA(), kParamW1(), kRingColour);
      memory::Ref<BoxSweepDamageComponent>(self).slots[k] = fresh;
    }
    EmitParticleStill(c, kRingEffectDef, pq);
  }
  DamageInBox(c, self);
  const BoxSweepDamageComponent& now = memory::Ref<BoxSweepDamageComponent>(self);
  if (now.halfSize >= now.maxHalfSize) DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(kBoxSweepUpdateAt, BoxSweepDamageComponent::Update, Thiscall);

}  // namespace components
