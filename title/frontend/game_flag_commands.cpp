/*
 * Matches a command name against nine table entries and carries out the one found. Commands 1 and
 * 3 to 7 act on the game's flag record and command 2 sets the mode of the current view. Commands 8
 * and 9 find the menu player's slot through FlagsMenuSlot, change the hero in it and then refresh
 * the slot.
 */
#include "host/runtime/memory.h"
#include "title/core/model_drawing.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_texts.h"
#include "title/state/hero_table.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

// The game's flag record and the operations on its flag byte.
constexpr uint32_t kGameFlags = 0x2ADF14;
constexpr Entry<kPlayerSlotApplyHeroLevelAt, Cdecl, void(uint32_t slot)> kFlagsApplyHeroLevel;

constexpr int32_t kFlagsViewModeFree = 7;
constexpr int32_t kFlagsViewModeFollow = 1;
constexpr int32_t kFlagsGrantCount = 32;
constexpr int32_t kFlagsFillCount = 250;

// The player slot of the menu's player: the one the driving port's player uses. Null while no
// port drives the menu, when there is no player to change.
uint32_t FlagsMenuSlot(X86Context& c) {
  const int32_t active = FrontEndActivePort;
  if (active < 0) return 0;
  const int32_t slot = camera::kGetPlayerPort(c, active);
  // The mask keeps the index within 0 to 3, whatever the port lookup returns.
  return state::kPlayerSlotBase + state::kPlayerSlotSize * uint32_t(slot & 3);
}

}  // namespace

void RunGameFlagCommand(X86Context& c, uint32_t, uint32_t name, uint32_t, int32_t number) {
  int command = -1;
  for (int i = 0; i < 9 && command < 0; ++i) {
    // Commands are the table index plus one, so the first name runs case 1.
    if (SwfCompare(name, kGameFlagCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  // An unknown name is noted and then falls through to the default case, which changes nothing.
  if (command < 0) NoteUnansweredCommand(name, CommandRoute::kGameFlag);
  switch (command) {
    case 1:
      mainloop::kSetFlag8(c, kGameFlags);
      break;
    case 2:
      camera::kViewStateSetMode(c, core::CurrentViewObject, number != 0 ? kFlagsViewModeFree : kFlagsViewModeFollow, 0);
      break;
    case 3:
      mainloop::kAddNumberedEntries(c, kGameFlags, kFlagsGrantCount);
      break;
    case 4:
      mainloop::kAddFixedEntries(c, kGameFlags, kFlagsFillCount);
      break;
    case 5:
      mainloop::kSetFlag2(c, kGameFlags, uint32_t(number));
      break;
    case 6:
      mainloop::kSetFlag1(c, kGameFlags, uint32_t(number));
      break;
    case 7:
      mainloop::kSetFlag4(c, kGameFlags, uint32_t(number));
      break;
    case 8:
    case 9: {
      const uint32_t slot = FlagsMenuSlot(c);
      if (slot == 0) break;
      // The first word of a slot is the index of its hero.
      const int32_t hero = int32_t(memory::Load32(slot));
      if (command == 8) {
        mainloop::kHeroSetLevel(c, hero, number);
        // The level goes into the hero first, then the slot takes it over; the other order would
        // apply the old level.
        kFlagsApplyHeroLevel(c, slot);
      } else {
        mainloop::kHeroSetAllSubRecordCounts(c, hero, number);
      }
      // Runs after either change, so it sees the hero's new values.
      mainloop::kHeroMenuEntry(c, slot);
      break;
    }
    default:
      break;
  }
}
GUEST_ROUTINE(kRunGameFlagCommandAt, RunGameFlagCommand, guest::Cdecl);

}  // namespace frontend
