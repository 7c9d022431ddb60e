#include "host/locators/code_paths.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace guest::locators {

std::optional<size_t> IndexAt(const std::vector<x86::Instruction>& code, uint32_t address) {
  auto it = std::lower_bound(code.begin(), code.end(), address,
                             [](const x86::Instruction& in, uint32_t a) { return in.address < a; });
  if (it == code.end() || it->address != address) return std::nullopt;
  return size_t(it - code.begin());
}

std::vector<std::optional<size_t>> WaysOn(const x86::Walk& walk, size_t i) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  const x86::Instruction& in = code[i];
  std::vector<std::optional<size_t>> next;
  const bool falls = in.flow == x86::Flow::kNext || in.flow == x86::Flow::kCall || in.flow == x86::Flow::kConditional;
  if (falls)
    next.push_back(i + 1 < code.size() && code[i + 1].address == in.address + in.length ? std::optional<size_t>(i + 1)
                                                                                      : std::nullopt);
  if (in.flow == x86::Flow::kConditional || in.flow == x86::Flow::kJump) next.push_back(IndexAt(code, in.target));
  if (in.flow == x86::Flow::kIndirectJump)
    if (auto cases = walk.cases.find(in.address); cases != walk.cases.end())
      for (uint32_t to : cases->second) next.push_back(IndexAt(code, to));
  return next;
}

WayOrder::WayOrder(const x86::Walk& walk, const std::vector<uint32_t>& runs) : runs_(runs) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  if (code.empty()) return;
  const size_t runCount = size_t(runs.back()) + 1;
  end_ = runCount;
  const size_t nodes = runCount + 1;
  // The ways on from each run's last instruction, by node.
  std::vector<std::vector<size_t>> next(nodes), before(nodes);
  for (size_t i = 0; i < code.size(); ++i) {
    if (i + 1 < code.size() && runs[i + 1] == runs[i]) continue;
    const std::vector<std::optional<size_t>> ways = WaysOn(walk, i);
    std::vector<size_t>& to = next[runs[i]];
    if (ways.empty()) to.push_back(end_);
    for (const std::optional<size_t>& w : ways) to.push_back(w ? size_t(runs[*w]) : end_);
    std::sort(to.begin(), to.end());
    to.erase(std::unique(to.begin(), to.end()), to.end());
  }
  for (size_t n = 0; n < nodes; ++n)
    for (size_t s : next[n]) before[s].push_back(n);
  // The nodes in reverse postorder from the entry's run.
  const size_t entry = runs[0];
  std::vector<size_t> order, place(nodes, SIZE_MAX);
  {
    std::vector<bool> seen(nodes, false);
    std::vector<std::pair<size_t, size_t>> stack{{entry, 0}};
    seen[entry] = true;
    while (!stack.empty()) {
      auto& [n, k] = stack.back();
      if (k < next[n].size()) {
        const size_t s = next[n][k++];
        if (!seen[s]) {
          seen[s] = true;
          stack.push_back({s, 0});
        }
        continue;
      }
      order.push_back(n);
      stack.pop_back();
    }
    std::reverse(order.begin(), order.end());
    for (size_t k = 0; k < order.size(); ++k) place[order[k]] = k;
  }
  // Each reached node's immediate dominator, by rounds over the reverse postorder until none changes.
  std::vector<size_t> dominator(nodes, SIZE_MAX);
  dominator[entry] = entry;
  auto meet = [&](size_t a, size_t b) {
    while (a != b) {
      while (place[a] > place[b]) a = dominator[a];
      while (place[b] > place[a]) b = dominator[b];
    }
    return a;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t k = 1; k < order.size(); ++k) {
      const size_t n = order[k];
      size_t d = SIZE_MAX;
      for (size_t p : before[n])
        if (dominator[p] != SIZE_MAX) d = d == SIZE_MAX ? p : meet(p, d);
      if (d != dominator[n]) {
        dominator[n] = d;
        changed = true;
      }
    }
  }
  // A walk of the dominators' tree: a node passes through another's when its place lies within the
  // other's.
  std::vector<std::vector<size_t>> children(nodes);
  for (size_t n : order)
    if (n != entry) children[dominator[n]].push_back(n);
  reached_.assign(nodes, false);
  first_.assign(nodes, 0);
  last_.assign(nodes, 0);
  size_t clock = 0;
  std::vector<std::pair<size_t, size_t>> stack{{entry, 0}};
  first_[entry] = clock++;
  reached_[entry] = true;
  while (!stack.empty()) {
    auto& [n, k] = stack.back();
    if (k < children[n].size()) {
      const size_t c = children[n][k++];
      first_[c] = clock++;
      reached_[c] = true;
      stack.push_back({c, 0});
      continue;
    }
    last_[n] = clock++;
    stack.pop_back();
  }
}

