/*
 * Calls the hook records, the hook set, the frame manager and the shared script slot through their
 * guest addresses, and checks what they leave in guest memory. The script, exit and registration
 * routines they depend on are replaced by fakes that append their arguments to the fixture's
 * vectors, so order is tested along with values. The fakes must be in place before a call is made,
 * which is why SetUp installs them. The shared script tests build on the same fixture and add a
 * script object whose validity they can switch.
 */
#include "title/hud/hud_script_hooks.h"

#include <string>
#include <vector>

#include "title/hud/test_hud_fixture.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using namespace testing_hud;

class HudScriptHooksTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // Each reference made is logged by address, so a test can check both how many there are and
    // the order of construction. The stored word stands where a real constructor would have
    // written.
    Fake<Thiscall, uint32_t(uint32_t)>(0x69449, [this](uint32_t ref) {
      refsMade.push_back(ref);
      memory::Store32(ref, 0x1BA8C8);
      return ref;
    });
    // The argument is logged as an unsigned number, which shows whether a count was widened with
    // or without its sign.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x696A2, [this](uint32_t ref, uint32_t value) {
      runs.push_back("run " + std::to_string(ref) + " " + std::to_string(value));
    });
    // The answer comes from entryAnswer, because the hook operation passes it back as the next
    // delay.
    Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [this](uint32_t ref) {
      runs.push_back("entry " + std::to_string(ref));
      return entryAnswer;
    });
    Fake<Thiscall, void(uint32_t)>(0x1124E, [this](uint32_t record) { destroyed.push_back(record); });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x3A8CE, [this](uint32_t h, int32_t order, uint32_t name,
                                                                            uint32_t mask) {
      registered.push_back({h, uint32_t(order), name, mask});
    });
    // Exit routines are noted and not run, so a second registration would show up as a second
    // element.
    Fake<Cdecl, int32_t(uint32_t)>(0x162DAF, [this](uint32_t routine) {
      exits.push_back(routine);
      return 0;
    });
  }
  // The routine is Stdcall and must pop both arguments itself; the stack check fails if it leaves
  // one behind. The run flag is passed as a full word so that a test can set bits above the byte
  // the routine reads.
  int32_t CountAndRun(uint32_t record, uint32_t run) {
    const int32_t r = Call<Stdcall, int32_t(uint32_t, uint32_t)>(0x50A23, record, run);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }

  std::vector<uint32_t> refsMade, destroyed, exits;
  std::vector<std::string> runs;
  std::vector<std::vector<uint32_t>> registered;
  int32_t entryAnswer = 6;
};

TEST_F(HudScriptHooksTest, AHookRecordStartsWithAnEmptyReferenceAndNoCount) {
  const uint32_t r = Alloc(20);
  memory::FillGuest(r, 0xEE, 20);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x509ED, r)), r);
  EXPECT_EQ(memory::Load32(r), 0x1B4760u);
  EXPECT_EQ(refsMade, (std::vector<uint32_t>{r + 4}));
  EXPECT_EQ(memory::Load16(r + 16), 0);
  // The count is 16 bits wide, so the last two bytes of the 20-byte record keep their fill.
  EXPECT_EQ(memory::Load16(r + 18), 0xEEEE);
}

