#include "title/main/hazard_cloud.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kHazardCloudConstructAt = 0x3BEF5;
constexpr uint32_t kEmitAt = 0x3B20C;
constexpr uint32_t kMoveAt = 0x3B2F8;

class HazardCloudTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4E0C, 4.0f);   // particle scale and default radius
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B7E40, 40.0f);  // drift speed
    PlantF32(0x1B7F50, 1.0f);
    PlantF32(0x1B478C, 2.0f);
    PlantF32(0x1B4FF8, 30.0f);
    PlantF32(0x1B7F10, 8.0f);
    PlantF32(0x1B7F00, 3.0f);
    PlantF32(0x1B7EFC, 5.0f);
    self = Alloc(sizeof(HazardCloudRecord));
    randomFloats = {0.75, 0.25};
    InstallRaw(0x5A119, [this](X86Context& cc) {
      const uint32_t result = memory::Load32(cc.esp + 4);
      memory::Ref<Vec3f>(result) = point;
      cc.eax = result;
      cc.esp += 8;
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t) {
      ++floatDraws;
      return randomFloats[size_t(floatDraws - 1) % randomFloats.size()];
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [](uint32_t) { return 0x12345; });
  }
  HazardCloudRecord& cloud() { return memory::Ref<HazardCloudRecord>(self); }
  void SmallRing(int16_t head, int16_t tail) {
    cloud().capacity = 100;
    cloud().ring = self + 200;
    cloud().head = head;
    cloud().tail = tail;
  }

  uint32_t self = 0;
  Vec3f point{0.5f, 0.5f, -0.75f};
  std::vector<double> randomFloats;
  int floatDraws = 0;
};

TEST_F(HazardCloudTest, AFullRingDropsTheNewParticle) {
  struct Case {
    int16_t head, tail;
  } full[] = {{99, 0}, {5, 6}};
  for (const Case& k : full) {
    SmallRing(k.head, k.tail);
    cloud().inlineRing[k.head] = {11, 12, 13, 14, 15};
    floatDraws = 0;
    Call<Thiscall, void(uint32_t)>(kEmitAt, self);
    EXPECT_EQ(cloud().head, k.head);
    EXPECT_EQ(cloud().tail, k.tail);
    EXPECT_EQ(cloud().inlineRing[k.head].x, 11);
    EXPECT_EQ(cloud().inlineRing[k.head].vy, 15);
    EXPECT_EQ(floatDraws, 0);
  }
}

TEST_F(HazardCloudTest, EmittedParticleScalesThePointAndDrawsEachVelocity) {
  SmallRing(99, 3);
  cloud().intensity = 1.0f;
  cloud().base.word8 = 2.0f;
  Call<Thiscall, void(uint32_t)>(kEmitAt, self);
  const HazardParticle& p = cloud().inlineRing[99];
  EXPECT_EQ(p.x, 4);    // 0.5 * 2 * 4
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(p.age, 6);  // |-0.75| * 2 * 4
  EXPECT_EQ(p.vx, 10);  // (0.75 - 0.5) * 40
  EXPECT_EQ(p.vy, -10); // (0.25 - 0.5) * 40
  EXPECT_EQ(cloud().head, 0);
  EXPECT_EQ(floatDraws, 2);
}

TEST_F(HazardCloudTest, TailAdvancesOnlyWhenTheOldestExpires) {
  SmallRing(2, 99);
  cloud().particleLifetime = 20.5f;
  cloud().inlineRing[99] = {0, 0, 13, 1, -1};
  cloud().inlineRing[0] = {0, 0, 12, 0, 0};
  cloud().inlineRing[1] = {0, 0, 0, 0, 0};
  Call<Thiscall, void(uint32_t)>(kMoveAt, self);
  EXPECT_EQ(cloud().tail, 0);
  EXPECT_EQ(cloud().inlineRing[99].x, 1);
  EXPECT_EQ(cloud().inlineRing[99].y, -1);
  EXPECT_EQ(cloud().inlineRing[0].age, 19);
  EXPECT_EQ(cloud().inlineRing[1].age, 7);
  Call<Thiscall, void(uint32_t)>(kMoveAt, self);
  EXPECT_EQ(cloud().tail, 1);
}

