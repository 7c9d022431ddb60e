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

// What a vote over some texts gives.
struct VoteCase {
  std::set<std::string> texts;
  const char* prefix;
  const char* leader;
  size_t agreeing;
  const char* second;
  size_t secondCount, deciding;
  bool byCommands;
};
void ExpectVote(const TracedPrefix& p, const VoteCase& k) {
  EXPECT_EQ(p.prefix, k.prefix);
  EXPECT_EQ(p.leader, k.leader);
  EXPECT_EQ(p.agreeing, k.agreeing);
  EXPECT_EQ(p.second, k.second);
  EXPECT_EQ(p.secondCount, k.secondCount);
  EXPECT_EQ(p.deciding, k.deciding);
  EXPECT_EQ(p.byCommands, k.byCommands);
  EXPECT_EQ(p.texts, k.texts.size());
}

// Without commands the dispatcher answers among them, the texts that could be commands give the
// prefix when two of them and two thirds of them agree; texts that could not be commands do not
// count.
TEST(SwfCommandPrefix, TheTextsGiveThePrefixWhenTwoOfThemAndTwoThirdsOfThoseThatCouldBeCommandsAgree) {
  const std::string longest = "QRS:" + std::string(kTracedCommandLimit - 4, 'x');
  const VoteCase cases[] = {
      {{"QRS:one", "QRS:two", "QRS_three"}, "QRS", "QRS", 3, "", 0, 3, false},
      // Exactly two thirds, and one text short of it.
      {{"QRS:a1", "QRS:b2", "QRS:c3", "QRS:d4", "dbg: one", "dbg: two"}, "QRS", "QRS", 4, "dbg", 2, 6, false},
      {{"QRS:a1", "QRS:b2", "QRS:c3", "dbg: one", "dbg: two"}, "", "QRS", 3, "dbg", 2, 5, false},
      // Plain debug prints beside the commands could not be commands and do not count against them.
      {{"QRS:a1", "QRS:b2", "QRS:c3", "QRS:d4", "QRS:e5", "main menu shown", "loading", "menu up"}, "QRS", "QRS", 5, "",
       0, 5, false},
      // One text alone may be a debug print.
      {{"QRS:a1"}, "", "QRS", 1, "", 0, 1, false},
      // Two debug prints of a command's shape give their prefix while nothing else is read.
      {{"dbg: boot a", "dbg: boot b", "starting"}, "dbg", "dbg", 2, "", 0, 2, false},
      // Letter case counts; any printable character but a letter or a digit separates.
      {{"QRS:a1", "qrs:b2", "qrs c3"}, "qrs", "qrs", 2, "QRS", 1, 3, false},
      // No vote: without a separator, without a command after it, with a blank in the prefix,
      // longer than a pop buffer holds.
      {{"QRSTUV", "QRS:", "QRS", "QR:x", "Q S:x", "QRS1x", "QRSax", "QRS\x01x", longest + "y"}, "", "", 0, "", 0, 0,
       false},
      // The longest text a pop buffer holds votes.
      {{longest, "QRS:b"}, "QRS", "QRS", 2, "", 0, 2, false},
      {{"QRS:a1", longest + "y"}, "", "QRS", 1, "", 0, 1, false},
      // Half and half.
      {{"ABC:x", "ABC:y", "XYZ:x", "XYZ:y"}, "", "ABC", 2, "XYZ", 2, 4, false},
      {{}, "", "", 0, "", 0, 0, false},
  };
  for (const VoteCase& k : cases) {
    SCOPED_TRACE(k.texts.empty() ? std::string("none") : *k.texts.begin());
    ExpectVote(PrefixOfTracedTexts(k.texts, [](const std::string&) { return false; }), k);
  }
}

