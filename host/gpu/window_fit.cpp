#include "host/gpu/window_fit.h"

#include <algorithm>

namespace gpu {

WindowRect FitToWindow(uint32_t frame_width, uint32_t frame_height, uint32_t window_width, uint32_t window_height) {
  WindowRect r{0, 0, window_width, window_height};
  if (frame_width == 0 || frame_height == 0 || window_width == 0 || window_height == 0) return r;
  const uint64_t fw = frame_width, fh = frame_height, ww = window_width, wh = window_height;
  if (ww * fh > wh * fw) {
    // Wider than the frame: full height, bars left and right.
    r.width = uint32_t(std::clamp<uint64_t>((2 * wh * fw + fh) / (2 * fh), 1, ww));
    r.x = (window_width - r.width) / 2;
  } else {
    // Taller (or the frame's shape): full width, bars above and below.
    r.height = uint32_t(std::clamp<uint64_t>((2 * ww * fh + fw) / (2 * fw), 1, wh));
    r.y = (window_height - r.height) / 2;
  }
  return r;
}

}  // namespace gpu
