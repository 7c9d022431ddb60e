/*
 * Calls the cone power at its guest addresses while fakes stand in for the title routines it uses,
 * and checks what it does tick by tick. The fixture builds a hero and two objects in guest memory,
 * and the fakes note their calls in log, statuses, damage, hitTicks and impacts. A test sets
 * stats, calls Create, moves the clock with Tick, calls Update and compares those records. Create
 * has to come before Update or P(), because instance is 0 until the allocation fake has run. Stats
 * are mostly set at level 2, the level Create asks for.
 */
#include "title/powers/power04.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP4TestTick = 0x2AFD58;
// From here on these are function addresses picked by the test. They are put into vtables and
// bound to host lambdas with Fake, so what matters is that they differ from each other and from
// addresses in use.
constexpr uint32_t kP4TestPosition = 0x0F7000;
constexpr uint32_t kP4TestHeading = 0x0F7010;
constexpr uint32_t kP4TestRenderPart = 0x0F7020;
constexpr uint32_t kP4TestModelData = 0x0F7030;
constexpr uint32_t kP4TestList = 0x0F7040;
constexpr uint32_t kP4TestFind = 0x0F7050;
constexpr uint32_t kP4TestRadius = 0x0F7060;
// Stat names of the cone's reach, angle, damage spread and status values.
constexpr uint32_t kP4Named00 = 0x1BD48C, kP4Named03 = 0x1BD49C, kP4Named06 = 0x1BD4D0, kP4Named13 = 0x1BD548,
                   kP4Named14 = 0x1BD564;

