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

// The frame step's members: the goal channel answers the radius, the AI object writes the turn
// into the record, the attachment answers whether the character is held.
class NpcType02StepTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    PlantU32(0x1B3D70, 0x3F800000);
    PlantF32(0x1B4A94, 300.0f);
    const uint32_t goal = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([this](uint32_t) { return radius; })}});
    const uint32_t parts = MakeObject({{12, Returns(goal)}});
    SetSlot(parts, 1, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t r) {
      memory::Store16(r + 20, uint16_t(turn));
      Log("parts " + std::to_string(memory::Load32(r + 24)));
    }));
    SetSlot(npc, 35, Returns(parts));
    SetSlot(npc, 34, Returns(Member("motion", 1)));
    SetSlot(npc, 41, Returns(Member("components", 7)));
    SetSlot(npc, 36, Returns(Member("sink", 5)));
    SetSlot(npc, 37, Returns(MakeObject({{9, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t) { return attached; })}})));
    SetSlot(npc, 3, Stub<Thiscall, uint16_t(uint32_t)>([](uint32_t) { return uint16_t(0xFF00); }));
    SetSlot(npc, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t, int32_t h) { Log("heading " + std::to_string(h)); }));
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      Log("activate " + std::to_string(r));
      if (becomesActive) Game(o).stateMaskLow |= 0x10; else Game(o).stateMaskLow &= ~0x10u;
      return becomesActive;
    });
    Fake<Cdecl, void(uint32_t)>(0xD0ADB, [this](uint32_t o) { Log("dim " + Hex(o)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
          Log("move " + Hex(o) + " " + std::to_string(memory::LoadF32(d)) + " " + Hex(a | b | cc | e));
          return 0u;
        });
  }
  // A member whose slot `slot` logs the record's owner and unit.
  uint32_t Member(const std::string& name, uint32_t slot) {
    const uint32_t o = MakeObject({});
    SetSlot(o, slot, Stub<Thiscall, void(uint32_t, uint32_t)>([this, name](uint32_t, uint32_t r) {
      memory::StoreF32(r + 8, 4.5f);
      Log(name + " " + Hex(memory::Load32(r)) + " " + Hex(memory::Load32(r + 4)));
    }));
    return o;
  }
  void Step() { Call<Thiscall, void(uint32_t)>(0x1116D6, npc); }

  double radius = 500.0;
  int32_t turn = 0;
  uint32_t attached = 0;
  bool becomesActive = true;
};

TEST_F(NpcType02StepTest, TheMembersFillTheRecordThenTheTurnAndMoveAreApplied) {
  turn = 0x100;
  Step();
  const std::string o = Hex(npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"activate 500", "motion " + o + " 3F800000", "dim " + o, "parts 1",
                                             "components " + o + " 3F800000", "heading 0", "move " + o + " 4.500000 0",
                                             "sink " + o + " 3F800000"}));
}

TEST_F(NpcType02StepTest, TheRadiusHasAFloorAndTheActivationChangeIsFlagged) {
  radius = 120.0;
  Step();
  EXPECT_EQ(calls[0], "activate 300");
  EXPECT_EQ(calls[3], "parts 1");
  calls.clear();
  becomesActive = false;
  Step();
  EXPECT_EQ(calls[3], "parts 2");
  calls.clear();
  Step();
  EXPECT_EQ(calls[3], "parts 0");
  calls.clear();
  radius = 5e9;
  Step();
  EXPECT_EQ(calls[0], "activate -2147483648");
}

TEST_F(NpcType02StepTest, ATurnPastThirtyDegreesStartsATurnScript) {
  struct Case { int32_t turn; uint32_t script; };
  for (const Case k : {Case{5461, 0}, Case{5462, 0x1C7E28}, Case{-5461, 0}, Case{-5462, 0x1C7E38}}) {
    calls.clear();
    N().turnAccumulator = 0;
    N().turnScriptTimer = 7;
    turn = k.turn;
    Step();
    if (k.script == 0) {
      EXPECT_FALSE(Logged("script " + Hex(npc) + " 1C7E28")) << k.turn;
      EXPECT_FALSE(Logged("script " + Hex(npc) + " 1C7E38")) << k.turn;
      EXPECT_EQ(N().turnAccumulator, k.turn);
      EXPECT_EQ(N().turnScriptTimer, 7);
    } else {
      EXPECT_TRUE(Logged("script " + Hex(npc) + " " + Hex(k.script))) << k.turn;
      EXPECT_EQ(N().turnAccumulator, 0);
      EXPECT_EQ(N().turnScriptTimer, 60);
    }
  }
  // Small turns both ways cancel out.
  N().turnAccumulator = 5000;
  turn = -400;
  Step();
  turn = 800;
  Step();
  EXPECT_EQ(N().turnAccumulator, 5400);
}

TEST_F(NpcType02StepTest, AnAttachedCharacterNeitherTurnsNorMoves) {
  attached = 1;
  turn = 6000;
  N().turnAccumulator = 100;
  Step();
  EXPECT_EQ(N().turnAccumulator, 100);
  for (const auto& l : calls) {
    EXPECT_NE(l.rfind("heading", 0), 0u) << l;
    EXPECT_NE(l.rfind("move", 0), 0u) << l;
  }
  EXPECT_EQ(calls.back(), "sink " + Hex(npc) + " 3F800000");
}

TEST_F(NpcType02StepTest, InStateSevenOrAHighAIModeTheTurnIsAppliedButNotCounted) {
  turn = 6000;
  N().state = 7;
  Step();
  EXPECT_EQ(N().turnAccumulator, 0);
  EXPECT_TRUE(Logged("heading " + std::to_string(-256 + 6000)));
  N().state = 1;
  aiMode = 2;
  calls.clear();
  Step();
  EXPECT_EQ(N().turnAccumulator, 0);
  EXPECT_TRUE(Logged("heading " + std::to_string(-256 + 6000)));
}

}  // namespace
}  // namespace characters
