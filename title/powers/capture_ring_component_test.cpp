/*
 * Checks the capture ring by calling its routines at their guest addresses, with the engine calls
 * around them replaced by fakes that record their arguments. A test attaches a ring to the
 * fixture's hero, writes the ring's fields straight into guest memory to reach the phase it wants,
 * makes the call and compares the records. CaptureRingTest supplies the hero and the query, hit
 * and speed fakes; CaptureRingParticlesTest builds on it with predictable angles and random draws.
 * Image constants are planted with test values, so the expected numbers follow from the test
 * itself.
 */
#include "title/powers/capture_ring_component.h"

#include <cmath>
#include <vector>

#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

// Base for the ring tests. The vector found is what the object query will return; boxes, hits,
// speeds and stopped record calls in order, so comparing a whole vector also checks the order and
// the absence of extra calls.
class CaptureRingTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B4994, 10.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A24, 0.5f);
    PlantU32(kCaptureRingVtable + 4 * 20, 0x9B433);
    typeOfVtable[kCaptureRingVtable] = kCaptureRingTypeId;
    // Values that differ from what the query must see: the box fake expects 0x800200 and 32 in
    // these two words during the call, and the collect test expects 0x11 and 0x22 back afterwards.
    memory::Store32(0x3189B0, 0x11);
    memory::Store32(0x3189B4, 0x22);
    hero = MakeObject();
    // The power-use state's instance, its descriptor and the stat table inside it.
    const uint32_t useState = Alloc(32), instance = Alloc(48), descriptor = Alloc(900);
    memory::Store32(hero + 1732, useState);
    memory::Store32(useState + 28, instance);
    memory::Store32(instance + 16, descriptor);
    stats = descriptor + 780;
    // Answers half the level. The level 4 that Attach passes gives 2.0, and the expected full
    // radius of 20 is that times the 10.0 planted above.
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
            // Keeps one entry back for the closing zero. A cap of 33 lets 32 objects through and
            // puts the zero in the last entry, so a caller must pass at least 33 to be able to
            // fill the whole ring.
            if (n + 1 >= uint32_t(cap)) break;
            memory::Store32(out + 4 * n++, o);
          }
          memory::Store32(out + 4 * n, 0);
          return n;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t knock) {
          EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
          EXPECT_EQ(a, hero);
          EXPECT_EQ(lo, 0.0f);
          EXPECT_EQ(hi, 0.0f);
          EXPECT_EQ(kind, 0x08000020u);
          EXPECT_EQ(knock, 0x2AFA3Cu);
          hits.push_back(t);
        });
    // The speed call is entry 12 of the table, after twelve empty ones.
    speedTable = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(110)});
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(110), [this](uint32_t list, float f) {
      // The call arrives with the address of the list inside the object; taking the offset off
      // again records the object itself, which the tests compare.
      speeds.push_back({list - power_testing::kObjList, f});
    });
  }
  // The argument becomes the upper state word, whose bits steer the ring: the tests expect 0x2 to
  // be held without a hit, 0x10 and 0x4 to be held and hit, and 0x1 to be passed over.
  uint32_t Obj(uint32_t high) {
    const uint32_t o = MakeObject();
    memory::Store32(o + power_testing::kObjList, speedTable);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    return o;
  }
  uint8_t Attach() { return Call<Cdecl, uint8_t(uint32_t, int32_t, int32_t, float)>(0x9B3BA, hero, 4, 90, 0.25f); }
  CaptureRingComponent& R(uint32_t at) { return memory::Ref<CaptureRingComponent>(at); }
  // Drops the empty places, so two equal results prove the same objects in the same order but not
  // the same positions.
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
  // A second ring is refused with 0, and the first must remain the hero's one component.
  EXPECT_EQ(Attach(), 0);
  EXPECT_EQ(Attached(hero), std::vector<uint32_t>{at});
}

