/*
 * Replaces the guest routines that the effects call with fakes at their addresses, runs one effect
 * by its entry address, and compares what the fakes recorded with the expected counts and values.
 * The fixture owns the records and the script of random values, so a test fills the script first,
 * then calls, then reads the records. Scripted values are used up before the generator takes over,
 * which lets a test decide the first few draws and leave the rest to the sequence. Records only
 * grow during a test, so loops over cases clear the ones they count.
 */
#include "title/components/effect_routines.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/entries.h"
#include "title/components/segment_effects.h"
#include "title/math/vector.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// One particle emission. The two vectors are copied during the call, because the routine receives
// guest addresses, and locals such as those in EmitParticle are gone once the caller's stack frame
// ends.
struct Emission {
  uint32_t def;
  Vec3f at, velocity;
  float param;
};
// One call queued on the manager. The queued routine is recorded by its entry address and is not
// run, so tests see the schedule and not the effects it would later cause.
struct DelayedCall {
  uint32_t routine;
  int32_t delay;
  float value;
  Vec3f at;
};

class EffectRoutinesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The shared generator: scripted 16-bit values first, then the title's sequence.
    PlantU32(0x2AFA28, 12345);
    // A scripted value fills both 16-bit halves of the answer: 50 comes back as 0x00320032. A
    // routine therefore sees the same number whether it reads the low or the high half, provided
    // the value fits in 16 bits.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      ++draws;
      if (!script.empty()) {
        uint32_t v = script.front();
        script.pop_front();
        return v | v << 16;
      }
      // With the script empty, the state planted above is advanced and stored back, and the high
      // half of the new state is copied into both halves of the answer. Runs are therefore
      // repeatable.
      uint32_t s = memory::Load32(0x2AFA28) * 1664525u + 1013904223u;
      memory::Store32(0x2AFA28, s);
      return (s >> 16) | (s & 0xFFFF0000u);
    });
    // Answers a fixed point of length 0.75 (0.25 + 0.25 + 0.0625 = 0.5625). It takes nothing from
    // the script, so sphere draws are counted apart from the plain draws.
    Fake<Cdecl, uint32_t(uint32_t)>(0xE7B8F, [this](uint32_t out) {
      ++sphereDraws;
      memory::Ref<Vec3f>(out) = {0.5f, -0.5f, 0.25f};
      return out;
    });
    // This vector has a squared length of 1.5, so a speed taken along it is right only if the
    // routine normalises it first. The blast test depends on that.
    Fake<Cdecl, uint32_t(uint32_t)>(kRandomInUnitCubeAt, [this](uint32_t out) {
      ++cubeDraws;
      memory::Ref<Vec3f>(out) = {0.5f, 0.5f, -1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float f) {
      emissions.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), f});
    });
    // Copies the 13 signed 16-bit words of the cone, 26 bytes, and answers a known offset along x
    // and a velocity along z, so that tests can tell the two outputs apart.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x5FC34, [this](uint32_t cone, uint32_t offset, uint32_t velocity) {
      std::vector<int16_t> record(13);
      for (int i = 0; i < 13; ++i) record[i] = int16_t(memory::Load16(cone + 2 * i));
      cones.push_back(record);
      memory::Ref<Vec3f>(offset) = {1, 0, 0};
      memory::Ref<Vec3f>(velocity) = {0, 0, 1};
    });
    Fake<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
        0x406BD, [this](float, float, float, float size, int32_t n, int32_t steps, uint32_t def, float, float, float) {
          points.push_back({size, n, steps, def});
        });
    // Hands the item's name back as the item itself. The sound fake below can then read that word
    // as a string and record which sound was chosen.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      EXPECT_EQ(pack, kEffectsBankName);
      return item;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t item, float, float, float, float) {
      sounds.push_back(memory::ReadGuestCString(item, 32));
      return 0;
    });
    // Sounds played by name go into the same list as sounds played by item, so a test of `sounds`
    // does not depend on which of the two routines was used.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x6CB92, [this](uint32_t, uint32_t name, float, float, float, float) {
          sounds.push_back(memory::ReadGuestCString(name, 32));
          return 0;
        });
    // Angles are counted in 65536 units to a turn: 32768 is half a turn and 16384 a quarter.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.14159265358979 / 32768); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.14159265358979 / 32768); });
    Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float, int32_t flag) {
      EXPECT_EQ(flag, 0);
      ++rumbles;
    });
    // Checks the manager and the trailing word on every queued call and keeps the rest. The delay
    // and the position are what the strike test compares.
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
        0xE7DC5, [this](uint32_t manager, uint32_t routine, int32_t delay, float value, float x, float y, float z,
                        uint32_t object) {
          EXPECT_EQ(manager, SegmentEffectManagerPointer.Get());
          EXPECT_EQ(object, 0u);
          later.push_back({routine, delay, value, {x, y, z}});
        });
    // A manager to add segments to, and what adding one needs.
    SegmentEffectManagerPointer = Alloc(sizeof(SegmentEffectManager));
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) { return AllocFilled(size); });
    // Constructing a handle clears it and the fake below stores the target in it, so a handle here
    // is simply one word holding an address.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) { memory::Store32(h, 0); return h; });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    // Keeps the six end coordinates and answers 1 as the handle of the created pair.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float ay, float az, float bx, float by, float bz, int32_t, int32_t, float, float,
                        uint32_t) {
          segmentEnds.push_back({ax, ay, az, bx, by, bz});
          return 1u;
        });
  }

  // The effects take a position by guest address, so the vector is first placed in guest memory.
  uint32_t At(Vec3f p) {
    auto v = New<Vec3f>();
    *v = p;
    return v.address;
  }
  // The position is always (1, 2, 3); tests that check coordinates rely on those three distinct
  // values.
  void ById(int32_t number) { Call<Cdecl, void(uint32_t, int32_t)>(kSpawnEffectByIdAt, At({1, 2, 3}), number); }
  // Adds one for each emission whose template matches, since a true comparison counts as 1.
  size_t Count(uint32_t def) const {
    size_t n = 0;
    for (const Emission& e : emissions) n += e.def == def;
    return n;
  }

  struct Points {
    float size;
    int32_t count, steps;
    uint32_t def;
  };
  std::deque<uint32_t> script;
  // The framework builds a new fixture for each test, so these start at zero there; within one
  // test they add up until reset.
  int draws = 0, sphereDraws = 0, cubeDraws = 0, rumbles = 0;
  std::vector<Emission> emissions;
  std::vector<std::vector<int16_t>> cones;
  std::vector<Points> points;
  std::vector<std::string> sounds;
  std::vector<DelayedCall> later;
  std::vector<std::vector<float>> segmentEnds;
};

