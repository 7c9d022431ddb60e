#pragma once
// Components that emit particles at the owner's model nodes, so the particles follow the
// animated body: one node at random intervals, or a range of nodes stepped through in turn
// (a particle at each, a render section bit per node, or a particle gliding from node to node).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct NodeEmitterComponent {
  RegisteredObject base;
  uint32_t particle;  // +0x0C DrawableDef chosen by the kind
  int32_t kind;       // +0x10
  int32_t node;       // +0x14
  int32_t period;     // +0x18 the longest wait between particles, in updates; never 0
  int32_t counter;    // +0x1C

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(NodeEmitterComponent) == 32 && offsetof(NodeEmitterComponent, counter) == 0x1C);

struct NodeCycleComponent {
  RegisteredObject base;
  int32_t first;     // +0x0C first node of the range
  int32_t end;       // +0x10 end of the range, not included
  int32_t current;   // +0x14
  int32_t substep;   // +0x18
  int32_t mode;      // +0x1C 0: a particle per node, 1: a section bit per node, 2: a gliding particle

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(NodeCycleComponent) == 32 && offsetof(NodeCycleComponent, mode) == 0x1C);

inline constexpr uint32_t kNodeEmitterComponentVtable = 0x1B6224;
inline constexpr uint32_t kNodeCycleComponentVtable = 0x1B633C;
inline constexpr uint32_t kNodeCycleParticleTemplate = 0x2AEE30;
inline constexpr uint32_t kNodeCycleGlideTemplate = 0x2AEE88;

}  // namespace components
