/*
 * Works the steps of an in-place FFT on float arrays in guest memory, with W_L standing for e^(+2
 * pi i / L). BuildTwiddleTable lays down nested sub-tables, and each stage or leaf gets the
 * address of the sub-table that fits its block size. Stages split a block into quarters, leaves
 * finish small blocks with their outputs in bit-reversed order, and the reversal restores natural
 * order. Conjugating on the way in and again on the way out turns the same steps into the inverse
 * transform. Intermediate results go through Arith, so the order of operations decides the last
 * bit.
 */
#include "title/video/float_fft.h"

#include <cmath>
#include <utility>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/video/entries.h"

namespace video {
namespace {

// These values are read from the guest image rather than compiled in, so the image, or a test,
// must supply them before a table is built.
constexpr guest::ImageConstant<float, 0x1CDD90> kFftQuarterPi;
constexpr guest::ImageConstant<double, 0x1B8C68> kFftHalfDouble;
constexpr guest::ImageConstant<float, 0x1B4990> kFftHalf;
constexpr guest::ImageConstant<float, 0x1B49E0> kFftSix;
constexpr guest::ImageConstant<float, 0x1B4788> kFftThree;
constexpr guest::ImageConstant<float, 0x1B3D70> kFftOne;

struct Cx {
  double re, im;
};

float Get(uint32_t a, uint32_t i) { return memory::LoadF32(a + 4 * i); }
// Narrows to float on storing; values read back with Get carry that second rounding.
void Put(uint32_t a, uint32_t i, double v) { memory::StoreF32(a + 4 * i, float(v)); }
// Here p counts complex values, not floats: value p sits at floats 2p and 2p + 1.
Cx GetCx(uint32_t a, uint32_t p, bool conjugate = false) {
  return {Get(a, 2 * p), conjugate ? -double(Get(a, 2 * p + 1)) : double(Get(a, 2 * p + 1))};
}
void PutCx(uint32_t a, uint32_t p, Cx v) {
  Put(a, 2 * p, v.re);
  Put(a, 2 * p + 1, v.im);
}

// Rounded x87 arithmetic.
struct Arith {
  X86Context& c;
  double R(double v) const { return fpu::Round(c, v); }
  Cx Add(Cx a, Cx b) const { return {R(a.re + b.re), R(a.im + b.im)}; }
  Cx Sub(Cx a, Cx b) const { return {R(a.re - b.re), R(a.im - b.im)}; }
  // Rounds the four products and the two sums separately. Merging or reordering them would change
  // low bits at reduced precision.
  Cx Mul(Cx w, Cx a) const { return {R(R(w.re * a.re) - R(w.im * a.im)), R(R(w.re * a.im) + R(w.im * a.re))}; }
  // a + i b and a - i b.
  Cx PlusI(Cx a, Cx b) const { return {R(a.re - b.im), R(a.im + b.re)}; }
  Cx MinusI(Cx a, Cx b) const { return {R(a.re + b.im), R(a.im - b.re)}; }
};

// The first-kind split of a block of L = n/2 values with twiddles W_L^p and W_L^3p.
void SplitFirst(const Arith& f, uint32_t n, uint32_t b, const std::vector<Cx>& w1, const std::vector<Cx>& w3,
                bool conjugate) {
  // n counts floats, so n = 64 is 32 complex values in quarters of m = 8.
  const uint32_t m = n / 8;
  for (uint32_t p = 0; p < m; ++p) {
    Cx z0 = GetCx(b, p, conjugate), z1 = GetCx(b, p + m, conjugate);
    Cx z2 = GetCx(b, p + 2 * m, conjugate), z3 = GetCx(b, p + 3 * m, conjugate);
    Cx x0 = f.Add(z0, z2), x1 = f.Sub(z0, z2), x2 = f.Add(z1, z3), x3 = f.Sub(z1, z3);
    PutCx(b, p, f.Add(x0, x2));
    // The second quarter still lacks its factor W_L^2p. With L = 4m that equals W_2m^p, which is
    // the factor the B stages and B leaves apply to their input, so this quarter has to go to one
    // of them.
    PutCx(b, p + m, f.Sub(x0, x2));
    Cx y2 = f.PlusI(x1, x3), y3 = f.MinusI(x1, x3);
    // Entry 0 of w1 and w3 is never filled and stays zero, so p = 0 has to bypass the
    // multiplication.
    PutCx(b, p + 2 * m, p == 0 ? y2 : f.Mul(w1[p], y2));
    PutCx(b, p + 3 * m, p == 0 ? y3 : f.Mul(w3[p], y3));
  }
}

// Rebuilds the twiddles from a sub-table of n/8 floats, which holds them for even p alone, then
// runs the common split. Odd entries are interpolated and the upper half is mirrored.
void FirstStage(X86Context& c, uint32_t n, uint32_t a, uint32_t t, bool conjugate) {
  Arith f{c};
  const uint32_t m = n / 8;
  const double t1 = Get(t, 1), t2 = Get(t, 2), t3 = Get(t, 3);
  std::vector<Cx> w1(m), w3(m);
  auto even = [&](uint32_t p, Cx& v1, Cx& v3) {
    if (p == 0) {
      v1 = v3 = {kFftOne(), 0};
    } else if (p == m / 2) {
      v1 = {t1, t1};
      v3 = {-t1, t1};
    } else {
      v1 = {Get(t, 2 * p), Get(t, 2 * p + 1)};
      v3 = {Get(t, 2 * p + 2), Get(t, 2 * p + 3)};
    }
  };
  // The midpoint test comes first because m / 2 may be odd, as with m = 2. With m = 1 the loop
  // does not run.
  for (uint32_t p = 1; p <= m / 2 && p < m; ++p) {
    if (p == m / 2) {
      w1[p] = {t1, t1};
      w3[p] = {-t1, t1};
    } else if (p % 2 == 0) {
      even(p, w1[p], w3[p]);
    } else {
      Cx a1, a3, b1, b3;
      even(p - 1, a1, a3);
      even(p + 1, b1, b3);
      // Two neighbours sum to 2 cos(theta) times the value between them, and t2 is 0.5 /
      // cos(theta). For n = 64 and p = 1: (1 + 0.92388) * 0.50980 = 0.98079, the cosine of 11.25
      // degrees. t3 does the same for the tripled angle.
      w1[p] = {f.R(t2 * f.R(a1.re + b1.re)), f.R(t2 * f.R(a1.im + b1.im))};
      w3[p] = {f.R(t3 * f.R(a3.re + b3.re)), f.R(t3 * f.R(a3.im + b3.im))};
    }
  }
  for (uint32_t p = m / 2 + 1; p < m; ++p) {
    const Cx q1 = w1[m - p], q3 = w3[m - p];
    // W_L^m is i, so W^(m-p) is W^p with its parts swapped; for the third power the quarter turn
    // is -i, which also negates both.
    w1[p] = {q1.im, q1.re};
    w3[p] = {-q3.im, -q3.re};
  }
  SplitFirst(f, n, a, w1, w3, conjugate);
}

// W_8^m from t1.
Cx Eighth(double t1, uint32_t m) {
  const Cx k[8] = {{1, 0}, {t1, t1}, {0, 1}, {-t1, t1}, {-1, 0}, {-t1, -t1}, {0, -1}, {t1, -t1}};
  return k[m & 7];
}

// Powers 0 .. 4q - 1 of a root from its first q + 1 powers (the quarter turn is i).
std::vector<Cx> Powers(const std::vector<Cx>& quarter) {
  // The last element of quarter just fixes the length: power q itself comes from turning power 0
  // by i.
  const uint32_t q = uint32_t(quarter.size()) - 1;
  std::vector<Cx> all(4 * q);
  for (uint32_t m = 0; m < q; ++m) all[m] = quarter[m];
  for (uint32_t m = q; m < 4 * q; ++m) all[m] = {-all[m - q].im, all[m - q].re};
  return all;
}

// Reverses the low bits of k: with 3 bits, 1 becomes 4 and 3 becomes 6.
uint32_t Reverse(uint32_t k, uint32_t bits) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < bits; ++i) r |= ((k >> i) & 1) << (bits - 1 - i);
  return r;
}

