#pragma once
// NpcType08, the boss that fights the two heroes inside a ring of pillars around the world
// origin: a character with thirteen states, a heal with a glow cue, a ring special attack and
// the arena it carries as a member. The class-wide values are shared by every instance and by
// the arena. Its values and names of the title's data are working values standing in for the
// game's own.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/characters/arena_machine.h"
#include "title/math/vector.h"
#include "title/members/character.h"
#include "title/components/stand_in_templates.h"

namespace characters {

// The arena member: pillars, wall, trap and the level objects it switches.
struct NpcType08Arena {
  int32_t mode;                 // +0   1 plain, bit 4 trap, bit 8 machine beams
  float modeValue;              // +4
  uint8_t active;               // +8   wall raised
  uint8_t drawPending;          // +9
  uint8_t sealed;               // +10
  uint8_t trapped;              // +11
  float confineRadius;          // +12
  int32_t countdown;            // +16  -1: not running
  int32_t commandValue;         // +20
  int32_t beamMessageCount;     // +24
  int32_t wallMessageCount;     // +28
  uint32_t owner;               // +32  ObjectHandle
  uint32_t machine;             // +36  ObjectHandle
  math::Vec3f centre;           // +40
  uint32_t trails[2];           // +52
  uint32_t pillars[12];         // +60
  uint32_t levelObjects[3];     // +108 ObjectHandles
  math::Vec3f levelPoints[3];   // +120
  uint32_t groups[2];           // +156 ObjectHandles
  math::Vec3f groupPoints[2];   // +164
  uint32_t confined;            // +188 link list
  uint32_t beamed;              // +192 link list
  uint32_t trapEffect[2];       // +196 pack items
  int32_t loopSound;            // +204 -1: none
  uint32_t wallSound;           // +208 pack item
  uint32_t messages[8];         // +212 text keys
  uint8_t unused244[12];        // +244
};
static_assert(sizeof(NpcType08Arena) == 256);
static_assert(offsetof(NpcType08Arena, confineRadius) == 12 && offsetof(NpcType08Arena, owner) == 32 &&
              offsetof(NpcType08Arena, pillars) == 60 && offsetof(NpcType08Arena, levelObjects) == 108 &&
              offsetof(NpcType08Arena, groups) == 156 && offsetof(NpcType08Arena, confined) == 188 &&
              offsetof(NpcType08Arena, loopSound) == 204 && offsetof(NpcType08Arena, messages) == 212);

struct NpcType08 {
  members::Character base;    // +0
  uint8_t startPending;       // +1144
  uint8_t hitReactionActive;  // +1145
  uint8_t tauntActive;        // +1146
  uint8_t held;               // +1147
  uint8_t flinchActive;       // +1148
  uint8_t healActive;         // +1149
  uint8_t ringsExposed;       // +1150
  uint8_t lowHealthTriggered; // +1151
  int32_t previousState;      // +1152
  int32_t state;              // +1156 -1 until the first frame, then 0..12
  int32_t attackKind;         // +1160
  int32_t stateFrames;        // +1164
  int32_t lastAttackKind;     // +1168
  int32_t hitReactionCount;   // +1172
  int32_t healthMark;         // +1176
  float staggerDamage;        // +1180
  float ringRadius[3];        // +1184
  uint32_t healCue;           // +1196 PowerCue, or 0
  NpcType08Arena arena;       // +1200

