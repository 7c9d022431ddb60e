// The full-screen movie player: the video kit decodes straight into 8-bit plane textures over
// two blocks of GPU-visible memory, and a screen quad with a colour-conversion pixel shader
// turns the luma and chroma planes into the picture.
#include <array>
#include <mutex>
#include <set>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/platform/movie.h"
#include "title/state/session.h"
#include "title/core/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

// Yields a double, which StopMovie narrows to float when it passes the setting on to
// kSetMusicVolumeSettings.
constexpr Entry<0x46FD2, Cdecl, double()> kPlayerGetMusicVolumeSetting;

constexpr uint32_t kMovieOpenFlags = 0x204400;
constexpr uint32_t kPlaneFormat = 19;
// Serves both as the rounding step for a plane's size and as the alignment of the two blocks, so
// each slot in a block starts on a multiple of 128. It has to stay a power of two, because
// RoundUp128 rounds with a bit mask.
constexpr uint32_t kSlotAlignment = 128;
constexpr uint32_t kQuadBytes = 4 * kMovieVertexBytes;
constexpr int32_t kMovieVertexProgram = 8;
// The index of a plane within its set, which is also the texture stage DrawMovieQuad binds it to.
// Luma and alpha share the luma dimensions and block; red and blue share the chroma ones.
constexpr int32_t kLumaSet = 0, kRedSet = 1, kBlueSet = 2, kAlphaSet = 3;

// Refers to the record in guest memory itself, so a write through this reference and a store at
// StateAddress() reach the same bytes. CreateMovieTextures relies on that: it reads through one
// and has CreateMovieTexture write through the other.
MovieStateRecord& State() { return *TheMovieState; }
uint32_t StateAddress() { return TheMovieState.kAddress; }
uint32_t InfoAddress() { return StateAddress() + offsetof(MovieStateRecord, info); }

// 2049 becomes 2176 (17 * 128), while 2048 stays as it is.
uint32_t RoundUp128(uint32_t size) { return (size + kSlotAlignment - 1) & ~(kSlotAlignment - 1); }

// Opens a movie with a chosen set of sound tracks. The kit's open call takes no track list, so the
// ids are set just before it. They are written to a guest stack frame, whose space lasts until
// this function returns.
uint32_t OpenWithTracks(X86Context& c, uint32_t name, std::initializer_list<uint32_t> ids) {
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * uint32_t(ids.size()));
  uint32_t i = 0;
  for (uint32_t id : ids) memory::Store32(list + 4 * i++, id);
  kVideoKitSetSoundTracks(c, uint32_t(ids.size()), list);
  return kVideoKitOpen(c, name, kMovieOpenFlags);
}

// Gives the id of the sixth sound track for a language. PlayMovie uses it twice, to open the track
// and to route it, and both must get the same id. Languages without a case of their own share
// track 5.
uint32_t DialogueTrack(int32_t language) {
  switch (language) {
    case 7:
      return 13;
    case 12:
      return 11;
    case 16:
      return 12;
    case 10:
      return 14;
    default:
      return 5;
  }
}

// The plane size of a texture of format 19, through a scratch header.
uint32_t PlaneSlotSize(X86Context& c, uint32_t width, uint32_t height) {
  // The header is needed just for the size that the call returns, so it lives on the guest stack
  // and is dropped at once. CreateMovieTexture later builds the real header from the same
  // dimensions and format, so its plane fits the slot measured here.
  guest::StackFrame frame(c);
  const uint32_t header = frame.Alloc(kMovieHeaderBytes);
  return RoundUp128(swizzle::kSetTextureHeader(c, width, height, 1, 0, kPlaneFormat, 0, header, 0, 0));
}

// A brace initialiser rejects an implicit int to float conversion as narrowing, so the quad's
// corner positions pass through this.
float Float(int32_t v) { return float(v); }

}  // namespace

