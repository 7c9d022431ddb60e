/*
 * Runs the character's routines through their image addresses and checks what they do to guest
 * memory and in which order they call out. Callees are replaced by fakes at fixed addresses,
 * constants are planted where the routines load them, and many fakes append a line of text to the
 * shared list calls, which tests compare whole or search. Three fixtures build on one another: one
 * makes the character and its second model, one adds the render record and simplified matrices,
 * and one adds health, a queue of random draws and script logging. Fakes and planted values must
 * be in place before the call.
 */
#include "title/characters/npc_type04.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/math/matrix.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// std::to_string prints six decimals, which is why the expected lines read 0.750000. Many of the
// planted values are fractions that a float holds exactly, so their texts do not depend on
// rounding.
std::string N4Text(float v) { return std::to_string(v); }

// An NpcType04 whose table (planted at the class's image address) answers with the rig's parts;
// its second model is an object of logged slots.
class NpcType04Test : public CharacterRigTest {
 protected:
  // The rig's own set-up must come first: it makes self, whose table is copied here, as well as
  // the parts and heroes that the tests use.
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1688);
    const uint32_t rigTable = memory::Load32(self);
    // The rig's 48 entries are copied to the address the class's table has in the image and the
    // character is pointed there, so virtual calls on npc reach the rig's answers until a test
    // puts its own stub in a slot.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType04Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType04Vtable);
    N().base.base.position = {10.0f, 20.0f, 30.0f};
    model = MakeObject({}, 1008);
    SetSlot(model, 1, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t o, uint32_t flags) {
      Log("model delete " + Hex(o) + " " + std::to_string(flags));
      return o;
    }));
    SetSlot(model, 2, Stub<Thiscall, void(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, model);
      Log("model step");
    }));
    SetSlot(model, 3, Stub<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
                          [this](uint32_t o, float a, float b, float f, uint32_t r) {
                            EXPECT_EQ(o, model);
                            Log("model advance " + std::to_string(memory::LoadF32(r)) + " " + N4Text(a) + " " +
                                N4Text(b) + " " + N4Text(f));
                          }));
    // Node n lies at (n, 2n, 4n), so a mixed-up node or axis shows in the result: node 19 is (19,
    // 38, 76). The x check proves that the caller cleared its output before asking.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, npc);
      EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 0.0f);
      memory::Ref<math::Vec3f>(out) = {float(node), 2.0f * float(node), 4.0f * float(node)};
    });
    Fake<Thiscall, void(uint32_t)>(0xD9277, [this](uint32_t o) { Log("prepare " + Hex(o)); });
  }
  NpcType04& N() { return memory::Ref<NpcType04>(npc); }
  // The state handlers treat a mode below 2 as an idle AI. The tests write 1 for that and 3 or 5
  // for an AI that is still busy.
  void Mode(uint8_t m) { memory::Store8(current + 16, m); }
  // Matches a whole logged line, not a part of one, so the text must carry its arguments as well.
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }

  uint32_t npc = 0, model = 0;

};

// The second model is null here, so the log holds two sprites and the prepare call but no drawing.
// The sprite of node 19 comes before that of node 20, and an alpha of 0 does not keep a sprite
// from being queued.
TEST_F(NpcType04Test, RenderQueuesBothGlowsEvenWithoutASecondModel) {
  PlantF32(0x1B4FD4, 0.75f);
  PlantU32(0x2C2FD8, 0x5A5A);
  N().attachedModel = 0;
  N().glowRed = 30;
  N().glowGreen = 7;
  N().glowBlue = 255;
  N().glowAlpha = 0;
  N().glowSize = 3000;
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x606D9, [this](float x, float y, float z, float a, float size, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha,
                      uint32_t tex, uint32_t angle, uint32_t last) {
        Log("sprite " + std::to_string(int(x)) + "," + std::to_string(int(y)) + "," + std::to_string(int(z)) + " " +
            N4Text(a) + " " + std::to_string(int(size)) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
            std::to_string(b) + " " + std::to_string(alpha) + " " + Hex(tex) + " " + std::to_string(angle) + " " +
            std::to_string(last));
      });
  Call<Thiscall, void(uint32_t)>(0x118ABB, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"sprite 19,38,76 0.750000 3000 30 7 255 0 5A5A 0 2",
                                             "sprite 20,40,80 0.750000 3000 30 7 255 0 5A5A 0 2",
                                             "prepare " + Hex(npc)}));
}

// The model part, render part and matrices of the second model's pose, all logged.
class NpcType04ModelTest : public NpcType04Test {
 protected:
  // Matrices are cut down to their first float so that sums tell which operands met. The rotation
  // stores the character's x, a node's matrix stores 100 + node, a product adds and an inverse
  // negates. Node 14 placed at x = 10 is therefore 114 + 10 = 124.
  void SetUp() override {
    NpcType04Test::SetUp();
    N().attachedModel = model;
    record = Alloc(512);
    const uint32_t render = MakeObject({{1, Returns(record)}});
    SetSlot(render, 15, Stub<Thiscall, double(uint32_t)>([render](uint32_t r) {
      EXPECT_EQ(r, render);
      return 0.5;
    }));
    SetSlot(npc, 38, Returns(render));
    const uint32_t modelPart = MakeObject({{10, Returns(0x7070)}});
    SetSlot(parts, 7, Returns(modelPart));
    // Slot 3 answers a quarter turn, 0x4000, which the rotation line shows in hex.
    SetSlot(npc, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return uint16_t(0x4000);
    }));
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(0x375C3, [this](uint32_t out, float x, float, float, int32_t a) {
      memory::StoreF32(out, x);
      Log("rotation " + N4Text(x) + " " + Hex(uint32_t(a)));
      return out;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [this](uint32_t m, float, float, float, int32_t, uint32_t pose, int32_t node, uint32_t out, float s) {
          EXPECT_EQ(m, record);
          EXPECT_EQ(pose, 0x7070u);
          EXPECT_EQ(s, 1.0f);
          memory::StoreF32(out, 100.0f + float(node));
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t m, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          EXPECT_EQ(m, record);
          memory::Ref<math::Vec3f>(out) = {float(node), 0.0f, 0.0f};
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t out, uint32_t a, uint32_t b) {
      Log("multiply " + N4Text(memory::LoadF32(a)) + " " + N4Text(memory::LoadF32(b)));
      memory::StoreF32(out, memory::LoadF32(a) + memory::LoadF32(b));
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x38972, [](uint32_t out, uint32_t m) {
      memory::StoreF32(out, -memory::LoadF32(m));
      return out;
    });
    // The matrix argument is ignored; the added 0.5 only marks a point as transformed, so node 13
    // appears as 13.500000 in the vectors line.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t, uint32_t v) {
      memory::StoreF32(out, memory::LoadF32(v) + 0.5f);
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [](uint32_t, uint32_t m) { memory::StoreF32(m, 7.0f); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1D474, [this](uint32_t, uint32_t m) { Log("root " + N4Text(memory::LoadF32(m))); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x1D4B6, [this](uint32_t, uint32_t a, uint32_t b, uint32_t cc, uint32_t d) {
          Log("vectors " + N4Text(memory::LoadF32(a)) + " " + N4Text(memory::LoadF32(b)) + " " + N4Text(memory::LoadF32(cc)) +
              " " + N4Text(memory::LoadF32(d)));
        });
    // Read through the fixture's field, so a test can switch from the first step of a frame to the
    // second between two calls.
    Fake<Cdecl, int32_t()>(0x3A139, [this] { return stepIndex; });
    memory::StoreF32(model + 784, 3.0f);
    PlantF32(0x1B479C, 0.25f);
    PlantF32(0x1B49C0, 0.125f);
  }
  uint32_t record = 0;
  int32_t stepIndex = 0;
};

// The first call runs as step 0 and must give the full list: placement, node 14 times placement,
// root, the four points from node 13 down to node 10, and the advance through slot 3. The
// advance's two equal floats come from one constant.
TEST_F(NpcType04ModelTest, AOneStepFrameAdvancesWithSlot3AndASecondStepWithSlot2) {
  Call<Thiscall, void(uint32_t)>(0x1184AC, npc);
  const std::vector<std::string> expected = {
      "rotation 10.000000 4000", "multiply 114.000000 10.000000", "root 124.000000",
      "vectors 13.500000 12.500000 11.500000 10.500000",
      // R = the model's matrix times the inverse of the world matrix: 3 + -7.
      "multiply 3.000000 -7.000000", "model advance -4.000000 0.250000 0.250000 0.125000"};
  EXPECT_EQ(calls, expected);
  calls.clear();
  // On the second step the pose, the root and the vectors are still worked out as before; the
  // closing call changes to slot 2, which takes no matrix. The count of zero rules out both calls
  // in one step.
  stepIndex = 1;
  Call<Thiscall, void(uint32_t)>(0x1184AC, npc);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "model step");
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("model advance", 0) == 0; }), 0);
  // Without a second model nothing runs.
  calls.clear();
  N().attachedModel = 0;
  Call<Thiscall, void(uint32_t)>(0x1184AC, npc);
  EXPECT_TRUE(calls.empty());
}

