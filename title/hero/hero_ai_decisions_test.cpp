#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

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

// A controller whose hero stands at the origin; handles hold their objects directly.
class HeroAiDecisionsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    self = Alloc(500);
    PlantU32(self, MakeVtable({0, 0, 0, 0, kDecideTestFollowMode}));
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kDecideTestPosition, slots[7] = kDecideTestHeight, slots[36] = kDecideTestHolder;
    slots[40] = kDecideTestVitals, slots[47] = kDecideTestTurn;
    objectVtable = Alloc(4 * 48);
    for (uint32_t k = 0; k < 48; ++k) PlantU32(objectVtable + 4 * k, slots[k]);
    hero = Object(0, 0, 0, 0), leader = Object(5, 5, 0, 0);
    Hero(hero).player = 1;
    HeroAiController& a = AiController(self);
    a.hero = hero, a.leader = leader, a.player = 1, a.powerBudget = 20, a.powerRate = 1.0f;
    PlayerSlotOf(1).energy = 50.0f;
    PlayerSlotOf(1).heroIndex = 4;
    vitals = Alloc(16);
    PlantU32(vitals, MakeVtable({0, 0, 0, 0, 0, 0, 0, kDecideTestHealth, 0, kDecideTestHealth}));
    descriptorVtable = MakeVtable({0, 0, kDecideTestUsable, 0, 0, kDecideTestScore, 0, kDecideTestApplies});
    holder = Alloc(16);
    PlantU32(holder, MakeVtable({0, 0, kDecideTestHolderHandle}));
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestPosition, [](uint32_t o) { return o + 56; });
    Fake<Thiscall, float(uint32_t)>(kDecideTestHeight, [](uint32_t) { return 2.0f; });
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestVitals, [this](uint32_t) { return vitals; });
    Fake<Thiscall, float(uint32_t)>(kDecideTestHealth, [](uint32_t) { return 1.0f; });
    Fake<Thiscall, int32_t(uint32_t)>(kDecideTestFollowMode, [this](uint32_t) { return followMode; });
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestHolder, [this](uint32_t) { return holder; });
    Fake<Thiscall, uint32_t(uint32_t)>(kDecideTestHolderHandle, [this](uint32_t) { return carriedHandle; });
    Fake<Thiscall, void(uint32_t, int32_t, float, float, float)>(kDecideTestTurn, [this](uint32_t, int32_t, float x, float y, float) {
      L("turn " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return uint64_t(memory::Load32(o + 80)) | uint64_t(memory::Load32(o + 84)) << 32;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t) { return 3.0; });
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                       uint32_t, uint32_t, uint32_t)>(0x7B025, [](uint32_t, float, float, float, float, float, float,
                                                                  float, uint32_t, uint32_t, uint32_t, int32_t, uint32_t,
                                                                  uint32_t, uint32_t) { return 0.5; });
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(0x7F104, [this](int32_t i, int32_t e) {
      EXPECT_EQ(i, 1);
      return e < int32_t(descriptors.size()) ? descriptors[size_t(e)] : 0u;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t)>(0x7F150, [](int32_t, int32_t e) { return e + 1; });
    Fake<Cdecl, int32_t(int32_t)>(0x69C6E, [](int32_t level) { return level * 10; });
    Fake<Thiscall, bool(uint32_t, uint32_t, int32_t)>(kDecideTestUsable, [this](uint32_t d, uint32_t h, int32_t level) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(level % 10, 0);
      return memory::Load32(d + 4) != 0xDEAD;
    });
    Fake<Thiscall, bool(uint32_t, uint32_t)>(kDecideTestApplies, [](uint32_t, uint32_t) { return true; });
    Fake<Thiscall, int32_t(uint32_t, uint32_t)>(kDecideTestScore, [this](uint32_t d, uint32_t situation) {
      EXPECT_EQ(memory::Load32(situation + 180), hero);
      EXPECT_EQ(memory::Load32(situation + 184), leader);
      return int32_t(memory::Load32(d + 4));
    });
    Fake<Thiscall, bool(uint32_t)>(kAiCheckIncomingAttackAt, [this](uint32_t) { return evade; });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t, int32_t s) {
      L("request " + std::to_string(s));
      return 1u;
    });
  }
  void L(const std::string& s) { calls.push_back(s); }
  uint32_t Object(float x, float y, uint32_t low, uint32_t high) {
    const uint32_t o = Alloc(2048);
    PlantU32(o, objectVtable);
    PlantF32(o + 56, x), PlantF32(o + 60, y);
    PlantU32(o + 80, low), PlantU32(o + 84, high);
    return o;
  }
  uint32_t Descriptor(int32_t score) {
    const uint32_t d = Alloc(1024);
    PlantU32(d, descriptorVtable);
    PlantU32(d + 4, uint32_t(score));
    return d;
  }
  bool Choose() { return Call<Thiscall, bool(uint32_t)>(0x8FEA7, self); }
  HeroAiController& A() { return AiController(self); }
  uint32_t self = 0, hero = 0, leader = 0, vitals = 0, holder = 0, objectVtable = 0, descriptorVtable = 0;
  uint32_t carriedHandle = 0;
  int32_t followMode = 0;
  bool evade = false;
  std::vector<uint32_t> descriptors;
  std::vector<std::string> calls;
};