TEST_F(CaptureRingTest, CollectTakesHeldObjectsSkipsMarkedOnesAndHitsOnlyWhileGrowing) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  R(at).centre = {10.0f, 20.0f, 30.0f};
  R(at).radius = 4.0f;
  // The marked object would qualify by its 0x2 and is passed over just because of the component
  // attached to it below.
  const uint32_t always = Obj(0x2), held = Obj(0x10), held4 = Obj(0x4), free = Obj(0x1), marked = Obj(0x2);
  const uint32_t mark = Alloc(8);
  memory::Store32(mark, 0x1BFF10);
  typeOfVtable[0x1BFF10] = 0x1DD828;
  Attached(marked).push_back(mark);
  found = {always, held, free, marked, held4};
  Call<Thiscall, void(uint32_t)>(0x967E3, at);
  // The box reaches a full radius in x and y but half of it in z: 10 - 4 = 6 and 10 + 4 = 14,
  // against 30 - 4 x 0.5 = 28 and 30 + 2 = 32.
  EXPECT_EQ(boxes.back(), (std::vector<float>{6.0f, 16.0f, 28.0f, 14.0f, 24.0f, 32.0f}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0x11u);
  EXPECT_EQ(memory::Load32(0x3189B4), 0x22u);
  EXPECT_EQ(Held(at), (std::vector<uint32_t>{always, held, held4}));
  EXPECT_EQ(hits, (std::vector<uint32_t>{held, held4}));

  // Fully grown: no hit; the objects held before get 1.0 back first.
  R(at).radius = 20.0f;
  found = {held};
  Call<Thiscall, void(uint32_t)>(0x967E3, at);
  // The old list is released in order before the new one replaces it, so held gets 1.0 although it
  // is taken again by the same call.
  EXPECT_EQ(speeds, (std::vector<std::pair<uint32_t, float>>{{always, 1.0f}, {held, 1.0f}, {held4, 1.0f}}));
  EXPECT_EQ(Held(at), std::vector<uint32_t>{held});
  EXPECT_EQ(hits.size(), 2u);
}

TEST_F(CaptureRingTest, AtMostThirtyTwoAreHeld) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  // Eight more than fit: the first 32 in query order are kept and the rest dropped.
  for (int i = 0; i < 40; ++i) found.push_back(Obj(0x2));
  Call<Thiscall, void(uint32_t)>(0x967E3, at);
  EXPECT_EQ(Held(at), std::vector<uint32_t>(found.begin(), found.begin() + 32));
}

TEST_F(CaptureRingTest, UpdateDispatchesByPhaseAndTheEndReleasesWithoutClearing) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  R(at).phase = 5;  // nothing to do in an unknown phase
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 1);
  // The tick counter moves even when the phase has no step to run.
  EXPECT_EQ(R(at).ticks, 1);
  const uint32_t object = Obj(0x2);
  // Place 5, with empty places before it, shows that the release walks past zeros instead of
  // stopping at the first one.
  memory::Store32(at + 88 + 4 * 5, object);
  R(at).sound = 0x33;
  R(at).phase = 2;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 1);
  EXPECT_EQ(stopped, std::vector<int32_t>{0x33});
  EXPECT_EQ(speeds, (std::vector<std::pair<uint32_t, float>>{{object, 1.0f}}));
  EXPECT_EQ(Held(at), std::vector<uint32_t>{object});
}