  // Construction and lifetime.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // NpcType08::NpcType08
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetParts(uint32_t self);
  // The frame update, the state entries and the short states.
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void Start(X86Context& c, uint32_t self);
  static void AttachTo(X86Context& c, uint32_t self, uint32_t first, uint32_t second);
  static void EnterIdle(X86Context& c, uint32_t self);
  static void EnterChoose(X86Context& c, uint32_t self);
  static void EnterDefeated(X86Context& c, uint32_t self);
  static void EnterPursue(X86Context& c, uint32_t self);
  static void EnterTaunt(X86Context& c, uint32_t self);
  static void EnterFlinch(X86Context& c, uint32_t self, math::Vec3f point);
  static void EnterSlam(X86Context& c, uint32_t self);
  static void EnterHeal(X86Context& c, uint32_t self);
  static void EnterSpecial(X86Context& c, uint32_t self);
  static void UpdateDefeated(X86Context& c, uint32_t self);
  static void UpdateStagger(X86Context& c, uint32_t self);
  static void UpdateRecover(X86Context& c, uint32_t self);
  static void UpdateTaunt(X86Context& c, uint32_t self);
  static void UpdateFlinch(X86Context& c, uint32_t self);
  // Decisions.
  static void UpdateChoose(X86Context& c, uint32_t self);
  static void UpdatePursue(X86Context& c, uint32_t self);
  static void EnterAttack(X86Context& c, uint32_t self, int32_t kind);
  static void UpdateAttack(X86Context& c, uint32_t self);
  static void UpdateSlam(X86Context& c, uint32_t self);
  static void UpdateHeal(X86Context& c, uint32_t self);
  static void UpdateSpecial(X86Context& c, uint32_t self);
  static void EmitRingBurst(X86Context& c, uint32_t self, uint32_t def, float limit, uint32_t radius, float growth,
                            float extraHeight, uint32_t extraDef, uint8_t extrasOn);
  // Hits.
  static void OnHit(X86Context& c, uint32_t self, uint32_t record);
  static void EnterHitReaction(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType08) == 1456);
static_assert(offsetof(NpcType08, startPending) == 1144 && offsetof(NpcType08, lowHealthTriggered) == 1151 &&
              offsetof(NpcType08, previousState) == 1152 && offsetof(NpcType08, stateFrames) == 1164 &&
              offsetof(NpcType08, healthMark) == 1176 && offsetof(NpcType08, staggerDamage) == 1180 &&
              offsetof(NpcType08, ringRadius) == 1184 && offsetof(NpcType08, healCue) == 1196 &&
              offsetof(NpcType08, arena) == 1200);

// The class's own table (no image address is known for it).
uint32_t NpcType08Vtable();

// Class-wide values shared by every NpcType08 and its arena.
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08WallRadius, 24, 0x4C100, 0);
GUEST_UNLOCATED_GLOBAL(float, Npc08HeavyHitDamage, 24, 0x4C104, 0.0f);
GUEST_UNLOCATED_GLOBAL(float, Npc08StaggerFraction, 24, 0x4C108, 0.0f);
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08AttacksSinceSpecial, 24, 0x4C10C, 0);
GUEST_UNLOCATED_GLOBAL(float, Npc08ArenaDamageValue, 24, 0x58000, 0.0f);

