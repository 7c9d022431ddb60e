#pragma once
// What boot needs of the kernel beyond objects and threads: its data exports and its
// clock. Until those are part of the build, kernel_seam.cpp holds stand-ins that say so in
// the log; the kernel replaces that file with its own definitions.

#include <cstdint>
#include <vector>

namespace boot {
struct XbeImage;
}

namespace kernel {

// Fills the kernel's data exports for the loaded image (versions, hardware information,
// the image's file name) and starts the kernel clock. False after an error line.
bool StartForImage(const boot::XbeImage& image);

// The launch data page that a previous run left in launch.bin (4096 bytes at most), for
// the LaunchDataPage export; empty when the title was started afresh.
void SetLaunchData(std::vector<uint8_t> page);

}  // namespace kernel
