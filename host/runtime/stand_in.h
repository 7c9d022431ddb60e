#pragma once
// Stand-ins: routines the title calls whose body is not known here. Each is bound at the entry
// its callers use, with their contract, and does what leaves its callers on their "nothing
// done" path: it changes nothing they rely on and answers the value that tells them so. The
// first time one runs, the log says which it was.
//
//     // The element constructor the player slots' array iterator runs: the pairs keep the
//     // zeros of their storage.
//     uint32_t EquippedPowerConstruct(uint32_t self) { return self; }
//     GUEST_STAND_IN(0x67C0C, EquippedPowerConstruct, guest::Thiscall);

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/runtime/bind.h"

namespace guest {

struct StandInRecord {
  uint32_t address = 0;  // its entry, or the virtual table whose slot holds it
  uint32_t slot = kNoSlot;
  const char* name = "";
  std::atomic<bool> reached{false};
  static constexpr uint32_t kNoSlot = ~0u;
};

// Writes the stand-in's line to the log the first time it runs.
void StandInReached(StandInRecord& record);
// Every stand-in of the program (its record lives as long as the program).
std::vector<const StandInRecord*> StandIns();
// Lets every stand-in log again (tests, which check its line).
void ForgetStandInsReached();

// A table of initialisers in the image (no arguments, no result), [begin, end): every slot that
// holds a code address no routine of the program has gets a stand-in bound there that leaves
// the initialiser's storage as the image holds it. Each binding is logged with its slot, and the
// first run of any of them once. Empty slots (0, 0xFFFFFFFF) are skipped. Returns the number bound.
size_t BindInitialiserStandIns(uint32_t begin, uint32_t end);
// Takes them away again (tests).
void UnbindInitialiserStandIns();

namespace detail {
void RegisterStandIn(StandInRecord& record, uint32_t address, const char* name,
                     uint32_t slot = StandInRecord::kNoSlot);

template <auto Fn, class Sig = typename FunctionType<decltype(Fn)>::Type>
struct StandIn;
template <auto Fn, class R, class... A>
struct StandIn<Fn, R(A...)> {
  static inline StandInRecord record;
  static R Run(A... args) {
    if (!record.reached.load(std::memory_order_relaxed)) [[unlikely]]
      StandInReached(record);
    return Fn(args...);
  }
};

template <auto Fn, class Conv>
struct StandInBinding {
  StandInBinding(uint32_t address, const char* name, const char* file, int line)
      : binding(address, name, dispatch::Kind::Translated, file, line) {
    RegisterStandIn(StandIn<Fn>::record, address, name);
  }
  Binding<&StandIn<Fn>::Run, Conv, HVN_BINDING_FRAME> binding;
};

template <auto Fn, class Conv>
struct VirtualStandInBinding {
  VirtualStandInBinding(uint32_t vtable, uint32_t slot, const char* name, const char* file, int line)
      : binding(vtable, slot, name, file, line) {
    RegisterStandIn(StandIn<Fn>::record, vtable, name, slot);
  }
  VirtualBinding<&StandIn<Fn>::Run, Conv, HVN_BINDING_FRAME> binding;
};
}  // namespace detail

}  // namespace guest

// Binds a stand-in at its entry: the function gives its answer, the binding logs its first run.
#define GUEST_STAND_IN(address, function, ...)                                                   \
  [[maybe_unused]] static const ::guest::detail::StandInBinding<&function, __VA_ARGS__> HVN_CONCAT( \
      hvn_stand_in_, __COUNTER__)(address, #function, __FILE__, __LINE__)

// The same for a virtual operation in a slot of a virtual table the image gives, whose routine
// is not known here.
#define GUEST_STAND_IN_VIRTUAL(vtable, slot, function, ...)                                             \
  [[maybe_unused]] static const ::guest::detail::VirtualStandInBinding<&function, __VA_ARGS__> HVN_CONCAT( \
      hvn_stand_in_, __COUNTER__)(vtable, slot, #function, __FILE__, __LINE__)
