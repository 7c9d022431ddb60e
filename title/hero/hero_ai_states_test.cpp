/*
 * Runs the computer partner's state routines through their guest addresses and checks both the
 * memory they leave and the calls they make. The fixture plants a controller and a hero whose
 * method tables point at fakes, and many fakes append a line to one shared log. Comparing the
 * whole log checks the order of calls and also that nothing else was logged. The fakes read
 * fixture members when they are called, so a test steers the next call by changing a member first.
 * A derived fixture adds what the default state's update needs.
 */
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"

namespace hero {
namespace {

using guest::Thiscall;

// Made-up addresses that are planted in method tables and then answered by fakes; they must not
// clash with one another or with a real entry.
constexpr uint32_t kStatesTestHolder = 0x0F4500;
constexpr uint32_t kStatesTestHolds = 0x0F4510;
constexpr uint32_t kStatesTestEnter = 0x0F4520;
constexpr uint32_t kStatesTestExit = 0x0F4530;
constexpr uint32_t kStatesTestUpdate = 0x0F4540;
constexpr uint32_t kStatesTestTarget = 0x0F4550;
constexpr uint32_t kStatesTestMotion = 0x0F4560;
constexpr uint32_t kStatesTestVertical = 0x0F4570;

class HeroAiStatesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Fields are reached by raw offset, so the blocks must be large enough; byte 1444 of the hero
    // is among those the tests touch.
    controller = Alloc(500);
    hero = Alloc(2048);
    // The hero's highest slot in use is 47, hence 48 entries. The unfilled ones stay zero until a
    // test or the derived fixture supplies them.
    std::vector<uint32_t> slots(48, 0);
    slots[34] = kStatesTestMotion;
    slots[36] = kStatesTestHolder;
    const uint32_t vt = Alloc(4 * 48);
    for (uint32_t k = 0; k < 48; ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    // The controller's slot 7 hands out the target.
    PlantU32(controller, MakeVtable({0, 0, 0, 0, 0, 0, 0, kStatesTestTarget}));
    const uint32_t stateVt = MakeVtable({kStatesTestEnter, kStatesTestExit, kStatesTestUpdate});
    // Both embedded states share one table. The fakes log the distance from the hero, so 1216
    // marks the melee state and 1336 the knock-back state.
    PlantU32(hero + 1216, stateVt), PlantU32(hero + 1336, stateVt);
    // The default, attack and knock-back states lie inside the controller at these offsets, and
    // the shared words lead each one back to the hero and the controller.
    for (uint32_t s : {4u, 36u, 76u}) {
      AiStateWords& w = memory::Ref<AiStateWords>(controller + s);
      w.owner = hero, w.controller = controller, w.blackboard = controller + 144;
    }
    holder = Alloc(16);
    PlantU32(holder, MakeVtable({0, 0, 0, 0, 0, 0, kStatesTestHolds}));
    motion = Alloc(16);
    PlantU32(motion, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, kStatesTestVertical}));
    Fake<Thiscall, uint32_t(uint32_t)>(kStatesTestHolder, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return holder;
    });
    Fake<Thiscall, bool(uint32_t)>(kStatesTestHolds, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return holds;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kStatesTestMotion, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return motion;
    });
    Fake<Thiscall, void(uint32_t, float)>(kStatesTestVertical, [this](uint32_t m, float v) {
      EXPECT_EQ(m, motion);
      L("vertical " + std::to_string(v));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kStatesTestTarget, [this](uint32_t o) {
      EXPECT_EQ(o, controller);
      return target;
    });
    Fake<Thiscall, void(uint32_t)>(kStatesTestEnter, [this](uint32_t s) { L("enter " + std::to_string(s - hero)); });
    Fake<Thiscall, void(uint32_t)>(kStatesTestExit, [this](uint32_t s) { L("exit " + std::to_string(s - hero)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kStatesTestUpdate, [this](uint32_t s, uint32_t pad) {
      L("update " + std::to_string(s - hero) + " " + std::to_string(pad));
    });
    Fake<Thiscall, void(uint32_t, int32_t, uint8_t)>(0x86053, [this](uint32_t s, int32_t kind, uint8_t request) {
      EXPECT_EQ(s, hero + 1216);
      L("begin " + std::to_string(kind) + " " + std::to_string(request));
    });
    // Hands out the listed draws in order. A draw beyond the list fails the test, which pins down
    // how many a routine may take.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      EXPECT_FALSE(draws.empty());
      const float v = draws.empty() ? 0.0f : draws.front();
      if (!draws.empty()) draws.erase(draws.begin());
      return v;
    });
    // Logs the mode without storing it, so the controller's mode field stays at whatever the test
    // wrote.
    Fake<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, [this](uint32_t s, int32_t m) {
      EXPECT_EQ(s, controller);
      L("mode " + std::to_string(m));
    });
    // The first chance is 0.3 for a random combo, then 0.6 for one of the two plans chosen by a
    // third draw. The last constant scales 16 random bits to a fraction below 1.
    PlantF32(0x1B49DC, 0.3f);
    PlantF32(0x1B4F08, 0.6f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4954, 1.0f / 65536.0f);
  }
  void L(const std::string& s) { calls.push_back(s); }
  // The attack state starts at 36 and keeps its combo word another 36 bytes in.
  uint16_t& Combo() { return memory::Ref<uint16_t>(controller + 36 + 36); }
  int32_t Next() { return Call<Thiscall, int32_t(uint32_t)>(0x92713, controller + 36); }
  uint32_t controller = 0, hero = 0, holder = 0, motion = 0, target = 0;
  bool holds = false, command = false;
  uint64_t targetMask = 0;
  std::vector<float> draws;
  std::vector<std::string> calls;
};

