// The player roster: the per-frame lists and positions, the controllers' shake, the nearness
// tests.

#include "title/session/player_roster.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/slot_calls.h"
#include "title/core/model_drawing.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/main/entries.h"

namespace session {
namespace {

using components::CallObjectSlot;
using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x140460, Cdecl, uint32_t(int32_t player)> kRosterReturnsOne;
constexpr Entry<0x7ED93, Cdecl, uint32_t(int32_t player)> kRosterGetPlayerPort;

constexpr guest::ImageConstant<float, 0x1B4FE8> kRumbleStrengthMaximum;
constexpr guest::ImageConstant<float, 0x1B4A20> kRumbleDurationFactor;
constexpr guest::ImageConstant<float, 0x1B3D48> kRumbleHealthFloor;
constexpr guest::ImageConstant<float, 0x1B7F00> kViewCentreHalfWidth;
constexpr guest::Global<uint8_t, 0x316AC2> kRosterStartupModeByte;

// A hero with this bit in its state mask is left out of all three lists.
constexpr uint32_t kDeadState = 0x800000;
constexpr uint32_t kPositionSlot = 1;  // of a game object: a pointer to its position
constexpr float kRumbleLevel = 1.0f;

// Raises the caller's local count; the caller then copies it to the guest's count word, so that
// word never runs ahead of the entries stored.
void Append(uint32_t list, int32_t& count, int32_t player) {
  memory::Store32(list + 4 * uint32_t(count), uint32_t(player));
  ++count;
}

struct Point2 {
  float x, y;
};
Point2 ReadPoint(uint32_t p) { return {memory::LoadF32(p), memory::LoadF32(p + 4)}; }
uint32_t HeroPosition(X86Context& c, uint32_t hero) { return CallObjectSlot<uint32_t(uint32_t)>(c, hero, kPositionSlot); }

// Inclusive on every side, so a point exactly r away on an axis is near.
bool WithinViewCentre(X86Context& c, uint32_t position, float r) {
  // Only x and y are read, so height plays no part. With the centre's x at 10 and r at 2.5, 7.5
  // and 12.5 are inside and 7.25 is not.
  const Point2 p = ReadPoint(position);
  const Point2 v = ReadPoint(kViewCentre);
  return fpu::Round(c, double(v.x) - r) <= p.x && p.x <= fpu::Round(c, double(v.x) + r) &&
         fpu::Round(c, double(v.y) - r) <= p.y && p.y <= fpu::Round(c, double(v.y) + r);
}

}  // namespace

// Rebuilds the lists from the slots in index order. If player 0 is dead, 1 is AI driven and 2 is
// refused by kRosterReturnsOne, the living list is {1, 2}, the pad list {2} and the connected list
// {1}.
void UpdatePlayerCounts(X86Context& c) {
  // Has to come before the count is cleared below, or the previous count would always be 0.
  PreviousConnectedCount = ConnectedPlayerCount;
  FirstConnectedPlayer = -1;
  int32_t living = 0, pad = 0, connected = 0;
  // With no living hero the loop stores no count, so these zeros are the result.
  LivingPlayerCount = 0;
  PadPlayerCount = 0;
  ConnectedPlayerCount = 0;
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    const uint32_t hero = RosterSlot(i).hero;
    // The test for 0 comes first, so the state mask is asked of real heroes only.
    if (hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & kDeadState)) continue;
    Append(kLivingPlayerList, living, i);
    LivingPlayerCount = living;
    // Independent of the connected test below: an AI-driven player may still be listed as
    // connected.
    if (platform::kIsPlayerSlotAiDriven(c, i) == 0) {
      Append(kPadPlayerList, pad, i);
      PadPlayerCount = pad;
    }
    if (kRosterReturnsOne(c, i) != 0) {
      Append(kConnectedPlayerList, connected, i);
      ConnectedPlayerCount = connected;
      // The loop climbs, so the first player found is the lowest index; -1 remains when there is
      // none.
      if (FirstConnectedPlayer == -1) FirstConnectedPlayer = i;
    }
  }
}
GUEST_ROUTINE(0x45DD9, UpdatePlayerCounts, Cdecl);

