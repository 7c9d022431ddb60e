#pragma once
// The constants and names NpcType09 reads from the title's data: the few whose address is known,
// and the rest with values we chose standing in for the game's own; and the globals of its
// fight that have no address.

#include <cstdint>

#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/components/stand_in_templates.h"

namespace characters {

// Construction: the packs it loads (its animations, its sounds, and two shared ones).
GUEST_STAND_IN_TEXT(kN9PackName, 23, 0xCA000, "npc09");
// Found in the image: what NpcType09::NpcType09 hands FindPackItem.
GUEST_LOCATE(kN9PackName, 0, guest::CallArgument(0x1249BA, 0x53968, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kN9SoundPackName, 23, 0xCA010, "npc09_sounds");
GUEST_STAND_IN_TEXT(kN9SharedPackA, 23, 0xCA030, "npc_common");
GUEST_STAND_IN_TEXT(kN9SharedPackB, 23, 0xCA050, "fx_common");
// The title's empty name, which a definition name is compared with before definitions are read.
inline constexpr uint32_t kN9EmptyDefinitionName = core::kEmptyObjectName;
GUEST_STAND_IN_VALUE(float, kN9SizeFactor, 23, 0xCA074, 1.6f);
// Found in the image: the word NpcType09::NpcType09 reads for its size factor.
GUEST_LOCATE(kN9SizeFactor, 0, guest::WordRead(0x1249BA, 1).Of(1).Within(0.0, 100.0));

// The update step and targeting.
GUEST_STAND_IN_VALUE(float, kN9ChanceSummon, 23, 0xCC000, 0.35f);
GUEST_STAND_IN_VALUE(float, kN9TurnRate, 23, 0xCC004, 0.15f);
GUEST_STAND_IN_VALUE(float, kN9FarDistance, 23, 0xCC008, 400.0f);
GUEST_STAND_IN_VALUE(float, kN9MissingHeroDistance, 23, 0xCC00C, 1.0e9f);

// The decision step.
GUEST_STAND_IN_VALUE(float, kN9DistanceOffset, 23, 0xCE000, 30.0f);
GUEST_STAND_IN_VALUE(float, kN9LargeHeroDistance, 23, 0xCE004, 1.0e9f);
GUEST_STAND_IN_VALUE(float, kN9NearDistance, 23, 0xCE008, 120.0f);
GUEST_STAND_IN_VALUE(float, kN9ChanceCrowded, 23, 0xCE00C, 0.5f);
GUEST_STAND_IN_VALUE(float, kN9ChanceCharge, 23, 0xCE010, 0.4f);
GUEST_STAND_IN_VALUE(float, kN9ChanceModeA, 23, 0xCE014, 0.3f);
GUEST_STAND_IN_VALUE(float, kN9ChanceModeB, 23, 0xCE018, 0.6f);
// Minions from which on no further summons are made, by setting (entry 0 unused, settings 1..4).
inline constexpr int32_t kN9MinionLimitCount = 5;
GUEST_STAND_IN_VALUE(int32_t, kN9MinionLimit0, 23, 0xCE020, 6);
GUEST_STAND_IN_VALUE(int32_t, kN9MinionLimit1, 23, 0xCE024, 6);
GUEST_STAND_IN_VALUE(int32_t, kN9MinionLimit2, 23, 0xCE028, 8);
GUEST_STAND_IN_VALUE(int32_t, kN9MinionLimit3, 23, 0xCE02C, 10);
GUEST_STAND_IN_VALUE(int32_t, kN9MinionLimit4, 23, 0xCE030, 12);
// The setting chosen in the front end (1-based) and the minions the summoned circles spawn
// (a link list); both are shared with the circles.
GUEST_UNLOCATED_GLOBAL(int32_t, GameSettingIndex, 23, 0xF8F80, 1);
GUEST_UNLOCATED_GLOBAL(uint32_t, NpcType09MinionList, 23, 0xF8F84, 0);

// Idle, death and displace states.
GUEST_STAND_IN_VALUE(float, kN9Blend, 23, 0xD2000, 0.2f);
GUEST_STAND_IN_VALUE(float, kN9OneShotBlend, 23, 0xD2004, 0.15f);
GUEST_STAND_IN_TEXT(kN9IdleAnimation, 23, 0xD2010, "idle");
GUEST_STAND_IN_TEXT(kN9DeathAnimation, 23, 0xD2020, "death");
GUEST_STAND_IN_TEXT(kN9DisplaceAnimationA, 23, 0xD2030, "displace_a");
GUEST_STAND_IN_TEXT(kN9DisplaceAnimationB, 23, 0xD2040, "displace_b");

// Hits and health phases.
GUEST_STAND_IN_VALUE(float, kN9FlinchBlend, 23, 0xD0000, 0.1f);
GUEST_STAND_IN_VALUE(float, kN9ChanceTaunt, 23, 0xD0004, 0.1f);
GUEST_STAND_IN_VALUE(float, kN9ChanceRetarget, 23, 0xD0008, 0.25f);
GUEST_STAND_IN_VALUE(float, kN9PhaseStep, 23, 0xD000C, 0.3333f);
GUEST_STAND_IN_VALUE(float, kN9ClampMargin, 23, 0xD0010, 1.0f);
GUEST_STAND_IN_TEXT(kN9TauntAnimation, 23, 0xD0020, "taunt");
GUEST_STAND_IN_TEXT(kN9FlinchAnimationA, 23, 0xD0040, "hit_heavy");
GUEST_STAND_IN_TEXT(kN9FlinchAnimationB, 23, 0xD0060, "hit_light");

// The summon state's ground marks (looked up at construction).
GUEST_STAND_IN_TEXT(kN9MarkModelA, 23, 0xD4000, "summon_mark_a");
// Found in the image: what NpcType09::NpcType09 hands FindPackItem.
GUEST_LOCATE(kN9MarkModelA, 0, guest::CallArgument(0x1249BA, 0x53968, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kN9MarkModelB, 23, 0xD4010, "summon_mark_b");
// Found in the image: what NpcType09::NpcType09 hands FindPackItem.
GUEST_LOCATE(kN9MarkModelB, 0, guest::CallArgument(0x1249BA, 0x53968, 2, 1).InTheOrderTheyRun().Of(2));
// The summon state: its animation, the marker times (the spawn, then each ground mark), the
// phase-change summon's arena point, the marks' spacing and drawing scale, the push on heroes
// near the spawn point, the dust's spread and its emitter.
GUEST_STAND_IN_TEXT(kN9SummonAnimation, 23, 0xD4020, "summon");
GUEST_STAND_IN_VALUE(float, kN9SpawnTime, 23, 0xD4040, 0.8f);
GUEST_STAND_IN_VALUE(float, kN9FirstMarkTime, 23, 0xD4044, 0.5f);
GUEST_STAND_IN_VALUE(float, kN9MarkTime1, 23, 0xD4048, 0.9f);
GUEST_STAND_IN_VALUE(float, kN9MarkTime2, 23, 0xD404C, 1.3f);
GUEST_STAND_IN_VALUE(float, kN9ArenaX, 23, 0xD4050, 0.0f);
GUEST_STAND_IN_VALUE(float, kN9ArenaY, 23, 0xD4054, 0.0f);
GUEST_STAND_IN_VALUE(float, kN9MarkStep, 23, 0xD4058, 40.0f);
GUEST_STAND_IN_VALUE(float, kN9MarkScale, 23, 0xD405C, 1.5f);
GUEST_STAND_IN_VALUE(float, kN9PushStrength, 23, 0xD4060, 6.0f);
// The random-scale constant of the dust directions: the title's 2.0 of random directions.
inline constexpr auto kN9DustRandomScale = math::kTwo;
GUEST_STAND_IN_TEMPLATES(kN9DustEmitter, 23, 0xD4100, 1);

// Hidden state.
GUEST_STAND_IN_TEXT(kN9ReappearSound, 23, 0xDC000, "npc09_reappear");

// Approach state.
GUEST_STAND_IN_TEXT(kN9WalkAnimationA, 23, 0xD6000, "walk");
GUEST_STAND_IN_TEXT(kN9WalkAnimationB, 23, 0xD6010, "walk_fast");
GUEST_STAND_IN_VALUE(float, kN9StuckDistanceSq, 23, 0xD6020, 1.0f);

// Attack state and melee attacks.
GUEST_STAND_IN_TEXT(kN9ComboAnimation, 23, 0xD8000, "attack_combo");
GUEST_STAND_IN_TEXT(kN9LungeAnimation, 23, 0xD8020, "attack_lunge");
GUEST_STAND_IN_TEXT(kN9LungeFollowUpAnimation, 23, 0xD8040, "attack_lunge_end");
GUEST_STAND_IN_TEXT(kN9SweepAnimation, 23, 0xD8060, "attack_sweep");
GUEST_STAND_IN_VALUE(float, kN9ComboBlend, 23, 0xD8080, 0.2f);
GUEST_STAND_IN_VALUE(float, kN9LungeBlend, 23, 0xD8084, 0.2f);
GUEST_STAND_IN_VALUE(float, kN9FollowUpBlend, 23, 0xD8088, 0.25f);
GUEST_STAND_IN_VALUE(float, kN9SweepBlend, 23, 0xD808C, 0.2f);
GUEST_STAND_IN_VALUE(float, kN9ComboTime0, 23, 0xD8090, 0.4f);
GUEST_STAND_IN_VALUE(float, kN9ComboTime1, 23, 0xD8094, 0.9f);
GUEST_STAND_IN_VALUE(float, kN9ComboTime2, 23, 0xD8098, 1.5f);
GUEST_STAND_IN_VALUE(float, kN9SweepOnTime, 23, 0xD809C, 0.6f);
GUEST_STAND_IN_VALUE(float, kN9SweepOffTime, 23, 0xD80A0, 1.4f);
GUEST_STAND_IN_VALUE(float, kN9ReachSq, 23, 0xD80A4, 14400.0f);
GUEST_STAND_IN_VALUE(float, kN9LightDamage, 23, 0xD80A8, 10.0f);
GUEST_STAND_IN_VALUE(float, kN9HeavyDamage, 23, 0xD80AC, 25.0f);
GUEST_STAND_IN_VALUE(float, kN9SweepDamage, 23, 0xD80B0, 6.0f);
GUEST_STAND_IN_VALUE(float, kN9SearchLengthA, 23, 0xD80B4, 600.0f);
GUEST_STAND_IN_VALUE(float, kN9SearchWidthA, 23, 0xD80B8, 8192.0f);
GUEST_STAND_IN_VALUE(float, kN9SearchLengthC, 23, 0xD80BC, 200.0f);
GUEST_STAND_IN_VALUE(float, kN9SearchWidthC, 23, 0xD80C0, 6000.0f);
GUEST_STAND_IN_VALUE(float, kN9SweepLength, 23, 0xD80C4, 180.0f);
GUEST_STAND_IN_VALUE(float, kN9SweepWidth, 23, 0xD80C8, 40.0f);

// Beam and burst attacks.
GUEST_STAND_IN_TEXT(kN9BeamAnimation, 23, 0xDA000, "attack_beam");
GUEST_STAND_IN_TEXT(kN9BeamAltAnimation, 23, 0xDA020, "attack_beam_low");
GUEST_STAND_IN_TEXT(kN9BurstAnimation, 23, 0xDA040, "attack_burst");
GUEST_STAND_IN_TEXT(kN9StartSound, 23, 0xDA060, "npc09_charge");
GUEST_STAND_IN_TEXT(kN9BeamLoopSound, 23, 0xDA080, "npc09_beam_loop");
GUEST_STAND_IN_TEXT(kN9BeamEndSound, 23, 0xDA0A0, "npc09_beam_end");
GUEST_STAND_IN_TEXT(kN9BurstLoopSound, 23, 0xDA0C0, "npc09_burst_loop");
GUEST_STAND_IN_TEXT(kN9BurstEndSound, 23, 0xDA0E0, "npc09_burst_end");
GUEST_STAND_IN_TEXT(kN9BurstEffectName, 23, 0xDA100, "npc09_burst_shot");
GUEST_STAND_IN_VALUE(float, kN9BeamBlendIn, 23, 0xDA120, 0.2f);
GUEST_STAND_IN_VALUE(float, kN9BeamBlendOut, 23, 0xDA124, 0.3f);
GUEST_STAND_IN_VALUE(float, kN9BurstBlend, 23, 0xDA128, 0.2f);
GUEST_STAND_IN_VALUE(float, kN9BeamOpenTime, 23, 0xDA12C, 1.0f);
GUEST_STAND_IN_VALUE(float, kN9BeamCloseTime, 23, 0xDA130, 3.0f);
GUEST_STAND_IN_VALUE(float, kN9BeamAltOpenTime, 23, 0xDA134, 1.2f);
GUEST_STAND_IN_VALUE(float, kN9BeamAltCloseTime, 23, 0xDA138, 3.2f);
GUEST_STAND_IN_VALUE(float, kN9BurstOpenTime, 23, 0xDA13C, 0.8f);
GUEST_STAND_IN_VALUE(float, kN9BurstCloseTime, 23, 0xDA140, 2.6f);
GUEST_STAND_IN_VALUE(float, kN9BeamLength, 23, 0xDA144, 1200.0f);
GUEST_STAND_IN_VALUE(float, kN9BeamDamage, 23, 0xDA148, 2.0f);
GUEST_STAND_IN_VALUE(float, kN9HitFractionThreshold, 23, 0xDA14C, 0.01f);
GUEST_STAND_IN_VALUE(float, kN9ViewClipStep, 23, 0xDA150, 0.05f);
GUEST_STAND_IN_VALUE(float, kN9CloudSpeedRange, 23, 0xDA154, 3.0f);
GUEST_STAND_IN_VALUE(float, kN9CloudMinSpeed, 23, 0xDA158, 12.0f);
GUEST_STAND_IN_VALUE(float, kN9BodySpeed, 23, 0xDA15C, 2.0f);
GUEST_STAND_IN_VALUE(float, kN9BeamExtension, 23, 0xDA160, 0.1f);
// The random-scale constant of the beam's scattered lines (as for random directions).
inline constexpr auto kN9RandomScale = math::kTwo;
GUEST_STAND_IN_VALUE(int32_t, kN9BurstLinkedWord, 23, 0xDA168, 3);
GUEST_STAND_IN_VALUE(float, kN9BurstPushStrength, 23, 0xDA16C, 8.0f);
// The title's rounding half (what viewport scaling adds before truncating).
inline constexpr auto kN9RoundingHalf = math::kHalf;
GUEST_STAND_IN_TEMPLATES(kN9BeamCloudEmitter, 23, 0xDA200, 1);
GUEST_STAND_IN_TEMPLATES(kN9BeamBodyEmitter, 23, 0xDA260, 1);
// The common particle vector: the origin of the current particle group, the velocity of still
// particles.
GUEST_UNLOCATED_DATA(kN9CommonParticleVector, 23, 0xDA300, 12);

}  // namespace characters
