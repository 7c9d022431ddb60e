/*
 * Calls the cage's phase steps, side direction and wall destructor by their guest addresses and
 * checks the memory they leave and the fakes they reach. The phase tests plant a code, a start
 * tick and a length in one instance's phase record, then move GameTick and step again. Since a
 * phase is over only when more ticks than its length have passed, they probe both sides of that
 * boundary. PowerTrigger::Set gets no fake here, so its writes are read back from the record.
 */
#include "title/powers/power33.h"
#include "title/powers/power_cues.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"
#include "title/state/frame.h"

namespace powers {

namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

class Power33PhasesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    state::GameTick = 5000;
    PlantF32(0x1B49C0, 0.125f);
    // The blend is kept apart because a recorded row holds only uint32_t values. The step passes a
    // slot of its stack frame as the last argument, hence the check against null.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          plays.push_back({owner, alt, name, uint32_t(mode), flags});
          playBlend = blend;
          EXPECT_NE(out, 0u);
          return 30;
        });
    self = Alloc(sizeof(Power33Instance));
    memory::Ref<Power33Instance>(self).base.owner = 0x7A10;
    Trigger().vtable = kPowerTriggerVtable;
  }
  PowerTrigger& Trigger() { return memory::Ref<PowerTrigger>(self + uint32_t(offsetof(Power33Instance, phase))); }
  // The length lands in the word that Power33PhaseOver reads as phase.delay. 0x1234 matches
  // neither name a step sets, so a step that left the name alone would fail.
  void SetPhase(uint8_t code, uint32_t began, int32_t length) {
    Trigger().code = code;
    Trigger().setTick = began;
    Trigger().b = uint32_t(length);
    Trigger().a = 0x1234;
  }
  Power33Instance& P() { return memory::Ref<Power33Instance>(self); }

  uint32_t self = 0;
  std::vector<std::vector<uint32_t>> plays;
  float playBlend = 0.0f;
};

TEST_F(Power33PhasesTest, PhaseZeroTurnsToPhaseOneOnlyAfterItsLength) {
  // Elapsed is 5000 - 4982 = 18, and 18 > 18 is false, so the step returns before it plays or sets
  // anything.
  SetPhase(0, 5000 - 18, 18);
  Call<Thiscall, void(uint32_t)>(0xA8D74, self);
  EXPECT_TRUE(plays.empty());
  EXPECT_EQ(Trigger().code, 0);

  state::GameTick = 5001;  // 19 steps after the phase began
  Call<Thiscall, void(uint32_t)>(0xA8D74, self);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0], (std::vector<uint32_t>{0x7A10, 0x1BEAC4, 0x1BEAD8, 1, 0x803}));
  EXPECT_EQ(playBlend, 0.125f);
  EXPECT_EQ(Trigger().code, 1);
  EXPECT_EQ(Trigger().setTick, 5001u);
  EXPECT_EQ(Trigger().b, 18u);
  EXPECT_EQ(Trigger().a, 0x1BEBD0u);
  EXPECT_EQ(P().endTick, 0u);

  // The new phase of 18 set at T is over at T + 19, not T + 18.
  state::GameTick = 5001 + 18;
  EXPECT_FALSE(Power33PhaseOver(self));
  state::GameTick = 5001 + 19;
  EXPECT_TRUE(Power33PhaseOver(self));
}

TEST_F(Power33PhasesTest, PhaseTwoWaitsThenSetsTheEndTick) {
  SetPhase(2, 4990, 10);
  Call<Thiscall, void(uint32_t)>(0xA8DC4, self);
  EXPECT_EQ(Trigger().code, 2);
  EXPECT_EQ(P().endTick, 0u);

  // At 5000 the phase had run 10 of its 10 ticks; now 11 > 10 lets it turn, and endTick takes the
  // current tick.
  state::GameTick = 5001;
  Call<Thiscall, void(uint32_t)>(0xA8DC4, self);
  EXPECT_EQ(Trigger().code, 3);
  EXPECT_EQ(Trigger().b, 9999u);
  EXPECT_EQ(Trigger().a, 0x1BEBD8u);
  EXPECT_EQ(P().endTick, 5001u);
  EXPECT_TRUE(plays.empty());
}

TEST_F(Power33PhasesTest, SideDirectionIsAQuarterTurnClockwise) {
  // 0x3748B answers as the cosine and 0x37520 as the sine. The values 0.5 and 0.75 for 0x1000 are
  // not a true pair; being unequal, they show that x takes the sine and y the negated cosine.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
    return (a & 0xFFFF) == 0 ? 1.0 : (a & 0xFFFF) == 0x4000 ? 0.0 : 0.5;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
    return (a & 0xFFFF) == 0 ? 0.0 : (a & 0xFFFF) == 0x4000 ? 1.0 : 0.75;
  });
  const uint32_t out = Alloc(12);
  struct Case {
    int16_t angle;
    Vec3f expected;
  };
  for (const Case& k : {Case{0, {0.0f, -1.0f, 0.0f}}, Case{0x4000, {1.0f, 0.0f, 0.0f}},
                        Case{0x1000, {0.75f, -0.5f, 0.0f}}}) {
    // Filled with 9 first, so a component left unwritten cannot pass for zero.
    memory::Ref<Vec3f>(out) = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, int32_t)>(0xA8D10, out, k.angle)), out);
    const Vec3f v = memory::Ref<Vec3f>(out);
    EXPECT_EQ(v.x, k.expected.x) << k.angle;
    EXPECT_EQ(v.y, k.expected.y) << k.angle;
    EXPECT_EQ(v.z, k.expected.z) << k.angle;
  }
}

TEST_F(Power33PhasesTest, TheLastObjectDestroyedStopsTheSharedSound) {
  std::vector<std::string> steps;
  Fake<Cdecl, void(uint32_t)>(0x637F1, [&](uint32_t o) { steps.push_back("index " + std::to_string(o)); });
  Fake<Cdecl, void(int32_t)>(0x6C560, [&](int32_t h) { steps.push_back("stop " + std::to_string(h)); });
  // Logs the table word found at the call, which must already be the base class's.
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) {
    steps.push_back("base " + std::to_string(o) + " " + std::to_string(memory::Load32(o)));
  });
  const uint32_t a = Alloc(200), b = Alloc(200);
  CageWallCount = 2;
  CageWallSound = 77;
  Call<Thiscall, void(uint32_t)>(0xA8D41, a);
  EXPECT_EQ(steps, (std::vector<std::string>{"index " + std::to_string(a),
                                             "base " + std::to_string(a) + " " + std::to_string(0x1C2F24)}));
  EXPECT_EQ(int32_t(CageWallSound), 77);
  steps.clear();
  Call<Thiscall, void(uint32_t)>(0xA8D41, b);
  EXPECT_EQ(steps, (std::vector<std::string>{"index " + std::to_string(b), "stop 77",
                                             "base " + std::to_string(b) + " " + std::to_string(0x1C2F24)}));
  EXPECT_EQ(int32_t(CageWallCount), 0);
  EXPECT_EQ(int32_t(CageWallSound), -1);
}

}  // namespace
}  // namespace powers
