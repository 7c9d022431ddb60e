#pragma once
// Level meshes that place a model from a pack: on first use the model's items are looked up
// by names made from the mesh's object, animated models share one of the level's animation
// players, and the model is drawn with its placement and one after-draw lighting step.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

struct ModelMeshInfo {
  char packName[80];   // +0  the text the pack name is made from
  char modelName[80];  // +80 up to its first underscore it names the items
  uint32_t model;      // +160 0 until found
  uint32_t second;     // +164
  uint32_t animation;  // +168 0 for a still model
  uint32_t flags;      // +172
};
static_assert(sizeof(ModelMeshInfo) == 176 && offsetof(ModelMeshInfo, model) == 160 &&
              offsetof(ModelMeshInfo, flags) == 172);
inline constexpr uint32_t kModelPointLights = 0x1;
inline constexpr uint32_t kModelUnlit = 0x2;
inline constexpr uint32_t kModelResetsDrawWord = 0x4;
inline constexpr uint32_t kModelFlatTint = 0x8;
inline constexpr uint32_t kModelNameCut = 0x10;  // the name had an underscore

void DrawMeshModel(X86Context& c, uint32_t mesh);
void DestroyLevelAnimationRecord(X86Context& c, uint32_t self);

}  // namespace scene
