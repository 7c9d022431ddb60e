#pragma once
// The engine's reading of one image: the walks of the routines read so far, the machine along
// their paths, where a routine's code lies, and the values found so far (a neighbour's place).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/locators/image_view.h"
#include "host/locators/locator.h"
#include "host/locators/reference_readers.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

using WalkCache = std::map<uint32_t, x86::Walk>;

// What the locators read with: the image, the walks made so far and the machine along their
// paths (several values are often read by one routine), the libraries' entries and the bound
// routines' contracts.
struct Reading {
  explicit Reading(const ImageView& view) : image(view), library(image.library), contracts(image.contracts) {
    // A call of a bound routine that removes its own arguments takes as many as it removes; one of
    // another bound routine leaves them to its caller.
    callee = [this](const x86::Instruction& call) -> x86::Callee {
      if (call.flow != x86::Flow::kCall || call.opcode != 0xE8) return {};
      auto it = contracts.find(call.target);
      if (it == contracts.end()) return RemovesItsArguments(call.target);
      if (!it->second.calleePops) return {true, 0, 0};
      return {true, it->second.stackBytes, it->second.stackBytes / 4};
    };
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  const ImageView image;
  WalkCache walks;
  const LibraryEntries& library;
  // Where the values found so far lie in the image, by the storage of their element (OtherThan);
  // 0 for one the code holds as an immediate.
  std::map<uint32_t, uint32_t> foundAt;
  const Contracts& contracts;
  // The machine along the paths of each walk read, by the walk.
  std::map<const x86::Walk*, x86::RoutineFlow> flows;
  x86::CalleeOf callee;
  // Whether a routine whose entry is a jump is read where the jump goes (EntryJumpsFollowed), and
  // whether a locator's way met such an entry; the walks made while they are followed.
  bool followEntryJumps = false, entryJumpMet = false;
  WalkCache followedWalks;

  // -- A routine of the image's code the program does not bind, that removes its own arguments --
  // Its every return removes the same number of bytes (ret n): a call of it takes as many. One that
  // leaves them to its caller, or whose code cannot be read, is not known.
  x86::Callee RemovesItsArguments(uint32_t target) {
    if (target < image.codeBegin || target >= image.codeEnd) return {};
    auto known = removing.find(target);
    if (known != removing.end()) return known->second;
    x86::Callee c;
    removing[target] = c;  // a routine that calls itself reads as not known on the way
    const x86::Walk walk = x86::WalkRoutine(x86::RoutineCode(target, LocatorWalkLimits(image)), LocatorWalkLimits(image));
    std::optional<uint32_t> pops;
    bool alike = walk.complete;
    for (const x86::Instruction& in : walk.instructions) {
      if (in.flow != x86::Flow::kReturn) continue;
      const uint32_t n = in.opcode == 0xC2 ? in.immediate & 0xFFFF : 0;
      alike = alike && (!pops || *pops == n);
      pops = n;
    }
    if (alike && pops && *pops > 0 && *pops % 4 == 0) c = {true, *pops, *pops / 4};
    return removing[target] = c;
  }
  std::map<uint32_t, x86::Callee> removing;
  // -- end of a routine that removes its own arguments --
};

// The machine along the paths of a walk read.
const x86::RoutineFlow& FlowOf(Reading& r, const x86::Walk& walk);
// A walk read as the locators read its code: the walk, its flow, its calls' callees and the image.
RoutineCode RoutineCodeOf(Reading& r, const x86::Walk& walk);

// Where the code of the routine at an entry lies: the entry, or, while entry jumps are followed, where
// the jump at the entry goes (a routine placed apart); it notes that a locator's way met such a jump.
uint32_t CodeAt(Reading& r, uint32_t routine);

// The walk of a routine's code, or why it cannot be read.
const x86::Walk* WalkOf(Reading& r, uint32_t routine, std::string* why);

// Where the neighbour `value` a locator tells its value from was found (OtherThan), or nothing when
// it names none; false, with why, when the neighbour was not found.
bool NeighbourAt(const Reading& r, uint32_t value, std::optional<uint32_t>* neighbour, std::string* why);

bool NeighbourOf(const Reading& r, const Locator& l, std::optional<uint32_t>* neighbour, std::string* why);

}  // namespace guest::locators
