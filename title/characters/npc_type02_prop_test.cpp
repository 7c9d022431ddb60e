/*
 * Checks the prop's construction, drawing, mode changes and response to hits through their guest
 * addresses, with the engine calls behind them replaced by fakes. The fixture builds one prop
 * whose render value, health and height are under the test's control, and the fakes check fixed
 * arguments themselves while logging the varying ones to calls. Cone delays are collected in a
 * separate vector because their number and spacing are judged together. A collapse reaches the
 * encounter only if the test has stored the character at 0x453A38.
 */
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

class NpcType02PropTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // Chosen so that each constant leaves its own trace in the results: from z 3 the cones must be
    // at 3 + 10 = 13 and the burst at 13 + 20 x 0.5 = 23, with sizes 6, 40, 3 and 9 told apart by
    // value.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B49FC, 0.25f);
    PlantF32(0x1B4FD4, 10.0f);
    PlantF32(0x1B4A38, 6.0f);
    PlantF32(0x1B80A8, 40.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4DF0, 3.0f);
    PlantF32(0x1B5910, 9.0f);
    prop = MakeObject({}, 384);
    Game(prop).position = {1.0f, 2.0f, 3.0f};
    // The hit handler gets this object from slot 38 and asks its slot 7 what to do. The stub
    // returns the renderValue field, so a test selects the branch by assigning it before Hit.
    const uint32_t render = MakeObject({});
    SetSlot(render, 7, Stub<Thiscall, uint32_t(uint32_t)>([this, render](uint32_t r) {
              EXPECT_EQ(r, render);
              return renderValue;
            }));
    SetSlot(prop, 38, Returns(render));
    const uint32_t vitals = MakeObject({});
    SetSlot(vitals, 9, Stub<Thiscall, double(uint32_t)>([this, vitals](uint32_t v) {
              EXPECT_EQ(v, vitals);
              return health;
            }));
    // Slot 40 leads to the object whose slot 9 reports health; slot 7 below is the prop's own
    // height and slot 3 its heading.
    SetSlot(prop, 40, Returns(vitals));
    SetSlot(prop, 7, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, prop);
      return 20.0;
    }));
    SetSlot(prop, 3, Returns(0x2222));
    P().usesDisplayObject = 1;
    P().unit = 1.0f;
    // Only logs the record and leaves health alone, so a test that wants the prop to run out must
    // set health itself.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) {
      EXPECT_EQ(o, prop);
      Log("living " + Hex(r));
    });
    // The address has no object behind it; the next fake just checks that the same value arrives
    // as the manager.
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
        0xE7DC5,
        [this](uint32_t m, uint32_t routine, int32_t delay, float v, float x, float y, float z, uint32_t last) {
          EXPECT_EQ(m, 0x6000u);
          EXPECT_EQ(routine, 0xEEF9Du);
          EXPECT_EQ(v, 6.0f);
          EXPECT_EQ(x, 1.0f);
          EXPECT_EQ(y, 2.0f);
          EXPECT_EQ(z, 13.0f);
          EXPECT_EQ(last, 0u);
          delays.push_back(delay);
        });
    // A fixed draw makes the angle predictable: it must show up as circle 1234.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, prop);
      return 0x1234;
    });
    // The circle about the prop's own position.
    Fake<Cdecl, void(float, float, float, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x3C4EE, [this](float x, float y, float z, uint32_t a, float r, uint32_t p, uint32_t q, uint32_t u) {
          EXPECT_EQ(x, 1.0f);
          EXPECT_EQ(y, 2.0f);
          EXPECT_EQ(z, 3.0f);
          EXPECT_EQ(p | q | u, 0u);
          Log("circle " + Hex(a) + " " + std::to_string(r));
        });
    // Takes a pointer to the position where the burst takes separate floats. Logging the float at
    // +8 shows that the vector in guest memory had its z raised before the call.
    Fake<Cdecl, void(uint32_t, float)>(0xEF112, [this](uint32_t p, float s) {
      Log("sparks " + std::to_string(memory::LoadF32(p + 8)) + " " + std::to_string(s));
    });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t d, float e) {
          EXPECT_EQ(x, 1.0f);
          EXPECT_EQ(y, 2.0f);
          EXPECT_EQ(a | b | d, 0u);
          EXPECT_EQ(e, 0.0f);
          Log("burst " + std::to_string(z) + " " + std::to_string(s));
        });
    // Returns the item's own address as the found resource, so a log line such as sound 1B8084
    // names the item that was asked for.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_NE(pack, 0u);
      EXPECT_EQ(load, 1u);
      return item;
    });
    // The removal's sound at the prop's position.
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759,
                                                               [this](uint32_t s, float x, float y, float z, float v) {
                                                                 EXPECT_EQ(x, 1.0f);
                                                                 EXPECT_EQ(y, 2.0f);
                                                                 EXPECT_EQ(z, 3.0f);
                                                                 EXPECT_EQ(v, 1.0f);
                                                                 Log("sound " + Hex(s));
                                                                 return 1;
                                                               });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  }
  NpcType02Prop& P() { return memory::Ref<NpcType02Prop>(prop); }
  // The record is just a number here. The handler passes it on without reading it, and the log
  // shows it as living 7777.
  void Hit() { Call<Thiscall, void(uint32_t, uint32_t)>(0x11514B, prop, 0x7777u); }

  // The defaults describe a prop that collapses on the next hit while still having health, so a
  // test changes only what it wants to differ.
  uint32_t prop = 0, renderValue = 2;
  double health = 10.0;
  std::vector<int32_t> delays;
};

