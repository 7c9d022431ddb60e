#include "title/powers/power70.h"

#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP70TestTick = 0x2AFD58;
constexpr uint32_t kP70TestClip = 0x7A5100;
constexpr uint32_t kP70TestPosition = 0x0F7100;
constexpr uint32_t kP70TestHeading = 0x0F7110;
constexpr uint32_t kP70TestHeight = 0x0F7120;
constexpr uint32_t kP70TestNull = 0x44F340;

class Power70Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP70TestTick, 1000);
    PlantU32(kPower70Vtable + 4 * kDescriptorStartSlot, 0);
    dispatch::PlantVirtuals(kPower70Vtable);
    descriptor = PowerDescriptorAddress(70);
    Call<Thiscall, uint32_t(uint32_t)>(0xC3E7C, descriptor);
    const uint32_t record = Alloc(16);
    memory::Store32(record, 0x9ACC);
    memory::Store32(hero + 608, record);

    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 204u);
      return failAllocation ? 0u : instance = Alloc(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { log.push_back("free " + std::to_string(block)); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [this](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          EXPECT_EQ(start, 1);
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          log.push_back("base construct");
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t) { log.push_back("base destruct"); });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt,
                                   [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, float, float, float, float)>(
        kPowerBeamConstructAt, [this](uint32_t self, int32_t count, float m, float l, float s, float d) {
          EXPECT_EQ(self, instance + 52);
          EXPECT_EQ(count, 100);
          EXPECT_EQ(m, kPower70BeamMass());
          EXPECT_EQ(l, kPower70BeamLength());
          EXPECT_EQ(s, kPower70BeamStiffness());
          EXPECT_EQ(d, kPower70BeamDamping());
          log.push_back("beam");
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kPowerBeamReleaseBufferAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance + 52);
      log.push_back("beam buffer");
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
      EXPECT_EQ(h, instance + 196);
      memory::Store32(h, 0);
      log.push_back("handle");
      return h;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      if (h == instance + 196) {
        log.push_back("release target");
      } else {
        EXPECT_EQ(h, hitList);
        log.push_back("release hits");
      }
    });
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP70TestPosition, slots[3] = kP70TestHeading, slots[7] = kP70TestHeight;
    const uint32_t table = Table(slots);
    memory::Store32(hero, table);
    positions[hero] = {10.0f, 20.0f, 4.0f};
    for (uint32_t& o : objects) {
      o = Alloc(64);
      memory::Store32(o, table);
    }
    positions[objects[0]] = {1.0f, 2.0f, 3.0f};
    positions[objects[1]] = {-5.0f, 6.0f, 7.5f};
    positions[objects[2]] = {8.0f, -9.0f, 0.25f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP70TestPosition, [this](uint32_t o) {
      const uint32_t at = o + 48;
      memory::Ref<math::Vec3f>(at) = positions.at(o);
      return at;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP70TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0xABCD1234u;
    });
    Fake<Thiscall, float(uint32_t)>(kP70TestHeight, [](uint32_t) { return 3.0f; });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t t = memory::Load32(h);
      return t ? t : kP70TestNull;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t o) {
      EXPECT_EQ(h, instance + 196);
      memory::Store32(h, o);
      log.push_back("set " + std::to_string(o));
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x69B92, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 3);
      return 6.0f;
    });
    PlantU32(0x3189B0, 0x4001);
    PlantU32(0x3189B4, 0x100);
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x800300u | 0x4001);
      EXPECT_EQ(memory::Load32(mask + 4), 0x2Cu | 0x100);
      log.push_back("push");
    });
    Fake<Cdecl, void()>(0x59128, [this] { log.push_back("pop"); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius,
                                                float sector, uint32_t lo, uint32_t hi, uint32_t list,
                                                uint32_t filter, float, uint32_t) {
      const math::Vec3f from = positions.at(hero);
      EXPECT_EQ(x, from.x);
      EXPECT_EQ(y, from.y);
      EXPECT_EQ(z, from.z);
      EXPECT_EQ(heading, 0x1234u);
      EXPECT_EQ(radius, 6.0f * kPower70SearchFactor());
      EXPECT_EQ(sector, kPower70SearchSector());
      EXPECT_EQ(lo, 0u);
      EXPECT_EQ(hi, 0x12u);
      EXPECT_EQ(filter, 0u);
      hitList = list;
      uint32_t previous = list;
      for (uint32_t o : hits) {
        const uint32_t node = Alloc(16);
        memory::Store32(node + 12, o);
        memory::Store32(previous, node);
        previous = node;
      }
      log.push_back("cast");
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0u);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, kPower70Blend());
          EXPECT_EQ(flags, 0x806u);
          EXPECT_EQ(out, instance + 184);
          memory::Store32(out, kP70TestClip);
          log.push_back("animation " + memory::ReadGuestCString(name, 32));
          return 37;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(load, 1u);
      log.push_back("item " + memory::ReadGuestCString(name, 32));
      return name == kPower70HookModel ? 0x5151u : 0x5252u;
    });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower70Vtable + 4 * kDescriptorStartSlot), descriptor, 3, hero, 0, 0x1234);
  }
  Power70Instance& P() { return memory::Ref<Power70Instance>(instance); }
  void Update() {
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 0x55);
  }

  void Acquire() { Call<Thiscall, void(uint32_t)>(kPower70AcquireTargetAt, instance); }
  math::Vec3f AimPoint() {
    const uint32_t out = Alloc(12);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower70TargetAimPointAt, instance, out)), out);
    return memory::Ref<math::Vec3f>(out);
  }

  uint32_t descriptor = 0, instance = 0, hitList = 0;
  uint32_t objects[3] = {};
  std::vector<uint32_t> hits;
  std::map<uint32_t, math::Vec3f> positions;
  bool failAllocation = false;
  std::vector<std::string> log;
};

