// Calling contracts as bindings and callers record them, and the judgement of a caller's
// view against a binding.
#include "host/runtime/contracts.h"

#include <string>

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

}  // namespace
