/*
 * Drives power 52 through its guest addresses, with the routines it calls replaced by fakes, and
 * compares what it asked of them with expected values. Set-up plants the constants, names and
 * directions the power reads from fixed addresses. The fakes check constant arguments on the spot
 * and store the varying ones in fixture members. Most tests create an instance, fill
 * instanceFloats and update tick by tick; the drawing test fills an instance by hand and calls
 * only the draw routine. The members count, length and hook steer the fakes, so a test sets them
 * before the call that reads them.
 */
#include <cmath>
#include <deque>

#include "title/powers/power52.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// Holds only the sprite arguments that vary between calls; angle, size, colour and the two
// trailing words are checked inside the fake that queues it.
struct P52Sprite {
  Vec3f at;
  uint32_t alpha, texture;
};
// One call to the routine that limits a copy's life: the spawned object, how long it lasts, and
// the second float passed along.
struct P52Copy {
  uint32_t object;
  float duration, value;
};

// googletest builds a new fixture object for each test, so the records below start empty and the
// steering members start at their defaults.
class Power52Test : public PowerClassFixture {
 protected:
  // The base set-up has to run first, because hero, objectTable and descriptor are inherited and
  // used right away.
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The planted values all differ, so a read from the wrong address shows up in a result. For
    // example 6.0 is expected back as the sprite size, 0.25 as the animation blend and 8.0 as the
    // second float of each copy.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{{0x1B4944, 2.0f},
                                                                       {0x1B3D70, 1.0f},
                                                                       {0x1B49F4, 1.5f},
                                                                       {0x1B4A68, 3.0f},
                                                                       {0x1BF900, 4.0f},
                                                                       {0x1B4948, 0.5f},
                                                                       {0x1BF9F8, 6.0f},
                                                                       {0x1B58D0, 0.25f},
                                                                       {0x1B4A0C, 8.0f}})
      PlantF32(at, v);
    // Direction k is (k+1, -(k+1), 0), so the third is (3, -3, 0). The different lengths let a
    // recorded step be matched to its image.
    for (uint32_t k = 0; k < 4; ++k) {
      const float e = float(k + 1);
      memory::Ref<Vec3f>(kPower52Directions + 12 * k) = {e, -e, 0.0f};
    }
    PlantU32(kPower52InstanceVtable + 4, PowerTestEntry(50));
    // In each pair the higher address holds the word that is expected first: 0x5A0 and 0x5A1 for
    // the first animation, 0x5A2 and 0x5A3 for the second, then the two sounds 0x5B0 and 0x5B1.
    PlantU32(0x1E44F0, 0x5A0);
    PlantU32(0x1E44EC, 0x5A1);
    PlantU32(0x1E44F8, 0x5A2);
    PlantU32(0x1E44F4, 0x5A3);
    PlantU32(0x1E4500, 0x5B0);
    PlantU32(0x1E44FC, 0x5B1);
    // The texture words sit at a fixed address outside the instance. Clearing them makes the first
    // level 5 instance of a test look them up, which the lookup count relies on.
    for (uint32_t k = 0; k < 4; ++k) memory::Store32(kPower52SpriteTextures + 4 * k, 0);
    // The heading comes back in two places: as the angle given to sin and cos when drawing, and
    // with 0x4000 added as the angle of a spawned copy.
    memory::Store32(hero + power_testing::kObjHeading, 0x2345);
    memory::StoreF32(hero + power_testing::kObjHeight, 4.0f);
    memory::StoreF32(hero + power_testing::kObjRadius, 2.5f);
    // Slot 0 puts an object at a position.
    memory::Store32(objectTable, PowerTestEntry(20));
    // Really moves the object, so a test can see that the hero is back at its starting place after
    // serving as the moving body for the images.
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(20), [](uint32_t o, uint32_t p) {
      memory::Ref<Vec3f>(o + power_testing::kObjPosition) = memory::Ref<Vec3f>(p);
    });
    // Like the fixture's stats: of the power's table, the level recorded.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93364, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      statLevels.push_back(level);
      return count;
    });
    // The 0.75 returned here is what each copy's value pair is later expected to receive through
    // slot 8.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x9347C, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      statLevels.push_back(level);
      return 0.75f;
    });
    // This stat is the duration of the first copy; later copies add to it.
    SetStat(0x934CC, 9.0f);
    Fake<Thiscall, uint32_t(uint32_t)>(0x9376B, [](uint32_t v) {
      memory::Ref<Vec3f>(v) = {0.0f, 0.0f, 0.0f};
      return v;
    });
    // Plays no animation: it records the names, the flags and the tick, stores a fixed clip word
    // through out, and answers with length as the number of ticks.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, 0.25f);
          played.push_back({alt, name, flags});
          playedAt.push_back(state::GameTick.Get());
          memory::Store32(out, 0x7A10);
          return length;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float v) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(v, 1.0f);
      sounds.push_back(item);
      return 3;
    });
    // The result is handed back in xmm0, so this fake carries its own calling convention instead
    // of Cdecl or Thiscall.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.75f; });
    // Normalises in place and also writes the result out, so a caller may use either one. The
    // vector must not be zero, as 0 / 0 would leave NaN in both.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t result) {
      Vec3f& u = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      u = {u.x / n, u.y / n, u.z / n};
      memory::Ref<Vec3f>(result) = u;
      return result;
    });
    // The two-component form of the fake above: only x and y are read and changed, and the third
    // float is left alone.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t v, uint32_t result) {
      float* u = &memory::Ref<float>(v);
      const float n = std::sqrt(u[0] * u[0] + u[1] * u[1]);
      u[0] /= n;
      u[1] /= n;
      memory::StoreF32(result, u[0]);
      memory::StoreF32(result + 4, u[1]);
      return result;
    });
    // Only the number of emissions per particle definition is kept; position and velocity are
    // ignored.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      ++emits[def];
    });
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, uint32_t r, uint32_t g,
                                                uint32_t b, uint32_t alpha, uint32_t texture, uint32_t w1,
                                                uint32_t w2) {
      EXPECT_EQ(a, 0.0f);
      EXPECT_EQ(size, 6.0f);
      EXPECT_EQ(r & g & b, 128u);
      EXPECT_EQ(w1, 0u);
      EXPECT_EQ(w2, 2u);
      spritesQueued.push_back({{x, y, z}, alpha, texture});
    });
    // Takes the place of the effect object's constructor. The x of 10 is the hero's, and only the
    // low byte of extra is compared. Writing 120 at +88 gives the object its remaining life, the
    // word that the sprite test later overwrites.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                            uint32_t, uint32_t, uint32_t)>(
        0x4021B, [](uint32_t self, float x, float, float, int32_t life, int32_t r, int32_t g, int32_t b,
                        uint32_t extra, uint32_t nameA, uint32_t nameB, uint32_t nameC, uint32_t last) {
          EXPECT_EQ(x, 10.0f);
          EXPECT_EQ(life, 120);
          EXPECT_EQ(r + g + b, 384);
          EXPECT_EQ(extra & 0xFF, 180u);
          EXPECT_EQ(std::vector<uint32_t>({nameA, nameB, nameC, last}),
                    std::vector<uint32_t>({0x1BD9E8, 0x1B5164, 0x1BD9F4, 0}));
          memory::Store32(self + 88, 120);
          return self;
        });
    // The object moved must be the hero, since the images have no object of their own while they
    // spread. Adding the step to the hero's position makes the travel add up as it would with
    // nothing in the way.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t step, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          const Vec3f d = memory::Ref<Vec3f>(step);
          steps.push_back(d);
          Vec3f& p = memory::Ref<Vec3f>(o + power_testing::kObjPosition);
          p = {p.x + d.x, p.y + d.y, p.z + d.z};
          return 0u;
        });
    // The expected angle 0x6345 is the hero's heading 0x2345 plus 0x4000. The x coordinate arrives
    // as raw bits and is cast back to a float. With hook off it answers 0, as a spawn that yields
    // no object.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x59653, [this](uint32_t type, uint32_t x, uint32_t, uint32_t, uint32_t angle, uint32_t extra) {
          EXPECT_EQ(type, 0x1BF9F0u);
          EXPECT_EQ(angle, 0x6345u);
          EXPECT_EQ(extra, 0u);
          spawnedAt.push_back(std::bit_cast<float>(x));
          if (!hook) return 0u;
          const uint32_t o = MakeObject();
          // Starts the high state word at 0x1F, with low bits set on purpose, so that the test can
          // tell cleared bits from ones that were never there.
          memory::Store32(o + power_testing::kObjStateHigh, 0x1F);
          memory::Store32(o + power_testing::kObjSlot40, valuePair);
          return o;
        });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t o, uint32_t low, uint32_t high) {
      memory::Store32(o + power_testing::kObjStateLow, low);
      memory::Store32(o + power_testing::kObjStateHigh, high);
    });
    Fake<Cdecl, uint8_t(uint32_t, float, float)>(0x96E27, [this](uint32_t o, float d, float v) {
      copies.push_back({o, d, v});
      return uint8_t(1);
    });
    // Writes 0x300 + k as the name instead of formatting text, so a texture's value shows which
    // number it was looked up with.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [this](uint32_t buffer, uint32_t format, int32_t k) {
      EXPECT_EQ(format, 0x1BDB18u);
      memory::Store32(buffer, 0x300 + uint32_t(k));
      ++lookups;
      return 4;
    });
    // The result depends on the pack: for 0x1B47DC the item is a buffer whose first word is read,
    // for other packs the item address itself is marked with 0x100000. A test can therefore work
    // back from a model, sound or texture to what was asked for.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      return pack == 0x1B47DC ? memory::Load32(item) + 0x1000 : item + 0x100000;
    });
    // The copies' value pair: slot 8 takes the stat, slot 7 answers 5.5, slot 10 takes it back.
    valuePair = Alloc(16);
    memory::Store32(valuePair, MakeVtable({0, 0, 0, 0, 0, 0, 0, PowerTestEntry(21), PowerTestEntry(22), 0,
                                           PowerTestEntry(23)}));
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(21), [](uint32_t) { return 5.5f; });
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(22), [this](uint32_t, float v) { pairCalls.push_back(v); });
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(23), [this](uint32_t, float v) { pairCalls.push_back(v); });
    // Slot 4 of the object table receives the hero's radius for each copy.
    memory::Store32(objectTable + 4 * 4, PowerTestEntry(24));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(24), [this](uint32_t, float v) { radii.push_back(v); });
  }

  // Position and heading are passed as 0xCCCCCCCC, so a power that used either one would give
  // visibly wrong results.
  uint32_t Create(int32_t level) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB676B, descriptor, level, hero,
                                                                                    0xCCCCCCCC, 0xCCCCCCCC);
  }
  // The four extra words are filler as well: the update is expected to work from the instance and
  // the hero alone.
  void Update(uint32_t p) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB67B9, p, 0xCCCCCCCC, 0xCCCCCCCC,
                                                                           0xCCCCCCCC, 0xCCCCCCCC);
  }
  Power52Instance& P(uint32_t p) { return memory::Ref<Power52Instance>(p); }
  // Runs a use to its end, one update per game tick; returns the number of updates.
  int RunToEnd(uint32_t p) {
    // Stops after 100 updates, so a power that never ends fails the check on endCalls instead of
    // hanging the test. The tick moves on after the update, so the first update still runs at the
    // starting tick. The floats are refilled after each update, which leaves the filling before
    // the first one to the caller.
    int n = 0;
    while (endCalls.empty() && n < 100) {
      Update(p);
      ++n;
      state::GameTick = state::GameTick + 1;
      instanceFloats.assign(400, 0.5f);
    }
    return n;
  }

  // Answer of the image-count stat, kept as a float so that fractions, negative and huge values
  // can be tried.
  float count = 2.0f;
  int32_t length = 3;
  std::vector<int32_t> playedAt;
  // False makes the spawn fake return 0 instead of a new object.
  bool hook = true;
  int lookups = 0;
  uint32_t valuePair = 0;
  // One entry per animation played, in the order alternate name, name, flags.
  std::vector<std::vector<uint32_t>> played;
  std::vector<uint32_t> sounds;
  std::map<uint32_t, int> emits;
  std::vector<P52Sprite> spritesQueued;
  std::vector<Vec3f> steps;
  std::vector<float> spawnedAt, pairCalls, radii;
  std::vector<P52Copy> copies;
};

