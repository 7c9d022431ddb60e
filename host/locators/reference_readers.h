#pragma once
// The reference readers: the kind of reference an instruction makes to the image, the use an
// arithmetic step or a compare makes of what it reads, and where what the x87 stack's registers hold
// came from (the partner a step takes a value with).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "host/locators/locator.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

// The references of a kind in a routine's code, in code order, that lie in the image's data.
std::optional<uint32_t> ReferenceOf(const x86::Instruction& in, Reference kind);

// The use an arithmetic step, a compare or a conditional move makes of what it reads (Use bits),
// by its mnemonic (the x87 unit's and the scalar SSE's); 0 for any other instruction.
uint8_t StepUse(const x86::Instruction& in);

// A store of a stack word: where a call takes its arguments (and a local the code may load
// again), as opposed to a record's or a variable's word.
bool OntoTheStack(const x86::Operand& m, const x86::Machine& at);

struct Reading;

// A routine's code as the locators read it: its walk, the machine along its paths, and what
// its calls' callees do with the stack; and the reading of the image it belongs to, which keeps
// what is found once for a walk (code_reading.h), or none.
struct RoutineCode {
  const x86::Walk& walk;
  const x86::RoutineFlow& flow;
  const x86::CalleeOf& callee;
  Reading* reading = nullptr;
};

// Where what an x87 register holds came from, for the partner of a step that takes the value.
enum class Origin : uint8_t { kUnknown, kWhole, kFixed, kResult, kArgument, kOther };

uint8_t PartnerOf(Origin o);

// One register of the x87 stack as the follower sees it: whether it holds the value followed (and
// turned round), and where what it holds came from.
struct StackRegister {
  bool ours = false, negated = false;
  Origin origin = Origin::kUnknown;
};

struct X87Registers {
  StackRegister st[8];
  void Push(StackRegister r) {
    for (int k = 7; k > 0; --k) st[k] = st[k - 1];
    st[0] = r;
  }
  void Pop() {
    for (int k = 0; k < 7; ++k) st[k] = st[k + 1];
    st[7] = {};
  }
  bool Any() const {
    return std::any_of(std::begin(st), std::end(st), [](const StackRegister& r) { return r.ours; });
  }
};

// A memory operand at a fixed address: an absolute one, a table at one read through an index
// ([table + index * scale]), or a register added to a displacement past the image's first 64 KiB
// (a table's address rather than a record's field).
bool FixedWordOperand(const x86::Operand& m);

// Whether a memory operand is a word of the routine's stack arguments (above its return address),
// by a machine that keeps the stack pointer as an offset from the entry's.
bool ArgumentWord(const x86::Operand& m, const x86::Machine& entryRelative);

// What a load of the x87 unit from memory pushes: a whole number it converts, or a float from a
// fixed address, from the routine's arguments (`argument`) or from elsewhere.
StackRegister LoadedFrom(const x86::Operand& m, bool argument = false);

// An x87 step that leaves the registers' contents as they were (a test of st(0), its sign made
// plain, a wait).
bool KeepsTheRegisters(const x86::Instruction& in);

// The x87 registers after an instruction of the unit, by what the decoder says it reads, writes,
// pushes and pops: a load pushes what `loaded` says (or a copy of the register it names), an
// exchange or a register store moves what the registers hold, fchs turns st(0) round, and any
// other step's results replace what it wrote (what it pushes is new; what it pops is gone).
void StepX87(X87Registers& x, const x86::Instruction& in, const StackRegister& loaded);

// Where the x87 registers came from before code[i]: the steps of its straight run before it (a
// call empties the stack).
X87Registers OriginsBefore(const RoutineCode& c, size_t i);
// The same before each instruction of the walk, in one pass over each run.
std::vector<X87Registers> OriginsAlong(const RoutineCode& c);

// A use with the value turned round: adding it subtracts, and the other way round.
uint8_t TurnedUse(uint8_t use, bool turned);

// A general register as a whole (its 32 bits), of an instruction's shown operand.
bool WholeRegister(const x86::Operand* o, uint8_t r);

// A word of memory at an absolute address, of an instruction's shown operand.
bool AbsoluteWord(const x86::Operand* o);

// The address code[i] moves into a register (mov r32, imm32) when the code on the straight way on
// from it (through plain jumps, at most 8 steps) loads a float through that register or one a
// conditional move copied it into (fld dword [reg]): a float read through a register
// (OrLoadedThroughARegister). Nothing when another step writes each register that held it first.
std::optional<uint32_t> FloatLoadedThroughARegister(const std::vector<x86::Instruction>& code, size_t i);

}  // namespace guest::locators
