/*
 * Runs the guest routines of power 54 by address and checks the instance, swarm and projectile
 * records they leave in guest memory. SetUp plants the float constants and stats those routines
 * read and replaces their callees with fakes that check arguments or record calls, so expected
 * values in the tests follow from its numbers. The tests cover the throw (state 0), the
 * projectile's flight (state 1) and the swarm (state 2). They often write the state and record
 * pointers by hand, which lets one stage run without the ones before it.
 */
#include "title/powers/power_classes.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// The flag lives at a fixed guest address, not in the instance: creation sets it to 1, destruction
// returns it to 0, and the use query refuses while it is 1.
constexpr uint32_t kRunningByte = 0x44CE48;

class Power54Test : public PowerClassFixture {
 protected:
  // The base SetUp goes first because the hero and descriptor that the fakes below compare against
  // belong to it.
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The left column holds the addresses the routines read. Changing a value shifts expectations
    // further down: 0.625 at 0x1B4788 returns as the pulse sound's volume, and 0.75 at 0x1BE6BC as
    // the marker time.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B4A20, 0.125f}, {0x1B47B0, 0.5f}, {0x1BE6BC, 0.75f}, {0x1B49F4, 1.0f}, {0x1B4994, 0.5f},
             {0x1B4948, 30.0f}, {0x1B49FC, 2.0f}, {0x1B47FC, 9.0f}, {0x1B4990, 0.5f}, {0x1B3D70, 1.0f},
             {0x1B83D0, 0.5f}, {0x1B479C, 0.25f}, {0x1B4FE8, 2.0f}, {0x1B3D48, 1.0f}, {0x1B4788, 0.625f}})
      PlantF32(at, v);
    PlantU32(kPower54InstanceVtable + 4, PowerTestEntry(50));
    SetStat(0x69B92, 12.0f);  // range 6, pulses end above 3
    // 8 times the 30 planted at 0x1B4948 gives 240; the strike test sees 210 arrive at the swarm
    // instead.
    SetStat(0x934CC, 8.0f);   // attack 240 steps, capped
    SetStat(0x9338C, 0.5f);
    // This is the stagger chance that the damage test compares its rolls with.
    SetStat(0x93454, 0.4f);
    // The clip goes back through the out address while 30 is the return value; the marker fakes
    // then expect 0xA111 as their clip.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [](uint32_t, uint32_t alt, uint32_t name, int32_t mode, float, uint32_t flags, uint32_t out) {
          EXPECT_EQ(alt, 0x1BE4BCu);
          EXPECT_EQ(name, 0x1BE6C0u);
          EXPECT_EQ(mode, 0);
          EXPECT_EQ(flags, 0x802u);
          memory::Store32(out, 0xA111);
          return 30;
        });
    // Keeps the requested time for the tests to compare; the returned 0x401 ends up in the
    // instance's marker field.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t) {
      EXPECT_EQ(clip, 0xA111u);
      markerTime = t;
      return 0x401u;
    });
    // Answers yes on every call, so a refusal in the use test can only come from the running byte.
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(0x69D94, [this](uint32_t self, uint32_t h, int32_t level) {
      EXPECT_EQ(self, descriptor);
      EXPECT_EQ(h, hero);
      EXPECT_EQ(level, 4);
      return uint8_t(1);
    });
    // Swarms and projectiles are both handed over here, so one list shows what the power let go
    // of.
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0xE5AB8, [this](float x, float, float, uint32_t, float reach, float width, uint32_t,
                                                uint32_t category, uint32_t list, uint32_t, uint32_t, uint32_t last) {
      casts.push_back({x, reach, width});
      EXPECT_EQ(category, 16u);
      EXPECT_EQ(last, 0u);
      // The cast reports exactly what a test put in hits, in that order, which decides who is
      // examined first.
      FillHits(list, hits);
    });
    // The result carries its argument: the 0x7002 seen in the throw test means a call with 2.
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [](int32_t hero) { return 0x7000u + uint32_t(hero); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t,
                                                                           float) {
      emits.push_back({def, memory::Ref<Vec3f>(p)});
    });
    // Cosine is 1 and sine 0 whatever the angle, so all points of a ring of one size coincide.
    // Tests built on this pair can check counts and single positions, but not the shape of a ring.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(name, descriptor + 260) << "the power's name";
      return uint8_t(0);
    });
    // Adds the axis distances, which keeps sums easy: (50, 60, 72.5) is 2.5 away from (50, 60,
    // 70), while (200, 0, 0) is 280 away.
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x11343, [](uint32_t a, uint32_t b) {
      const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
      return double(std::abs(p.x - q.x) + std::abs(p.y - q.y) + std::abs(p.z - q.z));
    });
    target = MakeObject(50.0f, 60.0f, 70.0f);
    memory::StoreF32(target + power_testing::kObjHeight, 4.0f);
    memory::StoreF32(target + power_testing::kObjRadius, 1.0f);
  }
  // Calls the creation routine directly without asking the use query, so a test can make a second
  // instance while the running byte is still 1.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xA56B7, descriptor, 4, hero, 1, 2);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xA5705, p, 1, 2, 3, 4); }
  Power54Instance& P(uint32_t at) { return memory::Ref<Power54Instance>(at); }
  // A swarm record with members at the given points.
  uint32_t MakeSwarm(const std::vector<Vec3f>& members) {
    // The swarm holds pointers to separately allocated member records whose position sits at
    // offset 0. An empty list gives a swarm with count 0, enough where only its address matters.
    const uint32_t s = Alloc(kSwarmSize);
    for (size_t k = 0; k < members.size(); ++k) {
      const uint32_t m = Alloc(44);
      memory::Ref<Vec3f>(m) = members[k];
      memory::Store32(s + kSwarmMembers + 4 * uint32_t(k), m);
    }
    memory::Store32(s + kSwarmCount, uint32_t(members.size()));
    return s;
  }
  struct Emit54 {
    uint32_t def;
    Vec3f at;
  };
  uint32_t target = 0;
  float markerTime = 0.0f;
  std::vector<uint32_t> hits, retired;
  std::vector<std::vector<float>> casts;
  std::vector<Emit54> emits;
};