// Numbers 0, 6 and -1 do nothing at all. Number 1 is the spray alone, without a random draw; 2
// adds 20 sparks, and 3 and 4 make one draw more than 2, which decides the puff. Number 5 has its
// own test below.
TEST_F(EffectRoutinesTest, EffectsByNumberDrawAsDocumented) {
  struct Case {
    int32_t number;
    int draws, sphereDraws;
    size_t sprays;  // cone passes of 25
  } cases[] = {{0, 0, 0, 0}, {6, 0, 0, 0}, {-1, 0, 0, 0}, {1, 0, 0, 1}, {2, 11, 10, 1}, {3, 12, 10, 1}, {4, 12, 10, 1}};
  for (const Case& k : cases) {
    draws = sphereDraws = 0;
    emissions.clear();
    cones.clear();
    // Refilled for each case, because a case that draws nothing leaves both values behind.
    script.assign(2, 50);  // no extra spray, no puff
    ById(k.number);
    EXPECT_EQ(draws, k.draws) << k.number;
    EXPECT_EQ(sphereDraws, k.sphereDraws) << k.number;
    // A spray makes 25 passes over two cones, hence 50 cone draws.
    EXPECT_EQ(cones.size(), 50 * k.sprays) << k.number;
    EXPECT_EQ(Count(kEffectSparkTemplate), k.number >= 2 && k.number <= 4 ? 20u : 0u) << k.number;
  }
}

