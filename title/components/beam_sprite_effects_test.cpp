/*
 * Runs the beam's draw and update routines and the sprite popup's update by guest address, with
 * the engine calls they make replaced by recording fakes. SetUp plants the constants the routines
 * read and installs the fakes; Beam then builds a component in a chosen mode, a test calls Draw or
 * Update, and the recorders are compared with positions worked out by hand. Mode 1 is the helix
 * and mode 2 the ring with its sparkle. The recorders live for a whole test, so loops over cases
 * clear the ones they check.
 */
#include "title/components/beam_sprite_effects.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::FxSprite;
using owner_effects_testing::OwnerEffectsTest;

constexpr uint32_t kBeamFxTestVtable = 0;  // the beam's and the popup's tables are not placed
constexpr uint32_t kBeamFxTestCull = 0x1DEFF8;
constexpr uint32_t kBeamFxTestTick = 0x2AFD58;

struct BeamFxTrailPair {
  uint32_t trail;
  Vec3f a, b;
  float width;
};

class BeamSpriteEffectsTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // The expected counts and positions below depend on these values: the ring's three angles, for
    // instance, come from -1.0, 0.75 and 1.0. Changing one here means working the expectations out
    // again.
    PlantFloats({{0x1B4990, 0.5f}, {0x1B58D4, 6.0f}, {0x1B58C0, 10.0f}, {0x1B4A24, 0.25f}, {0x1B49D0, 0.9f},
                 {0x1B4994, 0.125f}, {0x1B58BC, 1.5f}, {0x1B4788, 2.0f}, {0x1B58D0, 0.25f}, {0x1B49BC, 0.6f},
                 {0x1B58CC, -1.0f}, {0x1B58C8, 0.75f}, {0x1B58C4, 1.0f}, {0x1B5214, 3.0f},
                 {0x1B4954, 1.0f / 65536.0f}, {0x1B4A68, 4.0f}, {0x1B3D48, 0.25f}, {0x1B58E4, 0.5f},
                 {0x1B58E0, 2.0f}, {0x1B58DC, 2.0f}, {0x1B58D8, 0.3f}});
    PlantU32(0x2C2FD8, 0x7777);
    // 0x77 is neither 0 nor 1, so a test can tell a byte that was left alone from one that was
    // cleared or set.
    memory::Store8(kBeamFxTestCull, 0x77);
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [this](uint32_t p, float margin) {
      calls.push_back("view");
      viewTests.push_back(memory::Ref<Vec3f>(p));
      EXPECT_EQ(margin, 6.0f);
      // A nonzero result means the point lies outside the view.
      return outside ? 1u : 0u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                           float age) {
      calls.push_back("emit");
      emissions.push_back({def, memory::Ref<Vec3f>(at), v, memory::Ref<Vec3f>(v), age});
      // Sampled during the emission because the update sets the byte to 1 before it returns, which
      // would hide the cleared state from a check made afterwards.
      cullWhileEmitting.push_back(memory::Load8(kBeamFxTestCull));
    });
    Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [this](uint32_t t) {
      calls.push_back("room");
      rooms.push_back(t);
      return uint8_t(room ? 1 : 0);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0x5EA1D, [this](uint32_t kind, uint32_t length, float width, uint32_t cc, int32_t r, int32_t g, int32_t b,
                        int32_t a) {
          calls.push_back("trail");
          EXPECT_EQ(kind, 6u);
          EXPECT_EQ(length, 10u);
          EXPECT_EQ(width, 1.0f);
          EXPECT_EQ(cc, 18u);
          EXPECT_EQ(r, 128);
          EXPECT_EQ(g, 128);
          EXPECT_EQ(b, 200);
          EXPECT_EQ(a, 32);
          // Handles count up from 0x301, so a new trail differs from the 0x11 that Beam plants and
          // from each earlier one.
          return ++trailsMade + 0x300u;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](uint32_t t, float ax, float ay, float az, float bx, float by, float bz, float w) {
          pairs.push_back({t, {ax, ay, az}, {bx, by, bz}, w});
        });
  }
  uint32_t Beam(int32_t mode, Vec3f s, Vec3f e) {
    const uint32_t b = NewComponent(kBeamFxTestVtable, sizeof(BeamEffectComponent));
    BeamEffectComponent& r = memory::Ref<BeamEffectComponent>(b);
    // With the ring already added and room left in the trail, an update builds nothing. Tests of
    // the ring clear ringAdded or room to force the work.
    r.mode = mode, r.start = s, r.end = e, r.trail = 0x11, r.ringAdded = 1;
    return b;
  }
  std::vector<Vec3f> viewTests;
  std::vector<uint8_t> cullWhileEmitting;
  std::vector<uint32_t> rooms;
  std::vector<BeamFxTrailPair> pairs;
  bool outside = false, room = true;
  uint32_t trailsMade = 0;
};

