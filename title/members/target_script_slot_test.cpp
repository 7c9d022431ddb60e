#include "title/members/target_script_slot.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"

#include "title/members/member_calls.h"
#include "title/members/test_members.h"
#include "title/core/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

class TargetScriptSlotTest : public MembersTest {};

TEST_F(TargetScriptSlotTest, ResetAndModeGroups) {
  Fake<Thiscall, uint32_t(uint32_t)>(0x22B41, [](uint32_t self) {
    memory::Store32(self + 8, 0x7FFFFFFF);
    return self;
  });
  std::vector<uint32_t> assigned;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B9D, [&](uint32_t self, uint32_t source) {
    assigned.push_back(self);
    memory::Store32(self + 8, memory::Load32(source + 8));
    return self;
  });
  const uint32_t s = Filled(92);
  Call<Thiscall, void(uint32_t)>(0x104DCE, s);
  EXPECT_EQ(assigned, (std::vector<uint32_t>{s + 40, s + 60}));
  const TargetScriptSlot& t = memory::Ref<TargetScriptSlot>(s);
  EXPECT_EQ(t.countdown, -1);
  EXPECT_EQ(t.events, 0);
  EXPECT_EQ(t.word88, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104EB0, s)), 34u);
  EXPECT_EQ(memory::Load32(s + 4), 0xAAAAAAAAu);  // the MemberF is not touched
  struct Case {
    uint16_t before;
    uint32_t request;
    uint16_t after;
  };
  for (const Case& k : {Case{34, 4, 36}, Case{34, 0x10, 0x12}, Case{2, 3, 1}, Case{1, 3, 2}, Case{0x22, 0x100, 0x122},
                        Case{0x14, 0x30, 0x24}}) {
    memory::Ref<TargetScriptSlot>(s).mode = k.before;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x104E35, s, k.request);
    EXPECT_EQ(t.mode, k.after) << k.before << " " << k.request;
  }
  EXPECT_EQ(c.esp, kStackTop);
}

// A slot whose MemberF and script references are fakes with their owners' contracts.
class TargetScriptUpdateTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t)>(0x22B41, [](uint32_t r) {
      memory::Store32(r, kScriptRefWithWordVtable);
      memory::Store32(r + 4, 0);
      memory::Store32(r + 8, 0x7FFFFFFF);
      memory::Store32(r + 12, 0);
      memory::Store16(r + 18, 0);
      return r;
    });
    // Copies the reference and the callback word; the 16-bit word +18 starts again at 0.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B9D, [this](uint32_t r, uint32_t from) {
      Log("assign " + std::to_string(r - s) + " " + Hex(memory::Load32(from + 8)));
      memory::Store32(r + 4, memory::Load32(from + 4));
      memory::Store32(r + 8, memory::Load32(from + 8));
      memory::Store32(r + 12, memory::Load32(from + 12));
      memory::Store16(r + 18, 0);
      return r;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t r) { Log("drop " + Hex(memory::Load32(r))); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x696A2, [this](uint32_t r, uint32_t v) {
      lastRun = r;
      Log("run " + std::to_string(r - s) + " " + Hex(v));
    });
    // The entry is run on the reference its values were handed to.
    Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [this](uint32_t r) {
      EXPECT_EQ(r, lastRun);
      return Next();
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o == 0x44F340 ? 0u : o; });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0xCE894, [this](uint32_t o, uint32_t f) {
      EXPECT_EQ(o, object);
      EXPECT_EQ(f, s + 4);
      return reach != 0;
    });
    s = Filled(92, 0x3C);
    Call<Thiscall, uint32_t(uint32_t)>(0x22B41, s + 40);
    Call<Thiscall, uint32_t(uint32_t)>(0x22B41, s + 60);
    T().countdown = -1;
    T().events = 0;
    T().word88 = 0x2001;
    memory::Store32(s + 4, MakeVtable({0,
                                       Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t f, uint32_t r, uint32_t n) {
                                         EXPECT_EQ(f, s + 4);
                                         EXPECT_EQ(r, record);
                                         Log("step " + std::to_string(n & 0xFF));
                                       }),
                                       0, AskedOf<uint8_t>(s + 4, [this] { return reached; })}));
    object = Alloc(16);
    record = Filled(28, 0x6B);
    memory::Store32(record, object);
    source = Alloc(20);
    Call<Thiscall, uint32_t(uint32_t)>(0x22B41, source);
  }
  TargetScriptSlot& T() { return memory::Ref<TargetScriptSlot>(s); }
  int32_t Next() {
    const int32_t v = results.empty() ? 0 : results.front();
    if (!results.empty()) results.erase(results.begin());
    return v;
  }
  void Assign(int32_t entry, uint32_t callback = 0) {
    memory::Store32(source + 8, uint32_t(entry));
    memory::Store32(source + 12, callback);
    Call<Thiscall, void(uint32_t, uint32_t)>(0x1076C3, s, source);
  }
  void Update(uint32_t flags, uint8_t notify) {
    memory::Store32(record + 24, flags);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x10752F, s, record, 0xABCDEF00u | notify);
  }

  uint32_t s = 0, object = 0, record = 0, source = 0, lastRun = 0;
  uint8_t reach = 0, reached = 0;
  std::vector<int32_t> results;
};

