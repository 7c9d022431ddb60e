// The movie wrappers the main loop, the modal screens and the front end call: prepare for a
// movie, play one by name, step and draw it each frame; and the front end's second movie,
// opened from a pack item, stepped with the music volume and closed at its end.
//
// The kit decodes into the plane textures' memory behind the graphics layer's back; each
// decoded picture's textures are locked again so that their next draw uploads the new bytes.
#include <string>

#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/platform/movie.h"
#include "title/state/frame.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x5343D, Cdecl, void(uint32_t zero)> kControlWaitForPackRead;
constexpr Entry<0x7415E, Cdecl, void(int32_t mode)> kControlUpdateStreaming;
constexpr Entry<0x73684, Cdecl, void()> kControlDrawLoadingScreen;
constexpr Entry<0x735AD, Cdecl, uint32_t()> kControlIsStreamingBusy;
constexpr Entry<0x74747, Cdecl, void()> kControlReleaseAllTextures;
constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kControlFindPackItem;
constexpr Entry<0x46FD2, Cdecl, double()> kControlGetMusicVolumeSetting;
constexpr Entry<0x1FC62, Cdecl, void(uint8_t force, uint32_t text)> kControlLoadingDisplayTick;
constexpr Entry<0x17DC90, Stdcall, void(uint32_t flags, uint32_t ramp)> kControlSetGammaRamp;
constexpr Entry<d3d::kBlockUntilNotBusyAt, Stdcall, void(uint32_t resource)> kControlBlockUntilNotBusy;
constexpr Entry<0x17F740, Stdcall, void(uint32_t texture, uint32_t level, uint32_t locked, uint32_t rect, uint32_t flags)>
    kControlLockTextureRect;
constexpr Entry<kPlayMovieAt, Cdecl, uint32_t(uint32_t name)> kControlPlayMovie;
constexpr Entry<kStopMovieAt, Cdecl, void()> kControlStopMovie;
constexpr Entry<kIsMoviePlayingAt, Cdecl, uint32_t()> kControlIsMoviePlaying;
constexpr Entry<kDrawMovieFrameAt, Cdecl, void(uint32_t movie)> kControlDrawMovieFrame;
constexpr Entry<kReleaseMovieSurfacesAt, Cdecl, void()> kControlReleaseSurfaces;
constexpr Entry<kRestoreDefaultRenderStatesAt, Cdecl, void()> kControlRestoreRenderStates;
constexpr Entry<0x46FD9, Cdecl, void(float volume)> kControlSetMusicVolumeSettings;
constexpr Entry<0x6CCBA, Cdecl, void()> kControlRefreshMusicChannel2;
constexpr Entry<kVideoKitOpenAt, Stdcall, uint32_t(uint32_t name, uint32_t flags)> kControlKitOpen;
constexpr Entry<kVideoKitCloseAt, Stdcall, void(uint32_t movie)> kControlKitClose;
constexpr Entry<kVideoKitShouldWaitAt, Stdcall, uint32_t(uint32_t movie)> kControlKitShouldWait;
constexpr Entry<kVideoKitDecodeFrameAt, Stdcall, void(uint32_t movie)> kControlKitCopyToBuffer;
constexpr Entry<kVideoKitNextFrameAt, Stdcall, void(uint32_t movie)> kControlKitNextFrame;
constexpr Entry<kVideoKitSetTrackLevelAt, Stdcall, void(uint32_t movie, uint32_t id, int32_t level)>
    kControlKitSetTrackLevel;

constexpr int32_t kSettlePasses = 10;
constexpr uint32_t kMoviePathBytes = 1024;
constexpr uint32_t kMovieNameLimit = 255;  // names come from scripts: the path buffer holds them
constexpr uint32_t kItemNameBytes = 64;
constexpr uint32_t kSecondMovieFlags = 0x4000400;

void SettleStreaming(X86Context& c) {
  int32_t counter = kSettlePasses;
  do {
    kControlWaitForPackRead(c, 0);
    kControlUpdateStreaming(c, -1);
    kControlDrawLoadingScreen(c);
    if (kControlIsStreamingBusy(c) != 0)
      counter = kSettlePasses;
    else
      --counter;
  } while (counter != 0);
}

// The picture the kit just decoded: its textures' next draw must upload it.
void NoteDecodedPicture(X86Context& c) {
  const MovieStateRecord& s = *TheMovieState;
  const uint32_t set = s.info.currentSet < kMovieMaxSets ? s.info.currentSet : 0;
  guest::StackFrame frame(c);
  const uint32_t locked = frame.Alloc(8);
  for (uint32_t texture : s.sets[set].textures)
    if (texture != 0) kControlLockTextureRect(c, texture, 0, locked, 0, 0);
}

}  // namespace

void StopMovieAndSettle(X86Context& c, uint8_t keepGoing) {
  kControlStopMovie(c);
  if (keepGoing) return;
  MoviePreparingA = 1;
  MoviePreparingB = 1;
  SettleStreaming(c);
}
GUEST_ROUTINE(kStopMovieAndSettleAt, StopMovieAndSettle, guest::Cdecl);

