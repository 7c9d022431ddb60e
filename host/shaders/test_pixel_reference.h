#pragma once
// Test helper: the console's per-pixel pipeline as the pixel shaders are meant to compute
// it, worked on the CPU in double precision from a pixel-shader key and the values a pixel
// sees: texture fetches by addressing mode, alpha kill, the fixed-function texture stages or
// the register combiners and the final combiner, specular add, fog, the alpha test and the
// colour the target receives. The draw tests compare what the generated shaders draw with it.
//
// Textures are sampled as the tests bind them: one level, nearest texel, coordinates
// wrapped. Where the pipeline makes a decision (a texel's edge, the mux bit, the alpha test's
// rounding, a sign) too near its threshold for a GPU's float rounding to be known, the pixel
// is marked uncertain and says which decision it was.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/shaders/keys.h"

namespace gpu::testing {

// x, y, z, w or r, g, b, a.
using Vec4 = std::array<double, 4>;

// A two-dimensional colour texture: texels 0xAARRGGBB, row by row.
struct ReferenceTexture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> texels;
};

// Colours 0xAARRGGBB as the pipeline reads them (each byte over 255).
Vec4 ColorFromArgb(uint32_t argb);

struct ReferenceStage {
  const ReferenceTexture* texture = nullptr;  // what stage n samples; null: nothing bound
  Vec4 texsize{};  // texture width and height (the divisor of a linear texture's texel
                   // coordinates) and the offset added to its coordinates
  Vec4 bumpmat{};  // the bump matrix as m00, m01, m10, m11
  Vec4 bumplum{};  // luminance scale and offset
};

// What one pixel sees: its interpolated inputs and the draw's constants.
struct PixelInputs {
  Vec4 diffuse{}, specular{};            // front colours
  Vec4 back_diffuse{}, back_specular{};  // back colours (two-sided keys)
  bool front = true;
  std::array<Vec4, 4> coordinates{};     // texture coordinates of stages 0..3
  double fog_factor = 1;                 // 1: no fog
  Vec4 fog_color{};                      // r, g, b
  uint32_t alpha_reference = 0;          // 0..255
  uint32_t alpha_function = 7;           // 0 never .. 6 greater or equal, 7 always
  bool specular_enable = false;
  std::array<Vec4, 18> combiner_constants{};  // C0 and C1 of stages 0..7, then the final pair
  Vec4 texture_factor{};
  std::array<ReferenceStage, 4> stages{};
};

struct ReferencePixel {
  bool discarded = false;
  Vec4 color{};           // the colour written, before the target's conversion
  std::string uncertain;  // non-empty: the decision whose outcome a GPU may take either way
};

ReferencePixel ShadePixel(const PixelShaderKey& key, const PixelInputs& in);

// The parts of a key the reference does not model (empty when it models the whole key):
// textures other than plain two-dimensional colour ones (depth compare, volume, cube) and
// spread sampling.
std::string ReferenceGaps(const PixelShaderKey& key);

// The target's byte for a channel value (clamped to 0..1, rounded to the nearest).
uint32_t ReferenceByte(double v);
// The colour as 0xAARRGGBB target bytes.
uint32_t ReferenceArgb(const Vec4& color);

}  // namespace gpu::testing
