#pragma once
// Particle system set-up and per-frame drawing: the particle vertex buffer, the ten particle
// textures, the two frame callbacks, and the drawing of every bin page as point sprites,
// streaks and screen-copy quads through the vertex program.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace effects {

// 49,152 records of 16 bytes (or 24,576 quad vertices of 32 bytes); the fill position carries
// over from one draw to the next and restarts at 0 when a batch would not fit.
inline constexpr uint32_t kParticleBufferBytes = 0xC0000;
GUEST_GLOBAL(uint32_t, ParticleVertexBuffer, 0x3D5A8C);
GUEST_GLOBAL(int32_t, ParticleBufferFill, 0x3D5A90);
// TextureRecord addresses of particle textures 0..9.
GUEST_DATA(kParticleTextures, 0x345810, 10 * 4);
// The trail texture's cached pack item.
GUEST_DATA(kTrailTextureItem, 0x3D64A0, 16);
GUEST_DATA(kParticleLazyResource, 0x3F9054, 12);
GUEST_GLOBAL(uint8_t, ParticleDrawingFlags, 0x3F9064);  // bit 0: the lazy resource is built
GUEST_GLOBAL(int32_t, QuadCornerFrame, 0x3F9050);         // frame of the last corner upload
// The platform's surface whose size scales the screen-copy lookup of the quads.
GUEST_GLOBAL(uint32_t, PlatformSurfaceWord, 0x467108);

// The particle pack and the names of textures 0..9 in it, texts of the image.
inline constexpr uint32_t kParticlePackName = 0x1B47DC;
inline constexpr uint32_t kParticleTextureNames[10] = {0x1BA434, 0x1BA504, 0x1BA4F0, 0x1BA4DC, 0x1BA4C8,
                                                        0x1BA4B4, 0x1BA4A0, 0x1BA48C, 0x1BA478, 0x1BA464};
inline constexpr uint32_t kParticleUpdateName = 0x1BA454;
inline constexpr uint32_t kParticleDrawingName = 0x1BA444;
inline constexpr guest::EntryAddress<0x61D4A, guest::Cdecl, void()> kUpdateParticleSystemAt;
inline constexpr guest::EntryAddress<0x61D3E, guest::Cdecl, void()> kDrawParticleListsCallbackAt;

void InitParticleSystem(X86Context& c);
void DrawParticleListsCallback(X86Context& c);
void DrawParticleLists(X86Context& c, uint32_t view);
void DrawParticleBins(X86Context& c, uint32_t table);
void DrawQuadParticles(X86Context& c, uint32_t view);
void DrawQuadBins(X86Context& c, uint32_t table, uint32_t view);

}  // namespace effects
