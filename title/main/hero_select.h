#pragma once
// State of the hero selection screen: picks per side and slot, and the per-stage record
// that the progress save keeps (the hero swap reads its first stage as its hero lists).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace mainloop {

GUEST_DATA(kHeroStageRecord, 0x2ADD58, 96);  // 3 stages x (side 0's four picks, side 1's four)

}  // namespace mainloop
