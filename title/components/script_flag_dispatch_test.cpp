/*
 * Calls the script, visitor and flag routines at their guest addresses and checks the records, the
 * arguments passed on and the order of the calls they make. The shared fixture replaces the script
 * and handle routines by fakes that write to `runs` and `log`; the fixtures derived from it build
 * the component under test and store its address in `script`, which the fakes compare against. The
 * flag tests need no script fakes and build on the plain behaviour fixture. Tests clear `log` or
 * `runs` between steps, so that each expectation covers just the calls since then.
 */
#include "title/components/script_flag_dispatch.h"

#include <string>
#include <vector>

#include "title/components/state_bit_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kScriptEventTestUpdateAt = 0x2A513;
constexpr uint32_t kScriptEventTestRecordAt = 0x2A5CA;
constexpr uint32_t kScriptEventTestAcceptAt = 0x2A629;
constexpr uint32_t kScriptEventTestTakeOverAt = 0x2A638;
constexpr uint32_t kScriptCounterTestUpdateAt = 0x2A64D;
constexpr uint32_t kScriptCounterTestAcceptAt = 0x2A69A;
constexpr uint32_t kScriptCounterTestTakeOverAt = 0x2A6A9;
constexpr uint32_t kScriptTestDeleteMark = 0x7FFFFFFF;

class ScriptComponentTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t object) {
      return memory::Load32(h) != object;  // an empty handle's target is 0
    });
    // Maps the null object to 0 and leaves other objects alone, so the expected script arguments
    // can be written as plain addresses.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o == kBehaviourNullObject ? 0u : o; });
    // Stands for pushing one script argument: three pushes for an event run, two for a counter
    // run. The reference must be the one at +12 of the component.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x696A2, [this](uint32_t ref, uint32_t value) {
      EXPECT_EQ(ref, script + 12);
      runs.push_back(value);
      log.push_back("run");
      return 0u;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x696B5, [this](uint32_t ref) {
      EXPECT_EQ(ref, script + 12);
      log.push_back("entry");
      return 3;
    });
    // Copies the script and its entry parameter, which land at +16 and +20 of the component. That
    // is how a deletion mark travels in the take-over tests.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69681, [this](uint32_t self, uint32_t source) {
      memory::Store32(self + 4, memory::Load32(source + 4));
      memory::Store32(self + 8, memory::Load32(source + 8));
      log.push_back("assign");
      return self;
    });
    // Logs the entry into the updated list without changing the owner's mask, so tests set the
    // mask themselves.
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      log.push_back("list 10");
    });
  }
  // Set by the derived fixtures. The fakes capture `this` and read it when called, so assigning it
  // after they are installed is fine.
  uint32_t script = 0;
  std::vector<uint32_t> runs;
};

class ScriptEventTest : public ScriptComponentTest {
 protected:
  void SetUp() override {
    ScriptComponentTest::SetUp();
    script = MakeComponent(sizeof(ScriptHandleComponent));
    memory::Store32(script + 16, 0x5C817);  // the script
    memory::Store32(script + 20, 12);       // its entry parameter
    attackerA = MakeObject(1, 16);
    attackerB = MakeObject(2, 16);
  }
  // Builds a hit record with just the two fields that recording reads, the attacker at +4 and the
  // flags at +16.
  uint32_t Event(uint32_t attacker, uint32_t flags) {
    const uint32_t e = Alloc(36);
    memory::Store32(e + 4, attacker);
    memory::Store32(e + 16, flags);
    return e;
  }
  void Record(uint32_t event) { Call<Thiscall, void(uint32_t, uint32_t)>(kScriptEventTestRecordAt, script, event); }
  uint8_t Update() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kScriptEventTestUpdateAt, script, 0u); }
  uint32_t Pending() const { return memory::Load32(script + 28); }
  uint32_t Attacker() const { return memory::Load32(script + 24); }
  uint32_t attackerA = 0, attackerB = 0;
};

TEST_F(ScriptEventTest, NoPendingEventRunsNoScriptAndAnswersZero) {
  // Both the flags and the attacker are still empty here, which is the one state without a
  // deletion mark in which the update does nothing.
  EXPECT_EQ(Update(), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(deletes.empty());
}

TEST_F(ScriptEventTest, HitsAddUpUntilTheNextUpdateRunsTheScriptOnce) {
  // Bit 0x10 says that the owner is already in the updated list, so recording must not enter it
  // again.
  SetMask(owner, 0x10);
  Record(Event(attackerA, 0x100));
  Record(Event(0, 0x2000));  // no attacker: the one recorded before stays
  EXPECT_EQ(Pending(), 0x2100u);
  EXPECT_EQ(Attacker(), attackerA);
  EXPECT_EQ(log, std::vector<std::string>{"handle set"});  // already updated: no list change
  log.clear();
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(runs, (std::vector<uint32_t>{owner, attackerA, 1}));
  // Three arguments go in before the entry runs, and the attacker's handle is emptied last.
  EXPECT_EQ(log, (std::vector<std::string>{"run", "run", "run", "entry", "handle set"}));
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Attacker(), 0u);
  // Nothing left to run.
  runs.clear();
  EXPECT_EQ(Update(), 0);
  EXPECT_TRUE(runs.empty());
}

