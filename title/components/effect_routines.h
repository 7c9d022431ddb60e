#pragma once
// Small burst routines (sprays, puffs, rings, blasts, sparks) of the shape (position, float),
// so that each can run at once or as a delayed call of the segment-effect manager, and the
// five effects that the title picks by number.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/stand_in_templates.h"

namespace components {

void SpawnEffectById(X86Context& c, uint32_t position, int32_t number);
void EmitConeSpray(X86Context& c, uint32_t position, float size);
void SpawnPuffEffect(X86Context& c, uint32_t position, float ignored);
void EmitBlast(X86Context& c, uint32_t position, float scale);
void SpawnPuffEffectSized(X86Context& c, uint32_t position, float size);
void SpawnPuffEffectFixed(X86Context& c, uint32_t position, float ignored);
void EmitRing(X86Context& c, uint32_t position, float speed);
void EmitScatter(X86Context& c, uint32_t position, int32_t count, float radius);
void EmitRandomEffectPair(X86Context& c, uint32_t position, float size);
void PlayCueSoundAt(X86Context& c, uint32_t position, float ignored);

// The number of delayed calls the strike sequence (effect 5) adds.
inline constexpr int32_t kStrikeDelayedCalls = 23;

// Templates at known addresses of the title's data (the spray's pair, the puffs', the random
// pair's).
inline constexpr uint32_t kConeSprayTemplateA = 0x452400;
inline constexpr uint32_t kConeSprayTemplateB = 0x452458;
inline constexpr uint32_t kPuffTemplate = 0x452560;
inline constexpr uint32_t kPairSparkTemplate = 0x452610;
inline constexpr uint32_t kEchoTemplate = 0x452668;
inline constexpr uint32_t kEffectsBankName = 0x1B47DC;
inline constexpr uint32_t kSharedZeroVector = 0x2AFA3C;

// The title's data whose image addresses are not known here: factors, templates and sound
// names. The factors and names below stand in for the image's values.
inline constexpr uint32_t kDrawableDefBytes = 0x58;
GUEST_STAND_IN_VALUE(float, kConeFactor1, 14, 0xA0100, 8.0f);
// Found in the image: EmitConeSpray's two factors of the size, each told by the fields of its two
// emission-cone records (handed to RandomDirectionInCone, guest 0x5FC34) that its whole product
// fills: the first's product fills the second record's field 8 (+16), the second's product the first
// record's field 11 (+22), where the other factor's never goes.
GUEST_LOCATE(kConeFactor1, 0, guest::FloatRead(0xEEF9D, 1).CarriedIntoRecord(0x5FC34, 0, 16).OfDistinct(1).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kConeFactor2, 14, 0xA0104, 4.0f);
GUEST_LOCATE(kConeFactor2, 0, guest::FloatRead(0xEEF9D, 1).CarriedIntoRecord(0x5FC34, 0, 22).OfDistinct(1).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kPuffSizeFactor, 14, 0xA0108, 1.0f / 65536);
// Found in the image: SpawnPuffEffect's floats, each told by what it does and where its results land in
// SpawnEffectPoints (guest 0x406BD): the size's factor (multiplied) and base (added) in its size (its
// argument 3), the upward speed's factor and base in its drift's last component (argument 9), the
// reach multiplied into the point (arguments 0 to 2).
GUEST_LOCATE(kPuffSizeFactor, 0, guest::FloatRead(0xEF112, 1).For(guest::kMultiplied).CarriedAs(0x406BD, 3).OfDistinct(1).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kPuffSizeBase, 14, 0xA010C, 0.5f);
GUEST_LOCATE(kPuffSizeBase, 0, guest::FloatRead(0xEF112, 1).For(guest::kAdded).CarriedAs(0x406BD, 3).OfDistinct(1).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kPuffLiftFactor, 14, 0xA0110, 1.0f / 65536);
GUEST_LOCATE(kPuffLiftFactor, 0, guest::FloatRead(0xEF112, 1).For(guest::kMultiplied).CarriedAs(0x406BD, 9).OfDistinct(1).Within(-1000.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kPuffLiftBase, 14, 0xA0114, 0.5f);
GUEST_LOCATE(kPuffLiftBase, 0, guest::FloatRead(0xEF112, 1).For(guest::kAdded).CarriedAs(0x406BD, 9).OfDistinct(1).Within(-1000.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kPuffReach, 14, 0xA0118, 0.5f);
GUEST_LOCATE(kPuffReach, 0, guest::FloatRead(0xEF112, 1).For(guest::kMultiplied).CarriedAs(0x406BD, 0, 2).OfDistinct(1).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kPuffSizedLift, 14, 0xA011C, 1.0f);
GUEST_STAND_IN_VALUE(float, kPuffFixedSize, 14, 0xA0120, 1.0f);
GUEST_STAND_IN_VALUE(float, kRingLift, 14, 0xA0124, 0.25f);
GUEST_STAND_IN_VALUE(float, kScatterSpread, 14, 0xA0128, 1.0f);
GUEST_STAND_IN_VALUE(float, kScatterSide, 14, 0xA012C, 1.0f);
GUEST_STAND_IN_VALUE(float, kScatterLift, 14, 0xA0130, 1.0f);
GUEST_STAND_IN_VALUE(float, kEchoFactor, 14, 0xA0134, 0.5f);
GUEST_STAND_IN_VALUE(float, kPairDensity, 14, 0xA0138, 4.0f);
// Found in the image: the density EmitRandomEffectPair scales its size argument by (the side factors,
// lift and echo factor take the random vectors).
GUEST_LOCATE(kPairDensity, 0, guest::FloatRead(0xEF83F, 1).For(guest::kMultiplied).By(guest::kByArgument).OfDistinct(1).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kPairSide, 14, 0xA013C, 1.0f);
GUEST_STAND_IN_VALUE(float, kPairLift, 14, 0xA0140, 1.0f);
// The blast's factors a to j.
GUEST_STAND_IN_VALUE(float, kBlastA, 14, 0xA0144, 1.0f);
GUEST_STAND_IN_VALUE(float, kBlastB, 14, 0xA0148, 1.0f);
GUEST_STAND_IN_VALUE(float, kBlastC, 14, 0xA014C, 1.0f / 65536);
GUEST_STAND_IN_VALUE(float, kBlastD, 14, 0xA0150, -4.0f);
GUEST_STAND_IN_VALUE(float, kBlastE, 14, 0xA0154, 1.0f);
GUEST_STAND_IN_VALUE(float, kBlastF, 14, 0xA0158, 1.0f);
GUEST_STAND_IN_VALUE(float, kBlastG, 14, 0xA015C, 0.0f);
GUEST_STAND_IN_VALUE(float, kBlastH, 14, 0xA0160, -2.0f);
GUEST_STAND_IN_VALUE(float, kBlastI, 14, 0xA0164, 1.0f);
GUEST_STAND_IN_VALUE(float, kBlastJ, 14, 0xA0168, 1.0f);
// The effects by number: spray sizes, spark speeds, the strike's heights and sizes.
GUEST_STAND_IN_VALUE(float, kEffectSprayS2, 14, 0xA016C, 1.0f);
GUEST_STAND_IN_VALUE(float, kEffectSprayS3, 14, 0xA0170, 1.5f);
GUEST_STAND_IN_VALUE(float, kEffectSprayS4, 14, 0xA0174, 2.0f);
GUEST_STAND_IN_VALUE(float, kEffectSprayX, 14, 0xA0178, 2.0f);
GUEST_STAND_IN_VALUE(float, kEffectSprayY, 14, 0xA017C, 3.0f);
GUEST_STAND_IN_VALUE(float, kEffectSparkS1, 14, 0xA0180, 1.0f);
GUEST_STAND_IN_VALUE(float, kEffectSparkS2, 14, 0xA0184, 2.0f);
GUEST_STAND_IN_VALUE(float, kEffectSparkUpward, 14, 0xA0188, 1.0f / 65536);
GUEST_STAND_IN_VALUE(float, kEffectRingSpeed, 14, 0xA018C, 1.0f);
GUEST_STAND_IN_VALUE(float, kStrikeRumble, 14, 0xA0190, 1.0f);
GUEST_STAND_IN_VALUE(float, kStrikeH1, 14, 0xA0194, 10.0f);
GUEST_STAND_IN_VALUE(float, kStrikeH2, 14, 0xA0198, 2.0f);
GUEST_STAND_IN_VALUE(float, kStrikeW, 14, 0xA019C, 1.0f / 16384);
GUEST_STAND_IN_VALUE(float, kStrikeP1, 14, 0xA01A0, 1.0f);
GUEST_STAND_IN_VALUE(float, kStrikeP2, 14, 0xA01A4, 1.0f);
GUEST_STAND_IN_VALUE(float, kStrikeP3, 14, 0xA01A8, 1.0f);
GUEST_STAND_IN_VALUE(float, kStrikeCueParam, 14, 0xA01AC, 1.0f);
GUEST_STAND_IN_TEMPLATES(kRingTemplate, 14, 0xA0200, 1);
GUEST_STAND_IN_TEMPLATES(kScatterSparkTemplate, 14, 0xA0260, 1);
GUEST_STAND_IN_TEMPLATES(kBlastSparkTemplate, 14, 0xA02C0, 1);
GUEST_STAND_IN_TEMPLATES(kBlastDebrisTemplate, 14, 0xA0320, 1);
GUEST_STAND_IN_TEMPLATES(kBlastSmokeTemplate, 14, 0xA0380, 1);
GUEST_STAND_IN_TEMPLATES(kEffectSparkTemplate, 14, 0xA03E0, 1);
GUEST_STAND_IN_TEXTS(kPuffSoundNames, 14, 0xA0440, 16, "PuffA", "PuffB");
GUEST_STAND_IN_TEXTS(kPuffSizedSoundNames, 14, 0xA0460, 16, "PuffSizedA", "PuffSizedB");
GUEST_STAND_IN_TEXTS(kPuffFixedSoundNames, 14, 0xA0480, 16, "PuffFixedA", "PuffFixedB");
GUEST_STAND_IN_TEXT(kBlastSoundName, 14, 0xA04A0, "Blast");
GUEST_STAND_IN_TEXT(kCueSoundName, 14, 0xA04B0, "Cue");

}  // namespace components