// A leaf: new b[k] = sum of b[p] v(p) W_L^(p r(k)).
void Leaf(const Arith& f, uint32_t b, uint32_t l, const std::vector<Cx>& root, const std::vector<Cx>* twist) {
  const uint32_t bits = l == 16 ? 4 : 3;
  // Each output needs all the inputs, so they are copied, and twisted if asked, before b is
  // overwritten.
  std::vector<Cx> in(l);
  for (uint32_t p = 0; p < l; ++p) {
    in[p] = GetCx(b, p);
    if (twist && p != 0) in[p] = f.Mul((*twist)[p], in[p]);
  }
  for (uint32_t k = 0; k < l; ++k) {
    const uint32_t r = Reverse(k, bits);
    Cx sum = in[0];
    for (uint32_t p = 1; p < l; ++p) {
      // The exponent wraps at l. For l = 8, k = 1 gives r = 4; p = 2 then wraps to 0 and skips the
      // multiplication, while p = 3 gives 4, the root -1.
      const uint32_t e = (p * r) % l;
      sum = f.Add(sum, e == 0 ? in[p] : f.Mul(root[e], in[p]));
    }
    PutCx(b, k, sum);
  }
}

std::vector<Cx> EighthRoots(double t1) {
  std::vector<Cx> r(8);
  for (uint32_t m = 0; m < 8; ++m) r[m] = Eighth(t1, m);
  return r;
}

