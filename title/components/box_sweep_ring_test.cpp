/*
 * Runs the box sweep's update through its virtual table and checks the ring it draws step by step.
 * The fakes stand for the random source, the trigonometry, the trail pairs, the particle emitter
 * and the box query, and record their arguments in call order. The query reports an empty box, so
 * these tests see that damage is looked for and at what size, but no object is hurt. Attach
 * chooses the limit and stores the component in sweep; Step must follow it, as it calls through
 * that address.
 */
#include <vector>

#include "title/components/box_sweep_damage.h"
#include "title/components/model_sample_components.h"
#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kRingTestRandomNextAt = 0xE7AED;
constexpr uint32_t kRingTestCosAt = 0x3748B;
constexpr uint32_t kRingTestSinAt = 0x37520;
constexpr uint32_t kRingTestIsActiveAt = 0x5F1F1;
constexpr uint32_t kRingTestMoveAt = 0x5F22E;
constexpr uint32_t kRingTestCreateAt = 0x6121C;
constexpr uint32_t kRingTestEmitAt = 0x60571;
constexpr uint32_t kRingTestZeroVector = 0x2AFA3C;
constexpr uint32_t kRingTestPushMaskAt = 0x590FF;
constexpr uint32_t kRingTestPopMaskAt = 0x59128;
constexpr uint32_t kRingTestQueryAt = 0x5AC73;

// cos and sin of an Angle16 as exact fractions, so that every ring point is exact.
double RingTestCos(int32_t angle) { return angle / 65536.0; }
// Sign and scale differ from the cosine's, so exchanging the two would show: at 2730 the cosine is
// about 0.0417 and the sine about -0.0208. Dividing by a power of two loses nothing in a double.
double RingTestSin(int32_t angle) { return -angle / 131072.0; }

class BoxSweepRingTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    memory::Ref<core::GameObject>(owner).position = {100, 200, 50};
    Fake<Cdecl, uint32_t()>(kRingTestRandomNextAt, [this]() {
      // The three values repeat in turn, so segment k gets randoms[k % 3] in the first step.
      const uint32_t r = randoms[size_t(draws) % randoms.size()];
      ++draws;
      return r;
    });
    Fake<Cdecl, double(int32_t)>(kRingTestCosAt, [this](int32_t a) {
      trig.push_back(a);
      return RingTestCos(a);
    });
    Fake<Cdecl, double(int32_t)>(kRingTestSinAt, [this](int32_t a) {
      // A plain negation could not tell the sine of 0 from the cosine of 0; with the extra 1 they
      // are recorded as -1 and 0.
      trig.push_back(-a - 1);  // sines recorded as -(angle + 1)
      return RingTestSin(a);
    });
    // A slot holding 0 counts as having no live pair, which is how the first step comes to create
    // all 24.
    Fake<Cdecl, bool(uint32_t)>(kRingTestIsActiveAt, [this](uint32_t pair) { return pair != 0 && pair != expired; });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, int32_t, int32_t)>(
        kRingTestMoveAt, [this](uint32_t pair, float ax, float ay, float az, float bx, float by, float bz, int32_t alpha,
                                int32_t width) {
          EXPECT_EQ(alpha, 255);
          EXPECT_EQ(width, 400);
          moves.push_back({pair, {ax, ay, az, bx, by, bz}});
        });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        kRingTestCreateAt, [this](float ax, float ay, float az, float bx, float by, float bz, int32_t width,
                                  int32_t bands, float pa, float pb, uint32_t colour) {
          EXPECT_EQ(width, 400);
          EXPECT_EQ(bands, 4);
          EXPECT_EQ(pa, kRingTrailParamA());
          EXPECT_EQ(pb, kParamW1());
          EXPECT_EQ(colour, 0xFF7864FFu);
          // The id is recorded before it is advanced, so the entry carries the same id that the
          // component receives.
          creates.push_back({nextPair, {ax, ay, az, bx, by, bz}});
          return nextPair++;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(kRingTestEmitAt, [this](uint32_t def, uint32_t at,
                                                                                   uint32_t velocity, float age) {
      EXPECT_EQ(def, kRingEffectDef);
      EXPECT_EQ(velocity, kRingTestZeroVector);
      EXPECT_EQ(age, 0.0f);
      emitted.push_back(memory::Ref<math::Vec3f>(at));
    });
    Fake<Cdecl, void(uint32_t)>(kRingTestPushMaskAt, [](uint32_t mask) {
      EXPECT_EQ((std::vector<uint32_t>{memory::Load32(mask), memory::Load32(mask + 4)}),
                (std::vector<uint32_t>{0x40800200, 0x32}));
    });
    Fake<Cdecl, void()>(kRingTestPopMaskAt, []() {});
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        kRingTestQueryAt, [this](float x0, float, float, float x1, float, float, uint32_t out, int32_t) {
          // The box is centred on the owner, so half its width along x is the component's half
          // size at the time of the query.
          boxHalf.push_back((x1 - x0) / 2);
          // A terminator alone means that nothing is in the box.
          memory::Store32(out, 0);
          return out;
        });
  }
  void Attach(float limit) {
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, float)>(kAttachBoxSweepDamageComponentAt, owner, limit)));
    sweep = Attached(owner).front();
  }
  bool Step() {
    // The component's first word is the address of its table, whose slots are 4 bytes wide. Going
    // through it also checks that the update routine sits in its slot.
    return Call<Thiscall, bool(uint32_t, uint32_t)>(memory::Load32(memory::Load32(sweep) + 4 * kBoxSweepUpdateSlot),
                                                   sweep, 0u);
  }
  // The ring point at an angle for the half size r.
  std::vector<float> At(double r, int32_t angle) {
    // The sum is made in double and narrowed once; this equals the component's stepwise rounding
    // only because the faked sines and cosines are exact fractions.
    return {float(100 + r * RingTestCos(angle)), float(200 + r * RingTestSin(angle)), float(50 + kSweepRingHeight())};
  }
  // The six floats are the far end of the segment (angle b) followed by its near end (angle a),
  // the order in which the trail routines take them.
  struct Pair {
    uint32_t pair;
    std::vector<float> points;
  };

  uint32_t sweep = 0, nextPair = 0x100, expired = 0;
  int draws = 0;
  std::vector<uint32_t> randoms{65534, 65535, 40000};
  std::vector<int32_t> trig;
  std::vector<Pair> moves, creates;
  std::vector<math::Vec3f> emitted;
  std::vector<float> boxHalf;
};

