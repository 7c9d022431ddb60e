/*
 * Checks the pulsing pieces, the section sparkle and the model fade by calling their update and
 * draw routines at their image addresses on records filled in by hand. A shared fixture fakes the
 * chain from the owner to its render part, model, skeleton and node positions, and answers each
 * node query with a point made from the node number. The fixtures derived from it plant the
 * constants one component reads and fake what it calls. Results are read back from the record and
 * from logs of colours, nodes, emitted sparkles and deletions, and some tests also check the order
 * of the calls.
 */
#include "title/components/pieces_sparkle_fade.h"

#include <string>
#include <vector>

#include "title/components/model_scatter.h"
#include "title/components/state_bit_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

// The addresses at which the GUEST_ROUTINE lines bind the routines under test; calling through
// them exercises the binding and its calling convention as well as the code.
constexpr uint32_t kPiecesTestUpdateAt = 0x2A207;
constexpr uint32_t kPiecesTestDrawAt = 0x2A394;
constexpr uint32_t kSectionSparkleTestDrawAt = 0x2AA37;
constexpr uint32_t kModelFadeTestApplyAt = 0x2A72E;
constexpr uint32_t kModelFadeTestUpdateAt = 0x2A78A;
// Marker values for the model and the pose: the fakes hand them out and compare them when they
// come back.
constexpr uint32_t kPiecesTestOwnerModel = 0x00777000;
constexpr uint32_t kPiecesTestPose = 0x00999000;

// The owner with a render part (slot 38) that gives the model (slot 1), and with a node object
// (slot 35) that leads through slot 7 to the skeleton and through its slot 10 to the pose. The
// node query fake requires the results of both paths, so a wrong turn in either fails.
class ModelNodeTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    render = MakeObject(1, 64);
    nodes = MakeObject(2, 64);
    skeleton = MakeObject(3, 64);
    Answers(0, 38, owner, render);
    Answers(1, 1, render, kPiecesTestOwnerModel);
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(1, 9), [this](uint32_t part) {
      EXPECT_EQ(part, render);
      return colour;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(SlotOf(1, 10), [this](uint32_t part, uint32_t c) {
      EXPECT_EQ(part, render);
      colours.push_back(c);
      log.push_back("colour");
    });
    // The section count that bounds the sparkle loop; tests change it through the member.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      EXPECT_EQ(model, kPiecesTestOwnerModel);
      return sections;
    });
    // Scale, heading and position of the owner. They have to arrive unchanged in the node query
    // below, the heading widened from 16 bits.
    Answers(0, 15, owner, 1.5);
    Answers(0, 3, owner, uint16_t(0x0123));
    FakePosition(0, {10.0f, 20.0f, 30.0f});
    Answers(0, 35, owner, nodes);
    Answers(2, 7, nodes, skeleton);
    Answers(3, 10, skeleton, kPiecesTestPose);
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t n,
                        uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale) {
          EXPECT_EQ(model, kPiecesTestOwnerModel);
          EXPECT_EQ(pose, kPiecesTestPose);
          EXPECT_EQ(x, 10.0f);
          EXPECT_EQ(y, 20.0f);
          EXPECT_EQ(z, 30.0f);
          EXPECT_EQ(heading, 0x123);
          EXPECT_NE(outSize, 0u);
          EXPECT_EQ(outMatrix, 0u);
          EXPECT_EQ(scale, 1.5f);
          // Node n lies at (n, 2n, 3), so any point handed on later tells which node it came from.
          nodesAsked.push_back(n);
          memory::Ref<Vec3f>(out) = {float(n), 2.0f * float(n), 3.0f};
          log.push_back("node");
        });
  }
  uint32_t render = 0, nodes = 0, skeleton = 0;
  // The alpha byte 0x5A differs from every alpha the fade test expects, so a colour whose alpha
  // was not replaced shows up.
  uint32_t colour = 0x5A123456;
  int32_t sections = 12;
  std::vector<uint32_t> colours;
  std::vector<int32_t> nodesAsked;
};

