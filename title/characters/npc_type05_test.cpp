/*
 * Runs the character's routines by their image addresses and checks what they leave in the object
 * and in the shared call log. The fixture plants the object, its function table, the distance
 * constants and fakes for the routines it calls; the construction fixture adds fakes for creating
 * props and sounds. Random outcomes come from two scripted inputs, the numbers in draws and the
 * yes or no answers in chances. A test plants constants, sets fields and hero positions, clears
 * the log, makes the call and compares fields and log lines. Since log and object live through a
 * whole test, anything an earlier call changed must be reset before the next case.
 */
#include "title/characters/npc_type05.h"

#include <algorithm>
#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// An NpcType05 whose table (planted at the class's image address) answers with the rig's
// parts and channels; scripts, sounds, the object's generator and the global chance log.
class NpcType05Test : public CharacterRigTest {
 protected:
  void SetUp() override {
    CharacterRigTest::SetUp();
    // The base SetUp has to run first, because the table copied below is read through its self
    // object. 1392 is the full object size, so offsets up to 1391 belong to the character.
    npc = Alloc(1392);
    const uint32_t rigTable = memory::Load32(self);
    // The 48 entries are copied to the class's own table address rather than pointing the object
    // at the rig's table. The object then carries the table address that construction is expected
    // to store, and calls through it still reach the rig's answers.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType05Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType05Vtable);
    N().base.base.position = {0.0f, 0.0f, 0.0f};
    // A sound handle of -1 means nothing is held. Zero would not do as the idle value, because
    // destruction stops whatever handle differs from -1.
    N().drainSound = -1;
    // The five distances satisfy E < A < B < C < D, that is 20 < 50 < 80 < 120 < 200. The tests
    // place the hero exactly on these values to pin which side of a limit a comparison falls on,
    // so changing one means moving the hero positions too.
    PlantF32(0x1E6790, 50.0f);   // A
    PlantF32(0x1E679C, 80.0f);   // B
    PlantF32(0x1E6794, 120.0f);  // C
    PlantF32(0x1E6798, 200.0f);  // D
    PlantF32(0x1B7F50, 20.0f);   // E
    // The 30-40-50 triangle gives a distance of exactly 50, which equals A without rounding. The
    // second hero is put far off so that the first is the nearer one.
    PlaceHero(0, 30.0f, 40.0f);  // 50 away
    PlaceHero(1, 900.0f, 900.0f);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) {
      EXPECT_TRUE(p == 0 || p == 1) << p;
      return 1u;
    });
    // Draws are handed out in turn and start again at the end, so a single entry answers every
    // draw. The index survives between cases, so a test that replaces draws with a list of several
    // entries has to set next back to 0.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return draws.empty() ? 0 : draws[next++ % draws.size()];
    });
    // Answers are used up from the front, and an empty queue answers 0, meaning the chance fails.
    // The percentage is logged, so a test can tell which chance was asked for even when it did not
    // script an answer.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      if (chances.empty()) return 0u;
      const uint32_t r = chances.front();
      chances.erase(chances.begin());
      return r;
    });
    // The returned handle is the item address plus a fixed offset. The sound fakes that log
    // subtract the same offset, so their lines show the item address, and a caller passing the raw
    // address instead of the loaded handle would log a different number.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, kNpcType05Pack);
      EXPECT_EQ(load, 1u);
      return item + 0x10000000u;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    // Started scripts log "script <name>" for player scripts and "script <entry address>" else.
    PlantString(0x1C83AC, "combo_attack_");
    // Needs npc to be set, so it comes after the allocation.
    LogStartedScripts(npc);
  }
  // Gives a reference into guest memory, so what a test writes through it is what the called
  // routine reads, and the reverse.
  NpcType05& N() { return memory::Ref<NpcType05>(npc); }
  void Mode(uint8_t m) { memory::Store8(current + 16, m); }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  // Searching backwards from position 0 can match only at the start of the line, so this counts
  // entries beginning with the prefix and not those merely containing it.
  long CountPrefix(const std::string& p) const {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; });
  }

  uint32_t npc = 0;
  // Raw numbers for the object's generator; the code under test reduces them to its own range.
  std::vector<int32_t> draws;
  size_t next = 0;
  // Yes (1) or no (0) answers for the percentage chances, in the order they are asked.
  std::vector<uint32_t> chances;
};

