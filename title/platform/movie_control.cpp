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
#include "title/core/missing_items.h"
#include "title/libs/entries.h"
#include "title/platform/movie.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x46FD2, Cdecl, double()> kControlGetMusicVolumeSetting;
constexpr Entry<d3d::kBlockUntilNotBusyAt, Stdcall, void(uint32_t resource)> kControlBlockUntilNotBusy;
constexpr Entry<kPlayMovieAt, Cdecl, uint32_t(uint32_t name)> kControlPlayMovie;
constexpr Entry<kStopMovieAt, Cdecl, void()> kControlStopMovie;
constexpr Entry<kDrawMovieFrameAt, Cdecl, void(uint32_t movie)> kControlDrawMovieFrame;
constexpr Entry<kReleaseMovieSurfacesAt, Cdecl, void()> kControlReleaseSurfaces;
constexpr Entry<kRestoreDefaultRenderStatesAt, Cdecl, void()> kControlRestoreRenderStates;

constexpr int32_t kSettlePasses = 10;
constexpr uint32_t kMoviePathBytes = 1024;
constexpr uint32_t kMovieNameLimit = 255;  // names come from scripts: the path buffer holds them
constexpr uint32_t kItemNameBytes = 64;
constexpr uint32_t kSecondMovieFlags = 0x4000400;

void SettleStreaming(X86Context& c) {
  int32_t counter = kSettlePasses;
  do {
    core::kWaitForPackRead(c, 0);
    kUpdateStreaming(c, -1);
    kDecodeQueuedTextures(c);
    if (kIsStreamingBusy(c) != 0)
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
    if (texture != 0) d3d8::kLockTextureRect(c, texture, 0, locked, 0, 0);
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
  kReleaseAllTextures(c);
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
  if (kVideoKitShouldWait(c, movie) != 0) {
    kControlDrawMovieFrame(c, movie);
    return;
  }
  if (kIsMoviePlaying(c) == 0) return;
  MovieStateRecord& s = *TheMovieState;
  uint32_t next = s.info.currentSet + 1;
  if (next >= s.info.setCount || next >= kMovieMaxSets || s.sets[next].textures[0] == 0) next = 0;
  if (s.sets[next].textures[0] != 0) kControlBlockUntilNotBusy(c, s.sets[next].textures[0]);
  kVideoKitDecodeFrame(c, movie);
  NoteDecodedPicture(c);
  kControlDrawMovieFrame(c, movie);
  const VideoKitMovie m = memory::Load<VideoKitMovie>(movie);
  if (m.currentFrame == m.frameCount && loop == 0) {
    kSetMusicVolumeSettings(c, float(kControlGetMusicVolumeSetting(c)));
    kRefreshMusicChannel2Volume(c);
    kControlReleaseSurfaces(c);
    kVideoKitClose(c, movie);
    OpenMovie = 0;
    kControlRestoreRenderStates(c);
    return;
  }
  kVideoKitNextFrame(c, movie);
  if (memory::Load<VideoKitMovie>(movie).status != 0) {
    kReportReadFailure(c, 0, 0);
  } else if (state::GammaLevel.Get() != 0) {
    state::GammaLevel = 0;
    guest::StackFrame frame(c);
    d3d8::kSetGammaRamp(c, 2, frame.Alloc(768));
  }
}
GUEST_ROUTINE(kUpdateMovieAt, UpdateMovie, guest::Cdecl);

void OpenSecondMovie(X86Context& c, uint32_t value) {
  if (SecondMovie.Get() != 0) kVideoKitClose(c, SecondMovie.Get());
  guest::StackFrame frame(c);
  const uint32_t item = frame.Alloc(kItemNameBytes);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, item, kSecondMovieFormat,
                                                              value);
  const uint32_t data = core::FindExpectedPackItem(c, "movie", "movie", kSecondMoviePack, item);
  SecondMovie = kVideoKitOpen(c, data, kSecondMovieFlags);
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
  kVideoKitSetTrackLevel(c, movie, 0, level);
  if (kVideoKitShouldWait(c, movie) != 0) return;
  kVideoKitDecodeFrame(c, movie);
  const VideoKitMovie m = memory::Load<VideoKitMovie>(movie);
  if (m.currentFrame != m.frameCount) {
    kVideoKitNextFrame(c, movie);
    if (memory::Load<VideoKitMovie>(movie).status == 0) return;
  }
  kVideoKitClose(c, movie);
  SecondMovie = 0;
}
GUEST_ROUTINE(kUpdateSecondMovieAt, UpdateSecondMovie, guest::Cdecl);

void CloseSecondMovie(X86Context& c) {
  if (SecondMovie.Get() == 0) return;
  kVideoKitClose(c, SecondMovie.Get());
  SecondMovie = 0;
}
GUEST_ROUTINE(kCloseSecondMovieAt, CloseSecondMovie, guest::Cdecl);

}  // namespace platform
