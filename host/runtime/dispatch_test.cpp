#include "host/runtime/dispatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/runtime/bind.h"
#include "host/testing/guest_test.h"

namespace {

using testing_guest::GuestTest;

// For an argument of 1 this body gives 2 and the override at the same address gives 101, so the
// result alone tells which one ran.
uint32_t Translated(uint32_t v) { return v + 1; }
GUEST_ROUTINE(0x11200, Translated, guest::Cdecl);
uint32_t Overriding(uint32_t v) { return v + 100; }
GUEST_OVERRIDE(0x11200, Overriding, guest::Cdecl);

// Records what the guest stack held on entry and leaves eax and the other registers
// scrambled, as guest code may.
std::vector<uint32_t> g_seen;
// Reads the return address and the two words above it, so a caller has to push at least two
// arguments for g_seen to mean anything.
void Recorder(X86Context& c) {
  g_seen = {memory::Load32(c.esp), memory::Load32(c.esp + 4), memory::Load32(c.esp + 8)};
  c.eax = 0x600D;
  c.ebx = c.ecx = c.edx = c.esi = c.edi = c.ebp = 0xDEAD;
  // Pops the return address and leaves the arguments in place, as a cdecl routine does; removing
  // them is the caller's job.
  c.esp += 4;
}
GUEST_ROUTINE(0x11210, Recorder, guest::Raw);

// The esp it hands over is already past the return address, as though this routine had returned
// before execution moved to 0x11230.
void ResumesElsewhere(X86Context& c) { throw X86Resume{0x11230, c.esp + 4}; }
GUEST_ROUTINE(0x11220, ResumesElsewhere, guest::Raw);
// Leaves esp alone, so the stack pointer seen after the run is exactly the one the X86Resume
// carried.
void ResumeTarget(X86Context& c) { c.eax = 0x7E57; }
GUEST_ROUTINE(0x11230, ResumeTarget, guest::Raw);

// Hands back the word on top of the stack in eax, which lets a test see which return address the
// routine was entered with.
void PeekReturn(X86Context& c) {
  c.eax = memory::Load32(c.esp);
  c.esp += 4;
}
GUEST_ROUTINE(0x11240, PeekReturn, guest::Raw);

// A class whose virtual table the image gives at 0x1B0000: slot 2 is ours to translate.
constexpr uint32_t kImageVtable = 0x1B0000;
uint32_t ImageClassSlot2(uint32_t self) { return self + 2; }
// Slot 2 is the word at byte offset 8 of the table, which is where the tests plant its address.
GUEST_VIRTUAL(kImageVtable, 2, ImageClassSlot2, guest::Thiscall);

// A routine bound at its own entry, and two classes whose tables the image gives: on a disc
// whose tables name that entry, or name one address for two different routines, the image and
// the program disagree.
uint32_t BoundAtItsEntry(uint32_t v) { return v + 7; }
GUEST_ROUTINE(0x11250, BoundAtItsEntry, guest::Cdecl);
constexpr uint32_t kDisagreeingVtable = 0x1B2000;
uint32_t DisagreeingSlot1(uint32_t self) { return self + 9; }
GUEST_VIRTUAL(kDisagreeingVtable, 1, DisagreeingSlot1, guest::Thiscall);
uint32_t DisagreeingSlot3(uint32_t self) { return self + 11; }
GUEST_VIRTUAL(kDisagreeingVtable, 3, DisagreeingSlot3, guest::Thiscall);

// A class whose virtual table is ours to lay out.
uint32_t OwnedSlot0(uint32_t self) { return self ^ 0xFF; }
// Takes self and one further argument, so the product is right only if both reach the routine.
uint32_t OwnedSlot1(uint32_t self, uint32_t n) { return self * n; }
const dispatch::OwnedVtable kOwnedTable("OwnedClass",
                                        {&guest::Thunk<&OwnedSlot0, guest::Thiscall>,
                                         &guest::Thunk<&OwnedSlot1, guest::Thiscall>},
                                        0x1C0000);

// A library routine whose guest entry is not known stands at a fixed unlocated entry.
uint32_t Unlocated(uint32_t v) { return v * 5; }
// UnlocatedEntry(7) works out as 0xFD000000 + 4 * 0x40000 + 4 * 7 = 0xFD10001C, in the upper half
// of the host-callback range.
GUEST_OVERRIDE(dispatch::UnlocatedEntry(7), Unlocated, guest::Stdcall);

using DispatchTest = GuestTest;

TEST_F(DispatchTest, NoTwoRoutinesShareAnEntry) {
  // The two routines at 0x11200 do not count as a conflict because they are of different kinds.
  EXPECT_THAT(dispatch::RegistrationConflicts(), testing::IsEmpty());
}

TEST_F(DispatchTest, LookupCoversTheCodeRangeOnly) {
  EXPECT_NE(dispatch::FindFunction(0x11210), nullptr);
  // The address lies inside the code range, one byte past a bound entry: lookups are exact to the
  // byte and are not rounded down to a routine's start.
  EXPECT_EQ(dispatch::FindFunction(0x11211), nullptr);
  EXPECT_EQ(dispatch::FindFunction(dispatch::kCodeBegin - 1), nullptr);
  // The end of the range is exclusive, so kCodeEnd itself is the first address past the table.
  EXPECT_EQ(dispatch::FindFunction(dispatch::kCodeEnd), nullptr);
  EXPECT_EQ(dispatch::FindFunction(0), nullptr);
  EXPECT_STREQ(dispatch::FunctionName(0x11210), "Recorder");
}

TEST_F(DispatchTest, AnOverrideStandsInThePlaceOfTheTranslatedBody) {
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(0x11200, 1u)), 101u);
  HostFunction body = dispatch::FindTranslated(0x11200);
  ASSERT_NE(body, nullptr);
  // The body is called directly, so nothing pushes a frame for it. These eight bytes are the
  // return address slot, left unwritten, and the argument at esp + 4.
  c.esp -= 8;
  memory::Store32(c.esp + 4, 1);
  body(c);
  EXPECT_EQ(c.eax, 2u);
}

