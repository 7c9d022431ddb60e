#pragma once
// What a draw hands the shader generators, worked out from the draw alone: the vertex
// registers it reads and their host layout, the records of its bound textures, the edge
// fix, and the keys. The back end draws with these; tests make the same texts from them.

#include "host/gpu/backend.h"
#include "host/gpu/capture.h"

namespace gpu {

// The host vertices of a draw: immediate registers, the vertex program's inputs or the
// vertex format's, with constant attributes feeding the registers no bound stream supplies.
VertexSetup PrepareDrawVertices(const DrawArgs& a);

// How the shaders see a texture bound from the cache (a render target sampled in place may
// add kSpreadSampling).
StageTextureRecord TextureRecord(const TextureDesc& d);

// Whether the draw's shaders get the edge fix.
bool DrawUsesEdgeFix(const DrawArgs& a, const VertexSetup& setup);

// The generators' arguments; the pixel key carries the edge fix.
DrawShaderArgs BuildDrawShaderArgs(const StateBlock& s, const VertexSetup& setup,
                                   const StageTextureRecords& records, bool edge);

}  // namespace gpu
