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
    Fake<Thiscall, uint32_t(uint32_t)>(kTestPositionAt, [](uint32_t o) { return o + 56; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return failNew ? 0u : AllocFilled(size); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [](uint32_t self, uint32_t, float x, float y, float z, uint32_t) {
          memory::Ref<Vec3f>(self + 56) = {x, y, z};
          return self;
        });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) {
      return uint64_t(memory::Load32(self + 84)) << 32 | memory::Load32(self + 80);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t self, uint32_t low, uint32_t high) {
      memory::Store32(self + 80, low);
      memory::Store32(self + 84, high);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [](uint32_t) {});
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t) { ++retires; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t, uint32_t out) {
      ++objectDraws;
      memory::Ref<Vec3f>(out) = {0.5f, 0.0f, 0.0f};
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
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float, float, float, float, float, int32_t, int32_t, int32_t, int32_t alpha, uint32_t,
                        int32_t, int32_t) { alphas.push_back(alpha); });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
    // Segments go to a manager of their own.
    SegmentEffectManagerPointer = Alloc(sizeof(SegmentEffectManager));
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) { return AllocFilled(size); });
    // ObjectHandle::Init: an empty handle.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t, uint32_t) {});
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [](float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t) { return 1u; });
  }

  uint32_t Make(int32_t mode, Vec3f at = {10, 20, 30}) {
    auto p = New<Vec3f>();
    *p = at;
    uint32_t o = AllocFilled(sizeof(PositionedObject));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPositionedObjectConstructAt, o, p.address, mode)), o);
    return o;
  }
  void Update(uint32_t o) { Call<Thiscall, void(uint32_t)>(memory::Load32(memory::Load32(o) + 4 * 22), o); }
  // Updates until the first retire; the number of updates, or 0 when none retired it.
  int UpdatesUntilRetired(uint32_t o, int limit) {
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
  std::vector<int32_t> alphas;
};

TEST_F(PositionedObjectsTest, ConstructionPlacesTheObjectOutOfTheWorldIndex) {
  uint32_t o = Make(3);
  Ptr<PositionedObject> v = o;
  EXPECT_EQ(v->mode, 3);
  EXPECT_EQ(v->frameCount, 0);
  EXPECT_EQ(v->radius, 0.0f);
  EXPECT_EQ(v->base.stateMaskLow & 0x200200u, 0x200200u);
  EXPECT_EQ(v->base.position.y, 20.0f);
}

TEST_F(PositionedObjectsTest, EachModeRetiresAfterItsFrames) {
  struct Case {
    int32_t mode;
    int updates;  // the update that retires it; 0: never
    size_t sprites;
  } cases[] = {{2, 13, 13}, {3, 13, 13}, {4, 13, 13}, {7, 20, 20}, {0, 61, 0}, {1, 61, 0}, {6, 61, 0}, {8, 0, 0}};
  PlantU32(0x2AFD58, 7);  // no segments
  for (const Case& k : cases) {
    retires = 0;
    alphas.clear();
    EXPECT_EQ(UpdatesUntilRetired(Make(k.mode), 100), k.updates) << k.mode;
    EXPECT_EQ(alphas.size(), k.sprites) << k.mode;
  }
}

TEST_F(PositionedObjectsTest, TheFadingSpritesAlphaFalls) {
  uint32_t o = Make(7);
  for (int i = 0; i < 20; ++i) Update(o);
  ASSERT_EQ(alphas.size(), 20u);
  for (int n = 1; n <= 20; ++n)
    EXPECT_EQ(alphas[n - 1], int32_t(double(kPositionedFadeAlpha()) * (1.0 - n * double(kPositionedFadeStep())))) << n;  // A × (1 − frames × F) at 53 bits
}

TEST_F(PositionedObjectsTest, AGrowingRingPastItsLimitRetiresAfterOneRing) {
  ASSERT_GT(kPositionedRingGrowth(), 0.25f);
  PlantF32(kPositionedRingLimit.kAddress, 0.25f);
  uint32_t o = Make(5);
  Update(o);
  EXPECT_EQ(retires, 1);
  EXPECT_EQ(emitted.size(), 60u);
}

