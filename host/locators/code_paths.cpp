#include "host/locators/code_paths.h"

#include <algorithm>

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

bool ReachedGoingRound(const x86::Walk& walk, const std::vector<uint32_t>& runs, uint32_t avoided,
                       std::optional<size_t> to) {
  const std::vector<x86::Instruction>& code = walk.instructions;
  if (code.empty() || runs[0] == avoided) return false;
  std::vector<bool> seen(code.size(), false);
  std::vector<size_t> pending{0};
  seen[0] = true;
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    if (to && i == *to) return true;
    const std::vector<std::optional<size_t>> next = WaysOn(walk, i);
    if (next.empty() && !to) return true;
    for (const std::optional<size_t>& n : next) {
      if (!n) {
        if (!to) return true;
        continue;
      }
      if (runs[*n] == avoided || seen[*n]) continue;
      seen[*n] = true;
      pending.push_back(*n);
    }
  }
  return false;
}

bool OnEveryPath(const x86::Walk& walk, const std::vector<uint32_t>& runs, size_t at) {
  return !ReachedGoingRound(walk, runs, runs[at], std::nullopt);
}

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
