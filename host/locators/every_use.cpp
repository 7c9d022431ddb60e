#include "host/locators/every_use.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "host/locators/code_paths.h"
#include "host/locators/reasons.h"
#include "host/locators/register_flow.h"
#include "host/locators/value_following.h"

namespace guest::locators {

// ---- A float followed to every use it has (EveryUse, InProducts, HandedAs) ----

namespace {

// What one x87 register, SSE register or saved stack word holds of a float followed to every use:
// nothing of it, the value itself (perhaps turned round), or a product it is a factor of (by the
// instruction that made it); or, in an SSE register, a sign mask an exclusive or turns floats round
// with.
struct Followed {
  enum class Kind : uint8_t { kNone, kValue, kProduct, kSignMask };
  Kind kind = Kind::kNone;
  bool negated = false;
  size_t product = 0;  // kProduct: the index of the multiplying step
  bool operator==(const Followed&) const = default;
};

// One way's state: the x87 registers and the SSE registers, the stack words holding the value or a
// product, the machine that follows the stack pointer, and the products this way has made and those
// it has handed to a call (a product copied into several places is handed where any copy is).
struct EveryUseState {
  Followed st[8];
  Followed xmm[8];
  std::map<int32_t, Followed> saved;
  x86::Machine machine;
  std::set<size_t> made, handed;

  void Push(Followed f) {
    for (int k = 7; k > 0; --k) st[k] = st[k - 1];
    st[0] = f;
  }
  void Pop() {
    for (int k = 0; k < 7; ++k) st[k] = st[k + 1];
    st[7] = {};
  }
  bool Holds() const {
    auto holds = [](const Followed& f) { return f.kind == Followed::Kind::kValue || f.kind == Followed::Kind::kProduct; };
    return !saved.empty() || std::any_of(std::begin(st), std::end(st), holds) ||
           std::any_of(std::begin(xmm), std::end(xmm), holds);
  }
  // What tells two states at one instruction apart for the walk (the machine's words aside).
  std::vector<int64_t> Key() const {
    std::vector<int64_t> k{machine.followed, machine.esp};
    for (const Followed& f : st) k.insert(k.end(), {int64_t(f.kind), f.negated, int64_t(f.product)});
    for (const Followed& f : xmm) k.insert(k.end(), {int64_t(f.kind), f.negated, int64_t(f.product)});
    for (const auto& [at, f] : saved) k.insert(k.end(), {at, int64_t(f.kind), f.negated, int64_t(f.product)});
    k.push_back(-1);
    k.insert(k.end(), made.begin(), made.end());
    k.push_back(-1);
    k.insert(k.end(), handed.begin(), handed.end());
    return k;
  }
};

// Follows the float read at code[i] (loaded, or taken at once by an arithmetic step) along every way
// of the routine from the read, adding what it finds to `out`.
void FollowEveryUse(const RoutineCode& c, size_t i, EveryUseDetail& out) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  using Kind = Followed::Kind;
  // A product is not handed as it is where a step takes it further or a store puts it elsewhere.
  auto lose = [&](const Followed& f) {
    if (f.kind == Kind::kProduct) out.products[f.product].otherwise = true;
  };
  auto writtenOver = [&](EveryUseState& s, int32_t at, uint32_t bytes) {
    for (auto it = s.saved.begin(); it != s.saved.end();)
      it = at < it->first + 4 && at + int32_t(bytes) > it->first ? s.saved.erase(it) : std::next(it);
  };
  auto settle = [&](EveryUseState& s) {  // the words the stack pointer has left behind, or all once it is lost
    for (auto it = s.saved.begin(); it != s.saved.end();)
      it = !s.machine.followed || it->first < s.machine.esp ? s.saved.erase(it) : std::next(it);
  };
  auto ends = [&](const EveryUseState& s) {  // a way's end: a product it made and handed to no call was dropped
    for (size_t p : s.made)
      if (!s.handed.count(p)) out.products[p].otherwise = true;
  };

