// The arena's per-frame update: the pillars keep their facings, then the trap, the machine's
// beams, or the wall's countdown and the periodic hint.

#include <cmath>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/characters/character_factory.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/components/attach.h"
#include "title/components/entries.h"
#include "title/components/override_components.h"
#include "title/core/link_pairs.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/scene/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The level's collision data.
constexpr uint32_t kArenaUpdLevelWord = 0x2AFD54;
constexpr uint32_t kArenaHeldFrames = 900;
constexpr uint32_t kArenaBeamKind = 0x12000000;
constexpr uint32_t kArenaHeroBit = 0x100000;
// Bit 3 of the high word is bit 32 + 3 = 35 of the whole mask.
constexpr uint32_t kArenaBit35 = 0x8;  // of the high word

NpcType08Arena& UpdArena(uint32_t self) { return memory::Ref<NpcType08Arena>(self); }
uint32_t UpdField(uint32_t self, size_t offset) { return self + uint32_t(offset); }
// A hero pointer can be 0 and an unset handle gives the null object, so both count as nothing
// here.
bool UpdIsObject(uint32_t o) { return o != 0 && o != core::kNullGameObject; }

// The node of `head`'s list that stands for `object`, or 0.
uint32_t UpdFindLink(uint32_t head, uint32_t object) {
  // A node holds the next one at offset 0 and its object at offset 12. The guard ends the walk
  // after as many steps as there are nodes, even on a list that loops.
  for (uint32_t n = memory::Load32(head), guard = 0; n != 0 && guard < core::kLinkNodeCount; ++guard) {
    if (memory::Load32(n + 12) == object) return n;
    n = memory::Load32(n);
  }
  return 0;
}

void UpdRecord(X86Context& c, uint32_t head, uint32_t object) {
  core::kLinkPair(c, head, object + uint32_t(offsetof(core::GameObject, referrers)), object);
}

// Holds one object if it is in range. With recorded it is also listed among the confined, and with
// owner the current NpcType08 is marked as held; owner has no effect unless recorded is set.
void UpdTrapObject(X86Context& c, uint32_t self, uint32_t object, bool recorded, bool owner) {
  if (!UpdIsObject(object)) return;
  const uint32_t position = CharMember(c, object, kCharSlotPosition);
  const double d = core::kDistance2D(c, position, UpdField(self, offsetof(NpcType08Arena, centre)));
  // Strictly inside: with radius 150, an object at 150 stays free and one at 149.5 is caught.
  // Written as a negated test, it also passes over a distance that is not a number.
  if (!(d < double(UpdArena(self).confineRadius))) return;
  components::kAttachHeldEffectComponent(c, object, UpdArena(self).trapEffect[0], UpdArena(self).trapEffect[1], kArenaHeldFrames);
  UpdArena(self).trapped = 1;
  if (!recorded) return;
  const uint32_t confined = UpdField(self, offsetof(NpcType08Arena, confined));
  // The trap runs each frame, so without this lookup an object that stays inside would gain
  // another record every time.
  if (UpdFindLink(confined, object) == 0) UpdRecord(c, confined, object);
  if (owner) {
    const uint32_t current = NpcType08Slot.Get();
    if (current != 0) N8(current).held = 1;
  }
}

void UpdTrap(X86Context& c, uint32_t self) {
  UpdTrapObject(c, self, PlayerHero(0), true, false);
  UpdTrapObject(c, self, PlayerHero(1), true, false);
  UpdTrapObject(c, self, core::kObjectHandleGet(c, UpdField(self, offsetof(NpcType08Arena, owner))), true, true);
  for (uint32_t g = 0; g < 2; ++g) {
    const uint32_t group = core::kObjectHandleGet(c, UpdField(self, offsetof(NpcType08Arena, groups)) + 4 * g);
    if (!UpdIsObject(group)) continue;
    const uint32_t list = CharMember(c, group, kCharSlotComponents);
    if (list == 0) continue;
    // The members are copied out first, so the walk does not depend on the list staying the same
    // while effects are attached.
    std::vector<uint32_t> members;
    for (uint32_t n = memory::Load32(list + 4), guard = 0; n != 0 && guard < core::kLinkNodeCount; ++guard) {
      members.push_back(memory::Load32(n + 12));
      n = memory::Load32(n);
    }
    for (uint32_t m : members) UpdTrapObject(c, self, m, false, false);
  }
  // Set whether or not anything was caught.
  UpdArena(self).drawPending = 1;
}

// Whether an object already struck by the beams may be struck again.
bool UpdBeamsStrikeAgain(X86Context& c, uint32_t self, uint32_t hit) {
  const uint64_t mask = core::kGetStateMask(c, hit);
  if ((uint32_t(mask >> 32) & kArenaBit35) != 0) {
    const int32_t heroState = memory::Load<int32_t>(hit + kHeroStateOffset);
    if (heroState < 3 || heroState > 5) return true;
  }
  const uint32_t owner = core::kObjectHandleGet(c, UpdField(self, offsetof(NpcType08Arena, owner)));
  // The first words must match before hit is read as an NpcType08, and the order of the tests sees
  // to that. While its flinch is active it is not struck again.
  return UpdIsObject(owner) && memory::Load32(hit) == memory::Load32(owner) && N8(hit).flinchActive == 0;
}

