#pragma once
// ArenaMachine, the level device of NpcType08's arena: once activated it opens over 180 frames,
// stays open (the arena fires its beams from the machine's nodes) and closes on a 180-frame beat
// once 500 frames have been counted or the last created character is defeated. It sparks at
// four nodes while it is not open and draws eight sweeping beams with trails while it is.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/members/animated_part.h"
#include "title/members/member_a.h"
#include "title/members/member_b.h"
#include "title/members/owned_object_list.h"
#include "title/world/hit_point_members.h"
#include "title/components/stand_in_templates.h"

namespace characters {

struct ArenaMachine {
  core::GameObject base;                  // +0
  uint8_t cycleOpen;                      // +88  the arena fires its beams
  uint8_t counting;                       // +89  ArenaMachineCounter advances
  uint8_t pad90[2];
  uint32_t partner;                       // +92  ObjectHandle: the level object whose flags the machine sets
  float worldMatrix[12];                  // +96  Matrix43, filled by the drawing
  int32_t modeFrames;                     // +144
  int32_t mode;                           // +148 0 idle, 1 open cycle, 2 closing
  float animStart;                        // +152 resting radius
  float animRate;                         // +156 radius change per frame
  float animEnd;                          // +160 radius of the open machine
  uint8_t firstCycle;                     // +164
  uint8_t skipViewFocus;                  // +165
  uint8_t viewFocusedBefore;              // +166
  uint8_t beamsStale;                     // +167 the stored beams are not drawn on the next frame
  uint8_t emitting;                       // +168 the four spark emitters are on
  uint8_t emitAlways;                     // +169 every emitter fires every frame
  uint8_t pad170[2];
  members::AnimatedPartHolder model;      // +172
  members::MemberB motion;                // +616
  members::MemberA renderPart;            // +640
  members::OwnedObjectList ownedObjects;  // +688
  world::MemberG vitals;                  // +700
  int32_t nodeTrails[8];                  // +732
  math::Vec3f beamStarts[8];              // +764
  math::Vec3f beamVectors[8];             // +860
  int32_t loopSound;                      // +956 -1: none
  uint32_t soundItem;                     // +960 pack item of the loop
  uint32_t pad964;                        // the 64-bit state mask aligns the object to 8

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // ArenaMachine::ArenaMachine
  static void Destroy(X86Context& c, uint32_t self);  // ArenaMachine::~ArenaMachine
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetRenderPart(uint32_t self);
  static uint32_t GetVitals(uint32_t self);
  static uint32_t GetOwnedObjects(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void RunCycle(X86Context& c, uint32_t self);
  static void Activate(X86Context& c, uint32_t self);
  static void BeginClose(X86Context& c, uint32_t self);
  static void UpdateClose(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(ArenaMachine) == 968);
static_assert(offsetof(ArenaMachine, partner) == 92 && offsetof(ArenaMachine, worldMatrix) == 96 &&
              offsetof(ArenaMachine, modeFrames) == 144 && offsetof(ArenaMachine, animStart) == 152 &&
              offsetof(ArenaMachine, firstCycle) == 164 && offsetof(ArenaMachine, emitting) == 168 &&
              offsetof(ArenaMachine, emitAlways) == 169 && offsetof(ArenaMachine, model) == 172 &&
              offsetof(ArenaMachine, motion) == 616 && offsetof(ArenaMachine, renderPart) == 640 &&
              offsetof(ArenaMachine, ownedObjects) == 688 && offsetof(ArenaMachine, vitals) == 700 &&
              offsetof(ArenaMachine, nodeTrails) == 732 && offsetof(ArenaMachine, beamStarts) == 764 &&
              offsetof(ArenaMachine, beamVectors) == 860 && offsetof(ArenaMachine, loopSound) == 956 &&
              offsetof(ArenaMachine, soundItem) == 960);

uint32_t ArenaMachineVtable();

// The partner's three flag bytes, after its mode word. The partner's class is not known here:
// they are taken to follow a mode word at +92, where the level's listed objects keep theirs. An
// empty partner (the null object) is never written.
inline constexpr uint32_t kArenaMachinePartnerFlags = 96;
void ArenaMachineSetPartnerFlags(X86Context& c, uint32_t machine, uint8_t first, uint8_t second, uint8_t third);

inline constexpr uint32_t kArenaMachineConstructAt = 0x137D43;
inline constexpr uint32_t kArenaMachineEntry(uint32_t k) { return dispatch::TitleEntry(24, 0x300 + k); }
inline constexpr uint32_t kArenaMachineDestroyAt = kArenaMachineEntry(0);
inline constexpr uint32_t kArenaMachineDeletingDestructorAt = kArenaMachineEntry(1);
inline constexpr uint32_t kArenaMachineGetRenderPartAt = kArenaMachineEntry(2);
inline constexpr uint32_t kArenaMachineGetVitalsAt = kArenaMachineEntry(3);
inline constexpr uint32_t kArenaMachineGetOwnedObjectsAt = kArenaMachineEntry(4);
inline constexpr uint32_t kArenaMachineUpdateAt = kArenaMachineEntry(5);
inline constexpr uint32_t kArenaMachineRunCycleAt = kArenaMachineEntry(6);
inline constexpr uint32_t kArenaMachineActivateAt = dispatch::TitleEntry(24, 0x310);
inline constexpr uint32_t kArenaMachineBeginCloseAt = dispatch::TitleEntry(24, 0x311);
inline constexpr uint32_t kArenaMachineUpdateCloseAt = dispatch::TitleEntry(24, 0x312);
inline constexpr uint32_t kArenaMachineDrawAt = dispatch::TitleEntry(24, 0x313);

// Frames counted while a machine is counting; one count for every machine.
GUEST_UNLOCATED_GLOBAL(int32_t, ArenaMachineCounter, 24, 0x60000, 0);
// The sparks' emitter definition.
GUEST_STAND_IN_TEMPLATES(kArenaMachineSparkDef, 24, 0x60010, 1);
// Title constants of the machine (working values).
GUEST_STAND_IN_VALUE(float, kArenaMachineAnimEnd, 24, 0x60100, 120.0f);
// Found in the image: the word ArenaMachine::ArenaMachine reads and keeps for the end of its opening
// (the blend it hands the animation player beside it is a call's argument).
GUEST_LOCATE(kArenaMachineAnimEnd, 0, guest::WordRead(0x137D43, 1).Of(1).For(guest::kStored).Within(0.0, 100000.0));
GUEST_STAND_IN_VALUE(float, kArenaMachineBlend, 24, 0x60104, 0.25f);
// Found in the image: the blend ArenaMachine::ArenaMachine hands AnimationPlayer::PushBlended.
GUEST_LOCATE(kArenaMachineBlend, 0, guest::CallArgumentWord(0x137D43, 0x1455F, 1, 2).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kArenaMachineRateFactor, 24, 0x60108, 1.0f / 180.0f);
GUEST_STAND_IN_VALUE(float, kArenaMachineSparkFactor, 24, 0x6010C, 0.5f);
GUEST_STAND_IN_VALUE(float, kArenaMachineSparkLift, 24, 0x60110, 2.0f);
GUEST_STAND_IN_TEXT(kArenaMachinePack, 24, 0x60200, "arena_machine");
// Found in the image: what ArenaMachine::ArenaMachine hands FindPackItem.
GUEST_LOCATE(kArenaMachinePack, 0, guest::CallArgument(0x137D43, 0x53968, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXTS(kArenaMachineItems, 24, 0x60220, 32, "machine_idle", "machine_opening", "machine_open",
                     "machine_closing", "machine_closed");
// Found in the image: what ArenaMachine::ArenaMachine hands FindPackItem.
GUEST_LOCATE(kArenaMachineItems, 0, guest::CallArgument(0x137D43, 0x53968, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kArenaMachineSoundBank, 24, 0x602C0, "arena_machine_sfx");
// Found in the image: what ArenaMachine::ArenaMachine hands FindPackItem.
GUEST_LOCATE(kArenaMachineSoundBank, 0, guest::CallArgument(0x137D43, 0x53968, 2, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kArenaMachineLoopSound, 24, 0x602E0, "machine_loop");
// Found in the image: what ArenaMachine::ArenaMachine hands FindPackItem.
GUEST_LOCATE(kArenaMachineLoopSound, 0, guest::CallArgument(0x137D43, 0x53968, 2, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kArenaMachineCloseSound, 24, 0x60300, "machine_close");
// Activation, closing and drawing.
GUEST_STAND_IN_TEXT(kArenaMachineViewPoint, 24, 0x62000, "machine_view");
GUEST_STAND_IN_VALUE(float, kArenaMachineViewSpeed, 24, 0x62020, 2.0f);
GUEST_STAND_IN_VALUE(float, kArenaMachineViewHold, 24, 0x62024, 3.0f);
GUEST_STAND_IN_VALUE(float, kArenaMachineViewHeight, 24, 0x62028, 150.0f);
GUEST_STAND_IN_VALUE(float, kArenaMachineCloseRate, 24, 0x6202C, 1.0f / 90.0f);
GUEST_STAND_IN_VALUE(float, kArenaMachineFlickerFactor, 24, 0x62030, 4.0f);
GUEST_STAND_IN_VALUE(float, kArenaMachineFlickerOffset, 24, 0x62034, 2.0f);
GUEST_STAND_IN_VALUE(float, kArenaMachineTrailWidth, 24, 0x62038, 0.2f);
GUEST_STAND_IN_VALUE(float, kArenaMachineTrailPointWidth, 24, 0x6203C, 6.0f);

// Indexes into kArenaMachineItems.
inline constexpr uint32_t kArenaMachineIdle = 0, kArenaMachineOpening = 1, kArenaMachineOpen = 2,
                          kArenaMachineClosing = 3, kArenaMachineClosed = 4;

}  // namespace characters