TEST_F(PositionedObjectsTest, CloudsShareOneTableRefilledByEachNewCloud) {
  PlantU32(0x2AFD58, 40);  // a segment every update
  uint32_t a = Make(0, {0, 0, 0}), b = Make(0, {0, 0, 0});
  Update(a);
  EXPECT_EQ(objectDraws, 35 + 1);
  EXPECT_EQ(emitted.size(), 35u);
  EXPECT_EQ(Segments(), 1);
  Update(b);
  EXPECT_EQ(objectDraws, 2 * (35 + 1));
  Update(a);
  EXPECT_EQ(objectDraws, 2 * (35 + 1) + 1);
  // Every update of either object lowered each point once since b refilled the table.
  EXPECT_FLOAT_EQ(memory::LoadF32(PositionedPointTable + 8), -2 * kPositionedSink());
}

// The two clouds over two updates: each point P of the table is emitted at position + P x
// radius, mode 1 adding a fresh random unit vector x the jitter; the radius grows and the
// points sink between the updates.
TEST_F(PositionedObjectsTest, CloudsEmitAtTheirPointsAndTheSecondCloudJittersEach) {
  PlantU32(0x2AFD58, 7);  // no segments
  std::vector<Vec3f> points, jitters;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [&](uint32_t, uint32_t out) {
    const float k = float(points.size());
    points.push_back({0.25f * float(int(k) % 4) - 0.5f, 0.125f * float(int(k) % 5), 0.25f * float(int(k) % 3) - 0.5f});
    memory::Ref<Vec3f>(out) = points.back();
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0xE7C24, [&](uint32_t out) {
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
  std::vector<uint32_t> cloudTemplate(2);
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    points.clear(), jitters.clear(), templates.clear(), emitted.clear();
    const Vec3f at = {10, 20, 30};
    const uint32_t o = Make(mode, at);
    Update(o);
    Update(o);
    ASSERT_EQ(points.size(), 35u);
    ASSERT_EQ(emitted.size(), 70u);
    ASSERT_EQ(jitters.size(), mode == 1 ? 70u : 0u);
    const float growth = mode == 1 ? kPositionedJitterCloudGrowth() : kPositionedCloudGrowth();
    for (uint32_t u = 0; u < 2; ++u) {
      const float radius = u == 0 ? 0.0f : growth;
      for (uint32_t i = 0; i < 35; ++i) {
        Vec3f p = points[i];
        if (u == 1) p.z = p.z - kPositionedSink();
        Vec3f expected = {at.x + p.x * radius, at.y + p.y * radius, at.z + p.z * radius};
        if (mode == 1) {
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
  Fake<Cdecl, uint32_t(uint32_t)>(0xE7B8F, [](uint32_t out) {
    memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 1.0f};
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
    memory::Ref<Vec3f>(out) = {0.0f, 1.0f, 0.0f};
    return out;
  });
  struct Case {
    int32_t kind;
    size_t count;
    float dy, dz;  // of each object's direction for a given direction (1, 0, 0)
  } cases[] = {{8, 5, 1.0f, kSpreadD8()}, {11, 15, 0.0f, kSpreadD11()}, {24, 10, 0.0f, kSpreadD11()}, {3, 1, 0.0f, 0.0f}};
  uint32_t creator = Alloc(88);
  auto p = New<Vec3f>(), d = New<Vec3f>();
  *p = {1, 2, 3};
  *d = {1, 0, 0};
  for (const Case& k : cases) {
    made.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        kSpawnEffectObjectsAt, 0x1234u, creator, p.address, d.address, k.kind, 77u);
    ASSERT_EQ(made.size(), k.count) << k.kind;
    for (const SpawnedEffect& e : made) {
      EXPECT_EQ(e.kind, k.kind);
      EXPECT_EQ(e.creator, creator);
      EXPECT_EQ(e.extra, 77u);
      EXPECT_EQ(e.at.z, 3.0f);
      EXPECT_EQ(e.direction.x, k.kind == 8 ? 0.0f : 1.0f) << k.kind;  // kind 8 follows the creator's heading
      EXPECT_EQ(e.direction.y, k.dy) << k.kind;
      EXPECT_EQ(e.direction.z, k.dz) << k.kind;
    }
  }
  failNew = true;
  made.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      kSpawnEffectObjectsAt, 0u, creator, p.address, d.address, 11, 0u);
  EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace components
