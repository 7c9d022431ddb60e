/*
 * Runs the guest's ring routines by address against planted constants and recording fakes, then
 * checks the words left in guest memory and the graphics calls issued. RingsTest fakes the
 * lighting and the two angle functions and runs the reset, after which tests put rings into the
 * blocks of grid cells. RingsDrawTest adds to that set-up, records what a draw sends, and lets a
 * test choose the cull result and the overlay answer. The rings and tables live in guest memory,
 * so the expected values depend on the order of adds and draws inside a test.
 */
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kRingsResetAt = 0x3C278;
constexpr uint32_t kAddRingAt = 0x3C30C;
constexpr uint32_t kAdvanceAt = 0x3C2EC;
constexpr uint32_t kAddAtAngleAt = 0x3C4EE;
// Sixteen growth slots of 20 bytes each. As the tests read them, a slot holds the mode byte at +0,
// the address of the ring's axis words at +4 (0 when the slot is free), the present radius at +12
// and the full radius at +16.
constexpr uint32_t kGrowth = 0x2C0D30;

using AddAtAngleSig = void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t);

class RingsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The 4 is the scale of the stored words: x = 10 is kept as 40. The stored z for z = -2 is 4,
    // which is (-2 + 3) x 4 with the two values planted here.
    PlantF32(0x1B4B34, 4.0f);
    PlantF32(0x1B4788, 3.0f);
    // The lighting is asked at each ring's position.
    Fake<Cdecl, uint32_t(float, float, float)>(0x51A55, [this](float x, float y, float z) {
      lit.push_back({x, y, z});
      return 0xFF102030u;
    });
    // The cosine, answering 1 for any angle; the sine below answers 0, so an angle has no effect
    // on the axes unless a test fakes the pair again. Both log to the same list.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      angles.push_back(a);
      return 1.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      angles.push_back(a);
      return 0.0;
    });
    Call<Cdecl, void()>(kRingsResetAt);
  }
  // Adds a ring with unit axes along x and y and returns the address of its entry, or 0 when the
  // ring is refused.
  uint32_t Add(float x, float y, float z, int16_t stage = 0) {
    Ptr<Vec3f> p = New<Vec3f>(), a = New<Vec3f>(), b = New<Vec3f>();
    *p = {x, y, z};
    *a = {1, 0, 0};
    *b = {0, 1, 0};
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, int16_t)>(kAddRingAt, p.address, a.address, b.address, stage);
  }
  std::vector<std::vector<float>> lit;
  std::vector<int32_t> angles;
  // Counts the slots in use by their address word, since a new grower's radius is still 0 and
  // could not tell a used slot from a free one.
  int growing() {
    int n = 0;
    for (uint32_t i = 0; i < 16; ++i) n += memory::Load32(kGrowth + 20 * i + 4) != 0;
    return n;
  }
};

TEST_F(RingsTest, EntriesAreStoredAsScaledWords) {
  const uint32_t e = Add(10.0f, -20.0f, -2.0f, 21);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(lit, (std::vector<std::vector<float>>{{10.0f, -20.0f, -2.0f}}));
  // The order is the colour's bytes from the lowest up (0xFF102030 gives 0x30, 0x20, 0x10), alpha,
  // the scaled position, a zero, the first axis, the stage in word 11, the second axis and a
  // closing 1.
  const int16_t expect[16] = {0x30, 0x20, 0x10, 128, 40, -80, 4, 0, 4, 0, 0, 21, 0, 4, 0, 1};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(int16_t(memory::Load16(e + 2 * i)), expect[i]) << i;
  const uint32_t block = e;  // the first entry starts its block
  // The block's z range lies behind its entries, as 31 entries of 32 bytes end at 992. A single
  // ring at z -2 gives -2 to 0, so the range takes in zero though no ring is there.
  EXPECT_EQ(int16_t(memory::Load16(block + 1012)), -2);
  EXPECT_EQ(int16_t(memory::Load16(block + 1014)), 0);
  EXPECT_EQ(memory::Load32(block + 1004), 0x14000040u);
  // This word counts the rings added: 1 here, 17 in the grower test.
  EXPECT_EQ(memory::Load32(0x2C0E70), 1u);
}