// Writes the offset table to guest memory, then permutes by computing reversed indices directly,
// without reading that table. n must be a power of two, or a reversed index could fall outside the
// array.
void Reversal(uint32_t n, uint32_t offsets, uint32_t a, bool conjugate) {
  memory::Store32(offsets, 0);
  uint32_t l = n, m = 1;
  while (8 * m < l) {
    l /= 2;
    // Each pass doubles the entries by adding the halved l to those already there. n = 64 gives 0,
    // 32, 16, 48.
    for (uint32_t j = 0; j < m; ++j) memory::Store32(offsets + 4 * (m + j), memory::Load32(offsets + 4 * j) + l);
    m *= 2;
  }
  const uint32_t count = n / 2;
  uint32_t bits = 0;
  while ((1u << bits) < count) ++bits;
  for (uint32_t p = 0; p < count; ++p) {
    const uint32_t q = Reverse(p, bits);
    // Swaps each pair once, from its lower index; a value whose index is its own reverse stays
    // put.
    if (p < q) {
      Cx x = GetCx(a, p), y = GetCx(a, q);
      PutCx(a, p, y);
      PutCx(a, q, x);
    }
  }
  if (conjugate) {
    for (uint32_t p = 0; p < count; ++p) Put(a, 2 * p + 1, -double(Get(a, 2 * p + 1)));
  }
}

}  // namespace

void BuildTwiddleTable(X86Context& c, uint32_t nw, uint32_t work, uint32_t w) {
  Arith f{c};
  memory::Store32(work, nw);
  // Resets the cosine table's length word to 1, so the cosine table has to be built after this one
  // for its length to survive.
  memory::Store32(work + 4, 1);
  if (nw <= 2) return;
  uint32_t s = nw / 2;
  // The angle step is kept as a float, and every angle below inherits that rounding.
  const float d = float(f.R(double(kFftQuarterPi()) / double(s)));
  Put(w, 0, kFftOne());
  Put(w, 1, std::cos(f.R(double(d) * double(s))));
  // With nw = 4 the first sub-table has just two floats, leaving no room for the interpolation
  // factors.
  if (nw >= 8) {
    Put(w, 2, f.R(kFftHalfDouble() / std::cos(f.R(double(d) * 2.0))));
    Put(w, 3, f.R(kFftHalfDouble() / std::cos(f.R(double(d) * double(kFftSix())))));
    // Groups of four floats hold the root at angle j * d and its cube, each as cosine and sine.
    for (uint32_t j = 4; j < s; j += 4) {
      const double angle = f.R(double(j) * double(d));
      const double angle3 = f.R(double(kFftThree()) * angle);
      Put(w, j, std::cos(angle));
      Put(w, j + 1, std::sin(angle));
      Put(w, j + 2, std::cos(angle3));
      Put(w, j + 3, std::sin(angle3));
    }
  }
  // Each sub-table is half as long as the one before and follows it directly. nw = 16 gives sizes
  // 8, 4 and 2 at floats 0, 8 and 12, so 14 floats are written. o must advance by the old s before
  // s is halved.
  for (uint32_t o = 0; s > 2; o += s, s /= 2) {
    const uint32_t next = o + s;
    const uint32_t size = s / 2;
    Put(w, next, kFftOne());
    Put(w, next + 1, Get(w, 1));
    if (size >= 4) {
      // Divides by cosines already rounded to float, so the result can differ in its last bit from
      // the directly computed factors above.
      Put(w, next + 2, f.R(kFftHalfDouble() / double(Get(w, o + 4))));
      Put(w, next + 3, f.R(kFftHalfDouble() / double(Get(w, o + 6))));
      for (uint32_t j = 4; j < size; j += 4) {
        // Doubling the angle step means taking every second group of four.
        for (uint32_t i = 0; i < 4; ++i) Put(w, next + j + i, Get(w, o + 2 * j + i));
      }
    }
  }
}
GUEST_ROUTINE(kBuildTwiddleTableAt, BuildTwiddleTable, guest::Cdecl);

