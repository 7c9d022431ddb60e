/*
 * Drives the ripple routines at their guest addresses and checks the records, links and globals
 * they leave in guest memory. A fixture replaces the allocator, mutex, vertex buffer and overlay
 * calls with fakes, most of which append to a shared event log, so order of effects can be
 * compared as text. Tests build surfaces first, then a pool, then tie records to surfaces, because
 * each step needs addresses from the one before. Expected values are worked out by hand from the
 * integer and float arithmetic, including rounding and overflow.
 */
#include "title/scene/ripples.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/automap.h"
#include "title/core/object_system.h"
#include "title/math/random.h"
#include "title/scene/test_level_builder.h"
#include "title/state/frame.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using testing_level::LevelBuilder;

// Guest addresses handed to Call, so the binding and calling convention are exercised along with
// the routine. kRippleTestWalkAt is different: it is replaced by a fake in one test and not called
// directly.
constexpr uint32_t kAllocateAt = 0x76A9D, kStepAt = 0x76B20, kUpdateAt = 0x76DE0, kCallbackAt = 0x77EBB;
constexpr uint32_t kTouchAt = 0x77221, kAcquireAt = 0x77280, kBlendAt = 0x772E5, kDisturbAt = 0x77C62;
constexpr uint32_t kInitStateAt = 0x774E3, kBuffersAt = 0x77ECC, kRippleTestWalkAt = 0x77A86;
constexpr uint32_t kRippleTestMutex = 0x4D0;

// Mirrors the generator behind math::RandomState so that a test can predict its draws. Unsigned
// arithmetic supplies the wrap modulo 2^32.
uint32_t Lcg(uint32_t s) { return s * 1664525u + 1013904223u; }

class RipplesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    core::DrawMutexHandle = kRippleTestMutex;
    // Returns 0 when failAlloc is set, after logging the request. Otherwise the block is filled
    // with 0xAB, so a field the pool setup forgets to clear cannot pass for zero.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t tag) {
      events.push_back("alloc " + std::to_string(size) + " " + std::to_string(tag));
      if (failAlloc) return 0u;
      const uint32_t block = Alloc(size);
      memory::FillGuest(block, 0xAB, size);
      return block;
    });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { events.push_back("free " + std::to_string(b)); });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1566AF, [this](uint32_t h, uint32_t ms) {
      events.push_back("wait " + std::to_string(h) + " " + std::to_string(ms));
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x156579, [this](uint32_t h) {
      events.push_back("release mutex " + std::to_string(h));
      return 1u;
    });
    Fake<Cdecl, uint32_t()>(0x14017C, [] { return 0x7000u; });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, [this](uint32_t bytes) {
      events.push_back("vertex buffer " + std::to_string(bytes));
      // The handle depends on the log length after this call's own entry, so every buffer made in
      // one run gets a different value that also tells its place in the log.
      return 0x9000u + uint32_t(events.size());
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [this](uint32_t r) {
      events.push_back("release " + std::to_string(r));
      return 0u;
    });
    Fake<Cdecl, uint32_t()>(0x4617F, [this] { return overlay; });
    level.MeshTable(8);
  }
  // A ripple surface mesh whose links name the given neighbours.
  int32_t Surface(int16_t column0 = -1, int16_t column31 = -1, int16_t row0 = -1, int16_t row31 = -1) {
    // The links must be in guest memory before the mesh is added, since the mesh stores their
    // address. Their ripple field starts at 0, meaning no record until Own sets one.
    SurfaceLinks l{};
    l.column0 = column0, l.column31 = column31, l.row0 = row0, l.row31 = row31;
    const uint32_t links = level.PutRecord(l);
    MeshRecord m{};
    m.flags = kMeshRipple;
    return level.AddMesh(m, links);
  }
  uint32_t LinksOf(int32_t mesh) { return Mesh(level.MeshAddress(mesh)).content; }
  // A pool of n records, each owned by the given mesh (or free for -1) and used at the tick.
  void Pool(int32_t n) {
    // The records come out free and in array order; Own attaches them afterwards. Clearing the log
    // drops the allocation events, so a test sees just what follows.
    Call<Cdecl, void(int32_t)>(kAllocateAt, n);
    events.clear();
  }
  // Valid only after Pool, and stale once the pool is allocated again, because it is computed from
  // the current RipplePool and the record size of 4260 bytes.
  uint32_t Record(int32_t i) { return RipplePool + 4260u * uint32_t(i); }
  // Sets both directions of the tie, record to mesh and links to record, since releasing a record
  // must clear both. It neither reorders the use list nor clears the links of a previous owner.
  void Own(int32_t record, int32_t mesh, int32_t lastUse) {
    Ripple(Record(record)).owner = level.MeshAddress(mesh);
    Ripple(Record(record)).level = level.base();
    Ripple(Record(record)).lastUse = lastUse;
    Links(LinksOf(mesh)).ripple = Record(record);
  }
  int32_t H(uint32_t record, int32_t r, int32_t col) { return Ripple(record).heights[r][col]; }
  int32_t V(uint32_t record, int32_t r, int32_t col) { return Ripple(record).velocities[r][col]; }
  // Gives each cell of a grid its own height, so a copied border value reveals its source cell:
  // with base 2000, row 1, column 30 holds 2000 + 32 + 30 = 2062.
  void Fill(uint32_t record, int32_t base, int32_t velocity) {
    for (int32_t r = 0; r < 32; ++r)
      for (int32_t col = 0; col < 32; ++col) {
        Ripple(record).heights[r][col] = int16_t(base + 32 * r + col);
        Ripple(record).velocities[r][col] = int16_t(velocity);
      }
  }

  std::vector<std::string> events;
  bool failAlloc = false;
  // What the faked overlay query returns; any value other than 0 makes the update leave the
  // ripples alone.
  uint32_t overlay = 0;
  LevelBuilder level{*this, false};
};

