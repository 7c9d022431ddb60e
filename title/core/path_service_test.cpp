/*
 * Runs the path service and its waypoint builder on guest memory, with the calls they make into
 * the rest of the title replaced by recording fakes. A request made through the fixture's helpers
 * passes the faked cell and blocker tests, then either starts a faked search in a slot or lands in
 * the queue; later updates step the slots and report to a fake listener. Tests steer this through
 * shared fixture state such as the blocked cells, step results and clock, then compare the
 * recorded calls. Except in the check without a service, Create must run first, because the
 * accessors go through the service pointer.
 */
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/core/paths.h"
#include "title/math/constants.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The entry points called with Cdecl take their arguments as declared. The builder and the queue
// pop are called with Thiscall instead, so the address of the slot or queue goes first.
constexpr uint32_t kToPositionAt = 0x63F4F, kToObjectAt = 0x63F72, kUpdateServiceAt = 0x64565;
constexpr uint32_t kCreateAt = 0x642FF, kBuildAt = 0x62532, kPathServicePopAt = 0x63FBF, kResetServiceAt = 0x63867;
constexpr uint32_t ServiceSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x200 + n); }

// Cells are faked as floor(x / 24) + 1000 floor(y / 24); searches are faked per PathSearch
// record, handles hold a link node whose value is the target, as their owner keeps them.
class PathServiceTest : public testing_guest::GuestTest {
 protected:
  // One recorded search start. The search address tells which slot was chosen, since each test
  // compares it with that slot's search field.
  struct Begun {
    uint32_t search;
    int32_t start, goal;
    float radius, goalRadius;
    uint32_t ignore, kind;
  };
  // One listener call. The points are copied out during the call, because the list address leads
  // into slot storage that a later search can overwrite.
  struct Heard {
    uint32_t object, list;
    int32_t count;
    std::vector<Vec3f> points;
  };

  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(math::kMinusOne.kAddress, -1.0f);
    PlantF32(math::kTwo.kAddress, 2.0f);
    // These two lengths differ on purpose of comparison: a recorded 24 or 12 shows which constant
    // the service passed on.
    PlantF32(kNavHalfCellShift.kAddress, 24.0f);
    PlantF32(kNavOutlineStep.kAddress, 12.0f);
    // deadline = (1 - trunc(-t0)) x 4 - 2: two seconds after a start at t0 = 0.
    PlantF32(kPathBudgetScale.kAddress, -1.0f);
    PlantF32(kPathBudgetStep.kAddress, 4.0f);
    const uint32_t level = Alloc(64);
    // 40 x 40 cells of 4 bytes give the 1600-entry table. The origin (-5, 2) matters to the
    // waypoint test; CellOf does not use it, so faked cell numbers and node columns must not be
    // mixed.
    memory::Ref<NavGrid>(level + kLevelNavGrid) = {-5, 2, 40, 40, Alloc(4 * 1600)};
    PlantU32(kCurrentLevel, level);

