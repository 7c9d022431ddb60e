#pragma once
// NpcType07, the arena adversary of four phases: a character with a growing beam, a ball that
// turns into a field and back, a shield fed by pylons and an arena grid of bursts. The fight's
// other objects reach it through CurrentNpcType07. Most of its values and names of the title's
// data are working values standing in for the game's own; each declaration says which.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/audio/sound_refs.h"
#include "title/core/entries.h"
#include "title/characters/character_factory.h"
#include "title/math/vector.h"
#include "title/members/character.h"
#include "title/world/entries.h"
#include "title/components/stand_in_templates.h"

namespace characters {

inline constexpr uint32_t kArenaGridColumns = 11, kArenaGridRows = 8;

// The arena's grid of burst cells (index column + 11 x row), owned by NpcType07.
struct ArenaGrid {
  uint8_t cells[kArenaGridColumns * kArenaGridRows];  // +0
  int32_t parity;                                    // +88
  int32_t variant;                                   // +92
  int32_t stampTick;                                 // +96
  uint8_t running;                                   // +100
  uint8_t minionsPresent;                            // +101
  uint8_t pad102[2];

  static uint32_t Construct(uint32_t self);  // ArenaGrid::ArenaGrid
  static bool IsCellActive(X86Context& c, uint32_t self, int32_t row, int32_t column, int32_t mode);
  static void BurstPattern(X86Context& c, uint32_t self, int32_t mode);
  static void SweepStep(X86Context& c, uint32_t self, int32_t mode);
  static void Update(X86Context& c, uint32_t self, int32_t mode);
};
static_assert(sizeof(ArenaGrid) == 104 && offsetof(ArenaGrid, parity) == 88 && offsetof(ArenaGrid, running) == 100);

// One entry of the beam: a drawn segment, or (active 0) a turn marker whose first payload
// byte says the beam turned towards the side vector.
struct BeamSegment {
  uint8_t active;     // +0
  uint8_t pad1[3];
  math::Vec3f start;  // +4   a marker's side byte is its first byte
  math::Vec3f end;    // +16

