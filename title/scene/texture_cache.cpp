// Texture records and the texture cache.

#include "title/scene/texture_cache.h"

#include <algorithm>
#include <string>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/libs/d3d8_resources.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/scene/texture_entries.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/core/packs.h"
#include "title/platform/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr guest::ImageConstant<float, 0x1B9CA8> kGreyWeight;
constexpr guest::ImageConstant<float, 0x1BB924> kPaletteSaturation;
// Tags of the title's allocations and textures.
constexpr uint32_t kPalettizedTextureTag = 0x1BB9A0;
constexpr uint32_t kPalettizedBufferTag = 0x1BB98C;
constexpr uint32_t kResidentItemTag = 0x1BB934;

constexpr uint32_t kPaletteEntries = 256;
constexpr uint32_t kPoolBlockBytes = kPalettePoolSize * kPaletteBytes;
// Address of the last pool header itself, not one past it, so range checks against it use <=.
constexpr uint32_t kLastPaletteHeader = kPalettePool + (kPalettePoolSize - 1) * sizeof(PaletteHeader);
constexpr uint32_t kResidentItemAlign = 2048;
constexpr int32_t kRecentFrames = 3;

TextureRecord& Record(uint32_t record) { return memory::Ref<TextureRecord>(record); }

// The empty test comes first, so a zero record is not dereferenced. With the use check on and the
// frame counter at 100, a record last used in frame 97 qualifies and one used in frame 98 does
// not.
bool Evictable(const RingEntry& e, bool checkLastUse) {
  if (e.record == 0 || e.record == RecordBeingDecoded) return false;
  return !checkLastUse || Record(e.record).lastUse <= state::FrameCounter - kRecentFrames;
}

// The entry the walk from the cursor takes: the first record that was not used in the last
// two frames; once 512 empty entries have been passed, any record but the one being decoded.
// The ring does not change during the walk, so what the walk would find is worked out in at
// most two passes; -1 when it would walk for ever.
int32_t FindEvictable() {
  const int32_t cursor = RingCursor;
  int32_t empties = 0;
  for (int32_t k = 0; k < kRingSize; ++k) {
    // The mask wraps the index past the end of the ring, which relies on kRingSize being a power
    // of two.
    const RingEntry& e = Ring((cursor + k) & (kRingSize - 1));
    if (e.record == 0) ++empties;
    if (Evictable(e, true)) return (cursor + k) & (kRingSize - 1);
  }
  // With no empty entry the count of passed empties cannot grow, so the looser rule would not come
  // into force.
  if (empties == 0) return -1;
  // The 512th empty entry falls on the m-th empty entry of a pass.
  const int32_t m = kRingSize % empties == 0 ? empties : kRingSize % empties;
  // With a ring of 512 and 200 empty entries, two passes count 400 and the 512th falls on the
  // 112th empty entry of the third. The looser search starts just after that entry.
  int32_t seen = 0, from = 0;
  for (int32_t k = 0; k < kRingSize; ++k) {
    if (Ring((cursor + k) & (kRingSize - 1)).record == 0 && ++seen == m) {
      from = k + 1;
      break;
    }
  }
  for (int32_t k = 0; k < kRingSize; ++k) {
    const int32_t i = (cursor + from + k) & (kRingSize - 1);
    if (Evictable(Ring(i), false)) return i;
  }
  // Reached when the ring holds no record at all, or none but the one being decoded.
  return -1;
}

