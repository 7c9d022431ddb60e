#pragma once
// The start-up of the title thread, rebuilt in the host.
//
// On the console the image's entry point (in the system library) sizes thread-local
// storage and starts the title thread, whose start routine (guest 0x1588D8) applies the
// kernel fix-ups, sets up the process, prepares the thread's data, walks the system
// library's initialiser table, runs the C runtime's start-up (guest 0x15A11C: the start-up
// hook, the C runtime's own initialiser table, the title's initialiser table) and calls
// TitleMain with three zero arguments. Boot starts the guest main thread with the image's
// TLS size and runs RunTitleThread on it, which does the same steps here:
//
// - kernel fix-ups: nothing left to do; boot resolved every kernel import by ordinal.
// - process set-up: the system library's heap and process records are its own; the library
//   layer installs a host stand-in for them (SetProcessSetup), skipped with a log line while
//   there is none. The drive links are the file system's mount at boot. The utility drive
//   is mounted when the image's init flags ask for it, through its guest entry (0x158776).
// - per-thread data: the image's TLS template is copied into the thread's TLS and the TLS
//   index (0, the image being the only module) is stored where the image wants it.
// - the three initialiser tables and the start-up hook, walked as below.
// - TitleMain (guest 0x2148C) with (0, 0, 0); should it ever return, the leave-to-dashboard
//   routine (guest 0x159C13) with (1, 1, 0).
//
// Walk of a table: each slot in ascending order, read afresh; 0 and 0xFFFFFFFF are empty;
// anything else is called with no arguments through the dispatcher. The rule for slots
// without a translated function:
// - the title's own table (its static initialisers): boot has bound a logged stand-in that
//   does nothing at each target no routine of the program has (BindInitialiserStandIns); a
//   slot that still has none meets the dispatcher's guest trap, naming the address.
// - the system library's and the C runtime's tables and the start-up hook (library code):
//   a slot whose target has no function in the dispatch table (neither translated nor a
//   host stand-in bound at that address) is skipped with a log line naming the slot and
//   the target, and the walk goes on.

#include <cstdint>
#include <functional>

#include "host/runtime/context.h"

namespace boot {

struct XbeImage;

inline constexpr uint32_t kStartupHook = 0x1E9724;
inline constexpr uint32_t kTitleMain = 0x2148C;
inline constexpr uint32_t kLeaveToDashboard = 0x159C13;
inline constexpr uint32_t kMountUtilityDrive = 0x158776;

struct InitialiserTable {
  const char* name;
  uint32_t begin, end;  // [begin, end)
  bool libraryCode;     // slots without a function are skipped rather than trapped
};
inline constexpr InitialiserTable kSystemLibraryInitialisers{"system library", 0x1DBF00, 0x1DBF0C, true};
inline constexpr InitialiserTable kCRuntimeInitialisers{"C runtime", 0x1DCE6C, 0x1DCE80, true};
inline constexpr InitialiserTable kTitleInitialisers{"title", 0x1DBF10, 0x1DCE68, false};

// Calls every non-empty slot of the table in order; returns the number called.
uint32_t WalkInitialisers(X86Context& c, const InitialiserTable& table);
// The C runtime's start-up: the start-up hook, its own table, the title's table.
void RunCRuntimeStartup(X86Context& c);
// The title thread's whole start routine, as described above.
void RunTitleThread(X86Context& c, const XbeImage& image);

// The system library's process set-up (heap, process records), installed by the library
// layer.
void SetProcessSetup(std::function<void(X86Context&)> setup);

}  // namespace boot
