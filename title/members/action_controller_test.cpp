/*
 * Checks how an animated part starts animations and how the action controller answers hits, queues
 * actions, changes its state word and reports on itself. The guest routines are called by address
 * on objects filled with a known byte, so an untouched field can be told from a written one. The
 * controller's request slot is a stub that collects owner and code, which lets the state tests
 * compare both the new state word and the request that followed. Those tests share one runner,
 * which resets state, mode, lock and owner mask for each row.
 */
#include "title/members/action_controller.h"

#include <algorithm>

#include "title/members/animated_part.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class AnimatedPartTest : public MembersTest {};

// Mode 0x61 yields play flags 0x04, and the 0x10000 passed beside it does not reach them. Mode 0
// adds 0x800 to the flags given: 0x120 becomes 0x920.
TEST_F(AnimatedPartTest, ModeBitsPickThePlayFlags) {
  std::vector<uint32_t> pushed;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
      0x143F9, [&](uint32_t player, uint32_t item, uint32_t flags, float wIn, float, float wOut, float, float) {
        // The two weights are cut to whole numbers to share the vector, so 1 is told from 0 but a
        // fraction would be lost.
        pushed.insert(pushed.end(), {player, item, flags, uint32_t(wIn), uint32_t(wOut)});
      });
  const uint32_t p = Filled(284);
  memory::Ref<AnimatedPart>(p).trackCount = 2;
  memory::Ref<AnimatedPart>(p).capacity = 8;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x104180, p, 0x10000u, 0x7A00u, 0x61u);
  EXPECT_EQ(pushed, (std::vector<uint32_t>{p + 4, 0x7A00, 0x04, 1, 1}));
  pushed.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x104180, p, 0x120u, 0x7B00u, 0u);
  EXPECT_EQ(pushed, (std::vector<uint32_t>{p + 4, 0x7B00, 0x920, 1, 1}));
  // A full player starts nothing.
  pushed.clear();
  // With 8 tracks and a capacity of 8 the part is full; equality is enough to refuse.
  memory::Ref<AnimatedPart>(p).trackCount = 8;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x104180, p, 0u, 0x7B00u, 0x80u);
  EXPECT_TRUE(pushed.empty());
  // A Thiscall routine removes its own stack arguments, so the stack pointer must be back at the
  // top after the calls.
  EXPECT_EQ(c.esp, kStackTop);
}

// Bit 0x10 is tested first: clear gives 16. Then 0x20 clear gives 32. With both set, the result is
// 0x8000 if 0x8 is set and 0x8000 is clear, and 8 otherwise. So 0x0038 gives 0x8000, while 0x8038
// and 0x0030 give 8.
TEST_F(AnimatedPartTest, PlayModeFromTheFlagWord) {
  const uint32_t p = Filled(284);
  struct Case {
    uint16_t flags;
    uint32_t mode;
  };
  // The last five: each tested bit clear (or all set) with every other bit of the word beside it.
  for (const Case& k : {Case{0x8038, 8}, Case{0x0038, 0x8000}, Case{0x0030, 8}, Case{0x0008, 16}, Case{0x0018, 32},
                        Case{0x77F7, 8}, Case{0xFFEF, 16}, Case{0xFFDF, 32}, Case{0xFFFF, 8}, Case{0x7FFF, 0x8000}}) {
    memory::Ref<AnimatedPart>(p).playFlags = k.flags;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1042B7, p)), k.mode) << k.flags;
  }
}

// Sets up a bare controller whose request slot records instead of acting. The fill pattern stays
// in the fields a test does not set, so a test has to write each field its routine depends on.
class ActionControllerTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    a = Filled(56);
    const uint32_t request = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
        [this](uint32_t, uint32_t o, uint32_t code) { requests.push_back({o, code}); });
    // Slot 9 returns the active action, here the current one at +8.
    const uint32_t active = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t self) { return self + 8; });
    memory::Store32(a, MakeVtable({0, 0, 0, 0, 0, request, 0, 0, 0, active}));
    // Marks the current and the queued action as empty; the fill pattern would pass for a real
    // entry.
    memory::Store32(a + 16, 0x7FFFFFFF);
    memory::Store32(a + 36, 0x7FFFFFFF);
  }
  uint32_t a = 0;
  std::vector<std::pair<uint32_t, uint32_t>> requests;
};