// The clamped strength is what the shake level and every pad player get.
void RumbleAllPlayers(X86Context& c, float strength, uint8_t recordOnly) {
  // Returns before anything is stored, so the shake level stays as it was too.
  if (state::SessionMode != 0 || mainloop::kIsModalScreenPending(c) != 0) return;
  if (strength > kRumbleStrengthMaximum()) strength = kRumbleStrengthMaximum();
  if (strength > ShakeLevel) ShakeLevel = strength;
  if (recordOnly != 0) return;
  for (int32_t k = 0; k < PadPlayerCount; ++k) {
    const int32_t player = int32_t(memory::Load32(kPadPlayerList + 4 * uint32_t(k)));
    const RosterPlayerSlot& slot = RosterSlot(player);
    // The slot is tested again because it may have changed since the list was built. Health
    // exactly at the floor gives no rumble, nor does a NaN.
    if (slot.hero == 0 || !(slot.health > kRumbleHealthFloor())) continue;
    // Strength decides how long the pad shakes, not how hard: the level passed is the same for
    // every request.
    const float duration = float(fpu::Round(c, double(strength) * kRumbleDurationFactor()));
    platform::kRequestRumbleTimed(c, int32_t(kRosterGetPlayerPort(c, player)), duration, kRumbleLevel);
  }
}
GUEST_ROUTINE(0x453C2, RumbleAllPlayers, Cdecl);

// The hero's position is asked again for each of the four comparisons, as the title does.
uint32_t IsNearAnyPlayer(X86Context& c, uint32_t position, float radius) {
  // In this mode the heroes are not consulted at all, even one standing on the point.
  if (ViewCentreMode != 0) return WithinViewCentre(c, position, radius) ? 1 : 0;
  const Point2 p = ReadPoint(position);
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    const uint32_t hero = RosterSlot(i).hero;
    if (hero == 0) continue;
    // A failed comparison moves on to the next hero, so a hero too far off in x is never asked for
    // its y.
    if (!(fpu::Round(c, double(ReadPoint(HeroPosition(c, hero)).x) + radius) >= p.x)) continue;
    if (!(p.x >= fpu::Round(c, double(ReadPoint(HeroPosition(c, hero)).x) - radius))) continue;
    if (!(fpu::Round(c, double(ReadPoint(HeroPosition(c, hero)).y) + radius) >= p.y)) continue;
    if (!(p.y >= fpu::Round(c, double(ReadPoint(HeroPosition(c, hero)).y) - radius))) continue;
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(0x45EFD, IsNearAnyPlayer, Cdecl);

uint32_t IsNearViewCentre(X86Context& c, uint32_t position) {
  return WithinViewCentre(c, position, kViewCentreHalfWidth()) ? 1 : 0;
}
GUEST_ROUTINE(0x45FFB, IsNearViewCentre, Cdecl);

void RecordPlayerPositions(X86Context& c) {
  // A nonzero startup byte forces the mode to 0 without asking the view object.
  ViewCentreMode = kRosterStartupModeByte != 0 ? 0 : (core::kIsStateNot123Or7(c, core::CurrentViewObject) ? 1 : 0);
  int8_t count = 0;
  PlayerPositionCount = count;
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    const uint32_t hero = RosterSlot(i).hero;
    if (hero == 0) continue;
    const uint32_t from = HeroPosition(c, hero);
    // Entries are packed: a player without a hero leaves no gap, so an entry's index is not a
    // player index. If only player 1 has a hero, its position is entry 0. Dead heroes are recorded
    // as well, since no state is tested here.
    memory::MoveInGuest(kPlayerPositionList + 12 * uint32_t(int32_t(count)), from, 12);
    count = int8_t(count + 1);
    PlayerPositionCount = count;
  }
}
GUEST_ROUTINE(kRecordPlayerPositionsAt, RecordPlayerPositions, Cdecl);

}  // namespace session