TEST_F(Power70Test, ConstructionBuildsTheBeamStartsTheCastAndFindsTheHook) {
  ASSERT_EQ(Create(), instance);
  EXPECT_EQ(P().base.vtable, Power70Instance::Vtable());
  EXPECT_EQ(P().base.level, 3);
  EXPECT_EQ(P().base.descriptor, descriptor);
  EXPECT_EQ(P().phase, 0);
  EXPECT_EQ(P().endTick, 1037);
  EXPECT_EQ(P().animation, kP70TestClip);
  EXPECT_EQ(P().hookModel, 0x5151u);
  EXPECT_EQ(P().hookModelSecond, 0x5252u);
  EXPECT_EQ(P().trail, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"base construct", "beam", "handle", "animation p70_cast",
                                           "item p70_hook", "item p70_hook_b"}));
}

TEST_F(Power70Test, FailedAllocationStartsNothing) {
  failAllocation = true;
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(Power70Test, DestructionReleasesTheTargetAndTheBeamBeforeTheBase) {
  ASSERT_EQ(Create(), instance);
  log.clear();
  using Delete = uint32_t(uint32_t, uint8_t);
  EXPECT_EQ((Call<Thiscall, Delete>(kPower70InstanceDeletingDestructorAt, instance, 1)), instance);
  const std::vector<std::string> deleted{"release target", "beam buffer", "base destruct",
                                         "free " + std::to_string(instance)};
  EXPECT_EQ(log, deleted);
  log.clear();
  Call<Thiscall, Delete>(kPower70InstanceDeletingDestructorAt, instance, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"release target", "beam buffer", "base destruct"}));
}

TEST_F(Power70Test, TheFinishingPhaseEndsOnceTheTickIsReached) {
  ASSERT_EQ(Create(), instance);
  log.clear();
  P().phase = 3;
  struct Case {
    int32_t tick;
    bool ends;
  };
  for (const Case& k : {Case{1036, false}, Case{1037, true}, Case{1040, true}}) {
    PlantU32(kP70TestTick, uint32_t(k.tick));
    log.clear();
    Update();
    EXPECT_EQ(log.size(), k.ends ? 1u : 0u) << k.tick;
  }
  PlantU32(kP70TestTick, 2000);
  for (int32_t phase : {4, -1}) {
    P().phase = phase;
    log.clear();
    Update();
    EXPECT_TRUE(log.empty()) << phase;
  }
}

