/*
 * Drives PositionedObject and SpawnEffectObjects through their guest entries while the engine
 * routines they call are fakes, many of which record into the fixture's vectors. A test plants the
 * constants and the game tick it depends on, makes an object with Make, and steps it with Update,
 * which goes through the object's own vtable. The recorded points, sprites, angles and segments
 * are then compared with values worked out from the same constants. The recordings pile up across
 * updates, so loops over several modes clear the ones they compare before each case.
 */
#include "title/components/positioned_objects.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/effect_routines.h"
#include "title/components/entries.h"
#include "title/components/segment_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// SetUp plants this address in the base table's position slot and puts a fake behind it.
constexpr uint32_t kTestPositionAt = dispatch::TitleEntry(14, 0xAF4);

struct SpawnedEffect {
  uint32_t creator;
  Vec3f at, direction;
  int32_t kind;
  uint32_t extra;
};

class PositionedObjectsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The base game object's position slot, which the class keeps.
    PlantU32(0x1B9F3C + 4, kTestPositionAt);
    // Offset 56 is where the constructor fake below stores x, y and z, so an object answers with
    // the position it was made with.
    Fake<Thiscall, uint32_t(uint32_t)>(kTestPositionAt, [](uint32_t o) { return o + 56; });
    // Answers 0 while failNew is set, which is how the last test makes spawning fail.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return failNew ? 0u : AllocFilled(size); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [](uint32_t self, uint32_t, float x, float y, float z, uint32_t) {
          memory::Ref<Vec3f>(self + 56) = {x, y, z};
          return self;
        });
    // The getter and the setter share the words at 80 and 84, low half first, so the mask that
    // Construct reads and writes back ends up in the object.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) {
      return uint64_t(memory::Load32(self + 84)) << 32 | memory::Load32(self + 80);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t self, uint32_t low, uint32_t high) {
      memory::Store32(self + 80, low);
      memory::Store32(self + 84, high);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { listed.push_back(o); });
    // Just records the call: the object stays in place and can be updated further after it was
    // retired.
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) {
      retired.push_back(o);
      ++retires;
    });
    // The object's own generator: each draw answers the next of distinct points.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      drawnBy.push_back(o);
      // Steps of 1/128 are exact in a float, so the draws differ and can be recomputed without
      // error: draw 35 has x = 0.5 - 35/128 = 0.2265625.
      memory::Ref<Vec3f>(out) = {0.5f - 0.0078125f * float(objectDraws), 0.25f, -0.125f};
      ++objectDraws;
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xE7C24, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t, uint32_t p, uint32_t v, float) {
      EXPECT_EQ(v, kSharedZeroVector);
      emitted.push_back(memory::Ref<Vec3f>(p));
    });
    // Alpha goes to a list of its own because mode 7 changes it with each update, while a mode's
    // other values stay the same. The depth is not recorded.
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float, float size, int32_t r, int32_t g, int32_t b, int32_t alpha,
                        uint32_t image, int32_t w1, int32_t w2) {
          alphas.push_back(alpha);
          sprites.push_back({x, y, z, size, float(r), float(g), float(b), float(image), float(w1), float(w2)});
        });
    // The angle's cosine and sine stand in as two distinct values of the angle.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosines.push_back(a);
      return double(a) / 65536.0;
    });
    // The fake sine has half the size and the opposite sign, so swapped axes would show. Cosines
    // alone are logged, one for each angle.
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return -double(a) / 131072.0; });
    // Segments go to a manager of their own.
    SegmentEffectManagerPointer = Alloc(sizeof(SegmentEffectManager));
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) { return AllocFilled(size); });
    // ObjectHandle::Init: an empty handle.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t, uint32_t target) { EXPECT_EQ(target, 0u); });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float ay, float az, float bx, float by, float bz, int32_t width, int32_t, float,
                        float, uint32_t) {
          segmentEnds.push_back({ax, ay, az, bx, by, bz, float(width)});
          return 1u;
        });
  }

  uint32_t Make(int32_t mode, Vec3f at = {10, 20, 30}) {
    auto p = New<Vec3f>();
    *p = at;
    uint32_t o = AllocFilled(sizeof(PositionedObject));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPositionedObjectConstructAt, o, p.address, mode)), o);
    return o;
  }
  // Slot 22 of the object's table, at byte offset 88, so this also checks that the class's table
  // leads to Update.
  void Update(uint32_t o) { Call<Thiscall, void(uint32_t)>(memory::Load32(memory::Load32(o) + 4 * 22), o); }
  // Updates until the first retire; the number of updates, or 0 when none retired it.
  int UpdatesUntilRetired(uint32_t o, int limit) {
    // retires must be 0 at the start, otherwise the first update already ends the count.
    for (int n = 1; n <= limit; ++n) {
      Update(o);
      if (retires) return n;
    }
    return 0;
  }
  int32_t Segments() {
    return memory::Load32(SegmentEffectManagerPointer.Get() + offsetof(SegmentEffectManager, segmentCount));
  }

  bool failNew = false;
  int retires = 0, objectDraws = 0;
  std::vector<Vec3f> emitted;
  std::vector<int32_t> alphas, cosines;
  std::vector<uint32_t> listed, retired, drawnBy;
  std::vector<std::vector<float>> sprites, segmentEnds;
};

