/*
 * Runs launch and sector damage commands by address against planted constants and recording fakes,
 * then compares what reached the fakes with hand-worked numbers. LaunchCommandsTest supplies the
 * geometry: node points, facing, vector maths, the random draw and a spawn fake that appends to
 * launches. SectorDamageTest builds on it with a text database and with fakes that log sector
 * tests, damage and impact effects as strings. The calls log and the launches list grow with each
 * command, so a test clears them before it counts or indexes afresh.
 */
#include <cmath>
#include <string>
#include <vector>

#include "title/components/entries.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::Num;

constexpr uint32_t kLaunchAt = 0xD3B3D, kLaunchLimitedAt = 0xD3DC3, kDamageTargetAt = 0xD449D,
                   kDamageObjectsAt = 0xD47B1, kCheckTargetAt = 0xD489B, kCheckNearbyAt = 0xD4927;

// One call of the spawn fake. The vectors are held by value, copied out of guest memory during the
// call, so a later launch that reuses the same guest storage cannot change an earlier record.
struct LaunchRecord {
  uint32_t creator;
  Vec3f from, direction;
  int32_t kind;
  uint32_t extra;
};

// The object stands at the origin facing along its heading; node n is at (n, 0, 2) and points
// along (1, 0, 0). A launch is recorded with the kind's database word, which is 0x500 + kind.
class LaunchCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    FakeAngles();
    PlantF32(0x1B3D48, 0.5f);   // lead lift
    PlantF32(0x1B5918, 0.5f);   // aim height share
    PlantF32(0x1B4990, 0.5f);   // cone, half
    // A script reach of 50 becomes 2 x 50 = 100 before any radius is added.
    PlantF32(0x1B4994, 2.0f);   // reach scale
    PlantF32(0x1C1BD0, 100.0f);
    // The fixed damage for a target without a side bit, seen as the 7 in the definition test.
    PlantF32(0x1B5904, 7.0f);
    PlantF32(0x1B49DC, 0.25f);
    PlantF32(0x1B58D8, 100.0f);
    PlantF32(0x1B9568, 180.0f);
    object = Placed(0, 0, 0);
    target = Placed(11, 0, 2);
    // The target stands level with the nodes, so the aim's rise comes from this height alone: 2 x
    // 0.5 = 1.
    Obj(target).height = 2;
    // Gives a node's point and direction together. The direction is read from nodeDirection at
    // each call, so a test can turn the node between commands.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t n, uint32_t p,
                                                                             uint32_t d) {
      Log("nodePoints " + Hex(o) + " " + std::to_string(n));
      memory::Ref<Vec3f>(p) = {float(n), 0, 2};
      memory::Ref<Vec3f>(d) = nodeDirection;
    });
    // Gives the point alone and logs under a different name, which lets a test tell which of the
    // two node queries a command used.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t n, uint32_t p) {
      Log("nodePosition " + Hex(o) + " " + std::to_string(n));
      memory::Ref<Vec3f>(p) = {float(n), 0, 2};
    });
    // Headings count 65536 units to the full turn, so 0x1000 is 22.5 degrees and 0x4000 is 90. The
    // facing has no vertical part.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      const double h = Obj(o).heading * 6.283185307179586 / 65536.0;
      memory::Ref<Vec3f>(out) = {float(std::cos(h)), float(std::sin(h)), 0};
      return out;
    });
    // Normalizes in place as well as into the output, so the source vector is changed too. The
    // length is not checked and must not be zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& f = memory::Ref<Vec3f>(v);
      const double n = std::sqrt(double(f.x) * f.x + double(f.y) * f.y + double(f.z) * f.z);
      f = {float(f.x / n), float(f.y / n), float(f.z / n)};
      memory::Ref<Vec3f>(out) = f;
      return out;
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x1139B, [](uint32_t a, uint32_t b) {
      const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
      return double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y) + double(p.z - q.z) * (p.z - q.z);
    });
    // The length over x and y only; a difference of (11, 0, 2) measures 11, not 11.18.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
    });
    // The result comes back in XMM0, so this fake needs its own convention instead of plain Cdecl.
    // Each draw is logged so that tests can prove when none was made.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      Log("random");
      return draw;
    });
    // The kind's word: key lookup, then the database's slot 23 with (record, kind).
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
      // Storing the key's address as the record's first word lets the database stub check which
      // key was looked up.
      memory::Store32(record, key);
      return record;
    });
    // Only slot 23 gets a routine; the other entries stay zero.
    std::vector<uint32_t> slots(24, 0);
    slots[23] = Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>([](uint32_t, uint32_t rec, uint32_t kind) {
      EXPECT_EQ(memory::Load32(rec), 0x1C1C44u);
      return 0x500 + kind;
    });
    const uint32_t db = Alloc(8);
    memory::Store32(db, Table(slots));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Cdecl, uint32_t()>(0xEE9A2, [] { return 0x7700u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        components::kSpawnEffectObjectsAt,
        [this](uint32_t reg, uint32_t creator, uint32_t p, uint32_t d, int32_t kind, uint32_t extra) {
          EXPECT_EQ(reg, 0x7700u);
          launches.push_back({creator, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(d), kind, extra});
        });
    // The target's motion vector: its slot-40 member's slot 13.
    memory::Store32(hitPointsTable + 4 * 13,
                    Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) {
                      // Ties the motion query to the target: asking the launching object's member
                      // instead would fail here.
                      EXPECT_EQ(m, Obj(target).hitPoints);
                      return motionVector;
                    }));
    motionVector = Alloc(12);
  }
  // The tolerance is about a tenth of one heading unit (9.6e-5 radians), so a sideways turn that
  // is off by a single unit still fails.
  static void ExpectVec(const Vec3f& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
  }
  static Vec3f Unit(double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    return {float(x / n), float(y / n), float(z / n)};
  }
  uint32_t object = 0, target = 0, motionVector = 0;
  // The spread subtracts 0.5 from the draw, so 0.75 turns by a quarter of the spread one way and
  // 0.25 by a quarter the other way.
  float draw = 0.75f;
  Vec3f nodeDirection{1, 0, 0};
  std::vector<LaunchRecord> launches;
};

