#pragma once
// Facts of the way: what every way into a point of a routine has found of its words (a compare with
// a number and the branch past it, a jump table's case), and the references and calls counted where
// those facts hold.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/locators/code_reading.h"
#include "host/locators/image_view.h"
#include "host/locators/locator.h"
#include "host/locators/reference_finding.h"
#include "host/locators/reference_readers.h"
#include "host/locators/register_flow.h"
#include "host/locators/value_following.h"

namespace guest::locators {

// A word the code tests: a general register (a part of it, by its bits), a word of the stack (by its
// offset from the entry's stack pointer), a word of the image at a fixed address or of a table there
// read through registers (by the address the instruction names, the index left aside), a field of a
// record a register points to (by the register and the field's offset), or the value a jump table's
// index held before its adjustment (by the jump).
struct FactKey {
  enum Kind : uint8_t { kRegister, kStack, kAddress, kField, kSwitch };
  Kind kind = kRegister;
  uint8_t reg = 0;
  uint16_t bits = 32;
  int64_t at = 0;
  auto operator<=>(const FactKey&) const = default;
};

// A set of numbers kept as its runs of consecutive numbers: a chain of compares with a switch's
// cases, one after the other, finds one run however long the chain is, so that what a way found
// costs as little to keep and to meet as the runs it found.
class NumberRuns {
 public:
  bool Has(uint32_t v) const {
    auto it = runs_.upper_bound(v);
    return it != runs_.begin() && std::prev(it)->second >= v;
  }
  bool Empty() const { return runs_.empty(); }
  // Adds first..last (first <= last), merged with the runs it meets or touches.
  void Add(uint32_t first, uint32_t last) {
    uint64_t from = first, to = last;
    auto it = runs_.upper_bound(first);
    if (it != runs_.begin() && uint64_t(std::prev(it)->second) + 1 >= from) --it;
    while (it != runs_.end() && uint64_t(it->first) <= to + 1) {
      from = std::min<uint64_t>(from, it->first);
      to = std::max<uint64_t>(to, it->second);
      it = runs_.erase(it);
    }
    runs_.emplace(uint32_t(from), uint32_t(to));
  }
  void Add(uint32_t v) { Add(v, v); }
  // The runs, first to last: each one's first number and last.
  const std::map<uint32_t, uint32_t>& Runs() const { return runs_; }
  bool operator==(const NumberRuns&) const = default;

 private:
  std::map<uint32_t, uint32_t> runs_;  // disjoint, none touching the next
};

// What the ways found of one word: the unsigned and signed ranges it lies in, and numbers it is not.
struct Bounds {
  uint32_t ulo = 0, uhi = UINT32_MAX;
  int32_t slo = INT32_MIN, shi = INT32_MAX;
  NumberRuns unequal;
  bool operator==(const Bounds&) const = default;
  bool Empty() const { return ulo > uhi || slo > shi; }
  bool Unbounded() const { return ulo == 0 && uhi == UINT32_MAX && slo == INT32_MIN && shi == INT32_MAX && unequal.Empty(); }
  // Whether the ranges hold v (the numbers it is not aside).
  bool InRanges(uint32_t v) const { return v >= ulo && v <= uhi && int32_t(v) >= slo && int32_t(v) <= shi; }
  bool Admits(uint32_t v) const { return InRanges(v) && !unequal.Has(v); }
  // Narrowed by a relation the way found; a range that keeps to the non-negative words is both.
  void Narrow(Relation r, uint32_t u) {
    const int32_t s = int32_t(u);
    switch (r) {
      case kEqual: ulo = std::max(ulo, u), uhi = std::min(uhi, u), slo = std::max(slo, s), shi = std::min(shi, s); break;
      case kNotEqual: unequal.Add(u); break;
      case kAbove: if (u == UINT32_MAX) uhi = 0, ulo = 1; else ulo = std::max(ulo, u + 1); break;
      case kBelow: if (u == 0) uhi = 0, ulo = 1; else uhi = std::min(uhi, u - 1); break;
      case kAboveOrEqual: ulo = std::max(ulo, u); break;
      case kBelowOrEqual: uhi = std::min(uhi, u); break;
      case kGreater: if (s == INT32_MAX) shi = 0, slo = 1; else slo = std::max(slo, s + 1); break;
      case kLess: if (s == INT32_MIN) shi = 0, slo = 1; else shi = std::min(shi, s - 1); break;
      case kGreaterOrEqual: slo = std::max(slo, s); break;
      case kLessOrEqual: shi = std::min(shi, s); break;
    }
    if (slo >= 0) ulo = std::max(ulo, uint32_t(slo)), uhi = std::min(uhi, uint32_t(shi));
    if (uhi <= uint32_t(INT32_MAX)) slo = std::max(slo, int32_t(ulo)), shi = std::min(shi, int32_t(uhi));
  }
  bool Holds(Relation r, uint32_t u) const {
    const int32_t s = int32_t(u);
    switch (r) {
      case kEqual: return (ulo == u && uhi == u) || (slo == s && shi == s);
      case kNotEqual: return !Admits(u);
      case kAbove: return ulo > u;
      case kBelow: return uhi < u;
      case kAboveOrEqual: return ulo >= u;
      case kBelowOrEqual: return uhi <= u;
      case kGreater: return slo > s;
      case kLess: return shi < s;
      case kGreaterOrEqual: return slo >= s;
      case kLessOrEqual: return shi <= s;
    }
    return false;
  }
  // What two ways agree on: the ranges that hold both, and the numbers neither admits.
  static Bounds Meet(const Bounds& a, const Bounds& b) {
    Bounds m;
    m.ulo = std::min(a.ulo, b.ulo), m.uhi = std::max(a.uhi, b.uhi);
    m.slo = std::min(a.slo, b.slo), m.shi = std::max(a.shi, b.shi);
    a.NotAdmittedBy(b, m.unequal);
    b.NotAdmittedBy(a, m.unequal);
    return m;
  }

