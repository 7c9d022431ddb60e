// The power layer's records and objects name their classes' routines in their tables: the stat
// table reference's and the cues' deleting destructors (slot 0) and the cues' updates (slot 1);
// the objects' deleting destructors (20), updates (22) and draws (23), the projectile's contact
// (25) and motion member (34). The slots the wall and the projectile call on themselves answer
// from the game object's record: the position's address (+56), the heading word (+4), the radius
// (+8) and the height (+12); the projectile's move and heading setter go through the game
// object's setters. Power 36's descriptor holds its start at slot 4 and the base's operations
// elsewhere; its slot 2 refuses a use and its slots 6 and 8 answer as the base's (no target, the
// condition not met) and log as the base's. The spawned object and the swarm answer the game
// object's operations they call on themselves from their records.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace powers {
namespace {

using guest::Thiscall;

constexpr uint32_t kPower36Table = 0x1BECA0, kCageWallTable = 0x1BEB1C, kProjectileTable = 0x1BF5AC;
constexpr uint32_t kSetPositionAt = 0x5D8CE, kSetIndexedShort4At = 0x5A186;

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry (0: the base's answer, bound without one)
};

const Table kTables[] = {
    {"StatTableRef", 0x1BD590, {{0, 0x93616}}},
    {"PowerCue", 0x1BDE40, {{0, 0x9CEDC}, {1, 0x9B9A6}}},
    {"HeroPowerCue", 0x1BDE4C, {{0, 0x9CEF8}, {1, 0x9CF14}}},
    {"PowerObject",
     0x1BDD8C,
     {{0, 0}, {1, 0}, {4, 0}, {15, 0}, {20, 0x9CA91}, {22, 0x9BCFA}, {23, 0x9BB90}, {38, 0}}},
    {"Power54Swarm", 0x1BE5EC, {{0, 0}, {20, 0xA5767}, {22, 0xA5446}, {23, 0xA3AFE}, {38, 0}}},
    {"CageWall", kCageWallTable, {{1, 0}, {5, 0}, {7, 0}, {20, 0xA900C}, {22, 0xA9791}}},
    {"Power28Projectile",
     kProjectileTable,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {20, 0xB3CC5}, {22, 0xB2B54}, {23, 0xB27A7}, {25, 0xB35CA}, {34, 0xB2B50}}},
    {"Power45Ember", 0x1BF78C, {{20, 0xB5532}, {22, 0xB4D56}}},
    {"Power36",
     kPower36Table,
     {{1, 0x69D44}, {2, 0}, {3, 0x69E89}, {4, 0xAA39C}, {5, 0x6A095}, {6, 0}, {7, 0x69C83}, {8, 0}}},
};

class PowerLayerSlotsTest : public testing_guest::StandInTest {};

TEST_F(PowerLayerSlotsTest, EachTableNamesItsClassesRoutines) {
  for (const Table& k : kTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

// The objects' records: the projectile's 216 bytes, which cover the wall's 136.
constexpr uint32_t kObjectBytes = 216;

TEST_F(PowerLayerSlotsTest, TheWallAndTheProjectileAnswerFromTheirRecords) {
  struct Case {
    uint32_t table;
    bool heading;  // the class's code asks its heading through its table
    bool height;
    const char* position;
    const char* radius;
    const char* headingName;
    const char* heightName;
  } const cases[] = {
      {kCageWallTable, false, true, "core::SlotPosition<kWallTable>", "core::SlotRadius<kWallTable>", nullptr,
       "core::SlotHeight<kWallTable>"},
      {kProjectileTable, true, false, "core::SlotPosition<kProjectileTable>", "core::SlotRadius<kProjectileTable>",
       "core::SlotHeading<kProjectileTable>", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.table);
    dispatch::PlantVirtuals(k.table);
    const uint32_t self = Alloc(kObjectBytes);
    memory::Store32(self, k.table);
    for (uint32_t i = 4; i < kObjectBytes; ++i) memory::Store8(self + i, uint8_t(0x29 + 5 * i));
    memory::Store16(self + 4, 0xB3C6);
    memory::StoreF32(self + 8, 4.75f);
    memory::StoreF32(self + 12, 9.5f);
    std::vector<uint8_t> before;
    for (uint32_t i = 0; i < kObjectBytes; ++i) before.push_back(memory::Load8(self + i));
    const uint32_t esp = c.esp;
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(memory::Load32(k.table + 4), self)), self + 56);
      EXPECT_EQ((Call<Thiscall, double(uint32_t)>(memory::Load32(k.table + 20), self)), 4.75);
      if (k.heading) EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(memory::Load32(k.table + 12), self)), 0xB3C6u);
      if (k.height) EXPECT_EQ((Call<Thiscall, double(uint32_t)>(memory::Load32(k.table + 28), self)), 9.5);
      EXPECT_EQ(c.esp, esp);
    }
    for (const char* name : {k.position, k.radius, k.headingName, k.heightName})
      if (name) EXPECT_EQ(StandInLines(name), 1u) << name;
    for (uint32_t i = 0; i < kObjectBytes; ++i) ASSERT_EQ(memory::Load8(self + i), before[i]) << i;
  }
}

