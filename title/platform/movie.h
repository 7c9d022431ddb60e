#pragma once
// The full-screen movie player and its control wrappers, and the second movie slot that the
// front end opens from a pack item: entries, globals and the records they share with the
// video kit.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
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

// The video kit's routines that the player calls.
inline constexpr uint32_t kVideoKitOpenAt = 0x19A2C0;             // (name, flags) -> movie
inline constexpr uint32_t kVideoKitCloseAt = 0x19BF70;            // (movie)
inline constexpr uint32_t kVideoKitShouldWaitAt = 0x19B2F0;       // (movie) -> wait
inline constexpr uint32_t kVideoKitDecodeFrameAt = 0x19B810;      // (movie)
inline constexpr uint32_t kVideoKitNextFrameAt = 0x19BDD0;        // (movie)
inline constexpr uint32_t kVideoKitSetTrackLevelAt = 0x19B620;    // (movie, id, level)
inline constexpr uint32_t kVideoKitSetSoundTracksAt = 0x199FB0;   // (count, ids)
inline constexpr uint32_t kVideoKitSetTrackMixBinsAt = 0x19B670;  // (movie, id, outputs, count)
inline constexpr uint32_t kVideoKitGetFrameBufferInfoAt = 0x19A1F0;  // (movie, info)
inline constexpr uint32_t kVideoKitSetFrameBuffersAt = 0x19A2A0;  // (movie, info)
// The sound engine's stop of every voice and music channel: ResetSoundVoices, which frees
// every voice and flushes the three music streams.
inline constexpr uint32_t kHaltAllAudioAt = dispatch::TitleEntry(13, 0x90D);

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

// The frame sets the kit decodes into: per set the four plane textures (luma, red and blue
// difference, alpha; 0 where a plane does not exist) and their slot sizes, then the kit's
// description of its frame buffers.
struct MoviePlane {
  uint32_t allocate;
  uint32_t buffer;
  uint32_t pitch;
};
struct MovieFrameSet {
  uint32_t textures[4];
  uint32_t sizes[4];
};
struct MovieFrameBufferInfo {
  uint32_t setCount;
  uint32_t lumaWidth;
  uint32_t lumaHeight;
  uint32_t chromaWidth;
  uint32_t chromaHeight;
  uint32_t currentSet;
  MoviePlane planes[2][4];
};
struct MovieStateRecord {
  MovieFrameSet sets[2];
  MovieFrameBufferInfo info;
};
static_assert(sizeof(MovieStateRecord) == 184 && offsetof(MovieStateRecord, info) == 64 &&
              offsetof(MovieFrameBufferInfo, planes) == 24);
inline constexpr uint32_t kMovieMaxSets = 2;
inline constexpr uint32_t kMovieHeaderBytes = 20;
inline constexpr uint32_t kMovieVertexBytes = 36;

GUEST_UNLOCATED_GLOBAL(MovieStateRecord, TheMovieState, 11, 0x83000, MovieStateRecord{});
GUEST_UNLOCATED_GLOBAL(uint32_t, MovieHeaderArray, 11, 0x830C0, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, MovieHeaderCapacity, 11, 0x830C4, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, MovieLumaBlock, 11, 0x830C8, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, MovieChromaBlock, 11, 0x830CC, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, MovieQuadBuffer, 11, 0x830D0, 0);

