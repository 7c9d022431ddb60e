/*
 * Checks the matrix routines by calling them through their bound guest addresses, with operands
 * placed in guest memory. The fixture plants the constants the routines read, and each test then
 * builds its operands, calls and compares the stored result. Exact comparisons are used where the
 * arithmetic is exact, and a tolerance where the real cosine and sine series comes in. Some tests
 * replace the cosine, sine or normalise entry with a fake, which makes the values exact and
 * records the calls. Several also check for writes past the matrix, for outputs that alias inputs,
 * and for a stack pointer back at its start.
 */
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "title/math/matrix.h"
#include "title/math/test_math.h"
#include "title/math/vector.h"

namespace math {
namespace {

// These repeat the addresses bound with GUEST_ROUTINE in matrices.cpp and must change with them;
// the tests reach the routines by number, not by name.
constexpr uint32_t kM44InvertAt = 0x376F9;
constexpr uint32_t kM43InvertAt = 0x378C0;
constexpr uint32_t kInvertRigidAt = 0x38972;
constexpr uint32_t kSetTransformAt = 0x38E4F;
constexpr uint32_t kM33MultiplyAt = 0x37F36;
constexpr uint32_t kM43MultiplyAt = 0x382AE;
constexpr uint32_t kMultiply43By44At = 0x381EE;
constexpr uint32_t kMultiplyFullAt = 0x37FB3;
constexpr uint32_t kTransposeAt = 0x38A1E;
constexpr uint32_t kToQuaternionAt = 0x3794F;
constexpr uint32_t kQuaternionTo33At = 0x37B18;
constexpr uint32_t kTransformPoint44At = 0x37190;
constexpr uint32_t kTransformPointAt = 0x37252;
constexpr uint32_t kRotateAboutAxisAt = 0x3836A;
constexpr uint32_t kPostRotateAt = 0x385A1;
constexpr uint32_t kM33RotationZAt = 0x37578;
constexpr uint32_t kM43RotationZAt = 0x375C3;
constexpr uint32_t kM33AxisAngleAt = 0x387DA;
constexpr uint32_t kFromDirectionAt = 0x38CF2;
// This address is called by SetFromDirection rather than tested itself; it is here so that a fake
// can take its place.
constexpr uint32_t kVec3fNormalizeAt = 0x1732C;
constexpr uint32_t kM33SetIdentityAt = 0x36CC4;
constexpr uint32_t kM44SetIdentityAt = 0x36D4B;
constexpr uint32_t kSetTranslationAt = 0x3769C;
constexpr uint32_t kSetAxesAndTranslationAt = 0x36E37;
constexpr uint32_t kSetRotationZScaleAt = 0x3762E;
constexpr uint32_t kQuaternionTo43At = 0x37C5F;
constexpr uint32_t kScaleRowsAt = 0x37103;
constexpr uint32_t kScale3x3At = 0x36F2B;
constexpr uint32_t kM44TranslateLocalAt = 0x36FB2;
constexpr uint32_t kM43TranslateLocalAt = 0x36E94;
constexpr uint32_t kTransformVectorAt = 0x372FB;
constexpr uint32_t kMultiplyRotationAt = 0x38167;
// The entries behind each angle lookup, named here for the test that fakes them.
constexpr uint32_t kCosAngle16At = 0x3748B;
constexpr uint32_t kSinAngle16At = 0x37520;

using Rows44 = std::array<std::array<float, 4>, 4>;

// Supplies planted constants and helpers that move 4x4 matrices between host arrays and guest
// memory.
class MatricesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The routines load their constants from guest memory, so these must be planted before the
    // first call. The tiny threshold decides when a pivot is refused; a small threshold of 0 sends
    // a positive trace to the first quaternion branch.
    testing_math::PlantMathConstants(*this);
    PlantF32(kTinyThreshold.kAddress, 1e-6f);
    PlantF32(kSmallThreshold.kAddress, 0.0f);
  }
  // Returns a guest address, the form in which the routines take a matrix.
  uint32_t M44(const Rows44& rows) {
    Ptr<Matrix44> m = New<Matrix44>();
    std::memcpy(m->m, rows.data(), 64);
    return m.address;
  }
  // Returns a copy, so a later call that writes to the same address does not change it, and
  // EXPECT_EQ can compare all 16 values at once.
  Rows44 Read44(uint32_t a) {
    Rows44 r;
    std::memcpy(r.data(), memory::Ref<Matrix44>(a).m, 64);
    return r;
  }
  void Invert44(uint32_t out, uint32_t src) { Call<guest::Cdecl, void(uint32_t, uint32_t)>(kM44InvertAt, out, src); }
};