  static uint32_t Construct(uint32_t self);  // BeamSegment::BeamSegment
};
static_assert(sizeof(BeamSegment) == 28);

inline constexpr uint32_t kNpcType07BeamCapacity = 40;

struct NpcType07 {
  members::Character base;    // +0
  int32_t state;              // +1144 NpcType07State
  int32_t stateFrames;        // +1148
  int32_t lifeFrames;         // +1152
  uint8_t contactDamageOn;    // +1156
  uint8_t shieldUp;           // +1157
  uint8_t pad1158[2];
  int32_t shieldSources;      // +1160 pylons still standing
  int32_t phase;              // +1164 1..4
  uint8_t retreatRequest;     // +1168
  uint8_t holdPose;           // +1169
  uint8_t vulnerable;         // +1170
  uint8_t pad1171;
  float savedHeight;          // +1172
  int32_t spawnTimer;         // +1176
  float baseScale;            // +1180
  float baseRadius;           // +1184
  float baseHeight;           // +1188
  int32_t tintColour;         // +1192
  int32_t spawnsLeft;         // +1196
  uint32_t spawnTypeName;     // +1200
  uint8_t nearAnchor;         // +1204
  uint8_t pad1205[3];
  int32_t introTimer;         // +1208 -1 idle
  uint8_t lowHealthEventDone; // +1212
  uint8_t pad1213[3];
  math::Vec3f chargeDirection;  // +1216
  uint8_t finalStage;         // +1228
  uint8_t finalArmed;         // +1229
  uint8_t phase3MusicDone;    // +1230
  uint8_t phase3Armed;        // +1231
  uint8_t finalMusicDone;     // +1232
  uint8_t pad1233[3];
  int32_t pendingCountdown;   // +1236 -1 idle
  uint32_t ball;              // +1240 NpcType07Ball
  uint32_t ballField;         // +1244 NpcType07BallField
  uint32_t arenaGrid;         // +1248 ArenaGrid, or 0
  uint32_t ballProp;          // +1252 NpcType07BallProp
  math::Vec3f retreatStart;   // +1256
  math::Vec3f retreatPoint;   // +1268
  float beamGrowth;           // +1280
  float beamFade;             // +1284
  BeamSegment beamSegments[kNpcType07BeamCapacity];  // +1288
  int32_t beamSegmentCount;   // +2408
  int32_t beamTurnBalance;    // +2412
  uint32_t beamTarget;        // +2416
  audio::SoundRef beamSound;  // +2420
  audio::SoundRef shieldSound;  // +2488
  uint8_t pad2556[4];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                            uint32_t properties);  // NpcType07::NpcType07
  static void Destroy(X86Context& c, uint32_t self);  // NpcType07::~NpcType07
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  // The state machine: the frame counters and the entry operations of states 2 and 4 to 8.
  static void UpdateTimers(X86Context& c, uint32_t self);
  static void EnterEngage(X86Context& c, uint32_t self);
  static void EnterReposition(X86Context& c, uint32_t self);
  static void EnterShockwave(X86Context& c, uint32_t self);
  static void EnterAttackA(X86Context& c, uint32_t self);
  static void EnterAttackB(X86Context& c, uint32_t self);
  static void EnterCharge(X86Context& c, uint32_t self);
  static void EnterDead(X86Context& c, uint32_t self);
  // The per-frame operation: the common work, then the handler of the state.
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void UpdateCommon(X86Context& c, uint32_t self);
  // The beam.
  static void EnterBeam(X86Context& c, uint32_t self);
  static void UpdateBeam(X86Context& c, uint32_t self);
  // Roaming around the ball field and the choice of attacks; each answers whether it entered
  // a new state.
  static uint8_t Roam(X86Context& c, uint32_t self);
  static uint8_t ChooseAttack(X86Context& c, uint32_t self);
  static void AttachTo(X86Context& c, uint32_t self, uint32_t value, uint32_t other);
  // The fight's events: music, minions, the shield's end and the linked arena objects.
  static void UpdateFightEvents(X86Context& c, uint32_t self);
  static void UpdateSpawner(X86Context& c, uint32_t self);
  static void CheckShieldBreak(X86Context& c, uint32_t self);
  static void NotifyLinkedObjects(X86Context& c, uint32_t self, uint8_t flag);
  // Drawing: the hand glows, the tint and the shield sparkles.
  static void PrepareRender(X86Context& c, uint32_t self);
  static void DrawShieldSparkles(X86Context& c, uint32_t self);
  // The retreat sequence and the phase change.
  static void EnterRetreat(X86Context& c, uint32_t self);
  static void EnterChargeUp(X86Context& c, uint32_t self);
  static void EnterChannel(X86Context& c, uint32_t self);
  static void EnterPhaseChange(X86Context& c, uint32_t self);
  static void UpdateRetreat(X86Context& c, uint32_t self);
  static void UpdateChargeUp(X86Context& c, uint32_t self);
  static void UpdateChannel(X86Context& c, uint32_t self);
  static void UpdateRelease(X86Context& c, uint32_t self);
  static void UpdatePhaseChange(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType07) == 2560);

// Starts a music list, then the list of the player's hero when both heroes stand.
void PlayHeroThemeMusic(X86Context& c, uint32_t list, int32_t player, uint32_t n0, uint32_t n1, uint32_t n2,
                        uint32_t n3, uint32_t n4, uint32_t n5, uint32_t n6, uint32_t n7, uint32_t n8, uint32_t n9,
                        uint32_t n10, uint32_t n11, uint32_t n12, uint32_t n13);

// Emits the beam's particle template along the line, one particle per spacing from `from`.
void EmitBeamParticleLine(X86Context& c, math::Vec3f from, math::Vec3f to);

