#pragma once
// The two per-player records, the controller port bytes in front of them, and the small
// services the whole title calls with a player index: presence of the computer partner,
// ports and pads, equipped powers and their buttons, the floor flag.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace hero {

struct EquippedPower {
  int32_t id;  // 0 or negative: empty entry
  int32_t level;
};

struct PlayerSlot {
  int32_t heroIndex;          // +0x00, -1 after a reset
  int8_t level;               // +0x04
  int8_t levelCounter;        // +0x05
  int8_t meter;               // +0x06
  uint8_t tierMarker;         // +0x07
  uint8_t tierValue;          // +0x08
  uint8_t startsHovering;     // +0x09
  uint8_t pad0A[2];
  float health;               // +0x0C
  float maxHealth;            // +0x10
  float healthBeforeLoss;     // +0x14
  float lastLoss;             // +0x18
  float experienceFactor;     // +0x1C
  float healthFraction;       // +0x20
  float energyFraction;       // +0x24
  float rankFactorA;          // +0x28
  float rankFactorB;          // +0x2C
  float statValueA;           // +0x30
  float statValueB;           // +0x34
  float cleared38;            // +0x38
  float cleared3C;            // +0x3C
  int16_t statWordA;          // +0x40
  int16_t statWordB;          // +0x42
  float energy;               // +0x44
  float maxEnergy;            // +0x48
  float cleared4C;            // +0x4C
  int32_t oneBlowWord;        // +0x50
  int32_t damageMin;          // +0x54
  int32_t damageMax;          // +0x58
  int32_t word5C;             // +0x5C
  float cleared60;            // +0x60
  uint8_t pad64[4];
  uint8_t levelUpFlag;        // +0x68
  uint8_t byte69;             // +0x69
  uint8_t pad6A[2];
  uint32_t hero;              // +0x6C, the live HeroCharacter or 0
  uint32_t aiController;      // +0x70, the HeroAiController driving the hero, or 0
  uint32_t word74;            // +0x74
  uint8_t byte78;             // +0x78
  uint8_t countdown79;        // +0x79
  int16_t countdown7A;        // +0x7A
  uint8_t entryState;         // +0x7C, low five bits belong to the script layer
  uint8_t pad7D[3];
  float attackSpeed;          // +0x80
  float speedScale;           // +0x84
  int8_t countdown88;         // +0x88
  uint8_t pad89[3];
  EquippedPower powers[5];    // +0x8C
  uint8_t floorFlag;          // +0xB4
  uint8_t padB5[3];

  // PlayerSlot::PlayerSlot (hero/player_slot_record.cpp)
  static uint32_t Construct(X86Context& c, uint32_t self);
};
static_assert(sizeof(PlayerSlot) == 184);
static_assert(offsetof(PlayerSlot, health) == 0x0C && offsetof(PlayerSlot, statWordA) == 0x40 &&
              offsetof(PlayerSlot, energy) == 0x44 && offsetof(PlayerSlot, cleared60) == 0x60 &&
              offsetof(PlayerSlot, levelUpFlag) == 0x68 && offsetof(PlayerSlot, hero) == 0x6C &&
              offsetof(PlayerSlot, aiController) == 0x70 && offsetof(PlayerSlot, byte78) == 0x78 &&
              offsetof(PlayerSlot, entryState) == 0x7C && offsetof(PlayerSlot, attackSpeed) == 0x80 &&
              offsetof(PlayerSlot, countdown88) == 0x88 && offsetof(PlayerSlot, powers) == 0x8C &&
              offsetof(PlayerSlot, floorFlag) == 0xB4);

inline constexpr uint32_t kPlayerSlotCount = 2;
GUEST_DATA(kPlayerSlotRecords, 0x44A820, kPlayerSlotCount * sizeof(PlayerSlot));
GUEST_DATA(kPlayerPorts, 0x44A7F8, 2);  // i8 port of player 0, then of player 1
GUEST_GLOBAL(uint32_t, LastPortSwapTick, 0x2C2F68);
// The pad button bound to each equipped-power entry: entry e of player i at (last - 8e) + 4i.
// (The words are declared with the script layer's view of them, kPowerButtonBindings.)
inline constexpr uint32_t kLastPowerButtonWord = 0x2C43F8;

