/*
 * Exercises the text, lookup, found-list and player commands, together with the value and group
 * commands, by calling them at their guest addresses. Fakes replace the guest routines underneath,
 * so a test can choose what they return and log how they were called. Game state is planted
 * directly in guest memory where the commands read it. Order matters inside a test: the found
 * list, its index and the planted words carry over from one Command call to the next.
 */
#include <strings.h>

#include <cstring>

#include "title/script/entries.h"
#include "title/world/object_commands.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::SpatialTest;

using ObjectCommandsTest = world_testing::CommandTest;

TEST_F(ObjectCommandsTest, PlayerAliasesWinOverNames) {
  PlantString(0x1C1BE8, "Player1");
  PlantString(0x1C1BE0, "Hero");
  PlantString(0x1C1BD8, "Player2");
  const uint32_t one = Placed(1, 1, 1), two = Placed(2, 2, 2), named = Placed(3, 3, 3);
  memory::Store32(0x44A820 + 108, one);
  memory::Store32(0x44A820 + 184 + 108, two);
  std::vector<std::string> asked;
  // The fake search logs each name it gets, which is how the test can tell that an alias was
  // answered without searching.
  Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [&](uint32_t n) {
    asked.push_back(memory::ReadGuestCString(n, 64));
    return asked.back() == "crate" ? named : asked.back() == "ghost" ? kNullGameObject : 0u;
  });
  EXPECT_EQ(Command(0xD113A, AllocString("PLAYER1")), one);
  EXPECT_EQ(Command(0xD113A, AllocString("hero")), one);
  EXPECT_EQ(Command(0xD113A, AllocString("player2")), two);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Command(0xD113A, AllocString("crate")), named);
  EXPECT_EQ(Command(0xD113A, AllocString("ghost")), 0u);
  EXPECT_EQ(Command(0xD11F9, 1), two);
  EXPECT_EQ(Command(0xD11F9, 2), 0u);
  memory::Store32(0x44A820 + 108, kNullGameObject);
  EXPECT_EQ(Command(0xD11F9, 0), 0u);
}

TEST_F(ObjectCommandsTest, GameStateIndicesAreReplacedAndValuesClamped) {
  // Words of 100 and up would come back as 15, so a read of the wrong word shows up unless it hits
  // a planted one.
  for (uint32_t i = 0; i < 24; ++i) memory::Store32(0x2ADD58 + 4 * i, 100 + i);
  memory::Store32(0x2ADD58, 7);
  EXPECT_EQ(Command(0xD10E8, 3, 0, 0), 7u);
  EXPECT_EQ(memory::Load32(block + 4), 0u);
  // (2 * 2 + 1) * 4 + 3 = 23 is the table's last word, and 14 is the highest value that passes
  // unchanged.
  memory::Store32(0x2ADD58 + 4 * 23, 14);
  EXPECT_EQ(Command(0xD10E8, 2, 1, 3), 14u);
  memory::Store32(0x2ADD58 + 4 * 23, 15);
  EXPECT_EQ(Command(0xD10E8, 2, 1, 3), 15u);
  memory::Store32(0x2ADD58 + 4 * 23, uint32_t(-1));
  EXPECT_EQ(Command(0xD10E8, 2, 1, 3), 15u);
  memory::Store32(0x2ADD58 + 4 * 4, 9);  // [0][1][0]
  // 2 and 4 are each one over their limits, so the indices fall back to (0, 0, 0) and give 7, not
  // the 9 at word 4.
  EXPECT_EQ(Command(0xD10E8, 0, 2, 4), 7u);
  EXPECT_EQ(memory::Load32(block + 8), 0u);
  EXPECT_EQ(memory::Load32(block + 12), 0u);
  EXPECT_EQ(Command(0xD10E8, 0, 1, 0), 9u);
}

TEST_F(ObjectCommandsTest, FoundListGivesNinetyFiveMoreThenZero) {
  std::vector<int32_t> capacities;
  // This fake fills the list to capacity and writes no 0 at the end, so the walk has to stop by
  // its index.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [&](uint32_t name, uint32_t out, int32_t capacity) {
    EXPECT_EQ(memory::ReadGuestCString(name, 64), "crate");
    capacities.push_back(capacity);
    for (int32_t i = 0; i < capacity; ++i) memory::Store32(out + 4 * uint32_t(i), 0x1000 + uint32_t(i));
  });
  FoundObjectIndex = 40;
  EXPECT_EQ(Command(0xD128A, AllocString("crate")), 0x1000u);
  EXPECT_EQ(capacities, std::vector<int32_t>{96});
  for (uint32_t i = 1; i <= 95; ++i) ASSERT_EQ(Command(0xD12E0), 0x1000u + i) << i;
  EXPECT_EQ(Command(0xD12E0), 0u);
  EXPECT_EQ(Command(0xD12E0), 0u);
  EXPECT_EQ(uint32_t(FoundObjectIndex), 95u);

  // With a 0 in word 2, the step onto it returns 0 and moves the index to 2; the next call finds
  // the 0 there and stays.
  memory::Store32(kFoundObjects + 8, 0);
  FoundObjectIndex = 0;
  EXPECT_EQ(Command(0xD12E0), 0x1001u);
  EXPECT_EQ(Command(0xD12E0), 0u);
  EXPECT_EQ(Command(0xD12E0), 0u);
}

