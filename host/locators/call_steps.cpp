#include "host/locators/call_steps.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <set>
#include <utility>

#include "host/locators/call_arguments.h"
#include "host/locators/case_walk.h"
#include "host/locators/code_paths.h"
#include "host/locators/image_view.h"
#include "host/locators/reasons.h"
#include "host/locators/reference_readers.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

std::vector<TitleCall> TitleCallsAt(Reading& r, uint32_t routine, const x86::Walk& walk) {
  const x86::WalkLimits limits = LocatorWalkLimits(r.image);
  const uint32_t code = CodeAt(r, routine);
  auto inCode = [&](uint32_t a) { return a >= limits.codeBegin && a < limits.codeEnd; };
  auto inRoutine = [&](uint32_t a) {
    return inCode(a) && a - code < limits.span && !(a != code && limits.otherRoutineAt(a));
  };
  std::vector<TitleCall> calls;
  const LibraryEntries& outside = r.OutsideTheTitle(walk);
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    const x86::Instruction& in = walk.instructions[i];
    const bool call = in.opcode == 0xE8;
    // A conditional jump out of the routine is a tail call taken on one path.
    const bool tail = (in.opcode == 0xE9 || in.opcode == 0xEB || in.flow == x86::Flow::kConditional) &&
                      inCode(in.target) && !inRoutine(in.target);
    if ((call || tail) && !outside.count(in.target)) calls.push_back({in.target, i});
  }
  return calls;
}

// ---- A call every way through the routine makes ----
std::optional<uint32_t> CallOnEveryPathOf(Reading& r, uint32_t routine, const x86::Walk& walk,
                                          const std::vector<TitleCall>& calls, const CallStep& c, std::string* why) {
  const std::vector<uint32_t>& runs = FlowOf(r, walk).runs;
  const WayOrder& order = OrderOf(r, walk);
  std::vector<TitleCall> every;
  for (const TitleCall& t : calls)
    if (order.OnEveryPath(t.at)) every.push_back(t);
  // Before each call, the others every way to it passes (those of its own run that precede it too).
  auto before = [&](const TitleCall& a, const TitleCall& b) {
    return runs[a.at] == runs[b.at] ? a.at < b.at : order.EveryWayPasses(runs[a.at], b.at);
  };
  // Put in the order of their runs' places among the runs every way passes (a run every way to
  // another passes comes first), they run in one order when each runs before the next and not
  // after it: running before is transitive, so each then runs before every later one too.
  std::sort(every.begin(), every.end(), [&](const TitleCall& a, const TitleCall& b) {
    return std::pair(order.Place(runs[a.at]), a.at) < std::pair(order.Place(runs[b.at]), b.at);
  });
  for (size_t k = 0; k + 1 < every.size(); ++k)
    if (!before(every[k], every[k + 1]) || before(every[k + 1], every[k])) {
      *why = Why("the %zu calls every way through routine %08X makes run in no one order", every.size(), routine);
      return std::nullopt;
    }
  if ((c.total && every.size() != c.total) || c.nth == 0 || c.nth > every.size()) {
    *why = Why("every way through routine %08X makes %zu calls of the title's routines; this locator follows call %u%s",
               routine, every.size(), c.nth, c.total ? Why(" of %u", c.total).c_str() : "");
    return std::nullopt;
  }
  return every[c.nth - 1].target;
}