// The fakes read the fixture's members when they are called, so a test may change released or
// masks between updates. windUp is different: the constructor turns it into absolute ticks, so it
// must be set before Create.
class Power04Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    // The clock has to stand at 1000 before Create, since the expected ticks in the tests are
    // counted from it.
    PlantU32(kP4TestTick, 1000);
    PlantString(0x1BDF94, "cone");
    PlantString(0x1BE058, "Cone");
    PlantString(0x1BE06C, "the cone");
    PlantU32(0x1BE034 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // Virtual calls go through this guest table, so the slots in use need real entries: 0 deletes
    // the instance, 1 ends the power and 6 hits a target.
    PlantU32(0x1BE008 + 4 * 0, kPower04InstanceDeletingDestructorAt);
    PlantU32(0x1BE008 + 4 * 1, kInstanceEndAt);
    PlantU32(0x1BE008 + 4 * 6, kPower04InstanceHitTargetAt);
    PlantF32(0x1B4994, 2.0f);
    PlantF32(0x1B5910, 1.0f);
    PlantF32(0x1B4948, 60.0f);
    PlantF32(0x1B4A24, 0.3f);
    // Particle chances that never pass, and no body sparks.
    for (uint32_t at : {0x1B47B0u, 0x1BE02Cu}) PlantF32(at, -1.0f);
    PlantF32(0x1B5918, 5.0f);
    PlantF32(0x1B4990, 0.5f);

    descriptor = kPower04Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower04ConstructAt, descriptor);
    // Stats are found under the name stored at +784, so it must match the key given to SetStat.
    // The length 3 includes the terminating zero.
    memory::CopyToGuest(descriptor + 784, "p4", 3);
    SetStat("p4", kEnergyCostStat, 2, 6.0f);
    SetStat("p4", kP4Named00, 2, 50.0f);  // reach 100
    SetStat("p4", kP4Named03, 2, 45.0f);
    Slot().level = 1;

    std::vector<uint32_t> heroSlots(48, 0);
    // The index is the vtable slot through which the value is fetched. Slot 5, the radius of the
    // other objects, stays 0 for the hero, in line with the radius fake, which rejects a call for
    // the hero.
    heroSlots[1] = kP4TestPosition, heroSlots[3] = kP4TestHeading, heroSlots[38] = kP4TestRenderPart,
    heroSlots[41] = kP4TestList;
    memory::Store32(hero, Table(heroSlots));
    objectTable = Table({0, kP4TestPosition, 0, kP4TestHeading, 0, kP4TestRadius});
    // The result is the address of the position, not a copy, so a vector stored at +200 of an
    // object moves it.
    Fake<Thiscall, uint32_t(uint32_t)>(kP4TestPosition, [](uint32_t o) { return o + 200; });
    // The hero faces +y; a target's own heading and radius are its own.
    Fake<Thiscall, uint32_t(uint32_t)>(kP4TestHeading, [this](uint32_t o) { return o == hero ? 0x4000u : 0x2000u; });
    Fake<Thiscall, float(uint32_t)>(kP4TestRadius, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return o == near ? 5.0f : o == far ? 14.0f : 10.0f;
    });
    memory::Ref<math::Vec3f>(hero + 200) = {0.0f, 0.0f, 0.0f};
    renderPart = Alloc(8);
    memory::Store32(renderPart, Table({0, kP4TestModelData}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP4TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return renderPart;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP4TestModelData, [this](uint32_t r) {
      EXPECT_EQ(r, renderPart);
      return 0x6600u;
    });
    list = Alloc(8);
    memory::Store32(list, Table({0, 0, kP4TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP4TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    // The hero's animation channel is looked for by its type; there is none.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP4TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, 0x1DDF4Cu);
      log.push_back("find channel");
      return 0u;
    });
    // The returned value is the length of the wind-up in ticks: 30 at tick 1000 makes the wind-up
    // end at 1030.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t o, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags, uint32_t record) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(record, 0u);
          log.push_back("animation " + std::to_string(alt) + " " + std::to_string(name) + " " +
                        std::to_string(mode) + " " + std::to_string(blend) + " " + std::to_string(flags));
          return windUp;
        });
    // Node 8 of the hero's model, at the hero's position and heading with its own player.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t player, int32_t node,
                        uint32_t out, uint32_t direction, float scale) {
          EXPECT_EQ(model, 0x6600u);
          EXPECT_TRUE(x == 0.0f && y == 0.0f && z == 0.0f);
          EXPECT_EQ(h, 0x4000);
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(node, 8);
          EXPECT_EQ(out, instance + 60);
          EXPECT_EQ(direction, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
        });
    // For the heading 0x4000, a quarter of the 0x10000 turn, the cosine is 0 and the sine below is
    // 1. Together they give the facing (0, 1, 0) that the edge fake expects.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
      EXPECT_EQ(a, 0x4000);
      return 0.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
      EXPECT_EQ(a, 0x4000);
      return 1.0;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t, uint32_t out) { return out; });
    // The facing has to be in the record before the edges are made, because it is read through its
    // address here. The fake writes neither edge, so edgeA and edgeB hold no meaningful values in
    // these tests.
    Fake<Cdecl, void(float, uint32_t, uint32_t, uint32_t)>(
        kMakeFanEdgesAt, [this](float angle, uint32_t facing, uint32_t a, uint32_t b) {
          EXPECT_EQ(angle, P().angle);
          EXPECT_EQ(facing, instance + 72);
          EXPECT_EQ(a, instance + 84);
          EXPECT_EQ(b, instance + 96);
          const math::Vec3f f = memory::Ref<math::Vec3f>(facing);
          EXPECT_TRUE(f.x == 0.0f && f.y == 1.0f && f.z == 0.0f);
        });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t def, uint32_t, uint32_t, float) {
      ADD_FAILURE() << "no particle passes its chance here: " << def;
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + 1732);
      return uint8_t(released ? 1 : 0);
    });
    FakeActivation(instance);
    // The mask is 64 bits wide and passed by address, low word first, so a log line shows the low
    // half and then the high half.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      log.push_back("push " + std::to_string(memory::Load32(mask)) + " " + std::to_string(memory::Load32(mask + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { log.push_back("pop"); });
    // Logs 1 when the released list is the one the query filled, and 0 for another list.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t l) { log.push_back("release " + std::to_string(l == queried)); });
    // The hero's pack holds none of the power's sounds and animations.
    pack = GiveHeroPack("pack4");
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(load, 1u);
      return 0u;
    });
    // The byte is signed: 0xF9 is 249 - 256 = -7. Two below it is the channel -9 that the wind-up
    // test looks for.
    memory::Store8(hero + 168, 0xF9);  // channel -7
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t channel, float blend,
                                                                          uint32_t flag) {
      EXPECT_EQ(o, hero);
      log.push_back("channel " + std::to_string(channel) + " " + std::to_string(blend) + " " + std::to_string(flag));
    });
    // Two objects at distances 105 and 115 (reach 100, radii 5 and 14): only the first is in reach,
  // at its bound.
    near = Alloc(256);
    far = Alloc(256);
    memory::Store32(near, objectTable);
    memory::Store32(far, objectTable);
    // The limit is reach plus the object's radius: 105 just meets 100 + 5, while 115 is one more
    // than 100 + 14. A change of the comparison from inclusive to exclusive would lose the near
    // object.
    memory::Ref<math::Vec3f>(near + 200) = {105.0f, 0.0f, 0.0f};
    memory::Ref<math::Vec3f>(far + 200) = {0.0f, 115.0f, 0.0f};
    masks[near] = uint64_t(0x10) << 32;
    masks[far] = 0;
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float, float, float, uint32_t heading, float reach, float angle, uint32_t low, uint32_t high,
                        uint32_t out, uint32_t, float, uint32_t front) {
          EXPECT_EQ(heading, 0x4000u);
          EXPECT_EQ(low, 0x400u);
          EXPECT_EQ(high, 18u);
          EXPECT_EQ(front, 1u);
          log.push_back("query " + std::to_string(reach) + " " + std::to_string(angle));
          queried = out;
          // A node holds the next node at +0 and its object at +12. The far object comes first, so
          // the walk has to go on past a rejected entry to find the near one.
          const uint32_t second = Alloc(16), first = Alloc(16);
          memory::Store32(first, second);
          memory::Store32(first + 12, far);
          memory::Store32(second + 12, near);
          memory::Store32(out, first);
        });
    Fake<Cdecl, bool(uint32_t, float, int32_t, uint32_t)>(0x36BD0, [this](uint32_t o, float f, int32_t d, uint32_t v) {
      EXPECT_EQ(f, 0.0f);
      // The text holds 1 for the near object or 0 for another, then the duration in ticks, then
      // the value.
      statuses.push_back(std::to_string(o == near) + " " + std::to_string(d) + " " + std::to_string(v));
      return true;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float low, float high, uint32_t kind, uint32_t,
                        uint32_t amountOut, uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          damage.push_back(std::to_string(target == near) + " " + std::to_string(low) + " " + std::to_string(high) +
                           " " + std::to_string(kind));
          hitTicks.push_back(int32_t(memory::Load32(kP4TestTick)));
        });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
        0x41365, [this](int32_t kind, float x, float y, float z, float vx, float vy, float vz) {
          EXPECT_EQ(kind, 10);
          EXPECT_EQ(vx + vy + vz, 0.0f);
          impacts.push_back({x, y, z});
        });
  }
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 160u);
      // The address is noted during the allocation, because the constructor runs before Create
      // returns and may already reach fakes that compare against instance.
      return instance = AllocFilled(size);
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower04CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0);
  }
  void Update() {
    // The arguments 1 to 4 are mere markers. The fakes demand the heading 0x4000 that the hero
    // itself reports, so a 4 taken from the heading argument would fail there.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower04InstanceUpdateAt, instance, 1, 2, 3,
                                                                           4);
  }
  void Tick(int32_t t) { PlantU32(kP4TestTick, uint32_t(t)); }
  Power04Instance& P() { return memory::Ref<Power04Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, renderPart = 0, list = 0, objectTable = 0, near = 0, far = 0, pack = 0,
           queried = 0;
  int32_t windUp = 30;
  bool released = false;
  std::vector<std::string> log, statuses, damage;
  std::vector<int32_t> hitTicks;
  std::vector<math::Vec3f> impacts;
};

