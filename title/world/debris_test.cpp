/*
 * Runs the debris spawner, piece and fragment code by its entry addresses, with the functions it
 * calls replaced by fakes that log their arguments as text. The fixture plants the constants the
 * code loads and feeds the fakes from a few members: the draw queues, the chance answer, the near
 * flag and the floor height. A test builds its objects through the real constructors, sets fields
 * and feeds, clears the log, makes one or more calls and then compares object memory and log.
 * Clearing just before the call matters, since construction logs too. A test that needs another
 * answer installs a second fake at the same address.
 */
#include "title/world/debris.h"

#include <cmath>
#include <deque>

#include "title/libs/entries.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Common ground for the behaviour tests. The members at the end are read by the fakes at the time
// of each call, so a test must set them before the call they should affect, and a queue filled for
// construction has to be filled again for the update.
class DebrisTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeAngles();
    // The piece's table lies 0xC0 bytes, or 48 slots, before the fragment's, so copying 64 slots
    // into it also writes the fragment's first 16. Planting the fragment's table last gives that
    // table its right contents; keep this order.
    for (uint32_t t : {kDebrisSpawnerVtable, kDebrisPieceVtable, kDebrisFragmentVtable})
      for (uint32_t i = 0; i < 64; ++i) PlantU32(t + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantString(0x1C6638, "period");
    PlantString(0x1C6630, "mode");
    PlantString(0x1C6628, "attach");
    PlantString(0x1B7AB4, "traila");
    PlantString(0x1B7AC4, "trailb");
    // The code under test loads its constants from these addresses. Mostly round values are
    // planted so that the tests can state exact results: this 9 must turn up at +8 of a new
    // spawner, and the 500 below is the radius seen in the near check.
    PlantF32(0x1B4948, 9.0f);
    PlantF32(0x1C5D1C, 500.0f);
    PlantF32(0x1C5D24, 10.0f);
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1C5D30, -20.0f);  // rise speed, lowest vertical speed
    PlantF32(0x1B478C, 100.0f);
    PlantF32(0x1B3D48, 0.5f);
    PlantF32(0x1B4794, 8.0f);
    PlantF32(0x1B58E8, 1.0f);  // gravity
    PlantF32(0x1B4B34, 2.0f);
    PlantF32(0x1B4FEC, 3.0f);
    PlantF32(0x1BD0C0, 0.5f);
    PlantF32(0x1B4A68, 6.0f);
    PlantF32(0x1B4FD4, 2.0f);
    PlantF32(0x1BD17C, 0.75f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B83D4, 12.0f);
    PlantF32(0x1B7EFC, 5.0f);
    // One over the square of the node size of 5 planted above: 1 / 25 = 0.04. Change the two
    // together, as the first-bounce test expects both in the node.
    PlantF32(0x1C760C, 0.04f);
    PlantF32(0x1B3E48, 1.0f);
    PlantF32(0x1B4994, 1.5f);
    // Turns a 16-bit draw into a fraction below 1: a draw of 0xC000 gives 0.75. The 4 and 2.5 that
    // follow build the spread of the attached effect, for example 0.25 x 4 + 2.5 = 3.5.
    PlantF32(0x1B4954, 1.0f / 65536.0f);
    PlantF32(0x1B4A6C, 4.0f);
    PlantF32(0x1B49F4, 2.5f);
    PlantF32(0x1C6774, 7.0f);
    PlantF32(0x1B4788, 2.0f);
    PlantF32(0x1B49E0, 0.75f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B4968, 0.001f);
    PlantF32(0x1C3990, 0.0f);
    PlantF32(0x1BD8E4, 100.0f);
    PlantF32(0x1B4A0C, 0.25f);
    PlantU32(0x2AFD54, 0x7A5E0);  // the level structure
    // Does just enough of the base constructor for the derived ones to build on. The state bits
    // set here let a test see that a constructor adds to the mask instead of replacing it: 0x10000
    // must survive in the spawner's 0x4010200.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          Game(self).position = {x, y, z};
          Game(self).properties = props;
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 2;
          TrackObject(self);
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("dtor.base " + Hex(o)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t p) {
      Log("pack " + Hex(p));
      return 1u;
    });
    // Takes the value as a raw word, so a float arrives as its bit pattern and can be read back
    // from +8 with LoadF32.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [](uint32_t o, uint32_t v) {
      memory::Store32(o + 8, v);
    });
    // Writes the heading to both places that hold it. After construction they agree, so a test
    // that wants to know which one is read has to set them apart itself.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t o, uint32_t v) {
      Game(o).rectAngle = uint16_t(v);
      Obj(o).heading = uint16_t(v);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    // An empty queue yields 0 and is logged like any other draw, so a forgotten value shows up as
    // an extra "drawB 0" where the whole log is compared.
    Fake<Cdecl, uint32_t()>(0xF797E, [this] {
      const uint32_t r = drawsB.empty() ? 0 : drawsB.front();
      if (!drawsB.empty()) drawsB.pop_front();
      Log("drawB " + std::to_string(r));
      return r;
    });
    // Loads the point through the pointer to log its coordinates; the answer is the test's flag,
    // with no distance worked out.
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x45EFD, [this](uint32_t p, float r) {
      Log("near " + Num(memory::LoadF32(p)) + " " + Num(memory::LoadF32(p + 4)) + " " + Num(memory::LoadF32(p + 8)) +
          " " + Num(r));
      return near ? 1u : 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t n) {
      Log("new " + std::to_string(n));
      return AllocFilled(n);
    });
    // The offset marks an item as looked up: a sound stored at 0x1C674C is logged as 101C674C, so
    // a raw address passed by mistake would not match.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x1E5FECu);
      EXPECT_EQ(load, 1u);
      return item + 0x10000000;
    });
    // Logs the percentage asked for but answers with the test's setting, so a 20 % and a 35 % roll
    // both pass or both fail in one call.
    Fake<Cdecl, uint8_t(int32_t)>(0x131CB8, [this](int32_t p) {
      Log("chance " + std::to_string(p));
      return uint8_t(chance);
    });
    // rand: the planted values in turn, then 4 (4 mod 3 = 1)
    Fake<Cdecl, int32_t()>(0x163467, [this] {
      if (rands.empty()) return 4;
      const int32_t r = rands.front();
      rands.pop_front();
      return r;
    });
    // Sound at a point, used for removal. The one after it is tied to an object and used for the
    // first contact, and the two log names keep them apart.
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 1;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t o, float v) {
      Log("sound " + Hex(s) + " " + Hex(o) + " " + Num(v));
      return 1;
    });
    Fake<Cdecl, void(float, float, float, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x3C4EE, [this](float x, float y, float z, int32_t a, float r, uint32_t k, uint32_t kind, uint32_t last) {
          Log("ground " + Num(x) + " " + Num(y) + " " + Num(z) + " " + std::to_string(a) + " " + Num(r) + " " +
              std::to_string(k) + " " + std::to_string(kind) + " " + Hex(last));
        });
    // Logs and leaves the object's memory alone, which is why the tests can still read its fields,
    // or update it once more, after it has retired.
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    // The grid moves of an object of this test: relinked, its node (+100) moved.
    Fake<Cdecl, void(uint32_t)>(0x5ABC8, [this](uint32_t o) { EXPECT_TRUE(HasObject(o)); });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t n) { EXPECT_TRUE(HasObject(n - 100)); });
    // Keeps the point it was asked about, so a test can check that the query is made at the moved
    // position and not at the old one. The answer is the same height for every point.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [this](uint32_t level, float x, float y, float z,
                                                                             float r) {
      EXPECT_EQ(level, memory::Load32(0x2AFD54));
      EXPECT_EQ(r, 2.0f);
      floorQuery = {x, y, z};
      return floor;
    });
    // Answering 0 keeps the timed damage pass off by default; the damage test installs a fake that
    // answers 1.
    Fake<Cdecl, uint8_t(float)>(0x10EBC7, [](float interval) {
      EXPECT_EQ(interval, 0.5f);
      return uint8_t(0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t)>(
        0x3FDEC, [this](uint32_t p, uint32_t v, float size, float scale, uint32_t z, uint32_t a, uint32_t b) {
          const math::Vec3f at = memory::Ref<math::Vec3f>(p);
          // The velocity is at +88 in pieces and fragments alike, so taking 88 off its address
          // names the object that leaves the trail.
          Log("trail " + Hex(v - 88) + " " + Num(at.x) + "," + Num(at.y) + "," + Num(at.z) + " " + Num(size) + " " +
              Num(scale) + " " + Hex(z) + " " + std::to_string(a) + " " + std::to_string(b));
        });
    // The object's random points of the unit sphere: the two planted in turn.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      EXPECT_TRUE(HasObject(o));
      // The two points alternate, the first going to the direction and the second to the position
      // of a particle. A test that checks a particular particle resets sphereDraws to start from
      // the first.
      memory::Ref<math::Vec3f>(out) = sphere[size_t(sphereDraws++) % 2];
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float a) {
      const math::Vec3f q = memory::Ref<math::Vec3f>(p), d = memory::Ref<math::Vec3f>(v);
      Log("emit " + Hex(def) + " " + Num(q.x) + "," + Num(q.y) + "," + Num(q.z) + " " + Num(d.x) + "," + Num(d.y) + "," +
          Num(d.z) + " " + Num(a));
    });
    Fake<Cdecl, double(uint32_t)>(0x112B8, [](uint32_t v) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    });
  }
  // Builds a spawner at (10, 20, 30) with heading 0x2000 from "name=value" strings. The property
  // list is an array of string pointers with one more word than there are strings, which ends it.
  // The constructor draws its phase here, so drawsB must be set before this call.
  uint32_t Spawner(std::vector<std::string> props = {}) {
    const uint32_t list = Alloc(4 * uint32_t(props.size() + 1));
    for (size_t i = 0; i < props.size(); ++i) memory::Store32(list + 4 * uint32_t(i), AllocString(props[i]));
    const uint32_t self = Alloc(kDebrisSpawnerSize);
    // Covers the 16 bytes from +88 to the end of the spawner's 104 with a pattern, so a field the
    // constructor failed to set would not pass for a zero.
    memory::FillGuest(self + 88, 0xCD, 16);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, uint32_t)>(
                  0xFBAD4, self, 0x1C0101, 0x2000, 10.0f, 20.0f, 30.0f, list)),
              self);
    return self;
  }
  // Builds a piece at (1, 2, 10) launched from the origin, with a velocity of (1, 0, -4) or a null
  // velocity pointer. The counter is the address of the ground-effect byte, so pieces given the
  // same one share its limit. The heading passed is 0x4000 because the constructor turns it by
  // -0x4000, which leaves the piece at 0.
  uint32_t PieceAt(uint32_t counter, bool withVelocity = true) {
    const uint32_t self = Alloc(kDebrisPieceSize);
    const uint32_t v = Alloc(12);
    memory::Ref<math::Vec3f>(v) = {1.0f, 0.0f, -4.0f};
    Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, float, float, float, uint32_t, uint32_t,
                            uint32_t, uint32_t)>(0xFBC1C, self, 0.0f, 0.0f, 0.0f, 0x4000u, counter, 1.0f, 2.0f, 10.0f,
                                                 withVelocity ? v : 0u, 0u, 0u, 0u);
    return self;
  }
  DebrisSpawner& S(uint32_t self) { return memory::Ref<DebrisSpawner>(self); }
  DebrisPiece& P(uint32_t self) { return memory::Ref<DebrisPiece>(self); }
  // Two separate random sources: these values feed the function at 0xF797E and rands the one at
  // 0x163467, so the order matters within each queue but not between them.
  std::deque<uint32_t> drawsB;
  std::deque<int32_t> rands;
  bool near = true;
  int chance = 0;
  // Far below the test positions, so nothing lands unless a test raises it.
  double floor = -1000.0;
  math::Vec3f floorQuery{}, sphere[2] = {{0.5f, -0.25f, -0.5f}, {0.25f, 0.5f, 0.125f}};
  int sphereDraws = 0;
};

