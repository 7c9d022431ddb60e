#include "title/math/contacts.h"

#include <cmath>

#include "title/math/test_math.h"
#include "title/math/vector.h"

namespace math {
namespace {

constexpr uint32_t kPointInRectAt = 0x37EAD;
constexpr uint32_t kCircleRectAt = 0x3909B;
constexpr uint32_t kPushOutAt = 0x391A7;
constexpr uint32_t kDistanceTestAt = 0x3943F;
constexpr uint32_t kRectRectAt = 0x39552;
constexpr uint32_t kSegmentCircleAt = 0x39BBF;
constexpr uint32_t kSegmentRectAt = 0x39D1C;
constexpr uint32_t kRayPlaneAt = 0x38C01;

class ContactsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kContactEps.kAddress, 1e-6f);
    PlantF32(kContactMargin.kAddress, 0.01f);
    PlantF32(kTinyThreshold.kAddress, 1e-6f);
    PlantF32(kFarFaceDistance.kAddress, 1e9f);
    PlantF32(kNoSideHit.kAddress, 1e9f);
    PlantF32(kMinSideParameter.kAddress, -0.001f);
    PlantF32(kRayPlaneFallback.kAddress, 1e6f);
  }
  uint32_t Circle(float x, float y, float r) {
    Ptr<Circle2D> p = New<Circle2D>();
    *p = {x, y, r};
    return p.address;
  }
  // An axis-aligned rectangle (heading 0: axis 0 = (0, 1), axis 1 = (1, 0)).
  uint32_t Rect(float x, float y, float e0, float e1) {
    Ptr<OrientedRect> p = New<OrientedRect>();
    *p = {x, y, e0, e1, 0, 1, 1, 0, std::sqrt(e0 * e0 + e1 * e1)};
    return p.address;
  }
  uint32_t Out() { return New<Vec2f>().address; }
  Vec2f At(uint32_t a) { return memory::Ref<Vec2f>(a); }
  bool Answer(uint32_t at, uint32_t a, uint32_t b, uint32_t out) {
    c.eax = 0xABCDEF00;
    bool r = Call<guest::Cdecl, bool(uint32_t, uint32_t, uint32_t)>(at, a, b, out);
    EXPECT_EQ(c.eax & 0xFFFFFF00u, 0xABCDEF00u);  // an answer in al only
    return r;
  }
};

TEST_F(ContactsTest, PointInRectAcceptsTheWidenedBorder) {
  Ptr<LocalRect> r = New<LocalRect>();
  *r = {-1, -2, 1, 2};
  struct Case {
    float x, y;
    uint32_t inside;
  } cases[] = {{0, 0, 1}, {1.01f, 0, 1}, {1.02f, 0, 0}, {0, -2.01f, 1}, {NAN, 0, 0}};
  for (const Case& k : cases) {
    Ptr<Vec2f> p = New<Vec2f>();
    *p = {k.x, k.y};
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kPointInRectAt, p.address, r.address)), k.inside)
        << k.x << "," << k.y;
  }
}

TEST_F(ContactsTest, CirclesPushApartAndCoincidingCentresPushAlongX) {
  uint32_t out = Out();
  EXPECT_TRUE(Answer(kDistanceTestAt, Circle(3, 4, 3), Circle(0, 0, 3), out));
  EXPECT_FLOAT_EQ(At(out).x, 0.6f);  // (6 - 5) / 5 of (3, 4)
  EXPECT_FLOAT_EQ(At(out).y, 0.8f);
  EXPECT_TRUE(Answer(kDistanceTestAt, Circle(1, 1, 2), Circle(1, 1, 1.5f), out));
  EXPECT_EQ(At(out).x, 3.5f);
  EXPECT_EQ(At(out).y, 0.0f);
  EXPECT_TRUE(Answer(kDistanceTestAt, Circle(0, 0, 2), Circle(1, 0, 2), 0));
  EXPECT_FALSE(Answer(kDistanceTestAt, Circle(0, 0, 1), Circle(2, 0, 1), out));
}