TEST_F(HeroAiStatesTest, ComboInputs) {
  // Four inputs with pattern 1001. The high byte and bit 7 lie outside the plan and are there to
  // prove that they survive.
  Combo() = 0xAB00 | 0x80 | (4 << 4) | 0x9;
  std::vector<int32_t> kinds;
  // The fifth call meets an empty plan and must return 0.
  for (int k = 0; k < 5; ++k) kinds.push_back(Next());
  EXPECT_EQ(kinds, (std::vector<int32_t>{2, 1, 1, 2, 0}));
  // Count and pattern have run down to zero, and the empty call has not borrowed from the bits
  // above.
  EXPECT_EQ(Combo(), 0xAB80);
  // While an object is held every input takes the carry's kind.
  holds = true;
  for (const auto& [carry, kind] : {std::pair{1, 7}, std::pair{4, 6}, std::pair{2, 2}}) {
    Hero(hero).carryMode = carry;
    // The pattern alone would give kind 2, so 7 and 6 must come from the carry mode. Carry mode 2
    // has no override and keeps the 2.
    Combo() = (2 << 4) | 0x1;
    EXPECT_EQ(Next(), kind) << carry;
    // The overridden input still used up one count and one pattern bit.
    EXPECT_EQ(Combo(), 1 << 4);
  }
}