// Title constants of the class (working values).
GUEST_STAND_IN_VALUE(float, kNpc08HealCueFade, 24, 0x4C000, 0.05f);
// Found in the image: the rate NpcType08::NpcType08 hands PowerCue::PowerCue.
GUEST_LOCATE(kNpc08HealCueFade, 0, guest::CallArgumentWord(0x138970, 0x9C546, 1, 4).Of(1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kNpc08StaggerFractionNormal, 24, 0x4C004, 0.1f);
// Found in the image: the word NpcType08::NpcType08 reads and keeps for its stagger share (the cue's
// fade beside it is handed to a call).
GUEST_LOCATE(kNpc08StaggerFractionNormal, 0, guest::WordRead(0x138970, 1).Of(1).For(guest::kStored).Within(0.0, 1.0));
GUEST_STAND_IN_VALUE(float, kNpc08StaggerFractionLow, 24, 0x4C008, 0.05f);
GUEST_STAND_IN_VALUE(float, kNpc08HeavyHitFactor, 24, 0x4C00C, 0.08f);
// Found in the image: the one float NpcType08::NpcType08 multiplies, the maximum health's factor (the
// cue's fade is handed to a call and the stagger share kept, both perhaps read through the x87 unit).
GUEST_LOCATE(kNpc08HeavyHitFactor, 0, guest::FloatRead(0x138970, 1).For(guest::kMultiplied).Of(1).Within(0.0, 100.0));
// One title value serves as the regeneration interval (seconds) and the arena damage factor.
GUEST_STAND_IN_VALUE(float, kNpc08RegenInterval, 24, 0x4E000, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpc08RegenAboveMark, 24, 0x4E004, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RegenBelowMark, 24, 0x4E008, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpc08LowHealthFraction, 24, 0x4E00C, 0.3f);
GUEST_STAND_IN_VALUE(float, kNpc08StaggerMinFraction, 24, 0x4E010, 0.15f);
GUEST_STAND_IN_VALUE(float, kNpc08ReactionRange, 24, 0x50000, 60.0f);
GUEST_STAND_IN_VALUE(float, kNpc08ReactionHalfAngle, 24, 0x50004, 90.0f);
GUEST_STAND_IN_VALUE(float, kNpc08ReactionOffset, 24, 0x50008, 0.0f);
GUEST_STAND_IN_VALUE(float, kNpc08ReactionHeight, 24, 0x5000C, 200.0f);
GUEST_STAND_IN_VALUE(float, kNpc08AttackRange, 24, 0x52000, 180.0f);
GUEST_STAND_IN_VALUE(float, kNpc08MidRangeMin, 24, 0x52004, 350.0f);
GUEST_STAND_IN_VALUE(float, kNpc08MidRangeMax, 24, 0x52008, 700.0f);
GUEST_STAND_IN_VALUE(float, kNpc08ArenaRadius, 24, 0x5200C, 520.0f);
GUEST_STAND_IN_VALUE(float, kNpc08TrappedHitFactor, 24, 0x56000, 0.1f);
GUEST_STAND_IN_VALUE(float, kNpc08DamageScale, 24, 0x56004, 0.5f);

// Script names.
GUEST_STAND_IN_TEXT(kNpc08TauntScript, 24, 0x4E100, "hound_taunt");
GUEST_STAND_IN_TEXTS(kNpc08FlinchScripts, 24, 0x4E120, 32, "hound_flinch_front", "hound_flinch_side1",
                     "hound_flinch_back", "hound_flinch_side2");
GUEST_STAND_IN_TEXT(kNpc08SlamScript, 24, 0x4E1A0, "hound_slam");
GUEST_STAND_IN_TEXT(kNpc08HealScript, 24, 0x4E1C0, "hound_heal");
GUEST_STAND_IN_TEXT(kNpc08SpecialScript, 24, 0x4E1E0, "hound_special");
GUEST_STAND_IN_TEXT(kNpc08RecoverScript, 24, 0x4E200, "hound_recover");
GUEST_STAND_IN_TEXT(kNpc08ReactionScript, 24, 0x50100, "hound_react");
GUEST_STAND_IN_TEXTS(kNpc08AttackScripts, 24, 0x52100, 32, "hound_attack_a", "hound_attack_b", "hound_attack_c");
GUEST_STAND_IN_TEXT(kNpc08CloseScript, 24, 0x52160, "hound_close");
GUEST_STAND_IN_TEXT(kNpc08HeavyStaggerScript, 24, 0x56100, "hound_stagger");

// The arena's class-wide values.
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08HintInterval, 24, 0x58004, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08MessageLimit0, 24, 0x58008, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08MessageLimit1, 24, 0x5800C, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08MessageLimit2, 24, 0x58010, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08CommandCounter, 24, 0x58014, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08HintCounter, 24, 0x58018, 0);
// The arena's constants and names.
GUEST_STAND_IN_VALUE(float, kNpc08ConfineRadius, 24, 0x58100, 150.0f);
GUEST_STAND_IN_VALUE(float, kNpc08PillarSlopeA, 24, 0x58104, 0.41421357f);
GUEST_STAND_IN_VALUE(float, kNpc08PillarSlopeB, 24, 0x58108, 1.0f);
GUEST_STAND_IN_VALUE(float, kNpc08PillarMirror, 24, 0x5810C, -1.0f);
GUEST_STAND_IN_VALUE(float, kNpc08PillarValueA, 24, 0x58110, 30.0f);
GUEST_STAND_IN_VALUE(float, kNpc08PillarValueMiddle, 24, 0x58114, 260.0f);
GUEST_STAND_IN_VALUE(float, kNpc08PillarValueOther, 24, 0x58118, 220.0f);
GUEST_STAND_IN_VALUE(float, kNpc08PillarValueC, 24, 0x5811C, 30.0f);
// A value the arena's constructor reads, found in it through NpcType08::NpcType08: after
// Character::Character the NPC constructs its arena member, its second call of the title's code.
constexpr guest::Locator InNpc08ArenaConstructor(guest::Locator l) {
  l.routine = 0x138970;
  return l.ThroughCall(2);
}
GUEST_STAND_IN_TEXT(kNpc08EffectPack, 24, 0x58200, "hound_fx");
// Found in the image: the pack the arena's constructor hands LoadPackByName.
GUEST_LOCATE(kNpc08EffectPack, 0, InNpc08ArenaConstructor(guest::CallArgument(0, 0x53940, 1, 0).Of(1)));
GUEST_STAND_IN_TEXTS(kNpc08TrapEffectItems, 24, 0x58220, 32, "hound_trap_a", "hound_trap_b");
// Found in the image: the two trap effects, the arena constructor's first two items (FindPackItem).
GUEST_LOCATE(kNpc08TrapEffectItems, 0, InNpc08ArenaConstructor(guest::CallArgument(0, 0x53968, 1, 1).InTheOrderTheyRun().Of(3)));
GUEST_LOCATE(kNpc08TrapEffectItems, 1, InNpc08ArenaConstructor(guest::CallArgument(0, 0x53968, 2, 1).InTheOrderTheyRun().Of(3)));
GUEST_STAND_IN_TEXT(kNpc08WallSoundName, 24, 0x58260, "hound_wall_loop");
// Found in the image: the wall sound, the arena constructor's third item (FindPackItem).
GUEST_LOCATE(kNpc08WallSoundName, 0, InNpc08ArenaConstructor(guest::CallArgument(0, 0x53968, 3, 1).InTheOrderTheyRun().Of(3)));
GUEST_STAND_IN_TEXTS(kNpc08MessageKeys, 24, 0x58280, 32, "HOUND_WALL_UP", "HOUND_WALL_DOWN", "HOUND_TRAP",
                     "HOUND_BEAMS", "HOUND_HINT_A", "HOUND_HINT_WALL", "HOUND_HINT_BEAM", "HOUND_HINT_TRAP");
