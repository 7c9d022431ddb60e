/*
 * Runs the named path routines at their guest addresses: parsing a path from text lines, preparing
 * its points, registering it in a table, joining paths whose ends meet, and finding the point or
 * edge nearest to a position. The fixture plants the strings and constants they read, and fakes
 * the allocator and vector helpers. Most tests build paths through Make or Create, call further
 * routines by address, then inspect guest memory. Paths of one test share the table, so the order
 * of creation decides their indices.
 */
#include "title/session/named_paths.h"

#include <cmath>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The faked frees only record their argument and release nothing, so a test can still read a path
// after it was deleted, as the join tests do with the name and flags of a source path.
class NamedPathsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantString(0x1B8E80, "name=");
    PlantString(0x1B8E78, "rail");
    PlantString(0x1B8E6C, "closed");
    PlantString(0x1B8E5C, "closed %d");
    PlantString(0x1B8E50, "speed");
    PlantString(0x1B8E44, "speed %f");
    PlantString(0x1B8E38, "%d");
    PlantString(0x1B8E20, "%f %f %f");
    PlantString(0x1B8E2C, "paths");
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4B3C, 1.0f);    // ends within this meet
    PlantF32(0x1B7B58, 100.0f);  // the partner search's first best distance
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B821C, -1.0f);
    PlantF32(0x1B7B3C, 0.01f);   // shorter segments are skipped
    PlantF32(0x1B4A18, 0.001f);  // on the edge
    PlantF32(0x1B3D48, 0.125f);
    // Allocates the path object. The 0xCC fill makes a field that was never set stand out, and
    // failNew makes the allocation answer 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 24u);
      if (failNew) return 0u;
      const uint32_t p = AllocFilled(size);
      memory::FillGuest(p, 0xCC, size);
      return p;
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t b) { deleted.push_back(b); });
    // Allocates the point array at 64 bytes a point, so three points ask for 192. The fill lets a
    // test see that a field was never written, as with the bend of an open path's end points.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t tag) {
      EXPECT_EQ(memory::ReadGuestCString(tag, 16), "paths");
      allocated.push_back(size);
      const uint32_t p = Alloc(size + 4);
      memory::FillGuest(p, 0xCC, size + 4);
      return p;
    });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { freed.push_back(b); });
    // Normalises in place and returns the former length. A zero vector stays as it is and gives 0,
    // which avoids a division by zero.
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      Vec3f& p = memory::Ref<Vec3f>(v);
      const double l = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      if (l > 0) p = {float(p.x / l), float(p.y / l), float(p.z / l)};
      return l;
    });
    // Cross product a x b, written through r. Both operands are copied first, so r may be the same
    // vector as a or b.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x16B25, [](uint32_t r, uint32_t a, uint32_t b) {
      const Vec3f x = memory::Ref<Vec3f>(a), y = memory::Ref<Vec3f>(b);
      memory::Ref<Vec3f>(r) = {x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
      return r;
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x11343, [](uint32_t a, uint32_t b) {
      const Vec3f x = memory::Ref<Vec3f>(a), y = memory::Ref<Vec3f>(b);
      return std::sqrt(double(x.x - y.x) * (x.x - y.x) + double(x.y - y.y) * (x.y - y.y) +
                       double(x.z - y.z) * (x.z - y.z));
    });
    // Normalises two floats in place and also writes them through r, which it returns, so a caller
    // may read either.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t self, uint32_t r) {
      const float x = memory::LoadF32(self), y = memory::LoadF32(self + 4);
      const double l = std::sqrt(double(x) * x + double(y) * y);
      memory::StoreF32(self, float(x / l));
      memory::StoreF32(self + 4, float(y / l));
      memory::StoreF32(r, float(x / l));
      memory::StoreF32(r + 4, float(y / l));
      return r;
    });
  }

  uint32_t Lines(const std::vector<std::string>& lines) {
    const uint32_t list = Alloc(4 * uint32_t(lines.size() + 1));
    for (size_t i = 0; i < lines.size(); ++i) memory::Store32(list + 4 * uint32_t(i), AllocString(lines[i]));
    return list;
  }
  // The first four arguments are arbitrary and no test looks at them again. The result is the
  // path's address, or 0 when none was made.
  uint32_t Create(const std::vector<std::string>& lines) {
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x4A7CC, 0x11, 0x22, 0x33, 0x44,
                                                                                   Lines(lines));
  }
  // A path named `name` through the given points, open unless `closed`.
  uint32_t Make(const std::string& name, std::vector<Vec3f> points, int closed = 0) {
    // The closed line comes before the count, then one line for each point. std::to_string writes
    // six decimals, so 10.25 becomes "10.250000" and the short segments of 0.005 are not rounded
    // away.
    std::vector<std::string> lines = {"name=" + name, "closed " + std::to_string(closed),
                                      std::to_string(points.size())};
    for (const Vec3f& p : points)
      lines.push_back(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
    return Create(lines);
  }
  Path& P(uint32_t p) { return memory::Ref<Path>(p); }
  // Points lie 64 bytes apart, so point 2 starts 128 bytes in. The index is not checked.
  PathPoint& Pt(uint32_t p, int i) { return memory::Ref<PathPoint>(P(p).points + 64 * uint32_t(i)); }
  // The count directly follows the table's 300 four-byte slots: 0x2C3E78 + 300 * 4 = 0x2C4328.
  // Writing a 301st slot would overwrite it.
  int32_t Count() const { return int32_t(memory::Load32(0x2C4328)); }
  uint32_t Table(int i) const { return memory::Load32(0x2C3E78 + 4 * uint32_t(i)); }
  static void ExpectVec(const Vec3f& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
  }

  bool failNew = false;
  // What the fakes were given, in call order: path objects deleted, point arrays freed, and the
  // byte sizes of the point arrays requested.
  std::vector<uint32_t> deleted, freed, allocated;
};

