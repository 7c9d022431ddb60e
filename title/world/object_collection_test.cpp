/*
 * Drives both cast routines through their guest entries with a faked grid query and faked
 * trigonometry. Each test places objects around the fixed origin, sets the candidates the query
 * will deliver, casts, and compares the linked list with the expected order. Unsorted casts link
 * at the head, so their expected lists run backwards from the candidates. Casts add to the list,
 * so a test that wants a fresh start zeroes the head word.
 */
#include "title/world/object_collection.h"

#include <cmath>

#include "title/world/test_spatial.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::SpatialTest;

class ObjectCollectionTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    PlantF32(0x1B47FC, -1.0f);   // the wedge's off value
    PlantF32(0x1B3D48, 0.0f);    // the corridor's off value
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1C4574, 2.0f);    // wedge units to angle units
    auto trig = [](bool sine) {
      return [sine](int32_t a) {
        EXPECT_EQ(a, int32_t(int16_t(a)));  // only sign-extended 16-bit angles
        const double r = a * 2 * M_PI / 65536.0;
        const double v = sine ? std::sin(r) : std::cos(r);
        // Snaps rounding residue to zero. The cosine of a quarter turn would otherwise be a tiny
        // nonzero number and could push points on a boundary line to the wrong side.
        return std::fabs(v) < 1e-12 ? 0.0 : v;
      };
    };
    Fake<Cdecl, double(int32_t)>(0x3748B, trig(false));
    Fake<Cdecl, double(int32_t)>(0x37520, trig(true));
    list = Alloc(4);
  }
  // The defaults leave out the masks, the filter and the kept state, so a test names only what it
  // examines.
  void Cast(uint32_t heading, float wedge, float corridor, uint32_t sorted, uint32_t front, uint32_t keep = 0,
            uint32_t maskLow = 0, uint32_t maskHigh = 0, uint32_t filter = 0, float radius = 50) {
    Call<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(0xE3573, 10.0f, 20.0f, 30.0f, heading, radius, wedge, maskLow,
                                                    maskHigh, list, filter, corridor, sorted, front, keep);
  }
  std::vector<uint32_t> Listed() {
    std::vector<uint32_t> out;
    // The head word acts as the first node's predecessor, so its back link must hold the address
    // of the list itself.
    uint32_t expectPrev = list;
    for (uint32_t n = memory::Load32(list); n; n = memory::Load32(n)) {
      EXPECT_EQ(memory::Load32(n + 4), expectPrev);
      EXPECT_EQ(memory::Load32(n + 8), 0u);
      out.push_back(memory::Load32(n + 12));
      expectPrev = n;
    }
    return out;
  }
  // Offsets are relative to the cast's origin, at the same height. The default state word has
  // neither excluded bit set.
  uint32_t At(float dx, float dy, uint32_t low = 0x10000) {
    const uint32_t o = Placed(10 + dx, 20 + dy, 30);
    Game(o).stateMaskLow = low;
    return o;
  }
  uint32_t list = 0;
};

TEST_F(ObjectCollectionTest, SortedNearestFirstWithTiesBeforeAndUnsortedReversed) {
  // Squared distances are 25, 9 and 25. The third object ties with the first but arrives later, so
  // it is linked before it.
  const uint32_t a = At(5, 0), b = At(0, -3), c = At(-3, 4), origin = At(0, 0);
  candidates = {a, b, c};
  Cast(0, -1.0f, 0.0f, 1, 0, 0, 0, 0, 0, 7.0f);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{b, c, a}));
  EXPECT_EQ(box, (std::vector<float>{3, 13, 23, 17, 27, 37}));
  EXPECT_EQ(queryCapacity, 512);
  // A distance of 0 takes the head of the list left by the previous cast.
  candidates = {origin};
  Cast(0, -1.0f, 0.0f, 1, 0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{origin, b, c, a}));
  // At 1600 it is farther than every node, which exercises the insertion after the last one.
  const uint32_t far = At(40, 0);
  candidates = {far};
  Cast(0, -1.0f, 0.0f, 1, 0);
  EXPECT_EQ(Listed().back(), far);

  memory::Store32(list, 0);
  const uint32_t held = At(1, 1);
  candidates = {held};
  Cast(0, -1.0f, 0.0f, 0, 0);
  candidates = {a, b, c};
  Cast(0, -1.0f, 0.0f, 0, 0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{c, b, a, held}));
}

