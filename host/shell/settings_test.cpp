/*
 * Tests how the settings record is loaded, saved and turned into an output size, using real files
 * in a scratch folder. The record and the title profile's key list are shared by the whole
 * process, so the fixture puts known values in both before a test and restores them afterwards.
 * Log lines serve as evidence too: the tests check what the player is told as well as what the
 * record holds.
 */
#include "host/shell/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/shell/test_files.h"
#include "host/shell/title_profile.h"
#include "host/testing/guest_test.h"

namespace {

class SettingsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Copied before the resets below, since TearDown puts these copies back for whatever test runs
    // next in the process.
    saved_ = settings::Get();
    savedKeys_ = shell::Profile().settingsKeys;
    settings::Get() = UserSettings{};
    // The title's keys are known to the parser and printer through the profile, so the tests
    // declare the two they use instead of relying on a particular title.
    shell::Profile().settingsKeys = {{"language", &UserSettings::language},
                                     {"button_layout", &UserSettings::button_layout}};
  }
  void TearDown() override {
    settings::Get() = saved_;
    shell::Profile().settingsKeys = savedKeys_;
    GuestTest::TearDown();
  }
  shell_test::ScratchFolder folder;

 private:
  UserSettings saved_;
  std::vector<shell::SettingsKey> savedKeys_;
};

TEST_F(SettingsTest, DefaultsAreTheDocumentedOnes) {
  UserSettings s;
  EXPECT_EQ(s.display_mode, UserSettings::kBorderless);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, 0);
  EXPECT_EQ(s.render_percent, 100);
  EXPECT_EQ(s.fps_cap, 60);
  EXPECT_TRUE(s.vsync);
  EXPECT_EQ(s.anisotropic_filtering, 0);
  EXPECT_EQ(s.join_ip, "");
}

// A missing file is reported by the return value and a log line, and the record stays at the
// defaults SetUp gave it.
TEST_F(SettingsTest, MissingFileKeepsDefaultsAndSaysSo) {
  EXPECT_FALSE(settings::Load(folder.path() / "settings.toml"));
  EXPECT_EQ(settings::Get().fps_cap, 60);
  EXPECT_TRUE(LogContains("settings.toml not found; using the defaults"));
}

TEST_F(SettingsTest, GoodFileSetsEveryKey) {
  // Each value differs from its default, so a key that was skipped would show up in the checks.
  auto file = folder.Write("settings.toml",
                           "display_mode = \"windowed\"\nwidth = 1920\nheight = 1080\n"
                           "render_percent = 150\nfps_cap = 0\nvsync = false\n"
                           "anisotropic_filtering = 8\njoin_ip = \"127.0.0.1\"\n"
                           "language = 5\nbutton_layout = 4\n");
  ASSERT_TRUE(settings::Load(file));
  const UserSettings& s = settings::Get();
  // The file holds the mode as a word, the record as a number.
  EXPECT_EQ(s.display_mode, UserSettings::kWindowed);
  EXPECT_EQ(s.width, 1920);
  EXPECT_EQ(s.height, 1080);
  EXPECT_EQ(s.render_percent, 150);
  EXPECT_EQ(s.fps_cap, 0);
  EXPECT_FALSE(s.vsync);
  EXPECT_EQ(s.anisotropic_filtering, 8);
  EXPECT_EQ(s.join_ip, "127.0.0.1");
  EXPECT_EQ(s.language, 5);
  EXPECT_EQ(s.button_layout, 4);
}

TEST_F(SettingsTest, BadFileKeepsDefaultsLogsWhyAndIsNotOverwritten) {
  // The first line is good and the second is not. The mode staying borderless shows that nothing
  // is taken from a file that fails to parse, not even the lines before the error.
  const std::string broken = "display_mode = \"windowed\"\nwidth = = 3\n";
  auto file = folder.Write("settings.toml", broken);
  EXPECT_FALSE(settings::Load(file));
  EXPECT_EQ(settings::Get().display_mode, UserSettings::kBorderless);
  EXPECT_EQ(settings::Get().width, 0);
  auto lines = LogLines();
  // Exactly one line: the player gets a single message, with the position of the mistake in it.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], testing::HasSubstr("error: settings: settings.toml is not valid ("));
  EXPECT_THAT(lines[0], testing::HasSubstr("line 2"));
  // Loading must leave the player's file as it is, so that the mistake can still be corrected by
  // hand.
  EXPECT_EQ(folder.Read("settings.toml"), broken);
}

