/*
 * Turns requests for music by name, index or name prefix into entries of the engine's channel
 * queues, and sets how loud channel 2 plays. Level tracks come from the current level's bank and
 * are read from a file named after that level; listed tracks come from one cached list with its
 * own file. Foreground and ambient music share channel 2 and its one volume factor, so the request
 * flags tell which of them owns it. A new factor is stored, then applied, and only then is the
 * track requested. The fade step and the ambient update count in calls, so both depend on being
 * called at a steady rate.
 */
#include "title/audio/music_requests.h"

#include <algorithm>
#include <string>

#include "host/runtime/fpu.h"
#include "title/audio/entries.h"
#include "title/audio/music_engine.h"
#include "title/audio/samples.h"
#include "title/libs/entries.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<kMusicLookupAt, Stdcall, uint32_t(uint32_t name)> kRequestsLookup;
constexpr Entry<kEnqueueMusicAt, Stdcall,
                void(uint32_t channel, uint32_t fileName, uint32_t flags, uint32_t start, int32_t length,
                     uint32_t wordA, uint32_t wordB, uint32_t loopOffset)>
    kRequestsEnqueue;
constexpr Entry<kMusicChannelQueuedFlagsAt, Cdecl, uint32_t(uint32_t channel)> kRequestsQueuedFlags;

inline constexpr guest::Global<uint32_t, 0x2AFA28> SoundRandomState;

constexpr uint32_t kForeground = 0x20;
// The cut bit 0x02 together with the foreground bit 0x20: the engine flushes the stream before it
// starts such an entry.
constexpr uint32_t kCutForeground = 0x22;
// Lacks the foreground bit, so a playing ambient track neither holds up the ambient countdowns nor
// has its level replaced by RefreshMusicChannel2Volume.
constexpr uint32_t kAmbientRequest = 0x80;
constexpr uint32_t kMusicChannel2 = 2;
constexpr int32_t kPlainLocale = 9;

MusicTrackEntry& Track(uint32_t table, uint32_t i) {
  return memory::Ref<MusicTrackEntry>(table + i * sizeof(MusicTrackEntry));
}
uint32_t TrackAddress(uint32_t table, uint32_t i) { return table + i * sizeof(MusicTrackEntry); }

// A linear congruential step that relies on 32-bit wraparound. The upper half is returned, 0 to
// 65535, because the low bits of such a generator repeat quickly; from state 0 the first draw is
// 15470. Every caller here advances the same state, so an added or dropped draw shifts all later
// choices.
uint32_t NextSoundRandom() {
  uint32_t state = SoundRandomState * 1664525u + 1013904223u;
  SoundRandomState = state;
  return state >> 16;
}

// The file and flags come from the caller because bank and list entries share one layout but are
// read from different files.
void Enqueue(X86Context& c, uint32_t channel, uint32_t file, uint32_t flags, uint32_t entry) {
  MusicTrackEntry& e = memory::Ref<MusicTrackEntry>(entry);
  kRequestsEnqueue(c, channel, file, flags, e.start, e.length, e.wordA, uint32_t(int32_t(e.wordB)), e.loopOffset);
}

// Only stores the factor; the stream's level does not change until kApplyMusicVolumes runs.
void SetChannel2Factor(float factor) { memory::StoreF32(kMusicChannelVolume + 4 * kMusicChannel2, factor); }

float Channel2Level(const X86Context& c) { return float(fpu::Round(c, double(MusicVolumeSetting.Get()) * double(MusicFadeLevel.Get()))); }

AmbientMusicSet& AmbientSet(uint32_t i) {
  return memory::Ref<AmbientMusicSet>(kAmbientMusicSets + i * sizeof(AmbientMusicSet));
}

// Picks a wait between the set's two limits and converts it to audio frames. Each step is rounded
// on its own, so regrouping the arithmetic could change the truncated result. Equal limits, such
// as 10 and 10, give 10 times the frame rate whatever is drawn, but still use up a random number.
int32_t AmbientCountdown(const X86Context& c, const AmbientMusicSet& set) {
  int32_t spread = set.longestWait - set.shortestWait;
  double t = fpu::Round(c, double(NextSoundRandom()) * double(spread));
  t = fpu::Round(c, t * double(kAmbientRandomScale()));
  t = fpu::Round(c, t + double(set.shortestWait));
  t = fpu::Round(c, t * double(kAudioFrameRate()));
  return fpu::Truncate(t);
}

