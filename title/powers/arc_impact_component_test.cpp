#include "title/powers/arc_impact_component.h"

#include <cmath>
#include <vector>

#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;

std::vector<float> Xyz(const Vec3f& v) { return {v.x, v.y, v.z}; }

struct ArcHit {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t kind;
  Vec3f push;
};

class ArcImpactTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantU32(kArcImpactVtable + 4 * 20, 0x9AD2B);
    typeOfVtable[kArcImpactVtable] = kArcImpactTypeId;
    PlantF32(0x1B4994, 2.0f);   // radius and reach scale
    PlantF32(0x1B4788, 0.5f);   // rumble per level
    PlantF32(0x1B4A68, 0.25f);  // rumble base
    PlantF32(0x1B4A6C, 6.0f);   // impact size
    PlantF32(0x1B4A1C, 1.5f);   // ring radius scale
    PlantF32(0x1B4B34, 0.75f);  // ring width
    PlantF32(0x1B7AD0, 3.0f);   // box half height
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B49B8, 0.125f);  // throw step
    PlantF32(0x1BA3A8, 40.0f);   // end of the swing and throw
    PlantF32(0x1BDD48, 10.0f);   // end of the swing
    PlantU32(0x1E39A8, 0x1E3B70);
    hero = MakeObject(1.0f, 2.0f, 3.0f);
    const uint32_t packRecord = Alloc(8);
    memory::Store32(packRecord, 0x9ACC);
    memory::Store32(hero + 608, packRecord);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      return pack == 0x9ACC ? item + 1 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(item);
      return 5;
    });
    Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float s, int32_t) { rumbles.push_back(s); });
    Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x722EA, [this](uint32_t p, float size, int32_t ka, int32_t va, int32_t kb, int32_t, uint32_t) {
          impacts.push_back(memory::Ref<Vec3f>(p));
          EXPECT_EQ(size, 6.0f);
          EXPECT_EQ(ka, 1);
          EXPECT_EQ(va, 2);
          EXPECT_EQ(kb, 4);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x33E11, [this](uint32_t owner, uint32_t p, float radius, float width, int32_t count, uint32_t word,
                        uint32_t def, uint32_t) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(Xyz(memory::Ref<Vec3f>(p)), Xyz(impacts.back()));
          ringRadius = radius;
          EXPECT_EQ(width, 0.75f);
          EXPECT_EQ(count, 500);
          EXPECT_EQ(word, 0u);
          EXPECT_EQ(def, 0x44BC58u);
        });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back(uint64_t(memory::Load32(m)) | uint64_t(memory::Load32(m + 4)) << 32);
    });
    Fake<Cdecl, void()>(0x59128, [this] { masks.push_back(0); });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          EXPECT_EQ(masks.size(), 1u);
          box = {x0, y0, z0, x1, y1, z1};
          int32_t n = 0;
          for (; n < int32_t(inBox.size()) && n < capacity - 1; ++n) memory::Store32(out + 4 * uint32_t(n), inBox[n]);
          memory::Store32(out + 4 * uint32_t(n), 0);
          return uint32_t(n);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t o, uint32_t h, uint32_t key) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(key, 0x1BB448u);
      procs.push_back(o);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t result) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / len, d.y / len, d.z / len};
      memory::Ref<Vec3f>(result) = d;
      return result;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t o, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t, uint32_t,
                        uint32_t push) { hits.push_back({o, a, lo, hi, kind, memory::Ref<Vec3f>(push)}); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, hero);
      memory::Store32(o + power_testing::kObjStateLow, low);
      memory::Store32(o + power_testing::kObjStateHigh, high);
    });
    Fake<Thiscall, void(uint32_t)>(0x41345, [this](uint32_t e) { releasedEffects.push_back(e); });
  }
  // A component in flight above (10, 20, 30), its back vector along +x.
  uint32_t Planted(int32_t level, uint8_t knock, uint8_t second) {
    const uint32_t at = Alloc(sizeof(ArcImpactComponent));
    ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
    a.vtable = kArcImpactVtable;
    a.owner = hero;
    a.hero = hero;
    a.level = level;
    a.position = {10.0f, 20.0f, 30.0f};
    a.back = {1.0f, 0.0f, 0.0f};
    a.facing = {0.0f, 1.0f, 0.0f};
    a.radius = 4.0f;
    a.damage = 9.0f;
    a.value = 9.0f;
    a.distance = 50.0f;
    a.knockBack = knock;
    a.secondHit = second;
    a.knockStrength = 2.0f;
    return at;
  }
  uint8_t Attach(int32_t level) {
    return Call<Cdecl, uint8_t(uint32_t, int32_t, uint32_t, float)>(0x9B4BD, hero, level, 0x5000, 40.0f);
  }
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t)>(0x9AD47, at); }
  void Impact(uint32_t at) { Call<Thiscall, void(uint32_t)>(0x98A66, at); }

  uint32_t hero = 0;
  std::vector<uint32_t> sounds, procs, inBox, releasedEffects;
  std::vector<float> rumbles, box;
  std::vector<Vec3f> impacts;
  std::vector<uint64_t> masks;
  std::vector<ArcHit> hits;
  float ringRadius = 0.0f;
};

