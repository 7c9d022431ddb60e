#pragma once
// The routines of other families that NpcType04 calls, beyond those the other classes share,
// each through its guest entry with its owner's contract, and helpers over its fields.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/characters/npc_type03_calls.h"
#include "title/characters/npc_type04.h"
#include "title/characters/npc_type05_calls.h"
#include "title/math/matrix.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace characters {

inline constexpr guest::Entry<0x40A70, guest::Cdecl,
                              void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc,
                                   float value)>
    kN4SpawnEffectBurst;

// The tuning values of the class.
inline float N4CloseRange() { return N3F<0x1E6744>(); }
inline float N4MidRange() { return N3F<0x1E6748>(); }
inline float N4FarRange() { return N3F<0x1E674C>(); }
inline float N4EngageRange() { return N3F<0x1E6750>(); }
inline float N4ArriveRange() { return N3F<0x1E6754>(); }
GUEST_GLOBAL(int32_t, NpcType04ApproachFrames, 0x4542B4);

inline NpcType04& N4(uint32_t self) { return memory::Ref<NpcType04>(self); }
template <class T>
inline uint32_t N4Field(uint32_t self, const T& field) {
  return self + uint32_t(reinterpret_cast<const uint8_t*>(&field) - reinterpret_cast<const uint8_t*>(&N4(self)));
}
// A step of x87 arithmetic rounded as the thread's control word says.
struct N4Math {
  const X86Context& c;
  float R(double v) const { return float(fpu::Round(c, v)); }
};

}  // namespace characters