// With a count of 0 the phases must still run through to the end, with both animations and both
// sounds but no steps and no spawns.
TEST_F(Power52Test, NoImagesPlaysBothAnimationsAndEnds) {
  count = 0.0f;
  const uint32_t p = Create(1);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(P(p).imageCount, 0);
  // The fake lookup adds 0x100000 to the item address, so these two lines check which name each
  // model was looked up by.
  EXPECT_EQ(P(p).model, 0x1BF9C8u + 0x100000);
  EXPECT_EQ(P(p).modelSecond, 0x1BF9B0u + 0x100000);
  instanceFloats.assign(400, 0.5f);
  const int32_t start = state::GameTick.Get();
  RunToEnd(p);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A1, 2050}, {0x5A2, 0x5A3, 2051}}));
  // The spread starts one tick before the first animation's end (3 ticks long).
  EXPECT_EQ(playedAt, (std::vector<int32_t>{start, start + 2}));
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5B0 + 0x100000, 0x5B1 + 0x100000}));
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(spawnedAt.empty());
  // Level 1: no effect object and none of its effects.
  EXPECT_EQ(allocated, std::vector<uint32_t>{324});
  EXPECT_TRUE(emits.empty());
  EXPECT_TRUE(spritesQueued.empty());
  EXPECT_EQ(P(p).base.savedState, 10);
}

