#include <cmath>
#include <set>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/core/test_routines.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"

namespace core {
namespace {

using guest::Cdecl;
using math::Vec3f;

constexpr uint32_t kPointToCellAt = 0x61FE4, kBlockedAt = 0x62127, kStampRectAt = 0x62893, kFootprintAt = 0x62D3C;
constexpr uint32_t kIndexInsertAt = 0x637E3, kIndexRemoveAt = 0x637F1, kStampObjectAt = 0x63745;
constexpr uint32_t IndexSlot(uint32_t n) { return testing_core::TestRoutine(0x40 + n); }

// An 11 x 11 grid whose cell 0 has the reference point (-120, -120): the point (0, 0) is the
// centre cell (5, 5).
class WorldIndexTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kNavInverseCellSize.kAddress, 1.0f / 24);
    PlantF32(math::kHalf.kAddress, 0.5f);
    PlantF32(math::kTwo.kAddress, 2.0f);
    PlantF32(kNavRadiusCells.kAddress, 1.0f / 24);
    PlantF32(kNavHalfCellShift.kAddress, 24.0f);
    PlantF32(kNavOutlineStep.kAddress, 12.0f);
    PlantF32(kOverlapMargin.kAddress, 2.0f);
    Fake<Cdecl, double(uint32_t)>(0x1C8A1, [](uint32_t v) {
      const float x = memory::LoadF32(v), y = memory::LoadF32(v + 4);
      return std::sqrt(double(y * y + x * x));
    });
    const uint32_t level = Alloc(64);
    cells = Alloc(4 * 121);
    for (uint32_t i = 0; i < 121; ++i) memory::Store32(cells + 4 * i, 0xFF);
    memory::Ref<NavGrid>(level + kLevelNavGrid) = {-5, -5, 11, 11, cells};
    PlantU32(kCurrentLevel, level);
  }
  int32_t Cell(float x, float y, int32_t* column = nullptr, int32_t* row = nullptr) {
    const uint32_t p = Alloc(8), out = Alloc(8);
    memory::StoreF32(p, x);
    memory::StoreF32(p + 4, y);
    const int32_t index = Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(kPointToCellAt, p, out, out + 4);
    if (column) *column = int32_t(memory::Load32(out));
    if (row) *row = int32_t(memory::Load32(out + 4));
    return index;
  }
  std::set<int32_t> Stamped(uint32_t bits = 0xFFFF0000) {
    std::set<int32_t> s;
    for (int32_t i = 0; i < 121; ++i)
      if (memory::Load32(cells + 4 * uint32_t(i)) & bits) s.insert(i);
    return s;
  }
  static int32_t At(int32_t column, int32_t row) { return row * 11 + column; }

  uint32_t cells = 0;
};

TEST_F(WorldIndexTest, PointsMapToTheNearestReferencePointAndIndicesClamp) {
  struct Case {
    float x, y;
    int32_t column, row, index;
  };
  for (const Case& k : {Case{0, 0, 5, 5, 60}, Case{11.9f, -11.9f, 5, 5, 60}, Case{12.5f, 0, 6, 5, 61},
                        Case{-144, 0, 0, 5, 55}, Case{-155, 0, 0, 5, 55},  // column 0 reaches 1.5 cells below
                        Case{-170, -200, -1, -2, 0}, Case{500, 500, 26, 26, 120}}) {
    int32_t column = 0, row = 0;
    EXPECT_EQ(Cell(k.x, k.y, &column, &row), k.index) << k.x << " " << k.y;
    EXPECT_EQ(column, k.column);
    EXPECT_EQ(row, k.row);
  }
}

TEST_F(WorldIndexTest, BlockingTests) {
  memory::Store32(cells + 4 * 1, 0);            // wall
  memory::Store32(cells + 4 * 2, 0x010000FF);   // hard bit
  memory::Store32(cells + 4 * 3, 0x000600FF);   // soft bits 2 and 4
  struct Case {
    int32_t index;
    uint32_t ignore;
    int32_t except;
    uint32_t options;
    bool blocked;
  };
  for (const Case& k : {Case{0, 0, -1, 0, false}, Case{1, 0, -1, 0, true}, Case{1, 0, 1, 0, false},
                        Case{1, 0, -1, 0x400, false}, Case{2, 0xFFFF, -1, 0, true}, Case{2, 0, 2, 0, false},
                        Case{3, 0, -1, 0, true}, Case{3, 6, -1, 0, false}, Case{3, 2, -1, 0, true},
                        Case{3, 0, 3, 0, false}}) {
    NavOptions = k.options | ~0x400u;  // the other option bits set: only 0x400 opens the walls
    const bool blocked = Call<Cdecl, bool(int32_t, uint32_t, int32_t)>(kBlockedAt, k.index, k.ignore, k.except);
    EXPECT_EQ(blocked, k.blocked) << k.index << " " << k.ignore << " " << k.except << " " << k.options;
  }
}