// "RAIL" matches the planted "rail" without regard to case and sets flag 1, while "rails" does
// not, so the whole name has to match.
TEST_F(NamedPathsTest, APathEntityReadsItsNameFlagsAndPoints) {
  const uint32_t lines = Lines({"name=RAIL", "speed 4.5", "3", "1 2 3", "4 5 6", "7 8 9", "closed 0"});
  const uint32_t path = Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x4A7CC, 1, 2, 3, 4,
                                                                                                  lines);
  ASSERT_NE(path, 0u);
  // The name is an address inside the line itself, five characters on, just past "name=". It is
  // not copied, so the line must outlive the path.
  EXPECT_EQ(P(path).name, memory::Load32(lines) + 5);
  EXPECT_EQ(P(path).flags, 1u);
  EXPECT_EQ(P(path).count, 3);
  EXPECT_EQ(P(path).closed, 0);  // the line after the points is read too
  EXPECT_EQ(allocated, std::vector<uint32_t>{192});
  for (int i = 0; i < 3; ++i) {
    ExpectVec(Pt(path, i).position, float(3 * i + 1), float(3 * i + 2), float(3 * i + 3));
    EXPECT_EQ(Pt(path, i).index, i);
  }
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Table(0), path);
  // Another name leaves the flag clear; without a closed line the path is closed (-1).
  const uint32_t other = Create({"name=rails", "2", "0 0 0", "5 0 0"});
  EXPECT_EQ(P(other).flags, 0u);
  EXPECT_EQ(P(other).closed, -1);
}

// A count of -3 still means three points, but the first point line goes to the highest index: x =
// 1 lands at index 2 and x = 3 at index 0. Reading goes on after the point lines, so the closed
// line is still found.
TEST_F(NamedPathsTest, ANegativeCountReadsThePointLinesBottomUp) {
  const uint32_t path = Create({"name=a", "-3", "1 0 0", "2 0 0", "3 0 0", "closed 0"});
  EXPECT_EQ(P(path).count, 3);
  EXPECT_EQ(P(path).closed, 0);
  EXPECT_EQ(Pt(path, 0).position.x, 3.0f);
  EXPECT_EQ(Pt(path, 1).position.x, 2.0f);
  EXPECT_EQ(Pt(path, 2).position.x, 1.0f);
  EXPECT_EQ(Pt(path, 2).index, 2);
}