 private:
  // Adds to `into` the numbers this word is not that `other` does not admit either: those of each run
  // outside other's ranges, and those in them that other is not.
  void NotAdmittedBy(const Bounds& other, NumberRuns& into) const {
    // The numbers other's ranges hold, as unsigned runs: its unsigned range met with its signed one.
    std::vector<std::pair<uint64_t, uint64_t>> held;
    auto hold = [&](uint64_t lo, uint64_t hi) {
      lo = std::max<uint64_t>(lo, other.ulo), hi = std::min<uint64_t>(hi, other.uhi);
      if (lo <= hi) held.emplace_back(lo, hi);
    };
    if (other.slo <= other.shi) {
      if (other.slo >= 0 || other.shi < 0) {
        hold(uint32_t(other.slo), uint32_t(other.shi));
      } else {
        hold(0, uint32_t(other.shi));
        hold(uint32_t(other.slo), UINT32_MAX);
      }
    }
    for (const auto& [first, last] : unequal.Runs()) {
      uint64_t at = first;
      for (const auto& [lo, hi] : held) {
        if (hi < at || lo > last) continue;
        if (lo > at) into.Add(uint32_t(at), uint32_t(lo - 1));  // below other's range
        // Within it: the numbers other is not.
        const uint64_t end = std::min<uint64_t>(hi, last);
        const auto& runs = other.unequal.Runs();
        auto it = runs.upper_bound(uint32_t(std::max<uint64_t>(at, lo)));
        if (it != runs.begin()) --it;
        for (; it != runs.end() && it->first <= end; ++it) {
          const uint64_t from = std::max<uint64_t>({it->first, at, lo}), to = std::min<uint64_t>(it->second, end);
          if (from <= to) into.Add(uint32_t(from), uint32_t(to));
        }
        at = end + 1;
        if (at > last) break;
      }
      if (at <= last) into.Add(uint32_t(at), last);  // above other's range
    }
  }
};

// What a way has found at one point: the bounds of the words tested, and for each register the word
// it was moved from as it is (a test of either is a test of both).
struct WayFacts {
  std::map<FactKey, Bounds> of;
  std::map<uint8_t, FactKey> copies;
  std::map<uint8_t, uint32_t> pointing;  // registers that hold an address of the image plus an index
  bool operator==(const WayFacts&) const = default;
  static WayFacts Meet(const WayFacts& a, const WayFacts& b) {
    WayFacts m;
    for (const auto& [key, bounds] : a.of)
      if (auto it = b.of.find(key); it != b.of.end())
        if (Bounds both = Bounds::Meet(bounds, it->second); !both.Unbounded()) m.of.emplace(key, std::move(both));
    for (const auto& [reg, key] : a.copies)
      if (auto it = b.copies.find(reg); it != b.copies.end() && it->second == key) m.copies.emplace(reg, key);
    for (const auto& [reg, at] : a.pointing)
      if (auto it = b.pointing.find(reg); it != b.pointing.end() && it->second == at) m.pointing.emplace(reg, at);
    return m;
  }
  // A relation found of these words (each narrowed; one the way cannot hold with what it found before
  // is forgotten rather than trusted).
  void Found(const std::vector<FactKey>& keys, Relation r, uint32_t number) {
    for (const FactKey& key : keys) {
      Bounds& b = of[key];
      b.Narrow(r, number);
      if (b.Empty()) of.erase(key);
    }
  }
  bool Holds(const WayFact& fact) const {
    for (const auto& [key, bounds] : of)
      if (bounds.Holds(fact.relation, fact.number)) return true;
    return false;
  }
};

// The facts along a routine's paths: before each straight run, what every way into it has found,
// and within a run what the way has found at every kKeptEvery-th instruction, so that the facts at
// any point are a few steps from ones kept.
class WayFactsFlow {
 public:
  WayFactsFlow(const ImageView& image, const RoutineCode& c);