TEST_F(HeroAiStatesTest, AttackEnterPlansACombo) {
  // Lists the draws to hand out, the plan they lead to before its first input is taken, and the
  // kind of that input.
  struct Case {
    std::vector<float> draws;
    uint16_t bits;
    int32_t firstKind;
  };
  // 0.5 is not below 0.3, so no random combo is chosen. Then 0.7 misses 0.6 and gives 0x49, while
  // 0.2 passes it; a third draw of 0.9 gives 0x4C and one of 0.1 gives 0x32.
  for (const Case& k : {Case{{0.5f, 0.7f}, 0x49, 2}, Case{{0.5f, 0.2f, 0.9f}, 0x4C, 1},
                        Case{{0.5f, 0.2f, 0.1f}, 0x32, 1}}) {
    calls.clear();
    draws = k.draws;
    AiController(controller).powerBudget = 20;
    // The low seven bits are dirty, so enter must clear them before planning, while the high byte
    // has to stay.
    Combo() = 0xFF00 | 0x7F;
    memory::StoreF32(controller + 36 + 28, 5.0f);
    Call<Thiscall, void(uint32_t)>(0x92799, controller + 36);
    // Together with the fake's own check this proves that exactly the listed draws were taken.
    EXPECT_TRUE(draws.empty());
    const uint16_t inputs = (k.bits >> 4) & 7;
    // The whole plan is charged, including the input already begun: 0x49 leaves 16 of 20.
    EXPECT_EQ(AiController(controller).powerBudget, 20 - inputs);
    // Enter has taken one input, so 0x49 shows up as 0x34 under the preserved high byte.
    EXPECT_EQ(Combo(), uint16_t(0xFF00 | ((inputs - 1) << 4) | ((k.bits & 0xF) >> 1)));
    EXPECT_EQ(memory::LoadF32(controller + 36 + 28), 0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin " + std::to_string(k.firstKind) + " 0", "enter 1216"}));
  }
  // A random combo: (x >> 16) mod 3 + 1 inputs, each set by its own draw.
  for (const uint32_t seed : {0x10000u, 0x40000u}) {
    // Seeds the generator that sets the count. The per-input draws come from the separate float
    // fake.
    memory::Store32(0x2AFA28, seed);
    const uint32_t x = seed * 1664525u + 1013904223u;
    // For the first seed the upper half is 41595, which divides by 3 and gives one input. For the
    // second it is 54434, with remainder 2 and so three inputs.
    const uint32_t inputs = (x >> 16) % 3 + 1;  // 1, then 3
    draws = {0.1f, 0.9f, 0.7f, 0.2f};  // inputs above 0.5 set their bit: 0b011
    // One draw of 0.1 picks the random branch and one more follows per input; trimming the list
    // makes a surplus draw fail.
    draws.resize(1 + inputs);
    Combo() = 0;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x92799, controller + 36);
    EXPECT_EQ(memory::Load32(0x2AFA28), x);
    // The count was lowered when the first input was taken, hence the 1 added back.
    EXPECT_EQ(((Combo() >> 4) & 7) + 1, inputs);
    // With three inputs the pattern 011 has been shifted once, leaving 01; with a single input
    // nothing remains.
    EXPECT_EQ(Combo() & 0xF, inputs == 3 ? 0b01 : 0) << "the first input taken";
    EXPECT_EQ(calls, (std::vector<std::string>{"begin 2 0", "enter 1216"}));
  }
}

TEST_F(HeroAiStatesTest, KnockbackRollsOnceAfterTick11) {
  const uint32_t s = controller + 76;
  // This word is the game tick, which enter records as the start of the knock-back.
  memory::Store32(0x2AFD58, 100);
  memory::Store32(0x2AFA28, 0);  // the draw is (1013904223 >> 16) / 65536, about 0.236
  Call<Thiscall, void(uint32_t)>(0x928D8, s);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter 1336"}));
  calls.clear();
  // Fourteen updates. At tick 111 the difference is 11, which is not yet enough; tick 112 rolls.
  for (int32_t t = 100; t <= 113; ++t) {
    memory::Store32(0x2AFD58, uint32_t(t));
    Call<Thiscall, void(uint32_t, uint32_t)>(0x928FF, s, 0x55);
  }
  // With the line inserted at the front this makes twelve plain updates for ticks 100 to 111. The
  // mode line then precedes the update of tick 112, since the roll comes before the
  // melee-independent knock-back step.
  std::vector<std::string> expected(11, "update 1336 85");
  expected.push_back("mode 6");
  expected.push_back("update 1336 85");
  expected.push_back("update 1336 85");
  expected.insert(expected.begin(), {"update 1336 85"});
  EXPECT_EQ(calls, expected);
  // One generator step from 0 shows that tick 113 did not draw again.
  EXPECT_EQ(memory::Load32(0x2AFA28), 1013904223u);
  // A failed roll is not rolled again either.
  calls.clear();
  // The second draw comes to about 0.279. It would pass the earlier chance of 0.3, so the chance
  // is lowered to make it fail.
  PlantF32(0x1B49DC, 0.1f);
  memory::Store32(0x2AFD58, 200);
  Call<Thiscall, void(uint32_t)>(0x928D8, s);
  // Twelve ticks after the new entry, the earliest moment for a roll. Entering again has cleared
  // the marker, or there would be no second draw.
  memory::Store32(0x2AFD58, 212);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x928FF, s, 0x55);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x928FF, s, 0x55);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter 1336", "update 1336 85", "update 1336 85"}));
  // Two updates advanced the generator just once, so the failed roll was marked as done.
  EXPECT_EQ(memory::Load32(0x2AFA28), 1013904223u * 1664525u + 1013904223u);
  Call<Thiscall, void(uint32_t)>(0x928F1, s);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter 1336", "update 1336 85", "update 1336 85", "exit 1336"}));
}

