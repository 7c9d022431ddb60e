#pragma once
// The per-player cache of the numbers the hero's attacks, powers and timers read from the
// text database: level-scaled integers, rank stats, a chance, a bonus fraction, launch counts,
// a duration and short lists of 16-bit values, each computed on first use.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hero {

inline constexpr uint32_t kPlayerStatsListCount = 82;
inline constexpr int32_t kPlayerStatsFirstListStat = 25;

struct PlayerStats {
  int16_t lists[kPlayerStatsListCount][8];  // +0, entry e holds stat e + 25; first value -1 = empty
  uint8_t listCounts[kPlayerStatsListCount];  // +1312, 0 = not loaded
  int16_t levelInts[8];                     // +1394, 0 = not computed
  uint8_t pad1410[2];
  float rankStats[4];                       // +1412, below 0 = not computed
  int8_t launchCounts[3];                   // +1428, 0 = not computed
  uint8_t pad1431;
  float chance;                             // +1432
  float bonusFraction;                      // +1436
  float launchBonus;                        // +1440
  int16_t duration;                         // +1444, 0 = not computed
  uint8_t pad1446[2];
  uint32_t owner;                           // +1448, the bound PlayerSlot or 0

  // PlayerStats::PlayerStats
  static uint32_t Construct(X86Context& c, uint32_t self);
  static int32_t Recompute(X86Context& c, uint32_t self);
  static void ResetValueLists(uint32_t self);
  static uint32_t GetValueList(X86Context& c, uint32_t self, uint32_t out, int32_t s);
  static int32_t GetLevelIntStat(X86Context& c, uint32_t self, int32_t k, int32_t slot);
  static void GetLevelStats(X86Context& c, uint32_t self, uint32_t out, uint32_t inOut, int32_t k, int32_t slot);
  static double GetRankStat(X86Context& c, uint32_t self, int32_t k);
  static double GetBonusFraction(X86Context& c, uint32_t self);
  static uint32_t RollChance(X86Context& c, uint32_t self);
  static void ComputeLaunchVector(X86Context& c, uint32_t self, uint32_t out, uint32_t target, int32_t k);
  static double ComputeLevelStat(X86Context& c, uint32_t self, int32_t k, uint32_t unused, int32_t sub, int32_t rank);
};
static_assert(sizeof(PlayerStats) == 1452);
static_assert(offsetof(PlayerStats, listCounts) == 1312 && offsetof(PlayerStats, levelInts) == 1394 &&
              offsetof(PlayerStats, rankStats) == 1412 && offsetof(PlayerStats, launchCounts) == 1428 &&
              offsetof(PlayerStats, chance) == 1432 && offsetof(PlayerStats, bonusFraction) == 1436 &&
              offsetof(PlayerStats, launchBonus) == 1440 && offsetof(PlayerStats, duration) == 1444 &&
              offsetof(PlayerStats, owner) == 1448);

GUEST_DATA(kPlayerStatsRecords, 0x449C68, 2 * sizeof(PlayerStats));
GUEST_DATA(kGlobalIntStats, 0x449C58, 16);  // eight signed 16-bit values, 0 = not loaded

inline uint32_t PlayerStatsAddress(int32_t i) { return kPlayerStatsRecords + uint32_t(i) * sizeof(PlayerStats); }

inline constexpr uint32_t kPlayerStatsConstructAt = 0x7C5BE;
inline constexpr uint32_t kAttachPlayerStatsAt = 0x7C575;
inline constexpr uint32_t kRecomputePlayerStatsAt = 0x7C5A9;
inline constexpr uint32_t kPlayerStatsRecomputeAt = 0x7C3B7;
inline constexpr uint32_t kPlayerStatsResetValueListsAt = 0x7BC09;
inline constexpr uint32_t kPlayerStatsGetValueListAt = 0x7BC23;
inline constexpr uint32_t kPlayerStatsGetLevelIntStatAt = 0x7C416;
inline constexpr uint32_t kPlayerStatsGetLevelStatsAt = 0x7C53B;
inline constexpr uint32_t kPlayerStatsGetRankStatAt = 0x7BEA1;
inline constexpr uint32_t kPlayerStatsGetBonusFractionAt = 0x7C1E6;
inline constexpr uint32_t kPlayerStatsRollChanceAt = 0x7C135;
inline constexpr uint32_t kPlayerStatsComputeLaunchVectorAt = 0x7BF27;
inline constexpr uint32_t kPlayerStatsComputeLevelStatAt = 0x7BD7D;
inline constexpr uint32_t kClearPlayerIntStatsAt = 0x7C31B;
inline constexpr uint32_t kGetPlayerDurationStatAt = 0x7C334;
inline constexpr uint32_t kGetGlobalIntStatAt = 0x7C349;

// The player slot's starting values (the second half continues the first).
inline constexpr uint32_t kInitPlayerSlotStatsAt = 0x81A51;
inline constexpr uint32_t kInitPlayerSlotStatsRestAt = 0x81B00;
void InitPlayerSlotStats(X86Context& c, uint32_t slotAddress);
void InitPlayerSlotStatsRest(X86Context& c, uint32_t slotAddress);

void AttachPlayerStats(X86Context& c, int32_t i);
int32_t RecomputePlayerStats(X86Context& c, int32_t i);
void ClearPlayerIntStats(int32_t i);
int32_t GetPlayerDurationStat(X86Context& c, int32_t i);
int32_t GetGlobalIntStat(X86Context& c, int32_t b);

}  // namespace hero
