/*
 * Implements the services that take a player index and work on the two player records, the port
 * bytes and the button words. Most reach a record through PlayerSlotOf, which does no range check,
 * so callers must pass 0 or 1. Calls to a computer partner go through the controller address in
 * the record, and each gives a fixed answer or does nothing when that address is 0.
 * ChooseHeroIndices, at the end, fills in the hero index of both records from the text database or
 * a table of rows.
 */
#include "title/hero/player_slots.h"

#include "host/runtime/memory.h"
#include "title/session/player_roster.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xE1B16, Cdecl, void(uint32_t object)> kSlotsDoNothing;

// The controller's virtual operations the slot services reach.
constexpr uint32_t kAiControllerUpdateSlot = 1;
constexpr uint32_t kAiControllerReleaseSlot = 2;
constexpr uint32_t kAiControllerGetFollowModeSlot = 4;
constexpr uint32_t kAiControllerSetFollowModeSlot = 5;

// The count of players taking part, as the player slots read it.
constexpr auto SlotsSessionPlayerCount = state::ModalPortsToPoll;  // 0x2C2F90

// The object's first word is the address of its table of 4-byte routine addresses, so slot 4 is
// read 16 bytes into that table. The object must not be 0; callers test the controller first.
uint32_t SlotsVirtual(uint32_t object, uint32_t slot) {
  return memory::Load32(memory::Load32(object) + 4 * slot);
}

// The port is a signed byte, and the returned reference writes straight through to guest memory.
int8_t& Port(int32_t i) { return memory::Ref<int8_t>(kPlayerPorts + uint32_t(i)); }

// The default five powers of each hero; the last five heroes have four.
constexpr int32_t kDefaultPowers[15][5] = {
    {5, 7, 6, 4, 11},     {24, 40, 39, 41, 27}, {14, 12, 10, 15, 54}, {28, 26, 17, 25, 9},
    {50, 44, 43, 42, 47}, {1, 29, 18, 33, 21},  {45, 48, 49, 51, 46}, {2, 30, 19, 34, 22},
    {3, 31, 20, 35, 23},  {55, 56, 58, 59, 57}, {63, 60, 62, 61, 0},  {67, 66, 65, 64, 0},
    {69, 68, 70, 71, 0},  {76, 77, 78, 79, 0},  {72, 73, 74, 75, 0},
};

bool IsEquippedEntry(int32_t e) { return e >= 0 && e < 5; }

}  // namespace

bool IsPlayerSlotAiDriven(int32_t i) { return PlayerSlotOf(i).aiController != 0; }
GUEST_ROUTINE(kIsPlayerSlotAiDrivenAt, IsPlayerSlotAiDriven, guest::Cdecl);

// The address is cleared only after both calls, so code run by the release still sees the slot as
// driven by the computer. Clearing it makes a second release do nothing.
void ReleasePlayerSlotObject(X86Context& c, int32_t i) {
  const uint32_t controller = PlayerSlotOf(i).aiController;
  if (controller == 0) return;
  guest::CallAt<Thiscall, void(uint32_t)>(c, SlotsVirtual(controller, kAiControllerReleaseSlot), controller);
  kSlotsDoNothing(c, controller);
  PlayerSlotOf(i).aiController = 0;
}
GUEST_ROUTINE(kReleasePlayerSlotObjectAt, ReleasePlayerSlotObject, guest::Cdecl);

// With no controller the title returns whatever eax held; we answer 0.
uint32_t CallPlayerSlotObjectSlot1(X86Context& c, int32_t i) {
  const uint32_t controller = PlayerSlotOf(i).aiController;
  if (controller == 0) return 0;
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SlotsVirtual(controller, kAiControllerUpdateSlot), controller);
}
GUEST_ROUTINE(kCallPlayerSlotObjectSlot1At, CallPlayerSlotObjectSlot1, guest::Cdecl);

int32_t CallPlayerSlotObjectSlot4(X86Context& c, int32_t i) {
  const uint32_t controller = PlayerSlotOf(i).aiController;
  // With no controller the answer is -1.
  if (controller == 0) return -1;
  return guest::CallAt<Thiscall, int32_t(uint32_t)>(c, SlotsVirtual(controller, kAiControllerGetFollowModeSlot),
                                                    controller);
}
GUEST_ROUTINE(kCallPlayerSlotObjectSlot4At, CallPlayerSlotObjectSlot4, guest::Cdecl);

void CallPlayerSlotObjectSlot5(X86Context& c, int32_t i, int32_t x) {
  const uint32_t controller = PlayerSlotOf(i).aiController;
  if (controller == 0) return;
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, SlotsVirtual(controller, kAiControllerSetFollowModeSlot),
                                                   controller, x);
}
GUEST_ROUTINE(kCallPlayerSlotObjectSlot5At, CallPlayerSlotObjectSlot5, guest::Cdecl);

int32_t GetPlayerPort(int32_t i) { return Port(i); }
GUEST_ROUTINE(kGetPlayerPortAt, GetPlayerPort, guest::Cdecl);

