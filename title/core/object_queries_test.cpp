/*
 * Calls the object query routines by guest address and checks their results, callbacks and memory
 * writes against worked values. The fixture lays out objects in guest memory behind a vtable whose
 * filled entries lead to host lambdas, and files them in lists through the link-pair routine. The
 * lambdas append to vectors such as visited and deleted, so a test can check the order of calls as
 * well as their number. The exclusion mask, list heads and planted constants sit at fixed guest
 * addresses and reach a routine without being passed.
 */
#include "title/core/object_queries.h"

#include <cmath>
#include <numbers>
#include <map>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/core/test_routines.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_names.h"

namespace core {
namespace {

using math::Vec3f;

constexpr uint32_t kPushAt = 0x590FF;
constexpr uint32_t kPopAt = 0x59128;
constexpr uint32_t kClearGridsAt = 0x5913D;
constexpr uint32_t kForEachAt = 0x59177;
constexpr uint32_t kDeleteAt = 0x5915F;
constexpr uint32_t kDeleteAllAt = 0x59238;
constexpr uint32_t kForEachMaskedAt = 0x59283;
constexpr uint32_t kToOverflowAt = 0x59244;
constexpr uint32_t kByTypeAt = 0x59488;
constexpr uint32_t kOverlapAt = 0x59A95;
constexpr uint32_t kForwardAt = 0x59BAA;
constexpr uint32_t kSideAt = 0x59C0A;
constexpr uint32_t kObjectQueriesSweepAt = 0x59CD8;
constexpr uint32_t kInvokeHookAt = 0x59653;
constexpr uint32_t kSetHookAt = 0x59681;
constexpr uint32_t kCompareAt = 0x590A5;
constexpr uint32_t kRandomAt = 0x590D6;
constexpr uint32_t kByteSettingAt = 0x59097;
constexpr uint32_t kByteSettingMaxAt = 0x5909F;
constexpr uint32_t kResolveAt = 0x59E7A;
constexpr uint32_t kVisitAt = testing_core::TestRoutine(0);  // the test's walk routine
constexpr uint32_t kPositionSlot = testing_core::TestRoutine(0x10);
constexpr uint32_t kHeadingSlot = testing_core::TestRoutine(0x11);
constexpr uint32_t kRadiusSlot = testing_core::TestRoutine(0x12);
constexpr uint32_t kDeleteSlot = testing_core::TestRoutine(0x13);

using SweepSig = uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t);

class ObjectQueriesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<guest::Cdecl, void()>(0x527FE);  // the link-node pool
    PlantF32(kOverlapMargin.kAddress, 2.0f);
    PlantF32(kAuxRandomScale.kAddress, 1.0f / 65536);
    // The place in the list is the slot index: position, heading and radius are at 1, 3 and 5. A
    // query that starts to use another virtual method needs a fake added here.
    vtable = MakeVtable(std::initializer_list<uint32_t>{0, kPositionSlot, 0, kHeadingSlot, 0, kRadiusSlot, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kDeleteSlot});
    Fake<guest::Thiscall, uint32_t(uint32_t)>(kPositionSlot, [](uint32_t self) { return self + 56; });
    Fake<guest::Thiscall, uint16_t(uint32_t)>(kHeadingSlot, [](uint32_t self) { return memory::Load16(self + 4); });
    Fake<guest::Thiscall, float(uint32_t)>(kRadiusSlot, [](uint32_t self) { return memory::LoadF32(self + 8); });
    // Records the object and also unfiles it, so a walk that deletes as it goes has the current
    // node removed under it, just when it must find the next one.
    Fake<guest::Thiscall, void(uint32_t, uint32_t)>(kDeleteSlot, [this](uint32_t self, uint32_t flags) {
      EXPECT_EQ(flags, 1u);
      deleted.push_back(self);
      Call<guest::Cdecl, uint32_t(uint32_t)>(0x528A8, self + 40);  // leaves its grid cell
    });
    Fake<guest::Cdecl, void(uint32_t)>(kVisitAt, [this](uint32_t o) { visited.push_back(o); });
    // A full turn is 0x10000 and the mask wraps other angles: 0x4000 is 16384 x 2 pi / 65536, a
    // quarter turn, whose cosine is close to but not exactly 0.
    Fake<guest::Cdecl, float(int32_t)>(0x3748B, [](int32_t a) { return float(std::cos((a & 0xFFFF) * 2 * std::numbers::pi / 65536)); });
    Fake<guest::Cdecl, float(int32_t)>(0x37520, [](int32_t a) { return float(std::sin((a & 0xFFFF) * 2 * std::numbers::pi / 65536)); });
    // The type id is the object's own address, which the name lookup below uses as its key into
    // typeNames.
    Fake<guest::Cdecl, uint32_t(uint32_t)>(kTypeIdOfObjectAt, [](uint32_t o) { return o; });
    Fake<guest::Thiscall, uint32_t(uint32_t)>(kTypeInfoNameAt, [this](uint32_t o) { return typeNames[o]; });
  }
  uint32_t Object(Vec3f at = {0, 0, 0}, uint64_t mask = 0, const char* type = "Crate") {
    uint32_t o = New<GameObject>();
    GameObject& g = memory::Ref<GameObject>(o);
    g.vtable = vtable;
    g.position = at;
    g.stateMaskLow = uint32_t(mask);
    g.stateMaskHigh = uint32_t(mask >> 32);
    typeNames[o] = AllocString(type);
    return o;
  }
  // Files the object in a position-grid list the way the grid does: its +40 node's partner.
  void File(uint32_t object, uint32_t head) {
    // A new node goes to the front: with a filed and then b in one cell, a walk meets b first.
    // Expected orders below depend on this.
    Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, head, object + 40, object);
  }
  // Heads are 4-byte words, 120 to a row and 120 x 120 = 14400 to a grid. Cell(0, 5, 5) is head
  // 605, at byte 2420; Cell(1, 0, 0) is at byte 57600.
  uint32_t Cell(int grid, int row, int column) { return kPositionGridCells + 4 * (14400 * grid + 120 * row + column); }
  void SetMask(uint64_t m) { memory::Store64(kQueryExcludeMask, m); }

  uint32_t vtable = 0;
  std::vector<uint32_t> visited, deleted;
  std::map<uint32_t, uint32_t> typeNames;
};

