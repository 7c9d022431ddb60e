/*
 * Runs the cloth's guest routines by address against small sheets whose results can be worked out
 * by hand. The fixture replaces the helpers for allocation, vectors and matrices with host
 * lambdas, so the arithmetic under a routine is visible here. A typical test builds a sheet
 * through the guest constructor, changes a few points or the root, calls one step of the
 * simulation and reads the points back from guest memory. Single steps come first in isolation;
 * the whole update, the draws and the loading screen's hook over the same sheet follow later.
 */
#include "title/main/cloth.h"

#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Matrix43;
using math::Vec3f;

// The calls below pair these addresses with a calling convention and signature written out by
// hand. A change to a routine's parameters has to be repeated there, as these numbers carry no
// type.
constexpr uint32_t kConstructAt = 0x1EDE1;
constexpr uint32_t kCreateAt = 0x1F081;
constexpr uint32_t kGetNodeMatrixAt = 0x1D4F1;
constexpr uint32_t kSetRootMatrixAt = 0x1D474;
constexpr uint32_t kEnableRootMatrixAt = 0x1D4AB;
constexpr uint32_t kPointInBoxAt = 0x1D589;
constexpr uint32_t kIntegrateAt = 0x1D8A9;
constexpr uint32_t kRelaxCellsAt = 0x1E67F;
constexpr uint32_t kCollideAt = 0x1E8D9;
// The same address fills slot 3 of the tables in cloth_slots.cpp, so a move has to be made in both
// places.
constexpr uint32_t kClothUpdateAt = 0x1EFA5;
constexpr uint32_t kSetVerticalSpacingAt = 0x1D78F;

using ConstructSig = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, float, float, float, float, uint32_t);

class ClothTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4788, 3.0f);
    PlantF32(0x1B4790, 0.25f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4A0C, 0.5f);
    PlantF32(0x1B4E0C, 16.0f);
    PlantF32(0x1B4E10, 127.0f);
    // Only the size matters here; the second argument is dropped.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t) { return Alloc(size); });
    // Records the block without releasing it, so a test can still read an object after its
    // destructor has run and can check the order of the frees.
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { freed.push_back(block); });
    Fake<Cdecl, double(uint32_t)>(0x112B8, [](uint32_t v) {
      const Vec3f p = memory::Ref<Vec3f>(v);
      return std::sqrt(double(p.x * p.x + p.y * p.y + p.z * p.z));
    });
    // Points are row vectors: each output component is a column of the matrix dotted with the
    // point, plus the translation in row 3. With translation (5, 0, 0) the point (1, 0, -10)
    // becomes (6, 0, -10).
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t m, uint32_t v) {
      const Vec3f p = memory::Ref<Vec3f>(v);
      const Matrix43 a = memory::Ref<Matrix43>(m);
      float r[3];
      for (int k = 0; k < 3; ++k) r[k] = p.x * a.m[0][k] + p.y * a.m[1][k] + p.z * a.m[2][k] + a.m[3][k];
      memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
      return out;
    });
    // Product for row vectors, applying a first and then b. Only row 3 picks up b's translation,
    // since the three axis rows are directions. Both inputs are copied before the write, so out
    // may be the same matrix as a or b.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [](uint32_t out, uint32_t a, uint32_t b) {
      const Matrix43 p = memory::Ref<Matrix43>(a), q = memory::Ref<Matrix43>(b);
      Matrix43 t{};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
          t.m[i][j] = p.m[i][0] * q.m[0][j] + p.m[i][1] * q.m[1][j] + p.m[i][2] * q.m[2][j] + (i == 3 ? q.m[3][j] : 0.0f);
      memory::Ref<Matrix43>(out) = t;
      return out;
    });
    // Inverts by transposing the 3x3 part and turning the negated translation through it, which
    // holds only for a rotation without scale. A root moved by (5, 0, 0) gives (-5, 0, 0), the
    // value the root motion test depends on.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x38972, [](uint32_t out, uint32_t m) {
      const Matrix43 a = memory::Ref<Matrix43>(m);
      Matrix43 o{};
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) o.m[r][k] = a.m[k][r];
      for (int k = 0; k < 3; ++k)
        o.m[3][k] = -(a.m[3][0] * o.m[0][k] + a.m[3][1] * o.m[1][k] + a.m[3][2] * o.m[2][k]);
      memory::Ref<Matrix43>(out) = o;
      return out;
    });
    // Cross product a x b; swapping the arguments flips the sign. The copies let r overlap an
    // input.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x16B25, [](uint32_t r, uint32_t a, uint32_t b) {
      const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
      memory::Ref<Vec3f>(r) = {p.y * q.z - q.y * p.z, p.z * q.x - q.z * p.x, p.x * q.y - p.y * q.x};
      return r;
    });
    Fake<Thiscall, double(uint32_t)>(0x1730D, [](uint32_t v) {
      const Vec3f p = memory::Ref<Vec3f>(v);
      return double(p.x * p.x + p.y * p.y + p.z * p.z);
    });
    // Normalises the vector in place and also writes it to result. A zero vector is left as zero,
    // which avoids a division by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t result) {
      Vec3f v = memory::Ref<Vec3f>(self);
      const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      if (n > 0.0f) v = {v.x / n, v.y / n, v.z / n};
      memory::Ref<Vec3f>(self) = memory::Ref<Vec3f>(result) = v;
      return result;
    });
    // Clears the 48 bytes of one Matrix43 and returns the block, as a constructor would.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, [](uint32_t block) {
      memory::FillGuest(block, 0, 48);
      return block;
    });
    Fake<Cdecl, double(double)>(0x162E8F, [](double v) { return std::fabs(v); });
  }

  uint32_t Vec(float x, float y, float z) {
    Ptr<Vec3f> v = New<Vec3f>();
    *v = {x, y, z};
    return v.address;
  }
  uint32_t Identity(float tx = 0.0f, float ty = 0.0f, float tz = 0.0f) {
    Ptr<Matrix43> m = New<Matrix43>();
    *m = Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {tx, ty, tz}}};
    return m.address;
  }
  // A sheet whose top row lies on x = 0, 1, 2, ... at height z.
  uint32_t Sheet(uint32_t columns, uint32_t rows, float horizontal, float vertical, float z = 0.0f, float pull = 0.0f) {
    // The block starts with a fill pattern instead of zeros, so a field the constructor forgets
    // shows up as garbage.
    const uint32_t self = AllocFilled(992);
    // The inner control points sit at one and two thirds of the span, which makes the cubic
    // advance evenly. Four columns give last = 3 and control points at x = 0, 1, 2, 3. At least
    // two columns are needed for the row to have any width.
    const float last = float(columns - 1);
    Call<Thiscall, ConstructSig>(kConstructAt, self, 0x1111u, 0x2222u, Identity(), Vec(0, 0, z), Vec(last / 3, 0, z),
                                 Vec(2 * last / 3, 0, z), Vec(last, 0, z), columns, rows, horizontal, vertical, pull,
                                 1.0f, Vec(0, 0, 0));
    return self;
  }
  // Points are stored row by row, so index is row * columns + column, and 48 is the size of a
  // ClothPoint. The index is not checked against the sheet. The reference points into guest memory
  // and shows later changes made by the routines.
  ClothPoint& PointOf(uint32_t self, uint32_t index) {
    return memory::Ref<ClothPoint>(memory::Ref<ClothModel>(self).points + 48 * index);
  }
  std::vector<uint32_t> freed;
};

