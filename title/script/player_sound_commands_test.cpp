/*
 * Runs the commands by guest address with Run and checks slot memory, return values and the calls
 * that leave the module. Fake replaces routines at fixed addresses with lambdas that log their
 * arguments, so the expected lists also fix the order of calls. Slot contents are written straight
 * to guest memory by SetSlot, and the session words are assigned directly. Steps within a test
 * build on each other, because counts, slots and fakes stay in place from one check to the next.
 */
#include "title/script/player_sound_commands.h"

#include <string>
#include <vector>

#include "title/script/command_args_test_support.h"
#include "title/script/session_words.h"
#include "title/core/test_missing_items.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using testing_script::MultiArgCommandTest;

class PlayerSoundCommandsTest : public MultiArgCommandTest {
 protected:
  // Writes five fields on each call, so leaving out the hero clears it to 0 instead of keeping the
  // earlier one.
  void SetSlot(uint32_t i, float health, float maxHealth, float energy, float maxEnergy, uint32_t hero = 0) {
    memory::StoreF32(PlayerSlotAt(i) + kSlotHealth, health);
    memory::StoreF32(PlayerSlotAt(i) + kSlotMaxHealth, maxHealth);
    memory::StoreF32(PlayerSlotAt(i) + kSlotEnergy, energy);
    memory::StoreF32(PlayerSlotAt(i) + kSlotMaxEnergy, maxEnergy);
    memory::Store32(PlayerSlotAt(i) + kSlotHero, hero);
  }
  float Slot(uint32_t i, uint32_t field) { return memory::LoadF32(PlayerSlotAt(i) + field); }
  // Shared log for the fakes of the sound test; its order is part of what is checked.
  std::vector<std::string> calls;
};

// Walks the same two slots through one player, then two, so a command that ignored the count would
// be caught by slot 1.
TEST_F(PlayerSoundCommandsTest, HealthAndEnergyOnTheSlotsInPlay) {
  const float living = core::kLivingHealthThreshold();
  SessionPlayerSlotCount = 1;
  SetSlot(0, 10.0f, 80.5f, 3.0f, 50.0f);
  SetSlot(1, 1.0f, 90.0f, 4.0f, 60.0f);
  EXPECT_EQ(Run(kCmdGetPlayerMaxHealthAt, {1}), 80);
  // With a count of 1, number 2 is a real record but not in play, so it is refused just like 0, -1
  // and 3.
  for (int32_t n : {0, 2, -1, 3}) EXPECT_EQ(Run(kCmdGetPlayerMaxHealthAt, {n}), -1) << n;
  EXPECT_EQ(Run(kCmdRefillPlayerEnergyAt, {}), 0);
  EXPECT_EQ(Slot(0, kSlotEnergy), 50.0f);
  EXPECT_EQ(Slot(1, kSlotEnergy), 4.0f);  // slot 1 is not in play
  SessionPlayerSlotCount = 2;
  EXPECT_EQ(Run(kCmdGetPlayerMaxHealthAt, {2}), 90);
  EXPECT_EQ(Run(kCmdClearPlayerEnergyAt, {}), 0);
  EXPECT_EQ(Slot(0, kSlotEnergy), 0.0f);
  EXPECT_EQ(Slot(1, kSlotEnergy), 0.0f);

  std::vector<uint32_t> played;
  const uint32_t sound = Alloc(16), hero = Alloc(16);
  // Stands behind the sample lookup. It yields the sound only for the restore pack and item, so a
  // wrong name would show up as a 0 in the played list.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t p, uint32_t i, uint32_t load) {
    EXPECT_EQ(load, 1u);
    return p == kRestoreSoundPack && i == kRestoreSoundItem ? sound : 0u;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t s, uint32_t e, float v) {
    // Slot 1 has no hero in this test, so this also proves that the hero passed is slot 0's.
    EXPECT_EQ(e, hero);
    EXPECT_EQ(v, 1.0f);
    played.push_back(s);
    return 0x8001;
  });
  SetSlot(0, living, 80.0f, 0, 0, hero);            // at the threshold: stays
  SetSlot(1, living + 1.0f, 90.0f, 0, 0);           // above it: restored
  // Only slot 1 counts: slot 0 sits exactly on the threshold and the comparison is strict.
  EXPECT_EQ(Run(kCmdCountLivingPlayersAt, {0}), 1);
  EXPECT_EQ(Run(kCmdRestoreLivingPlayersHealthAt, {}), 0);
  // One entry, although two slots were visited: the sound belongs to the command and not to each
  // player.
  EXPECT_EQ(played, std::vector<uint32_t>{sound});
  EXPECT_EQ(Slot(0, kSlotHealth), living);
  EXPECT_EQ(Slot(1, kSlotHealth), 90.0f);
  // The unconditional restore raises slot 0 from the threshold to 80, after which both players
  // count as living.
  EXPECT_EQ(Run(kCmdRestoreAllPlayersHealthAt, {}), 0);
  EXPECT_EQ(Slot(0, kSlotHealth), 80.0f);
  EXPECT_EQ(Run(kCmdCountLivingPlayersAt, {0}), 2);
  // Mode non-zero reads only the mode countdown.
  SetSlot(0, living, 1, 0, 0);
  // Both slots are now at the threshold, so a result of 1 below can only come from the countdown.
  SetSlot(1, living, 1, 0, 0);
  // A negative countdown answers 0 just as zero does; only a value above zero gives 1.
  for (auto [countdown, result] : {std::pair{int16_t(5), 1}, {int16_t(0), 0}, {int16_t(-3), 0}}) {
    ModeCountdown = countdown;
    EXPECT_EQ(Run(kCmdCountLivingPlayersAt, {1}), result);
  }
}

