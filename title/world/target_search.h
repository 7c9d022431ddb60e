#pragma once
// How a character or world object picks the object to turn to: its side and a relation
// make a pair of 64-bit masks (bits a candidate must all have, bits that keep it out of the
// search), the nearest candidate within the search range and view cone of its controller
// parameters wins, and a candidate may be asked whether a holder can take it.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

// Flag bit of both routines: only objects that can be taken.
inline constexpr uint32_t kTargetTakeable = 0x4;

void BuildTargetMasks(X86Context& c, uint32_t object, uint8_t relation, uint8_t flags, uint32_t required,
                      uint32_t excluded);
uint32_t FindNearestObjectInView(X86Context& c, uint32_t object, uint8_t flags, uint32_t requiredLow,
                                 uint32_t requiredHigh, uint32_t excludedLow, uint32_t excludedHigh);
bool IsTakeableBy(X86Context& c, uint32_t candidate, uint32_t holder);

}  // namespace world
