#pragma once
// Power 16 of hero 1, the timed launch: the test the effects use before they give a target
// the component this power's effect object carries.

#include <cstdint>

#include "host/runtime/bind.h"

namespace powers {

struct Power16 {
  // 1 when the object's component list holds the effect component, else 0.
  static uint32_t CarriesEffectComponent(X86Context& c, uint32_t object);
};

inline constexpr uint32_t kPower16CarriesEffectComponentAt = 0xB88C7;
inline constexpr uint32_t kPower16EffectComponentType = 0x1DD888;

}  // namespace powers