// The list is built by hand: bit 0 of the byte at +73 turns it on, and three rows of eight words
// follow, the last with a negative first word.
TEST_F(NpcType04ModelTest, SectionRecordsFillTheModelsNodeMatricesUntilANegativeId) {
  memory::Store8(record + 73, 1);
  memory::Store16(record + 224, 16);  // records at +256
  // A row holds an id, the two node numbers and five words that become floats. The words after the
  // second row's nodes are negative to show that they are read as signed: 0xFFFF becomes -1, not
  // 65535.
  const int16_t rows[3][8] = {{0, 4, 5, 6, 8, 10, 12, 14}, {1, 7, 9, -1, -2, -3, -4, -5}, {-1, 0, 0, 0, 0, 0, 0, 0}};
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t k = 0; k < 8; ++k) memory::Store16(record + 256 + 16 * r + 2 * k, uint16_t(rows[r][k]));
  std::vector<int32_t> nodes;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
      0x560FF, [&](uint32_t m, uint32_t pose, float, float, float, int32_t h, int32_t node, uint32_t out, uint32_t, uint32_t,
                   float s) {
        EXPECT_EQ(m, record);
        EXPECT_EQ(pose, 0x7070u);
        EXPECT_EQ(h, 0x4000);
        EXPECT_EQ(s, 1.0f);
        nodes.push_back(node);
        memory::Ref<math::Vec3f>(out) = {float(node), 1.0f, 2.0f};
      });
  std::vector<uint32_t> asked;
  // Three matrices of 48 bytes are set aside for two real rows, so a write for the closing row
  // would land in the third, whose first float is checked to be still zero.
  const uint32_t matrices = Alloc(48 * 3);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1D4F1, [&](uint32_t m, uint32_t i) {
    EXPECT_EQ(m, model);
    asked.push_back(i);
    return matrices + 48 * i;
  });
  Call<Thiscall, void(uint32_t)>(0x1184AC, npc);
  // The model is asked by row index, 0 and 1, while the points come from the node numbers in the
  // rows, first 4 and 5, then 7 and 9.
  EXPECT_EQ(asked, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(nodes, (std::vector<int32_t>{4, 5, 7, 9}));
  // The first end goes to +0 with a word at +12, the second to +16 with a word at +28, and the
  // last three words fill +32 to +40.
  EXPECT_EQ(memory::LoadF32(matrices + 0), 4.0f);
  EXPECT_EQ(memory::LoadF32(matrices + 12), 6.0f);
  EXPECT_EQ(memory::LoadF32(matrices + 16), 5.0f);
  EXPECT_EQ(memory::LoadF32(matrices + 28), 8.0f);
  EXPECT_EQ(memory::LoadF32(matrices + 40), 14.0f);
  EXPECT_EQ(memory::LoadF32(matrices + 48 + 12), -1.0f);
  EXPECT_EQ(memory::LoadF32(matrices + 48 + 40), -5.0f);
  EXPECT_EQ(memory::LoadF32(matrices + 96), 0.0f);  // the list ended
}

// Checks the light's arithmetic with round numbers. The character at (10, 20, 30) is turned by
// 0x4000, so the offset of 8 goes wholly to y, giving 28. z is 50 + 0.5 x 6 = 53; the character's
// own 30 plays no part.
TEST_F(NpcType04ModelTest, TheSecondModelIsDrawnAtTheLightPointAheadOfTheCharacter) {
  PlantF32(0x1B4788, 50.0f);
  PlantF32(0x1B4990, 0.5f);
  // The byte at +16 reaches the draw call as a float, 9.000000; the 0.500000 after it is the scale
  // from the render part's slot 15.
  memory::Store8(npc + 16, 9);
  // The drawing reads the angle from this field, whereas the pose update asks slot 3, so both are
  // given the same value.
  memory::Store16(npc + 4, 0x4000);
  SetSlot(npc, 17, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 8.0;
  }));
  SetSlot(npc, 7, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 6.0;
  }));
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
    EXPECT_EQ(a, 0x4000);
    return 0.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
    EXPECT_EQ(a, 0x4000);
    return 1.0;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, float, float, uint32_t)>(0x1D513, [this](uint32_t m, uint32_t at, float a, float b, uint32_t w) {
    const math::Vec3f& l = memory::Ref<math::Vec3f>(at);
    Log("draw " + Hex(m) + " " + N4Text(l.x) + " " + N4Text(l.y) + " " + N4Text(l.z) + " " + N4Text(a) + " " + N4Text(b) +
        " " + std::to_string(w));
  });
  Call<Thiscall, void(uint32_t)>(0x1188DF, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"rotation 10.000000 4000", "multiply 114.000000 10.000000", "root 124.000000",
                                             "draw " + Hex(model) + " 10.000000 28.000000 53.000000 9.000000 0.500000 3"}));
}

// Nodes 0 and 1 lie at (0, 0, 0) and (1, 2, 4), so the fraction 0.5 puts the burst at (0.5, 1, 2).
// The three template addresses must arrive in their table order.
TEST_F(NpcType04Test, TheNodeBurstSpawnsBetweenNodes0And1) {
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B4788, 50.0f);
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
      0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t cc, float v) {
        Log("burst " + N4Text(x) + " " + N4Text(y) + " " + N4Text(z) + " " + N4Text(s) + " " + Hex(a) + " " + Hex(b) + " " +
            Hex(cc) + " " + N4Text(v));
      });
  Call<Thiscall, void(uint32_t)>(0x118C89, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"burst 0.500000 1.000000 2.000000 50.000000 454708 454658 4546B0 0.000000"}));
}

TEST_F(NpcType04Test, ConstructionSetsTheEightArcsOfATurnAndTheSecondModel) {
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B47FC, -1.0f);
  PlantString(0x1BCF1C, "cape_a%02d");
  // This format yields 17 characters: "wide", twelve columns for the number and "x". In a 16-byte
  // buffer 15 of them fit beside the terminator, which leaves "wide16" and nine spaces.
  PlantString(0x1BCF10, "wide%-12dx");
  // The 0xCC fill shows which fields the constructor writes. A field that still reads 0xCCCCCCCC
  // afterwards was left alone, as throwCount and the sectors' first words are.
  memory::FillGuest(npc + 88, 0xCC, 1688 - 88);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t, float, float, float, uint32_t, uint32_t) {
        memory::Store32(s, 0x1C7C44);
        Log("character");
        return s;
      });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
  // Normalises the vector in place and also writes it to the output, so a caller may use either
  // one.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    math::Vec3f& a = memory::Ref<math::Vec3f>(v);
    const double l = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    a = {float(a.x / l), float(a.y / l), float(a.z / l)};
    memory::Ref<math::Vec3f>(out) = a;
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(0x375C3, [](uint32_t out, float, float, float, int32_t) { return out; });
  std::vector<std::string> names;
  uint32_t found = 1;
  // The name is read byte by byte with a limit of 40, so a missing terminator would show as a
  // longer text. The results are numbered, 0x9001 then 0x9002, and the cloth line shows that both
  // reach the second model in that order.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t) {
    EXPECT_EQ(pack, 0x1C891Cu);
    std::string s;
    for (uint32_t i = 0; i < 40 && memory::Load8(item + i) != 0; ++i) s += char(memory::Load8(item + i));
    names.push_back(s);
    return found == 0 ? 0u : 0x9000u + uint32_t(names.size());
  });
  const uint32_t memoryBlock = Alloc(1008);
  // Kept apart from memoryBlock so that the last lines can set it to 0 and play a failed
  // allocation.
  uint32_t allocated = memoryBlock;
  Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [&](uint32_t size) {
    EXPECT_EQ(size, 1008u);
    return allocated;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, float, float, float, float, uint32_t)>(
      0x1F081, [this](uint32_t s, uint32_t a, uint32_t b, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t cols,
                      uint32_t rows, float, float, float, float, uint32_t) {
        Log("cloth " + Hex(s) + " " + Hex(a) + " " + Hex(b) + " " + std::to_string(cols) + " " + std::to_string(rows));
        return s;
      });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t, uint32_t a, uint32_t b, uint32_t cc) {
    Log("componentJ " + std::to_string(a) + std::to_string(b) + std::to_string(cc));
    return uint8_t(1);
  });
  Fake<Cdecl, void(uint32_t)>(0x357C0, [this](uint32_t o) { Log("componentM " + Hex(o)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
    Log("pack " + Hex(name));
    return 0u;
  });
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x119A7E, npc, 0x1C836Cu, 1.0f, 2.0f, 3.0f, 0u, 0u);
  EXPECT_EQ(r, npc);
  EXPECT_EQ(N().attachedModel, memoryBlock);
  // The second name is cut to 15 characters and ended inside its 16 bytes.
  EXPECT_EQ(names, (std::vector<std::string>{"cape_a16", "wide16         "}));
  EXPECT_EQ(calls, (std::vector<std::string>{"character", "list10 " + Hex(npc), "mask " + Hex(npc) + " 1000 0",
                                             "cloth " + Hex(memoryBlock) + " 9001 9002 16 16", "componentJ 001",
                                             "componentM " + Hex(npc), "pack 1B77F8"}));
  EXPECT_EQ(N().loopSound, -1);
  EXPECT_EQ(N().firstApproach, 1);
  EXPECT_EQ(N().glowRed, 30);
  EXPECT_EQ(N().glowBlue, 255);
  EXPECT_EQ(N().glowSize, 3000);
  EXPECT_EQ(N().carried, 0u);
  EXPECT_EQ(memory::Load32(npc + 1192), 0xCCCCCCCCu);  // throwCount is the state's to set
  const float h = float(1.0 / std::sqrt(2.0));
  // Nine points for eight arcs: arc i runs from ends[i] to ends[i + 1], and the ninth point
  // repeats the first, so the arcs close the circle without a gap. The diagonals are 1 / sqrt(2),
  // about 0.7071 on both axes, which keeps their length at 1.
  const math::Vec3f ends[9] = {{1, 0, 0}, {h, h, 0}, {0, 1, 0}, {-h, h, 0}, {-1, 0, 0}, {-h, -h, 0}, {0, -1, 0}, {h, -h, 0}, {1, 0, 0}};
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(N().sectors[i].start.x, ends[i].x) << i;
    EXPECT_EQ(N().sectors[i].start.y, ends[i].y) << i;
    EXPECT_EQ(N().sectors[i].end.x, ends[i + 1].x) << i;
    EXPECT_EQ(N().sectors[i].end.y, ends[i + 1].y) << i;
    EXPECT_EQ(N().sectors[i].unused[5], 0.0f) << i;
    EXPECT_EQ(N().sectors[i].word0, 0xCCCCCCCCu) << i;
  }
  // A missing item or a failed allocation leaves no second model.
  found = 0;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1182D3, npc)), 0u);
  found = 1;
  allocated = 0;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1182D3, npc)), 0u);
}

// The second model goes first, through its deleting slot with flag 1, then the three link heads
// from the highest offset to the lowest, and the character base last. The field must read 0
// afterwards, so that no pointer to the deleted model is left.
TEST_F(NpcType04Test, DestructionDeletesTheSecondModelAndReleasesTheLinksInOrder) {
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) { Log("base " + Hex(s)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
    Log("release " + std::to_string(head - npc));
    return 0u;
  });
  N().attachedModel = model;
  Call<Thiscall, void(uint32_t)>(0x119D71, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"model delete " + Hex(model) + " 1", "release 1252", "release 1248",
                                             "release 1244", "base " + Hex(npc)}));
  EXPECT_EQ(N().attachedModel, 0u);
}