    // An empty handle reads as kNullGameObject here, whereas SlotTarget reports it as 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t handle) {
      const uint32_t node = memory::Load32(handle);
      return node ? memory::Ref<LinkNode>(node).value : kNullGameObject;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t handle, uint32_t target) { SetHandle(handle, target); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t handle) {
      memory::Store32(handle, 0);
      return handle;
    });
    // The source is read before the destination is cleared, so assigning a handle to itself keeps
    // its target. The copy gets a node of its own, and emptying one handle leaves the other
    // intact.
    auto assign = [this](uint32_t handle, uint32_t from) {
      const uint32_t node = memory::Load32(from);
      SetHandle(handle, node ? memory::Ref<LinkNode>(node).value : 0);
      return handle;
    };
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BDF, assign);
    // Construction clears the destination first because its old contents mean nothing yet; the
    // rest is the assignment above.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [assign](uint32_t handle, uint32_t from) {
      memory::Store32(handle, 0);
      return assign(handle, from);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t head) {
      memory::Store32(head, 0);
      return 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x637E3, [this](uint32_t o) { index.push_back({o, +1}); });
    Fake<Cdecl, void(uint32_t)>(0x637F1, [this](uint32_t o) { index.push_back({o, -1}); });
    // Both cell lookups share CellOf and ignore their extra arguments, so a footprint radius
    // cannot shift a cell number in these tests.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x6206A, [](uint32_t p, uint32_t, uint32_t) { return CellOf(p); });
    Fake<Cdecl, int32_t(uint32_t, float, uint32_t, uint32_t)>(
        0x62099, [](uint32_t p, float, uint32_t, uint32_t) { return CellOf(p); });
    // The mask is recorded before the answer is given, so blockedIgnores also shows how many cells
    // were tested and in what order.
    Fake<Cdecl, bool(uint32_t, uint32_t, int32_t)>(0x6216F, [this](uint32_t p, uint32_t ignore, int32_t except) {
      EXPECT_EQ(except, -1);
      blockedIgnores.push_back(ignore);
      return blocked.count(CellOf(p)) > 0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x6264B, [this](uint32_t o, uint32_t goal, float reach) {
      movedOut.push_back({o, memory::Ref<Vec3f>(goal).x, reach});
    });
    // The variant toward an object shares the movedOut list; a reach of -1 marks it, as no
    // half-cell shift is passed.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x6286D, [this](uint32_t o, uint32_t goalObject) {
      movedOut.push_back({o, float(goalObject), -1});
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0x633D1, [this](uint32_t result, uint32_t, uint32_t, float radius, uint32_t ignore) {
          freeNear.push_back({radius, ignore});
          memory::Ref<FreePosition>(result) = {freeSpot.x, freeSpot.y, freeSpot.z, CellOf(result)};
          return result;
        });
    // A radius of -1 marks the free-spot search around an object, which takes no radius argument,
    // apart from the one around a position.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x636B1, [this](uint32_t result, uint32_t, uint32_t, uint32_t ignore) {
          freeNear.push_back({-1, ignore});
          memory::Ref<FreePosition>(result) = {freeSpot.x, freeSpot.y, freeSpot.z, CellOf(result)};
          return result;
        });
    // With beginSucceeds false the start is still recorded, so a test can tell a refused start
    // from one that was not tried.
    Fake<Thiscall, bool(uint32_t, int32_t, int32_t, float, float, uint32_t, uint32_t)>(
        0x63877, [this](uint32_t s, int32_t start, int32_t goal, float r, float gr, uint32_t ignore, uint32_t kind) {
          begun.push_back({s, start, goal, r, gr, ignore, kind});
          return beginSucceeds;
        });
    // A search without an entry in stepResults keeps running. Entries are keyed by search address
    // and stay until cleared, so they also apply to the next request that reuses the same slot.
    Fake<Thiscall, uint8_t(uint32_t)>(0x64319, [this](uint32_t s) -> uint8_t {
      ++steps;
      auto it = stepResults.find(s);
      return it == stepResults.end() ? kPathRunning : it->second;
    });
    // The address is captured by value, so one recorder serves four functions and each entry still
    // names the one called.
    for (uint32_t at : {0x62371u, 0x62393u, 0x63125u, 0x624D8u})
      Fake<Thiscall, void(uint32_t)>(at, [this, at](uint32_t s) { searchCalls.push_back({at, s}); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t tag) {
      tags.push_back(tag);
      return Alloc(size);
    });
    // 52 is sizeof(PathSearch); the slots obtain their search records through this allocator,
    // apart from the tagged blocks above.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      EXPECT_EQ(size, 52u);
      return AllocFilled(size);
    });
    Fake<Thiscall, void(uint32_t)>(0x55B8B, [this](uint32_t pool) { trimmed.push_back(pool); });
    // Each read moves time on by one, so the update's time budget becomes a count of reads: the
    // first returns 0, the next 1, and so on.
    Fake<Cdecl, double()>(0x13FDDE, [this] { return double(clock++); });
    Fake<Cdecl, int32_t()>(0x735A5, [this] { return streaming; });
    Fake<Cdecl, bool()>(0x4547A, [this] { return suspended; });

    Fake<Thiscall, uint32_t(uint32_t)>(ServiceSlot(1), [](uint32_t self) { return self + 56; });
    Fake<Thiscall, double(uint32_t)>(ServiceSlot(5), [](uint32_t self) { return memory::Ref<GameObject>(self).word8; });
    Fake<Thiscall, uint32_t(uint32_t)>(ServiceSlot(35), [](uint32_t self) { return self; });
    Fake<Thiscall, uint32_t(uint32_t)>(ServiceSlot(11), [](uint32_t self) { return memory::Load32(self + 76); });
    // The listener is called with a null list when there is no path, hence the test of list before
    // reading points. Each waypoint takes 12 bytes.
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(ServiceSlot(6), [this](uint32_t listener, uint32_t list,
                                                                              int32_t count) {
      Heard h{memory::Load32(listener + 4), list, count, {}};
      for (int32_t i = 0; list && i < count; ++i) h.points.push_back(memory::Ref<Vec3f>(list + 12 * uint32_t(i)));
      heard.push_back(h);
    });
    // The position in this table is what the service calls through, so the padding zeros count:
    // the entries must stay at 1, 5, 11 and 35. The listener's method sits at index 5 of its own
    // table but uses fake number 6, because number 5 is already the object's radius.
    objectVtable = MakeVtable({0, ServiceSlot(1), 0, 0, 0, ServiceSlot(5), 0, 0, 0, 0, 0, ServiceSlot(11), 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ServiceSlot(35)});
    listenerVtable = MakeVtable({0, 0, 0, 0, 0, ServiceSlot(6)});
  }

  // Builds a new node for each target, so handles do not share nodes. A target of 0 or
  // kNullGameObject leaves the handle empty, which is also how tests imitate a destroyed object.
  void SetHandle(uint32_t handle, uint32_t target) {
    memory::Store32(handle, 0);
    if (target == 0 || target == kNullGameObject) return;
    const uint32_t node = Alloc(16);
    memory::Ref<LinkNode>(node).value = target;
    memory::Store32(handle, node);
  }
  // Floors rather than truncates, so negative coordinates fall in their own cells. For (40, 45)
  // the result is 1 + 1000 x 1 = 1001; z plays no part.
  static int32_t CellOf(uint32_t p) {
    return int32_t(std::floor(memory::LoadF32(p) / 24)) + 1000 * int32_t(std::floor(memory::LoadF32(p + 4) / 24));
  }
  // The object holds its listener's address at +76, and the listener points back at +4, which is
  // how a recorded answer is traced to its requester. The radius is kept in word8.
  uint32_t Object(float x, float y = 0, float radius = 10) {
    const uint32_t o = Alloc(88), listener = Alloc(8);
    memory::Store32(o, objectVtable);
    memory::Ref<GameObject>(o).position = {x, y, 0};
    memory::Ref<GameObject>(o).word8 = radius;
    memory::Store32(o + 76, listener);
    memory::Store32(listener, listenerVtable);
    memory::Store32(listener + 4, o);
    return o;
  }
  uint32_t Point(float x, float y = 0) {
    const uint32_t p = Alloc(12);
    memory::Ref<Vec3f>(p) = {x, y, 0};
    return p;
  }
  // A failed ASSERT leaves this helper but not the calling test.
  void Create() {
    Call<Cdecl, void()>(kCreateAt);
    ASSERT_NE(PathServicePointer, 0u);
  }
  // These references lead straight into guest memory, so writing through them changes what the
  // service sees on its next call.
  PathService& Service() { return memory::Ref<PathService>(PathServicePointer); }
  PathSlot& SlotRef(int32_t k) { return memory::Ref<PathSlot>(Service().slots + uint32_t(k) * sizeof(PathSlot)); }
  PathRequestQueue& Queue() { return memory::Ref<PathRequestQueue>(Service().queue); }
  uint32_t SlotTarget(int32_t k) {
    const uint32_t node = SlotRef(k).requester;
    return node ? memory::Ref<LinkNode>(node).value : 0;
  }
  // The answer is 1 when the request was started, or dealt with by sending the requester out, and
  // 0 when it was answered on the spot, queued or lost. A caller cannot tell those last three
  // apart by the result.
  uint8_t ToPosition(uint32_t o, uint32_t goal, uint32_t ignore = 0x30, uint32_t kind = 1) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kToPositionAt, o, goal, ignore, kind);
  }
  uint8_t ToObject(uint32_t o, uint32_t goal, uint32_t ignore = 0x30, uint32_t kind = 1) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kToObjectAt, o, goal, ignore, kind);
  }
  void Update() { Call<Cdecl, void()>(kUpdateServiceAt); }

  uint32_t objectVtable = 0, listenerVtable = 0;
  // Order matters here: +1 puts an object into the world index and -1 takes it out, so the last
  // entry for an object gives its present state.
  std::vector<std::pair<uint32_t, int>> index;
  // Holds CellOf numbers, not coordinates, and applies to requester and goal alike.
  std::set<int32_t> blocked;
  std::vector<uint32_t> blockedIgnores;
  struct Moved {
    uint32_t object;
    float goal, reach;
  };
  std::vector<Moved> movedOut;
  struct Near {
    float radius;
    uint32_t ignore;
  };
  std::vector<Near> freeNear;
  Vec3f freeSpot = {0, 0, 0};
  std::vector<Begun> begun;
  bool beginSucceeds = true;
  std::map<uint32_t, uint8_t> stepResults;
  int steps = 0;
  std::vector<std::pair<uint32_t, uint32_t>> searchCalls;
  std::vector<uint32_t> tags, trimmed;
  int clock = 0;
  int32_t streaming = 0;
  bool suspended = false;
  std::vector<Heard> heard;
};