TEST_F(NpcType02PropTest, ACollapseQueuesThirtyFiveConesAndAdvancesTheEncounter) {
  // Makes the character the current encounter; without this store the handler finds none and
  // returns after the effects.
  memory::Store32(0x453A38, npc);
  N().phase = 1;
  N().loopSoundHandle = -1;
  // The phase's end: no loop sound to stop, its end sound on the character.
  Fake<Cdecl, void(int32_t)>(0x6C560, [](int32_t h) { EXPECT_EQ(h, -1); });
  // The ending's sound must be attached to the character and not to the prop that collapsed, even
  // though the prop's handler triggers it.
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float v) {
    EXPECT_NE(item, 0u);
    EXPECT_EQ(emitter, npc);
    EXPECT_EQ(v, 1.0f);
    return 1;
  });
  PlantU32(0x1E6678, AllocString("pack"));
  PlantU32(0x1E6664, AllocString("end"));
  const uint32_t display = MakeObject({}, 336);
  SetSlot(display, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this, display](uint32_t self, int32_t h) {
    EXPECT_EQ(self, display);
    Log("display heading " + Hex(uint32_t(h)));
  }));
  // An item with 48 at offset 4 is placed where the display object keeps its animation. The
  // handler must convert that integer to 48.0 and store it at 316.
  const uint32_t item = Alloc(8);
  memory::Store32(item + 4, 48);
  memory::Store32(display + 292, item);
  P().displayObject = display;
  P().mode = 0;
  Hit();
  std::vector<int32_t> expected;
  // 0 to 272 in steps of 8 makes 35 values. Comparing the vectors checks the count, the spacing
  // and the order at once.
  for (int32_t k = 0; k <= 272; k += 8) expected.push_back(k);
  EXPECT_EQ(delays, expected);
  EXPECT_FALSE(Logged("living 7777"));  // mode 0: the hit itself is not applied
  EXPECT_TRUE(Logged("circle 1234 40.000000"));
  EXPECT_TRUE(Logged("sparks 23.000000 3.000000"));  // 3 + 10 + 20 x 0.5
  EXPECT_TRUE(Logged("burst 23.000000 9.000000"));
  // Started at 1, so the collapse advanced the phase exactly once and the ending did not change it
  // again.
  EXPECT_EQ(N().phase, 2);
  EXPECT_EQ(N().state, 1);  // the phase's end
  EXPECT_EQ(Game(prop).stateMaskLow & 0x800000, 0x800000u);
  EXPECT_EQ(memory::LoadF32(display + 316), 48.0f);
  EXPECT_EQ(memory::Load16(display + 320), 0x3000u);
  EXPECT_EQ(memory::Load8(display + 330), 1u);
  EXPECT_EQ(Game(display).stateMaskLow, 0x8200u);
  EXPECT_EQ(Game(display).stateMaskHigh, 2u);
  EXPECT_TRUE(Logged("display heading 2222"));
  // Removal has to be the last logged step, because the handler still uses the prop for the
  // display object's heading before it.
  EXPECT_EQ(calls.back(), "retire " + Hex(prop));
  EXPECT_TRUE(Logged("sound 1B8084"));
}