TEST_F(HeroAiStatesTest, AttackUpdateFeedsTheMeleeState) {
  const uint32_t s = controller + 36;
  const uint32_t t = Alloc(128);
  PlantU32(t, MakeVtable({0, kStatesTestMotion}));
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
    EXPECT_EQ(o, target);
    return targetMask;
  });
  Fake<Thiscall, bool(uint32_t)>(kAiHasCommandAt, [this](uint32_t o) {
    EXPECT_EQ(o, controller);
    return command;
  });
  std::vector<uint32_t> slots(48, 0);
  slots[34] = kStatesTestMotion, slots[36] = kStatesTestHolder, slots[47] = 0x0F4580;
  // The fixture's hero table has no turn slot, so this test gives the hero a new table with slot
  // 47 filled.
  const uint32_t vt = Alloc(4 * 48);
  for (uint32_t k = 0; k < 48; ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(hero, vt);
  Fake<Thiscall, void(uint32_t, int32_t, float, float, float)>(
      0x0F4580, [this](uint32_t o, int32_t k, float x, float y, float z) {
        EXPECT_EQ(o, hero);
        L("turn " + std::to_string(k) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
          std::to_string(int(z)));
      });
  // Gives the target a position slot that returns the address of its coordinates at offset 56.
  PlantU32(t, MakeVtable({0, 0x0F4590}));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F4590, [t](uint32_t o) {
    EXPECT_EQ(o, t);
    return t + 56;
  });
  PlantF32(t + 56, 12.0f), PlantF32(t + 60, 13.0f), PlantF32(t + 64, 14.0f);
  target = t;
  // Two inputs with pattern 10, so kind 1 comes first and kind 2 would follow.
  Combo() = (2 << 4) | 0x2;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x9283F, s, 0x77);
  EXPECT_EQ(memory::Load8(hero + 1276), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"turn 0 12 13 14", "update 1216 119"}));
  Call<Thiscall, void(uint32_t, uint32_t)>(0x9283F, s, 0x77);  // the buffered input is still waiting
  // One input was used over two updates: the second found the buffer occupied and left the plan
  // alone.
  EXPECT_EQ(Combo(), (1 << 4) | 0x1);
  memory::Store8(hero + 1276, 0);
  // The buffer is free and an input remains, so the pending command is what keeps the buffer at 0.
  command = true;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x9283F, s, 0x77);
  EXPECT_EQ(memory::Load8(hero + 1276), 0);
  command = false;
  // Two bits of the high word and one of the low word each mark the target as gone. A waiting
  // input of 2 has to be discarded every time.
  for (uint64_t mask : {uint64_t(0x4) << 32, uint64_t(0x8) << 32, uint64_t(0x800000)}) {
    memory::Store8(hero + 1276, 2);
    targetMask = mask;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x9283F, s, 0x77);
    EXPECT_EQ(memory::Load8(hero + 1276), 0);
  }
  // Neither the command nor the gone target used up the last planned input.
  EXPECT_EQ(Combo(), (1 << 4) | 0x1);
}

