/*
 * Tests the cage from both ends: walls built and updated on their own, and the power instance that
 * aims, waits out its wind-up and raises them. The fixture puts fakes behind the engine routines
 * the walls call; these keep a little state in guest memory or in logs, and the tests call the
 * real routines by address and compare. Wall tests share MakeWall, so their expected numbers
 * derive from one wall centred at (10, 20, 0). Some tests install their own fakes over the
 * fixture's at the same address, which must then answer in place of the earlier ones.
 */
#include "title/powers/power33.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// The tick is planted by address. The three wall addresses belong to fakes only: SetUp enters them
// in the wall's method table, so that virtual calls for position, radius and height land there.
constexpr uint32_t kP33TestTick = 0x2AFD58;
constexpr uint32_t kP33TestWallPosition = 0x0F6300;
constexpr uint32_t kP33TestWallRadius = 0x0F6304;
constexpr uint32_t kP33TestWallHeight = 0x0F6308;

class Power33Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP33TestTick, 100);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49E0, 3.0f);
    PlantF32(0x1B821C, 1.0f);
    PlantU32(0x1E4014, AllocString("hum"));
    // All bits set is -1, the value the wall destructor leaves when the last wall goes. The first
    // wall built must therefore find no sound running and start one.
    PlantU32(0x1E4018, 0xFFFFFFFF);
    // Slot s of the table lies at 0x1BEB1C + 4 * s, so the position entry goes to 0x1BEB20. These
    // slots must be filled before a wall is built or updated, because its code calls through them.
    for (uint32_t s : {1u, 5u, 7u}) {
      const uint32_t at = s == 1 ? kP33TestWallPosition : s == 5 ? kP33TestWallRadius : kP33TestWallHeight;
      PlantU32(0x1BEB1C + 4 * s, at);
    }
    Fake<Thiscall, uint32_t(uint32_t)>(kP33TestWallPosition, [](uint32_t w) { return w + 56; });
    Fake<Thiscall, float(uint32_t)>(kP33TestWallRadius, [](uint32_t w) { return memory::LoadF32(w + 8); });
    Fake<Thiscall, float(uint32_t)>(kP33TestWallHeight, [](uint32_t w) { return memory::LoadF32(w + 12); });
    // Takes the place of the base constructor: it keeps the position at +56, where the position
    // fake looks, and seeds one mask bit in each half. The seed lets a test tell whether the wall
    // adds to the mask or replaces it.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xD91F8, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties) {
          EXPECT_EQ(name, 0x51u);
          EXPECT_EQ(properties, 0x52u);
          memory::Ref<math::Vec3f>(self + 56) = {x, y, z};
          masks[self] = 0x0000000100000001ull;
          return self;
        });
    // The heading is stored as 16 bits at +4. The next setter receives the half length as the raw
    // bits of a float, so it stores a plain word at +8 that the radius fake reads back as a float.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [](uint32_t o, uint32_t v) { memory::Store16(o + 4, uint16_t(v)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [](uint32_t o, uint32_t v) { memory::Store32(o + 8, v); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      masks[o] = (uint64_t(high) << 32) | low;
    });
    Fake<Cdecl, void(uint32_t)>(0x637E3, [this](uint32_t o) { registered.push_back("indexed " + std::to_string(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { registered.push_back("listed " + std::to_string(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    // Each object faces +x here, whatever its heading, which keeps the expected wall ends and
    // normals on whole numbers.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      directionsOf.push_back(o);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // A real cross product, because the wall's normal depends on its sign and operand order: (1,
    // 0, 0) x (0, 0, 1) gives (0, -1, 0).
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x16B25, [](uint32_t out, uint32_t a, uint32_t b) {
      const math::Vec3f u = memory::Ref<math::Vec3f>(a), v = memory::Ref<math::Vec3f>(b);
      memory::Ref<math::Vec3f>(out) = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
      return out;
    });
    // Normalises the vector in place and also copies it to out, so a caller may use either. A zero
    // vector is left as it is rather than divided by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    pack = GiveHeroPack("pack33");
    // The sound is reached in two steps: the hero's pack yields item 0x5150, and playing that item
    // yields handle 77. Each fake checks what the one before it returned, so a break in the chain
    // shows up where it happens.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(load, 1u);
      return 0x5150u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(item, 0x5150u);
      EXPECT_EQ(volume, 1.0f);
      soundEmitters.push_back(emitter);
      return 77;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [](int32_t h) { EXPECT_EQ(h, 77); });
    // The wall's own fractions: 0.25 and 0.75 in turn.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      // The call is logged before the parity test, so the first call sees size 1 and gets 0.25,
      // the second gets 0.75. A caller that draws two fractions per particle gets the same pair
      // each time.
      fractionsOf.push_back(o);
      return fractionsOf.size() % 2 == 1 ? 0.25 : 0.75;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      EXPECT_EQ(def, 0x44D1D8u);
      EXPECT_EQ(v, 0x2AFA3Cu);
      EXPECT_EQ(age, 0.0f);
      const math::Vec3f q = memory::Ref<math::Vec3f>(p);
      // A set of formatted positions collapses equal points, so a test can show that all particles
      // of an update fell on one spot while the counter still tells how many there were.
      faces.insert(std::to_string(q.x) + " " + std::to_string(q.y) + " " + std::to_string(q.z));
      ++particles;
    });
  }
  // Builds the wall that the expected numbers rest on: length 8 along +x about x = 10 gives ends
  // at x = 6 and x = 14, and the height is 6. 0x51 and 0x52 only need to arrive unchanged at the
  // base constructor's fake, which checks them. The sound is shared, so a second wall in the same
  // test does not start another.
  uint32_t MakeWall(int32_t lifetime, float strength = 5.0f) {
    const uint32_t w = AllocFilled(136);
    const uint32_t at = Alloc(12);
    memory::Ref<math::Vec3f>(at) = {10.0f, 20.0f, 0.0f};
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, float, float, int32_t, float, uint32_t,
                            uint32_t)>(kCageWallConstructAt, w, hero, at, 0x100, 8.0f, 6.0f, lifetime, strength,
                                       0x51, 0x52);
    return w;
  }
  void WallUpdate(uint32_t w) { Call<Thiscall, void(uint32_t)>(kCageWallUpdateAt, w); }

  std::vector<uint32_t> retired, soundEmitters, directionsOf, fractionsOf;
  std::vector<std::string> registered;
  std::set<std::string> faces;
  uint32_t pack = 0;
  int particles = 0;
};