// The heading each pillar is built with. The game's own are data of its image that nothing
// gives, so the facings below stand in for them: the arena turns every pillar to its facing on
// each frame anyway.
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading0, 24, 0x4C200 + 0, int16_t(-30845));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading1, 24, 0x4C200 + 2, int16_t(-24533));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading2, 24, 0x4C200 + 4, int16_t(-18324));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading3, 24, 0x4C200 + 6, int16_t(-14579));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading4, 24, 0x4C200 + 8, int16_t(-7884));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading5, 24, 0x4C200 + 10, int16_t(-2730));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading6, 24, 0x4C200 + 12, int16_t(2730));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading7, 24, 0x4C200 + 14, int16_t(7884));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading8, 24, 0x4C200 + 16, int16_t(14579));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading9, 24, 0x4C200 + 18, int16_t(18324));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading10, 24, 0x4C200 + 20, int16_t(24533));
GUEST_STAND_IN_VALUE(int16_t, kNpc08PillarHeading11, 24, 0x4C200 + 22, int16_t(30845));
inline int16_t Npc08PillarHeading(uint32_t i) { return memory::Load<int16_t>(kNpc08PillarHeading0.kAddress + 2 * i); }
// The facing the arena turns each pillar back to every frame.
inline constexpr const char kNpc08PillarFacingWhy[] =
    "the game's own value: the arena's table of the twelve pillars' facings";
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing0, 24, 0x5A100 + 0, int16_t(-30845), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing1, 24, 0x5A100 + 2, int16_t(-24533), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing2, 24, 0x5A100 + 4, int16_t(-18324), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing3, 24, 0x5A100 + 6, int16_t(-14579), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing4, 24, 0x5A100 + 8, int16_t(-7884), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing5, 24, 0x5A100 + 10, int16_t(-2730), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing6, 24, 0x5A100 + 12, int16_t(2730), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing7, 24, 0x5A100 + 14, int16_t(7884), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing8, 24, 0x5A100 + 16, int16_t(14579), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing9, 24, 0x5A100 + 18, int16_t(18324), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing10, 24, 0x5A100 + 20, int16_t(24533), kNpc08PillarFacingWhy);
GUEST_FIXED_VALUE(int16_t, kNpc08PillarFacing11, 24, 0x5A100 + 22, int16_t(30845), kNpc08PillarFacingWhy);
inline int16_t Npc08PillarFacing(uint32_t i) { return memory::Load<int16_t>(kNpc08PillarFacing0.kAddress + 2 * i); }

