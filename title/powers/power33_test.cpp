#include "title/powers/power33.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP33TestTick = 0x2AFD58;
constexpr uint32_t kP33TestWallPosition = 0x0F6300;
constexpr uint32_t kP33TestWallRadius = 0x0F6304;
constexpr uint32_t kP33TestWallHeight = 0x0F6308;

class Power33Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP33TestTick, 100);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49E0, 3.0f);
    PlantF32(0x1B821C, 1.0f);
    PlantU32(0x1E4014, AllocString("hum"));
    PlantU32(0x1E4018, 0xFFFFFFFF);
    for (uint32_t s : {1u, 5u, 7u}) {
      const uint32_t at = s == 1 ? kP33TestWallPosition : s == 5 ? kP33TestWallRadius : kP33TestWallHeight;
      PlantU32(0x1BEB1C + 4 * s, at);
    }
    Fake<Thiscall, uint32_t(uint32_t)>(kP33TestWallPosition, [](uint32_t w) { return w + 56; });
    Fake<Thiscall, float(uint32_t)>(kP33TestWallRadius, [](uint32_t w) { return memory::LoadF32(w + 8); });
    Fake<Thiscall, float(uint32_t)>(kP33TestWallHeight, [](uint32_t w) { return memory::LoadF32(w + 12); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xD91F8, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties) {
          EXPECT_EQ(name, 0x51u);
          EXPECT_EQ(properties, 0x52u);
          memory::Ref<math::Vec3f>(self + 56) = {x, y, z};
          masks[self] = 0x0000000100000001ull;
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [](uint32_t o, uint32_t v) { memory::Store16(o + 4, uint16_t(v)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [](uint32_t o, uint32_t v) { memory::Store32(o + 8, v); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      masks[o] = (uint64_t(high) << 32) | low;
    });
    for (uint32_t at : {0x637E3u, 0x5A845u}) Fake<Cdecl, void(uint32_t)>(at, [](uint32_t) {});
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x16B25, [](uint32_t out, uint32_t a, uint32_t b) {
      const math::Vec3f u = memory::Ref<math::Vec3f>(a), v = memory::Ref<math::Vec3f>(b);
      memory::Ref<math::Vec3f>(out) = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    memory::Store32(hero + 608, Alloc(4));
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t, uint32_t) { return 0x5150u; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t, uint32_t emitter, float) {
      soundEmitters.push_back(emitter);
      return 77;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [](int32_t h) { EXPECT_EQ(h, 77); });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [](uint32_t) { return 0.5; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t v, float) {
      EXPECT_EQ(def, 0x44D1D8u);
      EXPECT_EQ(v, 0x2AFA3Cu);
      ++particles;
    });
  }
  uint32_t MakeWall(int32_t lifetime, float strength = 5.0f) {
    const uint32_t w = Alloc(136);
    const uint32_t at = Alloc(12);
    memory::Ref<math::Vec3f>(at) = {10.0f, 20.0f, 0.0f};
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, float, float, int32_t, float, uint32_t,
                            uint32_t)>(kCageWallConstructAt, w, hero, at, 0x100, 8.0f, 6.0f, lifetime, strength,
                                       0x51, 0x52);
    return w;
  }
  void WallUpdate(uint32_t w) { Call<Thiscall, void(uint32_t)>(kCageWallUpdateAt, w); }

  std::vector<uint32_t> retired, soundEmitters;
  int particles = 0;
};

TEST_F(Power33Test, AWallTakesItsShapeAndTheFirstStartsTheSound) {
  Hero().player = 1;
  const uint32_t w = MakeWall(3);
  const CageWall& wall = memory::Ref<CageWall>(w);
  EXPECT_EQ(memory::Load32(w), 0x1BEB1Cu);
  EXPECT_EQ(wall.created, 100);
  EXPECT_EQ(wall.lifetime, 3);
  EXPECT_EQ(wall.player, 1);
  EXPECT_EQ(memory::Load32(0x44D1CC), 100u);
  EXPECT_EQ(memory::Load16(w + 4), 0x100);
  EXPECT_EQ(memory::LoadF32(w + 8), 4.0f);
  EXPECT_EQ(memory::LoadF32(w + 12), 6.0f);
  EXPECT_EQ(memory::LoadF32(w + 24), 3.0f);
  EXPECT_EQ(memory::Load32(w + 28), memory::Load32(w + 8));
  EXPECT_EQ(masks[w], 0x0000020900002001ull);
  // Along x, up z: the face looks along -y.
  EXPECT_EQ(wall.normal.y, -1.0f);
  EXPECT_EQ(memory::Load32(0x44D1D0), 1u);
  EXPECT_EQ(memory::Load32(0x1E4018), 77u);
  MakeWall(3);
  EXPECT_EQ(soundEmitters, std::vector<uint32_t>{w});
}

