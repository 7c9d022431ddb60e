/*
 * Runs the loading display's guest code with the routines it calls replaced by fakes that write
 * each call down as a line of text, so a test compares whole sequences of calls in order. One
 * fixture fakes text and frames, a second adds the packs, resources and thread creation of the
 * full start, and a third runs the drawing loop on a real host thread or on the test's own. Guest
 * globals such as LoadingActive and LoadingPlainScreen carry state from one call to the next, so
 * tests that start more than once set them again between rounds. Constants the guest code reads
 * from its data are planted first, with values that make the expected results easy to work out.
 */
#include "title/main/loading.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <map>
#include <memory>
#include <mutex>
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/main/frame.h"
#include "title/main/session.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// Guest entry addresses. The address carries no signature: each Call spells out the convention and
// argument types itself, so they must agree with the routine at every place of use.
constexpr uint32_t kStartAt = 0x206D6;
constexpr uint32_t kStopAt = 0x1FA72;
constexpr uint32_t kOverlayAt = 0x1F0DC;
constexpr uint32_t kReportAt = 0x1FC62;
constexpr uint32_t kDrawFramesAt = 0x1FCEB;

// The error screen draws in a loop that does not return. The fake that ends a frame throws this
// after a set number of frames, which unwinds through the routine and gives control back to the
// test.
struct ErrorScreenShown {};

// One recorded call, printed.
__attribute__((format(printf, 1, 2))) std::string LoadingCall(const char* format, ...) {
  // vsnprintf cuts a longer line at 127 characters without failing, so a recorded call has to stay
  // below that for its last arguments to be compared.
  char line[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

// The common ground of the tests: the text and frame routines as recording fakes on a 640 by 480
// screen, and the caption. A test may install another fake at the same address after SetUp, and
// that one then answers instead.
class LoadingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    // The limit of the caption's fade, and below it the step it grows by each time the overlay is
    // drawn: from 0 the first call gives 8, and from 124 the sum 132 is held at 128.
    PlantF32(0x1B4E60, 128.0f);
    PlantF32(0x1B4E5C, 8.0f);
    caption = AllocWide(u"Loading...");
    // The overlay takes its font from this global, so the planted value comes back as 0xf0c040 in
    // the style and measure lines.
    PlantU32(0x2C3004, kCaptionFont);
    // Text drawing: each call is recorded with what it is handed, and the counts of characters drawn.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(
        0x3D555, [this](uint32_t font, uint32_t layer, uint32_t colour, int32_t flag) {
          Record(LoadingCall("style %#x %u %#x %d", font, layer, colour, flag));
        });
    Fake<Cdecl, void(uint32_t, int32_t, float)>(0x3D59B, [this](uint32_t colour, int32_t b, float flag) {
      Record(LoadingCall("font %#x %d %g", colour, b, double(flag)));
    });
    // Ten units for each character handed in, so the ten characters of the caption measure 100 and
    // the centred left edge is (640 - 100) / 2 = 270.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D605, [this](uint32_t font, uint32_t text, int32_t n) {
      Record(LoadingCall("measure %#x %s %d", font, TextName(text), n));
      return 10 * n;
    });
    // The line height: three lines of 20 up from 480 put the caption at 420.
    Fake<Cdecl, int32_t()>(0x3D986, [] { return 20; });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3DA52, [this](int32_t x, int32_t y, uint32_t text, int32_t n) {
      Record(LoadingCall("draw %d %d %s %d", x, y, TextName(text), n));
      // The counts are kept outside the text lock, so read them while no drawing thread runs.
      drawnCounts.push_back(n);
    });
    Fake<Cdecl, void()>(0x140307, [this] { Record("queue"); });
    // Every key yields the same string, so a tip or an error message is also named "caption" in
    // the records; the key in the lookup line tells them apart.
    Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [this](uint32_t key) {
      Record(LoadingCall("lookup %#x", key));
      return caption;
    });
    // Counts UTF-16 units up to the terminating zero, which gives 10 for "Loading...", the length
    // the overlay then measures and shortens.
    Fake<Cdecl, uint32_t(uint32_t)>(0x3A29E, [](uint32_t s) {
      uint32_t n = 0;
      while (memory::Load16(s + 2 * n) != 0) ++n;
      return n;
    });
    Fake<Cdecl, int32_t()>(0x68E32, [] { return 480; });
    Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 640; });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A790, [this](uint32_t colour, uint32_t flag) {
      Record(LoadingCall("begin %#x %u", colour, flag));
      // Counted apart from the text, and atomically, because the frames may be begun by the
      // drawing thread while the test's thread reads the number.
      ++frames;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A7B9, [this](uint32_t a, uint32_t b) { Record(LoadingCall("end %u %u", a, b)); });
  }
  static constexpr uint32_t kCaptionFont = 0x00F0C040;
  // Fakes run on whichever thread calls them, so the drawing thread and the test's thread can both
  // append here; the lock keeps the vector whole.
  void Record(const std::string& line) {
    std::lock_guard lock(textLock);
    text.push_back(line);
  }
  // Takes the lines and leaves the list empty, so each call returns what was recorded since the
  // one before. A test can call it just to drop the lines of a preparation step.
  std::vector<std::string> Text() {
    std::lock_guard lock(textLock);
    return std::exchange(text, {});
  }
  const char* TextName(uint32_t t) const { return t == caption ? "caption" : "other"; }
  uint32_t AllocWide(const std::u16string& text) {
    const uint32_t at = Alloc(uint32_t(2 * (text.size() + 1)));
    // The loop runs one past the last character on purpose: that pass writes the terminating zero,
    // for which the allocation holds one extra unit.
    for (size_t i = 0; i <= text.size(); ++i) memory::Store16(at + uint32_t(2 * i), i < text.size() ? text[i] : 0);
    return at;
  }
  uint32_t caption = 0;
  std::mutex textLock;
  std::vector<std::string> text;
  std::vector<int32_t> drawnCounts;
  std::atomic<int> frames{0};
};

// The count drawn is 7 + (frames / 20) % 3, frames being counted from FrameCountdownStart. For 99
// that is 99 / 20 = 4, 4 % 3 = 1, so 8 characters; at 60 the run starts over with 7.
TEST_F(LoadingTest, CaptionDotsRunEveryTwentyFrames) {
  FrameCountdownStart = 1000;
  for (int32_t k : {0, 20, 40, 60, 99}) {
    FrameCounter = 1000 + k;
    // One step of 8 brings 120 to the limit 128, the 0x80 at the top of the font colour
    // 0x80005e6c. Setting it in each round makes the rounds independent of each other.
    LoadingCaptionFade = 120.0f;
    Call<Cdecl, void(uint8_t)>(kOverlayAt, 1);
    // Centred: (640 - 10 x 10) / 2 across, 480 - 3 x 20 down; the colour's top byte the fade 128.
    const std::string drawn = "draw 270 420 caption " + std::to_string(drawnCounts.back());
    // The draw line is built from the count just recorded, so this checks position and order; the
    // counts themselves are checked after the loop. The text is measured with all ten characters,
    // which keeps the caption in place while its dots run.
    EXPECT_EQ(Text(), (std::vector<std::string>{"style 0xf0c040 5 0x80808080 -1", "lookup 0x1b4e4c",
                                                "font 0x80005e6c -1 0", "measure 0xf0c040 caption 10", drawn, "queue"}))
        << k;
  }
  // "Loading..." is ten characters, its last three the dots.
  EXPECT_EQ(drawnCounts, (std::vector<int32_t>{7, 8, 9, 7, 8}));
}