TEST_F(DebrisTest, SpawnerReadsItsPropertiesAndStartsAtARandomPhase) {
  // Only the low 16 bits of the draw count: 100 mod 240 = 100, whereas the full 65636 would leave
  // 116.
  drawsB = {0x10000 + 100};
  const uint32_t a = Spawner();
  EXPECT_EQ(memory::Load32(a), kDebrisSpawnerVtable);
  EXPECT_EQ(S(a).period, 240);
  EXPECT_EQ(S(a).counter, 100);
  EXPECT_EQ(S(a).startMode, 1);
  EXPECT_EQ(S(a).attachSetting, 1);
  EXPECT_EQ(S(a).trailA, 0);
  EXPECT_EQ(S(a).trailB, 0);
  EXPECT_EQ(S(a).groundEffects, 0);
  EXPECT_EQ(memory::LoadF32(a + 8), 9.0f);
  EXPECT_EQ(Game(a).rectAngle, 0x2000);
  EXPECT_EQ(Game(a).stateMaskLow, 0x4010200u);
  EXPECT_TRUE(Called("pack 1E5FEC"));
  drawsB = {250};
  // The property counts seconds at 60 updates each, so 2 gives 120, and the phase is 250 mod 120 =
  // 10. Mode and attach are set to 0 because both default to 1.
  const uint32_t b = Spawner({"period=2", "mode=0", "attach=0", "traila=1", "trailb=3"});
  EXPECT_EQ(S(b).period, 120);
  EXPECT_EQ(S(b).counter, 10);
  EXPECT_EQ(S(b).startMode, 0);
  EXPECT_EQ(S(b).attachSetting, 0);
  EXPECT_EQ(S(b).trailA, 1);
  EXPECT_EQ(S(b).trailB, 3);
}