TEST_F(NamedPathsTest, AnOpenPathIsPreparedPointByPoint) {
  const uint32_t path = Make("a", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  EXPECT_EQ(P(path).total, 20.0f);
  ExpectVec(Pt(path, 0).direction, 1, 0, 0);
  // The side is the direction with (dx, dy) turned into (dy, -dx), so a segment along (1, 0) has
  // its side at (0, -1).
  ExpectVec(Pt(path, 0).side, 0, -1, 0);
  ExpectVec(Pt(path, 0).averaged, 0, -1, 0);
  EXPECT_EQ(Pt(path, 0).segment, 10.0f);
  EXPECT_EQ(Pt(path, 0).along, 0.0f);
  // 0x38 is the bend's offset in a point; it still holds the allocator's fill.
  EXPECT_EQ(memory::Load32(P(path).points + 0x38), 0xCCCCCCCCu);  // no bend at the ends
  ExpectVec(Pt(path, 1).direction, 0, 1, 0);
  ExpectVec(Pt(path, 1).side, 1, 0, 0);
  // The sides of the two segments meeting here, (0, -1) and (1, 0), add up to (1, -1), which
  // normalises to (0.707, -0.707).
  ExpectVec(Pt(path, 1).averaged, float(M_SQRT1_2), float(-M_SQRT1_2), 0);
  EXPECT_EQ(Pt(path, 1).bend, 1.0f);
  EXPECT_EQ(Pt(path, 1).along, 10.0f);
  // The last point of an open path: no segment, the direction back to point 0 as it is, the
  // previous point's side as its mitre.
  ExpectVec(Pt(path, 2).direction, -10, -10, 0);
  ExpectVec(Pt(path, 2).side, float(-M_SQRT1_2), float(M_SQRT1_2), 0);
  ExpectVec(Pt(path, 2).averaged, 1, 0, 0);
  EXPECT_EQ(Pt(path, 2).segment, 0.0f);
  EXPECT_EQ(Pt(path, 2).along, 20.0f);
  EXPECT_EQ(memory::Load32(P(path).points + 128 + 0x38), 0xCCCCCCCCu);
}

TEST_F(NamedPathsTest, AClosedPathJoinsItsLastPointToTheFirst) {
  // A 10 by 10 square. The closing segment from (0, 10) to (0, 0) brings the total to 40; the
  // three segments before it make 30.
  const uint32_t path = Make("a", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, -1);
  EXPECT_EQ(P(path).total, 40.0f);
  ExpectVec(Pt(path, 3).direction, 0, -1, 0);
  EXPECT_EQ(Pt(path, 3).segment, 10.0f);
  ExpectVec(Pt(path, 3).side, -1, 0, 0);
  EXPECT_EQ(Pt(path, 3).bend, 1.0f);
  // Point 0 takes the last point as its predecessor.
  EXPECT_EQ(Pt(path, 0).bend, 1.0f);
  ExpectVec(Pt(path, 0).averaged, float(-M_SQRT1_2), float(-M_SQRT1_2), 0);
}

// The cases are no count line at all, a single point on an open path, and a count of 0. In each
// the maker deletes the object it had allocated and answers 0.
TEST_F(NamedPathsTest, PathsWithTooFewPointsAreNeitherPreparedNorRegistered) {
  for (const std::vector<std::string>& lines : {std::vector<std::string>{"name=a"},
                                                std::vector<std::string>{"name=a", "closed 0", "1", "1 2 3"},
                                                std::vector<std::string>{"name=a", "0"}}) {
    deleted.clear();
    EXPECT_EQ(Create(lines), 0u);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(deleted.size(), 1u);
  }
  // A closed path of one point can be prepared.
  EXPECT_NE(Make("a", {{1, 2, 3}}, 1), 0u);
  EXPECT_EQ(Count(), 1);
}

// Looking a path up by name ignores case but needs the whole name. Joining is stricter and
// compares with case.
TEST_F(NamedPathsTest, TheTableHoldsThreeHundredPaths) {
  const uint32_t first = Make("Edge", {{0, 0, 0}, {1, 0, 0}});
  const uint32_t second = Make("rim", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x49CEE, AllocString("EDGE"))), 0);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x49CEE, AllocString("Rim"))), 1);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x49CEE, AllocString("rims"))), -1);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(0x49D68, -1)), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(0x49D68, 0)), first);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(0x49D68, 1)), second);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(0x49D68, 2)), 0u);
  // The point index wraps round the path's count: 4 on a path of three points gives 4 - 3 = 1,
  // which is 64 bytes in.
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, int32_t)>(0x49D4C, 1, 4)), P(second).points + 64);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, int32_t)>(0x49D4C, 1, 2)), P(second).points + 128);
  // A 301st path is refused: its maker frees it and answers 0.
  memory::Store32(0x2C4328, 299);
  // With the count set to 299 by hand, this path takes the last slot.
  const uint32_t last = Make("last", {{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(Table(299), last);
  EXPECT_EQ(Count(), 300);
  deleted.clear();
  freed.clear();
  EXPECT_EQ(Make("over", {{0, 0, 0}, {1, 0, 0}}), 0u);
  EXPECT_EQ(Count(), 300);
  // The refusal comes after the path was built, so both the object and its point array have to be
  // given back.
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_TRUE(LogContains("more than 300 paths"));
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x49CD6, 0x1234)), 0u);
}

