#pragma once
// Kind classes whose effect carries a coloured light of its own: a grid node in the kind
// object that the scene drawing finds in the cell grid. The first lights it at the start
// and, at the end, leaves a widening column of particles and takes the node out of the grid;
// the second carries the node along with a tip of sparks and, from level 4, four sparks
// circling the direction. Whatever frees the second class's kind object must take its node
// out of the grid first.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace effects {

inline constexpr uint32_t kLightNodeLevel = 20;   // the second class's level
inline constexpr uint32_t kLightNode = 24;        // the 60-byte grid node
inline constexpr uint32_t kLightNodeCentre = 72;  // its centre x, y, z
inline constexpr int32_t kCirclingLevel = 3;      // circling sparks above this level
inline constexpr int32_t kCirclingTurnPerTick = 800;

void NodeLightAStart(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void NodeLightAFinish(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void NodeLightBStart(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t delay);
void NodeLightBUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);

}  // namespace effects