namespace {

// The call of the title's code that every path from instruction `from` of a walk reaches first, in
// order through jumps and both ways of a branch (a step that two paths share, such as a countdown
// kept above 0, before the call they both make): the index in `calls` of the first such call, or
// nothing when a path returns, leaves the walk or reaches another routine's call first.
std::optional<size_t> FirstCallOnEveryPath(const std::vector<x86::Instruction>& code, std::optional<size_t> from,
                                           const std::vector<TitleCall>& calls) {
  auto at = [&](uint32_t address) { return IndexAt(code, address); };
  std::optional<size_t> found;
  std::set<size_t> seen;
  std::vector<std::optional<size_t>> pending{from};
  while (!pending.empty()) {
    std::optional<size_t> i = pending.back();
    pending.pop_back();
    for (size_t steps = 0;; ++steps) {
      if (!i || steps > code.size()) return std::nullopt;
      if (!seen.insert(*i).second) break;  // a path already followed from here
      std::optional<size_t> reached;
      for (size_t k = 0; k < calls.size() && !reached; ++k)
        if (calls[k].at == *i) reached = k;
      if (reached) {
        if (found && calls[*found].target != calls[*reached].target) return std::nullopt;
        if (!found || *reached < *found) found = reached;
        break;
      }
      const x86::Instruction& in = code[*i];
      const std::optional<size_t> following =
          *i + 1 < code.size() && code[*i + 1].address == in.address + in.length ? std::optional<size_t>(*i + 1)
                                                                               : std::nullopt;
      if (in.flow == x86::Flow::kJump) {
        i = at(in.target);
      } else if (in.flow == x86::Flow::kConditional) {
        pending.push_back(at(in.target));
        i = following;
      } else if (in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall) {
        i = following;
      } else {
        return std::nullopt;
      }
    }
  }
  return found;
}

}  // namespace

std::optional<size_t> CallWhenZero(const x86::Walk& walk, size_t call, const std::vector<TitleCall>& calls,
                                   std::string* why) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  auto next = [&](size_t i) -> std::optional<size_t> {
    if (i + 1 < code.size() && code[i + 1].address == code[i].address + code[i].length) return i + 1;
    return std::nullopt;
  };
  auto at = [&](uint32_t address) { return IndexAt(code, address); };
  auto isTest = [&](size_t k) {
    const x86::Instruction& in = code[k];
    return ((in.opcode == 0x85 || in.opcode == 0x84 || in.opcode == 0x09 || in.opcode == 0x0B) && in.modrm == 0xC0) ||
           (in.opcode == 0x83 && in.modrm == 0xF8 && in.immediate == 0);
  };
  // The steps a compiler schedules between: before the test, those that leave eax as the call left
  // it; between the test and the branch, those that leave the flags as the test set them.
  auto past = [&](std::optional<size_t> k, bool beforeTest) {
    for (int n = 0; k && n < 4 && code[*k].flow == x86::Flow::kNext &&
                    (beforeTest ? !isTest(*k) && !code[*k].Writes(x86::kEax) : !code[*k].writesFlags);
         ++n)
      k = next(*k);
    return k;
  };
  std::optional<size_t> i = past(next(call), true);
  const bool tested = i && isTest(*i);
  std::optional<size_t> branch = tested ? past(next(*i), false) : std::nullopt;
  const uint32_t op = branch ? code[*branch].opcode : 0;
  const bool onZero = op == 0x74 || op == 0x0F84, onNotZero = op == 0x75 || op == 0x0F85;
  if (!onZero && !onNotZero) {
    *why = Why("the answer of the call at %08X is not tested for 0 right after it", code[call].address);
    return std::nullopt;
  }
  const std::optional<size_t> first = FirstCallOnEveryPath(code, onZero ? at(code[*branch].target) : next(*branch), calls);
  if (first) return first;
  *why = Why("the ways the routine takes when the call at %08X answers 0 reach no one call of the title's code first",
             code[call].address);
  return std::nullopt;
}

std::optional<size_t> CaseCall(Reading& r, const x86::Walk& walk, const std::vector<TitleCall>& calls, uint32_t value,
                               std::string* why) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  if (walk.cases.size() != 1) {
    *why = Why("the routine goes through %zu jump tables, not 1", walk.cases.size());
    return std::nullopt;
  }
  const auto& [jumpAddress, cases] = *walk.cases.begin();
  const std::optional<uint32_t> target = CaseTarget(r, walk, jumpAddress, cases, value, why);
  if (!target) return std::nullopt;
  const std::optional<size_t> first = FirstCallOnEveryPath(code, IndexAt(code, *target), calls);
  if (!first) *why = Why("the ways from the case for %u at %08X reach no one call of the title's code first", value, *target);
  return first;
}

