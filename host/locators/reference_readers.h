#pragma once
// The reference readers: the kind of reference an instruction makes to the image, the use an
// arithmetic step or a compare makes of what it reads, and where what the x87 stack's registers and
// the SSE registers hold came from (the partner a step takes a value with).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "host/locators/image_view.h"
#include "host/locators/locator.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

// The references of a kind in a routine's code, in code order, that lie in the image's data.
std::optional<uint32_t> ReferenceOf(const x86::Instruction& in, Reference kind);

// Whether an instruction reads a float (bits 32) or a double (64) from its memory operand: an x87
// load or arithmetic step or compare of it (not an integer's), or a scalar step of the SSE units (a
// load, an arithmetic step, a compare, a conversion to the other width or to a whole number, a
// root), not a store, a whole number converted or a 16-byte mask.
bool FloatOperandRead(const x86::Instruction& in, uint16_t bits);
bool SseFloatRead(const x86::Instruction& in, uint16_t bits);
// A load of a float word from memory into a register of either unit, as it is (fld dword, movss):
// a compiler copies a float word so.
bool FloatWordLoad(const x86::Instruction& in);

// The use an arithmetic step, a compare or a conditional move makes of what it reads (Use bits),
// by its mnemonic (the x87 unit's and the scalar SSE's: minss and maxss compare); 0 for any other
// instruction.
uint8_t StepUse(const x86::Instruction& in);

// A store of a stack word: where a call takes its arguments (and a local the code may load
// again), as opposed to a record's or a variable's word.
bool OntoTheStack(const x86::Operand& m, const x86::Machine& at);

struct Reading;

// A routine's code as the locators read it: its walk, the machine along its paths, what its calls'
// callees do with the stack, the image's bytes (the constants a step takes a value with, such as
// the sign mask an SSE step turns a float round with; without them no such constant is known), and
// the reading of the image it belongs to, which keeps what is found once for a walk
// (code_reading.h), or none.
struct RoutineCode {
  const x86::Walk& walk;
  const x86::RoutineFlow& flow;
  const x86::CalleeOf& callee;
  const ImageView* image = nullptr;
  Reading* reading = nullptr;
};

// Where what an x87 register or an SSE register holds came from, for the partner of a step that takes
// the value: a whole number converted, a float at a fixed address, a result worked out, a float the
// routine is handed; or a sign mask (the constant whose low float is the sign bit alone, -0.0), which
// xorps turns a float round with.
enum class Origin : uint8_t { kUnknown, kWhole, kFixed, kResult, kArgument, kOther, kSignMask };

uint8_t PartnerOf(Origin o);

// One float register, of the x87 stack or an SSE register's low float, as the follower sees it:
// whether it holds the value followed (and turned round), and where what it holds came from (in its
// straight run; and as Partner bits, what it is on the ways into the run where those differ).
struct FloatRegister {
  bool ours = false, negated = false;
  Origin origin = Origin::kUnknown;
  uint8_t joined = 0;
};
// The partners a step takes a register's float as.
uint8_t PartnerOf(const FloatRegister& r);

// The x87 stack's registers, ST(i), and the SSE registers, XMMi.
struct FloatRegisters {
  FloatRegister st[8];
  FloatRegister xmm[8];
  void Push(FloatRegister r) {
    for (int k = 7; k > 0; --k) st[k] = st[k - 1];
    st[0] = r;
  }
  void Pop() {
    for (int k = 0; k < 7; ++k) st[k] = st[k + 1];
    st[7] = {};
  }
  bool Any() const {
    auto ours = [](const FloatRegister& r) { return r.ours; };
    return std::any_of(std::begin(st), std::end(st), ours) || std::any_of(std::begin(xmm), std::end(xmm), ours);
  }
  // Across a call: the callee takes the x87 stack empty (and may leave its answer there), and keeps
  // only the SSE registers its code never writes.
  void AcrossACall(const x86::Callee& callee) {
    for (FloatRegister& r : st) r = {};
    for (int k = 0; k < 8; ++k)
      if (!callee.KeepsXmm(k)) xmm[k] = {};
  }
};

// A memory operand at a fixed address: an absolute one, a table at one read through an index
// ([table + index * scale]), or a register added to a displacement past the image's first 64 KiB
// (a table's address rather than a record's field).
bool FixedWordOperand(const x86::Operand& m);

// Whether a memory operand is a word of the routine's stack arguments (above its return address),
// by a machine that keeps the stack pointer as an offset from the entry's.
bool ArgumentWord(const x86::Operand& m, const x86::Machine& entryRelative);