// The projectile's move hands the point to the game object's position setter; its heading
// setter keeps the low 16 bits of the word given, through the indexed setter.
TEST_F(PowerLayerSlotsTest, TheProjectilesSettersGoThroughTheGameObject) {
  dispatch::PlantVirtuals(kProjectileTable);
  std::vector<std::string> calls;
  const uint32_t self = Alloc(kObjectBytes);
  memory::Store32(self, kProjectileTable);
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetPositionAt, [&](uint32_t o, uint32_t p) {
    calls.push_back("move " + std::to_string(o - self) + " " + std::to_string(memory::LoadF32(p)) + " " +
                    std::to_string(memory::LoadF32(p + 4)) + " " + std::to_string(memory::LoadF32(p + 8)));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetIndexedShort4At, [&](uint32_t o, uint32_t v) {
    calls.push_back("heading " + std::to_string(o - self) + " " + std::to_string(v));
  });
  const uint32_t to = Alloc(12);
  memory::StoreF32(to, 12.5f);
  memory::StoreF32(to + 4, -3.25f);
  memory::StoreF32(to + 8, 0.625f);
  Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(kProjectileTable), self, to);
  Call<Thiscall, void(uint32_t, int32_t)>(memory::Load32(kProjectileTable + 8), self, int32_t(0x0002D4E9));
  Call<Thiscall, void(uint32_t, int32_t)>(memory::Load32(kProjectileTable + 8), self, int32_t(-4500));
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 12.500000 -3.250000 0.625000", "heading 0 54505",
                                             "heading 0 61036"}));
  EXPECT_EQ(StandInLines("core::SlotMoveTo<kProjectileTable>"), 1u);
  EXPECT_EQ(StandInLines("core::SlotSetHeading<kProjectileTable>"), 1u);
}

TEST_F(PowerLayerSlotsTest, Power36HasNoTargetAndItsConditionIsNotMet) {
  constexpr uint32_t kBytes = 872;
  dispatch::PlantVirtuals(kPower36Table);
  const uint32_t descriptor = Alloc(kBytes), hero = Alloc(64);
  memory::Store32(descriptor, kPower36Table);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(descriptor + i, uint8_t(0x41 + i * 3));
  const uint32_t esp = c.esp;
  for (uint32_t who : {hero, 0u}) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(kPower36Table + 24), descriptor, who)), 0u);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(memory::Load32(kPower36Table + 32), descriptor, who)), 0u);
    EXPECT_EQ(c.esp, esp);
  }
  EXPECT_EQ(StandInLines("PowerDescriptorTargetStandIn"), 1u);
  EXPECT_EQ(StandInLines("PowerDescriptorConditionStandIn"), 1u);
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(descriptor + i), uint8_t(0x41 + i * 3)) << i;
}