// The draw is taken modulo 100 and values up to 7 add a second spray: 7 and 107 both give 100
// cones, 8 gives 50. Eight remainders of a hundred make the eight percent.
TEST_F(EffectRoutinesTest, TheExtraSprayComesWithEightPercent) {
  for (uint32_t draw : {7u, 107u, 8u}) {
    cones.clear();
    script = {draw, 50};
    ById(2);
    EXPECT_EQ(cones.size(), draw % 100 <= 7 ? 100u : 50u) << draw;
  }
}

// Number 3 puffs when the draw leaves remainder 0 and number 4 when it leaves 3 or less, so 100
// and 203 puff while 1 and 4 do not. The ring needs both the puff and an even tick: the case with
// draw 1 at tick 10 has neither effect.
TEST_F(EffectRoutinesTest, EffectsThreeAndFourRingOnlyWithThePuffOnEvenTicks) {
  struct Case {
    int32_t number;
    uint32_t puffDraw;
    int32_t tick;
    bool puff, ring;
  } cases[] = {{3, 0, 10, true, true},  {3, 100, 11, true, false}, {3, 1, 10, false, false},
               {4, 3, 12, true, true},  {4, 4, 12, false, false},  {4, 203, 7, true, false}};
  for (const Case& k : cases) {
    emissions.clear();
    points.clear();
    PlantU32(0x2AFD58, uint32_t(k.tick));
    // The first value keeps the extra spray away; the second is the one that decides the puff.
    script = {50, k.puffDraw};
    ById(k.number);
    EXPECT_EQ(points.size(), k.puff ? 1u : 0u) << k.number << " " << k.puffDraw;
    EXPECT_EQ(Count(kRingTemplate), k.ring ? 33u : 0u) << k.number << " " << k.tick;
  }
}

TEST_F(EffectRoutinesTest, TheSprayBuildsItsTwoConesFromTheSize) {
  Call<Cdecl, void(uint32_t, float)>(kEmitConeSprayAt, At({1, 2, 3}), 2.0f);
  // Both angles are cut toward zero to 16 bits, as the cone record stores them. The two cones use
  // the same pair with the roles exchanged: the first has h at words 3 and 4 and f at 10 and 11,
  // the second has f at 3 and 4 and h at 8 to 10.
  const int16_t h = int16_t(2.0f * kConeFactor1()), f = int16_t(2.0f * kConeFactor2());
  ASSERT_EQ(cones.size(), 50u);
  EXPECT_EQ(cones[0], (std::vector<int16_t>{0, 0, 0, h, h, 0, 0, 0, 0, 0, f, f, 0}));
  EXPECT_EQ(cones[1], (std::vector<int16_t>{0, 0, 0, f, f, 0, 0, 0, h, h, h, 0, 0}));
  ASSERT_EQ(emissions.size(), 50u);
  EXPECT_EQ(emissions[0].def, kConeSprayTemplateA);
  EXPECT_EQ(emissions[1].def, kConeSprayTemplateB);
  EXPECT_EQ(emissions[0].at.x, 2.0f);  // position + the cone's offset
  EXPECT_EQ(emissions[0].velocity.z, 1.0f);
}