// Touching a player's hero state reads the state mask of that slot's hero, only for a player in
// play whose slot holds a hero, and answers 0.
TEST_F(PlayerSoundCommandsTest, TouchingAHeroStateReadsOnlyAHeroInPlay) {
  const uint32_t hero0 = Alloc(16), hero1 = Alloc(16);
  std::vector<uint32_t> read;
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [&](uint32_t o) {
    read.push_back(o);
    return uint64_t(0x123);
  });
  SetSlot(0, 1, 1, 1, 1, hero0);
  SetSlot(1, 1, 1, 1, 1, hero1);
  SessionPlayerSlotCount = 1;
  // Player 0 comes last: the three before it must leave the log empty, so the single entry is
  // hero0.
  for (int32_t player : {-1, 1, 2, 0}) EXPECT_EQ(Run(kCmdTouchPlayerHeroStateAt, {player}), 0) << player;
  EXPECT_EQ(read, std::vector<uint32_t>{hero0});
  SessionPlayerSlotCount = 2;
  EXPECT_EQ(Run(kCmdTouchPlayerHeroStateAt, {1}), 0);
  // Clears slot 1's hero while the player stays in play, so the next call has to stop at the hero
  // test and add nothing to the log.
  SetSlot(1, 1, 1, 1, 1, 0);
  EXPECT_EQ(Run(kCmdTouchPlayerHeroStateAt, {1}), 0);
  EXPECT_EQ(read, (std::vector<uint32_t>{hero0, hero1}));
}

TEST_F(PlayerSoundCommandsTest, CurrentPlayerAndHeroes) {
  const uint32_t hero = Alloc(16);
  // The fake captures this by reference, so changing it later changes the hero's state without
  // installing a new fake.
  uint32_t mask = 0;
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [&](uint32_t o) {
    EXPECT_EQ(o, hero);  // the hero's own state
    return uint64_t(mask);
  });
  std::vector<std::pair<int32_t, int32_t>> lines;
  Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [&](int32_t p, int32_t e) { lines.push_back({p, e}); });

  // Slot 0 does hold a hero, yet with no players in play the answer must be 0.
  SessionPlayerSlotCount = 0;
  SetSlot(0, 0, 0, 0, 0, hero);
  EXPECT_EQ(Run(kCmdAnyPlayerHasHeroAt, {}), 0);
  SessionPlayerSlotCount = 2;
  EXPECT_EQ(Run(kCmdAnyPlayerHasHeroAt, {}), 1);
  EXPECT_EQ(Run(kCmdSelectCurrentPlayerAt, {}), 0);
  // Sets the down bit on slot 0's hero: with two players the choice moves to 1, and with one it
  // falls back to 0.
  mask = 0x800000;
  EXPECT_EQ(Run(kCmdSelectCurrentPlayerAt, {}), 1);
  EXPECT_EQ(CurrentPlayerIndex, 1);
  SessionPlayerSlotCount = 1;
  EXPECT_EQ(Run(kCmdSelectCurrentPlayerAt, {}), 0);

  // Voice line 11: the index is clamped and stored; with two players a player without health
  // hands the line to the other.
  const struct {
    // Players and current index go in together with both healths; stored is the index left behind
    // and spoken the player who gets the line.
    int32_t players, current;
    float health0, health1;
    int32_t stored, spoken;
  } cases[] = {{1, -1, 0.0f, 0.0f, 0, 0}, {2, -1, 0.0f, 5.0f, 0, 1}, {2, -1, 5.0f, 0.0f, 0, 0},
               {2, 7, 5.0f, -1.0f, 1, 0}, {2, 1, 5.0f, 5.0f, 1, 1}};
  for (auto k : cases) {
    lines.clear();
    SessionPlayerSlotCount = k.players;
    CurrentPlayerIndex = k.current;
    SetSlot(0, k.health0, 0, 0, 0);
    SetSlot(1, k.health1, 0, 0, 0);
    EXPECT_EQ(Run(kCmdPlayHeroVoiceLine11At, {}), 0);
    EXPECT_EQ(CurrentPlayerIndex, k.stored);
    // Comparing the whole list also proves that exactly one line is requested per call.
    EXPECT_EQ(lines, (std::vector<std::pair<int32_t, int32_t>>{{k.spoken, 11}}));
  }
}