// A ring on a surface: the basis from the normal turns the two sized vectors into the axes that
// are stored as a ring added with them directly would be.
TEST_F(RingsTest, ASurfaceRingTurnsItsSizedVectorsByTheNormalsBasis) {
  PlantF32(0x1B4A18, 0.001f);
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B47FC, -1.0f);
  // Hides the fixture's list of the same name, so the angles checked below come only from the two
  // fakes that follow.
  std::vector<int32_t> angles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    angles.push_back(a);
    return 0.5;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    angles.push_back(a);
    return 0.25;
  });
  int normalised = 0;
  // Writes the unit vector to both the object and the result, and returns the result's address. It
  // has no guard for a zero vector, so it relies on the caller to pass one that has a length.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t self, uint32_t result) {
    Vec3f v = memory::Ref<Vec3f>(self);
    const float k = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = {v.x * k, v.y * k, v.z * k};
    memory::Ref<Vec3f>(self) = memory::Ref<Vec3f>(result) = v;
    ++normalised;
    return result;
  });
  struct Turn {
    float m[3][3];
    Vec3f v;
  };
  std::vector<Turn> turns;
  // Records the nine matrix words and the vector, then returns a set answer instead of a product:
  // x for the first call, y for the second. These are the axes Add passes, so the entry can be
  // compared with the same sixteen words. The input is recorded before the output is written, so
  // the record holds even if both share an address.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [&](uint32_t out, uint32_t m, uint32_t v) {
    Turn t;
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t k = 0; k < 3; ++k) t.m[r][k] = memory::LoadF32(m + 12 * r + 4 * k);
    t.v = memory::Ref<Vec3f>(v);
    turns.push_back(t);
    memory::Ref<Vec3f>(out) = turns.size() == 1 ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0};
    return out;
  });
  auto expectRows = [](const Turn& t, const float (&rows)[3][3]) {
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.m[r][k], rows[r][k], 1e-6f) << r << "," << k;
  };
  Ptr<Vec3f> p = New<Vec3f>(), n = New<Vec3f>();
  *p = {10.0f, -20.0f, -2.0f};
  *n = {0.0f, 0.6f, 0.8f};
  const uint32_t e = Call<Cdecl, uint32_t(uint32_t, uint32_t, float, int16_t, int16_t)>(0x3D26A, p.address, n.address,
                                                                                        4.0f, int16_t(0x1234), int16_t(21));
  ASSERT_NE(e, 0u);
  EXPECT_EQ(angles, (std::vector<int32_t>{0x1234, 0x1234}));
  EXPECT_EQ(normalised, 1);
  ASSERT_EQ(turns.size(), 2u);
  // v = (0, n.z, -n.y), the rows v x n, v, n; c = 4 x 0.5, s = 4 x 0.25.
  const float tilted[3][3] = {{1, 0, 0}, {0, 0.8f, -0.6f}, {0, 0.6f, 0.8f}};
  expectRows(turns[0], tilted);
  expectRows(turns[1], tilted);
  // With c = 2 and s = 1 the two vectors are (-s - c, c - s, 0) = (-3, 1, 0) and (c - s, c + s, 0)
  // = (1, 3, 0), equal in length and at right angles to each other.
  EXPECT_EQ(turns[0].v.x, -3.0f);
  EXPECT_EQ(turns[0].v.y, 1.0f);
  EXPECT_EQ(turns[0].v.z, 0.0f);
  EXPECT_EQ(turns[1].v.x, 1.0f);
  EXPECT_EQ(turns[1].v.y, 3.0f);
  EXPECT_EQ(turns[1].v.z, 0.0f);
  const int16_t expect[16] = {0x30, 0x20, 0x10, 128, 40, -80, 4, 0, 4, 0, 0, 21, 0, 4, 0, 1};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(int16_t(memory::Load16(e + 2 * i)), expect[i]) << i;

  // A normal along x takes the fixed basis.
  turns.clear();
  *n = {1.0f, 0.0f, 0.0f};
  // For this normal (0, n.z, -n.y) is the zero vector, which cannot be normalised, so no basis can
  // be built from it.
  Call<Cdecl, uint32_t(uint32_t, uint32_t, float, int16_t, int16_t)>(0x3D26A, p.address, n.address, 4.0f, int16_t(0),
                                                                      int16_t(3));
  ASSERT_EQ(turns.size(), 2u);
  const float fixed[3][3] = {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}};
  expectRows(turns[0], fixed);
  EXPECT_EQ(normalised, 1);  // the fixed basis needs no normalising
}

