/*
 * Sends menu commands through the guest entry the front end calls and checks what results: the
 * variables set for the movie, the settings, the counted service calls and the log. The fixture
 * replaces the clock, the services and the title's own handler, so a test decides how much time
 * passes and can count the commands passed on. Cases that need a fresh menu call ResetMenuForTests
 * first.
 */
#include "host/title/native_menu.h"

#include "host/title/adaptation_test.h"

namespace title {
namespace {

constexpr uint32_t kFrontEnd = 0x00A0B0C0;
constexpr int64_t kSecond = 1'000'000'000;

class NativeMenuTest : public title_test::AdaptationTest {
 protected:
  void SetUp() override {
    AdaptationTest::SetUp();
    // Time moves on by a nanosecond at every reading, as it does between a change and its
    // display.
    MenuClock() = [this] { return now++; };
    services::Services& s = services::Get();
    s.saveSettings = [this] { return ++saves, true; };
    s.postClose = [this] { ++closes; };
    s.postReapplyDisplayMode = [this] { ++reapplies; };
    s.relaunch = [this](const std::string& image) { relaunched = image; };
    // Takes the part of the title's handler: 0x77 in eax marks a command that was passed on, while
    // a served one leaves 0x55. The 8 bytes popped are the return address and the one argument.
    Body(0x14f231, [this](X86Context& c) {
      ++titleCommands;
      c.eax = 0x77;
      c.esp += 8;
    });
    // The routine that sets a movie variable. Its strings are copied at once, since they lie below
    // the command's stack and may be overwritten after it returns.
    Fake<guest::Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x14af8a, [this](uint32_t self, uint32_t name, uint32_t value, uint32_t zero) {
          EXPECT_EQ(self, kFrontEnd);
          EXPECT_EQ(zero, 0u);
          // Both strings lie in the 2048 bytes below the command's stack.
          EXPECT_GE(name, commandEsp - kMenuScratchSize);
          EXPECT_LT(value, commandEsp);
          std::string n = memory::ReadGuestCString(name, 64), v = memory::ReadGuestCString(value, 64);
          order.push_back(n);
          vars[n] = v;
        });
    UserSettings& u = settings::Get();
    u.width = 2560, u.height = 1440, u.display_mode = UserSettings::kBorderless, u.render_percent = 75;
  }
  // Sends a command as the front end does; returns eax.
  uint32_t Send(const std::string& command) {
    c.ecx = kFrontEnd;
    c.eax = 0x55;
    c.ebx = 0x1234;
    // order lists just the variables of the latest command, while vars keeps older values too; an
    // empty order therefore shows that a command published nothing.
    order.clear();
    commandEsp = c.esp - 8;  // below the argument and the return address
    const uint32_t esp = c.esp;
    uint32_t r = Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(0x14f231, kFrontEnd, AllocString(command));
    EXPECT_EQ(c.esp, esp) << command;
    EXPECT_EQ(c.ebx, 0x1234u) << command;
    return r;
  }
  std::string Size() { return std::to_string(settings::Get().width) + "x" + std::to_string(settings::Get().height); }