TEST_F(ScriptEventTest, TheFlagBitIsOneExactlyWhenAnEventSinceTheLastUpdateHad0x100) {
  struct Case {
    std::vector<uint32_t> flags;
    uint32_t bit;
  };
  // The third case reaches 0x100 through its second hit, 0x1FF, while the first has just 0x200.
  // The last case sets every bit except 0x100 and must still give 0.
  const Case cases[] = {{{0x100}, 1}, {{0x1}, 0}, {{0x200, 0x1FF}, 1}, {{0x2, 0x4}, 0}, {{0xFFFFFEFF}, 0}};
  for (const Case& k : cases) {
    // Each update empties the record, so the cases do not leak into one another.
    for (uint32_t f : k.flags) Record(Event(attackerB, f));
    runs.clear();
    EXPECT_EQ(Update(), 0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1], attackerB);
    EXPECT_EQ(runs[2], k.bit);
  }
}

TEST_F(ScriptEventTest, AnAttackerAloneRunsTheScriptAndAnOwnerOutOfTheListIsPutBack) {
  // A mask with some other bit but not 0x10: the owner counts as out of the updated list and has
  // to be entered.
  SetMask(owner, 0x20);
  Record(Event(attackerB, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"handle set", "list 10"}));
  // With no flags pending, the attacker's handle is the sole reason the next update runs the
  // script.
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(runs, (std::vector<uint32_t>{owner, attackerB, 0}));
  // Flags without an attacker pass 0 for it.
  runs.clear();
  Record(Event(0, 0x40));
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(runs, (std::vector<uint32_t>{owner, 0, 0}));
}

TEST_F(ScriptEventTest, TheDeletionMarkComesWithATakeOver) {
  const uint32_t newer = MakeComponent(sizeof(ScriptHandleComponent));
  memory::Store32(newer + 16, 0x5C999);
  memory::Store32(newer + 20, kScriptTestDeleteMark);
  // A hit is pending before the take-over, so the empty `runs` below shows that deletion wins over
  // running the script.
  Record(Event(attackerA, 0x100));
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kScriptEventTestTakeOverAt, script, newer)), 0);
  EXPECT_EQ(memory::Load32(script + 16), 0x5C999u);
  EXPECT_EQ(memory::Load32(script + 20), kScriptTestDeleteMark);
  log.clear();
  EXPECT_EQ(Update(), 0);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(log, std::vector<std::string>{"delete"});
}

class ScriptCounterTest : public ScriptComponentTest {
 protected:
  void SetUp() override {
    ScriptComponentTest::SetUp();
    script = MakeComponent(sizeof(ScriptComponent));
    memory::Store32(script + 16, 0x5C817);
    memory::Store32(script + 20, 12);
  }
  uint8_t Update() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kScriptCounterTestUpdateAt, script, 0u); }
};

TEST_F(ScriptCounterTest, EachUpdateRunsTheScriptWithTheCountAndATakeOverRestartsIt) {
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Update(), 1);
  // Two updates with two arguments each: the owner, then the count of earlier runs, 0 and 1.
  EXPECT_EQ(runs, (std::vector<uint32_t>{owner, 0, owner, 1}));
  EXPECT_EQ(memory::Ref<ScriptComponent>(script).value, 2u);
  const uint32_t newer = MakeComponent(sizeof(ScriptComponent));
  memory::Store32(newer + 16, 0x5C999);
  memory::Store32(newer + 20, 44);
  // A count of 9 in the newer component would show up in the next run if the take-over copied it;
  // the run is expected to get 0.
  memory::Ref<ScriptComponent>(newer).value = 9;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kScriptCounterTestTakeOverAt, script, newer)), 0);
  EXPECT_EQ(memory::Load32(script + 20), 44u);
  runs.clear();
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(runs, (std::vector<uint32_t>{owner, 0}));
  // The mark: deleted, answering 1.
  memory::Store32(script + 20, kScriptTestDeleteMark);
  log.clear();
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(log, std::vector<std::string>{"delete"});
}

