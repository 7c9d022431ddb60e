#include "title/powers/capture_ring_component.h"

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
using power_testing::PowerTestEntry;

class CaptureRingTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B4994, 10.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A24, 0.5f);
    PlantU32(kCaptureRingVtable + 4 * 20, 0x9B433);
    typeOfVtable[kCaptureRingVtable] = kCaptureRingTypeId;
    memory::Store32(0x3189B0, 0x11);
    memory::Store32(0x3189B4, 0x22);
    hero = MakeObject();
    // The power-use state's instance, its descriptor and the stat table inside it.
    const uint32_t useState = Alloc(32), instance = Alloc(48), descriptor = Alloc(900);
    memory::Store32(hero + 1732, useState);
    memory::Store32(useState + 28, instance);
    memory::Store32(instance + 16, descriptor);
    stats = descriptor + 780;
    Fake<Thiscall, float(uint32_t, int32_t)>(0x932EC, [this](uint32_t t, int32_t level) {
      EXPECT_EQ(t, stats);
      return float(level) * 0.5f;
    });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t cap) {
          boxes.push_back({x0, y0, z0, x1, y1, z1});
          EXPECT_EQ(memory::Load32(0x3189B0), 0x800200u);
          EXPECT_EQ(memory::Load32(0x3189B4), 32u);
          uint32_t n = 0;
          for (uint32_t o : found) {
            if (n + 1 >= uint32_t(cap)) break;
            memory::Store32(out + 4 * n++, o);
          }
          memory::Store32(out + 4 * n, 0);
          return n;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t, uint32_t,
                        uint32_t knock) {
          EXPECT_EQ(a, hero);
          EXPECT_EQ(lo, 0.0f);
          EXPECT_EQ(hi, 0.0f);
          EXPECT_EQ(kind, 0x08000020u);
          EXPECT_EQ(knock, 0x2AFA3Cu);
          hits.push_back(t);
        });
    speedTable = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(110)});
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(110), [this](uint32_t list, float f) {
      speeds.push_back({list - power_testing::kObjList, f});
    });
  }
  uint32_t Obj(uint32_t high) {
    const uint32_t o = MakeObject();
    memory::Store32(o + power_testing::kObjList, speedTable);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    return o;
  }
  uint8_t Attach() { return Call<Cdecl, uint8_t(uint32_t, int32_t, int32_t, float)>(0x9B3BA, hero, 4, 90, 0.25f); }
  CaptureRingComponent& R(uint32_t at) { return memory::Ref<CaptureRingComponent>(at); }
  std::vector<uint32_t> Held(uint32_t at) {
    std::vector<uint32_t> v;
    for (uint32_t h : R(at).captured)
      if (h) v.push_back(h);
    return v;
  }

  uint32_t hero = 0, stats = 0, speedTable = 0;
  std::vector<int32_t> stopped;
  std::vector<std::vector<float>> boxes;
  std::vector<uint32_t> found, hits;
  std::vector<std::pair<uint32_t, float>> speeds;
};

TEST_F(CaptureRingTest, AttachOnceWithTheFullRadiusFromTheRunningPower) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  EXPECT_EQ(R(at).fullRadius, 20.0f);
  EXPECT_EQ(R(at).limit, 30);
  EXPECT_EQ(R(at).spin, 400);
  EXPECT_EQ(R(at).duration, 90);
  EXPECT_EQ(R(at).slow, 0.25f);
  EXPECT_EQ(R(at).sound, -1);
  EXPECT_EQ(R(at).hero, hero);
  EXPECT_EQ(Attach(), 0);
  EXPECT_EQ(Attached(hero), std::vector<uint32_t>{at});
}

TEST_F(CaptureRingTest, CollectTakesHeldObjectsSkipsMarkedOnesAndHitsOnlyWhileGrowing) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  R(at).centre = {10.0f, 20.0f, 30.0f};
  R(at).radius = 4.0f;
  const uint32_t always = Obj(0x2), held = Obj(0x10), held4 = Obj(0x4), free = Obj(0x1), marked = Obj(0x2);
  const uint32_t mark = Alloc(8);
  memory::Store32(mark, 0x1BFF10);
  typeOfVtable[0x1BFF10] = 0x1DD828;
  Attached(marked).push_back(mark);
  found = {always, held, free, marked, held4};
  Call<Thiscall, void(uint32_t)>(0x967E3, at);
  EXPECT_EQ(boxes.back(), (std::vector<float>{6.0f, 16.0f, 28.0f, 14.0f, 24.0f, 32.0f}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0x11u);
  EXPECT_EQ(memory::Load32(0x3189B4), 0x22u);
  EXPECT_EQ(Held(at), (std::vector<uint32_t>{always, held, held4}));
  EXPECT_EQ(hits, (std::vector<uint32_t>{held, held4}));

  // Fully grown: no hit; the objects held before get 1.0 back first.
  R(at).radius = 20.0f;
  found = {held};
  Call<Thiscall, void(uint32_t)>(0x967E3, at);
  EXPECT_EQ(speeds, (std::vector<std::pair<uint32_t, float>>{{always, 1.0f}, {held, 1.0f}, {held4, 1.0f}}));
  EXPECT_EQ(Held(at), std::vector<uint32_t>{held});
  EXPECT_EQ(hits.size(), 2u);
}