// The pad is found through the player's current port, so after a swap the same player index reads
// the other pad.
uint32_t GetPlayerPad(X86Context& c, int32_t i) { return camera::kGetPadState(c, GetPlayerPort(i)); }
GUEST_ROUTINE(kGetPlayerPadAt, GetPlayerPad, guest::Cdecl);

int32_t ResetPlayerPorts() {
  Port(0) = 0;
  Port(1) = 1;
  // Forgetting the last swap lets SwapPlayerPortsOncePerTick swap again at any tick other than 0.
  LastPortSwapTick = 0;
  return 2;
}
GUEST_ROUTINE(kResetPlayerPortsAt, ResetPlayerPorts, guest::Cdecl);

// Both new ports come from player 1's old one, so ports 0 and 1 become 1 and 0. The old port of
// player 0 is not read: even 1 and 1 would become 1 and 0. The values must be 0 or 1 for the XOR
// to give the other port. Returns player 0's new port.
int32_t SwapPlayerPorts() {
  const int8_t a = Port(1);
  Port(1) = int8_t(a ^ 1);
  Port(0) = a;
  return a;
}
GUEST_ROUTINE(kSwapPlayerPortsAt, SwapPlayerPorts, guest::Cdecl);

// Several calls within one tick swap only once; a second swap would undo the first. The tick is
// returned whether or not a swap took place.
uint32_t SwapPlayerPortsOncePerTick() {
  const uint32_t tick = uint32_t(state::GameTick.Get());
  if (tick != LastPortSwapTick.Get()) {
    SwapPlayerPorts();
    LastPortSwapTick = tick;
  }
  return tick;
}
GUEST_ROUTINE(kSwapPlayerPortsOncePerTickAt, SwapPlayerPortsOncePerTick, guest::Cdecl);

void InitDefaultPowers(int32_t i, int32_t hero) {
  PlayerSlot& slot = PlayerSlotOf(i);
  // Levels are reset before the hero is checked, so an index outside 0 to 14 still sets all five
  // levels to 1 but keeps the ids already there. For heroes 10 to 14 the last id is 0, which
  // leaves that entry empty.
  for (EquippedPower& p : slot.powers) p.level = 1;
  if (hero < 0 || hero >= 15) return;
  for (int e = 0; e < 5; ++e) slot.powers[e].id = kDefaultPowers[hero][e];
}
GUEST_ROUTINE(kInitDefaultPowersAt, InitDefaultPowers, guest::Cdecl);

// An entry outside the five answers no descriptor rather than reading past the record.
uint32_t GetEquippedPowerDescriptor(X86Context& c, int32_t i, int32_t e) {
  if (!IsEquippedEntry(e)) return 0;
  return mainloop::kPowerDescriptorById(c, PlayerSlotOf(i).powers[e].id);
}
GUEST_ROUTINE(kGetEquippedPowerDescriptorAt, GetEquippedPowerDescriptor, guest::Cdecl);

// Takes a record's address rather than a player index. Empty entries may lie between filled ones:
// ids 0, 7, 0, -1, 2 give 2.
int32_t CountPlayerSlotPowers(uint32_t slot) {
  int32_t n = 0;
  for (const EquippedPower& p : memory::Ref<PlayerSlot>(slot).powers) n += p.id > 0 ? 1 : 0;
  return n;
}
GUEST_ROUTINE(kCountPlayerSlotPowersAt, CountPlayerSlotPowers, guest::Cdecl);

int32_t CountEquippedPowers(int32_t i) { return CountPlayerSlotPowers(PlayerSlotAddress(i)); }
GUEST_ROUTINE(kCountEquippedPowersAt, CountEquippedPowers, guest::Cdecl);

int32_t GetEquippedPowerLevel(int32_t i, int32_t e) {
  if (!IsEquippedEntry(e)) return 0;
  return PlayerSlotOf(i).powers[e].level;
}
GUEST_ROUTINE(kGetEquippedPowerLevelAt, GetEquippedPowerLevel, guest::Cdecl);

int32_t GetPowerButton(int32_t i, int32_t e) {
  if (!IsEquippedEntry(e)) return -1;
  // The button words lie in pairs, one word per player, with the entries in descending order.
  // Entry 0 of player 0 is at 0x2C43F8, and entry 4 of player 1 is at 0x2C43F8 - 32 + 4 =
  // 0x2C43DC.
  return int32_t(memory::Load32(kLastPowerButtonWord - 8 * uint32_t(e) + 4 * uint32_t(i)));
}
GUEST_ROUTINE(kGetPowerButtonAt, GetPowerButton, guest::Cdecl);