TEST_F(ClothTest, ConstructionFillsEveryFieldFromItsArguments) {
  std::vector<uint32_t> iterated;
  // Stands in for the array construction helper. It notes its arguments and still runs the guest
  // constructor on each element, because the capsule checks below look at what that constructor
  // wrote.
  Fake<guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
      0x1480A, [&](uint32_t first, uint32_t size, int32_t count, uint32_t constructor) {
        iterated = {first, size, uint32_t(count), constructor};
        for (int32_t i = 0; i < count; ++i) Call<Thiscall, uint32_t(uint32_t)>(constructor, first + size * uint32_t(i));
      });
  const uint32_t self = AllocFilled(992);
  Ptr<Matrix43> root = New<Matrix43>();
  *root = Matrix43{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
  Call<Thiscall, ConstructSig>(kConstructAt, self, 0x1111u, 0x2222u, root.address, Vec(0, 1, 2), Vec(3, 4, 5),
                               Vec(6, 7, 8), Vec(9, 10, 11), 3u, 2u, 3.0f, 4.0f, 0.5f, 0.75f, Vec(-1, -2, -3));
  // Sixteen capsules of 48 bytes begin at offset 16, right after the table pointer and header.
  EXPECT_EQ(iterated, (std::vector<uint32_t>{self + 16, 48, 16, 0x1E64D}));
  const ClothModel& m = memory::Ref<ClothModel>(self);
  EXPECT_EQ(memory::Load32(self), kClothModelVtable);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t capsule = self + 16 + 48 * i;
    for (uint32_t at : {0u, 4u, 8u, 16u, 20u, 24u, 32u, 36u, 40u}) EXPECT_EQ(memory::Load32(capsule + at), 0u) << i << "+" << at;
    // Both radii and the unused word keep the fill pattern: the capsule constructor clears the
    // vectors only. An owner has to set the radii itself before the collision step reads them.
    for (uint32_t at : {12u, 28u, 44u}) EXPECT_EQ(memory::Load32(capsule + at), 0xCDCDCDCDu) << i << "+" << at;
  }
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(m.root.m[r][k], float(3 * r + k + 1));
      // The previous root starts equal to the root, so a new sheet has no root motion to carry
      // over.
      EXPECT_EQ(m.previousRoot.m[r][k], float(3 * r + k + 1));
    }
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(m.control[p].x, float(3 * p));
    EXPECT_EQ(m.control[p].y, float(3 * p + 1));
    EXPECT_EQ(m.control[p].z, float(3 * p + 2));
  }
  EXPECT_EQ(m.wind.x, -1.0f);
  EXPECT_EQ(m.wind.y, -2.0f);
  EXPECT_EQ(m.wind.z, -3.0f);
  EXPECT_EQ(m.model, 0x1111u);
  EXPECT_EQ(m.modelWord, 0x2222u);
  EXPECT_EQ(m.columns, 3u);
  EXPECT_EQ(m.rows, 2u);
  EXPECT_EQ(m.capsuleCount, 0u);
  EXPECT_EQ(m.restHorizontal, 3.0f);
  EXPECT_EQ(m.restVertical, 4.0f);
  // The diagonal is derived from the other two lengths: sqrt(3 * 3 + 4 * 4) = 5.
  EXPECT_EQ(m.restDiagonal, 5.0f);
  EXPECT_EQ(m.pull, 0.5f);
  EXPECT_EQ(m.velocity, 0.75f);
  EXPECT_EQ(m.constant984, 0.25f);
  EXPECT_EQ(m.rootEnable, 0u);
  EXPECT_NE(m.points, 0u);
}

TEST_F(ClothTest, TheColliderClearsItsWordsAndItsBoxMatrix) {
  std::vector<uint32_t> cleared;
  // Replaces the fixture's clearing routine with one that only records the block, which separates
  // what the constructor clears itself from what it delegates.
  Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, [&](uint32_t block) {
    cleared.push_back(block);
    return block;
  });
  const uint32_t r = AllocFilled(132);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1E07C, r)), r);
  // The first 84 bytes are 21 words cleared directly; the remaining 48 of the 132 are the matrix.
  for (uint32_t at = 0; at < 84; at += 4) EXPECT_EQ(memory::Load32(r + at), 0u) << "+" << at;
  EXPECT_EQ(cleared, std::vector<uint32_t>{r + 84});
  EXPECT_EQ(memory::Load32(r + 84), 0xCDCDCDCDu);  // the matrix is the clearing routine's to write
}

TEST_F(ClothTest, NodeMatricesRaiseTheCount) {
  const uint32_t self = Alloc(992);
  // The address is 16 + 48 * index past the sheet: 160 for index 3 and 64 for index 1.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kGetNodeMatrixAt, self, 3)), self + 160);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kGetNodeMatrixAt, self, 1)), self + 64);
  // The count becomes the highest index asked for plus one. Asking for 1 after 3 leaves it at 4.
  EXPECT_EQ(memory::Ref<ClothModel>(self).capsuleCount, 4u);
}