// The mask starts at 0x99. The first push saves 0x99 and makes 1 current; the second overwrites
// the saved value with 1. Both pops therefore give 1, where a stack would have returned to 0x99.
TEST_F(ObjectQueriesTest, OneSavedMaskNotAStack) {
  SetMask(0x99);
  uint32_t m1 = Alloc(8), m2 = Alloc(8);
  memory::Store64(m1, 1);
  memory::Store64(m2, 0x200000000ull);
  Call<guest::Cdecl, void(uint32_t)>(kPushAt, m1);
  Call<guest::Cdecl, void(uint32_t)>(kPushAt, m2);
  EXPECT_EQ(memory::Load64(kQueryExcludeMask), 0x200000000ull);
  Call<guest::Cdecl, void()>(kPopAt);
  Call<guest::Cdecl, void()>(kPopAt);
  EXPECT_EQ(memory::Load64(kQueryExcludeMask), 1u);
}

// The objects are filed in another order than they are visited, so the result reflects head order:
// 1, 605, 14400. The plain walk ends with the overflow list; the masked walk begins with it and
// leaves out the object with bit 0x10.
TEST_F(ObjectQueriesTest, GridWalksVisitGridsInTheirOrderAndHonourTheMaskWhenAsked) {
  uint32_t a = Object(), b = Object(), listed = Object({}, 0x10), over = Object();
  File(a, Cell(0, 5, 5));
  File(b, Cell(1, 0, 0));
  File(listed, Cell(0, 0, 1));
  File(over, kPositionGridOverflow);
  Call<guest::Cdecl, void(uint32_t)>(kForEachAt, kVisitAt);
  EXPECT_EQ(visited, (std::vector<uint32_t>{listed, a, b, over}));
  visited.clear();
  SetMask(0x10);
  Call<guest::Cdecl, void(uint32_t)>(kForEachMaskedAt, kVisitAt);
  EXPECT_EQ(visited, (std::vector<uint32_t>{over, a, b}));
  visited.clear();
  Call<guest::Cdecl, void(uint32_t)>(kForEachAt, kVisitAt);
  EXPECT_EQ(visited.size(), 4u);  // the plain walk ignores the mask
}

