/*
 * Calls the character's routines by guest address against planted floats and faked callees, then
 * checks the record's fields and the ordered log in `calls`. Three fixtures build on each other:
 * the first lays out the character, the second adds a target, a floor and vector routines, the
 * third gives both players sessions that log. Most tests write state and stateFrames by hand and
 * call one handler, so the frame count it sees is exactly the one written; the update test is the
 * one that goes through the dispatch table. Floats must be planted before the call that reads
 * them.
 */
#include "title/characters/npc_type03.h"

#include <algorithm>
#include <deque>
#include <cmath>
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

// An NpcType03 whose table (planted at the class's image address) answers with the rig's
// parts and channels; sounds, scripts and the global chance are fakes that log.
class NpcType03Test : public CharacterRigTest {
 protected:
  // The base set-up has to come first, since the table copied here is read from its object. No
  // constructor of this class runs, so each field a test depends on is written by hand, here or in
  // the test.
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(4848);
    const uint32_t rigTable = memory::Load32(self);
    // Copies 48 slots of the rig object's table to the class's own table address. A test that
    // needs another answer from one slot replaces it afterwards with SetSlot, as the discharge
    // tests do for slots 15 and 38.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType03Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType03Vtable);
    N().base.base.position = {40.0f, 50.0f, 6.0f};
    // -1 is the mark for no sound, the same value the construction test expects. A test that wants
    // a sound to be stopped writes a handle here first.
    N().boltSound = N().loopSoundA = N().loopSoundB = N().loopSoundC = -1;
    // Answers with the item's own address plus a fixed offset. The play fake takes the offset off
    // again, so the log names the item that was looked up and not an arbitrary sample handle.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x1C8884u);
      EXPECT_EQ(load, 1u);
      return item + 0x10000000u;
    });
    // Handles count up from 1 in the order of play, which lets a test predict them: the first
    // sound played is held as "hold 1" and later stopped as "stop 1".
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t sound, float x, float y, float z, float v) {
      Log("play " + Hex(sound - 0x10000000u) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
          std::to_string(int(z)) + " " + std::to_string(v));
      return int32_t(++sounds);
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    // Logs each percentage asked and answers from the front of `chances`, so the queue must follow
    // the order of the questions. An empty queue answers 0: a chance fails unless a test has
    // queued a 1 for it.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      if (chances.empty()) return 0u;
      const uint32_t r = chances.front();
      chances.erase(chances.begin());
      return r;
    });
    // No player slot is active (the shared routines ask of slots 0 and 1).
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) {
      EXPECT_TRUE(p == 0 || p == 1) << p;
      return 0u;
    });
    // Started scripts log "script <entry name address>".
    LogStartedScripts(npc);
  }
  NpcType03& N() { return memory::Ref<NpcType03>(npc); }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  long Count(const std::string& s) const { return std::count(calls.begin(), calls.end(), s); }
  // Writes the AI mode that ends an attack: with 2 the handlers stay in their state, and below 2
  // they return to state 1.
  void Mode(uint8_t m) { memory::Store8(current + 16, m); }

  uint32_t npc = 0;
  uint32_t sounds = 0;
  std::vector<uint32_t> chances;
};

// The record is filled with 0xCC from byte 88 on before construction, so a field the constructor
// leaves alone still reads 0xCCCCCCCC. The last two checks rest on that, and the zero checks would
// prove nothing on memory that was zero already.
TEST_F(NpcType03Test, ConstructionLeavesNoSoundAndTheBoltsUnmeasured) {
  // An uneven value, so that 1.25 in both bolt lengths can come from this address alone and not
  // from a constant in the constructor.
  PlantF32(0x1B3D70, 1.25f);
  memory::FillGuest(npc + 88, 0xCC, 4848 - 88);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t w, uint32_t props) {
        Log("character " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)) + " " + Hex(w) + " " + Hex(props));
        memory::Store32(s, 0x1C7C44);
        return s;
      });
  // Logs its last three arguments run together, so 1, 1 and 1 read as "111".
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc) {
    Log("component " + Hex(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(cc));
    return uint8_t(1);
  });
  calls.clear();
  // The stack pointer must come back unchanged after the call, which shows that the routine
  // removes exactly the arguments it was given.
  const uint32_t esp = c.esp;
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x11696E, npc, 0x1C49CCu, 11.0f, 22.0f, 33.0f, 0x4000u, 0x5150u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(r, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"character 1C49CC 11 22 33 4000 5150", "component " + Hex(npc) + " 111"}));
  EXPECT_EQ(N().base.base.vtable, kNpcType03Vtable);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().gestureKind, 0);
  EXPECT_EQ(N().stateFrames, 0);
  for (uint32_t b = 1156; b < 1160; ++b) EXPECT_EQ(memory::Load8(npc + b), 0u) << b;
  for (uint32_t w = 1160; w < 1200; w += 4) EXPECT_EQ(memory::Load32(npc + w), 0u) << w;
  EXPECT_EQ(N().boltLength0, 1.25f);
  EXPECT_EQ(N().boltLength1, 1.25f);
  EXPECT_EQ(N().glow23On + N().glow13On + N().boltLinesOn, 0);
  EXPECT_EQ(N().boltStart[0].x, 0.0f);
  EXPECT_EQ(N().boltEnd[99].z, 0.0f);
  EXPECT_EQ(N().boltSound, -1);
  EXPECT_EQ(N().loopSoundA, -1);
  EXPECT_EQ(N().loopSoundB, -1);
  EXPECT_EQ(N().loopSoundC, -1);
  EXPECT_EQ(memory::Load32(npc + 1212), 0xCCCCCCCCu);  // the glow values are set when drawn
  EXPECT_EQ(memory::Load32(npc + 3628), 0xCCCCCCCCu);
}

// Each of the three loop routines keeps its handle in its own field, and starting one stops
// whichever other is playing. The test walks A, A, B, C and then destroys the character with loop
// C and a bolt sound both live.
TEST_F(NpcType03Test, AtMostOneLoopPlaysAndDestructionStopsEverySound) {
  Call<Thiscall, void(uint32_t)>(0x116A8A, npc);
  // The second call finds loopSoundA already set and logs nothing, so the list below holds one
  // play and one hold for two calls.
  Call<Thiscall, void(uint32_t)>(0x116A8A, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"play 1C8890 40 50 6 1.000000", "hold 1"}));
  EXPECT_EQ(N().loopSoundA, 1);
  calls.clear();
  // Loop B stops handle 1 before it plays its own, and resets A's field to -1. Without that reset,
  // a later start would try to stop a handle that is already gone.
  Call<Thiscall, void(uint32_t)>(0x116B08, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 1", "play 1C88A8 40 50 6 1.000000", "hold 2"}));
  EXPECT_EQ(N().loopSoundA, -1);
  EXPECT_EQ(N().loopSoundB, 2);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x116B86, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 2", "play 1C88C0 40 50 6 1.000000", "hold 3"}));
  // The destructor stops the loop that plays and the bolt sound, then the base.
  N().boltSound = 7;
  calls.clear();
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) { Log("base " + Hex(s)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t s) { Log("delete " + Hex(s)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x117DFE, npc, 1u)), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 3", "stop 7", "base " + Hex(npc), "delete " + Hex(npc)}));
  EXPECT_EQ(N().boltSound, -1);
  EXPECT_EQ(N().loopSoundC, -1);
}