TEST_F(ObjectCollectionTest, OriginPointPassesWedgeAndCorridorButNotFront) {
  const uint32_t origin = At(0, 0);
  candidates = {origin};
  // The dot products are all zero here, which the wedge and corridor accept. The front test wants
  // more than zero, so the third cast adds nothing.
  Cast(0x1234, 3000.0f, 0.0f, 0, 0);
  Cast(0x1234, -1.0f, 0.5f, 0, 0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{origin, origin}));
  Cast(0x1234, -1.0f, 0.0f, 0, 1);
  EXPECT_EQ(Listed().size(), 2u);
}

// A wedge of a quarter turn (8191.75 x 2 + 0.5 truncates to 0x4000) keeps the half-plane in
// front of the origin with its boundary line; the heading wraps through its low 16 bits.
TEST_F(ObjectCollectionTest, QuarterTurnWedgeKeepsTheFrontHalfPlane) {
  // At this opening both edge normals coincide with the heading, so the two side points give zero
  // and stay, while the back point gives -1 and is dropped.
  const uint32_t left = At(0, 5), right = At(0, -5), front = At(1, 9), back = At(-1, 9);
  for (uint32_t heading : {0u, 0x10000u, 0xFFFF0000u}) {
    memory::Store32(list, 0);
    candidates = {left, right, front, back};
    Cast(heading, 8191.75f, 0.0f, 0, 0);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{front, right, left})) << heading;
  }
  memory::Store32(list, 0);
  Cast(0x8000, 8191.75f, 0.0f, 0, 0);  // facing -x
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{back, right, left}));
}

TEST_F(ObjectCollectionTest, CorridorAndFront) {
  // Sideways offsets of 2 and -2 lie exactly on the half-width and pass, 2.5 does not. The last
  // object is centred in the corridor but fails the front test.
  const uint32_t inside = At(8, 2), edge = At(3, -2), outside = At(3, 2.5f), behind = At(-3, 0);
  candidates = {inside, edge, outside, behind};
  Cast(0, -1.0f, 2.0f, 0, 1);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{edge, inside}));
  memory::Store32(list, 0);
  Cast(0, -1.0f, -1.0f, 0, 0);  // a negative half-width keeps nothing
  EXPECT_TRUE(Listed().empty());
}

TEST_F(ObjectCollectionTest, RequiredMaskExclusionsAndFilter) {
  // The object with 0x20000 is dropped in every cast here, while the one with 0x800000 appears
  // only when keep is set.
  const uint32_t plain = At(1, 0), marked = At(2, 0, 0x10000 | 0x20000), kept = At(3, 0, 0x800000 | 0x40);
  const uint32_t high = At(4, 0);
  Game(high).stateMaskHigh = 0x100;
  candidates = {plain, marked, kept, high};
  Cast(0, -1.0f, 0.0f, 0, 0, 0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{high, plain}));
  memory::Store32(list, 0);
  Cast(0, -1.0f, 0.0f, 0, 0, 1);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{high, kept, plain}));
  memory::Store32(list, 0);
  // Either mask suffices: one object matches by its low half, the other by its high half.
  Cast(0, -1.0f, 0.0f, 0, 0, 1, 0x40, 0x100);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{high, kept}));

  std::vector<uint32_t> asked;
  const uint32_t filter = Alloc(8);
  std::vector<uint32_t> slots(43, 0);
  slots[42] = Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([&, filter](uint32_t self, uint32_t cand) {
    EXPECT_EQ(self, filter);
    asked.push_back(cand);
    // A nonzero word whose low byte is zero, so it passes only if the whole word is tested.
    return cand == plain ? 0x100u : 0u;
  });
  memory::Store32(filter, Table(slots));
  memory::Store32(list, 0);
  Cast(0, -1.0f, 0.0f, 0, 0, 0, 0, 0, filter);
  // The filter is not asked about objects that the state exclusions have already dropped.
  EXPECT_EQ(asked, (std::vector<uint32_t>{plain, high}));
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{plain}));
}

TEST_F(ObjectCollectionTest, DefaultFormSortsAndSkipsBothStates) {
  // Squared distances of 36 and 4 come back nearest first. The nearer two are lost, one to its
  // state bit and one to the front test.
  const uint32_t far = At(6, 0), near = At(2, 0), kept = At(1, 0, 0x800000), behind = At(-1, 0);
  candidates = {far, near, kept, behind};
  Call<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                   uint32_t)>(0xE5AB8, 10.0f, 20.0f, 30.0f, 0u, 9.0f, -1.0f, 0u, 0u, list, 0u, 0.0f, 1u);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{near, far}));
}

}  // namespace
}  // namespace world
