/*
 * Exercises the barrier's constructor, update, switch, touch and draw through their guest
 * addresses, with sound, direction, damage and line routines replaced by fakes that log their
 * arguments or return fixed vectors. The fixture plants small round constants, so the borders of
 * the strip and the end points of the lines can be worked out by hand. Build makes a barrier at
 * the origin and Hero puts a fake hero into a player slot. The tests clear the log before the step
 * they examine and then compare its lines.
 */
#include "title/world/force_barrier.h"

#include <cmath>

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class ForceBarrierTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // Gives the barrier's own vtable working slots, as the constructor will point the object at
    // it.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kForceBarrierVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantF32(0x1C69AC, 10.0f);  // strip length
    PlantF32(0x1BD464, 4.0f);   // squared half width
    PlantF32(0x1B8418, 2.0f);   // strip offset
    PlantF32(0x1B83D0, 6.0f);   // push
    PlantF32(0x1B49F4, 7.0f);   // damage
    PlantF32(0x1B4944, 1.0f);   // line offset
    // This word is also copied to +12 of the object, where the construction test expects 3.
    PlantF32(0x1B5904, 3.0f);   // line height
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B7B0C, 0.5f);
    PlantF32(0x1B49E0, 0.25f);
    // Three different patterns, so that a word copied to the wrong field would show.
    PlantU32(0x1B7AD0, 0x11111111);
    PlantU32(0x1B4994, 0x33333333);
    PlantU32(0x1B4B3C, 0x44444444);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x108736, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("group " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          Game(self).position = {x, y, z};
          // Starting bits in both halves let the construction test see that the constructor adds
          // to the mask and does not replace it.
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t, uint32_t h) { Log("heading " + Hex(h)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t, int32_t r) {
      Log("activation " + std::to_string(r));
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      Log("item " + Hex(pack) + " " + Hex(item));
      // A non-zero result counts as found. The added 0x10000000 distinguishes the loaded sample
      // from its item address: 0x1C69BC becomes 0x101C69BC.
      return item + 0x10000000;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          // The handle that later has to turn up in "hold 21" and "stop 21".
          return 21;
        });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_TRUE(HasObject(o));
      // The barrier faces along +x, so the strip test reduces to x along and y across.
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_TRUE(HasObject(o));
      // The side direction points to -y; a hero at positive y therefore needs it flipped.
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    std::vector<uint32_t> heroSlots(64);
    for (uint32_t i = 0; i < 64; ++i) heroSlots[i] = memory::Load32(objectTable + 4 * i);
    // Slot 12 is the push. It is replaced in a copy of the table, used by the heroes alone, so the
    // barrier and other fake objects keep the ordinary slot.
    heroSlots[12] = Stub<Thiscall, void(uint32_t, uint32_t, float)>([this](uint32_t h, uint32_t v, float f) {
      const math::Vec3f& s = memory::Ref<math::Vec3f>(v);
      Log("push " + Hex(h) + " " + Num(s.x) + " " + Num(s.y) + " " + Num(s.z) + " " + Num(f));
    });
    heroTable = Alloc(4 * 64);
    for (uint32_t i = 0; i < 64; ++i) memory::Store32(heroTable + 4 * i, heroSlots[i]);
  }
  uint32_t Build() {
    const uint32_t self = Alloc(kForceBarrierSize);
    // Fills just the barrier's own 16 bytes behind the 152 of the group object, so the values
    // checked after construction must come from the constructor.
    memory::FillGuest(self + 152, 0xCD, 16);
    const uint32_t at = Alloc(12);
    memory::Ref<math::Vec3f>(at) = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xFC641, self, 0x1C0101,
                                                                                          0x4000, at, 0x77)),
              self);
    // Registers the object with the fixture, as the direction fakes insist on a known object.
    TrackObject(self);
    return self;
  }
  // Makes a new hero and points the given slot at it, replacing the previous one. A session of 0
  // marks the slot as not taking part.
  uint32_t Hero(uint32_t slot, float x, float y, uint32_t session = 1) {
    FakeObject& f = MakeObject();
    memory::Store32(f.address, heroTable);
    Place(f.address, x, y, 0);
    PlantU32(0x44A820 + 184 * slot + 0x6C, f.address);
    PlantU32(0x44A820 + 184 * slot + 0x70, session);
    return f.address;
  }
  ForceBarrier& B(uint32_t self) { return memory::Ref<ForceBarrier>(self); }
  uint32_t heroTable = 0;
};

