/*
 * Runs the fan-of-copies routines by guest address against faked engine calls and checks what they
 * write, draw and emit. The fixture plants the constants the routines read and replaces the guest
 * functions they call; the fakes either compute simple values or append to shared vectors. A test
 * builds the record in guest memory, calls one routine and compares those vectors. The vectors
 * only grow during a test, so a test that cares about one call clears the log just before it.
 */
#include "title/powers/attached_effect.h"

#include <string>
#include <vector>

#include "title/math/vector.h"
#include "title/powers/test_power_objects.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;

// A 4x3 matrix in guest memory: rows 0..2 the axes, row 3 the translation.
struct M43 {
  // Element 3 * row + column, so m[9] to m[11] hold the translation. The fakes below index it the
  // same way.
  float m[12];
};

// Planted floats stand in for the constants in the image. They are chosen so that each leaves a
// distinct trace in the results: 1.5 shows up as the step between copies, 7 and 9 as the z speeds
// of the two emitted particles.
class AttachedEffectTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B3D48, 0.125f);
    PlantF32(0x1B59C4, 1.5f);
    PlantF32(0x1B47FC, 2.0f);
    PlantF32(0x1B4944, 0.5f);
    PlantF32(0x1B4A68, 7.0f);
    PlantF32(0x1B4A6C, 9.0f);
    Fake<Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(0x1480A, [this](uint32_t start, uint32_t size,
                                                                              int32_t n, uint32_t ctor) {
      // The fake does not run the element constructor. It writes 0x70 + i at +4 of element i
      // instead, so that a later call taking that word shows which group it came from.
      arrays.push_back({start, size, uint32_t(n), ctor});
      for (int32_t i = 0; i < n; ++i) memory::Store32(start + size * uint32_t(i) + 4, 0x70 + uint32_t(i));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      // Only pack 0x9ACC holds items; any other pack yields 0, which is how a test gets a missing
      // model. The + 1 tells a looked-up item from the name that was passed in.
      return pack == 0x9ACC ? item + 1 : 0u;
    });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x55D77, [this](uint32_t model, int32_t lo, int32_t hi, uint32_t a, uint32_t b, uint32_t cc, uint32_t d,
                        uint32_t e, uint32_t f) {
          EXPECT_EQ(lo, -1);
          EXPECT_EQ(hi, -1);
          boundsOf.push_back(model);
          // The first three are the minima, the last three the maxima: 6 - -4 = 10, 10 - -30 = 40,
          // 9 - 2 = 7. The largest lies on y, so code that looked at x alone would fail.
          const int32_t v[6] = {-4, -30, 2, 6, 10, 9};  // extents 10, 40, 7
          const uint32_t out[6] = {a, b, cc, d, e, f};
          for (int i = 0; i < 6; ++i) memory::Store32(out[i], uint32_t(v[i]));
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [this](uint32_t out, uint32_t object, int32_t node) {
      // Records whether the object asked about is the owner, and which node, so "world 1 6" means
      // node 6 of the right object.
      log.push_back("world " + std::to_string(object == owner) + " " + std::to_string(node));
      memory::Ref<M43>(out) = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 200, 300}};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) {
      memory::Ref<M43>(m) = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t order, int32_t angle) {
      EXPECT_EQ(order, 2);
      // Only logged, the matrix stays unrotated, which keeps expected positions simple sums. The
      // mask makes a negative angle and its 16-bit form print alike.
      log.push_back("rotate " + std::to_string(angle & 0xFFFF));
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36E94, [this](uint32_t m, float x, float y, float z) {
      log.push_back("translate " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
      M43& a = memory::Ref<M43>(m);
      // Moves along the matrix's own axes, not the world's, so the order of rotate and translate
      // matters to the result.
      for (int k = 0; k < 3; ++k) a.m[9 + k] += x * a.m[k] + y * a.m[3 + k] + z * a.m[6 + k];
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x37103, [this](uint32_t m, float x, float y, float z) {
      log.push_back("scale " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [](uint32_t out, uint32_t a, uint32_t b) {
      // Both inputs are copied first because the output may be the same matrix as either of them.
      // Only row 3 adds the second translation, as for affine matrices.
      const M43 x = memory::Ref<M43>(a), y = memory::Ref<M43>(b);
      M43 r{};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
          float s = i == 3 ? y.m[9 + j] : 0.0f;
          for (int k = 0; k < 3; ++k) s += x.m[3 * i + k] * y.m[3 * k + j];
          r.m[3 * i + j] = s;
        }
      memory::Ref<M43>(out) = r;
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t m, uint32_t v) {
      // Row 3 is left out: this turns a direction and must not move it. A position has to add the
      // translation separately.
      const M43 a = memory::Ref<M43>(m);
      const Vec3f x = memory::Ref<Vec3f>(v);
      memory::Ref<Vec3f>(out) = {x.x * a.m[0] + x.y * a.m[3] + x.z * a.m[6], x.x * a.m[1] + x.y * a.m[4] + x.z * a.m[7],
                                 x.x * a.m[2] + x.y * a.m[5] + x.z * a.m[8]};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t flag, uint32_t,
                        uint32_t player, int32_t lo, int32_t hi) {
          log.push_back("draw " + std::to_string(model) + " " + std::to_string(second) + " " + std::to_string(flag) +
                        " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
                        std::to_string(player) + " " + std::to_string(lo) + " " + std::to_string(hi));
          return 0u;
        });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t at, uint32_t dir) {
      tips.push_back(memory::Ref<Vec3f>(at));
      groupsPlaced.push_back(g);
      EXPECT_EQ(memory::Ref<Vec3f>(dir).y, 1.0f);
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [](uint32_t) {});
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) { ended.push_back(g); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x9B5BC, [](uint32_t out) {
      // A fixed "random" vector: scaled by the planted 0.5 it gives y 0.25 and z -0.5, the values
      // expected of the emits.
      memory::Ref<Vec3f>(out) = {0.0f, 0.5f, -1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float) {
      // Each row is definition, point y, point z, velocity z. The definition addresses lie below
      // 2^24, so a float holds them exactly.
      emits.push_back({float(def), memory::Ref<Vec3f>(p).y, memory::Ref<Vec3f>(p).z, memory::Ref<Vec3f>(v).z});
    });
    owner = MakeObject(11.0f, 13.0f, 17.0f);
    self = Alloc(sizeof(AttachedEffect));
    // Garbage in every byte makes a field that construction forgets visible; on zeroed memory the
    // checks for 0 would pass by luck.
    memory::FillGuest(self, 0xEE, sizeof(AttachedEffect));
  }
  // Goes through the attaching constructor, so each call also adds an entry to arrays and, when
  // the model is found, to boundsOf.
  void Build(int32_t count, int16_t spread = 0x1000) {
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t)>(
        0x9D35D, self, owner, 0x9ACC, 0x3000, 0x4000, 6, count, spread);
  }
  AttachedEffect& E() { return memory::Ref<AttachedEffect>(self); }
  float Offset(int32_t i) { return Call<Thiscall, float(uint32_t, int32_t)>(0x9BDBE, self, i); }
  // The routine returns a 16-bit angle, so only the low half is compared.
  uint32_t Angle(int32_t i) { return Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x9BE0B, self, i) & 0xFFFF; }

  uint32_t owner = 0, self = 0;
  std::vector<std::vector<uint32_t>> arrays;
  std::vector<uint32_t> boundsOf, groupsPlaced, ended;
  std::vector<std::string> log;
  std::vector<Vec3f> tips;
  std::vector<std::vector<float>> emits;
};