// The update's neighbours: a health record, the state handlers at their entries, the frame step.
class NpcType04StateTest : public NpcType04Test {
 protected:
  void SetUp() override {
    NpcType04Test::SetUp();
    // The stubs read health and maximum from the fixture at the time of the call, so a test
    // changes the health by assigning the field. The defaults, 100 of 200, give a fraction of 0.5.
    vital = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return health;
                         })},
                        {7, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return maximum;
                         })}});
    SetSlot(npc, 40, Returns(vital));
    const uint32_t list = MakeObject({});
    SetSlot(list, 12, Stub<Thiscall, void(uint32_t, float)>([this, list](uint32_t l, float v) {
      EXPECT_EQ(l, list);
      Log("components " + N4Text(v));
    }));
    SetSlot(npc, 41, Returns(list));
    Fake<Thiscall, void(uint32_t)>(0x1089A4, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      Log("frame");
    });
    // Draws are answered from the front of chances, and an empty queue answers 0, a failed draw.
    // The percentage is logged, so a test can check which draw was asked for and when.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      if (chances.empty()) return 0u;
      const uint32_t r = chances.front();
      chances.erase(chances.begin());
      return r;
    });
    // Started scripts log "script <entry name address>".
    LogStartedScripts(npc);
    N().loopSound = -1;
    // The low-health threshold: with a maximum of 200 it is met at 50.
    PlantF32(0x1B4A04, 0.25f);
    // No player slot is active (the shared routines ask of slots 0 and 1).
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) {
      EXPECT_TRUE(p == 0 || p == 1) << p;
      return 0u;
    });
    PlantF32(0x1B4A24, 1.25f);
    PlantF32(0x1BD178, 2.75f);
    PlantF32(0x1B58D0, 0.375f);
    // Checks the trail's arguments on each call and logs a single word, so tests that start a
    // combo need only look for "trail".
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(
        0x33914, [this](uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3, uint32_t length, float width, uint32_t red,
                        uint32_t green, uint32_t blue, uint32_t alpha, float value, float pointWidth) {
          EXPECT_EQ(owner, npc);
          EXPECT_EQ((std::vector<uint32_t>{x1, x2, x3, length, red, green, blue, alpha}),
                    (std::vector<uint32_t>{50, 1, 18, 1000, 50, 0, 101, 50}));
          EXPECT_EQ(width, memory::LoadF32(0x1B4A24));
          EXPECT_EQ(value, memory::LoadF32(0x1BD178));
          EXPECT_EQ(pointWidth, memory::LoadF32(0x1B58D0));
          Log("trail");
          return true;
        });
    PlantString(0x1C83AC, "combo_attack_");
  }
  uint32_t vital = 0;
  double health = 100.0, maximum = 200.0;
  std::vector<uint32_t> chances;
};

// Each case runs a whole update with one starting alpha. The change is 2 either way and is
// clamped: 254 goes to 255, not 256, and 1 goes to 0, not -1.
TEST_F(NpcType04StateTest, TheGlowFadesByTwoAndStopsAt255And0) {
  struct Case {
    uint8_t on;
    int32_t before, after;
  } cases[] = {{1, 0, 2}, {1, 253, 255}, {1, 254, 255}, {1, 255, 255}, {0, 255, 253}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}};
  for (const Case& k : cases) {
    N().glowOn = k.on;
    N().glowAlpha = k.before;
    // State 12 acts only when stateFrames is 1. Started from 5, its handler does nothing and the
    // change in alpha is the update's own work.
    N().state = 12;
    N().stateFrames = 5;
    Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
    EXPECT_EQ(N().glowAlpha, k.after) << int(k.on) << " " << k.before;
  }
  // calls is not cleared between the cases, so the first two entries are those of the first
  // update: the component list, then the frame step.
  EXPECT_EQ(calls[0], "components 1.000000");
  EXPECT_EQ(calls[1], "frame");
}

// The comparison includes the threshold itself, and the latch lets the sound and the script event
// happen once: two updates at 50 of 200 must log one of each.
TEST_F(NpcType04StateTest, AFractionExactlyAtTheThresholdReactsOnce) {
  PlantU32(0x1E6700, 0);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
    Log("item " + Hex(pack) + " " + Hex(item));
    return 0x7777u;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t sound, float x, float, float, float) {
    Log("play " + Hex(sound) + " " + std::to_string(int(x)));
    return 1;
  });
  const uint32_t script = MakeObject({{4, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t name) {
                                          Log("event " + Hex(name));
                                        })}});
  // The fake at 0x50AAD hands back the address of a word that holds the object, not the object
  // itself, hence this extra cell.
  const uint32_t slot = Alloc(4);
  memory::Store32(slot, script);
  Fake<Cdecl, uint32_t()>(0x50AAD, [slot] { return slot; });
  health = 50.0;  // 50 of 200: exactly 0.25
  N().state = 12;
  N().stateFrames = 5;
  Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
  Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
  EXPECT_EQ(N().lowHealthLatch, 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "item 1B47DC 1C8B08"), 1);
  EXPECT_TRUE(Called("play 7777 10"));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "event 1C8AFC"), 1);
  // Just above the threshold nothing happens.
  N().lowHealthLatch = 0;
  calls.clear();
  // 50.5 of 200 is 0.2525, just over the planted 0.25.
  health = 50.5;
  Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
  EXPECT_EQ(N().lowHealthLatch, 0);
  EXPECT_FALSE(Called("event 1C8AFC"));
}

// Covers two changes that the update makes by itself: a health of 0 leads to state 12, and both
// heroes out lead to state 13.
TEST_F(NpcType04StateTest, DefeatAndBothHeroesOutChangeStateBeforeTheHandlerRuns) {
  N().state = 4;
  N().stateFrames = 20;
  // Set beforehand so that the zero health does not also set off the low-health sound and script
  // event.
  N().lowHealthLatch = 1;
  health = 0.0;
  Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
  EXPECT_EQ(N().state, 12);
  EXPECT_EQ(N().previousState, 4);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x800000, 0u);
  // The handler acts on the next update, its first.
  Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
  EXPECT_EQ(N().stateFrames, 1);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x800000, 0x800000u);
  // Puts the mask back, since the out bit just set would otherwise carry over into the next part.
  Game(npc).stateMaskLow = 0x10;
  // Both heroes out: state 13; with the second hero word 0 the first alone does not count.
  health = 100.0;
  Game(heroes[0]).stateMaskLow |= 0x800000;
  memory::Store32(0x44A944, 0);
  N().state = 2;
  Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
  EXPECT_EQ(N().state, 2);
  memory::Store32(0x44A944, heroes[1]);
  Game(heroes[1]).stateMaskLow |= 0x800000;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11AE51, npc);
  EXPECT_EQ(N().state, 13);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "script 1C892C"), 2);  // the entry's and the idle handler's
}

// The count lives at a fixed address, not in the character, so it is cleared here first. Four
// armed events leave the state at 4; the fifth enters state 7 and sets the count back to 0. An
// armed event also disarms the character, hence the flag is set anew in the loop.
TEST_F(NpcType04StateTest, TheFifthCountedEventEntersState7) {
  PlantU32(0x4542B0, 0);
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1095B7, [this](uint32_t, uint32_t w, uint32_t o) {
    Log("base " + Hex(w) + " " + Hex(o));
  });
  N().state = 4;
  for (int i = 1; i <= 5; ++i) {
    N().hitCounterArmed = 1;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x119F2E, npc, 1u, 0u);
    EXPECT_EQ(N().hitCounterArmed, 0);
    EXPECT_EQ(N().state, i < 5 ? 4 : 7) << i;
  }
  EXPECT_EQ(memory::Load32(0x4542B0), 0u);
  EXPECT_TRUE(Called("script 1C89BC"));
  EXPECT_EQ(N().glowRed, 30);
  EXPECT_EQ(N().glowBlue, 255);
  // Unarmed events are not counted; every event reaches the base.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x119F2E, npc, 1u, 0u);
  EXPECT_EQ(memory::Load32(0x4542B0), 0u);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "base 1 0"), 6);
}

// Follows a hit through three situations: the first approach, a character held in place, and
// ordinary hits with and without the counter armed.
TEST_F(NpcType04StateTest, HitsChooseAnAttackOnTheFirstApproachAndDoNothingWhileHeldInPlace) {
  PlantF32(0x1E6744, 100.0f);
  PlantF32(0x1E6748, 200.0f);
  PlantF32(0x1E674C, 300.0f);
  PlantF32(0x1B47B0, 0.5f);
  std::vector<std::string> hits;
  // Logs the three record fields the routine may change before passing it on: the amount at +8,
  // the kind bits at +19 and the push at +20.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [&](uint32_t, uint32_t r) {
    hits.push_back(N4Text(memory::LoadF32(r + 8)) + " " + Hex(memory::Load8(r + 19)) + " " +
                   N4Text(memory::LoadF32(r + 20)));
  });
  PlantF32(0x2AFA3C, 0.0f);
  const uint32_t record = Alloc(36);
  // The routine edits the record it is given, so the fields are filled again before each hit;
  // otherwise a halved amount or a cleared push would carry over.
  auto hit = [&] {
    memory::StoreF32(record + 8, 12.0f);
    memory::Store8(record + 19, 0xFF);
    memory::StoreF32(record + 20, 9.0f);
    Call<Thiscall, void(uint32_t, uint32_t)>(0x11B028, npc, record);
  };
  // First approach: d = 50 from the target point, close: state 4 and no damage.
  memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 70.0f, 30.0f};
  N().firstApproach = 1;
  N().state = 0;
  // The random draw behind the combo's next index; an odd number like this 1 moves it on by two.
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 1;
  });
  hit();
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(N().firstApproach, 0);
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().playerScriptIndex, 2);  // (1 + 0 + 1) mod 3
  EXPECT_TRUE(Called("trail"));
  // Held in place: no damage, the push dropped.
  N().holdInPlace = 1;
  hit();
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(memory::LoadF32(record + 20), 0.0f);
  // Otherwise the base gets it with kinds 0x83 and no push; armed, at half the amount.
  N().holdInPlace = 0;
  hit();
  N().hitCounterArmed = 1;
  hit();
  // 0xFF comes through as 0x83, so just three of the kind bits survive. The second hit is armed
  // and is halved by the planted 0.5, from 12 to 6.
  EXPECT_EQ(hits, (std::vector<std::string>{"12.000000 83 0.000000", "6.000000 83 0.000000"}));
}

