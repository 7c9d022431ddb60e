#pragma once
// The guest entries of physics routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace physics {

inline constexpr guest::Entry<0x17115, guest::Cdecl,
                              void(uint32_t body, uint32_t point, uint32_t force, uint32_t forceSum,
                                   uint32_t torqueSum)>
    kRigidBodyAddForceAtPoint;
inline constexpr guest::Entry<0x171CF, guest::Cdecl,
                              void(uint32_t body, float mass, float k, float sx, float sy, float sz)>
    kRigidBodyInit;
inline constexpr guest::Entry<0x16C5D, guest::Cdecl,
                              void(uint32_t body, uint32_t point, uint32_t out)>
    kRigidBodyPointVelocity;
inline constexpr guest::Entry<0x170DF, guest::Cdecl, void(uint32_t body)> kRigidBodyUpdateDerived;

}  // namespace physics
