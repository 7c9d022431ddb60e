#pragma once
// Particle templates of the title that we have not found. The title builds each template at
// start-up, before anything emits it; one that stands in for a template we cannot find is
// written the same way, as a built template that holds no parameter slot (slot -1) and names
// itself as its block's owner, so that emitting it takes a free slot of its own and its
// particles expire like any other's. Everything else stays 0: an invisible particle (alpha 0)
// of kind 0 and lifetime class 0.

#include <cstdint>
#include <cstring>

#include "host/runtime/globals.h"

namespace components {

inline constexpr uint32_t kStandInTemplateBytes = 0x58;
inline constexpr uint32_t kStandInTemplateSlotOffset = 4;    // the template's parameter slot
inline constexpr uint32_t kStandInTemplateOwnerOffset = 48;  // the block's owner word

// count templates one after another from address, each free and its own owner.
inline guest::DataDeclaration StandInTemplates(const char* name, uint32_t address, uint32_t count) {
  guest::DataDeclaration d(name, address, count * kStandInTemplateBytes, guest::DataKind::kGlobal);
  d.initial.assign(count * kStandInTemplateBytes, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = i * kStandInTemplateBytes;
    const int32_t noSlot = -1;
    const uint32_t owner = address + at;
    std::memcpy(&d.initial[at + kStandInTemplateSlotOffset], &noSlot, 4);
    std::memcpy(&d.initial[at + kStandInTemplateOwnerOffset], &owner, 4);
  }
  return d;
}

}  // namespace components

// `count` particle templates at an unlocated offset of a subsystem's block; `name` is the first's address.
#define GUEST_STAND_IN_TEMPLATES(name, subsystem, offset, count)                                          \
  inline constexpr uint32_t name =                                                                     \
      ::guest::UnlocatedData(subsystem, offset, (count) * ::components::kStandInTemplateBytes);        \
  inline const ::guest::DataRegistration name##Declared {                                              \
    ::components::StandInTemplates(#name, name, (count))                                               \
  }