TEST_F(CaptureRingTest, TheActiveRingGrowsThenEndsOnInputTimeOrState) {
  // Growth per update. The radius goes 8, 16, 24 against a full radius of 20, so the third update
  // is the first that sees a grown ring.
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
  // These three steps are replaced by recorders while the inflow step stays real, hence the
  // expected order of three addresses followed by 40 inflow particles.
  for (uint32_t at : {kCaptureRingEmitRingAt, kCaptureRingEmitRimAt, kCaptureRingHoldTargetsAt})
    Fake<Thiscall, void(uint32_t)>(at, [&steps, at](uint32_t) { steps.push_back(at); });
  const uint32_t pad = Alloc(56);
  // The word at hero + 872 picks the player. The pad fake answers for player 1 alone, so a wrong
  // index would hand 0 to the input fake and fail there.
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
  // The limit carries 120 on top of the duration. The duration field still holds 90 from Attach,
  // so it is the limit less 120, here 1, that makes this ring's time run out after the first tick.
  R(at).limit = 1 + 120;
  auto step = [&] { return Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at); };
  EXPECT_EQ(step(), 1);  // radius 8
  std::vector<uint32_t> expected{kCaptureRingEmitRingAt, kCaptureRingEmitRimAt, kCaptureRingHoldTargetsAt};
  expected.insert(expected.end(), 40, 0x44BF70);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(R(at).spin, 400);
  EXPECT_EQ(step(), 1);  // radius 16, past the duration but still growing
  EXPECT_EQ(R(at).spin, 200);
  // The pad is not consulted while the ring grows. The third update asks once, gets 0, and then
  // ends on time.
  EXPECT_EQ(inputs, 0);
  EXPECT_EQ(step(), 0);  // radius 24: grown, and past its time
  EXPECT_EQ(inputs, 1);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  // This ring skipped the gathering and never received a sound, yet its end still makes the stop
  // call, with -1.
  EXPECT_EQ(stopped, std::vector<int32_t>{-1});

  // Within its time a grown ring waits for another power.
  ASSERT_EQ(Attach(), 1);
  const uint32_t second = Attached(hero).back();
  R(second).phase = 1;
  R(second).radius = 20.0f;
  // With 100 ticks of duration, time cannot end this ring within two updates, which leaves the
  // input as the cause.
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
    // Normalises in place as well as writing to out, so a caller may read the unit vector from
    // either.
    d = {d.x / l, d.y / l, d.z / l};
    memory::Ref<Vec3f>(out) = d;
    return out;
  });
  std::vector<std::vector<float>> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float) {
    const Vec3f a = memory::Ref<Vec3f>(p), b = memory::Ref<Vec3f>(v);
    // The 99 flags the shared address 0x2AFA3C, passed where a particle has no velocity of its
    // own. The definition address survives as a float because 0x44BF70 is below 2 to the 24th.
    emits.push_back({float(def), a.x, a.z, v == 0x2AFA3C ? 99.0f : b.x, v == 0x2AFA3C ? 99.0f : b.z});
  });
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  R(at).centre = {1.0f, 2.0f, 3.0f};
  R(at).radius = 5.0f;
  Call<Thiscall, void(uint32_t)>(kCaptureRingEmitInflowAt, at);
  ASSERT_EQ(emits.size(), 40u);
  EXPECT_EQ(emits[0][0], float(0x44BF70));
  // Centre plus direction times radius: 1 + 0.6 x 5 = 4 and 3 + 0.8 x 5 = 7. The velocity is the
  // reversed direction times the planted 3.0, giving -1.8 and -2.4.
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
  // Answers for pack 6 and the planted name alone; any other lookup yields 0 and would show up in
  // played.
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
  // The limit is 30 and the ticks must pass it, not just reach it, so 30 updates leave the phase
  // unchanged.
  for (int i = 0; i < 30; ++i) Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at);
  EXPECT_EQ(R(at).phase, 0);
  EXPECT_TRUE(played.empty());
  // Two particles per update, node 1 before node 0.
  EXPECT_EQ(nodes.size(), 60u);
  EXPECT_EQ(nodes[0], 1);
  EXPECT_EQ(nodes[1], 0);
  EXPECT_EQ(emitted, std::vector<uint32_t>(60, 0x44BE10));
  Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at);  // the 31st tick
  EXPECT_EQ(R(at).phase, 1);
  EXPECT_EQ(R(at).ticks, 0);
  // The limit becomes the duration plus 120, 90 + 120 = 210, and the ticks restart so that they
  // count the active phase alone.
  EXPECT_EQ(R(at).limit, 210);
  // The expected x and y carry node 1 on by its offset from node 0: 3 + (3 - 1) = 5 and 4 + (4 -
  // 1) = 7. The same step would give 9 for z; the expected 7.5 is node 1's 5 times the planted
  // 1.5.
  EXPECT_EQ(R(at).centre.x, 5.0f);
  EXPECT_EQ(R(at).centre.y, 7.0f);
  EXPECT_EQ(R(at).centre.z, 7.5f);
  EXPECT_EQ(played, std::vector<uint32_t>{0x50DD});
  // The handle from the play call must reach both this second sound call and the ring's own field,
  // from which the end stops it.
  EXPECT_EQ(holds, std::vector<int32_t>{0x44});
  EXPECT_EQ(R(at).sound, 0x44);
}

