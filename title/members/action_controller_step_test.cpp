/*
 * Runs the action controller's request, update, event and abort routines at their guest addresses
 * against objects built by hand in guest memory, and compares the calls they make with expected
 * lists. The first fixture keeps the real request routine in slot 5 of the controller's table and
 * surrounds it with stubs that log to a shared list. The second swaps slot 5 for a logging stub,
 * so its tests see which codes an update or event asks for. The queue and state stubs log without
 * storing anything, so tests set mode, tick and state by hand before a call.
 */
#include <map>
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

// Indexed by code minus one: 0x10922D is the case of code 1, 0x1092F8 that of code 21. The order
// has to hold, because a request jumps through the planted copy and a swapped pair would look up
// each other's names.
constexpr uint32_t kStepTestCases[21] = {0x10922D, 0x109237, 0x109241, 0x10924B, 0x109255, 0x10925F, 0x109269,
                                         0x10927A, 0x1092A4, 0x1092AB, 0x1092B2, 0x1092B9, 0x1092C0, 0x1092C7,
                                         0x1092CE, 0x1092D5, 0x1092DC, 0x1092E3, 0x1092EA, 0x1092F1, 0x1092F8};

// Builds the guest objects a request walks through: the controller, its owner and the script
// source found through the owner. The current action starts at self + 8; inside an action the
// entry sits at +8 and the mode at +16, which is why the fakes below write at those offsets.
class ActionControllerStepTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    // A planted copy of the request's table: codes 1..21 take the cases in order, 22 has no script.
    for (uint32_t i = 0; i < 21; ++i) PlantU32(0x1094D3 + 4 * i, kStepTestCases[i]);
    // Code 22 takes index 21, so its word lies at 0x1094D3 + 84 = 0x109527, right behind the 21
    // cases.
    PlantU32(0x1094D3 + 4 * 21, 0x109368);
    // Puts an action into its empty form: entry 0x7FFFFFFF, the same value a failed lookup gives,
    // and mode 0.
    Fake<Thiscall, uint32_t(uint32_t)>(0xD0D37, [](uint32_t r) {
      memory::Store32(r + 8, 0x7FFFFFFF);
      memory::Store8(r + 16, 0);
      return r;
    });
    // Copies the entry word alone. Mode and tick of the destination stay as they were, unlike with
    // the whole-action copy below.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69681, [](uint32_t d, uint32_t s) {
      memory::Store32(d + 8, memory::Load32(s + 8));
      return d;
    });
    // Copies bytes +4 to +19, which takes in the entry at +8 and the mode at +16 but leaves the
    // first word of the destination untouched.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6773, [](uint32_t d, uint32_t s) {
      memory::MoveInGuest(d + 4, s + 4, 16);
      return d;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [](uint32_t) {});
    script = Alloc(8);
    // Slot 0 of the script source is the lookup. It fills the action passed as out and returns
    // that same address, so the caller reads the entry from out + 8.
    memory::Store32(script, MakeVtable({Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this](uint32_t, uint32_t out, uint32_t name, uint32_t code) {
          Log("lookup " + Hex(name) + " " + std::to_string(code));
          memory::Store32(out + 8, entryFound ? 0x31u : 0x7FFFFFFFu);
          return out;
        })}));
    // The hooks object answers with the address of a word that holds the script pointer, not with
    // the pointer itself. Without this extra cell the routine would take the script's table for
    // the script.
    const uint32_t word = Alloc(4);
    memory::Store32(word, script);
    const uint32_t hooks = MakeOwner({});
    SetSlot(hooks, 1, AskedOf<uint32_t>(hooks, [word] { return word; }));
    owner = MakeOwner({{39, hooks}});
    self = Filled(56, 0x00);
    // Slot 4 queues, slot 5 is the real request routine, and slot 6 asks for a state. An update or
    // event that requests a code goes through slot 5, so its lookups land in the log as well.
    memory::Store32(self, MakeVtable({0, 0, 0, 0,
                                      Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t a) {
                                        // Logs mode and entry of the action handed over, the entry
                                        // in hex: code 3 with a found entry gives "queue 3 31".
                                        Log("queue " + std::to_string(memory::Load8(a + 16)) + " " +
                                            Hex(memory::Load32(a + 8)));
                                      }),
                                      0x1090D8,
                                      Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(
                                          [this](uint32_t, uint32_t o, uint32_t bits) {
                                            EXPECT_EQ(o, owner);
                                            Log("state " + Hex(bits));
                                            // The state word is left alone here, so a test that
                                            // needs a certain state has to write it before each
                                            // request.
                                            return uint8_t(0);
                                          }),
                                      0, 0, 0x10749C}));
    // Zero fill would leave entry 0, which is not the empty value; both actions need 0x7FFFFFFF to
    // count as absent.
    Ctl().current.ref.entry = 0x7FFFFFFF;
    Ctl().queued.ref.entry = 0x7FFFFFFF;
  }
  // Refers to the controller in guest memory, so a write through it is what the guest routine
  // reads on its next call.
  ActionController& Ctl() { return memory::Ref<ActionController>(self); }
  // Empties the log first, so that calls holds the lines of this one request when it returns.
  uint8_t Request(uint32_t code) {
    calls.clear();
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x1090D8, self, owner, code);
  }
  uint32_t self = 0, owner = 0, script = 0;
  // Decides the lookup's answer: entry 0x31 when true, 0x7FFFFFFF when false. The stub reads it at
  // call time, so a test may flip it between requests.
  bool entryFound = true;
};

