/*
 * Runs guest routines by their addresses against objects built in guest memory and checks the
 * results through the core headers' own accessors. The fixture supplies objects with a two-entry
 * virtual table, so grid linking, relinking and box queries work on plain data. The grid tests
 * link objects first and then read back the list heads or query results. The name tests cover
 * collecting from state lists and the 512-slot hash table. The last test replaces the random draws
 * and the level's height and patch queries with fakes, so each attempt at finding a free spot can
 * be predicted.
 */
#include <array>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/guest_text.h"
#include "title/core/link_pairs.h"
#include "title/core/object_names.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kLinkAt = 0x5AB33, kRelinkAt = 0x5ABC8, kQueryAt = 0x5AC73, kCollectAt = 0x5B9FC, kAddAt = 0x5B990;
constexpr uint32_t GridSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x2D0 + n); }

using QuerySig = uint32_t(float, float, float, float, float, float, uint32_t, int32_t);

// Fixture whose fake virtual table answers two questions: slot 1 returns the address of the
// object's position at offset 56, and slot 5 returns the float at offset 8, used as the radius.
class ObjectGridTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
    // Slots left at 0 have no routine behind them, so a tested routine that starts calling another
    // slot needs a new fake here.
    vtable = MakeVtable({0, GridSlot(1), 0, 0, 0, GridSlot(5)});
    Fake<Thiscall, uint32_t(uint32_t)>(GridSlot(1), [](uint32_t self) { return self + 56; });
    Fake<Thiscall, float(uint32_t)>(GridSlot(5), [](uint32_t self) { return memory::LoadF32(self + 8); });
  }
  // Objects start unlinked. The default low mask 0x10000 files an object in the first grid, adding
  // 0x8000 files it in the second, and the default extents are radius 10 and height 50.
  uint32_t Object(Vec3f at, uint32_t low = 0x10000, const char* name = "thing", float radius = 10, float height = 50) {
    const uint32_t o = Alloc(88);
    GameObject& g = memory::Ref<GameObject>(o);
    g.vtable = vtable;
    g.position = at;
    g.word8 = radius;
    g.objectHeight = height;
    g.stateMaskLow = low;
    g.stateMaskHigh = 2;
    g.name = AllocString(name);
    return o;
  }
  // Each grid holds 120 x 120 = 14400 list heads of four bytes, stored row by row. Cell(1, 60, 60)
  // is therefore the base + 4 x (14400 + 7200 + 60) = base + 86640.
  static uint32_t Cell(int grid, int row, int column) {
    return kPositionGridCells + 4 * uint32_t(14400 * grid + 120 * row + column);
  }
  // The list head the object's grid node is filed under.
  static uint32_t HeadOf(uint32_t o) {
    // The node's prev leads towards the head. Nodes lie inside the pool and heads outside it, so
    // the first prev outside the pool is the head, even when several objects share a cell.
    uint32_t filed = memory::Ref<LinkNode>(memory::Ref<GameObject>(o).gridMembership).partner;
    while (memory::Ref<LinkNode>(filed).prev >= kLinkNodePool && memory::Ref<LinkNode>(filed).prev < kLinkNodePoolEnd)
      filed = memory::Ref<LinkNode>(filed).prev;
    return memory::Ref<LinkNode>(filed).prev;
  }
  // Returns the objects up to the zero terminator. The buffer has 17 words, one more than the
  // largest capacity used.
  std::vector<uint32_t> Query(Vec3f lo, Vec3f hi, int32_t capacity = 16) {
    const uint32_t out = Alloc(4 * 16 + 4);
    // The marker makes a query that writes nothing fail the test: without a terminator at the
    // first word, 0xDEAD would be reported as a found object.
    memory::Store32(out, 0xDEAD);
    Call<Cdecl, QuerySig>(kQueryAt, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, out, capacity);
    std::vector<uint32_t> found;
    for (uint32_t at = out; memory::Load32(at); at += 4) found.push_back(memory::Load32(at));
    return found;
  }

  uint32_t vtable = 0;
};

