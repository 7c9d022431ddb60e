/*
 * Drives two title routines, the arc at kArcAt and the sweep at kSweepAt, through guest memory and
 * checks what they write back. The base fixture plants constants and fakes the routines they call,
 * so the expected numbers can be worked out by hand. PointSweepTest adds fakes that answer from
 * its own members: a test fills candidates, hits and wallAfter, calls Sweep, then reads casts,
 * swept and released to see what was passed on. Sweep returns 2 for an object, 1 for a wall and 0
 * for nothing. Its outputs start from marker values, so an untouched output can be told from a
 * written one.
 */
#include <cmath>
#include <map>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kArcAt = 0x5A40F, kSweepAt = 0x5CF33;
constexpr double kArcTestPi = 3.14159265358979323846;
constexpr uint32_t ArcSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x220 + n); }

class ArcsAndSweepsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The expected results below rest on these numbers: 0.5 turns a radius of 4 into the arc's
    // half-width of 2, and 50 is the length of a sweep that meets no object.
    PlantF32(math::kHalf.kAddress, 0.5f);
    PlantF32(kOverlapMargin.kAddress, 2.0f);
    PlantF32(kArcAngleScale.kAddress, 65536.0f);
    PlantF32(kSweepLargestReach.kAddress, 1000.0f);
    PlantF32(kIdleRadius.kAddress, 50.0f);
    PlantF32(math::kContactEps.kAddress, 0.01f);
    PlantF32(math::kSmallThreshold.kAddress, 0.001f);
    PlantF32(math::kMinusOne.kAddress, -1.0f);
    PlantF32(kSweepRayReach.kAddress, 7.0f);
    PlantF32(kFreeTurnRate.kAddress, 9.0f);
    // The index in this list must match the n given to ArcSlot, because the objects are called
    // through this table. Slots holding 0 have no routine behind them.
    vtable = MakeVtable({0, ArcSlot(1), 0, 0, 0, ArcSlot(5), 0, ArcSlot(7)});
    Fake<Thiscall, uint32_t(uint32_t)>(ArcSlot(1), [](uint32_t self) { return self + 56; });
    Fake<Thiscall, double(uint32_t)>(ArcSlot(5), [](uint32_t self) { return memory::Ref<GameObject>(self).word8; });
    Fake<Thiscall, double(uint32_t)>(ArcSlot(7), [](uint32_t self) {
      return memory::Ref<GameObject>(self).objectHeight;
    });
    // Normalises the vector in place and also copies it to the result address. A zero vector would
    // divide by zero and give NaN.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t result) {
      Vec3f& v = memory::Ref<Vec3f>(self);
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      v = {v.x / l, v.y / l, v.z / l};
      memory::Ref<Vec3f>(result) = v;
      return result;
    });
    // Quarter turns exactly, as the title's table gives them.
    auto cosine = [](int32_t a) {
      // std::cos leaves a tiny remainder instead of 0 at a quarter turn, so multiples of 0x4000
      // come from the table: 0x8000 >> 14 is 2, which gives -1. Masking with 3 brings negative
      // angles in as well; -0x4000 gives index 3.
      static const double quarter[4] = {1, 0, -1, 0};
      return (a & 0x3FFF) ? std::cos(a * 2 * kArcTestPi / 65536) : quarter[(a >> 14) & 3];
    };
    Fake<Cdecl, double(int32_t)>(0x3748B, cosine);
    // Sine is the cosine a quarter turn earlier: 0x4000 becomes 0 and gives exactly 1.
    Fake<Cdecl, double(int32_t)>(0x37520, [cosine](int32_t a) { return cosine(a - 0x4000); });
  }
  // Puts a guest object in place with the fake vtable. The radius goes into word8 and the height
  // into objectHeight, which slots 5 and 7 hand back.
  uint32_t Object(Vec3f at, float radius = 4, float height = 5) {
    const uint32_t o = Alloc(88);
    memory::Store32(o, vtable);
    memory::Ref<GameObject>(o).position = at;
    memory::Ref<GameObject>(o).word8 = radius;
    memory::Ref<GameObject>(o).objectHeight = height;
    return o;
  }

  uint32_t vtable = 0;
};