// Texts whose rest is a command the dispatcher answers decide, one of them as well as many: the
// most common prefix among them is taken when no other has as many; the other texts do not count.
// Each text that could be a command is asked about once, by its rest after the separator.
TEST(SwfCommandPrefix, CommandsOfTheDiscsDispatcherDecide) {
  std::vector<std::string> asked;
  const auto isCommand = [&asked](const std::string& rest) {
    asked.push_back(rest);
    return rest == "Quest,2" || rest == "GAM_Lives" || rest == "Vault";
  };
  const struct {
    VoteCase vote;
    std::vector<std::string> asked;  // in the texts' order
  } cases[] = {
      {{{"QRS:Quest,2"}, "QRS", "QRS", 1, "", 0, 1, true}, {"Quest,2"}},
      // Debug prints of a command's shape, more of them than commands.
      {{{"dbg: boot a", "dbg: boot b", "dbg: boot c", "QRS:Quest,2"}, "QRS", "QRS", 1, "", 0, 1, true},
       {"Quest,2", " boot a", " boot b", " boot c"}},
      {{{"QRS:Quest,2", "QRS|GAM_Lives", "WXY:Vault", "QRS:other"}, "QRS", "QRS", 2, "WXY", 1, 3, true},
       {"Quest,2", "other", "GAM_Lives", "Vault"}},
      {{{"QRS:Quest,2", "WXY:Vault"}, "", "QRS", 1, "WXY", 1, 2, true}, {"Quest,2", "Vault"}},
      // A text that could not be a command is not asked about.
      {{{"QRSQuest,2", "dbg: boot a"}, "", "dbg", 1, "", 0, 1, false}, {" boot a"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(*k.vote.texts.begin());
    asked.clear();
    ExpectVote(PrefixOfTracedTexts(k.vote.texts, isCommand), k.vote);
    EXPECT_EQ(asked, k.asked);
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
  // A movie whose frame actions push each text and trace it, then stop.
  uint8_t OpenTracing(const std::string& name, const std::vector<std::string>& texts) {
    std::vector<std::vector<uint8_t>> actions;
    for (const std::string& text : texts) {
      actions.push_back(TracePush(text));
      actions.push_back(kTraceRecord);
    }
    actions.push_back(kStopRecord);
    SwfWriter records;
    records.Tag(12, TraceList(actions)).Tag(1, {}).Tag(0, {});
    return OpenMovie(name, records.bytes());
  }
  // The disc's names of two of the dispatcher's routines: a routing prefix and a name of its
  // routine, and a letter-routed name.
  static void GiveCommandNames() {
    swf_testing::StartWithTableTexts({{"kFrontEndCommandPrefixes[0]", "GAM"}, {"kGameStateCommandNames[1]", "Lives"},
                    {"kGameActionCommandNames[2]", "Quest"}});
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
  void ExpectOneLine(const std::string& text) const {
    EXPECT_EQ(LinesWith(text), 1u) << text << "\n" << ::testing::PrintToString(LogLines());
  }
  // The line of a prefix taken, up to what it counts: by commands, or provisionally by texts none of
  // which is one.
  static std::string Taken(const std::string& prefix, const std::string& counted) {
    return "front end: the command prefix \"" + prefix + "\" is taken from the texts the movies push for their Trace "
           "actions: " + counted;
  }
  static std::string Provisional(const std::string& prefix, const std::string& counted) {
    return "front end: the command prefix \"" + prefix + "\" is taken provisionally from the texts the movies push for "
           "their Trace actions: " + counted;
  }
  static constexpr const char* kUntilCommands =
      "; none of them is a command the dispatcher answers, and commands read later decide\n";
  static constexpr const char* kTaken = "front end: the command prefix \"";
  static constexpr const char* kDisagree = "do not agree on a command prefix";
  static constexpr const char* kWithout = "; without it, the menus' commands are dropped: a menu's entries start nothing";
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
  ExpectOneLine(Provisional("QRS", "3 of the 3 that could be commands begin with it and a separator") + kUntilCommands);
  ASSERT_EQ(OpenMovie("menu_a.swf", records.bytes()), 1);
  EXPECT_EQ(LinesWith(kTaken), 1u);
  EXPECT_EQ(LinesWith(kDisagree), 0u);
}

// Texts that do not agree leave the stand-in and say so once, naming the two leaders, with what
// goes without the prefix; the movies read later count with them, and once their texts agree the
// prefix is taken.
TEST_F(SwfCommandPrefixTest, TextsThatDoNotAgreeLeaveTheStandInWithOneLine) {
  ASSERT_EQ(OpenTracing("menu_b.swf", {"QRS:a", "QRS:b", "WXY:c", "WXY:d", "menu shown"}), 1);
  EXPECT_EQ(Prefix(), "FEC");
  EXPECT_EQ(Source(), guest::ElementSource::kStandIn);
  const std::string line = "error: front end: the texts the movies read so far (the last menu_b.swf) push for their "
                           "Trace actions do not agree on a command prefix: of the 4 that could be commands, 2 begin "
                           "with \"QRS\" and a separator and as many with \"WXY\", and it takes two of them and two "
                           "thirds of all; the command prefix stays \"FEC\"" + std::string(kWithout);
  ExpectOneLine(line);
  ASSERT_EQ(OpenTracing("menu_c.swf", {"WXY:e", "dbg only"}), 1);
  EXPECT_EQ(LinesWith(kDisagree), 1u) << "said once";
  EXPECT_EQ(Prefix(), "FEC");
  ASSERT_EQ(OpenTracing("menu_d.swf", {"WXY:f", "WXY:g", "WXY:h", "WXY:i", "WXY:j"}), 1);
  EXPECT_EQ(Prefix(), "WXY");
  ExpectOneLine(Provisional("WXY", "8 of the 11 that could be commands begin with it and a separator") + kUntilCommands);
}

// Two debug prints of a command's shape in the first movie give their prefix provisionally; the
// menu's texts read later take its place with one line, and a later disagreement gives the
// stand-in back with one line, none of them being commands. Once the texts agree again the prefix
// is taken again.
TEST_F(SwfCommandPrefixTest, ALaterMajorityReplacesAChoiceAndADisagreementWithdrawsIt) {
  ASSERT_EQ(OpenTracing("boot.swf", {"dbg: boot a", "dbg: boot b"}), 1);
  EXPECT_EQ(Prefix(), "dbg");
  ASSERT_EQ(OpenTracing("menu.swf", {"QRS:a", "QRS:b", "QRS:c", "QRS:d", "QRS:e"}), 1);
  EXPECT_EQ(Prefix(), "QRS");
  EXPECT_EQ(Source(), guest::ElementSource::kLocated);
  ExpectOneLine(Provisional("QRS", "5 of the 7 that could be commands begin with it and a separator; it replaces "
                            "\"dbg\", which the texts read before gave") + kUntilCommands);
  EXPECT_EQ(LinesWith(kTaken), 2u);

  ASSERT_EQ(OpenTracing("other.swf", {"WXY:a", "WXY:b", "WXY:c", "WXY:d", "WXY:e"}), 1);
  EXPECT_EQ(Prefix(), "FEC");
  EXPECT_EQ(Source(), guest::ElementSource::kStandIn);
  EXPECT_EQ(memory::Load8(kSwfCommandPrefix + 3), 0);
  const std::string withdrawn = "error: front end: the command prefix \"QRS\" is withdrawn: the texts the movies read so "
                                "far (the last other.swf) push for their Trace actions no longer agree on it: of the 12 "
                                "that could be commands, 5 begin with \"QRS\" and a separator and as many with \"WXY\", "
                                "and it takes two of them and two thirds of all; the command prefix is \"FEC\" again" +
                                std::string(kWithout);
  ExpectOneLine(withdrawn);
  ASSERT_EQ(OpenTracing("more.swf", {"WXY:f"}), 1);
  EXPECT_EQ(LinesWith(kDisagree), 0u) << "the withdrawal said it";
  EXPECT_EQ(LinesWith("is withdrawn"), 1u);
  ASSERT_EQ(OpenTracing("last.swf", {"WXY:g", "WXY:h", "WXY:i", "WXY:j", "WXY:k", "WXY:l", "WXY:m", "WXY:n", "WXY:o"}), 1);
  EXPECT_EQ(Prefix(), "WXY");
  ExpectOneLine(Provisional("WXY", "15 of the 22 that could be commands begin with it and a separator") + kUntilCommands);
  EXPECT_EQ(LinesWith("; it replaces"), 1u) << "nothing to replace the second time";
}

// Where the disc gives the dispatcher's names, its commands decide, one as well as many: the debug
// prints read before them give their prefix provisionally until the first command is read. Once
// commands have decided, a later movie's commands under another prefix, as many or more, neither
// withdraw the prefix nor replace it: each movie's are named in one line (the new ones, the first
// three quoted) and dropped; its texts under the prefix and those that are not commands say nothing.
TEST_F(SwfCommandPrefixTest, TheDiscsCommandsDecideAndLaterCommandsUnderAnotherPrefixAreDropped) {
  GiveCommandNames();
  ASSERT_EQ(OpenTracing("boot.swf", {"dbg: boot a", "dbg: boot b"}), 1);
  EXPECT_EQ(Prefix(), "dbg");
  ASSERT_EQ(OpenTracing("menu.swf", {"QRS:Quest,0,1", "dbg: menu a", "dbg: menu b"}), 1);
  EXPECT_EQ(Prefix(), "QRS");
  ExpectOneLine(Taken("QRS", "1 of the 1 that are commands the dispatcher answers begin with it and a separator; it "
                      "replaces \"dbg\", which the texts read before gave\n"));
  // A routing prefix's command, and texts whose names the disc does not give (nor the stand-in's).
  ASSERT_EQ(OpenTracing("list.swf", {"WXY:GAM_Lives", "WXY:Other", "WXY:OPT_Lives"}), 1);
  EXPECT_EQ(Prefix(), "QRS");
  EXPECT_EQ(Source(), guest::ElementSource::kLocated);
  ExpectOneLine("error: front end: the movie list.swf traces 1 command the dispatcher answers under another prefix "
                "than \"QRS\", which the commands read before gave (\"WXY:GAM_Lives\"): it is discarded, and the "
                "command prefix stays \"QRS\"\n");
  // More commands under other prefixes than the prefix has; one named before is not named again.
  ASSERT_EQ(OpenTracing("more.swf", {"WXY:Quest,2", "ABC:GAM_Lives", "WXY:GAM_Lives", "QRS:GAM_Lives", "ABC:Vault",
                                     "WXY:Quest", "ABC:Quest", "dbg: more"}),
            1);
  EXPECT_EQ(Prefix(), "QRS");
  ExpectOneLine("error: front end: the movie more.swf traces 4 commands the dispatcher answers under another prefix "
                "than \"QRS\", which the commands read before gave (\"ABC:GAM_Lives\", \"ABC:Quest\", \"WXY:Quest\", "
                "...): they are discarded, and the command prefix stays \"QRS\"\n");
  ASSERT_EQ(OpenTracing("list.swf", {"WXY:GAM_Lives", "WXY:Other", "WXY:OPT_Lives"}), 1);
  ASSERT_EQ(OpenTracing("tail.swf", {"QRS:Quest,3", "dbg: tail a", "dbg: tail b", "dbg: tail c"}), 1);
  EXPECT_EQ(Prefix(), "QRS");
  EXPECT_EQ(LinesWith("under another prefix"), 2u);
  EXPECT_EQ(LinesWith(kTaken), 2u);
  EXPECT_EQ(LinesWith("is withdrawn"), 0u);
  EXPECT_EQ(LinesWith(kDisagree), 0u);
}

// The runtime's own commands, which its replacement of the dispatcher answers, are commands too.
TEST_F(SwfCommandPrefixTest, TheRuntimesOwnCommandsDecideToo) {
  ASSERT_EQ(OpenTracing("boot.swf", {"dbg: boot a", "dbg: boot b", "dbg: boot c"}), 1);
  ASSERT_EQ(OpenTracing("options.swf", {"QRS:PC_VIDEO_INIT", "QRS:CMD_PC_LANG_KEEP", "WXY:PC_", "WXY:CMD_PC"}), 1);
  EXPECT_EQ(Prefix(), "QRS");
  ExpectOneLine(Taken("QRS", "2 of the 2 that are commands the dispatcher answers begin with it and a separator; it "
                      "replaces \"dbg\", which the texts read before gave\n"));
}

// A refused movie's texts do not count; a table entry wins over the movies, without a line, and a
// disagreement leaves the table's value in place.
TEST_F(SwfCommandPrefixTest, ARefusedMoviesTextsDoNotCountAndTheTableWins) {
  SwfWriter overrun;  // its last record claims more bytes than the file holds
  overrun.Tag(12, TraceList({TracePush("QRS:a"), kTraceRecord, TracePush("QRS:b"), kTraceRecord, TracePush("QRS:c"), kTraceRecord}));
  overrun.Tag(9, std::vector<uint8_t>(10, 7)).Tag(0, {});
  const std::vector<uint8_t> refused = overrun.bytes();
  ASSERT_EQ(OpenMovie("dmg_menu.swf", refused, int64_t(SwfFile(refused).size()) - 4), 0);
  EXPECT_EQ(Prefix(), "FEC");
  ASSERT_EQ(OpenTracing("menu_e.swf", {"WXY:a", "WXY:b"}), 1);
  EXPECT_EQ(Prefix(), "WXY") << "two of two, not two of five";

  swf_testing::StartWithTableTexts({{"kSwfCommandPrefix", "TBL"}});
  ASSERT_EQ(Prefix(), "TBL");
  ASSERT_EQ(OpenTracing("menu_e.swf", {"WXY:a", "WXY:b"}), 1);
  EXPECT_EQ(Prefix(), "TBL");
  EXPECT_EQ(Source(), guest::ElementSource::kTable);
  ASSERT_EQ(OpenTracing("menu_f.swf", {"QRS:a", "QRS:b"}), 1);
  EXPECT_EQ(Prefix(), "TBL");
  EXPECT_EQ(Source(), guest::ElementSource::kTable);
  EXPECT_EQ(LinesWith("the command prefix \"WXY\" is taken"), 1u) << "only before the table's start";
  EXPECT_EQ(LinesWith(kDisagree), 0u);
  EXPECT_EQ(LinesWith("is withdrawn"), 0u);
}

// A front end whose menu is up while no movie has pushed a text for a Trace says so once; one that
// has, or whose prefix the table gives, says nothing.
TEST_F(SwfCommandPrefixTest, AMenuUpWithoutTracedTextsIsNamedOnce) {
  const std::string line = "error: front end: the menu is up, and no movie read so far pushes a text for a Trace "
                           "action: the command prefix stays \"FEC\"" + std::string(kWithout);
  ASSERT_EQ(OpenTracing("quiet.swf", {}), 1);
  NoteMenuShown();
  NoteMenuShown();
  ExpectOneLine(line);
  EXPECT_EQ(LinesWith("error: front end:"), 1u);

  swf_testing::StartWithTableTexts({});  // a new start
  ASSERT_EQ(OpenTracing("menu.swf", {"menu up"}), 1);
  NoteMenuShown();
  EXPECT_EQ(LinesWith(line), 1u) << "a traced text was read";
  swf_testing::StartWithTableTexts({{"kSwfCommandPrefix", "TBL"}});
  NoteMenuShown();
  EXPECT_EQ(LinesWith("the menu is up"), 1u) << "the table gives it";
}

}  // namespace
}  // namespace frontend
