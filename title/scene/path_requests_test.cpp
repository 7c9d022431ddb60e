/*
 * Runs the request loop and the goal tests through their guest entry addresses, with fakes in
 * place of the requester's answer method, the link releases and the two ray casts. The fakes
 * append to log, searches and casts, so a test can check the order of calls as well as their
 * arguments. The search is faked only where a test asks for it; otherwise the real one runs. A
 * derived fixture fills the goal-test globals directly and so needs no request.
 */
#include "title/scene/path_requests.h"

#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/scene/nav_path_search.h"
#include "title/scene/segment_cast.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPathAnswerEntry = dispatch::TitleEntry(17, 0xFA0);

// The arguments of one faked search call.
struct Search {
  uint32_t level, goalTest, out;
  int32_t capacity;
};
// One shape for both kinds of ray. The floor ray has fewer parameters, so its fake records 0 for
// those it lacks.
struct CastArgs {
  uint32_t level;
  float sx, sy, sz, mx, my, mz, maxFraction;
  uint32_t ignore, hitOut, mask;
  int32_t include;
  uint32_t floor, normal, mode3d;
};

class PathRequestsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The planted values are exact binary fractions, so the cell arithmetic and the threshold
    // comparisons below have no rounding error.
    PlantF32(0x1BBC84, 0.5f);    // cells per world unit
    PlantF32(0x1B4990, 0.5f);    // added before truncation
    PlantF32(0x1BBD94, 0.875f);  // the tests' cast limit
    PlantF32(0x1BBD98, 16.0f);   // squared nearness of goal types 2 and 3
    PlantF32(0x1BBD90, 0.75f);
    PlantF32(0x1B49DC, 0.25f);
    // With the search on, only the force argument decides whether the ring is processed.
    NavSearchEnabled = 1;
    // 32 entries are enough to hold slot 28, the only one filled in.
    requesterTable = Alloc(4 * 32);
    PlantU32(requesterTable + 4 * kPathAnswerSlot, kPathAnswerEntry);
    Fake<Thiscall, void(uint32_t, uint32_t)>(kPathAnswerEntry, [this](uint32_t o, uint32_t outcome) {
      log.push_back("answer " + Hex(o) + " " + std::to_string(outcome));
    });
    // The address that releasing a requester's link pair reaches; the logged node shows which
    // handle was let go.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5284F, [this](uint32_t node) {
      log.push_back("release " + Hex(node));
      return 0u;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                       uint32_t, uint32_t, uint32_t)>(
        kCastSegmentAgainstWorldAt,
        [this](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float f, uint32_t ignore,
               uint32_t hitOut, uint32_t mask, int32_t include, uint32_t floor, uint32_t normal, uint32_t mode3d) {
          casts.push_back({level, sx, sy, sz, mx, my, mz, f, ignore, hitOut, mask, include, floor, normal, mode3d});
          return castAnswer;
        });
    // The floor ray's entry. It shares castAnswer with the segment cast, so a test sets one value
    // whichever ray is asked.
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
        0x78091, [this](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float f,
                        uint32_t mask) {
          casts.push_back({level, sx, sy, sz, mx, my, mz, f, 0, 0, mask, 0, 0, 0, 0});
          return castAnswer;
        });
    level = Alloc(64);
    cells = Alloc(4 * 100);
    // Ten by ten cells with the corner at column 10, row 20. World (24, 44) is therefore cell (2,
    // 2), index 2 * 10 + 2 = 22.
    LevelNavGrid(level) = {10, 20, 10, 10, cells};
  }
  static std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
  }
  // Records the call and leaves the grid and buckets alone, so what the preparation wrote can
  // still be checked after Process returns.
  void FakeSearch(uint32_t answer) {
    Fake<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
        kFindNavPathAt, [this, answer](uint32_t l, uint32_t test, uint32_t out, int32_t n) {
          searches.push_back({l, test, out, n});
          log.push_back("search " + Hex(test));
          return answer;
        });
  }
  // A requester object and the link node of its handle.
  uint32_t Requester(uint32_t& node) {
    // Two hops as the code under test follows them: the node's +12 names the object, and the
    // object's first word names its method table.
    const uint32_t o = Alloc(16);
    memory::Store32(o, requesterTable);
    node = Alloc(16);
    memory::Store32(node + kPathRequesterObject, o);
    return o;
  }
  // A request at the write index, which then moves on.
  PathRequest& Add(float x, float y, int32_t goalType, uint32_t node) {
    // The returned reference points into the ring itself, so a test can still change the request
    // after the write index has moved on.
    PathRequest& e = PathRequestAt(PathRequestWrite);
    // Start height 7.5, target (30, 40, 5.5), range 3, and a route buffer of 8 pairs, which at 8
    // bytes a pair is the 64 bytes allocated.
    e = {level, x, y, 7.5f, 30.0f, 40.0f, 5.5f, 3.0f, Alloc(64), 8, node, goalType};
    memory::FillGuest(e.route, 0x5A, 64);
    PathRequestWrite = (PathRequestWrite + 1) & 127;
    return e;
  }
  // Also checks that the call leaves the guest stack pointer where it began.
  void Process(int32_t force) {
    Call<Cdecl, void(int32_t)>(kProcessPathRequestsAt, force);
    EXPECT_EQ(c.esp, kStackTop);
  }

  uint32_t level = 0, cells = 0, requesterTable = 0;
  double castAnswer = -1.0;
  std::vector<std::string> log;
  std::vector<Search> searches;
  std::vector<CastArgs> casts;
};