TEST_F(Power54Test, OneUseAtATime) {
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(0xA408F, descriptor, hero, 4)), 1);
  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(allocated, std::vector<uint32_t>{132});
  EXPECT_EQ(memory::Load8(kRunningByte), 1);
  // Same hero and level as the first query; the one thing that changed in between is that an
  // instance exists.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(0xA408F, descriptor, hero, 4)), 0);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xA4E10, descriptor, 0)), 1);
  EXPECT_EQ(P(p).base.vtable, kPower54InstanceVtable);
  EXPECT_EQ(P(p).animation, 0xA111u);
  EXPECT_EQ(P(p).marker, 0x401u);
  EXPECT_EQ(markerTime, 0.75f);
  EXPECT_EQ(P(p).pulseSize, 1.0f);
  EXPECT_EQ(P(p).range, 6.0f);
  EXPECT_EQ(P(p).state, 0);
  const uint32_t swarm = MakeSwarm({});
  // Plants a swarm in the instance's swarm field. Destruction hands it to the retire routine and
  // frees only the instance, as the two lists below show.
  memory::Store32(p + 76, swarm);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xA56E9, p, 1);
  EXPECT_EQ(memory::Load8(kRunningByte), 0);
  EXPECT_EQ(retired, std::vector<uint32_t>{swarm});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xA4E10, descriptor, 0)), 0);
  // This hero byte moves the marker from 0.75 to 0.5 of the planted times.
  memory::Store8(hero + 978, 1);
  Create();
  EXPECT_EQ(markerTime, 0.5f);
}

