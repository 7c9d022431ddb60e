#pragma once
// Music by name: the area's music bank and the fixed music list, both tables of 80-byte
// track entries; requests that queue a track on a channel of the music engine; the fade
// that ducks channel 2; and ambient music chosen at random from sets of a text file.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace audio {

struct MusicTrackEntry {
  char name[60];  // a table ends with an entry whose name is empty
  int32_t length;  // 0: no stream; negative: to the end of the file
  uint32_t start;
  uint32_t wordA;
  int16_t wordB;
  int16_t locale;  // 0 for every locale
  uint32_t loopOffset;
};
static_assert(sizeof(MusicTrackEntry) == 80 && offsetof(MusicTrackEntry, length) == 60 &&
              offsetof(MusicTrackEntry, locale) == 74 && offsetof(MusicTrackEntry, loopOffset) == 76);

inline constexpr uint32_t kAmbientSetCount = 16;
inline constexpr uint32_t kAmbientNameCount = 16;
inline constexpr uint32_t kAmbientNameSize = 40;

struct AmbientMusicName {
  char name[kAmbientNameSize];
  uint8_t played;
};
static_assert(sizeof(AmbientMusicName) == 41);

struct AmbientMusicSet {
  int32_t shortestWait;  // seconds
  int32_t longestWait;
  uint32_t nameCount;
  int32_t countdown;  // frames
  int32_t firstValue;
  int32_t spread;
  AmbientMusicName names[kAmbientNameCount];
};
static_assert(sizeof(AmbientMusicSet) == 680);

GUEST_GLOBAL(float, MusicFadeTarget, 0x435DF8);
GUEST_GLOBAL(float, MusicVolumeSetting, 0x1DF480);
GUEST_UNLOCATED_GLOBAL(float, MusicFadeLevel, 13, 0x94000, 1.0f);
GUEST_UNLOCATED_DATA(kMusicFileName, 13, 0x94010, 80);
GUEST_UNLOCATED_DATA(kAmbientMusicSets, 13, 0x94100, kAmbientSetCount * sizeof(AmbientMusicSet));
GUEST_UNLOCATED_GLOBAL(uint32_t, AmbientMusicSetCount, 13, 0x96C00, 0u);

