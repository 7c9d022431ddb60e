#include "title/scene/nav_path_search.h"

#include <functional>
#include <utility>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"

namespace scene {
namespace {

using guest::Cdecl;

constexpr uint32_t kNavGoalAt = dispatch::TitleEntry(17, 0xFB0);
constexpr float kNavCell = 2.5f;

class NavPathSearchTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3E48, kNavCell);
    NavSearchEnabled = 1;
    Fake<Cdecl, uint32_t(float, float)>(kNavGoalAt, [this](float x, float y) {
      asked.push_back({x, y});
      return accept(int32_t(x / kNavCell) - firstColumn, int32_t(y / kNavCell) - firstRow) ? 1u : 0u;
    });
  }

  // A grid of `columns` x `rows` cells whose words are the given direction bits.
  void Grid(int32_t columns, int32_t rows, const std::vector<uint32_t>& words) {
    level = Alloc(64);
    memory::FillGuest(level, 0x6B, 64);
    cells = Alloc(4 * uint32_t(words.size()));
    for (size_t i = 0; i < words.size(); ++i) memory::Store32(cells + 4 * uint32_t(i), words[i]);
    LevelNavGrid(level) = {firstColumn, firstRow, columns, rows, cells};
    out = Alloc(8 * 16);
    memory::FillGuest(out, 0x5A, 8 * 16);
  }
  // The caller's set-up: the start marked, bucket 0 = [start].
  void Start(int32_t cell, int32_t steps = 0) {
    memory::Store32(cells + 4 * uint32_t(cell), Word(cell) | (kNavStartMark << kNavArrivalShift));
    for (int32_t b = 0; b < kNavBuckets; ++b) memory::Store32(NavCountAt(b), b == 0 ? 1 : 0);
    memory::Store32(NavQueueAt(0, 0), uint32_t(cell));
    NavSearchBucket = 0;
    NavSearchSteps = steps;
  }
  uint32_t Find(int32_t capacity) {
    c.eax = level;
    const uint32_t r = Call<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
        kFindNavPathAt, level, kNavGoalAt, out, capacity);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  uint32_t Word(int32_t cell) const { return memory::Load32(cells + 4 * uint32_t(cell)); }
  std::vector<std::pair<int32_t, int32_t>> Path() const {
    std::vector<std::pair<int32_t, int32_t>> p;
    for (uint32_t i = 0; i < 16; ++i) {
      const int32_t x = int32_t(memory::Load32(out + 8 * i)), y = int32_t(memory::Load32(out + 8 * i + 4));
      p.push_back({x, y});
      if (x == -1 && y == -1) break;
    }
    return p;
  }
  // The waypoint of a cell.
  std::pair<int32_t, int32_t> At(int32_t column, int32_t row) const {
    return {(column + firstColumn) * 24, (row + firstRow) * 24};
  }

  int32_t firstColumn = 3, firstRow = -2;
  uint32_t level = 0, cells = 0, out = 0;
  std::function<bool(int32_t, int32_t)> accept = [](int32_t, int32_t) { return false; };
  std::vector<std::pair<float, float>> asked;
};

constexpr uint32_t kRight = 1u << 3, kLeft = 1u << 7, kDown = 1u << 5;
const std::pair<int32_t, int32_t> kEnd = {-1, -1};

TEST_F(NavPathSearchTest, DisabledSearchAnswersZeroAndLeavesTheOutput) {
  Grid(2, 1, {kRight, kLeft});
  Start(0);
  NavSearchEnabled = 0;
  EXPECT_EQ(Find(4), 0u);
  EXPECT_EQ(memory::Load32(out), 0x5A5A5A5Au);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(NavSearchSteps, 0);
}

TEST_F(NavPathSearchTest, AStraightCorridorTakesTwoBucketsPerCell) {
  Grid(6, 1, {kRight, kRight, kRight, kRight, kRight, 0});
  Start(0);
  accept = [](int32_t column, int32_t) { return column == 5; };
  EXPECT_EQ(Find(8), 1u);
  // Cells 1..5 reached at buckets 0, 3, 5, 7, 9: the goal in bucket 9, the tenth expanded.
  EXPECT_EQ(NavSearchSteps, 10);
  EXPECT_EQ(NavSearchBucket, 10);
  ASSERT_EQ(asked.size(), 5u);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(asked[i].first, float(i + 1 + firstColumn) * kNavCell);
    EXPECT_EQ(asked[i].second, float(firstRow) * kNavCell);
  }
  EXPECT_EQ(Path(), (std::vector<std::pair<int32_t, int32_t>>{At(0, 0), At(1, 0), At(2, 0), At(3, 0), At(4, 0),
                                                             At(5, 0), kEnd}));
  // Every reached cell keeps the arrival code of a step to the right.
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(Word(i) >> 8, 4u) << i;
}

TEST_F(NavPathSearchTest, AnyMarkAboveEightIsTheStartAndNeverGoesStraightOn) {
  // Marks 10 and 12 read as the odd directions 9 and 11, whose bits the mark itself sets.
  for (uint32_t mark : {9u, 10u, 12u, 15u}) {
    SCOPED_TRACE(mark);
    Grid(4, 1, {kRight, kRight, kRight, 0});
    Start(0);
    memory::Store32(cells, kRight | (mark << kNavArrivalShift));
    asked.clear();
    accept = [](int32_t column, int32_t) { return column == 3; };
    EXPECT_EQ(Find(8), 1u);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(Path(), (std::vector<std::pair<int32_t, int32_t>>{At(0, 0), At(1, 0), At(2, 0), At(3, 0), kEnd}));
  }
}

