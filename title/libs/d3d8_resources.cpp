/*
 * Creates, locks, describes and releases Direct3D 8 resources whose headers and data live in guest
 * memory. A creation call allocates a header record and, except for a surface level, a
 * page-aligned data block, then writes the block's address at offset 4, where the lock routines
 * find it. Texture and surface calls decode the header afresh each time instead of keeping
 * host-side state, so they also work on headers the title built. Reference counting and freeing
 * are left to the d3d host layer. Creation answers 0 on failure, and a header whose data could not
 * be allocated is freed first.
 */
#include "title/libs/d3d8_resources.h"
#include "title/libs/entries.h"

#include <algorithm>

#include "host/gpu/d3d8.h"
#include "host/gpu/resource.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace d3d8 {
namespace {

using gpu::ResourceType;

// The first header word: a reference count of 1 in the low bits, the type above it, and the flag
// that marks the memory as ours to free at the last release.
uint32_t Common(ResourceType type) {
  return 1u | uint32_t(type) << gpu::kCommonTypeShift | gpu::kCommonLibraryOwned;
}

// A length of 0 still gets one byte, so a created buffer has a data address.
uint32_t MakeBuffer(uint32_t length, ResourceType type) {
  uint32_t header = d3d::AllocateRecord(gpu::kBufferHeaderSize);
  if (!header) return 0;
  uint32_t data = d3d::AllocateGuest(std::max<uint32_t>(length, 1), 4096);
  if (!data) {
    d3d::FreeGuest(header);
    return 0;
  }
  memory::Store32(header + 0, Common(type));
  memory::Store32(header + 4, data);
  memory::Store32(header + 8, 0);
  return header;
}

// Returns a copy, so later changes to the guest header do not show in it. Callers rule out address
// 0 first.
gpu::ResourceHeader Header(uint32_t address) {
  gpu::ResourceHeader h{};
  memory::CopyFromGuest(&h, address, sizeof h);
  return h;
}

void FillDesc(const gpu::TextureDesc& t, const gpu::LevelLayout& l, uint32_t type, uint32_t desc) {
  // Zeroed because usage and multisample are not set below, yet the whole record is copied over
  // the title's.
  SurfaceDesc d{};
  d.format = t.format;
  d.type = type;
  d.size = l.size;
  d.width = l.width;
  d.height = l.height;
  memory::CopyToGuest(desc, &d, sizeof d);
}

// Writes the pitch and first byte's address of a level, with nothing recorded about the lock
// itself. A level past the end means the last one: asking for 9 of 7 levels gives level 6.
void Lock(const gpu::TextureDesc& t, uint32_t level, uint32_t locked, uint32_t rect) {
  if (!locked) return;
  level = std::min(level, t.levels - 1);
  gpu::LevelLayout l = gpu::LevelOf(t, level);
  uint32_t bits = t.data + l.offset;
  // Rectangles address rows only in a linear layout; a swizzled level is handed out whole.
  if (rect && t.linear) {
    // Only left and top are read, as the right and bottom edges do not affect the address. They
    // are signed, so a negative edge clamps to 0 and a large one to the last column or row.
    int32_t left = int32_t(memory::Load32(rect)), top = int32_t(memory::Load32(rect + 4));
    left = std::clamp<int32_t>(left, 0, int32_t(l.width) - 1);
    top = std::clamp<int32_t>(top, 0, int32_t(l.height) - 1);
    // For 32-bit texels at pitch 1280, left 10 and top 2 add 2 * 1280 + 10 * 4 = 2600 bytes.
    bits += uint32_t(top) * l.pitch + uint32_t(left) * (gpu::FormatTable(t.format).bits / 8);
  }
  LockedRect r{int32_t(l.pitch), bits};
  memory::CopyToGuest(locked, &r, sizeof r);
}

}  // namespace

uint32_t CreateVertexBuffer(uint32_t length) { return MakeBuffer(length, ResourceType::kVertexBuffer); }
GUEST_ROUTINE(0x17CCA0, CreateVertexBuffer, guest::Stdcall);

// Gives the data address stored at creation, or 0 for no buffer; flags have no effect.
uint32_t LockVertexBuffer(uint32_t buffer, uint32_t flags) {
  // Draws copy their vertices when they are recorded, so the buffer is free at once.
  return buffer ? memory::Load32(buffer + 4) : 0;
}
GUEST_ROUTINE(0x17CCF0, LockVertexBuffer, guest::Stdcall);

