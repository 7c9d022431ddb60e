// What the Windows program tests share: starting halvern.exe in a folder of its own, waiting
// on it, driving its diagnostic pad and reading the frames it captured.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

}  // namespace program_run
