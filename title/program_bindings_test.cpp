// The whole program's bindings: every translated routine, host override, virtual-slot
// binding and owned table, linked together as the program links them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"

namespace {

TEST(ProgramBindings, NoTwoRoutinesClaimOneGuestEntry) {
  EXPECT_THAT(dispatch::RegistrationConflicts(), ::testing::IsEmpty());
}

std::string Where(const contracts::Binding& b) {
  return std::string(b.name) + " at " + b.file + ":" + std::to_string(b.line);
}

std::multimap<uint32_t, contracts::Binding> BindingsByAddress() {
  std::multimap<uint32_t, contracts::Binding> byAddress;
  for (const contracts::Binding& b : contracts::Bindings())
    if (b.address) byAddress.emplace(b.address, b);
  return byAddress;
}

// Every caller's view of a routine (each guest::Entry called anywhere in the program) fits
// the routine's binding. A view of an entry that nothing binds yet is listed, not failed.
TEST(ProgramBindings, CallersSeeTheContractOfTheBinding) {
  const auto byAddress = BindingsByAddress();
  std::set<std::string> unbound;
  for (const contracts::CallerView& view : contracts::CallerViews()) {
    auto [first, last] = byAddress.equal_range(view.address);
    if (first == last) {
      char text[64];
      std::snprintf(text, sizeof text, "%08X", view.address);
      unbound.insert(std::string(text) + " called from " + view.file + " (" + contracts::Describe(view.contract) +
                     ")");
      continue;
    }
    for (auto it = first; it != last; ++it) {
      const std::string why = contracts::Mismatch(view.contract, it->second.contract);
      if (!why.empty())
        ADD_FAILURE() << std::hex << std::uppercase << view.address << ": " << why << "\n  caller "
                      << view.file << ": " << contracts::Describe(view.contract) << "\n  callee "
                      << Where(it->second) << ": " << contracts::Describe(it->second.contract);
    }
  }
  if (!unbound.empty()) {
    std::printf("Called entries that nothing binds yet (%zu):\n", unbound.size());
    for (const std::string& line : unbound) std::printf("  %s\n", line.c_str());
  }
}

// Until a routine is bound, its callers at least agree with each other: two views that could
// not both be right about one routine fail here already.
TEST(ProgramBindings, CallersOfOneEntryAgree) {
  const auto bindings = BindingsByAddress();
  std::multimap<uint32_t, contracts::CallerView> byAddress;
  for (const contracts::CallerView& view : contracts::CallerViews()) byAddress.emplace(view.address, view);
  for (auto it = byAddress.begin(); it != byAddress.end(); ++it) {
    if (bindings.count(it->first)) continue;  // judged against the binding above
    for (auto other = std::next(it); other != byAddress.end() && other->first == it->first; ++other) {
      const contracts::Contract &a = it->second.contract, &b = other->second.contract;
      const bool compatible = contracts::Mismatch(a, b).empty() || contracts::Mismatch(b, a).empty();
      EXPECT_TRUE(compatible) << std::hex << std::uppercase << it->first << ": "
                              << contracts::Mismatch(a, b) << "\n  " << it->second.file << ": "
                              << contracts::Describe(a) << "\n  " << other->second.file << ": "
                              << contracts::Describe(b);
    }
  }
}

// A host override and the translated routine it stands in for are reached by the same
// callers, so both declare one contract (a raw override states none).
TEST(ProgramBindings, AnOverrideKeepsTheContractOfTheRoutine) {
  const auto byAddress = BindingsByAddress();
  for (auto it = byAddress.begin(); it != byAddress.end(); ++it) {
    for (auto other = std::next(it); other != byAddress.end() && other->first == it->first; ++other) {
      const std::string why = contracts::Mismatch(it->second.contract, other->second.contract) +
                              contracts::Mismatch(other->second.contract, it->second.contract);
      EXPECT_EQ(why, "") << std::hex << std::uppercase << it->first << "\n  " << Where(it->second) << ": "
                         << contracts::Describe(it->second.contract) << "\n  " << Where(other->second)
                         << ": " << contracts::Describe(other->second.contract);
    }
  }
}

}  // namespace