// Covers the trivial inverse, plain scaling, a column swap and a refused pivot. The values are
// powers of two or 0 and 1, so the reciprocals are exact and equality can be asked for.
TEST_F(MatricesTest, GeneralInverse) {
  const Rows44 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  struct Case {
    Rows44 in, out;
  } cases[] = {
      {identity, identity},
      {{{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 1}}},
       {{{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {0, 0, 0, 1}}}},
      // The pivot is found at a[0][1]; the inverse of the row swap is its transpose.
      {{{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
       {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
      // Row 0 zero: the first pivot is too small.
      {{{{0, 0, 0, 0}, {1, 2, 0, 0}, {0, 0, 1, 0}, {3, 0, 0, 1}}}, identity},
  };
  for (const Case& k : cases) {
    uint32_t src = M44(k.in), out = M44({});
    // First into a separate matrix, which leaves src intact for the second call, where source and
    // output are the same.
    Invert44(out, src);
    EXPECT_EQ(Read44(out), k.out);
    Invert44(src, src);  // out may be src
    EXPECT_EQ(Read44(src), k.out);
  }
  // A stack pointer back at the top shows that the calls left nothing behind on the guest stack.
  EXPECT_EQ(c.esp, kStackTop);
}

// A pure translation of 5 along x must come back as -5 with unit axes; then a singular matrix must
// give the fallback.
TEST_F(MatricesTest, InverseOfAMatrix43) {
  Ptr<Matrix43> m = New<Matrix43>(), out = New<Matrix43>();
  *m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}}};
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kM43InvertAt, out.address, m.address);
  EXPECT_EQ(out->m[3][0], -5.0f);
  EXPECT_EQ(out->m[0][0], 1.0f);
  *m = {{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}, {5, 6, 7}}};  // singular
  // Row 1 is twice row 0, so eliminating with the first pivot, 3, leaves row 1 all zero and the
  // second pivot is refused. Reusing out matters: the -5 from the first call must be replaced by
  // 0.
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kM43InvertAt, out.address, m.address);
  const Matrix43 expected = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
  // A byte comparison also tells -0 from +0, which EXPECT_EQ on floats would not.
  EXPECT_EQ(std::memcmp(&*out, &expected, 48), 0);
}

TEST_F(MatricesTest, RigidInverseOfARotationAboutZ) {
  Ptr<Matrix43> m = New<Matrix43>(), out = New<Matrix43>();
  // The matrix comes from the routine under its own address, so its elements are those of the real
  // series and are near, not equal to, 0 and 1.
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(kM43RotationZAt, m.address, 1.0f, 2.0f,
                                                                      3.0f, 0x4000);
  // A quarter turn: rows (0, 1, 0), (-1, 0, 0) up to the series.
  EXPECT_NEAR(m->m[0][1], 1.0f, 1e-6);
  EXPECT_NEAR(m->m[1][0], -1.0f, 1e-6);
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kInvertRigidAt, out.address, m.address);
  // The axes are copied, not computed, so the transposed elements must match exactly even though
  // their values are approximate.
  EXPECT_EQ(out->m[1][0], m->m[0][1]);
  EXPECT_EQ(out->m[0][1], m->m[1][0]);
  // -(1, 2, 3) turned by the transposed axes.
  EXPECT_NEAR(out->m[3][0], -2.0f, 1e-5);
  EXPECT_NEAR(out->m[3][1], 1.0f, 1e-5);
  EXPECT_NEAR(out->m[3][2], -3.0f, 1e-5);
}

