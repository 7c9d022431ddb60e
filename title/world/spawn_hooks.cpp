// The spawn hook and the quarter-turn hook, and the empty routine.

#include "title/world/spawn_hooks.h"
#include "title/core/entries.h"

namespace world {

void InstallSpawnHooks(X86Context& c) {
  core::kSetEventHook(c, kTypeNameFactoryAt);
  core::kSetRecordFilterHook(c, kIsQuarterTurnTypeAt);
}
GUEST_ROUTINE(0xE58C7, InstallSpawnHooks, guest::Cdecl);

void DoNothing() {}
GUEST_ROUTINE(0xE1B16, DoNothing, DoNothingConvention);

}  // namespace world
