// The tables the components' family keeps for itself. A kind class holds, in the six-slot kind
// interface, each hit, draw and finish operation whose routine is the kind's own: the hit (slot
// 5) of kinds 6, 14, 43 to 49, 54, 55 and 57, the draw (slot 3) of kinds 14, 18 and 48 and the
// finish (slot 4) of kind 23. The game objects of this family hold their deleting destructor at
// slot 20 and, where they have one, their per-frame update at slot 22, and pass every other slot
// on to the same slot of the base game object's table in the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/components/kind_classes.h"
#include "title/components/positioned_objects.h"
#include "title/components/segment_effects.h"
#include "title/components/spawn_points.h"

namespace components {
namespace {

using guest::Thiscall;

constexpr uint32_t kComponentTablesBaseGameObject = 0x1B9F3C;
constexpr uint32_t kKindDrawSlot = 3, kKindFinishSlot = 4, kKindHitSlot = 5;
constexpr uint32_t kObjectDeleteSlot = 20, kObjectUpdateSlot = 22;

struct KindOwnSlot {
  const char* table;
  uint32_t slot;
  HostFunction fn;
};

const KindOwnSlot kKindOwnSlots[] = {
    {"KindObject6", kKindHitSlot, &guest::Thunk<&KindObject6Hit, Thiscall>},
    {"KindObject14", kKindHitSlot, &guest::Thunk<&KindObject14Hit, Thiscall>},
    {"KindObject14", kKindDrawSlot, &guest::Thunk<&KindObject14Draw, Thiscall>},
    {"KindObject18", kKindDrawSlot, &guest::Thunk<&KindObject18Draw, Thiscall>},
    {"KindObject23", kKindFinishSlot, &guest::Thunk<&KindObject23Finish, Thiscall>},
    {"KindObject43", kKindHitSlot, &guest::Thunk<&KindObject43Hit, Thiscall>},
    {"KindObject44", kKindHitSlot, &guest::Thunk<&KindObject44Hit, Thiscall>},
    {"KindObject45", kKindHitSlot, &guest::Thunk<&KindObject45Hit, Thiscall>},
    {"KindObject46", kKindHitSlot, &guest::Thunk<&KindObject46Hit, Thiscall>},
    {"KindObject47", kKindHitSlot, &guest::Thunk<&KindObject47Hit, Thiscall>},
    {"KindObject48", kKindHitSlot, &guest::Thunk<&KindObject48Hit, Thiscall>},
    {"KindObject48", kKindDrawSlot, &guest::Thunk<&KindObject48Draw, Thiscall>},
    {"KindObject49", kKindHitSlot, &guest::Thunk<&KindObject49Hit, Thiscall>},
    {"KindObject54", kKindHitSlot, &guest::Thunk<&KindObject54Hit, Thiscall>},
    {"KindObject55", kKindHitSlot, &guest::Thunk<&KindObject55Hit, Thiscall>},
    {"KindObject57", kKindHitSlot, &guest::Thunk<&KindObject57Hit, Thiscall>},
};

using ComponentOwnedTablesTest = testing_guest::GuestTest;

TEST_F(ComponentOwnedTablesTest, EachKindClassHoldsItsOwnOperationsInTheirSlots) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  std::map<std::string, std::map<uint32_t, HostFunction>> byTable;
  std::set<HostFunction> classOps;
  for (const KindOwnSlot& k : kKindOwnSlots) {
    byTable[k.table][k.slot] = k.fn;
    classOps.insert(k.fn);
  }
  for (const auto& [name, slots] : byTable) {
    SCOPED_TRACE(name);
    const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, name);
    if (t == nullptr) continue;
    ASSERT_EQ(t->slots.size(), 6u);
    for (const auto& [slot, fn] : slots) EXPECT_EQ(t->slots[slot], fn) << "slot " << slot;
  }
  // One class's own operation is in no other class's table, and in no other slot of its own.
  for (const testing_guest::OwnedTableImage& t : tables) {
    if (t.name.rfind("KindObject", 0) != 0 && t.name != "DefaultKindObject" && t.name != "SharedKindObject") continue;
    const auto own = byTable.find(t.name);
    for (uint32_t slot = 0; slot < t.slots.size(); ++slot) {
      if (own != byTable.end() && own->second.count(slot)) continue;
      EXPECT_EQ(classOps.count(t.slots[slot]), 0u) << "slot " << slot << " of " << t.name;
    }
  }
}

struct ObjectOwnTable {
  const char* name;
  HostFunction deletingDestructor;
  HostFunction update;  // null when the class keeps the base's
};

TEST_F(ComponentOwnedTablesTest, TheGameObjectsHoldTheirOwnSlotsAndPassTheRestToTheBase) {
  const ObjectOwnTable cases[] = {
      {"PositionedObject", &guest::Thunk<&PositionedObject::DeletingDestructor, Thiscall>,
       &guest::Thunk<&PositionedObject::Update, Thiscall>},
      {"SegmentEffectManager", &guest::Thunk<&SegmentEffectManager::DeletingDestructor, Thiscall>,
       &guest::Thunk<&SegmentEffectManager::Update, Thiscall>},
      {"SpawnPointObject", &guest::Thunk<&SpawnPointObject::DeletingDestructor, Thiscall>, nullptr},
  };
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  for (const ObjectOwnTable& k : cases) {
    SCOPED_TRACE(k.name);
    const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, k.name);
    if (t == nullptr) continue;
    ASSERT_GT(t->slots.size(), kObjectUpdateSlot);
    EXPECT_EQ(t->slots[kObjectDeleteSlot], k.deletingDestructor);
    if (k.update) EXPECT_EQ(t->slots[kObjectUpdateSlot], k.update);
    const std::vector<uint32_t> base =
        testing_guest::PlantSlotTargets(kComponentTablesBaseGameObject, uint32_t(t->slots.size()));
    for (uint32_t slot = 0; slot < t->slots.size(); ++slot) {
      if (slot == kObjectDeleteSlot || (slot == kObjectUpdateSlot && k.update)) continue;
      EXPECT_FALSE(t->slots[slot] == k.deletingDestructor || t->slots[slot] == k.update) << "slot " << slot;
      // A spawn point's state record sits where the program puts it; the rest is the base's.
      const bool stateRecord = slot == kSpawnPointReadStateSlot || slot == kSpawnPointWriteStateSlot;
      if (std::string(k.name) == "SpawnPointObject" && stateRecord) continue;
      EXPECT_TRUE(SlotReaches(t->slots[slot], base[slot])) << "slot " << slot;
    }
  }
}

}  // namespace
}  // namespace components