// Builds the record that the pieces' factory would otherwise fill. The planted steps and bounds
// are exact binary fractions, so the results can be compared with EXPECT_EQ without a tolerance.
class PulsingPiecesTest : public ModelNodeTest {
 protected:
  void SetUp() override {
    ModelNodeTest::SetUp();
    PlantF32(0x1B4790, 0.25f);  // the shrink step and the z step
    PlantF32(0x1B59CC, 0.5f);   // x step
    PlantF32(0x1B59C8, 0.125f); // y step
    PlantF32(0x1B59C4, 4.0f);   // x bounds
    PlantF32(0x1B5750, 1.0f);
    PlantF32(0x1B49DC, 3.0f);   // y bounds
    PlantF32(0x1B59A8, 2.0f);
    PlantF32(0x1B4F08, 6.0f);   // z bounds
    PlantF32(0x1B47B0, 5.0f);
    pieces = MakeComponent(sizeof(ModelScatterComponent));
    pieceModel = Alloc(128);
    memory::Store32(pieces + 12, pieceModel);
    memory::Store32(pieces + 16, 0x3F400000);  // its draw word, a float 0.75
    for (uint32_t i = 0; i < kScatterSamples; ++i) {
      // 25 pieces over nodes 0 to 6, so several pieces share a node and the last one sits at node
      // 3.
      Pieces().sampleIndex[i] = int32_t(i % 7);
      Pieces().sampleOffset[i] = {2.0f, 2.5f, 5.5f};
      Pieces().choiceA[i] = 1;
      Pieces().choiceB[i] = 0;
      Pieces().choiceC[i] = 1;
    }
    // Well above the 30 updates of the shrinking phase, so an update pulses unless a test lowers
    // the count.
    SetRemaining(40);
  }
  ModelScatterComponent& Pieces() { return memory::Ref<ModelScatterComponent>(pieces); }
  void SetRemaining(int32_t n) { memory::Store32(pieces + 496, uint32_t(n)); }
  int32_t Remaining() const { return int32_t(memory::Load32(pieces + 496)); }
  uint8_t Update() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kPiecesTestUpdateAt, pieces, 0u); }
  uint32_t pieces = 0, pieceModel = 0;
};

TEST_F(PulsingPiecesTest, EachAxisStepsInItsDirectionAndTurnsAtItsBounds) {
  struct Case {
    const char* name;
    Vec3f before;
    uint8_t a, b, cc;
    Vec3f after;
    uint8_t aAfter, bAfter, cAfter;
  };
  // The step comes first and the bound test looks at the stepped value, inclusively: x 3.5 + 0.5 =
  // 4.0 meets the high bound 4 and its direction byte turns to 0. The value is not clamped: 5.0
  // goes on to 5.5 and only the direction changes.
  const Case cases[] = {
      {"inside the bounds", {2.0f, 2.5f, 5.5f}, 1, 0, 1, {2.5f, 2.375f, 5.75f}, 1, 0, 1},
      {"reaching the upper bounds", {3.5f, 2.875f, 5.75f}, 1, 1, 1, {4.0f, 3.0f, 6.0f}, 0, 0, 0},
      {"reaching the lower bounds", {1.5f, 2.125f, 5.25f}, 0, 0, 0, {1.0f, 2.0f, 5.0f}, 1, 1, 1},
      {"passing a bound by a step", {5.0f, 1.0f, 7.0f}, 1, 0, 1, {5.5f, 0.875f, 7.25f}, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t i = 0; i < kScatterSamples; ++i) {
      Pieces().sampleOffset[i] = k.before;
      Pieces().choiceA[i] = k.a;
      Pieces().choiceB[i] = k.b;
      Pieces().choiceC[i] = k.cc;
    }
    // Set again for each case because every update counts down; 39 left still pulses.
    SetRemaining(40);
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Remaining(), 39);
    // The first and the last piece stand for the whole loop over kScatterSamples.
    for (uint32_t i : {0u, 24u}) {
      EXPECT_EQ(Pieces().sampleOffset[i].x, k.after.x) << i;
      EXPECT_EQ(Pieces().sampleOffset[i].y, k.after.y) << i;
      EXPECT_EQ(Pieces().sampleOffset[i].z, k.after.z) << i;
      EXPECT_EQ(Pieces().choiceA[i], k.aAfter) << i;
      EXPECT_EQ(Pieces().choiceB[i], k.bAfter) << i;
      EXPECT_EQ(Pieces().choiceC[i], k.cAfter) << i;
    }
  }
}

