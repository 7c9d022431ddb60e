#include "host/gpu/resource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/testing/guest_test.h"

namespace gpu {
namespace {

using testing_guest::GuestTest;

TEST(SwizzleTest, MortonOrderInterleavesXThenY) {
  Swizzler s(4, 4);
  // x takes the even bits, y the odd ones.
  EXPECT_EQ(s.Offset(0, 0), 0u);
  EXPECT_EQ(s.Offset(1, 0), 1u);
  EXPECT_EQ(s.Offset(0, 1), 2u);
  EXPECT_EQ(s.Offset(1, 1), 3u);
  EXPECT_EQ(s.Offset(2, 0), 4u);
  EXPECT_EQ(s.Offset(3, 3), 15u);
  // A wide image: once y runs out of bits, the rest of x follows.
  Swizzler wide(8, 2);
  EXPECT_EQ(wide.Offset(1, 1), 3u);
  EXPECT_EQ(wide.Offset(2, 0), 4u);
  EXPECT_EQ(wide.Offset(4, 0), 8u);
  EXPECT_EQ(wide.Offset(7, 1), 15u);
  // A volume interleaves z as the third bit.
  Swizzler vol(2, 2, 2);
  EXPECT_EQ(vol.Offset(0, 0, 1), 4u);
}

TEST(SwizzleTest, UnswizzleUndoesSwizzle) {
  const uint32_t w = 16, h = 8;
  std::vector<uint8_t> rows(w * h * 2), swizzled(w * h * 2), back(w * h * 2);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7 + 3);
  Swizzle(rows, w * 2, swizzled, w, h, 1, 2);
  EXPECT_NE(rows, swizzled);
  Unswizzle(swizzled, back, w, h, 1, 2, w * 2);
  EXPECT_EQ(rows, back);
}

struct HeaderCase {
  uint32_t format, size;
  uint32_t code, width, height, depth, levels, pitch;
  bool cube, linear;
};

TEST(DecodeResourceHeaderTest, FieldsFromFormatAndSizeWords) {
  const uint32_t texture = 4u << 16 | 1;
  const HeaderCase cases[] = {
      // Swizzled A8R8G8B8, 256 x 64, 9 levels, 2D.
      {0x0000 | 6u << 8 | 2u << 4 | 9u << 16 | 8u << 20 | 6u << 24, 0, 6, 256, 64, 1, 9, 1024, false, false},
      // Linear A8R8G8B8 640 x 480, pitch 2560.
      {0x12u << 8 | 2u << 4, 639 | 479u << 12 | (2560u / 64 - 1) << 24, 0x12, 640, 480, 1, 1, 2560, false, true},
      // A cube map of P8, 32 x 32, 1 level (level count 0 reads as 1).
      {kFormatCubeMap | 0x0Bu << 8 | 2u << 4 | 5u << 20 | 5u << 24, 0, 0x0B, 32, 32, 1, 1, 32, true, false},
      // A volume texture 8 x 8 x 4.
      {0x06u << 8 | 3u << 4 | 1u << 16 | 3u << 20 | 3u << 24 | 2u << 28, 0, 6, 8, 8, 4, 1, 32, false, false},
  };
  for (const HeaderCase& c : cases) {
    ResourceHeader h{texture, 0x01230000, 0, c.format, c.size};
    auto d = DecodeResourceHeader(h);
    ASSERT_TRUE(d) << std::hex << c.format;
    EXPECT_EQ(d->data, 0x01230000u);
    EXPECT_EQ(d->format, c.code);
    EXPECT_EQ(d->width, c.width);
    EXPECT_EQ(d->height, c.height);
    EXPECT_EQ(d->depth, c.depth);
    EXPECT_EQ(d->levels, c.levels);
    EXPECT_EQ(d->pitch, c.pitch);
    EXPECT_EQ(d->cube, c.cube);
    EXPECT_EQ(d->linear, c.linear);
  }
  // A vertex buffer, or an unknown format, is no texture.
  EXPECT_FALSE(DecodeResourceHeader(ResourceHeader{1, 0x1000, 0, 6u << 8, 0}));
  EXPECT_FALSE(DecodeResourceHeader(ResourceHeader{texture, 0x1000, 0, 0x7Fu << 8, 0}));
  // Sizes beyond the console's limits (here 2^15 texels wide) are refused.
  EXPECT_FALSE(DecodeResourceHeader(ResourceHeader{texture, 0x1000, 0, 6u << 8 | 2u << 4 | 15u << 20, 0}));
}

TEST(DecodeResourceHeaderTest, EncodeRoundTrips) {
  HeaderWords w = EncodeTextureFormat(128, 32, 1, 3, kFmtDxt1, false);
  auto d = DecodeResourceHeader(ResourceHeader{4u << 16 | 1, 0x5000, 0, w.format, w.size});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width, 128u);
  EXPECT_EQ(d->height, 32u);
  EXPECT_EQ(d->levels, 3u);
  // DXT1: 8 bytes a 4x4 block; levels follow each other.
  EXPECT_EQ(LevelOf(*d, 0).size, 32u * 8 * 8);
  EXPECT_EQ(LevelOf(*d, 1).offset, 32u * 8 * 8);
  EXPECT_EQ(LevelOf(*d, 2).size, 8u * 2 * 8);
  w = EncodeTextureFormat(100, 50, 1, 1, kFmtLinR5G6B5, false);
  d = DecodeResourceHeader(ResourceHeader{5u << 16 | 1, 0x5000, 0, w.format, w.size});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width, 100u);
  EXPECT_EQ(d->height, 50u);
  EXPECT_EQ(d->pitch, 256u);  // 200 bytes, rounded to 64
}

