/*
 * Records 2D drawing as records from a fixed pool and replays it later through the drawing
 * routines. Each adder takes a record from AllocDrawCommand, which links it into a layer's list,
 * and then fills in its type and payload; RunDrawLayers walks the lists and switches on the type.
 * Text is a chain: SetTextCommandStyle opens it, and the text calls after it hang their records
 * behind DrawChainRecord. ResetDrawQueue has to set up the list heads before anything is queued,
 * and replayed records stay linked until the next reset.
 */
#include "title/platform/draw_queue.h"

#include <bit>
#include <cstddef>

#include "host/runtime/memory.h"
#include "title/core/heap.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/state/frame.h"
#include "title/core/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<kDrawImageRecordAt, Cdecl,
                void(uint32_t owner, int32_t x, int32_t y, int32_t, int32_t, uint32_t colour, int32_t depth)>
    kQueueDrawImageRecord;
constexpr Entry<kDrawClippedImageRecordAt, Cdecl,
                void(uint32_t owner, int32_t x, int32_t y, int32_t, int32_t, uint32_t colour, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, uint32_t mirrorX, uint32_t mirrorY, int32_t depth)>
    kQueueDrawClippedImageRecord;
constexpr Entry<kDrawRectRecordAt, Cdecl,
                void(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t, uint32_t colour, int32_t depth)>
    kQueueDrawRectRecord;
constexpr Entry<kDrawRotatedImageRecordAt, Cdecl,
                void(uint32_t owner, float x, float y, float angle, float scale, uint32_t colour, uint32_t word,
                     int32_t depth)>
    kQueueDrawRotatedImageRecord;
constexpr Entry<xapi::kReleaseMutex.kAddress, guest::Stdcall, uint32_t(uint32_t)> kQueueReleaseMutex;
constexpr Entry<xapi::kWaitForSingleObject.kAddress, guest::Stdcall, uint32_t(uint32_t, uint32_t)> kQueueWait;

// The owner texture record's fields for the queue: the frame of its pointers, and its last
// record in each layer.
constexpr uint32_t kOwnerStamp = 20;
constexpr uint32_t kOwnerLastRecords = 32;

DrawCommandRecord& Record(uint32_t address) { return memory::Ref<DrawCommandRecord>(address); }
uint32_t LayerHead(int32_t layer) { return memory::Load32(kDrawLayerHeads + 4 * uint32_t(layer)); }

// Keeps the low byte as a signed value: 0x1FF gives 0xFF, which is -1. The adders read it while
// queueing, so a later SetDrawDepthWrite leaves queued records unchanged.
int8_t DepthByte() { return int8_t(uint8_t(DrawDepthWrite)); }

// A record of the current text chain, placed behind the chain's last record.
uint32_t AddChainRecord(uint32_t type) {
  // Layer and owner can be 0 because a nonzero `after` alone decides the place, so the piece joins
  // whichever layer holds the chain. A refused piece leaves DrawChainRecord as it was.
  const uint32_t r = AllocDrawCommand(0, DrawChainRecord, 0, 0);
  if (!r) return 0;
  Record(r).type = type;
  DrawChainRecord = r;
  return r;
}

}  // namespace