TEST_F(CaptureRingTest, AtMostThirtyTwoAreHeld) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  for (int i = 0; i < 40; ++i) found.push_back(Obj(0x2));
  Call<Thiscall, void(uint32_t)>(0x967E3, at);
  EXPECT_EQ(Held(at), std::vector<uint32_t>(found.begin(), found.begin() + 32));
}

TEST_F(CaptureRingTest, UpdateDispatchesByPhaseAndTheEndReleasesWithoutClearing) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  R(at).phase = 5;  // nothing to do in an unknown phase
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 1);
  EXPECT_EQ(R(at).ticks, 1);
  const uint32_t object = Obj(0x2);
  memory::Store32(at + 88 + 4 * 5, object);
  R(at).sound = 0x33;
  R(at).phase = 2;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 1);
  EXPECT_EQ(stopped, std::vector<int32_t>{0x33});
  EXPECT_EQ(speeds, (std::vector<std::pair<uint32_t, float>>{{object, 1.0f}}));
  EXPECT_EQ(Held(at), std::vector<uint32_t>{object});
}

TEST_F(CaptureRingTest, TheActiveRingGrowsThenEndsOnInputTimeOrState) {
  PlantF32(0x1B4FD4, 8.0f);
  std::vector<uint32_t> steps;
  Fake<Cdecl, uint32_t(uint32_t)>(0x9364D, [](uint32_t out) {
    memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 1.0f};
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(v);
    return out;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&steps](uint32_t def, uint32_t, uint32_t, float) {
    steps.push_back(def);
  });
  for (uint32_t at : {kCaptureRingEmitRingAt, kCaptureRingEmitRimAt, kCaptureRingHoldTargetsAt})
    Fake<Thiscall, void(uint32_t)>(at, [&steps, at](uint32_t) { steps.push_back(at); });
  const uint32_t pad = Alloc(56);
  memory::Store32(hero + 872, 1);
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [pad](int32_t player) { return player == 1 ? pad : 0u; });
  uint8_t wantsPower = 0;
  int inputs = 0;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x82374, [&](uint32_t h, uint32_t p) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(p, pad);
    ++inputs;
    return wantsPower;
  });
  ASSERT_EQ(Attach(), 1);  // full radius 20
  const uint32_t at = Attached(hero).back();
  R(at).phase = 1;
  R(at).limit = 1 + 120;
  auto step = [&] { return Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at); };
  EXPECT_EQ(step(), 1);  // radius 8
  std::vector<uint32_t> expected{kCaptureRingEmitRingAt, kCaptureRingEmitRimAt, kCaptureRingHoldTargetsAt};
  expected.insert(expected.end(), 40, 0x44BF70);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(R(at).spin, 400);
  EXPECT_EQ(step(), 1);  // radius 16, past the duration but still growing
  EXPECT_EQ(R(at).spin, 200);
  EXPECT_EQ(inputs, 0);
  EXPECT_EQ(step(), 0);  // radius 24: grown, and past its time
  EXPECT_EQ(inputs, 1);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  EXPECT_EQ(stopped, std::vector<int32_t>{-1});

  // Within its time a grown ring waits for another power.
  ASSERT_EQ(Attach(), 1);
  const uint32_t second = Attached(hero).back();
  R(second).phase = 1;
  R(second).radius = 20.0f;
  R(second).limit = 100 + 120;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, second)), 1);
  wantsPower = 1;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, second)), 0);
  EXPECT_EQ(freed.back(), second);
}