TEST_F(PathServiceTest, WithoutAServiceRequestsAnswerHandledAndCreateBuildsIt) {
  const uint32_t o = Object(10);
  EXPECT_EQ(ToPosition(o, Point(500)), 1);
  EXPECT_EQ(ToObject(o, Object(500)), 1);
  Update();
  EXPECT_TRUE(index.empty());
  EXPECT_TRUE(begun.empty());
  // The clock was not read, so the update returned before working out a deadline.
  EXPECT_EQ(clock, 0);

  Create();
  // The allocation order is part of the check: service, then slots, then queue.
  EXPECT_EQ(tags, (std::vector<uint32_t>{kPathServiceTag, kPathSlotsTag, kPathQueueTag}));
  for (int32_t k = 0; k < kPathSlotCount; ++k) {
    EXPECT_EQ(SlotRef(k).requester, 0u);
    EXPECT_EQ(SlotRef(k).startCell, -1);
    EXPECT_EQ(SlotRef(k).goalCell, -1);
    // A slot owns its search record even while idle; the empty requester handle marks it free, not
    // a missing search.
    EXPECT_NE(SlotRef(k).search, 0u);
  }
  EXPECT_EQ(Queue().count, 0);
  EXPECT_EQ(Service().running, 0);
  EXPECT_EQ(trimmed, (std::vector<uint32_t>{kPathNodePool, kPathStackPool}));
}