TEST_F(ObjectGridTest, CellsOfPositionsAndTheirLists) {
  struct Case {
    Vec3f at;
    uint32_t low, head;
  };
  // Cells are 256 units wide and the grid spans -15360 to 15360. The x of -15360.5 is just outside
  // yet still gives column 0, as truncation towards zero does, while 15360 exactly falls in the
  // overflow list. In y, 255.9 stays in row 60 and 256 starts row 61.
  const std::vector<Case> cases = {
      {{-15360.5f, 0, 0}, 0x10000, Cell(0, 60, 0)},
      {{15360.0f, 0, 0}, 0x10000, kPositionGridOverflow},
      {{15359.0f, -15360.0f, 0}, 0x10000, Cell(0, 0, 119)},
      {{0, 255.9f, 0}, 0x18000, Cell(1, 60, 60)},
      {{0, 256.0f, 0}, 0x18000, Cell(1, 61, 60)},
      {{0, 0, 0}, 0x210000, kPositionGridOverflow},
      {{3e9f, 0, 0}, 0x10000, kPositionGridOverflow},
  };
  for (const Case& k : cases) {
    const uint32_t o = Object(k.at, k.low);
    Call<Cdecl, void(uint32_t)>(kLinkAt, o);
    EXPECT_EQ(HeadOf(o), k.head) << k.at.x << " " << k.at.y;
  }
}

TEST_F(ObjectGridTest, RelinkFollowsThePositionButIgnoresTheUnculledBit) {
  const uint32_t a = Object({0, 0, 0}), b = Object({0, 0, 0});
  Call<Cdecl, void(uint32_t)>(kLinkAt, a);
  Call<Cdecl, void(uint32_t)>(kLinkAt, b);
  // Column (-15000 + 15360) / 256 = 1.4 gives 1, and row (15000 + 15360) / 256 = 118.6 gives 118.
  memory::Ref<GameObject>(a).position = {-15000, 15000, 0};
  memory::Ref<GameObject>(a).stateMaskLow |= kMaskUnculled;
  Call<Cdecl, void(uint32_t)>(kRelinkAt, a);
  EXPECT_EQ(HeadOf(a), Cell(0, 118, 1));
  // Both objects began in the same cell, so this checks that taking a out left b correctly filed.
  EXPECT_EQ(HeadOf(b), Cell(0, 60, 60));
  Call<Cdecl, void(uint32_t)>(kRelinkAt, Object({0, 0, 0}));  // not gridded: nothing
}

TEST_F(ObjectGridTest, BoxQueryWidensByCellsAndTestsExtents) {
  // Each object but near and edge fails for one reason: high starts at z 500 above the box, hidden
  // carries bit 0x8, and second lives in the second grid. The object edge spans x 290 to 310.
  const uint32_t near = Object({100, 100, 0}), high = Object({100, 100, 500}), hidden = Object({100, 100, 0}, 0x10008),
                 second = Object({100, 100, 0}, 0x18000), edge = Object({300, 100, 0}, 0x10000, "edge", 10);
  for (uint32_t o : {near, high, hidden, second, edge}) Call<Cdecl, void(uint32_t)>(kLinkAt, o);
  EXPECT_EQ(Query({50, 50, 0}, {290, 150, 100}), (std::vector<uint32_t>{near, edge}));  // touching counts
  EXPECT_EQ(Query({50, 50, 0}, {289, 150, 100}), std::vector<uint32_t>{near});
  // Capacity counts the terminating zero, so 1 leaves no room for an object and 2 leaves room for
  // one.
  EXPECT_EQ(Query({50, 50, 0}, {290, 150, 100}, 1), std::vector<uint32_t>{});
  EXPECT_EQ(Query({50, 50, 0}, {290, 150, 100}, 2), std::vector<uint32_t>{near});
  EXPECT_EQ(Query({50, 50, 0}, {150, 150, 100}), std::vector<uint32_t>{near});
  // The exclude mask is 64 bits wide, the low state mask in its lower half. Every object here
  // carries 0x10000, so this setting hides them all, and it must be reset before the queries
  // below.
  memory::Store64(kQueryExcludeMask, 0x10000);
  EXPECT_EQ(Query({50, 50, 0}, {150, 150, 100}), std::vector<uint32_t>{});
  memory::Store64(kQueryExcludeMask, 0);
  // A box whose widened range ends west of the grid visits no cell.
  const uint32_t west = Object({-15350, 0, 0});
  Call<Cdecl, void(uint32_t)>(kLinkAt, west);
  EXPECT_EQ(Query({-16000, -10, 0}, {-15520, 10, 100}), std::vector<uint32_t>{});
  // The object west covers x -15360 to -15340, so the box touches its right side even though the
  // box begins far outside the grid.
  EXPECT_EQ(Query({-16000, -10, 0}, {-15340, 10, 100}), std::vector<uint32_t>{west});
}