// Values of the image. The stand-ins: movies under "media" with the ".bik" ending, the
// front end's movies from its pack by number, the kit's track count in its ninth word,
// texel-centred quad coordinates, and the usual luma-chroma to colour coefficients.
GUEST_STAND_IN_TEXT(kMoviePathFormat, 11, 0x81200, "%s%s%s");
// Found in the image: what PlayMovieByName hands sprintf.
GUEST_LOCATE(kMoviePathFormat, 0, guest::CallArgument(0x13FEA9, 0x1620E6, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kMoviePathPrefix, 11, 0x81210, "D:\\media\\");
GUEST_STAND_IN_TEXT(kMoviePathSuffix, 11, 0x81220, ".bik");
GUEST_STAND_IN_VALUE(uint32_t, kMoviePathFirstWord, 11, 0x81228, guest::UnlocatedData(11, 0x81220));
// Found in the image: the words PlayMovieByName hands sprintf.
GUEST_LOCATE(kMoviePathFirstWord, 0, guest::CallArgumentWord(0x13FEA9, 0x1620E6, 1, 4).Of(1).Within(0x10000, 0x7FFFFFFF));
GUEST_STAND_IN_VALUE(uint32_t, kMoviePathSecondWord, 11, 0x8122C, guest::UnlocatedData(11, 0x81210));
// Found in the image: the words PlayMovieByName hands sprintf.
GUEST_LOCATE(kMoviePathSecondWord, 0, guest::CallArgumentWord(0x13FEA9, 0x1620E6, 1, 2).Of(1).Within(0x10000, 0x7FFFFFFF));
GUEST_STAND_IN_TEXT(kSecondMovieFormat, 11, 0x81230, "movie%d");
GUEST_STAND_IN_TEXT(kSecondMoviePack, 11, 0x81240, "frontend");
GUEST_STAND_IN_TEXT(kMovieMemoryTag, 11, 0x81250, "movie");
GUEST_STAND_IN_VALUE(uint32_t, kMovieTrackCountOffset, 11, 0x81260, 32);
GUEST_STAND_IN_VALUE(float, kMovieVolumeFactor, 11, 0x81264, 32768.0f);   // V
// Found in the image: the float SetMovieVolume reads, reached as the one routine SetSoundVolume
// hands its level to.
GUEST_LOCATE(kMovieVolumeFactor, 0, guest::FloatRead(0x13FDB4, 1).Within(1.0, 1.0e7).ThroughCall(1, 1));
GUEST_STAND_IN_VALUE(float, kMovieHalf, 11, 0x81268, 0.5f);               // h
GUEST_STAND_IN_VALUE(float, kMovieNearEdge, 11, 0x8126C, 0.5f);           // n
GUEST_STAND_IN_VALUE(float, kMovieVertexW, 11, 0x81270, 1.0f);            // w1
GUEST_STAND_IN_VALUE(float, kMovieOpacityScale, 11, 0x81274, 255.0f);     // K
GUEST_STAND_IN_VALUE(float, kMovieOne, 11, 0x81278, 1.0f);
GUEST_STAND_IN_VALUE(float, kMovieLumaScale, 11, 0x8127C, 1.164f);        // Y
GUEST_STAND_IN_VALUE(float, kMovieCoefA, 11, 0x81280, 1.596f);            // a
GUEST_STAND_IN_VALUE(float, kMovieCoefB, 11, 0x81284, -0.391f);           // b
GUEST_STAND_IN_VALUE(float, kMovieCoefC, 11, 0x81288, -0.813f);           // c
GUEST_STAND_IN_VALUE(float, kMovieCoefD, 11, 0x8128C, 2.018f);            // d
GUEST_STAND_IN_VALUE(float, kMovieLumaOffset, 11, 0x81290, -0.0627f);     // e
GUEST_STAND_IN_VALUE(float, kMovieOpaqueThreshold, 11, 0x81294, 1.0f);

// Routes an opened audio track of a movie to the listed speaker outputs.
void RouteMovieTrack(X86Context& c, uint32_t movie, uint32_t id, std::initializer_list<uint32_t> outputs);

}  // namespace platform

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace platform {

inline constexpr guest::Entry<kCloseSecondMovieAt, guest::Cdecl, void()> kCloseSecondMovie;
inline constexpr guest::Entry<kHaltAllAudioAt, guest::Cdecl, void()> kResetSoundVoices;
inline constexpr guest::Entry<kStopMovieAndSettleAt, guest::Cdecl,
                              void(uint8_t keepGoing)>
    kStopMovieAndSettle;
inline constexpr guest::Entry<kUpdateSecondMovieAt, guest::Cdecl, void()> kUpdateSecondMovie;

}  // namespace platform