TEST_F(HudScriptHooksTest, EveryStepCountsAndADueHookRunsWithTheCountBefore) {
  const uint32_t r = Alloc(20);
  memory::Store16(r + 16, 41);
  EXPECT_EQ(CountAndRun(r, 0), 0);
  EXPECT_EQ(memory::Load16(r + 16), 42);
  EXPECT_TRUE(runs.empty());
  // The flag 0x101 has the low byte 1, so the hook is due. It runs with the 42 left by the step
  // before, and 43 is stored.
  EXPECT_EQ(CountAndRun(r, 0x101), 6);
  EXPECT_EQ(memory::Load16(r + 16), 43);
  EXPECT_EQ(runs, (std::vector<std::string>{"run " + std::to_string(r + 4) + " 42", "entry " + std::to_string(r + 4)}));
  // The count wraps: 0xFFFF goes to the script as 65535, not -1, and the stored value becomes 0.
  memory::Store16(r + 16, 0xFFFF);
  runs.clear();
  entryAnswer = -1;
  EXPECT_EQ(CountAndRun(r, 1), -1);
  EXPECT_EQ(memory::Load16(r + 16), 0);
  EXPECT_EQ(runs.front(), "run " + std::to_string(r + 4) + " 65535");
  // Run directly, the record hands over the given 7 and does not touch its count.
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(0x50A07, r, 7u)), -1);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HudScriptHooksTest, ANewHookSetIsIdleAndItsRecordsMadeInOrder) {
  const uint32_t set = Alloc(536);
  memory::FillGuest(set, 0xEE, 536);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x50A48, set)), set);
  const ScriptHookSet& s = memory::Ref<ScriptHookSet>(set);
  EXPECT_EQ(s.vtable, 0x1B9978u);
  EXPECT_EQ(s.running, 0);
  ASSERT_EQ(refsMade.size(), 22u);
  for (uint32_t i = 0; i < 22; ++i) {
    EXPECT_EQ(s.delays[i], -1);
    // A record takes 20 bytes and its reference starts 4 bytes in, so the last one, i = 21, is at
    // set + 520.
    EXPECT_EQ(refsMade[i], set + 0x60 + 20 * i + 4);
    EXPECT_EQ(s.hooks[i].vtable, 0x1B4760u);
    EXPECT_EQ(s.hooks[i].value, 0);
  }
  std::vector<uint32_t> sets;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(HudTestEntry(0x21), [&](uint32_t self, uint32_t, uint32_t) {
    sets.push_back(self);
    return 0u;
  });
  // The hook operation is the second word of the vtable. A fake there would note the set if the
  // step called it, and with all delays at -1 it must not.
  PlantU32(0x1B9978 + 4, HudTestEntry(0x21));
  Call<Thiscall, void(uint32_t)>(0x1FD49, set);  // the set's step: nothing is due
  EXPECT_TRUE(sets.empty());
}

TEST_F(HudScriptHooksTest, ThreeDelayedStepsRunTheHookOnTheThird) {
  const uint32_t manager = Call<Cdecl, uint32_t()>(0x50B38);
  EXPECT_EQ(manager, 0x2C4C20u);
  // Planting the real count-and-run routine lets the frame callback reach it through the manager's
  // own vtable.
  PlantU32(0x1B9990 + 4, 0x50A23);  // the manager's hook operation
  ScriptHookSet& s = memory::Ref<ScriptHookSet>(manager);
  // Hook 5 alone leaves the idle state. Two steps take its delay from 3 to 1 and its count from 0
  // to 2; the third finds it due, runs it with 2, and stores the answer 10 as the new delay.
  s.delays[5] = 3;
  entryAnswer = 10;
  Call<Cdecl, void()>(kHudFrameManagerCallbackAt);
  Call<Cdecl, void()>(kHudFrameManagerCallbackAt);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(s.delays[5], 1);
  EXPECT_EQ(s.hooks[5].value, 2);
  Call<Cdecl, void()>(kHudFrameManagerCallbackAt);
  EXPECT_EQ(runs, (std::vector<std::string>{"run " + std::to_string(manager + 0x60 + 100 + 4) + " 2",
                                            "entry " + std::to_string(manager + 0x60 + 100 + 4)}));
  EXPECT_EQ(s.delays[5], 10);
  EXPECT_EQ(s.hooks[5].value, 3);
  PlantU32(0x2C44EC, 1);  // an overlay holds the hooks
  // The hook is due, yet the callback returns before the set's update, so neither the delay nor
  // the count moves and the hook stays due.
  s.delays[5] = 0;
  Call<Cdecl, void()>(kHudFrameManagerCallbackAt);
  EXPECT_EQ(s.delays[5], 0);
  EXPECT_EQ(s.hooks[5].value, 3);
}