bool WayOrder::Passes(size_t through, size_t to) const {
  if (reached_.empty() || !reached_[to]) return true;  // no way reaches it
  if (!reached_[through]) return false;
  return first_[through] <= first_[to] && last_[to] <= last_[through];
}

bool WayOrder::EveryWayPasses(uint32_t run, size_t to) const { return Passes(run, runs_[to]); }

bool WayOrder::OnEveryPath(size_t at) const { return Passes(runs_[at], end_); }

size_t WayOrder::Place(uint32_t run) const { return run < reached_.size() && reached_[run] ? first_[run] : SIZE_MAX; }

std::optional<std::vector<size_t>> InTheOrderTheyRun(const x86::Walk& walk, const std::vector<uint32_t>& runs,
                                                     const std::vector<size_t>& points) {
  std::vector<size_t> order(points.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  if (points.size() < 2) return order;
  const std::vector<x86::Instruction>& code = walk.instructions;
  const size_t runCount = size_t(runs.back()) + 1;
  // The runs control goes to from each run's last instruction (a way out of the walk goes nowhere).
  std::vector<std::vector<uint32_t>> next(runCount);
  for (size_t i = 0; i < code.size(); ++i) {
    if (i + 1 < code.size() && runs[i + 1] == runs[i]) continue;
    for (const std::optional<size_t>& w : WaysOn(walk, i))
      if (w) next[runs[i]].push_back(runs[*w]);
  }
  // The loops: the runs' strongly connected groups (Tarjan's, without recursion), numbered as each is
  // closed, so that a group reaches only groups numbered before it. A group loops when it holds more
  // than one run or its run goes to itself.
  constexpr size_t kNone = SIZE_MAX;
  std::vector<size_t> group(runCount, kNone), low(runCount), found(runCount, kNone);
  std::vector<bool> loops, onStack(runCount, false);
  std::vector<uint32_t> open;
  size_t clock = 0;
  for (uint32_t root = 0; root < runCount; ++root) {
    if (found[root] != kNone) continue;
    std::vector<std::pair<uint32_t, size_t>> stack{{root, 0}};
    found[root] = low[root] = clock++;
    open.push_back(root);
    onStack[root] = true;
    while (!stack.empty()) {
      auto& [run, k] = stack.back();
      if (k < next[run].size()) {
        const uint32_t to = next[run][k++];
        if (found[to] == kNone) {
          found[to] = low[to] = clock++;
          open.push_back(to);
          onStack[to] = true;
          stack.push_back({to, 0});
        } else if (onStack[to]) {
          low[run] = std::min(low[run], found[to]);
        }
        continue;
      }
      const uint32_t done = run;
      stack.pop_back();
      if (!stack.empty()) low[stack.back().first] = std::min(low[stack.back().first], low[done]);
      if (low[done] != found[done]) continue;
      const size_t g = loops.size();
      bool loop = false;
      for (uint32_t member = UINT32_MAX; member != done;) {
        member = open.back();
        open.pop_back();
        onStack[member] = false;
        group[member] = g;
        loop = loop || member != done;
      }
      for (uint32_t to : next[done]) loop = loop || to == done;
      loops.push_back(loop);
    }
  }
  // The points by their groups, those that reach others first, and in one run in code order. Two in
  // one group run in no one order unless they are distinct points of a run that loops nowhere.
  auto key = [&](size_t k) { return std::tuple(loops.size() - group[runs[points[k]]], points[k]); };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    const size_t a = points[order[k]], b = points[order[k + 1]];
    if (group[runs[a]] == group[runs[b]] && (a == b || loops[group[runs[a]]])) return std::nullopt;
  }
  // For each group, the last place in that order of a point whose group reaches it from another (or
  // none), the groups followed from those that reach others.
  std::vector<size_t> reachedBy(loops.size(), kNone), last(loops.size(), kNone);
  for (size_t k = 0; k < order.size(); ++k) last[group[runs[points[order[k]]]]] = k;
  auto later = [&](size_t a, size_t b) { return a == kNone ? b : b == kNone ? a : std::max(a, b); };
  std::vector<std::vector<uint32_t>> members(loops.size());
  for (uint32_t run = 0; run < runCount; ++run) members[group[run]].push_back(run);
  for (size_t g = loops.size(); g-- > 0;) {
    const size_t out = later(reachedBy[g], last[g]);
    for (uint32_t run : members[g])
      for (uint32_t to : next[run])
        if (group[to] != g) reachedBy[group[to]] = later(reachedBy[group[to]], out);
  }
  // Each point after the first of its group is reached from the one before it in its run; the first
  // must be reached from the point just before it, the latest of those whose groups reach its own.
  for (size_t k = 1; k < order.size(); ++k) {
    const size_t g = group[runs[points[order[k]]]];
    if (group[runs[points[order[k - 1]]]] != g && reachedBy[g] != k - 1) return std::nullopt;
  }
  return order;
}

