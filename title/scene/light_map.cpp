#include "title/scene/light_map.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/scene/level_geometry.h"

namespace scene {
namespace {

constexpr guest::ImageConstant<float, 0x1B3D70> kLightMapOne;
constexpr guest::ImageConstant<float, 0x1B4A0C> kLightMapFactor;

}  // namespace

// The map is cut into blocks of 16 x 16 cells, 32 bytes each, (width >> 4) to a block row;
// word w of a block holds cell rows 2w (low half) and 2w + 1 (high half).
uint32_t LightMapBit(uint32_t row, uint32_t column, uint32_t bits, int32_t blocksPerRow) {
  const uint32_t word = bits + ((row / 16) * uint32_t(blocksPerRow) + column / 16) * 32 + ((row >> 1) & 7) * 4;
  const uint32_t bit = ((row & 1) << 4) | (column & 15);
  return (memory::Load32(word) >> bit) & 1;
}
GUEST_ROUTINE(0x78609, LightMapBit, guest::Regs<guest::Reg::Eax, guest::Reg::Edx>);

// z is not read. The nine weights add up to 4: an all-lit window gives 4, an all-shaded one 0,
// raised to 1 before the scaling.
double SampleLightMap(X86Context&, uint32_t level, float x, float y, float) {
  const LevelGeometry& g = Level(level);
  if (g.lightMapBits == 0) return kLightMapOne();
  const float sx = x * LightMapScale, sy = y * LightMapScale;
  const int32_t cx = fpu::Truncate(std::floor(double(sx))), cy = fpu::Truncate(std::floor(double(sy)));
  const float fx = sx - float(cx), fy = sy - float(cy);
  const int64_t a = int64_t(cx) - g.lightMapX - 1, e = int64_t(cy) - g.lightMapY - 1;
  if (a < 0 || e < 0 || a > int64_t(g.lightMapWidth) - 4 || e > int64_t(g.lightMapHeight) - 4) return kLightMapOne();
  const int32_t blocks = g.lightMapWidth >> 4;
  auto b = [&](int64_t row, int64_t column) {
    return LightMapBit(uint32_t(row), uint32_t(column), g.lightMapBits, blocks) != 0;
  };
  const float one = kLightMapOne();
  const float weights[3][3] = {{(one - fx) * (one - fy), one - fy, fx * (one - fy)},
                               {one - fx, one, fx},
                               {(one - fx) * fy, fy, fx * fy}};
  float sum = 0.0f;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t col = 0; col < 3; ++col)
      if (b(e + r, a + col)) sum += weights[r][col];
  return kLightMapFactor() * std::max(one, sum);
}
GUEST_ROUTINE(0x7863F, SampleLightMap, guest::Cdecl);

}  // namespace scene
