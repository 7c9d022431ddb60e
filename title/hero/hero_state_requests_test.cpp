/*
 * Checks how a request for a hero state is accepted or refused. Every entry of the hero's state
 * table is an object whose allow slot is a fake, so the record shows which state was asked and
 * about what. Acceptance is read from the return value and from the pending state.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/hero_copy.h"
#include "title/hero/hero_character.h"

namespace hero {
namespace {

using guest::Thiscall;

// Each state's allow slot is a fake that records "<state> <asked>" and answers `allow`.
constexpr uint32_t kRequestsTestSlots = 0x0F2800;

class HeroStateRequestsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    for (uint32_t n = 0; n < kHeroStateCount; ++n) {
      const uint32_t object = Alloc(8);
      Hero(hero).stateTable[n] = object;
      const uint32_t slot = kRequestsTestSlots + 8 * n;
      PlantU32(object, MakeVtable({0, 0, 0, 0, slot}));
      Fake<Thiscall, uint32_t(uint32_t, int32_t)>(slot, [=, this](uint32_t self, int32_t wanted) {
        EXPECT_EQ(self, object);
        asked.push_back(std::to_string(n) + " " + std::to_string(wanted));
        // Only the low byte of the answer counts: the refusal is nonzero as a whole word, so a
        // test of all 32 bits would accept it.
        return allow ? 0xFFFFFF01u : 0xFFFFFF00u;
      });
    }
    // Current and previous differ, so the record tells them apart.
    H().currentState = 8;
    H().previousState = 6;
    H().pendingState = kNoState;
  }
  HeroCharacter& H() { return Hero(hero); }
  uint32_t Request(int32_t state) { return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, hero, state); }
  uint32_t hero = 0;
  bool allow = true;
  std::vector<std::string> asked;
};

TEST_F(HeroStateRequestsTest, TheCurrentStateDecidesAndTheLastAcceptedWins) {
  EXPECT_EQ(Request(3), 1u);
  EXPECT_EQ(H().pendingState, 3);
  EXPECT_EQ(Request(8), 1u);  // the current state is asked like any other
  EXPECT_EQ(H().pendingState, 8);
  allow = false;
  EXPECT_EQ(Request(5), 0u);
  EXPECT_EQ(H().pendingState, 8);
  EXPECT_EQ(asked, (std::vector<std::string>{"8 3", "8 8", "8 5"}));
}

TEST_F(HeroStateRequestsTest, MinusTwoAsksForThePreviousState) {
  EXPECT_EQ(Request(kPreviousStateRequest), 1u);
  EXPECT_EQ(H().pendingState, 6);
  // The request is resolved to state 6 before the current state is asked; it never sees the -2.
  EXPECT_EQ(asked, std::vector<std::string>{"8 6"});
}

TEST_F(HeroStateRequestsTest, PreviousStateBeforeAnyChangeIsRefusedAndKeepsTheWaitingRequest) {
  H().previousState = kNoState;
  H().pendingState = 4;
  EXPECT_EQ(Request(kPreviousStateRequest), 0u);
  EXPECT_EQ(H().pendingState, 4);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(LogContains("previous state"));
}

}  // namespace
}  // namespace hero
