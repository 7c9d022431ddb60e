/*
 * Drives an instance of power 78 tick by tick against faked guest functions and compares what it
 * asked of them with schedules worked out by hand. SetUp swaps the cone step, particle filling,
 * object query, sounds and animations for recorders that check their arguments and note calls,
 * often with their tick. Create builds the instance, and Update and RunTo feed it ticks. The
 * timing tests read the records back, while the particle tests call EmitAt, FillCone and ConePoint
 * one at a time with queued random numbers. Records pile up over a test, so a second Create needs
 * the tick rewound and the lists it checks cleared.
 */
#include "title/powers/power78.h"

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeading;
using power_testing::kObjList;
using power_testing::kObjPosition;
using power_testing::kObjRadius;
using power_testing::kObjStateHigh;
using power_testing::kObjStateLow;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

using P78V = std::array<float, 3>;
// Turns a guest vector into a std::array, so that whole points can be compared with one == and
// kept by value after the guest memory behind them changes.
P78V P78Of(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One call that started an animation. Both name addresses are kept, the alternate first, because
// the power passes the pair and leaves the choice between them to the callee.
struct P78Play {
  uint32_t alt, name;
  int32_t mode;
  float blend;
  uint32_t flags, out;
  bool operator==(const P78Play&) const = default;
};
// One timed component given to an object, with the tick it was given on, so that a single list
// comparison checks targets, order, durations and timing together.
struct P78Status {
  uint32_t object;
  float f;
  int32_t steps;
  uint32_t strength;
  int32_t tick;
  bool operator==(const P78Status&) const = default;
};

// Holds the fakes and their records for the whole power. The fakes compare against the instance
// member when they are called, so they follow whichever instance Create made last.
class Power78Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantU32(kPowerInstanceVtable + 4, PowerTestEntry(50));
    // With this value in the hero's low state word creation goes ahead; the first test stores
    // 0x800000 instead and gets 0. On a struck object the same value marks it as shielded.
    memory::Store32(hero + kObjStateLow, 0x100000);
    memory::Store32(hero + kObjHeading, 0x0400);
    memory::Store8(hero + 168, 6);
    memory::Store32(hero + kObjList, MakeVtable({0, 0, 0x10538A}));
    for (const uint32_t at : {0x93314u, 0x934A4u})
      Fake<Thiscall, float(uint32_t, int32_t)>(at, [this, at](uint32_t stats, int32_t level) {
        // The answer is looked up in stats_ at the time of the call, so values given to SetStat
        // after this point, or changed halfway through a test, take effect without faking the
        // entry again.
        EXPECT_EQ(stats, descriptor + 780);
        EXPECT_EQ(level, 3);
        return stats_[at];
      });
    SetStat(0x93314, 0.75f);  // the cone's angle
    SetStat(0x934A4, 2.5f);   // a = 150
    SetStat(0x934CC, 0.5f);   // b = 30
    SetStat(0x9338C, 0.25f);
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          plays.push_back({alt, name, mode, blend, flags, out});
          return animationLength;
        });
    Fake<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x9E9D6, [this](uint32_t s, uint32_t origin, uint32_t axis, uint32_t a, uint32_t b) {
          EXPECT_EQ((std::array<uint32_t, 5>{s, origin, axis, a, b}),
                    (std::array<uint32_t, 5>{instance, instance + 60, instance + 72, instance + 84, instance + 96}));
          // 7, 8, 9 is what the model node fake further down writes. Finding it here proves that
          // each update refreshes the cone's origin from the node before it steps the cone.
          EXPECT_EQ(P78Of(memory::Ref<Vec3f>(origin)), (P78V{7.0f, 8.0f, 9.0f}));
          // The step is expected to leave the cone's radius in the instance. The object query then
          // has to use 20 x 1.5 = 30, so the tests' distances are measured against 30, not 20.
          memory::StoreF32(instance + 124, 20.0f);
          cones.push_back(state::GameTick);
          // The share by which the cone is open. The update stores it in coneOpen, where a later
          // test finds 0.5.
          return 0.5f;
        });
    // Filling is only recorded here, so the timing tests need no random numbers for particles. The
    // real method is tested further down by a direct call that goes past this entry.
    Fake<Thiscall, void(uint32_t)>(kPower78FillConeAt, [this](uint32_t s) {
      EXPECT_EQ(s, instance);
      fills.push_back(state::GameTick);
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                        uint32_t out, uint32_t dir, float scale) {
          EXPECT_EQ(model, 0x5150u);
          EXPECT_EQ((P78V{x, y, z}), (P78V{10.0f, 20.0f, 30.0f}));
          // The heading must be the hero's own 0x0400. Update is handed 4 as its heading, so using
          // the argument in place of the hero's field would fail here and in the query below.
          EXPECT_EQ(heading, 0x0400);
          EXPECT_EQ(pose, hero + 164);
          EXPECT_EQ(node, 8);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<Vec3f>(out) = {7.0f, 8.0f, 9.0f};
        });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back({memory::Load32(m), memory::Load32(m + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(
        0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t low,
                        uint32_t high, uint32_t list, uint32_t filter, float corridor, uint32_t front) {
          EXPECT_EQ((P78V{x, y, z}), (P78V{10.0f, 20.0f, 30.0f}));
          EXPECT_EQ(heading, 0x0400u);
          EXPECT_EQ(radius, 30.0f);  // 20 x 1.5
          EXPECT_EQ(wedge, 0.75f);
          EXPECT_EQ((std::array<uint32_t, 4>{low, high, filter, front}), (std::array<uint32_t, 4>{0x400, 0x12, 0, 1}));
          EXPECT_EQ(corridor, 0.0f);
          // Exactly one mask may be on the stack during the query: each push comes before its
          // query and is popped before the next one. A missing pop would show up on the following
          // query.
          EXPECT_EQ(masks.size(), pops + 1);
          casts.push_back(state::GameTick);
          FillHits(list, inCone);
          // The list's address is kept so that a test can check that each list filled here is also
          // released, in the same order.
          hitLists.push_back(list);
        });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f a = memory::Ref<Vec3f>(v);
      return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    });
    Fake<Cdecl, bool(uint32_t, float, int32_t, uint32_t)>(0x36BD0, [this](uint32_t o, float f, int32_t steps,
                                                                           uint32_t strength) {
      statuses.push_back({o, f, steps, strength, state::GameTick});
      return true;
    });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
        0x41365, [this](int32_t kind, float x, float y, float z, float vx, float vy, float vz) {
          EXPECT_EQ(kind, 10);
          EXPECT_EQ((P78V{vx, vy, vz}), (P78V{0.0f, 0.0f, 0.0f}));
          effects.push_back({x, y, z});
        });
    // Reports the end of the hold on the one tick equal to endAt. The default of -1 matches no
    // tick, so the power is held for as long as a test runs unless it sets endAt.
    Fake<Thiscall, uint8_t(uint32_t, int32_t)>(0x6A750, [this](uint32_t s, int32_t least) {
      EXPECT_EQ(s, instance);
      EXPECT_EQ(least, 60);
      sustained.push_back(state::GameTick);
      return uint8_t(state::GameTick == endAt);
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      played.push_back(sound);
      // Handles count up from 61 in the order of play. The pose plays two sounds, so a heldSound
      // of 62 shows that the second one is the sound being held, not the first.
      return int32_t(60 + played.size());
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(blend, kPower78Blend());
          EXPECT_EQ(flags, 0x3801u);
          layers.push_back(clip);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t channel, float blend,
                                                                          uint32_t zero) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(blend, kPower78Blend());
      EXPECT_EQ(zero, 0u);
      channels.push_back(channel);
    });
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t comp) { resets.push_back(comp); });
  }
  // Guest address of entry k in kPower78Names, whose entries lie 32 bytes apart. For the animation
  // pairs the alternate comes first: 0 and 1 start, 2 and 3 pose, 5 and 6 close.
  static uint32_t Name(int k) { return kPower78Names + 32 * uint32_t(k); }
  // Level 3 matters beyond this call: the stat fakes expect it, and the number of hit effects is
  // drawn modulo the level plus 2, so modulo 5. A refused creation leaves instance at 0.
  uint32_t Create() {
    instance = Power78::CreateInstance(c, descriptor, 3, hero, Alloc(12), 0x1234);
    return instance;
  }
  // Goes through the instance's own vtable at offset 12 rather than to a fixed address, so it also
  // checks that construction installed the right table.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        memory::Load32(memory::Load32(instance) + 12), instance, 1, 2, 3, 4);
  }
  // Runs the tick last as well and leaves the clock one past it. Calls can therefore be chained,
  // and each tick is updated once.
  void RunTo(int32_t last) {
    for (; state::GameTick <= last; state::GameTick = state::GameTick + 1) Update();
  }
  Power78Instance& P() { return memory::Ref<Power78Instance>(instance); }
  // The object shares the hero's y and z of 20 and 30, so its distance is simply x - 10. With a
  // radius of 2 it counts as in reach up to 30 + 2 = 32.
  uint32_t Object(float x, uint32_t low = 0, uint32_t high = 0) {
    const uint32_t o = MakeObject(x, 20.0f, 30.0f);
    memory::StoreF32(o + kObjRadius, 2.0f);
    memory::Store32(o + kObjStateLow, low);
    memory::Store32(o + kObjStateHigh, high);
    return o;
  }
  // Adds a component of the type the power looks for to the hero's list. The tests expect it to be
  // reset both when the instance is destroyed early and when the hold ends.
  uint32_t Channel() {
    const uint32_t channel = Alloc(8);
    memory::Store32(channel, 0x5A5A0);
    typeOfVtable[0x5A5A0] = 0x1DDF4C;
    lists[hero + kObjList].push_back(channel);
    return channel;
  }

  uint32_t instance = 0, pops = 0;
  // An animation of 30 ticks begun at tick 2000 ends at 2030. The cone opens 5 ticks earlier, at
  // 2025, and takes 24 ticks to open fully, until 2049.
  int32_t endAt = -1, animationLength = 30;
  std::vector<uint32_t> inCone, played, layers, resets, hitLists;
  std::vector<int32_t> cones, fills, casts, sustained, held, stopped, channels;
  std::vector<P78Play> plays;
  std::vector<P78Status> statuses;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  std::vector<P78V> effects;
};