TEST_F(RingsTest, RingsOutsideTheGridOrInAFullBlockAreRefused) {
  // The grid runs from -7680 up to, but not including, 7680 on both axes. The cases are one unit
  // below the lower edge, exactly on the upper edge, and beyond it on both axes.
  struct Case {
    float x, y;
  } outside[] = {{-7681.0f, 0.0f}, {0.0f, 7680.0f}, {8000.0f, 8000.0f}};
  for (const Case& k : outside) EXPECT_EQ(Add(k.x, k.y, 0.0f), 0u) << k.x << "," << k.y;
  // All these rings fall in one cell, whose block holds 31 entries; the next add, the 32nd, must
  // return 0.
  for (int i = 0; i < 31; ++i) ASSERT_NE(Add(5.0f, 5.0f, 0.0f), 0u) << i;
  EXPECT_EQ(Add(5.0f, 5.0f, 0.0f), 0u);
  // A refused ring registers no growth.
  Call<Cdecl, AddAtAngleSig>(kAddAtAngleAt, 5.0f, 5.0f, 0.0f, int16_t(0), 2.0f, int16_t(0), uint8_t(1), 1);
  EXPECT_EQ(growing(), 0);
}

TEST_F(RingsTest, TheSeventeenthGrowerGetsNoSlot) {
  // The x values run from 0 to 6600 and start again at 200 for i = 12 (7200 % 7000), so they stay
  // inside the grid. Steps of 600 are wider than a cell, so no cell gets more than two rings and a
  // full block cannot be the reason for a missing slot.
  for (int i = 0; i < 17; ++i)
    Call<Cdecl, AddAtAngleSig>(kAddAtAngleAt, float(600 * i % 7000), 0.0f, 0.0f, int16_t(0), 2.0f, int16_t(0),
                               uint8_t(1 + i % 2), 1);
  EXPECT_EQ(growing(), 16);
  // The seventeenth ring is still added and counted; it just does not grow.
  EXPECT_EQ(memory::Load32(0x2C0E70), 17u);
  // Slot 1 belongs to i = 1, which passed mode 1 + 1 % 2 = 2.
  EXPECT_EQ(memory::Load8(kGrowth + 20), 2);
  EXPECT_EQ(memory::LoadF32(kGrowth + 16), 2.0f);
}

TEST_F(RingsTest, StagesStopAtTwentyThree) {
  const uint32_t e = Add(0.0f, 0.0f, 0.0f, 21);
  // The steps go 21 to 22 and 22 to 23, each answering 1. The third call finds the last stage,
  // answers 0 and leaves the word at 23; an entry address of 0 also answers 0.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, e)), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, e)), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, e)), 0u);
  EXPECT_EQ(memory::Load16(e + 22), 23);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAdvanceAt, 0)), 0u);
}

