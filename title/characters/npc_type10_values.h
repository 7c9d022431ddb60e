/*
 * Binds the names NpcType10 uses to numbers and texts held at fixed offsets in the title's data.
 * Code reads a number by calling its name, as in kN10HitBlend(), and passes a text by its bare
 * name, as the animation lookup does with kN10PackName. Offsets are grouped by subject, with
 * floats 4 bytes apart and most texts 16 bytes apart, so a new entry must take a free offset or it
 * will overlap a neighbour. The trail points at the end of some groups are writable state shared
 * by all instances, not constants.
 */
#pragma once
// The constants and names NpcType10 reads from the title's data: the few whose address is known,
// and the rest with values we chose standing in for the game's own; and its class-wide points.

#include <cstdint>

#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/pack_model.h"
#include "title/core/object_system.h"
#include "title/math/vector.h"

namespace characters {

// Construction.
GUEST_STAND_IN_TEXT(kN10PackName, 24, 0x4000, "npc10");
// Has the same text as kN10PackName but its own offset, so changing one leaves the other as it is.
GUEST_STAND_IN_TEXT(kN10LoopSoundBank, 24, 0x4010, "npc10");
// Found in the image: what NpcType10::NpcType10 hands SoundRef::SoundRef.
GUEST_LOCATE(kN10LoopSoundBank, 0, guest::CallArgument(0x12A63F, 0x6B45E, 1, 0).Of(1));
// The text takes 19 bytes with its terminator, more than the usual 16-byte slot, and ends at
// 0x4032, clear of the float at 0x4044.
GUEST_STAND_IN_TEXT(kN10LoopSoundName, 24, 0x4020, "npc10_barrage_loop");
// Found in the image: what NpcType10::NpcType10 hands SoundRef::SoundRef.
GUEST_LOCATE(kN10LoopSoundName, 0, guest::CallArgument(0x12A63F, 0x6B45E, 1, 1).Of(1));
// The title's empty name, which a definition name is compared with before definitions are read.
inline constexpr uint32_t kN10EmptyDefinitionName = core::kEmptyObjectName;
GUEST_STAND_IN_VALUE(float, kN10RadiusFactor, 24, 0x4044, 1.5f);
// Found in the image: the float NpcType10::NpcType10 scales its radius by.
GUEST_LOCATE(kN10RadiusFactor, 0, guest::FloatRead(0x12A63F, 1).Of(1).Within(0.0, 100.0));

// The move tables' constants.
GUEST_STAND_IN_VALUE(float, kN10MeleeFacing, 24, 0x7000, 4000.0f);
GUEST_STAND_IN_VALUE(float, kN10MeleeAngle, 24, 0x7004, 3000.0f);
// The minimum has to stay below both maxima, 20 against 90 and 120, or the band between them is
// empty.
GUEST_STAND_IN_VALUE(float, kN10Attack0MinDistance, 24, 0x7008, 20.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack0MaxDistance, 24, 0x700C, 90.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack0MaxDistanceLong, 24, 0x7010, 120.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack0Time, 24, 0x7014, 0.8f);
GUEST_STAND_IN_VALUE(float, kN10Attack0SecondTime, 24, 0x7018, 1.4f);
GUEST_STAND_IN_VALUE(float, kN10Attack0MinRange, 24, 0x701C, 10.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack0MaxRange, 24, 0x7020, 110.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack0Damage, 24, 0x7024, 20.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack1MaxDistance, 24, 0x7028, 70.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack1FarMin, 24, 0x702C, 30.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack1FarMax, 24, 0x7030, 100.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack1Time, 24, 0x7034, 0.5f);
GUEST_STAND_IN_VALUE(float, kN10Attack1Spacing, 24, 0x7038, 0.3f);
GUEST_STAND_IN_VALUE(float, kN10Attack1Range, 24, 0x703C, 80.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack1Damage, 24, 0x7040, 15.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack1ComboDamage, 24, 0x7044, 8.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack2MaxDistance, 24, 0x7048, 80.0f);
// The three times must stay in rising order; 0.7, 1.2 and 1.7 lie 0.5 apart.
GUEST_STAND_IN_VALUE(float, kN10Attack2Time, 24, 0x704C, 0.7f);
GUEST_STAND_IN_VALUE(float, kN10Attack2SecondTime, 24, 0x7050, 1.2f);
GUEST_STAND_IN_VALUE(float, kN10Attack2ThirdTime, 24, 0x7054, 1.7f);
GUEST_STAND_IN_VALUE(float, kN10Attack2Range, 24, 0x7058, 90.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack2Offset, 24, 0x705C, 0.5f);
GUEST_STAND_IN_VALUE(float, kN10Attack2Damage, 24, 0x7060, 18.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack3MaxDistance, 24, 0x7064, 60.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack3Time, 24, 0x7068, 0.6f);
GUEST_STAND_IN_VALUE(float, kN10Attack3Range, 24, 0x706C, 70.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack3Damage, 24, 0x7070, 22.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack3StrongDamage, 24, 0x7074, 30.0f);
// This band starts above the largest maximum of attacks 0 to 3, which is 120, so a distance of 135
// lies in no attack's band.
GUEST_STAND_IN_VALUE(float, kN10Attack4MinDistance, 24, 0x7078, 150.0f);
GUEST_STAND_IN_VALUE(float, kN10Attack4MaxDistance, 24, 0x707C, 400.0f);
// The bands from here on overlap on purpose of choice: at a distance of 350, attack 4, the shots,
// the barrage and the charge are all within their limits.
GUEST_STAND_IN_VALUE(float, kN10ShotMinDistance, 24, 0x7080, 200.0f);
GUEST_STAND_IN_VALUE(float, kN10ShotMaxDistance, 24, 0x7084, 800.0f);
GUEST_STAND_IN_VALUE(float, kN10ShotFacing, 24, 0x7088, 6000.0f);
GUEST_STAND_IN_VALUE(float, kN10ShotSpacing, 24, 0x708C, 0.25f);
GUEST_STAND_IN_VALUE(float, kN10MarkedShotTime, 24, 0x7090, 0.6f);
GUEST_STAND_IN_VALUE(float, kN10SpreadShotTime, 24, 0x7094, 0.5f);
GUEST_STAND_IN_VALUE(float, kN10BarrageMinDistance, 24, 0x7098, 250.0f);
GUEST_STAND_IN_VALUE(float, kN10BarrageMaxDistance, 24, 0x709C, 900.0f);
GUEST_STAND_IN_VALUE(float, kN10BarrageFacing, 24, 0x70A0, 5000.0f);
// Lies below the barrage minimum of 250, so a distance that passes the minimum is not already at
// the stop distance.
GUEST_STAND_IN_VALUE(float, kN10BarrageStopDistance, 24, 0x70A4, 150.0f);
GUEST_STAND_IN_VALUE(float, kN10ChargeMinDistance, 24, 0x70A8, 300.0f);
GUEST_STAND_IN_VALUE(float, kN10ChargeMaxDistance, 24, 0x70AC, 1000.0f);
GUEST_STAND_IN_VALUE(float, kN10ChargeFacing, 24, 0x70B0, 2000.0f);
GUEST_STAND_IN_VALUE(float, kN10ChargeTime, 24, 0x70B4, 3.0f);
// As with the barrage, 60 is well under the starting minimum of 300. This is the last float of the
// group, so the next free offset is 0x70BC.
GUEST_STAND_IN_VALUE(float, kN10ChargeStopDistance, 24, 0x70B8, 60.0f);

// Targeting.
GUEST_STAND_IN_VALUE(float, kN10DefeatedHeroDistance, 24, 0x8000, 1.0e9f);

// Hits and contact.
GUEST_STAND_IN_TEXT(kN10HitAnimation, 24, 0xA000, "hit");
// PickHitAnimation takes this one when the hit's first word has the kN10HeavyHitKind bit. Either
// name must match an animation in the pack named by kN10PackName.
GUEST_STAND_IN_TEXT(kN10HeavyHitAnimation, 24, 0xA010, "hit_heavy");
// OnHit passes the same value for both blend arguments of the animation player.
GUEST_STAND_IN_VALUE(float, kN10HitBlend, 24, 0xA020, 0.1f);
// Limits only the damage to player heroes. The contact itself is recorded on each call that names
// an object.
GUEST_STAND_IN_VALUE(float, kN10ContactInterval, 24, 0xA024, 0.5f);
GUEST_STAND_IN_VALUE(float, kN10ContactDamage, 24, 0xA028, 10.0f);
// Multiplied by the variant number and added to kN10ContactDamage, so variant 0 gets the base
// alone.
GUEST_STAND_IN_VALUE(float, kN10ContactDamageStep, 24, 0xA02C, 5.0f);
// Added to the victim's health to make the blow's damage. It must stay positive for the damage to
// exceed that health.
GUEST_STAND_IN_VALUE(float, kN10DestroyExtra, 24, 0xA030, 1.0f);

}  // namespace characters