// Copies a raw palettized record's indices into a padded buffer and swizzles them into the
// texture; false when the buffer cannot be had.
bool FillPalettizedTexture(X86Context& c, uint32_t texture, uint32_t data, int32_t width, int32_t height, int32_t w,
                           int32_t h) {
  // Rows are widened from width to w on the way in. For a 5 x 3 picture in an 8 x 4 texture, row 1
  // is read 5 bytes past the 1024-byte palette and written at buffer + 8.
  const uint32_t buffer = core::kAllocWithTag(c, uint32_t(w) * uint32_t(h), kPalettizedBufferTag);
  if (buffer == 0) return false;
  for (int32_t y = 0; y < height; ++y)
    memory::MoveInGuest(buffer + uint32_t(y * w), data + kPaletteEntries * 4 + uint32_t(y * width), uint32_t(width));
  guest::StackFrame frame(c);
  const uint32_t locked = frame.Alloc(sizeof(d3d8::LockedRect));
  const uint32_t rect = frame.Alloc(16), point = frame.Alloc(8);
  d3d8::kLockTextureRect(c, texture, 0, locked, 0, 0);
  // Right and bottom are the picture's own size, not the padded one, so the padding bytes, which
  // the copy loop leaves unset, stay outside the rectangle.
  memory::Store32(rect + 8, uint32_t(width));
  memory::Store32(rect + 12, uint32_t(height));
  swizzle::kSwizzleRect(c, buffer, uint32_t(w), rect, memory::Ref<d3d8::LockedRect>(locked).bits, uint32_t(w), uint32_t(h),
                    point, 1);
  core::kMemFreeUncounted(c, buffer);
  return true;
}

// Gives up on a raw palettized record: it is left without GPU objects.
uint32_t AbandonPalettized(X86Context& c, uint32_t record, uint32_t texture) {
  if (texture != 0) platform::kReleaseRenderTexture(c, texture);
  // Zeroed so that a later ReleaseTexture finds nothing to release; until here data still points
  // at the raw palette and indices, not at a texture. The record's lastUse stays set, so
  // PrepareTexture does not try it again.
  Record(record).data = 0;
  Record(record).palette = 0;
  log::Print(log::kError, "textures: no room for a %dx%d texture even after evicting; it is left out",
             Record(record).width, Record(record).height);
  return 0;
}

// Builds the texture, fills it, then builds the palette, and replaces the record's data and
// palette only once all three have worked. The data argument must already be an absolute address:
// 256 colours, then one index byte per texel.
uint32_t PreparePalettized(X86Context& c, uint32_t record, uint32_t data) {
  const int32_t width = Record(record).width, height = Record(record).height;
  const int32_t w = platform::kNextPowerOfTwo(c, width), h = platform::kNextPowerOfTwo(c, height);
  uint32_t texture = core::kCreateRenderTexture(c, kPalettizedTextureTag, uint32_t(w), uint32_t(h), kFormatP8, 1);
  // Each retry costs one evicted texture, so the loop ends either with a texture or when nothing
  // more can be evicted.
  while (texture == 0) {
    if (EvictOneTexture(c) == 0) return AbandonPalettized(c, record, 0);
    texture = core::kCreateRenderTexture(c, kPalettizedTextureTag, uint32_t(w), uint32_t(h), kFormatP8, 1);
  }
  // The texture already exists here, so this extra eviction may fail without consequence and its
  // result is dropped.
  if (core::kReturnsOne(c) == 0) EvictOneTexture(c);
  if (!FillPalettizedTexture(c, texture, data, width, height, w, h)) return AbandonPalettized(c, record, texture);
  const uint32_t palette = AllocPalette(c);
  if (palette == 0) return AbandonPalettized(c, record, texture);
  const uint32_t colours = d3d8::kLockPalette(c, palette, 0);
  // The flag switches off the saturation step alone; red and blue are still swapped for every
  // entry.
  const bool adjust = !(Record(record).flags & kTextureKeepsColours);
  for (uint32_t i = 0; i < kPaletteEntries; ++i)
    memory::Store32(colours + 4 * i, AdjustedColour(c, memory::Load32(data + 4 * i), adjust));
  // From here data holds the texture's address instead of the raw bytes, which is what
  // ReleaseTexture expects of a record that owns objects and has no pointers.
  Record(record).data = texture;
  Record(record).palette = palette;
  return 1;
}

