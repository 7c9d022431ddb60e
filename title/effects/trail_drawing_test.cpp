/*
 * Runs the trail drawing through its guest address with the device, bolt, animation and release
 * calls replaced by recorders. The log keeps the order of calls, while attributes keeps the vertex
 * data in the order it was sent. Trails and pairs are written straight into their tables, and the
 * planted constants, view vector and projection are round numbers, so the expected vertices can be
 * worked out by hand. Neither record is emptied by drawing, so a test that draws twice must clear
 * what it compares again.
 */
#include "title/effects/trail_drawing.h"

#include <cmath>

#include "host/testing/guest_test.h"
#include "title/effects/test_particles.h"
#include "title/effects/texture_record.h"
#include "title/effects/trails.h"
#include "title/effects/view_matrices.h"
#include "title/math/random.h"
#include "title/state/frame.h"

namespace effects::trail_drawing_test {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using testing_particles::CallLog;
using testing_particles::Line;

constexpr uint32_t kDrawTrailsAt = 0x5F4B4;
// The address of MoveTrailPair, which is not faked here: the expiry test relies on the real
// routine.
constexpr uint32_t kMovePairAt = 0x5F22E;
constexpr int32_t kTick = 900;
constexpr float kColourFactor = 2.0f, kAlphaFactor = 0.5f, kStartU = 10.0f, kLimit = 100.0f, kShortStep = 0.001f;
constexpr float kShortLength = 7.0f, kWidthFactor = 0.25f;

struct Attribute {
  uint32_t reg;
  float v[4];
};

class TrailDrawingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4E84, kColourFactor);
    PlantF32(0x1B4E88, kAlphaFactor);
    PlantF32(0x1B4A34, kStartU);
    PlantF32(0x1B4798, kLimit);
    PlantF32(0x1B7B3C, kShortStep);
    PlantF32(0x1B8A88, kShortLength);
    PlantF32(0x1B4A6C, kWidthFactor);
    PlantF32(0x1B3D70, 1.0f);
    // Row 2 starts at 3 and the next row at 5, so a trail with drawA 2 covers v from 3/32 to (5 -
    // 1)/32.
    PlantF32(kTrailRowTable + 8, 3.0f);   // row 2
    PlantF32(kTrailRowTable + 12, 5.0f);  // row 3
    testing_particles::InstallNextPowerOfTwo(*this);
    testing_particles::RecordDrawStates(*this, log);
    // The fake reads the member at each call, so a test can raise the overlay between two draws.
    Fake<Cdecl, uint32_t()>(0x4617F, [this]() { return overlay; });
    Fake<guest::Thiscall, uint32_t(uint32_t)>(0x539FA, [this](uint32_t item) {
      log.Add(Line("item", {item}));
      return texture;
    });
    Fake<Stdcall, void(uint32_t)>(0x17D170, [this](uint32_t p) { log.Add(Line("begin", {p})); });
    Fake<Stdcall, void()>(0x17D1B0, [this]() { log.Add("end"); });
    Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [this](uint32_t r, float x, float y, float z,
                                                                               float w) {
      // The log holds only the register; the values go to attributes. Two-float calls are stored
      // there with zeros in the last two places.
      log.Add(Line("v4", {r}));
      attributes.push_back({r, {x, y, z, w}});
    });
    Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [this](uint32_t r, float x, float y) {
      log.Add(Line("v2", {r}));
      attributes.push_back({r, {x, y, 0, 0}});
    });
    Fake<Cdecl, void(uint32_t, float, int32_t)>(0x5F0CC, [this](uint32_t pair, float amplitude, int32_t depth) {
      // The counter is logged as it stood at the call, which proves that it was reset before the
      // walk and not merely at some point in the frame.
      log.Add(Line("animate", {pair, (long long)amplitude, depth, TrailNodeCounter.Get()}));
    });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float, int32_t)>(
        0x5EF2D, [this](uint32_t pair, float ax, float, float, float, float, float bz, float u, int32_t depth) {
          log.Add(Line("bolt", {pair, (long long)ax, (long long)bz, (long long)u, depth, TrailNodeCounter.Get()}));
          // The seed must be captured before the next line overwrites the state. That overwrite
          // imitates a bolt that draws numbers, so a missing restore would be seen.
          seeds.push_back(math::RandomState);
          math::RandomState = 0xDEAD;  // the bolt's own draws
        });
    Fake<Cdecl, void(int32_t)>(0x5EC39, [this](int32_t h) { log.Add(Line("release", {h})); });
    texture = Alloc(sizeof(TextureRecord));
    memory::Ref<TextureRecord>(texture) = {};
    // 100 is not a power of two, so a scale taken from the raw width cannot be mistaken for the
    // rounded one.
    memory::Ref<TextureRecord>(texture).width = 100;
    memory::Ref<TextureRecord>(texture).height = 32;
    memory::Ref<TextureRecord>(texture).data = 0x7A;
    memory::Ref<TextureRecord>(texture).palette = 0x7B;
    // The view direction (the view matrix's third column) is (1, 2, 3); world to screen keeps
    // x, y, z and gives w = 2.
    const float view[12] = {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0};
    memory::CopyToGuest(kViewMatrix, view, 48);
    // The last element makes w equal 2 for each point, so projected coordinates are half the
    // distance from the view vector.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    memory::CopyToGuest(kViewProjMatrix, m, 64);
    state::GameTick = kTick;
  }
  // A trail in a slot with entries at the given positions and ticks.
  Trail& MakeTrail(uint32_t slot, uint8_t flags, std::vector<std::array<int16_t, 4>> entries) {
    Trail& t = TrailRecord(slot);
    // The low byte of an id must be the slot and the id must not be 0, or the drawing would take
    // the slot as free.
    t.id = int16_t(0x100 | slot);
    t.flags = flags;
    // Starting at 120 instead of 0 exposes code that ignores the tail; the mask keeps longer lists
    // inside the ring.
    t.tail = 120;
    t.head = uint8_t((120 + entries.size()) & kTrailRingMask);
    for (size_t i = 0; i < entries.size(); ++i)
      t.ring[(120 + i) & kTrailRingMask] = {entries[i][0], entries[i][1], entries[i][2], entries[i][3]};
    t.inverseDuration = 0.5f;
    t.drawA = 2;
    t.drawB = 8;
    t.colour[0] = 10, t.colour[1] = 20, t.colour[2] = 30, t.colour[3] = 40;
    return t;
  }
  // Pair k owns trails 2k and 2k + 1, so pairs in different slots never share one: pair 3 has ids
  // 0x106 and 0x107, pair 5 has trails 10 and 11.
  TrailPair& MakePair(uint32_t slot, int32_t expiry) {
    TrailPair& p = TrailPairRecord(slot);
    p.inUse = 1;
    p.id = 0x700 | slot;
    p.first = TrailAt(2 * slot);
    p.second = TrailAt(2 * slot + 1);
    TrailRecord(2 * slot).id = int16_t(0x100 | (2 * slot));
    TrailRecord(2 * slot + 1).id = int16_t(0x100 | (2 * slot + 1));
    p.a = {5, 6, 7};
    p.b = {8, 9, 10};
    p.amplitude = 4.0f;
    p.depth = 3;
    p.expiry = expiry;
    return p;
  }
  void Draw() { Call<Cdecl, void()>(kDrawTrailsAt); }

  CallLog log;
  std::vector<Attribute> attributes;
  std::vector<uint32_t> seeds;
  uint32_t overlay = 0, texture = 0;
};