TEST_F(MatricesTest, SetTransformWithZeroAnglesIsAQuarterTurnNotTheIdentity) {
  Ptr<Matrix43> m = New<Matrix43>();
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, int32_t, float)>(
      kSetTransformAt, m.address, 7.0f, 8.0f, 9.0f, 0, 0, 0, 2.0f);
  // The added quarter turn makes the axes (0, 1, 0), (-1, 0, 0), (0, 0, 1), and the scale doubles
  // them. The translation is not scaled.
  const float expected[4][3] = {{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {7, 8, 9}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->m[r][k], expected[r][k], 1e-5) << r << "," << k;
  EXPECT_NE(m->m[0][0], 0.0f);  // sin(0) from the series is not exactly 0
}

// The turns in their order (z plus a quarter turn, then y, then x), each from the cosine and sine
// of its own angle, and the scale after them; the translation is not turned.
TEST_F(MatricesTest, SetTransformTurnsAboutZThenYThenXAndScalesTheAxes) {
  struct Turn {
    int32_t angle;
    double c, s;
  };
  // The z entry is 0x5000 because 0x1000 has 0x4000 added before the lookup. The y turn has a sine
  // of -1 and the others +1, so turning the wrong way about an axis shows in the result.
  const Turn turns[] = {{0x5000, 0.0, 1.0}, {0x2000, 0.0, -1.0}, {0x3000, 0.0, 1.0}};
  std::vector<std::pair<char, int32_t>> asked;
  // An angle not in the table gives NaN, which compares unequal to everything, so a wrong angle
  // cannot pass the final check by chance.
  auto lookup = [&turns](int32_t angle, bool sine) {
    for (const Turn& t : turns)
      if (t.angle == angle) return sine ? t.s : t.c;
    return std::nan("");
  };
  // The fake records the request before answering, so the order of lookups can be checked as well
  // as the values.
  Fake<guest::Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    asked.emplace_back('c', a);
    return lookup(a, false);
  });
  Fake<guest::Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    asked.emplace_back('s', a);
    return lookup(a, true);
  });
  Ptr<Matrix43> m = New<Matrix43>();
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, int32_t, float)>(
      kSetTransformAt, m.address, 7.0f, 8.0f, 9.0f, 0x1000, 0x2000, 0x3000, 2.0f);
  // One cosine and one sine for each angle, in the order z, y, x; a repeated or missing lookup
  // would fail too.
  const std::vector<std::pair<char, int32_t>> order = {{'c', 0x5000}, {'s', 0x5000}, {'c', 0x2000},
                                                       {'s', 0x2000}, {'c', 0x3000}, {'s', 0x3000}};
  EXPECT_EQ(asked, order);
  // About z: rows 0, 1 become (0, 1, 0), (-1, 0, 0); about y by a sine of -1: rows 0, 2 become
  // (0, 0, 1), (0, -1, 0); about x: rows 1, 2 become (0, -1, 0), (1, 0, 0); then twice each.
  const float expected[4][3] = {{0, 0, 2}, {0, -2, 0}, {2, 0, 0}, {7, 8, 9}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m->m[r][k], expected[r][k]) << r << "," << k;
}