TEST_F(NamedPathsTest, AFailedAllocationMakesNoPath) {
  // The object is allocated first. When that gives 0, no point array is requested and nothing is
  // registered.
  failNew = true;
  EXPECT_EQ(Make("a", {{0, 0, 0}, {1, 0, 0}}), 0u);
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(allocated.empty());
}

TEST_F(NamedPathsTest, RemovingAndClearingDeletePathsAndCloseTheTable) {
  const uint32_t a = Make("a", {{0, 0, 0}, {1, 0, 0}}), b = Make("b", {{0, 0, 0}, {1, 0, 0}}),
                 d = Make("d", {{0, 0, 0}, {1, 0, 0}});
  const uint32_t pointsOfB = P(b).points;
  Call<Cdecl, void(uint32_t)>(0x49DD8, 0x5555);
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(deleted.empty());
  Call<Cdecl, void(uint32_t)>(0x49DD8, b);
  EXPECT_EQ(Count(), 2);
  // Entries after the removed one move down, so d's index changes from 2 to 1. An index kept
  // across a removal may name another path.
  EXPECT_EQ(Table(0), a);
  EXPECT_EQ(Table(1), d);
  EXPECT_EQ(deleted, std::vector<uint32_t>{b});
  EXPECT_EQ(freed, std::vector<uint32_t>{pointsOfB});
  Call<Cdecl, void()>(0x4A4FC);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(deleted, (std::vector<uint32_t>{b, a, d}));
  // The deleting destructor frees the object only with bit 0.
  freed.clear();
  deleted.clear();
  const uint32_t e = Make("e", {{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x49DB8, e, 0)), e);
  // With bit 0 clear only the point array is freed, and the object's address is returned.
  EXPECT_EQ(freed, std::vector<uint32_t>{P(e).points});
  EXPECT_TRUE(deleted.empty());
}

TEST_F(NamedPathsTest, PathsOfOneNameWhoseEndsMeetAreJoined) {
  const uint32_t a = Make("edge", {{0, 0, 0}, {10, 0, 0}});
  const uint32_t other = Make("EDGE", {{10.5f, 0, 0}, {30, 0, 0}});  // names compare with case
  const uint32_t far = Make("edge", {{10.5f, 0, 0}, {40, 0, 0}});
  // The first path ends at x = 10. This start is 0.25 away and wins over the 0.5 of `far`; `other`
  // is as near as `far`, but its name differs in case.
  const uint32_t b = Make("edge", {{10.25f, 0, 0}, {20, 0, 0}, {20, 10, 0}});
  Call<Cdecl, void()>(0x4A80F);
  ASSERT_EQ(Count(), 3);
  // Both sources leave the table and the result goes to its end, so the untouched paths move down
  // to 0 and 1.
  EXPECT_EQ(Table(0), other);
  EXPECT_EQ(Table(1), far);
  const uint32_t joined = Table(2);
  EXPECT_EQ(P(joined).count, 4);  // A + B - 1
  EXPECT_EQ(P(joined).closed, 0);
  EXPECT_EQ(P(joined).name, P(a).name);
  ExpectVec(Pt(joined, 0).position, 0, 0, 0);
  // One point remains where the two ends meet, and it is the second path's start (10.25), not the
  // first one's end (10). The total is therefore 10.25 + 9.75 + 10 = 30.
  ExpectVec(Pt(joined, 1).position, 10.25f, 0, 0);
  ExpectVec(Pt(joined, 3).position, 20, 10, 0);
  EXPECT_EQ(Pt(joined, 3).index, 3);
  EXPECT_EQ(P(joined).total, 30.0f);
  EXPECT_EQ(deleted, (std::vector<uint32_t>{a, b}));
}