TEST_F(Power33Test, AWallTakesItsShapeAndTheFirstStartsTheSound) {
  Hero().player = 1;
  const uint32_t w = MakeWall(3);
  const CageWall& wall = memory::Ref<CageWall>(w);
  EXPECT_EQ(memory::Load32(w), 0x1BEB1Cu);
  // indexed in the world, then listed; its normal from its own direction
  EXPECT_EQ(registered, (std::vector<std::string>{"indexed " + std::to_string(w), "listed " + std::to_string(w)}));
  EXPECT_EQ(directionsOf, std::vector<uint32_t>{w});
  EXPECT_EQ(wall.created, 100);
  EXPECT_EQ(wall.lifetime, 3);
  EXPECT_EQ(wall.player, 1);
  // Each player has a newest-wall tick of its own: player 1 uses the word at 0x44D1CC, and the
  // wall's creation tick 100 is written there.
  EXPECT_EQ(memory::Load32(0x44D1CC), 100u);
  EXPECT_EQ(memory::Load16(w + 4), 0x100);
  // Length 8 x 0.5 gives the half length 4 at +8, and the same bits appear again at +28. The
  // height is stored whole at +12.
  EXPECT_EQ(memory::LoadF32(w + 8), 4.0f);
  EXPECT_EQ(memory::LoadF32(w + 12), 6.0f);
  EXPECT_EQ(memory::LoadF32(w + 24), 3.0f);
  EXPECT_EQ(memory::Load32(w + 28), memory::Load32(w + 8));
  // The seeded bit survives in each half: the low word becomes 1 | 0x2000 and the high word 1 |
  // 0x208, so the wall adds its bits to the base object's.
  EXPECT_EQ(masks[w], 0x0000020900002001ull);
  // Along x, up z: the face looks along -y.
  EXPECT_EQ(wall.normal.y, -1.0f);
  EXPECT_EQ(memory::Load32(0x44D1D0), 1u);
  EXPECT_EQ(memory::Load32(0x1E4018), 77u);
  // With a sound handle already held, a second wall must not start another; the emitter stays the
  // first wall.
  MakeWall(3);
  EXPECT_EQ(soundEmitters, std::vector<uint32_t>{w});
}

