#pragma once
// Binding translated routines and host overrides to guest entry points, and calling
// guest routines from C++.
//
// A translated routine is an ordinary C++ function over guest memory. It may take the
// processor context as its first parameter (it needs it to call other guest routines or
// to reach registers); its other parameters and its result are guest values:
// integers, enums, bool, float, double, Ptr<T> and small trivially copyable records
// (a Vec3f passed by value takes three stack words).
//
//     uint32_t RandomNext();
//     GUEST_ROUTINE(0xE7AED, RandomNext, guest::Cdecl);
//
// The binding makes the dispatch-table entry that reads the arguments from the guest
// registers and stack as the convention says, runs the function, writes the result
// where the convention puts it (eax, al, ax, edx:eax, ST(0) or XMM0) and pops the
// return address and, for callee-pops conventions, the arguments. ebx, esi, edi and ebp
// are left as they were, as the guest's callers expect. A call from C++ through a guest
// entry whose view is the binding's runs the function directly with the caller's values; in
// the title, a routine's arguments are its parameters (TypedFrame below): such a call writes
// nothing on the guest stack.
//
// A routine of another family is called through its guest entry, never directly, so a
// test can install a fake there:
//
//     constexpr guest::Entry<0x1732C, guest::Thiscall, uint32_t(uint32_t self, uint32_t out)>
//         kVec3fNormalize;
//     kVec3fNormalize(c, v, out);
//
// A small routine whose definition the caller can see may be named through an InlineEntry
// (below), which runs it in line for as long as its own binding is the one at the entry.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

#include "host/runtime/context.h"
#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"

namespace guest {

// Where a register argument lives. The byte registers read and write the low byte and
// keep the rest of the register.
enum class Reg : uint8_t { Eax, Ecx, Edx, Ebx, Ebp, Esi, Edi, Al, Bl, Cl, Dl };

enum : uint32_t {
  kCalleePops = 1u << 0,  // the routine removes its own stack arguments
  kResultXmm0 = 1u << 1,  // a float result comes back in XMM0 rather than on the x87 stack
  kKeepsEax = 1u << 2,    // eax on return is what it was on entry (callers rely on it)
  kKeepsEcx = 1u << 3,    // ecx likewise (for example a method that leaves ecx = this)
  kKeepsEdx = 1u << 4,
};

// A calling convention: flags, and the registers that carry the first parameters in
// order. The remaining parameters come from the stack, first parameter lowest.
template <uint32_t Flags, Reg... Regs>
struct Conv {
  static constexpr uint32_t kFlags = Flags;
  static constexpr size_t kRegCount = sizeof...(Regs);
  static constexpr Reg kRegs[sizeof...(Regs) + 1] = {Regs..., Reg::Eax};
};

using Cdecl = Conv<0>;                         // stack arguments, caller pops
using Stdcall = Conv<kCalleePops>;             // stack arguments, callee pops
using Thiscall = Conv<kCalleePops, Reg::Ecx>;  // object in ecx, callee pops the rest
using ThisCdecl = Conv<0, Reg::Ecx>;           // object in ecx, caller pops the rest
template <Reg... R>
using Regs = Conv<0, R...>;  // register routine; any stack arguments are the caller's to pop
// The function manages the context itself: HostFunction shape, no marshalling.
struct Raw {};

inline uint32_t ReadReg(const X86Context& c, Reg r) {
  switch (r) {
    case Reg::Eax: return c.eax;
    case Reg::Ecx: return c.ecx;
    case Reg::Edx: return c.edx;
    case Reg::Ebx: return c.ebx;
    case Reg::Ebp: return c.ebp;
    case Reg::Esi: return c.esi;
    case Reg::Edi: return c.edi;
    case Reg::Al: return c.eax & 0xFF;
    case Reg::Bl: return c.ebx & 0xFF;
    case Reg::Cl: return c.ecx & 0xFF;
    case Reg::Dl: return c.edx & 0xFF;
  }
  return 0;
}

inline void WriteReg(X86Context& c, Reg r, uint32_t v) {
  auto low = [v](uint32_t& reg) { reg = (reg & 0xFFFFFF00u) | (v & 0xFF); };
  switch (r) {
    case Reg::Eax: c.eax = v; break;
    case Reg::Ecx: c.ecx = v; break;
    case Reg::Edx: c.edx = v; break;
    case Reg::Ebx: c.ebx = v; break;
    case Reg::Ebp: c.ebp = v; break;
    case Reg::Esi: c.esi = v; break;
    case Reg::Edi: c.edi = v; break;
    case Reg::Al: low(c.eax); break;
    case Reg::Bl: low(c.ebx); break;
    case Reg::Cl: low(c.ecx); break;
    case Reg::Dl: low(c.edx); break;
  }
}

// How one guest value travels in stack words and registers.
template <class T>
struct Arg {
  static_assert(std::is_trivially_copyable_v<T>, "guest arguments are plain values");
  static constexpr uint32_t kSlots = (sizeof(T) + 3) / 4;

