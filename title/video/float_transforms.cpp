/*
 * Transforms n floats of guest memory in place, n being a power of two, with twiddle and cosine
 * tables reused between calls. RealDft and CosineTransform first let Tables build what n needs,
 * then chain the complex FFT with the passes around it; the sign picks the direction and with it
 * the order of those steps. Above 32 floats, Complex goes from the whole block down: a first
 * stage, quarter splits, a last level, leaves, then a bit reversal. The work area holds the two
 * table sizes in its first words and the reversal offsets after them.
 */
#include "title/video/float_transforms.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/video/entries.h"
#include "title/video/float_fft.h"

namespace video {
namespace {

constexpr guest::ImageConstant<float, 0x1B4990> kTransformHalf;

float At(uint32_t a, uint32_t i) { return memory::LoadF32(a + 4 * i); }
void Set(uint32_t a, uint32_t i, double v) { memory::StoreF32(a + 4 * i, float(v)); }
// Counts back from the end of the table, so a block asks for the same distance however large nw
// has grown: nw = 256 and back = 8 give w + 4 * 248. back must not exceed nw, or the unsigned
// difference wraps.
uint32_t Slice(uint32_t w, uint32_t nw, uint32_t back) { return w + 4 * (nw - back); }

// The leaves of a block of l floats (64 or 128) of either kind.
void Leaves(X86Context& c, uint32_t l, uint32_t a, uint32_t nw, uint32_t w, bool second) {
  if (l == 128) {
    FftLeaf16A(c, a, Slice(w, nw, 8));
    FftLeaf16B(c, a + 4 * 32, Slice(w, nw, 32));
    FftLeaf16A(c, a + 4 * 64, Slice(w, nw, 8));
    if (second) {
      FftLeaf16B(c, a + 4 * 96, Slice(w, nw, 32));
    } else {
      FftLeaf16A(c, a + 4 * 96, Slice(w, nw, 8));
    }
  } else {
    FftLeaf8A(c, a, Slice(w, nw, 16));
    FftLeaf8B(c, a + 4 * 16, Slice(w, nw, 16));
    FftLeaf8A(c, a + 4 * 32, Slice(w, nw, 16));
    if (second) {
      FftLeaf8B(c, a + 4 * 48, Slice(w, nw, 16));
    } else {
      FftLeaf8A(c, a + 4 * 48, Slice(w, nw, 16));
    }
  }
}

void LastLevel(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w, bool lastSecond) {
  const uint32_t l = n / 4;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t block = a + 4 * l * i;
    // Block 1 is of the second kind in either case and block 3 follows the caller, the same
    // pattern as the quarters in QuarterSplit.
    const bool second = i == 1 || (i == 3 && lastSecond);
    if (second) {
      FftStageB(c, l, block, Slice(w, nw, l));
    } else {
      FftStageA(c, l, block, Slice(w, nw, l / 2));
    }
    Leaves(c, l, block, nw, w, second);
  }
}

// Above n = 32 the inverse differs from the forward transform in the first stage and the bit
// reversal alone; the stages between are shared, so these two conjugate forms must be switched
// together.
void Complex(X86Context& c, uint32_t n, uint32_t a, uint32_t offsets, uint32_t nw, uint32_t w, bool inverse) {
  if (n > 32) {
    const uint32_t q = n / 4;
    if (inverse) {
      FftFirstStageConjugate(c, n, a, Slice(w, nw, q));
    } else {
      FftFirstStage(c, n, a, Slice(w, nw, q));
    }
    // n = 4096 has quarters of 1024 that split again, while n = 1024 has quarters of 256 that get
    // one stage and their last level. 256 and 512 take the last level directly, and 64 and 128 are
    // a single group of leaves.
    if (n > 512) {
      FftQuarterSplitA(c, q, a, nw, w);
      FftQuarterSplitB(c, q, a + 4 * q, nw, w);
      FftQuarterSplitA(c, q, a + 8 * q, nw, w);
      FftQuarterSplitA(c, q, a + 12 * q, nw, w);
    } else if (q > 32) {
      FftLastLevelA(c, n, a, nw, w);
    } else {
      FftLeafGroup(c, n, a, nw, w);
    }
    if (inverse) {
      FftBitReverseConjugate(n, offsets, a);
    } else {
      FftBitReverse(n, offsets, a);
    }
    return;
  }
  // The small sizes run the forward transform on the conjugate and conjugate the result.
  if (inverse) {
    for (uint32_t i = 1; i < n; i += 2) Set(a, i, -double(At(a, i)));
  }
  if (n == 32) {
    FftLeaf16A(c, a, Slice(w, nw, 8));
  } else if (n == 16) {
    FftLeaf8A(c, a, w);
  } else {
    FftSmall(c, a, n / 2);
  }
  if (n >= 16) {
    guest::StackFrame frame(c);
    // The fixed reversal of the leaf's order (its offset table is not kept).
    FftBitReverse(n, frame.Alloc(16), a);
  }
  if (inverse) {
    for (uint32_t i = 1; i < n; i += 2) Set(a, i, -double(At(a, i)));
  }
}

// Builds the tables that n needs; cosine = true for the cosine transform's larger table.
void Tables(X86Context& c, uint32_t n, uint32_t work, uint32_t table, bool cosine, uint32_t& nw, uint32_t& nc) {
  nw = memory::Load32(work);
  if (n > 4 * nw) {
    nw = n / 4;
    BuildTwiddleTable(c, nw, work, table);
  }
  // Read after the twiddle step, so a size that the rebuild may have stored here is the one
  // tested. The cosine table starts right behind the nw twiddles, so its address moves when nw
  // grows.
  nc = memory::Load32(work + 4);
  // The cosine pass needs at least n entries where the real passes manage with a quarter: n = 1024
  // asks for 1024 or 256.
  if (cosine ? n > nc : n > 4 * nc) {
    nc = cosine ? n : n / 4;
    BuildCosineTable(c, nc, work, table + 4 * nw);
  }
}

void RealPass(X86Context& c, uint32_t n, uint32_t a, uint32_t nc, uint32_t cosines, bool inverse) {
  const uint32_t m = n / 2;
  // The stride lets a larger cosine table serve a smaller n: n = 1024 gives 1 with nc = 256 and 4
  // with nc = 1024. kk ends at nc - ks, which keeps both lookups inside the table.
  const uint32_t ks = 2 * nc / m;
  uint32_t kk = 0;
  auto R = [&](double v) { return fpu::Round(c, v); };
  for (uint32_t j = 2; j < m; j += 2) {
    const uint32_t k = n - j;
    kk += ks;
    const double wr = R(double(kTransformHalf()) - At(cosines, nc - kk));
    const double wi = At(cosines, kk);
    const double xr = R(double(At(a, j)) - At(a, k));
    const double xi = R(double(At(a, j + 1)) + At(a, k + 1));
    double yr, yi;
    if (inverse) {
      yr = R(R(wr * xr) + R(wi * xi));
      yi = R(R(wr * xi) - R(wi * xr));
    } else {
      yr = R(R(wr * xr) - R(wi * xi));
      yi = R(R(wr * xi) + R(wi * xr));
    }
    Set(a, j, R(At(a, j) - yr));
    Set(a, j + 1, R(At(a, j + 1) - yi));
    Set(a, k, R(At(a, k) + yr));
    Set(a, k + 1, R(At(a, k + 1) - yi));
  }
}

}  // namespace

