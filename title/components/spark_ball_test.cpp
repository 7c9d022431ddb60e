#include "title/components/spark_ball.h"

#include <vector>

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

class SparkBallTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kSparkBallComponentVtable, kSparkBallComponentType);
    memory::Ref<Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    const uint32_t part = Alloc(16);
    memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, 0, 0, ComponentTestEntry(50)}));
    memory::Store32(ownerTable + 4 * 38, ComponentTestEntry(51));
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(51), [this, part](uint32_t o) {
      EXPECT_EQ(o, owner);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(50), [this, part](uint32_t p) {
      EXPECT_EQ(p, part);
      return partEnded;
    });
    // Heading frame of the owner: forward is +x, the side is -y.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, owner);
      memory::Ref<Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, owner);
      memory::Ref<Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, float)>(kSpawnPuffEffectAt, [this](uint32_t p, float) {
      puffs.push_back(memory::Ref<Vec3f>(p));
    });
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [this](uint32_t p, float margin) {
      viewTests.push_back({memory::Ref<Vec3f>(p), margin});
      return outside ? 1u : 0u;
    });
    // The pulse's angle is the game tick times 750; its cosine stands at 0 here.
    state::GameTick = 3;
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
      EXPECT_EQ(a, 3 * 750);
      return 0.0;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x22D9F, [this](int32_t p) {
      EXPECT_EQ(p, 20);
      return band ? 1u : 0u;
    });
    // Each unit vector drawn is the next of distinct ones.
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [this](uint32_t out) {
      memory::Ref<Vec3f>(out) = Unit(units++);
      return out;
    });
    Fake<Cdecl, uint32_t()>(0xEED94, []() { return 0x5000u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(0x2C04D, [this](uint32_t manager, uint32_t a, uint32_t b, uint32_t life,
                                                   uint32_t width, float paramA, float paramB, uint32_t blue,
                                                   uint32_t green, uint32_t red, uint32_t target) {
      bands.push_back({manager, memory::Ref<Vec3f>(a), memory::Ref<Vec3f>(b), life, width, paramA, paramB, blue, green,
                       red, target});
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float parameter) {
      EXPECT_EQ(def, kSparkTemplate);
      EXPECT_EQ(v, kSparkEmitVector);
      EXPECT_EQ(parameter, 0.0f);
      sparks.push_back(memory::Ref<Vec3f>(p));
    });
  }
  uint32_t Attach(float radius) {
    EXPECT_TRUE((Call<Cdecl, bool(uint32_t, float, float, float, float)>(0x33F46, owner, radius,
                                                                          2.0f, 3.0f, 4.0f)));
    return Attached(owner).at(0);
  }
  bool Step(uint32_t s) { return Call<Thiscall, bool(uint32_t)>(kSparkBallUpdateAt, s); }
  static Vec3f Unit(int n) { return {0.0625f * float(n), -0.125f, 1.0f}; }
  int units = 0;
  struct Band {
    uint32_t manager;
    Vec3f a, b;
    uint32_t life, width;
    float paramA, paramB;
    uint32_t blue, green, red, target;
  };
  struct ViewTest {
    Vec3f point;
    float margin;
  };
  uint32_t partEnded = 0;
  bool outside = false, band = false;
  std::vector<Vec3f> puffs, sparks;
  std::vector<Band> bands;
  std::vector<ViewTest> viewTests;
};

void ExpectVec3(const Vec3f& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

TEST_F(SparkBallTest, SparksOnTheSphereBesideTheOwner) {
  band = true;
  const uint32_t s = Attach(2.0f);
  EXPECT_TRUE(Step(s));
  // Centre: 2 ahead (+x), 3 to the side (-y), 4 up; with no pulse the radius is 2.
  ASSERT_EQ(viewTests.size(), 1u);
  ExpectVec3(viewTests[0].point, 12.0f, 17.0f, 34.0f);
  EXPECT_EQ(viewTests[0].margin, kSparkViewMargin());
  // Each spark on the sphere along its own unit vector, drawn after the band's.
  ASSERT_EQ(sparks.size(), size_t(fpu::Truncate(2.0 * kSparkDensity())));
  for (size_t i = 0; i < sparks.size(); ++i) {
    const Vec3f u = Unit(int(i) + 1);
    ExpectVec3(sparks[i], 12.0f + 2 * u.x, 17.0f + 2 * u.y, 34.0f + 2 * u.z);
  }
  // The band: centre plus and minus the unit vector times the radius, on the manager, with its
  // lifetime, width, parameters and colours, and no target.
  ASSERT_EQ(bands.size(), 1u);
  const Band& k = bands[0];
  EXPECT_EQ(k.manager, 0x5000u);
  ExpectVec3(k.a, 12.0f, 17.0f - 0.25f, 36.0f);
  ExpectVec3(k.b, 12.0f, 17.0f + 0.25f, 32.0f);
  EXPECT_EQ(k.life, 30u);
  EXPECT_EQ(k.width, 50u);
  EXPECT_EQ(k.paramA, kSparkBandA());
  EXPECT_EQ(k.paramB, kSparkBandB());
  EXPECT_EQ(k.blue, 255u);
  EXPECT_EQ(k.green, 100u);
  EXPECT_EQ(k.red, 120u);
  EXPECT_EQ(k.target, 0u);

  // Outside the view nothing is drawn; a radius of 0 gives no sparks and a zero-length band.
  sparks.clear();
  bands.clear();
  outside = true;
  EXPECT_TRUE(Step(s));
  EXPECT_TRUE(sparks.empty() && bands.empty());
  outside = false;
  memory::Ref<SparkBallComponent>(s).radius = 0.0f;
  EXPECT_TRUE(Step(s));
  EXPECT_TRUE(sparks.empty());
  ExpectVec3(bands.at(0).a, 12.0f, 17.0f, 34.0f);
  ExpectVec3(bands.at(0).b, 12.0f, 17.0f, 34.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

// A dead owner (state bit 0x800000, or a render part that reports its end) ends the ball with
// one puff, even outside the view.
TEST_F(SparkBallTest, DeadOwnerEndsTheBallWithOnePuff) {
  for (int how : {0, 1}) {
    owner = MakeOwner();
    memory::Ref<Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
    memory::Store32(ownerTable + 4 * 38, ComponentTestEntry(51));
    memory::Ref<core::GameObject>(owner).stateMaskLow = how == 0 ? 0x800000 : 0;
    partEnded = how == 1 ? 1 : 0;
    outside = true;
    puffs.clear();
    const uint32_t s = Attach(1.0f);
    EXPECT_FALSE(Step(s));
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_EQ(puffs[0].x, 12.0f);
    EXPECT_TRUE(Attached(owner).empty());
    EXPECT_TRUE(sparks.empty());
  }
}

// The update walk reaches the per-frame operation through slot 1 of the class's table, with a step
// record it does not read; the answer is the operation's, and the record's word is popped.
TEST_F(SparkBallTest, TheUpdateWalkReachesTheOperationThroughItsSlot) {
  memory::Ref<core::GameObject>(owner).stateMaskLow = 0x800000;
  const uint32_t s = Attach(1.0f);
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(memory::Load32(kSparkBallComponentVtable + 4), s, 0x1234u)),
            0);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(puffs.size(), 1u);
  EXPECT_TRUE(Attached(owner).empty());
}

}  // namespace
}  // namespace components