// Unlike a syntax error, a bad value costs only its own key. The case with both width and language
// holds two oversized numbers and looks for the message of the second, so the first must not end
// the reading.
TEST_F(SettingsTest, BadValuesKeepTheirDefaultEach) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"display_mode = \"huge\"", "display_mode is not \"fullscreen\""},
      {"display_mode = 7", "display_mode is not"},
      {"width = -5", "width is -5, outside 0..16384; keeping 0"},
      {"fps_cap = \"sixty\"", "fps_cap is not a whole number; keeping 60"},
      {"render_percent = 0", "render_percent is 0, outside"},
      {"vsync = 1", "vsync is not true or false; keeping true"},
      {"join_ip = 5", "join_ip is not a string"},
      {"save_signature_key = \"0b0\"", "save_signature_key is not a key in hex"},
      {"save_signature_key = \"zz\"", "save_signature_key is not a key in hex"},
      {"language = 1.5", "language is not a whole number; keeping 0"},
      {"language = 6", "language is 6, outside 0..5; keeping 0"},
      {"language = -1", "language is -1, outside 0..5; keeping 0"},
      {"button_layout = 6", "button_layout is 6, outside 0..5; keeping 0"},
      {"button_layout = 2147483647", "button_layout is 2147483647, outside 0..5; keeping 0"},
      // Numbers too large for the file's 64 bits spoil only their own key.
      {"width = 99999999999999999999", "width is a number too large to read, outside 0..16384; keeping 0"},
      {"fps_cap = -99999999999999999999 # comment", "fps_cap is a number too large to read, outside 0..1000; keeping 60"},
      {"render_percent=0x1FFFFFFFFFFFFFFFFF", "render_percent is a number too large to read, outside 1..400; keeping 100"},
      {"button_layout = 9223372036854775808", "button_layout is a number too large to read, outside 0..5; keeping 0"},
      {"width = 99999999999999999999\nlanguage = 7_777_777_777_777_777_777_777",
       "language is a number too large to read, outside 0..5; keeping 0"},
      {"display_mode = 99999999999999999999", "display_mode is not"},
      {"vsync = 99999999999999999999", "vsync is not true or false; keeping true"},
      {"join_ip = 99999999999999999999", "join_ip is not a string"},
  };
  for (const Case& k : cases) {
    // Load starts from the current record, so without this reset the height of 600 from one case
    // would carry over into the next.
    settings::Get() = UserSettings{};
    auto file = folder.Write("settings.toml", std::string(k.text) + "\nheight = 600\n");
    // Still true, because the file as a whole was read.
    EXPECT_TRUE(settings::Load(file)) << k.text;
    EXPECT_TRUE(LogContains(k.logged)) << k.text;
    UserSettings expected;
    expected.height = 600;  // the good key of the same file still counts
    // Comparing the printed forms covers every key at once, so a bad value that leaked into
    // another key would be noticed.
    EXPECT_EQ(settings::Print(settings::Get()), settings::Print(expected)) << k.text;
  }
}

TEST_F(SettingsTest, SaveWritesEveryKeyAndReadsBackTheSame) {
  auto file = folder.path() / "settings.toml";
  // Called only to note the path for Save; the file does not exist yet, so the result is not
  // checked.
  settings::Load(file);
  UserSettings& s = settings::Get();
  s.display_mode = UserSettings::kFullscreen;
  s.width = 2560;
  s.height = 1440;
  s.render_percent = 75;
  s.fps_cap = 144;
  s.vsync = false;
  s.anisotropic_filtering = 16;
  s.join_ip = "127.0.0.2";
  // Mixed case on purpose: both cases of a hex digit have to be accepted when the file is read
  // back.
  s.save_signature_key = "0B0b";
  s.language = 3;
  s.button_layout = 5;
  ASSERT_TRUE(settings::Save());
  std::string text = folder.Read("settings.toml");
  for (const char* key : {"display_mode", "width", "height", "render_percent", "fps_cap", "vsync",
                          "anisotropic_filtering", "join_ip", "save_signature_key", "language",
                          "button_layout"})
    EXPECT_THAT(text, testing::HasSubstr(std::string(key) + " = ")) << key;
  // Strings are written in single quotes, while the tests above load double-quoted ones; both
  // forms are read.
  EXPECT_THAT(text, testing::HasSubstr("display_mode = 'fullscreen'"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "settings.toml.new"));

  // s refers to the shared record itself, so the copy has to be taken before the next line resets
  // it.
  UserSettings written = s;
  settings::Get() = UserSettings{};
  ASSERT_TRUE(settings::Load(file));
  EXPECT_EQ(settings::Print(settings::Get()), settings::Print(written));
}

// Walks from 0 x 0 through 1280 x 0 to 1280 x 720: only the last, with both dimensions set,
// overrides the desktop.
TEST_F(SettingsTest, OutputSizeIsTheSettingsOrTheDesktops) {
  UserSettings s;
  EXPECT_EQ(settings::OutputSizeFor(s, {2560, 1440}), std::make_pair(2560u, 1440u));
  s.width = 1280;
  EXPECT_EQ(settings::OutputSizeFor(s, {2560, 1440}), std::make_pair(2560u, 1440u));
  s.height = 720;
  EXPECT_EQ(settings::OutputSizeFor(s, {2560, 1440}), std::make_pair(1280u, 720u));
}

}  // namespace
