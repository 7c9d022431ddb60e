#include "title/math/random_cube.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace math {
namespace {

constexpr uint32_t kCubeRandomNextAt = 0xE7AED;
constexpr uint32_t kCubeDrawScaleAt = 0x1B5894;
constexpr uint32_t kCubeOneAt = 0x1B3D70;

class RandomCubeTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kCubeOneAt, 1.0f);
    Fake<guest::Cdecl, uint32_t()>(kCubeRandomNextAt, [this] {
      const uint16_t d = draws.at(used++);
      return uint32_t(d) << 16 | d;  // the draw in both halves, as the generator answers
    });
  }
  float Component(uint16_t d, float scale) const { return float(d) * scale - 1.0f; }
  std::vector<uint16_t> draws;
  size_t used = 0;
};

TEST_F(RandomCubeTest, ThreeDrawsMappedInTheOrderXYZ) {
  const float scale = 2.0f / 65535.0f;
  PlantF32(kCubeDrawScaleAt, scale);
  draws = {0x1234, 0xFEDC, 0x8000};
  const uint32_t out = Alloc(12);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kRandomInUnitCubeAt, out)), out);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(used, 3u);
  const Vec3f v = memory::Ref<Vec3f>(out);
  EXPECT_EQ(v.x, Component(0x1234, scale));
  EXPECT_EQ(v.y, Component(0xFEDC, scale));
  EXPECT_EQ(v.z, Component(0x8000, scale));
}

TEST_F(RandomCubeTest, ATripleWithAComponentOutsideTheCubeIsDrawnAgain) {
  // A scale that stretches the draws past the cube: the first triple's y and the second
  // triple's x lie outside, the third triple inside.
  const float scale = 4.0f / 65535.0f;
  PlantF32(kCubeDrawScaleAt, scale);
  draws = {0x4000, 0xF000, 0x2000, 0xC000, 0x1000, 0x1000, 0x2000, 0x3000, 0x0800};
  const uint32_t out = Alloc(12);
  Call<guest::Cdecl, uint32_t(uint32_t)>(kRandomInUnitCubeAt, out);
  EXPECT_EQ(used, 9u);
  const Vec3f v = memory::Ref<Vec3f>(out);
  EXPECT_EQ(v.x, Component(0x2000, scale));
  EXPECT_EQ(v.y, Component(0x3000, scale));
  EXPECT_EQ(v.z, Component(0x0800, scale));
}

TEST_F(RandomCubeTest, TheCubesFacesCountAsInside) {
  // Draw 0 maps to -1.0 exactly and draw 0x8000 to +1.0 with this scale.
  const float scale = 1.0f / 16384.0f;
  PlantF32(kCubeDrawScaleAt, scale);
  draws = {0, 0x8000, 0x4000};
  const uint32_t out = Alloc(12);
  Call<guest::Cdecl, uint32_t(uint32_t)>(kRandomInUnitCubeAt, out);
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, -1.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 1.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 0.0f);
}

}  // namespace
}  // namespace math
