// Guest address space on Linux: one anonymous mapping that the kernel backs on demand, with
// the shared block's two views mapped over it from one memory file.
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "host/runtime/memory.h"
#include "host/runtime/memory_regions.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace memory {
namespace {

std::mutex g_guardMutex;
std::map<uint32_t, uint32_t> g_guards;  // start -> length

struct sigaction g_previousSegv;


// Whether the faulting access was a store (the processor says so in its error code).
bool FaultIsStore(void* uc) {
#if defined(__x86_64__) && defined(REG_ERR)
  return (static_cast<ucontext_t*>(uc)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
  (void)uc;
  return false;
#endif
}

// A fault inside the reservation is a guest fault (page-0 store through a record
// reference, or the guard region): report it as a guest trap and end.
void OnSegv(int sig, siginfo_t* info, void* uc) {
  auto* at = static_cast<uint8_t*>(info->si_addr);
  if (GuestBase && at >= GuestBase && at < GuestBase + kGuestSize + kGuardSize) {
    uint64_t offset = uint64_t(at - GuestBase);
    if (OpenWatchedPage(offset)) return;
    if (offset < kGuestSize && IsGuard(uint32_t(offset)))
      runtime::Trap(runtime::CurrentContext(), uint32_t(offset),
                    "access to the guard page at %08llX (guest stack overflow)",
                    static_cast<unsigned long long>(offset));
    // Page 0 reads, so a fault there is a store (through a record reference, whose size and
    // value the fault does not give: the title's marker goes through the checked stores); above
    // the space is the guard region, where neither reads nor stores go.
    runtime::Trap(runtime::CurrentContext(), runtime::TrapCause::kMissingData, uint32_t(offset),
                  offset < kPageSize ? "store to guest address %08llX, where no data is"
                  : FaultIsStore(uc) ? "store to guest address %08llX, outside guest memory"
                                     : "load from guest address %08llX, outside guest memory",
                  static_cast<unsigned long long>(offset));
  }
  sigaction(SIGSEGV, &g_previousSegv, nullptr);  // not ours: let the fault happen again
}

int g_reserveError = 0;
const char* g_reserveStep = "";

// Maps both views of the shared block over the reservation. The memory file is closed again:
// the mappings keep it alive.
bool MapSharedViews(uint8_t* base) {
  g_reserveStep = "shared memory";
  const int fd = memfd_create("guest shared memory", MFD_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ftruncate(fd, kSharedSize) == 0;
  for (uint32_t view : kSharedViews) {
    if (!ok) break;
    void* at = mmap(base + view, kSharedSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0);
    ok = at == base + view;
  }
  const int error = errno;
  close(fd);
  errno = error;
  return ok;
}

uint8_t* ReserveSpace() {
  size_t total = size_t(kGuestSize + kGuardSize);
  g_reserveStep = "reservation";
  void* p = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    g_reserveError = errno;
    return nullptr;
  }
  auto* base = static_cast<uint8_t*>(p);
  if (mprotect(base, kPageSize, PROT_READ) != 0 ||
      mprotect(base + kPageSize, size_t(kGuestSize - kPageSize), PROT_READ | PROT_WRITE) != 0 ||
      !MapSharedViews(base)) {
    g_reserveError = errno;
    munmap(p, total);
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
      log::Print(log::kError, "memory: cannot reserve the 4 GiB guest address space (%s: %s)", g_reserveStep,
                 std::strerror(g_reserveError));
      return;
    }
    struct sigaction sa = {};
    sa.sa_sigaction = OnSegv;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &g_previousSegv);
    ok = true;
  });
  return ok;
}

bool SetGuard(uint32_t address, uint32_t length, bool guarded) {
  if (!GuestBase || (address % kPageSize) || (length % kPageSize) || !Fits(address, length) ||
      OverlapsShared(address, uint64_t(address) + length))
    return false;
  std::lock_guard lock(g_guardMutex);
  if (guarded)
    g_guards[address] = length;
  else
    g_guards.erase(address);
  return mprotect(GuestBase + address, length, guarded ? PROT_NONE : PROT_READ | PROT_WRITE) == 0;
}

bool SetPageAccess(uint32_t page, bool open) {
  return mprotect(GuestBase + uint64_t(page) * kPageSize, kPageSize, open ? PROT_READ | PROT_WRITE : PROT_NONE) == 0;
}

bool IsGuard(uint32_t address) {
  std::lock_guard lock(g_guardMutex);
  auto it = g_guards.upper_bound(address);
  if (it == g_guards.begin()) return false;
  --it;
  return address - it->first < it->second;
}

bool Commit(uint32_t address, uint64_t length) {
  if (!GuestBase || !Fits(address, length)) return false;
  OpenWatchedRange(address, length);
  return true;
}

void Reset(uint32_t address, uint64_t length) {
  if (!GuestBase || !Fits(address, length) || length == 0) return;
  uint64_t begin = std::max<uint64_t>(address, kPageSize);  // page 0 is read-only and stays zero
  uint64_t end = uint64_t(address) + length;
  // Whole pages go back to the kernel (they read as zero again); partial ends are cleared.
  // Dropping a view's pages would leave the shared memory as it is: its pages are freed in
  // the memory file instead, which clears them in both views.
  ForEachRegion(begin, end, [](uint64_t from, uint64_t to, bool shared) {
    uint64_t firstWhole = (from + kPageSize - 1) & ~uint64_t(kPageSize - 1);
    uint64_t lastWhole = to & ~uint64_t(kPageSize - 1);
    if (firstWhole >= lastWhole) {
      std::memset(GuestBase + from, 0, size_t(to - from));
      return;
    }
    std::memset(GuestBase + from, 0, size_t(firstWhole - from));
    madvise(GuestBase + firstWhole, size_t(lastWhole - firstWhole), shared ? MADV_REMOVE : MADV_DONTNEED);
    std::memset(GuestBase + lastWhole, 0, size_t(to - lastWhole));
  });
}

}  // namespace memory
