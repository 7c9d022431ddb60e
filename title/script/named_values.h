#pragma once
// Named small integers that scripts keep as flags of the game's progress, saved with it,
// and the pending text next to them.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

// Entries back to back: a lower-case name, its zero byte, one signed value byte; an empty
// name ends the store.
inline constexpr uint32_t kNamedValueStoreSize = 4096;
GUEST_DATA(kNamedValueStore, 0x413C00, kNamedValueStoreSize);
inline constexpr uint32_t kPendingTextSize = 200;
GUEST_DATA(kPendingText, 0x413B38, kPendingTextSize);
GUEST_UNLOCATED_GLOBAL(uint8_t, PendingTextFlag, 12, 0x50220, 0);
// The copy of the pending text (a level's name) that the level load keeps: eight bytes before
// the script command table.
inline constexpr uint32_t kSavedPendingTextSize = 8;
GUEST_DATA(kSavedPendingText, 0x414C00, kSavedPendingTextSize);

// The saved form: 36-byte records of a 32-byte name and a 32-bit value, then an empty one.
inline constexpr uint32_t kNamedValueRecordSize = 36;
inline constexpr uint32_t kNamedValueSavedNameSize = 32;

int32_t GetNamedValue(uint32_t name);
void SetNamedValue(uint32_t name, int32_t value);
void SetPendingText(uint32_t text);
void SavePendingText();

constexpr guest::Entry<kGetNamedValueAt, guest::Cdecl, int32_t(uint32_t name)> kGetNamedValue;
constexpr guest::Entry<kSetNamedValueAt, guest::Cdecl, void(uint32_t name, int32_t value)> kSetNamedValue;
constexpr guest::Entry<kSetPendingTextAt, guest::Cdecl, void(uint32_t text)> kSetPendingText;

}  // namespace script