TEST_F(LaunchCommandsTest, LaunchFollowsTheTargetOnlyInsideTheNodesCone) {
  Command(kLaunchAt, object, 4, 1);  // no target: along the node
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].creator, object);
  EXPECT_EQ(launches[0].kind, 4);
  EXPECT_EQ(launches[0].extra, 0x504u);
  ExpectVec(launches[0].from, 1, 0, 2);
  ExpectVec(launches[0].direction, 1, 0, 0);

  SetTarget(target);  // aim (10, 0, 2 + 1 - 2): inside the cone
  Command(kLaunchAt, object, 4, 1);
  const Vec3f inside = Unit(10, 0, 1);
  ExpectVec(launches[1].direction, inside.x, inside.y, inside.z);

  Place(target, -10, 0, 2);  // behind: the node's direction stays
  Command(kLaunchAt, object, 4, 1);
  ExpectVec(launches[2].direction, 1, 0, 0);

  // Kinds 2 and 3 compare the facing instead: within the cone at 22.5 degrees, not at 90.
  Obj(object).heading = 0x1000;
  // The target is still set and still behind, yet the expected direction is the level facing:
  // these kinds do not aim at it.
  Command(kLaunchAt, object, 2, 1);
  ExpectVec(launches[3].direction, std::cos(M_PI / 8), std::sin(M_PI / 8), 0);
  EXPECT_EQ(launches[3].extra, 0x502u);
  Obj(object).heading = 0x4000;
  Command(kLaunchAt, object, 3, 1);
  ExpectVec(launches[4].direction, 1, 0, 0);
  EXPECT_EQ(launches.size(), 5u);
  launches.clear();
  // A zero object launches nothing.
  Command(kLaunchAt, 0, 4, 1);
  EXPECT_TRUE(launches.empty());
}

TEST_F(LaunchCommandsTest, LaunchLeadsTheTargetByItsMotionOverTheFlightTime) {
  SetTarget(target);
  paramFloat[17] = 5;  // launch speed: 11 units of distance take 2.2
  // The vertical motion of 99 must leave no trace in the result; only x and y lead the target.
  memory::Ref<Vec3f>(motionVector) = {1, -2, 99};
  Command(kLaunchAt, object, 4, 1);
  ASSERT_EQ(launches.size(), 1u);
  // x is 11 + 2.2 x 1 - 1 = 12.2 and y is 2.2 x -2 = -4.4. z is 2.1: the lift adds 0.5 x 2.2 = 1.1
  // and the aim height 1, and the node's 2 is taken off.
  const Vec3f led = Unit(11 + 2.2 - 1, -4.4, 2 + 1.1 + 1 - 2);
  ExpectVec(launches[0].direction, led.x, led.y, led.z);
}