TEST_F(Power54Test, AStrikeMakesTheSwarmWithACappedAttackTimeAndTheFirstEligibleTarget) {
  const uint32_t p = Create();
  const uint32_t projectile = MakeObject(5.0f, 6.0f, 7.0f);
  const uint32_t record = Alloc(32);
  // The strike is signalled through this record: with its bytes 20 and 21 still 0, the first
  // update goes on tracking the projectile.
  memory::Store32(projectile + 88, record);
  memory::Store16(projectile + 180, 3);
  memory::Store32(p + 84, projectile);
  P(p).state = 1;
  // These three globals supply the swarm's starting point, deliberately different from the
  // projectile's (5, 6, 7) so the two can't be confused.
  PlantF32(0x44668C, 100.0f);
  PlantF32(0x446690, 200.0f);
  PlantF32(0x446694, 300.0f);
  const uint32_t shielded = MakeObject(), hidden = MakeObject(), plain = MakeObject();
  memory::Store32(shielded + power_testing::kObjStateHigh, 0x80);
  memory::Store32(hidden + power_testing::kObjStateLow, 0x200);
  // Order matters: a null entry, one object excluded by a high state bit and one by a low state
  // bit come before plain. The later target is eligible too, so picking plain proves that the
  // first match wins.
  hits = {0, shielded, hidden, plain, target};
  std::vector<std::vector<uint32_t>> swarms;
  // Returns self as a constructor does, so the instance's swarm field receives a nonzero address.
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, int32_t, int32_t)>(
      0xA4286, [&](uint32_t self, float x, float y, float z, uint32_t t, uint32_t goal, int32_t max, int32_t attack) {
        swarms.push_back({uint32_t(x), uint32_t(y), uint32_t(z), t, goal, uint32_t(max), uint32_t(attack)});
        return self;
      });
  Update(p);  // not struck yet
  EXPECT_TRUE(swarms.empty());
  // The strike point follows the projectile even before it hits anything.
  EXPECT_EQ(P(p).strike.x, 5.0f);
  memory::Store8(record + 20, 1);
  memory::Store8(record + 21, 1);
  Update(p);
  ASSERT_EQ(swarms.size(), 1u);
  // The goal is passed as an address inside the instance, p + 112, not as a copied point. The last
  // number is the capped attack time, 210 instead of 240.
  EXPECT_EQ(swarms[0], (std::vector<uint32_t>{100, 200, 300, plain, p + 112, 40, 210}));
  EXPECT_EQ(allocated.back(), 544u);
  EXPECT_EQ(P(p).target, plain);
  EXPECT_EQ(P(p).struck, 1);
  EXPECT_EQ(retired, std::vector<uint32_t>{projectile});
  EXPECT_EQ(P(p).projectile, 0u);
  EXPECT_NE(P(p).swarm, 0u);
  EXPECT_EQ(P(p).state, 2);
  EXPECT_EQ(P(p).limit, 600);
  EXPECT_EQ(P(p).updates, 0);
  EXPECT_EQ(casts[0], (std::vector<float>{5.0f, 12.0f, 9.0f}));
  // A projectile that is gone ends the power.
  const uint32_t q = Create();
  // State 1 with a projectile field of 0 is how a vanished projectile looks to the update.
  P(q).state = 1;
  Update(q);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{q});
}