  static T FromStack(uint32_t at) {
    if constexpr (std::is_same_v<T, bool>) {
      return memory::GuestBase[at] != 0;
    } else {
      T v;
      std::memcpy(&v, memory::GuestBase + at, sizeof(T));
      return v;
    }
  }
  static void ToHost(uint8_t* at, const T& v) {
    uint32_t words[kSlots] = {};
    if constexpr (sizeof(T) < 4) {
      words[0] = ToReg(v);
    } else {
      std::memcpy(words, &v, sizeof(T));
    }
    std::memcpy(at, words, sizeof words);
  }
  static void ToStack(uint32_t at, const T& v) { ToHost(memory::GuestBase + at, v); }
  static T FromReg(uint32_t word) {
    static_assert(sizeof(T) <= 4, "only 32-bit values travel in registers");
    if constexpr (std::is_same_v<T, bool>) {
      return (word & 0xFF) != 0;
    } else {
      T v;
      std::memcpy(&v, &word, sizeof(T));
      return v;
    }
  }
  static uint32_t ToReg(const T& v) {
    static_assert(sizeof(T) <= 4, "only 32-bit values travel in registers");
    if constexpr (std::is_same_v<T, bool>) {
      return v ? 1u : 0u;
    } else if constexpr (std::is_enum_v<T>) {
      return uint32_t(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      return uint32_t(int32_t(v));  // sign-extended, as the guest pushes it
    } else if constexpr (std::is_integral_v<T>) {
      return uint32_t(v);
    } else {
      uint32_t w = 0;
      std::memcpy(&w, &v, sizeof(T));
      return w;
    }
  }
};

template <class R>
inline void StoreResult(X86Context& c, const R& r, uint32_t flags) {
  if constexpr (std::is_floating_point_v<R>) {
    if (flags & kResultXmm0)
      c.xmm0.f[0] = float(r);
    else
      c.FpuPush(double(r));
  } else if constexpr (sizeof(R) == 8) {
    uint64_t v;
    std::memcpy(&v, &r, 8);
    c.eax = uint32_t(v);
    c.edx = uint32_t(v >> 32);
  } else if constexpr (sizeof(R) == 1) {
    c.eax = (c.eax & 0xFFFFFF00u) | Arg<R>::ToReg(r);
  } else if constexpr (sizeof(R) == 2) {
    c.eax = (c.eax & 0xFFFF0000u) | (Arg<R>::ToReg(r) & 0xFFFF);
  } else {
    static_assert(sizeof(R) == 4, "results are 8, 16, 32 or 64 bits, or floats");
    c.eax = Arg<R>::ToReg(r);
  }
}

template <class R>
inline R LoadResult(X86Context& c, uint32_t flags) {
  if constexpr (std::is_floating_point_v<R>) {
    if (flags & kResultXmm0) return R(c.xmm0.f[0]);
    return R(c.FpuPop());
  } else if constexpr (sizeof(R) == 8) {
    uint64_t v = (uint64_t(c.edx) << 32) | c.eax;
    R r;
    std::memcpy(&r, &v, 8);
    return r;
  } else {
    return Arg<R>::FromReg(c.eax);
  }
}

// Where each parameter of a convention lives.
template <class Conv, class... A>
struct Plan {
  static constexpr size_t kCount = sizeof...(A);
  static constexpr std::array<uint32_t, kCount + 1> kOffsets = [] {
    std::array<uint32_t, kCount + 1> offsets{};
    constexpr uint32_t slots[] = {Arg<A>::kSlots..., 0};
    uint32_t at = 0;
    for (size_t i = 0; i < kCount; ++i) {
      if (i < Conv::kRegCount) continue;
      offsets[i] = at;
      at += 4 * slots[i];
    }
    offsets[kCount] = at;
    return offsets;
  }();
  static constexpr uint32_t kStackBytes = kOffsets[kCount];
  static_assert(Conv::kRegCount <= kCount, "more registers than parameters");

  // Parameter I as the callee sees it (the return address at esp, arguments above it).
  template <size_t I>
  static auto Read(const X86Context& c) {
    using T = std::tuple_element_t<I, std::tuple<A...>>;
    if constexpr (I < Conv::kRegCount)
      return Arg<T>::FromReg(ReadReg(c, Conv::kRegs[I]));
    else
      return Arg<T>::FromStack(c.esp + 4 + kOffsets[I]);
  }
  // Parameter I as the caller places it (esp already lowered by kStackBytes).
  template <size_t I, class T>
  static void Write(X86Context& c, const T& v) {
    if constexpr (I < Conv::kRegCount)
      WriteReg(c, Conv::kRegs[I], Arg<T>::ToReg(v));
    else
      Arg<T>::ToStack(c.esp + kOffsets[I], v);
  }
};

// The context of a title routine that changes nothing in it itself: it reads it (the x87 word)
// and reaches other routines only through InlineEntries, whose in-line calls read no more than
// that and leave the context as they found it, or through CallOut. A direct call runs such a
// routine as a plain C++ call, as one that takes a const context. The frame that a direct call
// builds for a routine taking X86Context& (the stack pointer lowered past the words the guest's
// call would push, eip naming the routine, ebx, esi, edi and ebp kept) is built when the
// routine first calls out, the same frame at the same place (nothing has changed it before),
// and taken down when the routine returns, so that a fake or any other routine reached from it
// finds and leaves the context as it would. Called through the table, the routine runs in the
// guest's own frame and calls out in it as it is.
//
//     uint32_t NormalizeAnyWord(guest::LazyFrame c, uint32_t self, uint32_t result);
template <uint32_t Address, class Conv, class Sig, auto Fn, class Frame, auto InLineFn>
struct InlineEntry;
template <auto Fn, class Conv, class Frame, class Sig>
struct DirectCall;
class LazyFrame {
 public:
  // The guest's frame already there (a call through the table, a host binding's direct call).
  explicit LazyFrame(X86Context& c) : c_(c), pending_(nullptr) {}

  // What the routine reads.
  operator const X86Context&() const { return c_; }

  // Runs call(X86Context&) in the routine's frame, built first if it is not yet.
  template <class F>
  [[gnu::always_inline]] decltype(auto) CallOut(F&& call) const {
    if (pending_ && !pending_->built) [[unlikely]]
      Build(*pending_, c_);
    return call(c_);
  }

 private:
  template <uint32_t, class, class, auto, class, auto>
  friend struct InlineEntry;
  template <auto, class, class, class>
  friend struct DirectCall;
  friend class LeafFrame;

  // A direct call's frame: where it goes (the stack pointer still to be lowered by `lower`
  // bytes, eip to name `entry`) while it is not built, and what it keeps once it is.
  struct Pending {
    uint32_t entry, lower;
    bool built = false;
    uint32_t esp, eip, ebx, ebp, esi, edi;
    void TakeDown(X86Context& c) const {
      c.ebx = ebx, c.ebp = ebp, c.esi = esi, c.edi = edi;
      c.eip = eip;
      c.esp = esp;
    }
  };

  // A direct call's (two words, which a call passes in registers).
  LazyFrame(X86Context& c, Pending* pending) : c_(c), pending_(pending) {}

  // InlineEntry's in-line calls, which leave the context as they found it, take it as it is.
  X86Context& Context() const { return c_; }

  // Takes its parts as values, so that the frame's object need not be kept in memory for it.
  [[gnu::noinline, gnu::cold]] static void Build(Pending& p, X86Context& c) {
    p = {p.entry, p.lower, true, c.esp, c.eip, c.ebx, c.ebp, c.esi, c.edi};
    c.esp = p.esp - p.lower;
    c.eip = p.entry;
  }

  X86Context& c_;
  Pending* pending_;
};

// The context of a title routine whose common case calls nothing: it reads the context (the x87
// word) and reaches other routines only through InlineEntries' in-line calls, and it hands
// whatever may call out to a routine taking a LazyFrame through Then, as its last step. A direct
// call runs it as a plain call with no frame at all, so that the common case costs what its own
// steps cost; the routine handed the rest gets the frame a direct call of it would get, built
// when it first calls out and taken down when it returns. Called through the table, both run in
// the guest's own frame.
//
//     uint32_t Vec3f::Normalize(guest::LeafFrame c, uint32_t self, uint32_t result) {
//       if (...) return ...;  // calls nothing
//       return c.Then<&NormalizeAnyWord>(self, result);
//     }
class LeafFrame {
 public:
  // The guest's frame already there.
  explicit LeafFrame(X86Context& c) : c_(c), entry_(0), lower_(0) {}

