#include "title/characters/npc_type01.h"

#include <algorithm>
#include <string>
#include <vector>

#include "title/characters/character_factory.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// An NpcType01 whose table (planted at the class's image address) answers with the rig's
// parts and channels; the vital object, render part and heading are fakes.
class NpcType01Test : public CharacterRigTest {
 protected:
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1536);
    const uint32_t rigTable = memory::Load32(self);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType01Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType01Vtable);
    vital = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([this](uint32_t) { return health; })},
                        {7, Stub<Thiscall, double(uint32_t)>([this](uint32_t) { return maximum; })}});
    SetSlot(npc, 40, Returns(vital));
    N().base.base.position = {0.0f, 300.0f, 0.0f};
    N().heldSound = -1;
    N().firstCounter = 180;
    N().secondCounter = 240;
  }
  NpcType01& N() { return memory::Ref<NpcType01>(npc); }
  // A linked arena object: out or not, its health and its own live links.
  uint32_t LinkedObject(double objectHealth, int32_t liveLinks, bool out = false) {
    const uint32_t o = MakeObject({}, 400);
    Game(o).stateMaskLow = out ? 0x800000 : 0x10;
    const uint32_t v = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([objectHealth](uint32_t) { return objectHealth; })}});
    SetSlot(o, 40, Returns(v));
    memory::Store32(o + 360, uint32_t(liveLinks));
    return o;
  }
  void Link(int32_t slot, uint32_t o) {
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, npc + 1248 + 4 * uint32_t(slot), o);
    N().links[slot] = o;
  }
  void FakeCountLinks() {
    Fake<Thiscall, int32_t(uint32_t)>(0xF88C1, [](uint32_t o) { return int32_t(memory::Load32(o + 360)); });
  }

  uint32_t npc = 0, vital = 0;
  double health = 100.0, maximum = 200.0;
};

TEST_F(NpcType01Test, ConstructionPlacesItAtHomeWhateverPositionItIsGiven) {
  PlantF32(0x1C8234, -750.0f);
  PlantU32(0x1BD138, 0x42C80000);  // ring height 100
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1C8200, 40.0f);
  PlantF32(0x1C8204, 60.0f);
  const uint32_t view = Alloc(256);
  memory::Store32(kNpcViewObjectWord, view);
  memory::FillGuest(npc + 88, 0xCC, 1536 - 88);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t w, uint32_t props) {
        Log("character " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)) + " " + Hex(w) + " " + Hex(props));
        memory::Store32(s, 0x1C7C44);
        memory::StoreF32(s + 8, 3.0f);
        return s;
      });
  const uint32_t partsMemory = Alloc(728);
  Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [partsMemory](uint32_t size) { return size == 728 ? partsMemory : 0u; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10AF1C, [this](uint32_t s, uint32_t owner) {
    Log("parts " + Hex(owner));
    return s;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t s, uint32_t p) {
    const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
    Log("place " + Hex(s) + " " + std::to_string(int(v.x)) + " " + std::to_string(int(v.y)) + " " + std::to_string(int(v.z)));
  });
  // The script start, the components and the objects it builds answer quietly.
  const uint32_t binding = MakeObject({{1, Returns(0)}});
  SetSlot(npc, 39, Returns(binding));
  const uint32_t emptyTable = Alloc(32);
  memory::Store32(emptyTable + 20, Returns(AllocString("none")));
  memory::Store32(0x1DF280, emptyTable);
  Fake<Cdecl, uint32_t()>(0x698E2, [] { return 0u; });
  const uint32_t slotObject = MakeObject({{0, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
                                                  [](uint32_t, uint32_t r, uint32_t) { return r; })}});
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69860, [slotObject](uint32_t, uint32_t) { return slotObject; });
  Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t, float v) { Log("word8 " + std::to_string(v)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t) { return 0u; });  // no decoration, no barrier
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [](uint32_t, uint32_t, uint32_t, uint32_t) { return uint8_t(1); });
  Fake<Cdecl, bool(uint32_t)>(0x337A7, [](uint32_t) { return true; });
  const uint32_t list = MakeObject({{2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([](uint32_t, uint32_t) { return 1u; })}});
  SetSlot(npc, 41, Returns(list));
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
  calls.clear();
  const uint32_t name = AllocString("Arbiter");
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x10CC26, npc, name, 11.0f, 22.0f, 33.0f, 0x4000u, 0x5150u);
  EXPECT_EQ(r, npc);
  EXPECT_EQ(calls.front(), "character " + Hex(name) + " 11 22 33 4000 5150");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "place " + Hex(npc) + " 0 -750 0"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "parts " + Hex(npc)), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "word8 6.000000"), calls.end());
  EXPECT_EQ(calls.back(), "list10 " + Hex(npc));
  EXPECT_EQ(N().parts, partsMemory);
  EXPECT_EQ(N().base.base.vtable, kNpcType01Vtable);
  EXPECT_EQ(N().ringHeight, 100.0f);
  EXPECT_EQ(N().firstCounter, 180);
  EXPECT_EQ(N().secondCounter, 240);
  EXPECT_EQ(N().heldSound, -1);
  EXPECT_EQ(N().decoration, 0u);
  EXPECT_EQ(N().barrier, 0u);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().subState, 0);
  EXPECT_EQ(N().linkHandles[0], 0u);
  EXPECT_EQ(N().points[11].z, 0.0f);
  EXPECT_EQ(memory::Load8(view + 243), 1u);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x800, 0x800u);
  EXPECT_EQ(Game(npc).stateMaskHigh & 0x80, 0x80u);
  EXPECT_EQ(memory::Load8(npc + 1464), 0xCCu);  // never written
}

