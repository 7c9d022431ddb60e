#pragma once
// Button-prompt textures: when the active button layout is 3, 4 or 5, the title's prompt
// textures are recognised as they are uploaded to the GPU and replacement prompts are
// painted over them. Fingerprints and replacement pixels come from "control-layouts.bin" in
// a folder "ui" next to the program (or up to five folders above it), read once.
//
// The file is outside input: every count, size and position from it is checked before use,
// and nothing outside the upload buffer is ever written.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <vector>

namespace controls {

// What the graphics layer describes of a texture (its texture description).
struct TextureInfo {
  uint32_t data = 0;    // guest address
  uint32_t format = 0;  // format code; 11 is the console's 8-bit palettized format
  uint32_t width = 0, height = 0;
  uint32_t depth = 1;
  bool cube = false;
};

struct Probe {
  uint32_t x, y;
  uint32_t color;  // 0xAARRGGBB
};
struct Patch {
  uint32_t x, y, width, height;
  std::vector<uint32_t> pixels;  // width x height, top row first
};
struct LayoutEntry {
  uint32_t width;
  uint32_t height;  // 0: any height
  std::vector<Probe> probes;
  std::array<std::vector<Patch>, 3> patches;  // layouts 3, 4 and 5
};
using LayoutTable = std::vector<LayoutEntry>;

// File limits.
inline constexpr uint32_t kMaxLayoutEntries = 16;
inline constexpr uint32_t kMaxProbes = 4096;
inline constexpr uint32_t kMaxPatches = 32;
inline constexpr uint32_t kMaxPatchWidth = 256;
inline constexpr uint32_t kMaxPatchHeight = 512;

// The texture-key salt: a different value for every layout for prompt textures, else 0.
uint64_t TextureKeySalt(const TextureInfo& texture);
// Called for each face and level of a texture converted to 32-bit pixels, before the GPU
// copy; may rewrite pixels of the buffer (rows of pitch bytes).
void PatchUploadedTexture(const TextureInfo& texture, uint32_t face, uint32_t level, std::span<uint8_t> pixels,
                          uint32_t pitch);

// Whether a texture can be a prompt texture.
bool Qualifies(const TextureInfo& texture);

// Parses the file's contents; empty (with the reason) when anything is wrong with it.
LayoutTable ParseControlLayouts(std::istream& in, const char** error);
// Finds and reads the file from a folder and up to five above it; logs what went wrong.
LayoutTable ReadControlLayouts(const std::filesystem::path& start);
// The table, read from next to the program on first use.
const LayoutTable& LoadControlLayouts();
// Applies the first matching entry of a table for a layout (3, 4 or 5); returns its index,
// or -1 when none matches.
int ApplyLayouts(const LayoutTable& table, uint32_t layout, const TextureInfo& texture, std::span<uint8_t> pixels,
                 uint32_t pitch);

// Tests: uses this table instead of the file.
void SetControlLayoutsForTests(LayoutTable table);

}  // namespace controls
