// The timers' one slot each is the class's deleting destructor.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"

namespace session {
namespace {

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry
};

TEST(TimerObjectsSlots, EachTableNamesItsClassesRoutines) {
  const Table tables[] = {
      {"NamedTimer", 0x1BA710, {{0, 0x646A4}}},
      {"Stopwatch", 0x1BA718, {{0, 0x64687}}},
  };
  for (const Table& k : tables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

}  // namespace
}  // namespace session
