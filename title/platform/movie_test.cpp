/*
 * Runs the movie routines at their guest addresses against a replaced video kit, graphics layer,
 * sound and streaming, and checks what reaches them. The fixture's SetUp installs the
 * replacements, which either record their arguments in its members or check them on the spot. A
 * test queues the movies that the next opens will return, calls a routine, then compares the
 * recorded calls, the guest globals and the vertices left in quadData. Movie records are plain
 * guest memory, so a test moves a movie along by storing into its words. The shared log keeps the
 * order of events from different subsystems.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/gpu/d3d8_entries.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/platform/movie.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// A fake video kit: movies are guest records whose first words the tests set; the frame-set
// description it hands out has `sets` sets with the planes `planes` asks for.
class MovieTest : public testing_guest::GuestTest {
 protected:
  // One open call: the name it was given and the tracks selected just before it.
  struct Opened {
    std::string name;
    std::vector<uint32_t> tracks;
  };
  // Writes the words the player reads: width, height and frame count from +0, and the track count
  // at +32. Tests later store the current frame at +12 and the status at +28 themselves.
  uint32_t NewMovie(uint32_t width, uint32_t height, uint32_t frames, uint32_t tracks) {
    const uint32_t m = Alloc(64);
    memory::Store32(m, width);
    memory::Store32(m + 4, height);
    memory::Store32(m + 8, frames);
    memory::Store32(m + 32, tracks);
    return m;
  }
  // Installs a replacement for each guest routine the movie code calls. The defaults describe a
  // 640 x 480 display that is not widescreen, language 9 and a kit that is ready to decode; tests
  // change members afterwards, and the lambdas see the change because they capture the fixture.
  void SetUp() override {
    GuestTest::SetUp();
    display = Alloc(28);
    memory::Store32(display + 4, 640);
    memory::Store32(display + 8, 480);
    // Both display factors are 1, so a full-screen quad measures exactly 640 x 480.
    memory::Store32(display + 20, 1);
    memory::Store32(display + 24, 1);
    Fake<Cdecl, uint32_t()>(0x140182, [this] { return display; });
    // Reads the height from the same record, so the two ways of asking for it cannot disagree.
    Fake<Cdecl, int32_t()>(0x13FD02, [this] { return int32_t(memory::Load32(display + 8)); });
    Fake<Cdecl, void()>(kHaltAllAudioAt, [this] { log.push_back("halt"); });
    Fake<Cdecl, void(int32_t, float)>(0x6C1ED, [this](int32_t ch, float v) { channelVolumes[ch] = v; });
    Fake<Cdecl, double()>(0x46FD2, [] { return 0.5; });
    // std::to_string prints six decimals, so the 0.5 setting shows up in the log as "music
    // 0.500000".
    Fake<Cdecl, void(float)>(0x46FD9, [this](float v) { log.push_back("music " + std::to_string(v)); });
    Fake<Cdecl, void()>(0x6CCBA, [] {});
    Fake<Stdcall, void(uint32_t, uint32_t)>(kVideoKitSetSoundTracksAt, [this](uint32_t n, uint32_t ids) {
      // Replaces the previous selection. The next open copies it into its record, which is how the
      // tests tie tracks to an open.
      pendingTracks.clear();
      for (uint32_t i = 0; i < n; ++i) pendingTracks.push_back(memory::Load32(ids + 4 * i));
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(kVideoKitOpenAt, [this](uint32_t name, uint32_t flags) {
      // With flags 0x4000400 the name argument is a number rather than the address of a string, so
      // it is recorded as decimal text. Reading it as a string would fetch from an address that
      // holds none.
      opens.push_back({flags == 0x4000400 ? std::to_string(name) : memory::ReadGuestCString(name, 260), pendingTracks});
      // An empty queue stands for a movie that cannot be opened. Otherwise results are used up in
      // order, so a test that expects a reopen queues two.
      if (openResults.empty()) return 0u;
      const uint32_t m = openResults.front();
      openResults.erase(openResults.begin());
      opened.insert(m);
      return m;
    });
    Fake<Stdcall, void(uint32_t)>(kVideoKitCloseAt, [this](uint32_t m) { closed.push_back(m); });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kVideoKitSetTrackMixBinsAt, [this](uint32_t m, uint32_t id, uint32_t outputs, uint32_t n) {
          std::vector<uint32_t> o;
          for (uint32_t i = 0; i < n; ++i) o.push_back(memory::Load32(outputs + 4 * i));
          routes.push_back({m, id, o});
        });
    Fake<Stdcall, void(uint32_t, uint32_t, int32_t)>(kVideoKitSetTrackLevelAt, [this](uint32_t m, uint32_t id, int32_t v) {
      levels.push_back({m, id, uint32_t(v)});
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(kVideoKitGetFrameBufferInfoAt, [this](uint32_t m, uint32_t info) {
      described.push_back(m);
      // Describes `sets` frame sets with a 64 x 32 luma plane and 32 x 16 chroma planes.
      memory::Store32(info, sets);
      memory::Store32(info + 4, 64);
      memory::Store32(info + 8, 32);
      memory::Store32(info + 12, 32);
      memory::Store32(info + 16, 16);
      // Plane records start at +24, 12 bytes each and four to a set, so the second set's first
      // plane is at 24 + 12 * 4 = 72. Only the allocate flag is written; the player fills in the
      // rest. The bound of 2 keeps the writes inside the record when `sets` is larger.
      for (uint32_t k = 0; k < sets && k < 2; ++k)
        for (uint32_t j = 0; j < 4; ++j) memory::Store32(info + 24 + 12 * (4 * k + j), j < planes ? 1 : 0);
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(kVideoKitSetFrameBuffersAt, [this](uint32_t m, uint32_t) {
      ++handedOver;
      handedTo.push_back(m);
    });
    // The kit is asked of the movies it opened.
    Fake<Stdcall, uint32_t(uint32_t)>(kVideoKitShouldWaitAt, [this](uint32_t m) {
      EXPECT_EQ(opened.count(m), 1u) << m;
      return shouldWait;
    });
    Fake<Stdcall, void(uint32_t)>(kVideoKitDecodeFrameAt, [this](uint32_t m) {
      EXPECT_EQ(opened.count(m), 1u) << m;
      log.push_back("copy");
    });
    Fake<Stdcall, void(uint32_t)>(kVideoKitNextFrameAt, [this](uint32_t m) {
      log.push_back("next");
      // Advances the current frame in the movie's record, so repeated updates reach the end
      // without help from the test.
      memory::Store32(m + 12, memory::Load32(m + 12) + 1);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t) {
      const uint32_t block = Alloc(size);
      // Remembered so that the free below can tell a block from this allocator from any other
      // address.
      blocks.insert(block);
      return block;
    });
    // The header array is freed before it is made again, also when there was none yet.
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { EXPECT_TRUE(block == 0 || blocks.count(block)) << block; });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kSetTextureHeaderAt,
        [](uint32_t w, uint32_t h, uint32_t levels, uint32_t, uint32_t format, uint32_t, uint32_t header, uint32_t,
           uint32_t) {
          EXPECT_EQ(levels, 1u);
          EXPECT_EQ(format, 19u);
          // Keeps the width in the header for the lock replacement, which builds its pitch from
          // it.
          memory::Store32(header + 8, w);
          return w * h + 1;  // rounded up to 128 by the player
        });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17F840, [this](uint32_t size, uint32_t alignment) {
      EXPECT_EQ(alignment, 128u);
      contiguous.push_back(size);
      // Null when a test asks for failure. It is still entered in the set, so a free of null
      // passes the membership check and is caught by the separate test for 0.
      const uint32_t block = failContiguous ? 0u : AllocFilled(size, kFillByte, 128);
      contiguousBlocks.insert(block);
      return block;
    });
    Fake<Stdcall, void(uint32_t)>(libs::kFreeContiguousMemoryAt, [this](uint32_t block) {
      EXPECT_EQ(contiguousBlocks.count(block), 1u) << block;
      EXPECT_NE(block, 0u);
      ++contiguousFrees;
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17F190, [this](uint32_t header, uint32_t data) {
      // Stores the data address at +4 of the header, where tests look up which slot a texture was
      // given.
      memory::Store32(header + 4, data);
      registered.push_back(data);
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x17F740, [this](uint32_t texture, uint32_t, uint32_t locked, uint32_t, uint32_t) {
          // The pitch is the width plus 64, on purpose unlike the width: a 64-wide plane must end
          // up with 128, which shows that the player took it from the lock.
          memory::Store32(locked, memory::Load32(texture + 8) + 64);
          ++locks[texture];
        });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, [this](uint32_t n) {
      // Four vertices of 36 bytes.
      EXPECT_EQ(n, 144u);
      return quadBuffer;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this](uint32_t buffer, uint32_t flags) {
      EXPECT_EQ(buffer, quadBuffer);
      EXPECT_EQ(flags, 0u);
      // The player writes its vertices here, and QuadFloat reads them back.
      return quadData;
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0x17F240, [this](uint32_t, uint32_t, uint32_t flags, uint32_t, float, uint32_t) {
          EXPECT_EQ(flags, 0xF0u);
          log.push_back("clear");
        });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [this](uint32_t stream, uint32_t buffer, uint32_t stride) {
      EXPECT_EQ(stream, 0u);
      EXPECT_EQ(buffer, quadBuffer);
      EXPECT_EQ(stride, 36u);
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, [this](uint32_t p, uint32_t, uint32_t n) {
      EXPECT_EQ(p, 6u);
      EXPECT_EQ(n, 4u);
      log.push_back("draw");
    });
    // Keeps the last value per state, so a check sees what was in force at the end of a call.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [this](uint32_t s, uint32_t v) { renderStates[s] = v; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [](uint32_t, uint32_t, uint32_t) {});
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [this](uint32_t stage, uint32_t t, uint32_t) {
      stageTextures[stage] = t;
    });
    Fake<Cdecl, void(int32_t)>(0x1407A4, [](int32_t program) { EXPECT_EQ(program, 8); });
    // Keeps the whole sequence, as a draw sets one state for the movie and another after it.
    Fake<Cdecl, void(int32_t)>(0x14082E, [this](int32_t n) { shaderStates.push_back(n); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140890, [](uint32_t, uint32_t, uint32_t n) { EXPECT_EQ(n, 7u); });
    Fake<Stdcall, void(uint32_t)>(d3d::kBlockUntilNotBusyAt, [this](uint32_t t) { waited.push_back(t); });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17DC90, [this](uint32_t flags, uint32_t) { ramps.push_back(flags); });
    // A failed open reports itself with its name; a movie's error status with nothing.
    Fake<Cdecl, void(uint8_t, uint32_t)>(0x1FC62, [this](uint8_t force, uint32_t name) {
      EXPECT_EQ(force == 1, name != 0) << int(force);
      ++ticks;
    });
    // Streaming: busy on the passes listed.
    Fake<Cdecl, void(uint32_t)>(0x5343D, [](uint32_t w) { EXPECT_EQ(w, 0u); });
    Fake<Cdecl, void(int32_t)>(0x7415E, [](int32_t w) { EXPECT_EQ(w, -1); });
    Fake<Cdecl, void()>(0x73684, [this] { ++passes; });
    Fake<Cdecl, uint32_t()>(0x735AD, [this] {
      // A pass listed in busyPasses reports work in progress; the others are quiet.
      for (int p : busyPasses)
        if (p == passes) return 1u;
      return 0u;
    });
    Fake<Cdecl, void()>(0x74747, [this] { log.push_back("release textures"); });
    // A small formatter for the guest's sprintf. It reads %s as a string and any other single
    // letter as a decimal number, and has room for three arguments, so formats with widths or more
    // arguments are beyond it.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kSprintfAddress, [](uint32_t out, uint32_t format, uint32_t a, uint32_t b, uint32_t d) {
          std::string s, f = memory::ReadGuestCString(format, 64);
          const uint32_t args[3] = {a, b, d};
          int n = 0;
          for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] == '%' && i + 1 < f.size()) {
              const char k = f[++i];
              s += k == 's' ? memory::ReadGuestCString(args[n], 1024) : std::to_string(args[n]);
              ++n;
            } else {
              s.push_back(f[i]);
            }
          }
          memory::WriteGuestCString(out, s, 1024);
          return int32_t(s.size());
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      // Records the lookup as "pack/item" and returns a fixed number. The second movie's open then
      // receives that number as its name.
      items.push_back(memory::ReadGuestCString(pack, 32) + "/" + memory::ReadGuestCString(item, 32));
      return 0x7000u;
    });
    quadBuffer = Alloc(16);
    quadData = Alloc(144);
    state::LanguageIndex = 9;
  }
  // Plays through the guest entry with the name in guest memory, as the title would.
  uint32_t Play(const std::string& name) { return Call<Cdecl, uint32_t(uint32_t)>(kPlayMovieAt, AllocString(name)); }
  // Counts fields in 4-byte units: 0 and 1 are the position, 4 the colour, 5 and 6 the luma
  // coordinates, 7 and 8 the chroma ones.
  float QuadFloat(uint32_t vertex, uint32_t field) { return memory::LoadF32(quadData + 36 * vertex + 4 * field); }

  uint32_t display = 0, quadBuffer = 0, quadData = 0, sets = 2, planes = 3, shouldWait = 0, handedOver = 0;
  std::vector<uint32_t> described, handedTo;  // the movies whose frame buffers were asked for and given
  int passes = 0, ticks = 0, contiguousFrees = 0;
  // Makes the contiguous allocator return null, for the path where a movie opens but gets no
  // textures.
  bool failContiguous = false;
  std::vector<int> busyPasses;
  std::vector<uint32_t> openResults, closed, pendingTracks, contiguous, registered, waited, ramps;
  std::set<uint32_t> opened, blocks, contiguousBlocks;
  std::vector<int32_t> shaderStates;
  std::vector<Opened> opens;
  std::vector<std::tuple<uint32_t, uint32_t, std::vector<uint32_t>>> routes;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> levels;
  std::vector<std::string> log, items;
  std::map<uint32_t, int> locks;
  std::map<uint32_t, uint32_t> renderStates, stageTextures;
  std::map<int32_t, float> channelVolumes;
};

// With argument 1 the routine returns without a streaming pass; with 0 it runs passes until ten in
// a row are quiet. A busy fifth pass starts the count again, hence 5 + 10 = 15.
TEST_F(MovieTest, SettlingWaitsForTenQuietPasses) {
  Call<Cdecl, void(uint8_t)>(kStopMovieAndSettleAt, uint8_t(1));
  EXPECT_EQ(passes, 0);
  EXPECT_EQ(MoviePreparingA.Get(), 0);
  Call<Cdecl, void(uint8_t)>(kStopMovieAndSettleAt, uint8_t(0));
  EXPECT_EQ(passes, 10);
  EXPECT_EQ(MoviePreparingA.Get(), 1);
  EXPECT_EQ(MoviePreparingB.Get(), 1);
  passes = 0;
  busyPasses = {5};
  Call<Cdecl, void(uint8_t)>(kStopMovieAndSettleAt, uint8_t(0));
  EXPECT_EQ(passes, 15);
}

// Follows a movie from its short name to the screen. Its height equals the display's, which
// selects the full-screen quad and also lets DrawMovieFrame leave out the clear.
TEST_F(MovieTest, PlayByNameBuildsThePathAndOpensFullScreen) {
  const uint32_t movie = NewMovie(640, 480, 100, 1);
  openResults = {movie};
  MoviePreparingA = 1;
  MoviePreparingB = 1;
  Call<Cdecl, void(uint32_t)>(kPlayMovieByNameAt, AllocString("intro"));
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].name, "D:\\media\\intro.bik");
  EXPECT_EQ(opens[0].tracks, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(MoviePreparingA.Get(), 0);
  EXPECT_EQ(MoviePreparingB.Get(), 0);
  // The streamed textures go before the sound is halted; the first two log entries fix that order.
  EXPECT_EQ(log[0], "release textures");
  EXPECT_EQ(log[1], "halt");
  for (int32_t ch = 0; ch < 3; ++ch) EXPECT_EQ(channelVolumes[ch], 0.0f);
  // One audio track: the four ids go to the speaker outputs.
  EXPECT_EQ(routes.size(), 4u);
  EXPECT_EQ(std::get<2>(routes[0]), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(std::get<2>(routes[3]), (std::vector<uint32_t>{4, 5}));
  EXPECT_EQ(handedOver, 1u);
  EXPECT_EQ(described, std::vector<uint32_t>{movie});
  EXPECT_EQ(handedTo, std::vector<uint32_t>{movie});
  // Full screen: 640 x 480 from the origin, with texel-centred coordinates.
  EXPECT_EQ(QuadFloat(3, 0), 640.0f);
  EXPECT_EQ(QuadFloat(3, 1), 480.0f);
  // The far luma edge is 64 - 0.5 and the far chroma edge 64 * 0.5 - 0.5. They come from the
  // described planes, not from the movie's 640 x 480.
  EXPECT_EQ(QuadFloat(3, 5), 63.5f);
  EXPECT_EQ(QuadFloat(3, 7), 31.5f);
  // The colour is the fifth word of the first vertex: white at full opacity.
  EXPECT_EQ(memory::Load32(quadData + 16), 0xFFFFFFFFu);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kIsMoviePlayingAt)), 1u);
  // A movie as high as the display is drawn without a clear.
  Call<Cdecl, void(uint32_t)>(kDrawMovieFrameAt, OpenMovie.Get());
  EXPECT_EQ(std::count(log.begin(), log.end(), "clear"), 0);
}

// A movie of 256 lines on 480 starts at (480 - 256) / 2 = 112 and ends at 112 + 256 = 368. It
// keeps its own width from the left edge.
TEST_F(MovieTest, AShorterMovieIsCentredAndTheRestCleared) {
  openResults = {NewMovie(512, 256, 10, 1)};
  Play("m");
  EXPECT_EQ(QuadFloat(0, 0), 0.0f);
  EXPECT_EQ(QuadFloat(0, 1), 112.0f);
  EXPECT_EQ(QuadFloat(3, 0), 512.0f);
  EXPECT_EQ(QuadFloat(3, 1), 368.0f);
  Call<Cdecl, void(uint32_t)>(kDrawMovieFrameAt, OpenMovie.Get());
  EXPECT_EQ(std::count(log.begin(), log.end(), "clear"), 1);
  // Widescreen displays always take the full screen.
  memory::Store8(display, 1);
  // The first byte of the display record, set above, is the widescreen flag. The same small movie
  // now starts at the top of the screen, as its height no longer matters.
  openResults = {NewMovie(512, 256, 10, 1)};
  Play("m");
  EXPECT_EQ(QuadFloat(0, 1), 0.0f);
}

// Plays the same movie with three and then four planes per set, to check the block sizes, the slot
// each plane gets and the drawing mode that follows from the alpha plane.
TEST_F(MovieTest, PlanesTakeSlotsInTheTwoBlocks) {
  struct Case {
    uint32_t planes;
    uint32_t headers;
    bool blended;
  } cases[] = {{3, 6, false}, {4, 8, true}};
  for (const Case& k : cases) {
    planes = k.planes;
    registered.clear();
    contiguous.clear();
    openResults = {NewMovie(640, 480, 10, 1)};
    Play("m");
    EXPECT_EQ(registered.size(), k.headers) << k.planes;
    // Slot sizes: 64 x 32 + 1 and 32 x 16 + 1 rounded up to 128.
    const uint32_t L = 2176, C = 640;
    // Luma comes first, then chroma. Two sets need two luma slots, or four when the alpha planes
    // share that block; the red and blue planes take four chroma slots in both cases.
    EXPECT_EQ(contiguous, (std::vector<uint32_t>{(k.planes == 4 ? 4 : 2) * L, 4 * C})) << k.planes;
    const MovieStateRecord& s = *TheMovieState;
    // With alpha, the first set has used luma slots 0 and 1, so the second set's luma is in slot
    // 2. The blue plane of the second set is the last of the four chroma slots.
    EXPECT_EQ(memory::Load32(s.sets[1].textures[0] + 4), MovieLumaBlock.Get() + (k.planes == 4 ? 2 * L : L));
    EXPECT_EQ(memory::Load32(s.sets[1].textures[2] + 4), MovieChromaBlock.Get() + 3 * C);
    EXPECT_EQ(s.info.planes[0][0].pitch, 128u);  // from the lock
    EXPECT_EQ(s.sets[0].sizes[1], C);
    Call<Cdecl, void(float)>(kDrawMovieQuadAt, 1.0f);
    // The draw asks for full opacity, so blending can come from the alpha plane alone.
    EXPECT_EQ(renderStates[59], k.blended ? 1u : 0u) << k.planes;
    // The last entry is the state the draw sets when it has finished, so the movie's own is the
    // one before it.
    EXPECT_EQ(shaderStates[shaderStates.size() - 2], k.blended ? 9 : 8);
    // Without an alpha plane the fourth stage is still unbound from the release that precedes
    // texture creation.
    EXPECT_EQ(stageTextures[3], k.blended ? s.sets[0].textures[3] : 0u);
  }
}

// A track count other than 1 makes the player close the movie and open it again with ids for the
// language. Language 9 has its own list, four others differ in the sixth id, and 3 stands for
// those that fall to the default.
TEST_F(MovieTest, SeveralTracksReopenWithTheLanguagesIds) {
  struct Case {
    int32_t language;
    std::vector<uint32_t> ids;
  } cases[] = {{9, {0, 1, 2, 3, 4, 5}},     {7, {6, 7, 8, 9, 10, 13}}, {12, {6, 7, 8, 9, 10, 11}},
               {16, {6, 7, 8, 9, 10, 12}}, {10, {6, 7, 8, 9, 10, 14}}, {3, {6, 7, 8, 9, 10, 5}}};
  for (const Case& k : cases) {
    opens.clear();
    routes.clear();
    state::LanguageIndex = k.language;
    // Both records are queued because one Play uses two opens. From the second case on, the
    // previous movie is still playing and gets closed as well, before `first` is opened; so
    // `first` is the last entry in `closed`.
    const uint32_t first = NewMovie(640, 480, 10, 2), second = NewMovie(640, 480, 10, 2);
    openResults = {first, second};
    Play("m");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].tracks, k.ids) << k.language;
    EXPECT_EQ(closed.back(), first);
    EXPECT_EQ(OpenMovie.Get(), second);
    // Six routes mean that the first open was given none: routing waits until the track count is
    // known.
    ASSERT_EQ(routes.size(), 6u);
    // The language's own track is routed last and goes to output 2.
    EXPECT_EQ(std::get<1>(routes[5]), k.ids[5]);
    EXPECT_EQ(std::get<2>(routes[5]), (std::vector<uint32_t>{2}));
    EXPECT_EQ(std::get<2>(routes[2]), (std::vector<uint32_t>{4}));
  }
}

// The movie opens, but both blocks fail. The player must then close it exactly once, never give
// the kit its frame buffers and leave no block address behind.
TEST_F(MovieTest, AMovieWithoutTextureMemoryIsClosed) {
  failContiguous = true;
  const uint32_t m = NewMovie(640, 480, 10, 1);
  openResults = {m};
  Play("m");
  EXPECT_EQ(OpenMovie.Get(), 0u);
  EXPECT_EQ(closed, (std::vector<uint32_t>{m}));
  EXPECT_EQ(handedOver, 0u);
  EXPECT_EQ(MovieLumaBlock.Get(), 0u);
  EXPECT_TRUE(LogContains("no memory"));
  EXPECT_EQ(renderStates[58], 0x204u);  // the default states are back
}

// The player's record of names already reported is static and lasts as long as the process, so the
// names here must not be used by another test that fails to open them first. The second half
// checks the frame limit of IsMoviePlaying on a record put straight into OpenMovie.
TEST_F(MovieTest, AMovieThatCannotBeOpenedIsSkippedWithALogLine) {
  Play("missing");
  Play("missing");  // the title asks again every frame: one line for the name
  Play("also gone");
  EXPECT_EQ(OpenMovie.Get(), 0u);
  // The title's own report for a failed open must stay silent, since it would hold the game.
  EXPECT_EQ(ticks, 0);
  int lines = 0;
  for (const std::string& line : LogLines()) lines += line.find("missing cannot be opened") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(LogContains("also gone cannot be opened"));
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kIsMoviePlayingAt)), 0u);
  const uint32_t m = NewMovie(640, 480, 10, 1);
  // Frame 11 of 10 is past the end, while frame 10 of 10 is still playing.
  memory::Store32(m + 12, 11);
  OpenMovie = m;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kIsMoviePlayingAt)), 0u);
  memory::Store32(m + 12, 10);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kIsMoviePlayingAt)), 1u);
}

// Before a decode, the player waits until the GPU is done with the set that is not current. With
// two sets, current 1 waits on set 0 and the reverse; a single set has to wait on itself.
TEST_F(MovieTest, EachFrameWaitsOnTheOtherSetBeforeTheKitDecodes) {
  openResults = {NewMovie(640, 480, 100, 1)};
  Play("m");
  MovieStateRecord& s = *TheMovieState;
  struct Case {
    uint32_t sets, current, waitedSet;
  } cases[] = {{2, 1, 0}, {2, 0, 1}, {1, 0, 0}};
  for (const Case& k : cases) {
    waited.clear();
    // The kit replacement does not switch sets, so the test puts the count and the current index
    // into the record by hand.
    s.info.setCount = k.sets;
    s.info.currentSet = k.current;
    Call<Cdecl, void(uint8_t)>(kUpdateMovieAt, uint8_t(1));
    EXPECT_EQ(waited, (std::vector<uint32_t>{s.sets[k.waitedSet].textures[0]})) << k.sets << " " << k.current;
  }
  // The decoded picture's textures are locked again, so that their next draw uploads them.
  s.info.currentSet = 1;
  // Texture creation has already locked it, so the count is compared with its earlier value rather
  // than with 1.
  const int before = locks[s.sets[1].textures[0]];
  Call<Cdecl, void(uint8_t)>(kUpdateMovieAt, uint8_t(1));
  EXPECT_EQ(locks[s.sets[1].textures[0]], before + 1);
  // A picture not yet due is drawn again and the sets are left alone.
  log.clear();
  waited.clear();
  shouldWait = 1;
  Call<Cdecl, void(uint8_t)>(kUpdateMovieAt, uint8_t(1));
  EXPECT_TRUE(waited.empty());
  // The whole log is compared, so a decode or a step to the next frame would fail here too.
  EXPECT_EQ(log, (std::vector<std::string>{"draw"}));
}

// At frame 5 of 5, argument 1 keeps the movie open and steps on, while argument 0 closes it.
TEST_F(MovieTest, TheLastFrameEndsTheMovieUnlessItLoops) {
  const uint32_t m = NewMovie(640, 480, 5, 1);
  openResults = {m};
  Play("m");
  memory::Store32(m + 12, 5);
  Call<Cdecl, void(uint8_t)>(kUpdateMovieAt, uint8_t(1));
  EXPECT_EQ(log.back(), "next");
  EXPECT_EQ(OpenMovie.Get(), m);
  // The step above moved the frame to 6, so the last frame is stored again for the second half.
  memory::Store32(m + 12, 5);
  Call<Cdecl, void(uint8_t)>(kUpdateMovieAt, uint8_t(0));
  EXPECT_EQ(OpenMovie.Get(), 0u);
  EXPECT_EQ(closed, (std::vector<uint32_t>{m}));
  // The music volume is handed back as part of stopping, which shows that the end goes through
  // StopMovie.
  EXPECT_EQ(log.back(), "music 0.500000");
}

// While the status word at +28 is nonzero, an update reports it once and leaves the gamma level at
// 3. When it returns to 0, the level drops to 0 and a single ramp is sent.
TEST_F(MovieTest, TheGammaHoldEndsOnceTheMovieRunsNormally) {
  const uint32_t m = NewMovie(640, 480, 50, 1);
  openResults = {m};
  Play("m");
  state::GammaLevel = 3;
  memory::Store32(m + 28, 1);
  Call<Cdecl, void(uint8_t)>(kUpdateMovieAt, uint8_t(0));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(state::GammaLevel.Get(), 3);
  memory::Store32(m + 28, 0);
  Call<Cdecl, void(uint8_t)>(kUpdateMovieAt, uint8_t(0));
  EXPECT_EQ(state::GammaLevel.Get(), 0);
  EXPECT_EQ(ramps, (std::vector<uint32_t>{2}));
}

// The second movie has its own slot beside OpenMovie. Number 4 is looked up as an item in a pack,
// and what the lookup returns is passed to the open in place of a path.
TEST_F(MovieTest, TheSecondMovieFollowsTheMusicVolumeAndClosesAtItsEnd) {
  const uint32_t second = NewMovie(320, 240, 3, 1);
  openResults = {second};
  Call<Cdecl, void(uint32_t)>(kOpenSecondMovieAt, 4u);
  EXPECT_EQ(items, (std::vector<std::string>{"frontend/movie4"}));
  EXPECT_EQ(opens[0].name, std::to_string(0x7000));
  EXPECT_EQ(SecondMovie.Get(), second);
  ASSERT_EQ(routes.size(), 4u);
  EXPECT_EQ(std::get<0>(routes[3]), second);
  EXPECT_EQ(std::get<0>(routes[0]), 0u);  // the full-screen slot, empty here
  for (int i = 0; i < 3; ++i) Call<Cdecl, void()>(kUpdateSecondMovieAt);
  // The music setting of 0.5 on the kit's scale is 0.5 * 32768 = 16384.
  EXPECT_EQ(levels.back(), (std::tuple<uint32_t, uint32_t, uint32_t>{second, 0, 16384}));
  EXPECT_EQ(SecondMovie.Get(), second);
  // Each update moves the movie on by one frame, so three of them leave this three-frame movie
  // open at its last frame.
  Call<Cdecl, void()>(kUpdateSecondMovieAt);
  EXPECT_EQ(SecondMovie.Get(), 0u);  // the fourth update found the last frame
  EXPECT_EQ(closed, (std::vector<uint32_t>{second}));
  // A status change ends it too.
  const uint32_t third = NewMovie(320, 240, 30, 1);
  openResults = {third};
  Call<Cdecl, void(uint32_t)>(kOpenSecondMovieAt, 5u);
  // The movie has 30 frames and is nowhere near its end, so the nonzero status is the reason it
  // closes.
  memory::Store32(third + 28, 2);
  Call<Cdecl, void()>(kUpdateSecondMovieAt);
  EXPECT_EQ(SecondMovie.Get(), 0u);
  // Closing with the slot already empty does nothing: the count stays at the two movies closed
  // before.
  Call<Cdecl, void()>(kCloseSecondMovieAt);
  EXPECT_EQ(closed.size(), 2u);
}

TEST_F(MovieTest, MovieVolumeGoesToTheSixTracks) {
  const uint32_t m = NewMovie(640, 480, 5, 1);
  openResults = {m};
  Play("m");
  levels.clear();
  // 0.25 on the kit's scale is 8192, and it is sent to ids 0 to 5 even though this movie reports
  // one track.
  Call<Cdecl, void(float)>(kSetMovieVolumeAt, 0.25f);
  ASSERT_EQ(levels.size(), 6u);
  EXPECT_EQ(levels[5], (std::tuple<uint32_t, uint32_t, uint32_t>{m, 5, 8192}));
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kMovieMemoryAllocAt, 32u)) != 0xFFFFFFFFu, true);
  // Takes the place of the allocator from SetUp, so the same request now fails and must come back
  // as all bits set instead of null.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [](uint32_t, uint32_t) { return 0u; });
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kMovieMemoryAllocAt, 32u)), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace platform
