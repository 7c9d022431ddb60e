// The names a synthetic disc draws: new to one another and to the program's stand-ins, each within
// the rules the title has for it, the same for the same seed.
#include "program/disc_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "host/runtime/globals.h"
#include "program/guest_build.h"

namespace {

std::string LowerCase(std::string s) {
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::set<std::string> StandInTexts() {
  std::set<std::string> out;
  for (const guest::DataDeclaration& d : guest::DataDeclarations()) {
    if (d.kind != guest::DataKind::kImage || !guest::IsUnlocatedData(d.address) || d.type != guest::ValueType::kText) continue;
    const size_t stride = d.stride ? d.stride : d.size;
    for (size_t at = 0; at < d.initial.size(); at += stride) {
      std::string text;
      for (size_t i = at; i < at + stride && i < d.initial.size() && d.initial[i]; ++i) text.push_back(char(d.initial[i]));
      if (!text.empty()) out.insert(LowerCase(text));
    }
  }
  return out;
}

// A name that fits a pack entry's 16 bytes: letters of either case (the title lowers them as it
// loads the pack), digits and dots.
bool PackName(const std::string& s) {
  if (s.empty() || s.size() > 15) return false;
  for (char ch : s)
    if (!(std::isalpha(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)) || ch == '.')) return false;
  return true;
}
bool HasUpperCase(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char ch) { return std::isupper(static_cast<unsigned char>(ch)) != 0; });
}

int Conversions(const std::string& format, char kind) {
  int n = 0;
  for (size_t i = 0; i + 1 < format.size(); ++i)
    if (format[i] == '%') n += format[++i] == kind ? 1 : 100;  // any other conversion spoils it
  return n;
}

disc::DiscNames Drawn(uint64_t seed) {
  disc::NameDraw draw(seed);
  return disc::DrawNames(draw);
}

class DiscNamesOfSeeds : public ::testing::TestWithParam<uint64_t> {};

TEST_P(DiscNamesOfSeeds, AreNewToEachOtherAndToTheProgramsStandIns) {
  const disc::DiscNames n = Drawn(GetParam());
  const std::set<std::string> standIns = StandInTexts();
  ASSERT_GT(standIns.size(), 1000u);
  std::set<std::string> seen;
  for (const std::string& name : n.All()) {
    EXPECT_TRUE(seen.insert(LowerCase(name)).second) << name << " is drawn twice";
    EXPECT_EQ(standIns.count(LowerCase(name)), 0u) << name << " is a text the program stands in with";
  }
  EXPECT_GT(seen.size(), 250u);
}

