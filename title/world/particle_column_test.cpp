/*
 * Steps a column through its modes with small planted constants and a generator that alternates
 * between two values, so that each emitted point can be worked out by hand. The fakes write
 * emissions, moves and teardown calls to one log, which the tests count or compare in order. Build
 * gives a constructed column at (10, 20, 30) with an empty log, Mode requests a mode, and Step
 * runs one update. Some tests write mode, frames and height directly, to begin in the middle of a
 * cycle.
 */
#include "title/world/particle_column.h"

#include <cmath>

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class ParticleColumnTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeAngles();
    // The constructor stores the class's table, so the test world's slots are copied to that
    // address; without them the column's move would call through an unfilled slot.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kParticleColumnVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantF32(0x1B4794, 5.0f);  // full height
    PlantF32(0x1B4944, 2.0f);  // step
    PlantF32(0x1B49FC, 3.0f);  // burst growth
    PlantF32(0x1B58D8, 4.0f);  // ring radius
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          // The sinking bit 0x200 is already set here, so the tests can see both that a rise
          // clears it and that other changes leave it alone.
          Game(self).stateMaskLow = 0x10200;
          Game(self).stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("dtor.base " + Hex(o)); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) {
      Log("ctor.part " + Hex(m));
      return m;
    });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t m) { Log("dtor.part " + Hex(m)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t o, uint32_t p) {
      // Really stores the position, since the next update reads it back to move on from there and
      // to place its rings.
      Game(o).position = memory::Ref<math::Vec3f>(p);
      Log("place " + Hex(o));
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x637F1, [this](uint32_t o) { Log("unindex " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
    // The column's generator: the angles 0 and 0x4000 in turn (x + 4 or y + 4 on the ring), the
    // height fractions 0.5 and 0.25 in turn.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_TRUE(HasObject(o));
      // Both values have a bit above the low 16: after masking, 0x10000 becomes angle 0 and
      // 0x14000 becomes 0x4000.
      return angles++ % 2 == 0 ? 0x10000 : 0x14000;
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_TRUE(HasObject(o));
      return heights++ % 2 == 0 ? 0.5 : 0.25;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      Log("emit " + Hex(def) + " " + Num(a.x) + " " + Num(std::round(a.y * 1000) / 1000) + " " + Num(a.z) + " " +
          Hex(v) + " " + Num(age));
    });
    const uint32_t nullValues = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
      Log("nullValue " + Hex(m) + " " + Num(v));
    });
    // The first word at this address is the table pointer of a static object; only slot 10, which
    // the constructor calls, is filled.
    PlantU32(0x1E5728, SlotTable({{10, nullValues}}));
  }
  uint32_t Build() {
    const uint32_t self = Alloc(kParticleColumnSize);
    // Covers mode, frames, height and the padding from +136 on, so the start values must come from
    // the constructor.
    memory::FillGuest(self + 136, 0xCD, 16);
    const uint32_t at = Alloc(12);
    memory::Ref<math::Vec3f>(at) = {10.0f, 20.0f, 30.0f};
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFA460, self, at)), self);
    TrackObject(self);
    calls.clear();
    return self;
  }
  ParticleColumn& P(uint32_t self) { return memory::Ref<ParticleColumn>(self); }
  void Mode(uint32_t self, int32_t m) { Call<Thiscall, void(uint32_t, int32_t)>(0xFA51A, self, m); }
  void Step(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xFA57C, self); }
  // Both run on across rings and steps. A body ring takes 75 angles, an odd number, so the ring
  // after it starts with the other angle.
  int angles = 0, heights = 0;
};

TEST_F(ParticleColumnTest, ConstructionStartsInModeMinusOne) {
  const uint32_t self = AllocFilled(kParticleColumnSize);
  const uint32_t at = Alloc(12);
  memory::Ref<math::Vec3f>(at) = {10.0f, 20.0f, 30.0f};
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFA460, self, at);
  EXPECT_EQ(memory::Load32(self), kParticleColumnVtable);
  EXPECT_EQ(P(self).mode, -1);
  EXPECT_EQ(P(self).frames, 0);
  EXPECT_EQ(P(self).height, 0.0f);
  // The order matters as well as the values. The mask comes last and is only added to: 0x10200 |
  // 0x1000 = 0x11200 and 2 | 0x80 = 0x82.
  EXPECT_EQ(calls, (std::vector<std::string>{"base 1BAEC4 10 20 30 0", "ctor.part " + Hex(self + 88),
                                             "place " + Hex(self), "list10 " + Hex(self), "nullValue 1E5728 0",
                                             "mask " + Hex(self) + " 11200 82"}));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xFA4F0, self)), 0x1E572Cu);
}

// The starting count of 77 tells an ignored request from an accepted one, which resets it to 0. Of
// the bit results, only a change to rise gives false; going from 0 to 1 keeps the bit from the
// faked base, because standing does not touch it.
TEST_F(ParticleColumnTest, ModeChangesAndTheirStateBits) {
  struct Case {
    int32_t from, to, mode;
    int32_t frames;  // after the request (77 before)
    bool sinkingBit;
  } cases[] = {{-1, 0, 0, 0, false}, {1, 0, 1, 77, true}, {1, 1, 1, 77, true}, {0, 2, 2, 0, true},
               {2, 3, 3, 0, true},   {3, 0, 0, 0, false}, {0, 1, 1, 0, true}, {2, 2, 2, 77, true}};
  for (const Case& k : cases) {
    const uint32_t self = Build();
    P(self).mode = k.from;
    P(self).frames = 77;
    Mode(self, k.to);
    EXPECT_EQ(P(self).mode, k.mode) << k.from << "->" << k.to;
    EXPECT_EQ(P(self).frames, k.frames) << k.from << "->" << k.to;
    EXPECT_EQ((Game(self).stateMaskLow & 0x200) != 0, k.sinkingBit) << k.from << "->" << k.to;
  }
}

