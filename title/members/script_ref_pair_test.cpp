/*
 * Drives the pair's routines by their guest addresses, with the five script reference routines
 * replaced by fakes that write to a call log. Each test builds a pair in filled memory, performs
 * an operation, then compares the log and the pair's fields with what is expected. Log entries
 * name a hook by its offset in the pair, so "run 36" means an argument pushed to hook 3 and "entry
 * 36" means that hook being run. The last test repeats the setting and running through the virtual
 * table. Tests end by checking that the guest stack is balanced.
 */
#include "title/members/script_ref_pair.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// Passed as an object, this address must reach the script as 0.
constexpr uint32_t kPairTestNullObject = 0x44F340;

// The four hooks with the script references faked at their entries: each logs what it is
// handed, relative to the pair.
class ScriptRefPairTest : public MembersTest {
 protected:
  // The fakes capture the fixture and read p when they are called, which is why p can be assigned
  // after them.
  void SetUp() override {
    MembersTest::SetUp();
    // Mimics an empty reference by putting 0x7FFFFFFF at +8, the value the hooks take as unset.
    // References outside the pair are not logged, so the temporaries that Clear builds leave no
    // "make" line.
    Fake<Thiscall, uint32_t(uint32_t)>(0x69449, [this](uint32_t r) {
      memory::Store32(r + 4, 0);
      memory::Store32(r + 8, 0x7FFFFFFF);
      if (Inside(r)) Log("make " + std::to_string(r - p));
      return r;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t r) { Log("drop " + Where(r)); });
    // Logs the source's entry before copying both words, which shows which reference was copied
    // into which hook.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69681, [this](uint32_t r, uint32_t from) {
      Log("assign " + std::to_string(r - p) + " " + Hex(memory::Load32(from + 8)));
      memory::Store32(r + 4, memory::Load32(from + 4));
      memory::Store32(r + 8, memory::Load32(from + 8));
      return r + 0x100;  // the assignment's own result is handed back unchanged
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x696A2, [this](uint32_t r, uint32_t v) {
      Log("run " + std::to_string(r - p) + " " + Hex(v));
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [this](uint32_t r) {
      Log("entry " + std::to_string(r - p));
      return entryResult;
    });
    // The size is exactly that of the pair, and the 0x4E fill makes any field that construction
    // fails to set stand out from the expected zeros.
    p = Filled(64, 0x4E);
  }
  // Half-open: p + 63 is inside and p + 64 is not.
  bool Inside(uint32_t r) const { return r >= p && r < p + 64; }
  std::string Where(uint32_t r) const { return Inside(r) ? std::to_string(r - p) : "local"; }
  // Makes a reference with a recognisable word at +4 and the chosen entry at +8. The first word is
  // not set, as the assignment fake does not read it.
  uint32_t Source(int32_t entry) {
    const uint32_t s = Alloc(12);
    memory::Store32(s + 4, 0x7654);
    memory::Store32(s + 8, uint32_t(entry));
    return s;
  }

  uint32_t p = 0;
  int32_t entryResult = 0;
};

