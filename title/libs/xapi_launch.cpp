#include "title/libs/xapi_launch.h"

#include "host/kernel/firmware.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace xapi {

uint32_t LaunchImage(uint32_t path, uint32_t launchData) {
  uint32_t page = kernel::EnsureLaunchDataPage();
  if (page) {
    memory::FillGuest(page, 0, kernel::kLaunchDataOffset);
    memory::Store32(page + kernel::kLaunchTypeOffset, kLaunchTypeTitle);
    // The path is kept as the title gives it; the shell recognises an image by the name
    // that ends it.
    memory::WriteGuestCString(page + kernel::kLaunchPathOffset,
                              memory::ReadGuestCString(path, kernel::kLaunchPathSize - 1),
                              kernel::kLaunchPathSize);
    if (launchData)
      memory::MoveInGuest(page + kernel::kLaunchDataOffset, launchData, kernel::kLaunchDataSize);
    else
      memory::FillGuest(page + kernel::kLaunchDataOffset, 0, kernel::kLaunchDataSize);
  }
  kernel::ReturnToFirmware(uint32_t(kernel::FirmwareReturn::QuickReboot));
}
GUEST_ROUTINE(0x15759D, LaunchImage, guest::Stdcall);

}  // namespace xapi