// Walks the edges of the distance bands; a distance equal to a limit belongs to the nearer band.
TEST_F(NpcType04StateTest, AnAttackFollowsTheDistanceBandAndARepeatedState6Diverts) {
  PlantF32(0x1E6744, 100.0f);
  PlantF32(0x1E6748, 200.0f);
  PlantF32(0x1E674C, 300.0f);
  // The distance is y - 20. At 100 the close attack comes, at 101 a passed draw leads to state 6;
  // at 200 a failed draw leaves a second one to choose between 9 and 5; 300 still engages and 301
  // waits. Rows with an empty list expect no passed draw.
  struct Case {
    float y;
    std::vector<uint32_t> chances;
    int32_t state;
  } cases[] = {{120.0f, {}, 4}, {121.0f, {1}, 6}, {220.0f, {0, 1}, 9}, {220.0f, {0, 0}, 5}, {320.0f, {}, 11}, {321.0f, {}, 2}};
  for (const Case& k : cases) {
    memory::Ref<math::Vec3f>(recordPoint) = {10.0f, k.y, 30.0f};  // d = y - 20
    // Set back for every row, because the state entered in the row before has changed both fields.
    N().state = 5;
    N().previousState = 0;
    chances = k.chances;
    Call<Thiscall, void(uint32_t)>(0x11A23B, npc);
    EXPECT_EQ(N().state, k.state) << k.y;
  }
  // State 6 straight after state 6: the second repeat diverts to 8 or 9, then every repeat does.
  PlantU32(0x1E6738, 0);
  N().state = 6;
  N().previousState = 6;
  Call<Thiscall, void(uint32_t)>(0x11A13C, npc);
  EXPECT_EQ(N().state, 6);
  EXPECT_EQ(memory::Load32(0x1E6738), 1u);
  N().previousState = 6;
  chances = {1};
  Call<Thiscall, void(uint32_t)>(0x11A13C, npc);
  EXPECT_EQ(N().state, 8);
  EXPECT_EQ(memory::Load32(0x1E6738), 1u);
  N().state = 6;
  N().previousState = 6;
  chances = {0};
  Call<Thiscall, void(uint32_t)>(0x11A13C, npc);
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(N().glowRed, 200);
  EXPECT_EQ(N().glowGreen, 109);
  EXPECT_EQ(N().glowBlue, 48);
}

TEST_F(NpcType04StateTest, TheCloseAttackDrawsItsChanceBeforeReadingTheHealth) {
  PlantF32(0x1E6744, 100.0f);
  memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 70.0f, 30.0f};  // 50 away
  SetTarget(heroes[0]);
  // These lines open the gates of state 4 one by one: the mask bit 0x8, a hero state of 17, which
  // passes as 0x11, and a heading of 0xC000, which points the hero from y = 70 back at the
  // character at y = 20.
  Game(heroes[0]).stateMaskHigh = 0x8;
  Game(heroes[0]).position = {10.0f, 70.0f, 0.0f};
  memory::Store32(heroes[0] + 1872, 17);
  SetSlot(heroes[0], 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) {
    EXPECT_EQ(o, heroes[0]);
    return uint16_t(0xC000);
  }));
  // A busy AI, since an idle one would go straight to the attack choice without the 20 % draw.
  Mode(3);
  std::vector<std::string> order;
  SetSlot(vital, 9, Stub<Thiscall, double(uint32_t)>([&](uint32_t v) {
    EXPECT_EQ(v, vital);
    Log("health");
    return health;
  }));
  // With health 0 or -1 the flag is set and the state stays 4, on a passed draw as on a failed
  // one. A live character stays put on a failed draw and enters state 5 on a passed one.
  struct Case {
    double health;
    uint32_t chance;
    int32_t state;
    bool flag;
  } cases[] = {{0.0, 1, 4, true}, {-1.0, 0, 4, true}, {10.0, 0, 4, false}, {10.0, 1, 5, true}};  // state 5 sets the flag on entry
  for (const Case& k : cases) {
    health = k.health;
    chances = {k.chance, 0, 0};
    N().state = 4;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x11A36E, npc);
    ASSERT_GE(calls.size(), 2u);
    // The order matters to the random sequence: the 20 % draw is made even when the health then
    // turns out to be 0.
    EXPECT_EQ(calls[0], "chance 20") << k.health;
    EXPECT_EQ(calls[1], "health") << k.health;
    EXPECT_EQ(N().state, k.state) << k.health;
    EXPECT_EQ(Called("behaviour 5 " + Hex(npc) + " 1"), k.flag) << k.health;
  }
  // A target in another state of its own, or beyond the close range, draws nothing.
  memory::Store32(heroes[0] + 1872, 2);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11A36E, npc);
  EXPECT_TRUE(calls.empty());
}

// A hero is seized only when its mask has 0x8 and the byte at +978 is set; the other two rows each
// lack one of them and lead to the combo.
TEST_F(NpcType04StateTest, TheCloseAttackSeizesAHoveringHeroAndOtherwiseComboAttacks) {
  SetTarget(heroes[0]);
  struct Case {
    uint32_t high;
    uint8_t hover;
    bool seize;
    int32_t index;
  } cases[] = {{0x8, 1, true, 1}, {0x8, 0, false, 0}, {0x4, 1, false, 2}};
  // Two draws for three rows: the seizing row must not take one. From index 1, the odd 7 adds two
  // and gives 0, the even 10 adds one and gives 2. A third request fails the test instead of
  // reading an empty list.
  std::vector<int32_t> draws = {7, 10};  // an odd draw, then an even one
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&](uint32_t o) {
    EXPECT_EQ(o, npc);
    if (draws.empty()) return ADD_FAILURE() << "an extra draw", 0;
    const int32_t r = draws.front();
    draws.erase(draws.begin());
    return r;
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.high << " " << int(k.hover));
    Game(heroes[0]).stateMaskHigh = k.high;
    memory::Store8(heroes[0] + 978, k.hover);
    N().state = 5;
    N().playerScriptIndex = 1;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x118E06, npc);
    EXPECT_EQ(N().state, 4);
    EXPECT_EQ(N().previousState, 5);
    EXPECT_EQ(Called("script 1C8964"), k.seize);
    EXPECT_EQ(Called("trail"), !k.seize);
    EXPECT_TRUE(Called("target 7 " + Hex(0x101 | 0x10)));  // the AI flag 0x10 either way
    // The combo's index moves on by two after an odd draw, by one after an even one, modulo 3.
    EXPECT_EQ(N().playerScriptIndex, k.index);
  }
}

// The walk goes to a point far outside the arrive range of 5 with an idle AI. The handler raises
// the counter before testing it, so the sixth run reads 6 and enters state 7; the five runs before
// it stay in state 1.
TEST_F(NpcType04StateTest, AStalledWalkEndsInTheShockRingOnItsSeventhUpdate) {
  PlantF32(0x1E6754, 5.0f);
  N().approachPoint = {500.0f, 500.0f, 0.0f};
  Mode(1);
  N().state = 0;
  Call<Thiscall, void(uint32_t)>(0x118C00, npc);
  EXPECT_EQ(N().state, 1);
  for (int i = 1; i <= 6; ++i) {
    // Read before the run, so the counter is one less than i, and it must start from 0 on the
    // first run of the state.
    EXPECT_EQ(memory::Load32(0x4542B4), uint32_t(i - 1));
    Call<Thiscall, void(uint32_t)>(0x11A099, npc);
    EXPECT_EQ(N().state, i < 6 ? 1 : 7) << i;
  }
  // Arriving calls up the minions, keeping the two values state 10 changes.
  for (uint32_t slot : {5u, 7u}) {
    // The radius and height readers answer 5.5 and 7.5; state 10 must keep these in savedValueA
    // and savedValueB while it writes its own values through slots 4 and 6.
    SetSlot(npc, slot, Stub<Thiscall, double(uint32_t)>([this, slot](uint32_t o) {
      EXPECT_EQ(o, npc);
      return double(slot) + 0.5;
    }));
  }
  PlantF32(0x1B4B1C, 0.625f);
  PlantF32(0x1B4798, 1.875f);
  std::vector<std::string> steps;
  for (uint32_t slot : {4u, 6u}) {
    SetSlot(npc, slot, Stub<Thiscall, void(uint32_t, float)>([this, slot, &steps](uint32_t o, float v) {
      EXPECT_EQ(o, npc);
      steps.push_back("slot " + std::to_string(slot) + " " + N4Text(v));
    }));
  }
  // This log is separate from calls, so the exact order can be compared: the two setters, the
  // sound lookup, the playing and the hold.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&steps](uint32_t pack, uint32_t item, uint32_t load) {
    steps.push_back("item " + Hex(pack) + " " + Hex(item) + " " + std::to_string(load));
    return item;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&steps](uint32_t item, float x, float y, float z, float v) {
    steps.push_back("play " + Hex(item) + " " + N4Text(x) + " " + N4Text(y) + " " + N4Text(z) + " " + N4Text(v));
    return 8;
  });
  Fake<Cdecl, void(int32_t)>(0x6B03D, [&steps](int32_t h) { steps.push_back("hold " + std::to_string(h)); });
  // Two units from the character at (10, 20), inside the arrive range of 5.
  N().approachPoint = {12.0f, 20.0f, 0.0f};
  N().state = 1;
  Call<Thiscall, void(uint32_t)>(0x11A099, npc);
  const std::string at = N4Text(N().base.base.position.x) + " " + N4Text(N().base.base.position.y) + " " +
                         N4Text(N().base.base.position.z);
  EXPECT_EQ(steps, (std::vector<std::string>{"slot 4 " + N4Text(0.625f), "slot 6 " + N4Text(1.875f), "item 1C891C 1C89E4 1",
                                             "play 1C89E4 " + at + " " + N4Text(1.0f), "hold 8"}));
  EXPECT_EQ(N().state, 10);
  EXPECT_EQ(N().holdInPlace, 1);
  EXPECT_EQ(N().loopSound, 8);
  EXPECT_EQ(N().savedValueA, 5.5f);
  EXPECT_EQ(N().savedValueB, 7.5f);
}

