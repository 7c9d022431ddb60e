/*
 * Runs the power's routines by their fixed addresses against a hand-built memory image and checks
 * what they write, return and call. SetUp plants the constants and strings they read, builds a
 * hero from small function tables, and replaces engine functions with fakes that check their
 * arguments and mostly append a line to a shared log. A test then normally calls Create, moves the
 * tick counter with Tick, runs Update or calls one routine directly, and compares fields or the
 * log. Update and P need a successful Create first, because both work through the instance address
 * that the allocation fake records. Members such as windUp, released, noMemory and channel steer
 * what the fakes answer, so a test sets them before the call they affect.
 */
#include "title/powers/power08.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// The tick is a data address the power reads; the six after it are code addresses at which SetUp
// installs the fakes for virtual calls. They lie 16 bytes apart, and a test that needs one more
// uses the next, 0x0F6060.
constexpr uint32_t kP8TestTick = 0x2AFD58;
constexpr uint32_t kP8TestPosition = 0x0F6000;
constexpr uint32_t kP8TestHeading = 0x0F6010;
constexpr uint32_t kP8TestRenderPart = 0x0F6020;
constexpr uint32_t kP8TestModelData = 0x0F6030;
constexpr uint32_t kP8TestList = 0x0F6040;
constexpr uint32_t kP8TestFind = 0x0F6050;

