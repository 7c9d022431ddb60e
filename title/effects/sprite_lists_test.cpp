/*
 * Queues sprites and lines through the routines at their fixed addresses, runs the two draw
 * routines, and checks both the records left in guest memory and the device calls made. SetUp
 * replaces the device, angle and state routines with fakes that write to one ordered log. The
 * vertex fakes also keep their values in a parallel list, so a test can check the order of calls
 * in one and the numbers in the other. SpriteCount and LineCount tell how much is queued, and a
 * draw brings them back to zero.
 */
#include "title/effects/sprite_lists.h"

#include "host/testing/guest_test.h"
#include "title/effects/test_particles.h"
#include "title/effects/texture_record.h"
#include "title/effects/view_matrices.h"

namespace effects::sprites_test {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using testing_particles::CallLog;
using testing_particles::Line;

constexpr uint32_t kQueueSpriteAt = 0x606D9;
constexpr uint32_t kQueueLineAt = 0x5E834;
constexpr uint32_t kDrawSpritesAt = 0x60C67;
constexpr uint32_t kDrawLinesAt = 0x5F2D1;
constexpr uint32_t kTexelScaleAt = 0x5E460;

// These values and their products with the small whole colours below are exact in binary floating
// point, which is why many checks can use EXPECT_EQ and not a tolerance.
constexpr float kColourFactor = 0.5f, kAlphaFactor = 0.25f, kProjected = 3.0f, kNear = 0.5f, kScreenScale = 2.0f;

using QueueSpriteSig = void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                            int32_t);
using QueueLineSig = void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t, uint32_t, uint32_t);

// One recorded vertex call. The two-component call fills the last two values with 0, so both kinds
// share this shape.
struct Attribute {
  uint32_t reg;
  float v[4];
};

class SpriteListsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4E84, kColourFactor);
    PlantF32(0x1B4E88, kAlphaFactor);
    PlantF32(0x1B49D0, kProjected);
    PlantF32(0x1B47F8, kNear);
    PlantF32(0x1B3D70, 1.0f);
    testing_particles::InstallNextPowerOfTwo(*this);
    Fake<Cdecl, double()>(0x13FF58, []() { return double(kScreenScale); });
    // The answer is the same for any angle. Since 0.6 and 0.8 square to a sum of 1, a turned
    // corner keeps its distance from the centre; the angle that was passed can be checked through
    // the log alone.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      log.Add(Line("cos", {a}));
      return 0.6;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      log.Add(Line("sin", {a}));
      return 0.8;
    });
    testing_particles::RecordDrawStates(*this, log);
    Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, [this](int32_t r, uint32_t d, uint32_t n) {
      log.Add(Line("vconst", {r, d, n}));
    });
    // Counts requests for the device. Begin, end and the vertex fakes each expect at least one
    // request since the previous such call and then reset the count, so a routine that fetched the
    // device once and kept using it would fail.
    Fake<Cdecl, uint32_t()>(0x14017C, [this]() {
      ++deviceAsks;
      return 0x7777u;
    });
    Fake<Stdcall, void(uint32_t)>(0x17D170, [this](uint32_t p) {
      EXPECT_GT(deviceAsks, 0);
      deviceAsks = 0;
      log.Add(Line("begin", {p}));
    });
    Fake<Stdcall, void()>(0x17D1B0, [this]() {
      EXPECT_GT(deviceAsks, 0);
      deviceAsks = 0;
      log.Add("end");
    });
    Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [this](uint32_t r, float x, float y, float z,
                                                                               float w) {
      EXPECT_GT(deviceAsks, 0);
      deviceAsks = 0;
      log.Add(Line("v4", {r}));
      attributes.push_back({r, {x, y, z, w}});
    });
    Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [this](uint32_t r, float x, float y) {
      EXPECT_GT(deviceAsks, 0);
      deviceAsks = 0;
      log.Add(Line("v2", {r}));
      attributes.push_back({r, {x, y, 0, 0}});
    });
    // World to screen with w = z; the camera looks along +z.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    memory::CopyToGuest(kViewProjMatrix, m, sizeof m);
    // Read three at a time, these are unit axes followed by a zero offset, so a sprite's distance
    // along the view is simply its z.
    const float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    memory::CopyToGuest(kViewMatrix, view, sizeof view);
    textureA = Texture(100, 64, 0xA1, 0xA2);
    textureB = Texture(20, 10, 0xB1, 0xB2);
  }
  // Builds the record in guest memory and returns its address, the word a queued sprite carries.
  // Data and palette come back as the last two numbers of a logged texture bind.
  uint32_t Texture(int16_t w, int16_t h, uint32_t texture, uint32_t palette) {
    const uint32_t r = Alloc(sizeof(TextureRecord));
    memory::Ref<TextureRecord>(r).width = w;
    memory::Ref<TextureRecord>(r).height = h;
    memory::Ref<TextureRecord>(r).data = texture;
    memory::Ref<TextureRecord>(r).palette = palette;
    return r;
  }
  // Red, green and blue are fixed. The green of 0x132 does not fit a byte and is expected back as
  // 0x32, so colours keep their low byte, whereas alpha is clamped.
  void Queue(float x, float y, float z, float bias, float size, int32_t alpha, uint32_t texture, int32_t rotation,
             int32_t flags) {
    Call<Cdecl, QueueSpriteSig>(kQueueSpriteAt, x, y, z, bias, size, 100, 0x132, 25, alpha, texture, rotation, flags);
  }
  // Sprite records lie 32 bytes apart.
  SpriteRecord& Sprite(int32_t i) { return memory::Ref<SpriteRecord>(kSprites + 32 * uint32_t(i)); }

  CallLog log;
  std::vector<Attribute> attributes;
  int deviceAsks = 0;
  uint32_t textureA = 0, textureB = 0;
};