// The handler clears bits 0x04 and 0x08 of byte 19 in the hit record, passes the record to the
// base handler, and marks a hit if a bit of 0x70 is set. So 0x7C is passed on as 0x70 and counts,
// 0x24 as 0x20 and counts, while 0x83 passes unchanged and does not.
TEST_F(NpcType03Test, HitsLoseTheirKindBits04And08AndOnlyKinds70CountAsHits) {
  const uint32_t record = Alloc(36);
  uint8_t seen = 0;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [&](uint32_t s, uint32_t r) {
    EXPECT_EQ(s, npc);
    EXPECT_EQ(r, record);
    // Read while the base handler runs, so it shows the byte as passed on: the bits must be
    // cleared before that call and not after it.
    seen = memory::Load8(r + 19);
  });
  struct Case {
    uint8_t before, passed, hitFlag;
  } cases[] = {{0x7C, 0x70, 1}, {0x0C, 0x00, 0}, {0x10, 0x10, 1}, {0x40, 0x40, 1}, {0x83, 0x83, 0}, {0x24, 0x20, 1}};
  for (const Case& k : cases) {
    // The handler sets the mark and does not clear it, so each case has to start from 0 or it
    // would see the result of the one before.
    N().hitFlag = 0;
    memory::Store8(record + 19, k.before);
    Call<Thiscall, void(uint32_t, uint32_t)>(0x1166F5, npc, record);
    EXPECT_EQ(seen, k.passed) << int(k.before);
    EXPECT_EQ(N().hitFlag, k.hitFlag) << int(k.before);
  }
  // A hit without those kinds leaves an earlier mark standing.
  N().hitFlag = 1;
  memory::Store8(record + 19, 0x0C);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1166F5, npc, record);
  EXPECT_EQ(N().hitFlag, 1);
}

// The alert needs three things together: message code 2, an object whose slot 19 has bit 0x8, and
// a zone query that finds something. The base handler is called in every case, after the query
// where there is one.
TEST_F(NpcType03Test, AMessageAboutAnObjectOfKind8RaisesTheZoneAlertWhenTheZoneHoldsOne) {
  PlantF32(0x1E66F8, 30.0f);
  PlantF32(0x1B4990, 1.5f);
  PlantF32(0x1B9568, 60.0f);
  PlantF32(0x1C87AC, 7.0f);
  PlantF32(0x1C87B0, 9.0f);
  bool found = true;
  Fake<Cdecl, bool(uint32_t, float, float, float, float)>(0xD009D, [&](uint32_t o, float r, float a, float b, float h) {
    Log("query " + Hex(o) + " " + std::to_string(r) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
        std::to_string(h));
    return found;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1095B7, [this](uint32_t, uint32_t code, uint32_t o) {
    Log("base " + Hex(code) + " " + Hex(o));
  });
  // 0x18 carries bit 0x8 together with 0x10, so a comparison for equality with 8 would miss it;
  // 0x4 lacks the bit and must be turned away.
  const uint32_t kind8 = MakeObject({{19, Returns(0x18)}});
  const uint32_t kind4 = MakeObject({{19, Returns(0x4)}});
  // Each of these three messages misses a condition, through its null object and code, its code
  // alone, or the object's kind. The log therefore shows base calls and no query at all.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x116713, npc, 0x102u, 0u);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x116713, npc, 0x5u, kind8);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x116713, npc, 0x2u, kind4);
  EXPECT_EQ(N().zoneAlert, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"base 102 0", "base 5 " + Hex(kind8), "base 2 " + Hex(kind4)}));
  calls.clear();
  found = false;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x116713, npc, 0x2u, kind8);
  EXPECT_EQ(N().zoneAlert, 0);
  found = true;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x116713, npc, 0x2u, kind8);
  EXPECT_EQ(N().zoneAlert, 1);
  // The radius is a product of two planted floats, 30 * 1.5 = 45; the other three numbers arrive
  // as planted.
  const std::string query = "query " + Hex(npc) + " 45.000000 60.000000 7.000000 9.000000";
  EXPECT_EQ(calls, (std::vector<std::string>{query, "base 2 " + Hex(kind8), query, "base 2 " + Hex(kind8)}));
}

// Two renders are compared. The first has all switches off and logs only the pending mark and the
// preparation; the second has both glows and the bolt lines on, and must not mark the character as
// pending again.
TEST_F(NpcType03Test, RenderPendsOnceAndQueuesTheGlowsAndBoltLinesItWasAskedFor) {
  PlantF32(0x1B49F4, 0.25f);
  PlantF32(0x1B5898, 12.0f);
  PlantF32(0x1B8164, 18.0f);
  PlantU32(0x2AFAC8, 0xAB);
  Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log("pending " + Hex(o)); });
  Fake<Thiscall, void(uint32_t)>(0xD9277, [this](uint32_t o) { Log("prepare " + Hex(o)); });
  // Builds the point from the node number, so a sprite's position tells its node: "13,26" is node
  // 13, "3,6" is node 3 and "2,4" is node 2. It also checks that the output was zeroed before the
  // call.
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [](uint32_t, int32_t node, uint32_t out) {
    EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 0.0f);
    memory::Ref<math::Vec3f>(out) = {float(node), 2.0f * float(node), 3.0f};
  });
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x606D9, [this](float x, float y, float, float a, float size, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha,
                      uint32_t tex, uint32_t angle, uint32_t last) {
        Log("sprite " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + std::to_string(a) + " " +
            std::to_string(int(size)) + " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) +
            " " + std::to_string(alpha) + " " + Hex(tex) + " " + std::to_string(angle) + " " + std::to_string(last));
      });
  // The line segments go to a list of their own, so that a hundred of them do not bury the order
  // of the other calls.
  std::vector<std::string> lines;
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, float)>(
      0x5E834, [&](float ax, float, float, float bx, float, float, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                   uint32_t r2, uint32_t g2, uint32_t b2, uint32_t a2, float w) {
        lines.push_back(std::to_string(int(ax)) + ">" + std::to_string(int(bx)) + " " + std::to_string(r) + "," +
                        std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a) + " " + std::to_string(r2) +
                        "," + std::to_string(g2) + "," + std::to_string(b2) + "," + std::to_string(a2) + " " +
                        std::to_string(w));
      });
  Call<Thiscall, void(uint32_t)>(0x11678C, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"pending " + Hex(npc), "prepare " + Hex(npc)}));
  EXPECT_EQ(N().pendingMarked, 1);
  calls.clear();
  N().glow13On = 1;
  N().glow13Value = 141;
  N().glow23On = 1;
  N().glow23Value = 85;
  N().boltLinesOn = 1;
  // Gives each element its own values, so a swapped index or colour shows. Element 99 has 99 % 16
  // = 3 as red, 15 - 3 = 12 as green and 99 as blue, and its line runs from 99 to 1099.
  for (uint32_t i = 0; i < 100; ++i) {
    N().boltStart[i].x = float(i);
    N().boltEnd[i].x = float(i + 1000);
    N().boltRed[i] = int32_t(i % 16);
    N().boltGreen[i] = 15 - int32_t(i % 16);
    N().boltBlue[i] = int32_t(i);
  }
  Call<Thiscall, void(uint32_t)>(0x11678C, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"sprite 13,26 0.250000 12 30 30 255 141 AB 0 2",
                                             "sprite 3,6 0.250000 18 30 30 255 85 AB 0 2",
                                             "sprite 2,4 0.250000 18 30 30 255 85 AB 0 2", "prepare " + Hex(npc)}));
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[0], "0>1000 0,15,0,40 0,15,0,40 1.000000");
  EXPECT_EQ(lines[99], "99>1099 3,12,99,40 3,12,99,40 1.000000");
}