// Adds what construction needs: constants, a fake base constructor, an allocator fed from a list,
// and loggers for the prop, component and sound calls. Their log lines let one comparison check
// the whole order of construction.
class NpcType05ConstructionTest : public NpcType05Test {
 protected:
  void SetUp() override {
    NpcType05Test::SetUp();
    PlantF32(0x1C8E08, 100.0f);
    PlantF32(0x1C8E04, 200.0f);
    PlantF32(0x1B49F4, 10.0f);
    PlantF32(0x1B589C, 8.0f);
    PlantF32(0x1C82FC, 30.0f);
    PlantF32(0x1B4A58, 5.0f);
    PlantU32(0x1B3D70, 0x3FC00000);  // 1.5
    PlantU32(0x1E6778, 0x1C9000);
    // Everything past the first 88 bytes is filled with 0xCC, so a field that reads 0 or -1
    // afterwards was written by the constructor and not left over from a zeroed allocation.
    memory::FillGuest(npc + 88, 0xCC, 1392 - 88);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t w, uint32_t props) {
          Log("character " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
              std::to_string(int(z)) + " " + Hex(w) + " " + Hex(props));
          // Stores a different table address, as a base constructor would. The test can then see
          // that the derived constructor puts its own table in after the base call returns.
          memory::Store32(s, 0x1C7C44);
          return s;
        });
    Fake<Thiscall, void(uint32_t, float)>(0x2FEF6, [this](uint32_t, float v) { Log("param " + std::to_string(v)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      Log("pack " + Hex(name));
      return 1u;
    });
    // Each request takes the next prop from the list, and an empty list returns 0 like a failed
    // allocation. The size check holds for both props.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 336u);
      if (props.empty()) return 0u;
      const uint32_t p = props.front();
      props.erase(props.begin());
      return p;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
        0xFEADD, [this](uint32_t s, uint32_t pack, uint32_t a, uint32_t b, uint32_t cc, float x, float y, float z) {
          Log("prop " + Hex(pack) + " " + Hex(a) + " " + Hex(b) + " " + Hex(cc) + " " + std::to_string(int(x)) + " " +
              std::to_string(int(y)) + " " + std::to_string(int(z)));
          return s;
        });
    // std::to_string prints a float with six decimals, which is why the expected lines read
    // 40.000000 rather than 40.
    Fake<Thiscall, void(uint32_t, float)>(0xF8848, [this](uint32_t o, float v) { Log("vital " + Hex(o) + " " + std::to_string(v)); });
    Fake<Cdecl, bool(uint32_t)>(0x10CB9E, [this](uint32_t o) {
      Log("marker " + Hex(o));
      return true;
    });
    Fake<Cdecl, void(uint32_t, float)>(0x34132, [this](uint32_t o, float v) { Log("componentG " + Hex(o) + " " + std::to_string(v)); });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t, uint32_t, uint32_t) {
      Log("componentJ " + Hex(o));
      return uint8_t(1);
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t sound, float x, float y, float z, float v) {
      Log("play " + Hex(sound - 0x10000000u) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
          std::to_string(int(z)) + " " + std::to_string(v));
      // The counter is raised before it is returned, so the handles are 1, 2 and 3 and can be
      // matched with the hold lines that follow each play line.
      return int32_t(++sounds);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log("pending " + Hex(o)); });
  }
  uint32_t MakeProp() {
    // 400 bytes are more than the 336 the constructor asks for, which leaves room for the flag
    // bytes read at offsets 330 and 331.
    const uint32_t p = MakeObject({}, 400);
    // Both slots take one float, so the slot number goes into the line to keep them apart. It is
    // captured by value because the stub runs long after the loop has ended.
    for (uint32_t s : {4u, 14u}) {
      SetSlot(p, s, Stub<Thiscall, void(uint32_t, float)>([this, s](uint32_t o, float v) {
        Log("slot " + std::to_string(s) + " " + Hex(o) + " " + std::to_string(v));
      }));
    }
    return p;
  }
  // Position (1, 2, 3) differs from the planted home (100, 200, 10), so the test can tell which of
  // the two a field or a prop was given.
  uint32_t Build() {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        0x11CAF1, npc, 0x1C837Cu, 1.0f, 2.0f, 3.0f, 0x4000u, 0x5150u);
  }
  std::vector<uint32_t> props;
  int32_t sounds = 0;
};

