// Who drives each player's hero: the controller ports, the computer partner's controller that
// stands in for a missing player, the reset of both records and the respawn of a fallen hero.

#include "title/hero/player_control.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/hero/player_slots.h"
#include "title/session/player_roster.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x9233C, Cdecl, uint32_t(int32_t i)> kControlAiControllerInstance;

constexpr auto ControlSessionPlayerCount = state::ModalPortsToPoll;  // 0x2C2F90
constexpr guest::ImageConstant<uint32_t, 0x1B7B5C> kResetHealthWord;
constexpr guest::ImageConstant<float, 0x1B3D70> kResetSpeedScale;
constexpr guest::ImageConstant<float, 0x1B4990> kRespawnHealthFraction;
constexpr uint32_t kRespawnCountdowns = 0x2C2EE8;  // s16 per player
constexpr int16_t kRespawnCountdownSteps = 180;
constexpr uint32_t kFullHealthOnRespawn = 0x2C3018;
constexpr uint32_t kHeroRespawnedByte = 0x316AC7;
constexpr uint32_t kViewObjectWord = 0x2C2FA4;
constexpr uint32_t kViewPresetWord = 100;
constexpr uint32_t kSlotTablesA = 0x2C4440;
constexpr uint32_t kSlotTablesB = 0x2C4480;
constexpr uint32_t kHeroBytes = 2048;
constexpr uint32_t kHeroDeleteSlot = 20;
constexpr uint32_t kAiControllerInitSlot = 0;
constexpr uint32_t kDefeatedStateBit = 0x800000;
constexpr uint32_t kRespawnComponentValue = 60;

int8_t& ControlPort(int32_t i) { return memory::Ref<int8_t>(kPlayerPorts + uint32_t(i)); }

// The two ports change hands: player 0 takes player 1's port and player 1 the other one.
void ExchangePorts() {
  // Player 1's port is saved first because the next line overwrites it. The xor flips the lowest
  // bit, so 0/1 becomes 1/0, while 0/2 becomes 2/3, as player 0's old port is not read.
  const int8_t a = ControlPort(1);
  ControlPort(1) = int8_t(a ^ 1);
  ControlPort(0) = a;
}

}  // namespace

// The slot's own controller goes first, so a repeat call renews it instead of stopping at the
// check. If the other slot is still driven, the call ends with this slot empty, which keeps a
// second controller from being handed out.
void CreatePlayerSlotObject(X86Context& c, int32_t i) {
  ReleasePlayerSlotObject(c, i);
  if (IsPlayerSlotAiDriven(0) || IsPlayerSlotAiDriven(1)) return;
  const uint32_t controller = kControlAiControllerInstance(c, i);
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(
      c, memory::Load32(memory::Load32(controller) + 4 * kAiControllerInitSlot), controller, i);
  PlayerSlotOf(i).aiController = controller;
}
GUEST_ROUTINE(kCreatePlayerSlotObjectAt, CreatePlayerSlotObject, guest::Cdecl);

// A second call in the same tick returns before it changes anything; otherwise ports 1/0 would
// flip back to 0/1 at once.
void SwapPlayerPortsToPlayer(X86Context& c, int32_t i) {
  const uint32_t tick = uint32_t(state::GameTick.Get());
  if (LastPortSwapTick.Get() == tick) return;
  ExchangePorts();
  // Both slots must be emptied, since a controller left in the other slot would make the create
  // call return without giving slot i one.
  ReleasePlayerSlotObject(c, 0);
  ReleasePlayerSlotObject(c, 1);
  CreatePlayerSlotObject(c, i);
  LastPortSwapTick = tick;
}
GUEST_ROUTINE(kSwapPlayerPortsToPlayerAt, SwapPlayerPortsToPlayer, guest::Cdecl);