TEST_F(PathRequestsTest, WithTheSearchOnAndNoForceNothingHappens) {
  FakeSearch(1);
  uint32_t node;
  Requester(node);
  Add(24.0f, 44.0f, 0, node);
  Process(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(PathRequestRead, 0);
  EXPECT_EQ(PathSearchActive, 0);
}

TEST_F(PathRequestsTest, WithTheSearchOffEveryRequestIsAnsweredZeroInRingOrder) {
  // No fake search is installed here, so this covers the real routine's early return too.
  NavSearchEnabled = 0;  // the real search answers 0 at once
  // Starting at 126 makes three requests fill entries 126, 127 and 0, which takes both indices
  // across the end of the ring.
  PathRequestRead = 126;
  PathRequestWrite = 126;
  uint32_t n1, n2, n3;
  const uint32_t o1 = Requester(n1), o2 = Requester(n2), o3 = Requester(n3);
  const PathRequest& e1 = Add(24.0f, 44.0f, 0, n1);
  Add(26.0f, 46.0f, 1, n2);
  Add(28.0f, 48.0f, 2, n3);
  Process(0);
  // After a search the handle is released before the answer goes out; a request refused for its
  // start cell does it the other way round.
  EXPECT_EQ(log, (std::vector<std::string>{"release " + Hex(n1), "answer " + Hex(o1) + " 0", "release " + Hex(n2),
                                           "answer " + Hex(o2) + " 0", "release " + Hex(n3),
                                           "answer " + Hex(o3) + " 0"}));
  EXPECT_EQ(PathRequestRead, 1);  // 126, 127, then 0: wrapped
  EXPECT_EQ(PathRequestWrite, 1);
  EXPECT_EQ(PathSearchActive, 0);
  // The disabled search returns before it touches the buffer, so the fill pattern survives.
  EXPECT_EQ(memory::Load32(e1.route), 0x5A5A5A5Au);
  // The last request's start cell: (28 * 0.5 - 10 + 0.5, 48 * 0.5 - 20 + 0.5) = (4, 4).
  EXPECT_EQ(PathPreviousStart, 44);
}

TEST_F(PathRequestsTest, EachRequestIsPreparedThenSearched) {
  FakeSearch(1);
  uint32_t node;
  const uint32_t o = Requester(node);
  const PathRequest& e = Add(24.0f, 44.0f, 0, node);
  // The direction bits 0x11 and the upper half 0xAB must survive when the start mark 0x0F goes
  // into the second byte, giving 0xAB0F11.
  memory::Store32(cells + 4 * 22, 0xAB0011);  // the start cell (2, 2) keeps its other bits
  Process(1);
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].level, level);
  EXPECT_EQ(searches[0].goalTest, kPointInQueryCircleAt);
  EXPECT_EQ(searches[0].out, e.route);
  EXPECT_EQ(searches[0].capacity, 8);
  EXPECT_EQ(log, (std::vector<std::string>{"search 7626F", "release " + Hex(node), "answer " + Hex(o) + " 1"}));
  EXPECT_EQ(memory::Load32(cells + 4 * 22), 0xAB0F11u);
  EXPECT_EQ(PathPreviousStart, 22);
  EXPECT_EQ(NavSearchBucket, 0);
  EXPECT_EQ(NavSearchSteps, 0);
  EXPECT_EQ(memory::Load32(NavCountAt(0)), 1u);
  EXPECT_EQ(memory::Load32(NavQueueAt(0, 0)), 22u);
  for (int32_t b = 1; b < 4; ++b) EXPECT_EQ(memory::Load32(NavCountAt(b)), 0u);
  EXPECT_EQ(memory::LoadF32(kQueryCircleCenter), 30.0f);
  EXPECT_EQ(memory::LoadF32(kQueryCircleCenter + 4), 40.0f);
  // The range of 3 is stored squared.
  EXPECT_EQ(QueryCircleRadiusSq.Get(), 9.0f);
  EXPECT_EQ(PathRequestRead, 1);
  EXPECT_EQ(PathSearchActive, 0);
}