TEST_F(TargetScriptUpdateTest, AssignQueuesWhileAScriptRuns) {
  Assign(0x7FFFFFFF);  // an empty script leaves the slot idle
  EXPECT_EQ(T().countdown, -1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x107717, s)), s + 40);
  T().events = 0x55;
  Assign(0x31);
  EXPECT_EQ(T().current.ref.entry, 0x31);
  EXPECT_EQ(T().countdown, 1);
  EXPECT_EQ(T().events, 0);
  T().events = 0x8;
  T().countdown = 7;
  Assign(0x32);
  Assign(0x33);  // overwrites the queued one
  EXPECT_EQ(T().current.ref.entry, 0x31);
  EXPECT_EQ(T().queued.ref.entry, 0x33);
  EXPECT_EQ(T().countdown, 7);
  EXPECT_EQ(T().events, 0x8);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x107717, s)), s + 60);
  // A callback alone makes a script set.
  Call<Thiscall, uint32_t(uint32_t)>(0x22B41, s + 40);
  Call<Thiscall, uint32_t(uint32_t)>(0x22B41, s + 60);
  Assign(0x7FFFFFFF, 0x4321);
  EXPECT_EQ(T().countdown, 1);
  Assign(0x7FFFFFFF, 0x5432);
  EXPECT_EQ(T().queued.callback, 0x5432u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(TargetScriptUpdateTest, EventsReachTheScriptAndItsResultsDriveTheCountdown) {
  Assign(0x41);
  results = {0, 5, -1};
  const std::string o = Hex(object);
  // Timer event: the first call runs with tick 0, then the tick starts.
  Update(0, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"step 1", "run 40 " + o, "run 40 0", "run 40 1"}));
  EXPECT_EQ(T().countdown, 0);
  EXPECT_EQ(T().current.tick, 1);
  EXPECT_EQ(T().events, 0);
  EXPECT_EQ(T().word88, 0x2001);
  // Reached, reachable, record bit 0.
  reached = 1;
  reach = 1;
  Update(1, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"step 1", "run 40 " + o, "run 40 1", "run 40 132"}));
  EXPECT_EQ(T().countdown, 5);
  EXPECT_EQ(T().current.tick, 2);
  EXPECT_EQ(T().events, 0x10);
  EXPECT_EQ(T().word88, 0x2101);
  // Still reached, not reachable, record bit 1: the script ends with -1.
  reach = 0;
  Update(2, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"step 1", "run 40 " + o, "run 40 2", "run 40 14", "assign 40 7FFFFFFF",
                                             "drop " + Hex(kScriptRefWithWordVtable)}));
  EXPECT_EQ(T().countdown, -1);
  EXPECT_EQ(T().events, 0x10);
  EXPECT_EQ(T().word88, 0x2001);
  EXPECT_EQ(T().current.ref.entry, 0x7FFFFFFF);
  // Idle: the target does not even step.
  Update(3, 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(TargetScriptUpdateTest, LeavingTheTargetAndQuietSteps) {
  Assign(0x51, 0);
  T().countdown = 3;
  T().events = 0x18;
  memory::Store16(s + 58, 9);
  reached = 0;
  // Notify 0: countdown and tick advance, the target steps, the script hears nothing.
  Update(1, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"step 0"}));
  EXPECT_EQ(T().countdown, 2);
  EXPECT_EQ(T().current.tick, 10);
  EXPECT_EQ(T().events, 0x1A);
  // Left the target: 0x40 once; the result 0 keeps the countdown.
  results = {0};
  Update(0, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"step 1", "run 40 " + Hex(object), "run 40 A", "run 40 4A"}));
  EXPECT_EQ(T().countdown, 1);
  EXPECT_EQ(T().events, 0x8);
  EXPECT_EQ(T().current.tick, 11);
  // A queued script replaces the current one at the start of the update.
  Assign(0x52);
  T().events = 0x1;
  T().countdown = 4;
  results = {0};
  Update(0, 1);
  EXPECT_EQ(calls[0], "assign 40 52");
  EXPECT_EQ(calls[1], "assign 60 7FFFFFFF");
  EXPECT_EQ(T().current.ref.entry, 0x52);
  EXPECT_EQ(T().queued.ref.entry, 0x7FFFFFFF);
  EXPECT_EQ(T().countdown, 0);  // promoted with 1, which raised the timer event
  EXPECT_EQ(calls.back(), "run 40 1");
}

