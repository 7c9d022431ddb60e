/*
 * Runs the damage box through its guest addresses and checks both the fields it leaves behind and
 * the calls it makes. The fixture plants round constants in guest memory and puts fakes in place
 * of the engine's entries, most of which write a line to a shared call log. A test builds a box at
 * (10, 20, 30), steps or draws it, then compares fields and log lines. The fixture's own fields
 * steer the fakes, so they have to be set before the call that should see them. Expected numbers
 * follow from the planted constants, so changing one constant means working them out again.
 */
#include "title/world/damage_box.h"

#include <cmath>
#include <set>

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Googletest makes a fresh fixture for each test, so the counters, the found list and the failure
// set start from their initial values.
class DamageBoxTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // The constructor stores kDamageBoxVtable in the object, so its virtual calls are looked up at
    // that address; the copy gives them the same targets as the test objects' table.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kDamageBoxVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // The planted values are exact in binary floating point, which lets many checks below compare
    // with plain equality.
    PlantF32(0x1B4948, 10.0f);   // frames per second
    PlantF32(0x1B7AFC, 4.0f);    // half height
    PlantF32(0x1B4A58, 5.0f);    // half width
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B4A20, 0.125f);  // row step
    PlantF32(0x1B4994, 2.0f);    // rise lift
    PlantF32(0x1B4990, 0.5f);    // damage fraction
    PlantF32(0x1C5EDC, 3.0f);    // hold lift
    // Negative and equal in size to the frame rate, so the shift cancels the fade length and t
    // runs from 0.
    PlantF32(0x1B58D4, -10.0f);  // fade shift
    PlantF32(0x1B4A70, 8.0f);    // top
    PlantF32(0x1B4A0C, 0.25f);   // damage interval, sprite step
    PlantF32(0x1B49C8, 6.0f);    // damage
    PlantF32(0x1C5EE4, 100.0f);  // alpha scale
    PlantF32(0x1B4A6C, 1.5f);    // sprite depth
    PlantF32(0x1C5EE0, 2.5f);    // sprite size
    PlantF32(0x1B49BC, 1.0f);    // sprite column end
    PlantU32(0x2C2FD8, 0x5E7);
    // Stands in for the base constructor and must fill the position and the mask, because the
    // box's constructor reads both back. The high half is nonzero as well.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          Game(self).position = {x, y, z};
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("dtor.base " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t o) { Log("freeWall " + Hex(o)); });
    // failWalls holds allocation numbers counted from 0, and a refused allocation counts too, so
    // {1} refuses the second wall.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      Log("allocWall " + std::to_string(size));
      return failWalls.count(allocations++) ? 0u : AllocFilled(size);
    });
    // Logs without constructing anything; the wall's constructor writes the corners itself later.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x1480A, [this](uint32_t first, uint32_t size, uint32_t n, uint32_t ctor) {
          Log("elements " + Hex(first) + " " + std::to_string(size) + " " + std::to_string(n) + " " + Hex(ctor));
        });
    // Writes the unit vector both in place and to the output, since the wall's constructor reads
    // the first argument afterwards.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      a = {a.x / n, a.y / n, a.z / n};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    // For (5, 0, 0) this gives (0, -1, 0). A vertical input would divide by zero, but the four
    // wall directions are horizontal.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x3A5B8, [](uint32_t out, uint32_t v) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y);
      memory::Ref<math::Vec3f>(out) = {a.y / n, -a.x / n, 0.0f};  // v x z, normalised
      return out;
    });
    // The draws run through four distinct values in turn.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      Log("random");
      static constexpr float kDraws[4] = {0.25f, 0.5f, 0.75f, 0.125f};
      return kDraws[draws++ % 4];
    });
    Fake<Cdecl, uint8_t(int32_t)>(0x131CB8, [this](int32_t p) {
      Log("chance " + std::to_string(p));
      // Fails on even calls and passes on odd ones, starting with a failure, so twenty rows give
      // ten particles.
      return uint8_t(chances++ % 2);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      Log("emit " + Hex(def) + " " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z) + " " + Hex(v) + " " + Num(age));
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("pop"); });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float a, float b, float cc, float d, float e, float f, uint32_t out, int32_t n) {
          Log("query " + Num(a) + " " + Num(b) + " " + Num(cc) + " " + Num(d) + " " + Num(e) + " " + Num(f) + " " +
              std::to_string(n));
          // Writes just the listed entries; a 0 placed inside the list acts as the end marker.
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          return 0u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x32FFB, [this](uint32_t o, uint32_t v, uint32_t t) {
      Log("loop " + Hex(o) + " " + std::to_string(v) + " " + std::to_string(t));
      return true;
    });
    Fake<Cdecl, uint8_t(float)>(0x10EBC7, [this](float s) {
      Log("clock " + Num(s));
      return onInterval;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t p, uint32_t q, uint32_t r,
                        uint32_t s) {
          // The last four arguments are joined with OR, so a logged 0 shows that each of them was
          // 0.
          Log("damage " + Hex(t) + " " + Hex(a) + " " + Num(lo) + " " + Num(hi) + " " + std::to_string(k) + " " +
              Hex(p | q | r | s));
          return 0u;
        });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t t, int32_t rot, int32_t mode) {
          Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(d) + " " + Num(s) + " " +
              std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
              Hex(t) + " " + std::to_string(rot) + " " + std::to_string(mode));
        });
  }
  // At ten frames per second the defaults mean a rise of 10 frames, a hold of 20, a life of 60 and
  // a fade of 10.
  uint32_t Build(float rise = 1.0f, float hold = 2.0f, float life = 6.0f, float fade = 1.0f) {
    const uint32_t self = Alloc(kDamageBoxSize);
    // Fills the box's own fields, from offset 88 to its end at 144, with a nonzero pattern, so a
    // field found to be 0 was really set by the constructor.
    memory::FillGuest(self + 88, 0xCD, 56);
    const uint32_t at = Alloc(12);
    memory::Ref<math::Vec3f>(at) = {10.0f, 20.0f, 30.0f};
    // The extra parentheses keep the commas in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float)>(0xF7D01, self, at, rise, hold,
                                                                                        life, fade)),
              self);
    TrackObject(self);
    return self;
  }
  DamageBox& B(uint32_t self) { return memory::Ref<DamageBox>(self); }
  DamageBoxWall& W(uint32_t self, int k) { return memory::Ref<DamageBoxWall>(B(self).walls[k]); }
  // Runs one update; the frame it handles is the counter's value before the call.
  void Step(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xF7F2A, self); }
  std::set<int> failWalls;
  int allocations = 0, chances = 0;
  uint8_t onInterval = 0;
  uint32_t draws = 0;
  std::vector<uint32_t> found;
};

