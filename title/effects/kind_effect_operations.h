#pragma once
// The kind effect operations: the start, step, frame, impact and hit operations that kind
// classes put in their virtual tables for the effect objects they drive, the ground-burst
// class's three operations, and the object-seed sampler two of them use.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/kind_registry.h"
#include "title/main/game_state.h"

namespace effects {

// The ground-burst class: a light record of the cell grid kept on the floor under the effect,
// and the byte that switches on the start sound and the second palette.
struct GroundBurstKind {
  components::KindObject base;
  mainloop::GridNode light;  // +20; its centre lies at +68
  uint8_t soundAndPalette;   // +80
  uint8_t pad[3];
};
static_assert(sizeof(GroundBurstKind) == 84 && offsetof(GroundBurstKind, light) == 20 &&
              offsetof(GroundBurstKind, soundAndPalette) == 80);

// A kind object's class fields read by the operations: the variant word and a float.
inline constexpr uint32_t kKindVariantWord = 20;
inline constexpr uint32_t kKindClassFloat = 24;

uint32_t KindRandomInUnitSphere(X86Context& c, uint32_t out);

}  // namespace effects
