// Particle clouds and the shrinking burst around a component's owner.

#include "title/components/owner_particle_bursts.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/math/entries.h"
#include "title/animation/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr guest::ImageConstant<float, 0x1B4FE8> kCloudRadius;
constexpr guest::ImageConstant<float, 0x1B4990> kCloudAttachedOffsetFactor;
constexpr guest::ImageConstant<float, 0x1B58B4> kShrinkPerCount;
constexpr guest::ImageConstant<float, 0x1B58B0> kShrinkBurstSpeed;
constexpr guest::ImageConstant<float, 0x1B58AC> kShrinkBurstRiseRandom;
constexpr guest::ImageConstant<float, 0x1B4A68> kShrinkBurstRise;
constexpr guest::ImageConstant<float, 0x1B4FD4> kShrinkBurstWander;
constexpr guest::ImageConstant<float, 0x1B3D70> kShrinkFullScale;

constexpr uint64_t kCloudOwnerGone = 0x800000;
constexpr uint64_t kShrinkOwnerHoldsScale = 0x200000;
// Inclusive: a count of 28 still sets the owner's scale, 29 no longer does.
constexpr int32_t kShrinkLastCount = 28;
constexpr int kShrinkBurstSteps = 30;

// Three updates in ten put one particle near the owner, the offset halved (or so) while the
// owner hangs on another object; a second draw picks one of two templates.
void EmitCloudParticle(X86Context& c, uint32_t self, const Vec3f& offset) {
  // The draw is taken modulo 100, so 0 to 29 pass. A failed draw leaves at once, before the owner
  // is asked for anything, and uses up just this one number of the shared random sequence.
  if (int32_t(FxRandom16(c) % 100) >= 30) return;
  const Vec3f p = memory::Ref<Vec3f>(FxSlot(c, FxOwner(c, self), kFxSlotPosition));
  const bool attached = FxSlotFlag(c, FxSlot(c, FxOwner(c, self), kFxSlotAttachment), 9);
  const Vec3f v = FxRandomPointInUnitSphere(c);
  const double r = kCloudRadius(), k = kCloudAttachedOffsetFactor();
  // Rounds after each product and each sum, in this order; merging the steps into one expression
  // could change the last bits of the stored float.
  auto axis = [&](float pa, float va, float oa) {
    const double base = fpu::Round(c, pa + fpu::Round(c, va * r));
    return float(fpu::Round(c, base + (attached ? fpu::Round(c, oa * k) : double(oa))));
  };
  const Vec3f at = {axis(p.x, v.x, offset.x), axis(p.y, v.y, offset.y), axis(p.z, v.z, offset.z)};
  // This draw comes after the sphere point; swapping them would give both different numbers from
  // the same random sequence.
  const uint32_t def = (math::kRandomNext(c) & 1) ? kCloudTemplateB : kCloudTemplateA;
  EmitParticleStill(c, def, at);
}

// Both cloud updates step their player by 1.0 before the particle's draw, so the animation
// advances even when no particle appears.
void AdvanceCloudPlayer(X86Context& c, uint32_t player) { animation::kAnimationPlayerUpdate(c, player, 1.0f, 0, 0, 0); }

}  // namespace

// Returns false once the component has deleted itself, and self is not touched after that.
bool ParticleCloudComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  ParticleCloudComponent& p = memory::Ref<ParticleCloudComponent>(self);
  const int32_t was = p.count;
  p.count = int32_t(uint32_t(was) - 1);
  // Tests the count from before the decrement: starting at 3, two updates run and the third
  // deletes. A start of 1, 0 or below deletes on the first update, without asking the owner's
  // mask.
  if (was <= 1 || (FxMask(c, FxOwner(c, self)) & kCloudOwnerGone)) {
    DeleteComponent(c, self);
    return false;
  }
  AdvanceCloudPlayer(c, self + offsetof(ParticleCloudComponent, player));
  EmitCloudParticle(c, self, memory::Ref<ParticleCloudComponent>(self).offset);
  return true;
}
GUEST_ROUTINE(0x23546, ParticleCloudComponent::Update, Thiscall);

// Has no count of its own, so only the owner's mask bit ends it here.
bool AnimatedCloudComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  if (FxMask(c, FxOwner(c, self)) & kCloudOwnerGone) {
    DeleteComponent(c, self);
    return false;
  }
  AdvanceCloudPlayer(c, self + offsetof(AnimatedCloudComponent, player));
  EmitCloudParticle(c, self, memory::Ref<AnimatedCloudComponent>(self).offset);
  return true;
}
GUEST_ROUTINE(0x23977, AnimatedCloudComponent::Update, Thiscall);

// Reads count but leaves it unchanged. Past the last count the scale step is skipped, yet the
// particles are still emitted.
void ShrinkBurstComponent::EmitBurst(X86Context& c, uint32_t self) {
  Vec3f at = memory::Ref<Vec3f>(FxSlot(c, FxOwner(c, self), kFxSlotPosition));
  ShrinkBurstComponent& b = memory::Ref<ShrinkBurstComponent>(self);
  if (b.count <= kShrinkLastCount) {
    const double s = fpu::Round(c, double(b.count) * kShrinkPerCount());
    float scale;
    // Once set, the flag keeps the full scale without asking the mask again, even if the owner's
    // bit later clears.
    if (b.scaleHeld) {
      scale = kShrinkFullScale();
    } else if (FxMask(c, FxOwner(c, self)) & kShrinkOwnerHoldsScale) {
      scale = kShrinkFullScale();
      memory::Ref<ShrinkBurstComponent>(self).scaleHeld = 1;
    } else {
      // Works from the stored base scale, not the owner's current one, so repeated calls do not
      // compound; a count of 0 gives the base scale itself.
      const double m = b.baseScale;
      scale = float(fpu::Round(c, m - fpu::Round(c, m * s)));
    }
    CallObjectSlot<void(uint32_t, float)>(c, FxOwner(c, self), kFxSlotSetScale, scale);
  }
  // Each step starts where the last one ended.
  const double speed = kShrinkBurstSpeed(), wander = kShrinkBurstWander();
  // Template B goes out on all 30 steps and A on the even ones, 15 times, which makes 45 emit
  // calls per burst. The point moves before emitting, so the first step is already shifted from
  // the owner's position.
  for (int i = 0; i < kShrinkBurstSteps; ++i) {
    const Vec3f v = FxRandomPointInUnitSphere(c);
    const double rise = fpu::Round(c, double(FxRandom16(c)) * kShrinkBurstRiseRandom());
    const Vec3f velocity = {
        float(fpu::Round(c, v.x * speed)), float(fpu::Round(c, v.y * speed)),
        float(fpu::Round(c, fpu::Round(c, rise + fpu::Round(c, v.z * speed)) + kShrinkBurstRise()))};
    at = FxAddScaled(c, at, FxRandomPointInUnitSphere(c), wander);
    if (i % 2 == 0) EmitParticle(c, kShrinkBurstTemplateA, at, velocity);
    EmitParticle(c, kShrinkBurstTemplateB, at, velocity);
  }
}
GUEST_ROUTINE(0x23C92, ShrinkBurstComponent::EmitBurst, Thiscall);

}  // namespace components
