// NpcType07's state machine: the counters every frame advances and the entry operations of
// the engage, reposition, attack and death states.

#include "title/characters/npc_type07.h"

#include "title/characters/character_calls.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int32_t kN7PendingFires = 7;  // the count at which the pending mark is made
constexpr int32_t kN7NearerHero = 3;
// The ball field's request to turn back into the ball: its byte after the animated object's
// 336 bytes, its age and its near-boss byte.
constexpr uint32_t kN7BallFieldReleaseRequest = 341;
constexpr uint32_t kN7AnnouncedBit = 0x200;

NpcType07& N7S(uint32_t self) { return memory::Ref<NpcType07>(self); }

// Every entry starts the state's frame count and sets its number first.
void N7StatesBegin(uint32_t self, NpcType07State state) {
  N7S(self).stateFrames = 0;
  N7S(self).state = state;
}

// The scripted attacks: the AI's flags, then the named script.
void N7StatesScripted(X86Context& c, uint32_t self, NpcType07State state, uint32_t script) {
  N7StatesBegin(self, state);
  kCharacterAIAddFlag10(c, self);
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, script);
}

}  // namespace

void NpcType07::UpdateTimers(X86Context& c, uint32_t self) {
  NpcType07& n = N7S(self);
  n.stateFrames += 1;
  n.lifeFrames += 1;
  if (n.introTimer >= 0) n.introTimer += 1;
  if (n.pendingCountdown >= 0) {
    n.pendingCountdown += 1;
    if (n.pendingCountdown == kN7PendingFires) {
      core::kMarkUnculled(c, self);
      N7S(self).pendingCountdown = -1;
    }
  }
}
GUEST_ROUTINE(kNpcType07UpdateTimersAt, NpcType07::UpdateTimers, Thiscall);

void NpcType07::EnterEngage(X86Context& c, uint32_t self) {
  N7StatesBegin(self, kN7StateEngage);
  kCharacterSetAIFlag400000(c, self);
  kCharacterSetTargetScript(c, self, kNpcType07EngageTracker);
  N7S(self).contactDamageOn = 0;
  world::kCharacterEngagePlayer(c, self, kN7NearerHero, 0);
}
GUEST_ROUTINE(kNpcType07EnterEngageAt, NpcType07::EnterEngage, Thiscall);

void NpcType07::EnterReposition(X86Context& c, uint32_t self) {
  N7StatesBegin(self, kN7StateReposition);
  kCharacterSetAIFlag400000(c, self);
  kCharacterSetTargetScript(c, self, kNpcType07RepositionTracker);
}
GUEST_ROUTINE(kNpcType07EnterRepositionAt, NpcType07::EnterReposition, Thiscall);

void NpcType07::EnterShockwave(X86Context& c, uint32_t self) {
  N7StatesScripted(c, self, kN7StateShockwave, kNpcType07ShockwaveScript);
}
GUEST_ROUTINE(kNpcType07EnterShockwaveAt, NpcType07::EnterShockwave, Thiscall);

void NpcType07::EnterAttackA(X86Context& c, uint32_t self) {
  N7StatesScripted(c, self, kN7StateAttackA, kNpcType07AttackAScript);
}
GUEST_ROUTINE(kNpcType07EnterAttackAAt, NpcType07::EnterAttackA, Thiscall);

void NpcType07::EnterAttackB(X86Context& c, uint32_t self) {
  N7StatesScripted(c, self, kN7StateAttackB, kNpcType07AttackBScript);
}
GUEST_ROUTINE(kNpcType07EnterAttackBAt, NpcType07::EnterAttackB, Thiscall);

void NpcType07::EnterCharge(X86Context& c, uint32_t self) {
  N7StatesBegin(self, kN7StateCharge);
  kCharacterAIAddFlag10(c, self);
  kCharacterClearTargetMode(c, self);
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, kNpcType07ChargeScript);
}
GUEST_ROUTINE(kNpcType07EnterChargeAt, NpcType07::EnterCharge, Thiscall);

void NpcType07::EnterDead(X86Context& c, uint32_t self) {
  N7StatesBegin(self, kN7StateDead);
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, kNpcType07DeathScript);
  kCharacterClearTargetMode(c, self);
  N7S(self).contactDamageOn = 0;
  if (const uint32_t field = N7S(self).ballField) memory::Store8(field + kN7BallFieldReleaseRequest, 1);
  // The grid is stopped only when there is one.
  if (const uint32_t grid = N7S(self).arenaGrid) memory::Ref<ArenaGrid>(grid).running = 0;
  CharChangeMask(c, self, 0, kN7AnnouncedBit, 0, 0);
}
GUEST_ROUTINE(kNpcType07EnterDeadAt, NpcType07::EnterDead, Thiscall);

}  // namespace characters
