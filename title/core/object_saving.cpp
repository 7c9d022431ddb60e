/*
 * Turns the objects of the position grid into one block and back. The block is an 8-byte header
 * (count, flags, offset of the texts), then records of varying length, then a text area the
 * records refer to by offset. Saving runs passes that thin out disposable objects until the block
 * fits the caller's capacity. Restoring checks the block first, then re-creates objects record by
 * record. StringPoolBase, StringPoolEnd and LevelStringBase are shared state, set before the
 * writer or the string lookup runs.
 */
#include "host/shell/log.h"
#include "title/core/game_object.h"
#include "title/core/guest_text.h"
#include "title/core/link_pairs.h"
#include "title/core/object_names.h"
#include "title/core/object_system.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x59720, guest::Regs<guest::Reg::Ecx, guest::Reg::Esi>, uint32_t(uint32_t record, uint32_t object)>
    kSaveWriteObjectRecord;
constexpr Entry<0x5BCD7, SaveObjectsConvention,
                int32_t(uint32_t countWord, uint32_t buffer, int32_t capacity, int32_t pass, uint32_t thinnable,
                        uint32_t skipped)>
    kSaveObjectsToBlock;
constexpr Entry<0x5AAEB, Cdecl, void()> kSaveDeleteRetiredObjects;

// Slack behind the work areas: an object's own state writer is trusted to stay within the
// margin, but if it does not, its bytes land here and the save is refused.
constexpr uint32_t kSaveSlack = 0x10000;
// How far a saved text may reach past the start of the text area.
constexpr uint32_t kRestoreTextReach = 0x100000;

// Without a hook nothing counts as filtered. The callers use the answer in opposite ways: a save
// leaves a marked name out, while a filtered restore re-creates marked names only.
bool Filtered(X86Context& c, uint32_t text) {
  const uint32_t hook = RecordFilterHook;
  return hook != 0 && guest::CallAt<Cdecl, uint32_t(uint32_t)>(c, hook, text) != 0;
}

// Bytes of text an object can add to the text area at most: its name (the record writer
// keeps at most 511 characters) and each property text, each with a length byte and a
// terminator.
uint32_t TextBound(const GameObject& o) {
  // 511 characters with a length byte and a terminator; also the bound for an object without
  // properties.
  uint32_t need = 513;
  if (o.properties)
    for (uint32_t i = 0; const uint32_t t = memory::Load32(o.properties + 4 * i); ++i)
      need += uint32_t(std::min<size_t>(GuestText(t).size(), 255)) + 2;
  return need;
}

// Whether a saved text word names a terminated text inside the text area's reach.
bool SavedTextSound(uint32_t base, uint32_t word) {
  if (int32_t(word) < 0 || word >= kRestoreTextReach) return false;
  const uint32_t limit = kRestoreTextReach - word;
  if (!memory::Fits(base + word, limit)) return false;
  for (uint32_t i = 0; i < limit; ++i)
    if (memory::Load8(base + word + i) == 0) return true;
  return false;
}

// Checks the whole block before any object is made from it.
bool BlockSound(uint32_t block) {
  const int32_t count = int16_t(memory::Load16(block));
  const uint32_t flags = memory::Load16(block + 2);
  const uint32_t textOffset = memory::Load32(block + 4);
  if (count < 0 || textOffset < 8 || textOffset >= 0x1000000 || !memory::Fits(block, textOffset)) return false;
  const uint32_t base = block + textOffset;
  uint32_t record = block + 8;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t size = int16_t(memory::Load16(record + 4));
    // The size is signed. The minimum keeps zero or negative sizes from stalling or reversing the
    // walk, and a record may end at the text area but not inside it.
    if (size < int32_t(kSaveRecordHeader) || record + uint32_t(size) > base) return false;
    if (!SavedTextSound(base, memory::Load32(record))) return false;
    bool ended = false;
    for (uint32_t at = record + 20; at + 4 <= record + uint32_t(size); at += 4) {
      const uint32_t word = memory::Load32(at);
      if (word == 0) {
        ended = true;
        break;
      }
      if (!(flags & 2) && !SavedTextSound(base, word)) return false;
    }
    // The list needs its zero word inside the record, because the restore loop follows the list
    // until that zero and has no other limit.
    if (!ended) return false;
    record += uint32_t(size);
  }
  return true;
}

}  // namespace