TEST_F(PositionedObjectsTest, ConstructionPlacesTheObjectOutOfTheWorldIndex) {
  uint32_t o = Make(3);
  Ptr<PositionedObject> v = o;
  EXPECT_EQ(v->mode, 3);
  EXPECT_EQ(v->frameCount, 0);
  EXPECT_EQ(v->radius, 0.0f);
  // Compared under the mask because Construct keeps the bits that were set before.
  EXPECT_EQ(v->base.stateMaskLow & 0x200200u, 0x200200u);
  EXPECT_EQ(v->base.position.y, 20.0f);
  EXPECT_EQ(listed, std::vector<uint32_t>{o});
}

TEST_F(PositionedObjectsTest, EachModeRetiresAfterItsFrames) {
  PlantF32(guest::UnlocatedData(14, 0xA0828, 4), 1.25f);  // the sizes S1, S2 and S3
  PlantF32(guest::UnlocatedData(14, 0xA082C, 4), 1.75f);
  PlantF32(guest::UnlocatedData(14, 0xA0830, 4), 2.5f);
  PlantU32(kFirstSpriteImage, 0x1F1F);
  PlantU32(kSecondSpriteImage, 0x2E2E);
  struct Case {
    int32_t mode;
    // One more than the limit in Update, as 12 retires on the 13th call.
    int updates;  // the update that retires it; 0: never
    // Equal to updates in the sprite modes: the update that retires the object still draws.
    size_t sprites;
    float size, r, g, b, image;  // of each sprite
  } cases[] = {{2, 13, 13, 1.25f, 200, 200, 0, 0x1F1F},  {3, 13, 13, 1.25f, 64, 128, 200, 0x1F1F},
               {4, 13, 13, 1.75f, 200, 128, 64, 0x1F1F}, {7, 20, 20, 2.5f, 176, 120, 76, 0x2E2E},
               {0, 61, 0, 0, 0, 0, 0, 0},                {1, 61, 0, 0, 0, 0, 0, 0},
               {6, 61, 0, 0, 0, 0, 0, 0},                {8, 0, 0, 0, 0, 0, 0, 0}};
  PlantU32(0x2AFD58, 7);  // no segments
  for (const Case& k : cases) {
    retires = 0;
    alphas.clear();
    sprites.clear();
    retired.clear();
    const uint32_t o = Make(k.mode);
    // The limit of 100 is well past the longest life in the table, 61, so a 0 means that the mode
    // does not retire on its own.
    EXPECT_EQ(UpdatesUntilRetired(o, 100), k.updates) << k.mode;
    EXPECT_EQ(alphas.size(), k.sprites) << k.mode;
    // Each sprite at the object's position, with the mode's size, colour and image and two zero words.
    for (const std::vector<float>& sprite : sprites)
      EXPECT_EQ(sprite, (std::vector<float>{10, 20, 30, k.size, k.r, k.g, k.b, k.image, 0, 0})) << k.mode;
    EXPECT_EQ(retired, k.updates ? std::vector<uint32_t>{o} : std::vector<uint32_t>{}) << k.mode;
  }
}