TEST_F(ArcImpactTest, TheHeroCarriesOneAndARefusedOneIsDeleted) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, float)>(
      0x9A85D, [](uint32_t self, uint32_t h, int32_t, uint32_t, float) {
        memory::Store32(self, kArcImpactVtable);
        memory::Store32(self + 8, h);
        memory::Store32(self + 12, h);
        return self;
      });
  memory::Store32(hero + power_testing::kObjStateLow, 0x20000041);
  memory::Store32(hero + power_testing::kObjStateHigh, 0x7);
  ASSERT_EQ(Attach(2), 1);
  const uint32_t first = Attached(hero).back();
  EXPECT_EQ(allocated, std::vector<uint32_t>{448});
  EXPECT_EQ(Attach(3), 0);
  EXPECT_EQ(Attached(hero), std::vector<uint32_t>{first});
  EXPECT_EQ(allocated.size(), 1u);

  Attached(hero).clear();
  refuseAdds = true;
  EXPECT_EQ(Attach(3), 0);
  const uint32_t refused = addAttempts.back();
  EXPECT_EQ(freed, std::vector<uint32_t>{refused});
  EXPECT_EQ(releasedEffects, std::vector<uint32_t>{refused + 144});
  EXPECT_EQ(destroyedBases, std::vector<uint32_t>{refused});
  // The destructor takes the throwing bit off the hero and leaves the rest.
  EXPECT_EQ(memory::Load32(hero + power_testing::kObjStateLow), 0x41u);
  EXPECT_EQ(memory::Load32(hero + power_testing::kObjStateHigh), 0x7u);
}

TEST_F(ArcImpactTest, TheImpactPointStepsBackByAtLeastThreeUnits) {
  struct Case {
    int32_t level;
    float x;  // 10 - k x 2
  };
  for (const Case& k : {Case{1, 4.0f}, Case{2, 4.0f}, Case{3, 4.0f}, Case{4, 2.0f}, Case{5, 0.0f}}) {
    impacts.clear();
    rumbles.clear();
    masks.clear();
    Impact(Planted(k.level, 0, 0));
    ASSERT_EQ(impacts.size(), 1u) << k.level;
    EXPECT_EQ(impacts[0].x, k.x) << k.level;
    EXPECT_EQ(impacts[0].y, 20.0f);
    EXPECT_EQ(impacts[0].z, 30.0f);
    EXPECT_EQ(rumbles, std::vector<float>{0.5f * float(k.level) + 0.25f}) << k.level;
  }
  EXPECT_EQ(ringRadius, 6.0f);
  EXPECT_EQ(sounds.back(), 0x1E3B71u);
}

TEST_F(ArcImpactTest, HitKindAndPushFollowTheChanceFlags) {
  const uint32_t a = MakeObject(13.0f, 24.0f, 30.0f), b = MakeObject(10.0f, 20.0f, 31.0f);
  inBox = {a, b};
  struct Case {
    uint8_t knock, second;
    uint32_t kind;
  };
  for (const Case& k : {Case{0, 0, 0x08000060}, Case{1, 0, 0x10000060}, Case{0, 1, 0x08000860},
                        Case{1, 1, 0x10000860}}) {
    hits.clear();
    procs.clear();
    masks.clear();
    Impact(Planted(3, k.knock, k.second));
    EXPECT_EQ(masks, (std::vector<uint64_t>{0x2C00800200ull, 0}));
    EXPECT_EQ(box, (std::vector<float>{6.0f, 16.0f, 27.0f, 14.0f, 24.0f, 33.0f}));
    EXPECT_EQ(procs, (std::vector<uint32_t>{a, b}));
    ASSERT_EQ(hits.size(), 2u);
    for (const ArcHit& h : hits) {
      EXPECT_EQ(h.attacker, hero);
      EXPECT_EQ(h.minimum, 9.0f);
      EXPECT_EQ(h.maximum, 9.0f);
      EXPECT_EQ(h.kind, k.kind);
    }
    if (k.knock) {
      EXPECT_NEAR(hits[0].push.x, 1.2f, 1e-6f);
      EXPECT_NEAR(hits[0].push.y, 1.6f, 1e-6f);
      EXPECT_EQ(hits[0].push.z, 0.0f);
      EXPECT_EQ(Xyz(hits[1].push), Xyz(Vec3f{0.0f, 0.0f, 2.0f}));
    } else {
      EXPECT_EQ(Xyz(hits[0].push), Xyz(Vec3f{0.0f, 0.0f, 0.0f}));
      EXPECT_EQ(Xyz(hits[1].push), Xyz(Vec3f{0.0f, 0.0f, 0.0f}));
    }
  }
}

