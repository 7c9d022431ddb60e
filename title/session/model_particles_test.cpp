/*
 * Drives the particle burst through its guest address with a scripted random sequence and records
 * each emission. The fake random routine hands out the values of draws in order, and next counts
 * how many were used, so a test can tell exactly which steps consumed a number. The fake placement
 * routine writes the element index into the x coordinate, which lets the later checks read the
 * chosen element from the start position. The floor and emit fakes record what they were given at
 * the time of the call.
 */
#include "title/session/model_particles.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace session {
namespace {

using guest::Cdecl;
using math::Vec3f;

// Holds copies of the vectors, not their addresses, because the routine reuses the same two guest
// slots for each particle.
struct ParticleEmission {
  uint32_t def;
  Vec3f at, velocity;
  float age;
};

class ModelParticlesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B5894, 1.0f / 32768.0f);  // a 16-bit draw to 0..2
    PlantF32(0x1B3D70, 1.0f);
    origin = Alloc(12);
    memory::Ref<Vec3f>(origin) = {1.0f, 2.0f, 3.0f};
    // Models other than kModel report no elements, so a wrong model argument would emit nothing.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) { return model == kModel ? elements : 0; });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      EXPECT_LT(next, draws.size());
      const uint32_t r = next < draws.size() ? draws[next] : 32768;  // past the plan: the centre, so no loop runs on
      ++next;
      // The value is repeated in the high half, so a caller that forgot to mask to 16 bits would
      // get a different result: 9 arrives as 0x00090009.
      return r | (r << 16);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t n,
                        uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale) {
          EXPECT_EQ(model, kModel);
          EXPECT_EQ(pose, 0x4444u);
          EXPECT_EQ(x, 1.0f);
          EXPECT_EQ(y, 2.0f);
          EXPECT_EQ(z, 3.0f);
          EXPECT_EQ(heading, 0x2222);
          EXPECT_NE(outSize, 0u);
          EXPECT_EQ(outMatrix, 0u);
          EXPECT_EQ(scale, 1.0f);
          elementsAsked.push_back(n);
          // Element 3 is placed at x = 103, so both the position and the floor lookup reveal the
          // element.
          memory::Ref<Vec3f>(out) = {100.0f + float(n), 200.0f, 300.0f};
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [this](uint32_t at) {
      floorAsked.push_back(memory::Ref<Vec3f>(at).x);
      return 0x2C1240u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                          float age) {
      emitted.push_back({def, memory::Ref<Vec3f>(at), memory::Ref<Vec3f>(v), age});
    });
  }
  // The fixed heading 0x2222 and pose 0x4444 are checked on arrival in the placement fake.
  void Emit(int32_t n, float speed, uint32_t effect, uint32_t direction, uint32_t offset, uint32_t model = kModel) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x465CA, origin, 0x2222, model, 0x4444, n, speed, effect, direction, offset);
  }
  uint32_t Vector(float x, float y, float z) {
    const uint32_t v = Alloc(12);
    memory::Ref<Vec3f>(v) = {x, y, z};
    return v;
  }

  static constexpr uint32_t kModel = 0x6D000;
  int32_t elements = 7;
  uint32_t origin = 0;
  std::vector<uint32_t> draws;
  size_t next = 0;
  std::vector<int32_t> elementsAsked;
  std::vector<float> floorAsked;
  std::vector<ParticleEmission> emitted;
};

TEST_F(ModelParticlesTest, NoCountOrNoElementsEmitsNothingAndDrawsNothing) {
  // A zero or negative count never enters the emission loop.
  for (int32_t n : {0, -3}) Emit(n, 2.0f, 0x9000, 0, 0);
  elements = 0;
  Emit(5, 2.0f, 0x9000, 0, 0);
  EXPECT_TRUE(emitted.empty());
  // No random number may be used either, since that would shift the sequence for later users.
  EXPECT_EQ(next, 0u);
}

TEST_F(ModelParticlesTest, AGivenDirectionIsSharedAndOnlyTheElementIsDrawn) {
  draws = {9, 20};
  Emit(2, 2.0f, 0x9000, Vector(0.5f, -1.0f, 0.25f), Vector(0.5f, 0.5f, -1.0f));
  EXPECT_EQ(elementsAsked, (std::vector<int32_t>{2, 6}));  // 9 mod 7, 20 mod 7
  ASSERT_EQ(emitted.size(), 2u);
  for (const ParticleEmission& e : emitted) {
    EXPECT_EQ(e.def, 0x9000u);
    // The direction times the speed: 0.5 * 2 = 1.
    EXPECT_EQ(e.velocity.x, 1.0f);
    EXPECT_EQ(e.velocity.y, -2.0f);
    EXPECT_EQ(e.velocity.z, 0.5f);
    EXPECT_EQ(e.age, 0.0f);
  }
  // Element 2 is placed at x = 102 and the offset adds 0.5. In z the offset takes 300 down to 299.
  EXPECT_EQ(emitted[0].at.x, 102.5f);
  EXPECT_EQ(emitted[0].at.y, 200.5f);
  EXPECT_EQ(emitted[0].at.z, 299.0f);
  EXPECT_EQ(emitted[1].at.x, 106.5f);
}

TEST_F(ModelParticlesTest, WithoutADirectionEachParticleDrawsAPointInTheUnitSphereFirst) {
  // Draws map to r / 32768 - 1. The first triple (0.75, -1, 0.5) lies outside and is drawn
  // again; (0.5, 0, -0.5) is inside; then the element; then the second particle, whose
  // (-1, 0, 0) lies on the sphere and is taken.
  draws = {57344, 0, 49152, 49152, 32768, 16384, 3, 0, 32768, 32768, 10};
  Emit(2, 4.0f, 0, 0, 0);
  // All eleven draws are used: two triples and an element for the first particle, one triple and
  // an element for the second.
  EXPECT_EQ(next, draws.size());
  // The element draws are 3 and 10, and 10 mod 7 is also 3.
  EXPECT_EQ(elementsAsked, (std::vector<int32_t>{3, 3}));
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].velocity.x, 2.0f);
  EXPECT_EQ(emitted[0].velocity.y, 0.0f);
  EXPECT_EQ(emitted[0].velocity.z, -2.0f);
  EXPECT_EQ(emitted[1].velocity.x, -4.0f);
  EXPECT_EQ(emitted[1].velocity.y, 0.0f);
  EXPECT_EQ(emitted[1].at.x, 103.0f);
}

TEST_F(ModelParticlesTest, TheFloorChoiceIsAskedPerParticleAtItsStart) {
  draws = {1, 5};
  Emit(2, 1.0f, 0x2C11E8, Vector(0, 0, 1), 0);
  // Two lookups, one for each start point, show that the choice is not made once for the whole
  // burst.
  EXPECT_EQ(floorAsked, (std::vector<float>{101.0f, 105.0f}));
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].def, 0x2C1240u);
  EXPECT_EQ(emitted[1].def, 0x2C1240u);
}

}  // namespace
}  // namespace session