TEST_F(ArcsAndSweepsTest, ArcRunsFromBeyondTheSecondNodeOverTheApex) {
  // A = (2, 3, 1), B = (2, 13, 1): M = (2, 8, 1 + lift), W = (0, 5 + 2, 0), V = (-4 x 0.5, 0, 0).
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [](uint32_t result, uint32_t, int32_t node) {
    memory::Ref<Vec3f>(result) = node == 1 ? Vec3f{2, 3, 1} : Vec3f{2, 13, 1};
    return result;
  });
  // There is room for five points where at most four are asked for, so the last one shows a write
  // beyond the count.
  const uint32_t object = Object({0, 0, 0}, 4), out = Alloc(5 * 12);
  struct Case {
    int32_t count;
    std::vector<Vec3f> points;
  };
  // Four points are a quarter turn apart: M + W = (2, 15, 4), M + V = (0, 8, 4), M - W = (2, 1, 4)
  // and M - V = (4, 8, 4). One point gives just M + W, and a zero or negative count must write
  // nothing.
  for (const Case& k : {Case{4, {{2, 15, 4}, {0, 8, 4}, {2, 1, 4}, {4, 8, 4}}}, Case{1, {{2, 15, 4}}},
                        Case{0, {}}, Case{-2, {}}}) {
    // Refilled for each case, as points left from the case before would hide a missing or surplus
    // write.
    for (uint32_t i = 0; i < 5; ++i) memory::Ref<Vec3f>(out + 12 * i) = {99, 99, 99};
    Call<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, int32_t, float)>(kArcAt, object, 1, 2, out, k.count, 3.0f);
    for (size_t i = 0; i < 5; ++i) {
      const Vec3f got = memory::Ref<Vec3f>(out + 12 * uint32_t(i));
      const Vec3f want = i < k.points.size() ? k.points[i] : Vec3f{99, 99, 99};
      EXPECT_NEAR(got.x, want.x, 1e-5) << k.count << " point " << i;
      EXPECT_NEAR(got.y, want.y, 1e-5) << k.count << " point " << i;
      EXPECT_NEAR(got.z, want.z, 1e-5) << k.count << " point " << i;
    }
  }
}

// The fakes read the members at the time of the call, so a test can change them after SetUp and
// between two sweeps.
class PointSweepTest : public ArcsAndSweepsTest {
 protected:
  // One call of the routine that gathers candidates, with its arguments in order except the
  // address of the list.
  struct Cast {
    Vec3f at;
    uint32_t heading;
    float reachA, reachB;
    uint32_t low, high, tail0, tail1, tail2;
  };
  // One call of the wall sweep. It is recorded before the fake moves the point, so from holds the
  // start.
  struct Swept {
    Vec3f from, by;
    float radius;
    uint32_t mode, word;
  };

