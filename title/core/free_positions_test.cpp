/*
 * Runs the free-position routines by entry address against a faked navigation grid. The fixture
 * plants the constants and tables, then replaces the grid, vector and virtual calls with small
 * host functions driven by the set of free cells. The first two tests run the real searches and
 * check the chosen point, read from the result record or caught by the fake path listener. The
 * last test replaces the point forms as well, to check just what the object forms pass on.
 */
#include <cmath>
#include <set>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kMoveOutAt = 0x6264B, kFindNearAt = 0x633D1;
// Turns n into an address that can be placed in a vtable and also given a fake, which is how
// virtual calls reach the lambdas below.
constexpr uint32_t FreeSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x260 + n); }

// The grid's blocking is faked by cell: a cell is the point's x / 24 + 100 (y ignored).
class FreePositionsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The far distance must exceed the distances in these tests, or no candidate could become the
    // best. The step of 12 and extra of 6 set the ring radii worked out below.
    PlantF32(kFarDistance.kAddress, 1e9f);
    PlantF32(math::kContactEps.kAddress, 0.01f);
    PlantF32(kNavOutlineStep.kAddress, 12.0f);
    PlantF32(kRingRadiusExtra.kAddress, 6.0f);
    // Offsets: the near ring at +-24 .. +-96 in x, the far ring further out.
    for (uint32_t d = 0; d < 24; ++d) {
      // Even entries go right and odd ones left, a cell further with each pair: entries 0 and 1
      // give +24 and -24, entry 6 gives +96 and entry 23 gives -288.
      PlantU32(kFreeOffsetsX + 4 * d, uint32_t(int32_t((d % 2 ? -24 : 24) * int32_t(d / 2 + 1))));
      PlantU32(kFreeOffsetsY + 4 * d, 0);
    }
    for (uint32_t u = 0; u < 12; ++u) {
      // With y factors of 0 and x factors of 1 and -1, a ring has two distinct points, goal x plus
      // and minus the radius.
      PlantF32(kRingFactorsX + 4 * u, u % 2 ? -1.0f : 1.0f);
      PlantF32(kRingFactorsY + 4 * u, 0.0f);
    }
    // floor keeps cells even across zero: x -276 is -11.5 cells and maps to 88, where truncation
    // would give 89.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(
        0x61FE4, [](uint32_t p, uint32_t, uint32_t) { return int32_t(std::floor(memory::LoadF32(p) / 24)) + 100; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(
        0x6206A, [](uint32_t p, uint32_t, uint32_t) { return int32_t(std::floor(memory::LoadF32(p) / 24)) + 100; });
    // Cells are blocked unless listed in free. The offset searches must pass 0 as ignore.
    Fake<Cdecl, bool(int32_t, uint32_t, int32_t)>(0x62127, [this](int32_t cell, uint32_t ignore, int32_t) {
      EXPECT_EQ(ignore, 0u);
      return !free.count(cell);
    });
    // The ring search checks by point and must hand on the ignore value 0x30 that Near supplies.
    Fake<Cdecl, bool(uint32_t, uint32_t, int32_t)>(0x6216F, [this](uint32_t p, uint32_t ignore, int32_t) {
      EXPECT_EQ(ignore, 0x30u);
      return !free.count(int32_t(std::floor(memory::LoadF32(p) / 24)) + 100);
    });
    // Both length fakes leave out z, which is enough because the code under test measures planar
    // differences.
    Fake<Cdecl, double(uint32_t)>(0x1C8A1, [](uint32_t v) {
      return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
    });
    Fake<Cdecl, double(uint32_t)>(0x112B8, [](uint32_t v) {
      return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
    });
    // Source and result are the same address when the move normalizes its direction; the new
    // vector is built in full before it is assigned, so that works.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t result) {
      Vec3f& v = memory::Ref<Vec3f>(self);
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      memory::Ref<Vec3f>(result) = {v.x / l, v.y / l, v.z / l};
      return result;
    });
    // One table plays object, animation member and listener: slots 35 and 11 return self, so the
    // listener's slot 5 is looked up in this same table. It therefore takes (list, count) here,
    // and the requester cannot also be asked for a radius.
    const uint32_t vtable = MakeVtable({0, FreeSlot(1), 0, 0, 0, FreeSlot(5), 0, 0, 0, 0, 0, FreeSlot(11), 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FreeSlot(35)});
    requester = Alloc(88);
    memory::Store32(requester, vtable);
    Fake<Thiscall, uint32_t(uint32_t)>(FreeSlot(1), [](uint32_t self) { return self + 56; });
    Fake<Thiscall, uint32_t(uint32_t)>(FreeSlot(35), [](uint32_t self) { return self; });
    Fake<Thiscall, uint32_t(uint32_t)>(FreeSlot(11), [](uint32_t self) { return self; });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(FreeSlot(5), [this](uint32_t, uint32_t list, int32_t count) {
      EXPECT_EQ(count, 1);
      // The point is copied because the list lies in the caller's temporary frame.
      heard = memory::Ref<Vec3f>(list);
    });
  }
  // Places the requester, runs the search with ignore 0x30, keeps the cell in the fixture and
  // returns the record's first three floats.
  Vec3f Near(Vec3f goal, Vec3f from, float radius) {
    memory::Ref<GameObject>(requester).position = from;
    const uint32_t g = Alloc(12), result = Alloc(16);
    memory::Ref<Vec3f>(g) = goal;
    Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, uint32_t)>(kFindNearAt, result, requester, g, radius,
                                                                        0x30u);
    cell = memory::Ref<FreePosition>(result).cell;
    return memory::Ref<math::Vec3f>(result);
  }

  uint32_t requester = 0;
  // Cells the fakes report as unblocked; an empty set blocks the whole grid.
  std::set<int32_t> free;
  Vec3f heard{};
  int32_t cell = 0;
};

