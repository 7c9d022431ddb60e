#pragma once
// Small steps the power classes share: their owner's virtual entries, items of the owner's
// pack, and vector steps that round each x87 result as the power code computes it.

#include <cstdint>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"

namespace powers {

inline uint32_t PowerVirtual(uint32_t object, uint32_t slot) {
  return memory::Load32(memory::Load32(object) + 4 * slot);
}
inline uint32_t PowerCallSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerVirtual(object, slot), object);
}
inline double PowerCallSlotFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerVirtual(object, slot), object);
}

// a + d x s, and d x s, each component rounded.
inline math::Vec3f PowerAddScaled(const X86Context& c, const math::Vec3f& a, const math::Vec3f& d, double s) {
  return {float(fpu::Round(c, double(a.x) + fpu::Round(c, double(d.x) * s))),
          float(fpu::Round(c, double(a.y) + fpu::Round(c, double(d.y) * s))),
          float(fpu::Round(c, double(a.z) + fpu::Round(c, double(d.z) * s)))};
}
inline math::Vec3f PowerScaled(const X86Context& c, const math::Vec3f& d, double s) {
  return {float(fpu::Round(c, double(d.x) * s)), float(fpu::Round(c, double(d.y) * s)),
          float(fpu::Round(c, double(d.z) * s))};
}
inline math::Vec3f PowerDifference(const X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
}

}  // namespace powers