// Each product here writes over one of its own inputs, which goes wrong if a routine stores
// elements before it has read everything.
TEST_F(MatricesTest, ProductsAllowOutToAliasAnInput) {
  Ptr<Matrix33> a = New<Matrix33>(), b = New<Matrix33>();
  *a = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  *b = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kM33MultiplyAt, a.address, a.address, b.address);
  // Row 0 is 1·(0, 1, 0) + 2·(1, 0, 0) + 3·(0, 0, 2) = (2, 1, 6).
  const Matrix33 ab = {{{2, 1, 6}, {5, 4, 12}, {8, 7, 18}}};
  EXPECT_EQ(std::memcmp(&*a, &ab, 36), 0);
  // This transposes the product left by the call above, so element [0][1] is the old [1][0], 5,
  // and [2][0] is the old [0][2], 6.
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kTransposeAt, a.address, a.address);
  EXPECT_EQ(a->m[0][1], 5.0f);
  EXPECT_EQ(a->m[2][0], 6.0f);

  // Matrix43: the translation goes through b as a point.
  Ptr<Matrix43> p = New<Matrix43>(), q = New<Matrix43>();
  *p = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}};
  *q = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}}};
  // Here the output is the second operand. The point (1, 2, 3) is turned to (-2, 1, 3) and moved
  // by (10, 20, 30), giving (8, 21, 33).
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kM43MultiplyAt, q.address, p.address, q.address);
  EXPECT_EQ(q->m[3][0], 8.0f);
  EXPECT_EQ(q->m[3][1], 21.0f);
  EXPECT_EQ(q->m[3][2], 33.0f);

  // Multiply43By44 reads 48 bytes of its first operand: what follows them does not count.
  uint32_t block = Alloc(64);
  const Matrix43 a43 = {{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 5, 6}}};
  std::memcpy(memory::Host(block), &a43, 48);
  // NaN spreads through any sum it enters, so a read of the 16 bytes behind the 4x3 matrix would
  // show in the result.
  for (uint32_t at = 48; at < 64; at += 4) PlantF32(block + at, NAN);
  uint32_t b44 = M44({{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kMultiply43By44At, b44, block, b44);
  // Column 3 of the last row is 4·1 + 1 = 5: the translation's x passes through b's column 3, and
  // the implied 1 adds b's own corner.
  EXPECT_EQ(Read44(b44), (Rows44{{{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {4, 5, 6, 5}}}));

  uint32_t f = M44({{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 1, 1, 1}}});
  // One address serves as both inputs and the output. Row 3 becomes (2 + 1, 2 + 1, 2 + 1, 1).
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kMultiplyFullAt, f, f, f);
  EXPECT_EQ(Read44(f), (Rows44{{{4, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 4, 0}, {3, 3, 3, 1}}}));
}

TEST_F(MatricesTest, TransformsAndTheWOfTransformPoint44) {
  Ptr<Matrix43> m = New<Matrix43>();
  *m = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}}};
  Ptr<Vec3f> v = New<Vec3f>();
  *v = {1, 2, 3};
  // The vector is overwritten in place, so y comes out right only if the old x was kept: 1·1 + 20
  // = 21.
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kTransformPointAt, v.address, m.address, v.address);
  EXPECT_EQ(v->x, 8.0f);
  EXPECT_EQ(v->y, 21.0f);
  uint32_t p = M44({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 5, 2}}});
  *v = {1, 2, 3};
  // With z = 3, w is 3·1 + 2 = 5 and the new z is 3·1 + 5 = 8. The output overwrites the input
  // point, and w must still come from the old z.
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t, uint32_t)>(kTransformPoint44At, v.address, p, v.address)),
            5.0);
  EXPECT_EQ(v->z, 8.0f);
  // The double comes back through the x87 stack, so its top must be level again once the call has
  // taken the result.
  EXPECT_EQ(c.fpuTop, 0u);
}

TEST_F(MatricesTest, QuaternionConversions) {
  Ptr<Matrix33> m = New<Matrix33>();
  Ptr<Quaternion> q = New<Quaternion>();
  *m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The trace is 3, above the planted threshold of 0, so the first branch runs with s = 2 and w =
  // 0.5·2 = 1.
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kToQuaternionAt, q.address, m.address);
  EXPECT_EQ(q->w, 1.0f);
  EXPECT_EQ(q->x, 0.0f);
  *m = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};  // half turn about x: the second branch, i = 0
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kToQuaternionAt, q.address, m.address);
  EXPECT_EQ(q->x, 1.0f);
  EXPECT_EQ(q->y, 0.0f);
  EXPECT_EQ(q->w, 0.0f);

  // Both lengths must give the same matrix, since the conversion divides by |q|^2. The x, y and z
  // products are zero, so the result is the identity to the byte.
  for (float w : {1.0f, 2.0f}) {
    *q = {0, 0, 0, w};
    Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kQuaternionTo33At, m.address, q.address);
    const Matrix33 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(std::memcmp(&*m, &identity, 36), 0) << w;
  }
}