TEST_F(BeamSpriteEffectsTest, AHelixBeamDrawsALineOfPulsingSpritesFromTheStartTowardsTheEnd) {
  struct Case {
    float end;
    std::vector<float> at;
  };
  // Steps of 0.25 while below 0.9 (three sprites), none at an end the steps reach exactly, or
  // the first one only when the end lies below the first step.
  for (const Case& k : {Case{0.9f, {0.25f, 0.5f, 0.75f}}, Case{0.75f, {0.25f, 0.5f}}, Case{0.1f, {0.25f}}}) {
    sprites.clear();
    // Only the upper limit of the steps changes between cases; the step itself stays 0.25.
    PlantF32(0x1B49D0, k.end);
    PlantU32(kBeamFxTestTick, 7);
    // The span is (8, 16, -4), so the sprite at t = 0.25 sits at (3, 6, 2).
    const uint32_t b = Beam(1, {1, 2, 3}, {9, 18, -1});
    Draw(0x24391, b);
    // The cast drops the fraction towards zero before the subtraction, so alpha stays between 14
    // and 34.
    const int32_t alpha = 24 - int32_t(std::sin(Radians(7 * 750)) * 10.0);
    // The sine is taken once per draw, at tick 7 * 750 = 5250, and its alpha is shared by all
    // sprites of the beam.
    EXPECT_EQ(angles, std::vector<uint16_t>(1, 5250));
    angles.clear();
    EXPECT_EQ(memory::Ref<BeamEffectComponent>(b).alpha, alpha);
    ASSERT_EQ(sprites.size(), k.at.size());
    for (size_t i = 0; i < k.at.size(); ++i) {
      const FxSprite& s = sprites[i];
      const float t = k.at[i];
      ExpectVec({s.x, s.y, s.z}, {1 + 8 * t, 2 + 16 * t, 3 - 4 * t});
      ExpectSpriteStyle(s, {0.125f, 1.5f, 0, 128, 200, alpha, 0x7777, 0, 6});
    }
  }
  const uint32_t ring = Beam(2, {1, 2, 3}, {9, 18, -1});
  // 77 lies outside the range the helix can compute, so finding it again shows that drawing a ring
  // does not write alpha.
  memory::Ref<BeamEffectComponent>(ring).alpha = 77;
  sprites.clear();
  Draw(0x24391, ring);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(memory::Ref<BeamEffectComponent>(ring).alpha, 77);
}

TEST_F(BeamSpriteEffectsTest, ABeamEndsWhenItsOwnerIsAttachedHasANegativeValueOrIsGone) {
  struct Case {
    uint8_t attached;
    double value;
    uint64_t mask;
    bool ends;
  };
  // The first three cases each trip one ending condition alone. The last holds the near misses: a
  // value of exactly 0 is not negative, and the mask has every low bit set except 0x800000.
  const Case cases[] = {{1, 5.0, 0, true}, {0, -0.5, 0, true}, {0, 5.0, 0x800000, true}, {0, 0.0, 0xFF7FFFFF, false}};
  for (const Case& k : cases) {
    deleted.clear(), calls.clear();
    Obj(Obj(owner).attachment).attached = k.attached;
    Obj(Obj(owner).value).current = k.value;
    Obj(owner).mask = k.mask;
    // A surviving beam stops right after its view test, so one "view" call marks survival and none
    // shows that the ending is decided earlier.
    outside = true;
    const uint32_t b = Beam(1, {0, 0, 0}, {4, 0, 0});
    EXPECT_EQ(Update(0x244B8, b), !k.ends);
    EXPECT_EQ(deleted, k.ends ? std::vector<uint32_t>{b} : std::vector<uint32_t>{});
    EXPECT_EQ(Calls({"view"}).size(), k.ends ? 0u : 1u);
  }
}

TEST_F(BeamSpriteEffectsTest, ABeamWhoseMiddleIsOutsideTheViewEmitsNothingAndLeavesTheCullByte) {
  outside = true;
  const uint32_t b = Beam(1, {2, 4, 6}, {10, -4, 8});
  EXPECT_TRUE(Update(0x244B8, b));
  ASSERT_EQ(viewTests.size(), 1u);
  // The tested point is halfway between start and end: (2 + 10) / 2 = 6, (4 - 4) / 2 = 0 and (6 +
  // 8) / 2 = 7.
  ExpectVec(viewTests[0], {6.0f, 0.0f, 7.0f});
  EXPECT_TRUE(emissions.empty());
  EXPECT_EQ(memory::Load8(kBeamFxTestCull), 0x77);
}

