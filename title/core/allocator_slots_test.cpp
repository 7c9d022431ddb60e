// The block pool's slots in order: the deleting destructor, the chunk allocation, the chunk release.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"

namespace core {
namespace {

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry
};

TEST(AllocatorSlots, EachTableNamesItsClassesRoutines) {
  const Table tables[] = {
      {"BlockPool", 0x1B9C44, {{0, 0x55D18}, {1, 0x559AC}, {2, 0x559BE}}},
  };
  const std::vector<contracts::ImageSlot> slots = contracts::ImageSlots();
  for (const Table& k : tables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries;
    for (const contracts::ImageSlot& s : slots)
      if (s.vtable == k.table && s.declared) entries[s.slot] = s.entry;
    EXPECT_EQ(entries, k.entries);
  }
}

}  // namespace
}  // namespace core
