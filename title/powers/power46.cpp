// Power 46 of hero 6: the transformation strike.

#include "host/runtime/memory.h"
#include "title/powers/power46.h"
#include "title/state/frame.h"

namespace powers {

void Power46Instance::WaitPhase(X86Context& c, uint32_t self) {
  if (state::GameTick >= memory::Ref<Power46Instance>(self).endTick)
    guest::CallAt<guest::Thiscall, void(uint32_t)>(c, memory::Load32(memory::Load32(self) + 4 * kInstanceEndSlot),
                                                    self);
}
GUEST_ROUTINE(kPower46WaitPhaseAt, Power46Instance::WaitPhase, guest::Thiscall);

}  // namespace powers
