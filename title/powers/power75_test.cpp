/*
 * Runs the power's instance against fake guest routines that record their arguments, and checks
 * phases, particles, pulses and timing by exact numbers. The fixture plants the stat, the owner's
 * fields and one target. Each test then creates an instance, sets the global tick by hand and
 * steps it through its guest table or calls Spray and DamagePulse by address. The recording
 * vectors last for a whole test, so a test clears them where it counts afresh. Random draws have
 * to be queued before each spraying step, 80 at a time.
 */
#include "title/powers/power75.h"

#include <array>
#include <tuple>
#include <vector>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeading;
using power_testing::kObjList;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

struct P75Play {
  uint32_t alt, name;
  int32_t mode;
  float blend;
  uint32_t flags;
  bool operator==(const P75Play&) const = default;
};
// Holds copies of the vectors, since the addresses passed to the emitter point into a stack frame
// that is gone once Spray returns.
struct P75Emit {
  uint32_t def;
  Vec3f position, velocity;
  float preAge;
};
// Exact comparison works because the planted inputs are sums of powers of two, which floats hold
// without rounding.
bool P75Same(const Vec3f& a, const Vec3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The fakes check the arguments that stay the same in every test and record those that vary. The
// drain and release answers are fixed, so the button counts as up throughout and energy never runs
// out.
class Power75Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantU32(kPowerInstanceVtable + 4, PowerTestEntry(50));
    // Twelve times the reach factor of 2 gives the 24.
    SetStat(0x69B92, 12.0f);  // reach 24, under the cap
    memory::Store32(hero + kObjHeading, 0x2468);
    // The track count; less two, it gives the channel 3 expected later.
    memory::Store8(hero + 168, 5);
    memory::Store32(hero + kObjList, MakeVtable({0, 0, 0x10538A}));
    // Lies (3, 4, 0) away from the hero at (10, 20, 30), which the knock vector checks build on.
    target = MakeObject(13.0f, 24.0f, 30.0f);
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          plays.push_back({alt, name, mode, blend, flags});
          // The handle is derived from the plain name, so a test can tell which play filled the
          // animation field.
          memory::Store32(out, name + 0x100000);
          // The length of every animation here: a timed play on tick 2000 ends on 2030.
          return 30;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t player, uint32_t clip,
                                                                                float blend, uint32_t flags) {
      EXPECT_EQ(player, hero + 164);
      EXPECT_EQ(blend, kPower75Blend());
      EXPECT_EQ(flags, 0x3801u);
      pushed.push_back(clip);
      return 0u;
    });
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t channel, float rate,
                                                                          uint32_t zero) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(rate, kPower75ChannelRate());
      EXPECT_EQ(zero, 0u);
      channels.push_back(channel);
    });
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t comp) { resets.push_back(comp); });
    Fake<Thiscall, uint8_t(uint32_t, uint8_t)>(0x6A69A, [this](uint32_t self, uint8_t first) {
      EXPECT_EQ(self, instance);
      EXPECT_EQ(first, 0);
      drainTicks.push_back(state::GameTick);
      // Nonzero means the drain succeeded, so in these tests it is the release that closes the
      // spray.
      return uint8_t(1);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t st) {
      EXPECT_EQ(st, hero + 1732);
      return uint8_t(1);  // the button is up from the start
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 8);
      memory::Ref<Vec3f>(out) = {7.0f, 8.0f, 9.0f};
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<Vec3f>(out) = {0.5f, 0.25f, 0.125f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<Vec3f>(out) = {2.0f, 4.0f, 0.5f};
      return out;
    });
    // Halving stands in for the length division.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      // The input is copied before the output is written, so the result holds even if both are the
      // same address.
      const Vec3f a = memory::Ref<Vec3f>(v);
      memory::Ref<Vec3f>(out) = {a.x / 2, a.y / 2, a.z / 2};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                            float age) {
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), age});
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      // The mask is read at the moment of the push, while the caller's frame still holds it.
      EXPECT_EQ(memory::Load32(m), 0x800300u);
      EXPECT_EQ(memory::Load32(m + 4), 0x2Cu);
      ++pushes;
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t low,
                        uint32_t high, uint32_t list, uint32_t filter, float f1, uint32_t w2, uint32_t w3,
                        uint32_t w4) {
          EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{10.0f, 20.0f, 30.0f}));
          EXPECT_EQ(heading, 0x2468u);
          EXPECT_EQ(wedge, kPower75SectorAngle());
          EXPECT_EQ((std::array<uint32_t, 6>{low, high, filter, w2, w3, w4}), (std::array<uint32_t, 6>{0, 0x12, 0, 0, 0, 0}));
          EXPECT_EQ(f1, 0.0f);
          // One push more than pops means that the query runs while the mask is in force.
          EXPECT_EQ(pushes, pops + 1);
          radii.push_back(radius);
          FillHits(list, {target});
          // Kept so that the lists released later can be matched with the lists that were filled.
          heads.push_back(list);
        });
    point = Alloc(12);
  }
  // Follows the 32-byte slots of the name table: 0 and 1 are the start pair, 2 and 3 the pose
  // pair, 4 the layer.
  static uint32_t Name(int k) { return kPower75AnimationNames + 32 * uint32_t(k); }
  uint32_t Create() {
    // The heading 0x1234 differs from the hero's 0x2468 on purpose of the ray check: a query that
    // used the creation heading would not match there.
    instance = Power75::CreateInstance(c, descriptor, 3, hero, point, 0x1234);
    return instance;
  }
  void Update() {
    // Goes through the instance's table, the entry at byte 12, so the table's wiring is tested
    // along with the routine. The arguments 1 to 4 are arbitrary, as Update ignores them.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        memory::Load32(memory::Load32(instance) + 12), instance, 1, 2, 3, 4);
  }
  void Pulse(uint8_t forced) { Call<Thiscall, void(uint32_t, uint8_t)>(kPower75InstanceDamagePulseAt, instance, forced); }
  Power75Instance& P() { return memory::Ref<Power75Instance>(instance); }
  void Draws(size_t n) {
    // Even draws become k and odd draws h, so every particle of a step gets the same velocity and
    // one expected value serves for all 40.
    for (size_t k = 0; k < n; ++k) instanceFloats.push_back(k % 2 ? 0.25f : 0.75f);  // k 0.5, h -0.5
  }

  uint32_t instance = 0, point = 0, target = 0, pushes = 0, pops = 0;
  std::vector<P75Play> plays;
  std::vector<uint32_t> pushed, resets, heads;
  std::vector<int32_t> channels, drainTicks;
  std::vector<P75Emit> emits;
  std::vector<float> radii;
};

