#pragma once
// The calling contract of every guest entry, as the binding declares it and as each caller
// sees it, so that the whole program can be checked for callers and callees that disagree.
//
// Bindings (GUEST_ROUTINE, GUEST_OVERRIDE, GUEST_VIRTUAL, KERNEL_EXPORT) record theirs with
// the file and line of the binding; each guest::Entry records the caller's view once per
// file that calls it (bind.h). Everything is recorded while static objects are built; a
// call costs nothing more.

#include <cstdint>
#include <string>
#include <vector>

namespace contracts {

// Where a routine leaves its result. The integer kinds are ordered by width: a caller may
// read less than the callee writes, not more.
enum class Result : uint8_t { None, Al, Ax, Eax, EdxEax, St0, Xmm0 };

struct Contract {
  bool raw = false;           // the routine handles registers and stack itself: nothing known
  uint8_t regCount = 0;       // registers carrying the first parameters, in order
  uint8_t regs[8] = {};       // guest::Reg values
  uint32_t stackBytes = 0;    // argument bytes on the stack
  bool calleePops = false;    // the routine removes its stack arguments
  Result result = Result::None;
  uint8_t kept = 0;           // kKeepsEax / kKeepsEcx / kKeepsEdx of the convention, as bits 0..2
};

inline constexpr uint8_t kKeptEax = 1, kKeptEcx = 2, kKeptEdx = 4;

// "ecx, 8 stack bytes popped by the callee, result ST(0), keeps eax"
std::string Describe(const Contract& contract);
// Why a caller with this view would go wrong calling that routine; empty when it is safe.
// Raw routines are not judged (empty).
std::string Mismatch(const Contract& caller, const Contract& callee);

struct Binding {
  uint32_t address = 0;  // 0 for a virtual slot
  uint32_t vtable = 0, slot = 0;
  Contract contract;
  const char* name = "";
  const char* file = "";
  int line = 0;
};

struct CallerView {
  uint32_t address = 0;
  Contract contract;
  const char* file = "";  // the file whose code calls it
};

void RecordBinding(uint32_t address, const Contract& contract, const char* name, const char* file, int line);
void RecordVirtualBinding(uint32_t vtable, uint32_t slot, const Contract& contract, const char* name,
                          const char* file, int line);
void RecordCaller(uint32_t address, const Contract& contract, const char* file);

std::vector<Binding> Bindings();
std::vector<CallerView> CallerViews();

// A source path as it is shown: from the project's top folder on ("title/core/x.cpp").
const char* ShortPath(const char* path);

}  // namespace contracts