// Places the record by the first rule that applies: behind `after`, behind the owner's last group
// in this layer, or right behind the layer's head. Apart from flags, cleared and the link, fields
// keep what the record last held, so each adder must write every field that RunDrawLayers reads
// for its type.
uint32_t AllocDrawCommand(int32_t layer, uint32_t after, uint32_t flags, uint32_t owner) {
  const int32_t count = DrawRecordsUsed;
  DrawRecordsUsed = count + 1;
  // Refusal comes before the owner's slots are touched, so they stay as they were. Only a reset
  // lowers the count, so after one refusal the following calls are refused too.
  if (count + 1 >= kDrawRecordCount) return 0;
  const uint32_t r = DrawRecordAt(count);
  DrawCommandRecord& rec = Record(r);
  rec.flags = flags;
  rec.cleared[0] = rec.cleared[1] = 0;
  uint32_t previous = 0;
  if (owner) {
    const uint32_t frameNow = uint32_t(int32_t(state::FrameCounter));
    // Pool records are reused after a reset, so pointers stamped with another frame could lead
    // into unrelated lists. The fill clears eight 4-byte slots, one for each layer.
    if (memory::Load32(owner + kOwnerStamp) != frameNow) {
      memory::FillGuest(owner + kOwnerLastRecords, 0, 32);
      memory::Store32(owner + kOwnerStamp, frameNow);
    }
    const uint32_t slot = owner + kOwnerLastRecords + 4 * uint32_t(layer);
    previous = memory::Load32(slot);
    // The slot takes the new record even when the front bit places it elsewhere, so the owner's
    // next grouped record follows this one.
    memory::Store32(slot, r);
  }
  uint32_t behind;
  if (after) {
    DrawCommandRecord& a = Record(after);
    // The bit means that the next record belongs to the same group. Behind a record without it,
    // that record gains the bit and the new one ends the group. Behind a record that has it, the
    // new one lands inside the group and must carry the bit itself, or the group would be cut
    // short there.
    if (!(a.flags & kDrawContinuedBit))
      a.flags |= kDrawContinuedBit;
    else
      rec.flags |= kDrawContinuedBit;
    behind = after;
  } else if (owner && previous && !(flags & kDrawFrontBit)) {
    behind = previous;
    while (Record(behind).flags & kDrawContinuedBit) behind = Record(behind).next;
  } else {
    behind = LayerHead(layer);
  }
  rec.next = Record(behind).next;
  Record(behind).next = r;
  return r;
}
GUEST_ROUTINE(0x14018E, AllocDrawCommand, guest::Cdecl);

void SetDrawDepthWrite(uint32_t value) { DrawDepthWrite = value; }
GUEST_ROUTINE(kSetDrawDepthWriteAt, SetDrawDepthWrite, guest::Cdecl);

// Every adder queues nothing when the pool is used up.
void QueueImageCommand(uint32_t owner, int32_t x, int32_t y, int32_t layer, uint32_t grouped, uint32_t colour) {
  // Zero in `grouped` sets the front flag, which passes over the owner's earlier records and
  // starts a new group behind the layer's head.
  const uint32_t r = AllocDrawCommand(layer, 0, grouped == 0 ? 1 : 0, owner);
  if (!r) return;
  DrawCommandRecord& rec = Record(r);
  rec.type = 0;
  rec.owner = owner;
  rec.x = uint32_t(x);
  rec.y = uint32_t(y);
  rec.colour = colour;
  rec.depth = DepthByte();
}
GUEST_ROUTINE(kQueueImageCommandAt, QueueImageCommand, guest::Cdecl);

void QueueImageRectCommand(uint32_t owner, int32_t x, int32_t y, int32_t layer, uint32_t grouped, uint32_t colour,
                           int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t mirrorX,
                           uint32_t mirrorY) {
  const uint32_t r = AllocDrawCommand(layer, 0, grouped == 0 ? 1 : 0, owner);
  if (!r) return;
  DrawCommandRecord& rec = Record(r);
  rec.type = 1;
  rec.owner = owner;
  rec.x = uint32_t(x);
  rec.y = uint32_t(y);
  rec.colour = colour;
  rec.p[0] = uint32_t(left);
  rec.p[1] = uint32_t(top);
  rec.p[2] = uint32_t(right);
  rec.p[3] = uint32_t(bottom);
  rec.e = uint8_t(mirrorX);
  rec.f = uint8_t(mirrorY);
  rec.depth = DepthByte();
}
GUEST_ROUTINE(kQueueImageRectCommandAt, QueueImageRectCommand, guest::Cdecl);

void QueueImageTransformCommand(uint32_t owner, float x, float y, float angle, float scale, int32_t layer,
                                uint32_t colour, uint32_t word, uint32_t grouped) {
  const uint32_t r = AllocDrawCommand(layer, 0, grouped == 0 ? 1 : 0, owner);
  if (!r) return;
  DrawCommandRecord& rec = Record(r);
  rec.type = 9;
  rec.owner = owner;
  // The x, y and p fields are integers, so the floats are stored by address to keep their bits;
  // RunDrawLayers bit-casts them back. The scale goes to p[2], 8 bytes in, because p[1] holds the
  // word.
  memory::StoreF32(r + offsetof(DrawCommandRecord, x), x);
  memory::StoreF32(r + offsetof(DrawCommandRecord, y), y);
  memory::StoreF32(r + offsetof(DrawCommandRecord, p), angle);
  rec.p[1] = word;
  memory::StoreF32(r + offsetof(DrawCommandRecord, p) + 8, scale);
  rec.colour = colour;
  rec.depth = DepthByte();
}
GUEST_ROUTINE(kQueueImageTransformCommandAt, QueueImageTransformCommand, guest::Cdecl);

