/*
 * Runs the render preparation through its guest entry address and compares the sprites, tint and
 * final call it logs. The model is a stub: a settable section count and a set of shown sections
 * decide which draws hit, and every tested section is recorded. A copy of the generator arithmetic
 * predicts those draws, which ties the tests to the fixed seed and to the order of the calls.
 */
#include "title/characters/npc_type07.h"

#include <set>
#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/math/test_math.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using namespace characters_testing;
using math::Vec3f;

class NpcType07RenderTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantU32(0x2C2FD8, 0x7E47u);  // the shared sprite texture
    model = Alloc(16);
    // The render part answers three slots: 1 for the model, 5 for the selection mask and 10 for
    // the tint. The mask has one bit in each half, so swapped halves would show in the log.
    part = MakeObject({{1, Returns(model)},
                       {5, Stub<Thiscall, uint64_t(uint32_t)>([this](uint32_t p) {
                          EXPECT_EQ(p, part);
                          return 0x0000000200000001ull;
                        })},
                       {10, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t v) {
                          EXPECT_EQ(p, part);
                          Log("tint " + Hex(v));
                        })}});
    // The pose chain ends at the address that means no animation, so these tests take the
    // world-matrix path for the sparkle points.
    const uint32_t poseHolder = MakeObject({{10, Returns(0x2ADB2C)}});
    const uint32_t memberE = MakeObject({{7, Returns(poseHolder)}});
    npc = MakeObject({{38, Returns(part)}, {35, Returns(memberE)}}, 2560);
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, npc);
      // The node number becomes x, so a logged sprite shows which node it belongs to.
      memory::Ref<Vec3f>(out) = {float(node), 1.0f, 2.0f};
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float w, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t t, int32_t rot, int32_t f) {
          char buf[160];
          std::snprintf(buf, sizeof buf, "sprite (%g %g %g) %g %.3f %d %d %d %d %X %d %d", x, y, z, w, s, r, g, b, a, t,
                        rot, f);
          Log(buf);
        });
    Fake<Thiscall, void(uint32_t)>(0xD9277, [this](uint32_t o) { Log("prepare " + Hex(o)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(o, npc);
      // Remembered so that the section-point fake can check it receives this same matrix.
      matrix = m;
      EXPECT_EQ(memory::LoadF32(m + 44), 0.0f);  // handed over zeroed
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) {
      EXPECT_EQ(m, model);
      return sections;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [this](uint32_t m, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(m, model);
      Log("bits " + Hex(lo) + " " + Hex(hi));
    });
    // Records each tested section, hit or miss, so the size of the record is the number of draws.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x55FB8, [this](uint32_t, uint32_t k) {
      tested.push_back(k);
      return uint8_t(shown.count(k) ? 1 : 0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x5635C, [this](uint32_t m, uint32_t out, int32_t k, uint32_t w, uint32_t, float scale) {
          EXPECT_EQ(w, matrix);
          EXPECT_EQ(scale, 1.0f);
          // The section index becomes x, which lets a sprite line be traced back to its draw.
          memory::Ref<Vec3f>(out) = {float(k), 0.0f, 0.0f};
        });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }
  void Prepare() { Call<Thiscall, void(uint32_t)>(kNpcType07PrepareRenderAt, npc); }
  // The parts the fixed seed draws from n parts.
  std::vector<uint32_t> Draws(int32_t n, size_t count) {
    std::vector<uint32_t> k;
    uint32_t s = 0xFF00FF;
    while (k.size() < count) {
      s = s * 1664525u + 1013904223u;
      k.push_back((s >> 16) % uint32_t(n));
    }
    return k;
  }

  uint32_t npc = 0, part = 0, model = 0, matrix = 0;
  int32_t sections = 0;
  std::set<uint32_t> shown;
  std::vector<uint32_t> tested;
};

TEST_F(NpcType07RenderTest, TheBeamGlowsAtBothHandsAndTheTintGoesToTheRenderPart) {
  N7().state = kN7StateBeam;
  N7().tintColour = 0x4321;
  Prepare();
  // Order is part of the check: glows, then tint, then the general preparation. With no shield up,
  // no section bits are built.
  EXPECT_EQ(calls, (std::vector<std::string>{"sprite (9 1 2) 0.5 1.500 255 130 0 200 7E47 0 2",
                                             "sprite (19 1 2) 0.5 1.500 255 130 0 200 7E47 0 2", "tint 4321",
                                             "prepare " + Hex(npc)}));
  calls.clear();
  N7().state = kN7StateDead;
  Prepare();
  EXPECT_EQ(calls, std::vector<std::string>{"prepare " + Hex(npc)});
}

TEST_F(NpcType07RenderTest, SparklesComeFromTheFixedSeedAndLeaveTheObjectsSequenceAlone) {
  N7().shieldUp = 1;
  N7().state = kN7StateRoam;
  // Differs from the fixed seed, so a missing restore would be noticed.
  Game(npc).randomState = 0xABCDEF;
  sections = 7;
  shown = {0, 1, 2, 3, 4, 5, 6};
  Prepare();
  EXPECT_EQ(Game(npc).randomState, 0xABCDEFu);
  EXPECT_EQ(tested, Draws(7, 7));  // seven parts, seven sparkles
  // One tint, one bits line, seven sprites and one prepare make ten.
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls[1], "bits 1 2");
  // The rotation of 0 places this frame at tick 0, where the pulse is zero too, so 0.375 is the
  // plain sparkle size.
  EXPECT_EQ(calls[2], "sprite (" + std::to_string(Draws(7, 1)[0]) + " 0 0) 0 0.375 250 0 0 50 7E47 0 7");
  // The next frame sparkles on the same parts.
  const std::vector<uint32_t> first = tested;
  tested.clear();
  Prepare();
  EXPECT_EQ(tested, first);
}

TEST_F(NpcType07RenderTest, FiveMissesCountAsOneSparkleAndFiftyIsTheMost) {
  N7().shieldUp = 1;
  N7().state = kN7StateRoam;
  // More sections than the cap of 50, so the cap and not the section count sets the limit.
  sections = 80;
  Prepare();  // nothing shown: 5 x 50 draws, no sprite
  EXPECT_EQ(tested.size(), 250u);
  EXPECT_EQ(calls.size(), 3u);  // tint, bits, prepare
  tested.clear();
  calls.clear();
  for (uint32_t k = 0; k < 80; ++k) shown.insert(k);
  state::GameTick = 3;
  Prepare();
  // With every section shown each draw is a hit, so 50 draws reach the cap.
  EXPECT_EQ(tested.size(), 50u);
  // The rotation is tick 3 times 64, and the 7 is the last sprite argument.
  EXPECT_EQ(calls[2].substr(calls[2].size() - 5), "192 7");
  // A model without parts draws nothing.
  sections = 0;
  tested.clear();
  Prepare();
  EXPECT_TRUE(tested.empty());
}

}  // namespace
}  // namespace characters
