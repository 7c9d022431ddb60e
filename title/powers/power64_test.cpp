/*
 * Drives the held stream power through its vtable entries while fakes replace the engine routines
 * around it, checking their arguments and recording the calls. SetUp builds the hero and the
 * fakes. Create goes through the descriptor's start slot and sets the instance address, so it has
 * to run before Tick or P. Tick moves the game clock and runs one update, and several tests reach
 * a later phase by writing the instance's fields directly. Results are read from those fields,
 * from a log whose order counts, and from separate vectors for particles, queries and damage.
 */
#include "title/powers/power64.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Address of the game clock: end ticks and the ten-tick damage rhythm are worked out from the
// value planted here.
constexpr uint32_t kP64TestTick = 0x2AFD58;
// From here down, addresses that serve only as table entries in this fixture. Each one is put in a
// table slot and also given a Fake, so a virtual call on the hero, its component list or a target
// lands in a lambda below.
constexpr uint32_t kP64TestPosition = 0x0F6000;
constexpr uint32_t kP64TestHeading = 0x0F6010;
constexpr uint32_t kP64TestList = 0x0F6020;
constexpr uint32_t kP64TestFind = 0x0F6030;
constexpr uint32_t kP64TestObjectPosition = 0x0F6040;

class Power64Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP64TestTick, 1000);
    descriptor = StartupDescriptor(kPower64Vtable, 64, 0xC3704);

    // Only slots 1, 3 and 41 of the hero's table are filled; the others stay 0, so a test that
    // makes the power call another hero virtual needs a slot and a Fake for it.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP64TestPosition, heroSlots[3] = kP64TestHeading, heroSlots[41] = kP64TestList;
    memory::Store32(hero, Table(heroSlots));
    heroAt = Alloc(12);
    // The pushes in the damage test are measured from this point, so moving the hero changes the
    // directions expected there.
    memory::Ref<math::Vec3f>(heroAt) = {10.0f, 20.0f, 4.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP64TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heroAt;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP64TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x1234u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP64TestObjectPosition, [](uint32_t o) { return o + 16; });
    components = Alloc(8);
    // The component list answers a type lookup through slot 2, which hands back the channel value
    // that the reset entries in the log show.
    memory::Store32(components, Table({0, 0, kP64TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP64TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return components;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP64TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, components);
      EXPECT_EQ(type, 0x1DDF4Cu);
      return channel;
    });
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t ch) { log.push_back("reset " + std::to_string(ch)); });
    // The sound and overlay pack is reached in two hops: hero + 608 holds the record, and the
    // record's first word holds the pack.
    pack = Alloc(16);
    const uint32_t record = Alloc(16);
    memory::Store32(record, pack);
    memory::Store32(hero + 608, record);
    memory::Store8(hero + 168, 5);  // tracks of the animation player

    // The size check ties the allocation to the 124 bytes of Power64Instance. The address is
    // caught here, and later fakes compare against it.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 124u);
      instance = AllocFilled(size);
      return instance;
    });
    // Stands in for the base constructor and leaves kind at 3, so the 4 expected after creation
    // can only come from the power's own constructor.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          EXPECT_EQ(start, 1);
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          p.kind = 3;
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [this](uint32_t g) {
      log.push_back("group " + std::to_string(g));
      return g;
    });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    // Writes a handle through the out pointer, which must be the instance's animation field, and
    // reports a length of 30 ticks. The end ticks in the tests rest on that 30: a start at 1000
    // ends at 1030.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          // The holding and the closing animation share one name, so the log tells them apart by
          // mode, blend and flags.
          const std::string which = name == kPower64WindUp ? "windup" : name == kPower64Stream ? "stream" : "?";
          EXPECT_EQ(alt, name == kPower64WindUp ? kPower64WindUpAlt : kPower64StreamAlt);
          EXPECT_EQ(out, instance + 116);
          memory::Store32(out, 0x7100);
          log.push_back("animation " + which + " " + std::to_string(mode) + " " + std::to_string(blend) + " " +
                        std::to_string(flags));
          return 30;
        });
    // An item is represented by the address of its own name, which lets the overlay and sound
    // fakes compare items with the name constants.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t name, uint32_t load) {
      EXPECT_EQ(p, pack);
      EXPECT_EQ(load, 1u);
      return name;  // every item found, named by its text
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, kPower64Overlay);
          EXPECT_EQ(blend, kPower64Blend());
          EXPECT_EQ(flags, 0x3801u);
          log.push_back("overlay");
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t ch, float b, uint32_t z) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(b, kPower64Channel());
      EXPECT_EQ(z, 0u);
      log.push_back("channel " + std::to_string(ch));
    });
    // The loop gets handle 77 and the other sounds 5, so a stored 77 shows that the power kept the
    // loop's handle and not the start sound's.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      const std::string n = item == kPower64StartSound ? "start" : item == kPower64LoopSound ? "loop"
                            : item == kPower64CloseSound ? "close" : "?";
      log.push_back("sound " + n);
      return item == kPower64LoopSound ? 77 : 5;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { log.push_back("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { log.push_back("stop " + std::to_string(h)); });
    // Counting the questions, and not just answering them, lets a test show that the input was not
    // consulted at all.
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + 1732);
      ++releaseAsks;
      return uint8_t(released ? 1 : 0);
    });
    Fake<Thiscall, uint8_t(uint32_t, uint8_t)>(kInstanceDrainEnergyAt, [this](uint32_t, uint8_t first) {
      EXPECT_EQ(first, 0);
      ++drains;
      return uint8_t(energyLeft ? 1 : 0);
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [](uint32_t, int32_t node, uint32_t out) {
      EXPECT_EQ(node, 8);
      memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // Normalises the vector in place and also copies it to the output, so callers may read either
    // one. A zero vector is left as it is, which avoids a division by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t v, float) {
      emitted.push_back(def);
      velocities.push_back(memory::Ref<math::Vec3f>(v));
    });
    // Draws come from the scripted list while it lasts, then stay at 0.75. Scripted values are
    // consumed in call order, so a test has to list them in the order the power asks for them.
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return draws.empty() ? 0.75f : Next();
    });
    // The range, chance and push stats, each of the power's table at the effective level 2.
    const auto stat = [this](float v) {
      return [this, v](uint32_t stats, int32_t level) {
        EXPECT_EQ(stats, descriptor + 780);
        EXPECT_EQ(level, 2);
        return v;
      };
    };
    Fake<Thiscall, float(uint32_t, int32_t)>(0x69B92, stat(40.0f));
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return 8.0f;
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93404, stat(0.5f));
    Fake<Thiscall, float(uint32_t, int32_t)>(0x9342C, stat(6.0f));
    // Logging the mask here makes a damage query visible in the log, in its place among the sounds
    // and animations.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x800300u);
      EXPECT_EQ(memory::Load32(mask + 4), 0x2Cu);
      log.push_back("push");
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t l) {
      EXPECT_EQ(l, queryList) << "the query's list released";
      ++releases;
    });
    // Replaces the area query: it checks the range, sector and heading, then hands back the test's
    // targets. The heading has to be the hero's 0x1234, not the 7 that Tick passes to the update.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float, float, float, uint32_t heading, float r, float wedge, uint32_t lo, uint32_t hi,
                        uint32_t list, uint32_t, float, uint32_t, uint32_t, uint32_t) {
          EXPECT_EQ(heading, 0x1234u);
          EXPECT_EQ(r, 40.0f * kPower64RangeFactor());
          EXPECT_EQ(wedge, kPower64Sector());
          EXPECT_EQ(lo, 0u);
          EXPECT_EQ(hi, 0x12u);
          uint32_t next = 0;
          // Nodes are linked from the last target to the first, so walking the list yields them in
          // the order of targets. The link is at +0 and the object at +12; with no targets the
          // list head is 0.
          for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            const uint32_t node = Alloc(16);
            memory::Store32(node, next);
            memory::Store32(node + 12, *it);
            next = node;
          }
          memory::Store32(list, next);
          // Remembered so that the release fake can check that it is given this same list.
          queryList = list;
          queries.push_back(int32_t(memory::Load32(kP64TestTick)));
        });
    // A null push pointer is recorded as a zero vector, so an unpushed hit can be stored like a
    // pushed one.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t h, float lo, float hi, uint32_t flags, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t push) {
          EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
          EXPECT_EQ(h, hero);
          damage.push_back({t, lo, hi, flags, push ? memory::Ref<math::Vec3f>(push) : math::Vec3f{0, 0, 0}});
        });
  }

  float Next() {
    const float f = draws.front();
    draws.erase(draws.begin());
    return f;
  }
  // Starts the power as the game would, through the start slot of the descriptor's table, at level
  // 2, the level the stat fakes insist on.
  uint32_t Create() {
    const uint32_t slot = memory::Load32(kPower64Vtable + 4 * kDescriptorStartSlot);
    const uint32_t p = Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(slot, descriptor, 2,
                                                                                                  hero, heroAt, 9);
    EXPECT_EQ(p, instance);
    return p;
  }
  // Calls the update through the instance's own table, so the vtable set by the constructor is
  // exercised too. The anchor and heading are arbitrary values that differ from the hero's.
  void Tick(int32_t t) {
    PlantU32(kP64TestTick, uint32_t(t));
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 7);
  }
  Power64Instance& P() { return memory::Ref<Power64Instance>(instance); }

  struct Damage {
    uint32_t target;
    float lo, hi;
    uint32_t flags;
    math::Vec3f push;
  };
  uint32_t descriptor = 0, heroAt = 0, pack = 0, components = 0, channel = 0x5150, instance = 0, queryList = 0;
  int releases = 0;
  bool released = false, energyLeft = true;
  int releaseAsks = 0, drains = 0;
  std::vector<std::string> log;
  std::vector<uint32_t> emitted, targets;
  std::vector<math::Vec3f> velocities;
  std::vector<float> draws;
  std::vector<int32_t> queries;
  std::vector<Damage> damage;
};

