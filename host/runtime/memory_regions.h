#pragma once
// How the platform files split the guest address space: ordinary pages, and the two views of
// the shared block, whose pages belong to one mapping and are reset and committed together.

#include <algorithm>
#include <cstdint>

#include "host/runtime/memory.h"

namespace memory {

inline constexpr uint32_t kSharedViews[2] = {kSharedBase, kSharedMirrorBase};

// The offset into the shared block of a guest address inside either view.
inline uint32_t SharedOffset(uint64_t address) {
  return uint32_t(address - (address >= kSharedMirrorBase ? kSharedMirrorBase : kSharedBase));
}

// Calls fn(from, to, shared) for each piece of [begin, end) that lies wholly inside one view
// of the shared block (shared) or wholly outside both, in address order.
template <class F>
void ForEachRegion(uint64_t begin, uint64_t end, F&& fn) {
  while (begin < end) {
    uint64_t next = end;
    bool shared = false;
    for (uint64_t view : kSharedViews) {
      if (begin >= view && begin < view + kSharedSize) {
        shared = true;
        next = std::min(next, view + kSharedSize);
      } else if (begin < view) {
        next = std::min(next, view);
      }
    }
    fn(begin, next, shared);
    begin = next;
  }
}

inline bool OverlapsShared(uint64_t begin, uint64_t end) {
  bool found = false;
  ForEachRegion(begin, end, [&](uint64_t, uint64_t, bool shared) { found |= shared; });
  return found;
}

// The page watches (WatchPages, memory.cpp): the platform file opens or closes one page for
// them, and its fault handler hands them a fault first; true when the page was watched and
// is open now, and the access may be made again.
bool SetPageAccess(uint32_t page, bool open);
bool OpenWatchedPage(uint64_t offset);
// Commit opens the watched pages of its range first: a host call that reads or writes guest
// memory in place cannot fault them open (it fails instead), so they count as touched.
void OpenWatchedRange(uint32_t address, uint64_t length);

}  // namespace memory