// The null object is filed last and so stands at the front of the shared cell; the delete walk has
// to step past it and still reach b and a.
TEST_F(ObjectQueriesTest, DeletingEveryGridObjectSparesTheNullObject) {
  uint32_t a = Object(), b = Object();
  File(a, Cell(0, 3, 3));
  File(b, Cell(0, 3, 3));
  // With a working vtable, a delete call on the null object would land in the fake and show up in
  // deleted.
  memory::Store32(kNullGameObject, vtable);
  File(kNullGameObject, Cell(0, 3, 3));
  Call<guest::Cdecl, void()>(kDeleteAllAt);
  EXPECT_EQ(deleted, (std::vector<uint32_t>{b, a}));
  EXPECT_EQ(memory::Load32(Cell(0, 3, 3)) != 0, true);  // the null object's node stays
  Call<guest::Cdecl, void(uint32_t)>(kDeleteAt, 0u);
  EXPECT_EQ(deleted.size(), 2u);
  Call<guest::Cdecl, void()>(kClearGridsAt);
  EXPECT_EQ(memory::Load32(Cell(0, 3, 3)), 0u);
}

// The node is relinked at the front of the overflow list, before c2, while b stays in the cell, so
// a later walk gives b, a, c2.
TEST_F(ObjectQueriesTest, MovingAGridNodeToTheOverflowList) {
  uint32_t a = Object(), b = Object(), c2 = Object();
  File(a, Cell(0, 1, 1));
  File(b, Cell(0, 1, 1));
  File(c2, kPositionGridOverflow);
  Call<guest::Cdecl, void(uint32_t)>(kToOverflowAt, a);
  // The word at +40 leads to the object's own node; its partner is the node that sits in the list
  // and carries the object as value.
  const uint32_t node = memory::Ref<LinkNode>(memory::Load32(a + 40)).partner;
  EXPECT_EQ(memory::Load32(kPositionGridOverflow), node);
  EXPECT_EQ(memory::Ref<LinkNode>(node).prev, kPositionGridOverflow);
  EXPECT_EQ(memory::Ref<LinkNode>(memory::Ref<LinkNode>(node).next).value, c2);
  Call<guest::Cdecl, void(uint32_t)>(kForEachAt, kVisitAt);
  EXPECT_EQ(visited, (std::vector<uint32_t>{b, a, c2}));
  uint32_t loose = Object();
  Call<guest::Cdecl, void(uint32_t)>(kToOverflowAt, loose);  // no node: nothing
}

// The doors are filed from the last state to the first, so the result order comes from the search
// and not from the filing. The crate is in front of o10 and is passed over by name.
TEST_F(ObjectQueriesTest, SearchingByClassNameWalksTheListStatesInOrder) {
  uint32_t o10 = Object({}, 0x10, "Door"), o20 = Object({}, 0, "Door"), o40 = Object({}, 0, "Door");
  uint32_t o80 = Object({}, 0, "Door"), crate = Object({}, 0, "Crate");
  File(o80, kListState80);
  File(o40, kListState40 + 4 * 59);
  File(o20, kListState20 + 4 * 3);
  File(o10, kListState10);
  File(crate, kListState10);
  // Results are read up to the first zero word, and that word counts towards the capacity: 3
  // leaves room for two objects and the end mark.
  auto search = [&](int32_t capacity) {
    uint32_t out = Alloc(64);
    Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t)>(kByTypeAt, AllocString("Door"), out, capacity);
    std::vector<uint32_t> r;
    for (uint32_t p = out; memory::Load32(p); p += 4) r.push_back(memory::Load32(p));
    return r;
  };
  EXPECT_EQ(search(8), (std::vector<uint32_t>{o10, o20, o40, o80}));
  EXPECT_EQ(search(3), (std::vector<uint32_t>{o10, o20}));
  SetMask(0x10);
  EXPECT_EQ(search(8), (std::vector<uint32_t>{o20, o40, o80}));
  // The cursors are gone from every list afterwards.
  EXPECT_EQ(memory::Ref<LinkNode>(memory::Load32(kListState10)).value, crate);
}

