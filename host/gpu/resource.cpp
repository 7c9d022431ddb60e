/*
 * Turns texture headers in guest memory into descriptors, works out where each mip level and cube
 * face lies, and converts texels to 32-bit ARGB. ConvertToArgb takes a decoded descriptor, finds
 * the level with LevelOf and FaceStride, maps its bytes and passes them to ConvertLevelBytes,
 * which expands compressed blocks or reads single texels after undoing the swizzled order.
 * EncodeTextureFormat goes the other way and packs sizes into header words. A constant format
 * table steers all of this, and the only shared data is that table, so the functions keep no state
 * between calls.
 */
#include "host/gpu/resource.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/runtime/memory.h"

namespace gpu {
namespace {

// Has to be a power of two, since FaceStride rounds with a bit mask.
constexpr uint32_t kCubeFaceAlignment = 128;

// A compressed format is marked neither swizzled nor linear, so tests of those two flags pass it
// by and it is handled as blocks.
constexpr FormatInfo Entry(uint32_t code, PixelKind kind, uint8_t bits, bool swizzled,
                           bool depth = false, bool compressed = false) {
  FormatInfo f;
  f.code = code;
  f.kind = kind;
  f.bits = bits;
  f.swizzled = swizzled && !compressed;
  f.linear = !swizzled && !compressed;
  f.depth = depth;
  f.compressed = compressed;
  return f;
}

// Codes without an entry keep the default FormatInfo apart from their code; DecodeResourceHeader
// turns away those whose kind is kUnknown.
constexpr std::array<FormatInfo, 256> BuildTable() {
  std::array<FormatInfo, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) t[i].code = i;
  using K = PixelKind;
  t[kFmtL8] = Entry(kFmtL8, K::kL8, 8, true);
  t[kFmtAL8] = Entry(kFmtAL8, K::kAL8, 8, true);
  t[kFmtA1R5G5B5] = Entry(kFmtA1R5G5B5, K::kA1R5G5B5, 16, true);
  t[kFmtX1R5G5B5] = Entry(kFmtX1R5G5B5, K::kX1R5G5B5, 16, true);
  t[kFmtA4R4G4B4] = Entry(kFmtA4R4G4B4, K::kA4R4G4B4, 16, true);
  t[kFmtR5G6B5] = Entry(kFmtR5G6B5, K::kR5G6B5, 16, true);
  t[kFmtA8R8G8B8] = Entry(kFmtA8R8G8B8, K::kA8R8G8B8, 32, true);
  t[kFmtX8R8G8B8] = Entry(kFmtX8R8G8B8, K::kX8R8G8B8, 32, true);
  t[kFmtP8] = Entry(kFmtP8, K::kP8, 8, true);
  // Bits are per texel on average: a DXT1 block keeps 16 texels in 8 bytes. Level sizes are
  // computed from whole blocks, not from this number.
  t[kFmtDxt1] = Entry(kFmtDxt1, K::kDxt1, 4, false, false, true);
  t[kFmtDxt3] = Entry(kFmtDxt3, K::kDxt3, 8, false, false, true);
  t[kFmtDxt5] = Entry(kFmtDxt5, K::kDxt5, 8, false, false, true);
  // Linear formats share the pixel kind of their swizzled partners, because only the order of
  // texels differs and Pixel can serve both.
  t[kFmtLinA1R5G5B5] = Entry(kFmtLinA1R5G5B5, K::kA1R5G5B5, 16, false);
  t[kFmtLinR5G6B5] = Entry(kFmtLinR5G6B5, K::kR5G6B5, 16, false);
  t[kFmtLinA8R8G8B8] = Entry(kFmtLinA8R8G8B8, K::kA8R8G8B8, 32, false);
  t[kFmtLinL8] = Entry(kFmtLinL8, K::kL8, 8, false);
  t[kFmtA8] = Entry(kFmtA8, K::kA8, 8, true);
  t[kFmtA8L8] = Entry(kFmtA8L8, K::kA8L8, 16, true);
  t[kFmtLinAL8] = Entry(kFmtLinAL8, K::kAL8, 8, false);
  t[kFmtLinX1R5G5B5] = Entry(kFmtLinX1R5G5B5, K::kX1R5G5B5, 16, false);
  t[kFmtLinA4R4G4B4] = Entry(kFmtLinA4R4G4B4, K::kA4R4G4B4, 16, false);
  t[kFmtLinX8R8G8B8] = Entry(kFmtLinX8R8G8B8, K::kX8R8G8B8, 32, false);
  t[kFmtLinA8] = Entry(kFmtLinA8, K::kA8, 8, false);
  t[kFmtLinA8L8] = Entry(kFmtLinA8L8, K::kA8L8, 16, false);
  t[kFmtV8U8] = Entry(kFmtV8U8, K::kV8U8, 16, true);
  t[kFmtLinV8U8] = Entry(kFmtLinV8U8, K::kV8U8, 16, false);
  t[kFmtD24S8] = Entry(kFmtD24S8, K::kDepth24, 32, true, true);
  t[kFmtF24S8] = Entry(kFmtF24S8, K::kDepth24, 32, true, true);
  t[kFmtD16] = Entry(kFmtD16, K::kDepth16, 16, true, true);
  t[kFmtF16] = Entry(kFmtF16, K::kDepth16, 16, true, true);
  t[kFmtLinD24S8] = Entry(kFmtLinD24S8, K::kDepth24, 32, false, true);
  t[kFmtLinF24S8] = Entry(kFmtLinF24S8, K::kDepth24, 32, false, true);
  t[kFmtLinD16] = Entry(kFmtLinD16, K::kDepth16, 16, false, true);
  t[kFmtLinF16] = Entry(kFmtLinF16, K::kDepth16, 16, false, true);
  return t;
}

constexpr std::array<FormatInfo, 256> kFormats = BuildTable();

// Rounds down for sizes that are not powers of two, so 640 gives 9; both 0 and 1 give 0.
uint32_t Log2Floor(uint32_t v) {
  uint32_t r = 0;
  while (v > 1) v >>= 1, ++r;
  return r;
}

// These repeat the top bits in the low ones so that full scale stays full: 31 becomes 248 | 7 =
// 255, where a plain shift would stop at 248. Times 17 does the same for four bits, 15 * 17 = 255.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
uint32_t Expand4(uint32_t v) { return v * 17; }
// Components are not masked, so each must be at most 255 or it spills into its neighbour.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// Works through the kinds by texel size, bytes first, then 16 and 32 bits, so it never reads past
// a short texel at the end of a buffer.
uint32_t Pixel(PixelKind kind, const uint8_t* p, std::span<const uint32_t> palette) {
  uint32_t v16 = 0, v32 = 0;
  switch (kind) {
    case PixelKind::kL8: return Argb(255, p[0], p[0], p[0]);
    case PixelKind::kAL8: return Argb(p[0], p[0], p[0], p[0]);
    case PixelKind::kA8: return Argb(p[0], 0, 0, 0);
    // An index beyond the palette, or any index with an empty one, gives transparent black.
    case PixelKind::kP8: return p[0] < palette.size() ? palette[p[0]] : 0;
    case PixelKind::kA8L8: return Argb(p[1], p[0], p[0], p[0]);
    case PixelKind::kV8U8: return Argb(255, p[0], p[1], 0);
    default: break;
  }
  // Fills the low half of a zeroed word, so shifts such as v16 >> 12 need no mask. This relies on
  // a little-endian host.
  std::memcpy(&v16, p, 2);
  switch (kind) {
    case PixelKind::kA1R5G5B5:
      return Argb((v16 & 0x8000) ? 255 : 0, Expand5((v16 >> 10) & 31), Expand5((v16 >> 5) & 31),
                  Expand5(v16 & 31));
    case PixelKind::kX1R5G5B5:
      return Argb(255, Expand5((v16 >> 10) & 31), Expand5((v16 >> 5) & 31), Expand5(v16 & 31));
    case PixelKind::kA4R4G4B4:
      return Argb(Expand4(v16 >> 12), Expand4((v16 >> 8) & 15), Expand4((v16 >> 4) & 15),
                  Expand4(v16 & 15));
    case PixelKind::kR5G6B5:
      return Argb(255, Expand5(v16 >> 11), Expand6((v16 >> 5) & 63), Expand5(v16 & 31));
    case PixelKind::kDepth16: {
      // Depth is shown as grey from its top 8 bits, so 0xC000 becomes 192; finer differences are
      // lost.
      uint32_t g = v16 >> 8;
      return Argb(255, g, g, g);
    }
    default: break;
  }
  std::memcpy(&v32, p, 4);
  switch (kind) {
    case PixelKind::kA8R8G8B8: return v32;
    case PixelKind::kX8R8G8B8: return v32 | 0xFF000000u;
    case PixelKind::kDepth24: {
      uint32_t g = v32 >> 24;
      return Argb(255, g, g, g);
    }
    default: return 0;
  }
}

// Colour endpoints and the four-colour table of one compressed block.
void DecodeColorBlock(const uint8_t* block, bool oneBitAlpha, uint32_t out[16]) {
  uint16_t c0, c1;
  std::memcpy(&c0, block, 2);
  std::memcpy(&c1, block + 2, 2);
  uint32_t r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
  r[0] = Expand5(c0 >> 11), g[0] = Expand6((c0 >> 5) & 63), b[0] = Expand5(c0 & 31);
  r[1] = Expand5(c1 >> 11), g[1] = Expand6((c1 >> 5) & 63), b[1] = Expand5(c1 & 31);
  // The order of the endpoints picks the mode in DXT1. DXT3 and DXT5 keep alpha elsewhere and pass
  // false, which gives them four colours whatever the order.
  if (c0 > c1 || !oneBitAlpha) {
    // Two colours at thirds between the endpoints: reds of 255 and 0 give 170 and 85.
    r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
    r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
  } else {
    // Three-colour mode: the midpoint, and index 3 as transparent black.
    r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
    r[3] = g[3] = b[3] = 0, a[3] = 0;
  }
  uint32_t bits;
  std::memcpy(&bits, block + 4, 4);
  for (int i = 0; i < 16; ++i) {
    // Two bits per texel, row by row from the lowest bits, so texel 5 uses bits 10 and 11.
    uint32_t k = (bits >> (2 * i)) & 3;
    out[i] = Argb(a[k], r[k], g[k], b[k]);
  }
}

void DecodeBlock(PixelKind kind, const uint8_t* block, uint32_t out[16]) {
  if (kind == PixelKind::kDxt1) {
    DecodeColorBlock(block, true, out);
    return;
  }
  // DXT3 and DXT5 blocks are 16 bytes, with alpha in the first eight and colour in the last eight.
  DecodeColorBlock(block + 8, false, out);
  uint32_t alpha[16];
  if (kind == PixelKind::kDxt3) {
    // Four bits per texel, low half of the byte first: texel 5 is the high half of byte 2.
    for (int i = 0; i < 16; ++i) alpha[i] = Expand4((block[i / 2] >> (4 * (i & 1))) & 15);
  } else {
    uint32_t a[8] = {block[0], block[1]};
    if (a[0] > a[1]) {
      // Six steps between the endpoints: 70 and 0 give 60, 50, 40, 30, 20 and 10.
      for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
      // Only four steps here, since the last two entries are fixed at 0 and 255: endpoints 0 and
      // 50 give 10, 20, 30 and 40.
      for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
      a[6] = 0, a[7] = 255;
    }
    uint64_t bits = 0;
    // Sixteen 3-bit indexes fill these 48 bits, the first texel lowest.
    std::memcpy(&bits, block + 2, 6);
    for (int i = 0; i < 16; ++i) alpha[i] = a[(bits >> (3 * i)) & 7];
  }
  for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | alpha[i] << 24;
}

}  // namespace

