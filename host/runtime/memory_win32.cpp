// Guest address space on Windows: one reservation; pages are committed on first touch
// by a vectored exception handler, or explicitly by Commit for host calls that write
// into guest memory themselves.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace memory {
namespace {

// Pages committed per fault: a little ahead, since the title walks memory forwards.
constexpr uint64_t kCommitChunk = 64 * 1024;

SRWLOCK g_guardLock = SRWLOCK_INIT;
std::map<uint32_t, uint32_t> g_guards;  // start -> length; never committed

// The committed chunk for a fault, cut short of any guard page.
bool CommitAround(uint64_t offset) {
  uint64_t begin = offset & ~(kCommitChunk - 1);
  uint64_t end = std::min(begin + kCommitChunk, kGuestSize);
  AcquireSRWLockShared(&g_guardLock);
  for (const auto& [start, length] : g_guards) {
    uint64_t gEnd = uint64_t(start) + length;
    if (gEnd <= begin || start >= end) continue;
    if (offset < start) end = start;
    else begin = gEnd;
  }
  ReleaseSRWLockShared(&g_guardLock);
  if (begin >= end || offset < begin || offset >= end) return false;
  return VirtualAlloc(GuestBase + begin, size_t(end - begin), MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

LONG CALLBACK OnAccessViolation(EXCEPTION_POINTERS* info) {
  EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  auto* at = reinterpret_cast<uint8_t*>(record->ExceptionInformation[1]);
  if (!GuestBase || at < GuestBase || at >= GuestBase + kGuestSize + kGuardSize)
    return EXCEPTION_CONTINUE_SEARCH;
  uint64_t offset = uint64_t(at - GuestBase);
  if (offset >= kPageSize && offset < kGuestSize) {
    if (IsGuard(uint32_t(offset)))
      runtime::Trap(runtime::CurrentContext(), uint32_t(offset),
                    "access to the guard page at %08llX (guest stack overflow)",
                    static_cast<unsigned long long>(offset));
    if (CommitAround(offset)) return EXCEPTION_CONTINUE_EXECUTION;
    runtime::Trap(runtime::CurrentContext(), uint32_t(offset),
                  "cannot commit guest memory at %08llX", static_cast<unsigned long long>(offset));
  }
  runtime::Trap(runtime::CurrentContext(), uint32_t(offset),
                offset < kPageSize ? "store to guest address %08llX (the title's fatal-error marker)"
                                   : "access to guest address %08llX outside guest memory",
                static_cast<unsigned long long>(offset));
}

DWORD g_reserveError = 0;

uint8_t* ReserveSpace() {
  void* p = VirtualAlloc(nullptr, size_t(kGuestSize + kGuardSize), MEM_RESERVE, PAGE_NOACCESS);
  if (!p) {
    g_reserveError = GetLastError();
    return nullptr;
  }
  auto* base = static_cast<uint8_t*>(p);
  if (!VirtualAlloc(base, kPageSize, MEM_COMMIT, PAGE_READONLY)) {
    g_reserveError = GetLastError();
    VirtualFree(p, 0, MEM_RELEASE);
    return nullptr;
  }
  return base;
}

}  // namespace

uint8_t* const GuestBase = ReserveSpace();

bool Reserve() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    if (!GuestBase) {
      log::Print(log::kError, "memory: cannot reserve the 4 GiB guest address space (%lu)",
                 g_reserveError);
      return;
    }
    AddVectoredExceptionHandler(1, OnAccessViolation);
    ok = true;
  });
  return ok;
}

bool SetGuard(uint32_t address, uint32_t length, bool guarded) {
  if (!GuestBase || (address % kPageSize) || (length % kPageSize) || !Fits(address, length))
    return false;
  AcquireSRWLockExclusive(&g_guardLock);
  if (guarded)
    g_guards[address] = length;
  else
    g_guards.erase(address);
  ReleaseSRWLockExclusive(&g_guardLock);
  if (guarded) return VirtualFree(GuestBase + address, length, MEM_DECOMMIT) != 0;
  return true;
}

bool IsGuard(uint32_t address) {
  AcquireSRWLockShared(&g_guardLock);
  bool found = false;
  auto it = g_guards.upper_bound(address);
  if (it != g_guards.begin()) {
    --it;
    found = address - it->first < it->second;
  }
  ReleaseSRWLockShared(&g_guardLock);
  return found;
}

bool Commit(uint32_t address, uint64_t length) {
  if (!GuestBase || !Fits(address, length)) return false;
  if (length == 0) return true;
  uint64_t begin = std::max<uint64_t>(address & ~uint64_t(kPageSize - 1), kPageSize);
  uint64_t end = (uint64_t(address) + length + kPageSize - 1) & ~uint64_t(kPageSize - 1);
  if (begin >= end) return true;
  return VirtualAlloc(GuestBase + begin, size_t(end - begin), MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void Reset(uint32_t address, uint64_t length) {
  if (!GuestBase || !Fits(address, length) || length == 0) return;
  uint64_t begin = std::max<uint64_t>(address, kPageSize);
  uint64_t end = uint64_t(address) + length;
  if (begin >= end) return;
  uint64_t firstWhole = (begin + kPageSize - 1) & ~uint64_t(kPageSize - 1);
  uint64_t lastWhole = end & ~uint64_t(kPageSize - 1);
  // Partial ends are cleared only where committed; decommitted pages read as zero again
  // once the fault handler commits them.
  auto clear = [](uint64_t from, uint64_t to) {
    MEMORY_BASIC_INFORMATION info;
    if (from < to && VirtualQuery(GuestBase + from, &info, sizeof info) && info.State == MEM_COMMIT)
      std::memset(GuestBase + from, 0, size_t(to - from));
  };
  if (firstWhole >= lastWhole) {
    clear(begin, end);
    return;
  }
  clear(begin, firstWhole);
  VirtualFree(GuestBase + firstWhole, size_t(lastWhole - firstWhole), MEM_DECOMMIT);
  clear(lastWhole, end);
}

}  // namespace memory