// Entry, flag and outcome calls share one log, so the final comparison covers their arguments,
// their order and the absence of extra calls.
TEST_F(PlayerSoundCommandsTest, EntryStatesAndSlotFlag) {
  std::vector<std::string> log;
  Fake<Cdecl, void(int32_t, uint32_t)>(0x46247, [&](int32_t p, uint32_t t) {
    log.push_back("entry " + std::to_string(p) + " " + Text(t));
  });
  Fake<Cdecl, void(int32_t, uint8_t)>(kSetPlayerSlotFlagAt, [&](int32_t p, uint8_t v) {
    log.push_back("flag " + std::to_string(p) + " " + std::to_string(v));
  });
  Fake<Cdecl, void(int32_t)>(kCheckAllPlayersDownAt, [&](int32_t v) { log.push_back("down " + std::to_string(v)); });
  CurrentPlayerIndex = 1;
  Run(kCmdSetPlayerEntryStateAt, {"door"});
  // Here -1 resolves to current player 1 and the argument 0 turns into flag 1; the next call names
  // player 0 directly, and 5 turns into flag 0.
  Run(kCmdSetPlayerSlotFlagAt, {-1, 0});
  Run(kCmdSetPlayerSlotFlagAt, {0, 5});
  SessionPlayerSlotCount = 2;
  memory::Store8(kPlayerEntryStates + kPlayerEntryStateStride, 0x22);  // state 2 under the low five bits
  Run(kCmdCheckAllPlayersDownAt, {});
  // State 3 is not waiting, and slot 0 is not waiting either, so this second check is the one that
  // produces the single "down 0".
  memory::Store8(kPlayerEntryStates + kPlayerEntryStateStride, 0x03);
  Run(kCmdCheckAllPlayersDownAt, {});
  EXPECT_EQ(log, (std::vector<std::string>{"entry 1 door", "flag 1 1", "flag 0 0", "down 0"}));
}

