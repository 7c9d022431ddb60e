#pragma once
// The 4 GiB guest address space and typed access to it.
//
// Guest address a lives at host address GuestBase + a, except that the shared block's two
// views (kSharedBase, kSharedMirrorBase) are one memory. The reservation is followed by
// a guard region that is never accessible, so an access of up to kGuardSize bytes that
// starts below 2^32 can never reach host memory. Page 0 is readable (the title reads a
// few bytes near address 0) but a store there becomes a guest trap: a store of one zero
// byte to address 0 is the title's fatal-error marker, any other one a store where no data is
// (through a record the game's code looked for and did not find).
//
// Host copies into and out of guest memory go through the bounded forms below, which
// refuse any range that runs past 2^32.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace memory {

inline constexpr uint64_t kGuestSize = uint64_t(1) << 32;
inline constexpr uint64_t kGuardSize = 64 * 1024;
inline constexpr uint32_t kPageSize = 4096;

// The console's 64 MiB of shared memory is one block seen at two guest addresses: a byte
// stored through either view reads back through the other. The contiguous allocator hands
// it out at kSharedBase.
inline constexpr uint32_t kSharedBase = 0x80000000;
inline constexpr uint32_t kSharedMirrorBase = 0xF0000000;
inline constexpr uint32_t kSharedSize = 64 * 1024 * 1024;

// Host address of guest address 0. The space is reserved while the program's static
// objects are built, before main; the pointer never changes afterwards. Being const, the
// compiler keeps it in a register across guest stores instead of reloading it after each.
extern uint8_t* const GuestBase;

// Installs the fault handling for guest memory once per process (later calls do nothing).
// Returns false after an error line when the host refused the reservation.
bool Reserve();
// Makes a range readable and writable now (host calls that write into guest memory
// directly need this; ordinary accesses commit pages on demand), watched pages too.
bool Commit(uint32_t address, uint64_t length);
// Returns a range to its initial state: zero-filled, pages released. Page 0 stays readable.
void Reset(uint32_t address, uint64_t length);

// Makes whole pages inaccessible (a guard below a guest stack) or accessible again. A
// fault there is reported as a guest trap. The shared block takes no guards (false).
bool SetGuard(uint32_t address, uint32_t length, bool guarded);
bool IsGuard(uint32_t address);

// Pages watched for the first access to them: each is made inaccessible, and the first read or
// write of any thread opens it again, marks it touched and goes on as if nothing had happened.
// Whole pages of memory the program has written, outside the shared block (false for any other,
// and for a page the host refuses to close). Used to tell, when a start stops, which of the
// program's own stand-ins for the game's data the run has read.
bool WatchPages(uint32_t address, uint32_t length);
// Whether a page watched since the last EndPageWatches has been touched.
bool PageTouched(uint32_t address);
// Opens every watched page again and forgets which were touched.
void EndPageWatches();

// Called for a checked store into page 0 of size bytes (0: not known), zero when each of them
// is 0; traps, never returns.
[[noreturn]] __attribute__((cold)) void StoreToPageZero(uint32_t address, uint64_t size = 0, bool zero = false);

inline uint8_t* Host(uint32_t address) { return GuestBase + address; }
inline uint32_t AddressOf(const void* host) {
  return uint32_t(static_cast<const uint8_t*>(host) - GuestBase);
}
// Whether [address, address + length) lies below 2^32.
inline bool Fits(uint32_t address, uint64_t length) { return uint64_t(address) + length <= kGuestSize; }

// Plain loads and stores, little-endian, any alignment.
template <class T>
inline T Load(uint32_t address) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kGuardSize);
  T value;
  std::memcpy(&value, GuestBase + address, sizeof(T));
  return value;
}
template <class T>
inline void Store(uint32_t address, T value) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kGuardSize);
  if (address < kPageSize) [[unlikely]] {
    uint8_t first;
    std::memcpy(&first, &value, 1);
    StoreToPageZero(address, sizeof(T), sizeof(T) == 1 && first == 0);
  }
  std::memcpy(GuestBase + address, &value, sizeof(T));
}

