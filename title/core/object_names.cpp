/*
 * Keeps a table from object names to objects, interns strings for saved records and looks up
 * "key=value" properties. The table is open-addressed with linear probing over 512 slots, held as
 * parallel arrays of texts and objects. Removing a name clears just the object word, so later
 * entries of the same probe chain stay reachable. WriteObjectRecord stores names and properties as
 * pool handles from InternString, and the property getters share FindValue.
 */
#include "title/core/object_names.h"

#include "title/core/game_object.h"
#include "title/core/guest_text.h"
#include "title/libs/entries.h"

namespace core {
namespace {

using guest::Cdecl;

constexpr uint32_t kKeyBuffer = 128;
constexpr uint32_t kNameBuffer = 512;

uint32_t Next(uint32_t h) { return (h + 1) & 0x1FF; }

// The shared lookup: the value text of the occurrence-th "key=" entry, or 0.
uint32_t FindValue(uint32_t list, uint32_t key, int32_t occurrence) {
  if (list == 0 || memory::Load32(list) == 0) return 0;
  // Only the key is folded to lower case; the entry's bytes are compared as stored. At most 127
  // characters of the key are used.
  std::string folded = memory::ReadGuestCString(key, kKeyBuffer - 1);
  for (char& ch : folded) ch = char(ToLower(uint8_t(ch)));
  const uint32_t n = uint32_t(folded.size());
  for (uint32_t p = list; const uint32_t entry = memory::Load32(p); p += 4) {
    bool match = true;
    // Stopping at the first difference also stops at the end of a shorter entry, since the key
    // contains no zero byte.
    for (uint32_t i = 0; i < n && match; ++i) match = memory::Load8(entry + i) == uint8_t(folded[i]);
    if (!match || memory::Load8(entry + n) != '=') continue;
    // Occurrences count from 0. For key "team" the entry "team=2" yields the address of "2", and a
    // negative occurrence finds nothing.
    if (occurrence == 0) return entry + n + 1;
    --occurrence;
  }
  return 0;
}

}  // namespace

// Maps a name to a slot from 0 to 511, ignoring the case of A to Z. Adding, finding and removing
// depend on the same result, so the arithmetic must stay exact.
uint32_t ObjectNameHash(uint32_t name, int32_t length) {
  uint32_t h = 0;
  for (int32_t i = 0; i < length; ++i) {
    // Characters are signed: byte 0xE9 enters the sum as -23. The right shift by 6 below is signed
    // as well, while the final shift by 11 is not.
    const int32_t ch = int8_t(memory::Load8(name + uint32_t(i)));
    const int32_t lowered = (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch;
    h += uint32_t(lowered);
    h += h << 10;
    h ^= uint32_t(int32_t(h) >> 6);
  }
  h *= 9;
  h ^= h >> 11;
  return h & 0x1FF;
}
GUEST_ROUTINE(0x59381, ObjectNameHash, Cdecl);

// Collects the objects with this name, ignoring case, and ends the list with 0. The capacity
// includes that terminator and must be at least 2, because the limit is tested after an object has
// been stored.
void FindObjectsByName(uint32_t name, uint32_t out, int32_t capacity) {
  int32_t n = 0;
  uint32_t h = ObjectNameHash(name, int32_t(GuestStrlen(name)));
  // A full table of names without a free slot would make the title probe for ever; one
  // lap visits every slot.
  for (uint32_t probes = 0; probes < kObjectNameSlots && NameSlotText(h) != 0; ++probes, h = Next(h)) {
    // A removed entry still has its text but object 0, so it is passed over without ending the
    // probe.
    if (GuestStricmp(NameSlotText(h), name) == 0 && NameSlotObject(h) != 0) {
      memory::Store32(out + 4 * uint32_t(n++), NameSlotObject(h));
      if (n == capacity - 1) break;
    }
  }
  memory::Store32(out + 4 * uint32_t(n), 0);
}
GUEST_ROUTINE(0x59409, FindObjectsByName, Cdecl);

uint32_t FindObjectByName(X86Context& c, uint32_t name) {
  guest::StackFrame frame(c);
  // Two words: one object and the terminator. The result is 0 when the name is not found.
  const uint32_t out = frame.Alloc(8);
  FindObjectsByName(name, out, 2);
  return memory::Load32(out);
}
GUEST_ROUTINE(0x5946D, FindObjectByName, Cdecl);

void RemoveObjectName(uint32_t object, uint32_t name) {
  ObjectNameCount = ObjectNameCount - 1;
  uint32_t h = ObjectNameHash(name, int32_t(GuestStrlen(name)));
  // The match is on the object, since several objects can share a name. With 523 probes all 512
  // slots are visited even if the object lies far from its hash.
  for (int probe = 0; probe < 523; ++probe, h = Next(h)) {
    if (NameSlotObject(h) == object) {
      memory::Store32(kObjectNameObjects + 4 * h, 0);
      return;
    }
  }
}
GUEST_ROUTINE(0x593C4, RemoveObjectName, Cdecl);

void ClearObjectNameTable() {
  ObjectNameCount = 0;
  memory::FillGuest(kObjectNameObjects, 0, 4 * kObjectNameSlots);
  memory::FillGuest(kObjectNameTexts, 0, 4 * kObjectNameSlots);
}
GUEST_ROUTINE(0x5935E, ClearObjectNameTable, Cdecl);

// Shortens a quoted name in place: "door" in quotes followed by other text becomes just door.
// Without a closing quote the rest is kept. The result is always shorter than the original, so it
// fits.
void UnquoteObjectName(uint32_t name) {
  if (memory::Load8(name) != '"') return;
  // The title's buffer holds 511 characters; names are never longer.
  std::string rest = memory::ReadGuestCString(name + 1, kNameBuffer - 1);
  if (size_t quote = rest.find('"'); quote != std::string::npos) rest.resize(quote);
  memory::CopyToGuest(name, rest.data(), rest.size());
  memory::Store8(name + uint32_t(rest.size()), 0);
}
GUEST_ROUTINE(0x59C6C, UnquoteObjectName, Cdecl);

// Returns a handle, the offset of the characters from the pool base, and reuses an existing equal
// string. Handle 0 means none, as the first string starts at offset 1.
uint32_t InternString(uint32_t text) {
  const uint32_t base = StringPoolBase;
  if (base == 0 || text == 0) return 0;
  const uint8_t first = memory::Load8(text);
  const uint32_t end = StringPoolEnd;
  for (uint32_t entry = base; entry < end;) {
    const uint32_t chars = entry + 1;
    if (memory::Load8(chars) == first && GuestStrcmp(chars, text) == 0) return chars - base;
    // An entry is a length byte, the characters and a zero, hence length + 2 bytes. "ab" in an
    // empty pool takes 4 bytes and gets handle 1. Texts must not exceed 255 characters, or this
    // walk loses its place.
    entry += memory::Load8(entry) + 2u;
  }
  const uint32_t length = GuestStrlen(text);
  memory::Store8(end, uint8_t(length));
  memory::MoveInGuest(end + 1, text, length + 1);
  StringPoolEnd = end + length + 2;
  return end + 1 - base;
}
GUEST_ROUTINE(0x59695, InternString, Cdecl);

uint32_t LevelStringAt(int32_t handle) { return handle < 0 ? 0 : LevelStringBase + uint32_t(handle); }
GUEST_ROUTINE(0x5970C, LevelStringAt, Cdecl);

// Skips the digits that precede the type's name, so "4Door" gives "Door".
uint32_t ObjectTypeName(X86Context& c, uint32_t object) {
  uint32_t name = crt::kTypeInfoName(c, crt::kTypeIdOfObject(c, object));
  while (memory::Load8(name) >= '0' && memory::Load8(name) <= '9') ++name;
  return name;
}

// Writes name handle, size, angle, position, a zero-ended list of property handles and then the
// object's own state, and returns the size in bytes.
uint32_t WriteObjectRecord(X86Context& c, uint32_t record, uint32_t object) {
  const GameObject& o = memory::Ref<GameObject>(object);
  uint32_t name;
  guest::StackFrame frame(c);
  if (o.name != 0) {
    std::string text = memory::ReadGuestCString(o.name, kNameBuffer - 1);
    // The name is cut at the first comma or semicolon: "gate;2" is stored as "gate".
    text.resize(text.find_first_of(",;") == std::string::npos ? text.size() : text.find_first_of(",;"));
    name = frame.Alloc(kNameBuffer);
    memory::WriteGuestCString(name, text, kNameBuffer);
  } else {
    name = ObjectTypeName(c, object);
  }
  memory::Store32(record + 0, InternString(name));
  memory::Store16(record + 6, o.rectAngle);
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t position =
        guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, kSlotPosition), object);
    memory::Store32(record + 8 + 4 * k, memory::Load32(position + 4 * k));
  }
  uint32_t n = 0;
  if (const uint32_t list = memory::Ref<GameObject>(object).properties) {
    for (; const uint32_t text = memory::Load32(list + 4 * n); ++n) memory::Store32(record + 20 + 4 * n, InternString(text));
  }
  memory::Store32(record + 20 + 4 * n, 0);
  // The object's own data starts at the next multiple of 8 after the list's terminator. With two
  // properties the list ends at offset 32, which is also where the data begins in an aligned
  // record.
  const uint32_t own = (record + 4 * n + 31) & ~7u;
  const uint32_t bytes =
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, VirtualSlot(object, kSlotWriteState), object, own);
  // Rounded up to a multiple of 4: data at offset 32 with 5 bytes gives 40. The record keeps 16
  // bits of this, so it must stay below 65536 bytes.
  const uint32_t size = ((own + bytes + 3) & ~3u) - record;
  memory::Store16(record + 4, uint16_t(size));
  return size;
}
GUEST_ROUTINE(0x59720, WriteObjectRecord, guest::Regs<guest::Reg::Ecx, guest::Reg::Esi>);

