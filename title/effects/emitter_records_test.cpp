#include "title/effects/emitter_records.h"

#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/random.h"
#include "title/math/vector.h"

namespace effects {
namespace {

using guest::Cdecl;
using math::Vec3f;

using EmitSig = void(float, float, float, uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
constexpr uint32_t kEmitRecordAt = 0x618EF, kDrawKeyEqualsAt = 0x5FBB2;
constexpr uint32_t kTemplate = 0x1DF000;

struct Emitted {
  uint32_t def;
  Vec3f position, velocity;
  float preAge;
};

// Exact cosines and sines of quarter turns; other angles as the host computes them.
std::pair<double, double> CosSin(int32_t angle) {
  switch (angle & 0xFFFF) {
    case 0: return {1, 0};
    case 0x4000: return {0, 1};
    case 0x8000: return {-1, 0};
    case 0xC000: return {0, -1};
  }
  const double a = double(angle & 0xFFFF) * 6.283185307179586 / 65536.0;
  return {std::cos(a), std::sin(a)};
}

// The shared services faked with their owners' contracts, recording what they were given: the
// random float steps RandomState and hands out scripted values; rotations turn the matrix in
// place as the math routines do.
class EmitterRecordsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B47FC, -1.0f);
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      math::RandomState = math::RandomState * 1664525u + 1013904223u;
      ++draws;
      if (script.empty()) return 0.5f;
      const float r = script.front();
      script.pop_front();
      return r;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t axis, int32_t angle) {
      turns.push_back({axis, angle});
      const auto [co, si] = CosSin(angle);
      const float cf = float(co), sf = float(si);
      float* a = &memory::Ref<float>(m);
      auto at = [a](int r, int k) -> float& { return a[3 * r + k]; };
      const int p = axis == 0 ? 1 : 0, q = axis == 2 ? 1 : 2;
      for (int k = 0; k < 3; ++k) {
        const float u = at(p, k), w = at(q, k);
        if (axis == 1) {
          at(p, k) = cf * u - sf * w;
          at(q, k) = sf * u + cf * w;
        } else {
          at(p, k) = cf * u + sf * w;
          at(q, k) = cf * w - sf * u;
        }
      }
      return m;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return CosSin(a).first; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return CosSin(a).second; });
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      Vec3f& p = memory::Ref<Vec3f>(v);
      const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      p = {p.x / len, p.y / len, p.z / len};
      return double(len);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t d, uint32_t p, uint32_t v,
                                                                          float preAge) {
      emitted.push_back({d, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), preAge});
    });
    record = Alloc(72);
    memory::FillGuest(record, 0, 72);
  }
  EmitterRecord& E() { return memory::Ref<EmitterRecord>(record); }
  void Emit(int32_t time, int32_t orientation = 0, int32_t mx = 0, int32_t my = 0, int32_t swap = 0) {
    Call<Cdecl, EmitSig>(kEmitRecordAt, 100.0f, 200.0f, 300.0f, kTemplate, record, time, orientation, mx, my, swap);
  }

  std::deque<float> script;
  std::vector<std::pair<int32_t, int32_t>> turns;
  std::vector<Emitted> emitted;
  int draws = 0;
  uint32_t record = 0;
};