// The next line of the text into the line buffer, skipping runs of CR and LF; a line longer
// than the buffer is cut and the rest of it skipped. False at the end of the text.
bool ReadAmbientLine(uint32_t& at) {
  while (memory::Load8(at) == '\r' || memory::Load8(at) == '\n') ++at;
  if (memory::Load8(at) == 0) return false;
  uint32_t n = 0;
  // Stops on the line end or the terminator without consuming it, so the next call skips the line
  // end or reports the end of the text. One byte of the buffer is kept for the closing zero.
  for (uint8_t ch; (ch = memory::Load8(at)) != 0 && ch != '\r' && ch != '\n'; ++at)
    if (n + 1 < kAmbientLineSize) memory::Store8(kAmbientLine + n++, ch);
  memory::Store8(kAmbientLine + n, 0);
  return true;
}

int32_t ScanAmbientLine(X86Context& c, uint32_t form, uint32_t a, uint32_t b = 0) {
  return guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, libs::kSscanfAt, kAmbientLine,
                                                                              form, a, b);
}

}  // namespace

// Returns the address of the first track entry, or 0. The pack name is built from the current
// level name on each call, so the result follows a level change. The pack is looked for first, and
// the item is asked for only when its pack is found.
uint32_t FindMusicBank(X86Context& c) {
  guest::StackFrame frame(c);
  uint32_t pack = frame.Alloc(64);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, pack, kMusicBankPackFormat,
                                                              state::kCurrentLevelName);
  if (!core::kFindPack(c, pack)) return 0;
  return core::FindExpectedPackItem(c, "music", "music bank", pack, kMusicBankItem);
}
GUEST_ROUTINE(0x6AF56, FindMusicBank, guest::Cdecl);

// The result is one shared buffer, overwritten by the next call.
uint32_t FormatMusicFileName(X86Context& c) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, kMusicFileName,
                                                              kMusicFileFormat, state::kCurrentLevelName);
  return kMusicFileName;
}
GUEST_ROUTINE(kFormatMusicFileNameAt, FormatMusicFileName, guest::Cdecl);

uint32_t MusicLookup(X86Context& c, uint32_t name) {
  uint32_t bank = FindMusicBank(c);
  if (!bank) return 0;
  int32_t fallback = -1, choice = -1;
  for (uint32_t i = 0; Track(bank, i).name[0] != 0; ++i) {
    if (crt::kStrcmp(c, TrackAddress(bank, i), name) != 0) continue;
    // The whole table is scanned, so the last match of each kind wins, and an entry in the current
    // language beats one with locale 0. With entries of locales 0 and 2, language 2 gets the
    // second and language 3 falls back to the first.
    int16_t locale = Track(bank, i).locale;
    if (locale == 0) fallback = int32_t(i);
    if (locale == state::LanguageIndex.Get()) choice = int32_t(i);
  }
  if (choice >= 0) return TrackAddress(bank, uint32_t(choice));
  if (fallback >= 0) return TrackAddress(bank, uint32_t(fallback));
  return 0;
}
GUEST_ROUTINE(0x6B718, MusicLookup, guest::Stdcall);

void MusicRequest(X86Context& c, uint32_t channel, uint32_t name, uint32_t flags) {
  uint32_t e = kRequestsLookup(c, name);
  // An entry of length zero is never queued. A length of -1 passes, and the engine then takes the
  // length from the file's size.
  if (!e || memory::Ref<MusicTrackEntry>(e).length == 0) return;
  Enqueue(c, channel, FormatMusicFileName(c), flags, e);
}
GUEST_ROUTINE(0x6D77C, MusicRequest, guest::Stdcall);