class Power08Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    // Tick 1000 is the base of the expected times in the tests: a wind-up of 30 ends at 1030.
    PlantU32(kP8TestTick, 1000);
    // The strings have to be in place before the descriptor constructor runs below, because the
    // descriptor test reads them back from the descriptor's own memory.
    PlantString(0x1BDE9C, "fanblast");
    PlantString(0x1BDF60, "Fan Blast");
    PlantString(0x1BDF78, "the fan");
    PlantU32(0x1BDF3C + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // The instance's table as the image lays it out for the entries the update calls.
    PlantU32(0x1BDF10 + 4 * 0, kPower08InstanceDeletingDestructorAt);
    // Ending goes through entry 1 of this table, which lets the release test put its own function
    // there and count the calls.
    PlantU32(0x1BDF10 + 4 * 1, kInstanceEndAt);
    PlantU32(0x1BDF10 + 4 * 6, kPower08InstanceUpdateFanAt);
    PlantU32(0x1BDF10 + 4 * 7, kPower08InstanceHitTargetAt);
    // These two values come back as the blend arguments in the expected logs: 0.2 for both
    // animations, 0.3 for the overlay and the channel change.
    PlantF32(0x1B49C0, 0.2f);
    PlantF32(0x1B4A24, 0.3f);
    // Reach is 40 + 60 x (level - 1), so level 2 gives 100 and level 4 gives 220.
    PlantF32(0x1B80A8, 40.0f);  // reach at level 1
    PlantF32(0x1B4948, 60.0f);  // grows 60 a level
    PlantF32(0x1B49E0, 10.0f);
    // The routine takes 1 off this constant: level 2 gives 10 x 2 + 21 - 1 = 40. The spark routine
    // compares a distance with the same address, so changing it affects both.
    PlantF32(0x1B4A58, 21.0f);  // angle: 10 x level + 20
    // Particle chances that never pass, unless a test opens them.
    for (uint32_t at : {0x1B47B0u, 0x1B83D0u, 0x1B9604u, 0x1BDF30u, 0x1B4A20u, 0x1BD194u, 0x1B58D0u})
      PlantF32(at, -1.0f);
    PlantF32(0x1B49C8, 0.0f);
    PlantF32(0x1B478C, 2.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1BDF34, 3.0f);

    descriptor = kPower08Descriptor;
    // Construction comes before the write at +784, so the short key "p8" is what the descriptor
    // holds afterwards. Stats planted with SetStat under "p8" are then the ones the power finds;
    // the three bytes include the terminator.
    Call<Thiscall, uint32_t(uint32_t)>(kPower08ConstructAt, descriptor);
    memory::CopyToGuest(descriptor + 784, "p8", 3);
    SetStat("p8", kEnergyCostStat, 2, 6.0f);
    Slot().level = 1;
    memory::Ref<hero::HeroCharacter>(hero).flag987 = 0;

    // Entries other than these four stay 0, so a virtual call on the hero through another slot has
    // no fake behind it. Each entry is four bytes, and the table's address goes into the hero's
    // first word.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP8TestPosition, heroSlots[3] = kP8TestHeading, heroSlots[38] = kP8TestRenderPart,
    heroSlots[41] = kP8TestList;
    memory::Store32(hero, Table(heroSlots));
    position = Alloc(12);
    memory::Ref<math::Vec3f>(position) = {100.0f, 200.0f, 5.0f};
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP8TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP8TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      // The upper half is set on purpose: the node lookup below expects 0x1234, which shows that
      // the heading is cut to 16 bits on the way.
      return 0xFFFF1234u;
    });
    renderPart = Alloc(8);
    memory::Store32(renderPart, Table({0, kP8TestModelData}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP8TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return renderPart;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP8TestModelData, [this](uint32_t r) {
      EXPECT_EQ(r, renderPart);
      return 0x6600u;
    });
    list = Alloc(8);
    // The lookup is the third entry of the list's table, hence the two zeros in front of it.
    memory::Store32(list, Table({0, 0, kP8TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP8TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP8TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      log.push_back("find component " + std::to_string(type));
      // While channel is 0 the lookup finds nothing; the destruction test sets it to see the found
      // component being reset.
      return channel;
    });

    // The returned value is the animation's length in ticks, from which the constructor derives
    // its three times. A value of -1 stands for an animation that could not be started.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags, uint32_t out) {
          EXPECT_EQ(owner, hero);
          log.push_back("animation " + std::to_string(alt) + " " + std::to_string(name) + " " +
                        std::to_string(mode) + " " + std::to_string(blend) + " " + std::to_string(flags) + " " +
                        std::to_string(out));
          return windUp;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t player, int32_t node,
                        uint32_t out, uint32_t dir, float scale) {
          EXPECT_EQ(model, 0x6600u);
          EXPECT_EQ(x, 100.0f);
          EXPECT_EQ(y, 200.0f);
          EXPECT_EQ(z, 5.0f);
          EXPECT_EQ(heading, 0x1234);
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(node, 8);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          // This point differs from the hero's position (100, 200, 5) in each coordinate, so a
          // test can tell that the fan's origin comes from the model node.
          memory::Ref<math::Vec3f>(out) = {101.0f, 202.0f, 7.0f};
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t object, uint32_t out) {
      EXPECT_EQ(object, hero);
      // A unit vector with round components: 0.36 + 0.64 = 1, so the expected products stay easy
      // to work out by hand.
      memory::Ref<math::Vec3f>(out) = {0.6f, 0.8f, 0.0f};
      return out;
    });
    // The edges are the same for every angle, which keeps the geometry checks independent of it;
    // the angle itself is recorded for separate comparison.
    Fake<Cdecl, void(float, uint32_t, uint32_t, uint32_t)>(
        kMakeFanEdgesAt, [this](float angle, uint32_t dir, uint32_t a, uint32_t b) {
          fanAngles.push_back(angle);
          EXPECT_EQ(memory::Ref<math::Vec3f>(dir).x, 0.6f);
          memory::Ref<math::Vec3f>(a) = {0.0f, 1.0f, 0.0f};
          memory::Ref<math::Vec3f>(b) = {1.0f, 0.0f, 0.0f};
        });
    // Normalises in place and also copies the result to the output. A zero vector is passed
    // through unchanged, which avoids dividing by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    // Records the effect definition alone, so the particle tests compare which effects were
    // emitted and in what order, not where.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t, uint32_t, float) { emitted.push_back(def); });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + kHeroPowerUseState);
      return uint8_t(released ? 1 : 0);
    });
    FakeActivation(instance);
    // The mask is two 32-bit words. Both are logged in decimal, so an expected 0x24 in the second
    // word appears as 36.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      log.push_back("push " + std::to_string(memory::Load32(mask)) + " " + std::to_string(memory::Load32(mask + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { log.push_back("pop"); });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) { log.push_back("release " + std::to_string(head)); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t)>(
        kCollectTargetsInFanAt, [this](uint32_t owner, uint32_t facing, uint32_t a, uint32_t b, uint32_t n,
                                       float radius, float angle, uint32_t h, uint32_t i, uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(facing, instance + 72);
          EXPECT_EQ(a, instance + 84);
          EXPECT_EQ(b, instance + 96);
          EXPECT_EQ(n, instance + 108);
          EXPECT_EQ(h, 0u);
          EXPECT_EQ(i, 18u);
          // The caller has to clear the list head before the call; a leftover value would fail
          // here.
          EXPECT_EQ(memory::Load32(out), 0u);
          log.push_back("fan " + std::to_string(radius) + " " + std::to_string(angle));
          // Two objects in the fan.
          const uint32_t second = Alloc(16), first = Alloc(16);
          memory::Store32(first, second);
          memory::Store32(first + 12, 0x7100);
          memory::Store32(second + 12, 0x7200);
          memory::Store32(out, first);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t target, uint32_t owner, uint32_t power) {
      EXPECT_EQ(owner, hero);
      log.push_back("proc " + std::to_string(target) + " " + memory::ReadGuestCString(power, 20));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float low, float high, uint32_t kind, uint32_t a,
                        uint32_t b, uint32_t cc, uint32_t d) {
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(a | b | cc | d, 0u);
          log.push_back("damage " + std::to_string(target) + " " + std::to_string(low) + " " + std::to_string(high) +
                        " " + std::to_string(kind));
          // One entry per damage call, so a tick that damaged both objects in the fan would appear
          // twice.
          hitTicks.push_back(int32_t(memory::Load32(kP8TestTick)));
        });
    // The pack has no items unless a test gives it some.
    pack = GiveHeroPack("pack8");
    // With no pack item found, sounds and clips stay out of the ordinary tests' logs; tests about
    // them replace this fake.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(load, 1u);
      return 0u;
    });
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t channel, float blend,
                                                                          uint32_t flag) {
      EXPECT_EQ(o, hero);
      log.push_back("channel " + std::to_string(channel) + " " + std::to_string(blend) + " " + std::to_string(flag));
    });
    // The hit routine decides by these type masks who can be damaged. 0x100000 is also the mask
    // the hero needs for creation to succeed.
    masks[0x7100] = 0x800000;
    masks[0x7200] = 0x100000;  // another player's hero: never damaged
  }
  // Makes a level 2 instance through the descriptor and returns what the routine returned, 0 on
  // failure. A failed or skipped allocation leaves the instance member unchanged, which the
  // creation test uses to see whether memory was asked for.
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 136u);
      return noMemory ? 0u : (instance = AllocFilled(size));
    });
    // This local hides the member of the same name, so the hero's position set in SetUp is not
    // disturbed.
    const uint32_t position = Alloc(12);
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower08CreateInstanceAt,
                                                                                    descriptor, 2, hero, position, 77);
  }
  // The four arguments are plain fillers. The heading of 4 is not what reaches the node lookup,
  // which expects the value from the hero's own slot.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower08InstanceUpdateAt, instance, 1, 2, 3,
                                                                           4);
  }
  // Moves the counter without running the power, so a test can jump straight to a tick; each step
  // still needs its own Update.
  void Tick(int32_t t) { PlantU32(kP8TestTick, uint32_t(t)); }
  // A view straight into guest memory, so writes through it are what the routines read next. It is
  // meaningful only once Create has set the instance address.
  Power08Instance& P() { return memory::Ref<Power08Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, position = 0, renderPart = 0, list = 0, channel = 0, pack = 0;
  // Ticks the faked animation lasts. Creation reads it, so changing it after Create has no effect
  // on the times already stored.
  int32_t windUp = 30;
  bool noMemory = false, released = false;
  std::vector<std::string> log;
  std::vector<float> fanAngles;
  std::vector<uint32_t> emitted;
  std::vector<int32_t> hitTicks;
};

