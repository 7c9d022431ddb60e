#pragma once
// The routines every character class shares: reading and setting the target its AI tracks,
// distances and facing angles to a point, a target or a player's hero, choosing which hero to
// target, named scripts, the behaviour mode, the target channel's flags, the goal values, the
// clock interval test and the effects on the players near the character. All take the
// character (or any game object) first, on the stack, removed by the caller.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace characters {

// The heroes of the two player slots and the slots' session objects.
inline constexpr uint32_t kPlayerHeroWord = 0x44A88C;
inline constexpr uint32_t kPlayerSessionWord = 0x44A890;
inline constexpr uint32_t kPlayerSlotStride = 184;
inline constexpr uint32_t kHeroStateOffset = 1872;
inline uint32_t PlayerHero(uint32_t i) { return memory::Load32(kPlayerHeroWord + kPlayerSlotStride * i); }
inline uint32_t PlayerSession(uint32_t i) { return memory::Load32(kPlayerSessionWord + kPlayerSlotStride * i); }
// The state-mask bit of an object that is out (a character whose health has run out).
inline constexpr uint32_t kStateOut = 0x800000;

// Targets and player picking.
uint32_t CharacterGetTarget(X86Context& c, uint32_t character);
double CharacterDistanceToTarget(X86Context& c, uint32_t character);
int32_t FacingAngleToPoint(X86Context& c, uint32_t object, uint32_t point);
int32_t CharacterFacingAngleToTarget(X86Context& c, uint32_t character);
void CharacterTurnTowardsPoint(X86Context& c, uint32_t object, uint32_t point);
void CharacterTurnTowardsTarget(X86Context& c, uint32_t character);
bool IsPlayerIndex(int32_t p);
double DistanceToPlayerHero(X86Context& c, uint32_t object, int32_t p);
int32_t FacingAngleToPlayerHero(X86Context& c, uint32_t object, int32_t p);
bool CharacterTargetHasState8(X86Context& c, uint32_t character);
bool CharacterTargetInStates3To5(X86Context& c, uint32_t character);
void CharacterSetTargetObject(X86Context& c, uint32_t character, uint32_t object);
void CharacterClearTargetMode(X86Context& c, uint32_t character);
void CharacterPickNearestPlayer(X86Context& c, uint32_t character);
void CharacterTargetRandomHero(X86Context& c, uint32_t character);
void CharacterTargetRandomInactiveHero(X86Context& c, uint32_t character);
void CharacterSetTargetPlayer(X86Context& c, uint32_t character, int32_t p);
void CharacterEngagePlayer(X86Context& c, uint32_t character, int32_t p, uint32_t flag);
void CharacterEngagePlayerDirect(X86Context& c, uint32_t character, int32_t p);
void CharacterGoToPoint(X86Context& c, uint32_t character, uint32_t point, float valueA);

// Modes, flags, scripts and the players.
void CharacterStartNamedScript(X86Context& c, uint32_t character, uint32_t name);
bool CharacterIsRunningNamedScript(X86Context& c, uint32_t character, uint32_t name);
void CharacterStartPlayerScript(X86Context& c, uint32_t character, int32_t n);
void CharacterSetTargetScript(X86Context& c, uint32_t character, uint32_t name);
bool CharacterIsTargetScript(X86Context& c, uint32_t character, uint32_t name);
uint32_t CharacterGetAIMode(X86Context& c, uint32_t character);
bool CharacterAIModeBelow2(X86Context& c, uint32_t character);
bool CharacterAIModeBelow7(X86Context& c, uint32_t character);
void CharacterSetAIFlag400000(X86Context& c, uint32_t character);
void CharacterAIAddFlag10(X86Context& c, uint32_t character);
void CharacterAIClearFlag10(X86Context& c, uint32_t character);
void CharacterSetTargetFlags22(X86Context& c, uint32_t character);
void CharacterSetTargetFlags24(X86Context& c, uint32_t character);
bool CharacterTargetStatusBit100(X86Context& c, uint32_t character);
void CharacterSetGoalValueA(X86Context& c, uint32_t character, float v);
void CharacterSetGoalValueB(X86Context& c, uint32_t character, float v);
bool IsClockOnInterval(const X86Context& c, float interval);
void SetStateMaskBit39(X86Context& c, uint32_t object, uint32_t flag);
double CharacterHealthFraction(X86Context& c, uint32_t character);
void CharacterNotifyTargetedPlayers(X86Context& c, uint32_t character);
void NotifyPlayersInRange(X86Context& c, uint32_t character, float range);
void CharacterCheckPlayersInRange(X86Context& c, uint32_t character, float range, float strength);
void CharacterCheckPlayersInRange2(X86Context& c, uint32_t character, float range, float strength);
void CharacterSendTargetHeroSideways(X86Context& c, uint32_t character, float strength);

}  // namespace characters