TEST_F(DispatchTest, CallGuestPushesArgumentsAndRestoresRegisters) {
  // Six different values, so that a register restored from another one's saved copy would be
  // noticed.
  c.ebx = 1, c.ecx = 2, c.edx = 3, c.esi = 4, c.edi = 5, c.ebp = 6;
  uint32_t result = dispatch::CallGuest(c, 0x11210, {0xA1, 0xB2});
  EXPECT_EQ(result, 0x600Du);
  // The first argument sits next to the return address, which shows that the arguments were pushed
  // from last to first.
  EXPECT_EQ(g_seen, (std::vector<uint32_t>{dispatch::kReturnAddress, 0xA1, 0xB2}));
  // Recorder popped just its return address, so the eight bytes of arguments were dropped by
  // CallGuest.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.ebx, 1u);
  EXPECT_EQ(c.ecx, 2u);
  EXPECT_EQ(c.edx, 3u);
  EXPECT_EQ(c.esi, 4u);
  EXPECT_EQ(c.edi, 5u);
  EXPECT_EQ(c.ebp, 6u);
}

// A call that finds no routine says so, as a missing part of the program (not as data that is
// missing or the title stopping itself).
TEST_F(DispatchTest, MissingTargetsTrapWithTheirAddress) {
  // One target of each sort: an empty place in the code range, an address outside all the ranges,
  // and the last ordinal of the export table (399 of a count of 400) with nothing registered.
  const struct {
    uint32_t target;
    std::string says;
  } cases[] = {
      {0x11211, "indirect-call target 00011211"},
      {0x12345678, "indirect-call target 12345678"},
      {exports::GuestAddress(399), "unimplemented kernel export 399"},
  };
  for (const auto& k : cases) {
    try {
      // The lookup fails before the return address is pushed, so the trap leaves c.esp as it was
      // for the next case.
      dispatch::CallIndirect(c, k.target);
      ADD_FAILURE() << "no trap at " << k.target;
    } catch (const runtime::GuestTrapped& trapped) {
      EXPECT_THAT(trapped.info.message, testing::HasSubstr(k.says));
      EXPECT_EQ(trapped.info.address, k.target);
      EXPECT_EQ(trapped.info.cause, runtime::TrapCause::kMissingRoutine) << k.says;
    }
  }
}

