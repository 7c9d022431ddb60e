/*
 * Calls the arena grid's guest entries on a constructed grid and checks which bursts, sounds and
 * pushes come out. Fakes replace the random draw, the allocator, the burst constructor, the sounds
 * and the interval clock; bursts keeps the constructor's arguments and calls keeps log lines. Most
 * tests go through At, which sets the game tick and runs one Update. The grid acts on exact ticks,
 * so the cycle tests step one tick at a time.
 */
#include <string>
#include <vector>

#include "title/characters/npc_type07.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using namespace characters_testing;

// Holds the constructor's arguments in their order: the burst's point, then its four parameters.
struct Burst {
  float x, y, z, a, b, cc, d;
};

class ArenaGridTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    grid = AllocFilled(sizeof(ArenaGrid));
    Call<Thiscall, uint32_t(uint32_t)>(kArenaGridConstructAt, grid);
    // Update returns at once unless running is set, and a variant other than -1 keeps the first
    // query from drawing one.
    G().running = 1;
    G().variant = 4;
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] { return random; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, kGridCellBurstSize);
      return AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
        kGridCellBurstConstructAt, [this](uint32_t o, float x, float y, float z, float a, float b, float cc, float d) {
          bursts.push_back({x, y, z, a, b, cc, d});
          return o;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this](uint32_t bank, uint32_t name, uint32_t e, float v) {
      Log("sound " + memory::ReadGuestCString(bank, 16) + " " + memory::ReadGuestCString(name, 16) + " " + Hex(e) +
          " " + std::to_string(v));
      return 1;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x6CB92, [this](uint32_t, uint32_t name, float x, float y, float z, float v) {
          Log("sound at " + memory::ReadGuestCString(name, 16) + " " + std::to_string(x) + " " + std::to_string(y) +
              " " + std::to_string(z) + " " + std::to_string(v));
          return 1;
        });
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float interval) {
      EXPECT_EQ(interval, 1.0f);
      return clock;
    });
    // Answers 1 for both slots, so whether a push happens depends on the hero's word, state and
    // distance.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) {
      EXPECT_TRUE(p == 0 || p == 1) << p;
      return 1u;
    });
    // No hero in either slot by default, so pattern bursts push nobody unless a test fills in
    // these records, which lie 184 bytes apart.
    for (uint32_t i = 0; i < 2; ++i) memory::Store32(0x44A88C + 184 * i, 0);
  }
  ArenaGrid& G() { return memory::Ref<ArenaGrid>(grid); }
  void At(int32_t tick, int32_t mode) {
    state::GameTick = tick;
    Call<Thiscall, void(uint32_t, int32_t)>(kArenaGridUpdateAt, grid, mode);
  }
  // (row, column) of each burst, from its point.
  std::vector<std::pair<int, int>> Cells() const {
    std::vector<std::pair<int, int>> out;
    // Inverts the cell-to-point step: x = -4 gives (-4 + 28) / 8 = row 3, and y = -16 gives (-16 +
    // 40) / 8 = column 3.
    for (const auto& b : bursts) out.push_back({int((b.x + 28.0f) / 8.0f), int((b.y + 40.0f) / 8.0f)});
    return out;
  }
  // Counts the log lines that begin with the prefix; searching from position 0 rejects matches
  // further in.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : calls) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  uint32_t grid = 0;
  uint32_t random = 6;
  // False makes Update skip the minion search, whose routine this fixture does not fake; a test
  // that sets it true installs that fake first.
  bool clock = false;
  std::vector<Burst> bursts;
};