void PlayMovieByName(X86Context& c, uint32_t name) {
  SettleStreaming(c);
  kControlReleaseAllTextures(c);
  guest::StackFrame frame(c);
  const uint32_t path = frame.Alloc(kMoviePathBytes);
  const uint32_t cut = frame.Alloc(kMovieNameLimit + 1);
  memory::WriteGuestCString(cut, memory::ReadGuestCString(name, kMovieNameLimit), kMovieNameLimit + 1);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, libs::kSprintfAddress, path, kMoviePathFormat, kMoviePathSecondWord(), cut, kMoviePathFirstWord());
  kControlPlayMovie(c, path);
  MoviePreparingA = 0;
  MoviePreparingB = 0;
}
GUEST_ROUTINE(kPlayMovieByNameAt, PlayMovieByName, guest::Cdecl);

void UpdateMovie(X86Context& c, uint8_t loop) {
  const uint32_t movie = OpenMovie.Get();
  if (kControlKitShouldWait(c, movie) != 0) {
    kControlDrawMovieFrame(c, movie);
    return;
  }
  if (kControlIsMoviePlaying(c) == 0) return;
  MovieStateRecord& s = *TheMovieState;
  uint32_t next = s.info.currentSet + 1;
  if (next >= s.info.setCount || next >= kMovieMaxSets || s.sets[next].textures[0] == 0) next = 0;
  if (s.sets[next].textures[0] != 0) kControlBlockUntilNotBusy(c, s.sets[next].textures[0]);
  kControlKitCopyToBuffer(c, movie);
  NoteDecodedPicture(c);
  kControlDrawMovieFrame(c, movie);
  const VideoKitMovie m = memory::Load<VideoKitMovie>(movie);
  if (m.currentFrame == m.frameCount && loop == 0) {
    kControlSetMusicVolumeSettings(c, float(kControlGetMusicVolumeSetting(c)));
    kControlRefreshMusicChannel2(c);
    kControlReleaseSurfaces(c);
    kControlKitClose(c, movie);
    OpenMovie = 0;
    kControlRestoreRenderStates(c);
    return;
  }
  kControlKitNextFrame(c, movie);
  if (memory::Load<VideoKitMovie>(movie).status != 0) {
    kControlLoadingDisplayTick(c, 0, 0);
  } else if (state::GammaLevel.Get() != 0) {
    state::GammaLevel = 0;
    guest::StackFrame frame(c);
    kControlSetGammaRamp(c, 2, frame.Alloc(768));
  }
}
GUEST_ROUTINE(kUpdateMovieAt, UpdateMovie, guest::Cdecl);

void OpenSecondMovie(X86Context& c, uint32_t value) {
  if (SecondMovie.Get() != 0) kControlKitClose(c, SecondMovie.Get());
  guest::StackFrame frame(c);
  const uint32_t item = frame.Alloc(kItemNameBytes);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, item, kSecondMovieFormat,
                                                              value);
  const uint32_t data = kControlFindPackItem(c, kSecondMoviePack, item, 1);
  SecondMovie = kControlKitOpen(c, data, kSecondMovieFlags);
  if (SecondMovie.Get() == 0) return;
  // The first three routings name the full-screen slot, as the title has them.
  RouteMovieTrack(c, OpenMovie.Get(), 0, {0, 1});
  RouteMovieTrack(c, OpenMovie.Get(), 1, {2});
  RouteMovieTrack(c, OpenMovie.Get(), 2, {3});
  RouteMovieTrack(c, SecondMovie.Get(), 3, {4, 5});
}
GUEST_ROUTINE(kOpenSecondMovieAt, OpenSecondMovie, guest::Cdecl);

void UpdateSecondMovie(X86Context& c) {
  const uint32_t movie = SecondMovie.Get();
  if (movie == 0) return;
  const int32_t level = fpu::Truncate(fpu::Round(c, kControlGetMusicVolumeSetting(c) * kMovieVolumeFactor()));
  kControlKitSetTrackLevel(c, movie, 0, level);
  if (kControlKitShouldWait(c, movie) != 0) return;
  kControlKitCopyToBuffer(c, movie);
  const VideoKitMovie m = memory::Load<VideoKitMovie>(movie);
  if (m.currentFrame != m.frameCount) {
    kControlKitNextFrame(c, movie);
    if (memory::Load<VideoKitMovie>(movie).status == 0) return;
  }
  kControlKitClose(c, movie);
  SecondMovie = 0;
}
GUEST_ROUTINE(kUpdateSecondMovieAt, UpdateSecondMovie, guest::Cdecl);

void CloseSecondMovie(X86Context& c) {
  if (SecondMovie.Get() == 0) return;
  kControlKitClose(c, SecondMovie.Get());
  SecondMovie = 0;
}
GUEST_ROUTINE(kCloseSecondMovieAt, CloseSecondMovie, guest::Cdecl);

}  // namespace platform