TEST_F(NpcType01Test, HitsAreDroppedUnengagedZeroBeforePhaseOneAndClampedWhilePhasesTwoAndThreeAreOpen) {
  PlantF32(0x1B4F08, 0.375f);
  PlantF32(0x1B59A8, 0.25f);
  const uint32_t record = Alloc(36);
  std::vector<float> amounts;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [&](uint32_t, uint32_t rec) {
    const float a = memory::LoadF32(rec + 8);
    amounts.push_back(a);
    health -= a;
  });
  auto hit = [&](float amount) {
    memory::StoreF32(record + 8, amount);
    memory::Store8(record + 19, 0xFF);
    memory::StoreF32(record + 20, 5.0f);
    Call<Thiscall, void(uint32_t, uint32_t)>(0x10D01F, npc, record);
  };
  N().state = 2;
  hit(30.0f);
  EXPECT_TRUE(amounts.empty());  // not engaged: nothing at all
  EXPECT_EQ(memory::Load8(record + 19), 0xFFu);
  N().engaged = 1;
  hit(30.0f);
  EXPECT_EQ(amounts, std::vector<float>{0.0f});
  EXPECT_EQ(memory::Load8(record + 19), 0x83u);
  EXPECT_EQ(memory::LoadF32(record + 20), 0.0f);
  // Phase 1 done: health 100 of 200 is held at 0.375 x 200 = 75.
  N().phaseDone[0] = 1;
  hit(15.0f);   // 85 left: above the hold
  hit(30.0f);   // would leave 55: only 10 taken
  hit(30.0f);   // sitting at the hold: nothing taken
  EXPECT_EQ(amounts, (std::vector<float>{0.0f, 15.0f, 10.0f, 0.0f}));
  EXPECT_DOUBLE_EQ(health, 75.0);
  EXPECT_EQ(N().state, 2);
  // Phase 2 done: held at 0.25 x 200 = 50.
  N().phaseDone[1] = 1;
  hit(100.0f);
  EXPECT_DOUBLE_EQ(health, 50.0);
  // All done: the hit is lethal and the character is defeated.
  N().phaseDone[2] = 1;
  hit(100.0f);
  EXPECT_DOUBLE_EQ(health, -50.0);
  EXPECT_EQ(N().state, 10);
  EXPECT_EQ(N().subState, 5);
}

