#pragma once
// What the kind classes do to and with their owner and their effect: model items, state
// bits, the effect's source, sounds, positions and the calls that the hit operations share.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/kind_classes.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace components {

// Shared views of the routines that several kind files call.
inline constexpr guest::Entry<0x5A26A, guest::Thiscall, uint64_t(uint32_t self)> kKindGetStateMask;
inline constexpr guest::Entry<0x5D91F, guest::Thiscall, void(uint32_t self, uint32_t low, uint32_t high)>
    kKindSetStateMask;
inline constexpr guest::Entry<0x53968, guest::Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)>
    kKindFindPackItem;
inline constexpr guest::Entry<0x6C5E6, guest::Cdecl, int32_t(uint32_t sound, uint32_t emitter, float volume)>
    kKindPlaySound;
inline constexpr guest::Entry<0x6C759, guest::Cdecl, int32_t(uint32_t sound, float x, float y, float z, float volume)>
    kKindPlaySoundAt;
inline constexpr guest::Entry<0x6B03D, guest::Cdecl, void(int32_t handle)> kKindHoldSound;
inline constexpr guest::Entry<0x6C560, guest::Cdecl, void(int32_t handle)> kKindStopSound;
inline constexpr guest::Entry<0xE7AED, guest::Cdecl, uint32_t()> kKindRandomNext;
inline constexpr guest::Entry<0xE7B8F, guest::Cdecl, uint32_t(uint32_t out)> kKindRandomInUnitSphere;
inline constexpr guest::Entry<0xE7C24, guest::Cdecl, uint32_t(uint32_t out)> kKindRandomVector3;
inline constexpr guest::Entry<0x2BDFB, guest::Thiscall, uint32_t(uint32_t self, uint32_t source)> kKindCopyHandle;
inline constexpr guest::Entry<0xCE880, guest::Cdecl, uint32_t(uint32_t handle)> kKindHandleGet;
inline constexpr guest::Entry<0x528A8, guest::Cdecl, void(uint32_t head)> kKindReleaseLinks;
inline constexpr guest::Entry<0x162571, guest::Cdecl,
                              uint32_t(uint32_t object, int32_t offset, uint32_t from, uint32_t to, uint32_t check)>
    kKindDynamicCast;
inline constexpr guest::Entry<0x60571, guest::Cdecl,
                              void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
    kKindEmit;
inline constexpr guest::Entry<0x48E4A, guest::Cdecl,
                              void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t bits,
                                   uint32_t sixth, uint32_t amountOut, uint32_t stopOut, uint32_t push)>
    kKindApplyDamage;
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
inline uint32_t KindDraw16(X86Context& c) { return kKindRandomNext(c) & 0xFFFF; }

// OR bits into the owner's 64-bit state mask.
inline void KindAddOwnerState(X86Context& c, uint32_t owner, uint32_t low, uint32_t high) {
  const uint64_t mask = kKindGetStateMask(c, owner);
  kKindSetStateMask(c, owner, uint32_t(mask) | low, uint32_t(mask >> 32) | high);
}
inline bool KindHasState(X86Context& c, uint32_t object, uint64_t bits) {
  return (kKindGetStateMask(c, object) & bits) != 0;
}

// The render part's two model items, the part asked for afresh before each.
inline void KindSetModelItems(X86Context& c, uint32_t owner, uint32_t pack, uint32_t first, uint32_t second) {
  uint32_t render = KindCallSlot(c, owner, core::kSlotRender);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(render, 2), render,
                                                          kKindFindPackItem(c, pack, first, 1));
  render = KindCallSlot(c, owner, core::kSlotRender);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(render, 4), render,
                                                          kKindFindPackItem(c, pack, second, 1));
}

inline int32_t KindPlaySound(X86Context& c, uint32_t pack, uint32_t item, uint32_t emitter) {
  return kKindPlaySound(c, kKindFindPackItem(c, pack, item, 1), emitter, 1.0f);
}

// The effect object's class, by the type record its image table names.
inline uint32_t EffectObjectTypeRecord() {
  return memory::Load32(memory::Load32(kEffectObjectVtable - 4) + 12);
}
inline uint32_t KindAsEffectObject(X86Context& c, uint32_t object) {
  return kKindDynamicCast(c, object, 0, kGameObjectTypeRecord, EffectObjectTypeRecord(), 0);
}

// The object an effect was made for, read through a temporary copy of its handle.
inline uint32_t KindEffectSource(X86Context& c, uint32_t effect) {
  guest::StackFrame frame(c);
  const uint32_t copy = frame.Alloc(4);
  kKindCopyHandle(c, copy, effect + kEffectObjectSource);
  const uint32_t source = kKindHandleGet(c, copy);
  kKindReleaseLinks(c, copy);
  return source;
}

inline float KindDamage(uint32_t self) {
  const uint32_t p = memory::Load32(self + offsetof(KindObject, properties));
  return p ? memory::LoadF32(p + offsetof(KindProperties, damage)) : 0.0f;
}

}  // namespace components