TEST_F(ClothTest, RowsHangBelowTheTopRow) {
  const uint32_t self = Sheet(4, 3, 1.0f, 10.0f);
  const ClothModel& m = memory::Ref<ClothModel>(self);
  EXPECT_EQ(memory::Load32(self), kClothModelVtable);
  // sqrt(1 * 1 + 10 * 10), from the horizontal and vertical lengths.
  EXPECT_EQ(m.restDiagonal, float(std::sqrt(101.0)));
  EXPECT_EQ(m.constant984, 0.25f);
  for (uint32_t col = 0; col < 4; ++col) {
    // The top row comes from the cubic, so its x allows for rounding; lower rows copy that x and
    // are compared exactly.
    EXPECT_NEAR(PointOf(self, col).position.x, float(col), 1e-5f);
    EXPECT_EQ(PointOf(self, 4 + col).position.z, -10.0f);
    EXPECT_EQ(PointOf(self, 8 + col).position.z, -20.0f);
    // Position and previous start equal, so the first integration finds no velocity.
    EXPECT_EQ(PointOf(self, 8 + col).previous.z, -20.0f);
    EXPECT_EQ(PointOf(self, 8 + col).position.x, PointOf(self, col).position.x);
  }
  Call<Thiscall, void(uint32_t, float)>(kSetVerticalSpacingAt, self, 4.0f);
  // Changing the vertical length has to refresh the diagonal as well: sqrt(1 + 16). A stale
  // diagonal would work against the new row spacing.
  EXPECT_EQ(m.restDiagonal, float(std::sqrt(17.0)));
}

TEST_F(ClothTest, CreateMakesTheDerivedObjectAndTheDestructorFrees) {
  // The created object is larger than the 992 bytes of ClothModel. The word just past the base is
  // planted with 7 to prove that Create clears it.
  const uint32_t self = AllocFilled(1008);
  PlantF32(self + 992, 7.0f);
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                           uint32_t, uint32_t, uint32_t, float, float, float, float, uint32_t)>(
      kCreateAt, self, 0u, 0u, Identity(), Vec(0, 0, 0), Vec(1, 0, 0), Vec(2, 0, 0), Vec(3, 0, 0), 4u, 2u, 1.0f,
      1.0f, 0.0f, 1.0f, Vec(0, 0, 0));
  EXPECT_EQ(r, self);
  EXPECT_EQ(memory::Load32(self), kClothModelCreatedVtable);
  EXPECT_EQ(memory::LoadF32(self + 992), 0.0f);
  // Read before the destructor runs, so the check does not depend on what the destructor leaves in
  // the field.
  const uint32_t points = memory::Ref<ClothModel>(self).points;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1D5DA, self, 1)), self);
  // The point array goes back first, then the object, which is freed because flag bit 0 is set.
  EXPECT_EQ(freed, (std::vector<uint32_t>{points, self}));
  // The destructor puts the base table back in place of the derived one, so the object ends as a
  // plain ClothModel.
  EXPECT_EQ(memory::Load32(self), kClothModelVtable);
}

TEST_F(ClothTest, SpringsAtRestLengthDoNotMove) {
  const uint32_t self = Sheet(2, 3, 1.0f, 10.0f);
  std::vector<Vec3f> before;
  for (uint32_t i = 0; i < 6; ++i) before.push_back(PointOf(self, i).position);
  // Each neighbour is exactly at its rest length here, so the correction is zero and the
  // comparison can be exact.
  Call<Thiscall, void(uint32_t)>(kRelaxCellsAt, self);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(PointOf(self, i).position.x, before[i].x) << i;
    EXPECT_EQ(PointOf(self, i).position.z, before[i].z) << i;
  }
  // A stretched vertical spring pulls its ends together.
  PointOf(self, 2).position.z = -12.0f;
  // Point 2 is row 1, column 0. It now hangs 12 below point 0, against a rest length of 10, and
  // only 8 above point 4.
  Call<Thiscall, void(uint32_t)>(kRelaxCellsAt, self);
  EXPECT_GT(PointOf(self, 2).position.z, -12.0f);
}