TEST_F(LoadingTest, CaptionFadeStepsToItsLimit) {
  // An ordinary step, a step that would pass the limit (124 + 8 = 132), and a start already above
  // it, which is brought down to 128 rather than left alone.
  struct Case {
    float before, after;
  } cases[] = {{0.0f, 8.0f}, {124.0f, 128.0f}, {200.0f, 128.0f}};
  for (const Case& k : cases) {
    LoadingCaptionFade = k.before;
    Call<Cdecl, void(uint8_t)>(kOverlayAt, 1);
    EXPECT_EQ(LoadingCaptionFade.Get(), k.after) << k.before;
  }
}

// With a frame open on entry, that frame is ended before the first of the eight is begun, and a
// new one is begun after the last. The caller thus gets back an open frame, as it had before.
TEST_F(LoadingTest, DrawLoadingFramesDrawsEightAndReopensTheFrame) {
  FrameCountdownStart = 500;
  // With the counter equal to its start, the caption is in its first step of twenty frames, so all
  // eight frames draw 7 characters.
  FrameCounter = 500;
  Call<Cdecl, void(uint8_t, uint32_t)>(kDrawFramesAt, 1, 1);
  std::vector<std::string> expected = {"end 0 1"};
  for (int i = 0; i < 8; ++i)
    expected.insert(expected.end(), {"begin 0x80000000 0", "style 0xf0c040 5 0x80808080 -1", "lookup 0x1b4e4c",
                                     "font 0x80005e6c -1 0", "measure 0xf0c040 caption 10", "draw 270 420 caption 7",
                                     "queue", "end 0 1"});
  expected.push_back("begin 0x80000000 0");
  EXPECT_EQ(Text(), expected);
  // Eight frames drawn and the one reopened for the caller.
  EXPECT_EQ(frames.load(), 9);
  EXPECT_EQ(drawnCounts.size(), 8u);
  // All eight captions carry the alpha 0x80 in their colour, so the fade is at its limit from the
  // first frame here and does not climb from 0.
  EXPECT_EQ(LoadingCaptionFade.Get(), 128.0f);
}

// Colour 0x80C06020 splits into alpha 128, red 192, green 96 and blue 32. With the factors 0.5 and
// 2 these become 96, 48 and 16 for red, green and blue and 256 for alpha, and they are handed over
// in the order blue, green, red, alpha.
TEST_F(LoadingTest, TheLogoIsOneQuadInTheColoursByteOrderBetweenItsStates) {
  PlantF32(0x1B4E84, 0.5f);   // colour factor
  PlantF32(0x1B4E88, 2.0f);   // alpha factor
  PlantF32(0x1B49F8, 0.25f);  // depth
  LoadingLogoWidth = 200;
  LoadingLogoHeight = 100;
  LoadingLogoTexture = 0x00ABC000;
  LoadingLogoPalette = 0x00DEF000;
  const uint32_t info = Alloc(32);
  // Two different factors, so that exchanging the axes would change the result. They scale the
  // position but not the logo's size: the right edge is -660 + 200 = -460, not -660 + 600.
  memory::Store32(info + 20, 3);  // horizontal supersample factor
  memory::Store32(info + 24, 5);  // vertical
  std::vector<std::string> calls;
  Fake<Cdecl, uint32_t()>(0x140182, [info] { return info; });
  // An odd height shows the integer division: 5 x 481 = 2405, halved to 1202, so Y is -150 - 1202
  // = -1352.
  Fake<Cdecl, int32_t()>(0x13FD02, [] { return 481; });
  // The smallest power of two not below the size. The texture coordinates run to these extents,
  // 256 for a width of 200 and 128 for a height of 100, while the quad keeps the logo's own size.
  Fake<Cdecl, double(int32_t)>(0x140447, [](int32_t size) {
    int32_t rounded = 1;
    while (rounded < size) rounded *= 2;
    return double(rounded);
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [&](uint32_t state, uint32_t value) {
    calls.push_back(LoadingCall("state %u %#x", state, value));
  });
  Fake<Cdecl, void(uint32_t)>(0x1407A4, [&](uint32_t program) {
    calls.push_back(LoadingCall("program %u", program));
  });
  Fake<Cdecl, void()>(0x1408DF, [&] { calls.push_back(LoadingCall("device info")); });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [&](uint32_t stage, uint32_t texture, uint32_t palette) {
    calls.push_back(LoadingCall("texture %u %#x %#x", stage, texture, palette));
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [&](uint32_t stage, uint32_t state, uint32_t value) {
    calls.push_back(LoadingCall("stage %u %u %u", stage, state, value));
  });
  Fake<Stdcall, void(uint32_t)>(0x17D170, [&](uint32_t primitive) {
    calls.push_back(LoadingCall("begin %u", primitive));
  });
  Fake<Stdcall, void()>(0x17D1B0, [&] { calls.push_back(LoadingCall("end")); });
  // Each corner's texture coordinates are set before its position, so the order of the data2 and
  // data4 lines matters as much as their values.
  Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [&](uint32_t reg, float a, float b) {
    calls.push_back(LoadingCall("data2 %u %g %g", reg, double(a), double(b)));
  });
  Fake<Stdcall, void(uint32_t, float, float, float, float)>(
      0x17D110, [&](uint32_t reg, float a, float b, float cc, float d) {
        calls.push_back(LoadingCall("data4 %u %g %g %g %g", reg, double(a), double(b), double(cc), double(d)));
      });
  Call<Cdecl, void(int32_t, int32_t, uint32_t)>(0x1F777, 100, -30, 0x80C06020u);
  // X = 100 * 3 - (3 * 640) / 2 = -660, Y = -30 * 5 - (5 * 481) / 2 = -1352; the logo's
  // texture extents 256 and 128, its size 200 by 100.
  const std::vector<std::string> expected = {
      "state 59 0x1", "state 62 0x302", "state 63 0x303", "state 74 0x8006", "state 64 0x1",
      "program 2", "device info", "texture 0 0xabc000 0xdef000", "stage 0 4 1", "stage 0 3 1", "begin 8",
      "data4 2 16 48 96 256",  // blue, green, red times 0.5, alpha times 2
      "data2 1 0 0", "data4 0 -660 -1352 0.25 1",
      "data2 1 256 0", "data4 0 -460 -1352 0.25 1",
      "data2 1 256 128", "data4 0 -460 -1252 0.25 1",
      "data2 1 0 128", "data4 0 -660 -1252 0.25 1",
      "end", "stage 0 4 2", "stage 0 3 2", "state 59 0", "state 64 0x1"};
  EXPECT_EQ(calls, expected);
  // The stdcall fakes remove their own arguments and the cdecl ones leave that to the caller. A
  // stack pointer back at its start shows that the routine agrees with them on every call.
  EXPECT_EQ(c.esp, kStackTop);
}