// The first pointer of a compressed record's data, then every pointer of its runs.
template <class Relocate>
void RelocateRuns(uint32_t data, Relocate relocate) {
  memory::Store32(data, relocate(memory::Load32(data)));
  uint32_t at = data + 4;
  // A run is four signed bytes, x0 y0 x1 y1, with inclusive corners, followed by one pointer per
  // cell. The bytes 0 0 2 1 mean 3 x 2 cells, so six pointers (24 bytes) follow before the next
  // run.
  for (;;) {
    const int8_t x0 = int8_t(memory::Load8(at)), y0 = int8_t(memory::Load8(at + 1));
    const int8_t x1 = int8_t(memory::Load8(at + 2)), y1 = int8_t(memory::Load8(at + 3));
    // The end mark is tested before the corners are used, so no run can start at x0 = -1.
    if (uint8_t(x0) == 0xFF) return;
    at += 4;
    // An inverted run carries no pointers; the next header follows directly.
    if (y1 < y0 || x1 < x0) continue;
    const uint32_t count = uint32_t(y1 - y0 + 1) * uint32_t(x1 - x0 + 1);
    for (uint32_t i = 0; i < count; ++i, at += 4) memory::Store32(at, relocate(memory::Load32(at)));
  }
}

// Gives "+5", "+0" and "-3"; the minus sign comes from to_string.
std::string Signed(int64_t v) { return (v < 0 ? "" : "+") + std::to_string(v); }

// What is wrong with a texture record of a pack item, its data offset still the file's, or
// empty. Only what lies in the item is read.
std::string TextureDamage(uint32_t record, const core::HeldPackItem& item) {
  // Kept in 64 bits so that sums near the top of the 32-bit address space do not wrap and pass the
  // range checks.
  const uint64_t end = uint64_t(item.data) + item.size;
  const uint32_t at = record - item.data;
  // Must come before the record is read, since its 64 bytes may themselves reach past the item.
  if (record + 64ull > end) return "its texture record at +" + std::to_string(at) + " runs past its " +
                                   std::to_string(item.size) + " bytes";
  const TextureRecord& r = Record(record);
  // The title adds the offset in 32 bits.
  const uint64_t data = uint32_t(record + r.data);
  const uint16_t flags = r.flags;
  if ((flags & kTextureOwnsObjects) && !(flags & kTextureHasPointers)) {
    if (r.width < 1 || r.height < 1)
      return "its texture record at +" + std::to_string(at) + " gives a size of " + std::to_string(r.width) + "x" +
             std::to_string(r.height);
    // A 64 x 32 picture needs 1024 bytes of palette and 2048 of indices, 3072 in all.
    const uint64_t need = kPaletteEntries * 4 + uint64_t(r.width) * uint64_t(r.height);
    if (data < item.data || data + need > end)
      return "the palette and texels of its " + std::to_string(r.width) + "x" + std::to_string(r.height) +
             " texture take " + std::to_string(need) + " bytes from " + Signed(int64_t(data) - int64_t(item.data)) +
             ", outside its " + std::to_string(item.size) + " bytes";
  } else if (flags & kTextureHasPointers) {
    const std::string past = "the relocation runs of its texture record at +" + std::to_string(at) +
                             " pass its " + std::to_string(item.size) + " bytes";
    if (data < item.data || data + 4 > end) return past;
    // Steps over the runs without reading their pointers. A run whose pointers pass the end is
    // caught by the check at the top of the next round, before any further byte is read; a list
    // with no end mark is caught the same way.
    for (uint64_t run = data + 4;;) {
      if (run + 4 > end) return past;
      const int8_t x0 = int8_t(memory::Load8(uint32_t(run))), y0 = int8_t(memory::Load8(uint32_t(run + 1)));
      const int8_t x1 = int8_t(memory::Load8(uint32_t(run + 2))), y1 = int8_t(memory::Load8(uint32_t(run + 3)));
      if (uint8_t(x0) == 0xFF) break;
      run += 4;
      if (y1 < y0 || x1 < x0) continue;
      run += 4ull * uint32_t(y1 - y0 + 1) * uint32_t(x1 - x0 + 1);
    }
  }
  return {};
}

