/*
 * Loads packs, files that begin with a directory of named items, into guest memory, records them
 * in a table, finds items in them and unloads them. LoadPack and LoadPackAsync leave name, buffer
 * and size in the pending variables for CompletePackLoad, while LoadPackArchive reads several
 * packs from one file and records them itself. Both paths run FixupPack, which turns directory
 * offsets into addresses, prepares items by extension and closes the gaps, before the buffer is
 * trimmed. The name lookups need a directory that has been through FixupPack. Cached lookups stay
 * valid until PackGeneration changes.
 */
#include "title/core/packs.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "host/runtime/game_data.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/core/pack_reader.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;

// The allocator.
constexpr Entry<0x552B3, Cdecl, void(uint32_t table)> kSetAllocatorHooks;
// Other subsystems.
constexpr Entry<0x5647C, Cdecl, uint32_t(uint32_t name, uint32_t data)> kCreateModelBuffers;
constexpr Entry<0x565FA, Cdecl, void(uint32_t data)> kReleaseModelBuffers;

// Fifteen characters and the closing zero fill the 16-byte name field exactly.
constexpr uint32_t kMaxPackName = 15;

// The entries start 4 bytes into the directory, behind the 16-bit count, and take 12 bytes each,
// so entry 2 is at dir + 28. The result refers to guest memory: assigning to it changes the
// directory itself.
PackDirectoryEntry& DirEntry(uint32_t dir, uint32_t i) {
  return memory::Ref<PackDirectoryEntry>(dir + 4 + 12 * i);
}
uint32_t DirCount(uint32_t dir) { return memory::Load16(dir); }
// The name is at the start of its 44-byte record. NameField(PackCount) is the record behind the
// last loaded pack, which is where a new pack is written before the count goes up.
uint32_t NameField(int32_t i) { return kPackTable + 44 * uint32_t(i); }

// The table has 64 records and 16-byte names; the title would write past both.
void CheckTableRoom(X86Context& c) {
  // Has to run before anything is written at index PackCount, since that index is one past the
  // last record once the table is full.
  if (PackCount >= kPackTableSize)
    runtime::Trap(&c, c.eip, "pack table full: %d packs are loaded, the title keeps at most %d", int(PackCount.Get()),
                  kPackTableSize);
}
void CheckPackName(X86Context& c, const std::string& name) {
  if (name.size() > kMaxPackName)
    runtime::Trap(&c, c.eip, "pack name \"%s\" is longer than %u characters", name.c_str(), kMaxPackName);
}

// Available physical memory, as GlobalMemoryStatus reports it.
int32_t AvailablePhysical(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t status = frame.Alloc(32);
  memory::Store32(status, 32);
  xapi::kGlobalMemoryStatus(c, status);
  // Offset 12 is dwAvailPhys, behind dwLength, dwMemoryLoad and dwTotalPhys.
  return int32_t(memory::Load32(status + 12));
}

// The object's first word points to its table of routine addresses, so this takes two loads: the
// table, then the address at the given slot.
uint32_t TextDatabaseSlot(X86Context& c, uint32_t db, uint32_t slot) {
  return memory::Load32(memory::Load32(db) + 4 * slot);
}

// The pack whose items are being prepared, with its file size and name: the one read in or
// the archive's current one. The host's own record, for naming what is damaged in it.
struct PreparedPack {
  uint32_t buffer = 0, size = 0;
  std::string name;
};
// The record is allocated once and not deleted, so no destructor takes it away while the process
// shuts down.
PreparedPack& Preparing() {
  static PreparedPack* p = new PreparedPack;
  return *p;
}
// Names the pack for the length of a scope around FixupPack, so that CheckDirectoryCount and
// PackItemHolding know its size before it has a table record. The destructor clears the record and
// does not bring back an earlier one, so two of these scopes must not nest.
class PreparingPack {
 public:
  PreparingPack(uint32_t buffer, uint32_t size, std::string name) { Preparing() = {buffer, size, std::move(name)}; }
  ~PreparingPack() { Preparing() = {}; }
};

// Once per key of the damaged things named.
bool FirstTimeNamed(const std::string& key) {
  static std::mutex named;
  static std::set<std::string>* seen = new std::set<std::string>;
  std::lock_guard lock(named);
  // The insert reports true just for a key that was not in the set yet, so the test and the
  // recording are one step under the lock.
  return seen->insert(key).second;
}

// A directory entry's word is an offset in the file until FixupPack makes it an address.
uint32_t AsAddress(uint32_t pack, uint32_t word) { return word >= pack ? word : pack + word; }

