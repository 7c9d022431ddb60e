#pragma once
// The kinds' parameter records (speed, spread, damage) read from the text database, and the
// delayed-call and text entries of the segment-effect manager.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/kind_registry.h"
#include "title/components/segment_effects.h"

namespace effects {

// The per-kind parameters: +0 speed, +4 spread, +8 damage, +12 a homing factor, +16 the kind.
using KindRecord = components::KindProperties;
// A routine the manager runs later with a position, a count and a value.
using SlotEntry = components::SlotEntry;
// Two texts the manager shows later: +0 first, +4 fifth, +8 the third, +264 the second, +520 the fourth.
using TextEntry = components::SecondaryEntry;

// The kind table's key and its three column keys: words the text database looks up.
inline constexpr uint32_t kKindTableKey = 0x1C1C44;
inline constexpr uint32_t kKindSpeedKey = 0x1BAD0C;
inline constexpr uint32_t kKindSpreadKey = 0x1C4F0C;
inline constexpr uint32_t kKindDamageKey = 0x1C4F00;
// The longest text a text entry keeps (its fields hold 256 bytes with the terminator).
inline constexpr uint32_t kTextEntryTextMax = 255;

uint32_t KindRecordConstruct(X86Context& c, uint32_t self, int32_t kind);  // KindRecord::KindRecord
uint32_t KindRecordCopy(uint32_t self, uint32_t source);                   // KindRecord::Copy
uint32_t SlotEntryConstruct(X86Context& c, uint32_t self, uint32_t routine, int32_t count, float value, float x,
                            float y, float z);                                // SlotEntry::SlotEntry
void AddSlotEntry(X86Context& c, uint32_t manager, uint32_t routine, int32_t count, float value, float x, float y,
                  float z, uint32_t word);
uint32_t TextEntryConstruct(uint32_t self, int32_t first, uint32_t textB, uint32_t textA, uint32_t fourth,
                            int32_t fifth);                                   // TextEntry::TextEntry

}  // namespace effects