  operator const X86Context&() const { return c_; }

  // The rest of the routine: fn(LazyFrame, args...), whose result the routine returns.
  template <auto Fn, class... T>
  [[gnu::always_inline]] decltype(auto) Then(T... args) const {
    if (entry_ == 0) return Fn(LazyFrame(c_), args...);
    return Deferred<Fn>(c_, entry_, lower_, args...);
  }

 private:
  template <uint32_t, class, class, auto, class, auto>
  friend struct InlineEntry;
  template <auto, class, class, class>
  friend struct DirectCall;

  // A direct call's: the entry it names and how far the stack pointer is still to be lowered
  // when the frame is built.
  LeafFrame(X86Context& c, uint32_t entry, uint32_t lower) : c_(c), entry_(entry), lower_(lower) {}

  X86Context& Context() const { return c_; }

  template <auto Fn, class... T>
  [[gnu::noinline]] static decltype(auto) Deferred(X86Context& c, uint32_t entry, uint32_t lower, T... args) {
    LazyFrame::Pending lazy;
    lazy.entry = entry;
    lazy.lower = lower;
    if constexpr (std::is_void_v<decltype(Fn(LazyFrame(c, &lazy), args...))>) {
      Fn(LazyFrame(c, &lazy), args...);
      if (lazy.built) [[unlikely]]
        lazy.TakeDown(c);
    } else {
      auto r = Fn(LazyFrame(c, &lazy), args...);
      if (lazy.built) [[unlikely]]
        lazy.TakeDown(c);
      return r;
    }
  }

  X86Context& c_;
  uint32_t entry_, lower_;
};

template <class Sig>
struct Signature;
template <class R, class... A>
struct Signature<R(A...)> {
  using Result = R;
  static constexpr bool kContext = false;
  static constexpr bool kWritesContext = false;
  static constexpr bool kLazyFrame = false;
  static constexpr bool kLeafFrame = false;
  template <class Conv>
  using PlanFor = Plan<Conv, std::decay_t<A>...>;
};
template <class R, class... A>
struct Signature<R(X86Context&, A...)> {
  using Result = R;
  static constexpr bool kContext = true;
  static constexpr bool kWritesContext = true;
  static constexpr bool kLazyFrame = false;
  static constexpr bool kLeafFrame = false;
  template <class Conv>
  using PlanFor = Plan<Conv, std::decay_t<A>...>;
};
// A routine that only reads the context (its x87 control word) takes it as a const reference.
template <class R, class... A>
struct Signature<R(const X86Context&, A...)> : Signature<R(X86Context&, A...)> {
  static constexpr bool kWritesContext = false;
};
// A routine whose direct form builds its frame only when it calls out (LazyFrame).
template <class R, class... A>
struct Signature<R(LazyFrame, A...)> : Signature<R(X86Context&, A...)> {
  static constexpr bool kLazyFrame = true;
};
// A routine whose direct call builds no frame (LeafFrame).
template <class R, class... A>
struct Signature<R(LeafFrame, A...)> : Signature<R(X86Context&, A...)> {
  static constexpr bool kLeafFrame = true;
};

// Runs f as a guest routine of convention Conv and signature Sig on context c.
template <class Conv, class Sig, class F>
inline void Invoke(X86Context& c, F&& f) {
  using S = Signature<Sig>;
  using P = typename S::template PlanFor<Conv>;
  using R = typename S::Result;
  const uint32_t esp = c.esp, eax = c.eax, ecx = c.ecx, edx = c.edx;
  const uint32_t ebx = c.ebx, ebp = c.ebp, esi = c.esi, edi = c.edi;
  auto run = [&]<size_t... I>(std::index_sequence<I...>) -> R {
    if constexpr (S::kLazyFrame)
      return f(LazyFrame(c), P::template Read<I>(c)...);
    else if constexpr (S::kLeafFrame)
      return f(LeafFrame(c), P::template Read<I>(c)...);
    else if constexpr (S::kContext)
      return f(c, P::template Read<I>(c)...);
    else
      return f(P::template Read<I>(c)...);
  };
  if constexpr (std::is_void_v<R>) {
    run(std::make_index_sequence<P::kCount>());
  } else {
    R r = run(std::make_index_sequence<P::kCount>());
    StoreResult<R>(c, r, Conv::kFlags);
  }
  c.ebx = ebx, c.ebp = ebp, c.esi = esi, c.edi = edi;
  if constexpr (Conv::kFlags & kKeepsEax) c.eax = eax;
  if constexpr (Conv::kFlags & kKeepsEcx) c.ecx = ecx;
  if constexpr (Conv::kFlags & kKeepsEdx) c.edx = edx;
  c.esp = esp + 4 + ((Conv::kFlags & kCalleePops) ? P::kStackBytes : 0);
}

template <class R>
constexpr contracts::Result ResultKind(uint32_t flags) {
  if constexpr (std::is_void_v<R>) {
    return contracts::Result::None;
  } else if constexpr (std::is_floating_point_v<R>) {
    return (flags & kResultXmm0) ? contracts::Result::Xmm0 : contracts::Result::St0;
  } else if constexpr (sizeof(R) == 8) {
    return contracts::Result::EdxEax;
  } else if constexpr (sizeof(R) == 2) {
    return contracts::Result::Ax;
  } else if constexpr (sizeof(R) == 1) {
    return contracts::Result::Al;
  } else {
    return contracts::Result::Eax;
  }
}

// The contract of a routine of convention Conv and signature Sig, as bindings and callers
// record it.
template <class Conv, class Sig>
constexpr contracts::Contract ContractOf() {
  contracts::Contract k;
  if constexpr (std::is_same_v<Conv, Raw>) {
    k.raw = true;
  } else {
    using S = Signature<Sig>;
    using P = typename S::template PlanFor<Conv>;
    static_assert(Conv::kRegCount <= std::size(k.regs));
    k.regCount = uint8_t(Conv::kRegCount);
    for (size_t i = 0; i < Conv::kRegCount; ++i) k.regs[i] = uint8_t(Conv::kRegs[i]);
    k.stackBytes = P::kStackBytes;
    k.calleePops = (Conv::kFlags & kCalleePops) != 0;
    k.result = ResultKind<typename S::Result>(Conv::kFlags);
    k.kept = uint8_t(((Conv::kFlags & kKeepsEax) ? contracts::kKeptEax : 0) |
                     ((Conv::kFlags & kKeepsEcx) ? contracts::kKeptEcx : 0) |
                     ((Conv::kFlags & kKeepsEdx) ? contracts::kKeptEdx : 0));
  }
  return k;
}

template <class T>
struct FunctionType;
template <class R, class... A>
struct FunctionType<R (*)(A...)> {
  using Type = R(A...);
};

// A caller's view of a routine as a direct form takes: the context, the guest entry called
// (for eip) and the arguments as values.
template <class Conv, class Sig>
struct DirectView;
template <class Conv, class R, class... A>
struct DirectView<Conv, R(A...)> {
  using Fn = R (*)(X86Context&, uint32_t target, A...);
  static constexpr char kId = 0;  // its address names the view
};
template <class Fn>
struct TypedDirect : dispatch::DirectBinding {
  Fn fn;
};

// The view a routine's own signature gives: its parameters after the context, as values.
template <class Sig>
struct ViewOf;
template <class R, class... A>
struct ViewOf<R(A...)> {
  using Type = R(std::decay_t<A>...);
};
template <class R, class... A>
struct ViewOf<R(X86Context&, A...)> {
  using Type = R(std::decay_t<A>...);
};
template <class R, class... A>
struct ViewOf<R(const X86Context&, A...)> {
  using Type = R(std::decay_t<A>...);
};
template <class R, class... A>
struct ViewOf<R(LazyFrame, A...)> {
  using Type = R(std::decay_t<A>...);
};
template <class R, class... A>
struct ViewOf<R(LeafFrame, A...)> {
  using Type = R(std::decay_t<A>...);
};

// How a direct call treats the frame of the routine it runs. A call through the table always
// does what the guest's call does (the caller pushes the arguments and the return address;
// the binding reads them back, pops and keeps ebx, esi, edi and ebp).
//
// TypedFrame, the frame of every binding in the title's folders: the routine's arguments are
// its C++ parameters. A direct call writes nothing on the guest stack. For a routine that
// takes the context to change it (X86Context&), the stack pointer is lowered by the words the
// guest's call would push, so that what the routine puts on the stack (guest::StackFrame
// locals, a word it stores into its own argument slot) lands where the guest's would, eip
// names the routine and ebx, esi, edi and ebp are kept (a register argument of a routine it
// calls may change them). A routine that takes no context or only reads it (const
// X86Context&) is a plain C++ call: its register arguments and its result are written to the
// context, and nothing else is touched. Builds that check (without NDEBUG) lower the stack
// pointer for a routine that reads its context too and fill the words the guest's call would
// have pushed with kUnwrittenArgument, so that a routine reading its arguments from the stack
// shows in its tests.
//
// GuestFrame, the frame of host code's bindings (overrides that stand in for the platform
// libraries are written against the guest's stack, as the library routines they replace):
// a direct call leaves the context and guest memory as the call through the table would,
// arguments and return address included, less the x87 slot a floating result passes through
// on its way back and, for a routine that does not take the context, the stack words it
// cannot reach.
struct TypedFrame {};
struct GuestFrame {};

// What a checking build leaves in the argument words of a typed routine's direct call.
inline constexpr uint32_t kUnwrittenArgument = 0xCCCCCCCC;
#ifdef NDEBUG
inline constexpr bool kMarkUnwrittenArguments = false;
#else
inline constexpr bool kMarkUnwrittenArguments = true;
#endif

template <auto Fn, class Conv, class Frame, class Sig>
struct DirectCall;
template <auto Fn, class Conv, class Frame, class R, class... A>
struct DirectCall<Fn, Conv, Frame, R(A...)> {
  using P = Plan<Conv, A...>;
  using S = Signature<typename FunctionType<decltype(Fn)>::Type>;
  static constexpr bool kTyped = std::is_same_v<Frame, TypedFrame>;
  static_assert(kTyped || std::is_same_v<Frame, GuestFrame>, "a binding's frame is TypedFrame or GuestFrame");
  // The guest's call words: the arguments and the return address on the stack.
  static constexpr bool kStackWords = !kTyped && S::kContext;
  // A typed routine that takes a LazyFrame: its frame is built when it calls out.
  static constexpr bool kLazy = kTyped && S::kLazyFrame;
  // One that takes a LeafFrame: no frame at all; the routine it hands the rest to builds its own.
  static constexpr bool kLeaf = kTyped && S::kLeafFrame;
  static constexpr bool kBuildsFrame = S::kWritesContext && !kLazy && !kLeaf;
  // The stack pointer lowered past those words, written or not.
  static constexpr bool kLowered =
      kStackWords || (kTyped && (kBuildsFrame || (S::kContext && kMarkUnwrittenArguments)));
  static constexpr bool kMarked = kTyped && kLowered && kMarkUnwrittenArguments;
  static constexpr bool kNamesEntry = !kTyped || kBuildsFrame;  // eip
  static constexpr bool kKeepsCalleeSaved = kBuildsFrame || kStackWords;
  static constexpr uint32_t kFrameBytes = P::kStackBytes + 4;