// The drawing, with the graphics calls recorded: render states, the cull tests and the vertices.
class RingsDrawTest : public RingsTest {
 protected:
  // One vertex register write: the register number and the two or four floats sent to it.
  struct Vertex {
    uint32_t reg;
    std::vector<float> values;
  };
  void SetUp() override {
    RingsTest::SetUp();
    PlantU8(0x1DE2D5, 1);
    PlantF32(0x1B4A0C, 0.25f);   // corner scale
    PlantF32(0x1B4E84, 0.5f);    // colour scale
    PlantF32(0x1B4958, 0.25f);   // alpha scale
    PlantF32(0x1B7F50, 100.0f);  // cull margin
    PlantF32(0x1B7F00, 50.0f);   // cull height
    PlantF32(0x1B4A20, 0.5f);    // growth step of mode 2
    PlantF32(0x1B49C0, 0.25f);   // growth step otherwise
    Fake<Cdecl, int32_t()>(0x4617F, [this]() { return overlay; });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [this](uint32_t s, uint32_t v) { states.push_back({s, v}); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [](uint32_t, uint32_t, uint32_t) {});
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [this](uint32_t stage, uint32_t t, uint32_t p) {
      textures.push_back({stage, t, p});
    });
    Fake<Cdecl, void(uint32_t)>(0x1407A4, [this](uint32_t p) { programs.push_back(p); });
    Fake<Cdecl, void(uint32_t)>(0x14082E, [this](uint32_t m) { shaders.push_back(m); });
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        0x17D500, [this](uint32_t reg, uint32_t data) { constants.push_back({reg, data}); });
    // The item the lookup hands out. Only the words at +8 and +16 are filled, with values that can
    // be recognised later as the last two arguments of the texture call.
    item = Alloc(32);
    PlantU32(item + 8, 0x9100);
    PlantU32(item + 16, 0x9200);
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x52D38, [this](uint32_t self, uint32_t a, uint32_t b) {
      records.push_back(self);
      memory::Store32(self, 0xFFFFFFFFu);
      memory::Store32(self + 4, a);
      memory::Store32(self + 8, b);
      return self;
    });
    Fake<guest::Thiscall, uint32_t(uint32_t)>(0x539FA, [this](uint32_t self) {
      EXPECT_EQ(self, 0x2C0FF8u);
      return item;
    });
    // Copies the six floats during the call, since the box memory may be used again for the next
    // test, and leaves the verdict to the test's own cull function.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7685D, [this](uint32_t box, uint32_t mask) {
      std::vector<float> b(6);
      for (uint32_t k = 0; k < 6; ++k) b[k] = memory::LoadF32(box + 4 * k);
      boxes.push_back(b);
      masks.push_back(mask);
      return cull(b);
    });
    Fake<guest::Stdcall, void(uint32_t)>(0x17D170, [this](uint32_t primitive) {
      EXPECT_EQ(primitive, 8u);
      ++begins;
    });
    Fake<guest::Stdcall, void()>(0x17D1B0, [this]() { ++ends; });
    Fake<guest::Stdcall, void(uint32_t, float, float)>(0x17D0D0, [this](uint32_t reg, float a, float b) {
      vertices.push_back({reg, {a, b}});
    });
    Fake<guest::Stdcall, void(uint32_t, float, float, float, float)>(
        0x17D110, [this](uint32_t reg, float a, float b, float cc, float d) { vertices.push_back({reg, {a, b, cc, d}}); });
  }
  void Draw() { Call<Cdecl, void()>(0x3C5D2); }

  int32_t overlay = 0;
  uint32_t item = 0;
  int begins = 0, ends = 0;
  // The verdict 0x803F counts as fully inside, so by default nothing is split or dropped. A test
  // that wants splitting returns 0x8001 for partly visible and 0 for out of view.
  std::function<uint32_t(const std::vector<float>&)> cull = [](const std::vector<float>&) { return 0x803Fu; };
  std::vector<std::pair<uint32_t, uint32_t>> states, constants;
  std::vector<std::vector<uint32_t>> textures;
  std::vector<uint32_t> programs, shaders, records, masks;
  std::vector<std::vector<float>> boxes;
  std::vector<Vertex> vertices;
};

TEST_F(RingsDrawTest, NothingIsDrawnWhileHiddenOrWithoutRings) {
  Draw();  // no ring added since the reset
  Add(10.0f, -20.0f, 0.0f);
  // Now a ring exists, so only the cleared flag can keep this second draw from issuing anything.
  PlantU8(0x1DE2D5, 0);
  Draw();
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(begins, 0);
}

