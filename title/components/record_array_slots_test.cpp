// The entry array's one slot is its deleting destructor.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"

namespace components {
namespace {

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry
};

TEST(RecordArraySlots, EachTableNamesItsClassesRoutines) {
  const Table tables[] = {
      {"RecordArray", 0x1B59D8, {{0, 0x2BDB5}}},
  };
  for (const Table& k : tables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

}  // namespace
}  // namespace components
