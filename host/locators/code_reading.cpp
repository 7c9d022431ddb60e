#include "host/locators/code_reading.h"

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

const std::vector<X87Registers>& OriginsOf(Reading& r, const x86::Walk& walk) {
  auto cached = r.origins.find(&walk);
  if (cached == r.origins.end())
    cached = r.origins.emplace(&walk, OriginsAlong(RoutineCode{walk, FlowOf(r, walk), r.callee})).first;
  return cached->second;
}

const x86::KnownFlow& KnownOf(Reading& r, const x86::Walk& walk, const x86::Seed& seed) {
  auto key = std::make_tuple(&walk, seed.stack, seed.memory);
  auto cached = r.known.find(key);
  if (cached == r.known.end()) cached = r.known.emplace(std::move(key), x86::FollowKnown(walk, seed, r.callee)).first;
  return cached->second;
}

RoutineCode CodeOf(Reading& r, const x86::Walk& walk) { return RoutineCode{walk, FlowOf(r, walk), r.callee, &r}; }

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
                           : Why("the code of routine %08X cannot be read at %08X", routine, walk.failedAt);
    return nullptr;
  }
  return &walk;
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
