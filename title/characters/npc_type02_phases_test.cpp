/*
 * Drives the character through its encounter by calling guest routines at fixed addresses, then
 * compares an ordered log of calls and the object's fields with the expected ones. The first
 * fixture replaces the sound, emitter, session and prop routines with fakes that append lines to
 * the shared calls list; the second builds on it with a home position, two heroes and chosen
 * distances for the walk home. A test plants fields, runs a routine and reads both results, so
 * calls is cleared wherever two steps must be judged apart.
 */
#include <set>
#include <string>
#include <vector>

#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

// The fakes capture this and read these fields when the guest code calls them, not when they are
// installed. A test can therefore change active or add a prop after SetUp and the next guest call
// sees it.
class NpcType02PhaseTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // Acts as a type check: an object comes back unchanged only if Prop added it to props, and 0
    // means it is something else. An entry made with plain MakeObject is refused here.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(to, 0x1E6684u);
          return props.count(o) ? o : 0u;
        });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x1112AD, [this](uint32_t p, int32_t m) { Log("prop " + Hex(p) + " " + std::to_string(m)); });
    Fake<Thiscall, void(uint32_t, int32_t)>(0xFA51A, [this](uint32_t e, int32_t m) { Log("emitter " + Hex(e) + " " + std::to_string(m)); });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [this](int32_t i) { return active[i]; });
    PlantU32(0x1E6678, AllocString("pack"));
    PlantU32(0x1E6668, AllocString("start-a"));
    PlantU32(0x1E6660, AllocString("start-b"));
    PlantU32(0x1E6664, AllocString("end"));
    // The play fake subtracts 0x10000000 before it reads the name, so the lookup must have been
    // made with flag 1. For example an item at 0x5000 becomes 0x10005000 and then 0x5000 again;
    // with flag 0 the subtraction would give a wrong address and the logged name would not match.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t flag) {
      return item + flag * 0x10000000;  // the item's name address, marked with the flag
    });
    // Handles rise from 40 in the order of the calls, so the log shows which of several sounds is
    // later held or stopped.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t o, float v) {
      Log("play " + memory::ReadGuestCString(s - 0x10000000, 16) + " " + Hex(o) + " " + std::to_string(v));
      return nextSound++;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    // The two records are 184 bytes apart and keep the session pointer at offset 0x70, which puts
    // the pointers at 0x44A890 and 0x44A948.
    for (uint32_t i = 0; i < 2; ++i) {
      sessions[i] = MakeObject({});
      SetSlot(sessions[i], 6, Stub<Thiscall, void(uint32_t)>([this, i](uint32_t self) {
        EXPECT_EQ(self, sessions[i]);
        Log("session " + std::to_string(i));
      }));
      memory::Store32(0x44A820 + 184 * i + 0x70, sessions[i]);
    }
  }
  // Inserting the address into props is what makes the object pass the type check; the two mask
  // words decide whether the mode routine accepts it and show what it changed.
  uint32_t Prop(uint32_t low, uint32_t high) {
    const uint32_t p = MakeObject({}, 384);
    Game(p).stateMaskLow = low;
    Game(p).stateMaskHigh = high;
    props.insert(p);
    return p;
  }
  // Fills slot i of the pointer list at 0x453F48 through the guest's own store routine. The
  // routine that sets prop modes finds its props in this list.
  void Remember(uint32_t i, uint32_t o) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, 0x453F48 + 4 * i, o); }

  std::set<uint32_t> props;
  uint32_t active[2] = {1, 1};
  uint32_t sessions[2] = {};
  int32_t nextSound = 40;
};

TEST_F(NpcType02PhaseTest, PropModesSkipEmptyDestroyedAndForeignEntries) {
  // Slot 0 stays empty, slot 1 holds a prop with bit 0x800000 set and slot 2 an object that fails
  // the type check, which leaves slot 3 as the one entry that may receive a mode.
  const uint32_t destroyed = Prop(0x800000, 0x1);
  const uint32_t other = MakeObject({}, 384);
  const uint32_t live = Prop(0x10, 0x1);
  Remember(1, destroyed);
  Remember(2, other);
  Remember(3, live);
  struct Case { int32_t mode; uint32_t high; };
  // Mode 0 sets bit 0x80 of the high word, modes 1 and 2 clear it and mode 3 leaves it alone. Mode
  // 0 is repeated before each of the others so that they start from 0x81; starting from 0x01, a
  // mode that cleared nothing would look the same as one that did.
  for (const Case k : {Case{0, 0x81}, Case{1, 0x01}, Case{0, 0x81}, Case{2, 0x01}, Case{0, 0x81}, Case{3, 0x81}}) {
    calls.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(0x1134F1, 0xCCCCu, k.mode);
    EXPECT_EQ(Game(live).stateMaskHigh, k.high) << k.mode;
    EXPECT_EQ(calls.back(), "prop " + Hex(live) + " " + std::to_string(k.mode));
    EXPECT_FALSE(Logged("prop " + Hex(destroyed) + " " + std::to_string(k.mode)));
    EXPECT_EQ(Game(destroyed).stateMaskHigh, 0x1u);
  }
  EXPECT_EQ(calls.size(), 1u);  // mode 3 changes no mask
}

