/*
 * Drives a timed ring mark through its guest entry addresses and checks the fields it writes and
 * the routines it calls. The fixture plants the constants the code reads, fakes the called
 * routines with recorders and builds one target. A test attaches a mark, finds it as the last
 * entry in the target's attached list, steps it at chosen ticks and compares the mark with the
 * recorded calls. The phases follow state::GameTick, so the tick has to be set before the step
 * that depends on it.
 */
#include <cmath>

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

// One recorded emission. Position and velocity are copied out of guest memory at the call, so
// later changes to the mark's points don't alter the record.
struct MarkEmit {
  uint32_t def;
  Vec3f at, velocity;
};
// The arguments of one holder construction in call order. The recorder fills it by position, so
// swapping two fields here would silently swap their values.
struct HolderCall {
  uint32_t self;
  float x, y, z;
  int32_t life, r, g, b;
  uint32_t extra, recordA, value, recordB, last;
};

class RingMarkTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    // Attaching for 40 ticks from here ends the mark at 1040, the number the tests build on.
    state::GameTick = 1000;
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1B59A8, 0.375f);
    PlantF32(0x1B4984, 6.0f);
    PlantF32(0x1B4FE0, 10.0f);
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B4A58, 4.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF64(0x1BD9E0, 0.5);
    PlantF32(0x1BD9D8, 0.75f);
    PlantF32(0x1BD5E8, 8.0f);
    // 41 to 46 are distinct markers: the expected argument list of the effect object shows by them
    // which constant lands in which place, and that 41 to 44 are passed twice.
    PlantF32(0x1BDC44, 41.0f);
    PlantF32(0x1BDC48, 42.0f);
    PlantF32(0x1B4994, 43.0f);
    PlantF32(0x1B5920, 44.0f);
    PlantF32(0x1B58D8, 45.0f);
    PlantF32(0x1B7B10, 46.0f);
    // Slot 20 holds the routine that destroys and frees a mark; the last test calls the same
    // address directly with 1.
    PlantU32(kRingMarkVtable + 4 * 20, 0x9B39E);
    typeOfVtable[kRingMarkVtable] = kRingMarkTypeId;
    cueCalls = 0;
    PlantU32(kPowerCueVtable + 4, PowerTestEntry(40));
    Fake<Thiscall, uint8_t(uint32_t)>(PowerTestEntry(40), [this](uint32_t) {
      ++cueCalls;
      return uint8_t(1);
    });
    // Clears the group's 56 bytes before storing 0x61 at offset 4, the number by which the tests
    // recognise the group when it is ended.
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [](uint32_t r) {
      memory::FillGuest(r, 0, 56);
      memory::Store32(r + 4, 0x61);
      return r;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) {
      return uint32_t(memory::Load32(h) != o);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, float, float)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                        float a5, float a6, float a7, float a8, float a9, float a10, float a11, float a12, float a13) {
          effectArgs = {x, y, z, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13};
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                            uint32_t, uint32_t, uint32_t)>(
        0x4021B, [this](uint32_t self, float x, float y, float z, int32_t life, int32_t r, int32_t g, int32_t b,
                        uint32_t extra, uint32_t ra, uint32_t value, uint32_t rb, uint32_t last) {
          holders.push_back({self, x, y, z, life, r, g, b, extra, ra, value, rb, last});
          // Gives the new holder a table whose first slot is the follow recorder. The table is
          // built further down, which works because the lambda reads the member when it is called.
          memory::Store32(self, holderTable);
          return self;
        });
    holderTable = MakeVtable({PowerTestEntry(41)});
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(41), [this](uint32_t self, uint32_t at) {
      follows.push_back(at);
      // A holder must have been recorded before the first follow, since back() on an empty vector
      // is undefined.
      EXPECT_EQ(self, holders.back().self);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t, uint32_t at, uint32_t) {
      placed.push_back(at);
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t) { ++begun; });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) { ended.push_back(g); });
    // Answers from a member, so a test can let the group die out between two steps.
    Fake<Cdecl, uint8_t(uint32_t)>(0x5E5C9, [this](uint32_t) { return groupValid; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float) {
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v)});
    });
    // A fixed answer makes the burst predictable: scaled by the planted 8, 0.5 and -0.25 become
    // the velocities 4 and -2 the burst test expects.
    Fake<Cdecl, uint32_t(uint32_t)>(0x936E2, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 0.5f, -0.25f};
      return out;
    });
    PlantF32(0x2AFA3C, 0.0f);
    // The expected numbers derive from this target: radius 2 widens the ring from 10 to 12, and
    // half the height of 4 lifts the effect object from z 7 to 9.
    target = MakeObject(5.0f, 6.0f, 7.0f);
    memory::StoreF32(target + power_testing::kObjRadius, 2.0f);
    memory::StoreF32(target + power_testing::kObjHeight, 4.0f);
    values = Alloc(16);
    // Slots 9 and 10 read and write the float at offset 8, which starts at 1. That is where the
    // strength added by an update shows up.
    memory::Store32(values, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(42), PowerTestEntry(43)}));
    memory::StoreF32(values + 8, 1.0f);
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(42), [](uint32_t v) { return memory::LoadF32(v + 8); });
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(43), [](uint32_t v, float f) { memory::StoreF32(v + 8, f); });
    memory::Store32(target + power_testing::kObjSlot40, values);
  }
  uint8_t Attach(float strength, int32_t duration, int32_t count, uint32_t value = 0x7A1) {
    return Call<Cdecl, uint8_t(uint32_t, float, int32_t, int32_t, uint32_t)>(0x99DCF, target, strength, duration,
                                                                             count, value);
  }
  // Needs at least one attached component. Step goes through here too, so it can't be called again
  // once the mark has removed itself.
  uint32_t Mark() { return Attached(target).back(); }
  RingMarkComponent& M(uint32_t at) { return memory::Ref<RingMarkComponent>(at); }
  uint8_t Step() { return Call<Thiscall, uint8_t(uint32_t)>(0x95B9D, Mark()); }
  // Call it before Attach: the effect object is made while attaching, and a bit set afterwards
  // would come too late for it.
  void SetPlayerHero() { memory::Store32(target + power_testing::kObjStateLow, 0x100000); }

  uint32_t target = 0, values = 0, holderTable = 0;
  int cueCalls = 0, begun = 0;
  uint8_t groupValid = 1;
  std::vector<float> effectArgs;
  std::vector<HolderCall> holders;
  std::vector<uint32_t> follows, placed, ended;
  std::vector<MarkEmit> emits;
};

