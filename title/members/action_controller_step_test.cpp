#include <tuple>

#include "title/members/action_controller.h"
#include "title/members/test_members.h"
#include "title/world/object_frame.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

constexpr uint32_t kStepTestCases[21] = {0x10922D, 0x109237, 0x109241, 0x10924B, 0x109255, 0x10925F, 0x109269,
                                         0x10927A, 0x1092A4, 0x1092AB, 0x1092B2, 0x1092B9, 0x1092C0, 0x1092C7,
                                         0x1092CE, 0x1092D5, 0x1092DC, 0x1092E3, 0x1092EA, 0x1092F1, 0x1092F8};

class ActionControllerStepTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    // A planted copy of the request's table: codes 1..21 take the cases in order, 22 has no script.
    for (uint32_t i = 0; i < 21; ++i) PlantU32(0x1094D3 + 4 * i, kStepTestCases[i]);
    PlantU32(0x1094D3 + 4 * 21, 0x109368);
    Fake<Thiscall, uint32_t(uint32_t)>(0xD0D37, [](uint32_t r) {
      memory::Store32(r + 8, 0x7FFFFFFF);
      memory::Store8(r + 16, 0);
      return r;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69681, [](uint32_t d, uint32_t s) {
      memory::Store32(d + 8, memory::Load32(s + 8));
      return d;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6773, [](uint32_t d, uint32_t s) {
      memory::MoveInGuest(d + 4, s + 4, 16);
      return d;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [](uint32_t) {});
    script = Alloc(8);
    memory::Store32(script, MakeVtable({Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this](uint32_t, uint32_t out, uint32_t name, uint32_t code) {
          Log("lookup " + Hex(name) + " " + std::to_string(code));
          memory::Store32(out + 8, entryFound ? 0x31u : 0x7FFFFFFFu);
          return out;
        })}));
    const uint32_t word = Alloc(4);
    memory::Store32(word, script);
    const uint32_t hooks = MakeOwner({});
    SetSlot(hooks, 1, Stub<Thiscall, uint32_t(uint32_t)>([word](uint32_t) { return word; }));
    owner = MakeOwner({{39, hooks}});
    self = Filled(56, 0x00);
    memory::Store32(self, MakeVtable({0, 0, 0, 0,
                                      Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t a) {
                                        Log("queue " + std::to_string(memory::Load8(a + 16)) + " " +
                                            Hex(memory::Load32(a + 8)));
                                      }),
                                      0x1090D8,
                                      Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(
                                          [this](uint32_t, uint32_t o, uint32_t bits) {
                                            EXPECT_EQ(o, owner);
                                            Log("state " + Hex(bits));
                                            return uint8_t(0);
                                          }),
                                      0, 0, 0x10749C}));
    Ctl().current.ref.entry = 0x7FFFFFFF;
    Ctl().queued.ref.entry = 0x7FFFFFFF;
  }
  ActionController& Ctl() { return memory::Ref<ActionController>(self); }
  uint8_t Request(uint32_t code) {
    calls.clear();
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x1090D8, self, owner, code);
  }
  uint32_t self = 0, owner = 0, script = 0;
  bool entryFound = true;
};

