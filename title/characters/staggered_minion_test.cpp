/*
 * Calls the minion's constructor, update and pass-through query through their guest entries, with
 * the routines around them replaced by fakes that log a call or check its arguments. An update can
 * reach the script, AI mode and object frame fakes, and the aiMode field decides what the AI fake
 * answers. Queued minions share the one MinionReleaseCounter, so SetUp clears it and the order of
 * updates between minions decides which is released.
 */
#include "title/characters/staggered_minion.h"

#include <string>
#include <vector>

#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

class StaggeredMinionTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t ch, uint32_t name) {
      Log("script " + Hex(ch) + " " + memory::ReadGuestCString(name, 32));
    });
    // The default aiMode of 10 answers false. The last test sets 1, which answers true and makes
    // that update clear passThrough.
    Fake<Cdecl, bool(uint32_t)>(0x10EAF3, [this](uint32_t ch) {
      EXPECT_EQ(ch, updating);  // the minion's own AI mode
      return aiMode < 2;
    });
    // The step record is 28 bytes: the object, 1.0, then five words that must be zero.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t step) {
      EXPECT_EQ(memory::Load32(step), o);
      EXPECT_EQ(memory::LoadF32(step + 4), 1.0f);
      for (uint32_t k = 8; k < 28; k += 4) EXPECT_EQ(memory::Load32(step + k), 0u);
      Log("object frame " + Hex(o));
      return uint8_t(1);
    });
    PlantF32(0x1B3D70, 1.0f);
    MinionReleaseCounter = 0;
  }
  // Skips the constructor and plants just the state an update needs: the table, the mask and two
  // flag bytes. Release later clears 0x200000 from the mask and leaves 0x10.
  uint32_t NewMinion() {
    const uint32_t m = Alloc(1152);
    memory::Store32(m, StaggeredMinionVtable());
    Game(m).stateMaskLow = 0x200010;
    memory::Store8(m + 1144, 1);
    memory::Store8(m + 1145, 1);
    return m;
  }
  StaggeredMinion& M(uint32_t m) { return memory::Ref<StaggeredMinion>(m); }
  void Update(uint32_t m) {
    // Must be set before the call, since the AI fake compares its argument with it.
    updating = m;
    Call<Thiscall, void(uint32_t)>(kMinionEntry(4), m);
  }
  uint32_t aiMode = 10, updating = 0;
};

TEST_F(StaggeredMinionTest, ConstructionQueuesItWithPassThrough) {
  const uint32_t m = Alloc(1152);
  // With 0xCC everywhere, a field the constructor forgot could not read as 0 or 1 below.
  memory::FillGuest(m, 0xCC, 1152);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float, float, uint32_t h, uint32_t p) {
        Log("character " + Hex(name) + " " + std::to_string(int(x)) + " " + Hex(h) + " " + Hex(p));
        return s;
      });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(0x13AB83, m, 0x1C45F4, 7.0f, 8.0f,
                                                                                       9.0f, 0x123, 0x456);
  EXPECT_EQ(calls, (std::vector<std::string>{"character 1C45F4 7 123 456", "list10 " + Hex(m)}));
  EXPECT_EQ(memory::Load32(m), StaggeredMinionVtable());
  EXPECT_EQ(M(m).passThrough, 1);
  EXPECT_EQ(M(m).queued, 1);
  EXPECT_EQ(M(m).deathScriptStarted, 0);
  EXPECT_EQ(M(m).link, 0u);  // an empty handle
}

TEST_F(StaggeredMinionTest, ALoneMinionIsReleasedOnItsTenthUpdate) {
  const uint32_t m = NewMinion();
  for (int i = 1; i <= 9; ++i) Update(m);
  EXPECT_EQ(Game(m).stateMaskLow & 0x200000, 0x200000u);
  EXPECT_EQ(MinionReleaseCounter.Get(), 9);
  Update(m);
  EXPECT_EQ(Game(m).stateMaskLow, 0x10u);
  EXPECT_EQ(M(m).queued, 0);
  EXPECT_EQ(MinionReleaseCounter.Get(), 0);
  // No longer queued, the minion leaves the counter at 0 but still runs its object frame.
  Update(m);
  EXPECT_EQ(MinionReleaseCounter.Get(), 0);
  EXPECT_EQ(calls.back(), "object frame " + Hex(m));
}

TEST_F(StaggeredMinionTest, TwoQueuedMinionsShareTheCounter) {
  const uint32_t a = NewMinion(), b = NewMinion();
  // The updates alternate a, b, so the tenth is b's fifth: b is released and the count restarts.
  // Alone in the queue, a then needs ten more of its own.
  for (int i = 0; i < 5; ++i) {
    Update(a);
    Update(b);
  }
  EXPECT_EQ(M(a).queued, 1);
  EXPECT_EQ(M(b).queued, 0);
  for (int i = 0; i < 9; ++i) Update(a);
  EXPECT_EQ(M(a).queued, 1);
  Update(a);
  EXPECT_EQ(M(a).queued, 0);
}

TEST_F(StaggeredMinionTest, ADefeatedMinionStartsItsDeathScriptOnceAndStopsCounting) {
  const uint32_t m = NewMinion();
  // Marks the minion defeated while it is still queued, so a counter of 0 shows that defeat stops
  // the counting.
  Game(m).stateMaskLow |= 0x800000;
  Update(m);
  Update(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"script " + Hex(m) + " minion_death", "object frame " + Hex(m),
                                             "object frame " + Hex(m)}));
  EXPECT_EQ(MinionReleaseCounter.Get(), 0);
}

TEST_F(StaggeredMinionTest, PassesThroughArenaMachinesUntilItsAISettles) {
  const uint32_t m = NewMinion();
  std::vector<uint32_t> asked;
  const uint32_t base = Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([&asked](uint32_t, uint32_t o) {
    asked.push_back(o);
    return uint8_t(0);
  });
  // Slot 24 of the base table, which the minion's query falls back on for objects it does not pass
  // through.
  memory::Store32(0x1C7C44 + 4 * 24, base);
  memory::WriteGuestCString(0x1C462C, "ArenaMachine", 16);
  const uint32_t machine = Alloc(96), other = Alloc(96);
  // The capitals differ from the planted name, so the match has to ignore case.
  Game(machine).name = AllocString("ARENAMACHINE");
  Game(other).name = AllocString("crate");
  auto ignores = [&](uint32_t o) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kMinionEntry(2), m, o); };
  EXPECT_EQ(ignores(machine), 1);
  EXPECT_EQ(ignores(other), 0);
  EXPECT_EQ(asked, (std::vector<uint32_t>{other}));
  aiMode = 1;
  Update(m);
  EXPECT_EQ(M(m).passThrough, 0);
  EXPECT_EQ(ignores(machine), 0);
  EXPECT_EQ(asked.back(), machine);
}

}  // namespace
}  // namespace characters
