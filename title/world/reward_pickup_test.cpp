/*
 * Checks the reward pickup's guest routines, from construction through fall, attraction,
 * collection and fading to drawing, by calling them at their addresses. The fixture plants the
 * constants they read in guest memory and fakes the routines they call, several of which log their
 * arguments, so a test can compare both the pickup's fields and the order of calls. The random
 * draws, the value scale and the set of objects that pass the hero cast are fixture state, set
 * before the call. Tests that compare the whole log clear it just before the call, since building
 * a pickup logs too.
 */
#include "title/world/reward_pickup.h"

#include <cmath>
#include <deque>

#include "title/world/test_pickups.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::PickupTest;

// One angle unit in radians: a full turn is 65536 units, so 16384 units make a quarter turn.
constexpr double kRewardTurn = 6.283185307179586 / 65536.0;

class RewardPickupTest : public PickupTest {
 protected:
  void SetUp() override {
    PickupTest::SetUp();
    PlantTable(kRewardPickupVtable);
    // The values behind the motion are exact binary fractions, so positions and velocities can be
    // compared with EXPECT_EQ: drag -0.125 turns a speed of 2 into 1.75, and the time step 0.5
    // makes that a move of 0.875.
    PlantF32(0x1B4FEC, 4.5f);     // radius word
    PlantF32(0x1C3E40, 3.0f);     // attraction speed at the start
    PlantF32(0x1C3E2C, 0.5f);     // launch spread
    PlantF32(0x1C3E44, 0.25f);    // spread centre and attraction acceleration
    PlantF32(0x1B49F8, 8.0f);     // launch speed
    PlantF32(0x1B7B10, 6.0f);     // launch rise
    PlantF32(0x1B4948, 12.0f);    // drop lift
    PlantF32(0x1B479C, 0.5f);     // time step
    PlantF32(0x1C3F20, -0.5f);    // bounce
    PlantF32(0x1C3E30, 1.0f);     // rest speed
    PlantF32(0x1B7F24, 0.01f);    // fade step
    PlantF32(0x1B5920, 250.0f);   // full alpha
    PlantF32(0x1C3F1C, -0.125f);  // drag
    PlantF32(0x1C3F18, 0.75f);    // gravity
    PlantF32(0x1B5210, 1000.0f);  // nobody near
    PlantF32(0x1B616C, 40.0f);    // attraction range
    PlantF32(0x1B4A58, 11.0f);    // sprite depth
    PlantF32(0x1C3E38, 9.0f);     // halo, large
    PlantF32(0x1C3E3C, 7.0f);     // halo, small
    PlantF32(0x1C3F00, 5.0f);     // core, large
    PlantF32(0x1C3EFC, 3.0f);     // core, small
    PlantU32(0x2C2FD4, 0x7A10);
    PlantU32(0x2C2FD8, 0x7C02);
    Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t o, float v) { Log("word8 " + Hex(o) + " " + Num(v)); });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      Log("random " + Hex(o));
      return nextRandom;
    });
    // Uses up one queued draw. The constructor asks for two, so a test must queue two before each
    // construction; front() on an empty deque is undefined.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      Log("randomFloat " + Hex(o));
      const double v = floats.front();
      floats.pop_front();
      return v;
    });
    Fake<Cdecl, double()>(0x47018, [this] { return scale; });
    // The position is read through its guest address during the call, so the log holds the height
    // at that moment.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t at, uint32_t velocity, float age) {
          const math::Vec3f p = memory::Ref<math::Vec3f>(at);
          Log("emit " + Hex(def) + " " + Hex(at) + " " + Num(p.z) + " " + Hex(velocity) + " " + Num(age));
        });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b,
                        int32_t a, uint32_t word, int32_t rot, int32_t mode) {
          Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(depth) + " " + Num(size) + " " +
              std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
              Hex(word) + " " + std::to_string(rot) + " " + std::to_string(mode));
        });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7D5EE, [this](int32_t player, int32_t amount) {
      Log("award " + std::to_string(player) + " " + std::to_string(amount));
    });
    // Answers for one pack and a load argument of 1 only, by adding 0x10000000 to the item. A
    // wrong argument gives 0, which then shows in the soundAt entry.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      return pack == 0x1B47DC && load == 1 ? item + 0x10000000 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 0;
        });
    // The cast succeeds only towards 0x1DD738 and only for objects that RewardHero registered; an
    // object from MakeObject alone gets 0 and so counts as no hero.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t zero, uint32_t from, uint32_t to, uint32_t last) {
          Log("cast " + Hex(o) + " " + std::to_string(zero) + " " + Hex(from) + " " + Hex(to) + " " + Hex(last));
          return to == 0x1DD738 && heroes.count(o) ? o : 0u;
        });
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      math::Vec3f& d = memory::Ref<math::Vec3f>(v);
      const double n = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
      d = {float(d.x / n), float(d.y / n), float(d.z / n)};
      return n;
    });
  }

  // Runs the guest constructor on memory filled with 0xCD, so that a field it leaves unwritten can
  // be recognised afterwards.
  uint32_t Construct(float x, float y, float z, int32_t value, uint32_t large) {
    const uint32_t self = Alloc(kRewardPickupSize);
    memory::FillGuest(self, 0xCD, kRewardPickupSize);
    TrackObject(self);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(0xE212A, self, x, y, z,
                                                                                        value, large)),
              self);
    EXPECT_EQ(c.esp, kStackTop);
    return self;
  }
  // A pickup at rest on the floor after its first bounce.
  uint32_t Landed(float x, float y, float z) {
    floats = {0.5, 0.5};
    const uint32_t self = Construct(x, y, z, 13, 0);
    // Undoes the constructor's lift of 12 above the given height.
    Place(self, x, y, z);
    P(self).moving = 0;
    // The constructor leaves 40 here, and a latch that is set on entry to Update blocks attraction
    // and collection.
    P(self).landingLatch = 0;
    P(self).ground = z;
    return self;
  }
  // A hero in PlayerSlot `slot` at (x, y, z) whose render part's colour B is `colourB`.
  uint32_t RewardHero(uint32_t slot, float x, float y, float z, uint32_t colourB = 0x10123456) {
    world_testing::FakeObject& f = MakeObject(880);
    Place(f.address, x, y, z);
    memory::Store32(f.address + 872, slot + 5);
    PartOf(f.address).colourB = colourB;
    // Table entries are 184 bytes apart, so slot 1 lands at 0x44A944. An entry here is not enough
    // to take part: the slot must also be listed through Living.
    PlantU32(0x44A88C + 184 * slot, f.address);
    heroes.insert(f.address);
    return f.address;
  }
  void Update(uint32_t self) {
    Call<Thiscall, void(uint32_t)>(0xE2346, self);
    EXPECT_EQ(c.esp, kStackTop);
  }
  RewardPickup& P(uint32_t self) { return memory::Ref<RewardPickup>(self); }

  int32_t nextRandom = 1000;
  std::deque<double> floats;
  // Factor on the value given to the constructor; the product is cut towards zero, so 13 * 1.5 =
  // 19.5 is stored as 19 and -13 gives -19.
  double scale = 1.5;
  std::set<uint32_t> heroes;
};