void PlayMusicByIndex(X86Context& c, uint32_t channel, int32_t index, uint32_t flags) {
  // The table has no entries before the first: a negative index is refused.
  if (index < 0) return;
  uint32_t bank = FindMusicBank(c);
  if (!bank) return;
  // Every entry up to the index is checked for the empty name that ends the table, so an index
  // past the end is refused instead of reading beyond it.
  for (uint32_t i = 0; i <= uint32_t(index); ++i)
    if (Track(bank, i).name[0] == 0) return;
  Enqueue(c, channel, FormatMusicFileName(c), flags, TrackAddress(bank, uint32_t(index)));
}
GUEST_ROUTINE(kPlayMusicByIndexAt, PlayMusicByIndex, guest::Cdecl);

// Unlike MusicLookup, the first entry with the name decides: if its locale is neither 0 nor the
// current language the result is 0, even when a later entry of that name would fit.
uint32_t MusicListLookup(X86Context& c, uint32_t name) {
  uint32_t list = core::GetExpectedCachedPackItem(c, "music", "music list", kMusicListCache);
  if (!list) return 0;
  for (uint32_t i = 0; Track(list, i).name[0] != 0; ++i) {
    if (crt::kStrcmp(c, TrackAddress(list, i), name) != 0) continue;
    int16_t locale = Track(list, i).locale;
    return locale == 0 || locale == state::LanguageIndex.Get() ? TrackAddress(list, i) : 0;
  }
  return 0;
}
GUEST_ROUTINE(kMusicListLookupAt, MusicListLookup, guest::Cdecl);

void PlayListedMusic(X86Context& c, uint32_t channel, uint32_t name, uint32_t flags) {
  uint32_t e = MusicListLookup(c, name);
  if (!e || memory::Ref<MusicTrackEntry>(e).length == 0) return;
  Enqueue(c, channel, kMusicListFile, flags, e);
}
GUEST_ROUTINE(0x6D6EE, PlayListedMusic, guest::Cdecl);

// Counts the matches, draws one, then walks the list again to reach it. An empty prefix compares
// zero characters and so matches every entry. Locale plays no part in the choice.
void PlayRandomMusicTrack(X86Context& c, uint32_t channel, uint32_t prefix, uint32_t flags) {
  uint32_t list = core::GetExpectedCachedPackItem(c, "music", "music list", kMusicListCache);
  if (!list) return;
  uint32_t length = libs::kStrlen(c, prefix);
  auto matches = [&](uint32_t i) {
    return guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kStrncmpAt, TrackAddress(list, i),
                                                                       prefix, length) == 0;
  };
  uint32_t count = 0;
  for (uint32_t i = 0; Track(list, i).name[0] != 0; ++i)
    if (matches(i)) ++count;
  if (count == 0) return;
  uint32_t r = NextSoundRandom() % count;
  for (uint32_t i = 0; Track(list, i).name[0] != 0; ++i) {
    if (!matches(i)) continue;
    // Counts down over matches only: with three matches and a draw of 1, the first is passed over
    // and the second taken. If the chosen entry has length zero nothing plays, and no other is
    // drawn.
    if (r-- != 0) continue;
    if (Track(list, i).length != 0) Enqueue(c, channel, kMusicListFile, flags, TrackAddress(list, i));
    return;
  }
}
GUEST_ROUTINE(0x6D89B, PlayRandomMusicTrack, guest::Cdecl);

void PlayMusicChannel2(X86Context& c, uint32_t name, uint32_t flags) {
  SetChannel2Factor(Channel2Level(c));
  kApplyMusicVolumes(c);
  script::kMusicRequest(c, kMusicChannel2, name, flags | kCutForeground);
}
GUEST_ROUTINE(0x6DB84, PlayMusicChannel2, guest::Cdecl);

void RefreshMusicChannel2Volume(X86Context& c) {
  // An ambient track on this channel has a factor of its own, which must not be overwritten with
  // the foreground level.
  if (!(script::kMusicChannelStatus(c, kMusicChannel2) & kForeground)) return;
  SetChannel2Factor(Channel2Level(c));
  kApplyMusicVolumes(c);
}
GUEST_ROUTINE(0x6CCBA, RefreshMusicChannel2Volume, guest::Cdecl);