// Pins the plan's rotation on the update where stateFrames equals state5ActFrame.
TEST_F(NpcType04StateTest, TheDecisionFrameRotatesThePlan) {
  PlantF32(0x1E6744, 100.0f);
  // Health 100 of 200 is exactly 0.5 and the low-health test is a strict less-than, so the extra
  // 30 % draw does not happen in the table's rows.
  PlantF32(0x1B4990, 0.5f);
  memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 220.0f, 30.0f};  // 200 away
  Mode(3);
  struct Case {
    int32_t plan;
    std::vector<uint32_t> chances;
    int32_t next, state;
  } cases[] = {{0, {1, 1}, 1, 9}, {0, {1, 0}, 2, 1}, {1, {1, 1}, 2, 1}, {1, {1, 0}, 0, 8}, {2, {1, 1}, 0, 8}, {2, {0}, 2, 5}};
  // The first draw decides whether to choose at all, the second between one step and two: plan 0
  // with {1, 1} becomes 1, and at 200, beyond the close range, that means state 9. In the last row
  // the first draw fails and the AI is busy, so plan and state stay.
  for (const Case& k : cases) {
    N().state = 5;
    N().state5Repeat = 0;
    N().stateFrames = 35;
    N().state5ActFrame = 35;
    N().hitCounterArmed = 1;
    N().nextPlan = k.plan;
    chances = k.chances;
    Call<Thiscall, void(uint32_t)>(0x11A417, npc);
    EXPECT_EQ(N().hitCounterArmed, 0);
    EXPECT_EQ(N().nextPlan, k.next) << k.plan;
    EXPECT_EQ(N().state, k.state) << k.plan;
  }
  // Low health turns the plan to the walk, once it was not already 2.
  health = 50.0;
  N().state = 5;
  N().stateFrames = 35;
  N().nextPlan = 0;
  // The three values serve the 50 %, 33 % and 30 % draws in turn. The rotation first makes the
  // plan 1; the low health, 0.25 against 0.5, then replaces it with 2.
  chances = {1, 1, 1};
  Call<Thiscall, void(uint32_t)>(0x11A417, npc);
  EXPECT_EQ(N().nextPlan, 2);
  EXPECT_EQ(N().state, 1);
}

// The handler raises throwFrames first, so a start of 120 gives 121, where nothing is decided, and
// the next run reaches 122 and ends the throw.
TEST_F(NpcType04StateTest, Update121OfTheThrowIsOrdinaryAnd122EndsIt) {
  PlantF32(0x1E6744, 100.0f);
  PlantF32(0x1E6748, 200.0f);
  PlantF32(0x1E674C, 300.0f);
  memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 420.0f, 30.0f};  // beyond the far range
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [](uint32_t, int32_t, uint32_t a, uint32_t b) {
    memory::Ref<math::Vec3f>(a) = {1.0f, 2.0f, 3.0f};
    memory::Ref<math::Vec3f>(b) = {0.0f, 0.0f, 1.0f};
  });
  N().state = 9;
  N().throwFrames = 120;
  N().throwCount = 1;
  N().glowOn = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
  EXPECT_EQ(N().throwFrames, 121);
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(N().throwCount, 1);
  EXPECT_EQ(N().glowOn, 1);
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
  EXPECT_EQ(N().state, 2);  // the choice: too far, wait
  EXPECT_EQ(N().throwCount, 0);
  EXPECT_EQ(N().glowOn, 0);
  // Update 120 of a visit that has thrown once: the next throw starts over.
  N().state = 9;
  // Raised to 120 by the call, the update on which a throw may start over; the count goes from 1
  // to 2 and the frames return to 0.
  N().throwFrames = 119;
  N().throwCount = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
  EXPECT_EQ(N().throwFrames, 0);
  EXPECT_EQ(N().throwCount, 2);
  EXPECT_TRUE(Called("script 1C89D0"));
  // Without an event hook the pick-up at 37 leaves the handle empty.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(0x59653, [this](uint32_t name, float, float, float, int32_t, uint32_t) {
    Log("hook " + Hex(name));
    return 0u;
  });
  // The next run is number 37, the pick-up. The hook returns 0, and no handle or link may be made
  // for it.
  N().throwFrames = 36;
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
  EXPECT_TRUE(Called("hook 1C4844"));
  EXPECT_EQ(N().carried, 0u);
  EXPECT_EQ(N().carriedLinks, 0u);
}

// The shock ring (growing by 10 to 30, centred 5 ahead and 2 up): 66 particles on its circle
// in every update it grows, each hero hurt once when it is within the radius and at most 3
// above the ring, and a new attack once the ring is full and the AI is idle.
TEST_F(NpcType04StateTest, TheEndOfAThrowChoosesByTheTargetTheCountAndTheDistance) {
  // The close, middle and far limits for the attack choice that can end a throw.
  PlantF32(0x1E6744, 100.0f);
  PlantF32(0x1E6748, 200.0f);
  PlantF32(0x1E674C, 300.0f);
  SetTarget(heroes[0]);
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [](uint32_t, int32_t, uint32_t p, uint32_t a) {
    memory::Ref<math::Vec3f>(p) = {1.0f, 2.0f, 3.0f};
    memory::Ref<math::Vec3f>(a) = {0.0f, 0.0f, 1.0f};
  });
  // Subtracting 20 from y gives the distance: 320 is 300, still inside the far limit, 120 is
  // exactly the close limit and 121 lies just beyond it.
  struct Case {
    uint32_t targetLow;
    int32_t countBefore;
    float y;  // the target point; the character stands at y = 20
    int32_t state, count, frames;
    uint8_t glow;
    bool again;
  } cases[] = {
      {0x10 | 0x800000, 1, 320.0f, 11, 0, 120, 0, false},  // the target is out: a choice (far: engage)
      {0x10, 3, 320.0f, 11, 0, 120, 0, false},             // the fourth throw is done
      {0x10, 2, 120.0f, 4, 0, 0, 0, false},                // within the close range (100)
      {0x10, 2, 121.0f, 9, 3, 0, 1, true},                 // beyond it: the throw starts again
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.countBefore << " " << k.y);
    Game(heroes[0]).stateMaskLow = k.targetLow;
    memory::Ref<math::Vec3f>(recordPoint) = {10.0f, k.y, 30.0f};
    N().state = 9;
    // Starting at 119 makes the call update 120. In the first two rows throwFrames keeps that 120
    // after the choice; the close case and the restart leave it at 0.
    N().throwFrames = 119;
    N().throwCount = k.countBefore;
    N().glowOn = 1;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
    EXPECT_EQ(N().state, k.state);
    EXPECT_EQ(N().throwCount, k.count);
    EXPECT_EQ(N().throwFrames, k.frames);
    EXPECT_EQ(N().glowOn, k.glow);
    EXPECT_EQ(Called("script 1C89D0"), k.again);
  }
}

// Steps one throw through its timed updates, with the hand at (1, 2, 3) and the carried object 5
// further along the hand's direction.
TEST_F(NpcType04StateTest, AThrowBurstsAt35PicksUpAt37CarriesAndReleasesAt77) {
  PlantF32(0x1B49F4, 5.0f);   // the reach from the hand
  PlantF32(0x1B4944, 0.75f);  // the burst's size and the seized target's scale
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B8498, 4.0f);   // the throw's speed
  PlantF32(0x1B4A24, 0.5f);   // and its lift
  // Turns the hand's (0, 0, 2) into length 1, both in place and in the output; left at length 2,
  // it would double the reach of 5.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    const double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    d = {float(d.x / l), float(d.y / l), float(d.z / l)};
    memory::Ref<math::Vec3f>(out) = d;
    return out;
  });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t node, uint32_t p, uint32_t a) {
    EXPECT_EQ(o, npc);
    EXPECT_EQ(node, 0);
    memory::Ref<math::Vec3f>(p) = {1.0f, 2.0f, 3.0f};
    memory::Ref<math::Vec3f>(a) = {0.0f, 0.0f, 2.0f};  // normalised to (0, 0, 1)
  });
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
      0x40A70, [this](float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float v) {
        Log("burst " + N4Text(x) + " " + N4Text(y) + " " + N4Text(z) + " " + N4Text(size) + " " + Hex(a) + " " + Hex(b) +
            " " + Hex(cc) + " " + N4Text(v));
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, 0x1C891Cu);
    EXPECT_EQ(item, 0x1C8B60u);
    EXPECT_EQ(load, 1u);
    return 0x7788u;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t item, float x, float y, float z, float v) {
    Log("sound " + Hex(item) + " " + N4Text(x) + " " + N4Text(y) + " " + N4Text(z) + " " + N4Text(v));
    return 5;
  });
  // The object's motion member, asked for through slot 34; the release sets the velocity with its
  // slot 4.
  const uint32_t motion = MakeObject({});
  SetSlot(motion, 4, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this, motion](uint32_t m, uint32_t o, uint32_t v) {
    EXPECT_EQ(m, motion);
    const math::Vec3f w = memory::Ref<math::Vec3f>(v);
    Log("velocity " + Hex(o) + " " + N4Text(w.x) + " " + N4Text(w.y) + " " + N4Text(w.z));
  }));
  // 300 bytes, so that the byte at +248, which the release sets to 1, lies inside the object.
  const uint32_t rock = MakeObject({{34, Returns(motion)}}, 300);
  SetSlot(rock, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this, rock](uint32_t o, uint32_t p) {
    EXPECT_EQ(o, rock);
    const math::Vec3f v = memory::Ref<math::Vec3f>(p);
    Log("place " + N4Text(v.x) + " " + N4Text(v.y) + " " + N4Text(v.z));
  }));
  SetSlot(rock, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this, rock](uint32_t o, int32_t h) {
    EXPECT_EQ(o, rock);
    Log("heading " + Hex(uint32_t(h)));
  }));
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [this, rock](uint32_t name, float x, float y, float z, int32_t h, uint32_t last) {
        Log("hook " + Hex(name) + " " + N4Text(x) + " " + N4Text(y) + " " + N4Text(z) + " " + Hex(uint32_t(h)) + " " +
            std::to_string(last));
        return rock;
      });
  heading = 0x4000;  // facing +y, where the target point lies
  memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 70.0f, 30.0f};
  SetTarget(heroes[0]);
  Game(heroes[0]).position = {1.0f, 12.0f, 8.0f};  // straight along +y from the carried point (1, 2, 8)
  N().state = 9;
  // The call raises it to 35, the burst's update.
  N().throwFrames = 34;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"burst 1.000000 2.000000 3.000000 0.750000 0 4544F8 454550 0.000000",
                                             "sound 7788 1.000000 2.000000 3.000000 1.000000"}));
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);  // 36: nothing
  EXPECT_TRUE(calls.empty());
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);  // 37: the pick-up at the hand plus 5 along (0, 0, 1)
  EXPECT_EQ(calls, (std::vector<std::string>{"hook 1C4844 1.000000 2.000000 8.000000 1 0",
                                             "mask " + Hex(rock) + " 0 810"}));
  // Resolves the handle through a guest routine instead of comparing the field itself, so the link
  // must really lead to the object.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, npc + uint32_t(offsetof(NpcType04, carried)))), rock);
  EXPECT_NE(N().carriedLinks, 0u);
  // From 38 to 76 the object is set to the same carried point and heading on each update and is
  // not released.
  for (int32_t n = 38; n <= 76; ++n) {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
    EXPECT_EQ(calls, (std::vector<std::string>{"place 1.000000 2.000000 8.000000", "heading 1"})) << n;
  }
  // 77: the last carry step, then the throw towards the target faced: (0, 1, 0 + 0.5) x 4.
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"place 1.000000 2.000000 8.000000", "heading 1",
                                             "velocity " + Hex(rock) + " 0.000000 4.000000 2.000000"}));
  EXPECT_EQ(memory::Load8(rock + 248), 1);
  // Facing away (90 degrees), the throw follows the hand's direction instead.
  N().throwFrames = 76;
  heading = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x11A9EA, npc);
  // The hand's direction (0, 0, 1) plus the lift of 0.5 is (0, 0, 1.5), and times the speed of 4
  // its z is 6.
  EXPECT_EQ(calls.back(), "velocity " + Hex(rock) + " 0.000000 0.000000 6.000000");
}

