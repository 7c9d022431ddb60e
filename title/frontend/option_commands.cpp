/*
 * Carries out eleven option commands: they store game settings, change text fields on a timeline
 * and set up the player slots. RunOptionCommand looks the name up in a guest table and switches on
 * its place. Percent settings pass through OptionPercent, while commands that take a field name
 * and a value in one text use OptionSplitValue to part them. A change of player count goes on to
 * OptionSetUpPlayers, which may also swap the ports.
 */
#include <cstdlib>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/audio/music_requests.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/platform/entries.h"
#include "title/session/option_settings.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/session/entries.h"
#include "title/hero/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfSetFieldColorAt, Thiscall, void(uint32_t self, uint32_t name, uint32_t colour)> kOptionSetFieldColor;

// The game's option words.
inline constexpr auto& OptionBrightness = platform::BrightnessSetting;
// Bound to MusicVolumeSetting, yet this is the word command 6 writes and hands to kSetSoundVolume.
// Being a reference, it changes the game's own word.
inline constexpr auto& OptionSoundVolume = audio::MusicVolumeSetting;
inline constexpr auto& OptionExperienceShare = session::GameplayScaleOption;
inline constexpr auto& OptionRumble = platform::VibrationOption;
inline constexpr auto& OptionA = session::DamageNumbersOptionWord;
inline constexpr auto& OptionB = session::OptionWord;

constexpr uint32_t kOptionOutOfPlayBit = 0x800000;
constexpr uint32_t kOptionFieldTextLimit = 256;

// The product is formed in double and rounded by fpu::Round before it becomes a float. The tests
// expect 50 to give 0.5.
float OptionPercent(const X86Context& c, int32_t n) {
  return float(fpu::Round(c, double(n) * double(kSwfPropertyScale())));
}

// The value after the next comma of an argument: the comma becomes the text's end (it is not
// put back) and the blanks after it are skipped. Zero when there is no comma.
uint32_t OptionSplitValue(uint32_t argument) {
  // For "score,  1.5" the comma is at 5 and the value at 8, so the result is argument + 8 and
  // argument itself now reads "score". Nothing after the comma gives the address of the text's
  // end, not zero.
  const std::string text = memory::ReadGuestCString(argument, kOptionFieldTextLimit);
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return 0;
  memory::Store8(argument + uint32_t(comma), 0);
  size_t at = comma + 1;
  while (at < text.size() && text[at] == ' ') ++at;
  return argument + uint32_t(at);
}

bool OptionHeroOutOfPlay(X86Context& c, int32_t player) {
  // The mask keeps the index within slots 0 to 3. The word at 0x6C of a slot holds the hero's
  // address.
  const uint32_t hero = memory::Load32(state::kPlayerSlotBase + state::kPlayerSlotSize * uint32_t(player & 3) + 0x6C);
  // A slot without a hero character has no state to test.
  return hero != 0 && (uint32_t(core::kGetStateMask(c, hero)) & kOptionOutOfPlayBit) != 0;
}

// Two players release slot objects 0 and 1; any other count is handled as one player. An object is
// then created for one port of a pair, and the hero on the other port is tested. If that hero is
// out of play, the new object is released again and the ports are swapped. Ports pair by their
// lowest bit, so 2 goes with 3.
void OptionSetUpPlayers(X86Context& c, int32_t n) {
  if (n == 2) {
    session::kReleasePlayerSlotObject(c, 0);
    session::kReleasePlayerSlotObject(c, 1);
    return;
  }
  const int32_t active = FrontEndActivePort;
  const int32_t port = camera::kGetPlayerPort(c, active);
  if (active == 1) {
    session::kCreatePlayerSlotObject(c, port);
    if (OptionHeroOutOfPlay(c, port ^ 1)) {
      session::kReleasePlayerSlotObject(c, port);
      hero::kSwapPlayerPorts(c);
    }
    // Done with or without a swap: the remaining player is now the first.
    FrontEndActivePort = 0;
  } else {
    session::kCreatePlayerSlotObject(c, port ^ 1);
    if (OptionHeroOutOfPlay(c, port)) {
      session::kReleasePlayerSlotObject(c, port ^ 1);
      hero::kSwapPlayerPorts(c);
    }
  }
}

}  // namespace

void RunOptionCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number) {
  int command = -1;
  for (int i = 0; i < 11 && command < 0; ++i) {
    if (SwfCompare(name, kOptionCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  if (command < 0) NoteUnansweredCommand(name, CommandRoute::kOption);
  switch (command) {
    case 1:
      OptionBrightness = OptionPercent(c, number);
      break;
    case 2:
      OptionA = uint32_t(number);
      break;
    case 3:
      // Only the low byte is kept: 0x1FF is stored as 0xFF.
      FrontEndSavedByte = uint8_t(number);
      break;
    case 4:
      OptionExperienceShare = OptionPercent(c, number);
      break;
    case 5: {
      // A field name and its line height; without the argument there is no field to name.
      if (argument == 0) break;
      // The split must come before the field search, because it ends the argument at the comma and
      // leaves just the name.
      const uint32_t value = OptionSplitValue(argument);
      if (value == 0) break;
      const float height = float(std::atof(memory::ReadGuestCString(value, kOptionFieldTextLimit).c_str()));
      const uint32_t field = kFindTextField(c, timeline, argument, 0);
      if (field != 0) memory::Ref<SwfEditText>(field).lineHeight = height;
      break;
    }
    case 6:
      OptionSoundVolume = OptionPercent(c, number);
      platform::kRefreshMusicChannel2Volume(c);
      // The new level is passed on only when both calls answer nonzero; outside the game the
      // second is not asked.
      if (camera::kIsInGame(c) != 0 && platform::kIsMoviePlaying(c) != 0) platform::kSetSoundVolume(c, OptionSoundVolume);
      break;
    case 7:
      OptionRumble = uint32_t(number);
      break;
    case 8:
      state::PlayerCount = number;
      OptionSetUpPlayers(c, number);
      break;
    case 9:
      platform::kSetMusicVolumeSettings(c, OptionPercent(c, number));
      break;
    case 10:
      OptionB = uint32_t(number);
      break;
    case 11: {
      if (argument == 0) break;
      const uint32_t value = OptionSplitValue(argument);
      // A value after the comma wins over number. Without a comma the whole argument is the field
      // name and number is the colour.
      const uint32_t colour = value != 0 ? uint32_t(std::atoi(memory::ReadGuestCString(value, 64).c_str()))
                                         : uint32_t(number);
      kOptionSetFieldColor(c, timeline, argument, colour);
      break;
    }
    default:
      break;
  }
}
GUEST_ROUTINE(kRunOptionCommandAt, RunOptionCommand, guest::Cdecl);

}  // namespace frontend