// ReadFailureCount goes up with each unforced report. Up to 10 the routine returns without locking
// or drawing; at 11 it takes the drawing mutex once and stays in its drawing loop.
TEST_F(LoadingTest, TenReadFailuresAreToleratedAndTheEleventhShowsTheErrorForGood) {
  int locks = 0;
  Fake<Cdecl, void()>(0x14041B, [&] { ++locks; });
  // Tells the routine whether a frame is open. With 0 the records start directly with a begin; the
  // forced case below answers 1 and gets an end first.
  Fake<Cdecl, int32_t()>(0x3A547, [] { return 0; });
  // The wrapped text is checked here in place and not recorded, which is why the expected lines go
  // from the lookup straight to the queue.
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
      0x3DA57, [this](int32_t x, int32_t y, uint32_t t, int32_t wrap, int32_t lo, int32_t hi, int32_t step) {
        EXPECT_EQ(t, caption);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 100);
        EXPECT_EQ(wrap, 500);
        EXPECT_EQ(lo, -100);
        EXPECT_EQ(hi, 580);
        EXPECT_EQ(step, 21);
      });
  int shown = 0;
  // Takes the place of the fixture's fake for the frame's end. The third end throws, so exactly
  // three full rounds of the loop are in the records.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A7B9, [&](uint32_t a, uint32_t b) {
    Record(LoadingCall("end %u %u", a, b));
    if (++shown == 3) throw ErrorScreenShown{};
  });
  for (int i = 0; i < 10; ++i) Call<Cdecl, void(uint8_t, uint32_t)>(kReportAt, 0, 0);
  // Neither the lock nor a line of text has been used by the first ten reports, so a tolerated
  // failure leaves the screen as it was.
  EXPECT_EQ(locks, 0);
  EXPECT_TRUE(Text().empty());
  EXPECT_THROW((Call<Cdecl, void(uint8_t, uint32_t)>(kReportAt, 0, 0)), ErrorScreenShown);
  // The lock was taken before the loop and not once per frame: three frames, one lock.
  EXPECT_EQ(locks, 1);
  // No frame open: the error screen drawn again and again, in the caption's font.
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i)
    expected.insert(expected.end(), {"begin 0x80000000 0", "style 0xf0c040 6 0x80808080 -1", "lookup 0x1b4e8c",
                                     "queue", "end 0 1"});
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(ReadFailureCount.Get(), 11);
}

// The force argument bypasses the count: the first report already shows the error. The lock is
// recorded here to show that it comes before the open frame is ended.
TEST_F(LoadingTest, AForcedReadFailureShowsTheErrorAtOnce) {
  Fake<Cdecl, void()>(0x14041B, [this] { Record("lock"); });
  Fake<Cdecl, int32_t()>(0x3A547, [] { return 1; });
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
      0x3DA57, [this](int32_t x, int32_t y, uint32_t t, int32_t wrap, int32_t lo, int32_t hi, int32_t step) {
        Record(LoadingCall("wtext %d %d %s %d %d %d %d", x, y, TextName(t), wrap, lo, hi, step));
      });
  int ends = 0;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A7B9, [&](uint32_t a, uint32_t b) {
    Record(LoadingCall("end %u %u", a, b));
    // The first end closes the frame that was open on entry and the second closes the first error
    // frame, so one round of the loop is seen.
    if (++ends == 2) throw ErrorScreenShown{};
  });
  EXPECT_THROW((Call<Cdecl, void(uint8_t, uint32_t)>(kReportAt, 1, 0)), ErrorScreenShown);
  // The open frame is ended first.
  EXPECT_EQ(Text(), (std::vector<std::string>{"lock", "end 0 1", "begin 0x80000000 0", "style 0xf0c040 6 0x80808080 -1",
                                              "lookup 0x1b4e8c", "wtext 100 100 caption 500 -100 580 21", "queue",
                                              "end 0 1"}));
}

// x above 150 chooses preset B. Within the band the blend is ((127 - y) / 127) squared, which is 0
// at y = 127; outside it the blend is 1. The cases sit on both sides of each limit: 150 and 151
// for the preset, sums of 80 and 81 away from 255 for the band.
TEST_F(LoadingTest, RightStickPicksThePresetAndTheBlend) {
  PlantF32(0x1B4F04, 1.0f / 127.0f);
  struct Case {
    uint8_t x, y;
    bool presetB;
    double t;
  } cases[] = {{128, 127, false, 0.0}, {151, 127, true, 0.0}, {150, 127, false, 0.0}, {255, 255, true, 1.0},
               {0, 0, false, 1.0},
               // |X + Y - 255| up to 80 blends; beyond it the second point is taken whole.
               {208, 127, true, 0.0}, {209, 127, true, 1.0}, {48, 127, false, 0.0}, {47, 127, false, 1.0}};
  // This calls the host function directly, not through a guest address; c is the guest context it
  // asks for.
  for (const Case& k : cases) {
    const LoadingStickTarget r = LoadingStick(c, k.x, k.y);
    EXPECT_EQ(r.presetB, k.presetB) << int(k.x) << "," << int(k.y);
    EXPECT_EQ(r.t, k.t) << int(k.x) << "," << int(k.y);
  }
}

