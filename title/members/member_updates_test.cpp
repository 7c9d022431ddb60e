#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "title/members/member_f.h"
#include "title/members/member_h.h"
#include "title/members/presence_component.h"
#include "title/members/test_members.h"
#include "title/world/object_frame.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

class MemberUpdatesTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) { return uint8_t(memory::Load32(h) != o); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
      Log("set " + Hex(t));
      memory::Store32(h, t);
    });
    for (const auto& e : std::vector<std::pair<uint32_t, std::string>>{
             {0x106E32, "player"}, {0x1047DC, "wander"}, {0x1048CF, "origin"}, {0x106F32, "pool"}}) {
      const std::string what = e.second;
      Fake<Thiscall, void(uint32_t, uint32_t)>(e.first, [this, what](uint32_t self, uint32_t o) {
        EXPECT_EQ(self, member);
        Log(what + " " + Hex(o));
      });
    }
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x106C4D, [this](uint32_t self, uint32_t o, uint32_t full) {
      EXPECT_EQ(self, member);
      Log("object " + Hex(o) + " " + std::to_string(full));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0xCEDF7, [this](uint32_t out, uint32_t o, uint32_t t) {
      Log("approach " + Hex(o) + " " + Hex(t));
      memory::Ref<math::Vec3f>(out) = {4.5f, 5.5f, 6.5f};
      return out;
    });
    owner = MakeOwner({});
    record = Filled(28, 0x11);
    memory::Store32(record, owner);
  }
  uint32_t TargetHeld(bool held) {
    const uint32_t d = MakeOwner({});
    SetSlot(d, 9, AskedOf<uint8_t>(d, [held] { return uint8_t(held); }));
    return MakeOwner({{37, d}});
  }
  void UpdateF(uint32_t active) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x108FCD, member, record, active);
  }
  MemberF& F() { return memory::Ref<MemberF>(member); }
  uint32_t owner = 0, record = 0, member = 0;
};

TEST_F(MemberUpdatesTest, TargetRuleRunsByCodeAndActiveFlag) {
  member = Filled(48, 0x00) + 0x10;  // any address; the refresh is off (move flags 2)
  struct Case {
    uint8_t code;
    uint32_t active;
    std::vector<std::string> want;
  };
  const std::string o = Hex(owner);
  for (const Case& k : {Case{0, 0, {"object " + o + " 0"}}, Case{4, 1, {"object " + o + " 1"}},
                        Case{2, 7, {"object " + o + " 7"}}, Case{5, 1, {"player " + o}}, Case{5, 0, {}},
                        Case{32, 1, {"wander " + o}}, Case{32, 0, {}}, Case{33, 1, {"origin " + o}}, Case{33, 0, {}},
                        Case{64, 1, {"pool " + o}}, Case{65, 1, {"pool " + o}}, Case{65, 0, {}}, Case{6, 1, {}},
                        Case{31, 1, {}}, Case{34, 1, {}}, Case{63, 1, {}}, Case{66, 1, {}}}) {
    F().code = k.code;
    F().moveFlags = 2;
    UpdateF(k.active);
    EXPECT_EQ(calls, k.want) << int(k.code) << " " << k.active;
  }
}

TEST_F(MemberUpdatesTest, AHeldTargetIsDroppedOnlyUnderItsRule) {
  member = Filled(48, 0x00);
  struct Case {
    uint16_t rule;
    bool held;
    bool dropped;
  };
  for (const Case& k : {Case{0x4, true, true}, Case{0x4, false, false}, Case{0x3, true, false}, Case{0xFFFB, true, false},
                        Case{0x6, true, true}}) {
    const uint32_t t = TargetHeld(k.held);
    F().target = t;
    F().ruleFlags = k.rule;
    F().code = 9;
    UpdateF(1);
    EXPECT_EQ(F().target, k.dropped ? 0u : t) << k.rule << " " << k.held;
    EXPECT_EQ(calls, k.dropped ? std::vector<std::string>{"set 0"} : std::vector<std::string>{});
  }
}

