// The save device's result byte as the script layer's services hand it on: read through the save
// device's own request for it, so it is 0 while no error is recorded and otherwise the code of
// the request that failed.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"
#include "title/platform/entries.h"

namespace script {

uint8_t SaveDeviceGetResultByte(X86Context& c) {
  return uint8_t(platform::kSaveDeviceRequest(c, platform::kSaveRequestGetResult, 0, 0));
}
GUEST_ROUTINE(kSaveGetResultByteAt, SaveDeviceGetResultByte, guest::Cdecl);

}  // namespace script
