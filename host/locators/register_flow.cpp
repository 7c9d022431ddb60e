#include "host/locators/register_flow.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace x86 {
namespace {

bool General32(const Operand* o) { return o && o->kind == Operand::Kind::kGeneral && o->bits == 32; }
bool Memory32(const Operand* o) { return o && o->kind == Operand::Kind::kMemory && o->bits == 32; }

// How far an instruction moves the stack pointer when it moves it by a known amount.
std::optional<int32_t> StackPointerMove(const Instruction& in) {
  const Operand* a = in.Shown(0);
  const Operand* b = in.Shown(1);
  const bool onEsp = a && a->kind == Operand::Kind::kGeneral && a->reg == kEsp && a->bits == 32;
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_PUSH: return in.operandSize16 ? -2 : -4;
    case ZYDIS_MNEMONIC_POP: return in.operandSize16 ? 2 : 4;
    case ZYDIS_MNEMONIC_PUSHFD: return -4;
    case ZYDIS_MNEMONIC_POPFD: return 4;
    case ZYDIS_MNEMONIC_PUSHAD: return -32;
    case ZYDIS_MNEMONIC_POPAD: return 32;
    case ZYDIS_MNEMONIC_ADD:
    case ZYDIS_MNEMONIC_SUB:
      if (onEsp && b && b->kind == Operand::Kind::kImmediate)
        return in.mnemonic == ZYDIS_MNEMONIC_ADD ? int32_t(b->immediate) : -int32_t(b->immediate);
      return std::nullopt;
    case ZYDIS_MNEMONIC_LEA:
      if (onEsp && b && b->base == kEsp && b->index == kNoRegister) return b->displacement;
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::vector<uint32_t> Union(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  std::vector<uint32_t> out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace

std::optional<int32_t> Machine::StackSlot(const Operand& m) const {
  if ((m.kind != Operand::Kind::kMemory && m.kind != Operand::Kind::kAddress) || m.segmentOverride ||
      m.index != kNoRegister)
    return std::nullopt;
  if (m.base == kEsp && followed) return esp + m.displacement;
  if (m.base == kEbp && frame) return *frame + m.displacement;
  return std::nullopt;
}

void Machine::Put(int32_t at, const Word& w, uint32_t writer) {
  Drop(at, 4);
  stack[at] = StackWord{w, true, {writer}};
}

void Machine::Drop(int32_t at, uint32_t bytes) {
  for (auto it = stack.lower_bound(at - 3); it != stack.end() && it->first < at + int32_t(bytes);) it = stack.erase(it);
}

void Machine::DropReachable(int32_t at) {
  for (auto it = stack.lower_bound(at - 3); it != stack.end();) it = it->second.keptFloat ? std::next(it) : stack.erase(it);
}

Word Machine::Source(const Operand& o) const {
  switch (o.kind) {
    case Operand::Kind::kImmediate: return Word{o.immediate, std::nullopt, std::nullopt};
    case Operand::Kind::kGeneral: return o.bits == 32 && o.reg != kEsp ? registers[o.reg] : Word{};
    case Operand::Kind::kMemory: {
      if (o.bits != 32 || o.segmentOverride) return Word{};
      if (o.Absolute()) return Word{std::nullopt, uint32_t(o.displacement), std::nullopt};
      if (o.base == kNoRegister && o.index != kNoRegister && o.scale == 4)
        return Word{std::nullopt, std::nullopt, uint32_t(o.displacement)};
      if (const std::optional<int32_t> at = StackSlot(o)) {
        auto it = stack.find(*at);
        if (it != stack.end()) return it->second.word;
      }
      return Word{};
    }
    default: return Word{};
  }
}

void Machine::AfterCall(const Callee& callee) {
  if (callee.changesNothing) return;
  if (callee.lowersTheStackByEax) {
    // The probe: the stack pointer lowered by eax's number, the words above it as they were.
    const std::optional<uint32_t> size = registers[kEax].value;
    for (int r : {kEax, kEcx, kEdx}) registers[r] = Word{};
    if (followed && size && *size % 4 == 0 && *size < 0x10000000) {
      esp -= int32_t(*size);
    } else {
      followed = false;
      stack.clear();
    }
    return;
  }
  // A callee the program does not know is taken to leave its arguments to its caller: where it
  // removes them itself, the stack pointer here lies below the machine's own by as many bytes,
  // which a path that meets one without that call shows (Meet).
  const uint32_t pops = callee.known ? callee.pops : 0;
  // eax, ecx and edx are the callee's; ebx, esi, edi and ebp keep what they held. The callee takes
  // the x87 stack empty and may leave its answer there; an SSE register keeps its float only where
  // the callee's code never writes it (XMM0 may hold its answer).
  for (int r : {kEax, kEcx, kEdx}) registers[r] = Word{};
  for (auto& r : st) r.reset();
  for (int k = 0; k < 8; ++k)
    if (!callee.KeepsXmm(k)) xmm[k] = SseFloat{};
  for (auto& [at, word] : stack) word.sinceCall = false;
  if (addressTaken) DropReachable(*addressTaken);
  if (followed && pops) {
    esp += int32_t(pops);
    stack.erase(stack.begin(), stack.lower_bound(esp));
  }
}

void Machine::Step(const std::vector<Instruction>& code, size_t i, const CalleeOf& callee) {
  const Instruction& in = code[i];
  Step(in, in.flow == Flow::kCall && callee ? callee(in) : Callee{});
}

std::vector<const StackWord*> Machine::Arguments(bool sinceCall, uint32_t most) const {
  std::vector<const StackWord*> out;
  if (!followed) return out;
  for (int32_t at = esp; most == 0 || out.size() < most; at += 4) {
    auto it = stack.find(at);
    if (it == stack.end() || (sinceCall && !it->second.sinceCall)) break;
    out.push_back(&it->second);
  }
  return out;
}

void Machine::StepX87(const Instruction& in) {
  auto push = [&](std::optional<uint32_t> v) {
    for (int k = 7; k > 0; --k) st[k] = st[k - 1];
    st[0] = v;
  };
  auto pop = [&] {
    for (int k = 0; k < 7; ++k) st[k] = st[k + 1];
    st[7].reset();
  };
  const Operand* a = in.Shown(0);
  const Operand* m = in.Memory();
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FLD:
      if (a && a->kind == Operand::Kind::kX87) {
        push(st[a->reg]);  // fld st(i)
      } else if (Memory32(m)) {
        // A float of the image, or one a stack word holds that was stored from one.
        push(Source(*m).from);
      } else {
        push(std::nullopt);
      }
      return;
    case ZYDIS_MNEMONIC_FXCH:
      if (a && a->kind == Operand::Kind::kX87) std::swap(st[0], st[a->reg]);
      return;
    case ZYDIS_MNEMONIC_FST:
    case ZYDIS_MNEMONIC_FSTP:
      if (a && a->kind == Operand::Kind::kX87) {
        st[a->reg] = st[0];
      } else if (m) {
        const std::optional<int32_t> at = StackSlot(*m);
        if (at && m->bits == 32) {
          Put(*at, Word{std::nullopt, st[0], std::nullopt}, in.address);
          stack[*at].keptFloat = st[0].has_value();
        } else if (at) {
          Drop(*at, m->bits / 8);
        }
      }
      if (in.mnemonic == ZYDIS_MNEMONIC_FSTP) pop();
      return;
    default: break;
  }
  // Any other step: what it pushes is new, what it writes is changed, then what it pops is gone.
  for (int k = 0; k < in.x87Pushes; ++k) push(std::nullopt);
  for (int k = 0; k < 8; ++k)
    if (in.x87Written >> k & 1) st[k].reset();
  for (int k = 0; k < in.x87Pops && k < 8; ++k) pop();
}

bool Machine::StepSse(const Instruction& in) {
  const Operand* a = in.Shown(0);
  const Operand* b = in.Shown(1);
  if (in.sse == SseStep::kNone || !a || !b) return false;
  // What the source operand is: a register's float, or the word of memory it loads (a wider load is no
  // word), or a float of the routine's own arguments.
  auto source = [&]() -> SseFloat {
    if (b->kind == Operand::Kind::kXmm) return xmm[b->reg];
    if (General32(b)) return SseFloat{Source(*b)};
    if (b->kind != Operand::Kind::kMemory) return SseFloat{};
    if (const std::optional<int32_t> at = StackSlot(*b)) {
      auto it = stack.find(*at);
      if (it != stack.end()) return SseFloat{b->bits == 32 ? it->second.word : Word{}};
      return *at >= 4 ? SseFloat{Word{}, SseFloat::kArgument} : SseFloat{};
    }
    const Word w = b->bits == 32 ? Source(*b) : Word{};
    const bool fixed = b->Absolute() || (b->base == kNoRegister && b->index != kNoRegister);
    return SseFloat{w, uint8_t(fixed && !b->segmentOverride ? SseFloat::kFixed : 0)};
  };
  if (in.sse == SseStep::kMove && a->kind != Operand::Kind::kXmm) {
    if (b->kind != Operand::Kind::kXmm) return false;
    if (General32(a)) {
      if (a->reg == kEsp) return false;
      registers[a->reg] = xmm[b->reg].word;
      if (a->reg == kEbp) frame.reset();
      return true;
    }
    // A store of the low float into a stack word: a call's argument, or a local loaded again.
    const std::optional<int32_t> at = a->kind == Operand::Kind::kMemory ? StackSlot(*a) : std::nullopt;
    if (!at) return false;
    if (a->bits == 32) Put(*at, xmm[b->reg].word, in.address);
    else Drop(*at, a->bits / 8);
    return true;
  }
  // A compare, a conversion to a whole number: no SSE register is written.
  if (a->kind != Operand::Kind::kXmm || in.sse == SseStep::kCompare || in.sse == SseStep::kToWhole) return false;
  SseFloat& to = xmm[a->reg];
  switch (in.sse) {
    case SseStep::kMove:
    case SseStep::kConversion: to = source(); break;  // a conversion to the other width is the same float
    case SseStep::kFromWhole: to = SseFloat{Word{}, SseFloat::kWhole}; break;
    case SseStep::kBitwise:
      if (in.ClearsItself()) {
        to = SseFloat{Word{0u, std::nullopt, std::nullopt}};  // zero
        break;
      }
      to = SseFloat{Word{}, SseFloat::kResult};
      break;
    default: to = SseFloat{Word{}, SseFloat::kResult}; break;
  }
  return true;
}

void Machine::Step(const Instruction& in, const Callee& callee) {
  if (in.flow == Flow::kCall) {
    AfterCall(callee);
    return;
  }
  if (StepSse(in)) return;
  const Operand* a = in.Shown(0);
  const Operand* b = in.Shown(1);
  const uint16_t mn = in.mnemonic;

  // The forms whose words are followed.
  if (mn == ZYDIS_MNEMONIC_PUSH && a && !in.operandSize16) {
    const Word w = Source(*a);
    esp -= 4;
    if (followed) Put(esp, w, in.address);
    return;
  }
  if (mn == ZYDIS_MNEMONIC_POP && General32(a) && a->reg != kEsp && !in.operandSize16) {
    auto it = followed ? stack.find(esp) : stack.end();
    registers[a->reg] = it != stack.end() ? it->second.word : Word{};
    if (a->reg == kEbp) frame.reset();
    esp += 4;
    stack.erase(stack.begin(), stack.lower_bound(esp));
    return;
  }
  if (mn == ZYDIS_MNEMONIC_MOV && General32(a) && b) {
    if (a->reg == kEsp) {
      // The frame pointer put back (mov esp, ebp) returns to a known place; anything else does not.
      if (General32(b) && b->reg == kEbp && frame) {
        esp = *frame;
        followed = true;
        stack.erase(stack.begin(), stack.lower_bound(esp));
      } else {
        followed = false;
        stack.clear();
      }
      return;
    }
    if (General32(b) && b->reg == kEsp) {
      registers[a->reg] = Word{};
      if (a->reg == kEbp) frame = followed ? std::optional<int32_t>(esp) : std::nullopt;
      return;
    }
    registers[a->reg] = Source(*b);
    if (a->reg == kEbp) frame.reset();
    return;
  }
  if (mn == ZYDIS_MNEMONIC_MOV && Memory32(a) && b && (b->kind == Operand::Kind::kImmediate || General32(b))) {
    if (const std::optional<int32_t> at = StackSlot(*a)) {
      Put(*at, Source(*b), in.address);
      return;
    }
  }
  if ((mn == ZYDIS_MNEMONIC_XOR || mn == ZYDIS_MNEMONIC_SUB) && General32(a) && General32(b) && a->reg == b->reg &&
      a->reg != kEsp) {
    registers[a->reg] = Word{0u, std::nullopt, std::nullopt};
    if (a->reg == kEbp) frame.reset();
    return;
  }
  if (mn == ZYDIS_MNEMONIC_LEA && General32(a) && a->reg != kEsp && b) {
    // The address of a stack word handed on: whatever gets it may write there.
    if (const std::optional<int32_t> at = StackSlot(*b)) addressTaken = addressTaken ? std::min(*addressTaken, *at) : *at;
    registers[a->reg] = Word{};
    if (a->reg == kEbp) frame.reset();
    return;
  }
  if (mn == ZYDIS_MNEMONIC_AND && General32(a) && a->reg == kEsp) {
    // The frame realigned by an amount the code does not know: what it wrote before lies at
    // offsets it no longer names, and the arguments it writes next are counted afresh.
    stack.clear();
    frame.reset();
    addressTaken.reset();
    return;
  }
  if (mn == ZYDIS_MNEMONIC_LEAVE && frame) {
    esp = *frame;
    followed = true;
    stack.erase(stack.begin(), stack.lower_bound(esp));
    auto it = stack.find(esp);
    registers[kEbp] = it != stack.end() ? it->second.word : Word{};
    frame.reset();
    esp += 4;
    stack.erase(stack.begin(), stack.lower_bound(esp));
    return;
  }

  // Anything else: the stack pointer moves by what it moves, what the instruction writes is
  // changed, and nothing else is.
  if (in.Writes(kEsp)) {
    const std::optional<int32_t> move = StackPointerMove(in);
    if (move && *move % 4 == 0) {
      esp += *move;
      if (*move > 0) stack.erase(stack.begin(), stack.lower_bound(esp));
    } else {
      followed = false;
      stack.clear();
    }
  }
  for (int k = 0; k < in.operandCount; ++k) {
    const Operand& o = in.operands[k];
    if (o.kind != Operand::Kind::kMemory || !o.Writes()) continue;
    if (const std::optional<int32_t> at = StackSlot(o)) {
      Drop(*at, std::max<uint32_t>(o.bits / 8, 1));
    } else if ((o.base == kEsp && followed) || (o.base == kEbp && frame)) {
      stack.clear();  // a stack word the code indexes: any of them
    } else if (addressTaken) {
      DropReachable(*addressTaken);  // through a pointer, which may be one to the stack
    }
  }
  for (int r = 0; r < 8; ++r)
    if (r != kEsp && in.Writes(uint8_t(r))) {
      registers[r] = Word{};
      if (r == kEbp) frame.reset();
    }
  for (int k = 0; k < 8; ++k)
    if (in.xmmWritten >> k & 1) xmm[k] = SseFloat{};
  if (in.x87) StepX87(in);
}

Machine Machine::Meet(const Machine& a, const Machine& b) {
  // The code keeps one stack pointer where paths meet. Where the machines' differ, a callee on
  // the path whose lies lower removed arguments the machine left on the stack: the higher is
  // kept, and of the stack's words only the arguments written since the last call on both paths,
  // which lie where the stack pointer is on each.
  if (a.followed && b.followed && a.esp != b.esp) {
    const Machine& high = a.esp > b.esp ? a : b;
    const Machine& low = a.esp > b.esp ? b : a;
    const int32_t shift = high.esp - low.esp;
    if (shift % 4 == 0) {
      Machine h = high, l = low;
      h.stack.clear();
      l.stack.clear();
      l.esp = high.esp;
      l.frame.reset();
      h.frame.reset();
      for (const auto& [at, w] : high.stack)
        if (w.sinceCall && low.stack.count(at - shift) && low.stack.at(at - shift).sinceCall) {
          h.stack.emplace(at, w);
          l.stack.emplace(at, low.stack.at(at - shift));
        }
      return Meet(h, l);
    }
  }
  Machine m;
  m.followed = a.followed && b.followed && a.esp == b.esp;
  m.esp = m.followed ? a.esp : 0;
  if (a.frame == b.frame) m.frame = a.frame;
  for (int r = 0; r < 8; ++r)
    if (a.registers[r] == b.registers[r]) m.registers[r] = a.registers[r];
  for (int k = 0; k < 8; ++k) {
    if (a.st[k] == b.st[k]) m.st[k] = a.st[k];
    if (a.xmm[k].word == b.xmm[k].word) m.xmm[k].word = a.xmm[k].word;
    m.xmm[k].made = a.xmm[k].made | b.xmm[k].made;
  }
  if (a.addressTaken || b.addressTaken)
    m.addressTaken = std::min(a.addressTaken.value_or(INT32_MAX), b.addressTaken.value_or(INT32_MAX));
  if (m.followed || m.frame) {
    for (const auto& [at, x] : a.stack) {
      auto y = b.stack.find(at);
      if (y == b.stack.end()) continue;
      StackWord w;
      if (x.word == y->second.word) w.word = x.word;
      w.sinceCall = x.sinceCall && y->second.sinceCall;
      w.keptFloat = x.keptFloat && y->second.keptFloat && w.word == x.word;
      w.writers = Union(x.writers, y->second.writers);
      m.stack.emplace(at, std::move(w));
    }
  }
  return m;
}

std::vector<uint32_t> StraightRuns(const Walk& walk) {
  std::set<uint32_t> targets;
  for (const Instruction& in : walk.instructions)
    if (in.flow == Flow::kConditional || in.flow == Flow::kJump) targets.insert(in.target);
  for (const auto& [jump, cases] : walk.cases) targets.insert(cases.begin(), cases.end());
  std::vector<uint32_t> runs(walk.instructions.size(), 0);
  uint32_t run = 0;
  for (size_t i = 1; i < walk.instructions.size(); ++i) {
    const Instruction& before = walk.instructions[i - 1];
    const Instruction& in = walk.instructions[i];
    const bool ends = before.flow != Flow::kNext && before.flow != Flow::kCall;
    if (ends || targets.count(in.address) || before.address + before.length != in.address) ++run;
    runs[i] = run;
  }
  return runs;
}

Machine RoutineFlow::Before(const Walk& walk, size_t i, const CalleeOf& callee) const {
  Machine unknown;
  unknown.followed = false;
  if (!settled || i >= runs.size() || !entry[runs[i]]) return unknown;
  const uint32_t r = runs[i];
  const size_t into = (i - runStart[r]) / kKeptEvery;
  Machine m = into ? kept[keptFrom[r] + into - 1] : *entry[r];
  for (size_t k = runStart[r] + into * kKeptEvery; k < i; ++k) m.Step(walk.instructions, k, callee);
  return m;
}

Machine RoutineFlow::After(const Walk& walk, size_t i, const CalleeOf& callee) const {
  Machine m = Before(walk, i, callee);
  if (settled && i < runs.size() && entry[runs[i]]) m.Step(walk.instructions, i, callee);
  return m;
}

RoutineFlow FollowRoutine(const Walk& walk, const CalleeOf& callee) {
  RoutineFlow f;
  const std::vector<Instruction>& code = walk.instructions;
  f.runs = StraightRuns(walk);
  f.argumentStore.assign(code.size(), false);
  if (code.empty()) return f;
  const size_t runCount = size_t(f.runs.back()) + 1;
  f.runStart.assign(runCount, 0);
  for (size_t i = code.size(); i-- > 0;) f.runStart[f.runs[i]] = i;
  f.entry.assign(runCount, std::nullopt);
  auto indexOf = [&](uint32_t address) -> std::optional<size_t> {
    auto it = std::lower_bound(code.begin(), code.end(), address,
                               [](const Instruction& in, uint32_t a) { return in.address < a; });
    if (it == code.end() || it->address != address) return std::nullopt;
    return size_t(it - code.begin());
  };
  // The runs control goes to from a run's end.
  std::vector<std::vector<uint32_t>> successors(runCount);
  for (uint32_t r = 0; r < runCount; ++r) {
    const size_t last = r + 1 < runCount ? f.runStart[r + 1] - 1 : code.size() - 1;
    const Instruction& in = code[last];
    auto add = [&](std::optional<size_t> i) {
      if (i && std::find(successors[r].begin(), successors[r].end(), f.runs[*i]) == successors[r].end())
        successors[r].push_back(f.runs[*i]);
    };
    const bool fallsThrough = in.flow == Flow::kNext || in.flow == Flow::kCall || in.flow == Flow::kConditional;
    if (fallsThrough && last + 1 < code.size() && code[last + 1].address == in.address + in.length)
      add(last + 1);
    if (in.flow == Flow::kConditional || in.flow == Flow::kJump) add(indexOf(in.target));
    if (in.flow == Flow::kIndirectJump)
      if (auto cases = walk.cases.find(in.address); cases != walk.cases.end())
        for (uint32_t c : cases->second) add(indexOf(c));
  }
  auto runEnd = [&](uint32_t r) { return r + 1 < runCount ? f.runStart[r + 1] : code.size(); };
  // Round after round until no run's start changes: a loop's back edge meets what the loop
  // holds with what its first round began with. A routine that has not settled after many
  // rounds of each run is given up.
  f.entry[0] = Machine{};
  std::set<uint32_t> pending{0};
  size_t budget = runCount * 64;
  while (!pending.empty()) {
    if (budget-- == 0) {
      f.settled = false;
      return f;
    }
    const uint32_t r = *pending.begin();
    pending.erase(pending.begin());
    Machine m = *f.entry[r];
    for (size_t i = f.runStart[r]; i < runEnd(r); ++i) m.Step(code, i, callee);
    for (uint32_t s : successors[r]) {
      if (!f.entry[s]) {
        f.entry[s] = m;
        pending.insert(s);
        continue;
      }
      Machine met = Machine::Meet(*f.entry[s], m);
      if (!(met == *f.entry[s])) {
        f.entry[s] = std::move(met);
        pending.insert(s);
      }
    }
  }
  // The machines kept along each run, and the stores each call takes as its arguments.
  f.keptFrom.assign(runCount, 0);
  for (uint32_t r = 0; r < runCount; ++r) {
    f.keptFrom[r] = f.kept.size();
    if (!f.entry[r]) continue;
    Machine m = *f.entry[r];
    for (size_t i = f.runStart[r]; i < runEnd(r); ++i) {
      if (i > f.runStart[r] && (i - f.runStart[r]) % RoutineFlow::kKeptEvery == 0) f.kept.push_back(m);
      if (code[i].flow == Flow::kCall)
        for (const StackWord* w : m.Arguments(true, callee ? callee(code[i]).arguments : 0))
          for (uint32_t writer : w->writers)
            if (const std::optional<size_t> k = indexOf(writer)) f.argumentStore[*k] = true;
      m.Step(code, i, callee);
    }
  }
  return f;
}

namespace {

// The stand-ins of the two probes lie in ranges of their own, far from the image's code, where the
// words of a routine's machine (addresses of its code and data, numbers it holds) rarely lie; where
// one does, the two probes disagree and the way is followed on its own.
constexpr uint32_t kProbeBases[2] = {0xFF000000u, 0xFE000000u};
constexpr size_t kMostStandIns = 0x01000000;

}  // namespace

RunForWays::RunForWays(const Walk& walk, size_t start, std::vector<Machine> entries, const CalleeOf& callee)
    : walk_(walk), start_(start), entries_(std::move(entries)), callee_(callee), alike_(entries_.size(), false) {
  if (entries_.empty()) return;
  const Machine& first = entries_[0];
  for (int32_t r = 0; r < 8; ++r)
    for (uint8_t field = 0; field < 3; ++field) origins_.push_back({Origin::kRegister, r, field});
  for (int32_t k = 0; k < 8; ++k) origins_.push_back({Origin::kX87, k, 0});
  for (int32_t k = 0; k < 8; ++k)
    for (uint8_t field = 0; field < 3; ++field) origins_.push_back({Origin::kXmm, k, field});
  for (const auto& [at, w] : first.stack)
    for (uint8_t field = 0; field < 4; ++field) origins_.push_back({Origin::kStack, at, field});
  if (origins_.size() >= kMostStandIns) return;  // every way followed on its own
  for (size_t p = 0; p < 2; ++p) {
    Probe& probe = probes_[p];
    probe.base = kProbeBases[p];
    Machine& m = probe.entry;
    m = first;
    uint32_t n = probe.base;
    for (Word& w : m.registers) w = Word{n, n + 1, n + 2}, n += 3;
    for (std::optional<uint32_t>& a : m.st) a = n++;
    for (SseFloat& x : m.xmm) x.word = Word{n, n + 1, n + 2}, n += 3;
    for (auto& [at, w] : m.stack) {
      w = StackWord{Word{n, n + 1, n + 2}, true, {n + 3}};
      n += 4;
    }
    probe.m = m;
    probe.at = start;
  }
  for (size_t w = 0; w < entries_.size(); ++w) {
    const Machine& e = entries_[w];
    bool shaped = e.followed == first.followed && e.esp == first.esp && e.frame == first.frame &&
                  e.addressTaken == first.addressTaken && e.stack.size() == first.stack.size();
    for (auto a = e.stack.begin(), b = first.stack.begin(); shaped && a != e.stack.end(); ++a, ++b)
      shaped = a->first == b->first;
    alike_[w] = shaped && PutIn(probes_[0].entry, probes_[0], w) == e;
  }
}

Machine RunForWays::PutIn(const Machine& m, const Probe& p, size_t way) const {
  const Machine& e = entries_[way];
  auto origin = [&](uint32_t v) -> const Origin* {
    return v - p.base < origins_.size() ? &origins_[v - p.base] : nullptr;
  };
  auto put = [&](std::optional<uint32_t>& f) {
    if (!f) return;
    const Origin* o = origin(*f);
    if (!o) return;
    if (o->kind == Origin::kX87) {
      f = e.st[o->at];
      return;
    }
    const Word& w = o->kind == Origin::kRegister ? e.registers[o->at]
                    : o->kind == Origin::kXmm    ? e.xmm[o->at].word
                                                 : e.stack.at(o->at).word;
    f = o->field == 0 ? w.value : o->field == 1 ? w.from : w.table;
  };
  Machine out = m;
  for (Word& w : out.registers) put(w.value), put(w.from), put(w.table);
  for (std::optional<uint32_t>& a : out.st) put(a);
  for (SseFloat& x : out.xmm) put(x.word.value), put(x.word.from), put(x.word.table);
  for (auto& [at, w] : out.stack) {
    // A stack word the run has not written: the way's own, as the calls since left it.
    if (const Origin* o = w.writers.size() == 1 ? origin(w.writers[0]) : nullptr;
        o && o->kind == Origin::kStack && o->field == 3) {
      const bool sinceCall = w.sinceCall;
      w = e.stack.at(o->at);
      w.sinceCall = w.sinceCall && sinceCall;
      continue;
    }
    put(w.word.value), put(w.word.from), put(w.word.table);
  }
  return out;
}

const Machine& RunForWays::ProbeAt(Probe& p, size_t i) {
  if (auto kept = p.kept.find(i); kept != p.kept.end()) return kept->second;
  if (i < p.at) {
    p.m = p.entry;
    p.at = start_;
  }
  for (; p.at < i; ++p.at) p.m.Step(walk_.instructions, p.at, callee_);
  return p.kept.emplace(i, p.m).first->second;
}

Machine RunForWays::Before(size_t way, size_t i) {
  if (alike_[way]) {
    Machine a = PutIn(ProbeAt(probes_[0], i), probes_[0], way);
    if (a == PutIn(ProbeAt(probes_[1], i), probes_[1], way)) return a;
  }
  ++apart_;
  Machine m = entries_[way];
  for (size_t k = start_; k < i; ++k) m.Step(walk_.instructions, k, callee_);
  return m;
}

}  // namespace x86