  // What every way into code[i] has found, before it (none: no way reaches it).
  std::optional<WayFacts> Before(size_t i) const;
  // What the way that leaves code[from] for the run of code[to] (by its branch or jump when `taken`,
  // else falling through) has found of its words before code[to]: one way of several into a shared
  // call. Its bounds only: which registers copy or point at what is not followed into the run.
  std::optional<WayFacts> Along(size_t from, bool taken, size_t to) const;
  // The machine before code[i].
  x86::Machine MachineBefore(size_t i) const { return c_.flow.Before(c_.walk, i, c_.callee); }
  // The image words code[i] compares with `number` (cmp, in memory or in a register moved from one),
  // when a conditional branch reads its outcome next: their addresses.
  std::vector<uint32_t> WordsTestedAgainst(size_t i, uint32_t number) const;

 private:
  // The compare whose flags a conditional branch further on reads: the words it tested and the number.
  struct Pending {
    std::optional<bool> relation;
    std::vector<FactKey> keys;
    uint32_t number = 0;
    bool againstZero = false;
  };

  // What a way has found at a point, with the machine there and the compare a branch may read next.
  struct State {
    WayFacts facts;
    x86::Machine m;
    Pending tested;
  };
  static constexpr size_t kKeptEvery = 16;

  // Where along a run its instructions first make a way forget each kind of word it found (Step):
  // a register, any stack word, any word of the image, and each stack word stored to (by the
  // stored bytes, from and to); the run's end where none does.
  struct RunForgets {
    size_t registers[8];
    size_t anyStack, anyAddress;
    std::map<std::pair<int64_t, int64_t>, size_t> stores;
    int64_t widest = 0;  // the widest store's bytes
    // Where the run first forgets what a way found of `key`.
    size_t Of(const FactKey& key) const;
  };
  // Found once for each run asked of (Along).
  const RunForgets& ForgetsAlong(uint32_t run) const;

  x86::Machine MachineAt(uint32_t run) const;
  // The state before code[i], whose run a way reaches.
  State StateBefore(size_t i) const;

  // The words a test of an operand tests: the operand's, and the word a register was moved from.
  std::vector<FactKey> Tested(const WayFacts& facts, const x86::Operand* o, const x86::Machine& m) const;

  void Step(WayFacts& facts, x86::Machine& m, Pending& tested, size_t i) const;

  // The case of a jump table that control reaches at `target`: when one entry of the table lists it,
  // the switch's word is that entry's number less the index's adjustment.
  void Case(WayFacts& facts, size_t jump, uint32_t target) const;

  const ImageView& image_;
  RoutineCode c_;
  std::vector<std::optional<WayFacts>> entry_;
  // The states before instructions runStart[r] + kKeptEvery * k (k from 1) of each run r a way
  // reaches, from kept_[keptFrom_[r]] on.
  std::vector<State> kept_;
  std::vector<size_t> keptFrom_;
  mutable std::map<uint32_t, RunForgets> forgets_;
};

// The facts along the paths of a walk read, found once for the reading; for a routine's code read
// apart from one, found into `own`.
const WayFactsFlow& FactsOf(Reading& r, const x86::Walk& walk);
const WayFactsFlow& FactsOf(const ImageView& image, const RoutineCode& c, std::optional<WayFactsFlow>& own);

// Whether what the ways into a point have found holds the locator's facts of the way (each found, or
// with UnlessAWordIs not found).
bool HoldsFacts(const std::optional<WayFacts>& facts, const Locator& l);

// The same of every way into code[i].
bool WayHoldsFacts(const WayFactsFlow& flow, const Locator& l, size_t i);

// The facts of the way in words, for the names list and the notes.
std::string WayFactsText(const Locator& l);

// For a call whose argument is read from a table through an index register that holds a word the
// code read as it is (a switch's values turned into a lookup table): the entry the word's value
// `number` selects, when no way the code found excludes that value. The entry's address, or nothing.
std::optional<uint32_t> EntryTheWordSelects(const ImageView& image, const WayFactsFlow& flow, const RoutineCode& c,
                                            const x86::Machine& args, size_t call, uint32_t argument, uint32_t number);

// Facts of the way: the nth distinct image word the routine compares with the locator's number.
Found FindTestedWord(Reading& r, const Locator& l, uint32_t routine, const x86::Walk& walk);

}  // namespace guest::locators