// While the machine's cycle is open, its eight nodes each cast a beam. When it is closed and the
// counting byte is set, the arena goes back to its plain mode, once, because that byte is then
// cleared. If neither holds, only the mode is refreshed.
void UpdBeams(X86Context& c, uint32_t self) {
  UpdArena(self).mode = 8;
  UpdArena(self).modeValue = 0.0f;
  const uint32_t machine = core::kObjectHandleGet(c, UpdField(self, offsetof(NpcType08Arena, machine)));
  if (memory::Load8(machine + kNpc08MachineCycleOpen) != 0) {
    guest::StackFrame frame(c);
    auto a = frame.New<math::Vec3f>();
    auto b = frame.New<math::Vec3f>();
    auto e = frame.New<math::Vec3f>();
    const uint32_t hitSlot = frame.Alloc(4);
    const uint32_t beamed = UpdField(self, offsetof(NpcType08Arena, beamed));
    for (int32_t n = 0; n < 8; ++n) {
      components::kGetNodeWorldPoints(c, machine, n, a.address, b.address);
      Npc08WallRadius = UpdArena(self).active ? 302 : 600;
      // The beam runs opposite to the node's second point: (0, 4, 0) with length 212 gives a
      // motion of (0, -212, 0).
      const math::Vec3f v = *b;
      *b = {-v.x, -v.y, -v.z};
      math::kVec3fNormalize(c, b.address, e.address);
      // A raised wall gives 302 - 90 = 212 and a lowered one 600 - 90 = 510.
      const double length = double(float(Npc08WallRadius.Get() - 90));
      const math::Vec3f u = *e;
      *e = {float(fpu::Round(c, double(u.x) * length)), float(fpu::Round(c, double(u.y) * length)),
            float(fpu::Round(c, double(u.z) * length))};
      // Cleared for each node; otherwise a cast that stores nothing would leave the previous
      // node's hit in place.
      memory::Store32(hitSlot, 0);
      scene::kCastSegmentAgainstWorld(c, memory::Load32(kArenaUpdLevelWord), a->x, a->y, a->z, e->x, e->y, e->z, 1.0f,
                                      machine, hitSlot, 0, 0, 0, 0, 1);
      const uint32_t hit = memory::Load32(hitSlot);
      if (hit == 0) continue;
      const uint32_t node = UpdFindLink(beamed, hit);
      if (node != 0) {
        if (!UpdBeamsStrikeAgain(c, self, hit)) continue;
        // The old record goes before a new one is made, so an object struck again is still listed
        // once.
        core::kReleaseLinkPair(c, node);
      }
      UpdRecord(c, beamed, hit);
      const float amount = components::FindComponent(c, hit, components::kTypedComponentMType) != 0
                               ? Npc08ArenaDamageValue.Get()
                               : Npc08HeavyHitDamage.Get();
      mainloop::kApplyDamage(c, hit, machine, amount, amount, kArenaBeamKind, 0, 0, 0, 0);
    }
    // Makes the arena refuse command 2 until the closing branch below clears it.
    UpdArena(self).sealed = 1;
  } else if (memory::Load8(machine + kNpc08MachineCounting) != 0) {
    UpdArena(self).sealed = 0;
    UpdArena(self).mode = 1;
    UpdArena(self).modeValue = 0.0f;
    kNpcType08ArenaLowerWall(c, self);
    memory::Store8(machine + kNpc08MachineCounting, 0);
    UpdArena(self).trapped = 0;
  }
}

}  // namespace

void NpcType08ArenaUpdate(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t pillar = UpdArena(self).pillars[i];
    // A pillar whose allocation failed has no slot to call.
    if (pillar != 0) CharSlot<void(uint32_t, int32_t)>(c, pillar, kCharSlotSetHeading, int32_t(Npc08PillarFacing(i)));
  }
  const NpcType08Arena& a = UpdArena(self);
  // Modes are tested as bits. The trap needs the wall raised, while the beams also run with it
  // lowered as long as something is trapped. Both returns skip the countdown and the hint counter,
  // which stand still meanwhile.
  if (a.active && (a.mode & 4)) return UpdTrap(c, self);
  if ((a.mode & 8) && (a.active || a.trapped)) return UpdBeams(c, self);

  // -1 means no countdown. From 2, one update leaves 1 and the next reaches 0, acts and goes back
  // to -1.
  if (UpdArena(self).countdown != -1) {
    UpdArena(self).countdown -= 1;
    if (UpdArena(self).countdown == 0) {
      if (UpdArena(self).active) {
        kNpcType08ArenaLowerWall(c, self);
        kNpcType08ArenaShowMessage(c, self, 1, 1);
      } else {
        const uint32_t third = core::kObjectHandleGet(c, UpdField(self, offsetof(NpcType08Arena, levelObjects)) + 8);
        CharSlot<void(uint32_t, int32_t)>(c, third, kNpc08SlotSetMode, 0);
      }
      UpdArena(self).countdown = -1;
    }
  }
  // At least, not equal: the counter goes on growing while there is no owner or its state is 2,
  // and the hint then appears on the first update that finds neither.
  if (Npc08HintCounter.Get() >= Npc08HintInterval.Get()) {
    const uint32_t owner = core::kObjectHandleGet(c, UpdField(self, offsetof(NpcType08Arena, owner)));
    if (UpdIsObject(owner) && N8(owner).state != 2) {
      script::kCreateHudElementA(c, UpdArena(self).messages[4], 4);
      Npc08HintCounter = 0;
      Npc08HintInterval = 3600;
    }
  }
  // Runs after a hint as well, so the count restarts at 1, not 0.
  Npc08HintCounter = Npc08HintCounter.Get() + 1;
}
GUEST_ROUTINE(kNpc08ArenaUpdateAt, NpcType08ArenaUpdate, guest::Thiscall);

}  // namespace characters
