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

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x9233C, Cdecl, uint32_t(int32_t i)> kControlAiControllerInstance;
constexpr Entry<0x46591, Cdecl, uint32_t()> kControlClearModeStateIfFlagged;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kControlOperatorNew;
constexpr Entry<0x5AE4B, Cdecl,
                uint32_t(uint32_t result, float x, float y, float z, int32_t spread, int32_t clearance,
                         uint32_t found, uint32_t anyHeight)>
    kControlSegmentQueryObjects;
constexpr Entry<0x83436, Thiscall, uint32_t(uint32_t self, float x, float y, float z, int16_t heading, int32_t player)>
    kControlConstructHero;
constexpr Entry<0x45DD9, Cdecl, void()> kControlUpdatePlayerCounts;
constexpr Entry<0x19B65, Thiscall, void(uint32_t self, int32_t full, int32_t select, int32_t angle)>
    kControlLoadViewSettings;
constexpr Entry<0x1AF77, Thiscall, void(uint32_t view)> kControlUpdateViewState;
constexpr Entry<0x1FC2D, Cdecl, void(int32_t count, uint32_t overlay)> kControlStartFrameCountdown;
constexpr Entry<0x34393, Cdecl, bool(uint32_t owner, uint32_t valueA, uint32_t choice)> kControlAttachTypedComponentH;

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
  const int8_t a = ControlPort(1);
  ControlPort(1) = int8_t(a ^ 1);
  ControlPort(0) = a;
}

}  // namespace

void CreatePlayerSlotObject(X86Context& c, int32_t i) {
  ReleasePlayerSlotObject(c, i);
  if (IsPlayerSlotAiDriven(0) || IsPlayerSlotAiDriven(1)) return;
  const uint32_t controller = kControlAiControllerInstance(c, i);
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(
      c, memory::Load32(memory::Load32(controller) + 4 * kAiControllerInitSlot), controller, i);
  PlayerSlotOf(i).aiController = controller;
}
GUEST_ROUTINE(kCreatePlayerSlotObjectAt, CreatePlayerSlotObject, guest::Cdecl);

void SwapPlayerPortsToPlayer(X86Context& c, int32_t i) {
  const uint32_t tick = uint32_t(state::GameTick.Get());
  if (LastPortSwapTick.Get() == tick) return;
  ExchangePorts();
  ReleasePlayerSlotObject(c, 0);
  ReleasePlayerSlotObject(c, 1);
  CreatePlayerSlotObject(c, i);
  LastPortSwapTick = tick;
}
GUEST_ROUTINE(kSwapPlayerPortsToPlayerAt, SwapPlayerPortsToPlayer, guest::Cdecl);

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
  if (ControlSessionPlayerCount.Get() == 1) CreatePlayerSlotObject(c, 1);
}
GUEST_ROUTINE(kResetPlayerSlotsAt, ResetPlayerSlots, guest::Cdecl);

void RespawnHero(X86Context& c, int32_t slot, float x, float y, float z, int32_t heading, int32_t spawnIndex,
                 int32_t secondIndex) {
  memory::Store16(kRespawnCountdowns + 2 * uint32_t(slot), uint16_t(kRespawnCountdownSteps));
  kControlClearModeStateIfFlagged(c);
  PlayerSlot& s = PlayerSlotOf(slot);
  if (const uint32_t old = s.hero) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(old) + 4 * kHeroDeleteSlot),
                                                      old, 1);
  }
  if (memory::Load8(kFullHealthOnRespawn) != 0) {
    s.health = s.maxHealth;
  } else {
    s.health = float(fpu::Round(c, double(s.maxHealth) * double(kRespawnHealthFraction())));
  }
  const uint32_t block = kControlOperatorNew(c, kHeroBytes);
  uint32_t hero = 0;
  if (block != 0) {
    if (spawnIndex != -1) {
      guest::StackFrame frame(c);
      const uint32_t spot = frame.Alloc(12);
      const uint32_t found = frame.Alloc(4);
      memory::StoreF32(spot, x);
      memory::StoreF32(spot + 4, y);
      memory::StoreF32(spot + 8, z);
      memory::Store8(found, 0);
      kControlSegmentQueryObjects(c, spot, x, y, z, 12 * secondIndex, 12 * spawnIndex, found, 0);
      x = memory::LoadF32(spot), y = memory::LoadF32(spot + 4), z = memory::LoadF32(spot + 8);
    }
    hero = kControlConstructHero(c, block, x, y, z, int16_t(heading), slot);
  }
  if (ControlSessionPlayerCount.Get() == 1) {
    const int32_t other = (slot + 1) % 2;
    const uint32_t otherHero = PlayerSlotOf(other).hero;
    const bool otherAway = IsPlayerSlotAiDriven(other) || otherHero == 0 ||
                           (memory::Ref<core::GameObject>(otherHero).stateMaskLow & kDefeatedStateBit) != 0;
    if (otherAway) {
      if (ControlPort(slot) != 0) ExchangePorts();
    } else {
      CreatePlayerSlotObject(c, slot);
    }
  }
  memory::Store8(kHeroRespawnedByte, 1);
  kControlUpdatePlayerCounts(c);
  const uint32_t view = memory::Load32(kViewObjectWord);
  if (state::PauseByte.Get() != 0) {
    kControlLoadViewSettings(c, view, int32_t(memory::Load32(view + kViewPresetWord)), 0, 0);
  }
  kControlUpdateViewState(c, view);
  if (state::PauseByte.Get() != 0) kControlStartFrameCountdown(c, 4, 0);
  kControlAttachTypedComponentH(c, hero, kRespawnComponentValue, 0);
}
GUEST_ROUTINE(kRespawnHeroAt, RespawnHero, guest::Cdecl);

}  // namespace hero

namespace hero {
namespace {

constexpr guest::Entry<0x4547A, guest::Cdecl, uint32_t()> kInputModeTest;
constexpr guest::Entry<0x3E619, guest::Cdecl, uint8_t()> kInputIsInGame;
constexpr uint32_t kInputFrontEndByte = 0x2C2F3E;
constexpr uint32_t kInputFrontEndPort = 0x1E8FE0;
constexpr uint32_t kInputDefeatedBit = 0x800000;

}  // namespace

bool IsPlayerInputAllowed(X86Context& c, int32_t i) {
  const int8_t port = memory::Ref<int8_t>(kPlayerPorts + uint32_t(i));
  if (kInputModeTest(c) != 0) {
    if (kInputIsInGame(c) != 0 || memory::Load8(kInputFrontEndByte) != 0) {
      return int32_t(port) == int32_t(memory::Load32(kInputFrontEndPort));
    }
    return !(state::ModalPortsToPoll.Get() == 1 && port != 0);
  }
  const PlayerSlot& slot = PlayerSlotOf(i);
  return slot.hero != 0 && slot.aiController == 0 &&
         (memory::Ref<core::GameObject>(slot.hero).stateMaskLow & kInputDefeatedBit) == 0;
}
GUEST_ROUTINE(kIsPlayerInputAllowedAt, IsPlayerInputAllowed, guest::Cdecl);

}  // namespace hero