TEST_F(PathServiceTest, AGoalInTheRequestersOwnCellAnswersAtOnce) {
  Create();
  const uint32_t o = Object(30, 30);
  // (30, 30) and (40, 45) both fall in cell 1001. The listener is told at once with no points, and
  // the requester is not taken out of the index, so there is nothing to restore.
  EXPECT_EQ(ToPosition(o, Point(40, 45)), 0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].object, o);
  EXPECT_EQ(heard[0].list, 0u);
  EXPECT_EQ(heard[0].count, 0);
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(ToObject(o, Object(31, 31)), 0);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(Service().running, 0);
}

TEST_F(PathServiceTest, BlockedRequesterIsSentOutAndABlockedGoalMovesToAFreeSpot) {
  Create();
  const uint32_t o = Object(30);
  // The requester at x = 30 stands in cell 1, so its own place is blocked.
  blocked = {1};
  EXPECT_EQ(ToPosition(o, Point(500)), 1);
  ASSERT_EQ(movedOut.size(), 1u);
  EXPECT_EQ(movedOut[0].object, o);
  EXPECT_EQ(movedOut[0].goal, 500.0f);
  EXPECT_EQ(movedOut[0].reach, 24.0f);  // the half-cell shift
  // A position request tests the requester's cell with mask 0 although the caller passed 0x30. The
  // single entry also shows that the goal's cell was not tested once the requester proved blocked.
  EXPECT_EQ(blockedIgnores, (std::vector<uint32_t>{0}));
  EXPECT_EQ(index, (std::vector<std::pair<uint32_t, int>>{{o, -1}, {o, +1}}));
  EXPECT_TRUE(begun.empty());

  // Toward an object the requester's cell is tested with the request's ignore mask.
  blockedIgnores.clear();
  EXPECT_EQ(ToObject(o, Object(500)), 1);
  EXPECT_EQ(blockedIgnores, (std::vector<uint32_t>{0x30}));
  EXPECT_EQ(movedOut.back().reach, -1.0f);

  blocked = {20};  // the goal's cell
  index.clear();
  // 490 / 24 puts the requested goal in cell 20, while 530 / 24 puts the replacement in cell 22,
  // so the start below reveals which goal was used.
  freeSpot = {530, 0, 0};
  EXPECT_EQ(ToPosition(o, Point(490), 0x30), 1);
  ASSERT_EQ(freeNear.size(), 1u);
  EXPECT_EQ(freeNear[0].radius, 12.0f);  // the outline step
  EXPECT_EQ(freeNear[0].ignore, 0x30u);
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0].search, SlotRef(0).search);
  EXPECT_EQ(begun[0].start, 1);
  EXPECT_EQ(begun[0].goal, 22);  // the free spot's cell
  EXPECT_EQ(begun[0].radius, 10.0f);
  EXPECT_EQ(begun[0].goalRadius, 0.0f);
  EXPECT_EQ(SlotRef(0).startCell, 1);
  EXPECT_EQ(SlotRef(0).goalCell, 22);
  EXPECT_EQ(SlotRef(0).active, 1);
  EXPECT_EQ(SlotTarget(0), o);
  EXPECT_EQ(Service().running, 1);
  // The requester stays out of the world index while its search runs.
  EXPECT_EQ(index, (std::vector<std::pair<uint32_t, int>>{{o, -1}, {o, -1}}));
}