TEST_F(EffectRoutinesTest, ThePuffPicksOneOfTwoSoundsAtEvenOdds) {
  struct Case {
    uint32_t draw;
    const char* sound;
  } cases[] = {{49, "PuffA"}, {149, "PuffA"}, {50, "PuffB"}, {99, "PuffB"}};
  for (const Case& k : cases) {
    sounds.clear();
    points.clear();
    // Two draws come before the one that picks the sound, so the tested value is third. Remainders
    // below 50 pick the first name.
    script = {0, 0, k.draw};
    Call<Cdecl, void(uint32_t, float)>(kSpawnPuffEffectAt, At({0, 0, 0}), 7.0f);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], k.sound);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].count, 10);
    EXPECT_EQ(points[0].steps, 30);
    EXPECT_EQ(points[0].def, kPuffTemplate);
  }
  // The sized puff passes its float through as the size and uses 20 points over 20 steps, against
  // 10 over 30 above.
  Call<Cdecl, void(uint32_t, float)>(kSpawnPuffEffectSizedAt, At({0, 0, 0}), 3.0f);
  EXPECT_EQ(points.back().size, 3.0f);
  EXPECT_EQ(points.back().count, 20);
  EXPECT_EQ(points.back().steps, 20);
}

TEST_F(EffectRoutinesTest, TheRingSends33ParticlesOutward) {
  Call<Cdecl, void(uint32_t, float)>(kEmitRingAt, At({1, 1, 1}), 2.0f);
  ASSERT_EQ(emissions.size(), 33u);
  EXPECT_NEAR(emissions[0].velocity.x, 2.0f, 1e-6);
  EXPECT_NEAR(emissions[0].velocity.y, 0.0f, 1e-6);
  EXPECT_NEAR(emissions[0].velocity.z, 2.0f * kRingLift(), 1e-6);
  // The last of the 33 particles stands at 64000 of 65536 units, about 351.6 degrees, so it does
  // not fall on the first one at angle 0.
  const double last = 64000 * 3.14159265358979 / 32768;
  EXPECT_NEAR(emissions[32].velocity.y, 2.0 * std::sin(last), 1e-5);
  EXPECT_EQ(emissions[32].at.x, 1.0f);
}

TEST_F(EffectRoutinesTest, ScatterAndPairEmitNothingForNoCountOrASmallSize) {
  Fake<Cdecl, double(float, float)>(0x22E59, [](float lo, float) { return double(lo); });
  for (int32_t count : {0, -3}) Call<Cdecl, void(uint32_t, int32_t, float)>(kEmitScatterAt, At({}), count, 1.0f);
  // A size of 0.9 divided by the density comes to 0.9 of a point, which is cut to none.
  Call<Cdecl, void(uint32_t, float)>(kEmitRandomEffectPairAt, At({}), 0.9f / kPairDensity());
  EXPECT_TRUE(emissions.empty());
  // Nothing may be drawn either: a draw on the empty path would shift the random sequence for
  // whatever follows.
  EXPECT_EQ(draws + sphereDraws + cubeDraws, 0);
  // One point: two sparks, and an echo for each draw that is a multiple of ten.
  script = {10, 11};
  Call<Cdecl, void(uint32_t, int32_t, float)>(kEmitScatterAt, At({}), 1, 1.0f);
  EXPECT_EQ(Count(kScatterSparkTemplate), 2u);
  EXPECT_EQ(Count(kEchoTemplate), 1u);
}