namespace characters {

// States, choice and charge.
GUEST_STAND_IN_VALUE(float, kN10Blend, 24, 0xC000, 0.2f);
GUEST_STAND_IN_VALUE(float, kN10ChoiceInterval, 24, 0xC004, 0.5f);
GUEST_STAND_IN_VALUE(float, kN10ChoiceHigh, 24, 0xC008, 60.0f);
GUEST_STAND_IN_VALUE(float, kN10ChoiceLow, 24, 0xC00C, 40.0f);
// The title's seconds-to-ticks factor and its negative partner.
inline constexpr auto kN10TicksPerSecond = components::kTicksPerSecond;
// Both factors are aliases of the ones in components, so a change there reaches this creature too.
inline constexpr auto kN10NegTicksPerSecond = components::kNegTicksPerSecond;
GUEST_STAND_IN_TEXT(kN10IdleAnimation, 24, 0xC020, "idle");
GUEST_STAND_IN_TEXT(kN10ChargeAnimation, 24, 0xC030, "charge");
GUEST_STAND_IN_TEXT(kN10ChargeRunAnimation, 24, 0xC040, "charge_run");
// The tightest fit of this group: 14 characters and the terminator fill 15 of the 16 bytes before
// the next text.
GUEST_STAND_IN_TEXT(kN10RecoverAnimation, 24, 0xC050, "charge_recover");
GUEST_STAND_IN_TEXT(kN10LoopAnimation, 24, 0xC060, "death_loop");
GUEST_STAND_IN_TEXT(kN10LoopAnimationLarge, 24, 0xC070, "death_big");
// The home points of the three variants.
GUEST_STAND_IN_VALUE(float, kN10Home0X, 24, 0xC080, 0.0f);
// Each home is three floats, so the X of variant v lies at 0xC080 + 12 * v: variant 2 begins at
// 0xC098.
GUEST_STAND_IN_VALUE(float, kN10Home0Y, 24, 0xC084, 0.0f);
GUEST_STAND_IN_VALUE(float, kN10Home0Z, 24, 0xC088, 0.0f);
GUEST_STAND_IN_VALUE(float, kN10Home1X, 24, 0xC08C, 0.0f);
GUEST_STAND_IN_VALUE(float, kN10Home1Y, 24, 0xC090, 0.0f);
GUEST_STAND_IN_VALUE(float, kN10Home1Z, 24, 0xC094, 0.0f);
GUEST_STAND_IN_VALUE(float, kN10Home2X, 24, 0xC098, 0.0f);
GUEST_STAND_IN_VALUE(float, kN10Home2Y, 24, 0xC09C, 0.0f);
GUEST_STAND_IN_VALUE(float, kN10Home2Z, 24, 0xC0A0, 0.0f);
// The particle line.
GUEST_STAND_IN_VALUE(float, kN10LineSide, 24, 0xC0A4, 12.0f);
GUEST_STAND_IN_VALUE(float, kN10LineStep, 24, 0xC0A8, 8.0f);
GUEST_STAND_IN_VALUE(float, kN10LineHeight, 24, 0xC0AC, 2.0f);
GUEST_STAND_IN_VALUE(float, kN10LineSpeed, 24, 0xC0B0, 0.5f);
// The charge trail's last point, shared by every instance.
GUEST_UNLOCATED_DATA(NpcType10ChargeTrailPoint, 24, 0xC100, 12);

// The attack machine and the melee attacks.
GUEST_STAND_IN_VALUE(float, kN10HitHigh, 24, 0xE000, 50.0f);
GUEST_STAND_IN_VALUE(float, kN10HitLow, 24, 0xE004, 30.0f);
GUEST_STAND_IN_VALUE(float, kN10AimOffsetScale, 24, 0xE008, 10430.378f);
// The units of an aiming error: the factor that the facing angle to a point is measured with.
GUEST_IMAGE_VALUE(float, kN10AngleScale, 0x1BD134);
GUEST_STAND_IN_VALUE(float, kN10RayRadius, 24, 0xE010, 10.0f);
GUEST_STAND_IN_VALUE(float, kN10RayRange, 24, 0xE014, 200.0f);
GUEST_STAND_IN_TEXTS(kN10MeleeAnimations, 24, 0xE020, 16, "attack0", "attack1", "attack2", "attack3", "attack4",
                     "attack1_combo");
// The six melee names above take 16 bytes each, 0x60 in all from 0xE020, and so end exactly here.
// A seventh name would run into this text.
GUEST_STAND_IN_TEXT(kN10SoundBank, 24, 0xE080, "npc10");
GUEST_STAND_IN_TEXT(kN10SwingSound, 24, 0xE090, "npc10_swing");
GUEST_STAND_IN_TEXT(kN10ComboSound, 24, 0xE0A0, "npc10_combo");
// Takes 18 bytes with its terminator and so passes the 16-byte spacing; the space up to 0xE100 is
// free for it.
GUEST_STAND_IN_TEXT(kN10BarrageEndSound, 24, 0xE0B0, "npc10_barrage_end");
// The trail points of melee attacks 1 and 4, shared by every instance.
GUEST_UNLOCATED_DATA(NpcType10SweepTrailPoint, 24, 0xE100, 12);
// Each trail point is 12 bytes. The one before ends at 0xE10C, so the two do not overlap, but a
// point written for one creature is what another then reads.
GUEST_UNLOCATED_DATA(NpcType10RushTrailPoint, 24, 0xE110, 12);

// The ranged attacks.
GUEST_STAND_IN_TEXT(kN10BarrageHighAnimation, 24, 0x10000, "barrage_high");
// The names in this group must stay within 15 characters, since the next text starts 16 bytes on.
GUEST_STAND_IN_TEXT(kN10BarrageLowAnimation, 24, 0x10010, "barrage_low");
GUEST_STAND_IN_TEXT(kN10SpreadAnimation, 24, 0x10020, "spread_shot");
GUEST_STAND_IN_TEXT(kN10MarkedAnimation, 24, 0x10030, "marked_shot");
GUEST_STAND_IN_TEXT(kN10ShotName, 24, 0x10040, "npc10_shot");
GUEST_STAND_IN_TEXT(kN10ShotItemA, 24, 0x10050, "shot_a");
GUEST_STAND_IN_TEXT(kN10ShotItemB, 24, 0x10060, "shot_b");
GUEST_STAND_IN_VALUE(float, kN10AimHeight, 24, 0x10070, 20.0f);
GUEST_STAND_IN_VALUE(float, kN10SpreadScale, 24, 0x10074, 0.1f);
GUEST_STAND_IN_VALUE(float, kN10SpreadBias, 24, 0x10078, 3276.8f);
GUEST_STAND_IN_VALUE(float, kN10LiftScale, 24, 0x1007C, 0.000004f);
GUEST_STAND_IN_VALUE(float, kN10LiftBias, 24, 0x10080, 0.13f);

// The recover state.
GUEST_STAND_IN_VALUE(float, kN10RecoverBlendIn, 24, 0x12000, 0.1f);
GUEST_STAND_IN_VALUE(float, kN10RecoverBlendOut, 24, 0x12004, 0.2f);

}  // namespace characters
