#pragma once
// The dispatch table: guest function address -> host function.
//
// Every translated routine and every host override is registered at its guest entry
// address while the program's static objects are built (see bind.h); the table is a flat
// array over the title's code range, so a lookup is one bounds test and one load.
// Two further ranges are not memory but stand for host functions: kernel exports
// (0xFE000000 + 4 * ordinal) and host callbacks (0xFD000000 + 4 * index).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/runtime/context.h"
#include "host/runtime/memory.h"

using HostFunction = void (*)(X86Context&);

namespace dispatch {

inline constexpr uint32_t kCodeBegin = 0x11000;
inline constexpr uint32_t kCodeEnd = 0x1B3B30;
// Return address pushed by every call the host makes into guest code.
inline constexpr uint32_t kReturnAddress = 0xFFFFFFF0;
inline constexpr uint32_t kHostCallbackBase = 0xFD000000;
inline constexpr uint32_t kHostCallbackCount = 0x80000;
// The upper half of the host-callback range holds library routines whose guest entry in
// the image is not known: our layer binds each at a fixed address there, and title code
// calls it there, so nothing lands on the image's own code by mistake. An entry moves to its
// real address once that is known. The numbers are shared out: 1 to 0x1FF the system
// library, C runtime and Direct3D 8 library (title/libs/entries.h), 0x200 to 0xFFF the
// peripheral library (host/input), 0x1000 to 0xFFFF the Direct3D 8 overrides
// (host/gpu/d3d8_entries.h), and from 0x10000 a block of 0x1000 for each title subsystem
// (TitleEntry), for its routines that other families call but whose entry is not known.
inline constexpr uint32_t kUnlocatedEntryBase = kHostCallbackBase + 4 * (kHostCallbackCount / 2);
inline constexpr uint32_t kUnlocatedEntryCount = kHostCallbackCount / 2;
inline constexpr uint32_t UnlocatedEntry(uint32_t n) { return kUnlocatedEntryBase + 4 * n; }
inline constexpr uint32_t TitleEntry(uint32_t subsystem, uint32_t n) {
  return UnlocatedEntry(0x10000 + 0x1000 * subsystem + n);
}
inline constexpr uint32_t kKernelExportBase = 0xFE000000;
inline constexpr uint32_t kKernelExportCount = 400;

enum class Kind : uint8_t { Translated, Override };

// Registers fn at a guest entry (in the code range, or an unlocated library entry). A host
// override replaces the translated routine of the same address (whichever registers first);
// the translated body stays reachable through FindTranslated. Called from static
// initialisers, so it only records conflicts.
void Register(uint32_t address, HostFunction fn, const char* name, Kind kind);

struct Registration {
  Registration(uint32_t address, HostFunction fn, const char* name, Kind kind) {
    Register(address, fn, name, kind);
  }
};

// Two routines of one kind bound at one address: a bug in the program. Listed, not fatal
// at static-initialisation time; the shell and the tests check that the list is empty.
std::vector<std::string> RegistrationConflicts();

// The host function for a guest address, or null when the address is outside the
// table's ranges or has none.
HostFunction FindFunction(uint32_t address);
// The translated routine bound at an address that a host override replaced (or the
// routine itself when there is no override); null when there is none.
HostFunction FindTranslated(uint32_t address);
// The registered name of the routine at an address, or null.
const char* FunctionName(uint32_t address);

// Replaces the function at an address and returns the previous one (tests install fakes
// this way). Works for the code range and the host-callback range.
HostFunction Replace(uint32_t address, HostFunction fn);

// A typed binding's direct form. Calls through a guest::Entry or guest::CallAt whose view of
// the routine is the binding's own (convention and signature) run the routine as a C++
// function with the caller's values, doing to the context and guest memory what the
// marshalled call through the table would (bind.h), without the guest stack round trip. The
// table keeps, beside each function, the direct form of the binding it belongs to; a caller
// takes it only while the table's function is that binding's entry, so a fake installed at
// the address, a virtual bound there or anything else replaced in the table takes effect at
// once and nothing cached goes stale.
struct DirectBinding {
  HostFunction thunk;  // the table entry of the binding
  const void* view;    // identifies the convention and signature of the direct form
};
// Registers a binding's direct form (bindings do, while static objects are built).
void RegisterDirect(const DirectBinding* direct);

// The table's generation: a number that changes whenever anything it holds changes (a
// binding, an override, a direct form, a host callback, a fake put in or taken out, a virtual
// bound or unbound). A caller that checked what an address holds may rely on that check for as
// long as the generation stays the one it checked in (guest::InlineEntry does), so that each
// call costs one comparison rather than a lookup. It never reads 0.
inline uint32_t Generation();

namespace detail {
extern std::atomic<uint32_t> generation;
extern HostFunction codeTable[];
extern HostFunction callbackTable[];
extern const DirectBinding* codeDirect[];
extern const DirectBinding* callbackDirect[];
[[noreturn]] void MissingFunction(X86Context& c, uint32_t target);
HostFunction FindOutsideCode(uint32_t address);

inline bool InCodeTable(uint32_t a) { return a - kCodeBegin < kCodeEnd - kCodeBegin; }
inline bool InCallbackTable(uint32_t a) {
  return a - kHostCallbackBase < kHostCallbackCount * 4 && !(a & 3);
}
// The function the table holds for target, looked up inline for the code and host-callback
// ranges.
inline HostFunction Lookup(uint32_t target) {
  if (InCodeTable(target)) return codeTable[target - kCodeBegin];
  if (InCallbackTable(target)) return callbackTable[(target - kHostCallbackBase) / 4];
  return FindOutsideCode(target);
}
// The direct form of the routine the table holds at target when its view is view, or null.
[[gnu::always_inline]] inline const DirectBinding* DirectAt(uint32_t target, const void* view) {
  const DirectBinding* d;
  HostFunction fn;
  if (InCodeTable(target)) {
    d = codeDirect[target - kCodeBegin];
    fn = codeTable[target - kCodeBegin];
  } else if (InCallbackTable(target)) {
    d = callbackDirect[(target - kHostCallbackBase) / 4];
    fn = callbackTable[(target - kHostCallbackBase) / 4];
  } else {
    return nullptr;
  }
  return d && d->view == view && d->thunk == fn ? d : nullptr;
}
}  // namespace detail

inline uint32_t Generation() { return detail::generation.load(std::memory_order_acquire); }

// Calls the function at target: pushes the return address, runs it, and returns when it
// returns (it pops the return address and, for callee-pops routines, its arguments).
// The caller has pushed the arguments. A target without a function is a guest trap.
inline void CallIndirect(X86Context& c, uint32_t target) {
  HostFunction fn = detail::Lookup(target);
  if (!fn) [[unlikely]]
    detail::MissingFunction(c, target);
  c.esp -= 4;
  memory::Store32(c.esp, kReturnAddress);
  const uint32_t caller = c.eip;
  c.eip = target;
  fn(c);
  c.eip = caller;
}
// Tail jump: runs the function at target on the current stack, keeping the caller's
// return address and arguments, as a guest jmp does.
void JumpIndirect(X86Context& c, uint32_t target);

// Calls a guest function from host code: saves the eight general registers, pushes the
// arguments from the last to the first, pushes kReturnAddress, runs the function,
// restores the eight registers and returns the guest eax.
uint32_t CallGuest(X86Context& c, uint32_t function, const uint32_t* args, size_t count);
inline uint32_t CallGuest(X86Context& c, uint32_t function, std::initializer_list<uint32_t> args) {
  return CallGuest(c, function, args.begin(), args.size());
}

// Runs guest code from target until it returns, resuming where an X86Resume says.
void RunGuest(X86Context& c, uint32_t target);

// Registers a host function as a guest-callable address in the host-callback range.
uint32_t RegisterHostCallback(HostFunction fn, const char* name);

// Names the translation configuration's entry for an address in trap messages when no
// function is bound there (the shell installs it once it has read config/*.toml).
using MissingFunctionNamer = std::string (*)(uint32_t address);
void SetMissingFunctionNamer(MissingFunctionNamer namer);

}  // namespace dispatch

