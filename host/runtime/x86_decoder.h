#pragma once
// A decoder of the guest's 32-bit x86 instructions, for reading the player's image: the
// lengths and fields of one instruction (prefixes, opcode, ModRM, SIB, displacement,
// immediate) and where control goes after it, and a walk over one routine's code.
//
// Used where the program takes values from the image's code rather than from its own tables:
// the effect templates' initialisers and the locators of the title's data (game_data.h).
// The image comes from the player, so every read is bounded and an instruction the decoder
// does not know ends the reading instead of guessing its length.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace x86 {

inline constexpr uint32_t kMaxInstructionLength = 15;

// Where control goes after an instruction.
enum class Flow : uint8_t {
  kNext,          // the next instruction
  kCall,          // a call; the next instruction runs after it
  kConditional,   // to target or the next instruction
  kJump,          // to target only
  kIndirectJump,  // to an address held in a register or memory: the walk cannot follow it
  kReturn,        // leaves the routine
  kStop,          // int3, hlt, ud2, a far jump: nothing follows
};

struct Instruction {
  uint32_t address = 0;
  uint8_t length = 0;
  uint8_t prefixCount = 0;
  bool operandSize16 = false;  // 0x66
  bool addressSize16 = false;  // 0x67
  uint8_t repeat = 0;          // 0xF2 or 0xF3, or 0
  uint8_t segment = 0;         // a segment prefix byte, or 0
  // The opcode: one byte, or 0x0F00 | second byte for the two-byte map.
  uint16_t opcode = 0;
  bool hasModrm = false;
  uint8_t modrm = 0;
  bool hasSib = false;
  uint8_t sib = 0;
  uint8_t displacementSize = 0;
  int32_t displacement = 0;
  uint8_t immediateSize = 0;  // enter: the 16-bit size only
  uint32_t immediate = 0;     // sign-extended from 8 bits where the instruction extends it
  Flow flow = Flow::kNext;
  uint32_t target = 0;  // kCall, kConditional, kJump with a relative target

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
};

// Decodes the instruction at the start of bytes (available of them), which lies at guest
// address `address`. False for an instruction it does not know or one that runs past
// available; *out is then undefined.
bool Decode(const uint8_t* bytes, size_t available, uint32_t address, Instruction* out);

// A walk over a routine's code: from its entry, following jumps and conditional jumps inside
// the routine and the instruction after each call, up to each return, indirect jump or stop.
struct WalkLimits {
  uint32_t codeBegin = 0, codeEnd = 0;  // the title's code; nothing outside is read
  uint32_t span = 0x10000;              // targets further than this past the entry are not followed
  size_t maxInstructions = 8192;
  // True for an address where another routine starts (a tail call goes there, and a path that
  // runs into it has left the routine).
  std::function<bool(uint32_t address)> otherRoutineAt;
};
struct Walk {
  std::vector<Instruction> instructions;  // in address order, each once
  bool complete = false;                  // every path ended in a return, jump out or stop
  bool tooLong = false;                   // it stopped at maxInstructions
  uint32_t failedAt = 0;                  // where a path met bytes the decoder does not know
};
Walk WalkRoutine(uint32_t entry, const WalkLimits& limits);

// Where the code of the routine at `entry` lies: the entry itself, or, when the instruction there is
// a plain jump (jmp rel8 or rel32) to the title's code outside the routine's span that is no other
// routine's start, where that jump goes, followed through at most kMostEntryJumps such jumps (an
// incremental linker's thunk, the routine placed apart). A jump to another routine is its tail call
// and stays one; a jump inside the span is the routine's own.
inline constexpr int kMostEntryJumps = 4;
uint32_t RoutineCode(uint32_t entry, const WalkLimits& limits);

}  // namespace x86