// Sends one sound track to a list of outputs. The kit takes the list as a guest address and a
// count, so the values are first copied to the guest stack.
void RouteMovieTrack(X86Context& c, uint32_t movie, uint32_t id, std::initializer_list<uint32_t> outputs) {
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * uint32_t(outputs.size()));
  uint32_t i = 0;
  for (uint32_t o : outputs) memory::Store32(list + 4 * i++, o);
  kVideoKitSetTrackMixBins(c, movie, id, list, uint32_t(outputs.size()));
}

// The comparison includes the last frame: frame 10 of 10 still counts as playing, frame 11 of 10
// does not. An empty OpenMovie gives 0 before any record is read.
uint32_t IsMoviePlaying() {
  const uint32_t movie = OpenMovie.Get();
  if (movie == 0) return 0;
  const VideoKitMovie m = memory::Load<VideoKitMovie>(movie);
  return m.currentFrame <= m.frameCount ? 1 : 0;
}
GUEST_ROUTINE(kIsMoviePlayingAt, IsMoviePlaying, guest::Cdecl);

// Puts back the states that other drawing expects once a movie ends. DrawMovieQuad clears 60, 64
// and 143, and the table sets them to 1 again. The writes go through the same cached setters as
// the draw, so the cache and the device stay in step.
void RestoreDefaultRenderStates(X86Context& c) {
  static constexpr std::array<std::pair<uint32_t, uint32_t>, 10> kStates = {
      {{143, 1}, {64, 1}, {60, 1}, {58, 0x204}, {61, 1}, {147, 0}, {102, 0}, {105, 1}, {92, 0}, {119, 1}}};
  for (auto [state, value] : kStates) core::kSetRenderStateCached(c, state, value);
  core::kSetTextureStageStateCached(c, 0, 4, 2);
  core::kSetTextureStageStateCached(c, 0, 3, 2);
  core::kSetTextureStageStateCached(c, 1, 4, 2);
  core::kSetTextureStageStateCached(c, 1, 3, 2);
  // State 28 takes the stage's own number: 0 for stage 0, up to 3 for stage 3.
  for (uint32_t s = 0; s < 4; ++s) core::kSetTextureStageStateCached(c, s, 28, s);
  core::kSetTextureStageStateCached(c, 0, 0, 3);
  core::kSetTextureStageStateCached(c, 0, 1, 3);
  // Stage 1 differs from stage 0 here: the draw has set these two states to 3 on all four stages,
  // and 1 is what this stage returns to.
  core::kSetTextureStageStateCached(c, 1, 0, 1);
  core::kSetTextureStageStateCached(c, 1, 1, 1);
}
GUEST_ROUTINE(kRestoreDefaultRenderStatesAt, RestoreDefaultRenderStates, guest::Cdecl);

// Unbinds the four stages first, so that no stage still refers to a plane when its memory is
// freed. Each address is zeroed after its free, which makes a second call harmless and lets this
// run after a creation that stopped halfway.
void ReleaseMovieSurfaces(X86Context& c) {
  for (uint32_t stage = 0; stage < 4; ++stage) core::kSetTextureCached(c, stage, 0, 0);
  if (MovieLumaBlock.Get()) d3d8::kFreeContiguousMemory(c, MovieLumaBlock.Get());
  MovieLumaBlock = 0;
  if (MovieChromaBlock.Get()) d3d8::kFreeContiguousMemory(c, MovieChromaBlock.Get());
  MovieChromaBlock = 0;
  if (MovieHeaderArray.Get()) core::kMemFreeUncounted(c, MovieHeaderArray.Get());
  MovieHeaderArray = 0;
}
GUEST_ROUTINE(kReleaseMovieSurfacesAt, ReleaseMovieSurfaces, guest::Cdecl);

