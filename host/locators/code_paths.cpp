#include "host/locators/code_paths.h"

#include <algorithm>
#include <cstdint>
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

std::vector<bool> ReachedFrom(const x86::Walk& walk, size_t from) {
  std::vector<bool> reached(walk.instructions.size(), false);
  std::vector<size_t> pending{from};
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    for (const std::optional<size_t>& n : WaysOn(walk, i))
      if (n && !reached[*n]) {
        reached[*n] = true;
        pending.push_back(*n);
      }
  }
  return reached;
}

RunGraph::RunGraph(const x86::Walk& walk, const std::vector<uint32_t>& runs) : runs_(runs) {
  const uint32_t count = runs.empty() ? 0 : runs.back() + 1;
  next_.resize(count);
  after_.resize(count);
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i + 1 < runs.size() && runs[i + 1] == runs[i]) continue;  // not its run's last
    for (const std::optional<size_t>& n : WaysOn(walk, i))
      if (n) next_[runs[i]].push_back(runs[*n]);
  }
}

const std::vector<bool>& RunGraph::After(uint32_t r) const {
  if (after_[r]) return *after_[r];
  std::vector<bool> reached(next_.size(), false);
  std::vector<uint32_t> pending(next_[r].begin(), next_[r].end());
  while (!pending.empty()) {
    const uint32_t k = pending.back();
    pending.pop_back();
    if (reached[k]) continue;
    reached[k] = true;
    pending.insert(pending.end(), next_[k].begin(), next_[k].end());
  }
  return *(after_[r] = std::move(reached));
}

std::vector<bool> RunGraph::GoingRound(uint32_t r) const {
  std::vector<bool> reached(next_.size(), false);
  if (next_.empty() || r == 0) return reached;
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const uint32_t k = pending.back();
    pending.pop_back();
    if (k == r || reached[k]) continue;
    reached[k] = true;
    pending.insert(pending.end(), next_[k].begin(), next_[k].end());
  }
  return reached;
}

bool RunGraph::Reaches(size_t from, size_t to) const {
  return (runs_[from] == runs_[to] && to > from) || After(runs_[from])[runs_[to]];
}

bool RunGraph::PassesFirst(size_t first, size_t to) const {
  if (runs_[first] == runs_[to]) return first < to;
  return !GoingRound(runs_[first])[runs_[to]];
}

}  // namespace guest::locators