  void SetUp() override {
    ArcsAndSweepsTest::SetUp();
    Fake<Thiscall, double(uint32_t)>(0x1730D, [](uint32_t v) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      return double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    });
    // Gives the angle in 65536ths of a turn, y first: (1, 0) is 0x4000, and (-1, 0) is -0x4000,
    // which the mask turns into 0xC000.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      return int64_t(std::lround(std::atan2(y, x) * 32768 / kArcTestPi)) & 0xFFFF;
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float a, float b,
                                                uint32_t low, uint32_t high, uint32_t list, uint32_t t0, uint32_t t1,
                                                uint32_t t2) {
      casts.push_back({{x, y, z}, heading, a, b, low, high, t0, t1, t2});
      // link points at the word to fill next: first the list head, then the first word of the node
      // just added. The list therefore keeps the order of candidates.
      uint32_t* link = &memory::Ref<uint32_t>(list);
      for (uint32_t o : candidates) {
        const uint32_t node = Alloc(16);
        memory::Ref<LinkNode>(node).value = o;
        *link = node;
        link = &memory::Ref<uint32_t>(node);
      }
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x2BE1A, [this](uint32_t rect, uint32_t centre, float radius, uint32_t halves, uint32_t heading) {
          math::OrientedRect& r = memory::Ref<math::OrientedRect>(rect);
          // The centre's x is copied unchanged, so the segment fake below can find it in hits by
          // its exact float value.
          r = {memory::LoadF32(centre), memory::LoadF32(centre + 4), memory::LoadF32(halves),
               memory::LoadF32(halves + 4), 0, 0, 0, 0, radius};
          rectHeadings.push_back(heading & 0xFFFF);
          return rect;
        });
    // The shapes answer by their centre's x: the parameter t and, for rectangles, a side normal.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x39D1C, [this](uint32_t segment, uint32_t rect, uint32_t t, uint32_t normal, uint32_t point) {
          EXPECT_EQ(point, 0u);
          // t has to arrive as the planted -1. Since the fake returns false even for a hit, the
          // sweep must judge by t alone.
          EXPECT_EQ(memory::LoadF32(t), -1.0f);
          CheckSegment(segment);
          const Hit& h = hits.at(memory::Ref<math::OrientedRect>(rect).x);
          memory::StoreF32(t, h.t);
          memory::StoreF32(normal, h.nx);
          memory::StoreF32(normal + 4, h.ny);
          return false;  // the answer is not consulted
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x39BBF, [this](uint32_t segment, uint32_t circle, uint32_t t) {
      EXPECT_EQ(memory::LoadF32(t), -1.0f);
      CheckSegment(segment);
      memory::StoreF32(t, hits.at(memory::Ref<math::Circle2D>(circle).x).t);
      return false;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x59CD8, [this](uint32_t at, float dx, float dy, float dz, float radius, uint32_t mode, uint32_t normal,
                        uint32_t word) {
          swept.push_back({memory::Ref<Vec3f>(at), {dx, dy, dz}, radius, mode, word});
          Vec3f& q = memory::Ref<Vec3f>(at);
          // A negative wallAfter means a free path, and the point moves the whole way. Otherwise
          // it stops wallAfter along x and gets a normal of length 5, so a test can see whether
          // the sweep scales it to unit length.
          if (wallAfter < 0) {
            q = {q.x + dx, q.y + dy, q.z + dz};
            return 0u;
          }
          q = {q.x + wallAfter, q.y, q.z};
          memory::Ref<Vec3f>(normal) = {-3, 0, 4};
          return 1u;
        });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
      ++released;
      memory::Store32(head, 0);
      return 0u;
    });
    position = Alloc(12);
    direction = Alloc(12);
    distance = Alloc(4);
    normal = Alloc(12);
    hitObject = Alloc(4);
    memory::Ref<Vec3f>(position) = {0, 0, 0};
    memory::Ref<Vec3f>(direction) = {1, 0, 0};
  }
  // The segment must carry the direction unscaled. Its t is then a multiple of the direction,
  // which is how t = 30 can lie beyond the end of a direction of length 1.
  void CheckSegment(uint32_t segment) {
    const math::Segment2D s = memory::Ref<math::Segment2D>(segment);
    const Vec3f p = memory::Ref<Vec3f>(position), d = memory::Ref<Vec3f>(direction);
    EXPECT_EQ(s.x, p.x);
    EXPECT_EQ(s.y, p.y);
    EXPECT_EQ(s.dx, d.x);
    EXPECT_EQ(s.dy, d.y);
  }
  // Resets the three outputs before the call, so a test may sweep repeatedly. The fixed arguments
  // are a radius of 1.5 and a vertical reach of 10.
  uint32_t Sweep(uint32_t low = 0, uint32_t high = 2) {
    memory::StoreF32(distance, -7);
    memory::Ref<Vec3f>(normal) = {-7, -7, -7};
    memory::Store32(hitObject, 0xDEAD);
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSweepAt, position, direction, 1.5f, 10.0f, low, high, distance, normal, hitObject);
  }
  Vec3f Normal() { return memory::Ref<Vec3f>(normal); }

  struct Hit {
    float t, nx = 0, ny = 0;
  };
  // Keyed by the centre's x. A candidate whose x has no entry makes at() throw, so each object
  // that gets tested against the segment needs one.
  std::map<float, Hit> hits;
  std::vector<uint32_t> candidates;
  std::vector<Cast> casts;
  std::vector<Swept> swept;
  std::vector<uint32_t> rectHeadings;
  float wallAfter = -1;
  int released = 0;
  uint32_t position = 0, direction = 0, distance = 0, normal = 0, hitObject = 0;
};

