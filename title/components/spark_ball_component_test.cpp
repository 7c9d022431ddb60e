/*
 * Checks the spark ball's attach and per-frame operation by replacing the image routines they call
 * with fakes that record their arguments. The fixture's fields play both parts: some set what the
 * fakes answer, such as the cosine or the view test, and the vectors collect what the operation
 * sent out. A test attaches a ball with fixed offsets, sets the answers, steps once and compares
 * the records. Since the faked directions are constant, every expected point can be worked out by
 * hand.
 */
#include "title/components/spark_ball_component.h"

#include <array>
#include <vector>

#include "title/components/entries.h"
#include "title/components/test_components.h"
#include "title/core/game_object.h"
#include "title/main/frame.h"
#include "title/math/vector.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

using SparkXyz = std::array<float, 3>;
// Points are copied out at the moment of the call, because the operation keeps them in a stack
// frame that is gone once it returns. An array is used so that whole points can be compared with
// ==.
SparkXyz SparkAt(uint32_t at) {
  const Vec3f& v = memory::Ref<Vec3f>(at);
  return {v.x, v.y, v.z};
}

// Gives each table function faked here its own entry number, counted from a base.
constexpr uint32_t SparkTestEntry(uint32_t k) { return dispatch::TitleEntry(14, 0xBC8 + k); }

struct SparkSegment {
  SparkXyz a, b;
  int32_t lifetime, width;
  float paramA, paramB;
  int32_t blue, green, red;
  uint32_t target;
};

class SparkBallComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    memory::Ref<Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
    renderPart = Alloc(8);
    // Seven empty slots put the fake at slot 7, the one the operation asks whether the render part
    // is dead.
    memory::Store32(renderPart, MakeVtable({0, 0, 0, 0, 0, 0, 0, SparkTestEntry(0)}));
    memory::Store32(ownerTable + 4 * core::kSlotRender, SparkTestEntry(1));
    // The fakes capture this and read the fields when called, so a test can change an answer after
    // SetUp has run.
    Fake<Thiscall, uint32_t(uint32_t)>(SparkTestEntry(0), [this](uint32_t) { return partDead; });
    Fake<Thiscall, uint32_t(uint32_t)>(SparkTestEntry(1), [this](uint32_t) { return renderPart; });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t) {
      ++maskReads;
      return uint64_t(stateMask);
    });
    // Heading along +x: the side is (0, -1, 0), the front (1, 0, 0).
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, float)>(0xEF112, [this](uint32_t at, float) { puffs.push_back(SparkAt(at)); });
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [this](uint32_t at, float margin) {
      EXPECT_EQ(margin, kSparkViewMargin());
      viewPoints.push_back(SparkAt(at));
      return outside;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      angles.push_back(a);
      return cosine;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x22D9F, [this](int32_t p) {
      EXPECT_EQ(p, 20);
      return band;
    });
    // Each random direction is straight up, so sparks and band ends differ from the centre in z
    // alone.
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 1.0f};
      return out;
    });
    manager = Alloc(4);
    Fake<Cdecl, uint32_t()>(0xEED94, [this]() { return manager; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t,
                        uint32_t)>(0x2C04D, [this](uint32_t self, uint32_t a, uint32_t b, int32_t life, int32_t width,
                                                   float pa, float pb, int32_t bl, int32_t gr, int32_t rd, uint32_t t) {
      EXPECT_EQ(self, manager);
      segments.push_back({SparkAt(a), SparkAt(b), life, width, pa, pb, bl, gr, rd, t});
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v, float) {
      EXPECT_EQ(def, kSparkTemplate);
      EXPECT_EQ(v, kSparkEmitVector);
      sparks.push_back(SparkAt(at));
    });
  }
  // Expects a new component, so it suits only an owner that has none yet. The offsets stay at 2
  // ahead, 3 to the side and 4 up, which kSparkCentre relies on.
  uint32_t Attach(float radius) {
    EXPECT_TRUE((Call<Cdecl, bool(uint32_t, float, float, float, float)>(kAttachSparkBallComponentAt, owner, radius,
                                                                        2.0f, 3.0f, 4.0f)));
    return Attached(owner).at(0);
  }
  bool Step(uint32_t comp) { return Call<Thiscall, bool(uint32_t)>(kSparkBallUpdateAt, comp); }

  uint32_t renderPart = 0, manager = 0, partDead = 0, stateMask = 0, outside = 0, band = 0;
  int maskReads = 0;
  double cosine = 1.0;
  std::vector<int32_t> angles;
  std::vector<SparkXyz> puffs, viewPoints, sparks;
  std::vector<SparkSegment> segments;
};

// The centre: (10, 20, 30) raised by 4, 3 to the side (0, -1, 0) and 2 ahead (1, 0, 0).
const SparkXyz kSparkCentre = {12.0f, 17.0f, 34.0f};

