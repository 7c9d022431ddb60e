// The hero's destructor: its controller, attached objects, model, companion and trail go
// first, then its members and states, then the base.

#include "host/runtime/memory.h"
#include "title/core/link_pairs.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5293A, Thiscall, uint32_t(uint32_t cursor, uint32_t list, uint32_t low, uint32_t high)>
    kTeardownCursorFirst;
constexpr Entry<0x529B5, Thiscall, uint32_t(uint32_t cursor)> kTeardownCursorNext;
constexpr Entry<0x5299D, Thiscall, void(uint32_t cursor)> kTeardownCursorEnd;
constexpr Entry<0x45DD9, Cdecl, void()> kTeardownUpdatePlayerCounts;
constexpr Entry<0x64C0A, Thiscall, void(uint32_t beam)> kTeardownReleaseBeamBuffer;
constexpr Entry<0x558B5, Cdecl, void(uint32_t block)> kTeardownMemFreeUncounted;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kTeardownReleaseLinks;
constexpr Entry<0x105F5A, Thiscall, void(uint32_t self)> kTeardownMemberEDestruct;
constexpr Entry<0x57FB5, Thiscall, void(uint32_t self)> kTeardownMeleeStateDestruct;
constexpr Entry<0x146F7, Thiscall, void(uint32_t self)> kTeardownAnimationPlayerReset;
constexpr Entry<0x50E21, Thiscall, void(uint32_t node)> kTeardownListNodeUnlink;
constexpr Entry<0xDED2D, Thiscall, void(uint32_t self)> kTeardownBaseDestruct;

constexpr uint32_t kTeardownComponents = 832;
constexpr uint32_t kTeardownFindComponentSlot = 2;
constexpr uint32_t kTeardownComponentsDoneSlot = 11;
constexpr uint32_t kTeardownParamType = 0x1DDC3C;
constexpr uint32_t kTeardownDeleteSlot = 20;
constexpr uint32_t kTeardownObjectDeleteSlot = 0;
constexpr uint32_t kTeardownModelDeleteSlot = 1;

struct TeardownState {
  uint32_t offset, vtable, links;
};
// The states with links of their own, in the order they are taken down.
constexpr TeardownState kTeardownStates[] = {{1672, 0x1B9CE4, 20}, {1616, 0x1B9CC8, 20}, {1448, 0x1B9D78, 16}};
constexpr uint32_t kTeardownMeleeState = 1216;

uint32_t TeardownVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

void DeleteThrough(X86Context& c, uint32_t object, uint32_t slot) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, TeardownVirtual(object, slot), object, 1);
}

}  // namespace

void HeroCharacter::Destruct(X86Context& c, uint32_t self) {
  HeroCharacter& h = Hero(self);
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
    kTeardownCursorFirst(c, cursor, self + offsetof(HeroCharacter, attachedObjects), 0, 0);
    while (const uint32_t node = memory::Ref<core::LinkCursor>(cursor).node.prev) {
      const uint32_t object = memory::Ref<core::LinkNode>(node).value;
      if (object != 0) DeleteThrough(c, object, kTeardownObjectDeleteSlot);
      kTeardownCursorNext(c, cursor);
    }
    kTeardownCursorEnd(c, cursor);
  }
  guest::CallAt<Thiscall, void(uint32_t)>(c, TeardownVirtual(components, kTeardownComponentsDoneSlot), components);
  // The title keeps the slot's pointer while a teardown flag is up; a slot must never name a
  // freed hero, so it is cleared whatever the flag says.
  PlayerSlotOf(player).hero = 0;
  kTeardownUpdatePlayerCounts(c);
  if (const uint32_t model = Hero(self).model) {
    DeleteThrough(c, model, kTeardownModelDeleteSlot);
    Hero(self).model = 0;
  }
  if (const uint32_t companion = Hero(self).companion) DeleteThrough(c, companion, kTeardownObjectDeleteSlot);
  if (const uint32_t beam = Hero(self).powerBeam) {
    kTeardownReleaseBeamBuffer(c, beam);
    kTeardownMemFreeUncounted(c, beam);
    Hero(self).powerBeam = 0;
  }
  kTeardownReleaseLinks(c, self + offsetof(HeroCharacter, attachedObjects));
  kTeardownMemberEDestruct(c, self + offsetof(HeroCharacter, memberE));
  for (const TeardownState& s : kTeardownStates) {
    memory::Store32(self + s.offset, s.vtable);
    kTeardownReleaseLinks(c, self + s.offset + s.links);
  }
  kTeardownMeleeStateDestruct(c, self + kTeardownMeleeState);
  kTeardownAnimationPlayerReset(c, self + offsetof(HeroCharacter, animation2));
  kTeardownListNodeUnlink(c, self + offsetof(HeroCharacter, listNext));
  kTeardownListNodeUnlink(c, self + offsetof(HeroCharacter, light));
  kTeardownBaseDestruct(c, self);
}
GUEST_ROUTINE(kHeroDestructAt, HeroCharacter::Destruct, guest::Thiscall);

}  // namespace hero