// Reads four bytes, two flags and then two ports, and returns that size. The recorded ports are
// stored first and replaced below when the count is not 2 and the flags are equal.
uint32_t AssignPlayerPorts(X86Context& c, uint32_t record) {
  const bool flag0 = memory::Load8(record) != 0;
  const bool flag1 = memory::Load8(record + 1) != 0;
  ControlPort(0) = int8_t(memory::Load8(record + 2));
  ControlPort(1) = int8_t(memory::Load8(record + 3));
  bool create0 = flag0;
  bool create1 = flag1;
  if (ControlSessionPlayerCount.Get() == 2) {
    create0 = false;
    create1 = flag0 && flag1;
  } else if (!flag0 && !flag1) {
    create1 = true;
    ControlPort(0) = 0;
    ControlPort(1) = 1;
  } else if (flag0 && flag1) {
    // Both create flags stay true here. If no controller was held on entry, slot 0 receives one,
    // and the later call for slot 1 finds slot 0 driven and gives nothing.
    ControlPort(0) = 1;
    ControlPort(1) = 0;
  }
  if (create0) {
    CreatePlayerSlotObject(c, 0);
  } else {
    ReleasePlayerSlotObject(c, 0);
  }
  if (create1) {
    CreatePlayerSlotObject(c, 1);
  } else {
    ReleasePlayerSlotObject(c, 1);
  }
  return 4;
}
GUEST_ROUTINE(kAssignPlayerPortsAt, AssignPlayerPorts, guest::Cdecl);

void ResetPlayerSlots(X86Context& c) {
  for (int32_t i = 0; i < int32_t(kPlayerSlotCount); ++i) {
    // Fields not set below stay zero, among them the hero and controller pointers.
    memory::FillGuest(PlayerSlotAddress(i), 0, sizeof(PlayerSlot));
    PlayerSlot& s = PlayerSlotOf(i);
    s.heroIndex = -1;
    s.level = 1;
    s.levelCounter = 1;
    const uint32_t full = kResetHealthWord();
    memory::Store32(PlayerSlotAddress(i) + offsetof(PlayerSlot, health), full);
    memory::Store32(PlayerSlotAddress(i) + offsetof(PlayerSlot, maxHealth), full);
    memory::Store32(PlayerSlotAddress(i) + offsetof(PlayerSlot, energy), full);
    memory::Store32(PlayerSlotAddress(i) + offsetof(PlayerSlot, maxEnergy), full);
    s.oneBlowWord = 11;
    s.word5C = 1;
    s.byte69 = 1;
    s.byte78 = 5;
    s.speedScale = kResetSpeedScale();
    memory::FillGuest(kSlotTablesA + 32 * uint32_t(i), 0, 32);
    memory::FillGuest(kSlotTablesB + 32 * uint32_t(i), 0, 32);
  }
  // This waits until the loop is done, because clearing record 1 would wipe the controller pointer
  // just stored there.
  if (ControlSessionPlayerCount.Get() == 1) CreatePlayerSlotObject(c, 1);
}
GUEST_ROUTINE(kResetPlayerSlotsAt, ResetPlayerSlots, guest::Cdecl);