TEST_F(BeamSpriteEffectsTest, AnyOtherModeEmitsNothingButStillWorksTheCullByte) {
  // The values on either side of the two working modes.
  for (int32_t mode : {0, 3}) {
    SCOPED_TRACE(mode);
    memory::Store8(kBeamFxTestCull, 0x77);
    const uint32_t b = Beam(mode, {0, 0, 1}, {10, 0, 1});
    EXPECT_TRUE(Update(0x244B8, b));
    EXPECT_TRUE(emissions.empty());
    EXPECT_TRUE(Calls({"sin", "cos"}).empty());
    EXPECT_TRUE(rooms.empty());
    // The byte ends at 1 whatever it held before; the earlier 0x77 is not restored.
    EXPECT_EQ(memory::Load8(kBeamFxTestCull), 1);
  }
}

TEST_F(BeamSpriteEffectsTest, AHelixBeamEmitsTwoStrandsTurningWithTheClockWhileTheCullByteIsClear) {
  PlantU32(kBeamFxTestTick, 3);
  const uint32_t b = Beam(1, {0, 0, 1}, {10, 0, 1});
  EXPECT_TRUE(Update(0x244B8, b));
  // t = 0, 0.25, 0.5 (below 0.6); angle = 3 * 500 + 1310 i; radius 2.
  ASSERT_EQ(emissions.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const double a = Radians(1500 + 1310 * i);
    // Both strands share one sine and cosine, the second with the signs turned, which puts it half
    // a turn away. For i = 1 the angle is 2810 and the centre x is 2.5. The offset lies in x and y
    // although this beam runs along x, so the strands also shift along the beam.
    const float x = 10.0f * 0.25f * float(i), cx = float(std::cos(a) * 2.0), sy = float(std::sin(a) * 2.0);
    ExpectVec(emissions[2 * i].at, {x + cx, sy, 1.0f}, 1e-5f);
    ExpectVec(emissions[2 * i + 1].at, {x - cx, -sy, 1.0f}, 1e-5f);
    EXPECT_EQ(emissions[2 * i].def, kBeamHelixTemplate);
    EXPECT_EQ(emissions[2 * i + 1].velocityAt, 0x2AFA3Cu);
  }
  EXPECT_EQ(angles, (std::vector<uint16_t>{1500, 1500, 2810, 2810, 4120, 4120}));
  EXPECT_EQ(Calls({"sin", "cos"}), (std::vector<std::string>{"sin", "cos", "sin", "cos", "sin", "cos"}));
  // Clear for each of the six emissions, then set once they are done.
  EXPECT_EQ(cullWhileEmitting, std::vector<uint8_t>(6, 0));
  EXPECT_EQ(memory::Load8(kBeamFxTestCull), 1);
}

TEST_F(BeamSpriteEffectsTest, ARingTrailIsBuiltOnceInEachNewTrailWithItsLowerHalfTwice) {
  const uint32_t b = Beam(2, {1, 2, 3}, {5, 6, 7});
  memory::Ref<BeamEffectComponent>(b).ringAdded = 0;
  // A trail without room makes the update ask for a new one, which replaces the old handle in the
  // component.
  room = false;
  EXPECT_TRUE(Update(0x244B8, b));
  EXPECT_EQ(rooms, std::vector<uint32_t>{0x11});
  EXPECT_EQ(memory::Ref<BeamEffectComponent>(b).trail, 0x301u);
  EXPECT_EQ(memory::Ref<BeamEffectComponent>(b).ringAdded, 1);
  // Angles -1.0, -0.25 (each twice) and 0.5; radius 3.
  const float angleOf[] = {-1.0f, -1.0f, -0.25f, -0.25f, 0.5f};
  ASSERT_EQ(pairs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const float x = float(std::cos(double(angleOf[i])) * 3.0), y = float(std::sin(double(angleOf[i])) * 3.0);
    EXPECT_EQ(pairs[i].trail, 0x301u);
    // The first point of a pair lies around the beam's end and the second around its start, both
    // at the same angle.
    ExpectVec(pairs[i].a, {5 + x, 6 + y, 7}, 1e-5f);
    ExpectVec(pairs[i].b, {1 + x, 2 + y, 3}, 1e-5f);
    EXPECT_EQ(pairs[i].width, 1.0f);
  }
  // The update asks for the sparkle's chance once, with 20; no sparkle comes in this test, as the
  // last check confirms.
  EXPECT_EQ(percents, std::vector<int32_t>{20});
  EXPECT_EQ(memory::Load8(kBeamFxTestCull), 1);

  // The trail still has room: nothing more is added.
  room = true;
  pairs.clear();
  EXPECT_TRUE(Update(0x244B8, b));
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(trailsMade, 1u);
  // A new trail gets the ring again.
  room = false;
  // ringAdded is already 1 here, so the five new pairs show that replacing the trail brings the
  // ring back in spite of the flag.
  EXPECT_TRUE(Update(0x244B8, b));
  EXPECT_EQ(trailsMade, 2u);
  EXPECT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs[0].trail, 0x302u);
  EXPECT_TRUE(emissions.empty());
}

