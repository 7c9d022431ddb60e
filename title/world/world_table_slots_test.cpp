// The level entities' and the walker members' tables in the image: each holds the routines its
// class gives at the slots the class's callers call, and the slots the image fills with routines
// nothing names answer from the record as those callers rely on, each logging its first run.
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace world {
namespace {

using guest::Thiscall;

// The tables, as the image places them.
constexpr uint32_t kTMarker = 0x1C18C4, kTPickup = 0x1C197C, kTResetFlag = 0x1C296C, kTTargetPoint = 0x1C29AC,
                   kTAnimState = 0x1C29D4, kTWalkerController = 0x1C2A24, kTWalker = 0x1C2A64,
                   kTScriptedController = 0x1C2B18, kTDamageableWalker = 0x1C2B54, kTDamageableProp = 0x1C2C0C,
                   kTAmbient = 0x1C2E64, kTExpendable = 0x1C2F24, kTCollectible = 0x1C2FDC,
                   kTFloatingBody = 0x1C3314, kTFloatingModels = 0x1C33D4, kTButtonSequence = 0x1C35EC,
                   kTNullObject = 0x1C3D7C, kTReward = 0x1C3E4C, kTTeleport = 0x1C4314, kTPeriodic = 0x1C4404,
                   kTOneShot = 0x1C44C4, kTDefinedProp = 0x1C4A7C, kTRefill = 0x1C4B5C, kTOwnedMotion = 0x1C4CBC,
                   kTNpcType12 = 0x1C5D4C, kTSpawnTarget = 0x1C5E00, kTDamageBox = 0x1C5E2C,
                   kTHovering = 0x1C5EEC, kTLinkHub = 0x1C5FBC;

// The game object's routines the stand-ins reach: the position setter, the indexed radius and
// heading setters, the destructor and the block's release.
constexpr uint32_t kTSetPositionAt = 0x5D8CE, kTSetIndexedWord8At = 0x5A1CB, kTSetIndexedShort4At = 0x5A186, kTDestroyAt = 0x5D7EA,
                   kTFreeAt = 0x558D4;

struct WorldTableRow {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> slots;  // slot, the routine's entry (0: a routine nothing names)
};

// Slot 20 is every game object's deleting destructor, 22 its per-step update and 23 its drawing
// (the object lists call them there), 26 and 27 read and write its own saved state, 29 takes a hit.
const WorldTableRow kWorldTableRows[] = {
    {"MarkerObject", kTMarker, {{1, 0}, {20, 0}}},
    {"PickupObject", kTPickup, {{0, 0}, {1, 0}, {5, 0}, {20, 0xCDA0F}, {22, 0xCDADC}, {38, 0xCD614}, {44, 0}}},
    {"ResetFlagMember", kTResetFlag, {{11, 0xD67D2}}},
    {"TargetPoint", kTTargetPoint, {{2, 0xD6802}, {3, 0xD681B}, {4, 0x104686}}},
    {"AnimStateRecord", kTAnimState, {{1, 0xD7572}, {5, 0xD6843}, {6, 0xD6919}, {7, 0xD69E4}, {9, 0xD76CD}, {10, 0xD6A40}}},
    {"WalkerController", kTWalkerController, {{1, 0xD77C9}, {6, 0x104686}, {8, 0}, {12, 0xD6AE5}}},
    {"WalkerObject",
     kTWalker,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {20, 0xD7CA3}, {22, 0xD7CBF}, {23, 0xD6B82}, {25, 0}, {35, 0xD6B51}}},
    {"ScriptedWalkerController",
     kTScriptedController,
     {{1, 0xD6C70}, {2, 0xD6F30}, {6, 0x104686}, {8, 0xD6F71}, {12, 0xD6C1F}}},
    {"DamageableWalker",
     kTDamageableWalker,
     {{2, 0},
      {3, 0},
      {20, 0xD8161},
      {22, 0xD817D},
      {23, 0xD6FD6},
      {26, 0xD7147},
      {27, 0xD70C3},
      {29, 0xD7001},
      {35, 0},
      {38, 0xD6FC1},
      {40, 0xD6FC8}}},
    {"DamageableProp",
     kTDamageableProp,
     {{20, 0xD825E}, {22, 0xD827A}, {23, 0xD72BA}, {26, 0xD73EC}, {27, 0xD738C}, {29, 0xD72D9}, {38, 0xD7276},
      {40, 0xD727D}}},
    {"AmbientEffectObject", kTAmbient, {{22, 0xD8945}}},
    {"ExpendableObject", kTExpendable, {{20, 0xD929D}, {22, 0xD92BF}, {29, 0xD92FE}, {40, 0}}},
    {"CollectiblePickup",
     kTCollectible,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {15, 0}, {20, 0xD98B8}, {22, 0xD940B}, {23, 0xD98D4}, {38, 0xCD614},
      {44, 0xD99F6}}},
    {"FloatingBody",
     kTFloatingBody,
     {{1, 0}, {3, 0}, {7, 0}, {20, 0xDC771}, {22, 0xDDB80}, {23, 0xDD58E}, {29, 0xDD1FA}, {37, 0xD9ED0},
      {38, 0xCD614}}},
    {"FloatingBodyWithModels",
     kTFloatingModels,
     {{1, 0}, {3, 0}, {7, 0}, {20, 0xDD1DE}, {22, 0xDDD17}, {23, 0xDD90D}, {29, 0xDD1FA}, {37, 0xD9ED0},
      {38, 0xCD614}}},
    {"ButtonSequenceObject", kTButtonSequence, {{1, 0}, {5, 0}, {20, 0xDE6C8}, {22, 0xDE990}, {23, 0xDDE98}}},
    {"NullGameObject", kTNullObject, {{20, 0xE1D40}, {35, 0xE1B62}}},
    {"RewardPickup", kTReward, {{0, 0}, {1, 0}, {20, 0xE232A}, {22, 0xE2346}, {23, 0xE1D7B}}},
    {"TeleportPromptObject", kTTeleport, {{1, 0}, {20, 0xE58DF}, {22, 0xE5901}, {23, 0xE2BED}}},
    {"PeriodicHazardObject", kTPeriodic, {{1, 0}, {20, 0xE5A41}, {22, 0xE5A63}}},
    {"OneShotSoundObject", kTOneShot, {{1, 0}, {20, 0xE5A96}, {22, 0xE3521}}},
    {"DefinedPropObject", kTDefinedProp, {{20, 0xE5C0A}, {22, 0xE5B44}, {34, 0xE5B39}, {38, 0xE5B40}}},
    {"RefillPickup",
     kTRefill,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {15, 0}, {20, 0xE63A2}, {22, 0xE5D68}, {23, 0xE5F80}, {38, 0xCD614},
      {44, 0xE6166}}},
    {"OwnedMotionObject", kTOwnedMotion, {{4, 0}, {5, 0}, {34, 0xB2B50}}},
    {"NpcType12", kTNpcType12, {{20, 0xFE6D2}, {38, 0}}},
    {"SlotSpawnTarget", kTSpawnTarget, {{1, 0}}},
    {"DamageBox", kTDamageBox, {{1, 0}, {20, 0xFE710}, {22, 0xF7F2A}, {23, 0xF81BB}}},
    {"HoveringObject",
     kTHovering,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {20, 0xFE8D5}, {22, 0xF83EF}, {23, 0xF854A}, {25, 0xFE8F7}, {38, 0}}},
    {"LinkHubObject", kTLinkHub, {{1, 0}, {20, 0xFF2DE}, {22, 0xF92FC}, {23, 0xF9890}}},
};

class WorldTableSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    for (const WorldTableRow& row : kWorldTableRows) {
      testing_guest::PlantDeclaredEntries(row.table);
      dispatch::PlantVirtuals(row.table);
    }
    // The accessor of a member at +4 that the member classes share, with its own contract.
    Fake<Thiscall, uint32_t(uint32_t)>(0x104686, [](uint32_t self) { return self + 4; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kTSetPositionAt, [this](uint32_t self, uint32_t p) {
      calls.push_back("move " + std::to_string(self - object) + " " + std::to_string(memory::LoadF32(p)) + " " +
                      std::to_string(memory::LoadF32(p + 8)));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kTSetIndexedWord8At, [this](uint32_t self, uint32_t v) {
      calls.push_back("radius " + std::to_string(self - object) + " " + std::to_string(std::bit_cast<float>(v)));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kTSetIndexedShort4At, [this](uint32_t self, uint32_t v) {
      calls.push_back("heading " + std::to_string(self - object) + " " + std::to_string(v));
    });
    Fake<Thiscall, void(uint32_t)>(kTDestroyAt,
                                   [this](uint32_t self) { calls.push_back("destroy " + std::to_string(self - object)); });
    Fake<guest::Cdecl, void(uint32_t)>(kTFreeAt,
                                       [this](uint32_t a) { calls.push_back("free " + std::to_string(a - object)); });
  }
  // A record of the given table filled with distinct bytes after its table word.
  uint32_t Record(uint32_t table, uint32_t bytes = 832) {
    object = Alloc(bytes);
    for (uint32_t i = 4; i < bytes; ++i) memory::Store8(object + i, uint8_t(0x31 + 7 * i));
    memory::Store32(object, table);
    return object;
  }
  std::vector<uint8_t> Bytes(uint32_t bytes = 832) const {
    std::vector<uint8_t> v(bytes);
    EXPECT_TRUE(memory::CopyFromGuest(v.data(), object, bytes));
    return v;
  }
  static uint32_t SlotAt(uint32_t table, uint32_t n) { return memory::Load32(table + 4 * n); }

  uint32_t object = 0;
  std::vector<std::string> calls;
};

TEST_F(WorldTableSlotsTest, EachTableHoldsTheRoutinesItsClassGives) {
  for (const WorldTableRow& row : kWorldTableRows) {
    SCOPED_TRACE(row.name);
    std::map<uint32_t, uint32_t> declared = testing_guest::DeclaredSlots(row.table);
    EXPECT_EQ(declared, row.slots);
  }
}

// The game object's answers in the tables of the classes that keep them: the position's address
// (+56), the heading word (+4), the radius (+8), the height (+12) and the scale (+20).
TEST_F(WorldTableSlotsTest, TheGameObjectsAnswersComeFromTheRecord) {
  struct Case {
    uint32_t table;
    const char* position;
    const char* heading;  // nullptr: the class's code asks no heading through its table
    const char* radius;
    const char* scale;
    const char* height = nullptr;
  } const cases[] = {
      {kTMarker, "core::SlotPosition<kMarkerTable>", nullptr, nullptr, nullptr},
      {kTPickup, "core::SlotPosition<kPickupTable>", nullptr, "core::SlotRadius<kPickupTable>", nullptr},
      {kTCollectible, "core::SlotPosition<kCollectibleTable>", "core::SlotHeading<kCollectibleTable>",
       "core::SlotRadius<kCollectibleTable>", "core::SlotScale<kCollectibleTable>"},
      {kTReward, "core::SlotPosition<kRewardTable>", nullptr, nullptr, nullptr},
      {kTRefill, "core::SlotPosition<kRefillTable>", "core::SlotHeading<kRefillTable>",
       "core::SlotRadius<kRefillTable>", "core::SlotScale<kRefillTable>"},
      {kTWalker, "core::SlotPosition<kWtWalkerTable>", "core::SlotHeading<kWtWalkerTable>",
       "core::SlotRadius<kWtWalkerTable>", nullptr},
      {kTDamageableWalker, nullptr, "core::SlotHeading<kWtDamageableWalkerTable>", nullptr, nullptr},
      {kTDamageBox, "core::SlotPosition<kBoxTable>", nullptr, nullptr, nullptr},
      {kTHovering, "core::SlotPosition<kHoverTable>", "core::SlotHeading<kHoverTable>", nullptr, nullptr},
      {kTLinkHub, "core::SlotPosition<kLinkHubVtable>", nullptr, nullptr, nullptr},
      {kTFloatingBody, "core::SlotPosition<kBodyTable>", "core::SlotHeading<kBodyTable>", nullptr, nullptr,
       "core::SlotHeight<kBodyTable>"},
      {kTFloatingModels, "core::SlotPosition<kBodyModelsTable>", "core::SlotHeading<kBodyModelsTable>", nullptr,
       nullptr, "core::SlotHeight<kBodyModelsTable>"},
      {kTButtonSequence, "core::SlotPosition<kSequenceTable>", nullptr, "core::SlotRadius<kSequenceTable>",
       nullptr},
      {kTTeleport, "core::SlotPosition<kPromptTable>", nullptr, nullptr, nullptr},
      {kTPeriodic, "core::SlotPosition<kHazardTable>", nullptr, nullptr, nullptr},
      {kTOneShot, "core::SlotPosition<kSoundTable>", nullptr, nullptr, nullptr},
      {kTOwnedMotion, nullptr, nullptr, "core::SlotRadius<kOwnedMotionTable>", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.table);
    const uint32_t self = Record(k.table);
    memory::Store16(self + 4, 0x9AB4);
    memory::StoreF32(self + 8, 3.5f);
    memory::StoreF32(self + 12, 7.25f);
    memory::StoreF32(self + 20, 1.75f);
    const std::vector<uint8_t> before = Bytes();
    for (int run = 0; run < 2; ++run) {
      if (k.position) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(k.table, 1), self)), self + 56);
      if (k.heading) EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(SlotAt(k.table, 3), self)), 0x9AB4u);
      if (k.radius) EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(k.table, 5), self)), 3.5);
      if (k.scale) EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(k.table, 15), self)), 1.75);
      if (k.height) EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(k.table, 7), self)), 7.25);
    }
    for (const char* name : {k.position, k.heading, k.radius, k.scale, k.height})
      if (name) EXPECT_EQ(StandInLines(name), 1u) << name;
    EXPECT_EQ(Bytes(), before);
  }
  EXPECT_TRUE(calls.empty());
}