TEST_F(ContactsTest, CircleAgainstRectangle) {
  uint32_t rect = Rect(0, 0, 2, 1);  // half sizes 2 along y, 1 along x
  c.eax = 0;
  EXPECT_TRUE((Call<guest::Cdecl, bool(uint32_t, uint32_t, float)>(kCircleRectAt, Circle(0, 0, 1), rect, 0.5f)));
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t, uint32_t, float)>(kCircleRectAt, Circle(0, 0, 1), rect, 1.0f)));
  EXPECT_TRUE((Call<guest::Cdecl, bool(uint32_t, uint32_t, float)>(kCircleRectAt, Circle(1.5f, 0, 1), rect, 0.0f)));
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t, uint32_t, float)>(kCircleRectAt, Circle(2.5f, 0, 1), rect, 0.0f)));

  // Centre inside: out through the nearer face by its distance plus the radius, on the side
  // of either axis the centre lies nearer.
  uint32_t out = Out();
  struct Inside {
    float x, y, outX, outY;
  } inside[] = {{0.5f, 0, 1.5f, 0}, {-0.5f, 0, -1.5f, 0}, {0, 1.5f, 0, 1.5f}, {0, -1.5f, 0, -1.5f}};
  for (const Inside& k : inside) {
    SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
    EXPECT_TRUE(Answer(kPushOutAt, Circle(k.x, k.y, 1), rect, out));
    EXPECT_FLOAT_EQ(At(out).x, k.outX);
    EXPECT_FLOAT_EQ(At(out).y, k.outY);
  }
  // Beyond a face: along that face's axis by radius minus distance.
  EXPECT_TRUE(Answer(kPushOutAt, Circle(1.5f, 0, 1), rect, out));
  EXPECT_FLOAT_EQ(At(out).x, 0.5f);
  EXPECT_FALSE(Answer(kPushOutAt, Circle(3, 0, 1), rect, out));
}

TEST_F(ContactsTest, CircleBeyondACornerIsPushedAlongTheNormalisedCornerOffset) {
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t self, uint32_t result) {
    Vec2f v = memory::Ref<Vec2f>(self);
    const float n = std::sqrt(v.x * v.x + v.y * v.y);
    memory::Ref<Vec2f>(result) = {v.x / n, v.y / n};
    return result;
  });
  uint32_t out = Out();
  // Corner (1, 2); centre (1.6, 2.8) is 1.0 away; radius 1.5 pushes 0.5 along (0.6, 0.8).
  EXPECT_TRUE((Call<guest::Cdecl, bool(uint32_t, uint32_t, uint32_t)>(kPushOutAt, Circle(1.6f, 2.8f, 1.5f),
                                                                      Rect(0, 0, 2, 1), out)));
  EXPECT_NEAR(At(out).x, 0.3f, 1e-5);
  EXPECT_NEAR(At(out).y, 0.4f, 1e-5);
}

TEST_F(ContactsTest, RectanglePairs) {
  uint32_t out = Out();
  EXPECT_TRUE(Answer(kRectRectAt, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), out));
  EXPECT_TRUE(Answer(kRectRectAt, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), 0));
  // Two corners of a lie inside b, whose side x = 1 they cross: pushed out along +x.
  EXPECT_TRUE(Answer(kRectRectAt, Rect(1.2f, 0, 0.5f, 0.5f), Rect(0, 0, 1, 1), out));
  EXPECT_FLOAT_EQ(At(out).x, 0.3f);
  EXPECT_FLOAT_EQ(At(out).y, 0.0f);
  // A plus sign: no corner inside either; the edges cross and the radius circles answer.
  uint32_t a = Rect(0, 0, 4, 0.5f), b = Rect(0, 0, 0.5f, 4);
  EXPECT_TRUE(Answer(kRectRectAt, a, b, out));
  EXPECT_FLOAT_EQ(At(out).x, memory::Ref<OrientedRect>(a).radius * 2);
  EXPECT_EQ(At(out).y, 0.0f);
  EXPECT_FALSE(Answer(kRectRectAt, Rect(10, 0, 1, 1), Rect(0, 0, 1, 1), out));
}