TEST_F(WorldIndexTest, RectangleWithMaskFourShrinksOnlyAlongItsLongSide) {
  // Heading 0 makes axis A (0, 1) and axis B (1, 0). 72 units along x and 71 along y shrink
  // along x (the second pair of corners); 72 along y and 71 along x, along y (the first pair).
  for (const bool alongY : {false, true}) {
    SCOPED_TRACE(alongY);
    auto cell = [alongY](int32_t column, int32_t row) { return alongY ? At(row, column) : At(column, row); };
    const uint32_t rect = Alloc(sizeof(math::OrientedRect));
    memory::Ref<math::OrientedRect>(rect) = {0, 0, alongY ? 36.0f : 35.5f, alongY ? 35.5f : 36.0f, 0, 1, 1, 0, 50};
    using StampSig = void(uint32_t, uint32_t, uint8_t);
    Call<Cdecl, StampSig>(kStampRectAt, rect, 5u, uint8_t(1));
    const std::set<int32_t> full = Stamped();
    EXPECT_TRUE(full.count(cell(7, 6)) && full.count(cell(7, 4)));  // 36 lies in column (row) 7
    Call<Cdecl, StampSig>(kStampRectAt, rect, 5u, uint8_t(0));
    EXPECT_TRUE(Stamped().empty());
    Call<Cdecl, StampSig>(kStampRectAt, rect, 4u, uint8_t(1));
    const std::set<int32_t> shrunk = Stamped();
    for (int32_t i = 0; i < 11; ++i) EXPECT_FALSE(shrunk.count(cell(7, i))) << i;  // now reaches 24
    EXPECT_TRUE(shrunk.count(cell(6, 6)));  // the other side still reaches 35.5: 6
    EXPECT_TRUE(shrunk.count(At(5, 5)));  // the centre
    Call<Cdecl, StampSig>(kStampRectAt, rect, 4u, uint8_t(0));
  }
  // 84 units along an axis: both ends move in by the step, the far side's to -30 as the near
  // side's to 30.
  for (const bool alongY : {false, true}) {
    SCOPED_TRACE(alongY);
    int32_t outer = 0, inner = 0;
    alongY ? Cell(0, -42, nullptr, &outer) : Cell(-42, 0, &outer);
    alongY ? Cell(0, -30, nullptr, &inner) : Cell(-30, 0, &inner);
    ASSERT_NE(outer, inner);
    auto cell = [alongY](int32_t along, int32_t across) { return alongY ? At(across, along) : At(along, across); };
    const uint32_t wide = Alloc(sizeof(math::OrientedRect));
    memory::Ref<math::OrientedRect>(wide) = {0, 0, alongY ? 42.0f : 35.5f, alongY ? 35.5f : 42.0f, 0, 1, 1, 0, 60};
    Call<Cdecl, void(uint32_t, uint32_t, uint8_t)>(kStampRectAt, wide, 4u, uint8_t(1));
    const std::set<int32_t> shrunk = Stamped();
    EXPECT_TRUE(shrunk.count(cell(inner, 5)));
    for (int32_t i = 0; i < 11; ++i) EXPECT_FALSE(shrunk.count(cell(outer, i))) << i;
    Call<Cdecl, void(uint32_t, uint32_t, uint8_t)>(kStampRectAt, wide, 4u, uint8_t(0));
  }
}

