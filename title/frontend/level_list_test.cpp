/*
 * Checks the level list through its guest entry points, with the movie's own routines replaced by
 * fakes. The fixture plants an empty list and gives each constructed movie its own timeline
 * numbers, by which tests recognise it later. The fakes record calls, opened movies and deletions,
 * and the tests compare these with the list's links and with the blocks allocated and freed. The
 * last test replaces the loader as well, to look only at the choice of list and level name.
 */
#include "title/frontend/level_list.h"

#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"
#include "title/script/entries.h"
#include "title/state/frame.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class LevelListTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    list = Alloc(4);
    PlantU32(list, 0);
    Fake<Thiscall, uint32_t(uint32_t)>(kSwfMovieConstructAt, [this](uint32_t m) {
      calls.push_back("construct");
      // The first movie gets root 0x5100 and current timeline 0x5200, the next 0x5101 and 0x5201.
      // A root thus tells in which order its movie was constructed.
      memory::Ref<SwfMovie>(m).rootTimeline = 0x5100 + movieCount;
      memory::Ref<SwfMovie>(m).currentTimeline = 0x5200 + movieCount;
      ++movieCount;
      return m;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kSwfMovieOpenAt,
                                                          [this](uint32_t m, uint32_t name, uint32_t image) {
      calls.push_back("open " + Text(name));
      opened.push_back({m, image});
      // An image address of 0 makes opening fail, which is how a test provokes that path.
      return uint8_t(image != 0);
    });
    Fake<Thiscall, void(uint32_t)>(kSwfMovieDeleteAt, [this](uint32_t m) { deleted.push_back(m); });
    // The characters of the movie just opened.
    Fake<Thiscall, void(uint32_t)>(kSwfPrepareCharactersAt, [this](uint32_t m) {
      EXPECT_TRUE(!opened.empty() && m == opened.back().first) << m;
      calls.push_back("prepare");
    });
    Fake<Thiscall, void(uint32_t)>(kSwfFinishCharactersAt, [this](uint32_t m) {
      EXPECT_TRUE(!opened.empty() && m == opened.back().first) << m;
      calls.push_back("finish");
    });
    Fake<Cdecl, uint32_t()>(0x552F1, [this] { calls.push_back("free bytes"); return 0x3000u; });
    Fake<Cdecl, uint32_t()>(0x552EC, [this] { calls.push_back("largest"); return 0x2000u; });
    Fake<Cdecl, void()>(0x55648, [this] { calls.push_back("trim"); });
  }
  uint32_t Load(const char* level, uint32_t image = 0x9100) {
    // The call record starts afresh with each load, so it describes only the latest one.
    calls.clear();
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kLoadSwfMovieAt, list, AllocString("f.swf"),
                                                                        image, AllocString(level));
  }
  // The levels' numbers head to tail, checking the back links on the way.
  std::vector<int32_t> Numbers() {
    // The expected back link starts at 0, because the head has no predecessor, and then follows
    // the walk record by record.
    std::vector<int32_t> n;
    uint32_t prev = 0;
    for (uint32_t l = memory::Load32(list); l != 0; l = memory::Ref<SwfLevel>(l).next) {
      EXPECT_EQ(memory::Ref<SwfLevel>(l).prev, prev);
      n.push_back(memory::Ref<SwfLevel>(l).number);
      prev = l;
    }
    return n;
  }
  uint32_t LevelAt(int i) {
    // Steps forward i times with no check for the end, so i must be below the number of levels.
    uint32_t l = memory::Load32(list);
    while (i-- > 0) l = memory::Ref<SwfLevel>(l).next;
    return l;
  }

  uint32_t list = 0;
  uint32_t movieCount = 0;
  std::vector<std::string> calls;
  std::vector<std::pair<uint32_t, uint32_t>> opened;
  std::vector<uint32_t> deleted;
};