TEST_F(NpcType01Test, RingAngleReturnsToZeroFrom64785AndTheCurtainCoversHalfATurn) {
  PlantF32(0x1B3D48, 0.0f);
  PlantF32(0x1B49F4, 10.0f);
  std::vector<int32_t> trailAngles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    trailAngles.push_back(a);
    return 1.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
  Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [](uint32_t) { return uint8_t(1); });
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
      0x610A2, [](uint32_t, float, float, float, float, float, float, float) {});
  struct Case {
    int32_t before, after;
  } cases[] = {{0, 750}, {64034, 64784}, {64784, 65534}, {64785, 0}, {65000, 0}};
  N().ringHeight = 5.0f;  // below the curtain
  for (const Case& k : cases) {
    N().ringAngle = k.before;
    trailAngles.clear();
    Call<Thiscall, void(uint32_t)>(0x10C831, npc);
    EXPECT_EQ(N().ringAngle, k.after) << k.before;
    EXPECT_EQ(trailAngles, (std::vector<int32_t>{k.after, k.after}));
  }
  // Above the curtain height: 150 particles, angles drawn from 0..0x7FFE.
  N().ringHeight = 20.0f;
  int draws = 0, emits = 0;
  Fake<Cdecl, int32_t(int32_t, int32_t)>(0x22E7E, [&](int32_t lo, int32_t hi) {
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0x7FFE);
    ++draws;
    return 0x1234;
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [](uint32_t) { return 0.5; });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t, uint32_t velocity, float) {
    EXPECT_EQ(def, 0x453860u);
    EXPECT_EQ(velocity, kNpcZeroVector);
    ++emits;
  });
  Call<Thiscall, void(uint32_t)>(0x10C831, npc);
  EXPECT_EQ(draws, 150);
  EXPECT_EQ(emits, 150);
}

TEST_F(NpcType01Test, RayStateSendsTwentyFiveParticlesOverAlmostAFullTurn) {
  N().stateFrames = 65;
  N().state = 6;
  PlantF32(0x1B49C0, 0.5f);
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B58D8, 100.0f);
  PlantF32(0x1B49F4, 7.0f);
  PlantF32(0x1B4A58, 3.0f);
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [](uint32_t) { return 50; });  // no arcs, no query
  const uint32_t render = MakeObject({{1, Returns(0x1234)}});
  SetSlot(npc, 38, Returns(render));
  const uint32_t modelPart = MakeObject({});
  SetSlot(parts, 7, Returns(modelPart));
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
        EXPECT_EQ(node, 1);
        memory::Ref<math::Vec3f>(out) = {10.0f, 20.0f, 30.0f};
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    return out;
  });
  std::vector<int32_t> angles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    angles.push_back(a);
    return 1.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.5; });
  std::vector<std::string> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t from, uint32_t v, float) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(from);
    const math::Vec3f& w = memory::Ref<math::Vec3f>(v);
    emits.push_back(Hex(def) + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " +
                    std::to_string(int(p.z)) + " " + std::to_string(w.x) + " " + std::to_string(w.y));
  });
  int sprites = 0;
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x606D9, [&](float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t last) {
        EXPECT_EQ(last, 2u);
        ++sprites;
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) { return out; });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5000u; });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x2C04D, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t) {});
  Fake<Cdecl, void(uint32_t, float)>(0xEF83F, [](uint32_t, float) {});
  Call<Thiscall, void(uint32_t)>(0x10D206, npc);
  ASSERT_EQ(angles.size(), 25u);
  for (int32_t k = 0; k < 25; ++k) EXPECT_EQ(angles[k], 2621 * k);
  EXPECT_EQ(angles.back(), 62904);  // 25 steps of 2621 = 65525 units: just short of a full turn
  ASSERT_EQ(emits.size(), 25u);
  EXPECT_EQ(emits.front(), "453968 110 20 7 3.000000 1.500000");
  EXPECT_EQ(sprites, 2);  // t = 0 and 0.5
  EXPECT_EQ(N().state, 6);
}