// Where the image's table points slot 2 at a place neither the base's test nor the class's summon
// test has, the use is refused, for any hero and level, and the descriptor is left as it was.
TEST_F(PowerLayerSlotsTest, Power36sActivationTestStandsInAsARefusal) {
  constexpr uint32_t kBytes = 872;
  dispatch::PlantVirtuals(kPower36Table);
  const uint32_t descriptor = Alloc(kBytes), hero = Alloc(64);
  memory::Store32(descriptor, kPower36Table);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(descriptor + i, uint8_t(0x17 + i * 5));
  const uint32_t esp = c.esp;
  for (int32_t level : {1, 5}) {
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(memory::Load32(kPower36Table + 8), descriptor,
                                                                      hero, level)),
              0u);
    EXPECT_EQ(c.esp, esp);
  }
  EXPECT_EQ(StandInLines("Power36CanActivateStandIn"), 1u);
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(descriptor + i), uint8_t(0x17 + i * 5)) << i;
}

// The spawned object and the swarm answer their position (+56) and scale (+20) from the record and
// their render parts where they embed them (+96, +120); they move and size themselves through the
// game object's own move and indexed radius setter with the values given.
TEST_F(PowerLayerSlotsTest, TheSpawnedObjectAndTheSwarmAnswerFromTheirRecords) {
  constexpr uint32_t kObjectTable = 0x1BDD8C, kSwarmTable = 0x1BE5EC, kBytes = 528;
  constexpr uint32_t kSetPositionAt = 0x5D8CE, kSetIndexedWord8At = 0x5A1CB;
  std::vector<std::pair<uint32_t, float>> moved, sized;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetPositionAt, [&](uint32_t self, uint32_t p) {
    moved.emplace_back(self, memory::LoadF32(p) + memory::LoadF32(p + 4) * 100 + memory::LoadF32(p + 8) * 10000);
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetIndexedWord8At, [&](uint32_t self, uint32_t v) {
    sized.emplace_back(self, std::bit_cast<float>(v));
  });
  const uint32_t to = Alloc(12);
  memory::StoreF32(to, 4.0f);
  memory::StoreF32(to + 4, 3.0f);
  memory::StoreF32(to + 8, 2.0f);
  struct Case {
    uint32_t table, render;
    std::vector<const char*> names;
  } const cases[] = {{kObjectTable,
                      96,
                      {"core::SlotMoveTo<kPowerObjectVtable>", "core::SlotPosition<kPowerObjectVtable>",
                       "core::SlotSetRadius<kPowerObjectVtable>", "core::SlotScale<kPowerObjectVtable>",
                       "PowerObjectRenderPartStandIn"}},
                     {kSwarmTable, 120, {"core::SlotMoveTo<kSwarmTable>", "SwarmRenderPartStandIn"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.table);
    dispatch::PlantVirtuals(k.table);
    const uint32_t object = Alloc(kBytes);
    memory::Store32(object, k.table);
    for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(object + i, uint8_t(i * 13 + 7));
    memory::StoreF32(object + 20, 2.25f);
    std::vector<uint8_t> before(kBytes);
    ASSERT_TRUE(memory::CopyFromGuest(before.data(), object, kBytes));
    const auto at = [&](uint32_t slot) { return memory::Load32(k.table + 4 * slot); };
    moved.clear();
    sized.clear();
    const uint32_t esp = c.esp;
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at(38), object)), object + k.render);
      if (k.table == kObjectTable) {
        EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at(1), object)), object + 56);
        EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(15), object)), 2.25);
        Call<Thiscall, void(uint32_t, float)>(at(4), object, 1.5f);
      }
      Call<Thiscall, void(uint32_t, uint32_t)>(at(0), object, to);
    }
    EXPECT_EQ(c.esp, esp);
    std::vector<uint8_t> after(kBytes);
    ASSERT_TRUE(memory::CopyFromGuest(after.data(), object, kBytes));
    EXPECT_EQ(after, before);
    EXPECT_EQ(moved, (std::vector<std::pair<uint32_t, float>>{{object, 20304.0f}, {object, 20304.0f}}));
    using Sized = std::vector<std::pair<uint32_t, float>>;
    const Sized expected = k.table == kObjectTable ? Sized{{object, 1.5f}, {object, 1.5f}} : Sized{};
    EXPECT_EQ(sized, expected);
    for (const char* name : k.names) EXPECT_EQ(StandInLines(name), 1u) << name;
  }
}

}  // namespace
}  // namespace powers