// The counter starts at its phase of 100 and gains one per update, so it stands at 239 after 139
// updates and reaches the period of 240 on the next. The single "near" entry shows that the
// distance is looked at only when the period runs out, not on each update.
TEST_F(DebrisTest, FirstPieceAfterPeriodMinusPhaseOnlyNearAPlayer) {
  drawsB = {100};
  const uint32_t self = Spawner();
  calls.clear();
  for (int i = 0; i < 139; ++i) Call<Thiscall, void(uint32_t)>(0x1012FD, self);
  EXPECT_EQ(Count("new "), 0);
  drawsB = {0};  // angle 0 + heading 0x2000 + 5000
  Call<Thiscall, void(uint32_t)>(0x1012FD, self);
  EXPECT_EQ(Matching("new "), (std::vector<std::string>{"new 232"}));
  EXPECT_EQ(Matching("near "), (std::vector<std::string>{"near 10 20 30 500"}));
  EXPECT_EQ(S(self).counter, 0);
  // A player out of range costs the spawner that launch: the counter restarts anyway, so the next
  // chance comes a full period later and not as soon as someone approaches.
  near = false;
  calls.clear();
  for (int i = 0; i < 240; ++i) Call<Thiscall, void(uint32_t)>(0x1012FD, self);
  EXPECT_EQ(Count("new "), 0);
  EXPECT_EQ(S(self).counter, 0);  // restarted all the same
}

// The starting phase is a remainder by the period, so a period of 0 needs its own path. The
// spawner reports it and its updates then launch nothing.
TEST_F(DebrisTest, ZeroPeriodMakesAnInertSpawner) {
  const uint32_t self = Spawner({"period=0"});
  EXPECT_EQ(S(self).period, 0);
  EXPECT_TRUE(LogContains("has a period of 0"));
  calls.clear();
  for (int i = 0; i < 5; ++i) Call<Thiscall, void(uint32_t)>(0x1012FD, self);
  EXPECT_EQ(Count("new "), 0);
}

// Six pieces share one counter byte and each bounces twice. The second contacts offer six effects,
// but only three are made, because the limit is kept in the shared byte and not in the piece.
TEST_F(DebrisTest, PiecesMakeAtMostThreeGroundEffectsPerSpawner) {
  const uint32_t counter = Alloc(4);
  int effects = 0;
  for (int k = 0; k < 6; ++k) {
    const uint32_t piece = PieceAt(counter);
    for (int bounce = 0; bounce < 2; ++bounce) {
      // A bounce leaves the piece moving upwards, so the speed has to be pointed down again before
      // the next one.
      P(piece).velocity.z = -4.0f;
      drawsB = {4, 77};  // & 3 == 0: an effect, angle 77
      calls.clear();
      Call<Thiscall, void(uint32_t)>(0xFBF60, piece);
      if (bounce == 0) {
        EXPECT_EQ(Count("ground "), 0);  // never on the first contact
        EXPECT_EQ(Matching("sound "), (std::vector<std::string>{"sound 101C674C " + Hex(piece) + " 1"}));
      } else {
        effects += Count("ground ");
      }
    }
  }
  EXPECT_EQ(effects, 3);
  EXPECT_EQ(memory::Load8(counter), 3);
}

// The move uses the speed from before gravity, so the piece goes from z = 10 to 10.5 and only then
// slows to -0.5. Its speed is then about 0.51, under the 1.0 needed to bounce, and with the floor
// above it the piece retires where it is.
TEST_F(DebrisTest, SlowPieceOnTheFloorRetiresWithoutBouncing) {
  const uint32_t counter = Alloc(4);
  const uint32_t piece = PieceAt(counter);
  EXPECT_EQ(P(piece).removalHeight, -20.0f);  // 0 - (10 - 0) x 2
  P(piece).velocity = {0.1f, 0.0f, 0.5f};      // falls to -0.5
  P(piece).descending = 1;
  floor = 20.0;
  chance = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(P(piece).bounces, 0);
  EXPECT_EQ(P(piece).retired, 1);
  EXPECT_EQ(Matching("soundAt "), (std::vector<std::string>{"soundAt 101C6710 1.1 2 10.5 1"}));
  EXPECT_TRUE(Called("retire " + Hex(piece)));
  EXPECT_EQ(floorQuery.x, 1.1f);
  EXPECT_EQ(floorQuery.y, 2.0f);
  EXPECT_EQ(floorQuery.z, 10.5f);
  // Once retired, an update returns before it calls anything, so a piece cannot retire or sound
  // twice.
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_TRUE(calls.empty());
}

