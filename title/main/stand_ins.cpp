// Stand-ins for routines of the game state, the loading display and the hero table that the
// front end calls and whose bodies are not known here: each leaves its callers on their
// "nothing done" path and says so in the log the first time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

// The start request of a named level entry: none is made, and the session goes on as it is.
void GameSetStartRequest(uint32_t, int32_t) {}
GUEST_STAND_IN(kGameSetStartRequestAt, GameSetStartRequest, guest::Cdecl);

// The step back to the previous record: the current record stays.
void GameStepBackRecord() {}
GUEST_STAND_IN(kGameStepBackRecordAt, GameStepBackRecord, guest::Cdecl);

// Showing the loading display with a record: nothing is shown.
void LoadingDisplayShow(uint32_t, uint32_t) {}
GUEST_STAND_IN(kLoadingDisplayShowAt, LoadingDisplayShow, guest::Thiscall);

// The level-up view's step: the hero keeps its level, so the view shows the same values twice.
void HeroApplyLevelStep(int32_t) {}
GUEST_STAND_IN(kHeroApplyLevelStepAt, HeroApplyLevelStep, guest::Cdecl);

// The stat texts of the next two levels: none, so the views keep their texts.
uint32_t HeroStatTextNext(int32_t, int32_t) { return 0; }
GUEST_STAND_IN(kHeroStatTextNextAt, HeroStatTextNext, guest::Cdecl);
uint32_t HeroStatTextAfterNext(int32_t, int32_t) { return 0; }
GUEST_STAND_IN(kHeroStatTextAfterNextAt, HeroStatTextAfterNext, guest::Cdecl);

}  // namespace
}  // namespace mainloop