TEST(DecodeResourceHeaderTest, CubeFacesAreAlignedTo128Bytes) {
  TextureDesc d;
  d.format = kFmtP8, d.width = 4, d.height = 4, d.levels = 2, d.cube = true;
  // 16 + 4 bytes of levels, then the next face at 128.
  EXPECT_EQ(FaceStride(d), 128u);
  EXPECT_EQ(TextureByteSize(d), 6u * 128);
}

TEST(ConvertTest, PixelFormatsToArgb) {
  struct Case {
    uint32_t code;
    std::vector<uint8_t> bytes;
    uint32_t argb;
  } cases[] = {
      {kFmtLinA8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0x11223344},
      {kFmtLinX8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0xFF223344},
      {kFmtLinR5G6B5, {0x00, 0xF8}, 0xFFFF0000},
      {kFmtLinA1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
      {kFmtLinA4R4G4B4, {0x21, 0x43}, 0x44332211},
      {kFmtLinL8, {0x80}, 0xFF808080},
      {kFmtLinA8, {0x80}, 0x80000000},
      {kFmtLinA8L8, {0x10, 0x20}, 0x20101010},
  };
  for (const Case& c : cases) {
    LevelLayout l;
    l.width = 1, l.height = 1, l.depth = 1, l.pitch = 64, l.size = 64;
    auto img = ConvertLevelBytes(FormatTable(c.code), c.bytes, l, {});
    ASSERT_EQ(img.pixels.size(), 1u);
    EXPECT_EQ(img.pixels[0], c.argb) << std::hex << c.code;
  }
}

TEST(ConvertTest, PalettizedSwizzledTextureThroughItsPalette) {
  // 4 x 2 P8, swizzled: texel (x, y) holds index x + 4y.
  std::vector<uint8_t> rows(8), swz(8);
  for (int i = 0; i < 8; ++i) rows[i] = uint8_t(i);
  Swizzle(rows, 4, swz, 4, 2, 1, 1);
  std::vector<uint32_t> palette(256, 0);
  for (int i = 0; i < 8; ++i) palette[i] = 0xFF000000u | uint32_t(i) * 0x10;
  LevelLayout l;
  l.width = 4, l.height = 2, l.depth = 1, l.pitch = 4, l.size = 8;
  auto img = ConvertLevelBytes(FormatTable(kFmtP8), swz, l, palette);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(img.pixels[i], 0xFF000000u | uint32_t(i) * 0x10);
  // Without a palette the texels read as transparent black.
  img = ConvertLevelBytes(FormatTable(kFmtP8), swz, l, {});
  EXPECT_EQ(img.pixels[5], 0u);
}

TEST(ConvertTest, Dxt1BlockColoursAndTransparency) {
  // c0 = pure red (0xF800), c1 = pure blue (0x001F); c0 > c1: four opaque colours.
  uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
  LevelLayout l;
  l.width = 4, l.height = 4, l.depth = 1, l.pitch = 8, l.size = 8;
  auto img = ConvertLevelBytes(FormatTable(kFmtDxt1), block, l, {});
  EXPECT_EQ(img.pixels[0], 0xFFFF0000u);  // index 0
  EXPECT_EQ(img.pixels[1], 0xFF0000FFu);  // index 1
  EXPECT_EQ(img.pixels[2], 0xFFAA0055u);  // 2/3 red + 1/3 blue
  // c0 <= c1: index 3 is transparent.
  uint8_t block2[8] = {0x1F, 0x00, 0x00, 0xF8, 0b11000000, 0, 0, 0};
  img = ConvertLevelBytes(FormatTable(kFmtDxt1), block2, l, {});
  EXPECT_EQ(img.pixels[3], 0u);
}

class ConvertGuestTest : public GuestTest {};

TEST_F(ConvertGuestTest, ReadsTheFaceAndLevelFromGuestMemory) {
  uint32_t data = Alloc(1024);
  TextureDesc d;
  d.data = data, d.format = kFmtA8R8G8B8, d.width = 2, d.height = 2, d.levels = 2, d.cube = true;
  // Face 1, level 1 (1 x 1) lies at FaceStride + 16.
  memory::Store32(data + FaceStride(d) + 16, 0x12345678);
  auto img = ConvertToArgb(d, 1, 1, {});
  ASSERT_EQ(img.pixels.size(), 1u);
  EXPECT_EQ(img.pixels[0], 0x12345678u);
  // A texture that would run past the address space converts to nothing.
  d.data = 0xFFFFFFF8;
  EXPECT_TRUE(ConvertToArgb(d, 0, 0, {}).pixels.empty());
}

}  // namespace
}  // namespace gpu