TEST_F(ArenaGridTest, ThePatternBurstsItsEightCells120TicksIntoEach480) {
  G().stampTick = 1000;
  // Two full cycles from the stamp, so the bursts fall on ticks 1120 and 1600, eight cells each.
  for (int32_t t = 1000; t < 1000 + 2 * 480; ++t) {
    const size_t before = bursts.size();
    At(t, 1);
    if (bursts.size() != before) EXPECT_EQ((t - 1000) % 480, 120) << t;
  }
  ASSERT_EQ(bursts.size(), 16u);
  bursts.resize(8);
  EXPECT_EQ(Cells(), (std::vector<std::pair<int, int>>{{3, 3}, {3, 4}, {3, 6}, {3, 7}, {6, 3}, {6, 4}, {6, 6}, {6, 7}}));
  EXPECT_EQ(bursts[0].x, -4.0f);  // 3 x 8 - 28
  EXPECT_EQ(bursts[0].y, -16.0f);  // 3 x 8 - 40
  EXPECT_EQ(bursts[0].z, 0.5f);
  EXPECT_EQ(bursts[0].a, 1.0f);
  EXPECT_EQ(bursts[0].b, 2.0f);
  EXPECT_EQ(bursts[0].cc, 1.5f);
  EXPECT_EQ(bursts[0].d, 2.0f);
  // One of each sound per pattern over two patterns; a sound per cell would count 16.
  EXPECT_EQ(Count("sound npc07_grid grid_burst 0 1.000000"), 2);
  EXPECT_EQ(Count("sound npc07_grid grid_crack 0 1.000000"), 2);
  EXPECT_EQ(G().parity, 0);  // flipped at each cycle start: twice
}

TEST_F(ArenaGridTest, ASweepRunsOneColumnEvery45TicksAroundItsGap) {
  // An odd draw, taken at tick 0 for cell (0, 0), replaces the fixture's variant 4 with 5.
  random = 7;
  for (int32_t t = 0; t < 720; ++t) {
    const size_t before = bursts.size();
    At(t, 3);
    if (bursts.size() != before) EXPECT_EQ(t % 45, 0) << t;
    if (t == 135) {
      std::vector<std::pair<int, int>> cells = Cells();
      // Drops the bursts of earlier columns, leaving those made on tick 135 alone.
      cells.erase(cells.begin(), cells.begin() + int(before));
      // Column 3 without the gap rows of variant 5 (drawn at tick 0 from an odd draw).
      EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {6, 3}, {7, 3}}));
    }
    if (t == 450) EXPECT_EQ(bursts.size(), before + 1);  // column 10: only row 3 exists outside the gap
    // Column 10 is the last, so the rest of the 720-tick cycle stays quiet.
    if (t > 450) EXPECT_EQ(bursts.size(), before);
  }
  EXPECT_EQ(G().variant, 5);
  EXPECT_EQ(bursts[0].a, 0.0f);
  EXPECT_EQ(bursts[0].b, 3.0f);
  EXPECT_EQ(bursts[0].cc, 0.75f);
  EXPECT_EQ(bursts[0].d, 3.0f);
  // The sound's y is the column's own: 3 x 8 - 40 = -16 here and 10 x 8 - 40 = 40 below, while x
  // stays fixed at 0.
  EXPECT_EQ(Count("sound at grid_burst 0.000000 -16.000000 0.500000 1.000000"), 1);  // column 3
  EXPECT_EQ(Count("sound at grid_crack 0.000000 40.000000 0.500000 1.000000"), 1);   // column 10
}

TEST_F(ArenaGridTest, CellQueriesByMode) {
  state::GameTick = 90;  // cycle tick 90: column 2
  G().variant = 4;
  auto active = [&](int32_t row, int32_t column, int32_t mode) {
    return Call<Thiscall, bool(uint32_t, int32_t, int32_t, int32_t)>(kArenaGridIsCellActiveAt, grid, row, column, mode);
  };
  EXPECT_TRUE(active(2, 2, 2));
  EXPECT_FALSE(active(3, 2, 2));  // the gap, variant 4: rows 3 and 4
  EXPECT_FALSE(active(4, 2, 4));
  EXPECT_TRUE(active(5, 2, 4));
  EXPECT_FALSE(active(0, 2, 2));  // no cell there
  EXPECT_FALSE(active(2, 3, 2));  // another column
  // Mode 1 ignores the tick: the cell answers true at tick 90, since choosing the moment is left
  // to Update.
  EXPECT_TRUE(active(3, 3, 1));
  EXPECT_FALSE(active(2, 3, 1));
  EXPECT_FALSE(active(0, 0, 1));
  // Cell (3, 3) is one that mode 1 accepts, so a false here comes from the mode.
  for (int32_t mode : {0, 5, -1}) EXPECT_FALSE(active(3, 3, mode)) << mode;
  G().variant = 5;
  EXPECT_TRUE(active(3, 2, 3));
  EXPECT_FALSE(active(4, 2, 3));
  EXPECT_FALSE(active(5, 2, 3));
  // An unchosen variant is drawn at the first query.
  G().variant = -1;
  random = 7;
  // The answer is ignored. Mode 0 activates no cell, yet the variant is still drawn, because the
  // draw comes first.
  active(7, 7, 0);
  EXPECT_EQ(G().variant, 5);
}