TEST_F(RipplesTest, PoolIsLinkedInArrayOrderWithBuffersMadeUnderTheDrawingMutex) {
  // Plants an old pool of two records so that the reallocation has something to give back. Their
  // buffers 0x111 and 0x222 appear in the log as 273 and 546, and the pool address as 53477376.
  RipplePool = 0x3300000;
  RippleCount = 2;
  Ripple(0x3300000).vertexBuffer = 0x111;
  Ripple(0x3300000 + 4260).vertexBuffer = 0x222;
  Call<Cdecl, void(int32_t)>(kAllocateAt, 3);
  ASSERT_EQ(RippleCount.Get(), 3);
  const uint32_t pool = RipplePool;
  // The old buffers are released while the old records can still be read, and only then is the
  // pool freed. The request is 3 x 4260 = 12780 bytes, and the three buffers are created between
  // the wait on mutex 0x4D0 (1232) and its release.
  EXPECT_EQ(events, (std::vector<std::string>{"release 273", "release 546", "free 53477376", "alloc 12780 1817956",
                                              "wait 1232 4294967295", "vertex buffer 21120", "vertex buffer 21120",
                                              "vertex buffer 21120", "release mutex 1232"}));
  EXPECT_EQ(RippleNewest.Get(), pool);
  EXPECT_EQ(RippleOldest.Get(), pool + 2 * 4260);
  for (int32_t k = 0; k < 3; ++k) {
    const RippleRecord& r = Ripple(pool + 4260u * uint32_t(k));
    EXPECT_EQ(r.next, k < 2 ? pool + 4260u * uint32_t(k + 1) : 0u) << k;
    EXPECT_EQ(r.prev, k > 0 ? pool + 4260u * uint32_t(k - 1) : 0u) << k;
    EXPECT_EQ(r.lastUse, -100000) << k;
    EXPECT_EQ(r.owner, 0u) << k;
    EXPECT_EQ(r.heights[31][31], 0) << k;  // zeroed over the allocator's 0xAB
    EXPECT_EQ(r.vertexBuffer, 0x9000u + 6u + uint32_t(k)) << k;
  }
  // Count 0 frees the pool and makes nothing; the mutex is still taken and given back.
  events.clear();
  Call<Cdecl, void(int32_t)>(kAllocateAt, 0);
  EXPECT_EQ(RipplePool.Get(), 0u);
  EXPECT_EQ(RippleCount.Get(), 0);
  // Three buffer releases, the free, the wait and the mutex release; there is no allocation for a
  // count of 0.
  EXPECT_EQ(events.size(), 6u);
  EXPECT_EQ(events[3], "free " + std::to_string(pool));
  // A pool that cannot be had stays empty instead of being written through 0.
  failAlloc = true;
  Call<Cdecl, void(int32_t)>(kAllocateAt, 4);
  EXPECT_EQ(RipplePool.Get(), 0u);
  EXPECT_EQ(RippleCount.Get(), 0);
  EXPECT_TRUE(LogContains("ripple records"));
}

