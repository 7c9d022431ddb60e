/*
 * Drives the push, tint flash, colour hold and parameter updates through their guest addresses and
 * checks what reaches the owner and when each component ends. The fixture plants small constants
 * and a game tick of 110, builds records with chosen start ticks and durations, and logs moves,
 * colours and added values. Pushes are timed by counting updates, the tint and the hold by the
 * planted tick, and the parameter component by both. Several tests step right up to a limit and
 * then past it, since the components differ in whether the limit itself still counts.
 */
#include "title/components/owner_push_tint_components.h"

#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::OwnerEffectsTest;

// Guest address of the tick that the updates read; tests write here to move time.
constexpr uint32_t kPushTintTestTick = 0x2AFD58;

// One recorded move. The displacement is kept both as an address and as the value it held at the
// time of the call.
struct PushMove {
  uint32_t object, displacement;
  Vec3f d;
  float third;
  uint32_t flag, contact, quiet;
};

// Builds each record directly in guest memory, so a test depends on the update alone and not on
// how such components are created.
class OwnerPushTintComponentsTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // The six tint factors get distinct values from 1 to 6, so a swapped channel or kind changes
    // the packed colour.
    PlantFloats({{0x1B3D70, 1.0f}, {0x1B4A20, 2.0f}, {0x1B5938, 1.0f}, {0x1B5934, 2.0f}, {0x1B3D48, 3.0f},
                 {0x1B5930, 4.0f}, {0x1B592C, 5.0f}, {0x1B5928, 6.0f}});
    PlantU32(kPushTintTestTick, 110);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, float third, uint32_t flag, uint32_t contact, uint32_t quiet) {
          calls.push_back("move");
          // The vector is read during the call because a decaying push overwrites the same field
          // on its next update.
          moves.push_back({o, d, memory::Ref<Vec3f>(d), third, flag, contact, quiet});
          return 0u;
        });
  }
  // The velocity starts equal to startVelocity, so a push without decay moves by (8, -4, 2) each
  // time.
  uint32_t Push(int32_t duration, uint8_t decay) {
    const uint32_t p = NewComponent(kPushComponentVtable, sizeof(PushComponent));
    PushComponent& r = memory::Ref<PushComponent>(p);
    r.duration = duration, r.elapsed = 0, r.startVelocity = {8, -4, 2}, r.velocity = {8, -4, 2};
    r.moveFloat = 0.75f, r.moveFlag = 1, r.decay = decay;
    return p;
  }
  uint32_t Flash(int32_t start, int32_t kind) {
    const uint32_t t = NewComponent(kTintFlashComponentVtable, sizeof(TintFlashComponent));
    memory::Ref<TintFlashComponent>(t).startTick = start;
    memory::Ref<TintFlashComponent>(t).kind = kind;
    return t;
  }
  // The amount added is 2.0 * 1.5 = 3. The count starts at 0, so the first addition comes on
  // update period + 1.
  uint32_t Param(int32_t endTick, int16_t period) {
    const uint32_t p = NewComponent(kParamComponentVtable, sizeof(ParamComponent));
    ParamComponent& r = memory::Ref<ParamComponent>(p);
    r.endTick = endTick, r.level = 2.0f, r.floatParam = 1.5f, r.count = 0, r.wordB = uint16_t(period);
    return p;
  }
  std::vector<PushMove> moves;
};

// The count reaches the duration on the first update, and the deletion comes before the move.
TEST_F(OwnerPushTintComponentsTest, APushOfDurationOneIsDeletedWithoutMovingItsOwner) {
  const uint32_t p = Push(1, 0);
  EXPECT_FALSE(Update(0x25891, p));
  EXPECT_EQ(deleted, std::vector<uint32_t>{p});
  EXPECT_TRUE(moves.empty());
}