TEST_F(MemberUpdatesTest, TheApproachPointIsRefreshedEveryFifteenTicks) {
  // (address >> 4) + tick divisible by 15, signed: the address 0x10000F0 gives 0x10000F.
  member = 0x10000F0;
  const uint32_t t = TargetHeld(false);
  struct Case {
    uint32_t tick;
    uint16_t moveFlags;
    uint32_t target;
    bool refreshed;
  };
  const uint32_t base = 0x10000F % 15;  // 1048591 % 15 = 1
  for (const Case& k : {Case{15 - base, 8, t, true}, Case{30 - base, 8, t, true}, Case{16 - base, 8, t, false},
                        Case{14 - base, 8, t, false}, Case{15 - base, 8, 0, false}, Case{15 - base, 9, t, false},
                        Case{15 - base, 0, t, false}}) {
    memory::FillGuest(member, 0xAA, 36);
    F().target = k.target;
    F().ruleFlags = 0;
    F().code = 9;
    F().moveFlags = k.moveFlags;
    PlantU32(0x2AFD58, k.tick);
    UpdateF(0);
    EXPECT_EQ(F().hasPoint, k.refreshed ? 1 : 0xAA) << k.tick << " " << k.moveFlags;
    if (k.refreshed) {
      EXPECT_EQ(calls, std::vector<std::string>{"approach " + Hex(owner) + " " + Hex(t)});
      EXPECT_EQ(std::make_tuple(F().point.x, F().point.y, F().point.z), std::make_tuple(4.5f, 5.5f, 6.5f));
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
  // A negative sum keeps the sign of its remainder: -15 refreshes, -14 does not.
  member = 0xFFFFFF00;  // >> 4 as a signed value: -16
  memory::FillGuest(0xFFFFFF00, 0xAA, 36);
  F().target = t;
  F().ruleFlags = 0;
  F().code = 9;
  F().moveFlags = 8;
  PlantU32(0x2AFD58, 1);
  UpdateF(0);
  EXPECT_EQ(F().hasPoint, 1);
  PlantU32(0x2AFD58, 2);
  F().hasPoint = 0;
  UpdateF(0);
  EXPECT_EQ(F().hasPoint, 0);
}

TEST_F(MemberUpdatesTest, RouteUpdateCountsDownAndWalksFromThePosition) {
  const uint32_t h = Filled(152, 0x00);
  const uint32_t m = Alloc(36);
  Game(owner).position = {12.5f, -3.25f, 9.0f};
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105843, [this, h, m](uint32_t self, uint32_t o) {
    EXPECT_EQ(std::make_pair(self, o), std::make_pair(h, m));
    Log("moved");
    return uint8_t(1);
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x105767, [this, h, m](uint32_t self, uint32_t o, uint32_t p) {
    EXPECT_EQ(std::make_pair(self, o), std::make_pair(h, m));
    Log("advance " + std::to_string(memory::LoadF32(p)) + " " + std::to_string(memory::LoadF32(p + 4)));
  });
  for (const auto& k : std::vector<std::pair<uint8_t, uint8_t>>{{0, 0}, {1, 0}, {255, 254}}) {
    memory::Ref<MemberH>(h).coolDown = k.first;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x108F31, h, record, m, 0xCCCCCCCC);
    EXPECT_EQ(memory::Ref<MemberH>(h).coolDown, k.second);
    EXPECT_EQ(calls, (std::vector<std::string>{"moved", "advance 12.500000 -3.250000"}));
  }
}

TEST_F(MemberUpdatesTest, DeletingDestructorsFreeOnlyWithBitZero) {
  struct Case {
    uint32_t routine, destructor;
    const char* free;
  };
  Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { Log("free " + Hex(b)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t b) { Log("delete " + Hex(b)); });
  for (const Case& k : {Case{0x108F95, 0x105EFD, "free"}, Case{0x108FB1, 0x106C3C, "free"},
                        Case{0x10952B, 0x107502, "free"}, Case{0x109547, 0x1077A2, "free"},
                        Case{0x109563, 0x108550, "free"}, Case{0x10957F, 0x108795, "delete"}}) {
    Fake<Thiscall, void(uint32_t)>(k.destructor, [this](uint32_t s) { Log("destroy " + Hex(s)); });
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
      calls.clear();
      const uint32_t o = 0x123450;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.routine, o, flags)), o);
      std::vector<std::string> want{"destroy 123450"};
      if (flags & 1) want.push_back(std::string(k.free) + " 123450");
      EXPECT_EQ(calls, want) << Hex(k.routine) << " " << flags;
    }
  }
}