TEST_F(TrailDrawingTest, ThePairsAreRebuiltWithATickSeedAndReleasedOnceExpired) {
  // This pair expired one tick ago, while the next expires on the current tick and must still be
  // kept.
  MakePair(3, kTick - 1);
  TrailPair& kept = MakePair(5, kTick);
  Trail& a = TrailRecord(10);
  // Trail 10 is the first trail of the kept pair; its old entries and clock must be gone after the
  // rebuild.
  a.head = 9, a.tail = 4, a.clock = 12;
  TrailNodeCounter = 99;
  math::RandomState = 0x600DF00D;
  Draw();
  EXPECT_EQ(log.Matching("release"), (std::vector<std::string>{Line("release", {0x106}), Line("release", {0x107})}));
  EXPECT_EQ(TrailPairRecord(3).inUse, 0);
  EXPECT_EQ(TrailPairRecord(3).first, 0u);
  EXPECT_EQ(TrailPairRecord(3).second, 0u);
  EXPECT_EQ(log.Matching("animate"), (std::vector<std::string>{Line("animate", {TrailPairAt(5), 4, 3, 0})}));
  // The bolt is called with amplitude 1, not with the pair's 4, which is passed to the animation
  // alone.
  EXPECT_EQ(log.Matching("bolt"), (std::vector<std::string>{Line("bolt", {TrailPairAt(5), 5, 10, 1, 3, 0})}));
  ASSERT_EQ(seeds.size(), 1u);
  // 900 * 553 + 1011 * 5 = 502755.
  EXPECT_EQ(seeds[0], uint32_t(kTick) * 553u + 1011u * 5u);
  EXPECT_EQ(math::RandomState.Get(), 0x600DF00Du);
  EXPECT_EQ(a.head, 0);
  EXPECT_EQ(a.tail, 0);
  EXPECT_EQ(a.clock, 0);
  EXPECT_EQ(kept.inUse, 1);
  // Behind an overlay the nodes stand still; the bolt is still built.
  log.lines.clear();
  overlay = 1;
  Draw();
  EXPECT_TRUE(log.Matching("animate").empty());
  EXPECT_EQ(log.Matching("bolt").size(), 1u);
}