// Tests the two in-place turns side by side on a matrix whose twelve values all differ, so a wrong
// row, column or sign shows up.
TEST_F(MatricesTest, AxisRotationsOfAnExistingMatrix) {
  Ptr<Matrix43> m = New<Matrix43>();
  const Matrix43 start = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
  for (uint32_t at : {kRotateAboutAxisAt, kPostRotateAt}) {
    *m = start;
    // Axis 3 is out of range, and the angle is not zero, so a turn made by mistake would alter the
    // matrix.
    Call<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(at, m.address, 3, 0x1000);
    EXPECT_EQ(std::memcmp(&*m, &start, 48), 0);
  }
  // A quarter turn (c = 0, s = 1 up to the series) about each axis, every element: R m turns
  // rows, m R turns the columns of each row; neither turns the translation.
  struct Case {
    uint32_t at;
    int32_t axis;
    float rows[3][3];
  } cases[] = {
      {kRotateAboutAxisAt, 0, {{1, 2, 3}, {7, 8, 9}, {-4, -5, -6}}},
      {kRotateAboutAxisAt, 1, {{-7, -8, -9}, {4, 5, 6}, {1, 2, 3}}},
      {kRotateAboutAxisAt, 2, {{4, 5, 6}, {-1, -2, -3}, {7, 8, 9}}},
      {kPostRotateAt, 0, {{1, -3, 2}, {4, -6, 5}, {7, -9, 8}}},
      {kPostRotateAt, 1, {{3, 2, -1}, {6, 5, -4}, {9, 8, -7}}},
      {kPostRotateAt, 2, {{-2, 1, 3}, {-5, 4, 6}, {-8, 7, 9}}},
  };
  for (const Case& k : cases) {
    *m = start;
    // The routines return the address of the matrix they changed, which callers may rely on.
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(k.at, m.address, k.axis, 0x4000)),
              m.address);
    // The error in the series is multiplied by elements as large as 9, hence a wider tolerance
    // than for the unit matrices above.
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(m->m[r][j], k.rows[r][j], 1e-4) << std::hex << k.at << " axis " << k.axis << " " << r << j;
    // The translation is compared exactly, because neither routine should touch it.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m->m[3][j], start.m[3][j]);
  }
}

TEST_F(MatricesTest, AxisAngleAboutZIsTheTransposeOfRotationZ) {
  Ptr<Matrix33> a = New<Matrix33>(), b = New<Matrix33>();
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(kM33AxisAngleAt, a.address, 0.0f, 0.0f, 1.0f,
                                                                      0x1555);
  Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kM33RotationZAt, b.address, 0x1555);
  // Exact equality works for this angle, about 30 degrees: its cosine lies between 0.5 and 1, so 1
  // - c is exact in float and subtracting it from 1 gives c back. An angle with a smaller cosine
  // could differ in the last bit.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a->m[r][k], b->m[k][r]) << r << "," << k;
}

TEST_F(MatricesTest, FrameFromADirectionNormalisesInTheArgumentSlots) {
  std::vector<uint32_t> normalised;
  // The fake writes through both addresses it is given, self and result, and records self so that
  // the test can see where the vector lay.
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVec3fNormalizeAt, [&](uint32_t self, uint32_t result) {
    normalised.push_back(self);
    Vec3f v = memory::Ref<Vec3f>(self);
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = {v.x / n, v.y / n, v.z / n};
    memory::Ref<Vec3f>(self) = v;
    memory::Ref<Vec3f>(result) = v;
    return result;
  });
  Ptr<Matrix43> m = New<Matrix43>();
  // The direction (0, 5, 0) normalises to (0, 1, 0), the side vector is then (1, 0, 0) and up is
  // (0, 0, 1), so the scale of 2 gives a plain diagonal.
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      kFromDirectionAt, m.address, 1.0f, 2.0f, 3.0f, 0.0f, 5.0f, 0.0f, 2.0f);
  // Two calls are expected, the direction first and the side vector second; ASSERT stops here if
  // not, before the vector is indexed.
  ASSERT_EQ(normalised.size(), 2u);
  // Eight argument words take 32 bytes below the stack top, and the direction follows out, px, py
  // and pz, 16 bytes in.
  EXPECT_EQ(normalised[0], kStackTop - 32 + 16);  // the direction's own argument words
  const float expected[4][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 2, 3}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m->m[r][k], expected[r][k]) << r << "," << k;
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace math