// Empties one entry and takes its cost off the byte total. An index outside the ring is ignored,
// and a second call for an emptied entry subtracts 0.
void ForgetRingEntry(int32_t index) {
  if (index < 0 || index >= kRingSize) return;
  RingEntry& e = Ring(index);
  RingByteTotal = RingByteTotal - e.cost;
  e = {0, 0};
}

// The 0xFF fills make the slot map and cell ids read as -1, the value ReleaseAllTextures takes as
// "item has no slot". Anything that needs an item's slot must therefore run before this.
void ClearSlotTables() {
  memory::FillGuest(kItemSlotMap, 0xFF, kItemSlotMapSize);
  memory::FillGuest(kSlotPageLists, kPageListEnd, kStreamSlotCount * kPageListSize);
  memory::FillGuest(kSlotCellIds, 0xFF, kStreamSlotCount * 4);
  memory::FillGuest(kStreamPageMap, 0, kStreamPageCount);
}

}  // namespace

// Reads red from the lowest byte and writes it to the third, so 0x80010203 without adjustment
// becomes 0x80030201. With adjustment, each channel's distance from the grey level is scaled and
// added back: with a weight of 1/3 and a factor of 2, channels 30, 60, 90 have grey 60 and become
// 0, 60, 120. Alpha passes through unchanged.
uint32_t AdjustedColour(X86Context& c, uint32_t rgba, bool adjust) {
  uint32_t r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF;
  const uint32_t a = rgba >> 24;
  if (adjust) {
    const double grey = fpu::Round(c, double(r + g + b) * kGreyWeight());
    auto channel = [&](uint32_t v) {
      const double pushed = fpu::Round(c, fpu::Round(c, double(v) - grey) * kPaletteSaturation());
      const int32_t out = fpu::Truncate(fpu::Round(c, fpu::Round(c, pushed + grey) + math::kHalf()));
      // The half added above makes the truncation round to nearest for positive values; results
      // are then held to 0..255.
      return out < 1 ? 0u : out > 254 ? 255u : uint32_t(out);
    };
    r = channel(r), g = channel(g), b = channel(b);
  }
  return a << 24 | r << 16 | g << 8 | b;
}

// Makes a freshly loaded record usable, once: a nonzero lastUse means its offsets are already
// addresses, and a second pass would add the base again. The result is 1 when this call prepared
// the record, and 0 both for one already handled and for one given up for lack of room.
uint32_t PrepareTexture(X86Context& c, uint32_t record) {
  if (Record(record).lastUse != 0) return 0;
  // A damaged picture of a pack is prepared as it is; the host names it once.
  if (const std::optional<core::HeldPackItem> held = core::PackItemHolding(record)) {
    const std::string what = TextureDamage(record, *held);
    if (!what.empty()) core::NameDamagedItem("textures", "picture", record, "is damaged", what);
  }
  const uint32_t data = record + Record(record).data;
  Record(record).data = data;
  // Marked before the work is done, so a record that fails is not prepared again from a data field
  // that no longer holds an offset.
  Record(record).lastUse = -1;
  if (Record(record).flags & kTextureOwnsObjects) return PreparePalettized(c, record, data);
  // Pointers in the runs are offsets from the record itself, not from the start of its data.
  if (Record(record).flags & kTextureHasPointers) RelocateRuns(data, [record](uint32_t v) { return v + record; });
  return 1;
}
GUEST_ROUTINE(0x73EE3, PrepareTexture, Cdecl);

// Frees what a record owns: the decoded texture with its ring entry, the palette, and the texture
// held in data. Each field is zeroed after its release, so calling this again for the same record,
// as happens when several meshes share one, releases nothing twice.
void ReleaseTexture(X86Context& c, uint32_t record) {
  if (!(Record(record).flags & kTextureOwnsObjects)) return;
  if (Record(record).decoded != 0) {
    platform::kReleaseRenderTexture(c, Record(record).decoded);
    Record(record).decoded = 0;
    ForgetRingEntry(Record(record).ringIndex);
  }
  if (Record(record).palette != 0) {
    ReleasePalette(c, Record(record).palette);
    Record(record).palette = 0;
  }
  // With pointers, data is the address of the compressed runs and not a texture, so it must not go
  // to the release call.
  if (!(Record(record).flags & kTextureHasPointers) && Record(record).data != 0) {
    platform::kReleaseRenderTexture(c, Record(record).data);
    Record(record).data = 0;
  }
}
GUEST_ROUTINE(0x73DB4, ReleaseTexture, Cdecl);