// The count is lowered before it is tested, so a record starting at n gets n + 1 updates, the last
// one deleting it. Shrinking covers the counts 29 to 0, and with these constants a scale at the
// highest bound, 6, needs 24 steps of 0.25 to vanish, so the pieces are gone before the component
// is.
TEST_F(PulsingPiecesTest, TheLastThirtyUpdatesShrinkToZeroAndTheNextDeletes) {
  struct Case {
    int32_t remaining;
    Vec3f after;
    uint8_t result;
  };
  // Shrinking takes 0.25 off every axis whatever its direction byte: (2, 2.5, 5.5) becomes (1.75,
  // 2.25, 5.25). The deleting update shrinks once more before it deletes, hence the same values at
  // a count of 0.
  const Case cases[] = {
      {31, {2.5f, 2.375f, 5.75f}, 1},  // 30 left: still pulsing
      {30, {1.75f, 2.25f, 5.25f}, 1},  // 29 left: shrinking
      {1, {1.75f, 2.25f, 5.25f}, 1},
      {0, {1.75f, 2.25f, 5.25f}, 0},   // a life of 0 goes on its first update
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.remaining);
    // The update writes the scales in place, so every case has to start from fresh ones.
    for (uint32_t i = 0; i < kScatterSamples; ++i) {
      Pieces().sampleOffset[i] = {2.0f, 2.5f, 5.5f};
      Pieces().choiceA[i] = 1;
      Pieces().choiceB[i] = 0;
      Pieces().choiceC[i] = 1;
    }
    SetRemaining(k.remaining);
    deletes.clear();
    log.clear();
    EXPECT_EQ(Update(), k.result);
    EXPECT_EQ(Remaining(), k.remaining - 1);
    EXPECT_EQ(Pieces().sampleOffset[24].x, k.after.x);
    EXPECT_EQ(Pieces().sampleOffset[24].y, k.after.y);
    EXPECT_EQ(Pieces().sampleOffset[24].z, k.after.z);
    EXPECT_EQ(deletes.size(), k.result ? 0u : 1u);
    if (!k.result) EXPECT_TRUE(DeletedLast());
  }
  // Shrinking stops at zero.
  Pieces().sampleOffset[3] = {0.125f, 0.0f, 0.25f};
  // 0.125 - 0.25 would be negative and is held at 0; 0.25 - 0.25 lands on 0 exactly.
  SetRemaining(10);
  Update();
  EXPECT_EQ(Pieces().sampleOffset[3].x, 0.0f);
  EXPECT_EQ(Pieces().sampleOffset[3].y, 0.0f);
  EXPECT_EQ(Pieces().sampleOffset[3].z, 0.0f);
}

