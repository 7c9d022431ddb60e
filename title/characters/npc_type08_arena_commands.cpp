// The level's commands to the NpcType08 arena: -1 and 0 lower or toggle the wall, 1 springs the
// trap, 2 opens the machine's beams.

#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Both calls go through guest addresses, which lets a test answer them with its own routines.
constexpr Entry<kNpc08ArenaRaiseWallAt, Thiscall, void(uint32_t arena)> kArenaCmdRaiseWall;
constexpr Entry<kNpc08MachineActivateAt, Thiscall, void(uint32_t machine)> kArenaCmdMachineActivate;

NpcType08Arena& CmdArena(uint32_t arena) { return memory::Ref<NpcType08Arena>(arena); }
// The handles lie four bytes apart, i being 0 to 2. An unset handle resolves to the null object,
// and CmdSetMode calls that object's slot like any other's.
uint32_t CmdLevelObject(X86Context& c, uint32_t arena, uint32_t i) {
  return core::kObjectHandleGet(c, arena + uint32_t(offsetof(NpcType08Arena, levelObjects)) + 4 * i);
}
void CmdSetMode(X86Context& c, uint32_t object, int32_t mode) {
  CharSlot<void(uint32_t, int32_t)>(c, object, kNpc08SlotSetMode, mode);
}
// The machine, or 0 when the level has none.
uint32_t CmdMachine(X86Context& c, uint32_t arena) {
  const uint32_t m = core::kObjectHandleGet(c, arena + uint32_t(offsetof(NpcType08Arena, machine)));
  return m == core::kNullGameObject ? 0 : m;
}

}  // namespace

// The counter remembers a single -1 between calls. The -1 case returns early to keep it, while the
// other cases run on to the reset at the end, so two -1 commands make a pair only when no other
// command comes between them.
void NpcType08ArenaCommand(X86Context& c, uint32_t self, int32_t command) {
  const uint32_t arena = N8Arena(self);
  switch (command) {
    case -1:
      if (!CmdArena(arena).active) return;
      // From 0 the first -1 stores 1 and changes nothing else; the second finds 1, goes back to 0
      // and lowers the wall.
      if (Npc08CommandCounter.Get() == 1) {
        Npc08CommandCounter = 0;
        kNpcType08ArenaLowerWall(c, arena);
        kNpcType08ArenaShowMessage(c, arena, 1, 1);
      } else {
        Npc08CommandCounter = Npc08CommandCounter.Get() + 1;
      }
      return;
    case 0:
      if (CmdArena(arena).active) {
        kNpcType08ArenaLowerWall(c, arena);
        kNpcType08ArenaShowMessage(c, arena, 1, 1);
      } else {
        kArenaCmdRaiseWall(c, arena);
        kNpcType08ArenaShowMessage(c, arena, 0, 1);
      }
      break;
    case 1: {
      for (int32_t i = 2; i >= 0; --i) CmdSetMode(c, CmdLevelObject(c, arena, uint32_t(i)), -1);
      CmdArena(arena).mode = 4;
      CmdArena(arena).modeValue = 0.0f;
      kNpcType08ArenaShowMessage(c, arena, 2, 1);
      CmdArena(arena).commandValue = 0;
      // Without a machine there is no partner and no emission flags to clear.
      if (const uint32_t machine = CmdMachine(c, arena)) {
        ArenaMachineSetPartnerFlags(c, machine, 0, 0, 1);
        memory::Store8(machine + kNpc08MachineEmitting, 0);
        memory::Store8(machine + kNpc08MachineEmitAlways, 0);
      }
      break;
    }
    case 2: {
      // Leaves by break, not return, so even a refused command clears the counter.
      if (CmdArena(arena).sealed) break;
      CmdSetMode(c, CmdLevelObject(c, arena, 1), -1);
      CmdSetMode(c, CmdLevelObject(c, arena, 2), -1);
      CmdSetMode(c, CmdLevelObject(c, arena, 0), 1);
      // Without a machine there is nothing to open.
      if (const uint32_t machine = CmdMachine(c, arena)) kArenaCmdMachineActivate(c, machine);
      CmdArena(arena).mode = 8;
      CmdArena(arena).modeValue = 0.0f;
      kNpcType08ArenaShowMessage(c, arena, 3, 1);
      if (!CmdArena(arena).trapped) {
        // The test comes before the increment. With limit 2 the count goes 0, 1, 2: the third
        // command shows the hint, starts again from 0 and ends at 1. The limit is now 3, so the
        // hint returns three commands later, when the count has climbed from 1 to 3.
        if (CmdArena(arena).beamMessageCount == Npc08MessageLimit1.Get()) {
          script::kCreateHudElementA(c, CmdArena(arena).messages[6], 4);
          CmdArena(arena).beamMessageCount = 0;
          Npc08MessageLimit1 = 3;
        }
        CmdArena(arena).beamMessageCount += 1;
      }
      break;
    }
    default:
      break;
  }
  Npc08CommandCounter = 0;
}
GUEST_ROUTINE(kNpc08ArenaCommandAt, NpcType08ArenaCommand, guest::Thiscall);

}  // namespace characters
