#include "host/locators/call_arguments.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <map>
#include <utility>

#include "host/locators/code_paths.h"
#include "host/locators/last_step.h"
#include "host/locators/reasons.h"
#include "host/locators/way_facts.h"

namespace guest::locators {

namespace {

// A call through slot `slot` of an object's table: call [register + 4 * slot] (the table's
// address in a register, read from the object).
bool IsSlotCall(const x86::Instruction& in, uint32_t slot) {
  const x86::Operand* m = in.Memory();
  return in.flow == x86::Flow::kCall && in.mnemonic == ZYDIS_MNEMONIC_CALL && m && m->IsMemory() && m->bits == 32 &&
         !m->segmentOverride && m->base != x86::kNoRegister && m->base != x86::kEsp && m->index == x86::kNoRegister &&
         uint32_t(m->displacement) == 4 * slot;
}

}  // namespace

std::string SlotCalleeText(uint32_t slot) { return Why("the routine in slot %u of an object's table", slot); }

std::string CalleeText(uint32_t callee) {
  if (callee == kCallThroughPointer) return "a routine called through a pointer";
  return callee == kAnyTitleRoutine ? std::string("a routine of the title") : Why("%08X", callee);
}

namespace {

// A call of the callee as one path reaches it. A compiler that merges the tails of two branches
// (the same call with a different argument) leaves one call that paths jump to: each path counts
// as a call of its own, in the order of the instruction that leaves it for the shared call (its
// jump, or for the path that runs into the call's code, the call itself), among the routine's
// other calls: a branch's steps keep their order whether its tail was merged or not.
struct CallInstance {
  size_t call;             // the call's index in the walk
  size_t predecessor = 0;  // the path's last instruction before the call's run
  bool jumped = false;     // the path jumps to the call's run
  bool split = false;      // one of the paths of a call they reach with arguments of their own
  // Where the path leaves for the call, for the calls' order.
  size_t Place() const { return jumped ? predecessor : call; }
};

}  // namespace

std::optional<uint32_t> HeldNumber(const x86::RoutineFlow& flow, const RoutineCode& c, size_t i) {
  const x86::Instruction& in = c.walk.instructions[i];
  const x86::Operand* source = in.mnemonic == ZYDIS_MNEMONIC_PUSH ? in.Shown(0)
                               : in.mnemonic == ZYDIS_MNEMONIC_MOV ? in.Shown(1)
                                                                    : nullptr;
  if (!source || source->kind != x86::Operand::Kind::kGeneral || source->bits != 32) return std::nullopt;
  return flow.Before(c.walk, i, c.callee).registers[source->reg].value;
}

std::vector<x86::Word> ArgumentWords(const RoutineCode& c, const x86::Machine& m, size_t call) {
  std::vector<x86::Word> out;
  for (const x86::StackWord* w : m.Arguments(true, c.callee(c.walk.instructions[call]).arguments))
    out.push_back(w->word);
  return out;
}

namespace {

// Whether the paths into a call reach it with arguments of their own: an argument that two hand on
// as a word they know (an immediate, an image word, a table's entry) and that differs. (A loop's
// first round and a later one, one with a count it set and one with a count it changed, do not.)
bool OwnArguments(const RoutineCode& c, size_t call, const std::vector<x86::Machine>& along) {
  auto known = [](const x86::Word& w) { return w.value || w.from || w.table; };
  std::vector<std::optional<x86::Word>> first;  // the first known word of each argument
  for (const x86::Machine& m : along) {
    const std::vector<x86::Word> words = ArgumentWords(c, m, call);
    if (first.size() < words.size()) first.resize(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
      if (!known(words[i])) continue;
      if (!first[i]) first[i] = words[i];
      else if (*first[i] != words[i]) return true;
    }
  }
  return false;
}

// The calls of a routine's code as the paths into their straight runs reach them: the jumps to each
// run's start, found once, and for a run that several paths reach, the machines along it for all of
// them, followed once for every call in it (x86::RunForWays).
class CallPaths {
 public:
  explicit CallPaths(const RoutineCode& c) : c_(c) {
    const std::vector<x86::Instruction>& code = c.walk.instructions;
    for (size_t j = 0; j < code.size(); ++j)
      if (code[j].flow == x86::Flow::kJump)
        if (const std::optional<size_t> to = IndexAt(code, code[j].target);
            to && c.flow.runStart[c.flow.runs[*to]] == *to)
          jumpsTo_[c.flow.runs[*to]].push_back(j);
  }