TEST_F(RingMarkTest, ConstructionKeepsTheArgumentsAndStartsTheCue) {
  ASSERT_EQ(Attach(6.0f, 40, 2, 0x7A1), 1);
  EXPECT_EQ(allocated, std::vector<uint32_t>{188});
  const RingMarkComponent& m = M(Mark());
  EXPECT_EQ(m.vtable, kRingMarkVtable);
  EXPECT_EQ(m.owner, target);
  // The 6 given is halved by a planted 0.5, so an update adds 3.
  EXPECT_EQ(m.strength, 3.0f);
  EXPECT_EQ(m.endTick, 1040);
  EXPECT_EQ(m.group.group, 0x61u);
  EXPECT_EQ(m.byte112, 255);
  EXPECT_EQ(m.cue.vtable, kPowerCueVtable);
  EXPECT_EQ(m.cue.colour, 0x030C95CDu);
  EXPECT_EQ(m.cue.low, 3);
  EXPECT_EQ(m.cue.high, 10);
  EXPECT_EQ(m.cue.rate, 0.375f);
  EXPECT_EQ(m.cue.bounceAtLow + m.cue.stopEnd, 0);
  EXPECT_EQ(m.cue.target, target);
  EXPECT_EQ(m.rate, 0.2f);  // (4 + 4) / 40
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(m.holderMade, 0);
  EXPECT_EQ(m.value, 0x7A1u);
  EXPECT_EQ(m.effect, 0u);
  EXPECT_EQ(m.holder, 0u);
  // The target is not a player hero, so no effect object is constructed.
  EXPECT_TRUE(effectArgs.empty());
}

TEST_F(RingMarkTest, TheCountDecidesTheRingPoints) {
  const struct {
    int32_t count, points;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 3}};
  for (const auto& k : cases) {
    ASSERT_EQ(Attach(1.0f, 40, k.count), 1);
    const RingMarkComponent& m = M(Mark());
    // The angles are radians and the turn is taken as 6, not 2 pi: three points stand at 0, 2 and
    // 4, the second at about (-4.99, -10.91). With no points the division gives infinity, which
    // goes unread because the loop then skips each index.
    const double step = 6.0 / k.points;
    for (int32_t i = 0; i < 3; ++i) {
      if (i >= k.points) {
        EXPECT_EQ(m.points[i].x, 0.0f) << k.count << " " << i;
        EXPECT_EQ(m.points[i].y, 0.0f) << k.count << " " << i;
        continue;
      }
      const double a = i * step;  // r = 10 + the radius 2
      EXPECT_EQ(m.points[i].x, float(12.0 * std::cos(a))) << k.count << " " << i;
      EXPECT_EQ(m.points[i].y, float(-(12.0 * std::sin(a)))) << k.count << " " << i;
      EXPECT_EQ(m.points[i].z, 0.0f);
    }
  }
}