uint32_t CreateIndexBuffer(uint32_t length) { return MakeBuffer(length, ResourceType::kIndexBuffer); }
GUEST_ROUTINE(0x17CC60, CreateIndexBuffer, guest::Stdcall);

// Answers 0 for an unknown format or a side of 0 or above 4096; usage is ignored. Linear formats
// keep the size and level count they were asked for.
uint32_t CreateTextureResource(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                               uint32_t usage, uint32_t format, uint32_t type) {
  const gpu::FormatInfo& info = gpu::FormatTable(format);
  if (info.kind == gpu::PixelKind::kUnknown || width == 0 || height == 0 || width > 4096 ||
      height > 4096)
    return 0;
  // Only volume textures have depth; for other types the argument is ignored.
  depth = type == kResourceVolumeTexture ? std::clamp<uint32_t>(depth, 1, 512) : 1;
  bool cube = type == kResourceCubeTexture;
  bool surface = type == kResourceSurface;
  if (!info.linear) {
    // A swizzled or compressed image is stored at power-of-two sizes.
    auto pow2 = [](uint32_t v) { uint32_t p = 1; while (p < v) p <<= 1; return p; };
    // The 4096 limit checked above keeps the doubling from overflowing; a width of 300 becomes
    // 512.
    width = pow2(width), height = pow2(height), depth = pow2(depth);
    // Counts halvings of the longest side down to 1: 64 x 32 gives 7 levels. A request of 0 means
    // the full chain, and larger requests are cut to it.
    uint32_t full = 1;
    for (uint32_t m = std::max({width, height, depth}); m > 1; m >>= 1) ++full;
    levels = levels == 0 ? full : std::min(levels, full);
  }
  gpu::HeaderWords w = gpu::EncodeTextureFormat(width, height, depth, levels, format, cube);
  gpu::ResourceHeader h{};
  h.common = Common(surface ? ResourceType::kSurface : ResourceType::kTexture);
  h.format = w.format;
  h.size = w.size;
  // The byte size comes from decoding the header just built, so the allocation matches the layout
  // that later locks will compute from the same words.
  auto desc = gpu::DecodeResourceHeader(h);
  if (!desc) return 0;
  uint32_t header = d3d::AllocateRecord(sizeof(gpu::SurfaceHeader));
  if (!header) return 0;
  h.data = d3d::AllocateGuest(gpu::TextureByteSize(*desc), 4096);
  if (!h.data) {
    d3d::FreeGuest(header);
    return 0;
  }
  memory::CopyToGuest(header, &h, sizeof h);
  // The copy above fills only the ResourceHeader part; this is the parent word of the larger
  // surface record, and a resource created here has no parent.
  memory::Store32(header + 20, 0);
  return header;
}
GUEST_ROUTINE(libs::kCreateTextureResourceAt, CreateTextureResource, guest::Stdcall);

// Turns a data offset stored in the header into an address by adding base. It must run once per
// header, as a second call would add base again.
void RegisterResource(uint32_t resource, uint32_t base) {
  if (resource) memory::Store32(resource + 4, memory::Load32(resource + 4) + base);
}
GUEST_ROUTINE(0x17F190, RegisterResource, guest::Stdcall);

uint32_t ReleaseResource(uint32_t resource) { return d3d::ReleaseResource(resource); }
GUEST_ROUTINE(0x17F0B0, ReleaseResource, guest::Stdcall);

uint32_t AddRefResource(uint32_t resource) { return d3d::AddRefResource(resource); }
GUEST_ROUTINE(libs::kAddRefResourceAt, AddRefResource, guest::Stdcall);

// With no texture, or a header that does not decode, the locked record is left as it was.
void LockTextureRect(uint32_t texture, uint32_t level, uint32_t locked, uint32_t rect, uint32_t flags) {
  if (!texture) return;
  d3d::PrepareLock(texture);
  auto t = gpu::DecodeResourceHeader(Header(texture));
  if (t) Lock(*t, level, locked, rect);
}
GUEST_ROUTINE(0x17F740, LockTextureRect, guest::Stdcall);

