#include "title/frontend/swf_command_prefix.h"

#include <string>
#include <vector>

#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;
using swf_testing::SwfFile;
using swf_testing::SwfWriter;

TEST(SwfCommandPrefix, TheTextsGiveThePrefixWhenTwoOfThemAndTwoThirdsOfAllAgree) {
  const struct {
    std::set<std::string> texts;
    const char* prefix;
    const char* leader;
    size_t agreeing;
  } cases[] = {
      {{"QRS:one", "QRS:two", "QRS_three"}, "QRS", "QRS", 3},
      // Exactly two thirds, and one text short of it.
      {{"QRS:a1", "QRS:b2", "QRS:c3", "QRS:d4", "dbg: shown", "menu shown"}, "QRS", "QRS", 4},
      {{"QRS:a1", "QRS:b2", "QRS:c3", "dbg: shown", "menu shown"}, "", "QRS", 3},
      // One text alone may be a debug print.
      {{"QRS:a1"}, "", "QRS", 1},
      // Letter case counts; any printable character but a letter or a digit separates.
      {{"QRS:a1", "qrs:b2", "qrs c3"}, "qrs", "qrs", 2},
      // No vote: without a separator, without a command after it, with a blank in the prefix.
      {{"QRSTUV", "QRS:", "QRS", "QR:x", "Q S:x", "QRS1x", "QRSax", "QRS\x01x"}, "", "", 0},
      {{"ABC:x", "ABC:y", "XYZ:x", "XYZ:y"}, "", "ABC", 2},
      {{}, "", "", 0},
  };
  for (const auto& k : cases) {
    const TracedPrefix p = PrefixOfTracedTexts(k.texts);
    SCOPED_TRACE(k.texts.empty() ? std::string("none") : *k.texts.begin());
    EXPECT_EQ(p.prefix, k.prefix);
    EXPECT_EQ(p.leader, k.leader);
    EXPECT_EQ(p.agreeing, k.agreeing);
    EXPECT_EQ(p.texts, k.texts.size());
  }
}

// Action records.
std::vector<uint8_t> TracePush(const std::string& text) {
  std::vector<uint8_t> a = {0x96, uint8_t(text.size() + 2), 0, 0};
  a.insert(a.end(), text.begin(), text.end());
  a.push_back(0);
  return a;
}
const std::vector<uint8_t> kTraceRecord = {0x26}, kGetVariableRecord = {0x1C}, kStopRecord = {0x07};
std::vector<uint8_t> TraceList(const std::vector<std::vector<uint8_t>>& actions) {
  std::vector<uint8_t> out;
  for (const auto& a : actions) out.insert(out.end(), a.begin(), a.end());
  out.push_back(0);
  return out;
}
// Records of a movie: frame actions; a button of the second form with two key conditions and
// no child record; a sprite of one frame with actions of its own.
std::vector<uint8_t> TraceButton(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
  SwfWriter w;
  w.U16(id).U8(0).U16(3).U8(0);  // flags, the offset to the conditions, no records
  w.U16(uint16_t(4 + first.size())).U16(0x0200).Raw(first);
  w.U16(0).U16(0x0400).Raw(second);
  return w.bytes();
}
std::vector<uint8_t> TraceSprite(uint16_t id, const std::vector<uint8_t>& actions) {
  SwfWriter w;
  w.U16(id).U16(1).Tag(12, actions).Tag(1, {}).Tag(0, {});
  return w.bytes();
}

class SwfCommandPrefixTest : public swf_testing::SwfTest {
 protected:
  // Opens a movie of those records (a frame's worth), by its item name.
  uint8_t OpenMovie(const std::string& name, const std::vector<uint8_t>& records, int64_t length = -1) {
    const uint32_t movie = Alloc(sizeof(SwfMovie));
    memory::FillGuest(movie, 0xEE, sizeof(SwfMovie));
    Call<Thiscall, uint32_t(uint32_t)>(kSwfMovieConstructAt, movie);
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kSwfMovieOpenAt, movie, AllocString(name),
                                                                 Image(SwfFile(records, 0x0C00, 1, length)));
  }
  // A start of the game's data whose table gives the prefix.
  static void GiveThePrefixInTheTable() {
    guest::GameDataEntry e;
    e.key = "kSwfCommandPrefix";
    e.form = guest::GameDataEntry::Form::kText;
    e.text = "TBL";
    e.file = "config/test.toml";
    guest::ResolveGameData(guest::ImageLayout{}, {e});
  }
  static std::string Prefix() { return memory::ReadGuestCString(kSwfCommandPrefix, 16); }
  static guest::ElementSource Source() {
    guest::ElementAt at;
    EXPECT_TRUE(guest::FindElement(kSwfCommandPrefix, &at));
    return at.source;
  }
  size_t LinesWith(const std::string& text) const {
    size_t n = 0;
    for (const std::string& line : LogLines()) n += line.find(text) != std::string::npos;
    return n;
  }
  static constexpr const char* kTaken = "front end: the command prefix \"";
  static constexpr const char* kDisagree = "do not agree on a command prefix";
};

