// The state classes' common slot 3: the state object keeps its hero at +4, in every state table,
// in the AI controller's and in their base's; and the five slots the state machine calls, each
// the state's own routine or a stand-in that changes nothing and allows every change.
#include <cstdint>
#include <map>
#include <string>

#include "gtest/gtest.h"
#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "host/testing/stand_in_testing.h"
#include "title/core/hero_copy.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"

namespace hero {
namespace {

using guest::Thiscall;

class HeroStateTablesTest : public testing_guest::GuestTest {};

TEST_F(HeroStateTablesTest, SlotThreeOfEveryStateTableBindsTheStateToItsHero) {
  const uint32_t tables[] = {core::kHeroStates[0].vtable, core::kHeroStates[10].vtable, core::kHeroStates[18].vtable,
                             kAiDefaultStateVtable, kAiKnockbackStateVtable, kAiStateBaseVtable};
  uint32_t hero = 0x51000;
  for (const uint32_t table : tables) {
    EXPECT_GE(dispatch::PlantVirtuals(table), 1u);
    const uint32_t state = Alloc(16);
    memory::FillGuest(state, 0xA5, 16);
    memory::Store32(state, table);
    hero += 0x100;
    Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(table + 4 * kStateBindSlot), state, hero);
    EXPECT_EQ(memory::Load32(state + 4), hero) << std::hex << table;
    EXPECT_EQ(memory::Load32(state), table);
    EXPECT_EQ(memory::Load32(state + 8), 0xA5A5A5A5u);
  }
}

// The default state's Enter and Exit change nothing in the state or its hero, and its
// AllowsChangeTo allows every state, the first and the last included.
TEST_F(HeroStateTablesTest, TheDefaultStatesOperationsChangeNothingAndAllowEveryState) {
  const uint32_t table = core::kHeroStates[0].vtable;
  dispatch::PlantVirtuals(table);
  const uint32_t state = Alloc(20), hero = Alloc(2048);
  memory::FillGuest(state, 0xA5, 20);
  memory::Store32(state, table);
  memory::Store32(state + 4, hero);
  memory::FillGuest(hero, 0x3C, 2048);
  Call<Thiscall, void(uint32_t)>(memory::Load32(table + 4 * kStateEnterSlot), state);
  Call<Thiscall, void(uint32_t)>(memory::Load32(table + 4 * kStateExitSlot), state);
  for (uint32_t i = 8; i < 20; ++i) EXPECT_EQ(memory::Load8(state + i), 0xA5) << i;
  for (uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(memory::Load8(hero + i), 0x3C) << i;
  for (int32_t s = 0; s <= 18; ++s)
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(memory::Load32(table + 4 * kStateAllowsSlot), state, s)), 1)
        << s;
}

// The AI controller's slots the characters' attacks reach do nothing: the controller, the
// direction handed to the pushes and the stack are as they were, the test answers 0, and each
// logs its first run.
using HeroAiControllerSlotsTest = testing_guest::StandInTest;

