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

// The default state's table holds the carry-ending operations: its AllowsChangeTo refuses the hit
// reaction (2) and state 18 and allows the others, the first and the last included; its Enter
// takes the game tick into the state's word +8 and its Exit clears the flag byte +16 and, with
// empty hands, the hero's animation-track words and the two hero words the carry uses.
TEST_F(HeroStateTablesTest, TheDefaultStatesSlotsAreTheCarryEndingOperations) {
  const uint32_t table = core::kHeroStates[0].vtable;
  testing_guest::PlantDeclaredEntries(table);
  dispatch::PlantVirtuals(table);
  const uint32_t state = Alloc(20), hero = Alloc(2048);
  memory::FillGuest(state, 0xA5, 20);
  memory::Store32(state, table);
  memory::Store32(state + 4, hero);
  memory::FillGuest(hero, 0x3C, 2048);
  memory::Store32(hero + 872, 0);          // player 0, whose hero index below is not 2
  memory::Store32(hero + 1884, 0);         // empty hands
  memory::Store32(hero + 1892, 0xFFFFFFFF);  // no carry mode requested
  memory::Store32(0x44A820, 1);
  memory::Store32(0x2AFD58, 4321);
  const auto slot = [](uint32_t n) { return memory::Load32(table + 4 * n); };
  for (int32_t s = 0; s <= 18; ++s)
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(slot(kStateAllowsSlot), state, s) & 0xFF),
              (s == 2 || s == 18) ? 0u : 1u)
        << s;
  Call<Thiscall, void(uint32_t)>(slot(kStateEnterSlot), state);
  EXPECT_EQ(memory::Load32(state + 8), 4321u);
  EXPECT_EQ(memory::Load8(state + 16), 0xA5);
  Call<Thiscall, void(uint32_t)>(slot(kStateExitSlot), state);
  EXPECT_EQ(memory::Load8(state + 16), 0);
  EXPECT_EQ(memory::Load32(state + 12), 0xA5A5A5A5u);
  for (uint32_t track = 1; track <= 3; ++track)
    for (uint32_t word = 8; word <= 24; word += 4) EXPECT_EQ(memory::Load32(hero + 172 + 32 * track + word), 0u);
  EXPECT_EQ(memory::Load32(hero + 2036), 0u);
  EXPECT_EQ(memory::Load32(hero + 892), 0u);
  EXPECT_EQ(memory::Load32(hero + 1892), 0xFFFFFFFFu);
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

// The AI controller's table: its own routines in every slot its callers reach.
TEST_F(HeroStateStandInsTest, TheControllersSlotsAreItsOwnRoutines) {
  std::map<uint32_t, uint32_t> entries;
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == 0x1BD404) entries[s.slot] = s.entry;
  EXPECT_EQ(entries, (std::map<uint32_t, uint32_t>{{0, 0x9170B},
                                                   {1, 0x92384},
                                                   {2, 0x8F7EA},
                                                   {3, 0x8F93E},
                                                   {4, 0x90716},
                                                   {5, 0x8F76E},
                                                   {6, 0x91DE2},
                                                   {7, 0x8FCB3},
                                                   {8, 0x90414},
                                                   {9, 0x90427},
                                                   {12, 0x90485},
                                                   {13, 0x904E3},
                                                   {14, 0x90559}}));
  for (const guest::StandInRecord* r : guest::StandIns()) EXPECT_NE(r->address, 0x1BD404u) << r->name;
}

}  // namespace
}  // namespace hero