// The piece moves from (1, 2, 10) to (3, 2, 6). The floor of 5 plus the radius of 1.5 is 6.5,
// which is above it, so it lands and is set to z = 6.5 before the burst, the trail and the
// fragments are made.
TEST_F(DebrisTest, BouncesBurstSplitAndSpinFaster) {
  const uint32_t counter = Alloc(4);
  const uint32_t piece = PieceAt(counter);
  P(piece).descending = 1;
  P(piece).velocity = {2.0f, 0.0f, -4.0f};
  floor = 5.0;  // contact at 5 + 1.5 above the next height 10 - 4 - ... = 6
  chance = 1;
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [piece](uint32_t o) {
    EXPECT_EQ(o, piece);
    return 1;  // 1 mod 3 + 2 = 3 fragments
  });
  std::vector<uint32_t> made;
  // Same as the fixture's allocator, but it keeps the addresses in order so that each fragment's
  // sound can be checked afterwards.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t n) {
    Log("new " + std::to_string(n));
    made.push_back(AllocFilled(n));
    return made.back();
  });
  // Each of the three fragments takes five draws in its constructor, so the queue must hold at
  // least 15.
  drawsB = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  rands = {4, 5, 6, 7};  // the first-contact sound, then each fragment's removal sound
  // The first particle must get the first planted point as its direction, or the worked position
  // below would not hold.
  sphereDraws = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(P(piece).bounces, 1);
  EXPECT_EQ(Count("emit"), 20);
  // d = (0.5, -0.25, -0.5) x 6 made upward, q = P + (0.25, 0.5, 0.125) x 6 with P = (3, 2, 6.5)
  EXPECT_EQ(Matching("emit")[0], "emit 453480 4.5,5,7.25 3,-1.5,3 0");
  EXPECT_EQ(Matching("sound "), (std::vector<std::string>{"sound 101C674C " + Hex(piece) + " 1"}));  // 4 mod 3
  EXPECT_EQ(Count("new 136"), 3);
  ASSERT_EQ(made.size(), 3u);
  // The three removal sounds are chosen by remainder: 5 mod 3 = 2, 6 mod 3 = 0 and 7 mod 3 = 1.
  // Each fragment gets its own choice from the piece that splits.
  const uint32_t removal[3] = {0x101C66FC, 0x101C6724, 0x101C6710};  // 5, 6, 7 mod 3: the third, first, second
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(memory::Ref<DebrisFragment>(made[k]).sound, removal[k]) << k;
  // the trail of the piece's own speed, its byte +16, scale 1 and its two settings (0 here)
  EXPECT_EQ(Matching("trail "), std::vector<std::string>{"trail " + Hex(piece) + " 3,2,6.5 0 1 0 0 0"});  // at P
  EXPECT_EQ(P(piece).spinSpeed, 4000);
  EXPECT_EQ(P(piece).nodeSize, 5.0f);
  EXPECT_EQ(P(piece).nodeInverse2, 0.04f);
  EXPECT_EQ(P(piece).sized, 1);
  EXPECT_EQ(Game(piece).position.z, 6.5f);  // on the floor plus the radius
  EXPECT_EQ(P(piece).floorAtBounce, 5.0f);
  // second bounce: five particles, the spin halves, the node shrinks
  P(piece).velocity = {2.0f, 0.0f, -4.0f};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(P(piece).bounces, 2);
  EXPECT_EQ(Count("emit"), 5);
  EXPECT_EQ(P(piece).spinSpeed, 2000);
  EXPECT_EQ(P(piece).nodeSize, 3.5f);
  // The node keeps the inverse of its size squared: 3.5 x 3.5 = 12.25. It has to be worked out
  // anew whenever the size changes.
  EXPECT_FLOAT_EQ(P(piece).nodeInverse, 1.0f / 12.25f);
}

// On the clock, a flying piece hurts everything in its box but itself, handing each hit the
// same local damage options with key 21 set; the options record lies clear of the list.
TEST_F(DebrisTest, DamagePassHurtsTheListedObjectsWithOneOptionsRecord) {
  const uint32_t counter = Alloc(4);
  const uint32_t piece = PieceAt(counter);
  P(piece).descending = 1;
  P(piece).velocity = {2.0f, 0.0f, -4.0f};
  const uint32_t a = Alloc(96), b = Alloc(96);
  // Answers 1 so that the damage pass runs in this update; the logged interval shows that it asks
  // for half a second.
  Fake<Cdecl, uint8_t(float)>(0x10EBC7, [this](float interval) {
    Log("clock " + Num(interval));
    return uint8_t(1);
  });
  uint32_t list = 0;
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 64);
        Log("box " + Num(x0) + "," + Num(y0) + "," + Num(z0) + " " + Num(x1) + "," + Num(y1) + "," + Num(z1));
        list = out;
        // Writes 65 words for a capacity of 64, the last being room for the end mark. Filling them
        // all would damage an options record placed too close to the list.
        for (uint32_t i = 0; i < 65; ++i) memory::Store32(out + 4 * i, 0xEEEEEEEE);
        // The piece itself is among the results and must be skipped. The second entry for the
        // first object comes after the 0, so a walk that ran past the end would show as a third
        // hit.
        const uint32_t found[] = {a, piece, b, 0, a};
        for (uint32_t i = 0; i < 5; ++i) memory::Store32(out + 4 * i, found[i]);
      });
  uint32_t options = 0;
  Fake<Thiscall, void(uint32_t)>(mainloop::kDamageOptionsInitAt, [&](uint32_t self) {
    options = self;
    // Fills the full record size, as a partial write would hide an overlap with the object list.
    memory::FillGuest(self, 0xB4, mainloop::kDamageOptionsRecordSize);  // the whole record is written
    Log("options " + Hex(self));
  });
  Fake<Thiscall, int32_t(uint32_t, int32_t, int32_t, int32_t, int32_t)>(
      mainloop::kDamageOptionsSetKeyedAt, [&](uint32_t self, int32_t key, int32_t x, int32_t y, int32_t z) {
        EXPECT_EQ(self, options);
        Log("key " + std::to_string(key) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
        return 1;
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t by, float lo, float hi, uint32_t kind, uint32_t opts, uint32_t o1,
                   uint32_t o2, uint32_t o3) {
        EXPECT_EQ(by, piece);
        // Both hits must get the record that was initialised once and given key 21 once, as the
        // single "key" entry in the log confirms.
        EXPECT_EQ(opts, options);
        Log("hurt " + Hex(t) + " " + Num(lo) + " " + Num(hi) + " " + Hex(kind) + " " + std::to_string(o1 + o2 + o3));
        return 1u;
      });
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(Matching("clock "), std::vector<std::string>{"clock 0.5"});
  // P = (1, 2, 10) + (2, 0, -4), give or take the radius 1.5
  EXPECT_EQ(Matching("box "), std::vector<std::string>{"box 1.5,0.5,4.5 4.5,3.5,7.5"});
  EXPECT_EQ(Matching("key "), std::vector<std::string>{"key 21 1 1 0"});
  EXPECT_EQ(Matching("hurt "), (std::vector<std::string>{"hurt " + Hex(a) + " 6 6 806020 0", "hurt " + Hex(b) + " 6 6 806020 0"}));
  ASSERT_NE(options, 0u);
  ASSERT_NE(list, 0u);
  // The two local buffers must not overlap in either order: one has to end at or before the start
  // of the other, counting all 65 words of the list.
  EXPECT_TRUE(options + mainloop::kDamageOptionsRecordSize <= list || list + 4 * 65 <= options);
}