void RespawnHero(X86Context& c, int32_t slot, float x, float y, float z, int32_t heading, int32_t spawnIndex,
                 int32_t secondIndex) {
  memory::Store16(kRespawnCountdowns + 2 * uint32_t(slot), uint16_t(kRespawnCountdownSteps));
  session::kClearModeStateIfFlagged(c);
  PlayerSlot& s = PlayerSlotOf(slot);
  if (const uint32_t old = s.hero) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(old) + 4 * kHeroDeleteSlot),
                                                      old, 1);
  }
  if (memory::Load8(kFullHealthOnRespawn) != 0) {
    s.health = s.maxHealth;
  } else {
    // With a maximum of 300 and a fraction of 0.5 the hero returns with 150.
    s.health = float(fpu::Round(c, double(s.maxHealth) * double(kRespawnHealthFraction())));
  }
  const uint32_t block = core::kOperatorNew(c, kHeroBytes);
  uint32_t hero = 0;
  if (block != 0) {
    // An index of -1 keeps the requested point. Otherwise the point is copied to guest stack
    // memory for the search to overwrite, and both indexes are scaled by 12: 2 and 8 become 24 and
    // 96.
    if (spawnIndex != -1) {
      guest::StackFrame frame(c);
      const uint32_t spot = frame.Alloc(12);
      const uint32_t found = frame.Alloc(4);
      memory::StoreF32(spot, x);
      memory::StoreF32(spot + 4, y);
      memory::StoreF32(spot + 8, z);
      memory::Store8(found, 0);
      core::kFindFreeSpotNear(c, spot, x, y, z, 12 * secondIndex, 12 * spawnIndex, found, 0);
      x = memory::LoadF32(spot), y = memory::LoadF32(spot + 4), z = memory::LoadF32(spot + 8);
    }
    hero = mainloop::kHeroCharacterConstruct(c, block, x, y, z, int16_t(heading), slot);
  }
  if (ControlSessionPlayerCount.Get() == 1) {
    const int32_t other = (slot + 1) % 2;
    const uint32_t otherHero = PlayerSlotOf(other).hero;
    // The partner counts as away when the computer drives it, it has no hero or its hero is
    // defeated. The returning player then ends on port 0: for slot 0, ports 1/0 become 0/1.
    const bool otherAway = IsPlayerSlotAiDriven(other) || otherHero == 0 ||
                           (memory::Ref<core::GameObject>(otherHero).stateMaskLow & kDefeatedStateBit) != 0;
    if (otherAway) {
      if (ControlPort(slot) != 0) ExchangePorts();
    } else {
      // A living partner played by a person keeps control, so the returning hero goes to the
      // computer.
      CreatePlayerSlotObject(c, slot);
    }
  }
  memory::Store8(kHeroRespawnedByte, 1);
  mainloop::kUpdatePlayerCounts(c);
  const uint32_t view = memory::Load32(kViewObjectWord);
  // While the pause byte is set, the view is reset to the preset it already holds before the
  // update, and the countdown starts after it.
  if (state::PauseByte.Get() != 0) {
    camera::kViewStateReset(c, view, int32_t(memory::Load32(view + kViewPresetWord)), 0, 0);
  }
  camera::kUpdateViewState(c, view);
  if (state::PauseByte.Get() != 0) camera::kStartFrameCountdown(c, 4, 0);
  components::kAttachTypedComponentH(c, hero, kRespawnComponentValue, 0);
}
GUEST_ROUTINE(kRespawnHeroAt, RespawnHero, guest::Cdecl);

}  // namespace hero

namespace hero {
namespace {

constexpr uint32_t kInputFrontEndByte = 0x2C2F3E;
constexpr uint32_t kInputFrontEndPort = 0x1E8FE0;
constexpr uint32_t kInputDefeatedBit = 0x800000;

}  // namespace

// Two separate rules apply: while kIsPauseBlocked returns nonzero, ports decide and heroes are
// ignored; otherwise the slot needs an undefeated hero and no controller.
bool IsPlayerInputAllowed(X86Context& c, int32_t i) {
  const int8_t port = memory::Ref<int8_t>(kPlayerPorts + uint32_t(i));
  if (session::kIsPauseBlocked(c) != 0) {
    if (camera::kIsInGame(c) != 0 || memory::Load8(kInputFrontEndByte) != 0) {
      return int32_t(port) == int32_t(memory::Load32(kInputFrontEndPort));
    }
    // With one port to poll, port 0 alone passes; with another count any port does.
    return !(state::ModalPortsToPoll.Get() == 1 && port != 0);
  }
  const PlayerSlot& slot = PlayerSlotOf(i);
  return slot.hero != 0 && slot.aiController == 0 &&
         (memory::Ref<core::GameObject>(slot.hero).stateMaskLow & kInputDefeatedBit) == 0;
}
GUEST_ROUTINE(kIsPlayerInputAllowedAt, IsPlayerInputAllowed, guest::Cdecl);

}  // namespace hero