TEST_F(DispatchTest, MissingTargetsAreNamedFromTheTranslationConfiguration) {
  dispatch::SetMissingFunctionNamer([](uint32_t a) {
    return a == 0x11213 ? std::string("config/functions.toml: 0x11213") : std::string();
  });
  EXPECT_GUEST_TRAP(dispatch::CallIndirect(c, 0x11213), "config/functions.toml: 0x11213");
  // The namer is global to the process; left installed, it would go on being consulted in later
  // tests.
  dispatch::SetMissingFunctionNamer(nullptr);
}

TEST_F(DispatchTest, KernelExportsAreReachedByOrdinal) {
  exports::Register(398, "TestExport", [](X86Context& c) {
    c.eax = memory::Load32(c.esp + 4) * 3;
    // Pops the return address and its one argument, 4 + 4 bytes, as a stdcall export does.
    c.esp += 8;
  });
  EXPECT_EQ(dispatch::CallGuest(c, exports::GuestAddress(398), {7}), 21u);
  ASSERT_NE(exports::Find(398), nullptr);
  EXPECT_STREQ(exports::Find(398)->name, "TestExport");
  EXPECT_EQ(exports::Find(397), nullptr);
  // The export table outlives the test, so the slot is overwritten with nulls.
  exports::Register(398, nullptr, nullptr);
}

TEST_F(DispatchTest, HostCallbacksAreGuestCallable) {
  uint32_t address = dispatch::RegisterHostCallback(
      [](X86Context& c) {
        c.eax = 0xC0FFEE;
        c.esp += 4;
      },
      "test callback");
  // The whole range spans 4 * 0x80000 = 0x200000 bytes, so the top byte is the same for any
  // address in it.
  EXPECT_EQ(address & 0xFF000000, dispatch::kHostCallbackBase);
  EXPECT_EQ(address % 4, 0u);
  EXPECT_EQ(dispatch::CallGuest(c, address, {}), 0xC0FFEEu);
  EXPECT_STREQ(dispatch::FunctionName(address), "test callback");
}

TEST_F(DispatchTest, VirtualsBindToTheAddressTheImageTableHolds) {
  PlantU32(kImageVtable + 8, 0x150000);
  // The two slots registered for the other table are not planted here and hold no code address, so
  // one binding is all there is.
  EXPECT_EQ(dispatch::BindVirtuals(), 1u);
  uint32_t object = Alloc(8);
  memory::Store32(object, kImageVtable);
  uint32_t slot = memory::Load32(memory::Load32(object) + 8);
  c.ecx = object;
  EXPECT_EQ((guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, slot, object)), object + 2);
  dispatch::UnbindVirtuals();
  EXPECT_EQ(dispatch::FindFunction(0x150000), nullptr);
}

TEST_F(DispatchTest, AVirtualNamingAnEntryTheProgramBindsLeavesTheProgramsRoutineThere) {
  // Slot 1 names the routine's own entry; slot 3 names the code slot 2 of the other table binds.
  PlantU32(kImageVtable + 8, 0x150000);
  PlantU32(kDisagreeingVtable + 4, 0x11250);
  PlantU32(kDisagreeingVtable + 12, 0x150000);
  // Three slots hold code addresses but one is bound: 0x11250 already has its own routine, and
  // 0x150000 goes to ImageClassSlot2, leaving nothing for DisagreeingSlot3.
  EXPECT_EQ(dispatch::BindVirtuals(), 1u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(0x11250, 1u)), 8u);
  EXPECT_STREQ(dispatch::FunctionName(0x11250), "BoundAtItsEntry");
  const uint32_t object = Alloc(8);
  c.ecx = object;
  EXPECT_EQ((guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, 0x150000, object)), object + 2);
  dispatch::UnbindVirtuals();
  // Unbinding has to take out just what BindVirtuals put in; a routine registered at its own entry
  // must survive it.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(0x11250, 1u)), 8u);
  EXPECT_EQ(dispatch::FindFunction(0x150000), nullptr);
  // One line for each disagreement, naming the slot, the address and both routines.
  const std::vector<std::string> lines = LogLines();
  const auto count = [&](const std::string& text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  };
  EXPECT_EQ(count("slot 1 of the table at 001B2000 holds 00011250, where the program binds BoundAtItsEntry; "
                  "DisagreeingSlot1 is not bound there"),
            1);
  EXPECT_EQ(count("slot 3 of the table at 001B2000 holds 00150000, where the program binds ImageClassSlot2; "
                  "DisagreeingSlot3 is not bound there"),
            1);
}

