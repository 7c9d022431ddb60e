#pragma once
// What boot asks of the kernel beyond objects and threads: its data exports, the image's
// sections, the launch data page carried over a relaunch, and the way out to the firmware.

#include <cstdint>
#include <vector>

namespace boot {
struct XbeImage;
}

namespace kernel {

// Fills the kernel's data exports, starts the kernel clock that keeps the clock-driven ones
// current, and registers the image's sections for the section-loading calls. False after an error line. (The program installs its
// relaunch and exit as the kernel's way back to the firmware at start-up.)
bool StartForImage(const boot::XbeImage& image);

// The launch data page that a previous run left in launch.bin (4096 bytes at most), for
// the LaunchDataPage export; empty when the title was started afresh.
void SetLaunchData(std::vector<uint8_t> page);

}  // namespace kernel
