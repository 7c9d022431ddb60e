// Stand-ins: bound at their entry with their callers' contract, answering their value and
// writing one line to the log the first time they run.
#include "host/runtime/stand_in.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/testing/stand_in_testing.h"

namespace {

constexpr uint32_t kAbsentAt = dispatch::UnlocatedEntry(dispatch::kUnlocatedEntryCount - 20);

uint32_t ThisStandIn(uint32_t self, uint32_t) { return self; }
GUEST_STAND_IN(kAbsentAt, ThisStandIn, guest::Thiscall);

// A virtual table of the tests' own, at the top of the fixture's scratch memory; slot 3 stands in.
constexpr uint32_t kTestVtable = testing_guest::GuestTest::kScratchEnd - 0x1000;
int32_t VirtualStandIn(uint32_t, int32_t) { return 0; }
GUEST_STAND_IN_VIRTUAL(kTestVtable, 3, VirtualStandIn, guest::Thiscall);

using StandInTest = testing_guest::StandInTest;

TEST_F(StandInTest, AnswersWithTheCallersContractAndLogsItsFirstRunOnly) {
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kAbsentAt, 0x12340000u, 7u)), 0x12340000u);
  // Through the table (another view of the same contract): the binding reads ecx and pops its
  // argument, or the call traps with a stack imbalance.
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, int32_t)>(kAbsentAt, 0x23450000u, 8)), 0x23450000u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(StandInLines("ThisStandIn"), 1u);
  char address[16];
  std::snprintf(address, sizeof address, "%08X", kAbsentAt);
  EXPECT_TRUE(LogContains(std::string("title: ThisStandIn (") + address + ") ran as a stand-in"));
}

TEST_F(StandInTest, AVirtualOneAnswersFromItsSlotAndLogsTheSlotOnce) {
  dispatch::PlantVirtuals(kTestVtable);
  const uint32_t slot = memory::Load32(kTestVtable + 12);
  const uint32_t object = Alloc(8);
  memory::Store32(object, kTestVtable);
  for (int32_t k : {5, 6}) EXPECT_EQ((guest::CallAt<guest::Thiscall, int32_t(uint32_t, int32_t)>(c, slot, object, k)), 0);
  EXPECT_EQ(StandInLines("VirtualStandIn"), 1u);
  char where[48];
  std::snprintf(where, sizeof where, "(slot 3 of table %08X)", kTestVtable);
  EXPECT_TRUE(LogContains(std::string("title: VirtualStandIn ") + where + " ran as a stand-in"));
}

TEST_F(StandInTest, IsListedWithItsEntry) {
  const auto all = guest::StandIns();
  const auto it = std::find_if(all.begin(), all.end(),
                               [](const guest::StandInRecord* r) { return r->address == kAbsentAt; });
  ASSERT_NE(it, all.end());
  EXPECT_STREQ((*it)->name, "ThisStandIn");
  EXPECT_STREQ(dispatch::FunctionName(kAbsentAt), "ThisStandIn");
}

// An initialiser of the table that the program binds keeps its routine; one at an address that
// nothing binds runs a stand-in that does nothing, logged at its binding with its slot and once
// when any of them runs; empty slots and addresses outside the code are left alone.
int g_boundInitialiserRuns = 0;
void BoundInitialiser(X86Context&) { ++g_boundInitialiserRuns; }

TEST_F(StandInTest, InitialisersThatNothingBindsRunAStandInThatChangesNothing) {
  constexpr uint32_t kBound = 0x170030, kFirstFree = 0x170010, kSecondFree = 0x170024;
  const HostFunction before = dispatch::Replace(kBound, &BoundInitialiser);
  const uint32_t table = Alloc(24);
  const uint32_t slots[] = {kBound, kFirstFree, 0, 0xFFFFFFFFu, kSecondFree, 0x00001234};
  for (uint32_t i = 0; i < 6; ++i) memory::Store32(table + 4 * i, slots[i]);
  EXPECT_EQ(guest::BindInitialiserStandIns(table, table + 24), 2u);
  EXPECT_EQ(dispatch::FindFunction(kBound), &BoundInitialiser);
  ASSERT_NE(dispatch::FindFunction(kFirstFree), nullptr);
  ASSERT_NE(dispatch::FindFunction(kSecondFree), nullptr);
  EXPECT_EQ(dispatch::FindFunction(0x00001234), nullptr);

  const uint32_t esp = c.esp;
  g_boundInitialiserRuns = 0;
  for (uint32_t target : {kFirstFree, kSecondFree, kFirstFree, kBound}) dispatch::CallGuest(c, target, nullptr, 0);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(g_boundInitialiserRuns, 1);
  char line[96];
  for (uint32_t i : {1u, 4u}) {
    std::snprintf(line, sizeof line, "initialiser slot %08X holds %08X, which nothing binds", table + 4 * i, slots[i]);
    EXPECT_TRUE(LogContains(line)) << line;
  }
  EXPECT_EQ(StandInLines("an initialiser of the title's table"), 1u);

  guest::UnbindInitialiserStandIns();
  EXPECT_EQ(dispatch::FindFunction(kFirstFree), nullptr);
  EXPECT_EQ(dispatch::FindFunction(kSecondFree), nullptr);
  dispatch::Replace(kBound, before);
}

}  // namespace
