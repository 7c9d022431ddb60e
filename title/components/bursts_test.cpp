/*
 * Calls the burst routines through their guest addresses while fakes replace the routines they
 * use. The random generator becomes a counter, which makes signs and angles predictable, and the
 * emit and marker fakes record what they are given. The tests then compare counts, templates,
 * velocities and start points with values worked out by hand.
 */
#include "title/components/bursts.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/entries.h"
#include "title/math/vector.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The emit fake appends to emits, points and velocities together, so one index means the same
// emission in all three as long as a test clears them together.
class BurstTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Counts up before returning, so setting draws to n makes the next draw n + 1, and starting
    // from 0 leaves the number of draws taken.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() { return ++draws; });
    // The cosine and sine stand in as two distinct values of the angle they are asked of.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      // Only the cosine fake records the angle, which leaves one entry per ring pass.
      angles.push_back(a);
      return double(a) / 65536.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return 0.25 - double(a) / 131072.0; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                         float preAge) {
      EXPECT_EQ(preAge, 0.0f);
      emits.push_back(def);
      // Copies the vectors during the call, because the bursts reuse the same guest memory for the
      // next pass.
      points.push_back(memory::Ref<Vec3f>(p));
      velocities.push_back(memory::Ref<Vec3f>(v));
    });
    Fake<Cdecl, uint32_t()>(0xEED94, []() { return 0x1000u; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 104u);
      return AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xEEC81, [this](uint32_t self, uint32_t, int32_t mode) {
      markers.push_back(mode);
      return self;
    });
    // Copies the vector without normalising it, so sphere velocities recorded here do not have the
    // length a real normalise would give.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t out) {
      memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(self);
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22C99, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 0.5f};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [](uint32_t out, uint32_t, int32_t node) {
      // Puts the node number into x, so the recorded point shows which node was asked for.
      memory::Ref<Vec3f>(out) = {float(node), 2.0f, 3.0f};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x24ADB, [](uint32_t out, uint32_t, uint32_t, uint32_t) {
      memory::Ref<Vec3f>(out) = {7.0f, 8.0f, 9.0f};
      return out;
    });
  }
  uint32_t draws = 0;
  std::vector<uint32_t> emits;
  std::vector<Vec3f> points, velocities;
  std::vector<int32_t> angles;
  std::vector<int32_t> markers;
};

// Ring bursts emit 300 times (150 passes of two templates), sphere bursts 250 (150 ring and
// 50 passes of two); each leaves one positioned object with its mode.
TEST_F(BurstTest, EmitCountsAndMarkersByMode) {
  struct Case {
    int32_t mode;
    size_t emits;
    // Modes 4 and -1 lie just outside the handled range on either side and must leave neither
    // particles nor a marker.
    std::vector<int32_t> markers;
  } cases[] = {{0, 250, {4}}, {1, 300, {3}}, {2, 250, {4}}, {3, 300, {2}}, {4, 0, {}}, {-1, 0, {}}};
  for (const Case& k : cases) {
    emits.clear();
    markers.clear();
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x2E276, Alloc(88), 0u, 0u, k.mode);
    EXPECT_EQ(emits.size(), k.emits) << k.mode;
    EXPECT_EQ(markers, k.markers) << k.mode;
    // The points are not cleared between cases, so this covers all emissions so far; they share
    // the one faked point.
    for (const Vec3f& p : points) EXPECT_EQ(p.x, 7.0f);
  }
  // The guest stack pointer is back where it began, so the nested frames were all released.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(BurstTest, RingStylesUseTheirTemplatesAndOthersOnlyDrawSigns) {
  const uint32_t point = Alloc(12);
  // The four templates of the ring burst, a pair for each style, every pass both of its pair.
  struct Case {
    int32_t style;
    uint32_t first, second;
  };
  for (const Case& k : {Case{1, 0x2AE7A8, 0x2AE800}, Case{3, 0x2AE858, 0x2AE8B0}}) {
    SCOPED_TRACE(k.style);
    emits.clear();
    velocities.clear();
    angles.clear();
    // Signs from 0xFFFA, 0xFFFB, 0xFFFC (even -, odd +, even -), then the angles 0xFFFD, and
    // 0xFFFE and 0xFFFF wrapped down to 0 and 1.
    draws = 0xFFF9;
    Call<Cdecl, void(uint32_t, int32_t)>(kSpawnRingBurstAt, point, k.style);
    ASSERT_EQ(emits.size(), 300u);
    ASSERT_EQ(angles.size(), 150u);
    EXPECT_EQ(std::vector<int32_t>(angles.begin(), angles.begin() + 3), (std::vector<int32_t>{0xFFFD, 0, 1}));
    for (size_t i = 0; i < emits.size(); i += 2) {
      EXPECT_EQ(emits[i], k.first);
      EXPECT_EQ(emits[i + 1], k.second);
      // Both along the pass's direction: cos and sin by the speed, the rise, each by its sign.
      const int32_t a = angles[i / 2];
      // With signs -, + and -, only y keeps its sign. The inner float casts follow the rounding
      // after the product with the speed; the first pass, at angle 0xFFFD, gives x as -(65533 /
      // 65536) times the speed.
      const Vec3f d{float(-float(double(a) / 65536.0 * kRingBurstSpeed())),
                    float(float((0.25 - double(a) / 131072.0) * kRingBurstSpeed())), float(-double(kRingBurstRise()))};
      for (size_t j : {i, i + 1})
        EXPECT_EQ((std::vector<float>{velocities[j].x, velocities[j].y, velocities[j].z}),
                  (std::vector<float>{d.x, d.y, d.z}))
            << j;
    }
  }
  emits.clear();
  draws = 0;
  Call<Cdecl, void(uint32_t, int32_t)>(kSpawnRingBurstAt, point, 2);
  EXPECT_TRUE(emits.empty());
  // Style 2 takes its three sign draws and returns before any angle is drawn.
  EXPECT_EQ(draws, 3u);
}

TEST_F(BurstTest, AtObjectBurstsAtTheNodeOrPulledTowardTheOther) {
  Call<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t)>(0x2E1A2, Alloc(88), 5, 1, 0u);
  // Stops the test here if nothing was emitted, since the next lines index the first point.
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points[0].x, 5.0f);
  EXPECT_EQ(points[0].y, 2.0f);

  points.clear();
  const uint32_t other = Alloc(88);
  const uint32_t position = Alloc(12);
  memory::Ref<Vec3f>(position) = {15.0f, 12.0f, 100.0f};
  // Slot 1 is the only one filled, so the position has to be asked for through that slot.
  const uint32_t table = MakeVtable({0, dispatch::TitleEntry(14, 0xBF0)});
  memory::Store32(other, table);
  Fake<Thiscall, uint32_t(uint32_t)>(dispatch::TitleEntry(14, 0xBF0), [other, position](uint32_t o) {
    EXPECT_EQ(o, other);
    return position;
  });
  Call<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t)>(0x2E1A2, Alloc(88), 5, 3, other);
  // Both gaps are 10, from 5 to 15 and from 2 to 12, so x and y move by the same amount. The other
  // object's z of 100 must not show: z stays 3.
  EXPECT_EQ(points[0].x, 5.0f + 10.0f * kBurstPullToOther());
  EXPECT_EQ(points[0].y, 2.0f + 10.0f * kBurstPullToOther());
  EXPECT_EQ(points[0].z, 3.0f);
}

}  // namespace
}  // namespace components
