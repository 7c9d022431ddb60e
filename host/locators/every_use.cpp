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
  // kWhole (followed as a result only): a result truncated to a whole number (fist, cvttss2si), in a
  // general register or a stack word.
  enum class Kind : uint8_t { kNone, kValue, kProduct, kWhole, kSignMask };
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
  Followed gp[8];  // followed as a result: the general registers holding a truncated result
  std::optional<int32_t> frameAt[8];  // and those holding an address of the frame (lea), as an offset from the entry's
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
    auto holds = [](const Followed& f) { return f.kind != Followed::Kind::kNone && f.kind != Followed::Kind::kSignMask; };
    return !saved.empty() || std::any_of(std::begin(st), std::end(st), holds) ||
           std::any_of(std::begin(xmm), std::end(xmm), holds) || std::any_of(std::begin(gp), std::end(gp), holds);
  }
  // What tells two states at one instruction apart for the walk (the machine's words aside).
  std::vector<int64_t> Key() const {
    std::vector<int64_t> k{machine.followed, machine.esp};
    for (const Followed& f : st) k.insert(k.end(), {int64_t(f.kind), f.negated, int64_t(f.product)});
    for (const Followed& f : xmm) k.insert(k.end(), {int64_t(f.kind), f.negated, int64_t(f.product)});
    for (const Followed& f : gp) k.insert(k.end(), {int64_t(f.kind), int64_t(f.product)});
    for (const std::optional<int32_t>& at : frameAt) k.push_back(at ? int64_t(*at) : INT64_MIN);
    for (const auto& [at, f] : saved) k.insert(k.end(), {at, int64_t(f.kind), f.negated, int64_t(f.product)});
    k.push_back(-1);
    k.insert(k.end(), made.begin(), made.end());
    k.push_back(-1);
    k.insert(k.end(), handed.begin(), handed.end());
    return k;
  }
};

// The field of a record an operand names through a register ([register + field], not the stack
// pointer or the frame pointer), or nothing.
std::optional<uint32_t> RecordField(const x86::Operand* m) {
  if (!m || !m->IsMemory() || m->segmentOverride || m->index != x86::kNoRegister || m->base == x86::kNoRegister ||
      m->base == x86::kEsp || m->base == x86::kEbp)
    return std::nullopt;
  return uint32_t(m->displacement);
}

