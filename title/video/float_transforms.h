#pragma once
// The real DFT and the cosine transform, both in place over single-precision floats and
// built on one complex FFT whose drivers pick the stages and leaves for each block.

#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

void RealDft(X86Context& c, uint32_t n, int32_t sign, uint32_t a, uint32_t work, uint32_t table);
void CosineTransform(X86Context& c, uint32_t n, int32_t sign, uint32_t a, uint32_t work, uint32_t table);
void RealDftForwardPass(X86Context& c, uint32_t n, uint32_t a, uint32_t nc, uint32_t cosines);
void RealDftInversePass(X86Context& c, uint32_t n, uint32_t a, uint32_t nc, uint32_t cosines);
void CosineTransformPass(X86Context& c, uint32_t n, uint32_t a, uint32_t nc, uint32_t cosines);
void ComplexFftForward(X86Context& c, uint32_t n, uint32_t a, uint32_t offsets, uint32_t nw, uint32_t w);
void ComplexFftInverse(X86Context& c, uint32_t n, uint32_t a, uint32_t offsets, uint32_t nw, uint32_t w);
void FftQuarterSplitA(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w);
void FftQuarterSplitB(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w);
void FftLastLevelA(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w);
void FftLastLevelB(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w);
void FftLeafGroup(X86Context& c, uint32_t n, uint32_t a, uint32_t nw, uint32_t w);

}  // namespace video