TEST_F(NpcType02PropTest, WithoutAnEncounterTheCollapseOnlyPlaysItsEffects) {
  // Mode 1 lets the hit itself through, in contrast to the mode 0 collapse above, and the 35 cones
  // are queued either way.
  P().mode = 1;
  Hit();
  EXPECT_TRUE(Logged("living 7777"));
  EXPECT_EQ(delays.size(), 35u);
  EXPECT_FALSE(Logged("retire " + Hex(prop)));
  EXPECT_EQ(Game(prop).stateMaskLow & 0x800000, 0u);
}

TEST_F(NpcType02PropTest, OtherRenderValuesChangeOnlyTheSpeedOrNothing) {
  renderValue = 1;
  P().mode = 1;
  Hit();
  EXPECT_EQ(P().unit, 0.25f);
  // Comparing the full list shows that value 1 applies the hit and returns before any effect.
  EXPECT_EQ(calls, std::vector<std::string>{"living 7777"});
  renderValue = 3;
  // Put back to 1.0 so that the second hit can show that value 3 leaves it alone; the 0.25 from
  // the first hit would hide nothing but would be harder to read.
  P().unit = 1.0f;
  Hit();
  EXPECT_EQ(P().unit, 1.0f);
  EXPECT_TRUE(delays.empty());
}

TEST_F(NpcType02PropTest, ATwoPointPropIsRemovedWhenItsHealthRunsOut) {
  // renderValue is still 2, yet no collapse follows: a prop without a display object never asks
  // the render part and depends on health or the out bit.
  P().usesDisplayObject = 0;
  Hit();
  EXPECT_EQ(calls, std::vector<std::string>{"living 7777"});
  // Exactly zero already counts as run out. The hit is applied first, then come the sound and the
  // removal.
  health = 0.0;
  calls.clear();
  Hit();
  EXPECT_EQ(calls, (std::vector<std::string>{"living 7777", "sound 1B8084", "retire " + Hex(prop)}));
}

TEST_F(NpcType02PropTest, ModeTwoRestartsTheDisplayObjectOnlyWhenThereIsOne) {
  Call<Thiscall, void(uint32_t, int32_t)>(0x1112AD, prop, 2);
  EXPECT_EQ(P().mode, 2);
  // Plain memory without a vtable is enough, since SetMode writes to the object directly and makes
  // no calls on it.
  const uint32_t display = Alloc(336);
  // A marker value: it has to survive mode 1 and be replaced by 0 in mode 2.
  memory::Store8(display + 330, 7);
  P().displayObject = display;
  Call<Thiscall, void(uint32_t, int32_t)>(0x1112AD, prop, 1);
  EXPECT_EQ(memory::Load8(display + 330), 7u);
  Call<Thiscall, void(uint32_t, int32_t)>(0x1112AD, prop, 2);
  EXPECT_EQ(memory::Load8(display + 330), 0u);
  EXPECT_EQ(memory::LoadF32(display + 324), 1.0f);
}