TEST_F(NpcType01Test, PairCountersStartAt180And240FireOnlyAfter90FramesAndRestartBelow300) {
  FakeCountLinks();
  const uint32_t a = LinkedObject(5.0, 1), b = LinkedObject(5.0, 1);
  Link(2, a);
  Link(3, b);
  const uint32_t phaseObject = MakeObject({});
  N().phaseObjects[0] = phaseObject;
  N().phase = 0;
  std::vector<int32_t> draws = {1, 1299, 0, 2};
  size_t next = 0;
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&](uint32_t) { return draws[next++ % draws.size()]; });
  std::vector<std::string> sent;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF89F7, [&](uint32_t o, uint32_t point, uint32_t flag) {
    sent.push_back(std::to_string(N().subStateFrames) + " " + (o == a ? "a" : "b") + " " +
                   std::to_string((point - npc - 1296) / 12) + " " + std::to_string(flag));
  });
  Fake<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, [this](uint32_t, int32_t mode) { Log("mode " + std::to_string(mode)); });
  // Up to frame 90 the counters stand still; frame 30 opens the phase object.
  for (int32_t f = 1; f <= 90; ++f) {
    N().subStateFrames = f;
    EXPECT_FALSE((Call<Thiscall, bool(uint32_t, int32_t, int32_t)>(0x10BEE7, npc, 2, 3)));
  }
  EXPECT_EQ(N().firstCounter, 180);
  EXPECT_EQ(N().secondCounter, 240);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "mode 0"), calls.end());
  for (int32_t f = 91; f <= 260; ++f) {
    N().subStateFrames = f;
    Call<Thiscall, bool(uint32_t, int32_t, int32_t)>(0x10BEE7, npc, 2, 3);
  }
  // The second counter reaches 301 on frame 151 (61 steps), the first on frame 211 (121 steps):
  // the point is the slot's first or second by the draw's low bit, the restart the next draw mod 300.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "151 b 7 1");  // slot 3's second point
  EXPECT_EQ(sent[1], "211 a 4 1");  // slot 2's first point (draw 0)
  EXPECT_EQ(N().secondCounter, int32_t(260 - 151 + 1299 % 300));
  // A busy object is not sent and keeps counting.
  memory::Store8(a + 356, 1);
  N().firstCounter = 400;
  N().subStateFrames = 300;
  sent.clear();
  Call<Thiscall, bool(uint32_t, int32_t, int32_t)>(0x10BEE7, npc, 2, 3);
  EXPECT_TRUE(sent.empty() || sent[0].find(" a ") == std::string::npos);
  EXPECT_EQ(N().firstCounter, 401);
}

TEST_F(NpcType01Test, APairWithBothSlotsEmptyCompletesItsPhase) {
  const uint32_t phaseObject = MakeObject({});
  N().phaseObjects[1] = phaseObject;
  N().phase = 1;
  N().heldSound = 77;
  Fake<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, [this](uint32_t o, int32_t mode) { Log("mode " + Hex(o) + " " + std::to_string(mode)); });
  Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
  N().subState = 2;
  N().subStateFrames = 44;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10DDC5, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode " + Hex(phaseObject) + " 1", "mask " + Hex(phaseObject) + " 200 0",
                                             "stop 77"}));
  EXPECT_EQ(N().heldSound, -1);
  EXPECT_EQ(N().phaseDone[1], 1u);
  EXPECT_EQ(N().phase, 2);
  EXPECT_EQ(N().pending, 1u);
  EXPECT_EQ(N().subState, 5);
  EXPECT_EQ(N().subStateFrames, 0);
}

TEST_F(NpcType01Test, CountActiveLinksAddsTheLiveLinksOfStandingObjectsFrom0To12) {
  FakeCountLinks();
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x10B3AB, npc)), 0);
  for (int32_t i = 0; i < 6; ++i) Link(i, LinkedObject(1.0, 2));
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x10B3AB, npc)), 12);
  Link(0, LinkedObject(0.0, 2));         // no health left
  Link(1, LinkedObject(3.0, 2, true));   // out
  Link(2, LinkedObject(3.0, 1));
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x10B3AB, npc)), 7);
}