TEST_F(DamageBoxTest, WallsFormASquareAroundThePosition) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kDamageBoxVtable);
  EXPECT_EQ(B(self).lifeFrames, 60);
  EXPECT_EQ(B(self).frames, 0);
  EXPECT_EQ(B(self).wallLift, 0.0f);
  EXPECT_EQ(B(self).damaging, 0);
  EXPECT_EQ(B(self).riseTime, 1.0f);
  EXPECT_EQ(B(self).fadeTime, 1.0f);
  // The fake base leaves 0x10000, and the constructor adds 0x200 without dropping it.
  EXPECT_EQ(Game(self).stateMaskLow, 0x10200u);
  EXPECT_TRUE(Called("base 1BAEC4 10 20 30 0"));
  EXPECT_EQ(Count("allocWall 72"), 4);
  // +x, -x, +y, -y: centre = position + direction x 5 at height 34; corners +-S x 5, +-4
  const math::Vec3f centres[4] = {{15, 20, 34}, {5, 20, 34}, {10, 25, 34}, {10, 15, 34}};
  for (int k = 0; k < 4; ++k) {
    const DamageBoxWall& w = W(self, k);
    EXPECT_EQ(w.centre.x, centres[k].x) << k;
    EXPECT_EQ(w.centre.y, centres[k].y) << k;
    EXPECT_EQ(w.centre.z, 34.0f);
    EXPECT_EQ(w.halfWidth, 5.0f);
    EXPECT_EQ(w.halfHeight, 4.0f);
    EXPECT_EQ(w.active, 1);
    // The centre at 34 plus and minus the half height of 4 gives 38 at the top and 30 at the
    // bottom.
    EXPECT_EQ(w.corners[0].z, 38.0f);
    EXPECT_EQ(w.corners[3].z, 30.0f);
    for (int i = 0; i < 4; ++i) {
      // Each corner lies exactly 5 from the centre on both axes, so the four walls share the
      // corners of one square and leave no gap.
      EXPECT_EQ(std::fabs(w.corners[i].x - 10.0f), 5.0f) << k << " " << i;
      EXPECT_EQ(std::fabs(w.corners[i].y - 20.0f), 5.0f) << k << " " << i;
    }
  }
  EXPECT_EQ(W(self, 0).corners[0].y, 15.0f);  // +x wall: S = (0, -1, 0)
  EXPECT_EQ(W(self, 0).corners[1].y, 25.0f);
  // The corner array starts 20 bytes into the wall: four elements of 12 bytes.
  EXPECT_TRUE(Called("elements " + Hex(B(self).walls[0] + 20) + " 12 4 9376B"));
}

