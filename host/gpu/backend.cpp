/*
 * Holds the process-wide extension pointer and frame capture flag, and tells from an environment
 * list whether the next frame should be captured.
 */
#include "host/gpu/backend.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace gpu {
namespace {
std::mutex g_extensionMutex;
std::shared_ptr<Extension> g_extension;
}  // namespace

void SetCurrentExtension(std::shared_ptr<Extension> extension) {
  std::lock_guard lock(g_extensionMutex);
  g_extension = std::move(extension);
}

std::shared_ptr<Extension> CurrentExtension() {
  std::lock_guard lock(g_extensionMutex);
  // The returned copy holds its own reference, so the extension outlives a replacement made by
  // another thread while the caller uses it.
  return g_extension;
}

std::atomic<bool>& FrameCaptureRequest() {
  static std::atomic<bool> request{false};
  return request;
}

std::vector<uint64_t> ParseCaptureFrames(const char* text) {
  std::vector<uint64_t> frames;
  if (text == nullptr) return frames;
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(p, &end, 10);
    if (end == p) {  // not a number: the rest is ignored
      break;
    }
    if (n > 0) frames.push_back(n);
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return frames;
}

bool CaptureFrameAfter(uint64_t presented) {
  // Parsed on the first call only. With "9", a count of 8 matches, since the next frame is the
  // ninth.
  static const std::vector<uint64_t> frames = ParseCaptureFrames(std::getenv("XBE_CAPTURE_FRAME"));
  return std::find(frames.begin(), frames.end(), presented + 1) != frames.end();
}

}  // namespace gpu