// The move goes through the game object's position setter with the point given; the heading and
// the owned-motion base's radius through the indexed setters; the marker's deleting destructor is the game object's.
TEST_F(WorldTableSlotsTest, TheSettersAndTheMarkersDestructorGoThroughTheGameObject) {
  const uint32_t to = Alloc(12);
  memory::StoreF32(to, 44.5f);
  memory::StoreF32(to + 8, -6.25f);
  for (uint32_t table : {kTPickup, kTCollectible, kTReward, kTRefill, kTWalker, kTHovering}) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(table, 0), Record(table), to);
    EXPECT_EQ(calls, (std::vector<std::string>{"move 0 44.500000 -6.250000"})) << std::hex << table;
  }
  // The heading setters keep the low 16 bits of the word given.
  for (uint32_t table : {kTCollectible, kTRefill, kTWalker, kTDamageableWalker, kTHovering}) {
    calls.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(SlotAt(table, 2), Record(table), int32_t(0x0001C350));
    Call<Thiscall, void(uint32_t, int32_t)>(SlotAt(table, 2), object, int32_t(-300));
    EXPECT_EQ(calls, (std::vector<std::string>{"heading 0 50000", "heading 0 65236"})) << std::hex << table;
  }
  EXPECT_EQ(StandInLines("TableSetHeadingWord<kCollectibleTable>"), 1u);
  calls.clear();
  Call<Thiscall, void(uint32_t, float)>(SlotAt(kTOwnedMotion, 4), Record(kTOwnedMotion), 2.75f);
  EXPECT_EQ(calls, (std::vector<std::string>{"radius 0 2.750000"}));
  EXPECT_EQ(StandInLines("core::SlotSetRadius<kOwnedMotionTable>"), 1u);

  calls.clear();
  const uint32_t marker = Record(kTMarker, 88);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(kTMarker, 20), marker, 0u)), marker);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(kTMarker, 20), marker, 1u)), marker);
  EXPECT_EQ(calls, (std::vector<std::string>{"destroy 0", "destroy 0", "free 0"}));
  EXPECT_EQ(StandInLines("TableGameObjectDelete<kMarkerTable>"), 1u);
}