// The item of pack P (of `size` bytes, or its kept size) that holds the address.
std::optional<HeldPackItem> ItemOfPack(uint32_t pack, uint32_t size, const std::string& packName, uint32_t address) {
  // Below 4 bytes there is no room for the count, and the subtraction of 4 further down would wrap
  // to a huge number of entries.
  if (size < 4) return std::nullopt;
  // The items already prepared keep their first sizes though their tails went and the later
  // items moved down over them: the item holding the address is the one starting nearest below.
  const uint32_t n = std::min(DirCount(pack), (size - 4) / 12);
  std::optional<HeldPackItem> held;
  for (uint32_t i = 0; i < n; ++i) {
    const PackDirectoryEntry e = DirEntry(pack, i);
    const uint32_t data = AsAddress(pack, e.data);
    // The subtraction is unsigned, so an address below the item wraps to a large value and one
    // comparison covers both ends. With items at 0x1000 (size 0x800) and 0x1400 (size 0x100), the
    // address 0x1450 lies in both, and the one at 0x1400 is kept.
    if (address - data >= e.size || (held && data <= held->data)) continue;
    held = HeldPackItem{packName, memory::ReadGuestCString(AsAddress(pack, e.name), 64), data, e.size};
  }
  return held;
}

// A directory whose count does not fit the pack: entries past the pack's bytes, or an entry
// left out after the last one counted. The title goes on with the count as it is.
void CheckDirectoryCount(uint32_t pack) {
  const PreparedPack& p = Preparing();
  // The size is known just for the pack named by a PreparingPack scope; for another pack there is
  // nothing to check the count against.
  if (pack == 0 || pack != p.buffer) return;
  const uint32_t n = DirCount(pack), size = p.size;
  std::string what;
  // Compares the length with what is left after the offset instead of adding the two, because a
  // damaged entry's sum could wrap past 32 bits and seem to fit.
  auto inside = [size](uint32_t offset, uint32_t length) { return offset <= size && length <= size - offset; };
  // For a pack of 100 bytes, 8 entries need 96 bytes behind the count word and fit exactly, while
  // 9 need 108 and do not.
  if (!inside(4, 12 * n)) {
    what = "its directory gives " + std::to_string(n) + " items, more than its " + std::to_string(size) +
           " bytes hold";
  } else {
    uint32_t lastData = 0;
    for (uint32_t i = 0; i < n && what.empty(); ++i) {
      // The check runs before FixupPack changes the directory, so name and data are still offsets
      // from the start of the pack here.
      const PackDirectoryEntry e = DirEntry(pack, i);
      if (!inside(e.name, 1) || !inside(e.data, e.size))
        what = "its directory gives " + std::to_string(n) + " items, but item " + std::to_string(i + 1) +
               " lies outside its " + std::to_string(size) + " bytes";
      lastData = e.data;
    }
    // One more entry right behind the counted ones whose name and bytes lie in the pack,
    // after the last item's, is an item the count leaves out.
    const uint32_t next = 4 + 12 * n;
    if (what.empty() && inside(next, 12)) {
      const PackDirectoryEntry e = memory::Load<PackDirectoryEntry>(pack + next);
      // The name has to lie behind this extra entry, because a smaller offset would point back
      // into the directory.
      const bool named = e.name >= next + 12 && inside(e.name, 1) && memory::Load8(pack + e.name) != 0;
      if (named && e.size != 0 && e.data > lastData && inside(e.data, e.size)) {
        const std::string name = memory::ReadGuestCString(pack + e.name, std::min<uint32_t>(64, size - e.name));
        // A name as long as the bytes left in the pack met no closing zero inside it, so it is not
        // taken for an item.
        if (name.size() < size - e.name)
          what = "its directory gives " + std::to_string(n) + " items, but item " + name + " follows them";
      }
    }
  }
  // The key is recorded after the test for a finding, so a pack without one does not use up its
  // single report.
  if (what.empty() || !FirstTimeNamed("pack/" + p.name)) return;
  log::Print(log::kError, "files: the pack %s is damaged: %s", p.name.c_str(), what.c_str());
  runtime::NoteDamagedFiles("the pack " + p.name + " is damaged");
}

}  // namespace

// Looks first at the pack being prepared, then at the one whose read is pending, then at the
// table, because a pack gets its table record last. The unsigned differences reject addresses
// below a buffer as well as those past its end.
std::optional<HeldPackItem> PackItemHolding(uint32_t address) {
  const PreparedPack& p = Preparing();
  if (p.buffer != 0 && address - p.buffer < p.size) return ItemOfPack(p.buffer, p.size, p.name, address);
  if (PendingPackBuffer != 0 && address - PendingPackBuffer < PendingPackSize)
    return ItemOfPack(PendingPackBuffer, PendingPackSize, memory::ReadGuestCString(kPendingPackName, 16), address);
  for (int32_t i = 0; i < PackCount && i < kPackTableSize; ++i) {
    const PackEntry& e = PackTableEntry(i);
    // Records with bit 0 of flags set hold a single item and no directory, so ItemOfPack could not
    // walk them.
    if (e.data == 0 || (e.flags & 1) != 0 || address - e.data >= e.keptSize) continue;
    return ItemOfPack(e.data, e.keptSize, memory::ReadGuestCString(NameField(i), 16), address);
  }
  return std::nullopt;
}

