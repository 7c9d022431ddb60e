// Compressed texture decoding: once per frame every queued record gets a ring entry (evicting
// textures that were not drawn in the last two frames, in ring order, until a probe of the
// palette, texture and buffer it needs succeeds) and is decoded block by block into a P8
// texture with its palette.

#include "title/scene/texture_decoding.h"

#include <algorithm>
#include <array>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/libs/d3d8_resources.h"
#include "title/scene/texture_cache.h"
#include "title/scene/texture_entries.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x735CD, guest::Regs<guest::Reg::Eax>, void(uint32_t palette)> kDecodeReleasePalette;

constexpr uint32_t kDecodedTextureTag = 0x1BB974;
constexpr uint32_t kProbeBufferTag = 0x1BB964;
constexpr uint32_t kDecodeBufferTag = 0x1BB954;
constexpr int32_t kDecodeRecentFrames = 3;
constexpr int32_t kMostSteps = 511;
constexpr int32_t kSmallestSide = 16;
constexpr int32_t kFastBits = 8;
constexpr int32_t kBackReferenceFirst = 256;
constexpr int32_t kSuccessorFirst = 261;

enum class Outcome { kDecoded, kRetryLater, kMalformed };

struct FastEntry {
  int16_t symbol;
  int16_t length;  // 0: a code longer than the fast table's 8 bits
};

TextureRecord& DecodeRecord(uint32_t record) { return memory::Ref<TextureRecord>(record); }
int32_t TableWord(uint32_t table, int32_t length) { return int32_t(memory::Load32(table + 4 * uint32_t(length))); }

int32_t StepCursor(int32_t cursor) { return (cursor + 1) & (kRingSize - 1); }

bool UsedRecently(const RingEntry& e) {
  return e.record != 0 && DecodeRecord(e.record).lastUse > state::FrameCounter - kDecodeRecentFrames;
}

void EvictEntry(X86Context& c, int32_t index) {
  platform::kLockDrawMutex(c);
  const uint32_t record = Ring(index).record;
  platform::kReleaseRenderTexture(c, DecodeRecord(record).decoded);
  DecodeRecord(record).decoded = 0;
  kDecodeReleasePalette(c, DecodeRecord(record).palette);
  DecodeRecord(record).palette = 0;
  RingByteTotal = RingByteTotal - Ring(index).cost;
  Ring(index) = {0, 0};
  platform::kUnlockDrawMutex(c);
}

// Whether a palette, a texture and a buffer of the sizes the decode needs can be had now.
bool Probe(X86Context& c, int32_t wp, int32_t hp, uint32_t cost) {
  platform::kLockDrawMutex(c);
  const uint32_t palette = d3d8::kCreatePalette(c, 0);
  const uint32_t texture = core::kCreateRenderTexture(c, kDecodedTextureTag, uint32_t(wp), uint32_t(hp), kFormatP8, 1);
  const uint32_t buffer = core::kAllocWithTag(c, cost, kProbeBufferTag);
  if (texture != 0) platform::kReleaseRenderTexture(c, texture);
  if (palette != 0) kDecodeReleasePalette(c, palette);
  if (buffer != 0) core::kMemFreeUncounted(c, buffer);
  platform::kUnlockDrawMutex(c);
  return palette != 0 && texture != 0 && buffer != 0;
}

// The ring entry the record goes to, evicting on the way; -1 when no room is made within 511
// steps of the cursor.
int32_t MakeRoom(X86Context& c, int32_t wp, int32_t hp, uint32_t cost) {
  int32_t cursor = RingCursor & (kRingSize - 1);
  int32_t steps = 0;
  bool probe = true;
  for (;;) {
    while (UsedRecently(Ring(cursor))) {
      cursor = StepCursor(cursor);
      if (++steps > kMostSteps) return -1;
    }
    if (Ring(cursor).record != 0) {
      EvictEntry(c, cursor);
      probe = true;
    }
    if (probe) {
      probe = false;
      if (Probe(c, wp, hp, cost)) return cursor;
    }
    cursor = StepCursor(cursor);
    if (++steps > kMostSteps) return -1;
  }
}

std::array<FastEntry, 256> BuildFastTable(uint32_t symbols, uint32_t firstIndexes, uint32_t maximumCodes) {
  std::array<FastEntry, 256> table{};
  for (int32_t prefix = 0; prefix < 256; ++prefix) {
    for (int32_t length = 1; length <= kFastBits; ++length) {
      const int32_t code = prefix >> (kFastBits - length);
      if (TableWord(maximumCodes, length) < code) continue;
      const int32_t index = TableWord(firstIndexes, length) + code;
      table[size_t(prefix)] = {int16_t(memory::Load16(symbols + 2 * uint32_t(index))), int16_t(length)};
      break;
    }
  }
  return table;
}