TEST_F(CaptureRingTest, TeardownDeletesWithoutReleasing) {
  for (int way = 0; way < 2; ++way) {
    Attached(hero).clear();
    // Either condition on the hero is enough: state bit 0x800000 in the first pass, the value 12
    // at + 1872 in the second. Both take effect only once the byte at 0x2C301C is set, which the
    // two updates of a pass show.
    memory::Store32(hero + power_testing::kObjStateLow, way == 0 ? 0x800000 : 0);
    memory::Store32(hero + 1872, way == 1 ? 12 : 3);
    ASSERT_EQ(Attach(), 1);
    const uint32_t at = Attached(hero).back();
    memory::Store8(0x2C301C, 0);
    // Phase 5 runs no step, so the deletion can come from the teardown check alone.
    R(at).phase = 5;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 1);
    memory::Store8(0x2C301C, 1);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9B44F, at)), 0);
    EXPECT_EQ(freed.back(), at);
    // The end by time makes a stop call even for -1; this path makes none.
    EXPECT_TRUE(stopped.empty());
    memory::Store8(0x2C301C, 0);
  }
}

// Adds angles and random numbers that a test can predict, and a ring at (1, 2, 3) with radius 5
// out of 20, which therefore counts as still growing.
class CaptureRingParticlesTest : public CaptureRingTest {
 protected:
  struct RingEmit {
    uint32_t def;
    Vec3f at, velocity;
    bool still;
  };
  void SetUp() override {
    CaptureRingTest::SetUp();
    PlantF32(0x1B4944, 0.5f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49C0, 0.5f);
    PlantF32(0x1BDA00, 1.5f);
    PlantF32(0x1B4A64, 2.0f);
    PlantF32(0x1B4FD4, 3.0f);
    Fake<Cdecl, uint32_t(uint32_t)>(0x9364D, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                         float extra) {
      EXPECT_EQ(extra, 0.0f);
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), v == 0x2AFA3C});
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      // Recorded here and not in the sine fake, so a direction that needs both calls is counted
      // once.
      angles.push_back(a);
      // A full turn is 65536 units and the low 16 bits alone count: 0x4000 is a quarter turn.
      return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536);
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      // Once the scripted draws run out the answer is 50, too high for a spark.
      const uint32_t v = next < draws.size() ? draws[next] : 50u;
      ++next;
      // Puts the value in both halves of the word, so the result does not depend on which half the
      // caller reads.
      return v * 0x10001u;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t)>(0x22E7E, [this](int32_t lo, int32_t hi) {
      ranges.push_back({lo, hi});
      return lo + 0x1000;
    });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      // Leaves z out, which is why the hold test can place an object 69 units above the centre and
      // still expect it inside.
      return std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    });
    ASSERT_EQ(Attach(), 1);  // full radius 20, slow 0.25
    at = Attached(hero).back();
    R(at).centre = {1.0f, 2.0f, 3.0f};
    R(at).radius = 5.0f;
  }
  static double Cos(int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); }
  static double Sin(int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); }

  uint32_t at = 0;
  size_t next = 0;
  std::vector<uint32_t> draws;
  std::vector<RingEmit> emits;
  std::vector<int32_t> angles;
  std::vector<std::pair<int32_t, int32_t>> ranges;
};