// Flags 2050 are 0x802, and the end tick is the start at 1000 plus the 30 ticks of the wind-up.
// The sound field must already read -1, since 0 is not the mark for no loop.
TEST_F(Power64Test, ConstructionStartsTheWindUpAndMovesInMode4) {
  Create();
  EXPECT_EQ(log, (std::vector<std::string>{"group " + std::to_string(instance + 48),
                                           "animation windup 1 " + std::to_string(kPower64Blend()) + " 2050"}));
  EXPECT_EQ(P().phase, 0);
  EXPECT_EQ(P().endTick, 1030);
  EXPECT_EQ(P().sound, -1);
  EXPECT_EQ(P().holdSteps, 0);
  EXPECT_EQ(P().animation, 0x7100u);
  EXPECT_EQ(P().base.kind, 4);
}

TEST_F(Power64Test, WindUpSwitchesToTheStreamOneStepBeforeItsEnd) {
  for (bool variant : {false, true}) {
    SCOPED_TRACE(variant);
    memory::Store8(hero + kHeroVariant, variant);
    // The pass before left the clock at 1029; without this reset the second wind-up would end at
    // 1059 and the ticks below would miss it.
    PlantU32(kP64TestTick, 1000);
    Create();
    log.clear();
    queries.clear();
    Tick(1028);
    EXPECT_TRUE(log.empty());
    // The wind-up ends at 1030, so the switch is due at 1029 and tick 1028 must log nothing.
    Tick(1029);
    std::vector<std::string> expected = {"animation stream 1 " + std::to_string(kPower64Blend()) + " 2051"};
    // The arm overlay and channel 3 belong to the plain hero only; with the variant byte set, the
    // stream animation is followed directly by the sounds.
    if (!variant) expected.insert(expected.end(), {"overlay", "channel 3"});
    expected.insert(expected.end(), {"sound start", "sound loop", "hold 77", "push"});
    EXPECT_EQ(log, expected);
    EXPECT_EQ(queries, std::vector<int32_t>{1029});  // forced, though 1029 is no multiple of 10
    EXPECT_EQ(P().phase, 1);
    EXPECT_EQ(P().sound, 77);
  }
}