TEST_F(EffectRoutinesTest, TheBlastsDebrisAndSmokeCountsFollowItsScale) {
  Fake<Cdecl, double()>(0xD9E5F, [] { return 0.5; });
  // The z of this unit vector is negative on purpose, so the check that debris and smoke go upward
  // fails if the routine uses it as drawn.
  Fake<Cdecl, uint32_t(uint32_t)>(kSeedRandomInUnitSphereAt, [](uint32_t out) {
    memory::Ref<Vec3f>(out) = {0.0f, 0.6f, -0.8f};
    return out;
  });
  // Normalises in place and answers the length, as the vector routine does.
  Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t at) {
    Vec3f& v = memory::Ref<Vec3f>(at);
    const double n = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (n > 0) v = {float(v.x / n), float(v.y / n), float(v.z / n)};
    return n;
  });
  for (float scale : {1.0f, 0.5f, -1.0f}) {
    emissions.clear();
    sounds.clear();
    Call<Cdecl, void(uint32_t, float)>(kEmitBlastAt, At({0, 0, 0}), scale);
    // The count falls as the scale grows and stops at zero. A negative scale turns the subtraction
    // into an addition, and the cast cuts toward zero.
    const int debris = std::max(0, 1 - int(scale * kBlastD()));
    const int smoke = std::max(0, 2 - int(scale * kBlastH()));
    EXPECT_EQ(Count(kBlastSparkTemplate), 6u) << scale;
    EXPECT_EQ(Count(kBlastDebrisTemplate), size_t(debris)) << scale;
    EXPECT_EQ(Count(kBlastSmokeTemplate), size_t(smoke)) << scale;
    EXPECT_EQ(sounds, std::vector<std::string>{"Blast"});
    // Each spark flies along its own cube draw's direction at the scaled speed.
    for (const Emission& e : emissions)
      if (e.def == kBlastSparkTemplate)
        EXPECT_NEAR(std::sqrt(double(e.velocity.x) * e.velocity.x + double(e.velocity.y) * e.velocity.y +
                              double(e.velocity.z) * e.velocity.z),
                    std::fabs(double(scale) * kBlastB()), 1e-4)
            << scale;
    for (const Emission& e : emissions)
      if (e.def != kBlastSparkTemplate) EXPECT_GE(e.velocity.z, 0.0f);  // thrown upward only
  }
}

TEST_F(EffectRoutinesTest, TheStrikeSchedules23DelayedBursts) {
  script = {0, 0, 0, 0, 0, 0};
  ById(5);
  EXPECT_EQ(rumbles, 1);
  EXPECT_EQ(draws, 6);
  EXPECT_EQ(memory::Load32(SegmentEffectManagerPointer.Get() + offsetof(SegmentEffectManager, segmentCount)), 2u);
  // Both segments from the position up to the raised top above it.
  ASSERT_EQ(segmentEnds.size(), 2u);
  for (const std::vector<float>& e : segmentEnds) {
    EXPECT_EQ((std::vector<float>{e[0], e[1], e[2], e[3], e[4]}), (std::vector<float>{1, 2, 3, 1, 2}));
    EXPECT_GT(e[5], 3.0f);
  }
  // The 23 calls are 18 pairs, 4 puffs and the cue. Fifteen pairs come every 15 steps from 0 to
  // 210, and three more at 12, 17 and 18.
  ASSERT_EQ(later.size(), size_t(kStrikeDelayedCalls));
  std::vector<int32_t> pairDelays, puffDelays;
  for (const DelayedCall& d : later) {
    if (d.routine == kEmitRandomEffectPairAt) pairDelays.push_back(d.delay);
    if (d.routine == kSpawnPuffEffectSizedAt) puffDelays.push_back(d.delay);
  }
  EXPECT_EQ(pairDelays, (std::vector<int32_t>{0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195, 210, 12,
                                               17, 18}));
  EXPECT_EQ(puffDelays, (std::vector<int32_t>{2, 4, 9, 15}));
  EXPECT_EQ(later.back().routine, kPlayCueSoundAtAt);
  EXPECT_EQ(later.back().delay, 25);
  EXPECT_EQ(later.back().at.z, 3.0f);  // at the position passed in, not the raised top
  EXPECT_GT(later[0].at.z, 3.0f);
}

TEST_F(EffectRoutinesTest, AStrikeWithTooFewFreeSlotsSaysSoOnce) {
  const uint32_t manager = SegmentEffectManagerPointer.Get();
  // Marks 90 slots as taken by storing a nonzero word in each, before the strike looks for room.
  for (uint32_t i = 0; i < 90; ++i) memory::Store32(manager + offsetof(SegmentEffectManager, slotEntries) + 4 * i, 1);
  ById(5);
  ById(5);
  EXPECT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(later.size(), size_t(2 * kStrikeDelayedCalls));  // the adder drops what does not fit
}