TEST_F(ArenaGridTest, HeroesNearABurstAreShovedStrictlyInsideTheRadius) {
  const uint32_t session = MakeObject({});
  // The offset is read while the call runs, since it lives in a guest stack frame that the caller
  // releases afterwards.
  SetSlot(session, 12, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this](uint32_t, uint32_t d, float s) {
    const math::Vec3f& v = memory::Ref<math::Vec3f>(d);
    Log("push " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " + std::to_string(s));
  }));
  uint32_t heroes[2];
  for (uint32_t i = 0; i < 2; ++i) {
    heroes[i] = MakeObject({}, 200);
    // Each slot record has the hero's word first and the session's word 4 bytes later.
    memory::Store32(0x44A88C + 184 * i, heroes[i]);
    memory::Store32(0x44A890 + 184 * i, session);
  }
  // Cell (3, 3) is at (-4, -16, 0.5); the radius is 4.
  Game(heroes[0]).position = {-4.0f, -12.0f, 2.5f};   // exactly at the radius
  // The offset from the burst is (1, 2, 2), and 1 + 4 = 5 is below 16. The other hero gives
  // exactly 16, so a single push is expected.
  Game(heroes[1]).position = {-3.0f, -14.0f, 2.5f};   // inside
  Call<Thiscall, void(uint32_t, int32_t)>(kArenaGridBurstPatternAt, grid, 1);
  EXPECT_EQ(Count("push "), 1);
  EXPECT_TRUE(Count("push 1.000000 2.000000 2.000000 5.000000") == 1);
  // A defeated hero is left alone.
  calls.clear();
  // The position is the one that was pushed above, so the missing push is due to the state bit.
  Game(heroes[1]).stateMaskLow = 0x800000;
  Call<Thiscall, void(uint32_t, int32_t)>(kArenaGridBurstPatternAt, grid, 1);
  EXPECT_EQ(Count("push "), 0);
}

TEST_F(ArenaGridTest, LivingMinionsPauseTheGridAndTheirEndRestartsIt) {
  int32_t found = 2;  // which name finds a minion (3 = none)
  std::vector<std::string> asked;
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x5B9FC, [&](uint32_t name, uint32_t out, int32_t capacity) {
    EXPECT_EQ(capacity, 32);
    const std::string n = memory::ReadGuestCString(name, 16);
    asked.push_back(n);
    // The letter is built from found when the fake runs: 2 matches the name ending in c, while 3
    // would need d, which is not asked for.
    memory::Store32(out, n == "npc07_minion_" + std::string(1, char('a' + found)) ? 0x4444u : 0u);
  });
  clock = true;
  G().stampTick = 0;
  // Tick 120 would be a pattern tick, so the empty burst list shows that the search pauses the
  // grid within the same Update.
  At(120, 1);
  EXPECT_EQ(asked, (std::vector<std::string>{"npc07_minion_a", "npc07_minion_b", "npc07_minion_c"}));
  EXPECT_EQ(G().minionsPresent, 1);
  EXPECT_TRUE(bursts.empty());
  clock = false;
  // 600 is again a pattern tick, 480 + 120. No search runs, so the remembered flag alone holds the
  // grid back.
  At(600, 1);
  EXPECT_TRUE(bursts.empty());
  found = 3;
  clock = true;
  At(700, 1);
  EXPECT_EQ(G().minionsPresent, 0);
  EXPECT_EQ(G().stampTick, 700);
  clock = false;
  // 120 ticks after the new stamp of 700. Counted from the old stamp, 820 would be 340 into a
  // cycle and burst nothing.
  At(820, 1);
  EXPECT_EQ(bursts.size(), 8u);
  // Not running: nothing at all.
  G().running = 0;
  clock = true;
  asked.clear();
  // 1300 - 700 = 600 is a pattern tick and the clock is due, so the cleared running flag is what
  // keeps both search and bursts away.
  At(1300, 1);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(bursts.size(), 8u);
}

}  // namespace
}  // namespace characters