void SetupScreenPass(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t layer, uint32_t colour) {
  const uint32_t r = AllocDrawCommand(layer, 0, 0, 0);
  if (!r) return;
  DrawCommandRecord& rec = Record(r);
  rec.type = 8;
  rec.p[0] = uint32_t(left);
  rec.p[1] = uint32_t(top);
  rec.p[2] = uint32_t(right);
  rec.p[3] = uint32_t(bottom);
  rec.colour = colour;
  rec.depth = DepthByte();
}
GUEST_ROUTINE(kSetupScreenPassAt, SetupScreenPass, guest::Cdecl);

// Opens a text chain in the group of the font's owner and makes this record the one later pieces
// follow. When it is refused the old chain stays current, but the pool is full until a reset, so
// the pieces meant for this chain are refused as well. The font is made current either way.
void SetTextCommandStyle(X86Context& c, uint32_t font, int32_t layer, uint32_t grouped, uint32_t colour) {
  const uint32_t owner = memory::Load32(font + 16);
  const uint32_t r = AllocDrawCommand(layer, 0, grouped == 0 ? 1 : 0, owner);
  if (r) {
    DrawCommandRecord& rec = Record(r);
    rec.type = 2;
    rec.font = font;
    rec.owner = owner;
    rec.colour = colour;
    rec.depth = DepthByte();
    DrawChainRecord = r;
  }
  kSetCurrentFont(c, font);
}
GUEST_ROUTINE(kSetTextCommandStyleAt, SetTextCommandStyle, guest::Cdecl);

// Adds a colour change to the chain: replay passes the value to kSetTextColourImmediate and
// selects no font.
void SelectFontCommand(uint32_t colour) {
  if (const uint32_t r = AddChainRecord(3)) Record(r).colour = colour;
}
GUEST_ROUTINE(kSelectFontCommandAt, SelectFontCommand, guest::Cdecl);

void QueueTextPosition(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const uint32_t r = AddChainRecord(4);
  if (!r) return;
  DrawCommandRecord& rec = Record(r);
  rec.p[0] = uint32_t(left);
  rec.p[1] = uint32_t(top);
  rec.p[2] = uint32_t(right);
  rec.p[3] = uint32_t(bottom);
}
GUEST_ROUTINE(0x1402C8, QueueTextPosition, guest::Cdecl);

void QueueStateCommand() { AddChainRecord(5); }
GUEST_ROUTINE(0x140307, QueueStateCommand, guest::Cdecl);

void QueueText(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count) {
  const uint32_t r = AllocDrawCommand(0, DrawChainRecord, 0, 0);
  if (!r) return;
  Record(r).type = 7;
  Record(r).x = uint32_t(x);
  Record(r).y = uint32_t(y);
  Record(r).p[0] = uint32_t(count);
  uint32_t n = kWStrLength(c, text);
  if (int32_t(n) > count) n = uint32_t(count);
  uint32_t copy;
  if (TextArenaBase) {
    const uint32_t used = TextArenaUsed;
    // The arena is counted in 16-bit units, terminator included. With 5 used and a capacity of 10,
    // a two-character text takes units 5 to 7 and starts at byte 10. Another one would reach 11,
    // so it gets 6 bytes from the heap and the count goes back to 8.
    TextArenaUsed = used + n + 1;
    if (TextArenaUsed <= TextArenaCapacity) {
      copy = TextArenaBase + 2 * used;
    } else {
      copy = core::kAllocWithTag(c, 2 * n + 2, core::DefaultTag);
      TextArenaUsed = used;
    }
  } else {
    copy = core::kAllocWithTag(c, 2 * n + 2, core::DefaultTag);
  }
  Record(r).text = copy;
  Record(r).depth = DepthByte();
  kWStrCopyBounded(c, copy, text, int32_t(n));
  DrawChainRecord = r;
}
GUEST_ROUTINE(kQueueTextAt, QueueText, guest::Cdecl);
// The text routines queue a line at x through this second entry.
GUEST_ROUTINE(0x3DA52, QueueText, guest::Cdecl);

