#pragma once
// Power 79 of hero index 13: a charged blast. Its instance keeps power 7's layout, since
// power 7 strikes through this power's blast on its own instances.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power79Instance {
  PowerInstance base;    // +0
  int32_t phase;         // +48: 0 charging, 1 released
  uint32_t blastMarker;  // +52
  int32_t pulse;         // +56, -51..50
  float chargeShown;     // +60
  int32_t loopSound;     // +64, -1 none
  int32_t startSound;    // +68, -1 none
  int32_t loopDelay;     // +72
  uint32_t animation;    // +76
  uint8_t blastDone;     // +80
  uint8_t pad81[3];
  float chargeMax;       // +84
  float chargeRate;      // +88
  float charge;          // +92

  // Strikes what stands around the owner near the height of its node 1, but `exclude`;
  // true when it struck something.
  static uint8_t Blast(X86Context& c, uint32_t self, uint32_t exclude);
};
static_assert(sizeof(Power79Instance) == 96 && offsetof(Power79Instance, blastDone) == 80 &&
              offsetof(Power79Instance, charge) == 92);

inline constexpr uint32_t kPower79BlastAt = 0xCCDDD;

// Stand-ins for the image's constants of the blast.
GUEST_UNLOCATED_VALUE(float, kPower79BoxFactor, 29, 0xEC000, 1.5f);
GUEST_UNLOCATED_VALUE(float, kPower79MiddleFactor, 29, 0xEC004, 0.5f);

}  // namespace powers
