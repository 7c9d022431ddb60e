#pragma once
// The building blocks of the kit's in-place split-radix FFT over single-precision floats:
// the twiddle and cosine table builders, the bit-reversal permutations, the split stages
// and the 8- and 16-point leaves. Arrays hold complex values as (re, im) float pairs;
// lengths count floats. Every x87 step rounds to the calling thread's precision.

#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

void BuildTwiddleTable(X86Context& c, uint32_t nw, uint32_t work, uint32_t w);
void BuildCosineTable(X86Context& c, uint32_t nc, uint32_t work, uint32_t table);
void FftBitReverse(uint32_t n, uint32_t offsets, uint32_t a);
void FftBitReverseConjugate(uint32_t n, uint32_t offsets, uint32_t a);
void FftFirstStage(X86Context& c, uint32_t n, uint32_t a, uint32_t t);
void FftFirstStageConjugate(X86Context& c, uint32_t n, uint32_t a, uint32_t t);
void FftStageA(X86Context& c, uint32_t n, uint32_t b, uint32_t t);
void FftStageB(X86Context& c, uint32_t n, uint32_t b, uint32_t t);
void FftLeaf16A(X86Context& c, uint32_t b, uint32_t t);
void FftLeaf16B(X86Context& c, uint32_t b, uint32_t t);
void FftLeaf8A(X86Context& c, uint32_t b, uint32_t t);
void FftLeaf8B(X86Context& c, uint32_t b, uint32_t t);

// The plain DFT of a few values (the drivers' 2- and 4-point butterflies): N complex
// values, result in natural order.
void FftSmall(X86Context& c, uint32_t a, uint32_t count);

}  // namespace video