TEST_F(Power33Test, AWallOfLifetimeNGoesOnItsUpdateNPlusOne) {
  struct Case {
    int32_t lifetime;
    float strength;
    int retiredOn;
  };
  // The last case has strength 0 and goes on its first update although its lifetime is 3, so
  // either condition alone is enough to retire a wall.
  const Case cases[] = {{3, 5.0f, 4}, {0, 5.0f, 1}, {1, 5.0f, 2}, {3, 0.0f, 1}};
  for (const Case& k : cases) {
    retired.clear();
    // The tick stays at 100 throughout, so the lifetime is counted in updates and not in elapsed
    // ticks. With lifetime 3, updates 1 to 3 keep the wall and update 4 retires it.
    const uint32_t w = MakeWall(k.lifetime, k.strength);
    for (int n = 1; n <= k.retiredOn; ++n) {
      WallUpdate(w);
      EXPECT_EQ(retired.size(), n == k.retiredOn ? 1u : 0u) << k.lifetime << " update " << n;
    }
  }
}

TEST_F(Power33Test, NewerWallsOfThePlayerRetireTheOlderOnes) {
  const uint32_t old = MakeWall(50);
  WallUpdate(old);
  EXPECT_TRUE(retired.empty());
  // One update emits 125 particles and draws two fractions for each, hence the 250 draws below.
  // The +x end is x = 14; 0.25 x 8 back along the wall gives 12, and 0.75 x 6 gives the height
  // 4.5.
  EXPECT_EQ(particles, 125);
  // from the end at +x along the wall by the first fraction, raised by the height times the second
  EXPECT_EQ(faces, std::set<std::string>{"12.000000 20.000000 4.500000"});
  EXPECT_EQ(fractionsOf, std::vector<uint32_t>(250, old));
  // The fresh wall raises its player's newest tick to 160, while the old wall still carries 100.
  // The old one is retired by its own next update, long before its 50 updates are up; building the
  // fresh wall does not touch it.
  PlantU32(kP33TestTick, 160);
  const uint32_t fresh = MakeWall(50);
  WallUpdate(fresh);
  WallUpdate(old);
  EXPECT_EQ(retired, std::vector<uint32_t>{old});
}

TEST_F(Power33Test, WithoutAWindUpThePowerEndsOnItsNextUpdate) {
  PlantString(0x1BEA98, "cage");
  // Creation and ending call through the descriptor's and the instance's tables, so the slots
  // needed here are filled with the addresses of the real routines. The deletion is then seen as
  // the release of the block.
  PlantU32(0x1BEBE4 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
  PlantU32(0x1BEC20 + 4 * kInstanceDeleteSlot, kPower33InstanceDeletingDestructorAt);
  PlantU32(0x1BEC20 + 4 * kInstanceEndSlot, kInstanceEndAt);
  const uint32_t d = PowerDescriptorAddress(34);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower33ConstructAt, d, 34, 7);
  const uint8_t flags[6] = {0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Descriptor(d).flags[i], flags[i]) << i;
  EXPECT_EQ(Descriptor(d).vtable, 0x1BEBE4u);
  uint32_t instance = 0;
  std::vector<std::string> steps;
  // The block's address is kept in the outer variable, which the later fakes capture by reference.
  // They can check against it although it is still 0 when they are installed.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    EXPECT_EQ(size, 124u);
    return instance = AllocFilled(size);
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t block) {
    EXPECT_EQ(block, instance);
    steps.push_back("delete");
  });
  FakeActivation(instance);
  for (uint32_t at : {0x13C80u, 0x13CACu, 0x9B8A0u, kInstanceDestructAt})
    Fake<Thiscall, void(uint32_t)>(at, [](uint32_t) {});
  Fake<Thiscall, uint32_t(uint32_t)>(0x9B882, [](uint32_t t) { return t; });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t) { return 0u; });
  // The phase record sits at +64 of the instance. This fake only logs the request and leaves the
  // record unchanged, so the test sees each phase change as a line in steps.
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, int32_t)>(
      0x9B8A7, [&](uint32_t t, uint32_t code, uint32_t name, int32_t count) {
        EXPECT_EQ(t, instance + 64);
        steps.push_back("phase " + std::to_string(code) + " " + std::to_string(name) + " " + std::to_string(count));
        return uint8_t(1);
      });
  // The animation reports -1, which is the case under test: no wind-up can be waited for.
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
      kPlayOwnerAnimationByNameAt,
      [](uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t) { return -1; });
  Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower33CreateInstanceAt, d, 1, hero, 0,
                                                                           0);
  // The end tick is already set to the current tick by creation alone. The one update that follows
  // then deletes the instance, and no wall is raised, since the allocation fake would reject a
  // size other than 124.
  EXPECT_EQ(memory::Ref<Power33Instance>(instance).endTick, 100);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower33InstanceUpdateAt, instance, 1, 2, 3,
                                                                          4);
  EXPECT_EQ(steps, (std::vector<std::string>{"phase 3 " + std::to_string(0x1BEBD8) + " 99999", "delete"}));
}