TEST_F(PathRequestsTest, GoalTypesInstallTheirTestsAndParameters) {
  FakeSearch(0);
  struct Case {
    int32_t type;
    uint32_t test;
  };
  // The order matters: types 4 and -1 come after type 3 and so inherit its test.
  const Case cases[] = {{1, kCastTestWithinRangeAt}, {2, kFloorRayTestOutsideRangeAt}, {3, kCastTestOutsideRangeAt},
                        {4, kCastTestOutsideRangeAt}, {-1, kCastTestOutsideRangeAt}};  // unknown: the previous one
  for (const Case& k : cases) {
    uint32_t node;
    const uint32_t o = Requester(node);
    if (k.type < 4 && k.type > 0) {
      Add(24.0f, 44.0f, k.type, node);
    } else {
      PathRequest& e = Add(24.0f, 44.0f, k.type, node);
      // If an unknown type copied its parameters, this height would replace the 7.5 left by the
      // earlier cases.
      e.startZ = 99.0f;  // not taken over
    }
    Process(1);
    EXPECT_EQ(searches.back().goalTest, k.test) << k.type;
    EXPECT_EQ(memory::LoadF32(PathTarget), 30.0f);
    EXPECT_EQ(memory::LoadF32(PathTarget + 4), 40.0f);
    EXPECT_EQ(memory::LoadF32(PathTarget + 8), 5.5f);
    EXPECT_EQ(PathTestZ.Get(), 7.5f);
    EXPECT_EQ(PathRangeSq.Get(), 9.0f);
    EXPECT_EQ(PathTestLevel.Get(), level);
    // Each case has a new requester, so for unknown types the ignored object is still that of the
    // last known type.
    if (k.type < 4 && k.type > 0) EXPECT_EQ(PathTestIgnore.Get(), o);
  }
}

