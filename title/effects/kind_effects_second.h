#pragma once
// Kind effect operations of the second group: members of the kind classes' virtual tables
// that emit particles, spawn a ready-made spray, a sprite or an effect light at the effect's
// position, and keep nothing in their kind object. Start members take (position,
// direction, start delay); the others (position, direction); all pop their arguments.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/effects/kind_fx_calls.h"
#include "title/effects/particle_emission.h"

namespace effects {

// The light flash sets of the group, from the image's constants.
enum LightFlashKind { kFlashA, kFlashB, kFlashC, kFlashD, kFlashE, kFlashF, kFlashG };
kindfx::LightFlashSet LightFlashValues(LightFlashKind kind);

// A sprayer's emitter shape: a fixed cone above the point, in the shape's own frame.
inline constexpr EmitterShape kUpwardConeShape = {{0, 0, 7}, {1, 1, 40}, 0, 0, {0, 0, 0}, 20, 0};

// Turns a vector pair from the shape's frame into the frame whose forward axis follows d:
// about z by the heading of d and a quarter turn, then about x by its climb.
void TurnToDirection(X86Context& c, const kindfx::Vec3f& d, uint32_t first, uint32_t second);

void EffectSpinSpriteMid(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectHeadingFan(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectLightFlashA(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectLineAndCloud(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectSphereSpray8(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectLightFlashB(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectTripleCloud(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectSphereSpray20(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectLightFlashC(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectLineTenA(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectDoubleCloudA(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectLightFlashD(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectLineTenB(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectDoubleCloudB(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectConeBursts(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectDirectedBlast(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectPuffsTen(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectCrossedRingsB(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectScaledStillA(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectTrailBehind(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectScaledStillB(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectScaledLightByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectTrailByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectScaledByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectConeOfRings(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectBackwardStreak(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectPointsStillPair(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectPointsStill15(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectSparkle(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectImpactCloud(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectScaledLight(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void EffectTrailJittered(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectBurstQuiet(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);

}  // namespace effects