TEST_P(DiscNamesOfSeeds, KeepToTheTitlesRules) {
  const disc::DiscNames n = Drawn(GetParam());
  // Twelve extensions of three letters, all different; the samples' ending is the sound kind's.
  std::set<std::string> extensions(n.kindExtensions.begin(), n.kindExtensions.end());
  EXPECT_EQ(extensions.size(), 12u);
  for (const std::string& e : n.kindExtensions) EXPECT_EQ(e.size(), 3u) << e;
  EXPECT_EQ(n.sampleExtension, "." + n.Extension(5));
  EXPECT_EQ(n.sampleExtension.size(), 4u);
  auto kindOf = [&](const std::string& item) {
    const size_t dot = item.rfind('.');
    for (int k = 0; k < 12; ++k)
      if (dot != std::string::npos && item.substr(dot + 1) == n.Extension(k)) return k;
    return -1;
  };
  for (const std::string& f : n.fontItems) EXPECT_EQ(kindOf(f), 3) << f;
  for (const std::string* t : {&n.logoItem, &n.systemTexture, &n.renderTexture, &n.backgroundTexture, &n.loadLogoItem})
    EXPECT_EQ(kindOf(*t), 2) << *t;
  for (const std::string& t : n.hudMainItems) EXPECT_EQ(kindOf(t), 2) << t;
  for (const std::string* m : {&n.enterMovie, &n.screenMovie, &n.mainMenuMovie, &n.otherMenuMovie, &n.heroMovie})
    EXPECT_EQ(kindOf(*m), 10) << *m;
  EXPECT_EQ(kindOf(n.menuSound), 5);
  EXPECT_EQ(kindOf(n.menuTextFile), 9);
  EXPECT_EQ(kindOf(n.frontEndScene), 4);
  EXPECT_EQ(kindOf(n.gameScene), 4);
  for (const std::string& m : n.heroModels) EXPECT_EQ(kindOf(m), 1) << m;
  EXPECT_EQ(n.menuSound.find(n.sampleLoopMarker), std::string::npos) << "the start-up sound would loop";
  // The selection sound is a clip of the animation kind; its sample a one-shot sample.
  EXPECT_EQ(kindOf(n.selectSound), 0);
  EXPECT_LE(n.selectSound.size(), 31u) << "it fits its room in the image";
  EXPECT_EQ(kindOf(n.selectSample), 5);
  EXPECT_EQ(n.selectSample.find(n.sampleLoopMarker), std::string::npos) << "the selection sound would loop";
  // No item loses part of its name to the pack fix-up's prefix or markers.
  for (const std::string& p : n.packNamePrefixes)
    for (const std::string& name : n.All())
      if (&p != &name && name != p) EXPECT_NE(name.rfind(p, 0), 0u) << name << " begins with " << p;
  // Packs fit a pack entry; levels their 9-byte records (8 bytes for those at a fixed address);
  // a level's packs, made by the formats, fit a pack entry too.
  for (const std::string* p : {&n.fontPack, &n.bootPack, &n.commonPack, &n.soundsPack, &n.hudPack, &n.panelPack,
                               &n.systemPack, &n.startupPack, &n.openPack, &n.renderPack, &n.defaultLevelPack,
                               &n.shadowPack, &n.loadLogoPack, &n.heroesPack, &n.titleLevelPack, &n.hudMainPack,
                               &n.hudTwoPack, &n.hudElementsPack})
    EXPECT_TRUE(PackName(*p)) << *p;
  for (const std::string& m : n.heroModels) EXPECT_TRUE(PackName(m) && !HasUpperCase(m)) << m;
  for (const std::string* level : {&n.frontEndLevel, &n.idleLevel, &n.gameLevel}) EXPECT_LE(level->size(), 8u) << *level;
  EXPECT_LE(n.frontEndLevel.size(), 7u);
  EXPECT_LE(n.requestedLevel.size(), 7u);
  for (const std::string* format : {&n.archiveFormat, &n.levelPackFormat, &n.directoryFormat, &n.scriptPackFormat,
                                    &n.backgroundPackFormat}) {
    EXPECT_EQ(Conversions(*format, 's'), 1) << *format;
    char pack[64];
    std::snprintf(pack, sizeof pack, format->c_str(), "abcdefgh");
    EXPECT_TRUE(PackName(pack)) << pack;
  }
  EXPECT_LE(n.archiveFormat.size(), 7u) << "8 bytes in the image";
  for (const std::string& l : n.fixedLevelNames) {
    ASSERT_EQ(l.size(), 7u) << l;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(l[6])) && l[6] != '0') << "a prefix of 6, then the level: " << l;
  }
  EXPECT_EQ(n.fixedLevelNames[0].substr(0, 6), n.fixedLevelNames[1].substr(0, 6));
  EXPECT_NE(n.fixedLevelNames[0], n.fixedLevelNames[1]);
  char background[64];
  std::snprintf(background, sizeof background, n.backgroundPackFormat.c_str(), "abcdefgh");
  EXPECT_LE(std::string(background).size(), 12u) << "the loading screen's own background would be passed over";
  EXPECT_EQ(Conversions(n.tipKeyFormat, 'd'), 1) << n.tipKeyFormat;
  EXPECT_EQ(Conversions(n.moviePathFormat, 's'), 3) << n.moviePathFormat;
  EXPECT_EQ(n.moviePathFormat.rfind("%s", 0), 0u) << "a movie's path begins with its folder";
  EXPECT_EQ(n.pathFormatDisc, "d:\\" + n.packFolder + "\\%s");
  // Commands: a 3-character trace prefix; routing prefixes of 3, 3, 5 and 7 characters; each
  // letter-routed name begins with a letter of its routine's range and with no prefix (nor with
  // the program's own "PC_" or "CMD_"); the players' set-up is the game-action routine's.
  EXPECT_EQ(n.commandPrefix.size(), 3u);
  const size_t lengths[4] = {3, 3, 5, 7};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(n.routingPrefixes[i].size(), lengths[i]);
  const char ranges[4][2] = {{'\0', 'G'}, {'H', 'N'}, {'O', 'U'}, {'V', '\x7F'}};
  const size_t counts[8] = {12, 11, 9, 4, 35, 14, 34, 3};
  for (size_t f = 0; f < 8; ++f) {
    ASSERT_EQ(n.commandNames[f].size(), counts[f]);
    std::set<std::string> family(n.commandNames[f].begin(), n.commandNames[f].end());
    EXPECT_EQ(family.size(), counts[f]);
    if (f < 4) continue;
    for (const std::string& name : n.commandNames[f]) {
      EXPECT_GE(name[0], ranges[f - 4][0]) << name;
      EXPECT_LE(name[0], ranges[f - 4][1]) << name;
      for (const std::string& p : n.routingPrefixes) EXPECT_NE(name.compare(0, p.size(), p), 0) << name;
      EXPECT_NE(name.rfind("PC_", 0), 0u);
      EXPECT_NE(name.rfind("CMD_", 0), 0u);
    }
  }
  EXPECT_EQ(n.setupPlayers(), n.commandNames[6][disc::DiscNames::kSetupPlayersCommand]);
}