enum NpcType07State : int32_t {
  kN7StateInit = 0,
  kN7StateAwaitPlayers = 1,
  kN7StateEngage = 2,
  kN7StateRoam = 3,
  kN7StateReposition = 4,
  kN7StateShockwave = 5,
  kN7StateAttackA = 6,
  kN7StateAttackB = 7,
  kN7StateCharge = 8,
  kN7StateBeam = 9,
  kN7StateRetreat = 10,
  kN7StateChargeUp = 11,
  kN7StateChannel = 12,
  kN7StateRelease = 13,
  kN7StatePhaseChange = 14,
  kN7StateDead = 15,
};
static_assert(offsetof(NpcType07, state) == 1144 && offsetof(NpcType07, shieldUp) == 1157 &&
              offsetof(NpcType07, shieldSources) == 1160 && offsetof(NpcType07, savedHeight) == 1172 &&
              offsetof(NpcType07, introTimer) == 1208 && offsetof(NpcType07, chargeDirection) == 1216 &&
              offsetof(NpcType07, pendingCountdown) == 1236 && offsetof(NpcType07, arenaGrid) == 1248 &&
              offsetof(NpcType07, retreatStart) == 1256 && offsetof(NpcType07, beamSegments) == 1288 &&
              offsetof(NpcType07, beamSegmentCount) == 2408 && offsetof(NpcType07, beamSound) == 2420 &&
              offsetof(NpcType07, shieldSound) == 2488);

inline constexpr uint32_t kNpcType07ConstructAt = 0x12FCF2;
inline constexpr uint32_t kNpcType07Size = 2560;
// The character factory keeps the current NpcType07 in its slot.
inline constexpr auto CurrentNpcType07 = NpcType07Slot;

inline constexpr uint32_t kNpcType07DestroyAt = dispatch::TitleEntry(24, 0xA0);
inline constexpr uint32_t kNpcType07DeletingDestructorAt = dispatch::TitleEntry(24, 0xA1);
inline constexpr uint32_t kArenaGridConstructAt = dispatch::TitleEntry(24, 0xA2);
inline constexpr uint32_t kBeamSegmentConstructAt = dispatch::TitleEntry(24, 0xA3);
inline constexpr uint32_t kNpcType07OnHitAt = dispatch::TitleEntry(24, 0xE0);
// The health the retreat states never let a hit go below.
GUEST_STAND_IN_VALUE(float, kNpcType07RetreatMinimumHealth, 24, 0x1C000, 50.0f);
// What it touches: the object that draws an attack, the hit reactions, the contact damage.
GUEST_STAND_IN_TEXT(kNpcType07SpecialObjectName, 24, 0x1C100, "npc07_boulder");
GUEST_STAND_IN_TEXT(kNpcType07HitScriptA, 24, 0x1C120, "npc07_hit_a");
GUEST_STAND_IN_TEXT(kNpcType07HitScriptB, 24, 0x1C140, "npc07_hit_b");
GUEST_STAND_IN_VALUE(float, kNpcType07ContactInterval, 24, 0x1C200, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07TouchDamage, 24, 0x1C204, 12.0f);

inline constexpr uint32_t kArenaGridIsCellActiveAt = dispatch::TitleEntry(24, 0x140);
inline constexpr uint32_t kArenaGridBurstPatternAt = dispatch::TitleEntry(24, 0x141);
inline constexpr uint32_t kArenaGridSweepStepAt = dispatch::TitleEntry(24, 0x142);
inline constexpr uint32_t kArenaGridUpdateAt = dispatch::TitleEntry(24, 0x143);
// The burst object a cell builds (this, x, y, z, four floats); neither its entry nor its size
// is known: the size is a working choice.
using world::kGridCellBurstConstructAt;
inline constexpr uint32_t kGridCellBurstSize = 96;

// The base object's size factor setter (this, value).
using core::kGameObjectSetSizeFactorAt;

uint32_t NpcType07Vtable();