// The mask keeps every code inside the 256 entries, so 0x105 reads entry 5.
const FormatInfo& FormatTable(uint32_t code) { return kFormats[code & 0xFF]; }

// Null addresses and memory that cannot be copied yield no descriptor. Working on a private copy
// means the fields cannot change while they are decoded.
std::optional<TextureDesc> DecodeResourceHeader(uint32_t header) {
  if (header == 0) return std::nullopt;
  ResourceHeader h{};
  if (!memory::CopyFromGuest(&h, header, sizeof h)) return std::nullopt;
  return DecodeResourceHeader(h);
}

// Linear formats take their size from the size word, the others from powers of two in the format
// word. Callers must handle nullopt, which covers other resource types and unknown formats as well
// as oversized textures.
std::optional<TextureDesc> DecodeResourceHeader(const ResourceHeader& h) {
  ResourceType type = TypeOf(h.common);
  if (type != ResourceType::kTexture && type != ResourceType::kSurface) return std::nullopt;
  TextureDesc d;
  d.data = h.data;
  d.format = (h.format >> 8) & 0xFF;
  const FormatInfo& info = FormatTable(d.format);
  if (info.kind == PixelKind::kUnknown) return std::nullopt;
  d.cube = (h.format & kFormatCubeMap) != 0;
  // A level count of zero is read as one; FaceStride and TextureByteSize subtract one from it and
  // would wrap otherwise.
  d.levels = std::max(1u, (h.format >> 16) & 15);
  uint32_t dims = (h.format >> 4) & 15;
  if (info.linear) {
    d.linear = true;
    // Width and height are stored less one, the pitch in units of 64 bytes less one: fields 639,
    // 479 and 39 mean 640 by 480 with 2560 bytes a row.
    d.width = (h.size & 0xFFF) + 1;
    d.height = ((h.size >> 12) & 0xFFF) + 1;
    d.pitch = ((h.size >> 24) + 1) * 64;
    d.levels = 1;
  } else {
    // The console's textures are at most 4096 texels wide and high and 512 deep; a header
    // that claims more is not ours to believe.
    if (((h.format >> 20) & 15) > 12 || ((h.format >> 24) & 15) > 12 || (dims == 3 && ((h.format >> 28) & 15) > 9))
      return std::nullopt;
    d.width = 1u << ((h.format >> 20) & 15);
    d.height = 1u << ((h.format >> 24) & 15);
    d.depth = dims == 3 ? 1u << ((h.format >> 28) & 15) : 1;
    // Has to come last, because LevelOf works from the format and the dimensions set above. For
    // compressed formats this is the length of a row of blocks.
    d.pitch = LevelOf(d, 0).pitch;
  }
  return d;
}