TEST_F(HeroAiControllerSlotsTest, TheAttacksNoticesAndPushesDoNothing) {
  dispatch::PlantVirtuals(kAiControllerVtable);
  const uint32_t controller = Alloc(500), direction = Alloc(12);
  for (uint32_t i = 4; i < 500; ++i) memory::Store8(controller + i, uint8_t(i * 3 + 7));
  memory::Store32(controller, kAiControllerVtable);
  memory::StoreF32(direction, 0.6f);
  memory::StoreF32(direction + 4, -0.8f);
  memory::StoreF32(direction + 8, 2.5f);
  const auto slot = [](uint32_t n) { return memory::Load32(kAiControllerVtable + 4 * n); };
  const uint32_t esp = c.esp;
  for (int twice = 0; twice < 2; ++twice) {
    Call<Thiscall, void(uint32_t)>(slot(6), controller);
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(8), controller, 0);
    Call<Thiscall, void(uint32_t, uint32_t, float)>(slot(9), controller, direction, 1.5f);
    Call<Thiscall, void(uint32_t, uint32_t, float)>(slot(12), controller, direction, 3.25f);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(slot(14), controller)), 0u);
  }
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < 500; ++i) ASSERT_EQ(memory::Load8(controller + i), uint8_t(i * 3 + 7)) << i;
  EXPECT_EQ(memory::LoadF32(direction), 0.6f);
  EXPECT_EQ(memory::LoadF32(direction + 4), -0.8f);
  EXPECT_EQ(memory::LoadF32(direction + 8), 2.5f);
  for (const char* name : {"AiControllerNoticeStandIn", "AiControllerWordStandIn", "AiControllerSecondPushStandIn",
                           "AiControllerPushStandIn", "AiControllerTestStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}


// The state tables whose own routines are not all known: Enter, Exit, Update and AllowsChangeTo
// by slot, the entry of the state's own routine, or 0 where the slot stands in.
struct StateTableSlots {
  const char* name;
  const char* stem;  // the template argument the stand-ins are named with
  uint32_t table;
  uint32_t entries[5];  // slots 0 to 4; slot 3 is the common owner binding
};

const StateTableSlots kStandingInTables[] = {
    {"HitReactionState", "kHitReactionTable", 0x1B9DAC, {0x89E4A, 0, 0x89F5F, 0, 0}},
    {"KnockdownState", "kKnockdownTable", 0x1B9DC4, {0x8C496, 0, 0x8C248, 0, 0x8C2C9}},
    {"GetUpState", "kGetUpTable", 0x1B9DF4, {0x89D73, 0, 0x89E21, 0, 0}},
    {"JumpState", "kJumpTable", 0x1B9E0C, {0x8ABA0, 0x8A799, 0x8B667, 0, 0}},
    {"HoverState", "kHoverTable", 0x1B9E24, {0x89037, 0x891A0, 0x89610, 0, 0}},
    {"HoverPoseState", "kHoverPoseTable", 0x1B9E3C, {0x89BAF, 0x89D28, 0x89BEB, 0, 0}},
    {"DiveState", "kDiveTable", 0x1B9E54, {0x889EE, 0x88C67, 0x88CDD, 0, 0}},
    {"DefeatedState", "kDefeatedTable", 0x1B9E84, {0x886B7, 0x88913, 0x8892F, 0, 0}},
    {"GrabState", "kGrabTable", 0x1B9CE4, {0, 0, 0x8E2DE, 0, 0}},
    {"state 16", "kState16Table", 0x1B9EB4, {0, 0, 0, 0, 0}},
    {"state 18", "kState18Table", 0x1B9EE4, {0, 0, 0, 0, 0}},
    {"AiAttackState", "kAiAttackStateVtable", 0x1BD3C4, {0x92799, 0x92659, 0x9283F, 0, 0}},
    {"AiKnockbackState", "kAiKnockbackStateVtable", 0x1BD3E0, {0x928D8, 0x928F1, 0x928FF, 0, 0}},
};

class HeroStateStandInsTest : public testing_guest::StandInTest {};

TEST_F(HeroStateStandInsTest, EveryStateTableDeclaresTheFiveSlotsTheStateMachineCalls) {
  const std::vector<contracts::ImageSlot> slots = contracts::ImageSlots();
  for (const StateTableSlots& k : kStandingInTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries;
    for (const contracts::ImageSlot& s : slots)
      if (s.vtable == k.table) entries[s.slot] = s.entry;
    const std::map<uint32_t, uint32_t> expected = {
        {0, k.entries[0]}, {1, k.entries[1]}, {2, k.entries[2]}, {3, 0}, {4, k.entries[4]}};
    EXPECT_EQ(entries, expected);
  }
}

// Reached through each table: the stand-ins keep the state record and its hero as they are,
// allow every state number (the first, the last and the previous-state request -2 included), and
// each logs once however often it runs.
TEST_F(HeroStateStandInsTest, TheStandInsChangeNothingAllowEveryStateAndLogOnce) {
  const uint32_t state = Alloc(64), hero = Alloc(2048), pad = Alloc(56);
  memory::FillGuest(hero, 0x3C, 2048);
  memory::FillGuest(pad, 0x6B, 56);
  for (const StateTableSlots& k : kStandingInTables) {
    SCOPED_TRACE(k.name);
    dispatch::PlantVirtuals(k.table);
    memory::FillGuest(state, 0xA5, 64);
    memory::Store32(state, k.table);
    memory::Store32(state + 4, hero);
    const std::string stem = std::string("<") + k.stem + ">";
    const uint32_t esp = c.esp;
    for (int round = 0; round < 2; ++round) {
      if (k.entries[kStateEnterSlot] == 0)
        Call<Thiscall, void(uint32_t)>(memory::Load32(k.table + 4 * kStateEnterSlot), state);
      if (k.entries[kStateExitSlot] == 0)
        Call<Thiscall, void(uint32_t)>(memory::Load32(k.table + 4 * kStateExitSlot), state);
      if (k.entries[kStateUpdateSlot] == 0)
        Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(k.table + 4 * kStateUpdateSlot), state, pad);
      if (k.entries[kStateAllowsSlot] == 0)
        for (const int32_t s : {0, 1, 2, 6, 12, 15, 18, -2})
          EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(memory::Load32(k.table + 4 * kStateAllowsSlot),
                                                                 state, s) &
                     0xFF),
                    1u)
              << s;
      EXPECT_EQ(c.esp, esp);
    }
    EXPECT_EQ(memory::Load32(state), k.table);
    EXPECT_EQ(memory::Load32(state + 4), hero);
    for (uint32_t i = 8; i < 64; ++i) ASSERT_EQ(memory::Load8(state + i), 0xA5) << i;
    const char* kinds[] = {"StateEnterStandIn", "StateExitStandIn", "StateUpdateStandIn", nullptr,
                           "StateAllowsStandIn"};
    for (uint32_t slot = 0; slot < 5; ++slot)
      if (kinds[slot]) EXPECT_EQ(StandInLines(kinds[slot] + stem), k.entries[slot] == 0 ? 1u : 0u) << slot;
  }
  for (uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(memory::Load8(hero + i), 0x3C) << i;
  for (uint32_t i = 0; i < 56; ++i) ASSERT_EQ(memory::Load8(pad + i), 0x6B) << i;
}

