#pragma once
// The calling contract of every guest entry, as the binding declares it and as each caller
// sees it, so that the whole program can be checked for callers and callees that disagree.
//
// Bindings (GUEST_ROUTINE, GUEST_OVERRIDE, GUEST_VIRTUAL, KERNEL_EXPORT) record theirs with
// the file and line of the binding; each guest::Entry records the caller's view once per
// file that calls it (bind.h). Everything is recorded while static objects are built; a
// call costs nothing more.
//
// Routines are also reached through addresses held in data: an initialiser in the image's
// initialiser table, an exit thunk handed to atexit, a constructor handed to an array
// iterator, a callback registered by address, a slot of one of the image's virtual tables.
// Whoever holds such an address calls it later with a contract of its own; the code that
// hands it on records that contract (guest::EntryAddress, GUEST_HANDED_ENTRIES), and the
// image's virtual tables are declared with the slots whose routines the program knows
// (GUEST_IMAGE_VTABLE), so that a target nothing binds shows before the program reaches it.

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

// A routine's address handed on as data, with the contract its eventual caller calls it with.
struct HandedEntry {
  uint32_t address = 0;
  Contract contract;
  const char* use = "";   // what holds it ("initialiser", "exit thunk", ...); "" for an EntryAddress
  const char* file = "";  // where it is handed on (for an EntryAddress, the file it was compiled in)
  int line = 0;           // 0 for an EntryAddress
};
// The uses that the start-up tables' rows record: a slot of the image's initialiser table, and
// an exit thunk handed to atexit. A writer of the image's initialiser table takes the first.
inline constexpr char kInitialiserUse[] = "initialiser";
inline constexpr char kExitThunkUse[] = "exit thunk";
void RecordHandedEntry(uint32_t address, const Contract& contract, const char* use, const char* file, int line);
std::vector<HandedEntry> HandedEntries();

// A virtual table of the image and one slot of it whose routine the program knows: the
// routine there and its contract, and its guest entry where that is known too (0 when the
// routine is reached through the slot only, and bound there with GUEST_VIRTUAL).
struct ImageVtable {
  uint32_t address = 0;  // of slot 0
  const char* name = "";  // the class
  const char* file = "";
  int line = 0;
};
struct ImageSlot {
  uint32_t vtable = 0, slot = 0;
  uint32_t entry = 0;
  Contract contract;
  const char* name = "";  // the routine
  const char* file = "";
  int line = 0;
  bool declared = true;  // false: known only from the GUEST_VIRTUAL that binds it
};
void RecordImageVtable(const ImageVtable& table, const ImageSlot* slots, size_t count);
std::vector<ImageVtable> ImageVtables();
// Every slot of the image's tables that the program knows of, in table and slot order: the
// declared ones, and those that a GUEST_VIRTUAL binds without a declaration (their name the
// bound routine's, entry 0). The image's writer (a synthetic image) and the checks read this.
std::vector<ImageSlot> ImageSlots();

// A source path as it is shown: from the project's top folder on ("title/core/x.cpp").
const char* ShortPath(const char* path);

}  // namespace contracts