TEST_F(RipplesTest, StepMovesInnerCellsOnlyWithArithmeticShiftsAndWraps) {
  const uint32_t h = Alloc(2048), v = Alloc(2048);
  auto at = [](uint32_t grid, int32_t r, int32_t col) { return grid + 64u * uint32_t(r) + 2u * uint32_t(col); };
  memory::Store16(at(h, 5, 5), 800);
  memory::Store16(at(h, 0, 12), 80);   // a border cell: read as a neighbour, never changed
  memory::Store16(at(v, 0, 12), 999);
  memory::Store16(at(v, 20, 20), 32767);
  memory::Store16(at(h, 20, 21), 800);
  // Every inner cell gains an eighth of the sum of its eight neighbours less eight times its own
  // height, diagonals weighing the same as sides. A quarter of that velocity moves the height, and
  // the velocity then loses its own value >> 7.
  Call<Cdecl, void(uint32_t, uint32_t)>(kStepAt, h, v);
  auto hv = [&](int32_t r, int32_t col) { return int32_t(memory::Load<int16_t>(at(h, r, col))); };
  auto vv = [&](int32_t r, int32_t col) { return int32_t(memory::Load<int16_t>(at(v, r, col))); };
  EXPECT_EQ(vv(5, 5), -800 + 7);   // (0 - 6400) >> 3, then less its >> 7 (-7)
  // The height uses the velocity before damping: -800 >> 2 is -200, while the damped -793 >> 2
  // would give -199.
  EXPECT_EQ(hv(5, 5), 800 - 200);  // plus -800 >> 2
  EXPECT_EQ(vv(4, 4), 100);
  // This cell comes after (5, 5) in row order but still feels its old height: 800 >> 3 is 100 and
  // 100 >> 2 is 25. Had the height already dropped to 600, the result would be 75 >> 2 = 18, so
  // velocities must be finished before heights move.
  EXPECT_EQ(hv(6, 4), 25);
  EXPECT_EQ(vv(1, 12), 10);
  EXPECT_EQ(hv(1, 13), 2);
  EXPECT_EQ(hv(0, 12), 80);
  EXPECT_EQ(vv(0, 12), 999);
  // 32767 + 100 wraps to -32669; the height takes -32669 >> 2, the velocity loses -256.
  EXPECT_EQ(vv(20, 20), -32413);
  EXPECT_EQ(hv(20, 20), -8168);
  EXPECT_EQ(hv(10, 10), 0);
}

TEST_F(RipplesTest, RecordUndrawnFor200TicksIsReleasedOthersAreStepped) {
  const int32_t a = Surface(), b = Surface();
  Pool(3);
  // The limit is inclusive: at tick 1000 this record is exactly 200 ticks old and is given up,
  // while the next one, at 199, lives on.
  Own(0, a, 800);
  Own(1, b, 801);
  state::GameTick = 1000;
  Ripple(Record(0)).heights[5][5] = 800;
  Ripple(Record(1)).heights[5][5] = 800;
  Ripple(Record(2)).heights[5][5] = 800;  // free: not stepped
  RippleDropCountdown = 5;
  // The records carry level.base() while the argument is 0, and they are still aged and stepped,
  // so the argument does not select them by level.
  Call<Cdecl, void(uint32_t)>(kUpdateAt, 0);
  EXPECT_EQ(Ripple(Record(0)).owner, 0u);
  EXPECT_EQ(Links(LinksOf(a)).ripple, 0u);
  EXPECT_EQ(Ripple(Record(0)).heights[5][5], 800);
  EXPECT_EQ(Ripple(Record(1)).owner, level.MeshAddress(b));
  EXPECT_EQ(Ripple(Record(1)).heights[5][5], 600);
  EXPECT_EQ(Ripple(Record(2)).heights[5][5], 800);
  EXPECT_EQ(RippleDropCountdown.Get(), 4);  // one live record stepped
  // Behind an overlay nothing moves.
  overlay = 1;
  Call<Cdecl, void(uint32_t)>(kUpdateAt, 0);
  EXPECT_EQ(Ripple(Record(1)).heights[5][5], 600);
  EXPECT_EQ(RippleDropCountdown.Get(), 4);
}