// What a load of the x87 unit or an SSE step takes from memory: a whole number it converts, or a float
// from a fixed address, from the routine's arguments (`argument`) or from elsewhere.
FloatRegister LoadedFrom(const x86::Operand& m, bool argument = false);

// Whether a memory operand at a fixed address holds a sign mask: its low float the sign bit alone.
bool SignMaskAt(const ImageView* image, const x86::Operand& m);
// What an SSE step takes from its memory operand: LoadedFrom's, or a sign mask.
FloatRegister SseLoadedFrom(const RoutineCode& c, const x86::Operand& m, bool argument);

// An x87 step that leaves the registers' contents as they were (a test of st(0), its sign made
// plain, a wait).
bool KeepsTheRegisters(const x86::Instruction& in);

// The x87 registers after an instruction of the unit, by what the decoder says it reads, writes,
// pushes and pops: a load pushes what `loaded` says (or a copy of the register it names), an
// exchange or a register store moves what the registers hold, fchs turns st(0) round, and any
// other step's results replace what it wrote (what it pushes is new; what it pops is gone).
void StepX87(FloatRegisters& x, const x86::Instruction& in, const FloatRegister& loaded);

// The SSE registers after a step of the SSE units (x86::SseStep), `source` what its source operand
// holds (a register's, or what `loaded` from memory says): a move or a conversion to the other width
// puts the source into the destination (the same value), a whole number converted is a whole
// number, an exclusive or of a register with itself is none, one with a sign mask turns the other
// operand round, and any other step's result replaces what its destination held. A store, a compare
// and a conversion to a whole number change no SSE register.
void StepSse(FloatRegisters& x, const x86::Instruction& in, const FloatRegister& source);
// What the source operand of an SSE step holds: its register's, or what its memory operand gives.
FloatRegister SseSource(const FloatRegisters& x, const x86::Instruction& in, const FloatRegister& loaded);
// Whether an SSE step is an exclusive or (xorps) of two operands one of which holds a sign mask: it
// turns the other round, into its destination.
bool TurnsRound(const x86::Instruction& in, const FloatRegister& destination, const FloatRegister& source);

// What an SSE step takes of the value followed: its source operand holding it, or its destination
// register when the step reads it (not where it only writes it over: a load, a conversion, a whole
// number converted, a register's exclusive or with itself), and whether that was turned round.
struct SseTaking {
  bool takes = false, intoOurs = false, both = false, negated = false;
};
SseTaking TakingOf(const x86::Instruction& in, const FloatRegister* into, const FloatRegister& source);

// Whether code[i] loads a sign mask into an SSE register (movss xmm, [abs] of -0.0) that the code on
// the straight way on from it (through plain jumps and the calls whose callee keeps the register, up
// to a step or a call that writes the register over, or a return) takes only to turn floats round
// with, in an exclusive or (xorps) of another register, at least once.
bool SignMaskOnly(const std::vector<x86::Instruction>& code, size_t i, const ImageView* image,
                  const x86::CalleeOf& callee);

// Where the x87 registers and the SSE registers came from before code[i]: the steps of its straight
// run before it (a call empties the x87 stack and leaves only the SSE registers its callee never
// writes; an SSE register holding a
// float of a fixed address where the run starts, as the flow knows it, holds it still).
FloatRegisters OriginsBefore(const RoutineCode& c, size_t i);
// The same before each instruction of the walk, in one pass over each run.
std::vector<FloatRegisters> OriginsAlong(const RoutineCode& c);

// A use with the value turned round: adding it subtracts, and the other way round.
uint8_t TurnedUse(uint8_t use, bool turned);

// A general register as a whole (its 32 bits), of an instruction's shown operand.
bool WholeRegister(const x86::Operand* o, uint8_t r);

// A word of memory at an absolute address, of an instruction's shown operand.
bool AbsoluteWord(const x86::Operand* o);

// The address code[i] moves into a register (mov r32, imm32) when the code on the straight way on
// from it (through plain jumps, at most 8 steps) reads a float through that register or one a
// conditional move copied it into (fld dword [reg], movss or mulss xmm, [reg]): a float read through
// a register (OrLoadedThroughARegister). Nothing when another step writes each register that held it
// first.
std::optional<uint32_t> FloatLoadedThroughARegister(const std::vector<x86::Instruction>& code, size_t i);

}  // namespace guest::locators