// The state machine's routines.
inline constexpr uint32_t kNpcType07UpdateFrameAt = dispatch::TitleEntry(24, 0xB0);
inline constexpr uint32_t kNpcType07UpdateCommonAt = dispatch::TitleEntry(24, 0xB1);
inline constexpr uint32_t kNpcType07UpdateTimersAt = dispatch::TitleEntry(24, 0xB2);
inline constexpr uint32_t kNpcType07EnterEngageAt = dispatch::TitleEntry(24, 0xB3);
inline constexpr uint32_t kNpcType07EnterRepositionAt = dispatch::TitleEntry(24, 0xB4);
inline constexpr uint32_t kNpcType07EnterShockwaveAt = dispatch::TitleEntry(24, 0xB5);
inline constexpr uint32_t kNpcType07EnterAttackAAt = dispatch::TitleEntry(24, 0xB6);
inline constexpr uint32_t kNpcType07EnterAttackBAt = dispatch::TitleEntry(24, 0xB7);
inline constexpr uint32_t kNpcType07EnterChargeAt = dispatch::TitleEntry(24, 0xB8);
inline constexpr uint32_t kNpcType07EnterDeadAt = dispatch::TitleEntry(24, 0xB9);
// The beam.
inline constexpr uint32_t kNpcType07EnterBeamAt = dispatch::TitleEntry(24, 0xC0);
inline constexpr uint32_t kNpcType07UpdateBeamAt = dispatch::TitleEntry(24, 0xC1);
inline constexpr uint32_t kEmitBeamParticleLineAt = 0x12D7AC;
// Roaming and the choice of attacks.
inline constexpr uint32_t kNpcType07RoamAt = dispatch::TitleEntry(24, 0xD0);
inline constexpr uint32_t kNpcType07ChooseAttackAt = dispatch::TitleEntry(24, 0xD1);
// Contact.
inline constexpr uint32_t kNpcType07AttachToAt = dispatch::TitleEntry(24, 0xE1);
// The fight's events.
inline constexpr uint32_t kNpcType07UpdateFightEventsAt = dispatch::TitleEntry(24, 0xF0);
inline constexpr uint32_t kNpcType07UpdateSpawnerAt = dispatch::TitleEntry(24, 0xF1);
inline constexpr uint32_t kNpcType07CheckShieldBreakAt = dispatch::TitleEntry(24, 0xF2);
inline constexpr uint32_t kNpcType07NotifyLinkedObjectsAt = dispatch::TitleEntry(24, 0xF3);
inline constexpr uint32_t kPlayHeroThemeMusicAt = dispatch::TitleEntry(24, 0xF4);
// Drawing.
inline constexpr uint32_t kNpcType07PrepareRenderAt = dispatch::TitleEntry(24, 0x100);
inline constexpr uint32_t kNpcType07DrawShieldSparklesAt = dispatch::TitleEntry(24, 0x101);
// The retreat sequence and the phase change: entries and the handlers of states 10 to 14.
inline constexpr uint32_t kNpcType07EnterRetreatAt = dispatch::TitleEntry(24, 0x110);
inline constexpr uint32_t kNpcType07EnterChargeUpAt = dispatch::TitleEntry(24, 0x111);
inline constexpr uint32_t kNpcType07EnterChannelAt = dispatch::TitleEntry(24, 0x112);
inline constexpr uint32_t kNpcType07EnterPhaseChangeAt = dispatch::TitleEntry(24, 0x113);
inline constexpr uint32_t kNpcType07UpdateRetreatAt = dispatch::TitleEntry(24, 0x114);
inline constexpr uint32_t kNpcType07UpdateChargeUpAt = dispatch::TitleEntry(24, 0x115);
inline constexpr uint32_t kNpcType07UpdateChannelAt = dispatch::TitleEntry(24, 0x116);
inline constexpr uint32_t kNpcType07UpdateReleaseAt = dispatch::TitleEntry(24, 0x117);
inline constexpr uint32_t kNpcType07UpdatePhaseChangeAt = dispatch::TitleEntry(24, 0x118);
// The ball, the ball field and the ball prop.
inline constexpr uint32_t kNpcType07BallConstructAt = dispatch::TitleEntry(24, 0x120);
inline constexpr uint32_t kNpcType07BallFieldConstructAt = dispatch::TitleEntry(24, 0x130);
inline constexpr uint32_t kNpcType07BallPropConstructAt = dispatch::TitleEntry(24, 0x138);
// The character's choice of a player target within a range (character, range); no address is known.
inline constexpr uint32_t kCharacterPickPlayerTargetAt = dispatch::TitleEntry(22, 0xF90);
// The character's tracker script: set it (character, name), and test it (character, name).
inline constexpr uint32_t kCharacterSetTrackerScriptAt = 0x10F343;
inline constexpr uint32_t kCharacterTrackerScriptIsAt = 0x10F3C7;

