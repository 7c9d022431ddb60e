#pragma once
// What a routine's code has put where, at each point of it: the words its general registers,
// its stack, its x87 registers and its SSE registers hold, as far as the code itself tells them
// (an immediate, a word read from an absolute address, an entry of a table read through an index
// register), followed from the routine's entry along every path of its walk (x86_decoder.h).
// Where paths meet, what they agree on stays known; a word stays known until an instruction
// writes where it is (the decoder says which instructions write which registers and memory), and
// a call keeps the registers its callee keeps (ebx, esi, edi, ebp, and the SSE registers its callee's
// code never writes: no x87 one) and the stack words above its arguments.
//
// The locators of the title's data (locator.h) read a call's arguments from it: the words
// above the stack pointer at the call that the code wrote since the call before, whether pushed
// or stored into a frame it reserved for them (from a general register, the x87 stack or an SSE
// register).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "host/locators/x86_decoder.h"

namespace x86 {

// A word as the code made it.
struct Word {
  std::optional<uint32_t> value;  // an immediate
  std::optional<uint32_t> from;   // the word at this absolute address (or a float loaded from it)
  std::optional<uint32_t> table;  // an entry of this table of words, read through an index register
  bool operator==(const Word&) const = default;
};

// The low float of an SSE register: the word it is (a float at an address of the image, a copy of a
// stack word or of a general register's word, a zero), and how it came about on the paths that reach
// the point (bits, gathered where paths meet): loaded from a fixed address (an absolute one or a
// table's), a whole number converted, an arithmetic step's result, or a float the routine is handed
// (a word of its stack arguments, above its return address, that the code has not written).
struct SseFloat {
  static constexpr uint8_t kFixed = 1, kWhole = 2, kResult = 4, kArgument = 8;
  Word word;
  uint8_t made = 0;
  bool operator==(const SseFloat&) const = default;
};

// A word of the stack, with the instructions that wrote it (one on each path that meets).
struct StackWord {
  Word word;
  bool sinceCall = true;  // written since the last call on every path: an argument of the next
  std::vector<uint32_t> writers;  // the instructions' addresses, in order
  // A float of the image the code stored from the x87 stack as it loaded it, on every path: a
  // compiler's own copy of a constant it keeps in its frame (into a record it writes a constant as
  // the immediate it is), which no callee reaches through the address of a record of the frame.
  bool keptFloat = false;
  bool operator==(const StackWord&) const = default;
};

// The SSE registers as bits (bit i for XMMi): every one.
inline constexpr uint8_t kEverySseRegister = 0xFF;

// What a call's callee does with the stack, when the program knows the routine: the bytes of
// arguments it removes, and (0: any number) how many words of arguments it takes; and the SSE
// registers whose floats the call keeps.
struct Callee {
  bool known = false;
  uint32_t pops = 0;
  uint32_t arguments = 0;
  // A helper of the compiler's that changes nothing the machine follows (a stack cookie's check,
  // which compares ecx with the cookie and returns): the call is no call of the title's.
  bool changesNothing = false;
  // The compiler's stack probe: it returns with the stack pointer lowered by the number in eax (the
  // frame it touched page by page), keeping what the stack and the x87 registers hold.
  bool lowersTheStackByEax = false;
  // The SSE registers (bit i for XMMi) the callee's code never writes, nor that of the routines it
  // calls: none but where its code is read whole (a call through a register, a routine the program
  // binds, whose contract says nothing of them, or a library's keep none).
  uint8_t xmmKept = 0;
  bool KeepsXmm(int k) const { return xmmKept >> k & 1; }
};
using CalleeOf = std::function<Callee(const Instruction& call)>;

// The machine at one point of the code.
struct Machine {
  // The stack pointer is known, as an offset from the routine's entry's; once it is not, no
  // stack word is.
  bool followed = true;
  int32_t esp = 0;
  std::optional<int32_t> frame;  // ebp holds the entry's stack pointer plus this (a frame pointer)
  Word registers[8];
  std::map<int32_t, StackWord> stack;  // by offset from the entry's stack pointer
  // What each x87 register, ST(i), was loaded from: a float at an address of the image.
  std::optional<uint32_t> st[8];
  // What the low float of each SSE register, XMMi, is: a float at an address of the image (`from`), a
  // stack word's or a general register's copy (a number, a float the x87 unit stored), or how it came
  // about.
  SseFloat xmm[8];
  // The lowest stack word whose address the code took: a call, or a store through a pointer,
  // may write it and any above it.
  std::optional<int32_t> addressTaken;

  bool operator==(const Machine&) const = default;