// Follows the float read at code[i] (loaded, or taken at once by an arithmetic step) along every way
// of the routine from the read, adding what it finds to `out`. With `asResults`, every result the
// value is taken into is followed on through each further arithmetic step that takes it (keeping
// the tag of the step that first took the value), through its truncation to a whole number and the
// general registers and stack words that is copied through, to where it lands: the arguments of the
// calls it is handed to, the fields of records it is stored into, the words of the frame.
void FollowEveryUse(const RoutineCode& c, size_t i, EveryUseDetail& out, bool asResults = false) {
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
  // products it takes further, and its result, a new product where it multiplies by the value (or,
  // followed as results, where it computes with the value or with a result).
  auto takenBy = [&](EveryUseState& s, size_t j, const Followed* taken, size_t count) {
    const uint8_t use = StepUse(code[j]);
    const bool computes = use & (kAdded | kSubtracted | kMultiplied | kDivided);
    bool takesValue = false, negated = false;
    std::optional<size_t> carried;  // as results: the tag of a result the step takes further
    for (size_t k = 0; k < count; ++k) {
      const Followed& f = taken[k];
      if (f.kind == Kind::kValue) takesValue = true, negated = negated || f.negated;
      else if (asResults && f.kind == Kind::kProduct) carried = carried ? carried : f.product;
      else lose(f);
    }
    if (takesValue) out.uses |= TurnedUse(use, negated);
    Followed result =
        takesValue && (use == kMultiplied || (asResults && computes)) ? Followed{Kind::kProduct, false, j} : Followed{};
    if (asResults && carried && result.kind == Kind::kNone && computes) result = Followed{Kind::kProduct, false, *carried};
    if (result.kind == Kind::kProduct) out.products[result.product], s.made.insert(result.product);
    return result;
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
    if (asResults && in.sse == x86::SseStep::kToWhole && source.kind == Kind::kProduct && a &&
        a->kind == x86::Operand::Kind::kGeneral && a->reg < 8) {
      s.gp[a->reg] = Followed{Kind::kWhole, false, source.product};  // a result truncated to a whole number
      return;
    }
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
            (f.kind == Kind::kProduct || f.kind == Kind::kWhole)) {
          out.products[f.product].handed.insert({target, uint32_t(offset / 4)});
          s.handed.insert(f.product);
        }
      }
      for (Followed& f : s.st) f = {};  // the callee takes the x87 stack empty
      for (int r : {x86::kEax, x86::kEcx, x86::kEdx}) s.gp[r] = {}, s.frameAt[r].reset();  // and eax, ecx and edx are its own
      for (int k = 0; k < 8; ++k)  // and it keeps the SSE registers its code never writes
        if (!callee.KeepsXmm(k)) s.xmm[k] = {};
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
          if (asResults && stored.kind == Kind::kProduct) out.products[stored.product].frame.insert(*slot);
          if ((stored.kind == Kind::kValue || stored.kind == Kind::kProduct) && m->floating && m->bits == 32)
            s.saved[*slot] = stored;
          else lose(stored);
        } else {
          if (stored.kind == Kind::kValue && !stored.negated) out.uses |= kStored;
          if (const std::optional<uint32_t> field =
                  asResults && stored.kind == Kind::kProduct ? RecordField(m) : std::nullopt)
            out.products[stored.product].fields.insert(*field);
          else lose(stored);
        }
      } else {
        if (slot && in.WritesMemory()) writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
        if (asResults)  // a general register an SSE step writes (cvttss2si, movd) holds no result but its own
          for (uint8_t r = 0; r < 8; ++r)
            if (in.Writes(r)) s.gp[r] = {}, s.frameAt[r].reset();
        sse(s, j, inWord);
      }
      s.machine.Step(code, j, c.callee);
      settle(s);
    } else if (!in.x87) {
      // A word of the frame a memory operand names: through the stack or frame pointer, or (followed as
      // a result) through a register holding an address of the frame.
      auto frameWord = [&](const x86::Operand* o) -> std::optional<int32_t> {
        if (const std::optional<int32_t> at = s.machine.StackSlot(*o)) return at;
        if (o->index == x86::kNoRegister && o->base < 8 && !o->segmentOverride && s.frameAt[o->base])
          return *s.frameAt[o->base] + o->displacement;
        return std::nullopt;
      };
      std::optional<Followed> pushed;  // a saved word pushed as it is
      if (in.mnemonic == ZYDIS_MNEMONIC_PUSH)
        if (const x86::Operand* m = in.Memory(); m && m->IsMemory() && m->bits == 32)
          if (const std::optional<int32_t> at = s.machine.StackSlot(*m))
            if (auto it = s.saved.find(*at); it != s.saved.end()) pushed = it->second;
      // As results: a truncated result copied through the general registers and into memory.
      std::optional<Followed> moved;  // what the move's destination register receives
      if (asResults) {
        const x86::Operand* a = in.Shown(0);
        const x86::Operand* b = in.Shown(1);
        const bool copies = in.mnemonic == ZYDIS_MNEMONIC_MOV || in.mnemonic == ZYDIS_MNEMONIC_MOVZX ||
                            in.mnemonic == ZYDIS_MNEMONIC_MOVSX;
        auto held = [&](const x86::Operand* o) -> Followed {
          if (!o) return {};
          if (o->kind == x86::Operand::Kind::kGeneral && o->reg < 8) return s.gp[o->reg];
          if (o->IsMemory())
            if (const std::optional<int32_t> at = frameWord(o))
              if (auto it = s.saved.find(*at); it != s.saved.end() && it->second.kind != Kind::kValue) return it->second;
          return {};
        };
        if (in.mnemonic == ZYDIS_MNEMONIC_PUSH && a && a->kind == x86::Operand::Kind::kGeneral && a->reg < 8 &&
            s.gp[a->reg].kind != Kind::kNone)
          pushed = s.gp[a->reg];
        if (copies && a && b) {
          const Followed f = held(b);
          if (a->kind == x86::Operand::Kind::kGeneral) {
            moved = f;
          } else if (a->IsMemory() && f.kind != Kind::kNone) {
            if (const std::optional<int32_t> at = frameWord(a)) out.products[f.product].frame.insert(*at);
            else if (const std::optional<uint32_t> field = RecordField(a)) out.products[f.product].fields.insert(*field);
            else out.products[f.product].otherwise = true;
          }
        }
      }
      std::optional<std::pair<int32_t, Followed>> storedWhole;  // as results: a truncated result saved in a stack word
      if (asResults && (in.mnemonic == ZYDIS_MNEMONIC_MOV || in.mnemonic == ZYDIS_MNEMONIC_MOVZX ||
                        in.mnemonic == ZYDIS_MNEMONIC_MOVSX))
        if (const x86::Operand* a = in.Shown(0); a && a->IsMemory())
          if (const x86::Operand* b = in.Shown(1); b && b->kind == x86::Operand::Kind::kGeneral && b->reg < 8 &&
                                                    s.gp[b->reg].kind != Kind::kNone)
            if (const std::optional<int32_t> at = frameWord(a)) storedWhole = {*at, s.gp[b->reg]};
      for (int k = 0; k < in.operandCount; ++k)
        if (in.operands[k].IsMemory() && in.operands[k].Writes() && in.operands[k].shown)
          if (const std::optional<int32_t> at = s.machine.StackSlot(in.operands[k]))
            writtenOver(s, *at, std::max<uint32_t>(in.operands[k].bits / 8, 1));
      const int32_t before = s.machine.esp;
      s.machine.Step(code, j, c.callee);
      if (s.machine.followed && s.machine.esp < before) writtenOver(s, s.machine.esp, uint32_t(before - s.machine.esp));
      if (pushed && s.machine.followed) s.saved[s.machine.esp] = *pushed;
      if (storedWhole) s.saved[storedWhole->first] = storedWhole->second;
      if (asResults) {
        // What a step leaves in the registers it writes: a sign-extension of the accumulator (cwde)
        // keeps the whole number there; an address of the frame moved into a register (lea), or
        // copied from another, is one; anything else is neither.
        const x86::Operand* a = in.Shown(0);
        const x86::Operand* b = in.Shown(1);
        std::optional<int32_t> frameAddress;
        if (in.mnemonic == ZYDIS_MNEMONIC_LEA && b) frameAddress = frameWord(b);
        else if (in.mnemonic == ZYDIS_MNEMONIC_MOV && b && b->kind == x86::Operand::Kind::kGeneral && b->bits == 32 && b->reg < 8)
          frameAddress = s.frameAt[b->reg];
        const Followed widened = in.mnemonic == ZYDIS_MNEMONIC_CWDE ? s.gp[x86::kEax] : Followed{};
        for (uint8_t r = 0; r < 8; ++r)
          if (in.Writes(r)) s.gp[r] = {}, s.frameAt[r].reset();
        if (moved && a) s.gp[a->reg] = *moved;
        if (widened.kind != Kind::kNone) s.gp[x86::kEax] = widened;
        if (frameAddress && a && a->kind == x86::Operand::Kind::kGeneral && a->bits == 32 && a->reg < 8)
          s.frameAt[a->reg] = frameAddress;
      }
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
            if (asResults && top.kind == Kind::kProduct) out.products[top.product].frame.insert(*slot);
            if (top.kind != Kind::kNone && m->floating && m->bits == 32) s.saved[*slot] = top;
            else lose(top);  // a double or a wider word of the stack: no longer the float as it is
          } else if (inMemory) {
            if (top.kind == Kind::kValue && !top.negated) out.uses |= kStored;
            if (const std::optional<uint32_t> field = asResults && top.kind == Kind::kProduct ? RecordField(m) : std::nullopt)
              out.products[top.product].fields.insert(*field);
            else lose(top);
          }
          if (in.mnemonic == ZYDIS_MNEMONIC_FSTP) s.Pop();
          break;
        }
        case ZYDIS_MNEMONIC_FIST:
        case ZYDIS_MNEMONIC_FISTP:
        case ZYDIS_MNEMONIC_FISTTP: {
          // As results: a result truncated to a whole number, saved in a stack word or stored into a
          // record's field; otherwise the value is taken further.
          const Followed top = s.st[0];
          if (asResults && top.kind == Kind::kProduct && slot) {
            writtenOver(s, *slot, std::max<uint32_t>(m->bits / 8, 1));
            out.products[top.product].frame.insert(*slot);
            s.saved[*slot] = Followed{Kind::kWhole, false, top.product};
          } else if (const std::optional<uint32_t> field =
                         asResults && top.kind == Kind::kProduct && !slot ? RecordField(m) : std::nullopt) {
            out.products[top.product].fields.insert(*field);
          } else {
            if (slot) writtenOver(s, *slot, std::max<uint32_t>(m ? m->bits / 8 : 4, 1));
            lose(top);
          }
          if (in.mnemonic != ZYDIS_MNEMONIC_FIST) s.Pop();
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
      if (slot && in.WritesMemory() && in.mnemonic != ZYDIS_MNEMONIC_FST && in.mnemonic != ZYDIS_MNEMONIC_FSTP &&
          in.mnemonic != ZYDIS_MNEMONIC_FIST && in.mnemonic != ZYDIS_MNEMONIC_FISTP && in.mnemonic != ZYDIS_MNEMONIC_FISTTP)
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

bool CarriedAsAsked(const Locator& l, const RoutineCode& c, uint32_t address,
                    std::map<uint32_t, EveryUseDetail>& byAddress) {
  if (!l.carried) return true;
  auto it = byAddress.find(address);
  if (it == byAddress.end()) {
    EveryUseDetail all;
    for (size_t k = 0; k < c.walk.instructions.size(); ++k)
      if (ReferenceOf(c.walk.instructions[k], Reference::kFloatRead) == address) FollowEveryUse(c, k, all, true);
    it = byAddress.emplace(address, std::move(all)).first;
  }
  std::set<int32_t> records;
  if (l.carried == Locator::kCarriedIntoRecord) records = FrameRecordsHanded(c, l.carriedTo, l.carriedFirst);
  for (const auto& [at, fate] : it->second.products) {
    switch (l.carried) {
      case Locator::kCarriedAsArgument:
        for (const auto& [callee, argument] : fate.handed)
          if (callee == l.carriedTo && argument >= l.carriedFirst && argument <= l.carriedLast) return true;
        break;
      case Locator::kCarriedIntoField:
        for (uint32_t field : fate.fields)
          if (field >= l.carriedFirst && field <= l.carriedLast) return true;
        break;
      default:
        for (int32_t word : fate.frame)
          for (int32_t record : records)
            if (int64_t(word) - record == int64_t(l.carriedField)) return true;
        break;
    }
  }
  return false;
}

std::set<int32_t> FrameRecordsHanded(const RoutineCode& c, uint32_t callee, uint32_t argument) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  std::set<int32_t> out;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i].opcode != 0xE8 || code[i].target != callee) continue;
    const x86::Machine m = MachineAt(c, i);
    if (!m.followed) continue;
    auto word = m.stack.find(m.esp + 4 * int32_t(argument));
    if (word == m.stack.end() || !word->second.sinceCall || word->second.writers.size() != 1) continue;
    const std::optional<size_t> writer = IndexAt(code, word->second.writers[0]);
    if (!writer) continue;
    // The register the push or store hands on, and the move of a frame address into it before.
    const x86::Instruction& hands = code[*writer];
    const x86::Operand* from = hands.mnemonic == ZYDIS_MNEMONIC_PUSH ? hands.Shown(0)
                               : hands.mnemonic == ZYDIS_MNEMONIC_MOV ? hands.Shown(1)
                                                                      : nullptr;
    if (!from || from->kind != x86::Operand::Kind::kGeneral || from->bits != 32 || from->reg >= 8) continue;
    for (size_t k = *writer; k-- > 0 && c.flow.runs[k] == c.flow.runs[*writer];) {
      if (!code[k].Writes(from->reg)) continue;
      const x86::Operand* address = code[k].Shown(1);
      if (code[k].mnemonic == ZYDIS_MNEMONIC_LEA && address)
        if (const std::optional<int32_t> at = MachineAt(c, k).StackSlot(*address)) out.insert(*at);
      break;
    }
  }
  return out;
}

std::string CarriedText(const Locator& l) {
  switch (l.carried) {
    case Locator::kCarriedAsArgument:
      return l.carriedFirst == l.carriedLast
                 ? Why(", a result of it handed as argument %u of %08X", l.carriedFirst, l.carriedTo)
                 : Why(", a result of it handed as argument %u..%u of %08X", l.carriedFirst, l.carriedLast, l.carriedTo);
    case Locator::kCarriedIntoField:
      return Why(", a result of it stored into a record's field +%u..+%u", l.carriedFirst, l.carriedLast);
    case Locator::kCarriedIntoRecord:
      return Why(", a result of it stored into field +%u of the record of its frame it hands %08X as argument %u",
                 l.carriedField, l.carriedTo, l.carriedFirst);
    default: return "";
  }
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