TEST_F(Power54Test, AtMostSevenPulsesAndTheSwarmEndsThePowerWhenGone) {
  const uint32_t p = Create();
  const uint32_t swarm = MakeSwarm({{0.0f, 0.0f, 0.0f}});
  memory::Store32(p + 76, swarm);
  P(p).state = 2;
  P(p).limit = 600;
  P(p).strike = {1.0f, 2.0f, 3.0f};
  // 2001 is not a multiple of 15, so these updates don't fall on a damage tick.
  state::GameTick = 2001;
  // Forty updates are more than seven pulses need; the count has to stay at 7 afterwards.
  for (int k = 0; k < 40; ++k) Update(p);
  EXPECT_EQ(P(p).pulses, 7);
  size_t flashes = 0, rings = 0;
  for (const Emit54& e : emits) {
    if (e.def == 0x44CEA8) ++flashes;
    if (e.def == 0x44CE50) ++rings;
  }
  // 7 pulses times 3 sizes; with range 6 the sizes stop after 3.
  EXPECT_EQ(flashes, 21u);
  EXPECT_EQ(rings, 21u * 66u);  // sizes 1, 2 and 3 per pulse, 66 angles from 0 to 65000
  EXPECT_EQ(soundsAt.size(), 7u);
  EXPECT_EQ(soundsAt[0].item, 0x1BE5CCu + 0x100000);
  EXPECT_EQ(soundsAt[0].volume, 0.625f);
  EXPECT_EQ(emits[0].at.x, 1.0f);
  // The strike point (1, 2, 3) plus radius 1 times the faked sine 0 and cosine 1 gives x = 1 and y
  // = 3.
  EXPECT_EQ(emits[0].at.y, 3.0f);  // radius 1 along the cosine
  EXPECT_TRUE(endCalls.empty());
  memory::Store32(p + 76, 0);
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power54Test, DamageFallsOnTicksDivisibleByFifteenWhileAMemberIsNear) {
  const uint32_t p = Create();
  // Only the second member is near the target, so one close member is enough to cause damage.
  const uint32_t swarm = MakeSwarm({{200.0f, 0.0f, 0.0f}, {50.0f, 60.0f, 72.5f}});
  memory::Store32(swarm + kSwarmTarget, target);
  memory::Store32(p + 76, swarm);
  memory::Store32(p + 80, target);
  P(p).state = 2;
  P(p).limit = 600;
  // Starting with all seven pulses spent keeps pulses out of this test.
  P(p).pulses = 7;
  instanceFloats = {0.5f, 0.1f, 0.4f};  // a roll below the stagger chance (0.4) staggers, one at it does not
  // 2010, 2025 and 2040 divide by 15 and the other three ticks don't, which makes three hits, each
  // using up one roll.
  for (int32_t tick : {2009, 2010, 2011, 2025, 2039, 2040}) {
    state::GameTick = tick;
    Update(p);
  }
  ASSERT_EQ(damage.size(), 3u);
  EXPECT_EQ(damage[0].target, target);
  EXPECT_EQ(damage[0].attacker, hero);
  EXPECT_EQ(damage[0].minimum, 4.0f);  // 8 x 0.25 x 2
  EXPECT_EQ(damage[0].maximum, 6.0f);
  EXPECT_EQ(damage[0].kind, 0x08000020u);
  // Only the second roll, 0.1, lies below 0.4, and it adds bit 0x800 to the kind. The third roll
  // equals the chance and leaves the bit clear.
  EXPECT_EQ(damage[1].kind, 0x08000820u);
  EXPECT_EQ(damage[2].kind, 0x08000020u);
  EXPECT_EQ(damage[0].knock, 0u);
  // No member near: no damage.
  memory::Ref<Vec3f>(memory::Load32(swarm + kSwarmMembers + 4)) = {0.0f, 0.0f, 0.0f};
  // 2055 is again a multiple of 15, so the missing damage is due to distance and not to the tick.
  state::GameTick = 2055;
  Update(p);
  EXPECT_EQ(damage.size(), 3u);
  // The last member leaving for good ends the power.
  Power54SwarmMember& last = memory::Ref<Power54SwarmMember>(memory::Load32(swarm + kSwarmMembers + 4));
  // State 2 alone doesn't count as gone: with timer 0 the power goes on, and it ends once the
  // timer is below 0.
  last.state = 2;
  last.timer = 0;
  Update(p);
  EXPECT_TRUE(endCalls.empty());
  last.timer = -1;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power54Test, SwarmTargetQueriesAndVectorLength) {
  const uint32_t swarm = MakeSwarm({});
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xA3AB8, swarm)), 1);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xA3AE9, swarm, target);
  EXPECT_EQ(memory::Load32(swarm + kSwarmTarget), target);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xA3AB8, swarm)), 0);
  // A target that is set but carries this state bit gives the same answer as having no target at
  // all.
  memory::Store32(target + power_testing::kObjStateLow, 0x800000);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xA3AB8, swarm)), 1);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xA3A99, swarm)), 0);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xA45CA, MakeSwarm({{0.0f, 0.0f, 0.0f}}))), 0);
  // Writes the unit vector of (3, 4, 0) both in place and to the out address, so either may be
  // read by the routine under test.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t out) {
    memory::Ref<Vec3f>(self) = {0.6f, 0.8f, 0.0f};
    memory::Ref<Vec3f>(out) = {0.6f, 0.8f, 0.0f};
    return out;
  });
  const uint32_t v = Alloc(12);
  memory::Ref<Vec3f>(v) = {3.0f, 4.0f, 0.0f};
  Call<Cdecl, void(uint32_t, float)>(0xA3A56, v, 10.0f);
  // The product is formed in double and then narrowed, matching the routine's rounding.
  EXPECT_EQ(memory::Ref<Vec3f>(v).x, float(0.6f * 10.0));
  EXPECT_EQ(memory::Ref<Vec3f>(v).y, 8.0f);
}