TEST_F(TrailDrawingTest, APairWhoseOwnerStoppedMovingItGoesAtTheThirdTick) {
  // Starts far from expiry, so the move is what shortens the life: the expiry drops from tick + 10
  // to tick + 2.
  MakePair(0, kTick + 10);
  // The alpha is 255, and the -1 leaves the width as it is.
  Call<Cdecl, void(uint32_t, float, float, float, float, float, float, uint32_t, int32_t)>(kMovePairAt, 0x700u, 1, 2,
                                                                                          3, 4, 5, 6, 255, -1);
  for (int32_t dt = 0; dt <= 3; ++dt) {
    state::GameTick = kTick + dt;
    Draw();
    // At dt 2 the expiry equals the tick and the pair stays; at dt 3 it has passed.
    EXPECT_EQ(TrailPairRecord(0).inUse, dt < 3 ? 1 : 0) << dt;
  }
}

TEST_F(TrailDrawingTest, TheStatesAndTextureAreSetOnceForAllTrails) {
  // With no trail in use, the whole log is the set-up. The 122 and 123 at its end are the
  // texture's data 0x7A and palette 0x7B.
  Draw();
  const std::vector<std::string> want = {"rs 60 0",       "rs 59 1",     "rs 62 770",   "rs 63 771", "rs 74 32774",
                                         "rs 64 0",       "stage 0 0 1", "stage 0 1 1", "program 2", "shader 1",
                                         "item 4023456", "texture 0 122 123"};
  EXPECT_EQ(log.lines, want);
}

TEST_F(TrailDrawingTest, ShortTrailsSetTheirColourButDrawNothing) {
  // Two entries fall short of the three a strip needs, but the colour goes out before that check.
  // The empty trail below is skipped earlier and sends nothing.
  MakeTrail(0, 0, {{1, 1, 1, 1}, {2, 2, 2, 2}});
  MakeTrail(1, 0, {});
  Draw();
  EXPECT_TRUE(log.Matching("begin").empty());
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0].reg, 2u);
  EXPECT_EQ(attributes[0].v[0], 10 * kColourFactor);
  EXPECT_EQ(attributes[0].v[3], 40 * kColourFactor);
}

// Points written in twos: one strip vertex per entry after the tail, the texture row
// alternating, u stepping after each odd vertex and alpha taken from the even entries.
TEST_F(TrailDrawingTest, ATrailOfPairedPointsMakesOneVertexPerEntry) {
  MakeTrail(0, kTrailAgedInTwos, {{21, 2, 3, 0}, {41, 2, 3, 40}, {61, 4, 7, 60}, {81, 2, 3, 80}, {101, 2, 3, 100}});
  Draw();
  EXPECT_EQ(log.Matching("begin"), (std::vector<std::string>{"begin 6"}));
  EXPECT_EQ(log.lines.back(), "end");
  // One colour for the trail, then colour, texture coordinates and position for each of the four
  // entries after the tail.
  ASSERT_EQ(attributes.size(), 1u + 4 * 3);
  // The width of 100 is rounded up to 128 for the scale, while the height of 32 stays.
  const float vs = 1.0f / 32.0f, us = 100.0f / 128.0f;
  const float vA = 3.0f * vs, vB = (5.0f - 1.0f) * vs;
  // The entries after the tail carry 40, 60, 80 and 100. Only the first and third count: 40 * 0.5
  // gives 20, and 80 * 0.5 gives 40, which first shows at the fourth vertex.
  const float alphas[4] = {20, 20, 20, 40};
  const float uWant[4] = {kStartU, kStartU, kStartU - 0.5f * us, kStartU - 0.5f * us};
  // Entry (61, 4, 7) less (1, 2, 3) is (60, 2, 4), halved to (30, 1, 2).
  const float xs[4] = {20, 30, 40, 50}, ys[4] = {0, 1, 0, 0}, zs[4] = {0, 2, 0, 0};
  for (int k = 0; k < 4; ++k) {
    const Attribute& colour = attributes[1 + 3 * k];
    const Attribute& uv = attributes[2 + 3 * k];
    const Attribute& at = attributes[3 + 3 * k];
    EXPECT_EQ(colour.reg, 2u);
    EXPECT_EQ(colour.v[1], 20 * kColourFactor);
    EXPECT_EQ(colour.v[3], alphas[k]) << k;
    EXPECT_EQ(uv.reg, 1u);
    EXPECT_FLOAT_EQ(uv.v[0], uWant[k]) << k;
    EXPECT_EQ(uv.v[1], k % 2 ? vB : vA) << k;
    EXPECT_EQ(at.reg, 0u);
    EXPECT_EQ(at.v[0], xs[k]) << k;
    EXPECT_EQ(at.v[1], ys[k]) << k;
    EXPECT_EQ(at.v[2], zs[k]) << k;
    EXPECT_EQ(at.v[3], 2.0f) << k;
  }
}

