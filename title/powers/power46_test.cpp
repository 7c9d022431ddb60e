/*
 * Runs power 46 through its guest addresses, with fakes in place of the guest routines it calls.
 * The fixture plants constants and names in guest memory, and each fake either records its
 * arguments or returns a controlled answer. A test creates an instance, puts marker handles into a
 * set of due markers, calls Update or Draw and then compares the records. Random draws come from a
 * queue that must hold the exact number a step uses, and the chance is steered through
 * PowerSeedState.
 */
#include <cmath>
#include <deque>

#include "title/powers/power46.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// One call that throws an object. The vectors are copied out of guest memory during the call,
// because the caller's frame is gone by the time a test looks at them.
struct P46Thrown {
  Vec3f at, velocity;
  float scale;
  uint32_t a, b, tuning, d;
  float e;
  uint32_t colour;
};
// One application of the power effect, in the order of the routine's parameters, so n and m can be
// checked against the planted stats.
struct P46Effect {
  uint32_t object, descriptor;
  int32_t level, n;
  float a, b, g;
  int32_t m;
  float f;
};
// One emitted particle; the order of these records shows how points and sparks alternate.
struct P46Emit {
  uint32_t def;
  Vec3f at, velocity;
};

class Power46Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The values are exact binary fractions, so many results can be compared with EXPECT_EQ. The
    // spread of 2 and the offset of 1 turn a draw r into 2r - 1.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B4A20, 0.375f}, {0x1BFB9C, 0.125f}, {0x1BFB98, 0.875f}, {0x1BFAE4, 0.5f},  {0x1BFB48, 3.0f},
             {0x1B58B0, 5.0f},   {0x1B5920, 7.0f},   {0x1B49F4, 1.5f},   {0x1B4990, 0.25f}, {0x1B4944, 2.0f},
             {0x1B3D70, 1.0f},   {0x1BFAE8, 4.0f},   {0x1BFB6C, 0.25f},  {0x1B4FD4, 6.0f},  {0x1B4994, 2.5f},
             {0x1B47FC, -7.0f}})
      PlantF32(at, v);
    PlantU32(0x1B4940, 0xFFFF0000u);
    // These cells hold name addresses, so the code must pass on 0x5A0 and not 0x1E45D0.
    PlantU32(0x1E45D0, 0x5A0);
    PlantU32(0x1E45CC, 0x5A1);
    PlantU32(0x1E45D4, 0x5B0);
    PlantU32(0x1E45D8, 0x5B1);
    PlantU32(kPower46InstanceVtable + 4, PowerTestEntry(50));
    // An empty cell makes the first construction in each test look the item up.
    Power46SecondItem = 0;
    PowerSeedState = 0x12345678;  // steps (past the construction's) to well above the chance
    memory::Store32(hero + power_testing::kObjHeading, 0x2345);
    // The hero's render part records its slot 8 modes.
    const uint32_t part = Alloc(16);
    memory::Store32(part, MakeVtable({0, PowerTestEntry(8), 0, 0, 0, 0, 0, 0, PowerTestEntry(60)}));
    memory::Store32(hero + power_testing::kObjRenderPart, part);
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(60), [this](uint32_t, uint32_t mode) {
      partModes.push_back(mode);
    });
    SetStat(0x69B92, 4.0f);
    SetStat(0x934A4, 1.25f);
    SetStat(0x934CC, 9.75f);
    SetStat(0x934F4, 2.5f);
    // Like the fixture's stats: of the power's table, the level recorded.
    for (uint32_t k : {0x934A4u, 0x934F4u})
      Fake<Thiscall, float(uint32_t, int32_t)>(k, [this, k](uint32_t stats, int32_t level) {
        // The stat table lies 780 bytes into the descriptor; another address would mean that the
        // stats of something else were read.
        EXPECT_EQ(stats, descriptor + 780);
        statLevels.push_back(level);
        return stats_[k];
      });
    // The second scaled value gets a number of its own, so swapped arguments would show in the
    // recorded effect.
    Fake<Thiscall, float(uint32_t)>(0x6A034, [](uint32_t) { return 11.0f; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(blend, 0.375f);
          played.push_back({alt, name, uint32_t(mode), flags});
          if (out) memory::Store32(out, clip);
          // Without a clip the length is -1, not 0. Added to the tick as it is, that would give an
          // end tick of 1999 instead of 2000.
          return clip ? 40 : -1;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t a, float t, int32_t kind) {
      EXPECT_EQ(a, clip);
      markerTimes.push_back(t);
      markerKinds.push_back(kind);
      // Handles count up from 0x10001 and are never 0, since 0 in markerB or markerC means that
      // the marker is done.
      return 0x10000u * uint32_t(markerTimes.size()) + 1;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t a, uint32_t handle, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          // A due marker is reported once with 0 and then forgotten, as the consume argument asks;
          // 2 stands for not reached.
          EXPECT_EQ(a, clip);
          EXPECT_EQ(consume, 1u);
          return due.count(handle) ? (due.erase(handle), 0u) : 2u;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      sounds.push_back(item);
      return 3;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, uint32_t, uint32_t)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float, float, float, float, float, float, float,
                        float, float, float, float, float, uint32_t, uint32_t) {
          effectsAt.push_back({x, y, z});
          return self;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 0);
      memory::Ref<Vec3f>(out) = {100.0f, 200.0f, 300.0f};
      return out;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      // A draw more than planned fails the test here, and the 0.5 that follows only keeps the run
      // from reading an empty queue.
      EXPECT_FALSE(globalFloats.empty());
      const float f = globalFloats.empty() ? 0.5f : globalFloats.front();
      if (!globalFloats.empty()) globalFloats.pop_front();
      return f;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t result) {
      // Normalises in place and also writes the result, since one caller reads its input back and
      // another reads the output.
      Vec3f& u = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      u = {u.x / n, u.y / n, u.z / n};
      memory::Ref<Vec3f>(result) = u;
      return result;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(
        0x9CAAD, [this](uint32_t p, uint32_t v, float scale, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, float e,
                        float f) {
          // The colour arrives as a float and is stored as bits; its pattern is a NaN, which would
          // not compare equal even to itself.
          thrown.push_back({memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), scale, a, b, cc, d, e,
                            std::bit_cast<uint32_t>(f)});
        });
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [](int32_t h) { return 0x7700u + uint32_t(h); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t lo,
                        uint32_t hi, uint32_t list, uint32_t filter, float corridor, uint32_t sorted, uint32_t front,
                        uint32_t keep) {
          // Integers and floats go into one vector for a single comparison; the values used are
          // small enough for a float to hold exactly.
          castArgs = {x, y, z, float(heading), radius, wedge, float(lo), float(hi), float(filter), corridor,
                      float(sorted), float(front), float(keep)};
          castList = list;
          // The exclude mask is read during the cast, because the strike restores the old one
          // before it returns.
          castMask = {memory::Load32(0x3189B0), memory::Load32(0x3189B4)};
          ++casts;
          // Builds the linked list that the strike walks; with no hits planted, the strike ends
          // after the cast.
          FillHits(list, hits);
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, int32_t, int32_t, float, float, float, int32_t, float)>(
        0x9819F, [this](uint32_t o, uint32_t d, int32_t level, int32_t n, float a, float b, float g, int32_t m,
                        float f) {
          effects.push_back({o, d, level, n, a, b, g, m, f});
          return uint8_t(1);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [](uint32_t out, uint32_t, int32_t) {
      // Fills the matrix with 1 to 12, so the translation at byte 36 reads 10, 11, 12 and differs
      // from the hero's position of 10, 20, 30.
      for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(out + 4 * k, float(k + 1));
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float, float, uint32_t mode, uint32_t matrix,
                        uint32_t pose, uint32_t lo, uint32_t hi) {
          // The matrix word is kept as raw bits, so the expected value is the bit pattern of
          // 10.0f.
          draws.push_back({model, second, uint32_t(x), mode, memory::Load32(matrix + 36), pose, lo, hi});
          return 0u;
        });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t node) { gridMoves.push_back(node); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float) {
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v)});
    });
  }
  // Position and heading are arbitrary numbers, as the instance's constructor does not use them.
  uint32_t Create(int32_t level = 3) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB7E2E, descriptor, level, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB7E0D, p, 1, 2, 3, 4); }
  void Draw(uint32_t p) { Call<Thiscall, void(uint32_t)>(0xB763E, p); }
  void Destroy(uint32_t p) { Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB7E5D, p, 1); }
  Power46Instance& P(uint32_t at) { return memory::Ref<Power46Instance>(at); }
  uint32_t Object(uint32_t low) {
    const uint32_t o = MakeObject();
    memory::Store32(o + power_testing::kObjStateLow, low);
    return o;
  }
  // Constructed, started and switched on.
  uint32_t Running() {
    // Two updates are needed: the first starts the animation and creates the marker handles, the
    // second finds marker A due and switches the part.
    const uint32_t p = Create();
    Update(p);
    due.insert(P(p).markerA);
    Update(p);
    return p;
  }

  // Setting this to 0 stands for an animation that cannot be found.
  uint32_t clip = 0x7A10;
  // Handles that the next marker test will report as reached. A test must take them from the
  // instance, since marker A's handle changes after the first switch.
  std::set<uint32_t> due;
  // Values for the global generator, used from the front.
  std::deque<float> globalFloats;
  std::vector<std::vector<uint32_t>> played, draws;
  std::vector<float> markerTimes, castArgs;
  std::vector<int32_t> markerKinds;
  std::vector<uint32_t> sounds, partModes, hits, castMask, gridMoves;
  std::vector<Vec3f> effectsAt;
  std::vector<P46Thrown> thrown;
  std::vector<P46Effect> effects;
  std::vector<P46Emit> emits;
  uint32_t castList = 0;
  int casts = 0;
};