TEST_F(Power08Test, DescriptorNamesPowerEightOfTheFirstHero) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BDF3Cu);
  EXPECT_EQ(d.id, 8u);
  EXPECT_EQ(d.heroIndex, 0);
  // The three strings lie in the descriptor itself at +260, +516 and +4, rather than being reached
  // through pointers.
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 50), "fanblast");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 50), "Fan Blast");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 50), "the fan");
  const uint8_t flags[6] = {1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
}

TEST_F(Power08Test, CreationNeedsAPlayerHeroAndMemory) {
  // A hero with the wrong mask is refused before allocation: the fake would have succeeded, yet
  // instance is still 0 afterwards.
  heroMask = 0x200000;
  EXPECT_EQ(Create(), 0u);
  EXPECT_EQ(instance, 0u);
  heroMask = 0x100000;
  noMemory = true;
  EXPECT_EQ(Create(), 0u);
  noMemory = false;
  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(p, instance);
  EXPECT_EQ(P().base.vtable, 0x1BDF10u);
  EXPECT_EQ(P().base.level, 2);
  EXPECT_EQ(P().base.descriptor, descriptor);
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().owner, hero);
  EXPECT_EQ(P().heldSound, -1);
  // From tick 1000 and a wind-up of 30: the end is 1030, the start five ticks earlier at 1025, and
  // full spread 24 ticks after the start at 1049.
  EXPECT_EQ(P().windUpEndTick, 1030);
  EXPECT_EQ(P().startTick, 1025);
  EXPECT_EQ(P().fullSpreadTick, 1049);
  // The log was not cleared after the two refused attempts, so a single entry also proves that
  // they started no animation.
  EXPECT_EQ(log, std::vector<std::string>{"animation " + std::to_string(0x1BDEA4) + " " + std::to_string(0x1BDED4) +
                                          " 1 0.200000 2054 0"});
  // The charge is the cost of 6 planted for level 2, taken once although creation was tried three
  // times.
  EXPECT_EQ(Slot().energy, 44.0f) << "the opening charge";
}