TEST_F(Power75Test, StartThenPoseWithLayerAndAForcedPulse) {
  // With no memory to be had, creation must return 0.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
  failAllocations = false;
  ASSERT_NE(Create(), 0u);
  EXPECT_EQ(allocated.back(), 64u);
  EXPECT_EQ(P().base.kind, 4);
  EXPECT_EQ(P().endTick, 2030);
  EXPECT_EQ(plays, (std::vector<P75Play>{{Name(0), Name(1), 1, kPower75Blend(), 0x802}}));
  // Two ticks before endTick nothing may happen; the change belongs to 2029 alone.
  state::GameTick = 2028;
  Update();
  EXPECT_EQ(plays.size(), 1u);
  state::GameTick = 2029;
  Update();
  EXPECT_EQ(plays.back(), (P75Play{Name(2), Name(3), 1, kPower75Blend(), 0x803}));
  EXPECT_EQ(P().animation, Name(3) + 0x100000);
  // Unchanged, because the pose is played untimed.
  EXPECT_EQ(P().endTick, 2030);
  EXPECT_EQ(pushed, std::vector<uint32_t>{Name(4) + 0x100000});
  EXPECT_EQ(channels, std::vector<int32_t>{3});
  EXPECT_EQ(damage.size(), 1u);  // forced on a tick that is no multiple of 10
  EXPECT_EQ(P().phase, 1);
  // With the variant form no layer and no channel; the destructor then finds none to reset.
  memory::Store8(hero + 978, 1);
  Create();
  // The second instance was created on tick 2029, so its endTick is 2059 and its change falls on
  // 2058.
  state::GameTick = 2058;
  Update();
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(pushed.size(), 1u);
  EXPECT_EQ(channels.size(), 1u);
  // The first table entry is the deleting destructor, and flag 1 makes it free the memory as well.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 1);
  EXPECT_TRUE(resets.empty());
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{instance});
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

TEST_F(Power75Test, SprayEmitsFortyOfTheSecondTemplateAndTwentyOfTheFirst) {
  Create();
  // The three stats cover the plain case, the cap and the minimum: 12 gives 24 - 5 = 19, 40 gives
  // 80, held to 60, - 5 = 55, and 7 gives 14 - 5 = 9, raised to 10.
  for (const auto& [stat, speed] : {std::pair{12.0f, 19.0f}, std::pair{40.0f, 55.0f}, std::pair{7.0f, 10.0f}}) {
    SetStat(0x69B92, stat);  // reach 24, the cap 60, and 14 under the minimum speed
    emits.clear();
    Draws(80);
    Call<Thiscall, void(uint32_t)>(kPower75InstanceSprayAt, instance);
    // An empty queue shows that a call takes exactly two draws per particle.
    EXPECT_TRUE(instanceFloats.empty());
    ASSERT_EQ(emits.size(), 60u);
    // v = (0.5 x side.x, 0.5 x side.y, -0.5), halved, x 3, plus forward x speed.
    const Vec3f velocity{0.375f + 2.0f * speed, 0.1875f + 4.0f * speed, -0.75f + 0.5f * speed};
    size_t at = 0;
    for (int i = 0; i < 40; ++i) {
      // On odd rounds the first template comes ahead of the second, so the index steps past it
      // before the shared checks.
      if (i & 1) EXPECT_EQ(emits[at++].def, kPower75SprayDefA);
      EXPECT_EQ(emits[at].def, kPower75SprayDefB);
      EXPECT_TRUE(P75Same(emits[at].position, Vec3f{7.0f, 8.0f, 9.0f}));
      EXPECT_TRUE(P75Same(emits[at].velocity, velocity)) << i;
      EXPECT_EQ(emits[at].preAge, 0.0f);
      ++at;
    }
  }
}