  // What a step at code[j] that takes `taken` makes of them: the uses it makes of the value, the
  // products it takes further, and its result, a new product where it multiplies by the value.
  auto takenBy = [&](EveryUseState& s, size_t j, const Followed* taken, size_t count) {
    const uint8_t use = StepUse(code[j]);
    bool takesValue = false, negated = false;
    for (size_t k = 0; k < count; ++k) {
      const Followed& f = taken[k];
      if (f.kind == Kind::kValue) takesValue = true, negated = negated || f.negated;
      else lose(f);
    }
    if (takesValue) out.uses |= TurnedUse(use, negated);
    if (!takesValue || use != kMultiplied) return Followed{};
    out.products[j], s.made.insert(j);
    return Followed{Kind::kProduct, false, j};
  };

  // An arithmetic step of the x87 unit (or another that is no move) at code[j], the memory word it
  // reads holding `inMemory`.
  auto arithmetic = [&](EveryUseState& s, size_t j, const Followed& inMemory) {
    const x86::Instruction& in = code[j];
    Followed taken[9] = {inMemory};
    for (int k = 0; k < 8; ++k)
      if ((in.x87Read >> k & 1) || (in.conditionalMove && (in.x87Written >> k & 1))) taken[k + 1] = s.st[k];
    const Followed result = takenBy(s, j, taken, 9);
    for (int k = 0; k < in.x87Pushes; ++k) s.Push({});
    for (int k = 0; k < 8; ++k)
      if (in.x87Written >> k & 1) s.st[k] = result;
    for (int k = 0; k < in.x87Pops && k < 8; ++k) s.Pop();
  };

  // A step of the SSE units at code[j], the memory word it reads holding `inMemory` (or, for a load
  // of one, a sign mask): the uses it makes of the value, the products it takes further, and what its
  // destination holds after it.
  auto sse = [&](EveryUseState& s, size_t j, const Followed& inMemory) {
    const x86::Instruction& in = code[j];
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    Followed* into = a && a->kind == x86::Operand::Kind::kXmm ? &s.xmm[a->reg] : nullptr;
    const Followed source = b && b->kind == x86::Operand::Kind::kXmm ? s.xmm[b->reg] : b && b->IsMemory() ? inMemory : Followed{};
    switch (in.sse) {
      case x86::SseStep::kMove:
      case x86::SseStep::kConversion:
        if (into) *into = source;  // a copy, a load, the same float in the other width
        else lose(source);         // into a general register (a store is the caller's)
        return;
      case x86::SseStep::kFromWhole: *into = {}; return;
      default: break;
    }
    if (in.ClearsItself()) {
      *into = {};
      return;
    }
    const bool intoRead = into && in.TakesDestination();
    const bool turns = in.ExclusiveOr() && intoRead &&
                       ((into->kind == Kind::kSignMask) != (source.kind == Kind::kSignMask));
    if (turns) {
      Followed turned = into->kind == Kind::kSignMask ? source : *into;
      if (turned.kind == Kind::kValue) turned.negated = !turned.negated;
      else lose(turned), turned = {};
      *into = turned;
      return;
    }
    const Followed taken[2] = {source, intoRead ? *into : Followed{}};
    const Followed result = takenBy(s, j, taken, 2);
    if (into && in.sse != x86::SseStep::kCompare) *into = result;
  };

  EveryUseState start;
  start.machine = MachineAt(c, i);
  const x86::Instruction& read = code[i];
  const Followed value{Kind::kValue, false, 0};
  const x86::Operand* readInto = read.Shown(0);
  if (read.mnemonic == ZYDIS_MNEMONIC_FLD) start.Push(value);
  else if ((read.sse == x86::SseStep::kMove || read.sse == x86::SseStep::kConversion) && readInto &&
           readInto->kind == x86::Operand::Kind::kXmm)
    start.xmm[readInto->reg] = value;
  else if (read.sse != x86::SseStep::kNone && StepUse(read)) sse(start, i, value);
  else if (StepUse(read)) arithmetic(start, i, value);
  else return;
  start.machine.Step(code, i, c.callee);