void NameDamagedItem(const char* family, const char* kind, uint32_t address, const char* verdict,
                     const std::string& what, const std::string& fallbackName) {
  // Noted on each call, ahead of the once-only test, so a second address is still recorded when
  // its item's name has already been logged.
  runtime::NoteDamagedItemAt(address);
  const std::optional<HeldPackItem> held = PackItemHolding(address);
  // The directory's name comes first, then the caller's fallback, then a fixed text. The pack part
  // stays empty when no pack holds the address.
  const std::string item = held ? held->item : fallbackName.empty() ? "(without a name)" : fallbackName;
  const std::string pack = held ? held->pack : std::string();
  if (!FirstTimeNamed(std::string(kind) + "/" + pack + "/" + item)) return;
  const std::string named = std::string("the ") + kind + " " + item + (pack.empty() ? "" : " of pack " + pack);
  log::Print(log::kError, "%s: %s %s: %s", family, named.c_str(), verdict, what.c_str());
  runtime::NoteDamagedFiles(named + " " + verdict);
}

// Takes what follows the last dot, so "a.b.c" is judged by "c". The index of the matching
// extension is cast straight to the kind, so the order of PackItemExtension and the values of
// PackItemKind must agree.
PackItemKind KindOfItemName(uint32_t name) {
  uint32_t dot = 0;
  for (uint32_t p = name; memory::Load8(p) != 0; ++p)
    if (memory::Load8(p) == '.') dot = p;
  if (dot == 0) return kKindNone;
  for (int k = 0; k < 12; ++k)
    if (GuestStrcmp(dot + 1, PackItemExtension(k)) == 0) return PackItemKind(k);
  return kKindNone;
}

// Shortens the name in place, closing zero included: "ab_car" with the prefix "ab_" becomes "car"
// and the result is 1. A name without the prefix is left alone and gives 0.
uint32_t StripNamePrefix(uint32_t text, uint32_t prefix) {
  const uint32_t n = GuestStrlen(prefix);
  if (GuestStrncmp(text, prefix, n) != 0) return 0;
  memory::MoveInGuest(text, text + n, GuestStrlen(text + n) + 1);
  return 1;
}
GUEST_ROUTINE(0x52B29, StripNamePrefix, guest::Regs<guest::Reg::Esi, guest::Reg::Edi>);

// An item whose extension is none of the kinds' while some of the kinds' extensions stand in (not
// the game's: their locator found nothing and the table gives none) may be of a kind the title
// cannot tell: unprepared, its offsets are taken for addresses later on (a font's texture, say),
// and the title stores through them. The start stops at the read-error screen instead, naming the
// item and, as every stop does, the stand-ins it read; a disc whose kinds are known keeps the
// title's way, which leaves such an item as it is.
namespace {
void StopAtAnItemOfNoKnownKind(X86Context& c, uint32_t data, uint32_t name) {
  const std::string text = GuestText(name);
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return;
  std::string standing;
  for (int k = 0; k < 12; ++k) {
    guest::ElementAt at;
    if (guest::FindElement(PackItemExtension(k), &at) && at.source == guest::ElementSource::kStandIn)
      standing += (standing.empty() ? "\"" : ", \"") + GuestText(PackItemExtension(k)) + "\"";
  }
  if (standing.empty()) return;
  const std::optional<HeldPackItem> held = PackItemHolding(data);
  log::Print(log::kError, "files: the item %s%s has the extension \"%s\", none of the item kinds' (the program's "
             "stand-ins %s among them, not the game's), so its kind cannot be told and it is not prepared; the start "
             "stops", text.c_str(), held && !held->pack.empty() ? (" of pack " + held->pack).c_str() : "",
             text.substr(dot + 1).c_str(), standing.c_str());
  kLoadingDisplayTick(c, 1, name);  // the read-error screen; it does not return
}
}  // namespace