// One slot is kept free to tell full from empty. With 8 slots, read at 0 and write at 7, next is 0
// and the request is dropped. The returned index equals the read index exactly when that happened.
int32_t QueueTextureDecode(uint32_t record, uint32_t item) {
  const int32_t write = DecodeQueueWrite;
  const int32_t next = (write + 1) & (kDecodeQueueSize - 1);
  if (next != DecodeQueueRead) {
    // The request is stored before the write index moves, so the index does not expose a slot that
    // is still unfilled.
    QueuedRequest(write) = {record, item};
    DecodeQueueWrite = next;
  }
  return next;
}
GUEST_ROUTINE(0x73459, QueueTextureDecode, Cdecl);

// 1 when a texture was evicted; 0 when nothing can be, which the callers take as the end of
// their retries.
uint32_t EvictOneTexture(X86Context& c) {
  const int32_t index = FindEvictable();
  if (index < 0) return 0;
  // The draw mutex is held until the record's fields and the ring entry are cleared, so the
  // texture, the palette and their bookkeeping change together.
  platform::kLockDrawMutex(c);
  const uint32_t record = Ring(index).record;
  platform::kReleaseRenderTexture(c, Record(record).decoded);
  // The record's data is left alone; only the decoded texture and its palette go.
  Record(record).decoded = 0;
  ReleasePalette(c, Record(record).palette);
  Record(record).palette = 0;
  ForgetRingEntry(index);
  platform::kUnlockDrawMutex(c);
  return 1;
}
GUEST_ROUTINE(0x735F0, EvictOneTexture, Cdecl);

// A pool header is freed by zeroing its data word, the sign of a free header that AllocPalette
// looks for; its memory stays in the pool block. Other palettes were created separately and go
// back to Direct3D.
void ReleasePalette(X86Context& c, uint32_t palette) {
  if (palette >= kPalettePool && palette <= kLastPaletteHeader)
    memory::Ref<PaletteHeader>(palette).data = 0;
  else
    d3d8::kReleaseResource(c, palette);
}
GUEST_ROUTINE(0x735CD, ReleasePalette, guest::Regs<guest::Reg::Eax>);

// 0 when every pool header is in use and no palette can be created even after evicting.
uint32_t AllocPalette(X86Context& c) {
  for (uint32_t k = 0; k < kPalettePoolSize; ++k) {
    const uint32_t header = kPalettePool + k * uint32_t(sizeof(PaletteHeader));
    if (memory::Ref<PaletteHeader>(header).data != 0) continue;
    // The offset of palette k is written first, then registration adds the block's address to it.
    // Header 0 has offset 0, so it counts as taken only after that call. ResetTextureCache must
    // have allocated the block beforehand.
    memory::Ref<PaletteHeader>(header) = {kPaletteCommonWord, kPaletteBytes * k, 0};
    d3d8::kRegisterResource(c, header, PalettePoolBlock);
    return header;
  }
  // With the pool full, a failed creation is retried as long as something can be evicted. If a
  // palette was created but kReturnsOne answers 0, one texture is evicted as well, and the palette
  // is returned whether or not that worked.
  for (;;) {
    const uint32_t palette = d3d8::kCreatePalette(c, 0);
    if (palette == 0 || core::kReturnsOne(c) == 0) {
      if (EvictOneTexture(c) == 0) return palette;
    }
    if (palette != 0) return palette;
  }
}
GUEST_ROUTINE(0x73E67, AllocPalette, Cdecl);

