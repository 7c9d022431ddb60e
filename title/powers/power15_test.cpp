/*
 * Drives power 15 by calling its guest routines at fixed addresses and compares what they ask of
 * their surroundings with expected numbers. SetUp plants constants and replaces called routines
 * with fakes; the fakes take their answers from members such as firedMarker and found, and write
 * what they receive into the fixture's vectors. A typical test creates an instance, puts a clip on
 * the hero, picks the marker that counts as reached and moves state::GameTick between calls to
 * Update. Update must find the instance's own clip on the hero, or it takes the path that bursts
 * and ends.
 */
#include "title/powers/power_classes.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// One recorded sprite call. The fake takes twelve arguments and drops the three between size and
// alpha.
struct P15Sprite {
  float x, y, z, a, size;
  uint32_t alpha, word, w1, w2;
};
// The call passes guest addresses for both vectors, so they are copied at once; the memory behind
// them may hold other values by the next emission.
struct P15Emit {
  uint32_t def;
  Vec3f at, velocity;
};

class Power15Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // These are short binary fractions or whole numbers, which floats hold exactly, so the tests
    // can compare results with EXPECT_EQ and no tolerance.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B4A24, 0.125f}, {0x1B49C0, 0.25f},  {0x1BE780, 0.75f},  {0x1B7F50, 10.0f}, {0x1B83D4, 3.0f},
             {0x1B4FD4, 2.0f},   {0x1B5904, 1.5f},   {0x1BE7B4, 9.0f},   {0x1B58D8, 40.0f}, {0x1B4984, 0.5f},
             {0x1B4990, 0.5f},   {0x1B4A68, 5.0f},   {0x1B4790, 0.0625f}, {0x1BE7B0, 2.0f}, {0x1B49E0, 4.0f},
             {0x1B4994, 2.0f},   {0x1B4948, 30.0f},  {0x1B83CC, 7.0f},   {0x1B8434, 8.0f},  {0x1B4794, 11.0f},
             {0x1B3E44, 12.0f}})
      PlantF32(at, v);
    // Two clip names one word apart: the first is expected while the byte at hero + 978 is 0, the
    // second when it is 1.
    PlantU32(0x1E3ECC, 0x5A0);
    PlantU32(0x1E3ED0, 0x5A1);
    PlantU32(0x2AFAC8, 0x5917);
    PlantU32(kPower15InstanceVtable + 4, PowerTestEntry(50));
    // 0x4000 is a quarter of a 16-bit turn. The next two fakes answer it with 0 and 1, as cosine
    // and sine would, so the hero faces along y and a forward offset changes only y.
    memory::Store32(hero + power_testing::kObjHeading, 0x4000);
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x4000 ? 0.0 : 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x4000 ? 1.0 : 0.0; });
    // A constant height: the z of 55 in the expected strike point comes from here and not from the
    // hero's own z of 30.
    Fake<Cdecl, double(uint32_t, float, float)>(0x753A0, [](uint32_t, float, float) { return 55.0; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t clip, float in, float out, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(in, 0.125f);
          EXPECT_EQ(out, 0.25f);
          EXPECT_EQ(flags, 0x802u);
          played.push_back(clip);
          return 0u;
        });
    // Handles count up from 0x301 in the order the markers are added, so for the first instance
    // 0x301 is the sound marker and 0x302 the strike marker.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t, float t, int32_t) {
      markerTimes.push_back(t);
      return 0x300u + uint32_t(markerTimes.size());
    });
    // A result of 0 means the marker has been reached, so only the handle in firedMarker counts as
    // reached.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t, uint32_t, uint32_t handle, uint32_t) { return handle == firedMarker ? 0u : 1u; });
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, uint32_t, uint32_t,
                                                uint32_t, uint32_t alpha, uint32_t word, uint32_t w1, uint32_t w2) {
      sprites.push_back({x, y, z, a, size, alpha, word, w1, w2});
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float) {
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v)});
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, float, float)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                        float a5, float a6, float a7, float a8, float a9, float a10, float a11, float a12, float a13) {
          effects.push_back({x, y, z, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13});
          return self;
        });
    Fake<Cdecl, void(float, float, float, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x3C4EE, [this](float, float, float, uint32_t angle, float size, uint32_t, uint32_t, uint32_t) {
          // The size is cut to a whole number so that angle and size fit one integer vector; 3.0
          // is recorded as 3.
          circles.push_back({angle, uint32_t(size)});
        });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float, float, float size, uint32_t a, uint32_t b, uint32_t cc, float) {
          burstCalls.push_back({uint32_t(x), uint32_t(size), a, b, cc});
        });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t cap) {
          box = {x0, y0, z0, x1, y1, z1};
          capacity = cap;
          // The mask words are read during the query because the routine puts the old values back
          // before it returns, too early for a test to see them afterwards.
          maskDuringQuery = {memory::Load32(0x3189B0), memory::Load32(0x3189B4)};
          for (size_t k = 0; k < found.size(); ++k) memory::Store32(out + 4 * uint32_t(k), found[k]);
          // The result list ends with a zero entry, which needs one word more than the objects
          // found.
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return uint32_t(found.size());
        });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x714D1, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      dazeChanceLevels.push_back(level);
      return 0.5f;
    });
    Fake<Cdecl, uint8_t(uint32_t, int32_t)>(0x333A4, [this](uint32_t o, int32_t d) {
      dazed.push_back({o, uint32_t(d)});
      return uint8_t(1);
    });
    SetStat(0x69B92, 6.0f);
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xA5BA9, descriptor, 3, hero, 1, 2);
  }
  void Update(uint32_t p) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xA5DA8, p, 1, 2, 3, 4);
  }
  // Writes a count of 1 and the clip into the player at hero + 164, so that the clip is the one
  // Update compares with the instance's own.
  void SetTopAnimation(uint32_t clip) {
    memory::Store8(hero + 168, 1);
    memory::Store32(hero + 172, clip);
  }
  Power15Instance& P(uint32_t at) { return memory::Ref<Power15Instance>(at); }

  // 0 matches no handle, since handles start at 0x301: by default no marker is reached.
  uint32_t firedMarker = 0;
  int32_t capacity = 0;
  std::vector<uint32_t> played, found;
  std::vector<float> markerTimes, box;
  std::vector<uint32_t> maskDuringQuery;
  std::vector<P15Sprite> sprites;
  std::vector<P15Emit> emits;
  std::vector<std::vector<float>> effects;
  std::vector<std::vector<uint32_t>> circles, burstCalls, dazed;
  std::vector<int32_t> dazeChanceLevels;
};

