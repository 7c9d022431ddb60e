#include "host/shell/log.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  std::string path;  // of file
  Clock::time_point start = Clock::now();
  std::atomic<bool> verbose{std::getenv("XBE_VERBOSE") != nullptr};
  std::atomic<bool> quietStderr{false};
  std::atomic<log::Sink> sink{nullptr};
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: threads may log during exit
  return *state;
}

// Started with the program's static initialisation, so the seconds count from start-up.
[[maybe_unused]] const bool kStarted = (State(), true);

}  // namespace

double log::Seconds() {
  return std::chrono::duration<double>(Clock::now() - State().start).count();
}

bool log::Verbose() { return State().verbose.load(std::memory_order_relaxed); }
void log::SetVerbose(bool on) { State().verbose.store(on); }
void log::SetQuietStderr(bool quiet) { State().quietStderr.store(quiet); }
void log::SetSink(Sink sink) { State().sink.store(sink); }
log::Sink log::CurrentSink() { return State().sink.load(); }

bool log::OpenFile(const std::string& path, bool append) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
#ifdef _WIN32
  // The path is UTF-8; the C library's narrow names are in the ANSI code page.
  std::wstring wide(path.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), wide.data(), int(wide.size()));
  wide.resize(size_t(n > 0 ? n : 0));
  FILE* f = _wfopen(wide.c_str(), append ? L"a" : L"w");
#else
  FILE* f = std::fopen(path.c_str(), append ? "a" : "w");
#endif
  if (!f) return false;
  if (s.file) std::fclose(s.file);
  s.file = f;
  s.path = path;
  return true;
}

void log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.path.clear();
}

std::string log::FilePath() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.path;
}

void log::Flush() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fflush(s.file);
  std::fflush(stderr);
}

void log::PrintV(int level, const char* format, va_list args) {
  LogState& s = State();
  if (level <= kDetail2 && !Verbose()) return;
  char text[2048];
  std::vsnprintf(text, sizeof text, format, args);
  char line[2200];
  std::snprintf(line, sizeof line, "[%9.3f] %s%s\n", Seconds(), level == kError ? "error: " : "",
                text);
  std::lock_guard lock(s.mutex);
  if (s.file) {
    std::fputs(line, s.file);
    // Errors and the information lines reach the file at once, so a program that hangs or is
    // ended from outside still leaves them; the detail lines stay buffered.
    if (level >= kError) std::fflush(s.file);
  }
  if (!s.quietStderr.load(std::memory_order_relaxed)) std::fputs(line, stderr);
  if (Sink sink = s.sink.load()) sink(line);
}

void log::Print(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintV(level, format, args);
  va_end(args);
}