// The random launch: 65534 and 65535 wrap to angles 0 and 1; the speeds spread around the
// launch speed by the two float draws.
TEST_F(RewardPickupTest, ConstructorThrowsInARandomDirection) {
  struct Case {
    int32_t random, angle;
  } cases[] = {{1000, 1000}, {0, 0}, {65533, 65533}, {65534, 0}, {65535, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.random);
    nextRandom = k.random;
    floats = {0.75, 0.125};
    calls.clear();
    const uint32_t self = Construct(3.0f, -4.0f, 20.0f, 13, 0);
    const double ax = std::cos(k.angle * kRewardTurn), ay = std::sin(k.angle * kRewardTurn);
    // The factors match 1 + (draw - 0.25) * 0.5 with the planted centre and spread: a draw of 0.75
    // gives 1.25, a draw of 0.125 gives 0.9375. The tolerance covers the sine and cosine.
    EXPECT_NEAR(P(self).velocity.x, ax * 1.25 * 8.0, 1e-5);
    EXPECT_NEAR(P(self).velocity.y, ay * 0.9375 * 8.0, 1e-5);
    EXPECT_EQ(P(self).velocity.z, 6.0f);
    EXPECT_EQ(Matching("random"),
              (std::vector<std::string>{"random " + Hex(self), "randomFloat " + Hex(self), "randomFloat " + Hex(self)}));
  }
}

