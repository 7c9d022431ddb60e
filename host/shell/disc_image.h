#pragma once
// Reader of the console's disc file system over a disc image.
//
// Layout (all little-endian): 2048-byte sectors; the volume descriptor at sector 32 of the
// game partition holds "MICROSOFT*XBOX*MEDIA", the root directory's sector and size, and
// the magic again at +0x7EC. A directory is a table of entries forming a binary tree:
//   +0 u16 left subtree, +2 u16 right subtree (offsets in 4-byte units from the table's
//   start, 0 for none), +4 u32 first sector, +8 u32 size, +12 u8 attributes (0x10 a folder),
//   +13 u8 name length, +14 the name; entries start on 4-byte boundaries and an entry
//   beginning 0xFFFF is padding.
// Images copied whole from a disc carry a video partition in front of the game partition,
// so the descriptor is looked for at the start of the image and at the known partition
// offsets of the three disc generations.
//
// The image is the player's file and may be damaged or hostile: every offset is checked
// against the image and the table it lies in, tree walks stop at entries seen before, and
// no name is trusted to be sorted.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace files {

inline constexpr uint32_t kDiscSectorSize = 2048;
inline constexpr uint32_t kVolumeDescriptorSector = 32;
inline constexpr char kDiscMagic[] = "MICROSOFT*XBOX*MEDIA";
inline constexpr size_t kDiscMagicSize = 20;
inline constexpr uint32_t kDiscMagicTailOffset = 0x7EC;
inline constexpr uint8_t kDiscAttributeDirectory = 0x10;
// Where the game partition starts in a whole-disc image of each disc generation.
inline constexpr uint64_t kGamePartitionOffsets[] = {0, 0x18300000, 0xFD90000, 0x2080000};
// A directory table larger than this is refused: the real ones are a few sectors.
inline constexpr uint32_t kMaxDirectoryTable = 16 * 1024 * 1024;
// A walk of the whole image lists at most this many folders, of at most this many table bytes
// in all: the real discs hold a few hundred folders in a few megabytes, and a hostile image
// whose folders share their bytes cannot keep a mount busy for long.
inline constexpr size_t kMaxWalkedFolders = 65536;
inline constexpr uint64_t kMaxWalkedTableBytes = 256ull << 20;
// A path named from such a walk stops growing past this many characters (its last names kept).
inline constexpr size_t kMaxNamedPath = 1024;

// Random-access bytes: an image file, or memory in tests and the fuzzer.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to size bytes at offset; returns the bytes read (short at the end). Called
  // from several threads at once.
  virtual size_t ReadAt(uint64_t offset, void* data, size_t size) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, void* data, size_t size) override;

 private:
  std::vector<uint8_t> bytes_;
};

struct DiscEntry {
  uint32_t sector = 0;
  uint32_t size = 0;
  uint8_t attributes = 0;
  std::string name;
  bool IsDirectory() const { return (attributes & kDiscAttributeDirectory) != 0; }
};

class DiscImage {
 public:
  // Finds the volume descriptor; nothing (and the reason in error) when there is none.
  static std::unique_ptr<DiscImage> Open(std::unique_ptr<ByteSource> source, std::string* error);

  uint64_t partitionOffset() const { return partition_; }
  const DiscEntry& root() const { return root_; }

  // The entries of a folder in tree order; empty for a damaged table.
  std::vector<DiscEntry> List(const DiscEntry& folder);
  // The entry of that name in a folder, ignoring ASCII case.
  std::optional<DiscEntry> Find(const DiscEntry& folder, std::string_view name);
  // Walks components from the root; no components names the root itself.
  std::optional<DiscEntry> Lookup(std::span<const std::string> components);
  // Reads file bytes at offset, clipped to the file and to the image. Thread-safe.
  size_t Read(const DiscEntry& file, uint64_t offset, void* data, size_t size);
  // Whether all of an entry's bytes lie inside the image (an image cut short lacks the end of
  // some).
  bool Holds(const DiscEntry& entry) const;
  // Whether the file's bytes from offset, size of them clipped to the file's end, all lie inside
  // the image; a range at or past the file's end asks for none and is held.
  bool Holds(const DiscEntry& file, uint64_t offset, uint64_t size) const;

  // The files and folders whose bytes run past the image's end (an image cut short), found by a
  // walk of every folder the image holds: how many, and the path below the root ("media\font")
  // of the one that starts first on the disc, where the cut lies. Empty entries lose nothing
  // and are left out; a folder past the end counts once, what it held cannot be listed.
  struct PastTheEnd {
    uint64_t count = 0;
    std::string first;
  };
  PastTheEnd EntriesPastTheEnd();

 private:
  DiscImage(std::unique_ptr<ByteSource> source, uint64_t partition, DiscEntry root)
      : source_(std::move(source)), partition_(partition), root_(std::move(root)) {}
  const std::vector<DiscEntry>& Table(const DiscEntry& folder);
  // Whether the entry's first `bytes` bytes lie inside the image.
  bool HoldsFirst(const DiscEntry& entry, uint64_t bytes) const;

  std::unique_ptr<ByteSource> source_;
  uint64_t partition_;
  DiscEntry root_;
  std::mutex mutex_;  // guards the table cache
  std::map<std::pair<uint32_t, uint32_t>, std::vector<DiscEntry>> tables_;
  uint64_t cachedBytes_ = 0;
};

// Parses one directory table (exposed for the fuzzer and tests).
std::vector<DiscEntry> ParseDirectoryTable(std::span<const uint8_t> table);

}  // namespace files
