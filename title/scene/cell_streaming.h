#pragma once
// Level cell streaming: the 3 x 3 cells of the ground around the view point are kept in the
// stream slots; once per frame the nearest missing cell is chosen, unwanted cells are freed
// to make room, and its item is read in 128 KB chunks into pages of the level's streaming
// area, one chunk a frame, then relocated and published for the drawing.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

enum StreamingStates : uint8_t {
  kStreamingChoose = 0,
  kStreamingRead = 1,
  kStreamingFree = 2,
  kStreamingWait = 3,
};

GUEST_DATA(kStreamingReleaseList, 0x43F3C0, 12);  // slots to free before loading
GUEST_GLOBAL(int16_t, CellBeingLoaded, 0x43F3CC);
// 1 when the next chunk may be requested: the pack reader clears it when a read starts and
// sets it when the read completes.
GUEST_GLOBAL(uint8_t, ChunkReady, 0x43F3CE);
GUEST_GLOBAL(uint8_t, ChosenStreamSlot, 0x43F3CF);  // 0xFF while choosing
GUEST_GLOBAL(int32_t, StreamingReleaseCount, 0x443F94);
GUEST_GLOBAL(int32_t, ChunksRequested, 0x443F98);
GUEST_GLOBAL(uint8_t, CellReading, 0x443FD1);  // 1 when the cell's item has data and is being read

inline constexpr uint32_t kStreamPageBytes = 0x20000;
inline constexpr uint32_t kStreamPageShift = 17;
inline constexpr int32_t kCellGridOffset = 50;
inline constexpr int32_t kCellRowStride = 100;
inline constexpr uint32_t kStreamItemAlign = 2048;
// A view point's wanted cells are the 3 x 3 around it.
inline constexpr int32_t kWantAroundView = -1;

void UpdateStreaming(X86Context& c, int32_t cell);
uint32_t IsStreamingBusy();
int32_t GetStreamingBusyFlag2();
uint32_t CellPageCount(uint32_t level, int32_t column, int32_t row);

}  // namespace scene