std::optional<size_t> DirectCallsOf(Reading& r, uint32_t target, uint32_t callee) {
  std::string why;
  const x86::Walk* walk = target >= r.image.codeBegin && target < r.image.codeEnd ? WalkOf(r, target, &why) : nullptr;
  if (!walk) return std::nullopt;
  size_t n = 0;
  for (const x86::Instruction& in : walk->instructions)
    n += (in.opcode == 0xE8 || in.flow == x86::Flow::kJump || in.flow == x86::Flow::kConditional) && in.target == callee &&
         callee != target;
  return n;
}

std::optional<uint32_t> ConstructedTable(Reading& r, uint32_t constructor, std::string* why) {
  if (constructor < r.image.codeBegin || constructor >= r.image.codeEnd) {
    *why = Why("the constructor %08X is not in the title's code", constructor);
    return std::nullopt;
  }
  const x86::Walk* walk = WalkOf(r, constructor, why);
  if (!walk) return std::nullopt;
  std::optional<int64_t> into[8];  // how far into the object each register points
  into[x86::kEcx] = 0;
  std::optional<uint32_t> table;
  for (const x86::Instruction& in : walk->instructions) {
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    if (in.flow == x86::Flow::kCall) {
      into[x86::kEax] = into[x86::kEcx] = into[x86::kEdx] = std::nullopt;
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV && a && a->IsMemory() && a->bits == 32 && !a->segmentOverride &&
        a->base != x86::kNoRegister && a->index == x86::kNoRegister && b &&
        b->kind == x86::Operand::Kind::kImmediate) {
      if (into[a->base] && *into[a->base] + a->displacement == 0 && InReadOnlyData(r.image, b->immediate))
        table = b->immediate;
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV && WholeRegister(a, x86::kNoRegister) && WholeRegister(b, x86::kNoRegister)) {
      into[a->reg] = into[b->reg];
      continue;
    }
    if (in.mnemonic == ZYDIS_MNEMONIC_LEA && WholeRegister(a, x86::kNoRegister) && b && b->kind == x86::Operand::Kind::kAddress &&
        b->base != x86::kNoRegister && b->index == x86::kNoRegister && !b->segmentOverride) {
      const std::optional<int64_t> base = into[b->base];
      into[a->reg] = base ? std::optional<int64_t>(*base + b->displacement) : std::nullopt;
      continue;
    }
    for (uint8_t reg = 0; reg < 8; ++reg)
      if (in.Writes(reg)) into[reg] = std::nullopt;
  }
  if (!table)
    *why = Why("the constructor %08X stores no address of the image's read-only data into its object's first word",
               constructor);
  return table;
}

namespace {

// The arguments of each call a routine's code makes (its direct calls and those through a pointer),
// as the machine along its paths has them at the call: the words written since the call before, as
// many as a bound callee takes. Calls whose arguments cannot be followed are left out.
std::vector<std::vector<x86::Word>> ArgumentsOfEachCall(Reading& r, const x86::Walk& walk) {
  const RoutineCode c = CodeOf(r, walk);
  const x86::RoutineFlow& flow = c.flow;
  std::vector<std::vector<x86::Word>> out;
  for (size_t i = 0; i < walk.instructions.size(); ++i) {
    if (walk.instructions[i].flow != x86::Flow::kCall) continue;
    const x86::Machine m = flow.Before(walk, i, r.callee);
    if (!m.followed) continue;
    out.push_back(ArgumentWords(c, m, i));
  }
  return out;
}

}  // namespace

std::optional<uint32_t> HandedEntryOf(Reading& r, uint32_t routine, const x86::Walk& walk, uint32_t number,
                                      std::string* why) {
  std::set<uint32_t> entries;
  for (const std::vector<x86::Word>& words : ArgumentsOfEachCall(r, walk)) {
    const bool handed = number == 0 || std::any_of(words.begin(), words.end(), [&](const x86::Word& w) {
                          return w.value && *w.value == number;
                        });
    if (handed)
      for (const x86::Word& w : words)
        if (w.value && *w.value >= r.image.codeBegin && *w.value < r.image.codeEnd) entries.insert(*w.value);
  }
  if (entries.size() == 1) return *entries.begin();
  const std::string of = number ? Why(" handed %u", number) : std::string();
  *why = Why("routine %08X hands %zu addresses of the title's code to its calls%s, not 1", routine, entries.size(),
             of.c_str());
  return std::nullopt;
}