TEST_F(NpcType05ConstructionTest, AFreshObjectWaitsInState2WithTheTimerAt1m30AndNoSweep) {
  PlantF32(0x1B5910, 7.0f);
  PlantF32(0x1B957C, 9.0f);
  PlantF32(0x1B4A54, 40.0f);
  PlantF32(0x1B49FC, 11.0f);
  PlantF32(0x1B59A0, 12.0f);
  const uint32_t first = MakeProp(), hold = MakeProp();
  props = {first, hold};
  // The limit is 120 plus the remainder: 65535 = 273 * 240 + 15, so the state 2 limit checked
  // below is 135.
  draws = {65535};  // 65535 mod 240 = 15
  calls.clear();
  // The stack pointer must be the same after the call, which shows that the constructor removed
  // its own seven-argument frame correctly.
  const uint32_t esp = c.esp;
  EXPECT_EQ(Build(), npc);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls.front(), "character 1C837C 1 2 3 4000 5150");
  EXPECT_EQ(N().base.base.vtable, kNpcType05Vtable);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(N().state2Limit, 135);
  EXPECT_EQ(N().timerMinutes, 1);
  EXPECT_EQ(N().timerSeconds, 30);
  EXPECT_EQ(N().timerElement, 0u);
  EXPECT_EQ(N().sweepSide, -1);
  EXPECT_EQ(N().drainSound, -1);
  EXPECT_EQ(N().rockfallTimer, -600);
  EXPECT_EQ(N().allInside, 1);
  EXPECT_EQ(N().effectPackName, 0x1B60F4u);
  EXPECT_EQ(N().orbitRadius, 8.0f);
  EXPECT_EQ(N().float1208, 1.5f);
  EXPECT_EQ(N().home.x, 100.0f);
  EXPECT_EQ(N().orbitPoint.y, 200.0f);
  EXPECT_EQ(N().orbitPoint.z, 10.0f);
  // The OR of the two is 0 only when both are 0.
  EXPECT_EQ(N().fenceCountdown[0] | N().fenceCountdown[1], 0);
  EXPECT_EQ(N().firstProp, first);
  EXPECT_EQ(N().holdProp, hold);
  // The last word of the object keeps its filler, so construction leaves it undefined and no code
  // may count on it being 0.
  EXPECT_EQ(memory::Load32(npc + 1388), 0xCCCCCCCCu);  // never written
  // The order is part of the check. Packs come before the props made from them, and both props
  // exist before the components are attached. The three sounds sit 30 from home at (130, 200),
  // (100, 170) and (70, 200), at height 10 + 5 = 15, and each is held right after it starts. The
  // entry into the pending list comes last.
  const std::vector<std::string> expected = {
      "param 12.000000", "pack 1B8CC4", "pack 1C8DF4", "pack 1B60B4", "pack 1C8DE8", "pack 1C8DDC",
      "behaviour 6 " + Hex(npc) + " 400000", "script 1C7E50", "behaviour 5 " + Hex(npc) + " 1",
      "behaviour 7 " + Hex(npc) + " 400000",
      "prop 1B60F4 1C8DB0 1C8DBC 1C8DC8 100 200 10", "mask " + Hex(first) + " 1600 0", "mask " + Hex(first) + " 1600 0",
      "slot 14 " + Hex(first) + " 7.000000", "slot 4 " + Hex(first) + " 9.000000", "marker " + Hex(first),
      "prop 1B60F4 1C8D7C 1C8D8C 1C8D9C 100 200 10", "mask " + Hex(hold) + " 1600 0",
      "slot 14 " + Hex(hold) + " 1.000000", "slot 4 " + Hex(hold) + " 5.000000", "vital " + Hex(hold) + " 40.000000",
      "marker " + Hex(hold), "marker " + Hex(npc), "componentG " + Hex(npc) + " 11.000000", "componentJ " + Hex(first),
      "componentJ " + Hex(hold), "componentJ " + Hex(npc), "play 1C9000 130 200 15 1.000000", "hold 1",
      "play 1C9000 100 170 15 1.000000", "hold 2", "play 1C9000 70 200 15 1.000000", "hold 3",
      "list10 " + Hex(npc), "pending " + Hex(npc)};
  // The first entry was checked on its own above. Target lines are dropped, so the comparison does
  // not depend on how many of them the scripts and behaviours produce.
  std::vector<std::string> seen(calls.begin() + 1, calls.end());
  seen.erase(std::remove_if(seen.begin(), seen.end(), [](const std::string& s) { return s.rfind("target", 0) == 0; }),
             seen.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(memory::Load8(first + 330), 1u);
  EXPECT_EQ(memory::Load8(first + 331), 0u);
  EXPECT_EQ(memory::Load8(hold + 331), 1u);
  EXPECT_EQ(N().ambientSounds[2], 3);
  // The first prop is the first prop; the holding prop and 0 are not.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x11CAE1, npc, first)), 1u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x11CAE1, npc, hold)), 0u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x11CAE1, npc, 0u)), 0u);
}

// With no memory for the props, construction still finishes. No prop call is made for either, the
// character alone gets its marker and its component, and it still enters the pending list last.
TEST_F(NpcType05ConstructionTest, PropsThatCannotBeAllocatedStayZeroAndAreLeftOut) {
  props = {};
  calls.clear();
  EXPECT_EQ(Build(), npc);
  EXPECT_EQ(N().firstProp, 0u);
  EXPECT_EQ(N().holdProp, 0u);
  EXPECT_EQ(CountPrefix("prop "), 0);
  EXPECT_EQ(CountPrefix("marker "), 1);
  EXPECT_TRUE(Called("marker " + Hex(npc)));
  EXPECT_EQ(CountPrefix("componentJ "), 1);
  EXPECT_EQ(calls.back(), "pending " + Hex(npc));
  // firstProp is 0 here, so a bare comparison with the argument would answer yes. The expected 0
  // shows that a null argument is turned down before comparing.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x11CAE1, npc, 0u)), 0u);
}