// Phase 1 raises four walls round the aim point once its delay has passed: a square of side
// min(size stat, cap) x scale, its corners half a side along the direction to the aim and its
// perpendicular, each wall from its first corner to the next with its centre half way.
TEST_F(Power33Test, PhaseOneRaisesFourWallsRoundTheAim) {
  const uint32_t d = Alloc(sizeof(PowerDescriptor)), instance = Alloc(124);
  Power33Instance& p = memory::Ref<Power33Instance>(instance);
  // Level 2 is the raw level. The fake at 0x69C6E maps it to 3, and the stat lookups must ask for
  // 3, which proves that they use the mapped level.
  p.base.owner = hero, p.base.level = 2, p.base.descriptor = d;
  p.aim = {10.0f, 20.0f, 1.0f};
  SetSlot(hero, 1, 0x0F6330);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6330, [](uint32_t o) { return o + 56; });
  // The offset to the aim is (6, 8) over a length of 10. The heights 7 and 1 differ on purpose:
  // the angle is still asked for with 0.8 and 0.6, so the height plays no part in the direction.
  memory::Ref<math::Vec3f>(hero + 56) = {4.0f, 12.0f, 7.0f};  // the aim lies along (0.6, 0.8)
  const uint32_t stats = d + offsetof(PowerDescriptor, stats);
  std::vector<std::string> asked;
  Fake<Cdecl, int32_t(int32_t)>(0x69C6E, [](int32_t level) { return level + 1; });
  // Captured by reference, so the last part of the test can raise the stat above the cap without a
  // new fake.
  float size = 3.0f;
  Fake<Thiscall, float(uint32_t, int32_t)>(0x934A4, [&](uint32_t t, int32_t level) {
    EXPECT_EQ(t, stats);
    asked.push_back("size " + std::to_string(level));
    return size;
  });
  Fake<Thiscall, float(uint32_t, int32_t)>(0x934CC, [&](uint32_t t, int32_t level) {
    EXPECT_EQ(t, stats);
    asked.push_back("life " + std::to_string(level));
    return 2.75f;
  });
  Fake<Thiscall, float(uint32_t, int32_t)>(0x9347C, [&](uint32_t t, int32_t level) {
    EXPECT_EQ(t, stats);
    asked.push_back("strength " + std::to_string(level));
    return 9.5f;
  });
  // In order: the cap 4, the scale 2, the wall height 5 and the animation's blend. With the stat
  // at 3 the side is min(3, 4) x 2 = 6.
  PlantF32(0x1B4944, 4.0f), PlantF32(0x1B4B3C, 2.0f), PlantF32(0x1B7AD0, 5.0f), PlantF32(0x1B49C0, 0.25f);
  std::vector<std::pair<float, float>> atans;
  // Returns the number of calls so far as the angle, so each result can be told apart. The first
  // call, for the direction to the aim, returns 1, and the side direction must be asked for
  // exactly that angle.
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&](float y, float x) {
    atans.push_back({y, x});
    return int32_t(atans.size());
  });
  std::vector<int32_t> sides;
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0xA8D10, [&](uint32_t out, int32_t a) {
    sides.push_back(a);
    // The quarter turn clockwise of (0.6, 0.8), fixed here so that the corners do not depend on
    // the real sine and cosine.
    memory::Ref<math::Vec3f>(out) = {0.8f, -0.6f, 0.0f};
    return out;
  });
  Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
    return std::sqrt(double(memory::LoadF32(v)) * memory::LoadF32(v) + double(memory::LoadF32(v + 4)) * memory::LoadF32(v + 4));
  });
  std::vector<math::Vec3f> placed;
  std::vector<uint32_t> walls;
  // The number of the allocation that returns null. Counting starts at 1, so 0 means that none
  // fails.
  int failing = 0;
  // Replaces the fixture's base constructor because a cage's walls come with name 0 and properties
  // 0, which the first one would reject. It logs the centres in building order, and the later
  // checks rely on that order.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0xD91F8, [&](uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties) {
        EXPECT_EQ(name, 0u);
        EXPECT_EQ(properties, 0u);
        placed.push_back({x, y, z});
        walls.push_back(self);
        masks[self] = 0;
        return self;
      });
  int allocations = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t bytes) {
    EXPECT_EQ(bytes, 136u);
    return ++allocations == failing ? 0u : AllocFilled(bytes);
  });
  std::vector<std::string> animations;
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
      kPlayOwnerAnimationByNameAt, [&](uint32_t h, uint32_t alt, uint32_t name, int32_t mode, float rate, uint32_t flags,
                                       uint32_t out) {
        EXPECT_EQ(h, hero);
        animations.push_back(std::to_string(alt) + " " + std::to_string(name) + " " + std::to_string(mode) + " " +
                             std::to_string(rate) + " " + std::to_string(flags) + " " + std::to_string(out));
        return 5;
      });
  std::vector<std::string> phases;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, int32_t)>(0x9B8A7, [&](uint32_t t, uint32_t code, uint32_t name,
                                                                                int32_t count) {
    EXPECT_EQ(t, instance + 64);
    phases.push_back(std::to_string(code) + " " + std::to_string(name) + " " + std::to_string(count));
    return uint8_t(1);
  });
  // the phase was set at tick 82 for 18: it is over from tick 101 on
  p.phase.setTick = 82, p.phase.delay = 18;
  // At tick 100 just 18 ticks have passed and the delay is 18, so nothing is raised. The
  // direction, the side and the three stats are nevertheless worked out, which is why their logs
  // are filled and must be cleared before the next call.
  PlantU32(kP33TestTick, 100);
  Call<Thiscall, void(uint32_t)>(kPower33InstanceUpdatePhase1At, instance);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(sides.size(), 1u);
  EXPECT_TRUE(phases.empty());
  ASSERT_EQ(atans.size(), 1u);
  EXPECT_NEAR(atans[0].first, 0.8f, 1e-6);
  EXPECT_NEAR(atans[0].second, 0.6f, 1e-6);
  EXPECT_EQ(sides, std::vector<int32_t>{1});
  EXPECT_EQ(asked, (std::vector<std::string>{"size 3", "life 3", "strength 3"}));

  PlantU32(kP33TestTick, 101);
  atans.clear(), sides.clear(), asked.clear();
  Call<Thiscall, void(uint32_t)>(kPower33InstanceUpdatePhase1At, instance);
  EXPECT_EQ(allocations, 4);
  // corners (5.8, 19.4), (10.6, 15.8), (14.2, 20.6), (9.4, 24.2); walls C0-C3, C0-C1, C2-C3, C1-C2
  const math::Vec3f centres[4] = {{7.6f, 21.8f, 1.0f}, {8.2f, 17.6f, 1.0f}, {11.8f, 22.4f, 1.0f}, {12.4f, 18.2f, 1.0f}};
  // Pairs are (y, x), the order in which the arctangent takes them. The first wall runs from (5.8,
  // 19.4) to (9.4, 24.2), so its edge is x 3.6, y 4.8 and is listed as {4.8, 3.6}.
  const std::pair<float, float> edges[4] = {{4.8f, 3.6f}, {-3.6f, 4.8f}, {3.6f, -4.8f}, {4.8f, 3.6f}};
  ASSERT_EQ(placed.size(), 4u);
  ASSERT_EQ(atans.size(), 5u);  // the direction's, then one per wall
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(placed[size_t(k)].x, centres[k].x, 1e-5);
    EXPECT_NEAR(placed[size_t(k)].y, centres[k].y, 1e-5);
    EXPECT_EQ(placed[size_t(k)].z, 1.0f);
    EXPECT_NEAR(atans[size_t(k) + 1].first, edges[k].first, 1e-5);
    EXPECT_NEAR(atans[size_t(k) + 1].second, edges[k].second, 1e-5);
  }
  // the walls: their headings, half lengths 6 x 0.5, height, lifetime trunc(2.75) x 60, strength
  EXPECT_EQ(memory::Load32(0x44D1D0), 4u);
  ASSERT_EQ(walls.size(), 4u);
  for (uint32_t w : walls) {
    EXPECT_EQ(memory::Ref<CageWall>(w).lifetime, 120);
    EXPECT_EQ(memory::Ref<CageWall>(w).strength, 9.5f);
    EXPECT_NEAR(memory::LoadF32(w + 8), 3.0f, 1e-5);
    EXPECT_EQ(memory::LoadF32(w + 12), 5.0f);
  }
  // Flags 2050 is 0x802, and the last argument is 0: no place for a result is given, unlike phase
  // 0, which passes 0x803 and a stack slot.
  EXPECT_EQ(animations, std::vector<std::string>{std::to_string(0x1BEAC4) + " " + std::to_string(0x1BEAD8) +
                                                 " 1 0.250000 2050 0"});
  EXPECT_EQ(phases, std::vector<std::string>{"2 " + std::to_string(0x1BEC38) + " 0"});

  // a failed allocation skips its wall; a size above the cap is capped
  size = 5.0f;
  // The second wall, C0-C1, is the one that fails. All four allocations are still tried and the
  // other three walls are built, so placed[0] remains C0-C3.
  failing = 2;
  allocations = 0;
  placed.clear(), walls.clear();
  // The phase fake never changed the record, so the delay is still over at tick 101 and the same
  // instance raises a second cage.
  Call<Thiscall, void(uint32_t)>(kPower33InstanceUpdatePhase1At, instance);
  EXPECT_EQ(allocations, 4);
  ASSERT_EQ(placed.size(), 3u);
  // side 4 x 2: C0 = A - 4P - 4D = (10 - 3.2 - 2.4, 20 + 2.4 - 3.2) = (4.4, 19.2); C3 = (9.2, 25.6)
  EXPECT_NEAR(placed[0].x, 6.8f, 1e-5);
  EXPECT_NEAR(placed[0].y, 22.4f, 1e-5);
}