// The scripts and tracker scripts of the states.
GUEST_STAND_IN_TEXT(kNpcType07EngageTracker, 24, 0x16000, "npc07_engage");
GUEST_STAND_IN_TEXT(kNpcType07RepositionTracker, 24, 0x16020, "npc07_reposition");
GUEST_STAND_IN_TEXT(kNpcType07ShockwaveScript, 24, 0x16040, "npc07_shockwave");
GUEST_STAND_IN_TEXT(kNpcType07AttackAScript, 24, 0x16060, "npc07_attack_a");
GUEST_STAND_IN_TEXT(kNpcType07AttackBScript, 24, 0x16080, "npc07_attack_b");
GUEST_STAND_IN_TEXT(kNpcType07ChargeScript, 24, 0x160A0, "npc07_charge");
GUEST_STAND_IN_TEXT(kNpcType07DeathScript, 24, 0x160C0, "npc07_death");

// The fight's start, its music, the gate, the steering settings and the prop's place.
GUEST_STAND_IN_TEXT(kNpcType07FightScreen, 24, 0x16100, "npc07_fight");
GUEST_STAND_IN_TEXT(kNpcType07RoamTracker, 24, 0x16120, "npc07_roam");
GUEST_STAND_IN_TEXT(kNpcType07RepositionHoldTracker, 24, 0x16140, "npc07_reposition_hold");
GUEST_STAND_IN_TEXT(kNpcType07GateName, 24, 0x16160, "npc07_gate");
GUEST_STAND_IN_TEXT(kNpcType07FightMusic, 24, 0x16180, "npc07_fight");
GUEST_STAND_IN_TEXT(kNpcType07Phase3Music, 24, 0x161A0, "npc07_phase3");
inline constexpr uint32_t kNpcType07MusicNameStride = 32;
GUEST_STAND_IN_TEXTS(kNpcType07FightHeroMusic, 24, 0x16200, 32, "npc07_fight_h0", "npc07_fight_h1",
                     "npc07_fight_h2", "npc07_fight_h3", "npc07_fight_h4", "npc07_fight_h5", "npc07_fight_h6",
                     "npc07_fight_h7", "npc07_fight_h8", "npc07_fight_h9", "npc07_fight_h10", "npc07_fight_h11",
                     "npc07_fight_h12", "npc07_fight_h13");
GUEST_STAND_IN_TEXTS(kNpcType07Phase3HeroMusic, 24, 0x16400, 32, "npc07_phase3_h0", "npc07_phase3_h1",
                     "npc07_phase3_h2", "npc07_phase3_h3", "npc07_phase3_h4", "npc07_phase3_h5", "npc07_phase3_h6",
                     "npc07_phase3_h7", "npc07_phase3_h8", "npc07_phase3_h9", "npc07_phase3_h10", "npc07_phase3_h11",
                     "npc07_phase3_h12", "npc07_phase3_h13");