TEST_F(DebrisTest, FragmentPlaysItsRemovalSoundAfterRetiring) {
  const uint32_t counter = Alloc(4);
  const uint32_t piece = PieceAt(counter);
  P(piece).velocity = {0.0f, 0.0f, -4.0f};
  const uint32_t f = Alloc(kDebrisFragmentSize);
  // The fragment's draws in order. The first turns its heading, the third sets its vertical speed,
  // 0.001 x 3000 + 0.5 = 3.5 times the piece's -4, and the last picks the variant bit.
  drawsB = {1000, 2000, 3000, 4000, 5};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xFC18C, f, piece, 0x50D)), f);
  const DebrisFragment& d = memory::Ref<DebrisFragment>(f);
  EXPECT_EQ(memory::Load32(f), kDebrisFragmentVtable);
  EXPECT_EQ(d.removalHeight, P(piece).removalHeight);
  EXPECT_EQ(d.variant, 2);  // 1 << (5 & 3)
  EXPECT_EQ(d.sound, 0x50Du);
  EXPECT_EQ(Game(f).rectAngle, uint16_t(1000 - 0x4000));  // the piece's heading is 0
  // Both passes use the same fragment, and the first has already taken gravity off its speed once.
  // It starts at -14, so the second pass moves it by -15, from -100 to -115. The log also fixes
  // the order: the object retires first, then the 35 % roll decides about the sound.
  for (int c2 : {0, 1}) {
    memory::Ref<DebrisFragment>(f).retired = 0;
    Game(f).position.z = -100.0f;  // below the removal height
    chance = c2;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x101A9E, f);
    std::vector<std::string> want = {"retire " + Hex(f), "chance 35"};
    if (c2) want.push_back("soundAt 50D 1 2 -115 1");  // the speed (0.001 x 3000 + 0.5) x -4, less 1
    EXPECT_EQ(calls, want);
    EXPECT_EQ(d.retired, 1);
  }
}

// Mode 1 starts the piece beside and above the spawner with a velocity back over it; mode 0
// starts it at a random distance around the spawner and lets the piece aim itself.
TEST_F(DebrisTest, SpawnerStartModesPlaceAndAimThePiece) {
  struct Case {
    const char* mode;
    math::Vec3f start, velocity;
    // With a velocity the removal height is the spawner's height less twice the climb: 30 - (40 -
    // 30) x 2 = 10. Without one it is the piece's own starting height, here 97.
    float removal;
    uint8_t hasVelocity;
  } cases[] = {
      // A = (10 + cos x 10, 20 + sin x 10, 30 + 10), V = ((Q - A) x 0.5 in x and y, -20)
      {"mode=1", {5.0002768f, 28.660414f, 40.0f}, {2.4998616f, -4.3302069f, -20.0f}, 10.0f, 1},
      // k = 50 + 100; B = (10 + k cos, 20 + k sin, 30 + k x 0.5 - 8), V = ((Q - B) x 0.5 x 0.5, 7)
      {"mode=0", {-64.995848f, 149.906207f, 97.0f}, {18.748962f, -32.476552f, 7.0f}, 97.0f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    drawsB = {0};
    const uint32_t self = Spawner({k.mode, "attach=1", "traila=2", "trailb=3"});
    Obj(self).heading = 0x2000;
    // One short of the period of 240, so a single update launches the piece.
    S(self).counter = 239;
    // Mode 1 uses only the angle; mode 0 also takes the distance. The extra 0x10000 has to drop
    // out and leave 50, to which 100 is added.
    drawsB = {8653, 0x10000 + 50};  // angle 8653 + 0x2000 + 5000 = 0x5555 (just under 120 degrees); distance 50
    uint32_t piece = 0;
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t n) {
      EXPECT_EQ(n, kDebrisPieceSize);
      return piece = AllocFilled(n);
    });
    Call<Thiscall, void(uint32_t)>(0x1012FD, self);
    ASSERT_NE(piece, 0u);
    const math::Vec3f at = Game(piece).position;
    EXPECT_FLOAT_EQ(at.x, k.start.x);
    EXPECT_FLOAT_EQ(at.y, k.start.y);
    EXPECT_FLOAT_EQ(at.z, k.start.z);
    EXPECT_FLOAT_EQ(P(piece).velocity.x, k.velocity.x);
    EXPECT_FLOAT_EQ(P(piece).velocity.y, k.velocity.y);
    EXPECT_FLOAT_EQ(P(piece).velocity.z, k.velocity.z);
    EXPECT_FLOAT_EQ(P(piece).removalHeight, k.removal);
    EXPECT_EQ(P(piece).hasVelocity, k.hasVelocity);
    // The piece holds the address of the spawner's byte and not a copy of its value, which is how
    // the limit spans all pieces of one spawner.
    EXPECT_EQ(P(piece).groundEffects, self + offsetof(DebrisSpawner, groundEffects));
    EXPECT_EQ(P(piece).attachSetting, 1);
    EXPECT_EQ(P(piece).trailA, 2);
    EXPECT_EQ(P(piece).trailB, 3);
    EXPECT_EQ(Game(piece).rectAngle, uint16_t(0x2000 - 0x4000));  // the spawner's heading, turned right
  }
}

