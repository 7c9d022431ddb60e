// Whether the save worker's last operation succeeded, as the script layer's services hand it on:
// the save device's result byte, read through the device's own request for it, is 0 while no
// error is recorded and otherwise the code of the failure.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"
#include "title/platform/entries.h"

namespace script {

uint8_t SaveDeviceGetResultByte(X86Context& c) {
  const uint8_t error = uint8_t(platform::kSaveDeviceRequest(c, platform::kSaveRequestGetResult, 0, 0));
  return error == 0 ? 1 : 0;
}
GUEST_ROUTINE(kSaveGetResultByteAt, SaveDeviceGetResultByte, guest::Cdecl);

}  // namespace script