namespace {

// Whether a routine's code hands the number to one of its calls, or nothing when its code cannot be
// read.
std::optional<bool> HandsNumber(Reading& r, uint32_t routine, uint32_t number) {
  std::string why;
  const x86::Walk* walk = routine >= r.image.codeBegin && routine < r.image.codeEnd ? WalkOf(r, routine, &why) : nullptr;
  if (!walk) return std::nullopt;
  for (const std::vector<x86::Word>& words : ArgumentsOfEachCall(r, *walk))
    for (const x86::Word& w : words)
      if (w.value && *w.value == number) return true;
  return false;
}

}  // namespace

std::optional<uint32_t> TargetThatHands(Reading& r, uint32_t routine, const std::vector<uint32_t>& targets,
                                        uint32_t number, std::string* why) {
  std::vector<uint32_t> matching;
  for (uint32_t t : std::set<uint32_t>(targets.begin(), targets.end()))
    if (HandsNumber(r, t, number).value_or(false)) matching.push_back(t);
  if (matching.size() == 1) return matching[0];
  *why = Why("routine %08X calls %zu routines that hand the number %u to a call, not 1", routine, matching.size(), number);
  return std::nullopt;
}

// The calls told by what becomes of their answer.

namespace {

// Whether an x87 step is a compare (not a conditional move, which takes its operands as values).
bool X87Compare(const x86::Instruction& in) {
  switch (in.mnemonic) {
    case ZYDIS_MNEMONIC_FCOM: case ZYDIS_MNEMONIC_FCOMP: case ZYDIS_MNEMONIC_FCOMPP: case ZYDIS_MNEMONIC_FUCOM:
    case ZYDIS_MNEMONIC_FUCOMP: case ZYDIS_MNEMONIC_FUCOMPP: case ZYDIS_MNEMONIC_FCOMI: case ZYDIS_MNEMONIC_FCOMIP:
    case ZYDIS_MNEMONIC_FUCOMI: case ZYDIS_MNEMONIC_FUCOMIP: return true;
    default: return false;
  }
}

// The address the other operand of a compare was read from: its own, or that of the float a stack
// word or a register the flow knows holds (nothing where the flow does not know).
std::optional<uint32_t> ComparedWith(const x86::Machine& machine, const x86::Operand& m) {
  if (m.Absolute()) return uint32_t(m.displacement);
  if (const std::optional<int32_t> slot = machine.StackSlot(m); slot && machine.stack.count(*slot))
    return machine.stack.at(*slot).word.from;
  return std::nullopt;
}

// The SSE registers that hold the answer after a step of the SSE units (bit i for XMMi), and the
// address the step compares it with (comiss, ucomiss) when it does.
uint8_t StepSseAnswer(const RoutineCode& c, size_t j, uint8_t answer, std::vector<std::optional<uint32_t>>& partners) {
  const x86::Instruction& in = c.walk.instructions[j];
  const x86::Operand* a = in.Shown(0);
  const x86::Operand* b = in.Shown(1);
  auto holds = [&](const x86::Operand* o) { return o && o->kind == x86::Operand::Kind::kXmm && (answer >> o->reg & 1); };
  if (in.sse == x86::SseStep::kCompare && (holds(a) || holds(b))) {
    const x86::Operand* other = holds(a) ? b : a;
    const x86::Machine machine = c.flow.Before(c.walk, j, c.callee);
    if (!other) partners.push_back(std::nullopt);
    else if (other->IsMemory()) partners.push_back(ComparedWith(machine, *other));
    else if (other->kind == x86::Operand::Kind::kXmm) partners.push_back(machine.xmm[other->reg].word.from);
    return answer;
  }
  if (!a || a->kind != x86::Operand::Kind::kXmm) return answer;  // a store, a compare: no register written
  const bool copies = (in.sse == x86::SseStep::kMove || in.sse == x86::SseStep::kConversion) && holds(b);
  return copies ? uint8_t(answer | 1u << a->reg) : uint8_t(answer & ~(1u << a->reg));
}

}  // namespace

