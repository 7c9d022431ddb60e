/*
 * Takes over the guest routine that receives the options menu's commands, serves those starting
 * with PC_ on the host and lets the rest run translated. A served command changes the menu state
 * or the user settings, and the result goes back to the guest as menu variables. Video changes
 * take effect at once but stay provisional until they are kept, and are undone on timeout, revert
 * or close. Language and layout choices wait in the menu state until their own KEEP command. The
 * settings are touched under the UI mutex, which is released before guest code or a service is
 * called.
 */
#include "host/title/native_menu.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

#include "host/input/services.h"
#include "host/runtime/bind.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#include "host/title/controls.h"
#include "host/title/language.h"
#include "host/title/wrap.h"

namespace title {
namespace {

inline constexpr uint32_t kOptionsExitMenu = 0x14f231;
inline constexpr uint32_t kFrontEndSetVariable = 0x14af8a;  // thiscall (name, value, 0)
inline constexpr int64_t kConfirmNs = 15'000'000'000;
inline constexpr size_t kCommandLimit = 256;
inline constexpr const char* kImageName = "Halvern";

struct Resolution {
  int32_t width, height;
};
// PC_RES_LEFT and PC_RES_RIGHT step through this by index, and entry 0 also stands for a size that
// is not listed.
constexpr Resolution kResolutions[] = {{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
// Layout 2 is left out because LayoutName gives it the same name as 3; the menu would seem to
// stand still for one step.
constexpr uint32_t kLayoutCycle[] = {0, 1, 3, 4, 5};
// In Latin-1, as the title's font has it (\374 is u with diaeresis).
constexpr const char* kExitCaptions[] = {"Exit to Desktop",   "Salir al escritorio",
                                         "Zur\374ck zum Desktop", "Retour au bureau",
                                         "Esci al desktop",   "Sair para o desktop"};

// One command's guest side: the first variable saves the context and lowers the guest stack
// by the scratch area; the end of the command puts the context back.
class Command {
 public:
  Command(X86Context& c, uint32_t frontEnd) : c_(c), frontEnd_(frontEnd) {}
  // Restores every register, esp included, but only if a variable was set; a command that
  // publishes nothing leaves the context alone.
  ~Command() {
    if (saved_) c_ = *saved_;
  }
  void SetMenuVariable(const std::string& name, const std::string& value) {
    // Done once per command, so saved_ keeps the state from before the first guest call; later
    // variables overwrite the same scratch area.
    if (!saved_) {
      saved_ = c_;
      c_.esp -= kMenuScratchSize;
      scratch_ = c_.esp;
    }
    // The name and the value, each with its zero, one after the other in the scratch area.
    if (name.size() + value.size() + 2 > kMenuScratchSize) {
      // The variable is dropped whole rather than cut. The test above counts both terminating
      // zeros.
      log::Print(log::kError, "Native menu: variable %s too long", name.c_str());
      return;
    }
    // For "pcLayout", 8 characters, the value starts 9 bytes into the scratch area.
    const uint32_t nameAt = scratch_, valueAt = scratch_ + uint32_t(name.size()) + 1;
    memory::CopyToGuest(nameAt, name.c_str(), name.size() + 1);
    memory::CopyToGuest(valueAt, value.c_str(), value.size() + 1);
    // Set again for every variable, since the guest call before may have changed both registers.
    // With esp at the bottom of the scratch area, pushed arguments land below the strings and do
    // not overwrite them.
    c_.esp = scratch_;
    c_.ecx = frontEnd_;
    dispatch::CallGuest(c_, kFrontEndSetVariable, {nameAt, valueAt, 0});
  }

 private:
  X86Context& c_;
  uint32_t frontEnd_;
  std::optional<X86Context> saved_;
  uint32_t scratch_ = 0;
};

int64_t Now() { return MenuClock()(); }

uint32_t LanguageSetting() {
  std::lock_guard lock(shell::UiMutex());
  return uint32_t(settings::Get().language);
}

// Whole seconds left plus one, so 14.2 s shows 15 and 0.4 s shows 1; past the deadline it stays at
// 1.
int32_t Countdown(const NativeMenuState& m) {
  int64_t seconds = (m.deadline - Now()) / 1'000'000'000 + 1;
  return int32_t(seconds < 1 ? 1 : seconds);
}

void PublishMenu(Command& cmd) {
  NativeMenuState& m = MenuState();
  UserSettings s;
  std::pair<uint32_t, uint32_t> size;
  {
    // Copied so that the mutex is free again before SetMenuVariable runs guest code.
    std::lock_guard lock(shell::UiMutex());
    s = settings::Get();
  }
  size = settings::OutputSize();
  // Captions follow the stored setting, not the language being browsed in the menu, and are
  // English for every setting but Portuguese.
  const bool pt = uint32_t(s.language) == language::kPortugueseBrazil;
  auto text = [pt](const char* p, const char* e) { return std::string(pt ? p : e); };
  cmd.SetMenuVariable("pcResolutionCaption", text("Resolu\xE7\xE3" "o", "Resolution"));
  cmd.SetMenuVariable("pcResolution", std::to_string(size.first) + "x" + std::to_string(size.second));
  // Remembered so that PC_VIDEO_TICK publishes again only when the number changes; -1 means no
  // countdown is shown.
  m.shownCountdown = m.pending ? Countdown(m) : -1;
  if (m.pending) {
    cmd.SetMenuVariable("pcModeCaption", text("Manter ajustes?", "Keep changes?"));
    cmd.SetMenuVariable("pcModeValue", text("A:Manter ", "A:Keep ") + std::to_string(m.shownCountdown) + "s");
  } else {
    cmd.SetMenuVariable("pcModeCaption", text("Modo de tela", "Display Mode"));
    cmd.SetMenuVariable("pcModeValue", s.display_mode == UserSettings::kWindowed ? text("Janela", "Windowed")
                                                                              : text("Tela cheia", "Fullscreen"));
  }
  const bool languageChanged = m.menuLanguage != uint32_t(s.language);
  cmd.SetMenuVariable("pcLanguageCaption", languageChanged ? text("Idioma (A:Reiniciar)", "Language (A:Restart)")
                                                       : text("Idioma", "Language"));
  cmd.SetMenuVariable("pcLanguage", language::kLanguages[m.menuLanguage % language::kLanguageCount].name);
  const bool layoutChanged = m.menuLayout != uint32_t(s.button_layout);
  std::string layoutCaption = "Button Layout";
  if (layoutChanged) {
    // The menu's choice may be 0, Auto, which names no button, so the active layout decides the
    // wording.
    uint32_t active = controls::ActiveLayout();
    layoutCaption = active == controls::kLayoutKeyboard       ? "Button Layout (Enter:Apply)"
                    : active == controls::kLayoutPlayStation ? "Button Layout (Cross:Apply)"
                                                             : "Button Layout (A:Apply)";
  }
  cmd.SetMenuVariable("pcLayoutCaption", layoutCaption);
  cmd.SetMenuVariable("pcLayout", LayoutName(m.menuLayout));
  cmd.SetMenuVariable("pcPending", m.pending || languageChanged || layoutChanged ? "1" : "0");
  cmd.SetMenuVariable("pcVideoActive", m.open ? "1" : "0");
}

// Changes the settings in memory and asks for the display to follow. It does not save them;
// PC_VIDEO_KEEP does that.
void ApplyVideoSettings(int32_t width, int32_t height, int32_t renderPercent, int32_t displayMode) {
  {
    std::lock_guard lock(shell::UiMutex());
    UserSettings& s = settings::Get();
    s.width = width, s.height = height, s.render_percent = renderPercent, s.display_mode = displayMode;
  }
  services::Get().postReapplyDisplayMode();
  log::Print(log::kInfo, "Native video: %ux%u, render %u%%, mode %u", unsigned(width), unsigned(height),
             unsigned(renderPercent), unsigned(displayMode));
}

// Must run before ApplyVideoSettings, or the new values would be remembered as the old ones. Only
// the first change of a series records them: going from 1280x720 to 1920x1080 and on to 2560x1440
// still reverts to 1280x720. The deadline starts afresh with each change.
void BeginVideoChange() {
  NativeMenuState& m = MenuState();
  if (!m.pending) {
    std::lock_guard lock(shell::UiMutex());
    const UserSettings& s = settings::Get();
    m.savedDisplayMode = s.display_mode, m.savedWidth = s.width, m.savedHeight = s.height;
    m.savedRenderPercent = s.render_percent;
  }
  m.pending = true;
  m.deadline = Now() + kConfirmNs;
}

// Does nothing when no change is pending, so callers need not check first.
void RevertVideoChange() {
  NativeMenuState& m = MenuState();
  if (!m.pending) return;
  ApplyVideoSettings(m.savedWidth, m.savedHeight, m.savedRenderPercent, m.savedDisplayMode);
  m.pending = false;
  log::Print(log::kInfo, "Native video: changes reverted");
}

// An unlisted size counts as entry 0: from 1600x900, right gives 1920x1080 and left gives
// 3840x2160.
uint32_t CurrentResolutionIndex() {
  auto [w, h] = settings::OutputSize();
  for (uint32_t i = 1; i < 4; ++i)
    if (w == uint32_t(kResolutions[i].width) && h == uint32_t(kResolutions[i].height)) return i;
  return 0;
}

// Menu language and layout back to the settings; the layout preview undone.
void ResetChoices() {
  NativeMenuState& m = MenuState();
  uint32_t layout;
  {
    std::lock_guard lock(shell::UiMutex());
    m.menuLanguage = uint32_t(settings::Get().language);
    layout = uint32_t(settings::Get().button_layout);
  }
  m.menuLayout = layout;
  controls::LayoutOverride = layout;
}

bool Save() { return services::Get().saveSettings(); }

// PC commands the menu does not know, and the open screen's commands while it is closed,
// are ignored.
void Serve(const std::string& command, Command& cmd) {
  NativeMenuState& m = MenuState();
  if (command == "PC_EXIT_INIT") {
    // A negative setting turns into a large unsigned number and so also ends at the English
    // caption.
    uint32_t l = LanguageSetting();
    cmd.SetMenuVariable("pcExitCaption", kExitCaptions[l < 6 ? l : 0]);
    log::Print(log::kInfo, "Native exit: label ready, language %u", l);
  } else if (command == "PC_EXIT_DESKTOP") {
    log::Print(log::kInfo, "Native exit: desktop requested, language %u", LanguageSetting());
    services::Get().postClose();
  } else if (command == "PC_VIDEO_INIT") {
    // Undoes a change left unconfirmed earlier, so the screen opens with settled values. The open
    // flag is set before publishing because pcVideoActive is taken from it.
    RevertVideoChange();
    ResetChoices();
    m.open = true;
    PublishMenu(cmd);
    log::Print(log::kInfo, "Native video: Options ready");
  } else if (command == "PC_VIDEO_ACTIVE") {
    // Unlike PC_VIDEO_INIT, this keeps a pending change and the choices made so far.
    m.open = true;
    PublishMenu(cmd);
    log::Print(log::kInfo, "Native video: Options ready");
  } else if (command == "PC_VIDEO_TICK") {
    if (!m.open || !m.pending) return;
    // The counter is not reset between changes, so only the first two ticks of a run are logged.
    if (m.ticks.fetch_add(1) < 2) log::Print(log::kDetail, "Native video: confirmation timer tick");
    // The deadline comes first, so an expired change is reverted instead of shown with one second
    // left.
    if (Now() >= m.deadline) {
      RevertVideoChange();
      PublishMenu(cmd);
    } else if (Countdown(m) != m.shownCountdown) {
      PublishMenu(cmd);
    }
  } else if (command == "PC_VIDEO_CLOSE") {
    RevertVideoChange();
    m.open = false;
    ResetChoices();
    cmd.SetMenuVariable("pcVideoActive", "0");
  } else if (!m.open) {
    return;  // the rest is served while the screen is open
  } else if (command == "PC_MODE") {
    // Ignored during a countdown, unlike the resolution commands, which may follow one another and
    // restart it.
    if (m.pending) return;
    UserSettings s;
    {
      std::lock_guard lock(shell::UiMutex());
      s = settings::Get();
    }
    // BeginVideoChange takes the UI mutex itself, so the copy above is made in a scope of its own.
    BeginVideoChange();
    ApplyVideoSettings(s.width, s.height, s.render_percent,
                       s.display_mode == UserSettings::kWindowed ? UserSettings::kBorderless : UserSettings::kWindowed);
    PublishMenu(cmd);
  } else if (command == "PC_RES_LEFT" || command == "PC_RES_RIGHT") {
    uint32_t i = CurrentResolutionIndex();
    // Adding 3 modulo 4 steps back without going below zero: 0 becomes 3, and 2 becomes 1.
    i = command == "PC_RES_LEFT" ? (i + 3) % 4 : (i + 1) % 4;
    int32_t mode;
    {
      std::lock_guard lock(shell::UiMutex());
      mode = settings::Get().display_mode;
    }
    BeginVideoChange();
    // A picked resolution also sets the render scale to 100 percent; a revert brings the earlier
    // percentage back.
    ApplyVideoSettings(kResolutions[i].width, kResolutions[i].height, 100, mode);
    PublishMenu(cmd);
  } else if (command == "PC_VIDEO_KEEP") {
    if (!m.pending) return;
    // The new values are already in the settings, so keeping them means saving and ending the
    // countdown.
    Save();
    m.pending = false;
    PublishMenu(cmd);
    log::Print(log::kInfo, "Native video: changes saved");
  } else if (command == "PC_VIDEO_REVERT") {
    RevertVideoChange();
    ResetChoices();
    PublishMenu(cmd);
  } else if (command == "PC_LANG_LEFT" || command == "PC_LANG_RIGHT") {
    if (m.pending) return;
    // Adding 5 modulo 6 steps back, so 0 becomes 5. The settings stay unchanged until
    // PC_LANG_KEEP.
    m.menuLanguage = (m.menuLanguage + (command == "PC_LANG_LEFT" ? 5 : 1)) % language::kLanguageCount;
    PublishMenu(cmd);
  } else if (command == "PC_LANG_KEEP") {
    // Choosing the current language must not restart the program, and a pending video change must
    // not be saved along with it.
    if (m.pending || m.menuLanguage == LanguageSetting()) return;
    {
      std::lock_guard lock(shell::UiMutex());
      settings::Get().language = int32_t(m.menuLanguage);
    }
    // Has to come before the relaunch: the text language is read from the settings at title start
    // and stays fixed for the run.
    Save();
    log::Print(log::kInfo, "Language: confirmed %s; restarting current profile",
               language::kLanguages[m.menuLanguage % language::kLanguageCount].name);
    services::Get().relaunch(kImageName);
  } else if (command == "PC_LAYOUT_LEFT" || command == "PC_LAYOUT_RIGHT") {
    if (m.pending) return;
    size_t at = 0;
    // A layout outside the cycle, such as 2, leaves the position at 0. From layout 1, right gives
    // 3; from 0, left gives 5.
    for (size_t i = 0; i < 5; ++i)
      if (kLayoutCycle[i] == m.menuLayout) at = i;
    at = (at + (command == "PC_LAYOUT_LEFT" ? 4 : 1)) % 5;
    m.menuLayout = kLayoutCycle[at];
    controls::LayoutOverride = m.menuLayout;  // the prompts change at once
    PublishMenu(cmd);
  } else if (command == "PC_LAYOUT_KEEP") {
    if (m.pending) return;
    {
      std::lock_guard lock(shell::UiMutex());
      settings::Get().button_layout = int32_t(m.menuLayout);
    }
    Save();
    // Published after the setting is stored, so the two layouts compare equal and the caption
    // drops its Apply hint.
    PublishMenu(cmd);
    log::Print(log::kInfo, "Controls: saved layout %s", LayoutName(m.menuLayout));
  }
}

}  // namespace

// Created on first use and never destroyed, so it stays usable while other static objects are torn
// down.
NativeMenuState& MenuState() {
  static NativeMenuState* m = new NativeMenuState;
  return *m;
}

// Returned by reference so that the time source can be replaced. The default is monotonic, so
// changing the system time does not move a deadline.
std::function<int64_t()>& MenuClock() {
  static std::function<int64_t()>* clock = new std::function<int64_t()>([] {
    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
  });
  return *clock;
}

const char* LayoutName(uint32_t layout) {
  switch (layout) {
    case 0: return "Auto";
    case 1: return "Xbox Original";
    case 2:
    case 3: return "Xbox Modern";
    case 4: return "PlayStation";
    case 5: return "Keyboard & Mouse";
    default: return "Auto";
  }
}

void NativeOptionsMenu(X86Context& c) {
  std::string command = memory::ReadGuestCString(memory::Load32(c.esp + 4), kCommandLimit);
  // "CMD_PC_MODE" and "PC_MODE" are therefore the same command.
  if (command.size() >= 4 && command.compare(0, 4, "CMD_") == 0) command.erase(0, 4);
  // The context is still as the caller left it, so the translated routine finds its argument in
  // place. A short or empty command also fails this comparison and goes there.
  if (command.compare(0, 3, "PC_") != 0) return RunTranslated(c, kOptionsExitMenu);
  {
    // The inner scope matters: the destructor puts the old esp back, which would cancel the stack
    // cleanup below if it ran later.
    Command cmd(c, c.ecx);
    Serve(command, cmd);
  }
  c.esp += 8;  // the return address and the argument; eax stays as it was
}
GUEST_OVERRIDE(0x14f231, NativeOptionsMenu, guest::Raw);

void ResetMenuForTests() {
  NativeMenuState& m = MenuState();
  m.open = m.pending = false;
  m.deadline = 0;
  m.savedWidth = m.savedHeight = m.savedRenderPercent = m.savedDisplayMode = 0;
  m.menuLanguage = m.menuLayout = 0;
  m.ticks = 0;
  m.shownCountdown = -1;
  // Replaces whatever clock a test has installed with the steady one.
  MenuClock() = [] {
    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
  };
}

}  // namespace title