namespace math {
namespace {

// Clear zeroes exactly the nine floats and hands the matrix back.
TEST_F(MatricesTest, ClearZeroesTheNineFloatsOnly) {
  // 44 bytes are one guard word, the 36 of the matrix and another guard word; the two guards must
  // keep their 0x5A bytes.
  const uint32_t block = Alloc(44);
  memory::FillGuest(block, 0x5A, 44);
  const uint32_t m = block + 4;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(0x112A4, m)), m);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(memory::Load32(m + 4 * i), 0u) << i;
  EXPECT_EQ(memory::Load32(block), 0x5A5A5A5Au);
  EXPECT_EQ(memory::Load32(m + 36), 0x5A5A5A5Au);
}

// The builders store every element of their matrix: none of the marker bytes below survives.
TEST_F(MatricesTest, BuildersStoreEveryElementOverMarkerBytes) {
  // The block starts as marker bytes, not zeros, so an element the builder forgets to clear cannot
  // pass as 0.
  const uint32_t m33 = AllocFilled(sizeof(Matrix33));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kM33SetIdentityAt, m33)), m33);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(memory::Ref<Matrix33>(m33).m[r][k], r == k ? 1.0f : 0.0f) << r << k;
  const uint32_t m44 = AllocFilled(sizeof(Matrix44));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kM44SetIdentityAt, m44)), m44);
  EXPECT_EQ(Read44(m44), (Rows44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}));

  const uint32_t t = AllocFilled(sizeof(Matrix43));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, float, float, float)>(kSetTranslationAt, t, 1.5f, -2.5f, 3.5f)), t);
  const Matrix43 moved = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5f, -2.5f, 3.5f}}};
  EXPECT_EQ(std::memcmp(memory::Host(t), &moved, 48), 0);

  // Rows 0..2 from a 3x3 source, whatever lies behind its 36 bytes.
  const uint32_t src = AllocFilled(sizeof(Matrix43));
  memory::Ref<Matrix33>(src) = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  const uint32_t a = AllocFilled(sizeof(Matrix43));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, float, float)>(kSetAxesAndTranslationAt, a, src,
                                                                                   10.0f, 20.0f, 30.0f)),
            a);
  const Matrix43 placed = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 20, 30}}};
  EXPECT_EQ(std::memcmp(memory::Host(a), &placed, 48), 0);
}

TEST_F(MatricesTest, RotationZScaleScalesTheTurnAndTheZAxis) {
  std::vector<std::pair<char, int32_t>> asked;
  // The fakes return doubles that are not exact in float, and a negative sine, so both the product
  // and the sign of -sk are tested.
  Fake<guest::Cdecl, double(int32_t)>(kCosAngle16At, [&](int32_t a) {
    asked.emplace_back('c', a);
    return 0.6;
  });
  Fake<guest::Cdecl, double(int32_t)>(kSinAngle16At, [&](int32_t a) {
    asked.emplace_back('s', a);
    return -0.8;
  });
  const uint32_t m = AllocFilled(sizeof(Matrix43));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(kSetRotationZScaleAt, m, 4.0f,
                                                                                        5.0f, 6.0f, 0x2345, 2.5f)),
            m);
  EXPECT_EQ(asked, (std::vector<std::pair<char, int32_t>>{{'c', 0x2345}, {'s', 0x2345}}));
  // The product is taken in double and rounded once, as the routine does: ck is 1.5 and sk is -2,
  // so row 1 starts with +2.
  const float ck = float(0.6 * 2.5), sk = float(-0.8 * 2.5);
  const Matrix43 expected = {{{ck, sk, 0}, {-sk, ck, 0}, {0, 0, 2.5f}, {4, 5, 6}}};
  // The loop covers the zeros too, which must replace the marker bytes the block began with.
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(memory::Ref<Matrix43>(m).m[r][k], expected.m[r][k]) << r << k;
  EXPECT_EQ(c.esp, kStackTop);
}

