#pragma once
// The video kit's interface and kit-wide state: the entry points that need no movie, the
// error text, the kit's 32-byte-aligned blocks over the installed memory functions (or
// malloc), and the allocation plan that places a header and many regions in one block.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace video {

// Located kit words.
GUEST_DATA(ErrorText, 0x478150, 512);
inline constexpr uint32_t kErrorTextCapacity = 512;
GUEST_GLOBAL(uint32_t, KitAllocFunction, 0x478374);
GUEST_GLOBAL(uint32_t, KitReleaseFunction, 0x478378);
GUEST_GLOBAL(uint32_t, FrameRateOverrideNumerator, 0x4A9514);
GUEST_GLOBAL(uint32_t, FrameRateOverrideDivisor, 0x478148);
GUEST_GLOBAL(uint32_t, ReadAheadOverride, 0x4A9518);
GUEST_GLOBAL(uint32_t, ReadSpeedOverride, 0x4A951C);
GUEST_GLOBAL(uint32_t, RequestedTrackCount, 0x4A9520);
GUEST_DATA(RequestedTrackIds, 0x4A9524, 32);
inline constexpr uint32_t kMaxRequestedTracks = 8;
GUEST_GLOBAL(uint32_t, ReaderOpenOverride, 0x4A9544);

// The allocation plan: two parallel arrays (slot addresses, padded sizes), their capacity,
// the sum of the planned sizes and the number of planned regions. The arrays start as two
// 32-entry arrays of the image.
GUEST_GLOBAL(uint32_t, KitPlanSlots, 0x1E96A0);
GUEST_GLOBAL(uint32_t, KitPlanSizes, 0x1E96A4);
GUEST_GLOBAL(uint32_t, KitPlanCapacity, 0x1E96A8);
GUEST_GLOBAL(uint32_t, KitPlanTotalBytes, 0x478350);
GUEST_GLOBAL(uint32_t, KitPlanCount, 0x478354);
inline constexpr uint32_t kKitPlanInitialCapacity = 32;

// Kit words no one has located.
GUEST_UNLOCATED_GLOBAL(uint32_t, SoundOpenFunction, 31, 0x2000, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, TrackOpenFunction, 31, 0x2004, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, OpenSoundTrackCount, 31, 0x2008, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, ReaderWorker, 31, 0x200C, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, SoundWorker, 31, 0x2010, 0);
// Set when a reservation could not grow the plan: the plan's allocation then fails.
GUEST_UNLOCATED_GLOBAL(uint32_t, KitPlanFailed, 31, 0x2014, 0);

// A kit block: the bytes below the address it hands out.
inline constexpr uint32_t kKitBlockExtra = 64;
inline constexpr uint8_t kKitOriginInstalled = 3;
inline constexpr uint8_t kKitOriginMalloc = 0;

// Entry points.
uint32_t VideoKitGetErrorText();
uint32_t VideoKitSetSoundSystem(X86Context& c, uint32_t attach, uint32_t argument);
uint32_t VideoKitSetFrameRate(uint32_t numerator, uint32_t divisor);
uint32_t VideoKitSetSoundTracks(uint32_t count, uint32_t ids);
uint32_t VideoKitSetMemoryFunctions(uint32_t allocate, uint32_t release);

// Internal routines (plain calls inside the kit; bound at their unlocated entries).
void KitSetErrorText(uint32_t text);
uint32_t KitAlloc(X86Context& c, uint32_t size);
void KitFree(X86Context& c, uint32_t block);
void KitPlanReserve(X86Context& c, uint32_t slot, uint32_t size);
uint32_t KitPlanTotal();
uint32_t KitPlanAllocate(X86Context& c, uint32_t headerSize);

}  // namespace video