// The full screen's preparation with its packs faked; the flag model cannot be allocated.
class LoadingScreenTest : public LoadingTest {
 protected:
  void SetUp() override {
    LoadingTest::SetUp();
    // Selects the full screen, whose start goes through the packs; the fixture with the real
    // thread selects the plain one for its starts.
    LoadingPlainScreen = 0;
    // From -1 the first start that needs a numbered background takes number 0.
    LoadingLastBackground = -1;
    // Nothing is written to the buffer; only its address is kept under the format's address. Later
    // fakes recognise a formatted name by where it lies, not by its characters.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(libs::kSprintfAddress, [this](uint32_t out, uint32_t format, int32_t v) {
      formatted[format] = out;
      Record(LoadingCall("sprintf %#x %#x", format, uint32_t(v)));
      return 0;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x162890, [this](uint32_t s) {
      Record(LoadingCall("strlen %s", BufferName(s)));
      // The length is set by the test and does not depend on the buffer, since the formatting is
      // faked. The default 4 is short enough for the level's own pack to be tried.
      return nameLength;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53835, [this](uint32_t name) {
      Record(LoadingCall("load %s", BufferName(name)));
      // 0 unless a test sets it, which stands for a level without a pack of its own, and the start
      // then goes on to a numbered background.
      return levelPack;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      packs.push_back(name);
      Record(LoadingCall("load by name %#x", name));
      // Each load gives a new address, kept in order of loading, so that PackName can tell the
      // unloads of the first and the second pack apart.
      loaded.push_back(Alloc(16));
      return loaded.back();
    });
    // Each item carries distinct resources: texture +8, palette +16, vertex buffer +80, index buffer +84.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t flag) {
      EXPECT_EQ(flag, 1u);
      items.push_back({pack, item});
      const uint32_t at = Alloc(96), n = uint32_t(items.size());
      memory::Store16(at, uint16_t(200 + n));
      memory::Store16(at + 2, uint16_t(100 + n));
      memory::Store32(at + 8, 0xB00 + n);
      memory::Store32(at + 16, 0xC00 + n);
      memory::Store32(at + 80, 0xD00 + n);
      memory::Store32(at + 84, 0xE00 + n);
      return at;
    });
    Fake<Cdecl, void(uint32_t)>(0x53225, [this](uint32_t pack) { Record(LoadingCall("unload %s", PackName(pack))); });
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kAddRefResourceAt, [this](uint32_t r) {
      Record(LoadingCall("addref %#x", r));
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CD40, [this](uint32_t size) {
      Record(LoadingCall("create palette %u", size));
      // New palettes count up from 0xf01. They differ from the 0xc00 values of the packs'
      // palettes, so a global holding a copy cannot be mistaken for one holding the original.
      return 0xF00 + ++palettes;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CDA0, [this](uint32_t palette, uint32_t flags) {
      Record(LoadingCall("lock palette %#x %#x", palette, flags));
      return 0x40000 + palette;  // never dereferenced: the copy is faked
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x162920, [this](uint32_t d, uint32_t from, uint32_t n) {
      Record(LoadingCall("copy %#x %#x %u", d, from, n));
      return d;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
    // Returns no memory for the flag's model of 1008 bytes. The start has to carry on without it
    // and leave LoadingModel at 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      Record(LoadingCall("alloc %u", size));
      return 0u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1C2, [this](uint32_t to, uint32_t from) {
      Record(LoadingCall("wcopy %#x %s", to, TextName(from)));
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(libs::kCreateMutexAt, [this](uint32_t a, uint32_t owned, uint32_t name) {
      Record(LoadingCall("mutex %u %u %u", a, owned, name));
      return 0x40u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x557C8, [this](uint32_t size, uint32_t tag, uint32_t flags) {
      Record(LoadingCall("memalloc %u %#x %u", size, tag, flags));
      // The block is remembered so that handing it over and freeing it can be recognised by
      // address.
      scratch = Alloc(size);
      return scratch;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3D99F, [this](uint32_t buffer, uint32_t size) {
      // The test for 0 is needed because scratch is itself 0 until the allocation; a null buffer
      // must print as 0 and not as the buffer.
      Record(LoadingCall("scratch %s %u", buffer == scratch && buffer != 0 ? "buffer" : buffer == 0 ? "0" : "other", size));
    });
    // Only a handle is returned and nothing runs, so the state byte stays as the start left it.
    // The handles begin at 0x101.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kCreateThreadAt, [this](uint32_t a, uint32_t stack, uint32_t start, uint32_t parameter, uint32_t flags, uint32_t id) {
          Record(LoadingCall("thread %u %#x %#x %u %u %u", a, stack, start, parameter, flags, id));
          return uint32_t(0x100 + ++threads);
        });
    Fake<Stdcall, uint32_t(uint32_t, int32_t)>(libs::kSetThreadPriorityAt, [this](uint32_t h, int32_t p) {
      Record(LoadingCall("priority %#x %d", h, p));
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kCloseHandleAt, [this](uint32_t h) {
      Record(LoadingCall("close %#x", h));
      return 1u;
    });
  }
  const char* BufferName(uint32_t s) {
    return s == formatted[0x1B4F98] ? "level pack name" : "other";
  }
  const char* PackName(uint32_t p) {
    // levelPack is 0 by default, so without the first test a null pack would be named as the
    // level's.
    if (p != 0 && p == levelPack) return "level pack";
    for (size_t i = 0; i < loaded.size(); ++i)
      if (loaded[i] == p) return i == 0 ? "first" : "second";
    return "other";
  }
  std::map<uint32_t, uint32_t> formatted;  // format string -> buffer written
  std::vector<uint32_t> loaded;
  uint32_t nameLength = 4, levelPack = 0, scratch = 0, palettes = 0;
  std::vector<uint32_t> packs;
  std::vector<std::pair<uint32_t, uint32_t>> items;  // (pack name, item name) of each lookup
  int threads = 0;
};

// Each round compares the new tip with the one before it and checks the range 1 to 20.
TEST_F(LoadingScreenTest, NoTipTwiceInARow) {
  for (int run = 0; run < 40; ++run) {
    const int32_t before = LoadingLastTip;
    // A start is ignored while the display is active, so the flag is cleared by hand; without this
    // only the first round would pick a tip.
    LoadingActive = 0;
    Call<Cdecl, void()>(kStartAt);
    // The tip's key is formatted with its number, looked up and copied into the tip buffer.
    const std::vector<std::string> t = Text();
    // Stops the test here if lines are missing, because the checks below index the first three.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], LoadingCall("sprintf 0x1b4fa4 %#x", uint32_t(LoadingLastTip.Get()))) << run;
    EXPECT_EQ(t[1], LoadingCall("lookup %#x", formatted.at(0x1B4FA4))) << run;
    EXPECT_EQ(t[2], "wcopy 0x2ae110 caption") << run;
    EXPECT_NE(LoadingLastTip.Get(), before) << run;
    EXPECT_GE(LoadingLastTip.Get(), 1);
    EXPECT_LE(LoadingLastTip.Get(), 20);
  }
  EXPECT_EQ(LoadingStartCount.Get(), 40);
  EXPECT_EQ(LoadingModel.Get(), 0u);  // no memory for the flag: the screen goes on without it
}

// The level's own pack is tried first and is not there, so the numbered background follows. The
// whole start is then compared as one list, since its order carries several rules.
TEST_F(LoadingScreenTest, TheFirstNumberedBackgroundIsTheFixedOne) {
  Call<Cdecl, void()>(kStartAt);
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0], 0x1B4F8Cu);
  EXPECT_EQ(packs[1], 0x1B4F6Cu);
  EXPECT_EQ(LoadingLastBackground.Get(), 0);
  // The mesh and the texture of the background pack and the logo of the fixed one, by name.
  const std::vector<std::pair<uint32_t, uint32_t>> looked = {{0x1B4F8C, 0x1B4F60}, {0x1B4F8C, 0x1B4F54}, {0x1B4F6C, 0x1B4F48}};
  EXPECT_EQ(items, looked);
  // Items 1 to 3: the mesh's buffers, the texture and the logo, and the copies of their palettes.
  const std::vector<std::string> expected = {
      LoadingCall("sprintf 0x1b4fa4 %#x", uint32_t(LoadingLastTip.Get())), LoadingCall("lookup %#x", formatted.at(0x1B4FA4)),
      "wcopy 0x2ae110 caption", "sprintf 0x1b4f98 0x2c44d9", "strlen level pack name", "load level pack name",
      "load by name 0x1b4f8c", "lookup 0x1b4e4c", "wcopy 0x2ae210 caption", "load by name 0x1b4f6c",
      "addref 0xd01", "addref 0xe01", "addref 0xb02", "addref 0xb03",
      "lock palette 0xc02 0xa0", "create palette 0", "lock palette 0xf01 0", "copy 0x40f01 0x40c02 1024",
      "lock palette 0xc03 0xa0", "create palette 0", "lock palette 0xf02 0", "copy 0x40f02 0x40c03 1024",
      "alloc 1008", "unload first", "unload second", "mutex 0 0 0", "memalloc 256 0x1b4f20 1", "scratch buffer 128",
      "thread 0 0x2000 0x20071 0 0 0", "priority 0x101 2"};
  // The order keeps the resources alive: references to the buffers and textures are taken and the
  // palettes copied before either pack is unloaded. Mutex and scratch buffer exist before the
  // thread is created, so it finds them from its first frame.
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(LoadingLogoTexture.Get(), 0xB03u);
  // The copy 0xf02 and not the pack's own 0xc03, because the pack is unloaded during the start.
  EXPECT_EQ(LoadingLogoPalette.Get(), 0xF02u);
  EXPECT_EQ(LoadingLogoWidth.Get(), 203);
  EXPECT_EQ(LoadingLogoHeight.Get(), 103);
}

TEST_F(LoadingScreenTest, TheLevelsOwnBackgroundIsLookedUpByItsName) {
  // A formatted name of 12 characters is tried; one of 13 goes to the numbered backgrounds.
  for (uint32_t length : {12u, 13u}) {
    // Each round is a start of its own: the active flag would make the second one do nothing, and
    // the lists would still hold the first round's packs and items.
    LoadingActive = 0;
    packs.clear();
    items.clear();
    loaded.clear();
    nameLength = length;
    // A level pack is ready in both rounds, so in the second one it is the length alone that sends
    // the start to the numbered backgrounds.
    levelPack = Alloc(16);
    Call<Cdecl, void()>(kStartAt);
    const std::vector<std::string> t = Text();
    const bool tried = std::find(t.begin(), t.end(), "load level pack name") != t.end();
    // At 13 characters the load is not even attempted; the name is formatted and measured, and
    // then passed over.
    EXPECT_EQ(tried, length == 12) << length;
    if (length == 12) {
      ASSERT_EQ(packs, std::vector<uint32_t>{0x1B4F6Cu}) << "only the logo's pack is loaded by name";
      const std::vector<std::pair<uint32_t, uint32_t>> looked = {{formatted.at(0x1B4F98), 0x1B4F60}, {formatted.at(0x1B4F98), 0x1B4F54}, {0x1B4F6C, 0x1B4F48}};
      EXPECT_EQ(items, looked);
      // The level's pack is given back like a numbered one once the resources have been taken from
      // it.
      EXPECT_NE(std::find(t.begin(), t.end(), "unload level pack"), t.end());
    } else {
      EXPECT_EQ(packs, (std::vector<uint32_t>{0x1B4F8Cu, 0x1B4F6Cu}));
    }
  }
}

// LoadingActive is set by the first start and makes the second return early. The state is still 0,
// running, because the fake thread does not execute anything.
TEST_F(LoadingScreenTest, TwoStartsMakeOneThread) {
  Call<Cdecl, void()>(kStartAt);
  Call<Cdecl, void()>(kStartAt);
  EXPECT_EQ(threads, 1);
  EXPECT_EQ(LoadingActive.Get(), 1);
  EXPECT_EQ(LoadingThreadState.Get(), 0);
}

// A stop normally waits for the thread to report state 2. With no thread to do so that wait would
// not end, so coming back from the stop at all is the main thing checked here.
TEST_F(LoadingScreenTest, AFailedThreadStartLetsTheStopReturn) {
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kCreateThreadAt, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0u; });
  Fake<Cdecl, void(uint32_t)>(0x5582A, [this](uint32_t block) { Record(block == scratch ? "free buffer" : "free other"); });
  Call<Cdecl, void()>(kStartAt);
  // Drops the lines of the start, leaving only those of the stop to compare.
  Text();
  Call<Cdecl, void()>(kStopAt);
  // The text code is told to let go of the buffer before the buffer is freed, so it does not keep
  // a pointer to freed memory.
  EXPECT_EQ(Text(), (std::vector<std::string>{"scratch 0 0", "free buffer"}));
  EXPECT_EQ(LoadingActive.Get(), 0);
  EXPECT_EQ(LoadingScratchBuffer.Get(), 0u);
}