TEST_F(RipplesTest, DropFallsOnEverySecondStepWithIntervalOneAndSaturates) {
  const int32_t a = Surface(), b = Surface(), d = Surface();
  Pool(3);
  state::GameTick = 50;
  Own(0, a, 50), Own(1, b, 50), Own(2, d, 50);
  RippleDropStrength = 40000.0f;
  RippleDropRadius = 1.5f;
  RippleDropInterval = 1;
  // A drop falls when a live record finds the countdown below 0; otherwise the record lowers it by
  // one. Starting at -1 therefore makes the first record take a drop.
  RippleDropCountdown = -1;
  const uint32_t seed = 0x12345678u;
  math::RandomState = seed;
  Call<Cdecl, void(uint32_t)>(kUpdateAt, 0);
  // Records 0 and 2 get drops (countdown read -1, then 0 after the drop, then -1 again).
  const uint32_t s1 = Lcg(seed), s2 = Lcg(s1), s3 = Lcg(s2), t1 = Lcg(s3), t2 = Lcg(t1), t3 = Lcg(t2);
  // Each drop consumes three draws, of which the first two place it, so two drops move the
  // generator on by six. Record 1 draws nothing.
  EXPECT_EQ(math::RandomState.Get(), t3);
  EXPECT_EQ(RippleDropCountdown.Get(), 0);
  auto check = [&](uint32_t record, uint32_t r1, uint32_t r2) {
    // The high half of each draw picks a cell from 6 to 25; a high half of 45 gives 45 % 20 + 6 =
    // 11. That margin keeps a drop of this radius clear of the border cells, which the step does
    // not move.
    const int32_t col = int32_t(r1 >> 16) % 20 + 6, row = int32_t(r2 >> 16) % 20 + 6;
    // The impulse lands in the velocities; the step then adds v >> 2 to the flat heights.
    EXPECT_EQ(H(record, row, col), 0x7FFF >> 2);           // 40000 held to 0x7FFF
    // The heights are flat, so the step adds no pull and the velocity changes by damping alone:
    // 32767 - 255 = 32512.
    EXPECT_EQ(V(record, row, col), 0x7FFF - (0x7FFF >> 7));
    EXPECT_EQ(H(record, row + 1, col), 22222 >> 2);        // d^2 1: 40000 - 40000 / 2.25
    EXPECT_EQ(H(record, row, col - 1), 22222 >> 2);
    EXPECT_EQ(H(record, row - 1, col + 1), 4444 >> 2);     // d^2 2
    EXPECT_EQ(H(record, row + 2, col), 0);                 // d^2 4: outside
  };
  check(Record(0), s1, s2);
  check(Record(2), t1, t2);
  for (auto& row : Ripple(Record(1)).velocities)
    for (int16_t v : row) ASSERT_EQ(v, 0);
  // An interval range of 0 counts as 1: the countdown after a drop is 0 again.
  RippleDropInterval = 0;
  RippleDropCountdown = -1;
  Call<Cdecl, void(uint32_t)>(kUpdateAt, 0);
  EXPECT_EQ(RippleDropCountdown.Get(), 0);
  // The zero range is raised to 1 for the calculation only; the stored setting is not rewritten.
  EXPECT_EQ(RippleDropInterval.Get(), 0);
}

TEST_F(RipplesTest, NeighboursShareTheirBordersAfterAnUpdate) {
  const int32_t b = Surface(), d = Surface();
  // Only this surface names neighbours; the other two have -1 on all sides. They still receive its
  // cells below, so one pass from the column 0 and row 0 side serves both directions, and a pair
  // need not be linked twice.
  const int32_t a = Surface(int16_t(b), -1, int16_t(d));
  Pool(3);
  state::GameTick = 7;
  Own(0, a, 7), Own(1, b, 7), Own(2, d, 7);
  // High enough that no drop disturbs the heights during the single update.
  RippleDropCountdown = 1000;
  // These ramps are at rest: the eight neighbours of an inner cell sum to eight times its height,
  // so the step adds no velocity. Any change seen later comes from the planted velocity or the
  // border exchange.
  Fill(Record(0), 0, 0);
  Fill(Record(1), 2000, 0);
  Fill(Record(2), 4000, 0);
  for (int32_t r = 0; r < 32; ++r) Ripple(Record(1)).velocities[r][30] = 64;
  Call<Cdecl, void(uint32_t)>(kUpdateAt, 0);
  const uint32_t A = Record(0), B = Record(1), C = Record(2);
  // Column 0 of A is B's column 30 (stepped: +64 >> 2 inside), column 31 of B is A's column 1.
  for (int32_t r = 1; r < 31; ++r) {
    EXPECT_EQ(H(A, r, 0), 2000 + 32 * r + 30 + 16) << r;
    EXPECT_EQ(V(A, r, 0), 64) << r;
    EXPECT_EQ(H(B, r, 31), 32 * r + 1) << r;
    EXPECT_EQ(V(B, r, 31), 0) << r;
  }
  // Row 31 is a border row, so the step did not add 16 to the source cell (31, 30), and the copy
  // is the plain 3022.
  EXPECT_EQ(H(A, 31, 0), 2000 + 32 * 31 + 30);
  // Row 0 of A is C's row 30 (after the column: the corner too), row 31 of C is A's row 1.
  for (int32_t col = 0; col < 32; ++col) {
    EXPECT_EQ(H(A, 0, col), 4000 + 32 * 30 + col) << col;
    // At column 0 the value travels through two surfaces: row 1, column 30 of B becomes 2078 in
    // the step, is copied to column 0 of A, and from there to C. Exchanging rows before columns
    // would deliver a stale corner.
    EXPECT_EQ(H(C, 31, col), col == 0 ? 2000 + 32 + 30 + 16 : 32 + col) << col;
    EXPECT_EQ(V(C, 31, col), col == 0 ? 64 : 0) << col;
  }
}