int32_t SaveObjectsToBlock(X86Context& c, uint32_t countWord, uint32_t buffer, int32_t capacity, int32_t pass,
                           uint32_t thinnable, uint32_t skipped) {
  memory::Store32(countWord, 0);
  uint32_t cursor = buffer;
  int32_t thinCount = 0, skipCount = 0;
  int32_t result = 0;
  guest::StackFrame frame(c);
  const uint32_t link = frame.Alloc(sizeof(LinkCursor));
  const uint64_t mask = memory::Load64(kQueryExcludeMask);
  auto walk = [&](uint32_t head) {
    kLinkCursorFirst(c, link, head, uint32_t(mask), uint32_t(mask >> 32));
    while (const uint32_t current = memory::Ref<LinkCursor>(link).node.prev) {
      const uint32_t o = memory::Ref<LinkNode>(current).value;
      const GameObject& g = memory::Ref<GameObject>(o);
      if (!(g.stateMaskLow & 0x4000000) && !Filtered(c, g.name)) {
        const uint32_t k = g.stateMaskLow & 0x3000000;
        if (k) ++thinCount;
        // Pass p keeps each (p + 1)th thinnable object, counted over the lists together; pass 1
        // also keeps those with 0x2000000. With five, the third having that bit, pass 1 keeps 2, 3
        // and 4, and pass 2 keeps 3.
        if (k == 0 || pass == 0 || thinCount % (pass + 1) == 0 || (pass == 1 && (g.stateMaskLow & 0x2000000))) {
          // The text area is bounded here, before the record writer adds to it.
          if (StringPoolEnd - StringPoolBase + TextBound(g) > kSaveTextArea) {
            result = -2;
          } else {
            memory::Store32(countWord, memory::Load32(countWord) + 1);
            const uint32_t size = kSaveWriteObjectRecord(c, cursor, o);
            cursor += size;
            // A record may use up to kSaveMargin bytes, so the space is tested after writing: too
            // little left for another record gives -1, a record above the margin gives -2.
            if (size > kSaveMargin) result = -2;
            else if (int32_t(cursor - buffer) >= capacity - int32_t(kSaveMargin)) result = -1;
          }
        } else {
          ++skipCount;
        }
      }
      if (result < 0) break;
      kLinkCursorNext(c, link);
    }
    // Runs after the early break too. The cursor is linked into the list but lives in this frame,
    // and must be out before the frame goes.
    kLinkCursorEnd(c, link);
  };
  for (uint32_t i = 0; result >= 0 && i < kPositionGridCellCount; ++i) walk(kPositionGridCells + 4 * i);
  if (result >= 0) walk(kPositionGridOverflow);
  if (result < 0) return result;
  memory::Store32(thinnable, uint32_t(thinCount));
  memory::Store32(skipped, uint32_t(skipCount));
  return int32_t(cursor - buffer);
}
GUEST_ROUTINE(0x5BCD7, SaveObjectsToBlock, SaveObjectsConvention);