// The aim: the first target in range (kept once found), else the point ahead of the hero.
TEST_F(Power33Test, TheAimIsTheTargetOrThePointAhead) {
  const uint32_t instance = Alloc(124);
  Power33Instance& p = memory::Ref<Power33Instance>(instance);
  p.base.owner = hero;
  SetSlot(hero, 1, 0x0F6330);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6330, [](uint32_t o) { return o + 56; });
  memory::Ref<math::Vec3f>(hero + 56) = {4.0f, 12.0f, 7.0f};
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {0.6f, -0.8f, 0.0f};
    return out;
  });
  PlantF32(0x1B49E0, 3.0f), PlantF32(0x1B9568, 40.0f), PlantF32(0x1B4DEC, 0.5f), PlantF32(0x1B4A24, 10.0f);
  // What the search returns; changing it between calls switches the aim from the point ahead to a
  // target.
  uint32_t found = 0;
  std::vector<std::string> searches;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
      kFindTargetInRangeAt, [&](uint32_t o, float a, float b, float r, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                                uint32_t g) {
        EXPECT_EQ(o, hero);
        searches.push_back(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(r) + " " + std::to_string(d) +
                           " " + std::to_string(turn) + " " + std::to_string(e) + " " + std::to_string(f) + " " +
                           std::to_string(g));
        return found;
      });
  // A handle is simply the object's address here: setting stores it and resolving loads it back.
  // That is why the word at +48 can be compared with the target itself.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  const std::string search = "3.000000 40.000000 0.500000 0 1 0 16 0";
  Call<Thiscall, void(uint32_t)>(kPower33InstanceUpdateAimPointAt, instance);
  EXPECT_EQ(searches, std::vector<std::string>{search});
  EXPECT_EQ(p.aim.x, 10.0f);   // 4 + 0.6 x 10
  EXPECT_EQ(p.aim.y, 4.0f);    // 12 - 0.8 x 10
  EXPECT_EQ(p.aim.z, 7.0f);
  const uint32_t target = Alloc(96);
  // The target borrows the hero's method table, so asking it for its position reaches the same
  // fake and reads its own +56.
  memory::Store32(target, memory::Load32(hero));
  memory::Ref<math::Vec3f>(target + 56) = {-3.0f, 5.0f, 2.0f};
  found = target;
  Call<Thiscall, void(uint32_t)>(kPower33InstanceUpdateAimPointAt, instance);
  EXPECT_EQ(memory::Load32(instance + 48), target);
  EXPECT_EQ(p.aim.x, -3.0f);
  EXPECT_EQ(p.aim.y, 5.0f);
  EXPECT_EQ(p.aim.z, 2.0f);
  // once held, the target is not searched again
  searches.clear();
  // A new search would now find nothing and put the aim back at the point ahead, (10, 4). The aim
  // instead follows the held target to its new place, so the position is read afresh on each call
  // while the search is not repeated.
  found = 0;
  memory::Ref<math::Vec3f>(target + 56) = {-6.0f, 1.0f, 0.5f};
  Call<Thiscall, void(uint32_t)>(kPower33InstanceUpdateAimPointAt, instance);
  EXPECT_TRUE(searches.empty());
  EXPECT_EQ(p.aim.x, -6.0f);
}

