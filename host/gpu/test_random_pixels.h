#pragma once
// Test helpers: seeded random draws of the pixel pipeline, each in a cell of its own: a
// random fixed-function texture-stage setup or pixel-shader definition (texture modes,
// register combiners, final combiner), random alpha test, fog, specular and two-sided state,
// small textures of known texels, and the inputs every pixel of the cell sees, for the CPU
// reference. The native bytecode program compiles their texts; the Direct3D 12 draw test
// draws them under Wine and compares each pixel with the reference.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/gpu/test_draw_table.h"
#include "host/shaders/test_pixel_reference.h"

namespace gpu::testing {

inline constexpr uint64_t kRandomPixelSeed = 0x48564E5049584C53ull;
inline constexpr uint32_t kRandomPixelCases = 512;
// Each case draws a cell of this many pixels a side; the cells fill a target row by row.
inline constexpr uint32_t kCellSize = 8;
inline constexpr uint32_t kRandomTargetWidth = 256;
inline constexpr uint32_t kRandomTargetHeight = (kRandomPixelCases + kRandomTargetWidth / kCellSize - 1) /
                                                (kRandomTargetWidth / kCellSize) * kCellSize;

struct RandomPixelCase {
  uint32_t index = 0;
  uint32_t cell_x = 0, cell_y = 0;  // the cell's top-left pixel
  bool program = false;             // drawn by the pass-through vertex program, else by a vertex format
  StateBlock state;
  uint32_t primitive = 6;  // triangle strip
  std::vector<uint8_t> vertices;
  uint32_t stride = 0, vertex_count = 0;
  std::array<std::optional<TableTexture>, kTextureStageCount> textures;
  // What every pixel of the cell sees, but its coordinates (InputsAt fills them).
  PixelInputs inputs;
  std::array<std::shared_ptr<ReferenceTexture>, kTextureStageCount> reference_textures;
  // Texture coordinates at the cell's pixel (px, py): c + dx (px + 0.5) + dy (py + 0.5).
  struct Ramp {
    Vec4 c{}, dx{}, dy{};
  };
  std::array<Ramp, kTextureStageCount> ramps;
};

std::vector<RandomPixelCase> RandomPixelCases(uint64_t seed, uint32_t count);

// The reference's inputs at pixel (px, py) of the case's cell (0..kCellSize-1); they point
// into the case.
PixelInputs InputsAt(const RandomPixelCase& c, uint32_t px, uint32_t py);

// The records of the case's textures as the back end makes them.
StageTextureRecords RandomCaseRecords(const RandomPixelCase& c);
// The case's draw; textures: the descriptions of its bound textures.
DrawArgs RandomCaseDrawArgs(const RandomPixelCase& c,
                            const std::array<std::optional<TextureDesc>, kTextureStageCount>& textures);
// The case's vertex and pixel texts, as the back end makes them.
std::pair<std::string, std::string> RandomCaseTexts(const RandomPixelCase& c);
// The case's pixel-shader key, as the back end builds it.
PixelShaderKey RandomCaseKey(const RandomPixelCase& c);

// The key's fields, for a message.
std::string DescribeKey(const PixelShaderKey& key);

}  // namespace gpu::testing