// Covers both ends of the range 0 to 4: 4.9 gives 4, -2 gives 0, and 1e10 gives 4 although it is
// too large for an int32_t, where a plain conversion has no defined result.
TEST_F(Power52Test, ImageCountIsClampedToTheFourDirections) {
  for (const auto& [stat, expected] : std::vector<std::pair<float, int32_t>>{
           {9.0f, 4}, {4.9f, 4}, {3.0f, 3}, {-2.0f, 0}, {1e10f, 4}}) {
    count = stat;
    EXPECT_EQ(P(Create(1)).imageCount, expected) << stat;
  }
  ASSERT_FALSE(statLevels.empty());
  for (int32_t l : statLevels) EXPECT_EQ(l, 1) << "every stat read at the power's level";
}

TEST_F(Power52Test, ImagesSpreadAlongTheirDirectionsAndBecomeTimedCopies) {
  count = 9.0f;
  const uint32_t p = Create(1);
  instanceFloats.assign(400, 0.5f);
  RunToEnd(p);
  // Each image steps along its direction x 0.5 x 2.0 from the hero's place, every spread update.
  ASSERT_FALSE(steps.empty());
  // Images are stepped in full rounds of four, so k % 4 below names the image and size / 4 is the
  // number of spread updates.
  ASSERT_EQ(steps.size() % 4, 0u);
  for (size_t k = 0; k < steps.size(); ++k) {
    const float e = float(k % 4 + 1);
    EXPECT_EQ(steps[k].x, e) << k;
    EXPECT_EQ(steps[k].y, -e) << k;
  }
  const size_t rounds = steps.size() / 4;
  // Per image and round, three emissions of one particle and twelve of the other.
  EXPECT_EQ(emits[0x44D9C0], int(rounds * 4 * 3));
  EXPECT_EQ(emits[0x44D968], int(rounds * 4 * 12));
  // The hero is put back; the images keep their travel.
  EXPECT_EQ(memory::Ref<Vec3f>(hero + power_testing::kObjPosition).x, 10.0f);
  ASSERT_EQ(spawnedAt.size(), 4u);
  // Image j moves j + 1 along x per round, starting from the hero's 10. After two rounds the
  // second image would stand at 10 + 2 * 2 = 14.
  for (size_t j = 0; j < 4; ++j) EXPECT_EQ(spawnedAt[j], 10.0f + float(rounds) * float(j + 1)) << j;
  // Copies: side bits cleared, high 8 and low 0x10 added; each lasts a little longer.
  ASSERT_EQ(copies.size(), 4u);
  for (size_t j = 0; j < 4; ++j) {
    // Of the starting 0x1F the bits 0x16 are gone while 0x1 is kept, which leaves 0x9 together
    // with the 8.
    EXPECT_EQ(memory::Load32(copies[j].object + power_testing::kObjStateHigh), 0x9u) << j;
    EXPECT_EQ(memory::Load32(copies[j].object + power_testing::kObjStateLow), 0x10u) << j;
    // The durations are 9, 13, 17 and 21, so the copies vanish one after another.
    EXPECT_EQ(copies[j].duration, 9.0f + 4.0f * float(j)) << j;
    EXPECT_EQ(copies[j].value, 8.0f);
  }
  // Two calls per copy in a fixed order: first the stat 0.75 through slot 8, then slot 7's answer
  // 5.5 handed back through slot 10.
  EXPECT_EQ(pairCalls, (std::vector<float>{0.75f, 5.5f, 0.75f, 5.5f, 0.75f, 5.5f, 0.75f, 5.5f}));
  EXPECT_EQ(radii, (std::vector<float>{2.5f, 2.5f, 2.5f, 2.5f}));
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power52Test, WithoutASpawnHookNoCopyIsSetUp) {
  hook = false;
  const uint32_t p = Create(1);
  instanceFloats.assign(400, 0.5f);
  RunToEnd(p);
  // The default count of 2 gives two spawn attempts. Both return 0, and the use must still reach
  // its end.
  EXPECT_EQ(spawnedAt.size(), 2u);
  EXPECT_TRUE(copies.empty());
  EXPECT_TRUE(pairCalls.empty());
  EXPECT_TRUE(radii.empty());
  // The null object's low state word stays 0, so the copy's flag 0x10 was not written through a
  // missing object.
  EXPECT_EQ(memory::Load32(power_testing::kTestNullObject + power_testing::kObjStateLow), 0u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

// Every draw tints the hero; in phases 1 and 2 each image is drawn with the image model, posed
// by the hero's animation player and facing (-cos, -sin, 0) of the hero's heading.
TEST_F(Power52Test, TheImagesAreDrawnFacingAwayFromTheHerosHeadingInPhasesOneAndTwo) {
  std::vector<std::string> log;
  auto f = [](float v) { return std::to_string(v); };
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) { return log.push_back("sin " + std::to_string(a)), 0.25; });
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) { return log.push_back("cos " + std::to_string(a)), 0.75; });
  uint32_t matrix = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t out, float px, float py, float pz, float dx, float dy, float dz, float scale) {
        // Remembers the first matrix buffer of a draw and checks its 48 bytes are zero on arrival.
        // Later images must reuse the same buffer, which by then holds the previous matrix.
        if (matrix == 0) {
          matrix = out;
          for (uint32_t k = 0; k < 48; k += 4) EXPECT_EQ(memory::Load32(out + k), 0u) << k;  // cleared first
        }
        EXPECT_EQ(out, matrix);
        log.push_back("direction " + f(px) + " " + f(py) + " " + f(pz) + " " + f(dx) + " " + f(dy) + " " + f(dz) +
                      " " + f(scale));
        return out;
      });
  Fake<Cdecl, void(int32_t)>(0x56B65, [&](int32_t level) { log.push_back("level " + std::to_string(level)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t word, uint32_t m,
                   uint32_t pose, uint32_t low, uint32_t high) {
        EXPECT_EQ(m, matrix);
        EXPECT_EQ(pose, hero + 164);
        log.push_back("draw " + std::to_string(model) + " " + std::to_string(second) + " " + f(x) + " " + f(y) + " " +
                      f(z) + " " + std::to_string(word) + " " + std::to_string(low) + " " + std::to_string(high));
        return 0u;
      });
  Fake<Cdecl, uint32_t()>(0x55F14, [&] { return log.push_back("reset"), 0u; });
  // Built by hand and not through Create, so that the phase can be set freely and no update has to
  // run.
  const uint32_t p = Alloc(sizeof(Power52Instance));
  Power52Instance& q = P(p);
  q.base.owner = hero;
  q.imageCount = 2;
  q.images[0] = {1.0f, 2.0f, 3.0f};
  q.images[1] = {-4.0f, 5.5f, 6.0f};
  // Lies beyond imageCount, so it must not appear in the log.
  q.images[2] = {7.0f, 7.0f, 7.0f};
  q.model = 0x7001;
  q.modelSecond = 0x7002;
  const uint32_t part = memory::Load32(hero + power_testing::kObjRenderPart);
  for (int32_t phase : {0, 1, 2, 3}) {
    SCOPED_TRACE(phase);
    q.phase = phase;
    log.clear();
    tints.clear();
    matrix = 0;
    Call<Thiscall, void(uint32_t)>(kPower52InstanceDrawAt, p);
    ASSERT_EQ(tints.size(), 1u);
    EXPECT_EQ(tints[0].part, part);
    EXPECT_EQ(tints[0].colour, 0x07808080u);
    // Outside the two middle phases only the tint is expected: no matrix, no model and no reset.
    if (phase == 0 || phase == 3) {
      EXPECT_TRUE(log.empty());
      continue;
    }
    const std::string draw = " 28673 28674 ", tail = " 0 4294967295 4294967295";
    // The order matters as well as the values: sin and cos are taken once for all images, each
    // image then gets its matrix, level and draw, and the reset comes once at the end. With cos
    // 0.75 and sin 0.25 the facing is (-0.75, -0.25, 0).
    EXPECT_EQ(log, (std::vector<std::string>{
                       "sin " + std::to_string(0x2345), "cos " + std::to_string(0x2345),
                       "direction " + f(1) + " " + f(2) + " " + f(3) + " " + f(-0.75f) + " " + f(-0.25f) + " " + f(0) +
                           " " + f(1),
                       "level 100", "draw" + draw + f(1) + " " + f(2) + " " + f(3) + tail,
                       "direction " + f(-4) + " " + f(5.5f) + " " + f(6) + " " + f(-0.75f) + " " + f(-0.25f) + " " +
                           f(0) + " " + f(1),
                       "level 100", "draw" + draw + f(-4) + " " + f(5.5f) + " " + f(6) + tail, "reset"}));
  }
}