TEST_F(LevelListTest, LoadKeepsLevelsInNumberOrderAndEqualNumbersInLoadingOrder) {
  EXPECT_EQ(Load("_level2"), 8u);
  // The heap queries frame the load, and the trim comes after the record is linked but before the
  // second pair of queries.
  EXPECT_EQ(calls, (std::vector<std::string>{"free bytes", "largest", "construct", "open f.swf", "prepare", "finish",
                                             "trim", "free bytes", "largest"}));
  // The movie block of 1164 bytes is requested before the 80 byte record.
  EXPECT_EQ(allocatedA, (std::vector<uint32_t>{1164, 80}));
  EXPECT_EQ(FrontEndLoaded, 1);
  EXPECT_EQ(Load("_level0"), 8u);
  EXPECT_EQ(Load("_level1"), 8u);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Load("_level1"), 8u);  // a level number above 0 is replaced
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 2}));
  // The replacement was the fourth movie constructed, after levels 2, 0 and the first 1, hence
  // 0x5103.
  EXPECT_EQ(memory::Ref<SwfMovie>(memory::Ref<SwfLevel>(LevelAt(1)).movie).rootTimeline, 0x5103u);
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_EQ(Load("_level0"), 8u);  // level 0 gets a second level after the first
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 0, 1, 2}));
  // The fifth movie stands at position 1, behind the level 0 loaded earlier.
  EXPECT_EQ(memory::Ref<SwfMovie>(memory::Ref<SwfLevel>(LevelAt(1)).movie).rootTimeline, 0x5104u);
  EXPECT_EQ(std::string(memory::Ref<SwfLevel>(LevelAt(0)).levelName), "_level0");
  EXPECT_EQ(std::string(memory::Ref<SwfLevel>(LevelAt(0)).fileName), "f.swf");
}

TEST_F(LevelListTest, ShortLevelNamesAreLevelZeroAndLongNamesAreCut) {
  struct Case { const char* name; int32_t number; };
  // "_lev" is shorter than the prefix. "_leve7" is exactly six characters long, so its 7 counts as
  // prefix and no number follows.
  for (const Case& k : {Case{"_lev", 0}, Case{"_leve7", 0}, Case{"_level12", 12}, Case{"_levelx5", 0}}) {
    EXPECT_EQ(SwfLevelNumber(AllocString(k.name)), k.number) << k.name;
  }
  // Seven characters plus 33 make 40, of which 31 are kept. The number is still 3, as parsing
  // stops at the first q.
  const std::string long40 = "_level3" + std::string(33, 'q');
  EXPECT_EQ(Load(long40.c_str()), 8u);
  const SwfLevel& l = memory::Ref<SwfLevel>(LevelAt(0));
  EXPECT_EQ(std::string(l.levelName), long40.substr(0, 31));
  EXPECT_EQ(l.number, 3);
}

TEST_F(LevelListTest, FailuresLeaveTheListButAReplacedLevelStaysUnloaded) {
  ASSERT_EQ(Load("_level4"), 8u);
  const uint32_t first = memory::Ref<SwfLevel>(LevelAt(0)).movie;
  // Blocks freed before this point must not count towards the three expected below.
  freed.clear();
  EXPECT_EQ(Load("_level4", 0), 0u);  // a load request without an image fails at the header
  EXPECT_EQ(memory::Load32(list), 0u);
  ASSERT_EQ(deleted.size(), 2u);
  // The old movie is deleted first, which shows that the unload happens before the new movie is
  // tried.
  EXPECT_EQ(deleted[0], first);
  EXPECT_EQ(freed.size(), 3u);  // the old movie, its record, and the new movie
  EXPECT_EQ(freed[2], deleted[1]);
  // The value says which allocation is to fail: the first is for the movie, the second for the
  // level record.
  failA = 1;
  EXPECT_EQ(Load("_level5"), 0u);  // no movie block
  failA = 2;
  EXPECT_EQ(Load("_level5"), 0u);  // no level record: the movie is deleted and freed
  // The last movie deleted must also be the last block freed, so nothing is leaked when the record
  // cannot be had.
  EXPECT_EQ(deleted.back(), freed.back());
  EXPECT_EQ(memory::Load32(list), 0u);
}