inline uint32_t PlayerSlotAddress(int32_t i) { return kPlayerSlotRecords + uint32_t(i) * sizeof(PlayerSlot); }
inline PlayerSlot& PlayerSlotOf(int32_t i) { return memory::Ref<PlayerSlot>(PlayerSlotAddress(i)); }

// Services of the player slots (cdecl, the player index first).
inline constexpr uint32_t kIsPlayerSlotAiDrivenAt = 0x7ED0F;
inline constexpr uint32_t kReleasePlayerSlotObjectAt = 0x7ED27;
inline constexpr uint32_t kCallPlayerSlotObjectSlot1At = 0x7ED53;
inline constexpr uint32_t kResetPlayerPortsAt = 0x7ED6D;
inline constexpr uint32_t kSwapPlayerPortsAt = 0x7ED81;
inline constexpr uint32_t kGetPlayerPortAt = 0x7ED93;
inline constexpr uint32_t kGetPlayerPadAt = 0x7ED9F;
inline constexpr uint32_t kInitDefaultPowersAt = 0x7EDB2;
inline constexpr uint32_t kGetEquippedPowerDescriptorAt = 0x7F104;
inline constexpr uint32_t kCountPlayerSlotPowersAt = 0x7F11D;
inline constexpr uint32_t kCountEquippedPowersAt = 0x7F139;
inline constexpr uint32_t kGetEquippedPowerLevelAt = 0x7F150;
inline constexpr uint32_t kGetPowerButtonAt = 0x7F163;
inline constexpr uint32_t kWritePlayerPortRecordAt = 0x7F1BB;
inline constexpr uint32_t kSwapPlayerPortsOncePerTickAt = 0x7F21B;
inline constexpr uint32_t kGetPlayerFloorFlagAt = 0x7F241;
inline constexpr uint32_t kSetPlayerFloorFlagAt = 0x7F252;
inline constexpr uint32_t kCallPlayerSlotObjectSlot4At = 0x7F267;
inline constexpr uint32_t kCallPlayerSlotObjectSlot5At = 0x7F287;
inline constexpr uint32_t kChooseHeroIndicesAt = 0x7F762;
// PlayerSlot::PlayerSlot () -> this; start-up builds both records with it.
inline constexpr uint32_t kPlayerSlotConstructAt = dispatch::TitleEntry(11, 0xF61);
// The element constructor that PlayerSlot::PlayerSlot hands the array constructor for the
// equipped-power entries.
inline constexpr guest::EntryAddress<0x67C0C, guest::Thiscall, uint32_t(uint32_t self)> kEquippedPowerConstructAt;

bool IsPlayerSlotAiDriven(int32_t i);
void ReleasePlayerSlotObject(X86Context& c, int32_t i);
uint32_t CallPlayerSlotObjectSlot1(X86Context& c, int32_t i);
int32_t CallPlayerSlotObjectSlot4(X86Context& c, int32_t i);
void CallPlayerSlotObjectSlot5(X86Context& c, int32_t i, int32_t x);
int32_t GetPlayerPort(int32_t i);
uint32_t GetPlayerPad(X86Context& c, int32_t i);
int32_t ResetPlayerPorts();
int32_t SwapPlayerPorts();
uint32_t SwapPlayerPortsOncePerTick();
void InitDefaultPowers(int32_t i, int32_t hero);
uint32_t GetEquippedPowerDescriptor(X86Context& c, int32_t i, int32_t e);
int32_t CountPlayerSlotPowers(uint32_t slot);
int32_t CountEquippedPowers(int32_t i);
int32_t GetEquippedPowerLevel(int32_t i, int32_t e);
int32_t GetPowerButton(int32_t i, int32_t e);
uint32_t WritePlayerPortRecord(uint32_t buffer);
uint8_t GetPlayerFloorFlag(int32_t i);
void SetPlayerFloorFlag(int32_t i, uint8_t b);
void ChooseHeroIndices(X86Context& c);

}  // namespace hero