// Sixty steps from 2001 to 2060 pass with the input already released, and neither the input nor
// the energy is touched. Step 61 drains once, asks once and closes, with the end at 2061 + 30 =
// 2091.
TEST_F(Power64Test, ReleaseIsIgnoredForSixtyStepsAndDamageFallsOnMultiplesOfTen) {
  Create();
  P().phase = 1;
  P().sound = 77;
  released = true;
  for (int32_t t = 2001; t <= 2060; ++t) Tick(t);
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(releaseAsks, 0);
  EXPECT_EQ(drains, 0);
  // The charge tick keeps up with the clock during the free steps, although nothing is drained.
  EXPECT_EQ(P().base.lastChargeTick, 2060);
  EXPECT_EQ(queries, (std::vector<int32_t>{2010, 2020, 2030, 2040, 2050, 2060}));
  EXPECT_EQ(releases, int(queries.size())) << "each query's list released";
  log.clear();
  Tick(2061);
  EXPECT_EQ(drains, 1);
  EXPECT_EQ(releaseAsks, 1);
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(P().endTick, 2091);
  EXPECT_EQ(log, (std::vector<std::string>{"reset " + std::to_string(channel), "sound close",
                                           "animation stream 0 " + std::to_string(kPower64CloseBlend()) + " 2050"}));
}

TEST_F(Power64Test, EnergyRunningOutClosesWithoutAskingTheInput) {
  Create();
  P().phase = 1;
  // Sixty steps already held means the next update is the first one charged, so the failed drain
  // takes effect at once.
  P().holdSteps = 60;
  energyLeft = false;
  Tick(3001);
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(releaseAsks, 0);
}