TEST_F(Power46Test, ConstructionFindsTheModelsSpawnsTheEffectAndPlaysTheSounds) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB7456, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 46u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 6);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower46Vtable);
  const uint8_t flags[6] = {0, 0, 0, 1, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  // The instance is allocated first and the light effect second.
  EXPECT_EQ(allocated, (std::vector<uint32_t>{88, 200}));
  EXPECT_EQ(P(p).base.vtable, kPower46InstanceVtable);
  // The fixture's lookup answers with the name's address plus 0x100000, which shows which name was
  // asked for.
  EXPECT_EQ(P(p).model, 0x1B4ADCu + 0x100000);
  EXPECT_EQ(Power46SecondItem, 0x1B4AD0u + 0x100000);
  EXPECT_EQ(P(p).markerA, 0xFFFF0000u);
  EXPECT_EQ(P(p).endTick, 0);
  ASSERT_EQ(effectsAt.size(), 1u);
  EXPECT_EQ(effectsAt[0].x, 10.0f);
  EXPECT_EQ(effectsAt[0].z, 30.0f);
  EXPECT_NE(P(p).effect, 0u);
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5B0 + 0x100000, 0x5B1 + 0x100000}));
  // Construction plays the sounds but not the animation; that waits for the first update.
  EXPECT_TRUE(played.empty());

  // The first update starts the animation with its three markers.
  Update(p);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A1, 1, 0x802}}));
  // The tick stands at 2000 and the planted animation lasts 40.
  EXPECT_EQ(P(p).endTick, 2040);
  EXPECT_EQ(markerTimes, (std::vector<float>{0.125f, 1.0f, 0.5f}));
  EXPECT_EQ(markerKinds, (std::vector<int32_t>{3, 3, 3}));
  EXPECT_EQ(P(p).markerA, 0x10001u);
  EXPECT_EQ(P(p).markerB, 0x20001u);
  EXPECT_EQ(P(p).markerC, 0x30001u);
}