// Ends the open movie and gives the music its volume back, since PlayMovie mutes the music
// channels. OpenMovie has to be set for anything to happen, so code that gives up on a movie must
// call this before clearing it. A second call returns at the first check.
void StopMovie(X86Context& c) {
  const uint32_t movie = OpenMovie.Get();
  if (movie == 0) return;
  kSetMusicVolumeSettings(c, float(kPlayerGetMusicVolumeSetting(c)));
  kRefreshMusicChannel2Volume(c);
  ReleaseMovieSurfaces(c);
  kVideoKitClose(c, movie);
  OpenMovie = 0;
  RestoreDefaultRenderStates(c);
}
GUEST_ROUTINE(kStopMovieAt, StopMovie, guest::Cdecl);

// Builds one plane's texture over its slot and reports the results at four guest addresses.
// Exactly one of lumaSlot and chromaSlot should be zero or more, the other -1: that choice picks
// the block. With both or neither given, the data address stays 0.
uint32_t CreateMovieTexture(X86Context& c, uint32_t index, int32_t lumaSlot, int32_t chromaSlot, uint32_t lumaSize,
                            uint32_t chromaSize, uint32_t width, uint32_t height, uint32_t outTexture,
                            uint32_t outBuffer, uint32_t outPitch, uint32_t outSize) {
  const uint32_t header = MovieHeaderArray.Get() + kMovieHeaderBytes * index;
  const uint32_t size = RoundUp128(swizzle::kSetTextureHeader(c, width, height, 1, 0, kPlaneFormat, 0, header, 0, 0));
  uint32_t data = 0;
  if (lumaSlot >= 0 && chromaSlot < 0) data = MovieLumaBlock.Get() + uint32_t(lumaSlot) * lumaSize;
  if (chromaSlot >= 0 && lumaSlot < 0) data = MovieChromaBlock.Get() + uint32_t(chromaSlot) * chromaSize;
  // The header was made with data address 0, so this call is what ties it to the slot. It must
  // come before the lock below.
  d3d8::kRegisterResource(c, header, data);
  memory::Store32(outPitch, width);
  memory::Store32(outTexture, header);
  memory::Store32(outBuffer, data);
  memory::Store32(outSize, size);
  guest::StackFrame frame(c);
  const uint32_t locked = frame.Alloc(8);
  d3d8::kLockTextureRect(c, header, 0, locked, 0, 0);
  // The lock writes the pitch as its first word. It replaces the width stored above, because a row
  // in memory can be longer than the picture is wide.
  memory::Store32(outPitch, memory::Load32(locked));
  return 1;
}
GUEST_ROUTINE(kCreateMovieTextureAt, CreateMovieTexture, guest::Cdecl);