TEST_F(ObjectGridTest, NamesAreCollectedFromTheStateListsEvenWhenHiddenFromQueries) {
  const uint32_t hidden = Object({0, 0, 0}, 0x10018, "Gate"), listed = Object({0, 0, 0}, 0x10040, "GATE"),
                 unlisted = Object({0, 0, 0}, 0x10000, "gate");
  // The objects are put on the state lists by hand through the link routine, with the list head,
  // the address of the owner's node field and the object as value. The object unlisted matches by
  // name but is on no list, so it must not appear.
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kListState10, hidden + 36, hidden);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kListState40 + 4 * 7, listed + 36, listed);
  (void)unlisted;
  const uint32_t out = Alloc(16);
  Call<Cdecl, void(uint32_t, uint32_t, int32_t)>(kCollectAt, AllocString("gate"), out, 4);
  EXPECT_EQ(memory::Load32(out), hidden);
  EXPECT_EQ(memory::Load32(out + 4), listed);
  EXPECT_EQ(memory::Load32(out + 8), 0u);
  // With capacity 2 one object and the terminator fit, so the second match is dropped.
  Call<Cdecl, void(uint32_t, uint32_t, int32_t)>(kCollectAt, AllocString("gate"), out, 2);
  EXPECT_EQ(memory::Load32(out), hidden);
  EXPECT_EQ(memory::Load32(out + 4), 0u);
}

TEST_F(ObjectGridTest, NameTableProbesReusesClearedSlotsAndRefusesWhenFull) {
  Call<Cdecl, void()>(0x5935E);
  const uint32_t name = AllocString("\"door\" ignored"), again = AllocString("DOOR");
  Call<Cdecl, void(uint32_t, uint32_t)>(kAddAt, 0x5000u, name);
  // Adding a name strips its quotes in place, so the guest string itself changes. The hash below
  // must be taken after this, over the four characters of the shortened text.
  EXPECT_EQ(GuestText(name), "door");
  Call<Cdecl, void(uint32_t, uint32_t)>(kAddAt, 0x6000u, again);
  const uint32_t h = Call<Cdecl, uint32_t(uint32_t, int32_t)>(0x59381, name, 4);
  EXPECT_EQ(NameSlotObject(h), 0x5000u);
  // "DOOR" hashes like "door" because case is folded, so it collides and goes to the next slot.
  // The mask 0x1FF wraps slot 511 to 0.
  EXPECT_EQ(NameSlotObject((h + 1) & 0x1FF), 0x6000u);
  memory::Store32(kObjectNameObjects + 4 * h, 0);  // cleared by a removal
  Call<Cdecl, void(uint32_t, uint32_t)>(kAddAt, 0x7000u, again);
  EXPECT_EQ(NameSlotObject(h), 0x7000u);
  // The slot was cleared by a direct store that leaves the counter alone, so three adds give 3.
  EXPECT_EQ(ObjectNameCount, 3);

  for (uint32_t i = 0; i < kObjectNameSlots; ++i) {
    memory::Store32(kObjectNameTexts + 4 * i, name);
    memory::Store32(kObjectNameObjects + 4 * i, 0x5000);
  }
  // With each slot holding a text and an object, the add has to stop with a log message and leave
  // the count alone instead of probing without end.
  Call<Cdecl, void(uint32_t, uint32_t)>(kAddAt, 0x8000u, AllocString("window"));
  EXPECT_TRUE(LogContains("all 512 name slots are in use"));
  EXPECT_EQ(ObjectNameCount, 3);
}