TEST_F(Power78Test, StartsOnlyForAPlayerHeroAndADestroyBeforeThePoseStopsNoSound) {
  memory::Store32(hero + kObjStateLow, 0x800000);
  EXPECT_EQ(Create(), 0u);
  // The refusal has to come before any memory is requested, or a refused start would leave an
  // allocation behind.
  EXPECT_TRUE(allocated.empty());
  memory::Store32(hero + kObjStateLow, 0x100000);
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
  failAllocations = false;
  ASSERT_NE(Create(), 0u);
  EXPECT_EQ(allocated.back(), 160u);
  EXPECT_EQ(plays, (std::vector<P78Play>{{Name(0), Name(1), 1, kPower78Blend(), 0x806, 0}}));
  EXPECT_EQ((std::array<int32_t, 6>{P().startAnimEndTick, P().openStartTick, P().openEndTick, P().heldSound,
                                    P().holdCount, P().base.kind}),
            (std::array<int32_t, 6>{2030, 2025, 2049, -1, 0, 7}));
  EXPECT_EQ(P().coneOpen, 0.0f);
  EXPECT_EQ(P().coneRadius, 0.0f);
  const uint32_t channel = Channel();
  state::GameTick = 2010;
  Update();
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 1);
  EXPECT_TRUE(stopped.empty());
  EXPECT_EQ(resets, std::vector<uint32_t>{channel});
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{instance});
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

