#pragma once
// Where the presented frame lies in the window: the largest rectangle of the frame's shape
// that the window holds, centred; the present fills the rest of the window with black. The
// frame keeps its shape whatever the window's (a 16:10 or 4:3 desktop, a window the player
// sized), and a window of the frame's own shape shows it whole.

#include <cstdint>

namespace gpu {

// A rectangle of window pixels: its top left corner and its size.
struct WindowRect {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The frame of frame_width x frame_height pixels scaled to fit a window of window_width x
// window_height and centred. The side that does not fill the window is rounded to the
// nearest pixel (at least one); an odd pixel left over goes to the right or bottom bar. A
// frame or window with no pixels gives the whole window.
WindowRect FitToWindow(uint32_t frame_width, uint32_t frame_height, uint32_t window_width, uint32_t window_height);

}  // namespace gpu