TEST_F(RewardPickupTest, ConstructorSetsItsFieldsAndSnapsTheGround) {
  // The drop height is 20. Floors at 15, 16 and 25 become the ground, while 14.5 and -3 lie too
  // far below and leave it at 20. Flag value 4 also leaves it at 20, even over a floor at 16.
  struct Case {
    double floor;
    uint8_t flags;
    int32_t value;
    double scale;
    uint32_t large;
    float ground;
    int32_t experience;
  } cases[] = {{16.0, 0, 13, 1.5, 0, 16.0f, 19},  {15.0, 0, 65, 0.5, 7, 15.0f, 32},  {14.5, 0, 13, 1.0, 1, 20.0f, 13},
               {25.0, 0, 65, 2.0, 0, 25.0f, 130}, {16.0, 4, 13, 1.5, 0, 20.0f, 19}, {-3.0, 0, -13, 1.5, 0, 20.0f, -19}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.floor);
    floor = k.floor;
    scale = k.scale;
    PlantU8(0x2AFCDD, k.flags);
    floats = {0.5, 0.5};
    calls.clear();
    const uint32_t self = Construct(3.0f, -4.0f, 20.0f, k.value, k.large);
    const RewardPickup& p = P(self);
    EXPECT_EQ(memory::Load32(self), kRewardPickupVtable);
    EXPECT_EQ(p.moving, 1);
    EXPECT_EQ(p.large, uint8_t(k.large));
    EXPECT_EQ(p.landingLatch, 40);
    EXPECT_EQ(p.value, k.experience);
    EXPECT_EQ(p.attractSpeed, 3.0f);
    EXPECT_EQ(p.ground, k.ground);
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(p.life, 600);
    EXPECT_EQ(p.haloAlpha, 255);
    EXPECT_EQ(p.coreAlpha, 255);
    // Still the fill byte: the constructor does not write this field, Update does.
    EXPECT_EQ(p.active, 0xCD);
    EXPECT_EQ(p.base.stateMaskLow, 0x10200u);
    EXPECT_EQ(p.base.position.z, 32.0f);  // raised above the drop point, not the ground
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "base 0 3 -4 20 0", "ctor.part " + Hex(self + 96), "mask " + Hex(self) + " 10200 2", "definition " + Hex(self),
                         "list10 " + Hex(self), "word8 " + Hex(self) + " 4.5", "random " + Hex(self),
                         "randomFloat " + Hex(self), "randomFloat " + Hex(self), "floor 7A5E0 3 -4 20 2.5",
                         "place " + Hex(self) + " 32"}));
  }
  PlantU8(0x2AFCDD, 0);
}

TEST_F(RewardPickupTest, DestructorsRestoreTheTableAndFreeOnBitZero) {
  floats = {0.5, 0.5};
  const uint32_t self = Construct(1.0f, 2.0f, 3.0f, 13, 0);
  for (uint32_t flags : {0u, 1u, 2u}) {
    SCOPED_TRACE(flags);
    // Spoils the table word, so that the check below proves the destructor wrote it back.
    memory::Store32(self, 0x1234);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE232A, self, flags)), self);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(self), kRewardPickupVtable);
    std::vector<std::string> want{"dtor.part " + Hex(self + 96), "dtor.base " + Hex(self)};
    if (flags & 1) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

TEST_F(RewardPickupTest, FallSlowsTheThrowAndLeavesATrailOnlyWhileMoving) {
  const uint32_t self = Landed(10.0f, 20.0f, 30.0f);
  for (uint8_t moving : {1, 0}) {
    SCOPED_TRACE(int(moving));
    P(self).moving = moving;
    // Drag acts on x and y only: 2 - 0.25 = 1.75 and -4 + 0.5 = -3.5. The vertical speed loses the
    // gravity of 0.75 instead, so 1 becomes 0.25.
    P(self).velocity = {2.0f, -4.0f, 1.0f};
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xE1F18, self);
    EXPECT_EQ(c.esp, kStackTop);
    if (moving) {
      EXPECT_EQ(P(self).velocity.x, 1.75f);
      EXPECT_EQ(P(self).velocity.y, -3.5f);
      EXPECT_EQ(P(self).velocity.z, 0.25f);
      EXPECT_EQ(calls, (std::vector<std::string>{"emit 44F9F0 " + Hex(self + 56) + " 30 2AFA3C 0"}));
    } else {
      EXPECT_EQ(P(self).velocity.z, 1.0f);
      EXPECT_TRUE(calls.empty());
    }
    // The fall changes the velocity alone; moving the position is left to Update.
    EXPECT_EQ(P(self).base.position.z, 30.0f);
  }
}