void LockSurfaceRect(uint32_t surface, uint32_t locked, uint32_t rect, uint32_t flags) {
  if (!surface) return;
  d3d::PrepareLock(surface);
  auto t = gpu::DecodeResourceHeader(Header(surface));
  // A surface's data address already points at its own level, hence level 0.
  if (t) Lock(*t, 0, locked, rect);
}
GUEST_ROUTINE(libs::kLockSurfaceRectAt, LockSurfaceRect, guest::Stdcall);

void GetSurfaceDesc(uint32_t surface, uint32_t desc) {
  auto t = surface ? gpu::DecodeResourceHeader(Header(surface)) : std::nullopt;
  if (t && desc) FillDesc(*t, gpu::LevelOf(*t, 0), kResourceSurface, desc);
}
GUEST_ROUTINE(0x17F800, GetSurfaceDesc, guest::Stdcall);

// A level is described as a surface, not as a texture, and level numbers past the end give the
// last level.
void GetLevelDesc(uint32_t texture, uint32_t level, uint32_t desc) {
  auto t = texture ? gpu::DecodeResourceHeader(Header(texture)) : std::nullopt;
  if (t && desc) FillDesc(*t, gpu::LevelOf(*t, std::min(level, t->levels - 1)), kResourceSurface, desc);
}
GUEST_ROUTINE(0x17F6E0, GetLevelDesc, guest::Stdcall);

// The new surface shares the texture's data and allocates only a header.
uint32_t GetSurfaceLevel(uint32_t texture, uint32_t level) {
  auto t = texture ? gpu::DecodeResourceHeader(Header(texture)) : std::nullopt;
  if (!t) return 0;
  level = std::min(level, t->levels - 1);
  gpu::LevelLayout l = gpu::LevelOf(*t, level);
  gpu::HeaderWords w = gpu::EncodeTextureFormat(l.width, l.height, 1, 1, t->format, false, t->pitch);
  uint32_t header = d3d::AllocateRecord(sizeof(gpu::SurfaceHeader));
  if (!header) return 0;
  gpu::SurfaceHeader s{};
  s.header.common = Common(ResourceType::kSurface);
  s.header.data = t->data + l.offset;
  s.header.format = w.format;
  s.header.size = t->linear ? Header(texture).size : w.size;
  s.parent = texture;
  memory::CopyToGuest(header, &s, sizeof s);
  // The surface holds a reference, so the texture stays alive until the surface is released. It is
  // taken last, so a failed record allocation leaves the count unchanged.
  d3d::AddRefResource(texture);
  return header;
}
GUEST_ROUTINE(libs::kGetSurfaceLevelAt, GetSurfaceLevel, guest::Stdcall);

uint32_t AllocateContiguousMemory(uint32_t size, uint32_t alignment) {
  // An alignment of 0 or anything below a page becomes 4096.
  return d3d::AllocateGuest(size, std::max<uint32_t>(alignment, 4096));
}
GUEST_ROUTINE(0x17F840, AllocateContiguousMemory, guest::Stdcall);

void FreeContiguousMemory(uint32_t address) { d3d::FreeGuest(address); }
GUEST_ROUTINE(libs::kFreeContiguousMemoryAt, FreeContiguousMemory, guest::Stdcall);

uint32_t CreatePalette(uint32_t sizeCode) {
  // Two bits are kept: codes 0 to 3 give 256, 128, 64 and 32 entries of 4 bytes, and the code fits
  // the top two bits of the first header word.
  sizeCode &= 3;
  uint32_t entries = 256u >> sizeCode;
  uint32_t header = d3d::AllocateRecord(gpu::kPaletteHeaderSize);
  if (!header) return 0;
  uint32_t data = d3d::AllocateGuest(entries * 4, 4096);
  if (!data) {
    d3d::FreeGuest(header);
    return 0;
  }
  memory::Store32(header + 0, Common(ResourceType::kPalette) | sizeCode << 30);
  memory::Store32(header + 4, data);
  memory::Store32(header + 8, 0);
  return header;
}
GUEST_ROUTINE(0x17CD40, CreatePalette, guest::Stdcall);

uint32_t LockPalette(uint32_t palette, uint32_t flags) {
  return palette ? memory::Load32(palette + 4) : 0;
}
GUEST_ROUTINE(0x17CDA0, LockPalette, guest::Stdcall);

}  // namespace d3d8