// A plain trail: two vertices per entry, pushed to either side of the step from the previous
// point by width / length * j * factor; an entry off the screen draws nothing but u still steps.
TEST_F(TrailDrawingTest, APlainTrailMakesARibbonAlongItsSteps) {
  // The third entry projects to x = 500, past the limit of 100. The last two are equal, which
  // gives a step of zero length.
  MakeTrail(0, 0, {{21, 2, 3, 0}, {41, 2, 3, 0}, {1001, 2, 3, 0}, {61, 2, 5, 0}, {61, 2, 5, 0}});
  Draw();
  ASSERT_EQ(attributes.size(), 1u + 3 * 4);
  const float vA = 3.0f / 32.0f, vB = 4.0f / 32.0f;
  struct Want {
    float u, x0, y0, x1, y1, z;
  };
  const float s1 = 8.0f / 10.0f * 0.5f * kWidthFactor;    // step (10, 0) from (10, 0)
  const float s3 = 8.0f / 470.0f * 0.5f * kWidthFactor;   // step (-470, 0) from (500, 0)
  const float s4 = 8.0f / kShortLength * 0.5f * kWidthFactor;  // no step at all
  // u falls by 0.5 for each entry, drawn or not, so the second drawn entry is already a full 1.0
  // below the start. In the last row the two edges meet, since a zero step leaves no offset.
  const Want want[3] = {{kStartU, 20, 10 * s1, 20, -10 * s1, 0},
                        {kStartU - 1.0f, 30, -470 * s3, 30, 470 * s3, 1},
                        {kStartU - 1.5f, 30, 0 * s4, 30, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    // Each drawn entry takes four records: texture coordinates and position of one edge, then the
    // same for the other.
    const Attribute* a = &attributes[1 + 4 * size_t(k)];
    EXPECT_FLOAT_EQ(a[0].v[0], want[k].u) << k;
    EXPECT_EQ(a[0].v[1], vA) << k;
    EXPECT_FLOAT_EQ(a[1].v[0], want[k].x0) << k;
    EXPECT_FLOAT_EQ(a[1].v[1], want[k].y0) << k;
    EXPECT_EQ(a[1].v[2], want[k].z) << k;
    EXPECT_EQ(a[1].v[3], 1.0f) << k;
    EXPECT_EQ(a[2].v[1], vB) << k;
    EXPECT_FLOAT_EQ(a[3].v[0], want[k].x1) << k;
    EXPECT_FLOAT_EQ(a[3].v[1], want[k].y1) << k;
  }
}

TEST_F(TrailDrawingTest, AnEntryBeyondTheLimitInYAloneIsLeftOutButStillSteps) {
  // The third entry projects to (30, 500): inside in x, outside in y.
  MakeTrail(0, 0, {{21, 2, 3, 0}, {41, 2, 3, 0}, {61, 1002, 3, 0}, {81, 2, 3, 0}});
  Draw();
  ASSERT_EQ(attributes.size(), 1u + 2 * 4);
  // The last entry steps from the skipped one: d = (10, -500).
  const float s = float(8.0 / std::sqrt(250100.0) * 0.5 * kWidthFactor);
  // Skips the trail colour and the four records of the first drawn entry.
  const Attribute* a = &attributes[5];
  EXPECT_FLOAT_EQ(a[0].v[0], kStartU - 1.0f);
  // The offset in x is dy * s = -500 * s, and the first edge subtracts it, hence the plus.
  EXPECT_FLOAT_EQ(a[1].v[0], 40.0f + 500.0f * s);
  EXPECT_FLOAT_EQ(a[1].v[1], 10.0f * s);
  EXPECT_EQ(a[1].v[2], 0.0f);
  EXPECT_FLOAT_EQ(a[3].v[0], 40.0f - 500.0f * s);
  EXPECT_FLOAT_EQ(a[3].v[1], -10.0f * s);
}

}  // namespace
}  // namespace effects::trail_drawing_test
