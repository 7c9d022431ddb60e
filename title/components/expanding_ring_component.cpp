// The expanding ring's update.

#include "title/components/expanding_ring_component.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/math/entries.h"

namespace components {

using math::Vec3f;

namespace {

constexpr guest::ImageConstant<float, 0x1B4788> kRingLastPullBack;
constexpr guest::ImageConstant<float, 0x1B4944> kRingLastSpeed;
constexpr int32_t kRingFullTurn = 0xFFFE;

// One particle per angle step: at `reach` from the centre, moving outward at `speed`, or
// along the unit direction itself when `speed` is not given.
void EmitRing(X86Context& c, uint32_t self, double reach, const double* speed) {
  const ExpandingRingComponent& r = memory::Ref<ExpandingRingComponent>(self);
  for (int32_t a = 0; a < kRingFullTurn; a += r.angleStep) {
    const double s = math::kSinAngle16(c, a), co = math::kCosAngle16(c, a);
    const Vec3f at = {float(fpu::Round(c, r.centre.x + fpu::Round(c, reach * co))),
                      float(fpu::Round(c, r.centre.y + fpu::Round(c, reach * s))),
                      float(fpu::Round(c, r.centre.z + fpu::Round(c, reach * 0.0)))};
    const Vec3f velocity = speed ? Vec3f{float(fpu::Round(c, *speed * co)), float(fpu::Round(c, *speed * s)),
                                         float(fpu::Round(c, *speed * 0.0))}
                                 : Vec3f{float(co), float(s), 0.0f};
    EmitParticle(c, r.particle, at, velocity);
  }
}

}  // namespace

// Answers 1 on the updates that fire a ring (also when the ring was the last), else 0.
bool ExpandingRingComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  ExpandingRingComponent& r = memory::Ref<ExpandingRingComponent>(self);
  r.counter = int32_t(uint32_t(r.counter) + 1);
  if (r.counter < r.period) return false;
  r.counter = 0;
  EmitRing(c, self, r.radius, nullptr);
  if (r.shrinking) {
    r.radius = float(fpu::Round(c, double(r.radius) - r.step));
    if (r.radius <= 0.0f) DeleteComponent(c, self);
    return true;
  }
  r.radius = float(fpu::Round(c, double(r.radius) + r.step));
  if (r.radius <= r.maximum) return true;
  const double reach = fpu::Round(c, r.radius - fpu::Round(c, kRingLastPullBack() * double(r.step)));
  const double speed = fpu::Round(c, double(r.step) * kRingLastSpeed());
  EmitRing(c, self, reach, &speed);
  DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x25E48, ExpandingRingComponent::Update, guest::Thiscall);

}  // namespace components
