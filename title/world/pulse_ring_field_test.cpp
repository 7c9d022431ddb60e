/*
 * Drives PulseRingField through its guest entry points, with the routines it calls replaced by
 * fakes that append a line to a shared call log. The fixture plants the image constants, builds
 * one field at (10, 20, 3) with a stubbed render part, and can add heroes whose component lists
 * log the factor they receive. A test sets the pulse's age and radius, runs an update, and then
 * compares fields and log lines, often in exact order. Log text is therefore part of the
 * expectations, and changing a fake's format breaks the tests that match it.
 */
#include "title/world/pulse_ring_field.h"

#include <cmath>
#include <memory>

#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// Tests that run several updates clear the log between them, since it otherwise keeps growing.
class PulseRingFieldTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    PlantString(0x1B3D88, "radius");
    PlantString(0x1C6CF0, "factor");
    // These values fix the arithmetic the tests rely on: a radius property is multiplied by 4,
    // sounds stop below 0.3, sprites need more than 0.8, and the ring's n is the radius plus 0.5,
    // truncated.
    PlantF32(0x1B4994, 4.0f);
    PlantF32(0x1B83D0, 0.3f);
    PlantF32(0x1B4FB4, 0.8f);
    PlantF32(0x1B80A4, 1.75f);
    PlantF32(0x1B4984, 1.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantU32(0x2C2FD8, 0x7E57);
    FakeSounds();
    FakeBase();
    FakeEmit();
    // Returns false, yet the tests still expect factors, sprites and emits afterwards: Update does
    // not let this result gate the rest of its work.
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, self);
      Log("activation " + std::to_string(r));
      return false;
    });
    // Angles are 16-bit, with 65536 units to a full turn.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 6.283185307179586 / 65536.0); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 6.283185307179586 / 65536.0); });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t e, float v) {
      Log("play sound " + HzHex(item) + " " + (e == self ? "self" : HzHex(e)) + " " + HzNum(v));
      return nextHandle++;
    });
    // Slot 3 answers the heading, a fixed 0x2000 that shows up again in the node log line.
    self = MakeObject(168, {10.0f, 20.0f, 3.0f},
                      {{3, Stub<uint16_t(uint32_t)>([this](uint32_t o) {
                         EXPECT_EQ(o, self);
                         return uint16_t(0x2000);
                       })}});
    part = self + 120;
    // The render part gets a table of its own: slot 1 returns the model, slots 2 and 4 log what is
    // set. A call on any other address adds "elsewhere" to the line, so the comparison fails.
    memory::Store32(part, Table({{1, Stub<uint32_t(uint32_t)>([this](uint32_t p) {
                                   EXPECT_EQ(p, part);
                                   return 0x30303u;
                                 })},
                                 {2, Stub<void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t v) {
                                    Log("part model " + HzHex(v) + (p == part ? "" : " elsewhere"));
                                  })},
                                 {4, Stub<void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t v) {
                                    Log("part second " + HzHex(v) + (p == part ? "" : " elsewhere"));
                                  })}}));
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t out,
                        uint32_t second, float scale) {
          Log("node " + HzHex(model) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(uint32_t(h)) +
              " " + std::to_string(pose) + " " + std::to_string(node) + " " + std::to_string(second) + " " +
              HzNum(scale));
          // The node index is written as x, so a sprite line shows which node its point came from.
          memory::Ref<math::Vec3f>(out) = {float(node), 1.0f, 2.0f};
        });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t t, int32_t rot, int32_t mode) {
          Log("sprite " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzNum(d) + " " + HzNum(s) + " " +
              std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
              HzHex(t) + " " + std::to_string(rot) + " " + std::to_string(mode));
        });
  }
  PulseRingField& F() { return memory::Ref<PulseRingField>(self); }
  // Calls through the registered guest address, so the binding and its calling convention are
  // exercised along with the body.
  void Update() { Call<Thiscall, void(uint32_t)>(0x1027F7, self); }
  // Builds a hero whose slot 41 returns a component list, and a list whose slot 12 logs the
  // factor.
  uint32_t Hero(int slot, math::Vec3f at) {
    const uint32_t list = Alloc(16);
    memory::Store32(list, Table({{12, Stub<void(uint32_t, float)>([this, slot, list](uint32_t l, float v) {
                                    EXPECT_EQ(l, list);
                                    Log("hero " + std::to_string(slot) + " factor " + HzNum(v));
                                  })}}));
    // The stub needs the hero's address before MakeObject has returned it, so it captures a
    // pointer to a heap word that is filled in afterwards. Holding the word by unique_ptr keeps
    // that pointer valid when the vector grows.
    heroes.emplace_back(new uint32_t(0));
    uint32_t* hero = heroes.back().get();
    const uint32_t h = *hero = MakeObject(96, at, {{41, Stub<uint32_t(uint32_t)>([list, hero](uint32_t o) {
                                                      EXPECT_EQ(o, *hero);
                                                      return list;
                                                    })}});
    // Hero words lie 184 bytes apart, one per slot; storing 0 there takes the hero away.
    memory::Store32(0x44A820 + 184 * uint32_t(slot) + 0x6C, h);
    return h;
  }
  // Puts the field at a given age, so f = 1 - elapsed / 150. Factor and sound fields are left
  // alone, and tests that depend on them set them separately. The default radius of 0.5 gives n =
  // 1 and thus a single emit.
  void Pulse(int32_t elapsed, float radius = 0.5f) {
    F().enabled = 1;
    F().radius = radius;
    F().pulseLength = 150;
    F().pulseStart = 1000;
    PlantU32(0x2AFD58, uint32_t(1000 + elapsed));
  }

  uint32_t self = 0, part = 0;
  std::vector<std::unique_ptr<uint32_t>> heroes;  // each hero's address, for its slot's check
};

