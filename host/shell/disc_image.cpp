/*
 * Reads the file system of an Xbox disc image through a ByteSource. Open finds the partition by
 * its volume descriptor, and Table turns a folder's directory table into entries, which List,
 * Find, Lookup and EntriesPastTheEnd build on. The mutex guards the table cache: List and Find
 * take it and return copies, while Read goes to the source without it. Sizes and offsets from the
 * image are checked before use, as a damaged image can hold any value.
 */
#include "host/shell/disc_image.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "host/shell/xbox_paths.h"

namespace files {
namespace {

// Little-endian, with no bounds check: callers make sure the bytes are there.
uint16_t Get16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}

// Left and right links of 2 bytes each, sector and size of 4 each, then one byte of attributes and
// one of name length; the name follows.
constexpr size_t kEntryHeader = 14;
// Tables kept in memory at most; past this a table is parsed again on each use.
constexpr uint64_t kTableCacheLimit = 64 * 1024 * 1024;

}  // namespace

// Reads short at the end of the data and returns 0 beyond it; callers compare the count with what
// they asked for.
size_t MemorySource::ReadAt(uint64_t offset, void* data, size_t size) {
  if (offset >= bytes_.size()) return 0;
  size_t n = size_t(std::min<uint64_t>(size, bytes_.size() - offset));
  std::memcpy(data, bytes_.data() + offset, n);
  return n;
}

std::vector<DiscEntry> ParseDirectoryTable(std::span<const uint8_t> table) {
  std::vector<DiscEntry> out;
  if (table.size() < kEntryHeader) return out;
  // The table's first entry is the tree's root. Walk the tree depth first, left before
  // right (name order in a well-formed table); an offset seen before ends that branch, so
  // a looping table cannot keep the walk going.
  std::vector<uint32_t> pending{0};
  std::set<uint32_t> seen;
  while (!pending.empty()) {
    const uint32_t at = pending.back();
    pending.pop_back();
    if (!seen.insert(at).second) continue;
    if (uint64_t(at) + kEntryHeader > table.size()) continue;
    const uint16_t left = Get16(table, at), right = Get16(table, at + 2);
    if (left == 0xFFFF) continue;  // padding: no entry here
    const uint8_t nameLength = table[at + 13];
    if (nameLength == 0 || at + kEntryHeader + nameLength > table.size()) continue;
    DiscEntry entry;
    entry.sector = Get32(table, at + 4);
    entry.size = Get32(table, at + 8);
    entry.attributes = table[at + 12];
    entry.name.assign(reinterpret_cast<const char*>(table.data()) + at + kEntryHeader, nameLength);
    // Links count 4-byte units, so 5 means byte 20. The right one is pushed first because the
    // stack hands back the last one pushed, which is the left.
    if (right != 0) pending.push_back(uint32_t(right) * 4);
    out.push_back(std::move(entry));
    if (left != 0) pending.push_back(uint32_t(left) * 4);
  }
  return out;
}

std::unique_ptr<DiscImage> DiscImage::Open(std::unique_ptr<ByteSource> source, std::string* error) {
  if (!source) {
    if (error) *error = "no image";
    return nullptr;
  }
  const uint64_t descriptorOffset = uint64_t(kVolumeDescriptorSector) * kDiscSectorSize;
  for (uint64_t partition : kGamePartitionOffsets) {
    uint8_t sector[kDiscSectorSize];
    // A short read or a wrong magic only rules out this offset. The source is moved away on
    // success alone, so the next round can still use it.
    if (source->ReadAt(partition + descriptorOffset, sector, sizeof sector) != sizeof sector) continue;
    if (std::memcmp(sector, kDiscMagic, kDiscMagicSize) != 0) continue;
    std::span<const uint8_t> s(sector, sizeof sector);
    DiscEntry root;
    root.sector = Get32(s, 20);
    root.size = Get32(s, 24);
    root.attributes = kDiscAttributeDirectory;
    return std::unique_ptr<DiscImage>(new DiscImage(std::move(source), partition, std::move(root)));
  }
  if (error) *error = "no disc volume descriptor (\"MICROSOFT*XBOX*MEDIA\") found";
  return nullptr;
}

// Call with mutex_ held. The result may be the per-thread scratch list, which the next uncached
// table on this thread replaces, so callers copy what they need before letting go.
const std::vector<DiscEntry>& DiscImage::Table(const DiscEntry& folder) {
  static const std::vector<DiscEntry> kEmpty;
  const auto key = std::make_pair(folder.sector, folder.size);
  if (auto it = tables_.find(key); it != tables_.end()) return it->second;
  if (!folder.IsDirectory() || folder.size == 0 || folder.size > kMaxDirectoryTable) return kEmpty;
  const uint64_t offset = partition_ + uint64_t(folder.sector) * kDiscSectorSize;
  // Testing the offset first keeps the subtraction from wrapping. Failures return an empty list
  // without caching it, so a later call tries again.
  if (offset >= source_->Size() || source_->Size() - offset < folder.size) return kEmpty;
  std::vector<uint8_t> bytes(folder.size);
  if (source_->ReadAt(offset, bytes.data(), bytes.size()) != bytes.size()) return kEmpty;
  std::vector<DiscEntry> entries = ParseDirectoryTable(bytes);
  if (cachedBytes_ + folder.size > kTableCacheLimit) {
    // Only a hostile image gets here; keep the answer for this call alone.
    thread_local std::vector<DiscEntry> scratch;
    scratch = std::move(entries);
    return scratch;
  }
  cachedBytes_ += folder.size;
  return tables_.emplace(key, std::move(entries)).first->second;
}