// The rig's target is hero 0, a hero of high-word bit 0x8 standing near the character.
class NpcType03StateTest : public NpcType03Test {
 protected:
  // Places the character at (40, 50) with its target at (45, 50), 5 units away, and the second
  // hero far out of reach. The reach of 1000 keeps the target engaged unless a test plants a
  // smaller one.
  void SetUp() override {
    NpcType03Test::SetUp();
    PlantF32(0x1E66FC, 1000.0f);
    PlantF32(0x1E66F8, 20.0f);
    PlantF32(0x1B7FA4, 2.0f);
    Game(heroes[0]).stateMaskHigh = 0x8;
    Game(heroes[1]).stateMaskHigh = 0x8;
    PlaceHero(0, 45.0f, 50.0f);
    PlaceHero(1, 900.0f, 900.0f);
    SetTarget(heroes[0]);
    memory::Ref<math::Vec3f>(recordPoint) = {45.0f, 50.0f, 6.0f};
    PlantU32(0x2AFD54, 0x2A3131);
    PlantF32(0x1B4994, 1.75f);
    // The floor query must be given the planted list and the planted 1.75. The answer is -3
    // everywhere, so no test depends on a shape of ground.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [](uint32_t list, float, float, float, float r) {
      EXPECT_EQ(list, 0x2A3131u);
      EXPECT_EQ(r, 1.75f);
      return -3.0;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      // Cycles through `draws` with the shared counter `next`, and gives 0 when none are set. A
      // test that changes the list should set `next` back to 0, or the sequence starts in the
      // middle.
      return draws.empty() ? 0 : draws[next++ % draws.size()];
    });
    Fake<Cdecl, bool(uint32_t, float, float, float, float)>(0xCFF9A, [this](uint32_t, float r, float, float, float) {
      Log("zone " + std::to_string(r));
      return inZone;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      // A direction of length 4. The lunge checked later has a speed of 2.5, which shows that the
      // vector is normalised before it is scaled: used as it is, it would give 10.
      memory::Ref<math::Vec3f>(out) = {0.0f, 4.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
      if (l > 0) a = {float(a.x / l), float(a.y / l), float(a.z / l)};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
  }
  std::vector<int32_t> draws;
  size_t next = 0;
  bool inZone = true;
};

// Runs all hundred remainders, so both borders are covered: 19 and 20 between the close attack and
// the lightning, 39 and 40 between the lightning and the strike. Each entry must also bring
// stateFrames from 12 back to 0.
TEST_F(NpcType03StateTest, InTheZoneADrawBelow20ClosesIn20To39StrikesWithLightningAndTheRestStrikes) {
  for (int32_t r = 0; r < 100; ++r) {
    N().state = 1;
    N().stateFrames = 12;
    N().gestureKind = 2;
    // The largest draw is 65499, which still fits in 16 bits, so the remainder by 100 is r itself.
    // Read as a signed 16-bit number the same draws would be negative and give other remainders.
    draws = {r + 65400};  // 65400 is a multiple of 100
    next = 0;
    Call<Thiscall, void(uint32_t)>(0x117E57, npc);
    const int32_t expected = r < 20 ? 4 : r < 40 ? 5 : 3;
    EXPECT_EQ(N().state, expected) << r;
    EXPECT_EQ(N().stateFrames, 0) << r;
  }
  // The zone's radius is the planted 20 times the planted 2. The log is not cleared inside the
  // loop, so these checks look over all hundred runs.
  EXPECT_TRUE(Called("zone 40.000000"));
  EXPECT_TRUE(Called("script 1C88D4"));  // close attack
  EXPECT_TRUE(Called("script 1C88E4"));  // lightning
  EXPECT_TRUE(Called("script 1C87C0"));  // strike B (the chance fake says no)
}

// Covers both ends of the wait: the engaging routine sends a target in hero state 4 to state 2,
// clears high state bit 0x80 and starts loop A; the waiting routine then moves on when the hero
// state is 6.
TEST_F(NpcType03StateTest, EngagingATargetInHeroState4WaitsInState2WithLoopA) {
  memory::Store32(heroes[0] + 1872, 4);
  N().state = 0;
  N().stateFrames = 9;
  Game(npc).stateMaskHigh = 0x80;
  Call<Thiscall, void(uint32_t)>(0x1173CC, npc);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(Game(npc).stateMaskHigh & 0x80, 0u);
  EXPECT_NE(N().loopSoundA, -1);
  EXPECT_TRUE(Called("play 1C8890 40 50 6 1.000000"));
  // Once the hero leaves states 3..5 the waiting state engages.
  memory::Store32(heroes[0] + 1872, 6);
  N().zoneAlert = 1;
  Call<Thiscall, void(uint32_t)>(0x11744E, npc);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().zoneAlert, 0);
}

// Runs the state 1 handler twice with the alert raised. A query that finds nothing clears the
// alert and leaves the state as it was; one that finds something clears it and starts a strike.
TEST_F(NpcType03StateTest, TheZoneAlertIsConsumedWhetherOrNotTheQueryFindsAnObject) {
  bool found = false;
  Fake<Cdecl, bool(uint32_t, float, float, float, float)>(0xD009D, [&](uint32_t, float r, float, float, float) {
    EXPECT_EQ(r, 20.0f);
    return found;
  });
  // Turns off the zone draw, which would otherwise choose an attack by itself and hide what the
  // alert does.
  inZone = false;
  N().state = 1;
  N().gestureKind = 2;
  N().zoneAlert = 1;
  Call<Thiscall, void(uint32_t)>(0x117E57, npc);
  EXPECT_EQ(N().zoneAlert, 0);
  EXPECT_EQ(N().state, 1);
  found = true;
  N().zoneAlert = 1;
  PlantF32(0x1C87B4, 2.5f);
  Call<Thiscall, void(uint32_t)>(0x117E57, npc);
  EXPECT_EQ(N().state, 3);
  // The chance fake says no: strike B, lunging along the heading's unit vector.
  EXPECT_EQ(N().gestureKind, 3);
  EXPECT_EQ(N().lungeVelocity.x, 0.0f);
  EXPECT_EQ(N().lungeVelocity.y, 2.5f);
  EXPECT_EQ(N().lungeVelocity.z, 0.0f);
  EXPECT_EQ(Game(npc).stateMaskHigh & 0x80, 0x80u);
}