TEST_F(Power70Test, TheTargetIsTheFirstHeroHitElseTheFirstHit) {
  ASSERT_EQ(Create(), instance);
  struct Case {
    std::vector<uint32_t> hits;
    std::vector<uint64_t> masks;
    uint32_t chosen;
  };
  const uint64_t heroBit = uint64_t(0x10) << 32;
  const Case cases[] = {
      {{objects[0], objects[1], objects[2]}, {0x100, heroBit | 1, heroBit}, objects[1]},
      {{objects[0], objects[1]}, {0x100, 0x800000}, objects[0]},
      {{}, {}, 0},
  };
  for (const Case& k : cases) {
    memory::Store32(instance + 196, 0);
    hits = k.hits;
    for (size_t i = 0; i < k.hits.size(); ++i) masks[k.hits[i]] = k.masks[i];
    log.clear();
    Acquire();
    std::vector<std::string> expected{"push", "cast", "pop", "set 0"};
    if (k.chosen) expected.push_back("set " + std::to_string(k.chosen));
    expected.push_back("release hits");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(memory::Load32(instance + 196), k.chosen);
  }
}

TEST_F(Power70Test, AHeldTargetIsKeptUntilItLeaves) {
  ASSERT_EQ(Create(), instance);
  memory::Store32(instance + 196, objects[2]);
  masks[objects[2]] = uint64_t(0xC) << 32 | 0x7FFFFF;
  log.clear();
  Acquire();
  EXPECT_TRUE(log.empty());
  masks[objects[2]] = 0x800000;
  hits = {objects[0]};
  masks[objects[0]] = 0;
  Acquire();
  EXPECT_EQ(memory::Load32(instance + 196), objects[0]);
}

TEST_F(Power70Test, TheAimPointIsRaisedByAShareOfTheTargetsHeight) {
  ASSERT_EQ(Create(), instance);
  const math::Vec3f none = AimPoint();
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
  memory::Store32(instance + 196, objects[1]);
  const math::Vec3f aim = AimPoint();
  EXPECT_EQ(aim.x, -5.0f);
  EXPECT_EQ(aim.y, 6.0f);
  EXPECT_EQ(aim.z, 7.5f + 3.0f * kPower70AimHeight());
}

TEST_F(Power70Test, EachBeamSegmentGetsASpriteAtEveryWholeUnit) {
  ASSERT_EQ(Create(), instance);
  const math::Vec3f points[] = {{1, 2, 3}, {4, 6, 3}, {4, 6, 3}, {4, 6, 5.5f}};
  const uint32_t buffer = Alloc(24 * 4);
  for (uint32_t i = 0; i < 4; ++i) memory::Ref<math::Vec3f>(buffer + 24 * i) = points[i];
  P().beam.count = 4;
  P().beam.points = buffer;
  PlantU32(0x2C2FD8, 0x5A5A);
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f e = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z);
  });
  std::vector<math::Vec3f> queued;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                   int32_t)>(0x606D9, [&](float x, float y, float z, float a4, float size, int32_t r, int32_t g,
                                          int32_t b, int32_t alpha, uint32_t sprite, int32_t w1, int32_t w2) {
    EXPECT_EQ(a4, 0.0f);
    EXPECT_EQ(size, kPower70SpriteSize());
    EXPECT_EQ(r, 24);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 48);
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(sprite, 0x5A5Au);
    EXPECT_EQ(w1 | w2, 0);
    queued.push_back({x, y, z});
  });
  Call<Thiscall, void(uint32_t)>(kPower70DrawBeamSpritesAt, instance);
  // Length 5 gives 5 sprites, the empty segment none, length 2.5 gives 3.
  const math::Vec3f expected[] = {{1, 2, 3},       {1.6f, 2.8f, 3}, {2.2f, 3.6f, 3}, {2.8f, 4.4f, 3},
                                  {3.4f, 5.2f, 3}, {4, 6, 3},       {4, 6, 4},       {4, 6, 5}};
  ASSERT_EQ(queued.size(), std::size(expected));
  for (size_t i = 0; i < queued.size(); ++i) {
    EXPECT_NEAR(queued[i].x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(queued[i].y, expected[i].y, 1e-5) << i;
    EXPECT_NEAR(queued[i].z, expected[i].z, 1e-5) << i;
  }
}

}  // namespace
}  // namespace powers