// Each row gives the state right after the update for that frame. The rows sit on the edges of the
// phases: 10 is the first hold frame, 20 and 21 lie on either side of the damage threshold, 49 is
// the last steady frame and 50 the first of the fade.
TEST_F(DamageBoxTest, PhasesRiseHoldSteadyFadeAndRetire) {
  const uint32_t self = Build();
  struct Row {
    int32_t frame;
    float lift, brightness;
    uint8_t damaging, active;
  } rows[] = {{0, 0.0f, 0.0f, 0, 1},  {5, 1.0f, 0.0f, 0, 1},   {10, 2.0f, 0.0f, 0, 0}, {20, 3.5f, 0.5f, 0, 0},
              {21, 3.65f, 0.55f, 1, 0}, {49, 4.85f, 0.95f, 1, 0}, {50, 8.0f, 1.0f, 1, 0}, {56, 3.2f, 0.4f, 0, 0}};
  int32_t at = 0;
  for (const Row& r : rows) {
    // at counts the updates already run, so the loop goes on until frame r.frame itself has been
    // handled.
    while (at <= r.frame) {
      Step(self);
      ++at;
    }
    // Values such as 3.65 and 0.55 have no exact float form, so these checks allow a few units in
    // the last place.
    EXPECT_FLOAT_EQ(B(self).wallLift, r.lift) << r.frame;
    EXPECT_FLOAT_EQ(B(self).brightness, r.brightness) << r.frame;
    EXPECT_EQ(B(self).damaging, r.damaging) << r.frame;
    EXPECT_EQ(W(self, 3).active, r.active) << r.frame;
  }
  while (at < 60) {
    Step(self);
    ++at;
  }
  // After sixty updates the counter equals the lifetime, which is not yet past it.
  EXPECT_EQ(Count("retire "), 0);
  Step(self);  // frame 60: counter 61 passes the lifetime
  EXPECT_TRUE(Called("retire " + Hex(self)));
}