TEST_F(TargetScriptUpdateTest, CallbackTakesTheThreeValues) {
  std::vector<std::array<uint32_t, 3>> got;
  const uint32_t callback = Stub<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>([&](uint32_t o, uint32_t t, uint32_t f) {
    got.push_back({o, t, f});
    return 6;
  });
  Assign(0x7FFFFFFF, callback);
  memory::Store16(s + 58, 4);
  Update(0, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::array<uint32_t, 3>{object, 4, 1}));
  EXPECT_EQ(T().countdown, 6);
  EXPECT_EQ(T().current.tick, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"step 1"}));
  EXPECT_EQ(c.esp, kStackTop);
}

class MemberFTest : public MembersTest {};

TEST_F(MemberFTest, MoveFlagsPrecedence) {
  const uint32_t f = Filled(36);
  struct Case {
    uint32_t request;
    uint16_t stored;
  };
  for (const Case& k : {Case{0xB, 0x2}, Case{0x9, 0x1}, Case{0x8, 0x8}, Case{0xF0F, 0xF06}, Case{0x10003, 0x2}}) {
    Call<Thiscall, void(uint32_t, uint32_t)>(0x1047B1, f, k.request);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1047D7, f)), k.stored) << k.request;
  }
}

// A MemberF with an owner whose origin settings and range answer through fakes.
class MemberFRulesTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    f = Filled(36, 0x2D);
    Call<Thiscall, uint32_t(uint32_t)>(0x106BF9, f);
    origin = Alloc(12);
    memory::Ref<math::Vec3f>(origin) = {100.0f, -200.0f, 50.0f};
    settings = Alloc(8);
    memory::Store32(settings, MakeVtable({0, 0, 0, 0, 0, AskedOf<double>(settings, [this] { return range; }), 0, 0, 0,
                                          AskedOf<double>(settings, [this] { return radius; }), 0,
                                          AskedOf<uint32_t>(settings, [this] { return origin; })}));
    const uint32_t parts = Alloc(8);
    memory::Store32(parts, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       AskedOf<uint32_t>(parts, [this] { return settings; })}));
    owner = MakeOwner({{35, parts}});
    Game(owner).position = {0.0f, 0.0f, 7.0f};
  }
  uint32_t Sized(double size) {
    const uint32_t o = MakeOwner({});
    SetSlot(o, 5, AskedOf<double>(o, [size] { return size; }));
    return o;
  }
  MemberF& F() { return memory::Ref<MemberF>(f); }
  uint32_t Target() { return memory::Load32(f + 4) != 0 ? core::kObjectHandleGet(c, f + 4) : 0u; }
  void Aim(uint32_t o) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, f + 4, o); }

  uint32_t f = 0, origin = 0, settings = 0, owner = 0;
  double range = 2.0, radius = 0.0;
};