// Prepares one item according to its extension and returns how many bytes at its end are no longer
// needed. FixupPack moves the following items down over those bytes, so a result that is too large
// would let the next item overwrite live data.
uint32_t PreparePackItem(X86Context& c, uint32_t data, uint32_t size, uint32_t name) {
  // The routines called report the bytes they still need, and 0 stands for the whole item. For a
  // size of 4096, a kept 1024 gives 3072 to drop, and a kept 0 gives 0.
  auto dropTail = [size](uint32_t kept) { return kept != 0 ? size - kept : 0u; };
  switch (KindOfItemName(name)) {
    case kKindNone:
      StopAtAnItemOfNoKnownKind(c, data, name);
      return 0;
    case kKindAnimation:
      kFixupAnimationClip(c, data);
      return 0;
    case kKindModel:
      return dropTail(kCreateModelBuffers(c, name, data));
    case kKindTexture:
      return dropTail(kPrepareTexture(c, data));
    case kKindTexturedRecord:
      kFontRelocate(c, data);
      return 0;
    case kKindWorld:
      return dropTail(kPrepareLevelGeometry(c, data, size));
    case kKindSound:
      // When registering returns -1 just the first 64 bytes stay in the pack; otherwise the whole
      // item does. The sound header kind below keeps 64 bytes whatever the result.
      return kRegisterSample(c, name, data, SoundItemFlag, size) == -1 ? size - 64 : 0;
    case kKindSoundHeader:
      kRegisterSample(c, name, data, SoundItemFlag, size);
      return size - 64;
    case kKindNameList:
      kRegisterStringBlock(c, data);
      return 0;
    case kKind8:
    case kKind11:
      return 0;
    case kKindText: {
      const uint32_t db = kTextDatabaseInstance(c);
      const uint32_t used = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
          c, TextDatabaseSlot(c, db, 0), db, name, data, size);
      // Nothing is dropped when the database reports 0 or at least the full size, which also keeps
      // the subtraction from wrapping.
      return (used != 0 && used < size) ? size - used : 0;
    }
    case kKindMovie:
      kOpenFrontEndMovie(c, name, data);
      // None of a movie's bytes are needed after the call, so the whole item can be overwritten.
      return size;
  }
  return 0;
}
GUEST_ROUTINE(0x52D4E, PreparePackItem, guest::Conv<0, guest::Reg::Ebx, guest::Reg::Eax>);

// The counterpart of PreparePackItem, chosen by the same extension. It reads the name and data in
// the pack, so it has to run before the buffer is freed. Kinds that fall to the default have
// nothing to undo here.
void ReleasePackItem(X86Context& c, uint32_t data, uint32_t name, uint32_t sizeWord) {
  switch (KindOfItemName(name)) {
    case kKindModel: kReleaseModelBuffers(c, data); break;
    case kKindTexture: kReleaseTexture(c, data); break;
    case kKindTexturedRecord: kFontRelease(c, data); break;
    case kKindWorld: kReleaseLevelResources(c, data); break;
    case kKindSound:
    case kKindSoundHeader: kRemoveSample(c, data); break;
    case kKindNameList: kUnregisterStringBlock(c, data); break;
    case kKindText: {
      // The database unloads the tables of a file by the file's name alone: its slot 1 takes
      // that one argument (the item's bytes and size are not its business).
      const uint32_t db = kTextDatabaseInstance(c);
      guest::CallAt<guest::Thiscall, uint8_t(uint32_t, uint32_t)>(c, TextDatabaseSlot(c, db, 1), db, name);
      break;
    }
    default: break;
  }
}
GUEST_ROUTINE(0x53125, ReleasePackItem, guest::Conv<0, guest::Reg::Edi>);

// Makes a freshly read pack usable in place and returns the bytes freed at its end, a multiple of
// 128. Each item is moved down by what was freed before it, then prepared at its final address. It
// may run just once per pack, since a second run would add the pack's address to words that are
// already addresses.
uint32_t FixupPack(X86Context& c, uint32_t pack) {
  CheckDirectoryCount(pack);
  uint32_t n = DirCount(pack);
  uint32_t freed = 0, last = 0;
  for (uint32_t i = 0; i < n; ++i) {
    PackDirectoryEntry& e = DirEntry(pack, i);
    const uint32_t name = pack + e.name;
    uint32_t data = pack + e.data;
    e.name = name;
    e.data = data;
    // The first prefix is simply removed. Any of the other four also marks the item to be dropped
    // once its name has been stripped.
    StripNamePrefix(name, PackNamePrefix(0));
    uint32_t dropped = 0;
    for (int p = 1; p < 5; ++p) dropped |= StripNamePrefix(name, PackNamePrefix(p));
    // Blocks are expected in ascending order. An entry that shares an earlier block has the same
    // address, or a lower one if the block was moved, so it is skipped with its address already
    // right.
    if (data <= last) continue;  // a block that an earlier entry already handled
    const uint32_t size = e.size;
    if (size == 0) memory::Store8(0, 0);  // the title stops on a block without bytes
    // Keeps the address from before the move, because the later entries are still measured by
    // their original offsets.
    last = data;
    if (freed > 0) {
      for (uint32_t j = i + 1; j < n; ++j)
        if (pack + DirEntry(pack, j).data == data) DirEntry(pack, j).data -= freed;
      memory::MoveInGuest(data - freed, data, size);
      data -= freed;
      e.data = data;
    }
    uint32_t refs = 0;
    for (uint32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      // Entries before this one already hold addresses, while those after it still hold offsets.
      const uint32_t other = j < i ? DirEntry(pack, j).data : pack + DirEntry(pack, j).data;
      if (other == data) ++refs;
    }
    // A block that another entry also uses stays, even if this entry's name marks it for dropping.
    if (refs > 0) dropped = 0;
    if (dropped) {
      // Rounding down to a multiple of 128 means a moved block keeps its alignment to 128 bytes.
      // With 0 freed so far and a size of 300, 256 bytes count as freed and 44 remain as a gap.
      freed = (freed + size) & ~127u;
      // The later entries, and one slot past the last, move down over this one.
      memory::MoveInGuest(pack + 4 + 12 * i, pack + 4 + 12 * (i + 1), 12 * (n - i));
      --n;
      memory::Store16(pack, uint16_t(n));
      // The next entry has moved into this index, so it must be visited again. At index 0 the
      // value wraps and the loop's increment brings it back to 0.
      --i;
    } else {
      freed = (freed + PreparePackItem(c, data, size, name)) & ~127u;
    }
  }
  // Waits until the main loop is over, when the entries hold their final addresses, so it does not
  // matter where an animation stands in the directory.
  for (uint32_t i = 0; i < n; ++i)
    if (KindOfItemName(DirEntry(pack, i).name) == kKindAnimation) kBindAnimationSounds(c, DirEntry(pack, i).data);
  return freed;
}
GUEST_ROUTINE(0x52EF0, FixupPack, guest::Cdecl);