TEST_F(PositionedObjectsTest, TheFadingSpritesAlphaFalls) {
  uint32_t o = Make(7);
  for (int i = 0; i < 20; ++i) Update(o);
  ASSERT_EQ(alphas.size(), 20u);
  // The cast truncates as the code does: with 128 and 0.05, n = 1 gives 121.6 and so 121.
  for (int n = 1; n <= 20; ++n)
    EXPECT_EQ(alphas[n - 1], int32_t(double(kPositionedFadeAlpha()) * (1.0 - n * double(kPositionedFadeStep())))) << n;  // A × (1 − frames × F) at 53 bits
}

TEST_F(PositionedObjectsTest, AGrowingRingPastItsLimitRetiresAfterOneRing) {
  // This growth lies above the 0.25 planted next, so the first update is sure to pass the limit.
  ASSERT_GT(kPositionedRingGrowth(), 0.25f);
  PlantF32(kPositionedRingLimit.kAddress, 0.25f);
  PlantF32(guest::UnlocatedData(14, 0xA0860, 4), 0.5f);  // the ring's height factor
  uint32_t o = Make(5);
  Update(o);
  EXPECT_EQ(retires, 1);
  // Thirty angles from 0 in steps of 2184, each point emitted twice at the new radius.
  const double r = kPositionedRingGrowth();
  // Retiring comes before the loop in Update, so this also shows that the last ring is still
  // drawn: 30 angles, two particles each.
  ASSERT_EQ(emitted.size(), 60u);
  ASSERT_EQ(cosines.size(), 30u);
  for (int32_t i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const int32_t angle = 2184 * i;
    EXPECT_EQ(cosines[size_t(i)], angle);
    // The inner float cast rounds each product on its own before the sum. Height follows the
    // radius: with a growth of 0.5, z is 30 + 0.25.
    const Vec3f at{float(10.0 + double(float(angle / 65536.0 * r))), float(20.0 + double(float(-angle / 131072.0 * r))),
                   float(30.0 + double(float(r * 0.5)))};
    for (int twice = 0; twice < 2; ++twice) {
      const Vec3f& e = emitted[size_t(2 * i + twice)];
      EXPECT_EQ((std::vector<float>{e.x, e.y, e.z}), (std::vector<float>{at.x, at.y, at.z}));
    }
  }
}

// The fixed ring: sixteen angles from 2000 in steps of 4095, at the ring constant from the
// object's position and at the fixed height itself.
TEST_F(PositionedObjectsTest, TheFixedRingEmitsSixteenAnglesAtItsOwnHeight) {
  PlantF32(guest::UnlocatedData(14, 0xA0864, 4), 4.0f);  // the ring
  PlantF32(guest::UnlocatedData(14, 0xA0868, 4), 7.5f);  // the height
  Update(Make(6));
  ASSERT_EQ(cosines.size(), 16u);
  ASSERT_EQ(emitted.size(), 16u);
  for (int32_t i = 0; i < 16; ++i) {
    // The last angle is 2000 + 4095 x 15 = 63425, still under the loop's bound of 65533.
    const int32_t angle = 2000 + 4095 * i;
    EXPECT_EQ(cosines[size_t(i)], angle) << i;
    const Vec3f& e = emitted[size_t(i)];
    // z is 7.5 although the object stands at 30, so the height is not an offset.
    EXPECT_EQ((std::vector<float>{e.x, e.y, e.z}),
              (std::vector<float>{float(10.0 + double(float(angle / 65536.0 * 4.0))),
                                  float(20.0 + double(float(-angle / 131072.0 * 4.0))), 7.5f}))
        << i;
  }
}