  // Whether the caller through the table puts the integer result into the context itself
  // (Caller::Call): the result of a convention that keeps neither eax nor edx, which what the
  // direct call does after the routine's return does not touch.
  static constexpr bool kCallerStores = !std::is_void_v<R> && !std::is_floating_point_v<R> &&
                                        !(Conv::kFlags & (kKeepsEax | kKeepsEdx));
  // A host-frame binding's form leaves that store to the caller, so that a routine which does
  // not change the context is the form's last step; so does a leaf routine's, whose common cases
  // then keep nothing of the context past their start. Any other typed routine's form is its
  // direct call as it is (the title's routines are tuned against it).
  static constexpr bool kLeavesResult = (!kTyped || kLeaf) && kCallerStores;
  // A typed routine whose direct call does nothing after the routine's own return but put an
  // integer result into the context: the form a caller reaches through the table hands over to
  // the routine as its last step, a jump rather than a call.
  static constexpr bool kTail = kTyped && !kLazy && !kLeaf && !kBuildsFrame && !kLowered &&
                                !(Conv::kFlags & (kKeepsEax | kKeepsEcx | kKeepsEdx)) &&
                                !(std::is_floating_point_v<R> && (Conv::kFlags & kResultXmm0));

  // The form the table keeps: Call, or for kTail the routine with its register arguments
  // written and nothing after it; a host-frame binding's Call stores no integer result.
  static R Handed(X86Context& c, uint32_t target, A... args) {
    if constexpr (kTail) {
      [&]<size_t... I>(std::index_sequence<I...>) {
        ((I < Conv::kRegCount ? P::template Write<I>(c, args) : void()), ...);
      }(std::index_sequence_for<A...>());
      return Run(c, args...);
    } else {
      return Call<!kLeavesResult>(c, target, args...);
    }
  }