// Whether a code is accepted depends on the mode that is running and, for some repeats, on its
// tick. Mode 20 refuses a second 20 at tick 14 and takes it at tick 15, and 13 behaves alike,
// while 17 may restart at tick 0. Mode 13 gives way to 18 but not to 12.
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
  // These codes refuse to restart themselves at tick 0, so a repeated request cannot reset the
  // running action.
  for (uint8_t same : {2, 3, 4, 5, 6, 7, 8, 11, 12, 21, 22}) cases.push_back({same, 0, same, 0});
  for (const Case& k : cases) {
    Ctl().current.mode = k.cur;
    Ctl().current.tick = k.tick;
    EXPECT_EQ(Request(k.r), k.want) << int(k.cur) << " " << k.r;
    // An accepted request logs its lookup first and the queueing second. Index 1 fits because no
    // accepted row uses 7 or 8, whose cases log lines ahead of the lookup.
    if (k.want) {
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(calls[1], "queue " + std::to_string(k.r) + " 31");
    }
  }
  // Code 19 has a case in the planted table and is still refused, before any lookup. Mode 0 is set
  // because it accepted code 3 above, so the refusal comes from the code and not from the running
  // mode.
  for (uint32_t never : {0u, 19u}) {
    Ctl().current.mode = 0;
    EXPECT_EQ(Request(never), 0);
    EXPECT_TRUE(calls.empty());
  }
}

// Covers what a request does besides queueing, and how the state word changes that. Code 12 asks
// for state 0x200 unless 0x40 is set; code 18 asks for state 1 with 0x2 set and not with state 0.
TEST_F(ActionControllerStepTest, RequestNamesAndSideEffects) {
  struct Case {
    uint32_t r;
    bool found;
    uint8_t state;
    std::vector<std::string> want;
    uint8_t result;
  };
  // A failed lookup skips the queueing and turns the result to 0, yet code 21 still asks for state
  // 1. Code 22 does so without a lookup. Code 20 with flag 0x8 is refused before anything is
  // logged, so its list is empty.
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
    // Mode 0 keeps the rules on the running mode out of the way, so a result of 0 comes from the
    // code, the state or the lookup.
    Ctl().current.mode = 0;
    Ctl().state = k.state;
    entryFound = k.found;
    EXPECT_EQ(Request(k.r), k.result) << k.r;
    EXPECT_EQ(calls, k.want) << k.r;
  }
}