// Calls the destructor twice on one object, first directly and then through the deleting form.
// Handles are stopped but not reset: ambientSounds[0] is set to 4 once and is stopped in both
// runs.
TEST_F(NpcType05Test, DestructionStopsHeldSoundsAndRemovesTheCountdownOnlyWhenThereIsOne) {
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) { Log("base " + Hex(s)); });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x4EF37, [this](uint32_t list, uint32_t key) { Log("remove " + Hex(list) + " " + Hex(key)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t s) { Log("delete " + Hex(s)); });
  PlantU32(0x2C4B78, 0x7700);
  N().drainSound = -1;
  N().ambientSounds[0] = 4;
  N().ambientSounds[1] = -1;
  N().ambientSounds[2] = 6;
  N().timerElement = 0;
  Call<Thiscall, void(uint32_t)>(0x11B1BF, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 4", "stop 6", "base " + Hex(npc)}));
  calls.clear();
  const uint32_t element = Alloc(2000);
  // The key for taking the element off the list is read from the element itself, at offset 1328,
  // and the list address from the global planted above. Both appear in the remove line.
  memory::Store32(element + 1328, 0x4B);
  N().timerElement = element;
  N().drainSound = 9;
  N().ambientSounds[2] = -1;
  // The argument 1 asks for the memory to be freed as well. The delete line therefore comes after
  // the base destructor, and the object's address is still returned.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x11D077, npc, 1u)), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 9", "stop 4", "remove 7700 4B", "base " + Hex(npc), "delete " + Hex(npc)}));
  // The field is cleared along with the removal, so a second destruction would not remove the
  // element again.
  EXPECT_EQ(N().timerElement, 0u);
}

// The limit is 120 + draw mod 240: draw 239 gives 359, while 240 wraps to 120. Without the flag
// the draw has no effect; the limit is 600 and counting starts at 240, already past frame 150
// where state 2 makes its choice.
TEST_F(NpcType05Test, EnteringState2DrawsItsLimitFrom120To359OrWaits240FramesWithoutTheFlag) {
  struct Case {
    int32_t draw;
    uint8_t flag;
    int32_t limit, frames;
  } cases[] = {{0, 1, 120, 0}, {239, 1, 359, 0}, {240, 1, 120, 0}, {65535, 1, 135, 0}, {7, 0, 600, 240}};
  for (const Case& k : cases) {
    draws = {k.draw};
    next = 0;
    N().state = 4;
    N().stateFrames = 77;
    Call<Thiscall, void(uint32_t, uint8_t)>(0x11BE26, npc, k.flag);
    EXPECT_EQ(N().state, 2) << k.draw;
    EXPECT_EQ(N().state2Limit, k.limit) << k.draw;
    EXPECT_EQ(N().stateFrames, k.frames) << k.draw;
  }
  // In the second phase the change goes to state 9 at home.
  PlantF32(0x1B58D8, 3.0f);
  N().secondPhase = 1;
  N().home = {5.0f, 6.0f, 7.0f};
  // A marker value: if the change to state 2 ran after all, the limit would be at least 120, so a
  // 1 afterwards shows that the second phase turned off before the draw.
  N().state2Limit = 1;
  Call<Thiscall, void(uint32_t, uint8_t)>(0x11BE26, npc, uint8_t(1));
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(N().state2Limit, 1);
  EXPECT_EQ(Game(npc).stateMaskHigh & 0x80, 0x80u);
}

// The three calls go just either side of A. At exactly 50 the character only engages and asks for
// no chance; farther out it picks an attack, and closer in it goes to the combo state.
TEST_F(NpcType05Test, PastFrame180ADistanceOfExactlyAEngagesAndJustBeyondItChoosesAnAttack) {
  N().state = 0;
  N().stateFrames = 181;
  Call<Thiscall, void(uint32_t)>(0x11FE47, npc);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(CountPrefix("chance"), 0);
  EXPECT_TRUE(Called("target 7 22"));  // engaged
  // Just beyond A (and below C, above E): the choice draws its 75 % and drains.
  PlaceHero(0, 30.0f, 40.5f);
  calls.clear();
  Mode(3);
  PlantU32(0x1E6764, 0x1C9100);
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float v) {
    Log("sound " + Hex(sound - 0x10000000u) + " " + Hex(emitter) + " " + std::to_string(v));
    return 12;
  });
  Call<Thiscall, void(uint32_t)>(0x11FE47, npc);
  EXPECT_EQ(N().state, 5);
  EXPECT_EQ(N().drainLimit, 300);
  EXPECT_EQ(N().drainSound, 12);
  EXPECT_TRUE(Called("chance 75"));
  EXPECT_TRUE(Called("script 1C8EC0"));
  EXPECT_TRUE(Called("sound 1C9100 " + Hex(npc) + " 1.000000"));
  // Closer than A: the combo state.
  PlaceHero(0, 30.0f, 39.0f);
  // The distance is sqrt(900 + 1521), about 49.2, and the frame count is only 2. The combo state
  // therefore does not wait for frame 180 as the attack choice does.
  N().state = 0;
  N().stateFrames = 2;
  Call<Thiscall, void(uint32_t)>(0x11FE47, npc);
  EXPECT_EQ(N().state, 4);
}

