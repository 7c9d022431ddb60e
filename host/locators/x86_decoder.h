#pragma once
// A decoder of the guest's 32-bit x86 instructions, for reading the player's image: the
// lengths and fields of one instruction (prefixes, opcode, ModRM, SIB, displacement,
// immediate), where control goes after it, and what it reads and writes (its registers, the
// x87 stack, the SSE registers, memory), and a walk over one routine's code.
//
// Used where the program takes values from the image's code rather than from its own tables:
// the effect templates' initialisers and the locators of the title's data (locator.h). The
// instructions are decoded by Zydis, which knows every instruction of the processor and what
// each touches; the image comes from the player, so every read is bounded, and bytes that are
// no instruction end the reading instead of guessing a length.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace x86 {

inline constexpr uint32_t kMaxInstructionLength = 15;

// Where control goes after an instruction.
enum class Flow : uint8_t {
  kNext,          // the next instruction
  kCall,          // a call; the next instruction runs after it
  kConditional,   // to target or the next instruction
  kJump,          // to target only
  kIndirectJump,  // to an address held in a register or memory (a walk follows a jump table's cases)
  kReturn,        // leaves the routine
  kStop,          // int3, hlt, ud0, ud2, a far jump: nothing follows
};

// The general registers, by their number in the encoding.
enum Register : uint8_t { kEax, kEcx, kEdx, kEbx, kEsp, kEbp, kEsi, kEdi, kNoRegister = 0xFF };

// How an instruction touches an operand (bits).
enum Access : uint8_t { kRead = 1, kWrite = 2, kConditionalRead = 4, kConditionalWrite = 8 };

struct Operand {
  enum class Kind : uint8_t {
    kNone,
    kGeneral,        // a general register (or a part of it): `reg` is the 32-bit register holding it
    kX87,            // ST(i): `reg` is i
    kXmm,            // an SSE register, XMMi: `reg` is i
    kOtherRegister,  // a segment, MMX, flags, control or system register
    kMemory,         // a memory operand the instruction reads or writes
    kAddress,        // a memory operand's address only (lea)
    kImmediate,
    kFarPointer,
  };
  Kind kind = Kind::kNone;
  uint8_t access = 0;    // Access bits
  bool shown = false;    // written in the instruction (not implied by it, as a push's stack word is)
  uint16_t bits = 0;     // the operand's size
  uint8_t reg = kNoRegister;
  // kMemory, kAddress: base + index * scale + displacement, with general registers.
  uint8_t base = kNoRegister, index = kNoRegister, scale = 0;
  bool segmentOverride = false;  // fs:, gs: and the others written out
  bool highByte = false;         // kGeneral of 8 bits: ah, ch, dh or bh (bits 8..15 of `reg`)
  bool floating = false;         // the operand is a float (x87 or SSE), not an integer
  union {
    int32_t displacement = 0;  // kMemory, kAddress
    uint32_t immediate;        // kImmediate: sign-extended where the instruction extends it
  };

  bool Reads() const { return access & (kRead | kConditionalRead); }
  bool Writes() const { return access & (kWrite | kConditionalWrite); }
  bool IsMemory() const { return kind == Kind::kMemory; }
  // [disp32] with neither base nor index register.
  bool Absolute() const { return (kind == Kind::kMemory || kind == Kind::kAddress) && base == kNoRegister && index == kNoRegister; }
};

inline constexpr int kMaxOperands = 10;

// What a step of the SSE units does with the float in the low part of its registers (the decoder's
// own operands say that cvtsi2ss reads its destination, which keeps its upper floats, not that the
// low one is replaced). The scalar steps' double forms (SSE2) are of the same kind.
enum class SseStep : uint8_t {
  kNone,        // no step of the SSE units, or one that writes none of their registers (ldmxcsr)
  kMove,        // movss, movsd, movaps, movups, movapd, movupd, movd: a copy, a load or a store
  kArithmetic,  // addss, subss, mulss, divss, minss, maxss: the destination combined with the source
  kCompare,     // comiss, ucomiss: the flags from both, no register written
  kMask,        // cmpss: the destination becomes the mask of a compare of both
  kConversion,  // cvtss2sd, cvtsd2ss: the destination is the source in the other width, the same value
  kFromWhole,   // cvtsi2ss, cvtsi2sd: the destination is a whole number converted
  kToWhole,     // cvttss2si, cvtss2si and their double forms: a general register gets the value as a whole number
  kBitwise,     // xorps, andps, andnps, orps and their double forms: the destination combined bit by bit
  kOther,       // any other step that writes an SSE register (a root, a reciprocal, a shuffle)
};