TEST_F(HazardCloudTest, MoreThanThreeNeighboursHalveTheLifetime) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [](uint32_t o, uint32_t, float x, float y, float z, uint32_t) {
        memory::Ref<Vec3f>(o + 56) = {x, y, z};
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x1C964, [](uint32_t n, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t) {
        return n;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) { return h; });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t, uint32_t) {});
  std::vector<uint32_t> unlinked;
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t n) {
    unlinked.push_back(n);
    return 0u;
  });
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
  Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t) { return 1.0; });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t, uint32_t, uint32_t) {});
  Fake<Cdecl, void(uint32_t)>(0x5A845, [](uint32_t) {});
  Fake<Cdecl, uint32_t(uint32_t)>(0x16213E, [](uint32_t) { return 0x1DE2BCu; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x161C40, [](uint32_t a, uint32_t b) { return a == b ? 1u : 0u; });
  std::vector<uint32_t> found;
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float, float, float, float, float, float, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 128);
        for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
        memory::Store32(out + 4 * uint32_t(found.size()), 0);
        return out;
      });
  const uint32_t others[4] = {Alloc(1208), Alloc(1208), Alloc(1208), Alloc(1208)};
  struct Case {
    std::vector<uint32_t> found;
    uint8_t attach;
    int32_t lifetime;
    size_t unlinks;
  } cases[] = {
      {{others[0], others[1], others[2], others[3]}, 0, 3, 4},  // 7 / 2, each neighbour's node unlinked
      {{others[0], self, others[1], others[2]}, 0, 7, 3},        // the cloud itself is not counted
      {{others[0], others[1], others[2], others[3]}, 1, 3, 1},  // attached: only its own node
      {{others[0], others[1], others[2]}, 0, 7, 3},
  };
  for (const Case& k : cases) {
    found = k.found;
    unlinked.clear();
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, float, float, float, float, int32_t, float, uint32_t, uint8_t)>(
        kHazardCloudConstructAt, self, 10.0f, 20.0f, 30.0f, 6.0f, 7, 0.5f, 0u, k.attach);
    EXPECT_EQ(r, self);
    EXPECT_EQ(cloud().lifetime, k.lifetime);
    EXPECT_EQ(unlinked.size(), k.unlinks);
    EXPECT_EQ(cloud().base.vtable, 0x1B7E4Cu);
    EXPECT_EQ(cloud().lifetimeBase, 6.0f);
    EXPECT_EQ(cloud().endSize, 4.0f);  // 8 * 0.5
    EXPECT_EQ(cloud().capacity, 100);
    EXPECT_EQ(cloud().ring, self + 200);
    EXPECT_EQ(cloud().active, 1);
    EXPECT_EQ(cloud().driftX, 40);
    EXPECT_EQ(cloud().driftTimer, float(0x2345 % 300));
  }
}