TEST_F(Power08Test, MissingWindUpStartsAQuarterSpread) {
  // A length of -1 goes through the same sums: the end is 999, the start 994, and full spread
  // 1018. At tick 1000 the fan is already six of its 24 ticks old, 6 / 24 = 0.25.
  windUp = -1;
  Create();
  EXPECT_EQ(P().windUpEndTick, 999);
  EXPECT_EQ(P().startTick, 994);
  EXPECT_EQ(P().fullSpreadTick, 1018);
  // Drops the opening animation's entry, so the loop below sees only what Update did. The wind-up
  // end of 999 has already passed at tick 1000, and the second animation is not started late.
  log.clear();
  Update();
  EXPECT_EQ(P().spread, 0.25f);
  EXPECT_EQ(P().radius, (40.0f + 60.0f) * 0.25f);
  EXPECT_EQ(P().origin.x, 101.0f);
  for (const std::string& l : log) EXPECT_EQ(l.find("animation"), std::string::npos) << l;
}

TEST_F(Power08Test, FanGrowsToItsLevelReachAndAngle) {
  Create();
  struct Case {
    int32_t tick;
    float spread;
  };
  // Spread is (tick - start) / 24 held at 1: 1031 gives 6 / 24, 1048 gives 23 / 24, and 1080 shows
  // the cap.
  for (const Case& k : {Case{1025, 0.0f}, Case{1031, 0.25f}, Case{1048, 23.0f / 24.0f}, Case{1049, 1.0f},
                        Case{1080, 1.0f}}) {
    Tick(k.tick);
    // The routine returns the spread and stores the radius in the same call, so both are checked
    // after each step. This entry point takes the same arguments as the one used at the end of the
    // test.
    EXPECT_EQ((Call<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                  kPower08InstanceUpdateFanSecondAt, instance, 0, instance + 72, instance + 84, instance + 96)),
              k.spread)
        << k.tick;
    EXPECT_FLOAT_EQ(P().radius, 100.0f * k.spread) << k.tick;
  }
  EXPECT_EQ(fanAngles.back(), 40.0f);  // 10 x 2 + 21 - 1
  // Edge A (0, 1, 0) x facing (0.6, 0.8, 0) = (0, 0, -0.6), normalised.
  EXPECT_EQ(P().normal.x, 0.0f);
  EXPECT_EQ(P().normal.z, -1.0f);
  EXPECT_EQ(P().facing.y, 0.8f);
  // With 4 planted here, reach and angle follow level 4 although the instance was created at level
  // 2: 40 + 3 x 60 = 220 and 10 x 4 + 21 - 1 = 60. The tick is still 1080, so the spread of 1
  // leaves the reach whole.
  PlantU32(0x4176D8, 4);
  Call<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower08InstanceUpdateFanAt, instance, 0,
                                                                          instance + 72, instance + 84, instance + 96);
  EXPECT_EQ(P().radius, 220.0f);
  EXPECT_EQ(fanAngles.back(), 60.0f);
}