TEST_F(RingMarkTest, ASecondMarkReplacesTheFirstAndARefusedOneIsDeleted) {
  ASSERT_EQ(Attach(1.0f, 40, 2), 1);
  const uint32_t first = Mark();
  ASSERT_EQ(Attach(2.0f, 50, 5), 1);
  ASSERT_EQ(Attached(target).size(), 1u);
  EXPECT_NE(Mark(), first);
  EXPECT_EQ(M(Mark()).count, 5);
  EXPECT_EQ(freed, std::vector<uint32_t>{first});
  // The old mark is looked up on each attach, including the first one, which finds nothing.
  EXPECT_EQ(findTypes, (std::vector<uint32_t>{kRingMarkTypeId, kRingMarkTypeId}));
  refuseAdds = true;
  EXPECT_EQ(Attach(2.0f, 50, 5), 0);
  // The old mark is removed before the new one is offered, so a refused attach leaves the target
  // with no mark at all.
  EXPECT_TRUE(Attached(target).empty());
  // The three are the first mark, the second one it was replaced by, and the refused one, freed
  // last.
  EXPECT_EQ(freed.size(), 3u);
  EXPECT_EQ(freed.back(), addAttempts.back());
}

TEST_F(RingMarkTest, APlayerHeroTargetGetsAnEffectObjectAboveIt) {
  SetPlayerHero();
  ASSERT_EQ(Attach(1.0f, 40, 2), 1);
  EXPECT_EQ(allocated, (std::vector<uint32_t>{188, 200}));
  const std::vector<float> expected = {5.0f,  6.0f,  9.0f,  41.0f, 42.0f, 43.0f, 44.0f, 41.0f, 42.0f,
                                       43.0f, 44.0f, 45.0f, 46.0f, 1.0f,  20.0f, 0.0f,  0.0f};
  EXPECT_EQ(effectArgs, expected);
  EXPECT_NE(M(Mark()).effect, 0u);
}

TEST_F(RingMarkTest, UpdateAddsTheStrengthAndMakesTheHolderOnlyForCountFive) {
  ASSERT_EQ(Attach(6.0f, 40, 4), 1);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Step(), 1);
  // Two steps add 3 each to the starting 1.
  EXPECT_EQ(memory::LoadF32(values + 8), 7.0f);
  // Count 4 makes no holder on this target; on a player hero it does, as the burst test shows.
  EXPECT_TRUE(holders.empty());
  EXPECT_TRUE(emits.empty());
  ASSERT_EQ(Attach(6.0f, 40, 5, 0x5E), 1);
  state::GameTick = 1010;
  Step();
  Step();
  // The second step must not construct another holder; holderMade is what remembers the first.
  ASSERT_EQ(holders.size(), 1u);
  const HolderCall& h = holders[0];
  EXPECT_EQ(h.x, 5.0f);
  EXPECT_EQ(h.y, 6.0f);
  EXPECT_EQ(h.z, 7.0f);
  EXPECT_EQ(h.life, 40);  // 1040 - 1010 + 10
  EXPECT_EQ(h.r, 205);
  EXPECT_EQ(h.g, 149);
  EXPECT_EQ(h.b, 12);
  EXPECT_EQ(h.extra, 200u);
  EXPECT_EQ(h.recordA, 0x1BD9E8u);
  EXPECT_EQ(h.value, 0x5Eu);
  EXPECT_EQ(h.recordB, 0x1BD9F4u);
  EXPECT_EQ(h.last, 0u);
  EXPECT_EQ(M(Mark()).holderMade, 1);
  // The holder is sent to the target's position on both steps, the one that made it included.
  EXPECT_EQ(follows, (std::vector<uint32_t>{target + 56, target + 56}));
  // This state ends the mark in the middle of its run. Step then answers 0, unlike the ordinary
  // end, which answers 1.
  memory::Store32(target + power_testing::kObjStateLow, 0x800000);
  EXPECT_EQ(Step(), 0);
  EXPECT_TRUE(Attached(target).empty());
}

