#include "host/gpu/backend.h"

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
  return g_extension;
}

std::atomic<bool>& FrameCaptureRequest() {
  static std::atomic<bool> request{false};
  return request;
}

}  // namespace gpu