// Produces words that DecodeResourceHeader can read back. Swizzled and compressed sizes must be
// powers of two to survive the trip, since a width of 100 is stored as 64; linear sizes are kept
// exactly, up to 4096.
HeaderWords EncodeTextureFormat(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                uint32_t code, bool cube, uint32_t pitch) {
  const FormatInfo& info = FormatTable(code);
  uint32_t dims = depth > 1 ? 3 : 2;
  uint32_t format = 1u /* DMA context A */ | (cube ? kFormatCubeMap : 0) | dims << 4 |
                    (code & 0xFF) << 8;
  HeaderWords w{};
  if (info.linear) {
    // Zero asks for the smallest pitch that is a multiple of 64: 100 texels of 16 bits are 200
    // bytes, rounded up to 256 and stored as 3.
    if (pitch == 0) pitch = (width * info.bits / 8 + 63) & ~63u;
    format |= 1u << 16;
    w.size = ((width - 1) & 0xFFF) | ((height - 1) & 0xFFF) << 12 | ((pitch / 64 - 1) & 0xFF) << 24;
  } else {
    format |= (std::clamp(levels, 1u, 15u)) << 16 | Log2Floor(width) << 20 |
              Log2Floor(height) << 24 | (depth > 1 ? Log2Floor(depth) << 28 : 0);
    w.size = 0;
  }
  w.format = format;
  return w;
}

