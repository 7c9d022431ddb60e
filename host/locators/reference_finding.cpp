#include "host/locators/reference_finding.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/locators/call_arguments.h"
#include "host/locators/call_steps.h"
#include "host/locators/case_walk.h"
#include "host/locators/code_paths.h"
#include "host/locators/code_reading.h"
#include "host/locators/every_use.h"
#include "host/locators/instruction_numbers.h"
#include "host/locators/known_flow.h"
#include "host/locators/last_step.h"
#include "host/locators/reasons.h"
#include "host/locators/reference_readers.h"
#include "host/locators/selector_reading.h"
#include "host/locators/table_reads.h"
#include "host/locators/value_following.h"
#include "host/locators/way_facts.h"

namespace guest {
namespace locators {

namespace {

// Whether the float or double a read of the locator's kind takes at `address` lies in the
// locator's range (Among); a reference of another kind never does.
bool ValueAmong(const ImageView& image, const Locator& l, uint32_t address) {
  double v = 0;
  if (l.kind == Reference::kFloatRead) {
    float f = 0;
    if (!InReadOnlyData(image, address + 3) || !image.read(&f, address, 4)) return false;
    v = f;
  } else if (l.kind == Reference::kDoubleRead) {
    if (!InReadOnlyData(image, address + 7) || !image.read(&v, address, 8)) return false;
  } else {
    return false;
  }
  return v >= l.low && v <= l.high;
}

// A constant an SSE step reads where x87 code reads nothing: a one, which the x87 unit loads with an
// instruction of its own (fld1), and a sign mask loaded into a register that the code takes only to
// turn floats round with (xorps), as the x87 unit does with fchs. A compiler reads those from the
// image only in SSE code: such a read (or a copy of the one as a word) is not counted, so that a
// locator counts the same reads whichever unit a compiler chose (`1.0f / x`, `t = 1.0f`, `-x`).
bool ReadOnlyForSse(const Reading& r, const x86::Walk& walk, size_t i, uint32_t address, Reference kind) {
  const ImageView& image = r.image;
  const x86::Instruction& in = walk.instructions[i];
  if (in.sse == x86::SseStep::kNone) return false;
  if (kind == Reference::kFloatRead || kind == Reference::kWordRead) {
    float f = 0;
    if (!InReadOnlyData(image, address + 3) || !image.read(&f, address, 4)) return false;
    return f == 1.0f || (kind == Reference::kFloatRead && SignMaskOnly(walk.instructions, i, &image, r.callee));
  }
  if (kind == Reference::kDoubleRead) {
    double d = 0;
    return InReadOnlyData(image, address + 7) && image.read(&d, address, 8) && d == 1.0;
  }
  return false;
}

Found FindReferenceIn(Reading& r, const Locator& l) {
  const ImageView& image = r.image;
  Found f;
  uint32_t routine = l.routine;
  if (!routine && l.constructor) {
    const std::optional<uint32_t> table = ConstructedTable(r, l.constructor, &f.why);
    f.reached = l.constructor;
    if (!table) return f;
    const uint32_t slotAddress = *table + 4 * l.slot;
    if (!InImageData(image, slotAddress) || !image.read(&routine, slotAddress, 4)) {
      f.why = Why("slot %u of the table %08X that constructor %08X stores is not in the image's data", l.slot, *table,
                  l.constructor);
      return f;
    }
  } else if (!routine) {
    const uint32_t slotAddress = l.vtable + l.slot * l.stride + l.offset;
    if (!InImageData(image, slotAddress) || !image.read(&routine, slotAddress, 4)) {
      f.why = l.stride == 4 && l.offset == 0
                  ? Why("the virtual table slot %08X is not in the image's data", slotAddress)
                  : Why("the table entry %08X is not in the image's data", slotAddress);
      return f;
    }
  }
  if (routine < image.codeBegin || routine >= image.codeEnd) {
    f.why = Why("routine %08X is not in the title's code", routine);
    return f;
  }
  f.reached = routine;
  if (l.callSteps > kMaxCallSteps) {
    f.why = Why("the locator follows more than %d calls", kMaxCallSteps);
    return f;
  }
  for (uint8_t step = 0; step < l.callSteps; ++step) {
    f.reached = routine;
    const CallStep& c = l.calls[step];
    const x86::Walk* walk = WalkOf(r, routine, &f.why);
    if (!walk) return f;
    if (c.handedEntry) {
      const std::optional<uint32_t> entry = HandedEntryOf(r, routine, *walk, c.number, &f.why);
      if (!entry) return f;
      routine = *entry;
      continue;
    }
    const std::vector<TitleCall> calls = TitleCallsAt(r, routine, *walk);
    std::vector<uint32_t> targets;
    for (const TitleCall& t : calls) targets.push_back(t.target);
    if (c.onEveryPath) {
      const std::optional<uint32_t> target = CallOnEveryPathOf(r, routine, *walk, calls, c, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    if (c.total && targets.size() != c.total) {
      f.why = Why("routine %08X calls the title's routines %zu times, not %u", routine, targets.size(), c.total);
      return f;
    }
    if (c.handing) {
      const std::optional<uint32_t> target = TargetThatHands(r, routine, targets, c.number, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    // -- A step over one call (ThroughCallThatCallsOneThatCalls) --
    if (c.calling && c.overOne) {
      const std::optional<uint32_t> target = TargetOverOne(r, routine, targets, c, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    // -- end of the step over one call --
    if (c.calling) {
      std::vector<uint32_t> matching;
      for (uint32_t t : std::set<uint32_t>(targets.begin(), targets.end())) {
        if (c.other && t == c.other) continue;
        const std::optional<size_t> n = DirectCallsOf(r, t, c.calling);
        if (n && *n == c.times) matching.push_back(t);
      }
      if (matching.size() != 1) {
        f.why = Why("routine %08X calls %zu routines that call %08X %u times, not 1", routine, matching.size(),
                    c.calling, c.times);
        return f;
      }
      routine = matching[0];
      continue;
    }
    if (c.comparedAnswer) {
      std::optional<uint32_t> with;
      if (!NeighbourAt(r, c.answerWith, &with, &f.why)) return f;
      const std::optional<uint32_t> target = TargetWhoseAnswerIsCompared(r, routine, *walk, calls, with, &f.why);
      if (!target) return f;
      routine = *target;
      continue;
    }
    if (c.inCase) {
      const std::optional<size_t> k = CaseCall(r, *walk, calls, c.caseValue, &f.why);
      if (!k) return f;
      routine = targets[*k];
      continue;
    }
    if (c.whenZero && c.answering) {
      std::vector<size_t> tested;
      for (size_t i = 0; i < walk->instructions.size(); ++i)
        if (walk->instructions[i].opcode == 0xE8 && walk->instructions[i].target == c.answering) tested.push_back(i);
      if (tested.size() != 1) {
        f.why = Why("routine %08X calls %08X %zu times, not once", routine, c.answering, tested.size());
        return f;
      }
      const std::optional<size_t> k = CallWhenZero(*walk, tested[0], calls, &f.why);
      if (!k) return f;
      routine = targets[*k];
      continue;
    }
    if (c.nth == 0 || c.nth > targets.size()) {
      f.why = Why("routine %08X calls the title's routines %zu times; this locator follows call %u", routine,
                  targets.size(), c.nth);
      return f;
    }
    if (std::set<uint32_t>(targets.begin(), targets.end()).size() > 1) ++f.callsByPlace;
    if (c.whenZero) {
      const std::optional<size_t> k = CallWhenZero(*walk, calls[c.nth - 1].at, calls, &f.why);
      if (!k) return f;
      routine = targets[*k];
      continue;
    }
    routine = targets[c.nth - 1];
  }
  f.reached = routine;
  const x86::Walk* found = WalkOf(r, routine, &f.why);
  if (!found) return f;
  const x86::Walk& walk = *found;
  if (l.selector && l.kind != Reference::kFloatRead && l.kind != Reference::kDoubleRead &&
      l.kind != Reference::kPushedAddress) {
    f.why = Why("a selector held at a value is read only for float, double and pushed references, not %s",
                ReferenceName(l.kind));
    return f;
  }
  // A reader of its own: the routine it read, and the steps of the way there.
  auto read = [&](Found g) {
    g.reached = routine;
    g.callsByPlace = f.callsByPlace;
    return g;
  };
  if (l.kind == Reference::kCallArgument && (l.argument == kEcxArgument || l.argument == kEdxArgument))
    return read(FindRegisterArgument(image, l, routine, CodeOf(r, walk), r.OutsideTheTitle(walk)));
  // -- A jump table's case (InCase), and a call's argument told from a neighbour's (OtherThan) --
  std::optional<std::vector<bool>> caseRegion;
  if (l.inCaseOnly && !(caseRegion = CaseRegion(r, walk, l.caseOnly, &f.why))) return f;
  CallScope scope;
  if (caseRegion) scope.region = &*caseRegion;
  if ((l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord) &&
      (!NeighbourOf(r, l, &scope.leftOut, &f.why) || !NeighbourAt(r, l.otherThanToo, &scope.leftOutToo, &f.why)))
    return f;
  // -- end of InCase and OtherThan --
  if (l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord ||
      l.kind == Reference::kCallArgumentNumber)
    return read(FindCallArgument(image, l, routine, CodeOf(r, walk), r.OutsideTheTitle(walk), scope));
  if (l.kind == Reference::kComparedNumber || l.kind == Reference::kStoredNumber || l.kind == Reference::kDividedNumber)
    return read(FindNumber(r, l, routine, walk));
  if (l.kind == Reference::kTestedField) return read(FindTestedField(l, routine, walk));
  if (l.kind == Reference::kTestedWord) return read(FindTestedWord(r, l, routine, walk));
  std::optional<uint32_t> neighbour, secondNeighbour;
  if (!NeighbourOf(r, l, &neighbour, &f.why) || !NeighbourAt(r, l.otherThanToo, &secondNeighbour, &f.why)) return f;
  const std::set<uint32_t> anchored = AnchoredRuns(walk, l, r.OutsideTheTitle(walk));
  const std::vector<uint32_t> runs = l.anchor ? StraightRuns(walk) : std::vector<uint32_t>();
  // An address stored into the stack's words that a call then takes as its argument is pushed
  // there, not stored: a compiler that reserves its calls' argument words stores what another pushes.
  const x86::RoutineFlow* flow =
      l.kind == Reference::kPushedAddress || l.kind == Reference::kStoredAddress ? &FlowOf(r, walk) : nullptr;
  if (l.factCount > kMaxWayFacts) {
    f.why = Why("the locator asks more than %d facts of the way", kMaxWayFacts);
    return f;
  }
  // ComparedWithTheAnswerOf: the floats the answer of that call is compared with.
  std::set<uint32_t> comparedWithAnswer;
  if (l.answerOf) {
    const RoutineCode code = CodeOf(r, walk);
    const std::optional<size_t> call = NthCallToRun(code, l.answerOf, l.answerNth);
    if (!call) {
      f.why = Why("routine %08X makes no call %u of %08X in the order its calls run", routine, l.answerNth, l.answerOf);
      return f;
    }
    for (const std::optional<uint32_t>& p : AnswerComparedWith(code, *call))
      if (p) comparedWithAnswer.insert(*p);
  }
  // With a selector, the code as it runs with the selector at its value (and at the other).
  const x86::KnownFlow *known = nullptr, *otherKnown = nullptr;
  if (l.selector) {
    for (const auto& [value, into] : {std::pair{l.selectorValue, &known}, {l.otherValue, &otherKnown}}) {
      if (into == &otherKnown && !l.notWhen) continue;
      const std::optional<x86::Seed> seed = SelectorSeed(r, l, routine, walk, value, &f.why);
      if (!seed) return f;
      *into = &KnownOf(r, walk, *seed);
      if (!(*into)->settled) {
        f.why = Why("the code of routine %08X, its selector at %u, does not settle", routine, value);
        return f;
      }
    }
  }
  auto collect = [&](const x86::KnownFlow* seeded) {
    std::vector<uint32_t> references;
    std::map<uint32_t, EveryUseDetail> everyUse;  // each float's reads followed to every use (EveryUseAsAsked)
    std::map<uint32_t, EveryUseDetail> carried;   // and to where their results land (CarriedAsAsked)
    for (size_t i = 0; i < walk.instructions.size(); ++i) {
      const x86::Instruction& in = walk.instructions[i];
      if (seeded && (!seeded->Reached(i) || seeded->unchosen[i])) continue;
      std::optional<uint32_t> target = ReferenceOf(in, l.kind);
      if (flow && flow->argumentStore[i]) {
        if (const std::optional<uint32_t> stored = ReferenceOf(in, Reference::kStoredAddress))
          target = l.kind == Reference::kPushedAddress ? stored : std::nullopt;
        else if (l.kind == Reference::kPushedAddress && !target)
          target = HeldNumber(*flow, CodeOf(r, walk), i);
      } else if (flow && l.kind == Reference::kStoredAddress && !target && in.mnemonic == ZYDIS_MNEMONIC_MOV &&
                 in.Shown(0) && in.Shown(0)->IsMemory()) {
        // An address stored through a register that holds it, as a compiler stores one it moved there.
        target = HeldNumber(*flow, CodeOf(r, walk), i);
      }
      std::optional<UseDetail> use;
      auto useAt = [&](size_t k) { return FollowUse(CodeOf(r, walk), k); };
      // A compiler copies a float word through the x87 unit or an SSE register: a load of it that the
      // code stores as it is, into a record or a variable or onto the stack as a call's argument, is a
      // read of the word.
      if (!target && l.kind == Reference::kWordRead && FloatWordLoad(in) && in.HasAbsoluteOperand()) {
        use = useAt(i);
        if (use->use & (kStored | kHanded)) target = in.OperandAddress();
      }
      if (!target && l.kind == Reference::kFloatRead && l.throughRegister) target = FloatLoadedThroughARegister(walk.instructions, i);
      if (!target && seeded) target = KnownReference(*seeded, flow, walk, i, l.kind);
      if (!target || !InReadOnlyData(image, *target) || target == neighbour || target == secondNeighbour) continue;
      if (ReadOnlyForSse(r, walk, i, *target, l.kind)) continue;
      if (caseRegion && !(*caseRegion)[i]) {  // InCase: read in the case, or read before and taken there
        if (!use) use = useAt(i);
        if (std::none_of(use->usedAt.begin(), use->usedAt.end(), [&](size_t k) { return bool((*caseRegion)[k]); })) continue;
      }
      if (l.otherThanKnown && r.image.knownImageValueAt(*target)) continue;
      if (l.anchor && (anchored.count(runs[i]) > 0) != l.withAnchor) continue;
      if ((l.uses || l.partners || l.turned || l.intoField) && !use) use = useAt(i);
      // A read every way through the routine makes counts for the use only where every way on from
      // it makes that use: not a value a compiler loads before a test and drops on one side of it.
      const uint8_t made = use ? (l.everyPath ? use->everyWay : use->use) : 0;
      if (l.uses && !l.everyUse && !((made | (l.uses & kOred ? OredIntoAWord(walk.instructions, i) : 0)) & l.uses)) continue;
      if (use && !TakenAsAsked(l, *use, r.image.knownDataStart)) continue;
      if ((l.everyUse || l.productsAsked || l.handedTo) &&
          !EveryUseAsAsked(l, CodeOf(r, walk), i, *target, everyUse))
        continue;
      if (l.carried && !CarriedAsAsked(l, CodeOf(r, walk), *target, carried)) continue;
      if (l.among && !ValueAmong(image, l, *target)) continue;
      if (l.answerOf && !comparedWithAnswer.count(*target)) continue;
      if (l.indexEntries && !IndexKeptBelow(walk, i, l.indexEntries)) continue;
      if (l.indexRead && !IndexIsAVariable(CodeOf(r, walk), i)) continue;
      if (l.everyPath && !OrderOf(r, walk).OnEveryPath(i)) continue;
      if (l.factCount && !WayHoldsFacts(FactsOf(r, walk), l, i)) continue;
      if (l.distinct && std::find(references.begin(), references.end(), *target) != references.end()) continue;
      references.push_back(*target);
    }
    return references;
  };
  std::vector<uint32_t> references = collect(known);
  if (otherKnown) {
    const std::vector<uint32_t> others = collect(otherKnown);
    std::erase_if(references, [&](uint32_t a) { return std::find(others.begin(), others.end(), a) != others.end(); });
  }
  // A compiler that copies a block into two branches reads one word in each: reads of one address
  // are one reference when only so the count is the one the code is known to make.
  if (l.total && references.size() != l.total) {
    std::vector<uint32_t> distinct;
    for (uint32_t a : references)
      if (std::find(distinct.begin(), distinct.end(), a) == distinct.end()) distinct.push_back(a);
    if (distinct.size() == l.total) references = std::move(distinct);
  }
  const uint32_t count = uint32_t(references.size());
  std::string kind =
      l.uses ? Why("%s (the values %s%s)", ReferenceName(l.kind), UseText(l.uses).c_str(), l.everyUse ? " at any use" : "")
             : ReferenceName(l.kind);
  if (l.partners || l.turned || l.intoField) kind += Why(" (%s)", TakenText(l).c_str());
  if (l.anchor) kind += " " + AnchorText(l);
  if (l.otherThanKnown) kind += " (not the values declared at their addresses)";
  if (l.distinct) kind += " at distinct addresses";
  kind += EveryUseText(l) + CarriedText(l);
  if (l.answerOf) kind += Why(" (compared with the answer of call %u of %08X)", l.answerNth, l.answerOf);
  if (l.selector) kind += SelectorText(l);
  if (l.factCount) kind += WayFactsText(l);
  // A loop over the table, its first steps perhaps peeled off and read directly.
  if (l.recordStride && l.walkedTable && (count == 0 || (l.total && count < l.total))) {
    bool oneTable = false;
    Found walked = WalkedRecords(r, l, routine, walk, kind, references, &oneTable);
    walked.callsByPlace = f.callsByPlace;
    if (walked.why.empty() || count == 0 || oneTable) return walked;
  }
  if (l.total && count != l.total) {
    f.why = Why("routine %08X refers to the image's read-only data by %s %u times, not %u", routine, kind.c_str(), count,
                l.total);
    return f;
  }
  if (l.recordStride) {
    Found records = RecordsOf(l, routine, kind, references);
    records.callsByPlace = f.callsByPlace;
    return records;
  }
  if (const std::optional<size_t> k = TakeNth(f, l, references, Chosen::kByCodeOrder)) {
    if (ChoosesByPlace(f)) {
      f.why = Why("routine %08X reads %zu distinct places of the image's read-only data by %s; %s", routine,
                  f.CandidateCount(), kind.c_str(), kToldOnlyByPlace);
      return f;
    }
    f.address = references[*k];
    return f;
  }
  f.why = Why("routine %08X refers to the image's read-only data by %s %u times; this locator wants number %u%s", routine,
              kind.c_str(), count, l.nth, l.fromLast ? " from the last" : "");
  return f;
}

// A routine whose entry is a plain jump to code no routine of the program starts at is either a
// routine that only tail-calls another (the jump its one call) or one placed apart, the jump an
// incremental linker's thunk. A locator reads it the first way, as a compiler writes it; when that
// finds nothing and its way met such an entry, the second: the routine's code where the jump goes.
Found FindReference(Reading& r, const Locator& l) {
  r.followEntryJumps = r.entryJumpMet = false;
  const Found asWritten = FindReferenceIn(r, l);
  if (asWritten.why.empty() || !r.entryJumpMet) return asWritten;
  r.followEntryJumps = true;
  Found followed = FindReferenceIn(r, l);
  r.followEntryJumps = false;
  if (!followed.why.empty())
    followed.why += " (read where the jump at a routine's entry goes; read as the jump, " + asWritten.why + ")";
  return followed;
}

// A search bounded as a whole: past the bound, the locator finds nothing and says so.
Found FindBounded(Reading& r, const Locator& l) {
  r.NewSearch();
  try {
    return FindReference(r, l);
  } catch (const SearchTooLong&) {
    r.followEntryJumps = false;
    Found f;
    f.reached = l.routine;
    f.why = Why("the search for its %s walked more than %zu instructions of the title's code (the routines it read "
                "and those their calls go to)",
                ReferenceName(l.kind), Reading::kMostInstructionsSearched);
    return f;
  }
}

}  // namespace

}  // namespace locators

LocatorReading::LocatorReading(const ImageView& image) : reading_(std::make_unique<locators::Reading>(image)) {}
LocatorReading::~LocatorReading() = default;

Found LocatorReading::Find(const Locator& l) { return locators::FindBounded(*reading_, l); }

void LocatorReading::FoundAt(uint32_t storage, uint32_t address) { reading_->foundAt[storage] = address; }

}  // namespace guest