TEST_F(PathRequestsTest, StartsOutsideTheGridAreAnsweredWithoutASearch) {
  FakeSearch(1);
  struct Case {
    float x, y;
    // The x values give -0.5, -1.5, 9 and 10, for example 37 * 0.5 - 10 + 0.5 = 9. The y values
    // repeat the same four results against the first row of 20.
    bool inside;
  };
  // Cell = trunc(v * 0.5 - first + 0.5); the grid is 10 x 10 from (10, 20).
  const Case cases[] = {
      {18.0f, 44.0f, true},   // -0.5 truncates to 0
      {16.0f, 44.0f, false},  // -1.5 truncates to -1
      {37.0f, 44.0f, true},   // 9
      {39.0f, 44.0f, false},  // 10
      {24.0f, 38.0f, true},  {24.0f, 36.0f, false}, {24.0f, 57.0f, true}, {24.0f, 59.0f, false},
  };
  for (const Case& k : cases) {
    log.clear();
    searches.clear();
    uint32_t node;
    const uint32_t o = Requester(node);
    Add(k.x, k.y, 0, node);
    Process(1);
    EXPECT_EQ(searches.size(), k.inside ? 1u : 0u) << k.x << " " << k.y;
    // Exactly one answer of 0 and then the release, with no search entry in between.
    if (!k.inside)
      EXPECT_EQ(log, (std::vector<std::string>{"answer " + Hex(o) + " 0", "release " + Hex(node)}));
  }
  // A requester that is gone is skipped without a call.
  log.clear();
  // A handle of 0 stands for a requester that is gone.
  Add(24.0f, 44.0f, 0, 0);
  Process(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(PathRequestRead, PathRequestWrite);
}

TEST_F(PathRequestsTest, AWaitingSearchRunsFirstAndAGoneRequesterGetsNoAnswer) {
  FakeSearch(1);
  uint32_t node;
  Requester(node);
  PathRequest& e = Add(24.0f, 44.0f, 0, node);
  // The handle is cleared while a search is marked as prepared, the state in which the loop must
  // search without anyone to answer.
  e.requester = 0;
  PathSearchActive = 1;
  // An arbitrary address that no goal type installs. Seeing it in the search call proves that the
  // request was not prepared again.
  PathGoalTest = 0x12345;
  Process(1);
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].goalTest, 0x12345u);
  EXPECT_EQ(log, (std::vector<std::string>{"search 12345"}));
  EXPECT_EQ(PathRequestRead, 1);
}

TEST_F(PathRequestsTest, ThePreviousMarksAreWipedThroughConnectedCells) {
  FakeSearch(0);
  // A 10 x 10 grid: the previous search marked a chain from cell 55 to the right and a cell
  // that no allowed direction reaches.
  const uint32_t right = 1u << 3;
  // The second byte, 0x04, holds the marks. The 0x45 above it and the direction bit below it must
  // come through the wipe unchanged.
  for (int32_t i = 55; i <= 58; ++i) memory::Store32(cells + 4 * uint32_t(i), right | 0x00450400u);
  memory::Store32(cells + 4 * 59, 0x00000400u);  // reached: cleared although it leads nowhere
  memory::Store32(cells + 4 * 80, right | 0x0400u);  // not connected: stays marked
  // The flood sets out from this cell, not from the new request's start, which is cell 22 and lies
  // off the chain.
  PathPreviousStart = 55;
  uint32_t node;
  Requester(node);
  Add(24.0f, 44.0f, 0, node);
  Process(1);
  for (int32_t i = 55; i <= 58; ++i) EXPECT_EQ(memory::Load32(cells + 4 * uint32_t(i)), right | 0x00450000u) << i;
  EXPECT_EQ(memory::Load32(cells + 4 * 59), 0u);
  EXPECT_EQ(memory::Load32(cells + 4 * 80), right | 0x0400u);
}

TEST_F(PathRequestsTest, AWipeGenerationStopsGrowingPast496Cells) {
  FakeSearch(0);
  // An open 127 x 127 grid, every cell marked, every direction allowed that stays inside (the
  // border's cells lead only inwards). From the centre, ring k holds 8k cells: ring 62 holds
  // 496 and ring 63, the border, 504; the ring-62 generation stops taking border cells once
  // more than 496 are in.
  const int32_t n = 127;
  const uint32_t big = Alloc(4 * uint32_t(n * n));
  for (int32_t r = 0; r < n; ++r)
    for (int32_t col = 0; col < n; ++col) {
      // A nonzero marks byte makes every cell count as reached by the previous search.
      uint32_t word = 0x0300;
      for (int32_t d = 0; d < 8; ++d) {
        // The column and row steps agree with NavOffset for each of the eight directions.
        const int32_t dc = (d == 0 || d == 6 || d == 7) ? -1 : (d == 2 || d == 3 || d == 4) ? 1 : 0;
        const int32_t dr = d <= 2 ? -1 : (d >= 4 && d <= 6) ? 1 : 0;
        const int32_t tc = col + dc, tr = r + dr;
        const bool border = r == 0 || col == 0 || r == n - 1 || col == n - 1;
        const bool inwards = tc > 0 && tc < n - 1 && tr > 0 && tr < n - 1;
        if (tc >= 0 && tc < n && tr >= 0 && tr < n && (!border || inwards)) word |= 1u << d;
      }
      memory::Store32(big + 4 * uint32_t(r * n + col), word);
    }
  LevelNavGrid(level) = {0, 0, n, n, big};
  // The centre cell (63, 63), so that the flood's generations are the square rings around it.
  PathPreviousStart = 63 * n + 63;
  uint32_t node;
  Requester(node);
  // With a corner of (0, 0), 1 * 0.5 + 0.5 = 1 on both axes.
  Add(1.0f, 1.0f, 0, node);  // start cell (1, 1)
  Process(1);
  int32_t inner = 0, border = 0;
  for (int32_t r = 0; r < n; ++r)
    for (int32_t col = 0; col < n; ++col) {
      // The wipe clears this cell, but the preparation then marks it as the new start, so it would
      // be miscounted as a leftover.
      if (r * n + col == n + 1) continue;  // the new start
      const bool marked = memory::Load8(big + 4 * uint32_t(r * n + col) + 1) != 0;
      const bool onBorder = r == 0 || col == 0 || r == n - 1 || col == n - 1;
      if (marked) ++(onBorder ? border : inner);
    }
  // The generation of exactly 496 does not trip the limit, which asks for more, so every inner
  // cell is cleared.
  EXPECT_EQ(inner, 0);
  // The flood stops at 497 or more of the 504 border cells, so at most 7 stay marked. Which ones
  // depends on the order of expansion, so the test asks only for some.
  EXPECT_GT(border, 0);
}

