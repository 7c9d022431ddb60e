#pragma once
// The level tree: a binary tree of bounding intervals over the mesh records, each split node
// dividing one axis into two possibly overlapping children, each leaf listing mesh records.
// The walk that collects the ripple surfaces overlapping a box, and the point query built on
// it.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

// First word of a node: a leaf's mesh count (>= 0), or a split node (negative with bit 14),
// or an empty node (negative without it).
inline constexpr uint16_t kTreeSplitBit = 0x4000;
inline constexpr uint16_t kTreeAxisBits = 0x0FFF;
inline constexpr uint32_t kTreeFirstChild = 20;
inline constexpr uint32_t kTreeSecondChildLink = 18;
// The walks keep their nodes on a stack of this many entries.
inline constexpr int32_t kTreeStackDepth = 16;

// A split value packed in two words: (high << 18) | (low << 2), the low word signed.
float TreeSplitValue(uint32_t at);
// A node's second child, from the distance stored at +18 in 16-bit words.
uint32_t TreeSecondChild(uint32_t node);

void WalkLevelTree(X86Context& c, uint32_t level, float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                   uint32_t out, int32_t capacity);
uint32_t QueryLevelTreeSphere(X86Context& c, uint32_t level, float x, float y, float z, float radius, uint32_t height);

}  // namespace scene
