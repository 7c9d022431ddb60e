#pragma once
// The per-draw constants every generated shader reads: buffer VC (the 192 vertex
// constants, register b0) and buffer DC (register b1), laid out as the shared shader
// declarations declare them.

#include <array>
#include <cstdint>

#include "host/gpu/state.h"

namespace gpu {

struct DrawConstants {
  float surf[4];
  float fogp[4];
  float fogcolor[4];
  float misc[4];
  float pc[18][4];
  float tfactor[4];
  float texsize[4][4];
  float bumpmat[4][4];
  float bumplum[4][4];
  float wvp[16];
  float ext[4];  // the extension's 16 bytes after wvp
  float spread[4][4];
  float wv[16];
  float wvn[16];
  float tm[4][16];
  float mat[5][4];
  float amb[4];
  float lt[56][4];
};
static_assert(sizeof(DrawConstants) == 130 * 16);

// What the back end knows of a stage's texture beyond the state block.
struct StageConstantInfo {
  bool bound = false;
  float width = 0, height = 0;  // in texels
  float scale = 0;              // host texels per console texel of a scaled render target, else 0
  bool spread = false;
  float ratio = 1;              // oversize ratio of a spread-sampled render target
};

struct DrawConstantInputs {
  float target_width = 640, target_height = 480;  // console pixels
  float depth_scale = 16777215.0f;                // largest depth value of the depth format
  float pixels_per_console_pixel = 1;
  bool points = false;
  bool program = false;         // runs a vertex program
  bool pretransformed = false;
  uint32_t light_types = 0;     // the fixed-function key's light types (2 bits a light)
  std::array<StageConstantInfo, kTextureStageCount> stages{};
  std::array<float, 4> extension{};
};

// NV2A methods of the alpha function and fog switch the constants read.
inline constexpr uint32_t kMethodAlphaFunc = 0x33C;
inline constexpr int kRsFogEnable = 92;

// 0xAARRGGBB to floats r, g, b, a in 0..1.
void ColorToFloats(uint32_t argb, float out[4]);

void FillDrawConstants(const StateBlock& state, const DrawConstantInputs& in, DrawConstants& dc);

}  // namespace gpu
