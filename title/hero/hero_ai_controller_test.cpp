#include "title/hero/hero_ai_controller.h"

#include <cmath>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_control.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kAiTestMemberReset = 0x0F4400;
constexpr uint32_t kAiTestMemberValue = 0x0F4410;
constexpr uint32_t kAiTestMemberName = 0x0F4420;
constexpr uint32_t kAiTestStateEnter = 0x0F4430;
constexpr uint32_t kAiTestStateExit = 0x0F4440;
constexpr uint32_t kAiTestStateOwner = 0x0F4450;
constexpr uint32_t kAiTestPosition = 0x0F4460;
constexpr uint32_t kAiTestRadius = 0x0F4470;
constexpr uint32_t kAiTestSide = 0x0F4480;

class HeroAiControllerTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    std::vector<uint32_t> slots(8, 0);
    slots[0] = kAiInitAt, slots[1] = kAiUpdateAt, slots[2] = kAiReleaseAt, slots[4] = kAiGetFollowModeAt;
    slots[5] = kAiSetFollowModeAt, slots[7] = kAiGetTargetAt;
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(kAiControllerVtable + 4 * k, slots[k]);
    memberVtable = MakeVtable({kAiTestMemberReset, 0, 0, 0, kAiTestMemberValue, 0, 0, 0, 0, kAiTestMemberName});
    stateVtable = MakeVtable({kAiTestStateEnter, kAiTestStateExit, 0, kAiTestStateOwner});
    for (uint32_t v : {0x1BD3A8u, 0x1BD3C4u, 0x1BD3E0u}) {
      for (uint32_t k = 0; k < 4; ++k) PlantU32(v + 4 * k, memory::Load32(stateVtable + 4 * k));
    }
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1BD35C, 7.0f), PlantF32(0x1BD368, 8.0f);
    PlantF32(0x1BD360, 9.0f), PlantF32(0x1BD36C, 10.0f);
    PlantF32(0x1B4948, 30.0f), PlantF32(0x1BD364, 11.0f), PlantF32(0x1BD370, 12.0f);
    Fake<Thiscall, uint32_t(uint32_t)>(0x106BF9, [this](uint32_t m) {
      PlantU32(m, memberVtable);
      L("member " + H(m));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x905E2, [this](uint32_t b) {
      L("blackboard " + H(b));
      return b;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x162DAF, [this](uint32_t r) {
      L("atexit " + H(r));
      return 0;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [](int32_t port) { return 0x334DC8u + 56u * uint32_t(port); });
    Fake<Thiscall, void(uint32_t)>(kAiTestMemberReset, [this](uint32_t m) { L("destination reset " + H(m)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kAiTestMemberValue, [this](uint32_t m, uint32_t v) {
      L("destination value " + H(m) + " " + H(v));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kAiTestMemberName, [this](uint32_t m, uint32_t name) {
      L("destination name " + H(m) + " " + memory::ReadGuestCString(name, 200));
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t v, uint32_t out) {
      const double x = memory::LoadF32(v), y = memory::LoadF32(v + 4), n = std::sqrt(x * x + y * y);
      memory::StoreF32(v, float(x / n)), memory::StoreF32(v + 4, float(y / n));
      memory::StoreF32(out, float(x / n)), memory::StoreF32(out + 4, float(y / n));
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t h, int32_t s) {
      L("request " + std::to_string(s) + " kind " + std::to_string(memory::Load8(h + 1444)));
      return 1u;
    });
    Fake<Thiscall, void(uint32_t)>(kAiTestStateEnter, [this](uint32_t s) { L("enter " + H(s)); });
    Fake<Thiscall, void(uint32_t)>(kAiTestStateExit, [this](uint32_t s) { L("exit " + H(s)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kAiTestStateOwner, [this](uint32_t s, uint32_t h) {
      L("owner " + H(s) + " " + H(h));
    });
  }
  static std::string H(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
  }
  void L(const std::string& s) { calls.push_back(s); }
  uint32_t Instance(int32_t i) { return Call<Cdecl, uint32_t(int32_t)>(kAiGetInstanceAt, i); }
  uint32_t memberVtable = 0, stateVtable = 0;
  std::vector<std::string> calls;
};

TEST_F(HeroAiControllerTest, BothRecordsAreBuiltOnFirstUse) {
  EXPECT_EQ(Instance(1), 0x44B220u + 500);
  EXPECT_EQ(memory::Load8(0x44B608) & 1, 1);
  for (uint32_t r : {0x44B220u, 0x44B220u + 500}) {
    const HeroAiController& a = AiController(r);
    EXPECT_EQ(a.vtable, 0x1BD404u);
    EXPECT_EQ(memory::Load32(r + 4), 0x1BD3A8u);
    EXPECT_EQ(memory::Load32(r + 36), 0x1BD3C4u);
    EXPECT_EQ(memory::Load32(r + 76), 0x1BD3E0u);
    EXPECT_EQ(a.player, 1);
    EXPECT_EQ(a.followMode, 0);
    EXPECT_EQ(a.nearDistance, 7.0f);
    EXPECT_EQ(a.middleDistance, 8.0f);
    EXPECT_EQ(a.farDistance, 7.0f);
    EXPECT_EQ(a.powerRate, 1.0f);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"member 44B28C", "blackboard 44B2B0", "member 44B480",
                                             "blackboard 44B4A4", "atexit 17CAA5"}));
  calls.clear();
  EXPECT_EQ(Instance(0), 0x44B220u);
  EXPECT_TRUE(calls.empty());
  EXPECT_GUEST_TRAP(Instance(2), "no controller 2");
  EXPECT_GUEST_TRAP(Instance(-1), "no controller -1");
}

TEST_F(HeroAiControllerTest, OnlyOneSlotHoldsAController) {
  PlantU8(0x44A7F8, 0), PlantU8(0x44A7F9, 1);
  Fake<Cdecl, void(uint32_t)>(0xE1B16, [](uint32_t) {});
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 0);
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0x44B220u);
  EXPECT_EQ(AiController(0x44B220).player, 0);
  EXPECT_EQ(AiController(0x44B220).pad, 0x334DC8u);
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 1);
  EXPECT_EQ(PlayerSlotOf(1).aiController, 0u);
  Call<Cdecl, void(int32_t)>(kReleasePlayerSlotObjectAt, 0);
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0u);
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 1);
  EXPECT_EQ(PlayerSlotOf(1).aiController, 0x44B220u + 500);
  EXPECT_EQ(AiController(0x44B220 + 500).player, 1);
  EXPECT_EQ(AiController(0x44B220 + 500).pad, 0x334DC8u + 56);
}

