#include "host/runtime/stand_in.h"

#include <mutex>
#include <utility>

#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"

namespace guest {
namespace {

struct StandInList {
  std::mutex mutex;
  std::vector<StandInRecord*> records;
};
// Made on first use, because static bindings in other source files may register before this file's
// globals are constructed; never deleted, so it stays usable during exit.
StandInList& list() {
  static StandInList* l = new StandInList;
  return *l;
}

struct InitialiserStandIns {
  std::mutex mutex;
  std::vector<std::pair<uint32_t, HostFunction>> bound;  // target, what it held before
};
InitialiserStandIns& initialisers() {
  static InitialiserStandIns* i = new InitialiserStandIns;
  return *i;
}

StandInRecord g_initialiserRecord;

// An initialiser whose body is not known here: it takes nothing and answers nothing, so doing
// nothing leaves its storage as the image holds it.
void InitialiserStandIn(X86Context&) {
  if (!g_initialiserRecord.reached.load(std::memory_order_relaxed)) [[unlikely]]
    StandInReached(g_initialiserRecord);
}

}  // namespace

size_t BindInitialiserStandIns(uint32_t begin, uint32_t end) {
  InitialiserStandIns& s = initialisers();
  std::lock_guard lock(s.mutex);
  g_initialiserRecord.name = "an initialiser of the title's table";
  g_initialiserRecord.address = begin;
  size_t count = 0;
  // The second test ends the loop when slot wraps past the top of the 32-bit space.
  for (uint32_t slot = begin; slot + 4 <= end && slot >= begin; slot += 4) {
    const uint32_t target = memory::Load32(slot);
    // A target repeated in the table is found bound at its second slot, so it is replaced and
    // counted once.
    if (target == 0 || target == 0xFFFFFFFFu || dispatch::FindFunction(target) != nullptr) continue;
    // The subtraction is unsigned, so one comparison covers both ends: a target below kCodeBegin
    // wraps to a huge value.
    if (target - dispatch::kCodeBegin >= dispatch::kCodeEnd - dispatch::kCodeBegin) {
      log::Print(log::kError, "title: initialiser slot %08X holds %08X, which is not code; left as it is", slot,
                 target);
      continue;
    }
    s.bound.emplace_back(target, dispatch::Replace(target, &InitialiserStandIn));
    log::Print(log::kInfo,
               "title: initialiser slot %08X holds %08X, which nothing binds: a stand-in that changes nothing runs "
               "there",
               slot, target);
    ++count;
  }
  return count;
}

void UnbindInitialiserStandIns() {
  InitialiserStandIns& s = initialisers();
  std::lock_guard lock(s.mutex);
  for (auto it = s.bound.rbegin(); it != s.bound.rend(); ++it) dispatch::Replace(it->first, it->second);
  s.bound.clear();
}

void StandInReached(StandInRecord& record) {
  // Only one caller gets false back from the exchange, so threads that both passed the relaxed
  // check still log one line.
  if (record.reached.exchange(true)) return;
  if (record.slot == StandInRecord::kNoSlot)
    log::Print(log::kInfo, "title: %s (%08X) ran as a stand-in: its body is not known, so it changes nothing",
               record.name, record.address);
  else
    log::Print(log::kInfo,
               "title: %s (slot %u of table %08X) ran as a stand-in: its body is not known, so it changes nothing",
               record.name, record.slot, record.address);
}

std::vector<const StandInRecord*> StandIns() {
  StandInList& l = list();
  std::lock_guard lock(l.mutex);
  return {l.records.begin(), l.records.end()};
}

void ForgetStandInsReached() {
  StandInList& l = list();
  std::lock_guard lock(l.mutex);
  for (StandInRecord* r : l.records) r->reached.store(false);
}

namespace detail {
void RegisterStandIn(StandInRecord& record, uint32_t address, const char* name, uint32_t slot) {
  // Filled in before the pointer joins the list, so whoever takes the lock finds a complete
  // record.
  record.address = address;
  record.slot = slot;
  record.name = name;
  StandInList& l = list();
  std::lock_guard lock(l.mutex);
  l.records.push_back(&record);
}
}  // namespace detail

}  // namespace guest
