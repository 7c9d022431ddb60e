#include "host/locators/code_reading.h"

#include <Zydis/Mnemonic.h>

#include <utility>

#include "host/locators/reasons.h"

namespace guest::locators {

void Reading::Searched(SearchedRead read, uint32_t routine, size_t instructions) {
  if (!searchedReads.emplace(read, routine).second) return;
  searched += instructions;
  if (searched > kMostInstructionsSearched) throw SearchTooLong{};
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
  auto key = std::make_tuple(&walk, seed.stack, seed.memory);
  auto cached = r.known.find(key);
  if (cached == r.known.end()) cached = r.known.emplace(std::move(key), x86::FollowKnown(walk, seed, r.callee)).first;
  return cached->second;
}

RoutineCode CodeOf(Reading& r, const x86::Walk& walk) { return RoutineCode{walk, FlowOf(r, walk), r.callee, &r.image, &r}; }

const WayOrder& OrderOf(const RoutineCode& c, std::optional<WayOrder>& own) {
  if (c.reading) return OrderOf(*c.reading, c.walk);
  return own.emplace(c.walk, c.flow.runs);
}

uint32_t CodeAt(Reading& r, uint32_t routine) {
  const uint32_t code = x86::RoutineCode(routine, LocatorWalkLimits(r.image));
  if (code != routine) r.entryJumpMet = true;
  return r.followEntryJumps ? code : routine;
}

const x86::Walk* WalkOf(Reading& r, uint32_t routine, std::string* why) {
  const x86::WalkLimits limits = LocatorWalkLimits(r.image);
  WalkCache& walks = r.followEntryJumps ? r.followedWalks : r.walks;
  const uint32_t code = CodeAt(r, routine);
  auto cached = walks.find(routine);
  if (cached == walks.end()) cached = walks.emplace(routine, x86::WalkRoutine(code, limits)).first;
  const x86::Walk& walk = cached->second;
  r.Searched(r.followEntryJumps ? Reading::kFollowedRoutineRead : Reading::kRoutineRead, routine,
             walk.instructions.size());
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
    bool returns = false, calls = false, setsEsp = false, eaxRead = false, eaxWritten = false, writes = false;
    auto general = [](const x86::Operand* o, uint8_t r) {
      return o && o->kind == x86::Operand::Kind::kGeneral && o->bits == 32 && (r == x86::kNoRegister || o->reg == r);
    };
    for (const x86::Instruction& in : walk.instructions) {
      writes = writes || (in.generalWritten & ~(1u << x86::kEsp)) || in.x87 ||
               (in.WritesMemory() && in.flow != x86::Flow::kCall);
      returns = returns || in.flow == x86::Flow::kReturn;
      calls = calls || in.flow == x86::Flow::kCall;
      const x86::Operand* a = in.Shown(0);
      const x86::Operand* b = in.Shown(1);
      if ((in.mnemonic == ZYDIS_MNEMONIC_MOV && general(a, x86::kEsp) && general(b, x86::kNoRegister) &&
           b->reg != x86::kEbp) ||
          (in.mnemonic == ZYDIS_MNEMONIC_XCHG && general(a, x86::kNoRegister) && general(b, x86::kNoRegister) &&
           (a->reg == x86::kEsp) != (b->reg == x86::kEsp) && a->reg != x86::kEbp && b->reg != x86::kEbp))
        setsEsp = true;
      if (!eaxWritten && in.Reads(x86::kEax)) eaxRead = true;
      eaxWritten = eaxWritten || in.Writes(x86::kEax);
    }
    if (walk.complete && returns && !calls && !walk.instructions.empty()) {
      const x86::Instruction& first = walk.instructions.front();
      const x86::Operand* a = first.Shown(0);
      const x86::Operand* m = first.Shown(1);
      const ImageSection* s = m && m->Absolute() ? SectionAt(image, uint32_t(m->displacement)) : nullptr;
      if (first.mnemonic == ZYDIS_MNEMONIC_CMP && a && a->kind == x86::Operand::Kind::kGeneral && a->reg == x86::kEcx &&
          a->bits == 32 && m && m->IsMemory() && m->bits == 32 && s && s->writable && walk.instructions.size() <= 8 &&
          !writes)
        h = Helper::kCookieCheck;
      else if (setsEsp && eaxRead)
        h = Helper::kStackProbe;
    }
    known = helpers.emplace(target, h).first;
  }
  // Not counted in the search's bound: at most 32 instructions of each callee, read once.
  return known->second;
}

const LibraryEntries& Reading::OutsideTheTitle(const x86::Walk& walk) {
  for (const x86::Instruction& in : walk.instructions)
    if ((in.opcode == 0xE8 || in.flow == x86::Flow::kJump || in.flow == x86::Flow::kConditional) && in.target &&
        HelperAt(in.target) != Helper::kNone)
      outsideTheTitle.insert(in.target);
  return outsideTheTitle;
}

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
