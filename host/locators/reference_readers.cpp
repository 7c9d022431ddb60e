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
    case Reference::kDoubleRead:
      if (FloatOperandRead(in, kind == Reference::kFloatRead ? 32 : 64) && in.HasAbsoluteOperand())
        return in.OperandAddress();
      break;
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

bool X87FloatRead(const x86::Instruction& in, uint16_t bits) {
  const uint32_t o = in.opcode;
  const bool memory = in.hasModrm && !in.RegisterOperand();
  return memory && (bits == 32 ? o == 0xD8 || (o == 0xD9 && in.Reg() == 0) : o == 0xDC || (o == 0xDD && in.Reg() == 0));
}

bool SseFloatRead(const x86::Instruction& in, uint16_t bits) {
  switch (in.sse) {
    case x86::SseStep::kMove:
      if (in.mnemonic != ZYDIS_MNEMONIC_MOVSS && in.mnemonic != ZYDIS_MNEMONIC_MOVSD) return false;
      break;
    case x86::SseStep::kArithmetic: case x86::SseStep::kCompare: case x86::SseStep::kMask:
    case x86::SseStep::kConversion: case x86::SseStep::kToWhole:
      break;
    case x86::SseStep::kOther:
      switch (in.mnemonic) {
        case ZYDIS_MNEMONIC_SQRTSS: case ZYDIS_MNEMONIC_SQRTSD: case ZYDIS_MNEMONIC_RCPSS: case ZYDIS_MNEMONIC_RSQRTSS:
          break;
        default: return false;
      }
      break;
    default: return false;
  }
  const x86::Operand* m = in.Memory();
  return m && m->IsMemory() && m->Reads() && m->floating && m->bits == bits;
}

bool FloatOperandRead(const x86::Instruction& in, uint16_t bits) { return X87FloatRead(in, bits) || SseFloatRead(in, bits); }

bool FloatWordLoad(const x86::Instruction& in) {
  const x86::Operand* m = in.Memory();
  if (!m || !m->IsMemory() || m->bits != 32) return false;
  return (in.opcode == 0xD9 && in.Reg() == 0) || (in.mnemonic == ZYDIS_MNEMONIC_MOVSS && m->Reads());
}

