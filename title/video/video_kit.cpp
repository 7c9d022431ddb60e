/*
 * Blocks handed out here carry their own record just below their address, so a later free needs no
 * outside table and still works after the memory functions change. A plan starts with
 * reservations, which only note a slot address and a padded size. One allocation then takes a
 * single block for the header and those regions, fills the slots in reservation order and empties
 * the plan. Plan state is kit-wide, so the reservations of two plans must not interleave. The
 * remaining setters store overrides in kit words.
 */
#include "title/video/video_kit.h"

#include <algorithm>
#include <string>

#include "title/libs/entries.h"
#include "title/video/entries.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<libs::kFreeAt, Cdecl, void(uint32_t block)> kKitCrtFree;

// The installed allocator answers -1 when it has nothing; the kit then gives up rather
// than falling back to malloc.
constexpr uint32_t kKitAllocRefused = 0xFFFFFFFF;

}  // namespace

uint32_t VideoKitGetErrorText() { return ErrorText; }
GUEST_ROUTINE(kVideoKitGetErrorTextAt, VideoKitGetErrorText, guest::Stdcall);

// A different attach routine is refused while tracks are open; the installed one may be called
// again. An opener of 0 keeps the previous one, so the result says whether any track opener is
// known, not whether this attach gave one.
uint32_t VideoKitSetSoundSystem(X86Context& c, uint32_t attach, uint32_t argument) {
  if (attach == 0) return 0;
  if (SoundOpenFunction != 0 && SoundOpenFunction != attach && OpenSoundTrackCount != 0) return 0;
  SoundOpenFunction = attach;
  uint32_t opener = guest::CallAt<Cdecl, uint32_t(uint32_t)>(c, attach, argument);
  if (opener != 0) TrackOpenFunction = opener;
  return TrackOpenFunction != 0 ? 1 : 0;
}
GUEST_ROUTINE(kVideoKitSetSoundSystemAt, VideoKitSetSoundSystem, guest::Stdcall);

uint32_t VideoKitSetFrameRate(uint32_t numerator, uint32_t divisor) {
  FrameRateOverrideNumerator = numerator;
  FrameRateOverrideDivisor = divisor;
  return 0;
}
GUEST_ROUTINE(kVideoKitSetFrameRateAt, VideoKitSetFrameRate, guest::Stdcall);

// Ids past the eighth are dropped without an error, and entries past the kept count keep their old
// values.
uint32_t VideoKitSetSoundTracks(uint32_t count, uint32_t ids) {
  uint32_t kept = std::min(count, kMaxRequestedTracks);
  RequestedTrackCount = kept;
  for (uint32_t i = 0; i < kept; ++i) memory::Store32(RequestedTrackIds + 4 * i, memory::Load32(ids + 4 * i));
  return 0;
}
GUEST_ROUTINE(kVideoKitSetSoundTracksAt, VideoKitSetSoundTracks, guest::Stdcall);

uint32_t VideoKitSetMemoryFunctions(uint32_t allocate, uint32_t release) {
  KitAllocFunction = allocate;
  KitReleaseFunction = release;
  return 0;
}
GUEST_ROUTINE(kVideoKitSetMemoryFunctionsAt, VideoKitSetMemoryFunctions, guest::Stdcall);

// The text is cut to the buffer: the plan's words follow it.
void KitSetErrorText(uint32_t text) {
  std::string s = memory::ReadGuestCString(text, kErrorTextCapacity - 1);
  memory::WriteGuestCString(ErrorText, s, kErrorTextCapacity);
}
GUEST_ROUTINE(kKitSetErrorTextAt, KitSetErrorText, guest::Cdecl);