TEST_F(Power78Test, TheConeOpensFiveTicksBeforeTheStartEndsAndThePoseSoundsAndLayerFollowAtItsEnd) {
  Create();
  // Stops one tick short of the opening at 2025. The angle is already set by then, although no
  // cone step or filling has taken place.
  RunTo(2024);
  EXPECT_TRUE(cones.empty());
  EXPECT_TRUE(fills.empty());
  EXPECT_EQ(P().coneAngle, 0.75f);
  RunTo(2029);
  EXPECT_EQ(cones, (std::vector<int32_t>{2025, 2026, 2027, 2028, 2029}));
  EXPECT_EQ(fills, cones);
  EXPECT_EQ(P().coneOpen, 0.5f);
  EXPECT_EQ(plays.size(), 1u);
  RunTo(2030);
  EXPECT_EQ(plays.back(), (P78Play{Name(2), Name(3), 1, kPower78Blend(), 0x803, 0}));
  EXPECT_EQ(played, (std::vector<uint32_t>{Name(7) + 0x100000, Name(8) + 0x100000}));
  EXPECT_EQ(P().heldSound, 62);
  EXPECT_EQ(held, std::vector<int32_t>{62});
  EXPECT_EQ(layers, std::vector<uint32_t>{Name(4) + 0x100000});
  EXPECT_EQ(channels, std::vector<int32_t>{4});
  // The destructor now stops the held sound.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 0);
  // The destructor was called with flag 0 here, so the instance's field can still be read
  // afterwards; the first test passes 1 and sees the instance freed.
  EXPECT_EQ(stopped, std::vector<int32_t>{62});
  EXPECT_EQ(P().heldSound, -1);
  // The variant form: no layer and no channel.
  memory::Store8(hero + 978, 1);
  // Back to the starting tick, so that the new instance reaches its pose at 2030 again. The lists
  // are cleared after Create so that only the variant's own calls could fill them.
  state::GameTick = 2000;
  Create();
  layers.clear();
  channels.clear();
  RunTo(2030);
  EXPECT_TRUE(layers.empty());
  EXPECT_TRUE(channels.empty());
}