TEST_F(HeroAiStatesTest, DefaultStateAllowsAndHovers) {
  const uint32_t s = controller + 4;
  // With the forbid byte at zero the numbers 0 to 18 are all allowed.
  for (int32_t st = 0; st < 19; ++st) {
    EXPECT_TRUE((Call<Thiscall, bool(uint32_t, int32_t)>(0x92C08, s, st))) << st;
  }
  // Sets the byte that forbids jumping; state 6, the jump, is then refused while its neighbour 7
  // stays allowed.
  PlantU8(hero + 983, 1);
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, int32_t)>(0x92C08, s, 6)));
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, int32_t)>(0x92C08, s, 7)));
  // Entered as state 8: the hero hovers; leaving for state 1 keeps it hovering.
  PlantF32(0x1DE2A4, -10.0f), PlantF32(0x1BD468, 0.5f), PlantF32(0x1BD248, 0.25f);
  Hero(hero).currentState = 8;
  // Enter copies controller mode 2 into the sub-mode, which is checked below at offset 28 of the
  // state.
  AiController(controller).mode = 2;
  Call<Thiscall, void(uint32_t)>(0x92967, s);
  EXPECT_EQ(Hero(hero).hoverMode, 1);
  EXPECT_EQ(memory::Load32(s + 28), 2u);
  // Gravity -10 times the hover factor 0.5.
  EXPECT_EQ(calls, (std::vector<std::string>{"vertical -5.000000"}));
  // These follow-up states keep the hover. A restored vertical step would add a line to the log,
  // which the final comparison would reveal.
  for (int32_t next : {1, 2, 9, 15, 17}) {
    Hero(hero).pendingState = next;
    Call<Thiscall, void(uint32_t)>(0x92A7A, s);
    EXPECT_EQ(Hero(hero).hoverMode, 1) << next;
  }
  Hero(hero).pendingState = 0;
  Call<Thiscall, void(uint32_t)>(0x92A7A, s);
  EXPECT_EQ(Hero(hero).hoverMode, 0);
  // A single extra line, -10 times the normal factor 0.25, comes from leaving for state 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"vertical -5.000000", "vertical -2.500000"}));
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

constexpr uint32_t kDefaultTestPosition = 0x0F4900;
constexpr uint32_t kDefaultTestHeight = 0x0F4910;

class HeroAiDefaultStateTest : public HeroAiStatesTest {
 protected:
  void SetUp() override {
    HeroAiStatesTest::SetUp();
    // Adds to the table the base fixture planted: byte 4 is slot 1 for the position, and byte 28
    // is slot 7 for the height.
    PlantU32(memory::Load32(hero) + 4, kDefaultTestPosition);
    PlantU32(memory::Load32(hero) + 28, kDefaultTestHeight);
    // Works for any object, so a test places one by planting floats at offsets 56, 60 and 64.
    Fake<Thiscall, uint32_t(uint32_t)>(kDefaultTestPosition, [](uint32_t o) { return o + 56; });
    Fake<Thiscall, float(uint32_t)>(kDefaultTestHeight, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 2.0f;
    });
    // Reading a command clears it, so each one that a test sets affects a single update.
    Fake<Thiscall, int32_t(uint32_t)>(kAiConsumeCommandAt, [this](uint32_t o) {
      EXPECT_EQ(o, controller);
      const int32_t c = command;
      command = 0;
      return c;
    });
    Fake<Thiscall, bool(uint32_t)>(0x9206F, [this](uint32_t o) {
      EXPECT_EQ(o, controller);
      L("engage");
      return engage;
    });
    Fake<Thiscall, bool(uint32_t)>(0x90E7C, [this](uint32_t o) {
      EXPECT_EQ(o, controller);
      return inRange;
    });
    Fake<Thiscall, void(uint32_t)>(0x91E13, [this](uint32_t o) { L(o == controller ? "execute" : "execute ?"); });
    Fake<guest::Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [this](uint32_t p, float margin) {
      EXPECT_EQ(p, hero + 56);  // the hero's position
      EXPECT_EQ(margin, 0.0f);
      return outside;
    });
    Fake<Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(0x80178, [this](uint32_t o, int32_t m, uint32_t pad, uint32_t v) {
      EXPECT_EQ(o, hero);
      L("move " + std::to_string(m) + " " + std::to_string(pad) + " " + std::to_string(v));
      return uint16_t(0);
    });
    Fake<Thiscall, uint16_t(uint32_t, float)>(0x7DDC8, [this](uint32_t o, float dt) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(dt, 1.0f);
      return events;
    });
    // Turns the raw word back into a float, which checks that the caller passed the bits and not a
    // converted number.
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x82C75, [this](uint32_t o, uint32_t word, float speed) {
      EXPECT_EQ(o, hero);
      float length;
      std::memcpy(&length, &word, 4);
      L("throw " + std::to_string(length).substr(0, 4) + " " + std::to_string(speed).substr(0, 3));
    });
    // A request is logged but changes no state, so the hero's fields remain under the test's
    // control.
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t o, int32_t s) {
      EXPECT_EQ(o, hero);
      L("request " + std::to_string(s));
      return 1u;
    });
    // With the nearDistance of 4 below, following starts beyond a gap of 5 and can end at 3.
    PlantF32(0x1B3E48, 1.0f);
    PlantU32(0x2AFD54, 0x5E7E1);  // the level structure
    AiController(controller).nearDistance = 4.0f;
    AiController(controller).hero = hero;
  }
  // 0x66 appears as 102 in the log. It is no readable pad, and the throwing branch reads through
  // the pad, so that test passes one of its own.
  void Update() { Call<Thiscall, void(uint32_t, uint32_t)>(0x92E95, controller + 4, 0x66); }
  int32_t& Sub() { return memory::Ref<int32_t>(controller + 4 + 28); }
  float& FollowGap() { return memory::Ref<float>(controller + 144 + 80); }
  // Hides the base fixture's bool of the same name; here it holds the number of a command.
  int32_t command = 0;
  bool engage = false, inRange = false;
  uint32_t outside = 0;
  uint16_t events = 0;
  float floorPatch = 0.0f;
};