TEST_F(ClothTest, PointInBoxIncludesTheFaces) {
  // The second and third cases lie on a maximum face and on the minimum corner, so both limits are
  // inclusive. The last two fail on a single axis, which is enough to be outside.
  struct Case {
    Vec3f p;
    uint32_t in;
  } cases[] = {{{0, 0, 0}, 1}, {{1, 0.5f, 0.5f}, 1}, {{-1, -1, -1}, 1}, {{1.001f, 0, 0}, 0}, {{0, 0, -1.5f}, 0}};
  const uint32_t lo = Vec(-1, -1, -1), hi = Vec(1, 1, 1);
  for (const Case& k : cases)
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kPointInBoxAt, lo, hi, Vec(k.p.x, k.p.y, k.p.z))),
              k.in);
}

TEST_F(ClothTest, RootMotionCarriesPointsUnlessTheRootIsReset) {
  for (bool reset : {false, true}) {
    const uint32_t self = Sheet(4, 2, 1.0f, 10.0f);
    // Asking for a reset makes the next SetRootMatrix a jump instead of a motion. The request is
    // used up by that one call, as the flag check below shows.
    if (reset) Call<Thiscall, void(uint32_t)>(kEnableRootMatrixAt, self);
    Call<Thiscall, void(uint32_t, uint32_t)>(kSetRootMatrixAt, self, Identity(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(memory::Ref<ClothModel>(self).rootEnable, 0u);
    // c = 1: the points keep their world places, so they move back in the new root's space.
    Call<Thiscall, void(uint32_t, float, float, float)>(kIntegrateAt, self, 1.0f, 1.0f, 1.0f);
    // The root moved by +5 while the point stayed in the world, so its local x goes from 0 to -5.
    // After a reset both roots agree and nothing is carried.
    EXPECT_EQ(PointOf(self, 4).position.x, reset ? 0.0f : -5.0f) << reset;
    // Previous is carried along with position. Moving only one of them would turn the root's
    // motion into false velocity.
    EXPECT_EQ(PointOf(self, 4).previous.x, reset ? 0.0f : -5.0f) << reset;
    EXPECT_EQ(PointOf(self, 0).position.x, 0.0f);  // the top row is left alone
    // Integration takes the current root over as the previous one, ready for the next frame's
    // difference.
    EXPECT_EQ(memory::Ref<ClothModel>(self).previousRoot.m[3][0], 5.0f);
  }
  // c = 0: the points keep their local places plus the pull.
  const uint32_t self = Sheet(2, 2, 1.0f, 10.0f, 0.0f, -2.0f);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSetRootMatrixAt, self, Identity(5.0f, 0.0f, 0.0f));
  Call<Thiscall, void(uint32_t, float, float, float)>(kIntegrateAt, self, 0.5f, 1.0f, 0.0f);
  EXPECT_EQ(PointOf(self, 3).position.x, 1.0f);
  // The pull of -2 times the step of 0.5 adds -1 to the starting -10.
  EXPECT_EQ(PointOf(self, 3).position.z, -11.0f);
  // Previous takes the position from before the step, so the difference of 1 is the velocity the
  // next step sees.
  EXPECT_EQ(PointOf(self, 3).previous.z, -10.0f);
}

TEST_F(ClothTest, CapsulesPushPointsInsideAndLeaveTheSurface) {
  struct Case {
    float radius;
    // The capsule's axis passes 2 below the point at z = -10. Radius 2 leaves the point exactly on
    // the surface, unmoved. Radius 3 puts it 1 deep, and it rises by half of that, to -9.5.
    float z;
  } cases[] = {{2.0f, -10.0f}, {3.0f, -9.5f}};
  for (const Case& k : cases) {
    const uint32_t self = Sheet(2, 2, 1.0f, 10.0f);
    // Fetching the capsule through the guest routine also raises the capsule count to 1; writing
    // to the array directly would leave it at 0.
    const uint32_t capsule = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kGetNodeMatrixAt, self, 0);
    ClothCapsule& cap = memory::Ref<ClothCapsule>(capsule);
    cap.a = {0, -1, -12};
    cap.b = {0, 1, -12};
    cap.radiusA = cap.radiusB = k.radius;
    cap.push = {0, 0, 4};
    Call<Thiscall, void(uint32_t)>(kCollideAt, self);
    // The length of 4 is gone, so the push vector is normalised in place and its original length
    // cannot be read back.
    EXPECT_EQ(cap.push.z, 1.0f);
    EXPECT_EQ(PointOf(self, 2).position.z, k.z) << k.radius;
    // Previous follows by half of the move: from -10 to -9.75 when the position goes to -9.5. The
    // other half remains as velocity.
    EXPECT_EQ(PointOf(self, 2).previous.z, -10.0f + (k.z + 10.0f) * 0.5f) << k.radius;
    EXPECT_EQ(PointOf(self, 0).position.z, 0.0f);
  }
}

