#pragma once
// Texture records and the texture cache: preparing a freshly loaded record, the ring of
// textures decoded on demand with its eviction, the pool of palettes for raw palettized
// textures, the request queue of the decoder, the stream slots that hold level cells and
// resident items, and releasing all of it.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/object_queries.h"
#include "title/effects/texture_record.h"

namespace scene {

using effects::TextureRecord;
using effects::kTextureHasPointers;
using effects::kTextureKeepsColours;
using effects::kTextureOwnsObjects;

// One texture decoded by the decoder; the cost is its padded width times padded height.
struct RingEntry {
  uint32_t record;
  uint32_t cost;
};
static_assert(sizeof(RingEntry) == 8);
inline constexpr int32_t kRingSize = 512;
GUEST_DATA(kTextureRing, 0x442F78, kRingSize * sizeof(RingEntry));
GUEST_GLOBAL(int32_t, RingCursor, 0x443F88);
GUEST_GLOBAL(uint32_t, RingByteTotal, 0x443F8C);
// The record the decoder is working on; 0 whenever other code runs.
GUEST_GLOBAL(uint32_t, RecordBeingDecoded, 0x43F5E0);
inline RingEntry& Ring(int32_t i) { return memory::Ref<RingEntry>(kTextureRing + uint32_t(i) * 8); }

struct DecodeRequest {
  uint32_t record;
  uint32_t item;
};
inline constexpr int32_t kDecodeQueueSize = 64;
GUEST_DATA(kTextureDecodeQueue, 0x43F3E0, kDecodeQueueSize * sizeof(DecodeRequest));
GUEST_GLOBAL(int32_t, DecodeQueueRead, 0x43F3D4);
GUEST_GLOBAL(int32_t, DecodeQueueWrite, 0x43F3D8);
inline DecodeRequest& QueuedRequest(int32_t i) {
  return memory::Ref<DecodeRequest>(kTextureDecodeQueue + uint32_t(i) * 8);
}

// 400 palette headers whose colours lie in one contiguous block allocated once.
struct PaletteHeader {
  uint32_t common;
  uint32_t data;  // 0 when the header is free
  uint32_t lock;
};
static_assert(sizeof(PaletteHeader) == 12);
inline constexpr uint32_t kPalettePoolSize = 400;
inline constexpr uint32_t kPaletteBytes = 1024;
GUEST_DATA(kPalettePool, 0x43F6E8, kPalettePoolSize * sizeof(PaletteHeader));
GUEST_GLOBAL(uint32_t, PalettePoolBlock, 0x443F90);
GUEST_GLOBAL(uint32_t, PalettePoolUnallocated, 0x1DFF74);  // non-zero until the block exists
inline constexpr uint32_t kPaletteCommonWord = 0x00030001;   // one reference, a palette

// Slots 0..8 hold the 3 x 3 level cells around the view, 9..16 the resident items.
inline constexpr int32_t kStreamSlotCount = 17;
inline constexpr int32_t kCellSlotCount = 9;
inline constexpr int32_t kResidentSlotBase = 9;
inline constexpr uint32_t kPageListSize = 64;
inline constexpr uint32_t kStreamPageCount = 256;
inline constexpr int32_t kItemSlotMapSize = 8192;
inline constexpr uint8_t kPageListEnd = 0xFF;
GUEST_DATA(kSlotCellIds, 0x4409A8, kStreamSlotCount * 4);
GUEST_DATA(kStreamPageMap, 0x4409F0, kStreamPageCount);
GUEST_DATA(kSlotPageLists, 0x440AF0, kStreamSlotCount * kPageListSize);
GUEST_DATA(kSlotBlocks, 0x440F30, kStreamSlotCount * 4);
GUEST_DATA(kItemSlotMap, 0x440F78, kItemSlotMapSize);

inline uint32_t SlotCellIdAt(int32_t slot) { return kSlotCellIds + 4 * uint32_t(slot); }
inline uint32_t SlotBlockAt(int32_t slot) { return kSlotBlocks + 4 * uint32_t(slot); }
inline uint32_t SlotPageListAt(int32_t slot) { return kSlotPageLists + kPageListSize * uint32_t(slot); }
inline int32_t SlotCellId(int32_t slot) { return int32_t(memory::Load32(SlotCellIdAt(slot))); }
inline uint32_t SlotBlock(int32_t slot) { return memory::Load32(SlotBlockAt(slot)); }
inline int8_t ItemSlot(int32_t item) { return int8_t(memory::Load8(kItemSlotMap + uint32_t(item))); }
inline void SetItemSlot(int32_t item, int8_t slot) { memory::Store8(kItemSlotMap + uint32_t(item), uint8_t(slot)); }
inline bool ItemInMap(int32_t item) { return item >= 0 && item < kItemSlotMapSize; }
// A slot's block: a count of records, then the records from +64, 64 bytes apart.
inline constexpr uint32_t kBlockRecords = 64;

struct ResidentItem {
  int32_t item;
  uint32_t block;
};
inline constexpr int32_t kResidentItemCapacity = 8;
GUEST_DATA(kResidentItemList, 0x43F380, kResidentItemCapacity * sizeof(ResidentItem));
GUEST_GLOBAL(int32_t, ResidentItemCount, 0x43F378);

// 0 active, 100 suspended; the frame presentation steps the values 1..9 up to 10.
GUEST_GLOBAL(uint8_t, DecodeHoldByte, 0x443F84);
inline constexpr uint8_t kDecodeSuspended = 100;
GUEST_GLOBAL(uint8_t, StreamingIdle, 0x443F85);
GUEST_GLOBAL(uint8_t, StreamingBusy, 0x443F78);
GUEST_GLOBAL(uint8_t, StreamingBusy2, 0x443F79);
GUEST_GLOBAL(uint8_t, StreamingState, 0x43F3D0);

// The loaded level's geometry block (0 when none) and the fields the textures use.
using core::CurrentLevelGeometry;
struct LevelItemRange {
  int32_t firstItem;   // +88
  int32_t lastItem;    // +92
  int32_t pageCount;   // +96: 128 KB pages of the streaming area
  uint32_t itemTable;  // +100: {file offset, byte size} by item id - first
  float cellEdge;      // +104
};
inline constexpr uint32_t kLevelItemRange = 88;
inline constexpr uint32_t kLevelMeshCount = 0;
inline constexpr uint32_t kLevelMeshRecords = 36;
inline constexpr uint32_t kLevelStreamingArea = 124;
inline constexpr uint32_t kMeshRecordSize = 60;
inline constexpr uint32_t kMeshTextureOffset = 32;
inline constexpr uint32_t kMeshItem = 52;
struct ItemTableEntry {
  uint32_t fileOffset;  // 0: the item has no data in the file
  uint32_t size;
};
inline LevelItemRange& LevelItems(uint32_t level) { return memory::Ref<LevelItemRange>(level + kLevelItemRange); }
inline ItemTableEntry& LevelItem(uint32_t level, int32_t item) {
  return memory::Ref<ItemTableEntry>(LevelItems(level).itemTable +
                                     8 * uint32_t(item - LevelItems(level).firstItem));
}

// The item file name: the level name formatted with the image's format.
inline constexpr uint32_t kItemFileNameFormat = 0x1B9A64;
inline constexpr uint32_t kLevelNameText = 0x2AFA48;
inline constexpr uint32_t kItemFileNameBytes = 256;

uint32_t PrepareTexture(X86Context& c, uint32_t record);
void ReleaseTexture(X86Context& c, uint32_t record);
int32_t QueueTextureDecode(uint32_t record, uint32_t item);
uint32_t EvictOneTexture(X86Context& c);
void ReleasePalette(X86Context& c, uint32_t palette);
uint32_t AllocPalette(X86Context& c);
void RelocateTextureRecord(uint32_t level, uint32_t record, uint32_t pageList, uint32_t areaBase);
void LoadResidentTextureItems(X86Context& c);
void ClearResidentItemList();
void ReleaseAllTextures(X86Context& c);
void ResetTextureCache(X86Context& c);
uint32_t SuspendTextureDecoding();
void ResumeTextureDecoding(X86Context& c);
uint8_t StepDecodeHold();
// The colour adjustment of palettized textures: each channel pushed away from (or towards)
// the grey of the three by the title's saturation.
uint32_t AdjustedColour(X86Context& c, uint32_t rgba, bool adjust);

}  // namespace scene