TEST_F(RipplesTest, TouchMovesToTheHeadAndAcquireTakesTheTail) {
  const int32_t a = Surface(), b = Surface();
  Pool(3);
  const uint32_t r0 = Record(0), r1 = Record(1), r2 = Record(2);
  state::GameTick = 321;
  // The record is passed in eax and comes back there. Taking it from the middle of the list checks
  // that both of its former neighbours are joined to each other.
  Call<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t)>(kTouchAt, r1);
  EXPECT_EQ(c.eax, r1);
  EXPECT_EQ(Ripple(r1).lastUse, 321);
  // Walks the list from both ends and demands the same order, so a wrong prev link shows even when
  // next is right. The limit of five entries ends the walk if the links form a loop.
  auto order = [&] {
    std::vector<uint32_t> o;
    for (uint32_t r = RippleNewest; r != 0 && o.size() < 5; r = Ripple(r).next) o.push_back(r);
    std::vector<uint32_t> back;
    for (uint32_t r = RippleOldest; r != 0 && back.size() < 5; r = Ripple(r).prev) back.insert(back.begin(), r);
    EXPECT_EQ(o, back);
    return o;
  };
  EXPECT_EQ(order(), (std::vector<uint32_t>{r1, r0, r2}));
  Call<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t)>(kTouchAt, r2);
  EXPECT_EQ(order(), (std::vector<uint32_t>{r2, r1, r0}));
  state::GameTick = 400;
  // Touching the record already at the head must refresh its tick without relinking it, or it
  // would come to point at itself.
  Call<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t)>(kTouchAt, r2);
  EXPECT_EQ(Ripple(r2).lastUse, 400);
  EXPECT_EQ(order(), (std::vector<uint32_t>{r2, r1, r0}));
  // The tail (r0) belongs to surface a: it changes hands to b and a loses it.
  Own(0, a, 5);
  Ripple(r0).heights[3][3] = 77;
  state::GameTick = 555;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAcquireAt, level.base(), level.MeshAddress(b))), r0);
  EXPECT_EQ(Links(LinksOf(a)).ripple, 0u);
  EXPECT_EQ(Ripple(r0).owner, level.MeshAddress(b));
  EXPECT_EQ(Ripple(r0).level, level.base());
  EXPECT_EQ(Ripple(r0).lastUse, 555);
  EXPECT_EQ(Ripple(r0).heights[3][3], 77);  // the grids keep their old waves
  EXPECT_EQ(order(), (std::vector<uint32_t>{r0, r2, r1}));
  // A free tail changes hands without anyone losing a record.
  Own(1, a, 5);
  Ripple(r2).owner = 0;
  // Here the tail r1 is still owned by a, so a loses it; the next call then finds the unowned r2
  // at the tail.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAcquireAt, level.base(), level.MeshAddress(b))), r1);
  EXPECT_EQ(Links(LinksOf(a)).ripple, 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAcquireAt, level.base(), level.MeshAddress(a))), r2);
  EXPECT_EQ(Ripple(r2).owner, level.MeshAddress(a));
  EXPECT_EQ(order(), (std::vector<uint32_t>{r2, r1, r0}));
  // A pool of one record cannot give one without emptying its list.
  Pool(1);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAcquireAt, level.base(), level.MeshAddress(b))), 0u);
  EXPECT_EQ(RippleOldest.Get(), RipplePool.Get());
  EXPECT_EQ(Ripple(RipplePool).owner, 0u);
}

