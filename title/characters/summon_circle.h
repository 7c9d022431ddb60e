#pragma once
// SummonCircle, the glowing circle of NpcType09's fight: a plain game object that runs one of
// five modes (gather, minion wave, twin beams, vortex, spawner), spawns minions and creatures
// through the level's spawn hook, and shows itself as a glow quad, core particles and sparkles
// on its model.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/main/game_state.h"
#include "title/math/constants.h"
#include "title/characters/npc_type09_values.h"
#include "title/members/member_a.h"
#include "title/world/hit_point_members.h"
#include "title/components/stand_in_templates.h"

namespace characters {

enum SummonCircleMode : int32_t {
  kSummonGather = 0,
  kSummonMinionWave = 1,
  kSummonTwinBeams = 2,
  kSummonVortex = 3,
  kSummonSpawner = 4,
};

struct SummonCircle {
  core::GameObject base;     // +0
  world::MemberG vitals;     // +88   slot 40; only the level's spawner gets values
  members::MemberA renderPart;  // +120 slot 38
  mainloop::GridNode glow;   // +168  the glow quad; its list node is only unlinked at destruction
  float glowFade;            // +228  0 .. 1.0
  int32_t mode;              // +232  SummonCircleMode
  int32_t countdown;         // +236  frames left of the mode's timing, -1 = not counting
  int32_t spawnCount;        // +240  spawns so far; in mode 0, 0 marks a timed run
  int32_t waitFrames;        // +244  mode 0: frames waited while NpcType09 was far
  uint32_t linkedObject;     // +248  ObjectHandle, released at destruction
  uint8_t sparklesOff;       // +252  no model sparkles and no model drawing
  uint8_t phaseSummon;       // +253  a mode's end goes on as a minion wave
  uint8_t loopSoundPending;  // +254
  uint8_t pad255;
  int32_t loopSound;         // +256  SoundHandle, -1 = none
  uint32_t children;         // +260  LinkList of the spawner's creatures

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, int32_t heading,
                            uint32_t properties);  // SummonCircle::SummonCircle
  static void Destroy(X86Context& c, uint32_t self);  // SummonCircle::~SummonCircle
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void RunMode(X86Context& c, uint32_t self);
  static void EmitModelSparkles(X86Context& c, uint32_t self);
  static void DrawGlow(X86Context& c, uint32_t self);
  // The modes.
  static void UpdateGather(X86Context& c, uint32_t self);
  static void UpdateMinionWave(X86Context& c, uint32_t self);
  static void UpdateSpawner(X86Context& c, uint32_t self);
  static void EndMode(X86Context& c, uint32_t self);
  static int32_t CountLiveChildren(X86Context& c, uint32_t self);
  static void DrawCore(X86Context& c, uint32_t self, bool withGather);
  static void UpdateTwinBeams(X86Context& c, uint32_t self);
  static void UpdateVortex(X86Context& c, uint32_t self);
  // Drawing, hits and the state record.
  static void Draw(X86Context& c, uint32_t self);
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  static uint32_t SaveState(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t LoadState(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(SummonCircle) == 264);
static_assert(offsetof(SummonCircle, vitals) == 88 && offsetof(SummonCircle, renderPart) == 120 &&
              offsetof(SummonCircle, glow) == 168 && offsetof(SummonCircle, glowFade) == 228 &&
              offsetof(SummonCircle, mode) == 232 && offsetof(SummonCircle, countdown) == 236 &&
              offsetof(SummonCircle, spawnCount) == 240 && offsetof(SummonCircle, waitFrames) == 244 &&
              offsetof(SummonCircle, linkedObject) == 248 && offsetof(SummonCircle, sparklesOff) == 252 &&
              offsetof(SummonCircle, phaseSummon) == 253 && offsetof(SummonCircle, loopSoundPending) == 254 &&
              offsetof(SummonCircle, loopSound) == 256 && offsetof(SummonCircle, children) == 260);

// The record the state pair writes and reads.
struct SummonCircleState {
  int32_t mode;
  float health;
};
static_assert(sizeof(SummonCircleState) == 8);

inline constexpr uint32_t kSummonCircleConstructAt = 0x1269D2;
inline constexpr uint32_t kSummonCircleSize = 264;

// Entries of the class's routines that no image address is known for.
inline constexpr uint32_t kSummonCircleDestroyAt = dispatch::TitleEntry(23, 0x700);
inline constexpr uint32_t kSummonCircleDeletingDestructorAt = dispatch::TitleEntry(23, 0x701);
inline constexpr uint32_t kSummonCircleUpdateFrameAt = dispatch::TitleEntry(23, 0x702);
inline constexpr uint32_t kSummonCircleRunModeAt = dispatch::TitleEntry(23, 0x703);
inline constexpr uint32_t kSummonCircleEmitModelSparklesAt = dispatch::TitleEntry(23, 0x704);
inline constexpr uint32_t kSummonCircleDrawGlowAt = dispatch::TitleEntry(23, 0x705);
inline constexpr uint32_t kSummonCircleRandomDirectionAt = dispatch::TitleEntry(23, 0x706);
inline constexpr uint32_t kSummonCircleUpdateGatherAt = dispatch::TitleEntry(23, 0x710);
inline constexpr uint32_t kSummonCircleUpdateMinionWaveAt = dispatch::TitleEntry(23, 0x711);
inline constexpr uint32_t kSummonCircleUpdateSpawnerAt = dispatch::TitleEntry(23, 0x712);
inline constexpr uint32_t kSummonCircleEndModeAt = dispatch::TitleEntry(23, 0x713);
inline constexpr uint32_t kSummonCircleCountLiveChildrenAt = dispatch::TitleEntry(23, 0x714);
inline constexpr uint32_t kSummonCircleDrawCoreAt = dispatch::TitleEntry(23, 0x715);
inline constexpr uint32_t kSummonCircleUpdateTwinBeamsAt = dispatch::TitleEntry(23, 0x720);
inline constexpr uint32_t kSummonCircleUpdateVortexAt = dispatch::TitleEntry(23, 0x721);
inline constexpr uint32_t kSummonCircleDrawAt = dispatch::TitleEntry(23, 0x730);
inline constexpr uint32_t kSummonCircleOnHitAt = dispatch::TitleEntry(23, 0x731);
inline constexpr uint32_t kSummonCircleSaveStateAt = dispatch::TitleEntry(23, 0x732);
inline constexpr uint32_t kSummonCircleLoadStateAt = dispatch::TitleEntry(23, 0x733);

// The order operation of a character's AI controller (order, character); the circles give
// order 1 to every creature they spawn.
inline constexpr uint32_t kCharacterAiOrderAt = dispatch::TitleEntry(22, 0xF80);

// The circle's table, in the game object's slot numbering.
uint32_t SummonCircleVtable();

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_STAND_IN_TEXT(kSummonCircleSoundPack, 23, 0xE0000, "npc09_sounds");
// Found in the image: what SummonCircle::SummonCircle hands FindPackItem.
GUEST_LOCATE(kSummonCircleSoundPack, 0, guest::CallArgument(0x1269D2, 0x53968, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kSummonCircleAppearSound, 23, 0xE0020, "circle_appear");
// Found in the image: what SummonCircle::SummonCircle hands FindPackItem.
GUEST_LOCATE(kSummonCircleAppearSound, 0, guest::CallArgument(0x1269D2, 0x53968, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kSummonCircleVanishSound, 23, 0xE0040, "circle_vanish");
GUEST_STAND_IN_TEXT(kSummonCircleLoopSound, 23, 0xE0060, "circle_loop");
GUEST_STAND_IN_TEXT(kSummonCircleBeamLoopSound, 23, 0xE0080, "circle_beam_loop");
GUEST_STAND_IN_TEXT(kSummonCircleVortexLoopSound, 23, 0xE00A0, "circle_vortex_loop");
// Brightness added each frame until the glow is full: a step that does not divide 1.0
// evenly, so the last step is clamped.
GUEST_STAND_IN_VALUE(float, kSummonCircleFadeStep, 23, 0xE00C0, 0.03f);
// The title's rounding half (what viewport scaling adds before truncating); one value for
// every use: a height factor and a probability.
inline constexpr auto kRoundingHalf = math::kHalf;
GUEST_STAND_IN_VALUE(float, kSummonCircleGlowSize, 23, 0xE00C8, 2.5f);
GUEST_STAND_IN_VALUE(float, kSummonCircleGlowColour1, 23, 0xE00CC, 255.0f);
GUEST_STAND_IN_VALUE(float, kSummonCircleGlowColour2, 23, 0xE00D0, 160.0f);
GUEST_STAND_IN_VALUE(float, kSummonCircleGlowColour3, 23, 0xE00D4, 96.0f);

// Minion waves: the wave size per game setting, indexed by the setting itself (1 to 3; entry
// 0 stands for a setting never chosen), and the seconds of hiding per minion.
inline constexpr uint32_t kSummonCircleWaveSizeCount = 4;
struct SummonCircleWaveSizeTable {
  int32_t sizes[kSummonCircleWaveSizeCount];
};
GUEST_STAND_IN_VALUE(SummonCircleWaveSizeTable, kSummonCircleWaveSizes, 23, 0xE2000,
                     (SummonCircleWaveSizeTable{{2, 2, 3, 4}}));
GUEST_STAND_IN_VALUE(float, kSummonCircleWaveTimeScale, 23, 0xE2010, 5.0f);
GUEST_STAND_IN_TEXTS(kSummonCircleMinionTypes, 23, 0xE2020, 16, "npc09_minion_a", "npc09_minion_b");
GUEST_STAND_IN_TEXTS(kSummonCircleCreatureTypes, 23, 0xE2040, 16, "circle_crawler", "circle_flyer");
GUEST_STAND_IN_VALUE(float, kSummonCircleHeroRange, 23, 0xE2060, 30.0f);
GUEST_STAND_IN_TEXT(kSummonCircleLongIntervalName, 23, 0xE2070, "casual");
GUEST_STAND_IN_VALUE(float, kSummonCircleCreatureParameter, 23, 0xE2080, 1.0f);
// The gather mode: the name NpcType09 is placed under (the type name the character factory
// builds it for), the distance at which it counts as arrived and the sound of its hiding.
GUEST_IMAGE_DATA(kSummonCircleNpcType09Name, 0x1C838C, 12);
GUEST_STAND_IN_TEXT(kSummonCircleHideSound, 23, 0xE2220, "npc09_hide");
GUEST_STAND_IN_VALUE(float, kSummonCircleMeetingDistance, 23, 0xE2240, 40.0f);

// The core effect: the random direction's scale (the title's 2.0 that every random direction
// uses), the gathering and band factors and the two emitter templates (built by the static
// initialisation).
inline constexpr auto kSummonCircleRandomScale = math::kTwo;
GUEST_STAND_IN_VALUE(float, kSummonCircleGatherDistance, 23, 0xE2090, 3.0f);
GUEST_STAND_IN_VALUE(float, kSummonCircleBandHeight, 23, 0xE2094, 0.75f);
GUEST_STAND_IN_VALUE(float, kSummonCircleBandWidth, 23, 0xE2098, 1.5f);
GUEST_STAND_IN_VALUE(float, kSummonCircleBandOffset, 23, 0xE209C, 0.25f);
GUEST_STAND_IN_TEMPLATES(kSummonCircleGatherEmitter, 23, 0xE2100, 1);
GUEST_STAND_IN_TEMPLATES(kSummonCircleBandEmitter, 23, 0xE2160, 1);

// The countdown the timed attack modes start their step with: -1 starts 600 frames, and the
// step in which it falls from 1 ends the mode.
void SummonCircleTimedCountdown(X86Context& c, uint32_t self);

// A random direction of unit length (three draws of the global generator).
uint32_t SummonCircleRandomDirection(X86Context& c, uint32_t out);

// The twin beams: damage, the two query constants, and the band with its sparks and flares.
GUEST_STAND_IN_VALUE(float, kSummonCircleBeamDamage, 23, 0xE4000, 15.0f);
GUEST_STAND_IN_VALUE(float, kSummonCircleBeamLength, 23, 0xE4004, 40.0f);
GUEST_STAND_IN_VALUE(float, kSummonCircleBeamWidth, 23, 0xE4008, 1.5f);
GUEST_STAND_IN_VALUE(float, kSummonCircleSparkSpeed, 23, 0xE400C, 6.0f);
GUEST_STAND_IN_VALUE(float, kSummonCircleSparkTilt, 23, 0xE4010, 0.5f);
GUEST_STAND_IN_TEMPLATES(kSummonCircleBeamBandEmitter, 23, 0xE4100, 1);
GUEST_STAND_IN_TEMPLATES(kSummonCircleSparkEmitter, 23, 0xE4160, 1);
GUEST_STAND_IN_TEMPLATES(kSummonCircleFlareEmitter, 23, 0xE41C0, 1);

// The vortex: the query reach, the core margin, the pull and its tint, the damage shares and
// its three particle layers.
GUEST_STAND_IN_VALUE(float, kSummonCircleVortexReach, 23, 0xE4020, 25.0f);
GUEST_STAND_IN_VALUE(float, kSummonCircleCoreMargin, 23, 0xE4024, 1.0f);
GUEST_STAND_IN_VALUE(float, kSummonCirclePullRamp, 23, 0xE4028, 0.05f);
GUEST_STAND_IN_VALUE(float, kSummonCirclePullThreshold, 23, 0xE402C, 0.1f);
GUEST_STAND_IN_VALUE(float, kSummonCirclePullScale, 23, 0xE4030, 0.125f);
GUEST_STAND_IN_VALUE(float, kSummonCircleOtherShare, 23, 0xE4034, 0.25f);
GUEST_STAND_IN_VALUE(float, kSummonCircleHeroPush, 23, 0xE4038, 3.0f);
// The tint's alpha scale is the glow's second colour factor.
inline constexpr auto kSummonCircleTintAlpha = kSummonCircleGlowColour2;
GUEST_STAND_IN_VALUE(float, kSummonCircleOuterDistance, 23, 0xE4040, 6.0f);
GUEST_STAND_IN_TEMPLATES(kSummonCircleInnerSwirlEmitter, 23, 0xE4220, 1);
GUEST_STAND_IN_TEMPLATES(kSummonCircleOuterSwirlEmitter, 23, 0xE4280, 1);
GUEST_STAND_IN_TEMPLATES(kSummonCircleVortexBandEmitter, 23, 0xE42E0, 1);

// The core's particles: `count` of `emitter` flowing from a sphere of `distance` (times one to
// two) into the centre, and the band of twelve along the side.
void SummonCircleEmitSwirl(X86Context& c, uint32_t self, uint32_t emitter, float distance, int count);
void SummonCircleEmitBand(X86Context& c, uint32_t self, uint32_t emitter);

// The model sparkles: spread around each section and their emitter.
GUEST_STAND_IN_VALUE(float, kSummonCircleSparkleSpread, 23, 0xE00DC, 0.5f);
GUEST_STAND_IN_TEMPLATES(kSummonCircleSparkleEmitter, 23, 0xE0100, 1);

// The game setting the front end chose and the minions NpcType09's circles spawn are
// NpcType09's words (npc_type09_values.h).

}  // namespace characters

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace characters {

// SummonCircle::EndMode
inline constexpr guest::Entry<kSummonCircleEndModeAt, guest::Thiscall, void(uint32_t self)> kEndMode;

}  // namespace characters
