#include "host/locators/way_facts.h"

#include <Zydis/Mnemonic.h>

#include <iterator>
#include <memory>

#include "host/locators/case_walk.h"
#include "host/locators/code_paths.h"
#include "host/locators/last_step.h"
#include "host/locators/reasons.h"

namespace guest::locators {

// ---- Facts of the way: what every way into a point of a routine has found of its words ----

namespace {

// The word an operand names, with the machine before its instruction: a register, a stack word, or a
// word of the image at an address the instruction names.
std::optional<FactKey> KeyOf(const ImageLayout& image, const x86::Operand* o, const x86::Machine& m,
                             const std::map<uint8_t, uint32_t>* pointing = nullptr) {
  if (!o) return std::nullopt;
  if (o->kind == x86::Operand::Kind::kGeneral && o->reg < 8 && o->reg != x86::kEsp)
    return FactKey{FactKey::kRegister, o->reg, o->bits, 0};
  if (o->kind != x86::Operand::Kind::kMemory || o->segmentOverride) return std::nullopt;
  if (m.followed)
    if (const std::optional<int32_t> at = m.StackSlot(*o)) return FactKey{FactKey::kStack, 0, o->bits, *at};
  if (InImageData(image, uint32_t(o->displacement))) return FactKey{FactKey::kAddress, 0, o->bits, uint32_t(o->displacement)};
  if (o->base < 8 && o->index == x86::kNoRegister) {
    // A field of a record of a table of the image, the register pointing at the record.
    if (pointing)
      if (auto it = pointing->find(o->base); it != pointing->end())
        return FactKey{FactKey::kAddress, 0, o->bits, int64_t(uint32_t(it->second + uint32_t(o->displacement)))};
    return FactKey{FactKey::kField, o->base, o->bits, o->displacement};
  }
  return std::nullopt;
}

// What an instruction makes a way forget of what it found: the registers it writes (a call's eax,
// ecx and edx), the stack words it stores to, and, for a store through the stack pointer or the
// frame whose word is not known, any stack word; for a store through a pointer or a call, any word of
// the image.
struct Forgets {
  uint8_t registers = 0;
  bool anyStack = false, anyAddress = false;
  std::vector<std::pair<int64_t, int64_t>> stores;  // stack words written: from, to

