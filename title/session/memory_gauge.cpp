// The memory gauge, the pack-group sounds and the button names.

#include "title/session/memory_gauge.h"

#include "host/runtime/memory.h"
#include "title/components/slot_calls.h"
#include "title/core/guest_text.h"
#include "title/math/constants.h"
#include "title/session/level_requests.h"
#include "title/session/session_state.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace session {
namespace {

using guest::Cdecl;

// Name parts of the sound items and their formats (texts of the image).
constexpr uint32_t kGaugeFirstPlayerPart = 0x1B8AE0;
constexpr uint32_t kGaugeSecondPlayerPart = 0x1B8ADC;
constexpr uint32_t kGaugeVariantPart = 0x1B8AD8;
constexpr uint32_t kGaugeFixedItemFormat = 0x1B8AC4;
constexpr uint32_t kGaugeGroupItemFormat = 0x1B8AB0;
constexpr uint32_t kGaugeFixedGroup = 0x1B8974;
// The component type whose presence gives hero 1 its variant part.
constexpr uint32_t kGaugeVariantComponent = 0x1DE5C0;
// Slots are indices into an object's function table, not byte offsets: slot 41 yields the
// component list and slot 2 of that list looks up a component type.
constexpr uint32_t kGaugeListSlot = 41;
constexpr uint32_t kGaugeFindComponentSlot = 2;
constexpr uint32_t kGaugeItemSize = 128;
constexpr uint32_t kGaugePackSize = 32;

// The two named buttons (texts of the image).
constexpr uint32_t kGaugeNamedButtonA = 0x1B8AF0;
constexpr uint32_t kGaugeNamedButtonB = 0x1B8AE8;

// One direction or numbered button, with its mask on the left and on the right side. The character
// is kept in lower case because the name's second letter is lowered before the comparison.
struct ButtonRow {
  char second;
  int32_t left, right;
};
constexpr ButtonRow kGaugeButtonRows[] = {
    {'l', 0x0040, 0x0001}, {'r', 0x0080, 0x0002}, {'u', 0x0100, 0x0004}, {'d', 0x0200, 0x0008},
    {'1', 0x0400, 0x0010}, {'2', 0x0800, 0x0020}, {'3', 0x8000, 0x4000},
};

// The group a player's sound comes from: the pack group its entry variant names, or none for a
// variant that names no group (8 when nothing matched, or past the list's end).
uint32_t PlayerGroup(int32_t player) {
  // The name list ends at a zero word, so each entry up to the variant is checked and the walk
  // stops before reading past the end. With two names and a zero, variant 1 gives the second name,
  // while variants 2 and 5 both stop at index 2 and give 0.
  const uint8_t variant = memory::Load8(kPlayerEntryBytes + uint32_t(player));
  if (variant == kNoPackGroup) return 0;
  for (uint32_t k = 0; k <= variant; ++k)
    if (memory::Load32(kPackGroupNames + 4 * k) == 0) return 0;
  return memory::Load32(kPackGroupNames + 4 * uint32_t(variant));
}

}  // namespace

int32_t ComputeFreeMemoryKB(X86Context& c, uint32_t flag) {
  const uint32_t total = platform::kGetTitleHeapSize(c);
  // The heap size is asked for twice and the difference is added to the free bytes: 64000 - 63000
  // + 2999000 = 3000000, or 2929 KB. The sum becomes signed before the division, which rounds
  // toward zero, so -4000 bytes give -3.
  const int32_t t = int32_t(total - platform::kGetTitleHeapSize(c) + core::kHeapFreeBytes(c));
  const int32_t kb = t / 1024;
  // Only the low byte of the flag counts: 0x100 is clear, 0x101 is set.
  if (uint8_t(flag) != 0) return kb;
  // An open pause wins over the hero view. The result can go below zero, as in 2929 - 5130 =
  // -2201.
  if (PauseOverlayByte != 0) return kb - kPauseReserveKB;
  if (HeroViewScreenByte != 0) return kb - kHeroViewReserveKB;
  return kb - kPlayReserveKB;
}
GUEST_ROUTINE(0x467A4, ComputeFreeMemoryKB, Cdecl);

void PlayPlayerGroupSound(X86Context& c, int32_t player, float x, float y, float z, uint32_t fixed) {
  uint32_t part = player == 0 ? kGaugeFirstPlayerPart : kGaugeSecondPlayerPart;
  const PlayerSlot& slot = SlotOf(player);
  if (slot.heroIndex == 1) {
    const uint32_t list = components::CallObjectSlot<uint32_t(uint32_t)>(c, slot.hero, kGaugeListSlot);
    if (components::CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, list, kGaugeFindComponentSlot,
                                                                 kGaugeVariantComponent) != 0)
      part = kGaugeVariantPart;
  }
  // Gives 0 to 3. The draw comes before the group check, so the random sequence advances even when
  // nothing is played.
  const uint32_t k = math::kRandomNext(c) & 3;
  guest::StackFrame frame(c);
  const uint32_t item = frame.Alloc(kGaugeItemSize), pack = frame.Alloc(kGaugePackSize);
  uint32_t group;
  // The fixed group ignores the player's entry variant, so it sounds even for a player without a
  // group.
  if (fixed != 0) {
    group = kGaugeFixedGroup;
    FormatIntoGuest(item, kGaugeItemSize, kGaugeFixedItemFormat, {part, k});
  } else {
    group = PlayerGroup(player);
    if (group == 0) return;
    FormatIntoGuest(item, kGaugeItemSize, kGaugeGroupItemFormat, {part, group, k});
  }
  FormatIntoGuest(pack, kGaugePackSize, kPackGroupFormat, {group});
  // A sample that is not found still reaches the play call, as sound 0.
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "game", pack, item), x, y, z, math::kOne());
}
GUEST_ROUTINE(0x462D4, PlayPlayerGroupSound, Cdecl);

// Returns -1 for a null, empty or unknown name. That value has every bit set, so compare it before
// using the result as a mask.
int32_t ButtonMaskFromName(X86Context& c, uint32_t name) {
  (void)c;
  if (name == 0) return -1;
  const uint8_t first = memory::Load8(name);
  if (first == 0) return -1;
  if (first == 'L' || first == 'l' || first == 'R' || first == 'r') {
    // Letters after the second are ignored, so "L1x" reads as "L1". A lone "L" has the terminator
    // here, which matches no row.
    const uint8_t second = core::ToLower(memory::Load8(name + 1));
    for (const ButtonRow& row : kGaugeButtonRows)
      if (second == uint8_t(row.second)) return (first == 'L' || first == 'l') ? row.left : row.right;
    return -1;
  }
  // These names are compared whole and without regard to case. A name starting with L or R never
  // gets this far.
  if (core::GuestStricmp(name, kGaugeNamedButtonA) == 0) return 0x1000;
  if (core::GuestStricmp(name, kGaugeNamedButtonB) == 0) return 0x2000;
  return -1;
}
GUEST_ROUTINE(0x463FC, ButtonMaskFromName, Cdecl);

}  // namespace session