void BuildCosineTable(X86Context& c, uint32_t nc, uint32_t work, uint32_t table) {
  Arith f{c};
  memory::Store32(work + 4, nc);
  if (nc <= 1) return;
  const uint32_t h = nc / 2;
  const float e = float(f.R(double(kFftQuarterPi()) / double(h)));
  Put(table, 0, std::cos(f.R(double(e) * double(h))));
  // Read back from the stored float, so table[0] must be written first. Entry 0 is the one that is
  // not halved.
  Put(table, h, f.R(double(kFftHalf()) * double(Get(table, 0))));
  for (uint32_t j = 1; j < h; ++j) {
    const double angle = f.R(double(j) * double(e));
    // Cosines fill the table upwards and sines downwards from the end: for nc = 8, j = 1 writes
    // 0.49039 to entry 1 and 0.09755 to entry 7.
    Put(table, j, f.R(double(kFftHalf()) * std::cos(angle)));
    Put(table, nc - j, f.R(double(kFftHalf()) * std::sin(angle)));
  }
}
GUEST_ROUTINE(kBuildCosineTableAt, BuildCosineTable, guest::Cdecl);

void FftBitReverse(uint32_t n, uint32_t offsets, uint32_t a) { Reversal(n, offsets, a, false); }
GUEST_ROUTINE(kFftBitReverseAt, FftBitReverse, guest::Cdecl);

void FftBitReverseConjugate(uint32_t n, uint32_t offsets, uint32_t a) { Reversal(n, offsets, a, true); }
GUEST_ROUTINE(kFftBitReverseConjugateAt, FftBitReverseConjugate, guest::Cdecl);

void FftFirstStage(X86Context& c, uint32_t n, uint32_t a, uint32_t t) { FirstStage(c, n, a, t, false); }
GUEST_ROUTINE(kFftFirstStageAt, FftFirstStage, guest::Cdecl);

void FftFirstStageConjugate(X86Context& c, uint32_t n, uint32_t a, uint32_t t) { FirstStage(c, n, a, t, true); }
GUEST_ROUTINE(kFftFirstStageConjugateAt, FftFirstStageConjugate, guest::Cdecl);

// The same split as the first stage, but its sub-table of n/4 floats stores each p below m / 2, so
// nothing is interpolated; the upper half is mirrored from q = m - p.
void FftStageA(X86Context& c, uint32_t n, uint32_t b, uint32_t t) {
  const uint32_t m = n / 8;
  const double t1 = Get(t, 1);
  std::vector<Cx> w1(m), w3(m);
  for (uint32_t p = 1; p < m; ++p) {
    if (2 * p < m) {
      w1[p] = {Get(t, 4 * p), Get(t, 4 * p + 1)};
      w3[p] = {Get(t, 4 * p + 2), Get(t, 4 * p + 3)};
    } else if (2 * p == m) {
      w1[p] = {t1, t1};
      w3[p] = {-t1, t1};
    } else {
      const uint32_t q = m - p;
      w1[p] = {Get(t, 4 * q + 1), Get(t, 4 * q)};
      w3[p] = {-double(Get(t, 4 * q + 3)), -double(Get(t, 4 * q + 2))};
    }
  }
  SplitFirst(Arith{c}, n, b, w1, w3, false);
}
GUEST_ROUTINE(kFftStageAAt, FftStageA, guest::Cdecl);

