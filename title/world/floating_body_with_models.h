#pragma once
// FloatingBodyWithModels: a floating body carrying three further models, each in a render
// part of its own, drawn at a node of the body's model while the body is undamaged. The first
// two blink in turn with a red and a blue glow; the third is lit 30 steps out of 50.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/world/floating_body.h"

namespace world {

inline constexpr uint32_t kFloatingBodyWithModelsVtable = 0x1C33D4;

struct FloatingBodyWithModels {
  FloatingBody body;         // +0
  uint8_t extraPart[3][48];  // +504 MemberA each
  int32_t blink[3];          // +648
  math::Vec3f nodeFive;      // +660 world position of node 5 of the body's model (draw pass)
  math::Vec3f nodeFour;      // +672 world position of node 4
  uint32_t unused684;        // +684 not written

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, int32_t heading,
                            uint32_t properties);     // FloatingBodyWithModels::FloatingBodyWithModels
  static void Destroy(X86Context& c, uint32_t self);  // FloatingBodyWithModels::~FloatingBodyWithModels
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(FloatingBodyWithModels) == 688 && offsetof(FloatingBodyWithModels, extraPart) == 504 &&
              offsetof(FloatingBodyWithModels, blink) == 648 && offsetof(FloatingBodyWithModels, nodeFive) == 660 &&
              offsetof(FloatingBodyWithModels, nodeFour) == 672);

}  // namespace world
