#pragma once
// What the owner-effect components share: their owner through its handle (fetched afresh for
// each use, so a deleted owner reads as the null object), calls of an object's virtual slots,
// the random draws, the particle and sprite services, and the two node-point queries through
// which an owner's model gives the world position of one of its nodes.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/components/registered_object.h"
#include "title/components/slot_calls.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace components {

// Game-object slots these components call (thiscall, no stack arguments unless said).
inline constexpr uint32_t kFxSlotPosition = 1;     // pointer to x, y, z
inline constexpr uint32_t kFxSlotSetHeading = 2;   // (heading)
inline constexpr uint32_t kFxSlotHeading = 3;      // Angle16 in ax
inline constexpr uint32_t kFxSlotRadius = 5;       // float
inline constexpr uint32_t kFxSlotHeight = 7;       // float
inline constexpr uint32_t kFxSlotSetScale = 14;    // (float)
inline constexpr uint32_t kFxSlotScale = 15;       // float
inline constexpr uint32_t kFxSlotModel = 35;       // the model object; its slot 7 gives the node-matrix set
inline constexpr uint32_t kFxSlotMount = 36;       // its slot 11 fills a Matrix43 with the attachment point
inline constexpr uint32_t kFxSlotAttachment = 37;  // slot 5: the parent's handle, slot 9: attached (al)
inline constexpr uint32_t kFxSlotRender = 38;      // the render part
inline constexpr uint32_t kFxSlotValue = 40;       // slot 7: maximum, 9: value, 10: set value
inline constexpr uint32_t kFxSlotList = 41;        // the component list (slot 2 finds, slot 12 rate)

// ModelNodeMatrixRotated: a node's point placed at a position and heading.
// ModelBuildSectionMatrices: a section element's point placed at a position and heading.

// The player records (PlayerSlot, 184 bytes each) and the word of a hero object that names
// its record.
inline constexpr uint32_t kFxPlayerSlots = 0x44A820;
inline constexpr uint32_t kFxPlayerSlotSize = 184;
inline constexpr uint32_t kFxHeroPlayerIndex = 0x368;
inline uint32_t FxPlayerSlotOf(uint32_t hero) {
  return kFxPlayerSlots + memory::Load32(hero + kFxHeroPlayerIndex) * kFxPlayerSlotSize;
}

// Vector steps on the x87 unit, each component rounded as the title rounds it and stored.
inline math::Vec3f FxScaled(X86Context& c, const math::Vec3f& v, double k) {
  return {float(fpu::Round(c, v.x * k)), float(fpu::Round(c, v.y * k)), float(fpu::Round(c, v.z * k))};
}
inline math::Vec3f FxSum(X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
          float(fpu::Round(c, double(a.z) + b.z))};
}
inline math::Vec3f FxDifference(X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
}
// a + d k and a - d k.
inline math::Vec3f FxAddScaled(X86Context& c, const math::Vec3f& a, const math::Vec3f& d, double k) {
  return {float(fpu::Round(c, a.x + fpu::Round(c, d.x * k))), float(fpu::Round(c, a.y + fpu::Round(c, d.y * k))),
          float(fpu::Round(c, a.z + fpu::Round(c, d.z * k)))};
}
inline math::Vec3f FxSubScaled(X86Context& c, const math::Vec3f& a, const math::Vec3f& d, double k) {
  return {float(fpu::Round(c, a.x - fpu::Round(c, d.x * k))), float(fpu::Round(c, a.y - fpu::Round(c, d.y * k))),
          float(fpu::Round(c, a.z - fpu::Round(c, d.z * k)))};
}

// The owner of a component, fetched afresh from its handle.
inline uint32_t FxOwner(X86Context& c, uint32_t component) {
  return core::kObjectHandleGet(c, component + offsetof(RegisteredObject, owner));
}
// A slot without stack arguments that answers a word, a float or an Angle16.
inline uint32_t FxSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, slot);
}
inline double FxSlotFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<double(uint32_t)>(c, object, slot);
}
inline int32_t FxSlotAngle(X86Context& c, uint32_t object, uint32_t slot) {
  return int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, object, slot));
}
inline bool FxSlotFlag(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<uint8_t(uint32_t)>(c, object, slot) != 0;
}
inline uint64_t FxMask(X86Context& c, uint32_t object) { return core::kGetStateMask(c, object); }
inline uint32_t FxRandom16(X86Context& c) { return math::kRandomNext(c) & 0xFFFF; }

// One of the shared random vectors, drawn into a guest local.
template <const auto& Draw>
math::Vec3f FxDrawVector(X86Context& c) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  Draw(c, v.address);
  return *v;
}
inline math::Vec3f FxRandomPointInUnitSphere(X86Context& c) { return FxDrawVector<kRandomPointInUnitSphere>(c); }
inline math::Vec3f FxRandomUnitVector(X86Context& c) { return FxDrawVector<kRandomUnitVector>(c); }

// The world point of node n of an object's model, asked in the order the title asks it: the
// node-matrix set's pose (model slot 7, then its slot 10), the heading, the position, then the
// render part's model record. `object` is called before each use (a handle fetched afresh, or
// a fixed object). The point goes to `out`, a guest Vec3f.
template <class Object>
void FxNodeWorldPoint(X86Context& c, Object object, int32_t n, uint32_t out) {
  const uint32_t set = FxSlot(c, FxSlot(c, object(), kFxSlotModel), 7);
  const uint32_t pose = FxSlot(c, set, 10);
  const int32_t heading = FxSlotAngle(c, object(), kFxSlotHeading);
  const math::Vec3f p = memory::Ref<math::Vec3f>(FxSlot(c, object(), kFxSlotPosition));
  const uint32_t model = FxSlot(c, FxSlot(c, object(), kFxSlotRender), 1);
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, pose, n, out, 0, 1.0f);
}

}  // namespace components
