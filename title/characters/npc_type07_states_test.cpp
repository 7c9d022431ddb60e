/*
 * Checks NpcType07's per-frame counters and its state entries by calling their guest addresses on
 * an npc built in test memory. The AI calls are faked to write their name, object and arguments to
 * a log, so the tests can compare both the order of calls and the fields left behind. Some fakes
 * also check a field at the moment they are called, which fixes the order between a field write
 * and a call that the log alone would not show.
 */
#include "title/characters/npc_type07.h"

#include <string>
#include <vector>

#include "title/characters/test_characters.h"

namespace characters {
namespace {

using namespace characters_testing;

class NpcType07StatesTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    npc = MakeObject({}, 2560);
    // State 3, 77 frames and contact damage on are values that an entry must visibly overwrite or
    // leave alone.
    N7().state = 3;
    N7().stateFrames = 77;
    N7().contactDamageOn = 1;
    Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log("pending " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x10EB22, [this](uint32_t o) { Log("flag400000 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x10EA4F, [this](uint32_t o) { Log("flag10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x10EFEB, [this](uint32_t o) { Log("clear target " + Hex(o)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t o, uint32_t name) {
      // The frame count has to be zero before the script starts, not just by the end of the entry.
      EXPECT_EQ(N7().stateFrames, 0);
      Log("script " + Hex(o) + " " + memory::ReadGuestCString(name, 32));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(kCharacterSetTrackerScriptAt, [this](uint32_t o, uint32_t name) {
      Log("tracker " + Hex(o) + " " + memory::ReadGuestCString(name, 32));
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t o, int32_t p, uint32_t flag) {
      // Contact damage must already be off when the player is engaged.
      EXPECT_EQ(N7().contactDamageOn, 0);
      Log("engage " + Hex(o) + " " + std::to_string(p) + " " + Hex(flag));
    });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }

  uint32_t npc = 0;
};

// The countdown starts at 0, reads 1 to 6 over six frames and, on reaching 7, makes the mark and
// drops to -1. Since -1 is not advanced, the eighth frame makes no second mark. Eight updates take
// stateFrames from 5 to 13 and lifeFrames from 100 to 108.
TEST_F(NpcType07StatesTest, ThePendingMarkComesOnTheSeventhFrameAndTheCountersAdvance) {
  N7().stateFrames = 5;
  N7().lifeFrames = 100;
  N7().introTimer = -1;
  N7().pendingCountdown = 0;
  for (int f = 1; f <= 6; ++f) {
    Call<Thiscall, void(uint32_t)>(kNpcType07UpdateTimersAt, npc);
    EXPECT_EQ(N7().pendingCountdown, f);
  }
  EXPECT_TRUE(calls.empty());
  Call<Thiscall, void(uint32_t)>(kNpcType07UpdateTimersAt, npc);
  EXPECT_EQ(calls, std::vector<std::string>{"pending " + Hex(npc)});
  EXPECT_EQ(N7().pendingCountdown, -1);
  Call<Thiscall, void(uint32_t)>(kNpcType07UpdateTimersAt, npc);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(N7().pendingCountdown, -1);
  EXPECT_EQ(N7().introTimer, -1);  // idle stays idle
  EXPECT_EQ(N7().stateFrames, 13);
  EXPECT_EQ(N7().lifeFrames, 108);
  // A running intro counts up; 40 becomes the 41 at which the fight starts.
  N7().introTimer = 40;
  Call<Thiscall, void(uint32_t)>(kNpcType07UpdateTimersAt, npc);
  EXPECT_EQ(N7().introTimer, 41);
}

// Only engage turns contact damage off; the others must keep the 1 they were given. Charge differs
// from the other scripted attacks by clearing the target mode between its two flag calls.
TEST_F(NpcType07StatesTest, EachEntryStartsItsStateAndCallsTheAIInOrder) {
  const std::string o = Hex(npc);
  const struct {
    uint32_t at;
    int32_t state;
    std::vector<std::string> want;
    uint8_t contact;
  } cases[] = {
      {kNpcType07EnterEngageAt, 2, {"flag400000 " + o, "tracker " + o + " npc07_engage", "engage " + o + " 3 0"}, 0},
      {kNpcType07EnterRepositionAt, 4, {"flag400000 " + o, "tracker " + o + " npc07_reposition"}, 1},
      {kNpcType07EnterShockwaveAt, 5, {"flag10 " + o, "flag400000 " + o, "script " + o + " npc07_shockwave"}, 1},
      {kNpcType07EnterAttackAAt, 6, {"flag10 " + o, "flag400000 " + o, "script " + o + " npc07_attack_a"}, 1},
      {kNpcType07EnterAttackBAt, 7, {"flag10 " + o, "flag400000 " + o, "script " + o + " npc07_attack_b"}, 1},
      {kNpcType07EnterChargeAt, 8,
       {"flag10 " + o, "clear target " + o, "flag400000 " + o, "script " + o + " npc07_charge"}, 1},
  };
  for (const auto& k : cases) {
    calls.clear();
    // Restored for each row, because the previous entry changed them.
    N7().state = 3;
    N7().stateFrames = 77;
    N7().contactDamageOn = 1;
    Call<Thiscall, void(uint32_t)>(k.at, npc);
    EXPECT_EQ(N7().state, k.state);
    EXPECT_EQ(N7().stateFrames, 0) << k.state;
    EXPECT_EQ(calls, k.want) << k.state;
    EXPECT_EQ(N7().contactDamageOn, k.contact) << k.state;
  }
}

// Death clears only the 0x200 bit: 0x10A00 becomes 0x10800 and the high word keeps 0x40. The mask
// change is the last call, after the field and grid have been told to stop.
TEST_F(NpcType07StatesTest, DeathReleasesTheFieldStopsTheGridAndClearsTheAnnouncement) {
  FakeStateMask();
  Game(npc).stateMaskLow = 0x10A00;
  Game(npc).stateMaskHigh = 0x40;
  const uint32_t field = Alloc(352);
  const uint32_t grid = Alloc(sizeof(ArenaGrid));
  memory::Ref<ArenaGrid>(grid).running = 1;
  N7().ballField = field;
  N7().arenaGrid = grid;
  Call<Thiscall, void(uint32_t)>(kNpcType07EnterDeadAt, npc);
  const std::string o = Hex(npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"flag400000 " + o, "script " + o + " npc07_death", "clear target " + o,
                                             "mask " + o + " 10800 40"}));
  EXPECT_EQ(N7().state, 15);
  EXPECT_EQ(N7().stateFrames, 0);
  EXPECT_EQ(N7().contactDamageOn, 0);
  EXPECT_EQ(memory::Load8(field + 341), 1u);
  // The bytes on both sides stay zero, so the release request is a single-byte write at 341.
  EXPECT_EQ(memory::Load8(field + 340), 0u);
  EXPECT_EQ(memory::Load8(field + 342), 0u);
  EXPECT_EQ(memory::Ref<ArenaGrid>(grid).running, 0);
  EXPECT_EQ(Game(npc).stateMaskLow, 0x10800u);
  EXPECT_EQ(Game(npc).stateMaskHigh, 0x40u);

  // Without a field or a grid only the character's own steps run.
  N7().ballField = 0;
  N7().arenaGrid = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType07EnterDeadAt, npc);
  // The same four calls are made, the mask change included, although its bit is already clear from
  // the first death. Zero handles are skipped rather than written through.
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(N7().state, 15);
}

}  // namespace
}  // namespace characters