struct Instruction {
  uint32_t address = 0;
  uint8_t length = 0;
  uint8_t prefixCount = 0;
  bool operandSize16 = false;  // 0x66
  bool addressSize16 = false;  // 0x67
  uint8_t repeat = 0;          // 0xF2 or 0xF3, or 0
  uint8_t segment = 0;         // a segment prefix byte, or 0
  // The opcode: one byte; 0x0F00 | second byte for the two-byte map; 0x0F3800 | third byte and
  // 0x0F3A00 | third byte for the three-byte maps.
  uint32_t opcode = 0;
  bool hasModrm = false;
  uint8_t modrm = 0;
  bool hasSib = false;
  uint8_t sib = 0;
  uint8_t displacementSize = 0;
  int32_t displacement = 0;
  uint8_t immediateSize = 0;  // enter: the 16-bit size only
  uint32_t immediate = 0;     // sign-extended where the instruction extends it
  Flow flow = Flow::kNext;
  uint32_t target = 0;  // kCall, kConditional, kJump with a relative target

  uint16_t mnemonic = 0;  // the decoder's ZydisMnemonic (<Zydis/Mnemonic.h> names them); 0: none
  bool x87 = false;  // an instruction of the x87 unit (its conditional moves included)
  SseStep sse = SseStep::kNone;  // what an instruction of the SSE units does with their registers' low floats
  bool conditionalMove = false;  // cmov, fcmov
  bool writesFlags = false;      // sets, clears or leaves undefined any of eflags' status flags
  // Every operand, those the instruction implies included (a push's stack pointer and stack
  // word, the accumulator of a division, the x87 registers of fcompp).
  uint8_t operandCount = 0;
  Operand operands[kMaxOperands];
  // Summaries of the operands: the general registers read and written (bit r for register r,
  // a part of it included; a memory operand's base and index count as read), the x87 registers
  // read and written (bit i for ST(i), numbered as before the instruction, and as after it for
  // what a load pushes), and how many registers the x87 stack gains (a load) and loses (a
  // store and pop, fcompp's two).
  uint8_t generalRead = 0, generalWritten = 0;
  uint8_t x87Read = 0, x87Written = 0;
  uint8_t x87Pushes = 0, x87Pops = 0;
  // The SSE registers it names that it reads and writes (bit i for XMMi), as the decoder's operands
  // give them.
  uint8_t xmmRead = 0, xmmWritten = 0;

  uint8_t Mod() const { return modrm >> 6; }
  uint8_t Reg() const { return (modrm >> 3) & 7; }
  uint8_t Rm() const { return modrm & 7; }
  // The memory operand is an absolute address ([disp32], with no base or index register; the
  // moffs forms of opcodes A0..A3 included). A memory operand of an index register scaled, with
  // a displacement and no base ([disp32 + reg * s]), is a table at a fixed address.
  bool HasAbsoluteOperand() const;
  bool HasTableOperand() const;
  // The address of that operand (the displacement), when there is one.
  uint32_t OperandAddress() const { return uint32_t(displacement); }
  // True when the ModRM byte names a register rather than memory.
  bool RegisterOperand() const { return hasModrm && Mod() == 3; }

  bool Reads(uint8_t r) const { return r < 8 && (generalRead >> r & 1); }
  bool Writes(uint8_t r) const { return r < 8 && (generalWritten >> r & 1); }
  // Whether a step of the SSE units takes the low float its first register holds: an arithmetic
  // step, a compare (into the flags or a mask), a bitwise step (not an exclusive or of a register with
  // itself, which clears it) or a shuffle; not a move, a conversion, a whole number converted, or a
  // root or reciprocal of its source, which only write it (by the mnemonic: decoders differ on
  // whether such a step reads a register whose upper floats it keeps).
  bool TakesDestination() const;
  // An exclusive or of the SSE units (xorps, xorpd), which turns a float round with a sign mask; and
  // one of a register with itself, which clears it.
  bool ExclusiveOr() const;
  bool ClearsItself() const;
  // The memory operand written in the instruction (its ModRM or moffs operand), or null.
  const Operand* Memory() const;
  // The operand written in the instruction at position n (0: the first), or null.
  const Operand* Shown(int n) const;
  // The instruction writes memory (its own operand, or the stack word of a push or call).
  bool WritesMemory() const;
};