inline uint8_t Load8(uint32_t a) { return Load<uint8_t>(a); }
inline uint16_t Load16(uint32_t a) { return Load<uint16_t>(a); }
inline uint32_t Load32(uint32_t a) { return Load<uint32_t>(a); }
inline uint64_t Load64(uint32_t a) { return Load<uint64_t>(a); }
inline float LoadF32(uint32_t a) { return Load<float>(a); }
inline double LoadF64(uint32_t a) { return Load<double>(a); }
inline void Store8(uint32_t a, uint8_t v) { Store(a, v); }
inline void Store16(uint32_t a, uint16_t v) { Store(a, v); }
inline void Store32(uint32_t a, uint32_t v) { Store(a, v); }
inline void Store64(uint32_t a, uint64_t v) { Store(a, v); }
inline void StoreF32(uint32_t a, float v) { Store(a, v); }
inline void StoreF64(uint32_t a, double v) { Store(a, v); }

// Relaxed-atomic forms for words that one guest thread polls while another writes them.
inline uint32_t LoadRelaxed32(uint32_t a) {
  return __atomic_load_n(reinterpret_cast<uint32_t*>(GuestBase + a), __ATOMIC_RELAXED);
}
inline void StoreRelaxed32(uint32_t a, uint32_t v) {
  if (a < kPageSize) [[unlikely]]
    StoreToPageZero(a, 4, v == 0);
  __atomic_store_n(reinterpret_cast<uint32_t*>(GuestBase + a), v, __ATOMIC_RELAXED);
}
// A store that publishes the stores before it to a thread that reads this word.
inline void StoreRelease32(uint32_t a, uint32_t v) {
  if (a < kPageSize) [[unlikely]]
    StoreToPageZero(a, 4, v == 0);
  __atomic_store_n(reinterpret_cast<uint32_t*>(GuestBase + a), v, __ATOMIC_RELEASE);
}
// Interlocked forms (the guest's lock-prefixed instructions); return the previous value.
inline uint32_t ExchangeAdd32(uint32_t a, uint32_t v) {
  return __atomic_fetch_add(reinterpret_cast<uint32_t*>(GuestBase + a), v, __ATOMIC_SEQ_CST);
}
inline uint32_t Exchange32(uint32_t a, uint32_t v) {
  return __atomic_exchange_n(reinterpret_cast<uint32_t*>(GuestBase + a), v, __ATOMIC_SEQ_CST);
}
inline uint32_t CompareExchange32(uint32_t a, uint32_t expected, uint32_t desired) {
  __atomic_compare_exchange_n(reinterpret_cast<uint32_t*>(GuestBase + a), &expected, desired,
                              false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return expected;
}

// Bounded host views and copies. A range past 2^32 gives an empty result or false.
std::optional<std::span<uint8_t>> HostSpan(uint32_t address, uint64_t length);
bool CopyFromGuest(void* destination, uint32_t source, uint64_t length);
bool CopyToGuest(uint32_t destination, const void* source, uint64_t length);
bool FillGuest(uint32_t destination, uint8_t value, uint64_t length);
// Guest-to-guest copy with memmove semantics.
bool MoveInGuest(uint32_t destination, uint32_t source, uint64_t length);

// The NUL-terminated guest string at address, at most maxLength bytes; address 0 or
// maxLength 0 gives an empty string. Stops at the end of the address space.
std::string ReadGuestCString(uint32_t address, size_t maxLength);
// Writes text and a terminating NUL, cut to capacity - 1 characters; false when the
// buffer does not fit in the address space or capacity is 0.
bool WriteGuestCString(uint32_t address, const std::string& text, uint32_t capacity);

// A reference to a guest record at address (a view type with the record's layout).
template <class T>
inline T& Ref(uint32_t address) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kGuardSize);
  return *reinterpret_cast<T*>(GuestBase + address);
}

// A typed 32-bit guest pointer, usable as a field of a guest record.
template <class T>
struct Ptr {
  uint32_t address = 0;

  constexpr Ptr() = default;
  constexpr Ptr(uint32_t a) : address(a) {}  // NOLINT: guest words convert freely
  constexpr operator uint32_t() const { return address; }
  T* operator->() const { return &Ref<T>(address); }
  T& operator*() const { return Ref<T>(address); }
  T& operator[](uint32_t i) const { return Ref<T>(address + i * uint32_t(sizeof(T))); }
  Ptr operator+(int32_t n) const { return Ptr(address + uint32_t(n) * uint32_t(sizeof(T))); }
};
static_assert(sizeof(Ptr<int>) == 4);

// The guest address of a field of a record that lives in guest memory.
template <class T>
inline Ptr<std::remove_cvref_t<T>> AddressOfField(T& field) {
  return Ptr<std::remove_cvref_t<T>>(AddressOf(&field));
}

}  // namespace memory

using memory::Ptr;