// The AI controller's table: its own routines where they are given, and the contact and the
// object the hero hands it standing in: they keep the controller and what
// they are handed as they are, pop their arguments and log once each.
TEST_F(HeroStateStandInsTest, TheControllersUnknownSlotsKeepEverythingAndLogOnce) {
  std::map<uint32_t, uint32_t> entries;
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == 0x1BD404) entries[s.slot] = s.entry;
  EXPECT_EQ(entries, (std::map<uint32_t, uint32_t>{{0, 0x9170B},
                                                   {1, 0x92384},
                                                   {2, 0x8F7EA},
                                                   {3, 0},
                                                   {4, 0x90716},
                                                   {5, 0x8F76E},
                                                   {6, 0},
                                                   {7, 0x8FCB3},
                                                   {8, 0},
                                                   {9, 0},
                                                   {12, 0},
                                                   {13, 0},
                                                   {14, 0}}));
  dispatch::PlantVirtuals(0x1BD404);
  const uint32_t controller = Alloc(512), other = Alloc(64);
  memory::FillGuest(controller, 0x4C, 512);
  memory::Store32(controller, 0x1BD404);
  memory::FillGuest(other, 0x71, 64);
  const auto slot = [](uint32_t n) { return memory::Load32(0x1BD404 + 4 * n); };
  const uint32_t esp = c.esp;
  for (int run = 0; run < 2; ++run) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(slot(3), controller, 0x30u, other);
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(13), controller, other);
    EXPECT_EQ(c.esp, esp);
  }
  EXPECT_EQ(memory::Load32(controller), 0x1BD404u);
  for (uint32_t i = 4; i < 512; ++i) ASSERT_EQ(memory::Load8(controller + i), 0x4C) << i;
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(memory::Load8(other + i), 0x71) << i;
  for (const char* name : {"AiControllerContactStandIn", "AiControllerObjectStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace hero