// Texts compare case-sensitively with strcmp's sign; a definition name matches without case,
// and an object that is 0 or has no name matches nothing.
TEST_F(ObjectCommandsTest, TextsAndDefinitionNamesCompare) {
  EXPECT_EQ(Command(0xD0FFC, AllocString("crate"), AllocString("crate")), 0u);
  EXPECT_LT(int32_t(Command(0xD0FFC, AllocString("Crate"), AllocString("crate"))), 0);
  EXPECT_GT(int32_t(Command(0xD0FFC, AllocString("crates"), AllocString("crate"))), 0);
  const uint32_t o = Placed(1, 2, 3);
  Game(o).name = AllocString("Barrel_Big");
  EXPECT_EQ(Command(0xD39DA, o, AllocString("barrel_big")), 1u);
  EXPECT_EQ(Command(0xD39DA, o, AllocString("barrel")), 0u);
  EXPECT_EQ(Command(0xD39DA, 0, AllocString("barrel_big")), 0u);
  Game(o).name = 0;
  EXPECT_EQ(Command(0xD39DA, o, AllocString("")), 0u);
}

// Collecting walks the list states into the same found list as the name search, from word 0.
TEST_F(ObjectCommandsTest, CollectedObjectsFillTheFoundListFromItsStart) {
  std::vector<std::string> asked;
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x5B9FC, [&](uint32_t name, uint32_t out, int32_t capacity) {
    asked.push_back(memory::ReadGuestCString(name, 64) + " " + Hex(out) + " " + std::to_string(capacity));
    memory::Store32(out, 0x2100);
    memory::Store32(out + 4, 0x2200);
    memory::Store32(out + 8, 0);
  });
  // The name search must stay unused here: a call to it would add a second entry to asked and fail
  // the comparison.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [&](uint32_t name, uint32_t out, int32_t capacity) {
    asked.push_back("name table " + memory::ReadGuestCString(name, 64) + " " + Hex(out) + " " + std::to_string(capacity));
  });
  FoundObjectIndex = 17;
  EXPECT_EQ(Command(0xD1305, AllocString("barrel")), 0x2100u);
  EXPECT_EQ(asked, std::vector<std::string>{"barrel " + Hex(kFoundObjects) + " 96"});
  EXPECT_EQ(uint32_t(FoundObjectIndex), 0u);
  EXPECT_EQ(Command(0xD12E0), 0x2200u);
  EXPECT_EQ(Command(0xD12E0), 0u);
}

TEST_F(ObjectCommandsTest, HeroIndexFromTheSlotOrFifteen) {
  const uint32_t hero = Placed(1, 1, 1), other = Placed(2, 2, 2);
  Game(hero).stateMaskLow |= 0x100000;
  Game(other).stateMaskLow |= 0x100000;
  // The fake cast succeeds for hero alone, so other has the state bit but still ends as 15.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x162571, [&](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
        EXPECT_EQ(from, 0x1DCEC4u);
        EXPECT_EQ(to, 0x1DD738u);
        return o == hero ? o : 0u;
      });
  memory::Store32(0x44A820 + 184, 6);
  memory::Store32(0x44A820, 20);
  // Slot 1 holds 6 and is returned as it is; slot 0 holds 20 and is clamped; 2 and 0xFFFFFFFF are
  // refused as player indices before a slot is read.
  for (auto [index, expected] : {std::pair{1u, 6u}, {0u, 15u}, {2u, 15u}, {0xFFFFFFFFu, 15u}}) {
    memory::Store32(hero + 872, index);
    EXPECT_EQ(Command(0xD3A3D, hero), expected) << index;
  }
  EXPECT_EQ(Command(0xD3A3D, other), 15u);
  EXPECT_EQ(Command(0xD3A3D, 0), 15u);
  // Player 1 gave 6 above, so the 15 below comes from the cleared state bit.
  memory::Store32(hero + 872, 1);
  Game(hero).stateMaskLow &= ~0x100000u;
  EXPECT_EQ(Command(0xD3A3D, hero), 15u);
}

