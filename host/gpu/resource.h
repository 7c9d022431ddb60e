#pragma once
// Guest resources as the console's Direct3D 8 library lays them out in guest memory, and
// the surface and texture formats behind them.
//
// Every resource starts with a header that the title may build itself (palette pools, movie
// planes), so the layout is a contract with the title's data:
//   +0  common: reference count in bits 0..15, type in bits 16..18, flags above;
//   +4  data: guest address of the resource's memory;
//   +8  lock: lock state (unused here);
// textures and surfaces add
//   +12 format: DMA context bits 0..1, cube map bit 2, dimensionality bits 4..7, format code
//       bits 8..15, level count bits 16..19, log2 width 20..23, log2 height 24..27, log2
//       depth 28..31 (the three sizes for swizzled layouts);
//   +16 size: linear layouts only: width - 1 in bits 0..11, height - 1 in 12..23, pitch / 64
//       - 1 in 24..31;
// and a surface that is a level of a texture names its parent at +20.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gpu {

// Types in bits 16..18 of the common word.
enum class ResourceType : uint32_t {
  kVertexBuffer = 0,
  kIndexBuffer = 1,
  kPushBuffer = 2,
  kPalette = 3,
  kTexture = 4,
  kSurface = 5,
  kFixup = 6,
};

inline constexpr uint32_t kCommonRefMask = 0xFFFF;
inline constexpr uint32_t kCommonTypeShift = 16;
inline constexpr uint32_t kCommonTypeMask = 0x7u << kCommonTypeShift;
// Set on headers our Direct3D layer allocated: the last release gives the header and its
// memory back. Headers the title built itself never carry it.
inline constexpr uint32_t kCommonLibraryOwned = 1u << 23;
// Set on the device's own surfaces (back buffers, depth): never freed.
inline constexpr uint32_t kCommonDeviceOwned = 1u << 22;

inline constexpr uint32_t kFormatCubeMap = 1u << 2;

struct ResourceHeader {
  uint32_t common;
  uint32_t data;
  uint32_t lock;
  uint32_t format;
  uint32_t size;
};
static_assert(sizeof(ResourceHeader) == 20);
static_assert(offsetof(ResourceHeader, format) == 12);

// A surface header: a resource header and the texture it is a level of (0 for a stand-alone
// surface).
struct SurfaceHeader {
  ResourceHeader header;
  uint32_t parent;
};
static_assert(sizeof(SurfaceHeader) == 24);

inline constexpr uint32_t kPaletteHeaderSize = 12;
inline constexpr uint32_t kBufferHeaderSize = 12;

inline ResourceType TypeOf(uint32_t common) {
  return ResourceType((common & kCommonTypeMask) >> kCommonTypeShift);
}

// Format codes (bits 8..15 of the format word) that the emulation knows.
enum FormatCode : uint32_t {
  kFmtL8 = 0x00,
  kFmtAL8 = 0x01,
  kFmtA1R5G5B5 = 0x02,
  kFmtX1R5G5B5 = 0x03,
  kFmtA4R4G4B4 = 0x04,
  kFmtR5G6B5 = 0x05,
  kFmtA8R8G8B8 = 0x06,
  kFmtX8R8G8B8 = 0x07,
  kFmtP8 = 0x0B,
  kFmtDxt1 = 0x0C,
  kFmtDxt3 = 0x0E,
  kFmtDxt5 = 0x0F,
  kFmtLinA1R5G5B5 = 0x10,
  kFmtLinR5G6B5 = 0x11,
  kFmtLinA8R8G8B8 = 0x12,
  kFmtLinL8 = 0x13,
  kFmtA8 = 0x19,
  kFmtA8L8 = 0x1A,
  kFmtLinAL8 = 0x1B,
  kFmtLinX1R5G5B5 = 0x1C,
  kFmtLinA4R4G4B4 = 0x1D,
  kFmtLinX8R8G8B8 = 0x1E,
  kFmtLinA8 = 0x1F,
  kFmtLinA8L8 = 0x20,
  kFmtV8U8 = 0x28,
  kFmtD24S8 = 0x2A,
  kFmtF24S8 = 0x2B,
  kFmtD16 = 0x2C,
  kFmtF16 = 0x2D,
  kFmtLinD24S8 = 0x2E,
  kFmtLinF24S8 = 0x2F,
  kFmtLinD16 = 0x30,
  kFmtLinF16 = 0x31,
  kFmtLinV8U8 = 0x17,
};

