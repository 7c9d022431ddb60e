#pragma once
// The system library's launch of another image: the launch data page is filled and the
// console reboots into the image through the firmware, which relaunches the program when
// the image is one of its own (and ends it otherwise).

#include <cstdint>

namespace xapi {

// The launch data page's type for a launch by a title.
inline constexpr uint32_t kLaunchTypeTitle = 0;

// (image path or 0 for the dashboard, launch data or 0) -> does not return.
uint32_t LaunchImage(uint32_t path, uint32_t launchData);

}  // namespace xapi