// Bit 0x04000000 has to be set for any reaction. With an attacker, 0x20000000 then picks 16,
// 0x10000000 picks 15, 0x08000000 picks 14, and none of them 13. Without an attacker 0x24000000
// falls back to 13.
TEST_F(ActionControllerTest, HitsRequestAReaction) {
  const uint32_t victim = MakeOwner({}), attacker = MakeOwner({});
  const uint32_t h = Filled(36);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, h, victim);
  struct Case {
    uint32_t flags;
    bool attacked;
    int32_t code;  // -1: none
  };
  for (const Case& k : {Case{0x24000000, true, 16}, Case{0x40000000, true, -1}, Case{0x14000000, true, 15},
                        Case{0x0C000000, true, 14}, Case{0x04000000, true, 13}, Case{0x24000000, false, 13},
                        Case{0x20000000, false, -1}, Case{0x83FFFFFF, true, -1}}) {
    // The hit record holds the victim at +0 and the attacker at +4. Passing 0 makes a hit without
    // an attacker.
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, h + 4, k.attacked ? attacker : 0u);
    memory::Store32(h + 16, k.flags);
    requests.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x104925, a, h);
    if (k.code < 0) {
      EXPECT_TRUE(requests.empty()) << std::hex << k.flags;
    } else {
      ASSERT_EQ(requests.size(), 1u) << std::hex << k.flags;
      // The request goes to the victim, although the attacker's presence helped to choose the
      // code.
      EXPECT_EQ(requests[0], std::make_pair(victim, uint32_t(k.code)));
    }
  }
}

// In mode 18 a new action is dropped whole: neither the copy nor the word at a + 40 is made. In
// mode 17 both happen.
TEST_F(ActionControllerTest, QueueIgnoredInModeEighteen) {
  std::vector<std::pair<uint32_t, uint32_t>> assigned;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6773, [&](uint32_t self, uint32_t source) {
    assigned.push_back({self, source});
    return self;
  });
  const uint32_t part = Alloc(8);
  // The answer is wider than the field it ends up in, so 0xABCD1234 must be stored as 0x1234.
  memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, AskedOf<uint32_t>(part, [] { return 0xABCD1234u; })}));
  memory::Store32(a + 4, part);
  memory::Store8(a + 24, 18);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104991, a, 0x6000u);
  EXPECT_TRUE(assigned.empty());
  // 0xAAAA is the fill pattern, which proves that the word was not written.
  EXPECT_EQ(memory::Load16(a + 40), 0xAAAA);
  memory::Store8(a + 24, 17);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104991, a, 0x6000u);
  ASSERT_EQ(assigned.size(), 1u);
  EXPECT_EQ(assigned[0], std::make_pair(a + 28, 0x6000u));
  EXPECT_EQ(memory::Load16(a + 40), 0x1234);
}

// The state word under requests to enter states and flags: the first rule that applies, the
// lock byte, the owner's mask bit 0x200 for states 0x4 and 0x200, and the requests (with the
// current action cleared when the active mode is the code).
class ActionStateTest : public ActionControllerTest {
 protected:
  void SetUp() override {
    ActionControllerTest::SetUp();
    FakeStateMask();
    owner = MakeOwner({});
    Fake<Thiscall, uint32_t(uint32_t)>(0xD0D37, [](uint32_t self) { return self; });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [](uint32_t) {});
    // Logs the offset within the controller, so emptying the current action reads "clear 8".
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6773, [this](uint32_t self, uint32_t) {
      Log("clear " + Hex(self - a));
      return self;
    });
  }
  // One row: the state word and the request going in, the lock and the active mode, then what must
  // come out. A maskAfter of 0 stands for an unchanged owner mask.
  struct Case {
    uint32_t state, request;
    bool lock;
    uint8_t mode;
    uint32_t after, maskAfter;
    int32_t code;  // the request made, or -1
  };
  void Run(uint32_t at, const Case& k) {
    SCOPED_TRACE(testing::Message() << std::hex << "state " << k.state << " request " << k.request << " lock "
                                    << k.lock << " mode " << int(k.mode));
    memory::Ref<ActionController>(a).state = k.state;
    memory::Store8(a + 24, k.mode);
    // The two bytes differ in their low three bits: bit 2 is set for the locked case, bits 0 and 1
    // for the unlocked one.
    memory::Store8(0x2AFCDD, k.lock ? 0xFC : 0xFB);
    // Starts the owner with 0x200 set exactly when the state holds 0x4 or 0x200, so the mask
    // agrees with the state beforehand. State 0x2 starts with 0x10000, state 0x4 with 0x10200.
    Game(owner).stateMaskLow = 0x10200 & ~(k.state & 0x204 ? 0u : 0x200u);
    Game(owner).stateMaskHigh = 4;
    const uint32_t maskBefore = Game(owner).stateMaskLow;
    requests.clear();
    calls.clear();
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(at, a, owner, k.request);
    // Setting must return 0 in the low byte; the upper bytes are not part of the result.
    if (at == 0x1049BB) EXPECT_EQ(r & 0xFF, 0u);
    EXPECT_EQ(memory::Ref<ActionController>(a).state, k.after);
    EXPECT_EQ(Game(owner).stateMaskLow, k.maskAfter == 0 ? maskBefore : k.maskAfter);
    EXPECT_EQ(Game(owner).stateMaskHigh, 4u);
    if (k.code < 0) {
      EXPECT_TRUE(requests.empty());
      // Changes to the owner's mask may be logged, but no action may be cleared when no request is
      // made.
      EXPECT_TRUE(calls.empty() || calls[0].rfind("mask", 0) == 0);
    } else {
      EXPECT_EQ(requests, (std::vector<std::pair<uint32_t, uint32_t>>{{owner, uint32_t(k.code)}}));
      // The current action is emptied once if its mode equals the requested code, which lets the
      // same code start again. With another mode active it stays.
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "clear 8"), k.mode == uint8_t(k.code) ? 1 : 0);
    }
  }
  uint32_t owner = 0;
};