GUEST_STAND_IN_VALUE(float, kNpcType07PhaseChangeHealth, 24, 0x17000, 100.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07EntryLine, 24, 0x17004, -20.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07GateDamage, 24, 0x17008, 1000.0f);
// Also the factor of the phase-four tint and the ball's side of the arena.
GUEST_STAND_IN_VALUE(float, kNpcType07BurstSize, 24, 0x1700C, 8.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07MovementValue, 24, 0x17010, 1.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07AITiming, 24, 0x17014, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07PropX, 24, 0x17018, 0.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07PropY, 24, 0x1701C, 12.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07PropZ, 24, 0x17020, 1.0f);
// The shockwave: its warning, rumble, ring and damage.
GUEST_STAND_IN_VALUE(float, kNpcType07WarningRange, 24, 0x17030, 20.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07RumbleStrength, 24, 0x17034, 0.75f);
GUEST_STAND_IN_VALUE(float, kNpcType07RingGrowth, 24, 0x17038, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07ShockwaveForward, 24, 0x1703C, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07ShockwaveSide, 24, 0x17040, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07ShockwaveHeight, 24, 0x17044, 0.25f);
GUEST_STAND_IN_VALUE(float, kNpcType07RingRise, 24, 0x17048, 0.125f);
GUEST_STAND_IN_VALUE(float, kNpcType07ShockwaveDamageInterval, 24, 0x1704C, 0.25f);
GUEST_STAND_IN_VALUE(float, kNpcType07ShockwaveAllowance, 24, 0x17050, 1.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07ShockwaveHeightLimit, 24, 0x17054, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07ContactDamage, 24, 0x17058, 15.0f);
// The frame counts of the scripted states.
GUEST_STAND_IN_VALUE(int32_t, kNpcType07ShockwaveFrames, 24, 0x1705C, 120);
GUEST_STAND_IN_VALUE(int32_t, kNpcType07AttackAFrames, 24, 0x17060, 90);
GUEST_STAND_IN_VALUE(int32_t, kNpcType07AttackBFrames, 24, 0x17064, 100);
GUEST_STAND_IN_VALUE(int32_t, kNpcType07ChargeFrames, 24, 0x17068, 110);
// The shockwave ring's particle template and the velocity its particles share.
GUEST_STAND_IN_TEMPLATES(kNpcType07RingTemplate, 24, 0x17100, 1);
GUEST_UNLOCATED_DATA(kNpcType07SharedVelocity, 24, 0x17160, 12);
// The ball prop is an animated object with nothing of its own.
inline constexpr uint32_t kNpcType07BallPropSize = 336;

// The beam: its script and sounds, growth, lengths, rails, homing, damage and particles.
GUEST_DATA(kNpcType07BeamTemplate, 0x455E90, 88);
GUEST_STAND_IN_TEXT(kNpcType07BeamScript, 24, 0x18000, "npc07_beam");
GUEST_STAND_IN_TEXT(kNpcType07BeamStartSound, 24, 0x18020, "npc07_beam_start");
GUEST_STAND_IN_TEXT(kNpcType07BeamTurnSound, 24, 0x18040, "npc07_beam_turn");
GUEST_STAND_IN_VALUE(float, kNpcType07BeamSegmentGrowth, 24, 0x18100, 0.25f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamMarkerGrowth, 24, 0x18104, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamFadeStep, 24, 0x18108, 0.03125f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamFirstLength, 24, 0x1810C, 4.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamBaseLength, 24, 0x18110, 3.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamExtraLength, 24, 0x18114, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamRailWidth, 24, 0x18118, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamCornerRate, 24, 0x1811C, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamCornerThreshold, 24, 0x18120, 0.0625f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamHomingRange, 24, 0x18124, 400.0f);  // squared
GUEST_STAND_IN_VALUE(float, kNpcType07BeamHomingLift, 24, 0x18128, 1.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamStraightAhead, 24, 0x1812C, 10.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamAheadThreshold, 24, 0x18130, 0.75f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamSideThreshold, 24, 0x18134, 0.25f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamDamageInterval, 24, 0x18138, 0.25f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamDamage, 24, 0x1813C, 10.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamShoveStrength, 24, 0x18140, 3.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamColourScale, 24, 0x18144, 255.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamParticleSize, 24, 0x18148, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamPickRange, 24, 0x1814C, 30.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamLineSpacing, 24, 0x18150, 0.25f);
// The factor that puts the beam's first point midway between the hands; the same value is the
// share of the maximum health below which the low-health events happen.
GUEST_FIXED_VALUE(float, kNpcType07MidpointFactor, 24, 0x18154, 0.5f,
                  "the game's own value: one half, the point midway between the hands");