TEST_F(RipplesTest, NewRecordBlendsItsBordersFromItsNeighbours) {
  PlantF32(0x1B4A24, 0.125f);
  const int32_t left = Surface(), top = Surface(), right = Surface(), bare = Surface();
  // A neighbour weighs (10 - d) x 0.125 at distance d from its side: 1.25 on the border, 0.125
  // nine cells in, nothing from ten on. A cell takes the weighted sum over the total weight, which
  // is raised to 1 when smaller so that faint influence fades out instead of being scaled up.
  const int32_t s = Surface(int16_t(left), int16_t(right), int16_t(top), int16_t(bare));
  Pool(5);
  Own(0, left, 0), Own(1, top, 0), Own(2, right, 0), Own(3, s, 0);  // bare has no record
  for (int32_t r = 0; r < 32; ++r) {
    Ripple(Record(0)).heights[r][31] = 100;
    Ripple(Record(1)).heights[31][r] = 200;
    Ripple(Record(2)).heights[r][0] = 300;
  }
  // Stale heights and velocities of 55 must all be replaced, including cells that no neighbour
  // reaches, because an acquired record still holds its former owner's waves.
  Fill(Record(3), 1, 55);
  std::memset(Ripple(Record(3)).unused2116, 0x5C, sizeof Ripple(Record(3)).unused2116);
  Call<guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>, void(uint32_t, uint32_t)>(kBlendAt, LinksOf(s), level.base());
  const uint32_t rec = Record(3);
  struct Case {
    int32_t row, col, height;
  } cases[] = {
      {0, 0, 150},    // left 1.25 x 100, top 1.25 x 200: 375 / 2.5
      {5, 0, 133},    // 125 + 0.625 x 200 = 250 over 1.875
      {20, 5, 62},    // left alone: 62.5 over a weight raised to 1
      {20, 31, 300},  // right 1.25 x 300 / 1.25
      {20, 22, 37},   // right 0.125 x 300: 37.5
      {0, 31, 250},   // top 1.25 x 200 + right 1.25 x 300: 625 over 2.5
      {25, 15, 0},    // nothing reaches the middle, the row-31 neighbour has no record
      {31, 9, 12},    // left 0.125 x 100 = 12.5 over a weight raised to 1
  };
  for (const Case& k : cases) EXPECT_EQ(H(rec, k.row, k.col), k.height) << k.row << ", " << k.col;
  for (int32_t r = 0; r < 32; ++r)
    for (int32_t col = 0; col < 32; ++col) ASSERT_EQ(V(rec, r, col), 0);
  // Nothing beside the two grids is written: the gap after the heights and the level after the
  // velocities keep what they held.
  for (uint8_t b : Ripple(rec).unused2116) ASSERT_EQ(b, 0x5C);
  EXPECT_EQ(Ripple(rec).level, level.base());
  // A surface whose only neighbour with a record is on the row-31 side.
  const int32_t under = Surface(), lone = Surface(int16_t(bare), int16_t(bare), int16_t(bare), int16_t(under));
  Own(4, under, 0);
  for (int32_t col = 0; col < 32; ++col) Ripple(Record(4)).heights[0][col] = 400;
  Own(1, lone, 0);
  Fill(Record(1), 1, 55);
  Call<guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>, void(uint32_t, uint32_t)>(kBlendAt, LinksOf(lone), level.base());
  EXPECT_EQ(H(Record(1), 31, 5), 400);  // 1.25 x 400 over 1.25
  // Nine cells from row 31 the weight is 0.125, giving 50; one row further in it has reached 0.
  EXPECT_EQ(H(Record(1), 22, 5), 50);   // 0.125 x 400 over a weight raised to 1
  EXPECT_EQ(H(Record(1), 21, 5), 0);
  EXPECT_EQ(H(Record(1), 31, 0), 400);  // no left neighbour with a record to share the corner
  EXPECT_EQ(H(Record(1), 5, 5), 0);
}