// Splits a block whose input still needs the factor W_2L^p, where L = n/2. That factor is folded
// into the butterflies and output twiddles, using a sub-table of n/2 floats.
void FftStageB(X86Context& c, uint32_t n, uint32_t b, uint32_t t) {
  Arith f{c};
  const uint32_t m = n / 8;
  const double t1 = Get(t, 1);
  const Cx w8{t1, t1}, w83{-t1, t1};
  for (uint32_t p = 0; p < m; ++p) {
    Cx z0 = GetCx(b, p), z1 = GetCx(b, p + m), z2 = GetCx(b, p + 2 * m), z3 = GetCx(b, p + 3 * m);
    Cx x0 = f.PlusI(z0, z2), x1 = f.MinusI(z0, z2), x2 = f.PlusI(z1, z3), x3 = f.MinusI(z1, z3);
    Cx y0 = f.Add(x0, f.Mul(w8, x2)), y1 = f.Sub(x0, f.Mul(w8, x2));
    Cx y2 = f.Add(x1, f.Mul(w83, x3)), y3 = f.Sub(x1, f.Mul(w83, x3));
    if (p != 0) {
      Cx v1{Get(t, 4 * p), Get(t, 4 * p + 1)};
      Cx v3{Get(t, 4 * p + 2), Get(t, 4 * p + 3)};
      // At the midpoint the angles are 22.5 and 67.5 degrees, so the cube is the first root with
      // its parts swapped; the stored cube can differ in the last bit.
      if (2 * p == m) v3 = {Get(t, 2 * m + 1), Get(t, 2 * m)};
      y0 = f.Mul(v1, y0);
      y1 = f.Mul(v1, y1);
      y2 = f.Mul(v3, y2);
      y3 = f.Mul(v3, y3);
    }
    PutCx(b, p, y0);
    PutCx(b, p + m, y1);
    PutCx(b, p + 2 * m, y2);
    PutCx(b, p + 3 * m, y3);
  }
}
GUEST_ROUTINE(kFftStageBAt, FftStageB, guest::Cdecl);

// Needs the 4-float sub-table, where t2 is 0.5 / cos(22.5 degrees). Then t1 * t2 = 0.38268 is the
// sine and t2 + s = 0.92388 the cosine of that angle.
void FftLeaf16A(X86Context& c, uint32_t b, uint32_t t) {
  Arith f{c};
  const double t1 = Get(t, 1), t2 = Get(t, 2);
  const double s = f.R(t1 * t2);
  const Cx w16{f.R(t2 + s), s};
  Leaf(f, b, 16, Powers({{1, 0}, w16, {t1, t1}, {w16.im, w16.re}, {0, 1}}), nullptr);
}
GUEST_ROUTINE(kFftLeaf16AAt, FftLeaf16A, guest::Cdecl);

// Reads W_32 to the powers 1, 2 and 3 from the 16-float sub-table and mirrors the rest. All powers
// twist the input, and the even ones double as the W_16 roots.
void FftLeaf16B(X86Context& c, uint32_t b, uint32_t t) {
  Arith f{c};
  const double t1 = Get(t, 1);
  const Cx w1{Get(t, 4), Get(t, 5)}, w2{Get(t, 8), Get(t, 9)}, w3{Get(t, 6), Get(t, 7)};
  const std::vector<Cx> w32 = Powers({{1, 0}, w1, w2, w3, {t1, t1}, {w3.im, w3.re}, {w2.im, w2.re}, {w1.im, w1.re}, {0, 1}});
  std::vector<Cx> w16(16);
  for (uint32_t m = 0; m < 16; ++m) w16[m] = w32[2 * m];
  Leaf(f, b, 16, w16, &w32);
}
GUEST_ROUTINE(kFftLeaf16BAt, FftLeaf16B, guest::Cdecl);

void FftLeaf8A(X86Context& c, uint32_t b, uint32_t t) { Leaf(Arith{c}, b, 8, EighthRoots(Get(t, 1)), nullptr); }
GUEST_ROUTINE(kFftLeaf8AAt, FftLeaf8A, guest::Cdecl);

// Takes W_16 from floats 4 and 5 of the 8-float sub-table; its powers twist the input before the
// plain 8-point sum.
void FftLeaf8B(X86Context& c, uint32_t b, uint32_t t) {
  const double t1 = Get(t, 1);
  const Cx w1{Get(t, 4), Get(t, 5)};
  const std::vector<Cx> w16 = Powers({{1, 0}, w1, {t1, t1}, {w1.im, w1.re}, {0, 1}});
  Leaf(Arith{c}, b, 8, EighthRoots(t1), &w16);
}
GUEST_ROUTINE(kFftLeaf8BAt, FftLeaf8B, guest::Cdecl);

void FftSmall(X86Context& c, uint32_t a, uint32_t count) {
  Arith f{c};
  const Cx roots4[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  std::vector<Cx> in(count);
  for (uint32_t p = 0; p < count; ++p) in[p] = GetCx(a, p);
  for (uint32_t k = 0; k < count; ++k) {
    Cx sum = in[0];
    for (uint32_t p = 1; p < count; ++p) {
      // count must be 2 or 4 so that 4 / count steps evenly through the roots: for count = 2, p =
      // k = 1 picks entry 2, which is -1.
      const Cx w = roots4[((p * k) % count) * (4 / count)];
      sum = f.Add(sum, f.Mul(w, in[p]));
    }
    PutCx(a, k, sum);
  }
}

}  // namespace video
