#pragma once
// Resource packs: files that hold a directory of named items and the items' data. A pack
// is read whole into one allocation, its directory offsets become addresses, each item is
// prepared by the code of its kind (which may keep only part of it), the kept items are
// moved down over what is no longer needed and the buffer shrinks to what remains. Loaded
// packs are recorded in the PackTable under their lower-case names with a load level.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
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

inline constexpr int32_t kPackTableSize = 64;
GUEST_DATA(kPackTable, 0x2FD130, kPackTableSize * 44);
GUEST_GLOBAL(uint32_t, PackAllocatorHooks, 0x2FDC30);
GUEST_GLOBAL(int32_t, PackCount, 0x2FDC34);
GUEST_GLOBAL(uint32_t, PackGeneration, 0x1DEABC);
GUEST_GLOBAL(uint8_t, PackFlag, 0x2FDC64);
// PendingPack: the buffer, size and pending byte of the one pack whose read is in flight,
// and the name it will be recorded under; SoundItemFlag goes to the sound items.
GUEST_UNLOCATED_GLOBAL(uint32_t, PendingPackBuffer, 8, 0x300, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, PendingPackSize, 8, 0x304, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, PendingPackByte, 8, 0x308, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, SoundItemFlag, 8, 0x309, 0);
GUEST_UNLOCATED_DATA(kPendingPackName, 8, 0x310, 16);
// The pack archive's 2048-byte header.
inline constexpr uint32_t kPackArchiveHeaderSize = 2048;
inline constexpr uint32_t kPackArchiveRecordSize = 40;
GUEST_UNLOCATED_DATA(kPackArchiveHeader, 8, 0x800, kPackArchiveHeaderSize);
// The audio engine's current set name, a global text of the audio subsystem (13): empty
// until that subsystem names a set.
GUEST_UNLOCATED_DATA(kCurrentAudioSetName, 13, 0x000, 32);

// The extension of the sound samples' items. The image spells it in several texts (the pack
// kinds' table, the sound records' lookup, the ending a sample's registration gives its entry);
// every stand-in for those takes it from here, since a registered sample must be found again
// under the extension it was given.
inline constexpr char kSampleItemExtension[] = "wav";

// Texts of the title's data. The image holds its own; these stand in for them until they are
// located: a prefix, four dropping markers, the twelve extensions in kind order (the sample
// kind's is the samples' own extension), the tag of asynchronous pack buffers and the fixed
// audio-set name.
GUEST_STAND_IN_TEXTS(kPackNamePrefixes, 8, 0x400, 16, "x:", "!a", "!b", "!c", "!d");
// Found in the image: the prefix FixupPack hands StripNamePrefix (fastcall: in edx) in each of its
// five calls, in the order of the calls.
GUEST_LOCATE(kPackNamePrefixes, 0, guest::CallArgument(0x52EF0, 0x52B29, 1, guest::kEdxArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kPackNamePrefixes, 1, guest::CallArgument(0x52EF0, 0x52B29, 2, guest::kEdxArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kPackNamePrefixes, 2, guest::CallArgument(0x52EF0, 0x52B29, 3, guest::kEdxArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kPackNamePrefixes, 3, guest::CallArgument(0x52EF0, 0x52B29, 4, guest::kEdxArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kPackNamePrefixes, 4, guest::CallArgument(0x52EF0, 0x52B29, 5, guest::kEdxArgument).InTheOrderTheyRun().Of(5));
GUEST_STAND_IN_TEXTS(kPackItemExtensions, 8, 0x500, 16, "anm", "mdl", "tex", "trc", "wld", kSampleItemExtension,
                     "sfx", "nam", "k8", "txt", "swf", "k11");
// Found in the image: what PreparePackItem hands strcmp, one extension for each kind in order,
// whether its code makes the twelve compares or one compare in a loop over a table of them.
GUEST_LOCATE(kPackItemExtensions, 0, guest::CallArgument(0x52D4E, 0x1630B0, 1, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 1, guest::CallArgument(0x52D4E, 0x1630B0, 2, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 2, guest::CallArgument(0x52D4E, 0x1630B0, 3, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 3, guest::CallArgument(0x52D4E, 0x1630B0, 4, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 4, guest::CallArgument(0x52D4E, 0x1630B0, 5, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 5, guest::CallArgument(0x52D4E, 0x1630B0, 6, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 6, guest::CallArgument(0x52D4E, 0x1630B0, 7, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 7, guest::CallArgument(0x52D4E, 0x1630B0, 8, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 8, guest::CallArgument(0x52D4E, 0x1630B0, 9, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 9, guest::CallArgument(0x52D4E, 0x1630B0, 10, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 10, guest::CallArgument(0x52D4E, 0x1630B0, 11, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_LOCATE(kPackItemExtensions, 11, guest::CallArgument(0x52D4E, 0x1630B0, 12, guest::kTheDataArgument).InTheOrderTheyRun().Of(12).OrWalkedTable());
GUEST_NEEDED(kPackItemExtensions, guest::kEveryElement,
             "no pack item of that kind is told by its name and prepared (a font, a texture, a model, a sound, a "
             "text table), and the start stops");
GUEST_STAND_IN_TEXT(kAsyncPackTag, 8, 0x5C0, "pack");
// Found in the image: what LoadPackAsync hands PackAlloc.
GUEST_LOCATE(kAsyncPackTag, 0, guest::CallArgument(0x537B1, 0x52A61, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kSoundSetName, 8, 0x5D0, "music1");
// Found in the image: what SetSoundItemFlag hands strcmp.
GUEST_LOCATE(kSoundSetName, 0, guest::CallArgument(0x52D0B, 0x1630B0, 1, guest::kTheDataArgument).Of(1));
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

// The item of a pack whose bytes hold an address: of the pack being prepared (read in or from
// the archive) or of one in the table. Host bookkeeping only; nothing of the title's changes.
struct HeldPackItem {
  std::string pack, item;
  uint32_t data = 0, size = 0;
};
std::optional<HeldPackItem> PackItemHolding(uint32_t address);
// A damaged item of the player's disc that the title drops or uses as it is, without a word of
// its own: one log line, the first time, names the item, its pack and what is wrong with it
// ("<family>: the <kind> <item> of pack <pack> <verdict>: <what>"). The item is the one holding
// `address`; without one, `fallbackName` is the item's name and the pack is not named.
void NameDamagedItem(const char* family, const char* kind, uint32_t address, const char* verdict,
                     const std::string& what, const std::string& fallbackName = {});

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
