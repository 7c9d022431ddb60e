// The members' tables name the routines known to sit in their classes' slots: the
// target member's reset, step, offer, has-a-target test, point and pool setters (its slot 4
// stands in); the parts' frame step and deleting destructor (the typed parts' own ones in the
// same slots), hit entry and accessors; the deleting destructors at slot 20 and the compact
// object's update and draw; the holder's animated part; the character's per-step update and
// attach operation.
// The typed parts' two accessors that stand in answer from the parts' layout.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry (0: a stand-in, bound without one)
};

const std::map<uint32_t, uint32_t> PartsEntries(uint32_t step, uint32_t destructor) {
  return {{1, step},     {2, 0x104EE2},  {6, 0x105062}, {7, 0x104686},    {8, 0x105069},
          {9, 0x10507F}, {10, 0x105086}, {11, 0},       {12, 0x10508D}, {13, destructor}};
}

const Table kTables[] = {
    {"MemberF",
     0x1C7A8C,
     {{0, 0x10451D}, {1, 0x108FCD}, {2, 0x104572}, {3, 0x10464A}, {4, 0x104668}, {6, 0x10468A}, {9, 0x10471D}}},
    {"CharacterParts", 0x1C7B10, PartsEntries(0x1077E9, 0x109547)},
    {"TypedCharacterParts", 0x1C8114, PartsEntries(0x10AF54, 0x10CC04)},
    {"GroupObject", 0x1C7B8C, {{20, 0x10957F}}},
    {"CompactWorldObject",
     0x1C7E64,
     {{1, 0}, {3, 0}, {4, 0}, {5, 0}, {13, 0}, {20, 0x109802}, {22, 0x10981E}, {23, 0x109633}, {38, 0}, {40, 0},
      {41, 0}}},
    {"Character",
     0x1C7C44,
     {{0, 0},
      {1, 0},
      {2, 0},
      {3, 0},
      {4, 0},
      {5, 0},
      {6, 0},
      {7, 0},
      {8, 0},
      {9, 0},
      {10, 0},
      {12, 0},
      {14, 0},
      {15, 0},
      {19, 0},
      {20, 0x10959B},
      {22, 0x1089A4},
      {23, 0},
      {24, 0},
      {25, 0x1095B7},
      {29, 0x108A5F},
      {30, 0},
      {33, 0},
      {34, 0x10891A},
      {35, 0},
      {36, 0x108921},
      {37, 0x108928},
      {38, 0x108936},
      {39, 0x10892F},
      {40, 0x10893D},
      {41, 0x108944}}},
    {"PresenceComponent", 0x1C80BC, {{20, 0x10AEFA}}},
    {"AnimatedPartHolder", 0x1C79B8, {{7, 0x1050BD}}},
};

class MemberTablesSlotsTest : public testing_guest::StandInTest {};

TEST_F(MemberTablesSlotsTest, EachTableNamesItsClassesRoutines) {
  for (const Table& k : kTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

// The typed parts' route member is answered as the parts' is: at +344; the answer logs once as the
// parts'. The animated part (slot 7, at +4) is the shared accessor of a member at +4.
TEST_F(MemberTablesSlotsTest, TheTypedPartsAnswerThePartsMembersAsThePartsDo) {
  constexpr uint32_t kTyped = 0x1C8114, kBytes = 728;
  testing_guest::PlantDeclaredEntries(kTyped);
  dispatch::PlantVirtuals(kTyped);
  const uint32_t parts = Alloc(kBytes);
  memory::Store32(parts, kTyped);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(parts + i, uint8_t(i * 5 + 3));
  for (uint32_t slot : {7u, 11u}) {
    const uint32_t at = memory::Load32(kTyped + 4 * slot);
    const uint32_t offset = slot == 7 ? 4 : 344;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at, parts)), parts + offset) << slot;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at, parts)), parts + offset) << slot;
  }
  EXPECT_EQ(StandInLines("CharacterPartsRouteStandIn"), 1u);
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(parts + i), uint8_t(i * 5 + 3)) << i;
}

// The target member's slot 4 takes one word (the AI controller's 0, after the reset and when a
// route is given up): the target object's setter, which empties the target handle and clears the
// point flag (+20) and the target code (+21).
TEST_F(MemberTablesSlotsTest, TheTargetMembersWordSlotSetsItsTargetObject) {
  constexpr uint32_t kMemberF = 0x1C7A8C, kBytes = 36;
  testing_guest::PlantDeclaredEntries(kMemberF);
  Call<guest::Cdecl, void()>(0x527FE);  // the link-node pool
  const uint32_t member = Alloc(kBytes), object = Alloc(88);
  memory::Store32(member, kMemberF);
  for (uint32_t i = 8; i < kBytes; ++i) memory::Store8(member + i, uint8_t(i * 11 + 5));
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(0xD0246, member + 4, object);
  const uint32_t at = memory::Load32(kMemberF + 4 * 4);
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(at, member, 0);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(member + 4), 0u);
  EXPECT_EQ(memory::Load8(member + 20), 0);
  EXPECT_EQ(memory::Load8(member + 21), 0);
  EXPECT_EQ(memory::Load8(member + 22), uint8_t(22 * 11 + 5));
  EXPECT_EQ(memory::Load32(member), kMemberF);
}