// The next script is (last + 1 + draw) mod 3. With a draw of 0 or 1 this reaches the two other
// scripts and never the last one: last 1 with draw 1 gives 3 mod 3 = 0.
TEST_F(NpcType05Test, TheComboNeverRepeatsTheLastScript) {
  PlaceHero(0, 10.0f, 0.0f);
  heading = 0;
  struct Case {
    int32_t last, draw, next;
  } cases[] = {{2, 0, 0}, {2, 1, 1}, {0, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 1, 0}};
  for (const Case& k : cases) {
    // The last script is kept in a global and not in the object, so each case has to set it.
    NpcType05LastComboScript = k.last;
    // The first draw picks the script and the second is the number of scripts after which the
    // combo ends. With 2 drawn and one script played, the state stays 4.
    draws = {k.draw, 2};
    next = 0;
    N().state = 4;
    N().stateFrames = 45;
    N().comboCount = 0;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x11BEA2, npc);
    EXPECT_EQ(NpcType05LastComboScript.Get(), k.next) << k.last << " " << k.draw;
    // Script names count from 1 while the index counts from 0, hence the + 1.
    EXPECT_TRUE(Called("script combo_attack" + std::to_string(k.next + 1))) << k.last << " " << k.draw;
    EXPECT_EQ(N().comboCount, 1);
    EXPECT_EQ(N().stateFrames, 0);
    EXPECT_EQ(N().state, 4);  // one script is below the drawn 2
  }
}