// Piece and fragment draw the same way: grey offsets, a matrix at the position turned by
// heading and spin, both model items and the variant bits widened with their sign.
TEST_F(DebrisTest, PiecesAndFragmentsDrawTheirModelsTurnedAndSpun) {
  const uint32_t counter = Alloc(4);
  const uint32_t piece = PieceAt(counter);
  const uint32_t fragment = Alloc(kDebrisFragmentSize);
  // The last draw gives the variant 1 << (6 & 3) = 4. Its high half is 0, while the piece's
  // variant of -1 widens to all ones in both halves.
  drawsB = {1000, 2000, 3000, 4000, 6};
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xFC18C, fragment, piece, 0x50D);
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
    Log("offsets " + std::to_string(memory::Load16(v)) + " " + std::to_string(memory::Load16(v + 2)) + " " +
        std::to_string(memory::Load16(v + 4)) + " " + std::to_string(memory::Load16(v + 6)));
  });
  Fake<Cdecl, void()>(0x50C3A, [this] { Log("clip"); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [&](uint32_t m) {
    // Remembers the matrix that was just reset, so the move, both turns and the model call can be
    // checked to work on that same one.
    matrix = m;
    Log("identity");
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36E94, [&](uint32_t m, float x, float y, float z) {
    EXPECT_EQ(m, matrix);
    Log("translate " + Num(x) + " " + Num(y) + " " + Num(z));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t mode, int32_t angle) {
    EXPECT_EQ(m, matrix);
    Log("rotate " + std::to_string(mode) + " " + std::to_string(angle));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t word, uint32_t m,
                   uint32_t pose, uint32_t low, uint32_t high) {
        EXPECT_EQ(m, matrix);
        Log("model " + Hex(model) + " " + Hex(second) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
            Hex(word) + " " + Hex(pose) + " " + Hex(low) + " " + Hex(high));
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [this] { Log("settings"); });
  Place(piece, 3.0f, -4.0f, 5.5f);
  // Logged as 4660, the angle of the first turn; the spin follows as a second turn in another
  // mode. The two must differ or a swap would go unnoticed.
  Obj(piece).heading = 0x1234;
  P(piece).spin = 777;
  P(piece).items[0] = 0xA1;
  P(piece).items[1] = 0xA2;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFBE71, piece);
  EXPECT_EQ(calls, (std::vector<std::string>{"offsets 16 16 16 0", "clip", "identity", "translate 3 -4 5.5",
                                             "rotate 2 4660", "rotate 0 777", "model A1 A2 3 -4 5.5 0 0 FFFFFFFF FFFFFFFF",
                                             "settings"}));
  Place(fragment, -6.0f, 7.0f, 8.25f);
  // The two heading words are set apart to show which is read: 0x2345 is 9029, the value in the
  // log, and 0x7777 must not appear.
  Game(fragment).rectAngle = 0x2345;  // its own heading word, no virtual call
  Obj(fragment).heading = 0x7777;
  memory::Ref<DebrisFragment>(fragment).spin = -99;
  memory::Ref<DebrisFragment>(fragment).model = 0xB1;
  memory::Ref<DebrisFragment>(fragment).secondModel = 0xB2;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFC400, fragment);
  EXPECT_EQ(calls, (std::vector<std::string>{"offsets 16 16 16 0", "clip", "identity", "translate -6 7 8.25",
                                             "rotate 2 9029", "rotate 0 -99", "model B1 B2 -6 7 8.25 0 0 4 0",
                                             "settings"}));
}