// Finds a level by adding up the sizes of those before it, as they are packed with no gaps. For an
// 8 by 8 DXT1 texture the levels take 32, 8 and 8 bytes, so level 2 starts at 40. A linear texture
// has one level and ignores the argument. The level must stay below 32 because the dimensions are
// shifted by it.
LevelLayout LevelOf(const TextureDesc& desc, uint32_t level) {
  const FormatInfo& info = FormatTable(desc.format);
  LevelLayout l;
  if (desc.linear) {
    l.width = desc.width, l.height = desc.height, l.depth = 1;
    l.pitch = desc.pitch;
    l.size = desc.pitch * desc.height;
    return l;
  }
  uint32_t offset = 0;
  for (uint32_t i = 0;; ++i) {
    uint32_t w = std::max(1u, desc.width >> i), h = std::max(1u, desc.height >> i);
    uint32_t d = std::max(1u, desc.depth >> i);
    uint32_t pitch, size;
    if (info.compressed) {
      uint32_t blockBytes = info.kind == PixelKind::kDxt1 ? 8 : 16;
      // Even a 1 by 1 level occupies a full 4 by 4 block.
      pitch = std::max(1u, (w + 3) / 4) * blockBytes;
      size = pitch * std::max(1u, (h + 3) / 4) * d;
    } else {
      pitch = w * info.bits / 8;
      size = pitch * h * d;
    }
    if (i == level) {
      l.offset = offset, l.size = size, l.pitch = pitch;
      l.width = w, l.height = h, l.depth = d;
      return l;
    }
    offset += size;
  }
}

