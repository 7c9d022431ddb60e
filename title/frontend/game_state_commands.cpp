#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/audio/music_requests.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_texts.h"
#include "title/platform/entries.h"
#include "title/session/option_settings.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfSetVariableAt, Thiscall, void(uint32_t self, uint32_t name, uint32_t value, uint8_t update)>
    kStateSetVariable;
constexpr Entry<0x507BB, Cdecl, int32_t(uint32_t destination)> kStateSaveEntries;
constexpr Entry<0x507DB, Cdecl, uint32_t(int32_t key)> kStateDescribeEntry;
constexpr Entry<0x1C42B, Thiscall, uint32_t(uint32_t self)> kStateHasFlag1;
constexpr Entry<0x1C432, Thiscall, uint32_t(uint32_t self)> kStateHasFlag2;
constexpr Entry<0x1C418, Thiscall, uint32_t(uint32_t self)> kStateHasFlag4;
constexpr Entry<0x1C445, Thiscall, uint32_t(uint32_t self)> kStateHasFlag8;
constexpr Entry<0x46FD2, Cdecl, float()> kStateMusicVolume;
constexpr Entry<0x67CC3, Cdecl, uint8_t()> kStateAnySaveDeviceFlagged;
constexpr Entry<kHeroUnlockChecksPassedAt, Cdecl, int32_t(int32_t hero)> kStateUnlockChecksPassed;
constexpr Entry<kCountFlaggedPadRecordsAt, Cdecl, int32_t()> kStateCountFlaggedPadRecords;

constexpr uint32_t kStateGameFlags = 0x2ADF14;
constexpr uint32_t kStateTextBytes = 32;
constexpr int32_t kStateEntryCapacity = 32;
constexpr int32_t kStateSlotCount = 31;
constexpr std::array<int32_t, 6> kStateGradeClasses{5, 7, 4, 3, 6, 2};

uint32_t StateText(GameStateText t) { return kGameStateTexts + kStateTextBytes * uint32_t(t); }

void StateSetText(X86Context& c, uint32_t timeline, uint32_t variable, const std::string& value, uint8_t update = 0) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(2 * kStateTextBytes);
  memory::WriteGuestCString(at, value.substr(0, 2 * kStateTextBytes - 1), 2 * kStateTextBytes);
  kStateSetVariable(c, timeline, variable, at, update);
}
std::string StateCount(int32_t n) {
  char text[kStateTextBytes];
  std::snprintf(text, sizeof text, memory::ReadGuestCString(kSwfCountFormat, kStateTextBytes).c_str(), n);
  return text;
}
void StateNumber(X86Context& c, uint32_t timeline, GameStateText variable, int32_t n) {
  StateSetText(c, timeline, StateText(variable), StateCount(n));
}
void StateAnswer(X86Context& c, uint32_t timeline, GameStateText variable, bool yes) {
  kStateSetVariable(c, timeline, StateText(variable), yes ? kFrontEndSetText : kFrontEndEmptyText, 0);
}
void StateSlot(X86Context& c, uint32_t timeline, int32_t slot, uint32_t value) {
  char name[kStateTextBytes];
  std::snprintf(name, sizeof name, memory::ReadGuestCString(StateText(kStateSlotFormat), kStateTextBytes).c_str(), slot);
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(kStateTextBytes);
  memory::WriteGuestCString(at, name, kStateTextBytes);
  kStateSetVariable(c, timeline, at, value, 0);
}

// The class of a graded item from the middle of its description, 1 when no prefix matches.
int32_t StateGradeClass(const std::string& middle) {
  for (size_t i = 0; i < kStateGradeClasses.size(); ++i) {
    const std::string prefix = memory::ReadGuestCString(kGradedPrefixes + 16 * uint32_t(i), 16);
    if (std::strncmp(middle.c_str(), prefix.c_str(), middle.size()) == 0) return kStateGradeClasses[i];
  }
  return 1;
}

void StateCollected(X86Context& c, uint32_t timeline) {
  guest::StackFrame frame(c);
  const uint32_t entries = frame.Alloc(4 * kStateEntryCapacity);
  int32_t count = kStateSaveEntries(c, entries);
  if (count > kStateEntryCapacity) count = kStateEntryCapacity;  // the list holds no more
  int32_t slot = 1, total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t key = memory::Load16(entries + 4 * uint32_t(i));
    const int32_t n = memory::Load16(entries + 4 * uint32_t(i) + 2);
    const std::string text = memory::ReadGuestCString(kStateDescribeEntry(c, key), 64);
    if (text.empty() || text[0] != 'b' || text.size() < 7) {
      total += n;
      continue;
    }
    const std::string middle = text.substr(6, text.size() - 7);
    const int32_t value = StateGradeClass(middle) * 10 - 10 + std::atoi(text.c_str() + text.size() - 1);
    for (int32_t k = 0; k < n; ++k) {
      guest::StackFrame each(c);
      const uint32_t at = each.Alloc(kStateTextBytes);
      memory::WriteGuestCString(at, StateCount(value), kStateTextBytes);
      StateSlot(c, timeline, slot++, at);
    }
  }
  for (; slot <= kStateSlotCount; ++slot) StateSlot(c, timeline, slot, kFrontEndEmptyText);
  StateNumber(c, timeline, kStateTotalVariable, total);
}