void RealDft(X86Context& c, uint32_t n, int32_t sign, uint32_t a, uint32_t work, uint32_t table) {
  uint32_t nw, nc;
  Tables(c, n, work, table, false, nw, nc);
  auto R = [&](double v) { return fpu::Round(c, v); };
  if (sign >= 0) {
    if (n > 4) {
      ComplexFftForward(c, n, a, work + 8, nw, table);
      RealDftForwardPass(c, n, a, nc, table + 4 * nw);
    } else {
      ComplexFftForward(c, 4, a, work + 8, nw, table);
    }
    // The first pair ends as the sum and difference of its two floats: 3 and 1 become 4 and 2. x
    // keeps the difference because the next line overwrites a[0].
    const double x = R(double(At(a, 0)) - At(a, 1));
    Set(a, 0, R(double(At(a, 0)) + At(a, 1)));
    Set(a, 1, x);
  } else {
    // Undoes the forward packing before the passes run. a[1] must be written first, since the next
    // line subtracts the new a[1] from a[0].
    Set(a, 1, R(double(kTransformHalf()) * R(double(At(a, 0)) - At(a, 1))));
    Set(a, 0, R(double(At(a, 0)) - At(a, 1)));
    if (n > 4) {
      RealDftInversePass(c, n, a, nc, table + 4 * nw);
      ComplexFftInverse(c, n, a, work + 8, nw, table);
    } else {
      ComplexFftInverse(c, 4, a, work + 8, nw, table);
    }
  }
}
GUEST_ROUTINE(kRealDftAt, RealDft, guest::Cdecl);

