/*
 * Lays out the character as it sits in guest memory and declares the static routines that work on
 * it, each taking the guest address instead of a this pointer. Control moves between numbered
 * states: an enter routine such as EnterState10 records the old state, sets the new one and zeroes
 * stateFrames, and the matching run routine then acts on particular frame numbers. A run routine
 * leaves by calling ChooseAttack or another enter routine, or by writing the state fields itself.
 * The assertions hold the sizes and offsets fixed.
 */
#pragma once
// NpcType04, the shock brute: a fourteen-state fighter that throws what it carries, sends a
// ground shock ring and calls up minions behind a barrier, with two glow sprites and a second
// model (a cloth model) that follows four nodes of its own model.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/members/character.h"

namespace characters {

inline constexpr uint32_t kNpcType04Vtable = 0x1C8A4C;

// One 45-degree arc of the barrier.
struct NpcType04Sector {
  uint32_t word0;      // +0 nothing reads it
  // A direction from the character's centre, not a world position. RunState10 scales it and adds
  // the current position, so the barrier follows the character. The end of one sector equals the
  // start of the next.
  math::Vec3f start;   // +4
  math::Vec3f end;     // +16
  float unused[6];     // +28

  static uint32_t Construct(uint32_t self);  // NpcType04Sector::NpcType04Sector
};
// Eight of these take 8 * 52 = 416 bytes, which carries the array from offset 1268 exactly to
// attachedModel at 1684.
static_assert(sizeof(NpcType04Sector) == 52);

struct NpcType04 {
  // Must stay first: the same address is passed to the base routines and to those of this class.
  members::Character base;     // +0
  uint8_t hitCounterArmed;     // +1144
  // Set on frame 100 of state 8 when the target is out of close range. While it is set, RunState8
  // does not call ChooseAttack.
  uint8_t pursuitArmed;        // +1145
  uint8_t targetDownLatch;     // +1146
  uint8_t glowOn;              // +1147
  // Keeps one run of state 10 from calling up a second group; cleared on entry and again on
  // leaving.
  uint8_t minionsSpawned;      // +1148
  uint8_t holdInPlace;         // +1149
  uint8_t firstApproach;       // +1150
  uint8_t state5Repeat;        // +1151
  uint8_t lowHealthLatch;      // +1152
  // Fills bytes 1153 to 1155 so that the state starts on a multiple of four.
  uint8_t pad1153[3];
  int32_t state;               // +1156 0..13
  int32_t previousState;       // +1160
  int32_t engageMode;          // +1164
  int32_t loopSound;           // +1168 -1: none
  // The run routines test it mostly for equality, so a frame number that is skipped loses its
  // step.
  int32_t stateFrames;         // +1172
  // Separate from stateFrames, because RunState9 counts it up itself and sets it back to 0 to
  // repeat a throw inside the same state.
  int32_t throwFrames;         // +1176
  int32_t playerScriptIndex;   // +1180
  int32_t nextPlan;            // +1184
  int32_t state6Count;         // +1188
  // Decisions to go on throwing, 0 to 3. It is tested before it is raised, so one visit to state 9
  // can hold four throws.
  int32_t throwCount;          // +1192
  int32_t state5ActFrame;      // +1196
  int32_t glowRed;             // +1200
  int32_t glowGreen;           // +1204
  int32_t glowBlue;            // +1208
  int32_t glowAlpha;           // +1212
  int32_t glowSize;            // +1216
  // This and savedValueB hold what virtual slots 5 and 7 returned on entry to state 10, until
  // slots 4 and 6 write them back at its end.
  float savedValueA;           // +1220
  float savedValueB;           // +1224
  float value1228;             // +1228
  math::Vec3f approachPoint;   // +1232
  // Resolve it through kObjectHandleGet for each use instead of keeping the raw address.
  uint32_t carried;            // +1244 ObjectHandle
  uint32_t carriedLinks;       // +1248 link list head
  uint32_t minionLinks;        // +1252 link list head
  float words1256[3];          // +1256
  NpcType04Sector sectors[8];  // +1268
  // Owned by the character: Destroy deletes it.
  uint32_t attachedModel;      // +1684 ClothModel, or 0

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // NpcType04::NpcType04
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t CreateAttachedModel(X86Context& c, uint32_t self);
  static uint8_t HoldsObject(X86Context& c, uint32_t self, uint32_t object);
  // The update, the state entries, the attack choice and the handlers.
  static void Update(X86Context& c, uint32_t self);
  static void EnterState1(X86Context& c, uint32_t self);
  static void EnterState2(X86Context& c, uint32_t self);
  static void EnterState3(X86Context& c, uint32_t self);
  static void EnterState4(X86Context& c, uint32_t self);
  static void EnterState5(X86Context& c, uint32_t self);
  static void EnterState6(X86Context& c, uint32_t self);
  static void EnterState7(X86Context& c, uint32_t self);
  static void EnterState8(X86Context& c, uint32_t self);
  static void EnterState9(X86Context& c, uint32_t self);
  static void EnterState11(X86Context& c, uint32_t self);
  static void EnterState12(X86Context& c, uint32_t self);
  static void EnterState13(X86Context& c, uint32_t self);
  // States 7, 8 and 9 call this once their own attack is over.
  static void ChooseAttack(X86Context& c, uint32_t self);
  static void SetAmberGlow(uint32_t self);
  static void OnLowHealth(X86Context& c, uint32_t self);
  static void StepFrameInPlace(X86Context& c, uint32_t self);
  static void HandleMessage(X86Context& c, uint32_t self, uint32_t word, uint32_t object);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  // The approach, close-attack and engage states.
  static void RunState0(X86Context& c, uint32_t self);
  static void RunState1(X86Context& c, uint32_t self);
  static void RunState2(X86Context& c, uint32_t self);
  static void RunState3(X86Context& c, uint32_t self);
  static void RunState4(X86Context& c, uint32_t self);
  static void RunState5(X86Context& c, uint32_t self);
  static void RunState6(X86Context& c, uint32_t self);
  static void RunState11(X86Context& c, uint32_t self);
  static void RunState12(X86Context& c, uint32_t self);
  static void RunState13(X86Context& c, uint32_t self);
  static void EngageWaitStep(X86Context& c, uint32_t self);
  static void EngageTurnStep(X86Context& c, uint32_t self);
  // The shock ring, the charge and the throw; the minion call.
  static void RunState7(X86Context& c, uint32_t self);
  static void RunState8(X86Context& c, uint32_t self);
  static void RunState9(X86Context& c, uint32_t self);
  static void EnterState10(X86Context& c, uint32_t self);
  static void RunState10(X86Context& c, uint32_t self);
  // The glows, the second model and the node burst.
  static void Render(X86Context& c, uint32_t self);
  static void DrawAttachedModel(X86Context& c, uint32_t self);
  static void UpdateAttachedModel(X86Context& c, uint32_t self);
  static void EmitNodeBurst(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType04) == 1688);
// N4Field turns these members into guest addresses for other routines, so a shifted field would
// hand them the wrong memory.
static_assert(offsetof(NpcType04, lowHealthLatch) == 1152 && offsetof(NpcType04, state) == 1156 &&
              offsetof(NpcType04, loopSound) == 1168 && offsetof(NpcType04, stateFrames) == 1172 &&
              offsetof(NpcType04, state5ActFrame) == 1196 && offsetof(NpcType04, glowRed) == 1200 &&
              offsetof(NpcType04, glowSize) == 1216 && offsetof(NpcType04, value1228) == 1228 &&
              offsetof(NpcType04, approachPoint) == 1232 && offsetof(NpcType04, carried) == 1244 &&
              offsetof(NpcType04, minionLinks) == 1252 && offsetof(NpcType04, words1256) == 1256 &&
              offsetof(NpcType04, sectors) == 1268 && offsetof(NpcType04, attachedModel) == 1684);

}  // namespace characters