TEST_F(SparkBallComponentTest, PulsingSphereOfSparksWithABand) {
  const uint32_t comp = Attach(2.0f);
  EXPECT_EQ(allocated, std::vector<uint32_t>{28});
  // Get-or-add: a second one is not built.
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, float, float, float, float)>(kAttachSparkBallComponentAt, owner, 1.0f, 1.0f,
                                                                       1.0f, 1.0f)));
  EXPECT_EQ(allocated.size(), 1u);

  // 100 x 750 is 75000, which is past 65535 and wraps to 9464, so the check on the angle also
  // covers the cut to 16 bits.
  mainloop::GameTick = 100;
  cosine = 0.5;
  band = 1;
  EXPECT_TRUE(Step(comp));
  EXPECT_EQ(angles, std::vector<int32_t>{(100 * 750) & 0xFFFF});
  ASSERT_EQ(viewPoints.size(), 1u);
  EXPECT_EQ(viewPoints[0], kSparkCentre);
  // With the pulse at 0.2 this is 2 + 2 x 0.2 x 0.5 = 2.2, and the spark count checked below is
  // then 8.8 cut to 8.
  const float r = 2.0f + 2.0f * kSparkPulse() * 0.5f;
  ASSERT_EQ(segments.size(), 1u);
  const SparkSegment& s = segments[0];
  EXPECT_EQ(s.a, (SparkXyz{12.0f, 17.0f, 34.0f + r}));
  EXPECT_EQ(s.b, (SparkXyz{12.0f, 17.0f, 34.0f - r}));
  EXPECT_EQ(s.lifetime, 30);
  EXPECT_EQ(s.width, 50);
  EXPECT_EQ(s.paramA, kSparkBandA());
  EXPECT_EQ(s.paramB, kSparkBandB());
  EXPECT_EQ(s.blue, 255);
  EXPECT_EQ(s.green, 100);
  EXPECT_EQ(s.red, 120);
  EXPECT_EQ(s.target, 0u);
  // n = r x SparkDensity, truncated; each on the sphere's surface.
  ASSERT_EQ(sparks.size(), size_t(int(r * kSparkDensity())));
  for (const SparkXyz& p : sparks) EXPECT_EQ(p, (SparkXyz{12.0f, 17.0f, 34.0f + r}));
  EXPECT_TRUE(puffs.empty());
}

// The pulse is a share of the radius, so even a cosine of 1 leaves r at 0. The band is still sent,
// with both ends on the centre.
TEST_F(SparkBallComponentTest, RadiusZeroGivesNoSparksAndAZeroLengthBand) {
  const uint32_t comp = Attach(0.0f);
  band = 1;
  EXPECT_TRUE(Step(comp));
  EXPECT_TRUE(sparks.empty());
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].a, kSparkCentre);
  EXPECT_EQ(segments[0].b, kSparkCentre);
}

TEST_F(SparkBallComponentTest, DeadOwnerLeavesAPuffAndEndsIt) {
  struct Case {
    uint32_t mask, partAnswer;
  };
  // The first case sets the dead bit in the state mask; the second leaves it clear and has the
  // render part answer 1, so each path is shown to be enough alone.
  for (const Case& k : {Case{0x800000, 0}, Case{0, 1}}) {
    // The step deletes the component, so each case starts from a new owner with its position and
    // render slot set again.
    owner = MakeOwner();
    memory::Ref<Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
    memory::Store32(ownerTable + 4 * core::kSlotRender, SparkTestEntry(1));
    puffs.clear();
    const uint32_t comp = Attach(2.0f);
    stateMask = k.mask;
    partDead = k.partAnswer;
    // The band is switched on so that the empty segment list proves the early return and not an
    // unlucky draw.
    band = 1;
    EXPECT_FALSE(Step(comp));
    EXPECT_EQ(puffs, std::vector<SparkXyz>{kSparkCentre});
    EXPECT_TRUE(Attached(owner).empty());
    EXPECT_EQ(freed.back(), comp);
    EXPECT_TRUE(sparks.empty());
    EXPECT_TRUE(segments.empty());
    // An empty list here shows that the death test comes before the view test.
    EXPECT_TRUE(viewPoints.empty());
  }
}

TEST_F(SparkBallComponentTest, OutsideTheViewNothingIsEmittedAfterTheDeathTest) {
  const uint32_t comp = Attach(2.0f);
  outside = 1;
  band = 1;
  EXPECT_TRUE(Step(comp));
  // One read of the mask shows that the owner's death is still looked at while the ball is out of
  // view. The empty angle list below shows that the return comes before the pulse is worked out.
  EXPECT_EQ(maskReads, 1);
  EXPECT_TRUE(sparks.empty());
  EXPECT_TRUE(segments.empty());
  EXPECT_TRUE(angles.empty());
}

}  // namespace
}  // namespace components
