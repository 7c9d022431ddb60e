/*
 * Runs the enter, update and exit routines of the hit reaction, get-up and hover pose against
 * faked callees, and compares the ordered text log that each run leaves in `calls`. The fixture's
 * fakes append one entry per call, arguments included, so both the sequence and the values are
 * pinned. A test plants animations and state fields, sets the tick, runs a routine by its address,
 * and then checks the log, the stored end tick and the bytes the routine changed. Each expected
 * log covers just the latest run.
 */
#include "title/hero/hero_reaction_states.h"

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroReactionStatesTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 1;
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) {
      Log("voice " + std::to_string(p) + " " + std::to_string(code));
    });
    Fake<Thiscall, void(uint32_t)>(0x84DCB, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("drop");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [this](uint32_t h, uint32_t w) {
      EXPECT_EQ(h, hero);
      Log("release " + std::to_string(w));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [this](uint32_t h, int32_t m) {
      EXPECT_EQ(h, hero);
      Log("carry " + std::to_string(m));
    });
    // The answer is read from the member at call time, so a test can change it between runs
    // without installing the fake again.
    Fake<Cdecl, int32_t(int32_t)>(0x140460, [this](int32_t p) {
      EXPECT_EQ(p, 1);
      return platformAnswer;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, float, float)>(0x892B6, [this](uint32_t s, uint32_t, float a, float b) {
      EXPECT_EQ(s, hero + 1476);
      Log("buttons " + F(a) + " " + F(b));
    });
    Fake<Thiscall, void(uint32_t)>(0x7F45C, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("envelope off");
    });
    // FadesTheTopTrack expects this 0.375 at offset 20 of the faded track.
    PlantF32(0x1B59AC, 0.375f);
    PlantF32(0x1B47F8, 0.5f);
  }
  // The state block keeps its end tick at offset 12. The expected sums of 100 plus the animation
  // length show that entry happens at tick 100.
  int32_t EndTick(int32_t n) { return int32_t(memory::Load32(State(n) + 12)); }
  int32_t platformAnswer = 1;
};

// Hover mode outranks the previous state: with it set, previous states 15 and 0 both play entry
// 73. Without it, 15 selects entry 6 and 3 selects entry 8. The three lengths differ, so the end
// tick also proves which animation was measured.
TEST_F(HeroReactionStatesTest, HitReactionPicksItsAnimation) {
  Animation(73, 20), Animation(6, 21), Animation(8, 22);
  struct Case {
    uint8_t hover;
    int32_t previous;
    const char* play;
    int32_t frames;
  };
  const Case cases[] = {{1, 15, "play e73 0.125 0.125 802", 20}, {1, 0, "play e73 0.125 0.125 802", 20},
                        {0, 15, "play e6 0.125 0.125 802", 21},  {0, 3, "play e8 0.125 0.125 802", 22}};
  for (const Case& k : cases) {
    H().hoverMode = k.hover;
    H().previousState = k.previous;
    // Cleared before each run, so the 1 checked below must come from that run.
    PlantU8(0x316AC7, 0);
    Run(kHitReactionEnterAt, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"voice 1 17", "drop", "release 0", "carry 0", k.play}));
    EXPECT_EQ(EndTick(2), 100 + k.frames);
    EXPECT_EQ(memory::Load8(0x316AC7), 1);
  }
  // Without the animation the hero goes straight back.
  memory::Store32(table + 8 * 8 + 4, 0);
  platformAnswer = 0;
  PlantU8(0x316AC7, 0);
  // The last case left hoverMode at 0, so previous state 11 selects entry 8, whose pointer was
  // just cleared.
  H().previousState = 11;
  Run(kHitReactionEnterAt, 2);
  EXPECT_EQ(calls.back(), "request 11");
  EXPECT_FALSE(CalledPrefix("play"));
  EXPECT_EQ(memory::Load8(0x316AC7), 0);
}

TEST_F(HeroReactionStatesTest, HitReactionFadesTheTopTrack) {
  Animation(8, 10);
  for (const int8_t count : {int8_t(4), int8_t(6)}) {
    PlantU8(hero + 168, uint8_t(count));
    for (int k = 0; k < 6; ++k) {
      PlantF32(HeroTrackField(k, 16), 2.0f);
      PlantF32(HeroTrackField(k, 20), 9.0f);
    }
    Run(kHitReactionEnterAt, 2);
    const int top = count - 1;
    EXPECT_EQ(memory::LoadF32(HeroTrackField(top, 20)), count > 4 ? 0.375f : 9.0f) << int(count);
    EXPECT_EQ(memory::LoadF32(HeroTrackField(top, 16)), count > 4 ? 1.0f : 2.0f) << int(count);
  }
  // A weight already below 1.0 stays.
  PlantF32(HeroTrackField(5, 16), 0.5f);
  // The count is still 6 from the loop's last pass, so track 5 is the top track again.
  Run(kHitReactionEnterAt, 2);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(5, 16)), 0.5f);
}