// Turns the pending pack into a table record: fix up, trim the buffer, fill the record, clear the
// pending state. The record is the one at PackCount, so FindPack does not see the pack until the
// count goes up near the end.
void CompletePackLoad(X86Context& c) {
  CheckTableRoom(c);
  const uint32_t buffer = PendingPackBuffer;
  // Preparing an item may read a file of its own (a level's item directory) and so wait for
  // reads again: the pack must not be completed a second time from inside its own preparation,
  // which would relocate its directory twice.
  PendingPackByte = 0;
  const int32_t s0 = kSoundMemoryFree(c);
  const int32_t m0 = AvailablePhysical(c);
  uint32_t freed;
  {
    PreparingPack preparing(buffer, PendingPackSize, GuestText(kPendingPackName));
    freed = FixupPack(c, buffer);
  }
  const int32_t m1 = AvailablePhysical(c);
  PackEntry& entry = PackTableEntry(PackCount);
  // Measured before the buffer is trimmed, so it shows what preparing the items took.
  entry.physicalMemory = m0 - m1;
  // The 256 bytes are the same extra that PackAlloc was asked for. A size of 10000 with 2048 freed
  // keeps 8208.
  const uint32_t kept = PendingPackSize - freed + 256;
  // The directory now holds absolute addresses and the buffer's address is recorded as it was, so
  // the shrunken block has to stay where it is.
  PackRealloc(c, buffer, kept);
  entry.keptSize = kept;
  entry.soundMemory = s0 - kSoundMemoryFree(c);
  memory::WriteGuestCString(NameField(PackCount), GuestText(kPendingPackName), 16);
  entry.flags = 0;
  entry.loadLevel = 0;
  PackCount = PackCount + 1;
  entry.data = buffer;
  entry.ownsBuffer = 1;
  PendingPackBuffer = 0;
  PendingPackByte = 0;
}

// Gives the address of a loaded pack's directory, or 0. Records with bit 0 of flags set are passed
// over, as their data is a single item.
uint32_t FindPack(uint32_t name) {
  for (int32_t i = 0; i < PackCount; ++i)
    if (GuestStrcmp(NameField(i), name) == 0 && (PackTableEntry(i).flags & 1) == 0) return PackTableEntry(i).data;
  return 0;
}
GUEST_ROUTINE(0x52CC1, FindPack, guest::Cdecl);

// Returns the pack's address, reading the file first if it is not loaded, or 0 if the file cannot
// be opened. The name is lowered before both the lookup and the record, so spellings that differ
// in case find the same pack.
uint32_t LoadPack(X86Context& c, uint32_t name) {
  std::string lowered = GuestText(name);
  for (char& ch : lowered) ch = char(ToLower(uint8_t(ch)));
  CheckPackName(c, lowered);
  guest::StackFrame frame(c);
  const uint32_t local = frame.Alloc(16);
  memory::WriteGuestCString(local, lowered, 16);
  if (uint32_t found = FindPack(local)) return found;
  const uint32_t offsetWord = frame.Alloc(4), sizeWord = frame.Alloc(4);
  if (kOpenPackFile(c, local, offsetWord, sizeWord) == 0) {
    guest::NoteStandInNotFound(name, "the game's packs");
    return 0;
  }
  const uint32_t size = memory::Load32(sizeWord);
  SetSoundItemFlag();
  CheckTableRoom(c);
  memory::WriteGuestCString(NameField(PackCount), lowered, 16);
  const uint32_t buffer = PackAlloc(c, RoundToSector(size) + 256, NameField(PackCount));
  kReadPackFile(c, local, buffer, 0, 0);
  memory::WriteGuestCString(kPendingPackName, lowered, 16);
  PendingPackBuffer = buffer;
  PendingPackSize = size;
  // The read above has already finished, so the byte is set by hand to mark the pack as arrived.
  // Name, buffer and size must be in place first, because CompletePackLoad takes them from there
  // during the wait.
  PendingPackByte = 1;
  kWaitForPackRead(c, 0);
  // SetSoundItemFlag can set the flag but not clear it, so it is cleared here once the pack's
  // sounds have been registered.
  SoundItemFlag = 0;
  // The pack got its address in the table during the wait, so it is looked up again rather than
  // taken from the local buffer.
  return FindPack(local);
}
GUEST_ROUTINE(0x53835, LoadPack, guest::Cdecl);

