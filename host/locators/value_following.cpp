#include "host/locators/value_following.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "host/locators/code_paths.h"
#include "host/locators/reasons.h"

namespace guest::locators {

namespace {

// A word of the stack that holds the value followed: whether it was turned round, and the
// instruction that saved it there.
struct SavedWord {
  bool negated = false;
  size_t writer = 0;
};

// What the follower knows on one path from the read: the x87 registers and the SSE registers, the
// stack's words that hold the value (by their offset from the entry's stack pointer, as the machine
// keeps it) and the machine itself, which follows the stack pointer and the frame.
struct FollowState {
  FloatRegisters x;
  std::map<int32_t, SavedWord> saved;
  x86::Machine machine;
  uint8_t uses = 0;  // what this way has done with the value so far
  std::vector<std::pair<size_t, int32_t>> savedHere;  // the stack words this way saved it in
};

}  // namespace

x86::Machine MachineAt(const RoutineCode& c, size_t i, bool* entryRelative) {
  x86::Machine m = c.flow.Before(c.walk, i, c.callee);
  if (entryRelative) *entryRelative = m.followed;
  if (!m.followed) m = x86::Machine{};
  return m;
}

UseDetail FollowUse(const RoutineCode& c, size_t i) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  const x86::Instruction& read = code[i];
  UseDetail out;
  const x86::Operand* memory = read.Memory();
  if (!memory || !memory->IsMemory()) return out;
  const x86::Operand* to = read.Shown(0);
  if (const uint8_t use = StepUse(read)) {
    out.use = out.everyWay = use;
    out.usedAt.push_back(i);
    if (read.x87) out.partners = PartnerOf(OriginsBefore(c, i).st[0].origin);
    else if (read.sse != x86::SseStep::kNone && to && to->kind == x86::Operand::Kind::kXmm)
      out.partners = PartnerOf(OriginsBefore(c, i).xmm[to->reg]);
    return out;
  }
  if (read.mnemonic == ZYDIS_MNEMONIC_PUSH) {
    out.use = out.everyWay = kHanded;
    return out;
  }
  // The instruction after code[j] in the same straight run (a call's return included).
  auto follows = [&](size_t j) {
    return j + 1 < code.size() && code[j + 1].address == code[j].address + code[j].length &&
           (code[j].flow == x86::Flow::kNext || code[j].flow == x86::Flow::kCall);
  };
  if (read.mnemonic == ZYDIS_MNEMONIC_MOV && to && to->kind == x86::Operand::Kind::kGeneral && to->bits == 32) {
    // A word moved into a register: the first instruction that reads or writes the register, in
    // one straight run of code (so what it does there, it does every way on).
    auto inTheRun = [&]() -> UseDetail& {
      constexpr size_t kFollowed = 64;
      const uint8_t r = to->reg;
      x86::Machine machine = MachineAt(c, i);
      machine.Step(code, i, c.callee);
      for (size_t j = i, steps = 0; follows(j) && steps < kFollowed; ++steps) {
        const x86::Instruction& in = code[++j];
        if (in.flow == x86::Flow::kCall) {
          if (r == x86::kEax || r == x86::kEcx || r == x86::kEdx) return out;
          machine.Step(code, j, c.callee);
          continue;
        }
        const x86::Operand* a = in.Shown(0);
        const x86::Operand* b = in.Shown(1);
        auto isOurs = [&](const x86::Operand* o) {
          return o && o->kind == x86::Operand::Kind::kGeneral && o->reg == r && o->bits == 32;
        };
        if (in.mnemonic == ZYDIS_MNEMONIC_PUSH && isOurs(a)) {
          out.use = kHanded;
          return out;
        }
        if (in.mnemonic == ZYDIS_MNEMONIC_MOV && a && a->IsMemory() && a->bits == 32 && isOurs(b) &&
            !(a->base == r || a->index == r)) {
          const bool handed = OntoTheStack(*a, machine);
          out.use = handed ? kHanded : kStored;
          if (!handed && !a->Absolute()) out.fields.push_back(uint32_t(a->displacement));
          return out;
        }
        if (in.Reads(r) || in.Writes(r)) {
          if (in.conditionalMove) out.use = kCompared;
          return out;
        }
        machine.Step(code, j, c.callee);
      }
      return out;
    };
    inTheRun().everyWay = out.use;
    return out;
  }
  // A float loaded onto the x87 stack, or into an SSE register (in either width: a conversion to
  // double is the same value).
  const bool intoXmm = (read.sse == x86::SseStep::kMove || read.sse == x86::SseStep::kConversion) && to &&
                       to->kind == x86::Operand::Kind::kXmm && memory->Reads();
  if (!memory->floating || (read.mnemonic != ZYDIS_MNEMONIC_FLD && !intoXmm)) return out;