TEST_F(SpriteListsTest, AQueuedSpriteKeepsItsAlphaWithinZeroTo128) {
  struct Case {
    int32_t alpha;
    uint8_t stored;
  };
  // Values just inside, on and beyond both ends. A plain byte store would leave 200 and 129 as
  // they are and turn -5 into 251.
  const Case cases[] = {{200, 128}, {-5, 0}, {128, 128}, {0, 0}, {127, 127}, {129, 128}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    Queue(1, 2, 3, 4, 5, cases[i].alpha, textureA, 0x1234, 3);
    EXPECT_EQ(Sprite(int32_t(i)).colour[3], cases[i].stored) << cases[i].alpha;
  }
  const SpriteRecord& s = Sprite(0);
  EXPECT_EQ(s.position.z, 3.0f);
  EXPECT_EQ(s.depthBias, 4.0f);
  // The size is scaled when it is queued, not when it is drawn: 5 becomes 10 with the planted
  // scale of 2.
  EXPECT_EQ(s.size, 5.0f * kScreenScale);
  EXPECT_EQ(s.colour[0], 100);
  EXPECT_EQ(s.colour[1], 0x32);
  EXPECT_EQ(s.texture, textureA);
  EXPECT_EQ(s.rotation, 0x1234);
  EXPECT_EQ(s.flags, 3);
  EXPECT_EQ(SpriteCount.Get(), int32_t(std::size(cases)));
}

TEST_F(SpriteListsTest, FullListsDropFurtherRecords) {
  // Starting one below the capacity lets one record in and has the next refused, for 256 sprites
  // here and 512 lines below.
  SpriteCount = 255;
  Queue(1, 2, 3, 4, 5, 6, textureA, 0, 0);
  EXPECT_EQ(SpriteCount.Get(), 256);
  memory::Ref<SpriteRecord>(kSprites + 32 * 256 - 32).texture = textureA;
  Queue(9, 9, 9, 9, 9, 9, textureB, 0, 0);
  EXPECT_EQ(SpriteCount.Get(), 256);
  LineCount = 511;
  // The arguments count upwards so that each stored field names its source: b.x holds the fourth,
  // colourA[3] the tenth and colourB[0] the eleventh.
  Call<Cdecl, QueueLineSig>(kQueueLineAt, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xC0FFEE);
  EXPECT_EQ(LineCount.Get(), 512);
  // Index 511 is the last slot, at 36 bytes a record.
  const LineRecord& l = memory::Ref<LineRecord>(kLines + 36 * 511);
  EXPECT_EQ(l.b.x, 4.0f);
  EXPECT_EQ(l.colourA[3], 10);
  EXPECT_EQ(l.colourB[0], 11);
  EXPECT_EQ(l.value, 0xC0FFEEu);
  Call<Cdecl, QueueLineSig>(kQueueLineAt, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  EXPECT_EQ(LineCount.Get(), 512);
}

// Runs of equal texture and flags: T1, T2, T1 are drawn T1, T1, then T2; a different flags
// word is a run of its own, with additive blending for bit 1.
TEST_F(SpriteListsTest, SpritesAreDrawnInRunsOfTextureAndFlags) {
  Queue(4, 12, 8, 2, 4, 100, textureA, 0, 0);
  Queue(4, 12, 8, 2, 4, 100, textureB, 0, 0);
  Queue(4, 12, 8, 2, 4, 100, textureA, 0, 0);
  Queue(4, 12, 8, 2, 4, 100, textureA, 0, 2);
  Call<Cdecl, void()>(kDrawSpritesAt);
  EXPECT_EQ(log.Matching("texture"),
            (std::vector<std::string>{Line("texture", {0, 0xA1, 0xA2}), Line("texture", {0, 0xB1, 0xB2}),
                                      Line("texture", {0, 0xA1, 0xA2})}));
  // There is one begin for each sprite, not for each run: four sprites give four begins although
  // the texture is bound three times. The blend state below is likewise set once per sprite.
  EXPECT_EQ(log.Matching("begin").size(), 4u);
  EXPECT_EQ(log.Matching("rs 63"), (std::vector<std::string>{"rs 63 771", "rs 63 771", "rs 63 771", "rs 63 1"}));
  // Between the first two texture binds two sprites are drawn.
  const size_t second = log.Index(Line("texture", {0, 0xB1, 0xB2}));
  size_t begins = 0;
  // The comparison adds 0 or 1. The first and third sprites share texture and flags, so both
  // begins fall before textureB is bound.
  for (size_t i = 0; i < second; ++i) begins += log.lines[i] == "begin 8";
  EXPECT_EQ(begins, 2u);
  // Drawing zeroes the texture word of each record as well as the count.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Sprite(i).texture, 0u);
  EXPECT_EQ(SpriteCount.Get(), 0);
  // States 59 and 64 are switched on entry and put back in the tail, 59 from 1 to 0 and 64 from 0
  // to 1, so a change to one end needs the matching change to the other.
  const std::vector<std::string> head(log.lines.begin(), log.lines.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{"rs 59 1", "rs 64 0", "rs 144 0", "program 2", "shader 1"}));
  const std::vector<std::string> tail(log.lines.end() - 3, log.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"shader 1", "rs 59 0", "rs 64 1"}));
}