// Stand-ins for the image's names: the bank's pack (formatted with the area name) and item,
// the music file of an area, the music list's pack, item and file.
GUEST_STAND_IN_TEXT(kMusicBankPackFormat, 13, 0x96C10, "%s_music");
// Found in the image: what FindMusicBank hands sprintf.
GUEST_LOCATE(kMusicBankPackFormat, 0, guest::CallArgument(0x6AF56, 0x1620E6, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kMusicBankItem, 13, 0x96C20, "tracks");
// Found in the image: what FindMusicBank hands FindPackItem.
GUEST_LOCATE(kMusicBankItem, 0, guest::CallArgument(0x6AF56, 0x53968, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kMusicFileFormat, 13, 0x96C30, "%s.xmu");
// Found in the image: what FormatMusicFileName hands sprintf, reached as the second of the three
// routines MusicRequest calls (MusicLookup, FormatMusicFileName, EnqueueMusic).
GUEST_LOCATE(kMusicFileFormat, 0, guest::CallArgument(0x6D77C, 0x1620E6, 1, 1).Of(1).ThroughCall(2, 3));
GUEST_STAND_IN_TEXT(kMusicListFile, 13, 0x96C60, "music.xmu");
// Found in the image: what PlayListedMusic hands EnqueueMusic.
GUEST_LOCATE(kMusicListFile, 0, guest::CallArgument(0x6D6EE, 0x6CCE4, 1, 1).Of(1));
// The music list's cached item record (generation stamp, pack, item, address), which the
// image's static initialisation builds with the image's pack and item names.
GUEST_DATA(kMusicListCache, 0x436808, 16);
inline constexpr uint32_t kMusicListPack = 0x1B514C;
inline constexpr uint32_t kMusicListItem = 0x1BAA40;
// Stand-ins for the fade: seconds per frame, the most the level moves per frame, and the
// area whose music is silenced outside locale 9.
GUEST_STAND_IN_VALUE(float, kMusicFrameTime, 13, 0x96C80, 1.0f / 60.0f);
GUEST_STAND_IN_VALUE(float, kMusicFadeRate, 13, 0x96C84, 0.05f);
GUEST_STAND_IN_TEXT(kMusicSilentArea, 13, 0x96C90, "silent");
// Found in the image, in MusicFadeStep: the second routine UpdateAudioFrame calls (after the
// platform queue's test; DoWork is the platform's), of the nine its steps call. Its two
// constants are told by what it does with each, in whatever order a compiler reads them: the fade
// rate is the step the level moves by, subtracted when the level lies above its target (and added
// when below); the frame time is the one added to the target, the rate's read left out; the area
// is what it hands strcmp.
GUEST_LOCATE(kMusicFadeRate, 0, guest::FloatRead(0x6DBB8, 1).For(guest::kSubtracted).Of(1).Within(1.0e-6, 0.999).ThroughCall(2, 9));
GUEST_LOCATE(kMusicFrameTime, 0,
             guest::FloatRead(0x6DBB8, 1).For(guest::kAdded).OtherThan(guest::AddressOf(kMusicFadeRate)).Of(1)
                 .Within(1.0e-4, 0.5).ThroughCall(2, 9));
GUEST_LOCATE(kMusicSilentArea, 0,
             guest::CallArgument(0x6DBB8, 0x1630B0, 1, guest::kTheDataArgument).Of(1).ThroughCall(2, 9));
// Stand-ins for the ambient set file's forms and scales.
GUEST_STAND_IN_TEXT(kAmbientTwoNumberForm, 13, 0x96CA0, "[%d-%d]");
GUEST_STAND_IN_TEXT(kAmbientOneNumberForm, 13, 0x96CB0, "%d");
GUEST_STAND_IN_TEXT(kAmbientNameMarker, 13, 0x96CC0, "name=");
GUEST_STAND_IN_TEXT(kAmbientNameForm, 13, 0x96CD0, "name=%s");
GUEST_STAND_IN_VALUE(float, kAmbientRandomScale, 13, 0x96CE0, 1.0f / 65536.0f);
// Found in the image: the scale of the countdown ParseAmbientMusicSets draws for a set, the float it
// multiplies the whole product of the draw and the waits' spread by (the frame rate multiplies the
// sum after it).
GUEST_LOCATE(kAmbientRandomScale, 0,
             guest::FloatRead(0x6B21F, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).OfDistinct(1).Within(1.0e-9, 1.0));
GUEST_STAND_IN_VALUE(float, kAmbientVolumeScale, 13, 0x96CE4, 1.0f);
GUEST_STAND_IN_VALUE(float, kAmbientGainScale, 13, 0x96CE8, 1.0f);
GUEST_TABLE_ONLY(kAmbientGainScale, 0,
                 "UpdateAmbientMusic reads it as it reads the countdown's random scale and frame rate and the "
                 "volume scale, multiplying each, and where its reads lie among theirs (or whether it is loaded "
                 "before the sets are walked) is its compiler's: nothing its code does tells this one apart",
                 "the ambient music plays at the stand-in's gain");
// The parse's line buffer and the scratch a name is read into; lines are cut to fit.
inline constexpr uint32_t kAmbientLineSize = 256;
GUEST_UNLOCATED_DATA(kAmbientLine, 13, 0x96D00, kAmbientLineSize);
GUEST_UNLOCATED_DATA(kAmbientScratch, 13, 0x96E00, kAmbientLineSize);

uint32_t FindMusicBank(X86Context& c);
uint32_t FormatMusicFileName(X86Context& c);
uint32_t MusicLookup(X86Context& c, uint32_t name);
void MusicRequest(X86Context& c, uint32_t channel, uint32_t name, uint32_t flags);
void PlayMusicByIndex(X86Context& c, uint32_t channel, int32_t index, uint32_t flags);
uint32_t MusicListLookup(X86Context& c, uint32_t name);
void PlayListedMusic(X86Context& c, uint32_t channel, uint32_t name, uint32_t flags);
void PlayRandomMusicTrack(X86Context& c, uint32_t channel, uint32_t prefix, uint32_t flags);
void PlayMusicChannel2(X86Context& c, uint32_t name, uint32_t flags);
void RefreshMusicChannel2Volume(X86Context& c);
void DuckMusic(X86Context& c, float amount);
void MusicFadeStep(X86Context& c);
void ParseAmbientMusicSets(X86Context& c, uint32_t text);
void UpdateAmbientMusic(X86Context& c);

}  // namespace audio