// The drawing thread for real: a host thread with its own guest context and stack, and
// host mutexes behind the drawing-mutex handles.
class LoadingThreadTest : public LoadingTest {
 protected:
  // Handles are a base plus a count from 1. CloseHandle tells the two kinds apart by value alone,
  // which works for up to 1024 threads, the last of them being 0x900.
  static constexpr uint32_t kThreadHandleBase = 0x500;
  static constexpr uint32_t kMutexHandleBase = 0x900;
  void SetUp() override {
    LoadingTest::SetUp();
    // The plain screen needs no packs, and this fixture has no fakes for them. A test that wants
    // the full drawing sets up its resources itself.
    LoadingPlainScreen = 1;
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kCreateThreadAt, [this](uint32_t, uint32_t stack, uint32_t start, uint32_t parameter, uint32_t, uint32_t) {
          // The guest stack: the size asked for plus 0x4000 bytes of room. Stacks grow down, so
          // the start is near the block's end, 16 bytes below it.
          const uint32_t top = Alloc(stack + 0x4000) + stack + 0x4000 - 16;
          // Start, parameter and top are captured by value because the thread goes on after this
          // fake has returned and its locals are gone.
          threads.emplace_back([start, parameter, top] {
            X86Context tc{};
            tc.esp = top;
            EXPECT_EQ((guest::CallAt<Stdcall, uint32_t(uint32_t)>(tc, start, parameter)), 0u);
            // The thread routine is stdcall and removes its one parameter, so the stack pointer
            // must be back where it was before the call.
            EXPECT_EQ(tc.esp, top);
          });
          // The size is read after the thread was added, so the first handle is 0x501; closing
          // subtracts 1 again to find the index.
          return kThreadHandleBase + uint32_t(threads.size());
        });
    Fake<Stdcall, uint32_t(uint32_t, int32_t)>(libs::kSetThreadPriorityAt, [](uint32_t, int32_t p) {
      EXPECT_EQ(p, 2);
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(libs::kCreateMutexAt, [this](uint32_t, uint32_t owned, uint32_t) {
      EXPECT_EQ(owned, 0u);
      std::lock_guard lock(mutexesLock);
      mutexes.push_back(std::make_unique<std::mutex>());
      return kMutexHandleBase + uint32_t(mutexes.size());
    });
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kCloseHandleAt, [this](uint32_t h) {
      // Thread handles lie below the mutex base, so anything above it is a drawing mutex. The host
      // mutex itself is kept, as only the handle's life is being counted.
      if (h > kMutexHandleBase) {
        ++mutexCloses;
        return 1u;
      }
      // Closing a thread's handle joins the host thread, so the close returns only once that
      // thread has finished.
      threads.at(h - kThreadHandleBase - 1).join();
      ++threadCloses;
      return 1u;
    });
    Fake<Stdcall, void(uint32_t)>(libs::kSleepAt, [](uint32_t ms) {
      EXPECT_EQ(ms, 13u);
      // Checks the 13 ms that are asked for but sleeps 1, so that a hundred rounds do not take
      // long.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The handle is read from the global at each lock and unlock, as the current start's mutex is
    // a different one each time. Locking and unlocking must come in pairs on the same thread, as
    // std::mutex requires.
    Fake<Cdecl, void()>(0x14041B, [this] { Mutex(LoadingDrawMutex).lock(); });
    Fake<Cdecl, void()>(0x140429, [this] { Mutex(LoadingDrawMutex).unlock(); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x557C8, [this](uint32_t size, uint32_t, uint32_t) {
      scratchBlock = Alloc(size);
      return scratchBlock.load();
    });
    Fake<Cdecl, void(uint32_t)>(0x5582A, [this](uint32_t block) {
      EXPECT_EQ(block, scratchBlock.load());
      ++scratchFrees;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3D99F, [this](uint32_t buffer, uint32_t size) {
      // Handed over at the start, taken back by the stop.
      EXPECT_EQ(buffer, scratchSets % 2 == 0 ? scratchBlock.load() : 0u);
      EXPECT_EQ(size, scratchSets % 2 == 0 ? 128u : 0u);
      ++scratchSets;
    });
    // The thread's end: the current level name against the plain level's; another level resets the gamma with 2.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x1630B0, [](uint32_t a, uint32_t b) {
      EXPECT_EQ(a, 0x2C44D9u);
      EXPECT_EQ(b, 0x1B4EF8u);
      return 1;
    });
    Fake<Cdecl, void(int32_t)>(0x3A06C, [this](int32_t word) {
      EXPECT_EQ(word, 2);
      ++gammaResets;
    });
    // The view set-up's maths: the thread's view looks along (0, 1, 0) from x = 0 at scale 1.
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
        0x38CF2, [](uint32_t m, float px, float, float, float dx, float dy, float dz, float scale) {
          EXPECT_EQ(px, 0.0f);
          EXPECT_EQ(dx, 0.0f);
          EXPECT_EQ(dy, 1.0f);
          EXPECT_EQ(dz, 0.0f);
          EXPECT_EQ(scale, 1.0f);
          return m;
        });
    // The projection and the products are exercised in a test of their own, so here they only have
    // to be callable from the drawing thread.
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float)>(
        0x140D07, [](uint32_t, float, float, float, float, float, float) {});
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [](uint32_t o, uint32_t, uint32_t) { return o; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x381EE, [](uint32_t o, uint32_t, uint32_t) { return o; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140F89, [](uint32_t, uint32_t, uint32_t) {});
  }
  // The last thread's handle is closed by no later start, so it is still joinable here, and
  // destroying a joinable std::thread ends the program. The join comes before the base class's
  // TearDown because the threads use what that takes down.
  void TearDown() override {
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
    LoadingTest::TearDown();
  }
  std::mutex& Mutex(uint32_t handle) {
    // Guards the lookup only. The reference stays valid after the lock is released, since the
    // vector holds pointers and its growth does not move the mutexes. Waiting for the drawing
    // mutex under this lock would keep its owner from looking it up to unlock it.
    std::lock_guard lock(mutexesLock);
    return *mutexes.at(handle - kMutexHandleBase - 1);
  }
  std::vector<std::thread> threads;
  std::mutex mutexesLock;
  std::vector<std::unique_ptr<std::mutex>> mutexes;
  // Atomic because the fakes that count may run on the drawing thread while the test's thread
  // reads or counts too.
  std::atomic<int> mutexCloses{0}, threadCloses{0}, scratchFrees{0}, scratchSets{0}, gammaResets{0};
  std::atomic<uint32_t> scratchBlock{0};
};

// The loading view: the screen matrix carries the identity (the 4x3 second) through the view
// and projection's product (the 4x4 first), as the product routine takes them.
TEST_F(LoadingThreadTest, TheLoadingViewIsTheProductOfTheViewAndProjectionWithTheIdentity) {
  // Five different constants, so that a swapped argument shows in the projection line. The first
  // scales the width: 640 x 0.75 = 480, handed over twice.
  PlantF32(0x1B4990, 0.75f);
  PlantF32(0x1B4E78, 3.0f);
  PlantF32(0x1B4E7C, 5.0f);
  PlantF32(0x1B4B34, 7.0f);
  PlantF32(0x1B4E80, 11.0f);
  std::vector<std::string> steps;
  std::map<uint32_t, std::string> names;  // each local matrix by the order it is first seen
  // The matrices are locals at addresses the test cannot know, so they are named by first use. The
  // strings live in map nodes, which do not move, so several names can be used in one format call.
  auto name = [&](uint32_t m) {
    if (!names.count(m)) names[m] = "m" + std::to_string(names.size());
    return names[m].c_str();
  };
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [&](uint32_t m) {
    steps.push_back(LoadingCall("identity %s", name(m)));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t m, float px, float py, float pz, float dx, float dy, float dz, float scale) {
        steps.push_back(LoadingCall("direction %s %g %g %g %g %g %g %g", name(m), double(px), double(py), double(pz),
                                    double(dx), double(dy), double(dz), double(scale)));
        return m;
      });
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float)>(
      0x140D07, [&](uint32_t m, float a, float b, float c1, float c2, float c3, float c4) {
        steps.push_back(LoadingCall("projection %s %g %g %g %g %g %g", name(m), double(a), double(b), double(c1),
                                    double(c2), double(c3), double(c4)));
      });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t axis, int32_t angle) {
    steps.push_back(LoadingCall("rotate %s %d %d", name(m), axis, angle));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t o, uint32_t a, uint32_t b) {
    // At most one of the three is new in any expected product, so the unspecified order in which
    // C++ evaluates the arguments does not change the numbering.
    steps.push_back(LoadingCall("multiply43 %s %s %s", name(o), name(a), name(b)));
    return o;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x381EE, [&](uint32_t o, uint32_t a, uint32_t b) {
    steps.push_back(LoadingCall("multiply44 %s %s %s", name(o), name(a), name(b)));
    return o;
  });
  // Room for a 4x4 matrix of floats and two vectors of three.
  const uint32_t view = Alloc(64), position = Alloc(12), direction = Alloc(12);
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140F89, [&](uint32_t o, uint32_t a, uint32_t b) {
    steps.push_back(LoadingCall("screen %s %s %s", o == view ? "out" : "other", name(a), name(b)));
  });
  // Values a float holds exactly, so they print short in the records and can be compared for
  // equality below.
  const float p[3] = {1.5f, -2.5f, 3.25f}, d[3] = {0.25f, 1.0f, -0.5f};
  for (int i = 0; i < 3; ++i) {
    memory::StoreF32(position + 4 * i, p[i]);
    memory::StoreF32(direction + 4 * i, d[i]);
  }
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x1F628, view, position, direction, 2.0f);
  // S = m0, M = m1, P = m2, T = m3, R = m4, width 640 times 0.75 twice; the screen matrix takes
  // the 4x4 product first and the 4x3 identity second, as that routine takes them.
  EXPECT_EQ(steps, (std::vector<std::string>{"identity m0", "direction m1 1.5 -2.5 3.25 0.25 1 -0.5 2",
                                             "projection m2 480 480 3 5 7 11", "identity m3", "rotate m3 0 16384",
                                             "rotate m3 2 -16384", "multiply43 m1 m3 m1", "multiply44 m4 m1 m2",
                                             "screen out m4 m0"}));
  // Five different locals: the identity, the view, the projection, the rotation and the 4x4
  // product. The view is multiplied in place, with m1 as both input and output.
  EXPECT_EQ(names.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    // Position and direction are inputs and must come back unchanged.
    EXPECT_EQ(memory::LoadF32(position + 4 * i), p[i]);
    EXPECT_EQ(memory::LoadF32(direction + 4 * i), d[i]);
  }
}

