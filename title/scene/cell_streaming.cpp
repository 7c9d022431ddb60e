// Level cell streaming: choose (state 0), wait a frame (3), free the cells that make room (2),
// then read one 128 KB chunk a frame (1) until the cell is in and published.

#include "title/scene/cell_streaming.h"

#include <algorithm>
#include <array>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/scene/texture_cache.h"
#include "title/core/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x72D24, Cdecl, void(uint32_t level, uint32_t record, uint32_t pageList, uint32_t area)>
    kStreamRelocateTextureRecord;

constexpr guest::ImageConstant<float, 0x1BB9B4> kStreamFarthest;

// Compared with page counts, slot ids and item-slot entries alike, so it must stay distinct from
// every real cell id.
constexpr int32_t kNoCell = -1;
// A cell's count word and records must lie in its first 128 KB.
constexpr uint32_t kMostCellRecords = (kStreamPageBytes - kBlockRecords) / 64;

// Rounds up to whole pages: 0 gives 0, 0x20000 gives 1 and 0x20001 gives 2. The sum is 64-bit so
// that a size near the top of the range does not wrap.
uint32_t PagesOf(uint32_t size) { return uint32_t((uint64_t(size) + kStreamPageBytes - 1) >> kStreamPageShift); }

// Both ends count as inside. Callers test this before they look up the cell's item.
bool InItemRange(uint32_t level, int32_t cell) {
  return cell >= LevelItems(level).firstItem && cell <= LevelItems(level).lastItem;
}

// A cell with an item that the slot tables can describe: an id the item-slot map holds and no
// more pages than a slot's page list.
bool Loadable(uint32_t level, int32_t cell) {
  if (!InItemRange(level, cell) || LevelItem(level, cell).size == 0) return false;
  if (ItemInMap(cell) && PagesOf(LevelItem(level, cell).size) <= kPageListSize) return true;
  // Choose comes through here again on later frames, so the flag holds the message to a single
  // line, whichever cell set it off.
  static bool logged = false;
  if (!logged) log::Print(log::kError, "streaming: level cell %d is larger than a stream slot holds; it is left out", cell);
  logged = true;
  return false;
}

// Only the slot ids are compared, not the item-slot map. A cell that LeaveCellOut set aside
// therefore counts as held and is not chosen again.
bool HeldByCellSlot(int32_t cell) {
  for (int32_t s = 0; s < kCellSlotCount; ++s)
    if (SlotCellId(s) == cell) return true;
  return false;
}

// The level's own count is held to what the page map covers, and a negative count means no pages.
int32_t AreaPages(uint32_t level) {
  return std::clamp<int32_t>(LevelItems(level).pageCount, 0, int32_t(kStreamPageCount));
}

bool PageUsed(uint32_t page) { return memory::Load8(kStreamPageMap + page) != 0; }

// The decoder's record leaves the ring, and its queue is emptied.
void StopDecoding() {
  const uint32_t record = RecordBeingDecoded;
  if (record != 0) {
    const int32_t index = memory::Ref<TextureRecord>(record).ringIndex;
    if (index >= 0 && index < kRingSize) {
      // The cost must come off the total before the entry is cleared, because clearing wipes it.
      RingByteTotal = RingByteTotal - Ring(index).cost;
      Ring(index) = {0, 0};
    }
    RecordBeingDecoded = 0;
  }
  DecodeQueueRead = 0;
  DecodeQueueWrite = 0;
}

// The value goes in on the x87 stack and the low half of the 64-bit result comes back in eax.
int32_t TruncateWide(X86Context& c, double v) {
  c.FpuPush(v);
  dispatch::CallIndirect(c, libs::kFloatToInt64Address);
  return int32_t(c.eax);
}

// Floor, not truncation, keeps cells even across zero: with edge 64, 10 gives 50 and -1 gives 49.
int32_t CellCoordinate(X86Context& c, float v, float edge) {
  return TruncateWide(c, libs::kFloor(c, fpu::Round(c, double(v) / edge))) + kCellGridOffset;
}