TEST_F(NpcType02PhaseTest, StartingAPhasePlaysItsSoundsAndChoosesTheFirstAttack) {
  PlantF32(0x1B4994, 1.0f);
  N().companion = 0x7000;
  // With entry 0 inactive the log may hold session 1 but not session 0.
  active[0] = 0;
  N().phase = 0;
  Call<Thiscall, void(uint32_t)>(0x113587, npc);
  const std::string o = Hex(npc);
  // The whole list is compared, so the order matters too. start-a receives handle 40 and start-b
  // 41, and just the second is held and kept as the loop's handle.
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + o + " 0 80", "session 1", "emitter 7000 0",
                                             "play start-a " + o + " 1.000000", "play start-b " + o + " 1.000000",
                                             "hold 41"}));
  EXPECT_EQ(N().loopSoundHandle, 41);
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().state3Param, 4);
  struct Case { int32_t phase, state, param; };
  // State 9 and set 0 are planted before each start. Phase 4 chooses no attack, so both must
  // survive it, while phase 3 also records the old state 9, clears the decision timer and switches
  // to set 1.
  for (const Case k : {Case{1, 4, 4}, Case{2, 5, 4}, Case{3, 6, 0}, Case{4, 9, 0}}) {
    N().state = 9;
    N().behaviourSet = 0;
    N().decisionTimer = 33;
    N().phase = k.phase;
    Call<Thiscall, void(uint32_t)>(0x113587, npc);
    EXPECT_EQ(N().state, k.state) << k.phase;
    if (k.phase == 3) {
      EXPECT_EQ(N().decisionTimer, 0);
      EXPECT_EQ(N().previousState, 9);
      EXPECT_EQ(N().behaviourSet, 1);
      EXPECT_TRUE(Logged("target player " + o + " 3"));
    }
    if (k.phase == 4) EXPECT_EQ(N().behaviourSet, 0);
  }
  EXPECT_EQ(N().state4Param, 4);
  EXPECT_EQ(N().state5Param, 4);
  // The second start overwrote the loop's handle: the ending stops only the last one.
  calls.clear();
  // Five starts took two handles each, 40 to 49, so the last start-b holds 49 while 41 belongs to
  // the first start.
  Call<Thiscall, void(uint32_t)>(0x11367B, npc);
  EXPECT_TRUE(Logged("stop 49"));
  EXPECT_FALSE(Logged("stop 41"));
}

TEST_F(NpcType02PhaseTest, EndingAPhaseStopsTheLoopAndReturnsToTheChoice) {
  N().companion = 0x7000;
  N().loopSoundHandle = 12;
  N().state = 7;
  N().ignoreDamage = 1;
  // Bit 0x80 is the one that starting a phase sets; ending it takes 0x81 back to 1 and leaves the
  // low bit.
  Game(npc).stateMaskHigh = 0x81;
  Call<Thiscall, void(uint32_t)>(0x11367B, npc);
  const std::string o = Hex(npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + o + " 0 1", "emitter 7000 2", "script " + o + " 1C86E8",
                                             "play end " + o + " 1.000000", "stop 12"}));
  EXPECT_EQ(N().loopSoundHandle, -1);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().behaviourSet, 2);
  EXPECT_EQ(N().ignoreDamage, 0u);
  calls.clear();
  // The first ending left the handle at -1, so this one has nothing to stop. rfind with position 0
  // returns 0 just for a line that begins with the word.
  Call<Thiscall, void(uint32_t)>(0x11367B, npc);
  for (const auto& l : calls) EXPECT_NE(l.rfind("stop", 0), 0u);
}