// State 0 engages a target of high bit 0x8 strictly nearer than the reach (5 away here);
// state 1 keeps it up to the reach, starts and runs its idle gesture on its clock, chooses
// the close attack or the lightning on the slower clock when facing the target in range,
// and falls back to state 0 beyond the reach.
TEST_F(NpcType03StateTest, EngagingGesturingAndTheFacingChoice) {
  PlantF32(0x1B4948, 10.0f);   // steps per second: the 0.5 clock every 5 ticks, the 1.0 clock every 10
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B5918, 1.0f);
  PlantF32(0x1B4A68, 3.0f);
  PlantF32(0x1E6700, 6.0f);
  inZone = false;
  // Logs the turn and returns the heading it was given, so the character keeps facing the same way
  // through all the steps below.
  Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(0x39034, [this](int32_t h, int32_t, float, float, float) {
    Log("turn");
    return h;
  });
  // The node number becomes the x of the point, which lets the emit log tell node 7 from node 8.
  // The velocity (0.5, -1, 1.5) is multiplied by the planted 3, hence 1.5, -3 and 4.5 in the log.
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t node, uint32_t a, uint32_t b) {
    EXPECT_EQ(o, npc);
    EXPECT_EQ(memory::LoadF32(a), 0.0f);
    memory::Ref<math::Vec3f>(a) = {float(node), 1.0f, 2.0f};
    memory::Ref<math::Vec3f>(b) = {0.5f, -1.0f, 1.5f};
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float age) {
    const math::Vec3f a = memory::Ref<math::Vec3f>(p), b = memory::Ref<math::Vec3f>(v);
    Log("emit " + Hex(def) + " " + std::to_string(int(a.x)) + " " + std::to_string(b.x) + " " + std::to_string(b.y) +
        " " + std::to_string(b.z) + " " + std::to_string(age));
  });
  const auto run = [&](uint32_t at, int32_t tick) {
    state::GameTick = tick;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(at, npc);
  };
  // At a reach of exactly 5 the target is not near enough to engage, while 5.5 engages it. State 1
  // is more lenient and still holds at exactly 5, which the steps below make use of.
  for (float reach : {5.0f, 5.5f}) {
    PlantF32(0x1E66FC, reach);
    N().state = 0;
    N().stateFrames = 3;
    run(0x117E1A, 1);
    EXPECT_EQ(N().state, reach > 5.0f ? 1 : 0) << reach;
  }
  PlantF32(0x1E66FC, 5.0f);  // at the reach state 1 holds
  // the gesture: the 40 % chance on the 0.5 clock, then the 50 % choice of its script and node
  N().state = 1;
  N().gestureKind = 0;
  // The first answer lets the gesture start and the second chooses variant 1, with its own script
  // and node 7. The later pair of 1 and 0 chooses variant 0, which emits from node 8.
  chances = {1, 1};
  Mode(5);
  run(0x117E57, 5);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().gestureKind, 1);
  EXPECT_EQ(N().gestureVariant, 1);
  EXPECT_TRUE(Called("script 1C7E38"));
  EXPECT_TRUE(Called("play 1C88A8 40 50 6 1.000000"));  // loop B
  run(0x117E57, 6);
  EXPECT_TRUE(Called("turn"));
  EXPECT_TRUE(Called("emit 4540F8 7 1.500000 -3.000000 4.500000 0.000000"));
  EXPECT_EQ(N().gestureKind, 1);
  run(0x117E57, 7);  // odd ticks emit nothing
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& k) { return k.rfind("emit", 0) == 0; }), 0);
  // With the mode below 2 the gesture ends: its kind goes back to 0 and loop C takes over from
  // loop B.
  Mode(1);
  run(0x117E57, 8);
  EXPECT_EQ(N().gestureKind, 0);
  EXPECT_TRUE(Called("play 1C88C0 40 50 6 1.000000"));  // loop C
  N().gestureKind = 0;
  chances = {1, 0};
  run(0x117E57, 5);
  EXPECT_EQ(N().gestureVariant, 0);
  EXPECT_TRUE(Called("script 1C7E28"));
  N().gestureKind = 1;
  run(0x117E57, 4);
  EXPECT_TRUE(Called("emit 4540F8 8 1.500000 -3.000000 4.500000 0.000000"));
  // the facing choice on the 1.0 clock: the close attack, the lightning, or nothing
  struct Choice {
    std::vector<uint32_t> chances;
    int32_t state;
  } choices[] = {{{1, 1}, 4}, {{1, 0}, 5}, {{0, 1}, 1}};
  // The first answer decides whether to act and the second what to do, so the third case stays in
  // state 1 though a 1 is still queued. Tick 10 falls on the 0.5 clock as well; with gesture kind
  // 2 no idle gesture starts there, which would use up the answers.
  for (const Choice& k : choices) {
    N().state = 1;
    N().gestureKind = 2;
    chances = k.chances;
    run(0x117E57, 10);
    EXPECT_EQ(N().state, k.state);
  }
  // beyond the reach, or a target without the high bit: back to state 0
  for (bool far : {true, false}) {
    N().state = 1;
    N().gestureKind = 2;
    // The target is 5 away, so a reach of 4.75 loses it by distance. The other pass keeps the
    // reach at 5 and takes away high bit 0x8, so each pass has a single cause for falling back.
    PlantF32(0x1E66FC, far ? 4.75f : 5.0f);
    Game(heroes[0]).stateMaskHigh = far ? 0x8 : 0x0;
    run(0x117E57, 3);
    EXPECT_EQ(N().state, 0) << far;
    Game(heroes[0]).stateMaskHigh = 0x8;
  }
}

// The window takes in its first frame and leaves out its last: bounds of 5 and 8 move the
// character on frames 5, 6 and 7. High state bit 0x80 is cleared from frame 10 on, apart from the
// window.
TEST_F(NpcType03StateTest, StrikeBMovesOnlyInsideItsWindow) {
  PlantU32(0x1E6704, 5);
  PlantU32(0x1E6708, 8);
  PlantU32(0x1E6710, 10);
  std::vector<int32_t> moved;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [&](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
        EXPECT_EQ(o, npc);
        // The velocity must be passed as the address of the vector inside the record, not as the
        // address of a copy.
        EXPECT_EQ(d, npc + 1164);
        EXPECT_EQ(a | b | cc | e, 0u);
        moved.push_back(N().stateFrames);
        return 0u;
      });
  Mode(2);
  N().state = 3;
  N().gestureKind = 3;
  Game(npc).stateMaskHigh = 0x80;
  for (int32_t f = 1; f <= 12; ++f) {
    // The handler does not count frames by itself, so the loop writes each one before calling it.
    N().stateFrames = f;
    Call<Thiscall, void(uint32_t)>(0x117466, npc);
    EXPECT_EQ(Game(npc).stateMaskHigh & 0x80, f < 10 ? 0x80u : 0u) << f;
  }
  EXPECT_EQ(moved, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(N().state, 3);
  Mode(1);
  Call<Thiscall, void(uint32_t)>(0x117466, npc);
  EXPECT_EQ(N().state, 1);
}