TEST_F(Power78Test, HitsAreTestedEverySixTicksStruckEverySixtyAndGivenATimedComponentLater) {
  Create();
  // Distances from the hero are 30, 32, 32.5 and 10 against a limit of 32. The second object lies
  // exactly on the limit and must count as in reach; the third must not, although the query
  // returns it.
  const uint32_t enemy = Object(40.0f, 0, 0x10), edge = Object(42.0f), beyond = Object(42.5f),
                 shielded = Object(20.0f, 0x100000);
  inCone = {enemy, edge, beyond, shielded};
  Fake<Thiscall, float(uint32_t)>(0x9D3DE, [](uint32_t) { return 0.5f; });  // the strikes' effects
  RunTo(2160);
  std::vector<int32_t> want;
  // Casts fall on multiples of 6, not at six-tick steps from the opening: the cone opens at 2025,
  // and the first multiple after that is 2028.
  for (int32_t t = 2028; t <= 2160; t += 6) want.push_back(t);
  EXPECT_EQ(casts, want);
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>(want.size(), {0x800200, 0x20})));
  EXPECT_EQ(pops, want.size());
  EXPECT_EQ(released, hitLists);
  // Struck on 2040, 2100 and 2160: the enemy and the edge object (32 = 30 + its radius 2), never
  // the shielded one or the one beyond.
  ASSERT_EQ(damage.size(), 6u);
  // Targets alternate because each strike walks the list in the query's order, and the two objects
  // left out take no turn.
  for (size_t k = 0; k < damage.size(); ++k) {
    EXPECT_EQ(damage[k].target, k % 2 ? edge : enemy);
    EXPECT_EQ(damage[k].attacker, hero);
    EXPECT_EQ((std::array<float, 2>{damage[k].minimum, damage[k].maximum}), (std::array<float, 2>{6.0f, 8.0f}));
    EXPECT_EQ(damage[k].kind, 0x220u);
  }
  // Components from 2058 (after 2025 + 30): the enemy's at least 60 with strength 150, the
  // others' at least 60 with none; the shielded object takes its component too.
  std::vector<P78Status> statusWant;
  // The distance limit applies to components as well, so the object beyond it gets none. The 30
  // ticks after the opening run out at 2055, and the next multiple of 6 is 2058.
  for (int32_t t = 2058; t <= 2160; t += 6)
    for (const uint32_t o : {enemy, edge, shielded})
      statusWant.push_back({o, 0.0f, 60, o == enemy ? 150u : 0u, t});
  EXPECT_EQ(statuses, statusWant);
}

TEST_F(Power78Test, TheComponentWaitsUntilMoreThanThirtyTicksAfterTheOpening) {
  // The start ends at 2027 and the cone opens 5 ticks before that. At 2052 exactly 30 ticks have
  // passed, so a comparison that let 30 through would give a component one test too early.
  animationLength = 27;  // the opening at 2022, so 2052 is a test tick 30 after it
  Create();
  // A seed whose next state's high half leaves 0 modulo the level 3 + 2: the strike at 2040
  // spawns no effects.
  uint32_t seed = 1;
  for (; ((seed * 1664525u + 1013904223u) >> 16) % 5 != 0; ++seed) {
  }
  P().base.random = seed;
  inCone = {Object(40.0f)};
  RunTo(2058);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].tick, 2058);
}