// The level objects' mode operation (one int32; each class gives it its own meaning), the
// operation a level object answers when the arena links it, and the machine's flags the arena
// reads and writes after its game object.
inline constexpr uint32_t kNpc08SlotSetMode = 33;
inline constexpr uint32_t kNpc08SlotOnLinked = 30;
inline constexpr uint32_t kNpc08MachineCycleOpen = offsetof(ArenaMachine, cycleOpen);
inline constexpr uint32_t kNpc08MachineCounting = offsetof(ArenaMachine, counting);
inline constexpr uint32_t kNpc08MachinePartner = offsetof(ArenaMachine, partner);
inline constexpr uint32_t kNpc08MachineEmitting = offsetof(ArenaMachine, emitting);
inline constexpr uint32_t kNpc08MachineEmitAlways = offsetof(ArenaMachine, emitAlways);
// ArenaMachine::Activate, reached through its entry.
inline constexpr uint32_t kNpc08MachineActivateAt = kArenaMachineActivateAt;
// NpcType08::ArenaCommand, the level's commands to the arena.
inline constexpr uint32_t kNpc08ArenaCommandAt = 0x138C40;
void NpcType08ArenaCommand(X86Context& c, uint32_t self, int32_t command);

// The hero's flag byte that marks it for the close-quarters attack: its alternate-mode byte.
inline constexpr uint32_t kNpc08HeroMarkedByte = 1880;

uint32_t NpcType08ArenaConstruct(X86Context& c, uint32_t self);  // NpcType08Arena::NpcType08Arena
void NpcType08ArenaDestroy(X86Context& c, uint32_t self);        // ~NpcType08Arena
void NpcType08ArenaDraw(X86Context& c, uint32_t self);           // NpcType08Arena::Draw
void NpcType08ArenaShowMessage(X86Context& c, uint32_t self, int32_t index, int32_t style);
void NpcType08ArenaUpdate(X86Context& c, uint32_t self);  // NpcType08Arena::Update
GUEST_STAND_IN_VALUE(float, kNpc08MessageParam, 24, 0x5C000, 3.0f);
void NpcType08ArenaStart(X86Context& c, uint32_t self, uint32_t owner);  // NpcType08Arena::Start
void NpcType08ArenaRaiseWall(X86Context& c, uint32_t self);
void NpcType08ArenaLowerWall(X86Context& c, uint32_t self);
// The level's objects the arena links at its start, and the wall's sounds.
GUEST_STAND_IN_VALUE(float, kNpc08GroupHeightA, 24, 0x5C004, 40.0f);
GUEST_STAND_IN_VALUE(float, kNpc08GroupHeightB, 24, 0x5C008, -40.0f);
GUEST_STAND_IN_TEXTS(kNpc08LevelObjectNames, 24, 0x5C100, 32, "hound_gate", "hound_door_a", "hound_door_b");
GUEST_STAND_IN_TEXTS(kNpc08GroupNames, 24, 0x5C160, 32, "hound_group_a", "hound_group_b");
GUEST_STAND_IN_TEXT(kNpc08MachineObjectName, 24, 0x5C1A0, "hound_machine");
GUEST_STAND_IN_TEXT(kNpc08PartnerObjectName, 24, 0x5C1C0, "hound_machine_light");
GUEST_STAND_IN_TEXT(kNpc08RaiseSoundName, 24, 0x5C1E0, "hound_wall_up");
GUEST_STAND_IN_TEXT(kNpc08LowerSoundName, 24, 0x5C200, "hound_wall_down");