TEST_F(BoxSweepRingTest, FirstStepCreatesTheRingAndLaterStepsMoveIt) {
  const double step = kSweepRingStep();
  // A limit of three steps leaves room for the two steps below without the component ending.
  Attach(float(step * 3));
  EXPECT_TRUE(Step());
  const double r = step;
  ASSERT_EQ(creates.size(), 24u);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(draws, 24);
  for (uint32_t k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    // Neighbouring segments share an end: segment 0 runs from 0 to 2730, segment 1 from 2730 to
    // 5460, and the last from 62790 to 65520.
    const int32_t a = int32_t(k) * 2730, b = int32_t(k + 1) * 2730;
    std::vector<float> expect = At(r, b);
    const std::vector<float> p0 = At(r, a);
    expect.insert(expect.end(), p0.begin(), p0.end());
    EXPECT_EQ(creates[k].points, expect);
    EXPECT_EQ(memory::Ref<BoxSweepDamageComponent>(sweep).slots[k], 0x100 + k);
    // sin and cos of b, of a, then of the random angle: 65534 and 65535 give 0 and 1.
    const int32_t q = k % 3 == 0 ? 0 : k % 3 == 1 ? 1 : 40000;
    // Six trigonometry calls belong to each segment, the sine before the cosine each time, so
    // segment k starts at entry 6 * k.
    EXPECT_EQ(std::vector<int32_t>(trig.begin() + 6 * k, trig.begin() + 6 * k + 6),
              (std::vector<int32_t>{-b - 1, b, -a - 1, a, -q - 1, q}));
    const std::vector<float> pq = At(r, q);
    EXPECT_EQ((std::vector<float>{emitted[k].x, emitted[k].y, emitted[k].z}), pq);
  }
  EXPECT_EQ(boxHalf, std::vector<float>{float(step)});  // the grown box is swept

  // The second step moves the live pairs; an expired one is created again in its place.
  expired = 0x105;
  creates.clear();
  EXPECT_TRUE(Step());
  ASSERT_EQ(moves.size(), 23u);
  ASSERT_EQ(creates.size(), 1u);
  // The first step used ids 0x100 to 0x117 for its 24 pairs, so the replacement for slot 5 is the
  // next one, 0x118.
  EXPECT_EQ(memory::Ref<BoxSweepDamageComponent>(sweep).slots[5], 0x118u);
  EXPECT_EQ(moves[0].pair, 0x100u);
  // The half size has grown twice from 0, so the ring is now two steps wide.
  std::vector<float> expect = At(2 * step, 2730);
  const std::vector<float> p0 = At(2 * step, 0);
  expect.insert(expect.end(), p0.begin(), p0.end());
  EXPECT_EQ(moves[0].points, expect);
  EXPECT_TRUE(freed.empty());
}

TEST_F(BoxSweepRingTest, EndsInTheStepThatReachesItsLimitAfterDrawingAndDamaging) {
  struct Case {
    double limitSteps;
    int steps;  // the step that ends it
  };
  // The size grows before it is compared, so limits of 0 and half a step also end in the first
  // step, and a size equal to the limit ends too. With 2.5 the sizes 1 and 2 go on and 3 ends.
  const Case cases[] = {{1.0, 1}, {0.5, 1}, {0.0, 1}, {2.5, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.limitSteps);
    freed.clear();
    boxHalf.clear();
    emitted.clear();
    // A new owner for each case keeps the front of its list free for the component attached next.
    owner = NewOwner();
    memory::Ref<core::GameObject>(owner).position = {100, 200, 50};
    Attach(float(kSweepRingStep() * k.limitSteps));
    for (int i = 1; i <= k.steps; ++i) {
      // The result is true in the ending step as well, so the deletion can be seen only in freed.
      EXPECT_TRUE(Step());
      EXPECT_EQ(freed.size(), i == k.steps ? 1u : 0u) << i;
    }
    EXPECT_EQ(freed.back(), sweep);
    // One query and 24 particles for every step, the last included: the component is deleted only
    // after the ring is drawn and the box swept.
    EXPECT_EQ(boxHalf.size(), size_t(k.steps));
    EXPECT_EQ(emitted.size(), size_t(24 * k.steps));
  }
}

}  // namespace
}  // namespace components
