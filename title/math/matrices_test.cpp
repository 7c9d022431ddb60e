#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "title/math/matrix.h"
#include "title/math/test_math.h"
#include "title/math/vector.h"

namespace math {
namespace {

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
constexpr uint32_t kVec3fNormalizeAt = 0x1732C;

using Rows44 = std::array<std::array<float, 4>, 4>;

class MatricesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kTinyThreshold.kAddress, 1e-6f);
    PlantF32(kSmallThreshold.kAddress, 0.0f);
  }
  uint32_t M44(const Rows44& rows) {
    Ptr<Matrix44> m = New<Matrix44>();
    std::memcpy(m->m, rows.data(), 64);
    return m.address;
  }
  Rows44 Read44(uint32_t a) {
    Rows44 r;
    std::memcpy(r.data(), memory::Ref<Matrix44>(a).m, 64);
    return r;
  }
  void Invert44(uint32_t out, uint32_t src) { Call<guest::Cdecl, void(uint32_t, uint32_t)>(kM44InvertAt, out, src); }
};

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
    Invert44(out, src);
    EXPECT_EQ(Read44(out), k.out);
    Invert44(src, src);  // out may be src
    EXPECT_EQ(Read44(src), k.out);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MatricesTest, InverseOfAMatrix43) {
  Ptr<Matrix43> m = New<Matrix43>(), out = New<Matrix43>();
  *m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}}};
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kM43InvertAt, out.address, m.address);
  EXPECT_EQ(out->m[3][0], -5.0f);
  EXPECT_EQ(out->m[0][0], 1.0f);
  *m = {{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}, {5, 6, 7}}};  // singular
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kM43InvertAt, out.address, m.address);
  const Matrix43 expected = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
  EXPECT_EQ(std::memcmp(&*out, &expected, 48), 0);
}

TEST_F(MatricesTest, RigidInverseOfARotationAboutZ) {
  Ptr<Matrix43> m = New<Matrix43>(), out = New<Matrix43>();
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(kM43RotationZAt, m.address, 1.0f, 2.0f,
                                                                      3.0f, 0x4000);
  // A quarter turn: rows (0, 1, 0), (-1, 0, 0) up to the series.
  EXPECT_NEAR(m->m[0][1], 1.0f, 1e-6);
  EXPECT_NEAR(m->m[1][0], -1.0f, 1e-6);
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kInvertRigidAt, out.address, m.address);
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
  const Turn turns[] = {{0x5000, 0.0, 1.0}, {0x2000, 0.0, -1.0}, {0x3000, 0.0, 1.0}};
  std::vector<std::pair<char, int32_t>> asked;
  auto lookup = [&turns](int32_t angle, bool sine) {
    for (const Turn& t : turns)
      if (t.angle == angle) return sine ? t.s : t.c;
    return std::nan("");
  };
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
  const std::vector<std::pair<char, int32_t>> order = {{'c', 0x5000}, {'s', 0x5000}, {'c', 0x2000},
                                                       {'s', 0x2000}, {'c', 0x3000}, {'s', 0x3000}};
  EXPECT_EQ(asked, order);
  // About z: rows 0, 1 become (0, 1, 0), (-1, 0, 0); about y by a sine of -1: rows 0, 2 become
  // (0, 0, 1), (0, -1, 0); about x: rows 1, 2 become (0, -1, 0), (1, 0, 0); then twice each.
  const float expected[4][3] = {{0, 0, 2}, {0, -2, 0}, {2, 0, 0}, {7, 8, 9}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m->m[r][k], expected[r][k]) << r << "," << k;
}

TEST_F(MatricesTest, ProductsAllowOutToAliasAnInput) {
  Ptr<Matrix33> a = New<Matrix33>(), b = New<Matrix33>();
  *a = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  *b = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kM33MultiplyAt, a.address, a.address, b.address);
  const Matrix33 ab = {{{2, 1, 6}, {5, 4, 12}, {8, 7, 18}}};
  EXPECT_EQ(std::memcmp(&*a, &ab, 36), 0);
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kTransposeAt, a.address, a.address);
  EXPECT_EQ(a->m[0][1], 5.0f);
  EXPECT_EQ(a->m[2][0], 6.0f);

  // Matrix43: the translation goes through b as a point.
  Ptr<Matrix43> p = New<Matrix43>(), q = New<Matrix43>();
  *p = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}};
  *q = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}}};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kM43MultiplyAt, q.address, p.address, q.address);
  EXPECT_EQ(q->m[3][0], 8.0f);
  EXPECT_EQ(q->m[3][1], 21.0f);
  EXPECT_EQ(q->m[3][2], 33.0f);

  // Multiply43By44 reads 48 bytes of its first operand: what follows them does not count.
  uint32_t block = Alloc(64);
  const Matrix43 a43 = {{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 5, 6}}};
  std::memcpy(memory::Host(block), &a43, 48);
  for (uint32_t at = 48; at < 64; at += 4) PlantF32(block + at, NAN);
  uint32_t b44 = M44({{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kMultiply43By44At, b44, block, b44);
  EXPECT_EQ(Read44(b44), (Rows44{{{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {4, 5, 6, 5}}}));

  uint32_t f = M44({{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 1, 1, 1}}});
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kMultiplyFullAt, f, f, f);
  EXPECT_EQ(Read44(f), (Rows44{{{4, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 4, 0}, {3, 3, 3, 1}}}));
}

