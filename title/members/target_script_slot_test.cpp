#include "title/members/target_script_slot.h"

#include <array>

#include "title/members/member_calls.h"
#include "title/members/test_members.h"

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
      Log("run " + std::to_string(r - s) + " " + Hex(v));
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [this](uint32_t) { return Next(); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o == 0x44F340 ? 0u : o; });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(dispatch::TitleEntry(18, 0xF04), [this](uint32_t o, uint32_t f) {
      EXPECT_EQ(o, object);
      EXPECT_EQ(f, s + 4);
      return reach;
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
                                       0, Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t) { return reached; })}));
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

  uint32_t s = 0, object = 0, record = 0, source = 0;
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

}  // namespace
}  // namespace members