// Walks the codes through the table and checks the whole log, including the extra work of 7 and 8
// ahead of the lookup and the state requests after the queueing.
TEST_F(ActionControllerStepTest, EachCaseOfTheTableLooksUpItsOwnName) {
  // Code 8's case deletes the block component its owner's list finds; code 7's attaches one.
  const uint32_t block = MakeOwner({});
  // Slot 20 receives flags, and the expected value is 1. The stub logs the call and frees nothing,
  // so the block stays usable for the rest of the loop.
  SetSlot(block, 20, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this, block](uint32_t b, uint32_t flags) {
    EXPECT_EQ(b, block);
    Log("delete " + std::to_string(flags));
    return b;
  }));
  const uint32_t list = MakeOwner({});
  // Answers with the block whatever type is asked for; the type is checked through the log line
  // "find 1DDED8".
  SetSlot(list, 2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this, list, block](uint32_t l, uint32_t type) {
    EXPECT_EQ(l, list);
    Log("find " + Hex(type));
    return block;
  }));
  SetSlot(owner, 41, Stub<Thiscall, uint32_t(uint32_t)>([this, list](uint32_t o) {
    EXPECT_EQ(o, owner);
    return list;
  }));
  Fake<Cdecl, bool(uint32_t)>(0x34D16, [this](uint32_t o) {
    Log("attach " + std::string(o == owner ? "owner" : Hex(o)));
    return true;
  });
  // Position r - 1 holds the name for code r. The entry for 19 keeps the later names in place
  // although the loop skips that code.
  const uint32_t names[21] = {0x1C7E50, 0x1C7E44, 0x1C7E38, 0x1C7E28, 0x1C7E18, 0x1C7E0C, 0x1C7DFC,
                              0x1C7DEC, 0x1C7DDC, 0x1C7DCC, 0x1C7DB8, 0x1C7DA4, 0x1C7D94, 0x1C7D7C,
                              0x1C7D68, 0x1C7D58, 0x1C7D44, 0x1C7D34, 0x1C7D24, 0x1C7D0C, 0x1C7CF4};
  // Lines expected ahead of the lookup. For code 8 the full list is "find 1DDED8", "delete 1",
  // "lookup 1C7DEC 8", "queue 8 31".
  const std::map<uint32_t, std::vector<std::string>> before = {{7, {"attach owner"}}, {8, {"find 1DDED8", "delete 1"}}};
  const std::map<uint32_t, std::vector<std::string>> after = {
      {11, {"state 4"}}, {12, {"state 200"}}, {17, {"state 200"}}, {21, {"state 1"}}};
  for (uint32_t r = 1; r <= 21; ++r) {
    if (r == 19) continue;  // never requested
    Ctl().current.mode = 0;
    // State 0 matters for two codes: 0x40 would drop the state line of 12, and 0x2 would add one
    // for 18.
    Ctl().state = 0;
    std::vector<std::string> want;
    if (before.count(r)) want = before.at(r);
    want.push_back("lookup " + Hex(names[r - 1]) + " " + std::to_string(r));
    want.push_back("queue " + std::to_string(r) + " 31");
    if (after.count(r)) want.insert(want.end(), after.at(r).begin(), after.at(r).end());
    EXPECT_EQ(Request(r), 1) << r;
    EXPECT_EQ(calls, want) << r;
  }
}