// A small square across each side of the unit square in turn: two of its corners inside, pushed
// out across that side by the depth of the overlap.
TEST_F(ContactsTest, RectanglesArePushedOutAcrossEachOfTheFourSides) {
  struct Case {
    float x, y, px, py;
  } cases[] = {{1.2f, 0, 0.3f, 0}, {-1.2f, 0, -0.3f, 0}, {0, 1.3f, 0, 0.2f}, {0, -1.3f, 0, -0.2f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
    const uint32_t out = Out();
    memory::Ref<Vec2f>(out) = {7.0f, 7.0f};
    EXPECT_TRUE(Answer(kRectRectAt, Rect(k.x, k.y, 0.5f, 0.5f), Rect(0, 0, 1, 1), out));
    EXPECT_NEAR(At(out).x, k.px, 1e-6f);
    EXPECT_NEAR(At(out).y, k.py, 1e-6f);
  }
}

// One corner (corner 2) inside, near a corner of b, with the sides its edges cross flagged and
// the push through the deeper one. Square a: its edge to corner 1 crosses b's side y = e1 and
// its edge to corner 3 the side x = -e0 (in b's frame), 0.3 against 0.1. A square turned by 45
// degrees whose corner 2 lies at (0.9, 0.8) in b's frame: both its neighbours lie beyond a
// corner of b, and the edges' parameters choose the sides, x = e0 for the edge to (3.73, 3.63)
// (it reaches x = e0 first) and y = e1 for the edge to (-1.93, 3.63); 0.2 through y = e1
// against 0.1.
TEST_F(ContactsTest, ACornerInsideIsPushedThroughTheDeeperOfTheSidesItsEdgesCross) {
  const float h = std::sqrt(0.5f), d = 2 * std::sqrt(2.0f);
  Ptr<OrientedRect> turned = New<OrientedRect>();
  *turned = {0.8f + d, 0.9f, 2, 2, -h, h, h, h, d};
  struct Case {
    uint32_t a;
    float x, y;
  } cases[] = {{Rect(1.2f, -1.4f, 0.5f, 0.5f), 0.3f, 0.0f}, {turned.address, 0.2f, 0.0f}};
  for (const Case& k : cases) {
    const uint32_t out = Out();
    EXPECT_TRUE(Answer(kRectRectAt, k.a, Rect(0, 0, 1, 1), out));
    EXPECT_NEAR(At(out).x, k.x, 1e-6f);
    EXPECT_NEAR(At(out).y, k.y, 1e-6f);
  }
}

TEST_F(ContactsTest, MovingPointAgainstACircle) {
  auto segment = [&](float x, float y, float dx, float dy) {
    Ptr<Segment2D> s = New<Segment2D>();
    *s = {x, y, dx, dy};
    return s.address;
  };
  uint32_t t = Alloc(4);
  struct Case {
    float x, y, dx, dy;
    bool hit;
    float t;
  } cases[] = {
      {-4, 0, 4, 0, true, 0.75f},   // enters at x = -1
      {-4, 0, 2, 0, false, 1.5f},   // beyond the end: t written, answer 0
      {0, 0, 4, 0, true, 0.25f},    // from inside: the exit
  };
  for (const Case& k : cases) {
    PlantF32(t, -99);
    c.eax = 0xFFFFFFFF;
    EXPECT_EQ((Call<guest::Cdecl, bool(uint32_t, uint32_t, uint32_t)>(kSegmentCircleAt, segment(k.x, k.y, k.dx, k.dy),
                                                                      Circle(0, 0, 1), t)),
              k.hit);
    EXPECT_FLOAT_EQ(memory::LoadF32(t), k.t);
  }
  PlantF32(t, -99);
  EXPECT_FALSE((Call<guest::Cdecl, bool(uint32_t, uint32_t, uint32_t)>(kSegmentCircleAt, segment(-4, 0, 0, 0),
                                                                       Circle(0, 0, 1), t)));
  EXPECT_EQ(memory::LoadF32(t), -99.0f);
}

TEST_F(ContactsTest, MovingPointAgainstARectangle) {
  Ptr<Segment2D> s = New<Segment2D>();
  *s = {-5, 0, 8, 0};  // along +x, which is the rectangle's axis 1
  uint32_t t = Alloc(4), normal = Out(), point = Out();
  using Sig = bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  uint32_t rect = Rect(0, 0, 2, 1);
  EXPECT_TRUE((Call<guest::Cdecl, Sig>(kSegmentRectAt, s.address, rect, t, normal, point)));
  EXPECT_FLOAT_EQ(memory::LoadF32(t), 0.5f);  // enters at x = -1
  EXPECT_EQ(At(normal).x, -1.0f);
  EXPECT_EQ(At(normal).y, 0.0f);
  EXPECT_EQ(At(point).x, -1.0f);  // the middle of the side hit
  EXPECT_EQ(At(point).y, 0.0f);
  *s = {-5, 0, 2, 0};
  EXPECT_FALSE((Call<guest::Cdecl, Sig>(kSegmentRectAt, s.address, rect, t, 0, 0)));
  EXPECT_FLOAT_EQ(memory::LoadF32(t), 2.0f);
  *s = {-5, 5, 8, 0};  // passes beside it
  EXPECT_FALSE((Call<guest::Cdecl, Sig>(kSegmentRectAt, s.address, rect, 0, 0, 0)));
  // Starting just past a corner and moving away: both axes' sides are met at small negative
  // parameters, which answer no hit and leave t alone.
  *s = {-1.004f, 2.004f, -8, 8};
  PlantF32(t, -99);
  EXPECT_FALSE((Call<guest::Cdecl, Sig>(kSegmentRectAt, s.address, rect, t, normal, point)));
  EXPECT_EQ(memory::LoadF32(t), -99.0f);
  // A rectangle off the origin turned by 30 degrees (axis 0 = (-sin, cos), axis 1 = (cos, sin)),
  // met against axis 1 from its far side: it enters through side 3 at 0.5 and leaves through
  // side 1 at 0.75, and the entry is the one reported.
  const float cs = std::sqrt(3.0f) / 2, sn = 0.5f;
  Ptr<OrientedRect> turned = New<OrientedRect>();
  *turned = {10, 20, 2, 1, -sn, cs, cs, sn, std::sqrt(5.0f)};
  *s = {10 + 5 * cs, 20 + 5 * sn, -8 * cs, -8 * sn};
  PlantF32(t, -99);
  EXPECT_TRUE((Call<guest::Cdecl, Sig>(kSegmentRectAt, s.address, turned.address, t, normal, point)));
  EXPECT_NEAR(memory::LoadF32(t), 0.5f, 1e-5);
  EXPECT_NEAR(At(normal).x, cs, 1e-5);  // side 3's outward normal: axis 1
  EXPECT_NEAR(At(normal).y, sn, 1e-5);
  EXPECT_NEAR(At(point).x, 10 + cs, 1e-5);  // the middle of side 3
  EXPECT_NEAR(At(point).y, 20 + sn, 1e-5);
  // Met against axis 0 from its near side: in through side 0 at 3 / 8, out through side 2.
  *s = {10 + 5 * sn, 20 - 5 * cs, -8 * sn, 8 * cs};
  EXPECT_TRUE((Call<guest::Cdecl, Sig>(kSegmentRectAt, s.address, turned.address, t, normal, point)));
  EXPECT_NEAR(memory::LoadF32(t), 3.0f / 8, 1e-5);
  EXPECT_NEAR(At(normal).x, sn, 1e-5);  // side 0's outward normal: minus axis 0
  EXPECT_NEAR(At(normal).y, -cs, 1e-5);
  EXPECT_NEAR(At(point).x, 10 + 2 * sn, 1e-5);
  EXPECT_NEAR(At(point).y, 20 - 2 * cs, 1e-5);
}

TEST_F(ContactsTest, RayAgainstAPlane) {
  auto vec = [&](float x, float y, float z) {
    Ptr<Vec3f> v = New<Vec3f>();
    *v = {x, y, z};
    return v.address;
  };
  using Sig = double(uint32_t, uint32_t, uint32_t, uint32_t);
  uint32_t q = vec(0, 0, 0), n = vec(0, 0, 1);
  EXPECT_EQ((Call<guest::Cdecl, Sig>(kRayPlaneAt, vec(0, 0, 4), vec(0, 0, -2), q, n)), 2.0);
  EXPECT_EQ((Call<guest::Cdecl, Sig>(kRayPlaneAt, vec(0, 0, 4), vec(1, 0, 0), q, n)), -1.0);
  EXPECT_EQ((Call<guest::Cdecl, Sig>(kRayPlaneAt, vec(0, 0, -4), vec(0, 0, -1), q, n)), -1.0);
  EXPECT_EQ((Call<guest::Cdecl, Sig>(kRayPlaneAt, vec(3, 3, 0), vec(0, 0, -1), q, n)), 0.0);
  EXPECT_EQ(c.fpuTop, 0u);
}

}  // namespace
}  // namespace math
