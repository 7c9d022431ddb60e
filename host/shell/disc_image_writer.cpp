/*
 * Collects named files and folders in a tree of nodes, then turns the tree into the bytes of an
 * image. Build works in two passes, because a table entry holds its child's sector and size: the
 * first gives every node its place, the second writes the descriptor, tables and file data at
 * those places. The tree itself is left unchanged, so one writer can build several images, with
 * different partition offsets for example.
 */
#include "host/shell/disc_image_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "host/shell/disc_image.h"
#include "host/shell/xbox_paths.h"

namespace files {
namespace {

// Empty components are dropped, so "/res//a.bin" gives "res" and "a.bin", and an empty path gives
// no parts.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Rounds up to whole sectors: 0 bytes take 0, 2048 take 1 and 2049 take 2.
uint32_t SectorsFor(uint64_t bytes) { return uint32_t((bytes + kDiscSectorSize - 1) / kDiscSectorSize); }

}  // namespace

DiscImageWriter::Node& DiscImageWriter::FolderAt(const std::vector<std::string>& parts, size_t count) {
  Node* at = &root_;
  for (size_t i = 0; i < count; ++i) {
    auto& child = at->children[parts[i]];
    if (!child) child = std::make_unique<Node>();
    at = child.get();
  }
  return *at;
}

void DiscImageWriter::AddFile(const std::string& path, std::vector<uint8_t> data) {
  const auto parts = Split(path);
  if (parts.empty()) return;
  Node& folder = FolderAt(parts, parts.size() - 1);
  auto node = std::make_unique<Node>();
  node->folder = false;
  node->data = std::move(data);
  // Adding a path a second time replaces the node that was there.
  folder.children[parts.back()] = std::move(node);
}

void DiscImageWriter::AddFolder(const std::string& path) {
  const auto parts = Split(path);
  FolderAt(parts, parts.size());
}

void DiscImageWriter::PlaceLast(const std::string& path) { last_ = Split(path); }

std::vector<uint8_t> DiscImageWriter::Build(uint64_t partitionOffset) const {
  struct Placed {
    const Node* node = nullptr;
    uint32_t sector = 0;
    uint32_t size = 0;
    std::vector<std::pair<std::string, const Node*>> sorted;  // folders: children in name order
    std::vector<uint32_t> offsets;                            // their entry offsets, by name order
  };
  std::vector<Placed> placed;
  std::map<const Node*, size_t> index;
  // Folders first (tables), in walk order, then files.
  std::function<void(const Node&)> collect = [&](const Node& n) {
    // A parent is pushed before its children, so placed[0] is the root, which the descriptor
    // relies on. Positions are kept rather than pointers, as the vector moves its elements while
    // it grows.
    index[&n] = placed.size();
    Placed p;
    p.node = &n;
    placed.push_back(std::move(p));
    for (const auto& [name, child] : n.children) collect(*child);
  };
  collect(root_);

  uint32_t nextSector = kVolumeDescriptorSector + 1;
  for (Placed& p : placed) {
    if (!p.node->folder) continue;
    for (const auto& [name, child] : p.node->children) p.sorted.emplace_back(name, child.get());
    // The map orders names by their bytes, which puts "Z" before "a"; the table's tree is ordered
    // without regard to ASCII case.
    std::sort(p.sorted.begin(), p.sorted.end(),
              [](const auto& a, const auto& b) { return UpperAscii(a.first) < UpperAscii(b.first); });
    // Table order is the balanced tree's pre-order, so that its root sits at offset 0.
    std::vector<size_t> order;
    // For three names the order is 1, 0, 2. The split must stay the same as the one in place
    // below, which links the entries.
    std::function<void(size_t, size_t)> preorder = [&](size_t lo, size_t hi) {
      if (lo >= hi) return;
      const size_t mid = (lo + hi) / 2;
      order.push_back(mid);
      preorder(lo, mid);
      preorder(mid + 1, hi);
    };
    preorder(0, p.sorted.size());
    p.offsets.assign(p.sorted.size(), 0);
    uint32_t at = 0;
    for (size_t i : order) {
      // Rounded up to 4 bytes, since subtree offsets count 4-byte units: a 5-character name needs
      // 19 bytes and takes 20.
      const uint32_t size = (14 + uint32_t(p.sorted[i].first.size()) + 3) & ~3u;
      // An entry never straddles two sectors: one of 20 bytes due at 2040 moves to 2048, and the
      // gap keeps its 0xFF padding.
      if (at % kDiscSectorSize + size > kDiscSectorSize) at = (at / kDiscSectorSize + 1) * kDiscSectorSize;
      p.offsets[i] = at;
      at += size;
    }
    p.size = SectorsFor(at) * kDiscSectorSize;
    // An empty folder or file takes no sector and is recorded with sector 0 and size 0.
    p.sector = p.size ? nextSector : 0;
    nextSector += SectorsFor(p.size);
  }
  // The file placed last, when it is one.
  const Node* last = last_.empty() ? nullptr : &root_;
  // A component that is not found ends the search with null, and the files then keep their walk
  // order.
  for (const std::string& part : last_) {
    const auto child = last->children.find(part);
    last = child == last->children.end() ? nullptr : child->second.get();
    if (!last) break;
  }
  if (last && last->folder) last = nullptr;
  auto placeFile = [&](Placed& p) {
    p.size = uint32_t(p.node->data.size());
    p.sector = p.size ? nextSector : 0;
    nextSector += SectorsFor(p.size);
  };
  for (Placed& p : placed)
    if (!p.node->folder && p.node != last) placeFile(p);
  if (last) placeFile(placed[index.at(last)]);

  std::vector<uint8_t> image(partitionOffset + uint64_t(nextSector) * kDiscSectorSize, 0);
  const size_t base = size_t(partitionOffset);
  const size_t descriptor = base + size_t(kVolumeDescriptorSector) * kDiscSectorSize;
  std::memcpy(&image[descriptor], kDiscMagic, kDiscMagicSize);
  Put32(image, descriptor + 20, placed[0].sector);
  Put32(image, descriptor + 24, placed[0].size);
  std::memcpy(&image[descriptor + kDiscMagicTailOffset], kDiscMagic, kDiscMagicSize);

  for (const Placed& p : placed) {
    const size_t start = base + size_t(p.sector) * kDiscSectorSize;
    if (!p.node->folder) {
      if (p.size) std::memcpy(&image[start], p.node->data.data(), p.size);
      continue;
    }
    if (!p.size) continue;
    // Whatever no entry covers must read as padding, which begins with 0xFFFF.
    std::fill(image.begin() + std::ptrdiff_t(start), image.begin() + std::ptrdiff_t(start + p.size), 0xFF);
    // A balanced tree over the sorted entries: the middle one first, halves below it.
    std::function<uint16_t(size_t, size_t)> place = [&](size_t lo, size_t hi) -> uint16_t {
      if (lo >= hi) return 0;
      const size_t mid = (lo + hi) / 2;
      const auto& [name, child] = p.sorted[mid];
      const Placed& c = placed[index.at(child)];
      const size_t at = start + p.offsets[mid];
      const size_t entrySize = (14 + name.size() + 3) & ~size_t(3);
      std::fill(image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(at + entrySize), 0);
      // The subtrees are written first, and each call returns its entry's offset in 4-byte units,
      // so an entry at byte 20 is linked as 5. An empty range returns 0, which cannot be mistaken
      // for a child because only the root sits at offset 0.
      Put16(image, at, place(lo, mid));
      Put16(image, at + 2, place(mid + 1, hi));
      Put32(image, at + 4, c.sector);
      Put32(image, at + 8, c.size);
      image[at + 12] = child->folder ? kDiscAttributeDirectory : 0x20;
      image[at + 13] = uint8_t(name.size());
      std::memcpy(&image[at + 14], name.data(), name.size());
      return uint16_t(p.offsets[mid] / 4);
    };
    place(0, p.sorted.size());
  }
  return image;
}

}  // namespace files
