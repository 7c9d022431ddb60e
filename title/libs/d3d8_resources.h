#pragma once
// Our own layer of the console's Direct3D 8 library: resource creation, locks, reference
// counting, descriptions and contiguous memory. Headers follow the console's layout
// (host/gpu/resource.h), since the title builds some itself.

#include <cstdint>

namespace d3d8 {

// D3DRESOURCETYPE values the library takes.
inline constexpr uint32_t kResourceSurface = 1;
inline constexpr uint32_t kResourceVolume = 2;
inline constexpr uint32_t kResourceTexture = 3;
inline constexpr uint32_t kResourceVolumeTexture = 4;
inline constexpr uint32_t kResourceCubeTexture = 5;

// The surface description the library fills: format, type, usage, size, multisample type,
// width, height.
struct SurfaceDesc {
  uint32_t format, type, usage, size, multisample, width, height;
};
static_assert(sizeof(SurfaceDesc) == 28);

// A locked rectangle: row pitch in bytes and the address of the first byte.
struct LockedRect {
  int32_t pitch;
  uint32_t bits;
};
static_assert(sizeof(LockedRect) == 8);

uint32_t CreateVertexBuffer(uint32_t length);
uint32_t LockVertexBuffer(uint32_t buffer, uint32_t flags);
uint32_t CreateIndexBuffer(uint32_t length);
uint32_t CreateTextureResource(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                               uint32_t usage, uint32_t format, uint32_t type);
void RegisterResource(uint32_t resource, uint32_t base);
uint32_t ReleaseResource(uint32_t resource);
uint32_t AddRefResource(uint32_t resource);
void LockTextureRect(uint32_t texture, uint32_t level, uint32_t locked, uint32_t rect, uint32_t flags);
void LockSurfaceRect(uint32_t surface, uint32_t locked, uint32_t rect, uint32_t flags);
void GetSurfaceDesc(uint32_t surface, uint32_t desc);
void GetLevelDesc(uint32_t texture, uint32_t level, uint32_t desc);
uint32_t GetSurfaceLevel(uint32_t texture, uint32_t level);
uint32_t AllocateContiguousMemory(uint32_t size, uint32_t alignment);
void FreeContiguousMemory(uint32_t address);
uint32_t CreatePalette(uint32_t sizeCode);
uint32_t LockPalette(uint32_t palette, uint32_t flags);

}  // namespace d3d8
