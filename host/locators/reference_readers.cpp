#include "host/locators/reference_readers.h"

#include <Zydis/Mnemonic.h>

#include <utility>

#include "host/locators/code_paths.h"

namespace guest::locators {

std::optional<uint32_t> ReferenceOf(const x86::Instruction& in, Reference kind) {
  const uint32_t o = in.opcode;
  const bool memory = in.hasModrm && !in.RegisterOperand();
  switch (kind) {
    case Reference::kPushedAddress:
      if (o == 0x68 && !in.operandSize16) return in.immediate;
      break;
    case Reference::kMovedAddress:
      if (o >= 0xB8 && o <= 0xBF && !in.operandSize16) return in.immediate;
      break;
    case Reference::kStoredAddress:
      if (o == 0xC7 && in.Reg() == 0 && memory && !in.operandSize16) return in.immediate;
      break;
    case Reference::kFloatRead:
      if ((o == 0xD8 || (o == 0xD9 && in.Reg() == 0)) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    case Reference::kDoubleRead:
      if ((o == 0xDC || (o == 0xDD && in.Reg() == 0)) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    case Reference::kSseFloatRead: {
      const bool scalar = in.repeat == 0xF3 && !in.operandSize16 &&
                          (o == 0x0F10 || o == 0x0F51 || o == 0x0F58 || o == 0x0F59 || o == 0x0F5A || o == 0x0F5C ||
                           o == 0x0F5D || o == 0x0F5E || o == 0x0F5F);
      const bool compare = in.repeat == 0 && !in.operandSize16 && (o == 0x0F2E || o == 0x0F2F);
      if ((scalar || compare) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    }
    case Reference::kWordRead:
      if (in.operandSize16) break;
      if ((o == 0x8B || o == 0xA1 || (o == 0xFF && in.Reg() == 6)) && in.HasAbsoluteOperand()) return in.OperandAddress();
      break;
    case Reference::kTableAddress:
      if (in.HasTableOperand()) return in.OperandAddress();
      break;
    case Reference::kIndexedAddress: {
      // [disp32 + base] or [disp32 + base + index * s], with neither register the stack pointer;
      // or the table form above
      if (in.HasTableOperand()) return in.OperandAddress();
      if (!memory || in.addressSize16 || in.Mod() != 2) break;
      const uint8_t base = in.hasSib ? uint8_t(in.sib & 7) : in.Rm();
      if (base == 4) break;
      return uint32_t(in.displacement);
    }
    case Reference::kCallArgument:
    case Reference::kCallArgumentWord:
    case Reference::kComparedNumber:
    case Reference::kStoredNumber:
    case Reference::kCallArgumentNumber:
    case Reference::kTestedField: break;
    case Reference::kDividedNumber: break;
    case Reference::kTestedWord: break;
  }
  return std::nullopt;
}

uint8_t StepUse(const x86::Instruction& in) {
  if (in.conditionalMove) return kCompared;  // a choice made by a compare's outcome
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FADD: case ZYDIS_MNEMONIC_FADDP: case ZYDIS_MNEMONIC_FIADD: case ZYDIS_MNEMONIC_ADDSS:
      return kAdded;
    case ZYDIS_MNEMONIC_FSUB: case ZYDIS_MNEMONIC_FSUBP: case ZYDIS_MNEMONIC_FSUBR: case ZYDIS_MNEMONIC_FSUBRP:
    case ZYDIS_MNEMONIC_FISUB: case ZYDIS_MNEMONIC_FISUBR: case ZYDIS_MNEMONIC_SUBSS:
      return kSubtracted;
    case ZYDIS_MNEMONIC_FMUL: case ZYDIS_MNEMONIC_FMULP: case ZYDIS_MNEMONIC_FIMUL: case ZYDIS_MNEMONIC_MULSS:
      return kMultiplied;
    case ZYDIS_MNEMONIC_FDIV: case ZYDIS_MNEMONIC_FDIVP: case ZYDIS_MNEMONIC_FDIVR: case ZYDIS_MNEMONIC_FDIVRP:
    case ZYDIS_MNEMONIC_FIDIV: case ZYDIS_MNEMONIC_FIDIVR: case ZYDIS_MNEMONIC_DIVSS:
      return kDivided;
    case ZYDIS_MNEMONIC_FCOM: case ZYDIS_MNEMONIC_FCOMP: case ZYDIS_MNEMONIC_FCOMPP: case ZYDIS_MNEMONIC_FUCOM:
    case ZYDIS_MNEMONIC_FUCOMP: case ZYDIS_MNEMONIC_FUCOMPP: case ZYDIS_MNEMONIC_FCOMI: case ZYDIS_MNEMONIC_FCOMIP:
    case ZYDIS_MNEMONIC_FUCOMI: case ZYDIS_MNEMONIC_FUCOMIP: case ZYDIS_MNEMONIC_FICOM: case ZYDIS_MNEMONIC_FICOMP:
    case ZYDIS_MNEMONIC_FTST: case ZYDIS_MNEMONIC_COMISS: case ZYDIS_MNEMONIC_UCOMISS:
      return kCompared;
    default: return 0;
  }
}

bool OntoTheStack(const x86::Operand& m, const x86::Machine& at) { return at.StackSlot(m).has_value(); }

uint8_t PartnerOf(Origin o) {
  switch (o) {
    case Origin::kWhole: return kByWholeNumber;
    case Origin::kFixed: return kByFixedWord;
    case Origin::kResult: return kByResult;
    case Origin::kArgument: return kByArgument;
    default: return 0;
  }
}

bool FixedWordOperand(const x86::Operand& m) {
  if (!m.IsMemory() || m.segmentOverride) return false;
  if (m.Absolute() || (m.base == x86::kNoRegister && m.index != x86::kNoRegister)) return true;
  return m.base != x86::kEsp && m.base != x86::kEbp && uint32_t(m.displacement) >= 0x10000 &&
         uint32_t(m.displacement) < 0x80000000u;
}

bool ArgumentWord(const x86::Operand& m, const x86::Machine& entryRelative) {
  const std::optional<int32_t> at = entryRelative.StackSlot(m);
  return at && *at >= 4;
}

StackRegister LoadedFrom(const x86::Operand& m, bool argument) {
  if (!m.floating) return {false, false, Origin::kWhole};
  return {false, false, FixedWordOperand(m) ? Origin::kFixed : argument ? Origin::kArgument : Origin::kOther};
}

namespace {

bool LoadsAConstant(const x86::Instruction& in) {
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FLD1: case ZYDIS_MNEMONIC_FLDZ: case ZYDIS_MNEMONIC_FLDPI: case ZYDIS_MNEMONIC_FLDL2E:
    case ZYDIS_MNEMONIC_FLDL2T: case ZYDIS_MNEMONIC_FLDLG2: case ZYDIS_MNEMONIC_FLDLN2: return true;
    default: return false;
  }
}

}  // namespace

bool KeepsTheRegisters(const x86::Instruction& in) {
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FABS: case ZYDIS_MNEMONIC_FXAM: case ZYDIS_MNEMONIC_FTST: case ZYDIS_MNEMONIC_FNOP:
    case ZYDIS_MNEMONIC_FNSTSW: case ZYDIS_MNEMONIC_FNSTCW: case ZYDIS_MNEMONIC_FLDCW: case ZYDIS_MNEMONIC_FWAIT:
      return true;
    default: return false;
  }
}

void StepX87(X87Registers& x, const x86::Instruction& in, const StackRegister& loaded) {
  const x86::Operand* a = in.Shown(0);
  const bool onRegister = a && a->kind == x86::Operand::Kind::kX87 && a->reg < 8;
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FLD:
    case ZYDIS_MNEMONIC_FILD:
    case ZYDIS_MNEMONIC_FBLD: x.Push(onRegister ? x.st[a->reg] : loaded); return;
    case ZYDIS_MNEMONIC_FXCH:
      if (onRegister) std::swap(x.st[0], x.st[a->reg]);
      return;
    case ZYDIS_MNEMONIC_FST:
    case ZYDIS_MNEMONIC_FSTP:
      if (onRegister) x.st[a->reg] = x.st[0];
      if (in.mnemonic == ZYDIS_MNEMONIC_FSTP) x.Pop();
      return;
    case ZYDIS_MNEMONIC_FCHS: x.st[0].negated = !x.st[0].negated; return;
    case ZYDIS_MNEMONIC_FFREE:
      if (onRegister) x.st[a->reg] = {};
      return;
    default: break;
  }
  if (KeepsTheRegisters(in)) return;
  for (int k = 0; k < in.x87Pushes; ++k) x.Push({false, false, LoadsAConstant(in) ? Origin::kOther : Origin::kResult});
  for (int k = 0; k < 8; ++k)
    if (in.x87Written >> k & 1) x.st[k] = {false, false, Origin::kResult};
  for (int k = 0; k < in.x87Pops && k < 8; ++k) x.Pop();
}

