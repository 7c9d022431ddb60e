#pragma once
// Flag components the hero's state code attaches by hero index and state.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"

namespace components {

struct HeroStateFlagComponent {
  RegisteredObject base;
  uint8_t flags;  // bit 0 active
  uint8_t pad[3];
};
static_assert(sizeof(HeroStateFlagComponent) == 16);

// What the guards read of the hero and of its player's slot.
inline constexpr uint32_t kHeroPlayerIndexOffset = 872;
inline constexpr uint32_t kHeroCurrentStateOffset = 1872;
inline constexpr uint32_t kHeroPendingStateOffset = 1880;
inline constexpr uint32_t kHeroPlayerSlots = 0x44A820;
inline constexpr uint32_t kHeroPlayerSlotSize = 184;
inline constexpr uint32_t kHeroPlayerSlotCount = 2;

bool AttachHeroStateFlagComponentA(X86Context& c, uint32_t owner);
bool AttachHeroStateFlagComponentB(X86Context& c, uint32_t owner);
bool AttachHeroStateFlagComponentC(X86Context& c, uint32_t owner);
bool AttachHeroStateFlagComponentD(X86Context& c, uint32_t owner);

}  // namespace components