TEST_F(ObjectQueriesTest, OverlapTestsTheHeightSpansThenTheCircles) {
  // The circle test writes its push vector where the caller asked for it.
  Fake<guest::Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(0x3943F, [](uint32_t p, uint32_t q, uint32_t out) {
    // Here x and y are the centre and z is the radius. With radii of 1, centres 3 apart give 9 > 4
    // and miss; 1.5 apart give 2.25 and hit.
    Vec3f a = memory::Ref<Vec3f>(p), b = memory::Ref<Vec3f>(q);
    float d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    if (d2 > (a.z + b.z) * (a.z + b.z)) return uint8_t(0);
    memory::StoreF32(out, a.x - b.x);
    memory::StoreF32(out + 4, a.y - b.y);
    return uint8_t(1);
  });
  uint32_t lower = Object({0, 0, 0}), upper = Object({0, 0, 12});
  memory::Ref<GameObject>(lower).objectHeight = 10;
  memory::Ref<GameObject>(upper).objectHeight = 10;
  memory::Ref<GameObject>(lower).word8 = 1;
  memory::Ref<GameObject>(upper).word8 = 1;
  const uint32_t out = Alloc(8);
  auto overlap = [&](uint32_t a, uint32_t b) {
    return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kOverlapAt, a, b, out);
  };
  // A gap of 2 (the margin) between the spans: they touch, in either order.
  EXPECT_NE(overlap(lower, upper), 0u);
  EXPECT_NE(overlap(upper, lower), 0u);
  // The lower span ends at 10, so a start at 12.5 leaves a gap of 2.5, more than the margin of 2.
  memory::Ref<GameObject>(upper).position.z = 12.5f;
  EXPECT_EQ(overlap(lower, upper), 0u);
  EXPECT_EQ(overlap(upper, lower), 0u);
  memory::Ref<GameObject>(upper).position = {3, 0, 5};
  EXPECT_EQ(overlap(lower, upper), 0u);  // the circles are apart
  memory::Ref<GameObject>(upper).position.x = 1.5f;
  EXPECT_NE(overlap(lower, upper), 0u);
  // The circle of b is tested against the circle of a.
  EXPECT_EQ(memory::LoadF32(out), 1.5f);
  EXPECT_EQ(memory::LoadF32(out + 4), 0.0f);
}

// The expected values fit forward = dx cos + dy sin and side = dx sin - dy cos, with the first
// object's heading. At heading 0 a point 10 to the left gives side = 0 - 10, so left is negative.
TEST_F(ObjectQueriesTest, DistancesAlongAndAcrossTheHeading) {
  uint32_t a = Object({0, 0, 0});
  uint32_t ahead = Object({10, 0, 0}), behind = Object({-10, 0, 0}), left = Object({0, 10, 0});
  auto forward = [&](uint32_t p, uint32_t q) { return Call<guest::Cdecl, float(uint32_t, uint32_t)>(kForwardAt, p, q); };
  auto side = [&](uint32_t p, uint32_t q) { return Call<guest::Cdecl, float(uint32_t, uint32_t)>(kSideAt, p, q); };
  EXPECT_FLOAT_EQ(forward(a, ahead), 10);
  EXPECT_FLOAT_EQ(side(a, ahead), 0);
  EXPECT_FLOAT_EQ(forward(a, behind), -10);
  EXPECT_FLOAT_EQ(side(a, left), -10);
  memory::Ref<GameObject>(a).rectAngle = 0x4000;  // facing +y
  EXPECT_NEAR(forward(a, left), 10, 1e-5);
  EXPECT_NEAR(side(a, ahead), 10, 1e-5);
}

