/*
 * Checks the order in which start-up calls guest functions. The tests put fakes at guest
 * addresses, write those addresses into the initialiser tables in guest memory, run the boot code
 * on the fixture's context and compare the names gathered in calls with the order expected. Some
 * steps have no function behind them on purpose, and there the log or a guest trap is checked
 * instead.
 */
#include "host/shell/title_startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/shell/xbe.h"
#include "host/testing/guest_test.h"

namespace {

class TitleStartupTest : public testing_guest::GuestTest {
 protected:
  // A fake initialiser that notes its name when called.
  void Initialiser(uint32_t address, std::string name) {
    // The name is captured by value because the parameter is gone by the time the guest address is
    // called; calls is reached through this, so the fake may only run while the test lives.
    InstallRaw(address, [this, name](X86Context& c) {
      calls.push_back(name);
      c.esp += 4;  // returns to its caller
    });
  }
  // Slots are 32-bit, so value i lands at table + 4 * i. Slots beyond the list keep what they
  // held: a shorter second list would leave the tail of the first in place.
  void Slots(uint32_t table, std::vector<uint32_t> values) {
    for (size_t i = 0; i < values.size(); ++i) PlantU32(table + 4 * uint32_t(i), values[i]);
  }
  std::vector<std::string> calls;
};

TEST_F(TitleStartupTest, WalkCallsSlotsInOrderAndSkipsEmptyOnes) {
  Initialiser(0x170000, "a");
  Initialiser(0x170100, "b");
  Initialiser(0x170200, "c");
  const uint32_t t = boot::kTitleInitialisers.begin;
  // Both 0 and 0xFFFFFFFF count as empty. 0x170100 stands here twice to show that a repeated
  // address is called each time it is met.
  Slots(t, {0x170100, 0, 0xFFFFFFFF, 0x170000, 0x170100});
  PlantU32(boot::kTitleInitialisers.end - 4, 0x170200);  // the last slot
  PlantU32(boot::kTitleInitialisers.end, 0x170000);      // past the end: not a slot
  // Distinct values, so that a register lost or swapped during the walk shows in the checks below.
  c.esi = 0x1111, c.edi = 0x2222, c.ebx = 0x3333, c.ebp = 0x4444;
  uint32_t esp = c.esp;
  // The result counts the calls made, not the slots passed: three from the five planted above and
  // one from the last slot.
  EXPECT_EQ(boot::WalkInitialisers(c, boot::kTitleInitialisers), 4u);
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "b", "c"}));
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(c.esi, 0x1111u);
  EXPECT_EQ(c.edi, 0x2222u);
}

TEST_F(TitleStartupTest, SlotReadAfreshSeesWhatAnEarlierInitialiserWrote) {
  const uint32_t t = boot::kTitleInitialisers.begin;
  // Runs from slot 0 and fills slot 1, which was planted empty. A walk that copied the table
  // before its first call would still see 0 there and miss "written".
  InstallRaw(0x170000, [&](X86Context& c) {
    calls.push_back("writer");
    memory::Store32(t + 4, 0x170100);
    c.esp += 4;
  });
  Initialiser(0x170100, "written");
  Slots(t, {0x170000, 0});
  boot::WalkInitialisers(c, boot::kTitleInitialisers);
  EXPECT_EQ(calls, (std::vector<std::string>{"writer", "written"}));
}