TEST_F(Power15Test, ConstructionPlaysTheAnimationWithItsTwoMarkers) {
  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(allocated, std::vector<uint32_t>{68});
  EXPECT_EQ(P(p).base.vtable, kPower15InstanceVtable);
  EXPECT_EQ(P(p).base.kind, 3);
  // In these expectations a looked-up name comes back as its own value plus 0x100000, so the
  // planted 0x5A0 becomes clip 0x1005A0.
  EXPECT_EQ(P(p).model, 0x1BE784u + 0x100000);
  EXPECT_EQ(P(p).animation, 0x5A0u + 0x100000);
  EXPECT_EQ(played, std::vector<uint32_t>{0x1005A0});
  EXPECT_EQ(markerTimes, (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(P(p).soundMarker, 0x301u);
  EXPECT_EQ(P(p).strikeMarker, 0x302u);
  EXPECT_EQ(P(p).strikeTick, 0u);
  // With this byte set the second clip is chosen, and the last marker added lies at 0.25 instead
  // of 0.75.
  memory::Store8(hero + 978, 1);
  const uint32_t q = Create();
  EXPECT_EQ(P(q).animation, 0x1005A1u);
  EXPECT_EQ(markerTimes.back(), 0.25f);
  // Bit 0 of the second argument asks for the memory to be freed. q is destroyed with 1 and p with
  // 0, so only q may appear in freed.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xA5BD8, q, 1);
  EXPECT_EQ(P(q).base.returnState, 10);
  // The byte goes back to 0 before p is destroyed, because the expected return state follows it:
  // 10 when set, 2 when clear.
  memory::Store8(hero + 978, 0);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xA5BD8, p, 0);
  EXPECT_EQ(P(p).base.returnState, 2);
  EXPECT_EQ(freed, std::vector<uint32_t>{q});
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

TEST_F(Power15Test, TheStrikeFallsOnlyOnItsTickAndTheRingShowsOnlyItsFirstPoint) {
  const uint32_t p = Create();
  SetTopAnimation(P(p).animation);
  // Only the sound marker is reached here, so there is a sound but no strike tick, and hence no
  // sprite.
  firedMarker = 0x301;
  Update(p);
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(soundsAt[0].item, 0x1BE7B8u + 0x100000);
  EXPECT_EQ(soundsAt[0].x, 10.0f);
  EXPECT_TRUE(sprites.empty());
  state::GameTick = 2010;
  firedMarker = 0x302;
  Update(p);
  EXPECT_EQ(P(p).strikeTick, 2010u);
  // The marker is cleared once it is reached. firedMarker stays at 0x302 during the later updates,
  // yet the strike tick is not taken again.
  EXPECT_EQ(P(p).strikeMarker, 0u);
  EXPECT_TRUE(sprites.empty());
  // Six ticks after the strike tick of 2010, the one tick on which the strike itself falls.
  state::GameTick = 2016;
  // A linear congruential generator started at 0 yields just its added constant, so the 1013904223
  // expected below shows a single draw. In hex that is 0x3C6EF35F, and its upper 16 bits are the
  // circle's angle, 0x3C6E.
  P(p).base.random = 0;
  found = {};
  Update(p);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0], (std::vector<float>{10.0f, 30.0f, 55.0f, 7.0f, 7.0f, 7.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                            11.0f, 12.0f, 1.0f, 0.25f, 0.0f, 0.0f}));
  EXPECT_EQ(P(p).base.random, 1013904223u);
  EXPECT_EQ(circles, (std::vector<std::vector<uint32_t>>{{0x3C6E, 3}}));
  EXPECT_EQ(burstCalls, (std::vector<std::vector<uint32_t>>{{10, 2, 0x44D008, 0x44D060, 0x44D0B8}}));
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].x, 10.0f);
  EXPECT_EQ(sprites[0].y, 30.0f);
  EXPECT_EQ(sprites[0].z, 55.0f);
  EXPECT_EQ(sprites[0].a, 1.5f);
  EXPECT_EQ(sprites[0].size, 9.0f);
  // The sprite fades by 6 a tick: 80 at six ticks after the strike tick and 68 at eight.
  EXPECT_EQ(sprites[0].alpha, 80u);
  EXPECT_EQ(sprites[0].word, 0x5917u);
  EXPECT_EQ(sprites[0].w1, 0u);
  EXPECT_EQ(sprites[0].w2, 2u);
  // The ring's end tick is 0: the ratio is not above zero and only the point at angle 0 shows.
  ASSERT_EQ(emits.size(), 2u);
  EXPECT_EQ(emits[0].def, 0x44CF58u);
  EXPECT_EQ(emits[0].at.x, 10.0f);
  EXPECT_EQ(emits[0].at.y, 30.0f);
  EXPECT_EQ(emits[0].velocity.y, 5.0f);
  EXPECT_EQ(emits[1].def, 0x44CFB0u);
  // Two ticks later the strike is not repeated, but the sprite is drawn again and two more
  // emissions follow. The power does not end, since its clip is still on the hero.
  state::GameTick = 2018;
  Update(p);
  EXPECT_EQ(effects.size(), 1u);
  EXPECT_EQ(sprites.back().alpha, 68u);
  EXPECT_EQ(emits.size(), 4u);
  EXPECT_TRUE(endCalls.empty());
}