// A controller bound to a hero at (0, 0, 0) and a leader at (10, 0, 0) facing +x.
class HeroAiCommandTest : public HeroAiControllerTest {
 protected:
  void SetUp() override {
    HeroAiControllerTest::SetUp();
    self = Instance(1);
    heroVtable = Alloc(4 * 48);
    PlantU32(heroVtable + 4, kAiTestPosition);
    PlantU32(heroVtable + 20, kAiTestRadius);
    hero = Alloc(2048), leader = Alloc(2048);
    PlantU32(hero, heroVtable), PlantU32(leader, heroVtable);
    PlantF32(leader + 56, 10.0f);
    HeroAiController& a = AiController(self);
    a.hero = hero, a.leader = leader, a.pad = 0x334DC8 + 56;
    Fake<Thiscall, uint32_t(uint32_t)>(kAiTestPosition, [](uint32_t o) { return o + 56; });
    Fake<Thiscall, float(uint32_t)>(kAiTestRadius, [](uint32_t) { return 1.0f; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [](uint32_t o, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = math::Vec3f{0.0f, -1.0f, 0.0f};
      (void)o;
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = math::Vec3f{1.0f, 0.0f, 0.0f};
      return out;
    });
    calls.clear();
  }
  HeroAiController& A() { return AiController(self); }
  int32_t Consume() { return Call<Thiscall, int32_t(uint32_t)>(kAiConsumeCommandAt, self); }
  uint32_t self = 0, hero = 0, leader = 0, heroVtable = 0;
};

TEST_F(HeroAiCommandTest, JumpCommands) {
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 0);
  EXPECT_EQ(A().command, 1);
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kAiHasCommandAt, self)));
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiIsIdleAt, self)));
  PlantU8(hero + 1444, 9);
  EXPECT_EQ(Consume(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 6 kind 0"}));
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiHasCommandAt, self)));
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kAiIsIdleAt, self)));
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 1);
  EXPECT_EQ(A().command, 2);
  A().pendingAction = 0xFFE1;
  EXPECT_EQ(Consume(), 2);
  EXPECT_EQ(A().pendingAction, 0xFFE7);  // air jump queued, the other bits kept
  EXPECT_EQ(A().actionCountdown, 2);
  // No jump while jumping, diving or hovering.
  calls.clear();
  for (int32_t s : {6, 10}) {
    Hero(hero).currentState = s;
    Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 1);
    Consume();
  }
  Hero(hero).currentState = 0;
  Hero(hero).hoverMode = 1;
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 0);
  Consume();
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroAiCommandTest, MoveCommands) {
  const uint32_t dir = Alloc(8);
  PlantF32(dir, 3.0f), PlantF32(dir + 4, 4.0f);
  Call<Thiscall, void(uint32_t, uint32_t, float)>(kAiCommandMoveInDirectionAt, self, dir, 2.05f);
  EXPECT_EQ(A().command, 4);
  EXPECT_FLOAT_EQ(A().moveDirection[0], 0.6f);
  EXPECT_FLOAT_EQ(A().moveDirection[1], 0.8f);
  EXPECT_EQ(A().moveSteps, 61);
  EXPECT_EQ(memory::LoadF32(dir), 3.0f);
  EXPECT_EQ(Consume(), 4);
  EXPECT_EQ(A().mode, 3);
  Call<Thiscall, void(uint32_t, uint32_t, float)>(kAiCommandJumpAndMoveAt, self, dir, 1.0f);
  EXPECT_EQ(A().command, 5);
  EXPECT_EQ(A().moveSteps, 30);
  EXPECT_EQ(Consume(), 5);
  EXPECT_EQ(A().mode, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 6 kind 0"}));
  Hero(hero).hoverMode = 1;  // no jump: nothing at all
  A().mode = 0;
  Call<Thiscall, void(uint32_t, uint32_t, float)>(kAiCommandJumpAndMoveAt, self, dir, 1.0f);
  Consume();
  EXPECT_EQ(A().mode, 0);
}

TEST_F(HeroAiCommandTest, GoToNamedIsCutToItsRecord) {
  const std::string name(150, 'n');
  Call<Thiscall, void(uint32_t, uint32_t)>(kAiCommandGoToNamedAt, self, AllocString(name));
  EXPECT_EQ(A().command, 3);
  EXPECT_EQ(memory::ReadGuestCString(self + 384, 200), std::string(103, 'n'));
  EXPECT_EQ(memory::Load32(self + 488), 0u);  // the focus handle after the name is untouched
  A().stuckCount = 9;
  EXPECT_EQ(Consume(), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"destination name " + H(self + 108) + " " + std::string(103, 'n')}));
  EXPECT_EQ(A().mode, 4);
  EXPECT_EQ(A().stuckCount, 0);
  // The follow point was taken as it is: behind the leader on the hero's side.
  PlantF32(0x1B4994, 2.0f), PlantF32(0x1B3E48, 0.5f);
  Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, 1);
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().followPoint.x, 8.0f);
  EXPECT_EQ(A().followPoint.y, -1.5f);
}