TEST_F(WorldIndexTest, FootprintsStampTheAnchorAndCircularNeighbours) {
  using FootSig = void(uint32_t, float, uint32_t, uint8_t);
  const uint32_t p = Alloc(12);
  memory::Ref<Vec3f>(p) = {0, 0, 0};
  // Square: radius 30 gives n = 2, an empty square; only the anchor is stamped.
  Call<Cdecl, FootSig>(kFootprintAt, p, 30.0f, 0x0101u, uint8_t(1));
  EXPECT_EQ(Stamped(), std::set<int32_t>{At(5, 5)});
  EXPECT_EQ(memory::Load32(cells + 4 * uint32_t(At(5, 5))), 0x010100FFu);
  Call<Cdecl, FootSig>(kFootprintAt, p, 30.0f, 0x0101u, uint8_t(0));
  EXPECT_TRUE(Stamped().empty());
  // Radius 12 gives n = 1 (odd): the anchor is taken half a cell up, at (12, 12) -> cell (6, 6).
  Call<Cdecl, FootSig>(kFootprintAt, p, 12.0f, 0x1u, uint8_t(1));
  EXPECT_EQ(Stamped(), std::set<int32_t>{At(6, 6)});
  Call<Cdecl, FootSig>(kFootprintAt, p, 12.0f, 0x1u, uint8_t(0));
  // Circular: neighbours whose reference point is within radius + M of the position.
  memory::Ref<Vec3f>(p) = {6, 0, 0};
  // Radius 22: n = 1, so the anchor is (6, 6); reach 24 takes in the neighbours (5, 5) at
  // distance 6 and (6, 5) at 18, not (5, 6) at 24.7.
  Call<Cdecl, FootSig>(kFootprintAt, p, 22.0f, 0x10u, uint8_t(1));
  EXPECT_EQ(Stamped(), (std::set<int32_t>{At(6, 6), At(5, 5), At(6, 5)}));
  Call<Cdecl, FootSig>(kFootprintAt, p, 22.0f, 0x10u, uint8_t(0));
  Call<Cdecl, FootSig>(kFootprintAt, p, 100.0f, 0x10u, uint8_t(1));  // never beyond the eight neighbours
  EXPECT_EQ(Stamped().size(), 9u);
  Call<Cdecl, FootSig>(kFootprintAt, p, 100.0f, 0x10u, uint8_t(0));
  // The reach must exceed the distance: at (11, 0) the anchor is (5, 5) and the neighbour
  // (6, 5) lies 13 away; radius 11 reaches exactly 13, radius 11.5 reaches 13.5.
  memory::Ref<Vec3f>(p) = {11, 0, 0};
  Call<Cdecl, FootSig>(kFootprintAt, p, 11.0f, 0x10u, uint8_t(1));
  EXPECT_EQ(Stamped(), std::set<int32_t>{At(5, 5)});
  Call<Cdecl, FootSig>(kFootprintAt, p, 11.0f, 0x10u, uint8_t(0));
  Call<Cdecl, FootSig>(kFootprintAt, p, 11.5f, 0x10u, uint8_t(1));
  EXPECT_EQ(Stamped(), (std::set<int32_t>{At(5, 5), At(6, 5)}));
}

// An object is stamped through its own slots: a rectangle (mask bit 0x2000) through an
// oriented rectangle built from its centre, radius, half sizes and heading, anything else
// through its footprint; both with the mask of slot 19, set by insert and cleared by remove.
TEST_F(WorldIndexTest, ObjectsAreStampedByTheirShapeWithTheirBlockerMask) {
  for (uint32_t i = 0; i < 121; ++i) memory::Store32(cells + 4 * i, 0x0040A5FF);  // another object's soft bit
  std::vector<uint32_t> order;
  const uint32_t vtable = MakeVtable({0, IndexSlot(1), 0, IndexSlot(3), 0, IndexSlot(5), 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, IndexSlot(19)});
  Fake<guest::Thiscall, uint32_t(uint32_t)>(IndexSlot(1), [&](uint32_t self) {
    order.push_back(1);
    return self + 56;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t)>(IndexSlot(3), [&](uint32_t self) {
    order.push_back(3);
    return 0xABCD0000u | memory::Load16(self + 4);  // only the low half is the heading
  });
  Fake<guest::Thiscall, float(uint32_t)>(IndexSlot(5), [&](uint32_t self) {
    order.push_back(5);
    return memory::LoadF32(self + 8);
  });
  Fake<guest::Thiscall, uint32_t(uint32_t)>(IndexSlot(19), [&](uint32_t) {
    order.push_back(19);
    return 0x0302u;
  });
  struct Built {
    float x, y, radius;
    uint32_t halves, heading;
  };
  std::vector<Built> built;
  // Axis A (-sin h, cos h), axis B (cos h, sin h); heading 0x4000 is a quarter turn.
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x2BE1A, [&](uint32_t rect, uint32_t centre, float radius, uint32_t halves, uint32_t heading) {
        built.push_back({memory::LoadF32(centre), memory::LoadF32(centre + 4), radius, halves, heading});
        memory::Ref<math::OrientedRect>(rect) = {memory::LoadF32(centre), memory::LoadF32(centre + 4),
                                                 memory::LoadF32(halves), memory::LoadF32(halves + 4),
                                                 -1, 0, 0, 1, radius};
        return rect;
      });
  const uint32_t o = New<GameObject>();
  GameObject& g = memory::Ref<GameObject>(o);
  g.vtable = vtable;
  g.rectAngle = 0x4000;
  g.word8 = 30;
  g.rectHalfSize[0] = 5.5f;
  g.rectHalfSize[1] = 4;
  g.position = {30, -30, 7};
  g.stateMaskLow = kMaskIndexable;

  // The footprint: radius 30 at (30, -30) is the anchor cell (6, 4) alone.
  Call<Cdecl, void(uint32_t)>(kIndexInsertAt, o);
  EXPECT_EQ(c.ecx, o);
  EXPECT_EQ(order, (std::vector<uint32_t>{19, 5, 1}));
  EXPECT_EQ(Stamped(0x03020000), std::set<int32_t>{At(6, 4)});
  EXPECT_EQ(memory::Load32(cells + 4 * uint32_t(At(6, 4))), 0x0342A5FFu);
  Call<Cdecl, void(uint32_t)>(kIndexRemoveAt, o);
  EXPECT_EQ(c.ecx, o);
  EXPECT_TRUE(Stamped(0x03020000).empty());
  EXPECT_EQ(memory::Load32(cells + 4 * uint32_t(At(6, 4))), 0x0040A5FFu);

  // The rectangle: the centre (30, -30) and the outline of an 11 x 8 box around it, all in
  // the centre's cell.
  g.stateMaskLow = kMaskIndexable | kMaskRectangle;
  order.clear();
  Call<Cdecl, void(uint32_t, uint8_t)>(kStampObjectAt, o, uint8_t(1));
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 1, 3, 5, 19}));
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].x, 30.0f);
  EXPECT_EQ(built[0].y, -30.0f);
  EXPECT_EQ(built[0].radius, 30.0f);
  EXPECT_EQ(built[0].halves, o + 24);
  EXPECT_EQ(built[0].heading, 0x4000u);
  EXPECT_EQ(Stamped(0x03020000), std::set<int32_t>{At(6, 4)});
  EXPECT_EQ(memory::Load32(cells + 4 * uint32_t(At(6, 4))), 0x0342A5FFu);
  Call<Cdecl, void(uint32_t, uint8_t)>(kStampObjectAt, o, uint8_t(0));
  EXPECT_TRUE(Stamped(0x03020000).empty());
  EXPECT_EQ(memory::Load32(cells + 4 * uint32_t(At(6, 4))), 0x0040A5FFu);
}

