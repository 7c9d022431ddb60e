/*
 * Makes links, swaps folders, copies descriptors and runs killable children for the file system
 * tests through POSIX calls. FolderSwapper shares its State with one thread, which Stop signals
 * and joins before it reads the count. KilledRun forks, so the child has a copy of the parent's
 * memory and needs neither the test name nor the folder.
 */
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "host/shell/files_testing.h"

namespace files_testing {

void RemoveAll(const std::filesystem::path& path) { files::RemoveTree(path); }

// A junction is the Windows form of a link to a folder; here both are symbolic links.
bool MakeHostLink(const std::filesystem::path& link, const std::filesystem::path& target, LinkKind kind) {
  std::error_code ec;
  if (kind == LinkKind::File)
    std::filesystem::create_symlink(target, link, ec);
  else
    std::filesystem::create_directory_symlink(target, link, ec);
  return !ec;
}

struct FolderSwapper::State {
  std::atomic<bool> stop{false};
  int swaps = 0;
  std::thread thread;
};

FolderSwapper::FolderSwapper(const std::filesystem::path& folder, const std::filesystem::path& outside)
    : state_(std::make_unique<State>()) {
  // The thread holds a bare pointer to the state, so the destructor joins it through Stop before
  // state_ is freed.
  state_->thread = std::thread([state = state_.get(), folder, outside] {
    std::filesystem::path away = folder;
    away += ".away";
    while (!state->stop) {
      if (::rename(folder.c_str(), away.c_str()) != 0) continue;
      if (::symlink(outside.c_str(), folder.c_str()) == 0) {
        ++state->swaps;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::unlink(folder.c_str());
      }
      ::rename(away.c_str(), folder.c_str());
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
}

FolderSwapper::~FolderSwapper() { Stop(); }

int FolderSwapper::Stop() {
  if (state_->thread.joinable()) {
    state_->stop = true;
    state_->thread.join();
  }
  return state_->swaps;
}

intptr_t CopyHandle(intptr_t handle) { return ::dup(int(handle)); }

KilledRun::KilledRun(const std::function<void()>& body, const std::string&, const std::filesystem::path&) {
  const pid_t child = ::fork();
  if (child == 0) {
    // _exit skips the exit handlers and static destructors inherited from the parent, so the child
    // does not run the test program's teardown too.
    body();
    ::_exit(0);
  }
  started_ = child > 0;
  process_ = child;
}

KilledRun::~KilledRun() { Kill(); }

void KilledRun::Kill() {
  if (!started_) return;
  // Cleared first, so the destructor after an explicit Kill does not signal a process id that was
  // already reaped.
  started_ = false;
  ::kill(pid_t(process_), SIGKILL);
  int status = 0;
  ::waitpid(pid_t(process_), &status, 0);
}

std::filesystem::path KilledRun::ChildFolder() { return {}; }

}  // namespace files_testing
