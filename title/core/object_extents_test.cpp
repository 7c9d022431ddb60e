#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/math/constants.h"
#include "title/math/vector.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kExtentsAt = 0x5D390, kExtentsBoundsAt = 0x55D77, kExtentsDistanceAt = 0x3A554;
constexpr uint32_t kExtentsSetRadiusAt = dispatch::TitleEntry(8, 0x300);  // the object's slot 4

// An object filled with a marker byte whose slot 4 keeps the radius it is given at +8, as
// the class's setter does; the model bounds and the horizontal distance are the other
// families' fakes, which keep what they are given.
class ObjectExtentsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(math::kHalf.kAddress, 0.5f);
    vtable = Alloc(4 * 8, 4);
    memory::Store32(vtable + 4 * kSlotSetRadius, kExtentsSetRadiusAt);
    Fake<Thiscall, void(uint32_t, float)>(kExtentsSetRadiusAt, [this](uint32_t self, float r) {
      radii.push_back({self, r});
      memory::StoreF32(self + 8, r);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kExtentsBoundsAt, [this](uint32_t model, uint32_t maskLow, uint32_t maskHigh, uint32_t x0, uint32_t y0,
                                 uint32_t z0, uint32_t x1, uint32_t y1, uint32_t z1) {
          bounds.push_back({model, maskLow, maskHigh, {x0, y0, z0, x1, y1, z1}});
          const uint32_t out[6] = {x0, y0, z0, x1, y1, z1};
          for (int i = 0; i < 6; ++i) memory::Store32(out[i], uint32_t(box[i]));
        });
    Fake<Cdecl, double(uint32_t, uint32_t)>(kExtentsDistanceAt, [this](uint32_t a, uint32_t b) {
      const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
      distances.push_back({p, q});
      return std::sqrt(double(q.x - p.x) * (q.x - p.x) + double(q.y - p.y) * (q.y - p.y));
    });
  }
  uint32_t Object() {
    const uint32_t o = AllocFilled(sizeof(GameObject));
    memory::Ref<GameObject>(o).vtable = vtable;
    return o;
  }

  struct Bounds {
    uint32_t model, maskLow, maskHigh;
    std::vector<uint32_t> outputs;
  };
  struct Radius {
    uint32_t self;
    float radius;
  };
  struct Distance {
    Vec3f a, b;
  };
  uint32_t vtable = 0;
  int32_t box[6] = {};
  std::vector<Bounds> bounds;
  std::vector<Radius> radii;
  std::vector<Distance> distances;
};

// The radius is half the horizontal diagonal of the model's box, the half sizes are half its
// widths, the height its depth; +17 is the whole height plus one, +16 the whole of the larger
// of the radius and the height.
TEST_F(ObjectExtentsTest, ModelBoxGivesRadiusHalfSizesAndHeight) {
  struct Case {
    int32_t box[6];
    float radius, halfX, halfY, height;
    uint8_t drawRadius, drawHeight;
  };
  const Case cases[] = {
      // 80 by 60, 40 deep: diagonal 100; the radius is the larger.
      {{-30, -20, 5, 50, 40, 45}, 50.0f, 40.0f, 30.0f, 40.0f, 50, 41},
      // 3 by 4, 12 deep: diagonal 5; the height is the larger, the radius 2.5 truncates.
      {{-1, -2, 7, 2, 2, 19}, 2.5f, 1.5f, 2.0f, 12.0f, 12, 13},
      // 9 by 12, 3 deep: radius 7.5 is the larger and truncates to 7.
      {{4, 6, -9, 13, 18, -6}, 7.5f, 4.5f, 6.0f, 3.0f, 7, 4},
  };
  for (const Case& k : cases) {
    std::copy(std::begin(k.box), std::end(k.box), box);
    bounds.clear();
    radii.clear();
    distances.clear();
    const uint32_t o = Object(), model = Alloc(64);
    const uint32_t esp = c.esp;
    Call<Cdecl, void(uint32_t, uint32_t)>(kExtentsAt, o, model);
    EXPECT_EQ(c.esp, esp);  // the caller pops

    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0].model, model);
    EXPECT_EQ(bounds[0].maskLow, 0xFFFFFFFFu);
    EXPECT_EQ(bounds[0].maskHigh, 0xFFFFFFFFu);
    ASSERT_EQ(distances.size(), 1u);
    EXPECT_EQ(distances[0].a.x, float(k.box[0]));
    EXPECT_EQ(distances[0].a.y, float(k.box[1]));
    EXPECT_EQ(distances[0].a.z, float(k.box[2]));
    EXPECT_EQ(distances[0].b.x, float(k.box[3]));
    EXPECT_EQ(distances[0].b.y, float(k.box[4]));
    EXPECT_EQ(distances[0].b.z, float(k.box[5]));
    ASSERT_EQ(radii.size(), 1u);
    EXPECT_EQ(radii[0].self, o);
    EXPECT_EQ(radii[0].radius, k.radius);

    const GameObject& g = memory::Ref<GameObject>(o);
    EXPECT_EQ(g.rectHalfSize[0], k.halfX) << k.box[0];
    EXPECT_EQ(g.rectHalfSize[1], k.halfY) << k.box[0];
    EXPECT_EQ(g.objectHeight, k.height) << k.box[0];
    EXPECT_EQ(g.drawRadius, k.drawRadius) << k.box[0];
    EXPECT_EQ(g.drawHeight, k.drawHeight) << k.box[0];
    // Nothing else of the object is written.
    EXPECT_EQ(g.rectAngle, 0xCDCDu);
    EXPECT_EQ(g.pad18, 0xCDCDu);
    EXPECT_EQ(memory::Load32(o + 20), 0xCDCDCDCDu);
    EXPECT_EQ(memory::Load32(o + 32), 0xCDCDCDCDu);
  }
}

// Six different outputs, each read back into its own coordinate.
TEST_F(ObjectExtentsTest, BoundsOutputsAreSixDistinctWords) {
  const int32_t planted[6] = {-30, -20, 5, 50, 40, 45};
  std::copy(std::begin(planted), std::end(planted), box);
  Call<Cdecl, void(uint32_t, uint32_t)>(kExtentsAt, Object(), Alloc(16));
  ASSERT_EQ(bounds.size(), 1u);
  const std::vector<uint32_t>& out = bounds[0].outputs;
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j) EXPECT_NE(out[i], out[j]) << i << " " << j;
}

TEST_F(ObjectExtentsTest, NoModelClearsTheExtents) {
  const uint32_t o = Object();
  Call<Cdecl, void(uint32_t, uint32_t)>(kExtentsAt, o, 0u);
  EXPECT_TRUE(bounds.empty());
  EXPECT_TRUE(distances.empty());
  ASSERT_EQ(radii.size(), 1u);
  EXPECT_EQ(radii[0].self, o);
  EXPECT_EQ(radii[0].radius, 0.0f);
  const GameObject& g = memory::Ref<GameObject>(o);
  EXPECT_EQ(g.rectHalfSize[0], 0.0f);
  EXPECT_EQ(g.rectHalfSize[1], 0.0f);
  EXPECT_EQ(g.objectHeight, 0.0f);
  EXPECT_EQ(g.drawRadius, 1u);
  EXPECT_EQ(g.drawHeight, 1u);
  EXPECT_EQ(g.rectAngle, 0xCDCDu);
}

}  // namespace
}  // namespace core