// Contact with the wall: a touch with bit 2 sparks and marks the wall; an overlap test only for a
// marked object that overlaps; a hit takes its amount off the strength and sparks at its source;
// the outline is four green lines.
TEST_F(Power33Test, ContactOverlapHitAndOutline) {
  const uint32_t w = MakeWall(50);
  const uint32_t other = Alloc(96);
  std::vector<uint32_t> slots(48, 0);
  // The touching object has a table of its own with just the position and height slots filled; the
  // fakes check that they are asked about it and not about the wall.
  slots[1] = 0x0F6320, slots[7] = 0x0F6324;
  memory::Store32(other, Table(slots));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6320, [other](uint32_t o) {
    EXPECT_EQ(o, other);
    return other + 56;
  });
  Fake<Thiscall, float(uint32_t)>(0x0F6324, [other](uint32_t o) {
    EXPECT_EQ(o, other);
    return 2.0f;
  });
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [] { return 0.5f; });
  PlantF32(0x1B4944, 2.0f), PlantF32(0x1B4A38, 0.5f), PlantF32(0x1B4FE8, 1.0f);
  memory::Ref<math::Vec3f>(other + 56) = {12.0f, 25.0f, 0.0f};
  int sparks = 0;
  // Sparks use another definition than the particles on the wall's face, so the fixture's fake,
  // which insists on 0x44D1D8, has to be replaced.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t, uint32_t, float age) {
    EXPECT_EQ(def, 0x44D230u);
    EXPECT_EQ(age, 0.0f);
    ++sparks;
  });
  // contact
  for (const auto& [flags, with, expect] : {std::tuple{2u, true, 20}, std::tuple{1u, true, 0}, std::tuple{3u, false, 0}}) {
    // The mask is reset for each case because a contact sets 0x100 in its high word, and that mark
    // would hide a later miss. Flags 3 include bit 2, so in the last case it is the null object
    // that prevents the contact.
    sparks = 0;
    masks[w] = 0x0000020900002001ull;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kCageWallOnContactAt, w, flags, with ? other : 0u);
    EXPECT_EQ(sparks, expect) << flags << with;
    EXPECT_EQ(masks[w], expect ? 0x0000030900002001ull : 0x0000020900002001ull) << flags << with;
  }
  // overlap
  bool overlap = true;
  // The object goes first and the wall second, with an offset whose two words must both be zero.
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(0x5C0E7, [&](uint32_t a, uint32_t b, uint32_t offset) {
    EXPECT_EQ(a, other);
    EXPECT_EQ(b, w);
    EXPECT_EQ(memory::Load32(offset) | memory::Load32(offset + 4), 0u);
    return uint8_t(overlap ? 1 : 0);
  });
  // The bit tested is 0x100 of the object's high mask word, the same one a contact sets on the
  // wall. 0xFE has other bits but not that one, so the result is 0 even when the shapes overlap.
  for (const auto& [high, over, expect] : {std::tuple{0x100u, true, 1}, std::tuple{0x100u, false, 0}, std::tuple{0xFEu, true, 0}}) {
    sparks = 0;
    masks[other] = uint64_t(high) << 32;
    overlap = over;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kCageWallTestOverlapAt, w, other)), expect) << high << over;
    EXPECT_EQ(sparks, expect ? 20 : 0);
  }
  // hit
  const uint32_t hit = Alloc(12);
  // The amount lies at +8 of the hit and the source's handle at +4. Strength goes 5 - 1.75 = 3.25
  // without a source, then 3.25 - 1.75 = 1.5 with one; the sparks need the source, the loss of
  // strength does not.
  memory::StoreF32(hit + 8, 1.75f);
  memory::Store32(hit + 4, 0);
  sparks = 0;
  Call<Thiscall, void(uint32_t, uint32_t)>(kCageWallOnHitAt, w, hit);
  EXPECT_EQ(memory::Ref<CageWall>(w).strength, 3.25f);
  EXPECT_EQ(sparks, 0);
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  memory::Store32(hit + 4, other);
  Call<Thiscall, void(uint32_t, uint32_t)>(kCageWallOnHitAt, w, hit);
  EXPECT_EQ(memory::Ref<CageWall>(w).strength, 1.5f);
  EXPECT_EQ(sparks, 20);
  // outline: ends at x 10 -/+ 4 (the wall along +x), raised by the height 6
  std::vector<std::string> lines;
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint32_t)>(
      0x5E834, [&](float ax, float ay, float az, float bx, float by, float bz, uint32_t ar, uint32_t ag, uint32_t ab,
                   uint32_t aa, uint32_t br, uint32_t bg, uint32_t bb, uint32_t ba, uint32_t value) {
        // The %g format drops trailing zeros, so whole coordinates compare as plain numbers such
        // as 14 20 6.
        char b[160];
        std::snprintf(b, sizeof b, "%g %g %g - %g %g %g %u %u %u %u %u %u %u %u %u", ax, ay, az, bx, by, bz, ar, ag, ab, aa,
                      br, bg, bb, ba, value);
        lines.push_back(b);
      });
  Call<Thiscall, void(uint32_t)>(kCageWallQueueOutlineAt, w);
  // The lower edge, the upper edge, then an upright at each end. The order is part of the check,
  // as is the start at the +x end, x = 14.
  EXPECT_EQ(lines, (std::vector<std::string>{"14 20 0 - 6 20 0 0 255 0 128 0 255 0 128 0",
                                             "14 20 6 - 6 20 6 0 255 0 128 0 255 0 128 0",
                                             "14 20 0 - 14 20 6 0 255 0 128 0 255 0 128 0",
                                             "6 20 0 - 6 20 6 0 255 0 128 0 255 0 128 0"}));
}