// The new target is also the routine's result; no caller reads it, and it is left off the
// x87 stack so that callers which ignore it keep theirs balanced.
void DuckMusic(X86Context& c, float amount) { MusicFadeTarget = float(fpu::Round(c, 1.0 - double(amount))); }
GUEST_ROUTINE(0x6AEBA, DuckMusic, guest::Cdecl);

// Raises the target a little on each call, up to 1, and moves the level toward it by at most one
// step. A duck therefore wears off by itself: an amount of 0.5 sets the target to 0.5, which then
// climbs back, so a lasting duck needs DuckMusic called again and again.
void MusicFadeStep(X86Context& c) {
  float old = MusicFadeLevel.Get();
  // The result is dropped, but asking for the status also frees the slots of packets the stream
  // has completed.
  script::kMusicChannelStatus(c, 1);
  double target = fpu::Round(c, double(MusicFadeTarget.Get()) + double(kMusicFrameTime()));
  if (target > 1.0) target = 1.0;
  MusicFadeTarget = float(target);
  // The target is read back as the stored float, so the level can land on exactly that value and
  // the refresh below stops.
  double t = MusicFadeTarget.Get(), level = old, step = kMusicFadeRate();
  if (level < t)
    level = std::min(fpu::Round(c, level + step), t);
  else if (level > t)
    level = std::max(fpu::Round(c, level - step), t);
  MusicFadeLevel = float(level);
  // Overrides the level but not the target. While this holds, each call starts from 0 and is put
  // back to 0, so no refresh is repeated; afterwards the level climbs from 0 by the usual steps.
  if (crt::kStrcmp(c, state::kCurrentLevelName, kMusicSilentArea) == 0 &&
      state::LanguageIndex.Get() != kPlainLocale)
    MusicFadeLevel = 0.0f;
  if (MusicFadeLevel.Get() != old) platform::kRefreshMusicChannel2Volume(c);
}
GUEST_ROUTINE(kMusicFadeStepAt, MusicFadeStep, guest::Cdecl);

// Expects blocks of text: a line with one or two waits, then number lines and name lines in any
// mix. Lines starting with a semicolon are skipped. The count is zeroed first and set last, so
// null text leaves no sets.
void ParseAmbientMusicSets(X86Context& c, uint32_t text) {
  AmbientMusicSetCount = 0;
  if (!text) return;
  memory::FillGuest(kAmbientMusicSets, 0, kAmbientSetCount * sizeof(AmbientMusicSet));
  // Lowercases in place, so the caller's text is changed.
  for (uint32_t at = text; uint8_t ch = memory::Load8(at); ++at)
    if (ch >= 'A' && ch <= 'Z') memory::Store8(at, uint8_t(ch - 'A' + 'a'));

  guest::StackFrame frame(c);
  uint32_t a = frame.Alloc(4), b = frame.Alloc(4);
  uint32_t at = text, count = 0;
  bool have = ReadAmbientLine(at);
  // The sets beyond the table are not read.
  while (have && count < kAmbientSetCount) {
    if (memory::Load8(kAmbientLine) == ';') {
      have = ReadAmbientLine(at);
      continue;
    }
    int32_t shortest, longest;
    // A dash selects the two-number form, so 30-60 gives waits of 30 and 60, while a lone 45
    // serves as both limits. A line that does not scan is passed over, and the next is tried as a
    // wait line.
    if (libs::kStrchr(c, kAmbientLine, '-')) {
      if (ScanAmbientLine(c, kAmbientTwoNumberForm, a, b) != 2) {
        have = ReadAmbientLine(at);
        continue;
      }
      shortest = int32_t(memory::Load32(a));
      longest = int32_t(memory::Load32(b));
    } else {
      if (ScanAmbientLine(c, kAmbientOneNumberForm, a) != 1) {
        have = ReadAmbientLine(at);
        continue;
      }
      shortest = longest = int32_t(memory::Load32(a));
    }
    AmbientMusicSet& set = AmbientSet(count);
    set.shortestWait = shortest;
    set.longestWait = longest;
    // The first wait is drawn here, so a new set does not play at once unless its wait comes out
    // as zero.
    set.countdown = AmbientCountdown(c, set);
    uint32_t names = 0;
    // A line that is neither a number nor holds the name marker ends the set. It stays in the line
    // buffer, and the outer loop tries it as the next set's wait line without reading on.
    while ((have = ReadAmbientLine(at))) {
      if (memory::Load8(kAmbientLine) == ';') continue;
      // Position decides the meaning: before the first name the number is firstValue, after it the
      // number is spread. A repeated one replaces the earlier.
      if (ScanAmbientLine(c, kAmbientOneNumberForm, a) == 1) {
        (names == 0 ? set.firstValue : set.spread) = int32_t(memory::Load32(a));
        continue;
      }
      if (!guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t)>(c, libs::kStrstrAt, kAmbientLine, kAmbientNameMarker))
        break;
      // A set keeps its first 16 names; a name is cut to its field.
      memory::Store8(kAmbientScratch, 0);
      if (names >= kAmbientNameCount || ScanAmbientLine(c, kAmbientNameForm, kAmbientScratch) != 1) continue;
      std::string name = memory::ReadGuestCString(kAmbientScratch, kAmbientNameSize - 1);
      AmbientMusicName& slot = AmbientSet(count).names[names++];
      // The field is zeroed and the copy is at least one character shorter than it, so the name
      // stays terminated.
      std::fill(std::begin(slot.name), std::end(slot.name), 0);
      std::copy(name.begin(), name.end(), slot.name);
      slot.played = 0;
    }
    AmbientSet(count).nameCount = names;
    ++count;
  }
  AmbientMusicSetCount = count;
}
GUEST_ROUTINE(0x6B21F, ParseAmbientMusicSets, guest::Cdecl);