TEST_F(FreePositionsTest, NearOffsetsWinOverFarOnesAndRingsComeLast) {
  // From x 12, +96 lands on 108, which is 4.5 cells and so cell 104. It is found within the first
  // eight offsets, so the far cell 88 is never tried.
  free = {100 + 4, 100 - 12};  // offset 7 (x + 96) is near; offset 22 (x - 288) is far
  Vec3f r = Near({12, 0, 5}, {0, 0, 0}, 10);
  EXPECT_EQ(r.x, 108.0f);
  EXPECT_EQ(r.z, 5.0f);
  EXPECT_EQ(cell, 104);
  // Nothing free among the offsets; the requester 30 units away is inside radius + extra twice: the goal itself.
  free = {};
  // The distance is 30 and the widened radius 16, so the limit is 14 and the ring loop does not
  // start.
  r = Near({12, 0, 5}, {42, 0, 0}, 10);
  EXPECT_EQ(r.x, 12.0f);
  EXPECT_EQ(cell, 100);
  // A requester far away: the rings go out in steps of 12 from radius 0.005 -> 12 + 6 = 18.
  // Only x in 312..335 is free, beyond every offset (at most 12 + 288): radius 12 + 6 + 12k
  // first reaches it at 306.
  free = {100 + 13};
  // The distance of 988 less 18 gives a limit of 970, so the rings still run at radius 306, where
  // 12 + 306 is 318. The radius before, 294, reaches 306, still in cell 112.
  r = Near({12, 0, 5}, {1000, 0, 0}, 0.005f);
  EXPECT_EQ(r.x, 318.0f);
  EXPECT_EQ(cell, 113);
  EXPECT_EQ(r.z, 0.0f);
}