// Bit 0 of the byte at self + 53 marks the carrying. After a request for 3 is queued, the owner
// lets go, the carried object takes a hit worth its maximum, and the bit is cleared. Requests for
// 1 and 2 leave all of that undone.
TEST_F(ActionControllerStepTest, AQueuedActionOtherThan1Or2LetsGoOfTheCarriedObjectAtItsMaximum) {
  const uint32_t carried = MakeOwner({});
  const uint32_t vitals = MakeOwner({});
  // Supplies the maximum, 75, which has to turn up as the amount in the hit record.
  SetSlot(vitals, 7, Stub<Thiscall, double(uint32_t)>([vitals](uint32_t v) {
    EXPECT_EQ(v, vitals);
    return 75.0;
  }));
  SetSlot(carried, 40, Stub<Thiscall, uint32_t(uint32_t)>([carried, vitals](uint32_t o) {
    EXPECT_EQ(o, carried);
    return vitals;
  }));
  // Logs the record's first word and the amount at +8 during the call, since the record is
  // destroyed right afterwards.
  SetSlot(carried, 29, Stub<Thiscall, void(uint32_t, uint32_t)>([this, carried](uint32_t o, uint32_t r) {
    EXPECT_EQ(o, carried);
    Log("hit " + std::to_string(memory::Load32(r)) + " " + std::to_string(memory::LoadF32(r + 8)));
  }));
  const uint32_t handle = Alloc(4), memberE = MakeOwner({});
  // The carried object is reached in two steps: this slot gives a handle, and the fake at 0xCE880
  // turns the handle into the object.
  SetSlot(memberE, 2, Stub<Thiscall, uint32_t(uint32_t)>([memberE, handle](uint32_t m) {
    EXPECT_EQ(m, memberE);
    return handle;
  }));
  SetSlot(memberE, 4, Stub<Thiscall, void(uint32_t, uint32_t)>([this, memberE](uint32_t m, uint32_t o) {
    EXPECT_EQ(m, memberE);
    Log("let go " + std::string(o == owner ? "owner" : Hex(o)));
  }));
  SetSlot(owner, 36, Stub<Thiscall, uint32_t(uint32_t)>([this, memberE](uint32_t o) {
    EXPECT_EQ(o, owner);
    return memberE;
  }));
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [handle, carried](uint32_t h) {
    EXPECT_EQ(h, handle);
    return carried;
  });
  // The record is built for the carried object (its word +0 here) and destroyed after the hit.
  uint32_t built = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [this, carried, &built](uint32_t r, uint32_t o) {
    built = r;
    memory::Store32(r, 1);
    // A built record starts with -1, so the 75 seen by the hit must have been written between the
    // building and the hit.
    memory::StoreF32(r + 8, -1.0f);
    Log("record " + std::string(o == carried ? "carried" : Hex(o)));
    return r;
  });
  // Compares with the address seen at building, so destroying some other record would show as a
  // different line.
  Fake<Thiscall, void(uint32_t)>(0x13CF1, [this, &built](uint32_t r) { Log(r == built ? "record done" : "other record done"); });
  for (const uint32_t r : {1u, 2u, 3u}) {
    Ctl().current.mode = 0;
    Ctl().state = 0;
    // Set again for each code, because the round for 3 clears bit 0. The high bit is there to show
    // that the rest of the byte survives: 0x81 becomes 0x80.
    memory::Store8(self + 53, 0x81);
    EXPECT_EQ(Request(r), 1) << r;
    const std::vector<std::string> queued = {"lookup " + Hex(r == 1 ? 0x1C7E50 : r == 2 ? 0x1C7E44 : 0x1C7E38) + " " +
                                                 std::to_string(r),
                                             "queue " + std::to_string(r) + " 31"};
    std::vector<std::string> want = queued;
    if (r == 3) {
      for (const char* line : {"let go owner", "record carried", "hit 1 75.000000", "record done"}) want.push_back(line);
    }
    EXPECT_EQ(calls, want) << r;
    EXPECT_EQ(memory::Load8(self + 53), r == 3 ? 0x80 : 0x81) << r;
  }
}