TEST_F(LevelListTest, QueriesAndUnloadAnswerBothWays) {
  for (const char* n : {"_level1", "_level2", "_level3"}) ASSERT_EQ(Load(n), 8u);
  // Kept so that the head can be checked against this record once level 1 is gone.
  const uint32_t second = LevelAt(1);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(kSwfLevelListHasAt, list, 3)), 1);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(kSwfLevelListHasAt, list, 4)), 0);
  // Level 2 was the second movie constructed, which gives root 0x5101.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfLevelListRootOfAt, list, 2)), 0x5101u);
  // A number that is not listed answers 0 instead of a root.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfLevelListRootOfAt, list, 0)), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfLevelListFindByNameAt, list, AllocString("_level3"))),
            memory::Ref<SwfLevel>(LevelAt(2)).movie);
  // The lookup by name distinguishes case, so the upper case spelling finds nothing.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfLevelListFindByNameAt, list, AllocString("_LEVEL3"))),
            0u);
  Call<Thiscall, void(uint32_t, int32_t)>(kSwfLevelListUnloadAt, list, 7);  // not listed: nothing
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3}));
  Call<Thiscall, void(uint32_t, int32_t)>(kSwfLevelListUnloadAt, list, 1);  // the head
  EXPECT_EQ(memory::Load32(list), second);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{2, 3}));
  // Unloading by name goes through the number: "_level3" is turned into 3, here the tail of the
  // list.
  Call<Cdecl, void(uint32_t, uint32_t)>(kUnloadLevelByNameAt, list, AllocString("_level3"));
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{2}));
  freed.clear();
  Call<Thiscall, void(uint32_t, int32_t)>(kSwfLevelListUnloadAt, list, 2);  // the only level
  EXPECT_EQ(memory::Load32(list), 0u);
  // The movie's block is freed before the record that points to it.
  EXPECT_EQ(freed, (std::vector<uint32_t>{deleted.back(), second}));
}

TEST_F(LevelListTest, WalksReachEveryLevelWithItsTimelines) {
  for (const char* n : {"_level1", "_level2"}) ASSERT_EQ(Load(n), 8u);
  // Gives the walks one level without a current timeline beside one that has it.
  memory::Ref<SwfMovie>(memory::Ref<SwfLevel>(LevelAt(0)).movie).currentTimeline = 0;
  std::vector<std::pair<std::string, uint32_t>> seen;
  // Makes a fake that logs its label together with the object it was called on, so one sequence
  // shows the order across different routines.
  auto record = [&](const char* what) {
    return [&seen, what](uint32_t self) { seen.push_back({what, self}); };
  };
  Fake<Thiscall, void(uint32_t)>(kSwfReleaseSpriteCharactersAt, record("release"));
  Fake<Thiscall, void(uint32_t)>(kSwfInstanceDestroyAt, record("destroy"));
  Fake<Thiscall, void(uint32_t)>(kSwfClearNamedChildrenAt, record("children"));
  Fake<Thiscall, void(uint32_t)>(kSwfTimelineResetAt, record("reset"));
  Fake<Thiscall, void(uint32_t)>(kSwfCreateTextFieldsAt, record("fields"));
  // The frame and flag are put into the label, so the comparison also covers the arguments passed
  // through.
  Fake<Thiscall, void(uint32_t, uint16_t, int32_t)>(kSwfJumpToFrameAt, [&](uint32_t self, uint16_t f, int32_t flag) {
    seen.push_back({"jump " + std::to_string(f) + "," + std::to_string(flag), self});
  });
  // Addresses are taken now because the records are freed by DeleteAll further down.
  const uint32_t m0 = memory::Ref<SwfLevel>(LevelAt(0)).movie, m1 = memory::Ref<SwfLevel>(LevelAt(1)).movie;

  Call<Thiscall, void(uint32_t)>(kSwfLevelListResetAllAt, list);  // the first level has no current timeline
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>{{"reset", 0x5201}}));
  seen.clear();
  // Set to 1 beforehand so that the check proves StartAll clears it.
  FrontEndIdleFlag = 1;
  Call<Thiscall, void(uint32_t, uint16_t, int32_t)>(kSwfLevelListStartAllAt, list, 6, 1);
  EXPECT_EQ(FrontEndIdleFlag, 0);
  // Each level gets its text fields and its jump before the next level is touched, and both act on
  // the root timeline.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>{
                      {"fields", 0x5100}, {"jump 6,1", 0x5100}, {"fields", 0x5101}, {"jump 6,1", 0x5101}}));
  seen.clear();
  deleted.clear();
  freed.clear();
  const uint32_t r0 = LevelAt(0), r1 = LevelAt(1);
  Call<Thiscall, void(uint32_t)>(kSwfLevelListDeleteAllAt, list);
  // Unlike the reset, the destroy call is made for the first level too, with 0 as its timeline.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>{{"release", m0}, {"destroy", 0}, {"children", 0x5100},
                                                                 {"release", m1}, {"destroy", 0x5201},
                                                                 {"children", 0x5101}}));
  EXPECT_EQ(deleted, (std::vector<uint32_t>{m0, m1}));
  // Movie and record are freed in turn, level by level from the head.
  EXPECT_EQ(freed, (std::vector<uint32_t>{m0, r0, m1, r1}));
  EXPECT_EQ(memory::Load32(list), 0u);
}