TEST_F(ActionControllerStepTest, RequestFollowsTheRunningCode) {
  struct Case {
    uint8_t cur;
    uint16_t tick;
    uint32_t r;
    uint8_t want;
  };
  std::vector<Case> cases = {{0, 0, 3, 1}, {1, 0, 1, 0}, {1, 0, 3, 1}, {17, 0, 17, 1}, {17, 0, 13, 0},
                             {20, 14, 20, 0}, {20, 15, 20, 1}, {20, 0, 3, 1}, {13, 15, 13, 1}, {13, 14, 13, 0},
                             {13, 0, 18, 1}, {13, 0, 12, 0}, {14, 0, 14, 0}, {14, 0, 15, 1}, {18, 0, 1, 0},
                             {9, 0, 18, 1}, {9, 0, 3, 0}, {10, 0, 15, 1}, {15, 0, 11, 1}, {16, 0, 13, 0}};
  for (uint8_t same : {2, 3, 4, 5, 6, 7, 8, 11, 12, 21, 22}) cases.push_back({same, 0, same, 0});
  for (const Case& k : cases) {
    Ctl().current.mode = k.cur;
    Ctl().current.tick = k.tick;
    EXPECT_EQ(Request(k.r), k.want) << int(k.cur) << " " << k.r;
    if (k.want) {
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(calls[1], "queue " + std::to_string(k.r) + " 31");
    }
  }
  for (uint32_t never : {0u, 19u}) {
    Ctl().current.mode = 0;
    EXPECT_EQ(Request(never), 0);
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(ActionControllerStepTest, RequestNamesAndSideEffects) {
  struct Case {
    uint32_t r;
    bool found;
    uint8_t state;
    std::vector<std::string> want;
    uint8_t result;
  };
  const std::vector<Case> cases = {
      {1, true, 0, {"lookup 1C7E50 1", "queue 1 31"}, 1},
      {21, true, 0, {"lookup 1C7CF4 21", "queue 21 31", "state 1"}, 1},
      {11, true, 0, {"lookup 1C7DB8 11", "queue 11 31", "state 4"}, 1},
      {12, true, 0, {"lookup 1C7DA4 12", "queue 12 31", "state 200"}, 1},
      {12, true, 0x40, {"lookup 1C7DA4 12", "queue 12 31"}, 1},
      {17, true, 0, {"lookup 1C7D44 17", "queue 17 31", "state 200"}, 1},
      {18, true, 2, {"lookup 1C7D34 18", "queue 18 31", "state 1"}, 1},
      {18, true, 0, {"lookup 1C7D34 18", "queue 18 31"}, 1},
      {21, false, 0, {"lookup 1C7CF4 21", "state 1"}, 0},
      {22, true, 0, {"state 1"}, 0},
      {20, true, 8, {}, 0},
      {3, false, 0, {"lookup 1C7E38 3"}, 0},
  };
  for (const Case& k : cases) {
    Ctl().current.mode = 0;
    Ctl().state = k.state;
    entryFound = k.found;
    EXPECT_EQ(Request(k.r), k.result) << k.r;
    EXPECT_EQ(calls, k.want) << k.r;
  }
}

TEST_F(ActionControllerStepTest, QueuedActionReplacesTheRunningOneAtUpdate) {
  std::vector<std::tuple<uint32_t, uint32_t, int32_t, uint32_t, uint32_t>> scripts;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x696A2, [&](uint32_t ref, uint32_t v) {
    if (scripts.empty() || std::get<4>(scripts.back()) != 0) scripts.emplace_back(ref, v, 0, 0, 0);
    auto& s = scripts.back();
    const int n = int(std::get<3>(scripts.back()) & 0xFF);
    if (n == 1) std::get<2>(s) = int32_t(v);
    if (n == 3) std::get<4>(s) = v;
    std::get<3>(s) = (std::get<3>(s) & ~0xFFu) | uint32_t(n + 1);
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o; });
  int32_t scriptResult = 0;
  Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [&](uint32_t) { return scriptResult; });
  const uint32_t part = Alloc(8);
  memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, 0, Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([](uint32_t, uint32_t) {
                                      return uint8_t(1);
                                    }),
                                    0, 0, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t) { return 0u; })}));
  Ctl().part = part;
  Ctl().state = 0x11;
  Ctl().current.ref.entry = 0x21;
  Ctl().current.mode = 5;
  Ctl().current.tick = 7;
  Ctl().queued.ref.entry = 0x22;
  Ctl().queued.mode = 6;
  Ctl().countdown = 9;
  const uint32_t record = Alloc(28);
  memory::Store32(record, owner);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x107102, self, record);
  // The running action ends with tick -1; the queued one starts at its tick 0.
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(std::get<1>(scripts[0]), owner);
  EXPECT_EQ(std::get<2>(scripts[0]), -1);
  EXPECT_EQ(std::get<4>(scripts[0]), 0x11u);
  EXPECT_EQ(std::get<2>(scripts[1]), 0);
  EXPECT_EQ(Ctl().current.ref.entry, 0x22);
  EXPECT_EQ(Ctl().current.mode, 6);
  EXPECT_EQ(Ctl().queued.ref.entry, 0x7FFFFFFF);
  EXPECT_EQ(Ctl().current.tick, 1);
  EXPECT_EQ(Ctl().countdown, -1);
  // An idle controller of a defeated owner asks for 18 on every update.
  Ctl().current.ref.entry = 0x7FFFFFFF;
  Ctl().current.mode = 2;
  Game(owner).stateMaskLow = 0x800010;
  Ctl().state = 1;
  for (int i = 0; i < 2; ++i) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x107102, self, record);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "lookup 1C7D34 18");
  }
}

TEST_F(ActionControllerStepTest, EventFlagsInMode15Request12) {
  const uint32_t record = Alloc(16);
  memory::Store32(record, owner);
  memory::Store32(record + 12, 3);
  Ctl().current.mode = 15;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10739B, self, record);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "lookup 1C7DA4 12");
  memory::Store32(record + 12, 2);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10739B, self, record);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "lookup 1C7DB8 11");
}

}  // namespace
}  // namespace members