// Three updates and a repeat are followed through one record: a normal state, a state past the end
// of the table, and a collapse forced by the state mask. The list `ran` holds the frame count the
// handler saw each time it ran.
TEST_F(NpcType03StateTest, TheUpdateCountsTheFrameBeforeTheHandlerOfTheImageTableRuns) {
  PlantF32(0x1B4A6C, 2.0f);
  std::vector<int32_t> ran;
  const uint32_t handler = Stub<Thiscall, void(uint32_t)>([&](uint32_t o) {
    EXPECT_EQ(o, npc);
    ran.push_back(N().stateFrames);
    // The switches are set to 1 before the update and must be 0 by now: a handler has to ask for
    // its glows and lines again on every frame, or they go dark.
    EXPECT_EQ(N().glow13On + N().glow23On + N().boltLinesOn, 0);
  });
  // Puts the same stub in all eight entries of the dispatch table, so any state from 0 to 7 is
  // seen and state 8 is the first without a handler.
  for (uint32_t s = 0; s < 8; ++s) PlantU32(0x118271 + 4 * s, handler);
  const uint32_t motion = MakeObject({{4, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t o, uint32_t v) {
                                        Log("motion " + Hex(o) + " " + std::to_string(memory::LoadF32(v)));
                                      })}});
  SetSlot(npc, 34, Returns(motion));
  uint32_t mode = 0x1;
  SetSlot(behaviour, 8, Stub<Thiscall, uint32_t(uint32_t)>([&](uint32_t b) {
    EXPECT_EQ(b, behaviour);
    return mode;
  }));
  Fake<Thiscall, void(uint32_t)>(0x1089A4, [this](uint32_t o) { Log("frame " + Hex(o)); });
  std::vector<std::string> emits;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [](uint32_t, int32_t node, uint32_t a, uint32_t b) {
    memory::Ref<math::Vec3f>(a) = {float(node), 0.0f, 0.0f};
    memory::Ref<math::Vec3f>(b) = {1.0f, 2.0f, 3.0f};
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    emits.push_back(Hex(def) + " " + std::to_string(int(memory::LoadF32(p))) + " " +
                    std::to_string(int(memory::LoadF32(v + 8))) + " " + std::to_string(age));
  });
  N().state = 3;
  N().stateFrames = 4;
  N().hitFlag = 1;
  N().glow13On = N().glow23On = N().boltLinesOn = 1;
  memory::Store8(heroes[0] + 978, 1);
  // Tick 8 is a multiple of 4, so nodes 7 and 8 emit; the z of their velocity is 3 times the
  // planted 2, which is 6. Frame 4 becomes 5 before the handler runs.
  state::GameTick = 8;
  Call<Thiscall, void(uint32_t)>(0x117FDA, npc);
  EXPECT_EQ(ran, std::vector<int32_t>{5});
  EXPECT_EQ(N().hitFlag, 0);
  EXPECT_TRUE(Called("motion " + Hex(npc) + " 0.000000"));
  EXPECT_TRUE(Called("behaviour 6 " + Hex(npc) + " 2"));
  EXPECT_TRUE(Called("frame " + Hex(npc)));
  EXPECT_EQ(emits, (std::vector<std::string>{"4540A0 7 6 0.000000", "4540A0 8 6 0.000000"}));
  // A state beyond the table runs no handler; ticks off multiples of 4 emit nothing.
  calls.clear();
  emits.clear();
  N().state = 8;
  state::GameTick = 9;
  memory::Store8(heroes[0] + 978, 0);
  mode = 0x2;
  Call<Thiscall, void(uint32_t)>(0x117FDA, npc);
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_TRUE(emits.empty());
  EXPECT_TRUE(Called("behaviour 6 " + Hex(npc) + " 1"));
  // The own state-mask bits 0x1..0x4 collapse the character, whose handler then runs at frame 1.
  Game(npc).stateMaskLow = 0x10 | 0x4;
  N().state = 2;
  N().boltSound = 5;
  // The bits are tested before the dispatch. State 6 is entered with a count of 0 that this same
  // update raises to 1, so its handler runs at once, and the bolt sound with handle 5 is stopped
  // on the way.
  Call<Thiscall, void(uint32_t)>(0x117FDA, npc);
  EXPECT_EQ(N().state, 6);
  EXPECT_EQ(N().boltSound, -1);
  EXPECT_EQ(ran, (std::vector<int32_t>{5, 1}));
  EXPECT_TRUE(Called("stop 5"));
  // In state 6 the bits no longer re-enter it.
  Call<Thiscall, void(uint32_t)>(0x117FDA, npc);
  // A count of 2 shows that the state went on. Entering it again would have set the count to 0 and
  // logged another 1, and the collapse could not get past its first frame.
  EXPECT_EQ(ran, (std::vector<int32_t>{5, 1, 2}));
}

// The expected values are integer divisions that drop the rest: at frame 9, 9 * 255 / 9 = 255 and
// 9 * 170 / 60 = 25; at frame 10 the first glow starts over at 0 while the second goes on to 28.
// No bolt is drawn up to frame 59.
TEST_F(NpcType03StateTest, TheChargeGlowsPulseInTenStepsAndTheSideGlowsRiseTo167) {
  // Frames from 30 on blend two aim points with these floats, so they have to be planted even
  // though the test looks only at glows.
  PlantF32(0x1B58B4, 1.0f / 30.0f);
  PlantF32(0x1B3D70, 1.0f);
  Mode(2);
  // Must equal the character's target, or the handler takes it for a change of target and returns
  // to state 1.
  N().boltTarget = heroes[0];
  struct Case {
    int32_t h, glow13, glow23;
  } cases[] = {{1, 28, 2}, {9, 255, 25}, {10, 0, 28}, {29, 255, 82}, {59, 255, 167}};
  for (const Case& k : cases) {
    N().state = 5;
    N().stateFrames = k.h;
    N().glow13On = N().glow23On = 0;
    Call<Thiscall, void(uint32_t)>(0x1174E9, npc);
    EXPECT_EQ(N().glow13On, 1) << k.h;
    EXPECT_EQ(N().glow13Value, k.glow13) << k.h;
    EXPECT_EQ(N().glow23On, 1) << k.h;
    EXPECT_EQ(N().glow23Value, k.glow23) << k.h;
    EXPECT_EQ(N().boltLinesOn, 0) << k.h;
    EXPECT_EQ(N().state, 5) << k.h;
  }
}

