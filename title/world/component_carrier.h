#pragma once
// ComponentCarrier, a bare level entity that carries the components the type-name factory
// attaches to it and steps them while a viewer is near.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kComponentCarrierVtable = 0x1C7034;
inline constexpr uint32_t kComponentCarrierName = 0x1BAEC4;

struct ComponentCarrier {
  core::GameObject base;   // +0
  uint8_t components[12];  // +88 OwnedObjectList
  uint32_t unused100;      // +100

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t position);  // ComponentCarrier::ComponentCarrier
  static void Destroy(X86Context& c, uint32_t self);  // ComponentCarrier::~ComponentCarrier
  static void ForwardToComponents(X86Context& c);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(ComponentCarrier) == 104 && offsetof(ComponentCarrier, components) == 88);

}  // namespace world