void CosineTransform(X86Context& c, uint32_t n, int32_t sign, uint32_t a, uint32_t work, uint32_t table) {
  uint32_t nw, nc;
  Tables(c, n, work, table, true, nw, nc);
  auto R = [&](double v) { return fpu::Round(c, v); };
  if (sign < 0) {
    const double x = At(a, n - 1);
    // Runs downward because each step overwrites a[j + 1], which the step above has already read.
    // n = 8 starts by writing a[7] from a[6] and a[5], so x saves the old a[7] beforehand.
    for (uint32_t j = n - 2; j >= 2; j -= 2) {
      Set(a, j + 1, R(double(At(a, j)) - At(a, j - 1)));
      Set(a, j, R(double(At(a, j)) + At(a, j - 1)));
    }
    Set(a, 1, R(At(a, 0) - x));
    Set(a, 0, R(At(a, 0) + x));
    if (n > 4) {
      RealDftInversePass(c, n, a, nc, table + 4 * nw);
      ComplexFftInverse(c, n, a, work + 8, nw, table);
    } else {
      ComplexFftInverse(c, 4, a, work + 8, nw, table);
    }
  }
  // Shared by both directions: it is the last step of the inverse and the first step of the
  // forward transform, hence its place between the branches.
  CosineTransformPass(c, n, a, nc, table + 4 * nw);
  if (sign >= 0) {
    if (n > 4) {
      ComplexFftForward(c, n, a, work + 8, nw, table);
      RealDftForwardPass(c, n, a, nc, table + 4 * nw);
    } else {
      ComplexFftForward(c, 4, a, work + 8, nw, table);
    }
    const double x = R(double(At(a, 0)) - At(a, 1));
    Set(a, 0, R(double(At(a, 0)) + At(a, 1)));
    // Runs upward, as a[j - 1] was read by the step before. j = 2 overwrites a[1], so the sum and
    // x are taken from the first pair before the loop.
    for (uint32_t j = 2; j < n; j += 2) {
      Set(a, j - 1, R(double(At(a, j)) - At(a, j + 1)));
      Set(a, j, R(double(At(a, j)) + At(a, j + 1)));
    }
    Set(a, n - 1, x);
  }
}
GUEST_ROUTINE(kCosineTransformAt, CosineTransform, guest::Cdecl);

void RealDftForwardPass(X86Context& c, uint32_t n, uint32_t a, uint32_t nc, uint32_t cosines) {
  RealPass(c, n, a, nc, cosines, false);
}
GUEST_ROUTINE(kRealDftForwardPassAt, RealDftForwardPass, guest::Cdecl);

