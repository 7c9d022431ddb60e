/*
 * Handlers here answer script calls: each takes a module and an argument block, and numbers come
 * out of the block through ObjectArg and names through NameArg. Health and energy commands walk
 * the player slots through EachSlot, so the player count in SessionPlayerSlotCount decides which
 * records they touch. CurrentPlayerIndex is shared state: CmdSelectCurrentPlayer and
 * CmdPlayHeroVoiceLine11 write it, and the entry-state and slot-flag commands read it. Sound
 * commands first look up a sample by pack and name, then hand the result to the player.
 * GUEST_ROUTINE ties each handler to its guest address.
 */
#include "title/script/player_sound_commands.h"

#include <string>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/script/object_command_support.h"
#include "title/script/session_words.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/core/missing_items.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

constexpr Entry<kMarkSoundVoiceAt, Cdecl, void(int32_t handle)> kPlayerCmdMarkSoundVoice;
constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kPlayerCmdRumbleAllPlayers;

// The slot helpers do no range check, so callers must pass 0 or 1, from EachSlot or after their
// own test.
float SlotFloat(uint32_t slot, uint32_t field) { return memory::LoadF32(PlayerSlotAt(slot) + field); }
void SetSlotFloat(uint32_t slot, uint32_t field, float v) { memory::StoreF32(PlayerSlotAt(slot) + field, v); }
uint32_t SlotHero(uint32_t slot) { return memory::Load32(PlayerSlotAt(slot) + kSlotHero); }

// The slots in play: those below the player count (at most the two records).
uint32_t SlotsInPlay() {
  const int32_t n = SessionPlayerSlotCount;
  return n <= 0 ? 0 : n >= 2 ? 2 : uint32_t(n);
}

// The comparison is strict: a player whose health equals the threshold does not count as living.
bool Lives(uint32_t slot) { return SlotFloat(slot, kSlotHealth) > core::kLivingHealthThreshold(); }

// Calls f with 0, then 1, as far as the player count allows, and returns 0 so that a command can
// return it directly as its script result. The count is read again before each step.
template <class F>
int32_t EachSlot(F f) {
  for (uint32_t i = 0; i < SlotsInPlay(); ++i) f(i);
  return 0;
}

}  // namespace

// Applies to the current player, so a script has to select the player first. The frame opened here
// is handed to NameArg and stays open until the call has returned.
int32_t CmdSetPlayerEntryState(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  kSetPlayerEntryState(c, CurrentPlayerIndex, NameArg(frame, module, args, 1));
  return 0;
}
GUEST_ROUTINE(kCmdSetPlayerEntryStateAt, CmdSetPlayerEntryState, Cdecl);

// Argument 1 is a zero-based player, with -1 meaning the current one. Argument 2 is inverted on
// the way: 0 sets the flag to 1 and any other value, such as 5, sets it to 0.
int32_t CmdSetPlayerSlotFlag(X86Context& c, uint32_t, uint32_t args) {
  int32_t player = ObjectArg(args, 1);
  if (player == -1) player = CurrentPlayerIndex;
  kSetPlayerFloorFlag(c, player, ObjectArg(args, 2) == 0 ? 1 : 0);
  return 0;
}
GUEST_ROUTINE(kCmdSetPlayerSlotFlagAt, CmdSetPlayerSlotFlag, Cdecl);

int32_t CmdGetPlayerCount(uint32_t, uint32_t) { return SessionPlayerSlotCount; }
GUEST_ROUTINE(kCmdGetPlayerCountAt, CmdGetPlayerCount, Cdecl);

int32_t CmdGetActivePlayerCount(uint32_t, uint32_t) { return SessionActivePlayers; }
GUEST_ROUTINE(kCmdGetActivePlayerCountAt, CmdGetActivePlayerCount, Cdecl);

// Players are numbered from 1 here, unlike the zero-based commands. With one player in play, 1
// reads slot 0 and 0, 2 or -1 answer -1. The extra test against 2 keeps the read inside the two
// records even if the count is larger. A maximum of 80.5 is returned as 80.
int32_t CmdGetPlayerMaxHealth(uint32_t, uint32_t args) {
  const int32_t number = ObjectArg(args, 1);
  if (number < 1 || number > SessionPlayerSlotCount || number > 2) return -1;
  return fpu::Truncate(SlotFloat(uint32_t(number - 1), kSlotMaxHealth));
}
GUEST_ROUTINE(kCmdGetPlayerMaxHealthAt, CmdGetPlayerMaxHealth, Cdecl);

int32_t CmdClearPlayerEnergy(uint32_t, uint32_t) {
  return EachSlot([](uint32_t i) { SetSlotFloat(i, kSlotEnergy, 0.0f); });
}
GUEST_ROUTINE(kCmdClearPlayerEnergyAt, CmdClearPlayerEnergy, Cdecl);

