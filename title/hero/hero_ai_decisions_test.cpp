/*
 * Checks how a hero's AI controller picks a power, a target, a lift or an engagement, then tests
 * the range and carries the action out. The fixture lays out controller, hero and leader in guest
 * memory and replaces the routines they call with lambdas that check arguments, return test values
 * and log calls. A test plants fields and thresholds, calls one routine by its guest address, then
 * compares the result, the logs and the controller's fields, chiefly the target at +328 and the
 * pending action. Many cases sit exactly on a limit to show which side it belongs to.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Guest addresses claimed for faked virtual methods. SetUp puts each one in a vtable slot and
// binds a lambda to it, so a virtual call made by the routine under test ends in that lambda. They
// must differ from one another and from 0x0F47B0 to 0x0F47D4, which ExecuteActionByKind claims for
// more slots.
constexpr uint32_t kDecideTestPosition = 0x0F4700;
constexpr uint32_t kDecideTestHeight = 0x0F4710;
constexpr uint32_t kDecideTestVitals = 0x0F4720;
constexpr uint32_t kDecideTestHealth = 0x0F4730;
constexpr uint32_t kDecideTestUsable = 0x0F4740;
constexpr uint32_t kDecideTestScore = 0x0F4750;
constexpr uint32_t kDecideTestApplies = 0x0F4760;
constexpr uint32_t kDecideTestFollowMode = 0x0F4770;
constexpr uint32_t kDecideTestTurn = 0x0F4780;
constexpr uint32_t kDecideTestHolder = 0x0F4790;
constexpr uint32_t kDecideTestHolderHandle = 0x0F47A0;
constexpr uint32_t kDecideTestMaxHealth = 0x0F47A8;

// A controller whose hero stands at the origin; handles hold their objects directly.
class HeroAiDecisionsTest : public testing_guest::GuestTest {
 protected:
  // The lambdas that capture this read the fixture's members when they are called, not when they
  // are bound. A test can therefore change followMode, evade, lineHit or descriptors after SetUp
  // and needs no new fake.
  void SetUp() override {
    GuestTest::SetUp();
    self = Alloc(500);
    PlantU32(self, MakeVtable({0, 0, 0, 0, kDecideTestFollowMode}));
    // A slot number times 4 is the byte offset in the vtable, so slot 36 lies at 144. Slot 47 is
    // the highest one used, which is why the table needs 48 entries.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kDecideTestPosition, slots[7] = kDecideTestHeight, slots[36] = kDecideTestHolder;
    slots[40] = kDecideTestVitals, slots[47] = kDecideTestTurn;
    objectVtable = Alloc(4 * 48);
    for (uint32_t k = 0; k < 48; ++k) PlantU32(objectVtable + 4 * k, slots[k]);
    // Object() stores objectVtable in the new object, so that table has to be allocated before
    // this line.
    hero = Object(0, 0, 0, 0), leader = Object(5, 5, 0, 0);
    Hero(hero).player = 1;
    HeroAiController& a = AiController(self);
    // Budget times rate is the score a power has to beat, here 20 x 1.0 = 20. The slot's energy of
    // 50 is compared with the float at 0x1BD384, which tests plant above or below it to forbid or
    // allow powers.
    a.hero = hero, a.leader = leader, a.player = 1, a.powerBudget = 20, a.powerRate = 1.0f;
    PlayerSlotOf(1).energy = 50.0f;
    PlayerSlotOf(1).heroIndex = 4;
    // Health 3 of 4 for the hero, 1 of 8 for the leader.
    const uint32_t vitalsVt = MakeVtable({0, 0, 0, 0, 0, 0, 0, kDecideTestMaxHealth, 0, kDecideTestHealth});
    heroVitals = Alloc(16), leaderVitals = Alloc(16);
    PlantU32(heroVitals, vitalsVt), PlantU32(leaderVitals, vitalsVt);
    // Both ratios, 3 / 4 = 0.75 and 1 / 8 = 0.125, are exact in binary. They also differ, so
    // swapping hero and leader would show in the score fake.
    health = {{heroVitals, {3.0f, 4.0f}}, {leaderVitals, {1.0f, 8.0f}}};
    heights[hero] = 2.0f;
    descriptorVtable = MakeVtable({0, 0, kDecideTestUsable, 0, 0, kDecideTestScore, 0, kDecideTestApplies});
    holder = Alloc(16);
    PlantU32(holder, MakeVtable({0, 0, kDecideTestHolderHandle}));
    // Returns the address of the position inside the object rather than a copy: x at +56, y at
    // +60, z at +64. Object() takes only x and y, so tests that need a height above ground plant
    // +64 themselves.
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestPosition, [](uint32_t o) { return o + 56; });
    // Only objects entered in heights may be asked. SetUp enters the hero alone, so a routine that
    // asks for another object's height fails the test unless the test has added that object.
    Fake<Thiscall, float(uint32_t)>(kDecideTestHeight, [this](uint32_t o) {
      EXPECT_TRUE(heights.count(o)) << "the height of an object without one";
      return heights[o];
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestVitals, [this](uint32_t o) {
      EXPECT_TRUE(o == hero || o == leader);
      return o == hero ? heroVitals : o == leader ? leaderVitals : 0u;
    });
    Fake<Thiscall, float(uint32_t)>(kDecideTestHealth, [this](uint32_t v) {
      EXPECT_TRUE(health.count(v));
      return health[v].first;
    });
    Fake<Thiscall, float(uint32_t)>(kDecideTestMaxHealth, [this](uint32_t v) {
      EXPECT_TRUE(health.count(v));
      return health[v].second;
    });
    Fake<Thiscall, int32_t(uint32_t)>(kDecideTestFollowMode, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      return followMode;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestHolder, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return holder;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestHolderHandle, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return carriedHandle;
    });
    Fake<Thiscall, void(uint32_t, int32_t, float, float, float)>(
        kDecideTestTurn, [this](uint32_t o, int32_t k, float x, float y, float z) {
          EXPECT_EQ(o, hero);
          L("turn " + std::to_string(k) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)));
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
    // Joins the two flag words into one 64-bit value, with +80 as the low half and +84 as the high
    // half. A mark of 4 in the high word is thus bit 34, and 0x80 there is bit 39.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return uint64_t(memory::Load32(o + 80)) | uint64_t(memory::Load32(o + 84)) << 32;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f d = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    });
    // Stands in for the line cast. It logs every argument except the out address, which is kept in
    // castOut, writes lineHit there as the object that was struck, and returns 0.5. The byte
    // argument is masked to its low 8 bits so that leftover upper bits cannot change the log.
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t, uint32_t, uint32_t)>(
        0x7B025, [this](uint32_t level, float sx, float sy, float sz, float dx, float dy, float dz, float f,
                        uint32_t mover, uint32_t out, uint32_t a, uint32_t b, uint32_t byte, uint32_t d, uint32_t e) {
          char text[160];
          std::snprintf(text, sizeof text, "%x %g %g %g %g %g %g %g %s %u %u %u %u %u", level, sx, sy, sz, dx, dy, dz, f,
                        mover == hero ? "hero" : "?", a, b, byte & 0xFF, d, e);
          casts.push_back(text);
          castOut = out;
          memory::Store32(out, lineHit);
          return 0.5;
        });
    // The entry number indexes descriptors directly, and an entry past the end reads as 0, meaning
    // no power. Tests that leave the list empty therefore offer the hero no power at all.
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(0x7F104, [this](int32_t i, int32_t e) {
      EXPECT_EQ(i, 1);
      return e < int32_t(descriptors.size()) ? descriptors[size_t(e)] : 0u;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t)>(0x7F150, [](int32_t i, int32_t e) {
      EXPECT_EQ(i, 1);
      return e + 1;
    });
    // Together with the previous fake this makes the level traceable: entry 2 has level 3, which
    // becomes 30. The usable test expects exactly (entry + 1) * 10, so passing the raw level or
    // another entry's level fails.
    Fake<Cdecl, int32_t(int32_t)>(0x69C6E, [](int32_t level) { return level * 10; });
    Fake<Thiscall, bool(uint32_t, uint32_t, int32_t)>(kDecideTestUsable, [this](uint32_t d, uint32_t h, int32_t level) {
      EXPECT_EQ(h, hero);
      // the effective level of the equipped entry's own level
      const size_t e = size_t(std::find(descriptors.begin(), descriptors.end(), d) - descriptors.begin());
      EXPECT_EQ(level, int32_t(e + 1) * 10);
      // The planted score doubles as a switch: 0xDEAD makes the descriptor unusable, and any other
      // value leaves it usable.
      return memory::Load32(d + 4) != 0xDEAD;
    });
    Fake<Thiscall, bool(uint32_t, uint32_t)>(kDecideTestApplies, [this](uint32_t, uint32_t t) {
      EXPECT_EQ(t, memory::Load32(self + 328));  // the target, 0 when none
      return true;
    });
    // Checks the situation block that every usable power is scored against, logs the parts that
    // vary between tests, and returns the score planted in the descriptor. The number of log
    // entries is thus the number of powers that were scored.
    Fake<Thiscall, int32_t(uint32_t, uint32_t)>(kDecideTestScore, [this](uint32_t d, uint32_t situation) {
      EXPECT_EQ(memory::Load32(situation + 180), hero);
      EXPECT_EQ(memory::Load32(situation + 184), leader);
      EXPECT_FLOAT_EQ(memory::LoadF32(situation + 68), 0.75f);  // 3 of 4
      EXPECT_FLOAT_EQ(memory::LoadF32(situation + 72), 0.125f);  // 1 of 8
      // The cast must write its hit straight into the block's field at +176, so the blocker is in
      // place before the first power is scored.
      if (castOut != 0) EXPECT_EQ(castOut, situation + 176);
      char text[160];
      std::snprintf(text, sizeof text, "%g %g %g %x %x %x %x", memory::LoadF32(situation + 60),
                    memory::LoadF32(situation + 64), memory::LoadF32(situation + 76), memory::Load32(situation + 164),
                    memory::Load32(situation + 168), memory::Load32(situation + 172), memory::Load32(situation + 176));
      situations.push_back(text);
      return int32_t(memory::Load32(d + 4));
    });
    Fake<Thiscall, bool(uint32_t)>(kAiCheckIncomingAttackAt, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      return evade;
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t o, int32_t s) {
      EXPECT_EQ(o, hero);
      L("request " + std::to_string(s));
      return 1u;
    });
  }
  void L(const std::string& s) { calls.push_back(s); }
  // Builds a 2048-byte guest object with the shared vtable; low and high are the two flag words at
  // +80 and +84.
  uint32_t Object(float x, float y, uint32_t low, uint32_t high) {
    const uint32_t o = Alloc(2048);
    PlantU32(o, objectVtable);
    PlantF32(o + 56, x), PlantF32(o + 60, y);
    PlantU32(o + 80, low), PlantU32(o + 84, high);
    return o;
  }
  // The score at +4 is read back only by the fakes above. The 1024 bytes leave room for the byte
  // at +864 that the range test sets on a ranged power.
  uint32_t Descriptor(int32_t score) {
    const uint32_t d = Alloc(1024);
    PlantU32(d, descriptorVtable);
    PlantU32(d + 4, uint32_t(score));
    return d;
  }
  // Runs the power choice by its guest address and returns whether a power was taken.
  bool Choose() { return Call<Thiscall, bool(uint32_t)>(0x8FEA7, self); }
  HeroAiController& A() { return AiController(self); }
  uint32_t self = 0, hero = 0, leader = 0, heroVitals = 0, leaderVitals = 0, holder = 0, objectVtable = 0;
  uint32_t descriptorVtable = 0, carriedHandle = 0, castOut = 0, lineHit = 0;
  std::map<uint32_t, std::pair<float, float>> health;  // vitals: current, maximum
  std::map<uint32_t, float> heights;
  std::vector<std::string> casts, situations;
  int32_t followMode = 0;
  bool evade = false;
  // Position in this list is the entry number that ends up in the pending action, so the order
  // matters to the tests.
  std::vector<uint32_t> descriptors;
  std::vector<std::string> calls;
};

TEST_F(HeroAiDecisionsTest, PowerChoice) {
  // The situation: the hero's own target 13 away, the leader's 10, a hostile candidate seen from
  // the hero's eye (height 2 x 0.5) with a blocker in between.
  const uint32_t board = self + 144;
  const uint32_t own = Object(3, 4, 0, 0), theirs = Object(6, 8, 0, 0), candidate = Object(5, 6, 0, 0);
  // The z values complete the distances from the origin: sqrt(9 + 16 + 144) = 13 for the hero's
  // own target, while the leader's at (6, 8, 0) gives 10.
  PlantF32(own + 64, 12.0f), PlantF32(candidate + 64, 2.0f);
  PlantU32(board + 52, own), PlantU32(board + 56, theirs), PlantU32(board + 44, candidate);
  lineHit = Object(1, 2, 0, 0);
  PlantF32(0x1B49DC, 0.5f);
  PlantU32(0x2AFD54, 0x0C3000);
  char want[160];
  // The fields in the order the score fake prints them: the distances 13 and 10, the 0.5 returned
  // by the cast, then candidate, own target, leader's target and blocker.
  std::snprintf(want, sizeof want, "13 10 0.5 %x %x %x %x", candidate, own, theirs, lineHit);
  // Two tied at the best score: always the first after sorting.
  descriptors = {Descriptor(3), Descriptor(9), Descriptor(0xDEAD), Descriptor(9), Descriptor(-4)};
  A().pendingAction = 0xAB00;
  // With the rate at 1.0 the budget counts as 5, below the best score of 9, so it cannot stop the
  // choice in this test.
  A().powerBudget = 5;
  for (uint32_t seed : {0u, 0x12345u, 0xFFFF0000u}) {
    memory::Store32(0x2AFA28, seed);
    // The logs grow with every call, so they are emptied for each seed; otherwise the second round
    // would compare against two rounds of entries.
    calls.clear(), casts.clear(), situations.clear();
    ASSERT_TRUE(Choose());
    // turned towards the hero's own target, before the candidate
    EXPECT_EQ(calls, std::vector<std::string>{"turn 0 3 4 12"});
    // The ray starts at eye height, (0, 0, 1), and its direction is the candidate less that start:
    // (5, 6, 2) - (0, 0, 1) = (5, 6, 1).
    EXPECT_EQ(casts, std::vector<std::string>{"c3000 0 0 1 5 6 1 1 hero 0 0 0 0 1"});
    EXPECT_EQ(situations, std::vector<std::string>(4, want));  // the four usable powers
    // The generator state must equal one step from the seed, modulo 2^32, so the choice draws
    // exactly once, even for a tie of two where the draw cannot change the outcome.
    EXPECT_EQ(memory::Load32(0x2AFA28), seed * 1664525u + 1013904223u);
    const uint32_t picked = A().chosenPower;
    EXPECT_TRUE(picked == descriptors[1] || picked == descriptors[3]);
    EXPECT_EQ(memory::Load32(self + 416), 9u);
    EXPECT_EQ(memory::Load32(self + 416 + 8), picked);
    // The sort may put either of the two tied powers first, so the expected entry number is
    // derived from the pick instead of being fixed.
    const uint32_t index = picked == descriptors[1] ? 1 : 3;
    // The low five bits hold kind 5 and the entry number sits above them: entry 3 gives 3 * 32 + 5
    // = 0x65, hence 0xAB65. The upper byte is kept.
    EXPECT_EQ(A().pendingAction, 0xAB00 | (index * 32 + 5));
  }
  // Three tied: position (x >> 16) mod 2.
  descriptors = {Descriptor(9), Descriptor(9), Descriptor(9), Descriptor(1), Descriptor(2)};
  // The draw is taken modulo the number tied less one. Seed 0 gives 15470 after the shift, which
  // is even, so position 0; seed 2 gives 15521, so position 1.
  for (uint32_t seed : {0u, 1u, 2u, 3u, 77u}) {
    memory::Store32(0x2AFA28, seed);
    ASSERT_TRUE(Choose());
    const uint32_t pos = ((seed * 1664525u + 1013904223u) >> 16) % 2;
    EXPECT_EQ(A().chosenPower, memory::Load32(self + 416 + 12 * pos + 8)) << seed;
    // The sorted entries are 12 bytes apart with the descriptor at +8, so this is the third tied
    // power, which modulo 2 can never reach.
    EXPECT_NE(A().chosenPower, memory::Load32(self + 416 + 24 + 8)) << seed;
  }
}

TEST_F(HeroAiDecisionsTest, NoPowerWhenTheBudgetLeads) {
  // The best power scores 19 against a budget of 20 x 1.0, so it loses by one.
  descriptors = {Descriptor(5), Descriptor(19)};
  A().pendingAction = 0x1234;
  memory::Store32(0x2AFA28, 7);
  EXPECT_FALSE(Choose());  // the budget entry (20) sorts first
  // The budget takes part in the sort as an entry of its own with number -1. Finding it in front
  // means no power is taken, and the unchanged seed below shows that no random number is drawn
  // either.
  EXPECT_EQ(memory::Load32(self + 416 + 4), 0xFFFFFFFFu);
  EXPECT_EQ(memory::Load32(0x2AFA28), 7u);
  EXPECT_EQ(A().chosenPower, 0u);
  A().powerRate = 0.5f;  // 10 now
  EXPECT_TRUE(Choose());
  EXPECT_EQ(A().chosenPower, descriptors[1]);
  // Nothing usable: every score -1.
  descriptors = {Descriptor(0xDEAD), 0, Descriptor(0xDEAD)};
  A().chosenPower = 0;
  A().powerBudget = 0;
  EXPECT_FALSE(Choose());
  EXPECT_EQ(A().chosenPower, 0u);
  // A usable power scored 0 is never taken either.
  descriptors = {Descriptor(0)};
  // The rate is still 0.5, so the budget counts as -2.5 and the power's 0 is the best score. The
  // refusal therefore comes from the score having to be above 0, not from the budget.
  A().powerBudget = -5;
  EXPECT_FALSE(Choose());
  // Low energy: nothing is even scored.
  descriptors = {Descriptor(50)};
  // A score of 50 would easily beat the negative budget, so only the energy of 50 against this
  // floor of 60 can refuse. The marker planted at +416 survives because the entry table is never
  // written.
  PlantF32(0x1BD384, 60.0f);
  PlantU32(self + 416, 0x5A5A);
  EXPECT_FALSE(Choose());
  EXPECT_EQ(memory::Load32(self + 416), 0x5A5Au);
}

TEST_F(HeroAiDecisionsTest, TheCarriedObjectIsThrownAtTheLatestOn301) {
  Hero(hero).carryMode = 1;
  const uint32_t carried = Object(1, 1, 0, 0);
  carriedHandle = Alloc(4);
  PlantU32(carriedHandle, carried);
  // An energy floor of 0 lets the power choice run, but descriptors is empty, so it finds nothing
  // and the outcome rests on the carried object.
  PlantF32(0x1BD384, 0.0f);
  A().middleDistance = 100.0f;
  A().pendingAction = 0x0100;
  // 300 steps still do nothing and 301 force the throw, although no target is set. The action
  // becomes 0x0100 | 0x0B: bit 0 marks it ready, 0x0A is the throw, and the upper byte is kept.
  A().carrySteps = 300;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(0x9206F, self)));
  EXPECT_EQ(A().pendingAction, 0x0100);
  A().carrySteps = 301;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(0x9206F, self)));
  EXPECT_EQ(A().pendingAction, 0x010B);
  // A carried object marked 4 decides nothing at all.
  PlantU32(carried + 84, 4);
  // carrySteps was last set to 301, which forced a throw just above, so the mark on the object has
  // to be tested before the step count.
  A().pendingAction = 0;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(0x9206F, self)));
  EXPECT_EQ(A().pendingAction, 0);
}

// The target: an own target too far away or marked is dropped; the focus object wins while
// carrying; the leader's target, the hero's own first target and the hostile candidate follow
// in the order and at the distances the follow mode sets.
TEST_F(HeroAiDecisionsTest, PickTargetOrder) {
  const uint32_t board = self + 144;
  const uint32_t T = Object(10, 0, 0, 0), far11 = Object(11, 0, 0, 0), L = Object(2, 2, 0, 0), H = Object(3, 3, 0, 0);
  const uint32_t C = Object(3, 4, 0, 0), F = Object(3, 0, 0, 0), F4 = Object(4, 0, 0, 0);
  const uint32_t marked80 = Object(1, 0, 0, 0x80), marked200 = Object(1, 0, 0x200, 0), marked800000 = Object(1, 0, 0x800000, 0);
  const uint32_t leaderMarked = Object(2, 2, 0, 4);
  PlantF32(C + 64, 1.0f);
  heights[C] = 3.0f;
  // This limit is a squared distance. The focus object at 3 (9) is inside, and the one at exactly
  // 4 (16) is outside.
  PlantF32(0x1BD448, 16.0f);
  PlantF32(0x1BD384, 0.5f);
  // The value that the line test's result is compared with: -1.0 from the fake means nothing is in
  // the way and the candidate is in sight, while 0.5 means it is hidden.
  PlantF32(0x1B47FC, -1.0f);
  PlantU32(0x2AFD54, 0x0C3000);
  double line = -1.0;
  std::vector<std::string> rays;
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
      0x78091, [&](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float r, uint32_t kind) {
        char b[128];
        std::snprintf(b, sizeof b, "%x %g %g %g %g %g %g %g %u", level, sx, sy, sz, mx, my, mz, r, kind);
        rays.push_back(b);
        return line;
      });
  // One row of the table: the fields planted before the call, then the expected result, the target
  // left at +328 and whether a sight line may be cast at all.
  struct Case {
    const char* name;
    uint32_t target, focus;
    int32_t carry, follow;
    uint32_t leaderTarget, heroTarget, candidate;
    float hostile;
    double line;
    bool result;
    uint32_t picked;
    bool ray;
  };
  // Limits differ by branch. An own target at exactly 10 is kept, and with a shared target a
  // candidate at 10.0 still wins, but in the other branches a candidate must be nearer than 10.
  // The focus counts only in carry mode 1, so the row with mode 4 falls through to the leader's
  // target.
  for (const Case& k : std::vector<Case>{
           {"too far", far11, 0, 0, 0, 0, 0, 0, 0.0f, -1.0, false, 0, false},
           {"at the far distance", T, 0, 0, 0, 0, 0, 0, 0.0f, -1.0, true, T, false},
           {"marked 0x80 high", marked80, 0, 0, 0, 0, 0, 0, 0.0f, -1.0, false, 0, false},
           {"marked 0x200 low", marked200, 0, 0, 0, 0, 0, 0, 0.0f, -1.0, false, 0, false},
           {"marked 0x800000 low", marked800000, 0, 0, 0, 0, 0, 0, 0.0f, -1.0, false, 0, false},
           {"focus while carrying", 0, F, 1, 0, L, 0, 0, 0.0f, -1.0, true, F, false},
           {"focus at its distance", 0, F4, 1, 0, L, 0, 0, 0.0f, -1.0, true, L, false},
           {"focus not carrying", 0, F, 4, 0, L, 0, 0, 0.0f, -1.0, true, L, false},
           {"shared target, candidate within far", 0, 0, 0, 0, L, L, C, 10.0f, -1.0, true, C, false},
           {"shared target, candidate beyond far", 0, 0, 0, 0, L, L, C, 10.5f, -1.0, true, L, false},
           {"shared target, follow mode 2", 0, 0, 0, 2, L, L, C, 1.0f, -1.0, true, L, false},
           {"own target before the leader's", 0, 0, 0, 1, L, H, C, 1.0f, -1.0, true, H, false},
           {"follow mode 1 takes the candidate", 0, 0, 0, 1, L, 0, C, 9.5f, -1.0, true, C, false},
           {"candidate at far is not taken", 0, 0, 0, 1, L, 0, C, 10.0f, -1.0, true, L, false},
           {"other modes take the leader's", 0, 0, 0, 0, L, 0, C, 9.5f, -1.0, true, L, false},
           {"a leader's target marked 4 is left", T, 0, 0, 0, leaderMarked, 0, 0, 0.0f, -1.0, true, T, false},
           {"no leader target: own", 0, 0, 0, 2, 0, H, C, 1.0f, -1.0, true, H, false},
           {"no leader target, mode 2", 0, 0, 0, 2, 0, 0, C, 1.0f, -1.0, false, 0, false},
           {"candidate in sight", 0, 0, 0, 0, 0, 0, C, 9.5f, -1.0, true, C, true},
           {"candidate hidden", 0, 0, 0, 0, 0, 0, C, 9.5f, 0.5, false, 0, true},
           {"candidate at far", 0, 0, 0, 0, 0, 0, C, 10.0f, -1.0, false, 0, false},
       }) {
    SCOPED_TRACE(k.name);
    A().middleDistance = 10.0f;
    PlantU32(self + 328, k.target);
    PlantU32(self + 488, k.focus);
    Hero(hero).carryMode = k.carry;
    followMode = k.follow;
    PlantU32(board + 56, k.leaderTarget), PlantU32(board + 52, k.heroTarget), PlantU32(board + 44, k.candidate);
    // The hostile distance is read from this stored field, not measured: candidate C stays at the
    // same place while the rows vary the number.
    PlantF32(board + 72, k.hostile);
    line = k.line;
    rays.clear();
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(0x90AA4, self)), k.result);
    EXPECT_EQ(memory::Load32(self + 328), k.picked);
    // from (0, 0, 0 + 2 x 0.5) towards (3, 4, 1 + 3 x 0.5)
    EXPECT_EQ(rays, k.ray ? std::vector<std::string>{"c3000 0 0 1 3 4 1.5 1 7"} : std::vector<std::string>{});
  }
}

// Lifting for the target: only when the liftable object lies towards the target, within the far
// distance and not named as never lifted.
TEST_F(HeroAiDecisionsTest, TryLiftForTargetNeedsTheObjectTowardsTheTarget) {
  const uint32_t board = self + 144;
  // The dot product has to exceed this. The object (2, 2, 1) gives 4 + 2 + 1 = 7 and is lifted,
  // while (2, 1, 1) gives exactly 6 and is refused.
  PlantF32(0x1B4790, 6.0f);
  PlantString(0x1BD2B4, "statue");
  A().farDistance = 8.0f;
  const uint32_t target = Object(2, 1, 0, 0);
  PlantF32(target + 64, 1.0f);
  // Each row after the first two breaks a single condition of the "towards" row, so a refusal
  // points to that condition.
  struct Case {
    const char* name;
    float ox, oy, oz, distance;
    int32_t carry;
    bool hasTarget;
    bool result;
  };
  // (target - hero) . (object - hero) = 2 ox + oy + oz
  for (const Case& k : std::vector<Case>{{"towards", 2, 2, 1, 8.0f, 0, true, true},
                                         {"at the alignment", 2, 1, 1, 8.0f, 0, true, false},
                                         {"beyond far", 2, 2, 1, 8.5f, 0, true, false},
                                         {"carrying", 2, 2, 1, 1.0f, 1, true, false},
                                         {"no target", 2, 2, 1, 1.0f, 0, false, false},
                                         {"never lifted", 2, 2, 1, 1.0f, 0, true, false}}) {
    SCOPED_TRACE(k.name);
    const uint32_t object = Object(k.ox, k.oy, 0, 0);
    PlantF32(object + 64, k.oz);
    // The planted name is "statue" and the object's is "STATUE", so the refusal also shows that
    // the comparison ignores case.
    PlantU32(object + 44, AllocString(std::string(k.name) == "never lifted" ? "STATUE" : "crate"));
    PlantU32(board + 48, object);
    // As with the candidate, the stored distance decides: (2, 2, 1) is really 3 away, yet 8.5 here
    // refuses it and 8.0 is still accepted.
    PlantF32(board + 68, k.distance);
    PlantU32(self + 328, k.hasTarget ? target : 0);
    Hero(hero).carryMode = k.carry;
    A().pendingAction = 0x1F20;
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(0x90FD0, self)), k.result);
    // A lift makes the object itself the new target; a refusal leaves the former target, or none,
    // in place.
    EXPECT_EQ(memory::Load32(self + 328), k.result ? object : k.hasTarget ? target : 0u);
    EXPECT_EQ(A().pendingAction, k.result ? 0x1F2D : 0x1F20);  // 0x0D keeps bits 5..15
  }
}

// Engaging: a carried object is thrown at the focus, when it is marked 0x10, or now and then at a
// far target; otherwise a lift, an evade or an attack.
TEST_F(HeroAiDecisionsTest, TryEngageChoosesThrowLiftEvadeOrAttack) {
  PlantF32(0x1BD384, 100.0f);  // too little energy for any power
  // The first float is a squared distance and the second the chance. A target at 6 (36) counts as
  // far, one at 5 (25) does not, and a far throw needs a random number below 0.5, so 0.25 throws
  // and 0.5 does not.
  PlantF32(0x1BD364, 25.0f), PlantF32(0x1B59A8, 0.5f);
  A().middleDistance = 100.0f;
  float random = 0.0f;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&] { return random; });
  bool same = false;
  // Answers whether the focus handle at +488 and the target handle at +328 name the same object.
  // The result is set per row, so the handles' real contents do not matter here.
  Fake<Thiscall, bool(uint32_t, uint32_t)>(0x858C3, [&](uint32_t a, uint32_t b) {
    EXPECT_EQ(a, self + 488);
    EXPECT_EQ(b, self + 328);
    return same;
  });
  const uint32_t carried = Object(1, 1, 0, 0);
  carriedHandle = Alloc(4);
  PlantU32(carriedHandle, carried);
  struct Case {
    const char* name;
    int32_t carry;
    float tx;
    bool same;
    uint32_t carriedHigh;
    float random;
    bool evade, hover;
    int32_t heroIndex;
    bool result;
    uint16_t action;
  };
  // The random number is 0.9 in the rows for the focus and the marked load, so luck cannot cause
  // those throws. Where no throw happens, the order shows in the results: an evade returns true
  // without an action, and an attack sets 0x03.
  for (const Case& k : std::vector<Case>{
           {"throw at the focus", 1, 3, true, 0, 0.9f, false, false, 4, true, 0x010B},
           {"throw a marked load", 4, 3, false, 0x10, 0.9f, false, false, 4, true, 0x010B},
           {"throw at a far target", 1, 6, false, 0, 0.25f, false, false, 4, true, 0x010B},
           {"far target, no luck", 1, 6, false, 0, 0.5f, false, false, 4, true, 0x0103},
           {"near target", 1, 5, false, 0, 0.25f, false, false, 4, true, 0x0103},
           {"evade", 0, 3, false, 0, 0.0f, true, false, 4, true, 0x0100},
           {"attack", 0, 3, false, 0, 0.0f, false, false, 4, true, 0x0103},
           {"hero 2 hovering does nothing", 0, 3, false, 0, 0.0f, false, true, 2, false, 0x0100},
           {"hero 4 hovering attacks", 0, 3, false, 0, 0.0f, false, true, 4, true, 0x0103},
       }) {
    SCOPED_TRACE(k.name);
    const uint32_t target = Object(k.tx, 0, 0, 0);
    PlantU32(self + 328, target);
    Hero(hero).carryMode = k.carry;
    Hero(hero).hoverMode = k.hover ? 1 : 0;
    PlayerSlotOf(1).heroIndex = k.heroIndex;
    same = k.same;
    PlantU32(carried + 84, k.carriedHigh);
    random = k.random;
    evade = k.evade;
    // Kept at 0 so that the rule forcing a throw at 301 steps cannot decide any row.
    A().carrySteps = 0;
    // Starts as ready with no kind, so the expected 0x0100 shows that the ready bit is cleared
    // even when nothing is chosen.
    A().pendingAction = 0x0101;
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(0x9206F, self)), k.result);
    EXPECT_EQ(A().pendingAction, k.action);
  }
}

// The range test: facing first, then a ready throw or pick-up, a ranged power, a fresh arrival,
// and finally the squared distance.
TEST_F(HeroAiDecisionsTest, CheckActionRangeFacingKindsAndDistance) {
  // The first is the lowest dot product between facing and direction, the second a squared
  // distance: 2.9 gives 8.41 and is in range, 3 gives 9 and is not.
  PlantF32(0x1B4FB4, 0.5f), PlantF32(0x1BD44C, 9.0f);
  // Normalises the vector in place as well as into out, then returns out. The length must not be
  // 0, which holds here because no row puts its target at the hero's position.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    const double n = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    d = {float(d.x / n), float(d.y / n), float(d.z / n)};
    memory::Ref<math::Vec3f>(out) = d;
    return out;
  });
  math::Vec3f facing{1.0f, 0.0f, 0.0f};
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, hero);
    memory::Ref<math::Vec3f>(out) = facing;
    return out;
  });
  int32_t nearer = 0;
  Fake<Thiscall, int32_t(uint32_t)>(kPickNearerTargetAt, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return nearer;
  });
  bool refers = false;
  Fake<Cdecl, bool(uint32_t, uint32_t)>(kObjectHandleRefersToAt, [&](uint32_t o, uint32_t h) {
    EXPECT_EQ(o, memory::Load32(self + 328));  // the target
    EXPECT_EQ(h, self + 324);
    return refers;
  });
  const uint32_t ranged = Descriptor(1), melee = Descriptor(1);
  // The byte at +864 is what sets the ranged power apart; the two descriptors are otherwise the
  // same.
  PlantU8(ranged + 864, 1);
  struct Case {
    const char* name;
    float tx, ty, fx, fy;
    uint16_t action;
    uint32_t power;
    int32_t nearer;
    bool refers;
    int32_t since;
    bool result;
  };
  // A dot product of exactly 0.5 passes and 0.4 fails, even for a ready throw, so facing is tested
  // before the kinds. Most later rows put the target at 10, far outside the distance, so a true
  // result there can come only from the kind or the recent arrival.
  for (const Case& k : std::vector<Case>{
           {"close and facing", 2.9f, 0, 1, 0, 0, 0, 0, false, 9, true},
           {"at the distance", 3, 0, 1, 0, 0, 0, 0, false, 9, false},
           {"facing at the limit", 2, 0, 0.5f, 0.8660254f, 0, 0, 0, false, 9, true},
           {"close but facing away", 1, 0, 0.4f, 0.9165151f, 0x0B, 0, 0, false, 9, false},
           {"a ready throw", 10, 0, 1, 0, 0x0B, 0, 0, false, 9, true},
           {"a ready pick-up with a candidate", 10, 0, 1, 0, 0x0D, 0, 1, false, 9, true},
           {"a ready pick-up without", 10, 0, 1, 0, 0x0D, 0, 0, false, 9, false},
           {"a ranged power", 10, 0, 1, 0, 0x05, ranged, 0, false, 9, true},
           {"a close-range power", 10, 0, 1, 0, 0x05, melee, 0, false, 9, false},
           {"a throw not ready", 10, 0, 1, 0, 0x0A, 0, 0, false, 9, false},
           {"arrived 4 ticks ago", 10, 0, 1, 0, 0, 0, 0, true, 4, true},
           {"arrived 5 ticks ago", 10, 0, 1, 0, 0, 0, 0, true, 5, false},
       }) {
    SCOPED_TRACE(k.name);
    PlantU32(self + 328, Object(k.tx, k.ty, 0, 0));
    facing = {k.fx, k.fy, 0.0f};
    A().pendingAction = k.action;
    A().chosenPower = k.power;
    nearer = k.nearer;
    refers = k.refers;
    PlantU32(0x2AFD58, 500);
    // Ages are measured against the tick of 500 planted above: reached at 496 still counts as
    // fresh, at 495 it does not.
    A().reachedTick = 500 - k.since;
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(0x90E7C, self)), k.result);
  }
}

// Carrying out a ready action: an attack lifts a liftable target it reaches, a power adds to the
// budget and asks for the power state, a throw plays its animation, a pick-up lifts or grabs.
TEST_F(HeroAiDecisionsTest, ExecuteActionByKind) {
  // Entries are 8 bytes with the clip at +4. Clip n is planted as 0x0EA000 + n, so the playback
  // fake can subtract the base and log the plain number.
  const uint32_t table = Alloc(8 * 100);
  PlantU32(hero + 608, table);
  for (uint32_t n : {37u, 47u, 86u, 94u}) PlantU32(table + 4 + 8 * n, 0x0EA000 + n);
  PlantF32(0x1B58D0, 0.25f), PlantF32(0x1B4A24, 0.75f);
  std::vector<std::string> played;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(0x14484, [&](uint32_t player, uint32_t clip, float a, float b,
                                                                                  uint32_t flags) {
    EXPECT_EQ(player, hero + 164);
    played.push_back(std::to_string(clip - 0x0EA000) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                     std::to_string(flags));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t, int32_t)>(kRequestSubStateAt, [&](uint32_t h, int32_t m) {
    EXPECT_EQ(h, hero);
    L("carry " + std::to_string(m));
  });
  Fake<Thiscall, float(uint32_t)>(0x69ECF, [this](uint32_t d) {
    EXPECT_EQ(d, A().chosenPower);
    return 7.75f;
  });
  int32_t nearer = 0;
  Fake<Thiscall, int32_t(uint32_t)>(kPickNearerTargetAt, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return nearer;
  });
  uint32_t found = 0;
  std::vector<std::string> searches;
  // Logs the search for something to lift: the hero's position, the heading and two arguments. It
  // returns found, which a row sets to the target itself or to another object.
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t)>(
      0x8CA5A, [&](uint32_t st, float x, float y, float z, int32_t heading, uint32_t a, uint32_t b) {
        EXPECT_EQ(st, hero + 1616);
        searches.push_back(std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)) + " " +
                           std::to_string(heading) + " " + std::to_string(a) + " " + std::to_string(b));
        return found;
      });
  Fake<Cdecl, bool(uint32_t, uint32_t)>(kObjectHandleRefersToAt, [&](uint32_t o, uint32_t h) {
    EXPECT_EQ(h, self + 328);
    return o != 0 && o == memory::Load32(h);
  });
  // Works on a copy of the shared table, so slots 3 and 37 are added only for the hero and the
  // liftable target; the leader keeps the table from SetUp.
  std::vector<uint32_t> heroSlots(48);
  for (uint32_t k = 0; k < 48; ++k) heroSlots[k] = memory::Load32(objectVtable + 4 * k);
  heroSlots[3] = 0x0F47B0;
  heroSlots[37] = 0x0F47C0;
  const uint32_t vt = Alloc(4 * 48);
  for (uint32_t k = 0; k < 48; ++k) PlantU32(vt + 4 * k, heroSlots[k]);
  PlantU32(hero, vt);
  // The hero leaves the origin with three different values so that swapped coordinates would show
  // in the search log.
  PlantF32(hero + 56, 6.0f), PlantF32(hero + 60, 7.0f), PlantF32(hero + 64, 8.0f);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F47B0, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 0x2345u;
  });
  const uint32_t part = Alloc(16);
  PlantU32(part, MakeVtable({0, 0, 0x0F47D0, 0, 0, 0, 0, 0, 0, 0x0F47D4}));
  uint32_t partFlags = 1, partBusy = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F47C0, [&](uint32_t o) {
    EXPECT_EQ(o, memory::Load32(self + 328));  // the target's part
    return part;
  });
  // The part's flags and busy test answer bytes, as the attachment member's own routines do.
  Fake<Thiscall, uint8_t(uint32_t)>(0x0F47D0, [&](uint32_t p) {
    EXPECT_EQ(p, part);
    return uint8_t(partFlags);
  });
  Fake<Thiscall, uint8_t(uint32_t)>(0x0F47D4, [&](uint32_t p) {
    EXPECT_EQ(p, part);
    return uint8_t(partBusy);
  });

  // Bit 31 of the low flag word is what makes a target liftable; the last test attacks one without
  // it and no search is involved.
  const uint32_t liftable = Object(1, 0, 0x80000000u, 0);
  PlantU32(liftable, vt);
  struct Case {
    const char* name;
    uint16_t action;
    uint32_t target;
    uint32_t flags, busy, found;
    int32_t carry, nearer;
    bool hover;
    std::vector<std::string> calls, played;
    bool searched;
  };
  // An attack becomes a lift (request 13) only if the part has flag 1, is not busy and the search
  // returns the target itself; otherwise it stays melee (request 1). The busy and unusable rows
  // expect no search, so the part is tested first. For throws, carry modes 1 and 4 select
  // sub-states 2 and 5, and hovering changes the clip alone.
  for (const Case& k : std::vector<Case>{
           {"attack a liftable target it finds", 0x03, liftable, 1, 0, liftable, 0, 0, false, {"request 13"}, {}, true},
           {"attack when another is found", 0x03, liftable, 1, 0, hero, 0, 0, false, {"request 1"}, {}, true},
           {"attack a busy one", 0x03, liftable, 1, 1, liftable, 0, 0, false, {"request 1"}, {}, false},
           {"attack an unusable one", 0x03, liftable, 2, 0, liftable, 0, 0, false, {"request 1"}, {}, false},
           {"throw the lifted object", 0x0B, 0, 0, 0, 0, 1, 0, false, {"carry 2"}, {"37 0.250000 0.750000 2050"}, false},
           {"throw it hovering", 0x0B, 0, 0, 0, 0, 1, 0, true, {"carry 2"}, {"86 0.250000 0.750000 2050"}, false},
           {"throw the grabbed one", 0x0B, 0, 0, 0, 0, 4, 0, false, {"carry 5"}, {"47 0.250000 0.750000 2050"}, false},
           {"throw it hovering too", 0x0B, 0, 0, 0, 0, 4, 0, true, {"carry 5"}, {"94 0.250000 0.750000 2050"}, false},
           {"pick up the liftable", 0x0D, 0, 0, 0, 0, 0, 1, false, {"request 13"}, {}, false},
           {"pick up the grabbable", 0x0D, 0, 0, 0, 0, 0, 2, false, {"request 14"}, {}, false},
       }) {
    SCOPED_TRACE(k.name);
    calls.clear(), played.clear(), searches.clear();
    PlantU32(self + 328, k.target);
    partFlags = k.flags, partBusy = k.busy, found = k.found;
    Hero(hero).carryMode = k.carry;
    Hero(hero).hoverMode = k.hover ? 1 : 0;
    nearer = k.nearer;
    A().pendingAction = k.action;
    A().mode = 3;
    Call<Thiscall, void(uint32_t)>(0x91E13, self);
    EXPECT_EQ(calls, k.calls);
    EXPECT_EQ(played, k.played);
    EXPECT_EQ(searches, k.searched ? std::vector<std::string>{"6 7 8 9029 0 0"} : std::vector<std::string>{});
    // Only the ready bit is dropped; the kind stays in the pending action after it has been
    // carried out.
    EXPECT_EQ(A().pendingAction, k.action & ~1);
    EXPECT_EQ(A().mode, 0);
  }
  // a power: the descriptor's budget float, truncated, adds to the budget; the countdown starts
  calls.clear();
  PlantU32(self + 328, 0);
  A().chosenPower = Descriptor(1);
  // The fake reports 7.75, which is cut to 7 and not rounded, so the budget goes from 20 to 27 and
  // the next power has to score higher.
  A().powerBudget = 20;
  A().actionCountdown = 0;
  // 0x45 is entry 2 in the upper bits (2 * 32) with a ready power, 4 | 1, below it.
  A().pendingAction = 0x45;
  Call<Thiscall, void(uint32_t)>(0x91E13, self);
  EXPECT_EQ(calls, std::vector<std::string>{"request 17"});
  EXPECT_EQ(A().powerBudget, 27);
  EXPECT_EQ(A().actionCountdown, 1);
}

TEST_F(HeroAiDecisionsTest, RangeAndExecution) {
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(0x90E7C, self)));  // no target
  // A ready throw without a target: the bit and the mode are cleared, nothing else.
  A().pendingAction = 0x0B;
  // No carry mode is set here. The throw cases in ExecuteActionByKind have no target either, yet
  // they play their clip because their carry mode is 1 or 4.
  A().mode = 4;
  Call<Thiscall, void(uint32_t)>(0x91E13, self);
  EXPECT_EQ(A().pendingAction, 0x0A);
  EXPECT_EQ(A().mode, 0);
  EXPECT_TRUE(calls.empty());
  // An attack on a target that cannot be lifted asks for the melee state.
  const uint32_t target = Object(1, 0, 0, 0);
  PlantU32(self + 328, target);
  A().pendingAction = 0x03;
  Call<Thiscall, void(uint32_t)>(0x91E13, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 1"}));
  // A target marked 4 or 8 stops the action after clearing it.
  calls.clear();
  // The mark goes into the high flag word. The ready bit and the mode are still cleared, so a
  // refused action is not tried again on the next call.
  PlantU32(target + 84, 8);
  A().pendingAction = 0x03;
  A().mode = 2;
  Call<Thiscall, void(uint32_t)>(0x91E13, self);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(A().pendingAction, 0x02);
  EXPECT_EQ(A().mode, 0);
}

}  // namespace
}  // namespace hero