TEST_F(RingMarkTest, APlayerHeroTargetSpinsThePointsAndBurstsWhenTheCountIsAboveThree) {
  SetPlayerHero();
  ASSERT_EQ(Attach(1.0f, 40, 4), 1);
  const uint32_t m = Mark();
  // Simple coordinates replace the ring's own so the turn can be computed by hand. Count 4 has two
  // points; the third stays at zero.
  M(m).points[0] = {2.0f, 1.0f, 0.5f};
  M(m).points[1] = {-1.0f, 3.0f, 0.25f};
  Step();
  const double co = std::cos(0.5), s = std::sin(0.5);
  EXPECT_EQ(M(m).points[0].x, float(2.0 * co + 1.0 * s));
  EXPECT_EQ(M(m).points[0].y, float(1.0 * co - 2.0 * s));
  // The height climbs by the rate, (4 + 4) / 40 = 0.2, from 0.5.
  EXPECT_EQ(M(m).points[0].z, 0.7f);
  EXPECT_EQ(M(m).points[1].x, float(-1.0 * co + 3.0 * s));
  EXPECT_EQ(M(m).points[2].x, 0.0f);
  // One emission for each of the two points comes first, then 25 burst emissions per point, so the
  // second point's burst begins at index 27.
  ASSERT_EQ(emits.size(), 2u + 50u);
  EXPECT_EQ(emits[0].def, 0x44BD08u);
  EXPECT_EQ(emits[0].at.x, M(m).points[0].x);
  EXPECT_EQ(emits[0].velocity.x + emits[0].velocity.y + emits[0].velocity.z, 0.0f);
  for (size_t n = 0; n < 25; ++n) {
    EXPECT_EQ(emits[2 + n].def, n % 4 == 0 ? 0x44BD60u : 0x44BDB8u) << n;
    EXPECT_EQ(emits[2 + n].at.z, 0.7f);
    EXPECT_EQ(emits[2 + n].velocity.y, 4.0f);
    EXPECT_EQ(emits[2 + n].velocity.z, -2.0f);
  }
  EXPECT_EQ(emits[27].at.z, M(m).points[1].z);
  EXPECT_EQ(placed, std::vector<uint32_t>{target + 56});
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, std::vector<uint32_t>{0x61});
  EXPECT_EQ(holders.size(), 1u);
  // In the last 20 ticks the points also shrink.
  state::GameTick = 1020;
  const Vec3f unshrunk = M(m).points[0];
  Step();
  EXPECT_EQ(M(m).points[0].x, float(unshrunk.x * co + unshrunk.y * s));
  state::GameTick = 1021;
  const Vec3f before = M(m).points[0];
  Step();
  // Rounding happens twice, after the turn and after the shrink. Folding both into one double
  // expression could miss the exact comparison.
  EXPECT_EQ(M(m).points[0].x, float(double(float(before.x * co + before.y * s)) * 0.75));
  EXPECT_EQ(holders.size(), 1u);
}

TEST_F(RingMarkTest, AfterTheEndTheGroupIsFollowedUntilItDiesOut) {
  SetPlayerHero();
  ASSERT_EQ(Attach(1.0f, 40, 4), 1);
  const float value = memory::LoadF32(values + 8);
  // The end tick itself already counts as over: no strength is added and nothing is emitted, yet
  // the group is still begun and ended once.
  state::GameTick = 1040;
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(memory::LoadF32(values + 8), value);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, std::vector<uint32_t>{0x61});
  EXPECT_TRUE(emits.empty());
  groupValid = 0;
  // The mark removes itself in this step and still answers 1, so the result alone doesn't tell
  // whether it is gone.
  EXPECT_EQ(Step(), 1);
  EXPECT_TRUE(Attached(target).empty());
}

TEST_F(RingMarkTest, TheCueRunsUntilTheEndAndTheEffectFollowsNodeNine) {
  SetPlayerHero();
  ASSERT_EQ(Attach(1.0f, 40, 2), 1);
  const uint32_t m = Mark();
  const uint32_t effect = M(m).effect;
  std::vector<uint32_t> moved;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [&](uint32_t result, uint32_t object, int32_t node) {
    EXPECT_EQ(object, target);
    EXPECT_EQ(node, 9);
    memory::StoreF32(result + 36, 71.0f);
    memory::StoreF32(result + 40, 72.0f);
    memory::StoreF32(result + 44, 73.0f);
    return result;
  });
  Fake<Cdecl, void(uint32_t)>(0x519A1, [&](uint32_t node) { moved.push_back(node); });
  Call<Thiscall, void(uint32_t)>(0x95B3A, m);
  EXPECT_EQ(cueCalls, 1);
  EXPECT_EQ(memory::LoadF32(effect + 136), 71.0f);
  EXPECT_EQ(memory::LoadF32(effect + 144), 73.0f);
  EXPECT_EQ(moved, std::vector<uint32_t>{effect + 88});
  state::GameTick = 1040;
  // At the end tick the cue is no longer run, so the count stays at 1.
  Call<Thiscall, void(uint32_t)>(0x95B3A, m);
  EXPECT_EQ(cueCalls, 1);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x99D99, m)), 1);
  // Destruction lets go of both handles and the cue's, but not of the effect object itself.
  released.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9B39E, m, 1);
  // The handles are let go from the highest offset down, and the order is part of the check.
  EXPECT_EQ(released, (std::vector<uint32_t>{m + 184, m + 180, m + 120}));
  EXPECT_EQ(freed.back(), m);
}

}  // namespace
}  // namespace powers
