#pragma once
// The guest entries of scene routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace scene {

inline constexpr guest::Entry<0x7B025, guest::Cdecl,
                              double(uint32_t level, float startX, float startY, float startZ, float moveX,
                                     float moveY, float moveZ, float maxFraction, uint32_t ignore,
                                     uint32_t hitOut, uint32_t sampleMask, int32_t include,
                                     uint32_t testFloor, uint32_t normalOut, uint32_t mode3d)>
    kCastSegmentAgainstWorld;
inline constexpr guest::Entry<0x77C62, guest::Cdecl,
                              int32_t(uint32_t level, float x, float y, float z, float strength, float radius)>
    kDisturbRipplesAt;
inline constexpr guest::Entry<0x753A0, guest::Cdecl,
                              double(uint32_t level, float x, float y)>
    kFloorHeightAtPoint;
inline constexpr guest::Entry<0x75087, guest::Thiscall,
                              void(uint32_t node, float x, float y, float z, float radius, float value,
                                   int16_t a, int16_t b, int16_t cc, uint32_t, uint8_t kind)>
    kGridNodeRefresh;
inline constexpr guest::Entry<0x78091, guest::Cdecl,
                              double(uint32_t level, float sx, float sy, float sz, float mx, float my,
                                     float mz, float maxFraction, uint32_t mask)>
    kRaycastFloorPatches;

}  // namespace scene