// Runs one bolt frame at ticks chosen for their remainders and counts calls. Two bolts give up to
// 2 traces, 2 slot entries and 2 * 10 = 20 sparks in a frame.
TEST_F(NpcType03StateTest, BoltsAreTracedOnlyOnMultiplesOf7AndSparkOnlyOffMultiplesOf16) {
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B47FC, -1.0f);
  PlantF32(0x1B58B4, 1.0f / 30.0f);
  PlantF32(0x1B49E0, 4.0f);
  PlantF32(0x1B4994, 2.0f);
  PlantF32(0x1B3E48, 3.0f);
  PlantF32(0x1B7F50, 1.0f);
  PlantF32(0x1B4DF0, 0.5f);
  PlantF32(0x1B4B34, 6.0f);
  Mode(2);
  N().boltTarget = heroes[0];
  // Both ends of the glide are the same point, so the aim stays at (140, 50, 0) up to rounding,
  // whatever share of the way the frame stands for.
  N().strikeFrom = {140.0f, 50.0f, 0.0f};
  N().strikeTo = {140.0f, 50.0f, 0.0f};
  // The same value as the planted mark for an unmeasured bolt, so the first frame has to measure
  // both. At tick 8 there is no trace to supply a length instead.
  N().boltLength0 = N().boltLength1 = -1.0f;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = {40.0f, 50.0f + float(node), 0.0f};
  });
  // The first two jitters: (r1, r2) = (0, 1), then (1, 0); 0.75 (0.5) afterwards.
  std::deque<double> fractions = {0.5, 1.0, 1.0, 0.5};
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    if (fractions.empty()) return 0.75;
    const double f = fractions.front();
    fractions.pop_front();
    return f;
  });
  int traces = 0, slots = 0, sparks = 0;
  PlantU32(0x2AFD54, 0x2A3232);
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                     uint32_t, uint32_t, uint32_t)>(
      0x7B025, [&, this](uint32_t list, float, float, float, float, float, float, float scale, uint32_t o, uint32_t hit,
                         uint32_t a, int32_t b, uint32_t d, uint32_t e, uint32_t last) {
        EXPECT_EQ(list, 0x2A3232u);
        EXPECT_EQ(scale, 1.0f);
        EXPECT_EQ(o, npc);
        EXPECT_NE(hit, 0u);
        EXPECT_EQ(a | uint32_t(b) | d | e, 0u);
        EXPECT_EQ(last, 1u);
        ++traces;
        // Reports half the way but leaves the hit word at the 0 it was given. The bolt then takes
        // the full measured distance again, and no damage routine is called.
        return 0.5;
      });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5000u; });
  Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
      0xE7DC5, [&](uint32_t m, uint32_t routine, int32_t delay, float v, float, float, float, uint32_t o) {
        EXPECT_EQ(m, 0x5000u);
        EXPECT_EQ(routine, 0xEF83Fu);
        EXPECT_EQ(delay, 0);
        EXPECT_EQ(v, 1.0f);
        EXPECT_EQ(o, 0u);
        ++slots;
      });
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t, uint32_t v, float last) {
    EXPECT_EQ(def, 0x454150u);
    EXPECT_EQ(v, 0x2AFA3Cu);
    EXPECT_EQ(last, 0.0f);
    ++sparks;
  });
  struct Case {
    int32_t tick, traces, slots, sparks;
  } cases[] = {{8, 0, 2, 20}, {14, 2, 2, 20}, {16, 0, 0, 0}, {112, 2, 0, 0}, {-7, 2, 2, 20}};
  for (const Case& k : cases) {
    traces = slots = sparks = 0;
    state::GameTick = k.tick;
    N().state = 5;
    // Frame 61 is past the start of the sound at 60 and is no multiple of 30, so neither the sound
    // nor a new aim point comes into the count.
    N().stateFrames = 61;
    Call<Thiscall, void(uint32_t)>(0x1174E9, npc);
    EXPECT_EQ(traces, k.traces) << k.tick;
    EXPECT_EQ(slots, k.slots) << k.tick;
    EXPECT_EQ(sparks, k.sparks) << k.tick;
    EXPECT_EQ(N().boltLinesOn, 1);
    // Checked in the first case alone, because its first two lines use up the four queued
    // fractions; every later line gets 0.75 twice.
    if (k.tick == 8) {
      // From node 2 (40, 52, 0) the first element jitters along `up` only (which rises), the second
      // along the flat `side` only.
      const math::Vec3f a = N().boltStart[0], b = N().boltStart[1];
      EXPECT_NE(a.z, 0.0f);
      EXPECT_EQ(b.z, 0.0f);
      EXPECT_TRUE(b.x != 40.0f || b.y != 52.0f);
    }
  }
  // The first bolt frame measured both bolts; a trace that strikes nothing keeps that length.
  EXPECT_NE(N().boltLength0, -1.0f);
  EXPECT_NE(N().boltLength1, -1.0f);
}

// First steps through the wait, where nothing but the mask change may happen, and then through two
// ring frames: one that stays in the state and one that ends it.
TEST_F(NpcType03StateTest, TheCollapseWaits175FramesThenThrowsItsRingAtAnglesBelow0xFFFE) {
  PlantF32(0x1B5958, 1.0f);
  PlantF32(0x1B4A58, 1.0f);
  PlantF32(0x1B4B34, 8.0f);
  PlantF32(0x1B5904, 20.0f);
  PlantF32(0x1B3D48, 0.5f);
  PlantF32(0x1B4A68, 3.0f);
  int emits = 0;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t, float last) {
    EXPECT_NE(def, 0u);
    EXPECT_NE(p, 0u);
    EXPECT_EQ(last, 0.0f);
    ++emits;
  });
  std::vector<int32_t> angles;
  // With sine 0 and cosine 1 for every angle the ring collapses to one point, so the test is free
  // to look at the angles themselves.
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    angles.push_back(a);
    return 0.0;
  });
  std::vector<int32_t> cosAngles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&cosAngles](int32_t a) {
    cosAngles.push_back(a);
    return 1.0;
  });
  N().state = 6;
  Game(npc).stateMaskLow = 0x10 | 0x200;
  for (int32_t f = 1; f <= 175; ++f) {
    N().stateFrames = f;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x116F33, npc);
    // The character starts with 0x10 and 0x200 set and each frame must log the mask without 0x200,
    // including all the frames before the ring.
    EXPECT_EQ(calls, std::vector<std::string>{"mask " + Hex(npc) + " 10 0"}) << f;
  }
  EXPECT_EQ(emits, 0);
  // The radius is global and outlives the character, so it is set by hand before each ring frame
  // that is checked.
  NpcType03CollapseRadius = 0.0f;
  // The four draws repeat over the 100 points. The first two lie above the allowed range and come
  // out as 0 and 1; 0xFFFD is the largest value that passes unchanged, which is why it is also the
  // maximum.
  draws = {0xFFFE, 0xFFFF, 0xFFFD, 5};
  N().stateFrames = 176;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x116F33, npc);
  ASSERT_EQ(angles.size(), 100u);
  EXPECT_EQ(cosAngles, angles);
  EXPECT_EQ(angles[0], 0);
  EXPECT_EQ(angles[1], 1);
  EXPECT_EQ(angles[2], 0xFFFD);
  EXPECT_EQ(*std::max_element(angles.begin(), angles.end()), 0xFFFD);
  EXPECT_EQ(emits, 100);  // radius 0: chance 0, only the ring template
  EXPECT_EQ(Count("chance 0"), 100);
  EXPECT_EQ(NpcType03CollapseRadius.Get(), 8.0f);
  EXPECT_EQ(N().state, 6);
  // The radius passes the limit: back to 0 and on to the discharge.
  NpcType03CollapseRadius = 16.0f;
  // The chance comes from the radius before it grows, so all 100 questions ask for 16. Then 16 + 8
  // = 24 passes the limit of 20, which resets the radius and enters state 7 with a frame count of
  // 0.
  Call<Thiscall, void(uint32_t)>(0x116F33, npc);
  EXPECT_EQ(Count("chance 16"), 100);
  EXPECT_EQ(NpcType03CollapseRadius.Get(), 0.0f);
  EXPECT_EQ(N().state, 7);
  EXPECT_EQ(N().stateFrames, 0);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// Both players count; their sessions record the pushes (slots 9 and 12) and the notices
