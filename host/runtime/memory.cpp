/*
 * Two services over guest memory: page watches, and bounds-checked copies between host and guest.
 * A watch closes a page so that the first access faults; the fault path then marks the page
 * touched and opens it again, and PageTouched reports it until EndPageWatches clears all watches.
 * The copy routines return false for a range that does not fit, before a byte moves, and send a
 * store into the first page to a trap.
 */
#include "host/runtime/memory.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "host/runtime/memory_regions.h"
#include "host/runtime/trap.h"

namespace memory {
namespace {

// The watched pages, by page number: what the fault handlers read (they take no lock).
enum : uint8_t { kUnwatched, kWatched, kTouched };
// Starts as all kUnwatched, since static storage is zeroed. Atomic because a fault may read an
// entry while another thread sets watches under the mutex.
std::atomic<uint8_t> g_watches[kGuestSize / kPageSize];
std::mutex g_watchMutex;
std::vector<uint32_t> g_watched;  // page numbers, under g_watchMutex

}  // namespace

// False means that the fault does not belong to a watch: the offset is outside guest memory or the
// page is unwatched.
bool OpenWatchedPage(uint64_t offset) {
  if (offset >= kGuestSize) return false;
  const uint32_t page = uint32_t(offset / kPageSize);
  // A failed exchange stores the entry's real value here, which is how the test below sees
  // kTouched.
  uint8_t state = kWatched;
  // Two threads may fault on one page at once: the second finds it touched, and opens it too.
  if (!g_watches[page].compare_exchange_strong(state, kTouched) && state != kTouched) return false;
  return SetPageAccess(page, true);
}

void OpenWatchedRange(uint32_t address, uint64_t length) {
  if (length == 0) return;
  // Starts at the page that holds the first byte, so a two-byte range across a page boundary opens
  // both pages. The sums are in 64 bits, so a range at the top of the address space does not wrap.
  for (uint64_t at = address & ~uint64_t(kPageSize - 1); at < uint64_t(address) + length && at < kGuestSize; at += kPageSize)
    if (g_watches[at / kPageSize].load() != kUnwatched) OpenWatchedPage(at);
}

bool WatchPages(uint32_t address, uint32_t length) {
  if (!GuestBase || (address % kPageSize) || (length % kPageSize) || !Fits(address, length) ||
      OverlapsShared(address, uint64_t(address) + length))
    return false;
  std::lock_guard lock(g_watchMutex);
  for (uint64_t at = address; at < uint64_t(address) + length; at += kPageSize) {
    const uint32_t page = uint32_t(at / kPageSize);
    // A page already touched stays touched and open; watching it afresh takes an EndPageWatches
    // first.
    if (g_watches[page].load() != kUnwatched) continue;
    // Marked before the page closes, because a thread may fault on it at once and the handler must
    // find it watched.
    g_watches[page] = kWatched;
    if (!SetPageAccess(page, false)) {
      // Only this page is undone. Those closed earlier in the loop stay watched and listed until
      // EndPageWatches.
      g_watches[page] = kUnwatched;
      return false;
    }
    g_watched.push_back(page);
  }
  return true;
}

bool PageTouched(uint32_t address) { return g_watches[address / kPageSize].load() == kTouched; }

void EndPageWatches() {
  std::lock_guard lock(g_watchMutex);
  for (uint32_t page : g_watched) {
    g_watches[page] = kUnwatched;
    SetPageAccess(page, true);
  }
  g_watched.clear();
}

void StoreToPageZero(uint32_t address, uint64_t size, bool zero) {
  // Only a single zero byte at address 0 is the marker. A zero byte at address 1, or a nonzero
  // byte at 0, counts as missing data.
  if (address == 0 && size == 1 && zero)
    runtime::Trap(runtime::CurrentContext(), runtime::TrapCause::kTitleStopped, address,
                  "store to guest address 00000000 (the title's fatal-error marker: one zero byte)");
  runtime::Trap(runtime::CurrentContext(), runtime::TrapCause::kMissingData, address,
                "store to guest address %08X, where no data is", address);
}

// A view of guest memory, not a copy. Stores through it bypass the first-page check that
// CopyToGuest makes.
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
  // Comes before the first-page check, so an empty copy to address 0 succeeds without a trap and
  // its source is not read.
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
  // The two ranges may overlap, which memcpy does not allow.
  std::memmove(GuestBase + destination, GuestBase + source, size_t(length));
  return true;
}

std::string ReadGuestCString(uint32_t address, size_t maxLength) {
  if (address == 0 || maxLength == 0) return {};
  // Also bounded by the end of guest memory, so a text with no terminator cannot lead the search
  // past it. Such a text comes back cut at the limit.
  uint64_t limit = std::min<uint64_t>(maxLength, kGuestSize - address);
  const char* start = reinterpret_cast<const char*>(GuestBase + address);
  const void* end = std::memchr(start, 0, size_t(limit));
  size_t n = end ? size_t(static_cast<const char*>(end) - start) : size_t(limit);
  return std::string(start, n);
}

bool WriteGuestCString(uint32_t address, const std::string& text, uint32_t capacity) {
  if (capacity == 0 || !Fits(address, capacity)) return false;
  // One byte is kept for the terminator: with a capacity of 8, a text of 10 characters keeps 7 and
  // its zero goes to offset 7. Capacity 0 was refused above, as the subtraction would wrap.
  size_t n = std::min<size_t>(text.size(), capacity - 1);
  if (!CopyToGuest(address, text.data(), n)) return false;
  // Written separately, so an empty text still gets its terminator. The bytes after it keep their
  // old contents.
  Store8(address + uint32_t(n), 0);
  return true;
}

}  // namespace memory