TEST_F(Power08Test, DamageFallsOnlyOnMultiplesOfTwenty) {
  windUp = 25;  // the start tick 1020 is itself a multiple of 20
  Create();
  // The mask in force before the hit. The update keeps both words and adds 0x20 to the second, so
  // the expected push is 17 and 0x24.
  memory::Store32(0x3189B0, 0x11);
  memory::Store32(0x3189B4, 0x4);
  // The damage range runs from the first stat to the sum of the two, 10 to 15.
  SetStat("p8", kNamed16Stat, 2, 10.0f);
  SetStat("p8", 0x1BD4D0, 2, 5.0f);   // spread of the damage
  SetStat("p8", 0x1BD504, 2, 2.0f);   // the chance always passes
  masks[0x7100] = 0x800000;
  // Starting at 1000 matters: it is a multiple of 20 that lies before the start tick, so a missing
  // start check would show as an extra hit.
  for (int32_t t = 1000; t <= 1100; ++t) {
    Tick(t);
    Update();
  }
  // The power only hits from its start tick on, and the other player's hero never.
  EXPECT_EQ(hitTicks, (std::vector<int32_t>{1020, 1040, 1060, 1080, 1100}));
  const auto damage = std::find(log.begin(), log.end(), "damage " + std::to_string(0x7100) + " 10.000000 15.000000 " +
                                                            std::to_string(0x50080));
  EXPECT_NE(damage, log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "proc " + std::to_string(0x7100) + " fanblast"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "push 17 " + std::to_string(0x4 | 0x20)), log.end());
  // This entry needs full spread, reached at 1020 + 24 = 1044; from 1060 on the hits use the whole
  // reach of 100.
  EXPECT_NE(std::find(log.begin(), log.end(), "fan 100.000000 40.000000"), log.end());
}

TEST_F(Power08Test, HitKindFollowsTheChanceStat) {
  Create();
  SetStat("p8", kNamed16Stat, 2, 10.0f);
  SetStat("p8", 0x1BD4D0, 2, 5.0f);
  // A chance of -1 cannot pass, which leaves the kind at 0x10080. The passing chance in the
  // previous test adds the bit 0x40000, giving 0x50080.
  SetStat("p8", 0x1BD504, 2, -1.0f);
  log.clear();
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower08InstanceHitTargetAt, instance, 2, 0x7100);
  // A null target and another player's hero both return without a log line, so the expected log
  // holds the first call's two entries, the proc ahead of the damage.
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower08InstanceHitTargetAt, instance, 2, 0);
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kPower08InstanceHitTargetAt, instance, 2, 0x7200);
  EXPECT_EQ(log, (std::vector<std::string>{"proc " + std::to_string(0x7100) + " fanblast",
                                           "damage " + std::to_string(0x7100) + " 10.000000 15.000000 " +
                                               std::to_string(0x10080)}));
}