TEST_F(Power46Test, MarkersSwitchThePartSwirlStrikeAndSwitchBackThenWaitForTheEnd) {
  const uint32_t p = Running();
  EXPECT_EQ(partModes, std::vector<uint32_t>{1});
  EXPECT_EQ(P(p).switchedOn, 1);
  // Marker A has been set again with the switch-off time, as a fourth marker and of kind 2 instead
  // of 3.
  EXPECT_EQ(markerTimes.back(), 0.875f);
  EXPECT_EQ(markerKinds.back(), 2);
  EXPECT_TRUE(emits.empty());

  // From the swirl marker on, each update swirls: 30 points and a spark on every sixth.
  due.insert(P(p).markerC);
  // Each direction takes three draws, so 5 x 2 x 3 = 30 values are used up by one swirl.
  globalFloats.assign(30, 0.75f);  // two directions for each of five sparks
  Update(p);
  std::vector<uint32_t> defs;
  for (const P46Emit& e : emits) defs.push_back(e.def);
  ASSERT_EQ(defs.size(), 35u);
  // Point 0 is even and is followed at once by its spark; points 1 and 2 come after it without
  // one.
  EXPECT_EQ(defs[0], 0x44DDA0u);
  EXPECT_EQ(defs[1], 0x44DDF8u);
  EXPECT_EQ(defs[2], 0x44DD48u);
  EXPECT_EQ(defs[3], 0x44DDA0u);
  // The first point is (1, 0, 1) normalised at the swirl speed, not yet turned.
  EXPECT_NEAR(emits[0].velocity.x, 4.0f / std::sqrt(2.0f), 1e-5f);
  EXPECT_EQ(emits[0].velocity.y, 0.0f);
  EXPECT_EQ(emits[0].at.x, 100.0f);
  // The spark: P + a direction d = (1, 1, 1) / sqrt 3 x 6; velocity d with z + 1, normalised x 4.
  const double d = 1.0 / std::sqrt(3.0);
  EXPECT_NEAR(emits[1].at.x, 100.0 + 6.0 * d, 1e-4);
  EXPECT_NEAR(emits[1].velocity.z, 4.0 * (d + 1.0) / std::sqrt(2.0 * d * d + (d + 1.0) * (d + 1.0)), 1e-4);
  // An empty queue shows that the swirl took all thirty draws, and the fake would have failed on
  // one more.
  EXPECT_TRUE(globalFloats.empty());
  // The second point is turned by the step: x' = cos t x, y' = -sin t x.
  EXPECT_NEAR(emits[2].velocity.x, std::cos(0.25) * 4.0 / std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(emits[2].velocity.y, -std::sin(0.25) * 4.0 / std::sqrt(2.0), 1e-5);

  // The end marker strikes; the swirl stops.
  emits.clear();
  // The fake cast returns both objects whatever the exclude mask says, so the strike's own check
  // of the state bit has to drop the second one.
  const uint32_t affected = Object(0x100000), untouched = Object(0x200);
  hits = {affected, untouched};
  // Marks the mask with values that the strike does not use, so that their return proves the
  // restore.
  memory::Store32(0x3189B0, 0xAB);
  memory::Store32(0x3189B4, 0xCD);
  due.insert(P(p).markerB);
  Update(p);
  EXPECT_TRUE(emits.empty());
  EXPECT_TRUE(thrown.empty());
  // One step seeded the instance's own generator at its construction, one is the chance's roll.
  EXPECT_EQ(PowerSeedState, (0x12345678u * 1664525u + 1013904223u) * 1664525u + 1013904223u);
  ASSERT_EQ(casts, 1);
  // The radius is the first stat times the reach scale, 4 x 2.5 = 10. The eighth value is the
  // category filter.
  EXPECT_EQ(castArgs, (std::vector<float>{10.0f, 20.0f, 30.0f, float(0x2345), 10.0f, -7.0f, 0.0f, 8.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(castList, p + 48);
  EXPECT_EQ(castMask, (std::vector<uint32_t>{0x40820200, 0}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0xABu);
  EXPECT_EQ(memory::Load32(0x3189B4), 0xCDu);
  ASSERT_EQ(effects.size(), 1u);
  const P46Effect& e = effects[0];
  EXPECT_EQ(e.object, affected);
  EXPECT_EQ(e.descriptor, descriptor);
  EXPECT_EQ(e.level, 3);
  // The stat of 9.75 is cut to 9, and the 7 checked below as m is 9 minus the 2 left of 2.5.
  EXPECT_EQ(e.n, 9);
  EXPECT_EQ(e.a, 8.0f);
  EXPECT_EQ(e.b, 11.0f);
  EXPECT_EQ(e.g, 1.25f);
  EXPECT_EQ(e.m, 7);
  EXPECT_EQ(e.f, 0.0f);

  // The switch-off marker sets the wait; the power ends when the animation is over.
  due.insert(P(p).markerA);
  Update(p);
  EXPECT_EQ(partModes, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(P(p).phase, 1);
  // One tick short of the end, to show that the wait does not finish early.
  state::GameTick = 2039;
  Update(p);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2040;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power46Test, TheChanceThrowsThreeObjectsAtItsLimitAndNotAboveIt) {
  // The two seeds step to neighbouring states: the first to 0x0CCBFFFF, exactly the limit, and the
  // second to 0x0CCC0000, one above it.
  for (const auto& [seed, throws] : std::vector<std::pair<uint32_t, bool>>{{0x1FF1B720, true}, {0x1ED20FE5, false}}) {
    SCOPED_TRACE(seed);
    thrown.clear();
    effects.clear();
    const uint32_t p = Running();
    // Set after the instance is running, because construction takes a step of the same generator
    // and would move the seed on.
    PowerSeedState = seed;
    // Three draws for each of three objects. A miss leaves all nine in the queue, so they are
    // cleared below.
    globalFloats = {0.75f, 0.5f, 0.25f, 0.75f, 0.5f, 0.25f, 0.75f, 0.5f, 0.25f};
    due.insert(P(p).markerB);
    Update(p);
    EXPECT_EQ(casts > 0, true);
    if (!throws) {
      EXPECT_TRUE(thrown.empty());
      globalFloats.clear();
      continue;
    }
    ASSERT_EQ(thrown.size(), 3u);
    // Each draw maps r x 2 - 1: (0.5, 0, -0.5) normalised; z made positive and doubled.
    const float h = 1.0f / std::sqrt(2.0f);
    for (const P46Thrown& t : thrown) {
      EXPECT_EQ(t.at.x, 100.0f);
      // The node's height of 300 plus the planted rise of 1.5.
      EXPECT_EQ(t.at.z, 301.5f);
      // The direction's x of 0.7071 times the spread of 2; z comes to the same value because its
      // sign is dropped and it is doubled.
      EXPECT_NEAR(t.velocity.x, 2.0f * h, 1e-5f);
      EXPECT_EQ(t.velocity.y, 0.0f);
      EXPECT_NEAR(t.velocity.z, 2.0f * h, 1e-5f);
      EXPECT_EQ(t.scale, 0.25f);
      EXPECT_EQ(std::vector<uint32_t>({t.a, t.b, t.tuning, t.d, t.colour}),
                std::vector<uint32_t>({0x1BFB70, 0x1BFB80, 0x7706, 0x1BFB8C, 0x7F808080}));
      EXPECT_EQ(t.e, 0.0f);
    }
  }
}

TEST_F(Power46Test, ASurvivorStopsDrawingWhenAnotherIsDestroyedUntilANewConstructor) {
  // Both instances are alive at once and share the second item, while each has its own model
  // field.
  const uint32_t first = Running();
  const uint32_t second = Running();
  Draw(second);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], (std::vector<uint32_t>{0x1B4ADC + 0x100000, 0x1B4AD0 + 0x100000, 10, 0, std::bit_cast<uint32_t>(10.0f),
                                             0, 0xFFFFFFFF, 0xFFFFFFFF}));
  // While the strike is pending, the effect object follows the matrix's translation.
  const uint32_t e = P(second).effect;
  // The first and last of the twelve copied bytes' floats: +136 is x and +144 is z.
  EXPECT_EQ(memory::LoadF32(e + 136), 10.0f);
  EXPECT_EQ(memory::LoadF32(e + 144), 12.0f);
  EXPECT_EQ(gridMoves, std::vector<uint32_t>{e + 88});

  Destroy(first);
  EXPECT_EQ(Power46SecondItem, 0u);
  // The light's handle goes before the list of met objects, the order in which Destruct releases
  // them.
  EXPECT_EQ(released, (std::vector<uint32_t>{first + 76, first + 48}));
  EXPECT_EQ(freed, std::vector<uint32_t>{first});
  // The survivor still has its model and its switched part; only the shared item is missing, and
  // that is enough to skip the draw.
  Draw(second);
  EXPECT_EQ(draws.size(), 1u);
  // The new instance fills the shared item again, so the older one draws without being changed
  // itself.
  Create();
  Draw(second);
  EXPECT_EQ(draws.size(), 2u);
}

TEST_F(Power46Test, AMissingAnimationStrikesAndEndsOnTheNextUpdate) {
  clip = 0;
  hits = {Object(0x100000)};
  const uint32_t p = Create();
  // This update only starts the power: the end tick becomes the current tick, and nothing has
  // ended yet.
  Update(p);
  EXPECT_TRUE(markerTimes.empty());
  EXPECT_TRUE(endCalls.empty());
  // The tick has not moved, yet this one update strikes and ends, since all markers count as
  // reached and the wait is already over.
  Update(p);
  EXPECT_EQ(casts, 1);
  ASSERT_FALSE(statLevels.empty());
  for (int32_t l : statLevels) EXPECT_EQ(l, 3) << "every stat read at the power's level";
  EXPECT_EQ(effects.size(), 1u);
  // With no animation to show, the hero's part is switched neither on nor off.
  EXPECT_TRUE(partModes.empty());
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