  constexpr size_t kFollowedSteps = 16384;
  std::set<std::pair<size_t, std::vector<int64_t>>> visited;
  std::vector<std::pair<size_t, EveryUseState>> work;
  auto onward = [&](size_t j, EveryUseState& s) {
    if (!s.Holds()) return ends(s);  // nothing of the value or its products is left on this way
    const std::vector<std::optional<size_t>> ways = WaysOn(c.walk, j);
    if (ways.empty()) ends(s);  // a return
    for (const std::optional<size_t>& k : ways)
      if (k) work.push_back({*k, s});
      else ends(s);  // out of the walk
  };
  onward(i, start);
  for (size_t steps = 0; !work.empty(); ++steps) {
    const size_t j = work.back().first;
    EveryUseState s = std::move(work.back().second);
    work.pop_back();
    if (steps >= kFollowedSteps) {  // a way followed no further is a way the products may be dropped on
      ends(s);
      continue;
    }
    if (!visited.insert({j, s.Key()}).second) continue;
    const x86::Instruction& in = code[j];
    if (in.flow == x86::Flow::kCall) {
      // The words from the stack pointer up written since the last call are its arguments, as many as
      // a known callee takes; a product saved in one is handed to the call as that argument.
      const x86::Callee callee = c.callee ? c.callee(in) : x86::Callee{};
      const uint32_t most = callee.known ? (callee.arguments ? callee.arguments : callee.pops / 4) : 0;
      const size_t count = s.machine.Arguments(true, most).size();
      const uint32_t target = in.opcode == 0xE8 ? in.target : 0;
      for (const auto& [at, f] : s.saved) {
        const int32_t offset = at - s.machine.esp;
        if (s.machine.followed && offset >= 0 && offset % 4 == 0 && size_t(offset / 4) < count &&
            f.kind == Kind::kProduct) {
          out.products[f.product].handed.insert({target, uint32_t(offset / 4)});
          s.handed.insert(f.product);
        }
      }
      for (Followed& f : s.st) f = {};  // the callee takes the x87 stack empty
      for (Followed& f : s.xmm) f = {};  // and keeps no SSE register
      s.machine.Step(code, j, c.callee);
      settle(s);
    } else if (in.sse != x86::SseStep::kNone) {
      const x86::Operand* m = in.Memory();
      const bool inMemory = m && m->IsMemory();
      const std::optional<int32_t> slot = inMemory ? s.machine.StackSlot(*m) : std::nullopt;
      auto word = slot ? s.saved.find(*slot) : s.saved.end();
      Followed inWord = word != s.saved.end() && m->floating && m->Reads() ? word->second : Followed{};
      if (inMemory && m->Reads() && inWord.kind == Kind::kNone && SignMaskAt(c.image, *m)) inWord = {Kind::kSignMask, false, 0};
      const x86::Operand* b = in.Shown(1);
      if (in.sse == x86::SseStep::kMove && inMemory && m->Writes() && b && b->kind == x86::Operand::Kind::kXmm) {
        // A store of a register's float: into a word of the stack, or into a record or a variable.
        const Followed stored = s.xmm[b->reg];
        if (slot) {
          writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
          if ((stored.kind == Kind::kValue || stored.kind == Kind::kProduct) && m->floating && m->bits == 32)
            s.saved[*slot] = stored;
          else lose(stored);
        } else {
          if (stored.kind == Kind::kValue && !stored.negated) out.uses |= kStored;
          lose(stored);
        }
      } else {
        if (slot && in.WritesMemory()) writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
        sse(s, j, inWord);
      }
      s.machine.Step(code, j, c.callee);
      settle(s);
    } else if (!in.x87) {
      std::optional<Followed> pushed;  // a saved word pushed as it is
      if (in.mnemonic == ZYDIS_MNEMONIC_PUSH)
        if (const x86::Operand* m = in.Memory(); m && m->IsMemory() && m->bits == 32)
          if (const std::optional<int32_t> at = s.machine.StackSlot(*m))
            if (auto it = s.saved.find(*at); it != s.saved.end()) pushed = it->second;
      for (int k = 0; k < in.operandCount; ++k)
        if (in.operands[k].IsMemory() && in.operands[k].Writes() && in.operands[k].shown)
          if (const std::optional<int32_t> at = s.machine.StackSlot(in.operands[k]))
            writtenOver(s, *at, std::max<uint32_t>(in.operands[k].bits / 8, 1));
      const int32_t before = s.machine.esp;
      s.machine.Step(code, j, c.callee);
      if (s.machine.followed && s.machine.esp < before) writtenOver(s, s.machine.esp, uint32_t(before - s.machine.esp));
      if (pushed && s.machine.followed) s.saved[s.machine.esp] = *pushed;
      settle(s);
    } else {
      const x86::Operand* m = in.Memory();
      const bool inMemory = m && m->IsMemory();
      const std::optional<int32_t> slot = inMemory ? s.machine.StackSlot(*m) : std::nullopt;
      auto word = slot ? s.saved.find(*slot) : s.saved.end();
      const Followed inWord = word != s.saved.end() && m->floating && m->bits == 32 ? word->second : Followed{};
      const x86::Operand* a = in.Shown(0);
      const bool onRegister = a && a->kind == x86::Operand::Kind::kX87 && a->reg < 8;
      switch (in.mnemonic) {
        case ZYDIS_MNEMONIC_FLD: s.Push(onRegister ? s.st[a->reg] : inWord); break;
        case ZYDIS_MNEMONIC_FXCH:
          if (onRegister) std::swap(s.st[0], s.st[a->reg]);
          break;
        case ZYDIS_MNEMONIC_FST:
        case ZYDIS_MNEMONIC_FSTP: {
          const Followed top = s.st[0];
          if (onRegister) {
            s.st[a->reg] = top;
          } else if (slot) {
            writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
            if (top.kind != Kind::kNone && m->floating && m->bits == 32) s.saved[*slot] = top;
            else lose(top);  // a double or a wider word of the stack: no longer the float as it is
          } else if (inMemory) {
            if (top.kind == Kind::kValue && !top.negated) out.uses |= kStored;
            lose(top);
          }
          if (in.mnemonic == ZYDIS_MNEMONIC_FSTP) s.Pop();
          break;
        }
        case ZYDIS_MNEMONIC_FCHS:
          if (s.st[0].kind == Kind::kValue) s.st[0].negated = !s.st[0].negated;
          else lose(s.st[0]), s.st[0] = {};
          break;
        case ZYDIS_MNEMONIC_FFREE:
          if (onRegister) s.st[a->reg] = {};
          break;
        default:
          if (!KeepsTheRegisters(in) || in.mnemonic == ZYDIS_MNEMONIC_FTST) arithmetic(s, j, inWord);
          break;
      }
      if (slot && in.WritesMemory() && in.mnemonic != ZYDIS_MNEMONIC_FST && in.mnemonic != ZYDIS_MNEMONIC_FSTP)
        writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
      s.machine.Step(code, j, c.callee);
      settle(s);
    }
    onward(j, s);
  }
}

}  // namespace