TEST_F(PositionedObjectsTest, CloudsShareOneTableRefilledByEachNewCloud) {
  PlantU32(0x2AFD58, 40);  // a segment every update
  PlantF32(guest::UnlocatedData(14, 0xA084C, 4), 4.0f);  // the segment's reach
  // Both exist before either is updated: construction draws nothing, the first update of each
  // does.
  uint32_t a = Make(0, {3, -5, 7}), b = Make(0, {3, -5, 7});
  Update(a);
  EXPECT_EQ(objectDraws, 35 + 1);
  EXPECT_EQ(drawnBy, std::vector<uint32_t>(36, a));  // every point and the segment's from a's generator
  EXPECT_EQ(emitted.size(), 35u);
  EXPECT_EQ(Segments(), 1);
  // From the position plus the 36th draw times the reach, to the position, 5 frames wide 150.
  const float rx = 0.5f - 0.0078125f * 35;
  EXPECT_EQ(segmentEnds, (std::vector<std::vector<float>>{{3 + rx * 4, -5 + 0.25f * 4, 7 - 0.125f * 4, 3, -5, 7, 150}}));
  // b's first update refills all 35 points, which throws away the lowering that a's update had
  // made.
  Update(b);
  EXPECT_EQ(objectDraws, 2 * (35 + 1));
  // a is past its first update, so it keeps the table b filled and draws just its segment's point.
  Update(a);
  EXPECT_EQ(objectDraws, 2 * (35 + 1) + 1);
  // Every update of either object lowered each point once since b refilled the table.
  EXPECT_FLOAT_EQ(memory::LoadF32(PositionedPointTable + 8), -0.125f - 2 * kPositionedSink());
}

// The two clouds over two updates: each point P of the table is emitted at position + P x
// radius, mode 1 adding a fresh random unit vector x the jitter; the radius grows and the
// points sink between the updates.
TEST_F(PositionedObjectsTest, CloudsEmitAtTheirPointsAndTheSecondCloudJittersEach) {
  PlantU32(0x2AFD58, 7);  // no segments
  std::vector<Vec3f> points, jitters;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [&](uint32_t, uint32_t out) {
    // The cycles of 4, 5 and 3 repeat together only after 60 draws, so the 35 points all differ.
    const float k = float(points.size());
    points.push_back({0.25f * float(int(k) % 4) - 0.5f, 0.125f * float(int(k) % 5), 0.25f * float(int(k) % 3) - 0.5f});
    memory::Ref<Vec3f>(out) = points.back();
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0xE7C24, [&](uint32_t out) {
    // Alternates between the x and z axes. As 35 is odd, each point gets the other axis in its
    // second update.
    jitters.push_back(jitters.size() % 2 ? Vec3f{0.0f, 0.0f, 1.0f} : Vec3f{1.0f, 0.0f, 0.0f});
    memory::Ref<Vec3f>(out) = jitters.back();
    return out;
  });
  std::vector<uint32_t> templates;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float pre) {
    EXPECT_EQ(v, kSharedZeroVector);
    EXPECT_EQ(pre, 0.0f);
    templates.push_back(def);
    emitted.push_back(memory::Ref<Vec3f>(p));
  });
  // The template each mode used, kept past the loop's clearing for the comparison at the end.
  std::vector<uint32_t> cloudTemplate(2);
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    points.clear(), jitters.clear(), templates.clear(), emitted.clear();
    const Vec3f at = {10, 20, 30};
    const uint32_t o = Make(mode, at);
    Update(o);
    Update(o);
    // 35 and not 70, because the second update reuses the table.
    ASSERT_EQ(points.size(), 35u);
    ASSERT_EQ(emitted.size(), 70u);
    ASSERT_EQ(jitters.size(), mode == 1 ? 70u : 0u);
    const float growth = mode == 1 ? kPositionedJitterCloudGrowth() : kPositionedCloudGrowth();
    for (uint32_t u = 0; u < 2; ++u) {
      // The radius grows after the emission, so the first update uses 0 and the second one growth
      // step.
      const float radius = u == 0 ? 0.0f : growth;
      for (uint32_t i = 0; i < 35; ++i) {
        Vec3f p = points[i];
        if (u == 1) p.z = p.z - kPositionedSink();
        Vec3f expected = {at.x + p.x * radius, at.y + p.y * radius, at.z + p.z * radius};
        if (mode == 1) {
          // Draws follow the order of emission, so update u and point i meet at 35 x u + i.
          const Vec3f& v = jitters[35 * u + i];
          expected = {expected.x + v.x * kPositionedJitter(), expected.y + v.y * kPositionedJitter(),
                      expected.z + v.z * kPositionedJitter()};
        }
        const Vec3f& got = emitted[35 * u + i];
        EXPECT_FLOAT_EQ(got.x, expected.x) << u << " " << i;
        EXPECT_FLOAT_EQ(got.y, expected.y) << u << " " << i;
        EXPECT_FLOAT_EQ(got.z, expected.z) << u << " " << i;
      }
    }
    EXPECT_FLOAT_EQ(Ptr<PositionedObject>(o)->radius, 2 * growth);
    for (uint32_t def : templates) EXPECT_EQ(def, templates.front());
    cloudTemplate[uint32_t(mode)] = templates.front();
  }
  EXPECT_NE(cloudTemplate[0], cloudTemplate[1]);  // each cloud has its own particle template
}