TEST_F(HeroAiCommandTest, SetModeKeepsTheModeForQueuedActions) {
  A().mode = 2;
  A().pendingAction = 0x0021;
  Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, 5);
  EXPECT_EQ(A().mode, 2);
  EXPECT_EQ(AiActionKindOf(A().pendingAction), 3);
  EXPECT_EQ(A().pendingAction & 0xFFE1, 0x21);
  EXPECT_EQ(A().actionCountdown, 2);
  Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, 6);
  EXPECT_EQ(A().mode, 2);
  EXPECT_EQ(AiActionKindOf(A().pendingAction), 4);
  EXPECT_EQ(A().actionCountdown, 1);
  for (int32_t m : {0, 2, 3, 7, 9}) {
    Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, m);
    EXPECT_EQ(A().mode, m);
  }
}

TEST_F(HeroAiCommandTest, FollowPointSmoothing) {
  PlantF32(0x1B4994, 2.0f), PlantF32(0x1B3E48, 0.5f);
  PlantF32(0x1B5930, 4.0f), PlantF32(0x1B49C0, 0.25f);
  // The hero on the leader's +y side: the side direction turns round.
  PlantF32(hero + 60, 3.0f);
  A().followPoint = math::Vec3f{8.0f, 0.0f, 0.0f};
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiUpdateFollowPointAt, self, 1);
  EXPECT_EQ(A().followPoint.x, 8.0f);
  EXPECT_EQ(A().followPoint.y, 1.5f);  // a jump of 1.5 is taken at once
  PlantF32(leader + 56, 18.0f);
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiUpdateFollowPointAt, self, 1);
  EXPECT_EQ(A().followPoint.x, 10.0f);  // 8 + (16 - 8) / 4
  EXPECT_EQ(A().followPoint.y, 1.5f);
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiUpdateFollowPointAt, self, 0);
  EXPECT_EQ(A().followPoint.x, 16.0f);
}