TEST_F(Power64Test, ClosingStopsTheLoopOnceAndEndsExactlyAtTheEndTick) {
  Create();
  P().phase = 2;
  P().sound = 77;
  P().endTick = 4005;
  log.clear();
  // The ticks are out of order on purpose: 4006 lies past the end and must not end the power,
  // because the end is an exact match with 4005. The loop is stopped in the first closing step,
  // and the -1 stored then keeps the second from stopping it again.
  for (int32_t t : {4004, 4006, 4005}) Tick(t);
  EXPECT_EQ(log, (std::vector<std::string>{"stop 77", "end " + std::to_string(instance)}));
  EXPECT_EQ(P().sound, -1);
  EXPECT_EQ(emitted.size(), 120u);  // two emitting steps before the end
}

TEST_F(Power64Test, EachStreamStepEmitsFortyOfTheFirstTemplateAndTwentyOfTheSecond) {
  Create();
  P().phase = 2;
  // An end tick that 5001 does not match, so this closing step emits instead of ending the power.
  P().endTick = 0;
  draws = {1.0f, 0.5f};  // the first particle: u = 1, w = 0
  Tick(5001);
  std::vector<uint32_t> expected;
  // Odd particles emit the second template just before the first, which gives 40 + 20 = 60 calls
  // in this interleaved order.
  for (int i = 0; i < 40; ++i) {
    if (i & 1) expected.push_back(0x44E8E0);
    expected.push_back(0x44E888);
  }
  EXPECT_EQ(emitted, expected);
  // F x max(R - offset, floor) + normalised (S.x u, S.y u, w) x spread.
  const float speed = std::max(40.0f * kPower64RangeFactor() - kPower64SpeedOffset(), kPower64SpeedFloor());
  EXPECT_FLOAT_EQ(velocities[0].x, speed);
  EXPECT_FLOAT_EQ(velocities[0].y, kPower64Spread());
  EXPECT_FLOAT_EQ(velocities[0].z, 0.0f);
}

TEST_F(Power64Test, DamageRollsAPushPerObject) {
  Create();
  P().phase = 1;
  const uint32_t a = Alloc(32), b = Alloc(32);
  for (uint32_t o : {a, b}) memory::Store32(o, Table({0, kP64TestObjectPosition}));
  // Seen from the hero at (10, 20, 4) this object is (3, 4, 0) away, a distance of 5, so the push
  // direction is (0.6, 0.8, 0).
  memory::Ref<math::Vec3f>(a + 16) = {13.0f, 24.0f, 4.0f};
  memory::Ref<math::Vec3f>(b + 16) = {0.0f, 0.0f, 0.0f};
  targets = {a, b};
  // Stream draws come first, then one roll per object: a pushes, b does not.
  draws = std::vector<float>(80, 0.75f);
  draws.push_back(0.25f);
  // A roll equal to the 0.5 chance does not push, so the comparison is strictly less than.
  draws.push_back(0.5f);
  Tick(6010);
  ASSERT_EQ(damage.size(), 2u);
  // With both factors at 0.5 this is 8 x 0.5 x 0.5 = 2, passed as the low and the high bound
  // alike.
  const float v = 8.0f * kPower64DamageFactorA() * kPower64DamageFactorB();
  EXPECT_EQ(damage[0].target, a);
  EXPECT_FLOAT_EQ(damage[0].lo, v);
  EXPECT_FLOAT_EQ(damage[0].hi, v);
  EXPECT_EQ(damage[0].flags, 0x08400000u);
  const float k = 6.0f * kPower64PushFactor();
  EXPECT_FLOAT_EQ(damage[0].push.x, 0.6f * k);
  EXPECT_FLOAT_EQ(damage[0].push.y, 0.8f * k);
  EXPECT_EQ(damage[1].target, b);
  // The hit without a push lacks only the 0x08000000 bit.
  EXPECT_EQ(damage[1].flags, 0x00400000u);
}

// The order matters: the power lets go of its channel and loop before the base destructor runs,
// and the block is freed last. A sound of -1 must not reach the stop call.
TEST_F(Power64Test, DestructorResetsTheChannelAndStopsTheLoop) {
  Create();
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) {
    EXPECT_EQ(o, instance);
    log.push_back("base");
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) {
    EXPECT_EQ(block, instance);
    log.push_back("free");
  });
  // The same instance is destroyed twice; this works because the fakes for the base destructor and
  // the free leave its memory and its vtable word alone.
  for (int32_t sound : {77, -1}) {
    P().sound = sound;
    log.clear();
    Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 1);
    std::vector<std::string> expected = {"reset " + std::to_string(channel)};
    if (sound != -1) expected.push_back("stop 77");
    expected.insert(expected.end(), {"base", "free"});
    EXPECT_EQ(log, expected);
  }
}

}  // namespace
}  // namespace powers