// The fixed puff: the sized puff's points with the image's fixed size whatever it is passed, and
// its own pair of sounds; the cue: one named sound of the effects bank at the position.
TEST_F(EffectRoutinesTest, TheFixedPuffAndTheCueSoundAtThePosition) {
  struct PointsCall {
    float x, y, z, size;
    int32_t n, steps;
    uint32_t def;
    float dx, dy, dz;
  };
  struct SoundCall {
    std::string name;
    float x, y, z, volume;
  };
  std::vector<PointsCall> calls;
  std::vector<SoundCall> played, named;
  // Replaces the fixture's fake at this address, which drops the position and the velocity that
  // this test compares. The lambdas refer to locals, so they serve only within this test.
  Fake<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
      0x406BD, [&](float x, float y, float z, float size, int32_t n, int32_t steps, uint32_t def, float dx, float dy,
                   float dz) { calls.push_back({x, y, z, size, n, steps, def, dx, dy, dz}); });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&](uint32_t item, float x, float y, float z,
                                                                         float volume) {
    played.push_back({memory::ReadGuestCString(item, 32), x, y, z, volume});
    return 0;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(
      0x6CB92, [&](uint32_t bank, uint32_t name, float x, float y, float z, float volume) {
        EXPECT_EQ(bank, kEffectsBankName);
        named.push_back({memory::ReadGuestCString(name, 32), x, y, z, volume});
        return 0;
      });
  PlantF32(kPuffFixedSize.kAddress, 5.5f);
  PlantF32(kPuffSizedLift.kAddress, 0.75f);
  PlantString(kPuffFixedSoundNames, "fixed first");
  // The second name lies 16 bytes after the first, so the first must fit there with its end:
  // "fixed first" takes 12 bytes.
  PlantString(kPuffFixedSoundNames + 16, "fixed second");
  PlantString(kCueSoundName, "the cue");
  struct Case {
    uint32_t draw;
    const char* sound;
  } cases[] = {{49, "fixed first"}, {50, "fixed second"}};
  for (const Case& k : cases) {
    calls.clear();
    played.clear();
    script = {k.draw};
    // The 99 must leave no trace: the recorded size is the planted 5.5.
    Call<Cdecl, void(uint32_t, float)>(kSpawnPuffEffectFixedAt, At({4.0f, -5.0f, 6.5f}), 99.0f);
    ASSERT_EQ(calls.size(), 1u);
    const PointsCall& p = calls[0];
    EXPECT_EQ((std::vector<float>{p.x, p.y, p.z, p.size, p.dx, p.dy, p.dz}),
              (std::vector<float>{4.0f, -5.0f, 6.5f, 5.5f, 0.0f, 0.0f, 0.75f}));
    EXPECT_EQ(p.n, 20);
    EXPECT_EQ(p.steps, 20);
    EXPECT_EQ(p.def, kPuffTemplate);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, k.sound);
    EXPECT_EQ((std::vector<float>{played[0].x, played[0].y, played[0].z, played[0].volume}),
              (std::vector<float>{4.0f, -5.0f, 6.5f, 1.0f}));
  }
  // The puff plays through the item routine and the cue through the routine by name, so this list
  // stays empty until the cue runs.
  EXPECT_TRUE(named.empty());
  Call<Cdecl, void(uint32_t, float)>(kPlayCueSoundAtAt, At({-7.0f, 8.0f, 9.25f}), 42.0f);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].name, "the cue");
  EXPECT_EQ((std::vector<float>{named[0].x, named[0].y, named[0].z, named[0].volume}),
            (std::vector<float>{-7.0f, 8.0f, 9.25f, 1.0f}));
  // One draw for each of the two puffs and none for the cue.
  EXPECT_EQ(draws, 2);
}

}  // namespace
}  // namespace components