  // The paths into the run of code[call], each one of the paths of the call, in the order of their
  // last instruction before the run: the one that runs into it (its start the routine's entry, or
  // after an instruction that goes on to it), and runs that end in a jump to its start. One that
  // made calls of the callee before it leaves (a branch whose own steps come first) is a path like
  // any other: what it carries to the shared call is what it wrote since its last call.
  std::vector<CallInstance> Into(size_t call) const {
    const std::vector<x86::Instruction>& code = c_.walk.instructions;
    const uint32_t run = c_.flow.runs[call];
    const size_t start = c_.flow.runStart[run];
    std::vector<CallInstance> paths;
    const x86::Instruction* before = start > 0 ? &code[start - 1] : nullptr;
    if (!before || (before->flow != x86::Flow::kJump && before->flow != x86::Flow::kReturn &&
                    before->flow != x86::Flow::kIndirectJump && before->flow != x86::Flow::kStop &&
                    before->address + before->length == code[start].address))
      paths.push_back({call, start, false, true});
    if (auto jumps = jumpsTo_.find(run); jumps != jumpsTo_.end())
      for (size_t j : jumps->second)
        if (c_.flow.runs[j] != run) paths.push_back({call, j, true, true});
    std::sort(paths.begin(), paths.end(),
              [](const CallInstance& a, const CallInstance& b) { return a.predecessor < b.predecessor; });
    return paths;
  }

  // The machine at a call as one path reaches it: for a call that its paths reach alike, what they
  // all agree on; for one of the paths of a call they reach with arguments of their own, the
  // machine as the path leaves for the call's run (at its jump, or at the instruction that runs
  // into the run), then the run up to the call.
  x86::Machine At(const CallInstance& path) {
    if (!path.split) return c_.flow.Before(c_.walk, path.call, c_.callee);
    const uint32_t run = c_.flow.runs[path.call];
    auto along = runs_.find(run);
    if (along == runs_.end()) {
      const size_t start = c_.flow.runStart[run];
      std::map<std::pair<size_t, bool>, size_t> ways;
      std::vector<x86::Machine> entries;
      for (const CallInstance& w : Into(path.call)) {
        ways.emplace(std::pair(w.predecessor, w.jumped), entries.size());
        entries.push_back(w.jumped       ? c_.flow.After(c_.walk, w.predecessor, c_.callee)
                          : start > 0 ? c_.flow.After(c_.walk, start - 1, c_.callee)
                                      : x86::Machine{});
      }
      along = runs_.try_emplace(run, SharedRun{std::move(ways), {c_.walk, start, std::move(entries), c_.callee}}).first;
    }
    auto way = along->second.ways.find({path.predecessor, path.jumped});
    if (way == along->second.ways.end()) return c_.flow.Before(c_.walk, path.call, c_.callee);  // no path of the run's
    return along->second.along.Before(way->second, path.call);
  }