// Sets by hand the globals that the request loop would fill, so each goal test can be called alone
// with a position.
class PathGoalTestsTest : public PathRequestsTest {
 protected:
  void SetUp() override {
    PathRequestsTest::SetUp();
    memory::StoreF32(PathTarget, 10.0f);
    memory::StoreF32(PathTarget + 4, 20.0f);
    // An easily spotted target height. The casts must run level at PathTestZ, so it should show up
    // in none of their arguments.
    memory::StoreF32(PathTarget + 8, 777.0f);
    PathTestZ = 3.5f;
    PathTestLevel = 0x6E7E1;
    PathTestIgnore = 0x1A0;
  }
  uint32_t Test(uint32_t at, float x, float y) {
    const uint32_t r = Call<Cdecl, uint32_t(float, float)>(at, x, y);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
};

TEST_F(PathGoalTestsTest, CastWithinRange) {
  // A range of 5. Position (13, 24) lies exactly on it, and (13, 24.5) is outside at 9 + 20.25 =
  // 29.25.
  PathRangeSq = 25.0f;
  struct Case {
    float x, y;
    double cast;
    uint32_t accepted;
    bool cast_asked;
  };
  const Case cases[] = {
      {13.0f, 24.0f, 0.8, 1, true},   // d² = 25: within
      {13.0f, 24.0f, 0.75, 0, true},  // the cast must exceed the threshold
      {13.0f, 24.0f, -1.0, 0, true},  // nothing hit counts as -1
      {13.0f, 24.5f, 0.8, 0, false},  // outside the range
  };
  for (const Case& k : cases) {
    casts.clear();
    castAnswer = k.cast;
    EXPECT_EQ(Test(kCastTestWithinRangeAt, k.x, k.y), k.accepted) << k.cast;
    ASSERT_EQ(casts.size(), k.cast_asked ? 1u : 0u);
  }
  // The last case makes no cast and leaves the list empty, so one more call is needed to inspect
  // the arguments.
  Test(kCastTestWithinRangeAt, 13.0f, 24.0f);
  const CastArgs& a = casts.back();
  EXPECT_EQ(a.level, 0x6E7E1u);
  EXPECT_EQ(a.sx, 13.0f);
  EXPECT_EQ(a.sy, 24.0f);
  EXPECT_EQ(a.sz, 3.5f);
  // Target minus position: (10 - 13, 20 - 24).
  EXPECT_EQ(a.mx, -3.0f);
  EXPECT_EQ(a.my, -4.0f);
  EXPECT_EQ(a.mz, 0.0f);
  EXPECT_EQ(a.maxFraction, 0.875f);
  EXPECT_EQ(a.ignore, 0x1A0u);
  EXPECT_EQ(a.hitOut, 0u);
  EXPECT_EQ(a.mask, 0u);
  EXPECT_EQ(a.include, 0);
  EXPECT_EQ(a.floor, 1u);
  EXPECT_EQ(a.normal, 0u);
  EXPECT_EQ(a.mode3d, 0u);
}

TEST_F(PathGoalTestsTest, OutsideRangeTests) {
  struct Case {
    uint32_t at;
    float rangeSq, x, y;
    double cast;
    uint32_t accepted;
    bool asked;
  };
  // Against target (10, 20), the squared distances are 25 for (13, 24), 8 for (12, 22) and 16 for
  // (10, 24). With a squared nearness of 16, the last is not near, because the comparison is
  // strict. A cast of 0.5 passes the floor ray's limit of 0.75 but not the segment cast's 0.25, so
  // the final two cases differ.
  const Case cases[] = {
      // Beyond the range: accepted without a ray.
      {kFloorRayTestOutsideRangeAt, 9.0f, 13.0f, 24.0f, 0.0, 1, false},
      {kCastTestOutsideRangeAt, 9.0f, 13.0f, 24.0f, 0.0, 1, false},
      // Within a range wider than the nearness, and nearer than it: rejected without a ray.
      {kFloorRayTestOutsideRangeAt, 100.0f, 12.0f, 22.0f, 0.0, 0, false},
      {kCastTestOutsideRangeAt, 100.0f, 12.0f, 22.0f, 0.0, 0, false},
      // Within the range at the nearness: the ray decides.
      {kFloorRayTestOutsideRangeAt, 100.0f, 10.0f, 24.0f, 0.5, 1, true},
      {kFloorRayTestOutsideRangeAt, 100.0f, 10.0f, 24.0f, 0.75, 0, true},
      {kCastTestOutsideRangeAt, 100.0f, 10.0f, 24.0f, 0.2, 1, true},
      {kCastTestOutsideRangeAt, 100.0f, 10.0f, 24.0f, 0.25, 0, true},
      {kCastTestOutsideRangeAt, 100.0f, 10.0f, 24.0f, -1.0, 1, true},
      // A range not wider than the nearness: the ray decides even close by.
      {kFloorRayTestOutsideRangeAt, 16.0f, 12.0f, 22.0f, 0.5, 1, true},
      {kCastTestOutsideRangeAt, 16.0f, 12.0f, 22.0f, 0.5, 0, true},
  };
  for (const Case& k : cases) {
    casts.clear();
    PathRangeSq = k.rangeSq;
    castAnswer = k.cast;
    EXPECT_EQ(Test(k.at, k.x, k.y), k.accepted) << std::hex << k.at << " " << k.rangeSq << " " << k.cast;
    // Checks that distance alone settled the cases marked as not asked, even where the result
    // would be the same with a ray.
    ASSERT_EQ(casts.size(), k.asked ? 1u : 0u);
    if (k.asked) {
      EXPECT_EQ(casts[0].sx, k.x);
      EXPECT_EQ(casts[0].mx, 10.0f - k.x);
      EXPECT_EQ(casts[0].my, 20.0f - k.y);
      EXPECT_EQ(casts[0].maxFraction, 0.875f);
      EXPECT_EQ(casts[0].level, 0x6E7E1u);
      EXPECT_EQ(casts[0].sz, 3.5f);
    }
  }
}

// The ring's element destructor releases the links of the record's requester handle (+40) and
// nothing else.
TEST_F(PathRequestsTest, TheElementDestructorReleasesTheRequesterHandle) {
  std::vector<uint32_t> released;
  // The address the destructor's link release reaches. It receives the head's address, unlike the
  // faked pair release, which takes a node.
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    released.push_back(head);
    return 0u;
  });
  const uint32_t record = Alloc(sizeof(PathRequest));
  // The pattern makes any write to the record visible in the byte check at the end.
  memory::FillGuest(record, 0x5A, sizeof(PathRequest));
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(0x76264, record);
  EXPECT_EQ(c.esp, esp);
  // 40 is the offset of the requester field, so the address of the handle is passed and not its
  // content.
  EXPECT_EQ(released, std::vector<uint32_t>{record + 40});
  for (uint32_t at = record; at < record + sizeof(PathRequest); ++at) ASSERT_EQ(memory::Load8(at), 0x5A) << at - record;
}

}  // namespace
}  // namespace scene
