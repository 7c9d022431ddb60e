#pragma once
// What the kind classes do to and with their owner and their effect: model items, state
// bits, the effect's source, sounds, positions and the calls that the hit operations share.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/kind_classes.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace components {

// Shared views of the routines that several kind files call.
inline constexpr guest::Entry<0x40A70, guest::Cdecl,
                              void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc,
                                   float value)>
    kKindSpawnEffectBurst;

inline uint32_t KindCallSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}
inline math::Vec3f KindPositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(KindCallSlot(c, object, core::kSlotPosition));
}
inline void KindSetScale(X86Context& c, uint32_t object, float scale) {
  guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, core::VirtualSlot(object, 14), object, scale);
}
inline double KindGetScale(X86Context& c, uint32_t object) {
  return guest::CallAt<guest::Thiscall, double(uint32_t)>(c, core::VirtualSlot(object, core::kSlotScale), object);
}
inline void KindSetHeading(X86Context& c, uint32_t object, int32_t angle) {
  guest::CallAt<guest::Thiscall, void(uint32_t, int32_t)>(c, core::VirtualSlot(object, 2), object, angle);
}
inline uint32_t KindDraw16(X86Context& c) { return math::kRandomNext(c) & 0xFFFF; }

// OR bits into the owner's 64-bit state mask.
inline void KindAddOwnerState(X86Context& c, uint32_t owner, uint32_t low, uint32_t high) {
  const uint64_t mask = core::kGetStateMask(c, owner);
  core::kSetStateMask(c, owner, uint32_t(mask) | low, uint32_t(mask >> 32) | high);
}
inline bool KindHasState(X86Context& c, uint32_t object, uint64_t bits) {
  return (core::kGetStateMask(c, object) & bits) != 0;
}

// The render part's two model items, the part asked for afresh before each.
inline void KindSetModelItems(X86Context& c, uint32_t owner, uint32_t pack, uint32_t first, uint32_t second) {
  uint32_t render = KindCallSlot(c, owner, core::kSlotRender);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(render, 2), render,
                                                          core::kFindPackItem(c, pack, first, 1));
  render = KindCallSlot(c, owner, core::kSlotRender);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(render, 4), render,
                                                          core::FindExpectedPicture(c, "components", pack, second));
}

inline int32_t KindPlaySound(X86Context& c, uint32_t pack, uint32_t item, uint32_t emitter) {
  return script::kPlaySound(c, core::FindExpectedSample(c, "components", pack, item), emitter, 1.0f);
}

// The effect object's class, by the type record its image table names.
inline uint32_t EffectObjectTypeRecord() {
  return memory::Load32(memory::Load32(kEffectObjectVtable - 4) + 12);
}
inline uint32_t KindAsEffectObject(X86Context& c, uint32_t object) {
  return crt::kDynamicCast(c, object, 0, kGameObjectTypeRecord, EffectObjectTypeRecord(), 0);
}

// The object an effect was made for, read through a temporary copy of its handle.
inline uint32_t KindEffectSource(X86Context& c, uint32_t effect) {
  guest::StackFrame frame(c);
  const uint32_t copy = frame.Alloc(4);
  core::kCopyObjectHandle(c, copy, effect + kEffectObjectSource);
  const uint32_t source = core::kObjectHandleGet(c, copy);
  math::kReleaseLinks(c, copy);
  return source;
}

inline float KindDamage(uint32_t self) {
  const uint32_t p = memory::Load32(self + offsetof(KindObject, properties));
  return p ? memory::LoadF32(p + offsetof(KindProperties, damage)) : 0.0f;
}

}  // namespace components