uint32_t LoadPackByName(X86Context& c, uint32_t name) {
  const uint32_t pack = LoadPack(c, name);
  if (pack == 0) kLoadingDisplayTick(c, 1, name);  // the read-error screen; it does not return
  return pack;
}
GUEST_ROUTINE(0x53940, LoadPackByName, guest::Cdecl);

// Returns the address of a pack that is already loaded, or 1 once a read has started; callers must
// not use that 1 as an address. The name is used as given, without lowering. There is one set of
// pending variables, so one pack can be under way at a time.
uint32_t LoadPackAsync(X86Context& c, uint32_t name) {
  if (uint32_t found = FindPack(name)) return found;
  const std::string text = GuestText(name);
  CheckPackName(c, text);
  guest::StackFrame frame(c);
  const uint32_t offsetWord = frame.Alloc(4), sizeWord = frame.Alloc(4);
  if (kOpenPackFile(c, name, offsetWord, sizeWord) == 0) {
    memory::Store8(0, 0);  // the title stops: a pack it loads in the background must exist
    return 0;
  }
  const uint32_t size = memory::Load32(sizeWord);
  const uint32_t buffer = PackAlloc(c, RoundToSector(size) + 256, kAsyncPackTag);
  // Passes the address of PendingPackByte to the read, where LoadPack sets the byte itself.
  kStartPackRead(c, name, buffer, PendingPackByte.kAddress, 0, 0);
  memory::WriteGuestCString(kPendingPackName, text, 16);
  PendingPackBuffer = buffer;
  PendingPackSize = size;
  return 1;
}
GUEST_ROUTINE(0x537B1, LoadPackAsync, guest::Cdecl);

// Reads the header, then each pack it lists. The packs follow the header in order, each filling
// whole sectors, so the offset grows by the rounded size: the second pack starts at the header
// size plus the first one's rounded size. No lookup is made for a pack that is already loaded.
void LoadPackArchive(X86Context& c, uint32_t file) {
  kReadPackFile(c, file, kPackArchiveHeader, kPackArchiveHeaderSize, 0);
  uint32_t offset = kPackArchiveHeaderSize;
  // The header holds at most 51 records; a header without a terminating record ends there.
  for (uint32_t record = kPackArchiveHeader;
       record + kPackArchiveRecordSize <= kPackArchiveHeader + kPackArchiveHeaderSize && memory::Load8(record) != 0;
       record += kPackArchiveRecordSize) {
    CheckTableRoom(c);
    const std::string name = memory::ReadGuestCString(record, 36);
    CheckPackName(c, name);
    const uint32_t size = memory::Load32(record + 36);
    const uint32_t rounded = RoundToSector(size);
    const uint32_t buffer = PackAlloc(c, rounded + 256, NameField(PackCount));
    if (buffer == 0) memory::Store8(0, 0);  // the title stops when memory runs out here
    kReadPackFile(c, file, buffer, rounded, offset);
    offset += rounded;
    const int32_t s0 = kSoundMemoryFree(c);
    const int32_t m0 = AvailablePhysical(c);
    // PreparePackItem hands this flag on with each sound, so it has to be set before FixupPack
    // runs.
    SetSoundItemFlag();
    uint32_t freed;
    {
      PreparingPack preparing(buffer, size, name);
      freed = FixupPack(c, buffer);
    }
    const uint32_t kept = size - freed + 256;
    SoundItemFlag = 0;
    PackRealloc(c, buffer, kept);
    PackEntry& entry = PackTableEntry(PackCount);
    entry.keptSize = kept;
    entry.soundMemory = s0 - kSoundMemoryFree(c);
    entry.loadLevel = 0;
    entry.flags = 0;
    // Read after the trim, unlike in CompletePackLoad, so memory given back by the trim counts
    // against what preparing took, and the figure can be negative.
    entry.physicalMemory = m0 - AvailablePhysical(c);
    memory::WriteGuestCString(NameField(PackCount), name, 16);
    entry.data = buffer;
    entry.ownsBuffer = 1;
    PackCount = PackCount + 1;
  }
}
GUEST_ROUTINE(0x53A26, LoadPackArchive, guest::Cdecl);