TEST_F(PointSweepTest, AZeroDirectionFindsNothingAndWritesNothing) {
  memory::Ref<Vec3f>(direction) = {0.05f, 0.05f, 0};  // squared length 0.005, below 0.01
  EXPECT_EQ(Sweep(), 0u);
  // The routine leaves before it gathers candidates, and the outputs keep their marker values.
  EXPECT_TRUE(casts.empty());
  EXPECT_EQ(memory::LoadF32(distance), -7.0f);
  EXPECT_EQ(Normal().x, -7.0f);
  EXPECT_EQ(memory::Load32(hitObject), 0xDEADu);
}

TEST_F(PointSweepTest, TheFirstStandingCandidateIsReported) {
  // A hit at t = 5 along (1, 0, 0) is the point (5, 0). Seen from the centre (6, 1) that is (-1,
  // -1), and dividing by sqrt(2) gives about -0.7071 for both parts.
  const uint32_t o = Object({6, 1, 0});
  candidates = {o};
  hits[6] = {5};
  EXPECT_EQ(Sweep(0x40, 0x2), 2u);
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].heading, 0u);
  // 7 and 9 are the planted kSweepRayReach and kFreeTurnRate; being different, they would show a
  // swap.
  EXPECT_EQ(casts[0].reachA, 7.0f);
  EXPECT_EQ(casts[0].reachB, 9.0f);
  EXPECT_EQ(casts[0].low, 0x40u);
  EXPECT_EQ(casts[0].high, 0x2u);
  EXPECT_EQ(casts[0].tail0, 0u);
  EXPECT_EQ(casts[0].tail1, 0u);
  EXPECT_EQ(casts[0].tail2, 1u);
  EXPECT_EQ(memory::Load32(hitObject), o);
  EXPECT_EQ(memory::LoadF32(distance), 5.0f);
  // The normal runs from the object's centre to the hit point (5, 0), flat and of unit length.
  EXPECT_NEAR(Normal().x, -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(Normal().y, -std::sqrt(0.5), 1e-6);
  EXPECT_EQ(Normal().z, 0.0f);
  ASSERT_EQ(swept.size(), 1u);
  EXPECT_EQ(swept[0].by.x, 5.0f);  // up to the object
  EXPECT_EQ(swept[0].radius, 1.5f);
  EXPECT_EQ(swept[0].word, 0u);
  // The candidate list has to be released exactly once per sweep.
  EXPECT_EQ(released, 1);
}

TEST_F(PointSweepTest, CandidatesAreTakenInListOrder) {
  struct Case {
    std::vector<std::pair<float, float>> candidates;  // t, height of the object
    uint32_t result;
    int reported;  // index into candidates, -1 for none
  };
  // Vertical reach 10 from z = 0, object height 5: an object stands from z = -15 to z = 10.
  for (const Case& k : {
           Case{{{3, 20}, {6, 0}}, 0, -1},    // the nearer one is too high; the farther one is not nearer than it
           Case{{{6, 20}, {3, 0}}, 2, 1},     // a nearer one after a dropped one still counts
           Case{{{6, 0}, {3, 0}}, 2, 0},      // a standing one ends the walk
           Case{{{3, -15}}, 2, 0},
           Case{{{3, -15.5f}}, 0, -1},
           Case{{{3, 10}}, 2, 0},
           Case{{{3, 10.5f}}, 0, -1},
           Case{{{0.0005f, 0}}, 0, -1},       // not beyond the threshold
           Case{{{1200, 0}}, 0, -1},          // not below the largest reach
           Case{{{30, 0}}, 2, 0},             // beyond the end of the direction: counts
       }) {
    candidates.clear();
    hits.clear();
    swept.clear();
    for (size_t i = 0; i < k.candidates.size(); ++i) {
      // Each candidate gets its own x, 100, 101 and so on, so that each finds its own t in hits.
      const float x = 100.0f + float(i);
      candidates.push_back(Object({x, 0, k.candidates[i].second}));
      hits[x] = {k.candidates[i].first};
    }
    const uint32_t result = Sweep();
    EXPECT_EQ(result, k.result) << k.candidates[0].first << " " << k.candidates[0].second;
    if (k.reported < 0) {
      EXPECT_EQ(memory::Load32(hitObject), 0xDEADu);
      EXPECT_EQ(memory::LoadF32(distance), -7.0f);
      // The wall sweep still runs once when no object stands, now over the full reach.
      ASSERT_EQ(swept.size(), 1u);
      EXPECT_EQ(swept[0].by.x, 50.0f);  // the full reach
    } else {
      EXPECT_EQ(memory::Load32(hitObject), candidates[size_t(k.reported)]);
      EXPECT_EQ(memory::LoadF32(distance), k.candidates[size_t(k.reported)].first);
    }
  }
}