// The wall's drawing.
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08TrailAngle, 24, 0x5A000, 0);
GUEST_STAND_IN_TEMPLATES(kNpc08WallParticleDef, 24, 0x5A010, 1);
GUEST_STAND_IN_VALUE(float, kNpc08TrailRadiusB, 24, 0x5A070, 500.0f);
GUEST_STAND_IN_VALUE(float, kNpc08TrailTop, 24, 0x5A074, 160.0f);
GUEST_STAND_IN_VALUE(float, kNpc08TrailPointValue, 24, 0x5A078, 1.0f);

// The break sequence. Its frame count is one for every arena.
GUEST_UNLOCATED_GLOBAL(int32_t, Npc08BreakSequenceFrames, 24, 0x5E000, 0);
GUEST_STAND_IN_VALUE(float, kNpc08RingRestRadius, 24, 0x5E004, 150.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingGrowRate, 24, 0x5E008, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingGrowClamp, 24, 0x5E00C, 240.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingSpread, 24, 0x5E010, 1.5f);
GUEST_STAND_IN_VALUE(float, kNpc08RingParticleHeight, 24, 0x5E014, 20.0f);
GUEST_STAND_IN_TEMPLATES(kNpc08BreakRingDef, 24, 0x5E100, 1);
GUEST_STAND_IN_TEXT(kNpc08BreakSoundName, 24, 0x5E200, "hound_break");
void NpcType08ArenaPlayBreakSequence(X86Context& c, uint32_t self);

// Routines of the class with no image address, by role.
inline constexpr uint32_t kNpc08Entry(uint32_t k) { return dispatch::TitleEntry(24, k); }
// The arena's routines, reached through their entries.
inline constexpr uint32_t kNpc08ArenaConstructAt = kNpc08Entry(0x2C0);
inline constexpr uint32_t kNpc08ArenaDestroyAt = kNpc08Entry(0x2C1);
inline constexpr uint32_t kNpc08ArenaUpdateAt = kNpc08Entry(0x2D0);
inline constexpr uint32_t kNpc08ArenaDrawAt = kNpc08Entry(0x2D1);
inline constexpr uint32_t kNpc08ArenaStartAt = kNpc08Entry(0x2E0);
inline constexpr uint32_t kNpc08ArenaShowMessageAt = kNpc08Entry(0x2E1);
inline constexpr uint32_t kNpc08ArenaRaiseWallAt = kNpc08Entry(0x2E2);
inline constexpr uint32_t kNpc08ArenaLowerWallAt = kNpc08Entry(0x2E3);
inline constexpr uint32_t kNpc08ArenaPlayBreakSequenceAt = kNpc08Entry(0x2F0);
// The action states' updates.
inline constexpr uint32_t kNpc08UpdateSlamAt = kNpc08Entry(0x2A1);
inline constexpr uint32_t kNpc08UpdateHealAt = kNpc08Entry(0x2A2);
inline constexpr uint32_t kNpc08UpdateSpecialAt = 0x138F77;