// One update with an action running and another queued has to end the first, move the second into
// its place and run it, all in the same call.
TEST_F(ActionControllerStepTest, QueuedActionReplacesTheRunningOneAtUpdate) {
  // Fields in order: the action's ref, the owner, the tick, the number of values pushed so far,
  // and the state word.
  std::vector<std::tuple<uint32_t, uint32_t, int32_t, uint32_t, uint32_t>> scripts;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x696A2, [&](uint32_t ref, uint32_t v) {
    // A script run gets four values: owner, tick, one that is not kept, and state. A nonzero state
    // marks the run as complete, so the next push opens a new record. This needs a nonzero state
    // word; with 0 the second run would be counted into the first.
    if (scripts.empty() || std::get<4>(scripts.back()) != 0) scripts.emplace_back(ref, v, 0, 0, 0);
    auto& s = scripts.back();
    const int n = int(std::get<3>(scripts.back()) & 0xFF);
    if (n == 1) std::get<2>(s) = int32_t(v);
    if (n == 3) std::get<4>(s) = v;
    std::get<3>(s) = (std::get<3>(s) & ~0xFFu) | uint32_t(n + 1);
  });
  // Hands back its argument, so the first value of a run can be compared with the owner directly.
  Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o; });
  int32_t scriptResult = 0;
  // Both runs have to use self + 8. The queued action must therefore be moved into the current
  // place before its script is run.
  Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [&](uint32_t ref) {
    EXPECT_EQ(ref, self + 8);
    return scriptResult;
  });
  const uint32_t part = Alloc(8);
  memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, 0, Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this, part](uint32_t m, uint32_t w) {
                                      // Asked with the current action's word +20, zero-extended.
                                      EXPECT_EQ(m, part);
                                      EXPECT_EQ(w, uint32_t(memory::Load16(self + 20)));
                                      return uint8_t(1);
                                    }),
                                    0, 0, AskedOf<uint32_t>(part, [] { return 0u; })}));
  Ctl().part = part;
  Ctl().state = 0x11;
  Ctl().current.ref.entry = 0x21;
  Ctl().current.mode = 5;
  Ctl().current.tick = 7;
  Ctl().queued.ref.entry = 0x22;
  Ctl().queued.mode = 6;
  // A value other than -1, so that the reset checked below can be seen.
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
  // The new action ran at tick 0 and was then advanced once, within the same update. The countdown
  // goes from 9 straight to -1 instead of being counted down to 8.
  EXPECT_EQ(Ctl().current.tick, 1);
  EXPECT_EQ(Ctl().countdown, -1);
  // An idle controller of a defeated owner asks for 18 on every update.
  Ctl().current.ref.entry = 0x7FFFFFFF;
  Ctl().current.mode = 2;
  Game(owner).stateMaskLow = 0x800010;
  Ctl().state = 1;
  // The queue stub stores nothing, so the mode is still 2 on the second pass and the request has
  // to be made again.
  for (int i = 0; i < 2; ++i) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x107102, self, record);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "lookup 1C7D34 18");
  }
}

// In mode 15 the word at record + 12 picks the request. With 3 it is code 12, with 2 it is code
// 11; the two words differ in bit 0 alone.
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

// The requests an update or an event makes by the mode and the flag word, with the requests
// themselves and the owner's motion member as fakes that log.
class ActionControllerModeTest : public ActionControllerStepTest {
 protected:
  void SetUp() override {
    ActionControllerStepTest::SetUp();
    // Overwrites slot 5 in the table that the base SetUp wrote, so the base has to run first;
    // before it, self points to no controller.
    memory::Store32(memory::Load32(self) + 4 * 5,
                    Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t o, uint32_t code) {
                      EXPECT_EQ(o, owner);
                      Log("request " + std::to_string(code));
                    }));
    motion = Alloc(8);
    // Slot 4 sets a velocity and logs it, slot 5 reads one out. Setting does not change the
    // fixture's velocity, so a row sees the value it supplied.
    memory::Store32(motion, MakeVtable({0, 0, 0, 0,
                                        Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                            [this](uint32_t, uint32_t o, uint32_t v) {
                                              EXPECT_EQ(o, owner);
                                              const math::Vec3f w = memory::Ref<math::Vec3f>(v);
                                              Log("motion " + Num(w.x) + " " + Num(w.y) + " " + Num(w.z));
                                            }),
                                        Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t, uint32_t out) {
                                          memory::Ref<math::Vec3f>(out) = velocity;
                                          return out;
                                        })}));
    SetSlot(owner, 34, AskedOf<uint32_t>(owner, [this] { return motion; }));
    // Both limits are compared with x² + y², without z and without a square root. 25 thus means a
    // speed of 5 for updates, and 9 a speed of 3 for events.
    PlantF32(0x1C7AD4, 25.0f);
    PlantF32(0x1B7B54, 9.0f);
    record = Alloc(28);
    memory::Store32(record, owner);
  }
  // Prints without trailing zeros, which keeps expected lines short: -6.5 gives "-6.5" and 0 gives
  // "0".
  static std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  uint32_t motion = 0, record = 0;
  math::Vec3f velocity{3.0f, 4.0f, -6.5f};
};

