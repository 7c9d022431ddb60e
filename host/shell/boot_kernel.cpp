/*
 * Kernel steps of a boot: the data exports are filled before the clock starts, because the clock
 * writes into them.
 */
#include "host/shell/boot_kernel.h"

#include <algorithm>

#include "host/kernel/clock.h"
#include "host/kernel/data_exports.h"
#include "host/kernel/firmware.h"
#include "host/kernel/sections.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "host/shell/xbe.h"

namespace kernel {

bool StartForImage(const boot::XbeImage& image) {
  InitializeDataExports();
  StartClock();
  for (const boot::XbeSection& section : image.sections)
    RegisterSection(section.name, section.virtualAddress, section.virtualSize);
  return true;
}

void SetLaunchData(std::vector<uint8_t> page) {
  // An empty page returns before anything is allocated, so a title started afresh still finds no
  // launch data page.
  if (page.empty()) return;
  const uint32_t at = EnsureLaunchDataPage();
  if (!at) {
    log::Print(log::kError, "boot: no guest memory for the launch data page");
    return;
  }
  // The copy is clipped to kLaunchPageSize, so a longer vector cannot overrun the guest page.
  memory::CopyToGuest(at, page.data(), std::min<size_t>(page.size(), kLaunchPageSize));
  log::Print(log::kInfo, "boot: launch data of %zu bytes carried over", page.size());
}

}  // namespace kernel
