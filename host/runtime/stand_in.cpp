#include "host/runtime/stand_in.h"

#include <mutex>

#include "host/shell/log.h"

namespace guest {
namespace {

struct StandInList {
  std::mutex mutex;
  std::vector<StandInRecord*> records;
};
StandInList& list() {
  static StandInList* l = new StandInList;
  return *l;
}

}  // namespace

void StandInReached(StandInRecord& record) {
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
  record.address = address;
  record.slot = slot;
  record.name = name;
  StandInList& l = list();
  std::lock_guard lock(l.mutex);
  l.records.push_back(&record);
}
}  // namespace detail

}  // namespace guest