// The emitter definitions of the slam and the rings, and the values of the actions.
inline constexpr uint32_t kNpc08DrawableDefSize = 88;
GUEST_STAND_IN_TEMPLATES(kNpc08SlamDustDef, 24, 0x54000, 1);
GUEST_STAND_IN_TEMPLATES(kNpc08SlamSparkDef, 24, 0x54058, 1);
inline constexpr uint32_t kNpc08RingDefA = 0x456870;
inline constexpr uint32_t kNpc08RingDefB = 0x4568C8;
inline constexpr uint32_t kNpc08RingDefC = 0x456920;
inline constexpr uint32_t kNpc08RingWallDef = 0x456978;
// One byte per player slot: the hero was hit by a ring on this frame.
GUEST_UNLOCATED_DATA(Npc08RingHit, 24, 0x54100, 2);
GUEST_STAND_IN_VALUE(float, kNpc08RingLimitA, 24, 0x54110, 300.0f);  // RingBase
GUEST_STAND_IN_VALUE(float, kNpc08RingLimitB, 24, 0x54114, 400.0f);  // RingBase + RingExtra
GUEST_STAND_IN_VALUE(float, kNpc08RingLimitC, 24, 0x54118, 600.0f);  // 2 x RingBase
GUEST_STAND_IN_VALUE(float, kNpc08RingGrowth, 24, 0x5411C, 8.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingWallHeight, 24, 0x54120, 120.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingDamage, 24, 0x54124, 15.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingHeightTolerance, 24, 0x54128, 40.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingForwardOffset, 24, 0x5412C, 50.0f);
// Found in the image: the float NpcType08::EmitRingBurst multiplies into two products, how far ahead
// the ring sits (the heading's cosine and sine are scaled by it; the rise is the factor of the
// points' one height product, and the height offset, which the code may read first, is added).
GUEST_LOCATE(kNpc08RingForwardOffset, 0,
             guest::FloatRead(0x137186, 1).For(guest::kMultiplied).InProducts(2).OfDistinct(1).Within(-1000.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kNpc08RingHeightOffset, 24, 0x54130, 10.0f);
GUEST_STAND_IN_VALUE(float, kNpc08RingRise, 24, 0x54134, 0.25f);
GUEST_STAND_IN_VALUE(float, kNpc08RingRumbleA, 24, 0x54138, 0.4f);
GUEST_STAND_IN_VALUE(float, kNpc08RingRumbleB, 24, 0x5413C, 0.6f);
GUEST_STAND_IN_VALUE(float, kNpc08RingRumbleC, 24, 0x54140, 0.9f);
GUEST_STAND_IN_VALUE(float, kNpc08SlamRumble, 24, 0x54144, 0.8f);
GUEST_STAND_IN_VALUE(float, kNpc08SlamRingRadius, 24, 0x54148, 90.0f);
GUEST_STAND_IN_VALUE(float, kNpc08SlamLift, 24, 0x5414C, 30.0f);
GUEST_STAND_IN_VALUE(float, kNpc08HealStep, 24, 0x54150, 3.0f);
GUEST_STAND_IN_VALUE(float, kNpc08HealEndReach, 24, 0x54154, 250.0f);
GUEST_STAND_IN_TEXT(kNpc08EffectSoundBank, 24, 0x54200, "hound_sfx");
// Found in the image: the bank the arena's constructor finds its wall sound in (FindPackItem).
GUEST_LOCATE(kNpc08EffectSoundBank, 0, InNpc08ArenaConstructor(guest::CallArgument(0, 0x53968, 3, 0).InTheOrderTheyRun().Of(3)));
GUEST_STAND_IN_TEXT(kNpc08HealSound, 24, 0x54220, "hound_heal_loop");
GUEST_STAND_IN_TEXTS(kNpc08RingSounds, 24, 0x54240, 32, "hound_ring1", "hound_ring2", "hound_ring3");
GUEST_STAND_IN_TEXT(kNpc08GlowScript, 24, 0x542A0, "hound_glow");
GUEST_STAND_IN_TEXT(kNpc08HealEndScript, 24, 0x542C0, "hound_heal_end");
GUEST_STAND_IN_TEXT(kNpc08ExposedScript, 24, 0x542E0, "hound_exposed");

}  // namespace characters

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace characters {

inline constexpr guest::Entry<kNpc08ArenaLowerWallAt, guest::Thiscall,
                              void(uint32_t self)>
    kNpcType08ArenaLowerWall;
inline constexpr guest::Entry<kNpc08ArenaShowMessageAt, guest::Thiscall,
                              void(uint32_t self, int32_t index, int32_t style)>
    kNpcType08ArenaShowMessage;

}  // namespace characters
