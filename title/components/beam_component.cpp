// The two-armed beam's draw and update.

#include "title/components/beam_component.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/math/entries.h"
#include "title/audio/entries.h"

namespace components {

using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr guest::Global<uint32_t, 0x2C2FD8> kBeamArmSpriteTexture;

constexpr guest::ImageConstant<float, 0x1B58FC> kBeamArmRingRadius;
constexpr guest::ImageConstant<float, 0x1B58F8> kBeamArmCloudRadius;
constexpr guest::ImageConstant<float, 0x1B4790> kBeamArmLineStep;
constexpr guest::ImageConstant<float, 0x1B4FE0> kBeamArmBurstSpeed;
// End fraction shared by the drawn sprite lines and the particle lines. It is exclusive: with an
// end of 1 and a step of 0.25 the points fall at 0, 0.25, 0.5 and 0.75, and none lands on the
// target.
constexpr guest::ImageConstant<float, 0x1B3D70> kBeamArmLineEnd;
constexpr guest::ImageConstant<float, 0x1B4A68> kBeamArmSpriteDepth;
constexpr guest::ImageConstant<float, 0x1B58F4> kBeamArmSpriteSize;
constexpr guest::ImageConstant<float, 0x1B4F1C> kBeamArmSpriteStep;

constexpr int kBeamArmRingParticles = 5;
constexpr int kBeamArmCloudParticles = 5;
constexpr int kBeamArmBurstRounds = 15;

// Elements from s towards t, the first always at s.
template <class Put>
void BeamArmLine(X86Context& c, const Vec3f& s, const Vec3f& t, double step, Put put) {
  const Vec3f d = FxDifference(c, t, s);
  float k = 0.0f;
  // The number of points depends on the step and the end fraction, not on the distance, so a line
  // of zero length still gets its full count. The step must be positive, or k never reaches the
  // end.
  do {
    put(FxAddScaled(c, s, d, k));
    k = float(fpu::Round(c, double(k) + step));
  } while (k < kBeamArmLineEnd());
}

}  // namespace

void BeamComponent::Draw(X86Context& c, uint32_t self) {
  for (int arm = 0; arm < 2; ++arm) {
    const BeamComponent& b = memory::Ref<BeamComponent>(self);
    BeamArmLine(c, b.start[arm], b.target, kBeamArmSpriteStep(), [&](const Vec3f& p) {
      audio::kQueueSprite(c, p.x, p.y, p.z, kBeamArmSpriteDepth(), kBeamArmSpriteSize(), 25, 200, 50, 12,
                     kBeamArmSpriteTexture, 0, 6);
    });
  }
}
GUEST_ROUTINE(0x25AD1, BeamComponent::Draw, Thiscall);

// Works through one arm at a time, then the shared burst. The random draws happen in this order,
// so moving a step changes which numbers the later ones receive.
bool BeamComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const BeamComponent& b = memory::Ref<BeamComponent>(self);
  for (int arm = 0; arm < 2; ++arm) {
    const Vec3f centre = b.ringCentre[arm], start = b.start[arm];
    const double radius = kBeamArmRingRadius();
    for (int i = 0; i < kBeamArmRingParticles; ++i) {
      int32_t a = int32_t(FxRandom16(c));
      // Keeps the angle within 0 to 0xFFFD: a draw of 0xFFFE becomes 0 and 0xFFFF becomes 1.
      if (a >= 0xFFFE) a -= 0xFFFE;
      const double s = math::kSinAngle16(c, a), co = math::kCosAngle16(c, a);
      EmitParticleStill(c, kBeamComponentTemplate,
                        {float(fpu::Round(c, centre.x + fpu::Round(c, radius * co))),
                         float(fpu::Round(c, centre.y + fpu::Round(c, radius * s))), centre.z});
    }
    const double cloud = kBeamArmCloudRadius();
    for (int i = 0; i < kBeamArmCloudParticles; ++i) {
      // A unit vector times a fixed length puts the particle on a sphere's surface around the
      // start, not inside it.
      const Vec3f u = FxRandomUnitVector(c);
      EmitParticleStill(c, kBeamComponentTemplate, FxAddScaled(c, start, u, cloud));
    }
    BeamArmLine(c, start, b.target, kBeamArmLineStep(),
                [&](const Vec3f& p) { EmitParticleStill(c, kBeamComponentLineTemplate, p); });
  }
  const double speed = kBeamArmBurstSpeed();
  for (int i = 0; i < kBeamArmBurstRounds; ++i) {
    // One direction is drawn per round and shared by its three particles, giving 45 particles from
    // 15 draws.
    const Vec3f v = FxScaled(c, FxRandomUnitVector(c), speed);
    for (int k = 0; k < 3; ++k) EmitParticle(c, kBeamComponentTemplate, b.target, v);
  }
  return true;
}
GUEST_ROUTINE(0x25BDA, BeamComponent::Update, Thiscall);

}  // namespace components