// The lengths that only some draws reach, over many seeds: the packs a level's name makes with
// its formats, the level's own background pack, the archive's format in its 8 bytes.
TEST(DiscNames, FormattedPackNamesFitOverManySeeds) {
  size_t longest = 0;
  for (uint64_t seed = 1000; seed < 1300; ++seed) {
    const disc::DiscNames n = Drawn(seed);
    for (const std::string* level : {&n.frontEndLevel, &n.gameLevel}) {
      for (const std::string* format : {&n.archiveFormat, &n.levelPackFormat, &n.directoryFormat, &n.scriptPackFormat,
                                        &n.backgroundPackFormat}) {
        char pack[64];
        std::snprintf(pack, sizeof pack, format->c_str(), level->c_str());
        EXPECT_TRUE(PackName(pack)) << pack << " (seed " << seed << ")";
        longest = std::max(longest, std::string(pack).size());
      }
      char background[64];
      std::snprintf(background, sizeof background, n.backgroundPackFormat.c_str(), level->c_str());
      EXPECT_LE(std::string(background).size(), 12u) << background << " (seed " << seed << ")";
    }
    EXPECT_LE(n.archiveFormat.size(), 7u) << n.archiveFormat;
  }
  EXPECT_GE(longest, 14u) << "the draws come near the longest pack name";
}

// Pack names take upper-case letters on some discs, and lower-case ones on others.
TEST(DiscNames, PackNamesComeInBothCases) {
  size_t upper = 0, lower = 0;
  for (uint64_t seed = 0; seed < 20; ++seed) {
    const disc::DiscNames n = Drawn(seed);
    for (const std::string* p : {&n.fontPack, &n.commonPack, &n.heroesPack, &n.startupPack, &n.openPack})
      (HasUpperCase(*p) ? upper : lower) += 1;
  }
  EXPECT_GT(upper, 10u);
  EXPECT_GT(lower, 0u);
}

TEST(DiscNames, AreTheSameForTheSameSeedAndOthersForAnother) {
  EXPECT_EQ(Drawn(7).All(), Drawn(7).All());
  const std::vector<std::string> a = Drawn(7).All(), b = Drawn(8).All();
  size_t same = 0;
  for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
  EXPECT_LT(same, a.size() / 20) << "two seeds draw mostly the same names";
}

TEST(DiscNames, FormatsKeepTheirConversionsInOrder) {
  disc::NameDraw draw(3);
  for (int i = 0; i < 50; ++i) {
    const std::string f = draw.Format("%s%d%s", 12);
    EXPECT_LE(f.size(), 12u);
    const size_t s1 = f.find("%s"), d = f.find("%d"), s2 = f.rfind("%s");
    EXPECT_TRUE(s1 < d && d < s2) << f;
    EXPECT_NE(f.rfind("%s", 0), 0u) << "a drawn format has text before its first conversion: " << f;
    const std::string g = draw.Format("%s%s", 8, false);
    EXPECT_EQ(g.rfind("%s", 0), 0u) << g;
  }
}