// States 0x1, 0x2, 0x4, 0x40 and 0x200 replace one another, while the other bits are kept beside
// them: 0x280 asked for 0x1 becomes 0x81. One call applies one rule, so 0x180 adds 0x80 and leaves
// 0x100 out.
TEST_F(ActionStateTest, SettingTakesTheFirstRuleThatApplies) {
  const Case cases[] = {
      {0x1, 0x8, false, 1, 0x9, 0, 1},            // a flag it lacks: stored, then asked for
      {0x2, 0x10, false, 3, 0x12, 0, 1},
      {0x1, 0x20, false, 1, 0x21, 0, 1},
      {0x9, 0xA, false, 1, 0xA, 0, -1},           // 0x8 already set: on to the state 0x2
      {0x20, 0x20, false, 1, 0x20, 0, -1},        // nothing further applies
      {0x4, 0x2, false, 1, 0x2, 0x10000, -1},     // leaving 0x4 clears the owner's 0x200
      {0x200, 0x2, false, 1, 0x2, 0x10000, -1},
      {0x1, 0x2, true, 1, 0x2, 0, -1},            // 0x2 ignores the lock
      {0x2, 0x1, true, 1, 0x2, 0, -1},
      {0x280, 0x1, false, 1, 0x81, 0x10000, -1},  // leaving 0x200
      {0x401, 0x4, false, 1, 0x404, 0x10200, -1}, // entering 0x4 sets it
      {0x1, 0x4, true, 1, 0x1, 0, -1},
      {0x2, 0x200, false, 1, 0x200, 0x10200, -1},
      {0x2, 0x200, true, 1, 0x2, 0, -1},
      {0x1, 0x40, false, 1, 0x40, 0, 1},
      {0x1, 0x40, false, 2, 0x40, 0, 1},
      {0x1, 0x40, true, 1, 0x1, 0, -1},
      {0x1, 0x180, false, 1, 0x81, 0, -1},        // 0x80 before 0x100
      {0x1, 0x500, false, 1, 0x101, 0, -1},       // 0x100 before 0x400
      {0x1, 0x400, false, 1, 0x401, 0, -1},
      {0x1, 0x400000, false, 1, 0x400001, 0, 1},
      {0x1, 0x400000, false, 2, 0x400001, 0, 2},
      {0x1, 0x400000, false, 3, 0x400001, 0, -1},
  };
  for (const Case& k : cases) Run(0x1049BB, k);
}