TEST_F(ScriptRefPairTest, BuiltClearedAndDestroyed) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x108517, p)), p);
  EXPECT_EQ(calls, (std::vector<std::string>{"make 8", "make 20", "make 36", "make 48"}));
  const ScriptRefPair& r = memory::Ref<ScriptRefPair>(p);
  EXPECT_EQ(r.vtable, kScriptRefPairVtable);
  EXPECT_EQ(r.word4, 0u);
  EXPECT_EQ(r.callback, 0u);
  EXPECT_EQ(r.word60, 0u);
  // Setters, and the words.
  struct Case {
    uint32_t at;
    uint32_t offset;
  };
  // Each source carries its hook's offset as its entry, so a setter that reached the wrong hook
  // would show in both the log and the returned address. For hook 3 the log shows offset 36 with
  // entry 0x24, and the result is p + 0x124.
  for (const Case& k : {Case{0x105224, 8}, Case{0x10522C, 20}, Case{0x10523E, 36}, Case{0x105246, 48}}) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.at, p, Source(int32_t(k.offset)))), p + k.offset + 0x100);
    EXPECT_EQ(calls, (std::vector<std::string>{"assign " + std::to_string(k.offset) + " " + Hex(k.offset)}));
  }
  Call<Thiscall, void(uint32_t, uint32_t)>(0x105234, p, 0x5A5A1234u);
  EXPECT_EQ(r.callback, 0x5A5A1234u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10524E, p, 0x600DF00Du);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105258, p)), 0x600DF00Du);
  // Made non-zero again, as construction had already left it 0 and the check after Clear would
  // otherwise prove nothing.
  memory::Store32(p + 4, 0x44444444);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10857A, p);
  // An assignment followed by a drop, four times over: every temporary is gone before the next
  // hook is handled.
  const std::vector<std::string> cleared = {"assign 8 7FFFFFFF",  "drop local", "assign 20 7FFFFFFF", "drop local",
                                            "assign 36 7FFFFFFF", "drop local", "assign 48 7FFFFFFF", "drop local"};
  EXPECT_EQ(calls, cleared);
  EXPECT_EQ(r.word4, 0u);
  EXPECT_EQ(r.callback, 0u);
  EXPECT_EQ(r.word60, 0u);
  for (uint32_t offset : {8u, 20u, 36u, 48u}) EXPECT_EQ(memory::Load32(p + offset + 8), 0x7FFFFFFFu);
  calls.clear();
  // Overwritten so that the later check proves Destroy stores the table address itself.
  memory::Store32(p, 0x12345678);
  Call<Thiscall, void(uint32_t)>(0x108550, p);
  EXPECT_EQ(calls, (std::vector<std::string>{"drop 48", "drop 36", "drop 20", "drop 8"}));
  EXPECT_EQ(r.vtable, kScriptRefPairVtable);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(ScriptRefPairTest, HooksRunOnlyWhenSet) {
  Call<Thiscall, uint32_t(uint32_t)>(0x108517, p);
  const uint32_t object = MakeOwner({});
  struct Case {
    uint32_t at;
    uint32_t offset;
  };
  // Hook 2 is left out because it takes a record and has a test of its own.
  for (const Case& k : {Case{0x1085F6, 8}, Case{0x10869A, 36}, Case{0x1086CE, 48}}) {
    SCOPED_TRACE(k.offset);
    // Hook 1 takes the object alone; hooks 3 and 4 take a second word they do not read.
    auto run = [&](uint32_t o) {
      return k.offset == 8 ? Call<Thiscall, uint8_t(uint32_t, uint32_t)>(k.at, p, o)
                           : Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(k.at, p, o, 0x31);
    };
    calls.clear();
    // The answer is a byte, so only the low eight bits are checked for 0; the upper bits of eax
    // may hold anything.
    c.eax = 0x99999999;
    run(object);
    EXPECT_TRUE(calls.empty());  // unset: nothing reaches the script
    EXPECT_EQ(c.eax & 0xFF, 0u);
    // Sets the hook by writing its entry word directly, without going through a setter. For hook 1
    // that is p + 16.
    memory::Store32(p + k.offset + 8, 0x21);
    // The -1 case shows that the answer is a test for non-zero and not for a positive value.
    for (int32_t r : {0, 7, -1}) {
      entryResult = r;
      calls.clear();
      EXPECT_EQ(run(object), r != 0 ? 1 : 0);
      const std::string o = std::to_string(k.offset);
      EXPECT_EQ(calls, (std::vector<std::string>{"run " + o + " " + Hex(object), "entry " + o}));
    }
    calls.clear();
    run(kPairTestNullObject);
    EXPECT_EQ(calls[0], "run " + std::to_string(k.offset) + " 0");
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(ScriptRefPairTest, SecondHookTakesTheRecordOrTheCallback) {
  Call<Thiscall, uint32_t(uint32_t)>(0x108517, p);
  const uint32_t object = MakeOwner({}), other = MakeOwner({});
  const uint32_t record = Filled(16, 0x19);
  // This word is used as an object handle below, so it starts out empty instead of holding the
  // fill.
  memory::Store32(record + 8, 0);
  calls.clear();
  memory::Store32(record + 12, 0xC0DE0042);
  // Unset: 0, nothing run.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x10862A, p, object, record)), 0);
  EXPECT_TRUE(calls.empty());
  // Hook 2 starts at 20 and its entry word is 8 further on, so this alone makes it count as set.
  memory::Store32(p + 28, 0x22);
  // Points the record's handle at the second object, which differs from the first so that swapped
  // arguments would show in the log.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, record + 8, other);
  entryResult = 3;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x10862A, p, object, record)), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"run 20 " + Hex(object), "run 20 " + Hex(other), "run 20 C0DE0042",
                                             "entry 20"}));
  // An empty handle is handed on as 0.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, record + 8, 0);
  calls.clear();
  entryResult = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x10862A, p, object, record)), 0);
  EXPECT_EQ(calls[1], "run 20 0");
  // A callback replaces the hook and its answer is dropped.
  std::vector<std::pair<uint32_t, uint32_t>> got;
  // Answers 1 on purpose: the 0 expected from the run below can then only mean that this answer
  // was dropped.
  const uint32_t callback = Stub<Cdecl, uint32_t(uint32_t, uint32_t)>([&](uint32_t o, uint32_t r) {
    got.push_back({o, r});
    return 1u;
  });
  Call<Thiscall, void(uint32_t, uint32_t)>(0x105234, p, callback);
  calls.clear();
  // Hook 2 is still set here and would give 1 if it ran, so the 0 and the empty log show that the
  // callback comes first.
  entryResult = 5;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(0x10862A, p, object, record)), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{object, record}}));
  EXPECT_EQ(c.esp, kStackTop);
}