// Turns the kit's frame description in State().info into textures, and writes each plane's address
// and pitch back into it for the kit. On failure it returns 0 and leaves what it had allocated in
// the globals; PlayMovie then calls StopMovie, which frees it.
uint32_t CreateMovieTextures(X86Context& c) {
  ReleaseMovieSurfaces(c);
  MovieFrameBufferInfo& info = State().info;
  // The description comes from the movie file: more sets than the record holds is a bad file.
  if (info.setCount > kMovieMaxSets) {
    log::Print(log::kError, "movie: %u frame sets described; at most %u are supported", info.setCount, kMovieMaxSets);
    return 0;
  }
  // Counts the wanted planes of each kind over the sets. Two sets without alpha give 2, 2, 2, 0,
  // hence three headers per set and six in all; with alpha it is four per set and eight.
  uint32_t counts[4] = {0, 0, 0, 0};
  for (uint32_t k = 0; k < info.setCount; ++k)
    for (uint32_t j = 0; j < 4; ++j) counts[j] += info.planes[k][j].allocate != 0;
  const uint32_t perSet = counts[kAlphaSet] ? 4 : 3;
  const uint32_t needed = perSet * info.setCount;
  // The capacity counts headers, not bytes. It is stored before the allocation, so after a failed
  // one it is nonzero beside a null array; the check below therefore tests both. A description
  // with no sets ends there too, with a capacity of 0.
  if (MovieHeaderArray.Get() == 0 || MovieHeaderCapacity.Get() < needed) {
    MovieHeaderCapacity = needed;
    core::kMemFreeUncounted(c, MovieHeaderArray.Get());
    MovieHeaderArray = core::kAllocWithTag(c, MovieHeaderCapacity.Get() * kMovieHeaderBytes, kMovieMemoryTag);
  }
  if (MovieHeaderCapacity.Get() == 0 || MovieHeaderArray.Get() == 0) return 0;
  const uint32_t lumaSize = PlaneSlotSize(c, info.lumaWidth, info.lumaHeight);
  const uint32_t chromaSize = PlaneSlotSize(c, info.chromaWidth, info.chromaHeight);
  // The luma block also holds the alpha planes, as they have the same size. Two sets of four
  // planes at 2176 bytes a luma slot need 4 * 2176 bytes.
  MovieLumaBlock = d3d8::kAllocateContiguousMemory(c, (counts[kLumaSet] + counts[kAlphaSet]) * lumaSize, kSlotAlignment);
  MovieChromaBlock = d3d8::kAllocateContiguousMemory(c, (counts[kRedSet] + counts[kBlueSet]) * chromaSize, kSlotAlignment);
  if (MovieLumaBlock.Get() == 0 || MovieChromaBlock.Get() == 0) return 0;
  // Slots are handed out in set order, separately per block. With alpha, the luma block runs luma
  // 0, alpha 0, luma 1, alpha 1, so the second set's luma is slot 2; without alpha it is slot 1.
  int32_t lumaSlot = 0, chromaSlot = 0;
  for (uint32_t k = 0; k < info.setCount; ++k) {
    const uint32_t setAt = StateAddress() + sizeof(MovieFrameSet) * k;
    for (uint32_t j = 0; j < 4; ++j) {
      const MoviePlane& plane = State().info.planes[k][j];
      if (!plane.allocate) continue;
      const bool luma = j == kLumaSet || j == kAlphaSet;
      // A plane record is 12 bytes with the allocate flag first, then the buffer address at +4 and
      // the pitch at +8. In the frame set, textures start at +0 and sizes at +16. These offsets
      // must follow the two structs.
      const uint32_t planeAt = InfoAddress() + offsetof(MovieFrameBufferInfo, planes) + 12 * (4 * k + j);
      const uint32_t ok = CreateMovieTexture(
          c, k * perSet + j, luma ? lumaSlot++ : -1, luma ? -1 : chromaSlot++, lumaSize, chromaSize,
          luma ? State().info.lumaWidth : State().info.chromaWidth,
          luma ? State().info.lumaHeight : State().info.chromaHeight, setAt + 4 * j, planeAt + 4, planeAt + 8,
          setAt + 16 + 4 * j);
      if (!ok) return 0;
    }
  }
  return 1;
}
GUEST_ROUTINE(kCreateMovieTexturesAt, CreateMovieTextures, guest::Cdecl);