// Flag 0x200 wins over 0x4: state 0x204 asks for 21, not 22. Modes 15 and 16 with state 0x2 stop a
// slide once x² + y² falls below 25, as with 9 + 15.015625 = 24.015625, and keep z. State 0x4C8
// without 0x40 is 0x488, and adding state 1 gives 0x489.
TEST_F(ActionControllerModeTest, UpdatesRequestByTheModeAndTheFlagWord) {
  struct Case {
    uint8_t mode;
    uint32_t state;
    bool defeated;
    math::Vec3f velocity;
    std::vector<std::string> calls;
    uint32_t after;
  } cases[] = {
      {2, 0x1, true, {}, {"request 18"}, 0x1},
      {0, 0x200, false, {}, {"request 21"}, 0x200},
      {1, 0x4, false, {}, {"request 22"}, 0x4},
      {2, 0x204, false, {}, {"request 21"}, 0x204},
      {2, 0x1, false, {}, {}, 0x1},
      {3, 0x200, true, {}, {}, 0x200},  // from mode 3 on, only the modes below ask
      {15, 0x2, false, {3.0f, 4.0f, -6.5f}, {}, 0x2},  // 25: not slower than 25
      {15, 0x2, false, {3.0f, 3.875f, -6.5f}, {"request 1", "motion 0 0 -6.5"}, 0x2},
      {16, 0x12, false, {-1.0f, 2.0f, 7.25f}, {"request 1", "motion 0 0 7.25"}, 0x12},
      {15, 0x1, false, {0.0f, 0.0f, 1.0f}, {}, 0x1},
      {13, 0x1, true, {}, {"request 18"}, 0x1},
      {14, 0x1, true, {}, {"request 18"}, 0x1},
      {19, 0x1, true, {}, {"request 18"}, 0x1},
      {20, 0x1, true, {}, {"request 18"}, 0x1},
      {20, 0x1, false, {}, {}, 0x1},
      {21, 0x1, true, {}, {}, 0x1},
      {12, 0x4C8, false, {}, {}, 0x489},  // state 0x40 with flags: back to state 1, flags kept
      {12, 0x488, false, {}, {}, 0x488},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.mode) << " " << std::hex << k.state);
    // Both entries stay empty from SetUp, so no script is run and the log holds nothing but
    // requests and motion.
    Ctl().current.mode = k.mode;
    Ctl().state = k.state;
    // Bit 0x800000 is the whole difference between a defeated owner and a standing one.
    Game(owner).stateMaskLow = k.defeated ? 0x800010 : 0x10;
    velocity = k.velocity;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x107102, self, record);
    EXPECT_EQ(calls, k.calls);
    EXPECT_EQ(Ctl().state, k.after);
  }
}

// The byte at record + 4 has to carry bit 2, so 3 does nothing even with state 0x40. The slide
// rule covers modes 15 and 16 but not 17, and z is left out: a z of 5 would otherwise lift 8 far
// above 9.
TEST_F(ActionControllerModeTest, AnEventWithBitTwoStopsASlowSlideOrEndsState40) {
  // Clears the word that asks for 11 or 12 in mode 15, so a request seen here comes from the byte
  // at +4.
  memory::Store32(record + 12, 0);
  struct Case {
    uint8_t mode, byte4;
    uint32_t state;
    math::Vec3f velocity;
    std::vector<std::string> calls;
  } cases[] = {
      {3, 4, 0x40, {}, {"request 12"}},
      {15, 4, 0x1, {2.0f, 2.0f, 5.0f}, {"request 12", "motion 0 0 5"}},  // 8 below 9
      {16, 4, 0x1, {0.0f, -3.0f, 5.0f}, {}},                              // 9 is not
      {17, 4, 0x1, {0.0f, 0.0f, 5.0f}, {}},
      {15, 3, 0x40, {0.0f, 0.0f, 5.0f}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mode));
    Ctl().current.mode = k.mode;
    Ctl().state = k.state;
    memory::Store8(record + 4, k.byte4);
    velocity = k.velocity;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x10739B, self, record);
    EXPECT_EQ(calls, k.calls);
  }
}