// Covers each sound, music and rumble command through one ordered log, including lookups that
// fail.
TEST_F(PlayerSoundCommandsTest, SoundAndMusicCommands) {
  const uint32_t item = Alloc(16);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t p, uint32_t i, uint32_t) {
    // Only names in pack "pk" that begin with "s" exist, so "shot" and "sample" are found while
    // "missing" and "absent" are not.
    return Text(p) == "pk" && Text(i).rfind("s", 0) == 0 ? item : 0u;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t s, uint32_t e, float) {
    calls.push_back("play " + std::to_string(s == item) + " " + std::to_string(e));
    // A zero sample gets -1, which lets the test follow a failed lookup through marking and back
    // to the script.
    return s ? 0x8003 : -1;
  });
  Fake<Cdecl, void(int32_t)>(kMarkSoundVoiceAt, [&](int32_t h) { calls.push_back("mark " + std::to_string(h)); });
  Fake<Cdecl, void(int32_t)>(0x6B03D, [&](int32_t h) { calls.push_back("hold " + std::to_string(h)); });
  Fake<Cdecl, void(int32_t)>(0x6C560, [&](int32_t h) { calls.push_back("stop " + std::to_string(h)); });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float)>(
      0x6CE7F, [&](uint32_t s, uint32_t pos, float p, float v, float d) {
        calls.push_back("sample " + std::to_string(s == item) + " " + std::to_string(pos) + " " +
                        std::to_string(p) + std::to_string(v) + std::to_string(d));
        return 0;
      });
  Fake<Cdecl, void(int32_t, uint32_t, int32_t)>(0x6D89B, [&](int32_t a, uint32_t n, int32_t f) {
    calls.push_back("random " + std::to_string(a) + " " + Text(n) + " " + std::to_string(f));
  });
  Fake<Cdecl, void(uint32_t, int32_t)>(0x6DB84, [&](uint32_t n, int32_t f) {
    calls.push_back("channel2 " + Text(n) + " " + std::to_string(f));
  });
  Fake<Stdcall, void(int32_t, uint32_t, int32_t)>(0x6D77C, [&](int32_t ch, uint32_t n, int32_t f) {
    calls.push_back("request " + std::to_string(ch) + " " + Text(n) + " " + std::to_string(f));
  });
  Fake<Cdecl, void(int32_t)>(0x6AE3C, [&](int32_t ch) { calls.push_back("null " + std::to_string(ch)); });
  Fake<Cdecl, void(float, int32_t)>(0x453C2, [&](float s, int32_t f) {
    calls.push_back("rumble " + std::to_string(s) + " " + std::to_string(f));
  });

  // The marker is read from guest memory and not spelled out, so the test name matches whatever
  // text the command will search for.
  const std::string keep = memory::ReadGuestCString(kKeepSoundMarker, 32);
  EXPECT_EQ(Run(kCmdPlayPackSoundAt, {"pk", "shot"}), 0x8003);
  EXPECT_EQ(Run(kCmdPlayPackSoundAt, {"pk", ("s" + keep).c_str()}), 0x8003);
  EXPECT_EQ(Run(kCmdPlayPackSoundAt, {"pk", "missing"}), -1);
  EXPECT_EQ(Run(kCmdPlayPackSampleAt, {"pk", "sample"}), 0);
  // The failed sample leaves no entry in the log, whereas a failed sound still logs "play 0 0" and
  // "mark -1".
  EXPECT_EQ(Run(kCmdPlayPackSampleAt, {"pk", "absent"}), 0);
  // Repeats the failed name on purpose: the play and mark calls happen again, but the log of
  // missing items must not name it twice.
  EXPECT_EQ(Run(kCmdPlayPackSoundAt, {"pk", "missing"}), -1);
  EXPECT_EQ(Run(kCmdStopSoundAt, {0x8003}), 0);
  EXPECT_EQ(Run(kCmdPlayRandomMusicAt, {"battle"}), 0);
  EXPECT_EQ(Run(kCmdPlayMusicChannel2At, {"cue"}), 0);
  EXPECT_EQ(Run(kCmdRequestMusicChannel1At, {"theme"}), 0);
  EXPECT_EQ(Run(kCmdQueueMusicStopAt, {}), 0);
  EXPECT_EQ(Run(kCmdRumbleAt, {3}), 0);
  const std::string h = std::to_string(0x8003);
  // Only the name carrying the marker adds a hold, and it comes after the mark for the same
  // handle.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "play 1 0", "mark " + h, "play 1 0", "mark " + h, "hold " + h, "play 0 0", "mark -1",
                       "sample 1 0 1.0000001.0000000.000000", "play 0 0", "mark -1", "stop " + h,
                       "random 1 battle 36", "channel2 cue 3", "request 1 theme 2", "null 2", "rumble 3.000000 0"}));
  // The sounds and samples the pack does not hold are named once each, with the pack; those it
  // holds are not.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            (std::vector<std::string>{"error: script: the pack pk holds no sample missing\n",
                                      "error: script: the pack pk holds no sample absent\n"}));
  // Different values for the two counts make a mix-up between the two commands visible.
  SessionPlayerSlotCount = 2;
  SessionActivePlayers = 1;
  EXPECT_EQ(Run(kCmdGetPlayerCountAt, {}), 2);
  EXPECT_EQ(Run(kCmdGetActivePlayerCountAt, {}), 1);
}

}  // namespace
}  // namespace script
