#include "title/scene/light_map.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;

class LightMapTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A0C, 0.375f);
    LightMapScale = 0.5f;  // two world units a cell
    LevelGeometry& g = level.header();
    g.lightMapX = 10, g.lightMapY = 20, g.lightMapWidth = 32, g.lightMapHeight = 32;
    bits = level.Reserve(4 * 32, 16);
    g.lightMapBits = bits;
  }
  // Sets the bit of map-relative (row, column) as the block layout places it.
  void Light(uint32_t row, uint32_t column) {
    const uint32_t word = bits + ((row / 16) * 2 + column / 16) * 32 + ((row >> 1) & 7) * 4;
    memory::Store32(word, memory::Load32(word) | (1u << (((row & 1) << 4) | (column & 15))));
  }
  double Sample(float x, float y) {
    return Call<Cdecl, double(uint32_t, float, float, float)>(0x7863F, level.base(), x, y, 123.0f);
  }
  testing_level::LevelBuilder level{*this, false};
  uint32_t bits = 0;
};

TEST_F(LightMapTest, BitOfACellFollowsTheBlockLayout) {
  auto bit = [&](uint32_t row, uint32_t column) {
    return Call<guest::Regs<guest::Reg::Eax, guest::Reg::Edx>, uint32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
        0x78609, row, column, bits, 2);
  };
  memory::Store32(bits + 64, 1u << 21);       // block (1, 0), word 0: row 17 (odd, high half), column 5
  memory::Store32(bits + 32 + 4, 1u << 20);   // block (0, 1), word 1: row 3, column 20
  memory::Store32(bits + 96 + 28, 1u << 15);  // block (1, 1), word 7: row 30, column 31
  struct Case {
    uint32_t row, column, expected;
  } cases[] = {{17, 5, 1}, {16, 5, 0}, {17, 4, 0}, {3, 20, 1}, {2, 20, 0}, {3, 4, 0}, {30, 31, 1}, {31, 31, 0}};
  for (const Case& k : cases) EXPECT_EQ(bit(k.row, k.column), k.expected) << k.row << ", " << k.column;
  memory::Store32(bits + 64, 1u << 5);  // row 16 shares the word, sixteen bits lower
  EXPECT_EQ(bit(16, 5), 1u);
  EXPECT_EQ(bit(17, 5), 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(LightMapTest, TentFilterWeighsTheNineCellsAroundThePoint) {
  // x' = 20.25, y' = 30.5: cell (20, 30), window from map column 9, row 9; fx 0.25, fy 0.5.
  Light(9, 10);   // (e, a + 1): 1 - fy = 0.5
  Light(10, 10);  // (e + 1, a + 1): 1
  Light(10, 11);  // (e + 1, a + 2): fx = 0.25
  Light(11, 9);   // (e + 2, a): (1 - fx) fy = 0.375
  Light(8, 9);    // outside the window
  EXPECT_EQ(Sample(40.5f, 61.0f), 0.375 * 2.125);
  // Alone, the lower corner (0.375) is raised to 1 before scaling.
  memory::FillGuest(bits, 0, 128);
  Light(9, 9);
  EXPECT_EQ(Sample(40.5f, 61.0f), 0.375);
}

TEST_F(LightMapTest, LitShadedMissingAndOutsideTheWindow) {
  memory::FillGuest(bits, 0xFF, 128);
  struct Case {
    float x, y;
    double expected;
  } cases[] = {
      {40.5f, 61.0f, 1.5},  // fully lit: 4 x 0.375
      {22.0f, 61.0f, 1.5},  // window from map column 0
      {21.9f, 61.0f, 1.0},  // from column -1: outside
      {79.9f, 61.0f, 1.5},  // cell 39: window from column 28 = width - 4
      {80.0f, 61.0f, 1.0},  // from column 29
      {40.5f, 42.0f, 1.5},  // cell row 21: window from row 0
      {40.5f, 41.9f, 1.0},
      {40.5f, 99.9f, 1.5},  // cell row 49: window from row 28
      {40.5f, 100.0f, 1.0},
  };
  for (const Case& k : cases) EXPECT_EQ(Sample(k.x, k.y), k.expected) << k.x << ", " << k.y;
  memory::FillGuest(bits, 0, 128);
  EXPECT_EQ(Sample(40.5f, 61.0f), 0.375);  // fully shaded: 1 x 0.375
  level.header().lightMapBits = 0;
  EXPECT_EQ(Sample(40.5f, 61.0f), 1.0);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace scene