TEST_F(NpcType02PropTest, TheDisplayObjectIsBuiltAtThePropAndPlaysItsAnimation) {
  const uint32_t display = MakeObject({}, 336);
  // Answers only a request for 336 bytes; for another size the result would be 0 and no display
  // object would be built.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [display](uint32_t size) { return size == 336 ? display : 0u; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
      0xFEADD, [this](uint32_t s, uint32_t pack, uint32_t a, uint32_t b, uint32_t cc, float x, float, float z) {
        Log("build " + Hex(pack) + " " + Hex(a) + " " + Hex(b) + " " + Hex(cc) + " " + std::to_string(x) + " " + std::to_string(z));
        return s;
      });
  Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(0xF8637, [this](uint32_t, uint32_t n, int32_t f) { Log("play " + Hex(n) + " " + Hex(uint32_t(f))); });
  // Bit 0x400 is set beforehand to prove that it gets cleared, and 0x200 to prove that other bits
  // stay: 0x600 becomes 0x200, and adding 0x4001000 gives 0x4001200.
  Game(display).stateMaskLow = 0x600;
  Call<Thiscall, void(uint32_t)>(0x1111D2, prop);
  EXPECT_EQ(P().displayObject, display);
  EXPECT_EQ(calls[0], "build 1C8480 1C8560 1C8570 1C8580 1.000000 3.000000");
  EXPECT_EQ(calls[1], "play 1C8580 1004");
  EXPECT_EQ(Game(display).stateMaskLow, 0x4001200u);
  EXPECT_EQ(memory::Load8(display + 328), 1u);
  EXPECT_EQ(memory::Load8(display + 330), 1u);
  EXPECT_EQ(memory::LoadF32(display + 324), 1.0f);
  // Replaces the earlier fake so that the second attempt fails. displayObject still holds the
  // first address at this point, so reading 0 afterwards proves that it was overwritten.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t size) {
    EXPECT_EQ(size, 336u);  // an animated object
    return 0u;
  });
  Call<Thiscall, void(uint32_t)>(0x1111D2, prop);
  EXPECT_EQ(P().displayObject, 0u);
}

TEST_F(NpcType02PropTest, ConstructionReadsTheTwoPointPropertyAndPlacesTheSectionPoint) {
  PlantF32(0x1B4944, 2.0f);
  PlantString(0x1C849C, "TwoPoint");
  const uint32_t self = Alloc(384);
  // Filled with 0xCC so that a field the constructor forgets cannot pass as zero: displayObject
  // would read 0xCCCCCCCC.
  memory::FillGuest(self, 0xCC, 384);
  const uint32_t part = MakeObject({{1, Returns(0x6160)}});
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0xDA58E, [this, part](uint32_t s, uint32_t name, float x, float, float, uint32_t props) {
        Log("world " + Hex(name) + " " + std::to_string(x) + " " + Hex(props));
        // Copying the first word of part gives the render part embedded at 96 the same vtable, so
        // its slot 1 returns model 0x6160. The fake also plants 4.0 and low mask 0x10, which the
        // later steps build on.
        memory::Store32(s + 96, memory::Load32(part));
        memory::StoreF32(s + 8, 4.0f);
        Game(s).stateMaskLow = 0x10;
        Game(s).stateMaskHigh = 0;
        return s;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, [this, self](uint32_t b) { Log("clear +" + std::to_string(b - self)); return b; });
  Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [this, self](uint32_t b) { Log("player +" + std::to_string(b - self)); return b; });
  // Returns the address of the planted TwoPoint string for the one key, so the comparison succeeds
  // and the prop is built without a display object.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x599D4, [](uint32_t, uint32_t key, int32_t) {
    return key == 0x1BA3C0 ? 0x1C849Cu : 0u;
  });
  // Gives back the low byte of the key, so each value reveals which key filled it: x gets 0x98,
  // which is 152, and z gets 0x90, which is 144.
  Fake<Cdecl, double(uint32_t, uint32_t, int32_t)>(0x59908, [](uint32_t, uint32_t key, int32_t) { return double(key & 0xFF); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t n) { Log("pack " + Hex(n)); return 0u; });
  const uint32_t companion = MakeObject({}, 96);
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, float)>(0x59653, [this, companion](uint32_t type, float, float, float, uint32_t, float) {
    Log("spawn " + Hex(type));
    return companion;
  });
  Fake<Cdecl, void(uint32_t)>(0x1438A, [this, self](uint32_t a) {
    EXPECT_EQ(a, self + 320);
    Log("clear player");
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this, self](uint32_t o, uint32_t m) {
    // The same offset, 248, must be handed to the clear, to this call and to the section point,
    // which shows that they share one matrix.
    EXPECT_EQ(o, self);
    EXPECT_EQ(m, self + 248);
    Log("matrix");
  });
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x5635C, [this, self](uint32_t model, uint32_t out, int32_t node, uint32_t matrix, uint32_t, float scale) {
        Log("section " + Hex(model) + " +" + std::to_string(out - self) + " " + std::to_string(node) + " +" +
            std::to_string(matrix - self) + " " + std::to_string(scale));
      });
  Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this, self](uint32_t o, float v) {
    EXPECT_EQ(o, self);
    Log("word8 " + std::to_string(v));
  });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this, self](uint32_t o) {
    EXPECT_EQ(o, self);
    Log("list10");
  });
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x110FAF, self, 0x1234u, 5.0f,
                                                                                                6.0f, 7.0f, 0x4444u);
  EXPECT_EQ(r, self);
  EXPECT_EQ(memory::Load32(self), 0x1C84ACu);
  const NpcType02Prop& p = memory::Ref<NpcType02Prop>(self);
  EXPECT_EQ(p.usesDisplayObject, 0u);
  EXPECT_EQ(p.propertyValues.x, 0.0f + 0x98);
  EXPECT_EQ(p.propertyValues.z, 0.0f + 0x90);
  EXPECT_EQ(p.mode, 0);
  EXPECT_EQ(p.displayObject, 0u);
  EXPECT_EQ(p.companionObject, companion);
  EXPECT_EQ(Game(companion).stateMaskLow, 0x4001200u);
  EXPECT_EQ(memory::Load16(self + 356), 0x1205u);
  EXPECT_EQ(memory::Load32(self + 328), 0x1C4770u);
  EXPECT_EQ(memory::Load8(self + 324), 1u);
  EXPECT_EQ(memory::LoadF32(self + 336), 1.0f);
  EXPECT_EQ(memory::LoadF32(self + 344), 1.0f);
  EXPECT_EQ(memory::LoadF32(self + 352), 0.0f);  // the track's time
  EXPECT_EQ(Game(self).stateMaskLow, 0x1010u);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x90u);
  // The point is written at 296, directly after the 48 bytes of the matrix at 248.
  EXPECT_TRUE(Logged("section 6160 +296 0 +248 1.000000"));
  // 4.0 from the base constructor times the planted 2.0.
  EXPECT_TRUE(Logged("word8 8.000000"));
  // Entering the list must come last, when the fields are complete, and the base constructor
  // first, because the later steps rely on what it left in the object.
  EXPECT_EQ(calls.back(), "list10");
  EXPECT_EQ(calls[0], "world 1234 5.000000 4444");
  EXPECT_EQ(calls[1], "clear +248");
  EXPECT_EQ(calls[2], "player +320");
}

