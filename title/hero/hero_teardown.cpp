// The hero's destructor: its controller, attached objects, model, companion and trail go
// first, then its members and states, then the base.

#include "host/runtime/memory.h"
#include "title/core/link_pairs.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Byte offset of the component object embedded in the hero; it has a table of its own, so calls on
// it pass self + 832 and not self.
constexpr uint32_t kTeardownComponents = 832;
constexpr uint32_t kTeardownFindComponentSlot = 2;
constexpr uint32_t kTeardownComponentsDoneSlot = 11;
constexpr uint32_t kTeardownParamType = 0x1DDC3C;
constexpr uint32_t kTeardownDeleteSlot = 20;
constexpr uint32_t kTeardownObjectDeleteSlot = 0;
// The model is deleted through entry 1, while attached objects and the companion use entry 0 and
// the looked-up component entry 20.
constexpr uint32_t kTeardownModelDeleteSlot = 1;

// links is counted from the state, not from the hero: for the first state 1672 + 20 = 1692 is the
// address offset released.
struct TeardownState {
  uint32_t offset, vtable, links;
};
// The states with links of their own, in the order they are taken down.
constexpr TeardownState kTeardownStates[] = {{1672, 0x1B9CE4, 20}, {1616, 0x1B9CC8, 20}, {1448, 0x1B9D78, 16}};
constexpr uint32_t kTeardownMeleeState = 1216;

uint32_t TeardownVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// The entry comes from the object's own table at the time of the call, so the object must still be
// intact here.
void DeleteThrough(X86Context& c, uint32_t object, uint32_t slot) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, TeardownVirtual(object, slot), object, 1);
}

}  // namespace

void HeroCharacter::Destruct(X86Context& c, uint32_t self) {
  HeroCharacter& h = Hero(self);
  // Both of the hero's table pointers are set before anything else, so virtual calls made on it
  // during the teardown resolve to this class's tables.
  memory::Store32(self, kHeroCharacterVtable);
  h.vtable88 = kHeroCharacterVtable88;
  const uint32_t components = self + kTeardownComponents;
  const uint32_t param = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, TeardownVirtual(components, kTeardownFindComponentSlot), components, kTeardownParamType);
  if (param != 0) DeleteThrough(c, param, kTeardownDeleteSlot);
  const int32_t player = Hero(self).player;
  if (IsPlayerSlotAiDriven(player)) ReleasePlayerSlotObject(c, player);
  {
    guest::StackFrame frame(c);
    const uint32_t cursor = frame.Alloc(sizeof(core::LinkCursor));
    // The cursor sits in guest stack memory because guest routines fill and advance it; its
    // node.prev holds the current node, and 0 ends the walk.
    core::kLinkCursorFirst(c, cursor, self + offsetof(HeroCharacter, attachedObjects), 0, 0);
    while (const uint32_t node = memory::Ref<core::LinkCursor>(cursor).node.prev) {
      const uint32_t object = memory::Ref<core::LinkNode>(node).value;
      // A node may carry no object; it is skipped and the walk goes on.
      if (object != 0) DeleteThrough(c, object, kTeardownObjectDeleteSlot);
      core::kLinkCursorNext(c, cursor);
    }
    core::kLinkCursorEnd(c, cursor);
  }
  guest::CallAt<Thiscall, void(uint32_t)>(c, TeardownVirtual(components, kTeardownComponentsDoneSlot), components);
  // The title keeps the slot's pointer while a teardown flag is up; a slot must never name a
  // freed hero, so it is cleared whatever the flag says.
  PlayerSlotOf(player).hero = 0;
  // Must follow the clearing of the slot, so that the count no longer finds this hero there.
  mainloop::kUpdatePlayerCounts(c);
  if (const uint32_t model = Hero(self).model) {
    DeleteThrough(c, model, kTeardownModelDeleteSlot);
    Hero(self).model = 0;
  }
  if (const uint32_t companion = Hero(self).companion) DeleteThrough(c, companion, kTeardownObjectDeleteSlot);
  if (const uint32_t beam = Hero(self).powerBeam) {
    // The beam's buffer is released while the beam's memory is still valid; freeing comes second.
    kReleaseBuffer(c, beam);
    core::kMemFreeUncounted(c, beam);
    Hero(self).powerBeam = 0;
  }
  math::kReleaseLinks(c, self + offsetof(HeroCharacter, attachedObjects));
  members::kMemberEDestroy(c, self + offsetof(HeroCharacter, memberE));
  // These states lie inside the hero, so they get their table and lose their links but are not
  // freed. From the attached objects' links down to the light node, the members go from the
  // highest offset to the lowest.
  for (const TeardownState& s : kTeardownStates) {
    memory::Store32(self + s.offset, s.vtable);
    math::kReleaseLinks(c, self + s.offset + s.links);
  }
  core::kMeleeStateDestruct(c, self + kTeardownMeleeState);
  animation::kAnimationPlayerReset(c, self + offsetof(HeroCharacter, animation2));
  // The hero itself is a member of these lists; left linked, its neighbours would point into a
  // dead object.
  core::kListNodeUnlink(c, self + offsetof(HeroCharacter, listNext));
  core::kListNodeUnlink(c, self + offsetof(HeroCharacter, light));
  world::kHeroCharacterBaseDestroy(c, self);
}
GUEST_ROUTINE(kHeroDestructAt, HeroCharacter::Destruct, guest::Thiscall);

}  // namespace hero
