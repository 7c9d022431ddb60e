/*
 * Turns raw x86 bytes into Instruction records and traces a routine through guest memory with
 * them. Decode skips the prefixes, looks the opcode up in one of two form tables and works out
 * from the form which bytes follow. WalkRoutine feeds it bytes copied from the guest and uses the
 * length, flow and target it gets back to choose the next address; RoutineCode does the same to
 * look past entry jumps. Bytes without a known form end the path being read, since a wrong length
 * would misalign what comes after.
 */
#include "host/runtime/x86_decoder.h"

#include <algorithm>
#include <map>

#include "host/runtime/memory.h"

namespace x86 {
namespace {

// Immediate operand forms.
enum Imm : uint8_t {
  kNone,
  kByte,      // 8 bits
  kWord16,    // 16 bits
  kFull,      // 32 bits, 16 with the operand-size prefix
  kEnter,     // 16 + 8 bits
  kFarPointer,  // 32 + 16 bits, 16 + 16 with the operand-size prefix
  kOffset,    // an address: 32 bits, 16 with the address-size prefix
  kGroup3,    // F6/F7: an immediate only for /0 and /1 (test)
};

struct Form {
  bool known;
  bool modrm;
  Imm imm;
};

// The one-byte map of 32-bit code (prefixes and the 0x0F escape are handled before it).
Form OneByteForm(uint8_t op) {
  // Below 0x40 the map repeats every eight opcodes, so the low three bits settle the form: 0x05
  // and 0x3D both give 5, an eax operation with a full immediate. 0x0F and four segment prefixes
  // also lie in this range, but Decode takes them out first.
  if (op < 0x40) {
    switch (op & 7) {
      case 0: case 1: case 2: case 3: return {true, true, kNone};
      case 4: return {true, false, kByte};
      case 5: return {true, false, kFull};
      default: return {true, false, kNone};  // push/pop of a segment, daa, das, aaa, aas
    }
  }
  if (op < 0x62) return {true, false, kNone};  // inc, dec, push, pop, pusha, popa
  switch (op) {
    case 0x62: case 0x63: return {true, true, kNone};
    case 0x68: return {true, false, kFull};
    case 0x69: return {true, true, kFull};
    case 0x6A: return {true, false, kByte};
    case 0x6B: return {true, true, kByte};
    case 0x6C: case 0x6D: case 0x6E: case 0x6F: return {true, false, kNone};
    default: break;
  }
  if (op >= 0x70 && op <= 0x7F) return {true, false, kByte};
  switch (op) {
    case 0x80: case 0x82: case 0x83: return {true, true, kByte};
    case 0x81: return {true, true, kFull};
    default: break;
  }
  if (op >= 0x84 && op <= 0x8F) return {true, true, kNone};
  if (op >= 0x90 && op <= 0x99) return {true, false, kNone};
  if (op == 0x9A) return {true, false, kFarPointer};
  if (op >= 0x9B && op <= 0x9F) return {true, false, kNone};
  if (op >= 0xA0 && op <= 0xA3) return {true, false, kOffset};
  if (op >= 0xA4 && op <= 0xA7) return {true, false, kNone};
  if (op == 0xA8) return {true, false, kByte};
  if (op == 0xA9) return {true, false, kFull};
  if (op >= 0xAA && op <= 0xAF) return {true, false, kNone};
  if (op >= 0xB0 && op <= 0xB7) return {true, false, kByte};
  if (op >= 0xB8 && op <= 0xBF) return {true, false, kFull};
  switch (op) {
    case 0xC0: case 0xC1: return {true, true, kByte};
    case 0xC2: case 0xCA: return {true, false, kWord16};
    case 0xC3: case 0xCB: case 0xC9: case 0xCC: case 0xCE: case 0xCF: return {true, false, kNone};
    case 0xC4: case 0xC5: return {true, true, kNone};
    case 0xC6: return {true, true, kByte};
    case 0xC7: return {true, true, kFull};
    case 0xC8: return {true, false, kEnter};
    case 0xCD: return {true, false, kByte};
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: return {true, true, kNone};
    case 0xD4: case 0xD5: return {true, false, kByte};
    case 0xD6: case 0xD7: return {true, false, kNone};
    default: break;
  }
  if (op >= 0xD8 && op <= 0xDF) return {true, true, kNone};  // x87
  if (op >= 0xE0 && op <= 0xE7) return {true, false, kByte};  // loop, jcxz, in, out
  switch (op) {
    case 0xE8: case 0xE9: return {true, false, kFull};
    case 0xEA: return {true, false, kFarPointer};
    case 0xEB: return {true, false, kByte};
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return {true, false, kNone};
    case 0xF1: case 0xF4: case 0xF5: return {true, false, kNone};
    case 0xF6: case 0xF7: return {true, true, kGroup3};
    case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD: return {true, false, kNone};
    case 0xFE: case 0xFF: return {true, true, kNone};
    // Only 0x64 to 0x67, 0xF0, 0xF2 and 0xF3 get here, prefixes that Decode has already consumed.
    default: return {false, false, kNone};
  }
}

// The two-byte map (0x0F xx) as far as code of the title's time uses it: system, SSE, MMX,
// conditional moves and sets, bit and string-of-bits operations. The three-byte maps are not.
Form TwoByteForm(uint8_t op) {
  switch (op) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x0D: return {true, true, kNone};
    case 0x06: case 0x08: case 0x09: case 0x0B: case 0x0E: return {true, false, kNone};
    case 0x0F: return {true, true, kByte};  // 3DNow!: the suffix byte
    default: break;
  }
  if (op >= 0x10 && op <= 0x17) return {true, true, kNone};
  if (op >= 0x18 && op <= 0x1F) return {true, true, kNone};
  if (op >= 0x20 && op <= 0x23) return {true, true, kNone};
  if (op >= 0x28 && op <= 0x2F) return {true, true, kNone};
  if (op >= 0x30 && op <= 0x35) return {true, false, kNone};
  if (op >= 0x40 && op <= 0x4F) return {true, true, kNone};
  if (op >= 0x50 && op <= 0x6F) return {true, true, kNone};
  if (op >= 0x70 && op <= 0x73) return {true, true, kByte};
  if (op >= 0x74 && op <= 0x76) return {true, true, kNone};
  if (op == 0x77) return {true, false, kNone};
  if (op >= 0x7E && op <= 0x7F) return {true, true, kNone};
  if (op >= 0x80 && op <= 0x8F) return {true, false, kFull};  // jcc rel32
  if (op >= 0x90 && op <= 0x9F) return {true, true, kNone};
  switch (op) {
    case 0xA0: case 0xA1: case 0xA2: case 0xA8: case 0xA9: case 0xAA: return {true, false, kNone};
    case 0xA3: case 0xA5: case 0xAB: case 0xAD: case 0xAE: case 0xAF: return {true, true, kNone};
    case 0xA4: case 0xAC: case 0xBA: return {true, true, kByte};
    default: break;
  }
  if (op >= 0xB0 && op <= 0xB9) return {true, true, kNone};
  if (op >= 0xBB && op <= 0xC1) return {true, true, kNone};
  switch (op) {
    case 0xC2: case 0xC4: case 0xC5: case 0xC6: return {true, true, kByte};
    case 0xC3: case 0xC7: return {true, true, kNone};
    default: break;
  }
  if (op >= 0xC8 && op <= 0xCF) return {true, false, kNone};  // bswap
  if (op >= 0xD0 && op <= 0xFE) return {true, true, kNone};
  // Includes 0x38 and 0x3A, the escapes to the three-byte maps, whose length cannot be told from
  // this byte alone.
  return {false, false, kNone};
}

bool IsPrefix(uint8_t b) {
  switch (b) {
    case 0xF0: case 0xF2: case 0xF3: case 0x2E: case 0x36: case 0x3E: case 0x26: case 0x64: case 0x65:
    case 0x66: case 0x67: return true;
    default: return false;
  }
}

// Builds the value byte by byte, so p needs no alignment: 78 56 34 12 gives 0x12345678. Size 0
// reads nothing and gives 0; a size above 4 would shift past the width of v.
uint32_t ReadLittle(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

}  // namespace

bool Instruction::HasAbsoluteOperand() const {
  // These opcodes have no ModRM byte, so they must be tested before hasModrm.
  if (opcode >= 0xA0 && opcode <= 0xA3) return !addressSize16;
  if (!hasModrm || addressSize16) return false;
  if (Mod() == 0 && Rm() == 5) return true;
  // [disp32] written through a SIB byte with neither base nor index.
  return hasSib && Mod() == 0 && (sib & 7) == 5 && ((sib >> 3) & 7) == 4;
}

bool Instruction::HasTableOperand() const {
  // Only the index differs from the SIB case above: SIB 0x85 with Mod 0 is [disp32 + eax * 4].
  // Under Mod 1 or 2, base 5 means ebp and the address is no longer fixed.
  return hasModrm && !addressSize16 && hasSib && Mod() == 0 && (sib & 7) == 5 && ((sib >> 3) & 7) != 4;
}

// Consumes the bytes in encoding order, with at as the count taken so far, and checks against
// limit before each read. The result is built in a local and copied to *out only on success.
bool Decode(const uint8_t* bytes, size_t available, uint32_t address, Instruction* out) {
  Instruction in;
  in.address = address;
  const size_t limit = std::min<size_t>(available, kMaxInstructionLength);
  size_t at = 0;
  while (at < limit && IsPrefix(bytes[at])) {
    const uint8_t b = bytes[at++];
    // Prefixes may come in any order and repeat; the last repeat or segment byte wins, and a lock
    // prefix shows up only in prefixCount.
    if (b == 0x66) in.operandSize16 = true;
    else if (b == 0x67) in.addressSize16 = true;
    else if (b == 0xF2 || b == 0xF3) in.repeat = b;
    else if (b != 0xF0) in.segment = b;
  }
  in.prefixCount = uint8_t(at);
  if (at >= limit) return false;
  Form form;
  uint8_t op = bytes[at++];
  if (op == 0x0F) {
    if (at >= limit) return false;
    const uint8_t second = bytes[at++];
    in.opcode = uint16_t(0x0F00 | second);
    form = TwoByteForm(second);
  } else {
    in.opcode = op;
    form = OneByteForm(op);
  }
  if (!form.known) return false;

  if (form.modrm) {
    if (at >= limit) return false;
    in.hasModrm = true;
    in.modrm = bytes[at++];
    const uint8_t mod = in.Mod(), rm = in.Rm();
    if (mod != 3) {
      if (in.addressSize16) {
        if (mod == 1) in.displacementSize = 1;
        else if (mod == 2 || (mod == 0 && rm == 6)) in.displacementSize = 2;
      } else {
        if (rm == 4) {
          if (at >= limit) return false;
          in.hasSib = true;
          in.sib = bytes[at++];
          // Base 5 under Mod 0 means a disp32 in place of ebp. Under Mod 1 or 2 it is ebp itself,
          // and the lines below set the size.
          if (mod == 0 && (in.sib & 7) == 5) in.displacementSize = 4;
        }
        if (mod == 1) in.displacementSize = 1;
        else if (mod == 2 || (mod == 0 && rm == 5)) in.displacementSize = 4;
      }
    }
    if (at + in.displacementSize > limit) return false;
    const uint32_t raw = ReadLittle(bytes + at, in.displacementSize);
    // Sign-extends by size, so a one-byte 0xFC becomes -4. Without a displacement raw is 0 and so
    // is the result.
    in.displacement = in.displacementSize == 1   ? int32_t(int8_t(raw))
                      : in.displacementSize == 2 ? int32_t(int16_t(raw))
                                                 : int32_t(raw);
    at += in.displacementSize;
  }

  int immSize = 0;
  switch (form.imm) {
    case kNone: break;
    case kByte: immSize = 1; break;
    case kWord16: immSize = 2; break;
    case kFull: immSize = in.operandSize16 ? 2 : 4; break;
    case kEnter: immSize = 3; break;
    case kFarPointer: immSize = in.operandSize16 ? 4 : 6; break;
    case kOffset: immSize = in.addressSize16 ? 2 : 4; break;
    // Reg picks the operation within F6/F7. F7 with Reg 0 takes four bytes, or two under 0x66;
    // with Reg 3 (neg) it takes none, and reading some would swallow the start of the next
    // instruction.
    case kGroup3: immSize = in.Reg() <= 1 ? (in.opcode == 0xF6 ? 1 : (in.operandSize16 ? 2 : 4)) : 0; break;
  }
  // Relative branches: their operand is a displacement whatever the operand-size prefix says
  // (a 16-bit one would wrap eip, which no code of the title does).
  if ((in.opcode == 0xE8 || in.opcode == 0xE9 || (in.opcode >= 0x0F80 && in.opcode <= 0x0F8F)) && in.operandSize16)
    return false;
  if (at + immSize > limit) return false;
  if (form.imm == kOffset) {
    // The moffs forms keep their address as the displacement, as [disp32] operands do.
    in.displacementSize = uint8_t(immSize);
    in.displacement = int32_t(ReadLittle(bytes + at, immSize));
  } else if (immSize) {
    // This can be less than the bytes consumed: enter keeps the first two of its three, and a far
    // pointer drops its two-byte selector, 6 - 2 = 4. at still moves on by the whole immSize
    // below.
    in.immediateSize = uint8_t(form.imm == kEnter ? 2 : (form.imm == kFarPointer ? immSize - 2 : immSize));
    const uint32_t raw = ReadLittle(bytes + at, in.immediateSize);
    // One-byte values are widened with their sign whatever the opcode, so int 0x80 holds
    // 0xFFFFFF80 here. Short branches rely on this to go backward.
    in.immediate = in.immediateSize == 1 ? uint32_t(int32_t(int8_t(raw))) : raw;
  }
  at += immSize;
  in.length = uint8_t(at);

  // Relative targets count from the end of the instruction, and unsigned wraparound makes backward
  // ones work: E8 FB FF FF FF at 0x1000 has next 0x1005, and adding 0xFFFFFFFB gives 0x1000.
  const uint32_t next = address + uint32_t(at);
  const uint16_t o = in.opcode;
  if (o == 0xE8) {
    in.flow = Flow::kCall;
    in.target = next + in.immediate;
  } else if (o == 0xE9 || o == 0xEB) {
    in.flow = Flow::kJump;
    in.target = next + in.immediate;
  } else if ((o >= 0x70 && o <= 0x7F) || (o >= 0xE0 && o <= 0xE3) || (o >= 0x0F80 && o <= 0x0F8F)) {
    in.flow = Flow::kConditional;
    in.target = next + in.immediate;
  } else if (o == 0xC3 || o == 0xC2 || o == 0xCB || o == 0xCA || o == 0xCF) {
    in.flow = Flow::kReturn;
  } else if (o == 0xFF && (in.Reg() == 4 || in.Reg() == 5)) {
    in.flow = Flow::kIndirectJump;
  } else if (o == 0xFF && (in.Reg() == 2 || in.Reg() == 3)) {
    // A call through a register or memory; unlike the E8 form it leaves target at 0.
    in.flow = Flow::kCall;
  } else if (o == 0xCC || o == 0xF4 || o == 0x0F0B || o == 0xEA) {
    in.flow = Flow::kStop;
  } else if ((o == 0xFE && in.Reg() > 1) || (o == 0xFF && in.Reg() == 7)) {
    return false;  // no such instruction
  }
  *out = in;
  return true;
}

// Explores depth first: it follows one path to its end, then takes a branch target left in
// pending. Call targets are not queued, so callees stay out of the result.
Walk WalkRoutine(uint32_t entry, const WalkLimits& limits) {
  Walk w;
  auto inCode = [&](uint32_t a) { return a >= limits.codeBegin && a < limits.codeEnd; };
  // a - entry is unsigned, so an address below the entry wraps to a huge distance: 0x1FF0 against
  // entry 0x2000 gives 0xFFFFFFF0. The entry is exempt from otherRoutineAt, or a loop back to it
  // would look like a tail call.
  auto inRoutine = [&](uint32_t a) {
    return inCode(a) && a - entry < limits.span && !(a != entry && limits.otherRoutineAt && limits.otherRoutineAt(a));
  };
  if (!inCode(entry)) return w;
  // Keyed by start address, which sorts the result and stops loops. Two paths that enter the same
  // bytes at different offsets still yield overlapping instructions.
  std::map<uint32_t, Instruction> seen;
  std::vector<uint32_t> pending{entry};
  bool failed = false;
  while (!pending.empty()) {
    uint32_t at = pending.back();
    pending.pop_back();
    while (!seen.count(at)) {
      if (seen.size() >= limits.maxInstructions) {
        w.tooLong = true;
        failed = true;
        pending.clear();
        break;
      }
      uint8_t bytes[kMaxInstructionLength] = {};
      // at is inside the code here, because entry, the queued targets and next were each tested,
      // so the subtraction cannot wrap.
      const size_t available = std::min<size_t>(kMaxInstructionLength, limits.codeEnd - at);
      Instruction in;
      if (!memory::CopyFromGuest(bytes, at, available) || !Decode(bytes, available, at, &in)) {
        // Keeps the first failure only. The paths still pending are walked, unlike at the
        // instruction limit, which drops them.
        if (!failed) w.failedAt = at;
        failed = true;
        break;
      }
      seen.emplace(at, in);
      if (in.flow == Flow::kConditional || in.flow == Flow::kJump) {
        // A jump out of the routine (a tail call) is not followed.
        if (inRoutine(in.target) && !seen.count(in.target)) pending.push_back(in.target);
      }
      if (in.flow == Flow::kJump || in.flow == Flow::kReturn || in.flow == Flow::kIndirectJump ||
          in.flow == Flow::kStop)
        break;
      const uint32_t next = at + in.length;
      if (!inRoutine(next)) break;  // ran into the next routine, or out of the code
      at = next;
    }
  }
  w.instructions.reserve(seen.size());
  for (auto& [address, in] : seen) w.instructions.push_back(in);
  // An indirect jump counts as a proper end, so complete does not promise that its destinations
  // were seen.
  w.complete = !failed;
  return w;
}

uint32_t RoutineCode(uint32_t entry, const WalkLimits& limits) {
  auto inCode = [&](uint32_t a) { return a >= limits.codeBegin && a < limits.codeEnd; };
  uint32_t at = entry;
  // The count also ends a ring of jumps that lead to each other.
  for (int jumps = 0; jumps < kMostEntryJumps && inCode(at); ++jumps) {
    uint8_t bytes[kMaxInstructionLength] = {};
    const size_t available = std::min<size_t>(kMaxInstructionLength, limits.codeEnd - at);
    Instruction in;
    if (!memory::CopyFromGuest(bytes, at, available) || !Decode(bytes, available, at, &in)) break;
    if ((in.opcode != 0xE9 && in.opcode != 0xEB) || in.prefixCount || !inCode(in.target)) break;
    // The distance is measured from the current jump, not from entry. A target below it wraps to a
    // large value and counts as outside the span: 0x5000 to 0x4000 is 0xFFFFF000.
    if (in.target - at < limits.span || (limits.otherRoutineAt && limits.otherRoutineAt(in.target))) break;
    at = in.target;
  }
  return at;
}

}  // namespace x86