// Follows the whole update in three stages: without a hero in state 0, without a hero in another
// state, and with a hero in state 10. The object is not rebuilt between them, so the countdown
// made in the first stage shows that the second makes no new one.
TEST_F(NpcType05Test, WithNoHeroAvailableTheUpdateOnlyCountsOrbitsAndMakesTheCountdown) {
  PlantU32(0x2C2F94, 0);
  PlantF32(0x1B3D48, 0.5f);
  PlantF32(0x1B47FC, -1.0f);
  N().home = {100.0f, 200.0f, 10.0f};
  N().orbitRadius = 8.0f;
  N().timerMinutes = 1;
  N().timerSeconds = 30;
  N().state = 0;
  N().stateFrames = 3;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t r) {
    EXPECT_EQ(memory::Load32(r), o);
    Log("frame " + Hex(o));
    return uint8_t(1);
  });
  std::vector<int32_t> angles;
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    angles.push_back(a);
    return 0.5;
  });
  std::vector<int32_t> cosAngles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    cosAngles.push_back(a);
    return 0.25;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x3A7DC, [this](uint32_t out, uint32_t format, float v, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
        // Writes the number itself where the text would go, so the text call can read it back and
        // show that field 0 got the minutes and field 1 the seconds.
        memory::Store32(out, uint32_t(v));
        Log("format " + Hex(format) + " " + std::to_string(v));
      });
  const uint32_t lookup = MakeObject({{5, Stub<Thiscall, void(uint32_t, int32_t, uint32_t)>([this](uint32_t, int32_t i, uint32_t text) {
                                         Log("text " + std::to_string(i) + " " + std::to_string(memory::Load32(text)));
                                       })}});
  Fake<Cdecl, uint32_t()>(0x113CA, [lookup] { return lookup; });
  const uint32_t element = Alloc(2000);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5060A, [&](uint32_t a, uint32_t b, int32_t n) {
    Log("create " + Hex(a) + " " + Hex(b) + " " + std::to_string(n));
    return element;
  });
  Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t, float v) { Log("param " + std::to_string(v)); });
  Fake<Thiscall, void(uint32_t, int32_t, int32_t, int32_t)>(0x4DCC1, [this](uint32_t, int32_t r, int32_t g, int32_t b) {
    Log("colour " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
  });
  state::GameTick = 4;
  Call<Thiscall, void(uint32_t)>(0x11FEDC, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(npc), "format 1B4820 1.000000", "text 0 1",
                                             "format 1B4820 30.000000", "text 1 30", "create 1C5170 1C8F34 20",
                                             "param -1.000000", "colour 128 128 64"}));
  EXPECT_EQ(N().timerElement, element);
  EXPECT_EQ(memory::Load8(element + 1880), 1u);
  EXPECT_EQ(angles, std::vector<int32_t>{500});
  EXPECT_EQ(cosAngles, angles);
  // The two angle fakes return fixed fractions: x is 100 + 8 * 0.25 = 102 and y is 200 + 8 * 0.5 =
  // 204.
  EXPECT_EQ(N().orbitPoint.x, 102.0f);
  EXPECT_EQ(N().orbitPoint.y, 204.0f);
  EXPECT_EQ(N().orbitPoint.z, 14.0f);
  EXPECT_EQ(N().stateFrames, 4);
  EXPECT_EQ(N().updateCount, 1);
  EXPECT_EQ(N().tauntFrames, 1);
  EXPECT_EQ(N().framesSinceHold, 1);
  EXPECT_EQ(N().state, 0);
  // In another state the character parks in state 0 with its idle script.
  calls.clear();
  N().state = 7;
  Call<Thiscall, void(uint32_t)>(0x11FEDC, npc);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_TRUE(Called("script 1C7E50"));
  EXPECT_EQ(CountPrefix("create"), 0);  // made once
  // With a hero available the state's case of the image table runs, then the five routines.
  PlantU32(0x2C2F94, 1);
  // All twelve entries first get one common address; state 10 then gets its own, 0x12011A + 72 =
  // 0x120162. The test runs only state 10, so the others just need a valid target.
  for (uint32_t s = 0; s < 12; ++s) PlantU32(0x120199 + 4 * s, 0x120169);
  PlantU32(0x120199 + 4 * 10, 0x12011A + 9 * 8);
  for (uint32_t at : {0x11E6B4u, 0x11B53Eu, 0x11F9D3u, 0x11F2E6u, 0x11B286u}) {
    Fake<Thiscall, void(uint32_t)>(at, [this, at](uint32_t o) { Log("after " + Hex(at) + " " + Hex(o)); });
  }
  calls.clear();
  N().state = 10;
  // The update raises the frame count before it runs the state's routine, so 135 becomes the 136
  // at which the stagger ends.
  N().stateFrames = 135;
  chances = {0};
  Call<Thiscall, void(uint32_t)>(0x11FEDC, npc);
  EXPECT_EQ(N().state, 4);  // stagger over at 136: 33 % says no
  // The five routines must be the last entries in the log, in this order, so nothing that logs may
  // run after them.
  const std::vector<std::string> after(calls.end() - 5, calls.end());
  EXPECT_EQ(after, (std::vector<std::string>{"after 11E6B4 " + Hex(npc), "after 11B53E " + Hex(npc),
                                             "after 11F9D3 " + Hex(npc), "after 11F2E6 " + Hex(npc),
                                             "after 11B286 " + Hex(npc)}));
  EXPECT_TRUE(Called("chance 33"));
}

// Each row gives a hero distance, the scripted chances and the wait since the last hold. Limits C
// and D are exclusive, so at exactly 120 or 200 no attack is chosen and the state stays 2. The
// seize needs more than 600 frames since the last hold: 601 passes and 600 does not.
TEST_F(NpcType05Test, TheAttackChoiceFollowsTheDistanceBands) {
  PlantU32(0x1E6764, 0x1C9100);
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float v) {
    EXPECT_NE(item, 0u);
    EXPECT_EQ(o, npc);
    EXPECT_EQ(v, 1.0f);
    return 12;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, float,
                   uint32_t, uint32_t, uint32_t, float)>(
      0x60126, [this](uint32_t def, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                      float h, float i, float j, float k, uint32_t l, uint32_t m, uint32_t n, float o) {
        Log("reinit " + Hex(def) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " +
            std::to_string(d) + " " + std::to_string(e) + " " + std::to_string(f) + " " + std::to_string(g) + " " +
            std::to_string(h) + " " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) + " " +
            std::to_string(l) + " " + std::to_string(m) + " " + std::to_string(n) + " " + std::to_string(o));
      });
  PlantF32(0x1B4A6C, 2.5f);
  PlantF32(0x1B4A70, 3.5f);
  Fake<Thiscall, void(uint32_t)>(0x11D535, [this](uint32_t o) { Log("seize " + Hex(o)); });
  struct Case {
    float x;
    std::vector<uint32_t> chances;
    int32_t framesSinceHold;
    int32_t state;
    bool seized;
  } cases[] = {
      {150.0f, {}, 0, 7, false},        // C < d < D: strikes
      {200.0f, {}, 0, 2, false},        // d = D: nothing
      {120.0f, {}, 0, 2, false},        // d = C: nothing
      {100.0f, {1}, 601, 2, true},      // between E and C, 75 % and a long wait: seize
      {100.0f, {1}, 600, 5, false},     // too soon after a hold: drain
      {100.0f, {0}, 601, 5, false},     // the 75 % fails: drain
      {20.0f, {1}, 0, 6, false},        // d = E: 50 % wave
      {10.0f, {0}, 0, 5, false},        // the 50 % fails: drain
  };
  for (const Case& k : cases) {
    PlaceHero(0, k.x, 0.0f);
    // 6 is the highest mode in which the choice still runs; the check after the loop shows that 7
    // blocks it.
    Mode(6);
    N().seizing = 0;
    N().state = 2;
    N().drainSound = -1;
    N().framesSinceHold = k.framesSinceHold;
    chances = k.chances;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x11FD87, npc);
    EXPECT_EQ(N().state, k.state) << k.x;
    EXPECT_EQ(Called("seize " + Hex(npc)), k.seized) << k.x;
    EXPECT_TRUE(Called("target 7 24")) << k.x;  // engaged directly
    // State 7 begins at frame 30 and its first strike comes at frame 80, so the wait is 50 frames.
    if (k.state == 7) EXPECT_EQ(N().stateFrames, 30);
    if (k.state == 6) {
      // The 2.5 and 3.5 are the two constants planted above; the line pins the order of all the
      // arguments after the first.
      EXPECT_TRUE(Called("reinit 454868 65 65 255 40 100 200 200 0.000000 2.500000 3.500000 0.000000 1 1 6 0.000000"));
      EXPECT_TRUE(Called("script 1C8D0C"));
    }
  }
  // Nothing while the mode is 7 or more, or while a seize is under way.
  Mode(7);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11FD87, npc);
  Mode(2);
  N().seizing = 1;
  Call<Thiscall, void(uint32_t)>(0x11FD87, npc);
  // The log is not cleared between the two calls, so this one check covers both the mode and the
  // seize. Engaging always shows up as a target line, so none means that the choice returned
  // before it.
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("target", 0) == 0; }));
}

