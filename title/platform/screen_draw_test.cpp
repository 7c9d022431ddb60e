/*
 * Runs the screen draw routines against fakes of the render calls and checks what they send. The
 * fixture replaces each render routine at its guest address: state changes are logged as short
 * strings in calls, while colour and texture coordinates are remembered until a write to register
 * 0 turns them into an entry of vertices. Each test fills a texture record in guest memory, calls
 * a routine through its guest entry and compares both logs. Tests that draw more than once clear
 * the logs they check in between.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// The logs and the record start fresh for every test. The order of calls is meaningful, since
// several tests check the first or last entry.
class ScreenDrawTest : public testing_guest::GuestTest {
 protected:
  std::vector<std::string> calls;
  std::vector<std::vector<float>> vertices;  // x, y, u, v of each emitted vertex
  float u = 0, v = 0;
  uint32_t record = 0;

  static std::string S(int64_t n) { return std::to_string(n); }
  void SetUp() override {
    // The base set-up comes first, because the fakes, the display record and the allocation below
    // all use the guest environment.
    GuestTest::SetUp();
    // Values are printed as signed numbers, so that a state set to 0xFFFFFFFD shows up as -3.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [this](uint32_t s, uint32_t v) {
      calls.push_back("rs " + S(s) + " " + S(int32_t(v)));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [this](uint32_t st, uint32_t t, uint32_t v) {
      calls.push_back("ts " + S(st) + " " + S(t) + " " + S(v));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [this](uint32_t st, uint32_t t, uint32_t p) {
      calls.push_back("tex " + S(st) + " " + S(t) + " " + S(p));
    });
    Fake<Cdecl, void(int32_t)>(0x1407A4, [this](int32_t n) { calls.push_back("vp " + S(n)); });
    Fake<Cdecl, void(int32_t)>(0x14082E, [this](int32_t n) { calls.push_back("ps " + S(n)); });
    // TextureCoverage: the size over the next power of two.
    Fake<Cdecl, float(int32_t)>(0x140447, [](int32_t n) {
      // Doubles p until it reaches n: 200 gives 200 / 256 and 100 gives 100 / 128. A size that is
      // a power of two gives exactly 1.
      int32_t p = 1;
      while (p < n) p <<= 1;
      return float(n) / float(p);
    });
    // Does nothing, so the display record keeps the values the test has put in it; the real
    // routine would refill the size and the factors.
    Fake<Cdecl, void()>(0x1408DF, [] {});
    Fake<Cdecl, void()>(0x140F44, [this] { calls.push_back("reset scissor"); });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17E960, [this](uint32_t n, uint32_t e, uint32_t r) {
      calls.push_back("scissor " + S(n) + " " + S(e) + " " + S(int32_t(memory::Load32(r))) + " " +
                      S(int32_t(memory::Load32(r + 4))) + " " + S(int32_t(memory::Load32(r + 8))) + " " +
                      S(int32_t(memory::Load32(r + 12))));
    });
    Fake<Stdcall, void(uint32_t)>(0x17D170, [this](uint32_t p) { calls.push_back("begin " + S(p)); });
    Fake<Stdcall, void()>(0x17D1B0, [this] { calls.push_back("end"); });
    // Only remembers the pair. It reaches the log with the next write to register 0, so a routine
    // that set coordinates after the position would show the wrong ones.
    Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [this](uint32_t, float a, float b) { u = a, v = b; });
    Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110,
                                                              [this](uint32_t reg, float a, float b, float z, float w) {
                                                                // Register 0 ends a vertex and register 2 holds the
                                                                // colour, of which only the last value is kept.
                                                                if (reg == 0) vertices.push_back({a, b, u, v});
                                                                if (reg == 2) colour = {a, b, z, w};
                                                              });
    *TheDisplayInfo = DisplayInfoRecord{0, 0, {}, 640, 480, 640, 480, 1, 1};
    // A value other than the 1 written at the end of a draw, so the two writes to state 64 can be
    // told apart in the log.
    DrawDepthWrite = 0;
    record = Alloc(64);
  }
  std::vector<float> colour;
  // Fills in the fields the draw routines read. Texture 0x1234 and palette 0x5678 appear in the
  // log in decimal, as 4660 and 22136.
  void Image(int16_t w, int16_t h, uint8_t flags) {
    memory::Store16(record, uint16_t(w));
    memory::Store16(record + 2, uint16_t(h));
    memory::Store8(record + kTextureFlagByteOffset(), flags);
    memory::Store32(record + 8, 0x1234);
    memory::Store32(record + 16, 0x5678);
  }
  void DrawImage(int32_t x, int32_t y) {
    Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)>(kDrawImageRecordAt, record, x, y,
                                                                                        0, 0, 0xFFFFFFFFu, 0);
  }
  // Draws at 0, 0 in white with no vertical mirroring; only the clip edges and the horizontal
  // mirror vary.
  void DrawClipped(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t mx) {
    Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                     uint32_t, int32_t)>(kDrawClippedImageRecordAt, record, 0, 0, 0, 0, 0xFFFFFFFFu, l, t, r, b, mx, 0, 0);
  }
  // Looks for an exact, whole entry anywhere in the log and says nothing about order or how often
  // it occurs.
  bool Called(const std::string& s) const {
    for (const std::string& c : calls)
      if (c == s) return true;
    return false;
  }
};

// With factor 2 the left edge moves from -320 to -640 while the right edge stays 200 further on,
// which shows that the factor applies to the position and not to the size. The height factor stays
// 1, so the top is -240 in both cases.
TEST_F(ScreenDrawTest, ImageMovesToACentredOriginAndScalesByTheFactor) {
  Image(200, 100, 0x40);
  struct Case {
    int32_t xFactor;
    float left;
  };
  for (const Case k : {Case{1, -320.0f}, Case{2, -640.0f}}) {
    vertices.clear();
    TheDisplayInfo->xFactor = k.xFactor;
    DrawImage(0, 0);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0], (std::vector<float>{k.left, -240.0f, 0.0f, 0.0f}));
    EXPECT_EQ(vertices[2], (std::vector<float>{k.left + 200, -140.0f, 200.0f / 256, 100.0f / 128}));
    EXPECT_EQ(vertices[3], (std::vector<float>{k.left, -140.0f, 0.0f, 100.0f / 128}));
  }
  EXPECT_TRUE(Called("tex 0 4660 22136"));
  EXPECT_FALSE(Called("rs 59 1"));
  // State 64 is put back last, after the filter and blend states.
  EXPECT_EQ(calls.back(), "rs 64 1");
}

TEST_F(ScreenDrawTest, ImageNotReadyDrawsNothingAndAlphaImageBlends) {
  // The blend bit without the ready bit: nothing may be logged, not even a blend state. 0xC0 then
  // sets both bits.
  Image(16, 16, 0x80);
  DrawImage(0, 0);
  EXPECT_TRUE(calls.empty());
  Image(16, 16, 0xC0);
  DrawImage(0, 0);
  // The first five entries are the blend states and the depth write, in that order. 0x302, 0x303
  // and 0x8006 print as 770, 771 and 32774.
  const std::vector<std::string> head(calls.begin(), calls.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{"rs 59 1", "rs 62 770", "rs 63 771", "rs 74 32774", "rs 64 0"}));
  EXPECT_TRUE(Called("rs 59 0"));
}

// A texture the texture cache has prepared (its 16-bit flags with 0x4000, the record owning its
// GPU objects) is ready to draw; one without is not.
TEST_F(ScreenDrawTest, APreparedTextureRecordIsReadyToDraw) {
  Image(16, 16, 0);
  // Overwrites both flag bytes. The upper one, 0x40, is the byte the draw routine tests; 0x0108
  // below has 0x01 there, which holds neither the ready nor the blend bit.
  memory::Store16(record + 4, 0x4008);  // prepared, palette colours kept
  DrawImage(0, 0);
  EXPECT_EQ(vertices.size(), 4u);
  vertices.clear();
  calls.clear();
  memory::Store16(record + 4, 0x0108);
  DrawImage(0, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(vertices.empty());
}

TEST_F(ScreenDrawTest, ClipRectangleIsClampedToTheDisplay) {
  Image(64, 64, 0x40);
  // Edges far outside are cut to 0, 0 and to the last pixel of a 640 by 480 display, 639 and 479.
  DrawClipped(-10, -10, 10000, 10000, 0);
  EXPECT_TRUE(Called("scissor 1 0 0 0 639 479"));
  EXPECT_TRUE(Called("reset scissor"));
  calls.clear();
  vertices.clear();
  // Equal left and right edges make an empty rectangle, for which no state may be touched.
  DrawClipped(300, 0, 300, 100, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(vertices.empty());
}

TEST_F(ScreenDrawTest, MirroredClippedImageSwapsTheTextureColumns) {
  Image(200, 100, 0x40);
  DrawClipped(0, 0, 639, 479, 1);
  ASSERT_EQ(vertices.size(), 4u);
  // The left corner gets the far texture column and the right corner column 0, while the positions
  // are those of an image that is not mirrored.
  EXPECT_EQ(vertices[0], (std::vector<float>{-320.0f, -240.0f, 200.0f / 256, 0.0f}));
  EXPECT_EQ(vertices[1], (std::vector<float>{-120.0f, -240.0f, 0.0f, 0.0f}));
}

// Both x values are 10, so the left and right corners meet at 10 - 320 = -310. Four vertices are
// still sent: the rectangle routine has no test for an empty shape. The lower edge is 40 - 240 =
// -200.
TEST_F(ScreenDrawTest, RectangleOfZeroWidthLeavesNoTextureBound) {
  Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)>(kDrawRectRecordAt, 10, 20, 10, 40, 0,
                                                                                    0xFF000000u, -3);
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[0][0], -310.0f);
  EXPECT_EQ(vertices[1][0], -310.0f);
  EXPECT_EQ(vertices[2][1], -200.0f);
  EXPECT_TRUE(Called("rs 64 -3"));
  EXPECT_TRUE(Called("tex 0 0 0"));
  EXPECT_TRUE(Called("rs 59 1"));
  // The rectangle's shader state must be chosen before everything else and given back after
  // everything else.
  EXPECT_EQ(calls.front(), "ps 5");
  EXPECT_EQ(calls.back(), "ps 1");
}

// The centre 320, 240 maps to the origin, so a 200 by 100 image reaches 100 and 50 to each side.
TEST_F(ScreenDrawTest, UnrotatedImageIsCentredAndGreyColourIsWhite) {
  Image(200, 100, 0x40);
  Call<Cdecl, void(uint32_t, float, float, float, float, uint32_t, uint32_t, int32_t)>(
      kDrawRotatedImageRecordAt, record, 320.0f, 240.0f, 0.0f, 1.0f, 0x80808080u, 0, 0);
  ASSERT_EQ(vertices.size(), 4u);
  // Positions are compared with a tolerance because the cosine of a quarter turn held in a float
  // is tiny but not exactly zero. The colour below is compared exactly, as this grey bypasses the
  // scaling.
  EXPECT_NEAR(vertices[0][0], -100.0f, 1e-3);
  EXPECT_NEAR(vertices[0][1], -50.0f, 1e-3);
  EXPECT_NEAR(vertices[2][0], 100.0f, 1e-3);
  EXPECT_NEAR(vertices[2][1], 50.0f, 1e-3);
  EXPECT_EQ(vertices[2][2], 200.0f / 256);
  EXPECT_EQ(colour, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_TRUE(Called("ts 0 0 3"));
  EXPECT_TRUE(Called("ts 0 1 3"));
}

}  // namespace
}  // namespace platform
