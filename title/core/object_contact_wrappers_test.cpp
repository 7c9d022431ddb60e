/*
 * Drives eight guest wrappers through one table of cases, each once with an overlap and once
 * without. Fakes stand at the three overlap tests and the two steps, so a run records which
 * routine was entered, in what argument order and with which vector. The overlap flag decides what
 * the fake tests answer, and both logs are cleared before each call so that they describe that
 * call alone.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace core {
namespace {

using guest::Cdecl;

constexpr uint32_t kWrapBoundsAt = 0x59A95, kWrapShapesAt = 0x5C0E7, kWrapRectsAt = 0x5BFC0;
constexpr uint32_t kWrapApplyAt = 0x5C291, kWrapSupportAt = 0x5C539;

// The contact and support wrappers: each asks one overlap test for a push vector on its own
// stack (starting at 0, 0) and, on overlap, hands it to the contact or the support step; the
// fakes of both keep what they are given.
class ObjectContactWrappersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t at : {kWrapBoundsAt, kWrapShapesAt, kWrapRectsAt}) {
      // The vector is logged before it is overwritten, which is how the check for a 0, 0 start can
      // work. It is written even when the answer is no overlap, so a wrapper has to go by the
      // return value.
      Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(at, [this, at](uint32_t a, uint32_t b, uint32_t out) {
        tests.push_back({at, a, b, memory::LoadF32(out), memory::LoadF32(out + 4)});
        memory::StoreF32(out, 3.0f);
        memory::StoreF32(out + 4, -4.0f);
        return uint8_t(overlap ? 1 : 0);
      });
    }
    for (uint32_t at : {kWrapApplyAt, kWrapSupportAt}) {
      Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          at, [this, at](uint32_t a, uint32_t b, uint32_t v, uint32_t support, uint32_t stand) {
            steps.push_back({at, a, b, memory::LoadF32(v), memory::LoadF32(v + 4), support, stand});
            // Different results for the two steps show that the wrapper passes on the result of
            // the step it called.
            return at == kWrapApplyAt ? 0x2Au : 0x6Bu;
          });
    }
  }
  struct Overlap {
    uint32_t test, first, second;
    float vx, vy;  // the vector as the test found it
  };
  struct Step {
    uint32_t step, a, b;
    float vx, vy;
    uint32_t support, stand;
  };
  std::vector<Overlap> tests;
  std::vector<Step> steps;
  // Read by the fakes at call time, so a test can change it between calls.
  bool overlap = true;
};

TEST_F(ObjectContactWrappersTest, EachWrapperTestsItsShapesAndHandsOnTheVector) {
  struct Case {
    const char* name;
    uint32_t at;
    // Set for wrappers that take a fourth argument and hand it to the step; the others must hand
    // on 0.
    bool withStand;
    uint32_t test;
    bool swapped;  // the test takes b first
    uint32_t step;
    // Swapping the shapes does not settle the sign: ContactRectOfOtherSwapped negates the vector,
    // while SupportRectCircle swaps too and hands it on unchanged.
    float sign;  // the vector handed on: the test's, or its negation
  };
  const Case cases[] = {
      {"ContactCirclesPush", 0x5C5F7, false, kWrapBoundsAt, false, kWrapApplyAt, 1},
      {"TestObjectContact", 0x5C63C, true, kWrapShapesAt, false, kWrapApplyAt, 1},
      {"ContactRectOfOtherSwapped", 0x5C682, false, kWrapShapesAt, true, kWrapApplyAt, -1},
      {"ContactRectsPush", 0x5C6E2, false, kWrapRectsAt, false, kWrapApplyAt, 1},
      {"SupportCircles", 0x5C727, false, kWrapBoundsAt, false, kWrapSupportAt, 1},
      {"SupportCircleRect", 0x5C76C, true, kWrapShapesAt, false, kWrapSupportAt, 1},
      {"SupportRectCircle", 0x5C7B2, false, kWrapShapesAt, true, kWrapSupportAt, 1},
      {"SupportRects", 0x5C7F7, false, kWrapRectsAt, false, kWrapSupportAt, 1},
  };
  const uint32_t a = Alloc(96), b = Alloc(96), support = Alloc(4);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool hit : {true, false}) {
      overlap = hit;
      tests.clear();
      steps.clear();
      const uint32_t esp = c.esp;
      const uint32_t r = k.withStand
                             ? Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(k.at, a, b, support, 7u)
                             : Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(k.at, a, b, support);
      // The stack pointer must be back where it was, whether or not the step ran.
      EXPECT_EQ(c.esp, esp);
      ASSERT_EQ(tests.size(), 1u);
      EXPECT_EQ(tests[0].test, k.test);
      EXPECT_EQ(tests[0].first, k.swapped ? b : a);
      EXPECT_EQ(tests[0].second, k.swapped ? a : b);
      EXPECT_EQ(tests[0].vx, 0.0f);
      EXPECT_EQ(tests[0].vy, 0.0f);
      if (!hit) {
        // Without an overlap the wrapper returns 0 and enters neither step.
        EXPECT_EQ(r, 0u);
        EXPECT_TRUE(steps.empty());
        continue;
      }
      EXPECT_EQ(r, k.step == kWrapApplyAt ? 0x2Au : 0x6Bu);
      ASSERT_EQ(steps.size(), 1u);
      EXPECT_EQ(steps[0].step, k.step);
      // The step gets a and b in the caller's order, even where the test took them swapped.
      EXPECT_EQ(steps[0].a, a);
      EXPECT_EQ(steps[0].b, b);
      EXPECT_EQ(steps[0].vx, 3.0f * k.sign);
      EXPECT_EQ(steps[0].vy, -4.0f * k.sign);
      EXPECT_EQ(steps[0].support, support);
      EXPECT_EQ(steps[0].stand, k.withStand ? 7u : 0u);
    }
  }
}

}  // namespace
}  // namespace core