int32_t SaveObjectState(X86Context& c, uint32_t output, int32_t capacity) {
  guest::StackFrame frame(c);
  const uint32_t area = frame.Alloc(kSaveRecordArea + kSaveSlack);
  const uint32_t text = frame.Alloc(kSaveTextArea + kSaveSlack);
  const uint32_t words = frame.Alloc(12);  // count, thinnable, skipped
  // Aligns the records to 8; the up to 7 bytes lost come off the capacity below.
  const uint32_t records = (area + 7) & ~7u;
  const int32_t recordSize = int32_t(kSaveRecordArea - (records - area));
  int32_t r = 0;
  uint32_t textSize = 0;
  for (int32_t pass = 0;; ++pass) {
    // A pass starts over, so the texts of the previous attempt are dropped with its records.
    StringPoolBase = text;
    StringPoolEnd = text;
    r = kSaveObjectsToBlock(c, words, records, recordSize, pass, words + 4, words + 8);
    const int32_t thinnable = int32_t(memory::Load32(words + 4));
    if (r == -2) return -2;
    if (r == -1) {
      // Further passes thin nothing more once every thinnable object is left out.
      if (thinnable == 0 || pass >= thinnable) return -1;
      continue;
    }
    textSize = StringPoolEnd - StringPoolBase;
    if (r > recordSize || textSize > kSaveTextArea - 1) return -2;
    const bool fits = int64_t(8) + r + textSize <= capacity;
    if (!fits && pass <= thinnable) continue;
    // A pass number that reaches the thinnable count is refused even if the result fits. With
    // three thinnable objects passes 0 to 2 can succeed and pass 3 cannot.
    if (thinnable != 0 && pass >= thinnable) return -1;
    // Nothing could be thinned and the objects still do not fit: the caller's buffer is
    // never overrun.
    if (!fits) return -1;
    break;
  }
  // The caller's buffer is first written here, so the refusals above leave it as it was.
  memory::MoveInGuest(output + 8, records, uint32_t(r));
  memory::MoveInGuest(output + 8 + uint32_t(r), text, textSize);
  memory::Store16(output, uint16_t(memory::Load32(words)));
  memory::Store16(output + 2, 1);
  memory::Store32(output + 4, uint32_t(r) + 8);
  StringPoolBase = output + uint32_t(r) + 8;
  StringPoolEnd = (StringPoolBase + textSize + 3) & ~3u;
  return int32_t(StringPoolEnd - output);
}
GUEST_ROUTINE(0x5DC1B, SaveObjectState, Cdecl);

int32_t RestoreObjectsFromBlock(X86Context& c, uint32_t block, uint32_t useFilter) {
  if (!BlockSound(block)) {
    log::Print(log::kError, "game: saved object block at %08X is damaged; no objects restored from it", block);
    return 0;
  }
  const int32_t count = int16_t(memory::Load16(block));
  const uint32_t flags = memory::Load16(block + 2);
  // The loop goes on testing the old flags: this call turns the property offsets of the records it
  // re-creates into addresses, in place. A later restore of the block sees 2 and must not
  // translate them again.
  memory::Store16(block + 2, uint16_t(flags | 2));
  LevelStringBase = block + memory::Load32(block + 4);
  uint32_t record = block + 8;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t next = record + uint32_t(int16_t(memory::Load16(record + 4)));
    const uint32_t type = kLevelStringAtAt5970C(c, int32_t(memory::Load32(record)));
    if (useFilter == 0 || Filtered(c, type)) {
      const uint32_t list = record + 20;
      uint32_t n = 0;
      for (; memory::Load32(list + 4 * n) != 0; ++n)
        if (!(flags & 2)) memory::Store32(list + 4 * n, kLevelStringAtAt5970C(c, int32_t(memory::Load32(list + 4 * n))));
      const uint32_t o = kInvokeEventHook(c, type, memory::Load32(record + 8), memory::Load32(record + 12),
                                              memory::Load32(record + 16), uint32_t(int16_t(memory::Load16(record + 6))),
                                              list);
      if ((flags & 1) && o != 0) {
        // The list starts at +20 and takes 4n bytes plus its zero word, so it ends at record + 4n
        // + 24; 31 adds the 7 for rounding up to 8. With n = 1 and an aligned record that is
        // record + 32.
        const uint32_t extra = (record + 4 * n + 31) & ~7u;
        guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(o, kSlotLoadExtra), o, extra);
      }
    }
    record = next;
  }
  kSaveDeleteRetiredObjects(c);
  return int32_t(record - block);
}
GUEST_ROUTINE(0x5BB9F, RestoreObjectsFromBlock, Cdecl);

}  // namespace core