void ResetDrawQueue() {
  // The first eight records of the pool are the layer heads, so handing out starts at index 8.
  // Clearing the heads' links drops all queued records at once.
  DrawRecordsUsed = kDrawLayerCount;
  for (int32_t i = 0; i < kDrawLayerCount; ++i) {
    Record(DrawRecordAt(i)).next = 0;
    memory::Store32(kDrawLayerHeads + 4 * uint32_t(i), DrawRecordAt(i));
  }
}
GUEST_ROUTINE(kResetDrawQueueAt, ResetDrawQueue, guest::Cdecl);
GUEST_ROUTINE(kResetDrawQueueSecondAt, ResetDrawQueue, guest::Cdecl);

void RunDrawLayers(X86Context& c, int32_t first, int32_t last) {
  core::kSetShaderStateIfChanged(c, 1);
  for (int32_t layer = first; layer <= last; ++layer) {
    for (uint32_t r = Record(DrawRecordAt(layer)).next; r; r = Record(r).next) {
      const DrawCommandRecord rec = Record(r);
      const int32_t depth = rec.depth;
      switch (rec.type) {
        case 0:
          kQueueDrawImageRecord(c, rec.owner, int32_t(rec.x), int32_t(rec.y), 0, 0, rec.colour, depth);
          break;
        case 1:
          kQueueDrawClippedImageRecord(c, rec.owner, int32_t(rec.x), int32_t(rec.y), 0, 0, rec.colour,
                                       int32_t(rec.p[0]), int32_t(rec.p[1]), int32_t(rec.p[2]), int32_t(rec.p[3]),
                                       rec.e, rec.f, depth);
          break;
        case 2:
          kBeginTextBatch(c, rec.font, 0, 0, rec.colour, depth);
          break;
        case 3:
          kSetTextColourImmediate(c, rec.colour);
          break;
        case 4:
          kSetTextClip(c, int32_t(rec.p[0]), int32_t(rec.p[1]), int32_t(rec.p[2]), int32_t(rec.p[3]));
          break;
        case 5:
          kEndTextBatch(c);
          break;
        case 7:
          kDrawGlyphRun(c, int32_t(rec.x), int32_t(rec.y), rec.text, int32_t(rec.p[0]));
          // Without an arena the text is a heap block belonging to its record, released once it is
          // drawn.
          if (TextArenaBase == 0) core::kMemFreeUncounted(c, rec.text);
          break;
        case 8:
          kQueueDrawRectRecord(c, int32_t(rec.p[0]), int32_t(rec.p[1]), int32_t(rec.p[2]), int32_t(rec.p[3]), 0,
                               rec.colour, depth);
          break;
        case 9:
          kQueueDrawRotatedImageRecord(c, rec.owner, std::bit_cast<float>(rec.x), std::bit_cast<float>(rec.y),
                                       std::bit_cast<float>(rec.p[0]), std::bit_cast<float>(rec.p[2]), rec.colour,
                                       rec.p[1], depth);
          break;
        default:
          break;
      }
    }
  }
  TextArenaUsed = 0;
}
GUEST_ROUTINE(kRunDrawLayersAt, RunDrawLayers, guest::Cdecl);

// The loading display's thread draws its frames while holding this mutex.
uint32_t LockDrawMutex(X86Context& c) { return kQueueWait(c, DrawMutexHandle, 0xFFFFFFFFu); }
GUEST_ROUTINE(0x14041B, LockDrawMutex, guest::Cdecl);

// Pairs with LockDrawMutex, whose wait has no time limit. The adders, the reset and the replay do
// not take the mutex themselves, so that is left to their callers.
uint32_t UnlockDrawMutex(X86Context& c) { return kQueueReleaseMutex(c, DrawMutexHandle); }
GUEST_ROUTINE(0x140429, UnlockDrawMutex, guest::Cdecl);

}  // namespace platform
