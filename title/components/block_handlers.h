#pragma once
// The hit handlers that block hits for a guarding owner (declared with the guard stance
// components), and the component that scales the hits its owner takes from heroes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/guard_stance_components.h"
#include "title/components/registered_object.h"

namespace components {

struct AttackerDamageScaleComponent {
  RegisteredObject base;
  float factor;  // +0x0C

  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};
static_assert(sizeof(AttackerDamageScaleComponent) == 16);

}  // namespace components