bool EveryUseAsAsked(const Locator& l, const RoutineCode& c, size_t i, uint32_t address,
                     std::map<uint32_t, EveryUseDetail>& byAddress) {
  if (l.uses && l.everyUse) {
    EveryUseDetail one;
    FollowEveryUse(c, i, one);
    if (!(one.uses & l.uses)) return false;
  }
  if (!l.productsAsked && !l.handedTo) return true;
  auto it = byAddress.find(address);
  if (it == byAddress.end()) {
    EveryUseDetail all;
    for (size_t k = 0; k < c.walk.instructions.size(); ++k)
      if (ReferenceOf(c.walk.instructions[k], Reference::kFloatRead) == address) FollowEveryUse(c, k, all);
    it = byAddress.emplace(address, std::move(all)).first;
  }
  const EveryUseDetail& d = it->second;
  if (l.productsAsked && d.products.size() != l.products) return false;
  if (l.handedTo) {
    if (d.products.empty()) return false;
    for (const auto& [at, fate] : d.products) {
      if (fate.otherwise || fate.handed.empty()) return false;
      for (const auto& [callee, argument] : fate.handed)
        if (callee != l.handedTo || argument < l.handedFirst || argument > l.handedLast) return false;
    }
  }
  return true;
}

std::string EveryUseText(const Locator& l) {
  std::string out;
  if (l.productsAsked) out += Why(", the factor of %u product%s", l.products, l.products == 1 ? "" : "s");
  if (l.handedTo)
    out += l.handedFirst == l.handedLast
               ? Why(", each product handed as argument %u of %08X", l.handedFirst, l.handedTo)
               : Why(", each product handed as argument %u..%u of %08X", l.handedFirst, l.handedLast, l.handedTo);
  return out;
}

}  // namespace guest::locators
