#pragma once
// The render-state caches: Direct3D state set through the library's own state arrays, so a
// value already in force costs one compare; vertex programs kept resident in program memory;
// pixel shaders by number; vertex and pixel constants; texture sizes and the projection and
// screen matrices of the 2D and screen-space drawing.

#include <cstdint>

#include "host/runtime/bind.h"

namespace platform {

void SetRenderStateCached(X86Context& c, uint32_t state, uint32_t value);
void SetTextureStageStateCached(X86Context& c, uint32_t stage, uint32_t type, uint32_t value);
void SetTextureCached(X86Context& c, uint32_t stage, uint32_t texture, uint32_t palette);
void SetVertexProgramCached(X86Context& c, int32_t n);
uint32_t LoadVertexProgram(X86Context& c, uint32_t declaration, int32_t n, uint32_t program, int32_t slot);
void SetShaderStateIfChanged(X86Context& c, int32_t n);
void SetVertexConstants(X86Context& c, int32_t reg, uint32_t data, uint32_t count);
int32_t NextPowerOfTwo(int32_t n);
float TextureCoverage(X86Context& c, int32_t n);

}  // namespace platform