// The compact object's own routines ask it for its position, heading and radius (the game
// object's +56, +4 and +8), its render part (+88), value pair (+172) and component list (+184),
// and size it through the game object's indexed setter; the surface kind is kept nowhere.
TEST_F(MemberTablesSlotsTest, TheCompactObjectAnswersFromItsRecord) {
  constexpr uint32_t kCompact = 0x1C7E64, kBytes = 200, kSetIndexedWord8At = 0x5A1CB;
  dispatch::PlantVirtuals(kCompact);
  const uint32_t object = Alloc(kBytes);
  memory::Store32(object, kCompact);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(object + i, uint8_t(i * 7 + 9));
  memory::Store16(object + 4, 0xB6C1);
  memory::StoreF32(object + 8, 5.75f);
  std::vector<uint8_t> before(kBytes - 4);
  for (uint32_t i = 4; i < kBytes; ++i) before[i - 4] = memory::Load8(object + i);
  std::vector<std::pair<uint32_t, float>> sized;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetIndexedWord8At, [&](uint32_t self, uint32_t v) {
    sized.emplace_back(self, std::bit_cast<float>(v));
  });
  const auto at = [&](uint32_t slot) { return memory::Load32(kCompact + 4 * slot); };
  struct Member {
    uint32_t slot, offset;
    const char* name;
  } const members[] = {{1, 56, "core::SlotPosition<kCompactTable>"},
                       {38, 88, "CompactRenderPartStandIn"},
                       {40, 172, "CompactValuePairStandIn"},
                       {41, 184, "CompactComponentsStandIn"}};
  for (int twice = 0; twice < 2; ++twice) {
    for (const Member& m : members)
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at(m.slot), object)), object + m.offset) << m.slot;
    EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(at(3), object)), 0xB6C1u);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(5), object)), 5.75);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at(13), object)), 0u);
  }
  for (const Member& m : members) EXPECT_EQ(StandInLines(m.name), 1u) << m.name;
  for (const char* name : {"core::SlotHeading<kCompactTable>", "core::SlotRadius<kCompactTable>",
                           "CompactSurfaceKindStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(object + i), before[i - 4]) << i;

  Call<Thiscall, void(uint32_t, float)>(at(4), object, 2.5f);
  EXPECT_EQ(sized, (std::vector<std::pair<uint32_t, float>>{{object, 2.5f}}));
  EXPECT_EQ(StandInLines("core::SlotSetRadius<kCompactTable>"), 1u);
}

// The character's own routines ask it for its position (the game object's +56), radius (+8) and
// parts (+88), move it through the game object's own move with the point given and turn it
// through the game object's indexed heading setter with the low 16 bits.
TEST_F(MemberTablesSlotsTest, TheCharacterAnswersFromItsRecordAndTurnsThroughTheBase) {
  constexpr uint32_t kCharacter = 0x1C7C44, kBytes = 1144, kSetIndexedShort4At = 0x5A186, kSetPositionAt = 0x5D8CE;
  dispatch::PlantVirtuals(kCharacter);
  const uint32_t object = Alloc(kBytes);
  memory::Store32(object, kCharacter);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(object + i, uint8_t(i * 3 + 17));
  std::vector<std::pair<uint32_t, uint32_t>> turned;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetIndexedShort4At,
                                           [&](uint32_t self, uint32_t v) { turned.emplace_back(self, v); });
  const auto at = [&](uint32_t slot) { return memory::Load32(kCharacter + 4 * slot); };
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at(1), object)), object + 56);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at(35), object)), object + 88);
  }
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 3 + 17)) << i;
  memory::StoreF32(object + 8, 4.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(5), object)), 4.5);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(5), object)), 4.5);
  std::vector<std::pair<uint32_t, float>> moved;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetPositionAt, [&](uint32_t self, uint32_t p) {
    moved.emplace_back(self, memory::LoadF32(p) + memory::LoadF32(p + 4) * 100 + memory::LoadF32(p + 8) * 10000);
  });
  const uint32_t to = Alloc(12);
  memory::StoreF32(to, 3.0f);
  memory::StoreF32(to + 4, 2.0f);
  memory::StoreF32(to + 8, 1.0f);
  Call<Thiscall, void(uint32_t, uint32_t)>(at(0), object, to);
  EXPECT_EQ(moved, (std::vector<std::pair<uint32_t, float>>{{object, 10203.0f}}));
  Call<Thiscall, void(uint32_t, uint32_t)>(at(2), object, 0x0003A2F1u);
  EXPECT_EQ(turned, (std::vector<std::pair<uint32_t, uint32_t>>{{object, 0xA2F1u}}));
  for (const char* name : {"core::SlotPosition<kCharacterTable>", "CharacterPartsStandIn",
                           "core::SlotSetHeading<kCharacterTable>", "core::SlotRadius<kCharacterTable>",
                           "core::SlotMoveTo<kCharacterTable>"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

// The game object's queries every character answers from its record (the heading +4, the height
// +12, the scale +20), the radius setter through the game object's indexed setter, the drawing that
// draws nothing, and the blocker mask, contact test and reaction value that answer 0 (blocks
// nothing, the pair may collide, a reaction hit turns the character), each in the whole of eax; the
// definition's setters keep its integers and impact kind nowhere and its scale at +20; the height
// setter keeps what slot 7 answers; the notice around a point and a script's operation change nothing.
TEST_F(MemberTablesSlotsTest, TheCharactersBaseQueriesAnswerFromItsRecordAndTheTestsAnswerNone) {
  constexpr uint32_t kCharacter = 0x1C7C44, kBytes = 1144, kSetIndexedWord8At = 0x5A1CB;
  dispatch::PlantVirtuals(kCharacter);
  const uint32_t object = Alloc(kBytes), other = Alloc(kBytes);
  memory::Store32(object, kCharacter);
  for (uint32_t i = 4; i < kBytes; ++i) memory::Store8(object + i, uint8_t(i * 11 + 5));
  memory::Store16(object + 4, 0xC3D1);
  memory::StoreF32(object + 12, 6.5f);
  memory::StoreF32(object + 20, 1.375f);
  memory::FillGuest(other, 0x4E, kBytes);
  std::vector<uint8_t> before(kBytes - 4);
  for (uint32_t i = 4; i < kBytes; ++i) before[i - 4] = memory::Load8(object + i);
  std::vector<std::pair<uint32_t, float>> sized;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSetIndexedWord8At, [&](uint32_t self, uint32_t v) {
    sized.emplace_back(self, std::bit_cast<float>(v));
  });
  const auto at = [&](uint32_t slot) { return memory::Load32(kCharacter + 4 * slot); };
  const uint32_t esp = c.esp;
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(at(3), object)), 0xC3D1u);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(7), object)), 6.5);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(15), object)), 1.375);
    for (uint32_t slot : {9u, 19u}) {
      c.eax = 0xA5A5A5A5;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(at(slot), object)), 0u) << slot;
    }
    c.eax = 0xA5A5A5A5;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(at(24), object, other)), 0u);
    Call<Thiscall, void(uint32_t)>(at(23), object);
  }
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(object + i), before[i - 4]) << i;
  for (uint32_t i = 0; i < kBytes; ++i) ASSERT_EQ(memory::Load8(other + i), 0x4E) << i;
  EXPECT_TRUE(sized.empty());
  // The definition's integers and impact kind are kept nowhere; its scale is what slot 15 answers.
  for (uint32_t slot : {8u, 10u, 12u}) Call<Thiscall, void(uint32_t, int32_t)>(at(slot), object, int32_t(0x51A7 + slot));
  Call<Thiscall, void(uint32_t, uint32_t, float, float, float, float, uint32_t)>(at(30), object, 0x2Cu, 3.5f, 1.25f,
                                                                                -2.5f, 6.75f, other);
  Call<Thiscall, void(uint32_t, uint32_t)>(at(33), object, 0x6B3Fu);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < kBytes; ++i) ASSERT_EQ(memory::Load8(object + i), before[i - 4]) << i;
  Call<Thiscall, void(uint32_t, float)>(at(14), object, 0.625f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(15), object)), 0.625);
  EXPECT_EQ(memory::LoadF32(object + 12), 6.5f);
  Call<Thiscall, void(uint32_t, float)>(at(6), object, 8.75f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(at(7), object)), 8.75);
  EXPECT_EQ(memory::LoadF32(object + 20), 0.625f);
  EXPECT_EQ(c.esp, esp);
  Call<Thiscall, void(uint32_t, float)>(at(4), object, 3.25f);
  EXPECT_EQ(sized, (std::vector<std::pair<uint32_t, float>>{{object, 3.25f}}));
  for (const char* name : {"core::SlotHeading<kCharacterTable>", "core::SlotHeight<kCharacterTable>",
                           "core::SlotScale<kCharacterTable>", "CharacterReactionValueStandIn",
                           "core::SlotBlockerMask<kCharacterTable>", "CharacterContactTestStandIn",
                           "core::SlotDraw<kCharacterTable>", "core::SlotSetRadius<kCharacterTable>",
                           "core::SlotDefinitionValue8<kCharacterTable>", "core::SlotSetImpactKind<kCharacterTable>",
                           "core::SlotDefinitionValue12<kCharacterTable>", "core::SlotSetScale<kCharacterTable>",
                           "core::SlotSetHeight<kCharacterTable>", "core::SlotAreaNotice<kCharacterTable>",
                           "core::SlotScriptOperation<kCharacterTable>"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace members