// The fakes for the matrix routines write just enough of a real matrix that the one handed to the
// draw call shows which node and which scale went into it.
TEST_F(PulsingPiecesTest, EachPieceIsDrawnAtItsNodeWithItsOwnScale) {
  struct Draw {
    uint32_t model, word;
    float x, y, z;
    uint32_t unused, matrix, pose, low, high;
  };
  std::vector<Draw> draws;
  std::vector<std::vector<float>> matrices;
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [this](uint32_t m) {
    // The 48 bytes, twelve words, must already be zero when the identity call gets them, since
    // this fake writes the diagonal only.
    for (uint32_t w = 0; w < 12; ++w) EXPECT_EQ(memory::Load32(m + 4 * w), 0u);  // cleared first
    for (uint32_t r = 0; r < 3; ++r) memory::StoreF32(m + 16 * r, 1.0f);  // the identity's diagonal
    log.push_back("identity");
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36E94, [this](uint32_t m, float x, float y, float z) {
    // The translation is the fourth row of three floats, at bytes 36 to 47, or words 9 to 11.
    memory::StoreF32(m + 36, x);
    memory::StoreF32(m + 40, y);
    memory::StoreF32(m + 44, z);
    log.push_back("translate");
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x37103, [this](uint32_t m, float sx, float sy, float sz) {
    // Writing the factors over the diagonal equals scaling the rows here, because the rows are
    // still those of the identity. The translation row is left alone, so the scale changes a
    // piece's size and not its place.
    memory::StoreF32(m + 0, sx);
    memory::StoreF32(m + 16, sy);
    memory::StoreF32(m + 32, sz);
    log.push_back("scale");
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t word, float x, float y, float z, uint32_t unused, uint32_t matrix,
                   uint32_t pose, uint32_t low, uint32_t high) {
        draws.push_back({model, word, x, y, z, unused, matrix, pose, low, high});
        std::vector<float> m(12);
        // Copied during the call: the matrix lives in a stack frame that is released after each
        // piece.
        for (uint32_t w = 0; w < 12; ++w) m[w] = memory::LoadF32(matrix + 4 * w);
        matrices.push_back(m);
        log.push_back("draw");
        return 0u;
      });
  memory::Store8(pieceModel + 74, 0xFE);  // section -2: its sign fills the high word
  // The x scale runs from 1 to 25, so a piece drawn with another's vector is noticed.
  for (uint32_t i = 0; i < kScatterSamples; ++i) Pieces().sampleOffset[i] = {1.0f + float(i), 2.0f, 0.5f};
  Call<Thiscall, void(uint32_t)>(kPiecesTestDrawAt, pieces);
  ASSERT_EQ(draws.size(), kScatterSamples);
  ASSERT_EQ(nodesAsked.size(), kScatterSamples);
  for (uint32_t i = 0; i < kScatterSamples; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nodesAsked[i], int32_t(i % 7));
    const Draw& d = draws[i];
    EXPECT_EQ(d.model, pieceModel);
    EXPECT_EQ(d.word, 0x3F400000u);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 0.0f);
    EXPECT_EQ(d.unused, 0u);
    EXPECT_EQ(d.pose, 0u);
    // The signed byte -2 widened to 64 bits: the low word is 0xFFFFFFFE and the high word is the
    // sign repeated.
    EXPECT_EQ(d.low, 0xFFFFFFFEu);
    EXPECT_EQ(d.high, 0xFFFFFFFFu);
    const std::vector<float>& m = matrices[i];
    EXPECT_EQ(m[0], 1.0f + float(i));  // the scale rows
    EXPECT_EQ(m[4], 2.0f);
    EXPECT_EQ(m[8], 0.5f);
    const int32_t n = int32_t(i % 7);
    EXPECT_EQ(m[9], float(n));         // the translation to the node
    EXPECT_EQ(m[10], 2.0f * float(n));
    EXPECT_EQ(m[11], 3.0f);
  }
  // Per piece, in this order: the identity, the node query, the translation, the scale, the draw.
  const std::vector<std::string> one{"identity", "position", "node", "translate", "scale", "draw"};
  std::vector<std::string> all;
  for (uint32_t i = 0; i < kScatterSamples; ++i) all.insert(all.end(), one.begin(), one.end());
  // Comparing the whole log, six entries for each of 25 pieces, also shows that the owner's
  // position is asked for again for every piece.
  EXPECT_EQ(log, all);
}

class SectionSparkleTest : public ModelNodeTest {
 protected:
  void SetUp() override {
    ModelNodeTest::SetUp();
    Fake<Cdecl, int32_t()>(0x163467, [this] {
      // Hands out the planned rolls in order and then 1. That step is not 0, so the draw loop
      // still reaches its end when the rolls run out.
      const int32_t v = rolls.empty() ? 1 : rolls.front();
      if (!rolls.empty()) rolls.erase(rolls.begin());
      return v;
    });
    Fake<Cdecl, uint32_t()>(0xE7AED, [] {
      ADD_FAILURE() << "the title's generator is not the sparkle's";
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [this](uint32_t out) {
      // Each direction carries its running number in z, which ties an emitted sparkle to the
      // vector made for it.
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, float(++units)};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float age) {
      EXPECT_EQ(def, 0x2AF5C0u);
      EXPECT_EQ(age, 0.0f);
      at.push_back(memory::Ref<Vec3f>(p));
      velocity.push_back(memory::Ref<Vec3f>(v));
    });
    // 12 bytes hold only the registered object's base; this draw needs nothing from the component
    // but its owner.
    sparkle = MakeComponent(12);
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kSectionSparkleTestDrawAt, sparkle); }
  uint32_t sparkle = 0;
  std::vector<int32_t> rolls;
  int units = 0;
  std::vector<Vec3f> at, velocity;
};