// With the end tick at 110, tick 108 only animates and 109 already makes the request. Previous
// states 3, 4 and 5 are replaced by 0, while 9 and 15 are requested as they are.
TEST_F(HeroReactionStatesTest, HitReactionReturnsOneTickEarly) {
  const uint32_t pad = Pad();
  memory::Store32(State(2) + 12, 110);
  struct Case {
    int32_t tick, previous;
    const char* request;
  };
  const Case cases[] = {{108, 9, nullptr}, {109, 9, "request 9"}, {109, 3, "request 0"}, {120, 4, "request 0"},
                        {109, 5, "request 0"}, {109, 15, "request 15"}};
  for (const Case& k : cases) {
    Tick(k.tick);
    H().previousState = k.previous;
    RunWith(kHitReactionUpdateAt, 2, pad);
    std::vector<std::string> expected{"animate 1"};
    if (k.request) expected.push_back(k.request);
    EXPECT_EQ(calls, expected) << k.tick << " " << k.previous;
  }
}

// Unlike the hit reaction, the get-up waits for the full end tick: 100 + 30 = 130, so 129 still
// only animates.
TEST_F(HeroReactionStatesTest, GetUp) {
  Animation(14, 30);
  // This is kGetUpEntryField: the entry number must be in place before Enter runs, because Enter
  // reads it to choose the animation.
  memory::Store32(State(5) + 16, 14);
  Run(kGetUpEnterAt, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"play e14 0.125 0.125 802", "velocity 0 0 0", "vertical -0.5"}));
  EXPECT_EQ(EndTick(5), 130);
  const uint32_t pad = Pad();
  Tick(129);
  RunWith(kGetUpUpdateAt, 5, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"animate 1"}));
  Tick(130);
  RunWith(kGetUpUpdateAt, 5, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"animate 1", "request 0"}));
  // A missing get-up animation plays nothing and stands the hero up.
  memory::Store32(State(5) + 16, 15);
  Run(kGetUpEnterAt, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0"}));
}

TEST_F(HeroReactionStatesTest, HoverPose) {
  Animation(72, 40), Animation(66, 12);
  Run(kHoverPoseEnterAt, 9);
  EXPECT_EQ(calls, (std::vector<std::string>{"push e72 0.125 806"}));
  EXPECT_EQ(EndTick(9), 140);
  // Two ticks before the end the hover animation comes back, and nothing else happens.
  const uint32_t pushed = Pad(0.6f, 0.8f);
  // The end tick is 140, so 138 is two ticks before it. The stick is pushed to length 1.0 here,
  // yet neither a move nor a request is expected.
  Tick(138);
  RunWith(kHoverPoseUpdateAt, 9, pushed);
  EXPECT_EQ(calls, (std::vector<std::string>{"detach -1", "push e66 0.125 802"}));
  EXPECT_EQ(Name(memory::Load32(hero + 172)), "e66");
  EXPECT_EQ(Name(memory::Load32(hero + 204)), "e66");
  // The animation's done bit hands the hero back to hovering.
  Tick(120);
  // 0x81 sets the done bit and a neighbouring bit. The 0x01 expected afterwards shows that just
  // the done bit is cleared.
  PlantU8(hero + 170, 0x81);
  RunWith(kHoverPoseUpdateAt, 9, pushed);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 8"}));
  EXPECT_EQ(memory::Load8(hero + 170), 0x01);
  // Otherwise it moves, answers state 8's buttons and leaves when the stick passes 0.5.
  const uint32_t still = Pad(0.5f, 0.0f);  // exactly the limit
  RunWith(kHoverPoseUpdateAt, 9, still);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "buttons 0 0"}));
  // The tick is still 120, well before 138, so the switch to entry 66 is caused by the stick
  // alone. The move and the buttons still come before it.
  RunWith(kHoverPoseUpdateAt, 9, pushed);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "buttons 0 0", "detach -1", "push e66 0.125 802",
                                             "request 8"}));
}

// Pending state 8 must leave hover mode and the vertical step alone, because the hero goes on
// hovering. Pending state 10 resets both and stops the envelope.
TEST_F(HeroReactionStatesTest, HoverPoseExitOnlyIntoTheDive) {
  H().hoverMode = 1;
  H().pendingState = 8;
  Run(kHoverPoseExitAt, 9);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(H().hoverMode, 1);
  H().pendingState = 10;
  Run(kHoverPoseExitAt, 9);
  EXPECT_EQ(calls, (std::vector<std::string>{"vertical -0.5", "envelope off"}));
  EXPECT_EQ(H().hoverMode, 0);
}

}  // namespace
}  // namespace hero
