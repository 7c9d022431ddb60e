#pragma once
// The text-entry list: one list of at most 32 entries, each the index of an entry of one text
// table and how many times it was added. It is saved with the title's progress as a 132-byte
// block (the count, then all 32 entries as they are held).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hud {

struct TextEntry {
  uint16_t index;  // entry of the text table
  uint16_t count;  // times added and not removed
};
static_assert(sizeof(TextEntry) == 4 && offsetof(TextEntry, count) == 2);

inline constexpr int32_t kTextEntryCapacity = 32;
inline constexpr uint32_t kTextEntryBytes = kTextEntryCapacity * sizeof(TextEntry);  // 128
inline constexpr uint32_t kTextEntryRecordBytes = 4 + kTextEntryBytes;               // 132

GUEST_GLOBAL(int32_t, TextEntryCount, 0x2C4B88);
GUEST_DATA(kTextEntries, 0x2C4B90, kTextEntryBytes);
// The key of the table the entries index (a text of the image).
inline constexpr uint32_t kTextEntryTableKey = 0x1B9960;

struct TextEntryList {
  static void Clear();
  static int32_t Save(uint32_t destination);
  static uint32_t WriteRecord(uint32_t destination);
  static uint32_t Load(uint32_t source);
  static uint32_t Describe(X86Context& c, int32_t index);
  static bool Add(X86Context& c, uint32_t name);
  static bool AddIndex(int32_t index);
  static void RemoveOne(X86Context& c, uint32_t name);
  static int32_t CountTextsStartingB(X86Context& c);
};

}  // namespace hud
