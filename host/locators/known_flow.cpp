#include "host/locators/known_flow.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <set>

namespace x86 {
namespace {

uint32_t Mask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
bool Negative(uint32_t v, uint32_t bits) { return (v >> (bits - 1)) & 1; }

std::optional<int32_t> SlotOf(const KnownMachine& m, const Operand& o) {
  if ((o.kind != Operand::Kind::kMemory && o.kind != Operand::Kind::kAddress) || o.segmentOverride ||
      o.index != kNoRegister)
    return std::nullopt;
  if (o.base == kEsp && m.followed) return m.esp + o.displacement;
  if (o.base == kEbp && m.frame) return *m.frame + o.displacement;
  return std::nullopt;
}

// The address base + index * scale + displacement when the registers it takes hold known words.
std::optional<uint32_t> AddressOf(const KnownMachine& m, const Operand& o) {
  if (o.segmentOverride || o.base == kEsp || (o.base == kEbp && m.frame)) return std::nullopt;
  uint32_t a = uint32_t(o.displacement);
  if (o.base != kNoRegister) {
    if (!m.registers[o.base]) return std::nullopt;
    a += *m.registers[o.base];
  }
  if (o.index != kNoRegister) {
    if (o.index == kEsp || !m.registers[o.index]) return std::nullopt;
    a += *m.registers[o.index] * (o.scale ? o.scale : 1);
  }
  return a;
}

template <typename Key>
std::optional<uint32_t> ReadBytes(const std::map<Key, uint8_t>& bytes, Key at, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t k = 0; k < n; ++k) {
    auto it = bytes.find(Key(at + Key(k)));
    if (it == bytes.end()) return std::nullopt;
    v |= uint32_t(it->second) << (8 * k);
  }
  return v;
}

template <typename Key>
void WriteBytes(std::map<Key, uint8_t>& bytes, Key at, uint32_t n, std::optional<uint32_t> v) {
  for (uint32_t k = 0; k < n; ++k) {
    if (v) bytes[Key(at + Key(k))] = uint8_t(*v >> (8 * k));
    else bytes.erase(Key(at + Key(k)));
  }
}

// A store through a pointer, or a call, may write the stack from the lowest word whose address the
// code took: the locals from there, and the argument words only when it was one of theirs.
void DropTaken(KnownMachine& m) {
  if (!m.addressTaken) return;
  auto from = m.stack.lower_bound(*m.addressTaken);
  auto to = *m.addressTaken < 0 ? m.stack.lower_bound(0) : m.stack.end();
  m.stack.erase(from, to);
}

std::optional<uint32_t> Read(const KnownMachine& m, const Operand& o) {
  const uint32_t bits = o.bits ? o.bits : 32;
  switch (o.kind) {
    case Operand::Kind::kImmediate: return o.immediate & Mask(bits);
    case Operand::Kind::kGeneral: {
      if (o.reg == kEsp || o.reg >= 8 || !m.registers[o.reg]) return std::nullopt;
      const uint32_t r = *m.registers[o.reg];
      return bits == 8 && o.highByte ? (r >> 8) & 0xFF : r & Mask(bits);
    }
    case Operand::Kind::kMemory: {
      if (bits > 32 || bits % 8) return std::nullopt;
      if (const std::optional<int32_t> at = SlotOf(m, o)) return ReadBytes(m.stack, *at, bits / 8);
      if (const std::optional<uint32_t> at = AddressOf(m, o)) return ReadBytes(m.memory, *at, bits / 8);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

void Write(KnownMachine& m, const Operand& o, std::optional<uint32_t> v) {
  const uint32_t bits = o.bits ? o.bits : 32;
  if (v) *v &= Mask(bits);
  if (o.kind == Operand::Kind::kGeneral && o.reg < 8 && o.reg != kEsp) {
    std::optional<uint32_t>& r = m.registers[o.reg];
    if (bits == 32) {
      r = v;
    } else if (!r || !v) {
      r.reset();
    } else {
      const uint32_t shift = bits == 8 && o.highByte ? 8 : 0;
      r = (*r & ~(Mask(bits) << shift)) | (*v << shift);
    }
    if (o.reg == kEbp) m.frame.reset();
    return;
  }
  if (o.kind != Operand::Kind::kMemory) return;
  const uint32_t n = std::max<uint32_t>(bits / 8, 1);
  if (const std::optional<int32_t> at = SlotOf(m, o)) {
    WriteBytes(m.stack, *at, n, bits <= 32 ? v : std::nullopt);
  } else if ((o.base == kEsp && m.followed) || (o.base == kEbp && m.frame)) {
    m.stack.erase(m.stack.begin(), m.stack.lower_bound(0));  // a local the code indexes: any of them
  } else if (const std::optional<uint32_t> at = AddressOf(m, o)) {
    WriteBytes(m.memory, *at, n, bits <= 32 ? v : std::nullopt);
  } else {
    DropTaken(m);
  }
}

void Flags(KnownMachine& m, std::optional<uint32_t> r, uint32_t bits) {
  m.zf = r ? std::optional<bool>(*r == 0) : std::nullopt;
  m.sf = r ? std::optional<bool>(Negative(*r, bits)) : std::nullopt;
}
void NoFlags(KnownMachine& m) { m.cf = m.zf = m.sf = m.of = std::nullopt; }

std::optional<bool> Not(std::optional<bool> b) { return b ? std::optional<bool>(!*b) : std::nullopt; }
std::optional<bool> Or(std::optional<bool> a, std::optional<bool> b) {
  if ((a && *a) || (b && *b)) return true;
  if (a && b) return false;
  return std::nullopt;
}
std::optional<bool> Differ(std::optional<bool> a, std::optional<bool> b) {
  if (!a || !b) return std::nullopt;
  return *a != *b;
}

// The status flag condition numbered as the encoding numbers it (jo 0 ... jg 15).
std::optional<bool> Condition(uint32_t cc, const KnownMachine& m) {
  std::optional<bool> c;
  switch (cc >> 1) {
    case 0: c = m.of; break;
    case 1: c = m.cf; break;
    case 2: c = m.zf; break;
    case 3: c = Or(m.cf, m.zf); break;
    case 4: c = m.sf; break;
    case 5: c = std::nullopt; break;  // the parity flag is not followed
    case 6: c = Differ(m.sf, m.of); break;
    default: c = Or(m.zf, Differ(m.sf, m.of)); break;
  }
  return cc & 1 ? Not(c) : c;
}

void Push(KnownMachine& m, KnownFloat f) {
  for (int k = 7; k > 0; --k) m.st[k] = m.st[k - 1];
  m.st[0] = f;
}
void Pop(KnownMachine& m) {
  for (int k = 0; k < 7; ++k) m.st[k] = m.st[k + 1];
  m.st[7] = {};
}

void StepX87(KnownMachine& m, const std::vector<Instruction>& code, size_t i, FloatUses* uses) {
  const Instruction& in = code[i];
  const Operand* a = in.Shown(0);
  const Operand* b = in.Shown(1);
  const Operand* mem = in.Memory();
  for (int r = 0; r < 8; ++r)
    if (r != kEsp && in.Writes(uint8_t(r))) m.registers[r].reset();  // fnstsw ax
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FLD:
      if (a && a->kind == Operand::Kind::kX87) {
        Push(m, m.st[a->reg]);
      } else if (mem) {
        Push(m, KnownFloat{SlotOf(m, *mem) ? std::nullopt : AddressOf(m, *mem), i});
      } else {
        Push(m, {});
      }
      return;
    case ZYDIS_MNEMONIC_FXCH:
      if (a && a->kind == Operand::Kind::kX87) std::swap(m.st[0], m.st[a->reg]);
      return;
    case ZYDIS_MNEMONIC_FST:
    case ZYDIS_MNEMONIC_FSTP:
      if (a && a->kind == Operand::Kind::kX87) {
        // fstp st(0) drops the float; a copy into another register is no use of it yet.
        if (uses && a->reg == 0 && in.mnemonic == ZYDIS_MNEMONIC_FSTP && m.st[0].loader)
          uses->aside.push_back(*m.st[0].loader);
        m.st[a->reg] = m.st[0];
      } else if (mem) {
        if (uses && m.st[0].loader) uses->taken.push_back(*m.st[0].loader);
        Write(m, *mem, std::nullopt);
      }
      if (in.mnemonic == ZYDIS_MNEMONIC_FSTP) Pop(m);
      return;
    default: break;
  }
  if (in.conditionalMove && b && b->kind == Operand::Kind::kX87) {
    const std::optional<bool> moves = ConditionHolds(in, m);
    if (!moves) {
      for (const KnownFloat* kept : {&m.st[0], &m.st[b->reg]})
        if (uses && kept->loader) uses->taken.push_back(*kept->loader);
      if (!(m.st[0] == m.st[b->reg])) m.st[0] = {};
      return;
    }
    const KnownFloat& aside = *moves ? m.st[0] : m.st[b->reg];
    if (uses && aside.loader) uses->aside.push_back(*aside.loader);
    if (*moves) m.st[0] = m.st[b->reg];
    return;
  }
  if (uses)
    for (int k = 0; k < 8; ++k)
      if ((in.x87Read >> k & 1) && m.st[k].loader) uses->taken.push_back(*m.st[k].loader);
  for (int k = 0; k < in.x87Pushes; ++k) Push(m, {});
  for (int k = 0; k < 8; ++k)
    if (in.x87Written >> k & 1) m.st[k] = {};
  for (int k = 0; k < in.x87Pops && k < 8; ++k) Pop(m);
  for (int k = 0; k < in.operandCount; ++k)
    if (in.operands[k].kind == Operand::Kind::kMemory && in.operands[k].Writes()) Write(m, in.operands[k], std::nullopt);
  if (in.writesFlags) NoFlags(m);
}

// What a step of the SSE units does with the floats in their registers (what it writes in memory,
// the general registers and the flags is the step's as for any other instruction).
void StepSse(KnownMachine& m, const std::vector<Instruction>& code, size_t i, FloatUses* uses) {
  const Instruction& in = code[i];
  const Operand* a = in.Shown(0);
  const Operand* b = in.Shown(1);
  const Operand* mem = in.Memory();
  const bool intoXmm = a && a->kind == Operand::Kind::kXmm;
  // A move or a conversion to the other width puts the same float in its destination; a load puts a
  // float of its own there.
  const bool moves = intoXmm && (in.sse == SseStep::kMove || in.sse == SseStep::kConversion);
  const bool destinationRead = in.TakesDestination();
  if (uses && !moves && !in.ClearsItself())
    for (int k = 0; k < in.operandCount; ++k) {
      const Operand& o = in.operands[k];
      if (o.kind != Operand::Kind::kXmm || !o.Reads() || (&o == a && !destinationRead)) continue;
      if (m.xmm[o.reg].loader) uses->taken.push_back(*m.xmm[o.reg].loader);
    }
  if (!intoXmm) return;
  KnownFloat by;
  if (moves && b && b->kind == Operand::Kind::kXmm) by = m.xmm[b->reg];
  else if (moves && mem && mem->IsMemory()) by = KnownFloat{SlotOf(m, *mem) ? std::nullopt : AddressOf(m, *mem), i};
  KnownFloat& to = m.xmm[a->reg];
  if (uses && to.loader && !destinationRead && !(by.loader == to.loader)) uses->aside.push_back(*to.loader);
  to = by;
}

// The arithmetic and logic steps of two operands: the result and the flags.
bool StepArithmetic(KnownMachine& m, const Instruction& in, const Operand& a, const Operand& b) {
  const uint16_t mn = in.mnemonic;
  const uint32_t bits = a.bits ? a.bits : 32;
  const std::optional<uint32_t> x = Read(m, a), y = Read(m, b);
  const bool same = a.kind == Operand::Kind::kGeneral && b.kind == Operand::Kind::kGeneral && a.reg == b.reg &&
                    a.bits == b.bits && a.highByte == b.highByte;
  std::optional<uint32_t> r;
  std::optional<bool> cf, of;
  switch (mn) {
    case ZYDIS_MNEMONIC_ADD:
    case ZYDIS_MNEMONIC_ADC: {
      const std::optional<bool> carry = mn == ZYDIS_MNEMONIC_ADC ? m.cf : std::optional<bool>(false);
      if (x && y && carry) {
        const uint64_t wide = uint64_t(*x) + *y + (*carry ? 1 : 0);
        r = uint32_t(wide) & Mask(bits);
        cf = (wide >> bits) & 1;
        of = Negative(*x, bits) == Negative(*y, bits) && Negative(*r, bits) != Negative(*x, bits);
      }
      break;
    }
    case ZYDIS_MNEMONIC_SUB:
    case ZYDIS_MNEMONIC_SBB:
    case ZYDIS_MNEMONIC_CMP: {
      const std::optional<bool> borrow = mn == ZYDIS_MNEMONIC_SBB ? m.cf : std::optional<bool>(false);
      if (same && borrow) {  // sub r, r and sbb r, r: 0, or every bit the carry
        r = *borrow ? Mask(bits) : 0;
        cf = *borrow;
        of = false;
      } else if (x && y && borrow) {
        const uint64_t taken = uint64_t(*y) + (*borrow ? 1 : 0);
        r = uint32_t(uint64_t(*x) - taken) & Mask(bits);
        cf = uint64_t(*x) < taken;
        of = Negative(*x, bits) != Negative(*y, bits) && Negative(*r, bits) != Negative(*x, bits);
      }
      break;
    }
    case ZYDIS_MNEMONIC_AND:
    case ZYDIS_MNEMONIC_TEST:
    case ZYDIS_MNEMONIC_OR:
    case ZYDIS_MNEMONIC_XOR:
      if (mn == ZYDIS_MNEMONIC_XOR && same) r = 0;
      else if (x && y) r = mn == ZYDIS_MNEMONIC_OR ? *x | *y : mn == ZYDIS_MNEMONIC_XOR ? *x ^ *y : *x & *y;
      else if ((mn == ZYDIS_MNEMONIC_AND || mn == ZYDIS_MNEMONIC_TEST) && ((x && *x == 0) || (y && *y == 0))) r = 0;
      cf = of = false;
      break;
    default: return false;
  }
  if (mn != ZYDIS_MNEMONIC_CMP && mn != ZYDIS_MNEMONIC_TEST) Write(m, a, r);
  m.cf = r ? cf : std::nullopt;
  m.of = r ? of : std::nullopt;
  if (mn == ZYDIS_MNEMONIC_AND || mn == ZYDIS_MNEMONIC_TEST || mn == ZYDIS_MNEMONIC_OR || mn == ZYDIS_MNEMONIC_XOR)
    m.cf = m.of = false;
  Flags(m, r, bits);
  return true;
}

bool IsGeneral(const Operand* o, int bits = 0) {
  return o && o->kind == Operand::Kind::kGeneral && (bits == 0 || o->bits == bits);
}

void AfterCall(KnownMachine& m, const Callee& callee) {
  for (int r : {kEax, kEcx, kEdx}) m.registers[r].reset();
  for (KnownFloat& f : m.st) f = {};
  for (int k = 0; k < 8; ++k)
    if (!callee.KeepsXmm(k)) m.xmm[k] = {};
  NoFlags(m);
  DropTaken(m);
  if (m.followed && callee.known && callee.pops) m.esp += int32_t(callee.pops);
}

}  // namespace

void Seed::OnStack(int32_t at, uint32_t value, uint32_t bytes) {
  for (uint32_t k = 0; k < bytes && k < 4; ++k) stack[at + int32_t(k)] = uint8_t(value >> (8 * k));
}
void Seed::InMemory(uint32_t at, uint32_t value, uint32_t bytes) {
  for (uint32_t k = 0; k < bytes && k < 4; ++k) memory[at + k] = uint8_t(value >> (8 * k));
}

std::optional<bool> ConditionHolds(const Instruction& in, const KnownMachine& m) {
  const uint32_t op = in.opcode;
  if ((op >= 0x70 && op <= 0x7F)) return Condition(op & 0xF, m);
  if ((op & 0xFFF0) == 0x0F80 || (op & 0xFFF0) == 0x0F90 || (op & 0xFFF0) == 0x0F40) return Condition(op & 0xF, m);
  if (op == 0xE3) return m.registers[kEcx] ? std::optional<bool>(*m.registers[kEcx] == 0) : std::nullopt;
  if ((op == 0xDA || op == 0xDB) && in.RegisterOperand() && in.Reg() < 4) {
    // fcmovb / fcmove / fcmovbe / fcmovu, and the same not (DB).
    static constexpr uint32_t kCodes[4] = {2, 4, 6, 10};
    return Condition(kCodes[in.Reg()] | (op == 0xDB ? 1 : 0), m);
  }
  return std::nullopt;
}

KnownMachine StepKnown(const KnownMachine& before, const std::vector<Instruction>& code, size_t i,
                       const CalleeOf& callee, FloatUses* uses) {
  KnownMachine m = before;
  const Instruction& in = code[i];
  if (in.flow == Flow::kCall) {
    AfterCall(m, callee ? callee(in) : Callee{});
    return m;
  }
  if (in.x87) {
    StepX87(m, code, i, uses);
    return m;
  }
  if (in.sse != SseStep::kNone) StepSse(m, code, i, uses);
  const Operand* a = in.Shown(0);
  const Operand* b = in.Shown(1);
  const uint16_t mn = in.mnemonic;
  const bool onEsp = IsGeneral(a, 32) && a->reg == kEsp;

  switch (mn) {
    case ZYDIS_MNEMONIC_PUSH:
      if (a && !in.operandSize16) {
        const std::optional<uint32_t> v = IsGeneral(a) && a->reg == kEsp ? std::nullopt : Read(m, *a);
        m.esp -= 4;
        if (m.followed) WriteBytes(m.stack, m.esp, 4, v);
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_POP:
      if (a && !in.operandSize16 && !(IsGeneral(a) && a->reg == kEsp)) {
        const std::optional<uint32_t> v = m.followed ? ReadBytes(m.stack, m.esp, 4) : std::nullopt;
        m.esp += 4;
        Write(m, *a, v);
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_MOV:
      if (onEsp && b) {
        if (IsGeneral(b, 32) && b->reg == kEbp && m.frame) {
          m.esp = *m.frame;
          m.followed = true;
        } else {
          m.followed = false;
        }
        return m;
      }
      if (a && b && IsGeneral(b, 32) && b->reg == kEsp) {
        Write(m, *a, std::nullopt);
        if (IsGeneral(a, 32) && a->reg == kEbp && m.followed) m.frame = m.esp;
        return m;
      }
      if (a && b) {
        Write(m, *a, Read(m, *b));
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_MOVZX:
    case ZYDIS_MNEMONIC_MOVSX:
      if (a && b) {
        std::optional<uint32_t> v = Read(m, *b);
        if (v && mn == ZYDIS_MNEMONIC_MOVSX && Negative(*v, b->bits)) *v |= ~Mask(b->bits);
        Write(m, *a, v);
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_LEA:
      if (a && b && IsGeneral(a) && a->reg != kEsp) {
        if (const std::optional<int32_t> at = SlotOf(m, *b)) {
          m.addressTaken = m.addressTaken ? std::min(*m.addressTaken, *at) : *at;
          Write(m, *a, std::nullopt);
        } else {
          Write(m, *a, AddressOf(m, *b));
        }
        return m;
      }
      if (onEsp && b && b->base == kEsp && b->index == kNoRegister) {
        m.esp += b->displacement;
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_LEAVE:
      if (m.frame) {
        m.esp = *m.frame;
        m.followed = true;
        m.registers[kEbp] = ReadBytes(m.stack, m.esp, 4);
        m.frame.reset();
        m.esp += 4;
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_ADD:
    case ZYDIS_MNEMONIC_SUB:
      if (onEsp && b && b->kind == Operand::Kind::kImmediate) {
        m.esp += mn == ZYDIS_MNEMONIC_ADD ? int32_t(b->immediate) : -int32_t(b->immediate);
        NoFlags(m);
        return m;
      }
      [[fallthrough]];
    case ZYDIS_MNEMONIC_ADC:
    case ZYDIS_MNEMONIC_SBB:
    case ZYDIS_MNEMONIC_CMP:
    case ZYDIS_MNEMONIC_AND:
    case ZYDIS_MNEMONIC_TEST:
    case ZYDIS_MNEMONIC_OR:
    case ZYDIS_MNEMONIC_XOR:
      if (onEsp) {
        m.followed = false;  // realigned by an amount the code does not know
        NoFlags(m);
        return m;
      }
      if (a && b && StepArithmetic(m, in, *a, *b)) return m;
      break;
    case ZYDIS_MNEMONIC_NEG:
    case ZYDIS_MNEMONIC_NOT:
    case ZYDIS_MNEMONIC_INC:
    case ZYDIS_MNEMONIC_DEC:
      if (a && !onEsp) {
        const uint32_t bits = a->bits ? a->bits : 32;
        const std::optional<uint32_t> x = Read(m, *a);
        std::optional<uint32_t> r;
        if (x) {
          r = (mn == ZYDIS_MNEMONIC_NEG   ? 0u - *x
               : mn == ZYDIS_MNEMONIC_NOT ? ~*x
               : mn == ZYDIS_MNEMONIC_INC ? *x + 1
                                          : *x - 1) &
              Mask(bits);
        }
        Write(m, *a, r);
        if (mn == ZYDIS_MNEMONIC_NOT) return m;
        if (mn == ZYDIS_MNEMONIC_NEG) m.cf = x ? std::optional<bool>(*x != 0) : std::nullopt;
        const uint32_t top = 1u << (bits - 1);
        m.of = !x ? std::nullopt
                  : std::optional<bool>(mn == ZYDIS_MNEMONIC_NEG   ? *x == top
                                        : mn == ZYDIS_MNEMONIC_INC ? *x == top - 1
                                                                   : *x == top);
        Flags(m, r, bits);
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_SHL:
    case ZYDIS_MNEMONIC_SHR:
    case ZYDIS_MNEMONIC_SAR:
      if (a && b && !onEsp) {
        const uint32_t bits = a->bits ? a->bits : 32;
        const std::optional<uint32_t> x = Read(m, *a);
        std::optional<uint32_t> n = Read(m, *b);
        if (n) *n &= 31;
        if (n && *n == 0) return m;  // nothing changes, the flags included
        std::optional<uint32_t> r;
        std::optional<bool> cf;
        if (x && n && *n < bits) {
          const uint64_t wide = *x;
          if (mn == ZYDIS_MNEMONIC_SHL) {
            r = uint32_t(wide << *n) & Mask(bits);
            cf = (wide >> (bits - *n)) & 1;
          } else {
            const int64_t signedWide = Negative(*x, bits) ? int64_t(wide | ~uint64_t(Mask(bits))) : int64_t(wide);
            r = mn == ZYDIS_MNEMONIC_SHR ? uint32_t(wide >> *n) : uint32_t(signedWide >> *n) & Mask(bits);
            cf = (wide >> (*n - 1)) & 1;
          }
        }
        Write(m, *a, r);
        NoFlags(m);
        m.cf = cf;
        Flags(m, r, bits);
        return m;
      }
      break;
    case ZYDIS_MNEMONIC_CDQ: {
      const std::optional<uint32_t> x = m.registers[kEax];
      m.registers[kEdx] = x ? std::optional<uint32_t>(Negative(*x, 32) ? 0xFFFFFFFFu : 0u) : std::nullopt;
      return m;
    }
    case ZYDIS_MNEMONIC_XCHG:
      if (IsGeneral(a, 32) && IsGeneral(b, 32) && a->reg != kEsp && b->reg != kEsp) {
        std::swap(m.registers[a->reg], m.registers[b->reg]);
        if (a->reg == kEbp || b->reg == kEbp) m.frame.reset();
        return m;
      }
      break;
    default: break;
  }
  if (in.conditionalMove && a && b) {
    const std::optional<bool> moves = ConditionHolds(in, m);
    const std::optional<uint32_t> x = Read(m, *a), y = Read(m, *b);
    if (!moves) Write(m, *a, x && y && *x == *y ? x : std::nullopt);
    else if (*moves) Write(m, *a, y);
    return m;
  }
  if ((in.opcode & 0xFFF0) == 0x0F90 && a) {  // setcc
    const std::optional<bool> holds = ConditionHolds(in, m);
    Write(m, *a, holds ? std::optional<uint32_t>(*holds ? 1 : 0) : std::nullopt);
    return m;
  }

  // Anything else: the stack pointer moves by an amount that is not followed, what it writes is
  // changed, the flags are lost where it sets them.
  if (in.Writes(kEsp)) m.followed = false;
  for (int k = 0; k < in.operandCount; ++k) {
    const Operand& o = in.operands[k];
    if (o.kind == Operand::Kind::kMemory && o.Writes()) Write(m, o, std::nullopt);
  }
  for (int r = 0; r < 8; ++r)
    if (r != kEsp && in.Writes(uint8_t(r))) {
      m.registers[r].reset();
      if (r == kEbp) m.frame.reset();
    }
  if (in.writesFlags) NoFlags(m);
  return m;
}

KnownMachine KnownMachine::Meet(const KnownMachine& a, const KnownMachine& b) {
  KnownMachine m;
  m.followed = a.followed && b.followed && a.esp == b.esp;
  m.esp = m.followed ? a.esp : 0;
  if (a.frame == b.frame) m.frame = a.frame;
  for (int r = 0; r < 8; ++r)
    if (a.registers[r] == b.registers[r]) m.registers[r] = a.registers[r];
  for (const auto& [at, v] : a.stack)
    if (auto it = b.stack.find(at); it != b.stack.end() && it->second == v) m.stack.emplace(at, v);
  for (const auto& [at, v] : a.memory)
    if (auto it = b.memory.find(at); it != b.memory.end() && it->second == v) m.memory.emplace(at, v);
  if (a.addressTaken || b.addressTaken)
    m.addressTaken = std::min(a.addressTaken.value_or(INT32_MAX), b.addressTaken.value_or(INT32_MAX));
  if (a.cf == b.cf) m.cf = a.cf;
  if (a.zf == b.zf) m.zf = a.zf;
  if (a.sf == b.sf) m.sf = a.sf;
  if (a.of == b.of) m.of = a.of;
  for (int k = 0; k < 8; ++k) {
    if (a.st[k].from == b.st[k].from) m.st[k].from = a.st[k].from;
    if (a.st[k].loader == b.st[k].loader) m.st[k].loader = a.st[k].loader;
    if (a.xmm[k] == b.xmm[k]) m.xmm[k] = a.xmm[k];
  }
  return m;
}

std::optional<uint32_t> KnownFlow::RegisterBefore(size_t i, uint8_t r) const {
  if (!Reached(i) || r >= 8) return std::nullopt;
  return before[i]->registers[r];
}

std::optional<uint32_t> KnownFlow::ValueBefore(size_t i, const Operand& o) const {
  if (!Reached(i)) return std::nullopt;
  return Read(*before[i], o);
}

std::optional<uint32_t> KnownFlow::AddressBefore(size_t i, const Operand& memory) const {
  if (!Reached(i) || SlotOf(*before[i], memory)) return std::nullopt;
  return AddressOf(*before[i], memory);
}

KnownFlow FollowKnown(const Walk& walk, const Seed& seed, const CalleeOf& callee) {
  const std::vector<Instruction>& code = walk.instructions;
  KnownFlow f;
  f.before.assign(code.size(), std::nullopt);
  f.unchosen.assign(code.size(), false);
  if (code.empty()) return f;
  auto indexOf = [&](uint32_t address) -> std::optional<size_t> {
    auto it = std::lower_bound(code.begin(), code.end(), address,
                               [](const Instruction& in, uint32_t a) { return in.address < a; });
    if (it == code.end() || it->address != address) return std::nullopt;
    return size_t(it - code.begin());
  };
  KnownMachine start;
  start.stack = seed.stack;
  start.memory = seed.memory;
  f.before[0] = start;
  std::set<size_t> pending{0};
  size_t budget = code.size() * 64;
  while (!pending.empty()) {
    if (budget-- == 0) {
      f.settled = false;
      return f;
    }
    const size_t i = *pending.begin();
    pending.erase(pending.begin());
    const Instruction& in = code[i];
    const KnownMachine after = StepKnown(*f.before[i], code, i, callee);
    std::vector<size_t> next;
    const bool following = i + 1 < code.size() && code[i + 1].address == in.address + in.length;
    switch (in.flow) {
      case Flow::kNext:
      case Flow::kCall:
        if (following) next.push_back(i + 1);
        break;
      case Flow::kConditional: {
        const std::optional<bool> taken = ConditionHolds(in, *f.before[i]);
        if ((!taken || !*taken) && following) next.push_back(i + 1);
        if (!taken || *taken)
          if (const std::optional<size_t> t = indexOf(in.target)) next.push_back(*t);
        break;
      }
      case Flow::kJump:
        if (const std::optional<size_t> t = indexOf(in.target)) next.push_back(*t);
        break;
      case Flow::kIndirectJump:
        if (auto cases = walk.cases.find(in.address); cases != walk.cases.end())
          for (uint32_t c : cases->second)
            if (const std::optional<size_t> t = indexOf(c)) next.push_back(*t);
        break;
      default: break;
    }
    for (size_t s : next) {
      if (!f.before[s]) {
        f.before[s] = after;
        pending.insert(s);
        continue;
      }
      KnownMachine met = KnownMachine::Meet(*f.before[s], after);
      if (!(met == *f.before[s])) {
        f.before[s] = std::move(met);
        pending.insert(s);
      }
    }
  }
  FloatUses uses;
  for (size_t i = 0; i < code.size(); ++i)
    if (f.before[i] && (code[i].x87 || code[i].sse != SseStep::kNone)) StepKnown(*f.before[i], code, i, callee, &uses);
  for (size_t k : uses.aside)
    if (k < code.size()) f.unchosen[k] = true;
  for (size_t k : uses.taken)
    if (k < code.size()) f.unchosen[k] = false;
  return f;
}

std::vector<TestedVariable> TestedVariables(const Walk& walk, const std::function<bool(uint32_t)>& inData) {
  const std::vector<Instruction>& code = walk.instructions;
  std::map<uint32_t, uint32_t> tested;
  for (size_t i = 0; i < code.size(); ++i) {
    const Instruction& in = code[i];
    const Operand* m = in.Memory();
    if (in.x87 || !m || !m->Absolute() || !m->Reads() || m->floating || !inData(uint32_t(m->displacement))) continue;
    bool tests = in.mnemonic == ZYDIS_MNEMONIC_CMP || in.mnemonic == ZYDIS_MNEMONIC_TEST;
    const Operand* to = in.Shown(0);
    if (!tests && (in.mnemonic == ZYDIS_MNEMONIC_MOV || in.mnemonic == ZYDIS_MNEMONIC_MOVZX ||
                   in.mnemonic == ZYDIS_MNEMONIC_MOVSX) &&
        IsGeneral(to)) {
      // Read into a register that a step setting the flags takes before anything else writes it.
      for (size_t k = i + 1, steps = 0; k < code.size() && steps < 8; ++k, ++steps) {
        const Instruction& next = code[k];
        if (next.address != code[k - 1].address + code[k - 1].length) break;
        if (next.Reads(to->reg) && next.writesFlags) {
          tests = true;
          break;
        }
        if (next.Writes(to->reg) || next.flow != Flow::kNext) break;
      }
    }
    if (!tests) continue;
    uint32_t& bytes = tested[uint32_t(m->displacement)];
    bytes = std::max<uint32_t>(bytes, m->bits / 8);
  }
  std::vector<TestedVariable> out;
  for (const auto& [address, bytes] : tested) out.push_back({address, bytes});
  return out;
}

}  // namespace x86