// Drives state 7 by setting stateFrames by hand, so the start, two growth steps, the height limit
// and the full ring can each be checked alone.
TEST_F(NpcType04StateTest, TheShockRingHurtsEachHeroOnceInsideItsRadiusAndHeight) {
  PlantF32(0x1C581C, 55.0f);
  PlantF32(0x1B4FE8, 0.75f);
  PlantF32(0x1B589C, 30.0f);
  PlantF32(0x1B8534, 10.0f);
  PlantF32(0x1B7F50, 5.0f);
  PlantF32(0x1B49F4, 2.0f);
  PlantF32(0x1B3D48, 0.5f);
  PlantF32(0x1B3E48, 3.0f);
  PlantF32(0x1C8918, 7.0f);
  // The facing (1.2, 1.6, 0) has length 2 and is normalised to (0.6, 0.8, 0). Five units along it
  // from (10, 20) is (13, 24), and 2 up from z = 30 is 32.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = {1.2f, 1.6f, 0.0f};  // normalised to (0.6, 0.8, 0)
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    const double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    d = {float(d.x / l), float(d.y / l), float(d.z / l)};
    memory::Ref<math::Vec3f>(out) = d;
    return out;
  });
  // Angles count 65536 units to a full turn, so 0x4000 is 90 degrees.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0 ? 1.0 : std::cos(a * 6.283185307179586 / 65536.0); });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0 ? 0.0 : std::sin(a * 6.283185307179586 / 65536.0); });
  std::vector<std::string> points;
  // Collects the particles' positions; the other three arguments are the same for each particle
  // and are checked on the spot.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    EXPECT_EQ(def, 0x454600u);
    EXPECT_EQ(v, 0x2AFA3Cu);
    EXPECT_EQ(age, 0.0f);
    const math::Vec3f q = memory::Ref<math::Vec3f>(p);
    points.push_back(N4Text(q.x) + " " + N4Text(q.y) + " " + N4Text(q.z));
  });
  Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float s, int32_t f) { Log("rumble " + N4Text(s) + " " + std::to_string(f)); });
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(a), q = memory::Ref<math::Vec3f>(b);
    return std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y));
  });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t from, float lo, float hi, uint32_t kind, uint32_t a, uint32_t b, uint32_t cc,
                      uint32_t d) {
        // The last four arguments are logged as one OR of them all, so the single 0 at the end of
        // an expected line covers the four.
        Log("damage " + Hex(t) + " " + Hex(from) + " " + N4Text(lo) + " " + N4Text(hi) + " " + Hex(kind) + " " +
            Hex(a | b | cc | d));
      });
  // the centre is (13, 24, 32): hero 0 exactly 10 away and 3 above it, hero 1 12 away
  Game(heroes[0]).position = {23.0f, 24.0f, 37.0f};
  Game(heroes[1]).position = {13.0f, 36.0f, 34.0f};
  // Left-over values in the ring's globals: both heroes marked as hurt and a radius of 50. The
  // first update of the state must clear all three, or a second visit would start with a full ring
  // and heroes it could not hurt.
  memory::Store8(0x454764, 1);
  memory::Store8(0x454765, 1);
  memory::StoreF32(0x454760, 50.0f);
  N().state = 7;
  // Calls the handler itself, not the update, so the handler sees stateFrames at the given number
  // and not one higher.
  const auto frame = [&](int32_t n) {
    N().stateFrames = n;
    calls.clear();
    points.clear();
    Call<Thiscall, void(uint32_t)>(0x11A658, npc);
  };
  frame(1);
  EXPECT_EQ(memory::Load8(0x454764), 0);
  EXPECT_EQ(memory::Load8(0x454765), 0);
  EXPECT_EQ(memory::LoadF32(0x454760), 0.0f);
  EXPECT_TRUE(points.empty());
  frame(39);
  EXPECT_TRUE(points.empty());  // the ring starts at update 40
  frame(40);
  EXPECT_TRUE(Called("rumble " + N4Text(0.75f) + " 1"));
  EXPECT_EQ(memory::LoadF32(0x454760), 10.0f);
  ASSERT_EQ(points.size(), 66u);
  // The first particle is at angle 0, one radius along x from the centre: 13 + 10 = 23.
  EXPECT_EQ(points[0], N4Text(23.0f) + " " + N4Text(24.0f) + " " + N4Text(37.0f));
  const std::string hurt0 = "damage " + Hex(heroes[0]) + " " + Hex(npc) + " " + N4Text(7.0f) + " " + N4Text(7.0f) +
                            " 10000000 0";
  // Hero 1 stands 12 away, outside the radius of 10, so one damage call is expected. Hero 0 at
  // exactly 10 shows that the edge counts as inside.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& k) { return k.rfind("damage", 0) == 0; }), 1);
  EXPECT_TRUE(Called(hurt0));
  EXPECT_EQ(memory::Load8(0x454764), 1);
  frame(41);  // radius 20: hero 1 is inside; hero 0 was hurt already
  ASSERT_EQ(points.size(), 66u);
  // With radius 20 the x is 13 + 20 = 33, and z has risen from 37 to 42, so the ring climbs as it
  // widens.
  EXPECT_EQ(points[0], N4Text(33.0f) + " " + N4Text(24.0f) + " " + N4Text(42.0f));
  EXPECT_FALSE(Called(hurt0));
  EXPECT_TRUE(Called("damage " + Hex(heroes[1]) + " " + Hex(npc) + " " + N4Text(7.0f) + " " + N4Text(7.0f) +
                     " 10000000 0"));
  // a hero too high above the ring is not hurt
  memory::Store8(0x454764, 0);
  // Hero 0 may be hurt again and is put at the centre, so distance cannot spare it; its z is 0.125
  // above the one at which it was still hurt at update 40. Hero 1 counts as hurt already and stays
  // out of this check.
  memory::Store8(0x454765, 1);
  memory::StoreF32(0x454760, 10.0f);
  Game(heroes[0]).position = {13.0f, 24.0f, 37.125f};
  frame(42);
  EXPECT_EQ(memory::Load8(0x454764), 0);
  // full: nothing drawn; a new attack once the AI is idle
  memory::StoreF32(0x454760, 30.0f);
  N().glowAlpha = 9;
  N().glowOn = 1;
  // While the AI is busy the full ring stays in state 7 with the glow on; once the mode is 1 the
  // same handler picks an attack and clears both glow fields.
  Mode(5);
  frame(43);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(N().state, 7);
  EXPECT_EQ(N().glowOn, 1);
  Mode(1);
  frame(44);
  EXPECT_NE(N().state, 7);
  EXPECT_EQ(N().glowAlpha, 0);
  EXPECT_EQ(N().glowOn, 0);
}

