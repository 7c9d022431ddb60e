// The spawn hook and the quarter-turn hook, and the empty routine.

#include "title/world/spawn_hooks.h"

namespace world {
namespace {

constexpr guest::Entry<0x59681, guest::Cdecl, void(uint32_t routine)> kHooksSetSpawnHook;
constexpr guest::Entry<0x5968B, guest::Cdecl, void(uint32_t routine)> kHooksSetQuarterTurnHook;

}  // namespace

void InstallSpawnHooks(X86Context& c) {
  kHooksSetSpawnHook(c, kTypeNameFactoryAt);
  kHooksSetQuarterTurnHook(c, kIsQuarterTurnTypeAt);
}
GUEST_ROUTINE(0xE58C7, InstallSpawnHooks, guest::Cdecl);

void DoNothing() {}
GUEST_ROUTINE(0xE1B16, DoNothing, DoNothingConvention);

}  // namespace world
