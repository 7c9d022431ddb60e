/*
 * Provides the calls a host makes on a loaded script image: binding natives, looking up names and
 * indices, turning script addresses into guest addresses, managing the script heap and converting
 * strings. Each call takes guest addresses, writes its result through an out address and returns a
 * status. Table calls share one path: the header's offsets give a table, an index gives a record,
 * and the record leads to its name. The heap calls share the module's hea field, which allotting
 * raises and releasing lowers.
 */
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/script_machine.h"

namespace script {
namespace {

// Bytes that must stay free between the script heap and the stack after an allotment.
constexpr int32_t kGapMargin = 64;
// Longest name a table record may carry (the name table's longest length is below 32).
constexpr size_t kMaxRecordName = 64;
// Longest script string the machine copies or measures in one piece.
constexpr uint32_t kMaxScriptString = 0x100000;

// The header is read in place at the module's base, so the module must already have an image.
const ScriptImageHeader& HeaderOf(uint32_t module) {
  return memory::Ref<ScriptImageHeader>(memory::Ref<ScriptModule>(module).base);
}

// One of the five tables: its first record and its record count.
struct ScriptTable {
  uint32_t first;
  int32_t count;
  // Bytes per record, or 0 when the header gives no positive size; count is then 0 too.
  uint32_t defsize;
};

enum class TableKind { kPublics, kNatives, kPubVars, kTags };

// The header stores no counts. Each table ends where the next begins, so offsets 100 and 124 with
// 8-byte records make 3 records.
ScriptTable TableOf(uint32_t module, TableKind kind) {
  const uint32_t base = memory::Ref<ScriptModule>(module).base;
  const auto& h = HeaderOf(module);
  int32_t from = 0, to = 0;
  switch (kind) {
    case TableKind::kPublics: from = h.publics, to = h.natives; break;
    case TableKind::kNatives: from = h.natives, to = h.libraries; break;
    case TableKind::kPubVars: from = h.pubvars, to = h.tags; break;
    // The name table follows the tags only from file version 7 on. In older images the code
    // section ends them.
    case TableKind::kTags: from = h.tags, to = h.file_version >= 7 ? h.nametable : h.cod; break;
  }
  // A record size of zero or offsets out of order give an empty table instead of a bad division or
  // a negative count.
  const int32_t count = h.defsize > 0 && to > from ? (to - from) / h.defsize : 0;
  return {base + uint32_t(from), count, uint32_t(h.defsize > 0 ? h.defsize : 0)};
}

// Does not check the index; callers stay below the table's count.
uint32_t RecordAt(const ScriptTable& t, int32_t index) { return t.first + uint32_t(index) * t.defsize; }

// Guest address of a record's name.
uint32_t NameOf(uint32_t module, uint32_t record) {
  const auto& h = HeaderOf(module);
  // An 8-byte record holds the name's offset from the image base in its second word. Other sizes
  // carry the name itself after the first word.
  if (h.defsize == 8) return memory::Ref<ScriptModule>(module).base + memory::Load32(record + 4);
  return record + 4;
}

std::string RecordName(uint32_t module, uint32_t record) {
  return memory::ReadGuestCString(NameOf(module, record), kMaxRecordName);
}

int32_t NameLength(uint32_t module) {
  const auto& h = HeaderOf(module);
  // With 8-byte records the name table starts with the longest length as a 16-bit value. Otherwise
  // the room left in the record counts, for example 24 - 4 = 20.
  if (h.defsize == 8) return memory::Load16(memory::Ref<ScriptModule>(module).base + uint32_t(h.nametable));
  return h.defsize - 4;
}

void CopyName(uint32_t module, uint32_t record, uint32_t buffer) {
  // A null buffer means the caller does not want the name. Any other must have room for NameLength
  // characters and the terminator.
  if (!buffer) return;
  const std::string name = RecordName(module, record);
  memory::WriteGuestCString(buffer, name.substr(0, size_t(NameLength(module) > 0 ? NameLength(module) : 0)),
                            uint32_t(NameLength(module) + 1));
}

int32_t CountOf(uint32_t module, TableKind kind, uint32_t out) {
  memory::Store32(out, uint32_t(TableOf(module, kind).count));
  return kScriptOk;
}

// First and last indices, byte compare, stop at the first equal name.
int32_t SearchByName(uint32_t module, TableKind kind, uint32_t name) {
  const ScriptTable t = TableOf(module, kind);
  const std::string wanted = memory::ReadGuestCString(name, kMaxRecordName);
  // An empty table makes last -1, so the loop is skipped and -1 returned.
  int32_t first = 0, last = t.count - 1;
  // Halving works only if the table is sorted by the byte order strcmp uses. Five records are
  // tried at index 2 first, then at 0 or 3.
  while (first <= last) {
    const int32_t mid = first + (last - first) / 2;
    const int order = std::strcmp(RecordName(module, RecordAt(t, mid)).c_str(), wanted.c_str());
    if (order == 0) return mid;
    if (order < 0) first = mid + 1;
    else last = mid - 1;
  }
  return -1;
}

// A packed string keeps its first character in the top byte of the first cell, so "ab" is
// 0x61620000, while an unpacked "a" is just 0x61. An empty string counts as unpacked.
bool IsPacked(uint32_t cells) { return memory::Load32(cells) > 0xFFFFFFu; }

}  // namespace

// Can be called repeatedly with different lists. Each call fills what is still open, and the
// status is kScriptOk only when no native is left without a handler.
int32_t ScriptRegister(uint32_t module, uint32_t list, int32_t count) {
  const ScriptTable natives = TableOf(module, TableKind::kNatives);
  int32_t status = kScriptOk;
  for (int32_t i = 0; i < natives.count; ++i) {
    const uint32_t record = RecordAt(natives, i);
    // A non-zero first word is a handler bound earlier. Skipping it gives the list passed first
    // precedence over later ones.
    if (memory::Load32(record) != 0) continue;
    uint32_t handler = 0;
    // A count of -1 means the list runs to its null name. With a null list or a count of 0 nothing
    // is bound, and the call just reports whether natives are still open.
    if (list && (count > 0 || count == -1)) {
      const std::string name = RecordName(module, record);
      for (int32_t k = 0; count == -1 || k < count; ++k) {
        const uint32_t pairName = memory::Load32(list + 8 * uint32_t(k));
        if (!pairName) break;
        if (memory::ReadGuestCString(pairName, kMaxRecordName) == name) {
          handler = memory::Load32(list + 8 * uint32_t(k) + 4);
          // A matching pair with a null handler does not end the search; a later pair of the same
          // name may still supply one.
          if (handler) break;
        }
      }
    }
    if (handler) memory::Store32(record, handler);
    else status = kScriptNotFound;
  }
  return status;
}
GUEST_ROUTINE(kScriptRegisterAt, ScriptRegister, guest::Cdecl);

int32_t ScriptNumCommands(uint32_t module, uint32_t out) { return CountOf(module, TableKind::kNatives, out); }
GUEST_ROUTINE(kScriptNumCommandsAt, ScriptNumCommands, guest::Cdecl);

int32_t ScriptNumPublics(uint32_t module, uint32_t out) { return CountOf(module, TableKind::kPublics, out); }
GUEST_ROUTINE(kScriptNumPublicsAt, ScriptNumPublics, guest::Cdecl);

int32_t ScriptNumPubVars(uint32_t module, uint32_t out) { return CountOf(module, TableKind::kPubVars, out); }
GUEST_ROUTINE(kScriptNumPubVarsAt, ScriptNumPubVars, guest::Cdecl);

int32_t ScriptNumTags(uint32_t module, uint32_t out) {
  // Images below version 5 get a count of 0 and a version status, and their tag offsets are not
  // used.
  if (HeaderOf(module).file_version < 5) {
    memory::Store32(out, 0);
    return kScriptVersion;
  }
  return CountOf(module, TableKind::kTags, out);
}
GUEST_ROUTINE(kScriptNumTagsAt, ScriptNumTags, guest::Cdecl);

namespace {

int32_t NameByIndex(uint32_t module, TableKind kind, int32_t index, uint32_t buffer, uint32_t outWord) {
  const ScriptTable t = TableOf(module, kind);
  // Checked before anything is written, so a bad index leaves both outputs untouched.
  if (index < 0 || index >= t.count) return kScriptIndex;
  const uint32_t record = RecordAt(t, index);
  CopyName(module, record, buffer);
  // The first word of a record is its value: the address of a public variable or the number of a
  // tag. The command and public getters pass 0 and do not receive it.
  if (outWord) memory::Store32(outWord, memory::Load32(record));
  return kScriptOk;
}

}  // namespace

int32_t ScriptGetCommand(uint32_t module, int32_t index, uint32_t buffer) {
  return NameByIndex(module, TableKind::kNatives, index, buffer, 0);
}
GUEST_ROUTINE(kScriptGetCommandAt, ScriptGetCommand, guest::Cdecl);

int32_t ScriptGetPublic(uint32_t module, int32_t index, uint32_t buffer) {
  return NameByIndex(module, TableKind::kPublics, index, buffer, 0);
}
GUEST_ROUTINE(kScriptGetPublicAt, ScriptGetPublic, guest::Cdecl);

int32_t ScriptGetPubVar(uint32_t module, int32_t index, uint32_t buffer, uint32_t outAddress) {
  return NameByIndex(module, TableKind::kPubVars, index, buffer, outAddress);
}
GUEST_ROUTINE(kScriptGetPubVarAt, ScriptGetPubVar, guest::Cdecl);

int32_t ScriptGetTag(uint32_t module, int32_t index, uint32_t buffer, uint32_t outTag) {
  return NameByIndex(module, TableKind::kTags, index, buffer, outTag);
}
GUEST_ROUTINE(kScriptGetTagAt, ScriptGetTag, guest::Cdecl);

int32_t ScriptFindPublic(uint32_t module, uint32_t name, uint32_t outIndex) {
  const int32_t index = SearchByName(module, TableKind::kPublics, name);
  // A miss stores 0x7FFFFFFF, the same value as kNoEntry, so the stored index can be kept as a
  // reference's entry without looking at the status.
  memory::Store32(outIndex, uint32_t(index < 0 ? 0x7FFFFFFF : index));
  return index < 0 ? kScriptNotFound : kScriptOk;
}
GUEST_ROUTINE(kScriptFindPublicAt, ScriptFindPublic, guest::Cdecl);

int32_t ScriptFindPubVar(uint32_t module, uint32_t name, uint32_t outAddress) {
  const int32_t index = SearchByName(module, TableKind::kPubVars, name);
  // 0 is also a valid data address, so callers must use the status to tell a miss from a find.
  memory::Store32(outAddress, index < 0 ? 0 : memory::Load32(RecordAt(TableOf(module, TableKind::kPubVars), index)));
  return index < 0 ? kScriptNotFound : kScriptOk;
}
GUEST_ROUTINE(kScriptFindPubVarAt, ScriptFindPubVar, guest::Cdecl);

int32_t ScriptNameLength(uint32_t module, uint32_t outLength) {
  memory::Store32(outLength, uint32_t(NameLength(module)));
  return kScriptOk;
}
GUEST_ROUTINE(kScriptNameLengthAt, ScriptNameLength, guest::Cdecl);

int32_t ScriptGetAddress(uint32_t module, int32_t address, uint32_t outPointer) {
  const auto& m = memory::Ref<ScriptModule>(module);
  // Valid addresses lie below the heap top or from the stack pointer up to stp. With hea 100, stk
  // 200 and stp 300, 99 and 200 pass while 100, 199 and 300 fail.
  if (address < 0 || address >= m.stp || (m.hea <= address && address < m.stk)) {
    memory::Store32(outPointer, 0);
    return kScriptMemoryAccess;
  }
  memory::Store32(outPointer, m.base + uint32_t(HeaderOf(module).dat) + uint32_t(address));
  return kScriptOk;
}
GUEST_ROUTINE(kScriptGetAddressAt, ScriptGetAddress, guest::Cdecl);

int32_t ScriptAllot(uint32_t module, int32_t cells, uint32_t outAddress, uint32_t outPointer) {
  auto& m = memory::Ref<ScriptModule>(module);
  // Computed in 64 bits so that a huge cell count cannot wrap round and look as if it fits. With a
  // gap of 200 bytes, 34 cells leave exactly 64 and pass, while 35 leave 60 and fail.
  const int64_t left = int64_t(m.stk) - int64_t(m.hea) - 4 * int64_t(cells);
  if (cells < 0 || left < kGapMargin) return kScriptOutOfMemory;
  // Both outputs describe the start of the new block, so they must be written before hea moves
  // past it.
  if (outAddress) memory::Store32(outAddress, uint32_t(m.hea));
  if (outPointer) memory::Store32(outPointer, m.base + uint32_t(HeaderOf(module).dat) + uint32_t(m.hea));
  m.hea += 4 * cells;
  return kScriptOk;
}
GUEST_ROUTINE(kScriptAllotAt, ScriptAllot, guest::Cdecl);

int32_t ScriptRelease(uint32_t module, int32_t address) {
  auto& m = memory::Ref<ScriptModule>(module);
  // The heap works like a stack: releasing an address gives up everything allotted from there on.
  // An address at or above the top changes nothing.
  if (address < m.hea) m.hea = address;
  return kScriptOk;
}
GUEST_ROUTINE(kScriptReleaseAt, ScriptRelease, guest::Cdecl);

int32_t ScriptStrLen(uint32_t cells, uint32_t outLength) {
  // Written first, so the length is 0 even when the null check returns.
  memory::Store32(outLength, 0);
  if (!cells) return kScriptParameter;
  uint32_t length = 0;
  if (IsPacked(cells)) {
    uint32_t bytes = 0;
    while (bytes < kMaxScriptString && memory::Load8(cells + bytes) != 0) ++bytes;
    // Memory order within a packed cell is the reverse of character order, so the byte scan only
    // finds the cell holding the first zero. That cell is then counted from its top byte. For
    // "abcde" the scan stops at 4 and 0x65000000 adds one, giving 5.
    length = bytes & ~3u;
    const uint32_t next = memory::Load32(cells + length);
    for (int shift = 24; shift >= 0 && ((next >> shift) & 0xFF) != 0; shift -= 8) ++length;
  } else {
    while (length < kMaxScriptString && memory::Load32(cells + 4 * length) != 0) ++length;
  }
  memory::Store32(outLength, length);
  return kScriptOk;
}
GUEST_ROUTINE(kScriptStrLenAt, ScriptStrLen, guest::Cdecl);

int32_t ScriptGetString(uint32_t dest, uint32_t cells, int32_t wide) {
  const uint32_t unit = wide ? 2 : 1;
  auto put = [&](uint32_t i, uint32_t ch) {
    if (wide) memory::Store16(dest + unit * i, uint16_t(ch));
    else memory::Store8(dest + i, uint8_t(ch));
  };
  uint32_t i = 0;
  if (IsPacked(cells)) {
    // Here at steps through whole cells while i counts characters written.
    for (uint32_t at = 0; i < kMaxScriptString; at += 4) {
      const uint32_t cell = memory::Load32(cells + at);
      int shift = 24;
      for (; shift >= 0; shift -= 8) {
        const uint32_t ch = (cell >> shift) & 0xFF;
        if (ch == 0) break;
        put(i++, ch);
      }
      // A shift still at 0 or above means a zero byte ended the string inside this cell. After
      // four characters it is -8 and the next cell is read.
      if (shift >= 0) break;
    }
  } else {
    for (; i < kMaxScriptString; ++i) {
      const uint32_t cell = memory::Load32(cells + 4 * i);
      if (cell == 0) break;
      put(i, cell);
    }
  }
  put(i, 0);
  return kScriptOk;
}
GUEST_ROUTINE(kScriptGetStringAt, ScriptGetString, guest::Cdecl);

int32_t ScriptSetString(uint32_t cells, uint32_t text, int32_t pack, int32_t wide) {
  // The text is read completely before any cell is written, so the result holds even if the two
  // overlap.
  std::vector<uint32_t> chars;
  for (uint32_t i = 0; chars.size() < kMaxScriptString; ++i) {
    const uint32_t ch = wide ? memory::Load16(text + 2 * i) : memory::Load8(text + i);
    if (ch == 0) break;
    chars.push_back(wide ? ch : uint32_t(int32_t(int8_t(ch))));
  }
  if (!pack) {
    // Unpacked text takes one cell per character and one for the terminator, so "ab" needs 12
    // bytes.
    for (size_t i = 0; i < chars.size(); ++i) memory::Store32(cells + 4 * uint32_t(i), chars[i]);
    memory::Store32(cells + 4 * uint32_t(chars.size()), 0);
    return kScriptOk;
  }
  const uint32_t n = uint32_t(chars.size());
  // Clears the last cell first, so that the bytes behind the terminator are zero too. Text of 4
  // characters gets a whole zero cell after it.
  memory::Store32(cells + (n & ~3u), 0);
  for (uint32_t i = 0; i < n; ++i) memory::Store8(cells + i, uint8_t(chars[i]));
  memory::Store8(cells + n, 0);
  // The bytes were stored in text order, and swapping each cell moves its first character to the
  // top byte. "abcde" becomes 0x61626364 and 0x65000000. The bound includes the last, partly
  // filled cell.
  for (uint32_t at = 0; at <= (n & ~3u); at += 4) {
    const uint32_t v = memory::Load32(cells + at);
    memory::Store32(cells + at, __builtin_bswap32(v));
  }
  return kScriptOk;
}
GUEST_ROUTINE(kScriptSetStringAt, ScriptSetString, guest::Cdecl);

int32_t ScriptRaiseError(uint32_t module, int32_t status) {
  // Only records the status in the module. The returned kScriptOk speaks for the recording, not
  // for the error raised.
  memory::Ref<ScriptModule>(module).error = status;
  return kScriptOk;
}
GUEST_ROUTINE(kScriptRaiseErrorAt, ScriptRaiseError, guest::Cdecl);

}  // namespace script
