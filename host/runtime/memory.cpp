#include "host/runtime/memory.h"

#include <algorithm>

#include "host/runtime/trap.h"

namespace memory {

void StoreToPageZero(uint32_t address, uint64_t size, bool zero) {
  if (address == 0 && size == 1 && zero)
    runtime::Trap(runtime::CurrentContext(), runtime::TrapCause::kTitleStopped, address,
                  "store to guest address 00000000 (the title's fatal-error marker: one zero byte)");
  runtime::Trap(runtime::CurrentContext(), runtime::TrapCause::kMissingData, address,
                "store to guest address %08X, where no data is", address);
}

std::optional<std::span<uint8_t>> HostSpan(uint32_t address, uint64_t length) {
  if (!Fits(address, length)) return std::nullopt;
  return std::span<uint8_t>(GuestBase + address, size_t(length));
}

bool CopyFromGuest(void* destination, uint32_t source, uint64_t length) {
  if (!Fits(source, length)) return false;
  if (length) std::memcpy(destination, GuestBase + source, size_t(length));
  return true;
}

bool CopyToGuest(uint32_t destination, const void* source, uint64_t length) {
  if (!Fits(destination, length)) return false;
  if (length == 0) return true;
  if (destination < kPageSize)
    StoreToPageZero(destination, length, length == 1 && *static_cast<const uint8_t*>(source) == 0);
  std::memcpy(GuestBase + destination, source, size_t(length));
  return true;
}

bool FillGuest(uint32_t destination, uint8_t value, uint64_t length) {
  if (!Fits(destination, length)) return false;
  if (length == 0) return true;
  if (destination < kPageSize) StoreToPageZero(destination, length, value == 0);
  std::memset(GuestBase + destination, value, size_t(length));
  return true;
}

bool MoveInGuest(uint32_t destination, uint32_t source, uint64_t length) {
  if (!Fits(destination, length) || !Fits(source, length)) return false;
  if (length == 0) return true;
  if (destination < kPageSize) StoreToPageZero(destination);
  std::memmove(GuestBase + destination, GuestBase + source, size_t(length));
  return true;
}

std::string ReadGuestCString(uint32_t address, size_t maxLength) {
  if (address == 0 || maxLength == 0) return {};
  uint64_t limit = std::min<uint64_t>(maxLength, kGuestSize - address);
  const char* start = reinterpret_cast<const char*>(GuestBase + address);
  const void* end = std::memchr(start, 0, size_t(limit));
  size_t n = end ? size_t(static_cast<const char*>(end) - start) : size_t(limit);
  return std::string(start, n);
}

bool WriteGuestCString(uint32_t address, const std::string& text, uint32_t capacity) {
  if (capacity == 0 || !Fits(address, capacity)) return false;
  size_t n = std::min<size_t>(text.size(), capacity - 1);
  if (!CopyToGuest(address, text.data(), n)) return false;
  Store8(address + uint32_t(n), 0);
  return true;
}

}  // namespace memory