X87Registers OriginsBefore(const RoutineCode& c, size_t i) {
  if (c.reading) return OriginsOf(*c.reading, c.walk)[i];
  return OriginsAlong(c)[i];
}

std::vector<X87Registers> OriginsAlong(const RoutineCode& c) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  std::vector<X87Registers> out(code.size());
  X87Registers x;
  x86::Machine machine;
  for (size_t k = 0; k < code.size(); ++k) {
    if (k == 0 || c.flow.runs[k] != c.flow.runs[k - 1]) {
      x = X87Registers{};
      machine = c.flow.Before(c.walk, k, c.callee);  // entry-relative, or not followed
    }
    out[k] = x;
    const x86::Instruction& in = code[k];
    if (in.flow == x86::Flow::kCall) x = X87Registers{};
    else if (in.x87) {
      const x86::Operand* m = in.Memory();
      StepX87(x, in, m && m->IsMemory() ? LoadedFrom(*m, ArgumentWord(*m, machine)) : StackRegister{});
    }
    machine.Step(code, k, c.callee);
  }
  return out;
}

uint8_t TurnedUse(uint8_t use, bool turned) {
  if (turned && use == kAdded) return kSubtracted;
  if (turned && use == kSubtracted) return kAdded;
  return use;
}

bool WholeRegister(const x86::Operand* o, uint8_t r) {
  return o && o->kind == x86::Operand::Kind::kGeneral && o->bits == 32 && (r == x86::kNoRegister || o->reg == r);
}