// A quaternion that is neither unit nor about one axis: each of the nine rows' terms, and a zero
// translation over marker bytes.
TEST_F(MatricesTest, QuaternionToMatrix43TakesEveryTermAndClearsTheTranslation) {
  Ptr<Quaternion> q = New<Quaternion>();
  // |q|^2 is 17.0625, and the products xy, xz, yz, wx, wy and wz are all different and not zero,
  // so a swapped term or a wrong sign changes an element.
  const float x = 0.5f, y = -1.5f, z = 2.0f, w = 3.25f;
  *q = {x, y, z, w};
  const uint32_t out = AllocFilled(sizeof(Matrix43));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kQuaternionTo43At, out, q.address)), out);
  // The expected values are worked out here on their own from the same formula, with 2 as a
  // literal rather than the planted constant.
  const float k = 2.0f / (w * w + (z * z + (y * y + x * x)));
  const float xs = x * k, ys = y * k, zs = z * k;
  const float xx = x * xs, yy = y * ys, zz = z * zs, xy = x * ys, xz = x * zs, yz = y * zs;
  const float wx = w * xs, wy = w * ys, wz = w * zs;
  const float expected[4][3] = {{1.0f - (yy + zz), xy + wz, xz - wy},
                                {xy - wz, 1.0f - (xx + zz), yz + wx},
                                {xz + wy, yz - wx, 1.0f - (xx + yy)},
                                {0, 0, 0}};
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 3; ++col)
      EXPECT_NEAR(memory::Ref<Matrix43>(out).m[r][col], expected[r][col], 1e-6f) << r << col;
}

TEST_F(MatricesTest, ScalingAndLocalMovesInPlace) {
  Ptr<Matrix33> m = New<Matrix33>();
  *m = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  // The three factors differ, and one is negative, so scaling columns in place of rows would give
  // another matrix.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, float, float, float)>(kScaleRowsAt, m.address, 2.0f, -1.0f, 0.5f)),
            m.address);
  const Matrix33 rows = {{{2, 4, 6}, {-4, -5, -6}, {3.5f, 4, 4.5f}}};
  EXPECT_EQ(std::memcmp(&*m, &rows, 36), 0);

  // Scale3x3 leaves column 3 and row 3 of a 4x4 as they are.
  uint32_t s = M44({{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}});
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, float)>(kScale3x3At, s, 3.0f)), s);
  EXPECT_EQ(Read44(s), (Rows44{{{3, 6, 9, 4}, {15, 18, 21, 8}, {27, 30, 33, 12}, {13, 14, 15, 16}}}));

  // A 4x3 moves its translation along its axes and writes nothing past its 48 bytes.
  const uint32_t m43 = AllocFilled(52);
  const Matrix43 start43 = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 20, 30}}};
  std::memcpy(memory::Host(m43), &start43, 48);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, float, float, float)>(kM43TranslateLocalAt, m43, 2.0f, -1.0f, 1.0f)),
            m43);
  // 2·(1, 2, 3) - (4, 5, 6) + (7, 8, 9) = (5, 7, 9)
  EXPECT_EQ(memory::LoadF32(m43 + 36), 15.0f);
  EXPECT_EQ(memory::LoadF32(m43 + 40), 27.0f);
  EXPECT_EQ(memory::LoadF32(m43 + 44), 39.0f);
  EXPECT_EQ(memory::Load32(m43 + 48), 0xCDCDCDCDu);

  // Row 3 moves along the rows, in all four columns.
  uint32_t t = M44({{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}});
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, float, float, float)>(kM44TranslateLocalAt, t, 1.0f, 2.0f, -1.0f)),
            t);
  // 1·row0 + 2·row1 - row2 = (2, 4, 6, 8)
  EXPECT_EQ(Read44(t), (Rows44{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {15, 18, 21, 24}}}));
}