TEST_F(Power04Test, DescriptorAndInstanceStartLikeTheFan) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BE034u);
  EXPECT_EQ(d.id, 4u);
  EXPECT_EQ(d.heroIndex, 0);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 20), "cone");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 20), "Cone");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 20), "the cone");
  const uint8_t flags[6] = {1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;

  // With an empty hero mask the creation is refused and returns 0. The bit 0x100000 lets it
  // through.
  heroMask = 0;
  EXPECT_EQ(Create(), 0u);
  heroMask = 0x100000;
  ASSERT_NE(Create(), 0u);
  EXPECT_EQ(P().base.vtable, 0x1BE008u);
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().windUpEndTick, 1030);
  EXPECT_EQ(P().startTick, 1025);
  EXPECT_EQ(P().fullSpreadTick, 1049);
  EXPECT_EQ(P().heldSound, -1);
  EXPECT_EQ(P().activeUpdates, 0);
  // The whole log is compared, so this also shows that the refused creation played no animation
  // and that the accepted one played exactly one.
  EXPECT_EQ(log, std::vector<std::string>{"animation " + std::to_string(0x1BDF9C) + " " + std::to_string(0x1BDFCC) +
                                          " 1 0.300000 2054"});
}

TEST_F(Power04Test, ObjectsInReachAreHitEverySixtyTicksAndGivenAStatus) {
  SetStat("p4", kP4Named13, 2, 0.5f);   // 30 ticks
  SetStat("p4", kP4Named14, 2, 1.5f);   // 90 ticks
  // The start falls on 1020, which divides by 60. The first active update is therefore a hit tick
  // already, and it shows that a cone without reach hits nothing.
  windUp = 25;                          // the start tick 1020
  Create();
  for (int32_t t = 1000; t <= 1130; ++t) {
    Tick(t);
    Update();
  }
  // At 1020 the cone has no reach yet; 1080 is the next multiple of 6 and 20.
  EXPECT_EQ(hitTicks, (std::vector<int32_t>{1080}));
  for (const std::string& d : damage) EXPECT_EQ(d[0], '1') << "only the object in reach is hit";
  // From 1051 on: queries at 1056, 1062, ... 1128 give the near object its status.
  ASSERT_FALSE(statuses.empty());
  // The duration comes first, 1.5 x 60 = 90 ticks, followed by the value, 0.5 x 60 = 30.
  EXPECT_EQ(statuses[0], "1 90 30");
  EXPECT_EQ(statuses.size(), size_t((1128 - 1056) / 6 + 1));
  // Collecting begins with the active phase at 1020, which makes 108 / 6 + 1 = 19 rounds. That is
  // six more than the 13 statuses, because the near object sits at the very limit of the full
  // reach.
  EXPECT_EQ(std::count(log.begin(), log.end(), "push " + std::to_string(0x800200) + " 32"), (1128 - 1020) / 6 + 1);
  EXPECT_NE(std::find(log.begin(), log.end(), "query 100.000000 45.000000"), log.end());
  // At the wind-up's end (1025) the second animation, then the channel two below the hero's byte.
  const std::string second = "animation " + std::to_string(0x1BDFB4) + " " + std::to_string(0x1BDFE0) + " 1 0.300000 " +
                             std::to_string(0x803);
  const auto at = std::find(log.begin(), log.end(), second);
  ASSERT_NE(at, log.end());
  ASSERT_NE(at + 1, log.end());
  EXPECT_EQ(at[1], "channel -9 0.300000 0");
  // Updates go on long after 1025, so a count of 1 shows that the step at the wind-up's end is
  // taken once and not repeated on later ticks.
  EXPECT_EQ(std::count(log.begin(), log.end(), second), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "channel -9 0.300000 0"), 1);

  masks[near] = 0;  // without the high bit: half the duration, at least 60, and no value
  statuses.clear();
  // 1134 divides by 6 but not by 60, so this update collects objects and gives statuses without
  // being a hit tick.
  Tick(1134);
  Update();
  // Half of 90 is 45, which the lower bound lifts to 60.
  EXPECT_EQ(statuses, std::vector<std::string>{"1 60 0"});
  SetStat("p4", kP4Named14, 2, 3.0f);
  statuses.clear();
  Tick(1140);
  Update();
  // 3.0 x 60 = 180 ticks, and half of that is 90, above the lower bound, so it stands.
  EXPECT_EQ(statuses, std::vector<std::string>{"1 90 0"});
}