void SetRecordFilterHook(uint32_t routine) { RecordFilterHook = routine; }
GUEST_ROUTINE(0x5968B, SetRecordFilterHook, Cdecl);

uint32_t FindPropertyIn(uint32_t list, uint32_t key, int32_t occurrence) { return FindValue(list, key, occurrence); }
GUEST_ROUTINE(0x599D4, FindPropertyIn, Cdecl);

int32_t FindPropertyIntIn(uint32_t list, uint32_t key, int32_t occurrence) {
  const uint32_t value = FindValue(list, key, occurrence);
  // A missing property reads as 0, the same as one whose value is 0. FindPropertyIn tells the two
  // apart.
  return value ? GuestAtoi(value) : 0;
}
GUEST_ROUTINE(0x59840, FindPropertyIntIn, Cdecl);

double FindPropertyFloatIn(uint32_t list, uint32_t key, int32_t occurrence) {
  const uint32_t value = FindValue(list, key, occurrence);
  return value ? GuestAtof(value) : double(kZeroFloat());
}
GUEST_ROUTINE(0x59908, FindPropertyFloatIn, Cdecl);

uint32_t GameObject::FindProperty(uint32_t self, uint32_t key, int32_t occurrence) {
  return FindValue(memory::Ref<GameObject>(self).properties, key, occurrence);
}
GUEST_ROUTINE(0x59EE7, GameObject::FindProperty, guest::Thiscall);

int32_t GameObject::GetPropertyInt(uint32_t self, uint32_t key, int32_t occurrence) {
  const uint32_t value = FindValue(memory::Ref<GameObject>(self).properties, key, occurrence);
  return value ? GuestAtoi(value) : 0;
}
GUEST_ROUTINE(0x59FA5, GameObject::GetPropertyInt, guest::Thiscall);

}  // namespace core
