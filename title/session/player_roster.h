#pragma once
// The session's player roster: each frame the lists of living heroes, of heroes driven by a pad
// and of heroes whose controller the platform reports, the hero positions of the frame, the
// controllers' shake when something big happens, and the tests whether a point is near enough
// to the players or to the view centre to matter.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/object_system.h"
#include "title/script/hero_distance_command.h"
#include "title/state/session.h"

namespace session {

// The fields of a player's slot the session services read (the hero code owns the record).
struct RosterPlayerSlot {
  int32_t heroIndex;     // +0x00
  uint8_t pad04[8];
  float health;          // +0x0C
  uint8_t pad10[0x34];
  float energy;          // +0x44
  float maximumEnergy;   // +0x48
  uint8_t pad4C[0x20];
  uint32_t hero;         // +0x6C the hero's game object, or 0
  uint32_t sessionObject;  // +0x70 set while the game itself runs the player
  uint8_t pad74[0x44];
};
static_assert(sizeof(RosterPlayerSlot) == 184 && offsetof(RosterPlayerSlot, health) == 0x0C &&
              offsetof(RosterPlayerSlot, energy) == 0x44 && offsetof(RosterPlayerSlot, hero) == 0x6C &&
              offsetof(RosterPlayerSlot, sessionObject) == 0x70);
inline RosterPlayerSlot& RosterSlot(int32_t player) {
  return memory::Ref<RosterPlayerSlot>(state::kPlayerSlots + uint32_t(sizeof(RosterPlayerSlot)) * uint32_t(player));
}

// The three lists, two player indices each. The pad list is the players the scripts measure.
inline constexpr uint32_t kPadPlayerList = script::kActivePlayerList;
inline constexpr auto PadPlayerCount = state::SessionPlayerCount;
GUEST_DATA(kConnectedPlayerList, 0x2C2F7C, 8);
GUEST_DATA(kLivingPlayerList, 0x2C2F84, 8);
GUEST_GLOBAL(int32_t, LivingPlayerCount, 0x2C2F94);
GUEST_GLOBAL(int32_t, PreviousConnectedCount, 0x2C2F98);
GUEST_GLOBAL(int32_t, ConnectedPlayerCount, 0x2C2F9C);
GUEST_GLOBAL(int32_t, FirstConnectedPlayer, 0x2C2FA0);
// The largest shake asked for; the camera turns it into view shake and lets it decay.
GUEST_GLOBAL(float, ShakeLevel, 0x2C2FB4);

// The hero positions of the frame and the view-centre mode (the object lists read them too).
inline constexpr uint32_t kPlayerPositionList = core::kActivationPoints;
inline constexpr auto PlayerPositionCount = core::ActivationPointCount;
inline constexpr auto ViewCentreMode = core::ActivateByViewPoint;
inline constexpr uint32_t kViewCentre = core::kViewPoint;

inline constexpr uint32_t kRecordPlayerPositionsAt = 0x45850;

void UpdatePlayerCounts(X86Context& c);
void RumbleAllPlayers(X86Context& c, float strength, uint8_t recordOnly);
uint32_t IsNearAnyPlayer(X86Context& c, uint32_t position, float radius);
uint32_t IsNearViewCentre(X86Context& c, uint32_t position);
void RecordPlayerPositions(X86Context& c);

}  // namespace session
