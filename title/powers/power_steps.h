#pragma once
// Small steps the power classes share: the entries of the base's services, their owner's
// virtual entries, items of the owner's pack, and vector steps that round each x87 result as
// the power code computes it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/shared_power_routines.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

// The slot of a game object's component list.
inline constexpr uint32_t kPowerComponentListSlot = 41;

// The stat table's getters: a stat of the table at a level.
inline constexpr guest::Entry<kStatTableGetEnergyCostAt, guest::Thiscall, float(uint32_t self, int32_t level)>
    kStatTableGetEnergyCost;
inline constexpr guest::Entry<kStatTableGetValueBAt, guest::Thiscall, float(uint32_t self, int32_t level)>
    kStatTableGetValueB;
inline constexpr guest::Entry<0x93314, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed03;
inline constexpr guest::Entry<0x9333C, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed04;
inline constexpr guest::Entry<0x933B4, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed07;
inline constexpr guest::Entry<0x933DC, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed08;
inline constexpr guest::Entry<0x93404, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed09;
inline constexpr guest::Entry<0x9342C, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed10;
inline constexpr guest::Entry<0x9347C, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed12;
inline constexpr guest::Entry<0x934A4, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed13;
inline constexpr guest::Entry<0x934F4, guest::Thiscall, float(uint32_t self, int32_t level)> kStatTableGetNamed15;
inline constexpr guest::Entry<kStatTableGetNamed16At, guest::Thiscall, float(uint32_t self, int32_t level)>
    kStatTableGetNamed16;

// The instance's owner, its descriptor's stat table and its effective level, and a draw of its
// random float.
inline uint32_t PowerInstanceOwner(uint32_t self) { return Instance(self).owner; }
inline uint32_t PowerInstanceStats(uint32_t self) {
  return Instance(self).descriptor + offsetof(PowerDescriptor, stats);
}
inline int32_t PowerInstanceLevel(X86Context& c, uint32_t self) {
  return mainloop::kEffectivePowerLevel(c, Instance(self).level);
}
inline double PowerInstanceRandom(X86Context& c, uint32_t self) { return kRandomFloat(c, self); }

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
// a x b, each product and difference rounded.
inline math::Vec3f PowerCross(const X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  auto d = [&](double p, double q, double r, double s) {
    return float(fpu::Round(c, fpu::Round(c, p * q) - fpu::Round(c, r * s)));
  };
  return {d(a.y, b.z, a.z, b.y), d(a.z, b.x, a.x, b.z), d(a.x, b.y, a.y, b.x)};
}
inline math::Vec3f PowerDifference(const X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
}

// The owner's pack (its resource record's first word) and the item of it a name finds, loaded.
inline constexpr uint32_t kPowerOwnerResourceRecord = 608;
inline uint32_t PowerOwnerPack(uint32_t owner) {
  return memory::Load32(memory::Load32(owner + kPowerOwnerResourceRecord));
}
inline uint32_t PowerPackItem(X86Context& c, uint32_t owner, uint32_t name) {
  return core::kFindPackItem(c, PowerOwnerPack(owner), name, 1);
}
// The same lookups of a sample and of a picture, whose misses are named.
inline uint32_t PowerPackSample(X86Context& c, uint32_t owner, uint32_t name) {
  return core::FindExpectedSample(c, "powers", PowerOwnerPack(owner), name);
}
inline uint32_t PowerPackPicture(X86Context& c, uint32_t owner, uint32_t name) {
  return core::FindExpectedPicture(c, "powers", PowerOwnerPack(owner), name);
}
// The sound of the owner's pack that a name finds, played on the owner when the pack holds it.
inline void PowerPlayPackSound(X86Context& c, uint32_t owner, uint32_t name) {
  const uint32_t item = PowerPackSample(c, owner, name);
  if (item != 0) script::kPlaySound(c, item, owner, 1.0f);
}

// An object's position, from its position slot.
inline constexpr uint32_t kPowerPositionSlot = 1;
inline math::Vec3f PowerObjectPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(PowerCallSlot(c, object, kPowerPositionSlot));
}

// Ends the power through the instance's own end slot.
inline void PowerEnd(X86Context& c, uint32_t self) {
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}

// The component of a type that an object's component list finds through its own find slot, or 0.
inline constexpr uint32_t kPowerFindComponentSlot = 2;
inline uint32_t PowerListComponent(X86Context& c, uint32_t object, uint32_t type) {
  const uint32_t list = PowerCallSlot(c, object, kPowerComponentListSlot);
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(list, kPowerFindComponentSlot),
                                                                      list, type);
}

// Resets the owner's animation channel component, when the owner has one.
inline constexpr uint32_t kPowerAnimChannelType = 0x1DDF4C;
inline void PowerResetAnimChannel(X86Context& c, uint32_t owner) {
  const uint32_t channel = PowerListComponent(c, owner, kPowerAnimChannelType);
  if (channel != 0) components::kAnimChannelComponentReset(c, channel);
}

}  // namespace powers