// Clearing handles several flags in one call: 0x7A1 without 0x580 is 0x221. Dropping a state falls
// back to 0x1 and keeps the flags, so 0xA without 0x2 becomes 0x9. Losing 0x10 asks for code 1 in
// mode 10 but not in 11, 12 or 15.
TEST_F(ActionStateTest, ClearingFallsBackToStateOneAndAsksAgain) {
  const Case cases[] = {
      {0xA, 0x2, false, 1, 0x9, 0, -1},
      {0x4, 0x4, false, 1, 0x1, 0x10000, -1},
      {0x200, 0x200, false, 1, 0x1, 0x10000, -1},
      {0x40, 0x40, false, 1, 0x1, 0, -1},
      {0x4, 0x5, false, 1, 0x4, 0, -1},            // with 0x1 in the request the state stays
      {0x9, 0x8, false, 1, 0x1, 0, 1},
      {0x9, 0x8, false, 3, 0x1, 0, 1},
      {0x8, 0x8, false, 3, 0x1, 0, 1},             // nothing left: state 1
      {0x11, 0x10, false, 10, 0x1, 0, 1},
      {0x11, 0x10, false, 11, 0x1, 0, -1},
      {0x11, 0x10, false, 12, 0x1, 0, -1},
      {0x11, 0x10, false, 15, 0x1, 0, -1},
      {0x21, 0x20, false, 1, 0x1, 0, 1},
      {0x7A1, 0x580, false, 1, 0x221, 0, -1},
      {0x400002, 0x400000, false, 1, 0x2, 0, 1},
      {0x400002, 0x400000, false, 2, 0x2, 0, 2},
      {0x400002, 0x400000, false, 4, 0x2, 0, -1},
  };
  for (const Case& k : cases) Run(0x104B9E, k);
}

// The queries on the action modes and the state word, and the animation requests forwarded to
// the part's slot 2.
TEST_F(ActionControllerTest, QueriesAndAnimationRequests) {
  // Idle needs no queued mode, a current mode of at most 2, and none of the bits 0x4, 0x8, 0x10,
  // 0x20 and 0x200. 0x1C3 passes because its bits are all others.
  struct Idle {
    uint8_t queued, current;
    uint32_t state, idle;
  } idles[] = {{0, 2, 0x10003, 1}, {1, 2, 0x1, 0}, {0, 3, 0x1, 0}, {0, 0, 0x4, 0}, {0, 0, 0x200, 0},
               {0, 0, 0x20, 0},    {0, 0, 0x10, 0},    {0, 0, 0x8, 0}, {0, 0, 0x1C3, 1}, {0, 1, 0x400, 1}};
  for (const Idle& k : idles) {
    memory::Store8(a + 44, k.queued);
    memory::Store8(a + 24, k.current);
    memory::Ref<ActionController>(a).state = k.state;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104CF9, a)), k.idle) << std::hex << k.state << " " << int(k.current);
  }
  // Modes 8, 19 and 20 count as free, 9 and 21 do not. The state can refuse too: mode 0 with flag
  // 0x8 is not free.
  struct Free {
    uint8_t mode;
    uint32_t state, free;
  } frees[] = {{8, 0x1, 1}, {9, 0x1, 0}, {19, 0x1, 1}, {20, 0x1, 1}, {21, 0x1, 0}, {0, 0x9, 0}, {0, 0x800, 1}};
  for (const Free& k : frees) {
    memory::Store8(a + 24, k.mode);
    memory::Ref<ActionController>(a).state = k.state;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104D1D, a)), k.free) << int(k.mode) << " " << k.state;
  }
  const uint32_t part = Alloc(8);
  std::vector<std::string> played;
  // Records the arguments of slot 2 and returns 0x77, so the forwarding routines can be checked
  // for passing the answer back.
  memory::Store32(part, MakeVtable({0, 0,
                                    Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                                        [&](uint32_t p, uint32_t extra, uint32_t a1, uint32_t a2) {
                                          EXPECT_EQ(p, part);
                                          played.push_back(Hex(extra) + " " + Hex(a1) + " " + Hex(a2));
                                          return 0x77u;
                                        })}));
  memory::Store32(a + 4, part);
  // The first routine passes this word on as the extra argument, zero-extended: 0x8123 arrives as
  // 8123 and not with a sign.
  memory::Store16(a + 20, 0x8123);
  memory::Store8(a + 24, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x104D6A, a, 0x31, 0x4)), 0x77u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x104D84, a, 0x32, 0x4)), 0x77u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x104DB5, a, 0x33, 0x4)), 0x77u);
  // The second routine depends on the mode, so it is called again in mode 2.
  memory::Store8(a + 24, 2);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x104D84, a, 0x34, 0x1);
  // The first call leaves its flags at 4. The second adds 0x42 in mode 1, giving 0x46, but 0x2 in
  // mode 2, where 1 becomes 3. The third adds 0x2: 4 becomes 6.
  EXPECT_EQ(played, (std::vector<std::string>{"8123 31 4", "0 32 46", "0 33 6", "0 34 3"}));
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace members