  // kStores: whether an integer result is put into the context here (the form the table keeps
  // leaves that to its caller).
  template <bool kStores = true>
  static R Call(X86Context& c, uint32_t target, A... args) {
    if constexpr (kLazy || kLeaf) {
      return CallDeferred<kStores>(c, target, args...);
    } else {
      [&]<size_t... I>(std::index_sequence<I...>) {
        ((I < Conv::kRegCount ? P::template Write<I>(c, args) : void()), ...);
      }(std::index_sequence_for<A...>());
      uint32_t esp = 0;
      if constexpr (kLowered || kTyped) {
        esp = c.esp;
        // The stack pointer is read on its own. Merged into one wide load with the registers
        // beside it (to keep ebx, ebp and esi), it would be read just after the caller's own
        // direct call lowered it with a 4-byte store, which the processor cannot forward to a
        // wider load: a stall on every nested call. (A host-frame call that does not lower it
        // does not read it.)
        asm("" : "+r"(esp));
      }
      if constexpr (kLowered) {
        const uint32_t frame = esp - kFrameBytes;
        if constexpr (kStackWords)
          PlaceStackWords(frame, args...);
        else if constexpr (kMarked)
          MarkStackWords(frame, esp);
        c.esp = frame;
      }
      uint32_t caller = 0;
      if constexpr (kNamesEntry) {
        caller = c.eip;
        c.eip = target;
      }
      uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, ebp = 0, esi = 0, edi = 0;
      if constexpr (Conv::kFlags & kKeepsEax) eax = c.eax;
      if constexpr (Conv::kFlags & kKeepsEcx) ecx = c.ecx;
      if constexpr (Conv::kFlags & kKeepsEdx) edx = c.edx;
      if constexpr (kKeepsCalleeSaved) ebx = c.ebx, ebp = c.ebp, esi = c.esi, edi = c.edi;
      auto leave = [&] {
        if constexpr (kKeepsCalleeSaved) c.ebx = ebx, c.ebp = ebp, c.esi = esi, c.edi = edi;
        if constexpr (Conv::kFlags & kKeepsEax) c.eax = eax;
        if constexpr (Conv::kFlags & kKeepsEcx) c.ecx = ecx;
        if constexpr (Conv::kFlags & kKeepsEdx) c.edx = edx;
        if constexpr (kNamesEntry) c.eip = caller;
        if constexpr (kLowered) c.esp = esp;
      };
      if constexpr (std::is_void_v<R>) {
        Run(c, args...);
        leave();
      } else {
        R r = Run(c, args...);
        // Finish's steps, written out: called through it here, the compiler loaded the matrix
        // multiply's operands a float at a time and the multiply lost a third of its speed.
        if constexpr (std::is_floating_point_v<R>) {
          if constexpr (Conv::kFlags & kResultXmm0) {
            c.xmm0.f[0] = float(r);
            r = R(c.xmm0.f[0]);
          }
        } else if constexpr (kStores || !kCallerStores) {
          StoreResult<R>(c, r, Conv::kFlags);
        }
        leave();
        if constexpr (!std::is_floating_point_v<R>) {
          if constexpr (Conv::kFlags & (kKeepsEax | kKeepsEdx)) return LoadResult<R>(c, Conv::kFlags);
        }
        return r;
      }
    }
  }

 private:
  // The result where the convention puts it, then the frame taken down.
  template <bool kStores, class T, class Leave>
  [[gnu::always_inline]] static T Finish(X86Context& c, T r, Leave& leave) {
    if constexpr (std::is_floating_point_v<R>) {
      if constexpr (Conv::kFlags & kResultXmm0) {
        c.xmm0.f[0] = float(r);
        r = R(c.xmm0.f[0]);
      }
    } else if constexpr (kStores || !kCallerStores) {
      StoreResult<R>(c, r, Conv::kFlags);
    }
    leave();
    if constexpr (!std::is_floating_point_v<R>) {
      if constexpr (Conv::kFlags & (kKeepsEax | kKeepsEdx)) return LoadResult<R>(c, Conv::kFlags);
    }
    return r;
  }

  // A typed routine taking a LazyFrame or a LeafFrame: a plain call (a checking build lowers the
  // stack pointer and marks the words, as for a routine that reads its context). A lazy
  // routine's frame is built if it calls out and taken down here; a leaf routine has none, and
  // what it hands the rest to builds and takes down its own.
  template <bool kStores>
  [[gnu::always_inline]] static R CallDeferred(X86Context& c, uint32_t target, A... args) {
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((I < Conv::kRegCount ? P::template Write<I>(c, args) : void()), ...);
    }(std::index_sequence_for<A...>());
    uint32_t lower = kFrameBytes;
    uint32_t esp = 0;
    if constexpr (kLowered) {
      esp = c.esp;
      const uint32_t frame = esp - kFrameBytes;
      MarkStackWords(frame, esp);
      c.esp = frame;
      lower = 0;
    }
    LazyFrame::Pending lazy;
    auto frame = [&] {
      if constexpr (kLazy) {
        lazy.entry = target;
        lazy.lower = lower;
        return LazyFrame(c, &lazy);
      } else {
        return LeafFrame(c, target, lower);
      }
    };
    uint32_t eax = 0, ecx = 0, edx = 0;
    if constexpr (Conv::kFlags & kKeepsEax) eax = c.eax;
    if constexpr (Conv::kFlags & kKeepsEcx) ecx = c.ecx;
    if constexpr (Conv::kFlags & kKeepsEdx) edx = c.edx;
    auto leave = [&] {
      if constexpr (kLazy) {
        if (lazy.built) [[unlikely]]
          lazy.TakeDown(c);
      }
      if constexpr (Conv::kFlags & kKeepsEax) c.eax = eax;
      if constexpr (Conv::kFlags & kKeepsEcx) c.ecx = ecx;
      if constexpr (Conv::kFlags & kKeepsEdx) c.edx = edx;
      if constexpr (kLowered) c.esp = esp;
    };
    if constexpr (std::is_void_v<R>) {
      Fn(frame(), args...);
      leave();
    } else {
      R r = Fn(frame(), args...);
      return Finish<kStores>(c, r, leave);
    }
  }

  static R Run(X86Context& c, const A&... args) {
    if constexpr (S::kLazyFrame)
      return Fn(LazyFrame(c), args...);
    else if constexpr (S::kLeafFrame)
      return Fn(LeafFrame(c), args...);
    else if constexpr (S::kContext)
      return Fn(c, args...);
    else
      return Fn(args...);
  }
  // The stack words as the guest's call leaves them, written from the frame's own address
  // rather than from c.esp (a guest store may alias the context, as far as the compiler knows).
  static void PlaceStackWords(uint32_t frame, const A&... args) {
    if (frame < memory::kPageSize) [[unlikely]]
      memory::StoreToPageZero(frame);
    uint8_t* const at = memory::GuestBase + frame;
    const uint32_t returnAddress = dispatch::kReturnAddress;
    std::memcpy(at, &returnAddress, 4);
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((I < Conv::kRegCount ? void() : Arg<A>::ToHost(at + 4 + P::kOffsets[I], args)), ...);
    }(std::index_sequence_for<A...>());
  }
  static void MarkStackWords(uint32_t frame, uint32_t esp) {
    if (frame < memory::kPageSize || frame > esp) return;  // no stack to mark
    for (uint32_t at = frame; at != esp; at += 4) std::memcpy(memory::GuestBase + at, &kUnwrittenArgument, 4);
  }
};