TEST_F(MemberFRulesTest, ObjectRulesKeepDropAndSearch) {
  const uint32_t found = Sized(1.0);
  std::vector<std::array<uint32_t, 6>> searches;
  uint32_t returned = found;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD0282, [&](uint32_t o, uint32_t fl, uint32_t rl, uint32_t rh, uint32_t el, uint32_t eh) {
        searches.push_back({o, fl, rl, rh, el, eh});
        return returned;
      });
  std::vector<std::pair<uint32_t, uint32_t>> filters;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xCDBDC, [&](uint32_t o, uint32_t code, uint32_t fl, uint32_t req, uint32_t ex) {
        EXPECT_EQ(o, owner);
        filters.push_back({code, fl});
        memory::Store64(req, 0x0000000100000010ull);
        memory::Store64(ex, 0x0000000400800000ull);
      });
  uint8_t allowed = 1;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xCF3A5, [&](uint32_t t, uint32_t o) {
    EXPECT_EQ(o, owner);
    return allowed;
  });
  enum Tick { kKeepTick, kDropTick, kNegativeDropTick };
  struct Case {
    uint8_t code;
    uint16_t flags;
    uint8_t full;
    bool aimed;
    double size;  // the target's own size: 3 puts it exactly at the range edge, 2 beyond it
    uint32_t maskLow, maskHigh;
    Tick tick;
    uint8_t allowed;
    uint32_t returned;
    bool keeps;
    bool searches;
  };
  const uint32_t none = 0;
  for (const Case& k : {
           Case{0, 2, 1, false, 3.0, 0x13, 1, kDropTick, 1, found, false, false},     // code 0 never searches
           Case{0, 2, 1, true, 2.0, 0x13, 1, kDropTick, 1, found, true, false},       // nor drops for range or tick
           Case{1, 2, 1, true, 3.0, 0x13, 1, kKeepTick, 1, found, true, false},       // at the edge, off tick
           Case{1, 2, 1, true, 3.0, 0x13, 1, kDropTick, 1, found, false, true},       // the periodic drop
           Case{1, 2, 1, true, 3.0, 0x13, 1, kNegativeDropTick, 1, found, false, true},  // signed sum
           Case{3, 2, 1, true, 2.0, 0x13, 1, kKeepTick, 1, none, false, true},        // out of range
           Case{2, 0xA, 1, true, 2.0, 0x13, 1, kDropTick, 1, found, true, false},     // code 2 keeps any distance
           Case{3, 2, 0, true, 3.0, 0x800013, 1, kKeepTick, 1, found, false, false},  // excluded, no full check
           Case{4, 2, 0, true, 3.0, 0x13, 5, kKeepTick, 1, found, false, false},      // excluded high bit
           Case{4, 2, 0, true, 3.0, 0x03, 1, kKeepTick, 1, found, false, false},      // a required bit missing
           Case{4, 6, 1, true, 3.0, 0x13, 1, kKeepTick, 0, found, false, true},       // not allowed
           Case{4, 6, 1, true, 3.0, 0x13, 1, kKeepTick, 1, found, true, false},       // allowed
       }) {
    SCOPED_TRACE(testing::Message() << int(k.code) << " " << k.flags << " " << k.size << " " << k.maskLow);
    searches.clear();
    filters.clear();
    const uint32_t t = Sized(k.size);
    Game(t).position = {3.0f, -4.0f, 90.0f};
    Game(t).stateMaskLow = k.maskLow;
    Game(t).stateMaskHigh = k.maskHigh;
    Aim(k.aimed ? t : 0);
    F().code = k.code;
    F().ruleFlags = k.flags;
    allowed = k.allowed;
    returned = k.returned;
    const int32_t shifted = int32_t(f >> 4);
    const int32_t sum = k.tick == kKeepTick ? 37 : k.tick == kDropTick ? 120 : -60;
    PlantU32(0x2AFD58, uint32_t(sum - shifted));
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x106C4D, f, owner, 0x7700u | k.full);
    EXPECT_EQ(filters, (std::vector<std::pair<uint32_t, uint32_t>>{{k.code, k.flags}}));
    if (k.keeps) {
      EXPECT_EQ(Target(), t);
    } else {
      EXPECT_EQ(Target(), k.searches ? k.returned : 0u);
    }
    if (k.searches) {
      EXPECT_EQ(searches, (std::vector<std::array<uint32_t, 6>>{{owner, k.flags, 0x10, 1, 0x800000, 4}}));
    } else {
      EXPECT_TRUE(searches.empty());
    }
  }
}