TEST_F(MatricesTest, TransformVectorUsesTheRowsAndNoTranslation) {
  Ptr<Matrix43> m = New<Matrix43>();
  *m = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {100, 200, 300}}};
  Ptr<Vec3f> v = New<Vec3f>();
  *v = {1, -2, 3};
  // The routine is handed a Matrix43 but reads its first three rows. The large translation would
  // stand out at once if it were added.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kTransformVectorAt, v.address, m.address,
                                                                        v.address)),
            v.address);
  // 1·(1, 2, 3) - 2·(4, 5, 6) + 3·(7, 8, 10)
  EXPECT_EQ(v->x, 14.0f);
  EXPECT_EQ(v->y, 16.0f);
  EXPECT_EQ(v->z, 21.0f);
}

TEST_F(MatricesTest, MultiplyRotationKeepsTheSecondTranslation) {
  Ptr<Matrix43> a = New<Matrix43>(), b = New<Matrix43>();
  *a = {{{1, 2, 0}, {0, 1, 3}, {2, 0, 1}, {7, 8, 9}}};
  *b = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}, {10, 20, 30}}};
  // A separate output filled with markers comes first, so a and b are still intact for the aliased
  // call further down.
  const uint32_t out = AllocFilled(sizeof(Matrix43));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kMultiplyRotationAt, out, a.address,
                                                                        b.address)),
            out);
  // Row 0 is 1·(0, 1, 0) + 2·(-1, 0, 0) = (-2, 1, 0). a's translation (7, 8, 9) has no part in the
  // result.
  const Matrix43 expected = {{{-2, 1, 0}, {-1, 0, 6}, {0, 2, 2}, {10, 20, 30}}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(memory::Ref<Matrix43>(out).m[r][k], expected.m[r][k]) << r << k;
  // out may be a: the product is taken whole first.
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kMultiplyRotationAt, a.address, a.address, b.address);
  EXPECT_EQ(std::memcmp(&*a, &expected, 48), 0);
}

// The entry inside the axis-1 case finishes rows 1 and 2 from the routine's own arguments;
// row 0 and the translation stay.
TEST_F(MatricesTest, PostRotateAxisOneRowsEntryTurnsRowsOneAndTwo) {
  Ptr<Matrix43> m = New<Matrix43>();
  *m = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
  // 0x8000 is a half turn, so x and z of rows 1 and 2 change sign. The axis argument is passed to
  // keep the stack layout; this entry reads the words on either side of it.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x386F1, m.address, 1, 0x8000)), m.address);
  EXPECT_EQ(m->m[0][0], 1.0f);
  EXPECT_EQ(m->m[0][2], 3.0f);
  EXPECT_NEAR(m->m[1][0], -4.0f, 1e-4);
  // The y column takes no part in a turn about axis 1, so it is compared exactly and not within a
  // tolerance.
  EXPECT_EQ(m->m[1][1], 5.0f);
  EXPECT_NEAR(m->m[1][2], -6.0f, 1e-4);
  EXPECT_NEAR(m->m[2][0], -7.0f, 1e-4);
  EXPECT_EQ(m->m[2][1], 8.0f);
  EXPECT_NEAR(m->m[2][2], -9.0f, 1e-4);
  EXPECT_EQ(m->m[3][0], 10.0f);
  // A quarter turn: (x, z) of each row becomes (z, -x).
  *m = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
  // The half turn cannot show the sign of the sine, which is near 0 there; a quarter turn does, by
  // sending (4, 5, 6) to (6, 5, -4).
  Call<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x386F1, m.address, 1, 0x4000);
  EXPECT_NEAR(m->m[1][0], 6.0f, 1e-4);
  EXPECT_NEAR(m->m[1][2], -4.0f, 1e-4);
  EXPECT_NEAR(m->m[2][0], 9.0f, 1e-4);
  EXPECT_NEAR(m->m[2][2], -7.0f, 1e-4);
  EXPECT_EQ(m->m[0][0], 1.0f);
  // This entry takes the return address off the guest stack by itself, so a wrong adjustment of
  // esp would show here.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace math