TEST_F(HeroAiDefaultStateTest, FreeHeroFollowsOrEngages) {
  FollowGap() = 5.5f;  // 4 + 1 < 5.5: too far from the follow point
  Update();
  EXPECT_EQ(Sub(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode 1", "move 0 102 0"}));
  calls.clear();
  Sub() = 0;
  FollowGap() = 5.0f;  // at 4 + 1: still near enough
  Update();
  // The logged engage attempt was refused, so the hero stays free but still moves.
  EXPECT_EQ(calls, (std::vector<std::string>{"engage", "move 0 102 0"}));
  EXPECT_EQ(Sub(), 0);
  calls.clear();
  // The gap is still 5.0, so being outside the view must be what starts the follow.
  outside = 1;
  Update();
  EXPECT_EQ(Sub(), 1);
  calls.clear();
  outside = 0, Sub() = 0, engage = true;
  Update();
  // Engaging from the free sub-mode goes on to the move in the same update.
  EXPECT_EQ(calls, (std::vector<std::string>{"engage", "mode 2", "move 0 102 0"}));
  EXPECT_EQ(Sub(), 2);
}

TEST_F(HeroAiDefaultStateTest, EngageExecutesInRange) {
  target = Alloc(128);
  Sub() = 2, inRange = true;
  Update();
  // The missing move line shows that the update returned right after the action.
  EXPECT_EQ(calls, (std::vector<std::string>{"execute"}));
  EXPECT_EQ(Sub(), 0);
  // The controller gave up meanwhile: back to free, no move this step.
  calls.clear();
  Sub() = 2, inRange = false;
  AiController(controller).mode = 0;
  Update();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Sub(), 0);
  // No target any more: act if in range, then free.
  target = 0, Sub() = 2, inRange = true;
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"execute", "mode 0", "move 0 102 0"}));
  EXPECT_EQ(Sub(), 0);
}

