#pragma once
// Test helpers: a table of draws with generated shaders, shared by the Direct3D 12 draw
// tests (which draw each row under Wine and compare sample points) and the native program
// that compiles the rows' texts with the test compiler into a bytecode file for them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/gpu/backend.h"

namespace gpu::testing {

// Every row draws into a linear A8R8G8B8 target of this size, cleared to kTableClear.
inline constexpr uint32_t kTableWidth = 64, kTableHeight = 32;
inline constexpr uint32_t kTableClear = 0xFF000000;

// The texture of stage 0: colour texels (row-major 0xAARRGGBB, swizzled when uploaded for
// a swizzled format), or a depth surface drawn first and sampled where it is.
struct TableTexture {
  uint32_t format = 0;
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> texels;
  float depth_clear = 0;  // depth surfaces: the value the surface is cleared to
  bool IsDepth() const;
};

struct DrawTableRow {
  std::string name;
  StateBlock state;
  uint32_t primitive = 6;  // triangle strip
  std::vector<uint8_t> vertices;
  uint32_t stride = 0, vertex_count = 0;
  std::optional<TableTexture> texture;
  // The pixel the state implies at (x, y), 0xAARRGGBB.
  std::function<uint32_t(uint32_t x, uint32_t y)> expected;
  std::vector<std::pair<uint32_t, uint32_t>> samples;
};

std::vector<DrawTableRow> DrawTableRows();

// The row's stage-0 texture as bound at a guest address (its data).
TextureDesc TableTextureDesc(const TableTexture& texture, uint32_t data);
// The row's draw; texture: the description of the bound stage-0 texture, if any.
DrawArgs TableDrawArgs(const DrawTableRow& row, const std::optional<TextureDesc>& texture);
// The vertex and pixel texts the row's draw generates (as the back end makes them).
std::pair<std::string, std::string> TableTexts(const DrawTableRow& row);

// The bytecode file: per shader its CompiledShaderKey, a byte count and the bytes.
using BytecodeByKey = std::map<uint64_t, std::vector<uint8_t>>;
bool WriteBytecodeFile(const std::filesystem::path& file, const BytecodeByKey& shaders);
bool ReadBytecodeFile(const std::filesystem::path& file, BytecodeByKey& shaders);

}  // namespace gpu::testing
