/*
 * Runs the refresh through its guest address on a pattern-filled node, with a fake insert
 * recording the filings. The test then checks the stored fields, the bytes that must survive, the
 * stack pointer and what a second refresh does.
 */
#include "title/scene/grid_node_refresh.h"

#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/main/game_state.h"

namespace scene {
namespace {

using guest::Thiscall;
using RefreshSig = void(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t);

class GridNodeRefreshTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    // The centre is read during the call, not afterwards, so a store of x moved behind the insert
    // would show up as a stale value in centres.
    Fake<guest::Cdecl, void(uint32_t)>(0x51991, [this](uint32_t n) {
      filed.push_back(n);
      centres.push_back(memory::Ref<mainloop::GridNode>(n).x);
    });
  }
  std::vector<uint32_t> filed;
  std::vector<float> centres;
};

TEST_F(GridNodeRefreshTest, RefillsTheFieldsKeepsLinksAndFilesTheNodeAgain) {
  const uint32_t node = Alloc(64);
  // Gives each byte a known value, so a word that was not written reads back as 0x5C5C5C5C and a
  // byte as 0x5C.
  memory::FillGuest(node, 0x5C, 64);
  Call<Thiscall, RefreshSig>(0x75087, node, 10.0f, 20.0f, 30.0f, 2.0f, 0.75f, int16_t(200), int16_t(-3), int16_t(90),
                             0xDEADu, uint8_t(6));
  const mainloop::GridNode& n = memory::Ref<mainloop::GridNode>(node);
  EXPECT_EQ(n.next, 0x5C5C5C5Cu);
  EXPECT_EQ(n.prev, 0x5C5C5C5Cu);
  EXPECT_EQ(n.zero, 0x5C);
  EXPECT_EQ(n.kind, 6);
  EXPECT_EQ(n.first[0], 200);
  EXPECT_EQ(n.first[1], -3);
  EXPECT_EQ(n.first[2], 90);
  EXPECT_EQ(n.firstTail, 128);
  EXPECT_EQ(n.second[0], 200);
  EXPECT_EQ(n.second[1], -3);
  EXPECT_EQ(n.second[2], 90);
  EXPECT_EQ(n.secondTail, 128);
  EXPECT_EQ(n.radius, 2.0f);
  EXPECT_EQ(n.inverseRadiusSquared, 0.25f);
  EXPECT_EQ(n.radiusAgain, 2.0f);
  EXPECT_EQ(n.inverseRadiusSquaredAgain, 0.25f);
  EXPECT_EQ(n.value, 0.75f);
  EXPECT_EQ(n.x, 10.0f);
  EXPECT_EQ(n.y, 20.0f);
  EXPECT_EQ(n.z, 30.0f);
  EXPECT_EQ(memory::Load16(node + 26), 0x5C5C);  // padding kept
  EXPECT_EQ(c.esp, kStackTop);                     // the callee popped its ten words
  // A second refresh files it again at its new centre; a radius of 0 stores an infinity.
  Call<Thiscall, RefreshSig>(0x75087, node, 300.0f, 20.0f, 30.0f, 0.0f, 0.0f, int16_t(1), int16_t(2), int16_t(3), 0u,
                             uint8_t(0));
  EXPECT_EQ(filed, (std::vector<uint32_t>{node, node}));
  EXPECT_EQ(centres, (std::vector<float>{10.0f, 300.0f}));
  // The reference n views guest memory, so it shows the second call's result, 1 / (0 * 0), without
  // being fetched again.
  EXPECT_TRUE(std::isinf(n.inverseRadiusSquared));
}

}  // namespace
}  // namespace scene