// Code 5: the last hero in slot order whose plane distance squared less its own size squared is
// below the owner's range squared; down heroes and empty slots are skipped.
TEST_F(MemberFRulesTest, PlayerInRangeTakesTheLastHeroStrictlyInside) {
  memory::Store32(0x1E0010, 3);
  range = 5.0;
  const uint32_t heroes[3] = {Sized(1.0), Sized(2.0), Sized(0.5)};
  struct Case {
    math::Vec3f at[3];
    uint32_t down;  // bit i: hero i is down
    bool present[3];
    int want;  // -1: none
  } cases[] = {
      {{{4.0f, 2.0f, 9.0f}, {30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}}, 0, {true, true, true}, 0},  // 20 - 1
      {{{5.0f, 1.0f, 0.0f}, {30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}}, 0, {true, true, true}, -1}, // 26 - 1: not below 25
      {{{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, {30.0f, 0.0f, 0.0f}}, 0, {true, true, true}, 1},   // both in: the later
      {{{30.0f, 0.0f, 0.0f}, {5.0f, 1.5f, 0.0f}, {30.0f, 0.0f, 0.0f}}, 0, {true, true, true}, 1},  // 27.25 - 2 x 2
      {{{0.0f, 5.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, 5.0f, 0.0f}}, 0, {true, true, true}, 2},    // 24, 21, 24.75
      {{{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, 0x4, {true, true, true}, 1},  // the third is down
      {{{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, 0, {true, false, true}, 2},   // the second missing
      {{{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, 0x3, {true, true, false}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.want);
    for (uint32_t i = 0; i < 3; ++i) {
      Game(heroes[i]).position = k.at[i];
      Game(heroes[i]).stateMaskLow = (k.down >> i) & 1 ? 0x800010 : 0x10;
      memory::Store32(0x44A88C + 184 * i, k.present[i] ? heroes[i] : 0u);
    }
    Aim(Sized(1.0));  // an earlier target is dropped first
    Call<Thiscall, void(uint32_t, uint32_t)>(0x106E32, f, owner);
    EXPECT_EQ(Target(), k.want < 0 ? 0u : heroes[k.want]);
  }
  for (uint32_t i = 0; i < 3; ++i) memory::Store32(0x44A88C + 184 * i, 0);
}

// The target as an object, a point or a code, and where its position is read.
TEST_F(MemberFRulesTest, TargetsAreAnObjectAPointOrACode) {
  const uint32_t t = Sized(1.0);
  Game(t).position = {-1.0f, 2.0f, -3.0f};
  F().code = 9;
  F().hasPoint = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104668, f, t);
  EXPECT_EQ(Target(), t);
  EXPECT_EQ(F().code, 0);
  EXPECT_EQ(F().hasPoint, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10464A, f)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104702, f)), t + 56);
  const uint32_t point = Alloc(12);
  memory::Ref<math::Vec3f>(point) = {4.0f, -5.0f, 6.5f};
  F().code = 7;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10468A, f, point);
  EXPECT_EQ(Target(), 0u);
  EXPECT_EQ(F().point.x, 4.0f);
  EXPECT_EQ(F().point.y, -5.0f);
  EXPECT_EQ(F().point.z, 6.5f);
  EXPECT_EQ(F().code, 0);
  EXPECT_EQ(F().hasPoint, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10464A, f)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104702, f)), f + 8);
  // the same code keeps the object but drops the point; another drops the object
  Aim(t);
  F().code = 5;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104773, f, 5);
  EXPECT_EQ(Target(), t);
  EXPECT_EQ(F().hasPoint, 0);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104773, f, 0x105);  // compared as 32 bits
  EXPECT_EQ(Target(), 0u);
  EXPECT_EQ(F().code, 5);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10464A, f)), 0u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x10479C, f)), 5);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1047A0, f, 0x12345);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1047AC, f)), 0x2345u);
  // the origin of the owner's settings becomes the point
  Aim(t);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1048CF, f, owner);
  EXPECT_EQ(F().point.x, 100.0f);
  EXPECT_EQ(F().point.y, -200.0f);
  EXPECT_EQ(F().point.z, 50.0f);
  EXPECT_EQ(F().hasPoint, 1);
  // a reset forgets everything
  memory::FillGuest(f + 8, 0x5A, 28);
  Aim(t);
  Call<Thiscall, void(uint32_t)>(0x10451D, f);
  EXPECT_EQ(Target(), 0u);
  EXPECT_EQ(memory::Load32(f + 28), 0u);
  EXPECT_EQ(memory::Load16(f + 32), 0xFFFF);
  EXPECT_EQ(F().point.x, 0.0f);
  EXPECT_EQ(F().point.y, 0.0f);
  EXPECT_EQ(F().point.z, 0.0f);
  EXPECT_EQ(F().hasPoint, 0);
  EXPECT_EQ(F().code, 0);
  EXPECT_EQ(memory::Load16(f + 22), 2);
  EXPECT_EQ(memory::Load16(f + 24), 2);
}

