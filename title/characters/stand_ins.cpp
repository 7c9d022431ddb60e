// Stand-ins for character routines that other families call and whose bodies are not known
// here: each leaves its callers on their "nothing done" path and says so in the log the first
// time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type07.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/summon_circle.h"
#include "title/members/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

// The named script run for a character: not run, so it answers false.
uint8_t CharacterCallNamedScript(uint32_t, uint32_t) { return 0; }
GUEST_STAND_IN(members::kCharacterCallNamedScriptAt, CharacterCallNamedScript, guest::Cdecl);

// The area blast around an object: nothing is hit.
void RingBlastAroundObject(uint32_t) {}
GUEST_STAND_IN(world::kRingBlastAroundObjectAt, RingBlastAroundObject, guest::Cdecl);

// An order to a character's AI: the character goes on as it was.
void CharacterAiOrder(int32_t, uint32_t) {}
GUEST_STAND_IN(kCharacterAiOrderAt, CharacterAiOrder, guest::Cdecl);

// The switch of a character's target to a player hero: the target stays. Its chance test still
// draws once from the title's shared sequence, as the routine's own test does, so every later
// user of that sequence sees the draws it would; a chance of 0 never succeeds.
constexpr int32_t kPickTargetChance = 0;
void CharacterPickPlayerTarget(X86Context& c, uint32_t, float) { kCharPercentChance(c, kPickTargetChance); }
GUEST_STAND_IN(kCharacterPickPlayerTargetAt, CharacterPickPlayerTarget, guest::Cdecl);

// A float parameter of the character's session member: left as it is.
void SessionMemberSetFloatParameter(uint32_t, float) {}
GUEST_STAND_IN(kN9SessionSetFloatParameterAt, SessionMemberSetFloatParameter, guest::Thiscall);

// Whether the character's model is turning: no, so the default turn rate holds.
uint8_t ModelTurnQuery(uint32_t) { return 0; }
GUEST_STAND_IN(kN9ModelTurnQueryAt, ModelTurnQuery, guest::Thiscall);

}  // namespace
}  // namespace characters
