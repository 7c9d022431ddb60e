#pragma once
// The views of the services that pack model objects and rigid bodies share, declared once for
// the three files of the family.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"

namespace components {

inline constexpr guest::Entry<0x5A26A, guest::Thiscall, uint64_t(uint32_t object)> kPackGetStateMask;
inline constexpr guest::Entry<0x5D91F, guest::Thiscall, void(uint32_t self, uint32_t low, uint32_t high)> kPackSetStateMask;
inline constexpr guest::Entry<0x5D8CE, guest::Thiscall, void(uint32_t self, uint32_t position)> kPackSetPosition;
inline constexpr guest::Entry<0x5AA98, guest::Cdecl, void(uint32_t object)> kPackRetire;
inline constexpr guest::Entry<0x5A07F, guest::Thiscall, double(uint32_t self)> kPackNextRandomFloat;
inline constexpr guest::Entry<0x5A06A, guest::Thiscall, int32_t(uint32_t self)> kPackNextRandom;
inline constexpr guest::Entry<0x55F14, guest::Cdecl, uint32_t()> kPackResetModelDrawState;
inline constexpr guest::Entry<0x53968, guest::Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kPackFindPackItem;
inline constexpr guest::Entry<0x3794F, guest::Cdecl, uint32_t(uint32_t out, uint32_t m)> kPackMatrixToQuaternion;
inline constexpr guest::Entry<0x373DD, guest::Cdecl, void(uint32_t q)> kPackQuaternionNormalize;
inline constexpr guest::Entry<0x7571A, guest::Cdecl, double(uint32_t level, float x, float y, float z, float radius)> kPackFloorHeightAt;
inline constexpr guest::Entry<kEmitBlastAt, guest::Cdecl, void(uint32_t position, float scale)> kPackEmitBlast;
inline constexpr guest::Entry<0x3707C, guest::Cdecl, uint32_t(uint32_t m, float s)> kPackScale33;
inline constexpr guest::Entry<0x36E94, guest::Cdecl, uint32_t(uint32_t m, float x, float y, float z)> kPackTranslateLocal;
inline constexpr guest::Entry<0x55D77, guest::Cdecl,
                void(uint32_t model, uint32_t maskLow, uint32_t maskHigh, uint32_t minX, uint32_t minY, uint32_t minZ,
                     uint32_t maxX, uint32_t maxY, uint32_t maxZ)>
    kPackComputeModelBounds;
inline constexpr guest::Entry<0x79795, guest::Cdecl,
                float(uint32_t level, float x, float y, float z, float mx, float my, float mz, float radius,
                      uint32_t mask, uint32_t normal, uint32_t reach)>
    kPackSweepSphereFloorPatches;
inline constexpr guest::Entry<0x5779D, guest::Cdecl,
                uint32_t(uint32_t model, uint32_t texture, float x, float y, float z, uint32_t unused, uint32_t world,
                         uint32_t pose, uint32_t maskLow, uint32_t maskHigh)>
    kPackDrawModel;

}  // namespace components