TEST_F(ParticleColumnTest, RisesToTheFullHeightThenStands) {
  const uint32_t self = Build();
  Mode(self, 0);
  calls.clear();
  Step(self);
  EXPECT_EQ(P(self).height, 2.0f);
  EXPECT_EQ(Game(self).position.z, 32.0f);
  const auto emits = Matching("emit ");
  // One update emits 50 top points and then 75 body points, so index 50 is the first body point.
  ASSERT_EQ(emits.size(), 125u);
  EXPECT_EQ(emits[0], "emit 452D48 14 20 34 2AFA3C 0");   // top ring: z + height
  EXPECT_EQ(emits[1], "emit 452D48 10 24 34 2AFA3C 0");   // the next angle
  EXPECT_EQ(emits[50], "emit 452DA0 14 20 33 2AFA3C 0");  // body: z + 0.5 x height
  EXPECT_EQ(emits[51], "emit 452DA0 10 24 32.5 2AFA3C 0");  // z + 0.25 x height
  Step(self);
  Step(self);  // 6 >= 5: full height, standing
  // The heights run 2, 4, 6, and the last is cut to 5. The switch to standing also resets the
  // frame count checked below.
  EXPECT_EQ(P(self).height, 5.0f);
  EXPECT_EQ(P(self).mode, 1);
  EXPECT_EQ(P(self).frames, 0);
}

TEST_F(ParticleColumnTest, StandingBurstsAtCounter180) {
  const uint32_t self = Build();
  P(self).mode = 1;
  P(self).frames = 0;
  P(self).height = 0.0f;
  // Stops one update short: the counter reaches 179, which is not yet above the limit.
  for (int i = 0; i < 179; ++i) Step(self);
  EXPECT_EQ(Count("emit 452CF0 "), 0);
  // body up to the full height: each point's angle and height drawn in step
  EXPECT_EQ(Count("emit 452DA0 14 20 32.5 "), (179 * 75 + 1) / 2);
  // There are 179 x 75 = 13425 body points, an odd number, so the first angle occurs 6713 times
  // and this one 6712 times. The heights are 0.5 and 0.25 of the full 5 above z = 30.
  EXPECT_EQ(Count("emit 452DA0 10 24 31.25 "), 179 * 75 / 2);
  calls.clear();
  Step(self);  // counter 180
  // The ring is emitted before the height grows, so the first burst lies at z = 30 and only the
  // next one at 33.
  EXPECT_EQ(Count("emit 452CF0 14 20 30 "), 25);
  EXPECT_EQ(Count("emit 452CF0 10 24 30 "), 25);
  EXPECT_EQ(P(self).height, 3.0f);
  Step(self);  // 6 >= 5: restart
  EXPECT_EQ(Count("emit 452CF0 14 20 33 ") + Count("emit 452CF0 10 24 33 "), 50);
  EXPECT_EQ(P(self).height, 0.0f);
  EXPECT_EQ(P(self).frames, 0);
}

TEST_F(ParticleColumnTest, SinkStartsFromTheFullHeightAndFinishes) {
  const uint32_t self = Build();
  P(self).mode = 0;
  // Well below the full height, to show that sinking starts from 5 and not from the height
  // reached.
  P(self).height = 1.0f;
  Mode(self, 2);
  calls.clear();
  Step(self);  // 5 - 2
  EXPECT_EQ(P(self).height, 3.0f);
  EXPECT_EQ(Game(self).position.z, 28.0f);
  // The column has moved down to z = 28 first, so the body points lie at 28 + 1.5 and 28 + 0.75.
  // Of the 75 points, the first angle gets 38 and the second 37.
  EXPECT_EQ(Count("emit 452DA0 14 20 29.5 "), 38);   // 0.5 x 3
  EXPECT_EQ(Count("emit 452DA0 10 24 28.75 "), 37);  // 0.25 x 3
  EXPECT_EQ(Count("emit 452D48 14 20 31 ") + Count("emit 452D48 10 24 31 "), 50);
  Step(self);
  Step(self);  // -1: finished
  EXPECT_EQ(P(self).height, 0.0f);
  EXPECT_EQ(P(self).mode, 3);
  calls.clear();
  Step(self);
  EXPECT_EQ(calls, (std::vector<std::string>{"unindex " + Hex(self)}));
  // A finished column still leaves the world index and counts its frames on each update, but no
  // longer moves or emits.
  EXPECT_EQ(P(self).frames, 1);
}

TEST_F(ParticleColumnTest, AcceptsObjectsWithHighBit10AndDeletes) {
  const uint32_t self = Build();
  auto& o = MakeObject();
  // 0x12 contains bit 0x10 and 0x2 does not. The column address passed below is junk, which works
  // because the method never reads it.
  for (uint32_t high : {0x12u, 0x2u}) {
    Game(o.address).stateMaskHigh = high;
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(0xFAB6F, 0xCCCCCCCC, o.address)), high == 0x12 ? 1 : 0);
  }
  // The same column can be destroyed twice because the destructors and the free are fakes that
  // only log. The render member must go before the base, and the free comes last, only with bit 0
  // set.
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFF704, self, flags)), self);
    std::vector<std::string> want = {"dtor.part " + Hex(self + 88), "dtor.base " + Hex(self)};
    if (flags) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

}  // namespace
}  // namespace world
