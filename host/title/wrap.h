#pragma once
// Title adaptations wrap translated title routines: the override stands at the routine's
// guest entry and runs the translated body with the same context, acting before or after.

#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/trap.h"

namespace title {

// Runs the translated routine behind the override at address (it pops what it pops).
inline void RunTranslated(X86Context& c, uint32_t address) {
  HostFunction body = dispatch::FindTranslated(address);
  if (!body)
    runtime::Trap(&c, runtime::TrapCause::kMissingRoutine, address, "no translated routine behind the override at %08X",
                  address);
  body(c);
}

}  // namespace title