// The products are stored as floats and summed on the x87 stack: the sum keeps 53 bits
// unless the thread asks for 24.
TEST_F(ObjectQueriesTest, DistancesAreSummedAtTheThreadsPrecision) {
  std::vector<int32_t> cosines, sines;
  // Replaces the fixture's fake. A cosine of 1 and a sine of 2^-24 make forward to (1, 1) equal 1
  // + 2^-24, and side to (1, -1) equal 2^-24 - (-1), the same sum.
  Fake<guest::Cdecl, double(int32_t)>(0x3748B, [&](int32_t angle) {
    cosines.push_back(angle);
    return 1.0;
  });
  Fake<guest::Cdecl, double(int32_t)>(0x37520, [&](int32_t angle) {
    sines.push_back(angle);
    return 0x1p-24;
  });
  const uint32_t a = Object({0, 0, 0}), b = Object({1, 1, 0}), d = Object({1, -1, 0});
  memory::Ref<GameObject>(a).rectAngle = 0x1234;  // a's heading: the angle of both
  const struct {
    // Bits 8 and 9 of the control word set the x87 precision: 0x07F selects 24 bits and 0x27F
    // selects 53.
    uint16_t word;
    double sum;  // 1 + 2^-24: a tie at 24 bits that goes to the even 1.0
  } cases[] = {{0x07F, 1.0}, {0x27F, 1 + 0x1p-24}};
  for (const auto& k : cases) {
    fpu::ScopedControlWord word(k.word);
    EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t)>(kForwardAt, a, b)), k.sum) << k.word;
    EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t)>(kSideAt, a, d)), k.sum) << k.word;
  }
  // Two control words times two calls, each taking one cosine and one sine, make four entries.
  EXPECT_EQ(cosines, std::vector<int32_t>(4, 0x1234));
  EXPECT_EQ(sines, std::vector<int32_t>(4, 0x1234));
}

// The sweep asks the faked trace about each step. A fraction of 1 means the way is free; less
// means a hit, after which the remaining movement is bent by the normal and traced again.
TEST_F(ObjectQueriesTest, SweepingSlidesAlongWhatItHits) {
  struct Pass {
    float fraction;
    Vec3f normal;
  };
  std::vector<Pass> script;
  std::vector<std::array<float, 4>> moves;
  CurrentLevelGeometry = 0x7000;
  Fake<guest::Cdecl, float(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
      0x79795, [&](uint32_t level, float, float, float, float mx, float my, float mz, float radius, uint32_t mask,
                   uint32_t normal, uint32_t reach) {
        EXPECT_EQ(level, 0x7000u);
        EXPECT_EQ(mask, 3u);
        EXPECT_EQ(reach, 0u);
        EXPECT_EQ(radius, 2.0f);
        moves.push_back({mx, my, mz, 0});
        size_t i = moves.size() - 1;
        // Past the end of the script the answer is a hit at fraction 0, with no movement and a
        // zero normal.
        Pass p = i < script.size() ? script[i] : Pass{0.0f, {0, 0, 0}};
        if (p.fraction < 1.0f) memory::Ref<Vec3f>(normal) = p.normal;
        return p.fraction;
      });
  uint32_t pos = Alloc(12), normal = Alloc(12);
  memory::Ref<Vec3f>(pos) = {1, 2, 3};
  script = {{1.0f, {}}};
  EXPECT_EQ((Call<guest::Cdecl, SweepSig>(kObjectQueriesSweepAt, pos, 4.0f, 0.0f, 0.0f, 2.0f, 3u, normal, 0u)), 0u);
  EXPECT_EQ(moves.size(), 1u);
  EXPECT_EQ(memory::Ref<Vec3f>(pos).x, 5.0f);

  // Head-on into a wall at half the way, then free: the rest slides off the wall.
  moves.clear();
  memory::Ref<Vec3f>(pos) = {0, 0, 0};
  script = {{0.5f, {-1, 0, 0}}, {1.0f, {}}};
  // The result stays 1 although the last pass was free. The first pass stops at (2, 0.5, 0); the
  // second adds (-0.005, 0.5, 0).
  EXPECT_EQ((Call<guest::Cdecl, SweepSig>(kObjectQueriesSweepAt, pos, 4.0f, 1.0f, 0.0f, 2.0f, 3u, normal, 0u)), 1u);
  ASSERT_EQ(moves.size(), 2u);
  // m = 0.01 - (4 x -1) = 4.01: the displacement becomes (-0.01, 1, 0), and half of it is left.
  EXPECT_NEAR(moves[1][0], -0.01f * 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(moves[1][1], 0.5f);
  EXPECT_NEAR(memory::Ref<Vec3f>(pos).x, 2.0f - 0.005f, 1e-6);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(pos).y, 1.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(normal).x, -1.0f);

  // Blocked for good: eleven passes, then it gives up.
  moves.clear();
  script.clear();
  EXPECT_EQ((Call<guest::Cdecl, SweepSig>(kObjectQueriesSweepAt, pos, 1.0f, 0.0f, 0.0f, 2.0f, 3u, 0u, 0u)), 1u);
  EXPECT_EQ(moves.size(), 11u);
}