TEST_F(SectionSparkleTest, TheModelIsTintedAndSparklesStepThroughTheNodesByRandMod5) {
  // rand() 7, 10, 4, 13 ...: steps 2, 0, 4, 3 from node 0 over 12 nodes.
  rolls = {7, 10, 4, 13, 9};
  Draw();
  EXPECT_EQ(colours, std::vector<uint32_t>{0x96FF6400u});
  // The fifth roll, 9, steps 4 from node 9 to 13, past the 12 nodes, and ends the loop. The bound
  // is tested after the step, so node 0 is visited before any roll.
  EXPECT_EQ(nodesAsked, (std::vector<int32_t>{0, 2, 2, 6, 9}));
  ASSERT_EQ(at.size(), 5u);
  EXPECT_EQ(at[1].x, 2.0f);
  EXPECT_EQ(at[2].x, 2.0f);  // a step of 0 sparkles at the same node again
  EXPECT_EQ(at[4].y, 18.0f);
  EXPECT_EQ(velocity[0].z, 1.0f);
  EXPECT_EQ(velocity[4].z, 5.0f);
  EXPECT_EQ(log.front(), "colour");
}

TEST_F(SectionSparkleTest, AModelWithoutNodesIsTintedOnly) {
  // The draw loop tests its bound at the end, so without the early return for counts of 0 or less
  // node 0 would still be asked for.
  for (int32_t n : {0, -3}) {
    sections = n;
    colours.clear();
    Draw();
    EXPECT_EQ(colours, std::vector<uint32_t>{0x96FF6400u});
  }
  EXPECT_TRUE(nodesAsked.empty());
  EXPECT_TRUE(at.empty());
  // One node: a single sparkle whatever the step.
  sections = 1;
  // A step of 3 takes the index from 0 past the single node.
  rolls = {3};
  Draw();
  EXPECT_EQ(nodesAsked, std::vector<int32_t>{0});
}

class ModelFadeTest : public ModelNodeTest {
 protected:
  void SetUp() override {
    ModelNodeTest::SetUp();
    // The factor from fraction to alpha: 256 x 0.5 = 128, which is 0x80 in the top byte.
    PlantF32(0x1B5920, 256.0f);
    fade = MakeComponent(sizeof(TypedComponentI));
  }
  uint32_t fade = 0;
};

TEST_F(ModelFadeTest, TheFractionBecomesTheAlphaByteAndOnlyItsLowBitsCount) {
  struct Case {
    float fraction;
    uint32_t colour;
  };
  // Each result keeps the model's 0x123456 and replaces only the top byte.
  const Case cases[] = {
      {0.5f, 0x80123456},    // 128
      {0.25f, 0x40123456},   // 64
      {1.0f, 0x00123456},    // 256 loses its ninth bit
      {0.998f, 0xFF123456},  // 255.488 truncated
      {1.25f, 0x40123456},   // 320 & 0xFF
      {0.0f, 0x00123456},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fraction);
    memory::Ref<TypedComponentI>(fade).scale = k.fraction;
    colours.clear();
    Call<Thiscall, void(uint32_t)>(kModelFadeTestApplyAt, fade);
    EXPECT_EQ(colours, std::vector<uint32_t>{k.colour});
  }
}

TEST_F(ModelFadeTest, EachUpdateLowersTheFractionAndZeroDeletesYetAnswersOne) {
  struct Case {
    float step;
    int updates;  // until deleted
  };
  // Zero itself counts as finished: four steps of 0.25 land on it exactly. With 0.3 the fraction
  // goes 0.7, 0.4, 0.1 and then about -0.2, also four updates, and 1.5 overshoots on the first.
  const Case cases[] = {{0.25f, 4}, {0.3f, 4}, {1.0f, 1}, {1.5f, 1}, {0.5f, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step);
    memory::Ref<TypedComponentI>(fade).scale = 1.0f;
    memory::Ref<TypedComponentI>(fade).value = k.step;
    deletes.clear();
    int n = 0;
    // The answer stays 1 on the deleting update, so the loop has to watch the delete log; the
    // limit of 10 stops a fade that never ends.
    while (deletes.empty() && n < 10) {
      EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kModelFadeTestUpdateAt, fade, 0u)), 1);
      ++n;
    }
    EXPECT_EQ(n, k.updates);
    EXPECT_EQ(log.back(), "delete");
    EXPECT_LE(memory::Ref<TypedComponentI>(fade).scale, 0.0f);
  }
}

}  // namespace
}  // namespace components