TEST_F(LevelListTest, OpenFrontEndMovieChoosesTheListByName) {
  const uint32_t screen = Alloc(4), enter = Alloc(4), open = Alloc(4);
  const uint32_t heroA = AllocString("_level7"), heroB = AllocString("_level8");
  // The table holds pointers to the level names, so the second entry lies 4 bytes after the first.
  PlantU32(kFrontEndLevelNames, heroA);
  PlantU32(kFrontEndLevelNames + 4, heroB);
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t, std::string>> loads;
  std::vector<int> scale;
  // With the loader faked, only the arguments chosen by OpenFrontEndMovie are seen, and no movie
  // is built.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kLoadSwfMovieAt, [&](uint32_t l, uint32_t file, uint32_t image, uint32_t level) {
        loads.push_back({l, file, image, Text(level)});
        return 8u;
      });
  Fake<Cdecl, uint32_t()>(0x14017C, [] { return 0x7710u; });
  Fake<Cdecl, void(uint8_t)>(script::kSetScreenScaleModeAt, [&](uint8_t m) { scale.push_back(m); });
  auto open_ = [&](const char* name) {
    // Clearing first means that entry 0 belongs to the latest opening.
    loads.clear();
    const uint32_t file = AllocString(name);
    Call<Cdecl, void(uint32_t, uint32_t)>(kOpenFrontEndMovieAt, file, 0x9300);
    return file;
  };
  open_("MENU_ENTER.SWF");  // no lists yet: nothing
  EXPECT_TRUE(loads.empty());
  // The return comes before the render device is fetched, so the global keeps its 0.
  EXPECT_EQ(FrontEndRenderDevice, 0u);
  FrontEndScreenLevels = screen;
  FrontEndEnterLevels = enter;
  FrontEndOpenLevels = open;
  // Starts at 1 so that the later check for 0 shows the opening cleared it.
  FrontEndLoaded = 1;
  struct Case { const char* name; uint32_t list; };
  // Mixed spellings show that case does not matter, and both open movies share one list.
  for (const Case& k : {Case{"MENU_ENTER.SWF", enter}, Case{"menu_open_a.swf", open}, Case{"Menu_Open_B.swf", open},
                        Case{"menu_screen.swf", screen}}) {
    const uint32_t file = open_(k.name);
    ASSERT_EQ(loads.size(), 1u) << k.name;
    EXPECT_EQ(loads[0], std::make_tuple(k.list, file, 0x9300u, std::string("_level0"))) << k.name;
  }
  EXPECT_EQ(FrontEndRenderDevice, 0x7710u);
  EXPECT_EQ(FrontEndLoaded, 0);  // the fake load sets nothing
  // An unknown name passes the list check but reaches no load.
  open_("other.swf");
  EXPECT_TRUE(loads.empty());
  state::FrontEndWideScreen = 1;
  open_("menu_hero.swf");
  open_("menu_hero.swf");  // the second load goes to the other level
  // The toggle was 0 for the first opening and 1 for the second, which therefore takes the second
  // name.
  EXPECT_EQ(std::get<3>(loads.at(0)), "_level8");
  EXPECT_EQ(std::get<0>(loads.at(0)), enter);
  // Each of the two loads turns the scale mode on and off again.
  EXPECT_EQ(scale, (std::vector<int>{1, 0, 1, 0}));
  state::FrontEndWideScreen = 0;
  scale.clear();
  open_("menu_hero.swf");
  // Two flips brought the toggle back to 0, so the third opening takes the first name again.
  EXPECT_EQ(std::get<3>(loads.at(0)), "_level7");
  EXPECT_TRUE(scale.empty());
  // Three openings leave it at 1: 0 to 1, back to 0, then to 1.
  EXPECT_EQ(FrontEndLevelToggle, 1);
}

}  // namespace
}  // namespace frontend