TEST_F(LaunchCommandsTest, LimitedLaunchTurnsOnlyWithinItsStrictLimits) {
  SetTarget(target);
  Place(target, 13, 10, 2);  // aim (10, 10, 1): 45 degrees of yaw, about 4.04 of pitch
  const Vec3f aim = Unit(10, 10, 1);
  struct Case {
    int32_t yaw, pitch;
    Vec3f direction;
  };
  // Whole degrees become units as degrees x 65535 / 360 with the fraction dropped. Yaw and pitch
  // are judged apart and each replaces only its own part of the direction, without a new
  // normalization: the last case keeps x at 1 beside a z of about 0.0705.
  const Case cases[] = {
      {0, 0, {1, 0, 0}},
      {45, 0, {1, 0, 0}},  // 45 degrees is 8191 units, the target 8192
      {46, 0, {aim.x, aim.y, 0}},
      {46, 4, {aim.x, aim.y, 0}},  // 4 degrees is 728 units, the pitch about 736
      {46, 5, aim},
      {0, 5, {1, 0, aim.z}},
  };
  for (const Case& k : cases) {
    launches.clear();
    Command(kLaunchLimitedAt, object, 6, 3, 1, k.yaw, k.pitch, 0);
    ASSERT_EQ(launches.size(), 1u);
    ExpectVec(launches[0].from, 3, 0, 2);
    ExpectVec(launches[0].direction, k.direction.x, k.direction.y, k.direction.z);
  }
  // With flag bit 0 set the node supplies just its position, once per case, and the direction
  // starts from the object's facing.
  EXPECT_EQ(Count("nodePosition " + Hex(object) + " 3"), 6);
  EXPECT_EQ(Count("nodePoints"), 0);
  EXPECT_EQ(Count("random"), 0);
  // Without flag bit 0 the node gives both the point and the direction.
  calls.clear();
  // The exact match on the log also proves that a spread of 90 draws no random number.
  Command(kLaunchLimitedAt, object, 6, 3, 0, 0, 0, 90);
  EXPECT_EQ(calls, std::vector<std::string>{"nodePoints " + Hex(object) + " 3"});
  // A node turned by 1 unit leaves exactly the limit of 45 degrees (8191 units): no turn.
  const double unit = 1.5 * 6.283185307179586 / 65536.0;
  // At 1.5 units the node's yaw still counts as 1 after truncation. The turn left to the target is
  // 8192 - 1 = 8191, equal to the limit, and equality does not turn.
  nodeDirection = {float(std::cos(unit)), float(std::sin(unit)), 0};
  launches.clear();
  Command(kLaunchLimitedAt, object, 6, 3, 0, 45, 0, 0);
  ExpectVec(launches[0].direction, nodeDirection.x, nodeDirection.y, 0);
}

TEST_F(LaunchCommandsTest, LimitedLaunchSpreadsByARandomTurnFromOneToEightyNineDegrees) {
  SetTarget(target);
  // Both ends of the range are excluded, and a negative spread counts as none.
  for (int32_t spread : {0, 90, -5}) {
    calls.clear();
    Command(kLaunchLimitedAt, object, 6, 3, 0, 0, 0, spread);
    EXPECT_EQ(Count("random"), 0) << spread;
  }
  launches.clear();
  calls.clear();
  // 10 degrees: 1820 units; (0.75 - 0.5) x 1820 = 455.
  Command(kLaunchLimitedAt, object, 6, 3, 0, 0, 0, 10);
  EXPECT_EQ(Count("random"), 1);
  const double turned = 455 * 6.283185307179586 / 65536.0;
  ExpectVec(launches[0].direction, std::cos(turned), std::sin(turned), 0);
  draw = 0.25f;  // truncated toward zero: -455
  Command(kLaunchLimitedAt, object, 6, 3, 0, 0, 0, 89);
  // 89 degrees is 16201 units; -0.25 x 16201 = -4050.25, which truncates to -4050.
  const double back = int32_t(-0.25 * (89 * 65535 / 360)) * 6.283185307179586 / 65536.0;
  ExpectVec(launches[1].direction, std::cos(back), std::sin(back), 0);
}

