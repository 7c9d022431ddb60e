// The trigger zone's table names its update (slot 22), its saved state's reading and writing
// (26, 27) and its containment test (slot 44); the stand-on proxy's position (slot 1) answers
// the address of the game object's position, +56, changes nothing in the record and logs its
// first run.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace scene {
namespace {

using guest::Thiscall;

constexpr uint32_t kProxy = 0x1BBC94;

class SceneObjectSlotsTest : public testing_guest::StandInTest {};

TEST_F(SceneObjectSlotsTest, EachTableNamesItsClassesRoutines) {
  struct Table {
    const char* name;
    uint32_t table;
    std::map<uint32_t, uint32_t> entries;  // slot, entry (0: a stand-in)
  } const tables[] = {
      {"TriggerZone", 0x1BBB94, {{22, 0x74CA5}, {26, 0x74A19}, {27, 0x74A44}, {44, 0x74A6A}}},
      {"StandOnProxy", kProxy, {{1, 0}}},
  };
  for (const Table& k : tables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

TEST_F(SceneObjectSlotsTest, TheProxysPositionIsTheObjectsOwn) {
  constexpr uint32_t kBytes = 88;
  dispatch::PlantVirtuals(kProxy);
  const uint32_t proxy = Alloc(kBytes);
  memory::Store32(proxy, kProxy);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(proxy + i, uint8_t(i * 9 + 2));
  const uint32_t slot1 = memory::Load32(kProxy + 4);
  for (int run = 0; run < 2; ++run) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot1, proxy)), proxy + 56);
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(proxy + i), uint8_t(i * 9 + 2)) << i;
  EXPECT_EQ(StandInLines("core::SlotPosition<kStandOnProxyVtable>"), 1u);
}

}  // namespace
}  // namespace scene
