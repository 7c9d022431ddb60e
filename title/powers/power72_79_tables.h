#pragma once
// The instance tables of the powers of hero indices 13 and 14, which the image does not place:
// the slots a class does not replace run the running power base's operation, read from the
// base's table when called, as the class's own table would have held it.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "title/powers/power_base.h"

namespace powers {

template <uint32_t Slot>
void PowerBaseSlot72To79(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(kPowerInstanceVtable + 4 * Slot));
}

// Slots 0 (deleting destructor) and 3 (Update) are the class's; End, AllowsOwnerStateChange
// and Draw stay the base's unless a class gives its own Draw.
inline dispatch::OwnedVtable PowerInstanceTable72To79(const char* name, HostFunction deletingDestructor,
                                                      HostFunction update, HostFunction draw = nullptr) {
  return dispatch::OwnedVtable(name, {deletingDestructor, &PowerBaseSlot72To79<1>, &PowerBaseSlot72To79<2>, update,
                                      draw ? draw : &PowerBaseSlot72To79<4>});
}

}  // namespace powers
