#pragma once
// PresenceComponent: a component with no state of its own, whose presence in its owner's
// component list is what the owner's code looks for (by its run-time type).

#include <cstdint>

#include "host/runtime/bind.h"

namespace members {

inline constexpr uint32_t kPresenceComponentVtable = 0x1C80BC;
inline constexpr uint32_t kPresenceComponentType = 0x1E65E4;  // its run-time type record

struct PresenceComponent {
  uint32_t vtable;         // +0
  uint32_t registryLinks;  // +4
  uint32_t owner;          // +8 ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // PresenceComponent::PresenceComponent
  static uint32_t ReturnZero(uint32_t self, uint32_t unused);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(PresenceComponent) == 12);

}  // namespace members