// Moving: the step after the fall's change of velocity, the ground raised by the floor, the
// bounce that clears the latch and the one that comes to rest.
TEST_F(RewardPickupTest, UpdateMovesBouncesAndComesToRest) {
  // In the second case the speed -8 becomes -8.75 and the step takes 30 down to 25.625, under the
  // raised ground 26, so the height is set to 26 and the speed to -8.75 * -0.5 = 4.375. In the
  // third, -1.75 rebounds as 0.875, below the rest speed of 1, and the pickup stops.
  struct Case {
    float vz;
    double floor;
    float ground;
    float z, wantVz, wantGround;
    int32_t latch;
    uint8_t moving;
  } cases[] = {
      {1.0f, 3.0f, 5.0f, 30.125f, 0.25f, 5.0f, 40, 1},         // airborne; a lower floor never lowers the ground
      {-8.0f, 26.0f, 5.0f, 26.0f, 4.375f, 26.0f, 0, 1},        // bounce on the raised ground
      {-1.0f, 3.0f, 29.75f, 29.75f, 0.0f, 29.75f, 0, 0},       // too slow after the bounce: rests
      {-8.0f, 3.0f, 25.625f, 25.625f, -8.75f, 25.625f, 40, 1},  // exactly at the ground: no bounce
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.vz);
    const uint32_t self = Landed(10.0f, 20.0f, 30.0f);
    RewardHero(0, 60.0f, 20.0f, 30.0f);
    Living({0});
    P(self).moving = 1;
    P(self).landingLatch = 40;
    P(self).ground = k.ground;
    P(self).velocity = {2.0f, -4.0f, k.vz};
    floor = k.floor;
    calls.clear();
    Update(self);
    EXPECT_EQ(P(self).active, 1);
    EXPECT_EQ(P(self).base.position.x, 10.875f);
    EXPECT_EQ(P(self).base.position.y, 18.25f);
    EXPECT_EQ(P(self).base.position.z, k.z);
    EXPECT_EQ(P(self).velocity.z, k.wantVz);
    EXPECT_EQ(P(self).ground, k.wantGround);
    EXPECT_EQ(P(self).landingLatch, k.latch);
    EXPECT_EQ(P(self).moving, k.moving);
    EXPECT_EQ(P(self).age, 1);
    EXPECT_EQ(Count("floor 7A5E0 10.875 18.25"), 1);
    // The latch was set on entry: no attraction; the hero is out of reach.
    EXPECT_EQ(Count("award"), 0);
    // The fall leaves one trail; an attraction in the same update would add a second.
    EXPECT_EQ(Count("emit"), 1);
  }
}

// Landed pickups: the first hero of the active-player table within the planar distance takes it.
TEST_F(RewardPickupTest, UpdateLetsTheFirstHeroInRangeCollect) {
  // Hero 0 stands x0 to the right of the pickup and hero 1 stands x1 to its left. An offset of
  // 2.25 is in reach, 2.5 is not. In the row with height 500 hero 1 stands on the pickup without
  // being listed as living, and in the last row both do; unlisted heroes must be ignored.
  struct Case {
    std::vector<uint32_t> living;
    float x0, z0, x1;
    int collector;  // -1: nobody
  } cases[] = {
      {{0, 1}, 2.0f, 30.0f, 1.0f, 0},     // both in range: table order, not nearness
      {{1, 0}, 2.0f, 30.0f, 1.0f, 1},
      {{0, 1}, 2.5f, 30.0f, 2.25f, 1},    // exactly at the distance is out
      {{0}, 0.0f, 500.0f, 0.0f, 0},       // far above: the test is planar
      {{0, 1}, 2.5f, 30.0f, 3.0f, -1},
      {{}, 0.0f, 30.0f, 0.0f, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.collector);
    const uint32_t self = Landed(10.0f, 20.0f, 30.0f);
    // With speed 0 a pull covers no distance, so the offsets stay as listed; the usual 3.0 would
    // move the pickup by 1.5.
    P(self).attractSpeed = 0.0f;
    const uint32_t h[2] = {RewardHero(0, 10.0f + k.x0, 20.0f, k.z0), RewardHero(1, 10.0f - k.x1, 20.0f, 30.0f)};
    Living(k.living);
    calls.clear();
    Update(self);
    if (k.collector < 0) {
      EXPECT_EQ(Count("retire"), 0);
      EXPECT_EQ(Count("cast"), 0);
      EXPECT_EQ(P(self).age, 1);
    } else {
      const uint32_t hero = h[k.collector];
      EXPECT_EQ(Matching("cast"), (std::vector<std::string>{"cast " + Hex(hero) + " 0 1DCEC4 1DD738 0"}));
      EXPECT_EQ(Matching("award"), (std::vector<std::string>{"award " + std::to_string(k.collector + 5) + " 19"}));
      EXPECT_EQ(calls.back(), "retire " + Hex(self));
      EXPECT_EQ(P(self).age, 0);  // retired before ageing
    }
  }
}

