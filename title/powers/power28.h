#pragma once
// Power 28: hero 3's thrown projectile. Only one projectile of the power flies at a time; the
// hero asks whether it is out, and the launched objects of powers 28 and 45 share their base
// object's destructor.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace powers {

// The flying projectile of power 28 while it exists, else 0.
GUEST_GLOBAL(uint32_t, Power28LiveProjectile, 0x44D674);

// Offsets of the launched objects' shared base.
inline constexpr uint32_t kProjectileBaseHandle = 88;
inline constexpr uint32_t kProjectileBaseMember = 92;

inline constexpr uint32_t kIsPower28ProjectileActiveAt = 0xB2AA7;
inline constexpr uint32_t kProjectileBaseDestructAt = 0xB2AB3;

// 1 while a projectile of power 28 is out, as a full word.
uint32_t IsPower28ProjectileActive();
// The base object's destructor: its member, its handle, then the game object. It leaves the
// virtual table word as the caller's destructor set it.
void ProjectileBaseDestruct(X86Context& c, uint32_t self);

}  // namespace powers