TEST_F(MemberUpdatesTest, ResetToDormantMarksTheHolderFlagsAndList) {
  const uint32_t self = Filled(1144, 0x00);
  uint32_t flags = 0xF3;
  memory::Store32(self + 812, MakeVtable({0, 0, AskedOf<uint32_t>(self + 812, [&flags] { return flags; }),
                                          Stub<Thiscall, void(uint32_t, uint32_t)>([this, self, &flags](uint32_t m, uint32_t f) {
                                            EXPECT_EQ(m, self + 812);
                                            Log("flags " + Hex(f));
                                            flags = f;
                                          })}));
  Fake<Thiscall, void(uint32_t)>(0x5D85A, [this](uint32_t o) { Log("reset " + Hex(o)); });
  Fake<Cdecl, void(uint32_t)>(0x5A8F1, [this](uint32_t o) { Log("dormant " + Hex(o)); });
  Game(self).stateMaskLow = 0x00402010;
  Game(self).stateMaskHigh = 0x77;
  Call<Thiscall, void(uint32_t)>(0x105598, self);
  const std::string s = Hex(self);
  EXPECT_EQ(calls, (std::vector<std::string>{"reset " + s, "mask " + s + " 80402010 77", "flags F2", "flags F6",
                                             "dormant " + s}));
}

TEST_F(MemberUpdatesTest, HolderSharesTeamBits) {
  struct Case {
    bool held9, held8;
    uint32_t holderHigh, selfHigh;
    uint8_t want;
  };
  for (const Case& k : {Case{true, false, 0x02, 0x02, 1}, Case{false, true, 0x10, 0x1F, 1}, Case{true, true, 0x01, 0x01, 0},
                        Case{true, false, 0x20, 0xFFFFFFE1, 0}, Case{true, false, 0x04, 0x08, 0},
                        Case{false, false, 0x1E, 0x1E, 0}}) {
    const uint32_t self = Filled(1144, 0x00);
    const uint32_t holder = MakeOwner({});
    Game(holder).stateMaskHigh = k.holderHigh;
    Game(self).stateMaskHigh = k.selfHigh;
    Game(self).stateMaskLow = 0xFFFFFFFF;
    const uint32_t handle = Alloc(4);
    memory::Store32(handle, holder);
    const bool h9 = k.held9, h8 = k.held8;
    std::vector<uint32_t> table(10, 0);
    table[5] = AskedOf<uint32_t>(self + 812, [handle] { return handle; });
    table[8] = AskedOf<uint8_t>(self + 812, [h8] { return uint8_t(h8); });
    table[9] = AskedOf<uint8_t>(self + 812, [h9] { return uint8_t(h9); });
    const uint32_t t = Alloc(40);
    for (uint32_t i = 0; i < 10; ++i) memory::Store32(t + 4 * i, table[i]);
    memory::Store32(self + 812, t);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x1055E8, self)), k.want) << k.holderHigh << " " << k.selfHigh;
  }
}

TEST_F(MemberUpdatesTest, HookForwardersPassTheCharacterAndArgument) {
  const uint32_t self = Filled(1144, 0x00);
  std::vector<uint32_t> table(12, 0);
  for (uint32_t slot : {8u, 10u})
    table[slot] = Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>([this, slot, self](uint32_t p, uint32_t o, uint32_t a) {
      EXPECT_EQ(p, self + 984);
      Log("slot " + std::to_string(slot) + " " + Hex(o) + " " + Hex(a));
      return uint8_t(0x50 + slot);
    });
  const uint32_t t = Alloc(48);
  for (uint32_t i = 0; i < 12; ++i) memory::Store32(t + 4 * i, table[i]);
  memory::Store32(self + 984, t);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105640, self, 0x4321)), 0x58);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105655, self, 0x8765)), 0x5A);
  EXPECT_EQ(calls, (std::vector<std::string>{"slot 8 " + Hex(self) + " 4321", "slot 10 " + Hex(self) + " 8765"}));
}

TEST_F(MemberUpdatesTest, PresenceComponentIsARegisteredObjectWithItsOwnTable) {
  const uint32_t p = Filled(12, 0x5C);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2C0BC, [this](uint32_t s, uint32_t o) {
    Log("base " + Hex(s) + " " + Hex(o));
    memory::Store32(s, 0x1C0000);
    return s;
  });
  Fake<Thiscall, void(uint32_t)>(0x2C0F3, [this](uint32_t s) { Log("~base " + Hex(memory::Load32(s))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t b) { Log("delete " + Hex(b)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10AEDD, p, owner)), p);
  EXPECT_EQ(memory::Load32(p), kPresenceComponentVtable);
  for (uint32_t a : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10AEF5, p, a)), 0u);
  memory::Store32(p, 0x1C0000);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10AEFA, p, 0)), p);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10AEFA, p, 1)), p);
  EXPECT_EQ(calls, (std::vector<std::string>{"base " + Hex(p) + " " + Hex(owner), "~base 1C80BC", "~base 1C80BC",
                                             "delete " + Hex(p)}));
}

}  // namespace
}  // namespace members
