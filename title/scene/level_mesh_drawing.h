#pragma once
// The level's static geometry drawn every frame: the level tree walked from its root with its
// boxes culled against the view, each visible mesh record handed to its drawing (an indexed
// draw of a plain mesh, or the ripple, placed-model, emitter and light drawings). Blended
// meshes and ripple surfaces wait for the deferred pass after the opaque scene. With the draw
// mode clear the walk only asks for the visible meshes' textures to be decoded.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/state/session.h"

namespace scene {

// Non-zero: draw; zero: prefetch textures only.
GUEST_FIELD(uint8_t, LevelDrawMode, state::DisplaySwitchA, 0);
// 1 after a walk in which every visible mesh had its texture.
GUEST_GLOBAL(uint8_t, LevelTexturesReady, 0x1DFFBD);
GUEST_GLOBAL(int32_t, DeferredMeshCount, 0x446684);
GUEST_GLOBAL(uint32_t, DrawingDeferredMeshes, 0x446688);
struct DeferredMesh {
  uint32_t level, mesh, flag;
};
inline constexpr int32_t kDeferredMeshCapacity = 128;
GUEST_DATA(kDeferredMeshes, 0x443FE0, kDeferredMeshCapacity * sizeof(DeferredMesh));

// Cull masks: start with every plane to test; all six planes wholly containing the box.
inline constexpr uint32_t kCullTestAll = 0x8000;
inline constexpr uint32_t kCullInside = 0x803F;
// The walk stops when the draw budget has less room than this.
inline constexpr int32_t kLevelDrawBudgetFloor = 3000;
// The walk's frames: room for 17.
inline constexpr int32_t kLevelDrawStackDepth = 17;

void DrawLevel(X86Context& c, uint32_t level);
void DrawDeferredMeshes(X86Context& c);
void DrawMeshRecord(X86Context& c, uint32_t mesh, uint32_t level, uint32_t secondFrustum);

}  // namespace scene
