#pragma once
// Three small level entities, each publishing its position into a fixed global triple that
// other code of the title reads: A and B as whole numbers, C as the floats themselves.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kGlobalPointMarkerAVtable = 0x1C40CC;
inline constexpr uint32_t kGlobalPointMarkerBVtable = 0x1C4184;
inline constexpr uint32_t kGlobalPointMarkerCVtable = 0x1C423C;

// The triples are words of the level parameter block (title/core/object_system.h).
inline constexpr uint32_t kGlobalPointAOffset = 0x0;
inline constexpr uint32_t kGlobalPointBOffset = 0xC;
inline constexpr uint32_t kGlobalPointCOffset = 0x18;

struct GlobalPointMarker {
  static uint32_t ConstructA(X86Context& c, uint32_t self, float x, float y, float z);  // GlobalPointMarkerA
  static uint32_t ConstructB(X86Context& c, uint32_t self, float x, float y, float z);  // GlobalPointMarkerB
  static uint32_t ConstructC(X86Context& c, uint32_t self, float x, float y, float z);  // GlobalPointMarkerC
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace world