  // Steps over one instruction (a call included, whose callee's effect `callee` gives). It moves
  // words (and the x87 registers' addresses) as they are and never looks into them: what it does
  // depends on the instruction, the stack pointer, the frame and which stack words there are, so a
  // machine stepped with stand-ins for its words holds the stand-ins where it would hold the words
  // (RunForWays).
  void Step(const Instruction& in, const Callee& callee = {});
  // Steps over code[i], with what callee gives for a call.
  void Step(const std::vector<Instruction>& code, size_t i, const CalleeOf& callee);
  // A call's arguments now, first first: the words from the stack pointer up that were written
  // since the last call (with `sinceCall`; else every word there), at most `most` (0: any number).
  std::vector<const StackWord*> Arguments(bool sinceCall, uint32_t most = 0) const;
  // The offset of the stack word a memory operand names, when it is one.
  std::optional<int32_t> StackSlot(const Operand& memory) const;
  // What paths that reach one point with these machines agree on.
  static Machine Meet(const Machine& a, const Machine& b);

 private:
  void Put(int32_t at, const Word& w, uint32_t writer);
  void Drop(int32_t at, uint32_t bytes);
  // What a write through the address of the stack word at `at` may reach: it and the words above it,
  // but for the compiler's copies of the image's floats.
  void DropReachable(int32_t at);
  Word Source(const Operand& o) const;
  void AfterCall(const Callee& callee);
  void StepX87(const Instruction& in);
  bool StepSse(const Instruction& in);
};

// The straight runs of a walk's code, as each instruction's run number: a run ends after a
// branch, a jump, a return or a stop, and before an instruction some branch or jump table goes
// to or one that does not follow the last in address order.
std::vector<uint32_t> StraightRuns(const Walk& walk);

// The machine along a routine's paths: before each straight run, met over every path into it, and
// within a run at every kKeptEvery-th instruction, so that the machine at any point is a few steps
// from one kept: a query costs no more in a long run than in a short one.
struct RoutineFlow {
  static constexpr size_t kKeptEvery = 16;
  std::vector<uint32_t> runs;                 // each instruction's run
  std::vector<size_t> runStart;               // each run's first instruction
  std::vector<std::optional<Machine>> entry;  // each run's machine at its start (none: unreached)
  // The machines before instructions runStart[r] + kKeptEvery * k (k from 1) of each reached run
  // r, from kept[keptFrom[r]] on.
  std::vector<Machine> kept;
  std::vector<size_t> keptFrom;
  // The instructions whose store is an argument of a call the code makes after it.
  std::vector<bool> argumentStore;
  // Whether the flow reached its end (a routine whose paths keep changing what they hold is
  // given up: nothing in it is known).
  bool settled = true;

  // The machine before instruction i, and after it, as the walk and the callees the flow was
  // followed with give them.
  Machine Before(const Walk& walk, size_t i, const CalleeOf& callee) const;
  Machine After(const Walk& walk, size_t i, const CalleeOf& callee) const;
};
RoutineFlow FollowRoutine(const Walk& walk, const CalleeOf& callee);

// The machines along one straight run for each of several ways into it (the paths that a compiler's
// merged tails send into one call with words of their own), found in one pass over the run for all
// of them: the run is followed from the first way's machine with every word, stack word, x87
// register's address and SSE register's word a stand-in of its own (twice, with two sets of stand-ins), and a way's machine
// at a point is that machine with the way's own words put where their stand-ins are. A way whose
// machine is not the first's with its own words put in (another stack pointer, frame or set of
// stack words), or whose two machines so made differ (a stand-in the code also holds, or one kept
// where no word is put back), is followed on its own.
class RunForWays {
 public:
  // The ways' machines as they enter the run at code[start].
  RunForWays(const Walk& walk, size_t start, std::vector<Machine> entries, const CalleeOf& callee);

  // Way w's machine before code[i], an instruction of the run at or after its start.
  Machine Before(size_t way, size_t i);
  // How many of the machines asked for were found by following a way on its own.
  size_t FollowedApart() const { return apart_; }

 private:
  // Where a stand-in's word came from: a register's, a stack word's, an x87 register's or an SSE
  // register's, and which of a word's fields (its value, address, table, or a stack word's writers).
  struct Origin {
    enum Kind : uint8_t { kRegister, kStack, kX87, kXmm } kind;
    int32_t at;  // the register, the stack word's offset, the x87 or the SSE register
    uint8_t field;
  };
  struct Probe {
    uint32_t base = 0;  // its stand-ins are base + the index of their origin
    Machine entry;      // at the run's start
    Machine m;          // stepped up to code[at]
    size_t at = 0;
    std::map<size_t, Machine> kept;  // before the instructions asked for
  };
  // A machine with each stand-in of probe p replaced by what way w's entry holds at its origin.
  Machine PutIn(const Machine& m, const Probe& p, size_t way) const;
  const Machine& ProbeAt(Probe& p, size_t i);

  const Walk& walk_;
  size_t start_;
  std::vector<Machine> entries_;
  const CalleeOf& callee_;
  std::vector<Origin> origins_;
  std::vector<bool> alike_;  // a way the probes follow
  Probe probes_[2];
  size_t apart_ = 0;
};

}  // namespace x86
