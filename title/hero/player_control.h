/*
 * Declares the routines that hand out the controller and ports, reset both player records, respawn
 * a hero and gate a player's input. The constants give the guest addresses at which the source
 * file binds them, so an address must stay paired with its function's signature.
 */
#pragma once
// Who drives each player's hero: ports, the computer partner's controller, reset and respawn.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kCreatePlayerSlotObjectAt = 0x83301;
inline constexpr uint32_t kSwapPlayerPortsToPlayerAt = 0x83340;
inline constexpr uint32_t kAssignPlayerPortsAt = 0x83384;
inline constexpr uint32_t kResetPlayerSlotsAt = 0x8446B;
inline constexpr uint32_t kRespawnHeroAt = 0x84C14;
inline constexpr uint32_t kIsPlayerInputAllowedAt = 0x7F54E;

void CreatePlayerSlotObject(X86Context& c, int32_t i);
void SwapPlayerPortsToPlayer(X86Context& c, int32_t i);
uint32_t AssignPlayerPorts(X86Context& c, uint32_t record);
void ResetPlayerSlots(X86Context& c);
void RespawnHero(X86Context& c, int32_t slot, float x, float y, float z, int32_t heading, int32_t spawnIndex,
                 int32_t secondIndex);
bool IsPlayerInputAllowed(X86Context& c, int32_t i);

}  // namespace hero
