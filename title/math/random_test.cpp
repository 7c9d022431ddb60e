#include "title/math/random.h"

#include <cmath>

#include "host/testing/guest_test.h"

namespace math {
namespace {

using math::Vec3f;

constexpr uint32_t kRandomNextAt = 0xE7AED;
constexpr uint32_t kSetInSphereAt = 0xE7B09;
constexpr uint32_t kInSphereAt = 0xE7B8F;
constexpr uint32_t kVector3At = 0xE7C24;
constexpr uint32_t kRandomNormalizeAt = 0x1732C;

// The generator as the title defines it, for predicting draws.
uint32_t Step(uint32_t s) { return s * 1664525u + 1013904223u; }

class RandomTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kDrawScale.kAddress, kScale);
    PlantF32(kOne.kAddress, 1.0f);
  }
  // The component the title makes from the draw of a given state.
  float Component(uint32_t state) const { return float(state >> 16) * kScale - 1.0f; }
  static constexpr float kScale = 2.0f / 65535.0f;
};

TEST_F(RandomTest, FirstDrawsFromStateZero) {
  RandomState = 0;
  const uint32_t results[] = {0x3C6E3C6E, 0x47504750, 0xD1CCD1CC};
  const uint32_t states[] = {0x3C6EF35F, 0x47502932, 0xD1CCF6E9};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kRandomNextAt)), results[i]);
    EXPECT_EQ(RandomState.Get(), states[i]);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

// Finds a seed whose first triple lies outside the sphere and whose second lies inside.
uint32_t SeedRejectingOnce(float scale) {
  auto inside = [scale](uint32_t& s) {
    float v[3];
    for (float& x : v) {
      s = Step(s);
      x = float(s >> 16) * scale - 1.0f;
    }
    return !(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 1.0f);
  };
  for (uint32_t seed = 1;; ++seed) {
    uint32_t s = seed;
    if (!inside(s) && inside(s)) return seed;
  }
}

TEST_F(RandomTest, RejectedTriplesCostThreeDrawsAndTheLastTripleIsKept) {
  const uint32_t seed = SeedRejectingOnce(kScale);
  uint32_t s = seed;
  for (int i = 0; i < 3; ++i) s = Step(s);
  const float x = Component(s = Step(s)), y = Component(s = Step(s)), z = Component(s = Step(s));

  RandomState = seed;
  uint32_t v = New<Vec3f>();
  c.ecx = v;
  Call<guest::Thiscall, void(uint32_t)>(kSetInSphereAt, v);
  EXPECT_EQ(RandomState.Get(), s);
  EXPECT_EQ(memory::Ref<Vec3f>(v).x, x);
  EXPECT_EQ(memory::Ref<Vec3f>(v).y, y);
  EXPECT_EQ(memory::Ref<Vec3f>(v).z, z);

  RandomState = seed;
  uint32_t out = New<Vec3f>();
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kInSphereAt, out)), out);
  EXPECT_EQ(RandomState.Get(), s);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, z);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(RandomTest, ASquaredLengthOfExactlyOneIsAccepted) {
  // Find a draw scale for which the first triple from state 0 lands exactly on the sphere.
  uint32_t s1 = Step(0), s2 = Step(s1), s3 = Step(s2);
  auto lengthSquared = [&](float scale) {
    float x = float(s1 >> 16) * scale - 1.0f, y = float(s2 >> 16) * scale - 1.0f,
          z = float(s3 >> 16) * scale - 1.0f;
    return x * x + y * y + z * z;
  };
  // The length is smallest at the least-squares scale and grows from there.
  const double d1 = s1 >> 16, d2 = s2 >> 16, d3 = s3 >> 16;
  float lo = float((d1 + d2 + d3) / (d1 * d1 + d2 * d2 + d3 * d3)), hi = 2.0f / 16384.0f;
  ASSERT_LT(lengthSquared(lo), 1.0f);
  ASSERT_GT(lengthSquared(hi), 1.0f);
  for (int i = 0; i < 60; ++i) {
    float mid = (lo + hi) / 2;
    (lengthSquared(mid) > 1.0f ? hi : lo) = mid;
  }
  float scale = lo;
  for (int i = 0; i < 4096 && lengthSquared(scale) != 1.0f; ++i) scale = std::nextafter(scale, 1.0f);
  ASSERT_EQ(lengthSquared(scale), 1.0f) << "no exact scale near the boundary";
  PlantF32(kDrawScale.kAddress, scale);

  RandomState = 0;
  uint32_t out = New<Vec3f>();
  Call<guest::Cdecl, uint32_t(uint32_t)>(kInSphereAt, out);
  EXPECT_EQ(RandomState.Get(), s3);  // one triple only
}

TEST_F(RandomTest, RandomVector3NormalisesOneCubeTripleThroughTheVectorRoutine) {
  uint32_t seenSelf = 0;
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kRandomNormalizeAt, [&](uint32_t self, uint32_t result) {
    seenSelf = self;
    Vec3f v = memory::Ref<Vec3f>(self);
    memory::Ref<Vec3f>(result) = {v.x * 2, v.y * 2, v.z * 2};
    return result;
  });
  RandomState = 0;
  uint32_t out = New<Vec3f>();
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kVector3At, out)), out);
  EXPECT_EQ(RandomState.Get(), 0xD1CCF6E9u);  // exactly three draws
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 2 * Component(0x3C6EF35F));
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 2 * Component(0xD1CCF6E9));
  // The vector handed to the normalisation lived on the guest stack.
  EXPECT_LT(seenSelf, kStackTop);
  EXPECT_GT(seenSelf, kStackTop - kStackSize);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace math