class HeroAiOperationsTest : public HeroAiCommandTest {};

TEST_F(HeroAiOperationsTest, ObjectHandleRefersTo) {
  const uint32_t handle = Alloc(4), node = Alloc(16), object = Alloc(16);
  PlantU32(node + 12, object);
  struct Case {
    uint32_t object, node;
    bool refers;
  };
  for (const Case k : {Case{0, 0, true}, Case{object, 0, false}, Case{object, node, true}, Case{object + 16, node, false},
                       Case{0, node, false}}) {
    PlantU32(handle, k.node);
    EXPECT_EQ((Call<Cdecl, bool(uint32_t, uint32_t)>(kObjectHandleRefersToAt, k.object, handle)), k.refers)
        << k.object << " " << k.node;
  }
}

TEST_F(HeroAiOperationsTest, PadStickTurnsWithTheView) {
  PlantF32(0x4466C0, 3.0f), PlantF32(0x4466CC, 4.0f);
  PlantF32(0x1B4A24, 0.1f);
  const uint32_t pad = Alloc(56);
  struct Case {
    float x, y, sx, sy;
  };
  for (const Case k : {Case{0.6f, 0.8f, 0.0f, -1.0f}, Case{1.0f, 0.0f, 0.8f, -0.6f}, Case{0.05f, 0.0f, 0.0f, 0.0f},
                       Case{0.0f, -1.0f, 0.6f, 0.8f}}) {
    Call<Cdecl, void(uint32_t, float, float)>(kAiSetPadStickAt, pad, k.x, k.y);
    EXPECT_NEAR(memory::LoadF32(pad + 24), k.sx, 1e-6) << k.x << " " << k.y;
    EXPECT_NEAR(memory::LoadF32(pad + 28), k.sy, 1e-6) << k.x << " " << k.y;
  }
  EXPECT_EQ(memory::LoadF32(0x4466C0), 3.0f);  // the view's own direction is left alone
  for (uint32_t o = 12; o < 32; o += 4) PlantU32(A().pad + o, 0xFFFFFFFF);
  Call<Thiscall, void(uint32_t)>(kAiResetPadAt, self);
  for (uint32_t o = 12; o < 32; o += 4) EXPECT_EQ(memory::Load32(A().pad + o), 0u) << o;
}

TEST_F(HeroAiOperationsTest, FollowModes) {
  struct Case {
    int32_t mode;
    float near, middle, far;
  };
  for (const Case k : {Case{1, 9.0f, 10.0f, 9.0f}, Case{2, 30.0f, 11.0f, 12.0f}, Case{3, 30.0f, 11.0f, 12.0f},
                       Case{0, 7.0f, 8.0f, 7.0f}}) {
    Call<Thiscall, void(uint32_t, int32_t)>(kAiSetFollowModeAt, self, k.mode);
    EXPECT_EQ(A().followMode, k.mode);
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kAiGetFollowModeAt, self)), k.mode);
    EXPECT_EQ(A().nearDistance, k.near) << k.mode;
    EXPECT_EQ(A().middleDistance, k.middle) << k.mode;
    EXPECT_EQ(A().farDistance, k.far) << k.mode;
  }
}