TEST_F(HeroAiDefaultStateTest, CommandsAndRoutes) {
  command = 3;
  // A nonzero mode keeps the route sub-mode alive within the very update that sets it.
  AiController(controller).mode = 4;
  Update();
  EXPECT_EQ(Sub(), 3);
  AiController(controller).mode = 0;
  Update();
  EXPECT_EQ(Sub(), 0);
  calls.clear();
  command = 1;  // any other command: straight to the move
  // A gap of 50 would start a follow if the decisions ran, so the unchanged sub-mode proves that
  // they were skipped.
  FollowGap() = 50.0f;
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 102 0"}));
  EXPECT_EQ(Sub(), 0);
  calls.clear();
  Hero(hero).carryMode = 4;  // carrying moves in mode 6
  command = 1;
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"move 6 102 0"}));
}

TEST_F(HeroAiDefaultStateTest, ThrowingAndHoverUpkeep) {
  Hero(hero).carryMode = 2;
  // Starts at a value the routine does not write, so the final 0 must come from the end event.
  Hero(hero).requestedCarryMode = -1;
  const uint32_t pad = Alloc(56);
  PlantF32(pad + 24, 0.3f), PlantF32(pad + 28, 0.4f);
  // Action and end in one update: the throw and the return to sub-state 0 both have to happen.
  events = 0x30;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x92E95, controller + 4, pad);
  // The vector 0.3, 0.4 has length 0.5, and the move in mode 5 precedes the throw.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 " + std::to_string(pad) + " 0", "throw 0.50 0.0"}));
  EXPECT_EQ(Hero(hero).requestedCarryMode, 0);
  // A hovering hero that cannot hover drops into a dive near the ground, on odd ticks.
  calls.clear();
  Hero(hero).carryMode = 0;
  Hero(hero).hoverMode = 1;
  // 0.9 above ground at 0.6, against a limit of 1 from half the hero's height of 2.
  PlantF32(hero + 64, 1.5f);
  Fake<guest::Cdecl, double(uint32_t, uint32_t)>(0x79371, [this](uint32_t level, uint32_t o) {
    EXPECT_EQ(level, 0x5E7E1u);
    EXPECT_EQ(o, hero);
    return 0.6;
  });
  Fake<Thiscall, void(uint32_t)>(0x7F2A8, [this](uint32_t o) { L(o == hero ? "ground" : "ground ?"); });
  memory::Store32(0x2AFD58, 5);
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"request 10"}));
  calls.clear();
  // The position is unchanged, but an even tick refreshes the ground height in place of the dive
  // test, so the update runs through to the move.
  memory::Store32(0x2AFD58, 6);
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"ground", "engage", "move 0 102 0"}));
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

constexpr uint32_t kStuckTestDestinationPoint = 0x0F4920;