TEST_F(ForceBarrierTest, ConstructionStartsActiveWithItsExtents) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kForceBarrierVtable);
  EXPECT_EQ(B(self).active, 1);
  EXPECT_EQ(B(self).sound, -1);
  EXPECT_EQ(B(self).soundItem, 0u);
  EXPECT_EQ(memory::Load32(self + 8), 0x11111111u);
  EXPECT_EQ(memory::LoadF32(self + 12), 3.0f);
  EXPECT_EQ(memory::Load32(self + 24), 0x33333333u);
  EXPECT_EQ(memory::Load32(self + 28), 0x44444444u);
  EXPECT_EQ(memory::Load8(self + 16), 72);
  EXPECT_EQ(memory::Load8(self + 17), 201);
  // Fixes the order too: base constructor, heading, list state, then the mask with 0x2000 and 0x20
  // added to 0x10000 and 2.
  EXPECT_EQ(calls, (std::vector<std::string>{"group 1C0101 0 0 0 77", "heading 4000", "list10 " + Hex(self),
                                             "mask " + Hex(self) + " 12000 22"}));
}

TEST_F(ForceBarrierTest, PushesHeroesInTheStripSideways) {
  const uint32_t self = Build();
  // With the planted numbers the strip spans x from -2 to 8, ends included, and y strictly between
  // -2 and 2. The cases sit on and just beyond each border. "-0 1 -0" is the flipped side:
  // multiplying its zero components by -1 gives negative zeros, which are printed as such.
  struct Case {
    float x, y;
    std::string push;  // "" = not pushed
  } cases[] = {{3, 0, "0 -1 0"},  {3, 1, "-0 1 -0"}, {3, -1, "0 -1 0"}, {-2, 0, "0 -1 0"}, {8, 0, "0 -1 0"},
               {-3, 0, ""},       {9, 0, ""},        {3, 2, ""},        {3, -2, ""}};
  for (const Case& k : cases) {
    const uint32_t hero = Hero(0, k.x, k.y);
    // Empties the second slot, so a push can come from the hero under test alone.
    PlantU32(0x44A820 + 184 + 0x70, 0);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFCAFC, self);
    const auto pushes = Matching("push ");
    if (k.push.empty()) {
      EXPECT_TRUE(pushes.empty()) << k.x << " " << k.y;
    } else {
      EXPECT_EQ(pushes, (std::vector<std::string>{"push " + Hex(hero) + " " + k.push + " 6"})) << k.x << " " << k.y;
    }
  }
}

TEST_F(ForceBarrierTest, SkipsAbsentAndDefeatedHeroesAndSwitchesOff) {
  const uint32_t self = Build();
  // Stands in the strip, so only the zero session keeps it from being pushed.
  const uint32_t first = Hero(0, 3, 0, 0);  // not taking part
  const uint32_t second = Hero(1, 3, 0);
  // The defeated bit; the hero is otherwise placed to be pushed.
  Game(second).stateMaskLow |= 0x800000;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFCAFC, self);
  EXPECT_EQ(Count("push "), 0);
  // The loop starts on the first update even though there is nobody to push.
  EXPECT_EQ(Matching("soundAt "), (std::vector<std::string>{"soundAt 101C69BC 0 0 0 1"}));
  EXPECT_TRUE(Called("hold 21"));
  EXPECT_EQ(B(self).sound, 21);
  Game(second).stateMaskLow &= ~0x800000u;
  // The first slot now takes part but has a null hero; the update must skip it and still reach the
  // second slot.
  PlantU32(0x44A820 + 0x6C, 0);  // taking part without a hero
  PlantU32(0x44A820 + 0x70, 1);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFCAFC, self);
  EXPECT_EQ(Matching("push "), (std::vector<std::string>{"push " + Hex(second) + " 0 -1 0 6"}));
  // The sample was found in the update before, so the loop is not started again.
  EXPECT_EQ(Count("soundAt "), 0);
  (void)first;
  // The second round switches off a barrier that is already off: the handle is -1 by then, and the
  // off sound is looked up and played again.
  for (int i = 0; i < 2; ++i) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xFCD3A, self, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{i == 0 ? "stop 21" : "stop -1", "item 1C69B0 1C69CC",
                                               "soundAt 101C69CC 0 0 0 1"}));
    EXPECT_EQ(B(self).active, 0);
    EXPECT_EQ(B(self).soundItem, 0u);
  }
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFCAFC, self);
  // While off, the distance check is the one call left: no sound, no push.
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600"}));
  // 0x100 has a zero low byte, so this passes only if the whole word is tested.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFCD3A, self, 0x100);
  EXPECT_EQ(B(self).active, 1);
}

