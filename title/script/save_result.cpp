// The save device's result byte as the script layer's services hand it on: read through the save
// device's own request for it, so it is 0 while no error is recorded and otherwise the code of
// the request that failed.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"

namespace script {
namespace {

constexpr guest::Entry<0x13FD24, guest::Cdecl, int32_t(int32_t code, int32_t a, int32_t b)> kResultSaveRequest;

}  // namespace

uint8_t SaveDeviceGetResultByte(X86Context& c) {
  return uint8_t(kResultSaveRequest(c, platform::kSaveRequestGetResult, 0, 0));
}
GUEST_ROUTINE(kSaveGetResultByteAt, SaveDeviceGetResultByte, guest::Cdecl);

}  // namespace script