TEST_F(RingsDrawTest, SetsItsStatesAndTextureAndRestoresTheStates) {
  Add(10.0f, -20.0f, 0.0f);
  Draw();
  Draw();
  using Pair = std::pair<uint32_t, uint32_t>;
  // The last three pairs put back states 59, 64 and 149, which the draw had changed; 62, 63 and 74
  // are set and left as they are.
  const std::vector<Pair> once = {{64, 0}, {59, 1}, {62, 0x302}, {63, 0x303}, {74, 0x8006}, {149, 0x10},
                                  {59, 0}, {64, 1}, {149, 0}};
  std::vector<Pair> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(states, twice);
  EXPECT_EQ(programs, (std::vector<uint32_t>{5, 5}));
  EXPECT_EQ(shaders, (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(constants, (std::vector<Pair>{{97, 0x4466E8}, {97, 0x4466E8}}));
  // The item record is built once, at its own address; its texture and palette words go to stage 0.
  EXPECT_EQ(records, std::vector<uint32_t>{0x2C0FF8});
  ASSERT_FALSE(textures.empty());
  EXPECT_EQ(textures.back(), (std::vector<uint32_t>{0, 0x9100, 0x9200}));
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
}

TEST_F(RingsDrawTest, AnEntryIsAQuadOfItsScaledCornersWithItsStagesRectangle) {
  // The table is already built: its row for stage 21 is planted.
  PlantU8(0x2C1008, 2);
  // A row is 16 bytes: u0, v0, u1, v1. Stage 21 gets 0.1, 0.2, 0.3 and 0.4, so a swapped or
  // misplaced corner shows up.
  for (uint32_t k = 0; k < 4; ++k) PlantF32(0x2C0E78 + 16 * 21 + 4 * k, 0.1f * float(k + 1));
  Add(10.0f, -20.0f, -2.0f, 21);  // words: colour 0x30, 0x20, 0x10, alpha 128, P (40, -80, 4), U (4, 0, 0), V (0, 4, 0)
  Draw();
  // One colour write for the ring, then a texture and a position write for each of four corners: 1
  // + 4 x 2 = 9.
  ASSERT_EQ(vertices.size(), 9u);
  EXPECT_EQ(vertices[0].reg, 2u);
  // The colour words are halved (0x30 = 48 gives 24) and the alpha is quartered (128 gives 32).
  EXPECT_EQ(vertices[0].values, (std::vector<float>{24.0f, 16.0f, 8.0f, 32.0f}));
  const float u0 = 0.1f, v0 = 0.2f, u1 = 0.3f, v1 = 0.4f;
  // A quarter of the stored words gives P (10, -20, 1), U (1, 0, 0) and V (0, 1, 0). The corners
  // go round as P + U, P + V, P - U and P - V; z is 1 because the stored word is 4.
  const std::vector<std::vector<float>> expect = {{u0, v0}, {11.0f, -20.0f, 1.0f, 1.0f}, {u1, v0}, {10.0f, -19.0f, 1.0f, 1.0f},
                                                  {u1, v1}, {9.0f, -20.0f, 1.0f, 1.0f},  {u0, v1}, {10.0f, -21.0f, 1.0f, 1.0f}};
  for (size_t k = 0; k < expect.size(); ++k) {
    EXPECT_EQ(vertices[k + 1].reg, k % 2 == 0 ? 1u : 0u) << k;
    EXPECT_EQ(vertices[k + 1].values, expect[k]) << k;
  }
}

TEST_F(RingsDrawTest, TheFirstDrawGivesEveryStageItsOwnRectangle) {
  Add(10.0f, -20.0f, 0.0f);
  Draw();
  std::vector<std::vector<float>> rows;
  for (uint32_t stage = 0; stage < 24; ++stage) {
    std::vector<float> r(4);
    for (uint32_t k = 0; k < 4; ++k) r[k] = memory::LoadF32(0x2C0E78 + 16 * stage + 4 * k);
    // Every rectangle must lie within 0 to 1 and have a positive width and height.
    EXPECT_TRUE(r[0] >= 0.0f && r[0] < r[2] && r[2] <= 1.0f) << stage;
    EXPECT_TRUE(r[1] >= 0.0f && r[1] < r[3] && r[3] <= 1.0f) << stage;
    for (const auto& other : rows) EXPECT_NE(other, r) << stage;
    rows.push_back(r);
  }
  // Built once: a later draw keeps what the table holds.
  PlantF32(0x2C0E78, 0.75f);
  // If the table were built again, this draw would overwrite the planted 0.75.
  Draw();
  EXPECT_EQ(memory::LoadF32(0x2C0E78), 0.75f);
}

TEST_F(RingsDrawTest, AGridFullyInsideTheViewIsTestedOnce) {
  Add(10.0f, -20.0f, 0.0f);
  Add(-3000.0f, 4000.0f, 0.0f);
  Draw();
  ASSERT_EQ(boxes.size(), 1u);
  // Each axis's minimum and maximum side by side, as the box test reads them.
  EXPECT_EQ(boxes[0], (std::vector<float>{-7780.0f, 7780.0f, -7780.0f, 7780.0f, -50.0f, 50.0f}));
  EXPECT_EQ(masks[0], 0x8000u);
  // The two rings lie in different cells, and each cell's block has a begin of its own.
  EXPECT_EQ(begins, 2);
}

TEST_F(RingsDrawTest, OnlyVisibleQuartersAreSplitAndACellIsTestedWithItsBlocksHeights) {
  Add(10.0f, -20.0f, -2.0f);     // cell (15, 14): x 0..512, y -512..0
  Add(-3000.0f, 4000.0f, 0.0f);  // a cell far from the visible point
  // Accepts a box only if it holds the point (10, -20), and then as partly visible, which forces a
  // further split down to single cells.
  cull = [](const std::vector<float>& b) {
    return b[0] <= 10.0f && 10.0f <= b[1] && b[2] <= -20.0f && -20.0f <= b[3] ? 0x8001u : 0u;
  };
  Draw();
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(vertices.size(), 9u);
  // Rectangles of several cells are tested with the fixed heights, a cell with its block's z range;
  // the far ring's cell is never reached.
  std::vector<std::vector<float>> cells;
  for (size_t k = 0; k < boxes.size(); ++k)
    if (boxes[k][4] != -50.0f) cells.push_back(boxes[k]);
  // The cell's x and y sides are widened by 100, but its z range is not. The neighbouring cell at
  // x -512 to 0 would also hold the point once widened, yet it has no ring and must not appear.
  EXPECT_EQ(cells, (std::vector<std::vector<float>>{{-100.0f, 612.0f, -612.0f, 100.0f, -2.0f, 0.0f}}));
}

TEST_F(RingsDrawTest, GrowingRingsWidenTowardsTheirFullRadiusOutsideOverlays) {
  Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
    angles.push_back(a);
    return 0.6;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
    angles.push_back(-a);  // the sine's angles negated, to tell them apart
    return 0.8;
  });
  using AddSig = void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t);
  // Mode 2 takes the first slot and mode 1 the second. They share a full radius of 2, so only the
  // step sets them apart.
  Call<Cdecl, AddSig>(kAddAtAngleAt, 10.0f, 10.0f, 0.0f, int16_t(0x1234), 2.0f, int16_t(0), uint8_t(2), 1);
  Call<Cdecl, AddSig>(kAddAtAngleAt, 900.0f, 10.0f, 0.0f, int16_t(0x2345), 2.0f, int16_t(0), uint8_t(1), 1);
  // Each ring's axes are turned by its own angle, and lit at its own position.
  using Angles = std::set<int32_t>;
  // Compared as sets, so neither the order nor the number of angle calls matters, only which
  // angles were asked for.
  EXPECT_EQ(Angles(angles.begin(), angles.end()), (Angles{-0x2345, -0x1234, 0x1234, 0x2345}));
  EXPECT_EQ(lit, (std::vector<std::vector<float>>{{10.0f, 10.0f, 0.0f}, {900.0f, 10.0f, 0.0f}}));
  angles.clear();
  // These addresses lead to the first axis, not to the start of the entry, whose first words are
  // the colour.
  const uint32_t fast = memory::Load32(kGrowth + 4), slow = memory::Load32(kGrowth + 20 + 4);
  overlay = 1;
  Draw();
  EXPECT_EQ(memory::LoadF32(kGrowth + 12), 0.0f);
  EXPECT_TRUE(angles.empty()) << "no growth under an overlay";
  overlay = 0;
  Draw();
  // Each growing ring's axis is laid along its own angle.
  EXPECT_EQ(Angles(angles.begin(), angles.end()), (Angles{-0x2345, -0x1234, 0x1234, 0x2345}));
  // Radius 0.5 (mode 2) and 0.25: the axis words are trunc(cos x r x 4), trunc(sin x r x 4).
  EXPECT_EQ(memory::LoadF32(kGrowth + 12), 0.5f);
  EXPECT_EQ(memory::LoadF32(kGrowth + 20 + 12), 0.25f);
  // Radius 0.5 gives 0.6 x 0.5 x 4 = 1.2 and 0.8 x 0.5 x 4 = 1.6, both cut to 1. Radius 0.25 gives
  // 0.6 and 0.8, both cut to 0.
  EXPECT_EQ(int16_t(memory::Load16(fast)), 1);
  EXPECT_EQ(int16_t(memory::Load16(fast + 2)), 1);
  EXPECT_EQ(int16_t(memory::Load16(slow)), 0);
  EXPECT_EQ(int16_t(memory::Load16(slow + 2)), 0);
  // These make four growing draws in all, as the one under the overlay did not count: 4 x 0.5 = 2
  // for the fast ring, 4 x 0.25 = 1 for the slow one.
  for (int i = 0; i < 3; ++i) Draw();
  // At radius 2 the fast ring has reached its full size and leaves its slot; the slow one grows on.
  EXPECT_EQ(memory::Load32(kGrowth + 4), 0u);
  // At radius 2 the words are trunc(4.8) = 4 and trunc(6.4) = 6. The address taken earlier is
  // needed here, as the slot has already been cleared.
  EXPECT_EQ(int16_t(memory::Load16(fast)), 4);
  EXPECT_EQ(int16_t(memory::Load16(fast + 2)), 6);
  EXPECT_EQ(memory::Load32(kGrowth + 20 + 4), slow);
  EXPECT_EQ(memory::LoadF32(kGrowth + 20 + 12), 1.0f);
}

}  // namespace
}  // namespace mainloop