// The floats of the image the answer of the call at code[call] is compared with, along every way on
// from the call (each instruction once): where it lies on the x87 stack is followed through loads,
// exchanges and register copies, up to a step that takes it, and from XMM0 (where a routine of the
// SSE units leaves it) through copies into other SSE registers, and through the stack word it is
// stored in and loaded back from by either unit (a compiler of SSE code stores an x87 answer and
// loads it into an SSE register); a compare gives the address its other operand was read from,
// directly or by way of a stack word, x87 register or SSE register the flow knows holds a float read
// from there (nothing where the flow does not know).
std::vector<std::optional<uint32_t>> AnswerComparedWith(const RoutineCode& c, size_t call) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  std::vector<std::optional<uint32_t>> partners;
  std::vector<bool> visited(code.size(), false);
  // Before an instruction: the answer's place st(i) (-1: not on the x87 stack), the SSE registers
  // that hold it, and the stack word it is stored in.
  struct Place {
    int at = -1;
    uint8_t xmm = 0;
    std::optional<int32_t> saved;
  };
  std::vector<std::pair<size_t, Place>> work;
  auto onward = [&](size_t j, const Place& p) {
    if (p.at < 0 && !p.xmm && !p.saved) return;
    for (const std::optional<size_t>& k : WaysOn(c.walk, j))
      if (k) work.push_back({*k, p});
  };
  onward(call, Place{0, 1, std::nullopt});
  while (!work.empty()) {
    const size_t j = work.back().first;
    Place p = work.back().second;
    work.pop_back();
    if (visited[j]) continue;
    visited[j] = true;
    const x86::Instruction& in = code[j];
    if (in.flow == x86::Flow::kCall) {  // the callee takes the x87 stack empty, and keeps what SSE registers it keeps
      onward(j, Place{-1, uint8_t(p.xmm & (c.callee ? c.callee(in).xmmKept : 0)), p.saved});
      continue;
    }
    // The stack word the step's memory operand names, when the answer is, or may be, stored.
    const x86::Operand* m = in.Memory();
    std::optional<int32_t> slot;
    if (m && m->IsMemory() && (p.saved || p.at == 0 || p.xmm)) slot = c.flow.Before(c.walk, j, c.callee).StackSlot(*m);
    const bool fromSaved = slot && slot == p.saved && m->Reads() && m->floating && m->bits == 32;
    const bool overSaved = slot && p.saved && m->Writes() && *slot < *p.saved + 4 && *slot + int32_t(m->bits / 8) > *p.saved;
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    if (in.sse != x86::SseStep::kNone) {
      const bool storesAnswer = in.sse == x86::SseStep::kMove && slot && m->Writes() && m->bits == 32 && b &&
                                b->kind == x86::Operand::Kind::kXmm && (p.xmm >> b->reg & 1);
      if (overSaved) p.saved.reset();
      if (storesAnswer) p.saved = slot;
      if (fromSaved && in.sse == x86::SseStep::kMove && a && a->kind == x86::Operand::Kind::kXmm)
        p.xmm = uint8_t(p.xmm | 1u << a->reg);
      else
        p.xmm = StepSseAnswer(c, j, p.xmm, partners);
      onward(j, p);
      continue;
    }
    if (!in.x87) {
      if (overSaved) p.saved.reset();
      onward(j, p);
      continue;
    }
    const int at = p.at;
    const bool onRegister = a && a->kind == x86::Operand::Kind::kX87 && a->reg < 8;
    if (at >= 0 && X87Compare(in) && (in.x87Read >> at & 1)) {
      const x86::Machine machine = c.flow.Before(c.walk, j, c.callee);
      if (m && m->IsMemory()) {
        partners.push_back(ComparedWith(machine, *m));
      } else {
        for (int k = 0; k < 8; ++k)
          if (k != at && (in.x87Read >> k & 1)) partners.push_back(machine.st[k]);
      }
      p.at = -1;
      onward(j, p);
      continue;
    }
    int next = at;
    switch (in.mnemonic) {
      case ZYDIS_MNEMONIC_FLD:
      case ZYDIS_MNEMONIC_FILD:
        next = fromSaved && in.mnemonic == ZYDIS_MNEMONIC_FLD ? 0 : at < 0 ? -1 : at + 1;  // the answer loaded back
        break;
      case ZYDIS_MNEMONIC_FXCH:
        if (onRegister && at >= 0) next = at == 0 ? a->reg : at == a->reg ? 0 : at;
        break;
      case ZYDIS_MNEMONIC_FST:
      case ZYDIS_MNEMONIC_FSTP: {
        const bool pops = in.mnemonic == ZYDIS_MNEMONIC_FSTP;
        if (overSaved) p.saved.reset();
        if (at == 0 && slot && m->floating && m->bits == 32) p.saved = slot;  // stored as a float word
        if (at < 0) break;
        if (onRegister && at == a->reg && a->reg != 0) next = -1;  // written over
        else if (onRegister && at == 0 && pops) next = a->reg - 1;  // moved into st(i)
        else if (at == 0 && pops) next = -1;                        // stored and gone
        else next = pops ? at - 1 : at;
        break;
      }
      default:
        if (overSaved) p.saved.reset();
        if (at < 0) break;
        // Taken in a step of another kind, or written over: this way makes no compare of it.
        if ((in.x87Read >> at & 1) || (in.x87Written >> at & 1) || in.x87Pops > at) next = -1;
        else next = at + in.x87Pushes - in.x87Pops;
        break;
    }
    p.at = next >= 0 && next < 8 ? next : -1;
    onward(j, p);
  }
  return partners;
}