TEST_F(RipplesTest, DisturbancePushesACircleOfCellsAndCountsTheSurfacesListed) {
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B4948, 30.0f);
  PlantF32(0x1B59B0, 0.25f);
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B4994, 1.0f);
  PlantF32(0x1B4B28, 8.0f);
  PlantF32(0x1B4A0C, 0.25f);
  PlantF32(0x1B4E0C, 0.5f);
  const int32_t s = Surface(), bare = Surface();
  Pool(2);
  Own(0, s, 0);
  MeshRecord& m = Mesh(level.MeshAddress(s));
  // The size 128 over 32 cells gives cells of 4 units, and the stored position counts quarter
  // units: 40 x 0.25 = 10 and 16 x 0.25 = 4.
  m.minX = 2.0f, m.maxX = 128.0f, m.x = 40, m.y = 16;  // 32 cells of 4 units from world (10, 4)
  const uint32_t list = Alloc(12);
  memory::Store32(list, level.MeshAddress(s));
  memory::Store32(list + 4, level.MeshAddress(bare));
  std::vector<float> box;
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, uint32_t, int32_t)>(
      kRippleTestWalkAt, [&](uint32_t lv, float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out,
                             int32_t capacity) {
        EXPECT_EQ(lv, level.base());
        EXPECT_EQ(capacity, 16);
        box = {x0, y0, z0, x1, y1, z1};
        // Three words are copied but only two were stored; the count of 2 expected below rests on
        // the third ending the list. The second surface has no record, so it is counted without
        // being pushed.
        for (uint32_t k = 0; k < 3; ++k) memory::Store32(out + 4 * k, memory::Load32(list + 4 * k));
      });
  const uint32_t rec = Record(0);
  Ripple(rec).velocities[4][3] = 100;
  Ripple(rec).velocities[5][3] = 32600;
  Ripple(rec).velocities[4][2] = 9;
  // gx = (26 - 10) / 4 + 0.5 = 4.5, gy = (14 - 4) / 4 + 0.5 = 3; radius 4 is one cell.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, float, float, float, float, float)>(kDisturbAt, level.base(), 26.0f, 14.0f,
                                                                               5.0f, 900.0f, 4.0f)),
            2);
  // The search box reaches one radius to each side in x and y, but in z from 1 below the point to
  // 30 above it.
  EXPECT_EQ(box, (std::vector<float>{22.0f, 10.0f, 4.0f, 30.0f, 18.0f, 35.0f}));
  // Rows follow world x and columns world y, so cell (4, 3) lies half a cell from (4.5, 3).
  EXPECT_EQ(V(rec, 4, 3), 100 + 675);  // d^2 0.25: 900 - 0.25 x 900
  // 32600 + 675 is 33275, past the 16-bit range. An impulse is clamped there, whereas the wave
  // step lets its sums wrap.
  EXPECT_EQ(V(rec, 5, 3), 0x7FFF);     // held
  EXPECT_EQ(V(rec, 4, 2), 9);          // d^2 1.25: outside
  EXPECT_EQ(V(rec, 3, 3), 0);          // d^2 2.25
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(RipplesTest, FarDisturbanceFindsNothingAndChangesNothing) {
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B4948, 30.0f);
  const int32_t s = Surface();
  Mesh(level.MeshAddress(s)).minX = 0, Mesh(level.MeshAddress(s)).maxX = 100;
  Mesh(level.MeshAddress(s)).maxY = 100, Mesh(level.MeshAddress(s)).maxZ = 10;
  const uint32_t leaf = level.Reserve(4, 2);
  // The tree walk is not faked here, so it needs a real leaf: a count of 1 followed by the mesh
  // index, set as the root of the level's tree.
  memory::Store16(leaf, 1), memory::Store16(leaf + 2, uint16_t(s));
  level.header().treeRoot = leaf;
  Pool(2);
  Own(0, s, 0);
  Fill(Record(0), 0, 3);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, float, float, float, float, float)>(kDisturbAt, level.base(), 500.0f, 50.0f,
                                                                               5.0f, 900.0f, 4.0f)),
            0);
  for (int32_t r = 0; r < 32; ++r)
    for (int32_t col = 0; col < 32; ++col) ASSERT_EQ(V(Record(0), r, col), 3);
  // The same surface is found from a point inside its bounds, which shows that the 0 above came
  // from the distance and not from an unreachable leaf. Strength 0 keeps the velocities out of it.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, float, float, float, float, float)>(kDisturbAt, level.base(), 50.0f, 50.0f,
                                                                               5.0f, 0.0f, 4.0f)),
            1);
}

