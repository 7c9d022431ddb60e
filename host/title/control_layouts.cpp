/*
 * Recognises certain uploaded textures by sampled pixels and overwrites rectangles in them with
 * the pixels stored for the active control layout. PatchUploadedTexture turns away unsuitable
 * textures first, gets the table through LoadControlLayouts and hands both to ApplyLayouts, which
 * checks an entry's probes before it writes that entry's patches. The table comes from a file in
 * or above the program's folder, is loaded at most once and is kept in one shared Table.
 * TextureKeySalt relies on the same Qualifies test, so a texture open to patching is also one
 * whose salt follows the layout.
 */
#include "host/title/control_layouts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>

#include "host/shell/log.h"
#include "host/shell/shell.h"
#include "host/title/controls.h"

namespace controls {
namespace {

inline constexpr uint64_t kSaltFactor = 0x9E3779B97F4A7C15ull;
inline constexpr uint32_t kPaletteFormat = 11;
inline constexpr int kFolderLevels = 6;  // the program's folder and up to five above it
inline constexpr const char* kFileName = "control-layouts.bin";

struct Table {
  std::once_flag once;
  LayoutTable table;
  bool overridden = false;
};
// Allocated once and never freed, so references into it hold even while static objects are
// destroyed at exit.
Table& T() {
  static Table* t = new Table;
  return *t;
}

// Builds the value from little-endian bytes whatever the host's order: 01 02 00 00 gives 513. On a
// short read v keeps its old value.
bool ReadU32(std::istream& in, uint32_t& v) {
  uint8_t b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

struct Pixel {
  uint32_t a, r, g, b;
  explicit Pixel(uint32_t v) : a(v >> 24), r((v >> 16) & 0xFF), g((v >> 8) & 0xFF), b(v & 0xFF) {}
  // Nearly opaque, light and close to grey: at alpha 255, (200, 190, 170) passes with a spread of
  // 30, while (255, 200, 170) fails with 85.
  bool Bright() const {
    uint32_t lo = std::min({r, g, b}), hi = std::max({r, g, b});
    return a >= 0xDC && lo >= 170 && hi - lo <= 40;
  }
};

// The probes of one entry against the buffer. Offsets are computed in 64 bits, so that no
// position from the file can wrap into the buffer.
bool ProbesPass(const LayoutEntry& e, std::span<const uint8_t> pixels, uint32_t pitch) {
  // Entries 32 wide compare loosely: alpha must be equal at each probe, but brightness may
  // disagree at two probes and the third rejects the entry. Other widths need exact colours. An
  // entry without probes passes on its size alone.
  const bool loose = e.width == 32;
  int misses = 0;
  for (const Probe& p : e.probes) {
    const uint64_t offset = uint64_t(p.y) * pitch + uint64_t(p.x) * 4;
    if (offset + 4 > pixels.size()) return false;
    uint32_t value;
    std::memcpy(&value, pixels.data() + offset, 4);
    if (!loose) {
      if (value != p.color) return false;
      continue;
    }
    Pixel got(value), want(p.color);
    if (got.a != want.a) return false;
    if (got.Bright() != want.Bright() && ++misses > 2) return false;
  }
  return true;
}

void ApplyPatch(const Patch& p, const TextureInfo& t, std::span<uint8_t> pixels, uint32_t pitch) {
  // A patch that sticks out of the texture is skipped whole, not clipped: x 250 with width 10
  // reaches 260 on a texture 256 wide.
  if (uint64_t(p.x) + p.width > t.width || uint64_t(p.y) + p.height > t.height || p.height < 1) return;
  // The texture's size need not match the buffer: every row is checked against the buffer
  // itself as well.
  for (uint32_t j = 0; j < p.height; ++j) {
    const uint64_t offset = (uint64_t(p.y) + j) * pitch + uint64_t(p.x) * 4;
    const uint64_t bytes = uint64_t(p.width) * 4;
    if (offset + bytes > pixels.size()) return;
    // The patch's own rows are packed without padding, while the buffer's rows lie pitch bytes
    // apart.
    std::memcpy(pixels.data() + offset, p.pixels.data() + size_t(j) * p.width, bytes);
  }
}

}  // namespace

bool Qualifies(const TextureInfo& t) {
  if (t.format != kPaletteFormat || t.depth != 1 || t.cube) return false;
  return (t.width == 32 && t.height == 32) || (t.width == 128 && t.height == 64) ||
         (t.width == 256 && t.height >= 128 && t.height <= 512);
}

// The factor is odd, so different layouts still give different salts after the product wraps at 64
// bits.
uint64_t TextureKeySalt(const TextureInfo& texture) {
  return Qualifies(texture) ? uint64_t(ActiveLayout()) * kSaltFactor : 0;
}

// An empty table is also the valid result of a count of 0, so only error tells a failure from it.
LayoutTable ParseControlLayouts(std::istream& in, const char** error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return LayoutTable{};
  };
  char magic[4];
  if (!in.read(magic, 4)) return fail("cut short");
  if (std::memcmp(magic, "HVC2", 4) != 0) return fail("not a control-layouts file");
  uint32_t count;
  if (!ReadU32(in, count)) return fail("cut short");
  // Each count is checked before the resize it feeds, so a damaged one cannot size an allocation
  // past its limit.
  if (count > kMaxLayoutEntries) return fail("too many entries");
  LayoutTable table(count);
  for (LayoutEntry& e : table) {
    uint32_t probes;
    if (!ReadU32(in, e.width) || !ReadU32(in, e.height) || !ReadU32(in, probes)) return fail("cut short");
    if (probes > kMaxProbes) return fail("too many probes");
    e.probes.resize(probes);
    for (Probe& p : e.probes)
      if (!ReadU32(in, p.x) || !ReadU32(in, p.y) || !ReadU32(in, p.color)) return fail("cut short");
    // The lists follow the layouts from 3 upwards, as ApplyLayouts picks one by layout - 3.
    for (std::vector<Patch>& list : e.patches) {
      uint32_t patches;
      if (!ReadU32(in, patches)) return fail("cut short");
      if (patches > kMaxPatches) return fail("too many patches");
      list.resize(patches);
      for (Patch& p : list) {
        if (!ReadU32(in, p.x) || !ReadU32(in, p.y) || !ReadU32(in, p.width) || !ReadU32(in, p.height))
          return fail("cut short");
        if (p.width > kMaxPatchWidth || p.height > kMaxPatchHeight) return fail("patch too large");
        p.pixels.resize(size_t(p.width) * p.height);
        for (uint32_t& px : p.pixels)
          if (!ReadU32(in, px)) return fail("cut short");
      }
    }
  }
  if (error) *error = nullptr;
  return table;
}

LayoutTable ReadControlLayouts(const std::filesystem::path& start) {
  std::filesystem::path folder = start;
  for (int level = 0; level < kFolderLevels; ++level) {
    const std::filesystem::path file = folder / "ui" / kFileName;
    std::ifstream in(file, std::ios::binary);
    if (in) {
      const char* error = nullptr;
      LayoutTable table = ParseControlLayouts(in, &error);
      // The first file that opens ends the search: if it is damaged, no folder above is tried.
      if (error) {
        // One line, so a damaged file shows; the title's own prompts stay.
        log::Print(log::kError, "Controls: %s is damaged (%s); the title's own prompts are shown",
                   shell::PathText(file).c_str(), error);
        return {};
      }
      log::Print(log::kInfo, "Controls: loaded %zu UI texture fingerprints", table.size());
      return table;
    }
    std::filesystem::path parent = folder.parent_path();
    // A root folder is its own parent, and a relative path runs out to an empty one.
    if (parent.empty() || parent == folder) break;
    folder = parent;
  }
  log::Print(log::kError, "Controls: control-layouts.bin missing");
  return {};
}

// A missing or damaged file leaves the table empty for the rest of the run, since the load is not
// tried again.
const LayoutTable& LoadControlLayouts() {
  Table& t = T();
  std::call_once(t.once, [&t] {
    if (!t.overridden) t.table = ReadControlLayouts(shell::ExeDirectory());
  });
  return t.table;
}

int ApplyLayouts(const LayoutTable& table, uint32_t layout, const TextureInfo& texture, std::span<uint8_t> pixels,
                 uint32_t pitch) {
  if (layout < 3 || layout > 5) return -1;
  for (size_t i = 0; i < table.size(); ++i) {
    const LayoutEntry& e = table[i];
    // An entry height of 0 stands for any height.
    if (e.width != texture.width || (e.height != 0 && e.height != texture.height)) continue;
    if (!ProbesPass(e, pixels, pitch)) continue;
    for (const Patch& p : e.patches[layout - 3]) ApplyPatch(p, texture, pixels, pitch);
    return int(i);
  }
  return -1;
}

void PatchUploadedTexture(const TextureInfo& texture, uint32_t face, uint32_t level, std::span<uint8_t> pixels,
                          uint32_t pitch) {
  const uint32_t layout = ActiveLayout();
  // These tests come before the load, so the file is not read until a texture could be patched.
  if (layout < 3 || layout > 5 || face != 0 || level != 0 || !Qualifies(texture)) return;
  const LayoutTable& table = LoadControlLayouts();
  if (table.empty()) return;
  int match = ApplyLayouts(table, layout, texture, pixels, pitch);
  if (match >= 0 && std::getenv("HVN_TRACE_CONTROLS") != nullptr)
    log::Print(log::kInfo, "Controls texture: %X matched %zu layout %u", texture.data, size_t(match), layout);
}

void SetControlLayoutsForTests(LayoutTable table) {
  Table& t = T();
  t.overridden = true;
  // Spends the flag, so that a later LoadControlLayouts does not run its load.
  std::call_once(t.once, [] {});
  t.table = std::move(table);
}

}  // namespace controls
