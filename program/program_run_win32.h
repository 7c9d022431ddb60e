// What the Windows program tests share: starting halvern.exe in a folder of its own, waiting
// on it, driving its diagnostic pad and reading the frames it captured.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/test_files.h"

namespace program_run {

// A captured frame, 0xAARRGGBB pixels top-down.
struct Capture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// The 32-bit BMP files the captures write; an empty capture when the file is not one.
inline Capture ReadCapture(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Capture capture;
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return capture;
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  const uint32_t offset = u32(10), width = u32(18);
  const int32_t height = int32_t(u32(22));
  const uint32_t rows = uint32_t(height < 0 ? -height : height);
  if (bytes.size() < offset + size_t(width) * rows * 4) return capture;
  capture.width = width;
  capture.height = rows;
  capture.pixels.resize(size_t(width) * rows);
  for (uint32_t y = 0; y < rows; ++y) {
    const uint32_t source = height < 0 ? y : rows - 1 - y;
    std::memcpy(&capture.pixels[size_t(y) * width], bytes.data() + offset + size_t(source) * width * 4,
                size_t(width) * 4);
  }
  return capture;
}

// The final images of the captures written so far into `captures`, oldest first: each
// capture's folder lists an image in its frame.txt once the image is written.
inline std::vector<std::filesystem::path> FinalCaptures(const std::filesystem::path& captures) {
  std::vector<std::filesystem::path> finals;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(captures, error)) {
    std::ifstream frame(e.path() / "frame.txt");
    for (std::string line; std::getline(frame, line);)
      if (line.starts_with("image ") && line.find("-final.bmp") != std::string::npos)
        finals.push_back(e.path() / line.substr(6, line.find(' ', 6) - 6));
  }
  std::sort(finals.begin(), finals.end());
  return finals;
}

// Starts `folder`/halvern.exe in that folder with its standard handles on NUL, in this
// process's environment or the given block; the process, or null (GetLastError says why).
inline HANDLE StartHalvern(const std::filesystem::path& folder, wchar_t* environment = nullptr) {
  std::wstring line = L"\"" + (folder / "halvern.exe").wstring() + L"\"";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, environment ? CREATE_UNICODE_ENVIRONMENT : 0,
                     environment, folder.c_str(), &startup, &info);
  const DWORD error = GetLastError();
  CloseHandle(nul);
  if (!started) {
    SetLastError(error);
    return nullptr;
  }
  CloseHandle(info.hThread);
  return info.hProcess;
}

inline bool Running(HANDLE process) { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

// Waits until the condition holds or the limit passes; with a process, also stops once it has
// ended. Answers the condition.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                    HANDLE process = nullptr) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    if (process && !Running(process)) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// One line for the diagnostic pad (the command file `pad.txt` of the folder); true once the
// program has taken it.
inline bool SendPad(shell_test::ScratchFolder& folder, const std::string& command, HANDLE process = nullptr) {
  folder.Write("pad.txt", command + "\n");
  return WaitFor([&] { return std::filesystem::file_size(folder.path() / "pad.txt") == 0; },
                 std::chrono::seconds(20), process);
}

// Guest memory of the running program, read through its diagnostic pad's peeks (it runs with
// HVN_TEST_INPUT set): the words at the addresses, or none once 20 s have passed without them or
// when one is outside guest memory.
inline std::optional<std::vector<uint32_t>> PeekWords(shell_test::ScratchFolder& folder,
                                                      const std::vector<uint32_t>& addresses, HANDLE process) {
  const size_t from = folder.Read("logs/halvern.log").size();
  std::string line = "TEST_PEEK";
  char hex[16];
  for (const uint32_t a : addresses) {
    std::snprintf(hex, sizeof hex, " %08X", a);
    line += hex;
  }
  if (!SendPad(folder, line, process)) return std::nullopt;
  std::vector<uint32_t> words;
  bool outside = false;
  WaitFor([&] {
    const std::string log = folder.Read("logs/halvern.log");
    words.clear();
    for (const uint32_t a : addresses) {
      std::snprintf(hex, sizeof hex, "%08X", a);
      if (log.find("HVN guest word " + std::string(hex) + ": outside", from) != std::string::npos) outside = true;
      const std::string key = "HVN guest word " + std::string(hex) + " = ";
      const size_t at = log.find(key, from);
      if (at == std::string::npos || log.size() < at + key.size() + 8) return outside;
      words.push_back(uint32_t(std::stoul(log.substr(at + key.size(), 8), nullptr, 16)));
    }
    return true;
  }, std::chrono::seconds(20), process);
  if (outside || words.size() != addresses.size()) return std::nullopt;
  return words;
}

// The string at a guest address of the running program (bytes other than printable ASCII as
// \xNN), or none as for PeekWords.
inline std::optional<std::string> PeekText(shell_test::ScratchFolder& folder, uint32_t address, HANDLE process) {
  const size_t from = folder.Read("logs/halvern.log").size();
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", address);
  if (!SendPad(folder, "TEST_PEEK_TEXT " + std::string(hex), process)) return std::nullopt;
  std::optional<std::string> text;
  const std::string key = "HVN guest text " + std::string(hex) + " = \"";
  WaitFor([&] {
    const std::string log = folder.Read("logs/halvern.log");
    const size_t at = log.find(key, from);
    if (at == std::string::npos) return false;
    const size_t end = log.find('"', at + key.size());
    if (end == std::string::npos) return false;
    text = log.substr(at + key.size(), end - at - key.size());
    return true;
  }, std::chrono::seconds(20), process);
  return text;
}

inline float AsFloat(uint32_t word) {
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

}  // namespace program_run
