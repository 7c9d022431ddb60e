#pragma once
// Hero state 1: the melee combo of plain attacks, finishers and swings of what the hero holds.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct MeleeAttackState {
  uint32_t vtable;           // +0
  uint32_t owner;            // +4
  int32_t startTick;         // +8
  int32_t endTick;           // +12, the end of the wait while +84 is set
  uint32_t firstNode;        // +16, the hero's first target node as last copied
  uint32_t target;           // +20, ObjectHandle
  uint32_t previousTarget;   // +24, ObjectHandle of the last plain hit
  uint32_t victim;           // +28, ObjectHandle of a grabbed victim
  uint8_t finisher;          // +32
  uint8_t thrust;            // +33
  uint8_t positiveArc;       // +34
  int8_t stepCount;          // +35
  int8_t frameCount;         // +36
  int8_t frameIndex;         // +37
  int8_t stepIndex;          // +38
  int8_t animationIndex;     // +39
  int16_t frames[8];         // +40
  uint8_t history[3];        // +56, newest first
  int8_t comboCount;         // +59
  uint8_t buffered;          // +60
  uint8_t repeats;           // +61
  uint8_t pad62[2];
  int32_t duration;          // +64, -1 while no animation runs
  int32_t nextHitTick;       // +68, -1 for none
  uint8_t kind;              // +72
  uint8_t pad73[3];
  float speed;               // +76
  float baseSpeed;           // +80
  uint8_t waiting;           // +84
  uint8_t pad85[3];

  // MeleeAttackState::MeleeAttackState
  static uint32_t Construct(X86Context& c, uint32_t self);
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static bool AllowsChangeTo(uint32_t self, int32_t s);
  static void Begin(X86Context& c, uint32_t self, int32_t kind, uint8_t request);
  static uint32_t RefreshTargets(X86Context& c, uint32_t self);
  static void FaceTarget(X86Context& c, uint32_t self);
  static void AdvanceStepIndex(X86Context& c, uint32_t self);
  static void StartEffects(X86Context& c, uint32_t self, uint32_t animation, int32_t index);
  static void SweepCarriedObject(X86Context& c, uint32_t self);
  static void PlayStartSound(X86Context& c, uint32_t self);
};
static_assert(sizeof(MeleeAttackState) == 88);
static_assert(offsetof(MeleeAttackState, frames) == 40 && offsetof(MeleeAttackState, history) == 56 &&
              offsetof(MeleeAttackState, duration) == 64 && offsetof(MeleeAttackState, kind) == 72 &&
              offsetof(MeleeAttackState, speed) == 76 && offsetof(MeleeAttackState, waiting) == 84);

inline constexpr uint32_t kMeleeAttackStateVtable = 0x1B9D5C;
inline constexpr uint32_t kMeleeConstructAt = 0x85FDF;
inline constexpr uint32_t kMeleeEnterAt = 0x85991;
inline constexpr uint32_t kMeleeExitAt = 0x859E4;
inline constexpr uint32_t kMeleeUpdateAt = 0x86385;
inline constexpr uint32_t kMeleeAllowsChangeToAt = 0x85C1B;
inline constexpr uint32_t kMeleeRefreshTargetsAt = 0x85A89;
inline constexpr uint32_t kMeleeFaceTargetAt = 0x85AAA;
inline constexpr uint32_t kMeleeAdvanceStepIndexAt = 0x85B2B;
inline constexpr uint32_t kMeleeStartEffectsAt = 0x85C44;
inline constexpr uint32_t kMeleeSweepCarriedObjectAt = 0x85D38;
inline constexpr uint32_t kMeleePlayStartSoundAt = 0x85F13;
// The shared marker record the finisher of hero 9 uses: word +0 its phase, +12 a float.
inline constexpr uint32_t kMeleeMarkerRecord = 0x44A990;
// The player's attack speed into +80 with the rules of hero 4, and the speed factor of the
// hero's component list that +76 applies on top of it.
void MeleeRefreshSpeed(X86Context& c, uint32_t self);
double MeleeSpeedFactor(X86Context& c, uint32_t hero);

}  // namespace hero