TEST_F(CaptureRingTest, InflowParticlesStartOnTheSphereAndFlowToTheCentre) {
  PlantF32(0x1BD5E8, 3.0f);
  Fake<Cdecl, uint32_t(uint32_t)>(0x9364D, [](uint32_t out) {
    memory::Ref<Vec3f>(out) = {0.6f, 0.0f, 0.8f};
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    Vec3f& d = memory::Ref<Vec3f>(v);
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = {d.x / l, d.y / l, d.z / l};
    memory::Ref<Vec3f>(out) = d;
    return out;
  });
  std::vector<std::vector<float>> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float) {
    const Vec3f a = memory::Ref<Vec3f>(p), b = memory::Ref<Vec3f>(v);
    emits.push_back({float(def), a.x, a.z, v == 0x2AFA3C ? 99.0f : b.x, v == 0x2AFA3C ? 99.0f : b.z});
  });
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  R(at).centre = {1.0f, 2.0f, 3.0f};
  R(at).radius = 5.0f;
  Call<Thiscall, void(uint32_t)>(kCaptureRingEmitInflowAt, at);
  ASSERT_EQ(emits.size(), 40u);
  EXPECT_EQ(emits[0][0], float(0x44BF70));
  EXPECT_EQ(emits[0][1], 4.0f);
  EXPECT_EQ(emits[0][2], 7.0f);
  EXPECT_NEAR(emits[0][3], -1.8f, 1e-5);
  EXPECT_NEAR(emits[0][4], -2.4f, 1e-5);
  EXPECT_EQ(emits[1][3], 99.0f);
}

TEST_F(CaptureRingTest, GatheringEmitsAtTwoNodesThenPlacesTheRingAndStartsTheLoop) {
  PlantF32(0x1BD5E8, 1.5f);
  PlantU32(0x1E39BC, 0x1E3C00);
  std::vector<int32_t> nodes;
  std::vector<uint32_t> emitted;
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [&](uint32_t model, float, float, float, int32_t, uint32_t pose, int32_t node, uint32_t p, uint32_t,
                   float) {
        EXPECT_EQ(model, 0x5150u);
        EXPECT_EQ(pose, hero + 164);
        nodes.push_back(node);
        memory::Ref<Vec3f>(p) = node == 1 ? Vec3f{3.0f, 4.0f, 5.0f} : Vec3f{1.0f, 1.0f, 1.0f};
      });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t, uint32_t v, float) {
    EXPECT_EQ(v, 0x2AFA3Cu);
    emitted.push_back(def);
  });
  Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [](int32_t h) { return 0x7000u + uint32_t(h); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
    return pack == 0x7006 && item == 0x1E3C00 ? 0x50DDu : 0u;
  });
  std::vector<uint32_t> played;
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t item, uint32_t, float) {
    played.push_back(item);
    return 0x44;
  });
  std::vector<int32_t> holds;
  Fake<Cdecl, void(int32_t)>(0x6B03D, [&](int32_t h) { holds.push_back(h); });
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  for (int i = 0; i < 30; ++i) Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at);
  EXPECT_EQ(R(at).phase, 0);
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(nodes.size(), 60u);
  EXPECT_EQ(nodes[0], 1);
  EXPECT_EQ(nodes[1], 0);
  EXPECT_EQ(emitted, std::vector<uint32_t>(60, 0x44BE10));
  Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at);  // the 31st tick
  EXPECT_EQ(R(at).phase, 1);
  EXPECT_EQ(R(at).ticks, 0);
  EXPECT_EQ(R(at).limit, 210);
  EXPECT_EQ(R(at).centre.x, 5.0f);
  EXPECT_EQ(R(at).centre.y, 7.0f);
  EXPECT_EQ(R(at).centre.z, 7.5f);
  EXPECT_EQ(played, std::vector<uint32_t>{0x50DD});
  EXPECT_EQ(holds, std::vector<int32_t>{0x44});
  EXPECT_EQ(R(at).sound, 0x44);
}

TEST_F(CaptureRingTest, TeardownDeletesWithoutReleasing) {
  for (int way = 0; way < 2; ++way) {
    Attached(hero).clear();
    memory::Store32(hero + power_testing::kObjStateLow, way == 0 ? 0x800000 : 0);
    memory::Store32(hero + 1872, way == 1 ? 12 : 3);
    ASSERT_EQ(Attach(), 1);
    const uint32_t at = Attached(hero).back();
    memory::Store8(0x2C301C, 0);
    R(at).phase = 5;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 1);
    memory::Store8(0x2C301C, 1);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 0);
    EXPECT_EQ(freed.back(), at);
    EXPECT_TRUE(stopped.empty());
    memory::Store8(0x2C301C, 0);
  }
}

}  // namespace
}  // namespace powers