TEST_F(Power52Test, LevelFiveSpritesRiseAndFadeOverTheEffectObjectsLastTicks) {
  instanceFloats.assign(400, 0.5f);
  const uint32_t p = Create(5);
  EXPECT_EQ(lookups, 4);
  for (int i = 0; i < 10; ++i) {
    // The four textures are looked up with numbers 1 to 4 and dealt out in turn, so sprites 0, 4
    // and 8 share 0x1301.
    EXPECT_EQ(P(p).sprites[i].texture, 0x301u + uint32_t(i % 4) + 0x1000) << i;
    EXPECT_EQ(P(p).sprites[i].rise, 1.5f) << i;
  }
  instanceFloats.assign(400, 0.5f);
  // Longer than the ticks 2001 to 2005 used below, so the first animation does not run out during
  // the test.
  length = 50;
  state::GameTick = 2001;
  EXPECT_EQ(P(p).effect, 0u);
  Update(p);  // creates the effect object
  ASSERT_EQ(allocated, (std::vector<uint32_t>{324, 112}));
  const uint32_t effect = P(p).effect;
  ASSERT_NE(effect, 0u);
  EXPECT_TRUE(spritesQueued.empty());
  const float z0 = P(p).sprites[0].position.z;
  int32_t tick = 2001;
  // The alphas fit life * 100 / 30, cut to a whole number and held at 100: life 29 gives 96.67 and
  // so 96, 15 gives 50, and 1 gives 3. The effect's life is written by hand before each update.
  for (const auto& [life, alpha] : std::vector<std::pair<uint32_t, uint32_t>>{{120, 100}, {30, 100}, {29, 96},
                                                                                {15, 50}, {1, 3}}) {
    spritesQueued.clear();
    memory::Store32(effect + 88, life);
    instanceFloats.assign(400, 0.5f);
    state::GameTick = tick++;
    Update(p);
    ASSERT_EQ(spritesQueued.size(), 10u);
    for (const P52Sprite& s : spritesQueued) EXPECT_EQ(s.alpha, alpha) << life;
  }
  // z0 was read after the update that created the effect, so this counts just the five updates of
  // the loop, each rising by 1.5.
  EXPECT_EQ(P(p).sprites[0].position.z, z0 + 5 * 1.5f);
  // Level 3 particles every update; the level 4 column only on ticks that are multiples of 3.
  EXPECT_EQ(emits[0x44DA18], 500);
  EXPECT_EQ(emits[0x44DA70], 2);  // ticks 2001 and 2004
  // A later instance reuses the textures.
  Create(5);
  EXPECT_EQ(lookups, 4);
}

}  // namespace
}  // namespace powers