// Repeats the whole life of the thread to bring out races between the start, the drawing and the
// stop, and resources that are not given back.
TEST_F(LoadingThreadTest, StartAndStopHundredTimes) {
  for (int i = 0; i < 100; ++i) {
    Call<Cdecl, void()>(kStartAt);
    Call<Cdecl, void()>(kStartAt);  // ignored while active
    // In the other rounds the stop comes right after the start, so the request may reach a thread
    // that has not drawn yet.
    if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let some frames draw
    Call<Cdecl, void()>(kStopAt);
    // The stop returns only after the thread has reported its end. Without that the checks below
    // would read globals the thread may still write, so a failure leaves the test at once.
    ASSERT_EQ(LoadLoadingState(), 2) << i;
    EXPECT_EQ(LoadingDrawMutex.Get(), 0u) << i;
    EXPECT_EQ(LoadingActive.Get(), 0) << i;
    EXPECT_EQ(LoadingPlainScreen.Get(), 0) << i;
    // The stop clears this flag, so it is set again; otherwise the next start would load the full
    // screen, for which this fixture has no packs.
    LoadingPlainScreen = 1;
  }
  // Two start calls in each round, yet one thread and one mutex for each: the second call did
  // nothing.
  EXPECT_EQ(threads.size(), 100u);
  EXPECT_EQ(mutexes.size(), 100u);
  EXPECT_EQ(mutexCloses.load(), 100);
  // The hundredth handle has no later start to close it; its thread is joined by TearDown.
  EXPECT_EQ(threadCloses.load(), 99);  // each start closes the thread before it
  EXPECT_EQ(scratchFrees.load(), 100);
  // Twice a round: handed over by the start and taken back by the stop.
  EXPECT_EQ(scratchSets.load(), 200);
  EXPECT_EQ(gammaResets.load(), 100);
  EXPECT_GT(frames.load(), 0);  // the thread drew between the starts and the stops
  EXPECT_EQ(c.esp, kStackTop);
}