// The members the records hold at fixed offsets.
TEST_F(WorldTableSlotsTest, MembersAreAtTheirOffsets) {
  struct Case {
    uint32_t table, slot, offset;
    const char* name;
  } const cases[] = {
      {kTWalkerController, 8, 360, "WalkerControllerGoalStandIn"},
      {kTDamageableWalker, 35, 88, "DamageableWalkerControllerStandIn"},
      {kTExpendable, 40, 88, "ExpendableHitPointsStandIn"},
      {kTNpcType12, 38, 88, "NpcType12RenderPartStandIn"},
      {kTHovering, 38, 88, "HoveringRenderPartStandIn"},
  };
  for (const Case& k : cases) {
    const uint32_t self = Record(k.table);
    const std::vector<uint8_t> before = Bytes();
    for (int run = 0; run < 2; ++run)
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(k.table, k.slot), self)), self + k.offset) << k.name;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
    EXPECT_EQ(Bytes(), before) << k.name;
  }
}

// The return-home member answers its flag byte; the pickup base refuses every item; the notices
// (the walker's blocked step, the spawn target's) change nothing.
TEST_F(WorldTableSlotsTest, FlagsRefusalsAndNoticesAnswerNothingDone) {
  const uint32_t home = Record(kTResetFlag, 8);
  for (uint8_t flag : {uint8_t(0x01), uint8_t(0x00), uint8_t(0xA7)}) {
    memory::Store8(home + 4, flag);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(kTResetFlag, 11), home)), flag);
  }

  const uint32_t hero = Alloc(64);
  const uint32_t pickup = Record(kTPickup);
  std::vector<uint8_t> before = Bytes();
  c.eax = 0xA5A5A5A5;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(SlotAt(kTPickup, 44), pickup, hero)), 0u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(SlotAt(kTPickup, 44), pickup, hero)), 0u);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(StandInLines("PickupCollectStandIn"), 1u);

  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotAt(kTWalker, 25), Record(kTWalker), 1u, 0u);
  before = Bytes();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotAt(kTWalker, 25), object, 4u, 0u);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(StandInLines("TableIgnoreNotice<kWtWalkerTable>"), 1u);

  // The animation record's two notices with 2 are its own flag setter and clear: the walk state
  // (0x2) in place of the exclusive state, then back to state 0x1; the other flags stay.
  const uint32_t record = Record(kTAnimState, 16);
  memory::Store32(record + 8, 0x00400001u);
  before = Bytes(16);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotAt(kTAnimState, 6), record, hero, 2u);
  EXPECT_EQ(memory::Load32(record + 8), 0x00400002u);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotAt(kTAnimState, 7), record, hero, 2u);
  EXPECT_EQ(Bytes(16), before);

  const uint32_t target = Record(kTSpawnTarget, 20);
  before = Bytes(20);
  Call<Thiscall, void(uint32_t)>(SlotAt(kTSpawnTarget, 1), target);
  EXPECT_EQ(Bytes(20), before);
  EXPECT_EQ(StandInLines("SlotSpawnTargetLinkedStandIn"), 1u);
  EXPECT_TRUE(calls.empty());
}

// The animation may be chosen while none of the held flags 0x8, 0x10 and 0x20 is set, whatever
// the exclusive state and the flag 0x400000.
TEST_F(WorldTableSlotsTest, TheAnimationMayBeChosenWhileNothingIsHeld) {
  const uint32_t record = Record(kTAnimState, 16);
  struct Case {
    uint32_t flags;
    uint8_t answer;
  } const cases[] = {{0x1, 1}, {0x2 | 0x400000, 1}, {0x247, 1}, {0x8 | 0x2, 0}, {0x10, 0}, {0x20 | 0x1, 0}};
  for (const Case& k : cases) {
    memory::Store32(record + 8, k.flags);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(kTAnimState, 10), record)), k.answer) << std::hex << k.flags;
    EXPECT_EQ(memory::Load32(record + 8), k.flags);
  }
}

}  // namespace
}  // namespace world