TEST_F(Power04Test, HitDamagesAndScattersUpToLevelPlusOneImpacts) {
  SetStat("p4", kNamed16Stat, 2, 8.0f);
  SetStat("p4", kP4Named06, 2, 0.25f);
  Create();
  masks[near] = 0;
  // This bit in a target's mask keeps it from being damaged, as the call on the far object at the
  // end shows.
  masks[far] = 0x100000;
  for (uint32_t seed : {0u, 1u, 2u, 3u, 7u, 100u}) {
    // The impact count is the first draw from this state, so setting the seed makes it
    // predictable.
    P().base.random = seed;
    impacts.clear();
    damage.clear();
    Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower04InstanceHitTargetAt, instance, 2, near);
    // The low bound is the high one less the spread: 8 x (1 - 0.25) = 6. The single entry shows
    // that damage is dealt once, however many impacts are drawn, even none.
    EXPECT_EQ(damage, std::vector<std::string>{"1 6.000000 8.000000 544"});
    // The modulus is the level 2 plus 2, giving 0 to 3 impacts. Seed 0 steps to 0x3C6EF35F, whose
    // high half is 15470, and 15470 % 4 = 2.
    const uint32_t drawn = ((seed * 1664525u + 1013904223u) >> 16) % 4;
    EXPECT_EQ(impacts.size(), drawn) << seed;
  }
  damage.clear();
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower04InstanceHitTargetAt, instance, 2, far);
  EXPECT_TRUE(damage.empty());
}