// Distance E counts as far here: at exactly 20 the character orbits, while the attack choice
// treats 20 as near. Close by, tauntFrames decides when to act; farther out, stateFrames does.
TEST_F(NpcType05Test, State2TauntsCloseByAndGoesRoundItsOrbitFartherOut) {
  Fake<Thiscall, void(uint32_t)>(0x11D535, [this](uint32_t o) { Log("seize " + Hex(o)); });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float,
                   float, uint32_t, uint32_t, uint32_t, float)>(
      0x60126, [](uint32_t def, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float,
                  float, float, uint32_t, uint32_t, uint32_t, float) { EXPECT_NE(def, 0u); });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float v) {
    EXPECT_NE(item, 0u);
    EXPECT_EQ(o, npc);
    EXPECT_EQ(v, 1.0f);
    return 12;
  });
  PlantF32(0x1B49F4, 6.0f);
  // Closer than E: the taunt waits for 91 frames, then the draw picks the script.
  PlaceHero(0, 10.0f, 0.0f);
  struct Case {
    int32_t draw;
    std::vector<uint32_t> chances;
    std::string script;
    int32_t state;
  } cases[] = {{3, {}, "script 1C8F24", 2}, {4, {}, "script 1C8F14", 2}, {5, {1}, "script 1C8F08", 2}, {5, {0}, "script 1C8D0C", 6}};
  for (const Case& k : cases) {
    N().state = 2;
    N().stateFrames = 149;
    // The count is raised before it is compared, so 90 becomes 91 and the taunt fires and resets
    // it. Starting from 89 it only reaches 90 and no script runs.
    N().tauntFrames = 90;
    draws = {k.draw};
    next = 0;
    chances = k.chances;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x11FC1D, npc);
    EXPECT_TRUE(Called(k.script)) << k.draw;
    EXPECT_EQ(N().tauntFrames, 0) << k.draw;
    EXPECT_EQ(N().state, k.state) << k.draw;
  }
  N().state = 2;
  N().tauntFrames = 89;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11FC1D, npc);
  EXPECT_EQ(N().tauntFrames, 90);
  EXPECT_EQ(CountPrefix("script"), 0);
  // At E or beyond: round the orbit, seizing at the drawn frame.
  PlaceHero(0, 20.0f, 0.0f);
  N().orbitPoint = {1.0f, 2.0f, 3.0f};
  N().stateFrames = 130;
  // The seize happens on the frame that equals the drawn limit, and the orbit goal is still set in
  // the same call.
  N().state2Limit = 130;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11FC1D, npc);
  EXPECT_TRUE(Called("seize " + Hex(npc)));
  EXPECT_TRUE(Called("goal 8 6.000000"));
  // From frame 150 the choice: 40 % blast line first.
  N().stateFrames = 240;
  chances = {1};
  Call<Thiscall, void(uint32_t)>(0x11FC1D, npc);
  EXPECT_EQ(N().state, 8);
  struct Pick {
    float x;
    std::vector<uint32_t> chances;
    int32_t state;
  } picks[] = {{40.0f, {0}, 6}, {50.0f, {0}, 2}, {80.0f, {0}, 5}, {120.0f, {0}, 2}, {130.0f, {0, 1}, 7}, {130.0f, {0, 0}, 8}};
  // The first answer, 0, turns down the blast line and leaves the distance to decide: below A the
  // wave, between A and C the drain, beyond C a strike or the blast line by a second chance. At
  // exactly A or C nothing is chosen and the state stays 2.
  for (const Pick& k : picks) {
    PlaceHero(0, k.x, 0.0f);
    N().state = 2;
    N().stateFrames = 150;
    N().drainSound = 5;
    chances = k.chances;
    Call<Thiscall, void(uint32_t)>(0x11FC1D, npc);
    EXPECT_EQ(N().state, k.state) << k.x;
    if (k.state == 5) EXPECT_EQ(N().drainLimit, 300);  // 180 is raised to 300
  }
}

