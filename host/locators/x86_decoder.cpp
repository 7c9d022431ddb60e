#include "host/locators/x86_decoder.h"

#include <Zydis/Zydis.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <set>


namespace x86 {
namespace {

const ZydisDecoder& Decoder() {
  static const ZydisDecoder decoder = [] {
    ZydisDecoder d;
    ZydisDecoderInit(&d, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    return d;
  }();
  return decoder;
}

// The 32-bit general register that holds a general register of any width, or kNoRegister.
uint8_t GeneralRegister(ZydisRegister r) {
  switch (ZydisRegisterGetClass(r)) {
    case ZYDIS_REGCLASS_GPR8:
    case ZYDIS_REGCLASS_GPR16:
    case ZYDIS_REGCLASS_GPR32: {
      const ZydisRegister whole = ZydisRegisterGetLargestEnclosing(ZYDIS_MACHINE_MODE_LEGACY_32, r);
      const ZyanI8 id = ZydisRegisterGetId(whole);
      return id >= 0 && id < 8 ? uint8_t(id) : uint8_t(kNoRegister);
    }
    default: return kNoRegister;
  }
}

bool FloatElement(ZydisElementType t) {
  return t == ZYDIS_ELEMENT_TYPE_FLOAT16 || t == ZYDIS_ELEMENT_TYPE_FLOAT32 || t == ZYDIS_ELEMENT_TYPE_FLOAT64 ||
         t == ZYDIS_ELEMENT_TYPE_FLOAT80;
}

uint8_t AccessOf(ZydisOperandActions a) {
  uint8_t out = 0;
  if (a & ZYDIS_OPERAND_ACTION_READ) out |= kRead;
  if (a & ZYDIS_OPERAND_ACTION_WRITE) out |= kWrite;
  if (a & ZYDIS_OPERAND_ACTION_CONDREAD) out |= kConditionalRead;
  if (a & ZYDIS_OPERAND_ACTION_CONDWRITE) out |= kConditionalWrite;
  return out;
}

// How many registers an x87 instruction adds to its stack and takes off it: the decoder names
// the registers each reads and writes, not the stack's top moving. (A state restored or the unit
// reset leaves nothing of the stack before: eight taken off.)
void X87StackMoves(ZydisMnemonic m, uint8_t* pushes, uint8_t* pops) {
  *pushes = *pops = 0;
  switch (m) {
    case ZYDIS_MNEMONIC_FLD: case ZYDIS_MNEMONIC_FILD: case ZYDIS_MNEMONIC_FBLD: case ZYDIS_MNEMONIC_FLD1:
    case ZYDIS_MNEMONIC_FLDZ: case ZYDIS_MNEMONIC_FLDPI: case ZYDIS_MNEMONIC_FLDL2E: case ZYDIS_MNEMONIC_FLDL2T:
    case ZYDIS_MNEMONIC_FLDLG2: case ZYDIS_MNEMONIC_FLDLN2: case ZYDIS_MNEMONIC_FPTAN: case ZYDIS_MNEMONIC_FSINCOS:
    case ZYDIS_MNEMONIC_FXTRACT: case ZYDIS_MNEMONIC_FDECSTP:
      *pushes = 1;
      break;
    case ZYDIS_MNEMONIC_FSTP: case ZYDIS_MNEMONIC_FISTP: case ZYDIS_MNEMONIC_FISTTP: case ZYDIS_MNEMONIC_FBSTP:
    case ZYDIS_MNEMONIC_FSTPNCE: case ZYDIS_MNEMONIC_FADDP: case ZYDIS_MNEMONIC_FSUBP: case ZYDIS_MNEMONIC_FSUBRP:
    case ZYDIS_MNEMONIC_FMULP: case ZYDIS_MNEMONIC_FDIVP: case ZYDIS_MNEMONIC_FDIVRP: case ZYDIS_MNEMONIC_FCOMP:
    case ZYDIS_MNEMONIC_FICOMP: case ZYDIS_MNEMONIC_FUCOMP: case ZYDIS_MNEMONIC_FCOMIP: case ZYDIS_MNEMONIC_FUCOMIP:
    case ZYDIS_MNEMONIC_FFREEP: case ZYDIS_MNEMONIC_FYL2X: case ZYDIS_MNEMONIC_FYL2XP1: case ZYDIS_MNEMONIC_FPATAN:
    case ZYDIS_MNEMONIC_FINCSTP:
      *pops = 1;
      break;
    case ZYDIS_MNEMONIC_FCOMPP: case ZYDIS_MNEMONIC_FUCOMPP: *pops = 2; break;
    case ZYDIS_MNEMONIC_FNINIT: case ZYDIS_MNEMONIC_FNSAVE: case ZYDIS_MNEMONIC_FRSTOR: case ZYDIS_MNEMONIC_FXRSTOR:
    case ZYDIS_MNEMONIC_FLDENV: case ZYDIS_MNEMONIC_FEMMS: case ZYDIS_MNEMONIC_EMMS:
      *pops = 8;
      break;
    default: break;
  }
}

bool SseUnit(ZydisISAExt e) {
  return e == ZYDIS_ISA_EXT_SSE || e == ZYDIS_ISA_EXT_SSE2 || e == ZYDIS_ISA_EXT_SSE3 || e == ZYDIS_ISA_EXT_SSSE3 ||
         e == ZYDIS_ISA_EXT_SSE4 || e == ZYDIS_ISA_EXT_SSE4A;
}

// What a step of the SSE units does with its registers' low floats, by its mnemonic.
SseStep SseStepOf(ZydisMnemonic m, uint8_t xmmWritten, bool readsXmm) {
  switch (m) {
    case ZYDIS_MNEMONIC_MOVSS: case ZYDIS_MNEMONIC_MOVSD: case ZYDIS_MNEMONIC_MOVAPS: case ZYDIS_MNEMONIC_MOVUPS:
    case ZYDIS_MNEMONIC_MOVAPD: case ZYDIS_MNEMONIC_MOVUPD: case ZYDIS_MNEMONIC_MOVD:
      return SseStep::kMove;
    case ZYDIS_MNEMONIC_ADDSS: case ZYDIS_MNEMONIC_SUBSS: case ZYDIS_MNEMONIC_MULSS: case ZYDIS_MNEMONIC_DIVSS:
    case ZYDIS_MNEMONIC_MINSS: case ZYDIS_MNEMONIC_MAXSS: case ZYDIS_MNEMONIC_ADDSD: case ZYDIS_MNEMONIC_SUBSD:
    case ZYDIS_MNEMONIC_MULSD: case ZYDIS_MNEMONIC_DIVSD: case ZYDIS_MNEMONIC_MINSD: case ZYDIS_MNEMONIC_MAXSD:
      return SseStep::kArithmetic;
    case ZYDIS_MNEMONIC_COMISS: case ZYDIS_MNEMONIC_UCOMISS: case ZYDIS_MNEMONIC_COMISD: case ZYDIS_MNEMONIC_UCOMISD:
      return SseStep::kCompare;
    case ZYDIS_MNEMONIC_CMPSS: case ZYDIS_MNEMONIC_CMPSD: return SseStep::kMask;
    case ZYDIS_MNEMONIC_CVTSS2SD: case ZYDIS_MNEMONIC_CVTSD2SS: return SseStep::kConversion;
    case ZYDIS_MNEMONIC_CVTSI2SS: case ZYDIS_MNEMONIC_CVTSI2SD: return SseStep::kFromWhole;
    case ZYDIS_MNEMONIC_CVTTSS2SI: case ZYDIS_MNEMONIC_CVTSS2SI: case ZYDIS_MNEMONIC_CVTTSD2SI:
    case ZYDIS_MNEMONIC_CVTSD2SI:
      return SseStep::kToWhole;
    case ZYDIS_MNEMONIC_XORPS: case ZYDIS_MNEMONIC_ANDPS: case ZYDIS_MNEMONIC_ANDNPS: case ZYDIS_MNEMONIC_ORPS:
    case ZYDIS_MNEMONIC_XORPD: case ZYDIS_MNEMONIC_ANDPD: case ZYDIS_MNEMONIC_ANDNPD: case ZYDIS_MNEMONIC_ORPD:
      return SseStep::kBitwise;
    default: return xmmWritten || readsXmm ? SseStep::kOther : SseStep::kNone;
  }
}

Flow FlowOf(const ZydisDecodedInstruction& zi, const Instruction& in, bool relative) {
  switch (zi.mnemonic) {
    case ZYDIS_MNEMONIC_INT3: case ZYDIS_MNEMONIC_HLT: case ZYDIS_MNEMONIC_UD0: case ZYDIS_MNEMONIC_UD1:
    case ZYDIS_MNEMONIC_UD2:
      return Flow::kStop;
    case ZYDIS_MNEMONIC_IRET: case ZYDIS_MNEMONIC_IRETD: return Flow::kReturn;
    default: break;
  }
  switch (zi.meta.category) {
    case ZYDIS_CATEGORY_CALL: return Flow::kCall;
    case ZYDIS_CATEGORY_COND_BR: return Flow::kConditional;
    case ZYDIS_CATEGORY_RET: return Flow::kReturn;
    case ZYDIS_CATEGORY_UNCOND_BR:
      if (relative) return Flow::kJump;
      // A far jump to a pointer written in it leaves the title's code.
      return in.opcode == 0xEA ? Flow::kStop : Flow::kIndirectJump;
    default: return Flow::kNext;
  }
}

}  // namespace

bool Instruction::HasAbsoluteOperand() const {
  const Operand* m = Memory();
  return m && !addressSize16 && m->Absolute();
}

bool Instruction::HasTableOperand() const {
  const Operand* m = Memory();
  return m && !addressSize16 && m->base == kNoRegister && m->index != kNoRegister;
}

bool Instruction::ExclusiveOr() const { return mnemonic == ZYDIS_MNEMONIC_XORPS || mnemonic == ZYDIS_MNEMONIC_XORPD; }

bool Instruction::ClearsItself() const {
  const Operand* a = Shown(0);
  const Operand* b = Shown(1);
  return ExclusiveOr() && a && b && a->kind == Operand::Kind::kXmm && b->kind == Operand::Kind::kXmm && a->reg == b->reg;
}

bool Instruction::TakesDestination() const {
  const Operand* a = Shown(0);
  if (!a || a->kind != Operand::Kind::kXmm) return false;
  switch (sse) {
    case SseStep::kArithmetic:
    case SseStep::kCompare:
    case SseStep::kMask: return true;
    case SseStep::kBitwise: return !ClearsItself();
    case SseStep::kOther:
      switch (mnemonic) {
        case ZYDIS_MNEMONIC_SQRTSS: case ZYDIS_MNEMONIC_SQRTSD: case ZYDIS_MNEMONIC_RCPSS: case ZYDIS_MNEMONIC_RSQRTSS:
          return false;
        default: return a->Reads();
      }
    default: return false;
  }
}

const Operand* Instruction::Memory() const {
  for (int k = 0; k < operandCount; ++k)
    if (operands[k].shown && (operands[k].kind == Operand::Kind::kMemory || operands[k].kind == Operand::Kind::kAddress))
      return &operands[k];
  return nullptr;
}

const Operand* Instruction::Shown(int n) const {
  for (int k = 0; k < operandCount; ++k)
    if (operands[k].shown && n-- == 0) return &operands[k];
  return nullptr;
}

bool Instruction::WritesMemory() const {
  for (int k = 0; k < operandCount; ++k)
    if (operands[k].kind == Operand::Kind::kMemory && operands[k].Writes()) return true;
  return false;
}

bool Decode(const uint8_t* bytes, size_t available, uint32_t address, Instruction* out) {
  ZydisDecodedInstruction zi;
  ZydisDecodedOperand zo[ZYDIS_MAX_OPERAND_COUNT];
  const size_t length = std::min<size_t>(available, kMaxInstructionLength);
  if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&Decoder(), bytes, length, &zi, zo))) return false;

  // Made in place: the instruction is large, and decoded for every one a walk reads.
  Instruction& in = *::new (out) Instruction();
  in.address = address;
  in.length = zi.length;
  in.mnemonic = uint16_t(zi.mnemonic);
  in.prefixCount = zi.raw.prefix_count;
  in.operandSize16 = (zi.attributes & ZYDIS_ATTRIB_HAS_OPERANDSIZE) != 0;
  in.addressSize16 = (zi.attributes & ZYDIS_ATTRIB_HAS_ADDRESSSIZE) != 0;
  for (int k = 0; k < zi.raw.prefix_count; ++k) {
    const uint8_t b = zi.raw.prefixes[k].value;
    if (b == 0xF2 || b == 0xF3) in.repeat = b;
    else if (b == 0x2E || b == 0x36 || b == 0x3E || b == 0x26 || b == 0x64 || b == 0x65) in.segment = b;
  }
  switch (zi.opcode_map) {
    case ZYDIS_OPCODE_MAP_DEFAULT: in.opcode = zi.opcode; break;
    case ZYDIS_OPCODE_MAP_0F: in.opcode = 0x0F00u | zi.opcode; break;
    case ZYDIS_OPCODE_MAP_0F38: in.opcode = 0x0F3800u | zi.opcode; break;
    case ZYDIS_OPCODE_MAP_0F3A: in.opcode = 0x0F3A00u | zi.opcode; break;
    case ZYDIS_OPCODE_MAP_0F0F: in.opcode = 0x0F0F; break;  // 3DNow!: its suffix byte names the operation
    default: in.opcode = 0xFF0000u | zi.opcode; break;      // maps only a VEX, EVEX or XOP prefix reaches
  }
  in.hasModrm = (zi.attributes & ZYDIS_ATTRIB_HAS_MODRM) != 0;
  if (in.hasModrm) in.modrm = uint8_t(zi.raw.modrm.mod << 6 | (zi.raw.modrm.reg & 7) << 3 | (zi.raw.modrm.rm & 7));
  in.hasSib = (zi.attributes & ZYDIS_ATTRIB_HAS_SIB) != 0;
  if (in.hasSib) in.sib = uint8_t(zi.raw.sib.scale << 6 | (zi.raw.sib.index & 7) << 3 | (zi.raw.sib.base & 7));
  in.displacementSize = uint8_t(zi.raw.disp.size / 8);
  in.displacement = int32_t(uint32_t(uint64_t(zi.raw.disp.value)));
  in.immediateSize = uint8_t(zi.raw.imm[0].size / 8);
  in.immediate = uint32_t(zi.raw.imm[0].value.u);
  in.x87 = zi.meta.isa_ext == ZYDIS_ISA_EXT_X87;
  in.conditionalMove = zi.meta.category == ZYDIS_CATEGORY_CMOV || zi.meta.category == ZYDIS_CATEGORY_FCMOV;
  in.writesFlags = zi.cpu_flags && (zi.cpu_flags->modified | zi.cpu_flags->set_0 | zi.cpu_flags->set_1 |
                                    zi.cpu_flags->undefined) != 0;

  bool relative = false;
  in.operandCount = uint8_t(std::min<int>(zi.operand_count, kMaxOperands));
  for (int k = 0; k < in.operandCount; ++k) {
    const ZydisDecodedOperand& z = zo[k];
    Operand& o = in.operands[k];
    o.access = AccessOf(z.actions);
    o.shown = z.visibility != ZYDIS_OPERAND_VISIBILITY_HIDDEN;
    o.bits = z.size;
    o.floating = FloatElement(z.element_type);
    switch (z.type) {
      case ZYDIS_OPERAND_TYPE_REGISTER:
        if (const uint8_t r = GeneralRegister(z.reg.value); r != kNoRegister) {
          o.kind = Operand::Kind::kGeneral;
          o.reg = r;
          o.highByte = z.reg.value == ZYDIS_REGISTER_AH || z.reg.value == ZYDIS_REGISTER_CH ||
                       z.reg.value == ZYDIS_REGISTER_DH || z.reg.value == ZYDIS_REGISTER_BH;
          if (o.Reads()) in.generalRead |= uint8_t(1u << r);
          if (o.Writes()) in.generalWritten |= uint8_t(1u << r);
        } else if (ZydisRegisterGetClass(z.reg.value) == ZYDIS_REGCLASS_X87) {
          o.kind = Operand::Kind::kX87;
          o.reg = uint8_t(ZydisRegisterGetId(z.reg.value));
          if (o.Reads()) in.x87Read |= uint8_t(1u << o.reg);
          if (o.Writes()) in.x87Written |= uint8_t(1u << o.reg);
        } else if (ZydisRegisterGetClass(z.reg.value) == ZYDIS_REGCLASS_XMM) {
          o.kind = Operand::Kind::kXmm;
          o.reg = uint8_t(ZydisRegisterGetId(z.reg.value) & 7);
          if (o.Reads()) in.xmmRead |= uint8_t(1u << o.reg);
          if (o.Writes()) in.xmmWritten |= uint8_t(1u << o.reg);
        } else {
          o.kind = Operand::Kind::kOtherRegister;
          // A wider register of the vector units holds an SSE register in its low bytes.
          const ZydisRegisterClass wide = ZydisRegisterGetClass(z.reg.value);
          if (wide == ZYDIS_REGCLASS_YMM || wide == ZYDIS_REGCLASS_ZMM) {
            const uint8_t bit = uint8_t(1u << (ZydisRegisterGetId(z.reg.value) & 7));
            if (o.Reads()) in.xmmRead |= bit;
            if (o.Writes()) in.xmmWritten |= bit;
          }
        }
        break;
      case ZYDIS_OPERAND_TYPE_MEMORY:
        o.kind = z.mem.type == ZYDIS_MEMOP_TYPE_MEM || z.mem.type == ZYDIS_MEMOP_TYPE_VSIB ? Operand::Kind::kMemory
                                                                                        : Operand::Kind::kAddress;
        o.base = GeneralRegister(z.mem.base);
        o.index = GeneralRegister(z.mem.index);
        o.scale = z.mem.scale;
        o.displacement = z.mem.disp.has_displacement ? int32_t(uint32_t(uint64_t(z.mem.disp.value))) : 0;
        o.segmentOverride = o.shown && in.segment != 0;
        for (uint8_t r : {o.base, o.index})
          if (r != kNoRegister) in.generalRead |= uint8_t(1u << r);
        break;
      case ZYDIS_OPERAND_TYPE_IMMEDIATE:
        o.kind = Operand::Kind::kImmediate;
        o.immediate = uint32_t(z.imm.value.u);
        relative = relative || z.imm.is_relative;
        if (z.imm.is_relative) in.target = address + zi.length + uint32_t(z.imm.value.u);
        break;
      case ZYDIS_OPERAND_TYPE_POINTER: o.kind = Operand::Kind::kFarPointer; break;
      default: break;
    }
  }
  if (in.x87) X87StackMoves(zi.mnemonic, &in.x87Pushes, &in.x87Pops);
  if (SseUnit(zi.meta.isa_ext)) in.sse = SseStepOf(zi.mnemonic, in.xmmWritten, in.xmmRead != 0);
  in.flow = FlowOf(zi, in, relative);
  // A relative branch of a 16-bit operand size cuts eip to 16 bits.
  return !(relative && zi.operand_width == 16);
}