// Through the image's table as the callers reach it: each hook kind's slot sets its hook and the
// slot after it runs that hook (the second through the callback that slot 4 installs), and the
// pack slot keeps the pack that the pack directory slot hands back.
TEST_F(ScriptRefPairTest, TheTablesSlotsSetAndRunTheFourHooks) {
  // Writes the declared routine addresses into the table in guest memory, which the slot reads
  // below depend on.
  testing_guest::PlantDeclaredEntries(kScriptRefPairVtable);
  // Slots are four bytes wide, so slot 6 is read from the table's address plus 24.
  const auto slot = [](uint32_t n) { return memory::Load32(kScriptRefPairVtable + 4 * n); };
  Call<Thiscall, uint32_t(uint32_t)>(0x108517, p);
  const uint32_t object = MakeOwner({}), record = Filled(16, 0x19);
  struct Case {
    uint32_t set, run, offset;
  };
  // Setter slot, run slot and hook offset for each of the four hooks.
  for (const Case& k : {Case{2, 3, 8}, Case{5, 6, 20}, Case{7, 8, 36}, Case{9, 10, 48}}) {
    SCOPED_TRACE(k.offset);
    const std::string o = std::to_string(k.offset);
    calls.clear();
    // The entries run from 0x48 for hook 1 to 0x70 for hook 4. None is the unset value, so each
    // hook can be run straight after it is set.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot(k.set), p, Source(int32_t(0x40 + k.offset)))),
              p + k.offset + 0x100);
    EXPECT_EQ(calls, (std::vector<std::string>{"assign " + o + " " + Hex(0x40 + k.offset)}));
    if (k.offset == 20) continue;  // run below, through its callback
    calls.clear();
    entryResult = 9;
    const uint8_t ran = k.offset == 8 ? Call<Thiscall, uint8_t(uint32_t, uint32_t)>(slot(k.run), p, object)
                                      : Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(slot(k.run), p, object,
                                                                                             0x31);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"run " + o + " " + Hex(object), "entry " + o}));
  }
  std::vector<std::pair<uint32_t, uint32_t>> got;
  const uint32_t callback = Stub<Cdecl, uint32_t(uint32_t, uint32_t)>([&](uint32_t o, uint32_t r) {
    got.push_back({o, r});
    return 1u;
  });
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(4), p, callback);
  EXPECT_EQ(memory::Ref<ScriptRefPair>(p).callback, callback);
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(slot(6), p, object, record)), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{object, record}}));
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(11), p, 0x3A5C00u);
  EXPECT_EQ(memory::Ref<ScriptRefPair>(p).word60, 0x3A5C00u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(12), p)), 0x3A5C00u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace members