// Thrown to resume guest execution at address with the given stack pointer (the guest's
// non-local exits); caught by RunGuest.
struct X86Resume {
  uint32_t address;
  uint32_t esp;
};

namespace exports {

// One slot of the kernel export table.
struct Export {
  const char* name = nullptr;
  HostFunction fn = nullptr;
  uint32_t dataAddress = 0;  // guest address of a data export, 0 for a function
};

// Registers a kernel export by ordinal (from the kernel modules' static initialisers).
void Register(uint32_t ordinal, const char* name, HostFunction fn, uint32_t dataAddress = 0);
const Export* Find(uint32_t ordinal);  // null when the ordinal has no export
void SetDataAddress(uint32_t ordinal, uint32_t dataAddress);
inline constexpr uint32_t GuestAddress(uint32_t ordinal) {
  return dispatch::kKernelExportBase + 4 * ordinal;
}

struct Registration {
  Registration(uint32_t ordinal, const char* name, HostFunction fn) { Register(ordinal, name, fn); }
};

}  // namespace exports

namespace dispatch {

// Virtual operations of classes whose virtual table address the title's image gives:
// the routine is bound to whatever guest address the image's table holds in its slot,
// once the image (or a test's planted table) is in guest memory.
void RegisterVirtual(uint32_t vtable, uint32_t slot, HostFunction fn, const char* name);
struct VirtualRegistration {
  VirtualRegistration(uint32_t vtable, uint32_t slot, HostFunction fn, const char* name) {
    RegisterVirtual(vtable, slot, fn, name);
  }
};
// Reads every registered slot from guest memory and binds its function there. Returns
// the number bound; slots that hold no code address are logged and left out.
size_t BindVirtuals();
// Undoes BindVirtuals (tests, between cases).
void UnbindVirtuals();
// Where the image is not loaded (tests), writes into the table at `vtable` a host-callback
// address for each slot registered there, so that calls through those slots reach the bound
// routines. Returns the number of slots written.
size_t PlantVirtuals(uint32_t vtable);

// Virtual tables of classes whose table the image does not give: the runtime keeps them
// in a guest region of its own (kOwnedDataBase..), their slots at host-callback
// addresses, with the run-time type locator word in front as the compiler lays it out.
inline constexpr uint32_t kOwnedDataBase = 0xFC000000;
inline constexpr uint32_t kOwnedDataEnd = 0xFD000000;
class OwnedVtable {
 public:
  OwnedVtable(const char* name, std::initializer_list<HostFunction> slots, uint32_t typeLocator = 0);
  uint32_t address() const { return address_; }  // of slot 0
 private:
  uint32_t address_ = 0;
};
// Writes every owned table into guest memory (at start-up and after a test resets memory).
void WriteOwnedVtables();

}  // namespace dispatch