// Undoes CellCoordinate and lands mid-cell: coordinate 50 with edge 64 gives 32.
double CellCentre(X86Context& c, int32_t coordinate, float edge) {
  return fpu::Round(c, fpu::Round(c, double(coordinate - kCellGridOffset) + math::kHalf()) * edge);
}

// Leaves the state at choose on every early return, so the next frame tries again. Only a full run
// names the cell, its slot and the slots to free, then moves to wait.
void Choose(X86Context& c, uint32_t level, const math::Vec3f& view, int32_t asked) {
  StreamingIdle = 0;
  const float edge = LevelItems(level).cellEdge;
  const int32_t column = CellCoordinate(c, view.x, edge);
  const int32_t row = CellCoordinate(c, view.y, edge);
  std::array<int32_t, kCellSlotCount> wanted{};
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j)
      wanted[size_t(3 * i + j)] = (row - 1 + i) * kCellRowStride + (column - 1 + j);
  // An asked cell replaces the whole window before the keep marks are made, so slots holding cells
  // around the view may be given up for it.
  if (asked != kWantAroundView) wanted = {asked, 0, 0, 0, 0, 0, 0, 0, 0};
  // Empty slots are left unmarked like unwanted ones, which makes them open to receive the cell.
  std::array<bool, kCellSlotCount> keep{};
  for (int32_t s = 0; s < kCellSlotCount; ++s)
    keep[size_t(s)] =
        SlotCellId(s) != kNoCell && std::find(wanted.begin(), wanted.end(), SlotCellId(s)) != wanted.end();

  int32_t best = kNoCell;
  double bestDistance = kStreamFarthest();
  for (int32_t k = 0; k < kCellSlotCount; ++k) {
    const int32_t cell = wanted[size_t(k)];
    if (HeldByCellSlot(cell) || !Loadable(level, cell)) continue;
    // k runs row by row as the wanted list was filled, so k % 3 is the column and k / 3 the row.
    // Each step is rounded separately to follow the x87 results.
    const double dx = fpu::Round(c, double(view.x) - CellCentre(c, column - 1 + k % 3, edge));
    const double dy = fpu::Round(c, double(view.y) - CellCentre(c, row - 1 + k / 3, edge));
    const double distance = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
    // Strictly less, so on equal distances the earlier cell in the list stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = cell;
    }
  }
  // Set before the pack check, so a missing cell reports busy even while another read delays its
  // start.
  StreamingBusy = best != kNoCell ? 1 : 0;
  if (core::kIsPackReadActive(c) == 1) return;
  if (best == kNoCell) {
    StreamingBusy = 0;
    StreamingIdle = 1;
    return;
  }

  const uint32_t needed = PagesOf(LevelItem(level, best).size);
  uint32_t free = 0;
  for (int32_t j = 0; j < AreaPages(level); ++j) free += PageUsed(uint32_t(j)) ? 0 : 1;
  StreamingReleaseCount = 0;
  ChosenStreamSlot = 0xFF;
  // At least one slot; the last one chosen receives the cell.
  do {
    const auto open = std::find(keep.begin(), keep.end(), false);
    if (open == keep.end()) return;
    *open = true;
    // Slots are taken lowest first. With 4 full pages, 3 needed and two unwanted cells of 2 pages
    // each, free goes 0, 2, 4 and the second slot receives the cell.
    const int32_t s = int32_t(open - keep.begin());
    ChosenStreamSlot = uint8_t(s);
    const int32_t held = SlotCellId(s);
    if (held != kNoCell && ItemInMap(held) && ItemSlot(held) != -1) {
      memory::Store8(kStreamingReleaseList + uint32_t(StreamingReleaseCount.Get()), uint8_t(s));
      StreamingReleaseCount = StreamingReleaseCount + 1;
      // The map entry goes now, while the pages are given back only in the free state, so lookups
      // by item stop finding the cell before its memory is reused.
      SetItemSlot(held, -1);
      free += PagesOf(LevelItem(level, held).size);
    }
  } while (free < needed);

  StopDecoding();
  StreamingState = kStreamingWait;
  CellBeingLoaded = int16_t(best);
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kItemFileNameBytes);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, name, kItemFileNameFormat,
                                                              kLevelNameText);
  const uint32_t offset = LevelItem(level, best).fileOffset;
  // Offset 0 means the file has no data for the cell. It still takes pages and passes through the
  // same states, but is published with no records.
  if (offset == 0) {
    CellReading = 0;
  } else {
    core::kOpenStreamFile(c, name, int32_t(offset));
    CellReading = 1;
  }
  StreamingBusy = 1;
}

