/*
 * Runs the matrix builder through its guest entry on hand-made property records and checks which
 * matrix words change. Each record has just the pointers a case needs, and the tests rely on the
 * others being zero in freshly allocated memory.
 */
#include "title/frontend/display_properties.h"

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

class DisplayPropertiesTest : public swf_testing::SwfTest {};

TEST_F(DisplayPropertiesTest, RotationIsBroughtIntoOneTurnAndStoredBack) {
  const float turn = kSwfFullTurn();
  // Covers both edges of the wrap: exactly one turn must become 0, a negative quarter becomes
  // three quarters, and a value already in range is kept.
  struct Case {
    float rotation, stored;
  } cases[] = {{turn, 0.0f}, {-turn / 4, 3 * turn / 4}, {turn / 4, turn / 4}};
  for (const Case& k : cases) {
    const uint32_t p = Alloc(sizeof(SwfDisplayProperties));
    const uint32_t r = Alloc(4);
    PlantF32(r, k.rotation);
    memory::Ref<SwfDisplayProperties>(p).rotation = r;
    const uint32_t m = Alloc(sizeof(SwfMatrix));
    // Nines can't come from a sine or cosine, so a word still holding 9 was not written.
    memory::Ref<SwfMatrix>(m) = {9, 9, 9, 9, 9, 9};
    Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSwfPropertiesBuildMatrixAt, p, m);
    EXPECT_FLOAT_EQ(memory::LoadF32(r), k.stored) << k.rotation;
    const double angle = double(k.stored) * kSwfAngleToRadians();
    EXPECT_NEAR(memory::Ref<SwfMatrix>(m).a, std::cos(angle), 1e-6);
    EXPECT_NEAR(memory::Ref<SwfMatrix>(m).c, -std::sin(angle), 1e-6);
    // With no x set, rotation must leave the translation alone.
    EXPECT_EQ(memory::Ref<SwfMatrix>(m).tx, 9.0f);
  }
}

TEST_F(DisplayPropertiesTest, ScaleAndPositionOverTheStartingMatrix) {
  const uint32_t p = Alloc(sizeof(SwfDisplayProperties));
  const uint32_t xs = Alloc(4), y = Alloc(4);
  PlantF32(xs, 2.5f);
  PlantF32(y, -7.0f);
  memory::Ref<SwfDisplayProperties>(p).xScale = xs;
  memory::Ref<SwfDisplayProperties>(p).y = y;
  const uint32_t m = Alloc(sizeof(SwfMatrix));
  memory::Ref<SwfMatrix>(m) = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSwfPropertiesBuildMatrixAt, p, m);
  // xScale multiplies a and b only: 1 * 2.5 = 2.5 and 2 * 2.5 = 5. y replaces 6 with -7, while c,
  // d and tx keep their starting values.
  const SwfMatrix expect = {2.5f, 5.0f, 3.0f, 4.0f, 5.0f, -7.0f};
  EXPECT_EQ(memcmp(&memory::Ref<SwfMatrix>(m), &expect, sizeof expect), 0);
}

// A property that is not set leaves its words of the caller's matrix as they were.
TEST_F(DisplayPropertiesTest, EachPropertyAloneChangesOnlyItsOwnWords) {
  // The alpha case expects the starting matrix unchanged, since alpha belongs to the colour
  // transform.
  struct Case {
    size_t field;  // offset of the one property set
    float value;
    SwfMatrix expect;
  } cases[] = {
      {offsetof(SwfDisplayProperties, x), -9.5f, {1.0f, 2.0f, 3.0f, 4.0f, -9.5f, 6.0f}},
      {offsetof(SwfDisplayProperties, y), 11.25f, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 11.25f}},
      {offsetof(SwfDisplayProperties, xScale), -2.0f, {-2.0f, -4.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
      {offsetof(SwfDisplayProperties, yScale), 0.5f, {1.0f, 2.0f, 1.5f, 2.0f, 5.0f, 6.0f}},
      {offsetof(SwfDisplayProperties, alpha), 0.25f, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    const uint32_t p = Alloc(sizeof(SwfDisplayProperties));
    const uint32_t v = Alloc(4);
    PlantF32(v, k.value);
    // Storing through the offset lets one loop set a different pointer field in each case.
    memory::Store32(p + uint32_t(k.field), v);
    const uint32_t m = Alloc(sizeof(SwfMatrix));
    memory::Ref<SwfMatrix>(m) = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSwfPropertiesBuildMatrixAt, p, m)), m);
    const SwfMatrix& got = memory::Ref<SwfMatrix>(m);
    // Comparing word by word lets a failure name the index of the wrong one.
    const float words[6] = {got.a, got.b, got.c, got.d, got.tx, got.ty};
    const float want[6] = {k.expect.a, k.expect.b, k.expect.c, k.expect.d, k.expect.tx, k.expect.ty};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], want[i]) << i;
  }
}

}  // namespace
}  // namespace frontend