// Texts pushed just before a Trace count, whether a frame's, a button condition's or a sprite's
// actions trace them; a Push with another action before the Trace, and a Push that ends one list
// before a Trace that begins the next, do not. Opened again, the same texts say nothing new.
TEST_F(SwfCommandPrefixTest, TheMoviesTracedTextsGiveThePrefixOnce) {
  ASSERT_EQ(Prefix(), "FEC");
  SwfWriter records;
  records.Tag(12, TraceList({TracePush("QRS:first"), kTraceRecord, TracePush("QRS:var"), kGetVariableRecord, kTraceRecord, kStopRecord}));
  records.Tag(34, TraceButton(5, TraceList({TracePush("QRS:second"), kTraceRecord}), TraceList({TracePush("QRS:across")})));
  records.Tag(39, TraceSprite(6, TraceList({kTraceRecord, TracePush("QRS:third"), kTraceRecord})));
  records.Tag(12, TraceList({kTraceRecord}));
  records.Tag(1, {}).Tag(0, {});
  ASSERT_EQ(OpenMovie("menu_a.swf", records.bytes()), 1);
  EXPECT_EQ(Prefix(), "QRS");
  EXPECT_EQ(memory::Load8(kSwfCommandPrefix + 3), 0);
  EXPECT_EQ(Source(), guest::ElementSource::kLocated);
  const std::string taken = "front end: the command prefix \"QRS\" is taken from the texts the movies push for "
                            "their Trace actions: 3 of the 3 begin with it and a separator";
  EXPECT_EQ(LinesWith(taken), 1u) << ::testing::PrintToString(LogLines());
  ASSERT_EQ(OpenMovie("menu_a.swf", records.bytes()), 1);
  EXPECT_EQ(LinesWith(kTaken), 1u);
  EXPECT_EQ(LinesWith(kDisagree), 0u);
}

// Texts that do not agree leave the stand-in and say so once, with what goes without the prefix;
// the movies read later count with them, and once their texts agree the prefix is taken.
TEST_F(SwfCommandPrefixTest, TextsThatDoNotAgreeLeaveTheStandInWithOneLine) {
  SwfWriter split;
  split.Tag(12, TraceList({TracePush("QRS:a"), kTraceRecord, TracePush("QRS:b"), kTraceRecord, TracePush("WXY:c"), kTraceRecord,
                        TracePush("WXY:d"), kTraceRecord}));
  split.Tag(1, {}).Tag(0, {});
  ASSERT_EQ(OpenMovie("menu_b.swf", split.bytes()), 1);
  EXPECT_EQ(Prefix(), "FEC");
  EXPECT_EQ(Source(), guest::ElementSource::kStandIn);
  const std::string line = "error: front end: the texts the movies read so far (the last menu_b.swf) push for their "
                           "Trace actions do not agree on a command prefix: 2 of the 4 begin with \"QRS\" and a "
                           "separator, and it takes two of them and two thirds of all; the command prefix stays "
                           "\"FEC\"; without it, the menus' commands are dropped: a menu's entries start nothing";
  EXPECT_EQ(LinesWith(line), 1u) << ::testing::PrintToString(LogLines());
  SwfWriter other;
  other.Tag(12, TraceList({TracePush("WXY:e"), kTraceRecord, TracePush("dbg only"), kTraceRecord}));
  other.Tag(1, {}).Tag(0, {});
  ASSERT_EQ(OpenMovie("menu_c.swf", other.bytes()), 1);
  EXPECT_EQ(LinesWith(kDisagree), 1u) << "said once";
  EXPECT_EQ(Prefix(), "FEC");
  SwfWriter agreeing;
  agreeing.Tag(12, TraceList({TracePush("WXY:f"), kTraceRecord, TracePush("WXY:g"), kTraceRecord, TracePush("WXY:h"), kTraceRecord,
                           TracePush("WXY:i"), kTraceRecord, TracePush("WXY:j"), kTraceRecord}));
  agreeing.Tag(1, {}).Tag(0, {});
  ASSERT_EQ(OpenMovie("menu_d.swf", agreeing.bytes()), 1);
  EXPECT_EQ(Prefix(), "WXY");
  EXPECT_EQ(LinesWith("front end: the command prefix \"WXY\" is taken from the texts the movies push for their Trace "
                      "actions: 8 of the 11 begin with it and a separator"),
            1u)
      << ::testing::PrintToString(LogLines());
}

// A refused movie's texts do not count; a table entry wins over the movies, without a line.
TEST_F(SwfCommandPrefixTest, ARefusedMoviesTextsDoNotCountAndTheTableWins) {
  SwfWriter overrun;  // its last record claims more bytes than the file holds
  overrun.Tag(12, TraceList({TracePush("QRS:a"), kTraceRecord, TracePush("QRS:b"), kTraceRecord, TracePush("QRS:c"), kTraceRecord}));
  overrun.Tag(9, std::vector<uint8_t>(10, 7)).Tag(0, {});
  const std::vector<uint8_t> refused = overrun.bytes();
  ASSERT_EQ(OpenMovie("dmg_menu.swf", refused, int64_t(SwfFile(refused).size()) - 4), 0);
  EXPECT_EQ(Prefix(), "FEC");
  SwfWriter fine;
  fine.Tag(12, TraceList({TracePush("WXY:a"), kTraceRecord, TracePush("WXY:b"), kTraceRecord}));
  fine.Tag(1, {}).Tag(0, {});
  ASSERT_EQ(OpenMovie("menu_e.swf", fine.bytes()), 1);
  EXPECT_EQ(Prefix(), "WXY") << "two of two, not two of five";

  GiveThePrefixInTheTable();
  ASSERT_EQ(Prefix(), "TBL");
  ASSERT_EQ(OpenMovie("menu_e.swf", fine.bytes()), 1);
  EXPECT_EQ(Prefix(), "TBL");
  EXPECT_EQ(Source(), guest::ElementSource::kTable);
  EXPECT_EQ(LinesWith("the command prefix \"WXY\" is taken"), 1u) << "only before the table's start";
  EXPECT_EQ(LinesWith(kDisagree), 0u);
}

}  // namespace
}  // namespace frontend