TEST_F(Power33Test, AWallOfLifetimeNGoesOnItsUpdateNPlusOne) {
  struct Case {
    int32_t lifetime;
    float strength;
    int retiredOn;
  };
  const Case cases[] = {{3, 5.0f, 4}, {0, 5.0f, 1}, {1, 5.0f, 2}, {3, 0.0f, 1}};
  for (const Case& k : cases) {
    retired.clear();
    const uint32_t w = MakeWall(k.lifetime, k.strength);
    for (int n = 1; n <= k.retiredOn; ++n) {
      WallUpdate(w);
      EXPECT_EQ(retired.size(), n == k.retiredOn ? 1u : 0u) << k.lifetime << " update " << n;
    }
  }
}

TEST_F(Power33Test, NewerWallsOfThePlayerRetireTheOlderOnes) {
  const uint32_t old = MakeWall(50);
  WallUpdate(old);
  EXPECT_TRUE(retired.empty());
  EXPECT_EQ(particles, 125);
  PlantU32(kP33TestTick, 160);
  const uint32_t fresh = MakeWall(50);
  WallUpdate(fresh);
  WallUpdate(old);
  EXPECT_EQ(retired, std::vector<uint32_t>{old});
}

TEST_F(Power33Test, WithoutAWindUpThePowerEndsOnItsNextUpdate) {
  PlantString(0x1BEA98, "cage");
  PlantU32(0x1BEBE4 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
  PlantU32(0x1BEC20 + 4 * kInstanceDeleteSlot, kPower33InstanceDeletingDestructorAt);
  PlantU32(0x1BEC20 + 4 * kInstanceEndSlot, kInstanceEndAt);
  const uint32_t d = PowerDescriptorAddress(34);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower33ConstructAt, d, 34, 7);
  const uint8_t flags[6] = {0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Descriptor(d).flags[i], flags[i]) << i;
  EXPECT_EQ(Descriptor(d).vtable, 0x1BEBE4u);
  uint32_t instance = 0;
  std::vector<std::string> steps;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    EXPECT_EQ(size, 124u);
    return instance = Alloc(size);
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t) { steps.push_back("delete"); });
  for (uint32_t at : {0x7E6EC, 0x883AA}) Fake<Thiscall, void(uint32_t, uint32_t)>(at, [](uint32_t, uint32_t) {});
  for (uint32_t at : {0x13C80u, 0x13CACu, 0x9B8A0u, kInstanceDestructAt})
    Fake<Thiscall, void(uint32_t)>(at, [](uint32_t) {});
  Fake<Thiscall, uint32_t(uint32_t)>(0x9B882, [](uint32_t t) { return t; });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t) { return 0u; });
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, int32_t)>(
      0x9B8A7, [&](uint32_t t, uint32_t code, uint32_t name, int32_t count) {
        EXPECT_EQ(t, instance + 64);
        steps.push_back("phase " + std::to_string(code) + " " + std::to_string(name) + " " + std::to_string(count));
        return uint8_t(1);
      });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
      kPlayOwnerAnimationByNameAt,
      [](uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t) { return -1; });
  Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower33CreateInstanceAt, d, 1, hero, 0,
                                                                           0);
  EXPECT_EQ(memory::Ref<Power33Instance>(instance).endTick, 100);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower33InstanceUpdateAt, instance, 1, 2, 3,
                                                                          4);
  EXPECT_EQ(steps, (std::vector<std::string>{"phase 3 " + std::to_string(0x1BEBD8) + " 99999", "delete"}));
}

TEST_F(Power33Test, ContactSparksOnlyWithinTheWallsLength) {
  const uint32_t w = MakeWall(50);
  const uint32_t other = Alloc(96);
  std::vector<uint32_t> slots(48, 0);
  slots[1] = 0x0F6320, slots[7] = 0x0F6324;
  memory::Store32(other, Table(slots));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6320, [other](uint32_t) { return other + 56; });
  Fake<Thiscall, float(uint32_t)>(0x0F6324, [](uint32_t) { return 2.0f; });
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [] { return 0.5f; });
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B4A38, 0.5f);
  PlantF32(0x1B4FE8, 1.0f);
  std::vector<math::Vec3f> sparks;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t, float) {
    EXPECT_EQ(def, 0x44D230u);
    sparks.push_back(memory::Ref<math::Vec3f>(p));
  });
  struct Case {
    float x;
    size_t count;
  };
  // Half length 4 about x = 10; the contact point is taken onto the wall's face (y = 20).
  for (const Case& k : {Case{12.0f, 20}, Case{13.9f, 20}, Case{14.0f, 0}, Case{5.0f, 0}}) {
    sparks.clear();
    memory::Ref<math::Vec3f>(other + 56) = {k.x, 25.0f, 0.0f};
    Call<Thiscall, void(uint32_t, uint32_t)>(kCageWallEmitContactSparksAt, w, other);
    ASSERT_EQ(sparks.size(), k.count) << k.x;
    if (k.count) {
      EXPECT_EQ(sparks[0].x, k.x);
      EXPECT_EQ(sparks[0].y, 20.0f);
      EXPECT_EQ(sparks[0].z, 1.0f);
    }
  }
}

}  // namespace
}  // namespace powers