// (slot 8) they are given.
class NpcType03SessionTest : public NpcType03StateTest {
 protected:
  void SetUp() override {
    NpcType03StateTest::SetUp();
    // Replaces the answer of the base set-up, under which no player slot is active and the session
    // calls would not happen.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t i) { return uint32_t(i == 0 || i == 1); });
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t session = MakeObject({});
      for (uint32_t s : {9u, 12u}) {
        SetSlot(session, s, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this, i, s](uint32_t, uint32_t d, float k) {
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Log("push " + std::to_string(s) + " player " + std::to_string(i) + " " + std::to_string(v.x) + " " +
              std::to_string(v.y) + " " + std::to_string(k));
        }));
      }
      SetSlot(session, 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i](uint32_t, uint32_t v) {
        Log("notice player " + std::to_string(i) + " " + std::to_string(v));
      }));
      // Session pointers are read from a global table of records 184 bytes apart, one for each
      // player.
      memory::Store32(0x44A890 + 184 * i, session);
    }
    // Hero 0 (the target) 5 away, hero 1 13 away.
    PlaceHero(0, 43.0f, 54.0f);
    PlaceHero(1, 52.0f, 55.0f);
  }
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const std::string& s : calls)
      if (s.rfind(prefix, 0) == 0) r.push_back(s);
    return r;
  }
};

// Strike A: gesture kind 2, the script named at 0x1C83AC, and every counted player within the
// float at 0x1E670C pushed (session slot 9) with the float at 0x1C87B8.
TEST_F(NpcType03SessionTest, StrikeAStartsItsScriptAndPushesThePlayersInItsRange) {
  PlantF32(0x1E670C, 6.0f);
  PlantF32(0x1C87B8, 2.5f);
  N().gestureKind = 0;
  calls.clear();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(0x1165C0, npc);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(N().gestureKind, 2);
  EXPECT_EQ(Only("script"), std::vector<std::string>{"script 1C83AC"});
  // The pushed direction is the plain offset from the character to the hero, (43 - 40, 54 - 50),
  // not a unit vector.
  EXPECT_EQ(Only("push"), std::vector<std::string>{"push 9 player 0 3.000000 4.000000 " + std::to_string(2.5f)});
  PlantF32(0x1E670C, 13.5f);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1165C0, npc);
  EXPECT_EQ(Only("push").size(), 2u);
}

// The close attack turns towards the target every frame; at frame 30 a target farther than the
// float at 0x1E6714 is sent sideways with the float at 0x1B59A0, a nearer one is notified; with
// the AI mode below 2 the character returns to state 1.
TEST_F(NpcType03SessionTest, TheCloseAttackActsAtFrameThirtyAndEndsWithTheAiMode) {
  PlantF32(0x1B59A0, 7.25f);
  struct Case {
    int32_t frames;
    float limit;
    uint8_t mode;
    const char* act;  // "push", "notice" or nothing
    int32_t state;
  } cases[] = {
      {29, 1.0f, 2, nullptr, 4}, {31, 1.0f, 2, nullptr, 4}, {30, 4.5f, 2, "push", 4},
      {30, 5.0f, 2, "notice", 4}, {30, 5.0f, 1, "notice", 1}, {12, 5.0f, 0, nullptr, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.frames) + " " + std::to_string(k.limit) + " " + std::to_string(k.mode));
    PlantF32(0x1E6714, k.limit);
    Mode(k.mode);
    N().state = 4;
    N().stateFrames = k.frames;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x117490, npc);
    ASSERT_FALSE(calls.empty());
    // With mode 1 at frame 30 the notice is still sent although the state ends in the same call,
    // so both the turn and the action come before the mode is tested.
    EXPECT_EQ(calls.front().rfind("heading", 0), 0u) << "the turn comes first";
    const std::vector<std::string> pushes = Only("push"), notices = Only("notice");
    if (k.act == nullptr) {
      EXPECT_TRUE(pushes.empty());
      EXPECT_TRUE(notices.empty());
    } else if (std::string(k.act) == "push") {
      ASSERT_EQ(pushes.size(), 1u);
      // Slot 12 is used here where strike A uses slot 9; the slot number in the log keeps the two
      // kinds of push apart.
      EXPECT_EQ(pushes[0].rfind("push 12 player 0 ", 0), 0u) << pushes[0];
      EXPECT_NE(pushes[0].find(" " + std::to_string(7.25f)), std::string::npos) << pushes[0];
      EXPECT_TRUE(notices.empty());
    } else {
      EXPECT_TRUE(pushes.empty());
      EXPECT_EQ(notices, std::vector<std::string>{"notice player 0 0"});
    }
    EXPECT_EQ(N().state, k.state);
  }
}