bool AbsoluteWord(const x86::Operand* o) { return o && o->IsMemory() && o->bits == 32 && o->Absolute(); }

std::optional<uint32_t> FloatLoadedThroughARegister(const std::vector<x86::Instruction>& code, size_t i) {
  const x86::Instruction& move = code[i];
  const x86::Operand* to = move.Shown(0);
  const x86::Operand* from = move.Shown(1);
  if (move.mnemonic != ZYDIS_MNEMONIC_MOV || !to || !from || to->kind != x86::Operand::Kind::kGeneral ||
      to->bits != 32 || from->kind != x86::Operand::Kind::kImmediate)
    return std::nullopt;
  uint8_t holding = uint8_t(1u << to->reg);
  std::optional<size_t> k = i;
  for (int steps = 0; steps < 8 && holding; ++steps) {
    const x86::Instruction& in = code[*k];
    if (in.flow == x86::Flow::kJump) {
      k = IndexAt(code, in.target);
    } else if (in.flow == x86::Flow::kNext && *k + 1 < code.size() && code[*k + 1].address == in.address + in.length) {
      k = *k + 1;
    } else {
      return std::nullopt;
    }
    if (!k) return std::nullopt;
    const x86::Instruction& next = code[*k];
    const x86::Operand* m = next.Memory();
    if (next.opcode == 0xD9 && next.Reg() == 0 && !next.RegisterOperand() && m && m->base != x86::kNoRegister &&
        m->index == x86::kNoRegister && m->displacement == 0 && (holding >> m->base & 1))
      return from->immediate;
    const x86::Operand* dst = next.Shown(0);
    const x86::Operand* src = next.Shown(1);
    const bool choice = next.mnemonic >= ZYDIS_MNEMONIC_CMOVB && next.mnemonic <= ZYDIS_MNEMONIC_CMOVZ && dst && src &&
                        dst->kind == x86::Operand::Kind::kGeneral && src->kind == x86::Operand::Kind::kGeneral;
    for (uint8_t r = 0; r < 8; ++r) {
      if (!next.Writes(r)) continue;
      // A conditional move keeps what its destination held, or takes what its source holds.
      if (choice && r == dst->reg) {
        if (holding >> src->reg & 1) holding |= uint8_t(1u << r);
        continue;
      }
      holding &= uint8_t(~(1u << r));
    }
  }
  return std::nullopt;
}

}  // namespace guest::locators