// The distance between cube faces is the whole mip chain rounded up to 128 bytes, so a chain of 48
// bytes still moves the next face by 128.
uint32_t FaceStride(const TextureDesc& desc) {
  if (desc.linear) return desc.pitch * desc.height;
  LevelLayout last = LevelOf(desc, desc.levels - 1);
  uint32_t bytes = last.offset + last.size;
  return (bytes + kCubeFaceAlignment - 1) & ~(kCubeFaceAlignment - 1);
}

uint32_t TextureByteSize(const TextureDesc& desc) {
  if (desc.cube) return FaceStride(desc) * 6;
  if (desc.linear) return desc.pitch * desc.height;
  LevelLayout last = LevelOf(desc, desc.levels - 1);
  return last.offset + last.size;
}

// Deals out offset bits to x, y and z in turn from the lowest, and a dimension drops out once its
// size is covered. For 8 by 2 by 1, x gets bits 0, 2 and 3 (mask 13) and y gets bit 1 (mask 2).
Swizzler::Swizzler(uint32_t width, uint32_t height, uint32_t depth) {
  uint32_t bit = 1;
  for (uint32_t x = 1, y = 1, z = 1; x < width || y < height || z < depth; x <<= 1, y <<= 1, z <<= 1) {
    if (x < width) maskX_ |= bit, bit <<= 1;
    if (y < height) maskY_ |= bit, bit <<= 1;
    if (z < depth) maskZ_ |= bit, bit <<= 1;
  }
}

// Places the bits of v, lowest first, on the set bits of the mask: 5 with mask 13 gives 1 + 8 = 9.
// Bits of v beyond the mask are dropped.
uint32_t Swizzler::Spread(uint32_t v, uint32_t mask) {
  uint32_t out = 0;
  for (uint32_t m = mask; m != 0 && v != 0; m &= m - 1, v >>= 1)
    if (v & 1) out |= m & ~(m - 1);
  return out;
}

// The source is tightly packed in swizzled order; the destination has rows of destPitch bytes and
// slices of height rows.
void Unswizzle(std::span<const uint8_t> source, std::span<uint8_t> dest, uint32_t width,
               uint32_t height, uint32_t depth, uint32_t bytesPerTexel, uint32_t destPitch) {
  Swizzler s(width, height, depth);
  for (uint32_t z = 0; z < depth; ++z)
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        size_t from = size_t(s.Offset(x, y, z)) * bytesPerTexel;
        size_t to = (size_t(z) * height + y) * destPitch + size_t(x) * bytesPerTexel;
        // A texel outside either buffer is skipped, so a short source leaves that part of the
        // destination as it was.
        if (from + bytesPerTexel > source.size() || to + bytesPerTexel > dest.size()) continue;
        std::memcpy(&dest[to], &source[from], bytesPerTexel);
      }
}