// The target is in front; ObjectInSector and ApplyDamage are recording fakes.
class SectorDamageTest : public LaunchCommandsTest {
 protected:
  void SetUp() override {
    LaunchCommandsTest::SetUp();
    FakeTextDatabase();
    // The database is addressed by table, row and column: this table, the object's name as the row
    // and the key below as the column.
    Key(0x1B4CC8, "Damage");
    Key(0x1C1C64, "Amount");
    Game(object).name = AllocString("Brute");
    Obj(object).radius = 1;
    Obj(object).height = 2;
    Obj(object).heading = 0x100;
    Place(target, 10, 0, 0);
    SetTarget(target);
    // The heading is logged in hexadecimal, so 0x100 reads as 100. The half angle arrives in
    // hundredths of a degree: 45 becomes 4500.
    Fake<Cdecl, bool(uint32_t, uint32_t, float, float, int32_t, int32_t)>(
        0xCE777, [this](uint32_t o, uint32_t apex, float lo, float hi, int32_t h, int32_t half) {
          const Vec3f a = memory::Ref<Vec3f>(apex);
          Log("sector " + Hex(o) + " " + Num(a.x) + "," + Num(a.y) + "," + Num(a.z) + " " + Num(lo) + " " + Num(hi) +
              " " + Hex(uint32_t(h)) + " " + std::to_string(half));
          return inside;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t w, uint32_t x, uint32_t y,
                        uint32_t z) {
          // The last four arguments are OR-ed into one number, so a logged 0 means that all four
          // were zero.
          Log("damage " + Hex(t) + " " + Hex(a) + " " + Num(lo) + " " + Num(hi) + " " + Hex(kind) + " " +
              Hex(w | x | y | z));
        });
    Fake<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x72727, [this](uint32_t p, float size, uint32_t a, uint32_t b, uint32_t f) {
          const Vec3f v = memory::Ref<Vec3f>(p);
          Log("impact " + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + " " + Num(size) + " " + Hex(a) + " " + Hex(b) +
              " " + Hex(f));
        });
  }
  // The answer of the sector fake; a test clears it to put the target outside.
  bool inside = true;
};

TEST_F(SectorDamageTest, TargetInTheSectorTakesTheAmountWithItsKindBits) {
  const std::string t = Hex(target), o = Hex(object);
  struct Case {
    int32_t amount, reach, half;
    std::string sector, damage;
  };
  // The sector runs from the radius 1 to reach + 1 around the raised apex.
  const Case cases[] = {
      {30, 150, 400, "1 201 100 36000", "30 30"},  // reach 150 counts as 100, half 400 as 360
      {30, 50, 45, "1 101 100 4500", "30 30"},
      {-4, -3, -1, "1 1 100 0", "0 0"},
  };
  for (const Case& k : cases) {
    calls.clear();
    EXPECT_EQ(Command(kDamageTargetAt, object, k.amount, 0xC3, k.reach, k.half), 0u);
    // The apex is the object's position raised by half its height of 2. Reach is clamped, doubled
    // and added to the radius: 50 gives 101, -3 gives 1. Flag bits 0 to 4 move up to bits 26 to
    // 30, so 0xC3 keeps only its low two bits and becomes 0xC000000.
    EXPECT_EQ(calls, (std::vector<std::string>{"sector " + t + " 0,0,1 " + k.sector,
                                               "damage " + t + " " + o + " " + k.damage + " C000000 0"}))
        << k.reach;
  }
}