// The full screen on the test's own thread for two frames: the wind starts at preset A's
// second point, and each frame the right stick pulls its x and y a quarter of the way to
// the stick's blend of a preset's two points.
TEST_F(LoadingThreadTest, TheRightStickSteersTheWindOfTheFlag) {
  LoadingPlainScreen = 0;
  // A handle above the mutex base, so closing it counts as a mutex. No host mutex stands behind
  // it, which is why locking and unlocking become empty just below.
  LoadingDrawMutex = kMutexHandleBase + 7;
  Fake<Cdecl, void()>(0x14041B, [] {});
  Fake<Cdecl, void()>(0x140429, [] {});
  std::vector<std::string> ending;
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(xapi::kWaitForSingleObject.kAddress, [&](uint32_t h, uint32_t ms) {
    ending.push_back(LoadingCall("wait %#x %#x", h, ms));
    return 0u;
  });
  Fake<Stdcall, uint32_t(uint32_t)>(xapi::kReleaseMutex.kAddress, [&](uint32_t h) {
    ending.push_back(LoadingCall("release %#x", h));
    return 1u;
  });
  // The drawing of the background and the logo, each call with what it is handed.
  LoadingVertexBuffer = 0xB100;
  // Each resource gets its own mark, so the order in which they are released at the end can be
  // read from the values alone.
  LoadingIndexBuffer = 0xB200;
  LoadingBackgroundTexture = 0xB300;
  LoadingBackgroundPalette = 0xB400;
  LoadingLogoTexture = 0xB500;
  LoadingLogoPalette = 0xB600;
  PlantU32(0x2C3008, 0xF0B2);  // the tip font
  std::vector<std::string> drawing;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [&](uint32_t stage, uint32_t state, uint32_t value) {
    drawing.push_back(LoadingCall("stage %u %u %u", stage, state, value));
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [&](uint32_t stage, uint32_t texture, uint32_t palette) {
    drawing.push_back(LoadingCall("texture %u %#x %#x", stage, texture, palette));
  });
  Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140890, [&](int32_t reg, uint32_t, uint32_t n) {
    drawing.push_back(LoadingCall("pconst %d %u", reg, n));
  });
  Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, [&](int32_t reg, uint32_t, uint32_t n) {
    drawing.push_back(LoadingCall("vconst %d %u", reg, n));
  });
  std::vector<std::pair<uint32_t, uint32_t>> states;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [&](uint32_t state, uint32_t value) { states.push_back({state, value}); });
  Fake<Cdecl, void(uint32_t)>(0x1407A4, [&](uint32_t n) { drawing.push_back(LoadingCall("program %u", n)); });
  Fake<Cdecl, void(uint32_t)>(0x14082E, [&](uint32_t n) { drawing.push_back(LoadingCall("shader %u", n)); });
  Fake<Cdecl, void(uint32_t)>(0x3D46F, [&](uint32_t font) { drawing.push_back(LoadingCall("font %#x", font)); });
  Fake<Cdecl, void()>(0x1408DF, [] {});
  const uint32_t info = Alloc(32);
  memory::Store32(info + 20, 1);
  memory::Store32(info + 24, 1);
  Fake<Cdecl, uint32_t()>(0x140182, [info] { return info; });
  Fake<Cdecl, int32_t()>(0x13FD02, [] { return 480; });
  Fake<Cdecl, double(int32_t)>(0x140447, [](int32_t) { return 1.0; });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [&](uint32_t stream, uint32_t buffer, uint32_t stride) {
    drawing.push_back(LoadingCall("stream %u %#x %u", stream, buffer, stride));
  });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CE70, [&](uint32_t primitive, uint32_t n, uint32_t) {
    drawing.push_back(LoadingCall("indexed %u %u", primitive, n));
  });
  Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E780, [&](uint32_t buffer, uint32_t base) {
    drawing.push_back(LoadingCall("indices %#x %u", buffer, base));
  });
  Fake<Stdcall, void(uint32_t)>(0x17D170, [](uint32_t) {});
  Fake<Stdcall, void()>(0x17D1B0, [] {});
  Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [](uint32_t, float, float) {});
  Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [](uint32_t, float, float, float, float) {});
  std::vector<uint32_t> released;
  Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [&](uint32_t r) {
    released.push_back(r);
    return 0u;
  });

  // Preset A (10, 20) -> (30, 50), preset B (-40, -60) -> (70, 90); the fraction 0.25.
  const std::pair<uint32_t, float> planted[] = {{0x1B4F10, 10},  {0x1B4F0C, 20},  {0x1B49C4, 30}, {0x1B4950, 50},
                                                {0x1B4A24, -40}, {0x1B49C0, -60}, {0x1B4A0C, 70}, {0x1B4F08, 90},
                                                {0x1B4F1C, 0.25f}, {0x1B4F04, 1.0f / 128}, {0x1B479C, 0.75f},
                                                {0x1B4990, 0.5f}};
  // With 1 / 128 in place of 1 / 127 the factor for y = 63 is exactly 0.5 and its square 0.25, so
  // all the wind values below are exact and can be compared for equality.
  for (const auto& [at, v] : planted) PlantF32(at, v);
  PlantU8(0x334EA8, 2);  // the first port of the port table
  const uint32_t model = Alloc(1008);
  // Starts z at 7 so that the 0 expected after the first frame proves that the preparation wrote
  // it.
  memory::StoreF32(model + 936, 7.0f);
  // Two host callback slots to be called through the model's vtable. They have to differ from each
  // other, as each holds one fake.
  const uint32_t kDeleteSlot = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 50);
  const uint32_t kUpdateSlot = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 51);
  // The second entry deletes the model and the fourth updates it; the others are 0, as this run
  // does not call them.
  memory::Store32(model, MakeVtable({0, kDeleteSlot, 0, kUpdateSlot}));
  LoadingModel = model;
  std::vector<std::vector<float>> updates;
  Fake<guest::Thiscall, void(uint32_t, float, float, float, uint32_t)>(
      kUpdateSlot, [&](uint32_t self, float a, float b, float c3, uint32_t unused) {
        EXPECT_EQ(self, model);
        updates.push_back({a, b, c3, float(unused)});
      });
  std::vector<uint32_t> deleted;
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kDeleteSlot, [&](uint32_t self, uint32_t flags) {
    deleted = {self, flags};
    return self;
  });
  // Frame 1: X 200, Y 63: preset B, and |200 + 63 - 255| <= 80 blends by ((127 - 63) / 128)^2 = 0.25.
  // Frame 2: X 100, Y 63: preset A, and |100 + 63 - 255| > 80 takes its second point whole.
  const uint8_t sticks[2][2] = {{200, 63}, {100, 63}};
  std::vector<uint32_t> ports;
  std::vector<std::vector<float>> wind;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x142996, [&](uint32_t port, uint32_t record) {
    // The first eight bytes of the record must be clear when it is handed over for filling.
    EXPECT_EQ(memory::Load64(record), 0u);
    // Taken before the port is added, so it counts from 0. The table has two rows, and the loop
    // must end after two frames for the index to stay inside it.
    const size_t frame = ports.size();
    ports.push_back(port);
    memory::Store8(record + 4, sticks[frame][0]);
    memory::Store8(record + 5, sticks[frame][1]);
    // The byte after the stick's y gets a value that would change the wind if it were read by
    // mistake.
    memory::Store8(record + 6, 0xEE);
  });
  // The sleep comes once a frame, after the wind has moved, so it is the place to sample the flag.
  // On the second call it requests the stop, which the loop sees before it reads the stick again.
  Fake<Stdcall, void(uint32_t)>(libs::kSleepAt, [&](uint32_t ms) {
    EXPECT_EQ(ms, 13u);
    wind.push_back({memory::LoadF32(model + 928), memory::LoadF32(model + 932), memory::LoadF32(model + 936)});
    if (wind.size() == 2) StoreLoadingState(1);
  });
  // Runs on the test's own thread, so no lock is needed around the recording vectors; the stop
  // request has to come from inside one of the fakes.
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kLoadingThreadLoopAt, 0u)), 0u);
  EXPECT_EQ(LoadLoadingState(), 2);

  // 50 updates before the first frame and one each frame, all with (0.75, 0.75, 0.5, 0).
  ASSERT_EQ(updates.size(), 52u);
  for (const std::vector<float>& u : updates) EXPECT_EQ(u, (std::vector<float>{0.75f, 0.75f, 0.5f, 0.0f}));
  EXPECT_EQ(ports, (std::vector<uint32_t>{2, 2}));
  // Frame 1 aims at 0.75 x (-40, -60) + 0.25 x (70, 90) = (-12.5, -22.5) from (30, 50):
  // (30 - 42.5 / 4, 50 - 72.5 / 4). Frame 2 aims at (30, 50). z stays as the set-up left it.
  ASSERT_EQ(wind.size(), 2u);
  EXPECT_EQ(wind[0], (std::vector<float>{19.375f, 31.875f, 0.0f}));
  // From the first frame's values: 19.375 + 10.625 / 4 = 22.03125 and 31.875 + 18.125 / 4 =
  // 36.40625.
  EXPECT_EQ(wind[1], (std::vector<float>{22.03125f, 36.40625f, 0.0f}));
  // Deleted through the vtable with the flag 1, and the global is cleared so that nothing refers
  // to the model any more.
  EXPECT_EQ(deleted, (std::vector<uint32_t>{model, 1}));
  EXPECT_EQ(LoadingModel.Get(), 0u);
  EXPECT_EQ(LoadingDrawMutex.Get(), 0u);
  // The resources go back in their order: the two palettes, the buffers, the two textures.
  EXPECT_EQ(released, (std::vector<uint32_t>{0xB400, 0xB600, 0xB100, 0xB200, 0xB300, 0xB500}));
  // The first frame's background: the fade colour, the constant vectors and rows, the mesh's
  // buffers and texture, the program, the view matrix and one strip of 508 indices; then the
  // logo's font.
  const std::vector<std::string> backgroundDraw = {
      "pconst 0 1",         "vconst -92 1", "vconst -91 1",   "vconst -90 1", "vconst -89 1",
      "vconst -95 3",       "vconst -88 1", "stream 0 0xb100 32", "indices 0xb200 0",
      "texture 0 0xb300 0xb400", "program 0", "shader 1", "vconst -86 4", "indexed 6 508", "font 0xf0b2"};
  // Guards the iterator arithmetic below: a range past the end of the vector would be undefined
  // behaviour, not a failed check.
  ASSERT_GE(drawing.size(), backgroundDraw.size());
  EXPECT_EQ(std::vector<std::string>(drawing.begin(), drawing.begin() + long(backgroundDraw.size())), backgroundDraw);
  // The end waits for the drawing mutex without limit and releases it.
  EXPECT_EQ(ending, (std::vector<std::string>{"wait 0x907 0xffffffff", "release 0x907"}));

  // Each frame's background sets its states first, the logo's follow; the end restores nine.
  using States = std::vector<std::pair<uint32_t, uint32_t>>;
  const States background = {{59, 1}, {62, 0x302}, {63, 0x303}, {74, 0x8006}, {60, 0}, {61, 64}, {61, 64}};
  const States restored = {{59, 0}, {60, 1},     {64, 1},      {61, 1},     {67, 0x01010101},
                           {62, 1}, {63, 0},     {74, 0x8006}, {139, 0x1B02}};
  ASSERT_GE(states.size(), 2 * background.size() + restored.size());
  EXPECT_EQ(States(states.begin(), states.begin() + 7), background);
  EXPECT_EQ(States(states.end() - 9, states.end()), restored);
  // Both frames set the same number of states, so taking off the nine of the end and halving gives
  // where the second frame begins. This holds only while the preparation before the first frame
  // sets no state.
  const size_t frameStates = (states.size() - restored.size()) / 2;
  EXPECT_EQ(States(states.begin() + frameStates, states.begin() + frameStates + 7), background);
}

}  // namespace
}  // namespace mainloop
