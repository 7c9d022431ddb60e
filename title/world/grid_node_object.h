#pragma once
// GridNodeObject, a small level entity that owns one spatially indexed grid record placed at
// its position with a radius and three values from its property list.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kGridNodeObjectVtable = 0x1C6EBC;
inline constexpr uint32_t kGridNodeObjectName = 0x1C6F6C;
inline constexpr uint32_t kGridNodeRecordSize = 60;

struct GridNodeObject {
  core::GameObject base;  // +0
  uint32_t node;          // +88 the grid record, 0 when none could be had
  uint32_t unused92;      // +92

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z,
                            uint32_t properties);  // GridNodeObject::GridNodeObject
  static void Destroy(X86Context& c, uint32_t self);  // GridNodeObject::~GridNodeObject
};
static_assert(sizeof(GridNodeObject) == 96 && offsetof(GridNodeObject, node) == 88);

}  // namespace world