// Fills the four vertices of the picture. A negative x or y means 0, and a negative width or
// height means the display's, times its factor. The quad argument is the address of the variable
// that holds the vertex buffer, not the buffer itself.
void SetupMovieQuad(X86Context& c, uint32_t quad, uint32_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                    float opacity) {
  const DisplayInfoRecord d = memory::Load<DisplayInfoRecord>(kGetDisplayInfo(c));
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (width < 0) width = d.width * d.xFactor;
  if (height < 0) height = d.height * d.yFactor;
  const MovieFrameBufferInfo info = memory::Load<MovieFrameBufferInfo>(state + offsetof(MovieStateRecord, info));
  const double w = double(info.lumaWidth), h = double(info.lumaHeight);
  const double half = kMovieHalf(), near = kMovieNearEdge();
  // Opacity goes into the top byte over white, so 1.0 gives 0xFFFFFFFF. The shift keeps just the
  // low eight bits of the scaled number.
  const uint32_t colour = uint32_t(fpu::Truncate(fpu::Round(c, double(kMovieOpacityScale()) * opacity))) << 24 | 0xFFFFFF;
  // Texture coordinates count texels, not fractions, and stop half a texel inside the far edge: a
  // luma width of 64 ends at 63.5, and its chroma width of 32 at 31.5.
  const float lumaRight = float(fpu::Round(c, w - half)), lumaBottom = float(fpu::Round(c, h - half));
  const float chromaRight = float(fpu::Round(c, fpu::Round(c, w * half) - half));
  const float chromaBottom = float(fpu::Round(c, fpu::Round(c, h * half) - half));
  struct Vertex {
    float x, y, z, w;
    uint32_t colour;
    float lu, lv, cu, cv;
  };
  // The array is copied to the guest as raw bytes and read back with kMovieVertexBytes as the
  // stride, so the two sizes must agree.
  static_assert(sizeof(Vertex) == kMovieVertexBytes);
  const float n = float(near), w1 = kMovieVertexW();
  const Vertex vertices[4] = {
      {Float(x), Float(y), 0.0f, w1, colour, n, n, n, n},
      {Float(x + width), Float(y), 0.0f, w1, colour, lumaRight, n, chromaRight, n},
      {Float(x), Float(y + height), 0.0f, w1, colour, n, lumaBottom, n, chromaBottom},
      {Float(x + width), Float(y + height), 0.0f, w1, colour, lumaRight, lumaBottom, chromaRight, chromaBottom}};
  // The buffer is made on first use and kept for later movies; its address stays in the caller's
  // variable.
  if (memory::Load32(quad) == 0) memory::Store32(quad, d3d8::kCreateVertexBuffer(c, kQuadBytes));
  const uint32_t data = d3d8::kLockVertexBuffer(c, memory::Load32(quad), 0);
  memory::CopyToGuest(data, vertices, kQuadBytes);
}
GUEST_ROUTINE(kSetupMovieQuadAt, SetupMovieQuad, guest::Cdecl);