// Decodes one block's 256 pixels; false for a code no length up to 16 covers, or a
// back-reference that leaves the block.
bool DecodeBlock(uint32_t stream, const std::array<FastEntry, 256>& fast, std::array<uint8_t, kBlockPixels>& block) {
  const uint32_t symbols = DecodeSymbols, firstIndexes = DecodeFirstIndexes;
  const uint32_t maximumCodes = DecodeMaximumCodes, successors = DecodeSuccessors;
  uint32_t bit = 0;
  uint8_t previous = 0;
  for (int32_t k = 0; k < kBlockPixels; ++k) {
    const uint32_t at = stream + 2 * (bit >> 4);
    const uint32_t window = ((uint32_t(memory::Load16(at)) << 16) | memory::Load16(at + 2)) << (bit & 15);
    int32_t symbol;
    const FastEntry& f = fast[window >> 24];
    if (f.length != 0) {
      symbol = f.symbol;
      bit += uint32_t(f.length);
    } else {
      int32_t length = kFastBits + 1;
      int32_t code = int32_t(window >> (32 - length));
      while (code > TableWord(maximumCodes, length)) {
        if (++length > kLongestCode) return false;
        code = int32_t(window >> (32 - length));
      }
      symbol = int16_t(memory::Load16(symbols + 2 * uint32_t(code + TableWord(firstIndexes, length))));
      bit += uint32_t(length);
    }
    uint8_t value;
    if (symbol < kBackReferenceFirst) {
      value = uint8_t(symbol);
    } else if (symbol < kSuccessorFirst) {
      const int32_t from = k + int8_t(memory::Load8(kBlockCopyOffsets + uint32_t(symbol - kBackReferenceFirst)));
      if (from < 0 || from >= kBlockPixels) return false;
      value = block[size_t(from)];
    } else {
      value = memory::Load8(successors + uint32_t(previous) * 8 + uint32_t(symbol - kSuccessorFirst));
    }
    block[size_t(k)] = value;
    previous = value;
  }
  return true;
}

// Copies a block's rows to its place in the buffer (pitch w); bytes that would fall outside
// the buffer are left out.
void PlaceBlock(const std::array<uint8_t, kBlockPixels>& block, uint32_t buffer, uint32_t cost, int32_t w, int32_t x,
                int32_t y) {
  for (int32_t row = 0; row < kBlockEdge; ++row) {
    const int64_t offset = int64_t(kBlockEdge) * (int64_t(w) * y + x) + int64_t(row) * w;
    const int64_t from = std::max<int64_t>(offset, 0), to = std::min<int64_t>(offset + kBlockEdge, cost);
    if (from >= to) continue;
    memory::CopyToGuest(buffer + uint32_t(from), block.data() + row * kBlockEdge + (from - offset), uint64_t(to - from));
  }
}

// Runs of blocks, each a header of four signed bytes (x0, y0, x1, y1) and a stream address
// per block; a header whose x0 byte is 0xFF ends the list.
bool DecodeRuns(uint32_t buffer, uint32_t cost, int32_t w) {
  const std::array<FastEntry, 256> fast = BuildFastTable(DecodeSymbols, DecodeFirstIndexes, DecodeMaximumCodes);
  std::array<uint8_t, kBlockPixels> block{};
  for (;;) {
    const uint32_t at = DecodeReadPosition;
    if (memory::Load8(at) == 0xFF) return true;
    DecodeFirstColumn = int8_t(memory::Load8(at));
    DecodeFirstRow = int8_t(memory::Load8(at + 1));
    DecodeLastColumn = int8_t(memory::Load8(at + 2));
    DecodeLastRow = int8_t(memory::Load8(at + 3));
    DecodeReadPosition = at + 4;
    DecodeInRun = 1;
    for (DecodeBlockRow = DecodeFirstRow; DecodeBlockRow <= DecodeLastRow; DecodeBlockRow = DecodeBlockRow + 1) {
      for (int32_t x = DecodeFirstColumn; x <= DecodeLastColumn; ++x) {
        const uint32_t stream = memory::Load32(DecodeReadPosition);
        DecodeReadPosition = DecodeReadPosition + 4;
        if (!DecodeBlock(stream, fast, block)) return false;
        PlaceBlock(block, buffer, cost, w, x, DecodeBlockRow);
      }
    }
    DecodeInRun = 0;
  }
}

// Takes back what a decode that cannot finish had set up: its ring entry, palette and buffer.
void AbandonDecode(X86Context& c, uint32_t record, int32_t entry) {
  if (Ring(entry).record == record) {
    RingByteTotal = RingByteTotal - Ring(entry).cost;
    Ring(entry) = {0, 0};
  }
  if (DecodeRecord(record).palette != 0) kDecodeReleasePalette(c, DecodeRecord(record).palette);
  DecodeRecord(record).palette = 0;
  if (DecodeBuffer != 0) core::kMemFreeUncounted(c, DecodeBuffer);
  DecodeBuffer = 0;
  RecordBeingDecoded = 0;
  DecodeInRun = 0;
}

