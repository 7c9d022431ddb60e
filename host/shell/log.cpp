#include "host/shell/log.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <string>
#include <memory>
#include <mutex>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Larger than any line (see PrintV), so that a flush writes whole lines only.
constexpr size_t kFileBuffer = 64 * 1024;

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;  // file's, of kFileBuffer bytes
  size_t buffered = 0;             // bytes of it not yet written
  std::string path;  // of file
#ifdef _WIN32
  HANDLE shared = nullptr;  // the named mutex every process writing this file takes around a write
#endif
  Clock::time_point start = Clock::now();
  std::atomic<bool> verbose{std::getenv("XBE_VERBOSE") != nullptr};
  std::atomic<bool> quietStderr{false};
  std::atomic<log::Sink> sink{nullptr};
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: threads may log during exit
  return *state;
}

// Writes what the file's buffer holds. On Windows the C library puts an appending write at
// the end by moving to the end first and then writing there, which another process writing
// the same file (the instance that relaunched this one) can slip between: a named mutex of
// the file's path, taken by every instance around each write, keeps the two steps together.
void FlushFile(LogState& s, bool close) {
  if (!s.file) return;
#ifdef _WIN32
  const DWORD waited = s.shared ? WaitForSingleObject(s.shared, 5000) : WAIT_FAILED;
#endif
  if (close)
    std::fclose(s.file);
  else
    std::fflush(s.file);
#ifdef _WIN32
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ReleaseMutex(s.shared);
  if (close && s.shared) {
    CloseHandle(s.shared);
    s.shared = nullptr;
  }
#endif
  if (close) s.file = nullptr;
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

// Every line lands at the end of the file, wherever another process that has the same log
// open (the instance that relaunched this one, waiting for the handover) has got to: the
// file is opened for appending only, so no write goes to an offset of its own and nothing
// written by one is overwritten by the other or leaves a gap.
bool log::OpenFile(const std::string& path, bool append) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
#ifdef _WIN32
  // The path is UTF-8; the C library's narrow names are in the ANSI code page.
  std::wstring wide(path.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), wide.data(), int(wide.size()));
  wide.resize(size_t(n > 0 ? n : 0));
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  if (!append) {
    HANDLE emptied = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (emptied == INVALID_HANDLE_VALUE) return false;
    CloseHandle(emptied);
  }
  // Append access alone: the system puts each write at the end of the file, as it is then.
  HANDLE h = CreateFileW(wide.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return false;
  }
  FILE* f = _fdopen(fd, "ab");
  if (!f) {
    _close(fd);
    return false;
  }
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append ? 0 : O_TRUNC), 0644);
  if (fd < 0) return false;
  FILE* f = ::fdopen(fd, "a");
  if (!f) {
    ::close(fd);
    return false;
  }
#endif
  // Whole lines per write: a line never straddles two writes, so lines of two processes
  // never mix.
  auto buffer = std::make_unique<char[]>(kFileBuffer);
  std::setvbuf(f, buffer.get(), _IOFBF, kFileBuffer);
  FlushFile(s, true);
  s.file = f;
#ifdef _WIN32
  std::wstring key = L"Local\\halvern-log-";
  std::wstring folded = wide;
  for (wchar_t& ch : folded) ch = ch == L'/' ? L'\\' : wchar_t(towlower(ch));
  key += std::to_wstring(std::hash<std::wstring>{}(folded));
  s.shared = CreateMutexW(nullptr, FALSE, key.c_str());
#endif
  s.buffer = std::move(buffer);
  s.buffered = 0;
  s.path = path;
  return true;
}

void log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  FlushFile(s, true);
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
  FlushFile(s, false);
  s.buffered = 0;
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
#ifdef _WIN32
    // The file is written as bytes: its lines end as Windows text does.
    char bytes[2 * sizeof line];
    size_t used = 0;
    for (const char* p = line; *p; ++p) {
      if (*p == '\n') bytes[used++] = '\r';
      bytes[used++] = *p;
    }
#else
    const char* bytes = line;
    const size_t used = std::strlen(line);
#endif
    // A line that would not fit in what is left of the buffer goes out after the lines before
    // it, never split across two writes.
    if (s.buffered + used > kFileBuffer) {
      FlushFile(s, false);
      s.buffered = 0;
    }
    std::fwrite(bytes, 1, used, s.file);
    s.buffered += used;
    // Errors and the information lines reach the file at once, so a program that hangs or is
    // ended from outside still leaves them; the detail lines stay buffered.
    if (level >= kError) {
      FlushFile(s, false);
      s.buffered = 0;
    }
  }
  if (!s.quietStderr.load(std::memory_order_relaxed)) {
    // Whole lines, each as it is printed: on a pipe the C runtime would otherwise hold them in
    // blocks, and a program stopped early would leave a torn line behind.
    std::fputs(line, stderr);
    std::fflush(stderr);
  }
  if (Sink sink = s.sink.load()) sink(line);
}

void log::Print(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintV(level, format, args);
  va_end(args);
}