void UpdateAmbientMusic(X86Context& c) {
  // Returns before any countdown is touched, so foreground music freezes the waits rather than
  // letting them run out together.
  if ((script::kMusicChannelStatus(c, 1) & kForeground) || (kRequestsQueuedFlags(c, kMusicChannel2) & kForeground)) return;
  uint32_t count = std::min(AmbientMusicSetCount.Get(), kAmbientSetCount);
  for (uint32_t i = 0; i < count; ++i) {
    AmbientMusicSet& set = AmbientSet(i);
    int32_t before = set.countdown;
    set.countdown = before - 1;
    // Tests the value before the decrement: a countdown of 3 is passed over on three calls and
    // plays on the fourth.
    if (before > 0) continue;
    set.countdown = AmbientCountdown(c, set);
    uint32_t names = std::min(set.nameCount, kAmbientNameCount), unplayed = 0;
    for (uint32_t k = 0; k < names; ++k)
      if (!set.names[k].played) ++unplayed;
    // The count is also the divisor of the draw below, so zero must leave here. The countdown has
    // already been restarted.
    if (unplayed == 0) continue;
    uint32_t r = NextSoundRandom() % unplayed, chosen = 0;
    for (uint32_t k = 0; k < names; ++k) {
      if (set.names[k].played) continue;
      if (r-- == 0) {
        chosen = k;
        break;
      }
    }
    // The setting is capped at 1 before the random gain is applied, so the gain still varies the
    // level at a high setting.
    double volume = std::min(1.0, fpu::Round(c, double(MusicVolumeSetting.Get()) * double(kAmbientVolumeScale())));
    double gain = animation::kRandomLevelFactor(c, 0, set.spread);
    SetChannel2Factor(float(fpu::Round(c, fpu::Round(c, volume * gain) * double(kAmbientGainScale()))));
    kApplyMusicVolumes(c);
    uint32_t name = kAmbientMusicSets + i * sizeof(AmbientMusicSet) + offsetof(AmbientMusicSet, names) +
                    chosen * sizeof(AmbientMusicName);
    script::kMusicRequest(c, kMusicChannel2, name, kAmbientRequest);
    AmbientMusicSet& after = AmbientSet(i);
    // When the last unplayed name is taken, the marks are cleared before the chosen one is set.
    // With three names, the next draw is then between the other two, and no track follows itself.
    if (unplayed == 1)
      for (uint32_t k = 0; k < names; ++k) after.names[k].played = 0;
    after.names[chosen].played = 1;
  }
}
GUEST_ROUTINE(kUpdateAmbientMusicAt, UpdateAmbientMusic, guest::Cdecl);

}  // namespace audio