// A bounce damps the speed (by 0.75 for a piece launched with a velocity, else by 0.5), sends
// it upwards again, plays the first-contact sound once and, with the attach setting and a
// 20 % chance, leaves an attached effect spread around the floor mark.
TEST_F(DebrisTest, BouncesDampTheSpeedAndMayLeaveAnAttachedEffect) {
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t o, float v) {
    Log("sound " + Hex(s) + " " + Hex(o) + " " + Num(v));
    return 1;
  });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, int32_t, float, uint32_t, uint32_t)>(
      0x3BEF5, [this](uint32_t e, float x, float y, float z, float size, int32_t life, float end, uint32_t owner,
                      uint32_t attach) {
        Log("attached " + Hex(e) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(size) + " " +
            std::to_string(life) + " " + Num(end) + " " + Hex(owner) + " " + Hex(attach));
        return e;
      });
  uint32_t effect = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t n) {
    Log("new " + std::to_string(n));
    return effect = AllocFilled(n);
  });
  const uint32_t counter = Alloc(4);
  // u = 0.75, 0.25, 0.625, 0.125 from the four draws, then the lifetime draw
  const std::deque<uint32_t> spread = {0xC000, 0x4000, 0xA000, 0x2000};
  for (bool withVelocity : {true, false}) {
    SCOPED_TRACE(withVelocity);
    const uint32_t piece = Alloc(kDebrisPieceSize);
    const uint32_t v = Alloc(12);
    memory::Ref<math::Vec3f>(v) = {2.0f, -4.0f, -6.0f};
    Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, float, float, float, uint32_t,
                            uint32_t, uint32_t, uint32_t)>(0xFBC1C, piece, 0.0f, 0.0f, 0.0f, 0x4000u, counter, 1.0f,
                                                           2.0f, 10.0f, withVelocity ? v : 0u, 1u, 0u, 0u);
    // Overwrites the speed because a piece built without a velocity aims itself; both rounds then
    // start alike and differ only in the damping.
    P(piece).velocity = {2.0f, -4.0f, -6.0f};
    Place(piece, 10.0f, 20.0f, 30.0f);
    // Differs from the piece's own height of 30, so the effect's z of 4 can only come from the
    // floor mark.
    P(piece).floorAtBounce = 4.0f;
    chance = 1;
    drawsB = spread;
    // Again only the low 16 bits count: 7 mod 10 x 60 + 240 = 660 updates, where the full number
    // would give 420.
    drawsB.push_back(0x10007);  // 7 mod 10 x 60 + 240
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFBF60, piece);
    const float k = withVelocity ? 0.75f : 0.5f;
    EXPECT_EQ(P(piece).velocity.x, 2.0f * k);
    EXPECT_EQ(P(piece).velocity.y, -4.0f * k);
    EXPECT_EQ(P(piece).velocity.z, 6.0f * k);
    EXPECT_EQ(P(piece).bounces, 1);
    // S = (10 + (0.625 - 0.5) x (0.125 x 4 + 2.5), 20 + (0.75 - 0.5) x (0.25 x 4 + 2.5), floor mark)
    EXPECT_EQ(calls, (std::vector<std::string>{"sound 101C674C " + Hex(piece) + " 1", "chance 20", "drawB 49152",
                                               "drawB 16384", "drawB 40960", "drawB 8192", "new 1208",
                                               "drawB 65543",
                                               "attached " + Hex(effect) + " 10.375 20.875 4 5 660 0.5 0 0"}));
    // no chance, no effect; and the sound is for the first contact only
    chance = 0;
    P(piece).velocity.z = -1.0f;
    // A draw makes a ground effect only when its low two bits are 0, so 1 misses. The log shows
    // this draw comes before the 20 % roll, and on the first contact it is not made at all.
    drawsB = {1};  // a ground-effect draw that misses
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFBF60, piece);
    EXPECT_EQ(calls, (std::vector<std::string>{"drawB 1", "chance 20"}));
  }
  // a fragment damps by 0.5 and spreads its effect by its own formula at its own height
  const uint32_t piece = PieceAt(counter);
  // Set before the fragment is built, since the constructor takes the setting over from its
  // parent.
  P(piece).attachSetting = 1;
  const uint32_t f = Alloc(kDebrisFragmentSize);
  drawsB = {1000, 2000, 3000, 4000, 5};
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xFC18C, f, piece, 0x50D);
  DebrisFragment& d = memory::Ref<DebrisFragment>(f);
  EXPECT_EQ(d.attachSetting, 1);
  d.velocity = {2.0f, -4.0f, -6.0f};
  Place(f, 10.0f, 20.0f, 30.0f);
  chance = 1;
  drawsB = spread;
  // 5 mod 3 x 60 + 120 = 240, a shorter range than the piece's. The fragment uses the same four
  // fractions in other places, and its own z of 30 because it keeps no floor mark.
  drawsB.push_back(0x10005);  // 5 mod 3 x 60 + 120
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFC4DF, f);
  EXPECT_EQ(d.velocity.x, 1.0f);
  EXPECT_EQ(d.velocity.y, -2.0f);
  EXPECT_EQ(d.velocity.z, 3.0f);
  EXPECT_EQ(d.bounces, 1);
  // S = (10 + (0.25 - 0.5) x (2.5 + 4 x 0.625), 20 + (0.75 x 4 + 2.5) x (0.125 - 0.5), 30)
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 20", "drawB 49152", "drawB 16384", "drawB 40960", "drawB 8192",
                                             "new 1208", "drawB 65541",
                                             "attached " + Hex(effect) + " 8.75 17.9375 30 5 240 0.5 0 0"}));
}

// A fragment lands when the floor (plus its radius) is at or above it, if it is not slower
// than 1.0; landing deeper than the penetration depth turns it round, and each landing
// halves its spin.
TEST_F(DebrisTest, FragmentsLandAtTheFloorEdgeAndTurnWhenDeep) {
  // Leaves the owner out of the log, so one expected text serves the fragments of all the cases.
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t)>(
      0x3FDEC, [this](uint32_t pos, uint32_t vel, float size, float scale, uint32_t z, uint32_t a, uint32_t b) {
        const math::Vec3f p = memory::Ref<math::Vec3f>(pos);
        Log("trail " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + " " + Num(size) + " " + Num(scale) + " " +
            Hex(z) + " " + std::to_string(a) + " " + std::to_string(b));
        (void)vel;
      });
  struct Case {
    float vz, floor;
    bool lands, turns;
    float z;
  } cases[] = {
      // start (10, 20, 30) with speed (2, -4, vz); P.z = 30 + vz; the floor plus 0.75
      {-6.0f, 26.25f, true, false, 27.0f},   // 3.0 deep: not more than the depth of 3
      {-6.0f, 26.5f, true, true, 27.25f},    // 3.25 deep
      {-6.0f, 23.25f, true, false, 24.0f},   // level with the floor
      {-6.0f, 23.0f, false, false, 24.0f},   // just above it
  };
  const uint32_t counter = Alloc(4);
  const uint32_t piece = PieceAt(counter);
  P(piece).trailA = 2;
  P(piece).trailB = 3;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.floor);
    const uint32_t f = Alloc(kDebrisFragmentSize);
    drawsB = {1000, 2000, 3000, 4000, 5};
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xFC18C, f, piece, 0x50D);
    DebrisFragment& d = memory::Ref<DebrisFragment>(f);
    d.velocity = {2.0f, -4.0f, k.vz};
    // An odd negative speed shows how the halving rounds: -301 becomes -150, towards zero, where a
    // plain shift would give -151.
    d.spinSpeed = -301;
    d.spin = 10;
    // Kept well below the fragment so that the removal height cannot end the run before the
    // landing is checked.
    d.removalHeight = -100.0f;
    Place(f, 10.0f, 20.0f, 30.0f);
    Game(f).drawRadius = 9;
    floor = k.floor;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x101A9E, f);
    EXPECT_EQ(d.bounces, k.lands ? 1 : 0);
    // The spin advances by the old speed, before a landing halves it, so the result is the same
    // whether or not the fragment lands.
    EXPECT_EQ(d.spin, 10 - 301);
    EXPECT_EQ(d.spinSpeed, k.lands ? -150 : -301);
    // Landing halves the sideways speed, 2 to 1 and -4 to -2, and a deep landing flips both signs
    // as well. The vertical speed is the same either way: -6 less gravity is -7, which comes back
    // as 3.5.
    const float sx = k.lands ? (k.turns ? -1.0f : 1.0f) : 2.0f;
    const float sy = k.lands ? (k.turns ? 2.0f : -2.0f) : -4.0f;
    EXPECT_EQ(d.velocity.x, sx);
    EXPECT_EQ(d.velocity.y, sy);
    EXPECT_EQ(d.velocity.z, k.lands ? 3.5f : -7.0f);
    EXPECT_EQ(Game(f).position.x, 12.0f);
    EXPECT_EQ(Game(f).position.y, 16.0f);
    EXPECT_EQ(Game(f).position.z, k.z);
    // The trail is left at the corrected height, after the landing has moved the fragment. Its
    // size is the draw radius, and its two settings came from the piece by way of the constructor.
    EXPECT_EQ(Matching("trail "), std::vector<std::string>{"trail 12 16 " + Num(k.z) + " 9 0.25 0 2 3"});
    EXPECT_EQ(d.retired, 0);
  }
  // exactly 1.0 fast it still bounces; slower it stops where it is
  for (float vz : {0.0f, 0.25f}) {
    SCOPED_TRACE(vz);
    const uint32_t f = Alloc(kDebrisFragmentSize);
    drawsB = {1000, 2000, 3000, 4000, 5};
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xFC18C, f, piece, 0x50D);
    DebrisFragment& d = memory::Ref<DebrisFragment>(f);
    d.velocity = {0.0f, 0.0f, vz};
    d.removalHeight = -100.0f;
    Place(f, 10.0f, 20.0f, 30.0f);
    floor = 40.0;
    chance = 0;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x101A9E, f);
    EXPECT_EQ(d.bounces, vz == 0.0f ? 1 : 0);
    EXPECT_EQ(d.retired, vz == 0.0f ? 0 : 1);
    EXPECT_EQ(Called("retire " + Hex(f)), vz != 0.0f);
  }
}