// The register a read of a byte of a table at a fixed address goes through ([table + r], written with
// r as its base or as its index unscaled), or kNoRegister.
uint8_t ByteTableRegister(const Operand& m, uint8_t displacementSize) {
  if (m.kind != Operand::Kind::kMemory || m.bits != 8 || m.segmentOverride || displacementSize != 4) return kNoRegister;
  if (m.base == kNoRegister && m.index != kNoRegister && m.scale == 1) return m.index;
  if (m.base != kNoRegister && m.base != kEsp && m.base != kEbp && m.index == kNoRegister) return m.base;
  return kNoRegister;
}

namespace {

// The instructions a walk has decoded, in the order decoded, and their indices by address.
struct Decoded {
  std::vector<Instruction> instructions;
  std::map<uint32_t, uint32_t> at;
};

// The instruction that falls through into the one at `address` on some path, among those decoded.
const Instruction* FallingInto(const Decoded& seen, uint32_t address) {
  auto it = seen.at.lower_bound(address);
  if (it == seen.at.begin()) return nullptr;
  --it;
  const Instruction& before = seen.instructions[it->second];
  if (before.address + before.length != address) return nullptr;
  return before.flow == Flow::kNext || before.flow == Flow::kConditional ? &before : nullptr;
}

// A jump table: its address, the index register it is read through, and the number of its
// entries when the code before the jump bounds the index.
struct JumpTable {
  uint32_t address = 0;
  uint8_t index = kNoRegister;
  uint32_t entries = 0;  // 0: not bounded
};

bool TableRead(const Operand* m, JumpTable* t) {
  if (!m || m->kind != Operand::Kind::kMemory || m->base != kNoRegister || m->index == kNoRegister || m->scale != 4 ||
      m->segmentOverride)
    return false;
  t->address = uint32_t(m->displacement);
  t->index = m->index;
  return true;
}

// The bound the code before `from` puts on register r: the jump above (or above or equal) that
// leaves the path before it, after the compare of r with a number that sets its flags (n + 1 values
// for ja, n for jae), or an and of r with a mask of low bits (m + 1); 0 when there is none (r written
// between them, or another step setting the flags). `steps` counts the instructions looked back over.
uint32_t BoundBefore(const Decoded& seen, const Instruction* from, uint8_t r, int* steps) {
  constexpr int kLookBack = 12;
  bool aboveEqual = false, branch = false;
  for (const Instruction* b = from; (b = FallingInto(seen, b->address)) && ++*steps <= kLookBack;) {
    if (!branch) {
      if (b->mnemonic == ZYDIS_MNEMONIC_JNBE || b->mnemonic == ZYDIS_MNEMONIC_JNB) {
        branch = true;
        aboveEqual = b->mnemonic == ZYDIS_MNEMONIC_JNB;
        continue;
      }
      if (b->mnemonic == ZYDIS_MNEMONIC_AND) {
        const Operand* a = b->Shown(0);
        const Operand* mask = b->Shown(1);
        if (a && mask && a->kind == Operand::Kind::kGeneral && a->reg == r && a->bits == 32 &&
            mask->kind == Operand::Kind::kImmediate && mask->immediate < kMaxCases && (mask->immediate & (mask->immediate + 1)) == 0)
          return mask->immediate + 1;
        return 0;
      }
      if (b->Writes(r) || b->flow != Flow::kNext) return 0;
      continue;
    }
    if (b->mnemonic == ZYDIS_MNEMONIC_CMP) {
      const Operand* a = b->Shown(0);
      const Operand* n = b->Shown(1);
      if (a && n && a->kind == Operand::Kind::kGeneral && a->reg == r && a->bits == 32 &&
          n->kind == Operand::Kind::kImmediate && n->immediate < kMaxCases)
        return aboveEqual ? n->immediate : n->immediate + 1;
      return 0;
    }
    // Anything else that sets the flags between the compare and the jump leaves it unbounded.
    if (b->Writes(r) || b->flow != Flow::kNext || b->mnemonic != ZYDIS_MNEMONIC_MOV) return 0;
  }
  return 0;
}

// The jump table an indirect jump goes through (jmp [table + index * 4], or jmp reg after
// mov reg, [table + index * 4] in the code that falls into it), with the bound the code before
// it puts on the index (BoundBefore). An index loaded from a table of bytes just before
// (movzx index, byte [bytes + code]: a switch whose values select their cases through a byte each)
// is bounded by the greatest byte of that table's entries the code's own bound admits.
bool JumpTableOf(const Decoded& seen, const Instruction& jump, JumpTable* t, const WalkLimits& limits) {
  constexpr int kLookBack = 12;
  const Instruction* in = &jump;
  int steps = 0;
  if (!TableRead(jump.Memory(), t)) {
    const Operand* target = jump.Shown(0);
    if (!target || target->kind != Operand::Kind::kGeneral || target->bits != 32) return false;
    const uint8_t r = target->reg;
    for (;;) {
      in = FallingInto(seen, in->address);
      if (!in || ++steps > kLookBack) return false;
      if (!in->Writes(r)) continue;
      const Operand* to = in->Shown(0);
      if (in->mnemonic != ZYDIS_MNEMONIC_MOV || !to || to->kind != Operand::Kind::kGeneral || to->reg != r ||
          !TableRead(in->Memory(), t))
        return false;
      break;
    }
  }
  // The index read from a byte table in the code that falls into the read, perhaps through a copy
  // or a widening of the byte read (movzx index, al).
  const Instruction* load = in;
  uint8_t r = t->index;
  for (int k = steps; (load = FallingInto(seen, load->address)) && ++k <= kLookBack;) {
    if (!load->Writes(r)) {
      if (load->flow != Flow::kNext && load->flow != Flow::kConditional) break;
      continue;
    }
    const Operand* to = load->Shown(0);
    const Operand* from = load->Shown(1);
    if (!to || to->kind != Operand::Kind::kGeneral || to->reg != r || to->bits != 32 || !from) break;
    if (from->kind == Operand::Kind::kGeneral && !from->highByte &&
        ((load->mnemonic == ZYDIS_MNEMONIC_MOVZX && from->bits == 8) || (load->mnemonic == ZYDIS_MNEMONIC_MOV && from->bits == 32))) {
      r = from->reg;
      continue;
    }
    const Operand* m = load->Memory();
    const uint8_t code = m ? ByteTableRegister(*m, load->displacementSize) : uint8_t(kNoRegister);
    if (load->mnemonic != ZYDIS_MNEMONIC_MOVZX || code == kNoRegister) break;
    int codeSteps = k;
    const uint32_t values = BoundBefore(seen, load, code, &codeSteps);
    const uint32_t bytes = uint32_t(m->displacement);
    uint8_t most = 0;
    bool read = values > 0 && limits.constantAt && limits.constantAt(bytes) && limits.constantAt(bytes + values - 1);
    for (uint32_t v = 0; read && v < values; ++v) {
      uint8_t b = 0;
      read = limits.read && limits.read(&b, bytes + v, 1);
      most = std::max(most, b);
    }
    if (read) t->entries = uint32_t(most) + 1;
    return true;
  }
  t->entries = BoundBefore(seen, in, t->index, &steps);
  return true;
}

// The image's bytes at `at`, as the limits read them; false where they cannot be read.
bool ReadCode(const WalkLimits& limits, void* to, uint32_t at, uint64_t bytes) {
  return limits.read && limits.read(to, at, bytes);
}

// Whether kZeroRun zero bytes of the title's code begin at `at`.
bool ZeroRunAt(uint32_t at, const WalkLimits& limits) {
  if (limits.codeEnd - at < kZeroRun) return false;
  uint8_t run[kZeroRun];
  if (!ReadCode(limits, run, at, kZeroRun)) return false;
  return std::all_of(std::begin(run), std::end(run), [](uint8_t b) { return b == 0; });
}

}  // namespace