TEST_F(EmitterRecordsTest, NegativeRateEmitsOnMultiplesOfItsSize) {
  E().rate = -4, E().on = 1;
  E().velocity[2] = 1;
  std::vector<int32_t> times;
  for (int32_t t = 0; t <= 9; ++t) {
    const size_t before = emitted.size();
    Emit(t);
    if (emitted.size() != before) times.push_back(t);
  }
  EXPECT_EQ(times, (std::vector<int32_t>{0, 4, 8}));
  EXPECT_EQ(E().on, 1);  // on-phase length 0: always on
  EXPECT_EQ(draws, 3 * 5);
  EXPECT_EQ(emitted[0].def, kTemplate);
  EXPECT_EQ(emitted[0].preAge, 0.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(EmitterRecordsTest, PhasesAlternateAtRandomisedSwitchTimes) {
  E().rate = 2;
  E().velocity[2] = 1;
  E().onLength = 10, E().offLength = 6, E().on = 1, E().nextSwitch = 0;
  script = {0.75f};
  Emit(5);  // switch due: off for 6 x (0.75 - 0.5) + 6 + 5 = 12.5, cut to 12
  EXPECT_EQ(E().nextSwitch, 12);
  EXPECT_EQ(E().on, 0);
  EXPECT_TRUE(emitted.empty());
  Emit(12);  // not yet: 12 is not below 12
  EXPECT_TRUE(emitted.empty());
  EXPECT_EQ(draws, 1);
  script = {0.25f};
  Emit(13);  // on for 10 x -0.25 + 10 + 13 = 20.5, cut to 20; two particles
  EXPECT_EQ(E().nextSwitch, 20);
  EXPECT_EQ(E().on, 1);
  EXPECT_EQ(emitted.size(), 2u);
  // Rate 0 emits nothing but its phase still runs.
  E().rate = 0;
  script = {0.5f};
  Emit(21);
  EXPECT_EQ(E().on, 0);
  EXPECT_EQ(E().nextSwitch, 6 + 21);
  EXPECT_EQ(emitted.size(), 2u);
  // An on-phase length of 0 switches on at once, without a draw.
  E().rate = 1, E().onLength = 0;
  const int before = draws;
  Emit(40);
  EXPECT_EQ(E().on, 1);
  EXPECT_EQ(emitted.size(), 3u);
  EXPECT_EQ(draws - before, 5);
}

TEST_F(EmitterRecordsTest, PositionAndVelocityFollowOrientationMirrorsAndSwap) {
  E().rate = 1;
  E().offsetX = 5, E().offsetY = 7, E().height = 9;
  E().spread[0] = 8, E().spread[1] = 16, E().spread[2] = 32;
  E().yaw = 0xC000, E().pitch = 0;
  E().velocity[2] = 20, E().speedSpread = 4, E().cone = 0x4000;
  math::RandomState = 0x13579BDF;
  // r1, r2, r3 for the offset (z, y, x), r4 for the speed, r5 for the cone (none here).
  script = {0.75f, 0.25f, 1.0f, 1.0f, 0.0f};
  Emit(3, 0x4000, 0, 1, 1);
  ASSERT_EQ(emitted.size(), 1u);
  // Offset (4, -4, 8), not turned (0x4000 + 0xC000 wraps to 0); plus (7, -5, 9) from the base
  // offset turned a quarter: (11, -9, 17); y mirrored, then x and y swapped.
  EXPECT_EQ(emitted[0].position.x, 100.0f + 9.0f);
  EXPECT_EQ(emitted[0].position.y, 200.0f + 11.0f);
  EXPECT_EQ(emitted[0].position.z, 300.0f + 17.0f);
  // (0, 0, 20) + its direction x (1 - 0.5) x 4 = (0, 0, 22), which neither the spin about z
  // nor the offset's matrix turns.
  EXPECT_EQ(emitted[0].velocity.x, 0.0f);
  EXPECT_EQ(emitted[0].velocity.y, 0.0f);
  EXPECT_EQ(emitted[0].velocity.z, 22.0f);
  uint32_t s = 0x13579BDF;
  for (int k = 0; k < 4; ++k) s = s * 1664525u + 1013904223u;
  s = s * 1664525u + 1013904223u;  // the inline step for the spin
  EXPECT_EQ(turns, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {1, 0}, {2, int32_t(s >> 16)}, {1, 0}}));
  EXPECT_EQ(math::RandomState.Get(), s * 1664525u + 1013904223u);
}

TEST_F(EmitterRecordsTest, VelocityFrameBitOneIgnoresOrientationAndMirrors) {
  E().rate = 3;
  E().frame = 2;
  E().yaw = 0x8000, E().pitch = 0x4000;
  E().velocity[2] = 10;
  for (auto [orientation, mx, my, swap] : {std::tuple{0, 0, 0, 0}, std::tuple{0x4000, 1, 1, 1}}) {
    emitted.clear();
    turns.clear();
    Emit(1, orientation, mx, my, swap);
    ASSERT_EQ(emitted.size(), 3u);
    // (0, 0, 10) turned a quarter about y, then half about z: (-10, 0, 0).
    for (const Emitted& e : emitted) {
      EXPECT_EQ(e.velocity.x, -10.0f);
      EXPECT_EQ(e.velocity.y, 0.0f);
      EXPECT_EQ(e.velocity.z, 0.0f);
    }
    // Per particle: the offset's turns, the cone's, then the record's yaw and pitch.
    ASSERT_EQ(turns.size(), 18u);
    EXPECT_EQ(turns[0], (std::pair<int32_t, int32_t>{2, (orientation + 0x8000) & 0xFFFF}));
    EXPECT_EQ(turns[4], (std::pair<int32_t, int32_t>{2, 0x8000}));
    EXPECT_EQ(turns[5], (std::pair<int32_t, int32_t>{1, 0x4000}));
  }
  // Bit 0: the pitch alone. The cone's turn is trunc(cone x r5): 100 x 0.99 = 99.
  E().frame = 1, E().rate = 1, E().cone = 100;
  turns.clear();
  script = {0.5f, 0.5f, 0.5f, 0.5f, 0.99f};
  Emit(2);
  ASSERT_EQ(turns.size(), 5u);
  EXPECT_EQ(turns[3], (std::pair<int32_t, int32_t>{1, 99}));
  EXPECT_EQ(turns[4], (std::pair<int32_t, int32_t>{1, 0x4000}));
}

TEST_F(EmitterRecordsTest, DrawKeysCompareTheirFirst17Bytes) {
  const uint32_t a = Alloc(20), b = Alloc(20);
  for (uint32_t i = 0; i < 20; ++i) memory::Store8(a + i, uint8_t(0x30 + i));
  auto equals = [&] { return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kDrawKeyEqualsAt, a, b); };
  for (uint32_t changed : {0u, 7u, 8u, 9u, 12u, 13u, 14u, 16u, 17u, 19u}) {
    memory::CopyToGuest(b, memory::Host(a), 20);
    memory::Store8(b + changed, uint8_t(memory::Load8(b + changed) ^ 0x40));
    EXPECT_EQ(equals(), changed >= 17 ? 1u : 0u) << changed;
    EXPECT_EQ(c.esp, kStackTop);
  }
}

}  // namespace
}  // namespace effects
