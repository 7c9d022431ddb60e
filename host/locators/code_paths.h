#pragma once
// The ways through a routine's code: where control goes after an instruction, and what every way
// from the entry passes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/locators/x86_decoder.h"

namespace guest::locators {

// The index in a walk's code of the instruction at `address`, or nothing when none begins there.
std::optional<size_t> IndexAt(const std::vector<x86::Instruction>& code, uint32_t address);

// Where control goes after code[i] of a walk: the next instruction it falls through to, a branch's or
// jump's target, a jump table's cases; nothing for a way that leaves the walk's code. None at all
// after a return, a stop or an indirect jump through no table the walk read.
std::vector<std::optional<size_t>> WaysOn(const x86::Walk& walk, size_t i);

// Which straight runs of a walk's code (x86::StraightRuns) every way from the entry to a point
// passes, found once for the walk: each run's closest such run before it (its immediate dominator),
// the ends of the walk (a return, a jump out of it, a way the walk cannot follow) taken as one end
// beyond them. A jump table's cases are ways like a branch's. A point no way reaches is passed by
// every way there is to it: none.
class WayOrder {
 public:
  WayOrder(const x86::Walk& walk, const std::vector<uint32_t>& runs);

  // Whether every way from the entry to code[to] passes the run `run`: control cannot go from the
  // entry to code[to] without passing it (an instruction of it; code[to]'s own run always).
  bool EveryWayPasses(uint32_t run, size_t to) const;
  // Whether every way through the walk's code, from its entry to each of its ends, passes the run
  // of code[at]: no end is reached from the entry going round it.
  bool OnEveryPath(size_t at) const;
  // A run's place in an order of the runs in which a run that every way to another passes comes
  // before it (runs no way reaches last).
  size_t Place(uint32_t run) const;

 private:
  // Whether every way from the entry to node `to` (a run, or the end) passes node `through`.
  bool Passes(size_t through, size_t to) const;

  std::vector<uint32_t> runs_;
  size_t end_ = 0;                 // the node of the walk's ends, after the runs'
  std::vector<size_t> first_, last_;  // each node's place in a walk of the dominators' tree (reached ones)
  std::vector<bool> reached_;
};

// The points of a walk (instructions, by their index) in the order they run: each reaches the next,
// and so every one after it, by one step or more along the ways WaysOn gives (itself again only
// through a loop), and none after it reaches it.
// The order as indexes into `points`, or nothing when two of them run in no one order: each reaches
// the other (in a loop, or a point given twice in one), or neither does (on two ways of a branch, or a
// point given twice). Found in one pass over the walk's straight runs (`runs`, x86::StraightRuns): the
// loops they make, and which of the points before each reaches it.
std::optional<std::vector<size_t>> InTheOrderTheyRun(const x86::Walk& walk, const std::vector<uint32_t>& runs,
                                                     const std::vector<size_t>& points);

// The point of `points` (instructions, by their index) that has the nth place (1 the first; counted
// back from the last with fromLast) among them where every way to each point makes the same others
// first: each of the others is passed by every way to it (WayOrder, or an earlier instruction of its
// own run), or passes it first on every way to that other; of those, nth - 1 come first. Nothing when
// no point has that place, or two do. A point given twice has no place. Found in one pass over the
// points in the order of their runs' places in the walk of the dominators' tree.
std::optional<size_t> NthEveryWayPassesInOrder(const WayOrder& order, const std::vector<uint32_t>& runs,
                                               const std::vector<size_t>& points, uint32_t nth, bool fromLast);

}  // namespace guest::locators