  bool Of(const FactKey& key) const {
    switch (key.kind) {
      case FactKey::kRegister: return (registers >> key.reg & 1) != 0;
      case FactKey::kStack:
        return anyStack || std::any_of(stores.begin(), stores.end(), [&](const auto& s) {
                 return key.at < s.second && s.first < key.at + std::max(1, key.bits / 8);
               });
      case FactKey::kAddress: return anyAddress;
      case FactKey::kField: return anyAddress || (registers >> key.reg & 1) != 0;
      case FactKey::kSwitch: return false;
    }
    return true;
  }
};

Forgets ForgottenBy(const x86::Instruction& in, const x86::Machine& m) {
  Forgets f;
  const bool call = in.flow == x86::Flow::kCall;
  f.registers = in.generalWritten;
  if (call) f.registers |= 1 << x86::kEax | 1 << x86::kEcx | 1 << x86::kEdx;
  f.anyAddress = call;
  for (int k = 0; k < in.operandCount; ++k) {
    const x86::Operand& o = in.operands[k];
    if (!o.IsMemory() || !o.Writes()) continue;
    if (const std::optional<int32_t> at = m.followed ? m.StackSlot(o) : std::nullopt)
      f.stores.emplace_back(*at, *at + std::max(1, o.bits / 8));
    else if (o.base == x86::kEsp || o.base == x86::kEbp)
      f.anyStack = true;
    else
      f.anyAddress = true;
  }
  return f;
}

// The relation a conditional branch finds when it is taken, of the word its flags' compare tested
// against the number (or when it is not taken, the opposite).
std::optional<Relation> BranchRelation(uint16_t branch, bool taken, bool againstZero) {
  std::optional<Relation> r;
  switch (branch) {
    case ZYDIS_MNEMONIC_JZ: r = kEqual; break;
    case ZYDIS_MNEMONIC_JNZ: r = kNotEqual; break;
    case ZYDIS_MNEMONIC_JNBE: r = kAbove; break;
    case ZYDIS_MNEMONIC_JNB: r = kAboveOrEqual; break;
    case ZYDIS_MNEMONIC_JB: r = kBelow; break;
    case ZYDIS_MNEMONIC_JBE: r = kBelowOrEqual; break;
    case ZYDIS_MNEMONIC_JNLE: r = kGreater; break;
    case ZYDIS_MNEMONIC_JNL: r = kGreaterOrEqual; break;
    case ZYDIS_MNEMONIC_JL: r = kLess; break;
    case ZYDIS_MNEMONIC_JLE: r = kLessOrEqual; break;
    case ZYDIS_MNEMONIC_JS: if (againstZero) r = kLess; break;
    case ZYDIS_MNEMONIC_JNS: if (againstZero) r = kGreaterOrEqual; break;
    default: break;
  }
  if (!r || taken) return r;
  static constexpr Relation kOpposite[] = {kNotEqual, kEqual, kBelowOrEqual, kAboveOrEqual, kBelow, kAbove,
                                           kLessOrEqual, kGreaterOrEqual, kLess, kGreater};
  return kOpposite[*r];
}

}  // namespace

WayFactsFlow::WayFactsFlow(const ImageView& image, const RoutineCode& c)
    : image_(image), c_(c), entry_(c.flow.runStart.size()) {
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  if (code.empty()) return;
  entry_[c.flow.runs[0]] = WayFacts{};
  // The runs whose ways in changed, the first in code order taken first: a run whose ways in all come
  // from before it (a chain of tests and the call their ways share) is followed once.
  std::set<uint32_t> pending{c.flow.runs[0]};
  for (size_t rounds = 0; !pending.empty() && rounds < 64 * entry_.size() + 64; ++rounds) {
    const uint32_t run = *pending.begin();
    pending.erase(pending.begin());
    Pending tested;
    WayFacts facts = *entry_[run];
    x86::Machine m = MachineAt(run);
    size_t i = c.flow.runStart[run];
    for (; i + 1 < code.size() && c.flow.runs[i + 1] == run; ++i) Step(facts, m, tested, i);
    // The last instruction: the ways on from it, each with what it finds.
    const x86::Instruction& last = code[i];
    WayFacts& after = facts;
    Step(after, m, tested, i);
    const std::vector<std::optional<size_t>> ways = WaysOn(c.walk, i);
    for (size_t w = 0; w < ways.size(); ++w) {
      if (!ways[w]) continue;
      WayFacts on = after;
      if (last.flow == x86::Flow::kConditional && tested.relation && ways.size() == 2 && ways[0] != ways[1])
        if (const std::optional<Relation> r = BranchRelation(last.mnemonic, w == 1, tested.againstZero))
          on.Found(tested.keys, *r, tested.number);
      if (last.flow == x86::Flow::kIndirectJump) Case(on, i, code[*ways[w]].address);
      const uint32_t to = c.flow.runs[*ways[w]];
      std::optional<WayFacts>& in = entry_[to];
      WayFacts met = in ? WayFacts::Meet(*in, on) : on;
      if (in && *in == met) continue;
      in = std::move(met);
      pending.insert(to);
    }
  }
  // Ways that still changed what they found when the rounds ran out: nothing is known of any.
  if (!pending.empty())
    for (std::optional<WayFacts>& in : entry_) in.reset();
  // The states kept along each run a way reaches.
  keptFrom_.assign(entry_.size(), 0);
  for (uint32_t run = 0; run < entry_.size(); ++run) {
    keptFrom_[run] = kept_.size();
    if (!entry_[run]) continue;
    State s{*entry_[run], MachineAt(run), Pending{}};
    const size_t start = c.flow.runStart[run];
    for (size_t i = start; i < code.size() && c.flow.runs[i] == run; ++i) {
      if (i > start && (i - start) % kKeptEvery == 0) kept_.push_back(s);
      Step(s.facts, s.m, s.tested, i);
    }
  }
}

WayFactsFlow::State WayFactsFlow::StateBefore(size_t i) const {
  const uint32_t run = c_.flow.runs[i];
  const size_t start = c_.flow.runStart[run];
  const size_t into = (i - start) / kKeptEvery;
  State s = into ? kept_[keptFrom_[run] + into - 1] : State{*entry_[run], MachineAt(run), Pending{}};
  for (size_t k = start + into * kKeptEvery; k < i; ++k) Step(s.facts, s.m, s.tested, k);
  return s;
}

std::optional<WayFacts> WayFactsFlow::Before(size_t i) const {
  if (!entry_[c_.flow.runs[i]]) return std::nullopt;
  return StateBefore(i).facts;
}

std::optional<WayFacts> WayFactsFlow::Along(size_t from, bool taken, size_t to) const {
  if (!entry_[c_.flow.runs[from]]) return std::nullopt;
  State s = StateBefore(from);
  WayFacts& facts = s.facts;
  Step(facts, s.m, s.tested, from);
  const x86::Instruction& leaving = c_.walk.instructions[from];
  if (leaving.flow == x86::Flow::kConditional && s.tested.relation)
    if (const std::optional<Relation> r = BranchRelation(leaving.mnemonic, taken, s.tested.againstZero))
      facts.Found(s.tested.keys, *r, s.tested.number);
  // Within the run nothing is found, only forgotten: what its steps before code[to] forget.
  const RunForgets& forgets = ForgetsAlong(c_.flow.runs[to]);
  WayFacts bounds;
  for (auto& [key, b] : facts.of)
    if (forgets.Of(key) >= to) bounds.of.emplace(key, std::move(b));
  return bounds;
}

size_t WayFactsFlow::RunForgets::Of(const FactKey& key) const {
  switch (key.kind) {
    case FactKey::kRegister: return registers[key.reg];
    case FactKey::kStack: {
      size_t first = anyStack;
      const int64_t end = key.at + std::max(1, key.bits / 8);
      for (auto it = stores.lower_bound({key.at - widest, INT64_MIN}); it != stores.end() && it->first.first < end; ++it)
        if (key.at < it->first.second) first = std::min(first, it->second);
      return first;
    }
    case FactKey::kAddress: return anyAddress;
    case FactKey::kField: return std::min(anyAddress, registers[key.reg]);
    case FactKey::kSwitch: return SIZE_MAX;
  }
  return 0;
}

const WayFactsFlow::RunForgets& WayFactsFlow::ForgetsAlong(uint32_t run) const {
  auto known = forgets_.find(run);
  if (known != forgets_.end()) return known->second;
  const std::vector<x86::Instruction>& code = c_.walk.instructions;
  RunForgets f;
  for (size_t& r : f.registers) r = SIZE_MAX;
  f.anyStack = f.anyAddress = SIZE_MAX;
  x86::Machine m = MachineAt(run);
  for (size_t i = c_.flow.runStart[run]; i < code.size() && c_.flow.runs[i] == run; ++i) {
    const Forgets at = ForgottenBy(code[i], m);
    for (uint8_t r = 0; r < 8; ++r)
      if (at.registers >> r & 1) f.registers[r] = std::min(f.registers[r], i);
    if (at.anyStack) f.anyStack = std::min(f.anyStack, i);
    if (at.anyAddress) f.anyAddress = std::min(f.anyAddress, i);
    for (const auto& [begin, end] : at.stores) {
      f.stores.emplace(std::pair(begin, end), i);  // the first store of those bytes kept
      f.widest = std::max(f.widest, end - begin);
    }
    m.Step(code, i, c_.callee);
  }
  return forgets_.emplace(run, std::move(f)).first->second;
}

std::vector<uint32_t> WayFactsFlow::WordsTestedAgainst(size_t i, uint32_t number) const {
  std::vector<uint32_t> out;
  const uint32_t run = c_.flow.runs[i];
  if (!entry_[run]) return out;
  State s = StateBefore(i);
  Pending& tested = s.tested;
  Step(s.facts, s.m, tested, i);
  const std::vector<x86::Instruction>& code = c_.walk.instructions;
  if (code[i].mnemonic != ZYDIS_MNEMONIC_CMP || !tested.relation || tested.number != number) return out;
  // The branch that reads it: the next instruction that touches the flags.
  size_t k = i + 1;
  while (k < code.size() && c_.flow.runs[k] == run && code[k].flow == x86::Flow::kNext && !code[k].writesFlags) ++k;
  if (k >= code.size() || code[k].flow != x86::Flow::kConditional) return out;
  for (const FactKey& key : tested.keys)
    if (key.kind == FactKey::kAddress) out.push_back(uint32_t(key.at));
  return out;
}

x86::Machine WayFactsFlow::MachineAt(uint32_t run) const {
  if (run < c_.flow.entry.size() && c_.flow.entry[run]) return *c_.flow.entry[run];
  x86::Machine m;
  m.followed = false;
  return m;
}

std::vector<FactKey> WayFactsFlow::Tested(const WayFacts& facts, const x86::Operand* o, const x86::Machine& m) const {
  std::vector<FactKey> keys;
  const std::optional<FactKey> key = KeyOf(image_, o, m, &facts.pointing);
  if (!key) return keys;
  keys.push_back(*key);
  if (key->kind == FactKey::kRegister && key->bits == 32)
    if (auto it = facts.copies.find(key->reg); it != facts.copies.end()) keys.push_back(it->second);
  for (const auto& [reg, from] : facts.copies)
    if (from == *key && key->kind != FactKey::kRegister) keys.push_back(FactKey{FactKey::kRegister, reg, 32, 0});
  return keys;
}

void WayFactsFlow::Step(WayFacts& facts, x86::Machine& m, Pending& tested, size_t i) const {
  const x86::Instruction& in = c_.walk.instructions[i];
  // A compare of a word with a number (or a register tested against itself, a compare with 0).
  if (in.writesFlags) {
    tested = Pending{};
    const x86::Operand* a = in.Shown(0);
    const x86::Operand* b = in.Shown(1);
    if (in.mnemonic == ZYDIS_MNEMONIC_CMP && b && b->kind == x86::Operand::Kind::kImmediate) {
      const uint32_t mask = a && a->bits < 32 ? (1u << a->bits) - 1 : UINT32_MAX;
      tested = Pending{true, Tested(facts, a, m), b->immediate & mask, (b->immediate & mask) == 0};
    } else if (in.mnemonic == ZYDIS_MNEMONIC_TEST && a && b && a->kind == x86::Operand::Kind::kGeneral &&
               b->kind == x86::Operand::Kind::kGeneral && a->reg == b->reg && a->bits == b->bits) {
      tested = Pending{true, Tested(facts, a, m), 0, true};
    }
  }
  // A word moved as it is into a register: a test of either is a test of both (taken before the
  // move's own writes are forgotten).
  std::optional<std::pair<uint8_t, FactKey>> copy;
  if (in.mnemonic == ZYDIS_MNEMONIC_MOV) {
    const x86::Operand* to = in.Shown(0);
    const x86::Operand* from = in.Shown(1);
    if (to && from && to->kind == x86::Operand::Kind::kGeneral && to->bits == 32 && from->bits == 32) {
      if (from->kind == x86::Operand::Kind::kGeneral && from->reg != to->reg) {
        if (auto it = facts.copies.find(from->reg); it != facts.copies.end()) copy.emplace(to->reg, it->second);
      } else if (const std::optional<FactKey> key = KeyOf(image_, from, m, &facts.pointing);
                 key && key->kind != FactKey::kRegister && !(key->kind == FactKey::kField && key->reg == to->reg)) {
        copy.emplace(to->reg, *key);
      }
    }
  }
  // What the instruction writes is forgotten (ForgottenBy).
  const Forgets forgets = ForgottenBy(in, m);
  const uint8_t registers = forgets.registers;
  auto lost = [&](const FactKey& key) { return forgets.Of(key); };
  for (auto it = facts.of.begin(); it != facts.of.end();) it = lost(it->first) ? facts.of.erase(it) : std::next(it);
  for (auto it = facts.copies.begin(); it != facts.copies.end();)
    it = (registers >> it->first & 1) || lost(it->second) ? facts.copies.erase(it) : std::next(it);
  // A register set to point into a table of the image (its address added to an index, moved in, or
  // taken by lea): what it held before is gone, but where it points is known.
  std::optional<uint32_t> points;
  if (const x86::Operand* to = in.Shown(0); to && to->kind == x86::Operand::Kind::kGeneral && to->bits == 32) {
    const x86::Operand* by = in.Shown(1);
    if ((in.mnemonic == ZYDIS_MNEMONIC_ADD || in.mnemonic == ZYDIS_MNEMONIC_MOV) && by &&
        by->kind == x86::Operand::Kind::kImmediate && InImageData(image_, by->immediate) && !facts.pointing.count(to->reg))
      points = by->immediate;
    else if (in.mnemonic == ZYDIS_MNEMONIC_LEA && by && by->kind == x86::Operand::Kind::kAddress &&
             InImageData(image_, uint32_t(by->displacement)))
      points = uint32_t(by->displacement);
    for (auto it = facts.pointing.begin(); it != facts.pointing.end();)
      it = registers >> it->first & 1 ? facts.pointing.erase(it) : std::next(it);
    if (points) facts.pointing[to->reg] = *points;
  } else {
    for (auto it = facts.pointing.begin(); it != facts.pointing.end();)
      it = registers >> it->first & 1 ? facts.pointing.erase(it) : std::next(it);
  }
  tested.keys.erase(std::remove_if(tested.keys.begin(), tested.keys.end(), lost), tested.keys.end());
  if (copy) facts.copies[copy->first] = copy->second;
  m.Step(c_.walk.instructions, i, c_.callee);
}

void WayFactsFlow::Case(WayFacts& facts, size_t jump, uint32_t target) const {
  std::string why;
  const std::optional<JumpTableRead> read = JumpTableOf(c_.walk, c_.walk.instructions[jump].address, &why);
  auto cases = c_.walk.cases.find(c_.walk.instructions[jump].address);
  if (!read || cases == c_.walk.cases.end()) return;
  std::optional<uint32_t> entry;
  int selecting = 0;
  for (uint32_t k = 0; k < x86::kMaxCases; ++k) {
    const uint32_t at = uint32_t(read->table->displacement) + 4 * k;
    uint32_t word = 0;
    if (!InReadOnlyData(image_, at) || !image_.read(&word, at, 4) ||
        std::find(cases->second.begin(), cases->second.end(), word) == cases->second.end())
      break;
    if (word == target) entry = k, ++selecting;
  }
  if (selecting != 1) return;
  // (The index register itself holds the adjusted number, no word of the code's: no fact of it.)
  const uint32_t value = uint32_t(int64_t(*entry) - read->adjustment);
  std::vector<FactKey> word{FactKey{FactKey::kSwitch, 0, 32, int64_t(c_.walk.instructions[jump].address)}};
  if (read->source)
    if (const std::optional<FactKey> key =
            KeyOf(image_, c_.walk.instructions[*read->source].Shown(1), MachineBefore(*read->source));
        key && key->kind != FactKey::kRegister)
      word.push_back(*key);
  facts.Found(word, kEqual, value);
}

const WayFactsFlow& FactsOf(Reading& r, const x86::Walk& walk) {
  std::shared_ptr<const WayFactsFlow>& facts = r.facts[&walk];
  if (!facts) facts = std::make_shared<const WayFactsFlow>(r.image, CodeOf(r, walk));
  return *facts;
}

const WayFactsFlow& FactsOf(const ImageView& image, const RoutineCode& c, std::optional<WayFactsFlow>& own) {
  if (c.reading) return FactsOf(*c.reading, c.walk);
  return own.emplace(image, c);
}

bool HoldsFacts(const std::optional<WayFacts>& facts, const Locator& l) {
  if (!facts) return false;
  for (uint8_t k = 0; k < l.factCount && k < kMaxWayFacts; ++k)
    if (facts->Holds(l.facts[k]) != l.facts[k].found) return false;
  return true;
}

bool WayHoldsFacts(const WayFactsFlow& flow, const Locator& l, size_t i) { return HoldsFacts(flow.Before(i), l); }

std::string WayFactsText(const Locator& l) {
  std::string out;
  for (uint8_t k = 0; k < l.factCount && k < kMaxWayFacts; ++k)
    out += Why("%s %s %s %u", k ? " and" : " where", l.facts[k].found ? "every way to it found a word" : "some way to it found no word",
               RelationText(l.facts[k].relation), l.facts[k].number);
  return out;
}

std::optional<uint32_t> EntryTheWordSelects(const ImageView& image, const WayFactsFlow& flow, const RoutineCode& c,
                                            const x86::Machine& args, size_t call, uint32_t argument, uint32_t number) {
  const std::vector<const x86::StackWord*> words = args.Arguments(true, c.callee(c.walk.instructions[call]).arguments);
  if (argument >= words.size() || !words[argument]->word.table || words[argument]->writers.size() != 1) return std::nullopt;
  const std::optional<size_t> writer = IndexAt(c.walk.instructions, words[argument]->writers[0]);
  if (!writer) return std::nullopt;
  const x86::Operand* m = c.walk.instructions[*writer].Memory();
  if (!m || m->index >= 8 || m->base != x86::kNoRegister || m->scale != 4) return std::nullopt;
  const x86::Word index = flow.MachineBefore(*writer).registers[m->index];
  if (!index.from) return std::nullopt;
  if (const std::optional<WayFacts> facts = flow.Before(*writer)) {
    for (const FactKey& key : {FactKey{FactKey::kRegister, m->index, 32, 0}, FactKey{FactKey::kAddress, 0, 32, *index.from}})
      if (auto it = facts->of.find(key); it != facts->of.end() && !it->second.Admits(number)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  const uint32_t entry = uint32_t(m->displacement) + 4 * number;
  uint32_t word = 0;
  if (!InReadOnlyData(image, entry) || !image.read(&word, entry, 4) || !InReadOnlyData(image, word))
    return std::nullopt;
  return word;
}

Found FindTestedWord(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk) {
  Found f;
  const WayFactsFlow& facts = FactsOf(r, walk);
  std::vector<uint32_t> words;
  for (size_t i = 0; i < walk.instructions.size(); ++i)
    for (uint32_t at : facts.WordsTestedAgainst(i, l.field))
      if (std::find(words.begin(), words.end(), at) == words.end()) words.push_back(at);
  const std::string what = Why("words of the image compared with %u", l.field);
  if (l.total && words.size() != l.total) {
    f.why = Why("routine %08X holds %zu %s, not %u", routine, words.size(), what.c_str(), l.total);
    return f;
  }
  const std::optional<size_t> k = TakeNth(f, l, words, Chosen::kByCodeOrder);
  if (k && ChoosesByPlace(f)) {
    f.why = Why("routine %08X holds %zu %s; %s", routine, words.size(), what.c_str(), kToldOnlyByPlace);
    return f;
  }
  if (!k) {
    f.why = Why("routine %08X holds %zu %s; this locator wants number %u", routine, words.size(), what.c_str(), l.nth);
    return f;
  }
  f.address = words[*k];
  return f;
}

}  // namespace guest::locators
