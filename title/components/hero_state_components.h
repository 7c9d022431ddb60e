#pragma once
// Flag components the hero's state code attaches by hero index and state.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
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

// The hero's flag bytes whose offsets in the hero are not known here (the guard's swap byte, the
// trail burst's running byte) are kept beside it, one row of four bytes per player (any other
// player index shares a fifth row), rather than at guessed offsets inside the hero, where they
// could overwrite fields of its own.
enum class HeroSideByte : uint32_t { kSwap = 0, kBurstRunning = 2 };
GUEST_UNLOCATED_DATA(kHeroSideBytes, 14, 0xD1000, 5 * 4);
inline uint32_t HeroSideByteAt(uint32_t hero, HeroSideByte which) {
  uint32_t player = memory::Load32(hero + kHeroPlayerIndexOffset);
  if (player > 3) player = 4;
  return kHeroSideBytes + player * 4 + uint32_t(which);
}

// The tables of the four classes in the image (their type records are read through them;
// the D class's record is also known directly, as the render flags component looks for it).
inline constexpr uint32_t kHeroStateFlagAVtable = 0x1B6CD4;
inline constexpr uint32_t kHeroStateFlagBVtable = 0x1B6D2C;
inline constexpr uint32_t kHeroStateFlagCVtable = 0x1B6D84;
inline constexpr uint32_t kHeroStateFlagDVtable = 0x1B6DDC;
inline constexpr uint32_t kHeroStateFlagDType = 0x1DD750;

bool AttachHeroStateFlagComponentA(X86Context& c, uint32_t owner);
bool AttachHeroStateFlagComponentB(X86Context& c, uint32_t owner);
bool AttachHeroStateFlagComponentC(X86Context& c, uint32_t owner);
bool AttachHeroStateFlagComponentD(X86Context& c, uint32_t owner);

}  // namespace components