// Maps an offset within an item to memory split into pages of 128 KB. For 0x45678 the page is 2
// and the rest 0x5678; if the list gives 7 for page 2, the result is areaBase + 0xE5678.
void RelocateTextureRecord(uint32_t, uint32_t record, uint32_t pageList, uint32_t areaBase) {
  if (Record(record).lastUse != 0) return;
  Record(record).lastUse = -1;
  auto relocate = [pageList, areaBase](uint32_t v) {
    const uint32_t page = memory::Load8(pageList + uint32_t(int32_t(v) >> 17));
    return (page << 17) + areaBase + (v & 0x1FFFF);
  };
  // Has to precede the runs, which are read through the relocated address.
  Record(record).data = relocate(Record(record).data);
  if (Record(record).flags & kTextureHasPointers) RelocateRuns(Record(record).data, relocate);
}
GUEST_ROUTINE(0x72D24, RelocateTextureRecord, Cdecl);

void LoadResidentTextureItems(X86Context& c) {
  // Held to the table's capacity, so a larger stored count cannot lead past the list.
  const int32_t count = std::min<int32_t>(ResidentItemCount, kResidentItemCapacity);
  const uint32_t level = CurrentLevelGeometry;
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kItemFileNameBytes);
  const uint32_t identity = frame.Alloc(kStreamPageCount);
  // A page list that maps each page to itself: a resident item lies in one contiguous block, so
  // relocation comes down to adding the block's address.
  for (uint32_t j = 0; j < kStreamPageCount; ++j) memory::Store8(identity + j, uint8_t(j));
  for (int32_t i = 0; i < count; ++i) {
    ResidentItem& entry = memory::Ref<ResidentItem>(kResidentItemList + 8 * uint32_t(i));
    const int32_t item = entry.item;
    const ItemTableEntry file = LevelItem(level, item);
    // Rounds up to a multiple of 2048: 5000 becomes 6144. The same rounded size is allocated and
    // read.
    const uint32_t size = (file.size + kResidentItemAlign - 1) & ~(kResidentItemAlign - 1);
    const uint32_t block = core::kAllocWithTag(c, size, kResidentItemTag);
    // Nothing is read into a block that could not be had.
    if (block == 0) continue;
    memory::Ref<ResidentItem>(kResidentItemList + 8 * uint32_t(i)).block = block;
    // Resident item i takes slot kResidentSlotBase + i, so a lookup by item id finds its block in
    // the same way as a streamed one.
    memory::Store32(SlotBlockAt(kResidentSlotBase + i), block);
    if (ItemInMap(item)) SetItemSlot(item, int8_t(kResidentSlotBase + i));
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, name, kItemFileNameFormat,
                                                                kLevelNameText);
    // The block read here starts with its record count. That count is capped by what fits: with a
    // 64-byte header, 6144 bytes hold at most 95 records of 64 bytes.
    core::kReadPackFile(c, name, block, int32_t(size), int32_t(file.fileOffset));
    // Only records that lie inside the block are relocated.
    const uint32_t records = std::min(memory::Load32(block), size < kBlockRecords ? 0 : (size - kBlockRecords) / 64);
    for (uint32_t r = 0; r < records; ++r)
      RelocateTextureRecord(level, block + kBlockRecords + 64 * r, identity, block);
  }
}
GUEST_ROUTINE(0x7348A, LoadResidentTextureItems, Cdecl);

void ClearResidentItemList() { ResidentItemCount = 0; }
GUEST_ROUTINE(0x7359D, ClearResidentItemList, Cdecl);

