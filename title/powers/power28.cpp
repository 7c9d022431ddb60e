// Power 28: the one-projectile-at-a-time test and the launched objects' base destructor.

#include "title/powers/power28.h"

#include "host/runtime/memory.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x1039B8, Thiscall, void(uint32_t self)> kP28MemberBDestruct;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kP28ReleaseLinks;
constexpr Entry<0x5D7EA, Thiscall, void(uint32_t self)> kP28GameObjectDestruct;

}  // namespace

uint32_t IsPower28ProjectileActive() { return Power28LiveProjectile != 0 ? 1u : 0u; }
GUEST_ROUTINE(kIsPower28ProjectileActiveAt, IsPower28ProjectileActive, guest::Cdecl);

void ProjectileBaseDestruct(X86Context& c, uint32_t self) {
  kP28MemberBDestruct(c, self + kProjectileBaseMember);
  kP28ReleaseLinks(c, self + kProjectileBaseHandle);
  kP28GameObjectDestruct(c, self);
}
GUEST_ROUTINE(kProjectileBaseDestructAt, ProjectileBaseDestruct, guest::Thiscall);

}  // namespace powers