std::vector<DiscEntry> DiscImage::List(const DiscEntry& folder) {
  std::lock_guard lock(mutex_);
  return Table(folder);
}

std::optional<DiscEntry> DiscImage::Find(const DiscEntry& folder, std::string_view name) {
  std::lock_guard lock(mutex_);
  for (const DiscEntry& entry : Table(folder))
    if (EqualsIgnoreCase(entry.name, name)) return entry;
  return std::nullopt;
}

// No components gives the root. Find takes the lock for each name, so it must not be held here.
std::optional<DiscEntry> DiscImage::Lookup(std::span<const std::string> components) {
  DiscEntry at = root_;
  for (const std::string& name : components) {
    if (!at.IsDirectory()) return std::nullopt;
    std::optional<DiscEntry> next = Find(at, name);
    if (!next) return std::nullopt;
    at = std::move(*next);
  }
  return at;
}

bool DiscImage::HoldsFirst(const DiscEntry& entry, uint64_t bytes) const {
  const uint64_t start = partition_ + uint64_t(entry.sector) * kDiscSectorSize;
  const uint64_t size = source_->Size();
  return start <= size && size - start >= bytes;
}

bool DiscImage::Holds(const DiscEntry& entry) const { return HoldsFirst(entry, entry.size); }

bool DiscImage::Holds(const DiscEntry& file, uint64_t offset, uint64_t size) const {
  // A range that is empty or starts past the file's end needs no bytes and counts as held.
  // Otherwise it is cut to the file: offset 900 and size 500 in a 1000-byte file ask for the first
  // 1000 bytes.
  if (offset >= file.size || size == 0) return true;
  return HoldsFirst(file, offset + std::min<uint64_t>(size, file.size - offset));
}

DiscImage::PastTheEnd DiscImage::EntriesPastTheEnd() {
  PastTheEnd out;
  // The folders walked, each by its name and the folder it is in, so that no path is built
  // but the one named.
  struct Walked {
    std::string name;
    size_t parent;
  };
  // Entry 0 is the root, which has no name and is its own parent; the path loop below stops there.
  std::vector<Walked> walked{{std::string(), 0}};
  uint64_t firstStart = UINT64_MAX;
  size_t firstFolder = 0;
  std::string firstName;
  // Folders by their place, so that a table naming a folder seen before (a loop) adds nothing.
  std::set<std::pair<uint32_t, uint32_t>> seen{{root_.sector, root_.size}};
  std::vector<std::pair<DiscEntry, size_t>> pending{{root_, 0}};
  uint64_t tableBytes = root_.size;
  while (!pending.empty()) {
    const auto [folder, index] = std::move(pending.back());
    pending.pop_back();
    for (const DiscEntry& entry : List(folder)) {
      if (entry.size == 0) continue;
      if (!Holds(entry)) {
        ++out.count;
        const uint64_t start = uint64_t(entry.sector) * kDiscSectorSize;
        // Keeps the entry with the lowest start; on a tie the first one met stays.
        if (start < firstStart) firstStart = start, firstFolder = index, firstName = entry.name;
        continue;
      }
      // The insert comes last, so a folder turned away by a limit is not marked as seen.
      if (!entry.IsDirectory() || seen.size() >= kMaxWalkedFolders || tableBytes + entry.size > kMaxWalkedTableBytes ||
          !seen.insert({entry.sector, entry.size}).second)
        continue;
      tableBytes += entry.size;
      walked.push_back({entry.name, index});
      pending.emplace_back(entry, walked.size() - 1);
    }
  }
  if (out.count == 0) return out;
  out.first = firstName;
  // Climbs from the entry's folder to the root, adding names in front: c becomes b\c, then a\b\c.
  // A path that reaches kMaxNamedPath stops there and lacks its outer folders.
  for (size_t at = firstFolder; at != 0 && out.first.size() < kMaxNamedPath; at = walked[at].parent)
    out.first = walked[at].name + "\\" + out.first;
  return out;
}

// Clipped to the file's size only; where the image itself ends sooner, the source's count comes
// back short.
size_t DiscImage::Read(const DiscEntry& file, uint64_t offset, void* data, size_t size) {
  if (offset >= file.size) return 0;
  size = size_t(std::min<uint64_t>(size, file.size - offset));
  const uint64_t start = partition_ + uint64_t(file.sector) * kDiscSectorSize + offset;
  return source_->ReadAt(start, data, size);  // positional: no lock, a long read blocks no lookup
}

}  // namespace files