TEST_F(MatricesTest, TransformsAndTheWOfTransformPoint44) {
  Ptr<Matrix43> m = New<Matrix43>();
  *m = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}}};
  Ptr<Vec3f> v = New<Vec3f>();
  *v = {1, 2, 3};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kTransformPointAt, v.address, m.address, v.address);
  EXPECT_EQ(v->x, 8.0f);
  EXPECT_EQ(v->y, 21.0f);
  uint32_t p = M44({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 5, 2}}});
  *v = {1, 2, 3};
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t, uint32_t)>(kTransformPoint44At, v.address, p, v.address)),
            5.0);
  EXPECT_EQ(v->z, 8.0f);
  EXPECT_EQ(c.fpuTop, 0u);
}

TEST_F(MatricesTest, QuaternionConversions) {
  Ptr<Matrix33> m = New<Matrix33>();
  Ptr<Quaternion> q = New<Quaternion>();
  *m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kToQuaternionAt, q.address, m.address);
  EXPECT_EQ(q->w, 1.0f);
  EXPECT_EQ(q->x, 0.0f);
  *m = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};  // half turn about x: the second branch, i = 0
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kToQuaternionAt, q.address, m.address);
  EXPECT_EQ(q->x, 1.0f);
  EXPECT_EQ(q->y, 0.0f);
  EXPECT_EQ(q->w, 0.0f);

  for (float w : {1.0f, 2.0f}) {
    *q = {0, 0, 0, w};
    Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kQuaternionTo33At, m.address, q.address);
    const Matrix33 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(std::memcmp(&*m, &identity, 36), 0) << w;
  }
}

TEST_F(MatricesTest, AxisRotationsOfAnExistingMatrix) {
  Ptr<Matrix43> m = New<Matrix43>();
  const Matrix43 start = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
  for (uint32_t at : {kRotateAboutAxisAt, kPostRotateAt}) {
    *m = start;
    Call<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(at, m.address, 3, 0x1000);
    EXPECT_EQ(std::memcmp(&*m, &start, 48), 0);
  }
  // A half turn about z: R m negates rows 0 and 1; m R negates columns 0 and 1.
  *m = start;
  Call<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(kRotateAboutAxisAt, m.address, 2, 0x8000);
  EXPECT_NEAR(m->m[0][2], -3.0f, 1e-4);
  EXPECT_NEAR(m->m[1][0], -4.0f, 1e-4);
  EXPECT_EQ(m->m[2][0], 7.0f);
  *m = start;
  Call<guest::Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(kPostRotateAt, m.address, 2, 0x8000);
  EXPECT_NEAR(m->m[2][1], -8.0f, 1e-4);
  EXPECT_EQ(m->m[2][2], 9.0f);
  EXPECT_EQ(m->m[3][0], 10.0f);  // the translation is not turned
}

TEST_F(MatricesTest, AxisAngleAboutZIsTheTransposeOfRotationZ) {
  Ptr<Matrix33> a = New<Matrix33>(), b = New<Matrix33>();
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(kM33AxisAngleAt, a.address, 0.0f, 0.0f, 1.0f,
                                                                      0x1555);
  Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kM33RotationZAt, b.address, 0x1555);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a->m[r][k], b->m[k][r]) << r << "," << k;
}

TEST_F(MatricesTest, FrameFromADirectionNormalisesInTheArgumentSlots) {
  std::vector<uint32_t> normalised;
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
  Call<guest::Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      kFromDirectionAt, m.address, 1.0f, 2.0f, 3.0f, 0.0f, 5.0f, 0.0f, 2.0f);
  ASSERT_EQ(normalised.size(), 2u);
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
  const uint32_t block = Alloc(44);
  memory::FillGuest(block, 0x5A, 44);
  const uint32_t m = block + 4;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(0x112A4, m)), m);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(memory::Load32(m + 4 * i), 0u) << i;
  EXPECT_EQ(memory::Load32(block), 0x5A5A5A5Au);
  EXPECT_EQ(memory::Load32(m + 36), 0x5A5A5A5Au);
}

}  // namespace
}  // namespace math