TEST_F(ForceBarrierTest, TouchHurtsMarkedObjectsWhileActive) {
  const uint32_t self = Build();
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t extra, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        // The OR of the four arguments is 0 only if every one of them is.
        EXPECT_EQ(extra | amountOut | resultOut | impulse, 0u) << "no further flags, no outputs, no impulse";
        Log("damage " + Hex(t) + " " + Hex(a) + " " + Num(lo) + " " + Num(hi) + " " + std::to_string(k));
        return 0u;
      });
  FakeObject& o = MakeObject();
  calls.clear();
  // First an object without the 0x100000 bit, then a null object: neither may lead to a damage
  // call.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xFCDA8, self, 0xCC, o.address);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xFCDA8, self, 0xCC, 0u);
  EXPECT_TRUE(calls.empty());
  Game(o.address).stateMaskLow |= 0x100000;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xFCDA8, self, 0xCC, o.address);
  // Both amounts are the planted 7, and the barrier itself is passed as the second argument, after
  // the object that is hurt.
  EXPECT_EQ(calls, (std::vector<std::string>{"damage " + Hex(o.address) + " " + Hex(self) + " 7 7 128"}));
  B(self).active = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xFCDA8, self, 0xCC, o.address);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ForceBarrierTest, DrawsRedLinesAroundAndBetweenNodes) {
  const uint32_t self = Build();
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [self](uint32_t out, uint32_t o, int32_t node) {
    EXPECT_EQ(o, self);
    // Nodes lie 10 apart on the x axis, so the x in a logged line tells its node: 70 is node 7.
    memory::Ref<math::Vec3f>(out) = {float(10 * node), 0.0f, 0.0f};
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0xF7922, [](uint32_t out) {
    // Has a z part on purpose: without the flattening step the result would be (0, 0.6, 0.8) and
    // not (0, 1, 0).
    memory::Ref<math::Vec3f>(out) = {0.0f, 3.0f, 4.0f};
    return out;
  });
  // Works in place and also fills the output, as the draw passes the same address for both. A zero
  // vector is left unchanged, which avoids a division by zero.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    math::Vec3f& a = memory::Ref<math::Vec3f>(v);
    const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (n > 0) a = {a.x / n, a.y / n, a.z / n};
    memory::Ref<math::Vec3f>(out) = a;
    return out;
  });
  // The object's random floats: 0.75 for the first of each line's two draws, 0.25 for the second.
  int draws = 0;
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [self, &draws](uint32_t o) {
    EXPECT_EQ(o, self);
    // Alternates by the parity of the counter, so the values fit the expected lines only while
    // each line draws exactly twice, sideways before height.
    return draws++ % 2 == 0 ? 0.75 : 0.25;
  });
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5E834, [this](float ax, float ay, float az, float bx, float by, float bz, uint32_t r, uint32_t g, uint32_t b,
                      uint32_t a, uint32_t r2, uint32_t g2, uint32_t b2, uint32_t a2, uint32_t v) {
        Log("line " + Num(ax) + " " + Num(ay) + " " + Num(az) + " " + Num(bx) + " " + Num(by) + " " + Num(bz) + " " +
            std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
            std::to_string(r2) + " " + std::to_string(g2) + " " + std::to_string(b2) + " " + std::to_string(a2) +
            " " + std::to_string(v));
      });
  // Sets the bit that the draw requires; Build leaves it clear.
  Game(self).stateMaskLow |= 0x10;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFC6E8, self);  // active and in list state 0x10
  // 4 nodes with 25 upright lines, plus 2 bands of 25.
  EXPECT_EQ(Count("line "), 150);
  // node 3 at (30, 0, 0): the direction (0, 3, 0) flattened and normalised, one unit out, 3 up
  EXPECT_EQ(Count("line 30 1 0 30 1 3 255 0 0 128 255 0 0 128 0"), 25);
  // nodes 0 and 1: 2 x 0.75 - 1 across and 2 x 0.25 - 1 up: (0, -0.5, -0.5) normalised, one unit
  EXPECT_EQ(Count("line 0 -0.707107 -0.707107 10 -0.707107 -0.707107 "), 25);
  // nodes 2 and 7: 0.25 x 0.75 + 0.5 across and the same height: (0, -0.6875, -0.5) normalised
  EXPECT_EQ(Count("line 20 -0.808736 -0.588172 70 -0.808736 -0.588172 "), 25);
  // 50 band lines with two draws each. The upright lines take their direction from the other fake
  // and use none.
  EXPECT_EQ(draws, 100);
  // With the bit cleared the draw has to return before it logs anything, although the barrier is
  // still active.
  Game(self).stateMaskLow &= ~0x10u;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFC6E8, self);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
