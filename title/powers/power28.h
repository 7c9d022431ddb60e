#pragma once
// Power 28: hero 3's thrown projectile. Only one projectile of the power flies at a time; the
// hero asks whether it is out, and the launched objects of powers 28 and 45 share their base
// object's destructor.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"

namespace powers {

// The flying projectile of power 28 while it exists, else 0.
GUEST_GLOBAL(uint32_t, Power28LiveProjectile, 0x44D674);
// Per-level values that every use writes for the projectile: its speed per tick and the
// chance of its extra damage flag.
GUEST_GLOBAL(float, Power28ProjectileSpeed, 0x1E43C0);
GUEST_GLOBAL(float, Power28ExtraDamageChance, 0x44D670);

struct Power28Instance {
  PowerInstance base;   // +0; its word +36 is the tick at which the power ends
  int32_t launchTick;   // +48
  uint8_t idle;         // +52, the update only tests the end
  uint8_t pad53[3];
  uint32_t target;      // +56, ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
};
static_assert(sizeof(Power28Instance) == 60 && offsetof(Power28Instance, launchTick) == 48 &&
              offsetof(Power28Instance, idle) == 52 && offsetof(Power28Instance, target) == 56);

struct Power28 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower28Vtable = 0x1BF560;
inline constexpr uint32_t kPower28InstanceVtable = 0x1BF67C;
inline constexpr uint32_t kPower28Descriptor = 0x41D2D8;
inline constexpr uint32_t kPower28ProjectileSize = 216;

inline constexpr uint32_t kPower28ConstructAt = 0xB2A60;
inline constexpr uint32_t kPower28CanActivateAt = 0xB2A4D;
inline constexpr uint32_t kPower28CreateInstanceAt = 0xB3A6A;
inline constexpr uint32_t kPower28InstanceConstructAt = 0xB38ED;
inline constexpr uint32_t kPower28InstanceDestructAt = 0xB3A4F;
inline constexpr uint32_t kPower28InstanceDeletingDestructorAt = 0xB3CE1;
inline constexpr uint32_t kPower28InstanceUpdateAt = 0xB3CFD;
inline constexpr uint32_t kPower28InstanceUpdateLaunchAt = 0xB4000;
inline constexpr uint32_t kPower28ProjectileConstructAt = 0xB3A99;
inline constexpr uint32_t kProjectileBaseGetMemberBAt = 0xB2B50;
inline constexpr uint32_t kPower28ProjectileDamageTargetAt = 0xB287E;
inline constexpr uint32_t kPower28ProjectileVtable = 0x1BF5AC;
inline constexpr uint32_t kPower28ProjectileDestructAt = 0xB2AD0;
inline constexpr uint32_t kPower28ProjectileDeletingDestructorAt = 0xB3CC5;
inline constexpr uint32_t kPower28ProjectileTarget = 152;
inline constexpr uint32_t kPower28ProjectileTrail = 156;
inline constexpr uint32_t kPower28ProjectileVelocity = 128;
inline constexpr uint32_t kPower28ProjectileUpdateAt = 0xB2B54;
inline constexpr uint32_t kPower28ProjectileOnContactAt = 0xB35CA;
inline constexpr uint32_t kPower28ProjectileDrawAt = 0xB27A7;
inline constexpr uint32_t kPower28ProjectileModel = 144;
inline constexpr uint32_t kPower28ProjectileSound = 180;
inline constexpr uint32_t kPower28ProjectileAddTrailStepAt = 0xB2948;
// Offsets of the projectile's owner handle and of the handle of the object it damaged last.
inline constexpr uint32_t kPower28ProjectileOwner = 124;
inline constexpr uint32_t kPower28ProjectileLastDamaged = 204;

// The launched projectile: it takes the owner's heading and a copy of the target handle,
// becomes the power's live projectile, starts its trail and holds its flight sound.
uint32_t Power28ProjectileConstruct(X86Context& c, uint32_t self, float px, float py, float pz, float dx, float dy,
                                    float dz, uint32_t word, int32_t count, float damage, uint32_t owner,
                                    uint32_t handle);
// One update of the flying projectile: it steers at its target, takes the next one ahead,
// turns home after its last target or 90 updates without one, and is caught at the hand.
void Power28ProjectileUpdate(X86Context& c, uint32_t self);
// A contact reported by the move: only its current target counts. It marks the target with
// three sprites, strikes it and drops it.
void Power28ProjectileOnContact(X86Context& c, uint32_t self, uint32_t kind, uint32_t other);
// The projectile's model at its attached matrix, or a plain sprite when the pack has none.
void Power28ProjectileDraw(X86Context& c, uint32_t self);
// The projectile's blow on a target: never twice in a row on the same object, nor on one that
// is going away.
void Power28ProjectileDamageTarget(X86Context& c, uint32_t self, uint32_t target, float amount);
// The projectile's teardown: it frees the power for the next use and gives the owner its
// render part back.
void Power28ProjectileDestruct(X86Context& c, uint32_t self);
uint32_t Power28ProjectileDeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
// One step of the ribbon trail: two points either side of the projectile, across the unit
// direction at d, as far apart as its size.
void Power28ProjectileAddTrailStep(X86Context& c, uint32_t self, uint32_t d);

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
// The base object's motion member (its slot 34).
uint32_t ProjectileBaseGetMemberB(uint32_t self);

}  // namespace powers