// The inverse of Unswizzle, using the same offsets with the pitch on the source side.
void Swizzle(std::span<const uint8_t> source, uint32_t sourcePitch, std::span<uint8_t> dest,
             uint32_t width, uint32_t height, uint32_t depth, uint32_t bytesPerTexel) {
  Swizzler s(width, height, depth);
  for (uint32_t z = 0; z < depth; ++z)
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        size_t to = size_t(s.Offset(x, y, z)) * bytesPerTexel;
        size_t from = (size_t(z) * height + y) * sourcePitch + size_t(x) * bytesPerTexel;
        if (from + bytesPerTexel > source.size() || to + bytesPerTexel > dest.size()) continue;
        std::memcpy(&dest[to], &source[from], bytesPerTexel);
      }
}

ArgbImage ConvertLevelBytes(const FormatInfo& info, std::span<const uint8_t> bytes,
                            const LevelLayout& l, std::span<const uint32_t> palette) {
  ArgbImage img;
  img.width = l.width, img.height = l.height, img.depth = l.depth;
  // Starts as transparent black, which is what texels keep when the input is too short to reach
  // them.
  img.pixels.assign(size_t(l.width) * l.height * l.depth, 0);
  if (info.compressed) {
    uint32_t blockBytes = info.kind == PixelKind::kDxt1 ? 8 : 16;
    uint32_t bw = std::max(1u, (l.width + 3) / 4), bh = std::max(1u, (l.height + 3) / 4);
    uint32_t texels[16];
    for (uint32_t by = 0; by < bh; ++by)
      for (uint32_t bx = 0; bx < bw; ++bx) {
        size_t at = (size_t(by) * bw + bx) * blockBytes;
        if (at + blockBytes > bytes.size()) continue;
        DecodeBlock(info.kind, &bytes[at], texels);
        for (uint32_t i = 0; i < 16; ++i) {
          uint32_t x = bx * 4 + (i & 3), y = by * 4 + i / 4;
          // Blocks can stick out past the level, so a 2 by 2 level uses only four of its block's
          // 16 texels.
          if (x < l.width && y < l.height) img.pixels[size_t(y) * l.width + x] = texels[i];
        }
      }
    return img;
  }
  uint32_t bpp = info.bits / 8;
  std::vector<uint8_t> rows;
  std::span<const uint8_t> linear = bytes;
  uint32_t pitch = l.pitch;
  if (info.swizzled) {
    // The reordered rows are tight, so the pitch changes along with the buffer; the level's own
    // pitch applies only to linear data.
    pitch = l.width * bpp;
    rows.assign(size_t(pitch) * l.height * l.depth, 0);
    Unswizzle(bytes, rows, l.width, l.height, l.depth, bpp, pitch);
    linear = rows;
  }
  for (uint32_t z = 0; z < l.depth; ++z)
    for (uint32_t y = 0; y < l.height; ++y)
      for (uint32_t x = 0; x < l.width; ++x) {
        size_t at = (size_t(z) * l.height + y) * pitch + size_t(x) * bpp;
        if (at + bpp > linear.size()) continue;
        img.pixels[(size_t(z) * l.height + y) * l.width + x] = Pixel(info.kind, &linear[at], palette);
      }
  return img;
}

ArgbImage ConvertToArgb(const TextureDesc& desc, uint32_t face, uint32_t level,
                        std::span<const uint32_t> palette) {
  const FormatInfo& info = FormatTable(desc.format);
  LevelLayout l = LevelOf(desc, level);
  // Added in 64 bits so that an address past the 4 GiB guest range is caught below instead of
  // wrapping to a low one.
  uint64_t at = uint64_t(desc.data) + uint64_t(face) * FaceStride(desc) + l.offset;
  ArgbImage empty;
  if (at > 0xFFFFFFFFull) return empty;
  auto span = memory::HostSpan(uint32_t(at), l.size);
  // Failure shows as an image with no pixels, so callers should check for that before use.
  if (!span) return empty;
  return ConvertLevelBytes(info, *span, l, palette);
}

}  // namespace gpu