TEST_F(NpcType02PhaseTest, WaitingOpensTheNextPhaseAfterFourHundredAndTwentyOneFrames) {
  const uint32_t live = Prop(0x10, 0);
  Remember(0, live);
  // Entering the wait in set 1 puts the props in mode 2; from phase 4 it waits in set 2.
  N().phase = 3;
  N().state = 5;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x115408, npc, 1);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().previousState, 5);
  EXPECT_EQ(N().behaviourSet, 1);
  EXPECT_TRUE(Logged("prop " + Hex(live) + " 2"));
  EXPECT_TRUE(Logged("script " + Hex(npc) + " 1C7E50"));
  calls.clear();
  N().phase = 4;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x115408, npc, 1);
  EXPECT_EQ(N().behaviourSet, 2);
  EXPECT_FALSE(Logged("prop " + Hex(live) + " 2"));
  struct Case { int32_t timer, phase; bool starts; };
  // A start is recognised by its start-a line. The timer has to exceed 420, so 420 keeps waiting
  // and 421 starts, but in phase 4 even 421 starts nothing.
  for (const Case k : {Case{420, 0, false}, Case{421, 0, true}, Case{421, 4, false}, Case{900, 3, true}}) {
    calls.clear();
    N().stateTimer = k.timer;
    N().phase = k.phase;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x115467, npc, 1);
    EXPECT_EQ(Logged("play start-a " + Hex(npc) + " 1.000000"), k.starts) << k.timer << " " << k.phase;
  }
  // Other sets: only the second form moves on, straight to state 1.
  N().state = 0;
  // A timer of 5 shows that the second form does not wait for frame 421. Set 3 and ignoreDamage 1
  // must survive the move, whereas ending a phase would leave them at 2 and 0.
  N().stateTimer = 5;
  N().behaviourSet = 3;
  N().ignoreDamage = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x115467, npc, 0);
  EXPECT_EQ(N().state, 0);
  N().secondForm = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x115467, npc, 0);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().stateTimer, 0);
  EXPECT_EQ(N().behaviourSet, 3);
  EXPECT_EQ(N().ignoreDamage, 1u);
}

class NpcType02HomeTest : public NpcType02PhaseTest {
 protected:
  void SetUp() override {
    NpcType02PhaseTest::SetUp();
    // Compared with a squared distance, since the fake for 0x3A597 takes no root: 100.0 means 10
    // units from home.
    PlantF32(0x1BA728, 100.0f);
    PlantF32(0x1B4994, 2.0f);
    PlantF32(0x1B4DF0, 3.0f);
    PlantF32(0x1B4948, 0.5f);
    N().homePosition = {10.0f, 20.0f, 0.0f};
    const uint32_t channel = MakeObject({});
    // Arrival is read through a chain: slot 35 of the character gives an object, its slot 8 gives
    // channel, and slot 8 of channel returns the 16-bit status that the tests change between
    // calls.
    SetSlot(channel, 8, Stub<Thiscall, uint16_t(uint32_t)>([this, channel](uint32_t c) {
              EXPECT_EQ(c, channel);
              return status;
            }));
    SetSlot(npc, 35, Returns(MakeObject({{8, Returns(channel)}})));
    SetSlot(npc, 5, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, npc);
      return 10.0;
    }));
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A597, [](uint32_t a, uint32_t b) {
      const double dx = memory::LoadF32(a) - memory::LoadF32(b), dy = memory::LoadF32(a + 4) - memory::LoadF32(b + 4);
      return dx * dx + dy * dy;
    });
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, npc);
      return heroDistance[p];
    });
    // Reports a hit with the fixed offset (4, -6). Scaled by the planted 0.5 this becomes the
    // shove (2, -3, 0) that the tests expect.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x3943F, [this](uint32_t a, uint32_t b, uint32_t out) {
      Log("test " + std::to_string(memory::LoadF32(a)) + " " + std::to_string(memory::LoadF32(a + 8)) + " " +
          std::to_string(memory::LoadF32(b)) + " " + std::to_string(memory::LoadF32(b + 8)));
      memory::StoreF32(out, 4.0f);
      memory::StoreF32(out + 4, -6.0f);
      return true;
    });
    // The four trailing arguments are combined with OR, so a single comparison proves that none of
    // them has a bit set.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          Log("shove " + Hex(o) + " " + std::to_string(memory::LoadF32(d)) + " " + std::to_string(memory::LoadF32(d + 4)) +
              " " + std::to_string(memory::LoadF32(d + 8)));
          return 0u;
        });
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({{5, Stub<Thiscall, double(uint32_t)>([this, i](uint32_t h) {
                                 EXPECT_EQ(h, heroes[i]);
                                 return 1.5;
                               })}},
                             1000);
      Game(heroes[i]).position = {float(i) + 1.0f, 2.0f, 0.0f};
      // The hero pointer lies at offset 0x6C of the same 184-byte record, directly before the
      // session pointer at 0x70.
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
    }
  }
  // With flag 1 the state is left for the wait in state 0, and with flag 0 for state 8.
  void Return(uint8_t flag) { Call<Thiscall, void(uint32_t, uint32_t)>(0x115620, npc, flag); }

  uint16_t status = 0;
  double heroDistance[2] = {500.0, 500.0};
  uint32_t heroes[2] = {};
};