// The duration is the stat times 60, halved for an object without 0x10 in its high state word,
// then raised to 60 if lower. With the bit, 1.5 gives 90; without it, 3.0 gives 180 / 2 = 90, and
// 1.5 gives 45, so 60. The bit also decides whether the strength is 150 or 0.
TEST_F(Power78Test, TheComponentsDurationHalvesWithoutTheHighBitAndIsNeverBelowSixty) {
  Create();
  const struct {
    uint32_t high;
    float s14;
    int32_t steps;
    uint32_t strength;
  } cases[] = {{0x10, 0.5f, 60, 150}, {0x10, 1.5f, 90, 150}, {0, 3.0f, 90, 0}, {0, 1.5f, 60, 0}, {0, 2.5f, 75, 0}};
  for (const auto& k : cases) {
    statuses.clear();
    SetStat(0x934CC, k.s14);
    inCone = {Object(40.0f, 0, k.high)};
    // One update at 2058 is enough: it is a multiple of 6 and more than 30 ticks after the
    // opening, but no multiple of 60, so the component is given without a strike.
    state::GameTick = 2058;
    Update();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].steps, k.steps) << k.high << " " << k.s14;
    EXPECT_EQ(statuses[0].strength, k.strength);
  }
}

TEST_F(Power78Test, AReleaseEndsThePowerOnlyAfterSixtyConeSteps) {
  Create();
  const uint32_t channel = Channel();
  endAt = 2084;  // a release the sustained check would report, were it asked
  RunTo(2084);
  // The cone steps from 2025 to 2084 number 60, and during them the hold is not even queried. The
  // release set for 2084 therefore passes unnoticed.
  EXPECT_TRUE(sustained.empty());
  EXPECT_EQ(P().holdCount, 60);
  EXPECT_EQ(P().base.lastChargeTick, 2084);
  endAt = 2086;
  RunTo(2086);
  // The first query comes on 2085 and is answered with no; the one on 2086 ends the power, which
  // resets the hero's component and plays the closing animation with no blend.
  EXPECT_EQ(sustained, (std::vector<int32_t>{2085, 2086}));
  EXPECT_EQ(resets, std::vector<uint32_t>{channel});
  EXPECT_EQ(plays.back(), (P78Play{Name(5), Name(6), 0, 0.0f, 0x800, 0}));
  // The variant form closes with the blend time.
  memory::Store8(hero + 978, 1);
  state::GameTick = 2000;
  Create();
  sustained.clear();
  endAt = 2085;
  RunTo(2085);
  EXPECT_EQ(plays.back(), (P78Play{Name(5), Name(6), 0, kPower78Blend(), 0x800, 0}));
}

TEST_F(Power78Test, StrikeEffectsCountFromTheInstancesGeneratorAndLandOnTheObject) {
  Create();
  const uint32_t target = Object(40.0f);
  // The byte at +17 is the object's height in the effects' placement: an effect is raised by 10 x
  // 0.5 x 0.5 = 2.5, from z 30 to 32.5.
  memory::Store8(target + 17, 10);
  // A seed whose next state's high half leaves 3 modulo the level 3 + 2.
  uint32_t seed = 0;
  for (; ((seed * 1664525u + 1013904223u) >> 16) % 5 != 3; ++seed) {
  }
  P().base.random = seed;
  // Three effects take three draws each, one for the height and one each for x and y. The queue
  // must be empty afterwards, which also catches a draw too many or too few.
  for (int k = 0; k < 9; ++k) instanceFloats.push_back(0.5f);
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower78StrikeObjectAt, instance, 2, target);
  EXPECT_EQ(damage.size(), 1u);
  ASSERT_EQ(effects.size(), 3u);
  // Raised by 10 x 0.5 x 0.5; x and y moved by 2 x (0.5 x 0.5 - 0.25).
  for (const auto& e : effects) EXPECT_EQ(e, (P78V{40.0f, 20.0f, 32.5f}));
  EXPECT_TRUE(instanceFloats.empty());
  // A shielded object takes nothing and draws nothing.
  damage.clear();
  effects.clear();
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower78StrikeObjectAt, instance, 2, Object(40.0f, 0x100000));
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(effects.empty());
}