TEST_F(Power75Test, PulsesLandOnTensAndSkipTheProcOnSixties) {
  Create();
  // 2040 is 34 x 60, so it hits without a proc whether forced or not. 2031 hits only when forced,
  // and 2010 and 2050 are multiples of ten but not of sixty.
  const struct {
    int32_t tick;
    uint8_t forced;
    bool hits, proc;
  } cases[] = {{2010, 0, true, true}, {2031, 0, false, false}, {2031, 1, true, true},
               {2050, 0, true, true}, {2040, 0, true, false},  {2040, 1, true, false}};
  for (const auto& k : cases) {
    damage.clear();
    procs.clear();
    state::GameTick = k.tick;
    Pulse(k.forced);
    ASSERT_EQ(damage.size(), k.hits ? 1u : 0u) << k.tick;
    EXPECT_EQ(procs.size(), k.proc ? 1u : 0u) << k.tick;
    if (!k.hits) continue;
    if (k.proc) EXPECT_EQ(procs[0], (std::vector<uint32_t>{target, hero, descriptor + 260}));
    EXPECT_EQ(damage[0].target, target);
    EXPECT_EQ(damage[0].minimum, 1.0f);  // 8 x 0.5 x 0.25
    EXPECT_EQ(damage[0].maximum, 1.0f);
    EXPECT_EQ(damage[0].kind, 0x08400000u);
    // Away from the hero (3, 4, 0), halved, times level 3 x 1.5.
    EXPECT_TRUE(P75Same(damage[0].knockVector, Vec3f{6.75f, 9.0f, 0.0f}));
  }
  // Five of the six cases cast a ray; the unforced pulse on 2031 returns before the query.
  EXPECT_EQ(radii, std::vector<float>(5, 24.0f));
  // Each filled list has to be released once, in the same order.
  EXPECT_EQ(released, heads);
  EXPECT_EQ(pops, 5u);
  // Forty times 2 is 80, over the cap of 60. The pulse is forced, so the tick left by the last
  // case does not matter.
  SetStat(0x69B92, 40.0f);
  Pulse(1);
  EXPECT_EQ(radii.back(), kPower75ReachCap());
}

TEST_F(Power75Test, ReleaseIsSeenFromTheSixtyFirstStepAndEnergyChargesFromTheSixtieth) {
  Create();
  // A component of the type the reset looks for, put in the hero's list, so that closing the spray
  // has something to reset.
  const uint32_t channel = Alloc(8);
  memory::Store32(channel, 0x5A5A0);
  typeOfVtable[0x5A5A0] = 0x1DDF4C;
  lists[hero + kObjList].push_back(channel);
  // This update only changes the phase and does not spray, so it needs no draws and the count
  // stays 0.
  state::GameTick = 2029;
  Update();
  for (int step = 1; step <= 60; ++step) {
    // The steps run on ticks 2030 to 2089, so step 60 falls on 2089, the charge tick checked
    // below.
    state::GameTick = 2029 + step;
    Draws(80);
    Update();
  }
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(P().sprayCount, 60);
  EXPECT_EQ(P().base.lastChargeTick, 2089);
  // The button has been up all along, yet no free step called the drain or closed the spray.
  EXPECT_TRUE(drainTicks.empty());
  state::GameTick = 2090;
  Draws(80);
  Update();
  // The drain is called once even though this same step closes on the release.
  EXPECT_EQ(drainTicks, std::vector<int32_t>{2090});
  EXPECT_EQ(resets, std::vector<uint32_t>{channel});
  EXPECT_EQ(plays.back(), (P75Play{Name(2), Name(3), 0, kPower75CloseBlend(), 0x802}));
  // The closing play is timed: 2090 + 30.
  EXPECT_EQ(P().endTick, 2120);
  EXPECT_EQ(P().phase, 2);
  // The spray goes on through the closing animation, with no pulses; the power ends on its last tick.
  damage.clear();
  emits.clear();
  // These 29 steps include 2100 and 2110, where phase 1 would have pulsed, so the empty damage
  // list checked after them means something.
  for (int32_t t = 2091; t <= 2119; ++t) {
    state::GameTick = t;
    Draws(80);
    Update();
  }
  EXPECT_EQ(emits.size(), 29u * 60u);
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2120;
  // No draws are queued, since the ending step does not spray; the unchanged emit count confirms
  // it.
  Update();
  EXPECT_EQ(endCalls, std::vector<uint32_t>{instance});
  EXPECT_EQ(emits.size(), 29u * 60u);
}

}  // namespace
}  // namespace powers