// The discharge: the character's state bit 0x200 is set only inside the box (x above the float
// at 0x1C88F4 and below the one at 0x1B616C, y above the one at 0x1BD138); with the 15 % chance
// failing, only the two sparks of nodes 2 and 3 are emitted: template 0x454258 at the node's
// point pushed along the heading by the float at 0x1C87B8, a random unit vector times the float
// at 0x1B4990 as velocity and a random float times the one at 0x1B7B24 as age.
TEST_F(NpcType03StateTest, TheDischargeMarksTheBoxAndSparksFromNodesTwoAndThree) {
  PlantF32(0x1C88F4, -100.0f);
  PlantF32(0x1B616C, 100.0f);
  PlantF32(0x1BD138, 10.0f);
  PlantF32(0x1C87B8, 3.0f);
  PlantF32(0x1B4990, 2.0f);
  PlantF32(0x1B7B24, 6.0f);
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
    EXPECT_EQ(o, npc);
    EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 0.0f);
    memory::Ref<math::Vec3f>(out) = {10.0f * float(node), 100.0f * float(node), 7.0f};
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x10E396, [](uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {0.5f, -0.25f, 1.0f};
    return out;
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 0.5;
  });
  std::vector<std::string> emitted;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    const math::Vec3f a = memory::Ref<math::Vec3f>(p), b = memory::Ref<math::Vec3f>(v);
    emitted.push_back(Hex(def) + " " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.z) +
                      " " + std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.z) + " " +
                      std::to_string(age));
  });
  // For node 2 the point (20, 200, 7) moves by the direction (0, 4, 0) times 3, so y becomes 212:
  // this direction is used without being normalised. The velocity is (0.5, -0.25, 1) times 2 and
  // the last value 0.5 * 6 = 3.
  const std::vector<std::string> sparks = {
      "454258 20.000000 212.000000 7.000000 1.000000 -0.500000 2.000000 3.000000",
      "454258 30.000000 312.000000 7.000000 1.000000 -0.500000 2.000000 3.000000"};
  struct Case {
    float x, y;
    bool marked;
  } cases[] = {{0.0f, 20.0f, true},   {99.0f, 10.5f, true},  {-100.0f, 20.0f, false},
               {100.0f, 20.0f, false}, {0.0f, 10.0f, false}, {-99.5f, 11.0f, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + " " + std::to_string(k.y));
    N().base.base.position = {k.x, k.y, 6.0f};
    // The handler sets bit 0x200 and does not clear it, so the mask has to be put back or a marked
    // case would pass its bit on to the next.
    Game(npc).stateMaskLow = 0x10;
    chances.clear();
    emitted.clear();
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x1170BC, npc);
    EXPECT_EQ(Game(npc).stateMaskLow, k.marked ? 0x210u : 0x10u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "chance 15"), 1);
    EXPECT_EQ(emitted, sparks);
  }
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// With the 15 % chance passing, a model without sections (the render member's slot 1 record
// counts none) adds no segment effect, and the two sparks are still emitted.
TEST_F(NpcType03StateTest, TheDischargeOfAModelWithoutSectionsStillSparks) {
  const uint32_t render = MakeObject({{1, Returns(0x4D4D)}});
  SetSlot(npc, 38, Returns(render));
  std::vector<uint32_t> counted;
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [&](uint32_t model) {
    counted.push_back(model);
    return 0;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t, uint32_t)>(
      0x2C04D, [](uint32_t m, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t, uint32_t) {
        ADD_FAILURE() << "no segment without sections " << Hex(m);
      });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5E6Eu; });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x10E396, [](uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, 1.0f};
    return out;
  });
  // Each spark's last value is the float at 0x1B7B24 times its own fraction.
  PlantF32(0x1B7B24, 4.0f);
  int fractions = 0;
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    // Different fractions for the two sparks, so one draw shared by both would show: 4 * 0.25 = 1
    // and 4 * 0.75 = 3.
    return ++fractions == 1 ? 0.25 : 0.75;
  });
  std::vector<uint32_t> emitted;
  std::vector<float> lasts;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t, uint32_t, float last) {
    emitted.push_back(def);
    lasts.push_back(last);
  });
  // One passing answer, used up by the 15 % question. If the 25 % question were reached it would
  // be logged, and the last check looks for exactly that.
  chances = {1};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1170BC, npc);
  EXPECT_EQ(counted, std::vector<uint32_t>{0x4D4D});
  EXPECT_EQ(emitted, (std::vector<uint32_t>{0x454258, 0x454258}));
  EXPECT_EQ(lasts, (std::vector<float>{1.0f, 3.0f}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "chance 25"), 0) << "no effect pair without a segment";
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// With the 15 % chance passing and n sections: two section indices from the object's generator
// (low 16 bits, modulo n), their world points into q1 and q2 (each zeroed first), one segment
// effect (the manager, q1, q2, 7, 200, the floats at 0x1B4A6C and 0x1B4990, 255, 100, 120, 0),
// and with the 25 % chance the effect pair at q1 with the float at 0x1B4FE8.
TEST_F(NpcType03StateTest, TheDischargeArcsBetweenTwoRandomSections) {
  PlantF32(0x1B4A6C, 0.125f);
  PlantF32(0x1B4990, 2.0f);
  PlantF32(0x1B4FE8, 0.625f);
  const uint32_t render = MakeObject({{1, Returns(0x4D4D)}});
  SetSlot(npc, 38, Returns(render));
  SetSlot(parts, 7, Returns(0x7A7A));
  // The scale is returned as a double and must arrive at the section routine as the float 1.5.
  SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 1.5;
  }));
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [](uint32_t model) {
    EXPECT_EQ(model, 0x4D4Du);
    return 7;
  });
  draws = {0x10009, 0xFFFF};  // low halves 9 and 0xFFFF: sections 2 and 0xFFFF mod 7 = 1
  std::vector<int32_t> sections;
  std::vector<uint32_t> points;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
      0x560FF, [&](uint32_t model, uint32_t part, float, float, float, int32_t, int32_t n, uint32_t out, uint32_t a,
                   uint32_t b, float scale) {
        EXPECT_EQ(model, 0x4D4Du);
        EXPECT_EQ(part, 0x7A7Au);
        EXPECT_EQ(a | b, 0u);
        EXPECT_EQ(scale, 1.5f);
        EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 0.0f);
        sections.push_back(n);
        points.push_back(out);
        memory::Ref<math::Vec3f>(out) = {float(n), 10.0f * float(n), 1.0f};
      });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5E6Eu; });
  std::vector<std::string> segments;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t, uint32_t)>(
      0x2C04D, [&](uint32_t m, uint32_t a, uint32_t b, int32_t life, int32_t width, float pa, float pb, int32_t x, int32_t y,
                   int32_t z, uint32_t t) {
        // Both points must have been worked out by the time the segment is added, and it must get
        // the same cells the section routine wrote.
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(a, points[0]);
        EXPECT_EQ(b, points[1]);
        segments.push_back(Hex(m) + " " + std::to_string(memory::Ref<math::Vec3f>(a).y) + " " +
                           std::to_string(memory::Ref<math::Vec3f>(b).y) + " " + std::to_string(life) + " " +
                           std::to_string(width) + " " + std::to_string(pa) + " " + std::to_string(pb) + " " +
                           std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + Hex(t));
      });
  std::vector<std::string> pairs;
  Fake<Cdecl, void(uint32_t, float)>(0xEF83F, [&](uint32_t p, float size) {
    pairs.push_back(std::to_string(memory::Ref<math::Vec3f>(p).y) + " " + std::to_string(size));
  });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x10E396, [](uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, 1.0f};
    return out;
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 0.25;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t def, uint32_t, uint32_t, float) {
    EXPECT_EQ(def, 0x454258u);
  });

  // The second answer alone differs between the two passes. The 25 % question is asked in both,
  // and the effect pair appears at the first point only when it passes.
  for (uint32_t pair : {1u, 0u}) {
    SCOPED_TRACE(pair);
    chances = {1, pair};
    // Restarts the draws, so that both passes choose the same two sections.
    next = 0;
    sections.clear();
    points.clear();
    segments.clear();
    pairs.clear();
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x1170BC, npc);
    EXPECT_EQ(sections, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(segments, std::vector<std::string>{"5E6E " + std::to_string(20.0f) + " " + std::to_string(10.0f) +
                                                 " 7 200 " + std::to_string(0.125f) + " " + std::to_string(2.0f) +
                                                 " 255 100 120 0"});
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "chance 25"), 1);
    EXPECT_EQ(pairs, pair ? std::vector<std::string>{std::to_string(20.0f) + " " + std::to_string(0.625f)}
                          : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace characters