// Tears the cache down in dependency order: textures first, then the blocks their records lie in,
// then the tables that lead to them. The mesh walk needs the slot map and slot blocks, so both
// must stay intact until it is done.
void ReleaseAllTextures(X86Context& c) {
  DecodeQueueRead = 0;
  DecodeQueueWrite = 0;
  StreamingBusy = 0;
  StreamingBusy2 = 0;
  for (int32_t i = 0; i < kRingSize; ++i) {
    const uint32_t record = Ring(i).record;
    if (record != 0) {
      ReleaseTexture(c, record);
      // ReleaseTexture returns early for records that own no objects, so the decoded field is
      // cleared here for those as well.
      Record(record).decoded = 0;
    }
    Ring(i) = {0, 0};
  }
  RingCursor = 0;
  RingByteTotal = 0;
  const uint32_t level = CurrentLevelGeometry;
  if (level != 0) {
    const uint32_t meshes = memory::Load32(level + kLevelMeshRecords);
    const uint32_t count = memory::Load32(level + kLevelMeshCount);
    for (uint32_t i = 0; i < count && CurrentLevelGeometry != 0; ++i) {
      const uint32_t mesh = meshes + i * kMeshRecordSize;
      // Item 0 is treated as no item. The remaining meshes lead to their texture record through
      // the item's slot, which also reaches textures that are not in the ring.
      const int32_t item = int16_t(memory::Load16(mesh + kMeshItem));
      // The id comes from the level's file: one outside the slot map would read past the map.
      if (item == 0 || !ItemInMap(item) || ItemSlot(item) == -1) continue;
      ReleaseTexture(c, SlotBlock(ItemSlot(item)) + memory::Load32(mesh + kMeshTextureOffset));
    }
  }
  for (int32_t i = 0; i < kResidentItemCapacity; ++i) {
    ResidentItem& entry = memory::Ref<ResidentItem>(kResidentItemList + 8 * uint32_t(i));
    if (entry.block == 0) continue;
    core::kMemFreeUncounted(c, entry.block);
    memory::Ref<ResidentItem>(kResidentItemList + 8 * uint32_t(i)).block = 0;
  }
  ClearSlotTables();
  RecordBeingDecoded = 0;
  StreamingState = 0;
  // Also zeroes the slot blocks, so the addresses of the resident blocks freed above do not linger
  // there.
  ResetTextureCache(c);
  DecodeHoldByte = 0;
  StreamingIdle = 1;
}
GUEST_ROUTINE(0x74747, ReleaseAllTextures, Cdecl);

// The pool block is allocated once and survives every later reset.
void ResetTextureCache(X86Context& c) {
  // Nonzero until the first call, which clears it; later calls skip the allocation and reuse the
  // block.
  if (PalettePoolUnallocated != 0) {
    PalettePoolUnallocated = 0;
    PalettePoolBlock = d3d8::kAllocateContiguousMemory(c, kPoolBlockBytes, 0);
  }
  for (int32_t i = 0; i < kRingSize; ++i) Ring(i).record = 0;
  ClearSlotTables();
  RingCursor = 0;
  memory::FillGuest(kSlotBlocks, 0, kStreamSlotCount * 4);
  StreamingIdle = 1;
}
GUEST_ROUTINE(0x72EB6, ResetTextureCache, Cdecl);
// The render-device set-up enters the same body here.
GUEST_ROUTINE(0x72F3F, ResetTextureCache, Cdecl);

uint32_t SuspendTextureDecoding() {
  DecodeHoldByte = kDecodeSuspended;
  return 0;
}
GUEST_ROUTINE(0x735C3, SuspendTextureDecoding, Cdecl);

// The trim runs while the hold byte still has its old value; the hold is lifted afterwards.
void ResumeTextureDecoding(X86Context& c) {
  core::kMemoryTrimAll(c);
  DecodeHoldByte = 0;
}
GUEST_ROUTINE(0x73E1C, ResumeTextureDecoding, Cdecl);

// Moves a hold of 1 to 9 up by one per call and returns the new value. Starting at 1, nine calls
// reach 10, where it stays; 0 and values above 9 are left as they are.
uint8_t StepDecodeHold() {
  const uint8_t hold = DecodeHoldByte;
  if (hold >= 1 && hold <= 9) DecodeHoldByte = uint8_t(hold + 1);
  return DecodeHoldByte;
}
GUEST_ROUTINE(0x72F44, StepDecodeHold, Cdecl);

}  // namespace scene