TEST_F(PointSweepTest, AWallInFrontHidesTheObject) {
  const uint32_t o = Object({6, 0, 0});
  candidates = {o};
  hits[6] = {5};
  // The wall at 2 lies before the object at 5. The wall sweep only goes as far as the object, so a
  // wall it meets is the nearer of the two.
  wallAfter = 2;
  EXPECT_EQ(Sweep(), 1u);
  EXPECT_EQ(memory::Load32(hitObject), 0u);
  EXPECT_EQ(memory::LoadF32(distance), 2.0f);
  // The fake's normal (-3, 0, 4) divided by its length of 5.
  EXPECT_NEAR(Normal().x, -0.6, 1e-6);
  EXPECT_NEAR(Normal().z, 0.8, 1e-6);
  // With no object found the wall is still reported.
  candidates.clear();
  EXPECT_EQ(Sweep(), 1u);
  EXPECT_EQ(memory::Load32(hitObject), 0u);
  EXPECT_EQ(swept.back().by.x, 50.0f);
}

TEST_F(PointSweepTest, RectanglesAnswerWithTheirSideNormal) {
  const uint32_t o = Object({6, 0, 0}, 3);
  memory::Ref<GameObject>(o).stateMaskLow = kMaskRectangle;
  memory::Ref<GameObject>(o).rectHalfSize[0] = 2;
  memory::Ref<GameObject>(o).rectHalfSize[1] = 1;
  memory::Ref<GameObject>(o).rectAngle = 0x1234;
  candidates = {o};
  // The side normal (0, -2) must come out as (0, -1, 0). The line from the centre (6, 0) to the
  // hit point (4, 0) would give (-1, 0, 0), so the result shows which of the two was used.
  hits[6] = {4, 0, -2};
  EXPECT_EQ(Sweep(), 2u);
  EXPECT_EQ(rectHeadings, (std::vector<uint32_t>{0x1234}));
  EXPECT_EQ(memory::LoadF32(distance), 4.0f);
  EXPECT_EQ(Normal().x, 0.0f);
  EXPECT_EQ(Normal().y, -1.0f);
  EXPECT_EQ(Normal().z, 0.0f);
}

TEST_F(PointSweepTest, TheMaskWordsChooseTheSweepMode) {
  struct Case {
    uint32_t low, high, mode;
  };
  // Bit 0x100000 of the low word gives mode 5 whatever the high word holds. Without it, bit 0x2 of
  // the high word gives mode 1, and its absence mode 3; 0x6 contains that bit and 1 does not.
  for (const Case& k : {Case{0x100000, 0, 5}, Case{0x100000, 2, 5}, Case{0, 0, 3}, Case{0x8, 1, 3}, Case{0, 2, 1},
                        Case{0x8, 0x6, 1}}) {
    swept.clear();
    Sweep(k.low, k.high);
    ASSERT_EQ(swept.size(), 1u);
    EXPECT_EQ(swept[0].mode, k.mode) << std::hex << k.low << " " << k.high;
  }
}

}  // namespace
}  // namespace core