void FreeOldCells(X86Context& c) {
  if (StreamingReleaseCount != 0) {
    // Frames have passed since Choose emptied the decoder, so it is emptied again before any
    // record is released.
    StopDecoding();
    const int32_t count = std::min<int32_t>(StreamingReleaseCount, kCellSlotCount);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t s = memory::Load8(kStreamingReleaseList + uint32_t(i));
      if (s >= kStreamSlotCount) continue;
      const uint32_t block = SlotBlock(s);
      if (block != 0) {
        // The records are read from the block itself, so they are released before its pages are
        // handed back. The limit keeps the walk inside the first page.
        const uint32_t records = std::min(memory::Load32(block), kMostCellRecords);
        for (uint32_t r = 0; r < records; ++r) core::kReleaseTexture(c, block + kBlockRecords + 64 * r);
      }
      for (uint32_t j = 0; j < kPageListSize; ++j) {
        const uint8_t page = memory::Load8(SlotPageListAt(s) + j);
        if (page == kPageListEnd) break;
        memory::Store8(kStreamPageMap + page, 0);
      }
      memory::Store32(SlotBlockAt(s), 0);
      memory::Store32(SlotCellIdAt(s), uint32_t(kNoCell));
    }
  }
  StreamingReleaseCount = 0;
  ChunksRequested = 0;
  // No read has completed yet to set this, and ReadChunk would otherwise not ask for its first
  // chunk.
  ChunkReady = 1;
  StreamingState = kStreamingRead;
}

// Leaves a cell out: its pages go back, and the slot keeps its id (with no item-slot entry)
// so that the cell is not read again while it stays wanted.
void LeaveCellOut(int32_t slot, int32_t cell, const char* why) {
  for (uint32_t j = 0; j < kPageListSize; ++j) {
    const uint8_t page = memory::Load8(SlotPageListAt(slot) + j);
    if (page == kPageListEnd) break;
    memory::Store8(kStreamPageMap + page, 0);
  }
  // An all-end list means that a later free of this slot finds no pages to hand back a second
  // time.
  memory::FillGuest(SlotPageListAt(slot), kPageListEnd, kPageListSize);
  memory::Store32(SlotBlockAt(slot), 0);
  memory::Store32(SlotCellIdAt(slot), uint32_t(cell));
  StreamingState = kStreamingChoose;
  ChunkReady = 0;
  static bool logged = false;
  if (!logged) log::Print(log::kError, "streaming: level cell %d %s; it is left out", cell, why);
  logged = true;
}