 private:
  // A run several paths reach: each path's way into it, by its last instruction before the run and
  // whether it jumps, and the machines along it.
  struct SharedRun {
    std::map<std::pair<size_t, bool>, size_t> ways;
    x86::RunForWays along;
  };
  const RoutineCode& c_;
  std::map<uint32_t, std::vector<size_t>> jumpsTo_;  // the jumps to each run's start, by the run
  std::map<uint32_t, SharedRun> runs_;
};

// The entry of the table a loop's one call of the callee reads its argument from, for a locator
// whose calls would otherwise be counted one by one (OrWalkedTable).
Found WalkedTableEntry(const ImageView& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                       const x86::Machine& args, size_t call, const std::string& callee) {
  Found f;
  std::optional<uint32_t> table;
  size_t tables = 0;
  const std::vector<x86::Word> words = ArgumentWords(c, args, call);
  for (size_t i = 0; i < words.size(); ++i)
    if ((l.argument == kTheDataArgument || i == l.argument) && words[i].table && InReadOnlyData(image, *words[i].table)) {
      ++tables;
      table = words[i].table;
    }
  if (!args.followed || tables != 1) {
    f.why = Why("routine %08X calls %s once, with %s read from no table of the image's read-only data", routine,
                callee.c_str(), l.argument == kTheDataArgument ? "no argument" : Why("argument %u", l.argument).c_str());
    return f;
  }
  if (l.nth == 0 || (l.total && l.nth > l.total) || (l.fromLast && !l.total)) {
    f.why = Why("the table at %08X that routine %08X walks has no entry %u%s", *table, routine, l.nth,
                l.fromLast ? " from the last" : "");
    return f;
  }
  const uint32_t index = l.fromLast ? l.total - l.nth : l.nth - 1;
  // With the routine's count given, every entry of the table it walks must be of the kind.
  const uint32_t entries = std::max(l.total, index + 1);
  std::vector<std::optional<uint32_t>> entriesSeen;
  for (uint32_t k = 0; k < entries; ++k) {
    const uint32_t at = *table + 4 * k;
    uint32_t word = 0;
    if (!InReadOnlyData(image, at) || !InReadOnlyData(image, at + 3) || !image.read(&word, at, 4)) {
      f.why = Why("entry %u of the table at %08X that routine %08X walks is not in the image's read-only data", k + 1,
                  *table, routine);
      return f;
    }
    if (l.kind == Reference::kCallArgument && !InReadOnlyData(image, word)) {
      f.why = Why("entry %u of the table at %08X that routine %08X walks, %08X, is no address in the image's "
                  "read-only data", k + 1, *table, routine, word);
      return f;
    }
    if (k == index) f.address = l.kind == Reference::kCallArgument ? word : at;
    entriesSeen.push_back(l.kind == Reference::kCallArgument ? word : at);
  }
  NoteCandidates(f, entriesSeen, Chosen::kByRecord);
  return f;
}

// Whether an instruction is the anchor that Beside and Apart name: a call of its routine, a store to
// its address, or its number as an immediate operand.
template <class IsCallOf>
bool IsAnchor(const x86::Instruction& in, const Locator& l, const IsCallOf& isCallOf) {
  const uint32_t o = in.opcode;
  switch (l.anchorKind) {
    case kStoreAnchor:
      return (o == 0x88 || o == 0x89 || o == 0xC6 || o == 0xC7 || o == 0xA2 || o == 0xA3) && in.HasAbsoluteOperand() &&
             in.OperandAddress() == l.anchor;
    case kNumberAnchor: return in.immediateSize > 0 && in.immediate == l.anchor;
    default: return isCallOf(in, l.anchor);
  }
}

}  // namespace

std::string AnchorText(const Locator& l) {
  const char* side = l.withAnchor ? "beside" : "apart from";
  switch (l.anchorKind) {
    case kStoreAnchor: return Why("%s its store to %08X", side, l.anchor);
    case kNumberAnchor: return Why("%s its use of the number 0x%X", side, l.anchor);
    default: return Why("%s its call of %08X", side, l.anchor);
  }
}

namespace {

// Where the way to a call leaves for it: the call itself, or for one path of a call that paths
// reach with arguments of their own, where that path leaves for the call's run.
size_t WayPoint(const CallInstance& p) {
  return !p.split ? p.call : p.jumped ? p.predecessor : p.predecessor > 0 ? p.predecessor - 1 : p.call;
}

// The place in `calls` of the call that nth (counted back from the last with FromLast) names in the
// order the calls run, as the paths from where each path leaves for its call go. When they run in
// one order (each reaches every one after it and none before it), that order, the calls put in it.
// Otherwise a call has its place in that order only when every way to it makes the same others
// first: each of the others runs before it on every way to it, or after it on every way to that
// other (the steps of a loop from its start, a chain of tests each made when the one before found
// no match, whatever the branch a match leaves for calls of its own). Nothing when the call nth
// names has no such place. Each is found in one pass over the routine's runs (InTheOrderTheyRun,
// NthEveryWayPassesInOrder), not a walk of the routine for each call or pair of calls.
std::optional<size_t> NthToRun(const RoutineCode& c, std::vector<CallInstance>& calls, uint32_t nth, bool fromLast) {
  if (nth == 0 || nth > calls.size()) return std::nullopt;
  std::vector<size_t> places;
  for (const CallInstance& p : calls) places.push_back(p.Place());
  if (const std::optional<std::vector<size_t>> order = InTheOrderTheyRun(c.walk, c.flow.runs, places)) {
    std::vector<CallInstance> ordered;
    for (size_t k : *order) ordered.push_back(calls[k]);
    calls = std::move(ordered);
    return fromLast ? calls.size() - nth : nth - 1;
  }
  std::vector<size_t> ways;
  for (const CallInstance& p : calls) ways.push_back(WayPoint(p));
  std::optional<WayOrder> own;
  return NthEveryWayPassesInOrder(OrderOf(c, own), c.flow.runs, ways, nth, fromLast);
}

// The calls that keep a locator's DataArgumentOnly and Handed, in the order given: those whose
// argument is an address of the read-only data (for a word, read from the image's data) or read
// from a table of it, and those handed the number. The rest, and calls whose arguments cannot be
// followed, are left out.
std::vector<CallInstance> CallsByTheirArguments(const ImageLayout& image, const Locator& l, const RoutineCode& c,
                                                CallPaths& along, const std::vector<CallInstance>& instances) {
  auto ofTheImage = [&](const x86::Word& w) {
    if (w.table && InReadOnlyData(image, *w.table)) return true;
    return l.kind == Reference::kCallArgumentWord ? w.from && InImageData(image, *w.from)
                                                  : w.value && InReadOnlyData(image, *w.value);
  };
  std::vector<CallInstance> kept;
  for (const CallInstance& p : instances) {
    const x86::Machine args = along.At(p);
    if (!args.followed) continue;
    const std::vector<x86::Word> words = ArgumentWords(c, args, p.call);
    if (l.handsNumber &&
        std::none_of(words.begin(), words.end(), [&](const x86::Word& w) { return w.value && *w.value == l.handedNumber; }))
      continue;
    if (l.dataArgument && (l.argument == kTheDataArgument ? std::none_of(words.begin(), words.end(), ofTheImage)
                                                          : l.argument >= words.size() || !ofTheImage(words[l.argument])))
      continue;
    kept.push_back(p);
  }
  return kept;
}

}  // namespace

std::string ArgumentChoiceText(const Locator& l) {
  std::string out;
  if (l.handsNumber) out += Why(" handed the number %u", l.handedNumber);
  if (l.dataArgument)
    out += (out.empty() ? " " : " and ") +
           std::string(l.kind == Reference::kCallArgumentWord ? "with that argument read from the image's data"
                                                               : "with that argument in the image's read-only data");
  return out;
}

namespace {

// A call's argument that the code puts there as a number: pushed or stored as an immediate, or
// from a register one was moved into (not a word read from memory).
void NumberArgument(const x86::Word& w, const Locator& l, const std::string& what, Found& f) {
  if (l.argument == kTheDataArgument)
    f.why = "a number handed to a call is named by its argument's place";
  else if (!w.value || w.from || w.table)
    f.why = what + " is not a number the code writes into its instructions";
  else
    f.number = *w.value;
}

// What the locator takes from one of the calls it counts (the address, the word's address or the
// number handed as its argument; for kTheDataArgument the call's one address of the read-only data),
// or nothing when the call's arguments cannot be followed or do not hold it.
std::optional<uint32_t> TakenArgument(const ImageLayout& image, const Locator& l, const RoutineCode& c,
                                      CallPaths& along, const CallInstance& p) {
  const x86::Machine args = along.At(p);
  if (!args.followed) return std::nullopt;
  const std::vector<x86::Word> words = ArgumentWords(c, args, p.call);
  if (l.argument == kTheDataArgument) {
    std::optional<uint32_t> one;
    for (const x86::Word& w : words) {
      const std::optional<uint32_t>& v = l.kind == Reference::kCallArgumentWord ? w.from : w.value;
      if (!v || !InReadOnlyData(image, *v)) continue;
      if (one) return std::nullopt;
      one = v;
    }
    return one;
  }
  if (l.argument >= words.size()) return std::nullopt;
  const x86::Word& w = words[l.argument];
  if (l.kind == Reference::kCallArgumentNumber) return w.from || w.table ? std::nullopt : w.value;
  if (l.kind == Reference::kCallArgumentWord) return w.from ? w.from : w.table ? std::nullopt : w.value;
  return w.value;
}

// -- The calls a jump table's case alone reaches (InCase), and calls told from a neighbour's (OtherThan) --

// The calls of `instances` in the scope: in its region, and with the argument the locator takes (the
// one of the image's read-only data for kTheDataArgument) at neither address it leaves out; with
// OfDistinct, one call for each address handed.
std::vector<CallInstance> CallsInScope(const ImageLayout& image, const Locator& l, const RoutineCode& c,
                                       CallPaths& along, const std::vector<CallInstance>& instances,
                                       const CallScope& scope) {
  std::vector<CallInstance> kept;
  std::vector<uint32_t> handed;
  for (const CallInstance& p : instances) {
    // A path of a call that paths reach with arguments of their own is in the region where it leaves
    // for the call too (a tail of two cases, each handing its own).
    const size_t leaves = !p.split ? p.call : p.jumped ? p.predecessor : p.predecessor > 0 ? p.predecessor - 1 : p.call;
    if (scope.region && !((*scope.region)[p.call] && (*scope.region)[leaves])) continue;
    if (scope.leftOut || scope.leftOutToo || l.distinct) {
      const x86::Machine args = along.At(p);
      std::optional<uint32_t> taken;
      if (args.followed) {
        const std::vector<x86::Word> words = ArgumentWords(c, args, p.call);
        if (l.argument == kTheDataArgument) {
          for (const x86::Word& w : words)
            if (w.value && InReadOnlyData(image, *w.value)) taken = w.value;
        } else if (l.argument < words.size()) {
          taken = l.kind == Reference::kCallArgumentWord ? words[l.argument].from : words[l.argument].value;
        }
      }
      if (taken && (taken == scope.leftOut || taken == scope.leftOutToo)) continue;
      // OfDistinct: a call that hands an address an earlier one handed counts with it (a compiler's
      // copy of one compare into two branches).
      if (l.distinct && taken && std::find(handed.begin(), handed.end(), *taken) != handed.end()) continue;
      if (taken) handed.push_back(*taken);
    }
    kept.push_back(p);
  }
  return kept;
}

// -- end of the calls a case alone reaches --

}  // namespace

Found FindCallArgument(const ImageView& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                       const LibraryEntries& library, const CallScope& scope) {
  Found f;
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  // A call of the callee, or with kAnyTitleRoutine of any routine but the libraries' known entries,
  // or with kCallThroughPointer any call through a register or a word of memory.
  auto isCallOf = [&](const x86::Instruction& in, uint32_t callee) {
    if (l.calleeSlot && callee == l.callee) return IsSlotCall(in, l.calleeSlot - 1);
    if (callee == kCallThroughPointer) return in.flow == x86::Flow::kCall && in.opcode != 0xE8;
    return in.opcode == 0xE8 && (callee == kAnyTitleRoutine ? !library.count(in.target) : in.target == callee);
  };
  const std::string callee = l.calleeSlot ? SlotCalleeText(l.calleeSlot - 1) : CalleeText(l.callee);
  const std::vector<uint32_t>& runs = c.flow.runs;
  CallPaths along(c);
  // Each call of the callee, once for each path that reaches it with arguments of its own.
  std::vector<CallInstance> instances;
  for (size_t i = 0; i < code.size(); ++i) {
    if (!isCallOf(code[i], l.callee)) continue;
    const std::vector<CallInstance> paths = along.Into(i);
    std::vector<x86::Machine> machines;
    if (paths.size() > 1)
      for (const CallInstance& p : paths) machines.push_back(along.At(p));
    if (OwnArguments(c, i, machines))
      instances.insert(instances.end(), paths.begin(), paths.end());
    else
      instances.push_back({i, c.flow.runStart[runs[i]], false});
  }
  std::stable_sort(instances.begin(), instances.end(), [](const CallInstance& a, const CallInstance& b) {
    return a.Place() != b.Place() ? a.Place() < b.Place() : a.call < b.call;
  });
  std::string choice;  // how the calls are chosen, for the reasons below
  if (l.dataArgument || l.handsNumber) {
    instances = CallsByTheirArguments(image, l, c, along, instances);
    choice = ArgumentChoiceText(l);
  }
  if (scope.region || scope.leftOut || scope.leftOutToo || l.distinct)
    instances = CallsInScope(image, l, c, along, instances, scope);
  // The same steps as a loop over a table: one call, which the loop makes with each entry.
  if (l.walkedTable && instances.size() == 1 && l.total != 1)
    return WalkedTableEntry(image, l, routine, c, along.At(instances[0]), instances[0].call, callee);
  if (l.total && !l.factCount && instances.size() != l.total) {
    f.why = Why("routine %08X calls %s %zu times%s, not %u", routine, callee.c_str(), instances.size(), choice.c_str(),
                l.total);
    return f;
  }
  // The calls this locator counts, in code order.
  std::vector<CallInstance> counted;
  std::set<uint32_t> anchored;
  if (l.anchor)
    for (size_t i = 0; i < code.size(); ++i)
      if (IsAnchor(code[i], l, isCallOf)) anchored.insert(runs[i]);
  // A path of a shared call is beside the anchor in the run it leaves for the call from, too.
  auto beside = [&](const CallInstance& p) {
    if (anchored.count(runs[p.call])) return true;
    if (!p.split || (!p.jumped && p.predecessor == 0)) return false;
    return anchored.count(runs[p.jumped ? p.predecessor : p.predecessor - 1]) > 0;
  };
  std::optional<WayOrder> ownOrder;
  const WayOrder* order = l.everyPath ? &OrderOf(c, ownOrder) : nullptr;
  for (const CallInstance& p : instances)
    if ((!l.anchor || beside(p) == l.withAnchor) && (!order || order->OnEveryPath(p.call))) counted.push_back(p);
  // Facts of the way: the calls every way to which found them, or the entry of a lookup table that the
  // word's value selects.
  if (l.factCount) {
    if (l.factCount > kMaxWayFacts) {
      f.why = Why("the locator asks more than %d facts of the way", kMaxWayFacts);
      return f;
    }
    std::optional<WayFactsFlow> ownFacts;
    const WayFactsFlow& facts = FactsOf(image, c, ownFacts);
    std::vector<CallInstance> holding;
    for (const CallInstance& p : counted) {
      // One way of several into a shared call: what that way found.
      const bool holds = p.split && (p.jumped || p.predecessor > 0)
                             ? HoldsFacts(facts.Along(p.jumped ? p.predecessor : p.predecessor - 1, p.jumped, p.call), l)
                             : WayHoldsFacts(facts, l, p.call);
      if (holds) holding.push_back(p);
    }
    if (holding.empty() && counted.size() == 1 && l.factCount == 1 && l.facts[0].relation == kEqual &&
        l.kind == Reference::kCallArgument && l.argument != kTheDataArgument) {
      if (const std::optional<uint32_t> entry = EntryTheWordSelects(image, facts, c, along.At(counted[0]),
                                                                    counted[0].call, l.argument, l.facts[0].number)) {
        NoteCandidates(f, {entry}, Chosen::kAlone);
        f.address = *entry;
        return f;
      }
    }
    counted = std::move(holding);
    choice += WayFactsText(l);
    if (l.total && counted.size() != l.total) {
      f.why = Why("routine %08X calls %s %zu times%s, not %u", routine, callee.c_str(), counted.size(), choice.c_str(),
                  l.total);
      return f;
    }
  }
  const char* which = l.fromLast ? "from the last " : "";
  std::optional<size_t> k;
  if (l.runOrder && l.nth >= 1 && l.nth <= counted.size()) {
    k = NthToRun(c, counted, l.nth, l.fromLast);
    if (!k) {
      f.why = Why("the %zu calls of %s in routine %08X%s run in no one order", counted.size(), callee.c_str(), routine,
                  choice.c_str());
      return f;
    }
  }
  std::vector<std::optional<uint32_t>> values;
  for (const CallInstance& p : counted) values.push_back(TakenArgument(image, l, c, along, p));
  if (l.runOrder) NoteCandidates(f, values, Chosen::kByRunOrder);
  else k = TakeNth(f, l, values, Chosen::kByCodeOrder);
  if (k && ChoosesByPlace(f)) {
    f.why = Why("routine %08X calls %s %zu times%s%s, handing %zu distinct arguments; %s", routine, callee.c_str(),
                counted.size(), choice.c_str(), l.anchor ? (" " + AnchorText(l)).c_str() : "", f.CandidateCount(),
                kToldOnlyByPlace);
    return f;
  }
  if (!k) {
    f.why = Why("routine %08X calls %s %zu times%s%s; this locator wants call %u%s", routine, callee.c_str(),
                counted.size(), choice.c_str(), l.anchor ? (" " + AnchorText(l)).c_str() : "", l.nth,
                l.fromLast ? " from the last" : "");
    return f;
  }
  const CallInstance& chosen = counted[*k];
  const x86::Machine args = along.At(chosen);
  const std::vector<x86::Word> words = ArgumentWords(c, args, chosen.call);
  if (!args.followed) {
    f.why = Why("the arguments of call %u %sof %s in routine %08X cannot be followed", l.nth, which, callee.c_str(),
                routine);
  } else if (l.argument == kTheDataArgument) {
    size_t found = 0;
    for (const x86::Word& p : words) {
      const std::optional<uint32_t>& v = l.kind == Reference::kCallArgumentWord ? p.from : p.value;
      if (v && InReadOnlyData(image, *v)) {
        ++found;
        f.address = *v;
      }
    }
    if (found != 1)
      f.why = Why("call %u %sof %s in routine %08X has %zu arguments in the image's read-only data, not 1", l.nth, which,
                  callee.c_str(), routine, found);
  } else if (words.size() <= l.argument) {
    f.why = Why("call %u %sof %s in routine %08X pushes %zu arguments, not %u", l.nth, which, callee.c_str(), routine,
                words.size(), l.argument + 1);
  } else if (l.kind == Reference::kCallArgumentNumber) {
    NumberArgument(words[l.argument], l, Why("argument %u of call %u %sof %s in routine %08X", l.argument, l.nth, which,
                                              callee.c_str(), routine), f);
  } else if (const x86::Word& p = words[l.argument]; l.kind == Reference::kCallArgumentWord && !p.from && p.value) {
    // A number handed as an immediate (a float's bits pushed or stored as they are): the value is
    // the code's own.
    f.immediate = *p.value;
  } else if (l.kind == Reference::kCallArgumentWord ? (!p.from || !InImageData(image, *p.from))
                                                    : (!p.value || !InReadOnlyData(image, *p.value))) {
    if (l.kind == Reference::kCallArgumentWord)
      f.why = Why("argument %u of call %u %sof %s in routine %08X is not read from the image's data", l.argument, l.nth,
                  which, callee.c_str(), routine);
    else
      f.why = Why("argument %u of call %u %sof %s in routine %08X is no address in the image's read-only data",
                  l.argument, l.nth, which, callee.c_str(), routine);
  } else {
    f.address = l.kind == Reference::kCallArgumentWord ? *p.from : *p.value;
  }
  return f;
}

Found FindRegisterArgument(const ImageLayout& image, const Locator& l, uint32_t routine, const RoutineCode& c,
                           const LibraryEntries& library) {
  Found f;
  const std::vector<x86::Instruction>& code = c.walk.instructions;
  const uint8_t r = l.argument == kEcxArgument ? x86::kEcx : x86::kEdx;
  const char* name = r == x86::kEcx ? "ecx" : "edx";
  const std::string callee = CalleeText(l.callee);
  std::vector<size_t> calls;
  for (size_t i = 0; i < code.size(); ++i)
    if (code[i].opcode == 0xE8 &&
        (l.callee == kAnyTitleRoutine ? !library.count(code[i].target) : code[i].target == l.callee))
      calls.push_back(i);
  if (l.total && calls.size() != l.total) {
    f.why = Why("routine %08X calls %s %zu times, not %u", routine, callee.c_str(), calls.size(), l.total);
    return f;
  }
  std::optional<size_t> k;
  if (l.runOrder && l.nth >= 1 && l.nth <= calls.size()) {
    std::vector<CallInstance> ordered;
    for (size_t i : calls) ordered.push_back({i, i, false});
    k = NthToRun(c, ordered, l.nth, l.fromLast);
    if (!k) {
      f.why = Why("the %zu calls of %s in routine %08X run in no one order", calls.size(), callee.c_str(), routine);
      return f;
    }
    for (size_t n = 0; n < calls.size(); ++n) calls[n] = ordered[n].call;
  }
  std::vector<std::optional<uint32_t>> values;
  for (size_t i : calls) {
    const x86::Word w = c.flow.Before(c.walk, i, c.callee).registers[r];
    values.push_back(w.value && InReadOnlyData(image, *w.value) ? w.value : std::nullopt);
  }
  if (l.runOrder) NoteCandidates(f, values, Chosen::kByRunOrder);
  else k = TakeNth(f, l, values, Chosen::kByCodeOrder);
  if (k && ChoosesByPlace(f)) {
    f.why = Why("routine %08X calls %s %zu times, %s holding %zu distinct addresses; %s", routine, callee.c_str(),
                calls.size(), name, f.CandidateCount(), kToldOnlyByPlace);
    return f;
  }
  if (!k) {
    f.why = Why("routine %08X calls %s %zu times; this locator wants call %u%s", routine, callee.c_str(), calls.size(),
                l.nth, l.fromLast ? " from the last" : "");
    return f;
  }
  const size_t call = calls[*k];
  const x86::Word held = c.flow.Before(c.walk, call, c.callee).registers[r];
  if (held.value && InReadOnlyData(image, *held.value)) {
    f.address = *held.value;
    return f;
  }
  f.why = held.value ? Why("%s, as call %u%s of %s in routine %08X finds it, holds 0x%X, no address of the image's "
                           "read-only data", name, l.nth, l.fromLast ? " from the last" : "", callee.c_str(), routine,
                           *held.value)
                     : Why("call %u%s of %s in routine %08X finds in %s no address the code moved there on every way to it",
                           l.nth, l.fromLast ? " from the last" : "", callee.c_str(), routine, name);
  return f;
}

std::optional<size_t> NthCallToRun(const RoutineCode& c, uint32_t callee, uint32_t nth) {
  std::vector<CallInstance> calls;
  for (size_t i = 0; i < c.walk.instructions.size(); ++i)
    if (c.walk.instructions[i].opcode == 0xE8 && c.walk.instructions[i].target == callee) calls.push_back({i, i, false});
  const std::optional<size_t> k = NthToRun(c, calls, nth, false);
  if (!k) return std::nullopt;
  return calls[*k].call;
}

std::set<uint32_t> AnchoredRuns(const x86::Walk& walk, const Locator& l, const LibraryEntries& library) {
  std::set<uint32_t> anchored;
  if (!l.anchor) return anchored;
  auto isCallOf = [&](const x86::Instruction& in, uint32_t callee) {
    return in.opcode == 0xE8 && (callee == kAnyTitleRoutine ? !library.count(in.target) : in.target == callee);
  };
  const std::vector<uint32_t> runs = StraightRuns(walk);
  for (size_t i = 0; i < walk.instructions.size(); ++i)
    if (IsAnchor(walk.instructions[i], l, isCallOf)) anchored.insert(runs[i]);
  return anchored;
}

}  // namespace guest::locators