TEST_F(ClothTest, UpdateRunsTheHooksInOrder) {
  std::vector<int> hooks;
  // Two separate callback addresses, 4 bytes apart, so that the table entries lead into the
  // lambdas below.
  const uint32_t slot0 = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 3);
  const uint32_t slot2 = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 4);
  // The lambdas hold this by reference, and it is set only once Sheet returns. A hook called
  // during construction would compare with 0 and be recorded as -1.
  uint32_t self = 0;
  // Each hook is asked of the sheet itself; another object shows as -1.
  Fake<Thiscall, void(uint32_t)>(slot0, [&](uint32_t o) { hooks.push_back(o == self ? 0 : -1); });
  Fake<Thiscall, void(uint32_t)>(slot2, [&](uint32_t o) { hooks.push_back(o == self ? 2 : -1); });
  // Table entries are 4 bytes wide, so slot 2 is at +8. The entries belong to the shared
  // ClothModel table, not to this one sheet.
  PlantU32(kClothModelVtable, slot0);
  PlantU32(kClothModelVtable + 8, slot2);
  self = Sheet(4, 4, 1.0f, 1.0f);
  Call<Thiscall, void(uint32_t, float, float, float, uint32_t)>(kClothUpdateAt, self, 1.0f, 1.0f, 0.0f, 0u);
  // Slot 2 runs five times within one update and slot 0 once, at the end.
  EXPECT_EQ(hooks, (std::vector<int>{2, 2, 2, 2, 2, 0}));
  // The callee removes the stack arguments, so a wrong parameter count in the update or a hook
  // would leave the stack pointer off.
  EXPECT_EQ(c.esp, kStackTop);
  // The packed position is the position times the scale; a flat sheet's normal has no z.
  EXPECT_EQ(PointOf(self, 1).packedPosition[0], int16_t(PointOf(self, 1).position.x * 16.0f));
  // Point 5 is in row 1, column 1, away from the edges. The sheet lies in the x-z plane, so its
  // normal points along y.
  EXPECT_EQ(PointOf(self, 5).packedNormal[2], 0);
}