TEST_F(Power08Test, WindUpEndStartsTheSecondAnimationSoundsAndOverlay) {
  std::vector<std::string> sounds;
  // Resolves the clip name to 0x9100 and hands back other items unchanged, so the log shows the
  // planted sound values directly.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t, uint32_t item, uint32_t) {
    return item == 0x1BDEFC ? 0x9100u : item;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t sound, uint32_t emitter, float volume) {
    EXPECT_EQ(emitter, hero);
    EXPECT_EQ(volume, 1.0f);
    sounds.push_back("play " + std::to_string(sound));
    // The low byte serves as the handle, which makes the two sounds distinguishable: 0x8811 gives
    // 17 and 0x8822 gives 34. Only the second is held and kept in heldSound.
    return int32_t(sound & 0xFF);
  });
  Fake<Cdecl, void(int32_t)>(0x6B03D, [&](int32_t h) { sounds.push_back("hold " + std::to_string(h)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F,
                                                              [&](uint32_t player, uint32_t clip, float b, uint32_t f) {
                                                                EXPECT_EQ(player, hero + 164);
                                                                sounds.push_back("overlay " + std::to_string(clip) +
                                                                                 " " + std::to_string(b) + " " +
                                                                                 std::to_string(f));
                                                                return 1u;
                                                              });
  Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [&](uint32_t o, int32_t ch, float b, uint32_t z) {
    EXPECT_EQ(o, hero);
    sounds.push_back("channel " + std::to_string(ch) + " " + std::to_string(b) + " " + std::to_string(z));
  });
  PlantU32(0x1E3C40, 0x8811);
  PlantU32(0x1E3C44, 0x8822);
  // The byte is read as signed: 0xFE is -2, and two less gives the -4 expected below. Read as
  // unsigned it would be 254.
  memory::Store8(hero + 168, 0xFE);  // channel -2 - 2
  Create();
  Tick(1030);
  log.clear();
  Update();
  EXPECT_EQ(log[0], "animation " + std::to_string(0x1BDEBC) + " " + std::to_string(0x1BDEE8) + " 1 0.200000 2054 0");
  EXPECT_EQ(sounds, (std::vector<std::string>{"play " + std::to_string(0x8811), "play " + std::to_string(0x8822),
                                              "hold 34", "overlay " + std::to_string(0x9100) + " 0.300000 14337",
                                              "channel -4 0.300000 0"}));
  EXPECT_EQ(P().heldSound, 0x22);

  // With this byte set, the second Update at the same tick plays and holds the sounds again but
  // skips the overlay and the channel change. The repeat also shows that the step is tied to the
  // tick and not to a flag that it has run.
  memory::Store8(hero + 978, 1);
  sounds.clear();
  Update();
  EXPECT_EQ(sounds.size(), 3u) << "no overlay for the variant hero";
}

TEST_F(Power08Test, ReleaseEndsOnlyAfterOneHundredTicks) {
  Create();
  released = true;
  std::vector<std::string> ends;
  // Has to follow SetUp, which puts the real end routine in this entry.
  PlantU32(0x1BDF10 + 4, 0x0F6060);
  Fake<Thiscall, void(uint32_t)>(0x0F6060, [&](uint32_t self) {
    EXPECT_EQ(self, instance);
    ends.push_back(std::to_string(memory::Load32(kP8TestTick)));
  });
  // The button counts as released from the first update, so the single end at 1100 shows that the
  // earlier releases were ignored. The loop stops there because the fake does not destroy the
  // instance.
  for (int32_t t = 1001; t <= 1100; ++t) {
    Tick(t);
    Update();
  }
  EXPECT_EQ(ends, std::vector<std::string>{"1100"});
}