// Roaming: the ring around the ball field, its scripts, the attack ranges and the ball chance.
GUEST_STAND_IN_TEXT(kNpcType07IdleScript, 24, 0x1A000, "npc07_idle");
GUEST_STAND_IN_TEXT(kNpcType07RingFarTracker, 24, 0x1A020, "npc07_ring_far");
GUEST_STAND_IN_TEXT(kNpcType07RingNearTracker, 24, 0x1A040, "npc07_ring_near");
GUEST_STAND_IN_VALUE(float, kNpcType07RingRadius, 24, 0x1A100, 12.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07RingMargin, 24, 0x1A104, 1.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07InnerRingRadius, 24, 0x1A108, 6.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldStep, 24, 0x1A10C, 3.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallInterval, 24, 0x1A110, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallDistanceFactor, 24, 0x1A114, 0.0625f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallChanceScale, 24, 0x1A118, 40.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07AttackCone, 24, 0x1A11C, 30.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BeamRange, 24, 0x1A120, 25.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07LongRange, 24, 0x1A124, 15.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07ChargeRange, 24, 0x1A128, 20.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07MeleeRange, 24, 0x1A12C, 5.0f);
// The ball's picked-up byte, after its animated object.
inline constexpr uint32_t kNpcType07BallPickedUpOffset = 336;

// The fight's events: music lists, minions, the linked objects and the shield's end.
GUEST_STAND_IN_TEXT(kNpcType07LowHealthMusic, 24, 0x1E000, "npc07_low");
GUEST_STAND_IN_TEXT(kNpcType07FinalMusic, 24, 0x1E020, "npc07_final");
GUEST_STAND_IN_TEXTS(kNpcType07LowHealthHeroMusic, 24, 0x1E100, 32, "npc07_low_h0", "npc07_low_h1", "npc07_low_h2",
                     "npc07_low_h3", "npc07_low_h4", "npc07_low_h5", "npc07_low_h6", "npc07_low_h7", "npc07_low_h8",
                     "npc07_low_h9", "npc07_low_h10", "npc07_low_h11", "npc07_low_h12", "npc07_low_h13");
GUEST_STAND_IN_TEXTS(kNpcType07FinalHeroMusic, 24, 0x1E300, 32, "npc07_final_h0", "npc07_final_h1",
                     "npc07_final_h2", "npc07_final_h3", "npc07_final_h4", "npc07_final_h5", "npc07_final_h6",
                     "npc07_final_h7", "npc07_final_h8", "npc07_final_h9", "npc07_final_h10", "npc07_final_h11",
                     "npc07_final_h12", "npc07_final_h13");
GUEST_STAND_IN_TEXT(kNpcType07DefaultTheme, 24, 0x1E500, "");
GUEST_STAND_IN_TEXT(kNpcType07Hero14Theme, 24, 0x1E520, "npc07_theme_14");
GUEST_STAND_IN_TEXT(kNpcType07LinkedObjectName, 24, 0x1E540, "npc07_arena_light");
GUEST_STAND_IN_TEXT(kNpcType07ShieldBreakSound, 24, 0x1E560, "npc07_shield_break");
GUEST_STAND_IN_VALUE(float, kNpcType07Phase4SpawnInterval, 24, 0x1E600, 5.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07Phase4SpawnFraction, 24, 0x1E604, 0.75f);
GUEST_STAND_IN_VALUE(float, kNpcType07SpawnRadius, 24, 0x1E608, 15.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07SpawnHeight, 24, 0x1E60C, 20.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07FloorProbeRadius, 24, 0x1E610, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07LowestFloor, 24, 0x1E614, -5.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07KillDamageExtra, 24, 0x1E618, 10.0f);

// The retreat sequence and the phase change.
GUEST_STAND_IN_TEXT(kNpcType07RetreatScript, 24, 0x22000, "npc07_retreat");
GUEST_STAND_IN_TEXT(kNpcType07ChannelScript, 24, 0x22020, "npc07_channel");
GUEST_STAND_IN_TEXT(kNpcType07ReleaseScript, 24, 0x22040, "npc07_release");
GUEST_STAND_IN_TEXT(kNpcType07PhaseChangeScript, 24, 0x22060, "npc07_phase_change");
GUEST_STAND_IN_TEXT(kNpcType07ShieldRaiseSound, 24, 0x22080, "npc07_shield_up");
GUEST_STAND_IN_VALUE(float, kNpcType07RetreatDistance, 24, 0x22100, 8.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07RetreatRate, 24, 0x22104, 0.005f);
GUEST_STAND_IN_VALUE(float, kNpcType07ChargeHeightFactor, 24, 0x22108, 1.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07ChargeLineGrowth, 24, 0x2210C, 0.125f);
GUEST_STAND_IN_VALUE(float, kNpcType07PhaseChangeRate, 24, 0x22110, 0.00625f);
GUEST_STAND_IN_VALUE(float, kNpcType07PhaseGrowth, 24, 0x22114, 1.25f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallX, 24, 0x22118, 0.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallY, 24, 0x2211C, -12.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallZ, 24, 0x22120, 1.0f);