uint8_t StepUse(const x86::Instruction& in) {
  if (in.conditionalMove) return kCompared;  // a choice made by a compare's outcome
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FADD: case ZYDIS_MNEMONIC_FADDP: case ZYDIS_MNEMONIC_FIADD: case ZYDIS_MNEMONIC_ADDSS:
    case ZYDIS_MNEMONIC_ADDSD:
      return kAdded;
    case ZYDIS_MNEMONIC_FSUB: case ZYDIS_MNEMONIC_FSUBP: case ZYDIS_MNEMONIC_FSUBR: case ZYDIS_MNEMONIC_FSUBRP:
    case ZYDIS_MNEMONIC_FISUB: case ZYDIS_MNEMONIC_FISUBR: case ZYDIS_MNEMONIC_SUBSS: case ZYDIS_MNEMONIC_SUBSD:
      return kSubtracted;
    case ZYDIS_MNEMONIC_FMUL: case ZYDIS_MNEMONIC_FMULP: case ZYDIS_MNEMONIC_FIMUL: case ZYDIS_MNEMONIC_MULSS:
    case ZYDIS_MNEMONIC_MULSD:
      return kMultiplied;
    case ZYDIS_MNEMONIC_FDIV: case ZYDIS_MNEMONIC_FDIVP: case ZYDIS_MNEMONIC_FDIVR: case ZYDIS_MNEMONIC_FDIVRP:
    case ZYDIS_MNEMONIC_FIDIV: case ZYDIS_MNEMONIC_FIDIVR: case ZYDIS_MNEMONIC_DIVSS: case ZYDIS_MNEMONIC_DIVSD:
      return kDivided;
    case ZYDIS_MNEMONIC_FCOM: case ZYDIS_MNEMONIC_FCOMP: case ZYDIS_MNEMONIC_FCOMPP: case ZYDIS_MNEMONIC_FUCOM:
    case ZYDIS_MNEMONIC_FUCOMP: case ZYDIS_MNEMONIC_FUCOMPP: case ZYDIS_MNEMONIC_FCOMI: case ZYDIS_MNEMONIC_FCOMIP:
    case ZYDIS_MNEMONIC_FUCOMI: case ZYDIS_MNEMONIC_FUCOMIP: case ZYDIS_MNEMONIC_FICOM: case ZYDIS_MNEMONIC_FICOMP:
    case ZYDIS_MNEMONIC_FTST: case ZYDIS_MNEMONIC_COMISS: case ZYDIS_MNEMONIC_UCOMISS: case ZYDIS_MNEMONIC_CMPSS:
    case ZYDIS_MNEMONIC_MINSS: case ZYDIS_MNEMONIC_MAXSS: case ZYDIS_MNEMONIC_COMISD: case ZYDIS_MNEMONIC_UCOMISD:
    case ZYDIS_MNEMONIC_CMPSD: case ZYDIS_MNEMONIC_MINSD: case ZYDIS_MNEMONIC_MAXSD:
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

uint8_t PartnerOf(const FloatRegister& r) { return uint8_t(PartnerOf(r.origin) | r.joined); }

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

FloatRegister LoadedFrom(const x86::Operand& m, bool argument) {
  if (!m.floating) return {false, false, Origin::kWhole};
  return {false, false, FixedWordOperand(m) ? Origin::kFixed : argument ? Origin::kArgument : Origin::kOther};
}

bool SignMaskAt(const ImageView* image, const x86::Operand& m) {
  if (!image || !image->read || !m.IsMemory() || !m.Absolute() || m.segmentOverride || m.bits < 32) return false;
  const uint32_t at = uint32_t(m.displacement);
  uint32_t low = 0;
  return InReadOnlyData(*image, at) && InReadOnlyData(*image, at + 3) && image->read(&low, at, 4) && low == 0x80000000u;
}

FloatRegister SseLoadedFrom(const RoutineCode& c, const x86::Operand& m, bool argument) {
  if (SignMaskAt(c.image, m)) return {false, false, Origin::kSignMask};
  return LoadedFrom(m, argument);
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

void StepX87(FloatRegisters& x, const x86::Instruction& in, const FloatRegister& loaded) {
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

FloatRegister SseSource(const FloatRegisters& x, const x86::Instruction& in, const FloatRegister& loaded) {
  const x86::Operand* b = in.Shown(1);
  if (b && b->kind == x86::Operand::Kind::kXmm) return x.xmm[b->reg];
  if (b && b->IsMemory()) return loaded;
  return {false, false, Origin::kOther};  // a general register's bits
}

bool TurnsRound(const x86::Instruction& in, const FloatRegister& destination, const FloatRegister& source) {
  return in.ExclusiveOr() && (destination.origin == Origin::kSignMask) != (source.origin == Origin::kSignMask);
}

SseTaking TakingOf(const x86::Instruction& in, const FloatRegister* into, const FloatRegister& source) {
  SseTaking t;
  if (in.ClearsItself()) return t;
  const bool readsInto = into && in.TakesDestination();
  t.intoOurs = readsInto && into->ours;
  t.takes = t.intoOurs || source.ours;
  t.both = t.intoOurs && source.ours;
  t.negated = t.intoOurs ? into->negated : source.negated;
  return t;
}

void StepSse(FloatRegisters& x, const x86::Instruction& in, const FloatRegister& source) {
  const x86::Operand* a = in.Shown(0);
  if (!a || a->kind != x86::Operand::Kind::kXmm) return;  // a store, or a whole number's register written
  FloatRegister& to = x.xmm[a->reg];
  switch (in.sse) {
    case x86::SseStep::kMove:
    case x86::SseStep::kConversion: to = source; return;
    case x86::SseStep::kFromWhole: to = {false, false, Origin::kWhole}; return;
    case x86::SseStep::kCompare:
    case x86::SseStep::kToWhole:
    case x86::SseStep::kNone: return;
    case x86::SseStep::kBitwise:
      if (in.ClearsItself()) {
        to = {false, false, Origin::kOther};  // zero
        return;
      }
      if (TurnsRound(in, to, source)) {
        FloatRegister turned = to.origin == Origin::kSignMask ? source : to;
        turned.negated = !turned.negated;
        to = turned;
        return;
      }
      to = {false, false, Origin::kResult};
      return;
    default: to = {false, false, Origin::kResult}; return;
  }
}

bool SignMaskOnly(const std::vector<x86::Instruction>& code, size_t i, const ImageView* image,
                  const x86::CalleeOf& callee) {
  const x86::Instruction& load = code[i];
  const x86::Operand* to = load.Shown(0);
  const x86::Operand* m = load.Memory();
  if (load.mnemonic != ZYDIS_MNEMONIC_MOVSS || !to || to->kind != x86::Operand::Kind::kXmm || !m ||
      !SignMaskAt(image, *m))
    return false;
  const uint8_t r = to->reg;
  bool turned = false;
  std::optional<size_t> k = i;
  for (int steps = 0; steps < 64; ++steps) {
    const x86::Instruction& in = code[*k];
    if (in.flow == x86::Flow::kReturn) return turned;  // nothing takes it after the return
    if (in.flow == x86::Flow::kJump) k = IndexAt(code, in.target);
    else if ((in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall) && *k + 1 < code.size() &&
             code[*k + 1].address == in.address + in.length)
      k = *k + 1;
    else
      return false;  // a branch: the mask may be taken otherwise on another way
    if (!k) return false;
    const x86::Instruction& next = code[*k];
    if (next.flow == x86::Flow::kCall) {
      if (!callee || !callee(next).KeepsXmm(r)) return turned;  // written over by the callee
      continue;
    }
    const x86::Operand* a = next.Shown(0);
    const x86::Operand* b = next.Shown(1);
    if (next.xmmRead >> r & 1) {
      const bool turns = next.ExclusiveOr() && a && b && a->kind == x86::Operand::Kind::kXmm &&
                         a->reg != r && b->kind == x86::Operand::Kind::kXmm && b->reg == r;
      if (!turns) return false;
      turned = true;
    } else if (next.xmmWritten >> r & 1) {
      return turned;
    }
  }
  return false;
}

FloatRegisters OriginsBefore(const RoutineCode& c, size_t i) {
  if (c.reading) return OriginsOf(*c.reading, c.walk)[i];
  return OriginsAlong(c)[i];
}

std::vector<FloatRegisters> OriginsAlong(const RoutineCode& c) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  std::vector<FloatRegisters> out(code.size());
  FloatRegisters x;
  x86::Machine machine;
  for (size_t k = 0; k < code.size(); ++k) {
    if (k == 0 || c.flow.runs[k] != c.flow.runs[k - 1]) {
      machine = c.flow.Before(c.walk, k, c.callee);  // entry-relative, or not followed
      x = FloatRegisters{};
      for (int r = 0; r < 8; ++r) {
        using F = x86::SseFloat;
        const F& f = machine.xmm[r];
        const uint8_t made = uint8_t(f.made | (f.word.from || f.word.table ? F::kFixed : 0));
        x.xmm[r].joined = uint8_t((made & F::kFixed ? kByFixedWord : 0) | (made & F::kWhole ? kByWholeNumber : 0) |
                                  (made & F::kResult ? kByResult : 0) | (made & F::kArgument ? kByArgument : 0));
      }
    }
    out[k] = x;
    const x86::Instruction& in = code[k];
    const x86::Operand* m = in.Memory();
    const bool inMemory = m && m->IsMemory();
    if (in.flow == x86::Flow::kCall) {
      x.AcrossACall(c.callee ? c.callee(in) : x86::Callee{});
    } else if (in.x87) {
      StepX87(x, in, inMemory ? LoadedFrom(*m, ArgumentWord(*m, machine)) : FloatRegister{});
    } else if (in.sse != x86::SseStep::kNone) {
      StepSse(x, in, SseSource(x, in, inMemory ? SseLoadedFrom(c, *m, ArgumentWord(*m, machine)) : FloatRegister{}));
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
    if (FloatOperandRead(next, 32) && m && m->base != x86::kNoRegister && m->index == x86::kNoRegister &&
        m->displacement == 0 && (holding >> m->base & 1))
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