TEST_F(PulseRingFieldTest, Constructs) {
  // Fills offsets 88 to 119 with a nonzero pattern, so a field the constructor forgets to set
  // would show. The range ends just before the render part, whose planted table must survive.
  memory::FillGuest(self + 88, 0x6B, 32);
  memory::Ref<core::GameObject>(self).stateMaskLow = 0x11;
  memory::Ref<core::GameObject>(self).stateMaskHigh = 0x4;
  PlantU32(0x2AFD58, 4321);
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {1.0f, 2.0f, 3.0f};
  // The fake writes nothing, so the stub table planted in the part still answers when the model is
  // set.
  Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t p) {
    Log(p == part ? "member a" : "member a elsewhere");
    return p;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        EXPECT_EQ(o, self);
        Log("game object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " +
            std::to_string(props != 0));
        return self;
      });
  const uint32_t props = Properties({"radius=2.5", "factor=0.75"});
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0xFDCA6, self, 0x4E4E, position, props)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C6D04u);
  EXPECT_EQ(F().enabled, 1);
  // 2.5 from the properties times the planted scale of 4.
  EXPECT_EQ(F().radius, 10.0f);
  EXPECT_EQ(F().factor, 0.75f);
  EXPECT_EQ(F().pulseStart, 4321);
  EXPECT_EQ(F().pulseLength, 150);
  EXPECT_EQ(F().soundHandle, -1);
  EXPECT_EQ(F().soundItem, 0x75BD8u);
  // The pattern is still there: the constructor does not write this word.
  EXPECT_EQ(F().unused116, 0x6B6B6B6Bu);
  // The order matters: base first, then the part's construction, the three lookups, the part's
  // setters, and the state mask before the list.
  EXPECT_EQ(calls, (std::vector<std::string>{"game object 4E4E 1,2,3 1", "member a", "find item 1C6CD8 1C6CE4 1",
                                             "find item 1C6CD8 1C6CCC 1", "find item 1B47DC 1B5BD8 1",
                                             "part model 76CE4", "part second 76CCC", "mask " + HzHex(self) + " 4211 24",
                                             "list 10 " + HzHex(self)}));
  // Missing keys give 0.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0xFDCA6, self, 0x4E4E, position, Properties({}));
  EXPECT_EQ(F().radius, 0.0f);
  EXPECT_EQ(F().factor, 0.0f);
}