TEST_F(ObjectCommandsTest, NamesAreCutAtTheDotAndTheSuffixDroppedWhenFull) {
  PlantString(0x1E5260, ".pak");
  PlantString(0x1E5288, "_snd");
  const uint32_t out = Alloc(256);
  // A nonzero fill makes a missing terminator visible in the text read back.
  memory::FillGuest(out, 0x5A, 256);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xD13D8, out, 0u, AllocString("levels.old.x"))), out);
  EXPECT_EQ(memory::ReadGuestCString(out, 300), "levels.pak");
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xD14D7, out, 0u, AllocString("boom"));
  EXPECT_EQ(memory::ReadGuestCString(out, 300), "boom_snd");
  // 253 characters plus the 4 of the suffix come to 257, more than the 256-byte buffer holds. The
  // suffix is then left out whole, not cut to fit.
  const std::string full(253, 'q');
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xD14D7, out, 0u, AllocString(full));
  EXPECT_EQ(memory::ReadGuestCString(out, 300), full);
}

TEST_F(ObjectCommandsTest, ValuePercentAndGroups) {
  const uint32_t o = Placed(1, 2, 3, 0x8 | 0x100);
  world_testing::FakeMembers& pair = Mem(Obj(o).hitPoints);
  pair.maximum = 80;
  for (auto [current, percent] : {std::pair{20.0f, 25u}, {0.0f, 0u}, {-4.0f, 0u}, {80.0f, 100u}}) {
    pair.current = current;
    EXPECT_EQ(Command(0xD4283, o), percent) << current;
  }
  pair.maximum = 0;
  EXPECT_EQ(Command(0xD4283, o), 0u);
  EXPECT_EQ(Command(0xD4283, 0), 0u);

  EXPECT_EQ(Command(0xD4A06, o), 1u);
  calls.clear();
  // Group 7 has no bit, so the mask is written back as it was: 0x108 is the 0x8 and 0x100 given to
  // Placed.
  Command(0xD49B3, o, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(o) + " 10000 108"}));
  for (auto [group, bit] : {std::pair{0u, 2u}, {1u, 8u}, {2u, 0x10u}, {3u, 4u}}) {
    // An unrelated bit is set first to show that the command adds to the mask and does not replace
    // it.
    Game(o).stateMaskHigh = 0x100;
    Command(0xD49B3, o, group);
    EXPECT_EQ(Game(o).stateMaskHigh, 0x100u | bit);
  }
  // When several group bits are set, 8 is tested before 0x10 and 0x10 before 4, so 0x18 gives 1
  // and 0x14 gives 2.
  for (auto [high, group] : {std::pair{2u, 0u}, {8u, 1u}, {0x10u, 2u}, {4u, 3u}, {0x18u, 1u}, {0x14u, 2u}}) {
    Game(o).stateMaskHigh = high;
    EXPECT_EQ(Command(0xD4A06, o), group) << high;
  }
}

TEST_F(ObjectCommandsTest, SetValuePercentRaisesDirectlyAndLowersThroughDamage) {
  const uint32_t o = Placed(1, 2, 3);
  world_testing::FakeMembers& pair = Mem(Obj(o).hitPoints);
  pair.maximum = 40;
  pair.current = 10;
  // Zeroing the record in the fake constructor means that what the fake destructor logs was
  // written by the command.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [this](uint32_t r, uint32_t source) {
    Log("record " + Hex(source));
    memory::FillGuest(r, 0, 36);
    return r;
  });
  Fake<Thiscall, void(uint32_t)>(0x13CF1, [this](uint32_t r) {
    Log("kind " + Hex(memory::Load32(r + 16)) + " " + Num(memory::LoadF32(r + 12)));
  });
  // 150 is held at 100, so the goal is the maximum of 40; being above the current 10, it is set
  // directly.
  EXPECT_EQ(Command(0xD55B0, o, 150), 1u);
  EXPECT_EQ(pair.current, 40.0f);
  calls.clear();
  // 25 percent of 40 is 10, a loss of 30. The current value stays 40 here, since lowering it is up
  // to the hit operation.
  EXPECT_EQ(Command(0xD55B0, o, 25), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"record " + Hex(o), "hit " + Hex(o) + " 30", "kind 20 30"}));
  EXPECT_EQ(pair.current, 40.0f);
  pair.current = 5;
  calls.clear();
  // -5 is held at 0, so the loss is the full current value of 5.
  Command(0xD55B0, o, -5);
  EXPECT_EQ(calls, (std::vector<std::string>{"record " + Hex(o), "hit " + Hex(o) + " 5", "kind 20 5"}));
  EXPECT_EQ(Command(0xD55B0, 0, 50), 1u);
}

