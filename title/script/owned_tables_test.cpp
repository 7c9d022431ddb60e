// The tables the script family keeps for itself. A script slot's table holds, where the script
// object's callers reach them, GetEntryRef (slot 0), PushInt (2), RunEntry (3) and IsRunnable
// (6). The marker object's table holds its own position (slot 1), heading (3) and its two values
// where the base keeps the radius (5) and the height (7); every other slot passes the call on
// to the same slot of the base game object's table in the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/script/entries.h"

namespace script {
namespace {

constexpr uint32_t kScriptTablesBaseGameObject = 0x1B9F3C;

using ScriptOwnedTablesTest = testing_guest::GuestTest;

// The own slots of a table are its class's operations, and no other slot holds one of them.
void ExpectOwnSlots(testing_guest::GuestTest& test, const testing_guest::OwnedTableImage& t,
                    const std::map<uint32_t, uint32_t>& own, bool othersMayBeOwn) {
  std::set<HostFunction> ops;
  for (const auto& [slot, entry] : own) {
    ASSERT_LT(slot, t.slots.size());
    EXPECT_TRUE(test.SlotReaches(t.slots[slot], entry)) << "slot " << slot << " of " << t.name;
    ops.insert(dispatch::FindFunction(entry));
  }
  if (othersMayBeOwn) return;
  for (uint32_t slot = 0; slot < t.slots.size(); ++slot)
    if (!own.count(slot)) EXPECT_EQ(ops.count(t.slots[slot]), 0u) << "slot " << slot << " of " << t.name;
}

TEST_F(ScriptOwnedTablesTest, AScriptSlotsTableHoldsTheOperationsItsCallersReach) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, "ScriptSlot");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->slots.size(), 8u);
  ExpectOwnSlots(*this, *t,
                 {{0, kScriptSlotGetEntryRefAt},
                  {2, kScriptSlotPushIntAt},
                  {3, kScriptSlotRunEntryAt},
                  {6, kScriptSlotIsRunnableAt}},
                 false);
}

TEST_F(ScriptOwnedTablesTest, TheMarkersTableHoldsItsQueriesAndPassesTheRestToTheBase) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, "MaskedMarkerObject");
  ASSERT_NE(t, nullptr);
  const std::map<uint32_t, uint32_t> own = {{1, kMaskedMarkerGetPositionAt},
                                            {3, kMaskedMarkerGetHeadingAt},
                                            {5, kMaskedMarkerGetValueAAt},
                                            {7, kMaskedMarkerGetValueBAt}};
  ExpectOwnSlots(*this, *t, own, false);
  const std::vector<uint32_t> base =
      testing_guest::PlantSlotTargets(kScriptTablesBaseGameObject, uint32_t(t->slots.size()));
  for (uint32_t slot = 0; slot < t->slots.size(); ++slot) {
    if (own.count(slot)) continue;
    EXPECT_TRUE(SlotReaches(t->slots[slot], base[slot])) << "slot " << slot;
    if (slot + 1 < t->slots.size()) EXPECT_FALSE(SlotReaches(t->slots[slot], base[slot + 1])) << "slot " << slot;
  }
}

}  // namespace
}  // namespace script