TEST_F(ClothTest, SetVectorsReplacesTheControlPointsAndBothDrawsUseTheRootMatrix) {
  const uint32_t self = Sheet(4, 2, 1.0f, 1.0f);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x1D4B6, self, Vec(1, 2, 3), Vec(4, 5, 6),
                                                                         Vec(7, 8, 9), Vec(10, 11, 12));
  const ClothModel& m = memory::Ref<ClothModel>(self);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(m.control[p].x, float(3 * p + 1));
    EXPECT_EQ(m.control[p].y, float(3 * p + 2));
    EXPECT_EQ(m.control[p].z, float(3 * p + 3));
  }
  struct Drawn {
    uint32_t model, word2;
    float x, y, z;
    uint32_t word, matrix, zero, low, high;
  };
  std::vector<Drawn> drawn;
  // The drawing routine's own contract: model, second word, position, the caller's word, matrix, pose, mask.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t word2, float x, float y, float z, uint32_t word, uint32_t matrix,
                   uint32_t zero, uint32_t low, uint32_t high) {
        drawn.push_back({model, word2, x, y, z, word, matrix, zero, low, high});
        return 0u;
      });
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x1D513, self, Vec(-1, -2, -3), 0xAAu, 0xBBu,
                                                                         0x17u);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1D54E, self, Vec(5, 6, 7), 0x29u);
  ASSERT_EQ(drawn.size(), 2u);
  for (const Drawn& d : drawn) {
    EXPECT_EQ(d.model, 0x1111u);
    EXPECT_EQ(d.word2, 0x2222u);
    // 784 is the offset of root, so the draw gets the live matrix inside the sheet and not a copy.
    EXPECT_EQ(d.matrix, self + 784);
    EXPECT_EQ(d.zero, 0u);
    EXPECT_EQ(d.low, 0xFFFFFFFFu);
    EXPECT_EQ(d.high, 0xFFFFFFFFu);
  }
  EXPECT_EQ(drawn[0].x, -1.0f);
  EXPECT_EQ(drawn[0].y, -2.0f);
  EXPECT_EQ(drawn[0].z, -3.0f);
  // The first draw passes on only its last word; 0xAA and 0xBB are dropped.
  EXPECT_EQ(drawn[0].word, 0x17u);
  EXPECT_EQ(drawn[1].x, 5.0f);
  EXPECT_EQ(drawn[1].y, 6.0f);
  EXPECT_EQ(drawn[1].z, 7.0f);
  EXPECT_EQ(drawn[1].word, 0x29u);
  EXPECT_EQ(c.esp, kStackTop);
}

// The loading screen's hook over its flag: the top row again along the control points, and the
// bottom row's two corners pinned the whole sheet's height below the outer control points.
TEST_F(ClothTest, TheLoadingHookRelaysTheTopRowAndPinsTheBottomCorners) {
  // Built at height 0 and then given control points at y = 2 and z = 5, so a top row the hook
  // failed to lay again would keep its old place.
  const uint32_t self = Sheet(4, 3, 1.0f, 10.0f);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x1D4B6, self, Vec(0, 2, 5), Vec(1, 2, 5),
                                                                         Vec(2, 2, 5), Vec(3, 2, 5));
  PointOf(self, 5).position.z = -7.0f;  // a middle point, to see it left alone
  PointOf(self, 9).position.x = 42.0f;
  Call<Thiscall, void(uint32_t)>(0x1F35F, self);
  for (uint32_t col = 0; col < 4; ++col) {
    EXPECT_NEAR(PointOf(self, col).position.x, float(col), 1e-5f) << col;
    EXPECT_FLOAT_EQ(PointOf(self, col).position.y, 2.0f) << col;  // the cubic's sum of four weights
    EXPECT_FLOAT_EQ(PointOf(self, col).position.z, 5.0f) << col;
    // Previous is set along with position, so the relaid row carries no velocity from the jump.
    EXPECT_EQ(PointOf(self, col).previous.y, PointOf(self, col).position.y) << col;
    EXPECT_EQ(PointOf(self, col).previous.z, PointOf(self, col).position.z) << col;
  }
  // Points 8 and 11 are the first and last columns of row 2, and take x from the outer control
  // points.
  for (uint32_t corner : {8u, 11u}) {
    EXPECT_EQ(PointOf(self, corner).position.x, corner == 8 ? 0.0f : 3.0f);
    EXPECT_EQ(PointOf(self, corner).position.y, 2.0f);
    // Three rows of length 10 put the corners at -25. The constructor would hang row 2 only two
    // lengths down, so the pinned corners sit one length lower.
    EXPECT_EQ(PointOf(self, corner).position.z, 5.0f - 30.0f);  // rows x the vertical length
    EXPECT_EQ(PointOf(self, corner).previous.z, 5.0f - 30.0f);
  }
  // The remaining points keep their values, planted or built, so the hook writes only the top row
  // and the two corners.
  EXPECT_EQ(PointOf(self, 5).position.z, -7.0f);
  EXPECT_EQ(PointOf(self, 9).position.x, 42.0f);
  EXPECT_EQ(PointOf(self, 10).position.z, -20.0f);
}

}  // namespace
}  // namespace mainloop