TEST_F(HeroAiDecisionsTest, PowerChoice) {
  // Two tied at the best score: always the first after sorting.
  descriptors = {Descriptor(3), Descriptor(9), Descriptor(0xDEAD), Descriptor(9), Descriptor(-4)};
  A().pendingAction = 0xAB00;
  A().powerBudget = 5;
  for (uint32_t seed : {0u, 0x12345u, 0xFFFF0000u}) {
    memory::Store32(0x2AFA28, seed);
    ASSERT_TRUE(Choose());
    EXPECT_EQ(memory::Load32(0x2AFA28), seed * 1664525u + 1013904223u);
    const uint32_t picked = A().chosenPower;
    EXPECT_TRUE(picked == descriptors[1] || picked == descriptors[3]);
    EXPECT_EQ(memory::Load32(self + 416), 9u);
    EXPECT_EQ(memory::Load32(self + 416 + 8), picked);
    const uint32_t index = picked == descriptors[1] ? 1 : 3;
    EXPECT_EQ(A().pendingAction, 0xAB00 | (index * 32 + 5));
  }
  // Three tied: position (x >> 16) mod 2.
  descriptors = {Descriptor(9), Descriptor(9), Descriptor(9), Descriptor(1), Descriptor(2)};
  for (uint32_t seed : {0u, 1u, 2u, 3u, 77u}) {
    memory::Store32(0x2AFA28, seed);
    ASSERT_TRUE(Choose());
    const uint32_t pos = ((seed * 1664525u + 1013904223u) >> 16) % 2;
    EXPECT_EQ(A().chosenPower, memory::Load32(self + 416 + 12 * pos + 8)) << seed;
    EXPECT_NE(A().chosenPower, memory::Load32(self + 416 + 24 + 8)) << seed;
  }
}

TEST_F(HeroAiDecisionsTest, NoPowerWhenTheBudgetLeads) {
  descriptors = {Descriptor(5), Descriptor(19)};
  A().pendingAction = 0x1234;
  memory::Store32(0x2AFA28, 7);
  EXPECT_FALSE(Choose());  // the budget entry (20) sorts first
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
  A().powerBudget = -5;
  EXPECT_FALSE(Choose());
  // Low energy: nothing is even scored.
  descriptors = {Descriptor(50)};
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
  PlantF32(0x1BD384, 0.0f);
  A().middleDistance = 100.0f;
  A().pendingAction = 0x0100;
  A().carrySteps = 300;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(0x9206F, self)));
  EXPECT_EQ(A().pendingAction, 0x0100);
  A().carrySteps = 301;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(0x9206F, self)));
  EXPECT_EQ(A().pendingAction, 0x010B);
  // A carried object marked 4 decides nothing at all.
  PlantU32(carried + 84, 4);
  A().pendingAction = 0;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(0x9206F, self)));
  EXPECT_EQ(A().pendingAction, 0);
}

TEST_F(HeroAiDecisionsTest, RangeAndExecution) {
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(0x90E7C, self)));  // no target
  // A ready throw without a target: the bit and the mode are cleared, nothing else.
  A().pendingAction = 0x0B;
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