TEST_F(PathServiceTest, ObjectRequestsUseTheGoalsRadiusAndPutItBack) {
  Create();
  const uint32_t o = Object(30), goal = Object(500, 0, 16);
  EXPECT_EQ(ToObject(o, goal, 0x4, 2), 1);
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0].goal, 20);
  EXPECT_EQ(begun[0].goalRadius, 16.0f);
  EXPECT_EQ(begun[0].ignore, 0x4u);
  EXPECT_EQ(begun[0].kind, 2u);
  // The goal object leaves the index while the search is set up and returns straight after; the
  // requester stays out as long as the search runs.
  EXPECT_EQ(index, (std::vector<std::pair<uint32_t, int>>{{o, -1}, {goal, -1}, {o, -1}, {goal, +1}}));

  // Blocked goal: the free spot near the object; a failed start queues the object request.
  blocked = {20};
  // Slot 0 is still busy, so the refused start is tried in slot 1. Unlike a successful start, it
  // must put the requester back too, since a waiting object is not being searched for.
  beginSucceeds = false;
  index.clear();
  const uint32_t other = Object(100);
  EXPECT_EQ(ToObject(other, goal, 0x4, 2), 0);
  ASSERT_EQ(freeNear.size(), 1u);
  EXPECT_EQ(freeNear[0].radius, -1.0f);
  EXPECT_EQ(SlotRef(1).requester, 0u);  // the handle taken for the failed start is emptied again
  ASSERT_EQ(Queue().count, 1);
  const PathRequest& r = Queue().entries[0];
  EXPECT_EQ(memory::Ref<LinkNode>(r.requester).value, other);
  EXPECT_EQ(memory::Ref<LinkNode>(r.goalObject).value, goal);
  EXPECT_EQ(r.hasPosition, 0);
  EXPECT_EQ(r.ignoreMask, 0x4);
  EXPECT_EQ(r.heuristic, 2);
  EXPECT_EQ(index.back(), (std::pair<uint32_t, int>{goal, +1}));
  EXPECT_EQ(index[index.size() - 2], (std::pair<uint32_t, int>{other, +1}));
}