// The dispatch-table entry of a bound function.
template <auto Fn, class Conv>
void Thunk(X86Context& c) {
  if constexpr (std::is_same_v<Conv, Raw>)
    Fn(c);
  else
    Invoke<Conv, typename FunctionType<decltype(Fn)>::Type>(c, Fn);
}

// What the binding macros below build: the dispatch-table entry and the routine's contract,
// with the place of the binding.
// The direct form of a bound function (none for a raw one).
template <auto Fn, class Conv, class Frame>
struct Direct {
  using View = typename ViewOf<typename FunctionType<decltype(Fn)>::Type>::Type;
  using Form = DirectView<Conv, View>;
  static constexpr TypedDirect<typename Form::Fn> kForm{{&Thunk<Fn, Conv>, &Form::kId},
                                                        &DirectCall<Fn, Conv, Frame, View>::Handed};
  static void Register() { dispatch::RegisterDirect(&kForm); }
};
template <auto Fn, class Frame>
struct Direct<Fn, Raw, Frame> {
  static void Register() {}
};

template <auto Fn, class Conv, class Frame = GuestFrame>
struct Binding {
  static constexpr contracts::Contract kContract =
      ContractOf<Conv, typename FunctionType<decltype(Fn)>::Type>();
  Binding(uint32_t address, const char* name, dispatch::Kind kind, const char* file, int line) {
    Direct<Fn, Conv, Frame>::Register();
    dispatch::Register(address, &Thunk<Fn, Conv>, name, kind);
    contracts::RecordBinding(address, kContract, name, file, line);
  }
};
template <auto Fn, class Conv, class Frame = GuestFrame>
struct VirtualBinding {
  VirtualBinding(uint32_t vtable, uint32_t slot, const char* name, const char* file, int line) {
    Direct<Fn, Conv, Frame>::Register();
    dispatch::RegisterVirtual(vtable, slot, &Thunk<Fn, Conv>, name);
    contracts::RecordVirtualBinding(vtable, slot, Binding<Fn, Conv>::kContract, name, file, line);
  }
};
template <auto Fn, class Conv>
struct ExportBinding {
  ExportBinding(uint32_t ordinal, const char* name, const char* file, int line) {
    exports::Register(ordinal, name, &Thunk<Fn, Conv>);
    contracts::RecordBinding(exports::GuestAddress(ordinal), Binding<Fn, Conv>::kContract, name, file, line);
  }
};

[[noreturn]] void StackImbalance(X86Context& c, uint32_t target, uint32_t expected);

// Calls the guest routine at target with convention Conv and signature Sig.
template <class Conv, class Sig>
struct Caller;
template <class Conv, class R, class... A>
struct Caller<Conv, R(A...)> {
  using P = Plan<Conv, A...>;
  using View = DirectView<Conv, R(std::decay_t<A>...)>;
  [[gnu::always_inline]] static R Call(X86Context& c, uint32_t target, A... args) {
    if (const dispatch::DirectBinding* d = dispatch::detail::DirectAt(target, &View::kId)) [[likely]] {
      // A host-frame binding's or a leaf routine's direct form hands an integer result to us to
      // put into the context; any other has put it there already (storing it again changes nothing). A
      // convention that keeps eax or edx has that done in the direct form, where it restores them.
      if constexpr (std::is_void_v<R> || std::is_floating_point_v<R> || (Conv::kFlags & (kKeepsEax | kKeepsEdx))) {
        return static_cast<const TypedDirect<typename View::Fn>*>(d)->fn(c, target, args...);
      } else {
        const R r = static_cast<const TypedDirect<typename View::Fn>*>(d)->fn(c, target, args...);
        StoreResult<R>(c, r, Conv::kFlags);
        return r;
      }
    }
    return CallThroughTable(c, target, args...);
  }
  // The call as guest code makes it: arguments on the guest stack, the table's function run.
  [[gnu::noinline]] static R CallThroughTable(X86Context& c, uint32_t target, A... args) {
    const uint32_t esp = c.esp;
    const uint32_t base = esp - P::kStackBytes;
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((I < Conv::kRegCount ? P::template Write<I>(c, args)
                            : Arg<std::decay_t<A>>::ToStack(base + P::kOffsets[I], args)),
       ...);
    }(std::index_sequence_for<A...>());
    c.esp = base;
    dispatch::CallIndirect(c, target);
    if constexpr (!(Conv::kFlags & kCalleePops)) c.esp += P::kStackBytes;
    if (c.esp != esp) [[unlikely]]
      StackImbalance(c, target, esp);
    if constexpr (!std::is_void_v<R>) return LoadResult<R>(c, Conv::kFlags);
  }
};

// Calls the routine at a guest address known only at run time (a virtual slot, a hook).
template <class Conv, class Sig, class... T>
inline auto CallAt(X86Context& c, uint32_t target, T&&... args) {
  return Caller<Conv, Sig>::Call(c, target, std::forward<T>(args)...);
}

namespace detail {
namespace {
// One type per source file that includes this header: a caller's view is recorded once per
// file that calls the entry, under that file's name (in a unity build, the combined file's).
// Entry::operator() names it, so each file's copy of that inline function refers to its own
// record; only the recording differs between the copies, never the call.
struct ThisFile {};
}  // namespace

template <uint32_t Address, class Conv, class Sig, class File>
struct CallerRecord {
  static inline const bool kRecorded =
      (contracts::RecordCaller(Address, ContractOf<Conv, Sig>(), __BASE_FILE__), true);
};
}  // namespace detail

// A routine of another family, named by its guest entry. Calling it records this view of
// the routine's contract (at static initialisation; the call itself costs nothing more), and
// program_bindings_tests checks every view against the routine's binding.
template <uint32_t Address, class Conv, class Sig>
struct Entry;
template <uint32_t Address, class Conv, class R, class... A>
struct Entry<Address, Conv, R(A...)> {
  static constexpr uint32_t kAddress = Address;
  using Convention = Conv;
  using Sig = R(A...);
  [[gnu::always_inline]] R operator()(X86Context& c, A... args) const {
    (void)&detail::CallerRecord<Address, Conv, R(A...), detail::ThisFile>::kRecorded;
    return Caller<Conv, R(A...)>::Call(c, Address, args...);
  }
};