TEST_F(AttachedEffectTest, ConstructionAndAttach) {
  Call<Thiscall, uint32_t(uint32_t)>(0x9CAF0, self);
  EXPECT_EQ(E().count, -1);
  EXPECT_EQ(E().node, -1);
  EXPECT_EQ(E().size, 0);
  EXPECT_EQ(E().word24, 0);
  EXPECT_EQ(E().owner, 0u);
  EXPECT_EQ(E().model, 0u);
  EXPECT_EQ(E().animation, 0u);
  // One call builds five elements of 56 bytes from +28, ending at 28 + 280 = 308, where the owner
  // handle begins.
  EXPECT_EQ(arrays, (std::vector<std::vector<uint32_t>>{{self + 28, 56, 5, 0x2BEB9}}));

  Build(3);
  EXPECT_EQ(E().count, 3);
  EXPECT_EQ(E().node, 6);
  EXPECT_EQ(E().spread, 0x1000);
  EXPECT_EQ(E().scale, 1.0f);
  EXPECT_EQ(E().owner, owner);
  EXPECT_EQ(E().model, 0x3001u);
  EXPECT_EQ(E().animation, 0x4001u);
  EXPECT_EQ(E().size, 40);
  // A single entry shows that the plain constructor measured nothing and that attaching measured
  // the looked-up model once.
  EXPECT_EQ(boundsOf, std::vector<uint32_t>{0x3001});

  // A missing model keeps size 0.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t)>(
      0x9CF45, self, owner, 0x1234, 0x3000, 0x4000, 6, 3, 0x1000);
  // The record still held size 40 from the build above, so this also shows that attaching again
  // clears the old size.
  EXPECT_EQ(E().model, 0u);
  EXPECT_EQ(E().size, 0);
}

TEST_F(AttachedEffectTest, FanOffsetsAndAngles) {
  Build(2);
  // Copy 0 gets the small constant offset and negative indices count as 0. Beyond that, odd copies
  // go to the plus side and even ones to the minus side, a step further for each pair: copy 3 is
  // in pair 2, so 2 * 1.5 = 3.
  EXPECT_EQ(Offset(0), 0.125f);
  EXPECT_EQ(Offset(-2), 0.125f);
  EXPECT_EQ(Offset(1), 1.5f);
  EXPECT_EQ(Offset(2), -1.5f);
  EXPECT_EQ(Offset(3), 3.0f);
  EXPECT_EQ(Offset(4), -3.0f);
  // The spread is divided by the count: 0x1000 / 2 = 0x800 for each pair, with a quarter turn
  // (0x4000) taken off. Copy 3 gets 2 * 0x800 - 0x4000 = 0xD000.
  EXPECT_EQ(Angle(0), 0xC000u);
  EXPECT_EQ(Angle(1), uint32_t(0x0800 - 0x4000) & 0xFFFF);
  EXPECT_EQ(Angle(2), uint32_t(-0x0800 - 0x4000) & 0xFFFF);
  EXPECT_EQ(Angle(3), uint32_t(0x1000 - 0x4000) & 0xFFFF);
  E().count = 0;  // no step to divide out
  EXPECT_EQ(Angle(1), 0xC000u);
}