TEST_F(MemberFRulesTest, AHitOffersOnlyANearerAllowedAttacker) {
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A597, [](uint32_t a, uint32_t b) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(a), q = memory::Ref<math::Vec3f>(b);
    return double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y);
  });
  const uint32_t victim = MakeOwner({}), current = MakeOwner({}), attacker = MakeOwner({});
  Game(victim).position = {0.0f, 0.0f, 0.0f};
  Game(current).position = {0.0f, 5.0f, 0.0f};
  const uint32_t record = Alloc(36);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, record, victim);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, record + 4, attacker);
  struct Case {
    uint8_t code;
    bool aimed;
    math::Vec3f at;
    uint32_t low, high, victimHigh;
    bool takes;
  };
  for (const Case& k : {Case{1, true, {3.0f, 3.9f, 0.0f}, 0, 0, 0, true}, Case{1, true, {3.0f, 4.0f, 0.0f}, 0, 0, 0, false},
                        Case{1, true, {4.0f, 4.0f, 0.0f}, 0, 0, 0, false}, Case{1, false, {1.0f, 0.0f, 0.0f}, 0, 0, 0, false},
                        Case{0, true, {1.0f, 0.0f, 0.0f}, 0, 0, 0, false},
                        Case{1, true, {1.0f, 0.0f, 0.0f}, 0x800000, 0, 0, false},
                        Case{1, true, {1.0f, 0.0f, 0.0f}, 0x40000000, 0, 0, false},
                        Case{1, true, {1.0f, 0.0f, 0.0f}, 0x3F7FFFFF, 0x19, 0, true},
                        Case{1, true, {1.0f, 0.0f, 0.0f}, 0, 2, 0, false}, Case{1, true, {1.0f, 0.0f, 0.0f}, 0, 4, 0, false},
                        Case{1, true, {1.0f, 0.0f, 0.0f}, 0, 8, 8, false}, Case{1, true, {1.0f, 0.0f, 0.0f}, 0, 0x10, 0x18, false},
                        Case{1, true, {1.0f, 0.0f, 0.0f}, 0, 0x10, 0x8, true}}) {
    SCOPED_TRACE(testing::Message() << int(k.code) << " " << k.at.x << "," << k.at.y << " " << k.low << " " << k.high);
    Aim(k.aimed ? current : 0);
    F().code = k.code;
    Game(attacker).position = k.at;
    Game(attacker).stateMaskLow = k.low;
    Game(attacker).stateMaskHigh = k.high;
    Game(victim).stateMaskHigh = k.victimHigh;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x104572, f, record);
    EXPECT_EQ(Target(), k.takes ? attacker : k.aimed ? current : 0u);
  }
}