TEST_F(SectorDamageTest, DefinitionAmountAndSidelessTargetsOverrideTheScriptsAmount) {
  const std::string t = Hex(target), o = Hex(object);
  SetCell(0x1B4CC8, Game(object).name, 0x1C1C64, "40");
  Command(kDamageTargetAt, object, 30, 1, 100, 90);
  SetCell(0x1B4CC8, Game(object).name, 0x1C1C64, "0");  // not above the image's 0.5
  Command(kDamageTargetAt, object, 30, 1, 100, 90);
  Game(target).stateMaskHigh = 0x21;  // no side bit: the fixed amount, whatever the definition says
  SetCell(0x1B4CC8, Game(object).name, 0x1C1C64, "40");
  Command(kDamageTargetAt, object, 30, 1, 100, 90);
  EXPECT_EQ(Matching("damage"), (std::vector<std::string>{"damage " + t + " " + o + " 40 40 4000000 0",
                                                          "damage " + t + " " + o + " 30 30 4000000 0",
                                                          "damage " + t + " " + o + " 7 7 4000000 0"}));
}

TEST_F(SectorDamageTest, ImpactEffectOnFlagBitFiveAndNothingOutsideOrWithoutATarget) {
  Command(kDamageTargetAt, object, 30, 0x20, 100, 90);
  EXPECT_EQ(Matching("impact"),
            std::vector<std::string>{"impact -5,0,0.5 2 " + Hex(object) + " " + Hex(target) + " 0"});
  // The effect comes in addition to the damage, not in its place.
  EXPECT_EQ(Matching("damage").size(), 1u);
  calls.clear();
  inside = false;
  Command(kDamageTargetAt, object, 30, 0x20, 100, 90);
  // The sector is still tested once, and its answer alone holds back both damage and effect.
  EXPECT_EQ(Count("sector"), 1);
  EXPECT_EQ(Count("damage"), 0);
  EXPECT_EQ(Count("impact"), 0);
  calls.clear();
  // Without a target, or without an object, the command ends before the sector test, so the log
  // stays empty.
  SetTarget(0);
  Command(kDamageTargetAt, object, 30, 0x20, 100, 90);
  Command(kDamageTargetAt, 0, 30, 0x20, 100, 90);
  EXPECT_TRUE(calls.empty());
}

TEST_F(SectorDamageTest, SectorServicesTakeClampedValuesAndTheTestsAnswerZero) {
  Fake<Cdecl, void(uint32_t, float, uint32_t, float, float, float, float)>(
      0xCFD57, [this](uint32_t o, float amount, uint32_t kind, float range, float angle, float off, float h) {
        Log("area " + Hex(o) + " " + Num(amount) + " " + Hex(kind) + " " + Num(range) + " " + Num(angle) + " " +
            Num(off) + " " + Num(h));
      });
  // Both checks have the same signature; the captured address labels which one was called.
  for (uint32_t at : {0xCFF9Au, 0xD009Du})
    Fake<Cdecl, bool(uint32_t, float, float, float, float)>(at, [this, at](uint32_t o, float r, float a, float off,
                                                                          float h) {
      Log(Hex(at) + " " + Hex(o) + " " + Num(r) + " " + Num(a) + " " + Num(off) + " " + Num(h));
      // The checks answer true, yet the commands return 0: the answer does not reach the script.
      return true;
    });
  const std::string o = Hex(object);
  EXPECT_EQ(Command(kDamageObjectsAt, object, 25, 0x3F, 150, 200, -2, 3), 0u);
  Command(kDamageObjectsAt, object, -25, 2, -1, -10, 4, 5);
  Command(kDamageObjectsAt, object, 25, 0, 40, 90, 0, 0);
  EXPECT_EQ(Command(kCheckTargetAt, object, 150, 200, -2, 3), 0u);
  EXPECT_EQ(Command(kCheckNearbyAt, object, 40, -10, 1, 2), 0u);
  Command(kDamageObjectsAt, 0, 25, 1, 40, 90, 0, 0);
  Command(kCheckTargetAt, 0, 40, 90, 0, 0);
  Command(kCheckNearbyAt, 0, 40, 90, 0, 0);
  // Reach 150 is cut to 100 and doubled to 200 with no radius added, unlike the single-target
  // command. Angles stay within 0 to 180 and negative amounts become 0, while the last two values
  // pass unchanged, even -2. The calls with a zero object add no entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"area " + o + " 25 7C000000 200 180 -2 3",
                                             "area " + o + " 0 8000000 0 0 4 5", "area " + o + " 25 0 80 90 0 0",
                                             "CFF9A " + o + " 200 180 -2 3", "D009D " + o + " 80 0 1 2"}));
}

}  // namespace
}  // namespace world
