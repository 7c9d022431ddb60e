#pragma once
// The engine's reading of one image: the walks of the routines read so far, the machine along
// their paths, where a routine's code lies, and the values found so far (a neighbour's place).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include "host/locators/code_paths.h"
#include "host/locators/image_view.h"
#include "host/locators/known_flow.h"
#include "host/locators/locator.h"
#include "host/locators/reference_readers.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

using WalkCache = std::map<uint32_t, x86::Walk>;

class WayFactsFlow;

// What the locators read with: the image, the walks made so far and the machine along their
// paths (several values are often read by one routine), the libraries' entries and the bound
// routines' contracts.
struct Reading {
  explicit Reading(const ImageView& view)
      : image(view), library(image.library), contracts(image.contracts), outsideTheTitle(image.library) {
    // A call of a bound routine that removes its own arguments takes as many as it removes; one of
    // another bound routine leaves them to its caller; one of the compiler's helpers does what the
    // helper does (and writes no SSE register); one of another routine of the image's code keeps
    // the SSE registers its code never writes.
    callee = [this](const x86::Instruction& call) -> x86::Callee {
      if (call.flow != x86::Flow::kCall || call.opcode != 0xE8) return {};
      auto it = contracts.find(call.target);
      if (it == contracts.end()) {
        const Helper h = HelperAt(call.target);
        if (h == Helper::kCookieCheck) return {true, 0, 0, true, false, x86::kEverySseRegister};
        if (h == Helper::kStackProbe) return {true, 0, 0, false, true, x86::kEverySseRegister};
        x86::Callee c = RemovesItsArguments(call.target);
        c.xmmKept = uint8_t(~SseRegistersWritten(call.target));
        return c;
      }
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
  // What is found once for each walk read and shared by every locator and query that reads it, by
  // the walk: the machine along its paths, which runs every way passes, where its x87 registers'
  // floats came from, and the facts its ways find.
  std::map<const x86::Walk*, x86::RoutineFlow> flows;
  std::map<const x86::Walk*, WayOrder> orders;
  std::map<const x86::Walk*, std::vector<FloatRegisters>> origins;
  std::map<const x86::Walk*, std::shared_ptr<const WayFactsFlow>> facts;
  // The words each walk read computes with a selector held at a value, by the walk and the seed.
  std::map<std::tuple<const x86::Walk*, std::map<int32_t, uint8_t>, std::map<uint32_t, uint8_t>>, x86::KnownFlow> known;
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
    return CodeOfCallee(target).removes;
  }
  // -- end of a routine that removes its own arguments --

  // -- The SSE registers a routine of the image's code writes --
  // Those its own instructions write and those the routines it calls or jumps to write, read up to
  // kMostRoutinesDeep routines deep from it (a routine at the last that calls another is not read
  // whole). Every register where its code is not read whole: a routine the program binds (its
  // contract says nothing of them) or a library's entry, a call or a jump through a register or a
  // word of memory (a jump table's cases aside), a walk cut, incomplete or running into another
  // routine's code, or a routine past the bound. A call of one keeps the others (x86::Callee).
  static constexpr int kMostRoutinesDeep = 4;
  uint8_t SseRegistersWritten(uint32_t target, int deep = kMostRoutinesDeep);
  // The routines deep already read for this search (the routine, how deep): their code counted.
  std::set<std::pair<uint32_t, int>> sseSearched;
  // -- end of the SSE registers a routine writes --

  // -- A routine of the image's code read for what a call of it does --
  // Read once for the reading: what its returns remove, the SSE registers its own instructions write
  // (every one where that is not known of its code alone), the routines it calls or jumps to, and
  // what SseRegistersWritten found, by how deep it read.
  struct CalleeCode {
    x86::Callee removes;
    size_t instructions = 0;  // of the routine's walk
    uint8_t xmmWritten = 0;
    std::vector<uint32_t> goesTo;
    std::optional<uint8_t> written[kMostRoutinesDeep];
  };
  std::map<uint32_t, CalleeCode> calleeCode;
  // The routine's reading, made the first time it is asked for; its walk is counted in the search.
  CalleeCode& CodeOfCallee(uint32_t target);
  // -- end of a routine read for what a call of it does --

  // -- The compiler's helpers: told by their own short bodies, whose entries no disc gives --
  // A stack cookie's check compares ecx with a word of the image's writable data (the cookie) and
  // returns, writing nothing (a routine that answers the compare is none); the stack probe lowers
  // the stack pointer by the number in eax (it reads eax before it writes it, and sets esp from
  // another register than the frame's). Each is a few instructions, calls nothing and uses no SSE
  // register (a call of either keeps them all). A call of either is no call of the title's routines.
  enum class Helper : uint8_t { kNone, kCookieCheck, kStackProbe };
  Helper HelperAt(uint32_t target);
  std::map<uint32_t, Helper> helpers;
  // The entries whose calls a count of the title's calls leaves out: the libraries' known entries
  // and the compiler's helpers among the walk's callees (and those of the walks read before it).
  const LibraryEntries& OutsideTheTitle(const x86::Walk& walk);
  LibraryEntries outsideTheTitle;
  // -- end of the compiler's helpers --

  // -- The work of one locator's search, bounded as a whole --
  // The instructions of the routines its search reads (each walk once, whether read before for
  // another locator or not), and of those whose code it reads for what their calls remove. Past
  // the bound the search stops (SearchTooLong): a routine calling thousands of long ones (code no
  // compiler writes, or a damaged image) costs the start no more than this. Today's disc's largest
  // search is given where the bound is chosen (docs/PERFORMANCE.md).
  static constexpr size_t kMostInstructionsSearched = 400000;
  enum SearchedRead : uint8_t { kRoutineRead, kFollowedRoutineRead, kCalleeRead };
  size_t searched = 0;
  std::set<std::pair<SearchedRead, uint32_t>> searchedReads;
  // The walks whose calls' callees this search has asked what they remove (FlowOf).
  std::set<const x86::Walk*> calleesAsked;
  void Searched(SearchedRead read, uint32_t routine, size_t instructions);
  void NewSearch() {
    searched = 0;
    searchedReads.clear();
    calleesAsked.clear();
    sseSearched.clear();
  }
};

// What stops a locator's search that read more than Reading::kMostInstructionsSearched instructions.
struct SearchTooLong {};

// The machine along the paths of a walk read.
const x86::RoutineFlow& FlowOf(Reading& r, const x86::Walk& walk);
// Which runs every way through a walk read passes.
const WayOrder& OrderOf(Reading& r, const x86::Walk& walk);
// Where the x87 registers' and the SSE registers' floats came from before each instruction of a walk read (OriginsBefore).
const std::vector<FloatRegisters>& OriginsOf(Reading& r, const x86::Walk& walk);
// What a walk read computes with the words of `seed` known (x86::FollowKnown).
const x86::KnownFlow& KnownOf(Reading& r, const x86::Walk& walk, const x86::Seed& seed);
// A walk read as the locators read it, with what is kept of it.
RoutineCode CodeOf(Reading& r, const x86::Walk& walk);
// Which runs every way through a routine's code passes: kept by its reading, or else found into `own`.
const WayOrder& OrderOf(const RoutineCode& c, std::optional<WayOrder>& own);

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