TEST_F(OwnerPushTintComponentsTest, APushMovesItsOwnerForDurationLessOneUpdates) {
  const uint32_t p = Push(4, 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Update(0x25891, p));
  EXPECT_FALSE(Update(0x25891, p));
  EXPECT_EQ(deleted, std::vector<uint32_t>{p});
  ASSERT_EQ(moves.size(), 3u);
  for (const PushMove& m : moves) {
    EXPECT_EQ(m.object, owner);
    // The push must pass the address of its own velocity field at +0x20, not a copy.
    EXPECT_EQ(m.displacement, p + 0x20);
    ExpectVec(m.d, {8, -4, 2});
    EXPECT_EQ(m.third, 0.75f);
    EXPECT_EQ(m.flag, 1u);
    // The last two arguments are checked together: the OR is 0 only if both are.
    EXPECT_EQ(m.contact | m.quiet, 0u);
  }
}

// startVelocity has to be unchanged at the end, because each step is computed from it. Each update
// adds (-1.5, 1, -0.25), and the third ends one step short of the resting velocity.
TEST_F(OwnerPushTintComponentsTest, ADecayingPushRunsItsVelocityDownInEqualSteps) {
  memory::Ref<Vec3f>(0x2AFA3C) = {2, 0, 1};
  const uint32_t p = Push(4, 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Update(0x25891, p));
  // A quarter of (2, 0, 1) - (8, -4, 2) per update.
  ASSERT_EQ(moves.size(), 3u);
  ExpectVec(moves[0].d, {6.5f, -3.0f, 1.75f});
  ExpectVec(moves[1].d, {5.0f, -2.0f, 1.5f});
  ExpectVec(moves[2].d, {3.5f, -1.0f, 1.25f});
  ExpectVec(memory::Ref<PushComponent>(p).startVelocity, {8, -4, 2});
}

// A negative kind must be refused like one that is too large, since either would index outside the
// factor table. No colour may reach the owner before the deletion.
TEST_F(OwnerPushTintComponentsTest, ATintFlashOfAnUnknownKindIsDeletedAtOnce) {
  for (const int32_t kind : {3, -1, 0x7FFFFFFF}) {
    deleted.clear();
    const uint32_t t = Flash(100, kind);
    EXPECT_FALSE(Update(0x271DD, t)) << kind;
    EXPECT_EQ(deleted, std::vector<uint32_t>{t});
  }
  EXPECT_TRUE(args.empty());
}

// For kind 0 the factors 1, 2 and 3 give 20, 40 and 60, that is 0x14, 0x28 and 0x3C from the
// lowest byte up, under the fixed top byte 0x28. Kind 1 uses 3, 4, 1 and kind 2 uses 5, 6, 1.
TEST_F(OwnerPushTintComponentsTest, EachTintKindGrowsItsThreeChannelsWithTime) {
  struct Case {
    int32_t kind;
    uint32_t colour;
  };
  // 10 ticks at 2 per tick: 20 times each channel's factor.
  for (const Case& k : {Case{0, 0x283C2814}, Case{1, 0x2814503C}, Case{2, 0x28147864}}) {
    args.clear();
    const uint32_t t = Flash(100, k.kind);
    EXPECT_TRUE(Update(0x271DD, t));
    EXPECT_EQ(Words("render.12"), std::vector<uint32_t>{k.colour}) << k.kind;
  }
  EXPECT_TRUE(deleted.empty());
}

TEST_F(OwnerPushTintComponentsTest, ATintChannelPast255SpillsIntoTheNext) {
  PlantF32(0x1B4A20, 8.0f);
  const uint32_t t = Flash(90, 2);  // 20 ticks: 160; channels 800, 960, 160
  EXPECT_TRUE(Update(0x271DD, t));
  // In hex the channels are 0x320, 0x3C0 and 0xA0. Shifted by 0, 8 and 16 bits and ORed they give
  // 0xA3C320, with the 3 of each large channel landing in the byte above it.
  EXPECT_EQ(Words("render.12"), std::vector<uint32_t>{0x28A3C320});
  EXPECT_TRUE(deleted.empty());
}