TEST_F(AttachedEffectTest, SevenCopiesDrawnTipsOfTheFirstFive) {
  Build(7);
  log.clear();
  Call<Thiscall, void(uint32_t)>(0x9CB9E, self);
  std::vector<std::string> draws, rotations;
  for (const std::string& s : log) {
    if (s.rfind("draw", 0) == 0) draws.push_back(s);
    if (s.rfind("rotate", 0) == 0) rotations.push_back(s);
  }
  ASSERT_EQ(draws.size(), 7u);
  EXPECT_EQ(draws[0], "draw " + std::to_string(0x3001) + " " + std::to_string(0x4001) + " 1 " + std::to_string(11.0f) +
                          " " + std::to_string(13.0f) + " " + std::to_string(17.0f) + " 0 -1 -1");
  // The expected angles come from the angle routine itself, so this checks that drawing uses it in
  // index order; its values are pinned in the test above.
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(rotations[i], "rotate " + std::to_string(Angle(i)));
  // The copy moves along the rotation axis, scaled in y and z only.
  EXPECT_EQ(log[1], "scale " + std::to_string(1.0f) + " " + std::to_string(1.0f) + " " + std::to_string(1.0f));
  EXPECT_EQ(log[3], "translate " + std::to_string(0.125f) + " " + std::to_string(0.0f) + " " + std::to_string(0.0f));

  Call<Thiscall, void(uint32_t)>(0x9CFAF, self);
  ASSERT_EQ(tips.size(), 5u);
  // The record has room for five groups, so copies 5 and 6 are drawn but get no tip. The values
  // are those the array fake stored in the groups.
  EXPECT_EQ(ended, (std::vector<uint32_t>{0x70, 0x71, 0x72, 0x73, 0x74}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(groupsPlaced[i], self + 28 + 56 * uint32_t(i));
  // Tip of copy 1: translation + offset along the second row, + (0, 2, 0) x (40 - 3).
  EXPECT_EQ(tips[1].x, 100.0f);
  EXPECT_EQ(tips[1].y, 200.0f + 1.5f + 74.0f);
  // Two particle definitions for each of the five tips; the pair for the first tip is checked.
  ASSERT_EQ(emits.size(), 10u);
  EXPECT_EQ(emits[0], (std::vector<float>{float(0x44C348), 0.25f, -0.5f, 7.0f}));
  EXPECT_EQ(emits[1], (std::vector<float>{float(0x44C3A0), 0.25f, -0.5f, 9.0f}));
}

TEST_F(AttachedEffectTest, NoCopiesDrawOrEmitNothing) {
  // Both cases share the vectors, so the checks for emptiness cover the two rounds together.
  for (int32_t count : {0, -1}) {
    Build(count);
    log.clear();
    Call<Thiscall, void(uint32_t)>(0x9CB9E, self);
    Call<Thiscall, void(uint32_t)>(0x9CFAF, self);
    for (const std::string& s : log) EXPECT_EQ(s.rfind("draw", 0), std::string::npos) << count;
    EXPECT_TRUE(tips.empty());
    EXPECT_TRUE(emits.empty());
  }
  // An empty owner draws nothing at all.
  Build(3);
  E().owner = 0;
  log.clear();
  Call<Thiscall, void(uint32_t)>(0x9CB9E, self);
  // Not even the node's world transform is asked for, so the owner is tested before other work.
  EXPECT_TRUE(log.empty());
}

TEST_F(AttachedEffectTest, DirectionIgnoresTheOffsetAndTakesNegativeIndicesAsZero) {
  Build(3);
  const uint32_t out = Alloc(12), position = Alloc(12), direction = Alloc(12);
  log.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x9CCBD, self, out, -3)), out);
  // No translate entry appears, so the fan offset has no part in the direction, and -3 gives the
  // angle of copy 0.
  EXPECT_EQ(log, (std::vector<std::string>{"world 1 6", "rotate " + std::to_string(0xC000)}));
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 2.0f);
  Call<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x9CD66, self, 2, position, direction);
  // Copy 2 lies one step to the minus side: 200 - 1.5. The position excludes the tip length.
  EXPECT_EQ(memory::Ref<Vec3f>(position).y, 198.5f);
  EXPECT_EQ(memory::Ref<Vec3f>(direction).y, 2.0f);
  // A caller that wants no direction passes none.
  memory::Ref<Vec3f>(position) = {};
  Call<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x9CD66, self, 1, position, 0);
  // The position was cleared first, so 201.5 can only come from this call.
  EXPECT_EQ(memory::Ref<Vec3f>(position).y, 201.5f);
}

}  // namespace
}  // namespace powers
