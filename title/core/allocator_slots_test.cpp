// The block pool's slots in order: the deleting destructor, the chunk allocation, the chunk
// release. The extended pool's three slots run the base's operations with the arguments they are
// given and answer what those answer, leaving the pool's record alone; each logs its first run.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace core {
namespace {

using guest::Thiscall;

// Address of the extended pool's table. The test stores it in the first word of its pool record
// and reads slot n at this address + 4 * n.
constexpr uint32_t kExtendedPool = 0x1B9C54;

class AllocatorSlotsTest : public testing_guest::StandInTest {};

TEST_F(AllocatorSlotsTest, EachTableNamesItsClassesRoutines) {
  struct Table {
    const char* name;
    uint32_t table;
    std::map<uint32_t, uint32_t> entries;  // slot, entry (0: a stand-in)
  } const tables[] = {
      {"BlockPool", 0x1B9C44, {{0, 0x55D18}, {1, 0x559AC}, {2, 0x559BE}}},
      {"ExtendedBlockPool", kExtendedPool, {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const Table& k : tables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

TEST_F(AllocatorSlotsTest, TheExtendedPoolsOperationsAreTheBases) {
  constexpr uint32_t kBytes = 88;
  // Has to come before the slots are read, because slot() loads the entry to call from the table
  // in guest memory.
  dispatch::PlantVirtuals(kExtendedPool);
  const uint32_t pool = Alloc(kBytes);
  memory::Store32(pool, kExtendedPool);
  // A pattern that differs from byte to byte, wrapped to 8 bits: byte 4 holds 49, byte 23 holds
  // 258 - 256 = 2. A stray store into the record then shows in the comparison at the end.
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(pool + i, uint8_t(i * 11 + 5));
  std::vector<std::vector<uint32_t>> calls;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x55D18, [&](uint32_t self, uint32_t flags) {
    calls.push_back({0, self, flags});
    return self;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x559AC, [&](uint32_t self, uint32_t size) {
    calls.push_back({1, self, size});
    return 0x2345670u;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x559BE, [&](uint32_t self, uint32_t chunk) {
    calls.push_back({2, self, chunk});
  });
  const auto slot = [](uint32_t n) { return memory::Load32(kExtendedPool + 4 * n); };
  const uint32_t esp = c.esp;
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot(1), pool, 15489u)), 0x2345670u);
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(2), pool, 0x2345670u);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot(0), pool, 1u)), pool);
    // The stack pointer must return to where it was, so the arguments of all three calls have been
    // popped.
    EXPECT_EQ(c.esp, esp);
  }
  const std::vector<std::vector<uint32_t>> once = {{1, pool, 15489u}, {2, pool, 0x2345670u}, {0, pool, 1u}};
  std::vector<std::vector<uint32_t>> expected = once;
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(memory::Load32(pool), kExtendedPool);
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(pool + i), uint8_t(i * 11 + 5)) << i;
  for (const char* name : {"ExtendedBlockPoolDeleteStandIn", "ExtendedBlockPoolAllocChunkStandIn",
                           "ExtendedBlockPoolFreeChunkStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace core
