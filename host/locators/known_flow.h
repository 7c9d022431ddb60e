#pragma once
// What a routine's code computes when some of the words it starts with are known: a flag among its
// arguments, or a variable of the image's data it tests, held at a value. From the routine's entry
// the evaluation works out every general register, stack byte and status flag whose inputs are
// known (moves and extensions, the arithmetic and logic steps, shifts, carries, setcc, cmovcc), and
// the address each x87 register's and each SSE register's float was loaded from; a conditional jump
// whose flags are known goes only the way they decide, one whose flags are not goes both ways, and
// where paths meet what they agree on stays known. An x87 conditional move whose flags are known
// keeps one of its two floats, and a float loaded and popped unused (fstp st(0), as a compiler drops
// one side's load on the other way) or loaded into an SSE register and written over unused (as a
// compiler loads one side's float and loads the other's over it on the other way) is not taken: such
// a load, taken nowhere the evaluation reaches, is left aside (`unchosen`).
//
// A call keeps ebx, esi, edi and ebp and the SSE registers its callee's code never writes
// (x86::Callee), removes the arguments its callee removes, and leaves the
// routine's own argument words and the seeded variables as they were (a callee is not taken to
// change the selector its caller was handed); a store through a pointer, or a call, may write the
// stack words from the lowest one whose address the code took, but not the argument words unless
// their own address was taken.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "host/locators/register_flow.h"
#include "host/locators/x86_decoder.h"

namespace x86 {

// The bytes a routine is known to start with.
struct Seed {
  std::map<int32_t, uint8_t> stack;    // by offset from the entry's stack pointer (the first argument word at 4)
  std::map<uint32_t, uint8_t> memory;  // at absolute addresses of the image's data
  // `bytes` bytes of `value`, lowest first.
  void OnStack(int32_t at, uint32_t value, uint32_t bytes);
  void InMemory(uint32_t at, uint32_t value, uint32_t bytes);
};

// A float on the x87 stack or in an SSE register: where it was loaded from, and the instruction (walk
// index) that loaded it.
struct KnownFloat {
  std::optional<uint32_t> from;
  std::optional<size_t> loader;
  bool operator==(const KnownFloat&) const = default;
};

// The machine of the evaluation at one point.
struct KnownMachine {
  bool followed = true;  // esp is known, as an offset from the entry's
  int32_t esp = 0;
  std::optional<int32_t> frame;  // ebp holds the entry's stack pointer plus this
  std::optional<uint32_t> registers[8];
  std::map<int32_t, uint8_t> stack;
  std::map<uint32_t, uint8_t> memory;
  std::optional<int32_t> addressTaken;
  std::optional<bool> cf, zf, sf, of;
  KnownFloat st[8];
  KnownFloat xmm[8];
  bool operator==(const KnownMachine&) const = default;

  static KnownMachine Meet(const KnownMachine& a, const KnownMachine& b);
};

struct KnownFlow {
  std::vector<std::optional<KnownMachine>> before;  // each instruction's machine; none: not reached
  // x87 loads whose float is left aside where the evaluation reaches (a decided conditional move
  // keeps the other, or it is popped unused) and taken nowhere it reaches.
  std::vector<bool> unchosen;
  bool settled = true;  // false: the paths kept changing, and nothing is taken as reached

  bool Reached(size_t i) const { return settled && i < before.size() && before[i].has_value(); }
  // The word register r holds before instruction i, when the evaluation knows it.
  std::optional<uint32_t> RegisterBefore(size_t i, uint8_t r) const;
  // The word an operand of instruction i holds before it (an immediate, a register, a stack word or
  // a seeded variable), when the evaluation knows it.
  std::optional<uint32_t> ValueBefore(size_t i, const Operand& o) const;
  // The address a memory operand of instruction i names, when the evaluation knows it (an absolute
  // address, or registers that hold known words).
  std::optional<uint32_t> AddressBefore(size_t i, const Operand& memory) const;
};

// Evaluates the routine from its entry with `seed` known; `callee` says what a call removes.
KnownFlow FollowKnown(const Walk& walk, const Seed& seed, const CalleeOf& callee);

// What one step does with the floats on the x87 stack and in the SSE registers, by the loads (walk
// indices) that loaded them: those it leaves aside (the float a decided conditional move does not
// keep, a float popped unused by fstp st(0), an SSE register's float written over unread) and those it
// takes (any other step reading the register, not a copy, an exchange or a conversion to the other
// width).
struct FloatUses {
  std::vector<size_t> aside, taken;
};
// One step of the evaluation (exposed for the flow's own tests): the machine after code[i], with what
// it does with the floats in `uses` when that is given.
KnownMachine StepKnown(const KnownMachine& m, const std::vector<Instruction>& code, size_t i, const CalleeOf& callee,
                       FloatUses* uses = nullptr);

// Whether the condition of a conditional jump, set, move or x87 move holds under the machine's flags,
// when they decide it.
std::optional<bool> ConditionHolds(const Instruction& in, const KnownMachine& m);

// The variables of the image's data a routine tests: the absolute addresses (`inData` true) it
// compares or tests, or reads into a register that a flag-setting step then takes before anything
// else writes it; with the widest such read of each, in bytes.
struct TestedVariable {
  uint32_t address = 0;
  uint32_t bytes = 0;
};
std::vector<TestedVariable> TestedVariables(const Walk& walk, const std::function<bool(uint32_t)>& inData);

}  // namespace x86
