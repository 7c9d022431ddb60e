/*
 * Drives the box sweep's damage pass against faked guest routines. The fixture attaches a real
 * component to an owner at (100, 200, 50), and the fakes record the box asked for and the objects
 * that take segment and direct damage. A test fills inBox with what the query should report, calls
 * Sweep, and reads the records together with the component's own hit list. That list carries over
 * from one sweep to the next, so the order of sweeps within a test matters.
 */
#include "title/components/box_sweep_damage.h"

#include <vector>

#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSweepTestPushMaskAt = 0x590FF;
constexpr uint32_t kSweepTestPopMaskAt = 0x59128;
constexpr uint32_t kSweepTestQueryAt = 0x5AC73;
constexpr uint32_t kSweepTestSegmentDamageAt = 0x33278;
constexpr uint32_t kSweepTestApplyDamageAt = 0x48E4A;

class BoxSweepDamageTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    memory::Ref<core::GameObject>(owner).position = {100, 200, 50};
    Fake<Cdecl, void(uint32_t)>(kSweepTestPushMaskAt, [this](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x40800200u);
      EXPECT_EQ(memory::Load32(mask + 4), 0x32u);
      ++pushes;
    });
    Fake<Cdecl, void()>(kSweepTestPopMaskAt, [this]() { ++pops; });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        kSweepTestQueryAt, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t n) {
          EXPECT_EQ(pushes, pops + 1);  // asked between push and pop
          box = {x0, y0, z0, x1, y1, z1};
          int32_t i = 0;
          // At most n - 1 handles are written, so that the terminating 0 still fits in a buffer of
          // n words.
          for (; i < n - 1 && i < int32_t(inBox.size()); ++i) memory::Store32(out + 4 * uint32_t(i), inBox[size_t(i)]);
          memory::Store32(out + 4 * uint32_t(i), 0);
          return out;
        });
    Fake<Cdecl, void(uint32_t, float, int32_t, float, int32_t, int32_t, int32_t)>(
        kSweepTestSegmentDamageAt, [this](uint32_t o, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f) {
          EXPECT_EQ(a, 0.0f);
          EXPECT_EQ(cc, 0.0f);
          EXPECT_EQ((std::vector<int32_t>{b, d, e, f}), (std::vector<int32_t>{120, 255, 100, 120}));
          segments.push_back(o);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSweepTestApplyDamageAt,
        [this](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t flags, uint32_t, uint32_t amountOut,
               uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(attacker, owner);
          EXPECT_EQ(flags, 0u);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          EXPECT_EQ(lo, kBoxSweepDamage());
          EXPECT_EQ(hi, kBoxSweepDamage());
          damaged.push_back(target);
        });
    // Attached last, when the fakes are in place; the limit of 300 is what the first test finds
    // again in maxHalfSize.
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, float)>(kAttachBoxSweepDamageComponentAt, owner, 300.0f)));
    sweep = Attached(owner).front();
  }
  uint32_t At(float z) {
    const uint32_t o = NewOwner();
    memory::Ref<core::GameObject>(o).position = {100, 200, z};
    return o;
  }
  void Sweep() { Call<Thiscall, void(uint32_t)>(kBoxSweepDamageInBoxAt, sweep); }
  BoxSweepDamageComponent& Rec() { return memory::Ref<BoxSweepDamageComponent>(sweep); }

  uint32_t sweep = 0;
  int pushes = 0, pops = 0;
  std::vector<float> box;
  std::vector<uint32_t> inBox, segments, damaged;
};

TEST_F(BoxSweepDamageTest, HitsEachObjectInTheBandOnceButNeverTheOwner) {
  const float tolerance = kBoxSweepHeightTolerance();
  // The owner stands at z 50. One object is level with it and one exactly a tolerance above, which
  // still counts; the other two lie one unit beyond the band on either side.
  const uint32_t a = At(50), b = At(50 + tolerance), low = At(50 - tolerance - 1), high = At(50 + tolerance + 1);
  inBox = {owner, a, low, b, high};
  Sweep();
  EXPECT_EQ(box, (std::vector<float>{100, 200, 50, 100, 200, 50}));  // half size 0: a point
  EXPECT_EQ(damaged, (std::vector<uint32_t>{a, b}));
  EXPECT_EQ(segments, damaged);
  EXPECT_EQ(Rec().hitCount, 2u);
  // With a half size of 10 the box becomes the owner's position plus and minus 10 on each axis.
  Rec().halfSize = 10;
  Sweep();
  EXPECT_EQ(box, (std::vector<float>{90, 190, 40, 110, 210, 60}));
  EXPECT_EQ(damaged.size(), 2u);  // both remembered
  EXPECT_EQ(pops, 2);
  EXPECT_EQ(Rec().maxHalfSize, 300.0f);
}

// Each sweep offers one new object, so the order of hits is the order of creation.
TEST_F(BoxSweepDamageTest, TheThirtyThirdHitReplacesTheThirtySecond) {
  std::vector<uint32_t> objects;
  for (int i = 0; i < 33; ++i) {
    objects.push_back(At(50));
    inBox = {objects.back()};
    Sweep();
  }
  EXPECT_EQ(damaged.size(), 33u);
  // The count stops at 31, the index of the last entry, so every hit from the 32nd on is written
  // to hits[31].
  EXPECT_EQ(Rec().hitCount, 31u);
  EXPECT_EQ(Rec().hits[30], objects[30]);
  EXPECT_EQ(Rec().hits[31], objects[32]);
  // The 32nd is no longer remembered and can be hit again; the 31st cannot.
  inBox = {objects[31], objects[30]};
  Sweep();
  // Of the two offered only objects[31] is damaged, which takes the total from 33 to 34.
  EXPECT_EQ(damaged.back(), objects[31]);
  EXPECT_EQ(damaged.size(), 34u);
}

}  // namespace
}  // namespace components