uint32_t KitAlloc(X86Context& c, uint32_t size) {
  if (size == 0 || size == 0xFFFFFFFF) return 0;
  uint32_t raw = 0;
  uint8_t origin = kKitOriginMalloc;
  if (KitAllocFunction != 0) {
    raw = guest::CallAt<Cdecl, uint32_t(uint32_t)>(c, KitAllocFunction, size + kKitBlockExtra);
    if (raw == kKitAllocRefused) return 0;
    if (raw != 0) origin = kKitOriginInstalled;
  }
  if (raw == 0) {
    raw = crt::kMalloc(c, size + kKitBlockExtra);
    if (raw == 0) return 0;
  }
  // The offset is 33 to 64, so the block is 32-byte aligned and the record below it always has
  // room: raw 0x30101 gives 63 and block 0x30140.
  uint32_t offset = 64 - (raw & 31);
  uint32_t block = raw + offset;
  memory::Store8(block - 1, uint8_t(offset));
  memory::Store8(block - 2, origin);
  if (origin == kKitOriginInstalled) memory::Store32(block - 8, KitReleaseFunction);
  return block;
}
GUEST_ROUTINE(kKitAllocAt, KitAlloc, guest::Cdecl);

void KitFree(X86Context& c, uint32_t block) {
  if (block == 0) return;
  uint32_t raw = block - memory::Load8(block - 1);
  if (memory::Load8(block - 2) == kKitOriginInstalled) {
    guest::CallAt<Cdecl, void(uint32_t)>(c, memory::Load32(block - 8), raw);
  } else {
    kKitCrtFree(c, raw);
  }
}
GUEST_ROUTINE(kKitFreeAt, KitFree, guest::Cdecl);

void KitPlanReserve(X86Context& c, uint32_t slot, uint32_t size) {
  uint32_t count = KitPlanCount;
  uint32_t capacity = KitPlanCapacity;
  if (count == capacity) {
    // A failed growth leaves the plan as it was; the reservation is dropped and the
    // plan's allocation later fails for want of its slot.
    uint32_t block = KitAlloc(c, capacity * 16);
    if (block == 0) {
      KitPlanFailed = 1;
      return;
    }
    // The new block holds both arrays at twice the capacity, slots first, so freeing the old slots
    // address releases the old sizes too. The first growth, from 32 to 64, frees nothing because
    // the initial arrays are not kit blocks.
    uint32_t grown = capacity * 2;
    memory::MoveInGuest(block, KitPlanSlots, 4 * capacity);
    memory::MoveInGuest(block + 8 * capacity, KitPlanSizes, 4 * capacity);
    uint32_t oldSlots = KitPlanSlots;
    KitPlanSlots = block;
    KitPlanSizes = block + 4 * grown;
    KitPlanCapacity = grown;
    if (grown != 2 * kKitPlanInitialCapacity) KitFree(c, oldSlots);
  }
  uint32_t r = (size + 31) & ~31u;
  // The padding makes the running total modulo 1024 go 0, 32, 96, 224 and so on, whatever the
  // sizes. A first region of 100 bytes rounds to 128, gains 928 and takes 1056.
  uint32_t stagger = (KitPlanTotalBytes - (r & 0x3E0) + 32) & 0x3E0;
  uint32_t padded = r + stagger;
  memory::Store32(KitPlanSlots + 4 * count, slot);
  memory::Store32(KitPlanSizes + 4 * count, padded);
  KitPlanTotalBytes = KitPlanTotalBytes + padded;
  KitPlanCount = count + 1;
}
GUEST_ROUTINE(kKitPlanReserveAt, KitPlanReserve, guest::Cdecl);

uint32_t KitPlanTotal() { return KitPlanTotalBytes; }
GUEST_ROUTINE(kKitPlanTotalAt, KitPlanTotal, guest::Cdecl);

uint32_t KitPlanAllocate(X86Context& c, uint32_t headerSize) {
  uint32_t h = (headerSize + 31) & ~31u;
  uint32_t block = KitPlanFailed ? 0 : KitAlloc(c, h + KitPlanTotalBytes);
  // Cleared before the failure check, so a failed plan leaves nothing behind for the next one.
  KitPlanTotalBytes = 0;
  KitPlanFailed = 0;
  if (block == 0) {
    KitPlanCount = 0;
    return 0;
  }
  uint32_t cursor = block + h;
  for (uint32_t i = 0; i < KitPlanCount; ++i) {
    memory::Store32(memory::Load32(KitPlanSlots + 4 * i), cursor);
    cursor += memory::Load32(KitPlanSizes + 4 * i);
  }
  KitPlanCount = 0;
  return block;
}
GUEST_ROUTINE(kKitPlanAllocateAt, KitPlanAllocate, guest::Cdecl);

}  // namespace video