TEST_F(CaptureRingParticlesTest, RingPairsTurnBackFromTheTickAtTheSpinRate) {
  state::GameTick = 10000;
  Call<Thiscall, void(uint32_t)>(kCaptureRingEmitRingAt, at);
  ASSERT_EQ(emits.size(), 30u);
  ASSERT_EQ(angles.size(), 30u);
  for (int k = 0; k < 15; ++k) {
    // For k = 0 this is 5632 x 400 = 2252800, whose low 16 bits are 0x6000, three eighths of a
    // turn. The second particle of the pair mirrors it with the negated angle.
    const int32_t a = int32_t(uint32_t(10000 - 4368 * (k + 1)) * 400u);
    EXPECT_EQ(angles[2 * k], a) << k;
    EXPECT_EQ(angles[2 * k + 1], int32_t(0u - uint32_t(a))) << k;
    for (int side = 0; side < 2; ++side) {
      const RingEmit& e = emits[2 * k + side];
      const int32_t angle = side == 0 ? a : -a;
      EXPECT_EQ(e.def, 0x44BF18u);
      EXPECT_TRUE(e.still);
      EXPECT_NEAR(e.at.x, 1.0 + 5.0 * Cos(angle), 1e-5);
      EXPECT_NEAR(e.at.y, 2.0 + 5.0 * Sin(angle), 1e-5);
      EXPECT_EQ(e.at.z, 3.5f);  // lifted by the random point (0, 0, 1) x 0.5
    }
  }
  // The late spin turns them half as fast.
  R(at).spin = 200;
  angles.clear();
  Call<Thiscall, void(uint32_t)>(kCaptureRingEmitRingAt, at);
  EXPECT_EQ(angles[0], int32_t(uint32_t(10000 - 4368) * 200u));
}

TEST_F(CaptureRingParticlesTest, RimSparksOneTimeInTenAndTheRimShowsWhileGrowing) {
  // Angle, chance pairs: 0xFFFF wraps to 1; a chance of 9 sparks, 10 does not.
  draws = {0xFFFF, 9, 0x4000, 10, 0xFFFE, 0};
  Call<Thiscall, void(uint32_t)>(kCaptureRingEmitRimAt, at);
  ASSERT_GE(angles.size(), 3u);
  // The angle is the draw's remainder by 0xFFFE: 0xFFFF gives 1, 0xFFFE gives 0, and 0x4000 stays
  // as it is.
  EXPECT_EQ(angles[0], 1);
  EXPECT_EQ(angles[1], 0x4000);
  EXPECT_EQ(angles[2], 0);
  // Thirty rounds of two draws each. Rounds 1 and 3 give a spark and a rim particle; round 2 and
  // the other 27 give a rim particle alone.
  ASSERT_EQ(emits.size(), 2u + 1u + 2u + 27u);
  EXPECT_EQ(emits[0].def, 0x44BEC0u);
  EXPECT_NEAR(emits[0].at.x, 1.0 + 5.0 * Cos(1), 1e-5);
  EXPECT_NEAR(emits[0].velocity.x, 2.5 * Cos(1), 1e-5);  // the offset x 0.5
  EXPECT_NEAR(emits[0].velocity.y, 2.5 * Sin(1), 1e-5);
  EXPECT_EQ(emits[0].velocity.z, 0.0f);
  EXPECT_EQ(emits[1].def, 0x44BFC8u);
  EXPECT_TRUE(emits[1].still);
  EXPECT_EQ(emits[2].def, 0x44BFC8u);
  EXPECT_NEAR(emits[2].at.x, 1.0f, 1e-5);
  EXPECT_NEAR(emits[2].at.y, 7.0f, 1e-5);
  EXPECT_EQ(emits[3].def, 0x44BEC0u);
  EXPECT_NEAR(emits[3].at.x, 6.0f, 1e-5);
  EXPECT_EQ(next, 60u);

  // Grown: only the sparks.
  R(at).radius = 20.0f;
  draws = {0, 3, 0, 99};
  next = 0;
  emits.clear();
  Call<Thiscall, void(uint32_t)>(kCaptureRingEmitRimAt, at);
  ASSERT_EQ(emits.size(), 1u);
  EXPECT_EQ(emits[0].def, 0x44BEC0u);
  EXPECT_NEAR(emits[0].at.x, 21.0f, 1e-5);
}