Outcome Decode(X86Context& c, uint32_t record, int32_t entry, uint32_t cost) {
  RingCursor = entry;
  const uint32_t data = DecodeRecord(record).data;
  const uint32_t tables = memory::Load32(data);
  DecodeReadPosition = data + 4;
  const uint32_t palette = d3d8::kCreatePalette(c, 0);
  if (palette == 0) return Outcome::kRetryLater;
  platform::kLockDrawMutex(c);
  const uint32_t colours = d3d8::kLockPalette(c, palette, 0);
  for (uint32_t i = 0; i < 256; ++i)
    memory::Store32(colours + 4 * i, AdjustedColour(c, memory::Load32(tables + 4 * i), true));
  platform::kUnlockDrawMutex(c);
  DecodeRecord(record).palette = palette;
  const uint32_t n = memory::Load32(tables + kTablesSymbolCount);
  DecodeSuccessors = tables + kTablesSuccessors;
  DecodeSymbols = tables + kTablesSymbols;
  DecodeFirstIndexes = tables + kTablesFirstIndex + 2 * n;
  DecodeMaximumCodes = tables + kTablesMaximumCode + 2 * n;
  if (DecodeBuffer != 0) core::kMemFreeUncounted(c, DecodeBuffer);
  DecodeBuffer = core::kAllocWithTag(c, cost, kDecodeBufferTag);
  if (DecodeBuffer == 0) {
    AbandonDecode(c, record, entry);
    return Outcome::kRetryLater;
  }
  RingByteTotal = RingByteTotal + cost;
  DecodeRecord(record).ringIndex = int16_t(entry);
  Ring(entry) = {record, cost};
  RingCursor = StepCursor(entry);
  RecordBeingDecoded = record;

  const int32_t width = DecodeRecord(record).width, height = DecodeRecord(record).height;
  const int32_t w = platform::kNextPowerOfTwo(c, width);
  if (!DecodeRuns(DecodeBuffer, cost, w)) {
    AbandonDecode(c, record, entry);
    return Outcome::kMalformed;
  }
  const int32_t h = platform::kNextPowerOfTwo(c, height);
  platform::kLockDrawMutex(c);
  const uint32_t texture = core::kCreateRenderTexture(c, kDecodedTextureTag, uint32_t(w), uint32_t(h), kFormatP8, 1);
  if (texture == 0) {
    AbandonDecode(c, record, entry);
    platform::kUnlockDrawMutex(c);
    return Outcome::kRetryLater;
  }
  guest::StackFrame frame(c);
  const uint32_t locked = frame.Alloc(sizeof(d3d8::LockedRect));
  const uint32_t rect = frame.Alloc(16), point = frame.Alloc(8);
  memory::Store32(rect + 8, uint32_t(width));
  memory::Store32(rect + 12, uint32_t(height));
  d3d8::kLockTextureRect(c, texture, 0, locked, 0, 0);
  swizzle::kSwizzleRect(c, DecodeBuffer, uint32_t(w), rect, memory::Ref<d3d8::LockedRect>(locked).bits, uint32_t(w),
                     uint32_t(h), point, 1);
  core::kMemFreeUncounted(c, DecodeBuffer);
  DecodeRecord(record).decoded = texture;
  DecodeBuffer = 0;
  RecordBeingDecoded = 0;
  platform::kUnlockDrawMutex(c);
  return Outcome::kDecoded;
}

}  // namespace

// A request whose record is decoded is taken off the queue on the next pass; one that finds
// no room stays at the head for the next frame, and later requests wait behind it.
void DecodeQueuedTextures(X86Context& c) {
  if (DecodeHoldByte != 0) return;
  while (DecodeQueueRead != DecodeQueueWrite) {
    const int32_t read = DecodeQueueRead & (kDecodeQueueSize - 1);
    const uint32_t record = QueuedRequest(read).record;
    if (record == 0 || DecodeRecord(record).decoded != 0) {
      DecodeQueueRead = (read + 1) & (kDecodeQueueSize - 1);
      continue;
    }
    DecodeRecord(record).lastUse = state::FrameCounter;
    const int32_t wp = std::max(kSmallestSide, platform::kNextPowerOfTwo(c, DecodeRecord(record).width));
    const int32_t hp = std::max(kSmallestSide, platform::kNextPowerOfTwo(c, DecodeRecord(record).height));
    const uint32_t cost = uint32_t(wp) * uint32_t(hp);
    const int32_t entry = MakeRoom(c, wp, hp, cost);
    if (entry < 0) return;
    const Outcome outcome = Decode(c, record, entry, cost);
    if (outcome == Outcome::kRetryLater) return;
    if (outcome == Outcome::kMalformed) {
      // The drawing asks again whenever it meets the record, so this is said once.
      static bool logged = false;
      if (!logged)
        log::Print(log::kError, "textures: a compressed %dx%d texture has a malformed block; it is left undecoded",
                   DecodeRecord(record).width, DecodeRecord(record).height);
      logged = true;
      DecodeQueueRead = (read + 1) & (kDecodeQueueSize - 1);
    }
  }
  core::kMemFreeUncounted(c, DecodeBuffer);
  DecodeBuffer = 0;
}
GUEST_ROUTINE(0x73684, DecodeQueuedTextures, Cdecl);

}  // namespace scene