TEST_F(Power08Test, DestructionRestoresTheHeroAndPlaysTheEndSound) {
  Create();
  channel = Alloc(8);
  const uint32_t x = Alloc(1000);
  // The destructor follows this pointer and writes the three globals planted below at +928
  // onwards. The block therefore has to extend past +936, where the last one is checked.
  PlantU32(hero + 1140, x);
  PlantF32(0x2AFA3C, 0.5f);
  PlantF32(0x2AFA40, 1.5f);
  PlantF32(0x2AFA44, 2.5f);
  PlantU32(0x1E3C48, 0x8833);
  // 0x44 is the 68 in the expected stop step. After stopping it the destructor puts back -1, its
  // mark for no sound.
  P().heldSound = 0x44;
  std::vector<std::string> steps;
  Fake<Thiscall, void(uint32_t)>(0x29B22, [&](uint32_t self) {
    EXPECT_EQ(self, channel);
    steps.push_back("reset");
  });
  Fake<Cdecl, void(int32_t)>(0x6C560, [&](int32_t h) { steps.push_back("stop " + std::to_string(h)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t sound, uint32_t, float) {
    steps.push_back("play " + std::to_string(sound));
    return 1;
  });
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t self) {
    EXPECT_EQ(self, instance);
    steps.push_back("base");
  });
  // The fake only records the call, so the instance's memory can still be read after the deletion.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { steps.push_back("delete " + std::to_string(b == instance)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower08InstanceDeletingDestructorAt, instance, 1)), instance);
  // The order matters: component and sounds are handled while the instance is intact, the base
  // destructor follows, and memory is freed last because the flags argument is 1.
  EXPECT_EQ(steps, (std::vector<std::string>{"reset", "stop 68", "play " + std::to_string(0x8833), "base", "delete 1"}));
  EXPECT_EQ(P().heldSound, -1);
  EXPECT_EQ(memory::LoadF32(x + 928), 0.5f);
  EXPECT_EQ(memory::LoadF32(x + 936), 2.5f);
}

TEST_F(Power08Test, SparksFollowTheirTableOfChances) {
  Create();
  // A chance of 2 lets its effect through whatever is drawn, and -1 blocks it, so the result does
  // not depend on the generator.
  PlantF32(0x1BDF30, 2.0f);
  PlantF32(0x1B4A20, -1.0f);
  PlantF32(0x1BD194, 2.0f);
  PlantF32(0x1B58D0, 2.0f);
  PlantF32(0x1B4A58, 1000.0f);  // no point lies that far from the origin
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  });
  const uint32_t point = Alloc(12), velocity = Alloc(12);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower08InstanceEmitSparksAt, instance, point, velocity);
  EXPECT_EQ(emitted, (std::vector<uint32_t>{0x44C4A8, 0x44C558}));
  // A limit of -1 lies below every possible length, so the distance test now passes and 0x44C5B0
  // appears between the other two.
  PlantF32(0x1B4A58, -1.0f);
  emitted.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower08InstanceEmitSparksAt, instance, point, velocity);
  EXPECT_EQ(emitted, (std::vector<uint32_t>{0x44C4A8, 0x44C5B0, 0x44C558}));
}

TEST_F(Power08Test, AimTargetSearchesUnderItsMask) {
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
      kFindTargetInRangeAt,
      [&](uint32_t owner, float a, float b, float cc, uint32_t d, uint8_t turn, uint32_t e, uint32_t f, uint32_t g) {
        EXPECT_EQ(owner, hero);
        log.push_back("find " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " +
                      std::to_string(d) + " " + std::to_string(turn) + " " + std::to_string(e) + " " +
                      std::to_string(f) + " " + std::to_string(g));
        return 0x7300u;
      });
  PlantF32(0x1BDF88, 7.5f);
  PlantF32(0x1B58D8, 9.5f);
  memory::Store8(hero + 978, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower08FindAimTargetAt, descriptor, hero)), 0x7300u);
  // The search runs between push and pop, and the list at hero + 432 is released before the mask
  // is restored. The found target is still returned after this clean-up.
  EXPECT_EQ(log, (std::vector<std::string>{"push " + std::to_string(0x800200) + " 44",
                                           "find 0.000000 7.500000 9.500000 1 1 0 16 0",
                                           "release " + std::to_string(hero + 432), "pop"}));
}

}  // namespace
}  // namespace powers