// Decodes the instruction at the start of bytes (available of them), which lies at guest
// address `address`. False for bytes that are no instruction, one that runs past available, or
// a relative branch with a 16-bit operand size (it would cut eip to 16 bits, which no code of
// the title does); *out is then undefined.
bool Decode(const uint8_t* bytes, size_t available, uint32_t address, Instruction* out);

// A walk over a routine's code: from its entry, following jumps and conditional jumps inside
// the routine and the instruction after each call, up to each return, indirect jump or stop. A
// path that runs on past the span the walk reads (or past the end of the title's code) is cut
// there: what the routine does further on is not known, so the walk is incomplete.
// An indirect jump through a table of the image's constants ([table + index * 4], or a
// register loaded from one) whose entries lie inside the routine (a switch's cases) goes on at
// each of them: as many as the bounds check before the jump admits (cmp index, n, then a jump
// above it), else up to the first entry outside the routine.
struct WalkLimits {
  uint32_t codeBegin = 0, codeEnd = 0;  // the title's code; nothing outside is read
  uint32_t span = 0x10000;              // targets further than this past the entry are not followed
  size_t maxInstructions = 8192;
  // True for an address where another routine starts (a tail call goes there, and a path that
  // runs into it has left the routine).
  std::function<bool(uint32_t address)> otherRoutineAt;
  // True for an address of the image's constants (its read-only data or its code), where a jump
  // table may lie; without it no table is read.
  std::function<bool(uint32_t address)> constantAt;
  // Copies `bytes` bytes of the image at `address` to `to`; false where they cannot be read (the
  // guest's memory, as the program maps the image). Without it nothing is read.
  std::function<bool(void* to, uint32_t address, uint64_t bytes)> read;
};
inline constexpr uint32_t kMaxCases = 1024;  // entries of one jump table a walk follows at most
// A run of this many zero bytes where a path goes on is no code: a compiler never writes
// `add [eax], al` over and over, and pads between routines with fewer bytes than this. A path that
// meets one ends the walk there, incomplete, as bytes that are no instruction do (the image's
// free space, a routine it does not hold), so that it fails at once rather than at maxInstructions.
inline constexpr uint32_t kZeroRun = 32;
struct Walk {
  std::vector<Instruction> instructions;  // in address order, each once
  bool complete = false;                  // every path ended in a return, jump out or stop
  bool tooLong = false;                   // it stopped at maxInstructions
  bool zeroFilled = false;                // a path met kZeroRun zero bytes (at failedAt)
  bool cut = false;                       // a path ran on past the span (to failedAt)
  uint32_t failedAt = 0;                  // where a path met bytes that are no instruction
  // The cases of each indirect jump that went through a jump table, by the jump's address: the
  // table's entries in its order, each once.
  std::map<uint32_t, std::vector<uint32_t>> cases;
};
Walk WalkRoutine(uint32_t entry, const WalkLimits& limits);

// The register a read of a byte of a table at a fixed address goes through ([table + r], written with
// r as its base or as its index unscaled, and a 32-bit displacement), or kNoRegister: a switch whose
// values select their cases through a byte each reads its byte table so.
uint8_t ByteTableRegister(const Operand& memory, uint8_t displacementSize);

// Where the code of the routine at `entry` lies: the entry itself, or, when the instruction there is
// a plain jump (jmp rel8 or rel32) to the title's code outside the routine's span that is no other
// routine's start, where that jump goes, followed through at most kMostEntryJumps such jumps (an
// incremental linker's thunk, the routine placed apart). A jump to another routine is its tail call
// and stays one; a jump inside the span is the routine's own.
inline constexpr int kMostEntryJumps = 4;
uint32_t RoutineCode(uint32_t entry, const WalkLimits& limits);

}  // namespace x86