TEST_F(NpcType02PropTest, DrawingPassesTheWorldMatrixTheAnimationAndTheSelectedSections) {
  const uint32_t part = MakeObject({{1, Returns(0x6160)}, {3, Returns(0x7170)}});
  SetSlot(part, 5, Stub<Thiscall, uint64_t(uint32_t)>([part](uint32_t p) {
            EXPECT_EQ(p, part);
            // Each byte differs, so swapped halves or a lost upper word would show in the log.
            return 0x1122334455667788ull;
          }));
  // Replaces the fixture's render object for this test, as drawing needs slots 1, 3 and 5 rather
  // than slot 7.
  SetSlot(prop, 38, Returns(part));
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) { Log("matrix " + Hex(o) + " +" + std::to_string(m - o)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [this](uint32_t model, uint32_t second, float x, float, float z, uint32_t mode, uint32_t m, uint32_t pose,
                      uint32_t lo, uint32_t hi) {
        Log("draw " + Hex(model) + " " + Hex(second) + " " + std::to_string(x) + " " + std::to_string(z) + " " + Hex(mode) +
            " +" + std::to_string(m - prop) + " +" + std::to_string(pose - prop) + " " + Hex(lo) + " " + Hex(hi));
        return 0u;
      });
  Call<Thiscall, void(uint32_t)>(0x1112ED, prop);
  // The matrix line comes first, since drawing must use the freshly computed one. The mask appears
  // low word first, after the matrix at 248 and the animation player at 320.
  EXPECT_EQ(calls, (std::vector<std::string>{"matrix " + Hex(prop) + " +248",
                                             "draw 6160 7170 1.000000 3.000000 0 +248 +320 55667788 11223344"}));
}

}  // namespace
}  // namespace characters