TEST_F(PathServiceTest, FifteenSearchesRunTheSixteenthWaitsForAFreeSlot) {
  Create();
  std::vector<uint32_t> objects;
  // A spacing of 48 is two cells, so the requesters stand in different cells, all well short of
  // the goal in cell 208.
  for (int i = 0; i < 16; ++i) objects.push_back(Object(float(100 + 48 * i)));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ToPosition(objects[size_t(i)], Point(5000)), 1) << i;
  EXPECT_EQ(Service().running, 15);
  EXPECT_EQ(ToPosition(objects[15], Point(5000)), 0);
  EXPECT_EQ(Queue().count, 1);
  EXPECT_EQ(begun.size(), 15u);
  // The waiting requester goes back into the index, unlike the fifteen whose searches run.
  EXPECT_EQ(index.back(), (std::pair<uint32_t, int>{objects[15], +1}));

  // The first update cannot start it (15 running); slot 0 finishes without a path.
  stepResults[SlotRef(0).search] = kPathNone;
  Update();
  EXPECT_EQ(begun.size(), 15u);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].object, objects[0]);
  EXPECT_EQ(heard[0].count, 0);
  EXPECT_EQ(Service().running, 14);
  EXPECT_EQ(SlotRef(0).requester, 0u);
  // The next one starts it in the freed slot.
  stepResults.clear();
  // The results were cleared first because slot 0 reuses its search record; the old kPathNone
  // would end the new search in this same update.
  Update();
  EXPECT_EQ(begun.size(), 16u);
  EXPECT_EQ(SlotTarget(0), objects[15]);
  EXPECT_EQ(Queue().count, 0);
  EXPECT_EQ(Service().running, 15);
}

TEST_F(PathServiceTest, TheEleventhQueuedRequesterIsLost) {
  Create();
  for (int i = 0; i < 15; ++i) ToPosition(Object(float(100 + 48 * i)), Point(5000));
  std::vector<uint32_t> waiting;
  for (int i = 0; i < 11; ++i) {
    waiting.push_back(Object(float(2000 + 48 * i)));
    // The eleventh gets the same 0 as the ten that fit, so losing a request is visible only in the
    // queue.
    EXPECT_EQ(ToPosition(waiting.back(), Point(5000)), 0);
  }
  EXPECT_EQ(Queue().count, 10);
  std::set<uint32_t> queued;
  // All ten entries may be dereferenced here because the queue is full; an empty entry would have
  // no node to read.
  for (const PathRequest& r : Queue().entries) queued.insert(memory::Ref<LinkNode>(r.requester).value);
  EXPECT_EQ(queued.count(waiting[10]), 0u);
  EXPECT_EQ(queued.size(), 10u);
  // A requester already queued is not queued twice; its request stays as it was.
  ToPosition(waiting[0], Point(9000));
  EXPECT_EQ(Queue().count, 10);
  EXPECT_EQ(Queue().entries[0].goal.x, 5000.0f);
}

TEST_F(PathServiceTest, ASecondRequestRestartsInTheSameSlotUnlessAFreeSlotComesFirst) {
  Create();
  const uint32_t a = Object(100), b = Object(200), r = Object(300);
  ToPosition(a, Point(5000));
  ToPosition(b, Point(5000));
  ToPosition(r, Point(5000));
  // Slots 0 and 1 belong to others, so the scan reaches the requester's own slot 2 and restarts
  // it. The running count stays at 3 because no further slot was taken.
  EXPECT_EQ(ToPosition(r, Point(6000)), 1);
  ASSERT_EQ(begun.size(), 4u);
  EXPECT_EQ(begun[3].search, SlotRef(2).search);
  EXPECT_EQ(Service().running, 3);
  // Slot 0 frees up: the requester's next request takes it as well.
  stepResults[SlotRef(0).search] = kPathNone;
  Update();
  ASSERT_EQ(SlotRef(0).requester, 0u);
  // Slot 0 is now free and comes before slot 2, so the requester ends up holding both. The count
  // goes from 2 back to 3, and the older search in slot 2 is not cancelled.
  EXPECT_EQ(ToPosition(r, Point(7000)), 1);
  EXPECT_EQ(begun.back().search, SlotRef(0).search);
  EXPECT_EQ(SlotTarget(0), r);
  EXPECT_EQ(SlotTarget(2), r);
  EXPECT_EQ(Service().running, 3);
}