TEST_F(HudScriptHooksTest, TheManagerIsMadeOnceAndRegisteredAgainWhenCleared) {
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x50B38)), 0x2C4C20u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x50B38)), 0x2C4C20u);
  EXPECT_EQ(registered, (std::vector<std::vector<uint32_t>>{{0x50B89, 125, 0x1B9998, 0}}));
  EXPECT_EQ(refsMade.size(), 22u);
  EXPECT_EQ(exits, (std::vector<uint32_t>{0x17C322}));
  // The manager's vtable must be the one left in place, since the set's constructor writes its own
  // first.
  EXPECT_EQ(memory::Load32(0x2C4C20), 0x1B9990u);
  EXPECT_EQ(memory::Load8(0x2C4C10), 1);
  // The registration byte is separate from the made bit. Clearing it brings a second registration,
  // but no second construction and no second exit routine.
  PlantU8(0x2C4C10, 0);
  Call<Cdecl, uint32_t()>(0x50B38);
  EXPECT_EQ(registered.size(), 2u);
  EXPECT_EQ(refsMade.size(), 22u);
}

TEST_F(HudScriptHooksTest, TheSetsAreDestroyedLastRecordFirst) {
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  const uint32_t set = Alloc(536);
  Call<Thiscall, uint32_t(uint32_t)>(0x50B04, set);
  EXPECT_EQ(memory::Load32(set), 0x1B9990u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x50B16, set, 1u)), set);
  ASSERT_EQ(destroyed.size(), 22u);
  EXPECT_EQ(destroyed.front(), set + 0x60 + 20 * 21);
  EXPECT_EQ(destroyed.back(), set + 0x60);
  // The set's destructor puts the base vtable back before it destroys the records. The block can
  // still be read because the free is faked.
  EXPECT_EQ(memory::Load32(set), 0x1B9978u);
  EXPECT_EQ(freed, (std::vector<uint32_t>{set}));
  // With bit 0 of the flags clear the records are destroyed again, making 2 x 22 = 44, but the
  // block is not freed.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x50A91, set, 0u)), set);
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_EQ(destroyed.size(), 44u);
  EXPECT_EQ(c.esp, kStackTop);
}

class SharedScriptTest : public HudScriptHooksTest {
 protected:
  void SetUp() override {
    HudScriptHooksTest::SetUp();
    // The question whether a script can run goes to slot 6. The empty script and the test's script
    // share one fake there, which tells them apart by address.
    PlantU32(0x1DF280, MakeVtable({0, 0, 0, 0, 0, 0, HudTestEntry(0x30)}));
    script = Alloc(16);
    memory::Store32(script, MakeVtable({0, 0, 0, 0, 0, 0, HudTestEntry(0x30)}));
    Fake<Thiscall, bool(uint32_t)>(HudTestEntry(0x30), [this](uint32_t s) {
      asked.push_back(s);
      // The empty script answers false whatever the valid switch says, so a slot that holds it is
      // looked up on the next call.
      return s == script && valid;
    });
    Fake<Cdecl, uint32_t()>(0x698E2, [] { return 0x415410u; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69860, [this](uint32_t manager, uint32_t name) {
      EXPECT_EQ(manager, 0x415410u);
      found.push_back(name);
      // A failed look-up answers with the empty script and not 0, so that is what the slot then
      // caches.
      return loaded ? script : 0x1DF280u;
    });
  }
  uint32_t script = 0;
  bool valid = true, loaded = false;
  std::vector<uint32_t> asked, found;
};

TEST_F(SharedScriptTest, TheEmptyScriptStaysUntilTheHudScriptIsLoaded) {
  PlantU32(0x2C4C14, 0x5555);  // the slot is cleared on first use
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x50AAD)), 0x2C4C14u);
  EXPECT_EQ(memory::Load32(0x2C4C14), 0x1DF280u);
  // Had the slot kept 0x5555, that address would have been asked. It was zeroed first, and the
  // empty script stands in for 0.
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x1DF280}));
  EXPECT_EQ(found, (std::vector<uint32_t>{0x1B9980}));
  EXPECT_EQ(exits, (std::vector<uint32_t>{0x17C321}));
  loaded = true;
  Call<Cdecl, uint32_t()>(0x50AAD);
  EXPECT_EQ(memory::Load32(0x2C4C14), script);
  Call<Cdecl, uint32_t()>(0x50AAD);
  EXPECT_EQ(found.size(), 2u);  // a valid script is kept
  valid = false;                // packs reloaded: look again
  loaded = false;
  Call<Cdecl, uint32_t()>(0x50AAD);
  EXPECT_EQ(memory::Load32(0x2C4C14), 0x1DF280u);
  EXPECT_EQ(exits.size(), 1u);
}

}  // namespace
}  // namespace hud