  auto add = [&](FollowState& st, uint8_t use, uint8_t partners, bool turned) {
    out.use |= use;
    st.uses |= use;
    out.partners |= partners;
    out.turned = out.turned || turned;
  };
  // A word the value was saved in that no path loads back before something writes over it (or
  // the stack pointer leaves it behind, or the routine returns) was a call's argument.
  std::set<std::pair<size_t, int32_t>> savedWords, loadedWords;  // by their writer and place
  auto writtenOver = [](FollowState& st, int32_t at, uint32_t bytes) {
    for (auto it = st.saved.begin(); it != st.saved.end();)
      it = at < it->first + 4 && at + int32_t(bytes) > it->first ? st.saved.erase(it) : std::next(it);
  };
  auto settle = [](FollowState& st) {  // the words the stack pointer has left behind, or all once it is lost
    if (!st.machine.followed) st.saved.clear();
    while (!st.saved.empty() && st.saved.begin()->first < st.machine.esp) st.saved.erase(st.saved.begin());
  };
  FollowState start;
  start.x = OriginsBefore(c, i);
  if (intoXmm) start.x.xmm[to->reg] = {true, false, Origin::kOther};
  else start.x.Push({true, false, Origin::kOther});
  bool entryRelative = false;  // the machine's offsets are the entry's: a word above 4 is an argument
  start.machine = MachineAt(c, i, &entryRelative);
  start.machine.Step(code, i, c.callee);
  constexpr size_t kFollowedSteps = 8192;
  std::vector<bool> visited(code.size(), false);
  std::vector<std::pair<size_t, FollowState>> work;
  std::vector<FollowState> ends;  // each way's state where it ends: a step took the value, or it is gone
  auto onward = [&](size_t j, const FollowState& st) {
    if (!st.x.Any() && st.saved.empty()) {  // nothing of the value is left on this path
      ends.push_back(st);
      return;
    }
    const std::vector<std::optional<size_t>> ways = WaysOn(c.walk, j);
    if (ways.empty()) ends.push_back(st);  // a return: the value goes back unused
    for (const std::optional<size_t>& k : ways)
      if (k) work.push_back({*k, st});
      else ends.push_back(st);
  };
  onward(i, start);
  for (size_t steps = 0; !work.empty() && steps < kFollowedSteps; ++steps) {
    const size_t j = work.back().first;
    FollowState st = std::move(work.back().second);
    work.pop_back();
    if (visited[j]) continue;
    visited[j] = true;
    const x86::Instruction& in = code[j];
    bool used = false;  // a step took the value: this path ends
    if (in.flow == x86::Flow::kCall) {
      st.x.AcrossACall(c.callee ? c.callee(in) : x86::Callee{});
      st.machine.Step(code, j, c.callee);
      settle(st);
    } else if (in.sse != x86::SseStep::kNone) {
      const x86::Operand* m = in.Memory();
      const bool inMemory = m && m->IsMemory();
      const std::optional<int32_t> slot = inMemory ? st.machine.StackSlot(*m) : std::nullopt;
      auto word = slot ? st.saved.find(*slot) : st.saved.end();
      const bool ourWord = word != st.saved.end() && m->floating && m->Reads();
      const x86::Operand* a = in.Shown(0);
      FloatRegister* into = a && a->kind == x86::Operand::Kind::kXmm ? &st.x.xmm[a->reg] : nullptr;
      // What the source holds: a register's, the value again from a word it was saved in, or what
      // the memory word is.
      FloatRegister loaded{};
      if (ourWord) {
        loadedWords.insert({word->second.writer, word->first});
        loaded = {true, word->second.negated, Origin::kOther};
      } else if (inMemory) {
        loaded = SseLoadedFrom(c, *m, entryRelative && ArgumentWord(*m, st.machine));
      }
      const FloatRegister source = SseSource(st.x, in, loaded);
      const SseTaking taking = TakingOf(in, into, source);
      const uint8_t use = StepUse(in);
      if (use && taking.takes) {
        // Taken with the other operand.
        const uint8_t partner = taking.both ? 0 : taking.intoOurs ? PartnerOf(source) : into ? PartnerOf(*into) : 0;
        add(st, TurnedUse(use, taking.negated), partner, taking.negated);
        out.usedAt.push_back(j);
        used = true;
      } else if (in.sse == x86::SseStep::kMove && !into && source.ours && inMemory) {
        // A store of the value as it is: into a word of the stack, or into a record or a variable.
        if (slot) {
          writtenOver(st, *slot, std::max<uint32_t>(m->bits / 8, 1));
          st.saved[*slot] = SavedWord{source.negated, j};
          savedWords.insert({j, *slot});
          st.savedHere.push_back({j, *slot});
        } else if (!source.negated) {
          out.use |= kStored;
          st.uses |= kStored;
          if (!m->Absolute()) out.fields.push_back(uint32_t(m->displacement));
        }
      } else if (taking.takes && in.sse != x86::SseStep::kMove && in.sse != x86::SseStep::kConversion &&
                 !TurnsRound(in, into ? *into : FloatRegister{}, source)) {
        used = true;  // taken in a step of another kind (a conversion to a whole number, a root, a mask)
      } else if (source.ours && in.sse == x86::SseStep::kMove && !into) {
        used = true;  // moved into a general register
      }
      if (!used) {
        if (slot && in.WritesMemory() && !(in.sse == x86::SseStep::kMove && source.ours))
          writtenOver(st, *slot, std::max<uint32_t>(m->bits / 8, 1));
        StepSse(st.x, in, source);
        st.machine.Step(code, j, c.callee);
        settle(st);
      }
    } else if (!in.x87) {
      // The stack's words it writes are written over, those it pushes too.
      for (int k = 0; k < in.operandCount; ++k)
        if (in.operands[k].IsMemory() && in.operands[k].Writes() && in.operands[k].shown)
          if (const std::optional<int32_t> at = st.machine.StackSlot(in.operands[k]))
            writtenOver(st, *at, std::max<uint32_t>(in.operands[k].bits / 8, 1));
      const int32_t before = st.machine.esp;
      st.machine.Step(code, j, c.callee);
      if (st.machine.followed && st.machine.esp < before) writtenOver(st, st.machine.esp, uint32_t(before - st.machine.esp));
      settle(st);
    } else {
      const x86::Operand* m = in.Memory();
      const bool inMemory = m && m->IsMemory();
      // The stack word the step's memory operand names, when it names one.
      const std::optional<int32_t> slot = inMemory ? st.machine.StackSlot(*m) : std::nullopt;
      const bool onStack = slot.has_value();
      const int32_t at = slot.value_or(0);
      auto word = onStack ? st.saved.find(at) : st.saved.end();
      const bool ourWord = word != st.saved.end() && m->floating;
      int mine = -1;  // an x87 register the step reads (or, a conditional move, writes) that holds the value
      for (int k = 0; k < 8 && mine < 0; ++k)
        if (st.x.st[k].ours && ((in.x87Read >> k & 1) || (in.conditionalMove && (in.x87Written >> k & 1)))) mine = k;
      const uint8_t use = StepUse(in);
      const bool moves = in.mnemonic == ZYDIS_MNEMONIC_FLD || in.mnemonic == ZYDIS_MNEMONIC_FXCH ||
                         in.mnemonic == ZYDIS_MNEMONIC_FST || in.mnemonic == ZYDIS_MNEMONIC_FSTP ||
                         in.mnemonic == ZYDIS_MNEMONIC_FCHS || in.mnemonic == ZYDIS_MNEMONIC_FFREE ||
                         (KeepsTheRegisters(in) && in.mnemonic != ZYDIS_MNEMONIC_FTST);
      if (use && mine >= 0) {
        // Taken with the other operand: the memory word, or the other register the step reads.
        uint8_t partner = 0;
        if (inMemory) {
          partner = ourWord                                        ? 0
                    : !m->floating                                 ? kByWholeNumber
                    : FixedWordOperand(*m)                         ? kByFixedWord
                    : entryRelative && ArgumentWord(*m, st.machine) ? kByArgument
                                                                   : 0;
        } else {
          for (int k = 0; k < 8; ++k)
            if (k != mine && (in.x87Read >> k & 1) && !st.x.st[k].ours) partner |= PartnerOf(st.x.st[k].origin);
        }
        add(st, TurnedUse(use, st.x.st[mine].negated), partner, st.x.st[mine].negated);
        out.usedAt.push_back(j);
        used = true;
      } else if (use && ourWord) {
        loadedWords.insert({word->second.writer, word->first});
        add(st, TurnedUse(use, word->second.negated), PartnerOf(st.x.st[0].origin), word->second.negated);
        out.usedAt.push_back(j);
        used = true;
      } else if (mine >= 0 && !moves && !use) {
        used = true;  // taken in a step of another kind (a conversion, a root, a sine)
      } else {
        FloatRegister loaded = inMemory ? LoadedFrom(*m, entryRelative && ArgumentWord(*m, st.machine)) : FloatRegister{};
        if (in.mnemonic == ZYDIS_MNEMONIC_FLD && ourWord) {
          // The value again when it comes back from a word it was saved in.
          loadedWords.insert({word->second.writer, word->first});
          loaded = {true, word->second.negated, Origin::kOther};
        }
        const bool store = (in.mnemonic == ZYDIS_MNEMONIC_FST || in.mnemonic == ZYDIS_MNEMONIC_FSTP) && inMemory;
        if (onStack && in.WritesMemory()) writtenOver(st, at, std::max<uint32_t>(m->bits / 8, 1));
        if (store && st.x.st[0].ours && m->floating && m->bits <= 64) {
          // A store of the value as it is: into a word of the stack, or into a record or a variable.
          if (onStack) {
            st.saved[at] = SavedWord{st.x.st[0].negated, j};
            savedWords.insert({j, at});
            st.savedHere.push_back({j, at});
          } else if (!st.x.st[0].negated) {
            out.use |= kStored;
            st.uses |= kStored;
            if (!m->Absolute()) out.fields.push_back(uint32_t(m->displacement));
          }
        }
        StepX87(st.x, in, loaded);
        st.machine.Step(code, j, c.callee);
        settle(st);
      }
    }
    if (used) ends.push_back(std::move(st));
    else onward(j, st);
  }
  for (const auto& w : savedWords)
    if (!loadedWords.count(w)) out.use |= kHanded;
  // A way that met another's path goes on as that one did; the others each end as they end.
  out.everyWay = ends.empty() ? 0 : 0xFF;
  for (const FollowState& st : ends) {
    uint8_t uses = st.uses;
    for (const auto& w : st.savedHere)
      if (!loadedWords.count(w)) uses |= kHanded;
    out.everyWay &= uses;
  }
  return out;
}