TEST_F(Power33Test, ContactSparksOnlyWithinTheWallsLength) {
  const uint32_t w = MakeWall(50);
  const uint32_t other = Alloc(96);
  std::vector<uint32_t> slots(48, 0);
  slots[1] = 0x0F6320, slots[7] = 0x0F6324;
  memory::Store32(other, Table(slots));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F6320, [other](uint32_t o) {
    EXPECT_EQ(o, other);
    return other + 56;
  });
  Fake<Thiscall, float(uint32_t)>(0x0F6324, [other](uint32_t o) {
    EXPECT_EQ(o, other);
    return 2.0f;
  });
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [] { return 0.5f; });
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B4A38, 0.5f);
  PlantF32(0x1B4FE8, 1.0f);
  std::vector<math::Vec3f> sparks;
  // Here the positions are kept rather than only counted, so the first spark can be compared with
  // the expected contact point.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t, float) {
    EXPECT_EQ(def, 0x44D230u);
    sparks.push_back(memory::Ref<math::Vec3f>(p));
  });
  struct Case {
    float x;
    size_t count;
  };
  // Half length 4 about x = 10; the contact point is taken onto the wall's face (y = 20).
  for (const Case& k : {Case{12.0f, 20}, Case{13.9f, 20}, Case{14.0f, 0}, Case{5.0f, 0}}) {
    sparks.clear();
    memory::Ref<math::Vec3f>(other + 56) = {k.x, 25.0f, 0.0f};
    // Calls the spark routine directly, without the flag and mask conditions of a contact, so only
    // the position along the wall decides. The object stands at y = 25, 5 off the face, and that
    // distance is taken out along the normal.
    Call<Thiscall, void(uint32_t, uint32_t)>(kCageWallEmitContactSparksAt, w, other);
    ASSERT_EQ(sparks.size(), k.count) << k.x;
    if (k.count) {
      EXPECT_EQ(sparks[0].x, k.x);
      EXPECT_EQ(sparks[0].y, 20.0f);
      EXPECT_EQ(sparks[0].z, 1.0f);
    }
  }
}

}  // namespace
}  // namespace powers