TEST_F(FreePositionsTest, MoveOutOfABlockedCellTowardTheGoal) {
  memory::Ref<GameObject>(requester).position = {0, 0, 0};
  const uint32_t goal = Alloc(12);
  memory::Ref<Vec3f>(goal) = {300, 0, 40};
  // Cells 101 and 99 are what offsets +24 and -24 reach from x 0.
  free = {100 + 1, 100 - 1};
  Call<Cdecl, void(uint32_t, uint32_t, float)>(kMoveOutAt, requester, goal, 8.0f);
  EXPECT_EQ(heard.x, 24.0f);  // nearer the goal than -24
  EXPECT_EQ(heard.z, 0.0f);
  free = {};
  // The goal is now straight above the object, so the direction is (0, 0, 1) and the step is 8 +
  // 12 along z.
  memory::Ref<Vec3f>(goal) = {0, 0, 40};
  Call<Cdecl, void(uint32_t, uint32_t, float)>(kMoveOutAt, requester, goal, 8.0f);
  EXPECT_EQ(heard.z, 20.0f);  // straight toward the goal by reach + S
}

// The object forms ask the goal object for its radius (slot 5) and then its position (slot 1),
// and hand both to the point forms.
TEST_F(FreePositionsTest, ObjectFormsPassTheGoalsPositionAndRadius) {
  std::vector<std::string> asked;
  const uint32_t goal = Alloc(88);
  // Slot numbers 41 and 45 keep the goal's fakes apart from the requester's, so asked records
  // calls on the goal alone.
  memory::Store32(goal, MakeVtable({0, FreeSlot(41), 0, 0, 0, FreeSlot(45)}));
  memory::Ref<GameObject>(goal).position = {31.0f, -47.0f, 5.0f};
  Fake<Thiscall, uint32_t(uint32_t)>(FreeSlot(41), [&](uint32_t self) {
    asked.push_back("position");
    return self + 56;
  });
  Fake<Thiscall, float(uint32_t)>(FreeSlot(45), [&](uint32_t self) {
    EXPECT_EQ(self, goal);
    asked.push_back("radius");
    return 17.5f;
  });
  std::vector<std::string> moved;
  // Faking the point form's own address works because the object form calls it through its entry.
  Fake<Cdecl, void(uint32_t, uint32_t, float)>(kMoveOutAt, [&](uint32_t o, uint32_t at, float reach) {
    EXPECT_EQ(o, requester);
    EXPECT_EQ(at, goal + 56);
    moved.push_back(std::to_string(reach));
  });
  Call<Cdecl, void(uint32_t, uint32_t)>(0x6286D, requester, goal);
  EXPECT_EQ(asked, (std::vector<std::string>{"radius", "position"}));
  EXPECT_EQ(moved, std::vector<std::string>{std::to_string(17.5f)});

  asked.clear();
  uint32_t local = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, uint32_t)>(
      kFindNearAt, [&](uint32_t out, uint32_t who, uint32_t at, float radius, uint32_t ignore) {
        local = out;
        EXPECT_EQ(who, requester);
        EXPECT_EQ(at, goal + 56);
        EXPECT_EQ(radius, 17.5f);
        EXPECT_EQ(ignore, 0x2C0u);
        memory::Ref<FreePosition>(out) = {6.0f, -7.0f, 8.0f, 441};
        return out;
      });
  // The record takes 16 of the 20 bytes; the last four keep their 0x5A fill unless the copy runs
  // too far.
  const uint32_t result = AllocFilled(20, 0x5A);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x636B1, result, requester, goal, 0x2C0u)),
            result);
  EXPECT_EQ(asked, (std::vector<std::string>{"radius", "position"}));
  // The search must receive a temporary record, not the caller's result.
  EXPECT_NE(local, result);
  const FreePosition& r = memory::Ref<FreePosition>(result);
  EXPECT_EQ(r.x, 6.0f);
  EXPECT_EQ(r.y, -7.0f);
  EXPECT_EQ(r.z, 8.0f);
  EXPECT_EQ(r.cell, 441);
  EXPECT_EQ(memory::Load32(result + 16), 0x5A5A5A5Au);
  // The guest stack pointer must be back at its start, so frames and arguments have been released.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace core
