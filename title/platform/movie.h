#pragma once
// The full-screen movie player and its control wrappers, and the second movie slot that the
// front end opens from a pack item: entries, globals and the records they share with the
// video kit.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace platform {

// Located entries.
inline constexpr uint32_t kIsMoviePlayingAt = 0x13FDAA;
inline constexpr uint32_t kUpdateMovieAt = 0x13FDAF;
inline constexpr uint32_t kPlayMovieByNameAt = 0x13FEA9;

// Entries that no known image address locates.
inline constexpr uint32_t kStopMovieAndSettleAt = dispatch::TitleEntry(11, 0x820);
inline constexpr uint32_t kOpenSecondMovieAt = dispatch::TitleEntry(11, 0x821);
inline constexpr uint32_t kUpdateSecondMovieAt = dispatch::TitleEntry(11, 0x822);
inline constexpr uint32_t kCloseSecondMovieAt = dispatch::TitleEntry(11, 0x823);
inline constexpr uint32_t kPlayMovieAt = dispatch::TitleEntry(11, 0x824);
inline constexpr uint32_t kStopMovieAt = dispatch::TitleEntry(11, 0x825);
inline constexpr uint32_t kDrawMovieFrameAt = dispatch::TitleEntry(11, 0x826);
inline constexpr uint32_t kDrawMovieQuadAt = dispatch::TitleEntry(11, 0x827);
inline constexpr uint32_t kSetupMovieQuadAt = dispatch::TitleEntry(11, 0x828);
inline constexpr uint32_t kCreateMovieTexturesAt = dispatch::TitleEntry(11, 0x829);
inline constexpr uint32_t kCreateMovieTextureAt = dispatch::TitleEntry(11, 0x82A);
inline constexpr uint32_t kReleaseMovieSurfacesAt = dispatch::TitleEntry(11, 0x82B);
inline constexpr uint32_t kRestoreDefaultRenderStatesAt = dispatch::TitleEntry(11, 0x82C);

// The open movie: the video kit's movie record, 0 when none.
GUEST_GLOBAL(uint32_t, OpenMovie, 0x456BF0);
// The movie-preparation bytes: 1 while a movie is being prepared.
GUEST_UNLOCATED_GLOBAL(uint8_t, MoviePreparingA, 11, 0x80078, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, MoviePreparingB, 11, 0x80079, 0);
// The second movie slot: the kit's movie record, 0 when none.
GUEST_UNLOCATED_GLOBAL(uint32_t, SecondMovie, 11, 0x8007C, 0);

// The first words of the kit's movie record.
struct VideoKitMovie {
  uint32_t width;
  uint32_t height;
  uint32_t frameCount;
  uint32_t currentFrame;
  uint32_t words4to6[3];
  uint32_t status;  // 0 while the movie runs normally
};
static_assert(sizeof(VideoKitMovie) == 32 && offsetof(VideoKitMovie, status) == 28);

}  // namespace platform
