// The main loop's objects' tables: the checkpoint's and the hazard cloud's deleting destructor,
// update and draw at the game object's slots 20, 22 and 23, and the checkpoint's reading and
// writing of its saved state at slots 26 and 27; the cloth's deleting destructor and
// update at slots 1 and 3, where the flag and the models the cloth's Create builds keep the
// cloth's update. The cloth's and those models' two hooks do nothing, and the flag's and the
// models' deleting destructors run the cloth's with the flags they were given.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace mainloop {
namespace {

using guest::Thiscall;

constexpr uint32_t kCloth = 0x1B4DFC, kFlag = 0x1B4E68, kCreated = 0x1B4E24;

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry (0: a stand-in, bound without one)
};

const Table kTables[] = {
    {"CheckpointObject", 0x1B4CEC, {{20, 0x1CD18}, {22, 0x1CF72}, {23, 0x1CD5D}, {26, 0x1CF00}, {27, 0x1CB5D}}},
    {"HazardCloud", 0x1B7E4C, {{20, 0x3C0D1}, {22, 0x3B4A9}, {23, 0x3BBC7}}},
    {"ClothModel", kCloth, {{0, 0}, {1, 0x1D5DA}, {2, 0}, {3, 0x1EFA5}}},
    {"LoadingScreenModel", kFlag, {{1, 0}, {3, 0x1EFA5}}},
    {"ModelInstance", kCreated, {{0, 0}, {1, 0}, {2, 0}, {3, 0x1EFA5}}},
};

class MainObjectSlotsTest : public testing_guest::StandInTest {
 protected:
  uint32_t Model(uint32_t table) {
    const uint32_t m = Alloc(kBytes);
    memory::Store32(m, table);
    for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(m + i, uint8_t(i * 3 + 7));
    return m;
  }
  void ExpectMarkers(uint32_t m) {
    for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(m + i), uint8_t(i * 3 + 7)) << i;
  }
  static constexpr uint32_t kBytes = 1008;
};

TEST_F(MainObjectSlotsTest, EachTableNamesItsClassesRoutines) {
  for (const Table& k : kTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

TEST_F(MainObjectSlotsTest, TheHooksDoNothing) {
  struct Case {
    uint32_t table;
    const char* name;
  } const cases[] = {{kCloth, "ClothModelHookStandIn"}, {kCreated, "ModelInstanceHookStandIn"}};
  for (const Case& k : cases) {
    dispatch::PlantVirtuals(k.table);
    const uint32_t m = Model(k.table);
    const uint32_t esp = c.esp;
    for (uint32_t slot : {0u, 2u, 0u}) {
      Call<Thiscall, void(uint32_t)>(memory::Load32(k.table + 4 * slot), m);
      EXPECT_EQ(c.esp, esp) << slot;
    }
    EXPECT_EQ(memory::Load32(m), k.table);
    ExpectMarkers(m);
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
  }
}

TEST_F(MainObjectSlotsTest, TheDeletingDestructorsRunTheCloths) {
  struct Case {
    uint32_t table;
    const char* name;
  } const cases[] = {{kFlag, "LoadingScreenModelDeleteStandIn"}, {kCreated, "ModelInstanceDeleteStandIn"}};
  for (const Case& k : cases) {
    dispatch::PlantVirtuals(k.table);
    const uint32_t m = Model(k.table);
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1D5DA, [&](uint32_t self, uint32_t flags) {
      calls.emplace_back(self, flags);
      return self;
    });
    for (uint32_t flags : {1u, 0u})
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(k.table + 4), m, flags)), m);
    EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{m, 1u}, {m, 0u}})) << k.name;
    ExpectMarkers(m);
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
  }
}

}  // namespace
}  // namespace mainloop
