#include "title/libs/xapi_files.h"
#include "title/libs/entries.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "host/kernel/threads.h"
#include "host/shell/files.h"
#include "host/shell/log.h"
#include "title/libs/xapi_sync.h"

namespace xapi {
namespace {

std::shared_ptr<kernel::File> FileFor(uint32_t handle) {
  return std::dynamic_pointer_cast<kernel::File>(objects::LookupHandle(handle));
}

// Reads size bytes at offset into guest memory; done gets the bytes moved.
uint32_t ReadIntoGuest(kernel::File& file, uint64_t offset, uint32_t buffer, uint32_t size, uint32_t& done) {
  done = 0;
  std::vector<uint8_t> chunk(std::min(size, kGuestChunk));
  while (done < size) {
    uint32_t got = 0;
    const uint32_t want = std::min(size - done, kGuestChunk);
    const uint32_t status = file.ReadAt(offset + done, chunk.data(), want, got);
    if (status != files::kStatusSuccess) return status;
    if (got && !memory::CopyToGuest(buffer + done, chunk.data(), got)) return files::kStatusInvalidParameter;
    done += got;
    if (got < want) break;
  }
  return files::kStatusSuccess;
}

uint32_t WriteFromGuest(kernel::File& file, uint64_t offset, uint32_t buffer, uint32_t size, uint32_t& done) {
  done = 0;
  std::vector<uint8_t> chunk(std::min(size, kGuestChunk));
  while (done < size) {
    const uint32_t want = std::min(size - done, kGuestChunk);
    if (!memory::CopyFromGuest(chunk.data(), buffer + done, want)) return files::kStatusInvalidParameter;
    uint32_t put = 0;
    const uint32_t status = file.WriteAt(offset + done, chunk.data(), want, put);
    if (status != files::kStatusSuccess) return status;
    done += put;
  }
  return files::kStatusSuccess;
}

void SignalEvent(uint32_t handle) {
  if (handle == 0) return;
  if (auto event = objects::LookupHandle(handle)) objects::SetEvent(*event);
}


}  // namespace

std::string GuestPath(uint32_t address) { return memory::ReadGuestCString(address, kMaxPathRead); }

uint32_t Fail(uint32_t error, uint32_t result) {
  SetLastError(error);
  return result;
}

// The file calls report a name collision as the file existing, as the system library's
// file calls do; other statuses translate as everywhere.
uint32_t FileErrorFromStatus(uint32_t status) {
  return status == files::kStatusCollision ? kErrorFileExists : ErrorFromStatus(status);
}

uint32_t CreateFile(uint32_t name, uint32_t access, uint32_t shareMode, uint32_t security,
                    uint32_t disposition, uint32_t flags, uint32_t templateFile) {
  const std::string path = GuestPath(name);
  // Sharing is not enforced: the title never opens one file twice at once in conflicting
  // ways, and every open of a pending write shares its contents anyway.
  files::OpenResult r = files::OpenFile(path, (access & kGenericWrite) != 0, disposition);
  if (r.status != files::kStatusSuccess) {
    log::Print(log::kDetail, "xapi: CreateFile %s failed (%08X)", path.c_str(), r.status);
    return Fail(FileErrorFromStatus(r.status), kInvalidHandle);
  }
  r.file->SetFlags(flags);
  const uint32_t handle = objects::CreateHandle(r.file);
  const bool reportsExisting = disposition == files::kCreateAlways || disposition == files::kOpenAlways;
  SetLastError(reportsExisting && r.existed ? kErrorAlreadyExists : kErrorSuccess);
  return handle;
}
GUEST_OVERRIDE(libs::kCreateFileAt, CreateFile, guest::Stdcall);

uint32_t ReadFile(uint32_t handle, uint32_t buffer, uint32_t count, uint32_t countRead,
                  Ptr<Overlapped> overlapped) {
  if (countRead) memory::Store32(countRead, 0);
  auto file = FileFor(handle);
  if (!file) return Fail(kErrorInvalidHandle);
  if (!memory::Fits(buffer, count)) return Fail(kErrorNoAccess);
  uint32_t done = 0;
  if (overlapped != 0) {
    // Finished at once; the record and its event say so as for a read that ran later.
    const uint64_t offset = (uint64_t(overlapped->offsetHigh) << 32) | overlapped->offset;
    const uint32_t status = ReadIntoGuest(*file, offset, buffer, count, done);
    const bool atEnd = status == files::kStatusSuccess && done == 0 && count != 0;
    overlapped->internal = atEnd ? files::kStatusEndOfFile : status;
    overlapped->internalHigh = done;
    if (countRead) memory::Store32(countRead, done);
    SignalEvent(overlapped->event);
    if (status != files::kStatusSuccess || atEnd) return Fail(atEnd ? kErrorHandleEof : FileErrorFromStatus(status));
    return 1;
  }
  const uint64_t at = file->position();
  const uint32_t status = ReadIntoGuest(*file, at, buffer, count, done);
  file->SetPosition(at + done);
  if (countRead) memory::Store32(countRead, done);
  if (status != files::kStatusSuccess) return Fail(FileErrorFromStatus(status));
  return 1;  // a read at the end of the file succeeds with 0 bytes
}
GUEST_OVERRIDE(libs::kReadFileAt, ReadFile, guest::Stdcall);

uint32_t WriteFile(uint32_t handle, uint32_t buffer, uint32_t count, uint32_t countWritten,
                   Ptr<Overlapped> overlapped) {
  if (countWritten) memory::Store32(countWritten, 0);
  auto file = FileFor(handle);
  if (!file) return Fail(kErrorInvalidHandle);
  if (!memory::Fits(buffer, count)) return Fail(kErrorNoAccess);
  uint32_t done = 0;
  const uint64_t at = overlapped != 0 ? (uint64_t(overlapped->offsetHigh) << 32) | overlapped->offset
                                      : file->position();
  const uint32_t status = WriteFromGuest(*file, at, buffer, count, done);
  if (overlapped != 0) {
    overlapped->internal = status;
    overlapped->internalHigh = done;
    SignalEvent(overlapped->event);
  } else {
    file->SetPosition(at + done);
  }
  if (countWritten) memory::Store32(countWritten, done);
  if (status != files::kStatusSuccess) return Fail(FileErrorFromStatus(status));
  return 1;
}
GUEST_OVERRIDE(libs::kWriteFileAt, WriteFile, guest::Stdcall);

uint32_t SetFilePointer(uint32_t handle, int32_t distance, uint32_t distanceHigh, uint32_t method) {
  auto file = FileFor(handle);
  if (!file) return Fail(kErrorInvalidHandle, kInvalidHandle);
  // With a high word the distance is 64-bit; without one, the 32-bit distance is signed.
  const int64_t move = distanceHigh ? int64_t((uint64_t(memory::Load32(distanceHigh)) << 32) | uint32_t(distance))
                                    : int64_t(distance);
  int64_t base;
  switch (method) {
    case 0: base = 0; break;
    case 1: base = int64_t(file->position()); break;
    case 2: base = int64_t(file->Size()); break;
    default: return Fail(kErrorInvalidParameter, kInvalidHandle);
  }
  const int64_t target = base + move;
  if (target < 0) return Fail(kErrorNegativeSeek, kInvalidHandle);
  file->SetPosition(uint64_t(target));
  if (distanceHigh) memory::Store32(distanceHigh, uint32_t(uint64_t(target) >> 32));
  SetLastError(kErrorSuccess);
  return uint32_t(target);
}
GUEST_OVERRIDE(libs::kSetFilePointerAt, SetFilePointer, guest::Stdcall);

uint32_t GetFileSize(uint32_t handle, uint32_t sizeHigh) {
  auto file = FileFor(handle);
  if (!file) return Fail(kErrorInvalidHandle, kInvalidHandle);
  const uint64_t size = file->Size();
  if (sizeHigh) memory::Store32(sizeHigh, uint32_t(size >> 32));
  SetLastError(kErrorSuccess);
  return uint32_t(size);
}
GUEST_OVERRIDE(libs::kGetFileSizeAt, GetFileSize, guest::Stdcall);

// The read runs on the file system's reader thread. When it ends, the data is in the
// buffer, the record holds the status and the byte count, the completion routine is queued
// to the calling thread (it runs at that thread's next alertable wait) and then the
// record's event is set, both in one step under the wait mutex. A read ends once for the
// caller: by the completion routine at an alertable wait (which takes the event's signal
// back), or by the event when there is no routine. The event is also reset when a read
// starts, so no signal left from an earlier read can end this one.
uint32_t ReadFileEx(uint32_t handle, uint32_t buffer, uint32_t count, Ptr<Overlapped> overlapped,
                    uint32_t completionRoutine) {
  auto file = FileFor(handle);
  if (!file) return Fail(kErrorInvalidHandle);
  if (overlapped == 0) return Fail(kErrorInvalidParameter);
  if (!memory::Fits(buffer, count)) return Fail(kErrorNoAccess);
  const uint64_t offset = (uint64_t(overlapped->offsetHigh) << 32) | overlapped->offset;
  // Bytes of the file that the disc does not hold (an image cut short before them) are a read
  // the device refuses at once, as a damaged disc's: the caller learns of it from the call,
  // where a read ending later with fewer bytes could go unnoticed. Nothing is started, and the
  // record and its event are left as they were.
  if (!file->Holds(offset, count)) {
    log::Print(log::kError, "xapi: ReadFileEx of %s at +%llu refused: the disc image is cut short before its bytes",
               file->path().c_str(), static_cast<unsigned long long>(offset));
    return Fail(FileErrorFromStatus(files::kStatusDeviceDataError));
  }
  const uint32_t event = overlapped->event;
  if (event) {
    if (auto e = objects::LookupHandle(event)) objects::ResetEvent(*e);
  }
  std::shared_ptr<kernel::Thread> caller;
  if (kernel::Thread* self = kernel::Thread::Current())
    caller = std::static_pointer_cast<kernel::Thread>(self->shared_from_this());
  overlapped->internal = kernel::kStatusPending;
  overlapped->internalHigh = 0;
  const uint32_t record = overlapped;
  auto piece = [buffer](uint32_t at, std::span<const uint8_t> bytes) {
    return memory::CopyToGuest(buffer + at, bytes.data(), bytes.size()) ? files::kStatusSuccess
                                                                         : files::kStatusInvalidParameter;
  };
  files::ReadAsync(file, offset, count, piece, [=](uint32_t status, uint32_t done) {
    if (status == files::kStatusSuccess && done == 0 && count != 0) status = files::kStatusEndOfFile;
    memory::Store32(record + offsetof(Overlapped, internal), status);
    memory::Store32(record + offsetof(Overlapped, internalHigh), done);
    std::shared_ptr<kernel::Object> signal = event ? objects::LookupHandle(event) : nullptr;
    std::function<void()> completion;
    if (completionRoutine && caller) {
      const uint32_t error = FileErrorFromStatus(status);
      completion = [=] {
        // This routine is the read's end for the waiting thread: take back the event's
        // signal, which would otherwise end the next read's first wait.
        if (signal) objects::ResetEvent(*signal);
        kernel::Thread* self = kernel::Thread::Current();
        if (self) dispatch::CallGuest(self->context(), completionRoutine, {error, done, record});
      };
    }
    // Both at once, so that a wait sees either neither or both (and runs the routine).
    std::lock_guard lock(objects::WaitMutex());
    if (completion) caller->apcQueue().push_back(std::move(completion));
    if (signal) signal->SetSignalState(1);
    objects::NotifyAll();
  });
  SetLastError(kErrorSuccess);
  return 1;
}
GUEST_OVERRIDE(libs::kReadFileExAt, ReadFileEx, guest::Stdcall);

// Closing the last handle of a written hard-disk file replaces the file with the new
// contents; when that fails for good the call fails with the error of the failed commit
// (the handle is closed all the same, and the new contents are kept aside).
uint32_t CloseHandle(uint32_t handle) {
  if (handle == objects::kCurrentThreadHandle) return 1;
  files::CommitWatch commits;
  if (!objects::CloseHandle(handle)) return Fail(kErrorInvalidHandle);
  if (commits.status() != files::kStatusSuccess) return Fail(FileErrorFromStatus(commits.status()));
  return 1;
}
GUEST_OVERRIDE(libs::kCloseHandleAt, CloseHandle, guest::Stdcall);

uint32_t CopyFile(uint32_t existingName, uint32_t newName, uint32_t failIfExists) {
  const uint32_t status = files::CopyFile(GuestPath(existingName), GuestPath(newName), failIfExists != 0);
  if (status != files::kStatusSuccess) return Fail(FileErrorFromStatus(status));
  SetLastError(kErrorSuccess);
  return 1;
}
GUEST_OVERRIDE(libs::kCopyFileAt, CopyFile, guest::Stdcall);

uint32_t GetDiskFreeSpaceEx(uint32_t directory, uint32_t freeToCaller, uint32_t totalBytes,
                            uint32_t totalFree) {
  if (directory == 0) return Fail(kErrorPathNotFound);
  uint64_t available = 0, total = 0;
  const uint32_t status = files::QueryFreeSpace(GuestPath(directory), available, total);
  if (status != files::kStatusSuccess) return Fail(FileErrorFromStatus(status));
  available = std::min(available, kMaxReportedDiskBytes);
  total = std::min(total, kMaxReportedDiskBytes);
  if (freeToCaller) memory::Store64(freeToCaller, available);
  if (totalBytes) memory::Store64(totalBytes, total);
  if (totalFree) memory::Store64(totalFree, available);
  SetLastError(kErrorSuccess);
  return 1;
}
GUEST_OVERRIDE(libs::kGetDiskFreeSpaceExAt, GetDiskFreeSpaceEx, guest::Stdcall);

}  // namespace xapi