TEST_F(NamedPathsTest, AJoinedPathWhoseEndsAlsoMeetIsClosedWithOnePointFewer) {
  const uint32_t a = Make("ring", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0);
  // Starts 0.5 from the first path's end and finishes 0.5 from its start. Joining gives 3 + 3 - 1
  // = 5 points; the last one meets the first and is dropped, which leaves 4.
  Make("ring", {{10, 10.5f, 0}, {0, 10, 0}, {0, 0.5f, 0}}, 0);
  Call<Cdecl, void()>(0x4A80F);
  ASSERT_EQ(Count(), 1);
  const uint32_t joined = Table(0);
  EXPECT_EQ(P(joined).count, 4);
  EXPECT_EQ(P(joined).closed, 1);
  EXPECT_EQ(P(joined).flags, P(a).flags);
  ExpectVec(Pt(joined, 2).position, 10, 10.5f, 0);
  ExpectVec(Pt(joined, 3).position, 0, 10, 0);
  // Paths of different closed flags are not joined.
  Call<Cdecl, void()>(0x4A4FC);
  Make("x", {{0, 0, 0}, {10, 0, 0}}, 0);
  // The ends coincide at (10, 0, 0), so only the closed flag keeps these two apart.
  Make("x", {{10, 0, 0}, {20, 0, 0}}, 1);
  Call<Cdecl, void()>(0x4A80F);
  EXPECT_EQ(Count(), 2);
}

TEST_F(NamedPathsTest, TheNearestPartnerBelowTheFirstBestDistanceIsTaken) {
  // Lowers the first best distance to 0.5. The comparison is strict, so a partner exactly 0.5 away
  // is passed over although it lies within the meet distance of 1.
  PlantF32(0x1B7B58, 0.5f);
  Make("edge", {{0, 0, 0}, {10, 0, 0}});
  Make("edge", {{10.5f, 0, 0}, {20, 0, 0}});  // within the meet distance, not below 0.5
  Call<Cdecl, void()>(0x4A80F);
  EXPECT_EQ(Count(), 2);
  Make("edge", {{10.375f, 0, 0}, {30, 0, 0}});
  // The candidates are now 0.5, 0.375 and 0.25 away, with the nearest last in the table, so taking
  // the first acceptable one would fail.
  Make("edge", {{10.25f, 0, 0}, {40, 0, 0}});
  Call<Cdecl, void()>(0x4A80F);
  // Path 0 joins the nearest start (10.25), the result then joins nothing; 10.5 is left.
  ASSERT_EQ(Count(), 3);
  const uint32_t joined = Table(2);
  ExpectVec(Pt(joined, 1).position, 10.25f, 0, 0);
  ExpectVec(Pt(joined, 2).position, 40, 0, 0);
}

TEST_F(NamedPathsTest, AFollowerStartsEmptyAndFindsItsNearestPoint) {
  const uint32_t f = Alloc(56);
  memory::FillGuest(f, 0xCC, 56);
  const uint32_t name = AllocString("lane"), at = Alloc(12);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x49D23, f, name, at);
  const PathFollower& pf = memory::Ref<PathFollower>(f);
  // The follower keeps the two addresses, not copies, so changing the vector at `at` is enough to
  // move it.
  EXPECT_EQ(pf.position, at);
  EXPECT_EQ(pf.name, name);
  EXPECT_EQ(pf.path, -1);
  EXPECT_EQ(pf.point, -1);
  EXPECT_EQ(pf.placed, 0);
  EXPECT_EQ(memory::Load32(f + 0x24), 0u);
  Make("other", {{0, 0, 0}, {1, 0, 0}});
  Make("lane", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {12, 0, 0}});
  memory::Ref<PathFollower>(f).path = 1;
  memory::Ref<Vec3f>(at) = {11, 0, 0};  // 10 and 12 are equally near: the first stays
  Call<Cdecl, void(uint32_t)>(0x4A1E4, f);
  EXPECT_EQ(pf.point, 1);
  EXPECT_EQ(pf.placed, 1);
  memory::Ref<Vec3f>(at) = {-5, 0, 0};
  Call<Cdecl, void(uint32_t)>(0x4A1E4, f);
  EXPECT_EQ(pf.point, 0);
}