TEST_F(PathServiceTest, UpdateReportsResultsWithinItsTimeBudget) {
  Create();
  std::vector<uint32_t> objects;
  for (int i = 0; i < 5; ++i) {
    objects.push_back(Object(float(100 + 48 * i)));
    ToPosition(objects.back(), Point(5000));
  }
  stepResults[SlotRef(0).search] = kPathFinished;
  stepResults[SlotRef(1).search] = kPathNone;
  SlotRef(0).count = 2;  // as the waypoint builder leaves it (the builder itself reads the faked search)
  // Without a best node the builder returns without touching the slot, so the count and waypoints
  // planted here survive until the report.
  memory::Ref<PathSearch>(SlotRef(0).search).best = 0;
  SlotRef(0).waypoints[0] = {1, 2, 0};
  SlotRef(0).waypoints[1] = {3, 4, 0};
  SlotRef(3).requester = 0;  // slot 3's requester is destroyed: its handle empties

  // t0 = 0: the deadline is 2; the clock reads 1, 2, 3 after the slot steps.
  Update();
  EXPECT_EQ(steps, 3);  // slots 0, 1 and 2; the clock's third read (3) ends it
  // The next update resumes at slot 3 rather than at 0, so a short budget does not starve the
  // later slots.
  EXPECT_EQ(Service().nextSlot, 3);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].object, objects[0]);
  EXPECT_EQ(heard[0].count, 2);
  EXPECT_EQ(heard[0].points[1].y, 4.0f);
  // The listener gets the address of the slot's own array, not a copy.
  EXPECT_EQ(heard[0].list, Service().slots + offsetof(PathSlot, waypoints));
  EXPECT_EQ(heard[1].count, 0);
  EXPECT_EQ(heard[1].list, 0u);
  // Slots 0 and 1 have ended; slots 2, 3 and 4 still count, including slot 3, whose emptied handle
  // has not been looked at yet.
  EXPECT_EQ(Service().running, 3);

  // Slot 3's search ran for a destroyed requester: freed without a listener call.
  Update();
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(SlotRef(3).active, 0);
  EXPECT_EQ(Service().running, 2);

  // While streaming, nothing is stepped; while gameplay is suspended, nothing at all.
  const int before = steps, clockBefore = clock;
  streaming = 1;
  Update();
  EXPECT_EQ(steps, before);
  suspended = true;
  streaming = 0;
  Update();
  EXPECT_EQ(steps, before);
  // The one extra read comes from the streaming update, which still takes its start time; the
  // suspended one returns before that.
  EXPECT_EQ(clock, clockBefore + 1);
}

TEST_F(PathServiceTest, WaypointsRunFromTheFarEndOfTheChain) {
  Create();
  PathSlot& slot = SlotRef(4);
  const uint32_t slotAt = Service().slots + 4 * sizeof(PathSlot);
  PathSearch& search = memory::Ref<PathSearch>(slot.search);
  // Takes column and row unchecked, so long chains can use columns below 0, which show how far
  // back the builder walked.
  auto node = [this](int16_t column, int16_t row, uint32_t parent) {
    const uint32_t n = Alloc(64);
    memory::Ref<PathNode>(n).column = column;
    memory::Ref<PathNode>(n).row = row;
    memory::Ref<PathNode>(n).parent = parent;
    return n;
  };
  struct Case {
    int chain;  // ancestors of the best node
    int32_t count;
    // With 16 ancestors there are 17 nodes for 16 places: the list starts at column -1, x = (-1 -
    // 5) x 24 = -144, and the best node is left out. With 20, it starts at the 17th ancestor,
    // column -2, x = -168, and ends at the 2nd, x = -168 + 15 x 24 = 192, so nodes are missing at
    // both ends.
    float firstX;
  };
  // Grid origin (-5, 2): a node at column c, row r is at ((c - 5) x 24, (r + 2) x 24).
  for (const Case& k : {Case{0, 1, 240}, Case{2, 3, 192}, Case{15, 16, -120}, Case{16, 16, -144},
                        Case{20, 16, -168}}) {
    uint32_t parent = 0;
    std::vector<uint32_t> nodes;
    // Builds from the far end inward, since each node needs its parent's address. Afterwards
    // parent is the best node's direct ancestor in column 14.
    for (int i = k.chain; i >= 1; --i) {
      parent = node(int16_t(15 - i), 1, parent);
      nodes.push_back(parent);
    }
    const uint32_t best = node(15, 1, parent);
    search.best = best;
    slot.count = 3;
    searchCalls.clear();
    Call<Thiscall, void(uint32_t)>(kBuildAt, slotAt);
    EXPECT_EQ(slot.count, k.count) << k.chain;
    EXPECT_EQ(slot.waypoints[0].x, k.firstX) << k.chain;
    EXPECT_EQ(slot.waypoints[0].y, 72.0f);
    EXPECT_EQ(slot.waypoints[0].z, 0.0f);
    for (int32_t i = 1; i < k.count; ++i) EXPECT_EQ(slot.waypoints[i].x, slot.waypoints[i - 1].x + 24) << k.chain;
    // The builder reverses the parent links in place, so the chain cannot be walked from the best
    // node a second time.
    EXPECT_EQ(memory::Ref<PathNode>(best).parent, 0u);
    if (k.chain > 0) {
      EXPECT_EQ(memory::Ref<PathNode>(parent).parent, best);  // the links now run toward best
    }
    EXPECT_EQ(searchCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{0x624D8, slot.search}}));
  }
  // No best node: nothing changes.
  search.best = 0;
  slot.count = 7;
  Call<Thiscall, void(uint32_t)>(kBuildAt, slotAt);
  EXPECT_EQ(slot.count, 7);
}