// Draws the current set's planes over the quad that SetupMovieQuad filled. The alpha argument is
// just compared with a threshold to choose the blending mode; the opacity in the vertices was
// fixed when the quad was set up.
void DrawMovieQuad(X86Context& c, float alpha) {
  const MovieStateRecord& s = State();
  // An index beyond the record's sets falls back to set 0, so the array is not read past its end.
  const uint32_t set = s.info.currentSet < kMovieMaxSets ? s.info.currentSet : 0;
  const MovieFrameSet& f = s.sets[set];
  d3d8::kSetStreamSource(c, 0, MovieQuadBuffer.Get(), kMovieVertexBytes);
  core::kSetVertexProgramCached(c, kMovieVertexProgram);
  for (uint32_t stage = 0; stage < 4; ++stage) {
    core::kSetTextureStageStateCached(c, stage, 3, 2);
    core::kSetTextureStageStateCached(c, stage, 4, 2);
    core::kSetTextureStageStateCached(c, stage, 0, 3);
    core::kSetTextureStageStateCached(c, stage, 1, 3);
    core::kSetTextureStageStateCached(c, stage, 2, 3);
  }
  for (uint32_t stage = 0; stage < 3; ++stage) core::kSetTextureCached(c, stage, f.textures[stage], 0);
  for (uint32_t state : {60u, 144u, 143u, 64u, 147u}) core::kSetRenderStateCached(c, state, 0);
  // A texture in the fourth slot selects the four-plane shader state 9 and forces blending further
  // down; without one, state 8 reads three planes.
  const bool alphaPlane = f.textures[kAlphaSet] != 0;
  if (!alphaPlane) {
    core::kSetRenderStateCached(c, 59, 0);
    core::kSetRenderStateCached(c, 62, 1);
    core::kSetRenderStateCached(c, 63, 0);
    core::kSetShaderStateIfChanged(c, 8);
  } else {
    core::kSetTextureCached(c, 3, f.textures[kAlphaSet], 0);
    core::kSetShaderStateIfChanged(c, 9);
  }
  const float one = kMovieOne(), half = kMovieHalf(), y = kMovieLumaScale();
  // Seven registers of four floats, matching the count of 7 passed below. The fourth to sixth rows
  // each pair the luma scale with one or two chroma coefficients; the last holds the luma offset
  // and two halves.
  const float constants[28] = {one, 0, 0, 0, 0, one, 0, 0, 0, 0, one, one, y, kMovieCoefA(), 0, 0,
                               kMovieCoefB(), y, kMovieCoefC(), 0, y, 0, kMovieCoefD(), 0, kMovieLumaOffset(), half,
                               half, 0};
  guest::StackFrame frame(c);
  const uint32_t data = frame.Alloc(sizeof constants);
  memory::CopyToGuest(data, constants, sizeof constants);
  core::kSetPixelShaderConstantWrapper(c, 0, data, 7);
  if (alpha >= kMovieOpaqueThreshold() && !alphaPlane) {
    core::kSetRenderStateCached(c, 59, 0);
    core::kSetTextureStageStateCached(c, 0, 16, 2);
    core::kSetTextureStageStateCached(c, 0, 14, 2);
    core::kSetTextureStageStateCached(c, 0, 18, 2);
  } else {
    core::kSetRenderStateCached(c, 59, 1);
    core::kSetRenderStateCached(c, 62, 0x302);
    core::kSetRenderStateCached(c, 63, 0x303);
    core::kSetTextureStageStateCached(c, 0, 16, 4);
    core::kSetTextureStageStateCached(c, 0, 14, 2);
    core::kSetTextureStageStateCached(c, 0, 15, 0);
    core::kSetTextureStageStateCached(c, 0, 18, 2);
  }
  d3d8::kDrawVertices(c, 6, 0, 4);
  // Leaves the movie's shader state, so that later drawing does not run with it.
  core::kSetShaderStateIfChanged(c, 1);
}
GUEST_ROUTINE(kDrawMovieQuadAt, DrawMovieQuad, guest::Cdecl);

void DrawMovieFrame(X86Context& c, uint32_t movie) {
  // A movie whose height differs from the display's may not cover it, so what lies around the
  // picture is cleared first.
  if (int32_t(memory::Load<VideoKitMovie>(movie).height) != core::kGetDisplayHeight(c))
    d3d8::kClear(c, 0, 0, 0xF0, 0, 1.0f, 0);
  DrawMovieQuad(c, 1.0f);
}
GUEST_ROUTINE(kDrawMovieFrameAt, DrawMovieFrame, guest::Cdecl);