TEST_F(HazardCloudTest, UpdateCountsTheLifetimeDownAndRetiresWhenSpentAndEmpty) {
  PlantF32(0x1B479C, 0.25f);  // ramp up
  PlantF32(0x1B7F24, 0.5f);   // ramp down
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [](uint32_t, int32_t radius) {
    EXPECT_EQ(radius, 720);
    return true;
  });
  int* unlinks = CountCalls(0x50E28);
  int* retires = CountCalls(0x5AA98);
  SmallRing(0, 0);
  cloud().driftFrozen = 1;
  cloud().drawSkipped = 1;
  struct Case {
    int32_t lifetime;
    float intensity;
    int32_t left;
    float after;
    int unlinks, retires;
  } cases[] = {
      {200, 0.875f, 199, 1.0f, 0, 0},  // more than 119 left: ramps up, at most 1
      {100, 0.75f, 99, 0.25f, 0, 0},   // ramps down over the last 119
      {100, 0.25f, 99, 0.0f, 0, 0},    // not below 0
      {1, 0.5f, 0, 0.5f, 1, 1},        // reaches 0: node unlinked; ring empty: retired
      {0, 0.5f, 0, 0.5f, 1, 1},
  };
  for (const Case& k : cases) {
    *unlinks = *retires = 0;
    cloud().lifetime = k.lifetime;
    cloud().intensity = k.intensity;
    Call<Thiscall, void(uint32_t)>(0x3B4A9, self);
    EXPECT_EQ(cloud().lifetime, k.left);
    EXPECT_EQ(cloud().intensity, k.after);
    EXPECT_EQ(*unlinks, k.unlinks);
    EXPECT_EQ(*retires, k.retires);
    EXPECT_EQ(cloud().drawSkipped, 0);
  }
}

TEST_F(HazardCloudTest, LevelCloudTakesItsKeysAndIsEndless) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [](uint32_t o, uint32_t, float, float, float, uint32_t) { return o; });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x1C964, [](uint32_t n, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t) {
        return n;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) { return h; });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t, uint32_t target) { EXPECT_EQ(target, 0u); });
  int* unlinks = CountCalls(0x50E28);
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
  Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t) { return 1.0; });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t, uint32_t, uint32_t) {});
  Fake<Cdecl, void(uint32_t)>(0x5A845, [](uint32_t) {});
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [](uint32_t size, uint32_t) {
    EXPECT_EQ(size, 2500u);
    return 0x02000000u;
  });
  std::vector<uint32_t> present;
  auto value = [&](uint32_t key) { return std::find(present.begin(), present.end(), key) != present.end(); };
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [&](uint32_t, uint32_t key, int32_t) {
    return value(key) ? 1u : 0u;
  });
  Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [&](uint32_t, uint32_t key, int32_t) {
    return key == 0x1B7F54 ? 0 : 1;
  });
  Fake<Cdecl, double(uint32_t, uint32_t, int32_t)>(0x59908, [](uint32_t, uint32_t key, int32_t) {
    return key == 0x1B3D88 ? 12.0 : 3.0;
  });
  auto create = [&] {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x3C0ED, self, 0u, 1.0f, 2.0f,
                                                                                     3.0f, 0u);
  };
  present = {};
  *unlinks = 0;
  EXPECT_EQ(create(), self);
  EXPECT_EQ(cloud().lifetime, -1);
  EXPECT_EQ(cloud().active, 1);
  EXPECT_EQ(cloud().capacity, 100);
  EXPECT_EQ(cloud().lifetimeBase, 3.0f);
  EXPECT_EQ(cloud().base.word8, 4.0f);
  EXPECT_EQ(*unlinks, 0);

  std::memset(&cloud(), 0, sizeof(HazardCloudRecord));
  present = {0x1B7F7C, 0x1B7F64, 0x1B3D88, 0x1B7F5C, 0x1B7F54};
  create();
  EXPECT_EQ(cloud().capacity, 250);
  EXPECT_EQ(cloud().ring, 0x02000000u);
  EXPECT_EQ(cloud().driftFrozen, 1);
  EXPECT_EQ(cloud().base.word8, 12.0f);
  EXPECT_EQ(cloud().emission, 3.0f);
  EXPECT_EQ(cloud().active, 0);
  EXPECT_EQ(*unlinks, 1);
}

struct HazardSprite {
  float x, y, z, depth, size;
  int32_t r, g, b, a;
  uint32_t texture;
  int32_t rotation, mode;
};