TEST_F(CaptureRingParticlesTest, HeldObjectsAreSlowedAndOneOutsideGetsItsSpeedBackAtOnce) {
  R(at).centre = {10.0f, 20.0f, 30.0f};
  const uint32_t edge = Obj(0x2), heavy = Obj(0x10 | 0x40), outside = Obj(0x4);
  // The distance equals the ring's radius, and equality still counts as inside.
  memory::Ref<Vec3f>(edge + power_testing::kObjPosition) = {13.0f, 24.0f, 99.0f};  // 5 away across
  memory::Ref<Vec3f>(heavy + power_testing::kObjPosition) = {10.0f, 20.0f, 30.0f};
  memory::Ref<Vec3f>(outside + power_testing::kObjPosition) = {16.0f, 20.0f, 30.0f};
  memory::Store32(heavy + power_testing::kObjHeading, 0x4000);
  memory::StoreF32(heavy + power_testing::kObjRadius, 2.0f);
  memory::StoreF32(heavy + power_testing::kObjHeight, 8.0f);
  // Places 0, 3 and 31 cover the first entry, one after a gap, and the last.
  memory::Store32(at + 88 + 4 * 0, edge);
  memory::Store32(at + 88 + 4 * 3, heavy);
  memory::Store32(at + 88 + 4 * 31, outside);
  Call<Thiscall, void(uint32_t)>(kCaptureRingHoldTargetsAt, at);
  // The heavy one keeps half its lost speed: 1 - (1 - 0.25) x 0.5.
  EXPECT_EQ(speeds, (std::vector<std::pair<uint32_t, float>>{
                        {edge, 0.25f}, {heavy, 0.625f}, {outside, 0.25f}, {outside, 1.0f}}));
  // Only the one held by bit 0x10 or 0x4 inside the circle throws its ten particles.
  ASSERT_EQ(emits.size(), 10u);
  // The range runs from 1 to 0x7FFF, almost half a turn centred on the heading, and the fake
  // returns its low end plus 0x1000.
  EXPECT_EQ(ranges, (std::vector<std::pair<int32_t, int32_t>>(10, {0x4000 - 0x3FFF, 0x4000 + 0x3FFF})));
  for (const RingEmit& e : emits) {
    EXPECT_EQ(e.def, 0x44BE68u);
    // At the drawn angle 0x1001, 2 x 1.5 out and 8 x 0.5 up.
    EXPECT_NEAR(e.at.x, 10.0 + 3.0 * Cos(0x1001), 1e-5);
    EXPECT_NEAR(e.at.y, 20.0 + 3.0 * Sin(0x1001), 1e-5);
    EXPECT_EQ(e.at.z, 34.0f);
    // Along the heading 0x4000 at 2, with the random point (0, 0, 1) x 3.
    EXPECT_NEAR(e.velocity.x, 0.0, 1e-5);
    EXPECT_NEAR(e.velocity.y, 2.0, 1e-5);
    EXPECT_EQ(e.velocity.z, 3.0f);
  }
  // Getting the speed back does not free the place: the object outside stays listed.
  EXPECT_EQ(Held(at), (std::vector<uint32_t>{edge, heavy, outside}));
}

}  // namespace
}  // namespace powers