// A rising piece skips the floor and the removal height; once it has bounced, a piece held at
// the lowest vertical speed rests: no floor test and no damage pass that update.
TEST_F(DebrisTest, RisingAndRestingPiecesSkipTheirFloorTests) {
  Fake<Cdecl, uint8_t(float)>(0x10EBC7, [this](float interval) {
    EXPECT_EQ(interval, 0.5f);
    Log("clock");
    return uint8_t(0);
  });
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [this](uint32_t level, float x, float y, float z,
                                                                           float r) {
    EXPECT_EQ(level, memory::Load32(0x2AFD54));
    EXPECT_EQ(r, 2.0f);
    Log("floor " + Num(x) + " " + Num(y) + " " + Num(z));
    return floor;
  });
  const uint32_t counter = Alloc(4);
  const uint32_t piece = PieceAt(counter);
  floor = 1000.0;  // far above: any floor test would land it
  P(piece).velocity = {1.0f, 0.0f, 5.0f};
  // Above the piece, so testing this height would retire it at once; while it rises the height
  // must be ignored.
  P(piece).removalHeight = 1000.0f;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(P(piece).descending, 0);
  EXPECT_EQ(P(piece).velocity.z, 4.0f);
  EXPECT_EQ(Count("floor"), 0);
  EXPECT_EQ(Count("clock"), 0);
  EXPECT_EQ(P(piece).retired, 0);
  // falling now: the floor is tested (and lands it)
  P(piece).velocity.z = 0.5f;
  P(piece).removalHeight = -1000.0f;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(P(piece).descending, 1);
  EXPECT_EQ(Count("floor"), 1);
  EXPECT_EQ(Count("clock"), 1);
  // bounced before and falling faster than the lowest speed: held there and resting
  P(piece).bounces = 1;
  // -19.5 less gravity is -20.5, below the lowest speed of -20, so it is held there. Together with
  // an earlier bounce, that counts as resting.
  P(piece).velocity = {1.0f, 0.0f, -19.5f};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(P(piece).velocity.z, -20.0f);
  EXPECT_EQ(Count("floor"), 0);
  EXPECT_EQ(Count("clock"), 0);
  EXPECT_EQ(P(piece).bounces, 1);
  // at the lowest speed exactly it is not held: the floor is tested again, and lands it
  P(piece).velocity = {1.0f, 0.0f, -19.0f};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1014F0, piece);
  EXPECT_EQ(Count("floor"), 1);
  EXPECT_EQ(P(piece).bounces, 2);
  EXPECT_EQ(P(piece).velocity.z, 15.0f);  // 20 x 0.75, upwards
}

// The spawner's slot 20 and the piece's destructor and slot 20: their own tables, the piece's
// grid node unlinked both ways, the game-object base, the storage on flag 1.
class DebrisTeardownTest : public WorldTest {};

TEST_F(DebrisTeardownTest, SpawnerAndPieceTearDownToTheGameObject) {
  uint32_t self = 0;
  // Each entry logs the call's name, the argument's hex offset from self and the table word in the
  // object at that moment. That shows both the order of teardown and which class the object
  // belongs to at each step.
  LogWordCalls(self, {{0x5D7EA, "~object"}, {0x50E21, "unlink"}}, {{0x50E28, "unlinkNode"}, {0x558D4, "delete"}});
  struct Case {
    uint32_t entry;
    bool deleting;
    std::vector<std::string> calls;
  } cases[] = {
      {0x1012DB, true, {"~object +0 1C664C"}},
      {0xFBE4D, false, {"unlinkNode +64 1C677C", "unlink +64 1C677C", "~object +0 1C677C"}},
      {0x1014D4, true, {"unlinkNode +64 1C677C", "unlink +64 1C677C", "~object +0 1C677C"}},
  };
  for (const Case& k : cases)
    for (uint32_t flags : {0u, 1u}) {
      // The plain destructor takes no flags, so one round is enough for it.
      if (!k.deleting && flags) continue;
      self = Alloc(256);
      // Gives every word a value unlike a table address, so the table seen in the log must have
      // been written by the destructor itself.
      for (uint32_t i = 0; i < 256; i += 4) memory::Store32(self + i, 0xCC000000u + i);
      calls.clear();
      if (k.deleting) {
        EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.entry, self, flags)), self);
      } else {
        Call<Thiscall, void(uint32_t)>(k.entry, self);
      }
      std::vector<std::string> expected = k.calls;
      // The storage is freed last, and only with flag 1. The table word then is still the one the
      // last call saw, taken here from the six hex digits that end its entry.
      if (flags) expected.push_back("delete +0 " + expected.back().substr(expected.back().size() - 6));
      EXPECT_EQ(calls, expected) << std::hex << k.entry << " " << flags;
      // The stack pointer must be back where it began, so each entry has to remove its own
      // arguments.
      EXPECT_EQ(c.esp, kStackTop);
    }
}

}  // namespace
}  // namespace world