TEST_F(HazardCloudTest, DrawQueuesTheCoreAndOneSpritePerLiveParticle) {
  PlantF32(0x1B4994, 1.0f);
  PlantF32(0x1B4FF0, 9.0f);
  PlantF32(0x1B7F4C, 2.0f);
  PlantF32(0x1B5898, 3.0f);
  PlantF32(0x1B7B38, 0.5f);
  PlantF32(0x1B4FD4, 7.0f);
  PlantF32(0x1B7F28, 10.0f);
  PlantF32(0x1B7F2C, 200.0f);
  PlantF32(0x1B7F48, 100.0f);
  PlantF32(0x1B7F44, 20.0f);
  PlantF32(0x1B7F3C, 40.0f);
  PlantF32(0x1B7F34, 60.0f);
  PlantU32(0x2C2FD8, 0xC0DE);
  PlantU32(0x2C2FC4, 0xBEEF);
  memory::Store32(0x2AFD58, 5);
  std::vector<HazardSprite> sprites;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                   uint32_t t, int32_t rot, int32_t mode) { sprites.push_back({x, y, z, d, s, r, g, b, a, t, rot, mode}); });
  SmallRing(2, 0);
  cloud().base.position = {100.0f, 200.0f, 300.0f};
  cloud().heat = 1.0f;
  cloud().intensity = 0.5f;
  cloud().endSize = 30.0f;
  cloud().inverseLifetime = 0.125f;
  cloud().lifetime = 0;  // spent: no core, dimmed colours
  cloud().active = 1;
  cloud().inlineRing[0] = {2, -4, 0, 0, 0};
  cloud().inlineRing[1] = {0, 0, 4, 0, 0};
  Call<Thiscall, void(uint32_t)>(0x3BBC7, self);
  ASSERT_EQ(sprites.size(), 2u);
  const int32_t spin = int32_t(((self + 5) * 179u)) % 65536;
  const HazardSprite& a = sprites[0];  // age 0: h = 0
  EXPECT_EQ(a.x, 101.0f);
  EXPECT_EQ(a.y, 198.0f);
  EXPECT_EQ(a.z, 300.0f);
  EXPECT_EQ(a.depth, 7.0f);
  EXPECT_EQ(a.size, 10.0f);
  EXPECT_EQ(a.a, 200);
  EXPECT_EQ(a.r, 50);  // 0.5 * 100
  EXPECT_EQ(a.g, 50);
  EXPECT_EQ(a.b, 50);
  EXPECT_EQ(a.texture, 0xBEEFu);
  EXPECT_EQ(a.rotation, spin);
  EXPECT_EQ(a.mode, 1);
  const HazardSprite& b = sprites[1];  // age 4: h = 0.5, odd index
  EXPECT_EQ(b.z, 302.0f);
  EXPECT_EQ(b.size, 20.0f);
  EXPECT_EQ(b.a, 100);
  EXPECT_EQ(b.r, 45);  // 0.5 * (100 - 20 * 0.5)
  EXPECT_EQ(b.g, 40);
  EXPECT_EQ(b.b, 35);
  EXPECT_EQ(b.rotation, -spin);

  sprites.clear();
  cloud().lifetime = 10;
  cloud().head = 0;
  Call<Thiscall, void(uint32_t)>(0x3BBC7, self);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].z, 301.0f);
  EXPECT_EQ(sprites[0].depth, 9.0f);
  EXPECT_EQ(sprites[0].size, 2.5f);  // (1 * 2 + 3) * 0.5
  EXPECT_EQ(sprites[0].r, 185);
  EXPECT_EQ(sprites[0].a, 110);
  EXPECT_EQ(sprites[0].texture, 0xC0DEu);
  EXPECT_EQ(sprites[0].mode, 6);
  sprites.clear();
  cloud().drawSkipped = 1;
  Call<Thiscall, void(uint32_t)>(0x3BBC7, self);
  EXPECT_TRUE(sprites.empty());
}

}  // namespace
}  // namespace mainloop