// Drawing: the hand glows and the shield sparkles.
GUEST_STAND_IN_VALUE(float, kNpcType07GlowWord, 24, 0x20000, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07GlowSize, 24, 0x20004, 1.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07SparkleSize, 24, 0x20008, 0.375f);
GUEST_STAND_IN_VALUE(float, kNpcType07SparkleAmplitude, 24, 0x2000C, 0.125f);

GUEST_STAND_IN_TEXT(kNpcType07SoundBank, 24, 0x14000, "npc07_sounds");
// Found in the image: what NpcType07::NpcType07 hands SoundRef::SoundRef.
GUEST_LOCATE(kNpcType07SoundBank, 0, guest::CallArgument(0x12FCF2, 0x6B45E, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kNpcType07BeamSoundName, 24, 0x14020, "npc07_beam_loop");
// Found in the image: what NpcType07::NpcType07 hands SoundRef::SoundRef.
GUEST_LOCATE(kNpcType07BeamSoundName, 0, guest::CallArgument(0x12FCF2, 0x6B45E, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kNpcType07ShieldSoundName, 24, 0x14040, "npc07_shield_loop");
// Found in the image: what NpcType07::NpcType07 hands SoundRef::SoundRef.
GUEST_LOCATE(kNpcType07ShieldSoundName, 0, guest::CallArgument(0x12FCF2, 0x6B45E, 2, 1).InTheOrderTheyRun().Of(2));

// The arena grid's geometry, sounds, burst parameters and the names of NpcType07's minions.
GUEST_STAND_IN_VALUE(float, kArenaGridCellSize, 24, 0x28000, 8.0f);
GUEST_STAND_IN_VALUE(float, kArenaGridOffsetX, 24, 0x28004, 28.0f);
GUEST_STAND_IN_VALUE(float, kArenaGridOffsetY, 24, 0x28008, 40.0f);
GUEST_STAND_IN_VALUE(float, kArenaGridHeight, 24, 0x2800C, 0.5f);
GUEST_STAND_IN_VALUE(float, kArenaGridSweepSoundX, 24, 0x28010, 0.0f);
GUEST_STAND_IN_VALUE(float, kArenaGridPatternA, 24, 0x28014, 1.0f);
GUEST_STAND_IN_VALUE(float, kArenaGridPatternB, 24, 0x28018, 2.0f);
GUEST_STAND_IN_VALUE(float, kArenaGridPatternC, 24, 0x2801C, 1.5f);
GUEST_STAND_IN_VALUE(float, kArenaGridSweepA, 24, 0x28020, 3.0f);
GUEST_STAND_IN_VALUE(float, kArenaGridSweepB, 24, 0x28024, 0.75f);
GUEST_STAND_IN_VALUE(float, kArenaGridPushStrength, 24, 0x28028, 5.0f);
GUEST_STAND_IN_TEXT(kArenaGridSoundBank, 24, 0x28040, "npc07_grid");
GUEST_STAND_IN_TEXT(kArenaGridBurstSound1, 24, 0x28060, "grid_burst");
GUEST_STAND_IN_TEXT(kArenaGridBurstSound2, 24, 0x28080, "grid_crack");
GUEST_STAND_IN_TEXTS(kNpcType07MinionTypes, 24, 0x280A0, 16, "npc07_minion_a", "npc07_minion_b", "npc07_minion_c");
// Set once at start from the title's constant.
GUEST_UNLOCATED_GLOBAL(float, ArenaGridPushRadius, 24, 0x280E0, 4.0f);

}  // namespace characters