uint8_t OredIntoAWord(const std::vector<x86::Instruction>& code, size_t i) {
  const x86::Instruction& read = code[i];
  const x86::Operand* to = read.Shown(0);
  const x86::Operand* from = read.Shown(1);
  if ((read.mnemonic != ZYDIS_MNEMONIC_MOV && read.mnemonic != ZYDIS_MNEMONIC_OR) || !WholeRegister(to, x86::kNoRegister) ||
      !from || !from->IsMemory() || from->bits != 32)
    return 0;
  uint8_t r = to->reg;
  bool ored = read.mnemonic == ZYDIS_MNEMONIC_OR;
  constexpr size_t kFollowed = 32;
  for (size_t j = i, steps = 0; j + 1 < code.size() && steps < kFollowed; ++steps) {
    const x86::Instruction& before = code[j];
    if (before.flow != x86::Flow::kNext || code[j + 1].address != before.address + before.length) return 0;
    const x86::Instruction& in = code[++j];
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    if (in.mnemonic == ZYDIS_MNEMONIC_OR && !ored && AbsoluteWord(a) && WholeRegister(b, r)) return kOred;  // or [abs], r
    if (in.mnemonic == ZYDIS_MNEMONIC_MOV && ored && AbsoluteWord(a) && WholeRegister(b, r)) return kOred;
    if (in.mnemonic == ZYDIS_MNEMONIC_OR && !ored && WholeRegister(b, r) && WholeRegister(a, x86::kNoRegister) &&
        a->reg != r) {
      r = a->reg;  // or r2, r: the entry is or-ed into r2
      ored = true;
      continue;
    }
    if (in.Reads(r) || in.Writes(r)) return 0;
  }
  return 0;
}

bool TakenAsAsked(const Locator& l, const UseDetail& d, const std::function<bool(uint32_t)>& knownDataStart) {
  if (l.partners && !(d.partners & l.partners)) return false;
  if (l.intoField && std::none_of(d.fields.begin(), d.fields.end(), [&](uint32_t disp) {
        return disp == l.field || knownDataStart(disp - l.field);
      }))
    return false;
  if (l.turned == 1 && !d.turned) return false;
  if (l.turned == 2 && d.turned) return false;
  return true;
}

std::string TakenText(const Locator& l) {
  std::string out;
  if (l.partners) out = "taken with " + PartnerText(l.partners);
  if (l.intoField) out += (out.empty() ? "" : ", ") + Why("put in field +%u of a record", l.field);
  if (l.turned) out += std::string(out.empty() ? "" : ", ") + (l.turned == 1 ? "turned round first" : "not turned round");
  return out;
}

}  // namespace guest::locators