TEST_F(ScriptComponentTest, VisitorsPassTheComponentToTheirSlotAndAnswerItsResult) {
  struct Case {
    uint32_t at, slot;
  };
  // Pairs each accept routine with the visitor slot it must call.
  const Case cases[] = {{kScriptEventTestAcceptAt, 16}, {kScriptCounterTestAcceptAt, 15},
                        {0x2A9CB, 11},                 {0x2BC55, 7},
                        {0x2BD44, 6}};
  const uint32_t visitor = MakeObject(1, 16);
  const uint32_t component = MakeComponent(32);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slot);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotOf(1, k.slot), [&](uint32_t self, uint32_t with) {
      EXPECT_EQ(self, visitor);
      EXPECT_EQ(with, component);
      // The result carries the slot number, so an answer from a wrong slot or a dropped return
      // value would not match.
      return 0xD00D0000u + k.slot;
    });
    // These routines take an argument on the stack, so an unchanged esp shows that the callee
    // removed it.
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.at, component, visitor)), 0xD00D0000u + k.slot);
    EXPECT_EQ(c.esp, esp);
  }
}

class FlagsComponentTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    flags = MakeComponent(sizeof(FlagsComponent));
  }
  uint32_t flags = 0;
};

TEST_F(FlagsComponentTest, FourQuestionsFromTheFlagWord) {
  const uint32_t at[4] = {0x2BC64, 0x2BC6E, 0x2BC7A, 0x2BC87};
  // The words cover no bit, each of the four alone, all four together, and all the others without
  // them. For 0xFFFFFFF0 every question must answer 1.
  for (uint32_t word : {0x0u, 0x1u, 0x2u, 0x4u, 0x8u, 0xFu, 0xFFFFFFF0u}) {
    memory::Ref<FlagsComponent>(flags).flags = word;
    for (uint32_t bit = 0; bit < 4; ++bit) {
      const uint32_t esp = c.esp;
      EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(at[bit], flags, 0xEEEEu)), (word >> bit) & 1 ? 0 : 1)
          << word << " " << bit;
      EXPECT_EQ(c.esp, esp);
    }
  }
  const uint32_t newer = MakeComponent(sizeof(FlagsComponent));
  // 0x1A has bits 1, 3 and 4 set, so the copy is seen to include the knock-back bit and not just
  // the four questions.
  memory::Ref<FlagsComponent>(newer).flags = 0x1A;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x2BC94, flags, newer)), 0);
  EXPECT_EQ(memory::Ref<FlagsComponent>(flags).flags, 0x1Au);
}

TEST_F(FlagsComponentTest, TheFilterStripsKnockbackOnlyWithBit4) {
  struct Case {
    uint32_t word, flags, flagsAfter;
    bool zeroImpulse;
  };
  // The upper half 0x7C1F consists exactly of the bits the filter removes, so it goes to 0. The
  // last two rows lack bit 4, one of them with all other bits set, and must leave the event alone.
  const Case cases[] = {
      {0x10, 0xFFFFFFFF, 0x83E0FFFF, true},
      {0x10, 0x7C1F0123, 0x00000123, true},
      {0x0F, 0xFFFFFFFF, 0xFFFFFFFF, false},
      {0xFFFFFFEF, 0x7C1F0123, 0x7C1F0123, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    memory::Ref<FlagsComponent>(flags).flags = k.word;
    const uint32_t event = Alloc(36);
    // The fill makes a stray write visible: the words at +12 and +32 border the flags and the
    // impulse and must keep 0x5A5A5A5A.
    memory::FillGuest(event, 0x5A, 36);
    memory::Store32(event + 16, k.flags);
    memory::Ref<Vec3f>(event + 20) = {1.5f, -2.5f, 3.5f};
    Call<Thiscall, void(uint32_t, uint32_t)>(0x2BCA3, flags, event);
    EXPECT_EQ(memory::Load32(event + 16), k.flagsAfter);
    const Vec3f impulse = memory::Ref<Vec3f>(event + 20);
    EXPECT_EQ(impulse.x, k.zeroImpulse ? 0.0f : 1.5f);
    EXPECT_EQ(impulse.y, k.zeroImpulse ? 0.0f : -2.5f);
    EXPECT_EQ(impulse.z, k.zeroImpulse ? 0.0f : 3.5f);
    EXPECT_EQ(memory::Load32(event + 12), 0x5A5A5A5Au);
    EXPECT_EQ(memory::Load32(event + 32), 0x5A5A5A5Au);
  }
}

TEST_F(FlagsComponentTest, OwnerByteTests) {
  const uint32_t component = MakeComponent(16);
  // The three bytes get different values in each round, so reading a wrong offset shows. For 0x80
  // the byte at 1149 becomes 0 while the one at 1176 does not, and for 0 it is the other way
  // round.
  for (uint8_t v : {uint8_t(0), uint8_t(1), uint8_t(0x80)}) {
    memory::Store8(owner + 1176, v);
    memory::Store8(owner + 1149, uint8_t(v ^ 0x80));
    memory::Store8(owner + 1174, uint8_t(v + 7));
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x2A8C9, component)), v == 0 ? 1 : 0);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x2A8E1, component)), uint8_t(v ^ 0x80) == 0 ? 1 : 0);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x2A9DA, component)), uint8_t(v + 7));
  }
}

}  // namespace
}  // namespace components
