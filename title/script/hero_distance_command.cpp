// The distance from a named object to the nearest hero in play.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/core/progress.h"
#include "title/script/entries.h"
#include "title/script/fixed_string.h"
#include "title/script/hero_distance_command.h"
#include "title/core/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x11343, Cdecl, float(uint32_t a, uint32_t b)> kHeroVec3Distance;
constexpr uint32_t kPlayerSlotSize = 184;
constexpr uint32_t kPlayerSlotHero = 0x6C;

// Yields the guest address of the object's position, obtained through its own virtual table, so
// heroes and other objects are asked the same way.
uint32_t HeroPosition(X86Context& c, uint32_t object) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition), object);
}

}  // namespace

// Equal distances keep the earlier player's; the answer is truncated toward zero.
int32_t CmdNearestHeroDistance(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  // The lookup takes a guest address, so the name is built in guest stack memory rather than in a
  // host string.
  const uint32_t name = frame.Alloc(kFixedStringSize);
  BuildFixedString256(name, module, memory::Load32(args + 4));
  double nearest = kNoHeroDistance();
  const uint32_t object = core::kFindObjectByName(c, name);
  if (!object) return fpu::Truncate(nearest);
  const int32_t count = ActivePlayerCount;
  // The list has room for two entries, so a larger count is capped at 2.
  for (int32_t i = 0; i < count && i < 2; ++i) {
    const uint32_t slot = memory::Load32(kActivePlayerList + 4 * uint32_t(i));
    // List entries are slot numbers, not pointers: slot 2 reads its hero at 2 * 184 + 0x6C = 476
    // bytes into the slots.
    const uint32_t hero = memory::Load32(state::kPlayerSlots + slot * kPlayerSlotSize + kPlayerSlotHero);
    // A slot without a hero is passed over; if none has one, the starting distance is the answer.
    if (!hero) continue;
    const uint32_t heroPosition = HeroPosition(c, hero);
    const double d = kHeroVec3Distance(c, heroPosition, HeroPosition(c, object));
    if (d < nearest) nearest = d;
  }
  return fpu::Truncate(nearest);
}
GUEST_ROUTINE(kCmdNearestHeroDistanceAt, CmdNearestHeroDistance, guest::Cdecl);

}  // namespace script
