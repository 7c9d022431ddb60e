#pragma once
// Resource packs: files that hold a directory of named items and the items' data. A pack
// is read whole into one allocation, its directory offsets become addresses, each item is
// prepared by the code of its kind (which may keep only part of it), the kept items are
// moved down over what is no longer needed and the buffer shrinks to what remains. Loaded
// packs are recorded in the PackTable under their lower-case names with a load level.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace core {

struct PackEntry {
  char name[16];          // +0   lower case, NUL-terminated
  uint32_t data;          // +16  the PackDirectory
  uint32_t flags;         // +20  bit 0: single-item pack
  uint32_t keptSize;      // +24
  int32_t soundMemory;    // +28
  int32_t physicalMemory; // +32
  int32_t loadLevel;      // +36
  uint8_t ownsBuffer;     // +40
  uint8_t pad41[3];
};
static_assert(sizeof(PackEntry) == 44 && offsetof(PackEntry, loadLevel) == 36);

struct PackDirectoryEntry {
  uint32_t name;  // +0  offset in the file, an address once loaded
  uint32_t data;  // +4
  uint32_t size;  // +8
};
static_assert(sizeof(PackDirectoryEntry) == 12);

struct CachedPackItem {
  uint32_t stamp;     // +0  PackGeneration when looked up
  uint32_t pack;      // +4  pack name
  uint32_t item;      // +8  item name
  uint32_t cached;    // +12

  static uint32_t Get(X86Context& c, uint32_t self);
};
static_assert(sizeof(CachedPackItem) == 16);

struct LazyResource {
  int32_t handle;   // +0  -1 until created
  uint32_t a, b;    // +4, +8 the creation arguments

  static uint32_t Construct(uint32_t self, uint32_t a, uint32_t b);  // LazyResource::LazyResource
};
static_assert(sizeof(LazyResource) == 12);

inline constexpr uint32_t kPackTable = 0x2FD130;
inline constexpr int32_t kPackTableSize = 64;
inline constexpr guest::Global<uint32_t, 0x2FDC30> PackAllocatorHooks;
inline constexpr guest::Global<int32_t, 0x2FDC34> PackCount;
inline constexpr guest::Global<uint32_t, 0x1DEABC> PackGeneration;
inline constexpr guest::Global<uint8_t, 0x2FDC64> PackFlag;
// PendingPack: the buffer, size and pending byte of the one pack whose read is in flight,
// and the name it will be recorded under; SoundItemFlag goes to the sound items.
inline constexpr guest::Global<uint32_t, 0x2FDC38> PendingPackBuffer;
inline constexpr guest::Global<uint32_t, 0x2FDC3C> PendingPackSize;
inline constexpr guest::Global<uint8_t, 0x2FDC4E> PendingPackByte;
inline constexpr guest::Global<uint8_t, 0x2FDC4F> SoundItemFlag;
inline constexpr uint32_t kPendingPackName = 0x2FD030;  // 16 bytes
// The pack archive's 2048-byte header.
inline constexpr uint32_t kPackArchiveHeader = 0x2FC7C0;
inline constexpr uint32_t kPackArchiveHeaderSize = 2048;
inline constexpr uint32_t kPackArchiveRecordSize = 40;

// Texts of the title's data. Placeholders: not located in the image yet.
inline constexpr uint32_t kPackNamePrefixes = 0x1D0070;    // five texts, 16 bytes apart
inline constexpr uint32_t kPackItemExtensions = 0x1D00C0;  // twelve texts, 16 bytes apart
inline constexpr uint32_t kAsyncPackTag = 0x1D0180;
inline constexpr uint32_t kSoundSetName = 0x1D0190;       // the fixed audio-set name
inline constexpr uint32_t kCurrentAudioSetName = 0x42A000;  // the audio engine's set name (a global text)
inline constexpr uint32_t PackNamePrefix(int i) { return kPackNamePrefixes + 16 * uint32_t(i); }
inline constexpr uint32_t PackItemExtension(int i) { return kPackItemExtensions + 16 * uint32_t(i); }

enum PackItemKind : int {
  kKindNone = -1,
  kKindAnimation = 0,
  kKindModel,
  kKindTexture,
  kKindTexturedRecord,
  kKindWorld,
  kKindSound,
  kKindSoundHeader,
  kKindNameList,
  kKind8,
  kKindText,
  kKindMovie,
  kKind11,
};

inline PackEntry& PackTableEntry(int32_t i) { return memory::Ref<PackEntry>(kPackTable + 44 * uint32_t(i)); }

// Run by WaitForPackRead when the pending pack's read has ended.
void CompletePackLoad(X86Context& c);

uint32_t LoadPack(X86Context& c, uint32_t name);
uint32_t LoadPackByName(X86Context& c, uint32_t name);
uint32_t LoadPackAsync(X86Context& c, uint32_t name);
void LoadPackArchive(X86Context& c, uint32_t file);
uint32_t FindPack(uint32_t name);
uint32_t FindPackItem(X86Context& c, uint32_t pack, uint32_t item, uint32_t word);
uint32_t FindPackDirectoryEntry(uint32_t dir, uint32_t name, uint32_t word);
uint32_t FindPackEntryByExtension(uint32_t dir, uint32_t ext, int32_t n);
void UnloadPack(X86Context& c, uint32_t data);
void UnloadPacksAtOrBelow(X86Context& c, int32_t level);
void RaisePackLevels(X86Context& c, int32_t level);
void BumpPackGeneration();
uint32_t PackMemoryUsed();
uint32_t SetPackAllocatorHooks(uint32_t table);
uint32_t PackAlloc(X86Context& c, uint32_t size, uint32_t tag);
uint32_t PackRealloc(X86Context& c, uint32_t address, uint32_t size);
void PackFree(X86Context& c, uint32_t address);
uint32_t FixupPack(X86Context& c, uint32_t pack);
uint32_t PreparePackItem(X86Context& c, uint32_t data, uint32_t size, uint32_t name);
void ReleasePackItem(X86Context& c, uint32_t data, uint32_t name, uint32_t sizeWord);
uint32_t StripNamePrefix(uint32_t text, uint32_t prefix);
void SetSoundItemFlag();
PackItemKind KindOfItemName(uint32_t name);

}  // namespace core