// The field stands at (10, 20), so hero 0 is off by 3 and 4 and hero 1 by 2 and 3, against a
// squared radius of 25.
TEST_F(PulseRingFieldTest, HeroesInsideGetTheFactorAndTheEdgeGetsOne) {
  Pulse(10, 5.0f);
  F().factor = 0.25f;
  Hero(0, {13.0f, 24.0f, 50.0f});  // d2 = 25: on the radius
  Hero(1, {12.0f, 23.0f, 0.0f});   // d2 = 13
  Update();
  EXPECT_EQ(Matching("hero"), (std::vector<std::string>{"hero 0 factor 1", "hero 1 factor 0.25"}));
  EXPECT_EQ(calls.front(), "activation 600");
  // An empty hero word is skipped; disabling hands 1.0 to the rest.
  memory::Store32(0x44A820 + 0x6C, 0);
  // 0x61 is the 97 in the expected stop line.
  F().soundHandle = 0x61;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFDDA5, self, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 97", "hero 1 factor 1"}));
  EXPECT_EQ(F().enabled, 0);
  EXPECT_EQ(F().soundHandle, -1);
  calls.clear();
  // A disabled field does nothing on update, not even the activation check.
  Update();
  EXPECT_TRUE(calls.empty());
  // 5 stands for any nonzero flag; enabling makes no calls.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFDDA5, self, 5);
  EXPECT_EQ(F().enabled, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(PulseRingFieldTest, PulseRestartsOnTheFrameItRunsOut) {
  F().soundItem = 0x5050;
  F().soundHandle = -1;
  // One tick short of the end, f is about 0.007, still above 0, so nothing plays.
  Pulse(149);
  Update();
  EXPECT_EQ(Count("play sound"), 0);
  Pulse(150);
  Update();
  // f = 0: played and held, the pulse restarts at this tick; 0 is below 0.3, so it stops at once.
  EXPECT_EQ(Matching("play sound"), (std::vector<std::string>{"play sound 5050 self 1"}));
  EXPECT_EQ(Matching("hold"), (std::vector<std::string>{"hold 80"}));
  EXPECT_EQ(Matching("stop"), (std::vector<std::string>{"stop 80"}));
  EXPECT_EQ(F().pulseStart, 1150);
  EXPECT_EQ(F().soundHandle, -1);
  // Mid-pulse: a held sound stops once f falls below 0.3 (f = 0.2 here), not at 0.4.
  for (int32_t elapsed : {90, 120}) {
    Pulse(elapsed);
    F().soundHandle = 0x42;
    calls.clear();
    Update();
    EXPECT_EQ(Count("stop"), elapsed == 120 ? 1 : 0) << elapsed;
  }
}

TEST_F(PulseRingFieldTest, SpritesWhileThePulseIsYoung) {
  Pulse(29);  // f = 1 - 29/150 above 0.8
  Update();
  ASSERT_EQ(Count("sprite"), 4);
  // The last of the four nodes, placed at the field's own position with its heading.
  EXPECT_EQ(Matching("node")[3], "node 30303 10,20,3 2000 0 3 0 1");
  EXPECT_EQ(Matching("sprite")[3], "sprite 3,1,2 0 1.75 255 0 255 64 7E57 0 2");
  Pulse(30);  // f = 0.8 exactly: none
  calls.clear();
  Update();
  EXPECT_EQ(Count("sprite"), 0);
}

// Counts the emits across the limits of the step calculation. For 1283.75, n is 1284, q 51 and the
// step 102, giving 643 points; for 1284.75, n is 1285, q 50 and the step 100, giving 656.
TEST_F(PulseRingFieldTest, RingPointsAndTheirCount) {
  struct Case {
    float radius;
    int emits;
  };
  // n = radius + 0.5, truncated: below 2 and at 2 only angle 0; 3 gives step 2 x 21844; 100
  // gives 1310; q = 51 steps by 102 and q = 50 by 100.
  for (const Case& k : std::vector<Case>{{0.0f, 1}, {1.4f, 1}, {1.5f, 1}, {2.6f, 2}, {100.0f, 51}, {1283.75f, 643},
                                         {1284.75f, 656}}) {
    // At 75 ticks f is 0.5, which lies between the sound and sprite thresholds. The number of
    // points depends on the radius alone, not on f.
    Pulse(75, k.radius);
    calls.clear();
    Update();
    EXPECT_EQ(Count("emit"), k.emits) << k.radius;
  }
  // s = (1 - f) x (radius + 1): at half the pulse with radius 3, 2; the first point is at angle 0.
  Pulse(75, 3.0f);
  calls.clear();
  Update();
  // The field's x of 10 plus the reach of 2 gives 12, and angle 0 points along x.
  EXPECT_EQ(Matching("emit")[0], "emit 4536E8 12,20,3 1,0,0 0");
}

TEST_F(PulseRingFieldTest, UpdateRenderQueuesThePart) {
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t a,
                                                                            uint32_t b) {
    Log("render " + std::string(o == self ? "self" : "other") + " " + std::to_string(m) + " " + std::to_string(a) +
        " " + std::to_string(b));
  });
  Call<Thiscall, void(uint32_t)>(0xFDD95, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"render self 0 1 1"}));
}

}  // namespace
}  // namespace world