TEST_F(Power04Test, PowerTurnsSustainedAfterSixtyActiveUpdates) {
  windUp = 5;  // active from 1000
  Create();
  // The release is reported from the first update on, so the test shows that it does not end the
  // power before the sixty updates are complete.
  released = true;
  std::vector<int32_t> ends;
  // Slot 1 is replaced to catch the end call. This works because Update ends the power through the
  // vtable rather than by a fixed address.
  PlantU32(0x1BE008 + 4, 0x0F7070);
  Fake<Thiscall, void(uint32_t)>(0x0F7070, [&](uint32_t o) {
    EXPECT_EQ(o, instance);
    ends.push_back(int32_t(memory::Load32(kP4TestTick)));
  });
  // The ticks 1000 to 1058 make 59 active updates, one short of the change.
  for (int32_t t = 1000; t < 1059; ++t) {
    Tick(t);
    Update();
  }
  EXPECT_EQ(P().activeUpdates, 59);
  EXPECT_NE(P().base.lastChargeTick, 1059);
  Tick(1059);
  Update();
  // The sixtieth update starts the charging but does not yet act on the release. The end follows
  // one tick later, at 1060.
  EXPECT_EQ(P().base.lastChargeTick, 1059);
  EXPECT_TRUE(ends.empty());
  log.clear();
  Tick(1060);
  Update();
  EXPECT_EQ(ends, std::vector<int32_t>{1060});
  EXPECT_EQ(log.back(), "animation " + std::to_string(0x1BE078) + " " + std::to_string(0x1BE08C) + " 0 0.000000 2048");
}

TEST_F(Power04Test, ParticleCountDrawsFromTheGlobalGenerator) {
  PlantU32(0x2AFA28, 0);
  // State 0 steps to 0x3C6EF35F, with the high half 15470. The count is 25 + 4 x 2^3 + 15470 % 40
  // = 25 + 32 + 30 = 87. The later call has no draw and gives 25 + 4 x 2^2 = 41.
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t, int32_t, int32_t)>(kRollParticleCountAt, 25, 40, 4, 3)),
            25 + 32 + 15470 % 40);
  EXPECT_EQ(memory::Load32(0x2AFA28), 0x3C6EF35Fu);
  // A spread of 0 leaves the draw out instead of dividing by zero.
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t, int32_t, int32_t)>(kRollParticleCountAt, 25, 0, 4, 2)), 41);
}

TEST_F(Power04Test, AimTargetReadsOneLevelBelowTheEquippedOne) {
  SetStat("p4", kP4Named00, 1, 50.0f);
  // Level 2 has the angle 45 from SetUp, so the 30 in the expected query proves that level 1 was
  // read.
  SetStat("p4", kP4Named03, 1, 30.0f);
  auto aim = [&] { return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower04FindAimTargetAt, descriptor, hero); };
  EXPECT_EQ(aim(), 0u) << "not equipped";
  // Entry 3 belongs to power id 4, and the pair holds the id and the equipped level.
  Slot().powers[3] = {4, 1};
  EXPECT_EQ(aim(), 0u) << "level 1 has nothing below it";
  EXPECT_TRUE(log.empty());
  Slot().powers[3] = {4, 2};
  EXPECT_EQ(aim(), near);
  // The order matters: the mask pushed for the query is popped again before the list is released,
  // so neither the filter nor the list outlives the call.
  EXPECT_EQ(log, (std::vector<std::string>{"push " + std::to_string(0x800200) + " 44", "query 100.000000 30.000000",
                                            "pop", "release 1"}));
}