TEST_F(ObjectQueriesTest, TheEventHookAndSmallServices) {
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                kInvokeHookAt, 1u, 2u, 3u, 4u, 5u, 6u)),
            0u);
  std::vector<uint32_t> args;
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      testing_core::TestRoutine(0x20), [&](uint32_t a, uint32_t b, uint32_t c3, uint32_t d, uint32_t e, uint32_t f) {
        args = {a, b, c3, d, e, f};
        return 0x4242u;
      });
  Call<guest::Cdecl, void(uint32_t)>(kSetHookAt, testing_core::TestRoutine(0x20));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                kInvokeHookAt, 1u, 2u, 3u, 4u, 5u, 6u)),
            0x4242u);
  EXPECT_EQ(args, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));

  // The comparison takes addresses of byte indices and compares words in entries 12 bytes apart.
  // Read as signed, 0x80000000 would be below 7 and the first result would be -1.
  memory::Store32(kDrawEntryTable + 12 * 2, 0x80000000);
  memory::Store32(kDrawEntryTable + 12 * 5, 7);
  uint32_t i2 = Alloc(1), i5 = Alloc(1);
  memory::Store8(i2, 2);
  memory::Store8(i5, 5);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, i2, i5)), 1);  // unsigned
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, i5, i2)), -1);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, i5, i5)), 0);

  AuxRandomState = 0;
  // From state 0 the next state is 0x3C6EF35F. The result is its upper half, 0x3C6E = 15470, times
  // 1/65536, about 0.236, and comes back in xmm0.
  float r = Call<guest::Conv<guest::kResultXmm0>, float()>(kRandomAt);
  EXPECT_EQ(AuxRandomState.Get(), 0x3C6EF35Fu);
  EXPECT_EQ(r, float(0x3C6E) / 65536);
  EXPECT_EQ(c.fpuTop, 0u);  // nothing on the x87 stack

  ByteSetting = 200;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kByteSettingAt)), 200u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kByteSettingMaxAt)), 250u);

  // Makes room for the 24 bytes the routine takes off the stack itself; esp must end where it
  // stood before this line.
  c.esp -= 24;
  const uint32_t before = c.esp;
  dispatch::CallIndirect(c, 0x59EDF);
  EXPECT_EQ(c.esp, before + 24);
  c.esp -= 8;
  // A non-zero eax shows that the routine sets the 0 itself.
  c.eax = 5;
  dispatch::CallIndirect(c, 0x59EE2);
  EXPECT_EQ(c.eax, 0u);
  EXPECT_EQ(c.esp, before + 24);
}

// The table holds a pack name, the generation it was resolved for, then pairs of item name and
// resolved item from +8 on. Two names cost two lookups, a repeat in the same generation none, and
// a new generation two more.
TEST_F(ObjectQueriesTest, CachedItemTablesResolveOncePerGeneration) {
  int lookups = 0;
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t w) {
    EXPECT_EQ(w, 1u);
    ++lookups;
    return item + 0x1000;
  });
  uint32_t table = Alloc(64);
  memory::Store32(table, AllocString("hud.pak"));
  memory::Store32(table + 4, 0xFFFFFFFF);
  uint32_t names = Alloc(16);
  uint32_t n1 = AllocString("a.tex"), n2 = AllocString("b.tex");
  memory::Store32(names + 4, n1);
  memory::Store32(names + 8, n2);
  memory::Store32(table + 24, 0x5555);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kResolveAt, table, names);
  EXPECT_EQ(memory::Load32(table + 8), n1);
  EXPECT_EQ(memory::Load32(table + 12), n1 + 0x1000);
  EXPECT_EQ(memory::Load32(table + 20), n2 + 0x1000);
  EXPECT_EQ(memory::Load32(table + 24), 0u);  // the terminator
  EXPECT_EQ(lookups, 2);
  // Without a name list the names already in the table are used, here and after the generation
  // changes.
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kResolveAt, table, 0u);
  EXPECT_EQ(lookups, 2);
  memory::Store32(0x1DEABC, 5);  // a new pack generation
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kResolveAt, table, 0u);
  EXPECT_EQ(lookups, 4);
  EXPECT_EQ(memory::Load32(table + 4), 5u);
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kResolveAt, 0u, 0u);
}

}  // namespace
}  // namespace core