// p = position - view direction * bias = (4, 12, 6), w = 6, d = 8, i = 1/8: the centre
// (0.5, 1.5) at depth 6 / (8 - 2) = 1; q = 3 * (4 * 2) / 8 = 3 turned by cos 0.6, sin 0.8.
TEST_F(SpriteListsTest, ASpriteIsProjectedAndTurned) {
  // The alpha of 200 is held at 128 by the queue, so the colour attribute checked below ends in
  // 128 * 0.25 = 32. The rotation 0x4321 is 17185 in the log.
  Queue(4, 12, 8, 2, 4, 200, textureA, 0x4321, 0);
  Call<Cdecl, void()>(kDrawSpritesAt);
  EXPECT_EQ(log.Matching("cos"), (std::vector<std::string>{"cos 17185"}));
  EXPECT_EQ(log.Matching("sin"), (std::vector<std::string>{"sin 17185"}));
  EXPECT_EQ(log.Matching("rs 62"), (std::vector<std::string>{"rs 62 770"}));
  EXPECT_EQ(log.Matching("rs 74"), (std::vector<std::string>{"rs 74 32774"}));
  // One colour for the whole sprite, then a texture coordinate and a position for each of four
  // corners: 1 + 4 * 2.
  ASSERT_EQ(attributes.size(), 9u);
  EXPECT_EQ(attributes[0].reg, 2u);
  EXPECT_EQ(attributes[0].v[0], 100 * kColourFactor);
  EXPECT_EQ(attributes[0].v[1], 0x32 * kColourFactor);
  EXPECT_EQ(attributes[0].v[2], 25 * kColourFactor);
  EXPECT_EQ(attributes[0].v[3], 128 * kAlphaFactor);
  // c is 1.8 and s is 2.4. From the centre (0.5, 1.5) the corners come to (-1.3, -0.9), (2.9,
  // -0.3), (2.3, 3.9) and (-1.9, 3.3), each offset being the one before it turned by a quarter.
  // The texture is 100 by 64, so u ends at 100 / 128 and v at 1.
  const float c = 3.0f * 0.6f, s = 3.0f * 0.8f;
  const float corners[4][4] = {{0.5f - c, 1.5f - s, 0, 0},
                               {0.5f + s, 1.5f - c, 100.0f / 128.0f, 0},
                               {0.5f + c, 1.5f + s, 100.0f / 128.0f, 1.0f},
                               {0.5f - s, 1.5f + c, 0, 1.0f}};
  for (int k = 0; k < 4; ++k) {
    // The coordinate comes before its position: corner 3 uses entries 7 and 8. Register 0 is
    // expected last for each corner.
    const Attribute& uv = attributes[1 + 2 * k];
    const Attribute& at = attributes[2 + 2 * k];
    EXPECT_EQ(uv.reg, 1u);
    EXPECT_FLOAT_EQ(uv.v[0], corners[k][2]) << k;
    EXPECT_FLOAT_EQ(uv.v[1], corners[k][3]) << k;
    EXPECT_EQ(at.reg, 0u);
    EXPECT_FLOAT_EQ(at.v[0], corners[k][0]) << k;
    EXPECT_FLOAT_EQ(at.v[1], corners[k][1]) << k;
    EXPECT_FLOAT_EQ(at.v[2], 1.0f) << k;
    EXPECT_EQ(at.v[3], 1.0f) << k;
  }
}

