// Power 16 of hero 1: the timed launch of a kind-53 effect object.

#include "title/powers/power16.h"
#include "title/powers/power_steps.h"

namespace powers {
namespace {

constexpr uint32_t kP16ListSlot = 41, kP16FindSlot = 2;

}  // namespace

uint32_t Power16::CarriesEffectComponent(X86Context& c, uint32_t object) {
  const uint32_t list = PowerCallSlot(c, object, kP16ListSlot);
  const uint32_t found = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(list, kP16FindSlot), list, kPower16EffectComponentType);
  return found != 0 ? 1 : 0;
}
GUEST_ROUTINE(kPower16CarriesEffectComponentAt, Power16::CarriesEffectComponent, guest::Cdecl);

}  // namespace powers
