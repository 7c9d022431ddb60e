// Program entry: the start-up of the shell, step by step, then the message loop.
#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/kernel/firmware.h"
#include "host/runtime/dispatch.h"
#include "host/shell/app_win32.h"
#include "host/shell/boot.h"
#include "host/shell/game_location.h"
#include "host/shell/hard_disk_hold.h"
#include "host/shell/log.h"
#include "host/shell/release.h"
#include "host/shell/service_seams.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"
#include "host/shell/translation_config.h"

namespace {

constexpr char kBootFailed[] = "The game failed to start, see the log in the logs folder.";
// The exit code of a process whose hard disk another one holds.
constexpr int kHardDiskInUse = 3;
// A relaunched instance waits for its hard disk this long beyond the old instance's wait for
// it, which then ends.
constexpr unsigned kHoldSpareMs = 5000;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::string(value) != "0";
}

void DeclareDpiAwareness() {
  // Per-monitor (v2) where the system has it; the older per-monitor form otherwise.
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user = GetModuleHandleW(L"user32.dll");
  auto set = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  if (set && set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  if (set && set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return;
  SetProcessDPIAware();
}

// append keeps what the file holds (another instance may be writing it).
void OpenLog(const shell::TitleProfile& profile, bool append) {
  std::filesystem::path folder = shell::ExeDirectory() / "logs";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::string name = profile.shortName;
  if (std::string suffix = shell::InstanceSuffix(shell::InstanceNumber()); !suffix.empty())
    name += "-" + suffix;
  std::filesystem::path file = folder / shell::Widen(name + ".log");
  if (!log::OpenFile(shell::PathText(file), append))
    log::Print(log::kError, "log: cannot open %s; logging to standard error only", shell::PathText(file).c_str());
}

void LogHold(shell::HoldOutcome hold, const std::filesystem::path& hardDisk) {
  const std::string folder = shell::PathText(hardDisk);
  switch (hold) {
    case shell::HoldOutcome::kHeld:
      log::Print(log::kInfo, "boot: hard disk %s held for this instance", folder.c_str());
      break;
    case shell::HoldOutcome::kHandedOver:
      log::Print(log::kInfo, "boot: hard disk %s handed over by the previous instance", folder.c_str());
      break;
    case shell::HoldOutcome::kWaited:
      log::Print(log::kInfo, "boot: hard disk %s held once the previous instance let go of it", folder.c_str());
      break;
    case shell::HoldOutcome::kInUse:
    case shell::HoldOutcome::kFailed:
      log::Print(log::kError, "boot: cannot hold the hard disk %s; another process could use it meanwhile",
                 folder.c_str());
      break;
  }
}

void LoadSettings(const shell::TitleProfile& profile) {
  std::filesystem::path file = shell::ExeDirectory() / shell::Widen(profile.settingsFile);
  bool existed = std::filesystem::exists(file);
  settings::Load(file);
  if (profile.afterSettingsLoad) profile.afterSettingsLoad(settings::Get());
  // A first start writes the defaults for the player to edit; a file that exists is never
  // overwritten here, even when it did not parse.
  if (!existed && settings::Save())
    log::Print(log::kInfo, "settings: wrote the defaults to %s", shell::PathText(file.filename()).c_str());
  std::string text = settings::Print(settings::Get());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) log::Print(log::kInfo, "settings: %s", text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// The release check; false when the player chose not to go on (never, today: a different
// release starts after the warning).
void CheckRelease(const GameLocation& game) {
  const std::string& pinned = translation::Get().releaseSha1;
  boot::ReleaseResult release = boot::CheckRelease(game.xbe, pinned);
  switch (release.check) {
    case boot::ReleaseCheck::kSame:
      log::Print(log::kInfo, "boot: default.xbe is the expected release (SHA-1 %s)", release.digest.c_str());
      break;
    case boot::ReleaseCheck::kUnpinned:
      log::Print(log::kInfo, "boot: default.xbe SHA-1 %s (this build names no release to compare with)",
                 release.digest.c_str());
      break;
    case boot::ReleaseCheck::kDifferent:
      log::Print(log::kError, "boot: default.xbe SHA-1 %s is not the expected release %s",
                 release.digest.c_str(), pinned.c_str());
      shell::ShowMessage("This default.xbe is not the release " + shell::Profile().displayTitle +
                             " was made for. It will be started anyway, but it may not work.",
                         false);
      break;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  shell::InstallCrashHandlers();
  timeBeginPeriod(1);
  DeclareDpiAwareness();
  const shell::TitleProfile& profile = shell::Profile();
  const bool relaunched = shell::Relaunched();
  // A bad command line ends the program before it touches any instance's files: it is said in
  // the first instance's log (added to, not replaced) and in a message box.
  const std::string& badCommandLine = shell::CommandLineError();
  if (!badCommandLine.empty()) {
    OpenLog(profile, true);
    shell::ShowMessage("The command line is not valid: " + badCommandLine + ".", true);
    shell::ExitNow(2);
  }
  // The instance's hard disk is held before its log is opened: a process that finds another
  // one running there leaves the log, the saves and everything else of that one alone, and
  // says so in a message box (and on standard error).
  const std::filesystem::path hardDisk = boot::InstanceHardDisk();
  const shell::HoldOutcome hold =
      shell::HoldHardDisk(hardDisk, relaunched, std::chrono::milliseconds(boot::kRelaunchWaitMs + kHoldSpareMs));
  if (hold == shell::HoldOutcome::kInUse) {
    shell::ShowMessage(shell::HardDiskInUseMessage(profile.displayTitle, shell::InstanceNumber(),
                                                   shell::FreeInstances(shell::ExeDirectory())),
                       true);
    shell::ExitNow(kHardDiskInUse);
  }
  // A relaunched instance goes on with the log of the one that started it, which still writes
  // its last lines there while it waits for the handover.
  OpenLog(profile, relaunched);
  log::Print(log::kInfo, "boot: %s starting (instance %d)", profile.displayTitle.c_str(),
             shell::InstanceNumber());
  LogHold(hold, hardDisk);
  LoadSettings(profile);
  if (relaunched) {
    std::string line;
    for (const std::string& a : shell::Arguments()) line += (line.empty() ? "" : " ") + a;
    log::Print(log::kInfo, "Relaunched: %s", line.c_str());
  } else {
    shell::WriteSystemLog();
  }
  if (profile.startUp) profile.startUp();

  const wchar_t* assetDir = _wgetenv(L"HVN_ASSET_DIR");
  boot::GameProblem problem;
  std::optional<GameLocation> game =
      boot::LocateGame({shell::ExeDirectory(), assetDir ? shell::Narrow(assetDir) : ""}, &problem);
  if (!game && !problem.file.empty()) {
    // The player's game is there but damaged: that is what they need to hear, not that
    // nothing was found.
    shell::ShowMessage(shell::PathText(problem.file.filename()) + " is not a readable disc image: " + problem.reason + ".",
                       true);
    shell::ExitNow(1);
  }
  if (!game) {
    // With what was wrong with a place the player named.
    shell::ShowMessage(problem.namedPlace.empty() ? profile.noGameMessage
                                                  : profile.noGameMessage + "\n\n" + problem.namedPlace,
                       false);
    shell::ExitNow(0);
  }
  CheckRelease(*game);

  shell::ShowSplash();
  shell::CheckPendingHandover();
  HWND window = shell::CreateMainWindow(instance);
  if (!window) {
    shell::ShowMessage(kBootFailed, true);
    shell::ExitNow(1);
  }
  shell::StartImGui(window);
  input::Start();
  if (profile.windowCreated) profile.windowCreated(window);

  boot::BootOptions options;
  options.hardDisk = hardDisk;
  options.startTitle = !EnvironmentSet("HVN_BOOT_ONLY");
  // Leaving for the firmware: a launch of a translated image relaunches the program.
  kernel::SetFirmwareHooks({
      [](const std::string& path) { return boot::FindRecompiledImage(path); },
      [](const std::string& name) { boot::Relaunch(name); },
      [](int code) { shell::ExitNow(code); },
  });
  if (!boot::Boot(std::move(*game), options)) {
    shell::ShowMessage(kBootFailed, true);
    shell::ExitNow(1);
  }
  if (!options.startTitle) shell::ExitNow(0);

  MSG message;
  int code = 0;
  for (;;) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      code = int(message.wParam);
      break;
    }
    if (got == -1) {
      code = 1;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  shell::ExitNow(code);
}