TEST_F(BeamSpriteEffectsTest, ASparkleAngleFoldsTheTopTwoValuesOntoZeroAndOne) {
  struct Case {
    uint32_t r;
    uint16_t angle;
  };
  // The fold acts like a remainder by 0xFFFE: 0xFFFE gives 0, 0xFFFF gives 1, and 0xFFFD and
  // everything below stay as they are.
  for (const Case& k : {Case{0xFFFE, 0}, Case{0xFFFF, 1}, Case{0xFFFD, 0xFFFD}, Case{0x1234, 0x1234}}) {
    emissions.clear(), angles.clear(), calls.clear();
    chance = true;
    // The first number becomes the angle and the second the distance, 0x8000 / 65536 = 0.5 of the
    // radius 4, so the order in the list matters.
    randoms = {k.r, 0x8000};  // u = 0.5
    const uint32_t b = Beam(2, {1, 2, 3}, {5, 6, 7});
    EXPECT_TRUE(Update(0x244B8, b));
    EXPECT_EQ(angles, (std::vector<uint16_t>{k.angle, k.angle}));
    ASSERT_EQ(emissions.size(), 1u);
    const double a = Radians(k.angle);
    // For angle 0 this is (1 + 2, 2, 3.5): two units out from the beam's start and half a unit
    // above it.
    ExpectVec(emissions[0].at, {float(1 + std::cos(a) * 0.5 * 4.0), float(2 + std::sin(a) * 0.5 * 4.0), 3.5f}, 1e-5f);
    EXPECT_EQ(emissions[0].def, kBeamSparkleTemplate);
    EXPECT_EQ(emissions[0].velocityAt, 0x2AFA3Cu);
    // The cosine comes first here, the reverse of the helix.
    EXPECT_EQ(Calls({"cos", "sin"}), (std::vector<std::string>{"cos", "sin"}));
  }
}

TEST_F(BeamSpriteEffectsTest, APopupOfTwoUpdatesShowsThreeSpritesAtItsStartMiddleAndEndThenEnds) {
  const uint32_t p = NewComponent(kBeamFxTestVtable, sizeof(SpritePopupComponent));
  SpritePopupComponent& s = memory::Ref<SpritePopupComponent>(p);
  s.spriteWord = 0x4455, s.position = {7, 8, 9};
  // Start, middle and end size. The middle one is a value of its own: 5 is reached at a = 0.5,
  // where a straight line from 1 to 2 would give 1.5.
  s.size[0] = 1.0f, s.size[1] = 5.0f, s.size[2] = 2.0f;
  s.word[0] = 100, s.word[1] = 300;
  const uint8_t from[4] = {10, 20, 30, 200}, to[4] = {110, 220, 130, 100};
  for (int k = 0; k < 4; ++k) s.colour[0][k] = from[k], s.colour[1][k] = to[k];
  // Elapsed runs through 0, 1 and 2 inclusive, so a duration of 2 draws three sprites.
  s.elapsed = 0, s.duration = 2;
  struct Want {
    float size;
    int32_t c0, c1, c2, alpha, word;
  };
  // a = 0, 0.5, 1: size start, middle, end; colours and word in proportion; alpha c3 * |a - 0.5| * 2.
  const Want want[] = {{1.0f, 10, 20, 30, 200, 100}, {5.0f, 60, 120, 80, 0, 200}, {2.0f, 110, 220, 130, 100, 300}};
  for (int i = 0; i < 3; ++i) {
    // The last update still draws and returns true; its end shows only in the deleted list.
    EXPECT_TRUE(Update(0x24936, p));
    EXPECT_EQ(deleted.size(), i == 2 ? 1u : 0u) << i;
  }
  EXPECT_EQ(deleted, std::vector<uint32_t>{p});
  ASSERT_EQ(sprites.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const FxSprite& r = sprites[i];
    ExpectVec({r.x, r.y, r.z}, {7, 8, 9});
    SCOPED_TRACE(i);
    ExpectSpriteStyle(r, {0.3f, want[i].size, want[i].c0, want[i].c1, want[i].c2, want[i].alpha, 0x4455,
                          want[i].word, 0});
  }
}

}  // namespace
}  // namespace components