namespace powers {
namespace {

TEST_F(Power08Test, RandomFanPointFromScriptedDraws) {
  Create();
  // The fan is written directly instead of through Update, so the expected numbers depend on
  // nothing but these fields and the draws.
  P().origin = {101.0f, 202.0f, 7.0f};
  P().facing = {0.6f, 0.8f, 0.0f};
  P().edgeA = {0.0f, 1.0f, 0.0f};
  P().edgeB = {1.0f, 0.0f, 0.0f};
  P().normal = {0.0f, 0.0f, -1.0f};
  P().spread = 0.5f;
  P().radius = 100.0f;
  // Speed draw 0.75 (x 2 = 1.5), a = 0.25, c = 0.5, jitter draw 0.25.
  std::vector<float> draws = {0.75f, 0.25f, 0.5f, 0.25f};
  size_t next = 0;
  Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [&](uint32_t self) {
    EXPECT_EQ(self, instance);
    // A fifth draw would throw here, and the count below catches a missing one. The order is part
    // of the contract too, since each value has a fixed role.
    return draws.at(next++);
  });
  const uint32_t point = Alloc(12), velocity = Alloc(12);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower08InstanceRandomPointInFanAt, instance, point, velocity);
  EXPECT_EQ(next, 4u);
  // u = 0.25: 100 x (0.0625 x A + 0.1875 x B); jitter (0.5 - 0.25) x 2 x (0.25 x 60) = 7.5 along the normal.
  EXPECT_FLOAT_EQ(memory::LoadF32(point), 119.75f);
  EXPECT_FLOAT_EQ(memory::LoadF32(point + 4), 208.25f);
  EXPECT_FLOAT_EQ(memory::LoadF32(point + 8), -0.5f);
  // The facing times 1.5 gives 0.9 and 1.2.
  EXPECT_FLOAT_EQ(memory::LoadF32(velocity), 0.9f);
  EXPECT_FLOAT_EQ(memory::LoadF32(velocity + 4), 1.2f);
  // A slow draw keeps the facing's own length.
  draws = {0.25f, 0.25f, 0.5f, 0.25f};
  next = 0;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower08InstanceRandomPointInFanAt, instance, point, velocity);
  EXPECT_FLOAT_EQ(memory::LoadF32(velocity), 0.6f);
}

TEST_F(Power08Test, DustTrailRunsAlongTheGroundFromTheGlobalGenerator) {
  PlantF32(0x1B4B34, 2.0f);
  PlantF32(0x1B49D8, 0.0f);
  PlantU32(0x2AFD54, 0x5150);
  // Count (0.6 + 1) x 2 = 3.2: three puffs; each takes a speed draw, a step draw and one try of
  // the ball (all draws 0.6 keep it inside: 3 x (0.6 x 2 - 1)^2 <= 1).
  size_t drawn = 0;
  // The routine expects this float in an SSE register, while ordinary 32-bit cdecl returns it on
  // the x87 stack, so the convention has to be named.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [&] {
    ++drawn;
    return 0.6f;
  });
  std::vector<std::string> floors;
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [&](uint32_t level, float x, float y, float z,
                                                                         float r) {
    EXPECT_EQ(level, 0x5150u);
    EXPECT_EQ(r, 10.0f);
    floors.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    // The floor height replaces the point's own height of 1: the puffs are expected at 4 + 2 = 6.
    return 4.0;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [](uint32_t) { return 0x44D000u; });
  std::vector<std::string> puffs;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float) {
    EXPECT_EQ(def, 0x44D000u);
    puffs.push_back(std::to_string(memory::LoadF32(p)) + " " + std::to_string(memory::LoadF32(p + 8)) + " " +
                    std::to_string(memory::LoadF32(v)));
  });
  const uint32_t point = Alloc(12), direction = Alloc(12);
  memory::Ref<math::Vec3f>(point) = {10.0f, 0.0f, 1.0f};
  // The length of 3 must drop out: the expected speed 0.7 and step 1.2 come from a unit direction.
  memory::Ref<math::Vec3f>(direction) = {3.0f, 0.0f, 0.0f};
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kEmitDustTrailAt, hero, point, direction);
  // Each puff sits on the floor plus 2; its speed is 1 - 0.6 x 0.5; the point then moves 0.6 x 2.
  EXPECT_EQ(puffs, (std::vector<std::string>{"10.000000 6.000000 0.700000", "11.200000 6.000000 0.700000",
                                             "12.400000 6.000000 0.700000"}));
  EXPECT_EQ(floors.size(), 3u);
  // One draw for the count, then five per puff: speed, step and three coordinates, 16 in all. A
  // rejected ball point would cost three more.
  EXPECT_EQ(drawn, 1u + 3u * 5u);
}

}  // namespace
}  // namespace powers
