#pragma once
// The platform layer's, the allocator's and the Direct3D and swizzle libraries' routines that
// the texture cache and the texture decoder both call, one view of each for the folder.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

inline constexpr guest::Entry<0x140435, guest::Cdecl, int32_t(int32_t n)> kTexturesNextPowerOfTwo;
inline constexpr guest::Entry<0x140561, guest::Cdecl,
                              uint32_t(uint32_t tag, uint32_t width, uint32_t height, uint32_t format, uint32_t levels)>
    kTexturesCreateRenderTexture;
inline constexpr guest::Entry<0x1405AC, guest::Cdecl, void(uint32_t resource)> kTexturesReleaseResourceIfSet;
inline constexpr guest::Entry<0x14041B, guest::Cdecl, uint32_t()> kTexturesLockDrawMutex;
inline constexpr guest::Entry<0x140429, guest::Cdecl, uint32_t()> kTexturesUnlockDrawMutex;
inline constexpr guest::Entry<0x558DF, guest::Cdecl, uint32_t(uint32_t size, uint32_t tag)> kTexturesAllocWithTag;
inline constexpr guest::Entry<0x558B5, guest::Cdecl, void(uint32_t block)> kTexturesMemFreeUncounted;
inline constexpr guest::Entry<0x17CD40, guest::Stdcall, uint32_t(uint32_t sizeCode)> kTexturesCreatePalette;
inline constexpr guest::Entry<0x17CDA0, guest::Stdcall, uint32_t(uint32_t palette, uint32_t flags)>
    kTexturesLockPalette;
inline constexpr guest::Entry<0x17F740, guest::Stdcall,
                              void(uint32_t texture, uint32_t level, uint32_t locked, uint32_t rect, uint32_t flags)>
    kTexturesLockTextureRect;
inline constexpr guest::Entry<0x18FDE2, guest::Stdcall,
                              void(uint32_t source, uint32_t pitch, uint32_t rect, uint32_t dest, uint32_t width,
                                   uint32_t height, uint32_t point, uint32_t bytes)>
    kTexturesSwizzleRect;

// The P8 format of the textures both create.
inline constexpr uint32_t kFormatP8 = 11;

}  // namespace scene
