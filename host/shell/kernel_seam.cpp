// Stand-ins for the kernel's data exports and clock until they are part of the build (see
// the header).
#include "host/shell/kernel_seam.h"

#include "host/shell/log.h"

namespace kernel {

bool StartForImage(const boot::XbeImage& image) {
  log::Print(log::kInfo, "boot: no kernel data exports or clock in this build");
  return true;
}

void SetLaunchData(std::vector<uint8_t> page) {
  if (!page.empty())
    log::Print(log::kInfo, "boot: launch data of %zu bytes not passed on (no kernel in this build)",
               page.size());
}

}  // namespace kernel