TEST_F(DispatchTest, PlantedVirtualsAreCallableWithoutTheImage) {
  PlantU32(kImageVtable + 4, 0x1234);
  EXPECT_EQ(dispatch::PlantVirtuals(kImageVtable), 1u);
  const uint32_t slot = memory::Load32(kImageVtable + 8);
  EXPECT_EQ(slot & 0xFF000000, dispatch::kHostCallbackBase);
  EXPECT_EQ(memory::Load32(kImageVtable + 4), 0x1234u);  // an unregistered slot is left alone
  uint32_t object = Alloc(8);
  memory::Store32(object, kImageVtable);
  EXPECT_EQ((guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, slot, object)), object + 2);
  // A second planting reuses the same callback.
  dispatch::PlantVirtuals(kImageVtable);
  EXPECT_EQ(memory::Load32(kImageVtable + 8), slot);
  // No virtual is registered for a table at this address, so nothing is written.
  EXPECT_EQ(dispatch::PlantVirtuals(0x1B1000), 0u);
}

TEST_F(DispatchTest, OwnedVirtualTablesAreCallableThroughTheirSlots) {
  uint32_t table = kOwnedTable.address();
  EXPECT_GE(table, dispatch::kOwnedDataBase);
  // address() is that of slot 0, so the locator word lies four bytes before it.
  EXPECT_EQ(memory::Load32(table - 4), 0x1C0000u);  // the type locator word
  uint32_t slot1 = memory::Load32(table + 4);
  EXPECT_EQ(slot1 & 0xFF000000, dispatch::kHostCallbackBase);
  c.ecx = 6;
  EXPECT_EQ((guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, slot1, 6u, 7u)), 42u);
  // The routine pops its own stack argument under thiscall, which brings esp back to where it
  // began.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(DispatchTest, UnlocatedLibraryEntriesAreCallableAndFakeable) {
  const uint32_t at = dispatch::UnlocatedEntry(7);
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t)>(at, 3u)), 15u);
  EXPECT_STREQ(dispatch::FunctionName(at), "Unlocated");
  // Callbacks handed out at run time must stay below the fixed entries, or one could land on an
  // address already bound to a library routine.
  EXPECT_LT(dispatch::RegisterHostCallback([](X86Context& c) { c.esp += 4; }, "dynamic"),
            dispatch::kUnlocatedEntryBase);
  // The fake turns 3 into 4 where the real routine gives 15, so the next call shows which one the
  // table holds.
  Fake<guest::Stdcall, uint32_t(uint32_t)>(at, [](uint32_t v) { return v + 1; });
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t)>(at, 3u)), 4u);
}