std::optional<size_t> NthEveryWayPassesInOrder(const WayOrder& order, const std::vector<uint32_t>& runs,
                                               const std::vector<size_t>& points, uint32_t nth, bool fromLast) {
  const size_t n = points.size();
  if (nth == 0 || nth > n) return std::nullopt;
  // Whether every way to code[to] passes code[first] before it.
  auto passesFirst = [&](size_t first, size_t to) {
    return runs[first] == runs[to] ? first < to : order.EveryWayPasses(runs[first], to);
  };
  // How many of the others are passed first on every way to each point, and how many it passes first.
  std::vector<size_t> before(n, 0), after(n, 0);
  bool reached = true;
  for (size_t p : points) reached = reached && order.Place(runs[p]) != SIZE_MAX;
  if (!reached) {
    // A point no way reaches is passed by every way to it there is: none. Each pair is asked.
    for (size_t k = 0; k < n; ++k)
      for (size_t o = 0; o < n; ++o) {
        if (o == k) continue;
        if (passesFirst(points[o], points[k])) ++before[k];
        else if (passesFirst(points[k], points[o])) ++after[k];
      }
  } else {
    // Passing first is a tree's order: a run's points in code order, then the runs its way passes
    // first, each below the run's last point. Sorted by their runs' places in the walk of the
    // dominators' tree and by code order, a point's descendants follow it at once, and the points
    // open on a stack above it are those passed first on every way to it.
    std::vector<size_t> sorted(n);
    for (size_t k = 0; k < n; ++k) sorted[k] = k;
    std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
      return std::pair(order.Place(runs[points[a]]), points[a]) < std::pair(order.Place(runs[points[b]]), points[b]);
    });
    // The open points: each with its copies (a point given twice), and how many were seen when it
    // opened; a point given twice is neither passed first by its copy nor passes it, so has no place.
    struct Open {
      size_t k, copies, seenThen;
    };
    std::vector<Open> open;
    std::vector<bool> twice(n, false);
    size_t seen = 0, openCopies = 0;
    auto close = [&] {
      after[open.back().k] = seen - open.back().seenThen;
      openCopies -= open.back().copies;
      open.pop_back();
    };
    for (size_t s = 0; s < n; ++s) {
      const size_t k = sorted[s];
      if (!open.empty() && points[open.back().k] == points[k]) {
        Open& copy = open.back();
        twice[copy.k] = twice[k] = true;
        ++seen, ++copy.copies, ++copy.seenThen, ++openCopies;
        continue;
      }
      while (!open.empty() && !passesFirst(points[open.back().k], points[k])) close();
      before[k] = openCopies;
      open.push_back({k, 1, ++seen});
      ++openCopies;
    }
    while (!open.empty()) close();
    for (size_t k = 0; k < n; ++k)
      if (twice[k]) before[k] = n;
  }
  std::optional<size_t> found;
  for (size_t k = 0; k < n; ++k) {
    if (before[k] + after[k] + 1 != n || (fromLast ? after[k] : before[k]) != nth - 1) continue;
    if (found) return std::nullopt;
    found = k;
  }
  return found;
}

}  // namespace guest::locators
