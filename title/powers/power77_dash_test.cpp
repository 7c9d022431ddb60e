/*
 * Runs the dash steps one at a time on a planted instance, with fakes at the addresses they call.
 * The fakes record their arguments and return chosen results, and each test then compares these
 * records and the instance's fields with values worked out by hand. Random draws come from
 * instanceFloats, which the tests fill in the order the code draws. The trail tests build on the
 * dash fixture and add fakes for the emitter, the random offset and the ground template.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "title/powers/power77.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeight;
using power_testing::kObjList;
using power_testing::kObjPosition;
using power_testing::kObjRadius;
using power_testing::kObjStateLow;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

using P77V = std::array<float, 3>;
// Turns a vector into an array so that EXPECT_EQ can compare it whole; the comparison is exact,
// without a tolerance.
P77V P77dOf(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One recorded sweep, its fields in the order of the call's arguments, with the last three words
// gathered in rest.
struct P77Cast {
  P77V at;
  uint32_t heading;
  float radius, wedge;
  uint32_t low, high, list, filter;
  float corridor;
  std::array<uint32_t, 3> rest;
};
// One recorded attachment; the point is copied out when the call is made, so later changes to the
// instance do not alter the record.
struct P77Component {
  uint32_t owner;
  P77V point;
  float size, width;
  int32_t count;
  uint32_t word, def, zero;
};
// One recorded particle, with position and velocity copied because EmitTrail reuses the same
// vectors for the next one.
struct P77Emitted {
  uint32_t def;
  P77V at, velocity;
};

// A planted instance of the dash: the owner, level 3, aiming along x at speed 8, its blast
// limited to 40.
class Power77DashTest : public PowerClassFixture {
 protected:
  // The base fixture has to run first, since hero, descriptor and the allocator come from it. The
  // numbers chosen here have exact binary values, which lets the tests compare floats for
  // equality.
  void SetUp() override {
    PowerClassFixture::SetUp();
    self = Alloc(sizeof(Power77Instance));
    Power77Instance& p = P();
    p.base.owner = p.hero = hero;
    p.base.level = 3;
    p.base.descriptor = descriptor;
    p.aimDir = {1.0f, 0.0f, 0.0f};
    p.speed = 8.0f;
    p.blastRadiusMax = 40.0f;
    p.dashStartTick = 1990;
    // Reads both mask words during the call, because they lie in the caller's stack frame and are
    // gone afterwards.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back({memory::Load32(m), memory::Load32(m + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t low,
                        uint32_t high, uint32_t list, uint32_t filter, float corridor, uint32_t a, uint32_t b,
                        uint32_t d) {
          casts.push_back({{x, y, z}, heading, radius, wedge, low, high, list, filter, corridor, {a, b, d}});
          // Answers the sweep with whatever the test put in swept, whether or not it would lie in
          // range, so the caller's own distance checks are what is tested.
          FillHits(list, swept);
        });
    // Real arithmetic and not a canned answer, since MoveHero, UpdateBlast and EmitTrail all go on
    // with the length.
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f a = memory::Ref<Vec3f>(v);
      return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    });
    // Normalises in place and also writes the result to out, where the code under test passes a
    // spare slot. A zero vector would divide by zero here, so tests keep the aim nonzero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
      d = {float(d.x / l), float(d.y / l), float(d.z / l)};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
    // Both sounds of these steps are expected from the hero at full volume, so that is checked
    // once here for all tests.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      played.push_back(sound);
      return 0;
    });
  }
  // Address of entry k in the table of 32-byte names. The sound checks add 0x100000 to it, which
  // tells which name was looked up.
  static uint32_t Name(int k) { return kPower77Names + 32 * uint32_t(k); }
  Power77Instance& P() { return memory::Ref<Power77Instance>(self); }
  // An object at a position with radius 2 and height 10.
  uint32_t Object(float x, float y, float z, uint32_t low = 0) {
    const uint32_t o = MakeObject(x, y, z);
    memory::StoreF32(o + kObjRadius, 2.0f);
    memory::StoreF32(o + kObjHeight, 10.0f);
    memory::Store32(o + kObjStateLow, low);
    return o;
  }

  uint32_t self = 0, pops = 0;
  // What the next sweep finds, and the sounds played so far; tests clear them between cases.
  std::vector<uint32_t> swept, played;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  std::vector<P77Cast> casts;
};

// Each call starts where the last one ended, so the six cases also show that distance adds up over
// steps.
TEST_F(Power77DashTest, TheMoveIsTheScaledAimTimesTheComponentsFactorAndCountsWhatWasCovered) {
  const uint32_t list = hero + kObjList;
  // Thirteen empty slots put the fake at index 13, the one MoveHero asks for the step's factor.
  memory::Store32(list, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(90)}));
  std::vector<P77V> asked, moves;
  Fake<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t)>(
      PowerTestEntry(90), [&](uint32_t l, uint32_t step, uint32_t a, uint32_t b) {
        EXPECT_EQ(l, list);
        EXPECT_EQ(a | b, 0u);
        // Copied before the factor is applied, so asked holds the step as the component list sees
        // it.
        asked.push_back(P77dOf(memory::Ref<Vec3f>(step)));
        return 0.5f;
      });
  uint32_t result = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [&](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t e, uint32_t f) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(a | b | e | f, 0u);
        const Vec3f step = memory::Ref<Vec3f>(d);
        moves.push_back(P77dOf(step));
        Vec3f& at = memory::Ref<Vec3f>(hero + kObjPosition);
        // Really moves the hero by the whole step, even for results that mean blocked, because
        // MoveHero measures the covered length from the position.
        at = {at.x + step.x, at.y + step.y, at.z + step.z};
        return result;
      });
  // Starts above zero to show that the step is added to the distance and does not replace it.
  P().distance = 5.0f;
  const struct {
    uint32_t result;
    uint8_t free;
  } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {0x100, 1}};
  float x = 10.0f;
  for (const auto& k : cases) {
    result = k.result;
    // Results 4 and 0x100 show that bits above the lowest two do not block.
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kPower77MoveHeroAt, self)), k.free) << k.result;
    EXPECT_EQ(P77dOf(P().lastHeroPos), (P77V{x, 20.0f, 30.0f}));
    x += 2.0f;
  }
  // 8 x 0.5 along x, halved by the factor.
  EXPECT_EQ(asked, std::vector<P77V>(6, P77V{4.0f, 0.0f, 0.0f}));
  EXPECT_EQ(moves, std::vector<P77V>(6, P77V{2.0f, 0.0f, 0.0f}));
  EXPECT_EQ(P().lastStep, 2.0f);
  // 5 + 6 moves x 2 = 17.
  EXPECT_EQ(P().distance, 17.0f);
}

// The node is fixed by a fake and the objects move around it, with pairs of cases on and just past
// each limit.
TEST_F(Power77DashTest, ContactNeedsNode1WithinTheObjectsHeightAndReachAndSkipsUntouchables) {
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                      uint32_t out, uint32_t dir, float scale) {
        EXPECT_EQ(model, 0x5150u);
        EXPECT_EQ((P77V{x, y, z}), (P77V{10.0f, 20.0f, 30.0f}));
        EXPECT_EQ(heading, 0x0123);
        EXPECT_EQ(pose, hero + 164);
        EXPECT_EQ(node, 1);
        EXPECT_EQ(dir, 0u);
        EXPECT_EQ(scale, 1.0f);
        // Away from the hero's own position, so a test against the owner instead of the node would
        // fail.
        memory::Ref<Vec3f>(out) = {50.0f, 20.0f, 35.0f};
      });
  memory::Store32(hero + power_testing::kObjHeading, 0x0123);
  // Node 1 at (50, 20, 35); margin 2 above and below, reach r^2 + 4 = 8.
  const struct {
    // At z 37 the band starts at 35, just on the node; at z 23 it ends at 23 + 10 + 2 = 35. At
    // (52, 22) the squared distance is 4 + 4 = 8, just on the reach, while 52.5 gives 10.25. The
    // last two stand in the right place but carry a state bit.
    Vec3f at;
    uint32_t low;
    bool touched;
  } cases[] = {{{50.0f, 20.0f, 37.0f}, 0, true},   {{50.0f, 20.0f, 37.5f}, 0, false},
               {{50.0f, 20.0f, 23.0f}, 0, true},   {{50.0f, 20.0f, 22.5f}, 0, false},
               {{52.0f, 22.0f, 30.0f}, 0, true},   {{52.5f, 22.0f, 30.0f}, 0, false},
               {{48.0f, 18.0f, 30.0f}, 0, true},   {{50.0f, 20.0f, 30.0f}, 0x800000, false},
               {{50.0f, 20.0f, 30.0f}, 0x40000000, false}};
  for (const auto& k : cases) {
    // Cleared for each case, so a contact left by the case before cannot pass for a new one.
    P().contact = 0;
    P().contactPoint = {};
    played.clear();
    released.clear();
    swept = {Object(k.at.x, k.at.y, k.at.z, k.low)};
    const uint8_t r = Call<Thiscall, uint8_t(uint32_t)>(kPower77TestContactAt, self);
    EXPECT_EQ(r, k.touched ? 1 : 0) << k.at.x << " " << k.at.z;
    EXPECT_EQ(P().contact, k.touched ? 1 : 0);
    if (k.touched) {
      EXPECT_EQ(P77dOf(P().contactPoint), (P77V{50.0f, 20.0f, 35.0f}));
      EXPECT_EQ(played, std::vector<uint32_t>{Name(6) + 0x100000});
      EXPECT_TRUE(released.empty());  // the hits are kept
      EXPECT_NE(P().hits, 0u);
    } else {
      EXPECT_EQ(P77dOf(P().contactPoint), (P77V{0.0f, 0.0f, 0.0f}));
      EXPECT_TRUE(played.empty());
      // 108 is the offset of hits: after a miss the list itself is released.
      EXPECT_EQ(released, std::vector<uint32_t>{self + 108});
    }
  }
  // The sweep: from the owner with zero angles, twice the blast's limit, category 18.
  ASSERT_EQ(casts.size(), std::size(cases));
  const P77Cast& s = casts[0];
  EXPECT_EQ(s.at, (P77V{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ((std::array<uint32_t, 5>{s.heading, s.low, s.high, s.list, s.filter}),
            (std::array<uint32_t, 5>{0, 0, 18, self + 108, 0}));
  // 2 x the limit of 40 is 80.
  EXPECT_EQ((std::array<float, 3>{s.radius, s.wedge, s.corridor}), (std::array<float, 3>{80.0f, 0.0f, kPower77SweepRadius()}));
  EXPECT_EQ(s.rest, (std::array<uint32_t, 3>{0, 0, 0}));
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>(std::size(cases), {0x800200, 0x20})));
  // One pop for each push, on hits and misses alike.
  EXPECT_EQ(pops, std::size(cases));
  // The first object touched ends the walk.
  played.clear();
  // The first is barred by its state and the second is out of reach; the third and fourth both
  // fit, so a single sound shows that the walk stopped at the third.
  swept = {Object(50.0f, 20.0f, 30.0f, 0x800000), Object(90.0f, 20.0f, 30.0f), Object(50.0f, 21.0f, 30.0f),
           Object(50.0f, 19.0f, 30.0f)};
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kPower77TestContactAt, self)), 1);
  EXPECT_EQ(played.size(), 1u);
}

// Runs the first step, a later step and a first step with an empty sweep on the same instance.
TEST_F(Power77DashTest, TheBlastStrikesWhatStandsWithinItsLimitOnceAndThenOnlyGrows) {
  std::vector<uint32_t> recoveries, struck;
  // BeginRecovery and StrikeObject are replaced, so only the choice of targets is tested here and
  // no damage or shove runs.
  Fake<Thiscall, void(uint32_t)>(kPower77BeginRecoveryAt, [&](uint32_t s) { recoveries.push_back(s); });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kPower77StrikeObjectAt, [&](uint32_t s, uint32_t o) {
    EXPECT_EQ(s, self);
    struck.push_back(o);
  });
  std::vector<float> rumbles;
  Fake<Cdecl, void(float, uint8_t)>(0x453C2, [&](float s, uint8_t only) {
    EXPECT_EQ(only, 0);
    rumbles.push_back(s);
  });
  std::vector<P77Component> components;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x33E11, [&](uint32_t owner, uint32_t point, float size, float width, int32_t count, uint32_t word,
                   uint32_t def, uint32_t zero) {
        EXPECT_EQ(point, self + 92);
        components.push_back({owner, P77dOf(memory::Ref<Vec3f>(point)), size, width, count, word, def, zero});
      });
  Fake<Thiscall, float(uint32_t, int32_t)>(0x932EC, [this](uint32_t stats, int32_t level) {
    EXPECT_EQ(stats, descriptor + 780);
    EXPECT_EQ(level, 3);
    return 4.0f;
  });
  state::GameTick = 2100;
  P().contactPoint = {50.0f, 20.0f, 30.0f};
  // A nonzero list head plays the part of the hits that a contact left behind.
  memory::Store32(self + 108, 0x4440);
  // 40 away (the edge), 41 away, and 10 away.
  const uint32_t edge = Object(90.0f, 20.0f, 30.0f), beyond = Object(91.0f, 20.0f, 30.0f),
                 near = Object(50.0f, 30.0f, 30.0f);
  // The object beyond the limit is swept but not struck; it still counts for the rumble and gets a
  // handle of its own.
  swept = {edge, beyond, near};
  Call<Thiscall, void(uint32_t)>(kPower77UpdateBlastAt, self);
  EXPECT_EQ(P().blastTick, 2100);
  EXPECT_EQ(P().speed, 8.0f * kPower77BlastSlowdown());
  EXPECT_EQ(recoveries, std::vector<uint32_t>{self});
  // In sweep order, with the object at exactly 40 included.
  EXPECT_EQ(struck, (std::vector<uint32_t>{edge, near}));
  // The old hits, the three candidates' handles, then the hits again.
  ASSERT_EQ(released.size(), 5u);
  EXPECT_EQ(released.front(), self + 108);
  EXPECT_EQ(released.back(), self + 108);
  EXPECT_EQ(casts.size(), 1u);
  // The sweep's length is twice the limit, not the limit itself.
  EXPECT_EQ(casts[0].radius, 80.0f);
  EXPECT_EQ(casts[0].high, 18u);
  EXPECT_EQ(casts[0].corridor, kPower77SweepRadius());
  EXPECT_EQ(played, std::vector<uint32_t>{Name(7) + 0x100000});
  // 3 x 0.125 + level 3 x 0.0625 + 0.5.
  EXPECT_EQ(rumbles, std::vector<float>{1.0625f});
  ASSERT_EQ(components.size(), 1u);
  const P77Component& k = components[0];
  EXPECT_EQ((std::array<uint32_t, 4>{k.owner, k.word, k.def, k.zero}), (std::array<uint32_t, 4>{hero, 0, 0x44EE70, 0}));
  EXPECT_EQ(k.point, (P77V{50.0f, 20.0f, 30.0f}));
  EXPECT_EQ((std::array<float, 2>{k.size, k.width}), (std::array<float, 2>{4.0f * kPower77BlastSize(), kPower77BlastWidth()}));
  EXPECT_EQ(k.count, 500);
  // The first step ends with one growth, so the radius is no longer 0 and the next call skips the
  // strike.
  EXPECT_EQ(P().blastRadius, kPower77BlastGrowth());
  // Later steps only grow the radius.
  Call<Thiscall, void(uint32_t)>(kPower77UpdateBlastAt, self);
  EXPECT_EQ(P().blastRadius, 2.0f * kPower77BlastGrowth());
  EXPECT_EQ(struck.size(), 2u);
  EXPECT_EQ(rumbles.size(), 1u);
  EXPECT_EQ(recoveries.size(), 1u);
  // A blast that finds nothing leaves its empty hits alone and rumbles for the level only.
  P().blastRadius = 0.0f;
  swept.clear();
  released.clear();
  Call<Thiscall, void(uint32_t)>(kPower77UpdateBlastAt, self);
  // One release, made before the sweep; with a count of 0 the second one is skipped.
  EXPECT_EQ(released, std::vector<uint32_t>{self + 108});
  // 0 hits + 3 x 0.0625 + 0.5.
  EXPECT_EQ(rumbles.back(), 0.6875f);
}

// Strikes the same object twice, first with a draw equal to the bound and then with one just above
// it.
TEST_F(Power77DashTest, AStruckObjectIsShovedAlongTheTurnedAimWhenTheDrawPassesTheChance) {
  // 0.6 x 0.5: the chance 0.3.
  Fake<Thiscall, float(uint32_t, int32_t)>(0x93404, [this](uint32_t stats, int32_t level) {
    EXPECT_EQ(stats, descriptor + 780);
    EXPECT_EQ(level, 3);
    return 0.6f;
  });
  // Feeds the angle alone; the shove's draw comes from instanceFloats.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
  std::vector<int32_t> angles;
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x37578, [&](uint32_t m, int32_t a) {
    angles.push_back(a);
    // Marks the matrix so that the transform's fake can tell it was handed this same one.
    memory::Store32(m, 0x3A3A);
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [&](uint32_t out, uint32_t m, uint32_t v) {
    EXPECT_EQ(memory::Load32(m), 0x3A3Au);
    EXPECT_EQ(P77dOf(memory::Ref<Vec3f>(v)), (P77V{1.0f, 0.0f, 0.0f}));
    // Length 5 on purpose, so the expected shove comes out right only if the result is normalised.
    memory::Ref<Vec3f>(out) = {0.0f, 3.0f, 4.0f};
    return out;
  });
  std::vector<P77V> moved;
  // Slot 0 of the objects' table is the one StrikeObject calls to move an object.
  memory::Store32(objectTable, PowerTestEntry(91));
  Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(91), [&](uint32_t o, uint32_t to) {
    moved.push_back(P77dOf(memory::Ref<Vec3f>(to)));
    EXPECT_NE(o, hero);
  });
  std::vector<std::pair<uint32_t, float>> dealt;
  Fake<Thiscall, void(uint32_t, uint32_t, float)>(kPower77DealDamageAt, [&](uint32_t s, uint32_t o, float scale) {
    EXPECT_EQ(s, self);
    dealt.push_back({o, scale});
  });
  const uint32_t object = Object(20.0f, 30.0f, 40.0f);
  // The strike compares with >, so 0.3 does not shove and 0.31 does.
  instanceFloats = {0.3f, 0.31f};
  Call<Thiscall, void(uint32_t, uint32_t)>(kPower77StrikeObjectAt, self, object);
  EXPECT_TRUE(moved.empty());
  Call<Thiscall, void(uint32_t, uint32_t)>(kPower77StrikeObjectAt, self, object);
  // (0, 3, 4) normalised, x 10.
  EXPECT_EQ(moved, (std::vector<P77V>{{20.0f, 36.0f, 48.0f}}));
  // (int)(8 + 0.5 x 4096).
  EXPECT_EQ(angles, std::vector<int32_t>{2056});
  // Damage follows both strikes, the one without a shove included.
  EXPECT_EQ(dealt, (std::vector<std::pair<uint32_t, float>>{{object, 1.0f}, {object, 1.0f}}));
}

TEST_F(Power77DashTest, DamageAddsTheSpreadAndItsFlagsFollowTheRollAndTheCritical) {
  // The first is the spread, the second the bound that the draw for flag 0x800 has to stay under.
  SetStat(0x9338C, 0.5f);
  SetStat(0x93454, 0.25f);
  bool roll = false;
  std::vector<std::pair<uint32_t, uint32_t>> rolls;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [&](uint32_t h, uint32_t name) {
    rolls.push_back({h, name});
    return uint8_t(roll);
  });
  const uint32_t object = Object(20.0f, 30.0f, 40.0f);
  // The roll adds 0x100 and a draw under 0.25 adds 0x800, each without regard to the other; the
  // last case, a draw of exactly 0.25, adds nothing.
  const struct {
    bool roll;
    float critical;
    uint32_t flags;
  } cases[] = {{false, 0.5f, 0x20010401}, {true, 0.5f, 0x20010501}, {false, 0.125f, 0x20010C01},
               {true, 0.125f, 0x20010D01}, {false, 0.25f, 0x20010401}};
  for (const auto& k : cases) {
    damage.clear();
    procs.clear();
    roll = k.roll;
    // Consumed in order: the spread's draw first, then the one for flag 0x800.
    instanceFloats = {0.5f, k.critical};
    Call<Thiscall, void(uint32_t, uint32_t, float)>(kPower77DealDamageAt, self, object, 2.0f);
    ASSERT_EQ(damage.size(), 1u);
    // (8 + 0.5 x 0.5) x 2.
    EXPECT_EQ((std::array<float, 2>{damage[0].minimum, damage[0].maximum}), (std::array<float, 2>{16.5f, 16.5f}));
    EXPECT_EQ(damage[0].kind, k.flags) << k.roll << " " << k.critical;
    EXPECT_EQ((std::array<uint32_t, 3>{damage[0].target, damage[0].attacker, damage[0].knock}),
              (std::array<uint32_t, 3>{object, hero, 0}));
    // Tried once in each case, also when the roll failed.
    EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{object, hero, descriptor + 260}}));
  }
  EXPECT_EQ(rolls.back(), (std::pair<uint32_t, uint32_t>{hero, descriptor + 260}));
  // Objects with either bit are never damaged.
  damage.clear();
  for (const uint32_t bit : {0x800000u, 0x40000000u}) {
    Call<Thiscall, void(uint32_t, uint32_t, float)>(kPower77DealDamageAt, self, Object(1, 2, 3, bit), 1.0f);
  }
  EXPECT_TRUE(damage.empty());
  // The count has not grown, so the barred objects were turned away before the roll.
  EXPECT_EQ(rolls.size(), std::size(cases));
}

class Power77TrailTest : public Power77DashTest {
 protected:
  void SetUp() override {
    Power77DashTest::SetUp();
    // The byte that raises the trail: 73 x 0.25 = 18.25 above the hero's z of 30.
    memory::Store8(hero + 17, 73);
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                            float age) {
      EXPECT_EQ(age, 0.0f);
      emits.push_back({def, P77dOf(memory::Ref<Vec3f>(p)), P77dOf(memory::Ref<Vec3f>(v))});
    });
    // A fixed offset with three different components, so a mixed-up axis shows in the result; it
    // uses up no entry of instanceFloats.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [this](uint32_t s, uint32_t out) {
      EXPECT_EQ(s, self);
      memory::Ref<Vec3f>(out) = {0.5f, 0.25f, -0.5f};
    });
    // Returns a template id unlike the trail's, which lets the burst tests tell the two kinds of
    // particle apart.
    Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [this](uint32_t at) {
      grounds.push_back(P77dOf(memory::Ref<Vec3f>(at)));
      return 0x2C11E8u;
    });
  }
  void Trail() { Call<Thiscall, void(uint32_t)>(kPower77EmitTrailAt, self); }

  std::vector<P77Emitted> emits;
  std::vector<P77V> grounds;
};

TEST_F(Power77TrailTest, TheTrailRunsAheadInStepsUpToTheLastMoveAndAtLeastOnce) {
  // This byte makes EmitTrail return after the trail, before its first draw.
  memory::Store8(hero + 978, 1);  // no bursts
  // run goes 8, 12, 16, 20 after each particle: a last step of 20 stops at the fourth, and 20.5
  // needs a fifth. A last step of 0 gives one particle on either side of the 39-step border.
  const struct {
    int32_t since;
    float lastStep;
    size_t count;
  } cases[] = {{10, 0.0f, 1}, {39, 0.0f, 1}, {40, 0.0f, 1}, {50, 20.0f, 4}, {50, 20.5f, 5}, {5, 3.0f, 1}};
  for (const auto& k : cases) {
    emits.clear();
    state::GameTick = P().dashStartTick + k.since;
    P().lastStep = k.lastStep;
    Trail();
    ASSERT_EQ(emits.size(), k.count) << k.since << " " << k.lastStep;
    // S = 8 along x, V = 4; the start 2 V ahead, raised by 73 x 0.25; the run starts at 4.
    for (size_t e = 0; e < emits.size(); ++e) {
      EXPECT_EQ(emits[e].def, 0x44EDC0u);
      EXPECT_EQ(emits[e].at, (P77V{22.0f + 4.0f * float(e), 20.0f, 48.25f}));
      EXPECT_EQ(emits[e].velocity, (P77V{0.5f, 0.0f, 0.0f}));
    }
  }
  EXPECT_TRUE(instanceFloats.empty());
}

// Each case resets the seed, so the count before thinning is the same and only time, speed and
// chance differ.
TEST_F(Power77TrailTest, BurstsOfGroundParticlesThinOutWithTheSpeed) {
  // Seed 0: the next state's high half 0x3C6E, mod 30 is 20, so 28 particles before thinning.
  const struct {
    // Speed 6 is not under the middle bound and keeps all 28; 5 gives 28 / 5 = 5 and 1 gives 28 /
    // 8 = 3. From step 40 on, a speed of exactly 4 gives none. A draw equal to the chance of 0.5
    // starts no burst.
    int32_t since;
    float speed;
    float chance;
    int32_t count;  // -1: no burst draws beyond the chance
  } cases[] = {{10, 8.0f, 0.25f, 28},  {10, 6.0f, 0.25f, 28}, {10, 5.0f, 0.25f, 5}, {10, 1.0f, 0.25f, 3},
               {10, 8.0f, 0.5f, -1},   {40, 4.0f, 0.25f, 0},  {40, 4.5f, 0.25f, 5}, {39, 1.0f, 0.25f, 3}};
  for (const auto& k : cases) {
    emits.clear();
    grounds.clear();
    P().base.random = 0;
    P().speed = k.speed;
    // Holds the trail to one particle, so the emissions after the first belong to the burst.
    P().lastStep = 0.0f;
    state::GameTick = P().dashStartTick + k.since;
    instanceFloats = {k.chance};
    // One draw per expected particle follows the chance draw; the list is empty afterwards only if
    // the code drew just that many.
    for (int32_t i = 0; i < std::max(k.count, 0); ++i) instanceFloats.push_back(0.5f);
    Trail();
    EXPECT_TRUE(instanceFloats.empty()) << k.since << " " << k.speed;
    // From seed 0 the next state is the added constant itself. It stays 0 if the chance fails, yet
    // advances in the case that is then dropped for its speed.
    EXPECT_EQ(P().base.random, k.count < 0 ? 0u : 1013904223u);
    const size_t n = size_t(std::max(k.count, 0));
    ASSERT_EQ(emits.size(), 1 + n) << k.since << " " << k.speed;
    EXPECT_EQ(grounds.size(), n);
    for (size_t e = 1; e < emits.size(); ++e) {
      // The owner's position plus (0.5, 0.25, -0.5) x 0.5 x 8.
      EXPECT_EQ(grounds[e - 1], (P77V{12.0f, 21.0f, 28.0f}));
      EXPECT_EQ(emits[e].def, 0x2C11E8u);
      EXPECT_EQ(emits[e].at, (P77V{12.0f, 21.0f, 28.0f}));
      EXPECT_EQ(emits[e].velocity, (P77V{0.5f, 0.0f, 0.0f}));
    }
  }
  // The variant form has no burst and draws nothing.
  memory::Store8(hero + 978, 1);
  // With no draws supplied, this covers the path that leaves before the chance is drawn.
  instanceFloats.clear();
  Trail();
}

}  // namespace
}  // namespace powers