TEST_F(PathServiceTest, QueueRequestsWaitAtTheHeadUntilHandled) {
  Create();
  for (int i = 0; i < 15; ++i) ToPosition(Object(float(100 + 48 * i)), Point(5000));
  const uint32_t stuck = Object(2000), next = Object(3000), gone = Object(4000), goal = Object(6000);
  ToPosition(stuck, Point(5000));
  ToObject(gone, goal);
  ToPosition(next, Point(5000));
  ASSERT_EQ(Queue().count, 3);
  // The stuck requester now stands in its goal's cell: every update answers it (0, 0) and keeps it.
  memory::Ref<GameObject>(stuck).position.x = 5001;
  // Both searches still count as running until an update steps their slots and finds the handles
  // empty.
  SlotRef(0).requester = 0;  // two requesters destroyed while searching: their slots free up
  SlotRef(1).requester = 0;
  Update();  // 15 were running as it began: the queue waits
  EXPECT_EQ(Service().running, 13);
  EXPECT_TRUE(heard.empty());
  Update();
  Update();
  int answers = 0;
  // Adds 1 for each empty answer to the stuck requester: one from each of the last two updates, as
  // the request stays at the head.
  for (const Heard& h : heard) answers += h.object == stuck && h.count == 0;
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(Queue().count, 3);
  // Once it has left, its search starts; the object request behind it finds its goal gone.
  memory::Ref<GameObject>(stuck).position.x = 2000;
  Update();
  EXPECT_EQ(Queue().count, 2);
  EXPECT_EQ(SlotTarget(0), stuck);
  // Entry 1 is the head now that the stuck request is gone. The update drops it without a start
  // and leaves the request behind it for later, though a slot is free.
  SetHandle(Queue().entries[1].goalObject, 0);
  Update();
  EXPECT_EQ(Queue().count, 1);
  const uint32_t local = Alloc(sizeof(PathRequest));
  // Pop fills the caller's record and returns its address. The copied handle must stay valid after
  // the queue entry's own handle is emptied.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPathServicePopAt, Service().queue, local)), local);
  EXPECT_EQ(memory::Ref<LinkNode>(memory::Load32(local)).value, next);
  EXPECT_EQ(memory::Ref<PathRequest>(local).goal.x, 5000.0f);
  EXPECT_EQ(memory::Ref<PathRequest>(local).hasPosition, 1);
  EXPECT_EQ(Queue().entries[2].requester, 0u);  // the head's requester handle is emptied
  EXPECT_EQ(Queue().count, 0);
  // Three requests have left the queue, and the head moves on by one for each; emptying the queue
  // does not rewind it.
  EXPECT_EQ(Queue().head, 3);

  // A level-state reset empties queue and slots.
  Call<Cdecl, void()>(kResetServiceAt);
  EXPECT_EQ(Service().running, 0);
  EXPECT_EQ(SlotRef(0).requester, 0u);
  EXPECT_EQ(SlotRef(0).startCell, -1);
}

}  // namespace
}  // namespace core