class Power78ParticlesTest : public Power78Test {
 protected:
  // The instance is created here, so each particle test starts with one whose update has never run
  // and sets the cone fields it needs by hand.
  void SetUp() override {
    Power78Test::SetUp();
    Create();
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                            float age) {
      EXPECT_EQ(age, 0.0f);
      emitted.push_back({def, P78Of(memory::Ref<Vec3f>(p)), P78Of(memory::Ref<Vec3f>(v))});
    });
    // Stands for the shared generator, kept apart from the instance's own floats. Taking the front
    // of an empty deque is undefined, so a test must queue one value for each expected draw.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      const uint32_t v = nexts.front();
      nexts.pop_front();
      return v;
    });
  }
  struct Emitted {
    uint32_t def;
    P78V at, velocity;
    bool operator==(const Emitted&) const = default;
  };
  std::vector<Emitted> emitted;
  std::deque<uint32_t> nexts;
};

TEST_F(Power78ParticlesTest, EmitAtPicksTheFirstTwoTemplatesByTheSharedDrawAndTheThirdByChance) {
  const uint32_t at = Alloc(12), v = Alloc(12);
  memory::Ref<Vec3f>(at) = {1.0f, 2.0f, 3.0f};
  memory::Ref<Vec3f>(v) = {4.0f, 5.0f, 6.0f};
  // The limits themselves fail: 0.75 emits neither of the first two templates and 0.25 not the
  // third. The shared value 0x31 (49) picks the first template, 0x32 (50) and 0x63 (99) the
  // second. In the last case only the third appears, so the two chances do not depend on each
  // other.
  const struct {
    float first, second;
    uint32_t next;
    std::vector<uint32_t> defs;
  } cases[] = {{0.5f, 0.5f, 0x00000031, {0x44EC00}},          {0.5f, 0.5f, 0x00000032, {0x44EC58}},
               {0.5f, 0.125f, 0x00000063, {0x44EC58, 0x44ECB0}}, {0.75f, 0.25f, 0, {}},
               {0.8f, 0.125f, 0, {0x44ECB0}}};
  for (const auto& k : cases) {
    emitted.clear();
    instanceFloats = {k.first, k.second};
    // The shared draw is made only once the first chance has succeeded. In the other cases nothing
    // is queued, so the template choice must not touch the generator.
    if (k.first < 0.75f) nexts = {k.next};
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower78EmitAtAt, instance, at, v);
    EXPECT_TRUE(nexts.empty());
    ASSERT_EQ(emitted.size(), k.defs.size()) << k.first << " " << k.second;
    for (size_t e = 0; e < emitted.size(); ++e)
      EXPECT_EQ(emitted[e], (Emitted{k.defs[e], {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}}));
  }
}