void RealDftInversePass(X86Context& c, uint32_t n, uint32_t a, uint32_t nc, uint32_t cosines) {
  RealPass(c, n, a, nc, cosines, true);
}
GUEST_ROUTINE(kRealDftInversePassAt, RealDftInversePass, guest::Cdecl);

void CosineTransformPass(X86Context& c, uint32_t n, uint32_t a, uint32_t nc, uint32_t cosines) {
  auto R = [&](double v) { return fpu::Round(c, v); };
  const uint32_t m = n / 2;
  // nc must be at least n, or the stride is 0. With n = 8 and nc = 32 it is 4, and j = 1 reads
  // entries 4 and 28.
  const uint32_t ks = nc / n;
  uint32_t kk = 0;
  for (uint32_t j = 1; j < m; ++j) {
    const uint32_t k = n - j;
    kk += ks;
    const double wr = R(double(At(cosines, kk)) - At(cosines, nc - kk));
    const double wi = R(double(At(cosines, kk)) + At(cosines, nc - kk));
    const double x = R(R(wi * At(a, j)) - R(wr * At(a, k)));
    Set(a, j, R(R(wr * At(a, j)) + R(wi * At(a, k))));
    Set(a, k, x);
  }
  Set(a, m, R(double(At(a, m)) * At(cosines, 0)));
}
GUEST_ROUTINE(kCosineTransformPassAt, CosineTransformPass, guest::Cdecl);

void ComplexFftForward(X86Context& c, uint32_t n, uint32_t a, uint32_t offsets, uint32_t nw, uint32_t w) {
  Complex(c, n, a, offsets, nw, w, false);
}
GUEST_ROUTINE(kComplexFftForwardAt, ComplexFftForward, guest::Cdecl);

void ComplexFftInverse(X86Context& c, uint32_t n, uint32_t a, uint32_t offsets, uint32_t nw, uint32_t w) {
  Complex(c, n, a, offsets, nw, w, true);
}
GUEST_ROUTINE(kComplexFftInverseAt, ComplexFftInverse, guest::Cdecl);

namespace {
// The two quarter splits differ in their stage, its twiddle slice, the kind of their last
// quarter and their last level.
void QuarterSplit(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w, bool second) {
  if (second) {
    FftStageB(c, n, a, Slice(w, nw, n));
  } else {
    FftStageA(c, n, a, Slice(w, nw, n / 2));
  }
  if (n > 512) {
    const uint32_t q = n / 4;
    FftQuarterSplitA(c, q, a, nw, w);
    FftQuarterSplitB(c, q, a + 4 * q, nw, w);
    FftQuarterSplitA(c, q, a + 8 * q, nw, w);
    // The last quarter inherits the kind of the whole block at each depth, so second arrives
    // unchanged at the last level along this path.
    QuarterSplit(c, q, a + 12 * q, nw, w, second);
  } else if (second) {
    FftLastLevelB(c, n, a, nw, w);
  } else {
    FftLastLevelA(c, n, a, nw, w);
  }
}
}  // namespace

void FftQuarterSplitA(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w) {
  QuarterSplit(c, n, a, nw, w, false);
}
GUEST_ROUTINE(kFftQuarterSplitAAt, FftQuarterSplitA, guest::Cdecl);

void FftQuarterSplitB(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w) {
  QuarterSplit(c, n, a, nw, w, true);
}
GUEST_ROUTINE(kFftQuarterSplitBAt, FftQuarterSplitB, guest::Cdecl);

void FftLastLevelA(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w) { LastLevel(c, n, a, nw, w, false); }
GUEST_ROUTINE(kFftLastLevelAAt, FftLastLevelA, guest::Cdecl);

void FftLastLevelB(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w) { LastLevel(c, n, a, nw, w, true); }
GUEST_ROUTINE(kFftLastLevelBAt, FftLastLevelB, guest::Cdecl);

void FftLeafGroup(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w) { Leaves(c, n, a, nw, w, false); }
GUEST_ROUTINE(kFftLeafGroupAt, FftLeafGroup, guest::Cdecl);

}  // namespace video
