/*
 * Turns the machine code of an image's routines into the facts the locators search by, and keeps
 * them in one Reading. WalkOf decodes a routine, FlowOf follows the machine along that walk, and
 * the run orders and float origins are built on that flow. At a call the flow asks r.callee, which
 * comes back here to tell helpers, bytes removed and SSE registers written. Results last as long
 * as the Reading, but the instruction count belongs to one search and starts again at NewSearch,
 * so cached code still has to be counted. Derived results are keyed by a walk's address, so a walk
 * must stay where it is while they are used.
 */
#include "host/locators/code_reading.h"

#include <Zydis/Mnemonic.h>

#include <algorithm>
#include <set>
#include <utility>

#include "host/locators/reasons.h"

namespace guest::locators {

// Counts a routine once per kind of read, so one read both as a routine and as a callee counts
// twice. The bound itself is allowed: a total of 400000 passes and 400001 throws.
void Reading::Searched(SearchedRead read, uint32_t routine, size_t instructions) {
  if (!searchedReads.emplace(read, routine).second) return;
  searched += instructions;
  if (searched > kMostInstructionsSearched) throw SearchTooLong{};
}

// The reference stays good while other callees are added, since a std::map does not move its
// elements; SseRegistersWritten relies on this when it recurses.
Reading::CalleeCode& Reading::CodeOfCallee(uint32_t target) {
  auto known = calleeCode.find(target);
  if (known == calleeCode.end()) {
    const x86::WalkLimits limits = LocatorWalkLimits(image);
    const x86::Walk walk = x86::WalkRoutine(x86::RoutineCode(target, limits), limits);
    const std::vector<x86::Instruction>& code = walk.instructions;
    CalleeCode c;
    c.instructions = code.size();
    std::optional<uint32_t> pops;
    bool alike = walk.complete;
    for (const x86::Instruction& in : code) {
      if (in.flow != x86::Flow::kReturn) continue;
      // Opcode C2 carries the byte count in its low 16 bits; another return counts as removing 0.
      // A routine with both ret 8 and ret 4 is not alike, so what it removes stays unknown.
      const uint32_t n = in.opcode == 0xC2 ? in.immediate & 0xFFFF : 0;
      alike = alike && (!pops || *pops == n);
      pops = n;
    }
    // The count must be whole 4-byte words: ret 8 gives 8 bytes and 2 arguments. A plain ret
    // leaves `removes` at its default.
    if (alike && pops && *pops > 0 && *pops % 4 == 0) c.removes = {true, *pops, *pops / 4};
    // The SSE registers its instructions write, and where its code goes that the walk does not read:
    // the routines it calls or jumps to, or (every register) somewhere not known.
    auto inTheWalk = [&](uint32_t address) {
      // The binary search needs the walk's instructions in ascending address order. A target
      // inside an instruction, not at its start, counts as outside the walk.
      auto it = std::lower_bound(code.begin(), code.end(), address,
                                 [](const x86::Instruction& in, uint32_t a) { return in.address < a; });
      return it != code.end() && it->address == address;
    };
    std::set<uint32_t> goesTo;
    c.xmmWritten = walk.complete ? 0 : x86::kEverySseRegister;
    // Stopping early may leave goesTo short, which does no harm: SseRegistersWritten follows no
    // callee once every register is marked.
    for (size_t k = 0; k < code.size() && c.xmmWritten != x86::kEverySseRegister; ++k) {
      const x86::Instruction& in = code[k];
      c.xmmWritten |= in.xmmWritten;
      const bool fallsThrough =
          in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall || in.flow == x86::Flow::kConditional;
      const bool unread =
          (fallsThrough && !(k + 1 < code.size() && code[k + 1].address == in.address + in.length)) ||  // into another routine
          (in.flow == x86::Flow::kCall && in.opcode != 0xE8) ||                                         // through a register
          (in.flow == x86::Flow::kIndirectJump && !walk.cases.count(in.address)) ||
          in.mnemonic == ZYDIS_MNEMONIC_FXRSTOR || in.mnemonic == ZYDIS_MNEMONIC_XRSTOR ||
          in.mnemonic == ZYDIS_MNEMONIC_XRSTORS ||  // a saved state put back
          in.mnemonic == ZYDIS_MNEMONIC_VZEROALL;
      if (unread) c.xmmWritten = x86::kEverySseRegister;
      if (in.flow == x86::Flow::kCall && in.opcode == 0xE8) goesTo.insert(in.target);
      if ((in.flow == x86::Flow::kJump || in.flow == x86::Flow::kConditional) && !inTheWalk(in.target))
        goesTo.insert(in.target);  // a tail call
    }
    // Left in, a self call would recurse until the depth ran out and mark every register as
    // written.
    goesTo.erase(target);  // its own calls of itself write what it writes
    c.goesTo.assign(goesTo.begin(), goesTo.end());
    known = calleeCode.emplace(target, std::move(c)).first;
  }
  // Runs for a cached callee too, so a search's count does not depend on what earlier searches
  // read.
  Searched(kCalleeRead, target, known->second.instructions);
  return known->second;
}

// Returns a mask with one bit per register: own writes of 0x01 and a callee's 0x04 give 0x05.
// `deep` must not exceed kMostRoutinesDeep, as deep - 1 indexes the results. Two routines that
// call each other use up the depth and give every register.
uint8_t Reading::SseRegistersWritten(uint32_t target, int deep) {
  if (deep <= 0 || target < image.codeBegin || target >= image.codeEnd || library.count(target) ||
      contracts.count(target) || (image.routineAt && image.routineAt(target)))
    return x86::kEverySseRegister;
  CalleeCode& c = CodeOfCallee(target);
  // Kept apart by depth, because a shallower reading may give up and answer every register where a
  // deeper one finds fewer.
  std::optional<uint8_t>& written = c.written[deep - 1];
  // Found for the reading once; a search that has not read these routines yet counts their code.
  if (written && sseSearched.count({target, deep})) return *written;
  sseSearched.emplace(target, deep);
  // On a search's first visit the callees are gone through again even if the answer is known,
  // since that is what counts their code.
  uint8_t w = c.xmmWritten;
  for (size_t k = 0; k < c.goesTo.size() && w != x86::kEverySseRegister; ++k)
    w |= SseRegistersWritten(c.goesTo[k], deep - 1);
  written = w;
  return w;
}

const x86::RoutineFlow& FlowOf(Reading& r, const x86::Walk& walk) {
  // The flow asks what each call's callee removes: the routines whose code that reads are this
  // search's, whether the flow was followed before or not (asked once a search).
  if (r.calleesAsked.insert(&walk).second)
    for (const x86::Instruction& in : walk.instructions)
      if (in.flow == x86::Flow::kCall) r.callee(in);
  auto cached = r.flows.find(&walk);
  if (cached == r.flows.end()) cached = r.flows.emplace(&walk, x86::FollowRoutine(walk, r.callee)).first;
  return cached->second;
}

const WayOrder& OrderOf(Reading& r, const x86::Walk& walk) {
  auto cached = r.orders.find(&walk);
  if (cached == r.orders.end()) cached = r.orders.emplace(&walk, WayOrder(walk, FlowOf(r, walk).runs)).first;
  return cached->second;
}

const std::vector<FloatRegisters>& OriginsOf(Reading& r, const x86::Walk& walk) {
  auto cached = r.origins.find(&walk);
  if (cached == r.origins.end())
    cached = r.origins.emplace(&walk, OriginsAlong(RoutineCode{walk, FlowOf(r, walk), r.callee, &r.image})).first;
  return cached->second;
}

const x86::KnownFlow& KnownOf(Reading& r, const x86::Walk& walk, const x86::Seed& seed) {
  // The seed's words are part of the key, so one walk has a separate result for each selector
  // value tried.
  auto key = std::make_tuple(&walk, seed.stack, seed.memory);
  auto cached = r.known.find(key);
  if (cached == r.known.end()) cached = r.known.emplace(std::move(key), x86::FollowKnown(walk, seed, r.callee)).first;
  return cached->second;
}

// Passing &r lets OrderOf find the order kept by the reading instead of building one.
RoutineCode CodeOf(Reading& r, const x86::Walk& walk) { return RoutineCode{walk, FlowOf(r, walk), r.callee, &r.image, &r}; }

const WayOrder& OrderOf(const RoutineCode& c, std::optional<WayOrder>& own) {
  if (c.reading) return OrderOf(*c.reading, c.walk);
  // The result lives in the caller's `own`, which must outlast the reference; a second call with
  // the same `own` replaces it.
  return own.emplace(c.walk, c.flow.runs);
}

uint32_t CodeAt(Reading& r, uint32_t routine) {
  const uint32_t code = x86::RoutineCode(routine, LocatorWalkLimits(r.image));
  // Noted even when jumps are not followed, so a caller can tell that following them would read
  // other code.
  if (code != routine) r.entryJumpMet = true;
  return r.followEntryJumps ? code : routine;
}

// `why` is written only on failure, where the result is null. The pointer stays good as long as
// the Reading.
const x86::Walk* WalkOf(Reading& r, uint32_t routine, std::string* why) {
  const x86::WalkLimits limits = LocatorWalkLimits(r.image);
  // Both caches are keyed by the entry, not by where the code lies, so they must be separate: an
  // entry that is a jump has one walk from the jump and another from its target.
  WalkCache& walks = r.followEntryJumps ? r.followedWalks : r.walks;
  // Called even when the walk is cached, because it also sets entryJumpMet.
  const uint32_t code = CodeAt(r, routine);
  auto cached = walks.find(routine);
  if (cached == walks.end()) cached = walks.emplace(routine, x86::WalkRoutine(code, limits)).first;
  const x86::Walk& walk = cached->second;
  // Comes before the checks below, so a routine that is refused still counts.
  r.Searched(r.followEntryJumps ? Reading::kFollowedRoutineRead : Reading::kRoutineRead, routine,
             walk.instructions.size());
  // Tested first, so a routine over the instruction limit gets this reason and not one of those
  // for an incomplete walk.
  if (walk.tooLong) {
    *why = Why("the code of routine %08X runs past %zu instructions", routine, limits.maxInstructions);
    return nullptr;
  }
  if (!walk.complete) {
    *why = walk.zeroFilled ? Why("the code of routine %08X meets zero bytes at %08X, which are no code", routine,
                                 walk.failedAt)
           : walk.cut      ? Why("routine %08X runs past the %u bytes the walk reads (on at %08X), so what it does "
                                 "there is not known",
                                 routine, limits.span, walk.failedAt)
                           : Why("the code of routine %08X cannot be read at %08X", routine, walk.failedAt);
    return nullptr;
  }
  return &walk;
}

Reading::Helper Reading::HelperAt(uint32_t target) {
  if (target < image.codeBegin || target >= image.codeEnd || library.count(target) || contracts.count(target) ||
      (image.routineAt && image.routineAt(target)))
    return Helper::kNone;
  auto known = helpers.find(target);
  if (known == helpers.end()) {
    constexpr size_t kMostInstructions = 32;
    Helper h = Helper::kNone;
    x86::WalkLimits limits = LocatorWalkLimits(image);
    limits.maxInstructions = kMostInstructions;
    const x86::Walk walk = x86::WalkRoutine(target, limits);
    bool returns = false, calls = false, setsEsp = false, eaxRead = false, eaxWritten = false, writes = false,
         sseWrites = false;
    auto general = [](const x86::Operand* o, uint8_t r) {
      return o && o->kind == x86::Operand::Kind::kGeneral && o->bits == 32 && (r == x86::kNoRegister || o->reg == r);
    };
    for (const x86::Instruction& in : walk.instructions) {
      // The esp bit is masked out because a return itself moves esp.
      writes = writes || (in.generalWritten & ~(1u << x86::kEsp)) || in.x87 ||
               (in.WritesMemory() && in.flow != x86::Flow::kCall);
      sseWrites = sseWrites || in.xmmWritten || in.sse != x86::SseStep::kNone;
      returns = returns || in.flow == x86::Flow::kReturn;
      calls = calls || in.flow == x86::Flow::kCall;
      const x86::Operand* a = in.Shown(0);
      const x86::Operand* b = in.Shown(1);
      // A move from ebp is left out because `mov esp, ebp` is how an ordinary routine drops its
      // frame.
      if ((in.mnemonic == ZYDIS_MNEMONIC_MOV && general(a, x86::kEsp) && general(b, x86::kNoRegister) &&
           b->reg != x86::kEbp) ||
          (in.mnemonic == ZYDIS_MNEMONIC_XCHG && general(a, x86::kNoRegister) && general(b, x86::kNoRegister) &&
           (a->reg == x86::kEsp) != (b->reg == x86::kEsp) && a->reg != x86::kEbp && b->reg != x86::kEbp))
        setsEsp = true;
      // The read is tested before the write is noted, so an instruction that does both, such as
      // `neg eax`, counts as reading the caller's eax.
      if (!eaxWritten && in.Reads(x86::kEax)) eaxRead = true;
      eaxWritten = eaxWritten || in.Writes(x86::kEax);
    }
    if (walk.complete && returns && !calls && !sseWrites && !walk.instructions.empty()) {
      const x86::Instruction& first = walk.instructions.front();
      const x86::Operand* a = first.Shown(0);
      const x86::Operand* m = first.Shown(1);
      const ImageSection* s = m && m->Absolute() ? SectionAt(image, uint32_t(m->displacement)) : nullptr;
      // The compare must be the first instruction, and its word must lie in a writable section; a
      // compare with a read-only constant does not qualify.
      if (first.mnemonic == ZYDIS_MNEMONIC_CMP && a && a->kind == x86::Operand::Kind::kGeneral && a->reg == x86::kEcx &&
          a->bits == 32 && m && m->IsMemory() && m->bits == 32 && s && s->writable && walk.instructions.size() <= 8 &&
          !writes)
        h = Helper::kCookieCheck;
      else if (setsEsp && eaxRead)
        h = Helper::kStackProbe;
    }
    // kNone is kept too, so an ordinary callee is decoded for this test only once.
    known = helpers.emplace(target, h).first;
  }
  // Not counted in the search's bound: at most 32 instructions of each callee, read once.
  return known->second;
}

// The set starts as the libraries' entries and grows with each walk asked about; the reference
// returned is to that same set, so later calls add to it. Jumps are looked at as well as calls,
// since a helper can be reached by a tail call.
const LibraryEntries& Reading::OutsideTheTitle(const x86::Walk& walk) {
  for (const x86::Instruction& in : walk.instructions)
    if ((in.opcode == 0xE8 || in.flow == x86::Flow::kJump || in.flow == x86::Flow::kConditional) && in.target &&
        HelperAt(in.target) != Helper::kNone)
      outsideTheTitle.insert(in.target);
  return outsideTheTitle;
}

// `neighbour` is left untouched when no neighbour is named, so the caller should pass it empty. A
// neighbour missing from foundAt is a failure, while one recorded at 0 is a success without a
// place.
bool NeighbourAt(const Reading& r, uint32_t value, std::optional<uint32_t>* neighbour, std::string* why) {
  if (!value) return true;
  auto it = r.foundAt.find(value);
  if (it == r.foundAt.end()) {
    *why = Why("%s, which this locator tells its value from, was not found in the image",
               r.image.declarationNameAt(value).c_str());
    return false;
  }
  if (it->second) *neighbour = it->second;  // not when it was found as a number a call is handed
  return true;
}

bool NeighbourOf(const Reading& r, const Locator& l, std::optional<uint32_t>* neighbour, std::string* why) {
  return NeighbourAt(r, l.otherThan, neighbour, why);
}

}  // namespace guest::locators