TEST_F(NpcType02HomeTest, TheFirstFrameSendsTheCharacterHomeOrLeavesAtOnce) {
  N().stateTimer = 1;
  N().state = 2;
  Game(npc).position = {10.0f, 29.0f, 0.0f};  // 81 from home
  Return(1);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().behaviourSet, 1);
  N().stateTimer = 1;
  N().state = 2;
  calls.clear();
  Return(0);
  EXPECT_EQ(N().state, 8);
  EXPECT_EQ(calls.front(), "flag400000 " + Hex(npc));
  N().stateTimer = 1;
  N().state = 2;
  calls.clear();
  Game(npc).position = {10.0f, 30.0f, 0.0f};  // 100: not within
  Return(0);
  EXPECT_EQ(N().state, 2);
  // The destination is passed as the address of the home position inside the character, npc +
  // 1360, and 2.000000 is the value planted at 0x1B4994.
  EXPECT_EQ(calls, (std::vector<std::string>{"flag400000 " + Hex(npc), "go to " + Hex(npc) + " " + Hex(npc + 1360) + " 2.000000"}));
}

TEST_F(NpcType02HomeTest, SetOneLeavesOnArrivalOrAfterAHundredAndTwentyOneFrames) {
  Game(npc).position = {500.0f, 20.0f, 0.0f};
  struct Case { int32_t timer; uint16_t status; bool leaves; };
  // Arrival is bit 0x100 alone: 0x00FF fills the low byte and the character still walks on.
  // Without arrival it leaves at timer 121, not at 120. The state is planted again in each round
  // because a leaving case changes it.
  for (const Case k : {Case{2, 0, false}, Case{120, 0x00FF, false}, Case{121, 0, true}, Case{5, 0x100, true}}) {
    N().state = 2;
    N().stateTimer = k.timer;
    status = k.status;
    calls.clear();
    Return(1);
    EXPECT_EQ(N().state, k.leaves ? 0 : 2) << k.timer;
    for (const auto& l : calls) EXPECT_NE(l.rfind("shove", 0), 0u);
  }
}

TEST_F(NpcType02HomeTest, SetTwoShovesTheNearerHeroOutOfItsBody) {
  Game(npc).position = {500.0f, 20.0f, 0.0f};
  N().state = 2;
  N().stateTimer = 3;
  // Both distances are under the limit of 30, which is the planted 3.0 times the 10.0 from slot 5,
  // so the smaller one decides and hero 0 is shoved.
  heroDistance[0] = 20.0;
  heroDistance[1] = 29.0;
  Return(0);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(calls.back(), "shove " + Hex(heroes[0]) + " 2.000000 -3.000000 0.000000");
  EXPECT_TRUE(Logged("test 1.000000 3.000000 500.000000 10.000000"));
  // Equal distances choose player 1; at the radius limit nobody is shoved.
  calls.clear();
  heroDistance[0] = heroDistance[1] = 30.0;
  Return(0);
  EXPECT_TRUE(calls.empty());
  heroDistance[0] = heroDistance[1] = 29.0;
  Return(0);
  EXPECT_EQ(calls.back(), "shove " + Hex(heroes[1]) + " 2.000000 -3.000000 0.000000");
  // A missing hero stops the shove; arrival still leaves for state 8.
  calls.clear();
  // The distances are still equal at 29.0, so the choice falls on hero 1, whose pointer is now
  // zero.
  memory::Store32(0x44A88C + 184, 0);
  status = 0x100;
  Return(0);
  EXPECT_EQ(N().state, 8);
  for (const auto& l : calls) EXPECT_NE(l.rfind("shove", 0), 0u);
}

TEST_F(NpcType02PhaseTest, TheDeletingDestructorFreesOnlyWithBitZero) {
  // Logs the offset inside the character instead of the address, so the expected text can be built
  // with offsetof.
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
    Log("release " + Hex(h - npc));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) { Log("destroy " + Hex(s)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t s) { Log("delete " + Hex(s)); });
  // Flags 2 has bit 0 clear, so the object is torn down but its memory is kept, and the same
  // address can go through the second call with flags 1.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1153EC, npc, 2)), npc);
  // The two handles, B then A, then the character.
  const std::vector<std::string> released = {"release " + Hex(offsetof(NpcType02, handleB)),
                                             "release " + Hex(offsetof(NpcType02, handleA))};
  std::vector<std::string> want = released;
  want.push_back("destroy " + Hex(npc));
  EXPECT_EQ(calls, want);
  calls.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1153EC, npc, 1);
  want.push_back("delete " + Hex(npc));
  EXPECT_EQ(calls, want);
}

}  // namespace
}  // namespace characters
