// The whole program on the synthetic disc: boot, the title thread's start-up, the front end's
// menu and the new game its first entry starts, as the whole-program test runs it. Measures the
// time from the boot's start to the first frame on the menu, the title thread's CPU time and the
// wall time per presented frame while the menu stays up, then the time from the boot's start to
// the hero's first gameplay frame and the title thread's CPU time per gameplay frame.
//
//   build/bench/bench/whole_program_bench [--runs N] [--seconds S] [--fps-cap N]
//
// Each run is a process of its own (the title thread runs until the process ends, and guest
// memory is not reset between boots): the program starts itself once per run and prints the
// median of the runs' figures. --fps-cap is the settings' frame cap (default 0, no limit: the
// figures are then the frames' own cost); the native device draws nothing, so a frame is the
// title's work and the Direct3D layer's recording of it.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/input/fake_gamepads.h"
#include "host/input/gamepads.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/boot.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/title_profile.h"
#include "program/new_game_run.h"
#include "program/synthetic_disc.h"
#include "title/frontend/front_end.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_records.h"
#include "title/state/frame.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The figures of one run, as the child prints them on one line.
struct Figures {
  double startToMenu = 0;  // seconds from the boot's start to the first menu frame
  double menuFrame = 0;    // the title's frame counter then
  double titleCpu = 0;     // per frame on the menu, seconds
  double renderCpu = 0;
  double processCpu = 0;
  double wall = 0;
  double startToGameplay = 0;  // seconds from the boot's start to the hero's first gameplay frame
  double gameplayFrame = 0;    // the title's frame counter then
  double gameplayTitleCpu = 0;  // per gameplay frame, seconds
};

// The root timeline of the open front end's first movie, or 0.
uint32_t MenuRootTimeline() {
  const uint32_t list = frontend::FrontEndOpenLevels.Get();
  if (list == 0 || memory::Load32(list) == 0) return 0;
  const uint32_t movie = memory::Ref<frontend::SwfLevel>(memory::Load32(list)).movie;
  return movie ? memory::Ref<frontend::SwfMovie>(movie).rootTimeline : 0;
}
bool MenuShown() { return frontend::FrontEndMode.Get() == 0 && MenuRootTimeline() != 0; }

// The id of this process's host thread of that name (its first), or 0.
pid_t ThreadNamed(const char* name) {
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return 0;
  pid_t found = 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    char comm[64] = {};
    const std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
      if (std::fgets(comm, sizeof comm, f)) comm[std::strcspn(comm, "\n")] = 0;
      std::fclose(f);
    }
    if (std::strcmp(comm, name) == 0) {
      found = pid_t(std::atoi(e->d_name));
      break;
    }
  }
  closedir(dir);
  return found;
}