std::optional<uint32_t> TargetWhoseAnswerIsCompared(Reading& r, uint32_t routine, const x86::Walk& walk,
                                                    const std::vector<TitleCall>& calls,
                                                    std::optional<uint32_t> with, std::string* why) {
  const RoutineCode c = CodeOf(r, walk);
  std::set<uint32_t> matching;
  for (const TitleCall& t : calls)
    for (const std::optional<uint32_t>& p : AnswerComparedWith(c, t.at))
      if (p && (with ? *p == *with : InReadOnlyData(r.image, *p))) matching.insert(t.target);
  if (matching.size() == 1) return *matching.begin();
  *why = with ? Why("routine %08X compares the answers of %zu routines it calls with the float at %08X, not 1", routine,
                    matching.size(), *with)
              : Why("routine %08X compares the answers of %zu routines it calls with a float of the image, not 1",
                    routine, matching.size());
  return std::nullopt;
}

// -- A step over one call (ThroughCallThatCallsOneThatCalls) --
std::optional<uint32_t> TargetOverOne(Reading& r, uint32_t routine, const std::vector<uint32_t>& targets,
                                      const CallStep& c, std::string* why) {
  std::vector<uint32_t> matching;
  for (uint32_t t : std::set<uint32_t>(targets.begin(), targets.end())) {
    std::string unread;
    const x86::Walk* walk = t >= r.image.codeBegin && t < r.image.codeEnd ? WalkOf(r, t, &unread) : nullptr;
    if (!walk) continue;
    bool leads = false;
    for (const TitleCall& u : TitleCallsAt(r, t, *walk)) {
      if (u.target == t) continue;
      const std::optional<size_t> n = DirectCallsOf(r, u.target, c.calling);
      leads = leads || (n && *n == c.times);
    }
    if (leads) matching.push_back(t);
  }
  if (matching.size() != 1) {
    *why = Why("routine %08X calls %zu routines that call one that calls %08X %u times, not 1", routine,
               matching.size(), c.calling, c.times);
    return std::nullopt;
  }
  return matching[0];
}

// -- end of the step over one call --

}  // namespace guest::locators
