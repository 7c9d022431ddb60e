#include "title/libs/xapi_errors.h"
#include "title/libs/entries.h"

#include "host/kernel/objects.h"

namespace xapi {
namespace {

// Every guest thread runs on a host thread of its own, so this is per guest thread.
thread_local uint32_t t_lastError = kErrorSuccess;

}  // namespace

uint32_t GetLastError() { return t_lastError; }
GUEST_OVERRIDE(libs::kGetLastErrorAt, GetLastError, guest::Stdcall);

void SetLastError(uint32_t error) { t_lastError = error; }

uint32_t ErrorFromStatus(uint32_t status) {
  struct Pair {
    uint32_t status, error;
  };
  static constexpr Pair kTable[] = {
      {kernel::kStatusSuccess, kErrorSuccess},
      {kernel::kStatusPending, kErrorIoPending},
      {kernel::kStatusInvalidHandle, kErrorInvalidHandle},
      {kernel::kStatusObjectTypeMismatch, kErrorInvalidHandle},
      {kernel::kStatusInvalidParameter, kErrorInvalidParameter},
      {kernel::kStatusNoMemory, kErrorNotEnoughMemory},
      {kernel::kStatusObjectNameNotFound, kErrorFileNotFound},
      {kernel::kStatusObjectNameCollision, kErrorAlreadyExists},
      {kernel::kStatusMutantNotOwned, kErrorNotOwner},
      {kernel::kStatusSemaphoreLimitExceeded, kErrorTooManyPosts},
      {kernel::kStatusNotImplemented, kErrorCallNotImplemented},
      {0xC0000011, kErrorHandleEof},        // end of file
      {0xC000003A, kErrorPathNotFound},     // object path not found
      {0xC0000022, kErrorAccessDenied},     // access denied
      {0xC00000BA, kErrorAccessDenied},     // a folder where a file was asked for
      {0xC000007F, kErrorDiskFull},         // disk full
      {0xC0000001, kErrorGenFailure},       // unsuccessful
      {0xC000009C, kErrorCrc},              // the device's data cannot be read
      {0xC00000BB, kErrorNotSupported},     // not supported
  };
  for (const Pair& p : kTable)
    if (p.status == status) return p.error;
  // Unknown failures: the library passes the status itself on.
  return status;
}

uint32_t SetLastErrorFromStatus(uint32_t status) {
  uint32_t error = ErrorFromStatus(status);
  SetLastError(error);
  return error;
}

}  // namespace xapi