namespace {

// Binary search that returns the address of the entry, not of the item's data. The entries must be
// in GuestStrcmp order, and their names must already be addresses. With 5 entries and the name at
// index 3, it tries 2, moves lo to 3 and finds it at (3 + 4) >> 1 = 3.
uint32_t SearchPackDirectory(uint32_t dir, uint32_t name) {
  if (dir == 0) return 0;
  const int32_t n = int32_t(DirCount(dir));
  if (n == 0) return 0;
  int32_t lo = 0, hi = n - 1;
  for (;;) {
    const int32_t mid = (lo + hi) >> 1;
    const int r = GuestStrcmp(name, DirEntry(dir, uint32_t(mid)).name);
    if (r == 0) return dir + 4 + 12 * uint32_t(mid);
    if (lo >= hi) return 0;
    if (r < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
}

}  // namespace

uint32_t FindPackDirectoryEntry(uint32_t dir, uint32_t name, uint32_t word) {
  const uint32_t entry = SearchPackDirectory(dir, name);
  if (entry == 0 && dir != 0) guest::NoteStandInNotFound(name, "a pack directory");
  return entry;
}
GUEST_ROUTINE(0x532E7, FindPackDirectoryEntry, guest::Cdecl);

// Finds an item by pack name and item name and returns its data address, or 0. A pack that is not
// in the table is loaded on the spot, so the call can block on a read and change the table.
uint32_t FindPackItem(X86Context& c, uint32_t pack, uint32_t item, uint32_t word) {
  uint32_t dir = 0;
  for (int32_t i = 0; i < PackCount; ++i) {
    const PackEntry& e = PackTableEntry(i);
    if (GuestStrcmp(NameField(i), pack) != 0) continue;
    if ((e.flags & 1) == 0) {
      dir = e.data;
      break;
    }
    // A single-item record has the item's name at the start of its data and the item's bytes 256
    // further on. The scan goes on if the name differs, as several such records may carry the same
    // pack name.
    if (GuestStrcmp(e.data, item) == 0) return e.data + 256;
  }
  if (dir == 0) dir = LoadPackByName(c, pack);
  if (dir == 0) return 0;
  const uint32_t entry = SearchPackDirectory(dir, item);
  if (entry == 0) guest::NoteStandInNotFound(item, ("pack \"" + GuestText(pack) + "\"").c_str());
  return entry ? memory::Ref<PackDirectoryEntry>(entry).data : 0;
}
GUEST_ROUTINE(0x53968, FindPackItem, guest::Cdecl);

// The index n counts matching entries from 0, so n = 2 gives the third entry with that extension.
// The extension is passed without its dot, and 0 comes back when there are too few matches.
uint32_t FindPackEntryByExtension(uint32_t dir, uint32_t ext, int32_t n) {
  const uint32_t count = DirCount(dir);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t name = DirEntry(dir, i).name;
    uint32_t dot = 0;
    for (uint32_t p = name; memory::Load8(p) != 0; ++p)
      if (memory::Load8(p) == '.') dot = p;
    if (dot == 0 || GuestStrcmp(dot + 1, ext) != 0) continue;
    if (n == 0) return dir + 4 + 12 * i;
    --n;
  }
  return 0;
}
GUEST_ROUTINE(0x52B70, FindPackEntryByExtension, guest::Cdecl);

// Reuses the last result while its stamp equals PackGeneration and otherwise looks the item up
// again. A lookup that found nothing is stored too, so its 0 is returned until the generation
// changes.
uint32_t CachedPackItem::Get(X86Context& c, uint32_t self) {
  CachedPackItem& r = memory::Ref<CachedPackItem>(self);
  if (r.stamp == PackGeneration) return r.cached;
  const uint32_t found = FindPackItem(c, r.pack, r.item, 1);
  CachedPackItem& again = memory::Ref<CachedPackItem>(self);
  again.cached = found;
  again.stamp = PackGeneration;
  return found;
}
GUEST_ROUTINE(0x539FA, CachedPackItem::Get, guest::Thiscall);

// Releases the items, frees the buffer if the record owns it, and closes the gap in the table. An
// address that is not in the table is ignored. Later records move down by one, so indexes and
// references to them do not hold across this call.
void UnloadPack(X86Context& c, uint32_t data) {
  int32_t i = 0;
  while (i < PackCount && PackTableEntry(i).data != data) ++i;
  if (i >= PackCount) return;
  const PackEntry entry = PackTableEntry(i);
  if (entry.flags & 1) {
    ReleasePackItem(c, data + 256, data, 0);
  } else if (data != 0) {
    const uint32_t n = DirCount(data);
    for (uint32_t k = 0; k < n; ++k) {
      const PackDirectoryEntry e = DirEntry(data, k);
      ReleasePackItem(c, e.data, e.name, e.size);
    }
  }
  if (entry.ownsBuffer) PackFree(c, data);
  const int32_t count = PackCount;
  // With 5 packs and index 1 removed, the 3 records behind it move down, 132 bytes in all.
  memory::MoveInGuest(kPackTable + 44 * uint32_t(i), kPackTable + 44 * uint32_t(i + 1), 44 * uint32_t(count - 1 - i));
  PackCount = count - 1;
}
GUEST_ROUTINE(0x53225, UnloadPack, guest::Cdecl);

void UnloadPacksAtOrBelow(X86Context& c, int32_t level) {
  PackFlag = 0;
  kReleaseLevelSounds(c, level);
  // Works from the end of the table and stops at the first pack above the level. With levels 2, 1,
  // 1 and level 1, the last two go and the first stays; a low pack beneath a higher one stays too.
  while (PackCount >= 1 && PackTableEntry(PackCount - 1).loadLevel <= level)
    UnloadPack(c, PackTableEntry(PackCount - 1).data);
  // Raised after the unloading, so that addresses held by CachedPackItem are looked up again;
  // UnloadPack by itself does not do this.
  PackGeneration = PackGeneration + 1;
}
GUEST_ROUTINE(0x53580, UnloadPacksAtOrBelow, guest::Cdecl);

// Lifts packs to the level and lowers none: for level 3, a pack at 0 goes to 3 and one at 5 stays.
// Packs are recorded at level 0, so this is what keeps them from being unloaded at lower levels.
void RaisePackLevels(X86Context& c, int32_t level) {
  for (int32_t i = 0; i < PackCount; ++i)
    if (PackTableEntry(i).loadLevel < level) PackTableEntry(i).loadLevel = level;
  kRaiseSampleLevels(c, level);
}
GUEST_ROUTINE(0x52AFB, RaisePackLevels, guest::Cdecl);

void BumpPackGeneration() { PackGeneration = PackGeneration + 1; }
GUEST_ROUTINE(0x52B22, BumpPackGeneration, guest::Cdecl);

// Adds up the sizes after trimming, each with its extra 256 bytes for packs loaded here.
uint32_t PackMemoryUsed() {
  uint32_t sum = 0;
  for (int32_t i = 0; i < PackCount; ++i) sum += PackTableEntry(i).keptSize;
  return sum;
}
GUEST_ROUTINE(0x53566, PackMemoryUsed, guest::Cdecl);

// Sets the table that PackAlloc, PackRealloc and PackFree install around their calls; 0 makes them
// call the allocator without hooks. Changing it while packs are loaded means their buffers are
// later freed under the new table.
uint32_t SetPackAllocatorHooks(uint32_t table) {
  PackAllocatorHooks = table;
  return table;
}
GUEST_ROUTINE(0x52A57, SetPackAllocatorHooks, guest::Cdecl);

// The hooks are in force just for the one allocation. Afterwards they are set to 0, not to what
// was there before, so other users of the allocator run without them.
uint32_t PackAlloc(X86Context& c, uint32_t size, uint32_t tag) {
  if (PackAllocatorHooks != 0) kSetAllocatorHooks(c, PackAllocatorHooks);
  const uint32_t r = kAllocWithTag(c, size, tag);
  if (PackAllocatorHooks != 0) kSetAllocatorHooks(c, 0);
  return r;
}
GUEST_ROUTINE(0x52A61, PackAlloc, guest::Cdecl);

uint32_t PackRealloc(X86Context& c, uint32_t address, uint32_t size) {
  if (PackAllocatorHooks != 0) kSetAllocatorHooks(c, PackAllocatorHooks);
  const uint32_t r = kMemRealloc(c, address, size);
  if (PackAllocatorHooks != 0) kSetAllocatorHooks(c, 0);
  return r;
}
GUEST_ROUTINE(0x52A98, PackRealloc, guest::Cdecl);

void PackFree(X86Context& c, uint32_t address) {
  if (PackAllocatorHooks != 0) kSetAllocatorHooks(c, PackAllocatorHooks);
  kMemFreeUncounted(c, address);
  if (PackAllocatorHooks != 0) kSetAllocatorHooks(c, 0);
}
GUEST_ROUTINE(0x52ACF, PackFree, guest::Cdecl);

// Sets the flag when the current audio set's name matches and otherwise leaves it unchanged, so a
// loader has to clear it when its pack is done.
void SetSoundItemFlag() {
  if (GuestStrcmp(kCurrentAudioSetName, kSoundSetName) == 0) SoundItemFlag = 1;
}
GUEST_ROUTINE(0x52D0B, SetSoundItemFlag, guest::Cdecl);

void SetPackFlag() { PackFlag = 1; }
GUEST_ROUTINE(0x52D28, SetPackFlag, guest::Cdecl);

void ClearPackFlag() { PackFlag = 0; }
GUEST_ROUTINE(0x52D30, ClearPackFlag, guest::Cdecl);

// Fills an object at an address the caller supplies and returns that address, as a thiscall
// constructor does.
uint32_t LazyResource::Construct(uint32_t self, uint32_t a, uint32_t b) {
  LazyResource& r = memory::Ref<LazyResource>(self);
  r.handle = -1;
  r.a = a;
  r.b = b;
  return self;
}
GUEST_ROUTINE(0x52D38, LazyResource::Construct, guest::Thiscall);

}  // namespace core