TEST_F(RewardPickupTest, CollectSharesTheValueFlashesGreenAndPlaysTheSound) {
  // The flash adds 12 to the old alpha and stops at 64: 40 becomes 52, while 53 would give 65 and
  // becomes 64. A higher alpha such as 0xFF is brought down to 64. The old red, green and blue are
  // replaced.
  struct Case {
    uint32_t alpha, flashed;
  } cases[] = {{0, 12}, {40, 52}, {52, 64}, {53, 64}, {60, 64}, {64, 64}, {0xFF, 64}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.alpha);
    const uint32_t self = Landed(8.0f, 9.0f, 10.0f);
    P(self).value = 77;
    const uint32_t hero = RewardHero(1, 0.0f, 0.0f, 0.0f, k.alpha << 24 | 0x00ABCDEF);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xE1E66, self, hero);
    EXPECT_EQ(c.esp, kStackTop);
    const uint32_t colour = k.flashed << 24 | 0x32C832;
    EXPECT_EQ(PartOf(hero).colourB, colour);
    EXPECT_EQ(calls, (std::vector<std::string>{"cast " + Hex(hero) + " 0 1DCEC4 1DD738 0", "award 6 77",
                                               "part.colourB " + Hex(hero) + " " + Hex(colour),
                                               "soundAt 101C3F04 8 9 10 1"}));
  }
  const uint32_t self = Landed(8.0f, 9.0f, 10.0f);
  // Not registered as a hero, so the routine must end after the failed cast, with no award, flash
  // or sound.
  const uint32_t other = MakeObject(880).address;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xE1E66, self, other);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(calls, (std::vector<std::string>{"cast " + Hex(other) + " 0 1DCEC4 1DD738 0"}));
}

// The nearest hero within range pulls the pickup along the normalised way at the old speed.
TEST_F(RewardPickupTest, AttractFliesTowardsTheNearestHeroInRange) {
  // A step is 3.0 * 0.5 = 1.5 long. Towards (18, 24), which is 30 away, the direction is (0.6,
  // 0.8) and the move (0.9, 1.2). The hero at (-6, 8) is only 10 away and wins in either table
  // order.
  struct Case {
    std::vector<uint32_t> living;
    float x0, y0, x1, y1;
    uint8_t moved;
    float x, y;
  } cases[] = {
      {{0}, 18.0f, 24.0f, 0.0f, 0.0f, 1, 0.9f, 1.2f},
      {{0, 1}, 18.0f, 24.0f, -6.0f, 8.0f, 1, -0.9f, 1.2f},
      {{1, 0}, -6.0f, 8.0f, 18.0f, 24.0f, 1, -0.9f, 1.2f},
      {{0, 1}, 18.0f, 24.0f, -18.0f, 24.0f, 1, 0.9f, 1.2f},  // a tie keeps the first
      {{1, 0}, 18.0f, 24.0f, -18.0f, 24.0f, 1, -0.9f, 1.2f},
      {{0}, 24.0f, 32.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f},  // exactly at the range
      {{}, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x0);
    const uint32_t self = Landed(0.0f, 0.0f, 10.0f);
    RewardHero(0, k.x0, k.y0, 10.0f);
    RewardHero(1, k.x1, k.y1, 10.0f);
    Living(k.living);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xE1F8A, self)), k.moved);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_FLOAT_EQ(P(self).base.position.x, k.x);
    EXPECT_FLOAT_EQ(P(self).base.position.y, k.y);
    EXPECT_EQ(P(self).base.position.z, 10.0f);
    EXPECT_EQ(P(self).attractSpeed, k.moved ? 3.25f : 3.0f);
    EXPECT_EQ(Matching("emit"), k.moved ? std::vector<std::string>{"emit 44F9F0 " + Hex(self + 56) + " 10 2AFA3C 0"}
                                        : std::vector<std::string>{});
  }
}