TEST_F(NavPathSearchTest, ATurnCostsThree) {
  // (0,0) -> (1,0) -> (2,0), then down to (2,1) and (2,2).
  Grid(3, 3, {kRight, kRight, kDown, 0, 0, kDown, 0, 0, 0});
  Start(0);
  accept = [](int32_t column, int32_t row) { return column == 2 && row == 2; };
  EXPECT_EQ(Find(8), 1u);
  // (1,0) at bucket 0 into 3; (2,0) at 3 into 5; the turn at 5 into 8; (2,2) reached at 8.
  EXPECT_EQ(NavSearchSteps, 9);
  EXPECT_EQ(Path(), (std::vector<std::pair<int32_t, int32_t>>{At(0, 0), At(1, 0), At(2, 0), At(2, 1), At(2, 2), kEnd}));
  EXPECT_EQ(Word(5) >> 8, 6u);  // arrived by direction 5
}

TEST_F(NavPathSearchTest, TheLastCellAcceptedInABucketIsTheGoal) {
  const uint32_t both = kLeft | kRight;
  Grid(5, 1, {0, both, both, both, 0});
  Start(2);
  accept = [](int32_t column, int32_t) { return column == 0 || column == 4; };
  EXPECT_EQ(Find(8), 1u);
  // Cells 3 and 1 share a bucket: its straight pass stops at cell 4, then the all-directions
  // pass reaches cell 0 from cell 1, the later goal.
  EXPECT_EQ(Path(), (std::vector<std::pair<int32_t, int32_t>>{At(2, 0), At(1, 0), At(0, 0), kEnd}));
  EXPECT_EQ(Word(4) >> 8, 4u);  // cell 4 stays reached
  // The start's own position is never offered.
  for (const auto& a : asked) EXPECT_NE(a.first, float(2 + firstColumn) * kNavCell);
}

TEST_F(NavPathSearchTest, CapacityCutsThePathAtItsStart) {
  Grid(6, 1, {kRight, kRight, kRight, kRight, kRight, 0});
  accept = [](int32_t column, int32_t) { return column == 5; };
  Start(0);
  EXPECT_EQ(Find(3), 1u);
  EXPECT_EQ(Path(), (std::vector<std::pair<int32_t, int32_t>>{At(0, 0), At(1, 0), kEnd}));
  EXPECT_EQ(memory::Load32(out + 24), 0x5A5A5A5Au);

  Grid(6, 1, {kRight, kRight, kRight, kRight, kRight, 0});
  Start(0);
  EXPECT_EQ(Find(1), 1u);
  EXPECT_EQ(Path(), (std::vector<std::pair<int32_t, int32_t>>{kEnd}));
  EXPECT_EQ(memory::Load32(out + 8), 0x5A5A5A5Au);

  Grid(6, 1, {kRight, kRight, kRight, kRight, kRight, 0});
  Start(0);
  EXPECT_EQ(Find(0), 1u);  // a buffer of no pairs is not written
  EXPECT_EQ(memory::Load32(out), 0x5A5A5A5Au);
}

TEST_F(NavPathSearchTest, ADryFrontierEndsAfterFiveEmptyBuckets) {
  Grid(2, 1, {0, 0});
  Start(0);
  EXPECT_EQ(Find(4), 0u);
  EXPECT_EQ(Path(), (std::vector<std::pair<int32_t, int32_t>>{kEnd}));
  EXPECT_EQ(NavSearchSteps, 6);  // the start's bucket, then five empty ones
  EXPECT_EQ(NavSearchBucket, 5);

  Grid(2, 1, {0, 0});
  Start(0);
  EXPECT_EQ(Find(0), 0u);
  EXPECT_EQ(memory::Load32(out), 0x5A5A5A5Au);
}

TEST_F(NavPathSearchTest, TheBucketBudgetDropsCellsFromThe81st) {
  Grid(3, 1, {kRight, kRight, 0});
  accept = [](int32_t, int32_t) { return true; };
  Start(0, 80);
  EXPECT_EQ(Find(4), 0u);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Word(1), kRight);  // never reached

  Grid(3, 1, {kRight, kRight, 0});
  Start(0, 79);
  EXPECT_EQ(Find(4), 1u);  // the 80th bucket still expands
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(NavPathSearchTest, AFullBucketStillMarksTheCell) {
  Grid(3, 1, {kRight, kRight, 0});
  Start(0);
  memory::Store32(NavCountAt(3), uint32_t(kNavBucketCells));
  memory::Store32(NavQueueAt(3, 0), 0xBAD);
  accept = [](int32_t, int32_t) { return false; };
  Find(4);
  EXPECT_EQ(Word(1), kRight | (4u << 8));  // marked, arrived by direction 3
  EXPECT_EQ(asked.size(), 1u);             // offered once, never expanded
}

}  // namespace
}  // namespace scene
