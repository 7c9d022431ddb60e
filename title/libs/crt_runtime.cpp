/*
 * Provides the C library's process and compiler support to the title: exit registration, sorting,
 * random numbers, array construction and destruction, stack probing and the new handler. Routines
 * that need guest code, such as the sort's comparator or an element's constructor, call back into
 * it on the caller's context. The exit list is shared by all threads under a mutex and the new
 * handler is atomic, while the random state belongs to each thread.
 */
#include "title/libs/crt_runtime.h"
#include "title/libs/entries.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"

namespace crt {
namespace {

// Enough for every registration the title could make; beyond it atexit fails as the
// library's does when it cannot grow its list.
constexpr size_t kExitListLimit = 1 << 16;

struct ExitRoutines {
  std::mutex mutex;
  std::vector<uint32_t> routines;
};
// The list is allocated once and not deleted, so it stays usable while host statics are being
// destroyed.
ExitRoutines& exitRoutines() {
  static ExitRoutines* e = new ExitRoutines;
  return *e;
}

// Starts at 1, as if Srand(1) had been called; Srand changes the sequence of the calling thread
// only.
thread_local uint32_t t_randomState = 1;

std::atomic<uint32_t> g_newHandler{0};

using Compare = guest::Caller<guest::Cdecl, int32_t(uint32_t, uint32_t)>;

}  // namespace

// Appends in order of registration and keeps duplicates. Returns 0, or -1 when the list is full.
int32_t Atexit(uint32_t routine) {
  ExitRoutines& e = exitRoutines();
  std::lock_guard lock(e.mutex);
  if (e.routines.size() >= kExitListLimit) return -1;
  e.routines.push_back(routine);
  return 0;
}
GUEST_ROUTINE(0x162DAF, Atexit, guest::Cdecl);

// Returns a copy, so a caller can run the routines without holding the mutex, which Atexit takes
// again if one of them registers another.
std::vector<uint32_t> ExitList() {
  ExitRoutines& e = exitRoutines();
  std::lock_guard lock(e.mutex);
  return e.routines;
}

void ResetExitListForTests() {
  ExitRoutines& e = exitRoutines();
  std::lock_guard lock(e.mutex);
  e.routines.clear();
}

void Qsort(X86Context& c, uint32_t base, uint32_t count, uint32_t width, uint32_t compare) {
  if (count < 2 || width == 0) return;
  // The size is computed in 64 bits; once it fits, the 32-bit element addresses below cannot wrap.
  if (!memory::Fits(base, uint64_t(count) * width)) {
    runtime::Trap(&c, base, "qsort of %u elements of %u bytes runs past the end of guest memory", count, width);
  }
  // A merge sort of element indices: any comparator, even an inconsistent one, ends in a
  // permutation, and the elements stay in place until the order is known.
  std::vector<uint32_t> order(count), scratch(count);
  // After sorting, order[k] is the index of the element that belongs at position k.
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  auto less = [&](uint32_t a, uint32_t b) {
    return Compare::Call(c, compare, base + a * width, base + b * width) < 0;
  };
  for (uint32_t run = 1; run < count; run *= 2) {
    for (uint32_t lo = 0; lo < count; lo += 2 * run) {
      // The clamps handle a short tail: with 5 elements and runs of 2, lo = 4 gives mid = hi = 5,
      // so the lone element is simply copied.
      uint32_t mid = std::min(lo + run, count), hi = std::min(lo + 2 * run, count);
      // The right run wins only when strictly less, so equal elements keep their order.
      uint32_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) scratch[k++] = less(order[j], order[i]) ? order[j++] : order[i++];
      while (i < mid) scratch[k++] = order[i++];
      while (j < hi) scratch[k++] = order[j++];
    }
    order.swap(scratch);
  }
  // Apply the permutation by following its cycles, a slice of each element at a time, so
  // that only one slice is ever held aside.
  constexpr uint32_t kSlice = 4096;
  uint8_t held[kSlice];
  for (uint32_t offset = 0; offset < width; offset += kSlice) {
    const uint32_t slice = std::min(kSlice, width - offset);
    // Each slice walks the same cycles again, so the marks start afresh for each one.
    std::vector<bool> placed(count, false);
    for (uint32_t start = 0; start < count; ++start) {
      if (placed[start] || order[start] == start) continue;
      const uint32_t from0 = base + start * width + offset;
      // The first move overwrites this slice, so it is kept until its cycle closes. With order {2,
      // 0, 1}, element 0 is held, 2 moves to position 0, 1 moves to position 2, and the held one
      // lands at position 1.
      memory::CopyFromGuest(held, from0, slice);
      uint32_t at = start;
      for (;;) {
        uint32_t from = order[at];
        placed[at] = true;
        if (from == start) {
          memory::CopyToGuest(base + at * width + offset, held, slice);
          break;
        }
        memory::MoveInGuest(base + at * width + offset, base + from * width + offset, slice);
        at = from;
      }
    }
  }
}
GUEST_OVERRIDE(libs::kQsortAt, Qsort, guest::Cdecl);