TEST_F(DispatchTest, JumpKeepsTheCallersReturnAddress) {
  // Stands in for a guest caller's push. JumpIndirect adds no return address of its own, so
  // PeekReturn finds 0x4242 rather than kReturnAddress, and its pop restores esp.
  c.esp -= 4;
  memory::Store32(c.esp, 0x4242);
  dispatch::JumpIndirect(c, 0x11240);
  EXPECT_EQ(c.eax, 0x4242u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(DispatchTest, RunGuestResumesWhereX86ResumeSays) {
  // Makes room for the return address that ResumesElsewhere skips with its esp + 4; without it the
  // run would end four bytes above kStackTop.
  c.esp -= 4;
  dispatch::RunGuest(c, 0x11220);
  EXPECT_EQ(c.eax, 0x7E57u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(DispatchTest, GuestDivisionTrapsOnZeroAndOverflow) {
  // Division truncates toward zero and the remainder takes the sign of the dividend: -3 * 2 + -1 =
  // -7.
  EXPECT_EQ(runtime::DivideSigned(c, -7, 2), -3);
  EXPECT_EQ(runtime::RemainderSigned(c, -7, 2), -1);
  EXPECT_EQ(runtime::DivideUnsigned(c, 7, 2), 3u);
  EXPECT_GUEST_TRAP(runtime::DivideSigned(c, 1, 0), "divide error");
  // The quotient would be 2^31, one more than an int32_t holds; the x86 raises its divide error
  // here, while in C++ the plain division is undefined.
  EXPECT_GUEST_TRAP(runtime::DivideSigned(c, INT32_MIN, -1), "divide error");
  EXPECT_GUEST_TRAP(runtime::RemainderUnsigned(c, 1, 0), "divide error");
}

TEST_F(DispatchTest, TrapsLogARegisterDump) {
  c.eax = 0x12345678;
  EXPECT_GUEST_TRAP(runtime::Trap(&c, 0xABC, "something %s", "odd"), "something odd");
  EXPECT_TRUE(LogContains("guest trap at 00000ABC: something odd"));
  EXPECT_TRUE(LogContains("eax=12345678"));
}

// A trap carries the first of the game's files the run named damaged, whatever its cause; before
// any is named, none.
TEST_F(DispatchTest, ATrapCarriesTheFirstDamagedFilesNoted) {
  // The notes are kept for the whole process, so anything an earlier test left behind is dropped
  // first.
  runtime::ForgetDamagedFiles();
  // Runs stop and returns the information of the trap it throws. If nothing is thrown it records a
  // failure and returns an empty TrapInfo, so the checks that follow still run.
  auto trapOf = [&](auto&& stop) -> runtime::TrapInfo {
    try {
      stop();
    } catch (const runtime::GuestTrapped& trapped) {
      return trapped.info;
    }
    ADD_FAILURE() << "no trap";
    return {};
  };
  EXPECT_EQ(trapOf([&] { runtime::Trap(&c, 0xABC, "before"); }).damaged, "");
  // An empty note must not take the place of the first damaged file, or the real one noted next
  // would be lost.
  runtime::NoteDamagedFiles("");
  EXPECT_EQ(runtime::DamagedFiles(), "");
  runtime::NoteDamagedFiles("the pack fnt_main is damaged");
  runtime::NoteDamagedFiles("the font f1.fnt of pack fnt_main is damaged");
  const runtime::TrapInfo first = trapOf([&] { runtime::Trap(&c, 0xABD, "after"); });
  EXPECT_EQ(first.damaged, "the pack fnt_main is damaged");
  EXPECT_EQ(first.address, 0xABDu);
  const runtime::TrapInfo missing = trapOf([&] { runtime::Trap(&c, runtime::TrapCause::kMissingData, 0x10, "a store"); });
  EXPECT_EQ(missing.cause, runtime::TrapCause::kMissingData);
  EXPECT_EQ(missing.damaged, "the pack fnt_main is damaged");
  // A stop that would show nothing reaches the same handler with its own cause and the player's
  // words, and writes none of a trap's lines.
  const size_t lines = LogLines().size();
  const runtime::TrapInfo unseen = trapOf([] { runtime::StopUnseen(0x1FC62, "the game cannot read \"fnt_b\""); });
  EXPECT_EQ(unseen.cause, runtime::TrapCause::kUnseenStop);
  EXPECT_EQ(unseen.address, 0x1FC62u);
  EXPECT_EQ(unseen.message, "the game cannot read \"fnt_b\"");
  EXPECT_EQ(unseen.damaged, "the pack fnt_main is damaged");
  EXPECT_EQ(LogLines().size(), lines);
  // The damaged items are known by their addresses, each exactly, until forgotten.
  runtime::NoteDamagedItemAt(0x5F3C0);
  runtime::NoteDamagedItemAt(0x61A80);
  EXPECT_TRUE(runtime::DamagedItemAt(0x5F3C0));
  EXPECT_TRUE(runtime::DamagedItemAt(0x61A80));
  EXPECT_FALSE(runtime::DamagedItemAt(0x5F3C4));
  // Clears the item addresses along with the file descriptions, so both kinds of trap report no
  // damage afterwards.
  runtime::ForgetDamagedFiles();
  EXPECT_FALSE(runtime::DamagedItemAt(0x5F3C0));
  EXPECT_EQ(trapOf([&] { runtime::Trap(&c, 0xABE, "forgotten"); }).damaged, "");
  EXPECT_EQ(trapOf([] { runtime::StopUnseen(0xAC0, "nothing to show"); }).damaged, "");
}

}  // namespace