namespace detail {
template <uint32_t Address, class Conv, class Sig, class File>
struct HandedRecord {
  static inline const bool kRecorded =
      (contracts::RecordHandedEntry(Address, ContractOf<Conv, Sig>(), "", __BASE_FILE__, 0), true);
};
}  // namespace detail

// A routine's guest entry that code hands on as data rather than calls: a constructor given to
// an array iterator, a callback registered by address, a routine stored into a record. Whoever
// holds the address calls it later with this view of its contract. Reading the address (it
// converts to uint32_t, at compile time too) records the view once per file, as a call through
// an Entry does, and program_bindings_tests checks it against the routine's binding.
//
//     constexpr guest::EntryAddress<0x4CC93, guest::Cdecl, void()> kHudStepCallbackAt;  // a frame callback
//     kRegisterFrameCallback(c, kHudStepCallbackAt, 50, kHudStepName, 0);
template <uint32_t Address, class Conv, class Sig>
struct EntryAddress {
  static constexpr uint32_t kAddress = Address;
  using Convention = Conv;
  [[gnu::always_inline]] constexpr operator uint32_t() const {
    (void)&detail::HandedRecord<Address, Conv, Sig, detail::ThisFile>::kRecorded;
    return Address;
  }
};

// The same for the addresses of a table's rows (an initialiser table's, a table of callbacks):
// each non-zero `row.*field` is recorded with the contract of Conv and Sig. Built with
// GUEST_HANDED_ENTRIES, next to the table.
template <class Conv, class Sig>
struct HandedEntries {
  template <class Rows, class Field>
  HandedEntries(const Rows& rows, Field field, const char* use, const char* file, int line) {
    for (const auto& row : rows)
      if (const uint32_t address = Address(row, field))
        contracts::RecordHandedEntry(address, kContract, use, file, line);
  }

 private:
  static constexpr contracts::Contract kContract = ContractOf<Conv, Sig>();
  template <class Row, class Field>
  static uint32_t Address(const Row& row, Field field) {
    if constexpr (std::is_member_object_pointer_v<Field>)
      return uint32_t(row.*field);
    else
      return uint32_t(field(row));
  }
};

// A slot of an image's virtual table: its number, the routine the program knows there, the
// contract its callers call it with, and the routine's guest entry where that is known too.
template <class Conv, class Sig>
constexpr contracts::ImageSlot Slot(uint32_t slot, const char* name, uint32_t entry = 0) {
  contracts::ImageSlot s;
  s.slot = slot;
  s.entry = entry;
  s.contract = ContractOf<Conv, Sig>();
  s.name = name;
  return s;
}
struct ImageVtableDeclaration {
  ImageVtableDeclaration(uint32_t address, const char* name, std::initializer_list<contracts::ImageSlot> slots,
                         const char* file, int line) {
    contracts::RecordImageVtable({address, name, file, line}, slots.begin(), slots.size());
  }
};

// The frame of the bindings a file makes (TypedFrame in the title's folders, whose build
// defines HVN_TITLE_BINDINGS; GuestFrame in host code).
#ifdef HVN_TITLE_BINDINGS
#define HVN_BINDING_FRAME ::guest::TypedFrame
#else
#define HVN_BINDING_FRAME ::guest::GuestFrame
#endif

// A routine of another family whose C++ definition the caller can see (an earlier folder's,
// defined inline in its header), named by its guest entry and its function. While the entry
// holds that function's own binding, a call runs the function as a direct call does, in line
// in the caller, so a small routine costs what its body costs. Anything else bound there (a
// test's fake, an override, another routine, a virtual) or nothing at all takes the entry's
// ordinary path, with the same traps. The check costs one comparison a call: the table's
// generation against the one this entry last found its binding in.
//
//     constexpr guest::InlineEntry<0x1732C, guest::Thiscall, uint32_t(uint32_t self, uint32_t out),
//                                  &Vec3f::Normalize> kNormalize;
//
// The view must be the function's own; the caller's view is recorded and checked as an
// Entry's is.
//
// A bound routine that leaves something only its guest callers can see (a value stored into its
// own argument slot, which a direct call has not written) may name a second function, its value
// alone, which the in-line call runs instead; the guard still checks for the bound routine, so
// a fake or anything else bound there takes effect as before:
//
//     constexpr guest::InlineEntry<0x14616, guest::Cdecl, double(float x), &InvSqrtApprox,
//                                  HVN_BINDING_FRAME, &InvSqrtApproxValue> kInvSqrt;
template <uint32_t Address, class Conv, class Sig, auto Fn, class Frame = HVN_BINDING_FRAME, auto InLineFn = Fn>
struct InlineEntry;
template <uint32_t Address, class Conv, class R, class... A, auto Fn, class Frame, auto InLineFn>
struct InlineEntry<Address, Conv, R(A...), Fn, Frame, InLineFn> {
  static constexpr uint32_t kAddress = Address;
  using Convention = Conv;
  using Sig = R(A...);
  using Own = Direct<Fn, Conv, Frame>;
  static_assert(std::is_same_v<typename Own::View, R(A...)>, "an inline entry's view is its function's own");
  static_assert(std::is_same_v<typename Direct<InLineFn, Conv, Frame>::View, R(A...)>,
                "the function run in line has the bound function's view");

  [[gnu::always_inline]] R operator()(X86Context& c, A... args) const {
    (void)&detail::CallerRecord<Address, Conv, R(A...), detail::ThisFile>::kRecorded;
    if (checkedIn_.load(std::memory_order_relaxed) != dispatch::Generation()) [[unlikely]] {
      if (!CheckIn()) return Elsewhere(c, args...);
    }
    return DirectCall<InLineFn, Conv, Frame, R(A...)>::Call(c, Address, args...);
  }

  // The same from a routine that takes a LazyFrame: in line, the function runs as it would in
  // the frame (it takes no context or only reads it, and no register argument is one the frame
  // keeps); anything else is called in the frame, built for it.
  [[gnu::always_inline]] R operator()(const LazyFrame& f, A... args) const {
    static_assert(!Signature<typename FunctionType<decltype(InLineFn)>::Type>::kWritesContext,
                  "a function run in line in a lazy frame leaves the context as it found it");
    static_assert(KeepsNoCalleeSaved(), "a function run in line in a lazy frame takes no register the frame keeps");
    (void)&detail::CallerRecord<Address, Conv, R(A...), detail::ThisFile>::kRecorded;
    if (checkedIn_.load(std::memory_order_relaxed) != dispatch::Generation()) [[unlikely]] {
      if (!CheckIn()) return f.CallOut([&](X86Context& c) -> R { return Elsewhere(c, args...); });
    }
    return DirectCall<InLineFn, Conv, Frame, R(A...)>::Call(f.Context(), Address, args...);
  }

