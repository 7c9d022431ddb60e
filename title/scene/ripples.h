#pragma once
// Ripple surfaces: the water-like level meshes. A drawn surface holds a record of a fixed pool:
// two 32 x 32 grids of 16-bit heights and velocities that a damped wave step advances once
// per game step. Random drops fall on every live surface, objects push circular impulses into
// them, neighbouring surfaces share their border rows and columns, and a record not drawn for
// 200 game ticks is given up. The pool keeps its records on a least-recently-used list.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

inline constexpr int32_t kRippleGrid = 32;
inline constexpr uint32_t kRippleRowBytes = 64;

struct RippleRecord {
  uint32_t vertexBuffer;                         // +0 1056 vertices of 20 bytes
  uint8_t unused4[64];                           // +4
  int16_t heights[kRippleGrid][kRippleGrid];     // +68
  uint8_t unused2116[64];                        // +2116
  int16_t velocities[kRippleGrid][kRippleGrid];  // +2180
  uint32_t level;                                // +4228 the owner's level
  int32_t lastUse;                               // +4232 GameTick when last drawn
  uint32_t next;                                 // +4236 toward the least recently used end
  uint32_t prev;                                 // +4240 toward the most recently used end
  uint32_t owner;                                // +4244 the MeshRecord using it, 0 when free
  uint8_t tail[12];
};
static_assert(sizeof(RippleRecord) == 4260);
static_assert(offsetof(RippleRecord, heights) == 68 && offsetof(RippleRecord, velocities) == 2180 &&
              offsetof(RippleRecord, level) == 4228 && offsetof(RippleRecord, owner) == 4244);
inline constexpr uint32_t kRippleHeights = 68;
inline constexpr uint32_t kRippleVelocities = 2180;
inline constexpr uint32_t kRippleVertexBytes = 21120;

// What a ripple surface's MeshRecord points to: its neighbours (mesh indices, -1 for none)
// on each side and its record.
struct SurfaceLinks {
  int16_t column0, column31, row0, row31;  // +0
  uint32_t ripple;                         // +8
  uint32_t word12;                         // +12
  uint8_t surfaceData[128];                // +16
};
static_assert(sizeof(SurfaceLinks) == 144 && offsetof(SurfaceLinks, ripple) == 8 && offsetof(SurfaceLinks, surfaceData) == 16);

GUEST_GLOBAL(uint32_t, RipplePool, 0x446660);
GUEST_GLOBAL(int32_t, RippleCount, 0x446658);
GUEST_GLOBAL(uint32_t, RippleNewest, 0x446650);
GUEST_GLOBAL(uint32_t, RippleOldest, 0x44664C);
GUEST_GLOBAL(int32_t, RippleDropCountdown, 0x446644);
GUEST_DATA(kRippleSettings, 0x1DFFC0, 28);
GUEST_FIELD(float, RippleDropStrength, kRippleSettings, 0x0);
GUEST_FIELD(float, RippleDropRadius, kRippleSettings, 0x4);  // in cells
GUEST_FIELD(int32_t, RippleDropInterval, kRippleSettings, 0x8);
GUEST_FIELD(int32_t, RippleAlpha, kRippleSettings, 0xC);
GUEST_FIELD(int32_t, RippleAlphaVariant, kRippleSettings, 0x10);
GUEST_FIELD(float, RippleWaveScale, kRippleSettings, 0x14);
GUEST_FIELD(float, RippleWaveScaleVariant, kRippleSettings, 0x18);
GUEST_GLOBAL(uint32_t, RippleIndexBuffer, 0x4445E0);  // 2038 indices shared by every surface
GUEST_GLOBAL(uint32_t, RippleTextureHolder, 0x446680);
GUEST_GLOBAL(uint32_t, RippleColour, 0x4475E8);
GUEST_GLOBAL(uint32_t, RippleColourVariant, 0x4475EC);
inline constexpr uint32_t kRippleIndexCount = 2038;
inline constexpr int32_t kRippleIdleTicks = 200;
inline constexpr int32_t kRippleLimit = 0x7FFF;

inline RippleRecord& Ripple(uint32_t record) { return memory::Ref<RippleRecord>(record); }
inline SurfaceLinks& Links(uint32_t links) { return memory::Ref<SurfaceLinks>(links); }

void AllocateRipplePool(X86Context& c, int32_t count);
void StepRipple(uint32_t heights, uint32_t velocities);
void UpdateRipples(X86Context& c, uint32_t level);
void UpdateRipplesCallback(X86Context& c);
uint32_t TouchRipple(uint32_t record);
uint32_t AcquireRipple(uint32_t level, uint32_t owner);
void InitRippleFromNeighbours(uint32_t links, uint32_t level);
int32_t DisturbRipplesAt(X86Context& c, uint32_t level, float x, float y, float z, float strength, float radius);
void InitRippleState(uint32_t data);
void CreateRippleBuffers(X86Context& c);

}  // namespace scene