TEST_F(HeroAiOperationsTest, InstallAndAttachStates) {
  HeroCharacter& h = Hero(hero);
  for (uint32_t s = 0; s < 19; ++s) h.stateTable[s] = 0x9000 + 16 * s;
  PlantU32(0x9000 + 16 * 8, stateVtable);
  h.currentState = 8;
  Call<Thiscall, void(uint32_t)>(kAiInstallStatesAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"exit 9080", "enter " + H(self + 4)}));
  EXPECT_EQ(h.stateTable[0], self + 4);
  EXPECT_EQ(h.stateTable[8], self + 4);
  EXPECT_EQ(h.stateTable[1], self + 36);
  EXPECT_EQ(h.stateTable[4], self + 76);
  EXPECT_EQ(h.stateTable[2], 0x9020u);
  EXPECT_EQ(h.stateTable[9], 0x9090u);
  EXPECT_EQ(A().statesInstalled, 1);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kAiAttachStatesAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"owner " + H(self + 4) + " " + H(hero),
                                             "owner " + H(self + 36) + " " + H(hero),
                                             "owner " + H(self + 76) + " " + H(hero)}));
  for (uint32_t s : {4u, 36u, 76u}) {
    const AiStateWords& w = memory::Ref<AiStateWords>(self + s);
    EXPECT_EQ(w.blackboard, self + 144);
    EXPECT_EQ(w.leader, leader);
    EXPECT_EQ(w.controller, self);
  }
}

TEST_F(HeroAiOperationsTest, PendingActions) {
  const uint32_t pad = A().pad;
  A().player = 1;
  PlantU32(0x2C43B8 + 4, 0x100);  // power modifier
  PlantU32(0x2C43D8 + 4, 0x2);    // b0
  PlantU32(0x2C43E8 + 4, 0x8);    // b2, the button of entry 2
  A().pendingAction = uint16_t(2 << 1 | 2 << 5);
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  for (uint32_t o : {12u, 16u, 20u}) EXPECT_EQ(memory::Load32(pad + o), 0x108u) << o;
  Call<Thiscall, void(uint32_t)>(kAiResetPadAt, self);
  A().pendingAction = uint16_t(4 << 1);
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  for (uint32_t o : {12u, 16u, 20u}) EXPECT_EQ(memory::Load32(pad + o), 0x2u) << o;
  // The air jump waits for the dive.
  A().pendingAction = uint16_t(3 << 1);
  A().actionCountdown = 0;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_EQ(A().actionCountdown, 2);
  EXPECT_TRUE(calls.empty());
  Hero(hero).currentState = 10;
  A().actionCountdown = 1;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_TRUE(calls.empty());
  A().actionCountdown = 0;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 6 kind 0"}));
  EXPECT_EQ(memory::Load8(hero + 1444), 1);
  // Carrying, and unable to fly: nothing.
  calls.clear();
  Hero(hero).carryMode = 1;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroAiOperationsTest, StuckCount) {
  const uint32_t bb = self + 144;
  PlantF32(0x1B4FD4, 0.25f);
  A().previousPosition = math::Vec3f{1.0f, 1.0f, 5.0f};
  PlantF32(bb, 1.3f), PlantF32(bb + 4, 1.3f), PlantF32(bb + 8, 9.0f);
  for (int32_t mode : {1, 2, 4}) {
    A().mode = mode, A().stuckCount = 3;
    Call<Thiscall, void(uint32_t)>(kAiCountStuckFramesAt, self);
    EXPECT_EQ(A().stuckCount, 4) << mode;
  }
  for (int32_t mode : {0, 3, 7}) {
    A().mode = mode, A().stuckCount = 3;
    Call<Thiscall, void(uint32_t)>(kAiCountStuckFramesAt, self);
    EXPECT_EQ(A().stuckCount, 0) << mode;
  }
  A().mode = 1, A().stuckCount = 3;
  PlantF32(bb, 1.5f);  // 0.25 + 0.09 is not below 0.25
  Call<Thiscall, void(uint32_t)>(kAiCountStuckFramesAt, self);
  EXPECT_EQ(A().stuckCount, 0);
  A().stuckCount = 61;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, int32_t)>(kAiIsStuckForAt, self, 60)));
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, int32_t)>(kAiIsStuckForAt, self, 61)));
}

TEST_F(HeroAiOperationsTest, PowerCandidatesSortHighestFirst) {
  const uint32_t a = Alloc(4), b = Alloc(4);
  struct Case {
    int32_t x, y, r;
  };
  for (const Case k : {Case{5, 3, -1}, Case{3, 5, 1}, Case{4, 4, 0}, Case{-2, 1, 1}, Case{-1, -7, -1}}) {
    PlantU32(a, uint32_t(k.x)), PlantU32(b, uint32_t(k.y));
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kAiPowerCandidateCompareAt, a, b)), k.r) << k.x << " " << k.y;
  }
}

}  // namespace
}  // namespace hero