TEST_F(DamageBoxTest, RiseTimeZeroSwitchesTheWallsOffOnTheFirstUpdate) {
  failWalls = {1};  // the -x wall could not be had
  const uint32_t self = Build(0.0f, 0.5f, 1.0f, 0.5f);
  EXPECT_EQ(B(self).walls[1], 0u);
  // Rise is 0 frames, so frame 0 already counts as the start of the hold and turns the walls off.
  Step(self);
  for (int k : {0, 2, 3}) EXPECT_EQ(W(self, k).active, 0) << k;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF81BB, self);  // the missing wall is skipped
  EXPECT_EQ(Count("emit "), 3 * 10);                // inactive walls: a chance per row, every other one passes
  calls.clear();
  // Flags of 0 ask for destruction without freeing the box, so only the three walls that exist are
  // freed.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFE710, self, 0u);
  EXPECT_EQ(Count("freeWall "), 3);
  EXPECT_EQ(Count("free "), 0);
  EXPECT_TRUE(Called("dtor.base " + Hex(self)));
}

TEST_F(DamageBoxTest, DamageOnlyOnIntervalTicksTheComponentEveryFrame) {
  const uint32_t self = Build();
  FakeObject& defeated = MakeObject();
  FakeObject& plain = MakeObject();
  FakeObject& hero = MakeObject();
  FakeObject& after = MakeObject();
  // Has the wanted bit 0x100000 but also 0x800000, so it checks that the excluding bit wins.
  Game(defeated.address).stateMaskLow = 0x900000;
  Game(hero.address).stateMaskLow = 0x110000;
  Game(after.address).stateMaskLow = 0x100000;
  // The object after the 0 would qualify by its mask; its absence from the log shows that the scan
  // stops there.
  found = {defeated.address, plain.address, hero.address, 0, after.address};
  B(self).damaging = 1;
  // Frame 30 lies in the steady stretch, where no branch touches the flag, so the value set by
  // hand lasts for both steps.
  B(self).frames = 30;
  for (uint8_t interval : {0, 1}) {
    onInterval = interval;
    calls.clear();
    Step(self);
    std::vector<std::string> want = {"push 800200 34", "query 5 15 30 15 25 38 32", "pop",
                                     "loop " + Hex(hero.address) + " 60 0", "clock 0.25"};
    if (interval) want.push_back("damage " + Hex(hero.address) + " " + Hex(self) + " 6 6 48 0");
    // Comparing the whole log also pins the order and shows that no call was made for the other
    // objects.
    EXPECT_EQ(calls, want);
  }
}

TEST_F(DamageBoxTest, DrawRaisesTheTopCornersAndQueuesTheColumn) {
  const uint32_t self = Build();
  // No update runs in this test, so lift and brightness keep the values set here.
  B(self).wallLift = 3.0f;
  B(self).brightness = 0.5f;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF81BB, self);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(W(self, k).corners[0].z, 33.0f);
    EXPECT_EQ(W(self, k).corners[1].z, 33.0f);
  }
  EXPECT_EQ(Count("emit 4529C8 "), 80);  // active walls: twenty along each top edge
  // +x wall first: corner 0 (15, 15, 33) - edge (0, -10, 0) x each draw in turn
  const float drawn[4] = {0.25f, 0.5f, 0.75f, 0.125f};
  std::vector<std::string> plusX;
  for (int i = 0; i < 20; ++i) plusX.push_back("emit 4529C8 15 " + Num(15.0f + 10.0f * drawn[i % 4]) + " 33 2AFA3C 0");
  const std::vector<std::string> emits = Matching("emit ");
  ASSERT_EQ(emits.size(), 80u);
  EXPECT_EQ(std::vector<std::string>(emits.begin(), emits.begin() + 20), plusX);
  // height 33 - 30 = 3; t = 0, 0.25, 0.5, 0.75
  EXPECT_EQ(Matching("sprite "), (std::vector<std::string>{"sprite 10 20 33 1.5 2.5 200 100 50 50 5E7 0 6",
                                                           "sprite 10 20 32.25 1.5 2.5 200 100 50 50 5E7 0 6",
                                                           "sprite 10 20 31.5 1.5 2.5 200 100 50 50 5E7 0 6",
                                                           "sprite 10 20 30.75 1.5 2.5 200 100 50 50 5E7 0 6"}));
}

}  // namespace
}  // namespace world
