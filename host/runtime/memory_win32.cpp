// Guest address space on Windows: reserved pieces around the two views of one pagefile-backed
// section (the shared block). Ordinary pages are committed on first touch by a vectored
// exception handler, or explicitly by Commit for host calls that write into guest memory
// themselves.
//
// The section is committed whole, and a view's pages cannot be decommitted; instead its pages
// start inaccessible and the same handler (or Commit) opens them on first touch, in both
// views at once. A reset clears the open pages and closes them again, so it only visits pages
// touched since the last one. (Wine 8 lets a reserved page of a view be touched without a
// fault, so the section's own reserve and commit could not tell which pages were used.)
//
// The views are placed by releasing a reservation of the whole space and taking its pieces
// at the same addresses again (Wine 8 has no placeholders to swap a view in atomically);
// another thread's allocation landing in that gap makes the placement start over elsewhere.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "host/runtime/memory.h"
#include "host/runtime/memory_regions.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace memory {
namespace {

// Pages committed per fault: a little ahead, since the title walks memory forwards.
constexpr uint64_t kCommitChunk = 64 * 1024;

SRWLOCK g_guardLock = SRWLOCK_INIT;
std::map<uint32_t, uint32_t> g_guards;  // start -> length; never committed


// Opens or closes pages of the shared block, [from, to) in either view, in both views.
bool SetSharedAccess(uint64_t from, uint64_t to, DWORD protection) {
  bool ok = true;
  for (uint32_t view : kSharedViews) {
    DWORD previous;
    ok &= VirtualProtect(GuestBase + view + SharedOffset(from), size_t(to - from), protection, &previous) != 0;
  }
  return ok;
}

// Makes [from, to), a piece inside one region, readable and writable.
bool CommitPiece(uint64_t from, uint64_t to, bool shared) {
  if (shared) return SetSharedAccess(from, to, PAGE_READWRITE);
  return VirtualAlloc(GuestBase + from, size_t(to - from), MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

// Clears the writable stretches of [from, to); decommitted and closed pages read as zero
// again once the fault handler makes them writable.
void ClearWritable(uint64_t from, uint64_t to) {
  MEMORY_BASIC_INFORMATION info;
  for (uint64_t at = from; at < to;) {
    if (!VirtualQuery(GuestBase + at, &info, sizeof info)) return;
    const uint64_t stretchEnd = uint64_t(static_cast<uint8_t*>(info.BaseAddress) - GuestBase) + info.RegionSize;
    const uint64_t stop = std::min(to, stretchEnd);
    if (info.State == MEM_COMMIT && info.Protect == PAGE_READWRITE) std::memset(GuestBase + at, 0, size_t(stop - at));
    at = stop;
  }
}

// The chunk made writable for a fault, cut short of any guard page. Chunks are aligned and
// the views lie on chunk boundaries, so a chunk never straddles a view's edge.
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
  return CommitPiece(begin, end, OverlapsShared(begin, end));
}

LONG CALLBACK OnAccessViolation(EXCEPTION_POINTERS* info) {
  EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  auto* at = reinterpret_cast<uint8_t*>(record->ExceptionInformation[1]);
  if (!GuestBase || at < GuestBase || at >= GuestBase + kGuestSize + kGuardSize)
    return EXCEPTION_CONTINUE_SEARCH;
  uint64_t offset = uint64_t(at - GuestBase);
  if (OpenWatchedPage(offset)) return EXCEPTION_CONTINUE_EXECUTION;
  if (offset >= kPageSize && offset < kGuestSize) {
    if (IsGuard(uint32_t(offset)))
      runtime::Trap(runtime::CurrentContext(), uint32_t(offset),
                    "access to the guard page at %08llX (guest stack overflow)",
                    static_cast<unsigned long long>(offset));
    if (CommitAround(offset)) return EXCEPTION_CONTINUE_EXECUTION;
    runtime::Trap(runtime::CurrentContext(), uint32_t(offset),
                  "cannot commit guest memory at %08llX", static_cast<unsigned long long>(offset));
  }
  // Page 0 reads, so a fault there is a store (through a record reference, whose size and
  // value the fault does not give: the title's marker goes through the checked stores); above
  // the space is the guard region, where neither reads nor stores go.
  const bool store = record->ExceptionInformation[0] == 1;
  runtime::Trap(runtime::CurrentContext(), runtime::TrapCause::kMissingData, uint32_t(offset),
                offset < kPageSize ? "store to guest address %08llX, where no data is"
                : store            ? "store to guest address %08llX, outside guest memory"
                                   : "load from guest address %08llX, outside guest memory",
                static_cast<unsigned long long>(offset));
}

DWORD g_reserveError = 0;
HANDLE g_sharedSection = nullptr;

// Takes the space's pieces at base: reservations outside the views, the section's views
// inside. Undoes what it took when a piece is refused.
bool PlacePieces(uint8_t* base) {
  struct Piece {
    uint8_t* at;
    bool shared;
  };
  std::vector<Piece> placed;
  bool ok = true;
  ForEachRegion(0, kGuestSize + kGuardSize, [&](uint64_t from, uint64_t to, bool shared) {
    if (!ok) return;
    uint8_t* want = base + from;
    void* got = shared ? MapViewOfFileEx(g_sharedSection, FILE_MAP_WRITE, 0, 0, size_t(to - from), want)
                       : VirtualAlloc(want, size_t(to - from), MEM_RESERVE, PAGE_NOACCESS);
    if (got == want) {
      placed.push_back({want, shared});
      return;
    }
    g_reserveError = GetLastError();
    if (got) placed.push_back({static_cast<uint8_t*>(got), shared});
    ok = false;
  });
  if (ok) return true;
  for (const Piece& piece : placed) {
    if (piece.shared)
      UnmapViewOfFile(piece.at);
    else
      VirtualFree(piece.at, 0, MEM_RELEASE);
  }
  return false;
}

uint8_t* ReserveSpace() {
  g_sharedSection =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, kSharedSize, nullptr);
  if (!g_sharedSection) {
    g_reserveError = GetLastError();
    return nullptr;
  }
  constexpr int kPlacementTries = 16;
  for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
    void* p = VirtualAlloc(nullptr, size_t(kGuestSize + kGuardSize), MEM_RESERVE, PAGE_NOACCESS);
    if (!p) {
      g_reserveError = GetLastError();
      return nullptr;
    }
    auto* base = static_cast<uint8_t*>(p);
    VirtualFree(p, 0, MEM_RELEASE);
    if (!PlacePieces(base)) continue;
    DWORD previous;
    if (!VirtualAlloc(base, kPageSize, MEM_COMMIT, PAGE_READONLY) ||
        !VirtualProtect(base + kSharedBase, kSharedSize, PAGE_NOACCESS, &previous) ||
        !VirtualProtect(base + kSharedMirrorBase, kSharedSize, PAGE_NOACCESS, &previous)) {
      g_reserveError = GetLastError();
      return nullptr;
    }
    return base;
  }
  return nullptr;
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
  if (!GuestBase || (address % kPageSize) || (length % kPageSize) || !Fits(address, length) ||
      OverlapsShared(address, uint64_t(address) + length))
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

bool SetPageAccess(uint32_t page, bool open) {
  DWORD previous;  // a page not written yet is not committed, and refuses to close
  return VirtualProtect(GuestBase + uint64_t(page) * kPageSize, kPageSize, open ? PAGE_READWRITE : PAGE_NOACCESS,
                        &previous) != 0;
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
  OpenWatchedRange(address, length);
  uint64_t begin = std::max<uint64_t>(address & ~uint64_t(kPageSize - 1), kPageSize);
  uint64_t end = (uint64_t(address) + length + kPageSize - 1) & ~uint64_t(kPageSize - 1);
  bool ok = true;
  ForEachRegion(begin, end, [&](uint64_t from, uint64_t to, bool shared) { ok &= CommitPiece(from, to, shared); });
  return ok;
}

void Reset(uint32_t address, uint64_t length) {
  if (!GuestBase || !Fits(address, length) || length == 0) return;
  uint64_t begin = std::max<uint64_t>(address, kPageSize);
  uint64_t end = uint64_t(address) + length;
  ForEachRegion(begin, end, [](uint64_t from, uint64_t to, bool shared) {
    uint64_t firstWhole = (from + kPageSize - 1) & ~uint64_t(kPageSize - 1);
    uint64_t lastWhole = to & ~uint64_t(kPageSize - 1);
    // Both views are opened and closed together, so one view tells which pages to clear.
    if (shared) {
      ClearWritable(from, to);
      if (firstWhole < lastWhole) SetSharedAccess(firstWhole, lastWhole, PAGE_NOACCESS);
      return;
    }
    if (firstWhole >= lastWhole) return ClearWritable(from, to);
    ClearWritable(from, firstWhole);
    VirtualFree(GuestBase + firstWhole, size_t(lastWhole - firstWhole), MEM_DECOMMIT);
    ClearWritable(lastWhole, to);
  });
}

}  // namespace memory