Walk WalkRoutine(uint32_t entry, const WalkLimits& limits) {
  Walk w;
  auto inCode = [&](uint32_t a) { return a >= limits.codeBegin && a < limits.codeEnd; };
  auto inRoutine = [&](uint32_t a) {
    return inCode(a) && a - entry < limits.span && !(a != entry && limits.otherRoutineAt && limits.otherRoutineAt(a));
  };
  if (!inCode(entry)) return w;
  Decoded seen;
  seen.instructions.reserve(256);
  std::vector<uint32_t> pending{entry};
  bool failed = false;
  auto fail = [&](uint32_t at) {
    if (!failed) w.failedAt = at;
    failed = true;
  };
  while (!pending.empty()) {
    uint32_t at = pending.back();
    pending.pop_back();
    while (!seen.at.count(at)) {
      if (seen.instructions.size() >= limits.maxInstructions) {
        w.tooLong = true;
        failed = true;
        pending.clear();
        break;
      }
      uint8_t bytes[kMaxInstructionLength] = {};
      const size_t available = std::min<size_t>(kMaxInstructionLength, limits.codeEnd - at);
      if (!ReadCode(limits, bytes, at, available)) {
        fail(at);
        break;
      }
      if (available >= 2 && bytes[0] == 0 && bytes[1] == 0 && ZeroRunAt(at, limits)) {
        if (!failed) w.zeroFilled = true;
        fail(at);
        break;
      }
      Instruction& in = seen.instructions.emplace_back();
      if (!Decode(bytes, available, at, &in)) {
        seen.instructions.pop_back();
        fail(at);
        break;
      }
      seen.at.emplace(at, uint32_t(seen.instructions.size() - 1));
      if (in.flow == Flow::kConditional || in.flow == Flow::kJump) {
        // A jump out of the routine (a tail call) is not followed.
        if (inRoutine(in.target) && !seen.at.count(in.target)) pending.push_back(in.target);
      }
      JumpTable table;
      if (in.flow == Flow::kIndirectJump && limits.constantAt && JumpTableOf(seen, in, &table, limits)) {
        std::vector<uint32_t> cases;
        const uint32_t most = table.entries ? table.entries : kMaxCases;
        for (uint32_t k = 0; k < most; ++k) {
          const uint32_t slot = table.address + 4 * k;
          uint32_t target = 0;
          if (slot < table.address || !limits.constantAt(slot) || !limits.constantAt(slot + 3) ||
              !ReadCode(limits, &target, slot, 4) || !inRoutine(target)) {
            // A table whose bound the code gives holds no entry outside the routine: what it holds
            // is not known, nor where the routine's code goes.
            if (table.entries) fail(at);
            break;
          }
          if (std::find(cases.begin(), cases.end(), target) == cases.end()) cases.push_back(target);
        }
        for (auto c = cases.rbegin(); c != cases.rend(); ++c)
          if (!seen.at.count(*c)) pending.push_back(*c);
        if (!cases.empty()) w.cases[at] = std::move(cases);
      }
      if (in.flow == Flow::kJump || in.flow == Flow::kReturn || in.flow == Flow::kIndirectJump ||
          in.flow == Flow::kStop)
        break;
      const uint32_t next = at + in.length;
      if (!inCode(next) || next - entry >= limits.span) {
        // The path goes on where the walk does not read: the routine is longer than it can tell.
        if (!failed) w.cut = inCode(next);
        fail(next);
        break;
      }
      if (!inRoutine(next)) break;  // ran into the next routine
      at = next;
    }
  }
  // Code read in address order (a straight run, branches only forward over what it has read) is
  // kept as it was read.
  bool inOrder = seen.at.size() == seen.instructions.size();
  uint32_t k = 0;
  for (auto it = seen.at.begin(); inOrder && it != seen.at.end(); ++it) inOrder = it->second == k++;
  if (inOrder) {
    for (size_t k = 1; k < seen.instructions.size(); ++k)
      if (seen.instructions[k - 1].address + seen.instructions[k - 1].length > seen.instructions[k].address)
        fail(seen.instructions[k].address);
    w.instructions = std::move(seen.instructions);
    w.complete = !failed;
    return w;
  }
  w.instructions.reserve(seen.instructions.size());
  for (const auto& [address, index] : seen.at) {
    // Two paths that read the same bytes as different instructions: the code is not what a walk
    // can read (a table entry that was no case, bytes of data between instructions).
    if (!w.instructions.empty() && w.instructions.back().address + w.instructions.back().length > address)
      fail(address);
    w.instructions.push_back(seen.instructions[index]);
  }
  w.complete = !failed;
  return w;
}

uint32_t RoutineCode(uint32_t entry, const WalkLimits& limits) {
  auto inCode = [&](uint32_t a) { return a >= limits.codeBegin && a < limits.codeEnd; };
  uint32_t at = entry;
  for (int jumps = 0; jumps < kMostEntryJumps && inCode(at); ++jumps) {
    uint8_t bytes[kMaxInstructionLength] = {};
    const size_t available = std::min<size_t>(kMaxInstructionLength, limits.codeEnd - at);
    Instruction in;
    if (!ReadCode(limits, bytes, at, available) || !Decode(bytes, available, at, &in)) break;
    if ((in.opcode != 0xE9 && in.opcode != 0xEB) || in.prefixCount || !inCode(in.target)) break;
    if (in.target - at < limits.span || (limits.otherRoutineAt && limits.otherRoutineAt(in.target))) break;
    at = in.target;
  }
  return at;
}

}  // namespace x86