TEST_F(RipplesTest, LevelStartSettingsAndMarkedSurfaces) {
  PlantF32(0x1BBD74, 3.5f);
  PlantF32(0x1B49F4, 2.5f);
  PlantF32(0x1BBD78, 0.75f);
  const int32_t s = Surface();
  MeshRecord plain{};
  // As large as a links block but attached to a mesh without the ripple flag, so a fill that
  // ignored the flag would show in these bytes.
  const uint32_t other = level.Reserve(144);
  level.AddMesh(plain, other);
  memory::FillGuest(LinksOf(s) + 16, 0x11, 128);
  memory::FillGuest(other, 0x22, 144);
  CurrentLevelGeometry = level.base();
  core::NavOptions = 0x8;
  RippleAlphaVariant = 9;
  Call<Cdecl, void(uint32_t)>(kInitStateAt, 0x1234560u);
  EXPECT_EQ(RippleDropStrength.Get(), 3.5f);
  EXPECT_EQ(RippleDropRadius.Get(), 2.5f);
  EXPECT_EQ(RippleDropInterval.Get(), 4);
  EXPECT_EQ(RippleAlpha.Get(), 0x66);
  EXPECT_EQ(RippleWaveScale.Get(), 0.75f);
  EXPECT_EQ(RippleAlphaVariant.Get(), 9);
  EXPECT_EQ(RippleTextureHolder.Get(), 0x1234560u);
  EXPECT_EQ(RippleColour.Get(), 0x006D6B5Fu);
  EXPECT_EQ(memory::Load8(LinksOf(s) + 15), 0);
  EXPECT_EQ(memory::Load8(LinksOf(s) + 16), 0xFF);
  EXPECT_EQ(memory::Load8(LinksOf(s) + 143), 0xFF);
  EXPECT_EQ(memory::Load8(other + 16), 0x22);
  // Without the level flag the surface data stays.
  memory::FillGuest(LinksOf(s) + 16, 0x11, 128);
  // Every bit of the low byte except 0x8 is set, so no other option can be what triggers the fill.
  core::NavOptions = 0xF7;
  Call<Cdecl, void(uint32_t)>(kInitStateAt, 0x1234560u);
  EXPECT_EQ(memory::Load8(LinksOf(s) + 16), 0x11);
}

TEST_F(RipplesTest, SharedIndexBufferHoldsSixtyJoinedStrips) {
  PlantF32(0x1B8C98, 6000.0f);
  std::vector<float> limits;
  Fake<Cdecl, void(float)>(0x762AE, [&](float d) { limits.push_back(d); });
  uint32_t data = 0;
  Fake<Stdcall, uint32_t(uint32_t)>(0x17CC60, [&](uint32_t bytes) {
    events.push_back("index buffer " + std::to_string(bytes));
    const uint32_t header = Alloc(20);
    // Eight spare bytes of 0xEE follow the requested size, so an index written past the end is
    // caught by the last check.
    data = Alloc(bytes + 8);
    memory::FillGuest(data, 0xEE, bytes + 8);
    memory::Store32(header + 4, data);
    return header;
  });
  Call<Cdecl, void()>(kBuffersAt);
  EXPECT_EQ(limits, std::vector<float>{6000.0f});
  // Thirty rows in two halves make 60 strips of 32 indices, and 59 joins add two each: 1920 + 118
  // = 2038 indices, or 4076 bytes.
  EXPECT_EQ(events, (std::vector<std::string>{"wait 1232 4294967295", "index buffer 4076", "release mutex 1232"}));
  auto index = [&](uint32_t i) { return memory::Load16(data + 2 * i); };
  EXPECT_EQ(memory::Load32(RippleIndexBuffer + 4), data);
  // Each strip alternates between a vertex and the one below it, 31 further on. Repeating the last
  // index and the next first one yields triangles without area, so all strips can be drawn as one.
  // The halves both use column 15, which leaves no gap between them.
  const std::pair<uint32_t, uint16_t> expect[] = {
      {0, 0},      {1, 31},     {2, 1},      {3, 32},    {30, 15},  {31, 46},  // first strip: row 0, columns 0..15
      {32, 46},    {33, 31},                                                    // join: last, next strip's first
      {34, 31},    {35, 62},                                                    // row 1
      {1018, 945}, {1019, 15}, {1020, 15}, {1021, 46},                          // the right half starts at row 0
      {2036, 929}, {2037, 960}};                                                // row 29, column 30
  for (auto [i, v] : expect) EXPECT_EQ(index(i), v) << i;
  EXPECT_EQ(memory::Load16(data + 2 * 2038), 0xEEEE);
}

TEST_F(RipplesTest, CallbackRunsTheUpdateOnlyWithALevel) {
  int overlays = 0;
  // Counts how often the update gets as far as its overlay query, and answers 1 so that it stops
  // there and needs no pool.
  Fake<Cdecl, uint32_t()>(0x4617F, [&] {
    ++overlays;
    return 1u;
  });
  CurrentLevelGeometry = 0;
  Call<Cdecl, void()>(kCallbackAt);
  EXPECT_EQ(overlays, 0);
  CurrentLevelGeometry = level.base();
  Call<Cdecl, void()>(kCallbackAt);
  EXPECT_EQ(overlays, 1);
}

}  // namespace
}  // namespace scene
