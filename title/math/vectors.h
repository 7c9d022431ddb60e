#pragma once
// Lengths, distances, plane distances and normalisation of the title's vectors, the
// quaternion routines and the growing of boxes (the record views are in vector.h).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace math {

// The empty box: a large minimum and its opposite as the maximum.
GUEST_IMAGE_VALUE(float, kEmptyBoxMin, 0x1B498C);
GUEST_IMAGE_VALUE(float, kEmptyBoxMax, 0x1B7B40);

double Vec3Length(uint32_t v);
double Vec3Normalize(uint32_t v);
double Vec3Distance(uint32_t a, uint32_t b);
double Vec3DistanceSquared(const X86Context& c, uint32_t a, uint32_t b);
double DotOfDifference(const X86Context& c, uint32_t a, uint32_t b, uint32_t cArg);
double DotOfDifference2D(const X86Context& c, uint32_t a, uint32_t b, uint32_t cArg);

}  // namespace math