// The small decisions: state 0 sets the approach point and waits; state 3 engages once the
// target is up again; state 6 picks a heavy attack after six visits on a 30 % chance, else
// engages; state 11 waits and turns by its mode, gives up at its timeout, and leaves for the
// middle range on its clock or the close attack within reach.
TEST_F(NpcType04StateTest, WaitingEngagingAndTheMiddleRangeChoice) {
  PlantF32(0x1C8B38, 11.0f);
  PlantF32(0x1C8B34, -22.0f);
  PlantF32(0x1B4FE8, 3.5f);
  PlantF32(0x1B4948, 10.0f);  // clock steps per second
  PlantF32(0x1B4990, 0.5f);   // the wait's clock: every 5 ticks
  PlantF32(0x1B49FC, 2.0f);   // the middle-range clock: every 20 ticks
  PlantU32(0x1E675C, 300);
  PlantF32(0x1B5928, 40.0f);
  Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(0x39034, [this](int32_t h, int32_t, float, float, float) {
    Log("turn");
    return h;
  });
  SetTarget(heroes[0]);
  // Both heroes get the bit, so the outcome does not depend on which one the target routines pick.
  for (uint32_t h : heroes) Game(h).stateMaskHigh = 0x8;
  memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 70.0f, 30.0f};  // 50 away
  N().state = 0;
  Call<Thiscall, void(uint32_t)>(0x11A055, npc);
  EXPECT_EQ(N().approachPoint.x, 11.0f);
  EXPECT_EQ(N().approachPoint.y, -22.0f);
  EXPECT_EQ(N().approachPoint.z, 3.5f);
  EXPECT_EQ(N().state, 2);
  // state 3
  for (int32_t heroState : {4, 6}) {
    // Hero state 4 lies within 3 to 5 and keeps the character waiting with the latch set; 6 lies
    // outside, so it engages and clears the latch.
    for (uint32_t h : heroes) memory::Store32(h + 1872, uint32_t(heroState));
    N().state = 3;
    N().targetDownLatch = 1;
    Call<Thiscall, void(uint32_t)>(0x11A2D7, npc);
    EXPECT_EQ(N().state, heroState == 4 ? 3 : 11);
    EXPECT_EQ(N().targetDownLatch, heroState == 4 ? 1 : 0);
  }
  // state 6
  struct Six {
    uint8_t mode;
    int32_t count;
    std::vector<uint32_t> chances;
    int32_t state, countAfter;
  } sixes[] = {{5, 6, {1, 1}, 6, 6}, {1, 6, {1, 1}, 8, 0}, {1, 7, {1, 0}, 9, 0}, {1, 5, {1, 1}, 11, 5}, {1, 6, {0, 1}, 11, 6}};
  // A busy AI changes nothing. With a count below 6 no draw is made and the state goes to 11 with
  // the count kept. A count of 6 with a failed first draw does the same; with a passed one the
  // second draw picks 8 or 9 and the count returns to 0.
  for (const Six& k : sixes) {
    SCOPED_TRACE(k.count);
    Mode(k.mode);
    N().state = 6;
    N().state6Count = k.count;
    chances = k.chances;
    Call<Thiscall, void(uint32_t)>(0x11A55E, npc);
    EXPECT_EQ(N().state, k.state);
    EXPECT_EQ(N().state6Count, k.countAfter);
  }
  // state 11
  struct Eleven {
    int32_t engage, frames, tick;
    uint8_t mode;
    std::vector<uint32_t> chances;
    float distance;
    int32_t state, engageAfter;
    bool turns;
  } elevens[] = {
      {2, 10, 5, 5, {1, 0}, 50.0f, 11, 3, false},   // the wait's clock and 30 %: turn next
      {2, 10, 6, 5, {1, 0}, 50.0f, 11, 2, false},   // off the clock
      {3, 10, 7, 5, {}, 50.0f, 11, 3, true},        // turning while the AI acts
      {3, 10, 7, 1, {}, 50.0f, 2, 2, true},         // the AI idles: turning ends, back to waiting
      {1, 300, 7, 5, {}, 50.0f, 9, 1, false},       // the timeout
      {1, 299, 20, 5, {1}, 50.0f, 6, 1, false},     // the middle-range clock and 20 %
      {1, 299, 20, 5, {0}, 40.0f, 4, 1, false},     // within reach (40)
      {1, 299, 21, 5, {}, 40.5f, 11, 1, false},
  };
  // The rows follow the handler's order. In row four the turn step ends with an idle AI, so
  // engageMode is already 2 when state 2 is entered. In row seven tick 20 is on the clock but the
  // draw fails, so the distance of exactly 40 decides for state 4.
  for (const Eleven& k : elevens) {
    SCOPED_TRACE(testing::Message() << k.engage << " " << k.frames << " " << k.tick << " " << int(k.mode));
    Mode(k.mode);
    N().state = 11;
    N().engageMode = k.engage;
    N().stateFrames = k.frames;
    // The interval clock goes by the global tick, not by stateFrames, so a row sets the two
    // separately.
    state::GameTick = k.tick;
    chances = k.chances;
    memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 20.0f + k.distance, 30.0f};
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x11A5BA, npc);
    EXPECT_EQ(N().state, k.state);
    EXPECT_EQ(N().engageMode, k.engageAfter);
    EXPECT_EQ(Called("turn"), k.turns);
  }
}

// The target stands 50 away, within the planted 60, in both parts, and what differs is the update:
// 200 starts the script at 0x1C8944 and clears pursuitArmed and the glow, while 201 starts the one
// at 0x1C8B4C.
TEST_F(NpcType04StateTest, ReachingTheTargetExactlyAtUpdate200TauntsInsteadOfTheMiss) {
  PlantF32(0x1B7AD0, 60.0f);
  memory::Ref<math::Vec3f>(recordPoint) = {10.0f, 70.0f, 30.0f};  // 50 away
  SetTarget(heroes[0]);
  Game(heroes[0]).stateMaskHigh = 0x8;
  N().state = 8;
  N().stateFrames = 200;
  N().pursuitArmed = 1;
  N().glowOn = 1;
  Call<Thiscall, void(uint32_t)>(0x11A8E5, npc);
  EXPECT_TRUE(Called("script 1C8944"));
  // Both scripts in one update would mean that the two outcomes do not exclude each other.
  EXPECT_FALSE(Called("script 1C8B4C"));
  EXPECT_EQ(N().pursuitArmed, 0);
  EXPECT_EQ(N().glowOn, 0);
  // One update later, within reach of a hero that can be seized: the miss script.
  calls.clear();
  N().stateFrames = 201;
  // Armed again, because the first call cleared the flag.
  N().pursuitArmed = 1;
  Call<Thiscall, void(uint32_t)>(0x11A8E5, npc);
  EXPECT_TRUE(Called("script 1C8B4C"));
}