// Aborting ends a running action with tick -1, drops the owner's 0x200 bit for states 0x4 and
// 0x200, empties both actions and returns to state 1; an action that ends by returning -1
// stays when its mode is 1, 2 or 18.
TEST_F(ActionControllerModeTest, AbortEndsEverythingAndKeptModesOutliveTheirEnd) {
  std::vector<uint32_t> run;
  // Keeps the pushed values in one flat list; a single run shows as owner, tick, 0, state.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x696A2, [&](uint32_t ref, uint32_t v) {
    EXPECT_EQ(ref, self + 8);
    run.push_back(v);
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o; });
  int32_t result = -1;
  Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [&](uint32_t ref) {
    EXPECT_EQ(ref, self + 8);
    return result;
  });
  // 0x24 contains 0x4 and 0x280 contains 0x200, so both lose the owner's bit: 0x10210 becomes
  // 0x10010. 0x21 has neither, and the mask stays.
  for (uint32_t state : {0x24u, 0x280u, 0x21u}) {
    SCOPED_TRACE(state);
    Ctl().current.ref.entry = 0x21;
    Ctl().queued.ref.entry = 0x22;
    Ctl().state = state;
    Game(owner).stateMaskLow = 0x10210;
    run.clear();
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x107074, self, owner);
    // The last value is the state from before the abort, so the script has to run before the state
    // word goes back to 1.
    EXPECT_EQ(run, (std::vector<uint32_t>{owner, 0xFFFFFFFFu, 0u, state}));
    EXPECT_EQ(Game(owner).stateMaskLow, state & 0x204 ? 0x10010u : 0x10210u);
    EXPECT_EQ(Ctl().current.ref.entry, 0x7FFFFFFF);
    EXPECT_EQ(Ctl().queued.ref.entry, 0x7FFFFFFF);
    EXPECT_EQ(Ctl().state, 1u);
  }
  // nothing running: no script call
  run.clear();
  // The last round left the current entry empty, so this abort has nothing to end.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x107074, self, owner);
  EXPECT_TRUE(run.empty());

  const uint32_t part = Alloc(8);
  memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, 0, Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this, part](uint32_t m, uint32_t w) {
                                      // Asked with the current action's word +20, zero-extended.
                                      EXPECT_EQ(m, part);
                                      EXPECT_EQ(w, uint32_t(memory::Load16(self + 20)));
                                      return uint8_t(1);
                                    }),
                                    0, 0, AskedOf<uint32_t>(part, [] { return 0u; })}));
  Ctl().part = part;
  // The script returns -1 in each round. Modes 1, 2 and 18 keep their entry and go on to tick 1; 3
  // and 17 lose the entry and their tick stays 0.
  for (uint8_t mode : {1, 2, 18, 3, 17}) {
    SCOPED_TRACE(int(mode));
    Ctl().current.ref.entry = 0x21;
    Ctl().current.mode = mode;
    Ctl().current.tick = 0;
    Ctl().state = 0x1;
    result = -1;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x107102, self, record);
    const bool kept = mode == 1 || mode == 2 || mode == 18;
    EXPECT_EQ(Ctl().current.ref.entry, kept ? 0x21 : 0x7FFFFFFF);
    EXPECT_EQ(Ctl().current.tick, kept ? 1 : 0);
  }
}

}  // namespace
}  // namespace members