// How pixels of one format code are stored.
enum class PixelKind : uint8_t {
  kUnknown,
  kL8, kAL8, kA8, kA8L8, kP8,
  kA1R5G5B5, kX1R5G5B5, kA4R4G4B4, kR5G6B5,
  kA8R8G8B8, kX8R8G8B8, kV8U8,
  kDxt1, kDxt3, kDxt5,
  kDepth24, kDepth16,
};

struct FormatInfo {
  uint32_t code = 0;
  PixelKind kind = PixelKind::kUnknown;
  uint8_t bits = 0;       // bits per pixel (4 and 8 for the compressed formats per texel)
  bool swizzled = false;  // Morton order (the compressed formats are block-linear)
  bool linear = false;    // pitch-linear layout, size from the size word
  bool depth = false;
  bool compressed = false;
};

// The entry of a format code; kind kUnknown for codes the emulation does not know.
const FormatInfo& FormatTable(uint32_t code);

// What a texture or surface header describes.
struct TextureDesc {
  uint32_t data = 0;    // guest address of level 0 of face 0
  uint32_t format = 0;  // format code
  uint32_t width = 0, height = 0;
  uint32_t depth = 1;   // 1 unless a volume texture
  uint32_t levels = 1;  // at least 1
  uint32_t pitch = 0;   // bytes per row of level 0 (per block row for compressed formats)
  bool cube = false;
  bool linear = false;
};

// Fills the description from the header at a guest address. Empty for a header that is
// not a texture or surface, or whose format is unknown.
std::optional<TextureDesc> DecodeResourceHeader(uint32_t header);
std::optional<TextureDesc> DecodeResourceHeader(const ResourceHeader& header);

// Builds the format and size words of a texture or surface header (the title's
// SetTextureHeader and our own resource creation share this).
struct HeaderWords {
  uint32_t format;
  uint32_t size;
};
HeaderWords EncodeTextureFormat(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                uint32_t code, bool cube, uint32_t pitch = 0);

// Layout of one level of a texture: byte offset from the face's start, size, row pitch.
struct LevelLayout {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t pitch = 0;
  uint32_t width = 0, height = 0, depth = 0;
};
LevelLayout LevelOf(const TextureDesc& desc, uint32_t level);
// Bytes from one cube face to the next (all levels, aligned to 128 bytes).
uint32_t FaceStride(const TextureDesc& desc);
// Bytes of guest memory the whole texture covers.
uint32_t TextureByteSize(const TextureDesc& desc);

// Morton-order swizzling of a texel block (width, height and depth powers of two).
// Swizzled offset, in texels, of (x, y, z).
class Swizzler {
 public:
  Swizzler(uint32_t width, uint32_t height, uint32_t depth = 1);
  uint32_t Offset(uint32_t x, uint32_t y, uint32_t z = 0) const {
    return Spread(x, maskX_) | Spread(y, maskY_) | Spread(z, maskZ_);
  }

 private:
  static uint32_t Spread(uint32_t v, uint32_t mask);
  uint32_t maskX_ = 0, maskY_ = 0, maskZ_ = 0;
};

// Reorders a swizzled image of bytesPerTexel-sized texels into rows (and back).
void Unswizzle(std::span<const uint8_t> source, std::span<uint8_t> dest, uint32_t width,
               uint32_t height, uint32_t depth, uint32_t bytesPerTexel, uint32_t destPitch);
void Swizzle(std::span<const uint8_t> source, uint32_t sourcePitch, std::span<uint8_t> dest,
             uint32_t width, uint32_t height, uint32_t depth, uint32_t bytesPerTexel);

// Converts one level of one face to 32-bit 0xAARRGGBB pixels (rows of width, slices of
// height rows). palette holds 256 0xAARRGGBB entries for format 11 (missing entries read as
// 0). Guest bytes are read through a bounded copy; a range past the address space gives
// an empty result.
struct ArgbImage {
  uint32_t width = 0, height = 0, depth = 1;
  std::vector<uint32_t> pixels;
  uint32_t pitch() const { return width * 4; }
};
ArgbImage ConvertToArgb(const TextureDesc& desc, uint32_t face, uint32_t level,
                        std::span<const uint32_t> palette);
// The same from bytes already copied out of guest memory (the level's own bytes).
ArgbImage ConvertLevelBytes(const FormatInfo& info, std::span<const uint8_t> bytes,
                            const LevelLayout& layout, std::span<const uint32_t> palette);

}  // namespace gpu