// CPU time of one thread of this process: its own run time in nanoseconds (schedstat), or, where
// the kernel keeps none, user and system time from its accounting (whole ticks of 10 ms, which over
// a capped frame's fraction of a millisecond say little).
double ThreadCpuSeconds(pid_t tid) {
  if (std::FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/schedstat").c_str(), "r")) {
    unsigned long long ns = 0;
    const bool read = std::fscanf(f, "%llu", &ns) == 1;
    std::fclose(f);
    if (read) return 1e-9 * double(ns);
  }
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return 0;
  // The fields after the name, which is in parentheses and may hold spaces: utime and stime
  // are the 14th and 15th fields of the line, the 12th and 13th after the name's end.
  const char* p = std::strrchr(line, ')');
  if (!p) return 0;
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// A run's own folder, under the system's temporary folder.
std::filesystem::path RunFolder(pid_t run) {
  return std::filesystem::temp_directory_path() / ("hvn-whole-bench-" + std::to_string(run));
}

// A run reports on its standard output, which the parent reads; its standard error (the log's
// echo) goes nowhere.
[[noreturn]] void Fail(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
  _exit(1);
}

// One run: boots the disc and prints its figures. Never returns (the title thread does not end).
[[noreturn]] void Run(double seconds, int fpsCap) {
  const std::filesystem::path folder = RunFolder(getpid());
  std::filesystem::remove_all(folder);
  const disc::ProgramFolder written = disc::WriteProgramFolder(disc::FrontEndDisc(), folder);
  log::OpenFile((folder / "halvern.log").string());
  runtime::SetTrapHandler([](const runtime::TrapInfo& info) {
    std::printf("guest trap at %08X: %s\n", info.address, info.message.c_str());
    std::fflush(stdout);
    log::Flush();
    _exit(3);
  });
  settings::Get().fps_cap = fpsCap;
  if (shell::Profile().startUp) shell::Profile().startUp();
  constexpr uint32_t kPad = 7;
  input::FakeGamepads& pads = input::InstallFakeGamepads();
  pads.Plug(kPad);
  input::Start();

  const Clock::time_point start = Clock::now();
  std::optional<GameLocation> game = boot::LocateGame({folder, written.disc.string()});
  if (!game || !boot::Boot(std::move(*game), {folder / "hdd", true})) Fail("the disc does not boot");

  // Polled finely, so that the time is within a fraction of a frame of the update that opened
  // the menu.
  Figures f;
  while (!MenuShown()) {
    if (Clock::now() - start > 60s) Fail("the menu did not come up within a minute");
    std::this_thread::sleep_for(100us);
  }
  f.startToMenu = Seconds(Clock::now() - start);
  f.menuFrame = state::FrameCounter.Get();

  const pid_t title = ThreadNamed("main"), render = ThreadNamed("render");
  if (title == 0 || render == 0) Fail("the title or render thread is not found");
  std::this_thread::sleep_for(500ms);  // past the menu's first frames

  const int32_t frames0 = state::FrameCounter.Get();
  const double title0 = ThreadCpuSeconds(title), render0 = ThreadCpuSeconds(render);
  const double process0 = ProcessCpuSeconds();
  const Clock::time_point wall0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int32_t frames = state::FrameCounter.Get() - frames0;
  const double wall = Seconds(Clock::now() - wall0);
  const double titleCpu = ThreadCpuSeconds(title) - title0, renderCpu = ThreadCpuSeconds(render) - render0;
  const double processCpu = ProcessCpuSeconds() - process0;
  if (frames <= 0) Fail("no frames on the menu");
  if (!MenuShown()) Fail("the menu went away");
  f.titleCpu = titleCpu / frames;
  f.renderCpu = renderCpu / frames;
  f.processCpu = processCpu / frames;
  f.wall = wall / frames;

  // The new game: its first gameplay frame, then the title thread's time per gameplay frame.
  new_game::StartFromMenu(pads, kPad);
  while (!new_game::InGameplay(new_game::PlacedHero())) {
    if (Clock::now() - start > 120s) Fail("the hero's first gameplay frame did not come within two minutes");
    std::this_thread::sleep_for(100us);
  }
  f.startToGameplay = Seconds(Clock::now() - start);
  f.gameplayFrame = state::FrameCounter.Get();
  std::this_thread::sleep_for(500ms);
  const int32_t playFrames0 = state::FrameCounter.Get();
  const double playTitle0 = ThreadCpuSeconds(title);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int32_t playFrames = state::FrameCounter.Get() - playFrames0;
  if (playFrames <= 0) Fail("no gameplay frames");
  f.gameplayTitleCpu = (ThreadCpuSeconds(title) - playTitle0) / playFrames;
  std::printf("figures %.6f %.0f %.9f %.9f %.9f %.9f %d %.6f %.0f %.9f\n", f.startToMenu, f.menuFrame, f.titleCpu,
              f.renderCpu, f.processCpu, f.wall, frames, f.startToGameplay, f.gameplayFrame, f.gameplayTitleCpu);
  std::fflush(stdout);
  _exit(0);  // the title still reads its disc: the parent removes the folder
}

// Starts this program for one run and reads its figures.
std::optional<Figures> RunChild(const char* self, double seconds, int fpsCap) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string secondsText = std::to_string(seconds), capText = std::to_string(fpsCap);
  std::vector<char*> args = {const_cast<char*>(self), const_cast<char*>("--run"),
                             const_cast<char*>(secondsText.c_str()), const_cast<char*>(capText.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (rc == 0) {
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  }
  close(out[0]);
  if (rc != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  Figures f;
  int frames = 0;
  const size_t at = text.find("figures ");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
      std::sscanf(text.c_str() + at, "figures %lf %lf %lf %lf %lf %lf %d %lf %lf %lf", &f.startToMenu, &f.menuFrame,
                  &f.titleCpu, &f.renderCpu, &f.processCpu, &f.wall, &frames, &f.startToGameplay, &f.gameplayFrame,
                  &f.gameplayTitleCpu) != 10) {
    std::fprintf(stderr, "%sthe run's log: %s\n", text.c_str(), (RunFolder(pid) / "halvern.log").c_str());
    return std::nullopt;
  }
  std::error_code ignored;
  std::filesystem::remove_all(RunFolder(pid), ignored);
  std::printf("run: menu after %.3f s (frame %.0f); per frame on the menu: title %.1f us CPU, render %.1f us CPU, "
              "process %.1f us CPU, %.1f us wall (%d frames); first gameplay frame after %.3f s (frame %.0f); "
              "per gameplay frame: title %.1f us CPU\n",
              f.startToMenu, f.menuFrame, 1e6 * f.titleCpu, 1e6 * f.renderCpu, 1e6 * f.processCpu, 1e6 * f.wall,
              frames, f.startToGameplay, f.gameplayFrame, 1e6 * f.gameplayTitleCpu);
  std::fflush(stdout);
  return f;
}

double Median(std::vector<Figures>& runs, double Figures::*field) {
  std::sort(runs.begin(), runs.end(), [&](const Figures& a, const Figures& b) { return a.*field < b.*field; });
  const size_t n = runs.size();
  return n % 2 ? runs[n / 2].*field : (runs[n / 2 - 1].*field + runs[n / 2].*field) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) Run(std::atof(argv[2]), std::atoi(argv[3]));
  int runs = 5, fpsCap = 0;
  double seconds = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(0.1, std::atof(argv[i + 1]));
    if (std::strcmp(argv[i], "--fps-cap") == 0) fpsCap = std::clamp(std::atoi(argv[i + 1]), 0, 1000);
  }
  std::printf("%d runs, %.1f s on the menu and in the game each, frame cap %s\n", runs, seconds,
              fpsCap ? std::to_string(fpsCap).c_str() : "off");
  std::vector<Figures> all;
  for (int i = 0; i < runs; ++i) {
    std::optional<Figures> f = RunChild(argv[0], seconds, fpsCap);
    if (!f) {
      std::fprintf(stderr, "whole_program_bench: run %d failed\n", i + 1);
      return 1;
    }
    all.push_back(*f);
  }
  std::printf("median: menu after %.3f s (frame %.0f); per frame on the menu: title %.1f us CPU, render %.1f us CPU, "
              "process %.1f us CPU, %.1f us wall; first gameplay frame after %.3f s (frame %.0f); per gameplay "
              "frame: title %.1f us CPU\n",
              Median(all, &Figures::startToMenu), Median(all, &Figures::menuFrame),
              1e6 * Median(all, &Figures::titleCpu), 1e6 * Median(all, &Figures::renderCpu),
              1e6 * Median(all, &Figures::processCpu), 1e6 * Median(all, &Figures::wall),
              Median(all, &Figures::startToGameplay), Median(all, &Figures::gameplayFrame),
              1e6 * Median(all, &Figures::gameplayTitleCpu));
  return 0;
}