// Each call does one thing: request the next chunk, or, once none remains, close the stream and
// publish the cell.
void ReadChunk(X86Context& c, uint32_t level) {
  if (ChunkReady != 1 || core::kGetPackReadState(c) != 0) return;
  const int32_t cell = CellBeingLoaded;
  const int32_t slot = std::min<int32_t>(ChosenStreamSlot, kCellSlotCount - 1);
  const uint32_t size = (LevelItem(level, cell).size + kStreamItemAlign - 1) & ~(kStreamItemAlign - 1);
  const uint32_t area = memory::Load32(level + kLevelStreamingArea);
  // Signed and wide because it drops below zero at the end: 301,056 bytes leave 38,912 after two
  // chunks and -92,160 after three.
  const int64_t remaining = int64_t(size) - int64_t(ChunksRequested) * kStreamPageBytes;
  if (remaining > 0) {
    // The lowest free page is taken, so a cell's pages need not be adjacent; the slot's page list
    // records which ones hold it.
    int32_t page = 0;
    while (page < AreaPages(level) && PageUsed(uint32_t(page))) ++page;
    if (page == AreaPages(level) || ChunksRequested >= int32_t(kPageListSize)) {
      if (CellReading == 1) core::kResetStream(c);
      LeaveCellOut(slot, cell, "finds no free page of the streaming area");
      return;
    }
    const uint32_t chunk = uint32_t(std::min<int64_t>(remaining, kStreamPageBytes));
    // The ready byte's address goes along as the completion flag. Without a read the byte stays 1,
    // and the next frame claims the next page at once.
    if (CellReading == 1)
      core::kIssueStreamRead(c, area + uint32_t(page) * kStreamPageBytes, ChunkReady.kAddress, chunk);
    // The index is the chunk's number, so the list keeps the pages in file order. It must be
    // written before the count goes up.
    memory::Store8(SlotPageListAt(slot) + uint32_t(ChunksRequested.Get()), uint8_t(page));
    memory::Store8(kStreamPageMap + uint32_t(page), 1);
    ChunksRequested = ChunksRequested + 1;
    return;
  }
  if (CellReading == 1) core::kResetStream(c);
  const uint32_t block = area + uint32_t(memory::Load8(SlotPageListAt(slot))) * kStreamPageBytes;
  memory::Store32(SlotBlockAt(slot), block);
  const uint32_t used = uint32_t(std::clamp<int32_t>(ChunksRequested, 0, int32_t(kPageListSize)));
  // The slot may still carry a longer list from its last cell, so the tail is overwritten with the
  // end mark.
  if (used < kPageListSize) libs::kMemset(c, SlotPageListAt(slot) + used, kPageListEnd, kPageListSize - used);
  StreamingState = kStreamingChoose;
  ChunkReady = 0;
  if (CellReading == 1) {
    const uint32_t records = memory::Load32(block);
    // Checked before any record is touched, so a refused cell has had nothing relocated.
    if (records > kMostCellRecords) return LeaveCellOut(slot, cell, "has records past its first 128 KB");
    for (uint32_t r = 0; r < records; ++r) {
      const uint32_t record = block + kBlockRecords + 64 * r;
      memory::Ref<TextureRecord>(record).flags |= kTextureOwnsObjects;
      kStreamRelocateTextureRecord(c, level, record, SlotPageListAt(slot), area);
    }
  } else {
    // The page may hold an earlier cell's bytes; a zero count keeps FreeOldCells from releasing
    // them as textures.
    memory::Store32(block, 0);
  }
  // Publishing comes last, so the map leads to this slot only once its block and records are
  // ready.
  SetItemSlot(cell, int8_t(slot));
  memory::Store32(SlotCellIdAt(slot), uint32_t(cell));
}

}  // namespace

// Advances at most one state per call. kWantAroundView asks for the window and any other value for
// that cell alone, which matters only in the choose state.
void UpdateStreaming(X86Context& c, int32_t cell) {
  const uint32_t level = CurrentLevelGeometry;
  if (level == 0) {
    StreamingIdle = 1;
    return;
  }
  const math::Vec3f view = memory::Ref<math::Vec3f>(core::kViewPoint);
  switch (StreamingState) {
    case kStreamingChoose: Choose(c, level, view, cell); break;
    case kStreamingWait: StreamingState = kStreamingFree; break;
    case kStreamingFree: FreeOldCells(c); break;
    case kStreamingRead: ReadChunk(c, level); break;
    default: break;
  }
}
GUEST_ROUTINE(0x7415E, UpdateStreaming, Cdecl);

uint32_t IsStreamingBusy() { return StreamingBusy != 0 || StreamingBusy2 != 0 ? 1 : 0; }
GUEST_ROUTINE(0x735AD, IsStreamingBusy, Cdecl);

// The byte is sign-extended, so 0xFF comes back as -1.
int32_t GetStreamingBusyFlag2() { return int8_t(StreamingBusy2.Get()); }
GUEST_ROUTINE(0x735A5, GetStreamingBusyFlag2, Cdecl);

uint32_t CellPageCount(uint32_t level, int32_t column, int32_t row) {
  const int32_t cell = row * kCellRowStride + column;
  if (!InItemRange(level, cell)) return 0;
  return PagesOf(LevelItem(level, cell).size);
}
GUEST_ROUTINE(0x75116, CellPageCount, Cdecl);

}  // namespace scene