int32_t CmdRefillPlayerEnergy(uint32_t, uint32_t) {
  return EachSlot([](uint32_t i) { SetSlotFloat(i, kSlotEnergy, SlotFloat(i, kSlotMaxEnergy)); });
}
GUEST_ROUTINE(kCmdRefillPlayerEnergyAt, CmdRefillPlayerEnergy, Cdecl);

// Also lifts players at or below the living threshold, which CmdRestoreLivingPlayersHealth leaves
// as they are.
int32_t CmdRestoreAllPlayersHealth(uint32_t, uint32_t) {
  return EachSlot([](uint32_t i) { SetSlotFloat(i, kSlotHealth, SlotFloat(i, kSlotMaxHealth)); });
}
GUEST_ROUTINE(kCmdRestoreAllPlayersHealthAt, CmdRestoreAllPlayersHealth, Cdecl);

// The sound plays once per command, before the health test, so it is heard even if no slot
// qualifies. Slot 0's hero goes along as the sound's second argument, whichever players are
// restored.
int32_t CmdRestoreLivingPlayersHealth(X86Context& c, uint32_t, uint32_t) {
  const uint32_t sound = core::FindExpectedSample(c, "script", kRestoreSoundPack, kRestoreSoundItem);
  kPlaySound(c, sound, SlotHero(0), 1.0f);
  return EachSlot([](uint32_t i) {
    if (Lives(i)) SetSlotFloat(i, kSlotHealth, SlotFloat(i, kSlotMaxHealth));
  });
}
GUEST_ROUTINE(kCmdRestoreLivingPlayersHealthAt, CmdRestoreLivingPlayersHealth, Cdecl);

// Argument 1 picks the question. Zero counts the living players in play; any other value ignores
// the slots and answers 1 while ModeCountdown is above zero, else 0.
int32_t CmdCountLivingPlayers(uint32_t, uint32_t args) {
  if (ObjectArg(args, 1) != 0) return ModeCountdown > 0 ? 1 : 0;
  int32_t living = 0;
  EachSlot([&](uint32_t i) { living += Lives(i) ? 1 : 0; });
  return living;
}
GUEST_ROUTINE(kCmdCountLivingPlayersAt, CmdCountLivingPlayers, Cdecl);

int32_t CmdAnyPlayerHasHero(uint32_t, uint32_t) {
  int32_t any = 0;
  EachSlot([&](uint32_t i) { any |= SlotHero(i) != 0 ? 1 : 0; });
  return any;
}
GUEST_ROUTINE(kCmdAnyPlayerHasHeroAt, CmdAnyPlayerHasHero, Cdecl);

// Prefers player 0 as long as slot 0 holds a hero whose state mask lacks the down bit. Otherwise
// player 1 is chosen, but only when the count is exactly 2; with one player the answer stays 0
// even if that hero is down. The hero is tested for zero first, so the state mask is not asked for
// without one.
int32_t CmdSelectCurrentPlayer(X86Context& c, uint32_t, uint32_t) {
  const uint32_t hero = SlotHero(0);
  if (hero != 0 && (uint32_t(core::kGetStateMask(c, hero)) & kHeroDownState) == 0) CurrentPlayerIndex = 0;
  else CurrentPlayerIndex = SessionPlayerSlotCount == 2 ? 1 : 0;
  return CurrentPlayerIndex;
}
GUEST_ROUTINE(kCmdSelectCurrentPlayerAt, CmdSelectCurrentPlayer, Cdecl);

// Clamps the current player to 0..1 and stores that before looking at health, so handing the line
// to the other player changes who speaks but not who is current. With two players, index 7 and no
// health in slot 1, the stored index is 1 and player 0 speaks.
int32_t CmdPlayHeroVoiceLine11(X86Context& c, uint32_t, uint32_t) {
  int32_t player = CurrentPlayerIndex;
  player = player < 0 ? 0 : player > 1 ? 1 : player;
  CurrentPlayerIndex = player;
  // The other player's health is not tested, so with both at zero the line still goes to the other
  // one. Negated this way, the test also treats a NaN as no health.
  if (SessionPlayerSlotCount >= 2 && !(SlotFloat(uint32_t(player), kSlotHealth) > 0.0f)) player = 1 - player;
  kPlayHeroVoiceLine(c, player, kVoiceLineEvent);
  return 0;
}
GUEST_ROUTINE(kCmdPlayHeroVoiceLine11At, CmdPlayHeroVoiceLine11, Cdecl);

