#pragma once
// Components that make a model fade away while particles rise from its body: the rising scan
// (a band climbs the owner for 60 updates, particles appear at the node nearest to it, the
// owner fades after the first 45) and the disintegration of a target held by handle (a sound,
// a fade over the duration and a particle near each node of the model every update).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/components/refill_components.h"

namespace components {

struct DisintegrateComponent {
  RegisteredObject base;
  int32_t elapsed;    // +0x0C
  int32_t duration;   // +0x10
  uint32_t particle;  // +0x14 DrawableDef
  uint32_t target;    // +0x18 ObjectHandle

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(DisintegrateComponent) == 28 && offsetof(DisintegrateComponent, target) == 0x18);

inline constexpr uint32_t kDisintegrateComponentVtable = 0x1B6884;
// Slot 0 of its table takes a pointer to a point: the spot the attached-model character found
// near a hero, handed to the component its summons attach. The component list's draw walk
// calls the same slot of every component with nothing, so the pointer is the caller's to
// remove and either call leaves the stack as it was.
inline constexpr uint32_t kDisintegrateSpotSlot = 0;
using DisintegrateSpotConv = guest::ThisCdecl;
using DisintegrateSpotSig = void(uint32_t self, uint32_t point);
inline constexpr uint32_t kRisingScanParticleTemplate = 0x2AF040;
// The disintegration sound: a pack and an item named by texts of the image.
inline constexpr uint32_t kDisintegrateSoundPack = 0x1B47DC;
inline constexpr uint32_t kDisintegrateSoundItem = 0x1B593C;

}  // namespace components