// The point lies at a random distance and angle from the origin: two steps of the
// generator, the length first; the products round to the thread's precision.
TEST_F(MemberFRulesTest, WanderAroundOriginAtBothPrecisions) {
  PlantF32(0x1B4954, 1.0f / 65536.0f);
  PlantF32(0x1B3D48, 0.3f);
  radius = double(0.1f);
  const double cosA = double(0.6f), sinA = double(-0.8f);
  std::vector<uint32_t> angles;
  Fake<Cdecl, double(uint32_t)>(0x3748B, [&](uint32_t a) {
    angles.push_back(a);
    return cosA;
  });
  Fake<Cdecl, double(uint32_t)>(0x37520, [&](uint32_t a) {
    angles.push_back(a);
    return sinA;
  });
  memory::Ref<math::Vec3f>(origin) = {0.001953125f, -0.0009765625f, 0.00048828125f};
  const uint32_t seed = 0x13579BE0;
  const uint32_t s1 = seed * 1664525u + 1013904223u, s2 = s1 * 1664525u + 1013904223u;
  const uint32_t r1 = s1 >> 16, a = s2 >> 16;
  const double k = 1.0 / 65536.0;
  // At 24 bits every step rounds to single precision.
  const float d24 = float(float(r1 * k) * float(radius));
  const math::Vec3f p24 = {float(0.001953125f + float(cosA * d24)), float(-0.0009765625f + float(sinA * d24)),
                           float(0.00048828125f + float(double(d24) * double(0.3f)))};
  const double d53 = (r1 * k) * radius;
  const math::Vec3f p53 = {float(0.001953125 + cosA * d53), float(-0.0009765625 + sinA * d53),
                           float(0.00048828125 + d53 * double(0.3f))};
  ASSERT_NE(p24.x, p53.x);
  ASSERT_NE(p24.y, p53.y);
  ASSERT_NE(p24.z, p53.z);
  struct Case {
    uint16_t control;
    math::Vec3f point;
  };
  for (const Case& kc : {Case{0x07F, p24}, Case{0x27F, p53}}) {
    SCOPED_TRACE(kc.control);
    PlantU32(0x2AFA28, seed);
    F().hasPoint = 0;
    angles.clear();
    c.fpuControl = kc.control;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x1047DC, f, owner);
    c.fpuControl = 0x27F;
    EXPECT_EQ(memory::Load32(0x2AFA28), s2);
    EXPECT_EQ(angles, (std::vector<uint32_t>{a, a}));
    EXPECT_EQ(F().point.x, kc.point.x);
    EXPECT_EQ(F().point.y, kc.point.y);
    EXPECT_EQ(F().point.z, kc.point.z);
    EXPECT_EQ(F().hasPoint, 1);
  }
  // A chosen point stays, and the generator does not move.
  PlantU32(0x2AFA28, seed);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1047DC, f, owner);
  EXPECT_EQ(memory::Load32(0x2AFA28), seed);
  EXPECT_EQ(F().point.x, p53.x);
}

// Waypoint pools are the level's named paths: a MemberF reaches them by name through the
// path table and walks their points, with a follower record for the nearest-point search.
class MemberFWaypointTest : public MemberFRulesTest {
 protected:
  void SetUp() override {
    MemberFRulesTest::SetUp();
    PlantF32(0x1B83D4, 5.0f);  // the arrival distance
    patrol = AllocString("patrol");
    for (uint32_t i = 0; i < 3; ++i) {
      points[i] = Filled(64, 0x5A);
      memory::Ref<math::Vec3f>(points[i]) = {100.0f * float(i + 1), -20.0f * float(i + 1), float(i + 3)};
      memory::Store16(points[i] + 60, uint16_t(i));
    }
    path = Filled(24, 0x3C);
    memory::Store32(path, 0x7A7A0000);  // the path's name word
    memory::Store32(path + 4, 3);
    memory::Store32(path + 20, points[0]);
    Fake<Cdecl, int32_t(uint32_t)>(0x49CEE, [this](uint32_t name) {
      Log("find " + memory::ReadGuestCString(name, 16));
      return memory::ReadGuestCString(name, 16) == "patrol" ? 7 : -1;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x49D68, [this](int32_t index) {
      Log("path " + std::to_string(index));
      return index == 7 ? path : 0u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x49D23, [this](uint32_t fl, uint32_t name, uint32_t position) {
      const math::Vec3f& v = memory::Ref<math::Vec3f>(position);
      Log("init " + memory::ReadGuestCString(name, 16) + " " + std::to_string(int(v.x)) + " " + std::to_string(int(v.y)));
      follower = fl;
      memory::FillGuest(fl, 0, 56);
      memory::Store32(fl, position);
      memory::Store32(fl + 0x1C, 0xFFFFFFFF);
      memory::Store32(fl + 0x20, 0xFFFFFFFF);
    });
    Fake<Cdecl, void(uint32_t)>(0x4A1E4, [this](uint32_t fl) {
      Log(std::string("nearest ") + (fl == follower ? "follower " : "other ") +
          std::to_string(int32_t(memory::Load32(fl + 0x1C))));
      memory::Store32(fl + 0x20, 1);
    });
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(0x49D4C, [this](int32_t p, int32_t n) {
      Log("point " + std::to_string(p) + " " + std::to_string(n));
      return points[n % 3];  // taken modulo the path's count
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(a);
      const math::Vec3f& q = memory::Ref<math::Vec3f>(b);
      return std::hypot(double(p.x) - q.x, double(p.y) - q.y);
    });
  }
  void Follow() { Call<Thiscall, void(uint32_t, uint32_t)>(0x106F32, f, owner); }
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : calls)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }
  uint32_t patrol = 0, path = 0, follower = 0;
  uint32_t points[3] = {};
};