TEST_F(ArcImpactTest, OnlyTheFirstSixtyFourObjectsAreHit) {
  for (int32_t i = 0; i < 70; ++i) inBox.push_back(MakeObject(float(i), 1.0f, 1.0f));
  Impact(Planted(2, 0, 0));
  ASSERT_EQ(hits.size(), 64u);
  EXPECT_EQ(hits.back().target, inBox[63]);
}

TEST_F(ArcImpactTest, TheThrowShortensTheDistanceByAtLeastFourUnits) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, void(uint32_t)>(0x519A1, [](uint32_t) {});
  struct Case {
    int32_t level;
    float reach;  // 50 - n x 2
  };
  for (const Case& k : {Case{1, 42.0f}, Case{3, 42.0f}, Case{4, 40.0f}, Case{5, 38.0f}}) {
    const uint32_t at = Planted(k.level, 0, 0);
    ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
    a.state = 1;
    a.timer = 12.0f;
    a.steps = 4;
    a.start = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Step(at), 1);
    EXPECT_EQ(Xyz(a.velocity), Xyz(Vec3f{0.0f, k.reach, 0.0f})) << k.level;
    EXPECT_EQ(Xyz(a.position), Xyz(Vec3f{1.0f, 2.0f + k.reach * 0.5f, 3.0f})) << k.level;
    EXPECT_EQ(a.thrown, 1);
    EXPECT_EQ(a.steps, 4);
    EXPECT_EQ(a.state, 1);
  }
}

// Below the swing's end the object circles the start: start + (facing cos a + side sin a) x radius,
// side = (-facing y, facing x, 0), a the timer's integer part; from the end on it is thrown.
TEST_F(ArcImpactTest, BelowTheSwingsEndTheObjectCirclesTheStart) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, void(uint32_t)>(0x519A1, [](uint32_t) {});
  std::vector<int32_t> cosines, sines;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) { return cosines.push_back(a), 0.5; });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) { return sines.push_back(a), 0.25; });
  PlantF32(0x1B4FEC, 4.0f);  // swing radius
  const uint32_t at = Planted(2, 0, 0);
  ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
  a.state = 1;
  a.timer = 3.75f;
  a.facing = {0.5f, -1.0f, 0.25f};
  a.start = {1.0f, 2.0f, 3.0f};
  a.velocity = {7.0f, 8.0f, 9.0f};
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(cosines, std::vector<int32_t>{3});
  EXPECT_EQ(sines, std::vector<int32_t>{3});
  // (0.5 x 0.5 + 1 x 0.25, -1 x 0.5 + 0.5 x 0.25, 0.25 x 0.5) x 4 = (2, -1.5, 0.5)
  EXPECT_EQ(Xyz(a.position), Xyz(Vec3f{3.0f, 0.5f, 3.5f}));
  EXPECT_EQ(Xyz(a.velocity), Xyz(Vec3f{7.0f, 8.0f, 9.0f}));
  EXPECT_EQ(a.thrown, 0);
  EXPECT_EQ(a.state, 1);

  // At the swing's end exactly the throw begins.
  cosines.clear();
  a.timer = 10.0f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_TRUE(cosines.empty());
  EXPECT_EQ(a.thrown, 1);
}

TEST_F(ArcImpactTest, TheLandedStepThatDeletesTheComponentAnswersZeroAndTouchesNothing) {
  PlantF32(0x1BA744, 2.0f);
  PlantF32(0x1B5920, 3.0f);
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t at) {
    freed.push_back(at);
    memory::FillGuest(at, 0xDD, sizeof(ArcImpactComponent));
  });
  const uint32_t at = Planted(2, 0, 0);
  ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
  a.state = 4;
  a.timer = 1.5f;
  a.rate = 0.5f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.markLevel, 9);
  EXPECT_EQ(a.timer, 2.0f);
  a.timer = 41.0f;
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  EXPECT_EQ(memory::Load32(at + 348), 0xDDDDDDDDu);
}

}  // namespace
}  // namespace powers