TEST_F(Power54Test, AtTheMarkerTheHeroThrowsTheProjectileFromItsHand) {
  const uint32_t p = Create();
  PlantU32(kPower54InstanceVtable + 4 * 5, PowerTestEntry(80));
  int notified = 0;
  Fake<Thiscall, void(uint32_t)>(PowerTestEntry(80), [&](uint32_t self) {
    EXPECT_EQ(self, p);
    ++notified;
  });
  uint32_t fired = 1;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [&](uint32_t player, uint32_t clip,
                                                                             uint32_t handle, uint32_t) {
    EXPECT_EQ(player, hero + 164);
    EXPECT_EQ(clip, 0xA111u);
    EXPECT_EQ(handle, 0x401u);
    // 0 means the marker has been reached, so the flag is inverted here.
    return fired ? 0u : 1u;
  });
  memory::Store32(hero + power_testing::kObjHeading, 0x4000);
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [&](uint32_t model, float, float, float, int32_t heading, uint32_t pose, int32_t node, uint32_t point,
                   uint32_t, float) {
        EXPECT_EQ(model, 0x5150u);
        EXPECT_EQ(heading, 0x4000);
        EXPECT_EQ(pose, hero + 164);
        EXPECT_EQ(node, 0);
        memory::Ref<Vec3f>(point) = {1.5f, 2.5f, 3.5f};
      });
  const uint32_t e = MakeObject();
  const uint32_t record = Alloc(32);
  memory::Store32(e + 88, record);
  // All low eight bits are set so that the mask expectation shows which are cleared and which
  // survive.
  memory::Store32(e + power_testing::kObjStateHigh, 0xFF);
  memory::Store32(e + power_testing::kObjStateLow, 0x1234);
  const uint32_t motion = Alloc(16);
  memory::Store32(motion, MakeVtable({0, 0, 0, 0, PowerTestEntry(81), PowerTestEntry(82)}));
  const uint32_t velocity = Alloc(12);
  memory::Ref<Vec3f>(velocity) = {2.0f, 4.0f, 8.0f};
  Vec3f setBack{};
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(82), [&](uint32_t m) {
    EXPECT_EQ(m, motion);
    return velocity;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(81), [&](uint32_t m, uint32_t v) {
    EXPECT_EQ(m, motion);
    setBack = memory::Ref<Vec3f>(v);
  });
  memory::Store32(objectTable + 4 * 34, PowerTestEntry(83));
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(83), [&](uint32_t o) {
    EXPECT_EQ(o, e);
    return motion;
  });
  std::vector<uint32_t> headings;
  memory::Store32(objectTable + 4 * 2, PowerTestEntry(84));
  Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(84), [&](uint32_t o, int32_t h) {
    EXPECT_EQ(o, e);
    headings.push_back(uint32_t(h));
  });
  std::vector<uint32_t> made;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      0xE7010, [&](uint32_t block, uint32_t creator, uint32_t position, int32_t angle, uint32_t direction,
                   uint32_t itemA, uint32_t itemB, int32_t kind, uint32_t name) {
        const Vec3f at = memory::Ref<Vec3f>(position), dir = memory::Ref<Vec3f>(direction);
        made = {block, creator, uint32_t(at.x * 2), uint32_t(angle), uint32_t(dir.x), uint32_t(dir.y), itemA, itemB,
                uint32_t(kind), name};
        return e;
      });
  std::vector<uint32_t> linked;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [&](uint32_t o, uint32_t w) { linked = {o, w}; });
  std::vector<uint32_t> masks;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t low, uint32_t high) {
    masks = {o, low, high};
  });
  PlantF32(0x1B4A54, 3.0f);
  // Replaces the constant pair with values that fit a quarter turn, 0x4000, so the throw direction
  // must come out as (0, 1).
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x4000 ? 0.0 : 1.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x4000 ? 1.0 : 0.0; });
  // The first update runs before the marker and must create nothing; the second is the throw
  // itself.
  fired = 0;
  Update(p);
  EXPECT_TRUE(made.empty());
  fired = 1;
  Update(p);
  ASSERT_EQ(made.size(), 10u);
  EXPECT_EQ(allocated.back(), 208u);
  EXPECT_EQ(made[1], hero);
  // The x of the hand point was doubled before the cast to integer, so 1.5 is kept as 3.
  EXPECT_EQ(made[2], 3u);
  EXPECT_EQ(made[3], 0u);
  EXPECT_EQ(made[4], 0u);
  EXPECT_EQ(made[5], 1u);
  EXPECT_EQ(made[6], 0x1BE574u + 0x100000);
  EXPECT_EQ(made[7], 0x1BE564u + 0x100000);
  EXPECT_EQ(made[8], 50u);
  EXPECT_EQ(made[9], 0x1BE704u);
  EXPECT_EQ(P(p).projectile, e);
  EXPECT_EQ(headings, std::vector<uint32_t>{0x4000});
  // The projectile's own velocity (2, 4, 8) is multiplied by the planted 3, giving 6 and 24 here;
  // the same 3 is stored at the start of its record.
  EXPECT_EQ(setBack.x, 6.0f);
  EXPECT_EQ(setBack.z, 24.0f);
  EXPECT_EQ(memory::LoadF32(record), 3.0f);
  EXPECT_EQ(linked, (std::vector<uint32_t>{e, 0x41000000}));  // the scaled value 8.0
  // 0xFF without bits 1 to 4 is 0xE1, and setting 8 again gives 0xE9; the low word passes through
  // unchanged.
  EXPECT_EQ(masks, (std::vector<uint32_t>{e, 0x1234, 0xE9}));  // bits 1..4 cleared, then 8
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_EQ(P(p).state, 1);
  EXPECT_EQ(P(p).updates, 0);
  EXPECT_EQ(P(p).base.kind, 0);
  // One call over both updates, so the update before the marker made none.
  EXPECT_EQ(notified, 1);
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(soundsAt[0].item, 0x1BE6F0u + 0x100000);
  EXPECT_EQ(soundsAt[0].x, 1.5f);
  EXPECT_EQ(packs.back(), 0x7002u);
}

}  // namespace
}  // namespace powers