// Reports outcome 0 unless some slot in play is in the waiting state. With no slots in play
// nothing can be waiting, so the report is made at once.
int32_t CmdCheckAllPlayersDown(X86Context& c, uint32_t, uint32_t) {
  bool waiting = false;
  EachSlot([&](uint32_t i) {
    // The state sits in the low five bits, so the mask has to come before the comparison: 0x22 &
    // 0x1F is 2, which is waiting.
    waiting |= (memory::Load8(kPlayerEntryStates + kPlayerEntryStateStride * i) & kEntryStateMask) == kEntryStateWaiting;
  });
  if (!waiting) core::kReportOutcome(c, 0);
  return 0;
}
GUEST_ROUTINE(kCmdCheckAllPlayersDownAt, CmdCheckAllPlayersDown, Cdecl);

// The player is zero-based. The state mask is requested and its value dropped; the call itself is
// the whole effect. A player out of play or a slot without a hero is passed over, and the answer
// is 0 either way.
int32_t CmdTouchPlayerHeroState(X86Context& c, uint32_t, uint32_t args) {
  const int32_t player = ObjectArg(args, 1);
  if (player >= 0 && uint32_t(player) < SlotsInPlay() && SlotHero(uint32_t(player)) != 0)
    core::kGetStateMask(c, SlotHero(uint32_t(player)));
  return 0;
}
GUEST_ROUTINE(kCmdTouchPlayerHeroStateAt, CmdTouchPlayerHeroState, Cdecl);

int32_t CmdPlayRandomMusic(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  kPlayRandomMusicTrack(c, 1, NameArg(frame, module, args, 1), 36);
  return 0;
}
GUEST_ROUTINE(kCmdPlayRandomMusicAt, CmdPlayRandomMusic, Cdecl);

int32_t CmdPlayMusicChannel2(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  kPlayMusicChannel2(c, NameArg(frame, module, args, 1), 3);
  return 0;
}
GUEST_ROUTINE(kCmdPlayMusicChannel2At, CmdPlayMusicChannel2, Cdecl);

int32_t CmdRequestMusicChannel1(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  kMusicRequest(c, 1, NameArg(frame, module, args, 1), 2);
  return 0;
}
GUEST_ROUTINE(kCmdRequestMusicChannel1At, CmdRequestMusicChannel1, Cdecl);

int32_t CmdQueueMusicStop(X86Context& c, uint32_t, uint32_t) {
  kQueueMusicNullEntry(c, 2);
  return 0;
}
GUEST_ROUTINE(kCmdQueueMusicStopAt, CmdQueueMusicStop, Cdecl);

// A sample that is not found is skipped without telling the script, which gets 0 in both cases.
int32_t CmdPlayPackSample(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t pack = NameArg(frame, module, args, 1);
  const uint32_t name = NameArg(frame, module, args, 2);
  const uint32_t item = core::FindExpectedSample(c, "script", pack, name);
  if (item != 0) animation::kPlaySampleBuffer(c, item, 0, 1.0f, 1.0f, 0.0f);
  return 0;
}
GUEST_ROUTINE(kCmdPlayPackSampleAt, CmdPlayPackSample, Cdecl);

// Unlike CmdPlayPackSample, a failed lookup is still passed on as item 0, and the handle that
// comes back is marked and returned whatever it is. The script can keep the handle for
// CmdStopSound.
int32_t CmdPlayPackSound(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t pack = NameArg(frame, module, args, 1);
  const uint32_t name = NameArg(frame, module, args, 2);
  const uint32_t item = core::FindExpectedSample(c, "script", pack, name);
  const int32_t handle = kPlaySound(c, item, 0, 1.0f);
  kPlayerCmdMarkSoundVoice(c, handle);
  const std::string marker = memory::ReadGuestCString(kKeepSoundMarker, 255);
  // The choice to hold rests on the requested name, not on the sample: the marker text may stand
  // anywhere in it. Both strings are read with a limit of 255.
  if (memory::ReadGuestCString(name, 255).find(marker) != std::string::npos) kHoldSound(c, handle);
  return handle;
}
GUEST_ROUTINE(kCmdPlayPackSoundAt, CmdPlayPackSound, Cdecl);

int32_t CmdStopSound(X86Context& c, uint32_t, uint32_t args) {
  kStopSound(c, ObjectArg(args, 1));
  return 0;
}
GUEST_ROUTINE(kCmdStopSoundAt, CmdStopSound, Cdecl);

// The whole-number argument becomes the float strength without scaling, so 3 is passed as 3.0.
int32_t CmdRumble(X86Context& c, uint32_t, uint32_t args) {
  kPlayerCmdRumbleAllPlayers(c, float(ObjectArg(args, 1)), 0);
  return 0;
}
GUEST_ROUTINE(kCmdRumbleAt, CmdRumble, Cdecl);

}  // namespace script