// At start + ticks the component is still there; one tick later it is deleted, yet the update
// answers true both times.
TEST_F(OwnerPushTintComponentsTest, TintAndColourHoldEndByTheGameClockAndStillAnswerOne) {
  struct Case {
    uint32_t at;
    int32_t start, ticks;
  };
  for (const Case& k : {Case{0x271DD, 100, 20}, Case{0x272CB, 100, 4}}) {
    deleted.clear();
    // 36 bytes is the larger of the two record sizes, so one allocation serves both kinds.
    const uint32_t t = NewComponent(k.at == 0x271DD ? kTintFlashComponentVtable : kColourHoldComponentVtable, 36);
    memory::Store32(t + 0x0C, uint32_t(k.start));
    // This word is the tint's kind and the hold's first channel; 0 is valid for either.
    memory::Store32(t + 0x10, 0);
    PlantU32(kPushTintTestTick, uint32_t(k.start + k.ticks));
    EXPECT_TRUE(Update(k.at, t));
    EXPECT_TRUE(deleted.empty());
    PlantU32(kPushTintTestTick, uint32_t(k.start + k.ticks + 1));
    EXPECT_TRUE(Update(k.at, t));
    EXPECT_EQ(deleted, std::vector<uint32_t>{t});
  }
}

// Start tick 108 against the planted 110 keeps the hold inside its four ticks. Channel 0 must land
// in the lowest byte.
TEST_F(OwnerPushTintComponentsTest, AColourHoldPutsItsFourChannelsOnTheOwner) {
  const uint32_t h = NewComponent(kColourHoldComponentVtable, sizeof(ColourHoldComponent));
  ColourHoldComponent& r = memory::Ref<ColourHoldComponent>(h);
  r.startTick = 108, r.channel[0] = 0x11, r.channel[1] = 0x22, r.channel[2] = 0x33, r.channel[3] = 0x44;
  EXPECT_TRUE(Update(0x272CB, h));
  EXPECT_EQ(Words("render.12"), std::vector<uint32_t>{0x44332211});
}

// Period 0 adds on each of the eight updates; period 3 adds on the fourth and the eighth. The
// values rise by 3 from one write to the next, so each addition starts from the value written
// before.
TEST_F(OwnerPushTintComponentsTest, AParamAddsItsAmountOnceEveryPeriodPlusOneUpdates) {
  struct Case {
    int16_t period;
    std::vector<float> values;
  };
  // Value 10, amount 2 x 1.5 over eight updates.
  for (const Case& k : {Case{0, {13, 16, 19, 22, 25, 28, 31, 34}}, Case{3, {13, 16}}}) {
    args.clear();
    Obj(Obj(owner).value).current = 10.0;
    const uint32_t p = Param(0, k.period);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Update(0x275B0, p));
    EXPECT_EQ(Floats("value.10"), k.values) << k.period;
  }
  EXPECT_TRUE(deleted.empty());
}

// After three updates the next would add. The reset puts the count back to 0, so three more pass
// silently and the fourth adds.
TEST_F(OwnerPushTintComponentsTest, AResetRestartsTheParamsWait) {
  const uint32_t p = Param(0, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Update(0x275B0, p));
  EXPECT_EQ(memory::Ref<ParamComponent>(p).count, 3);
  // The second argument is arbitrary; it is there so that the stack check covers a callee that has
  // to pop it.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x275A8, p, 0x1234u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Ref<ParamComponent>(p).count, 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Update(0x275B0, p));
  EXPECT_TRUE(Floats("value.10").empty());
  EXPECT_TRUE(Update(0x275B0, p));
  EXPECT_EQ(Floats("value.10").size(), 1u);
}

// With the tick at 110, end ticks 110 and 109 end the component, 111 does not, and 0 means no
// limit. The mask 0xFF7FFFFF sets every low bit but 0x800000, to show that no other low bit ends
// it. A period of 5 keeps the single update from adding a value.
TEST_F(OwnerPushTintComponentsTest, AParamEndsWithItsOwnerOrAtItsEndTick) {
  struct Case {
    uint64_t mask;
    int32_t endTick;
    bool ends;
  };
  for (const Case& k : {Case{0x800000, 0, true}, Case{0, 110, true}, Case{0, 109, true}, Case{0, 111, false},
                        Case{0xFF7FFFFF, 0, false}}) {
    deleted.clear();
    Obj(owner).mask = k.mask;
    const uint32_t p = Param(k.endTick, 5);
    EXPECT_EQ(Update(0x275B0, p), !k.ends) << k.endTick;
    EXPECT_EQ(deleted, k.ends ? std::vector<uint32_t>{p} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace components
