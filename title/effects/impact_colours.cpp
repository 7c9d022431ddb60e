/*
 * Rebuilds the lit and the shaded impact particle template from one set of colours, and picks one
 * of the two for a position by sampling the light map. Setting and resetting the colours both end
 * in ReinitImpactTemplate, which fills in the sizes, gravity and other fixed fields, so the
 * templates differ in colour alone.
 */
#include "title/effects/impact_colours.h"

#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/effects/entries.h"

namespace effects {
namespace {

using guest::Cdecl;

constexpr guest::ImageConstant<float, 0x1B8068> kImpactLightThreshold;
constexpr guest::ImageConstant<float, 0x1B8250> kImpactStartSize;
constexpr guest::ImageConstant<float, 0x1B8254> kImpactEndSize;
constexpr guest::ImageConstant<float, 0x1B821C> kImpactGravity;
constexpr int32_t kImpactStartAlpha = 50;
constexpr int32_t kImpactLifetimeClass = 2;
constexpr int32_t kImpactKind = 0;
constexpr int32_t kImpactTexture = 2;

void ReinitImpactTemplate(X86Context& c, uint32_t def, int32_t red, int32_t green, int32_t blue, int32_t endRed,
                          int32_t endGreen, int32_t endBlue) {
  kDrawableDefReinit(c, def, red, green, blue, kImpactStartAlpha, endRed, endGreen, endBlue, 0, kImpactStartSize(),
                kImpactEndSize(), kImpactGravity(), kImpactLifetimeClass, kImpactKind, kImpactTexture, 0);
}

}  // namespace

// The alphas are always 50 and 0: the fourth and eighth values are accepted and not used.
void SetImpactParticleColours(X86Context& c, int32_t red, int32_t green, int32_t blue, int32_t, int32_t endRed,
                              int32_t endGreen, int32_t endBlue, int32_t) {
  ReinitImpactTemplate(c, kImpactParticleLit, red, green, blue, endRed, endGreen, endBlue);
  // The shift rounds toward minus infinity, where a division by two would round toward zero: 85
  // becomes 42 and -5 becomes -3.
  ReinitImpactTemplate(c, kImpactParticleShaded, red >> 1, green >> 1, blue >> 1, endRed >> 1, endGreen >> 1,
                       endBlue >> 1);
}
GUEST_ROUTINE(0x3FCED, SetImpactParticleColours, guest::Cdecl);

void ResetImpactParticleColours(X86Context& c) { SetImpactParticleColours(c, 92, 90, 64, 50, 92, 85, 64, 0); }
GUEST_ROUTINE(0x4101F, ResetImpactParticleColours, guest::Cdecl);

// An unordered comparison picks the shaded template.
uint32_t ChooseImpactParticleTemplate(X86Context& c, uint32_t position) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  const double sample = kSampleLightMap(c, memory::Load32(kCurrentLevelGeometryWord), p.x, p.y, p.z);
  // A sample equal to the threshold is lit. The order of the operands matters for NaN: testing for
  // sample < threshold with the results swapped would answer lit.
  return double(kImpactLightThreshold()) <= sample ? kImpactParticleLit : kImpactParticleShaded;
}
GUEST_ROUTINE(0x3FDB5, ChooseImpactParticleTemplate, guest::Cdecl);

}  // namespace effects