TEST_F(Power15Test, ASkippedStrikeTickSkipsTheStrikeButNotTheSprite) {
  const uint32_t p = Create();
  SetTopAnimation(P(p).animation);
  firedMarker = 0x302;
  Update(p);
  // Jumps over the sixth tick. The strike needs that exact tick and does not catch up, while the
  // sprite is drawn with alpha 74, the value for seven ticks.
  state::GameTick = 2007;
  Update(p);
  EXPECT_TRUE(effects.empty());
  EXPECT_TRUE(dazed.empty());
  EXPECT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].alpha, 74u);
}

TEST_F(Power15Test, DazeTakesEligibleObjectsInTheBoxAroundTheHero) {
  const uint32_t p = Create();
  // Recognisable old mask values, so that the check after the call proves they were restored and
  // not just cleared.
  PlantU32(0x3189B0, 0x11);
  PlantU32(0x3189B4, 0x22);
  const struct {
    uint32_t low, high;
    // An object needs bit 0x10 in the high word, and either 0x800000 or 0x200 in the low word
    // rules it out. The last case shows that the extra bits 0x40 and 0x20 do no harm.
    bool dazed;
  } cases[] = {{0, 0x10, true}, {0, 0, false}, {0x800000, 0x10, false}, {0x200, 0x10, false}, {0x40, 0x30, true}};
  std::vector<uint32_t> expected;
  for (const auto& k : cases) {
    const uint32_t o = MakeObject();
    memory::Store32(o + power_testing::kObjStateLow, k.low);
    memory::Store32(o + power_testing::kObjStateHigh, k.high);
    found.push_back(o);
    if (k.dazed) expected.push_back(o);
  }
  Call<Thiscall, void(uint32_t)>(0xA58E4, p);
  EXPECT_EQ(box, (std::vector<float>{-2.0f, 8.0f, 18.0f, 22.0f, 32.0f, 42.0f}));  // 6 x 2 around (10, 20, 30)
  EXPECT_EQ(capacity, 40);
  EXPECT_EQ(maskDuringQuery, (std::vector<uint32_t>{0x800000, 0}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0x11u);
  EXPECT_EQ(memory::Load32(0x3189B4), 0x22u);
  ASSERT_EQ(dazed.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(dazed[k], (std::vector<uint32_t>{expected[k], 15})) << k;  // 0.5 s at 30 steps a second
  EXPECT_EQ(statLevels, std::vector<int32_t>{3});
  EXPECT_EQ(dazeChanceLevels, std::vector<int32_t>(dazeChanceLevels.size(), 3)) << "the daze's stat at the level";
  // Needed because the comparison above takes its length from the recorded list and would also
  // pass if the stat had never been asked for.
  EXPECT_FALSE(dazeChanceLevels.empty());
}

TEST_F(Power15Test, AChangedAnimationBurstsFiveHundredParticlesAndEnds) {
  const uint32_t p = Create();
  // Any clip other than the instance's own will do. The strike marker counts as reached in the
  // same update, yet the 500 burst particles are the only emissions.
  SetTopAnimation(0x77);
  firedMarker = 0x302;
  std::vector<uint32_t> spheres;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [&](uint32_t self, uint32_t out) {
    EXPECT_EQ(self, p);
    spheres.push_back(out);
    // Odd calls give a point with negative z and even calls one with positive z, so the first two
    // particles cover both cases.
    memory::Ref<Vec3f>(out) = spheres.size() % 2 ? Vec3f{0.5f, 0.25f, -0.5f} : Vec3f{0.25f, 0.5f, 0.5f};
  });
  Update(p);
  EXPECT_EQ(spheres.size(), 500u);
  ASSERT_EQ(emits.size(), 500u);
  EXPECT_EQ(emits[0].def, 0x44CF00u);
  EXPECT_EQ(emits[0].at.x, 11.0f);
  EXPECT_EQ(emits[0].at.y, 30.5f);
  // A negative z is turned upward and cut to an eighth: -0.5 becomes 0.0625. Position adds twice
  // that to 55, giving 55.125, and velocity is four times it, 0.25. The positive 0.5 of the second
  // particle is used whole: 55 + 2 x 0.5 = 56.
  EXPECT_EQ(emits[0].at.z, 55.125f);
  EXPECT_EQ(emits[0].velocity.z, 0.25f);
  EXPECT_EQ(emits[1].at.z, 56.0f);
  EXPECT_EQ(emits[1].velocity.y, 2.0f);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power15Test, TheStrikeModelTravelsFromTheHandForSixTicks) {
  const uint32_t p = Create();
  SetTopAnimation(P(p).animation);
  PlantF32(0x1B58E8, 0.25f);
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [this](uint32_t, float, float, float, int32_t, uint32_t pose, int32_t node, uint32_t point, uint32_t,
                      float) {
        EXPECT_EQ(pose, hero + 164);
        EXPECT_EQ(node, 0);
        memory::Ref<Vec3f>(point) = {2.0f, 2.0f, 3.0f};
      });
  std::vector<std::vector<float>> frames;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t m, float px, float py, float pz, float dx, float dy, float dz, float scale) {
        frames.push_back({px, py, pz, dx, dy, dz, scale});
        return m;
      });
  std::vector<uint32_t> drawn;
  const uint32_t part = memory::Load32(hero + power_testing::kObjRenderPart);
  // Byte 12 is slot 3 of the render part's vtable. The value its fake returns must reach the draw
  // call as the second argument.
  memory::Store32(memory::Load32(part) + 12, PowerTestEntry(85));
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(85), [part](uint32_t r) {
    EXPECT_EQ(r, part);
    return 0x5ECu;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float, float, float, uint32_t flag, uint32_t, uint32_t pose,
                   uint32_t lo, uint32_t hi) {
        drawn.push_back(model);
        EXPECT_EQ(second, 0x5ECu);
        EXPECT_EQ(flag + pose, 1u);
        // The conjunction is all ones only if both words are.
        EXPECT_EQ(lo & hi, 0xFFFFFFFFu);
        return 0u;
      });
  Call<Thiscall, void(uint32_t)>(0xA5BF4, p);  // the second marker has not fired
  EXPECT_TRUE(drawn.empty());
  firedMarker = 0x302;
  Update(p);
  // Two ticks at the planted 0.25 make 0.5 of the way: x is 2 + 0.5 x 8 = 6, y is 2 + 0.5 x 28 =
  // 16 and z is 3 + 0.5 x 52 = 29.
  state::GameTick = 2002;
  Call<Thiscall, void(uint32_t)>(0xA5BF4, p);
  ASSERT_EQ(frames.size(), 1u);
  // Half way from the hand (2, 2, 3) to the strike point (10, 30, 55).
  EXPECT_EQ(frames[0], (std::vector<float>{6.0f, 16.0f, 29.0f, 0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(drawn, std::vector<uint32_t>{P(p).model});
  // At the sixth tick the model is no longer drawn, so the count stays at 1.
  state::GameTick = 2006;
  Call<Thiscall, void(uint32_t)>(0xA5BF4, p);
  EXPECT_EQ(drawn.size(), 1u);
}

}  // namespace
}  // namespace powers
