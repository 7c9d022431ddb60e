/*
 * Runs one update step that does nothing during a movie or a game session. Otherwise it lowers a
 * shared count, starts the cue tracks when that count is zero, and on sixteenth frames looks for a
 * theme to start. Both searches share one bank walk whose callback decides whether to go on: the
 * cue search visits the whole bank, the theme search stops at its first match. The setters only
 * store their globals, and the update reads the countdown but not the parameter.
 */
#include "title/script/music_countdown.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

#include <string>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;

// The count of presented frames (declared with the frame loop).
constexpr guest::Global<int32_t, 0x1DE29C> kMusicFrameCounter;

constexpr Entry<kMusicChannelFlagsAt, Cdecl, uint32_t(int32_t channel)> kMusicChannelFlags;

// The bank's entries in order, each with its zero-ended name, up to the one with an empty name.
template <class F>
void ForEachBankEntry(uint32_t bank, F f) {
  if (bank == 0) return;
  for (uint32_t i = 0;; ++i) {
    const uint32_t entry = bank + kMusicBankEntrySize * i;
    const std::string name = memory::ReadGuestCString(entry, kMusicBankEntrySize);
    if (name.empty() || !f(entry, int32_t(i), name)) return;
  }
}

bool NameHas(const std::string& name, uint32_t fragment) {
  return name.find(memory::ReadGuestCString(fragment, kMusicBankEntrySize)) != std::string::npos;
}

}  // namespace

void SetFrameCountdown(int32_t frames) { MusicCountdown = frames; }
GUEST_ROUTINE(kSetFrameCountdownAt, SetFrameCountdown, Cdecl);

void SetFrameCountdownParam(int32_t value) { MusicCountdownParam = value; }
GUEST_ROUTINE(kSetFrameCountdownParamAt, SetFrameCountdownParam, Cdecl);

void UpdateMusicCountdown(X86Context& c) {
  if (platform::kIsMoviePlaying(c) != 0 || camera::kIsInGame(c) != 0) return;
  // The subtraction is unsigned so that a count running on below zero wraps instead of
  // overflowing. The held bit stops only the decrement, not the zero test below.
  if ((kMusicChannelFlags(c, 2) & kMusicChannel2HeldBit) == 0) MusicCountdown = int32_t(uint32_t(MusicCountdown) - 1);
  if (MusicCountdown == 0) {
    // Leaves zero before any track starts; otherwise a step with channel 2 held would find zero
    // again and restart the cues.
    MusicCountdown = -1;
    ForEachBankEntry(kFindMusicBank(c), [&](uint32_t entry, int32_t, const std::string& name) {
      if (NameHas(name, kMusicCueFragment)) kPlayMusicChannel2(c, entry, kMusicCueFlags);
      return true;
    });
  }
  // Frames 16 and 32 pass, 17 does not; the channel status is asked for only on passing frames.
  if ((uint32_t(int32_t(kMusicFrameCounter)) & 15) == 0 && kMusicChannelStatus(c, 0) == 0) {
    ForEachBankEntry(kFindMusicBank(c), [&](uint32_t, int32_t index, const std::string& name) {
      if (!NameHas(name, kMusicThemeFragment)) return true;
      kPlayMusicByIndex(c, 0, index, kMusicThemeFlags);
      return false;
    });
  }
}
GUEST_ROUTINE(kUpdateMusicCountdownAt, UpdateMusicCountdown, Cdecl);

}  // namespace script
