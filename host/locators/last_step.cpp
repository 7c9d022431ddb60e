#include "host/locators/last_step.h"

#include <algorithm>

namespace guest {

const char* ChosenText(Chosen how) {
  switch (how) {
    case Chosen::kAlone: return "the one counted";
    case Chosen::kByCodeOrder: return "by its place in code order";
    case Chosen::kByRunOrder: return "in the order the calls run";
    case Chosen::kByRecord: return "by its record's place in one table";
  }
  return "?";
}

namespace locators {

void NoteCandidates(Found& f, const std::vector<std::optional<uint32_t>>& values, Chosen how) {
  f.candidates.clear();
  f.unfollowed = 0;
  for (const std::optional<uint32_t>& v : values) {
    if (!v) ++f.unfollowed;
    else if (std::find(f.candidates.begin(), f.candidates.end(), *v) == f.candidates.end()) f.candidates.push_back(*v);
  }
  f.chosen = f.CandidateCount() > 1 ? how : Chosen::kAlone;
}

std::optional<size_t> TakeNth(Found& f, const Locator& l, const std::vector<std::optional<uint32_t>>& values, Chosen how) {
  NoteCandidates(f, values, how);
  if (l.nth == 0 || l.nth > values.size()) return std::nullopt;
  return l.fromLast ? values.size() - l.nth : l.nth - 1;
}

bool ChoosesByPlace(const Found& f) { return f.chosen == Chosen::kByCodeOrder && f.CandidateCount() > 1; }

std::optional<size_t> TakeNth(Found& f, const Locator& l, const std::vector<uint32_t>& values, Chosen how) {
  return TakeNth(f, l, std::vector<std::optional<uint32_t>>(values.begin(), values.end()), how);
}

}  // namespace locators

}  // namespace guest