TEST_F(NpcType05Test, SingleStrikesWaitForTheFacingAndEndInACloseOrBlastState) {
  PlaceHero(0, 10.0f, 0.0f);
  N().state = 7;
  N().stateFrames = 79;
  Call<Thiscall, void(uint32_t)>(0x11BF86, npc);
  EXPECT_EQ(CountPrefix("script"), 0);
  N().stateFrames = 80;
  // The number of strikes needed is the draw plus one. The list holds one entry, so each strike
  // draws the same 1 and the second strike ends the state.
  draws = {1};  // two strikes needed
  Call<Thiscall, void(uint32_t)>(0x11BF86, npc);
  EXPECT_TRUE(Called("script 1C8D30"));
  EXPECT_EQ(N().strikeCount, 1);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(N().state, 7);
  N().stateFrames = 80;
  // The last strike asks one chance for what follows; a failure leads to the blast state 8.
  chances = {0};
  Call<Thiscall, void(uint32_t)>(0x11BF86, npc);
  EXPECT_EQ(N().state, 8);
  // Not facing: after 121 frames the close state.
  heading = 0x8000;
  N().state = 7;
  N().stateFrames = 120;
  Call<Thiscall, void(uint32_t)>(0x11BF86, npc);
  EXPECT_EQ(N().state, 7);
  N().stateFrames = 121;
  Call<Thiscall, void(uint32_t)>(0x11BF86, npc);
  EXPECT_EQ(N().state, 4);
}

TEST_F(NpcType05Test, TheStaggerStartsItsScriptAndItsCueRunsOnceAtFrame15) {
  N().state = 2;
  N().stateFrames = 99;
  Call<Thiscall, void(uint32_t)>(0x11D093, npc);
  EXPECT_EQ(N().state, 10);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_TRUE(Called("script 1C8E0C"));
  calls.clear();
  N().stateFrames = 15;
  Call<Thiscall, void(uint32_t)>(0x11D0B6, npc);
  // Frame 15 alone is not enough; the cue also needs its flag. The flag is cleared as the cue
  // runs, so of the next two calls at the same frame only the first logs anything.
  EXPECT_TRUE(calls.empty());
  N().state10Cue = 1;
  Call<Thiscall, void(uint32_t)>(0x11D0B6, npc);
  Call<Thiscall, void(uint32_t)>(0x11D0B6, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"behaviour 6 " + Hex(npc) + " 400000", "script 1C8E20"}));
  EXPECT_EQ(N().state10Cue, 0);
  N().stateFrames = 136;
  // A passed chance goes back to state 2 by the drawing path, and draw 0 gives the smallest limit,
  // 120. A failed one leads to state 4, as the update test shows.
  chances = {1};
  draws = {0};
  Call<Thiscall, void(uint32_t)>(0x11D0B6, npc);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().state2Limit, 120);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The draw preparation: PrepareObjectRenderNow on the character, then the render part's
// (slot 38) slot 12 with the colour word 0x20643232.
TEST_F(NpcType05Test, ThePreparationRendersNowThenSetsTheRenderPartsColour) {
  Fake<Thiscall, void(uint32_t)>(0xD9277, [this](uint32_t o) { Log("prepare " + Hex(o)); });
  const uint32_t render = MakeObject({});
  SetSlot(render, 12, Stub<Thiscall, void(uint32_t, uint32_t)>([this, render](uint32_t o, uint32_t colour) {
    EXPECT_EQ(o, render);
    Log("colour " + Hex(colour));
  }));
  // The render part is reached through the character's slot 38, so the stub has to be in place
  // before the call.
  SetSlot(npc, 38, Returns(render));
  calls.clear();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(0x11B21F, npc);
  EXPECT_EQ(c.esp, esp);
  // The order matters here: the colour has to be set after the preparation has run, and exactly
  // once.
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare " + Hex(npc), "colour 20643232"}));
}

}  // namespace
}  // namespace characters