TEST_F(TitleStartupTest, MissingFunctionSkipsInLibraryTablesAndTrapsInTheTitles) {
  Initialiser(0x170000, "a");
  // No fake is installed at 0x150004. The walk logs it and goes on to the next slot, and the
  // skipped one is left out of the count of 1.
  Slots(boot::kSystemLibraryInitialisers.begin, {0x150004, 0x170000});
  EXPECT_EQ(boot::WalkInitialisers(c, boot::kSystemLibraryInitialisers), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(LogContains("system library initialiser 00150004 (slot 001DBF00) has no translated function; skipped"));

  Slots(boot::kTitleInitialisers.begin, {0x170000, 0x150004, 0x170000});
  EXPECT_GUEST_TRAP(boot::WalkInitialisers(c, boot::kTitleInitialisers),
                    "no translated function for indirect-call target 00150004");
  // One "a" is from the library walk and one from slot 0 of the title's table; a third would mean
  // the walk went on to slot 2 after the trap.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"})) << "start-up goes no further";
}

TEST_F(TitleStartupTest, CRuntimeStartupRunsHookThenItsTableThenTheTitles) {
  Initialiser(0x170000, "hook");
  Initialiser(0x170100, "crt");
  Initialiser(0x170200, "title");
  Slots(boot::kTitleInitialisers.begin, {0x170200});
  Slots(boot::kCRuntimeInitialisers.begin, {0x170100, 0xFFFFFFFF});
  // kStartupHook is the address of a guest word that holds the hook's address, not the hook
  // itself; with 0 in it, as in the second run below, the step is passed over.
  PlantU32(boot::kStartupHook, 0x170000);
  boot::RunCRuntimeStartup(c);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook", "crt", "title"}));

  calls.clear();
  PlantU32(boot::kStartupHook, 0);
  boot::RunCRuntimeStartup(c);
  EXPECT_EQ(calls, (std::vector<std::string>{"crt", "title"}));
}

TEST_F(TitleStartupTest, TitleThreadRunsEveryStepInOrder) {
  // The set-up function outlives the test unless it is cleared, and this one refers to the
  // fixture, hence the reset to nullptr after the run.
  boot::SetProcessSetup([&](X86Context&) { calls.push_back("process"); });
  Fake<guest::Stdcall, uint32_t(uint32_t)>(boot::kMountUtilityDrive, [&](uint32_t format) {
    calls.push_back("utility drive " + std::to_string(format));
    return 1u;
  });
  Initialiser(0x170000, "xapi");
  Initialiser(0x170100, "crt");
  Initialiser(0x170200, "title");
  Slots(boot::kSystemLibraryInitialisers.begin, {0x170000});
  Slots(boot::kCRuntimeInitialisers.begin, {0x170100});
  Slots(boot::kTitleInitialisers.begin, {0x170200});
  // The three arguments are joined without separators: "main 000" is main(0, 0, 0), and "dashboard
  // 110" below is a call with 1, 1, 0.
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(boot::kTitleMain, [&](uint32_t a, uint32_t b, uint32_t d) {
    calls.push_back("main " + std::to_string(a) + std::to_string(b) + std::to_string(d));
  });
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(
      boot::kLeaveToDashboard, [&](uint32_t a, uint32_t b, uint32_t d) {
        calls.push_back("dashboard " + std::to_string(a) + std::to_string(b) + std::to_string(d));
      });
  boot::XbeImage image;
  // The format flag is what reaches the mount as its argument, giving "utility drive 1".
  image.initFlags = boot::kInitMountUtilityDrive | boot::kInitFormatUtilityDrive;
  boot::RunTitleThread(c, image);
  boot::SetProcessSetup(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"process", "utility drive 1", "xapi", "crt", "title",
                                             "main 000", "dashboard 110"}));
}

TEST_F(TitleStartupTest, WithoutStandInsTheLibraryStepsAreSkippedAndSaidSo) {
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(boot::kTitleMain, [&](uint32_t, uint32_t, uint32_t) {
    calls.push_back("main");
  });
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(boot::kLeaveToDashboard,
                                                          [&](uint32_t, uint32_t, uint32_t) {});
  boot::XbeImage image;
  // With the mount flag set the step is due, so its absence has to be logged.
  image.initFlags = boot::kInitMountUtilityDrive;
  boot::RunTitleThread(c, image);
  EXPECT_EQ(calls, (std::vector<std::string>{"main"}));
  EXPECT_TRUE(LogContains("no host stand-in for the system library's process set-up; skipped"));
  EXPECT_TRUE(LogContains("the utility drive's mount at 00158776 has no translated function; skipped"));
}

}  // namespace