TEST_F(MemberFWaypointTest, SettingAPoolKeepsThePathNameAndAGoalAtItsLastPoint) {
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10471D, f, patrol);
  EXPECT_EQ(F().pool, 0x7A7A0000u);
  EXPECT_EQ(F().poolIndex, -1);
  EXPECT_EQ(F().code, 64);
  EXPECT_EQ(F().hasPoint, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"find patrol", "path 7"}));
  // The goal of code 64 is the path's last point, looked up by the kept name.
  calls.clear();
  F().pool = patrol;
  F().hasPoint = 1;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1046B4, f)), points[2]);
  EXPECT_EQ(calls, (std::vector<std::string>{"find patrol", "path 7"}));
  // An unknown name clears the pool and keeps the index.
  F().poolIndex = 4;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10471D, f, AllocString("nowhere"));
  EXPECT_EQ(F().pool, 0u);
  EXPECT_EQ(F().poolIndex, 4);
}

TEST_F(MemberFWaypointTest, FollowingWalksThePointsAndCode65StartsAgain) {
  F().pool = patrol;
  F().code = 65;
  F().poolIndex = -1;
  // First step: the follower names path 7 before the nearest-point search, which picks 1.
  Follow();
  EXPECT_EQ(Calls("init"), (std::vector<std::string>{"init patrol 0 0"}));
  EXPECT_EQ(Calls("nearest"), (std::vector<std::string>{"nearest follower 7"}));
  EXPECT_EQ(Calls("point"), (std::vector<std::string>{"point 7 1"}));
  EXPECT_EQ(F().poolIndex, 1);
  EXPECT_EQ(F().point.x, 200.0f);
  EXPECT_EQ(F().point.z, 4.0f);
  EXPECT_EQ(F().hasPoint, 1);
  // Arrived at point 1: on to point 2, without a new search.
  calls.clear();
  Game(owner).position = {201.0f, -41.0f, 0.0f};
  Follow();
  EXPECT_EQ(Calls("nearest"), std::vector<std::string>{});
  EXPECT_EQ(Calls("point"), (std::vector<std::string>{"point 7 1", "point 7 2"}));
  EXPECT_EQ(F().poolIndex, 2);
  EXPECT_EQ(F().point.y, -60.0f);
  // Arrived at the last point: the next one is point 0, the end of the path. Code 64 stays,
  // code 65 starts again at 0; neither moves the target point.
  for (const uint8_t code : {uint8_t(64), uint8_t(65)}) {
    SCOPED_TRACE(code);
    calls.clear();
    F().code = code;
    F().poolIndex = 2;
    Game(owner).position = {300.0f, -60.0f, 0.0f};
    Follow();
    EXPECT_EQ(Calls("point"), (std::vector<std::string>{"point 7 2", "point 7 3"}));
    EXPECT_EQ(F().poolIndex, code == 65 ? 0 : 2);
    EXPECT_EQ(F().point.x, 300.0f);
    EXPECT_EQ(F().hasPoint, 1);
  }
}

TEST_F(MemberFWaypointTest, AnUnknownPoolClearsThePointOnly) {
  F().pool = AllocString("nowhere");
  F().poolIndex = -1;
  F().hasPoint = 1;
  Follow();
  EXPECT_EQ(F().hasPoint, 0);
  EXPECT_EQ(F().poolIndex, -1);
  EXPECT_EQ(Calls("nearest"), std::vector<std::string>{});
  EXPECT_EQ(Calls("point"), std::vector<std::string>{});
  // No pool name: nothing is looked up.
  calls.clear();
  F().pool = 0;
  F().hasPoint = 1;
  Follow();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(F().hasPoint, 1);
}

}  // namespace
}  // namespace members