TEST_F(Power04Test, DestructorStopsOnlyAStartedSound) {
  Create();
  std::vector<int32_t> stopped;
  Fake<Cdecl, void(int32_t)>(0x6C560, [&](int32_t h) { stopped.push_back(h); });
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) {
    EXPECT_EQ(o, instance);
    log.push_back("base");
  });
  log.clear();
  Call<Thiscall, void(uint32_t)>(kPower04InstanceDestructAt, instance);
  EXPECT_TRUE(stopped.empty());
  // The base part is destroyed even when no sound was started, after the search for the hero's
  // animation channel.
  EXPECT_EQ(log, (std::vector<std::string>{"find channel", "base"}));
  P().heldSound = 5;
  Call<Thiscall, void(uint32_t)>(kPower04InstanceDestructAt, instance);
  EXPECT_EQ(stopped, std::vector<int32_t>{5});
  EXPECT_EQ(P().heldSound, -1);
}

}  // namespace
}  // namespace powers

namespace powers {
namespace {

TEST_F(Power04Test, ImpactsOnARectangleLieOnItsOutline) {
  SetStat("p4", kNamed16Stat, 2, 8.0f);
  PlantF32(0x1B4A1C, 1.0f);
  PlantF32(0x1B49D0, 3.0f);
  Create();
  const uint32_t box = Alloc(256);
  memory::Store32(box, objectTable);
  memory::Ref<math::Vec3f>(box + 200) = {5.0f, 6.0f, 0.0f};
  // This byte and the mask 0x2000 below are needed for the box to be handled as a rectangle with
  // the radius 10 that the fake expects.
  memory::Store8(box + 17, 10);
  masks[box] = 0x2000;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x2BE1A, [&](uint32_t rect, uint32_t centre, float radius, uint32_t halves, uint32_t angle) {
        EXPECT_EQ(memory::LoadF32(centre), 5.0f);
        EXPECT_EQ(radius, 10.0f);
        EXPECT_EQ(halves, box + 24);
        EXPECT_EQ(angle, 0x2000u);  // the box's own heading
        // In order: the centre (5, 6), the half sizes 4 and 2, the axis (0, 1) for the first half
        // size and the axis (1, 0) for the second.
        const float words[8] = {5.0f, 6.0f, 4.0f, 2.0f, 0.0f, 1.0f, 1.0f, 0.0f};
        memory::CopyToGuest(rect, words, sizeof(words));
        return rect;
      });
  // Lift draw 0.5, u draw 0.75 (u = 0.5), edge draw 0.25 (the short edge factor 1).
  std::vector<float> draws;
  size_t next = 0;
  Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [&](uint32_t o) {
    EXPECT_EQ(o, instance);
    // at() throws once the draws run out, so a fourth draw for one impact would not pass
    // unnoticed.
    return draws.at(next++);
  });
  auto step = [](uint32_t s) { return s * 1664525u + 1013904223u; };
  for (bool swapped : {false, true}) {
    // Looks for a seed whose first step gives exactly one impact and whose second step picks the
    // wanted edge pair. 0xC000FFFF is the largest state with the high half 0xC000, so the
    // comparison asks whether the high half is above 0xC000.
    uint32_t seed = 0;
    while (!((step(seed) >> 16) % 4 == 1 && (step(step(seed)) > 0xC000FFFFu) == swapped)) ++seed;
    P().base.random = seed;
    draws = {0.5f, 0.75f, 0.25f};
    next = 0;
    impacts.clear();
    Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower04InstanceHitTargetAt, instance, 2, box);
    ASSERT_EQ(impacts.size(), 1u);
    // Half size 4 x B along (0, 1) and half size 2 x A along (1, 0), A = 1 and B = 0.5 unless swapped.
    EXPECT_EQ(impacts[0].x, swapped ? 6.0f : 7.0f) << swapped;
    EXPECT_EQ(impacts[0].y, swapped ? 10.0f : 8.0f) << swapped;
    EXPECT_EQ(impacts[0].z, 2.5f);
  }
}

}  // namespace
}  // namespace powers

