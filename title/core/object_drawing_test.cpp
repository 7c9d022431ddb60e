#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/state/session.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kFrameAt = 0x5B1BD, kObjectDrawingQueueAt = 0x5A7F5, kSortedAt = 0x5A738, kDeferredAt = 0x5A703;
constexpr uint32_t DrawSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x2C0 + n); }

class ObjectDrawingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
    std::vector<uint32_t> slots(40, 0);
    for (uint32_t n : {1u, 9u, 23u, 38u}) slots[n] = DrawSlot(n);
    slots[30] = DrawSlot(30);  // the render member's model
    vtable = Alloc(4 * 40, 4);
    for (uint32_t i = 0; i < 40; ++i) memory::Store32(vtable + 4 * i, slots[i]);
    // The test's render member is the object itself: slot 30 stands in for the member's slot 1.
    memory::Store32(vtable + 4, DrawSlot(1));
    Fake<Thiscall, uint32_t(uint32_t)>(DrawSlot(1), [this](uint32_t self) {
      return asMember ? memory::Load32(self + 76) : self + 56;  // key, or position
    });
    Fake<Thiscall, uint32_t(uint32_t)>(DrawSlot(38), [this](uint32_t self) {
      asMember = true;
      return self;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(DrawSlot(9), [this](uint32_t self) {
      asMember = false;
      return memory::Load32(self + 72);  // colour word kept in the test's spare bytes
    });
    Fake<Thiscall, void(uint32_t)>(DrawSlot(23), [this](uint32_t self) {
      drawn.push_back(Name(self) + (ModelClipFlag ? "+" : ""));
    });
  }
  uint32_t Object(const std::string& name, uint32_t key = 1, uint32_t colour = 0x00FFFFFF, uint32_t low = 0x10000) {
    const uint32_t o = Alloc(88);
    GameObject& g = memory::Ref<GameObject>(o);
    g.vtable = vtable;
    g.name = AllocString(name);
    g.stateMaskLow = low;
    g.stateMaskHigh = 2;
    g.drawRadius = 25;
    g.drawHeight = 73;
    memory::Store32(o + 72, colour);
    memory::Store32(o + 76, key);
    return o;
  }
  static std::string Name(uint32_t o) { return memory::ReadGuestCString(memory::Ref<GameObject>(o).name, 64); }
  void Queue(uint32_t o, uint32_t clip) { Call<QueueDrawConvention, void(uint32_t, uint32_t)>(kObjectDrawingQueueAt, o, clip); }
  void Sorted(uint32_t o, uint8_t clip) {
    // The key call of slot 1 in the test answers for the member only between slots 38 and 1.
    asMember = false;
    Call<DrawSortedConvention, void(uint32_t, uint8_t)>(kSortedAt, o, clip);
  }

  uint32_t vtable = 0;
  bool asMember = false;
  std::vector<std::string> drawn;
};