TEST_F(NpcType01Test, TheStateSwitchReadsTheImagesJumpTable) {
  // The table as the image has it: states 0..10 to their code labels.
  const uint32_t labels[11] = {0x10E2C3, 0x10E312, 0x10E2CC, 0x10E2D5, 0x10E2DE, 0x10E2E7,
                               0x10E2F0, 0x10E2F9, 0x10E302, 0x10E30B, 0x10E312};
  for (uint32_t s = 0; s < 11; ++s) PlantU32(0x10E36A + 4 * s, labels[s]);
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t rec) {
    Log("frame " + Hex(o) + " " + Hex(memory::Load32(rec)));
    return uint8_t(0);
  });
  N().subState = 5;
  N().ringHeight = 0.0f;
  N().phase = 0;
  // States 1 and 10 run nothing but the counters.
  for (int32_t s : {1, 10, 11, -1}) {
    N().state = s;
    N().stateFrames = 7;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x10E265, npc);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(npc) + " " + Hex(npc)}));
    EXPECT_EQ(N().stateFrames, 8);
    EXPECT_EQ(N().state, s);
  }
  // State 5 past its last frame falls back to 4 (its handler ran).
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [](uint32_t, int32_t, uint32_t) {});
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t, uint32_t, uint32_t, float) {});
  N().state = 5;
  N().stateFrames = 140;
  Call<Thiscall, void(uint32_t)>(0x10E265, npc);
  EXPECT_EQ(N().state, 4);
  // A label the switch does not know is called as an address and ends the update.
  const uint32_t other = Stub<Thiscall, void(uint32_t)>([this](uint32_t o) { Log("other " + Hex(o)); });
  PlantU32(0x10E36A + 4 * 9, other);
  N().state = 9;
  N().pending = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10E265, npc);
  EXPECT_EQ(calls.back(), "other " + Hex(npc));
}

TEST_F(NpcType01Test, SetupSortsTheLinkedObjectsByHeightAndSideAndStopsAtTheListsEnd) {
  PlantF32(0x1BBD8C, 300.0f);
  PlantF32(0x1C02F0, 200.0f);
  PlantF32(0x1B4948, 100.0f);
  PlantF32(0x1B49F4, 10.0f);
  const uint32_t marker =
      MakeObject({{2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([](uint32_t, uint32_t) { return 1u; })}});
  struct Placed {
    float x, y;
    int slot;
  } placed[] = {{-5.0f, 295.0f, 0}, {5.0f, 195.0f, 4}, {-5.0f, 99.0f, 2}, {5.0f, 20.0f, -1}};
  std::vector<uint32_t> objects;
  uint32_t head = 0;
  for (int k = 3; k >= 0; --k) {
    const uint32_t o = MakeObject({{41, Returns(marker)}});
    Game(o).position = {placed[k].x, placed[k].y, 0.0f};
    objects.insert(objects.begin(), o);
    const uint32_t node = Alloc(16);
    memory::Store32(node, head);
    memory::Store32(node + 12, o);
    head = node;
  }
  memory::Store32(kNpcLinkedObjectList, head);
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t) { return 0u; });
  Call<Thiscall, void(uint32_t)>(0x10DE38, npc);
  for (int k = 0; k < 4; ++k) {
    if (placed[k].slot < 0) continue;
    EXPECT_EQ(N().links[placed[k].slot], objects[k]) << k;
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, npc + 1248 + 4 * uint32_t(placed[k].slot))), objects[k]);
  }
  for (int s : {1, 3, 5}) EXPECT_EQ(N().linkHandles[s], 0u) << s;
  EXPECT_EQ(N().phaseObjects[0], 0u);
  EXPECT_EQ(N().phase, 0);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 0);
}

}  // namespace
}  // namespace characters