namespace powers {
namespace {

// The state before one step of the title's generator that gives `after`.
uint32_t GeneratorStateBefore(uint32_t after) {
  // An odd number squared is 1 modulo 8, so the number itself is right as its inverse in 3 bits.
  // Each round doubles that to 6, 12, 24 and 48 bits, so five rounds more than cover 32. Unsigned
  // wrap-around does the reduction.
  uint32_t inverse = 1664525u;  // Newton's iteration for the inverse of an odd word
  for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
  return (after - 1013904223u) * inverse;
}

// Each spark is one emission at the in-out point and velocity, followed by a new point in the
// cone (four draws of the instance's generator): the first chance below the image float
// 0x1BE02C picks 0x44C768 when the stepped global state's high half modulo 100 is above 49, else
// 0x44C7C0; the second chance below 0x1B47B0 emits 0x44C710.
TEST_F(Power04Test, SparksTakeTheirChancesAndDrawANewPointAfterEach) {
  ASSERT_NE(Create(), 0u);
  // Both chances are exact in binary, so the case that draws 0.375 and 0.625 tests true equality,
  // which must not pass.
  PlantF32(0x1BE02C, 0.375f);
  PlantF32(0x1B47B0, 0.625f);
  struct Case {
    std::vector<float> draws;  // what the instance's generator answers, in order
    uint32_t stateAfter;       // the global state after its step, when it steps
    std::vector<uint32_t> templates;
    std::vector<size_t> drawsBefore;  // draws made before each emission
  };
  // 150 % 100 = 50 is just above 49, and 249 % 100 = 49 is just not. The low half of all ones in
  // the second state shows that the low bits do not tip the choice.
  const uint32_t aboveHalf = (150u << 16) | 0x1357u, atHalf = (249u << 16) | 0xFFFFu;
  // In the last case the first chance takes draw 1, its new point takes draws 2 to 5, the second
  // chance takes draw 6 and its point draws 7 to 10. The emissions are thus seen after 1 and 6
  // draws.
  const Case cases[] = {
      {{0.375f, 0.625f}, 0, {}, {}},
      {{0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f}, aboveHalf, {0x44C768}, {1}},
      {{0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f}, atHalf, {0x44C7C0}, {1}},
      {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 0, {0x44C710}, {2}},
      {{0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f}, aboveHalf, {0x44C768, 0x44C710}, {1, 6}},
  };
  const uint32_t point = Alloc(16), velocity = Alloc(16);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.templates.size());
    size_t drawn = 0;
    // This fake is bound anew for each case, because it refers to drawn and k, which live for one
    // pass of the loop.
    Fake<Thiscall, float(uint32_t)>(0x9D3DE, [&](uint32_t self) {
      EXPECT_EQ(self, instance);
      EXPECT_LT(drawn, k.draws.size());
      // Past the end of the list it answers 1.0, above both chances, so a surplus draw fails the
      // check without causing further emissions.
      return drawn < k.draws.size() ? k.draws[drawn++] : 1.0f;
    });
    std::vector<uint32_t> emitted;
    std::vector<size_t> before;
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
      EXPECT_EQ(p, point);
      EXPECT_EQ(v, velocity);
      EXPECT_EQ(age, 0.0f);
      emitted.push_back(def);
      before.push_back(drawn);
    });
    // A stateAfter of 0 marks a case in which the global generator must not step, and the
    // arbitrary state set here has to survive the call.
    const uint32_t state = k.stateAfter != 0 ? GeneratorStateBefore(k.stateAfter) : 0x0BADF00Du;
    PlantU32(0x2AFA28, state);
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower04InstanceEmitSparksAt, instance, point, velocity);
    // The called routine removes its own stack arguments under this convention, so the stack
    // pointer must be back where it was.
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(emitted, k.templates);
    EXPECT_EQ(before, k.drawsBefore);
    EXPECT_EQ(drawn, k.draws.size());
    EXPECT_EQ(memory::Load32(0x2AFA28), k.stateAfter != 0 ? k.stateAfter : state);
  }
}

}  // namespace
}  // namespace powers