// Writes two flag bytes followed by the two port bytes and returns the 4 bytes used. The buffer
// needs room for all four.
uint32_t WritePlayerPortRecord(uint32_t buffer) {
  uint8_t flag0 = 0;
  uint8_t flag1 = 0;
  // With a count of 2 both flags stay 0.
  if (SlotsSessionPlayerCount.Get() == 2) {
  } else if (session::LivingPlayerCount.Get() == 2) {
    // With two living players, the flags mark those driven by a controller.
    flag0 = IsPlayerSlotAiDriven(0) ? 1 : 0;
    flag1 = IsPlayerSlotAiDriven(1) ? 1 : 0;
  } else {
    // Otherwise exactly one flag is set, judged by player 0's port alone: port 0 gives flags 0 and
    // 1, any other port gives 1 and 0.
    flag0 = Port(0) != 0 ? 1 : 0;
    flag1 = Port(0) == 0 ? 1 : 0;
  }
  memory::Store8(buffer, flag0);
  memory::Store8(buffer + 1, flag1);
  memory::Store8(buffer + 2, uint8_t(Port(0)));
  memory::Store8(buffer + 3, uint8_t(Port(1)));
  return 4;
}
GUEST_ROUTINE(kWritePlayerPortRecordAt, WritePlayerPortRecord, guest::Cdecl);

uint8_t GetPlayerFloorFlag(int32_t i) { return PlayerSlotOf(i).floorFlag; }
GUEST_ROUTINE(kGetPlayerFloorFlagAt, GetPlayerFloorFlag, guest::Cdecl);

void SetPlayerFloorFlag(int32_t i, uint8_t b) { PlayerSlotOf(i).floorFlag = b; }
GUEST_ROUTINE(kSetPlayerFloorFlagAt, SetPlayerFloorFlag, guest::Cdecl);

}  // namespace hero

namespace hero {
namespace {

constexpr uint32_t kChooseOptionText = 0x2C44D9;
constexpr uint32_t kChooseColumn = 0x1B8A48;
constexpr uint32_t kChooseFixedRowKey = 0x1B8B7C;
constexpr uint32_t kChooseRowKey = 0x1BD030;
constexpr uint32_t kChooseRowTable = 0x2ADD58;
constexpr uint32_t kChooseRowBytes = 32;
constexpr uint32_t kChooseNarrowRows = 0x2C301C;
constexpr int32_t kChooseRepeatedHero = 2;
constexpr uint32_t kChoosePlayerKeys[2] = {0x1BD040, 0x1BD038};
// The fifteen heroes' names, in hero index order.
constexpr uint32_t kChooseHeroNames[15] = {0x1BC684, 0x1BC678, 0x1BC670, 0x1BC668, 0x1BC660,
                                           0x1BC654, 0x1BC64C, 0x1BD05C, 0x1BD050, 0x1BD048,
                                           0x1BC628, 0x1BC61C, 0x1BC610, 0x1BC604, 0x1BC5FC};

}  // namespace

// Looks for a table row first: the fixed key selects row 0, the other key supplies the row as a
// number. If neither is present, or the number is negative, each player's hero is looked up by
// name instead. The row has no upper check, so it must lie within the table.
void ChooseHeroIndices(X86Context& c) {
  int32_t row = -1;
  if (mainloop::kFindByKeys(c, kChooseFixedRowKey, kChooseOptionText, kChooseColumn) != 0) {
    row = 0;
  } else if (mainloop::kFindByKeys(c, kChooseRowKey, kChooseOptionText, kChooseColumn) != 0) {
    row = mainloop::kTextDatabaseGetIntByKeys(c, kChooseRowKey, kChooseOptionText, kChooseColumn);
  }
  for (int32_t i = 0; i < int32_t(kPlayerSlotCount); ++i) {
    PlayerSlot& slot = PlayerSlotOf(i);
    if (row >= 0) {
      const bool narrow = memory::Load8(kChooseNarrowRows) != 0 && state::ModalPortsToPoll.Get() != 2;
      // A row is 32 bytes, with the players' words 4 or 16 bytes apart. For row 2, player 1 reads
      // at offset 64 + 4 = 68 when narrow and at 64 + 16 = 80 otherwise.
      const uint32_t k = narrow ? 4 * uint32_t(i) : 16 * uint32_t(i);
      slot.heroIndex = int32_t(memory::Load32(kChooseRowTable + kChooseRowBytes * uint32_t(row) + k));
      // Slot 0 is already filled because the loop runs upward, so player 1's hero can be compared
      // with it here; a match is replaced by hero 2.
      if (i == 1 && slot.heroIndex == PlayerSlotOf(0).heroIndex) slot.heroIndex = kChooseRepeatedHero;
    } else {
      // The player's own index is the default hero, and it stays if no name is given or the name
      // matches none of the fifteen.
      slot.heroIndex = i;
      if (const uint32_t name = mainloop::kFindByKeys(c, kChoosePlayerKeys[i], kChooseOptionText, kChooseColumn)) {
        for (int32_t h = 0; h < 15; ++h) {
          // The comparison ignores case, and the position in the name list is the hero index, so
          // the list's order must not change.
          if (crt::kStricmp(c, name, kChooseHeroNames[h]) == 0) {
            PlayerSlotOf(i).heroIndex = h;
            break;
          }
        }
      }
    }
    // Set for both players, whichever way the hero was chosen.
    PlayerSlotOf(i).floorFlag = 1;
  }
}
GUEST_ROUTINE(kChooseHeroIndicesAt, ChooseHeroIndices, guest::Cdecl);

}  // namespace hero