// Cell indices back to points: column and row from a signed division by the width, offset by
// the grid's origin (here column -5, row -2), times the 24-unit cell.
TEST_F(WorldIndexTest, CellsMapBackToTheirPoints) {
  memory::Ref<NavGrid>(memory::Load32(kCurrentLevel) + kLevelNavGrid).originRow = -2;
  struct Case {
    int32_t index, x, y;
  };
  for (const Case& k : {Case{13, -72, -24}, Case{60, 0, 72}, Case{120, 120, 192}, Case{-1, -144, -48},
                        Case{-12, -144, -72}}) {
    const uint32_t out = AllocFilled(8, 0x5A);
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, uint32_t, uint32_t)>(0x61F16, k.index, out, out + 4)), k.y) << k.index;
    EXPECT_EQ(int32_t(memory::Load32(out)), k.x) << k.index;
    EXPECT_EQ(int32_t(memory::Load32(out + 4)), k.y) << k.index;
    const uint32_t point = AllocFilled(12, 0x5A);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, int32_t)>(0x61F51, point, k.index)), point);
    EXPECT_EQ(memory::LoadF32(point), float(k.x)) << k.index;
    EXPECT_EQ(memory::LoadF32(point + 4), float(k.y)) << k.index;
    EXPECT_EQ(memory::Load32(point + 8), 0x5A5A5A5Au);
  }
}

// A position is blocked as its cell is, with the ignore mask and the excepted cell passed on.
TEST_F(WorldIndexTest, PositionsAreBlockedAsTheirCells) {
  memory::Store32(cells + 4 * 61, 0x000600FF);  // cell (6, 5): soft bits 2 and 4
  memory::Store32(cells + 4 * 59, 0);           // cell (4, 5): a wall
  struct Case {
    float x, y;
    uint32_t ignore;
    int32_t except;
    bool blocked;
  };
  for (const Case& k : {Case{12.5f, 3.0f, 0, -1, true}, Case{12.5f, 3.0f, 6, -1, false}, Case{12.5f, 3.0f, 2, -1, true},
                        Case{12.5f, 3.0f, 0, 61, false}, Case{0.0f, 0.0f, 0, -1, false}, Case{-13.0f, 0.0f, 0, -1, true},
                        Case{-13.0f, 0.0f, 0, 59, false}}) {
    const uint32_t p = Alloc(12);
    memory::Ref<Vec3f>(p) = {k.x, k.y, 999.0f};
    EXPECT_EQ((Call<Cdecl, bool(uint32_t, uint32_t, int32_t)>(0x6216F, p, k.ignore, k.except)), k.blocked)
        << k.x << " " << k.ignore << " " << k.except;
    EXPECT_EQ(c.esp, kStackTop);
  }
}

}  // namespace
}  // namespace core
