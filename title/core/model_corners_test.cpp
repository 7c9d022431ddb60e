/*
 * Calls the corner routine through its guest entry on a small model built in guest memory and
 * compares the returned record with corners worked out by hand. SetUp gives each part its own
 * bounds, so reading the wrong part changes the numbers. Parts outside the model and a null model
 * must give 0.
 */
#include "title/core/model_corners.h"

#include "host/testing/guest_test.h"
#include "title/core/models.h"

namespace core {
namespace {

class ModelCornersTest : public testing_guest::GuestTest {
 protected:
  // A model of three parts whose bounds records hold distinct numbers.
  void SetUp() override {
    GuestTest::SetUp();
    model = Alloc(1024);
    memory::Store8(model + offsetof(ModelRecord, partCount), 3);
    for (int32_t part = 0; part < 3; ++part) {
      // Three minima, then three maxima, in x, y, z order. The last two words are no coordinates
      // and must not appear in a corner.
      const int16_t values[8] = {int16_t(-100 - part), int16_t(-200 - part), int16_t(-300 - part),
                                 int16_t(100 + part),  int16_t(200 + part),  int16_t(300 + part),
                                 int16_t(7000 + part), 0x5A5A};
      for (uint32_t i = 0; i < 8; ++i) memory::Store16(PartBounds(model, part) + 2 * i, uint16_t(values[i]));
    }
    // Prefills the record so that a coordinate the routine fails to write shows up as 0xEEEE.
    memory::FillGuest(kModelCornerRecord, 0xEE, kModelCornerRecordSize);
  }
  int16_t Corner(uint32_t record, uint32_t k, uint32_t axis) {
    // Load16 gives an unsigned word, and the cast restores the sign: 0xFF9A becomes -102.
    return int16_t(memory::Load16(record + 6 * k + 2 * axis));
  }
  uint32_t model = 0;
};

TEST_F(ModelCornersTest, EightCornersOfThePartsBounds) {
  const uint32_t corners = Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kModelPartCornersAt, model, 2);
  EXPECT_EQ(c.esp, kStackTop);
  ASSERT_EQ(corners, kModelCornerRecord);
  // Bit 0 of the corner picks the maximum on x, bit 1 on y, bit 2 on z.
  const int16_t expected[8][3] = {{-102, -202, -302}, {102, -202, -302}, {-102, 202, -302}, {102, 202, -302},
                                  {-102, -202, 302},  {102, -202, 302},  {-102, 202, 302},  {102, 202, 302}};
  // Corner 5 is binary 101, so it takes the maximum on x and z and the minimum on y: 102, -202,
  // 302.
  for (uint32_t k = 0; k < 8; ++k)
    for (uint32_t axis = 0; axis < 3; ++axis) EXPECT_EQ(Corner(corners, k, axis), expected[k][axis]) << k << axis;
}

TEST_F(ModelCornersTest, TheFirstPartAndPartsTheModelLacks) {
  const uint32_t corners = Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kModelPartCornersAt, model, 0);
  EXPECT_EQ(Corner(corners, 0, 0), -100);
  EXPECT_EQ(Corner(corners, 7, 2), 300);
  // Part 3 equals partCount and is the first index out of range; -1 covers the separate test for
  // negative parts.
  for (int32_t part : {3, 63, -1})
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kModelPartCornersAt, model, part)), 0u) << part;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kModelPartCornersAt, 0u, 0)), 0u);
}

}  // namespace
}  // namespace core