  int64_t now = 1000 * kSecond;
  int saves = 0, closes = 0, reapplies = 0, titleCommands = 0;
  std::string relaunched;
  std::map<std::string, std::string> vars;
  std::vector<std::string> order;
  uint32_t commandEsp = 0;
};

// The CMD_ prefix is optional and case matters. An unknown PC_ command stays with the native menu,
// so neither eax nor the title's count changes; a bare CMD_ is passed on.
TEST_F(NativeMenuTest, PcCommandsAreServedAndOthersGoToTheTitle) {
  EXPECT_EQ(Send("PC_VIDEO_ACTIVE"), 0x55u);  // eax as it was
  EXPECT_EQ(vars["pcVideoActive"], "1");
  vars.clear();
  EXPECT_EQ(Send("CMD_PC_VIDEO_ACTIVE"), 0x55u);
  EXPECT_EQ(vars["pcVideoActive"], "1");
  EXPECT_EQ(titleCommands, 0);
  EXPECT_EQ(Send("CMD_OPTIONS"), 0x77u);
  EXPECT_EQ(Send("CMD_"), 0x77u);
  EXPECT_EQ(Send("pc_exit_init"), 0x77u);
  EXPECT_EQ(titleCommands, 3);
  EXPECT_EQ(Send("PC_UNKNOWN"), 0x55u);  // ignored, still popped
  EXPECT_EQ(titleCommands, 3);
}

// Captions go before their values, and pcVideoActive comes last, after the contents it announces.
// Borderless is shown as Fullscreen.
TEST_F(NativeMenuTest, PublishesTheScreenInOrder) {
  Send("PC_VIDEO_INIT");
  EXPECT_THAT(order, testing::ElementsAre("pcResolutionCaption", "pcResolution", "pcModeCaption", "pcModeValue",
                                          "pcLanguageCaption", "pcLanguage", "pcLayoutCaption", "pcLayout",
                                          "pcPending", "pcVideoActive"));
  EXPECT_EQ(vars["pcResolution"], "2560x1440");
  EXPECT_EQ(vars["pcModeCaption"], "Display Mode");
  EXPECT_EQ(vars["pcModeValue"], "Fullscreen");
  EXPECT_EQ(vars["pcLanguageCaption"], "Language");
  EXPECT_EQ(vars["pcLanguage"], "English");
  EXPECT_EQ(vars["pcLayoutCaption"], "Button Layout");
  EXPECT_EQ(vars["pcLayout"], "Auto");
  EXPECT_EQ(vars["pcPending"], "0");
  EXPECT_TRUE(LogContains("Native video: Options ready"));
}

// The steps run through 1280x720, 1920x1080, 2560x1440 and 3840x2160 and wrap at both ends. A size
// outside the list, here 1600x900, steps as if it were the first: right gives 1920x1080, left
// wraps to 3840x2160.
TEST_F(NativeMenuTest, ResolutionSteps) {
  struct Case {
    int32_t w, h;
    const char* command;
    const char* result;
  } cases[] = {{2560, 1440, "PC_RES_RIGHT", "3840x2160"}, {3840, 2160, "PC_RES_RIGHT", "1280x720"},
               {1600, 900, "PC_RES_RIGHT", "1920x1080"},  {1600, 900, "PC_RES_LEFT", "3840x2160"},
               {1280, 720, "PC_RES_LEFT", "3840x2160"},   {1920, 1080, "PC_RES_LEFT", "1280x720"}};
  for (const Case& k : cases) {
    ResetMenuForTests();
    // ResetMenuForTests puts the steady clock back, so the test's clock has to be installed again.
    MenuClock() = [this] { return now++; };
    settings::Get().width = k.w, settings::Get().height = k.h, settings::Get().render_percent = 50;
    Send("PC_VIDEO_ACTIVE");
    Send(k.command);
    EXPECT_EQ(Size(), k.result) << k.w << " " << k.command;
    EXPECT_EQ(settings::Get().render_percent, 100);
    EXPECT_EQ(settings::Get().display_mode, UserSettings::kBorderless);
    EXPECT_EQ(vars["pcResolution"], k.result);
  }
  EXPECT_TRUE(LogContains("Native video: 1280x720, render 100%, mode 1"));
  EXPECT_EQ(reapplies, 6);
  EXPECT_EQ(saves, 0);  // not written until kept
}

// The seconds left are rounded up. With the deadline 15 s ahead, 14.5 s remain after half a second
// and 15 is still shown; after 1.5 s, 13.5 s remain and 14 is shown.
TEST_F(NativeMenuTest, UnconfirmedChangeCountsDownAndReverts) {
  Send("PC_VIDEO_INIT");
  Send("PC_RES_RIGHT");
  EXPECT_EQ(vars["pcModeCaption"], "Keep changes?");
  EXPECT_EQ(vars["pcModeValue"], "A:Keep 15s");
  EXPECT_EQ(vars["pcPending"], "1");
  now += kSecond / 2;
  Send("PC_VIDEO_TICK");
  EXPECT_TRUE(order.empty());  // the countdown still shows 15
  now += kSecond;
  Send("PC_VIDEO_TICK");
  EXPECT_EQ(vars["pcModeValue"], "A:Keep 14s");
  now = MenuState().deadline - kSecond / 2;
  Send("PC_VIDEO_TICK");
  EXPECT_EQ(vars["pcModeValue"], "A:Keep 1s");
  // Ten nanoseconds give the tick room for ten clock readings before the deadline.
  now = MenuState().deadline - 10;
  Send("PC_VIDEO_TICK");
  EXPECT_EQ(vars["pcModeValue"], "A:Keep 1s");  // never less than 1s
  now = MenuState().deadline;
  Send("PC_VIDEO_TICK");
  EXPECT_EQ(vars["pcModeCaption"], "Display Mode");
  EXPECT_EQ(Size(), "2560x1440");
  EXPECT_EQ(settings::Get().render_percent, 75);
  EXPECT_TRUE(LogContains("Native video: 2560x1440, render 75%, mode 1"));
  EXPECT_TRUE(LogContains("Native video: changes reverted"));
  EXPECT_TRUE(LogContains("Native video: confirmation timer tick"));
}

// The settings to go back to are stored by the first step only; the second must not overwrite them
// with 3840x2160 at 100%. Ten seconds pass between the steps, so the old deadline would leave only
// 5.
TEST_F(NativeMenuTest, TwoStepsThenRevertRestoreTheFirstSettings) {
  Send("PC_VIDEO_INIT");
  Send("PC_RES_RIGHT");
  now += 10 * kSecond;
  Send("PC_RES_RIGHT");
  EXPECT_EQ(Size(), "1280x720");
  EXPECT_EQ(vars["pcModeValue"], "A:Keep 15s");  // the deadline starts again
  Send("PC_VIDEO_REVERT");
  EXPECT_EQ(Size(), "2560x1440");
  EXPECT_EQ(settings::Get().render_percent, 75);
  EXPECT_EQ(vars["pcModeCaption"], "Display Mode");
}

// Keep saves only when a video change is pending. Afterwards the deadline no longer counts: a tick
// 20 s later leaves 1920x1080 in place.
TEST_F(NativeMenuTest, KeepSavesAndEndsTheChange) {
  Send("PC_VIDEO_INIT");
  Send("PC_VIDEO_KEEP");  // nothing pending
  EXPECT_EQ(saves, 0);
  Send("PC_RES_LEFT");
  Send("PC_VIDEO_KEEP");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(vars["pcPending"], "0");
  now += 20 * kSecond;
  Send("PC_VIDEO_TICK");
  EXPECT_EQ(Size(), "1920x1080");
  EXPECT_TRUE(LogContains("Native video: changes saved"));
}

// Fullscreen and borderless both toggle to windowed, and windowed goes to borderless. Unlike a
// resolution step, a toggle is refused while a change is pending, and it leaves the render scale
// alone. Closing the screen reverts the mode.
TEST_F(NativeMenuTest, DisplayModeToggle) {
  struct Case {
    int32_t mode, result;
  } cases[] = {{UserSettings::kFullscreen, UserSettings::kWindowed},
               {UserSettings::kBorderless, UserSettings::kWindowed},
               {UserSettings::kWindowed, UserSettings::kBorderless}};
  for (const Case& k : cases) {
    ResetMenuForTests();
    MenuClock() = [this] { return now++; };
    settings::Get().display_mode = k.mode;
    Send("PC_VIDEO_INIT");
    Send("PC_MODE");
    EXPECT_EQ(settings::Get().display_mode, k.result) << k.mode;
    EXPECT_EQ(settings::Get().render_percent, 75);
    Send("PC_MODE");  // pending: nothing
    EXPECT_EQ(settings::Get().display_mode, k.result) << k.mode;
    Send("PC_VIDEO_CLOSE");
    EXPECT_EQ(settings::Get().display_mode, k.mode);
  }
  settings::Get().display_mode = UserSettings::kWindowed;
  Send("PC_VIDEO_ACTIVE");
  EXPECT_EQ(vars["pcModeValue"], "Windowed");
}

// The choice wraps: left from English (0) gives Portuguese (5), then two steps right give 0 and
// Spanish (1). Keeping the language already in use neither saves nor restarts.
TEST_F(NativeMenuTest, LanguageChoiceRestartsOnlyWhenChanged) {
  Send("PC_VIDEO_INIT");
  Send("PC_LANG_KEEP");
  EXPECT_EQ(relaunched, "");
  Send("PC_LANG_LEFT");
  EXPECT_EQ(vars["pcLanguage"], "Portugu\xEAs (BR)");
  EXPECT_EQ(vars["pcLanguageCaption"], "Language (A:Restart)");
  EXPECT_EQ(vars["pcPending"], "1");
  Send("PC_LANG_RIGHT");
  Send("PC_LANG_RIGHT");
  EXPECT_EQ(vars["pcLanguage"], "Spanish");
  Send("PC_RES_RIGHT");
  Send("PC_LANG_RIGHT");  // refused while a video change is pending
  EXPECT_EQ(vars["pcLanguage"], "Spanish");
  Send("PC_LANG_KEEP");
  EXPECT_EQ(relaunched, "");
  // The video change has to be settled before the language can be kept. This makes the first save,
  // the language's keep the second.
  Send("PC_VIDEO_KEEP");
  Send("PC_LANG_KEEP");
  EXPECT_EQ(relaunched, "Halvern");
  EXPECT_EQ(settings::Get().language, 1);
  EXPECT_EQ(saves, 2);
  EXPECT_TRUE(LogContains("Language: confirmed Spanish; restarting current profile"));
}

// The cycle runs 0, 1, 3, 4, 5 and back to 0. Layout 2 is outside it and steps as if it were the
// first entry, so right leads to 1. Each step sets LayoutOverride at once, before anything is
// saved.
TEST_F(NativeMenuTest, LayoutCyclePreviewsAndKeeps) {
  struct Case {
    uint32_t from;
    const char* command;
    uint32_t to;
    const char* name;
  } cases[] = {{5, "PC_LAYOUT_RIGHT", 0, "Auto"},         {1, "PC_LAYOUT_RIGHT", 3, "Xbox Modern"},
               {2, "PC_LAYOUT_RIGHT", 1, "Xbox Original"}, {0, "PC_LAYOUT_LEFT", 5, "Keyboard & Mouse"},
               {3, "PC_LAYOUT_LEFT", 1, "Xbox Original"},  {3, "PC_LAYOUT_RIGHT", 4, "PlayStation"}};
  for (const Case& k : cases) {
    ResetMenuForTests();
    Send("PC_VIDEO_ACTIVE");
    MenuState().menuLayout = k.from;
    Send(k.command);
    EXPECT_EQ(MenuState().menuLayout, k.to) << k.from << k.command;
    EXPECT_EQ(controls::LayoutOverride.load(), k.to);
    EXPECT_EQ(vars["pcLayout"], k.name);
  }
  ResetMenuForTests();
  Send("PC_VIDEO_INIT");
  Send("PC_LAYOUT_RIGHT");
  Send("PC_LAYOUT_RIGHT");
  EXPECT_EQ(vars["pcLayoutCaption"], "Button Layout (A:Apply)");
  Send("PC_LAYOUT_RIGHT");  // PlayStation prompts show the Cross button
  EXPECT_EQ(vars["pcLayoutCaption"], "Button Layout (Cross:Apply)");
  Send("PC_VIDEO_REVERT");  // the preview is undone
  EXPECT_EQ(controls::LayoutOverride.load(), 0u);
  Send("PC_LAYOUT_LEFT");
  EXPECT_EQ(vars["pcLayoutCaption"], "Button Layout (Enter:Apply)");
  Send("PC_LAYOUT_KEEP");
  EXPECT_EQ(settings::Get().button_layout, 5);
  EXPECT_EQ(vars["pcLayoutCaption"], "Button Layout");
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(LogContains("Controls: saved layout Keyboard & Mouse"));
}

// Before PC_VIDEO_INIT the steps change no setting and publish nothing. Closing reverts a pending
// change and ends its countdown, so a tick 60 s later finds nothing to do.
TEST_F(NativeMenuTest, ClosedScreenIgnoresItsCommands) {
  Send("PC_RES_RIGHT");
  Send("PC_LAYOUT_RIGHT");
  EXPECT_EQ(Size(), "2560x1440");
  EXPECT_TRUE(vars.empty());
  Send("PC_VIDEO_INIT");
  Send("PC_RES_RIGHT");
  Send("PC_VIDEO_CLOSE");
  EXPECT_THAT(order, testing::ElementsAre("pcVideoActive"));
  EXPECT_EQ(vars["pcVideoActive"], "0");
  EXPECT_EQ(Size(), "2560x1440");
  now += 60 * kSecond;
  order.clear();
  Send("PC_VIDEO_TICK");
  EXPECT_TRUE(order.empty());
}

TEST_F(NativeMenuTest, ExitCaptionsAndDesktop) {
  // Indexed by the language setting; 6 has no text of its own and gets the English one. The umlaut
  // is written in octal because a hex escape would take the following c as another digit.
  const char* captions[] = {"Exit to Desktop", "Salir al escritorio", "Zur\374ck zum Desktop",
                            "Retour au bureau", "Esci al desktop", "Sair para o desktop", "Exit to Desktop"};
  for (int language = 0; language <= 6; ++language) {
    settings::Get().language = language;
    Send("PC_EXIT_INIT");
    EXPECT_EQ(vars["pcExitCaption"], captions[language]) << language;
  }
  EXPECT_TRUE(LogContains("Native exit: label ready, language 6"));
  Send("PC_EXIT_DESKTOP");
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(LogContains("Native exit: desktop requested, language 6"));
}

// Accented letters are single bytes, as in the resolution caption. The button layout's caption has
// no Portuguese text and stays English.
TEST_F(NativeMenuTest, PortugueseCaptions) {
  settings::Get().language = 5;
  Send("PC_VIDEO_INIT");
  EXPECT_EQ(vars["pcResolutionCaption"], "Resolu\xE7\xE3o");
  EXPECT_EQ(vars["pcModeCaption"], "Modo de tela");
  EXPECT_EQ(vars["pcModeValue"], "Tela cheia");
  EXPECT_EQ(vars["pcLanguageCaption"], "Idioma");
  Send("PC_RES_RIGHT");
  EXPECT_EQ(vars["pcModeCaption"], "Manter ajustes?");
  EXPECT_EQ(vars["pcModeValue"], "A:Manter 15s");
  Send("PC_VIDEO_REVERT");
  Send("PC_LANG_RIGHT");
  EXPECT_EQ(vars["pcLanguageCaption"], "Idioma (A:Reiniciar)");
  EXPECT_EQ(vars["pcLayoutCaption"], "Button Layout");
}

}  // namespace
}  // namespace title