uint32_t StateNamed(guest::StackFrame& frame, uint32_t format, int32_t n) {
  char text[kStateTextBytes];
  std::snprintf(text, sizeof text, memory::ReadGuestCString(format, kStateTextBytes).c_str(), n);
  const uint32_t at = frame.Alloc(kStateTextBytes);
  memory::WriteGuestCString(at, text, kStateTextBytes);
  return at;
}

// Per hero record: whether the hero is available, and how far it is unlocked.
void StateHeroes(X86Context& c, uint32_t timeline) {
  const bool blocked = std::atoi(memory::ReadGuestCString(kGameNumberText, 16).c_str()) == 11;
  for (int32_t hero = 0; hero < 15; ++hero) {
    guest::StackFrame frame(c);
    bool available = memory::Load8(state::HeroTableRecords + 120 * uint32_t(hero)) == 1;
    for (uint32_t i = 0; i < 4; ++i) available = available || int32_t(memory::Load32(kGameAvailableHeroes + 4 * i)) == hero;
    kStateSetVariable(c, timeline, StateNamed(frame, kHeroStateFormats, hero),
                      available ? kFrontEndSetText : kFrontEndEmptyText, 0);
    const uint32_t second = StateNamed(frame, kHeroStateFormats + 16, hero);
    if (hero >= 7 || (hero == 3 && blocked)) {
      kStateSetVariable(c, timeline, second, kFrontEndSetText, 0);
    } else {
      StateSetText(c, timeline, second, StateCount(kStateUnlockChecksPassed(c, hero)));
    }
  }
}

int32_t StateOptionValue(const X86Context& c, float value) {
  const double scaled = fpu::Round(c, fpu::Round(c, double(value) * double(kOptionDisplayFactor())) +
                                          double(kOptionDisplayOffset()));
  return fpu::Truncate(scaled);
}

}  // namespace

void RunGameStateCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t, int32_t) {
  int command = -1;
  for (int i = 0; i < 26 && command < 0; ++i) {
    if (SwfCompare(name, kGameStateCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  switch (command) {
    case 1:
      StateNumber(c, timeline, kStateNumberVariable, std::atoi(memory::ReadGuestCString(kGameNumberText, 16).c_str()));
      break;
    case 3:
      StateCollected(c, timeline);
      break;
    case 5:
      StateHeroes(c, timeline);
      break;
    case 7:
      StateSetText(c, timeline, kHeroStateFormats + 32, StateCount(kStateCountFlaggedPadRecords(c)));
      break;
    case 6:
      StateAnswer(c, timeline, kStateFlag1Variable, kStateHasFlag1(c, kStateGameFlags) != 0);
      StateAnswer(c, timeline, kStateFlag2Variable, kStateHasFlag2(c, kStateGameFlags) != 0);
      StateAnswer(c, timeline, kStateFlag4Variable, kStateHasFlag4(c, kStateGameFlags) != 0);
      StateAnswer(c, timeline, kStateFlag8Variable, kStateHasFlag8(c, kStateGameFlags) != 0);
      break;
    case 9:
      StateNumber(c, timeline, kStateSaveSlotVariable, FrontEndSaveSlot);
      break;
    case 14:
      StateSetText(c, timeline, StateText(kStateRecordVariable),
                   memory::ReadGuestCString(StateText(kStateRecordPrefix), kStateTextBytes) +
                       memory::ReadGuestCString(kGameCurrentRecordName, kStateTextBytes),
                   1);
      break;
    case 15:
      StateNumber(c, timeline, kStateModeVariable, FrontEndMode);
      break;
    case 17: {
      const float music = kStateMusicVolume(c);
      StateNumber(c, timeline, kStateBrightnessVariable, StateOptionValue(c, platform::BrightnessSetting));
      StateNumber(c, timeline, kStateSoundVariable, StateOptionValue(c, audio::MusicVolumeSetting));
      StateNumber(c, timeline, kStateMusicVariable, StateOptionValue(c, music));
      StateNumber(c, timeline, kStateShareVariable, StateOptionValue(c, session::GameplayScaleOption));
      StateNumber(c, timeline, kStateOptionAVariable, int32_t(session::DamageNumbersOptionWord.Get()));
      StateNumber(c, timeline, kStateRumbleVariable, int32_t(platform::VibrationOption.Get()));
      break;
    }
    case 19:
      StateAnswer(c, timeline, kStateDisplayVariable, true);
      kStateSetVariable(c, timeline, StateText(kStateWideVariable),
                        StateText(FrontEndWideScreen != 0 ? kStateWideText : kStateNarrowText), 0);
      break;
    case 20:
      StateNumber(c, timeline, kStatePlayersVariable, state::PlayerCount);
      if (kStateAnySaveDeviceFlagged(c) != 0) StateAnswer(c, timeline, kStateAnySaveVariable, true);
      break;
    case 26:
      StateNumber(c, timeline, kStateCounterVariable, int32_t(memory::Load32(kGameCounters + 8)));
      break;
    default:
      // 18 does nothing. The player and hero-record view, the text-database lists, the
      // screen's hero byte, the state byte, the counter with its condition, the ports and the
      // save-slot and level-up views (2, 4, 8, 10 to 13, 16, 21 to 25) are not answered here.
      break;
  }
}
GUEST_ROUTINE(kRunGameStateCommandAt, RunGameStateCommand, guest::Cdecl);

}  // namespace frontend