TEST_F(ObjectGridTest, FreeSpotNeedsLowGroundUnlessAnyHeightAndNoObjectAtTheSpot) {
  PlantF32(math::kOne.kAddress, 1.0f);
  PlantF32(math::kTwo.kAddress, 2.0f);
  PlantF32(kOverlapMargin.kAddress, 20.0f);
  PlantF32(kSpotBoxHalfHeight.kAddress, 100.0f);
  constexpr uint32_t kLevel = 0x3A1C40;
  memory::Store32(kCurrentLevel, kLevel);
  // Each attempt draws (0.5, 0.875, 0.5), outside the unit sphere, then (0.25, -0.5, 0.75) inside
  // it: the spot lies at the centre + 64 x (0.25, -0.5).
  const std::vector<float> draws = {0.75f, 0.9375f, 0.75f, 0.625f, 0.25f, 0.875f};
  size_t drawn = 0;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0x590D6, [&] { return draws[drawn++ % draws.size()]; });
  std::vector<std::array<float, 6>> patchQueries, heightQueries;
  bool patchAtTheFloor = false;  // the second query's answer, at the floor's height with mode 8
  Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(
      0x75C61, [&](uint32_t level, float x, float y, float z, float r, uint32_t mode) {
        // The level is recorded as its distance from kLevel, so 0 in the expected rows proves that
        // the current level was passed.
        patchQueries.push_back({float(level - kLevel), x, y, z, r, float(mode)});
        return mode == 8 && patchAtTheFloor ? 1.0 : 0.0;
      });
  LevelSpotLift = 30.0f;  // above the margin: only the flag the special cases set lets the spot pass
  float ground = 1000;
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(
      0x759E4, [&](uint32_t level, float x, float y, float z, float r) {
        heightQueries.push_back({float(level - kLevel), x, y, z, r, 0});
        return double(ground);
      });
  using SpotSig = uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t);
  const uint32_t result = Alloc(12), ok = Alloc(4);
  // The level's spot flag 4, or an outdoor level whose floor has a patch there, put the spot at
  // the centre's height plus the lift, at any height from then on.
  struct Case {
    float ground;
    uint32_t anyHeight;
    uint8_t spotFlags, outdoor;
    bool blocker;
    uint8_t ok;
    size_t attempts;
    float z;
  };
  // Unsuccessful cases use up 50 attempts and still write the last spot. Ground 5 is close enough
  // to the centre's height 3, 1000 is not, and 33 is 3 plus the lift of 30. The blocker case comes
  // last because its object stays linked in the grid.
  for (const Case& k : {Case{1000, 0, 0, 0, false, 0, 50, 1000}, Case{1000, 1, 0, 0, false, 1, 1, 1000},
                        Case{5, 0, 0, 0, false, 1, 1, 5}, Case{1000, 0, 4, 0, false, 1, 1, 33},
                        Case{1000, 0, 0, 1, false, 1, 1, 33}, Case{5, 0, 0, 0, true, 0, 50, 5}}) {
    SCOPED_TRACE(testing::Message() << k.ground << " " << k.anyHeight << " " << int(k.spotFlags) << " "
                                    << int(k.outdoor) << " " << k.blocker);
    ground = k.ground;
    LevelSpotFlags = k.spotFlags;
    LevelOutdoorFlag = k.outdoor;
    patchAtTheFloor = k.outdoor != 0;
    drawn = 0;
    patchQueries.clear();
    heightQueries.clear();
    if (k.blocker) Call<Cdecl, void(uint32_t)>(kLinkAt, Object({26, -12, 3}, 0x10000, "blocker", 1));
    EXPECT_EQ((Call<Cdecl, SpotSig>(0x5AE4B, result, 10.0f, 20.0f, 3.0f, 64, 8, ok, k.anyHeight)), result);
    EXPECT_EQ(memory::Load8(ok), k.ok);
    // One attempt takes six draws: the rejected triple and the accepted one.
    EXPECT_EQ(drawn, 6 * k.attempts);
    const std::array<float, 6> patch = {0, 26, -12, 3, 8, 1}, height = {0, 26, -12, 3, 8, 0};
    std::vector<std::array<float, 6>> patches;
    for (size_t i = 0; i < k.attempts; ++i) {
      patches.push_back(patch);
      if (k.outdoor) patches.push_back({0, 26, -12, k.ground, 8, 8});  // at the floor, mode 8
    }
    EXPECT_EQ(patchQueries, patches);
    EXPECT_EQ(heightQueries, (std::vector<std::array<float, 6>>(k.attempts, height)));
    EXPECT_EQ(memory::Ref<Vec3f>(result).x, 26.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(result).y, -12.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(result).z, k.z);
  }
}

}  // namespace
}  // namespace core