// The fade over the last 120 updates of the life, inactive or not, and the retirement when
// the age passes the life.
TEST_F(RewardPickupTest, UpdateFadesAndRetiresAtTheEndOfItsLife) {
  // Without activation the hero standing on the pickup must not collect it, yet fading and ageing
  // go on.
  active = false;
  struct Case {
    int32_t age;
    // The wanted alpha follows 250 * (1 - 0.01 * (age - 480)), cut to an integer and kept from
    // going below 0: age 481 gives 247.5 and so 247, 530 gives 125, and 590 would give -25 and so
    // 0.
    int32_t alpha;  // 0x77: not written
    bool retired;
  } cases[] = {{480, 0x77, false}, {481, 247, false}, {530, 125, false}, {590, 0, false}, {599, 0, false},
               {600, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.age);
    const uint32_t self = Landed(10.0f, 20.0f, 30.0f);
    RewardHero(0, 10.0f, 20.0f, 30.0f);
    Living({0});
    P(self).age = k.age;
    P(self).haloAlpha = P(self).coreAlpha = 0x77;
    calls.clear();
    Update(self);
    EXPECT_EQ(P(self).active, 0);
    EXPECT_EQ(P(self).haloAlpha, k.alpha);
    EXPECT_EQ(P(self).coreAlpha, k.alpha);
    // The age rises even in the update that retires: 599 becomes 600 and the pickup stays, 600
    // becomes 601 and it goes.
    EXPECT_EQ(P(self).age, k.age + 1);
    // Far from every activation point: no move, no collection.
    std::vector<std::string> want{"activation " + Hex(self) + " 600"};
    if (k.retired) want.push_back("retire " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

// A pickup that never bounces keeps its latch and cannot be collected; it expires after 601
// updates.
TEST_F(RewardPickupTest, APickupThatNeverBouncesExpiresAfter601Updates) {
  floor = -1.0e9;
  floats = {0.5, 0.5};
  const uint32_t self = Construct(10.0f, 20.0f, 30.0f, 13, 0);
  // The constructor left the ground at the drop height 30, as the floor lies too far below, and
  // the pickup would bounce there. Falling for 600 updates takes it to about -65800, still far
  // above this ground.
  P(self).ground = -1.0e9f;
  RewardHero(0, 10.0f, 20.0f, 30.0f);
  Living({0});
  for (int i = 0; i < 600; ++i) Update(self);
  EXPECT_EQ(Count("retire"), 0);
  EXPECT_EQ(P(self).landingLatch, 40);
  EXPECT_EQ(Count("award"), 0);
  Update(self);
  EXPECT_EQ(Matching("retire"), (std::vector<std::string>{"retire " + Hex(self)}));
}

TEST_F(RewardPickupTest, DrawQueuesTheHaloAndTheCore) {
  for (uint8_t large : {0, 1}) {
    SCOPED_TRACE(int(large));
    const uint32_t self = Landed(8.0f, 9.0f, 10.0f);
    P(self).large = large;
    P(self).haloAlpha = 123;
    P(self).coreAlpha = 45;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xE1D7B, self);
    EXPECT_EQ(c.esp, kStackTop);
    // The halo is queued before the core, at the same place and depth. The alphas 123 and 45
    // differ, so a swap between the two sprites would show.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         std::string("sprite 8 9 10 11 ") + (large ? "9" : "7") + " 200 200 200 123 7A10 0 2",
                         std::string("sprite 8 9 10 11 ") + (large ? "5" : "3") + " 0 200 0 45 7C02 0 2"}));
  }
}

}  // namespace
}  // namespace world
