// Calling contracts as bindings and callers record them, and the judgement of a caller's
// view against a binding.
#include "host/runtime/contracts.h"

#include <string>
#include <tuple>
#include <vector>

#include "host/runtime/bind.h"
#include "host/testing/guest_test.h"

namespace {

using contracts::Contract;
using guest::ContractOf;
using guest::Reg;

// Far up in the unlocated entries, where nothing of this test program's libraries lives.
constexpr uint32_t kDoubleAt = dispatch::UnlocatedEntry(dispatch::kUnlocatedEntryCount - 16);

uint32_t DoubleIt(uint32_t v) { return 2 * v; }
constexpr int kBindingLine = __LINE__ + 1;
GUEST_ROUTINE(kDoubleAt, DoubleIt, guest::Cdecl);

// Two callers' views, one that fits and one that does not: each is recorded because this
// file contains a call through it (which the tests never make).
constexpr guest::Entry<kDoubleAt, guest::Cdecl, uint32_t(uint32_t)> kDoubleIt;
constexpr guest::Entry<kDoubleAt, guest::Stdcall, float(uint32_t)> kWrongView;
[[maybe_unused]] float CallBothViews(X86Context& c) { return float(kDoubleIt(c, 1)) + kWrongView(c, 1); }

// Addresses handed on as data: one through a view read in this file, two through a table.
constexpr uint32_t kCallbackAt = dispatch::UnlocatedEntry(dispatch::kUnlocatedEntryCount - 12);
constexpr guest::EntryAddress<kCallbackAt, guest::Thiscall, uint8_t(uint32_t self, uint32_t step)> kCallback;
struct HandedRow {
  uint32_t routine, other;
};
constexpr HandedRow kHandedRows[] = {{kCallbackAt + 4, 7}, {0, 8}, {kCallback, 9}};
constexpr int kHandedLine = __LINE__ + 1;
GUEST_HANDED_ENTRIES(kHandedRows, &HandedRow::routine, "test callback", void(), guest::Cdecl);

// A table with two declared slots, and virtuals bound at one of them and at a third slot of the
// table (recorded as GUEST_VIRTUAL records them, without a table to bind from). The key is far up
// in the unlocated entries, which are not memory.
constexpr uint32_t kTableAt = dispatch::UnlocatedEntry(dispatch::kUnlocatedEntryCount - 32);
constexpr auto kTestStep = guest::Slot<guest::Thiscall, void(uint32_t self)>(3, "TestClass::Step");
constexpr auto kTestMake = guest::Slot<guest::Cdecl, uint32_t()>(1, "TestClass::Make", kDoubleAt);
constexpr int kTableLine = __LINE__ + 1;
GUEST_IMAGE_VTABLE(kTableAt, "TestClass", kTestStep, kTestMake);
[[maybe_unused]] const bool kTestVirtualsRecorded =
    (contracts::RecordVirtualBinding(kTableAt, 3, ContractOf<guest::Thiscall, void(uint32_t)>(), "TestClassStep",
                                     __FILE__, __LINE__),
     contracts::RecordVirtualBinding(kTableAt, 5, ContractOf<guest::Thiscall, void(uint32_t)>(), "TestClassStep",
                                     __FILE__, __LINE__),
     true);

struct MismatchCase {
  const char* what;
  Contract caller, callee;
  const char* why;  // "" when the caller may call the routine
};

TEST(ContractsTest, CallersAreJudgedAgainstTheBinding) {
  using guest::Cdecl, guest::Stdcall, guest::Thiscall, guest::Conv;
  constexpr uint32_t kXmm = guest::kResultXmm0;
  const MismatchCase cases[] = {
      {"same view", ContractOf<Cdecl, uint32_t(uint32_t)>(), ContractOf<Cdecl, uint32_t(uint32_t)>(), ""},
      {"float result on the x87 stack read from XMM0", ContractOf<Conv<kXmm>, float()>(),
       ContractOf<Cdecl, float()>(), "result read from XMM0, left in ST(0)"},
      {"x87 result that nobody pops", ContractOf<Cdecl, void()>(), ContractOf<Cdecl, float()>(),
       "result read from none, left in ST(0)"},
      {"XMM0 result ignored", ContractOf<Cdecl, void()>(), ContractOf<Conv<kXmm>, float()>(), ""},
      {"double and float both on the x87 stack", ContractOf<Cdecl, double()>(), ContractOf<Cdecl, float()>(), ""},
      {"byte read from a full word", ContractOf<Cdecl, uint8_t()>(), ContractOf<Cdecl, uint32_t()>(), ""},
      {"full word read from a byte", ContractOf<Cdecl, uint32_t()>(), ContractOf<Cdecl, bool()>(),
       "result read from eax, left in al"},
      {"two arguments passed, three taken", ContractOf<Cdecl, uint8_t(uint32_t, uint32_t)>(),
       ContractOf<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(), "8 stack bytes passed, 12 taken"},
      {"an extra argument the routine never reads", ContractOf<Cdecl, uint32_t(uint32_t)>(),
       ContractOf<Cdecl, uint32_t()>(), ""},
      {"caller pops what the callee pops", ContractOf<Cdecl, void(uint32_t)>(), ContractOf<Stdcall, void(uint32_t)>(),
       "callee pops arguments the caller pops too"},
      {"no arguments: nothing to pop", ContractOf<Cdecl, void()>(), ContractOf<Stdcall, void()>(), ""},
      {"object not in ecx", ContractOf<Stdcall, void(uint32_t, uint32_t)>(),
       ContractOf<Thiscall, void(uint32_t, uint32_t)>(), "register arguments differ; 8 stack bytes passed, 4 taken"},
      {"kept register", ContractOf<Conv<guest::kKeepsEax, Reg::Eax>, void(uint32_t)>(),
       ContractOf<guest::Regs<Reg::Eax>, void(uint32_t)>(), "caller relies on eax kept"},
      {"a routine that keeps more", ContractOf<guest::Regs<Reg::Eax>, void(uint32_t)>(),
       ContractOf<Conv<guest::kKeepsEax, Reg::Eax>, void(uint32_t)>(), ""},
      {"context parameter takes no slot", ContractOf<Cdecl, uint32_t(uint32_t)>(),
       ContractOf<Cdecl, uint32_t(X86Context&, uint32_t)>(), ""},
      {"raw routine: not judged", ContractOf<Cdecl, float(double)>(), ContractOf<guest::Raw, void(X86Context&)>(), ""},
  };
  for (const MismatchCase& k : cases)
    EXPECT_EQ(contracts::Mismatch(k.caller, k.callee), k.why) << k.what;
  EXPECT_EQ(contracts::Describe(ContractOf<Thiscall, float(uint32_t, double)>()),
            "registers ecx; 8 stack bytes popped by the callee; result ST(0)");
}

TEST(ContractsTest, BindingsAndCallersRecordTheirViewsWhereTheyAre) {
  int bindings = 0;
  for (const contracts::Binding& b : contracts::Bindings()) {
    if (b.address != kDoubleAt) continue;
    ++bindings;
    EXPECT_STREQ(b.name, "DoubleIt");
    EXPECT_STREQ(b.file, "host/runtime/contracts_test.cpp");
    EXPECT_EQ(b.line, kBindingLine);
    EXPECT_EQ(contracts::Describe(b.contract), "4 stack bytes popped by the caller; result eax");
  }
  EXPECT_EQ(bindings, 1);
  std::vector<std::string> verdicts;
  for (const contracts::CallerView& view : contracts::CallerViews()) {
    if (view.address != kDoubleAt) continue;
    EXPECT_STREQ(view.file, "host/runtime/contracts_test.cpp");
    verdicts.push_back(contracts::Mismatch(view.contract, ContractOf<guest::Cdecl, uint32_t(uint32_t)>()));
  }
  EXPECT_THAT(verdicts, testing::UnorderedElementsAre(
                            "", "caller expects the callee to pop the arguments; result read from ST(0), left in eax"));
}

TEST(ContractsTest, HandedOnEntriesRecordTheirHoldersView) {
  std::vector<std::tuple<uint32_t, std::string, std::string, int, std::string>> seen;
  for (const contracts::HandedEntry& h : contracts::HandedEntries())
    if (h.address >= kCallbackAt && h.address <= kCallbackAt + 4)
      seen.emplace_back(h.address, h.use, h.file, h.line, contracts::Describe(h.contract));
  EXPECT_THAT(seen, testing::UnorderedElementsAre(
                        std::make_tuple(kCallbackAt, "", "host/runtime/contracts_test.cpp", 0,
                                        "registers ecx; 4 stack bytes popped by the callee; result al"),
                        std::make_tuple(kCallbackAt + 4, "test callback", "host/runtime/contracts_test.cpp",
                                        kHandedLine, "0 stack bytes; result none"),
                        std::make_tuple(kCallbackAt, "test callback", "host/runtime/contracts_test.cpp", kHandedLine,
                                        "0 stack bytes; result none")));
}

TEST(ContractsTest, ImageVtablesListTheirSlotsWithTheVirtualsBoundThere) {
  std::vector<contracts::ImageVtable> tables;
  for (const contracts::ImageVtable& t : contracts::ImageVtables())
    if (t.address == kTableAt) tables.push_back(t);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_STREQ(tables[0].name, "TestClass");
  EXPECT_STREQ(tables[0].file, "host/runtime/contracts_test.cpp");
  EXPECT_EQ(tables[0].line, kTableLine);
  std::vector<std::tuple<uint32_t, uint32_t, std::string, bool, std::string>> slots;
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == kTableAt) slots.emplace_back(s.slot, s.entry, s.name, s.declared, contracts::Describe(s.contract));
  // In slot order: the declared slot a virtual also binds is listed once, as declared.
  EXPECT_THAT(slots, testing::ElementsAre(
                         std::make_tuple(1u, kDoubleAt, "TestClass::Make", true, "0 stack bytes; result eax"),
                         std::make_tuple(3u, 0u, "TestClass::Step", true, "registers ecx; 0 stack bytes; result none"),
                         std::make_tuple(5u, 0u, "TestClassStep", false, "registers ecx; 0 stack bytes; result none")));
}

}  // namespace
