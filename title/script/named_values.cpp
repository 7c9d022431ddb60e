#include "title/script/named_values.h"

#include <string>

#include "host/runtime/memory.h"

namespace script {
namespace {

// The longest names the lookups take: reading 127 characters, setting 255.
constexpr size_t kReadNameMax = 127;
constexpr size_t kSetNameMax = 255;
// A saved form holds at most as many records as the store can hold entries.
constexpr uint32_t kMaxSavedRecords = kNamedValueStoreSize / 3;

std::string LowerName(uint32_t name, size_t max) {
  std::string text = memory::ReadGuestCString(name, max);
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return text;
}

// Offset of the entry holding the name, or of the empty name that ends the store (found
// false). -1 when the walk would leave the store.
int32_t FindEntry(const std::string& name, bool& found) {
  found = false;
  uint32_t at = 0;
  while (at < kNamedValueStoreSize) {
    if (memory::Load8(kNamedValueStore + at) == 0) return int32_t(at);
    const std::string held = memory::ReadGuestCString(kNamedValueStore + at, kNamedValueStoreSize - at);
    if (held == name) {
      found = true;
      return int32_t(at);
    }
    at += uint32_t(held.size()) + 2;
  }
  return -1;
}

// The entry for the name, added with value 0 when absent; -1 when it does not fit.
int32_t EntryFor(const std::string& name) {
  bool found = false;
  const int32_t at = FindEntry(name, found);
  if (at < 0 || found) return at;
  // The name, its zero byte, its value and the zero byte that ends the store.
  if (uint32_t(at) + name.size() + 3 > kNamedValueStoreSize) return -1;
  memory::CopyToGuest(kNamedValueStore + uint32_t(at), name.c_str(), name.size() + 1);
  memory::Store8(kNamedValueStore + uint32_t(at) + uint32_t(name.size()) + 1, 0);
  return at;
}

void StoreValue(const std::string& name, int32_t value) {
  const int32_t at = EntryFor(name);
  if (at < 0) return;
  const int32_t clamped = value < -128 ? -128 : value > 127 ? 127 : value;
  memory::Store8(kNamedValueStore + uint32_t(at) + uint32_t(name.size()) + 1, uint8_t(int8_t(clamped)));
}

}  // namespace

int32_t GetNamedValue(uint32_t name) {
  const std::string lower = LowerName(name, kReadNameMax);
  const int32_t at = EntryFor(lower);
  if (at < 0) return 0;
  return int8_t(memory::Load8(kNamedValueStore + uint32_t(at) + uint32_t(lower.size()) + 1));
}
GUEST_ROUTINE(kGetNamedValueAt, GetNamedValue, guest::Cdecl);

void SetNamedValue(uint32_t name, int32_t value) { StoreValue(LowerName(name, kSetNameMax), value); }
GUEST_ROUTINE(kSetNamedValueAt, SetNamedValue, guest::Cdecl);

uint32_t NamedValueAt(int32_t index, uint32_t outValue) {
  uint32_t at = 0;
  for (int32_t i = 0; at < kNamedValueStoreSize; ++i) {
    if (memory::Load8(kNamedValueStore + at) == 0) return 0;
    const uint32_t length = uint32_t(memory::ReadGuestCString(kNamedValueStore + at, kNamedValueStoreSize - at).size());
    if (i == index) {
      memory::Store32(outValue, uint32_t(int32_t(int8_t(memory::Load8(kNamedValueStore + at + length + 1)))));
      return kNamedValueStore + at;
    }
    at += length + 2;
  }
  return 0;
}
GUEST_ROUTINE(kNamedValueAtAt, NamedValueAt, guest::Cdecl);

uint32_t SaveNamedValues(uint32_t destination) {
  uint32_t written = 0;
  uint32_t at = 0;
  while (at < kNamedValueStoreSize && memory::Load8(kNamedValueStore + at) != 0) {
    const std::string name = memory::ReadGuestCString(kNamedValueStore + at, kNamedValueStoreSize - at);
    const int32_t value = int8_t(memory::Load8(kNamedValueStore + at + uint32_t(name.size()) + 1));
    memory::FillGuest(destination + written, 0, kNamedValueRecordSize);
    memory::WriteGuestCString(destination + written, name, kNamedValueSavedNameSize);
    memory::Store32(destination + written + kNamedValueSavedNameSize, uint32_t(value));
    written += kNamedValueRecordSize;
    at += uint32_t(name.size()) + 2;
  }
  memory::FillGuest(destination + written, 0, kNamedValueRecordSize);
  return written + kNamedValueRecordSize;
}
GUEST_ROUTINE(kSaveNamedValuesAt, SaveNamedValues, guest::Cdecl);

void ClearTextBuffer4K() { memory::FillGuest(kNamedValueStore, 0, kNamedValueStoreSize); }
GUEST_ROUTINE(kClearTextBuffer4KAt, ClearTextBuffer4K, guest::Cdecl);

uint32_t LoadNamedValues(uint32_t source) {
  ClearTextBuffer4K();
  uint32_t read = 0;
  for (uint32_t i = 0; i < kMaxSavedRecords; ++i) {
    const uint32_t record = source + read;
    read += kNamedValueRecordSize;
    const std::string name = memory::ReadGuestCString(record, kNamedValueSavedNameSize - 1);
    if (name.empty()) break;
    std::string lower = name;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    StoreValue(lower, int32_t(memory::Load32(record + kNamedValueSavedNameSize)));
  }
  return read;
}
GUEST_ROUTINE(kLoadNamedValuesAt, LoadNamedValues, guest::Cdecl);

void SetPendingText(uint32_t text) {
  memory::WriteGuestCString(kPendingText, memory::ReadGuestCString(text, kPendingTextSize - 1), kPendingTextSize);
}
GUEST_ROUTINE(kSetPendingTextAt, SetPendingText, guest::Cdecl);

// The copy has room for seven characters and its zero byte; a longer text is cut there so that
// it never runs into the command table behind it.
void SavePendingText() {
  memory::WriteGuestCString(kSavedPendingText, memory::ReadGuestCString(kPendingText, kSavedPendingTextSize - 1),
                            kSavedPendingTextSize);
}
GUEST_ROUTINE(0x6955F, SavePendingText, guest::Cdecl);

void ClearPendingText() { memory::Store8(kPendingText, 0); }
GUEST_ROUTINE(kClearPendingTextAt, ClearPendingText, guest::Cdecl);

void FlushPendingText() {
  if (memory::Load8(kPendingText) == 0) return;
  memory::Store8(kPendingText, 0);
  PendingTextFlag = 0;
}
GUEST_ROUTINE(kFlushPendingTextAt, FlushPendingText, guest::Cdecl);

}  // namespace script