TEST_F(HeroAiDefaultStateTest, StuckHeroesClimbOrTakeARoute) {
  const uint32_t s = controller + 4;
  HeroAiController& a = AiController(controller);
  const uint32_t destination = Alloc(12);
  // The destination object inside the controller needs its own table, with slot 6 taking the
  // point.
  PlantU32(controller + 108, MakeVtable({0, 0, 0, 0, 0, 0, kStuckTestDestinationPoint}));
  Fake<Thiscall, void(uint32_t, uint32_t)>(kStuckTestDestinationPoint, [this, destination](uint32_t m, uint32_t p) {
    EXPECT_EQ(m, controller + 108);
    EXPECT_EQ(p, destination);
    L("destination");
  });
  const auto stuck = [&](int32_t fallback) {
    Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x92C24, s, fallback, destination);
  };
  // Stuck for more than 60 updates away from a reach: a route to the destination.
  a.mode = 1, a.stuckCount = 61, a.reachedTick = -100;
  memory::Store32(0x2AFD58, 10);
  stuck(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode 4", "destination"}));
  calls.clear();
  // The count must exceed 60; meeting it does nothing.
  a.stuckCount = 60;
  stuck(1);
  EXPECT_TRUE(calls.empty());
  // Stuck just after a reach: a jump over the reached object, an air jump when it is high.
  const uint32_t reached = Alloc(128);
  // Borrows the hero's table, so the position and height fakes answer for the reached object too.
  PlantU32(reached, memory::Load32(hero));
  PlantU32(controller + 324, reached);
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [reached](uint32_t o) {
    EXPECT_EQ(o, reached);
    return 0ull;
  });
  PlantF32(hero + 56, 3.0f), PlantF32(hero + 60, 4.0f), PlantF32(hero + 64, 5.0f);
  // Returns floorPatch, which stays 0 until the last case; 0 lets the handling go on to the jump.
  Fake<guest::Cdecl, double(uint32_t, float, float, float, float, int32_t)>(
      0x75C61, [this](uint32_t level, float x, float y, float z, float, int32_t kind) {
        EXPECT_EQ(level, 0x5E7E1u);
        EXPECT_EQ(x, 3.0f);  // at the hero's position
        EXPECT_EQ(y, 4.0f);
        EXPECT_EQ(z, 5.0f);
        EXPECT_EQ(kind, 8);
        return double(floorPatch);
      });
  PlantF32(0x1B4960, 1.5f);
  float reachedHeight = 0.0f;
  // Replaces the fixture's fake, which accepts the hero alone, because here the obstacle's height
  // is wanted.
  Fake<Thiscall, float(uint32_t)>(kDefaultTestHeight, [&](uint32_t o) {
    EXPECT_EQ(o, reached);  // the height of what was reached
    return reachedHeight;
  });
  // an air jump from a height of 1.5 up
  for (const auto& [height, air] : {std::pair{2.0f, true}, std::pair{1.5f, true}, std::pair{1.25f, false}}) {
    calls.clear();
    // Just over 30 and one tick after the reach, the narrowest values that still lead to a jump.
    a.stuckCount = 31, a.reachedTick = 9, a.moveCooldown = 0;
    reachedHeight = height;
    // A nonzero start value makes the clearing before the jump request visible.
    PlantU8(hero + 1444, 7);
    stuck(1);
    const std::vector<std::string> want = air ? std::vector<std::string>{"request 6", "mode 5"}
                                              : std::vector<std::string>{"request 6"};
    EXPECT_EQ(calls, want) << height;
    EXPECT_EQ(a.moveCooldown, 90);
    EXPECT_EQ(memory::Load8(hero + 1444), 0);
  }
  calls.clear();
  a.reachedTick = 8, a.stuckCount = 61;  // two ticks ago: the route instead
  stuck(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode 4", "destination"}));
  // A floor patch under the hero: nothing.
  calls.clear();
  a.reachedTick = 10;
  // The count is still 61, so without the early return at the patch a jump would follow.
  floorPatch = 0.5f;
  stuck(1);
  EXPECT_TRUE(calls.empty());
}

// Leaving the attack state leaves the hero's own melee state, and lets go of a target that
// has high state bit 2 (value 2).
TEST_F(HeroAiStatesTest, AttackExitLeavesTheMeleeStateAndDropsAFallenTarget) {
  std::vector<uint32_t> targets;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x8FCC9, [&](uint32_t c2, uint32_t o) {
    EXPECT_EQ(c2, controller);
    L("set target " + std::to_string(o));
  });
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
    EXPECT_EQ(o, target);
    return targetMask;
  });
  const uint32_t t = Alloc(128);
  struct Case {
    uint32_t target;
    uint64_t mask;
    bool dropped;
  };
  // The first mask has the deciding bit alone; the second has every other bit of that byte and the
  // full low word, and must not drop the target. In the third there is no target, so its mask must
  // not matter.
  for (const Case& k : {Case{t, uint64_t(2) << 32, true}, Case{t, (uint64_t(0xFD) << 32) | 0xFFFFFFFF, false},
                        Case{0, uint64_t(2) << 32, false}}) {
    calls.clear();
    target = k.target;
    targetMask = k.mask;
    Call<Thiscall, void(uint32_t)>(0x92659, controller + 36);
    // The melee state's exit comes first and happens whether or not there is a target.
    std::vector<std::string> want = {"exit 1216"};
    if (k.dropped) want.push_back("set target 0");
    EXPECT_EQ(calls, want) << std::hex << k.mask;
  }
  // The guest stack pointer is back where it began, so the calls left nothing on the stack.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace hero