// Runs state 10 on the updates before, at and after the spawn number 10, then marks the minions as
// out and checks how the state ends.
TEST_F(NpcType04StateTest, TheMinionCallRaisesEightyBarrierParticlesEveryUpdateAndExactlyFourMinions) {
  PlantU32(0x1E6758, 10);
  PlantF32(0x1B4B1C, 40.0f);
  PlantF32(0x1B3D48, 0.0f);
  PlantF32(0x1B47FC, -1.0f);
  PlantF32(0x1B59A8, 0.5f);
  PlantF32(0x1B58D8, 2.0f);
  PlantF32(0x1C8A44, 0.0f);
  PlantF32(0x1B4790, 0.875f);
  // The spawn's first two fractions, r1 then r2 (the first minion's direction (r2, r1, 0)); 0.5
  // for the others and for the barrier.
  std::deque<double> spawnDraws;
  // Hands out the listed fractions first and 0.5 after that, so just the first minion gets a place
  // worth working out by hand.
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    if (spawnDraws.empty()) return 0.5;
    const double r = spawnDraws.front();
    spawnDraws.pop_front();
    return r;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    return out;
  });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t node, uint32_t a, uint32_t b) {
    EXPECT_EQ(o, npc);
    EXPECT_EQ(node, 0);
    memory::Ref<math::Vec3f>(a) = {1.0f, 2.0f, 3.0f};
    memory::Ref<math::Vec3f>(b) = {0.0f, 0.0f, 1.0f};
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    const double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    if (l > 0.0) d = {float(d.x / l), float(d.y / l), float(d.z / l)};
    memory::Ref<math::Vec3f>(out) = d;
    return out;
  });
  std::vector<std::string> queried;
  // Records the point asked about and answers 0, with which the minions are still created. The hit
  // byte must arrive cleared.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
      0x5AE4B, [&](uint32_t out, float x, float y, float z, int32_t a, int32_t b, uint32_t hit, uint32_t last) {
        EXPECT_NE(out, 0u);
        EXPECT_EQ(a, 86);
        EXPECT_EQ(b, 24);
        EXPECT_EQ(memory::Load8(hit), 0u);
        EXPECT_EQ(last, 0u);
        queried.push_back(N4Text(x) + " " + N4Text(y) + " " + N4Text(z));
        return 0u;
      });
  // Counted per template address, which tells the 80 barrier particles from the single particle of
  // the other template.
  std::map<uint32_t, int> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t, uint32_t, float last) {
    EXPECT_EQ(last, 0.0f);
    ++emits[def];
  });
  std::vector<int32_t> cosAngles, sinAngles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&cosAngles](int32_t a) {
    cosAngles.push_back(a);
    return 1.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&sinAngles](int32_t a) {
    sinAngles.push_back(a);
    return 0.0;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, 0x1C891Cu);
    EXPECT_EQ(load, 1u);
    return item;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t item, float, float, float, float volume) {
    EXPECT_EQ(volume, 1.0f);
    Log("play " + Hex(item));
    return 3;
  });
  Fake<Cdecl, void(int32_t)>(0x6B03D, [](int32_t h) { ADD_FAILURE() << "no sound is held here: " << h; });
  std::vector<uint32_t> minions;
  // Checks that the call made on a new minion concerns the latest one, not an earlier one.
  Fake<Cdecl, void(uint32_t, float)>(0x35653, [&minions](uint32_t o, float v) {
    ASSERT_FALSE(minions.empty());
    EXPECT_EQ(o, minions.back());
    EXPECT_EQ(v, 0.875f);
  });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [&minions](uint32_t o) {
    ASSERT_FALSE(minions.empty());
    EXPECT_EQ(o, minions.back());
  });
  // Builds a whole minion for each call, with its own render part and health part, so that the
  // stubs can check that a value goes to the right minion's part.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [&](uint32_t name, float, float, float, int32_t a, uint32_t b) {
        EXPECT_EQ(name, 0x1C8A34u);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0u);
        // The render part's colour 123456 must come back through slot 10 with the top byte filled:
        // FF123456.
        const uint32_t render = MakeObject({{9, Returns(0x123456)}});
        SetSlot(render, 10, Stub<Thiscall, void(uint32_t, uint32_t)>([this, render](uint32_t r, uint32_t v) {
          EXPECT_EQ(r, render);
          Log("colour " + Hex(v));
        }));
        const uint32_t v = MakeObject({});
        // Slot 7 reports 30 and slot 10 must then be given 15, so a minion starts with half of it.
        SetSlot(v, 7, Stub<Thiscall, double(uint32_t)>([v](uint32_t self) {
          EXPECT_EQ(self, v);
          return 30.0;
        }));
        SetSlot(v, 10, Stub<Thiscall, void(uint32_t, float)>([this, v](uint32_t self, float h) {
          EXPECT_EQ(self, v);
          Log("health " + N4Text(h));
        }));
        const uint32_t o = MakeObject({{38, Returns(render)}, {40, Returns(v)}, {39, memory::Load32(memory::Load32(npc) + 4 * 39)}, {35, Returns(parts)}}, 400);
        // The byte starts with all its bits set, so the 0x43 expected later shows which of them
        // the spawn clears.
        memory::Store8(o + 70, 0xFF);
        minions.push_back(o);
        return o;
      });
  // The stop: the motion member's slot 4 with the character and a zero vector.
  const uint32_t motion = MakeObject({});
  SetSlot(motion, 4, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this, motion](uint32_t m, uint32_t o, uint32_t v) {
    EXPECT_EQ(m, motion);
    EXPECT_EQ(o, npc);
    const math::Vec3f& z = memory::Ref<math::Vec3f>(v);
    EXPECT_TRUE(z.x == 0.0f && z.y == 0.0f && z.z == 0.0f);
    Log("still");
  }));
  SetSlot(npc, 34, Returns(motion));
  N().state = 10;
  N().minionsSpawned = 0;
  for (int32_t n : {9, 10, 11}) {
    emits.clear();
    cosAngles.clear();
    sinAngles.clear();
    // Queued just before the spawn update, whose first two requests take them, so the spawn must
    // draw before the barrier does.
    if (n == 10) spawnDraws = {0.0, 0.75};
    N().stateFrames = n;
    Call<Thiscall, void(uint32_t)>(0x119199, npc);
    EXPECT_EQ(emits[0x4544A0], 80) << n;
    EXPECT_EQ(emits[0x4542E8], 1) << n;
    // From the spawn frame on, the ring's 44 angles (0 to 64500 in steps of 1500; 66000 is past 0xFFFD).
    ASSERT_EQ(cosAngles.size(), n == 9 ? 0u : 44u) << n;
    if (n > 9) EXPECT_EQ(cosAngles.back(), 64500) << n;
    EXPECT_EQ(sinAngles, cosAngles);
  }
  // The first minion's point: the position, plus the facing, plus (1, 0, 0) x 40, plus (0.75 x 2, 0, 0).
  ASSERT_EQ(queried.size(), 4u);
  // In numbers: 10 + 1 + 40 + 1.5 = 52.5. The direction (0.75, 0, 0) counts as (1, 0, 0) for the
  // 40 because it is normalised, but keeps its 0.75 for the last part.
  EXPECT_EQ(queried[0], N4Text(52.5f) + " " + N4Text(20.0f) + " " + N4Text(30.0f));
  EXPECT_EQ(minions.size(), 4u);
  // The flag keeps update 11 from spawning again; the total stays at four.
  EXPECT_EQ(N().minionsSpawned, 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "play 1C8A20"), 4);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "colour FF123456"), 4);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "health 15.000000"), 4);
  EXPECT_EQ(memory::Load8(minions[0] + 70), 0x43u);
  EXPECT_EQ(Game(minions[3]).stateMaskHigh & 0x800, 0x800u);
  // The latest minion heads the link list.
  ASSERT_NE(N().minionLinks, 0u);
  EXPECT_EQ(memory::Load32(N().minionLinks + 12), minions[3]);
  // Once every minion is out the state ends in state 3, the barrier still raised that update.
  for (uint32_t o : minions) Game(o).stateMaskLow = 0x800000 | 0x200000;
  PlantF32(0x1B4A24, 1.0f);
  emits.clear();
  N().stateFrames = 50;
  // The handle of the held sound; the end must stop exactly this one and set the field back to -1.
  N().loopSound = 3;
  state::GameTick = 60;
  // Two different values, so a swap of radius and height between slots 4 and 6 would show.
  N().savedValueA = 2.5f;
  N().savedValueB = 3.5f;
  for (uint32_t slot : {4u, 6u}) {
    SetSlot(npc, slot, Stub<Thiscall, void(uint32_t, float)>([this, slot](uint32_t o, float v) {
      EXPECT_EQ(o, npc);
      Log("slot " + std::to_string(slot) + " " + N4Text(v));
    }));
  }

  PlantF32(0x1B4948, 30.0f);  // steps per unit of the clock
  Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x119199, npc);
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().previousState, 10);
  EXPECT_EQ(N().holdInPlace, 0);
  EXPECT_EQ(N().minionLinks, 0u);
  EXPECT_EQ(N().loopSound, -1);
  // The end in its order: the held sound stopped, the end sound, state 3's script (with its hold),
  // then the saved values back through slots 4 and 6.
  const std::vector<std::string> end = {"stop 3", "play 1C8A0C", "behaviour 6 " + Hex(npc) + " 400000", "script 1C8944",
                                        "slot 4 2.500000", "slot 6 3.500000"};
  // The six lines must appear next to each other in this order; other lines may come before or
  // after them.
  EXPECT_NE(std::search(calls.begin(), calls.end(), end.begin(), end.end()), calls.end());
  // Entering state 3 must not stop the sound a second time.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop 3"), 1);
  EXPECT_EQ(emits[0x4544A0], 80);
}

// The routine passes the object first and then the address of the handle at +1244, not the
// handle's content, and returns the answer as a byte of 1 or 0. Two objects are asked about so
// that a constant answer fails.
TEST_F(NpcType04Test, HoldsObjectAsksTheCarriedHandleAboutTheObject) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  Fake<Cdecl, bool(uint32_t, uint32_t)>(0x8F5D3, [&](uint32_t object, uint32_t handle) {
    asked.push_back({object, handle});
    return object == 0x7070;
  });
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x118BAF, npc, 0x7070)), 1);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x118BAF, npc, 0x7171)), 0);
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{0x7070, npc + 1244}, {0x7171, npc + 1244}}));
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// Target down: the latch set, the glow off, the script named at 0x1C892C, state 3.
TEST_F(NpcType04StateTest, TheTargetDownStateLatchesDimsAndStartsItsScript) {
  // Starts from values the routine must change: state 6, 44 frames, a clear latch and a lit glow.
  N().state = 6;
  N().stateFrames = 44;
  N().targetDownLatch = 0;
  N().glowOn = 1;
  calls.clear();
  // The call must leave the guest stack pointer as it found it; a routine that removed the wrong
  // number of argument bytes would shift it.
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(0x118BC9, npc);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(N().targetDownLatch, 1u);
  EXPECT_EQ(N().glowOn, 0u);
  EXPECT_TRUE(Called("script 1C892C"));
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(N().previousState, 6);
}

// The frame step in place: the frame record (the character, the float at 0x1B3D70, zeros, the
// list-state transition word at +24 and the activation radius at +28, at least the float at
// 0x1B4A94) handed in order to the motion member (slot 34, its slot 1), DimRenderPartColors, the
// AI object (slot 35, its slot 1), the component list (slot 41, its slot 7) and the object of
// slot 36 (its slot 5); nothing moves the character.
TEST_F(NpcType04Test, TheFrameStepInPlaceHandsOneRecordToEachMemberInOrder) {
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B4A94, 40.0f);
  // Captured by reference, so the cases below change what the stub answers.
  double radius = 0.0;
  const uint32_t origin = MakeObject({});
  SetSlot(origin, 9, Stub<Thiscall, double(uint32_t)>([&](uint32_t o) {
    EXPECT_EQ(o, origin);
    return radius;
  }));
  SetSlot(parts, 12, Returns(origin));
  // Each member is asked through its own table.
  auto recorder = [this](const std::string& name) {
    // The address of the next stub is noted before Stub is called, so the recorder can check that
    // the object it was called on has this very stub in its table. That catches a member called
    // with another member's object.
    const uint32_t at = characters_testing::CharactersTestEntry(next_);
    return Stub<Thiscall, void(uint32_t, uint32_t)>([this, name, at](uint32_t self, uint32_t r) {
      EXPECT_TRUE(TableHolds(self, at)) << name;
      std::string s = name;
      // The record's eight words are logged as hex, floats included: 1.0 reads 3F800000.
      for (uint32_t i = 0; i < 32; i += 4) s += " " + Hex(memory::Load32(r + i));
      Log(s);
    });
  };
  SetSlot(npc, 34, Returns(MakeObject({{1, recorder("motion")}})));
  SetSlot(parts, 1, recorder("ai"));
  SetSlot(npc, 41, Returns(MakeObject({{7, recorder("components")}})));
  SetSlot(npc, 36, Returns(MakeObject({{5, recorder("member")}})));
  Fake<Cdecl, void(uint32_t)>(0xD0ADB, [this](uint32_t o) { Log("dim " + Hex(o)); });
  uint32_t after = 0;
  // Plays the activation check by swapping the state mask in mid-step, which is how the step comes
  // to see a change of bit 0x10.
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [&](uint32_t o, int32_t r) {
    Log("activation " + std::to_string(r));
    Game(o).stateMaskLow = after;
    return true;
  });
  struct Case {
    uint32_t before, after;
    double radius;
    uint32_t transition;
    int32_t activation;
  } cases[] = {{0, 0x10, 55.75, 1, 55}, {0x10, 0, 40.0, 2, 40}, {0x10, 0x10, 12.0, 0, 40}, {0, 0, 41.0, 0, 41}};
  // Bit 0x10 appearing gives transition 1, vanishing gives 2 and staying as it was gives 0. The
  // radius is at least 40: 12 becomes 40, while 55.75 stays 55.75 in the record and is cut to 55
  // for the activation call.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.radius);
    Game(npc).stateMaskLow = k.before;
    after = k.after;
    radius = k.radius;
    const math::Vec3f at = N().base.base.position;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x119E14, npc);
    const float used = k.radius > 40.0 ? float(k.radius) : 40.0f;
    uint32_t bits;
    // Copied as raw bits, because the log holds the words of the record and not their float
    // values.
    std::memcpy(&bits, &used, 4);
    const std::string record = " " + Hex(npc) + " 3F800000 0 0 0 0 " + Hex(k.transition) + " " + Hex(bits);
    EXPECT_EQ(calls, (std::vector<std::string>{"activation " + std::to_string(k.activation), "motion" + record,
                                               "dim " + Hex(npc), "ai" + record, "components" + record,
                                               "member" + record}));
    EXPECT_EQ(N().base.base.position.x, at.x);
    EXPECT_EQ(N().base.base.position.y, at.y);
  }
}

}  // namespace
}  // namespace characters