// Opens a movie, gives it textures and places it on the screen; 1 means it is ready for drawing.
// The order matters: the kit describes its frames, CreateMovieTextures adds buffers and pitches to
// that description, and then the kit gets it back.
uint32_t PlayMovie(X86Context& c, uint32_t name) {
  kResetSoundVoices(c);
  for (int32_t channel = 0; channel < 3; ++channel) kSetMusicChannelVolume(c, channel, 0.0f);
  if (IsMoviePlaying()) StopMovie(c);
  // The first open also serves as a probe: the track count can be read from an open movie alone. A
  // count of 1 keeps it; any other closes it and opens it again with six ids picked by language.
  uint32_t movie = OpenWithTracks(c, name, {0, 1, 2, 3});
  OpenMovie = movie;
  if (movie != 0) {
    if (memory::Load32(movie + kMovieTrackCountOffset()) == 1) {
      RouteMovieTrack(c, movie, 0, {0, 1});
      RouteMovieTrack(c, movie, 1, {2});
      RouteMovieTrack(c, movie, 2, {3});
      RouteMovieTrack(c, movie, 3, {4, 5});
    } else {
      kVideoKitClose(c, movie);
      const int32_t language = state::LanguageIndex.Get();
      if (language == 9) {
        movie = OpenWithTracks(c, name, {0, 1, 2, 3, 4, 5});
      } else {
        movie = OpenWithTracks(c, name, {6, 7, 8, 9, 10, DialogueTrack(language)});
      }
      OpenMovie = movie;
      if (movie != 0) {
        // Has to name the same track that was opened as the sixth above, or the route to output 2
        // would miss it.
        const uint32_t sixth = language == 9 ? 5 : DialogueTrack(language);
        RouteMovieTrack(c, movie, 0, {0});
        RouteMovieTrack(c, movie, 1, {1});
        RouteMovieTrack(c, movie, 2, {4});
        RouteMovieTrack(c, movie, 3, {5});
        RouteMovieTrack(c, movie, 4, {3});
        RouteMovieTrack(c, movie, sixth, {2});
      }
    }
  }
  if (movie == 0) {
    // A movie the player's files lack is skipped, not a disc error that holds the game. The
    // title asks for it again every frame; the log says so once for each name.
    const std::string text = memory::ReadGuestCString(name, 260);
    static std::mutex saidMutex;
    static std::set<std::string> said;
    std::lock_guard lock(saidMutex);
    if (said.insert(text).second) log::Print(log::kError, "movie: %s cannot be opened; it is skipped", text.c_str());
    return 0;
  }
  kVideoKitGetFrameBufferInfo(c, movie, InfoAddress());
  if (!CreateMovieTextures(c)) {
    // Without its textures the movie cannot be shown: it is closed with them.
    log::Print(log::kError, "movie: no memory for the pictures of %s; it is skipped",
               memory::ReadGuestCString(name, 260).c_str());
    // OpenMovie still holds the movie here, so this closes it and frees whichever blocks were
    // obtained.
    StopMovie(c);
    return 0;
  }
  kVideoKitSetFrameBuffers(c, movie, InfoAddress());
  const int32_t displayHeight = core::kGetDisplayHeight(c);
  const DisplayInfoRecord d = memory::Load<DisplayInfoRecord>(kGetDisplayInfo(c));
  const VideoKitMovie m = memory::Load<VideoKitMovie>(movie);
  // The variable's address, because SetupMovieQuad stores a newly made buffer there.
  const uint32_t quad = MovieQuadBuffer.kAddress;
  if (int32_t(m.height) >= displayHeight || d.widescreen != 0) {
    SetupMovieQuad(c, quad, StateAddress(), -1, -1, -1, -1, 1.0f);
  } else {
    // Centres a shorter movie vertically at its own size, from the left edge. A height of 256 on
    // 480 lines starts at (480 - 256) / 2 = 112. The branch guarantees that the subtraction does
    // not wrap.
    SetupMovieQuad(c, quad, StateAddress(), 0, int32_t((uint32_t(displayHeight) - m.height) / 2), int32_t(m.width),
                   int32_t(m.height), 1.0f);
  }
  return 1;
}
GUEST_ROUTINE(kPlayMovieAt, PlayMovie, guest::Cdecl);

void SetMovieVolume(X86Context& c, float level) {
  // Scales the level to the kit's integer range and drops the fraction: 0.25 becomes 8192.
  const int32_t v = fpu::Truncate(fpu::Round(c, double(level) * kMovieVolumeFactor()));
  for (uint32_t id = 0; id < 6; ++id) kVideoKitSetTrackLevel(c, OpenMovie.Get(), id, v);
}
GUEST_ROUTINE(kSetMovieVolumeAt, SetMovieVolume, guest::Cdecl);

uint32_t MovieMemoryAlloc(X86Context& c, uint32_t size) {
  const uint32_t block = core::kAllocWithTag(c, size, kMovieMemoryTag);
  // Failure is reported as all bits set, so a caller must compare with 0xFFFFFFFF, not with 0.
  return block == 0 ? 0xFFFFFFFFu : block;
}
GUEST_ROUTINE(kMovieMemoryAllocAt, MovieMemoryAlloc, guest::Cdecl);

}  // namespace platform