// Gives 15 bits, 0 to 32767. From state 1 the next state is 2745024, whose upper half is 41.
int32_t Rand() {
  t_randomState = t_randomState * 214013u + 2531011u;
  return int32_t((t_randomState >> 16) & 0x7FFF);
}
GUEST_ROUTINE(0x163467, Rand, guest::Cdecl);

void Srand(uint32_t seed) { t_randomState = seed; }
GUEST_OVERRIDE(libs::kSrandAt, Srand, guest::Cdecl);

void VectorConstructorIterator(X86Context& c, uint32_t first, uint32_t size, int32_t count,
                               uint32_t constructor) {
  for (int32_t i = 0; i < count; ++i)
    guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, constructor, first + uint32_t(i) * size);
}
GUEST_ROUTINE(0x1480A, VectorConstructorIterator, guest::Stdcall);

// Runs from the last element to the first, the reverse of construction; a count of zero or less
// calls nothing.
void VectorDestructorIterator(X86Context& c, uint32_t first, uint32_t size, int32_t count,
                              uint32_t destructor) {
  for (int32_t i = count; i-- > 0;)
    guest::CallAt<guest::Thiscall, void(uint32_t)>(c, destructor, first + uint32_t(i) * size);
}
GUEST_OVERRIDE(libs::kVectorDestructorIteratorAt, VectorDestructorIterator, guest::Stdcall);

uint32_t InitLibraryLocks(uint32_t self) { return self; }
GUEST_OVERRIDE(libs::kInitLibraryLocksAt, InitLibraryLocks, guest::Thiscall);

void ReleaseLibraryLocks(uint32_t self) {}
GUEST_OVERRIDE(libs::kReleaseLibraryLocksAt, ReleaseLibraryLocks, guest::Thiscall);

void CheckStackCookie(uint32_t cookie) {}
GUEST_OVERRIDE(libs::kCheckStackCookieAt, CheckStackCookie, guest::Regs<guest::Reg::Ecx>);

// Takes the frame size in eax and returns with esp lowered by it and the return address popped.
// Every page on the way down is read in descending order before esp moves; the values do not
// matter. With pages of 0x1000 bytes, a size of 0x2800 reads at 0x1000, 0x2000 and 0x2800 below
// top.
void StackProbe(X86Context& c) {
  uint32_t size = c.eax;
  uint32_t top = c.esp + 4;  // above the return address
  for (uint32_t probed = memory::kPageSize; probed <= size; probed += memory::kPageSize)
    (void)memory::Load8(top - probed);
  (void)memory::Load8(top - size);
  c.esp = top - size;
}
GUEST_OVERRIDE(libs::kStackProbeAt, StackProbe, guest::Raw);

// The exchange stores the new handler and returns the previous one in a single step; the first
// call gets 0.
uint32_t SetNewHandler(uint32_t handler) { return g_newHandler.exchange(handler); }
GUEST_OVERRIDE(libs::kSetNewHandlerAt, SetNewHandler, guest::Cdecl);

}  // namespace crt