// The wall runs along +x, so its outer side faces -y. The radius is 1, and twice that, 2.0, is the
// answer when nothing is near. The position's height of 7 against the wall's 0 shows that only x
// and y count.
TEST_F(NamedPathsTest, TheNearestEdgeGivesItsDistanceAndNormal) {
  Make("wall", {{0, 0, 0}, {10, 0, 0}});
  struct Case {
    float x, y;
    double result;
    Vec3f normal;
  };
  const float k = float(M_SQRT1_2);
  const Case cases[] = {
      {5, -1.5f, 1.5, {0, -1, 0}},        // outside the edge, within twice the radius
      {5, 1.5f, 0.125, {0, -1, 0}},       // inside it
      {5, 0, 0.125, {0, -1, 0}},          // on it
      {11, -1, std::sqrt(2.0), {k, -k, 0}},  // beyond its end: the corner
      {11, 1, 2.0, {0, 0, 0}},            // beyond the end on the inner side: nothing near
      {5, -3, 2.0, {0, 0, 0}},            // too far
  };
  for (const Case& c0 : cases) {
    const uint32_t at = Alloc(12), out = Alloc(12);
    memory::Ref<Vec3f>(at) = {c0.x, c0.y, 7};
    memory::FillGuest(out, 0xCC, 12);
    // A name of 0 searches the paths without regard to their names.
    const double r = Call<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(0x49E29, at, 1.0f, out, 0);
    EXPECT_NEAR(r, c0.result, 1e-6) << c0.x << "," << c0.y;
    ExpectVec(memory::Ref<Vec3f>(out), c0.normal.x, c0.normal.y, c0.normal.z);
  }
  // Without an out vector nothing is written; an unknown name leaves the start values.
  const uint32_t at = Alloc(12);
  memory::Ref<Vec3f>(at) = {5, -1.5f, 0};
  EXPECT_NEAR((Call<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(0x49E29, at, 1.0f, 0, 0)), 1.5, 1e-6);
  EXPECT_NEAR((Call<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(0x49E29, at, 1.0f, 0,
                                                                         AllocString("WALL"))),
              1.5, 1e-6);
  const uint32_t out = Alloc(12);
  memory::FillGuest(out, 0xCC, 12);
  EXPECT_EQ((Call<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(0x49E29, at, 1.0f, out, AllocString("gate"))),
            2.0);
  ExpectVec(memory::Ref<Vec3f>(out), 0, 0, 0);
}

TEST_F(NamedPathsTest, ASegmentShortOnBothAxesIsNoEdge) {
  Make("stubx", {{0, 0, 0}, {0.005f, 0, 0}});
  Make("stuby", {{20, 0, 0}, {20, 0.005f, 0}});
  Make("steep", {{40, 0, 0}, {40.005f, 5, 0}});  // short in x alone: an edge
  const uint32_t at = Alloc(12), out = Alloc(12);
  struct Case {
    const char* name;
    Vec3f at;
    double result;
  };
  // Each stub's position is 1 unit from it, so counting the stub as an edge would give less than
  // 2. The steep edge passes x = 40.0025 at y = 2.5, which leaves 41 - 40.0025 = 0.9975.
  const Case cases[] = {{"stubx", {0.0025f, -1, 0}, 2.0}, {"stuby", {19, 0.0025f, 0}, 2.0},
                        {"steep", {41, 2.5f, 0}, 0.9975}};
  for (const Case& k : cases) {
    memory::Ref<Vec3f>(at) = k.at;
    memory::FillGuest(out, 0xCC, 12);
    const double r =
        Call<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(0x49E29, at, 1.0f, out, AllocString(k.name));
    EXPECT_NEAR(r, k.result, 1e-5) << k.name;
    if (k.result == 2.0) ExpectVec(memory::Ref<Vec3f>(out), 0, 0, 0);
  }
}

TEST_F(NamedPathsTest, AClosedPathsClosingSegmentIsAnEdge) {
  const uint32_t at = Alloc(12), out = Alloc(12);
  // (5, 5) is the middle of the segment from (10, 10) back to (0, 0) and 5 away from the other
  // two, so only the closing segment can give less than 2.
  memory::Ref<Vec3f>(at) = {5, 5, 0};
  Make("tri", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0);
  EXPECT_EQ((Call<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(0x49E29, at, 1.0f, out, 0)), 2.0);
  Call<Cdecl, void()>(0x4A4FC);
  Make("tri", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, -1);
  EXPECT_FLOAT_EQ(float(Call<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(0x49E29, at, 1.0f, out, 0)), 0.125f);
  const float k = float(M_SQRT1_2);
  ExpectVec(memory::Ref<Vec3f>(out), -k, k, 0);
}

TEST_F(NamedPathsTest, TheNormOfTwoFloats) {
  const uint32_t v = Alloc(8);
  memory::StoreF32(v, 3.0f);
  memory::StoreF32(v + 4, -4.0f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x49D83, v)), 5.0);
}

}  // namespace
}  // namespace session
