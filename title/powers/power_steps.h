#pragma once
// Small steps the power classes share: the entries of the base's services, their owner's
// virtual entries, items of the owner's pack, and vector steps that round each x87 result as
// the power code computes it.

#include <cstdint>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/shared_power_routines.h"

namespace powers {

// The base's services, called through their entries as every power calls them.
inline constexpr guest::Entry<kDescriptorConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t id, int32_t heroIndex, uint32_t keyName, uint32_t nameB,
                                       uint32_t nameC)>
    kPowerDescriptorConstruct;
inline constexpr guest::Entry<kInstanceConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor,
                                       uint8_t start)>
    kPowerInstanceConstruct;
inline constexpr guest::Entry<kInstanceDestructAt, guest::Thiscall, void(uint32_t self)> kPowerInstanceDestruct;
inline constexpr guest::Entry<kInstanceScaledValueAt, guest::Thiscall, float(uint32_t self)> kPowerInstanceScaledValue;
inline constexpr guest::Entry<kInstanceRandomFloatAt, guest::Thiscall, float(uint32_t self)> kPowerInstanceRandomFloat;
inline constexpr guest::Entry<kInstanceRandomInUnitSphereAt, guest::Thiscall, void(uint32_t self, uint32_t out)>
    kPowerInstanceRandomInUnitSphere;
inline constexpr guest::Entry<kEffectivePowerLevelAt, guest::Cdecl, int32_t(int32_t level)> kPowerEffectiveLevel;
inline constexpr guest::Entry<kRandomFloatAt, guest::Conv<guest::kResultXmm0>, float()> kPowerRandomFloat;
inline constexpr guest::Entry<kPlayOwnerAnimationByNameAt, guest::Cdecl,
                              int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode, float blend,
                                      uint32_t flags, uint32_t out)>
    kPowerPlayOwnerAnimation;
inline constexpr guest::Entry<kFindTargetInRangeAt, guest::Cdecl,
                              uint32_t(uint32_t owner, float a, float b, float cRange, uint32_t d, uint8_t turn,
                                       uint32_t e, uint32_t f, uint32_t g)>
    kPowerFindTargetInRange;

// The stat table's getters: a stat of the table at a level.
inline constexpr guest::Entry<kStatTableGetEnergyCostAt, guest::Thiscall, float(uint32_t self, int32_t level)>
    kStatTableGetEnergyCost;
inline constexpr guest::Entry<kStatTableGetValueBAt, guest::Thiscall, float(uint32_t self, int32_t level)>
    kStatTableGetValueB;
inline constexpr guest::Entry<0x69B92, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed00;
inline constexpr guest::Entry<0x932C4, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed01;
inline constexpr guest::Entry<0x932EC, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed02;
inline constexpr guest::Entry<0x93314, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed03;
inline constexpr guest::Entry<0x9333C, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed04;
inline constexpr guest::Entry<0x93364, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed05;
inline constexpr guest::Entry<0x9338C, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed06;
inline constexpr guest::Entry<0x933B4, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed07;
inline constexpr guest::Entry<0x933DC, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed08;
inline constexpr guest::Entry<0x93404, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed09;
inline constexpr guest::Entry<0x9342C, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed10;
inline constexpr guest::Entry<0x93454, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed11;
inline constexpr guest::Entry<0x9347C, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed12;
inline constexpr guest::Entry<0x934A4, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed13;
inline constexpr guest::Entry<0x934CC, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed14;
inline constexpr guest::Entry<0x934F4, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed15;
inline constexpr guest::Entry<kStatTableGetNamed16At, guest::Thiscall, float(uint32_t self, int32_t level)>
    kStatTableGetNamed16;
inline constexpr guest::Entry<0x69C46, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed17;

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
