/*
 * Changes the inputs of the texture key one at a time and expects a new key after each, then
 * checks that the upload conversion shows the extension all faces and levels. A stub extension
 * supplies the salt, records what it is shown and overwrites a pixel, so the tests can see its
 * edits in the returned images. The fixture clears the change counts after each test, since they
 * are shared by the whole process.
 */
#include "host/gpu/texture_cache.h"

#include <gtest/gtest.h>

#include "host/testing/guest_test.h"

namespace gpu {
namespace {

class SaltedExtension : public Extension {
 public:
  uint64_t salt = 0;
  std::vector<std::pair<uint32_t, uint32_t>> seen;  // face, level
  uint64_t TextureKeySalt(const TextureDesc&) override { return salt; }
  void TextureUploaded(const TextureUpload& u) override {
    seen.emplace_back(u.face, u.level);
    u.pixels[0] = 0xFEEDF00D;  // the extension may patch the pixels
    EXPECT_EQ(u.pitch, u.width * 4);
  }
};

class TextureCacheTest : public testing_guest::GuestTest {
 protected:
  void TearDown() override {
    ResetTextureChangeCounts();
    GuestTest::TearDown();
  }
};

TEST_F(TextureCacheTest, KeyFollowsBytesChangeCountPaletteAndSalt) {
  TextureDesc d;
  d.data = Alloc(64), d.format = kFmtP8, d.width = 8, d.height = 8;
  std::vector<uint32_t> palette(256, 0x11);
  SaltedExtension ext;
  uint64_t k0 = TextureKey(d, palette, &ext);
  EXPECT_EQ(TextureKey(d, palette, &ext), k0);
  memory::Store8(d.data + 5, 1);
  uint64_t k1 = TextureKey(d, palette, &ext);
  EXPECT_NE(k1, k0);
  NoteTextureChange(d.data);
  EXPECT_EQ(TextureChangeCount(d.data), 1u);
  // A count belongs to the exact data address: four bytes on, still inside the texture, it is
  // zero.
  EXPECT_EQ(TextureChangeCount(d.data + 4), 0u);
  uint64_t k2 = TextureKey(d, palette, &ext);
  EXPECT_NE(k2, k1);
  palette[3] = 0x22;
  uint64_t k3 = TextureKey(d, palette, &ext);
  EXPECT_NE(k3, k2);
  ext.salt = 0x1234;
  // The salt is XORed in, so a null extension gives the same key as a salt of zero.
  EXPECT_EQ(TextureKey(d, palette, &ext), k3 ^ 0x1234);
  EXPECT_EQ(TextureKey(d, palette, nullptr), k3);
}

TEST_F(TextureCacheTest, EveryFaceAndLevelPassesTheExtension) {
  TextureDesc d;
  d.data = Alloc(4096), d.format = kFmtA8R8G8B8, d.width = 4, d.height = 4, d.levels = 3, d.cube = true;
  SaltedExtension ext;
  auto images = PrepareUpload(d, {}, &ext);
  ASSERT_EQ(images.size(), 18u);
  EXPECT_EQ(ext.seen.size(), 18u);
  // Levels run fastest: with 3 levels, entry 4 is face 1, level 1, and entry 5 is level 2, where a
  // width of 4 has halved twice to 1.
  EXPECT_EQ(ext.seen[4], (std::pair<uint32_t, uint32_t>(1, 1)));
  EXPECT_EQ(images[5].image.width, 1u);
  EXPECT_EQ(images[5].image.pixels[0], 0xFEEDF00Du);
}

}  // namespace
}  // namespace gpu
