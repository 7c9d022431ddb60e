#pragma once
// Particle emission and particle groups: the quantised particle vertex, the pool of 144 pages
// that holds every vertex, the bins that sort them by texture, kind and lifetime, the sixteen
// particle groups with their own transforms, and the emission entry with its load shedding.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace effects {

// A particle lives only as this vertex; the vertex program animates it from the parameter
// slot and the particle clock.
struct ParticleVertex {
  int16_t position[3];  // whole world units, low 16 bits
  int16_t birth;        // particle clock at birth, less the pre-age
  int16_t velocity[3];  // scaled and limited to -32767..32767; corner data on a quad's odd vertices
  int16_t slotWord;     // parameter slot * 4; 0 once expired
};
static_assert(sizeof(ParticleVertex) == 16);

inline constexpr uint32_t kPageVertexCount = 256;
inline constexpr uint32_t kParticlePageCount = 144;
inline constexpr uint32_t kParticlePageBytes = kPageVertexCount * sizeof(ParticleVertex);

// Pages are named by the address of their link word, which holds the next page of the same
// chain (or of the free list), 0 at the end.
GUEST_DATA(kParticlePages, 0x345840, kParticlePageCount * kParticlePageBytes);
GUEST_GLOBAL(uint32_t, ParticlePageFreeList, 0x3D5840);
GUEST_DATA(kParticlePageLinks, 0x3D5848, kParticlePageCount * 4);

inline uint32_t PageLinkAt(uint32_t page) { return kParticlePageLinks + 4 * page; }
inline uint32_t PageVertices(uint32_t link) { return kParticlePages + (link - kParticlePageLinks) * 1024; }
inline uint32_t NextPage(uint32_t link) { return memory::Load32(link); }

struct ParticleBin {
  uint32_t firstPage;  // link address, 0 when the bin has no page
  uint32_t lastPage;   // the page being written
  int32_t readIndex;   // first vertex of the first page not yet retired
  int32_t writeCount;  // vertices written into the last page; 256 in an empty bin
};
static_assert(sizeof(ParticleBin) == 16);

inline constexpr int32_t kBinCount = 160;
inline constexpr uint32_t kBinTableBytes = kBinCount * sizeof(ParticleBin);
inline uint32_t BinIndexOf(int32_t texture, int32_t kind, int32_t lifetimeClass) {
  return uint32_t(texture * 16 + kind * 4 + lifetimeClass);
}

struct ParticleGroup {
  ParticleBin bins[kBinCount];
  float transform[12];  // three axis rows and a translation row
  uint32_t id;          // the group's handle while it exists, 0 when free
  int32_t emptyUpdates; // negative: never destroyed by the update

  static uint32_t Construct(uint32_t self);  // ParticleGroup::ParticleGroup
};
static_assert(sizeof(ParticleGroup) == 2616);
static_assert(offsetof(ParticleGroup, transform) == 2560 && offsetof(ParticleGroup, id) == 2608);

inline constexpr uint32_t kParticleGroupCount = 16;
GUEST_DATA(kGlobalParticleBins, 0x3D5AA0, kBinTableBytes);
GUEST_DATA(kParticleGroups, 0x3DCCB0, kParticleGroupCount * sizeof(ParticleGroup));
inline uint32_t GroupAt(uint32_t slot) { return kParticleGroups + slot * uint32_t(sizeof(ParticleGroup)); }
inline ParticleGroup& Group(uint32_t slot) { return memory::Ref<ParticleGroup>(GroupAt(slot)); }

GUEST_GLOBAL(uint32_t, ParticleEmissionTarget, 0x1DEFF4);
GUEST_GLOBAL(uint32_t, ParticleGroupSerial, 0x1DEFF0);
GUEST_GLOBAL(uint32_t, CurrentParticleGroup, 0x3D5A98);
GUEST_GLOBAL(int32_t, ParticleLoad, 0x3D5A9C);
GUEST_GLOBAL(uint8_t, EmissionCullFlag, 0x1DEFF8);
// Counts updates from 0 to 0x7FFF and starts again at 0.
GUEST_GLOBAL(int16_t, ParticleClock, 0x3453CC);

// The record RandomDirectionInCone reads.
struct EmitterShape {
  int16_t position[3];
  int16_t velocity[3];
  uint16_t turnZ;       // Angle16 about the z axis
  uint16_t turnY;       // Angle16 about the y axis
  uint16_t spread[3];   // position spread along x, y, z
  int16_t speedSpread;
  int16_t coneAngle;
};
static_assert(sizeof(EmitterShape) == 26 && offsetof(EmitterShape, spread) == 16);

void Emit(X86Context& c, uint32_t def, uint32_t position, uint32_t velocity, float preAge);
uint8_t WriteParticles(X86Context& c, uint32_t def, uint32_t position, uint32_t velocity, float preAge, int32_t count);
uint32_t CreateParticleGroup(X86Context& c);
void BeginParticleGroup(uint32_t handle);
void EndParticleGroup(uint32_t handle);
void SetParticleGroupTransform(uint32_t handle, uint32_t transform);
void DestroyParticleGroup(uint32_t handle);
uint32_t IsParticleGroupValid(uint32_t handle);
void ResetParticleBins(uint32_t table);
void ReleaseParticleBins(uint32_t table);
void RandomDirectionInCone(X86Context& c, uint32_t shape, uint32_t positionOut, uint32_t velocityOut);

}  // namespace effects