TEST_F(SpriteListsTest, ASpriteAtOrBehindTheNearLimitIsClearedButNotDrawn) {
  Queue(1, 1, 0.5f, 0, 4, 100, textureA, 0, 0);  // d = 0.5: not beyond the limit
  // At 0.75 the sprite is beyond the limit of 0.5 and gives the single begin. The skipped one must
  // still lose its texture word, as the checks below show.
  Queue(1, 1, 0.75f, 0, 4, 100, textureA, 0, 0);
  Call<Cdecl, void()>(kDrawSpritesAt);
  EXPECT_EQ(log.Matching("begin").size(), 1u);
  EXPECT_EQ(Sprite(0).texture, 0u);
  EXPECT_EQ(Sprite(1).texture, 0u);
}

TEST_F(SpriteListsTest, AnEmptyListDrawsNothing) {
  // The log also receives state changes, so an empty list must return before its opening state
  // calls as well as before drawing.
  Call<Cdecl, void()>(kDrawSpritesAt);
  Call<Cdecl, void()>(kDrawLinesAt);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SpriteListsTest, LinesAreDrawnAsOneLineList) {
  Call<Cdecl, QueueLineSig>(kQueueLineAt, 1, 2, 3, 4, 5, 6, 8, 16, 24, 32, 40, 48, 56, 64, 0);
  Call<Cdecl, QueueLineSig>(kQueueLineAt, 7, 8, 9, 10, 11, 12, 2, 4, 6, 8, 10, 12, 14, 16, 0);
  Call<Cdecl, void()>(kDrawLinesAt);
  // One begin and end enclose both lines. Each of the four end points sends its colour to register
  // 2 and then its position to register 0, which makes eight vertex calls after a single upload of
  // the matrix.
  const std::vector<std::string> want = {
      "rs 59 1", "rs 64 0", "program 5", "rs 62 770", "rs 63 1", "rs 74 32774", "texture 0 0 0", "shader 5",
      Line("vconst", {1, kViewProjMatrixCopy, 4}), "begin 2", "v4 2", "v4 0", "v4 2", "v4 0", "v4 2", "v4 0", "v4 2",
      "v4 0", "end", "rs 59 0", "rs 63 1", "rs 64 1", "shader 1"};
  EXPECT_EQ(log.lines, want);
  ASSERT_EQ(attributes.size(), 8u);
  // Entries run colour A, point A, colour B, point B for each line, so entry 2 is the first line's
  // second colour and entry 7 the second line's end point.
  EXPECT_EQ(attributes[0].v[0], 8 * kColourFactor);
  EXPECT_EQ(attributes[0].v[3], 32 * kAlphaFactor);
  EXPECT_EQ(attributes[1].v[0], 1.0f);
  EXPECT_EQ(attributes[1].v[3], 0.0f);
  EXPECT_EQ(attributes[2].v[2], 56 * kColourFactor);
  EXPECT_EQ(attributes[3].v[2], 6.0f);
  EXPECT_EQ(attributes[7].v[0], 10.0f);
  EXPECT_EQ(LineCount.Get(), 0);
}

TEST_F(SpriteListsTest, TheTexelScaleIsTheSizeOverItsPowerOfTwo) {
  struct Case {
    int32_t n;
    float scale;
  };
  // 65 goes up to 128, while 64 is already a power of two and gives 1. Zero must give 0.
  const Case cases[] = {{100, 100.0f / 128.0f}, {64, 1.0f}, {1, 1.0f}, {0, 0.0f}, {65, 65.0f / 128.0f}};
  for (const Case& k : cases) {
    // The result comes back in this register. Planting -1, which no case expects, makes a routine
    // that leaves it untouched fail.
    c.xmm0.f[0] = -1.0f;
    EXPECT_EQ((Call<guest::Conv<guest::kResultXmm0>, float(int32_t)>(kTexelScaleAt, k.n)), k.scale) << k.n;
  }
}

}  // namespace
}  // namespace effects::sprites_test
