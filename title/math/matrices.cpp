/*
 * Builds, combines, applies and inverts 3x3, 4x3 and 4x4 float matrices held in guest memory, and
 * converts rotations to and from quaternions. Vectors are rows, multiplied on the left of the
 * matrix: rows 0 to 2 are the axes and row 3 is the translation. Angles are integers in which
 * 0x4000 is a quarter turn, and their cosine and sine come from two guest entries. Where a routine
 * lets its output overlap an input, it works through a local copy or a local result. The order of
 * terms in the sums is part of the result, because float addition rounds at each step.
 */
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/math/angles.h"
#include "title/math/constants.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/math/entries.h"

namespace math {
namespace {

// Both are named by guest address as well as by function, and the builders below ask for an
// angle's cosine before its sine.
constexpr guest::InlineEntry<0x3748B, guest::Cdecl, double(int32_t angle), &CosAngle16> kMatricesCosAngle16;
constexpr guest::InlineEntry<0x37520, guest::Cdecl, double(int32_t angle), &SinAngle16> kMatricesSinAngle16;

// These give references straight into guest memory, not copies, so a write through one is seen at
// once through another that overlaps it.
Matrix33& M33(uint32_t a) { return memory::Ref<Matrix33>(a); }
Matrix43& M43(uint32_t a) { return memory::Ref<Matrix43>(a); }
Matrix44& M44(uint32_t a) { return memory::Ref<Matrix44>(a); }

// The cosine and sine of an angle, each stored as a float before use.
struct MatrixCosSin {
  float c, s;
};
// In line where a routine keeps its matrix in registers: a call would spill them.
[[gnu::always_inline]] inline MatrixCosSin MatricesCosSinInLine(X86Context& c, int32_t angle) {
  // The conversion to float rounds here, before any product is taken. SetRotationZScale does not
  // use this helper because it multiplies the unrounded doubles.
  const float cs = float(kMatricesCosAngle16(c, angle));
  const float sn = float(kMatricesSinAngle16(c, angle));
  return {cs, sn};
}
MatrixCosSin CosSinOf(X86Context& c, int32_t angle) { return MatricesCosSinInLine(c, angle); }

// Rows 0..2 of a b for matrices whose first three rows are axes (a's rows of three).
template <class A, class B, class T>
void MultiplyAxes(const A& a, const B& b, T& t) {
  // t must be separate from a and b, since a finished row of t would otherwise feed the next sums.
  // The middle term is added last; regrouping the sum could change the last bit.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = a.m[i][1] * b.m[1][j] + (a.m[i][2] * b.m[2][j] + a.m[i][0] * b.m[0][j]);
}

void SetIdentity44(Matrix44& m) {
  m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = kOne();
}

// Gauss-Jordan elimination by column operations; false (out the identity) on a pivot too
// small to divide by.
void InvertMatrix44(const Matrix44& src, Matrix44& out) {
  // The elimination runs on a copy and leaves src alone. Every column operation is applied to both
  // a and out, so when a has become the identity, out holds the inverse.
  Matrix44 a = src;
  SetIdentity44(out);
  for (int t = 0; t < 4; ++t) {
    float best = a.m[t][t];
    int p = t;
    for (int j = t + 1; j < 4; ++j) {
      // The pivot is sought along row t, in columns t to 3. Magnitudes are compared, but best
      // keeps its sign for the division. On a tie the earlier column stays.
      if (std::fabs(double(a.m[t][j])) > std::fabs(double(best))) {
        best = a.m[t][j];
        p = j;
      }
    }
    if (p != t) {
      // Swapping whole columns in both matrices keeps them in step. For a row 0 of (0, 1, 0, 0),
      // best is 1 at p = 1 and columns 0 and 1 change places.
      for (int i = 0; i < 4; ++i) {
        std::swap(a.m[i][t], a.m[i][p]);
        std::swap(out.m[i][t], out.m[i][p]);
      }
    }
    if (double(kTinyThreshold()) >= std::fabs(double(best))) {
      // Earlier passes have already altered out, so the identity has to be built again. The test
      // includes equality: a pivot exactly at the threshold is refused.
      SetIdentity44(out);
      return;
    }
    // Scaling column t makes the pivot 1: a pivot of 2 gives r = 0.5, and the same 0.5 goes into
    // out's column.
    const float r = kOne() / best;
    for (int i = 0; i < 4; ++i) {
      a.m[i][t] = a.m[i][t] * r;
      out.m[i][t] = out.m[i][t] * r;
    }
    for (int k = 0; k < 4; ++k) {
      // Column t is the one being subtracted; taking it from itself would wipe out the pivot.
      if (k == t) continue;
      // g is read before the loop because the pass with i == t sets a.m[t][k] to about 0, and the
      // later rows still need the old value.
      const float g = a.m[t][k];
      for (int i = 0; i < 4; ++i) {
        a.m[i][k] = a.m[i][k] - a.m[i][t] * g;
        out.m[i][k] = out.m[i][k] - out.m[i][t] * g;
      }
    }
  }
}

// Rows of a rotation of q, scaled by 2 / |q|^2 so that any length gives a rotation.
void QuaternionAxes(const Quaternion& q, float rows[3][3]) {
  // For q = (0, 0, 1, 1), |q|^2 is 2 and k is 1, so zz and wz are 1 and the rows become (0, 1, 0),
  // (-1, 0, 0), (0, 0, 1): a quarter turn in the same sense as SetRotationZ. The length of q has
  // to be nonzero, as its square divides.
  const float k = kTwo() / (q.w * q.w + (q.z * q.z + (q.y * q.y + q.x * q.x)));
  const float xs = q.x * k, ys = q.y * k, zs = q.z * k;
  const float xx = q.x * xs, yy = q.y * ys, zz = q.z * zs;
  const float xy = q.x * ys, xz = q.x * zs, yz = q.y * zs;
  const float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
  const float one = kOne();
  rows[0][0] = one - (yy + zz), rows[0][1] = xy + wz, rows[0][2] = xz - wy;
  rows[1][0] = xy - wz, rows[1][1] = one - (xx + zz), rows[1][2] = yz + wx;
  rows[2][0] = xz + wy, rows[2][1] = yz - wx, rows[2][2] = one - (xx + yy);
}

// One axis of the post-rotation for row r, from that row's old values.
void PostRotateRow(Matrix43& m, int r, int axis, MatrixCosSin t) {
  // Both old values are saved before either is written, since each new value needs the pair. With
  // c = 0 and s = 1, a row (1, 2, 3) becomes (1, -3, 2) about axis 0, (3, 2, -1) about axis 1 and
  // (-2, 1, 3) about axis 2. Another axis number leaves the row alone.
  float* row = m.m[r];
  switch (axis) {
    case 0: {
      const float a = row[1], b = row[2];
      row[1] = t.c * a - t.s * b;
      row[2] = t.s * a + t.c * b;
      break;
    }
    case 1: {
      const float a = row[0], b = row[2];
      row[0] = t.c * a + t.s * b;
      row[2] = t.c * b - t.s * a;
      break;
    }
    case 2: {
      const float a = row[0], b = row[1];
      row[0] = t.c * a - t.s * b;
      row[1] = t.s * a + t.c * b;
      break;
    }
  }
}

// A row of three floats, as SetTransform keeps its matrix in registers.
struct MatrixRow {
  float v[3];
};

// The two rows a turn about an axis of RotateAboutAxis changes, p and q (rows 1 and 2 about
// axis 0, 0 and 2 about axis 1, 0 and 1 about axis 2), in RotateAboutAxis's steps.
[[gnu::always_inline]] inline void MatricesTurnRows(MatrixRow& p, MatrixRow& q, int32_t axis, MatrixCosSin t) {
  for (int k = 0; k < 3; ++k) {
    const float u = p.v[k], v = q.v[k];
    // Axis 1 has the opposite signs because its rows are passed as 0 and 2, against the cyclic
    // order 2, 0. At a quarter turn p and q become -q and p about axis 1, but q and -p about the
    // other two.
    if (axis == 1) {
      p.v[k] = t.c * u - t.s * v;
      q.v[k] = t.s * u + t.c * v;
    } else {
      p.v[k] = t.c * u + t.s * v;
      q.v[k] = t.c * v - t.s * u;
    }
  }
}

// A row held in registers written into a guest matrix, value by value.
[[gnu::always_inline]] inline void MatricesStoreRow(Matrix43& to, int r, const MatrixRow& row) {
  to.m[r][0] = row.v[0], to.m[r][1] = row.v[1], to.m[r][2] = row.v[2];
}

}  // namespace

uint32_t Matrix33::SetIdentity(uint32_t out) {
  // Clearing the whole matrix first means the diagonal is all that is left to store.
  Matrix33& m = M33(out);
  m = {};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = kOne();
  return out;
}
GUEST_ROUTINE(0x36CC4, Matrix33::SetIdentity, guest::Cdecl);

uint32_t Matrix33::Clear(uint32_t self) {
  memory::FillGuest(self, 0, sizeof(Matrix33));
  return self;
}
GUEST_ROUTINE(0x112A4, Matrix33::Clear, guest::Thiscall);

uint32_t Matrix43::SetIdentity(uint32_t out) {
  Matrix43& m = M43(out);
  m = {};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = kOne();
  return out;
}
GUEST_ROUTINE(0x36D00, Matrix43::SetIdentity, guest::Cdecl);

uint32_t Matrix44::SetIdentity(uint32_t out) {
  SetIdentity44(M44(out));
  return out;
}
GUEST_ROUTINE(0x36D4B, Matrix44::SetIdentity, guest::Cdecl);

uint32_t Matrix43::SetTranslation(uint32_t out, float x, float y, float z) {
  // The identity must come first: it also zeroes row 3, and would erase a translation stored
  // before it.
  SetIdentity(out);
  Matrix43& m = M43(out);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return out;
}
GUEST_ROUTINE(0x3769C, Matrix43::SetTranslation, guest::Cdecl);

uint32_t Matrix43::SetAxesAndTranslation(uint32_t out, uint32_t src, float x, float y, float z) {
  // The axes are copied out whole before the first store, so src may overlap out.
  const Matrix33 axes = M33(src);
  Matrix43& m = M43(out);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m.m[r][k] = axes.m[r][k];
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return out;
}
GUEST_ROUTINE(0x36E37, Matrix43::SetAxesAndTranslation, guest::Cdecl);

uint32_t Matrix33::SetRotationZ(X86Context& c, uint32_t out, int32_t angle) {
  // Row 0 is (c, s, 0) and row 1 is (-s, c, 0), so a quarter turn takes the x axis to +y.
  const MatrixCosSin t = CosSinOf(c, angle);
  Matrix33& m = M33(out);
  m = {};
  m.m[0][0] = t.c, m.m[0][1] = t.s;
  m.m[1][0] = -t.s, m.m[1][1] = t.c;
  m.m[2][2] = kOne();
  return out;
}
GUEST_ROUTINE(0x37578, Matrix33::SetRotationZ, guest::Cdecl);

uint32_t Matrix43::SetRotationZ(X86Context& c, uint32_t out, float x, float y, float z, int32_t angle) {
  // The 3x3 builder fills the first 36 bytes of the 48-byte matrix. That works because both types
  // have rows of three floats, so rows 0 to 2 land in place and row 3 is left to store.
  Matrix33::SetRotationZ(c, out, angle);
  Matrix43& m = M43(out);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return out;
}
GUEST_ROUTINE(0x375C3, Matrix43::SetRotationZ, guest::Cdecl);

uint32_t Matrix43::SetRotationZScale(X86Context& c, uint32_t out, float x, float y, float z, int32_t angle,
                                     float scale) {
  // The products with the scale are taken on the x87 stack, from the values the angle
  // routines leave there.
  const double cs = kMatricesCosAngle16(c, angle);
  const double sn = kMatricesSinAngle16(c, angle);
  // Rounding to float comes after the product. A cosine of 0.6 with a scale of 2.5 gives 1.5 here;
  // rounding the cosine first, as SetRotationZ does, could change the last bit.
  const float ck = float(fpu::Round(c, cs * double(scale)));
  const float sk = float(fpu::Round(c, sn * double(scale)));
  Matrix43& m = M43(out);
  m = {};
  m.m[0][0] = ck, m.m[0][1] = sk;
  m.m[1][0] = -sk, m.m[1][1] = ck;
  // The z axis has no turn to carry the scale, so it is stored directly; all three axes then have
  // the same length factor.
  m.m[2][2] = scale;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return out;
}
GUEST_ROUTINE(0x3762E, Matrix43::SetRotationZScale, guest::Cdecl);

// The axis is taken as given, not normalised; about +z this turns the other way from
// SetRotationZ.
uint32_t Matrix33::SetAxisAngle(X86Context& c, uint32_t out, float x, float y, float z, int32_t angle) {
  // The diagonal and the off-diagonal pairs together write all nine elements, so the matrix is not
  // cleared first. For the axis (0, 0, 1), element [0][1] is -s and [1][0] is +s, and the z
  // diagonal is (1 - 1) * t + 1 = 1. With an axis that is not of unit length the result is not a
  // pure rotation.
  const MatrixCosSin r = CosSinOf(c, angle);
  const float one = kOne();
  const float t = one - r.c;
  Matrix33& m = M33(out);
  m.m[0][0] = (x * x - one) * t + one;
  m.m[1][1] = (y * y - one) * t + one;
  m.m[2][2] = (z * z - one) * t + one;
  m.m[0][1] = (t * y) * x - z * r.s;
  m.m[1][0] = (t * y) * x + z * r.s;
  m.m[0][2] = y * r.s + x * (t * z);
  m.m[2][0] = x * (t * z) - y * r.s;
  m.m[1][2] = (t * z) * y - x * r.s;
  m.m[2][1] = (t * z) * y + x * r.s;
  return out;
}
GUEST_ROUTINE(0x387DA, Matrix33::SetAxisAngle, guest::Cdecl);

// A direction along z gives a zero side vector and a degenerate frame; nothing guards it.
uint32_t Matrix43::SetFromDirection(X86Context& c, uint32_t out, float px, float py, float pz, float dx,
                                    float dy, float dz, float scale) {
  // The direction is normalised in its own argument slots, where the caller's call puts it
  // (a direct call leaves them to the routine).
  const uint32_t direction = c.esp + 20;
  memory::Ref<Vec3f>(direction) = {dx, dy, dz};
  kVec3fNormalize(c, direction, direction);
  // Read back after the call, because the normalised direction is in guest memory and not in dx,
  // dy and dz.
  const Vec3f d = memory::Ref<Vec3f>(direction);
  guest::StackFrame frame(c);
  // The normaliser takes guest addresses, so side needs room on the guest stack, which frame
  // provides. It is the cross product of d and (0, 0, 1), written out in full: a product with 0.0f
  // still matters for infinities and signed zeros.
  auto side = frame.New<Vec3f>();
  *side = {d.y - d.z * 0.0f, d.z * 0.0f - d.x, d.x * 0.0f - d.y * 0.0f};
  kVec3fNormalize(c, side.address, side.address);
  const Vec3f s = *side;
  // This is the cross product of s and d. They are perpendicular and of unit length, so it needs
  // no normalising. For d = (0, 1, 0), s is (1, 0, 0) and up is (0, 0, 1).
  const Vec3f up = {d.z * s.y - d.y * s.z, d.x * s.z - d.z * s.x, d.y * s.x - d.x * s.y};
  Matrix43& m = M43(out);
  m.m[0][0] = s.x * scale, m.m[0][1] = s.y * scale, m.m[0][2] = s.z * scale;
  // The direction becomes row 1, the matrix's y axis; side is row 0 and up is row 2.
  m.m[1][0] = d.x * scale, m.m[1][1] = d.y * scale, m.m[1][2] = d.z * scale;
  m.m[2][0] = up.x * scale, m.m[2][1] = up.y * scale, m.m[2][2] = up.z * scale;
  m.m[3][0] = px, m.m[3][1] = py, m.m[3][2] = pz;
  return out;
}
GUEST_ROUTINE(0x38CF2, Matrix43::SetFromDirection, guest::Cdecl);

// A quarter turn is added to the z angle, so angles of 0 do not give the identity.
uint32_t Matrix43::SetTransform(X86Context& c, uint32_t out, float x, float y, float z, int32_t angleZ,
                                int32_t angleY, int32_t angleX, float scale) {
  // The steps of SetIdentity, TranslateLocal and RotateAboutAxis on values held in registers,
  // each row written out when a step changes it and never read back from guest memory.
  Matrix43& m = M43(out);
  const float one = kOne();
  MatrixRow r0{one, 0.0f, 0.0f}, r1{0.0f, one, 0.0f}, r2{0.0f, 0.0f, one};
  // The move is made while the axes are still the identity, so t comes out as (x, y, z). The added
  // 0.0f is the old translation in TranslateLocal's sum, and it turns a -0 into +0.
  const MatrixRow t{0.0f + (x * r0.v[0] + y * r1.v[0] + z * r2.v[0]), 0.0f + (x * r0.v[1] + y * r1.v[1] + z * r2.v[1]),
                    0.0f + (x * r0.v[2] + y * r1.v[2] + z * r2.v[2])};
  MatricesStoreRow(m, 0, r0), MatricesStoreRow(m, 1, r1), MatricesStoreRow(m, 2, r2), MatricesStoreRow(m, 3, t);
  // The quarter turn is added as unsigned so that a large angle wraps round instead of overflowing
  // a signed integer; 0x1000 becomes 0x5000.
  MatricesTurnRows(r0, r1, 2, MatricesCosSinInLine(c, int32_t(uint32_t(angleZ) + 0x4000)));
  MatricesStoreRow(m, 0, r0), MatricesStoreRow(m, 1, r1);
  // This works on the r0 already turned about z, and the x turn then takes the r1 and r2 left by
  // both. Changing the order of the three turns changes the orientation.
  MatricesTurnRows(r0, r2, 1, MatricesCosSinInLine(c, angleY));
  MatricesStoreRow(m, 0, r0), MatricesStoreRow(m, 2, r2);
  MatricesTurnRows(r1, r2, 0, MatricesCosSinInLine(c, angleX));
  // Scaling is left to the end and covers the axes alone, so the translation keeps its given size.
  // With angles of 0 and a scale of 2, the rows end near (0, 2, 0), (-2, 0, 0) and (0, 0, 2).
  for (MatrixRow* r : {&r0, &r1, &r2})
    for (float& v : r->v) v = v * scale;
  MatricesStoreRow(m, 0, r0), MatricesStoreRow(m, 1, r1), MatricesStoreRow(m, 2, r2);
  return out;
}
GUEST_ROUTINE(0x38E4F, Matrix43::SetTransform, guest::Cdecl);

uint32_t QuaternionToMatrix33(uint32_t out, uint32_t q) {
  // The rows are finished in host memory before the first store, so out may overlap q.
  float rows[3][3];
  QuaternionAxes(memory::Ref<Quaternion>(q), rows);
  Matrix33& m = M33(out);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m.m[r][k] = rows[r][k];
  return out;
}
GUEST_ROUTINE(0x37B18, QuaternionToMatrix33, guest::Cdecl);

uint32_t QuaternionToMatrix43(uint32_t out, uint32_t q) {
  // The first 36 bytes are rows 0 to 2 of either type; row 3 still holds old memory afterwards and
  // has to be cleared.
  QuaternionToMatrix33(out, q);
  Matrix43& m = M43(out);
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
  return out;
}
GUEST_ROUTINE(0x37C5F, QuaternionToMatrix43, guest::Cdecl);

uint32_t MatrixToQuaternion(const X86Context& c, uint32_t out, uint32_t src) {
  // Copied whole, so out may overlap src. The result undoes QuaternionAxes for a rotation matrix:
  // it uses the same sign convention for the off-diagonal differences.
  const Matrix33 m = M33(src);
  const float half = kHalf();
  const double one = kOne();
  float q[4];  // x, y, z, w
  const float tr = (m.m[1][1] + m.m[0][0]) + m.m[2][2];
  if (tr > kSmallThreshold()) {
    // For a rotation, the trace plus 1 is 4w^2, so s is 2w and f is 1/(4w). The identity has a
    // trace of 3, giving s = 2, w = 1 and f = 0.25. The sum and the root stay in double until they
    // are stored or used as a divisor.
    const double s = std::sqrt(fpu::Round(c, double(tr) + one));
    q[3] = float(fpu::Round(c, double(half) * s));
    const float f = half / float(s);
    q[0] = (m.m[1][2] - m.m[2][1]) * f;
    q[1] = (m.m[2][0] - m.m[0][2]) * f;
    q[2] = (m.m[0][1] - m.m[1][0]) * f;
  } else {
    // With a small or negative trace w may be near 0 and a poor divisor, so the largest diagonal
    // element picks the component to solve first. Ties keep the lower index.
    int i = 0;
    if (m.m[1][1] > m.m[0][0]) i = 1;
    if (m.m[2][2] > m.m[i][i]) i = 2;
    static constexpr int kNext[3] = {1, 2, 0};
    // j and k follow i in cyclic order, so one set of formulas serves the three cases: i = 1 gives
    // j = 2 and k = 0.
    const int j = kNext[i], k = kNext[j];
    const double sum = fpu::Round(c, double(m.m[j][j]) + m.m[k][k]);
    // Here s is twice the chosen component. A half turn about x, with diagonal (1, -1, -1), gives
    // sum = -2, s = sqrt(1 + 2 + 1) = 2 and x = 1.
    const double s = std::sqrt(fpu::Round(c, fpu::Round(c, double(m.m[i][i]) - sum) + one));
    q[i] = float(fpu::Round(c, double(half) * s));
    const float sf = float(s);
    // A zero root would divide by zero; f is then 0 and the other three components come out as
    // zeros.
    const float f = sf == 0.0f ? sf : half / sf;
    q[3] = (m.m[j][k] - m.m[k][j]) * f;
    q[j] = (m.m[j][i] + m.m[i][j]) * f;
    q[k] = (m.m[k][i] + m.m[i][k]) * f;
  }
  memory::Ref<Quaternion>(out) = {q[0], q[1], q[2], q[3]};
  return out;
}
GUEST_ROUTINE(0x3794F, MatrixToQuaternion, guest::Cdecl);

uint32_t Matrix33::Scale(uint32_t m, float s) {
  Matrix33& a = M33(m);
  for (auto& row : a.m)
    for (float& v : row) v = v * s;
  return m;
}
GUEST_ROUTINE(0x3707C, Matrix33::Scale, guest::Cdecl);

uint32_t Matrix33::ScaleRows(uint32_t m, float sx, float sy, float sz) {
  Matrix33& a = M33(m);
  // Row r is multiplied by s[r], so each axis is stretched along its own direction.
  const float s[3] = {sx, sy, sz};
  for (int r = 0; r < 3; ++r)
    for (float& v : a.m[r]) v = v * s[r];
  return m;
}
GUEST_ROUTINE(0x37103, Matrix33::ScaleRows, guest::Cdecl);

uint32_t Matrix44::Scale3x3(uint32_t m, float s) {
  Matrix44& a = M44(m);
  // The loops stop at 3 both ways, so the translation row and column 3 keep their values.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) a.m[r][k] = a.m[r][k] * s;
  return m;
}
GUEST_ROUTINE(0x36F2B, Matrix44::Scale3x3, guest::Cdecl);

uint32_t Matrix43::TranslateLocal(uint32_t m, float x, float y, float z) {
  Matrix43& a = M43(m);
  // The move is measured along the matrix's own axes. Row 3 is written but rows 0 to 2 are what
  // the sums read, so it can be done in place.
  for (int k = 0; k < 3; ++k) a.m[3][k] = a.m[3][k] + (x * a.m[0][k] + y * a.m[1][k] + z * a.m[2][k]);
  return m;
}
GUEST_ROUTINE(0x36E94, Matrix43::TranslateLocal, guest::Cdecl);

uint32_t Matrix44::TranslateLocal(uint32_t m, float x, float y, float z) {
  Matrix44& a = M44(m);
  // Column 3 is included, so a projective matrix has its w term moved as well.
  for (int k = 0; k < 4; ++k) a.m[3][k] = a.m[3][k] + (x * a.m[0][k] + y * a.m[1][k] + z * a.m[2][k]);
  return m;
}
GUEST_ROUTINE(0x36FB2, Matrix44::TranslateLocal, guest::Cdecl);

uint32_t Matrix43::TransformPoint(uint32_t out, uint32_t m, uint32_t v) {
  // The point is copied and the result held in r until all three sums are done, so out may be v.
  // With rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and translation (10, 20, 30), the point (1, 2, 3)
  // goes to (8, 21, 33).
  const Vec3f p = memory::Ref<Vec3f>(v);
  const Matrix43& a = M43(m);
  float r[3];
  for (int k = 0; k < 3; ++k) r[k] = (p.x * a.m[0][k] + (p.y * a.m[1][k] + p.z * a.m[2][k])) + a.m[3][k];
  memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
  return out;
}
GUEST_ROUTINE(0x37252, Matrix43::TransformPoint, guest::Cdecl);

uint32_t TransformVector(uint32_t out, uint32_t m, uint32_t v) {
  const Vec3f p = memory::Ref<Vec3f>(v);
  // Nine floats are read, so m may also be the address of a Matrix43, whose translation is then
  // ignored.
  const Matrix33& a = M33(m);
  float r[3];
  for (int k = 0; k < 3; ++k) r[k] = p.x * a.m[0][k] + (p.z * a.m[2][k] + p.y * a.m[1][k]);
  memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
  return out;
}
GUEST_ROUTINE(0x372FB, TransformVector, guest::Cdecl);

uint32_t TransformVectorTransposed(uint32_t out, uint32_t m, uint32_t v) {
  const Vec3f p = memory::Ref<Vec3f>(v);
  const Matrix33& a = M33(m);
  float r[3];
  // The indices are swapped against TransformVector, which for a pure rotation undoes it: no
  // inverse matrix is needed.
  for (int k = 0; k < 3; ++k) r[k] = p.x * a.m[k][0] + (p.z * a.m[k][2] + p.y * a.m[k][1]);
  memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
  return out;
}
GUEST_ROUTINE(0x388D8, TransformVectorTransposed, guest::Cdecl);

// w stays on the x87 stack for the callers that divide by it.
double TransformPoint44(const X86Context& c, uint32_t out, uint32_t m, uint32_t v) {
  const Vec3f p = memory::Ref<Vec3f>(v);
  const Matrix44& a = M44(m);
  float r[3];
  for (int k = 0; k < 3; ++k) r[k] = (p.x * a.m[0][k] + (p.y * a.m[1][k] + p.z * a.m[2][k])) + a.m[3][k];
  memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
  // w is built from the copy p, so it is right even when out is v and has just been overwritten.
  // The terms go in as z, y, x and then the constant, rounded at each step.
  const double zy = fpu::Round(c, fpu::Round(c, double(a.m[2][3]) * p.z) + fpu::Round(c, double(a.m[1][3]) * p.y));
  const double w = fpu::Round(c, zy + fpu::Round(c, double(a.m[0][3]) * p.x));
  return fpu::Round(c, w + a.m[3][3]);
}
GUEST_ROUTINE(0x37190, TransformPoint44, guest::Cdecl);

uint32_t Matrix33::Multiply(uint32_t out, uint32_t a, uint32_t b) {
  // The product is formed in t and stored whole, so out may be a, b or both.
  Matrix33 t{};
  MultiplyAxes(M33(a), M33(b), t);
  M33(out) = t;
  return out;
}
GUEST_ROUTINE(0x37F36, Matrix33::Multiply, guest::Cdecl);

uint32_t Matrix43::Multiply(uint32_t out, uint32_t a, uint32_t b) {
  const Matrix43& p = M43(a);
  const Matrix43& q = M43(b);
  Matrix43 t{};
  MultiplyAxes(p, q, t);
  // a's translation goes through b as a point: it is turned by b's axes and then b's translation
  // is added. A translation of (1, 2, 3) and the matrix in TransformPoint's example give (8, 21,
  // 33).
  for (int j = 0; j < 3; ++j)
    t.m[3][j] = (q.m[1][j] * p.m[3][1] + (p.m[3][2] * q.m[2][j] + q.m[0][j] * p.m[3][0])) + q.m[3][j];
  M43(out) = t;
  return out;
}
GUEST_ROUTINE(0x382AE, Matrix43::Multiply, guest::Cdecl);

uint32_t Matrix43::MultiplyRotation(uint32_t out, uint32_t a, uint32_t b) {
  const Matrix43& q = M43(b);
  Matrix43 t{};
  MultiplyAxes(M43(a), q, t);
  // a's translation is not used at all; the result sits where b does.
  for (int j = 0; j < 3; ++j) t.m[3][j] = q.m[3][j];
  M43(out) = t;
  return out;
}
GUEST_ROUTINE(0x38167, Matrix43::MultiplyRotation, guest::Cdecl);

// a is read as a Matrix43 (48 bytes) with column 3 taken as (0, 0, 0, 1).
uint32_t Matrix44::Multiply43By44(uint32_t out, uint32_t a, uint32_t b) {
  const Matrix43& p = M43(a);
  const Matrix44& q = M44(b);
  Matrix44 t{};
  // The implied 0 in column 3 drops b's row 3 from these three rows; the implied 1 adds it once to
  // the last row, below.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = p.m[i][1] * q.m[1][j] + (p.m[i][2] * q.m[2][j] + p.m[i][0] * q.m[0][j]);
  for (int j = 0; j < 4; ++j)
    t.m[3][j] = (q.m[1][j] * p.m[3][1] + (p.m[3][2] * q.m[2][j] + q.m[0][j] * p.m[3][0])) + q.m[3][j];
  M44(out) = t;
  return out;
}
GUEST_ROUTINE(0x381EE, Matrix44::Multiply43By44, guest::Cdecl);

uint32_t Matrix44::MultiplyFull(uint32_t out, uint32_t a, uint32_t b) {
  const Matrix44& p = M44(a);
  const Matrix44& q = M44(b);
  Matrix44 t{};
  // With no implied column, all four products enter every element. The sum starts from columns 0
  // and 3, a different grouping from the routines above.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      t.m[i][j] = p.m[i][2] * q.m[2][j] + (p.m[i][1] * q.m[1][j] + (p.m[i][0] * q.m[0][j] + q.m[3][j] * p.m[i][3]));
  M44(out) = t;
  return out;
}
GUEST_ROUTINE(0x37FB3, Matrix44::MultiplyFull, guest::Cdecl);

uint32_t Matrix33::Transpose(uint32_t out, uint32_t m) {
  // The copy lets out be m: in place, a stored element would be read again as its mirror image.
  const Matrix33 a = M33(m);
  Matrix33 t{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) t.m[r][k] = a.m[k][r];
  M33(out) = t;
  return out;
}
GUEST_ROUTINE(0x38A1E, Matrix33::Transpose, guest::Cdecl);

// m = R m: a turn about the matrix's own axis. Other axis numbers leave m as it is.
uint32_t Matrix43::RotateAboutAxis(X86Context& c, uint32_t m, int32_t axis, int32_t angle) {
  // The cosine and sine are looked up before the axis is tested, so the two entries run even for
  // an axis that changes nothing. PostRotate tests the axis first.
  const MatrixCosSin t = CosSinOf(c, angle);
  Matrix43& a = M43(m);
  switch (axis) {
    case 0: {
      for (int k = 0; k < 3; ++k) {
        const float r1 = a.m[1][k], r2 = a.m[2][k];
        a.m[1][k] = t.c * r1 + t.s * r2;
        a.m[2][k] = t.c * r2 - t.s * r1;
      }
      break;
    }
    case 1: {
      for (int k = 0; k < 3; ++k) {
        const float r0 = a.m[0][k], r2 = a.m[2][k];
        // The signs are reversed against cases 0 and 2, as in MatricesTurnRows, which has to stay
        // in step with these three cases.
        a.m[0][k] = t.c * r0 - t.s * r2;
        a.m[2][k] = t.s * r0 + t.c * r2;
      }
      break;
    }
    case 2: {
      for (int k = 0; k < 3; ++k) {
        const float r0 = a.m[0][k], r1 = a.m[1][k];
        a.m[0][k] = t.c * r0 + t.s * r1;
        a.m[1][k] = t.c * r1 - t.s * r0;
      }
      break;
    }
  }
  return m;
}
GUEST_ROUTINE(0x3836A, Matrix43::RotateAboutAxis, guest::Cdecl);

// m = m R on the axes; the translation row is not turned.
uint32_t Matrix43::PostRotate(X86Context& c, uint32_t m, int32_t axis, int32_t angle) {
  // The early return skips the angle lookup and still hands back m.
  if (axis < 0 || axis > 2) return m;
  const MatrixCosSin t = CosSinOf(c, angle);
  Matrix43& a = M43(m);
  // Stopping before row 3 is what keeps the translation in place.
  for (int r = 0; r < 3; ++r) PostRotateRow(a, r, axis, t);
  return m;
}
GUEST_ROUTINE(0x385A1, Matrix43::PostRotate, guest::Cdecl);

// The entry inside the axis-1 case: the rest of that case (rows 1 and 2) with the
// routine's own arguments.
void Matrix43PostRotateAxis1Rows(X86Context& c) {
  // A raw entry takes its arguments from the guest stack itself: +0 is the return address, +4 the
  // matrix, +8 the axis, which is not read, and +12 the angle.
  const uint32_t m = memory::Load32(c.esp + 4);
  const int32_t angle = int32_t(memory::Load32(c.esp + 12));
  const MatrixCosSin t = CosSinOf(c, angle);
  Matrix43& a = M43(m);
  PostRotateRow(a, 1, 1, t);
  PostRotateRow(a, 2, 1, t);
  // With no calling convention wrapper, the result goes into eax by hand and adding 4 to esp takes
  // off the return address; the arguments stay for the caller to drop.
  c.eax = m;
  c.esp += 4;
}
GUEST_ROUTINE(0x386F1, Matrix43PostRotateAxis1Rows, guest::Raw);

// out must not be m: the axes are copied one by one.
uint32_t Matrix43::InvertRigid(uint32_t out, uint32_t m) {
  Matrix43& o = M43(out);
  const Matrix43& a = M43(m);
  // The transpose is the inverse only when the axes are perpendicular and of unit length; for a
  // scaled matrix use Invert.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) o.m[r][k] = a.m[k][r];
  const Vec3f t = {0.0f - a.m[3][0], 0.0f - a.m[3][1], 0.0f - a.m[3][2]};
  float r[3];
  // The negated translation goes through the transposed axes just stored in o, so that copy must
  // come first. A quarter turn about z at (1, 2, 3) gives (-2, 1, -3).
  for (int k = 0; k < 3; ++k) r[k] = t.x * o.m[0][k] + (t.z * o.m[2][k] + t.y * o.m[1][k]);
  o.m[3][0] = r[0], o.m[3][1] = r[1], o.m[3][2] = r[2];
  return out;
}
GUEST_ROUTINE(0x38972, Matrix43::InvertRigid, guest::Cdecl);

void Matrix44::Invert(uint32_t out, uint32_t src) {
  // The elimination writes into a local, so out may be src and receives the finished matrix in one
  // store.
  Matrix44 result;
  InvertMatrix44(M44(src), result);
  M44(out) = result;
}
GUEST_ROUTINE(0x376F9, Matrix44::Invert, guest::Cdecl);

// A singular matrix gives identity axes and a zero translation.
void Matrix43::Invert(uint32_t out, uint32_t src) {
  const Matrix43& s = M43(src);
  // The matrix is widened with a column 3 of (0, 0, 0, 1), which the inverse of such a matrix has
  // too, so dropping that column at the end loses nothing.
  Matrix44 a{};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) a.m[r][k] = s.m[r][k];
  a.m[3][3] = kOne();
  Matrix44 inverse;
  InvertMatrix44(a, inverse);
  Matrix43& o = M43(out);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) o.m[r][k] = inverse.m[r][k];
}
GUEST_ROUTINE(0x378C0, Matrix43::Invert, guest::Cdecl);

}  // namespace math
