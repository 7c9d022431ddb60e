#pragma once
// The program's log: one line per call, to the log file and to standard error.
//
// `log` is a struct rather than a namespace because the C library already has a
// function of that name at global scope; a class may share a name with a function,
// and `log::Print` finds the class.

#include <cstdarg>
#include <cstdio>
#include <string>

// printf-style checking of format strings. MinGW's C++ library formats with its own C99
// printf (%zu, %lld), which "gnu_printf" describes; plain "printf" there means the older
// Microsoft one.
#ifdef __MINGW32__
#define HVN_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define HVN_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

struct log {
  // Levels: 1 and 2 are detail lines, written only when XBE_VERBOSE is set;
  // 3 is an error line ("error: "); 4 is information, always written.
  static constexpr int kDetail = 1;
  static constexpr int kDetail2 = 2;
  static constexpr int kError = 3;
  static constexpr int kInfo = 4;

  // Writes "[%9.3f] %s%s\n": seconds since start, prefix, text.
  static void Print(int level, const char* format, ...) HVN_PRINTF(2, 3);
  static void PrintV(int level, const char* format, va_list args);

  // Opens the log file (path in UTF-8), truncating it unless append is set; until then
  // lines go to standard error only. Each line is written whole at the end of the file as it
  // then is, so two processes may write one log.
  static bool OpenFile(const std::string& path, bool append = false);
  // Closes the log file; lines go to standard error only again.
  static void CloseFile();
  // The path of the open log file as OpenFile was given it; empty while there is none.
  static std::string FilePath();
  static void Flush();
  // Whether detail lines (levels 1 and 2) are written.
  static bool Verbose();
  static void SetVerbose(bool on);
  // Seconds since the log started counting (process start, in practice).
  static double Seconds();
  // Standard error is left out when set (tests that check their own output keep it quiet).
  static void SetQuietStderr(bool quiet);
  // A copy of every line goes to this sink too, when set (tests read the log this way).
  using Sink = void (*)(const std::string& line);
  static void SetSink(Sink sink);
  static Sink CurrentSink();
};