// The line a run prints names the variables that write the same disc again, at every build; no two
// builds share a name.
TEST(DiscChoice, EachBuildsLineNamesTheVariablesThatWriteItAgain) {
  std::set<std::string> names;
  for (const disc::GuestBuild& build : disc::kGuestBuilds) {
    const std::string line = disc::DescribeChoice({125, build});
    SCOPED_TRACE(line);
    EXPECT_TRUE(names.insert(disc::BuildName(build)).second) << "two builds named " << disc::BuildName(build);
    EXPECT_NE(line.find("compiled by " + disc::BuildName(build) + " (HVN_DISC_SEED=125 "), std::string::npos);
    auto value = [&](const std::string& variable) {
      const size_t at = line.find(variable + "=");
      return at == std::string::npos ? std::string() : line.substr(at + variable.size() + 1, line.find(' ', at) - at - variable.size() - 1);
    };
    disc::GuestBuild again{disc::GuestCompiler::kGcc, '1', disc::GuestProcessor::kPentium3, true};
    ASSERT_TRUE(disc::ParseBuild(value("HVN_DISC_COMPILER"), value("HVN_DISC_LEVEL"), value("HVN_DISC_TARGET"), &again));
    EXPECT_EQ(again, build);
  }
  EXPECT_EQ(disc::DescribeChoice({7, {disc::GuestCompiler::kGcc, '2', disc::GuestProcessor::kI686, true}}),
            "synthetic disc: seed 7, its code compiled by gcc -O2 frame pointer (HVN_DISC_SEED=7 HVN_DISC_COMPILER=gcc "
            "HVN_DISC_LEVEL=2 HVN_DISC_TARGET=i686-frame-pointer runs the tests on it again)");
}

// The environment's choice of a build: the four variables name one, unset ones their defaults; a
// value that names none ends the run with one line that says what may be chosen.
TEST(DiscChoice, TheEnvironmentChoosesABuildAndABadValueGetsItsOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the choice is made once in a process: a fresh one each
  auto choose = [](const char* compiler, const char* level, const char* target) {
    setenv("HVN_DISC_SEED", "125", 1);
    for (const auto& [name, value] : {std::pair{"HVN_DISC_COMPILER", compiler}, {"HVN_DISC_LEVEL", level},
                                      {"HVN_DISC_TARGET", target}})
      value ? setenv(name, value, 1) : unsetenv(name);
    return disc::DiscChoiceFromEnvironment();
  };
  struct Good {
    const char *compiler, *level, *target;
    disc::GuestBuild build;
  };
  for (const Good& g : {Good{"clang", "s", "pentium3", {disc::GuestCompiler::kClang, 's', disc::GuestProcessor::kPentium3}},
                        Good{"gcc", "2", "i686-frame-pointer", {disc::GuestCompiler::kGcc, '2', disc::GuestProcessor::kI686, true}},
                        Good{"gcc", "3", nullptr, {disc::GuestCompiler::kGcc, '3'}},
                        Good{nullptr, nullptr, "pentium3", {disc::GuestCompiler::kClang, '2', disc::GuestProcessor::kPentium3}}}) {
    SCOPED_TRACE(disc::BuildName(g.build));
    EXPECT_EXIT(std::exit(choose(g.compiler, g.level, g.target).build == g.build ? 7 : 1), ::testing::ExitedWithCode(7), "");
  }
  struct Bad {
    const char *compiler, *level, *target, *line;
  };
  for (const Bad& b :
       {Bad{"clang", "2", "arm", "synthetic disc: HVN_DISC_TARGET=\"arm\" is not one of i686, pentium3 or i686-frame-pointer"},
        Bad{"gcc", "1", "pentium3",
            "synthetic disc: HVN_DISC_LEVEL=\"1\" is not a level of gcc at pentium3 \\(gcc builds 1, 2, s or 3 at i686; 2 "
            "at pentium3; 2 at i686-frame-pointer\\)"},
        Bad{nullptr, "3", "i686-frame-pointer",
            "synthetic disc: HVN_DISC_LEVEL=\"3\" is not a level of clang at i686-frame-pointer \\(clang builds 1, 2, s "
            "or 3 at i686; 2 or s at pentium3; 2 at i686-frame-pointer\\)"},
        Bad{"msvc", "2", nullptr, "synthetic disc: HVN_DISC_COMPILER=\"msvc\" is not clang or gcc"}}) {
    SCOPED_TRACE(b.line);
    EXPECT_EXIT(choose(b.compiler, b.level, b.target), ::testing::ExitedWithCode(2), b.line);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DiscNamesOfSeeds, ::testing::Values(0, 1, 121, 122, 987654321));

}  // namespace
