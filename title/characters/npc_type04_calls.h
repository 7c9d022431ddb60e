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

namespace characters {

inline constexpr guest::Entry<0x357C0, guest::Cdecl, void(uint32_t owner)> kN4AttachTypedComponentM;
inline constexpr guest::Entry<0x8F5D3, guest::Cdecl, bool(uint32_t object, uint32_t handle)> kN4HandleRefersTo;
inline constexpr guest::Entry<0x375C3, guest::Cdecl, uint32_t(uint32_t out, float x, float y, float z, int32_t angle)>
    kN4SetRotationZ;
inline constexpr guest::Entry<0x568E9, guest::Cdecl,
                              void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                                   int32_t node, uint32_t out, float scale)>
    kN4NodeMatrixScaled;
inline constexpr guest::Entry<0x382AE, guest::Cdecl, uint32_t(uint32_t out, uint32_t a, uint32_t b)> kN4Multiply;
inline constexpr guest::Entry<0x38972, guest::Cdecl, uint32_t(uint32_t out, uint32_t m)> kN4InvertRigid;
inline constexpr guest::Entry<0x37252, guest::Cdecl, uint32_t(uint32_t out, uint32_t m, uint32_t v)> kN4TransformPoint;
inline constexpr guest::Entry<0xCFB57, guest::Cdecl, void(uint32_t object, uint32_t matrix)> kN4AttachedWorldMatrix;
inline constexpr guest::Entry<0x3A139, guest::Cdecl, int32_t()> kN4StepIndex;
inline constexpr guest::Entry<0x1F081, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t model, uint32_t modelWord, uint32_t matrix, uint32_t p0,
                                       uint32_t p1, uint32_t p2, uint32_t p3, uint32_t columns, uint32_t rows,
                                       float horizontal, float vertical, float pull, float velocity, uint32_t wind)>
    kN4ClothCreate;
inline constexpr guest::Entry<0x1D474, guest::Thiscall, void(uint32_t self, uint32_t matrix)> kN4SetRootMatrix;
inline constexpr guest::Entry<0x1D4B6, guest::Thiscall,
                              void(uint32_t self, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)>
    kN4SetVectors;
inline constexpr guest::Entry<0x1D4F1, guest::Thiscall, uint32_t(uint32_t self, uint32_t index)> kN4GetNodeMatrix;
inline constexpr guest::Entry<0x1D513, guest::Thiscall, void(uint32_t self, uint32_t position, float a, float b, uint32_t word)>
    kN4ModelDraw;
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