TEST_F(ObjectDrawingTest, FullTablesDropTheObjectForTheFrame) {
  ByteSetting = 0;
  const uint32_t o = Object("o", 7);
  for (int i = 0; i < 251; ++i) {
    Queue(o, 1);
    asMember = false;
  }
  EXPECT_EQ(ByteSetting, 250);
  EXPECT_EQ(memory::Ref<DrawEntry>(kDrawEntryTable + 12 * 249).key, 7u);
  EXPECT_EQ(memory::Load8(kDrawOrder + 249), 249);

  DeferredDrawCount = 0;
  const uint32_t glass = Object("glass", 1, 0x80FFFFFF);
  for (int i = 0; i < 65; ++i) Sorted(glass, 0);
  EXPECT_EQ(DeferredDrawCount, 64u);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(ObjectDrawingTest, LeadingObjectsGoAheadOfTheDeferredOnes) {
  DeferredDrawCount = 0;
  const uint32_t a = Object("A", 1, 0x10000000), b = Object("B", 1, 0x20000000),
                 cc = Object("C", 1, 0, 0x20010000), it = Object("it", 1, 0x30000000, 0x110000),
                 opaque = Object("opaque", 1, 0x00123456);
  Sorted(a, 0);
  Sorted(b, 1);
  Sorted(cc, 0);
  Sorted(it, 1);
  Sorted(opaque, 1);  // no alpha: drawn at once with its clip flag
  EXPECT_EQ(drawn, std::vector<std::string>{"opaque+"});
  drawn.clear();
  Call<Cdecl, void()>(kDeferredAt);
  EXPECT_EQ(drawn, (std::vector<std::string>{"it+", "B+", "C", "A"}));
  EXPECT_EQ(DeferredDrawCount, 0u);
}

TEST_F(ObjectDrawingTest, FrameQueuesVisibleCellsSortsByModelAndDrawsTheUnculledLast) {
  std::vector<uint32_t> masks;
  std::vector<std::array<float, 6>> boxes;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7685D, [&](uint32_t box, uint32_t mask) {
    masks.push_back(mask);
    // The box as the frustum test reads it: x from, x to, y from, y to, z from, z to.
    std::array<float, 6> b;
    for (uint32_t k = 0; k < 6; ++k) b[k] = memory::LoadF32(box + 4 * k);
    boxes.push_back(b);
    // The western half of the grid is outside, the eastern inside.
    if (b[1] <= 0) return 0u;
    return b[0] < 0 ? 0x8001u : 0x803Fu;
  });
  // The C runtime's qsort, here an insertion sort through the comparator.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kQsortAt, [this](uint32_t base, uint32_t count, uint32_t width, uint32_t compare) {
        ASSERT_EQ(width, 1u);
        for (uint32_t i = 1; i < count; ++i)
          for (uint32_t j = i; j > 0 && Call<Cdecl, int32_t(uint32_t, uint32_t)>(compare, base + j - 1, base + j) > 0; --j) {
            const uint8_t t = memory::Load8(base + j);
            memory::Store8(base + j, memory::Load8(base + j - 1));
            memory::Store8(base + j - 1, t);
          }
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7692E, [](uint32_t, uint32_t) { return 0x803Fu; });
  PlantF32(kGridOriginOffset.kAddress, 15360.0f);
  PlantF32(kCullMargin.kAddress, 0.0f);
  PlantF32(kCullHalfHeight.kAddress, 1000.0f);
  ViewHeight = 40.0f;
  const uint32_t east5 = Object("east5", 5), east3 = Object("east3", 3), west = Object("west", 1),
                 always = Object("always", 9, 0x00FFFFFF, 0x210000);
  auto file = [&](uint32_t o, uint32_t cell) {
    Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kPositionGridCells + 4 * cell, o + 40, o);
  };
  file(east5, 60 * 120 + 100);
  file(east3, 14400 + 10 * 120 + 61);  // second grid
  file(west, 60 * 120 + 3);
  file(always, 60 * 120 + 100);  // unculled objects are skipped in their cell
  // The words past the second grid, where a third grid's cells would be, hold a list too: the
  // overflow list's head, then the word a third grid would give the eastern cell. Neither is
  // a cell's list, so nothing of them is drawn.
  const uint32_t overflow = Object("overflow", 2), past = Object("past", 4);
  file(overflow, 2 * 14400);
  ASSERT_EQ(kPositionGridCells + 4 * 2 * 14400, kPositionGridOverflow);
  file(past, 2 * 14400 + 60 * 120 + 100);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kUnculledList, always + 32, always);
  state::DisplaySwitchB = 0;
  Call<Cdecl, void()>(kFrameAt);
  EXPECT_TRUE(drawn.empty());
  state::DisplaySwitchB = 1;
  Call<Cdecl, void()>(kFrameAt);
  EXPECT_EQ(drawn, (std::vector<std::string>{"east3", "east5", "always+"}));
  // The whole grid, its two halves by rows, and the quarters by columns; the cells of regions
  // inside are not culled again.
  EXPECT_EQ(masks, (std::vector<uint32_t>{0x8000, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001}));
  // The whole grid's box, 256 units a cell from -15360, and 1000 units around the view's height.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], (std::array<float, 6>{-15360, 15360, -15360, 15360, -960, 1040}));
}

// An object in a cell the frustum cuts is tested by its own box: its radius around its position
// on x and on y, and its height up from its z.
TEST_F(ObjectDrawingTest, AnObjectOfACellTheFrustumCutsIsTestedByItsBoxAroundIt) {
  std::vector<std::array<float, 6>> boxes;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7685D, [&](uint32_t box, uint32_t) {
    std::array<float, 6> b;
    for (uint32_t k = 0; k < 6; ++k) b[k] = memory::LoadF32(box + 4 * k);
    boxes.push_back(b);
    return 0x8001u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7692E, [](uint32_t, uint32_t) { return 0x803Fu; });
  PlantF32(kGridOriginOffset.kAddress, 15360.0f);
  const uint32_t o = Object("cut", 5);
  memory::Ref<GameObject>(o).position = {300.0f, -200.0f, 30.0f};
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kPositionGridCells + 4 * (59 * 120 + 61), o + 40, o);
  state::DisplaySwitchB = 1;
  Call<Cdecl, void()>(kFrameAt);
  const std::array<float, 6> own = {275, 325, -225, -175, 30, 103};
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), own), 1);
  EXPECT_EQ(drawn, (std::vector<std::string>{"cut"})) << "inside the second frustum: no clip";
}

}  // namespace
}  // namespace core
