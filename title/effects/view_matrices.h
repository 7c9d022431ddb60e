#pragma once
// The view matrices that the scene's view transforms write once per drawn view and the
// particle, sprite, trail and line drawing read.

#include <cstdint>

#include "host/runtime/globals.h"
#include "title/core/lighting.h"
#include "title/math/vector.h"

namespace effects {

// World to view (4x3) and world to screen (4x4).
inline constexpr uint32_t kViewMatrix = core::kSceneViewMatrix;
inline constexpr uint32_t kViewProjMatrix = core::kSceneCameraMatrix;
// The same product as kViewProjMatrix, kept for the model and line drawing.
GUEST_DATA(kViewProjMatrixCopy, 0x446768, 64);

// The camera's forward axis in world space: the third column of the view matrix.
inline math::Vec3f ViewDirection() {
  return {memory::LoadF32(kViewMatrix + 8), memory::LoadF32(kViewMatrix + 20), memory::LoadF32(kViewMatrix + 32)};
}

}  // namespace effects