  // The in-line call alone, for a caller taking a LazyFrame or a LeafFrame that has just found
  // InLine() true and has called nothing since (so that its own fast path holds no call at all).
  template <class F>
    requires(std::is_same_v<F, LazyFrame> || std::is_same_v<F, LeafFrame>)
  [[gnu::always_inline]] static R InLineCall(const F& f, A... args) {
    static_assert(!Signature<typename FunctionType<decltype(InLineFn)>::Type>::kWritesContext,
                  "a function run in line in a lazy or leaf frame leaves the context as it found it");
    static_assert(KeepsNoCalleeSaved(),
                  "a function run in line in a lazy or leaf frame takes no register the frame keeps");
    (void)&detail::CallerRecord<Address, Conv, R(A...), detail::ThisFile>::kRecorded;
    return DirectCall<InLineFn, Conv, Frame, R(A...)>::Call(f.Context(), Address, args...);
  }

  // Whether the last call ran the function in line and the table has not changed since.
  static bool InLine() { return checkedIn_.load(std::memory_order_relaxed) == dispatch::Generation(); }

 private:
  // Whether the entry holds the function's own binding now; if so, remembers the generation
  // it was found in (read first, so that a change made meanwhile is found on the next call).
  [[gnu::noinline, gnu::cold]] static bool CheckIn() {
    const uint32_t generation = dispatch::Generation();
    using View = typename Caller<Conv, R(A...)>::View;
    if (dispatch::detail::DirectAt(Address, &View::kId) != &Own::kForm) return false;
    checkedIn_.store(generation, std::memory_order_relaxed);
    return true;
  }
  [[gnu::noinline]] static R Elsewhere(X86Context& c, A... args) {
    return Caller<Conv, R(A...)>::Call(c, Address, args...);
  }
  static constexpr bool KeepsNoCalleeSaved() {
    for (size_t i = 0; i < Conv::kRegCount; ++i)
      if (Conv::kRegs[i] == Reg::Ebx || Conv::kRegs[i] == Reg::Bl || Conv::kRegs[i] == Reg::Ebp ||
          Conv::kRegs[i] == Reg::Esi || Conv::kRegs[i] == Reg::Edi)
        return false;
    return true;
  }
  static inline std::atomic<uint32_t> checkedIn_{0};
};

// Guest stack space for locals whose address is handed to other guest code. The space
// is zero-filled and given back when the frame goes out of scope.
class StackFrame {
 public:
  explicit StackFrame(X86Context& c) : c_(c), saved_(c.esp) {}
  ~StackFrame() { c_.esp = saved_; }
  StackFrame(const StackFrame&) = delete;
  StackFrame& operator=(const StackFrame&) = delete;

  uint32_t Alloc(uint32_t size, uint32_t align = 4) {
    const uint32_t at = (c_.esp - size) & ~(align - 1);
    c_.esp = at;
    // Cleared in line where it can be (the size is nearly always a constant, so that this is a
    // store or two); FillGuest has the page-zero trap and the end of the address space.
    if (at >= memory::kPageSize && memory::Fits(at, size)) [[likely]]
      std::memset(memory::GuestBase + at, 0, size);
    else
      memory::FillGuest(at, 0, size);
    return at;
  }
  template <class T>
  Ptr<T> New() {
    return Ptr<T>(Alloc(uint32_t(sizeof(T)), alignof(T) < 4 ? 4 : uint32_t(alignof(T))));
  }

 private:
  X86Context& c_;
  uint32_t saved_;
};

}  // namespace guest

#define HVN_CONCAT_INNER(a, b) a##b
#define HVN_CONCAT(a, b) HVN_CONCAT_INNER(a, b)

// Binds a translated routine to its guest entry. Write it next to the definition. The
// convention comes last and may contain commas.
#define GUEST_ROUTINE(address, function, ...)                                                         \
  [[maybe_unused]] static const ::guest::Binding<&function, __VA_ARGS__, HVN_BINDING_FRAME> HVN_CONCAT( \
      hvn_routine_, __COUNTER__)(address, #function, ::dispatch::Kind::Translated, __FILE__, __LINE__)

// Binds a host override in place of the guest routine at address.
#define GUEST_OVERRIDE(address, function, ...)                                                        \
  [[maybe_unused]] static const ::guest::Binding<&function, __VA_ARGS__, HVN_BINDING_FRAME> HVN_CONCAT( \
      hvn_override_, __COUNTER__)(address, #function, ::dispatch::Kind::Override, __FILE__, __LINE__)

// Binds a virtual operation to the slot of a virtual table that the image gives; the
// guest address is read from the table when the image is loaded.
#define GUEST_VIRTUAL(vtable, slot, function, ...)                                                           \
  [[maybe_unused]] static const ::guest::VirtualBinding<&function, __VA_ARGS__, HVN_BINDING_FRAME> HVN_CONCAT( \
      hvn_virtual_, __COUNTER__)(vtable, slot, #function, __FILE__, __LINE__)

// Binds a kernel export to its ordinal.
#define KERNEL_EXPORT(ordinal, function, ...)                                               \
  [[maybe_unused]] static const ::guest::ExportBinding<&function, __VA_ARGS__> HVN_CONCAT(  \
      hvn_export_, __COUNTER__)(ordinal, #function, __FILE__, __LINE__)

// Records the addresses in a table's rows as handed-on entries (see HandedEntries): the rows,
// the field (a member pointer or a function of a row), what holds them, the signature, and the
// convention last (it may contain commas).
#define GUEST_HANDED_ENTRIES(rows, field, use, signature, ...)                                      \
  [[maybe_unused]] static const ::guest::HandedEntries<__VA_ARGS__, signature> HVN_CONCAT(            \
      hvn_handed_, __COUNTER__)(rows, field, use, __FILE__, __LINE__)

// Declares a virtual table of the image and the slots whose routines the program knows:
//
//     GUEST_IMAGE_VTABLE(0x1B9E54, "DiveState",
//                        guest::Slot<guest::Thiscall, void(uint32_t self)>(0, "DiveState::Enter", 0x889EE),
//                        guest::Slot<guest::Thiscall, uint8_t(uint32_t self, uint32_t newState)>(
//                            4, "DiveState::AllowsChangeTo"));
//
// A slot with an entry is bound where the routine is bound at that entry; one without is bound
// by a GUEST_VIRTUAL of that slot. program_bindings_tests lists the slots that nothing binds and
// checks the contracts of those that are bound. A GUEST_VIRTUAL declares its own slot.
#define GUEST_IMAGE_VTABLE(address, name, ...)                                               \
  [[maybe_unused]] static const ::guest::ImageVtableDeclaration HVN_CONCAT(hvn_image_vtable_, \
                                                                           __COUNTER__)(      \
      address, name, {__VA_ARGS__}, __FILE__, __LINE__)