TEST_F(Power78ParticlesTest, FillConeBurstsAtTheEdgesWhileOpeningAndFillsPointsOnceOpenEnough) {
  std::vector<std::array<int32_t, 4>> counts;
  Fake<Cdecl, int32_t(int32_t, int32_t, int32_t, int32_t)>(0x9E612, [&](int32_t b, int32_t r, int32_t s, int32_t d) {
    counts.push_back({b, r, s, d});
    return 5;
  });
  std::vector<float> shares;
  Fake<Thiscall, void(uint32_t, uint32_t, float)>(kPower78ConePointAt, [&](uint32_t s, uint32_t out, float t) {
    EXPECT_EQ(s, instance);
    shares.push_back(t);
    memory::Ref<Vec3f>(out) = {9.0f, 9.0f, 9.0f};
  });
  std::vector<std::pair<P78V, P78V>> at;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower78EmitAtAt, [&](uint32_t s, uint32_t p, uint32_t v) {
    EXPECT_EQ(s, instance);
    at.push_back({P78Of(memory::Ref<Vec3f>(p)), P78Of(memory::Ref<Vec3f>(v))});
  });
  Power78Instance& p = P();
  p.coneOrigin = {1.0f, 2.0f, 3.0f};
  p.coneAxis = {1.0f, 0.0f, 0.0f};
  p.coneEdgeA = {0.0f, 1.0f, 0.0f};
  p.coneEdgeB = {0.0f, -1.0f, 0.0f};
  p.coneUp = {0.0f, 0.0f, 1.0f};
  p.coneRadius = 10.0f;
  // The draws are listed in the order they are used: the edge chance, three jitters if it
  // succeeds, then the fill amount. A chance of exactly 0.5 gives no burst, and a cone open by
  // exactly 0.25 gets no points and makes no fill draw. The fully open cone skips the edge chance,
  // so its single 0.75 is the fill amount: 20 x 1 x 0.75 + 5 = 20.
  const struct {
    float open;
    std::vector<float> draws;
    size_t edges, points;
  } cases[] = {{0.5f, {0.25f, 0.75f, 0.75f, 0.75f, 0.5f}, 3, 10},  // 20 x 0.5 x 0.5 + 5
               {0.5f, {0.5f, 0.0f}, 0, 5},
               {0.25f, {0.25f, 0.5f, 0.5f, 0.5f}, 3, 0},
               {1.0f, {0.75f}, 0, 20}};
  for (const auto& k : cases) {
    at.clear();
    shares.clear();
    p.coneOpen = k.open;
    instanceFloats.assign(k.draws.begin(), k.draws.end());
    // Each point uses one further draw, its share of the reach, which must arrive unchanged at
    // ConePoint as t.
    for (size_t i = 0; i < k.points; ++i) instanceFloats.push_back(0.125f);
    Power78Instance::FillCone(c, instance);  // the fixture fakes its entry for the updates
    EXPECT_TRUE(instanceFloats.empty()) << k.open;
    ASSERT_EQ(at.size(), k.edges + k.points) << k.open;
    EXPECT_EQ(shares, std::vector<float>(k.points, 0.125f));
    // Particles fly along the cone's axis at the emit speed wherever they start, so even those at
    // the two edges do not move outwards.
    for (const auto& [point, velocity] : at) EXPECT_EQ(velocity, (P78V{kPower78EmitSpeed(), 0.0f, 0.0f}));
    if (k.edges == 3) {
      // Edge A, the axis and edge B at the radius, moved up by (0.75 - 0.5) x 4 or (0.5 - 0.5) x 4.
      const float up = k.open == 0.5f ? 4.0f : 3.0f;
      EXPECT_EQ(at[0].first, (P78V{1.0f, 12.0f, up}));
      EXPECT_EQ(at[1].first, (P78V{11.0f, 2.0f, up}));
      EXPECT_EQ(at[2].first, (P78V{1.0f, -8.0f, up}));
    }
  }
  // The base count is requested once per call with the same arguments, even in the case that ends
  // up with no points.
  EXPECT_EQ(counts, (std::vector<std::array<int32_t, 4>>(std::size(cases), {25, 40, 4, 3})));
}

TEST_F(Power78ParticlesTest, AConePointLiesBetweenTheEdgesAtItsShareOfTheReachRaisedAlongTheUp) {
  Power78Instance& p = P();
  p.coneOrigin = {1.0f, 2.0f, 3.0f};
  p.coneEdgeA = {0.0f, 1.0f, 0.0f};
  p.coneEdgeB = {0.0f, -1.0f, 0.0f};
  p.coneUp = {0.0f, 0.0f, 1.0f};
  p.coneRadius = 10.0f;
  const uint32_t out = Alloc(12);
  // The first draw weighs edge A against edge B: 0 lies wholly on B, giving y 2 - 10 = -8. The
  // lift grows with t, so at full reach a draw of 0 lowers z by 4 to -1, while at t = 0 the point
  // is the origin whatever is drawn.
  const struct {
    float a, lift, t;
    P78V want;
  } cases[] = {{0.75f, 1.0f, 0.5f, {1.0f, 4.5f, 5.0f}},  // (0.75 - 0.25) x 5; (1 - 0.5) x 8 x 0.5
               {0.0f, 0.0f, 1.0f, {1.0f, -8.0f, -1.0f}},
               {1.0f, 0.5f, 0.0f, {1.0f, 2.0f, 3.0f}}};
  for (const auto& k : cases) {
    instanceFloats = {k.a, k.lift};
    Call<Thiscall, void(uint32_t, uint32_t, float)>(kPower78ConePointAt, instance, out, k.t);
    EXPECT_EQ(P78Of(memory::Ref<Vec3f>(out)), k.want) << k.a;
    EXPECT_TRUE(instanceFloats.empty());
  }
}

}  // namespace
}  // namespace powers