TEST_F(PositionedObjectsTest, SpawningMakesGroupsForKinds8And11And24) {
  std::vector<SpawnedEffect> made;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
      kEffectObjectAtAt, [&](uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy,
                             float dz, int32_t kind, uint32_t extra) {
        made.push_back({creator, {x, y, z}, {dx, dy, dz}, kind, extra});
        return self;
      });
  // Each sphere draw answers the next of distinct points.
  int spheres = 0;
  // x and z change with n, so a draw used twice or out of order would show.
  auto sphere = [](int n) { return Vec3f{0.125f * float(n + 1), -0.25f, 0.5f - 0.0625f * float(n)}; };
  Fake<Cdecl, uint32_t(uint32_t)>(0xE7B8F, [&](uint32_t out) {
    memory::Ref<Vec3f>(out) = sphere(spheres++);
    return out;
  });
  uint32_t creator = Alloc(88);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, creator);
    // Unlike the direction set below, so kind 8 must have asked the creator to get it right.
    memory::Ref<Vec3f>(out) = {0.6f, 0.8f, 0.0f};
    return out;
  });
  // Different spreads show that kind 24 shares the second one with kind 11.
  PlantF32(guest::UnlocatedData(14, 0xA086C, 4), 0.5f);   // D8
  PlantF32(guest::UnlocatedData(14, 0xA0870, 4), 0.75f);  // D11
  struct Case {
    int32_t kind;
    size_t count;
    Vec3f base;  // the direction each object's draw is added to
    float spread;
  } cases[] = {{8, 5, {0.6f, 0.8f, 0.0f}, 0.5f},        // the creator's heading, not the direction
               {11, 15, {0.75f, -0.5f, 0.25f}, 0.75f},
               {24, 10, {0.75f, -0.5f, 0.25f}, 0.75f},
               {3, 1, {0.75f, -0.5f, 0.25f}, 0.0f}};
  auto p = New<Vec3f>(), d = New<Vec3f>();
  *p = {1, 2, 3};
  *d = {0.75f, -0.5f, 0.25f};
  for (const Case& k : cases) {
    made.clear();
    spheres = 0;
    // The first argument stands for the registry, which the routine does not read, so an arbitrary
    // number will do.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        kSpawnEffectObjectsAt, 0x1234u, creator, p.address, d.address, k.kind, 77u);
    ASSERT_EQ(made.size(), k.count) << k.kind;
    // A lone object takes the direction as given and draws nothing from the sphere.
    EXPECT_EQ(spheres, k.count > 1 ? int(k.count) : 0) << k.kind;
    for (size_t i = 0; i < made.size(); ++i) {
      const SpawnedEffect& e = made[i];
      EXPECT_EQ(e.kind, k.kind);
      EXPECT_EQ(e.creator, creator);
      EXPECT_EQ(e.extra, 77u);
      EXPECT_EQ((std::vector<float>{e.at.x, e.at.y, e.at.z}), (std::vector<float>{1, 2, 3}));
      // Object i used draw i, since each object takes one draw in loop order.
      const Vec3f r = k.count > 1 ? sphere(int(i)) : Vec3f{0, 0, 0};
      const std::vector<float> expected{float(k.base.x + double(float(r.x * double(k.spread)))),
                                        float(k.base.y + double(float(r.y * double(k.spread)))),
                                        float(k.base.z + double(float(r.z * double(k.spread))))};
      EXPECT_EQ((std::vector<float>{e.direction.x, e.direction.y, e.direction.z}), expected) << k.kind << " " << i;
    }
  }
  // Each of the 15 allocations now answers 0, so the loop must pass them by without calling the
  // constructor.
  failNew = true;
  made.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      kSpawnEffectObjectsAt, 0u, creator, p.address, d.address, 11, 0u);
  EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace components