TEST_F(ObjectCommandsTest, TeleportPromptOfTheNameIsEnabledFirstMatchOnly) {
  // Nodes hold the next node at +0 and the prompt at +12; a prompt's name is at +88, its
  // target-known byte at +121.
  auto prompt = [this](const char* name) {
    const uint32_t p = Alloc(128);
    memory::WriteGuestCString(p + 88, name, 32);
    // 0x77 is neither 0 nor 1, so an untouched byte can be told from one the command wrote.
    memory::Store8(p + 121, 0x77);
    return p;
  };
  const uint32_t north = prompt("North"), south = prompt("south"), again = prompt("SOUTH");
  uint32_t next = 0;
  // Each node goes in front of the one before, so the walk meets north, then south, then again.
  for (uint32_t p : {again, south, north}) {
    const uint32_t node = Alloc(16);
    memory::Store32(node, next);
    memory::Store32(node + 12, p);
    next = node;
  }
  memory::Store32(0x44FA48, next);
  EXPECT_EQ(Command(0xD1220, AllocString("South")), 1u);
  EXPECT_EQ(memory::Load8(south + 121), 1u);
  EXPECT_EQ(memory::Load8(again + 121), 0x77u);
  EXPECT_EQ(memory::Load8(north + 121), 0x77u);
  EXPECT_EQ(Command(0xD1220, AllocString("west")), 0u);
  EXPECT_EQ(Command(0xD1220, AllocString("NORTH")), 1u);
  EXPECT_EQ(memory::Load8(north + 121), 1u);
  memory::Store32(0x44FA48, 0);
  EXPECT_EQ(Command(0xD1220, AllocString("North")), 0u);
}

TEST_F(ObjectCommandsTest, GlobalCharacterQueryBySelector) {
  std::vector<std::string> log;
  Fake<Thiscall, void(uint32_t, int32_t)>(0x138C40, [&](uint32_t ch, int32_t v) {
    log.push_back("op " + Hex(ch) + " " + std::to_string(v));
  });
  uint8_t expired = 0;
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6600u; });
  Fake<Thiscall, uint8_t(uint32_t)>(0xEEF62, [&](uint32_t m) {
    log.push_back("expired? " + Hex(m));
    return expired;
  });
  Fake<Thiscall, void(uint32_t)>(0xEEF6E, [&](uint32_t m) { log.push_back("stop " + Hex(m)); });
  memory::Store32(0x453A58, 0x4580);
  const uint32_t query = Alloc(1300);
  memory::Store32(0x453A44, query);
  for (uint32_t selector : {2u, 3u, 4u, 5u}) EXPECT_EQ(Command(0xD136D, selector), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"op 4580 -1", "op 4580 0", "op 4580 1", "op 4580 2"}));
  memory::Store32(0x453A58, 0);
  log.clear();
  EXPECT_EQ(Command(0xD136D, 3), 0u);  // no character: skipped
  EXPECT_TRUE(log.empty());
  memory::Store8(query + 1256, 0);
  EXPECT_EQ(Command(0xD136D, 6), 1u);
  memory::Store8(query + 1256, 3);
  EXPECT_EQ(Command(0xD136D, 6), 0u);
  EXPECT_EQ(Command(0xD136D, 7), 0u);
  // The command returns 1 for any nonzero byte, not the byte itself.
  expired = 0x40;
  EXPECT_EQ(Command(0xD136D, 7), 1u);
  EXPECT_EQ(Command(0xD136D, 8), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"expired? 6600", "expired? 6600", "stop 6600"}));
  log.clear();
  for (uint32_t selector : {0u, 1u, 9u}) EXPECT_EQ(Command(0xD136D, selector), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(ObjectCommandsTest, RandomIntegerScalesTheDrawAndTruncatesTowardZero) {
  float draw = 0;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&] { return draw; });
  PlantF32(0x1B58D8, 100.0f);
  // -0.555 times 100 is -55.5 and becomes -55, toward zero. 3e7 gives 3e9, which does not fit in
  // an int32_t, and the result is then 0x80000000 for either sign.
  const std::pair<float, uint32_t> cases[] = {
      {0.25f, 25u}, {0.999f, 99u}, {0.0f, 0u}, {-0.555f, uint32_t(-55)}, {3e7f, 0x80000000u}, {-3e7f, 0x80000000u}};
  for (auto [d, r] : cases) {
    draw = d;
    EXPECT_EQ(Command(0xD135B), r) << d;
  }
}

}  // namespace
}  // namespace world
